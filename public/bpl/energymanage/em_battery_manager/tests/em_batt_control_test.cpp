/*
 * The charge voltage and current-limit control of the lead-acid manager and
 * the float and boost checks of its event object, as tables of the edge
 * cases: compensation, bounds, ramps, the two clamped outputs, the
 * regulation steps, soft-charge passes, and the boost start and end rules.
 * Cells are written directly; commands are read as set requests.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "em_batt_fixture.h"

namespace embatt {
namespace {


/* ---- voltage ---- */

TEST_F(BattControlTest, CompensationFollowsTheTemperatureWithHysteresis)
{
    PutF(BC_FC_VOLT, 53.5f);
    PutF(BC_TC_COEF, 80.0f);
    PutF(BC_NOM_TEMP, 25.0f);
    struct Case {
        float fTemp;
        float fVolt;
    };
    const Case kCases[] = {
        {35.0f, 52.7f},    /* 53.5 - 10 x 80 mV */
        {35.4f, 52.7f},    /* within a degree: the last temperature holds */
        {34.2f, 52.7f},    /* 0.8 below it: still held */
        {36.0f, 52.62f},   /* a whole degree: the new temperature */
        {60.0f, 51.9f},    /* limited to the upper threshold 45 */
        {-10.0f, 55.1f},   /* to the lower 5 */
    };
    for (const Case &c : kCases) {
        PutF(BC_TEMP_FIRST, c.fTemp);
        EXPECT_NEAR(c.fVolt, m_pBatt->CompensatedVoltage(), 1e-4) << c.fTemp;
    }
}

TEST_F(BattControlTest, CompensatedVoltageBounds)
{
    struct Case {
        float fFloat;
        u32 u32Ec;      /* float bits, or invalid */
        u32 u32Upper;
        u32 u32Lower;
        float fVolt;
    };
    auto Bits = [](float f) {
        u32 u;
        memcpy(&u, &f, 4);
        return u;
    };
    const u32 kNone = 0xFFFFFFFFu;
    const Case kCases[] = {
        {56.0f, Bits(55.8f), kNone, kNone, 55.5f},           /* the default upper bound first */
        {50.0f, kNone, kNone, kNone, 51.5f},                 /* the default lower bound */
        {56.0f, Bits(55.2f), kNone, kNone, 55.2f},           /* then "EC Voltage" */
        {58.0f, kNone, Bits(60.0f), kNone, 58.0f},
        {60.5f, kNone, Bits(62.0f), kNone, 59.0f},           /* and 41..59 last */
        {53.0f, kNone, Bits(54.0f), Bits(53.5f), 53.5f},
    };
    PutF(BC_TC_COEF, 80.0f);
    PutF(BC_NOM_TEMP, 25.0f);
    PutF(BC_TEMP_FIRST, 25.0f);
    for (const Case &c : kCases) {
        PutF(BC_FC_VOLT, c.fFloat);
        Put(BC_EC_VOLT, c.u32Ec);
        Put(BC_CHG_VOLT_UPPER, c.u32Upper);
        Put(BC_CHG_VOLT_LOWER, c.u32Lower);
        EXPECT_NEAR(c.fVolt, m_pBatt->CompensatedVoltage(), 1e-4) << c.fFloat;
    }
    /* no temperature: "FC Voltage" as it is */
    Clear(BC_TEMP_FIRST);
    PutF(BC_FC_VOLT, 56.0f);
    EXPECT_FLOAT_EQ(56.0f, m_pBatt->CompensatedVoltage());
}

