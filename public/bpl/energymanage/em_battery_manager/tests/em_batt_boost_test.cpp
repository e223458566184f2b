/*
 * The float and boost checks of the lead-acid manager's event object: the
 * boost start and end rules with their timers, the bookkeeping of an end,
 * manual charge control, and the shared conditions they read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "em_batt_fixture.h"
#include "qta.h"

namespace embatt {
namespace {

/* ---- boost start and end ---- */

class BattBoostTest : public BattControlTest {
protected:
    // Baseline for the tests below: automatic control, manager state 0 (outside boost charge),
    // four rectifiers with none off, mains present, one connected string. Each test changes only
    // the cells its rule depends on.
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
        Put(BC_AUTO_EC_EN, 1);
        Put(BC_BC_TIMEOUT_ALM, 0);
        // With a rating of 100 Ah a current coefficient reads directly as amperes: 0.01 is 1 A and
        // 0.05 is 5 A.
        PutF(BC_STRING_CAP1, 100.0f);
        // The first argument is a bit mask of the strings present, the second their number.
        m_pBatt->Event().SetPresence(1, 1);
        Put(BC_MGR_STATE, 0);
    }
    CEMBattEvent &Ev() { return m_pBatt->Event(); }
};

TEST_F(BattBoostTest, TenCapacityPassesInARowStartABoost)
{
    PutF(BC_FC_EC_CAP_PCT, 70.0f);
    PutF(BC_REMAIN_CAP1, 70.0f);
    for (int iPass = 1; iPass <= 9; ++iPass) {
        EXPECT_EQ(BEV_NONE, Ev().CapacityFCToBC()) << iPass;
    }
    PutF(BC_REMAIN_CAP1, 70.5f);   /* one pass above restarts the count */
    EXPECT_EQ(BEV_NONE, Ev().CapacityFCToBC());
    PutF(BC_REMAIN_CAP1, 40.0f);
    // Nine low passes came before the high one. Had that pass not restarted the count, the first
    // pass of this loop would already be the tenth and return the event.
    for (int iPass = 1; iPass <= 9; ++iPass) {
        EXPECT_EQ(BEV_NONE, Ev().CapacityFCToBC()) << iPass;
    }
    EXPECT_EQ(BEV_CAPACITY_FC_TO_BC, Ev().CapacityFCToBC());
    EXPECT_EQ(BBC_AUTO, Ev().m_u32BcReason);
    EXPECT_NE(std::string::npos, RunLog().find("CapacityFCToBC:OK"));
    /* the counters were cleared: ten passes again */
    EXPECT_EQ(BEV_NONE, Ev().CapacityFCToBC());
}

// Each UpdateAuto pass stands for 2 s, so ten passes give 20 s and 59 passes 118 s. The timer
// neither grows nor falls during a rise; it is cleared only when the rise reaches 120 s.
TEST_F(BattBoostTest, ALowCurrentTimerHoldsThroughShortRises)
{
    Put(BC_MGR_STATE, 1);
    PutF(BC_EC_FC_COEF, 0.01f);   /* 1 A */
    PutF(BC_STRING_CUR1, 0.5f);
    for (int i = 0; i < 10; ++i) {
        Ev().UpdateAuto(53.5f);
    }
    ASSERT_EQ(20u, Ev().m_au32LowCurTime[0]);
    PutF(BC_STRING_CUR1, 5.0f);
    for (int i = 0; i < 59; ++i) {   /* 118 s above */
        Ev().UpdateAuto(53.5f);
    }
    EXPECT_EQ(20u, Ev().m_au32LowCurTime[0]) << "a rise shorter than 120 s keeps the timer";
    Ev().UpdateAuto(53.5f);   /* 120 s */
    EXPECT_EQ(0u, Ev().m_au32LowCurTime[0]);
    PutF(BC_STRING_CUR1, 0.5f);
    Ev().UpdateAuto(53.5f);
    // Counting starts again from 0 after the clear; the 20 s gathered earlier are not brought
    // back.
    EXPECT_EQ(2u, Ev().m_au32LowCurTime[0]);
    /* outside boost charge the timer rests at 0 */
    Put(BC_MGR_STATE, 0);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().m_au32LowCurTime[0]);
}

