/*
 * Tests of the board time: the calendar conversions, the board clock, the
 * zone offset and the daylight-saving rules.
 *
 * The host's C library is the independent oracle: gmtime_r/timegm for the
 * calendar, and localtime_r under the host's own zone rules for daylight
 * saving (with hand-computed switching instants when a zone file is absent).
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "qta.h"
#include "qta_test_support.h"

namespace {

using namespace qtatest;

// The sizes are checked while compiling, so a field added, widened or reordered into padding stops
// the build before a test runs on a changed layout.
static_assert(sizeof(SysTime) == 12, "SysTime is the 12-byte record of the unit");
static_assert(sizeof(TzDstInfo) == 72, "TzDstInfo is the 72-byte record of the unit");

// The record starts zeroed and u8Week is left at 0, so a test that compares weekdays must fill it
// itself. Nothing is checked here: the refusal tests depend on building impossible dates such as
// 30 February with it.
SysTime Make(u16 u16Year, u8 u8Month, u8 u8Day, u8 u8Hour = 0, u8 u8Minute = 0, u8 u8Second = 0, u32 u32Ms = 0)
{
    SysTime t{};
    t.u16Year = u16Year;
    t.u8Month = u8Month;
    t.u8Day = u8Day;
    t.u8Hour = u8Hour;
    t.u8Minute = u8Minute;
    t.u8Second = u8Second;
    t.u32MilliSec = u32Ms;
    return t;
}

// The text holds all the fields, weekday and milliseconds included, so comparing two of these
// strings compares two whole records and a failure prints both in readable form.
std::string Show(const SysTime &t)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "%04u-%02u-%02u %02u:%02u:%02u.%03u w%u", t.u16Year, t.u8Month, t.u8Day, t.u8Hour,
             t.u8Minute, t.u8Second, t.u32MilliSec, t.u8Week);
    return sz;
}

// The host's structure counts years from 1900 and months from 0. Both are shifted here, so the
// text lines up with that of a SysTime, apart from the milliseconds, which tm does not have.
std::string Show(const tm &t)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d w%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
             t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday);
    return sz;
}

/* The host's reading of the calendar fields of a UTC instant. */
tm HostGm(s64 s64Seconds)
{
    // gmtime_r takes no notice of TZ, so this reading stays in UTC even while a HostZone object
    // has switched the process to another zone.
    time_t tt = static_cast<time_t>(s64Seconds);
    tm t{};
    gmtime_r(&tt, &t);
    return t;
}

// timegm brings fields that are out of range back into the calendar: 29 February 2023 becomes 1
// March 2023, and 31 April becomes 1 May. Some tests use this to find out whether a date exists.
// Milliseconds and weekday play no part in the result.
s64 HostSeconds(const SysTime &t)
{
    tm stTm{};
    stTm.tm_year = t.u16Year - 1900;
    stTm.tm_mon = t.u8Month - 1;
    stTm.tm_mday = t.u8Day;
    stTm.tm_hour = t.u8Hour;
    stTm.tm_min = t.u8Minute;
    stTm.tm_sec = t.u8Second;
    return static_cast<s64>(timegm(&stTm));
}

// The weekday counts as a field here, so a record straight from Make matches only on a Sunday.
// Milliseconds are not compared, and callers that care about them check them separately.
bool SameFields(const SysTime &t, const tm &h)
{
    return t.u16Year == h.tm_year + 1900 && t.u8Month == h.tm_mon + 1 && t.u8Day == h.tm_mday &&
           t.u8Hour == h.tm_hour && t.u8Minute == h.tm_min && t.u8Second == h.tm_sec && t.u8Week == h.tm_wday;
}

/* ---- calendar conversions ---- */

TEST(SecSince1970Test, KnownInstants)
{
    // The expected values can be followed by hand. 1 March 1970 is 31 + 28 = 59 days in.
    // 2038-01-19 03:14:08 is 2 to the power 31, the first value a signed 32-bit count cannot hold.
    // The years 1970 to 2069 have 36525 days, so their last second is 36525 * 86400 - 1 =
    // 3155759999.
    struct Case {
        SysTime t;
        u32 u32Expect;
    } const cases[] = {
        {Make(1970, 1, 1, 0, 0, 0), 0u},
        {Make(1970, 1, 1, 0, 0, 1), 1u},
        {Make(1970, 3, 1, 0, 0, 0), 59u * 86400u},
        {Make(2000, 2, 29, 0, 0, 0), 951782400u},
        {Make(2038, 1, 19, 3, 14, 8), 2147483648u},
        {Make(2069, 12, 31, 23, 59, 59), 3155759999u},
    };
    for (const Case &c : cases) {
        // Both outputs start with junk, so the zero expected in the high word must really have
        // been written by the call.
        u32 u32High = 0xAAAAu;
        u32 u32Low = 0xBBBBu;
        EXPECT_EQ(0u, QTA_SystimeSecSince1970(&c.t, &u32High, &u32Low)) << Show(c.t);
        EXPECT_EQ(0u, u32High) << Show(c.t);
        EXPECT_EQ(c.u32Expect, u32Low) << Show(c.t);
        // The host recomputes each table entry, which tells a typing mistake in the table from a
        // wrong conversion.
        EXPECT_EQ(static_cast<s64>(c.u32Expect), HostSeconds(c.t)) << "the table itself is wrong: " << Show(c.t);
    }
}