TEST_F(BattControlTest, RampSteps)
{
    struct Case {
        float fFrom;
        float fTarget;
        float fStep;
        float fTo;
    };
    const Case kCases[] = {
        {53.0f, 54.0f, 0.3f, 53.3f}, {53.9f, 54.0f, 0.3f, 54.0f}, {54.0f, 53.0f, 0.3f, 53.7f},
        {53.0f, 56.4f, 1.0f, 54.0f}, {50.0f, 56.4f, 2.0f, 52.0f}, {56.3f, 56.4f, 2.0f, 56.4f},
    };
    for (const Case &c : kCases) {
        EXPECT_NEAR(c.fTo, EmBatt_Ramp(c.fFrom, c.fTarget, c.fStep), 1e-5) << c.fFrom << "->" << c.fTarget;
    }
}

TEST_F(BattControlTest, SendVoltageClampsInAutomaticModeOnly)
{
    RectGroupPresent();
    struct Case {
        u32 u32Mode;
        float fIn;
        float fOut;
    };
    const Case kCases[] = {
        {0, 41.0005f, 41.0f}, {0, 59.0f, 59.0f}, {0, 58.9f, 58.9f}, {0, 41.01f, 41.01f},
        {0, 30.0f, 41.0f},    {0, 70.0f, 59.0f}, {1, 70.0f, 70.0f}, {1, 30.0f, 30.0f},
    };
    for (const Case &c : kCases) {
        Put(BC_CTRL_MODE, c.u32Mode);
        m_pBatt->SendVoltage(c.fIn);
        std::vector<float> volts = RectFloats(0x2001);
        ASSERT_EQ(1u, volts.size()) << c.fIn;
        EXPECT_FLOAT_EQ(c.fOut, volts[0]) << "mode " << c.u32Mode << " " << c.fIn;
    }
    /* no rectifier group: nothing to command */
    Clear(BC_RECT_MAX_AC);
    Clear(BC_RECT_TOTAL_CUR);
    Clear(BC_RECT_VOLT);
    m_pBatt->SendVoltage(53.5f);
    EXPECT_TRUE(Sent().empty());
}

/* An invalid "FC Voltage" or, in boost, "EC Voltage" is a missing input: the
 * voltage command stays as it was, in either control mode, and is never
 * clamped to 59 V. The valid rows show the same step does command. */
TEST_F(BattControlTest, AnInvalidChargeVoltageLeavesTheCommandAsItWas)
{
    RectGroupPresent();
    const u32 kNone = 0xFFFFFFFFu;
    float fInvalid = 0.0f;
    memcpy(&fInvalid, &kNone, 4);
    for (u32 u32Mode : {0u, 1u}) {
        Put(BC_CTRL_MODE, u32Mode);
        m_pBatt->SendVoltage(fInvalid);
        EXPECT_TRUE(RectFloats(0x2001).empty()) << "mode " << u32Mode;
    }

    Put(BC_CTRL_MODE, 0);
    PutF(BC_RECT_LIMIT, 50.0f);   /* limited: the plain 0.3 V ramp */
    PutF(BC_BUS_VOLT, 53.0f);
    m_pBatt->m_bFirstOutput = false;
    struct Case {
        const char *pszWhat;
        u32 u32State;
        bool bFloatValid;
        bool bBoostValid;
        bool bCompensated;   /* a battery temperature and a coefficient: compensation in force */
        std::vector<float> volts;
    };
    const Case kCases[] = {
        {"float, FC invalid", BMS_FLOAT, false, true, false, {}},
        {"float, FC invalid, compensated", BMS_FLOAT, false, true, true, {}},
        {"boost, EC invalid", BMS_BOOST, true, false, false, {}},
        {"state 2, FC invalid", 2, false, true, false, {}},
        {"float, FC 53.5", BMS_FLOAT, true, false, false, {53.3f}},
        {"float, FC 53.5, compensated at 25 degrees", BMS_FLOAT, true, false, true, {53.3f}},
        {"boost, EC 56.4", BMS_BOOST, false, true, false, {53.3f}},
    };
    for (const Case &c : kCases) {
        Put(BC_MGR_STATE, c.u32State);
        c.bFloatValid ? PutF(BC_FC_VOLT, 53.5f) : Clear(BC_FC_VOLT);
        c.bBoostValid ? PutF(BC_EC_VOLT, 56.4f) : Clear(BC_EC_VOLT);
        if (c.bCompensated) {
            PutF(BC_TEMP_FIRST, 25.0f);
            PutF(BC_TC_COEF, 80.0f);
            PutF(BC_NOM_TEMP, 25.0f);
            Put(BC_CONN_STRINGS, 1);
            Put(BC_RECT_COUNT, 4);
        } else {
            Clear(BC_TEMP_FIRST);
            Clear(BC_TC_COEF);
        }
        m_pBatt->FloatVoltageTarget();
        (void)Sent();
        PutF(BC_RECT_VOLT, 53.0f);   /* the command as the group reports it */
        m_pBatt->OutputStep();
        EXPECT_EQ(c.volts, RectFloats(0x2001)) << c.pszWhat;
    }

    /* the manual cycle's repeat of an invalid "Manual Control Volt." sends the limit only */
    Put(BC_CTRL_MODE, 1);
    Put(BC_MGR_STATE, BMS_FLOAT);
    Clear(BC_RECT_VOLT);
    m_pBatt->m_ucStringNum = 1;
    m_pBatt->m_u32LastMgrState = BMS_FLOAT;
    m_pBatt->m_u8ManualOut = 28;
    (void)Sent();
    m_pBatt->ManualOutput();
    const std::vector<SetRequest> sets = Sent();
    EXPECT_TRUE(SetsOf(sets, kRectGroupId, 0x2001).empty());
    ASSERT_EQ(1u, SetsOf(sets, kRectGroupId, 0x2003).size());
    EXPECT_FLOAT_EQ(50.0f, SetsOf(sets, kRectGroupId, 0x2003)[0].Float());
}

