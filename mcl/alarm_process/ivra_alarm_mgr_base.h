/*
 * The alarm manager as the rest of the unit sees it. Reached through
 * IvraGetAlarmMgrInstance, which answers null while there is no alarm
 * manager.
 */
#ifndef IVRA_ALARM_MGR_BASE_H
#define IVRA_ALARM_MGR_BASE_H

#include "qta_types.h"

class CIvraAlarmMgrBase {
public:
    virtual ~CIvraAlarmMgrBase() = default;
    /* Reports a system event (such as the file fault 0xF000) as active now. */
    virtual u16 ReportAlarmNow(const u16 *pu16EventId) = 0;
};

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void);

#endif
