/*
 * Queues of fixed-size entries, counting locks, mutexes and the task lock.
 *
 * Queues and locks live in fixed tables; ids count from 1. A queue copies
 * its entries (a few bytes each: message addresses, driver events) into a
 * ring of its own. Queues and counting locks keep their state under a short
 * lock, and a change wakes the other side only when somebody waits.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat_internal.h"
#include "qta_wait.h"

namespace plat {
namespace {

/* Ids are never reused and a test binary starts a unit's queues in every
 * case, so the simulated tables are roomier than one unit needs. */
constexpr u32 kQueueMax = 2048;
// Bounds the entry size in bytes that QTA_QueueCreate accepts; the depth has no such constant,
// only the ring allocation limits it.
constexpr u32 kQueueEntryMax = 64;
constexpr u32 kSemaMax = 2048;
constexpr u32 kMutexMagic = 0x4D555458u;

// Depth, entry size and ring are written before u32Used becomes 1 and stay fixed after that, so
// callers read them without the lock; head and count change only under it.
struct QueueRt {
    std::atomic<u32> u32Used{0};
    char szName[16] = {0};
    u32 u32Depth = 0;
    u32 u32EntrySize = 0;
    u8 *pu8Ring = nullptr;
    u32 u32Head = 0;
    // Kept beside the head because a full ring and an empty one would otherwise look alike; the
    // write position is derived from both.
    u32 u32Count = 0;
    ShortLock lock;
    WaitWord stNotEmpty;
    WaitWord stNotFull;
};

struct SemaRt {
    std::atomic<u32> u32Used{0};
    char szName[16] = {0};
    u32 u32Count = 0;
    ShortLock lock;
    WaitWord stReleased;
};

// The id is the index. Slot 0 is never handed out, so an id of 0 is invalid, and the extra element
// gives the highest id its place.
struct SyncTables {
    QueueRt astQueues[kQueueMax + 1];
    SemaRt astSemas[kSemaMax + 1];
    // Serialises picking and freeing the slots of counting locks. QTA_SemaP and QTA_SemaV do not
    // take it and go by u32Used alone.
    std::mutex mtxSemaTable;
    std::recursive_mutex mtxTaskLock;
};
SyncTables &Tables() { return Immortal<SyncTables>(); }
std::atomic<u32> g_u32QueueNext{1};

QueueRt *QueueById(u32 u32Id)
{
    // The range tests come first because they keep a wild id from indexing past the table; the
    // last test turns away slots that are not in use.
    if (u32Id == 0 || u32Id > kQueueMax || Tables().astQueues[u32Id].u32Used.load() != 1) {
        return nullptr;
    }
    return &Tables().astQueues[u32Id];
}

SemaRt *SemaById(u32 u32Id)
{
    if (u32Id == 0 || u32Id > kSemaMax || Tables().astSemas[u32Id].u32Used.load() != 1) {
        return nullptr;
    }
    return &Tables().astSemas[u32Id];
}

/* Waits until pred holds under lock, signalled through word. u32TimeoutMs 0
 * means no wait at all when bZeroIsForever is false, and no limit when it
 * is true. */
template <typename Pred>
bool WaitFor(std::unique_lock<ShortLock> &lock, WaitWord &word, u32 u32TimeoutMs, bool bZeroIsForever, Pred pred)
{
    if (pred()) {
        return true;
    }
    if (u32TimeoutMs == 0 && !bZeroIsForever) {
        return false;
    }
    // From here on there is no early return, so the begin and end marks stay paired. A task left
    // marked as waiting would be skipped by the dead-loop supervision from then on.
    NoteWaitBegin();
    RealClock::time_point tpDeadline{};
    if (u32TimeoutMs != 0) {
        // Fixed once before the loop, so a wake-up that finds pred still false does not start the
        // timeout afresh.
        tpDeadline = RealDeadlineAfterMs(u32TimeoutMs);
    }
    bool bOk = false;
    for (;;) {
        // The key is taken while the lock is still held and pred was just seen false. A change
        // made once the lock is free therefore comes after the key, and Wait can notice it instead
        // of sleeping through it.
        u32 u32Key = word.Prepare();
        lock.unlock();
        bool bInTime = word.Wait(u32Key, (u32TimeoutMs != 0) ? &tpDeadline : nullptr);
        lock.lock();
        // Tested before bInTime, so a change that arrives together with the timeout still counts
        // as success.
        if (pred()) {
            bOk = true;
            break;
        }
        if (!bInTime) {
            break;
        }
    }
    NoteWaitEnd();
    return bOk;
}

