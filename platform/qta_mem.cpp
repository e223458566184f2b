/*
 * Memory handles: named accounts of heap blocks with leak and damage checks.
 *
 * Every block carries a head (owner handle, size, caller's file and line,
 * allocation time, list links) and guard words before and after the caller's
 * bytes. A damage scan walks a handle's live blocks and checks both guards;
 * a leak check reports the blocks that have lived longer than the registered
 * duration. Handle 0 ("platform") serves allocations made before any
 * component has created its handle.
 */
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat_internal.h"
#include "sim_control.h"

namespace plat {
namespace {

// Hands out heap blocks on numbered accounts and keeps a small ring of fault records. An
// allocation passes the forced-refusal counter and the shared byte budget before malloc, then gets
// its head and guards and is linked into its handle's list. The caller receives the address just
// past the head, and the free and block-info calls step back from it to find the head again. One
// mutex covers handing out handles and the leak registration, each handle has its own for its list
// and counters, and a third covers the ring; the byte budget is an atomic shared by all handles.
constexpr u32 kBlockMagic = 0x424C4B21u;   /* "BLK!" */
constexpr u32 kFreedMagic = 0x46524545u;   /* "FREE" */
constexpr u64 kGuard = 0xA5C3A5C3A5C3A5C3ull;
constexpr u32 kBoxRecords = 16;
constexpr u32 kBoxRecordLen = 120;

// Lies directly before the caller's bytes. u64HeadGuard must stay the last member, so that a write
// just below the block hits it first. On a 64-bit host the head takes 64 bytes; u64Reserved fills
// it up from 56, which the assertion below would reject.
struct BlockHead {
    u32 u32Magic;
    u32 u32Handle;
    u32 u32Size;
    u32 u32Line;
    // Only the pointer is kept, so the text must outlive the block, as a string literal does.
    const char *pszFile;
    BlockHead *pstPrev;
    BlockHead *pstNext;
    u64 u64AllocMs;
    u64 u64Reserved;
    u64 u64HeadGuard;
};
static_assert(sizeof(BlockHead) % 16 == 0, "blocks must stay 16-byte aligned");

// mtx guards the block list and stStat. u32FailNext is atomic because allocations test it before
// they take the lock.
struct HandleRt {
    bool bUsed = false;
    char szName[QTA_HANDLE_NAME_LEN] = {0};
    std::mutex mtx;
    BlockHead *pstFirst = nullptr;
    QtaHandleStat stStat{};
    std::atomic<u32> u32FailNext{0};
};

struct MemService {
    std::mutex mtxTable;
    HandleRt astHandles[QTA_HANDLE_MAX];
    u32 u32MaxHandle = 0;
    std::atomic<u64> u64PartitionUsed{0};
    QtaMemLeakCallback pfnLeak = nullptr;
    u32 u32LeakMs = 0;
    u32 u32DebugOptions = 0;
    std::mutex mtxBox;
    char aszBox[kBoxRecords][kBoxRecordLen] = {};
    // Slot the next record goes to; u32BoxCount stops at kBoxRecords, after which each new record
    // replaces the oldest.
    u32 u32BoxNext = 0;
    u32 u32BoxCount = 0;

