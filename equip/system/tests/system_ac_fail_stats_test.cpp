/*
 * The energy step and the mains-failure statistics of the system equipment:
 * the start-up delay, the interval from the millisecond count, the power
 * step, the ten-minute histories with their day roll and the mains-quality
 * classification. The battery group is a small test model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batt_histogram.h"
#include "ivra_product_public.h"
#include "model_fixture.h"
#include "system_equip.h"
#include "test_model.h"

namespace {

using modeltest::ModelTest;

u32 g_u32StatsMs = 0;
u32 StatsMs() { return g_u32StatsMs; }

#define SAMPLE_U32(id) {id, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr}
const EquipSigDesc kAcFailBattSigs[] = {SAMPLE_U32(0x1055), SAMPLE_U32(0x2042),
                                       {0x2005, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 42, nullptr}};

using Days = std::vector<u8>;

class SystemAcFailStatsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_u32StatsMs = 50000;
        SetMillSecNowSource(&StatsMs);
        const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
        m_pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pSystem->Init(&stInfo));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pSystem));
    }
    void TearDown() override
    {
        SetMillSecNowSource(nullptr);
        ModelTest::TearDown();
    }
    eqmtest::CTestEquip *AddBattery(u32 u32Status, u32 u32OffReason)
    {
        auto *pBatt = new eqmtest::CTestEquip(5, m_u32Handle, kAcFailBattSigs, 3, 0x8004);
        EXPECT_EQ(0, m_pManager->AddEquip(pBatt));
        SetU(pBatt, 0x1055, u32Status);
        SetU(pBatt, 0x2042, u32OffReason);
        return pBatt;
    }
    static void SetU(CIvraEquipmentBase *pEquip, u16 u16Sig, u32 u32Value)
    {
        ASSERT_EQ(0, pEquip->SetSigValue(u16Sig, &u32Value)) << std::hex << u16Sig;
    }
    static void SetF(CIvraEquipmentBase *pEquip, u16 u16Sig, float fValue)
    {
        ASSERT_EQ(0, pEquip->SetSigValue(u16Sig, &fValue)) << std::hex << u16Sig;
    }
    void SetDays(u16 u16Sig, const Days &days)
    {
        Days full(SYS_HISTORY_DAYS, 0);
        std::copy(days.begin(), days.end(), full.begin());
        ASSERT_EQ(0, m_pSystem->SetSigValue(u16Sig, full.data()));
    }
    Days GetDays(u16 u16Sig)
    {
        Days days(SYS_HISTORY_DAYS, 0xEE);
        EXPECT_EQ(0, m_pSystem->GetSigValue(u16Sig, days.data()));
        return days;
    }

    /* Past the start-up delay, with the first millisecond reading taken. */
    void Warm()
    {
        for (int i = 0; i < 202; ++i) {
            m_pSystem->RunPerfItems();
        }
    }
    void Seconds(u32 u32Count)
    {
        for (u32 n = 0; n < u32Count; ++n) {
            g_u32StatsMs += 1000;
            m_pSystem->RunPerfItems();
        }
    }
    float DayValue(u16 u16PerfId)
    {
        float fValue = -1.0f;
        EXPECT_TRUE(PerfValue(SYS_EQUIP_ID, u16PerfId, 7, &fValue)) << std::hex << u16PerfId;
        return fValue;
    }

    CSystemEquipment *m_pSystem = nullptr;
};

TEST_F(SystemAcFailStatsTest, ClassOfTheLast15DaysOnBattery)
{
    AddBattery(0, 6);   /* float charging, not off: today's slot stays */
    struct Case {
        Days days;          /* ten-minute slots on battery, day 0 first */
        u32 u32DaysBefore;  /* 0x2606 before the day roll of this step */
        u32 u32Class;
        u32 u32Hours;       /* 0xFFFFFFFF: invalid */
    };
    const Case kCases[] = {
        {{16, 16, 16, 16, 16, 16}, 20, 2, 16},            /* 96 slots: 16 h */
        {{0, 3}, 20, 1, 1},                               /* 0.5 h goes up to 1 */
        {{30}, 20, 1, 5},                                 /* 5 h */
        {{31}, 20, 2, 5},                                 /* 5.17 h */
        {{180}, 20, 2, 30},                               /* 30 h */
        {{181}, 20, 3, 30},
        {{240, 240, 240}, 20, 4, 120},                    /* 120 h */
        {{240, 240, 234}, 20, 3, 119},
        {{16, 16, 16, 16, 16, 16}, 14, 3, 0xFFFFFFFFu},   /* 15 days counted: too few */
        {{16, 16, 16, 16, 16, 16}, 15, 2, 16},            /* 16 days */
    };
    for (const Case &c : kCases) {
        SetDays(0x2205, c.days);
        SetU(m_pSystem, 0x2186, 143);   /* this step rolls the day: today moves to day 1 */
        SetU(m_pSystem, 0x2606, c.u32DaysBefore);
        m_pSystem->TenMinuteStep();
        EXPECT_EQ(c.u32DaysBefore + 1, U32(m_pSystem, 0x2606));
        EXPECT_EQ(c.u32Class, U32(m_pSystem, 0x1157)) << c.days.size() << " " << c.u32DaysBefore;
        EXPECT_EQ(c.u32Hours, U32(m_pSystem, 0x2206)) << c.days.size() << " " << c.u32DaysBefore;
    }
}