// The limit is 0.05 x 100 Ah = 5 A, so 6 A counts and 4 A does not. Unlike the low-current timer,
// this one has no grace time: a single 2 s pass below the limit clears it.
TEST_F(BattBoostTest, AHighCurrentThatDropsOncePassRestartsItsTimer)
{
    PutF(BC_FC_EC_COEF, 0.05f);
    PutF(BC_STRING_CUR1, 6.0f);
    for (int i = 0; i < 5; ++i) {
        Ev().UpdateAuto(53.5f);
    }
    EXPECT_EQ(10u, Ev().m_au32HighCurTime[0]);
    PutF(BC_STRING_CUR1, 4.0f);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().m_au32HighCurTime[0]);
    /* a full battery holds the high-current start off for 7 days outside boost charge */
    PutF(BC_STRING_CUR1, 6.0f);
    // With a required duration of 0, the one pass that follows is enough, and only the
    // full-battery hold can still stop the start.
    Put(BC_FC_EC_DUR, 0);
    Ev().UpdateAuto(53.5f);
    Ev().m_u32BattFull = 1;
    // Set after the pass so that the check reads exactly this value. 604800 s still holds the
    // start off; 604802 s, one pass later, releases it.
    Ev().m_u32NonBcTime = 7u * 86400u;
    EXPECT_EQ(BEV_NONE, Ev().CurrentFCToBC());
    Ev().m_u32NonBcTime = 7u * 86400u + 2u;
    EXPECT_EQ(BEV_CURRENT_FC_TO_BC, Ev().CurrentFCToBC());
    /* and the time-out alarm keeps it off */
    Put(BC_BC_TIMEOUT_ALM, 1);
    EXPECT_EQ(BEV_NONE, Ev().CurrentFCToBC());
}

TEST_F(BattBoostTest, TwoTimeLimitEndsWithoutACurrentEndRaiseTheTimeoutAlarm)
{
    Put(BC_MGR_STATE, 1);
    Put(BC_TM_HOUR, 3600);   /* 16 h last 16 s */
    (void)Sent();
    for (int iEnd = 1; iEnd <= 2; ++iEnd) {
        // An end sets the reason back to BBC_NONE, so each round has to set it again.
        Ev().m_u32BcReason = BBC_AUTO;
        Ev().m_u32BcTime = 16;
        EXPECT_EQ(BEV_NONE, Ev().RunAutoList(1)) << "16 s is not above the limit";
        Ev().m_u32BcTime = 18;
        EXPECT_EQ(BEV_PROTECT_TIME_BC_TO_FC, Ev().RunAutoList(1));
        EXPECT_EQ(static_cast<u32>(iEnd), Ev().m_u32BcTimeoutCount);
        EXPECT_EQ(1u, Ev().m_u32BattFull);
        EXPECT_EQ(1u, Ev().m_u32BcDone);
        EXPECT_EQ(BBC_NONE, Ev().m_u32BcReason);
    }
    // The end check only counts. The alarm request comes from the next UpdateAuto, which finds the
    // count at 2 and sets it back to 0.
    EXPECT_TRUE(SetsOf(Sent(), kBattGroupId, 0x207F).empty());
    Ev().UpdateAuto(53.5f);
    std::vector<SetRequest> alarm = SetsOf(Sent(), kBattGroupId, 0x207F);
    ASSERT_EQ(1u, alarm.size());
    EXPECT_EQ(1u, alarm[0].u32Value);
    EXPECT_EQ(0u, Ev().m_u32BcTimeoutCount);
    EXPECT_NE(std::string::npos, RunLog().find("PortectTimeBCToFC:OK"));
    /* a later current end clears the alarm */
    Put(BC_BC_TIMEOUT_ALM, 1);
    Ev().m_u32BcReason = BBC_AUTO;
    // 2 s is far below the 16 s limit, so only the low-current timer, set directly on the next
    // line, can end this boost.
    Ev().m_u32BcTime = 2;
    Ev().m_au32LowCurTime[0] = 1800;
    EXPECT_EQ(BEV_CURRENT_BC_TO_FC, Ev().RunAutoList(1));
    alarm = SetsOf(Sent(), kBattGroupId, 0x207F);
    ASSERT_EQ(1u, alarm.size());
    EXPECT_EQ(0u, alarm[0].u32Value);
}

TEST_F(BattBoostTest, AScheduledBoostEndsOnItsDurationNotOnTheMaximum)
{
    Put(BC_MGR_STATE, 1);
    Put(BC_TM_HOUR, 3600);
    Ev().m_u32BcReason = BBC_SCHED;
    // 17 s is above both the 16 s limit and the 9 s schedule, so the event returned shows which
    // rule applies to a BBC_SCHED boost.
    Ev().m_u32BcTime = 17;   /* above 16 h, below... */
    EXPECT_EQ(BEV_PERIOD_BC_TO_FC, Ev().RunAutoList(1)) << "9 h last 9 s";
    Ev().m_u32BcReason = BBC_SCHED;
    // As with the time limit, reaching the duration exactly does not end the boost; it must be
    // exceeded.
    Ev().m_u32BcTime = 9;
    EXPECT_EQ(BEV_NONE, Ev().RunAutoList(1));
}