TEST(SecSince1970Test, LeapDaysAndRangeEnds)
{
    // The refused entries each break one limit: a day past the end of its month, a zero or too
    // large day or month, an hour of 24, a minute or second of 60, or a year outside 1970 to 2069.
    // The accepted ones include 2000, a leap year because 400 divides it.
    struct Case {
        SysTime t;
        bool bAccepted;
    } const cases[] = {
        {Make(2000, 2, 29), true},          {Make(2024, 2, 29, 23, 59, 59), true},
        {Make(1972, 2, 29), true},          {Make(2068, 2, 29), true},
        {Make(2023, 2, 29), false},         {Make(2001, 2, 29), false},
        {Make(2024, 2, 30), false},         {Make(2024, 4, 31), false},
        {Make(2024, 6, 31), false},         {Make(2024, 9, 31), false},
        {Make(2024, 11, 31), false},        {Make(2024, 12, 31), true},
        {Make(2024, 1, 32), false},         {Make(2024, 5, 0), false},
        {Make(2024, 0, 10), false},         {Make(2024, 13, 10), false},
        {Make(2024, 5, 10, 24, 0, 0), false}, {Make(2024, 5, 10, 23, 60, 0), false},
        {Make(2024, 5, 10, 23, 59, 60), false}, {Make(1969, 12, 31, 23, 59, 59), false},
        {Make(2070, 1, 1, 0, 0, 0), false}, {Make(1900, 1, 1), false},
        {Make(65535, 1, 1), false},
    };
    for (const Case &c : cases) {
        // A refused time must leave both outputs as they were, so they start with a pattern that
        // is checked again after the call.
        const u32 kUntouched = 0x5A5A5A5Au;
        u32 u32High = kUntouched;
        u32 u32Low = kUntouched;
        u32 u32Result = QTA_SystimeSecSince1970(&c.t, &u32High, &u32Low);
        if (c.bAccepted) {
            EXPECT_EQ(0u, u32Result) << Show(c.t);
            EXPECT_EQ(HostSeconds(c.t), static_cast<s64>(u32Low)) << Show(c.t);
        } else {
            EXPECT_EQ(0xFFFFFFFFu, u32Result) << Show(c.t);
            EXPECT_EQ(kUntouched, u32High) << Show(c.t);
            EXPECT_EQ(kUntouched, u32Low) << Show(c.t);
        }
    }
    SysTime t = Make(2000, 1, 1);
    u32 u32Word = 0;
    // Each of the three pointers is null in turn while the other two are valid, so each refusal
    // can come only from the pointer under test.
    EXPECT_EQ(0xFFFFFFFFu, QTA_SystimeSecSince1970(nullptr, &u32Word, &u32Word));
    EXPECT_EQ(0xFFFFFFFFu, QTA_SystimeSecSince1970(&t, nullptr, &u32Word));
    EXPECT_EQ(0xFFFFFFFFu, QTA_SystimeSecSince1970(&t, &u32Word, nullptr));
}

TEST(Sec2TimeTest, KnownInstants)
{
    // The weekday has its own column because Make does not set it; 0 is Sunday. For example
    // 951782400 is day 11016, and day 0 was a Thursday (4), so (11016 + 4) % 7 = 2, a Tuesday.
    struct Case {
        u32 u32Seconds;
        SysTime expect;
        u8 u8Week;
    } const cases[] = {
        {0u, Make(1970, 1, 1, 0, 0, 0), 4},
        {951782400u, Make(2000, 2, 29, 0, 0, 0), 2},
        {951868799u, Make(2000, 2, 29, 23, 59, 59), 2},
        {3155759999u, Make(2069, 12, 31, 23, 59, 59), 2},
        {4294967295u, Make(2106, 2, 7, 6, 28, 15), 0},
    };
    for (const Case &c : cases) {
        // The record starts with another date, so a date or time field the conversion forgot to
        // write shows up as a leftover 1999 or 9.
        SysTime t = Make(1999, 9, 9, 9, 9, 9, 789);
        QTA_SystimeSec2Time(c.u32Seconds, &t);
        SysTime expect = c.expect;
        expect.u8Week = c.u8Week;
        expect.u32MilliSec = 789;   /* the millisecond field keeps its value */
        EXPECT_EQ(Show(expect), Show(t)) << c.u32Seconds;
    }
    QTA_SystimeSec2Time(0, nullptr);   /* no output: nothing happens */
}

/* Seconds to check: a dense stride over the whole range and every second
 * around the ends of years and the ends of February (29 February of a
 * common year is 1 March for the host). */
std::vector<u32> SampleSeconds()
{
    std::vector<u32> samples;
    // The stride is one second short of a day, so the time of day slips back by a second at each
    // step: 1 January 23:59:59, then 2 January 23:59:58. The counter has 64 bits because a 32-bit
    // one would wrap and never exceed the limit, and the loop would not end.
    for (u64 u64S = 0; u64S <= 0xFFFFFFFFull; u64S += 86399) {
        samples.push_back(static_cast<u32>(u64S));
    }
    // The stride stops at 4294894290, so the largest 32-bit value has to be added by hand.
    samples.push_back(0xFFFFFFFFu);
    for (u16 u16Year = 1970; u16Year <= 2106; ++u16Year) {
        for (SysTime mark : {Make(u16Year, 1, 1), Make(u16Year, 2, 29), Make(u16Year, 3, 1)}) {
            s64 s64Mark = HostSeconds(mark);
            for (s64 s64S = s64Mark - 90; s64S <= s64Mark + 90; ++s64S) {
                // The window around 1 January 1970 starts below zero and the one around 1 March
                // 2106 lies past the 32-bit range. Without this test the cast would wrap such
                // values to unrelated instants.
                if (s64S >= 0 && s64S <= 0xFFFFFFFFll) {
                    samples.push_back(static_cast<u32>(s64S));
                }
            }
        }
    }
    return samples;
}