// Counts how often this thread holds the task lock, nested takes included.
thread_local u32 t_u32TaskLockDepth = 0;

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

u32 QTA_QueueCreate(const char *pszName, u32 u32Depth, u32 *pu32QueueId, u32 u32Mode, u32 u32EntrySize)
{
    (void)u32Mode;
    if (pu32QueueId == nullptr || u32Depth == 0 || u32EntrySize == 0 || u32EntrySize > kQueueEntryMax) {
        return QTA_ERR_PARAM;
    }
    u32 u32Id = g_u32QueueNext.fetch_add(1);
    if (u32Id > kQueueMax) {
        // Pulls the counter back to one past the last id, so repeated failing calls cannot wrap it
        // round to ids already in use.
        g_u32QueueNext.store(kQueueMax + 1);
        return QTA_ERR_FULL;
    }
    QueueRt *pstQueue = &Tables().astQueues[u32Id];
    pstQueue->pu8Ring = static_cast<u8 *>(calloc(u32Depth, u32EntrySize));
    if (pstQueue->pu8Ring == nullptr) {
        return QTA_ERR_FULL;
    }
    if (pszName != nullptr) {
        strncpy(pstQueue->szName, pszName, sizeof(pstQueue->szName) - 1);
    }
    pstQueue->u32Depth = u32Depth;
    pstQueue->u32EntrySize = u32EntrySize;
    // Stored last: until then QueueById answers null for this id and nobody sees a half-filled
    // slot.
    pstQueue->u32Used.store(1);
    *pu32QueueId = u32Id;
    return QTA_OK;
}

