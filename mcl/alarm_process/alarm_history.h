/*
 * The alarm history store: one ring file per severity level under /mnt/log/
 * ({1, count, next} then 24-byte HistoryAlarmRecord slots, at most the level's
 * capacity), the paged queries of 0x303 and 0x313, and the counter file of the
 * history-full watch ("/mnt/log/alarmg_full_record.ivra", {1, four counters}).
 * Created and fed by the active-alarm list; files are opened and closed within
 * each operation.
 */
#ifndef ALARM_HISTORY_H
#define ALARM_HISTORY_H

#include "ivra_alarm_mgr_base.h"

/* What a 0x303 or 0x313 request becomes. The cursor's bits 31-30 are a level
 * and bits 29-0 a slot index or a number of matches, as each mode says; in
 * the position modes the whole value is a 1-based position. */
typedef struct {
    u32 u32From;
    u32 u32To;
    u32 u32Cursor;
    u16 u16Count;
    u16 u16EquipId;   /* 0 all */
    u8 u8Mode;
} HistoryQuery;

typedef struct {
    u16 u16More;      /* 1 when the page filled */
    u16 u16Count;     /* records in the page */
    u32 u32Next;      /* next cursor */
} HistoryQueryResult;

#define ALARM_CURSOR_NONE       0xFFFFFFFFu
#define ALARM_CURSOR_LEVEL(c)   ((c) >> 30)
#define ALARM_CURSOR_INDEX(c)   ((c) & 0x3FFFFFFFu)
#define ALARM_CURSOR(l, i)      ((static_cast<u32>(l) << 30) | ((i) & 0x3FFFFFFFu))

class CHistoryAlarmMgr {
public:
    virtual ~CHistoryAlarmMgr() = default;
    virtual u16 Init(const u32 *pu32Capacities, u8 u8SerialMode, float fRatio) = 0;
    virtual u16 GetCounts(u32 *pu32Out) = 0;
    virtual u16 CountInRange(u16 u16EquipId, u32 u32From, u32 u32To, u32 *pu32Out) = 0;
    virtual u16 Query(const HistoryQuery &stQuery, u16 u16MsgType, u8 *pu8Out, HistoryQueryResult *pstResult) = 0;
    virtual u16 GetLastSerials(u32 *pu32Out) = 0;
    virtual u16 Append(const HistoryAlarmRecord &stRecord) = 0;
    virtual u16 ChangeEquipId(u16 u16Old, u16 u16New) = 0;
    virtual u16 DeleteAll() = 0;
    virtual u8 GetSerialMode() = 0;
    virtual u16 GetCapacities(u32 *pu32Out) = 0;
};

class CHistoryAlarmMgrFile : public CHistoryAlarmMgr {
public:
    CHistoryAlarmMgrFile() = default;

    /* Checks every level file (a damaged header or an oversized file is
     * deleted) and the full record; a file that cannot be opened, read or
     * deleted is logged and left out, so only the arguments can fail it.
     * Serial mode 1 only. */
    u16 Init(const u32 *pu32Capacities, u8 u8SerialMode, float fRatio) override;
    u16 GetCounts(u32 *pu32Out) override;
    u16 CountInRange(u16 u16EquipId, u32 u32From, u32 u32To, u32 *pu32Out) override;
    /* One page of at most stQuery.u16Count AlarmWireRecords into pu8Out. */
    u16 Query(const HistoryQuery &stQuery, u16 u16MsgType, u8 *pu8Out, HistoryQueryResult *pstResult) override;
    u16 GetLastSerials(u32 *pu32Out) override;
    u16 Append(const HistoryAlarmRecord &stRecord) override;
    u16 ChangeEquipId(u16 u16Old, u16 u16New) override;
    u16 DeleteAll() override;
    u8 GetSerialMode() override { return m_u8SerialMode; }
    u16 GetCapacities(u32 *pu32Out) override;

    /* ---- the history-full watch ---- */
    /* Counts an append at the level; rebuilds a missing or damaged full record. */
    u16 CountAppend(u32 u32Level, u32 *pu32Counters);
    /* The counters of the full record, or the level counts when it is missing. */
    u16 CheckFull(u32 *pu32Counters);
    /* Counters back to 0 (a damaged record is made afresh); a missing one stays missing. */
    u16 ResetFullRecord();
    /* A full record of a size other than 20 is rebuilt from the level counts. */
    u16 CheckFullRecord();

private:
    u16 CheckLevelFile(u32 u32Level);
    u16 WriteFullRecord(const u32 *pu32Counters);

    u32 m_u32OwnSerial = 0;
    u32 m_au32Capacity[ALARM_LEVELS] = {0, 0, 0, 0};
    u8 m_u8SerialMode = 1;
};

/* The decision of the watch: -1 not full, 0..3 the smallest full level, 4
 * when all four are full (a level is full when counter / capacity >= ratio). */
s32 AlarmHistoryFullValue(const u32 *pu32Counters, const u32 *pu32Capacities, float fRatio);

/* The ratio that means the watch is off. */
#define ALARM_FULL_RATIO_OFF 4294967296.0f

#endif