TEST(Sec2TimeTest, AgreesWithTheHostAndInvertsSecSince1970)
{
    // The two directions have different ranges: seconds convert to a date over all 32 bits, up to
    // 2106, but dates convert back only up to the end of 2069.
    const u32 kLastConvertible = 3155759999u;   /* 2069-12-31 23:59:59 */
    u32 u32Mismatches = 0;
    for (u32 u32Seconds : SampleSeconds()) {
        SysTime t{};
        t.u32MilliSec = 321;
        QTA_SystimeSec2Time(u32Seconds, &t);
        tm host = HostGm(u32Seconds);
        if (!SameFields(t, host) || t.u32MilliSec != 321) {
            // Every mismatch is counted but only the first ten are printed, so one systematic
            // error does not flood the log. The count is checked after the loop.
            if (++u32Mismatches <= 10) {
                ADD_FAILURE() << u32Seconds << ": " << Show(t) << " but the host says " << Show(host);
            }
            // The way back is skipped for a wrong date, since it would only report the same error
            // a second time.
            continue;
        }
        // The high word starts at 1, so the zero checked below has to come from the call.
        u32 u32High = 1;
        u32 u32Low = 0;
        u32 u32Result = QTA_SystimeSecSince1970(&t, &u32High, &u32Low);
        if (u32Seconds <= kLastConvertible) {
            if (u32Result != 0 || u32High != 0 || u32Low != u32Seconds) {
                if (++u32Mismatches <= 10) {
                    ADD_FAILURE() << Show(t) << " gave back " << u32Low << " for " << u32Seconds;
                }
            }
        } else if (u32Result != 0xFFFFFFFFu) {
            // Past 2069 the forward conversion still gives a correct date, and it is the way back
            // that must refuse it.
            if (++u32Mismatches <= 10) {
                ADD_FAILURE() << Show(t) << " lies after 2069 and was converted";
            }
        }
    }
    EXPECT_EQ(0u, u32Mismatches);
}

TEST(SecSince1970Test, EveryDayOf1970To2069RoundTrips)
{
    u32 u32Mismatches = 0;
    // Counts the days that exist and also picks the time of day, so it must advance only on real
    // dates. Day 100, for example, is tried at 100 % 24 = 4 h, 700 % 60 = 40 min and 1300 % 60 =
    // 40 s.
    u32 u32Day = 0;
    for (u16 u16Year = 1970; u16Year <= 2069; ++u16Year) {
        for (u8 u8Month = 1; u8Month <= 12; ++u8Month) {
            for (u8 u8DayOfMonth = 1; u8DayOfMonth <= 31; ++u8DayOfMonth) {
                /* a different time of day every day */
                SysTime t = Make(u16Year, u8Month, u8DayOfMonth, static_cast<u8>(u32Day % 24),
                                 static_cast<u8>((u32Day * 7) % 60), static_cast<u8>((u32Day * 13) % 60));
                tm host = HostGm(HostSeconds(t));
                // Every month is tried with 31 days. A date that does not exist comes back from
                // the host with another day of the month, which marks it as one the conversion
                // must refuse.
                bool bReal = host.tm_mday == u8DayOfMonth;   /* the host moves 31 April to 1 May */
                u32 u32High = 0;
                u32 u32Low = 0;
                u32 u32Result = QTA_SystimeSecSince1970(&t, &u32High, &u32Low);
                if (!bReal) {
                    if (u32Result != 0xFFFFFFFFu && ++u32Mismatches <= 10) {
                        ADD_FAILURE() << Show(t) << " does not exist but was converted";
                    }
                    continue;
                }
                ++u32Day;
                SysTime back{};
                QTA_SystimeSec2Time(u32Low, &back);
                // The conversion fills the weekday and Make does not, so both are cleared before
                // the records are compared as text.
                back.u8Week = t.u8Week = 0;
                // The order of the conditions matters: the counter is raised only once a mismatch
                // is known, and the limit of ten then decides only whether it is printed.
                if ((u32Result != 0 || static_cast<s64>(u32Low) != HostSeconds(t) || Show(back) != Show(t)) &&
                    ++u32Mismatches <= 10) {
                    ADD_FAILURE() << Show(t) << " -> " << u32Low << " -> " << Show(back);
                }
            }
        }
    }
    // 100 * 365 days plus the 25 leap days from 1972 to 2068. A different count would mean the
    // loop itself skipped or invented days.
    EXPECT_EQ(36525u, u32Day);
    EXPECT_EQ(0u, u32Mismatches);
}

// The weekday call accepts later years than the conversion to seconds: 2150 works here, although
// its count of seconds no longer fits in 32 bits. Dates before 1970 are refused by both.
TEST(SystimeWeekDayTest, FillsTheWeekday)
{
    for (SysTime t : {Make(1970, 1, 1), Make(2000, 1, 1), Make(2024, 2, 29), Make(2069, 12, 31), Make(2106, 2, 7),
                      Make(2150, 6, 15)}) {
        // 9 is no weekday, so a call that reports success without writing the field is noticed.
        t.u8Week = 9;
        ASSERT_EQ(QTA_OK, QTA_SystimeWeekDayGet(&t)) << Show(t);
        EXPECT_EQ(HostGm(HostSeconds(t)).tm_wday, t.u8Week) << Show(t);
    }
    for (SysTime t : {Make(2023, 2, 29), Make(2024, 13, 1), Make(1969, 12, 31)}) {
        EXPECT_EQ(QTA_ERR_PARAM, QTA_SystimeWeekDayGet(&t)) << Show(t);
    }
    EXPECT_EQ(QTA_ERR_PARAM, QTA_SystimeWeekDayGet(nullptr));
}

