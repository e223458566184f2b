/* The charge voltage and current-limit regulation of the ACB lithium group. */
#include <string.h>

#include <string>

#include "em_acbli_fixture.h"

namespace emacb {
namespace {

// Drives the group's regulator directly: a test writes input cells, runs one step or a whole pass,
// and checks the requests that come out. Every test starts from the same base of running boards,
// 100 Ah online and the boost state, so a limit request of 0.4 allows 40 A. A changed base value
// shifts the expected numbers throughout.
class AcbRegulationTest : public AcbFixture {
protected:
    void SetUp() override
    {
        AcbFixture::SetUp();
        FeedHealthySite();
        // Comes after the healthy feed so that these run states are the ones that stay.
        for (int i = 0; i < BoardCount(); ++i) {
            FeedM(i, ACBM_RUN_STATE, ACBM_RUNNING);
        }
        FeedF(ACB_ONLINE_CAP, 100.0f);
        Feed(ACB_MGR_STATE, ACB_ST_BOOST);
        (void)TakeSets();
    }
    // A reference to the group's own object, not a copy: counters, the limit flag and the module
    // table carry over from one call to the next within a test.
    CEMAcbLiAdjVoltLmtCurr &Adj() { return m_pGroup->m_clAdjVolt; }
    void AdjPass()
    {
        // One regulation pass stands for 2 s; the tests count time in passes, so 15 of them make
        // 30 s.
        Adj().Run(m_pGroup->m_u16ModuleCap, m_pGroup->m_u16ModuleCount, m_pGroup->m_ppModules);
    }
    /* The values sent for a rectifier-group cell since the last call (the group reports them back). */
    std::vector<float> Sent(u16 u16Local)
    {
        std::vector<float> out;
        // TakeSets hands over the requests for all cells, and those for other cells are dropped
        // here. A test that needs two cells from the same pass has to take the list once and
        // filter it itself.
        for (const SetRequest &s : SentFor(TakeSets(), u16Local)) {
            out.push_back(s.Float());
        }
        return out;
    }
    /* CalcRatios and CalcVoltStep need the module table of a pass */
    void CopyTable()
    {
        // Run gets the table as arguments, but the single steps read it from m_mods, so a test
        // that calls them without a pass has to fill it first.
        Adj().m_mods.u16Cap = m_pGroup->m_u16ModuleCap;
        Adj().m_mods.u16Count = m_pGroup->m_u16ModuleCount;
        Adj().m_mods.ppModules = m_pGroup->m_ppModules;
    }
};

// The coefficient is the allowed battery current plus the load, as a percentage of the rated
// rectifier current, kept within 1 to 121. With 40 A allowed, 20 A load and 100 A rated it is 60;
// with 10000 A rated it would be 0.4 and becomes 1. A missing input gives 121, which is no limit.
TEST_F(AcbRegulationTest, CoefficientFromTheAllowedBatteryCurrent)
{
    CopyTable();
    struct Case {
        const char *pszName;
        float fLimitReq;
        float fLoad;
        u32 u32RunState1;   /* the second board; the first runs */
        float fRated;
        float fExpected;
    };
    const Case cases[] = {
        /* min(2 x 50 x 0.6, 100 x 0.4) = 40 of 100 A */
        {"two 50 Ah modules, no load", 0.4f, 0.0f, ACBM_RUNNING, 100.0f, 40.0f},
        {"the load adds", 0.4f, 20.0f, ACBM_RUNNING, 100.0f, 60.0f},
        {"a negative load counts nothing", 0.4f, -5.0f, ACBM_RUNNING, 100.0f, 40.0f},
        /* one running: min(30, 40) = 30, plus 3 A for the one starting (run state 1) */
        {"a starting module adds 3 A", 0.4f, 0.0f, 1, 100.0f, 33.0f},
        {"at least 10 A", 0.01f, 0.0f, ACBM_RUNNING, 100.0f, 10.0f},
        {"no limit requested", -1.0f, 0.0f, ACBM_RUNNING, 100.0f, 121.0f},
        {"no rated current", 0.4f, 0.0f, ACBM_RUNNING, 0.0f, 121.0f},
        {"kept at 1 at least", 0.4f, 0.0f, ACBM_RUNNING, 10000.0f, 1.0f},
        {"kept at 121 at most", 0.4f, 500.0f, ACBM_RUNNING, 100.0f, 121.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // 77 is expected by no row, so each case has to send a request; a result equal to the
        // cell's value would send nothing.
        PutF(ACB_RECT_LIMIT_COEF, 77.0f);
        PutF(ACB_LIMIT_REQ, c.fLimitReq);
        PutF(ACB_LOAD_CURRENT, c.fLoad);
        PutF(ACB_RECT_RATED_CUR, c.fRated);
        PutM(1, ACBM_RUN_STATE, c.u32RunState1);
        Adj().CalcCoef();
        EXPECT_EQ(std::vector<float>{c.fExpected}, Sent(ACB_RECT_LIMIT_COEF));
    }
    /* capacity missing */
    PutF(ACB_RECT_LIMIT_COEF, 77.0f);
    PutF(ACB_LIMIT_REQ, 0.4f);
    // All bits set marks a cell without a value; the other tests use it the same way for the bus
    // voltage, the group current and the limit setting.
    Put(ACB_ONLINE_CAP, 0xFFFFFFFFu);
    Adj().CalcCoef();
    EXPECT_EQ(std::vector<float>{121.0f}, Sent(ACB_RECT_LIMIT_COEF));
    /* no request when the coefficient is already there */
    PutF(ACB_RECT_LIMIT_COEF, 121.0f);
    Adj().CalcCoef();
    EXPECT_TRUE(Sent(ACB_RECT_LIMIT_COEF).empty());
}

// X (module current to capacity) can only lower the voltage, while Y (group current to allowed
// current) lowers it above 1 and raises it below. When both give a step the lower one wins: X =
// 1.2 gives -0.2 and Y = 0.5 gives +0.2, so the result is -0.2.
TEST_F(AcbRegulationTest, VoltageStepsFromTheCurrentRatios)
{
    PutF(ACB_LIMIT_REQ, 0.4f);
    PutF(ACB_GROUP_CURRENT, 10.0f);
    struct Case {
        const char *pszName;
        u32 u32State;
        float fX;
        float fY;
        float fOnline;
        float fCurrent;
        float fExpected;
    };
    // The float rows at 200 Ah lie on both sides of a threshold: at 25 A (0.125 of the capacity)
    // the upward step is dropped, at 35 A (0.175) it is kept. A downward step passes in either
    // state.
    const Case cases[] = {
        {"X = 1.01: the last over-current row", ACB_ST_BOOST, 1.01f, 0.99f, 100.0f, 10.0f, -0.05f},
        {"X = 3.5: the first row", ACB_ST_BOOST, 3.5f, 0.99f, 100.0f, 10.0f, -0.4f},
        {"Y = 1.01 finds no row", ACB_ST_BOOST, 0.0f, 1.01f, 100.0f, 10.0f, 0.0f},
        {"Y = 1.1: the fifth row", ACB_ST_BOOST, 0.0f, 1.1f, 100.0f, 10.0f, -0.05f},
        {"Y = 0.5 with 0.4: +0.2", ACB_ST_BOOST, 0.0f, 0.5f, 100.0f, 10.0f, 0.2f},
        {"Y = 0.2: +0.3", ACB_ST_BOOST, 0.0f, 0.2f, 100.0f, 10.0f, 0.3f},
        {"Y = 0.99: nothing", ACB_ST_BOOST, 0.0f, 0.99f, 100.0f, 10.0f, 0.0f},
        {"X just below 1 holds Y's step", ACB_ST_BOOST, 0.97f, 0.5f, 100.0f, 10.0f, 0.0f},
        {"down and up: the lower", ACB_ST_BOOST, 1.2f, 0.5f, 100.0f, 10.0f, -0.2f},
        {"float, 25 A on 200 Ah: no upward step", ACB_ST_FLOAT, 0.0f, 0.5f, 200.0f, 25.0f, 0.0f},
        {"float, 35 A on 200 Ah: the step stays", ACB_ST_FLOAT, 0.0f, 0.5f, 200.0f, 35.0f, 0.2f},
        {"float keeps the downward step", ACB_ST_FLOAT, 1.2f, 0.5f, 200.0f, 25.0f, -0.2f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Put(ACB_MGR_STATE, c.u32State);
        PutF(ACB_ONLINE_CAP, c.fOnline);
        PutF(ACB_GROUP_CURRENT, c.fCurrent);
        EXPECT_NEAR(c.fExpected, Adj().CalcVoltStep(c.fX, c.fY), 1e-6);
    }
    /* the request scales the upward steps */
    Put(ACB_MGR_STATE, ACB_ST_BOOST);
    PutF(ACB_ONLINE_CAP, 100.0f);
    PutF(ACB_LIMIT_REQ, 0.2f);
    EXPECT_NEAR(0.1f, Adj().CalcVoltStep(0.0f, 0.5f), 1e-6);
    /* no step without the group current */
    Put(ACB_GROUP_CURRENT, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(0.0f, Adj().CalcVoltStep(1.2f, 0.5f));
}

TEST_F(AcbRegulationTest, RatiosOfGroupAndModuleCurrents)
{
    CopyTable();
    PutF(ACB_LIMIT_REQ, 0.4f);
    PutF(ACB_ONLINE_CAP, 100.0f);
    PutF(ACB_GROUP_CURRENT, 20.0f);
    PutMF(0, ACBM_CURRENT, 30.0f);
    PutMF(1, ACBM_CURRENT, 60.0f);
    PutMF(1, ACBM_CAPACITY, 50.0f);
    // Neither start value is an expected result, so both outputs must really be written.
    float fX = 1.0f, fY = 1.0f;
    Adj().CalcRatios(&fX, &fY);
    EXPECT_FLOAT_EQ(0.5f, fY);   /* 20 A of 0.4 x 100 */
    EXPECT_FLOAT_EQ(1.2f, fX);   /* the highest module: 60 A on 50 Ah */
    // The 60 A stay in the stopped board's cell and must be ignored; what remains is the first
    // board with 30 A on 50 Ah, 0.6.
    PutM(1, ACBM_RUN_STATE, 0);
    Adj().CalcRatios(&fX, &fY);
    EXPECT_FLOAT_EQ(0.6f, fX) << "only running modules count";
}

TEST_F(AcbRegulationTest, VoltageIsKeptWithin41And59)
{
    struct Case {
        float fIn;
        float fSent;
    };
    const Case cases[] = {{60.0f, 59.0f}, {40.0f, 41.0f}, {58.99f, 58.99f}, {41.01f, 41.01f}, {41.0f, 41.0f},
                          {59.0f, 59.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fIn);
        // Put back before each case because a request goes out only when the value differs from
        // the cell.
        PutF(ACB_RECT_MANUAL_VOLT, 50.0f);
        Adj().SetChargeVolt(c.fIn);
        EXPECT_EQ(std::vector<float>{c.fSent}, Sent(ACB_RECT_MANUAL_VOLT));
    }
    /* mains failed, bus unknown: the request is 41 */
    PutF(ACB_RECT_MANUAL_VOLT, 50.0f);
    Put(ACB_AC_FAIL, 1);
    Put(ACB_BUS_VOLT, 0xFFFFFFFFu);
    // One pass is enough here: the mains-failure voltage does not wait for the fifth pass as a
    // normal charge step does.
    AdjPass();
    EXPECT_EQ(std::vector<float>{41.0f}, Sent(ACB_RECT_MANUAL_VOLT));
    /* mains failed: the bus plus 1 V */
    PutF(ACB_BUS_VOLT, 50.5f);
    AdjPass();
    EXPECT_EQ(std::vector<float>{51.5f}, Sent(ACB_RECT_MANUAL_VOLT));
}

TEST_F(AcbRegulationTest, ChargeVoltageStartsFromTheBusThenStepsEveryFifthPass)
{
    PutF(ACB_BUS_VOLT, 52.0f);
    PutF(ACB_RECT_MANUAL_VOLT, 50.0f);
    PutF(ACB_GROUP_CURRENT, 10.0f);   /* Y = 10 / 40 = 0.25: +0.3 */
    // In the boost state each pass derives the limit request from this setting, and Y is measured
    // against it.
    PutF(ACB_CURR_LIMIT, 0.4f);
    for (int p = 0; p < 4; ++p) {
        AdjPass();
        EXPECT_TRUE(Sent(ACB_RECT_MANUAL_VOLT).empty()) << p;
    }
    AdjPass();
    EXPECT_EQ(std::vector<float>{52.0f}, Sent(ACB_RECT_MANUAL_VOLT)) << "the first step takes the bus";
    EXPECT_EQ(5u, CountInLog("FB:52.00")) << "logged in every pass until that step";
    std::vector<float> sent;
    for (int p = 0; p < 10; ++p) {
        AdjPass();
        for (float f : Sent(ACB_RECT_MANUAL_VOLT)) {
            sent.push_back(f);
        }
    }
    ASSERT_EQ(2u, sent.size());
    EXPECT_NEAR(52.3f, sent[0], 1e-4);
    EXPECT_NEAR(52.6f, sent[1], 1e-4);
    /* the boost voltage caps it */
    PutF(ACB_RECT_MANUAL_VOLT, 56.3f);
    for (int p = 0; p < 5; ++p) {
        AdjPass();
    }
    EXPECT_EQ(std::vector<float>{56.4f}, Sent(ACB_RECT_MANUAL_VOLT));
    /* an over-current below -0.1 acts from the third pass on */
    PutF(ACB_GROUP_CURRENT, 80.0f);   /* Y = 2: -0.25 */
    for (int p = 0; p < 2; ++p) {
        AdjPass();
    }
    EXPECT_TRUE(Sent(ACB_RECT_MANUAL_VOLT).empty());
    AdjPass();
    ASSERT_EQ(1u, Sent(ACB_RECT_MANUAL_VOLT).size());
    // This flag is what slows the coefficient's release from every third pass to every thirtieth.
    EXPECT_EQ(1u, Adj().m_uiLimitActive);
}

TEST_F(AcbRegulationTest, CoefficientReleasedOneStepEverySixSecondsOrEveryMinuteWhileLimited)
{
    PutF(ACB_LIMIT_REQ, 0.4f);
    PutF(ACB_OVER_CURR_THR, 0.75f);
    PutF(ACB_RECT_RATED_CUR, 100.0f);
    PutF(ACB_RECT_LIMIT_COEF, 40.0f);
    /* (0.75 - 0.4) x 100 Ah x 100 / (100 A x 4) */
    const float kStep = 8.75f;
    std::vector<int> stepsAt;
    // The first step comes at once and then every third pass, 6 s apart.
    for (int p = 1; p <= 9; ++p) {
        (void)Adj().StepCoef(false);
        if (!Sent(ACB_RECT_LIMIT_COEF).empty()) {
            stepsAt.push_back(p);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 4, 7}), stepsAt);
    EXPECT_NEAR(40.0f + 3 * kStep, CellF(ACB_RECT_LIMIT_COEF), 1e-3);
    EXPECT_NE(std::string::npos, RunLog().find("DP:8.75"));
    // Set by hand to stand for an active voltage limitation; 30 passes are the minute between
    // steps.
    Adj().m_uiLimitActive = 1;
    stepsAt.clear();
    for (int p = 1; p <= 60; ++p) {
        (void)Adj().StepCoef(false);
        if (!Sent(ACB_RECT_LIMIT_COEF).empty()) {
            stepsAt.push_back(p);
        }
    }
    EXPECT_EQ((std::vector<int>{30, 60}), stepsAt);
    /* the last steps end at 121, and then the release reports done */
    Adj().m_uiLimitActive = 0;
    u32 u32Done = 0;
    // The coefficient is at 83.75 by now (40 plus five steps of 8.75). The remaining 37.25 needs
    // five more steps, the last cut short at 121, so 30 passes leave room and still end the loop
    // if the release never finishes.
    for (int p = 0; p < 30 && u32Done == 0; ++p) {
        u32Done = Adj().StepCoef(false);
        (void)Sent(ACB_RECT_LIMIT_COEF);
    }
    EXPECT_EQ(1u, u32Done);
    EXPECT_FLOAT_EQ(121.0f, CellF(ACB_RECT_LIMIT_COEF));
    /* a release at once */
    PutF(ACB_RECT_LIMIT_COEF, 30.0f);
    // The call that requests 121 still returns 0, so a caller must not take the request itself as
    // the end of the release.
    EXPECT_EQ(0u, Adj().StepCoef(true));
    EXPECT_EQ(std::vector<float>{121.0f}, Sent(ACB_RECT_LIMIT_COEF));
}

TEST_F(AcbRegulationTest, OffClaimsLevelZeroAndReleasesItThirtySecondsAfter)
{
    PutF(ACB_RECT_LIMIT_COEF, 40.0f);
    Put(ACB_MGR_STATE, ACB_ST_OFF);
    AdjPass();
    EXPECT_EQ(0u, Cell(ACB_REG_LEVEL));
    EXPECT_EQ(1u, CountInLog("LL:0"));
    /* the free level's release step comes first in the pass, then the claim releases at once */
    std::vector<float> coefs = Sent(ACB_RECT_LIMIT_COEF);
    ASSERT_FALSE(coefs.empty());
    EXPECT_FLOAT_EQ(121.0f, coefs.back()) << "released at once while off";
    /* mains failure cannot take over a lower level */
    Put(ACB_AC_FAIL, 1);
    Put(ACB_MGR_STATE, ACB_ST_BOOST);
    // A lower number has priority: while level 0 is held, a claim for level 5 is refused and
    // returns 0.
    EXPECT_EQ(0u, Adj().ClaimLevel(5));
    Put(ACB_AC_FAIL, 0);
    (void)TakeSets();
    int iConnect = 0;
    // 14 passes are 28 s, the last moment at which nothing may be released; the pass after the
    // loop reaches 30 s.
    for (int p = 0; p < 14; ++p) {
        AdjPass();
        iConnect += static_cast<int>(SentFor(TakeSets(), ACB_CONNECT_CTRL).size());
    }
    EXPECT_EQ(0, iConnect);
    EXPECT_EQ(0u, Cell(ACB_REG_LEVEL)) << "28 s after the off state";
    EXPECT_FLOAT_EQ(40.0f, CellF(ACB_RECT_LIMIT_COEF)) << "the level computed the limit meanwhile";
    AdjPass();
    std::vector<SetRequest> sets = TakeSets();
    ASSERT_EQ(1u, SentFor(sets, ACB_CONNECT_CTRL).size());
    EXPECT_EQ(6u, SentFor(sets, ACB_CONNECT_CTRL)[0].u32Value);
    /* then the coefficient is released step by step and the level with it once at 121 */
    for (int p = 0; p < 100 && Cell(ACB_REG_LEVEL) == 0; ++p) {
        AdjPass();
        Pump();
    }
    EXPECT_EQ(ACB_LEVEL_FREE, Cell(ACB_REG_LEVEL));
    EXPECT_FLOAT_EQ(121.0f, CellF(ACB_RECT_LIMIT_COEF));
    EXPECT_EQ(1u, CountInLog("UmL:0"));
}

TEST_F(AcbRegulationTest, MainsFailureClaimsLevelFiveUntilTheLimitIsReleased)
{
    // Starts unlimited, so the 40 below can only come from the claimed level.
    PutF(ACB_RECT_LIMIT_COEF, 121.0f);
    PutF(ACB_LIMIT_REQ, 0.4f);
    Put(ACB_AC_FAIL, 1);
    AdjPass();
    Pump();
    EXPECT_EQ(5u, Cell(ACB_REG_LEVEL));
    EXPECT_EQ(1u, CountInLog("LL:5"));
    EXPECT_FLOAT_EQ(40.0f, CellF(ACB_RECT_LIMIT_COEF)) << "limited to the allowed battery current";
    Put(ACB_AC_FAIL, 0);
    // The level must outlast the return of the mains until the coefficient is back at 121. The
    // bound only keeps a release that never ends from hanging the test.
    for (int p = 0; p < 40 && Cell(ACB_REG_LEVEL) == 5; ++p) {
        AdjPass();
        Pump();
    }
    EXPECT_EQ(ACB_LEVEL_FREE, Cell(ACB_REG_LEVEL));
    EXPECT_EQ(1u, CountInLog("UmL:5"));
    EXPECT_FLOAT_EQ(121.0f, CellF(ACB_RECT_LIMIT_COEF));
    EXPECT_NE(std::string::npos, RunLog().find("LPV:"));
}

// Float uses 0.1 whatever the setting says; the other states shown take the setting, or 0.4 when
// it is missing.
TEST_F(AcbRegulationTest, LimitRequestFollowsTheStateAndTheSetting)
{
    struct Case {
        u32 u32State;
        u32 u32CurrLimit;
        float fExpected;
    };
    // Keeps the float's bit pattern, so that one table column can hold both real settings and the
    // missing-value mark; memcpy does this without breaking the aliasing rules.
    auto Bits = [](float f) {
        u32 u;
        memcpy(&u, &f, 4);
        return u;
    };
    const Case cases[] = {
        {ACB_ST_BOOST, Bits(0.25f), 0.25f},
        {ACB_ST_FLOAT, Bits(0.25f), 0.1f},
        {ACB_ST_DISCH, 0xFFFFFFFFu, 0.4f},
        {ACB_ST_FLOAT, 0xFFFFFFFFu, 0.1f},
    };
    for (const Case &c : cases) {
        Put(ACB_MGR_STATE, c.u32State);
        Put(ACB_CURR_LIMIT, c.u32CurrLimit);
        Adj().UpdateLimitRequest();
        EXPECT_FLOAT_EQ(c.fExpected, CellF(ACB_LIMIT_REQ)) << c.u32State;
    }
    // Only the first row puts 0.25 into effect; the float row with the same setting must not log
    // it.
    EXPECT_EQ(1u, CountInLog("P:0.25"));
}

TEST_F(AcbRegulationTest, DischargeHoldsTheVoltageNearTheBus)
{
    Put(ACB_MGR_STATE, ACB_ST_DISCH);
    PutF(ACB_BUS_VOLT, 50.0f);
    PutF(ACB_RECT_MANUAL_VOLT, 53.0f);
    // Negative means discharging.
    PutF(ACB_GROUP_CURRENT, -20.0f);
    PutF(ACB_FC_VOLT, 54.5f);
    std::vector<float> sent;
    for (int p = 0; p < 10; ++p) {
        AdjPass();
        for (float f : Sent(ACB_RECT_MANUAL_VOLT)) {
            sent.push_back(f);
        }
    }
    /* the first discharge after start: the bus plus 0.3, every fifth pass (the second is no change) */
    ASSERT_EQ(1u, sent.size());
    EXPECT_NEAR(50.3f, sent[0], 1e-4);
    // Moving the bus shows that the voltage follows it: the next fifth pass requests 51.3, not the
    // old 50.3.
    PutF(ACB_BUS_VOLT, 51.0f);
    for (int p = 0; p < 5; ++p) {
        AdjPass();
    }
    ASSERT_EQ(1u, Sent(ACB_RECT_MANUAL_VOLT).size());
    EXPECT_NEAR(51.3f, CellF(ACB_RECT_MANUAL_VOLT), 1e-4);
    /* charging current: no step */
    PutF(ACB_GROUP_CURRENT, 1.0f);
    for (int p = 0; p < 10; ++p) {
        AdjPass();
    }
    EXPECT_TRUE(Sent(ACB_RECT_MANUAL_VOLT).empty());
}

}  // namespace
}  // namespace emacb