TEST_F(BattControlTest, TargetVoltageByState)
{
    PutF(BC_FC_VOLT, 53.5f);
    PutF(BC_EC_VOLT, 56.4f);
    PutF(BC_TEST_END_VOLT, 45.0f);
    PutF(BC_SHORT_END_VOLT, 46.0f);
    PutF(BC_SIMPLE_END_VOLT, 47.0f);
    m_pBatt->m_fChargeVolt = 52.9f;
    struct Case {
        u32 u32State;
        float fTarget;
    };
    const Case kCases[] = {{0, 52.9f}, {1, 56.4f}, {3, 52.9f}, {5, 44.0f}, {4, 53.5f}, {2, 53.5f}};
    for (const Case &c : kCases) {
        Put(BC_MGR_STATE, c.u32State);
        EXPECT_NEAR(c.fTarget, m_pBatt->TargetVoltage(), 1e-4) << c.u32State;
    }
    /* a soft-charge request on mains failure lifts the float target to the bus + 0.5 */
    Put(BC_MGR_STATE, 0);
    Put(BC_MAINS_FAIL, 1);
    Put(BC_SOFT_CHG_REQ, 1);
    PutF(BC_BUS_VOLT, 48.0f);
    EXPECT_NEAR(48.5f, m_pBatt->TargetVoltage(), 1e-4);
}

/* ---- current limit ---- */

