/*
 * The battery group's sampler on a fresh board with the system equipment:
 * the dead bands, shunt conversion from the simulated A/D block, the hold
 * filter, common mode, shunt count, midpoints from battery cabinets, cell
 * imbalance, the missing latch and the temperature sources.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "batt_equip_factory.h"
#include "batt_group_sampler.h"
#include "batt_test_cfg.h"
#include "drv_adc.h"
#include "ivra_flex_channel.h"
#include "ivra_sys_type_diff.h"
#include "model_fixture.h"
#include "stand_in_device.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;
using modeltest::StandInDevice;

using batttest::kCfg;

std::string Le32(u32 u32Value)
{
    return {static_cast<char>(u32Value), static_cast<char>(u32Value >> 8), static_cast<char>(u32Value >> 16),
            static_cast<char>(u32Value >> 24)};
}

/* A sample count rounded to the nearest whole count, as the block's 32-bit word holds it. A
 * count below 0 (a voltage below the ground word) is stored in two's complement: the count is
 * made a signed integer first and then converted to unsigned, which is modulo 2^32; the sampler
 * takes the difference to the ground word as signed again. A double below 0 converted to u32
 * directly would be undefined. */
u32 SampleWord(double dCount)
{
    const long long llCount = static_cast<long long>(std::floor(dCount + 0.5));
    return static_cast<u32>(llCount);
}

/* The shunt-record sample for a current across 25 mV / 300 A at range code 1 against
 * REF 62000 and GND 2000: I = 2.658 mV x (s - 2000) / 60000 x 12. */
u32 ShuntSample(double dAmps) { return SampleWord(2000.0 + dAmps * 60000.0 / (2.658 * 12.0)); }

/* A channel sample for a voltage through divider 21.408163 (reference 2483.4 mV). */
u32 ChannelSample(double dVolts) { return SampleWord(2000.0 + dVolts * 60000.0 * 1000.0 / (2483.4 * 21.408163)); }

class SamplerTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CBattGroupEquipment::ResetStatics();
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_EQ(0, m_factory.CreateEquip());
        m_pGroup = m_factory.GetGroup();
        ASSERT_NE(nullptr, m_pGroup);
        m_pGroup->CapacityCycle();
        FlexLoadChannelCfg();   /* the default channel codes */
        for (u32 w = 0; w < 56; ++w) {
            m_words[w] = 0;
        }
        for (u32 j = 0; j < 6; ++j) {   /* six shunt records at 0 A, range code 1 */
            m_words[4 * j] = 2000;
            m_words[4 * j + 1] = 62000;
            m_words[4 * j + 2] = 2000;
            m_words[4 * j + 3] = 1;
        }
        for (u32 c = 0; c < 27; ++c) {
            m_words[24 + c] = 2000;
        }
        m_words[51] = 2000;
        m_words[52] = 62000;
        Block();
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        CIvraSysTypeDiff::ResetForTest();
    }
    void Block()
    {
        std::string image;
        for (u32 w : m_words) {
            image += Le32(w);
        }
        zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
        (void)DRV_AdcInit(ADC1_ID);
    }
    /* One second of the sampler: ten calls of each entry. */
    void Second(int iSeconds = 1)
    {
        for (int s = 0; s < iSeconds; ++s) {
            for (int i = 0; i < 10; ++i) {
                SampleBattAd(m_pGroup);
                UpdateBattStringStates(m_pGroup);
            }
        }
    }
    void Current(double dAmps)
    {
        m_words[0] = ShuntSample(dAmps);
        Block();
    }

    CSystemEquipFactory m_sysFactory;
    CBattEquipFactory m_factory{kCfg};
    CSystemEquipment *m_pSystem = nullptr;
    CBattGroupEquipment *m_pGroup = nullptr;
    u32 m_words[56] = {};
};

TEST(BattDeadBand, LimitsByRatedCurrent)
{
    const struct {
        float fX;
        float fPrev;
        float fRated;
        float fOut;
    } rows[] = {
        {1.8f, 0.0f, 300.0f, 0.0f},   {2.1f, 0.0f, 300.0f, 2.1f},  {1.8f, 5.0f, 300.0f, 1.8f},
        {1.4f, 5.0f, 300.0f, 0.0f},   {2.0f, 0.0f, 300.0f, 0.0f},  /* second limit inclusive */
        {0.9f, 5.0f, 220.0f, 0.0f},   {1.0f, 5.0f, 220.0f, 1.0f},  {1.5f, 0.0f, 220.0f, 0.0f},
        {1.6f, 0.0f, 220.0f, 1.6f},   {1.9f, 5.0f, 400.0f, 0.0f},  {2.5f, 0.0f, 400.0f, 0.0f},
        {2.6f, 0.0f, 400.0f, 2.6f},   {-2.1f, 0.0f, 300.0f, -2.1f}, {-1.8f, 0.0f, 300.0f, 0.0f},
    };
    for (const auto &r : rows) {
        EXPECT_FLOAT_EQ(r.fOut, BattApplyCurrentDeadBand(r.fX, r.fPrev, r.fRated))
            << r.fX << " after " << r.fPrev << " at " << r.fRated << " A";
    }
}

