/*
 * Board time and time zone.
 *
 * The board's system time (UTC) is the board's calendar at load (the host's,
 * or where the last run left it, see board_calendar.cpp) plus the virtual
 * time since then plus an offset that QTA_SystimeSet moves; the host clock
 * itself is never set. Local time is UTC shifted west by the zone
 * offset and, while a daylight-saving rule is installed and in force, east
 * by its shift.
 *
 * The two calendar conversions are pure integer arithmetic over the 12-byte
 * SysTime record (years 1970..2069 into seconds; the whole u32 range back).
 */
#include <atomic>
#include <cstring>
#include <mutex>

#include <time.h>

#include "plat_internal.h"
#include "sim_control.h"

namespace plat {
namespace {

constexpr u8 kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeap(u32 u32Year) { return (u32Year % 4 == 0 && u32Year % 100 != 0) || u32Year % 400 == 0; }

u32 DaysOfMonth(u32 u32MonthIndex, u32 u32Year)
{
    return kDaysOfMonth[u32MonthIndex] + ((u32MonthIndex == 1 && IsLeap(u32Year)) ? 1u : 0u);
}

struct TimeState {
    std::mutex mtx;
    s64 s64LoadUtcNs;          /* the board's calendar when the platform loaded */
    s64 s64OffsetNs = 0;       /* moved by QTA_SystimeSet */
    s32 s32ZoneWest = 0;       /* seconds, positive west of UTC */
    TzDstInfo stRule{};
    bool bDst = false;         /* a rule with a name and a shift is installed */

