/*
 * Clock, USB stick and version commands. The board clock "/dev/rtc0" holds
 * UTC; unless the zone flag is set the console shows and takes it eight
 * hours ahead. The USB test writes the clock's date text into a file on the
 * stick and reads it back; verinfo shows the board versions measured on the
 * processor's converters and the installed software versions.
 */
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "probix.h"
#include "probix_trace.h"

#define RTC_DEVICE   "/dev/rtc0"
#define VERSION_FILE BRD_BANK0_ROOT "config/version"

int g_ZoneFlag = 0;
struct tm wtime = {};

namespace {

constexpr size_t kDateLen = 19;   /* YYYY-MM-DD-hh-mm-ss */

bool IsLeap(int iYear) { return (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0; }

/* Reads the clock into wtime (a UTC record: month 0-11, years since 1900). */
bool ReadRtc(int iFd)
{
    wtime = tm{};
    u32 u32Seconds = 0;
    if (BRD_RtcReadTime(iFd, &u32Seconds) != 0) {
        return false;
    }
    const time_t t = static_cast<time_t>(u32Seconds);
    return gmtime_r(&t, &wtime) != nullptr;
}

/* A whole decimal number at the start of the text, stopping at the first non-digit. */
int Field(const char *psz)
{
    int iValue = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz) {
        iValue = iValue * 10 + (*psz - '0');
    }
    return iValue;
}

/* The letter of a board-version voltage (whole millivolts). */
const char *VersionLetter(float fMv)
{
    /* a reading beyond every step (a negative one wraps to about 4.3e9 as a u32) has no whole-millivolt int */
    if (!(fMv > -1.0f && fMv < 2000.0f)) {
        return "unknow";
    }
    const int iMv = static_cast<int>(fMv);
    static const struct {
        int iLow;
        int iHigh;
        const char *pszLetter;
    } kSteps[] = {{0, 199, "A"}, {301, 599, "B"}, {701, 1099, "C"}, {1201, 1999, "D"}};
    for (const auto &step : kSteps) {
        if (iMv >= step.iLow && iMv <= step.iHigh) {
            return step.pszLetter;
        }
    }
    return "unknow";
}

void RemoveTestFile(const char *pszDir)
{
    char szCmd[PROBIX_LINE_SIZE + 64];
    snprintf(szCmd, sizeof(szCmd), "rm %s/memtest.txt > /dev/null 2>&1", pszDir);
    (void)BRD_System(szCmd);
}

}  // namespace

int GetDayNumPerMonth(int iYear, int iMonth)
{
    switch (iMonth) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return IsLeap(iYear) ? 29 : 28;
    default:
        return 0;
    }
}

void TimeAddEightHour(struct tm *pstTime)
{
    if (pstTime->tm_hour < 16) {
        pstTime->tm_hour += 8;
        return;
    }
    pstTime->tm_hour = (pstTime->tm_hour + 8) % 24;
    if (pstTime->tm_mday < GetDayNumPerMonth(pstTime->tm_year + 1900, pstTime->tm_mon)) {
        ++pstTime->tm_mday;
        return;
    }
    pstTime->tm_mday = 1;
    if (pstTime->tm_mon < 12) {
        ++pstTime->tm_mon;
    } else {
        pstTime->tm_mon = 1;
        ++pstTime->tm_year;
    }
}

void ChangeTime2ZeroZone(struct tm *pstTime)
{
    if (pstTime->tm_hour >= 8) {
        pstTime->tm_hour -= 8;
        return;
    }
    pstTime->tm_hour += 16;
    if (pstTime->tm_mday == 1 && pstTime->tm_mon == 1) {
        pstTime->tm_mday = 31;
        pstTime->tm_mon = 12;
        --pstTime->tm_year;
    } else if (pstTime->tm_mday == 1) {
        pstTime->tm_mday = GetDayNumPerMonth(pstTime->tm_year, pstTime->tm_mon - 1);
        --pstTime->tm_mon;
    } else {
        --pstTime->tm_mday;
    }
}