TEST_F(SamplerTest, TheFirstCycleRunsOnTheTenthCallWithAtMostNineReads)
{
    Current(2.1);
    const u32 u32Before = BattSamplerAdReads();
    for (int i = 0; i < 9; ++i) {
        SampleBattAd(m_pGroup);
    }
    EXPECT_EQ(u32Before, BattSamplerAdReads());
    SampleBattAd(m_pGroup);
    EXPECT_GE(9u, BattSamplerAdReads() - u32Before);
    EXPECT_NEAR(2.10, F(m_pGroup, 0x10A0), 0.01);
    EXPECT_NEAR(2.10, F(m_pGroup, 0x10B8), 0.01);
    EXPECT_NEAR(2.10, F(m_pGroup, 0x1029), 0.01);
    /* the shunt count is 1: shunts 2..6 are invalid */
    for (u16 j = 1; j < 6; ++j) {
        EXPECT_TRUE(Invalid(m_pGroup, static_cast<u16>(0x10A0 + j))) << j;
    }
    /* without a connected string shunt 1 is not published either */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2001, 0));
    Second();
    EXPECT_TRUE(Invalid(m_pGroup, 0x10A0));
}

TEST_F(SamplerTest, AStableShuntIsHeldTwentyNineSecondsAndReplacedOnTheThirtieth)
{
    Current(2.1);
    Second();
    ASSERT_NEAR(2.10, F(m_pGroup, 0x10A0), 0.01);
    Current(2.4);   /* within 0.5 A: stable */
    for (int s = 1; s <= 29; ++s) {
        Second();
        ASSERT_NEAR(2.10, F(m_pGroup, 0x10A0), 0.01) << "second " << s;
    }
    Second();
    EXPECT_NEAR(2.40, F(m_pGroup, 0x10A0), 0.01) << "the 30th stable second";
    /* the trimmed five-sample average moves 2.4, 2.4, 2.77, 3.13: the step of more than
     * 0.5 A in the third second is published at once, not after 30 s */
    Current(3.5);
    Second(2);
    EXPECT_NEAR(2.40, F(m_pGroup, 0x10A0), 0.01);
    Second();
    EXPECT_NEAR(3.13, F(m_pGroup, 0x10A0), 0.01);
}

TEST_F(SamplerTest, ACommonModeVoltageForcesTheShuntSamplesToZero)
{
    Current(2.1);
    m_words[24 + 25] = 2354;   /* 2483.4 x 41 x 354 / 60000 / 1000 = 0.60 V */
    Block();
    Second();
    EXPECT_NEAR(0.60, F(m_pGroup, 0x1058), 0.01);
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x10B2));
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x10A0));
}

TEST_F(SamplerTest, AZeroReferenceDivisorKeepsThePreviousValues)
{
    Current(2.1);
    m_words[24 + 7] = ChannelSample(12.0);   /* ACB present */
    Block();
    Second();
    ASSERT_NEAR(2.10, F(m_pGroup, 0x10A0), 0.01);
    ASSERT_EQ(1u, U32(m_pGroup, 0x1057));
    m_words[1] = 2000;    /* the shunt record's reference equals its ground */
    m_words[52] = 2000;   /* and so do the channels' */
    Block();
    Second();
    EXPECT_NEAR(2.10, F(m_pGroup, 0x10A0), 0.01);
    EXPECT_EQ(1u, U32(m_pGroup, 0x1057));
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("Batt Sample Curr's Divisor is zero!"));
    EXPECT_NE(std::string::npos, log.find("ACB Volt Sample Disivor is Zero! "));
    EXPECT_NE(std::string::npos, log.find("BattFuse Sample Disivor is Zero!"));
}

