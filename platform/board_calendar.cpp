/*
 * The board's free-running calendar across restarts.
 *
 * While the unit runs, the calendar is its start value plus the virtual time
 * since; the unit keeps the pair (calendar, host calendar) in the board file
 * /dev/rtc_base, beside the clock files, a few times a second of host time.
 * The next start goes on from the calendar kept there plus the host time the
 * unit was off, so the board's clocks, which stand at an offset to this
 * calendar, keep the time scale's pace across restarts. A board without the
 * file, or with one that holds no pair of nanosecond counts within the
 * board's u32 calendar, starts at the host's calendar.
 */
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "board.h"
#include "plat_internal.h"

namespace plat {
namespace {

constexpr char kBasePath[] = "/dev/rtc_base";
constexpr char kBaseTemp[] = "/dev/rtc_base.new";
constexpr s64 kKeepEveryNs = 250000000ll;   /* host time between two writes */

s64 HostCalendarNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<s64>(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
}

/* Only the unit keeps the calendar: the program that runs from the board. */
bool IsTheUnit()
{
    const char *pszRoot = BRD_Root();
    char szExe[PATH_MAX];
    if (pszRoot == nullptr || realpath("/proc/self/exe", szExe) == nullptr) {
        return false;
    }
    const size_t len = strlen(pszRoot);
    return strncmp(szExe, pszRoot, len) == 0 && szExe[len] == '/';
}

struct KeepState {
    std::mutex mtx;
    bool bChecked = false;
    bool bUnit = false;
    s64 s64LastHostNs = 0;
};

KeepState &Keep() { return Immortal<KeepState>(); }

}  // namespace

namespace {

/* The latest calendar the board can show: the end of its u32 seconds. */
constexpr s64 kLatestNs = 0xFFFFFFFFll * 1000000000ll;

/* One decimal count of nanoseconds within the board's calendar, then the given end. */
bool ReadNs(const char **ppszAt, char cEnd, s64 *ps64Out)
{
    const char *p = *ppszAt;
    s64 s64Value = 0;
    if (*p < '0' || *p > '9') {
        return false;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        const s64 s64Digit = *p - '0';
        if (s64Value > (kLatestNs - s64Digit) / 10) {
            return false;   /* past the calendar's end */
        }
        s64Value = s64Value * 10 + s64Digit;
    }
    if (*p != cEnd || s64Value == 0) {
        return false;
    }
    *ps64Out = s64Value;
    *ppszAt = p + 1;
    return true;
}

}  // namespace

s64 BoardCalendarStartNs()
{
    const s64 s64HostNow = HostCalendarNs();
    FILE *pFile = BRD_FOpen(kBasePath, "r");
    if (pFile == nullptr) {
        return s64HostNow;
    }
    char szLine[64] = {0};
    const size_t got = fread(szLine, 1, sizeof(szLine) - 1, pFile);
    fclose(pFile);
    szLine[got] = '\0';
    const char *p = szLine;
    s64 s64Calendar = 0;
    s64 s64Host = 0;
    if (strlen(szLine) != got || !ReadNs(&p, ' ', &s64Calendar) || !ReadNs(&p, '\n', &s64Host) || *p != '\0') {
        return s64HostNow;
    }
    /* the time the unit was off, by the host's calendar (none when it went back) */
    const s64 s64Off = (s64HostNow > s64Host) ? s64HostNow - s64Host : 0;
    return (s64Off < kLatestNs - s64Calendar) ? s64Calendar + s64Off : kLatestNs;
}

void KeepBoardCalendar()
{
    KeepState &st = Keep();
    std::lock_guard<std::mutex> lock(st.mtx);
    if (!st.bChecked) {
        st.bChecked = true;
        st.bUnit = IsTheUnit();
    }
    const s64 s64HostNow = HostCalendarNs();
    if (!st.bUnit || (st.s64LastHostNs != 0 && s64HostNow - st.s64LastHostNs < kKeepEveryNs)) {
        return;
    }
    st.s64LastHostNs = s64HostNow;
    char szLine[64];
    const int iLen = snprintf(szLine, sizeof(szLine), "%lld %lld\n", static_cast<long long>(BoardFreeRunUtcNs()),
                              static_cast<long long>(s64HostNow));
    /* whole or not at all: a unit killed meanwhile leaves the last pair */
    const int iFd = BRD_Open(kBaseTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return;
    }
    const bool bOk = write(iFd, szLine, static_cast<size_t>(iLen)) == iLen;
    close(iFd);
    if (!bOk || BRD_Rename(kBaseTemp, kBasePath) != 0) {
        BRD_Unlink(kBaseTemp);
    }
}

}  // namespace plat
