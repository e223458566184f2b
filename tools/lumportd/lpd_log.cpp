/*
 * The daemon log (see lpd_log.h).
 */
#include "lpd_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

#include "lpd_link.h"
#include "lpd_sys.h"

namespace {

/* the level and mode are plain words: the signal handler writes them */
volatile int8_t s_scLogLevel = 3;
// Zero sends entries to stdout, and any other value sends them to the trace file. Emit reads it
// again for each entry, so a change takes effect from the next one.
volatile uint8_t s_ucLogMode = 0;

CTRACE s_errOut;
// Clock value of the last timed reopening in CLog_Write. It is a single value, not a CTRACE field,
// so every trace passed to CLog_Write shares it.
time_t s_tTime = 0;
time_t (*s_pfnNow)() = nullptr;

time_t NowSeconds()
{
    if (s_pfnNow != nullptr) {
        return s_pfnNow();
    }
    struct timeval stNow;
    LPD_Now(&stNow);
    return stNow.tv_sec;
}

// Gives the time used for the reopening interval only. Line prefixes read LPD_Now directly, so a
// clock set through CLog_SetClock does not change the printed times.
void Emit(const char *pszText)
{
    if (s_ucLogMode == 0) {
        fputs(pszText, stdout);
        fflush(stdout);
        return;
    }
    // Called for each entry because it returns at once when m_ucInit is 1. This creates the trace
    // on first use, and again if something is logged after CLog_Exit.
    CLog_Init(&s_errOut, LPD_LOG_PATH);
    CLog_Write(&s_errOut, pszText);
}

void Line(const char *pszFormat, va_list args)
{
    char szLine[LPD_LINE_SIZE];
    int iAt = LogPrefix(szLine, sizeof(szLine));
    // snprintf reports the length it wanted, which can exceed the buffer. Falling back to 0 drops
    // the prefix and keeps the subtraction below from wrapping around.
    if (iAt < 0 || static_cast<size_t>(iAt) >= sizeof(szLine)) {
        iAt = 0;
    }
    // The usual prefix has 49 characters, which leaves 462 of the 512 bytes for text besides the
    // terminator. Longer text is cut, including a newline at its end.
    vsnprintf(szLine + iAt, sizeof(szLine) - static_cast<size_t>(iAt), pszFormat, args);
    szLine[sizeof(szLine) - 1] = '\0';
    Emit(szLine);
}

}  // namespace

extern "C" {

void SetLogLevel(int8_t scLevel) { s_scLogLevel = scLevel; }
void SetLogMode(uint8_t ucMode) { s_ucLogMode = ucMode; }
int LogLevel() { return s_scLogLevel; }
uint8_t LogMode() { return s_ucLogMode; }

void DebugOut(const char *pszFormat, ...)
{
    // With the starting level of 3 this returns, while ReleaseOut, which needs only a level above
    // 2, prints.
    if (s_scLogLevel <= 6) {
        return;
    }
    va_list args;
    va_start(args, pszFormat);
    Line(pszFormat, args);
    va_end(args);
}

void ReleaseOut(const char *pszFormat, ...)
{
    if (s_scLogLevel <= 2) {
        return;
    }
    va_list args;
    va_start(args, pszFormat);
    Line(pszFormat, args);
    va_end(args);
}

void PrintfOut(const char *pszFormat, ...)
{
    if (s_scLogLevel <= 6) {
        return;
    }
    char szText[LPD_LINE_SIZE];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    szText[sizeof(szText) - 1] = '\0';
    // In file mode an empty text would still cost a lock, a clock check and a flush, so it ends
    // here.
    if (s_ucLogMode != 0 && szText[0] == '\0') {
        return;
    }
    Emit(szText);
}

}  // extern "C"

