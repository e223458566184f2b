/*
 * Period alignment and period ends on the local calendar.
 */
#include "perf_period.h"

#include <initializer_list>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"

namespace {

constexpr u32 kDay = 86400u;
// Signed, because it is negated and compared with differences that are negative after the clock
// was set back.
constexpr s64 kWeek = 604800;

bool IsLeap(u32 u32Year) { return (u32Year % 4 == 0 && u32Year % 100 != 0) || u32Year % 400 == 0; }

u32 DaysOfMonth(u32 u32Year, u32 u32Month)
{
    static const u8 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (u32Month < 1 || u32Month > 12) {
        return 0;
    }
    return (u32Month == 2 && IsLeap(u32Year)) ? 29u : kDays[u32Month - 1];
}

// Only the low word is returned, so results hold for times that fit in 32 bits. The return code is
// ignored; if the conversion leaves the words untouched, the result is 0.
u32 SecondsOf(const SysTime &stTime)
{
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_SystimeSecSince1970(&stTime, &u32High, &u32Low);
    return u32Low;
}

// Works on a copy, because the library call stores the weekday in the struct it is given and the
// caller's time is const. A number above 6 counts as a failure, so callers can multiply by it.
bool WeekdayOf(const SysTime &stTime, u8 *pu8Weekday)
{
    SysTime stCopy = stTime;
    if (QTA_SystimeWeekDayGet(&stCopy) != 0 || stCopy.u8Week > 6) {
        return false;
    }
    *pu8Weekday = stCopy.u8Week;
    return true;
}

// Only sets flags, so several calls add up. Each code must be below PERF_RING_CODES.
void Mark(u8 *pu8Ended, std::initializer_list<u8> codes)
{
    for (u8 u8Code : codes) {
        pu8Ended[u8Code] = 1;
    }
}

// Compares the slots within the hour and also the distance, since equal minutes can lie hours
// apart. For 30 minutes, 10:29 to 10:31 differs in slot (0 and 30), while 10:05 to 11:05 has the
// same slot but 3600 >= 1800 seconds. Negative distances are treated alike.
bool SlotEnded(const SysTime &stA, const SysTime &stB, s64 s64Diff, u32 u32Minutes)
{
    const bool bSlotDiffers = (stA.u8Minute - stA.u8Minute % u32Minutes) != (stB.u8Minute - stB.u8Minute % u32Minutes);
    const s64 s64Len = 60 * static_cast<s64>(u32Minutes);
    return (s64Diff >= 0) ? (s64Diff >= s64Len || bSlotDiffers) : (s64Diff <= -s64Len || bSlotDiffers);
}

}  // namespace

bool PerfIsClosingPeriod(u8 u8Period)
{
    switch (u8Period) {
    // The same nine codes that PerfEndedPeriods can mark as ended.
    case 0: case 1: case 3: case 4: case 6: case 7: case 11: case 15: case 30:
        return true;
    default:
        return false;
    }
}

// Splits the time into calendar fields, clears those below the period and converts back. At
// 10:37:42 a 15-minute period gives minute 37 - 37 % 15 = 30, so 10:30:00. One-minute and unknown
// codes take the default branch and start at the full minute.
u32 PerfPeriodStart(u8 u8Period, u32 u32Seconds)
{
    if (u8Period == IVRA_PERF_PERIOD_UNCERTAIN) {
        return u32Seconds;
    }
    SysTime stTime{};
    QTA_SystimeSec2Time(u32Seconds, &stTime);
    stTime.u32MilliSec = 0;
    stTime.u8Second = 0;
    switch (u8Period) {
    case IVRA_PERF_PERIOD_5_MINUTE:  stTime.u8Minute = static_cast<u8>(stTime.u8Minute - stTime.u8Minute % 5); break;
    case IVRA_PERF_PERIOD_15_MINUTE: stTime.u8Minute = static_cast<u8>(stTime.u8Minute - stTime.u8Minute % 15); break;
    case IVRA_PERF_PERIOD_30_MINUTE: stTime.u8Minute = static_cast<u8>(stTime.u8Minute - stTime.u8Minute % 30); break;
    case IVRA_PERF_PERIOD_HOUR:      stTime.u8Minute = 0; break;
    case IVRA_PERF_PERIOD_DAY:
    case IVRA_PERF_PERIOD_WEEK:
    case IVRA_PERF_PERIOD_MONTH:
    case IVRA_PERF_PERIOD_YEAR:
        stTime.u8Minute = 0;
        stTime.u8Hour = 0;
        if (u8Period == IVRA_PERF_PERIOD_MONTH || u8Period == IVRA_PERF_PERIOD_YEAR) {
            stTime.u8Day = 1;
        }
        if (u8Period == IVRA_PERF_PERIOD_YEAR) {
            stTime.u8Month = 1;
        }
        break;
    default:
        break;   /* second 0 */
    }
    const u32 u32Start = SecondsOf(stTime);
    if (u8Period != IVRA_PERF_PERIOD_WEEK) {
        return u32Start;
    }
    u8 u8Weekday = 0;
    if (!WeekdayOf(stTime, &u8Weekday)) {
        return u32Seconds;   /* left unaligned */
    }
    // A week starts at midnight of weekday 0. On weekday 3 that is 3 * 86400 = 259200 seconds
    // before today's midnight.
    const u32 u32Back = u8Weekday * kDay;
    // Guards the unsigned subtraction for weeks that began before 1970: a midnight at 86400 with
    // weekday 5 would need 432000 and wrap.
    if (u32Back > u32Start) {
        IVRA_LOG(IVRA_MODULE_PERFORMANCE, IVRA_LOG_ERR, "! %d %d", u32Start, u32Back);
        return 0;
    }
    return u32Start - u32Back;
}