TEST_F(BattControlTest, SendCurLimitKeepsEveryCommandWithinOneTo121)
{
    m_pBatt->m_ucStringNum = 1;
    struct Case {
        float fIn;
        float fOut;
    };
    const Case kCases[] = {{0.5f, 1.0f}, {1.0005f, 1.0f}, {1.01f, 1.01f}, {50.0f, 50.0f},
                           {121.0005f, 121.0f}, {120.9f, 120.9f}, {200.0f, 121.0f}, {-3.0f, 1.0f}};
    for (const Case &c : kCases) {
        m_pBatt->SendCurLimit(c.fIn);
        std::vector<float> limits = RectFloats(0x2003);
        ASSERT_EQ(1u, limits.size()) << c.fIn;
        EXPECT_FLOAT_EQ(c.fOut, limits[0]) << c.fIn;
        EXPECT_FLOAT_EQ(c.fOut, CellF(BC_RECT_LIMIT)) << "written into the block too";
    }
    /* no string: no limit */
    m_pBatt->m_ucStringNum = 0;
    m_pBatt->SendCurLimit(50.0f);
    EXPECT_EQ(std::vector<float>{121.0f}, RectFloats(0x2003));
    /* a blocking status (S bit 0) gives 121 outside manual mode */
    m_pBatt->m_ucStringNum = 1;
    Put(BC_SYS_STATUS, 1);
    m_pBatt->Event().UpdateAuto(53.5f);
    (void)Sent();
    m_pBatt->SendCurLimit(50.0f);
    EXPECT_EQ(std::vector<float>{121.0f}, RectFloats(0x2003));
    Put(BC_CTRL_MODE, 1);
    m_pBatt->SendCurLimit(50.0f);
    EXPECT_EQ(std::vector<float>{50.0f}, RectFloats(0x2003));
}

TEST_F(BattControlTest, TheLimitedFlagNeedsACurrentAboveTheSmallThreshold)
{
    m_pBatt->m_ucStringNum = 1;
    Put(BC_STRING_SLOTS, 1);
    PutF(BC_BATT_CAP_CLASS, 200.0f);   /* 1.0 A */
    PutF(BC_STRING_CUR1, 3.0f);
    PutF(BC_BUS_VOLT, 53.5f);
    m_pBatt->Event().UpdateAuto(53.5f);
    struct Case {
        u32 u32State;
        float fCurrent;
        float fLimit;
        u32 u32Flag;
    };
    const Case kCases[] = {{0, 3.0f, 50.0f, 1}, {1, 3.0f, 50.0f, 1}, {3, 3.0f, 50.0f, 1}, {5, 3.0f, 50.0f, 0},
                           {0, 0.5f, 50.0f, 0}, {0, 3.0f, 121.0f, 0}, {0, 1.0f, 50.0f, 1}};
    for (const Case &c : kCases) {
        Put(BC_MGR_STATE, c.u32State);
        PutF(BC_STRING_CUR1, c.fCurrent);
        (void)Sent();
        m_pBatt->SendCurLimit(c.fLimit);
        std::vector<SetRequest> flag = SetsOf(Sent(), kBattGroupId, 0x203B);
        ASSERT_EQ(1u, flag.size()) << "set each time";
        EXPECT_EQ(c.u32Flag, flag[0].u32Value) << c.u32State << " " << c.fCurrent << " " << c.fLimit;
    }
}

class BattRegulationTest : public BattControlTest {
protected:
    void SetUp() override
    {
        BattControlTest::SetUp();
        m_pBatt->m_ucStringNum = 1;
        Put(BC_STRING_SLOTS, 1);
        PutF(BC_STRING_CAP1, 100.0f);
        PutF(BC_MIN_STRING_CAP, 100.0f);
        PutF(BC_LOAD_CUR, 0.0f);
        PutF(BC_RATED_CUR, 100.0f);
        PutF(BC_RECT_LIMIT, 50.0f);
        PutF(BC_CHG_COEF_USE, 0.1f);   /* 10 A per string */
        PutF(BC_OVERCUR_COEF, 1.0f);
        PutF(BC_CUR_LOW_PCT, 100.0f);  /* the band's lower edge at the target */
        Put(BC_MGR_STATE, 0);
        m_pBatt->m_u32LimitFirst = 0;
    }
};

