/*
 * The alarm manager as the rest of the unit sees it, reached through
 * IvraGetAlarmMgrInstance. It is message module 2 and the one owner of the
 * unit's alarm state: every start and end of an alarm passes its delay
 * filter and its restrain relations, gets a serial number in the active list
 * (mirrored in "/mnt/log/alarmg_active.ivra"), reaches the subscriber modules
 * as 0x308 and, once ended, one history ring file per severity.
 *
 * The equipment alarm blocks reach it through five callbacks that the
 * manager hands to the equipment manager (CIvraEquipManager::RegAlarmCallbacks)
 * when it starts: an immediate report, a report through the alarm filter with
 * a delay in milliseconds, the change of the level of reported alarms, the
 * state of one alarm, and the notice of changed alarm enables. Everything runs
 * on "EQMTASK"; a caller on another task must be serialised with it.
 *
 * Records below are the in-memory forms; their file and message forms are
 * written by the pack and unpack functions of alarm_records.h.
 */
#ifndef IVRA_ALARM_MGR_BASE_H
#define IVRA_ALARM_MGR_BASE_H

#include "qta_types.h"

/* ---- result codes of the alarm manager ---- */
#define IVRA_ALM_ERR_REOPEN        0x2001u   /* a file just created could not be reopened */
#define IVRA_ALM_ERR_CREATE        0x2002u   /* a file could not be created */
#define IVRA_ALM_ERR_READ          0x2003u   /* a file read returned fewer bytes than asked */
#define IVRA_ALM_ERR_WRITE         0x2004u   /* a file write wrote fewer bytes than asked */
#define IVRA_ALM_ERR_MISSING       0x2006u   /* a collaborator is missing, no memory for a node */
#define IVRA_ALM_ERR_NULL          0x2007u   /* a bad argument */
#define IVRA_ALM_ERR_NO_ENTRY      0x2008u   /* a message or list entry could not be allocated */
#define IVRA_ALM_ERR_UNKNOWN       0x200Au   /* an unknown message type, kind, option or mode */
#define IVRA_ALM_ERR_NO_ALARM      0x200Cu   /* no such alarm or entry */
#define IVRA_ALM_ERR_TIMER         0x200Du   /* a timer could not be started */
#define IVRA_ALM_ERR_EMPTY         0x200Fu   /* a history file holds no record */
#define IVRA_ALM_ERR_CYCLE         0x2011u   /* a restrain relation would close a loop */
#define IVRA_ALM_ERR_NOT_STARTED   0x2013u   /* the manager is not initialised */
#define IVRA_ALM_ERR_OVERSIZE_DEL  0x2014u   /* an oversized history file could not be deleted */
#define IVRA_ALM_ERR_DAMAGED_DEL   0x2019u   /* a history file with a damaged header could not be deleted */
#define IVRA_ALM_ERR_NO_ORDINAL    0x201Au   /* no active alarm with that ordinal */

/* ---- severity levels ---- */
#define ALARM_LEVEL_CRITICAL 0u
#define ALARM_LEVEL_MAJOR    1u
#define ALARM_LEVEL_MINOR    2u
#define ALARM_LEVEL_WARNING  3u
#define ALARM_LEVELS         4u

/* Bits of AlarmReport::u8Flags. */
#define ALARM_REPORT_LEVEL_MASK  0x3u      /* 0 critical, 1 major, 2 minor, 3 warning */
#define ALARM_REPORT_END         0x4u      /* set: the alarm ends; clear: it starts */
#define ALARM_REPORT_MARK        0x8u      /* clearable: 0x30B may end it, 0x30C counts it */
#define ALARM_REPORT_CLEARABLE   ALARM_REPORT_MARK
#define ALARM_REPORT_DST_END     0x10u     /* change records: daylight saving time at the end */
#define ALARM_REPORT_NO_HISTORY  0x20u     /* its end stays out of the history files */

/* The system equipment and the alarms the manager raises on it. */
#define ALARM_SYSTEM_EQUIP_ID    1u
#define ALARM_FILE_FAULT_ID      0xF000u   /* a record file could not be written */
#define ALARM_HISTORY_FULL_ID    0xF001u   /* a history level reached the full threshold */

/* One report of an alarm, 16 bytes in this field order (what reporters hand to
 * ReportAlarm and ReportToFilter, built zero-filled). */
typedef struct {
    u16 u16EquipId;
    u16 u16AlarmId;
    u32 u32Time;        /* local seconds since 1970 */
    u32 u32Value;
    u8 u8Flags;
    u8 u8Reserved;
    u16 u16SubId;       /* the instance */
} AlarmReport;
static_assert(sizeof(AlarmReport) == 16, "an alarm report is 16 bytes");

/* The identity of one alarm: equal when all three fields are. */
typedef struct {
    u16 u16EquipId;
    u16 u16AlarmId;
    u16 u16SubId;       /* the instance, 0 for an alarm that exists once per equipment */
} EquipAlarmId;
typedef EquipAlarmId AlarmIdentity;
static_assert(sizeof(EquipAlarmId) == 6, "an alarm identity is 6 bytes");

/* Bits of ActiveAlarmRecord::u8State. */
#define ALARM_STATE_LEVEL_MASK   0x03u
#define ALARM_STATE_ACKED        0x04u
#define ALARM_STATE_END          0x08u
#define ALARM_STATE_CLEARABLE    0x10u
#define ALARM_STATE_DST          0x20u     /* daylight saving time when last processed */
#define ALARM_STATE_NO_HISTORY   0x40u
#define ALARM_STATE_RESTORED     0x80u     /* restored from the file, not re-reported yet */
/* Bits of ActiveAlarmRecord::u8Dst. */
#define ALARM_DST_AT_START       0x01u
#define ALARM_DST_AT_END         0x02u