TEST_F(BattBoostTest, ManualChargeControlStartsAndEndsABoostAndLeavesATest)
{
    Put(BC_CTRL_MODE, 1);
    Put(BC_CHARGE_CTL, 0);
    // This pass records 0 as the previous value. Manual control acts on a change, so without it
    // the 1 that follows could not be told from a control that had been 1 all along.
    Ev().UpdateManual(53.5f);
    Put(BC_CHARGE_CTL, 1);
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(2, Ev().m_i8ChargeCtlReq);
    (void)Ev().StateKnown();
    // StateKnown raises its event once per reset. Calling it beforehand, with the result dropped,
    // keeps that event from being returned here instead.
    EXPECT_EQ(BEV_MANU_CTL_FC_TO_BC, Ev().RunManualList());
    EXPECT_EQ(BBC_MANUAL, Ev().m_u32BcReason);
    EXPECT_NE(std::string::npos, RunLog().find("ManuCtlFCToBC:OK"));
    /* in boost charge the fall ends it */
    Put(BC_MGR_STATE, 1);
    Put(BC_CHARGE_CTL, 0);
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(BEV_MANU_CTL_BC_TO_FC, Ev().RunManualList());
    /* in a test a rise ends the test with stop reason 7 and starts a boost charge */
    Put(BC_MGR_STATE, 5);
    Put(BC_STD_TEST_CTL, 1);
    Put(BC_SHORT_TEST_CTL, 0);
    Ev().m_u32TestMode = 3;
    Put(BC_CHARGE_CTL, 1);
    Ev().UpdateManual(53.5f);
    (void)Sent();
    EXPECT_EQ(BEV_MANU_CTL_FC_TO_BC, Ev().RunManualList());
    EXPECT_EQ(7u, Ev().m_u32StopReason);
    EXPECT_EQ(0u, Ev().m_u32TestMode);
    EXPECT_EQ(0u, Cell(BC_STD_TEST_CTL)) << "cleared at once";
    // Sent() hands over the requests gathered since its last call, so one result is kept and
    // searched for every signal.
    std::vector<SetRequest> sets = Sent();
    ASSERT_EQ(1u, SetsOf(sets, kBattGroupId, 0x2017).size());
    EXPECT_TRUE(SetsOf(sets, kBattGroupId, 0x203E).empty()) << "only controls that read 1";
    ASSERT_EQ(1u, SetsOf(sets, kBattGroupId, 0x20C5).size());
    EXPECT_EQ(1u, SetsOf(sets, kBattGroupId, 0x20C5)[0].u32Value);
}

TEST_F(BattBoostTest, AutomaticModeMirrorsTheChargeControlBack)
{
    Put(BC_CHARGE_CTL, 0);
    Ev().UpdateAuto(53.5f);
    (void)Sent();
    Put(BC_CHARGE_CTL, 1);   /* the operator asks, but automatic control decides */
    Ev().UpdateAuto(53.5f);
    std::vector<SetRequest> sets = SetsOf(Sent(), kBattGroupId, 0x2015);
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(0u, sets[0].u32Value);
    // In manual mode the same rise leaves 2 here; in automatic mode it is undone and leaves no
    // request behind.
    EXPECT_EQ(0, Ev().m_i8ChargeCtlReq);
}

TEST_F(BattBoostTest, AnInvalidRectifierCountIsAbnormalAndLogged)
{
    Clear(BC_RECT_COUNT);
    EXPECT_TRUE(Ev().IsBattAbnormal());
    EXPECT_NE(std::string::npos, RunLog().find("NO PSUNum"));
    // The abnormal state is not latched: a valid count ends it at once. Four rectifiers less four
    // switched off leaves 0 working, which is abnormal again.
    Put(BC_RECT_COUNT, 4);
    EXPECT_FALSE(Ev().IsBattAbnormal());
    Put(BC_RECT_OFF_COUNT, 4);
    EXPECT_TRUE(Ev().IsBattAbnormal()) << "no working rectifier";
}

// The filter is one-sided: bit 0 of StatusA is set by the first failed reading, but two normal
// readings leave it set and the third clears it.
TEST_F(BattBoostTest, MainsFailureSetByOneReadingClearsOnTheThirdNormalOne)
{
    Put(BC_MAINS_FAIL, 1);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(1u, Ev().StatusA() & 1u);
    Put(BC_MAINS_FAIL, 0);
    Ev().UpdateAuto(53.5f);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(1u, Ev().StatusA() & 1u);
    EXPECT_EQ(1u, Ev().m_u32MainsRestored);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().StatusA() & 1u);
    EXPECT_NE(std::string::npos, RunLog().find("F>P:0 A:0x1 B:0 S:0"));
}