TEST_F(BattRegulationTest, TooMuchCurrentLowersTheLimitHalvingSmallSteps)
{
    struct Case {
        float fImax;
        float fResult;
    };
    const Case kCases[] = {
        {10.8f, 49.6f},   /* d = 0.8: halved */
        {11.0f, 49.0f},   /* d = 1.0: not */
        {13.0f, 47.0f},
    };
    for (const Case &c : kCases) {
        m_pBatt->m_u32LimitFirst = 0;
        PutF(BC_STRING_CUR1, c.fImax);
        EXPECT_NEAR(c.fResult, m_pBatt->RegulateCurLimit(), 1e-3) << c.fImax;
        EXPECT_EQ(0, m_pBatt->m_ucLimitStep);
    }
    /* the first correction starts from the estimate: load + half the target */
    m_pBatt->m_u32LimitFirst = 1;
    PutF(BC_STRING_CUR1, 13.0f);
    EXPECT_NEAR(5.0f, m_pBatt->RegulateCurLimit(), 1e-3);
    EXPECT_EQ(0u, m_pBatt->m_u32LimitFirst);
}

TEST_F(BattRegulationTest, TheRaiseStepClimbsOnlyBelowAFifthOfTheBand)
{
    PutF(BC_STRING_CUR1, 1.0f);   /* below 10 / 5 */
    for (int iStep = 1; iStep <= 8; ++iStep) {
        const int iExpected = (iStep > 6) ? 6 : iStep;
        EXPECT_NEAR(50.0f + 5.0f * iExpected, m_pBatt->RegulateCurLimit(), 1e-3) << iStep;
        EXPECT_EQ(iExpected, m_pBatt->m_ucLimitStep);
    }
    PutF(BC_STRING_CUR1, 4.0f);   /* above a fifth, d = -6: the step restarts at 1 */
    EXPECT_NEAR(55.0f, m_pBatt->RegulateCurLimit(), 1e-3);
    EXPECT_EQ(1, m_pBatt->m_ucLimitStep);
    PutF(BC_STRING_CUR1, 9.5f);   /* d = -0.5: L - d */
    EXPECT_NEAR(50.5f, m_pBatt->RegulateCurLimit(), 1e-3);
    PutF(BC_STRING_CUR1, 9.9f);   /* within the band */
    EXPECT_NEAR(50.0f, m_pBatt->RegulateCurLimit(), 1e-3);
    EXPECT_EQ(0, m_pBatt->m_ucLimitStep);
}

TEST_F(BattRegulationTest, AMissingInputFallsBackTo121)
{
    const u16 kInputs[] = {BC_STRING_CUR1, BC_MIN_STRING_CAP, BC_LOAD_CUR, BC_RATED_CUR, BC_MGR_STATE};
    PutF(BC_STRING_CUR1, 12.0f);
    for (u16 u16Local : kInputs) {
        const u32 u32Kept = Cell(u16Local);
        Clear(u16Local);
        m_pBatt->m_u32LimitFirst = 0;
        m_pBatt->m_ucLimitStep = 3;
        EXPECT_FLOAT_EQ(121.0f, m_pBatt->RegulateCurLimit()) << u16Local;
        EXPECT_EQ(1u, m_pBatt->m_u32LimitFirst);
        EXPECT_EQ(0, m_pBatt->m_ucLimitStep);
        Put(u16Local, u32Kept);
    }
    EXPECT_EQ(5u, CountInLog("LmtIV"));
    PutF(BC_RATED_CUR, 0.0005f);
    EXPECT_FLOAT_EQ(121.0f, m_pBatt->RegulateCurLimit());
}

