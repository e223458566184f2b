/*
 * The system-error watchdogs of the lead-acid manager: a boost charge, a
 * test, a float current limit or a voltage command out of band that lasts
 * past its limit resets the charge management, and nothing short of it does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "em_batt_fixture.h"
#include "qta.h"

namespace embatt {
namespace {

const char kInitLine[] = "|------INITIAL FSM---------|";

class BattSysErrorTest : public BattControlTest {
public:
    using BattControlTest::Clear;
    using BattControlTest::Put;
    using BattControlTest::PutF;
    using Check = void (CEMBattGroupManager::*)(u32);

protected:
    void SetUp() override
    {
        BattControlTest::SetUp();
        Put(BC_CTRL_MODE, 0);
        Put(BC_TM_HOUR, 1);
        Put(BC_TM_MIN, 1);
        Put(BC_RECT_ALL_AC_FAIL, 0);
        PutF(BC_RECT_LIMIT, 121.0f);
        PutF(BC_RECT_VOLT, 53.5f);
        PutF(BC_FC_VOLT, 53.5f);
        Put(BC_MGR_STATE, BMS_FLOAT);
        (void)Sent();
    }
    /* Calls a check n times with the group's 2 s. */
    void Call(Check pfCheck, u32 u32Count)
    {
        CEMBattGroupManager *pBatt = m_pBatt;
        for (u32 i = 0; i < u32Count; ++i) {
            (pBatt->*pfCheck)(2);
        }
    }
};

struct LimitCase {
    const char *pszName;
    std::function<void(BattSysErrorTest &)> setup;
    BattSysErrorTest::Check pfCheck;
    u32 u32LimitSeconds;
    const char *pszLine;
};

class BattSysErrorLimit : public BattSysErrorTest, public ::testing::WithParamInterface<LimitCase> {
};

TEST_P(BattSysErrorLimit, ResetsOnlyOnceTheLimitIsPassed)
{
    const LimitCase &c = GetParam();
    c.setup(*this);
    (void)Sent();
    const size_t uInitBefore = CountInLog(kInitLine);

    /* a counter equal to the limit is not yet past it */
    Call(c.pfCheck, c.u32LimitSeconds / 2);
    EXPECT_EQ(0u, CountInLog(c.pszLine)) << "reset before the limit";
    EXPECT_EQ(uInitBefore, CountInLog(kInitLine));

    Call(c.pfCheck, 1);
    EXPECT_EQ(1u, CountInLog(c.pszLine)) << RunLog();
    EXPECT_EQ(uInitBefore + 2, CountInLog(kInitLine));
    /* the reset goes out as requests: battery connected, float, no current limit */
    Pump();
    EXPECT_EQ(BMS_FLOAT, Cell(BC_MGR_STATE));
    EXPECT_EQ(6u, Cell(BC_CONN_STATE));
    EXPECT_EQ(0u, Cell(BC_OFF_FLAG));
}

void Boost(BattSysErrorTest &t, u32 u32HourMultiple)
{
    t.Put(BC_MGR_STATE, BMS_BOOST);
    t.Put(BC_EC_MAX_DUR, 12);
    t.Put(BC_SCHED_EC_DUR, 8);
    t.Put(BC_TM_HOUR, u32HourMultiple);
}

