/*
 * The remaining-capacity estimate of the lead-acid manager, one step at a
 * time: the restore after start, the resets, the ampere-hour count through
 * the discharge curve, the full-charge progress and the backup time. The
 * expected figures are worked by hand from the string's rating and current
 * and the 10 s of a step.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "em_batt_fixture.h"

namespace embatt {
namespace {

class BattCapTest : public BattControlTest {
protected:
    void SetUp() override
    {
        BattControlTest::SetUp();
        Put(BC_INSTALL_TIME, 1000);
        AddString(0, 100.0f, 80.0f);
        Cap().SetPresence(1, 1);
        Cap().Step();
        (void)Sent();
        ASSERT_EQ(0u, Cap().m_u32RestorePending);
        ASSERT_FLOAT_EQ(80.0f, CellF(BC_REMAIN_AH1));
    }
    CEMBattCap &Cap() { return m_pBatt->m_clCap; }
    /* A string with its rating taken over earlier and a stored per cent. */
    void AddString(u16 u16String, float fRated, float fPercent)
    {
        PutF(static_cast<u16>(BC_STRING_CAP1 + u16String), fRated);
        PutF(static_cast<u16>(BC_CAP_SEEN1 + u16String), fRated);
        PutF(static_cast<u16>(BC_FIXED_CAP1 + u16String), fRated);
        PutF(static_cast<u16>(BC_REMAIN_CAP1 + u16String), fPercent);
    }
    /* The values sent for one cell of the battery group in the last step. */
    std::vector<float> SentF(const std::vector<SetRequest> &sets, u16 u16Local)
    {
        u16 u16Type = 0, u16Sig = 0;
        std::vector<float> out;
        if (!RowOf(u16Local, &u16Type, &u16Sig)) {
            ADD_FAILURE() << "no row for " << u16Local;
            return out;
        }
        for (const SetRequest &s : SetsOf(sets, kBattGroupId, u16Sig)) {
            out.push_back(s.Float());
        }
        return out;
    }
    std::vector<SetRequest> StepSets()
    {
        Cap().Step();
        return Sent();
    }
    /* Two curve points: 0.1 C for 600 min (10 A, value 60) and 0.05 C for 1300 min (5 A, value 65). */
    void TwoPointCurve()
    {
        Put(BC_CURVE_POINTS, 2);
        PutF(BC_CURVE_RATE1, 0.1f);
        PutF(BC_CURVE_TIME1, 600.0f);
        PutF(BC_CURVE_RATE1 + 1, 0.05f);
        PutF(BC_CURVE_TIME1 + 1, 1300.0f);
    }
    /* A string in float charge on a healthy bus, as the full-charge condition wants it. */
    void FloatOnMains(float fCurrent)
    {
        Put(BC_MGR_STATE, BMS_FLOAT);
        Put(BC_FUSE_BREAK1, 0);
        Put(BC_CONN_STRINGS, 1);
        PutF(BC_BUS_VOLT, 53.5f);
        Put(BC_MAINS_FAIL, 0);
        PutF(BC_STRING_CUR1, fCurrent);
    }
};

/* ---- restore after start ---- */

struct RestoreCase {
    const char *pszName;
    bool bSeenValid;
    float fSeen;
    bool bPercentValid;
    bool bRestored;
    float fRemain;    /* Ah written, or -1 for none */
    float fPercent;   /* % written, or -1 for none */
    const char *pszLog;
};