TEST_F(SystemAcFailStatsTest, DayRollsAtThe144thSlotAndTheDayCountHoldsAt65535)
{
    AddBattery(2, 6);   /* discharging: every step counts a slot */
    SetDays(0x2205, {5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    SetDays(0x2185, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77});
    SetU(m_pSystem, 0x2186, 142);
    SetU(m_pSystem, 0x2184, 142);
    SetU(m_pSystem, 0x2606, 30);
    m_pSystem->TenMinuteStep();
    EXPECT_EQ(143u, U32(m_pSystem, 0x2186));
    EXPECT_EQ(143u, U32(m_pSystem, 0x2184));
    EXPECT_EQ((Days{6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), GetDays(0x2205));
    EXPECT_EQ(30u, U32(m_pSystem, 0x2606));
    m_pSystem->TenMinuteStep();
    EXPECT_EQ(0u, U32(m_pSystem, 0x2186));
    EXPECT_EQ(0u, U32(m_pSystem, 0x2184));
    EXPECT_EQ((Days{0, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), GetDays(0x2205));
    EXPECT_EQ((Days{0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), GetDays(0x2185));
    EXPECT_EQ(31u, U32(m_pSystem, 0x2606));
    /* a battery switched off for a reason 0..2 counts like a discharge; reason 3 does not */
    struct Case {
        u32 u32Status;
        u32 u32Reason;
        u8 u8Today;
    };
    const Case kCases[] = {{0, 0, 1}, {0, 2, 1}, {0, 3, 0}, {3, 6, 0}, {2, 6, 1}};
    for (const Case &c : kCases) {
        CIvraEquipmentBase *pBatt = m_pManager->FindEquip(5);
        SetU(pBatt, 0x1055, c.u32Status);
        SetU(pBatt, 0x2042, c.u32Reason);
        SetDays(0x2205, {});
        m_pSystem->TenMinuteStep();
        EXPECT_EQ(c.u8Today, GetDays(0x2205)[0]) << c.u32Status << " " << c.u32Reason;
    }
    /* the operating days stop at 65535 */
    for (u32 u32Before : {65534u, 65535u}) {
        SetU(m_pSystem, 0x2186, 143);
        SetU(m_pSystem, 0x2606, u32Before);
        m_pSystem->TenMinuteStep();
        EXPECT_EQ(65535u, U32(m_pSystem, 0x2606)) << u32Before;
    }
}

TEST_F(SystemAcFailStatsTest, NoBatteryGroupSkipsTheSupplyHistoryOnly)
{
    SetU(m_pSystem, 0x2186, 10);
    SetU(m_pSystem, 0x2184, 10);
    m_pSystem->TenMinuteStep();
    EXPECT_EQ(10u, U32(m_pSystem, 0x2186));
    EXPECT_EQ(11u, U32(m_pSystem, 0x2184));
}

TEST_F(SystemAcFailStatsTest, SecondsFromTheMillisecondCountDriveThePowerStepAndTheTenMinutes)
{
    SetF(m_pSystem, 0x1101, 53.5f);
    SetF(m_pSystem, 0x1102, 100.0f);
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1154));
    /* the first 201 runs do nothing */
    for (int i = 0; i < 201; ++i) {
        g_u32StatsMs += 1000;
        m_pSystem->RunPerfItems();
    }
    EXPECT_TRUE(Invalid(m_pSystem, 0x1154));
    m_pSystem->RunPerfItems();            /* the first reading */
    EXPECT_TRUE(Invalid(m_pSystem, 0x1154));
    g_u32StatsMs += 999;
    m_pSystem->RunPerfItems();
    EXPECT_TRUE(Invalid(m_pSystem, 0x1154));
    g_u32StatsMs += 1;
    m_pSystem->RunPerfItems();
    EXPECT_FLOAT_EQ(5.35f, F(m_pSystem, 0x1154));
    EXPECT_NEAR(5.35 / 3600.0, F(m_pSystem, 0x1152), 1e-9);
    EXPECT_EQ(0.0f, F(m_pSystem, 0x1153));   /* no rectifier group */
    /* a count that goes back restarts the interval without a step */
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1154));
    g_u32StatsMs -= 30000;
    m_pSystem->RunPerfItems();
    g_u32StatsMs += 999;
    m_pSystem->RunPerfItems();
    EXPECT_TRUE(Invalid(m_pSystem, 0x1154));
    g_u32StatsMs += 1;
    m_pSystem->RunPerfItems();
    EXPECT_FLOAT_EQ(5.35f, F(m_pSystem, 0x1154));
    /* an unmeasured bus gives 0 kW, not an invalid power */
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1101));
    g_u32StatsMs += 1000;
    m_pSystem->RunPerfItems();
    EXPECT_EQ(0.0f, F(m_pSystem, 0x1154));
    EXPECT_EQ(0.0f, F(m_pSystem, 0x1152));
    /* 3 s counted so far: the ten-minute step comes with the 600th second */
    SetU(m_pSystem, 0x2184, 0);
    for (int i = 0; i < 596; ++i) {
        g_u32StatsMs += 1000;
        m_pSystem->RunPerfItems();
    }
    EXPECT_EQ(0u, U32(m_pSystem, 0x2184));
    g_u32StatsMs += 1000;
    m_pSystem->RunPerfItems();
    EXPECT_EQ(1u, U32(m_pSystem, 0x2184));
    /* longer intervals count their full length */
    g_u32StatsMs += 599500;
    m_pSystem->RunPerfItems();
    EXPECT_EQ(1u, U32(m_pSystem, 0x2184));
    g_u32StatsMs += 500;
    m_pSystem->RunPerfItems();
    g_u32StatsMs += 1000;
    m_pSystem->RunPerfItems();
    EXPECT_EQ(2u, U32(m_pSystem, 0x2184));
}

