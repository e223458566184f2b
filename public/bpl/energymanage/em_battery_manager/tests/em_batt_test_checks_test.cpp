/*
 * The battery test checks of the lead-acid manager's event object: the
 * starts by control, schedule and mains failure, the stops with their
 * reasons, the end-voltage flags, the test-mode repair and the capacity
 * correction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "em_batt_fixture.h"
#include "em_batt_test_cells.h"
#include "qta.h"

namespace embatt {
namespace {

class BattTestChecks : public BattControlTest {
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
        Put(BC_STD_TEST_CTL, 0);
        Put(BC_SHORT_TEST_CTL, 0);
        Put(BC_SIMPLE_TEST_CTL, 0);
        PutF(BC_STRING_CAP1, 100.0f);
        m_pBatt->Event().SetPresence(1, 1);
        Put(BC_MGR_STATE, 0);
    }
    CEMBattEvent &Ev() { return m_pBatt->Event(); }
    /* The values set for one local index since the last call. */
    std::vector<u32> SetsFor(u16 u16Local)
    {
        u16 u16Type = 0, u16Sig = 0;
        EXPECT_TRUE(RowOf(u16Local, &u16Type, &u16Sig)) << u16Local;
        std::vector<u32> out;
        for (const SetRequest &s : Sent()) {
            if (s.u16SigId == u16Sig) {
                out.push_back(s.u32Value);
            }
        }
        return out;
    }
    /* A running test of the mode in the test state. */
    void Running(u32 u32Mode)
    {
        Put(BC_MGR_STATE, BMS_TEST);
        Ev().m_u32TestMode = u32Mode;
        (void)Sent();
    }
};

TEST_F(BattTestChecks, TheEndVoltageFlagNeedsElevenPassesInARow)
{
    Running(3);
    PutF(BC_TEST_END_VOLT, 46.0f);
    PutF(BC_BUS_VOLT, 45.9f);
    for (int i = 0; i < 10; ++i) {
        Ev().UpdateAuto(53.5f);
    }
    EXPECT_EQ(0u, Ev().m_u32StdEndVoltHit);
    PutF(BC_BUS_VOLT, 46.1f);   /* one pass above restarts it */
    Ev().UpdateAuto(53.5f);
    PutF(BC_BUS_VOLT, 46.0f);   /* equal counts as reached */
    for (int i = 0; i < 10; ++i) {
        Ev().UpdateAuto(53.5f);
    }
    EXPECT_EQ(0u, Ev().m_u32StdEndVoltHit);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(1u, Ev().m_u32StdEndVoltHit);
    EXPECT_EQ(0u, Ev().m_u32ShortEndVoltHit) << "the short flag watches mode 4 only";
    EXPECT_EQ(BEV_STD_TEST_END, Ev().RunAutoList(5));
    EXPECT_EQ(3u, Ev().m_u32StopReason);
}

TEST_F(BattTestChecks, StandardTestStopsByReasonInOrder)
{
    struct Case {
        const char *pName;
        u32 u32Reason;
        bool bAutoRestored;
        bool bAbortAlarm;
    };
    const Case kCases[] = {
        {"abnormal", 1, true, true},  {"cold", 2, true, false},     {"end time", 5, true, false},
        {"end cap", 6, true, false},  {"operator", 7, false, true},
    };
    /* the operator's case last: its fall stays in the edge tracker */
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pName);
        Put(BC_RECT_OFF_COUNT, 0);
        Clear(BC_TEST_END_TEMP);
        Clear(BC_TEST_END_CAP);
        Ev().m_u32TestTime = 0;
        Put(BC_CTRL_MODE, 1);
        Put(BC_TM_MIN, 1);
        Put(BC_TEST_END_TIME, 10);   /* 600 s */
        Running(3);
        EXPECT_EQ(BEV_NONE, Ev().RunTestEndList());
        const std::string sName = c.pName;
        if (sName == "abnormal") {
            Put(BC_RECT_OFF_COUNT, 4);
        } else if (sName == "cold") {
            PutF(BC_TEST_END_TEMP, 5.0f);
            PutF(BC_TEMP_FIRST, 4.0f);
            Put(BC_TEMP_COUNT, 1);
        } else if (sName == "end time") {
            Ev().m_u32TestTime = 600;
            EXPECT_EQ(BEV_NONE, Ev().RunTestEndList()) << "at the end time it runs on";
            Ev().m_u32TestTime = 602;
        } else if (sName == "end cap") {
            PutF(BC_TEST_END_CAP, 30.0f);
            PutF(BC_REMAIN_CAP1, 30.0f);
        } else {
            Put(BC_STD_TEST_CTL, 1);
            Ev().UpdateManual(53.5f);
            Put(BC_STD_TEST_CTL, 0);
            Ev().UpdateManual(53.5f);
            Ev().m_u32TestTime = 0;
        }
        (void)Sent();
        EXPECT_EQ(BEV_STD_TEST_END, Ev().RunTestEndList());
        EXPECT_EQ(c.u32Reason, Ev().m_u32StopReason);
        EXPECT_EQ(0u, Ev().TestMode());
        EXPECT_EQ(c.bAutoRestored ? 0u : 1u, Cell(BC_CTRL_MODE));
        Pump();
        std::vector<SetRequest> sets = TakeSets();
        EXPECT_EQ(c.bAbortAlarm ? 1u : 0u, SetsOf(sets, kBattGroupId, 0x20c5).size());
    }
}

