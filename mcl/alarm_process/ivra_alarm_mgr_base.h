/*
 * The alarm manager as the rest of the unit sees it, reached through
 * IvraGetAlarmMgrInstance.
 */
#ifndef IVRA_ALARM_MGR_BASE_H
#define IVRA_ALARM_MGR_BASE_H

#include "qta_types.h"

#define IVRA_ALM_ERR_NOT_STARTED 0x2013u

class CIvraAlarmMgrBase {
public:
    virtual ~CIvraAlarmMgrBase() = default;
    /* Reports a system event (such as the file fault 0xF000) as active now. */
    virtual u16 ReportAlarmNow(const u16 *pu16EventId) = 0;
};

class CAlarmManager : public CIvraAlarmMgrBase {
public:
    /* History-full threshold in percent, 1..100; ignored after the start. */
    void SetHistoryFullThreshold(u32 u32Percent);
    u16 Init(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8Flag);
    u16 ReportAlarmNow(const u16 *pu16EventId) override;
    bool IsStarted() const { return m_bStarted; }
    u32 GetHistoryFullThreshold() const { return m_u32FullPercent; }

private:
    bool m_bStarted = false;
    u32 m_u32FullPercent = 0;
};

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void);

#endif