TEST_F(SystemAcFailStatsTest, MainsFailureLengthIsReportedOnceWhenTheMainsReturns)
{
    eqmtest::CTestEquip *pBatt = AddBattery(0, 6);
    std::vector<u8> histogram(42, 0);
    histogram[0] = 0x01;
    histogram[1] = 0x02;   /* 258 failures so far */
    ASSERT_EQ(0, pBatt->SetSigValue(0x2005, histogram.data()));
    Warm();
    SetU(m_pSystem, 0x1122, 1);
    Seconds(70 * 60);
    EXPECT_FLOAT_EQ(0.0f, DayValue(0x3109));   /* 0 every second while it lasts */
    EXPECT_FLOAT_EQ(4200.0f, F(m_pSystem, 0x2456));   /* saved every 300 s */
    u32 u32Times = 0;
    const PerfValueEntry *pstTimes = m_pPerf->FindEntry(SYS_EQUIP_ID, 0x3108, 7);
    ASSERT_NE(nullptr, pstTimes);
    u32Times = pstTimes->u32Value;
    EXPECT_EQ(1u, u32Times);
    std::vector<u8> after(42, 0xEE);
    ASSERT_EQ(0, pBatt->GetSigValue(0x2005, after.data()));
    EXPECT_EQ(0x01, after[0]);
    EXPECT_EQ(0x03, after[1]);
    SetU(m_pSystem, 0x1122, 0);
    Seconds(1);
    EXPECT_NEAR(1.1667, DayValue(0x3109), 1e-4);
    EXPECT_EQ(0.0f, F(m_pSystem, 0x2456));
    EXPECT_NEAR(70.0 / 60.0, DayValue(0x3105), 1e-3);   /* the hours of failure */
    /* a second failure starts: the histogram entry wraps after 65535 */
    histogram[0] = 0xFF;
    histogram[1] = 0xFF;
    ASSERT_EQ(0, pBatt->SetSigValue(0x2005, histogram.data()));
    SetU(m_pSystem, 0x1122, 1);
    Seconds(1);
    ASSERT_EQ(0, pBatt->GetSigValue(0x2005, after.data()));
    EXPECT_EQ(0x00, after[0]);
    EXPECT_EQ(0x00, after[1]);
    EXPECT_EQ(2u, m_pPerf->FindEntry(SYS_EQUIP_ID, 0x3108, 7)->u32Value);
}

