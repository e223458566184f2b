/*
 * The group's control: the hold modes entered and left (ten interruptions,
 * thirty on/off cycles a day, a fault lock), manual mode, the test runs that
 * shorten the day and end themselves, and the battery check's thresholds.
 */
#include <gtest/gtest.h>

#include "dormant_site.h"
#include "psu_dormant_manager.h"

namespace {

using dormtest::Bits;
using dormtest::DormantSite;

// Adds two stepping helpers to the site fixture. Each test builds a site with StandardSite, writes
// equipment signals through Set or SetF and then checks the group's hold mode, its counters or the
// commands recorded in m_sets. Time passes only through Cycle, one call standing for 2 s, so
// durations are checked as numbers of cycles.
class DormantGroupTest : public DormantSite {
protected:
    /* cycles until the predicate holds, at most u32Limit */
    template <typename F>
    u32 CyclesUntil(u32 u32Limit, F fnDone)
    {
        // The predicate is tested only after a cycle has run, so a condition that already holds
        // still costs one cycle and gives 1.
        for (u32 i = 1; i <= u32Limit; ++i) {
            Cycle();
            if (fnDone()) {
                return i;
            }
        }
        // 0 means the limit ran out, never "at once". Callers assert against 0 or rely on a lower
        // bound above it.
        return 0;
    }
    /* one interruption: a system condition comes for a cycle and goes */
    void Interruption()
    {
        // The signal is left at 0 again, so the next call produces a fresh rise. One interruption
        // takes two cycles, ten take twenty.
        Set(1, 0x1120, 1);
        Cycle();
        Set(1, 0x1120, 0);
        Cycle();
    }
};

TEST_F(DormantGroupTest, ManualModeLeavesDormantAsleepAndAutomaticWakesAll)
{
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    // Four rectifiers of 50 with a load setting of 20 leave one running, so three asleep is the
    // final state to wait for.
    ASSERT_NE(0u, CyclesUntil(200, [this] { return SleepingCount() == 3; }));
    Set(1, 0x2101, 1);
    Cycles(5);
    EXPECT_EQ(3u, SleepingCount()) << "switching to manual leaves them asleep";
    EXPECT_EQ(0u, Get(3, 0x2016)) << "but dormancy is not active";
    Cycles(20);
    EXPECT_EQ(3u, SleepingCount()) << "and nothing is switched in manual mode";
    Set(1, 0x2101, 0);
    // No cycle runs between the Set and this check: the wake has to come from handling the new
    // value, not from the next tick.
    EXPECT_EQ(0u, SleepingCount()) << "back to automatic wakes all";
}

TEST_F(DormantGroupTest, TenInterruptionsEnterTheStopPeriodUntilItsDuration)
{
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    SetF(3, 0x200C, 0.5f);   /* half an hour: 900 cycles */
    // The first tick only resubscribes and the group runs from the second, so two cycles bring it
    // into operation before interruptions are counted.
    Cycles(2);
    for (int i = 0; i < 9; ++i) {
        Interruption();
    }
    EXPECT_EQ(9u, Group()->InterruptionsToday());
    EXPECT_EQ(0u, Group()->HoldMode());
    Interruption();
    Cycle();
    EXPECT_EQ(GRP_MODE_STOP, Group()->HoldMode());
    // Entering the stop period consumes the count; another ten interruptions would be needed
    // afterwards.
    EXPECT_EQ(0u, Group()->InterruptionsToday());
    /* held off: nothing sleeps for the stop duration */
    const u32 u32Left = CyclesUntil(1000, [this] { return Group()->HoldMode() == GRP_MODE_NORMAL; });
    // Nominally 0.5 h = 1800 s = 900 cycles, with a small margin for where the count starts. A
    // timeout would give 0 and fail here too.
    EXPECT_GE(u32Left, 895u);
    EXPECT_LE(u32Left, 901u);
    EXPECT_EQ(0u, SleepingCount());
    EXPECT_NE(0u, CyclesUntil(100, [this] { return SleepingCount() == 1; })) << "after it, the load decides again";
}

TEST_F(DormantGroupTest, ThirtyOnOffCyclesADayLockSwitchingForADay)
{
    StandardSite({50, 50, 50, 50}, {});
    AcceptanceSettings(190.0f);   /* the load needs every rectifier: none is put to sleep */
    Set(3, 0x2032, 120);
    Set(3, 0x2031, 2);            /* a day of 144 s: 72 cycles */
    // The test writes the on/off status of 101 itself from here on, so the site's own
    // confirmations are turned off.
    m_bConfirm = false;
    Cycle();
    // Odd steps write 1 and even ones 0, so every step is a change: 59 here, and the write of 0
    // after the loop is the sixtieth, completing thirty on/off pairs.
    for (u32 i = 1; i <= 59; ++i) {
        Set(101, 0x1009, i % 2);
        Cycle();
        ASSERT_EQ(GRP_MODE_NORMAL, Group()->HoldMode()) << i;
    }
    Set(101, 0x1009, 0);
    Cycle();
    EXPECT_EQ(GRP_MODE_SWITCH_LOCK, Group()->HoldMode());
    EXPECT_EQ(0u, Psu(101)->ChangesToday()) << "sixty changes restart the count";
    const u32 u32Left = CyclesUntil(100, [this] { return Group()->HoldMode() == GRP_MODE_NORMAL; });
    // The lock lasts one shortened day, 144 s / 2 s = 72 cycles.
    EXPECT_GE(u32Left, 70u);
    EXPECT_LE(u32Left, 73u);
}

TEST_F(DormantGroupTest, AFaultOfADormantRectifierWakesItAndLocksForAnHour)
{
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    Set(3, 0x2032, 120);
    Set(3, 0x2031, 1);            /* factor 60: the hour of the lock is 30 cycles */
    // 102 has the longest run time and is put to sleep first. Waiting for its status 0x1009 makes
    // sure it really is off before the fault is raised.
    ASSERT_NE(0u, CyclesUntil(200, [this] { return Get(102, 0x1009) == 1; }));
    Cycle();
    Set(102, 0x1030, 1);
    Cycle();
    EXPECT_EQ(GRP_MODE_FAULT_LOCK, Group()->HoldMode());
    EXPECT_EQ(0u, Get(102, 0x2003)) << "woken";
    EXPECT_EQ(1u, Get(102, 0x2007)) << "fault hold set";
    EXPECT_GE(CountInLog("Flt "), 1u);
    const u32 u32Left = CyclesUntil(40, [this] { return Group()->HoldMode() == GRP_MODE_NORMAL; });
    EXPECT_GE(u32Left, 28u);
    EXPECT_LE(u32Left, 31u);
    EXPECT_EQ(1u, Get(102, 0x2007));
    /* the hold flag goes after 91 cycles of the rectifier's run */
    const u32 u32Hold = CyclesUntil(100, [this] { return Get(102, 0x2007) == 0; });
    // The second wait starts where the first stopped, so the sum counts from the fault: with 30
    // cycles of lock, about 61 more remain of the 91. The flag outlives the group's lock.
    EXPECT_GE(u32Left + u32Hold, 89u);
    EXPECT_LE(u32Left + u32Hold, 93u);
}

TEST_F(DormantGroupTest, ATwentyMinuteTestRunAtMultipleThreeEndsItselfAndWritesZero)
{
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    Set(3, 0x2032, 20);
    Cycles(5);
    // The duration in 0x2032 alone does not shorten the day; that takes the multiple in 0x2031.
    EXPECT_EQ(PSUDOR_DAY_S * 1000u / 2000u, PsuDormant_DayCycles());
    const u32 u32Start = m_u32Cycle;
    Set(3, 0x2031, 3);
    Cycle();
    EXPECT_EQ(30u, PsuDormant_DayCycles()) << "a day of 60 s";
    /* the day restarts the count of interruptions */
    Interruption();
    EXPECT_EQ(1u, Group()->InterruptionsToday());
    // 31 cycles are one more than the day of 30, so a day boundary falls within them wherever the
    // day began.
    Cycles(31);
    EXPECT_EQ(0u, Group()->InterruptionsToday());
    const u32 u32End = CyclesUntil(700, [this] { return Get(3, 0x2031) == 0; });
    ASSERT_NE(0u, u32End);
    const u32 u32Ran = m_u32Cycle - u32Start;
    // The run's length is not scaled by the multiple: 20 x 60 s / 2 s = 600 cycles, although 1440
    // times shorter days pass meanwhile.
    EXPECT_GE(u32Ran, 600u) << "20 real minutes of 2 s cycles";
    EXPECT_LE(u32Ran, 602u);
    const std::vector<dormtest::SetRecord> sets = SetsOf(0x2031);
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(0u, sets.front().u32Value);
    EXPECT_EQ(3u, sets.front().u16EquipId);
    Cycle();
    EXPECT_EQ(PSUDOR_DAY_S * 1000u / 2000u, PsuDormant_DayCycles()) << "back to real days";
}

TEST_F(DormantGroupTest, ARotationAfterTheCirculationPeriodWakesTheDormantForItsHold)
{
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    Set(3, 0x200F, 1);            /* one day */
    Set(3, 0x2032, 120);
    Set(3, 0x2031, 3);            /* a day of 30 cycles; the hold of 3600 / 1440 = 2 cycles */
    Cycle();
    ASSERT_NE(0u, CyclesUntil(40, [this] { return Group()->HoldMode() == GRP_MODE_ROTATION; }));
    EXPECT_EQ(1u, Group()->RotationCounter()) << "restarted, and counted at the end of the cycle";
    const u32 u32Left = CyclesUntil(10, [this] { return Group()->HoldMode() == GRP_MODE_NORMAL; });
    EXPECT_GE(u32Left, 1u);
    EXPECT_LE(u32Left, 3u);
    /* a rotation with a rectifier asleep wakes it */
    ASSERT_NE(0u, CyclesUntil(40, [this] { return SleepingCount() >= 1; }));
    ASSERT_NE(0u, CyclesUntil(40, [this] { return Group()->HoldMode() == GRP_MODE_ROTATION; }));
    // Checked in the very cycle in which the rotation mode is first seen, so the wake belongs to
    // entering the mode.
    EXPECT_EQ(0u, SleepingCount());
}

TEST_F(DormantGroupTest, BatteryCheckThresholdsAndSettling)
{
    StandardSite({50, 50}, {});
    struct Case {
        const char *pszName;
        u32 u32Shunt;      /* bits of 0x200E */
        float fCurrent;
        float fBus;
        u32 u32Duration;   /* 0x200F of the difference equipment */
        u32 u32Calls;
        u16 u16Expected;
    };
    const u32 kInvalid = 0xFFFFFFFFu;
    // Results: 1 stops dormancy, 0 is settled, 3 is still settling. For 300 the limit is 300 x
    // 0.02 = 6 A, so 7 A held for 60 s / 2 s = 30 calls gives 1. For 100 the product is only 2 A
    // and the 5 A minimum applies. The cases with 40 calls run past 30 to show that neither
    // counter completes.
    const Case kCases[] = {
        {"charging above R x 0.02 for the check duration", Bits(300.0f), 7.0f, 53.5f, 60, 30, 1},
        {"one cycle short", Bits(300.0f), 7.0f, 53.5f, 60, 29, 3},
        {"small shunt: at least 5 A", Bits(100.0f), 5.5f, 53.5f, 60, 30, 1},
        {"small shunt: 4.5 A neither stops nor settles", Bits(100.0f), 4.5f, 53.5f, 60, 40, 3},
        {"small shunt: 3.5 A settles", Bits(100.0f), 3.5f, 53.5f, 60, 30, 0},
        {"invalid rating: thresholds of slots 33 and 34 (0)", kInvalid, 0.1f, 53.5f, 60, 30, 1},
        {"settled after 30 quiet cycles", Bits(300.0f), 0.0f, 53.5f, 60, 30, 0},
        {"29 quiet cycles: still settling", Bits(300.0f), 0.0f, 53.5f, 60, 29, 3},
        {"discharging with the bus voltage up", Bits(300.0f), -5.0f, 53.5f, 60, 40, 3},
        {"discharging with the bus 1 V below the manual voltage", Bits(300.0f), -5.0f, 52.0f, 60, 30, 1},
        {"duration 0 counts as 60", Bits(300.0f), 7.0f, 53.5f, 0, 30, 1},
        {"duration 20: 10 cycles", Bits(300.0f), 7.0f, 53.5f, 20, 10, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Set(81, 0x200E, c.u32Shunt);
        SetF(81, 0x100D, c.fCurrent);
        SetF(1, 0x1451, c.fBus);
        Set(81, 0x200F, c.u32Duration);
        /* a quiet current between the cases clears the counters */
        SetF(81, 0x100D, 0.0f);
        (void)Group()->CheckBattery();
        Group()->ClearCounters();
        SetF(81, 0x100D, c.fCurrent);
        u16 u16Result = 0xFF;
        // CheckBattery is called directly, each call counting as one cycle; only the last result
        // matters.
        for (u32 i = 0; i < c.u32Calls; ++i) {
            u16Result = Group()->CheckBattery();
        }
        EXPECT_EQ(c.u16Expected, u16Result);
    }
}

TEST_F(DormantGroupTest, ConditionsInTheirOrder)
{
    StandardSite({50, 50}, {});
    AcceptanceSettings(20.0f);
    struct Case {
        const char *pszName;
        std::vector<std::tuple<u16, u16, u32>> values;   /* equipment, signal, value */
        u16 u16Expected;
    };
    const Case kCases[] = {
        {"nothing wrong, no battery needed", {}, 0},
        {"current limit below 100", {{3, 0x2003, Bits(99.0f)}}, 1},
        {"group condition 2", {{3, 0x1026, 2}}, 1},
        {"system condition 0x1330", {{1, 0x1330, 1}}, 1},
        {"battery pair ignored without battery need", {{81, 0x200C, 0}}, 0},
        {"battery pair with battery need", {{3, 0x2033, 1}, {81, 0x200C, 2}}, 1},
        {"battery fault state 2", {{3, 0x2033, 1}, {81, 0x100F, 2}}, 1},
        {"battery absent", {{3, 0x2033, 1}, {81, 0x200D, 0}}, 1},
        {"battery needed and fine: settling", {{3, 0x2033, 1}}, 3},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        for (const auto &v : c.values) {
            Set(std::get<0>(v), std::get<1>(v), std::get<2>(v));
        }
        EXPECT_EQ(c.u16Expected, Group()->CheckConditions());
        /* back to the fine site */
        SetF(3, 0x2003, 121.0f);
        // Every signal a case changes must be put back here, otherwise it leaks into the following
        // cases. A new case with another signal needs its own reset.
        Set(3, 0x1026, 0);
        Set(1, 0x1330, 0);
        Set(3, 0x2033, 0);
        Set(81, 0x200C, 1);
        Set(81, 0x100F, 0);
        Set(81, 0x200D, 1);
        // Settling has to start from zero again for each case that needs the battery.
        Group()->ClearCounters();
    }
    /* mains failure wakes all at once */
    Set(101, 0x1009, 1);
    // Earlier commands are dropped, so the count below holds only those caused by the mains
    // failure: one per rectifier, without a cycle in between.
    m_sets.clear();
    Set(1, 0x1122, 1);
    EXPECT_GE(CountInLog("AC"), 1u);
    EXPECT_EQ(2u, SetsOf(0x2003).size());
}

}  // namespace