class BattCapRestore : public BattControlTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(BattCapRestore, FromTheStoredPerCent)
{
    const RestoreCase &c = GetParam();
    CEMBattCap &clCap = m_pBatt->m_clCap;
    Put(BC_INSTALL_TIME, 1000);
    PutF(BC_STRING_CAP1, 200.0f);
    if (c.bSeenValid) {
        PutF(BC_CAP_SEEN1, c.fSeen);
    }
    if (c.bPercentValid) {
        PutF(BC_REMAIN_CAP1, 40.0f);
    }
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    clCap.SetPresence(1, 1);
    (void)Sent();
    clCap.Step();
    const std::vector<SetRequest> sets = Sent();
    EXPECT_EQ(c.bRestored ? 0u : 1u, clCap.m_u32RestorePending);
    u16 u16Type = 0, u16Sig = 0;
    ASSERT_TRUE(RowOf(BC_REMAIN_AH1, &u16Type, &u16Sig));
    const std::vector<SetRequest> remain = SetsOf(sets, kBattGroupId, u16Sig);
    if (c.fRemain < 0.0f) {
        EXPECT_TRUE(remain.empty());
    } else {
        ASSERT_EQ(1u, remain.size());
        EXPECT_NEAR(c.fRemain, remain[0].Float(), 1e-4);
    }
    ASSERT_TRUE(RowOf(BC_REMAIN_CAP1, &u16Type, &u16Sig));
    const std::vector<SetRequest> percent = SetsOf(sets, kBattGroupId, u16Sig);
    if (c.fPercent < 0.0f) {
        EXPECT_TRUE(percent.empty());
    } else {
        ASSERT_EQ(1u, percent.size());
        EXPECT_FLOAT_EQ(c.fPercent, percent[0].Float());
    }
    ASSERT_TRUE(RowOf(BC_BACKUP_TIME, &u16Type, &u16Sig));
    EXPECT_TRUE(SetsOf(sets, kBattGroupId, u16Sig).empty()) << "a restoring step does nothing else";
    if (c.pszLog != nullptr) {
        EXPECT_EQ(1u, CountInLog(c.pszLog));
    } else {
        EXPECT_EQ(0u, CountInLog("C0>"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BattCapRestore,
    ::testing::Values(RestoreCase{"SameRating", true, 200.0f, true, true, 80.0f, -1.0f, "C0>RC"},
                      /* a fresh board's group stores 0 as the rating last taken over: the string starts full */
                      RestoreCase{"RatingChanged", true, 0.0f, true, true, 200.0f, 100.0f, "C0>RC"},
                      RestoreCase{"NoStoredPerCent", true, 200.0f, false, false, -1.0f, -1.0f, "C0>NRC"},
                      RestoreCase{"NoRatingSeen", false, 0.0f, true, false, -1.0f, -1.0f, nullptr}),
    [](const ::testing::TestParamInfo<RestoreCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattControlTest, ARestoreThatFailsIsTriedAgainAtTheNextStep)
{
    CEMBattCap &clCap = m_pBatt->m_clCap;
    Put(BC_INSTALL_TIME, 1000);
    PutF(BC_STRING_CAP1, 100.0f);
    PutF(BC_CAP_SEEN1, 100.0f);
    clCap.SetPresence(1, 1);
    clCap.Step();
    EXPECT_EQ(1u, clCap.m_u32RestorePending);
    PutF(BC_REMAIN_CAP1, 25.0f);
    clCap.Step();
    EXPECT_EQ(0u, clCap.m_u32RestorePending);
    Pump();
    EXPECT_FLOAT_EQ(25.0f, CellF(BC_REMAIN_AH1));
    /* the restore took the installation time over: the next step resets nothing */
    (void)Sent();
    clCap.Step();
    Pump();
    EXPECT_EQ(0u, CountInLog("C>RC"));
}

TEST_F(BattControlTest, WithoutStringsTheRestoreEndsAtOnce)
{
    CEMBattCap &clCap = m_pBatt->m_clCap;
    clCap.SetPresence(0, 0);
    clCap.Step();
    EXPECT_EQ(0u, clCap.m_u32RestorePending);
}

/* ---- resets ---- */

TEST_F(BattCapTest, TheOperatorsResetTakesEveryStringToFullAndReadsZeroAgain)
{
    AddString(1, 300.0f, 40.0f);
    Cap().m_afCapSeen[1] = 300.0f;
    PutF(BC_FIXED_CAP1, 90.0f);
    PutF(BC_FIXED_CAP1 + 1, 280.0f);
    Cap().SetPresence(3, 2);
    Put(BC_CAP_RESET_CMD, 1);
    (void)StepSets();
    EXPECT_EQ(0u, Cell(BC_CAP_RESET_CMD));
    EXPECT_EQ(1u, CountInLog("C>RC 2"));
    const float kRated[] = {100.0f, 300.0f};
    for (u16 i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(100.0f, CellF(static_cast<u16>(BC_REMAIN_CAP1 + i))) << i;
        EXPECT_FLOAT_EQ(kRated[i], CellF(static_cast<u16>(BC_REMAIN_AH1 + i))) << i;
        EXPECT_FLOAT_EQ(kRated[i], CellF(static_cast<u16>(BC_FIXED_CAP1 + i))) << "the corrected capacity is the rated one";
        EXPECT_EQ(1u, CountInLog("C" + std::to_string(i) + ">:100.00")) << i;
    }
    /* once read back as 0 the command resets nothing more */
    (void)StepSets();
    EXPECT_EQ(1u, CountInLog("C>RC"));
}

TEST_F(BattCapTest, ARatingChangeAboveATenthResetsThatStringOnly)
{
    AddString(1, 300.0f, 40.0f);
    Cap().SetPresence(3, 2);
    (void)StepSets();   /* string 1 was never taken over: its rating is new */
    EXPECT_EQ(1u, CountInLog("C>RC 3"));
    EXPECT_FLOAT_EQ(100.0f, CellF(BC_REMAIN_CAP1 + 1));
    EXPECT_FLOAT_EQ(80.0f, CellF(BC_REMAIN_CAP1)) << "string 0 kept its rating";
    /* 0.05 Ah more does nothing */
    PutF(BC_STRING_CAP1, 100.05f);
    std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(1u, CountInLog("C>RC"));
    EXPECT_TRUE(SentF(sets, BC_CAP_SEEN1).empty());
    /* 0.1 Ah more than the rating taken over resets it */
    PutF(BC_STRING_CAP1, 100.1f);
    sets = StepSets();
    EXPECT_EQ(2u, CountInLog("C>RC 3"));
    EXPECT_EQ(std::vector<float>{100.1f}, SentF(sets, BC_CAP_SEEN1));
    EXPECT_EQ(std::vector<float>{100.1f}, SentF(sets, BC_FIXED_CAP1));
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_CAP1));
    EXPECT_TRUE(SentF(sets, BC_REMAIN_CAP1 + 1).empty()) << "string 1 is not reset again";
}

TEST_F(BattCapTest, ANewInstallationTimeResetsEveryString)
{
    Put(BC_INSTALL_TIME, 2000);
    const std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(1u, CountInLog("C>RC 1"));
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_AH1));
    (void)StepSets();
    EXPECT_EQ(1u, CountInLog("C>RC")) << "taken over once";
}

