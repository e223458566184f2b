/*
 * Performance manager: the value table, reports, period close on the tick,
 * the backup and its restore, and the operations the equipment models call.
 */
#include "ivra_perf_mgr.h"

#include <cstring>
#include <new>

#include "drv_ids.h"
#include "drv_rtc.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "mcl_manager.h"
#include "perf_backup.h"
#include "perf_internal.h"
#include "perf_period.h"
#include "perf_ring_file.h"

namespace {

// Keeps one table entry per equipment, value id and period, folds reports into it, and writes it
// to a ring file as a record when the period ends. Init builds the table, restores the backup and
// starts a periodic timer, whose callback raises an event that leads to OnTick; OnTick closes the
// ended periods and saves the backup. An empty table is a null pointer with capacity 0, so loops
// over the capacity do nothing. AddEntry and RemoveEntry can both free the table, so no entry
// pointer or reference may be used after either call.
constexpr u32 kFirstCapacity = 50;
// A full table of 50 grows to 55, then 60, while IVRA_PERF_MAX_ENTRIES allows it. After DropTable
// the capacity is 0, so the next AddEntry makes a table of 5.
constexpr u32 kGrowStep = 5;
constexpr u32 kTickMs = 5000;

#define PERF_LOG(level, ...) IVRA_LOG(IVRA_MODULE_PERFORMANCE, (level), __VA_ARGS__)

// The callback touches no table data. It signals the task whose id Init handed to the timer, and
// the work is done by OnPerfTick, which Init registers for this event.
void PerfTimerCb(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_PERF_TIMER); }

// The event handlers carry no object argument, so they act on the GetInstance object, even if Init
// was called on another CPerformanceMgr.
void OnPerfMessages()
{
    CPerformanceMgr *pMgr = CPerformanceMgr::GetInstance();
    if (pMgr != nullptr) {
        (void)pMgr->OnMessages();
    }
}

void OnPerfTick()
{
    CPerformanceMgr *pMgr = CPerformanceMgr::GetInstance();
    if (pMgr != nullptr) {
        (void)pMgr->OnTick();
    }
}

// A zeroed entry counts as free. New tables and removed slots are therefore cleared with memset,
// and a table that isn't cleared would show random entries.
bool InUse(const PerfValueEntry &stEntry) { return (stEntry.u8Flags & IVRA_PERF_FLAG_IN_USE) != 0; }

u8 TypeOf(const PerfValueEntry &stEntry) { return stEntry.u8Flags & IVRA_PERF_FLAG_TYPE; }

// The record takes over neither data type nor kind, so whoever reads it must know how to interpret
// the 32 value bits. The mark flag is reduced to 0 or 1.
PerfRecord RecordOf(const PerfValueEntry &stEntry)
{
    return PerfRecord{stEntry.u16EquipId, stEntry.u16PerfId, stEntry.u8Period,
                      static_cast<u8>((stEntry.u8Flags & IVRA_PERF_FLAG_MARK) ? 1 : 0), stEntry.u32PeriodStart,
                      stEntry.u32Value};
}

u32 g_u32Handle = 0;
bool g_bHandle = false;

}  // namespace

// The handle is made on first use. A failed attempt leaves g_bHandle false, so the next call tries
// again.
u32 PerfHandle()
{
    if (!g_bHandle && QTA_HandleInitialize("performance manager", &g_u32Handle) == 0) {
        g_bHandle = true;
    }
    return g_u32Handle;
}

void *PerfAlloc(u32 u32Size) { return QTA_MemAlloc_F(PerfHandle(), 0, u32Size, __FILE__, __LINE__); }

void PerfFree(void *pBlock)
{
    if (pBlock != nullptr) {
        (void)QTA_MemFree_F(PerfHandle(), pBlock, __FILE__, __LINE__);
    }
}

// The marker stands for "no value yet" in an entry. It takes one pattern away from each type: a
// signed 2147483647 or an unsigned 4294967295 can't be told from a missing value. As a float the
// pattern is a NaN.
u32 PerfInvalidMarker(u8 u8DataType) { return (u8DataType == IVRA_PERF_TYPE_S32) ? 0x7FFFFFFFu : 0xFFFFFFFFu; }

u32 PerfLocalSeconds()
{
    u32 u32High = 0;
    u32 u32Seconds = 0;
    (void)IVRA_GetLocalSeconds(&u32High, &u32Seconds);
    return u32Seconds;
}