TEST_F(SamplerTest, StringsBeyondTheBoardTakeTheirMidpointsFromTheCabinets)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20DC, 6));
    for (u16 i = 0; i < 6; ++i) {
        ASSERT_EQ(0, EquipSetU32(m_pGroup, static_cast<u16>(0x20D0 + i), 1));
    }
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2120, 3.0f));
    m_pGroup->CapacityCycle();
    ASSERT_EQ(6u, U32(m_pGroup, 0x1070));
    StandInDevice cabinet(30, 0x8022, m_u32Handle,
                          {{0x1024, IVRA_TYPE_U32}, {0x1030, IVRA_TYPE_U32}, {0x1031, IVRA_TYPE_FLOAT},
                           {0x1032, IVRA_TYPE_FLOAT}, {0x1033, IVRA_TYPE_FLOAT}, {0x1003, IVRA_TYPE_FLOAT}});
    ASSERT_TRUE(cabinet.Add());
    cabinet.SetU(0x1024, 4);
    cabinet.SetF(0x1031, 26.1f);
    cabinet.SetF(0x1032, 26.2f);
    cabinet.SetF(0x1033, 26.3f);
    /* midpoint channels (kind 3, positions 18..23) at 26 V for the board strings */
    for (u32 p = 18; p <= 23; ++p) {
        m_words[24 + p] = ChannelSample(26.0);
    }
    Block();
    Second();
    for (u16 i = 0; i < 3; ++i) {
        EXPECT_NEAR(26.0, F(m_pGroup, static_cast<u16>(0x1003 + i)), 0.05) << "board string " << i + 1;
    }
    EXPECT_FLOAT_EQ(26.1f, F(m_pGroup, 0x1006));
    EXPECT_FLOAT_EQ(26.2f, F(m_pGroup, 0x1007));
    EXPECT_FLOAT_EQ(26.3f, F(m_pGroup, 0x1008));
}

TEST_F(SamplerTest, ABlockFarFromAQuarterOfTheSystemVoltageIsImbalancedInCellMode)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x208F, 1));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2090, 1.0f));   /* 1 % of the nominal block voltage */
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x1101, 53.6f));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));   /* string 1 present */
    /* taps of string 1 on channels 4, 5, 18: 40.2, 30.2, 13.4 V: blocks 13.4, 10.0, 16.8, 13.4 */
    m_words[24 + 4] = ChannelSample(40.2);
    m_words[24 + 5] = ChannelSample(30.2);
    m_words[24 + 18] = ChannelSample(13.4);
    Block();
    Second();
    EXPECT_NEAR(13.4, F(m_pGroup, 0x1041), 0.05);
    EXPECT_NEAR(10.0, F(m_pGroup, 0x1042), 0.05);
    EXPECT_NEAR(16.8, F(m_pGroup, 0x1043), 0.05);
    EXPECT_NEAR(13.4, F(m_pGroup, 0x1044), 0.05);
    EXPECT_NEAR(30.2, F(m_pGroup, 0x1003), 0.05) << "string 1's midpoint is its second tap";
    EXPECT_EQ(0u, U32(m_pGroup, 0x1049));
    EXPECT_EQ(1u, U32(m_pGroup, 0x104A)) << "|10 - 13.4| = 3.4 > 0.134";
    EXPECT_EQ(1u, U32(m_pGroup, 0x104B)) << "|16.8 - 13.4| = 3.4 > 0.134";
    EXPECT_EQ(0u, U32(m_pGroup, 0x104C));
}

TEST_F(SamplerTest, AStringThatWasPresentAndDropsIsMissingOnBothFlags)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
    Second();
    EXPECT_EQ(0u, U32(m_pGroup, 0x1021));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 0));
    Second();
    EXPECT_EQ(1u, U32(m_pGroup, 0x1021));
    EXPECT_EQ(1u, U32(m_pGroup, 0x103A));
    /* latched by the string's alarm: stays missing until the string is present again */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20EB, 1));
    Second(3);
    EXPECT_EQ(1u, U32(m_pGroup, 0x1021));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
    Second();
    EXPECT_EQ(0u, U32(m_pGroup, 0x1021));
    EXPECT_EQ(0u, U32(m_pGroup, 0x20EB) & 1u);
}

TEST_F(SamplerTest, ClearCommandsOfTheMissingLatchForgetThatAStringWasSeen)
{
    /* the string drops and the operator clears before the next string-state pass:
     * it was never seen missing, so neither flag is raised */
    for (u32 u32Command : {0u, 3u}) {
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
        Second();
        ASSERT_EQ(0u, U32(m_pGroup, 0x1021)) << u32Command;
        ASSERT_EQ(0u, U32(m_pGroup, 0x103A)) << u32Command;
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 0));
        m_pGroup->ClearCommand(u32Command);
        EXPECT_EQ(1u, U32(m_pGroup, 0x20EA) & 1u) << u32Command;
        Second(2);
        EXPECT_EQ(0u, U32(m_pGroup, 0x1021)) << u32Command;
        EXPECT_EQ(0u, U32(m_pGroup, 0x103A)) << u32Command;
        EXPECT_EQ(0u, U32(m_pGroup, 0x20EA) & 1u) << "the request is done: " << u32Command;
    }
    /* without the clear the same drop is missing on both flags */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
    Second();
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 0));
    Second();
    EXPECT_EQ(1u, U32(m_pGroup, 0x1021));
    EXPECT_EQ(1u, U32(m_pGroup, 0x103A));
}

