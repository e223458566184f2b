/* The first power-on sequence under the framework, with boards that follow
 * their switch commands and a bus that follows the rectifier voltage. */
#include <string.h>

#include <string>

#include "em_acbli_fixture.h"

namespace emacb {
namespace {

// Closes the loop around the group manager: SimTick turns its commands into board, bus and
// capacity feedback, without which the sequence would wait for its time limits.
class AcbFirstOnTest : public AcbFixture {
protected:
    void SetUp() override
    {
        AcbFixture::SetUp();
        FeedHealthySite();
        Feed(ACB_AC_FAIL2, 0);
        Feed(ACB_MGR_STATE, ACB_ST_FIRST_ON);
        (void)TakeSets();
    }
    CEMAcbLiFirstOn &FirstOn() { return m_pGroup->m_clFirstOn; }
    /* One tick; then the boards run as commanded, the bus takes the rectifier voltage and the
     * capacity in service is that of the running boards. */
    void SimTick()
    {
        Tick();
        float fOnline = 0.0f;
        for (int i = 0; i < BoardCount(); ++i) {
            CAcbRowModel *pModel = Model(m_boardIds[static_cast<size_t>(i)]);
            // Read from the board model and not from the manager's cell, so a board runs only if
            // the request really reached it.
            u32 u32Cmd = eqmtest::ValueOf(pModel, 0x2002);
            if (u32Cmd == ACBM_CMD_ON || u32Cmd == ACBM_CMD_OFF) {
                u32 u32Run = (u32Cmd == ACBM_CMD_ON) ? ACBM_RUNNING : 0u;
                if (CellM(i, ACBM_RUN_STATE) != u32Run) {
                    FeedM(i, ACBM_RUN_STATE, u32Run);
                }
            }
            // Each running board counts 50, so both together give 100.
            fOnline += (CellM(i, ACBM_RUN_STATE) == ACBM_RUNNING) ? 50.0f : 0.0f;
        }
        // The invalid marker has to be ruled out first: as a NaN it differs from every voltage and
        // would be fed to the bus.
        if (Cell(ACB_RECT_MANUAL_VOLT) != 0xFFFFFFFFu && CellF(ACB_RECT_MANUAL_VOLT) != CellF(ACB_BUS_VOLT)) {
            FeedF(ACB_BUS_VOLT, CellF(ACB_RECT_MANUAL_VOLT));
        }
        if (CellF(ACB_ONLINE_CAP) != fOnline) {
            FeedF(ACB_ONLINE_CAP, fOnline);
        }
    }
    /* Ticks until the sub-state is reached; false after the limit. */
    bool RunTo(s16 sSubState, int iLimit = 200)
    {
        // Looks before it ticks, so a sub-state already reached costs no time; the check after the
        // loop covers the last tick.
        for (int i = 0; i < iLimit; ++i) {
            if (FirstOn().m_sSubState == sSubState) {
                return true;
            }
            SimTick();
        }
        return FirstOn().m_sSubState == sSubState;
    }
};

TEST_F(AcbFirstOnTest, RunsThroughAllNineSubStatesAndEndsInBoost)
{
    SimTick();
    EXPECT_EQ(1u, CountInLog("Abnor!")) << "the first pass starts over: no module count yet";
    int iTicks = 0;
    // The bound ends the test with the log as message if the sequence hangs.
    while (Cell(ACB_MGR_STATE) != ACB_ST_BOOST && iTicks < 400) {
        SimTick();
        ++iTicks;
    }
    ASSERT_EQ(ACB_ST_BOOST, Cell(ACB_MGR_STATE)) << RunLog();
    const std::string strLog = RunLog();
    size_t uAt = 0;
    for (const char *pszStep : {"SF>F:0->T:1", "SF>F:1->T:2", "SF>F:2->T:3", "SF>F:3->T:4", "M:0 ON:5 V:52.00",
                                "SF>F:4->T:5", "M:1 ON:5 V:52.20 B:52.50", "SF>F:5->T:6", "SF>F:6->T:7",
                                "SF>F:7->T:8", "SF>F:8->T:0", "S=0->D=3 E:2"}) {
        // Each search starts at the previous hit, so the steps must appear in this order and not
        // merely somewhere.
        uAt = strLog.find(pszStep, uAt);
        ASSERT_NE(std::string::npos, uAt) << pszStep;
    }
    // Still the single one of the first pass, so nothing started the sequence over on the way.
    EXPECT_EQ(1u, CountInLog("Abnor!"));
    EXPECT_EQ(0u, CountInLog("Sub Fsm change err"));
    EXPECT_EQ(0u, Cell(ACB_FIRST_ON_DONE)) << "cleared on the way to boost";
    EXPECT_EQ(0, FirstOn().m_sSubState);
    for (int i = 0; i < BoardCount(); ++i) {
        EXPECT_EQ(1u, eqmtest::ValueOf(Model(m_boardIds[static_cast<size_t>(i)]), 0x2005)) << i;
        EXPECT_EQ(1u, CellM(i, ACBM_FIRST_ON_MARK)) << i;
        EXPECT_EQ(ACBM_RUNNING, CellM(i, ACBM_RUN_STATE)) << i;
    }
    /* the group was asked for the first power-on and enabled again at the end */
    EXPECT_EQ(1u, eqmtest::ValueOf(Model(kGroupId), 0x2004));
    EXPECT_EQ(1u, eqmtest::ValueOf(Model(kGroupId), 0x2034));
    EXPECT_EQ(1u, eqmtest::ValueOf(Model(kGroupId), 0x2035));
    EXPECT_EQ(ACB_ST_BOOST, eqmtest::ValueOf(Model(kGroupId), 0x2011));
    /* the limited boost asked 56.4 V, which the boost voltage allows */
    EXPECT_NE(std::string::npos, strLog.find("V:56.40"));
    /* no diesel start while the mains were present */
    EXPECT_EQ(0xFFFFFFFFu, eqmtest::ValueOf(Model(kDieselId), 0x2117));
}

TEST_F(AcbFirstOnTest, EverySubStateTimeLimitStartsTheSequenceOver)
{
    SimTick();
    SimTick();   /* a normal pass: the module count is remembered */
    const u32 kLimits[ACB_SUB_STATES] = {1800, 600, 7200, 180, 600, 600, 600, 7200, 600};
    for (s16 s = 0; s < ACB_SUB_STATES; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(kLimits[s], CEMAcbLiFirstOn::s_astSubStates[s].u32Limit);
        /* mains failed hold sub-state 0; a module not ready holds sub-state 1 */
        Put(ACB_AC_FAIL2, (s == 0) ? 1u : 0u);
        PutM(0, ACBM_READY, (s == 1) ? 0u : 1u);
        /* at the limit the sub-state still runs */
        FirstOn().m_sSubState = s;
        // The pass adds 2 s: 1798 becomes 1800 in sub-state 0, which equals the limit and does not
        // exceed it.
        FirstOn().m_uiTimer = kLimits[s] - 2;
        // Calls the sequence directly, past the dividers and the state machine, so that one call
        // is exactly one step.
        m_pGroup->m_clFirstOn.Run(m_pGroup->m_u16ModuleCap, m_pGroup->m_u16ModuleCount, m_pGroup->m_ppModules);
        // The handler may find its condition met and move on; the modulo covers 8, which is
        // followed by 0.
        EXPECT_TRUE(FirstOn().m_sSubState == s || FirstOn().m_sSubState == (s + 1) % ACB_SUB_STATES)
            << FirstOn().m_sSubState;
        if (FirstOn().m_sSubState == s) {
            EXPECT_EQ(kLimits[s], FirstOn().m_uiTimer);
        }
        /* beyond it the whole sequence starts over */
        const size_t uResets = CountInLog("Reset>T:0");
        FirstOn().m_sSubState = s;
        // Now the same 2 s lead beyond the limit, 1802 against 1800.
        FirstOn().m_uiTimer = kLimits[s];
        // Set beforehand to show that starting over also clears the marks of the modules.
        PutM(1, ACBM_FIRST_ON_MARK, 1);
        m_pGroup->m_clFirstOn.Run(m_pGroup->m_u16ModuleCap, m_pGroup->m_u16ModuleCount, m_pGroup->m_ppModules);
        EXPECT_EQ(0, FirstOn().m_sSubState);
        EXPECT_EQ(0u, FirstOn().m_uiTimer);
        EXPECT_EQ(0u, CellM(1, ACBM_FIRST_ON_MARK));
        // Sub-state 0 is already the start, so its timeout adds no such line to the log.
        EXPECT_EQ((s == 0) ? uResets : uResets + 1, CountInLog("Reset>T:0"));
        (void)TakeSets();
    }
}

TEST_F(AcbFirstOnTest, AnAddedModuleStartsOverAFallingOnlineNumDoesNot)
{
    ASSERT_TRUE(RunTo(3));
    SimTick();
    const size_t uAbnormal = CountInLog("Abnor!");
    // The lower count is remembered in turn, which is why going back to 2 below counts as a rise
    // from 1.
    Feed(ACB_ONLINE_NUM, 1);
    SimTick();
    SimTick();
    EXPECT_EQ(3, FirstOn().m_sSubState) << "a fall is accepted";
    EXPECT_EQ(uAbnormal, CountInLog("Abnor!"));
    Feed(ACB_ONLINE_NUM, 2);
    SimTick();
    EXPECT_EQ(0, FirstOn().m_sSubState) << "a rise above the remembered count starts over";
    EXPECT_EQ(uAbnormal + 1, CountInLog("Abnor!"));
    ASSERT_TRUE(RunTo(3));
    // The online number stays at 2 here, so the restart comes from the size of the module table
    // alone.
    AddBoard();
    FeedM(2, ACBM_PRESENT, 1);
    SimTick();
    EXPECT_EQ(0, FirstOn().m_sSubState) << "the module count changed";
    EXPECT_EQ(uAbnormal + 2, CountInLog("Abnor!"));
    SimTick();
    EXPECT_EQ(1, FirstOn().m_sSubState) << "the new count is remembered";
}

TEST_F(AcbFirstOnTest, DieselIsStartedOnlyWhileWaitingForTheMains)
{
    SimTick();
    Feed(ACB_AC_FAIL2, 1);
    Feed(ACB_AC_FAIL, 1);
    (void)TakeSets();
    int iRequests = 0;
    for (int p = 0; p < 5; ++p) {
        SimTick();
        // TakeSets empties the record in each round, so five hits mean five separate requests.
        for (const SetRequest &s : SetsOf(TakeSets(), kDieselId, 0x2117)) {
            EXPECT_EQ(1u, s.u32Value);
            ++iRequests;
        }
    }
    EXPECT_EQ(5, iRequests) << "repeated every pass";
    EXPECT_EQ(0, FirstOn().m_sSubState);
    // Five passes of 2 s; a restart in between would have put the timer back to 0.
    EXPECT_EQ(10u, FirstOn().m_uiTimer) << "the wait is timed, not started over";
    /* the mains return: the sequence goes on; a failure later starts it over without the diesel */
    Feed(ACB_AC_FAIL2, 0);
    Feed(ACB_AC_FAIL, 0);
    ASSERT_TRUE(RunTo(3));
    (void)TakeSets();
    const size_t uAbnormal = CountInLog("Abnor!");
    Feed(ACB_AC_FAIL2, 1);
    SimTick();
    EXPECT_EQ(uAbnormal + 1, CountInLog("Abnor!"));
    EXPECT_EQ(0, FirstOn().m_sSubState);
    // Outside sub-state 0 a mains failure only starts over; this pass sends no diesel request.
    EXPECT_TRUE(SetsOf(TakeSets(), kDieselId, 0x2117).empty());
}

TEST_F(AcbFirstOnTest, SubStateFourMovesOnAfterThreeMinutesWithoutARunningModule)
{
    ASSERT_TRUE(RunTo(4));
    /* the lowest board never reports running */
    int iOrders = 0;
    // Uses Tick instead of SimTick, so nobody reports the board as running. 90 passes make 180 s,
    // which is not yet past the limit; the 91st makes 182 s. This wait belongs to the sub-state
    // itself, whose row in the table allows 600 s.
    for (int p = 0; p < 91 && FirstOn().m_sSubState == 4; ++p) {
        Tick();
        iOrders += static_cast<int>(SentForBoard(TakeSets(), 0, ACBM_ON_OFF_CMD).size());
    }
    EXPECT_EQ(5, FirstOn().m_sSubState);
    EXPECT_EQ(1u, CellM(0, ACBM_FIRST_ON_MARK));
    EXPECT_EQ(91, iOrders) << "switched on again in every pass until 180 s have passed";
    EXPECT_GE(CountInLog("M:0 ON:5 V:52.00"), 91u);
}

TEST_F(AcbFirstOnTest, SubStateEightWaitsForEveryPresentModulesAck)
{
    ASSERT_TRUE(RunTo(8, 300));
    /* back one step to hold it: the first board has not acknowledged */
    FirstOn().m_sSubState = 7;
    FirstOn().m_uiTimer = 0;
    FeedM(0, ACBM_ACK, 0);
    // Cleared so that a new command to the second board would show.
    FeedM(1, ACBM_CMD_2005, 0);
    ASSERT_TRUE(RunTo(8, 100));
    SimTick();
    SimTick();
    EXPECT_EQ(8, FirstOn().m_sSubState);
    // The first board lacks its acknowledgement, so the second is not reached and keeps its 0.
    EXPECT_EQ(0u, eqmtest::ValueOf(Model(m_boardIds[1]), 0x2005)) << "the loop stops at the first board";
    EXPECT_EQ(1u, eqmtest::ValueOf(Model(m_boardIds[0]), 0x2005));
    FeedM(0, ACBM_ACK, 1);
    // The acknowledgement is now there and the second board gets its command, but the flag alone
    // still keeps the sequence from ending.
    Feed(ACB_RESTART_FLAG1, 1);
    SimTick();
    EXPECT_EQ(8, FirstOn().m_sSubState) << "a restart flag holds it too";
    EXPECT_EQ(1u, eqmtest::ValueOf(Model(m_boardIds[1]), 0x2005));
    Feed(ACB_RESTART_FLAG1, 0);
    // The status bit is raised only after the flag is cleared, so the closing pass meets the fault
    // and marks it on this board alone.
    FeedM(1, ACBM_STATUS_BITS, 0x80000u);
    SimTick();
    EXPECT_EQ(0, FirstOn().m_sSubState);
    EXPECT_EQ(1u, CellM(1, ACBM_FAULT_MARK)) << "a fault present at the end is acknowledged";
    EXPECT_EQ(0u, CellM(0, ACBM_FAULT_MARK));
    // The end of the sequence is noticed by the state machine one pass later, hence the extra tick
    // before boost.
    SimTick();
    EXPECT_EQ(ACB_ST_BOOST, Cell(ACB_MGR_STATE)) << "an acknowledged fault does not restart";
}

}  // namespace
}  // namespace emacb