TEST_F(BattCapTest, AChargeCompleteEventTakesEveryStringToFull)
{
    Cap().RaiseResetFlag();
    const std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_CAP1));
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_AH1));
    EXPECT_EQ(1u, CountInLog("C0>:100.00 Per:100.00"));
    EXPECT_EQ(0u, Cap().m_u32FullCharged);
}

/* ---- the ampere-hour count ---- */

struct CountCase {
    const char *pszName;
    float fRated;
    float fCurrent;
    bool bCurve;
    float fDelta;   /* Ah in one step */
};

class BattCapCount : public BattCapTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(BattCapCount, OneStep)
{
    const CountCase &c = GetParam();
    AddString(0, c.fRated, 50.0f);
    Cap().m_afCapSeen[0] = c.fRated;
    PutF(BC_REMAIN_AH1, c.fRated / 2.0f);
    if (c.bCurve) {
        TwoPointCurve();
    }
    PutF(BC_CHG_EFFICIENCY, 0.9f);
    PutF(BC_STRING_CUR1, c.fCurrent);
    const std::vector<SetRequest> sets = StepSets();
    const float fExpected = c.fRated / 2.0f + c.fDelta;
    ASSERT_EQ(1u, SentF(sets, BC_REMAIN_AH1).size());
    EXPECT_NEAR(fExpected, SentF(sets, BC_REMAIN_AH1)[0], 1e-4);
    ASSERT_EQ(1u, SentF(sets, BC_REMAIN_CAP1).size());
    EXPECT_NEAR(fExpected / c.fRated * 100.0f, SentF(sets, BC_REMAIN_CAP1)[0], 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BattCapCount,
    ::testing::Values(
        /* 10 A for 10 s: 10 / 60 (curve value) x 10 / 60 */
        CountCase{"TenAmpsOnTheFirstPoint", 100.0f, -10.0f, true, -0.027778f},
        /* halfway between 10 A (60) and 5 A (65): 7.5 / 62.5 x 10 / 60 */
        CountCase{"BetweenTwoPoints", 100.0f, -7.5f, true, -0.02f},
        CountCase{"AboveTheFirstPoint", 100.0f, -20.0f, true, -0.055556f},
        /* below the last point's 5 A its value 65 holds: 2 / 65 x 10 / 60 */
        CountCase{"BelowTheLastPoint", 100.0f, -2.0f, true, -0.0051282f},
        /* without a curve the value is 1: 10 / 1 x 10 / 60 */
        CountCase{"NoCurve", 100.0f, -10.0f, false, -1.666667f},
        CountCase{"BelowOneAmp", 100.0f, -0.4f, true, 0.0f},
        CountCase{"BelowHalfAPerCentOfTheRating", 300.0f, -1.2f, true, 0.0f},
        /* 5 A x 0.9 for 10 s */
        CountCase{"Charging", 100.0f, 5.0f, true, 0.0125f}),
    [](const ::testing::TestParamInfo<CountCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattCapTest, ChargingWithoutAnEfficiencyCountsNothing)
{
    PutF(BC_STRING_CUR1, 5.0f);
    const std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(std::vector<float>{80.0f}, SentF(sets, BC_REMAIN_AH1));
}

TEST_F(BattCapTest, TheRemainingCapacityStaysWithinTheRating)
{
    PutF(BC_CHG_EFFICIENCY, 1.0f);
    PutF(BC_STRING_CUR1, 50.0f);
    PutF(BC_REMAIN_AH1, 99.9f);   /* + 50 x 10 / 3600 = 0.139 Ah: above the rating */
    std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_CAP1));
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_AH1));
    PutF(BC_STRING_CUR1, -10.0f);
    PutF(BC_REMAIN_AH1, 1.0f);   /* no curve: 1.67 Ah lost */
    sets = StepSets();
    EXPECT_EQ(std::vector<float>{0.0f}, SentF(sets, BC_REMAIN_CAP1));
    EXPECT_EQ(std::vector<float>{0.0f}, SentF(sets, BC_REMAIN_AH1));
}