const LimitCase kLimitCases[] = {
    {"BoostTwelveAndEightHours", [](BattSysErrorTest &t) { Boost(t, 1); }, &CEMBattGroupManager::BoostErrCheck,
     50400, "C> SYS ERR BY BC"},
    {"BoostScheduledLonger",
     [](BattSysErrorTest &t) {
         Boost(t, 1);
         t.Put(BC_SCHED_EC_DUR, 20);
     },
     &CEMBattGroupManager::BoostErrCheck, 79200, "C> SYS ERR BY BC"},
    {"BoostHourMultipleSixty", [](BattSysErrorTest &t) { Boost(t, 60); }, &CEMBattGroupManager::BoostErrCheck, 840,
     "C> SYS ERR BY BC"},
    {"BoostHourMultipleZeroCountsAsOne", [](BattSysErrorTest &t) { Boost(t, 0); },
     &CEMBattGroupManager::BoostErrCheck, 50400, "C> SYS ERR BY BC"},
    {"TestEndTimeSixHundred",
     [](BattSysErrorTest &t) {
         t.Put(BC_MGR_STATE, BMS_TEST);
         t.Put(BC_TEST_END_TIME, 600);
         t.Put(BC_SHORT_TEST_TIME, 30);
         t.Put(BC_SIMPLE_TEST_TIME, 10);
     },
     &CEMBattGroupManager::TestErrCheck, 43200, "C> SYS ERR BY TEST"},
    {"TestMinuteMultipleZeroCountsAsOne",
     [](BattSysErrorTest &t) {
         t.Put(BC_MGR_STATE, BMS_TEST);
         t.Put(BC_TEST_END_TIME, 60);
         t.Put(BC_SHORT_TEST_TIME, 240);
         t.Put(BC_SIMPLE_TEST_TIME, 10);
         t.Put(BC_TM_MIN, 0);
     },
     &CEMBattGroupManager::TestErrCheck, 21600, "C> SYS ERR BY TEST"},
    {"FloatCurrentLimitFortyEightHours", [](BattSysErrorTest &t) { t.PutF(BC_RECT_LIMIT, 100.0f); },
     &CEMBattGroupManager::CurrentErrCheck, 172800, "C> SYS ERR BY CURRENT 100.000 172800 ,172802 "},
    {"VoltageBelowTheBandADay", [](BattSysErrorTest &t) { t.PutF(BC_RECT_VOLT, 49.9f); },
     &CEMBattGroupManager::VoltErrCheck, 86400, "C> SYS ERR BY VOLT 49.90 @ 86400 : 86402"},
    {"VoltageAboveTheBand",
     [](BattSysErrorTest &t) {
         t.PutF(BC_CHG_VOLT_UPPER, 55.5f);
         t.PutF(BC_RECT_VOLT, 55.4f);
     },
     &CEMBattGroupManager::VoltErrCheck, 86400, "C> SYS ERR BY VOLT 55.40 @ 86400 : 86402"},
    {"VoltageHourMultipleGivesAnHour",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_VOLT, 49.9f);
         t.Put(BC_TM_HOUR, 2);
     },
     &CEMBattGroupManager::VoltErrCheck, 3600, "C> SYS ERR BY VOLT 49.90 @ 3600 : 3602"},
};

INSTANTIATE_TEST_SUITE_P(Limits, BattSysErrorLimit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase> &stInfo) { return stInfo.param.pszName; });

/* Situations that must never count toward a reset. */
struct QuietCase {
    const char *pszName;
    std::function<void(BattSysErrorTest &)> setup;
    BattSysErrorTest::Check pfCheck;
};

class BattSysErrorQuiet : public BattSysErrorTest, public ::testing::WithParamInterface<QuietCase> {
};

TEST_P(BattSysErrorQuiet, NeverResets)
{
    const QuietCase &c = GetParam();
    c.setup(*this);
    const size_t uInitBefore = CountInLog(kInitLine);
    Call(c.pfCheck, 172800 / 2 + 10);   /* past every limit */
    EXPECT_EQ(0u, CountInLog("C> SYS ERR BY"));
    EXPECT_EQ(uInitBefore, CountInLog(kInitLine));
}

const QuietCase kQuietCases[] = {
    {"LimitOfExactly121", [](BattSysErrorTest &t) { t.PutF(BC_RECT_LIMIT, 121.0f); },
     &CEMBattGroupManager::CurrentErrCheck},
    {"LimitWhileAllMainsFailed",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_LIMIT, 50.0f);
         t.Put(BC_RECT_ALL_AC_FAIL, 1);
     },
     &CEMBattGroupManager::CurrentErrCheck},
    {"LimitInBoost",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_LIMIT, 50.0f);
         t.Put(BC_MGR_STATE, BMS_BOOST);
     },
     &CEMBattGroupManager::CurrentErrCheck},
    {"LimitInManualControl",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_LIMIT, 50.0f);
         t.Put(BC_CTRL_MODE, 1);
     },
     &CEMBattGroupManager::CurrentErrCheck},
    {"CommandAtTheLowerEdge", [](BattSysErrorTest &t) { t.PutF(BC_RECT_VOLT, 50.0f); },
     &CEMBattGroupManager::VoltErrCheck},
    {"CommandLowWhileAllMainsFailed",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_VOLT, 45.0f);
         t.Put(BC_RECT_ALL_AC_FAIL, 1);
     },
     &CEMBattGroupManager::VoltErrCheck},
    {"CommandLowWithMainsFailUnknown",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_VOLT, 45.0f);
         t.Clear(BC_RECT_ALL_AC_FAIL);
     },
     &CEMBattGroupManager::VoltErrCheck},
    {"CommandAtABoostVoltageNearTheUpperBound",
     [](BattSysErrorTest &t) {
         t.PutF(BC_EC_VOLT, 55.6f);
         t.PutF(BC_CHG_VOLT_UPPER, 55.5f);
         t.PutF(BC_RECT_VOLT, 55.5f);
     },
     &CEMBattGroupManager::VoltErrCheck},
    {"CommandHighBesideAFloatVoltageAboveTheUpperBound",
     [](BattSysErrorTest &t) {
         t.PutF(BC_CHG_VOLT_UPPER, 55.5f);
         t.PutF(BC_FC_VOLT, 56.5f);
         t.PutF(BC_EC_VOLT, 56.6f);
         t.PutF(BC_RECT_VOLT, 56.5f);
     },
     &CEMBattGroupManager::VoltErrCheck},
    {"CommandLowInTest",
     [](BattSysErrorTest &t) {
         t.PutF(BC_RECT_VOLT, 45.0f);
         t.Put(BC_MGR_STATE, BMS_TEST);
     },
     &CEMBattGroupManager::VoltErrCheck},
    {"BoostWithoutAMaximumDuration",
     [](BattSysErrorTest &t) {
         Boost(t, 60);
         t.Clear(BC_EC_MAX_DUR);
     },
     &CEMBattGroupManager::BoostErrCheck},
    {"TestWithoutAShortTestTime",
     [](BattSysErrorTest &t) {
         t.Put(BC_MGR_STATE, BMS_TEST);
         t.Put(BC_TEST_END_TIME, 1);
         t.Put(BC_SIMPLE_TEST_TIME, 1);
         t.Clear(BC_SHORT_TEST_TIME);
     },
     &CEMBattGroupManager::TestErrCheck},
    {"BoostCheckInFloat", [](BattSysErrorTest &t) { Boost(t, 60); t.Put(BC_MGR_STATE, BMS_FLOAT); },
     &CEMBattGroupManager::BoostErrCheck},
};

