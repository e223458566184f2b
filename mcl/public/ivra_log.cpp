/*
 * The run log: control bytes per module, the line formats, the size-limited
 * run-log file with its one backup, and the console hex traces.
 *
 * One static message buffer and one static line buffer serve the whole
 * process under the lock "LogPrint"; nothing is allocated per line. The file
 * is flushed after every line, so a crash or reboot loses at most the line
 * being written. The log never fails its callers: its own troubles are
 * printed on the console.
 *
 * The memory service's own failures are written without the lock and
 * without allocating (IVRA_LogPrintRaw): a block refused inside the log
 * (the rotation runs a command) would otherwise wait for ever on the lock
 * its own task holds. Those lines go with write(2) to the console and to a
 * second descriptor of the run log that always refers to an open file.
 */
#include "ivra_log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

u8 LogModuleLevel[IVRA_LOG_MODULE_MAX + 1];

namespace {

constexpr u32 kMessageLen = 200;
constexpr u32 kLineLen = 400;
constexpr u32 kRotateMargin = 30;

std::atomic<u32> g_u32Suspended{0};
std::atomic<u32> g_u32LockId{0};
std::atomic<bool> g_bHaveLock{false};
FILE *g_pFile = nullptr;
u32 g_u32CurrentSize = 0;
u32 g_u32Limit = IVRA_RUN_LOG_DEFAULT_LIMIT;
char g_szMessage[kMessageLen];
char g_szLine[kLineLen];
std::atomic<int> g_iRawFd{-1};       /* the run log for lines written without the lock */
std::atomic<u32> g_u32RawBytes{0};   /* their bytes, counted into the size by the next locked line */

const char *LevelName(u8 u8Level)
{
    static const char *const kNames[] = {"???", "DBG", "INF", "WRN", "ERR"};
    return (u8Level >= 1 && u8Level <= 4) ? kNames[u8Level] : kNames[0];
}

/* The part of a source path after the last "\" and then after the last "/". */
const char *FileName(const char *pszFile)
{
    if (pszFile == nullptr) {
        return "";
    }
    const char *pszName = pszFile;
    const char *pszBack = strrchr(pszName, '\\');
    if (pszBack != nullptr) {
        pszName = pszBack + 1;
    }
    const char *pszSlash = strrchr(pszName, '/');
    return (pszSlash != nullptr) ? pszSlash + 1 : pszName;
}

bool Lock()
{
    if (!g_bHaveLock.load()) {
        return false;
    }
    return QTA_SemaP(g_u32LockId.load(), 0) == 0;
}

void Unlock() { QTA_SemaV(g_u32LockId.load()); }

/* Points the lock-free descriptor at the run log just opened. It is a
 * descriptor of its own, replaced in one step, so it never refers to a
 * closed or reused number; its appends land at the end, where the locked
 * lines seek anyway. */
void ShareRunLog()
{
    if (g_pFile == nullptr) {
        return;
    }
    const int iFd = fileno(g_pFile);
    int iRaw = g_iRawFd.load();
    if (iRaw < 0) {
        iRaw = fcntl(iFd, F_DUPFD_CLOEXEC, 0);
        if (iRaw < 0) {
            return;
        }
        g_iRawFd.store(iRaw);
    } else if (dup3(iFd, iRaw, O_CLOEXEC) < 0) {
        return;
    }
    const int iFlags = fcntl(iRaw, F_GETFL);
    if (iFlags >= 0) {
        (void)fcntl(iRaw, F_SETFL, iFlags | O_APPEND);
    }
}

/* One line in the layout shared by the console and the file, cut to the buffer
 * with its line end kept; its length, or -1. */
int FormatLine(char *pszLine, const char *pszMessage, u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line)
{
    SysTime t{};
    IVRA_GetLocalTime(&t);
    int iLen = snprintf(pszLine, kLineLen, "%04d-%02d-%02d %02d:%02d:%02d %-3s M%02d %-25s[%d]:%s\n", t.u16Year,
                        t.u8Month, t.u8Day, t.u8Hour, t.u8Minute, t.u8Second, LevelName(u8Level), u16Module, pszFile,
                        static_cast<int>(u32Line), pszMessage);
    if (iLen < 0) {
        return -1;
    }
    if (static_cast<u32>(iLen) >= kLineLen) {
        iLen = kLineLen - 1;
        pszLine[iLen - 1] = '\n';   /* a cut line still ends its line */
    }
    return iLen;
}

bool WriteAllRaw(int iFd, const char *pszText, size_t uLen)
{
    while (uLen > 0) {
        const ssize_t iDone = write(iFd, pszText, uLen);
        if (iDone < 0 && errno == EINTR) {
            continue;
        }
        if (iDone <= 0) {
            return false;
        }
        pszText += iDone;
        uLen -= static_cast<size_t>(iDone);
    }
    return true;
}

/* Runs a command and reports a failure on the console only: it serves the
 * rotation, which must not log into the log it is rotating. */
u32 RunReportingOnConsole(const char *pszCommand)
{
    int iStatus = IVRA_ShellStatus(pszCommand);
    if (iStatus == -1) {
        printf("SysErr:%s \n", pszCommand);
        return 1;
    }
    if (IVRA_ShellFailed(iStatus) != 0) {
        printf("SysErr:%d:%s \n", WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1, pszCommand);
        return 1;
    }
    return 0;
}

/* Moves the full run log to its backup and opens a new, empty one. */
bool Rotate()
{
    size_t markLen = strlen(IVRA_RUN_LOG_FULL_MARK);
    size_t written = fwrite(IVRA_RUN_LOG_FULL_MARK, 1, markLen, g_pFile);
    if (written != markLen) {
        printf("fwite fail! write:%d\n", static_cast<int>(written));
    }
    fclose(g_pFile);
    g_pFile = nullptr;
    char szCommand[128];
    snprintf(szCommand, sizeof(szCommand), "mv -f %s %s", IVRA_RUN_LOG_PATH, IVRA_RUN_LOG_BACKUP_PATH);
    RunReportingOnConsole(szCommand);
    g_pFile = BRD_FOpen(IVRA_RUN_LOG_PATH, "w+");
    if (g_pFile == nullptr) {
        printf("Open file fail! %d\n", errno);
        return false;
    }
    ShareRunLog();
    return true;
}

/* Inside the lock: one formatted message to the console and the run log. */
void WriteLine(u8 u8Ctrl, u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line)
{
    int iLen = FormatLine(g_szLine, g_szMessage, u16Module, u8Level, pszFile, u32Line);
    if (iLen < 0) {
        return;
    }
    if ((u8Ctrl & 0x10u) != 0) {
        fwrite(g_szLine, 1, static_cast<size_t>(iLen), stdout);
        fflush(stdout);
    }
    if ((u8Ctrl & 0x20u) == 0 || g_pFile == nullptr) {
        return;
    }
    g_u32CurrentSize += g_u32RawBytes.exchange(0);
    g_u32CurrentSize += static_cast<u32>(iLen);
    if (g_u32CurrentSize > g_u32Limit - kRotateMargin) {
        if (!Rotate()) {
            return;
        }
        g_u32CurrentSize = static_cast<u32>(iLen);
    }
    if (fseek(g_pFile, 0, SEEK_END) != 0) {
        printf("seek file end fail! %d\n", errno);
        return;
    }
    size_t written = fwrite(g_szLine, 1, static_cast<size_t>(iLen), g_pFile);
    if (written != static_cast<size_t>(iLen)) {
        printf("fwite fail! real:%d write:%d\n", static_cast<int>(written), iLen);
    }
    fflush(g_pFile);
}

bool TracePasses(u16 u16Module)
{
    if (u16Module > IVRA_LOG_MODULE_MAX) {
        return true;
    }
    return (LogModuleLevel[u16Module] & 0x0Fu) <= 1;
}

/* Messages whose payload carries a pass phrase (the TLS material and a
 * certificate import): their head is traced, never their bytes. */
bool PayloadSecret(u16 u16MsgType)
{
    return u16MsgType == IVRA_MSG_PORT_TLS_CFG || u16MsgType == IVRA_MSG_CERT_ANSWER;
}

void TraceMessage(const char *pszDirection, const void *pMsg, u16 u16Length, const char *pszFile, u32 u32Line,
                  bool bRecv)
{
    if (pMsg == nullptr || g_u32Suspended.load() != 0) {
        return;
    }
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (!TracePasses(bRecv ? pstMsg->u16DstModule : pstMsg->u16SrcModule) || !Lock()) {
        return;
    }
    const u8 *pu8Bytes = static_cast<const u8 *>(pMsg);
    printf("%-30s[%-4d]: ", FileName(pszFile), static_cast<int>(u32Line));
    printf("%s[%3d]:", pszDirection, u16Length);
    for (u32 i = 0; i < IVRA_MSG_HEAD_LEN; ++i) {
        printf(" %02X", pu8Bytes[i]);
    }
    printf(" ::");
    if (PayloadSecret(pstMsg->u16MsgType)) {
        printf(" (%u bytes withheld)", static_cast<unsigned>(u16Length));
    } else {
        for (u32 i = 0; i < u16Length; ++i) {
            printf(" %02X", pu8Bytes[IVRA_MSG_HEAD_LEN + i]);
        }
    }
    printf("\n");
    fflush(stdout);
    Unlock();
}

}  // namespace

