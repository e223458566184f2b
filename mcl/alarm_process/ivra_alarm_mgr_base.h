/*
 * The alarm manager as the rest of the unit sees it, reached through
 * IvraGetAlarmMgrInstance.
 *
 * The equipment alarm blocks reach it through five callbacks that the start-
 * up hands to the equipment manager (CIvraEquipManager::RegAlarmCallbacks)
 * once the manager is started: an immediate report, a report through the
 * alarm filter with a delay in milliseconds, the change of the level of
 * reported alarms, the state of one alarm, and the notice of changed alarm
 * enables. They run in the caller's task (normally "EQMTASK").
 *
 * Until the alarm manager proper is part of the unit, it keeps the active
 * alarms and the reports waiting in the filter in memory, and a short record
 * of the alarms it raised and ended, which tests and the debug console read.
 * Its history files are not written yet.
 */
#ifndef IVRA_ALARM_MGR_BASE_H
#define IVRA_ALARM_MGR_BASE_H

#include "qta.h"

#define IVRA_ALM_ERR_NOT_STARTED 0x2013u
#define IVRA_ALM_ERR_NULL        0x2007u
#define IVRA_ALM_ERR_NO_ENTRY    0x2008u   /* no room for another waiting report or active alarm */

/* Bits of AlarmReport::u8Flags. */
#define ALARM_REPORT_LEVEL_MASK  0x3u      /* 0 critical, 1 major, 2 minor, 3 warning */
#define ALARM_REPORT_END         0x4u      /* set: the alarm ends; clear: it is raised */
#define ALARM_REPORT_MARK        0x8u      /* the definition's report flag, carried along */

/* The system's own alarm whose end is reported at once when it is disabled. */
#define ALARM_SYSTEM_EQUIP_ID    1u
#define ALARM_FORCED_END_ID      0xF001u

/* One report of an alarm, 16 bytes in this field order. */
typedef struct {
    u16 u16EquipId;
    u16 u16AlarmId;
    u32 u32Time;        /* local seconds since 1970, low 32 bits */
    u32 u32Value;
    u8 u8Flags;
    u8 u8Reserved;
    u16 u16SubId;
} AlarmReport;
static_assert(sizeof(AlarmReport) == 16, "an alarm report is 16 bytes");

/* The identity of one alarm of one equipment. */
typedef struct {
    u16 u16EquipId;
    u16 u16AlarmId;
    u16 u16SubId;
} EquipAlarmId;

typedef u16 (*AlarmReportFn)(const AlarmReport *pstReport);
typedef u16 (*AlarmReportToFilterFn)(const AlarmReport *pstReport, u32 u32DelayMs);
typedef u16 (*AlarmSetAttrsFn)(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count);
typedef u16 (*AlarmGetStateFn)(const EquipAlarmId *pstId, u16 *pu16State);
typedef u16 (*AlarmNotifyEnableFn)(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count);

/* The five callbacks, in this order. */
typedef struct {
    AlarmReportFn pfnReportAlarm;
    AlarmReportToFilterFn pfnReportToFilter;
    AlarmSetAttrsFn pfnSetAlarmAttrs;
    AlarmGetStateFn pfnGetAlarmState;
    AlarmNotifyEnableFn pfnNotifyAlarmEnable;
} AlarmMgrCallbacks;

/* One alarm raised or ended, as the manager's record keeps it. */
typedef struct {
    EquipAlarmId stId;
    u8 u8Level;
    u8 u8Ended;         /* 0 raised, 1 ended */
    u32 u32Time;
    u32 u32Value;
} AlarmEventRecord;

class CIvraAlarmMgrBase {
public:
    virtual ~CIvraAlarmMgrBase() = default;
    /* Reports a system event (such as the file fault 0xF000) as active now. */
    virtual u16 ReportAlarmNow(const u16 *pu16EventId) = 0;
};

