/*
 * Hibernation of the lead-acid manager: the dormancy level and its
 * hysteresis, readiness and the start, and the exits back to float charge.
 */
#include <gtest/gtest.h>

#include <string>

#include "em_batt_fixture.h"
#include "em_batt_test_cells.h"
#include "em_public.h"
#include "ivra_public.h"
#include "qta.h"

namespace embatt {
namespace {

// Base for the hibernation tests: automatic control, one string, hibernation enabled, state float
// charge. Cells are written directly and the event object is driven by hand, without the plug-in's
// tick, so a test decides exactly how many passes run.
class BattHibTest : public BattControlTest {
protected:
    void SetUp() override
    {
        BattControlTest::SetUp();
        Put(BC_CTRL_MODE, 0);
        Put(BC_RECT_COUNT, 4);
        Put(BC_RECT_OFF_COUNT, 0);
        Put(BC_CONN_STRINGS, 1);
        Put(BC_STRING_SLOTS, 1);
        Put(BC_OFF_FLAG, 0);
        Put(BC_OFF_PENDING, 0);
        Put(BC_SYS_STATUS, 0);
        Put(BC_MAINS_FAIL, 0);
        Put(BC_CUR_LIMITED, 0);
        Put(BC_HIB_EN, 1);
        // Longest stay in days, one limit for level 0 and one for level 1. Level 2 needs none here
        // because hibernation doesn't start at it.
        Put(BC_HIB_MAX_DAYS0, 30);
        Put(BC_HIB_MAX_DAYS1, 7);
        // Divisors that shorten a day and an hour for the timers. With 1 they keep their real
        // length; 8640 makes a day 86400 / 8640 = 10 s.
        Put(BC_TM_DAY, 1);
        Put(BC_TM_HOUR, 1);
        PutF(BC_STRING_CAP1, 100.0f);
        Ev().SetPresence(1, 1);
        // Float charge is set by hand rather than reached through a transition. Sent then drops
        // the requests raised by this setup.
        Put(BC_MGR_STATE, BMS_FLOAT);
        (void)Sent();
    }
    CEMBattEvent &Ev() { return m_pBatt->Event(); }
    void Passes(int iCount)
    {
        // A pass adds 2 s to the running timers, so 30 passes stand for 60 s without any waiting.
        for (int i = 0; i < iCount; ++i) {
            Ev().UpdateAuto(53.5f);
        }
    }
    /* One automatic pass at mains-failure frequency F; the level afterwards. */
    u32 LevelAfter(u32 u32Freq)
    {
        // More than a read: the frequency stays set and a full pass runs, which also advances
        // timers. Tests use it to bring the manager to a chosen level.
        Put(BC_MAINS_FAIL_FREQ, u32Freq);
        Ev().UpdateAuto(53.5f);
        return Cell(BC_DORMANCY);
    }
};

// Level 2 is the starting value and the one that refuses hibernation, so a site whose failure
// frequency is unknown can't enter it.
TEST_F(BattHibTest, InitLeavesHibernationOffUntilAFrequencyIsKnown)
{
    EXPECT_EQ(2u, Cell(BC_DORMANCY));
    Passes(3);
    EXPECT_EQ(2u, Cell(BC_DORMANCY)) << "no frequency, no level";
}

// Two frequencies in sequence, each with the level expected after it. The second result depends on
// the first level as well, which is what shows the hysteresis.
struct LevelCase {
    u32 u32FirstFreq;   /* sets the starting level directly */
    u32 u32Start;
    u32 u32Freq;
    u32 u32Expected;
};

class BattHibLevel : public BattHibTest, public ::testing::WithParamInterface<LevelCase> {};

/* The first setting comes straight from F (0-5, 6-30, more), after the step from the Init level 2:
 * a first F of 30 gives 1 and then, from 2, stays 2. */
TEST_P(BattHibLevel, FollowsTheFrequencyWithHysteresis)
{
    const LevelCase &c = GetParam();
    ASSERT_EQ(c.u32Start, LevelAfter(c.u32FirstFreq));
    EXPECT_EQ(1u, CountInLog("Sum:" + std::to_string(c.u32FirstFreq) + " Dorm:" + std::to_string(c.u32Start)));
    (void)Sent();
    EXPECT_EQ(c.u32Expected, LevelAfter(c.u32Freq));
    const std::vector<SetRequest> sets = Sent();
    u16 u16Type = 0, u16Sig = 0;
    // The request carries a signal id, not the manager's local index, so the index is translated
    // through the rows first.
    ASSERT_TRUE(RowOf(BC_DORM_LEVEL, &u16Type, &u16Sig));
    const std::vector<SetRequest> dorm = SetsOf(sets, kBattGroupId, u16Sig);
    // A change must produce exactly one request and one log line; a repeated write on later passes
    // would be a regression.
    if (c.u32Expected != c.u32Start) {
        ASSERT_EQ(1u, dorm.size());
        EXPECT_EQ(c.u32Expected, dorm[0].u32Value);
        EXPECT_EQ(1u, CountInLog("Sum:" + std::to_string(c.u32Freq) + " Dorm:" + std::to_string(c.u32Expected)));
    } else {
        EXPECT_TRUE(dorm.empty()) << "an unchanged level is not written";
    }
}

// The frequency 25 shows the hysteresis: from 0 it raises the level to 1, from 1 it changes
// nothing, and from 2 it holds 2, while 24 lets 2 fall to 1. Rising is damped too, as 6 and 10
// leave level 0 in place. The outer values ignore the start: 31 gives 2 from both 0 and 1, and 5
// gives 0 from both 1 and 2.
INSTANTIATE_TEST_SUITE_P(Levels, BattHibLevel,
                         ::testing::Values(LevelCase{0, 0, 25, 1}, LevelCase{20, 1, 25, 1}, LevelCase{40, 2, 25, 2},
                                           LevelCase{40, 2, 24, 1}, LevelCase{0, 0, 10, 0}, LevelCase{0, 0, 31, 2},
                                           LevelCase{20, 1, 5, 0}, LevelCase{20, 1, 31, 2}, LevelCase{40, 2, 5, 0},
                                           LevelCase{5, 0, 6, 0}, LevelCase{30, 2, 20, 1}));

// Disabling freezes the level instead of resetting it to 2. The frequency of 40 takes effect in
// the first pass after enabling again.
TEST_F(BattHibTest, ADisabledHibernationKeepsItsLevel)
{
    ASSERT_EQ(0u, LevelAfter(0));
    Put(BC_HIB_EN, 0);
    EXPECT_EQ(0u, LevelAfter(40));
    Put(BC_HIB_EN, 1);
    EXPECT_EQ(2u, LevelAfter(40));
}

TEST_F(BattHibTest, StartsOnceTheStringsHaveStayedFull)
{
    // One hour of readiness, with the hour cut to 3600 / 360 = 10 s by the next line.
    Put(BC_HIB_READY_HOURS, 1);
    Put(BC_TM_HOUR, 360);   /* 10 s */
    ASSERT_EQ(0u, LevelAfter(0));
    // Just under the full mark: ten passes leave the timer at 0, whereas 99.5 below starts it.
    PutF(BC_REMAIN_CAP1, 99.4f);
    Passes(10);
    EXPECT_EQ(0u, Ev().m_u32HibReadyTime);
    EXPECT_EQ(BEV_NONE, Ev().HibernateFCToHib());

    PutF(BC_REMAIN_CAP1, 99.5f);
    Passes(5);   /* 10 s: not above */
    EXPECT_EQ(BEV_NONE, Ev().HibernateFCToHib());
    // The sixth pass brings the timer to 12 s, the first step above the required 10 s.
    Passes(1);
    EXPECT_EQ(BEV_HIBERNATE_FC_TO_HIB, Ev().HibernateFCToHib());
    EXPECT_EQ(1u, CountInLog("HibernateFCToHib:OK"));

    /* refused on a site of frequent failures, in manual control, disabled or with an alarm */
    Put(BC_CTRL_MODE, 1);
    EXPECT_EQ(BEV_NONE, Ev().HibernateFCToHib());
    // Each condition is put back before the next is set, so a refusal has a single cause.
    Put(BC_CTRL_MODE, 0);
    Put(BC_OFF_FLAG, 1);
    EXPECT_EQ(BEV_NONE, Ev().HibernateFCToHib());
    Put(BC_OFF_FLAG, 0);
    ASSERT_EQ(2u, LevelAfter(40));
    EXPECT_EQ(BEV_NONE, Ev().HibernateFCToHib());
}

TEST_F(BattHibTest, AStringWithoutAReadingDoesNotHoldReadinessBack)
{
    Ev().SetPresence(3, 2);
    PutF(BC_REMAIN_CAP1, 100.0f);
    // The second string now has no reading. It is skipped rather than taken as not full, so three
    // passes still add up to 6 s.
    Clear(BC_REMAIN_CAP1 + 1);
    Passes(3);
    EXPECT_EQ(6u, Ev().m_u32HibReadyTime);
    // One pass with limited current sets the timer back to 0; it doesn't merely pause it.
    Put(BC_CUR_LIMITED, 1);
    Passes(1);
    EXPECT_EQ(0u, Ev().m_u32HibReadyTime) << "a limited charge current is no full battery";
}

TEST_F(BattHibTest, DisablingHibernationEndsIt)
{
    ASSERT_EQ(0u, LevelAfter(0));
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    Passes(1);
    // Shows that nothing else ends hibernation here, so the later event can be put down to the
    // disabling alone.
    EXPECT_EQ(BEV_NONE, Ev().RunHibList());
    Put(BC_HIB_EN, 0);
    // The pass is what picks up the cleared enable. The exit shares its event with the maximum
    // duration.
    Passes(1);
    EXPECT_EQ(BEV_HIB_PERIOD_HIB_TO_FC, Ev().RunHibList());
    EXPECT_EQ(1u, CountInLog("HibPeriodHibToFC:OK"));
}

TEST_F(BattHibTest, TheLevelsMaximumDurationEndsIt)
{
    Put(BC_TM_DAY, 8640);   /* a day is 10 s */
    // The two limits differ, 20 s for level 0 and 10 s for level 1, so using the wrong level's
    // limit would miss the exit at 12 s.
    Put(BC_HIB_MAX_DAYS0, 2);
    Put(BC_HIB_MAX_DAYS1, 1);
    ASSERT_EQ(1u, LevelAfter(20));
    // Set after LevelAfter, whose pass would otherwise count towards the stay and end it one pass
    // early.
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    Passes(5);   /* 10 s: level 1 allows one day */
    EXPECT_EQ(BEV_NONE, Ev().RunHibList());
    // 12 s in hibernation, above the 10 s that level 1 allows.
    Passes(1);
    EXPECT_EQ(BEV_HIB_PERIOD_HIB_TO_FC, Ev().RunHibList());
}

TEST_F(BattHibTest, ADischargeOfSixtyOneSecondsEndsIt)
{
    ASSERT_EQ(0u, LevelAfter(0));
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    PutF(BC_RECT_VOLT, 53.5f);
    // 0.5 V below the rectifier voltage, which together with the negative string current counts as
    // a discharge. The 53.1 V used below is 0.4 V under it and doesn't.
    PutF(BC_BUS_VOLT, 53.0f);
    PutF(BC_STRING_CUR1, -2.5f);
    Passes(30);   /* 60 s */
    EXPECT_EQ(BEV_NONE, Ev().RunHibList());
    // Time moves in steps of 2 s, so the first value above 60 s is 62 s.
    Passes(1);
    EXPECT_EQ(BEV_DISCHARGE_HIB_TO_FC, Ev().RunHibList());
    /* the bus held up by the rectifiers is no discharge */
    PutF(BC_BUS_VOLT, 53.1f);
    // A single pass without discharge clears the timer, so separate short discharges don't add up.
    Passes(1);
    EXPECT_EQ(0u, Ev().m_u32HibDischargeTime);
}

// One cell written to one value, and the event it must raise. The name is both the log text before
// ":OK" and the gtest instance name, so it must stay alphanumeric.
struct ExitCase {
    const char *pszName;
    u16 u16Local;
    u32 u32Value;
    u16 u16Event;
};

class BattHibExit : public BattHibTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(BattHibExit, RaisesItsEvent)
{
    const ExitCase &c = GetParam();
    ASSERT_EQ(0u, LevelAfter(0));
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    Passes(1);
    ASSERT_EQ(BEV_NONE, Ev().RunHibList());
    // No pass runs between this write and the list, so the exit has to react to the cell itself.
    Put(c.u16Local, c.u32Value);
    EXPECT_EQ(c.u16Event, Ev().RunHibList());
    EXPECT_EQ(1u, CountInLog(std::string(c.pszName) + ":OK"));
    // The triggering cell is still set, so the mode alone silences the list.
    Put(BC_CTRL_MODE, 1);
    EXPECT_EQ(BEV_NONE, Ev().RunHibList()) << "the list belongs to automatic control";
}

INSTANTIATE_TEST_SUITE_P(
    Exits, BattHibExit,
    ::testing::Values(ExitCase{"AlarmHibToFC", BC_OFF_FLAG, 1, BEV_ALARM_HIB_TO_FC},
                      ExitCase{"ShortTestCtlHibToFC", BC_SHORT_TEST_CTL, 1, BEV_SHORT_TEST_CTL_HIB_TO_FC},
                      ExitCase{"StdTestCtlHibToFC", BC_STD_TEST_CTL, 1, BEV_STD_TEST_CTL_HIB_TO_FC},
                      ExitCase{"SimpleTestCtlHibToFC", BC_SIMPLE_TEST_CTL, 1, BEV_SIMPLE_TEST_CTL_HIB_TO_FC}),
    [](const ::testing::TestParamInfo<ExitCase> &stInfo) { return stInfo.param.pszName; });

/* A due automatic or short test ends hibernation through the list. Every row runs at a fixed local
 * time with the time test's start and a planned test at that minute, so that only the row's own
 * settings decide. */
struct TestExitCase {
    // Names the gtest instance. The log name below can't do that, since several rows share it and
    // instance names must be unique.
    const char *pszRow;
    const char *pszName;
    u16 u16Event;
    u32 u32AutoTest;    /* "Automatic Test Enable" */
    u32 u32Mode;        /* "Time Test Mode" */
    bool bCold;         /* lowest battery temperature below the test end temperature */
    u8 u8Second;        /* second of the local minute */
    u32 u32TimeClock;   /* time test clock against a period of 30 s */
    u32 u32ShortEn;     /* "Short Test Enable" */
    u32 u32ShortClock;  /* short test clock against a period of 4 s */
    bool bRaises;
};

class BattHibTestExit : public BattHibTest, public ::testing::WithParamInterface<TestExitCase> {
protected:
    void TearDown() override
    {
        // The test switches the mode to 0. Restoring it here also covers a test that stops early
        // at a failed ASSERT.
        IVRA_SetLocalTimeMode(1);
        BattHibTest::TearDown();
    }
};

TEST_P(BattHibTestExit, EndsHibernationWhenItsTestIsDue)
{
    const TestExitCase &c = GetParam();
    SysTime stUtc = {2026, 6, 2, 22, 15, c.u8Second, 0, 0};
    u32 u32High = 0, u32Utc = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stUtc, &u32High, &u32Utc));
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(u32Utc);
    SysTime stLocal = {};
    EmPublic_GetLocalTime(&stLocal);
    // The local hour may differ from UTC by the time zone, but the second must survive, because
    // the planned-test rows depend on it.
    ASSERT_EQ(c.u8Second, stLocal.u8Second);
    u32 u32Local = 0;
    // The local calendar time as a count of seconds, used for the start and planned-test cells
    // below.
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stLocal, &u32High, &u32Local));

    // With a day of one second, the period of 30 below means 30 s and the short-test period of 4
    // means 4 s.
    Put(BC_TM_DAY, 86400);   /* a day is a second */
    Put(BC_AUTO_TEST_EN, c.u32AutoTest);
    Put(BC_TIME_TEST_MODE, c.u32Mode);
    Put(BC_PRE_EC_EN, 0);
    Put(BC_SCHED_TEST_PERIOD, 30);
    // Going back 400 whole days of 86400 s keeps the time of day unchanged.
    Put(BC_SCHED_TEST_START, u32Local - 86400u * 400u);   /* the same hour and minute, long ago */
    Put(BC_ANNUAL_TESTS, 1);
    Put(BC_PLANNED_TEST1, u32Local);
    Put(BC_SHORT_TEST_EN, c.u32ShortEn);
    Put(BC_SHORT_TEST_PERIOD, 4);
    PutF(BC_TEST_END_TEMP, 5.0f);
    // 4.0 lies below the end temperature of 5.0 and 20.0 above it.
    PutF(BC_TEMP_FIRST, c.bCold ? 4.0f : 20.0f);
    Put(BC_TEMP_COUNT, 1);
    ASSERT_EQ(0u, LevelAfter(0));
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    Passes(1);
    // Written after the pass, which could otherwise alter them, so the list sees exactly the row's
    // clocks.
    Ev().m_u32TimeTestClock = c.u32TimeClock;
    Ev().m_u32ShortTestClock = c.u32ShortClock;

    // A row that must not raise expects an empty result from the whole list, so another exit
    // firing by accident fails it too.
    EXPECT_EQ(c.bRaises ? c.u16Event : static_cast<u16>(BEV_NONE), Ev().RunHibList());
    EXPECT_EQ(c.bRaises ? 1u : 0u, CountInLog(std::string(c.pszName) + ":OK"));
}