int LogPrefix(char *pszOut, size_t uSize)
{
    struct timeval stNow;
    LPD_Now(&stNow);
    struct tm stTm;
    time_t tSec = stNow.tv_sec;
    localtime_r(&tSec, &stTm);
    char szTime[32];
    strftime(szTime, sizeof(szTime), "%Y-%m-%d %H:%M:%S", &stTm);
    return snprintf(pszOut, uSize, "%s:%06ld (%05d| %012u) ", szTime, static_cast<long>(stNow.tv_usec),
                    static_cast<int>(getpid()), static_cast<unsigned>(syscall(SYS_gettid)));
}

CTRACE *LogTrace() { return &s_errOut; }

// Zeroing s_tTime makes the next write reopen the file if the new clock reads 10 or more. A clock
// that starts lower, say at 5, does so only once it reaches 10.
void CLog_SetClock(time_t (*pfnNow)())
{
    s_pfnNow = pfnNow;
    s_tTime = 0;
}

// Prepares a trace once. The caller must hand in a CTRACE whose m_ucInit is not 1, such as a
// zeroed one, or nothing is set up.
void CLog_Init(CTRACE *pTrace, const char *pszPath)
{
    if (pTrace == nullptr || pszPath == nullptr || pTrace->m_ucInit == 1) {
        return;
    }
    pTrace->m_pTraceFile = nullptr;
    pTrace->m_nMaxFileSize = LPD_LOG_MAX_SIZE;
    pTrace->m_pFileName[0] = '\0';
    pTrace->m_pTempFileName[0] = '\0';
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) {
        printf("%s: fail.pthread_mutexattr_init call \n", "MutexInit");
    } else {
        if (pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_PRIVATE) != 0) {
            printf("%s: fail.pthread_mutexattr_setpshared call \n", "MutexInit");
        }
        // A normal mutex is not recursive: code running under this lock, including a clock set
        // through CLog_SetClock, must not log to the same trace or it waits for itself.
        if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL) != 0) {
            printf("%s: fail.pthread_mutexattr_settype call \n", "MutexInit");
        }
        if (pthread_mutex_init(&pTrace->m_mutTrace, &attr) != 0) {
            printf("%s: fail.pthread_mutex_init call \n", "MutexInit");
        }
        pthread_mutexattr_destroy(&attr);
    }
    snprintf(pTrace->m_pFileName, sizeof(pTrace->m_pFileName), "%s", pszPath);
    const char *pszSlash = strrchr(pTrace->m_pFileName, '/');
    // A slash at index 0 means the file lies in the root folder, so there is nothing to create.
    // For "/tmp/lumportd.log" the slash is at index 4 and szDir becomes "/tmp".
    if (pszSlash != nullptr && pszSlash != pTrace->m_pFileName) {
        char szDir[64];
        snprintf(szDir, sizeof(szDir), "%.*s", static_cast<int>(pszSlash - pTrace->m_pFileName), pTrace->m_pFileName);
        LPD_MkdirAll(szDir);
    }
    // Opening and closing makes the file exist right away. m_pTraceFile stays null, and CLog_Write
    // opens the handle it keeps.
    FILE *pFile = LPD_LogOpen(pTrace->m_pFileName);
    if (pFile != nullptr) {
        fclose(pFile);
    }
    const char *pszDot = strrchr(pTrace->m_pFileName, '.');
    size_t uStem = strlen(pTrace->m_pFileName);
    // A dot counts only within the last path component. "/tmp/lumportd.log" has it at index 13,
    // giving "/tmp/lumportd.tmp"; "/a.b/log" keeps its whole name and gives "/a.b/log.tmp".
    if (pszDot != nullptr && (pszSlash == nullptr || pszDot > pszSlash)) {
        uStem = static_cast<size_t>(pszDot - pTrace->m_pFileName);
    }
    snprintf(pTrace->m_pTempFileName, sizeof(pTrace->m_pTempFileName), "%.*s.tmp", static_cast<int>(uStem),
             pTrace->m_pFileName);
    // Set last, because CLog_Write and CLog_Exit use the mutex and names only when this is 1.
    pTrace->m_ucInit = 1;
}

