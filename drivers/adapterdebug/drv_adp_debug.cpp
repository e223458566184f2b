/*
 * Task "adp_debug_task" and its command table. The task looks the queue up
 * before every receive (once a second while there is none), handles one
 * command at a time and replies fragment by fragment; each fragment is also
 * appended to the adapter log.
 *
 * "print" dumps memory of the program only where /proc/self/maps shows a
 * readable mapping for the whole range, and copies it with process_vm_readv,
 * which reports an unreadable page instead of faulting; any other range is
 * refused with a reply.
 */
#include "drv_adp_debug.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/msg.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include "board.h"
#include "drv_adp_log.h"
#include "qta.h"

#define DBG_LOG(...) DRV_AdpLog("adapterdebug", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kTaskPriority = 122;
constexpr u32 kTaskStack = 768;
constexpr u32 kLookupWaitMs = 1000;
constexpr u32 kSendWaitMs = 10;       /* a full queue is tried again this often ... */
constexpr u32 kSendTries = 100;       /* ... for about a second */

struct Reply {
    DrvAdpReplyFn pfn;
    void *pCtx;
};

bool Say(const Reply &reply, const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));
bool Say(const Reply &reply, const char *pszFormat, ...)
{
    char szText[DRV_ADP_DEBUG_TEXT_MAX];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    return reply.pfn(reply.pCtx, szText);
}

typedef void (*DebugAction)(u32 u32Argc, char **ppszArgv, const Reply &reply);

void ActionHelp(u32 u32Argc, char **ppszArgv, const Reply &reply);
void ActionPrint(u32 u32Argc, char **ppszArgv, const Reply &reply);
void ActionTrace(u32 u32Argc, char **ppszArgv, const Reply &reply);

struct DebugCommand {
    const char *pszName;
    const char *pszHelp;
    DebugAction pfnAction;
};

const DebugCommand kCommands[] = {
    {"?",     "= help",             ActionHelp},
    {"help",  "Show cmd list",      ActionHelp},
    {"print", "print variable",     ActionPrint},
    {"trace", "trace task's track", ActionTrace},
    {nullptr, nullptr,              nullptr},
};

const char *const kTraceNames[DRV_TRACE_CHANNELS] = {"uart", "can", "usb", "key"};

void ActionHelp(u32, char **, const Reply &reply)
{
    for (const DebugCommand *pCmd = kCommands; pCmd->pszName != nullptr; ++pCmd) {
        if (pCmd->pszHelp != nullptr) {
            Say(reply, "%-10s : %s\n", pCmd->pszName, pCmd->pszHelp);
        }
    }
}

/* True when every byte of [start, start + len) lies in a readable mapping of the process. */
bool Readable(uintptr_t uStart, uintptr_t uLen)
{
    uintptr_t uEnd = uStart + uLen;
    if (uEnd < uStart) {
        return false;
    }
    FILE *pMaps = fopen("/proc/self/maps", "r");   /* the process's own map, read only */
    if (pMaps == nullptr) {
        return false;
    }
    uintptr_t uCovered = uStart;
    char szLine[512];
    while (uCovered < uEnd && fgets(szLine, sizeof(szLine), pMaps) != nullptr) {
        uintptr_t uLow = 0;
        uintptr_t uHigh = 0;
        char szPerm[8] = {0};
        if (sscanf(szLine, "%" SCNxPTR "-%" SCNxPTR " %7s", &uLow, &uHigh, szPerm) != 3) {
            continue;
        }
        /* mappings come in address order: a gap before the rest of the range ends it */
        if (uLow > uCovered) {
            break;
        }
        if (uHigh > uCovered && szPerm[0] == 'r') {
            uCovered = uHigh;
        } else if (uHigh > uCovered) {
            break;
        }
    }
    fclose(pMaps);
    return uCovered >= uEnd;
}

/* Copies readable memory of the process; false when a page cannot be read. */
bool CopyOwn(uintptr_t uFrom, u8 *pu8To, size_t len)
{
    iovec stLocal{pu8To, len};
    iovec stRemote{reinterpret_cast<void *>(uFrom), len};
    return process_vm_readv(getpid(), &stLocal, 1, &stRemote, 1, 0) == static_cast<ssize_t>(len);
}