/* An alarm on its way through filter, restrain relations and active list, and
 * the 20-byte slot of the active-alarm file. */
typedef struct {
    u32 u32Serial;      /* 0 until the active list gives one */
    u16 u16EquipId;
    u16 u16AlarmId;
    u32 u32Time;        /* the start time; in the copy of an ended alarm, the end time */
    u32 u32Value;
    u8 u8State;
    u8 u8Dst;
    u16 u16SubId;
} ActiveAlarmRecord;
static_assert(sizeof(ActiveAlarmRecord) == 20, "an active alarm record is 20 bytes");

/* Bits of HistoryAlarmRecord::u8Flags. */
#define ALARM_HIST_LEVEL_MASK    0x03u
#define ALARM_HIST_ACKED         0x04u
#define ALARM_HIST_ENDED         0x08u
#define ALARM_HIST_CLEARABLE     0x10u
#define ALARM_HIST_DST           0x20u     /* at the start or at the end */
#define ALARM_HIST_NO_HISTORY    0x40u
#define ALARM_HIST_DST_START     0x80u
/* Bit of HistoryAlarmRecord::u8Dst. */
#define ALARM_HIST_DST_END       0x01u

/* One ended alarm in a history level file (24 bytes). */
typedef struct {
    u32 u32Serial;
    u16 u16EquipId;
    u16 u16AlarmId;
    u32 u32Start;
    u32 u32End;         /* the record's key: order, time selection, runs */
    u32 u32Value;
    u8 u8Flags;
    u8 u8Dst;
    u16 u16SubId;
} HistoryAlarmRecord;
static_assert(sizeof(HistoryAlarmRecord) == 24, "a history alarm record is 24 bytes");

/* AlarmWireFlags: the flag word of the message forms. */
#define ALARM_WIRE_LEVEL_SHIFT   14u
#define ALARM_WIRE_ACKED         0x2000u
#define ALARM_WIRE_ENDED         0x1000u
#define ALARM_WIRE_CLEARABLE     0x0800u
#define ALARM_WIRE_DST           0x0400u
#define ALARM_WIRE_DST_START     0x0200u
#define ALARM_WIRE_DST_END       0x0100u
#define ALARM_WIRE_NO_HISTORY    0x0040u

/* Sizes of the file and message forms. */
#define ALARM_REPORT_LEN             16u
#define ALARM_ACTIVE_RECORD_LEN      20u
#define ALARM_WIRE_RECORD_LEN        24u   /* AlarmWireRecord: 0x308, history messages */
#define ALARM_ACTIVE_WIRE_RECORD_LEN 20u   /* ActiveAlarmWireRecord: 0x302 */
#define ALARM_HISTORY_RECORD_LEN     24u
#define ALARM_WIRE_END_ACTIVE        0xFFFFFFFFu   /* end time of an active alarm */

/* ---- callbacks for the equipment alarm blocks ---- */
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

/* The manager's operations in their slot order. Every operation from Init on
 * answers 0x2013 and does nothing until the manager is initialised (InitEx
 * itself excepted). */
class CIvraAlarmMgrBase {
public:
    virtual ~CIvraAlarmMgrBase() = default;
    /* Seconds after the start at which restored alarms nobody re-reported end (60). */
    virtual u16 SetActiveCheckDelay(u32 u32Seconds) = 0;
    /* History-full threshold in percent, 1..100; ignored once initialised. */
    virtual u16 SetHistoryFullThreshold(u32 u32Percent) = 0;
    /* History capacities per level (critical, major, minor, warning); serial mode 1. */
    virtual u16 Init(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8SerialMode) = 0;
    virtual u16 InitEx(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8SerialMode,
                       u32 u32Unused) = 0;
    /* A start or end without delay. */
    virtual u16 ReportAlarm(const AlarmReport *pstReport) = 0;
    /* A start of that alarm of equipment 1 now (the file fault 0xF000). */
    virtual u16 ReportAlarmNow(const u16 *pu16AlarmId) = 0;
    /* A start or end through the delay filter. */
    virtual u16 ReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs) = 0;
    /* While the first alarm is active the second is not reported. */
    virtual u16 AddRestrain(const EquipAlarmId *pstRestraining, const EquipAlarmId *pstRestrained) = 0;
    virtual u16 Reserved(u32 u32Arg) = 0;
    /* Ends every alarm of the equipment, with history (before the equipment is deleted). */
    virtual u16 RemoveEquipAlarms(u16 u16EquipId) = 0;
    virtual u16 SetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count) = 0;
    /* Ends every alarm of the equipment, without history. */
    virtual u16 RemoveEquipAlarmsEx(u16 u16EquipId) = 0;
    virtual u16 ChangeHistoryEquipId(u16 u16OldId, u16 u16NewId) = 0;
    /* Kind 0: confirmed active alarms per level; kind 1: history records per level. */
    virtual u16 GetAlarmCounts(u8 u8Kind, u32 *pu32Out, u8 u8OutCount) = 0;
    /* The instance of the n-th (from 1) active alarm with that equipment and alarm id. */
    virtual u16 GetAlarmInstance(u16 u16EquipId, u16 u16AlarmId, u16 u16N, u16 *pu16Instance) = 0;
};

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void);

#endif