TEST_F(BattRegulationTest, ARegulationPassComesEveryTenthCallAndSoftChargeSendsOnlyOnRequest)
{
    RectGroupPresent();
    PutF(BC_STRING_CUR1, 11.0f);
    Put(BC_RECT_COUNT, 4);
    Put(BC_CHARGE_INHIBIT, 0);
    (void)Sent();
    /* the regulation counter starts at 10: the first call regulates, then every tenth */
    std::vector<int> passes;
    for (int iCall = 1; iCall <= 21; ++iCall) {
        m_pBatt->CurrentLimitCycle();
        if (!RectFloats(0x2003).empty()) {
            passes.push_back(iCall);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 11, 21}), passes);
    /* soft charge: computed every fourth call, sent only on a request */
    m_pBatt->m_u32SoftStart = 1;
    m_pBatt->m_fRectRatedCur = 100.0f;
    Put(BC_SOFT_CHG_REQ, 0);
    for (int iCall = 0; iCall < 12; ++iCall) {
        m_pBatt->CurrentLimitCycle();
    }
    EXPECT_TRUE(RectFloats(0x2003).empty());
    EXPECT_EQ(1u, Cell(BC_SOFT_CHG_MODE));
    Put(BC_SOFT_CHG_REQ, 1);
    std::vector<float> sent;
    for (int iCall = 0; iCall < 8; ++iCall) {
        m_pBatt->CurrentLimitCycle();
        for (float f : RectFloats(0x2003)) {
            sent.push_back(f);
        }
    }
    /* 0.2 x 100 Ah x 0.1 + no load, over 100 A rated: 2 % */
    ASSERT_EQ(2u, sent.size());
    EXPECT_NEAR(2.0f, sent[0], 1e-4);
}

TEST_F(BattRegulationTest, ChargeInhibitIsLoggedOncePerChange)
{
    RectGroupPresent();
    Put(BC_RECT_COUNT, 4);
    PutF(BC_STRING_CUR1, 11.0f);
    const u32 kSeq[] = {0, 1, 1, 1};
    for (u32 u32Inhibit : kSeq) {
        Put(BC_CHARGE_INHIBIT, u32Inhibit);
        for (int i = 0; i < 10; ++i) {
            m_pBatt->CurrentLimitCycle();
        }
    }
    EXPECT_EQ(1u, CountInLog("F>C:1"));
    std::vector<float> limits = RectFloats(0x2003);
    ASSERT_FALSE(limits.empty());
    EXPECT_FLOAT_EQ(121.0f, limits.back()) << "the limit stays 121";
}

TEST_F(BattControlTest, NoRectifierGroupNoLimitFromTheAutomaticCycle)
{
    Put(BC_CTRL_MODE, 0);
    PutF(BC_STRING_CAP1, 100.0f);
    PutF(BC_STRING_CUR1, 20.0f);
    for (int i = 0; i < 30; ++i) {
        m_pBatt->Run();
    }
    Pump();
    EXPECT_TRUE(SetsOf(TakeSets(), kRectGroupId, 0x2003).empty());
}

TEST_F(BattControlTest, TheConstantCurrentTestSetsItsFirstLimitAboveThreeAmpsOfMargin)
{
    Put(BC_MGR_STATE, 5);
    Put(BC_CC_TEST, 1);
    PutF(BC_CC_TEST_CUR, 10.0f);
    PutF(BC_RECT_LIMIT, 121.0f);
    PutF(BC_RATED_CUR, 100.0f);
    m_pBatt->Event().m_u32TestMode = 3;
    m_pBatt->m_ucStringNum = 1;
    ASSERT_TRUE(m_pBatt->CcTestMode());
    struct Case {
        float fDischarge;
        bool bSends;
    };
    const Case kCases[] = {{-13.0f, false}, {-13.01f, true}};
    for (const Case &c : kCases) {
        m_pBatt->m_sCcStartTime = 0;
        m_pBatt->m_u32CcSettleTime = 0;
        m_pBatt->m_u32CcEngaged = 0;
        PutF(BC_TOTAL_BATT_CUR, c.fDischarge);
        (void)Sent();
        for (int i = 0; i < 11; ++i) {
            m_pBatt->CcStartStep();
        }
        std::vector<float> limits = RectFloats(0x2003);
        EXPECT_EQ(c.bSends ? 1u : 0u, limits.size()) << c.fDischarge;
        if (c.bSends && !limits.empty()) {
            EXPECT_NEAR(3.01f, limits[0], 1e-3);
            EXPECT_NE(std::string::npos, RunLog().find("Set:3.01"));
        }
    }
}


