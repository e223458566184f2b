/*
 * Alarm delay filter. At most one entry per alarm identity; entries stay in
 * arrival order and the first match decides.
 */
#include "alarm_filter.h"

#include <new>

#include "alarm_active_list.h"
#include "alarm_records.h"
#include "alarm_restrain.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "mcl_manager.h"
#include "qta.h"

namespace {

// The callback only posts an event to the task; the pending list, which has no lock here, is left
// for OnTick to change.
void FilterTimerCb(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_ALARM_FILTER); }

bool IsEnd(const ActiveAlarmRecord &r) { return (r.u8State & ALARM_STATE_END) != 0; }

}  // namespace

CAlarmFilter *CAlarmFilter::GetInstance()
{
    static CAlarmFilter *s_pInstance = new CAlarmFilter;
    return s_pInstance;
}

u16 CAlarmFilter::Start()
{
    CMclManager *pMcl = CMclManager::GetInstance();
    if (pMcl == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    // A repeated Start drops what was waiting. The running timer is stopped before its handle is
    // reused, since otherwise two periodic timers would tick and each delay would run down too
    // fast.
    Clear();
    if (m_bTimer) {
        (void)QTA_ReltmrStop(&m_u32Timer);
        m_bTimer = false;
    }
    const u32 u32Ret = QTA_ReltmrCbkStart(&m_u32Timer, AlarmMemHandle(), ALARM_FILTER_TICK_MS, 0, pMcl->GetTaskId(),
                                          QTA_TIMER_PERIODIC, FilterTimerCb);
    if (u32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_ALARM, IVRA_LOG_ERR, "%#x", u32Ret);
        return IVRA_ALM_ERR_TIMER;
    }
    m_bTimer = true;
    return 0;
}

// pPrev must be the direct predecessor, or null when pEntry is the head. The entry is freed here,
// so a caller that still needs its record copies it first.
void CAlarmFilter::Unlink(Entry *pPrev, Entry *pEntry)
{
    if (pPrev == nullptr) {
        m_pHead = pEntry->pNext;
    } else {
        pPrev->pNext = pEntry->pNext;
    }
    if (m_pTail == pEntry) {
        m_pTail = pPrev;
    }
    ALARM_FREE(pEntry);
}