TEST_F(BattTestChecks, ShortAndSimpleTestsEndOnTheirOwnTimesThroughTheMinuteMultiple)
{
    Put(BC_TM_MIN, 10);   /* 10 min = 60 s */
    Put(BC_SHORT_TEST_TIME, 10);
    Put(BC_SIMPLE_TEST_TIME, 20);
    Running(4);
    EXPECT_EQ(BEV_NONE, Ev().RunTestEndList()) << "no time yet";
    Ev().m_u32TestTime = 60;
    EXPECT_EQ(BEV_NONE, Ev().RunTestEndList());
    Ev().m_u32TestTime = 62;
    EXPECT_EQ(BEV_SHORT_TEST_END, Ev().RunTestEndList());
    EXPECT_EQ(5u, Ev().m_u32StopReason);
    Running(6);
    EXPECT_EQ(BEV_NONE, Ev().RunTestEndList()) << "the simple test has its own time";
    Ev().m_u32TestTime = 122;
    EXPECT_EQ(BEV_SIMPLE_TEST_END, Ev().RunTestEndList());
    EXPECT_NE(std::string::npos, RunLog().find("SimpleTestEnd:OK"));
}

TEST_F(BattTestChecks, ControlsStartTestsFromFloatAndAColdBatteryClearsTheStandardOne)
{
    PutF(BC_TEST_END_TEMP, 5.0f);
    PutF(BC_TEMP_FIRST, 4.0f);
    Put(BC_TEMP_COUNT, 1);
    Put(BC_STD_TEST_CTL, 1);
    EXPECT_EQ(BEV_NONE, Ev().RunAutoList(3));
    EXPECT_EQ(std::vector<u32>{0u}, SetsFor(BC_STD_TEST_CTL));
    EXPECT_EQ(0u, Ev().TestMode());
    PutF(BC_TEMP_FIRST, 20.0f);
    Put(BC_STD_TEST_CTL, 1);
    Ev().m_u32BattFull = 1;
    EXPECT_EQ(BEV_STD_TEST_CTL_TO_TEST, Ev().RunAutoList(3));
    EXPECT_EQ(3u, Ev().TestMode());
    EXPECT_EQ(1u, Ev().m_u32CheckedTest);
    EXPECT_NE(std::string::npos, RunLog().find("StdTestCtlToTest:OK"));
    Ev().m_u32TestMode = 0;
    Put(BC_STD_TEST_CTL, 0);
    Put(BC_SIMPLE_TEST_CTL, 1);
    EXPECT_EQ(BEV_SIMPLE_TEST_CTL_TO_TEST, Ev().RunAutoList(3));
    EXPECT_EQ(6u, Ev().TestMode());
    /* an abnormal site clears every control and starts nothing */
    Ev().m_u32TestMode = 0;
    Put(BC_SHORT_TEST_CTL, 1);
    Put(BC_RECT_OFF_COUNT, 4);
    (void)Sent();
    EXPECT_EQ(BEV_NONE, Ev().RunAutoList(3));
    EXPECT_EQ(0u, Cell(BC_SHORT_TEST_CTL));
    EXPECT_EQ(0u, Cell(BC_SIMPLE_TEST_CTL));
}