TEST_F(BattControlTest, TheSoftStartTimeIsLoggedWhenItChanges)
{
    Put(BC_WALKIN_EN, 1);
    Put(BC_WALKIN_TIME, 8);
    Put(BC_SEQ_START_INT, 2);
    Put(BC_RECT_COUNT, 4);
    EXPECT_EQ(16u, m_pBatt->GetSoftStartTime());
    EXPECT_EQ(16u, m_pBatt->GetSoftStartTime());
    EXPECT_EQ(1u, CountInLog("Soft start Time: 16 "));
    Put(BC_WALKIN_EN, 0);
    EXPECT_EQ(8u, m_pBatt->GetSoftStartTime());
    Put(BC_SEQ_START_INT, 30);
    EXPECT_EQ(100u, m_pBatt->GetSoftStartTime()) << "at most 100";
    EXPECT_EQ(1u, CountInLog("Soft start Time: 100 "));
    /* the rectifiers' restart opens the soft-start window for at least 10 s */
    Put(BC_SEQ_START_INT, 0);
    Put(BC_RECT_ALL_AC_FAIL, 1);
    m_pBatt->SoftStartTracking();
    Put(BC_RECT_ALL_AC_FAIL, 0);
    int iCalls = 0;
    while (iCalls < 50) {
        m_pBatt->SoftStartTracking();
        ++iCalls;
        if (m_pBatt->m_u32SoftStart == 0) {
            break;
        }
    }
    EXPECT_EQ(6, iCalls) << "10 s of 2 s calls, then closed";
    Clear(BC_RECT_ALL_AC_FAIL);
    m_pBatt->SoftStartTracking();
    EXPECT_EQ(0u, m_pBatt->m_u32SoftStart);
}

TEST_F(BattControlTest, TheDieselCeilings)
{
    m_pBatt->m_ucStringNum = 1;
    PutF(BC_BUS_VOLT, 50.0f);
    PutF(BC_RECT_LIMIT, 40.0f);
    PutF(BC_RATED_CUR, 100.0f);
    PutF(BC_LOAD_CUR, 20.0f);
    PutF(BC_MIN_STRING_CAP, 100.0f);
    struct Case {
        float fBattCur;
        float fAllowance;
        float fLimit;
    };
    const Case kCases[] = {
        {30.0f, 1000.0f, 39.0f},   /* 1500 W above 1000: (20 A x 50 V + 950 W) / 5000 W */
        {10.0f, 1000.0f, 48.0f},   /* 500 W below 950: a step of (975 - 500) / 5000, at most 8 */
        {19.8f, 1000.0f, 40.0f},   /* 990 W within: the limit stays */
        {18.5f, 1000.0f, 41.0f},   /* 925 W: a step of (975 - 925) / 5000 */
    };
    for (const Case &c : kCases) {
        PutF(BC_TOTAL_BATT_CUR, c.fBattCur);
        EXPECT_NEAR(c.fLimit, m_pBatt->DieselLimit(c.fAllowance), 1e-3) << c.fBattCur;
    }
    m_pBatt->m_ucStringNum = 0;
    EXPECT_FLOAT_EQ(121.0f, m_pBatt->DieselLimit(1000.0f));
    /* the soft charge's ceiling: the load and the allowance over the rated current */
    m_pBatt->m_fRectRatedCur = 100.0f;
    EXPECT_NEAR(30.0f, m_pBatt->DieselSoftLimit(500.0f), 1e-3);
    EXPECT_NEAR(20.0f, m_pBatt->DieselSoftLimit(-500.0f), 1e-3) << "a negative allowance counts as none";
    Clear(BC_LOAD_CUR);
    EXPECT_FLOAT_EQ(121.0f, m_pBatt->DieselSoftLimit(500.0f));
}

}  // namespace
}  // namespace embatt