// Aggregate and report are raw 32-bit patterns, and the data type decides how they compare. With
// an aggregate of 0xFFFFFFFB and a report of 3, MAX gives 3 for S32, because the old value is -5,
// but keeps 0xFFFFFFFB for U32. An unknown type or kind leaves the aggregate unchanged.
u16 PerfFold(u32 *pu32Aggregate, u8 u8Kind, u8 u8DataType, u32 u32Value)
{
    if (u8DataType < IVRA_PERF_TYPE_S32 || u8DataType > IVRA_PERF_TYPE_FLOAT || u8Kind < IVRA_PERF_KIND_MAX ||
        u8Kind > IVRA_PERF_KIND_LATEST) {
        return IVRA_PERF_ERR_UNKNOWN;
    }
    const u32 u32Invalid = PerfInvalidMarker(u8DataType);
    // A report without a value is accepted but ignored, for LATEST too, so it can't wipe out a
    // value already collected.
    if (u32Value == u32Invalid) {
        return 0;
    }
    // The first real value has to replace the marker outright. Compared normally, the S32 marker
    // 0x7FFFFFFF is the largest signed number, and no report could ever exceed it under MAX.
    if (*pu32Aggregate == u32Invalid || u8Kind == IVRA_PERF_KIND_LATEST) {
        *pu32Aggregate = u32Value;
        return 0;
    }
    u32 u32Old = *pu32Aggregate;
    s32 s32Old = 0;
    s32 s32New = 0;
    float fOld = 0;
    float fNew = 0;
    // Copying the bytes reinterprets the bits; a cast from u32 would convert the number instead.
    memcpy(&s32Old, &u32Old, 4);
    memcpy(&s32New, &u32Value, 4);
    memcpy(&fOld, &u32Old, 4);
    memcpy(&fNew, &u32Value, 4);
    bool bNewLarger = false;
    switch (u8DataType) {
    case IVRA_PERF_TYPE_S32: bNewLarger = s32New > s32Old; break;
    case IVRA_PERF_TYPE_U32: bNewLarger = u32Value > u32Old; break;
    default: bNewLarger = fNew > fOld; break;
    }
    // Smaller is worked out on its own and not as the opposite of larger. With a NaN both
    // comparisons are false, so MAX and MIN keep the old value.
    const bool bNewSmaller = (u8DataType == IVRA_PERF_TYPE_S32)   ? s32New < s32Old
                             : (u8DataType == IVRA_PERF_TYPE_U32) ? u32Value < u32Old
                                                                  : fNew < fOld;
    switch (u8Kind) {
    case IVRA_PERF_KIND_MAX:
        *pu32Aggregate = bNewLarger ? u32Value : u32Old;
        break;
    case IVRA_PERF_KIND_MIN:
        *pu32Aggregate = bNewSmaller ? u32Value : u32Old;
        break;
    // The integer sum is done unsigned for S32 as well, which gives the right two's complement
    // bits: 0xFFFFFFFB (-5) plus 3 is 0xFFFFFFFE (-2).
    default:   /* sum */
        if (u8DataType == IVRA_PERF_TYPE_FLOAT) {
            const float fSum = fOld + fNew;
            memcpy(pu32Aggregate, &fSum, 4);
        } else {
            *pu32Aggregate = u32Old + u32Value;   /* 32-bit wrap-around */
        }
        break;
    }
    return 0;
}

// The object is built in a PerfAlloc block and kept in the static pointer. While the handle or the
// memory can't be had the result is null, and a later call tries again. A new object still needs
// Init; until then ReportValue and OnTick return IVRA_PERF_ERR_NOT_INIT.
CPerformanceMgr *CPerformanceMgr::GetInstance()
{
    static CPerformanceMgr *s_pInstance = nullptr;
    if (s_pInstance == nullptr && PerfHandle() != 0) {
        void *pBlock = PerfAlloc(sizeof(CPerformanceMgr));
        s_pInstance = (pBlock != nullptr) ? new (pBlock) CPerformanceMgr : nullptr;
    }
    return s_pInstance;
}

CIvraPerformanceMgrBase *IvraGetPerformanceMgrInstance(void) { return CPerformanceMgr::GetInstance(); }

CPerformanceMgr::CPerformanceMgr()
    : m_au16Subscribers{}, m_pstTable(nullptr), m_u32Capacity(0), m_u32Used(0), m_au32RecordCap{},
      m_u32TimerId(0), m_stLastTick{}, m_u8Initialised(0), m_u8BackupPeriod(IVRA_PERF_PERIOD_5_MINUTE),
      m_u16Sequence(0), m_au8PeriodUsed{}, m_u32TaskId(0)
{
}

CPerformanceMgr::~CPerformanceMgr()
{
    StopTimer();
    DropTable();
}

// An id of 0 means no timer is running, so repeated calls do nothing. Both Init and the destructor
// rely on this.
void CPerformanceMgr::StopTimer()
{
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
        m_u32TimerId = 0;
    }
}