    TimeState() : s64LoadUtcNs(BoardCalendarStartNs()) {}
};

TimeState &Time() { return Immortal<TimeState>(); }

}  // namespace

s64 BoardFreeRunUtcNs() { return Time().s64LoadUtcNs + static_cast<s64>(VirtNowNs()); }

namespace {

s64 BoardUtcNs()
{
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    return BoardFreeRunUtcNs() + st.s64OffsetNs;
}

/* Days since 1970-01-01 of a date, any year from 1970 on (no range limit). */
s64 DaysFromCivil(s64 s64Year, u32 u32Month, u32 u32Day)
{
    s64 y = s64Year;
    s64 m = u32Month;
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    m -= 2;
    return y / 4 - y / 100 + y / 400 + 367 * m / 12 + u32Day + 365 * y - 719499;
}

/* Seconds since 1970 of a SysTime without the conversion's year limit. */
s64 WideSeconds(const SysTime &t)
{
    return ((DaysFromCivil(t.u16Year, t.u8Month, t.u8Day) * 24 + t.u8Hour) * 60 + t.u8Minute) * 60 + t.u8Second;
}

void WideToTime(s64 s64Seconds, SysTime *pstTime)
{
    if (s64Seconds < 0) {
        s64Seconds = 0;
    }
    if (s64Seconds > 0xFFFFFFFFll) {
        s64Seconds = 0xFFFFFFFFll;
    }
    QTA_SystimeSec2Time(static_cast<u32>(s64Seconds), pstTime);
}

u32 WeekdayOf(s64 s64Year, u32 u32Month, u32 u32Day)
{
    s64 s64Days = DaysFromCivil(s64Year, u32Month, u32Day);
    return static_cast<u32>(((s64Days + 4) % 7 + 7) % 7);
}

/* Local (wall-clock) seconds of a rule's switching instant in a year. */
s64 RuleInstant(const SysTime &stAt, u16 u16Type, u8 u8Week, u8 u8Weekday, s64 s64Year)
{
    u32 u32Month = (stAt.u8Month >= 1 && stAt.u8Month <= 12) ? stAt.u8Month : 1;
    u32 u32Last = DaysOfMonth(u32Month - 1, static_cast<u32>(s64Year));
    u32 u32Day = stAt.u8Day;
    u32 u32Week = (u8Week == 0) ? 1 : u8Week;
    if (u16Type == 2) {
        /* the n-th given weekday of the month, the last one when there are fewer */
        u32 u32First = WeekdayOf(s64Year, u32Month, 1);
        u32Day = 1 + (u8Weekday + 7 - u32First) % 7 + 7 * (u32Week - 1);
        while (u32Day > u32Last) {
            u32Day -= 7;
        }
    } else if (u16Type == 3) {
        /* the n-th given weekday counted back from the rule's day */
        u32 u32From = (stAt.u8Day >= 1 && stAt.u8Day <= u32Last) ? stAt.u8Day : u32Last;
        u32 u32Wd = WeekdayOf(s64Year, u32Month, u32From);
        u32 u32Back = (u32Wd + 7 - u8Weekday) % 7 + 7 * (u32Week - 1);
        u32Day = (u32Back < u32From) ? u32From - u32Back : 1;
    } else if (u32Day < 1 || u32Day > u32Last) {
        u32Day = u32Last;
    }
    return ((DaysFromCivil(s64Year, u32Month, u32Day) * 24 + stAt.u8Hour) * 60 + stAt.u8Minute) * 60 + stAt.u8Second;
}

/* Whether daylight saving is in force at a UTC instant (seconds). */
bool DstAt(const TimeState &st, s64 s64Utc)
{
    if (!st.bDst) {
        return false;
    }
    const TzDstInfo &r = st.stRule;
    s64 s64Std = s64Utc - st.s32ZoneWest;
    SysTime stStd{};
    WideToTime(s64Std, &stStd);
    s64 s64Year = stStd.u16Year;
    if ((r.stStart.u16Year != 0 && s64Year < r.stStart.u16Year) || (r.stEnd.u16Year != 0 && s64Year > r.stEnd.u16Year)) {
        return false;
    }
    /* the start is given in standard time, the end in daylight time */
    s64 s64StartUtc = RuleInstant(r.stStart, r.u16StartType, r.u8StartWeek, r.u8StartWeekday, s64Year) + st.s32ZoneWest;
    s64 s64EndUtc = RuleInstant(r.stEnd, r.u16EndType, r.u8EndWeek, r.u8EndWeekday, s64Year) + st.s32ZoneWest -
                    static_cast<s64>(r.u32Shift);
    if (s64StartUtc < s64EndUtc) {
        return s64Utc >= s64StartUtc && s64Utc < s64EndUtc;
    }
    return s64Utc >= s64StartUtc || s64Utc < s64EndUtc;   /* southern hemisphere */
}

bool FieldsValid(const SysTime &t)
{
    return t.u8Month >= 1 && t.u8Month <= 12 && t.u8Day >= 1 && t.u8Day <= DaysOfMonth(t.u8Month - 1u, t.u16Year) &&
           t.u8Hour <= 23 && t.u8Minute <= 59 && t.u8Second <= 59 && t.u16Year >= 1970;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

u32 QTA_SystimeSecSince1970(const SysTime *pstTime, u32 *pu32High, u32 *pu32Low)
{
    if (pstTime == nullptr || pu32High == nullptr || pu32Low == nullptr) {
        return 0xFFFFFFFFu;
    }
    const SysTime &t = *pstTime;
    if (t.u16Year < 1970 || t.u16Year > 2069 || t.u8Month < 1 || t.u8Month > 12 || t.u8Day == 0 ||
        t.u8Day > DaysOfMonth(t.u8Month - 1u, t.u16Year) || t.u8Hour > 23 || t.u8Minute > 59 || t.u8Second > 59) {
        return 0xFFFFFFFFu;
    }
    u32 m = t.u8Month;
    u32 y = t.u16Year;
    if (m == 1 || m == 2) {
        m += 12;
        y -= 1;
    }
    m -= 2;
    u32 u32Days = y / 4 - y / 100 + y / 400 + 367 * m / 12 + t.u8Day + 365 * y - 719499;
    u32 u32Seconds = ((u32Days * 24 + t.u8Hour) * 60 + t.u8Minute) * 60 + t.u8Second;
    *pu32High = 0;
    *pu32Low = u32Seconds;
    return 0;
}

void QTA_SystimeSec2Time(u32 u32Seconds, SysTime *pstTime)
{
    if (pstTime == nullptr) {
        return;
    }
    s64 s64Days = u32Seconds / 86400u;
    u32 u32Rest = u32Seconds % 86400u;
    pstTime->u8Week = static_cast<u8>((s64Days + 4) % 7);
    s64 s64Year = 1970 + s64Days / 365;
    auto firstOfYear = [](s64 y) {
        return 365 * y - 719050 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 - 477;
    };
    s64 s64Rem = s64Days - firstOfYear(s64Year);
    if (s64Rem < 0) {
        --s64Year;
        s64Rem += IsLeap(static_cast<u32>(s64Year)) ? 366 : 365;
    }
    u32 u32Month = 0;
    while (u32Month < 11) {
        s64 s64Len = DaysOfMonth(u32Month, static_cast<u32>(s64Year));
        if (s64Rem - s64Len < 0) {
            break;
        }
        s64Rem -= s64Len;
        ++u32Month;
    }
    pstTime->u16Year = static_cast<u16>(s64Year);
    pstTime->u8Month = static_cast<u8>(u32Month + 1);
    pstTime->u8Day = static_cast<u8>(s64Rem + 1);
    pstTime->u8Hour = static_cast<u8>(u32Rest / 3600);
    pstTime->u8Minute = static_cast<u8>((u32Rest % 3600) / 60);
    pstTime->u8Second = static_cast<u8>(u32Rest % 60);
}

u32 QTA_SystimeWeekDayGet(SysTime *pstTime)
{
    if (pstTime == nullptr || !FieldsValid(*pstTime)) {
        return QTA_ERR_PARAM;
    }
    pstTime->u8Week = static_cast<u8>(WeekdayOf(pstTime->u16Year, pstTime->u8Month, pstTime->u8Day));
    return QTA_OK;
}

u32 QTA_SystimeGet(SysTime *pstTime)
{
    if (pstTime == nullptr) {
        return QTA_ERR_PARAM;
    }
    s64 s64Ns = BoardUtcNs();
    WideToTime(s64Ns / 1000000000ll, pstTime);
    pstTime->u32MilliSec = static_cast<u32>((s64Ns % 1000000000ll) / 1000000ll);
    return QTA_OK;
}

u32 QTA_SystimeSet(const SysTime *pstTime)
{
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (pstTime == nullptr || QTA_SystimeSecSince1970(pstTime, &u32High, &u32Seconds) != 0) {
        return QTA_ERR_PARAM;
    }
    s64 s64Wanted = static_cast<s64>(u32Seconds) * 1000000000ll + static_cast<s64>(pstTime->u32MilliSec % 1000u) * 1000000ll;
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    st.s64OffsetNs = s64Wanted - st.s64LoadUtcNs - static_cast<s64>(VirtNowNs());
    return QTA_OK;
}

void SIM_BoardClockReset(void)
{
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    st.s64OffsetNs = 0;
    st.s32ZoneWest = 0;
    st.stRule = TzDstInfo{};
    st.bDst = false;
}

u32 QTA_TzOffsetSet(s32 s32SecondsWest)
{
    /* every offset code 0..255 of the zone table maps into this range */
    if (s32SecondsWest < -201600 || s32SecondsWest > 201600) {
        return QTA_ERR_PARAM;
    }
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    st.s32ZoneWest = s32SecondsWest;
    return QTA_OK;
}

u32 QTA_TzDstInfoSet(const TzDstInfo *pstRule)
{
    if (pstRule == nullptr) {
        return QTA_ERR_PARAM;
    }
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    st.stRule = *pstRule;
    bool bNamed = false;
    for (char c : pstRule->szName) {
        bNamed = bNamed || (c != '\0');
    }
    st.bDst = bNamed && pstRule->u32Shift != 0;
    return QTA_OK;
}

u32 QTA_TzGmt2LocalTime(const SysTime *pstGmt, SysTime *pstLocal)
{
    if (pstGmt == nullptr || pstLocal == nullptr || !FieldsValid(*pstGmt)) {
        return QTA_ERR_PARAM;
    }
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    s64 s64Utc = WideSeconds(*pstGmt);
    s64 s64Local = s64Utc - st.s32ZoneWest + (DstAt(st, s64Utc) ? static_cast<s64>(st.stRule.u32Shift) : 0);
    u32 u32Ms = pstGmt->u32MilliSec;
    WideToTime(s64Local, pstLocal);
    pstLocal->u32MilliSec = u32Ms;
    return QTA_OK;
}

u32 QTA_TzLocalTime2Gmt(const SysTime *pstLocal, SysTime *pstGmt)
{
    if (pstLocal == nullptr || pstGmt == nullptr || !FieldsValid(*pstLocal)) {
        return QTA_ERR_PARAM;
    }
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    s64 s64Local = WideSeconds(*pstLocal);
    s64 s64Std = s64Local + st.s32ZoneWest;
    /* In the repeated hour after the end of daylight saving the earlier
     * (daylight) reading is taken; a time in the skipped hour is read as
     * standard time. */
    s64 s64Utc = s64Std;
    if (st.bDst) {
        s64 s64AsDst = s64Std - static_cast<s64>(st.stRule.u32Shift);
        if (DstAt(st, s64AsDst)) {
            s64Utc = s64AsDst;
        }
    }
    u32 u32Ms = pstLocal->u32MilliSec;
    WideToTime(s64Utc, pstGmt);
    pstGmt->u32MilliSec = u32Ms;
    return QTA_OK;
}

u32 QTA_TzNowIsDst(u32 *pu32IsDst)
{
    if (pu32IsDst == nullptr) {
        return QTA_ERR_PARAM;
    }
    s64 s64Utc = BoardUtcNs() / 1000000000ll;
    TimeState &st = Time();
    std::lock_guard<std::mutex> lock(st.mtx);
    *pu32IsDst = DstAt(st, s64Utc) ? 1u : 0u;
    return QTA_OK;
}

}  // extern "C"