// A clock must exceed its period: 32 against 30 raises and 30 doesn't, just as 6 against 4 raises
// and 4 doesn't. The planned test fires at second 57 but not at 55. Cold blocks the time and
// planned tests, while ShortDue raises although it is cold and automatic tests are off.
INSTANTIATE_TEST_SUITE_P(
    TestExits, BattHibTestExit,
    ::testing::Values(
        TestExitCase{"TimeDue", "TimeTestHibToFC", BEV_TIME_TEST_HIB_TO_FC, 1, 2, false, 57, 32, 0, 0, true},
        TestExitCase{"TimeAtPeriod", "TimeTestHibToFC", BEV_TIME_TEST_HIB_TO_FC, 1, 2, false, 57, 30, 0, 0, false},
        TestExitCase{"TimeCold", "TimeTestHibToFC", BEV_TIME_TEST_HIB_TO_FC, 1, 2, true, 57, 32, 0, 0, false},
        TestExitCase{"TimeAutoOff", "TimeTestHibToFC", BEV_TIME_TEST_HIB_TO_FC, 0, 2, false, 57, 32, 0, 0, false},
        TestExitCase{"PlanDue", "PlanTestHibToFC", BEV_PLAN_TEST_HIB_TO_FC, 1, 1, false, 57, 0, 0, 0, true},
        TestExitCase{"PlanEarlyInMinute", "PlanTestHibToFC", BEV_PLAN_TEST_HIB_TO_FC, 1, 1, false, 55, 0, 0, 0,
                     false},
        TestExitCase{"PlanCold", "PlanTestHibToFC", BEV_PLAN_TEST_HIB_TO_FC, 1, 1, true, 57, 0, 0, 0, false},
        TestExitCase{"PlanInTimeMode", "PlanTestHibToFC", BEV_PLAN_TEST_HIB_TO_FC, 1, 2, false, 57, 0, 0, 0, false},
        TestExitCase{"ShortDue", "ShortTestHibToFC", BEV_SHORT_TEST_HIB_TO_FC, 0, 1, true, 10, 0, 1, 6, true},
        TestExitCase{"ShortAtPeriod", "ShortTestHibToFC", BEV_SHORT_TEST_HIB_TO_FC, 0, 1, false, 10, 0, 1, 4,
                     false},
        TestExitCase{"ShortOff", "ShortTestHibToFC", BEV_SHORT_TEST_HIB_TO_FC, 0, 1, false, 10, 0, 0, 6, false}),
    [](const ::testing::TestParamInfo<TestExitCase> &stInfo) { return stInfo.param.pszRow; });