TEST_F(BattTestChecks, AManualBoostStandardStartOnAFullBatteryIsACheckedTest)
{
    Put(BC_CTRL_MODE, 1);
    Put(BC_MGR_STATE, BMS_BOOST);
    Ev().m_u32BcReason = BBC_MANUAL;
    Ev().m_u32SchedBcTime = 40;
    Ev().m_u32BattFull = 1;
    Put(BC_STD_TEST_CTL, 1);
    EXPECT_EQ(BEV_STD_TEST_CTL_TO_TEST, Ev().RunManualList());
    EXPECT_EQ(3u, Ev().TestMode());
    EXPECT_EQ(1u, Ev().m_u32CheckedTest);
    EXPECT_EQ(BBC_NONE, Ev().m_u32BcReason);
    EXPECT_EQ(0u, Ev().m_u32SchedBcTime);
    EXPECT_NE(std::string::npos, RunLog().find("batt checked test"));
}

TEST_F(BattTestChecks, APlannedTestStartsOnlyInTheLastFourSecondsOfItsMinute)
{
    Put(BC_ANNUAL_TESTS, 1);
    SysTime stPlan = {2026, 3, 14, 9, 30, 0, 0, 0};
    u32 u32High = 0, u32Planned = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stPlan, &u32High, &u32Planned));
    Put(BC_PLANNED_TEST1, u32Planned);
    struct Case {
        u8 u8Minute;
        u8 u8Second;
        bool bDue;
    };
    const Case kCases[] = {{30, 55, false}, {30, 56, true}, {30, 59, true}, {31, 57, false}, {29, 58, false}};
    for (const Case &c : kCases) {
        SysTime stNow = {2026, 3, 14, 9, c.u8Minute, c.u8Second, 0, 0};
        EXPECT_EQ(c.bDue, Ev().PlannedTestDue(stNow)) << int(c.u8Minute) << ":" << int(c.u8Second);
    }
    SysTime stNow = {2027, 3, 14, 9, 30, 57, 0, 0};
    EXPECT_TRUE(Ev().PlannedTestDue(stNow)) << "any year";
    /* the mains delay after the last mains failure has not passed */
    Put(BC_AC_REC_TEST_DELAY, 1);
    Put(BC_TM_DAY, 1);
    Ev().m_u32SinceMainsFailTime = 86398;
    EXPECT_FALSE(Ev().PlannedTestDue(stNow));
    Ev().m_u32SinceMainsFailTime = 86400;
    EXPECT_TRUE(Ev().PlannedTestDue(stNow));
    /* and the boost delay after the last completed boost charge */
    Put(BC_BC_FINISH_TEST_DELAY, 30);
    Put(BC_TM_MIN, 1);
    Ev().m_u32SinceBcTime = 1798;
    EXPECT_FALSE(Ev().PlannedTestDue(stNow));
    Put(BC_ANNUAL_TESTS, 0);
    Ev().m_u32SinceBcTime = 1800;
    EXPECT_FALSE(Ev().PlannedTestDue(stNow)) << "no planned tests a year";
}

TEST_F(BattTestChecks, ATimeTestIsDueAtItsHourAndMinuteAfterThePeriod)
{
    Put(BC_TM_DAY, 86400);   /* a day is a second */
    Put(BC_SCHED_TEST_PERIOD, 30);
    SysTime stStart = {2020, 1, 1, 22, 15, 0, 0, 0};
    u32 u32High = 0, u32Start = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stStart, &u32High, &u32Start));
    Put(BC_SCHED_TEST_START, u32Start);
    const SysTime stAt = {2026, 6, 2, 22, 15, 10, 0, 0};
    const SysTime stOther = {2026, 6, 2, 22, 16, 10, 0, 0};
    Ev().m_u32TimeTestClock = 30;
    EXPECT_FALSE(Ev().TimeTestDue(stAt));
    Ev().m_u32TimeTestClock = 32;
    EXPECT_TRUE(Ev().TimeTestDue(stAt));
    EXPECT_FALSE(Ev().TimeTestDue(stOther));
    Clear(BC_SCHED_TEST_PERIOD);
    EXPECT_FALSE(Ev().TimeTestDue(stAt)) << "an invalid period disables it";
}