TEST_F(SamplerTest, TemperaturesTakeTheHighestAndLowestValidSource)
{
    StandInDevice tcu(31, 0x800F, m_u32Handle, {{0x1001, IVRA_TYPE_U32}, {0x100A, IVRA_TYPE_S32}, {0x100B, IVRA_TYPE_S32}});
    ASSERT_TRUE(tcu.Add());
    tcu.SetU(0x1001, 0);   /* mode 0: return air only */
    tcu.SetU(0x100A, 250);
    tcu.SetU(0x100B, 30);
    Second();
    EXPECT_FLOAT_EQ(200.0f, F(m_pGroup, 0x1060)) << "a TCU value of 250 is reported as 200";
    tcu.SetU(0x1001, 2);   /* both candidates */
    tcu.SetU(0x100A, 20);
    Second();
    EXPECT_FLOAT_EQ(30.0f, F(m_pGroup, 0x1060));
    EXPECT_FLOAT_EQ(30.0f, F(m_pGroup, 0x106E));
    tcu.SetU(0x100A, 0x7FFFFFFF);
    tcu.SetU(0x100B, 0x7FFFFFFF);
    Second();
    EXPECT_TRUE(Invalid(m_pGroup, 0x1060)) << "no valid source";
    EXPECT_TRUE(Invalid(m_pGroup, 0x106E));
}

TEST_F(SamplerTest, FuseVoltagesDriveTheSixtyThreeVoltCheckAndTheBreakSummary)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20DC, 2));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20D1, 1));
    m_pGroup->CapacityCycle();
    ASSERT_EQ(2u, U32(m_pGroup, 0x2001));
    m_words[24 + 0] = ChannelSample(48.0);   /* fuse channels: kind 1, positions 0..5 */
    m_words[24 + 1] = ChannelSample(52.0);
    Block();
    Second();
    EXPECT_NEAR(48.0, F(m_pGroup, 0x1009), 0.05);
    EXPECT_NEAR(52.0, F(m_pGroup, 0x100A), 0.05);
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x100B)) << "string 3 has no capacity";
    EXPECT_EQ(0u, U32(m_pGroup, 0x20C0));
    m_words[24 + 1] = ChannelSample(-64.0);
    Block();
    Second();
    EXPECT_EQ(1u, U32(m_pGroup, 0x20C0)) << "a fuse voltage above 63 V in magnitude";
    EXPECT_NEAR(-64.0, F(m_pGroup, 0x100A), 0.05) << "the word below the ground word reads as negative";
    const struct {
        u32 u32Break1;
        u32 u32Break2;
        u32 u32Summary;
    } rows[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};
    for (const auto &r : rows) {
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x102D, r.u32Break1));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x102E, r.u32Break2));
        Second();
        EXPECT_EQ(r.u32Summary, U32(m_pGroup, 0x102A)) << r.u32Break1 << r.u32Break2;
    }
}

TEST_F(SamplerTest, InCellModeTheMissingFlagsComeFromTheCabinets)
{
    /* the midpoint channel count is kept by the midpoint step only: 0 after a start in cell mode */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x208F, 1));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
    Second();
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 0));
    Second();
    EXPECT_EQ(0u, U32(m_pGroup, 0x1021)) << "no cabinet: not missing";
    /* back in midpoint mode the board string that went away is missing */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x208F, 0));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
    Second();
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 0));
    Second();
    EXPECT_EQ(1u, U32(m_pGroup, 0x1021));
}

