/*
 * Period starts and period ends on the local calendar.
 */
#include <gtest/gtest.h>

#include <set>

#include "board_time.h"
#include "perf_period.h"
#include "perf_test_support.h"

namespace {

using perftest::At;

// Checks which periods end between two clock readings, where a period starts and how long it
// lasts. The expected sets follow one rule: a period has ended when its start differs between the
// two times, whichever way the clock moved. Weeks start on Sunday, and the codes are the same ones
// that select the ring files.
struct EndCase {
    const char *name;
    u32 from;
    u32 to;
    std::set<u8> ended;
};

TEST(PerfPeriod, EndedPeriodsAcrossBoundaries)
{
    // Going back from 10:29 to 10:19 stays in the quarter that began at 10:15, so 3 and 4 are
    // absent; 10:34 to 10:24 leaves the 10:30 half hour and adds both. The week-later case has
    // equal times of day, so comparing hours and minutes alone would miss it.
    const EndCase cases[] = {
        {"inside a minute", At(2026, 3, 4, 10, 1, 5), At(2026, 3, 4, 10, 1, 10), {}},
        {"minute", At(2026, 3, 4, 10, 1, 58), At(2026, 3, 4, 10, 2, 3), {0}},
        {"5 minutes", At(2026, 3, 4, 10, 4, 58), At(2026, 3, 4, 10, 5, 3), {0, 1}},
        {"15 minutes", At(2026, 3, 4, 10, 14, 58), At(2026, 3, 4, 10, 15, 3), {0, 1, 3}},
        {"30 minutes", At(2026, 3, 4, 10, 29, 58), At(2026, 3, 4, 10, 30, 3), {0, 1, 3, 4}},
        {"hour", At(2026, 3, 4, 10, 59, 58), At(2026, 3, 4, 11, 0, 3), {0, 1, 3, 4, 6}},
        {"midnight", At(2026, 3, 4, 23, 59, 58), At(2026, 3, 5, 0, 0, 3), {0, 1, 3, 4, 6, 7}},
        /* 2026-03-07 is a Saturday */
        {"Sunday", At(2026, 3, 7, 23, 59, 58), At(2026, 3, 8, 0, 0, 3), {0, 1, 3, 4, 6, 7, 11}},
        {"end of February, leap year", At(2028, 2, 29, 23, 59, 58), At(2028, 3, 1, 0, 0, 3), {0, 1, 3, 4, 6, 7, 15}},
        /* 2026-12-31 is a Thursday */
        {"new year", At(2026, 12, 31, 23, 59, 58), At(2027, 1, 1, 0, 0, 3), {0, 1, 3, 4, 6, 7, 15, 30}},
        {"back ten minutes in one slot", At(2026, 3, 4, 10, 29, 0), At(2026, 3, 4, 10, 19, 0), {0, 1}},
        {"back ten minutes over a slot", At(2026, 3, 4, 10, 34, 0), At(2026, 3, 4, 10, 24, 0), {0, 1, 3, 4}},
        {"back ten minutes over the hour", At(2026, 3, 4, 11, 4, 0), At(2026, 3, 4, 10, 54, 0), {0, 1, 3, 4, 6}},
        {"a week later to the second", At(2026, 3, 4, 10, 0, 0), At(2026, 3, 11, 10, 0, 0), {0, 1, 3, 4, 6, 7, 11}},
    };
    for (const EndCase &c : cases) {
        u8 ended[PERF_RING_CODES];
        PerfEndedPeriods(zevtest::TimeOf(c.from), zevtest::TimeOf(c.to), ended);
        std::set<u8> got;
        // The whole array is read, so the call must fill it completely, and a flag on an
        // unexpected code such as 2 fails the case too.
        for (u8 p = 0; p < PERF_RING_CODES; ++p) {
            if (ended[p]) {
                got.insert(p);
            }
        }
        EXPECT_EQ(c.ended, got) << c.name;
    }
}

TEST(PerfPeriod, StartOfThePeriodContainingATime)
{
    const u32 t = At(2028, 2, 29, 13, 47, 31);   /* a Tuesday in a leap year */
    EXPECT_EQ(At(2028, 2, 29, 13, 47, 0), PerfPeriodStart(0, t));
    EXPECT_EQ(At(2028, 2, 29, 13, 45, 0), PerfPeriodStart(1, t));
    EXPECT_EQ(At(2028, 2, 29, 13, 45, 0), PerfPeriodStart(3, t));
    EXPECT_EQ(At(2028, 2, 29, 13, 30, 0), PerfPeriodStart(4, t));
    EXPECT_EQ(At(2028, 2, 29, 13, 0, 0), PerfPeriodStart(6, t));
    EXPECT_EQ(At(2028, 2, 29, 0, 0, 0), PerfPeriodStart(7, t));
    EXPECT_EQ(At(2028, 2, 27, 0, 0, 0), PerfPeriodStart(11, t));   /* the Sunday before */
    EXPECT_EQ(At(2028, 2, 1, 0, 0, 0), PerfPeriodStart(15, t));
    EXPECT_EQ(At(2028, 1, 1, 0, 0, 0), PerfPeriodStart(30, t));
    // Code 29 has no grid: the time itself is the start, and its length is 0.
    EXPECT_EQ(t, PerfPeriodStart(29, t));
    EXPECT_EQ(At(2028, 2, 29, 13, 47, 0), PerfPeriodStart(31, t));
    // The length depends on the start passed in: code 15 gives 29 days for February 2028 but 28
    // for February 2027.
    EXPECT_EQ(29u * 86400u, PerfPeriodLength(15, At(2028, 2, 1, 0, 0, 0)));
    EXPECT_EQ(28u * 86400u, PerfPeriodLength(15, At(2027, 2, 1, 0, 0, 0)));
    EXPECT_EQ(366u * 86400u, PerfPeriodLength(30, At(2028, 1, 1, 0, 0, 0)));
    EXPECT_EQ(365u * 86400u, PerfPeriodLength(30, At(2027, 1, 1, 0, 0, 0)));
    EXPECT_EQ(0u, PerfPeriodLength(29, t));
    EXPECT_EQ(0u, PerfPeriodLength(2, t));
}

}  // namespace