void CLog_Write(CTRACE *pTrace, const char *pszText)
{
    if (pTrace == nullptr || pszText == nullptr || pTrace->m_ucInit != 1) {
        return;
    }
    pthread_mutex_lock(&pTrace->m_mutTrace);
    const time_t tNow = NowSeconds();
    // After a reopening at 100, a write at 109 keeps the handle and one at 110 replaces it.
    // Without this, a handle to a removed file would go on taking text nobody can find by name.
    if (tNow - s_tTime > 9) {
        /* a file removed or moved meanwhile is made again */
        s_tTime = tNow;
        if (pTrace->m_pTraceFile != nullptr) {
            fclose(pTrace->m_pTraceFile);
        }
        pTrace->m_pTraceFile = LPD_LogOpen(pTrace->m_pFileName);
    }
    // Covers a missing handle between timed reopenings and retries a failed open. If this fails
    // too, the entry is dropped and the next write tries again.
    if (pTrace->m_pTraceFile == nullptr) {
        pTrace->m_pTraceFile = LPD_LogOpen(pTrace->m_pFileName);
    }
    if (pTrace->m_pTraceFile != nullptr) {
        fputs(pszText, pTrace->m_pTraceFile);
        fflush(pTrace->m_pTraceFile);
        // The file is open for appending and just flushed, so the position is its current size.
        const long lAt = ftell(pTrace->m_pTraceFile);
        // Checked after writing, so the entry that reaches 1048576 bytes stays whole in the old
        // file and the next one starts the new file.
        if (lAt >= 0 && static_cast<unsigned long>(lAt) >= pTrace->m_nMaxFileSize) {
            // Closed before the rename, since an open handle would follow the file to its new
            // name. Removing the earlier .tmp first means one older file is kept at most.
            fclose(pTrace->m_pTraceFile);
            LPD_Remove(pTrace->m_pTempFileName);
            LPD_Rename(pTrace->m_pFileName, pTrace->m_pTempFileName);
            pTrace->m_pTraceFile = LPD_LogOpen(pTrace->m_pFileName);
        }
    }
    pthread_mutex_unlock(&pTrace->m_mutTrace);
}

void CLog_Exit(CTRACE *pTrace)
{
    if (pTrace == nullptr || pTrace->m_ucInit != 1) {
        return;
    }
    printf("%s: enter\n", "CLog_Exit");
    printf("%s: wait get mutex lock\n", "CLog_Exit");
    pthread_mutex_lock(&pTrace->m_mutTrace);
    if (pTrace->m_pTraceFile != nullptr) {
        fclose(pTrace->m_pTraceFile);
        pTrace->m_pTraceFile = nullptr;
    }
    pTrace->m_nMaxFileSize = 0;
    pTrace->m_pFileName[0] = '\0';
    pTrace->m_pTempFileName[0] = '\0';
    pTrace->m_ucInit = 0;
    // Unlocked before it is destroyed, as destroying a locked mutex is undefined. The fields are
    // reset while the lock is still held.
    pthread_mutex_unlock(&pTrace->m_mutTrace);
    pthread_mutex_destroy(&pTrace->m_mutTrace);
    s_tTime = 0;
    printf("%s: quit\n", "CLog_Exit");
}