TEST_F(BattBoostTest, AnAllInvalidPassRaisesOnlyStateKnownOncePerReset)
{
    // This also wipes the values from SetUp, so no rule has a valid input to act on.
    for (u16 i = 0; i < EM_BATT_GROUP_CELLS; ++i) {
        Clear(i);
    }
    Ev().UpdateAuto(53.5f);
    std::vector<u16> raised;
    for (u32 u32List = 0; u32List < EM_BATT_AUTO_LISTS; ++u32List) {
        const u16 u16Event = Ev().RunAutoList(u32List);
        if (u16Event != BEV_NONE) {
            raised.push_back(u16Event);
        }
    }
    // Comparing the whole vector proves both that the event came and that no other list raised
    // one.
    EXPECT_EQ(std::vector<u16>{BEV_STATE_KNOWN}, raised);
    for (u32 u32List = 0; u32List < EM_BATT_AUTO_LISTS; ++u32List) {
        EXPECT_EQ(BEV_NONE, Ev().RunAutoList(u32List));
    }
    // Reset arms the event again; list 8 is the one that returns it.
    Ev().Reset();
    EXPECT_EQ(BEV_STATE_KNOWN, Ev().RunAutoList(8));
}


// The three test controls return the same event and differ only in the log line, so kControls and
// kNames must stay in the same order.
TEST_F(BattBoostTest, ATestRequestEndsTheBoostSoThatTheTestCanStartFromFloat)
{
    Put(BC_MGR_STATE, 1);
    const u16 kControls[] = {BC_STD_TEST_CTL, BC_SHORT_TEST_CTL, BC_SIMPLE_TEST_CTL};
    const char *const kNames[] = {"StartAutoManuTestBCToFC:OK", "StartAutoManuShortTestBCToFC:OK",
                                  "StartAutoManuSimpleTestBCToFC:OK"};
    for (size_t i = 0; i < 3; ++i) {
        // All three are cleared first, so that exactly one reads 1 in each round and the log line
        // found belongs to it.
        for (u16 u16Control : kControls) {
            Put(u16Control, 0);
        }
        Put(kControls[i], 1);
        // Both fields get values other than their cleared ones, so that the checks below can see
        // the end reset them.
        Ev().m_u32BcReason = BBC_MANUAL;
        Ev().m_u32SchedBcTime = 100;
        EXPECT_EQ(BEV_START_TEST_BC_TO_FC, Ev().RunAutoList(1)) << i;
        EXPECT_EQ(BBC_NONE, Ev().m_u32BcReason);
        EXPECT_EQ(0u, Ev().m_u32SchedBcTime);
        EXPECT_EQ(0u, Ev().m_u32BcDone) << "not an end on current, time or schedule";
        EXPECT_NE(std::string::npos, RunLog().find(kNames[i]));
    }
}

// The start moment is 00:30 on 1 January less 16 h, which is 08:30 on 31 December. The plan
// carries the year 2024 and the clock 2026, so the plan counts by date and time of day, and the
// subtraction has to work across the turn of the year.
TEST_F(BattBoostTest, APlannedTestOnNewYearsNightIsPreChargedOnTheLastDayOfTheYear)
{
    // Returns only the low word of the seconds since 1970, which is enough for these dates.
    auto Seconds = [](u16 u16Year, u8 u8Month, u8 u8Day, u8 u8Hour, u8 u8Minute, u8 u8Second) {
        SysTime stTime = {u16Year, u8Month, u8Day, u8Hour, u8Minute, u8Second, 0, 0};
        u32 u32High = 0, u32Sec = 0;
        EXPECT_EQ(0u, QTA_SystimeSecSince1970(&stTime, &u32High, &u32Sec));
        return u32Sec;
    };
    const u32 u32Planned = Seconds(2024, 1, 1, 0, 30, 0);
    const u32 u32Ec = 16u * 3600u;
    struct Case {
        u32 u32Now;
        bool bDue;
    };
    // Both borders are excluded: 1 s to 119 s after the moment is due, 0 s and 120 s are not. The
    // last case has the right time of day but falls on the day of the test itself, 8 h after it.
    const Case kCases[] = {
        {Seconds(2026, 12, 31, 8, 30, 0), false},   /* strictly after the moment */
        {Seconds(2026, 12, 31, 8, 30, 1), true},
        {Seconds(2026, 12, 31, 8, 31, 59), true},
        {Seconds(2026, 12, 31, 8, 32, 0), false},   /* 120 s wide */
        {Seconds(2026, 1, 1, 8, 30, 30), false},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.bDue, Ev().PreChargeDue(u32Planned, c.u32Now, u32Ec)) << c.u32Now;
    }
}

}  // namespace
}  // namespace embatt