// An entry already waiting for the identity is settled first, and only without one does the report
// go on. For example, a start waiting with 500 ms and then an end with delay 0 cancel out: the
// entry is removed and neither reaches the restrain relations.
u16 CAlarmFilter::Submit(const ActiveAlarmRecord &stRecord, u32 u32DelayMs)
{
    CAlarmRestrain *pRestrain = CAlarmRestrain::GetInstance();
    if (pRestrain == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    const EquipAlarmId stId = AlarmIdOf(stRecord);
    Entry *pPrev = nullptr;
    for (Entry *p = m_pHead; p != nullptr; pPrev = p, p = p->pNext) {
        if (!AlarmSameId(AlarmIdOf(p->stRecord), stId)) {
            continue;
        }
        if (IsEnd(p->stRecord) == IsEnd(stRecord)) {
            return 0;   /* the same kind waits already and keeps its delay */
        }
        if (u32DelayMs != 0) {
            // The opposite report takes over the entry in place, with its own full delay but the
            // old position in the list.
            p->stRecord = stRecord;
            p->u32LeftMs = u32DelayMs;
        } else {
            Unlink(pPrev, p);
        }
        return 0;
    }
    if (u32DelayMs == 0) {
        ActiveAlarmRecord r = stRecord;
        return pRestrain->ProcessReport(&r);
    }
    CAlarmActiveList *pList = CAlarmActiveList::GetInstance();
    if (pList == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    const bool bActive = pList->IsActive(stId) != 0;
    if (IsEnd(stRecord) ? !bActive : bActive) {
        return 0;   /* it would change nothing */
    }
    Entry *pEntry = static_cast<Entry *>(ALARM_ALLOC(sizeof(Entry)));
    if (pEntry == nullptr) {
        return IVRA_ALM_ERR_NO_ENTRY;
    }
    // Head and tail are either both null or both set. With a head but no tail, the append below
    // would overwrite the head and lose the chain, so the new entry is given up.
    if (m_pHead != nullptr && m_pTail == nullptr) {
        ALARM_FREE(pEntry);
        return 0;
    }
    pEntry->stRecord = stRecord;
    pEntry->u32LeftMs = u32DelayMs;
    pEntry->pNext = nullptr;
    if (m_pTail == nullptr) {
        m_pHead = pEntry;
    } else {
        m_pTail->pNext = pEntry;
    }
    m_pTail = pEntry;
    return 0;
}

u16 CAlarmFilter::OnTick()
{
    CAlarmRestrain *pRestrain = CAlarmRestrain::GetInstance();
    if (pRestrain == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    const u32 u32Now = AlarmNow();
    /* the released entries leave the list before any is processed: a release
     * reaches equipment that may report again into this list */
    Entry *pReleased = nullptr;
    Entry **ppReleasedTail = &pReleased;
    Entry *pPrev = nullptr;
    Entry *p = m_pHead;
    while (p != nullptr) {
        Entry *pNext = p->pNext;
        // Comparing before subtracting keeps the unsigned counter from wrapping. A delay of 250
        // goes to 150, then 50, and is released on the third tick; 200 is released on the second.
        if (p->u32LeftMs > ALARM_FILTER_TICK_MS) {
            p->u32LeftMs -= ALARM_FILTER_TICK_MS;
            pPrev = p;
        } else {
            if (pPrev == nullptr) {
                m_pHead = pNext;
            } else {
                pPrev->pNext = pNext;
            }
            if (m_pTail == p) {
                m_pTail = pPrev;
            }
            p->pNext = nullptr;
            *ppReleasedTail = p;
            // Appending through the tail link keeps the released entries in arrival order.
            ppReleasedTail = &p->pNext;
        }
        p = pNext;
    }
    while (pReleased != nullptr) {
        Entry *pNext = pReleased->pNext;
        // The record is copied and its entry freed before processing, and the next pointer is
        // already saved, so nothing here depends on the pending list while ProcessReport may
        // change it.
        ActiveAlarmRecord r = pReleased->stRecord;
        r.u32Time = u32Now;
        ALARM_FREE(pReleased);
        (void)pRestrain->ProcessReport(&r);
        pReleased = pNext;
    }
    return 0;
}

void CAlarmFilter::Clear()
{
    while (m_pHead != nullptr) {
        Entry *pNext = m_pHead->pNext;
        ALARM_FREE(m_pHead);
        m_pHead = pNext;
    }
    // A stale tail would make the next Submit append to a freed entry.
    m_pTail = nullptr;
}

u16 CAlarmFilter::RemoveEquip(u16 u16EquipId, u8 u8DropOnly)
{
    CAlarmRestrain *pRestrain = CAlarmRestrain::GetInstance();
    if (CAlarmActiveList::GetInstance() == nullptr || pRestrain == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    // The search restarts at the head after each removal, because ProcessReport may change the
    // list and leave saved pointers dangling.
    for (;;) {
        Entry *pPrev = nullptr;
        Entry *p = m_pHead;
        while (p != nullptr && p->stRecord.u16EquipId != u16EquipId) {
            pPrev = p;
            p = p->pNext;
        }
        if (p == nullptr) {
            return 0;
        }
        ActiveAlarmRecord r = p->stRecord;
        Unlink(pPrev, p);
        // Waiting ends are dropped in both modes. A start released here keeps its recorded time,
        // whereas OnTick stamps the release time.
        if (u8DropOnly == 0 && !IsEnd(r)) {
            (void)pRestrain->ProcessReport(&r);
        }
    }
}

void CAlarmFilter::SetLevel(const EquipAlarmId &stId, u8 u8Level)
{
    for (Entry *p = m_pHead; p != nullptr; p = p->pNext) {
        if (AlarmSameId(AlarmIdOf(p->stRecord), stId)) {
            // Only the level bits change, so the end flag and the remaining delay survive and the
            // later release carries the new level.
            p->stRecord.u8State =
                static_cast<u8>((p->stRecord.u8State & ~ALARM_STATE_LEVEL_MASK) | (u8Level & ALARM_STATE_LEVEL_MASK));
            return;
        }
    }
}

// Either output pointer may be null, and when nothing waits both outputs stay untouched.
bool CAlarmFilter::GetPending(const EquipAlarmId &stId, ActiveAlarmRecord *pstRecord, u32 *pu32LeftMs) const
{
    for (const Entry *p = m_pHead; p != nullptr; p = p->pNext) {
        if (AlarmSameId(AlarmIdOf(p->stRecord), stId)) {
            if (pstRecord != nullptr) {
                *pstRecord = p->stRecord;
            }
            if (pu32LeftMs != nullptr) {
                *pu32LeftMs = p->u32LeftMs;
            }
            return true;
        }
    }
    return false;
}