TEST_F(BattTestChecks, TheShortTestPeriodStartsAShortTestFromTheAutomaticList)
{
    Put(BC_TM_DAY, 86400);
    Put(BC_SHORT_TEST_EN, 1);
    Put(BC_SHORT_TEST_PERIOD, 4);
    for (int i = 0; i < 2; ++i) {
        Ev().UpdateAuto(53.5f);
        EXPECT_EQ(BEV_NONE, Ev().RunAutoList(4));
    }
    Ev().UpdateAuto(53.5f);   /* 6 s above 4 */
    EXPECT_EQ(BEV_SHORT_TEST_FC_TO_TEST, Ev().RunAutoList(4));
    EXPECT_EQ(4u, Ev().TestMode());
    Put(BC_MGR_STATE, BMS_TEST);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().m_u32ShortTestClock) << "the clock rests during a short test";
}

TEST_F(BattTestChecks, TheMainsFailureTestRunsInFloatAndEndsOnTheMainsReturnFirst)
{
    Put(BC_TM_DAY, 86400);
    Put(BC_AC_FAIL_TEST_EN, 1);
    Put(BC_AC_TEST_INTERVAL, 3);
    Put(BC_MAINS_FAIL, 1);
    for (int i = 0; i < 20 && (Ev().StatusA() & BST_A0) == 0; ++i) {
        Ev().UpdateManual(53.5f);
    }
    ASSERT_NE(0, Ev().StatusA() & BST_A0);
    for (int i = 0; i < 3 && Ev().TestMode() != 5; ++i) {
        Ev().UpdateManual(53.5f);
    }
    ASSERT_EQ(5u, Ev().TestMode());
    EXPECT_GT(Ev().m_u32SinceTestTime, 3u);
    EXPECT_EQ(1u, Ev().TestLog().m_u32TestLogRun) << "the test opens its log itself";
    EXPECT_EQ(2u, Ev().TestLog().m_stRecord.u8Type) << "an AC fail test";
    /* it stays in float charge and raises no event */
    for (u32 u32List = 0; u32List < EM_BATT_AUTO_LISTS; ++u32List) {
        EXPECT_EQ(BEV_NONE, Ev().RunAutoList(u32List == 8 ? 99 : u32List)) << u32List;
    }
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(5u, Ev().TestMode()) << "the consistency rule keeps a mains-failure test in float";
    PutF(BC_TEST_END_VOLT, 47.0f);
    PutF(BC_BUS_VOLT, 46.0f);
    Put(BC_MAINS_FAIL, 0);   /* the mains return, and the end voltage in the same pass */
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(0u, Ev().TestMode());
    EXPECT_EQ(8u, Ev().m_u32StopReason);
    EXPECT_EQ(0u, Ev().TestLog().m_u32TestLogRun) << "and closes it";
    EXPECT_EQ(3u, Ev().TestLog().m_stRecord.u8Reason) << "mains recovery";
}

TEST_F(BattTestChecks, TheMainsFailureTestEndTimeIsInMinutes)
{
    Put(BC_TM_MIN, 1);
    Put(BC_TEST_END_TIME, 1);   /* 60 s */
    Ev().m_u32TestMode = 5;
    for (int i = 0; i < 30; ++i) {
        Ev().UpdateManual(53.5f);
        ASSERT_EQ(5u, Ev().TestMode()) << i;
    }
    Ev().UpdateManual(53.5f);   /* 62 s */
    EXPECT_EQ(0u, Ev().TestMode());
    EXPECT_EQ(5u, Ev().m_u32StopReason);
}

TEST_F(BattTestChecks, ATestModeThatDoesNotMatchTheStateIsClearedWithItsLogLine)
{
    Ev().m_u32TestMode = 2;
    Put(BC_STD_TEST_CTL, 1);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().TestMode());
    EXPECT_NE(std::string::npos, RunLog().find("ERROR: m_u32TestMode=2 u32BattState=0!"));
    EXPECT_EQ(0u, Cell(BC_STD_TEST_CTL));
    Ev().m_u32TestMode = 5;
    Put(BC_MGR_STATE, BMS_BOOST);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().TestMode());
    EXPECT_NE(std::string::npos, RunLog().find("ERROR: m_u32TestMode=5 u32BattState=1!"));
}