TEST_F(BattHibTest, AScheduledBoostDueEndsIt)
{
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    Put(BC_SCHED_EC_EN, 1);
    Put(BC_SCHED_EC_INTERVAL, 30);
    ASSERT_EQ(0u, LevelAfter(0));
    // A day has its real length here, so the interval is 30 * 86400 = 2592000 s. Reaching it isn't
    // enough; the next 2 s step is.
    Ev().m_u32SchedBcTime = 30u * 86400u;
    EXPECT_EQ(BEV_NONE, Ev().PeriodECHibToFC());
    Ev().m_u32SchedBcTime = 30u * 86400u + 2u;
    EXPECT_EQ(BEV_PERIOD_EC_HIB_TO_FC, Ev().PeriodECHibToFC());
}

TEST_F(BattHibTest, ATimeTestPreChargeWindowEndsIt)
{
    Put(BC_AUTO_TEST_EN, 1);
    Put(BC_TIME_TEST_MODE, 2);
    Put(BC_PRE_EC_EN, 1);
    Put(BC_SCHED_TEST_PERIOD, 90);
    Put(BC_EC_MAX_DUR, 16);
    // The pre-charge starts its maximum duration ahead of the test: 7776000 - 57600 = 7718400 s.
    // The start itself is inside the window, and 120 s later it has closed.
    const u32 u32Start = 90u * 86400u - 16u * 3600u;
    Ev().m_u32TimeTestClock = u32Start - 1;
    EXPECT_EQ(BEV_NONE, Ev().TimeTestPreECHibToFC());
    Ev().m_u32TimeTestClock = u32Start;
    EXPECT_EQ(BEV_TIME_TEST_PRE_EC_HIB_TO_FC, Ev().TimeTestPreECHibToFC());
    Ev().m_u32TimeTestClock = u32Start + 120;
    EXPECT_EQ(BEV_NONE, Ev().TimeTestPreECHibToFC());
    // Back inside the window, so that the full battery decides the result.
    Ev().m_u32TimeTestClock = u32Start + 10;
    Ev().m_u32BattFull = 1;
    EXPECT_EQ(BEV_NONE, Ev().TimeTestPreECHibToFC()) << "a full battery needs no pre-charge";
}

TEST_F(BattHibTest, ManualControlEndsItInTheManualPass)
{
    Put(BC_MGR_STATE, BMS_HIBERNATE);
    // An automatic pass comes first, so the manual pass below sees the mode change.
    Passes(1);
    Put(BC_CTRL_MODE, 1);
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(BEV_MANU_MODE_HIB_TO_FC, Ev().RunManualList());
    EXPECT_EQ(1u, CountInLog("ManuModeHibToFC:OK"));
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(BEV_NONE, Ev().ManuModeHibToFC()) << "only the switch itself ends it";
}

}  // namespace
}  // namespace embatt