void ActionPrint(u32 u32Argc, char **ppszArgv, const Reply &reply)
{
    if (u32Argc < 3) {
        Say(reply, "use: print para1 para2\n");
        Say(reply, "para1 : addr(0x)\n");
        Say(reply, "para2 : len(0x)\n");
        return;
    }
    uintptr_t uAddr = static_cast<uintptr_t>(strtoull(ppszArgv[1], nullptr, 16));
    uintptr_t uLen = static_cast<uintptr_t>(strtoull(ppszArgv[2], nullptr, 16));
    if (uAddr == 0 || uLen == 0) {
        Say(reply, "addr>0, and len>0\n");
        return;
    }
    if (!Readable(uAddr, uLen)) {
        Say(reply, "0x%.8" PRIxPTR " ~ 0x%.8" PRIxPTR " is not readable\n", uAddr, uAddr + uLen);
        return;
    }
    if (!Say(reply, "0x%.8" PRIxPTR " ~ 0x%.8" PRIxPTR, uAddr, uAddr + uLen)) {
        return;
    }
    u8 au8Chunk[256];
    for (uintptr_t uDone = 0; uDone < uLen;) {
        size_t chunk = (uLen - uDone < sizeof(au8Chunk)) ? static_cast<size_t>(uLen - uDone) : sizeof(au8Chunk);
        if (!CopyOwn(uAddr + uDone, au8Chunk, chunk)) {
            Say(reply, "\n0x%.8" PRIxPTR " is not readable\n", uAddr + uDone);
            return;
        }
        for (size_t i = 0; i < chunk; ++i, ++uDone) {
            if (uDone % 16 == 0 && !Say(reply, "\n0x%.8" PRIxPTR ": ", uAddr + uDone)) {
                return;
            }
            if (!Say(reply, "%.2x ", au8Chunk[i])) {
                return;
            }
        }
    }
    Say(reply, "\n");
}

void ActionTrace(u32 u32Argc, char **ppszArgv, const Reply &reply)
{
    if (u32Argc < 2) {
        Say(reply, "use: trace para1\n");
        Say(reply, "para1 : 0 uart, 1 can, 2 usb, 3 key\n");
        return;
    }
    long lChannel = strtol(ppszArgv[1], nullptr, 10);
    if (lChannel < 0 || lChannel >= static_cast<long>(DRV_TRACE_CHANNELS)) {
        Say(reply, "model = %d\n", static_cast<int>(lChannel));
        return;
    }
    const DrvAdpTrace *pRing = DRV_AdpTraceRing(static_cast<u8>(lChannel));
    if (!Say(reply, "%s cnt = %d", kTraceNames[lChannel], pRing->u16Next)) {
        return;
    }
    for (u32 i = 0; i < DRV_TRACE_DEPTH; ++i) {
        if (i % 10 == 0 && !Say(reply, "\n%.3d: ", static_cast<int>(i))) {
            return;
        }
        if (!Say(reply, "%d/%x ", pRing->au16Tag[i], static_cast<unsigned>(pRing->ai32Value[i]))) {
            return;
        }
    }
    Say(reply, "\n");
}

/* Splits the line in place at runs of spaces and runs its command. */
void Execute(char *pszLine, const Reply &reply)
{
    char *apszWords[DRV_ADP_DEBUG_WORDS];
    u32 u32Count = 0;
    char *p = pszLine;
    while (*p != '\0' && u32Count < DRV_ADP_DEBUG_WORDS) {
        while (*p == ' ') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        apszWords[u32Count++] = p;
        while (*p != '\0' && *p != ' ') {
            ++p;
        }
        if (*p == ' ') {
            *p++ = '\0';
        }
    }
    if (u32Count == 0) {
        return;
    }
    for (const DebugCommand *pCmd = kCommands; pCmd->pszName != nullptr; ++pCmd) {
        if (strcmp(pCmd->pszName, apszWords[0]) == 0) {
            pCmd->pfnAction(u32Count, apszWords, reply);
            return;
        }
    }
    Say(reply, "Invalid command:%s\n", apszWords[0]);
}

std::mutex g_mtxPrevious;   /* the task is the one user; the lock keeps direct callers apart */
char g_szPrevious[DRV_ADP_DEBUG_TEXT_MAX];

/* ---- the task ---- */

struct QueueReply {
    int iQueue;
};

bool SendFragment(void *pCtx, const char *pszFragment)
{
    struct {
        long lType;
        char szText[DRV_ADP_DEBUG_TEXT_MAX];
    } stMsg{};
    stMsg.lType = DRV_ADP_DEBUG_REPLY_TYPE;
    size_t len = strnlen(pszFragment, DRV_ADP_DEBUG_TEXT_MAX - 1);
    memcpy(stMsg.szText, pszFragment, len);
    stMsg.szText[len] = '\0';
    int iQueue = static_cast<QueueReply *>(pCtx)->iQueue;
    int iRet = -1;
    for (u32 u32Try = 0; u32Try < kSendTries; ++u32Try) {
        iRet = msgsnd(iQueue, &stMsg, len + 1, IPC_NOWAIT);
        if (iRet == 0 || errno != EAGAIN) {
            break;
        }
        QTA_TaskDelay(kSendWaitMs);
    }
    if (iRet != 0) {
        DBG_LOG("send message error %d", errno);
        return false;
    }
    DRV_AdpLog(nullptr, 0, "%s", stMsg.szText);
    return true;
}