/* ---- the board clock ---- */

s64 BoardMs(const SysTime &t) { return HostSeconds(t) * 1000 + t.u32MilliSec; }

// A failed read is reported with EXPECT because the ASSERT macros of GoogleTest can only be used
// in functions that return void. The caller then gets an all-zero record.
SysTime BoardNow()
{
    SysTime t{};
    EXPECT_EQ(QTA_OK, QTA_SystimeGet(&t));
    return t;
}

TEST(BoardClockTest, SetThenGetGivesTheSetTimeAndLeavesTheHostClock)
{
    /* the host's calendar clock keeps pace with its monotonic clock, however long the case takes */
    const auto tpWallBefore = std::chrono::system_clock::now();
    // Both host clocks are read at the start and at the end. Their difference does not depend on
    // how long the test runs, while a calendar clock set to 2030 would be years off.
    const auto tpMonoBefore = std::chrono::steady_clock::now();
    for (SysTime set : {Make(2030, 6, 15, 12, 34, 56, 789), Make(1971, 1, 1, 0, 0, 0, 0), Make(2069, 12, 31, 23, 59, 0, 5)}) {
        SCOPED_TRACE(Show(set));
        // Virtual time is read before the set and again after the get, so the elapsed value covers
        // everything between them. The clock may have advanced by that much at most, with one
        // millisecond of slack.
        u64 u64Before = VirtMs();
        ASSERT_EQ(QTA_OK, QTA_SystimeSet(&set));
        SysTime got = BoardNow();
        u64 u64Elapsed = VirtMs() - u64Before;
        s64 s64Diff = BoardMs(got) - BoardMs(set);
        EXPECT_GE(s64Diff, 0) << Show(got);
        EXPECT_LE(s64Diff, static_cast<s64>(u64Elapsed) + 1) << Show(got);
        // The time that was set carried weekday 0, so a correct weekday here shows that the clock
        // works it out from the date.
        EXPECT_EQ(HostGm(HostSeconds(got)).tm_wday, got.u8Week) << Show(got);
        EXPECT_LT(got.u32MilliSec, 1000u);
    }
    /* the board clock runs on with virtual time */
    SysTime set = Make(2025, 5, 5, 5, 5, 5, 0);
    ASSERT_EQ(QTA_OK, QTA_SystimeSet(&set));
    QTA_TaskDelay(5000);
    // Only a lower bound is checked, because a busy host may let more than the 5000 virtual
    // milliseconds pass.
    EXPECT_GE(BoardMs(BoardNow()) - BoardMs(set), 5000);
    const auto wallElapsed = std::chrono::system_clock::now() - tpWallBefore;
    const auto monoElapsed = std::chrono::steady_clock::now() - tpMonoBefore;
    EXPECT_LE(std::chrono::abs(std::chrono::duration_cast<std::chrono::milliseconds>(wallElapsed - monoElapsed)).count(),
              1000)
        << "the host clock moved";
    EXPECT_EQ(QTA_ERR_PARAM, QTA_SystimeGet(nullptr));
}

// The clock is first set to a known good time, so that a refused time which still changed it would
// be seen in the date.
TEST(BoardClockTest, BadTimesAreRefusedAndTheClockKept)
{
    SysTime set = Make(2031, 7, 8, 9, 10, 11, 0);
    ASSERT_EQ(QTA_OK, QTA_SystimeSet(&set));
    for (SysTime bad : {Make(1969, 12, 31, 23, 59, 59), Make(2070, 1, 1), Make(2024, 13, 1), Make(2023, 2, 29),
                        Make(2024, 1, 1, 24, 0, 0), Make(2024, 1, 0)}) {
        EXPECT_EQ(QTA_ERR_PARAM, QTA_SystimeSet(&bad)) << Show(bad);
    }
    EXPECT_EQ(QTA_ERR_PARAM, QTA_SystimeSet(nullptr));
    SysTime got = BoardNow();
    // Only the date is compared, because the clock keeps running. Starting at 09:10:11 leaves
    // almost 15 hours of virtual time before the day changes.
    EXPECT_EQ(2031, got.u16Year) << Show(got);
    EXPECT_EQ(7, got.u8Month) << Show(got);
    EXPECT_EQ(8, got.u8Day) << Show(got);
}

/* ---- zone offset and daylight saving ---- */

