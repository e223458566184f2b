/*
 * Crash box: signal actions, the crash handler with its two files, and the
 * memory damage and leak checks.
 */
#include "fault_box.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define LOG_ERR(...) IVRA_LOG(IVRA_MODULE_FAULT, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

/* The alternate signal stack: a stack overflow still gets its back-trace.
 * It must hold the handler's frames and the back-trace's, well above the
 * kernel's minimum. */
constexpr u32 kAltStackBytes = 64u * 1024u;

/* Worked out at installation: the handler cannot map paths (that allocates).
 * Each file's folder is held open beneath the board root, so that the
 * handler's writes stay on the board. */
struct BoxFile {
    // Negative while no folder is held; the crash handler then writes no files.
    int iFolder = -1;
    char szName[BRD_PATH_MAX] = {0};
};
BoxFile g_stSysFile;
BoxFile g_stUserFile;

void HoldFolder(const char *pszBoardPath, BoxFile *pstFile)
{
    // A repeated installation releases the folder held before, so descriptors do not pile up.
    if (pstFile->iFolder >= 0) {
        close(pstFile->iFolder);
    }
    pstFile->iFolder = BRD_OpenFolderOf(pszBoardPath, pstFile->szName, sizeof(pstFile->szName));
}

/* In signal context: the file made afresh in its folder. */
int OpenAfresh(const BoxFile &stFile)
{
    // O_EXCL fails when the name still exists, so the handler has to unlink the old file first.
    // Together with O_NOFOLLOW it keeps the text from going into an existing file or through a
    // link.
    return openat(stFile.iFolder, stFile.szName, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
}
const void *g_pUserInfo = nullptr;
u32 g_u32UserInfoLen = 0;

const s32 kCaptured[] = {SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT};

/* write(2) of a whole text; false on a short write. */
bool WriteAll(int iFd, const void *pData, size_t len)
{
    const char *p = static_cast<const char *>(pData);
    // A partial write is continued: if 60 of 100 bytes go out, the next turn writes the other 40.
    // Only a result of 0 or less gives false.
    while (len > 0) {
        ssize_t iDone = write(iFd, p, len);
        if (iDone <= 0) {
            return false;
        }
        p += iDone;
        len -= static_cast<size_t>(iDone);
    }
    return true;
}

bool WriteText(int iFd, const char *pszText) { return WriteAll(iFd, pszText, strlen(pszText)); }

/* ---- leak records ---- */
struct LeakRecord {
    u32 u32Size;
    void *pBlock;
    u32 u32Handle;
    u32 u32LeakMs;
    u32 u32Line;
    char szFile[32];
};
// Allocated once, by the first complete setup in IVRA_MemLeakCheck, and reused by later scans.
// g_u32LeakCount never exceeds g_u32LeakCapacity.
LeakRecord *g_pstLeaks = nullptr;
u32 g_u32LeakCapacity = 0;
u32 g_u32LeakCount = 0;
bool g_bLeakSetUp = false;

/* ---- damage guards ---- */
void **g_ppDamageGuards = nullptr;
// Once the guard array exists, it has this many slots plus one, as ids start at 0.
u32 g_u32MaxHandleSeen = 0;

// Callers rely on the zero fill: a null guard slot means that no block has been placed, and the
// leak counts start at 0.
void *FaultAlloc(u32 u32Size)
{
    u32 u32Handle = 0;
    if (IVRA_FaultMemHandle(&u32Handle) != 0) {
        return nullptr;
    }
    void *p = QTA_MemAlloc_F(u32Handle, 0, u32Size, __FILE__, __LINE__);
    if (p != nullptr) {
        memset(p, 0, u32Size);
    }
    return p;
}

void FaultFree(void *p)
{
    u32 u32Handle = 0;
    if (p != nullptr && IVRA_FaultMemHandle(&u32Handle) == 0) {
        QTA_MemFree_F(u32Handle, p, __FILE__, __LINE__);
    }
}

// Used both when placing guards and when scanning, so the two loops pass over the same ids.
bool SkippedHandle(u32 u32Id) { return u32Id == 1 || u32Id == 2; }

void LeakReport()
{
    // A full array counts as over capacity: with room for 100 records, up to 99 are listed, and
    // from 100 on only this notice appears.
    if (g_u32LeakCount >= g_u32LeakCapacity) {
        printf("\n ********   Memleak Scan Log Over Max Num %d********  \n", static_cast<int>(g_u32LeakCapacity));
        printf("\n ********   Please Add Max Log Num *******  ");
        fflush(stdout);
        return;
    }
    u32 u32Max = 0;
    if (QTA_HandleMaxGetSafe(&u32Max) != 0) {
        return;
    }
    struct HandleCount {
        u32 u32Count;
        char szName[32];
    };
    // Indexed directly by handle id, hence one slot more than the highest id.
    HandleCount *pstCounts = static_cast<HandleCount *>(FaultAlloc((u32Max + 1) * sizeof(HandleCount)));
    if (pstCounts == nullptr) {
        return;
    }
    // Held until the table is flushed. There is no return before the matching give, and one added
    // here would leave the lock taken.
    IVRA_LogLockTake();
    printf("\n ********   Memleak Scan Log start********  ");
    printf("\n Seq    Size       Addr       Handle   LeakTime(ms)     [Line]:FileName");
    for (u32 i = 0; i < g_u32LeakCount; ++i) {
        const LeakRecord &rec = g_pstLeaks[i];
        printf("\n %d\t%d\t%p\t%d\t%d\t\t[%d]:%s", static_cast<int>(i), static_cast<int>(rec.u32Size), rec.pBlock,
               static_cast<int>(rec.u32Handle), static_cast<int>(rec.u32LeakMs), static_cast<int>(rec.u32Line),
               rec.szFile);
        // A record may carry an id above the maximum read earlier; it is listed and included in
        // the total, but has no slot here.
        if (rec.u32Handle <= u32Max) {
            ++pstCounts[rec.u32Handle].u32Count;
        }
    }
    printf("\n ********   Memleak Scan Log  end ********  ");
    printf("\n ********   Memleak Scan Handle Start ****  ");
    printf("\n HandleName\t\t\tLeakNum ");
    for (u32 u32Id = 0; u32Id <= u32Max; ++u32Id) {
        if (pstCounts[u32Id].u32Count == 0) {
            continue;
        }
        QTA_HandleNameGet(u32Id, pstCounts[u32Id].szName, sizeof(pstCounts[u32Id].szName));
        printf("\n %-30s %d", pstCounts[u32Id].szName, static_cast<int>(pstCounts[u32Id].u32Count));
    }
    printf("\n Total     \t\t\t%d", static_cast<int>(g_u32LeakCount));
    printf("\n ********   Memleak Scan Handle end ******  ");
    fflush(stdout);
    IVRA_LogLockGive();
    FaultFree(pstCounts);
}

}  // namespace

