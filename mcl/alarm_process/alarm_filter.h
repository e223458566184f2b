/*
 * The alarm delay filter: a report with a delay waits in a pending list and
 * is released to the restrain relations when its delay has run out on the
 * 100 ms tick of "EQMTASK" (event 0x1000), unless a report of the opposite
 * kind for the same alarm replaces or cancels it first. The release time
 * becomes the alarm's start or end time. Pending reports are not persisted.
 */
#ifndef ALARM_FILTER_H
#define ALARM_FILTER_H

#include "ivra_alarm_mgr_base.h"

#define ALARM_FILTER_TICK_MS 100u

class CAlarmFilter {
public:
    static CAlarmFilter *GetInstance();
    virtual ~CAlarmFilter() = default;

    /* Empties the list and starts the 100 ms timer. */
    u16 Start();
    u16 Submit(const ActiveAlarmRecord &stRecord, u32 u32DelayMs);
    u16 OnTick();
    void Clear();
    /* Drops the pending entries of the equipment; flag 0 releases its pending starts first. */
    u16 RemoveEquip(u16 u16EquipId, u8 u8DropOnly);
    void SetLevel(const EquipAlarmId &stId, u8 u8Level);
    /* The pending record of an alarm and its remaining delay; false when none waits. */
    bool GetPending(const EquipAlarmId &stId, ActiveAlarmRecord *pstRecord, u32 *pu32LeftMs) const;

private:
    struct Entry {
        ActiveAlarmRecord stRecord;
        u32 u32LeftMs;
        Entry *pNext;
    };
    CAlarmFilter() = default;
    void Unlink(Entry *pPrev, Entry *pEntry);

    Entry *m_pHead = nullptr;
    Entry *m_pTail = nullptr;
    u32 m_u32Timer = 0;
    bool m_bTimer = false;
};

#endif