u16 IVRA_PrintInit(u32 u32Limit)
{
    u16 u16Ret = IVRA_CreatePublicHandle();
    if (u16Ret != 0) {
        printf("Handle Init !:%d \n", u16Ret);
        return 1;
    }
    u32 u32LockId = 0;
    s32 s32Ret = QTA_SemaCreate("LogPrint", 1, 0, &u32LockId);
    if (s32Ret < 0) {
        printf("Sema create fail:%#x\n", static_cast<unsigned>(s32Ret));
        return 1;
    }
    g_u32LockId.store(u32LockId);
    g_bHaveLock.store(true);
    g_u32Limit = (u32Limit != 0) ? u32Limit : IVRA_RUN_LOG_DEFAULT_LIMIT;
    if (g_pFile != nullptr) {
        fclose(g_pFile);   /* a second start reopens the run log */
    }
    g_pFile = BRD_FOpen(IVRA_RUN_LOG_PATH, "a+");
    if (g_pFile == nullptr) {
        printf("g_pFile open err:%x\n", 0);
        return 1;
    }
    ShareRunLog();
    /* the clock is set up here, so the lock-free lines never do it (it reads the board) */
    SysTime stNow{};
    (void)IVRA_GetLocalTime(&stNow);
    fseek(g_pFile, 0, SEEK_END);
    long lSize = ftell(g_pFile);
    g_u32CurrentSize = (lSize > 0) ? static_cast<u32>(lSize) : 0;
    g_u32RawBytes.store(0);
    IVRA_LoadPrivateInfo();
    return 0;
}

