/*
 * The product helpers of the equipment models: sums, averaging, the report
 * front ends, restrains, stored records, the A/D coefficients of the board
 * EEPROM and the fault file's signal count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "alarm_manager.h"
#include "board_fixture.h"
#include "drv_eeprom.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "ivra_product_public.h"
#include "msg_manager.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

class ProductPublicTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0, GetEquipManager()->Init());
        ASSERT_NE(nullptr, GetTypeEquipAlarm());
        m_pAlarm = CAlarmManager::GetInstance();
        ASSERT_NE(nullptr, m_pAlarm);
        ASSERT_EQ(0, m_pAlarm->Init(100, 100, 100, 100, 1));
        m_pPerf = CPerformanceMgr::GetInstance();
        ASSERT_EQ(0, m_pPerf->Init(kPerfCaps, 1));
    }
    void TearDown() override
    {
        m_pPerf->StopTimer();
        CAlarmRestrain::GetInstance()->Clear();
        CAlarmFilter::GetInstance()->Clear();
        CAlarmActiveList::GetInstance()->Reset();
        BoardTest::TearDown();
    }
    /* The latest value of a performance item (float), or false when there is none. */
    bool PerfValue(u16 u16EquipId, u16 u16PerfId, u8 u8Period, float *pfValue) const
    {
        const PerfValueEntry *pstEntry = m_pPerf->FindEntry(u16EquipId, u16PerfId, u8Period);
        if (pstEntry == nullptr) {
            return false;
        }
        memcpy(pfValue, &pstEntry->u32Value, 4);
        return true;
    }
    static constexpr u32 kPerfCaps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800,
                                                             0, 0, 0, 12400, 0, 0, 0, 2480, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 30000, 1240, 10};
    CAlarmManager *m_pAlarm = nullptr;
    CPerformanceMgr *m_pPerf = nullptr;
};

struct AvgCase {
    std::vector<float> samples;
    float fExpected;
};

TEST(ProductHelpers, AverageDropsOneLargestAndOneSmallestSample)
{
    const AvgCase aCases[] = {
        {{5, 1, 9, 3}, 4.0f}, {{2, 4}, 3.0f}, {{7}, 7.0f}, {{3, 3, 3}, 3.0f}, {{9, 9, 1, 1, 5}, 5.0f},
        {{5, 1, 9}, 5.0f},   /* three: only the middle one is left */
        {{1, 9, 5}, 5.0f},
    };
    for (const AvgCase &c : aCases) {
        EXPECT_FLOAT_EQ(c.fExpected, CalcAvgExceptMaxMin(c.samples.data(), static_cast<u32>(c.samples.size())));
    }
    /* no sample: none is read */
    const float fOne = 42.0f;
    EXPECT_FLOAT_EQ(0.0f, CalcAvgExceptMaxMin(&fOne, 0));
}

TEST(ProductHelpers, AverageTakesEverySampleOfALongRun)
{
    /* 0, 1, ..., n-1: the mean of 1 .. n-2 is (n-1)/2; the largest is the last sample */
    for (u32 u32Count : {255u, 256u, 300u, 1000u}) {
        std::vector<float> samples(u32Count);
        for (u32 i = 0; i < u32Count; ++i) {
            samples[i] = static_cast<float>(i);
        }
        EXPECT_FLOAT_EQ(static_cast<float>(u32Count - 1) / 2.0f, CalcAvgExceptMaxMin(samples.data(), u32Count))
            << u32Count;
    }
    /* 300 equal samples with one spike and one dip past the 256th */
    std::vector<float> flat(300, 2.0f);
    flat[270] = 100.0f;
    flat[299] = -7.0f;
    EXPECT_FLOAT_EQ(2.0f, CalcAvgExceptMaxMin(flat.data(), 300));
}