TEST_F(SystemAcFailStatsTest, RestartDuringAFailureReportsTheSavedLengthFirst)
{
    /* the program stopped 45 minutes into a failure: 2700 s were saved */
    SetF(m_pSystem, 0x2456, 2700.0f);
    Warm();
    SetU(m_pSystem, 0x1122, 1);
    Seconds(1);
    EXPECT_NEAR(0.75, DayValue(0x3109), 1e-5);
    /* the failure goes on and is counted anew */
    Seconds(299);
    EXPECT_FLOAT_EQ(300.0f, F(m_pSystem, 0x2456));
    SetU(m_pSystem, 0x1122, 0);
    Seconds(1);
    EXPECT_NEAR(0.75, DayValue(0x3109), 1e-5);   /* 300 s is shorter */
    EXPECT_EQ(0.0f, F(m_pSystem, 0x2456));
}

TEST_F(SystemAcFailStatsTest, PhaseExtremesSkipZeroVoltagesAndFollowTheAcType)
{
    SetU(m_pSystem, 0x2021, 1);
    SetF(m_pSystem, 0x1265, 231.0f);
    SetF(m_pSystem, 0x1266, 0.0f);
    SetF(m_pSystem, 0x1267, 228.5f);
    SetF(m_pSystem, 0x1268, 240.0f);
    Warm();
    Seconds(2);
    EXPECT_FLOAT_EQ(240.0f, DayValue(0x3110));
    EXPECT_FLOAT_EQ(228.5f, DayValue(0x3111));
    float fValue = 0;
    EXPECT_FALSE(PerfValue(SYS_EQUIP_ID, 0x3143, 7, &fValue));
    /* the power-supply record follows each change of 0x1190 once */
    SetU(m_pSystem, 0x2389, 0);
    SetU(m_pSystem, 0x1190, 2);
    Seconds(3);
    const std::string log = RunLog();
    const size_t at = log.find("EQ_SYS: PowerSupply=2");
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(std::string::npos, log.find("EQ_SYS: PowerSupply=2", at + 1));
}

TEST_F(SystemAcFailStatsTest, UnsampledFailureStatusCountsAsNoFailure)
{
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1122));
    Warm();
    Seconds(5);
    EXPECT_FLOAT_EQ(0.0f, DayValue(0x3105));
    EXPECT_EQ(0u, m_pPerf->FindEntry(SYS_EQUIP_ID, 0x3108, 7)->u32Value);
    EXPECT_EQ(0.0f, F(m_pSystem, 0x2456));
}


TEST_F(SystemAcFailStatsTest, HistogramEntriesAreBigEndianCountersOfSixteenBits)
{
    eqmtest::CTestEquip *pBatt = AddBattery(0, 6);
    auto Entry = [pBatt](u32 u32Index) {
        std::vector<u8> bytes(BATT_HISTOGRAM_BYTES, 0);
        EXPECT_EQ(0, pBatt->GetSigValue(BATT_HISTOGRAM_SIG, bytes.data()));
        return static_cast<u32>((bytes[2 * u32Index] << 8) | bytes[2 * u32Index + 1]);
    };
    std::vector<u8> start(BATT_HISTOGRAM_BYTES, 0);
    for (u32 i = 0; i < BATT_HISTOGRAM_ENTRIES; ++i) {
        start[2 * i] = 0x01;
        start[2 * i + 1] = static_cast<u8>(i);   /* entry i holds 256 + i */
    }
    start[2 * 20] = 0xFF;
    start[2 * 20 + 1] = 0xFF;
    ASSERT_EQ(0, pBatt->SetSigValue(BATT_HISTOGRAM_SIG, start.data()));
    struct Case {
        u32 u32Index;
        u16 u16Amount;
        u16 u16Result;
        u32 u32Probe;
        u32 u32Expected;
    };
    const Case kCases[] = {
        {0, 1, 0, 0, 257},
        {11, 1, 0, 11, 268},
        {20, 1, 0, 20, 0},               /* 65535 + 1 wraps */
        {21, 1, 1, 12, 268},             /* refused: nothing changes */
        {5, BATT_HISTOGRAM_RESET, 0, 5, 0},
        {5, 0, 0, 19, 0},                /* the reset reached the last entry */
        {5, 0, 0, 4, 260},               /* and spared those before */
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.u16Result, BattHistogramAdd(pBatt, c.u32Index, c.u16Amount)) << c.u32Index;
        EXPECT_EQ(c.u32Expected, Entry(c.u32Probe)) << c.u32Index << " probe " << c.u32Probe;
    }
    EXPECT_EQ(1, BattHistogramAdd(nullptr, 0, 1));
}

}  // namespace