TEST_F(BattCapTest, ARatingOfAboutZeroCountsAsAHundredthOfAnAmpereHour)
{
    PutF(BC_STRING_CAP1, 0.0005f);
    Cap().m_afCapSeen[0] = 0.0005f;
    PutF(BC_REMAIN_AH1, 0.005f);
    const std::vector<SetRequest> sets = StepSets();
    /* 0.005 of 0.01 Ah: 50 %, and back to 0.005 Ah */
    ASSERT_EQ(1u, SentF(sets, BC_REMAIN_CAP1).size());
    EXPECT_NEAR(50.0f, SentF(sets, BC_REMAIN_CAP1)[0], 1e-3);
    ASSERT_EQ(1u, SentF(sets, BC_REMAIN_AH1).size());
    EXPECT_NEAR(0.005f, SentF(sets, BC_REMAIN_AH1)[0], 1e-6);
}

TEST_F(BattCapTest, AnInvalidRemainingCapacityIsLoggedAndLeftAlone)
{
    Clear(BC_REMAIN_AH1);
    PutF(BC_STRING_CUR1, -10.0f);
    const std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(1u, CountInLog("C0>Ab:0xffffffff"));
    EXPECT_TRUE(SentF(sets, BC_REMAIN_AH1).empty());
    EXPECT_TRUE(SentF(sets, BC_REMAIN_CAP1).empty());
}

