/*
 * Utility routines of lumportd that the bridging itself does not use: time
 * text both ways, a period timer, a bounded serial read, a restart of the
 * CAN interface through a given socket, thread cancel and the log's
 * self-test.
 */
#ifndef LPD_UTIL_H
#define LPD_UTIL_H

#include <cstddef>
#include <ctime>

#include <pthread.h>
#include <sys/types.h>

/* "%d-%d-%d %d:%d:%d" -> tm (year - 1900, month - 1, weekday, day of year
 * and daylight flag cleared); 0, or -1 for text that does not read so. */
int StrToTm(struct tm *pTm, const char *pszText);
int StrToTime_t(time_t *pTime, const char *pszText);
/* "%Y-%m-%d %H:%M:%S" of the local time into 20 bytes. */
char *Time_tToStr(char *pszBuf, time_t tTime);

struct tagTimesPeriod {
    time_t m_SaveTime;
};
void CTp_Init(tagTimesPeriod *pPeriod);
void CTp_Exit(tagTimesPeriod *pPeriod);
/* True when at least uiSeconds passed since the saved time (then saves now). */
bool CTp_GetTimeslice(tagTimesPeriod *pPeriod, unsigned int uiSeconds);

/* Waits up to 1 s at a time for the descriptor and reads; after four
 * time-outs in a row, or a wait error, 0. */
ssize_t read_serial(int iFd, void *pBuf, size_t uLen);
/* can1 down, 1 ms, up again. */
void can_reboot(int iSocket);
int Thread_Cancel(pthread_t thread);
/* The log's self-test: never returns. */
void test_log();

#endif