TEST_F(SamplerTest, AnImbalanceAlarmLatchesUntilAClearRequestAndTheAlarmHasGone)
{
    ASSERT_EQ(0, m_factory.CreateEquip());   /* the first string, equipment 5 */
    ASSERT_NE(nullptr, m_pManager->FindEquip(5));
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x1101, 53.6f));
    m_words[24 + 18] = ChannelSample(26.8);   /* string 1's midpoint at half the bus */
    Block();
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1015, 1));
    Second();
    ASSERT_EQ(0u, U32(m_pGroup, 0x101B));
    Raise(5, 0x2A0C);
    Second();
    EXPECT_EQ(1u, U32(m_pGroup, 0x20FD) & 1u) << "latched while the alarm is active";
    Raise(5, 0x2A0C, false);
    Second();
    EXPECT_EQ(1u, U32(m_pGroup, 0x101B)) << "the latch keeps the string imbalanced after the alarm";
    /* a clear request while the alarm is active again: the flag reads 0 at once, the latch stays */
    Raise(5, 0x2A0C);
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20E9, 1));
    Second();
    EXPECT_EQ(0u, U32(m_pGroup, 0x101B));
    EXPECT_EQ(1u, U32(m_pGroup, 0x20FD) & 1u);
    EXPECT_EQ(1u, U32(m_pGroup, 0x20E9) & 1u);
    Raise(5, 0x2A0C, false);
    Second();
    EXPECT_EQ(0u, U32(m_pGroup, 0x20FD) & 1u) << "released once the alarm has gone";
    EXPECT_EQ(0u, U32(m_pGroup, 0x20E9) & 1u);
    EXPECT_EQ(0u, U32(m_pGroup, 0x101B));
    Second();
    EXPECT_EQ(0u, U32(m_pGroup, 0x101B)) << "decided again: balanced";
}

/* The run-log line that carries the text, or "" when there is none. */
std::string LogLine(const std::string &log, const std::string &text)
{
    const size_t pos = log.find(text);
    if (pos == std::string::npos) {
        return "";
    }
    const size_t begin = log.rfind('\n', pos);
    const size_t end = log.find('\n', pos);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

TEST_F(SamplerTest, AFuelCellShuntPublishesOnTheFuelCellSignalsAndHoldsAgainstThem)
{
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2454, 1));   /* Fuel Cell Connected */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2121, 0x2));   /* shunt 2 is the fuel cell's */
    m_words[4] = ShuntSample(5.0);   /* shunt 2 */
    m_words[8] = ShuntSample(9.0);   /* shunt 3: no fuel cell, beyond the shunt count */
    Block();
    Second();
    EXPECT_NEAR(5.0, F(m_pGroup, 0x10F8), 0.01);
    EXPECT_NEAR(5.0, F(m_pGroup, 0x10F6), 0.01);
    EXPECT_NEAR(5.0, F(m_pGroup, 0x10F7), 0.01);
    for (u16 u16Sig : {0x10A1, 0x10B3, 0x10B9, 0x10A2}) {
        EXPECT_TRUE(Invalid(m_pGroup, u16Sig)) << std::hex << u16Sig;
    }
    /* within 0.5 A of the fuel cell's published value: held at it, while the
     * average and the instantaneous current follow */
    m_words[4] = ShuntSample(5.3);
    Block();
    Second();
    EXPECT_NEAR(5.0, F(m_pGroup, 0x10F7), 0.01) << "held against 0x10F7, not the invalid 0x10A1";
    EXPECT_NEAR(5.15, F(m_pGroup, 0x10F6), 0.01) << "the mean of 5.0 and 5.3";
    EXPECT_NEAR(5.3, F(m_pGroup, 0x10F8), 0.01);
    EXPECT_NEAR(0.0, F(m_pGroup, 0x1029), 0.01) << "the fuel cell is not a battery current";
    /* the fuel cell goes: its three values are invalid */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2454, 0));
    Second();
    for (u16 u16Sig : {0x10F6, 0x10F7, 0x10F8}) {
        EXPECT_TRUE(Invalid(m_pGroup, u16Sig)) << std::hex << u16Sig;
    }
}