/* The queue of the key when it is one the unit may use, else -1. A refused
 * queue is logged once until another one appears. */
int LookupQueue(key_t key, int *piRefused)
{
    int iQueue = msgget(key, 0);
    if (iQueue < 0) {
        return -1;
    }
    msqid_ds stInfo{};
    if (msgctl(iQueue, IPC_STAT, &stInfo) != 0) {
        return -1;
    }
    if (stInfo.msg_perm.uid == geteuid() && (stInfo.msg_perm.mode & 0777) == 0600) {
        *piRefused = -1;
        return iQueue;
    }
    if (*piRefused != iQueue) {
        *piRefused = iQueue;
        DBG_LOG("queue %d refused: owner %d mode %o", iQueue, static_cast<int>(stInfo.msg_perm.uid),
                static_cast<unsigned>(stInfo.msg_perm.mode & 0777));
    }
    return -1;
}

/* The board the task serves: counts the starts, 0 while the tests have set
 * the adapter back (the task then uses no queue). */
std::atomic<u32> g_u32Board{1};

void DebugTask(u32, u32, u32, u32)
{
    DBG_LOG("%s: tid = %d", "adp_debug_task", static_cast<int>(syscall(SYS_gettid)));
    u32 u32Board = g_u32Board.load();
    key_t key = BRD_Ftok(DRV_ADP_DEBUG_KEY_PATH, DRV_ADP_DEBUG_KEY_ID);
    if (key == static_cast<key_t>(-1)) {
        DBG_LOG("ftok key error %d", errno);
        return;
    }
    DBG_LOG("ftok /var/, fd = %d", static_cast<int>(key));
    int iRefused = -1;
    for (;;) {
        if (g_u32Board.load() != u32Board) {   /* tests: set back, or started again on another board */
            if (g_u32Board.load() == 0) {
                QTA_TaskDelay(kLookupWaitMs);
                continue;
            }
            u32Board = g_u32Board.load();
            key = BRD_Ftok(DRV_ADP_DEBUG_KEY_PATH, DRV_ADP_DEBUG_KEY_ID);
            iRefused = -1;
            if (key == static_cast<key_t>(-1)) {
                DBG_LOG("ftok key error %d", errno);
                u32Board = 0;
                continue;
            }
        }
        QueueReply stReply{LookupQueue(key, &iRefused)};
        if (stReply.iQueue < 0) {
            QTA_TaskDelay(kLookupWaitMs);
            continue;
        }
        struct {
            long lType;
            char szText[DRV_ADP_DEBUG_TEXT_MAX];
        } stMsg{};
        ssize_t got = msgrcv(stReply.iQueue, &stMsg, sizeof(stMsg.szText) - 1, DRV_ADP_DEBUG_CMD_TYPE, MSG_NOERROR);
        if (got < 0) {
            DBG_LOG("recv message error %d", errno);
            if (errno != EINTR) {
                QTA_TaskDelay(kLookupWaitMs);
            }
            continue;
        }
        DRV_AdpDebugHandle(stMsg.szText, static_cast<size_t>(got), SendFragment, &stReply);
    }
}

}  // namespace

void DRV_AdpDebugHandle(const char *pText, size_t len, DrvAdpReplyFn pfnReply, void *pCtx)
{
    if (pText == nullptr || pfnReply == nullptr) {
        return;
    }
    char szLine[DRV_ADP_DEBUG_TEXT_MAX] = {0};
    size_t used = strnlen(pText, (len < sizeof(szLine) - 1) ? len : sizeof(szLine) - 1);
    memcpy(szLine, pText, used);
    if (used < 2) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_mtxPrevious);
    if (strcmp(szLine, "\x1b[A\n") == 0) {
        memcpy(szLine, g_szPrevious, sizeof(szLine));
    } else {
        memcpy(g_szPrevious, szLine, sizeof(szLine));
    }
    size_t lineLen = strlen(szLine);
    if (lineLen == 0) {
        return;
    }
    szLine[lineLen - 1] = '\0';
    DBG_LOG("cmd->:%s", szLine);
    Execute(szLine, Reply{pfnReply, pCtx});
}

void DRV_AdpDebugResetForTest(void)
{
    g_u32Board.store(0);
    std::lock_guard<std::mutex> lock(g_mtxPrevious);
    memset(g_szPrevious, 0, sizeof(g_szPrevious));
}

void DRV_AdpDebugStart(void)
{
    static u32 s_u32Starts = 1;
    if (g_u32Board.load() == 0) {
        g_u32Board.store(++s_u32Starts);
    }
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        u32 u32Task = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        if (QTA_TaskCreate("adp_debug_task", &u32Task, DebugTask, kTaskPriority, kTaskStack, 0, au32Args) != QTA_OK) {
            DBG_LOG("creat adp_debug_task err");
        }
    });
}