/* Host zone rules under TZ, restored afterwards. */
class HostZone {
public:
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // after setenv. TZ belongs to the whole process, so host local time follows this zone for as
    // long as the object lives.
    explicit HostZone(const char *pszZone)
    {
        const char *pszOld = getenv("TZ");
        m_bHadOld = (pszOld != nullptr);
        if (m_bHadOld) {
            m_old = pszOld;
        }
        // The C library does not report an unknown zone and simply falls back to UTC. Looking for
        // the zone file first lets callers leave out comparisons that would mean nothing.
        m_bHave = access(("/usr/share/zoneinfo/" + std::string(pszZone)).c_str(), R_OK) == 0;
        setenv("TZ", pszZone, 1);
        // localtime_r need not read TZ again by itself, so a change takes effect for certain only
        // after tzset.
        tzset();
    }
    ~HostZone()
    {
        // A variable that was not set is removed again, not left empty, since an empty TZ means
        // UTC while a missing one means the system's default zone.
        if (m_bHadOld) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    bool Have() const { return m_bHave; }
    // Gives the right answer only while this object is the one that last changed TZ, and follows
    // the zone's rules only when Have() is true.
    tm Local(s64 s64Utc) const
    {
        time_t tt = static_cast<time_t>(s64Utc);
        tm t{};
        localtime_r(&tt, &t);
        return t;
    }

private:
    bool m_bHave = false;
    bool m_bHadOld = false;
    std::string m_old;
};

// One end of a daylight-saving period. As the tests use it, type 0 is the fixed day u8Day, type 2
// counts u8Week weekdays forward from the first of the month, and type 3 counts them back from
// u8Day. Weekday 0 is Sunday. The hour is read on the local clock in force just before the switch.
struct SwitchRule {
    u8 u8Month;
    u8 u8Day;
    u8 u8Hour;
    u16 u16Type;
    u8 u8Week;
    u8 u8Weekday;
};

TzDstInfo MakeRule(const char *pszName, SwitchRule start, SwitchRule end, u32 u32Shift = 3600)
{
    TzDstInfo rule{};
    // Without a name szName stays empty, which the tests use for a rule that must have no effect.
    if (pszName != nullptr) {
        snprintf(rule.szName, sizeof(rule.szName), "%s", pszName);
    }
    // The years 2000 and 2099 bound the years in which the rule holds; the rest describes the
    // yearly switch. The day may not exist, such as 31 April, and Make passes it on unchanged.
    rule.stStart = Make(2000, start.u8Month, start.u8Day, start.u8Hour);
    rule.stEnd = Make(2099, end.u8Month, end.u8Day, end.u8Hour);
    rule.u32Shift = u32Shift;
    rule.u16StartType = start.u16Type;
    rule.u16EndType = end.u16Type;
    rule.u8StartWeek = start.u8Week;
    rule.u8StartWeekday = start.u8Weekday;
    rule.u8EndWeek = end.u8Week;
    rule.u8EndWeekday = end.u8Weekday;
    return rule;
}

// Both instants are in UTC. In a southern zone the end comes before the start within the same
// year, so users must not assume their order.
struct YearSwitches {
    u16 u16Year;
    SysTime stStartUtc;   /* first instant of daylight saving */
    SysTime stEndUtc;     /* first instant of standard time again */
};

// s32West is the number of seconds to add to local standard time to reach UTC, so it is positive
// west of Greenwich: 18000 for New York, -36000 for Sydney.
struct ZoneCase {
    const char *pszZone;
    s32 s32West;
    SwitchRule start;
    SwitchRule end;
    std::vector<YearSwitches> years;
};

/* The switching instants are worked out by hand from the zones' published rules. */
const std::vector<ZoneCase> &Zones()
{
    // Other tests pick zones by position: 0 London, 1 New York, 2 Sydney, 3 Berlin. New entries
    // therefore belong at the end. As an example, New York leaves daylight saving at 02:00 local
    // time, which is 4 hours behind UTC, giving 06:00 UTC. Sydney starts at 02:00 standard time,
    // 10 hours ahead, giving 16:00 UTC on the day before.
    static const std::vector<ZoneCase> s_zones = {
        {"Europe/London", 0, {3, 31, 1, 3, 1, 0}, {10, 31, 2, 3, 1, 0},
         {{2024, Make(2024, 3, 31, 1), Make(2024, 10, 27, 1)},
          {2025, Make(2025, 3, 30, 1), Make(2025, 10, 26, 1)},
          {2030, Make(2030, 3, 31, 1), Make(2030, 10, 27, 1)}}},
        {"America/New_York", 18000, {3, 1, 2, 2, 2, 0}, {11, 1, 2, 2, 1, 0},
         {{2024, Make(2024, 3, 10, 7), Make(2024, 11, 3, 6)},
          {2025, Make(2025, 3, 9, 7), Make(2025, 11, 2, 6)},
          {2030, Make(2030, 3, 10, 7), Make(2030, 11, 3, 6)}}},
        {"Australia/Sydney", -36000, {10, 1, 2, 2, 1, 0}, {4, 1, 3, 2, 1, 0},
         {{2024, Make(2024, 10, 5, 16), Make(2024, 4, 6, 16)},
          {2025, Make(2025, 10, 4, 16), Make(2025, 4, 5, 16)},
          {2030, Make(2030, 10, 5, 16), Make(2030, 4, 6, 16)}}},
        {"Europe/Berlin", -3600, {3, 31, 2, 3, 1, 0}, {10, 31, 3, 3, 1, 0},
         {{2024, Make(2024, 3, 31, 1), Make(2024, 10, 27, 1)},
          {2025, Make(2025, 3, 30, 1), Make(2025, 10, 26, 1)},
          {2030, Make(2030, 3, 31, 1), Make(2030, 10, 27, 1)}}},
    };
    return s_zones;
}

SysTime ToSysTime(s64 s64Seconds)
{
    tm h = HostGm(s64Seconds);
    SysTime t = Make(static_cast<u16>(h.tm_year + 1900), static_cast<u8>(h.tm_mon + 1), static_cast<u8>(h.tm_mday),
                     static_cast<u8>(h.tm_hour), static_cast<u8>(h.tm_min), static_cast<u8>(h.tm_sec));
    t.u8Week = static_cast<u8>(h.tm_wday);
    return t;
}

// The 250 milliseconds show on every call that the fraction passes through the conversion
// unchanged. The zone and rule are those last installed on the board.
SysTime ToLocal(s64 s64Utc)
{
    SysTime gmt = ToSysTime(s64Utc);
    gmt.u32MilliSec = 250;
    SysTime local{};
    EXPECT_EQ(QTA_OK, QTA_TzGmt2LocalTime(&gmt, &local)) << Show(gmt);
    EXPECT_EQ(250u, local.u32MilliSec);
    return local;
}

// Returns whole seconds, so the milliseconds are compared before they are dropped.
s64 ToGmt(const SysTime &local)
{
    SysTime gmt{};
    EXPECT_EQ(QTA_OK, QTA_TzLocalTime2Gmt(&local, &gmt)) << Show(local);
    EXPECT_EQ(local.u32MilliSec, gmt.u32MilliSec);
    return HostSeconds(gmt);
}

// The offset and the rule are board-wide settings that outlast a test. Clearing them before and
// after each one keeps the tests independent of their order and leaves UTC for whatever runs next.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // An all-zero rule has no name and no shift, and that is how daylight saving is turned
        // off.
        TzDstInfo none{};
        EXPECT_EQ(QTA_OK, QTA_TzOffsetSet(0));
        EXPECT_EQ(QTA_OK, QTA_TzDstInfoSet(&none));
    }
    // A failing ASSERT leaves only this function and the calling test goes on. The offset must be
    // set along with the rule, because the hours of the rule are local hours.
    static void Install(const ZoneCase &zone)
    {
        ASSERT_EQ(QTA_OK, QTA_TzOffsetSet(zone.s32West));
        TzDstInfo rule = MakeRule(zone.pszZone, zone.start, zone.end);
        ASSERT_EQ(QTA_OK, QTA_TzDstInfoSet(&rule));
    }
};