TEST_F(SamplerTest, ConnectedTcucUnitsGiveTheHighestAndLowestOfTheirSelectedTemperature)
{
    const std::initializer_list<std::pair<u16, u32>> sigs = {
        {0x1119, IVRA_TYPE_U32}, {0x1117, IVRA_TYPE_U32}, {0x1118, IVRA_TYPE_FLOAT}, {0x1012, IVRA_TYPE_FLOAT}};
    StandInDevice returnAir(32, 0x8023, m_u32Handle, sigs);
    StandInDevice exhaust(33, 0x8023, m_u32Handle, sigs);
    StandInDevice off(34, 0x8023, m_u32Handle, sigs);
    ASSERT_TRUE(returnAir.Add());
    ASSERT_TRUE(exhaust.Add());
    ASSERT_TRUE(off.Add());
    returnAir.SetU(0x1119, 1);
    returnAir.SetU(0x1117, 0);   /* return air */
    returnAir.SetF(0x1118, 24.5f);
    returnAir.SetF(0x1012, 90.0f);
    exhaust.SetU(0x1119, 1);
    exhaust.SetU(0x1117, 1);   /* exhaust vent */
    exhaust.SetF(0x1118, -80.0f);
    exhaust.SetF(0x1012, 31.5f);
    off.SetU(0x1119, 0);   /* its temperatures are not used */
    off.SetF(0x1118, 60.0f);
    off.SetF(0x1012, -60.0f);
    Second();
    EXPECT_FLOAT_EQ(31.5f, F(m_pGroup, 0x1060));
    EXPECT_FLOAT_EQ(24.5f, F(m_pGroup, 0x106E));
    /* clamped to [-300, 200] */
    returnAir.SetF(0x1118, -350.0f);
    exhaust.SetF(0x1012, 250.0f);
    Second();
    EXPECT_FLOAT_EQ(200.0f, F(m_pGroup, 0x1060));
    EXPECT_FLOAT_EQ(-300.0f, F(m_pGroup, 0x106E));
    /* an invalid selected value does not count; one unit left gives both ends */
    const u32 u32Invalid = 0xFFFFFFFFu;
    float fInvalid = 0.0f;
    memcpy(&fInvalid, &u32Invalid, 4);
    exhaust.SetF(0x1012, fInvalid);
    returnAir.SetF(0x1118, 18.0f);
    Second();
    EXPECT_FLOAT_EQ(18.0f, F(m_pGroup, 0x1060));
    EXPECT_FLOAT_EQ(18.0f, F(m_pGroup, 0x106E));
    /* widened by a TCU */
    StandInDevice tcu(31, 0x800F, m_u32Handle, {{0x1001, IVRA_TYPE_U32}, {0x100A, IVRA_TYPE_S32}, {0x100B, IVRA_TYPE_S32}});
    ASSERT_TRUE(tcu.Add());
    tcu.SetU(0x1001, 0);
    tcu.SetU(0x100A, 35);
    tcu.SetU(0x100B, 0x7FFFFFFF);
    Second();
    EXPECT_FLOAT_EQ(35.0f, F(m_pGroup, 0x1060));
    EXPECT_FLOAT_EQ(18.0f, F(m_pGroup, 0x106E));
    tcu.SetU(0x100A, 0x7FFFFFFF);
    returnAir.SetU(0x1119, 0);
    Second();
    EXPECT_TRUE(Invalid(m_pGroup, 0x1060)) << "no unit connected";
    EXPECT_TRUE(Invalid(m_pGroup, 0x106E));
}

TEST_F(SamplerTest, TheDischargeCapacityIsTheGroupsCurrentValueOfItsUnperiodisedItem)
{
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x10FC, 7.0f));
    Second();
    EXPECT_FLOAT_EQ(7.0f, F(m_pGroup, 0x10FC)) << "no value yet: unchanged";
    const float fDay = 99.0f;
    const PerfReport stDay = {4, 0x3013, 1u << IVRA_PERF_PERIOD_DAY};
    ASSERT_EQ(0, m_pPerf->ReportValue(&stDay, IVRA_PERF_KIND_LATEST, &fDay, 3));
    const float fOther = 55.0f;
    const PerfReport stOther = {5, 0x3013, 1u << 31};
    ASSERT_EQ(0, m_pPerf->ReportValue(&stOther, IVRA_PERF_KIND_LATEST, &fOther, 3));
    Second();
    EXPECT_FLOAT_EQ(7.0f, F(m_pGroup, 0x10FC)) << "another period or equipment is not the group's value";
    const float fNow = 12.5f;
    const PerfReport stNow = {4, 0x3013, 1u << 31};
    ASSERT_EQ(0, m_pPerf->ReportValue(&stNow, IVRA_PERF_KIND_LATEST, &fNow, 3));
    Second();
    EXPECT_FLOAT_EQ(12.5f, F(m_pGroup, 0x10FC));
}

class TotalCurrentTest : public SamplerTest {
protected:
    void SetUp() override
    {
        SamplerTest::SetUp();
        /* shunts 1 and 2 fail their conversion: the test writes their values */
        m_words[1] = 2000;
        m_words[5] = 2000;
        Block();
    }
    /* One second with the sum of averages S (shunt 1); the new total. */
    float Total(float fS)
    {
        EXPECT_EQ(0, EquipSetFloat(m_pGroup, 0x10A0, fS));
        EXPECT_EQ(0, EquipSetFloat(m_pGroup, 0x10B2, fS));
        EXPECT_EQ(0, EquipSetFloat(m_pGroup, 0x10B8, fS + 1.0f));
        Second();
        return F(m_pGroup, 0x1029);
    }
};

