/*
 * The trace output of lumportd: three print functions that write to the
 * console or append to the trace file /tmp/lumportd.log, by a log mode and
 * a level; the trace file reopened every 10 s and moved aside to
 * /tmp/lumportd.tmp at 1 MiB; hex dumps and the formatters of the trace
 * lines. All threads of the daemon log; one entry is written under one lock.
 */
#ifndef LPD_LOG_H
#define LPD_LOG_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <pthread.h>

#include "lumport_abi.h"

#define LPD_LOG_PATH "/tmp/lumportd.log"
#define LPD_LOG_MAX_SIZE 0x100000u
#define LPD_LINE_SIZE 512u

struct tagCTrace {
    FILE *m_pTraceFile;
    char m_pFileName[64];
    char m_pTempFileName[64];
    uint32_t m_nMaxFileSize;
    uint8_t m_ucInit;
    pthread_mutex_t m_mutTrace;
};
typedef tagCTrace CTRACE;

/* The decoded identifier and data of a CAN frame (see lpd_link.h). */
struct tagCanDataPara;
struct tagComPara;

extern "C" {
void SetLogLevel(int8_t scLevel);
void SetLogMode(uint8_t ucMode);
int LogLevel();
uint8_t LogMode();
/* A debug line (level above 6), a release line (above 2), a continuation
 * text without prefix (above 6). */
void DebugOut(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
void ReleaseOut(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
void PrintfOut(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
}

void CLog_Init(CTRACE *pTrace, const char *pszPath);
void CLog_Write(CTRACE *pTrace, const char *pszText);
void CLog_Exit(CTRACE *pTrace);
/* The trace file of the print functions (created on first use). */
CTRACE *LogTrace();
/* The clock of the reopening (tests set their own; null: the system's). */
void CLog_SetClock(time_t (*pfnNow)());

/* Hex dump: per 16 bytes "\n0x%04X: " (1-based number of the group's first
 * byte) and "%02X " per byte, bounded by tolen; null for a null buffer or a
 * length of 2048 or more. */
char *BinaryToHexstr(char *to, uint32_t tolen, const uint8_t *from, uint32_t fromlen);

void PrintCanFrame(const BUF_T *pFrame);
void PrintRwBufK(const RWBUFK *pRec);
void PrintCanPara(const tagCanDataPara *pPara);
void PrintComPara(const tagComPara *pPara);

/* The line prefix: local time, microseconds, process and thread id. */
int LogPrefix(char *pszOut, size_t uSize);

#endif