TEST_F(TimeZoneTest, OffsetShiftsLocalTime)
{
    const s64 s64Utc = HostSeconds(Make(2025, 1, 1, 2, 30, 0));
    // Besides whole hours the list has offsets of 5:30 and 12:45 east and the two limits of 56
    // hours. At 18000 the local time falls in the previous year: 02:30 on 1 January 2025 becomes
    // 21:30 on 31 December 2024.
    for (s32 s32West : {0, 18000, -19800, -45900, 36000, 201600, -201600}) {
        ASSERT_EQ(QTA_OK, QTA_TzOffsetSet(s32West)) << s32West;
        SysTime local = ToLocal(s64Utc);
        EXPECT_TRUE(SameFields(local, HostGm(s64Utc - s32West))) << s32West << ": " << Show(local);
        EXPECT_EQ(s64Utc, ToGmt(local)) << s32West;
    }
    /* out of range: refused, the last offset stays */
    ASSERT_EQ(QTA_OK, QTA_TzOffsetSet(-19800));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzOffsetSet(201601));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzOffsetSet(-201601));
    // The local time must still be 5:30 ahead, which shows that neither refused value replaced the
    // last good offset.
    EXPECT_TRUE(SameFields(ToLocal(s64Utc), HostGm(s64Utc + 19800)));
}

TEST_F(TimeZoneTest, DaylightSavingSwitchesLikeTheHostZones)
{
    for (const ZoneCase &zone : Zones()) {
        SCOPED_TRACE(zone.pszZone);
        Install(zone);
        HostZone host(zone.pszZone);
        // The sign is turned round here: the board counts seconds west, while the probes add
        // seconds east to UTC.
        const s64 s64StdEast = -zone.s32West;
        const s64 s64DstEast = s64StdEast + 3600;
        for (const YearSwitches &year : zone.years) {
            SCOPED_TRACE(year.u16Year);
            const s64 s64Start = HostSeconds(year.stStartUtc);
            const s64 s64End = HostSeconds(year.stEndUtc);
            // Each switch is probed one second before and exactly at its instant, so a switch that
            // is early or late by a single second fails.
            struct Probe {
                s64 s64Utc;
                s64 s64East;
            } const probes[] = {
                {s64Start - 1, s64StdEast}, {s64Start, s64DstEast},
                {s64End - 1, s64DstEast},   {s64End, s64StdEast},
            };
            for (const Probe &p : probes) {
                SysTime local = ToLocal(p.s64Utc);
                EXPECT_TRUE(SameFields(local, HostGm(p.s64Utc + p.s64East)))
                    << "UTC " << Show(HostGm(p.s64Utc)) << " gave " << Show(local);
                // The hand-computed result has been checked already. The host's zone file is a
                // second, independent opinion when it is there.
                if (host.Have()) {
                    EXPECT_TRUE(SameFields(local, host.Local(p.s64Utc)))
                        << "UTC " << Show(HostGm(p.s64Utc)) << " gave " << Show(local) << ", the host "
                        << Show(host.Local(p.s64Utc));
                }
            }
            if (!host.Have()) {
                continue;
            }
            /* the whole year against the host's rules */
            u32 u32Mismatches = 0;
            const s64 s64From = HostSeconds(Make(year.u16Year, 1, 1));
            const s64 s64To = HostSeconds(Make(static_cast<u16>(year.u16Year + 1), 1, 1));
            // The step is 12034 seconds, which does not divide a day, so the samples drift through
            // all hours of the day over the year.
            for (s64 s64Utc = s64From; s64Utc < s64To; s64Utc += 3 * 3600 + 1234) {
                SysTime local = ToLocal(s64Utc);
                tm expect = host.Local(s64Utc);
                if (!SameFields(local, expect) && ++u32Mismatches <= 5) {
                    ADD_FAILURE() << "UTC " << Show(HostGm(s64Utc)) << " gave " << Show(local) << ", the host "
                                  << Show(expect);
                }
            }
            EXPECT_EQ(0u, u32Mismatches);
        }
    }
}