TEST(BattCapCurve, ElevenPointsByDefaultAndTheLimits)
{
    u32 au32Cells[EM_BATT_GROUP_CELLS];
    for (u32 &u32Cell : au32Cells) {
        u32Cell = EM_BATT_INVALID;
    }
    CEMBattCap clCap;
    clCap.Bind({nullptr, nullptr, au32Cells});
    /* ten points only: the eleventh of the default count is missing */
    for (u16 k = 0; k < 10; ++k) {
        EmBatt_PutF32(au32Cells, static_cast<u16>(BC_CURVE_RATE1 + k), 1.0f - 0.1f * k);
        EmBatt_PutF32(au32Cells, static_cast<u16>(BC_CURVE_TIME1 + k), 60.0f);
    }
    EXPECT_FLOAT_EQ(1.0f, clCap.CurveValue(50.0f, 100.0f));
    EmBatt_PutF32(au32Cells, BC_CURVE_RATE1 + 10, 0.05f);
    EmBatt_PutF32(au32Cells, BC_CURVE_TIME1 + 10, 1300.0f);
    /* 0.1 C x 60 min and 0.05 C x 1300 min: halfway at 7.5 A */
    EXPECT_NEAR(35.5f, clCap.CurveValue(7.5f, 100.0f), 1e-3);
    /* a count of 1 is taken as 2: the first two points, 100 A (60) and 90 A (54) */
    EmBatt_PutU32(au32Cells, BC_CURVE_POINTS, 1);
    EXPECT_NEAR(57.0f, clCap.CurveValue(95.0f, 100.0f), 1e-3);
    EXPECT_NEAR(54.0f, clCap.CurveValue(10.0f, 100.0f), 1e-3);
    /* two points at the same current: the second's value */
    EmBatt_PutF32(au32Cells, BC_CURVE_RATE1 + 1, 1.0f);
    EmBatt_PutF32(au32Cells, BC_CURVE_TIME1 + 1, 70.0f);
    EXPECT_NEAR(70.0f, clCap.CurveValue(100.0f, 100.0f), 1e-3);
    /* a negative value is made 0 */
    EmBatt_PutF32(au32Cells, BC_CURVE_TIME1, -60.0f);
    EmBatt_PutF32(au32Cells, BC_CURVE_TIME1 + 1, -60.0f);
    EXPECT_FLOAT_EQ(0.0f, clCap.CurveValue(200.0f, 100.0f));
}

/* ---- full-charge progress ---- */

TEST_F(BattCapTest, EighteenFullChargeStepsInARowTakeTheStringToFull)
{
    PutF(BC_REMAIN_AH1, 90.0f);
    FloatOnMains(0.0f);
    for (int i = 1; i <= 17; ++i) {
        const std::vector<SetRequest> sets = StepSets();
        ASSERT_EQ(1u, SentF(sets, BC_REMAIN_CAP1).size());
        EXPECT_NEAR(90.0f, SentF(sets, BC_REMAIN_CAP1)[0], 1e-3) << i;
    }
    EXPECT_EQ(17u, Cap().m_usFullChargeTime);
    /* the 18th: at least 100 / 150 + 100, limited to 100 */
    const std::vector<SetRequest> sets = StepSets();
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_CAP1));
    EXPECT_EQ(std::vector<float>{100.0f}, SentF(sets, BC_REMAIN_AH1));
    EXPECT_EQ(0u, Cap().m_usFullChargeTime);
}

struct FullCase {
    const char *pszName;
    u16 u16Local;
    u32 u32Value;
};

class BattCapFull : public BattCapTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(BattCapFull, OneStepOutsideTheConditionStartsOver)
{
    const FullCase &c = GetParam();
    FloatOnMains(0.0f);
    for (int i = 0; i < 10; ++i) {
        Cap().Step();
    }
    ASSERT_EQ(10u, Cap().m_usFullChargeTime);
    Put(c.u16Local, c.u32Value);
    Cap().Step();
    EXPECT_EQ(0u, Cap().m_usFullChargeTime);
}

u32 Bits(float fValue)
{
    u32 u32Value = 0;
    memcpy(&u32Value, &fValue, 4);
    return u32Value;
}