// Init may be called again: it stops the timer and drops the old table first, so live entries that
// are not in the backup are lost. The capacities must cover the whole of m_au32RecordCap, because
// the full array is copied.
u16 CPerformanceMgr::Init(const u32 *pu32Capacities, u8 u8SkipClockRestore)
{
    CMclManager *pHost = CMclManager::GetInstance();
    if (pHost == nullptr || pu32Capacities == nullptr) {
        return IVRA_PERF_ERR_ARG;
    }
    StopTimer();
    memset(m_au16Subscribers, 0, sizeof(m_au16Subscribers));
    memset(&m_stLastTick, 0, sizeof(m_stLastTick));
    memset(m_au8PeriodUsed, 0, sizeof(m_au8PeriodUsed));
    DropTable();
    m_u16Sequence = 0;
    m_u8BackupPeriod = IVRA_PERF_PERIOD_5_MINUTE;
    // The flag stays 0 until the timer runs, so a failure in any step below leaves reports and
    // ticks refused.
    m_u8Initialised = 0;
    m_u32TaskId = pHost->GetTaskId();
    m_pstTable = static_cast<PerfValueEntry *>(PerfAlloc(sizeof(PerfValueEntry) * kFirstCapacity));
    if (m_pstTable == nullptr) {
        PERF_LOG(IVRA_LOG_ERR, "memerr");
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    memset(m_pstTable, 0, sizeof(PerfValueEntry) * kFirstCapacity);
    m_u32Capacity = kFirstCapacity;
    // This time is the starting point that the first OnTick compares with its own to find the
    // ended periods.
    if (IVRA_GetLocalTime(&m_stLastTick) != 0) {
        return IVRA_PERF_ERR_TIME;
    }
    // The capacities must be in place before the ring check and the restore, which both use them.
    // The results of those two are dropped, so bad files on the board don't stop the manager from
    // starting.
    memcpy(m_au32RecordCap, pu32Capacities, sizeof(m_au32RecordCap));
    (void)PerfRingStartCheck(m_au32RecordCap);
    (void)Restore(u8SkipClockRestore);
    if (QTA_ReltmrCbkStart(&m_u32TimerId, PerfHandle(), kTickMs, 0, m_u32TaskId, QTA_TIMER_PERIODIC, PerfTimerCb) !=
        0) {
        // The id is cleared so that StopTimer doesn't try to stop a timer that never started.
        m_u32TimerId = 0;
        return IVRA_PERF_ERR_TIMER;
    }
    m_u8Initialised = 1;
    (void)pHost->RegEventHandler(IVRA_MCL_EVT_PERF_MSG, OnPerfMessages);
    (void)pHost->RegEventHandler(IVRA_MCL_EVT_PERF_TIMER, OnPerfTick);
    return 0;
}

// The search covers the whole capacity and not just m_u32Used slots, because removals leave gaps
// between used entries.
const PerfValueEntry *CPerformanceMgr::FindEntry(u16 u16EquipId, u16 u16PerfId, u8 u8Period) const
{
    for (u32 i = 0; i < m_u32Capacity; ++i) {
        const PerfValueEntry &stEntry = m_pstTable[i];
        if (InUse(stEntry) && stEntry.u16EquipId == u16EquipId && stEntry.u16PerfId == u16PerfId &&
            stEntry.u8Period == u8Period) {
            return &stEntry;
        }
    }
    return nullptr;
}

// Removing the const is legitimate here, as the entry lies in this object's own writable table.
PerfValueEntry *CPerformanceMgr::Find(u16 u16EquipId, u16 u16PerfId, u8 u8Period)
{
    return const_cast<PerfValueEntry *>(FindEntry(u16EquipId, u16PerfId, u8Period));
}

// The slot is the first gap, or the first new one after growth. stEntry must not refer to an
// element of the table, because growth frees the old table before the entry is copied. Duplicate
// keys are not checked, so callers look for an existing entry first.
u16 CPerformanceMgr::AddEntry(const PerfValueEntry &stEntry)
{
    // The capacity is not a valid index, so it serves as "no gap found".
    u32 u32Slot = m_u32Capacity;
    if (m_u32Used < m_u32Capacity) {
        for (u32 i = 0; i < m_u32Capacity; ++i) {
            if (!InUse(m_pstTable[i])) {
                u32Slot = i;
                break;
            }
        }
        if (u32Slot == m_u32Capacity) {
            return IVRA_PERF_ERR_NO_SLOT;
        }
    } else {
        if (m_u32Capacity + kGrowStep > IVRA_PERF_MAX_ENTRIES) {
            return IVRA_PERF_ERR_TABLE_FULL;
        }
        const u32 u32NewCap = m_u32Capacity + kGrowStep;
        auto *pstNew = static_cast<PerfValueEntry *>(PerfAlloc(sizeof(PerfValueEntry) * u32NewCap));
        if (pstNew == nullptr) {
            PERF_LOG(IVRA_LOG_ERR, "memerr");
            return IVRA_PERF_ERR_NO_MEMORY;
        }
        // The added slots must read as free. Growing from 50 to 55 copies slots 0 to 49, puts the
        // new entry in slot 50 and leaves 51 to 54 empty.
        memset(pstNew, 0, sizeof(PerfValueEntry) * u32NewCap);
        if (m_pstTable != nullptr) {
            memcpy(pstNew, m_pstTable, sizeof(PerfValueEntry) * m_u32Capacity);
            PerfFree(m_pstTable);
        }
        m_pstTable = pstNew;
        u32Slot = m_u32Capacity;
        m_u32Capacity = u32NewCap;
    }
    m_pstTable[u32Slot] = stEntry;
    // Setting the flag here lets callers build their entries without it.
    m_pstTable[u32Slot].u8Flags |= IVRA_PERF_FLAG_IN_USE;
    m_pstTable[u32Slot].u8Pad = 0;
    ++m_u32Used;
    // Within this code the flag is cleared again only by Init. OnTick passes over periods whose
    // flag is 0, so an entry added without setting it would never be closed.
    if (stEntry.u8Period < IVRA_PERF_PERIOD_COUNT) {
        m_au8PeriodUsed[stEntry.u8Period] = 1;
    }
    return 0;
}

// Removing the last entry frees the whole table, after which pstEntry dangles, m_pstTable is null
// and the capacity is 0. A loop that removes entries must test both again on each round.
void CPerformanceMgr::RemoveEntry(PerfValueEntry *pstEntry)
{
    if (m_u32Used < 2) {
        DropTable();
        return;
    }
    memset(pstEntry, 0, sizeof(*pstEntry));
    --m_u32Used;
}

void CPerformanceMgr::DropTable()
{
    PerfFree(m_pstTable);
    m_pstTable = nullptr;
    m_u32Capacity = 0;
    m_u32Used = 0;
}

// The entry starts with the invalid marker, so the first report replaces it whatever the kind. The
// period is a separate argument because ChangePeriods creates the entry under a period other than
// the one in the key.
u16 CPerformanceMgr::CreateEmpty(const PerfValueKey &stKey, u8 u8Period, u32 u32Now)
{
    if (Find(stKey.u16EquipId, stKey.u16PerfId, u8Period) != nullptr) {
        return IVRA_PERF_ERR_EXISTS;
    }
    const u8 u8Type = stKey.u8DataType & IVRA_PERF_FLAG_TYPE;
    PerfValueEntry stEntry{stKey.u16EquipId, stKey.u16PerfId, u8Period, 0, u8Type, 0,
                           PerfPeriodStart(u8Period, u32Now), PerfInvalidMarker(u8Type)};
    return AddEntry(stEntry);
}

u16 CPerformanceMgr::CloseEntry(PerfValueEntry *pstEntry)
{
    // The copy is needed because RemoveEntry clears the slot or frees the table, and the record
    // and the backup key are still to be written.
    const PerfValueEntry stEntry = *pstEntry;
    RemoveEntry(pstEntry);
    u16 u16Ret = 0;
    // Entries without a period, or whose period has no record capacity, have no ring to go to;
    // they are just removed and erased from the backup.
    if (stEntry.u8Period != IVRA_PERF_PERIOD_NONE && RecordCapacity(stEntry.u8Period) != 0) {
        u16Ret = PerfRingAppendTo(m_au32RecordCap, RecordOf(stEntry));
    }
    const u16 u16Erase = PerfBackupErase(stEntry.u16EquipId, stEntry.u16PerfId, stEntry.u8Period);
    // Both steps are tried, and an append error takes precedence over an erase error.
    return (u16Ret != 0) ? u16Ret : u16Erase;
}

u16 CPerformanceMgr::ReportValue(const PerfReport *pstReport, u8 u8Kind, const void *pValue, u8 u8DataType)
{
    if (m_u8Initialised == 0) {
        return IVRA_PERF_ERR_NOT_INIT;
    }
    if (pstReport == nullptr || pValue == nullptr) {
        return IVRA_PERF_ERR_ARG;
    }
    u32 u32Value = 0;
    // pValue must point to 4 bytes of whatever type u8DataType names; the copy also allows it to
    // be unaligned.
    memcpy(&u32Value, pValue, 4);
    // This bit overrides all others in the mask. The value goes straight to the ring file with the
    // current time as its start, and no table entry is made or changed.
    if (pstReport->u32PeriodMask & (1u << IVRA_PERF_PERIOD_UNCERTAIN)) {
        m_au8PeriodUsed[IVRA_PERF_PERIOD_UNCERTAIN] = 1;
        const PerfRecord stRecord{pstReport->u16EquipId, pstReport->u16PerfId, IVRA_PERF_PERIOD_UNCERTAIN, 0,
                                  PerfLocalSeconds(), u32Value};
        return PerfRingAppendTo(m_au32RecordCap, stRecord);
    }
    // The loop folds the value into all entries of this equipment and value id, also those whose
    // period the mask doesn't name. With entries in periods 0 and 6 and a mask of 0xC0, both are
    // updated, bit 6 is cleared, and the remaining 0x80 gets a new entry for period 7.
    u32 u32Missing = pstReport->u32PeriodMask;
    for (u32 i = 0; i < m_u32Capacity; ++i) {
        PerfValueEntry &stEntry = m_pstTable[i];
        if (!InUse(stEntry) || stEntry.u16EquipId != pstReport->u16EquipId || stEntry.u16PerfId != pstReport->u16PerfId) {
            continue;
        }
        // A report proves that the value is still in use. Without clearing the flag, which Restore
        // sets on each entry it brings back, ClosePeriod would remove the entry at the end of its
        // period.
        if (stEntry.u8Flags & IVRA_PERF_FLAG_RETIRE) {
            stEntry.u8Flags &= static_cast<u8>(~IVRA_PERF_FLAG_RETIRE);
            PERF_LOG(IVRA_LOG_DBG, "%#x %#x %#x", stEntry.u16EquipId, stEntry.u16PerfId, stEntry.u8Period);
        }
        u16 u16Ret = PerfFold(&stEntry.u32Value, u8Kind, u8DataType, u32Value);
        if (u16Ret != 0) {
            return u16Ret;
        }
        stEntry.u8Kind = u8Kind;
        stEntry.u8Flags = static_cast<u8>((stEntry.u8Flags & ~IVRA_PERF_FLAG_TYPE) | (u8DataType & IVRA_PERF_FLAG_TYPE));
        // Shifting a 32-bit one by 32 or more is undefined, and an entry's period code is a full
        // byte.
        if (stEntry.u8Period < 32) {
            u32Missing &= ~(1u << stEntry.u8Period);
        }
    }
    if (u32Missing == 0) {
        return 0;
    }
    const u32 u32Now = PerfLocalSeconds();
    for (u8 u8Period = 0; u8Period < IVRA_PERF_PERIOD_COUNT; ++u8Period) {
        if ((u32Missing & (1u << u8Period)) == 0) {
            continue;
        }
        // A new entry takes the reported value directly, which is the right maximum, minimum, sum
        // and latest after one report.
        PerfValueEntry stEntry{pstReport->u16EquipId, pstReport->u16PerfId, u8Period, u8Kind,
                               static_cast<u8>(u8DataType & IVRA_PERF_FLAG_TYPE), 0, PerfPeriodStart(u8Period, u32Now),
                               u32Value};
        u16 u16Ret = AddEntry(stEntry);
        // Entries added for earlier periods stay. The next report finds them and tries only the
        // periods still missing.
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

// Success doesn't mean that a value was reported: an entry still waiting for its first report
// yields the invalid marker. The data type is not returned, so the caller must know it.
u16 CPerformanceMgr::GetValue(const PerfValueKey *pstKey, void *pValue, u32 *pu32PeriodStart)
{
    if (pstKey == nullptr || pValue == nullptr || pu32PeriodStart == nullptr) {
        return IVRA_PERF_ERR_ARG;
    }
    const PerfValueEntry *pstEntry = FindEntry(pstKey->u16EquipId, pstKey->u16PerfId, pstKey->u8Period);
    if (pstEntry == nullptr) {
        return IVRA_PERF_ERR_NO_ENTRY;
    }
    memcpy(pValue, &pstEntry->u32Value, 4);
    *pu32PeriodStart = pstEntry->u32PeriodStart;
    return 0;
}

// Each key has its old entry closed into the ring file and an empty one created under the new
// period. Keys are handled independently, and failures show up in the accepted flags of the report
// list; the return value is that of sending this list.
u16 CPerformanceMgr::ChangePeriods(const PerfValueKey *pstKeys, const u8 *pu8NewPeriods, u16 u16Count)
{
    if (pstKeys == nullptr || pu8NewPeriods == nullptr || u16Count == 0) {
        return IVRA_PERF_ERR_ARG;
    }
    u8 *pu8Accepted = static_cast<u8 *>(PerfAlloc(u16Count));
    if (pu8Accepted == nullptr) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    u16 u16Accepted = 0;
    const u32 u32Now = PerfLocalSeconds();
    for (u16 i = 0; i < u16Count; ++i) {
        const PerfValueKey &stKey = pstKeys[i];
        const u8 u8New = pu8NewPeriods[i];
        u16 u16Ret = 0;
        // A key whose new period equals its old one is accepted without looking for an entry.
        if (!PerfIsClosingPeriod(u8New) && u8New != IVRA_PERF_PERIOD_NONE) {
            u16Ret = IVRA_PERF_ERR_BAD_REQUEST;
        } else if (u8New != stKey.u8Period) {
            PerfValueEntry *pstEntry = Find(stKey.u16EquipId, stKey.u16PerfId, stKey.u8Period);
            u16Ret = (pstEntry == nullptr) ? IVRA_PERF_ERR_NO_ENTRY : CloseEntry(pstEntry);
            if (u16Ret == 0) {
                u16Ret = CreateEmpty(stKey, u8New, u32Now);
            }
        }
        pu8Accepted[i] = (u16Ret == 0) ? 1 : 0;
        u16Accepted = static_cast<u16>(u16Accepted + pu8Accepted[i]);
        if (u16Ret != 0) {
            PERF_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        }
    }
    u16 u16Ret = SendChangeList(IVRA_MSG_PERF_REPORT_LIST, pstKeys, pu8NewPeriods, pu8Accepted, u16Count, u16Accepted);
    PerfFree(pu8Accepted);
    return u16Ret;
}

// Switching on creates an empty entry, and is not accepted if one exists. Switching off closes the
// entry, which writes what the unfinished period has collected so far. As in ChangePeriods, single
// failures are visible in the list that is sent, not in the return value.
u16 CPerformanceMgr::SetCollected(const PerfValueKey *pstKeys, const u8 *pu8On, u16 u16Count)
{
    if (pstKeys == nullptr || pu8On == nullptr || u16Count == 0) {
        return IVRA_PERF_ERR_ARG;
    }
    u8 *pu8Accepted = static_cast<u8 *>(PerfAlloc(u16Count));
    if (pu8Accepted == nullptr) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    u16 u16Accepted = 0;
    const u32 u32Now = PerfLocalSeconds();
    for (u16 i = 0; i < u16Count; ++i) {
        const PerfValueKey &stKey = pstKeys[i];
        u16 u16Ret = 0;
        if (stKey.u8Period >= IVRA_PERF_PERIOD_COUNT) {
            u16Ret = IVRA_PERF_ERR_BAD_REQUEST;   /* a period code indexes the 32 period-used flags */
        } else if (pu8On[i] != 0) {
            u16Ret = CreateEmpty(stKey, stKey.u8Period, u32Now);
        } else {
            PerfValueEntry *pstEntry = Find(stKey.u16EquipId, stKey.u16PerfId, stKey.u8Period);
            u16Ret = (pstEntry == nullptr) ? IVRA_PERF_ERR_NO_ENTRY : CloseEntry(pstEntry);
        }
        pu8Accepted[i] = (u16Ret == 0) ? 1 : 0;
        u16Accepted = static_cast<u16>(u16Accepted + pu8Accepted[i]);
    }
    u16 u16Ret = SendChangeList(IVRA_MSG_PERF_REPORT_LIST2, pstKeys, pu8On, pu8Accepted, u16Count, u16Accepted);
    PerfFree(pu8Accepted);
    return u16Ret;
}

// The choice takes effect in OnTick, which saves the backup when this period ends. Init puts it
// back to 5 minutes.
u16 CPerformanceMgr::SetBackupPeriod(u8 u8Period)
{
    if (!PerfIsClosingPeriod(u8Period)) {
        return IVRA_PERF_ERR_BAD_REQUEST;
    }
    m_u8BackupPeriod = u8Period;
    return 0;
}

// The record goes to the ring file with mark 0 and without touching the table. pValue must supply
// 4 bytes.
u16 CPerformanceMgr::StoreRecord(const PerfStoreRequest *pstRequest, const void *pValue)
{
    if (pstRequest == nullptr || pValue == nullptr) {
        return IVRA_PERF_ERR_ARG;
    }
    if (pstRequest->u8Period >= 31) {
        return IVRA_PERF_ERR_NO_FILE;
    }
    PerfRecord stRecord{pstRequest->u16EquipId, pstRequest->u16PerfId, pstRequest->u8Period, 0,
                        pstRequest->u32PeriodStart, 0};
    memcpy(&stRecord.u32Value, pValue, 4);
    return PerfRingStore(m_au32RecordCap, stRecord);
}

// This changes stored records; live entries in the table are not renamed here.
u16 CPerformanceMgr::ReplaceEquipId(u16 u16OldId, u16 u16NewId)
{
    return PerfRingReplaceEquipId(m_au32RecordCap, u16OldId, u16NewId);
}

// Free slots are passed along with the used ones, and after DropTable the arguments are a null
// table and capacity 0.
u16 CPerformanceMgr::SaveBackup(const SysTime &stNow)
{
    u16 u16Ret = PerfBackupSave(m_pstTable, m_u32Capacity, stNow);
    if (u16Ret != 0) {
        PERF_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
    }
    return u16Ret;
}

// The value becomes 0 and not the invalid marker, so later reports fold against 0: under MAX, a
// signed report of -5 leaves it at 0. The result is 1 if some key matched nothing, though the
// other keys are still reset.
u16 CPerformanceMgr::ResetValues(const PerfValueKey *pstKeys, u16 u16Count)
{
    if (pstKeys == nullptr || u16Count == 0) {
        return IVRA_PERF_ERR_ARG;
    }
    u16 u16Result = 0;
    for (u16 k = 0; k < u16Count; ++k) {
        const PerfValueKey &stKey = pstKeys[k];
        bool bFound = false;
        for (u32 i = 0; i < m_u32Capacity; ++i) {
            PerfValueEntry &stEntry = m_pstTable[i];
            // A period code of 32 or more in the key, such as 0xFF, matches the entries of all
            // periods.
            if (InUse(stEntry) && stEntry.u16EquipId == stKey.u16EquipId && stEntry.u16PerfId == stKey.u16PerfId &&
                (stKey.u8Period >= 32 || stEntry.u8Period == stKey.u8Period)) {
                stEntry.u32Value = 0;
                bFound = true;
            }
        }
        if (!bFound) {
            u16Result = 1;
        }
    }
    // Saving at once keeps a restart from bringing back the values from before the reset. The
    // outcome of the save doesn't affect the result.
    SysTime stNow{};
    (void)IVRA_GetLocalTime(&stNow);
    (void)SaveBackup(stNow);
    return u16Result;
}

// Deactivating only sets the retire flag. The entry keeps collecting until its period closes, when
// ClosePeriod writes it a last time and removes it; a report in between clears the flag again.
// Keys without an entry are skipped without an error.
u16 CPerformanceMgr::SetActive(const PerfValueKey *pstKeys, const u8 *pu8Active, u16 u16Count)
{
    if (pstKeys == nullptr || pu8Active == nullptr) {
        return IVRA_PERF_ERR_ARG;
    }
    bool bChanged = false;
    for (u16 k = 0; k < u16Count; ++k) {
        PerfValueEntry *pstEntry = Find(pstKeys[k].u16EquipId, pstKeys[k].u16PerfId, pstKeys[k].u8Period);
        if (pstEntry == nullptr) {
            continue;
        }
        const u8 u8Flags = (pu8Active[k] == 0) ? static_cast<u8>(pstEntry->u8Flags | IVRA_PERF_FLAG_RETIRE)
                                               : static_cast<u8>(pstEntry->u8Flags & ~IVRA_PERF_FLAG_RETIRE);
        if (u8Flags != pstEntry->u8Flags) {
            pstEntry->u8Flags = u8Flags;
            bChanged = true;
            PERF_LOG(IVRA_LOG_ERR, "%#x %#x %#x %#x", pstEntry->u16EquipId, pstEntry->u16PerfId, pstEntry->u8Period,
                     pu8Active[k]);
        }
    }
    // The backup is written only when a flag really changed, which spares a file write when a
    // caller repeats the same state.
    if (!bChanged) {
        return 0;
    }
    SysTime stNow{};
    (void)IVRA_GetLocalTime(&stNow);
    return SaveBackup(stNow);
}

u16 CPerformanceMgr::RemoveEquip(u16 u16EquipId)
{
    u16 u16Last = 0;
    // CloseEntry may free the table along with its last entry, so the pointer and the capacity are
    // read again on each round. An error doesn't stop the loop, and the last one is returned.
    for (u32 i = 0; m_pstTable != nullptr && i < m_u32Capacity; ++i) {
        if (InUse(m_pstTable[i]) && m_pstTable[i].u16EquipId == u16EquipId) {
            u16 u16Ret = CloseEntry(&m_pstTable[i]);
            if (u16Ret != 0) {
                PERF_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
                u16Last = u16Ret;
            }
        }
    }
    return u16Last;
}

// Writes the entries of one period to its ring file, collects them for a single report, and then
// either starts them afresh at u32NewStart or removes them if they are retiring. The file is
// opened once for the whole pass.
u16 CPerformanceMgr::ClosePeriod(u8 u8Period, u32 u32NewStart)
{
    FILE *pFile = nullptr;
    u16 u16Ret = PerfRingOpenOrCreate(m_au32RecordCap, u8Period, &pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Counting first gives the exact size of the report array.
    u32 u32InPeriod = 0;
    for (u32 i = 0; i < m_u32Capacity; ++i) {
        u32InPeriod += (InUse(m_pstTable[i]) && m_pstTable[i].u8Period == u8Period) ? 1u : 0u;
    }
    /* Without memory for the report the period still closes; only its report is lost. */
    PerfReportNode *pstNodes = nullptr;
    if (u32InPeriod != 0) {
        pstNodes = static_cast<PerfReportNode *>(PerfAlloc(sizeof(PerfReportNode) * u32InPeriod));
        if (pstNodes == nullptr) {
            PERF_LOG(IVRA_LOG_ERR, "memerr");
            u16Ret = IVRA_PERF_ERR_NODE_MEMORY;
        }
    }
    u32 u32Nodes = 0;
    u32 u32ReportTime = 0;
    for (u32 i = 0; m_pstTable != nullptr && i < m_u32Capacity; ++i) {
        PerfValueEntry &stEntry = m_pstTable[i];
        if (!InUse(stEntry) || stEntry.u8Period != u8Period) {
            continue;
        }
        u16 u16Step = PerfRingAppend(m_au32RecordCap, pFile, RecordOf(stEntry));
        // A retiring entry must also leave the backup, or the next start would restore it.
        if (u16Step == 0 && (stEntry.u8Flags & IVRA_PERF_FLAG_RETIRE)) {
            u16Step = PerfBackupErase(stEntry.u16EquipId, stEntry.u16PerfId, stEntry.u8Period);
        }
        if (u16Step != 0) {
            PERF_LOG(IVRA_LOG_ERR, "! %#x %#x", u16Step, stEntry.u16EquipId);
            u16Ret = u16Step;
            // Nodes collected before the failure are still sent, and the array and the file are
            // released below.
            break;
        }
        if (pstNodes != nullptr && u32Nodes < u32InPeriod) {
            pstNodes[u32Nodes++] = PerfReportNode{stEntry.u16EquipId, stEntry.u16PerfId, stEntry.u32Value, u8Period};
        }
        // The start has to be read before it is overwritten or the entry removed. The report has
        // one time for all its nodes, that of the last entry closed.
        u32ReportTime = stEntry.u32PeriodStart;
        if (stEntry.u8Flags & IVRA_PERF_FLAG_RETIRE) {
            // stEntry may dangle after this call, so nothing below in the loop body may use it;
            // the loop condition checks for a dropped table.
            RemoveEntry(&stEntry);
        } else {
            stEntry.u32Value = PerfInvalidMarker(TypeOf(stEntry));
            stEntry.u32PeriodStart = u32NewStart;
        }
    }
    if (u32Nodes != 0) {
        (void)SendReport(pstNodes, u32Nodes, u32ReportTime);
    }
    PerfFree(pstNodes);
    fclose(pFile);
    return u16Ret;
}

// Compares the time with that of the previous tick, closes the periods that ended in between, then
// saves the backup if its period was among them. The last error is returned.
u16 CPerformanceMgr::OnTick()
{
    if (m_u8Initialised == 0) {
        return IVRA_PERF_ERR_NOT_INIT;
    }
    SysTime stNow{};
    u16 u16Ret = IVRA_GetLocalTime(&stNow);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 au8Ended[PERF_RING_CODES];
    PerfEndedPeriods(m_stLastTick, stNow, au8Ended);
    // The time is advanced before any closing, so each period end is handled by one tick, whether
    // or not its closing succeeds.
    m_stLastTick = stNow;
    u32 u32High = 0;
    u32 u32Now = 0;
    (void)QTA_SystimeSecSince1970(&stNow, &u32High, &u32Now);
    u16 u16Result = 0;
    for (u8 u8Period = 0; u8Period < PERF_RING_CODES; ++u8Period) {
        // Skipping unused periods also avoids creating ring files for them, since ClosePeriod
        // opens or creates the file before it looks for entries.
        if (au8Ended[u8Period] == 0 || m_au8PeriodUsed[u8Period] == 0) {
            continue;
        }
        /* each period closes on its own: a failure here keeps no other period open */
        u16Ret = ClosePeriod(u8Period, PerfPeriodStart(u8Period, u32Now));
        if (u16Ret != 0) {
            u16Result = u16Ret;
        }
    }
    // The backup comes after the closing, so it holds the newly started entries and not the ones
    // just written to the rings. The range check protects the index into au8Ended.
    if (m_u8BackupPeriod < PERF_RING_CODES && au8Ended[m_u8BackupPeriod]) {
        u16Ret = SaveBackup(stNow);
        if (u16Ret != 0) {
            u16Result = u16Ret;
        }
    }
    return u16Result;
}

// Turns backup records into table entries. One whose period is still running keeps its value; one
// whose period has passed is first written to its ring file and then restarted or dropped.
u16 CPerformanceMgr::Restore(u8 u8SkipClockRestore)
{
    PerfBackupImage stImage;
    u16 u16Ret = PerfBackupLoad(&stImage);
    // Without a backup file there is nothing to restore, which is not an error.
    if (u16Ret == IVRA_PERF_ERR_OPEN) {
        return 0;
    }
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (u8SkipClockRestore == 0) {
        // The clock is set from the time in the head, so without a head nothing is restored. With
        // u8SkipClockRestore set, the records are used even if the head wasn't read.
        if (!stImage.bHeadRead) {
            delete[] stImage.pstRecords;
            return IVRA_PERF_ERR_READ_HEAD;
        }
        if (DRV_RtcWrite(RTC0_ID, &stImage.stTime) != 0) {
            delete[] stImage.pstRecords;
            return IVRA_PERF_ERR_RTC;
        }
    }
    for (u32 i = 0; i < stImage.u32Count; ++i) {
        const PerfBackupRecord &stRecord = stImage.pstRecords[i];
        // If the backup holds the same key twice, the first record that became an entry wins.
        if (PerfBackupIsFree(stRecord) || Find(stRecord.u16EquipId, stRecord.u16PerfId, stRecord.u8Period) != nullptr) {
            continue;
        }
        const u8 u8Type = stRecord.u8DataType & IVRA_PERF_FLAG_TYPE;
        // Each restored entry is provisionally retiring. The first report clears the flag, so
        // values that nobody reports any more disappear when their period closes.
        PerfValueEntry stEntry{stRecord.u16EquipId, stRecord.u16PerfId, stRecord.u8Period, stRecord.u8Kind,
                               static_cast<u8>(u8Type | (stRecord.u8Mark ? IVRA_PERF_FLAG_MARK : 0) |
                                               IVRA_PERF_FLAG_RETIRE),
                               0, stRecord.u32PeriodStart, stRecord.u32Value};
        bool bRestart = false;
        if (stRecord.u8Period != IVRA_PERF_PERIOD_NONE) {
            const u32 u32Len = PerfPeriodLength(stRecord.u8Period, stRecord.u32PeriodStart);
            if (u32Len == 0) {
                continue;   /* no period length: dropped */
            }
            const u32 u32Now = PerfLocalSeconds();
            // This counts the whole periods since the start. For a length of 3600 and a start of
            // 36000, a clock of 39000 gives 0 and the value is kept, while 43300 gives 7300 / 3600
            // = 2 and the period is over. Division truncates toward zero, so a clock 100 seconds
            // before the start also gives 0; one 7200 before it gives -2 and restarts the entry
            // without writing a record.
            const s64 s64K = (static_cast<s64>(u32Now) - static_cast<s64>(stRecord.u32PeriodStart)) / u32Len;
            if (s64K < 0) {
                bRestart = true;
            } else if (s64K > 0) {
                u16 u16Step = 0;
                // An entry that never received a value leaves no record.
                if (stRecord.u32Value != PerfInvalidMarker(u8Type) && RecordCapacity(stRecord.u8Period) != 0) {
                    PerfRecord stNewest{};
                    bool bFound = false;
                    u16Step = PerfRingNewestOf(m_au32RecordCap, stRecord.u8Period, stRecord.u16EquipId,
                                               stRecord.u16PerfId, &stNewest, &bFound);
                    if (u16Step == IVRA_PERF_ERR_OPEN) {
                        u16Step = 0;   /* no file yet: the append creates it */
                    }
                    // The record may have reached the ring before the restart while the backup
                    // still held it. Comparing start and value with the newest stored record
                    // prevents a second copy.
                    if (u16Step == 0 && !(bFound && stNewest.u32PeriodStart == stRecord.u32PeriodStart &&
                                          stNewest.u32Value == stRecord.u32Value)) {
                        u16Step = PerfRingAppendTo(m_au32RecordCap, RecordOf(stEntry));
                    }
                }
                if (u16Step != 0) {
                    PERF_LOG(IVRA_LOG_ERR, "! %#x", u16Step);
                    continue;
                }
                // A value that was already retiring when the backup was saved has now had its last
                // record written, so it is erased from the backup by its position and not put in
                // the table.
                if (stRecord.u8Retire) {
                    PERF_LOG(IVRA_LOG_ERR, "%#x %#x %#x", stRecord.u16EquipId, stRecord.u16PerfId, stRecord.u8Period);
                    PERF_LOG(IVRA_LOG_ERR, "! %#x", IVRA_PERF_ERR_RETIRED);
                    u16Step = PerfBackupEraseAt(i);
                    PERF_LOG(IVRA_LOG_ERR, "%#x %#x %#x %d", stRecord.u16EquipId, stRecord.u16PerfId,
                             stRecord.u8Period, u16Step);
                    continue;
                }
                bRestart = true;
            }
            if (bRestart) {
                stEntry.u32PeriodStart = PerfPeriodStart(stRecord.u8Period, u32Now);
                // The old value belongs to the finished period and must not be folded into the new
                // one.
                stEntry.u32Value = PerfInvalidMarker(u8Type);
            }
        }
        u16Ret = AddEntry(stEntry);
        // A record that can't be added is logged, and the remaining ones are still tried.
        if (u16Ret != 0) {
            PERF_LOG(IVRA_LOG_ERR, "! %#x", u16Ret);
        }
    }
    delete[] stImage.pstRecords;
    return 0;
}