TEST_F(BattTestChecks, ACheckedTestToItsEndVoltageDuesTheCapacityCorrection)
{
    struct Case {
        float fBus;
        u32 u32Time;
        u32 u32Checked;
        u32 u32Due;
    };
    /* 1800 s / multiple 2 = 900 s */
    const Case kCases[] = {{47.5f, 902, 1, 1}, {47.5f, 900, 1, 0}, {48.0f, 1000, 1, 0}, {47.0f, 1000, 0, 0}};
    for (const Case &c : kCases) {
        Put(BC_TM_MIN, 2);
        Put(BC_TEST_END_VOLT, EM_BATT_INVALID);
        Running(3);
        Ev().m_u32CapFixDue = 0;
        Ev().m_u32CheckedTest = c.u32Checked;
        Ev().m_u32StdEndVoltHit = 1;
        Ev().m_u32TestTime = c.u32Time;
        PutF(BC_BUS_VOLT, c.fBus);
        EXPECT_EQ(BEV_STD_TEST_END, Ev().RunTestEndList());
        EXPECT_EQ(c.u32Due, Ev().m_u32CapFixDue) << c.fBus << " " << c.u32Time;
        Pump();
        std::vector<SetRequest> sets = SetsOf(TakeSets(), kBattGroupId, 0x2182);
        ASSERT_EQ(c.u32Checked, sets.size());
        if (!sets.empty()) {
            EXPECT_EQ(1u, sets[0].u32Value);
        }
    }
}

TEST(BattCapacityFraction, TableCornersAndInterpolation)
{
    struct Case {
        float fCurrent;   /* of a 100 Ah string */
        float fVolt;
        float fFraction;
    };
    const Case kCases[] = {
        {10.0f, 47.0f, 0.700f},   /* on a point */
        {-10.0f, 47.0f, 0.700f},  /* the sign of the current does not count */
        {2.0f, 46.0f, 0.800f},    /* below 0.05 C: the first column */
        {30.0f, 49.0f, 0.435f},   /* above 48 V: the 48 V row */
        {10.0f, 46.75f, 0.730f},  /* halfway between two rows */
        {9.0f, 47.0f, 0.7055f},   /* 0.08 C .. 0.1 C: a third of the way back from 0.700 to 0.711 */
        {8.0f, 46.0f, 0.800f},    /* 0.862 is clamped to 0.8 */
    };
    for (const Case &c : kCases) {
        EXPECT_NEAR(c.fFraction, CEMBattEvent::CapacityFraction(100.0f, c.fCurrent, c.fVolt), 0.0005)
            << c.fCurrent << " A at " << c.fVolt << " V";
    }
}

TEST_F(BattTestChecks, ACorrectedCapacityIsStoredLoggedAndSetOnlyWhenItChanges)
{
    Ev().CorrectStringCapacity(0, -63.0f, -10.0f, 47.0f);   /* 63 / 0.7 = 90 */
    EXPECT_NEAR(90.0f, Ev().m_afFixedCap[0], 0.01f);
    EXPECT_EQ(1u, Ev().m_u8FixedCapMask);
    EXPECT_NE(std::string::npos, RunLog().find("C>SRC:90.00"));
    Pump();
    std::vector<SetRequest> sets = SetsOf(TakeSets(), kBattGroupId, 0x20f6);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NEAR(90.0f, sets[0].Float(), 0.01f);
    Ev().CorrectStringCapacity(0, -63.0f, -10.0f, 47.0f);
    Pump();
    EXPECT_TRUE(SetsOf(TakeSets(), kBattGroupId, 0x20f6).empty()) << "unchanged";
    /* never above the rated capacity; the first store of a string is its rated capacity */
    Ev().SetPresence(3, 2);
    PutF(static_cast<u16>(BC_STRING_CAP1 + 1), 100.0f);
    Ev().CorrectStringCapacity(1, 95.0f, 10.0f, 47.0f);
    EXPECT_FLOAT_EQ(100.0f, Ev().m_afFixedCap[1]);
    Pump();
    EXPECT_TRUE(SetsOf(TakeSets(), kBattGroupId, 0x20f7).empty());
    /* an invalid rated capacity leaves everything alone */
    Clear(static_cast<u16>(BC_STRING_CAP1 + 2));
    Ev().CorrectStringCapacity(2, 50.0f, 10.0f, 47.0f);
    EXPECT_EQ(3u, Ev().m_u8FixedCapMask);
}

}  // namespace
}  // namespace embatt