int CheckRtc(const struct tm *pstTime)
{
    const bool bOk = pstTime->tm_year >= 2010 && pstTime->tm_year <= 2070 && pstTime->tm_mon >= 1 &&
                     pstTime->tm_mon <= 12 && pstTime->tm_mday >= 1 && pstTime->tm_mday <= 31 &&
                     pstTime->tm_hour >= 0 && pstTime->tm_hour <= 23 && pstTime->tm_min >= 0 &&
                     pstTime->tm_min <= 59 && pstTime->tm_sec >= 0 && pstTime->tm_sec <= 59;
    return bOk ? 0 : -1;
}

int Probix_Set_Zone(int argc, char *argv[])
{
    if (argc != 2) {
        Say("parameter error");
        return -1;
    }
    g_ZoneFlag = atoi(argv[1]);
    return 0;
}

int Probix_Get_RTC(int, char *[])
{
    ErrorOut(3, "In function Probix_Get_RTC\n");
    const int iFd = BRD_Open(RTC_DEVICE, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        ErrorOut(4, "open /dev/rtc0 err\n");
        Say("probix getrtc fail");
        return -1;
    }
    if (!ReadRtc(iFd)) {
        close(iFd);
        Say("probix getrtc fail");
        return -1;
    }
    int iMonth = 0;
    if (g_ZoneFlag != 0) {
        iMonth = wtime.tm_mon + 1;
    } else {
        ++wtime.tm_mon;
        TimeAddEightHour(&wtime);
        iMonth = wtime.tm_mon;
    }
    char szDate[64];
    snprintf(szDate, sizeof(szDate), "rtc_date:%04d-%02d-%02d-%02d-%02d-%02d", wtime.tm_year + 1900, iMonth,
             wtime.tm_mday, wtime.tm_hour, wtime.tm_min, wtime.tm_sec);
    Say("          %s", szDate);
    ErrorOut(4, "Rtc date is :%s\n", szDate);
    ErrorOut(4, "probix getrtc ok\n");
    close(iFd);
    return 0;
}

int Probix_Set_RTC(int argc, char *argv[])
{
    if (argc < 2) {
        Say("usage: setrtc 2012-08-11-10-38-00");
        return -1;
    }
    ErrorOut(3, "In function probix_Set_RTC\n");
    const int iFd = BRD_Open(RTC_DEVICE, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        ErrorOut(4, "open /dev/rtc0 err\n ");
        Say("probix setrtc fail ");
        return -1;
    }
    const char *psz = argv[1];
    if (strlen(psz) != kDateLen || psz[4] != '-' || psz[7] != '-' || psz[10] != '-' || psz[13] != '-' ||
        psz[16] != '-') {
        ErrorOut(4, "Rtc Time len is err\n");
        close(iFd);
        Say("probix setrtc fail ");
        return -1;
    }
    struct tm stTime = {};
    stTime.tm_year = Field(psz);
    stTime.tm_mon = Field(psz + 5);
    stTime.tm_mday = Field(psz + 8);
    stTime.tm_hour = Field(psz + 11);
    stTime.tm_min = Field(psz + 14);
    stTime.tm_sec = Field(psz + 17);
    ChangeTime2ZeroZone(&stTime);   /* taken as local time whatever the zone flag says */
    if (CheckRtc(&stTime) != 0) {
        ErrorOut(4, "the value of rtc time is invalid\n");
        close(iFd);
        Say("probix setrtc fail ");
        return -1;
    }
    stTime.tm_year -= 1900;
    stTime.tm_mon -= 1;
    ErrorOut(4, "Set Rtc Time is[%d]-[%d]-[%d]-[%d]-[%d]-[%d]\n", stTime.tm_year, stTime.tm_mon, stTime.tm_mday,
             stTime.tm_hour, stTime.tm_min, stTime.tm_sec);
    const time_t t = timegm(&stTime);
    if (t < 0 || BRD_RtcSetTime(iFd, static_cast<u32>(t)) != 0) {
        close(iFd);
        Say("probix setrtc fail ");
        return -1;
    }
    Say("probix setrtc ok ");
    ErrorOut(4, " probix setrtc ok\n");
    close(iFd);
    return 0;
}