u32 PerfPeriodLength(u8 u8Period, u32 u32Start)
{
    switch (u8Period) {
    case IVRA_PERF_PERIOD_1_MINUTE:  return 60;
    case IVRA_PERF_PERIOD_5_MINUTE:  return 300;
    case IVRA_PERF_PERIOD_15_MINUTE: return 900;
    case IVRA_PERF_PERIOD_30_MINUTE: return 1800;
    case IVRA_PERF_PERIOD_HOUR:      return 3600;
    case IVRA_PERF_PERIOD_DAY:       return kDay;
    case IVRA_PERF_PERIOD_WEEK:      return static_cast<u32>(kWeek);
    case IVRA_PERF_PERIOD_MONTH:
    // Only these two need the start: February 2024 gives 29 * 86400 = 2505600 seconds.
    case IVRA_PERF_PERIOD_YEAR: {
        SysTime stTime{};
        QTA_SystimeSec2Time(u32Start, &stTime);
        if (u8Period == IVRA_PERF_PERIOD_MONTH) {
            return DaysOfMonth(stTime.u16Year, stTime.u8Month) * kDay;
        }
        return (IsLeap(stTime.u16Year) ? 366u : 365u) * kDay;
    }
    default:
        return 0;
    }
}

// Works in two passes whose marks add up. The first finds week and minute-slot ends from the
// distance, the second finds the others from the calendar fields. The week stands apart because a
// month or year can change in the middle of one. Two equal times mark nothing.
void PerfEndedPeriods(const SysTime &stA, const SysTime &stB, u8 au8Ended[PERF_RING_CODES])
{
    for (u32 i = 0; i < PERF_RING_CODES; ++i) {
        au8Ended[i] = 0;
    }
    const s64 s64Diff = static_cast<s64>(SecondsOf(stB)) - static_cast<s64>(SecondsOf(stA));
    u8 u8WeekA = 0;
    u8 u8WeekB = 0;
    bool bWeek = false;
    if (WeekdayOf(stA, &u8WeekA) && WeekdayOf(stB, &u8WeekB)) {
        const bool bSameDay = u8WeekA == u8WeekB && stA.u8Day == stB.u8Day;
        if (s64Diff >= 0) {
            // Going forward, a week ended if seven days passed or the weekday number fell, as from
            // 6 to 0.
            bWeek = s64Diff > kWeek - 1 || u8WeekB < u8WeekA || (u8WeekA == u8WeekB && stA.u8Day != stB.u8Day);
        } else {
            // Going back, the test is mirrored: from weekday 1 back to 5 crosses a week start,
            // from 5 back to 1 does not.
            bWeek = s64Diff <= -kWeek || (u8WeekB >= u8WeekA && !bSameDay);
        }
    }
    if (bWeek) {
        Mark(au8Ended, {11, 7, 6, 4, 3, 1, 0});
    } else if (SlotEnded(stA, stB, s64Diff, 30)) {
        Mark(au8Ended, {4, 3, 1, 0});
    } else if (SlotEnded(stA, stB, s64Diff, 15)) {
        Mark(au8Ended, {3, 1, 0});
    } else if (SlotEnded(stA, stB, s64Diff, 5)) {
        Mark(au8Ended, {1, 0});
    }
    // The largest differing field decides, because smaller ones may agree by chance: the same day
    // number in another month still ends the day. Code 11 is missing from these lists as the first
    // pass decides it.
    if (stA.u16Year != stB.u16Year) {
        Mark(au8Ended, {30, 15, 7, 6, 4, 3, 1, 0});
    } else if (stA.u8Month != stB.u8Month) {
        Mark(au8Ended, {15, 7, 6, 4, 3, 1, 0});
    } else if (stA.u8Day != stB.u8Day) {
        Mark(au8Ended, {7, 6, 4, 3, 1, 0});
    } else if (stA.u8Hour != stB.u8Hour) {
        Mark(au8Ended, {6, 4, 3, 1, 0});
    } else if (stA.u8Minute != stB.u8Minute) {
        // Only the one-minute period; the longer slots within the hour were marked above.
        Mark(au8Ended, {0});
    }
}