    MemService()
    {
        // Handle 0 is in use from the start, and QTA_HandleInitialize searches from 1, so it is
        // never given to a component.
        astHandles[0].bUsed = true;
        strncpy(astHandles[0].szName, "platform", QTA_HANDLE_NAME_LEN - 1);
    }
};

MemService &Mem() { return Immortal<MemService>(); }

// The returned pointer stays valid for the life of the process: the table is a fixed array that is
// never destroyed, and bUsed is never cleared. An id out of range or not yet handed out gives
// null.
HandleRt *HandleById(u32 u32Handle)
{
    MemService &mem = Mem();
    if (u32Handle >= QTA_HANDLE_MAX || !mem.astHandles[u32Handle].bUsed) {
        return nullptr;
    }
    return &mem.astHandles[u32Handle];
}

u8 *UserBytes(BlockHead *pstHead) { return reinterpret_cast<u8 *>(pstHead + 1); }

bool GuardsIntact(BlockHead *pstHead)
{
    u64 u64Tail = 0;
    // Copied rather than read through a pointer, since the tail guard follows the last byte at any
    // alignment: for a 5-byte block it starts at offset 5.
    memcpy(&u64Tail, UserBytes(pstHead) + pstHead->u32Size, sizeof(u64Tail));
    return pstHead->u64HeadGuard == kGuard && u64Tail == kGuard;
}

// "src/app/main.c" gives "main.c", a path without a slash is returned whole, and null gives "?",
// so the result can always be printed. It points into the given path.
const char *BaseName(const char *pszPath)
{
    if (pszPath == nullptr) {
        return "?";
    }
    const char *pszSlash = strrchr(pszPath, '/');
    return (pszSlash != nullptr) ? pszSlash + 1 : pszPath;
}

}  // namespace

void BoxRecord(const char *pszFormat, ...)
{
    MemService &mem = Mem();
    std::lock_guard<std::mutex> lock(mem.mtxBox);
    va_list args;
    va_start(args, pszFormat);
    // Text beyond 119 characters is cut, so each slot stays terminated.
    vsnprintf(mem.aszBox[mem.u32BoxNext], kBoxRecordLen, pszFormat, args);
    va_end(args);
    mem.u32BoxNext = (mem.u32BoxNext + 1) % kBoxRecords;
    if (mem.u32BoxCount < kBoxRecords) {
        ++mem.u32BoxCount;
    }
}

}  // namespace plat

using namespace plat;