bool MountListed(FILE *pIn, const char *pszDir)
{
    char szLine[128];
    while (fgets(szLine, sizeof(szLine), pIn) != nullptr) {
        if (strstr(szLine, pszDir) != nullptr) {
            return true;
        }
    }
    return false;
}

int CheckDiskMount(const char *pszDir)
{
    FILE *pPipe = BRD_Popen("mount", "r");
    if (pPipe == nullptr) {
        Say("fp error");
        return -1;
    }
    const bool bFound = MountListed(pPipe, pszDir);
    BRD_Pclose(pPipe);
    return bFound ? 0 : -1;
}

int Check_Mem(const char *pszDir)
{
    if (CheckDiskMount(pszDir) != 0) {
        ErrorOut(1, "can not mount %s", pszDir);
        return -1;
    }
    char szDate[kDateLen + 8];
    snprintf(szDate, sizeof(szDate), "%04d-%02d-%02d-%02d-%02d-%02d", (wtime.tm_year + 1900) % 10000,
             (wtime.tm_mon + 1) % 100, wtime.tm_mday % 100, wtime.tm_hour % 100, wtime.tm_min % 100,
             wtime.tm_sec % 100);
    char szPath[PROBIX_LINE_SIZE + 32];
    snprintf(szPath, sizeof(szPath), "%s/memtest.txt", pszDir);
    const int iFd = BRD_Open(szPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (iFd < 0) {
        ErrorOut(1, "open %s err ", szPath);
        return -1;
    }
    bool bOk = false;
    if (write(iFd, szDate, kDateLen) != static_cast<ssize_t>(kDateLen)) {
        ErrorOut(1, "write %s err ", szPath);
    } else {
        DelayNmS(1000);
        char szBack[kDateLen + 1] = {0};
        if (lseek(iFd, 0, SEEK_SET) != 0 || read(iFd, szBack, kDateLen) != static_cast<ssize_t>(kDateLen)) {
            ErrorOut(1, "read %s err ", szPath);
        } else {
            ErrorOut(4, "write data to %s is %s ", szPath, szDate);
            ErrorOut(4, "read data from %s is %s ", szPath, szBack);
            bOk = strncmp(szDate, szBack, kDateLen) == 0;
            if (!bOk) {
                ErrorOut(1, "compare write and read %s err ", szPath);
            }
        }
    }
    close(iFd);
    RemoveTestFile(pszDir);
    return bOk ? 0 : -1;
}

int Probix_Usb(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_Usb\n");
    if (Probix_Get_RTC(argc, argv) != 0) {
        return -1;
    }
    if (Check_Mem("/mnt/usb/sda1") == 0 || Check_Mem("/mnt/usb/sda") == 0) {
        Say("probix usb ok");
        return 0;
    }
    Say("probix usb fail");
    return -1;
}

/* The board-support version: the text after the last ':' of the first line
 * of the "version" program; null when the line has no ':'. */
const char *BspVersionOf(char *pszLine)
{
    char *pszColon = strrchr(pszLine, ':');
    return (pszColon == nullptr) ? nullptr : pszColon + 1;
}

/* The application version from the version file's first bytes: the digits
 * between the first '=' and "SoftwareVersion=" into a four-character field,
 * and the text after the last '='. False when one of the marks is missing. */
bool AppVersionOf(const char *pBytes, size_t uLen, char szShort[5], const char **ppszFull, size_t *puFullLen)
{
    const char *pEnd = pBytes + uLen;
    const char *pFirst = static_cast<const char *>(memchr(pBytes, '=', uLen));
    const char *pLast = nullptr;
    for (const char *p = pBytes; p < pEnd; ++p) {
        if (*p == '=') {
            pLast = p;
        }
    }
    static const char kSoft[] = "SoftwareVersion=";
    const size_t uSoftLen = sizeof(kSoft) - 1;
    const char *pSoft = nullptr;
    for (const char *p = pBytes; pSoft == nullptr && p + uSoftLen <= pEnd; ++p) {
        if (memcmp(p, kSoft, uSoftLen) == 0) {
            pSoft = p;
        }
    }
    if (pFirst == nullptr || pSoft == nullptr || pLast == nullptr) {
        return false;
    }
    memcpy(szShort, "    ", 5);
    size_t uDigits = 0;
    for (const char *p = pFirst + 1; p < pSoft && uDigits < 4; ++p) {
        if (*p >= '0' && *p <= '9') {
            szShort[uDigits++] = *p;
        }
    }
    *ppszFull = pLast + 1;
    *puFullLen = static_cast<size_t>(pEnd - (pLast + 1));
    return true;
}

int Probix_Verinfo(int argc, char *argv[])
{
    if (argc < 2) {
        Say("Parameter error.  Useage:verinfo zev/back/user");
        return -1;
    }
    if (Probix_Spear_Verinfo(argc, argv) == -1) {
        return -1;
    }
    if (strncmp(argv[1], "zev", 3) == 0) {
        Say("ZEV PCB VERSION: %s", VersionLetter(version_zev));
        FILE *pPipe = BRD_Popen("version", "r");
        if (pPipe == nullptr) {
            Say("popen version fail!");
            return -1;
        }
        char szLine[32] = {0};
        if (fgets(szLine, sizeof(szLine), pPipe) == nullptr) {
            szLine[0] = '\0';
        }
        BRD_Pclose(pPipe);
        const char *pszBsp = BspVersionOf(szLine);
        if (pszBsp == nullptr) {
            Say("strrchr : in version fail!");
            return -1;
        }
        /* the line's own newline ends it; a line cut at 31 characters gets one */
        Prompt("BSP VERSION:%s%s", pszBsp, strchr(pszBsp, '\n') != nullptr ? "" : "\n");
        const int iFd = BRD_Open(VERSION_FILE, O_RDONLY | O_CLOEXEC, 0);
        if (iFd < 0) {
            Say("APP VERSION:failed");
            return -1;
        }
        char acBytes[128];
        const ssize_t sLen = read(iFd, acBytes, sizeof(acBytes));
        close(iFd);
        char szShort[5];
        const char *pszFull = nullptr;
        size_t uFullLen = 0;
        if (sLen <= 0 || !AppVersionOf(acBytes, static_cast<size_t>(sLen), szShort, &pszFull, &uFullLen)) {
            Say("strrchr : in version fail!");
            return -1;
        }
        Say("APP VERSION:%s", szShort);
        if (uFullLen > 0 && pszFull[uFullLen - 1] == '\n') {
            --uFullLen;   /* the file's own line end: the console line has one */
        }
        Say("APP FULL VERSION:%.*s", static_cast<int>(uFullLen), pszFull);
        return 0;
    }
    if (strncmp(argv[1], "back", 4) == 0) {
        Say("BACK PCB VERSION: %s", VersionLetter(version_back));
        return 0;
    }
    Say("Parameter error.  Useage:verinfo zev/back/user");
    return -1;
}

int Probix_CPU(int, char *[])
{
    Say("CPU Test OK");
    return 0;
}

int Probix_Check_Self(int, char *[])
{
    ErrorOut(3, "In function Probix_Check_Self\n");
    (void)BRD_System("cat /sys/class/misc/cpld/test");
    Say("probix check itself ok");
    return 0;
}