TEST_F(TotalCurrentTest, FifteenValuesWithinTwoAndAHalfAmpsAreAveragedAndAJumpIsTakenAtOnce)
{
    EXPECT_FLOAT_EQ(20.0f, Total(20.0f));
    EXPECT_FLOAT_EQ(20.0f, F(m_pGroup, 0x1039));
    EXPECT_FLOAT_EQ(21.0f, F(m_pGroup, 0x1040));
    for (int i = 0; i < 15; ++i) {
        ASSERT_FLOAT_EQ(20.0f, Total(20.0f)) << i;
    }
    /* 22 A replaces the fifteen 20 A values one a second: the mean without the
     * largest and smallest value reaches 22 A with one 20 A value left */
    const struct {
        int iSecond;
        float fTotal;
    } rows[] = {{1, 20.0f}, {2, 262.0f / 13.0f}, {13, 284.0f / 13.0f}, {14, 22.0f}, {15, 22.0f}};
    int iSecond = 0;
    for (const auto &r : rows) {
        float fTotal = 0.0f;
        while (iSecond < r.iSecond) {
            fTotal = Total(22.0f);
            ++iSecond;
        }
        EXPECT_NEAR(r.fTotal, fTotal, 0.001) << "second " << r.iSecond << " of 22 A";
    }
    /* more than 2.5 A away: published at once and the ring starts again */
    EXPECT_FLOAT_EQ(25.0f, Total(25.0f));
    EXPECT_FLOAT_EQ(26.0f, Total(26.0f)) << "the ring holds 26 A alone";
    EXPECT_FLOAT_EQ(27.25f, Total(28.5f)) << "2.5 A away still enters the ring";
    /* the ring's mean passes the dead band (300 A: 2 A while the previous total is 0) */
    EXPECT_FLOAT_EQ(0.0f, Total(0.0f));
    EXPECT_FLOAT_EQ(0.0f, Total(1.8f));
    EXPECT_FLOAT_EQ(0.0f, Total(2.1f)) << "the mean of 1.8 and 2.1";
    EXPECT_FLOAT_EQ(2.1f, Total(2.4f)) << "the mean of 1.8, 2.1, 2.4 without 1.8 and 2.4";
}

/* The sums are currents: 111 A of instantaneous current is a value, not out of range. */
TEST_F(TotalCurrentTest, OnlyShuntsWithAValidPublishedCurrentAreSummed)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2100, 2));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x10B3, 100.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x10B9, 100.0f));
    ASSERT_EQ(0, m_pGroup->SetSigInvalid(0x10A1));
    EXPECT_FLOAT_EQ(10.0f, Total(10.0f));
    EXPECT_FLOAT_EQ(10.0f, F(m_pGroup, 0x1039));
    EXPECT_FLOAT_EQ(11.0f, F(m_pGroup, 0x1040));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x10A1, 100.0f));
    EXPECT_FLOAT_EQ(110.0f, Total(10.0f));
    EXPECT_FLOAT_EQ(110.0f, F(m_pGroup, 0x1039));
    EXPECT_FLOAT_EQ(111.0f, F(m_pGroup, 0x1040));
}

TEST_F(SamplerTest, ACopyOfAnotherTypeIsRefusedAndLogged)
{
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x1184, 23.5f));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1001, 1.0f));
    for (u32 u32Type : {IVRA_TYPE_U8, IVRA_TYPE_U16, IVRA_TYPE_S32, IVRA_TYPE_RAW}) {
        u32 u32Place = 0xA5A5A5A5u;
        EXPECT_EQ(1, SyncSigValue(m_pGroup, 0x1064, 0x1001, u32Type, &u32Place)) << u32Type;
        EXPECT_EQ(0xA5A5A5A5u, u32Place) << u32Type;
        EXPECT_FLOAT_EQ(1.0f, F(m_pGroup, 0x1001)) << u32Type;
        const std::string line = LogLine(RunLog(), "SyncSigValue err,val type " + std::to_string(u32Type));
        EXPECT_NE(std::string::npos, line.find(" DBG ")) << line;
    }
    /* a float copies */
    u32 u32Place = 0;
    EXPECT_EQ(0, SyncSigValue(m_pGroup, 0x1064, 0x1001, IVRA_TYPE_FLOAT, &u32Place));
    float fPlace = 0.0f;
    memcpy(&fPlace, &u32Place, 4);
    EXPECT_FLOAT_EQ(23.5f, fPlace);
    EXPECT_FLOAT_EQ(23.5f, F(m_pGroup, 0x1001));
}