// The length must match the entry size exactly. QTA_ERR_FULL is the answer both for a full ring
// with timeout 0 and for a timed wait that runs out.
u32 QTA_QueueWrite(u32 u32QueueId, const void *pEntry, u32 u32Len, u32 u32TimeoutMs)
{
    QueueRt *pstQueue = QueueById(u32QueueId);
    if (pstQueue == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    if (pEntry == nullptr || u32Len != pstQueue->u32EntrySize) {
        return QTA_ERR_PARAM;
    }
    std::unique_lock<ShortLock> lock(pstQueue->lock);
    if (!WaitFor(lock, pstQueue->stNotFull, u32TimeoutMs, false, [&]() { return pstQueue->u32Count < pstQueue->u32Depth; })) {
        return QTA_ERR_FULL;
    }
    // With depth 4, head 3 and 2 entries held, slots 3 and 0 are taken and the new entry goes to
    // (3 + 2) % 4 = 1.
    u32 u32Tail = (pstQueue->u32Head + pstQueue->u32Count) % pstQueue->u32Depth;
    memcpy(pstQueue->pu8Ring + static_cast<size_t>(u32Tail) * pstQueue->u32EntrySize, pEntry, u32Len);
    ++pstQueue->u32Count;
    lock.unlock();
    // Signalled after the unlock, so a woken reader does not run straight into a lock still held
    // here.
    pstQueue->stNotEmpty.Signal();
    return QTA_OK;
}

// The buffer may be larger than an entry; just one entry is copied. The length is zeroed before
// the checks, so a failed call leaves 0 there.
u32 QTA_QueueRead(u32 u32QueueId, void *pBuf, u32 u32BufLen, u32 *pu32ReadLen, u32 u32TimeoutMs)
{
    if (pu32ReadLen != nullptr) {
        *pu32ReadLen = 0;
    }
    QueueRt *pstQueue = QueueById(u32QueueId);
    if (pstQueue == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    if (pBuf == nullptr || pu32ReadLen == nullptr || u32BufLen < pstQueue->u32EntrySize) {
        return QTA_ERR_PARAM;
    }
    std::unique_lock<ShortLock> lock(pstQueue->lock);
    if (!WaitFor(lock, pstQueue->stNotEmpty, u32TimeoutMs, false, [&]() { return pstQueue->u32Count > 0; })) {
        return QTA_ERR_TIMEOUT;
    }
    memcpy(pBuf, pstQueue->pu8Ring + static_cast<size_t>(pstQueue->u32Head) * pstQueue->u32EntrySize,
           pstQueue->u32EntrySize);
    pstQueue->u32Head = (pstQueue->u32Head + 1) % pstQueue->u32Depth;
    --pstQueue->u32Count;
    *pu32ReadLen = pstQueue->u32EntrySize;
    lock.unlock();
    pstQueue->stNotFull.Signal();
    return QTA_OK;
}

// Removes the newest entry that equals pEntry byte for byte; older duplicates stay queued. It does
// not wait for a match, and finding none gives the same code as an unknown id.
u32 QTA_QueueWithdraw(u32 u32QueueId, const void *pEntry, u32 u32Len)
{
    QueueRt *pstQueue = QueueById(u32QueueId);
    if (pstQueue == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    if (pEntry == nullptr || u32Len != pstQueue->u32EntrySize) {
        return QTA_ERR_PARAM;
    }
    std::unique_lock<ShortLock> lock(pstQueue->lock);
    const size_t size = pstQueue->u32EntrySize;
    for (u32 u32Back = pstQueue->u32Count; u32Back > 0; --u32Back) {
        // With depth 4, head 2 and 3 entries, the slots in order are 2, 3, 0. A match at u32Back 2
        // is slot 3; slot 0 is then copied into slot 3 and the count drops to 2.
        u32 u32Pos = (pstQueue->u32Head + u32Back - 1) % pstQueue->u32Depth;
        if (memcmp(pstQueue->pu8Ring + u32Pos * size, pEntry, size) != 0) {
            continue;
        }
        /* close the gap: later entries move one place towards the head */
        for (u32 u32Next = u32Back; u32Next < pstQueue->u32Count; ++u32Next) {
            u32 u32From = (pstQueue->u32Head + u32Next) % pstQueue->u32Depth;
            u32 u32To = (pstQueue->u32Head + u32Next - 1) % pstQueue->u32Depth;
            memcpy(pstQueue->pu8Ring + u32To * size, pstQueue->pu8Ring + u32From * size, size);
        }
        --pstQueue->u32Count;
        lock.unlock();
        pstQueue->stNotFull.Signal();
        return QTA_OK;
    }
    return QTA_ERR_INVALID_ID;
}

u32 QTA_QueueCountGet(u32 u32QueueId, u32 *pu32Count)
{
    QueueRt *pstQueue = QueueById(u32QueueId);
    if (pstQueue == nullptr || pu32Count == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    std::lock_guard<ShortLock> lock(pstQueue->lock);
    *pu32Count = pstQueue->u32Count;
    return QTA_OK;
}

// Takes the lowest free slot, so unlike a queue id, the id of a deleted lock is handed out again.
// Errors come back negated; 0 means success.
s32 QTA_SemaCreate(const char *pszName, u32 u32Count, u32 u32Mode, u32 *pu32SemaId)
{
    (void)u32Mode;
    if (pu32SemaId == nullptr) {
        return -static_cast<s32>(QTA_ERR_PARAM);
    }
    std::lock_guard<std::mutex> tableLock(Tables().mtxSemaTable);
    for (u32 u32Id = 1; u32Id <= kSemaMax; ++u32Id) {
        SemaRt *pstSema = &Tables().astSemas[u32Id];
        if (pstSema->u32Used.load() != 0) {
            continue;
        }
        // A reused slot still carries the old name. The copy below writes at most 15 characters,
        // so the last zero set here ends the string.
        memset(pstSema->szName, 0, sizeof(pstSema->szName));
        if (pszName != nullptr) {
            strncpy(pstSema->szName, pszName, sizeof(pstSema->szName) - 1);
        }
        pstSema->u32Count = u32Count;
        pstSema->u32Used.store(1);
        *pu32SemaId = u32Id;
        return 0;
    }
    return -static_cast<s32>(QTA_ERR_FULL);
}

// A timeout of 0 waits without limit here, the opposite of the queue calls.
u32 QTA_SemaP(u32 u32SemaId, u32 u32TimeoutMs)
{
    SemaRt *pstSema = SemaById(u32SemaId);
    if (pstSema == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    std::unique_lock<ShortLock> lock(pstSema->lock);
    if (!WaitFor(lock, pstSema->stReleased, u32TimeoutMs, true, [&]() { return pstSema->u32Count > 0; })) {
        return QTA_ERR_TIMEOUT;
    }
    // WaitFor returns with the lock held, so two waiters cannot both take the last count.
    --pstSema->u32Count;
    return QTA_OK;
}

u32 QTA_SemaV(u32 u32SemaId)
{
    SemaRt *pstSema = SemaById(u32SemaId);
    if (pstSema == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    {
        std::lock_guard<ShortLock> lock(pstSema->lock);
        ++pstSema->u32Count;
    }
    pstSema->stReleased.Signal();
    return QTA_OK;
}

u32 QTA_SemaDelete(u32 u32SemaId)
{
    std::lock_guard<std::mutex> tableLock(Tables().mtxSemaTable);
    SemaRt *pstSema = SemaById(u32SemaId);
    if (pstSema == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    // Count and name stay in the slot until the next QTA_SemaCreate that picks it overwrites them.
    pstSema->u32Used.store(0);
    return QTA_OK;
}

u32 QTA_MutexInit(QTA_MUTEX *pstMutex, u32 u32Attr)
{
    (void)u32Attr;
    if (pstMutex == nullptr) {
        return QTA_ERR_PARAM;
    }
    // Default attributes give a mutex that is not recursive on Linux: a task that locks it twice
    // blocks on itself, unlike with the task lock.
    if (pthread_mutex_init(&pstMutex->stMutex, nullptr) != 0) {
        return QTA_ERR_SYSTEM;
    }
    // Set only once the init has succeeded; lock and unlock refuse a structure that lacks this
    // value.
    pstMutex->u32Magic = kMutexMagic;
    return QTA_OK;
}

u32 QTA_MutexLock(QTA_MUTEX *pstMutex)
{
    if (pstMutex == nullptr || pstMutex->u32Magic != kMutexMagic) {
        return QTA_ERR_PARAM;
    }
    // Marks the task as waiting, so one blocked on a mutex is not reported as looping.
    NoteWaitBegin();
    int iRet = pthread_mutex_lock(&pstMutex->stMutex);
    NoteWaitEnd();
    return (iRet == 0) ? QTA_OK : QTA_ERR_SYSTEM;
}

u32 QTA_MutexUnlock(QTA_MUTEX *pstMutex)
{
    if (pstMutex == nullptr || pstMutex->u32Magic != kMutexMagic) {
        return QTA_ERR_PARAM;
    }
    return (pthread_mutex_unlock(&pstMutex->stMutex) == 0) ? QTA_OK : QTA_ERR_SYSTEM;
}

/* The host cannot stop task switching; the task lock serialises the
 * sections that take it, which is what their callers rely on. */
u32 QTA_SplIMP_APP(void)
{
    Tables().mtxTaskLock.lock();
    // Returns the depth before this take: 0 for the first, 1 for one nested in it. QTA_Splx_APP
    // wants them back in reverse, 1 and then 0, and ignores a level out of turn.
    return t_u32TaskLockDepth++;
}

void QTA_Splx_APP(u32 u32Level)
{
    if (t_u32TaskLockDepth == 0 || u32Level != t_u32TaskLockDepth - 1) {
        return;   /* not held by this task at that level */
    }
    --t_u32TaskLockDepth;
    Tables().mtxTaskLock.unlock();
}

}  // extern "C"