class CAlarmManager : public CIvraAlarmMgrBase {
public:
    static constexpr u32 kMaxActive = 512;
    static constexpr u32 kMaxWaiting = 256;
    static constexpr u32 kEventsKept = 256;

    CAlarmManager();
    /* History-full threshold in percent, 1..100; ignored after the start. */
    void SetHistoryFullThreshold(u32 u32Percent);
    u16 Init(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8Flag);
    u16 InitEx(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8Flag, u32 u32Extra);
    u16 ReportAlarmNow(const u16 *pu16EventId) override;
    bool IsStarted() const { return m_bStarted; }
    u32 GetHistoryFullThreshold() const { return m_u32FullPercent; }

    /* ---- what the equipment alarm blocks call (through the callbacks) ---- */
    /* The five callbacks that forward to this singleton. */
    static const AlarmMgrCallbacks *GetEquipCallbacks();
    u16 ReportAlarm(const AlarmReport *pstReport);
    u16 ReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs);
    u16 SetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count);
    u16 GetAlarmState(const EquipAlarmId *pstId, u16 *pu16State);
    u16 NotifyAlarmEnable(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count);
    /* The report suppression that message 0x030E switches: reports to the filter change nothing while on. */
    void SetReportSuppression(bool bOn) { m_bSuppressed = bOn; }
    /* Stand-in of the restrain relations: the pair of alarms is only counted
     * (0, also for a pair known already); the active list does not apply them yet. */
    u16 AddRestrain(const EquipAlarmId *pstA, const EquipAlarmId *pstB);
    u32 GetRestrainCount() const { return m_u32Restrains; }
    /* Removes the active and waiting alarms of an equipment. */
    u16 RemoveEquipAlarms(u16 u16EquipId);

    /* ---- the record ---- */
    /* Applies the waiting reports whose delay has run out (every access does it first). */
    void ProcessFilter();
    u32 GetActiveCount();
    /* The active alarm's level; false when it is not active. */
    bool GetActiveLevel(const EquipAlarmId *pstId, u8 *pu8Level);
    /* The waiting report of an alarm and the milliseconds left; false when none waits. */
    bool GetWaiting(const EquipAlarmId *pstId, AlarmReport *pstReport, u32 *pu32LeftMs);
    /* The alarms raised and ended, oldest first: the latest kEventsKept of them. */
    u32 GetEventCount();
    bool GetEvent(u32 u32Index, AlarmEventRecord *pstEvent);

private:
    struct ActiveAlarm {
        EquipAlarmId stId;
        u8 u8Level;
        u32 u32Time;
        u32 u32Value;
    };
    struct WaitingReport {
        AlarmReport stReport;
        u32 u32DueMs;
    };

    void Lock();
    void Unlock();
    static u32 NowMs();
    static bool SameAlarm(const EquipAlarmId &a, const EquipAlarmId &b);
    static EquipAlarmId IdOf(const AlarmReport &stReport);
    s32 FindActive(const EquipAlarmId &stId) const;
    s32 FindWaiting(const EquipAlarmId &stId) const;
    void RemoveWaiting(u32 u32Index);
    void ProcessFilterLocked();
    u16 ApplyLocked(const AlarmReport &stReport);
    void NoteEvent(const EquipAlarmId &stId, u8 u8Level, bool bEnded, u32 u32Time, u32 u32Value);

    bool m_bStarted = false;
    bool m_bSuppressed = false;
    bool m_bLock = false;
    u32 m_u32FullPercent = 0;
    QTA_MUTEX m_stLock;
    ActiveAlarm m_astActive[kMaxActive];
    u32 m_u32Active = 0;
    WaitingReport m_astWaiting[kMaxWaiting];
    u32 m_u32Waiting = 0;
    AlarmEventRecord m_astEvents[kEventsKept];
    u32 m_u32Events = 0;
    EquipAlarmId m_astRestrains[kMaxActive][2];
    u32 m_u32Restrains = 0;
};

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void);

#endif