TEST(ProductHelpers, SumsTakeTheBytesUnsigned)
{
    const u8 au8Ff[] = {0xFF, 0xFF};
    EXPECT_EQ(0, CheckByteSum(au8Ff, 510, 2));
    EXPECT_EQ(1, CheckByteSum(au8Ff, 254, 2));
    EXPECT_EQ(0xFE, ByteSum8(au8Ff, 2));
    char c = 'q';
    EXPECT_EQ('Q', ToUpperChar(&c));
    EXPECT_EQ('Q', c);
    char d = '{';
    EXPECT_EQ('{', ToUpperChar(&d));
}

TEST(ProductHelpers, FaultFileCountsSampledOrKeptSettings)
{
    const CfgSetEntryView astSets[] = {{0}, {4}, {1}, {5}};
    const CfgSignalGroup stA = {3, 4, astSets};
    const CfgSignalGroup stB = {2, 1, astSets};
    const CfgSignalGroup *apGroups[] = {&stA, &stB};
    EXPECT_EQ(5, GetFaultFileSigNum(apGroups, 2, 0));
    EXPECT_EQ(3, GetFaultFileSigNum(apGroups, 2, 1));
    EXPECT_EQ(0, GetFaultFileSigNum(apGroups, 2, 2));
}

TEST_F(ProductPublicTest, PerformanceTakesTheEntryMaskBeforeTheCallers)
{
    const ProductPerfEntry astEntries[] = {{0x3001, 0, 4, 3}, {0x3002, 1u << 3, 4, 3}};
    const ProductPerfTable stTable = {astEntries, 2, 0x55};
    const float fValue = 12.5f;
    ASSERT_EQ(0, ReportPerformance(&stTable, 0x3001, &fValue, 1u << 1));
    ASSERT_EQ(0, ReportPerformance(&stTable, 0x3002, &fValue, 1u << 1));
    EXPECT_EQ(1, ReportPerformance(&stTable, 0x3003, &fValue, 1u << 1));
    float f = 0;
    ASSERT_TRUE(PerfValue(0x55, 0x3001, 1, &f));   /* the caller's 5-minute mask */
    EXPECT_FLOAT_EQ(12.5f, f);
    EXPECT_TRUE(PerfValue(0x55, 0x3002, 3, &f));   /* the entry's 15-minute mask */
    EXPECT_FALSE(PerfValue(0x55, 0x3002, 1, &f));
    m_pPerf->RemoveEquip(0x55);
}

TEST_F(ProductPublicTest, AlarmRaiseWithoutDelayIsAtOnceAndTheEndWaitsForItsDelay)
{
    const ProductAlarmRow astRows[] = {{0x29E3, 0, 7, 0, 5000, nullptr, 0x1 | 0x4}};
    const ProductAlarmTable stTable = {astRows, 1, 4, nullptr};
    const EquipAlarmId stId = {4, 0x29E3, 0};
    ReportEquipAlarm(&stTable, 0x29E3, 1);
    ActiveAlarmRecord stActive{};
    ASSERT_EQ(0, m_pAlarm->GetActiveList()->FindRecord(stId, &stActive));
    EXPECT_EQ(1, stActive.u8State & ALARM_STATE_LEVEL_MASK);
    EXPECT_NE(0, stActive.u8State & ALARM_STATE_CLEARABLE);
    EXPECT_EQ(7u, stActive.u32Value);
    ReportEquipAlarm(&stTable, 0x29E3, 0);
    ActiveAlarmRecord stWaiting{};
    u32 u32Left = 0;
    ASSERT_TRUE(m_pAlarm->GetFilter()->GetPending(stId, &stWaiting, &u32Left));
    EXPECT_GT(u32Left, 4000u);
    EXPECT_LE(u32Left, 5000u);
    EXPECT_NE(0, stWaiting.u8State & ALARM_STATE_END);
    EXPECT_EQ(1, m_pAlarm->GetActiveList()->IsActive(stId));   /* until the delay has run out */
    ReportEquipAlarm(&stTable, 0x1234, 1);
    EXPECT_NE(std::string::npos, RunLog().find("ReportEquipAlarm Error u16AlarmId = 1234"));
}

