/*
 * Utility routines of lumportd (see lpd_util.h).
 */
#include "lpd_util.h"

#include <cstdio>
#include <cstring>

#include <net/if.h>
#include <poll.h>
#include <unistd.h>

#include "lpd_daemon.h"
#include "lpd_log.h"
#include "lpd_sys.h"

// Turns text into times and back, and builds a period timer, a serial read with a time limit and
// an interface restart on the LPD_ calls of lpd_sys.h. The timer keeps its only state in the
// caller's tagTimesPeriod, which CTp_Init must fill before CTp_GetTimeslice is asked. Parsing
// checks the count of fields, not their ranges.
int StrToTm(struct tm *pTm, const char *pszText)
{
    if (pTm == nullptr || pszText == nullptr) {
        return -1;
    }
    memset(pTm, 0, sizeof(*pTm));
    if (sscanf(pszText, "%d-%d-%d %d:%d:%d", &pTm->tm_year, &pTm->tm_mon, &pTm->tm_mday, &pTm->tm_hour,
               &pTm->tm_min, &pTm->tm_sec) != 6) {
        return -1;
    }
    pTm->tm_year -= 1900;
    pTm->tm_mon -= 1;
    pTm->tm_wday = 0;
    pTm->tm_yday = 0;
    pTm->tm_isdst = 0;
    return 0;
}

int StrToTime_t(time_t *pTime, const char *pszText)
{
    struct tm stTm;
    // The text is taken as local standard time, since StrToTm clears the daylight flag; mktime
    // carries fields out of range over, so month 13 becomes January of the next year.
    if (pTime == nullptr || StrToTm(&stTm, pszText) != 0) {
        return -1;
    }
    *pTime = mktime(&stTm);
    return 0;
}

char *Time_tToStr(char *pszBuf, time_t tTime)
{
    struct tm stTm;
    localtime_r(&tTime, &stTm);
    // Nineteen characters and the terminating zero fill the 20 bytes exactly for a four-digit
    // year.
    strftime(pszBuf, 20, "%Y-%m-%d %H:%M:%S", &stTm);
    return pszBuf;
}

namespace {

time_t Now()
{
    struct timeval stNow;
    LPD_Now(&stNow);
    return stNow.tv_sec;
}

}  // namespace

void CTp_Init(tagTimesPeriod *pPeriod) { pPeriod->m_SaveTime = Now(); }
void CTp_Exit(tagTimesPeriod *pPeriod) { pPeriod->m_SaveTime = 0; }

bool CTp_GetTimeslice(tagTimesPeriod *pPeriod, unsigned int uiSeconds)
{
    const time_t tNow = Now();
    char szNow[20];
    char szSaved[20];
    DebugOut("%s: tCurrTime = %s SaveTime = %s\n", "CTp_GetTimeslice", Time_tToStr(szNow, tNow),
             Time_tToStr(szSaved, pPeriod->m_SaveTime));
    // The new period starts at the moment of the call, so lateness is not made up: saved at 100
    // with 10 seconds, a call at 113 gives true and the next is due at 123.
    if (tNow - pPeriod->m_SaveTime >= static_cast<time_t>(uiSeconds)) {
        pPeriod->m_SaveTime = tNow;
        DebugOut("%s: 2 tCurrTime = %s SaveTime = %s\n", "CTp_GetTimeslice", szNow, szNow);
        return true;
    }
    return false;
}

ssize_t read_serial(int iFd, void *pBuf, size_t uLen)
{
    for (int iTimeouts = 0; iTimeouts < 4;) {
        struct pollfd stPoll = {iFd, POLLIN, 0};
        const int iRet = poll(&stPoll, 1, 1000);
        if (iRet < 0) {
            DebugOut("read Reason = %s\n", "select error.");
            return 0;
        }
        if (iRet == 0) {
            ++iTimeouts;
            continue;
        }
        // One read only: it may return fewer bytes than asked for, or -1 from the call itself.
        return read(iFd, pBuf, uLen);
    }
    DebugOut("read Reason = %s\n", "select timeout.");
    return 0;
}

void can_reboot(int)
{
    // The flags are read afresh before each change, so only IFF_UP differs and other bits keep
    // their current state. A failed read skips its half, and the interface is still brought up if
    // only the first one failed.
    short sFlags = 0;
    if (LPD_IfGetFlags(LPD_CAN_IF, &sFlags) == 0) {
        LPD_IfSetFlags(LPD_CAN_IF, static_cast<short>(sFlags & ~IFF_UP));
    }
    LPD_SleepUs(1000);
    if (LPD_IfGetFlags(LPD_CAN_IF, &sFlags) == 0) {
        LPD_IfSetFlags(LPD_CAN_IF, static_cast<short>(sFlags | IFF_UP));
    }
}

int Thread_Cancel(pthread_t thread) { return (pthread_cancel(thread) == 0) ? 0 : -1; }

void test_log()
{
    DebugOut("1\n");
    DebugOut("2\n");
    ReleaseOut("3\n");
    ReleaseOut("4\n");
    ReleaseOut("5\n");
    ReleaseOut("6\n");
    // The counter runs to 999999999 and then starts again at 0.
    for (unsigned int i = 0;; i = (i + 1 < 1000000000u) ? i + 1 : 0) {
        ReleaseOut("%s: RELEASE_OUT test 1 i =%u\n", "test_log", i);
        ReleaseOut("%s: RELEASE_OUT test 2 i =%u\n", "test_log", i);
        LPD_SleepUs(1000000);
    }
}