TEST_F(SamplerTest, AFailedSystemCopyIsLoggedWithItsIndexAndTheOthersStillRun)
{
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2101, 1));   /* copy 0: control mode */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2060, 1));   /* copy 3: sensor 2 enabled */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2061, 0));   /* copy 4: sensor 1 enabled */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x1183, 2));   /* copy 2: sensor 2 state */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x106A, 0x0FFF));   /* copy 1 names no system signal */
    SyncSigValFromSysEquip(m_pGroup);
    const std::string log = RunLog();
    const std::string line = LogLine(log, "SyncSigValFromSysEquip err [1]");
    EXPECT_NE(std::string::npos, line.find(" ERR ")) << line;
    for (int i : {0, 2, 3, 4}) {
        EXPECT_EQ(std::string::npos, log.find("SyncSigValFromSysEquip err [" + std::to_string(i) + "]")) << i;
    }
    EXPECT_EQ(1u, U32(m_pGroup, 0x1061));
    EXPECT_EQ(2u, U32(m_pGroup, 0x1028));
    EXPECT_EQ(1u, U32(m_pGroup, 0x1069));
    EXPECT_EQ(0u, U32(m_pGroup, 0x1068));
}

TEST_F(SamplerTest, EveryCopyFailsWithoutASystemEquipment)
{
    /* the system equipment leaves the manager (and comes back for the clean-up) */
    ASSERT_EQ(0, m_pManager->DeleteEquip(m_pSystem));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1061, 1));
    u32 u32Place = 0xA5A5A5A5u;
    EXPECT_EQ(1, SyncSigValue(m_pGroup, 0x1063, 0x1061, IVRA_TYPE_U32, &u32Place));
    EXPECT_EQ(0xA5A5A5A5u, u32Place);
    EXPECT_EQ(1u, U32(m_pGroup, 0x1061)) << "the system's control mode is 0";
    SyncSigValFromSysEquip(m_pGroup);
    const std::string log = RunLog();
    for (int i = 0; i < 5; ++i) {
        const std::string line = LogLine(log, "SyncSigValFromSysEquip err [" + std::to_string(i) + "]");
        EXPECT_NE(std::string::npos, line.find(" ERR ")) << i << ": " << line;
    }
    EXPECT_EQ(1u, U32(m_pGroup, 0x1061)) << "the system's control mode is 0";
    ASSERT_EQ(0, m_pManager->AddEquip(m_pSystem));
}

/* A system type with three midpoint channels: positions 21..23 become kind 2. */
const FlexChannelCfg kThreeMid = {{0x09, 0x11, 0x19, 0x21, 0x29, 0x31, 0x02, 0x58, 0x0B, 0x13, 0x1B, 0x02, 0x02, 0x02}};
const SysTypeDiffEntry kThreeMidEntries[] = {{SYSTYPE_KIND_FLEX, &kThreeMid}};
const SysTypeDiffRow kThreeMidTable[] = {SYSTYPE_ROW("ThreeMid", 0, kThreeMidEntries)};

TEST_F(SamplerTest, WithThreeMidpointChannelsTheOtherStringsGetZero)
{
    CIvraSysTypeDiff *pSysDiff = nullptr;
    ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pSysDiff, 0));
    ASSERT_EQ(0, pSysDiff->Init(kThreeMidTable, 1, "ThreeMid"));
    FlexLoadChannelCfg();
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20DC, 6));
    for (u16 i = 0; i < 6; ++i) {
        ASSERT_EQ(0, EquipSetU32(m_pGroup, static_cast<u16>(0x20D0 + i), 1));
    }
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2120, 3.0f));
    m_pGroup->CapacityCycle();
    StandInDevice cabinet(30, 0x8022, m_u32Handle,
                          {{0x1024, IVRA_TYPE_U32}, {0x1031, IVRA_TYPE_FLOAT}, {0x1032, IVRA_TYPE_FLOAT}});
    ASSERT_TRUE(cabinet.Add());
    cabinet.SetU(0x1024, 4);
    cabinet.SetF(0x1031, 26.1f);
    for (u32 p = 18; p <= 23; ++p) {
        m_words[24 + p] = ChannelSample(26.0);
    }
    Block();
    for (u16 i = 3; i < 6; ++i) {
        ASSERT_EQ(0, EquipSetFloat(m_pGroup, static_cast<u16>(0x1003 + i), 12.0f));
    }
    Second();
    EXPECT_NEAR(26.0, F(m_pGroup, 0x1005), 0.05) << "the third board string";
    for (u16 i = 3; i < 6; ++i) {
        EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, static_cast<u16>(0x1003 + i))) << "string " << i + 1;
    }
}

}  // namespace
