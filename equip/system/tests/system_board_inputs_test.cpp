/*
 * Board supplies and sense inputs of the system equipment: the rails on
 * board ADC channels 8 and 9 (the fifth on-chip converter, inputs 4 and 5)
 * with the unit fault, the 30-s low-voltage count, the channel voltage of
 * the sense inputs, and breaker senses without a channel of their kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_eeprom.h"
#include "equip_sig_access.h"
#include "ivra_flex_channel.h"
#include "model_fixture.h"
#include "system_board_inputs.h"
#include "system_equip.h"
#include "system_sampling.h"

namespace {

using modeltest::ModelTest;

class BoardInputsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        SysSamplingResetForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
        m_pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pSystem->Init(&stInfo));
    }
    void TearDown() override
    {
        delete m_pSystem;
        ModelTest::TearDown();
        SysSamplingResetForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
    }
    /* Rail readings of channels 8 and 9 (empty: the converter does not answer). */
    void Rails(const std::string &text)
    {
        zevtest::WriteBoardFile("/sim/dev/spear-adc4", text);
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        (void)DRV_AdcInit(ADC0_ID);
    }
    CSystemEquipment *m_pSystem = nullptr;
};

TEST_F(BoardInputsTest, RailsOutOfRangeRaiseTheUnitFaultAtOnce)
{
    (void)EquipSetFloat(m_pSystem, 0x1101, 53.5f);
    const struct {
        const char *pszText;
        double d5V;
        double d12V;
        u32 u32Fault;
    } rows[] = {
        {"4 1000\n5 571\n", 5.0, 11.991, 0},
        {"4 780\n5 571\n", 3.9, 11.991, 1},      /* 5 V rail below 4 */
        {"4 1201\n5 571\n", 6.005, 11.991, 1},   /* above 6 */
        {"4 1000\n5 428\n", 5.0, 8.988, 1},      /* 12 V rail below 9 */
        {"4 1000\n5 715\n", 5.0, 15.015, 1},     /* above 15 */
    };
    for (const auto &r : rows) {
        Rails(r.pszText);
        SysBoardSupplyStep(m_pSystem);
        EXPECT_NEAR(r.d5V, EquipGetFloat(m_pSystem, 0x1177), 0.001) << r.pszText;
        EXPECT_NEAR(r.d12V, EquipGetFloat(m_pSystem, 0x1178), 0.001) << r.pszText;
        EXPECT_EQ(r.u32Fault, EquipGetU32(m_pSystem, 0x1161)) << r.pszText;
    }
    Rails("absent 1\n");
    SysBoardSupplyStep(m_pSystem);
    /* a read error taken as unsigned: far above the range, stored as invalid */
    EXPECT_FALSE(EquipGetFloat(m_pSystem, 0x1177) <= 6.0f);
    EXPECT_EQ(1u, EquipGetU32(m_pSystem, 0x1161));
}

TEST_F(BoardInputsTest, LowSystemVoltageRaisesTheUnitFaultOnTheFiftiethReading)
{
    Rails("4 1000\n5 571\n");
    (void)EquipSetFloat(m_pSystem, 0x1101, 25.0f);
    for (int i = 1; i < 50; ++i) {
        SysBoardSupplyStep(m_pSystem);
        ASSERT_EQ(0u, EquipGetU32(m_pSystem, 0x1161)) << "reading " << i;
    }
    SysBoardSupplyStep(m_pSystem);
    EXPECT_EQ(1u, EquipGetU32(m_pSystem, 0x1161)) << "fifty readings, 30 s";
    (void)EquipSetFloat(m_pSystem, 0x1101, 30.0f);
    SysBoardSupplyStep(m_pSystem);
    EXPECT_EQ(0u, EquipGetU32(m_pSystem, 0x1161)) << "30 V resets the count";
}

TEST_F(BoardInputsTest, ChannelVoltageAgainstGroundAndReference)
{
    const float *pfCoef = m_pSystem->GetAdCoef();
    /* 2483.4 x 0.0214081631 x (s - 2000) / 60000: 12 V at s = 15543, 6 V at s = 8771 */
    const struct {
        u32 u32Sample;
        u32 u32Gnd;
        u32 u32Ref;
        double dVolts;
    } rows[] = {
        {15543, 2000, 62000, 12.0}, {8771, 2000, 62000, 6.0}, {1999, 2000, 62000, 0.0},
        {5000, 2000, 2000, 0.0},    {5000, 2000, 1000, 0.0},
    };
    for (const auto &r : rows) {
        EXPECT_NEAR(r.dVolts, SysChannelVoltage(r.u32Sample, r.u32Gnd, r.u32Ref, pfCoef), 0.001) << r.u32Sample;
    }
}

TEST_F(BoardInputsTest, BreakerSensesWithoutAChannelOfTheirKindAreAbsent)
{
    FlexLoadChannelCfg();   /* the default codes carry no kind 4, 5 or 6 */
    for (u16 u16Sig : {0x1241, 0x1242, 0x1243, 0x1244, 0x1245, 0x1246}) {
        (void)EquipSetU32(m_pSystem, u16Sig, 1);
    }
    for (int i = 0; i < 3; ++i) {
        SysSamplingCycle(m_pSystem);
    }
    for (u16 u16Sig : {0x1241, 0x1242, 0x1243, 0x1244, 0x1245, 0x1246}) {
        EXPECT_EQ(0u, EquipGetU32(m_pSystem, u16Sig)) << std::hex << u16Sig;
    }
}

TEST_F(BoardInputsTest, LoadFuseMaskFollowsTheChannelsAboveSixVolts)
{
    FlexLoadChannelCfg();   /* default codes: kind 2 at positions 6 and 8..17 */
    auto block = [](u32 u32Pos6) {
        std::string image;
        for (u32 w = 0; w < 56; ++w) {
            image += zevtest::Le32Str(w == 51 ? 2000u : w == 52 ? 62000u : w == 24 + 6 ? u32Pos6 : 2000u);
        }
        return image;
    };
    (void)EquipSetU32(m_pSystem, 0x1162, 0xFFu);
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, block(2000));
    ASSERT_EQ(0, DRV_AdcInit(ADC1_ID));
    SysLoadFuseStep(m_pSystem);
    EXPECT_EQ(0u, EquipGetU32(m_pSystem, 0x1162)) << "every fuse input at ground";
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, block(15543));   /* 12 V */
    SysLoadFuseStep(m_pSystem);
    EXPECT_NE(0u, EquipGetU32(m_pSystem, 0x1162));
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, std::string(100, '\0'));   /* the read fails */
    SysLoadFuseStep(m_pSystem);
    EXPECT_NE(0u, EquipGetU32(m_pSystem, 0x1162)) << "the mask keeps its value";
}

}  // namespace