TEST_F(TimeZoneTest, LocalToGmtInvertsOutsideTheRepeatedHour)
{
    for (const ZoneCase &zone : Zones()) {
        SCOPED_TRACE(zone.pszZone);
        Install(zone);
        for (const YearSwitches &year : zone.years) {
            SCOPED_TRACE(year.u16Year);
            const s64 s64Start = HostSeconds(year.stStartUtc);
            const s64 s64End = HostSeconds(year.stEndUtc);
            std::vector<s64> samples;
            const s64 s64From = HostSeconds(Make(year.u16Year, 1, 1));
            const s64 s64To = HostSeconds(Make(static_cast<u16>(year.u16Year + 1), 1, 1));
            for (s64 s64Utc = s64From; s64Utc < s64To; s64Utc += 37 * 60) {
                samples.push_back(s64Utc);
            }
            // Around each switch every minute within two hours is sampled, on top of the coarse
            // 37-minute steps over the year, which could pass over an edge.
            for (s64 s64Switch : {s64Start, s64End}) {
                for (s64 s64D = -7200; s64D <= 7200; s64D += 60) {
                    samples.push_back(s64Switch + s64D);
                }
                for (s64 s64D = -3; s64D <= 3; ++s64D) {
                    samples.push_back(s64Switch + s64D);
                    // One hour after the end of daylight saving the repeated hour is over, so the
                    // seconds on both sides of that point are needed too.
                    samples.push_back(s64Switch + 3600 + s64D);
                }
            }
            u32 u32Mismatches = 0;
            for (s64 s64Utc : samples) {
                /* the local hour after the end of daylight saving is read as the earlier, daylight, one */
                bool bRepeated = s64Utc >= s64End && s64Utc < s64End + 3600;
                // In London on 27 October 2024, 00:30 and 01:30 UTC both read 01:30 on the local
                // clock. The way back gives 00:30 for both, an hour less than the second one
                // started from.
                s64 s64Expect = bRepeated ? s64Utc - 3600 : s64Utc;
                s64 s64Back = ToGmt(ToLocal(s64Utc));
                if (s64Back != s64Expect && ++u32Mismatches <= 5) {
                    ADD_FAILURE() << "UTC " << Show(HostGm(s64Utc)) << " -> local " << Show(ToLocal(s64Utc))
                                  << " -> UTC " << Show(HostGm(s64Back));
                }
            }
            EXPECT_EQ(0u, u32Mismatches);
        }
    }
}

TEST_F(TimeZoneTest, RuleDaysCountForwardFromTheFirstAndBackFromTheGivenDay)
{
    /* UTC zone, daylight saving from the rule's start to 1 December */
    const SwitchRule end = {12, 1, 0, 0, 0, 0};
    // A fifth Sunday means the last one when the month has only four: February 2025 has Sundays on
    // 2, 9, 16 and 23, so the 23rd is expected. Counting back starts at the given day, or at the
    // month's end when that day does not exist, so 31 April leads to Sunday 27 April 2025.
    struct Case {
        const char *pszWhat;
        SwitchRule start;
        SysTime expectUtc;   /* worked out on a calendar */
    } const cases[] = {
        {"fifth Sunday of a month with four", {2, 1, 1, 2, 5, 0}, Make(2025, 2, 23, 1)},
        {"fifth Sunday of a leap February with four", {2, 1, 1, 2, 5, 0}, Make(2024, 2, 25, 1)},
        {"fifth Sunday of a month with five", {3, 1, 1, 2, 5, 0}, Make(2025, 3, 30, 1)},
        {"first Saturday, on the 1st", {3, 1, 1, 2, 1, 6}, Make(2025, 3, 1, 1)},
        {"Sunday on or before the 24th", {3, 24, 1, 3, 1, 0}, Make(2025, 3, 23, 1)},
        {"second Sunday back from the 24th", {3, 24, 1, 3, 2, 0}, Make(2025, 3, 16, 1)},
        {"last Sunday of April given as the 31st", {4, 31, 1, 3, 1, 0}, Make(2025, 4, 27, 1)},
        {"a fixed day", {3, 15, 1, 0, 0, 0}, Make(2025, 3, 15, 1)},
    };
    ASSERT_EQ(QTA_OK, QTA_TzOffsetSet(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        TzDstInfo rule = MakeRule("rule", c.start, end);
        ASSERT_EQ(QTA_OK, QTA_TzDstInfoSet(&rule));
        // With a zone offset of 0 the hour in the rule is also the hour in UTC, so the expected
        // instant needs no conversion.
        const s64 s64Start = HostSeconds(c.expectUtc);
        SysTime before = ToLocal(s64Start - 1);
        EXPECT_TRUE(SameFields(before, HostGm(s64Start - 1))) << "daylight saving began early: " << Show(before);
        SysTime after = ToLocal(s64Start);
        EXPECT_TRUE(SameFields(after, HostGm(s64Start + 3600))) << "daylight saving did not begin: " << Show(after);
    }
}

TEST_F(TimeZoneTest, LocalTimeInTheSkippedHourIsReadAsStandardTime)
{
    // These local times are ones the clock jumps over. They are converted with the standard
    // offset: 02:30 in New York on 9 March 2025 becomes 02:30 + 5 h = 07:30 UTC. The Berlin entry
    // is the very first skipped instant and lands exactly on the switch.
    struct Case {
        size_t zZone;
        SysTime local;
        SysTime expectUtc;
    } const cases[] = {
        {0, Make(2025, 3, 30, 1, 30, 0), Make(2025, 3, 30, 1, 30, 0)},
        {1, Make(2025, 3, 9, 2, 30, 0), Make(2025, 3, 9, 7, 30, 0)},
        {2, Make(2025, 10, 5, 2, 30, 0), Make(2025, 10, 4, 16, 30, 0)},
        {3, Make(2025, 3, 30, 2, 0, 0), Make(2025, 3, 30, 1, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Zones()[c.zZone].pszZone);
        Install(Zones()[c.zZone]);
        EXPECT_EQ(HostSeconds(c.expectUtc), ToGmt(c.local));
    }
}

TEST_F(TimeZoneTest, RuleWithoutNameOrShiftOrOutsideItsYearsHasNoDaylightSaving)
{
    const ZoneCase &london = Zones()[0];
    Install(london);
    const s64 s64Summer = HostSeconds(Make(2025, 7, 1, 12, 0, 0));
    // Proves first that the London rule does shift this instant, so the 12 expected further down
    // comes from the change to the rule.
    EXPECT_EQ(13, ToLocal(s64Summer).u8Hour);

    TzDstInfo unnamed = MakeRule(nullptr, london.start, london.end);
    ASSERT_EQ(QTA_OK, QTA_TzDstInfoSet(&unnamed));
    EXPECT_EQ(12, ToLocal(s64Summer).u8Hour) << "an unnamed rule switched daylight saving on";
    EXPECT_EQ(s64Summer, ToGmt(ToLocal(s64Summer)));

    // This rule has a name, so only the shift of zero can keep the hour at 12.
    TzDstInfo noShift = MakeRule("Europe/London", london.start, london.end, 0);
    ASSERT_EQ(QTA_OK, QTA_TzDstInfoSet(&noShift));
    EXPECT_EQ(12, ToLocal(s64Summer).u8Hour);

    /* the rule holds for the years 2000..2099 */
    Install(london);
    // The years on both sides of each limit are tried. The zone conversion takes 2099 and 2100,
    // although the conversion to seconds ends at 2069.
    struct Case {
        u16 u16Year;
        u8 u8ExpectHour;
    } const cases[] = {{1999, 12}, {2000, 13}, {2099, 13}, {2100, 12}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.u8ExpectHour, ToLocal(HostSeconds(Make(c.u16Year, 7, 1, 12, 0, 0))).u8Hour) << c.u16Year;
    }
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzDstInfoSet(nullptr));
}