CBoxManager *CBoxManager::GetInstance()
{
    // The initialiser runs once, on the first call. If the handle cannot be had, null remains the
    // answer for the life of the process, and IVRA_BoxInstall accepts that.
    static CBoxManager *s_pInstance = []() -> CBoxManager * {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize(FAULT_BOX_HANDLE_NAME, &u32Handle) != 0) {
            LOG_ERR("handle failed\n");
            return nullptr;
        }
        return new CBoxManager(u32Handle);
    }();
    return s_pInstance;
}

// Returns 2 when a handler cannot be registered, otherwise the sum of the results of switching the
// captures on, 0 if each gave 0. Trouble with the alternate stack is only printed and does not
// change the result.
u16 IVRA_BoxInstall(CBoxManager *pBox)
{
    // Done before any handler is registered, so that a crash right after registration already
    // finds the folders.
    HoldFolder(FAULT_EXCEPT_SYS_FILE, &g_stSysFile);
    HoldFolder(FAULT_EXCEPT_USER_FILE, &g_stUserFile);
    /* the first back-trace may load the unwinder: never let that happen in a handler */
    void *apWarm[2];
    (void)backtrace(apWarm, 2);

    for (s32 s32Signo : kCaptured) {
        if (QTA_SigcapHandleReg(s32Signo, IVRA_BoxSignalHandler) != 0) {
            return 2;
        }
    }
    u32 u32Sum = 0;
    for (s32 s32Signo : kCaptured) {
        u32Sum += QTA_SigcapHandleSwitch(s32Signo, 1);
    }

    // The block has to stay allocated while it serves as the signal stack. sigaltstack applies to
    // the calling thread only, so the thread that installs the box is the one covered.
    void *pStack = (pBox != nullptr) ? QTA_MemAlloc_F(pBox->GetMemHandle(), 0, kAltStackBytes, __FILE__, __LINE__)
                                     : nullptr;
    if (pStack == nullptr) {
        printf("\n signalstack malloc err ");
    } else {
        stack_t stStack;
        memset(&stStack, 0, sizeof(stStack));
        stStack.ss_sp = pStack;
        stStack.ss_size = kAltStackBytes;
        stStack.ss_flags = 0;
        if (sigaltstack(&stStack, nullptr) != 0) {
            printf("\n signalstack err ");
        }
    }

    // The platform's capture is switched off before SIG_IGN is set below, so ignoring is the last
    // setting made. A write to a closed pipe or socket then fails with EPIPE instead of ending the
    // process.
    QTA_SigcapHandleSwitch(SIGPIPE, 0);
    signal(SIGUSR1, SIG_IGN);
    signal(SIGUSR2, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // With the default action ended children stay waitable; ignoring the signal would discard
    // their exit status.
    signal(SIGCHLD, SIG_DFL);
    struct sigaction stLevel;
    // Leaves sa_flags at 0, so without SA_RESTART a blocking call interrupted by a level signal
    // can return EINTR.
    memset(&stLevel, 0, sizeof(stLevel));
    sigemptyset(&stLevel.sa_mask);
    stLevel.sa_handler = IVRA_LogLevelSignalHandler;
    for (int iSigno = FAULT_LOG_SIGNAL_FIRST; iSigno <= FAULT_LOG_SIGNAL_LAST; ++iSigno) {
        sigaction(iSigno, &stLevel, nullptr);
    }
    fflush(stdout);
    return static_cast<u16>(u32Sum);
}

// Keeps only the pointer, so the caller's buffer must stay valid and readable until a crash. A
// null pointer gives 5 and a zero length gives 6, and an earlier registration then stays in force.
u16 IVRA_BoxUserInfoReg(void *pUnused, const void *pInfo, u32 u32Length)
{
    (void)pUnused;
    if (pInfo == nullptr) {
        return 5;
    }
    if (u32Length == 0) {
        return 6;
    }
    g_pUserInfo = pInfo;
    g_u32UserInfoLen = u32Length;
    return 0;
}

/* Level bytes are single-byte writes: no lock, which a handler could not take anyway. */
void IVRA_LogLevelSignalHandler(int iSigno)
{
    if (iSigno >= FAULT_LOG_SIGNAL_FIRST && iSigno <= FAULT_LOG_SIGNAL_LAST) {
        // The first signal of the range selects level 1, the one three above it level 4.
        IVRA_LogControl(0, static_cast<u8>(iSigno - FAULT_LOG_SIGNAL_FIRST + 1), IVRA_LOG_TO_FILE);
    }
}

/* In signal context: async-signal-safe calls only. */
u32 IVRA_BoxSignalHandler(s32 s32Signo, void *pContext)
{
    (void)s32Signo;
    (void)pContext;
    // On the handler's own stack, because allocating is not allowed in signal context.
    void *apFrames[FAULT_BOX_FRAMES];
    int iFrames = backtrace(apFrames, FAULT_BOX_FRAMES);
    if (iFrames <= 0) {
        return 0;
    }
    // The trace goes to standard output first, so it is visible even when the files cannot be
    // made.
    WriteText(STDOUT_FILENO, "\n ************** Backtrace Start ************** ");
    for (int i = 0; i < iFrames; ++i) {
        WriteText(STDOUT_FILENO, "Backtrace Info:");
        backtrace_symbols_fd(&apFrames[i], 1, STDOUT_FILENO);
    }
    WriteText(STDOUT_FILENO, "\n ************** Backtrace End *************** ");
    if (g_stSysFile.iFolder < 0 || g_stUserFile.iFolder < 0) {
        return 0;
    }
    // Both old files go before either is written. If writing stops halfway, no user file from an
    // earlier crash is left beside the new system file.
    unlinkat(g_stSysFile.iFolder, g_stSysFile.szName, 0);
    unlinkat(g_stUserFile.iFolder, g_stUserFile.szName, 0);

    int iFd = OpenAfresh(g_stSysFile);
    if (iFd < 0) {
        return 0;
    }
    if (!WriteText(iFd, FAULT_BOX_SYS_HEADER) || !WriteText(iFd, "\n")) {
        close(iFd);
        return 0;
    }
    /* one line per frame: the symbol text and a line break */
    backtrace_symbols_fd(apFrames, iFrames, iFd);
    close(iFd);

    iFd = OpenAfresh(g_stUserFile);
    if (iFd < 0) {
        return 0;
    }
    // The user file holds its header, then either the registered bytes or a text that nothing was
    // registered.
    bool bOk = WriteText(iFd, FAULT_BOX_USER_HEADER);
    if (bOk && g_pUserInfo != nullptr) {
        bOk = WriteAll(iFd, g_pUserInfo, g_u32UserInfoLen);
    } else if (bOk) {
        bOk = WriteText(iFd, "\n") && WriteText(iFd, FAULT_BOX_NOT_REG);
    }
    close(iFd);
    // backtrace_symbols_fd returns nothing, so 1 speaks for the headers and the user part, not for
    // the trace lines.
    return bOk ? 1u : 0u;
}

// Makes sure the handles have a guard block, then scans them one by one for damage. An unexpected
// error from the platform ends the pass, leaving higher ids unscanned.
void IVRA_MemDamageCheck(void)
{
    u32 u32Max = 0;
    u32 u32Ret = QTA_HandleMaxGetSafe(&u32Max);
    if (u32Ret != 0) {
        LOG_ERR("\n[dmg check]QTA_HandleMaxGetSafe err = %x\n", u32Ret);
        return;
    }
    // True on the first call and whenever higher ids have appeared. Growing from 10 to 14
    // allocates 15 slots and copies the first 11.
    if (u32Max > g_u32MaxHandleSeen || g_ppDamageGuards == nullptr) {
        void **ppNew = static_cast<void **>(FaultAlloc((u32Max + 1) * sizeof(void *)));
        if (ppNew == nullptr) {
            return;
        }
        if (g_ppDamageGuards != nullptr) {
            memcpy(ppNew, g_ppDamageGuards, (g_u32MaxHandleSeen + 1) * sizeof(void *));
            FaultFree(g_ppDamageGuards);
        }
        g_ppDamageGuards = ppNew;
        LOG_ERR("[Mem check]oldHandle = %d, newHandle = %d", static_cast<int>(g_u32MaxHandleSeen),
                static_cast<int>(u32Max));
        // Updated only after the copy above, which needs the old size.
        g_u32MaxHandleSeen = u32Max;
        // Starts at 0 rather than at the old maximum, so ids whose guard could not be allocated
        // earlier get another try.
        for (u32 u32Id = 0; u32Id <= u32Max; ++u32Id) {
            if (SkippedHandle(u32Id) || g_ppDamageGuards[u32Id] != nullptr) {
                continue;
            }
            /* a small block of every handle: its guard words are scanned with the rest */
            u8 *pu8Guard = static_cast<u8 *>(QTA_MemAlloc_F(u32Id, 0, 1, __FILE__, __LINE__));
            if (pu8Guard != nullptr) {
                *pu8Guard = 0xFF;
                g_ppDamageGuards[u32Id] = pu8Guard;
            }
        }
    }
    // Runs to the highest id ever covered, even if the current maximum is lower.
    for (u32 u32Id = 0; u32Id <= g_u32MaxHandleSeen; ++u32Id) {
        if (SkippedHandle(u32Id)) {
            continue;
        }
        u32 u32Damaged = 0;
        u32Ret = QTA_MemDmgScanByHandle(u32Id, &u32Damaged);
        if (u32Ret == QTA_ERR_INVALID_ID) {
            continue;   /* no handle has this id (the platform counts from 1) */
        }
        if (u32Ret != 0) {
            LOG_ERR("\n[dmg check]QTA_MemDmgScanByHandle err = %x\n", u32Ret);
            return;
        }
        if (u32Damaged == 0) {
            continue;
        }
        char szName[QTA_HANDLE_NAME_LEN] = {0};
        u32Ret = QTA_HandleNameGet(u32Id, szName, sizeof(szName));
        if (u32Ret != 0) {
            LOG_ERR("\n[dmg check]QTA_HandleNameGet err = %x\n", u32Ret);
            return;
        }
        LOG_ERR("\n[dmg check]MaxHandle = %d\n", static_cast<int>(g_u32MaxHandleSeen));
        LOG_ERR("\n[dmg check]err Find MemDmg!!!! Handle = %d handlename = %s\n", static_cast<int>(u32Id), szName);
        QTA_BoxextRecordShow(5, 0, 1, 0);
    }
}

// Adds one record per reported block. What arrives after the count is reset in IVRA_MemLeakCheck
// is printed by the next call.
u32 IVRA_MemLeakRecordCb(u8 u8Partition, void *pBlock, u32 u32Handle, u32 u32LeakMs)
{
    (void)u8Partition;
    if (g_pstLeaks == nullptr || g_u32LeakCount >= g_u32LeakCapacity) {
        /* one more than fits marks the scan as over its capacity */
        if (g_pstLeaks != nullptr) {
            g_u32LeakCount = g_u32LeakCapacity;
        }
        return 0;
    }
    LeakRecord &rec = g_pstLeaks[g_u32LeakCount];
    memset(&rec, 0, sizeof(rec));
    rec.pBlock = pBlock;
    rec.u32Handle = u32Handle;
    rec.u32LeakMs = u32LeakMs;
    QtaMemBlockInfo stInfo;
    // Without block information the record still counts, with size, line and file name left at
    // zero.
    if (QTA_GetMemBlockInfo(pBlock, &stInfo) == 0) {
        rec.u32Size = stInfo.u32Size;
        rec.u32Line = stInfo.u32Line;
        // Longer file names are cut to 31 characters, always with a terminator.
        snprintf(rec.szFile, sizeof(rec.szFile), "%s", stInfo.szFile);
    }
    ++g_u32LeakCount;
    return 0;
}

// The first complete call sets up the recording and starts a scan; each later one prints what the
// previous scan gathered, then scans again. The capacity counts only at setup: 100 followed by 500
// stays 100.
void IVRA_MemLeakCheck(u32 u32Capacity)
{
    if (!g_bLeakSetUp) {
        if (QTA_MemDbgOptSet(0, 7) != 0) {
            LOG_ERR("\n [leak check]Set MemDbg Opt failed!\n");
            return;
        }
        // The callback is registered before the array exists, which works because it ignores
        // reports while g_pstLeaks is null.
        if (QTA_MemLeakDurationReg(FAULT_LEAK_DURATION_MS, IVRA_MemLeakRecordCb) != 0) {
            LOG_ERR("\n [leak check]Reg Func failed!\n");
            return;
        }
        if (u32Capacity == 0) {
            return;
        }
        g_pstLeaks = static_cast<LeakRecord *>(FaultAlloc(u32Capacity * sizeof(LeakRecord)));
        if (g_pstLeaks == nullptr) {
            return;
        }
        g_u32LeakCapacity = u32Capacity;
        g_u32LeakCount = 0;
        // Set last, so a setup that stops anywhere above is repeated in full on the next call.
        g_bLeakSetUp = true;
    } else {
        LeakReport();
    }
    // Must come after the report and before the scan, or records would be lost or listed twice.
    g_u32LeakCount = 0;
    u32 u32Max = 0;
    u32 u32Ret = QTA_HandleMaxGetSafe(&u32Max);
    if (u32Ret != 0) {
        LOG_ERR("\n[leak check]QTA_HandleMaxGetSafe err = %x\n", u32Ret);
        return;
    }
    // Covers every id, including the two that the damage check skips.
    for (u32 u32Id = 0; u32Id <= u32Max; ++u32Id) {
        QTA_MemLeakCheckByHandle(u32Id);
    }
}