extern "C" {

// Sets the number of coming allocations on this handle to refuse. It replaces an earlier count
// rather than adding to it, so 0 cancels; an unknown handle is ignored.
void SIM_MemFailNext(u32 u32Handle, u32 u32Count)
{
    HandleRt *pstHandle = HandleById(u32Handle);
    if (pstHandle != nullptr) {
        pstHandle->u32FailNext.store(u32Count);
    }
}

u32 QTA_HandleInitialize(const char *pszName, u32 *pu32Handle)
{
    if (pszName == nullptr || pu32Handle == nullptr) {
        return QTA_ERR_PARAM;
    }
    /* the board can be told to refuse one handle, to show a component's start failing */
    const char *pszRefused = getenv("ZEV_SIM_REFUSE_HANDLE");
    if (pszRefused != nullptr && strcmp(pszRefused, pszName) == 0) {
        return QTA_ERR_FULL;
    }
    MemService &mem = Mem();
    std::lock_guard<std::mutex> lock(mem.mtxTable);
    // Takes the lowest free id. Names are not compared, so a second call with the same name gets a
    // second handle.
    for (u32 u32Id = 1; u32Id < QTA_HANDLE_MAX; ++u32Id) {
        HandleRt &handle = mem.astHandles[u32Id];
        if (handle.bUsed) {
            continue;
        }
        memset(handle.szName, 0, sizeof(handle.szName));
        // Copies at most 31 characters into the cleared array, so a longer name is cut and still
        // terminated.
        strncpy(handle.szName, pszName, QTA_HANDLE_NAME_LEN - 1);
        handle.stStat = QtaHandleStat{};
        handle.pstFirst = nullptr;
        handle.bUsed = true;
        if (u32Id > mem.u32MaxHandle) {
            mem.u32MaxHandle = u32Id;
        }
        *pu32Handle = u32Id;
        return QTA_OK;
    }
    return QTA_ERR_FULL;
}

// Returns null for an unknown handle, a forced refusal, an exhausted budget or a failed malloc;
// all but the first are counted in u64Refused. A size of 0 gives a real block with head and
// guards, which must be freed like any other.
void *QTA_MemAlloc_F(u32 u32Handle, u32 u32Partition, u32 u32Size, const char *pszFile, u32 u32Line)
{
    (void)u32Partition;
    HandleRt *pstHandle = HandleById(u32Handle);
    if (pstHandle == nullptr) {
        return nullptr;
    }
    MemService &mem = Mem();
    u32 u32Fail = pstHandle->u32FailNext.load();
    while (u32Fail != 0) {
        // Each refused allocation takes exactly one from the count. A failed exchange reloads
        // u32Fail, so threads racing for the last one cannot push the counter below zero. With a
        // count of 2, two allocations fail and the third goes on.
        if (pstHandle->u32FailNext.compare_exchange_weak(u32Fail, u32Fail - 1)) {
            std::lock_guard<std::mutex> lock(pstHandle->mtx);
            ++pstHandle->stStat.u64Refused;
            return nullptr;
        }
    }
    // Summed in 64 bits, so a size near the 32-bit limit cannot wrap to a small block. On a 64-bit
    // host 100 bytes need 64 + 100 + 8 = 172.
    u64 u64Total = sizeof(BlockHead) + static_cast<u64>(u32Size) + sizeof(u64);
    // Reserves first and tests the value the addition returned, so two threads cannot both get the
    // last free bytes. Every failure from here on must give the reservation back. Only the
    // caller's bytes count, not the head and guard.
    if (mem.u64PartitionUsed.fetch_add(u32Size) + u32Size > Cfg().u64PartitionBytes) {
        mem.u64PartitionUsed.fetch_sub(u32Size);
        std::lock_guard<std::mutex> lock(pstHandle->mtx);
        ++pstHandle->stStat.u64Refused;
        return nullptr;
    }
    BlockHead *pstHead = static_cast<BlockHead *>(malloc(u64Total));
    if (pstHead == nullptr) {
        mem.u64PartitionUsed.fetch_sub(u32Size);
        std::lock_guard<std::mutex> lock(pstHandle->mtx);
        ++pstHandle->stStat.u64Refused;
        return nullptr;
    }
    pstHead->u32Magic = kBlockMagic;
    pstHead->u32Handle = u32Handle;
    pstHead->u32Size = u32Size;
    pstHead->u32Line = u32Line;
    pstHead->pszFile = pszFile;
    pstHead->u64AllocMs = VirtNowMs();
    pstHead->u64Reserved = 0;
    pstHead->u64HeadGuard = kGuard;
    memcpy(UserBytes(pstHead) + u32Size, &kGuard, sizeof(kGuard));

    // The block is filled in before the lock is taken, as no other thread can reach it until it is
    // linked. New blocks go to the front, so the list runs from newest to oldest.
    std::lock_guard<std::mutex> lock(pstHandle->mtx);
    pstHead->pstPrev = nullptr;
    pstHead->pstNext = pstHandle->pstFirst;
    if (pstHandle->pstFirst != nullptr) {
        pstHandle->pstFirst->pstPrev = pstHead;
    }
    pstHandle->pstFirst = pstHead;
    QtaHandleStat &stat = pstHandle->stStat;
    ++stat.u32LiveBlocks;
    stat.u64LiveBytes += u32Size;
    ++stat.u64Allocs;
    if (stat.u64LiveBytes > stat.u64PeakBytes) {
        stat.u64PeakBytes = stat.u64LiveBytes;
    }
    return UserBytes(pstHead);
}

// pBlock must be the very address QTA_MemAlloc_F returned, since the head is found by stepping
// back from it. Unlike free(), null is an error here.
u32 QTA_MemFree_F(u32 u32Handle, void *pBlock, const char *pszFile, u32 u32Line)
{
    if (pBlock == nullptr) {
        return QTA_ERR_PARAM;
    }
    BlockHead *pstHead = static_cast<BlockHead *>(pBlock) - 1;
    if (pstHead->u32Magic != kBlockMagic) {
        BoxRecord("free of a %s block %p at %s[%u]", pstHead->u32Magic == kFreedMagic ? "freed" : "foreign",
                  pBlock, BaseName(pszFile), u32Line);
        Console("QTA_MemFree_F: refused %p at %s[%u]\n", pBlock, BaseName(pszFile), u32Line);
        return QTA_ERR_PARAM;
    }
    /* A block goes back to the handle that holds it, whatever the caller names. */
    (void)u32Handle;
    HandleRt *pstHandle = HandleById(pstHead->u32Handle);
    if (pstHandle == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    // Damage is recorded but does not stop the release. The check needs the size and both guards,
    // so it comes before free.
    if (!GuardsIntact(pstHead)) {
        BoxRecord("damaged block %p (%u bytes from %s[%u]) freed at %s[%u]", pBlock, pstHead->u32Size,
                  BaseName(pstHead->pszFile), pstHead->u32Line, BaseName(pszFile), u32Line);
    }
    {
        std::lock_guard<std::mutex> lock(pstHandle->mtx);
        // Without a predecessor the block is the first of the list, and the handle's own pointer
        // has to move on instead.
        if (pstHead->pstPrev != nullptr) {
            pstHead->pstPrev->pstNext = pstHead->pstNext;
        } else {
            pstHandle->pstFirst = pstHead->pstNext;
        }
        if (pstHead->pstNext != nullptr) {
            pstHead->pstNext->pstPrev = pstHead->pstPrev;
        }
        QtaHandleStat &stat = pstHandle->stStat;
        --stat.u32LiveBlocks;
        stat.u64LiveBytes -= pstHead->u32Size;
        ++stat.u64Frees;
    }
    // Gives back the same count that the allocation reserved; the size is read from the head, so
    // this must precede free.
    Mem().u64PartitionUsed.fetch_sub(pstHead->u32Size);
    pstHead->u32Magic = kFreedMagic;
    free(pstHead);
    return QTA_OK;
}

// Returns the highest id handed out, so a walk over all handles runs from 0 up to and including
// it.
u32 QTA_HandleMaxGetSafe(u32 *pu32MaxHandle)
{
    if (pu32MaxHandle == nullptr) {
        return QTA_ERR_PARAM;
    }
    std::lock_guard<std::mutex> lock(Mem().mtxTable);
    *pu32MaxHandle = Mem().u32MaxHandle;
    return QTA_OK;
}

u32 QTA_HandleNameGet(u32 u32Handle, char *pszName, u32 u32Size)
{
    HandleRt *pstHandle = HandleById(u32Handle);
    if (pstHandle == nullptr || pszName == nullptr || u32Size == 0) {
        return QTA_ERR_INVALID_ID;
    }
    snprintf(pszName, u32Size, "%s", pstHandle->szName);
    return QTA_OK;
}

u32 QTA_HandleStatGet(u32 u32Handle, QtaHandleStat *pstStat)
{
    HandleRt *pstHandle = HandleById(u32Handle);
    if (pstHandle == nullptr || pstStat == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    // The copy is made under the lock, so the counters in it belong together.
    std::lock_guard<std::mutex> lock(pstHandle->mtx);
    *pstStat = pstHandle->stStat;
    return QTA_OK;
}

u32 QTA_MemDmgScanByHandle(u32 u32Handle, u32 *pu32Damaged)
{
    HandleRt *pstHandle = HandleById(u32Handle);
    if (pstHandle == nullptr || pu32Damaged == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    u32 u32Damaged = 0;
    // Held for the whole walk, so no block is unlinked under it. BoxRecord takes the ring's lock
    // inside this one; code that holds the ring's lock must therefore never take a handle's.
    std::lock_guard<std::mutex> lock(pstHandle->mtx);
    for (BlockHead *pstHead = pstHandle->pstFirst; pstHead != nullptr; pstHead = pstHead->pstNext) {
        if (!GuardsIntact(pstHead)) {
            // Only the first damaged block of a scan is recorded, so one badly damaged handle does
            // not push everything else out of the 16 slots; the rest are just counted.
            if (u32Damaged == 0) {
                BoxRecord("handle %u (%s): damaged block %p, %u bytes from %s[%u]", u32Handle, pstHandle->szName,
                          static_cast<void *>(UserBytes(pstHead)), pstHead->u32Size, BaseName(pstHead->pszFile),
                          pstHead->u32Line);
            }
            ++u32Damaged;
        }
    }
    *pu32Damaged = u32Damaged;
    return QTA_OK;
}

u32 QTA_MemDbgOptSet(u32 u32Option, u32 u32Value)
{
    if (u32Option != 0) {
        return QTA_ERR_PARAM;
    }
    Mem().u32DebugOptions = u32Value;
    return QTA_OK;
}

u32 QTA_MemLeakDurationReg(u32 u32DurationMs, QtaMemLeakCallback pfnCallback)
{
    if (pfnCallback == nullptr || u32DurationMs == 0) {
        return QTA_ERR_PARAM;
    }
    // Duration and callback are stored under one lock, so a check never pairs an old duration with
    // a new callback.
    std::lock_guard<std::mutex> lock(Mem().mtxTable);
    Mem().u32LeakMs = u32DurationMs;
    Mem().pfnLeak = pfnCallback;
    return QTA_OK;
}

u32 QTA_MemLeakCheckByHandle(u32 u32Handle)
{
    MemService &mem = Mem();
    QtaMemLeakCallback pfnLeak;
    u32 u32LeakMs;
    {
        std::lock_guard<std::mutex> lock(mem.mtxTable);
        pfnLeak = mem.pfnLeak;
        u32LeakMs = mem.u32LeakMs;
    }
    HandleRt *pstHandle = HandleById(u32Handle);
    if (pstHandle == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    if (pfnLeak == nullptr) {
        return QTA_ERR_STATE;
    }
    /* Collect first, report after: the callback may ask for block details. */
    constexpr u32 kBatch = 64;
    // One call reports at most 64 blocks. The walk starts at the newest, so with more old blocks
    // than that the oldest are left out.
    void *apBlocks[kBatch];
    u32 au32Ages[kBatch];
    u32 u32Found = 0;
    u64 u64Now = VirtNowMs();
    {
        std::lock_guard<std::mutex> lock(pstHandle->mtx);
        for (BlockHead *pstHead = pstHandle->pstFirst; pstHead != nullptr && u32Found < kBatch;
             pstHead = pstHead->pstNext) {
            u64 u64Age = u64Now - pstHead->u64AllocMs;
            // With a duration of 5000 ms, a block allocated at 1000 and checked at 7000 has age
            // 6000 and is reported. Ages are in virtual time and so grow faster with the time
            // scale.
            if (u64Age >= u32LeakMs) {
                apBlocks[u32Found] = UserBytes(pstHead);
                au32Ages[u32Found] = static_cast<u32>(u64Age);
                ++u32Found;
            }
        }
    }
    // The handle's lock is released by now: it is not recursive, so a callback that allocates or
    // frees on this handle would otherwise block forever. The callback's result is ignored.
    for (u32 i = 0; i < u32Found; ++i) {
        pfnLeak(0, apBlocks[i], u32Handle, au32Ages[i]);
    }
    return QTA_OK;
}

// Takes no lock, so the caller must see to it that the block is not freed meanwhile. The file name
// is copied, cut to 31 characters, and so stays usable after the block is gone.
u32 QTA_GetMemBlockInfo(const void *pBlock, QtaMemBlockInfo *pstInfo)
{
    if (pBlock == nullptr || pstInfo == nullptr) {
        return QTA_ERR_PARAM;
    }
    const BlockHead *pstHead = static_cast<const BlockHead *>(pBlock) - 1;
    if (pstHead->u32Magic != kBlockMagic) {
        return QTA_ERR_INVALID_ID;
    }
    pstInfo->u32Size = pstHead->u32Size;
    pstInfo->u32Line = pstHead->u32Line;
    pstInfo->u32Handle = pstHead->u32Handle;
    snprintf(pstInfo->szFile, sizeof(pstInfo->szFile), "%s", BaseName(pstHead->pszFile));
    return QTA_OK;
}

// Rounds down: 3 MiB of a 256 MiB partition give 1 percent.
u32 QTA_MemPtGetUseRate(u32 u32Partition, u32 *pu32Percent)
{
    if (u32Partition != 0 || pu32Percent == nullptr) {
        return QTA_ERR_PARAM;
    }
    u64 u64Used = Mem().u64PartitionUsed.load();
    *pu32Percent = static_cast<u32>(u64Used * 100ull / Cfg().u64PartitionBytes);
    return QTA_OK;
}

// Prints the whole ring from oldest to newest, whatever the arguments say, and leaves the records
// in place.
u32 QTA_BoxextRecordShow(u32 u32Kind, u32 u32Start, u32 u32Count, u32 u32Flags)
{
    (void)u32Kind;
    (void)u32Start;
    (void)u32Count;
    (void)u32Flags;
    MemService &mem = Mem();
    // Held while printing, so nothing called in the loop may use BoxRecord, which takes the same
    // lock.
    std::lock_guard<std::mutex> lock(mem.mtxBox);
    Console("\n---- platform black box: %u record(s) ----\n", mem.u32BoxCount);
    // Finds the oldest record. After 20 records u32BoxNext is 4 and the count 16, giving slot 4;
    // after 3 records it gives slot 0. Adding kBoxRecords first keeps the unsigned subtraction
    // from going below zero.
    u32 u32First = (mem.u32BoxNext + kBoxRecords - mem.u32BoxCount) % kBoxRecords;
    for (u32 i = 0; i < mem.u32BoxCount; ++i) {
        Console("  %s\n", mem.aszBox[(u32First + i) % kBoxRecords]);
    }
    return QTA_OK;
}

}  // extern "C"
