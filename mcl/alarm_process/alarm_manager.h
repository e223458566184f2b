/*
 * The alarm manager object behind IvraGetAlarmMgrInstance: its start, the
 * report road (mask, filter, restrain relations, active list), the routing
 * of module-2 messages and the alarm mask (0x30E). It runs on "EQMTASK"
 * through three event bits: 0x2 messages, 0x80 the active-list check, 0x1000
 * the filter tick.
 */
#ifndef ALARM_MANAGER_H
#define ALARM_MANAGER_H

#include "alarm_active_list.h"
#include "alarm_filter.h"
#include "alarm_restrain.h"
#include "ivra_alarm_mgr_base.h"
#include "msg_manager.h"

class CAlarmManager : public CIvraAlarmMgrBase {
public:
    /* The singleton, created with the memory handle "alarm manager"; null when that fails. */
    static CAlarmManager *GetInstance();
    CAlarmManager() = default;
    ~CAlarmManager() override;

    u16 SetActiveCheckDelay(u32 u32Seconds) override;
    u16 SetHistoryFullThreshold(u32 u32Percent) override;
    u16 Init(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8SerialMode) override;
    u16 InitEx(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8SerialMode, u32 u32Unused) override;
    u16 ReportAlarm(const AlarmReport *pstReport) override;
    u16 ReportAlarmNow(const u16 *pu16AlarmId) override;
    u16 ReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs) override;
    u16 AddRestrain(const EquipAlarmId *pstRestraining, const EquipAlarmId *pstRestrained) override;
    u16 Reserved(u32 u32Arg) override;
    u16 RemoveEquipAlarms(u16 u16EquipId) override;
    u16 SetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count) override;
    u16 RemoveEquipAlarmsEx(u16 u16EquipId) override;
    u16 ChangeHistoryEquipId(u16 u16OldId, u16 u16NewId) override;
    u16 GetAlarmCounts(u8 u8Kind, u32 *pu32Out, u8 u8OutCount) override;
    u16 GetAlarmInstance(u16 u16EquipId, u16 u16AlarmId, u16 u16N, u16 *pu16Instance) override;

    /* Callbacks 4 and 5 of the equipment alarm blocks. */
    u16 GetAlarmState(const EquipAlarmId *pstId, u16 *pu16State);
    u16 OnAlarmEnableChanged(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count);
    /* The five callbacks that reach the singleton. */
    static const AlarmMgrCallbacks *GetEquipCallbacks();

    /* Event 0x2: drains module 2's queue. */
    u16 ProcMsgQueue();
    u16 ProcMsg(const MsgHead *pstMsg);
    /* Events 0x80 and 0x1000, through the manager so that nothing runs before it is initialised. */
    u16 OnCheckTimer();
    u16 OnFilterTick();

    bool IsInitialised() const { return m_u8Initialised != 0; }
    bool IsMasked() const { return m_u8Masked != 0; }
    float GetHistoryFullRatio() const { return m_fRatio; }
    CAlarmActiveList *GetActiveList() const { return m_pActive; }
    CAlarmFilter *GetFilter() const { return m_pFilter; }
    CAlarmRestrain *GetRestrain() const { return m_pRestrain; }

private:
    u16 ProcSetMask(const MsgHead *pstMsg);

    CAlarmActiveList *m_pActive = nullptr;
    CAlarmFilter *m_pFilter = nullptr;
    CAlarmRestrain *m_pRestrain = nullptr;
    u8 m_u8Initialised = 0;
    u8 m_u8Masked = 0;
    u32 m_u32CheckDelayS = 60;
    float m_fRatio = ALARM_FULL_RATIO_OFF;
};

#endif