char *BinaryToHexstr(char *to, uint32_t tolen, const uint8_t *from, uint32_t fromlen)
{
    if (from == nullptr || to == nullptr || fromlen >= 2048 || tolen >= 2048) {
        printf("%s: error,to = 0x%x form = 0x%x tolen =%u fromlen= %u\n", "BinaryToHexstr",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(to)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(from)), tolen, fromlen);
        return nullptr;
    }
    memset(to, 0, tolen);
    // Must come before the final terminator: with tolen 0, to[tolen - 1] would lie outside the
    // buffer.
    if (fromlen == 0 || tolen == 0) {
        return to;
    }
    uint32_t uiAt = 0;
    // uiAt counts the wanted length, so it may pass the end, and this test then stops the loop.
    // With tolen 12 the group head takes 9, the first byte fits as two digits without its space,
    // and uiAt becomes 12.
    for (uint32_t i = 0; i < fromlen && uiAt + 1 < tolen; ++i) {
        int iWrote = 0;
        if (i % 16 == 0) {
            // The second group starts at i = 16 and is headed 0x0011, since numbering starts at 1.
            iWrote = snprintf(to + uiAt, tolen - uiAt, "\n0x%04X: ", i + 1);
            if (iWrote < 0) {
                break;
            }
            uiAt += static_cast<uint32_t>(iWrote);
            if (uiAt >= tolen) {
                break;
            }
        }
        iWrote = snprintf(to + uiAt, tolen - uiAt, "%02X ", from[i]);
        if (iWrote < 0) {
            break;
        }
        uiAt += static_cast<uint32_t>(iWrote);
    }
    to[tolen - 1] = '\0';
    return to;
}

// Neither text has a prefix and the first has no newline, so they form one line. Eight data bytes
// are printed whatever can_dlc says.
void PrintCanFrame(const BUF_T *pFrame)
{
    PrintfOut("can_id =0x%x can_dlc = %u ", pFrame->can_id, pFrame->can_dlc);
    PrintfOut("data = 0x %02x %02x %02x %02x %02x %02x %02x %02x \n", pFrame->data[0], pFrame->data[1],
              pFrame->data[2], pFrame->data[3], pFrame->data[4], pFrame->data[5], pFrame->data[6], pFrame->data[7]);
}

void PrintRwBufK(const RWBUFK *pRec)
{
    char szData[128];
    char szRec[256];
    uint8_t au8Rec[sizeof(RWBUFK)];
    // Copies the record into bytes so that the second dump shows its whole memory, padding
    // included. Both dumps are built before DebugOut checks the level, so the work is done even
    // when nothing is printed.
    memcpy(au8Rec, pRec, sizeof(au8Rec));
    BinaryToHexstr(szData, sizeof(szData), pRec->buf.data, sizeof(pRec->buf.data));
    BinaryToHexstr(szRec, sizeof(szRec), au8Rec, sizeof(au8Rec));
    DebugOut("%s: cmd =0x%x can_id =0x%x can_dlc = %u \ndata = %s\n", "PrintRwBufK", pRec->cmd, pRec->buf.can_id,
             pRec->buf.can_dlc, szData);
    DebugOut("%s: RWBUFK =%s\n\n", "PrintRwBufK", szRec);
}

// The hex text opens with a newline, so the data bytes land on a line of their own below the
// fields.
void PrintCanPara(const tagCanDataPara *pPara)
{
    char szHex[128];
    BinaryToHexstr(szHex, sizeof(szHex), pPara->m_Data, sizeof(pPara->m_Data));
    PrintfOut("ProtocolNo =0X%02X,DstAddr =0X%02X,        CmdType =0X%02X,Ms =0X%02X,        Reserve =0X%02X,Cnt "
              "=0X%02X,        DataLength =0X%02X,PortNum =0X%02X,        ParityType =0X%02X        Data szHexBuf = %s ",
              pPara->m_ProtocolNo, pPara->m_DstAddr, pPara->m_CmdType, pPara->m_Ms, pPara->m_Reserve, pPara->m_Cnt,
              pPara->m_DataLength, pPara->m_PortNum, pPara->m_ParityType, szHex);
}

// Ends without a newline, so the next entry continues on the same line.
void PrintComPara(const tagComPara *pPara)
{
    PrintfOut("m_ucPort =%u m_uiSpeed =%u        m_ucBits =%u m_ucEvent =%u m_ucStop =%u ", pPara->m_ucPort,
              pPara->m_uiSpeed, pPara->m_ucBits, pPara->m_ucEvent, pPara->m_ucStop);
}