INSTANTIATE_TEST_SUITE_P(Quiet, BattSysErrorQuiet, ::testing::ValuesIn(kQuietCases),
                         [](const ::testing::TestParamInfo<QuietCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattSysErrorTest, ManualControlClearsTheCurrentAndVoltageCounters)
{
    PutF(BC_RECT_LIMIT, 100.0f);
    PutF(BC_RECT_VOLT, 49.9f);
    for (int i = 0; i < 43199; ++i) {   /* 86398 s of both stretches */
        m_pBatt->CurrentErrCheck(2);
        m_pBatt->VoltErrCheck(2);
    }
    Put(BC_CTRL_MODE, 1);
    m_pBatt->CurrentErrCheck(2);
    m_pBatt->VoltErrCheck(2);
    Put(BC_CTRL_MODE, 0);
    Call(&CEMBattGroupManager::VoltErrCheck, 43200);
    EXPECT_EQ(0u, CountInLog("C> SYS ERR BY VOLT")) << "the stretch before the manual spell still counted";
    Call(&CEMBattGroupManager::VoltErrCheck, 1);
    EXPECT_EQ(1u, CountInLog("C> SYS ERR BY VOLT"));
    Call(&CEMBattGroupManager::CurrentErrCheck, 43202);   /* 86404 s: with the old stretch past 48 h */
    EXPECT_EQ(0u, CountInLog("C> SYS ERR BY CURRENT")) << "the stretch before the manual spell still counted";
}

TEST_F(BattSysErrorTest, ACounterStopsGrowingNearItsCeiling)
{
    Put(BC_MGR_STATE, BMS_BOOST);
    Put(BC_EC_MAX_DUR, 0xFFFFFFF0u);
    Put(BC_SCHED_EC_DUR, 0);
    m_pBatt->m_u32BcErrTime = 0xEFFFFFFFu;
    m_pBatt->BoostErrCheck(2);
    EXPECT_EQ(0xEFFFFFFFu, m_pBatt->m_u32BcErrTime) << "a counter above the ceiling must not grow toward a wrap";
    m_pBatt->m_u32BcErrTime = 0xEFFFFFFEu;
    m_pBatt->BoostErrCheck(2);
    EXPECT_EQ(0xF0000000u, m_pBatt->m_u32BcErrTime);
    EXPECT_EQ(0u, CountInLog("C> SYS ERR BY BC")) << "a huge duration must not wrap the limit";
}

TEST_F(BattSysErrorTest, ThePeriodicGroupRunsTheWatchdogs)
{
    Put(BC_MGR_STATE, BMS_BOOST);
    Put(BC_EC_MAX_DUR, 1);
    Put(BC_SCHED_EC_DUR, 1);
    Put(BC_TM_HOUR, 3600);   /* limit (1 + 2) x 3600 / 3600 = 3 s */
    m_pBatt->PeriodicGroup();
    EXPECT_EQ(0u, CountInLog("C> SYS ERR BY BC"));
    m_pBatt->PeriodicGroup();
    EXPECT_EQ(1u, CountInLog("C> SYS ERR BY BC"));
}

}  // namespace
}  // namespace embatt