INSTANTIATE_TEST_SUITE_P(Cases, BattCapFull,
                         ::testing::Values(FullCase{"Boost", BC_MGR_STATE, BMS_BOOST},
                                           FullCase{"FuseBroken", BC_FUSE_BREAK1, 1},
                                           FullCase{"LowBus", BC_BUS_VOLT, Bits(51.0f)},
                                           FullCase{"NoString", BC_CONN_STRINGS, 0},
                                           FullCase{"MainsFailed", BC_MAINS_FAIL, 1},
                                           FullCase{"Discharging", BC_STRING_CUR1, Bits(-0.5f)},
                                           /* 3.5 A x 100: above 100 / 2 and above the 300 of 100 x 10 / 3 */
                                           FullCase{"TooMuchCurrent", BC_STRING_CUR1, Bits(3.5f)}),
                         [](const ::testing::TestParamInfo<FullCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattCapTest, AnInvalidInputLeavesTheFullChargeCounter)
{
    FloatOnMains(0.0f);
    for (int i = 0; i < 5; ++i) {
        Cap().Step();
    }
    Clear(BC_MAINS_FAIL);
    Cap().Step();
    EXPECT_EQ(5u, Cap().m_usFullChargeTime);
}

/* ---- backup time ---- */

struct BackupCase {
    const char *pszName;
    float fCurrent;
    float fHours;
};

class BattCapBackup : public BattCapTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(BattCapBackup, FromTheGroupCurrent)
{
    const BackupCase &c = GetParam();
    PutF(BC_REMAIN_CAP1, 50.0f);   /* 50 % of a corrected 100 Ah: 50 Ah */
    PutF(BC_TOTAL_BATT_CUR, c.fCurrent);
    const std::vector<SetRequest> sets = StepSets();
    ASSERT_EQ(1u, SentF(sets, BC_BACKUP_TIME).size());
    EXPECT_NEAR(c.fHours, SentF(sets, BC_BACKUP_TIME)[0], 1e-4);
}

/* 50 Ah x factor / current; the factor at 0.05, 0.1, 0.5, 1.0 times the 100 Ah is 1.05, 1.0, 0.57, 0.3 */
INSTANTIATE_TEST_SUITE_P(Cases, BattCapBackup,
                         ::testing::Values(BackupCase{"TenthOfTheRating", -10.0f, 5.0f},
                                           BackupCase{"TwentiethOfTheRating", -5.0f, 10.5f},
                                           BackupCase{"HalfTheRating", -50.0f, 0.57f},
                                           BackupCase{"TheRating", -100.0f, 0.15f},
                                           BackupCase{"TwiceTheRating", -200.0f, 0.075f},
                                           /* 52.5 h at 1 A but the factor stays at its first point */
                                           BackupCase{"OneAmp", -1.0f, 52.5f},
                                           BackupCase{"HalfAnAmpIsCapped", -0.5f, 72.0f},
                                           BackupCase{"Charging", 3.0f, 72.0f},
                                           BackupCase{"Idle", 0.0f, 72.0f}),
                         [](const ::testing::TestParamInfo<BackupCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattCapTest, NoBatteryCurrentNoBackupTime)
{
    Clear(BC_TOTAL_BATT_CUR);
    const std::vector<SetRequest> sets = StepSets();
    EXPECT_TRUE(SentF(sets, BC_BACKUP_TIME).empty());
    EXPECT_FALSE(SentF(sets, BC_REMAIN_AH1).empty()) << "the strings are still counted";
}

TEST_F(BattCapTest, TheBackupTimeIsWrittenEveryStepAndLoggedOnAChangeAboveHalfAnHour)
{
    PutF(BC_REMAIN_CAP1, 50.0f);
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    EXPECT_EQ(1u, SentF(StepSets(), BC_BACKUP_TIME).size());
    EXPECT_EQ(1u, CountInLog("C>5.0000 RC:50.0000"));
    PutF(BC_REMAIN_CAP1, 55.0f);   /* 5.5 h: not more than half an hour */
    EXPECT_EQ(std::vector<float>{5.5f}, SentF(StepSets(), BC_BACKUP_TIME));
    EXPECT_EQ(0u, CountInLog("C>5.5000"));
    PutF(BC_REMAIN_CAP1, 56.0f);   /* 5.6 h, 0.6 h from the last logged */
    EXPECT_EQ(1u, SentF(StepSets(), BC_BACKUP_TIME).size());
    EXPECT_EQ(1u, CountInLog("C>5.6000 RC:56.0000"));
}

TEST_F(BattCapTest, TwoStringsAddTheirCapacitiesAndRatings)
{
    AddString(1, 300.0f, 100.0f);
    PutF(BC_CAP_SEEN1 + 1, 300.0f);
    Cap().m_afCapSeen[1] = 300.0f;
    Cap().SetPresence(3, 2);
    PutF(BC_REMAIN_CAP1, 50.0f);
    /* 50 Ah + 300 Ah over 400 Ah rated: at 40 A (0.1 of 400) the factor is 1.0, 350 / 40 h */
    PutF(BC_TOTAL_BATT_CUR, -40.0f);
    EXPECT_NEAR(8.75f, SentF(StepSets(), BC_BACKUP_TIME).at(0), 1e-4);
    /* a present string without a rating makes the factor 0 */
    Clear(BC_STRING_CAP1 + 1);
    EXPECT_FLOAT_EQ(0.0f, SentF(StepSets(), BC_BACKUP_TIME).at(0));
}

TEST(BattCapRate, TheElevenPointTable)
{
    u32 au32Cells[EM_BATT_GROUP_CELLS];
    for (u32 &u32Cell : au32Cells) {
        u32Cell = EM_BATT_INVALID;
    }
    EmBatt_PutF32(au32Cells, BC_STRING_CAP1, 100.0f);
    EmBatt_PutF32(au32Cells, BC_STRING_CAP1 + 1, 100.0f);
    CEMBattCap clCap;
    clCap.Bind({nullptr, nullptr, au32Cells});
    clCap.SetPresence(3, 2);
    const struct {
        float fCurrent;
        float fFactor;
    } kCases[] = {
        {-10.0f, 1.05f},  /* 0.05 of 200 Ah */
        {-4.0f, 1.05f},   /* below the first point */
        {-200.0f, 0.3f},  /* 1.0 */
        {-500.0f, 0.3f},  /* beyond the last point */
        {-100.0f, 0.57f}, /* 0.5: halfway between 0.62 and 0.52 */
        {-20.0f, 1.0f},   /* 0.1 */
        {-22.5f, 0.975f}, /* 0.1125: halfway between 1.0 and 0.95 */
        {100.0f, 0.57f},  /* the size counts, not the sign */
    };
    for (const auto &c : kCases) {
        EXPECT_NEAR(c.fFactor, clCap.RateFactor(c.fCurrent), 1e-4) << c.fCurrent;
    }
}

/* ---- in the manager ---- */

TEST_F(BattFixture, TheManagerStepsTheEstimateEveryTenthRun)
{
    FeedHealthySite();
    FeedLocal(BC_INSTALL_TIME, 1000);
    FeedLocalF(BC_CAP_SEEN1, 100.0f);
    FeedLocalF(BC_FIXED_CAP1, 100.0f);
    FeedLocalF(BC_REMAIN_CAP1, 60.0f);
    FeedLocalF(BC_TOTAL_BATT_CUR, -10.0f);
    /* the first step restores, within ten Runs */
    for (int i = 0; i < 5 && CountInLog("C0>RC") == 0; ++i) {
        Tick();
    }
    ASSERT_EQ(1u, CountInLog("C0>RC"));
    EXPECT_FLOAT_EQ(60.0f, CellF(BC_REMAIN_AH1));
    (void)TakeSets();
    u16 u16Type = 0, u16Sig = 0;
    ASSERT_TRUE(RowOf(BC_BACKUP_TIME, &u16Type, &u16Sig));
    Ticks(4);
    EXPECT_TRUE(SetsOf(TakeSets(), kBattGroupId, u16Sig).empty()) << "eight Runs: no step";
    Tick();
    const std::vector<SetRequest> backup = SetsOf(TakeSets(), kBattGroupId, u16Sig);
    ASSERT_EQ(1u, backup.size()) << "the tenth Run steps";
    /* 60 Ah at 10 A, a tenth of the rating: 6 h */
    EXPECT_NEAR(6.0f, backup[0].Float(), 1e-4);
}

}  // namespace
}  // namespace embatt