u16 IVRA_LogControl(u16 u16Module, u8 u8Threshold, u8 u8Outputs)
{
    if (u16Module > IVRA_LOG_MODULE_MAX) {
        printf("Err: ModId(%d)\n", u16Module);
        return 1;
    }
    u8 u8Byte = static_cast<u8>(u8Outputs * 16u + (u8Threshold & 0x0Fu));
    if (u16Module == 0) {
        for (u8 &u8Ctrl : LogModuleLevel) {
            u8Ctrl = u8Byte;
        }
    } else {
        LogModuleLevel[u16Module] = u8Byte;
    }
    return 0;
}

void IVRA_LogPrint(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
{
    if (g_u32Suspended.load() != 0 || pszFormat == nullptr || u16Module > IVRA_LOG_MODULE_MAX) {
        return;
    }
    u8 u8Ctrl = LogModuleLevel[u16Module];
    if (u8Level != IVRA_LOG_ERR && u8Level < (u8Ctrl & 0x0Fu)) {
        return;
    }
    if ((u8Ctrl & 0x30u) == 0 || !Lock()) {
        return;   /* nothing would be output */
    }
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(g_szMessage, sizeof(g_szMessage), pszFormat, args);
    va_end(args);
    WriteLine(u8Ctrl, u16Module, u8Level, FileName(pszFile), u32Line);
    if (u8Level == IVRA_LOG_ERR) {
        BRD_NoteRebootReason(g_szMessage);
    }
    Unlock();
}

void IVRA_LogPrintRaw(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
{
    /* a failure met while such a line is written is not written again */
    static thread_local bool s_bWriting = false;
    if (pszFormat == nullptr || u16Module > IVRA_LOG_MODULE_MAX || s_bWriting) {
        return;
    }
    const u8 u8Ctrl = LogModuleLevel[u16Module];
    if (u8Level != IVRA_LOG_ERR && u8Level < (u8Ctrl & 0x0Fu)) {
        return;
    }
    s_bWriting = true;
    char szMessage[kMessageLen];
    char szLine[kLineLen];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
    va_end(args);
    const int iLen = FormatLine(szLine, szMessage, u16Module, u8Level, FileName(pszFile), u32Line);
    if (iLen > 0 && (u8Ctrl & 0x10u) != 0) {
        (void)WriteAllRaw(STDOUT_FILENO, szLine, static_cast<size_t>(iLen));
    }
    const int iFd = g_iRawFd.load();
    if (iLen > 0 && (u8Ctrl & 0x20u) != 0 && iFd >= 0 && g_u32Suspended.load() == 0 &&
        WriteAllRaw(iFd, szLine, static_cast<size_t>(iLen))) {
        g_u32RawBytes.fetch_add(static_cast<u32>(iLen));
    }
    if (u8Level == IVRA_LOG_ERR) {
        BRD_NoteRebootReason(szMessage);
    }
    s_bWriting = false;
}

void IVRA_TraceRecvMsg(const void *pMsg, u16 u16Length, const char *pszFile, u32 u32Line)
{
    TraceMessage(">>Recv msg", pMsg, u16Length, pszFile, u32Line, true);
}

bool IVRA_MsgFromPeer(u16 u16Module, const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    bool bFirst = false;
    if (IVRA_MsgCheckSender(u16Module, pstMsg, &bFirst) == 0) {
        return true;
    }
    if (bFirst) {
        IVRA_LOG(u16Module, IVRA_LOG_ERR, "drop msg from module 0x%x type 0x%x", pstMsg->u16SrcModule,
                 pstMsg->u16MsgType);
    }
    return false;
}

void IVRA_TraceSendMsg(const void *pMsg, u16 u16Length, const char *pszFile, u32 u32Line)
{
    TraceMessage(">>Send msg", pMsg, u16Length, pszFile, u32Line, false);
}

void IVRA_TraceBytes(const char *pszCaption, const void *pData, u32 u32Length, const char *pszFile, u32 u32Line)
{
    bool bLocked = Lock();   /* printed always; serialised once the log has started */
    printf("%-30s[%-4d]: ", FileName(pszFile), static_cast<int>(u32Line));
    printf("%s", pszCaption != nullptr ? pszCaption : "");
    const u8 *pu8Bytes = static_cast<const u8 *>(pData);
    for (u32 i = 0; pu8Bytes != nullptr && i < u32Length; ++i) {
        printf(" %02X", pu8Bytes[i]);
    }
    printf("\n");
    fflush(stdout);
    if (bLocked) {
        Unlock();
    }
}

void IVRA_LogSuspend(void)
{
    g_u32Suspended.store(1);
    if (!Lock()) {
        return;
    }
    if (g_pFile != nullptr) {
        fclose(g_pFile);
        g_pFile = nullptr;
    }
    Unlock();
}

void IVRA_LogResume(void)
{
    if (Lock()) {
        if (g_pFile == nullptr) {
            g_pFile = BRD_FOpen(IVRA_RUN_LOG_PATH, "r+");
            ShareRunLog();
        }
        Unlock();
    }
    g_u32Suspended.store(0);
}

u32 IVRA_LogLockTake(void) { return Lock() ? 0u : 1u; }

void IVRA_LogLockGive(void) { Unlock(); }