TEST_F(ProductPublicTest, RestrainRowsTakeTheCallerForEquipmentZero)
{
    const AlarmRestrainRow astRows[] = {{0, 0x2A1F, 0, 0x02BF}, {1, 0x27F2, 0, 0x02C1}, {0, 0x2A1F, 0, 0x02BF}};
    EXPECT_EQ(0, RegAlarmRestrains(4, astRows, 3));
    /* 0x2A1F of the caller holds back its 0x02BF; the system's 0x27F2 holds back 0x02C1 */
    for (const AlarmReport &stReport : {AlarmReport{4, 0x2A1F, 1000, 0, 1, 0, 0}, AlarmReport{4, 0x02BF, 1000, 0, 1, 0, 0},
                                        AlarmReport{1, 0x27F2, 1000, 0, 1, 0, 0}, AlarmReport{4, 0x02C1, 1000, 0, 1, 0, 0}}) {
        ASSERT_EQ(0, m_pAlarm->ReportAlarm(&stReport));
    }
    EXPECT_EQ(1, m_pAlarm->GetActiveList()->IsActive(EquipAlarmId{4, 0x2A1F, 0}));
    EXPECT_EQ(0, m_pAlarm->GetActiveList()->IsActive(EquipAlarmId{4, 0x02BF, 0}));
    EXPECT_EQ(0, m_pAlarm->GetActiveList()->IsActive(EquipAlarmId{4, 0x02C1, 0}));
}

TEST_F(ProductPublicTest, AdCoefficientsFromTheEepromOnlyWithTheirSum)
{
    float afCoef[PRODUCT_AD_COEF_NUM] = {};
    /* a blank EEPROM: the defaults */
    EXPECT_EQ(0, LoadAdCoefficients(afCoef));
    EXPECT_FLOAT_EQ(1.338f, afCoef[0]);
    EXPECT_FLOAT_EQ(2483.4f, afCoef[15]);
    /* a stored block with its sum */
    float afStored[PRODUCT_AD_COEF_NUM];
    for (u32 i = 0; i < PRODUCT_AD_COEF_NUM; ++i) {
        afStored[i] = 0.5f + static_cast<float>(i);
    }
    u8 au8Block[64];
    memcpy(au8Block, afStored, 64);
    u32 u32Sum = 0;
    for (u8 b : au8Block) {
        u32Sum += b;
    }
    const u8 au8Sum[4] = {static_cast<u8>(u32Sum), static_cast<u8>(u32Sum >> 8), static_cast<u8>(u32Sum >> 16),
                          static_cast<u8>(u32Sum >> 24)};
    ASSERT_EQ(64, DRV_EepromWrite(EEPROM0_ID, 64, au8Block, 64));
    ASSERT_EQ(4, DRV_EepromWrite(EEPROM0_ID, 128, au8Sum, 4));
    EXPECT_EQ(0, LoadAdCoefficients(afCoef));
    EXPECT_FLOAT_EQ(0.5f, afCoef[0]);
    EXPECT_FLOAT_EQ(15.5f, afCoef[15]);
    /* one byte changed: the defaults again */
    const u8 u8Changed = static_cast<u8>(au8Block[5] ^ 0x10);
    ASSERT_EQ(1, DRV_EepromWrite(EEPROM0_ID, 64 + 5, &u8Changed, 1));
    EXPECT_EQ(0, LoadAdCoefficients(afCoef));
    EXPECT_FLOAT_EQ(1.338f, afCoef[0]);
}

TEST(ProductHelpers, UsbFlagFollowsTheEvents)
{
    EXPECT_EQ(1u, OnUsbEvent(1));
    EXPECT_EQ(1u, GetUsbState());
    EXPECT_EQ(0u, OnUsbEvent(0));
    EXPECT_EQ(0u, GetUsbState());
}

}  // namespace