TEST_F(TimeZoneTest, BadTimesAreRefused)
{
    // Every call below shares this output record. It must still hold the year 2001 at the end, so
    // no refused call may write a date to it.
    SysTime out = Make(2001, 1, 1);
    for (SysTime bad : {Make(2024, 13, 1), Make(2024, 2, 30), Make(2024, 1, 1, 24), Make(1969, 12, 31)}) {
        EXPECT_EQ(QTA_ERR_PARAM, QTA_TzGmt2LocalTime(&bad, &out)) << Show(bad);
        EXPECT_EQ(QTA_ERR_PARAM, QTA_TzLocalTime2Gmt(&bad, &out)) << Show(bad);
    }
    SysTime good = Make(2024, 1, 1);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzGmt2LocalTime(&good, nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzGmt2LocalTime(nullptr, &out));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzLocalTime2Gmt(&good, nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzLocalTime2Gmt(nullptr, &out));
    EXPECT_EQ(2001, out.u16Year);
}

u32 NowIsDst()
{
    // The start value is neither 0 nor 1, so a call that succeeds without writing an answer cannot
    // pass for a valid one.
    u32 u32IsDst = 0xFFu;
    EXPECT_EQ(QTA_OK, QTA_TzNowIsDst(&u32IsDst));
    return u32IsDst;
}

TEST_F(TimeZoneTest, NowIsDstFollowsTheBoardClock)
{
    // The wait for the switch further down runs on virtual time: 30 virtual seconds take about 0.3
    // host seconds at scale 100, but would take far longer at a slower scale.
    ASSERT_EQ(kTimeScale, SIM_TimeScale());
    // The board clock is set in UTC. The New York entries lie on both sides of the end at 06:00
    // UTC. The second one, 06:30, is 01:30 local time in the repeated hour, so the answer has to
    // come from UTC, as the local time alone would be ambiguous.
    struct Case {
        size_t zZone;
        SysTime utc;
        u32 u32Expect;
    } const cases[] = {
        {0, Make(2025, 7, 1, 12), 1},  {0, Make(2025, 12, 1, 12), 0},
        {2, Make(2025, 7, 1, 12), 0},  {2, Make(2025, 12, 1, 12), 1},
        {1, Make(2030, 11, 3, 5, 0), 1}, {1, Make(2030, 11, 3, 6, 30), 0},
    };
    for (const Case &c : cases) {
        Install(Zones()[c.zZone]);
        ASSERT_EQ(QTA_OK, QTA_SystimeSet(&c.utc));
        EXPECT_EQ(c.u32Expect, NowIsDst()) << Zones()[c.zZone].pszZone << " " << Show(c.utc);
    }
    /* the board clock runs into summer time: 30 virtual seconds before the switch */
    Install(Zones()[0]);
    SysTime justBefore = Make(2025, 3, 30, 0, 59, 30);
    ASSERT_EQ(QTA_OK, QTA_SystimeSet(&justBefore));
    // Must be asked within the 30 virtual seconds before the switch, so it comes straight after
    // the clock is set.
    EXPECT_EQ(0u, NowIsDst());
    EXPECT_TRUE(Eventually([]() { return NowIsDst() == 1; }));
    SysTime now = BoardNow();
    // Confirms that the flag changed because the clock really reached 01:00 UTC and not ahead of
    // it.
    EXPECT_GE(HostSeconds(now), HostSeconds(Make(2025, 3, 30, 1, 0, 0))) << Show(now);

    TzDstInfo none{};
    ASSERT_EQ(QTA_OK, QTA_TzDstInfoSet(&none));
    // The clock still stands in the summer period, so the 0 can only come from the removed rule.
    EXPECT_EQ(0u, NowIsDst());
    EXPECT_EQ(QTA_ERR_PARAM, QTA_TzNowIsDst(nullptr));
}

}  // namespace
