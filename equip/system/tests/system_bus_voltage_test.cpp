/*
 * Bus voltage and SPD states: the conversion, the five- and three-value
 * trimmed means while the rings fill, the samples below ground, and the
 * A/D block step on a simulated block through the sampling cycle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bytes.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_eeprom.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "model_fixture.h"
#include "run_log.h"
#include "system_bus_voltage.h"
#include "system_equip.h"
#include "system_sampling.h"

namespace {

using zevtest::RunLog;
using modeltest::ModelTest;

// SampleFor repeats this factor as a double, so the two must stay equal, or the samples it makes
// no longer convert back to the voltages the cases expect.
constexpr float kDivider = 21.408163f;

// The sampling state behind SysBusVoltageGetState is shared by the cases, so it is reset before
// and after each one; otherwise a mean would include samples of the case before.
class BusVoltageTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        SysSamplingResetForTest();
        ASSERT_EQ(0, LoadAdCoefficients(m_afCoef));   /* blank EEPROM: the default block */
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        SysSamplingResetForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
    }
    /* One sample against GND 2000 and REF 62000; NAN when nothing was updated. */
    float Feed(u32 u32Sample, float *pfVoltage3 = nullptr)
    {
        float f5 = NAN;
        float f3 = NAN;
        // A return of 0 means no update. NAN then tells the caller apart from a real 0.0 V, which
        // ThreeSamplesBelowGroundAreLoggedThenZeroIsTaken needs.
        if (SysBusVoltageUpdate(SysBusVoltageGetState(), u32Sample, 2000, 62000, m_afCoef, kDivider, &f5, &f3) == 0) {
            return NAN;
        }
        if (pfVoltage3 != nullptr) {
            *pfVoltage3 = f3;
        }
        return f5;
    }
    /* The sample that converts to about dVolts. */
    static u32 SampleFor(double dVolts) { return 2000u + static_cast<u32>(dVolts / (21.408163 * 2.4834) * 60000.0 + 0.5); }

    // Counts the log lines of refused samples. The text holds the numbers of Feed(1000) with the
    // default coefficients, so a below-ground sample of another value would not be counted.
    static size_t LogLines()
    {
        const std::string log = RunLog();
        size_t n = 0;
        for (size_t at = log.find("vbus 1000 2000 62000 1.00 2483.40->0.00"); at != std::string::npos;
             at = log.find("vbus 1000 2000 62000 1.00 2483.40->0.00", at + 1)) {
            ++n;
        }
        return n;
    }

    float m_afCoef[PRODUCT_AD_COEF_NUM] = {};
};

TEST_F(BusVoltageTest, ConversionRatiometricAgainstGroundAndReference)
{
    EXPECT_NEAR(37.2, Feed(44000), 0.05) << "21.408163 x 0.001 x 2483.4 x 42000 / 60000";
    // Without the reset the 37.2 V sample would still be in the rings, and the sample at ground
    // would give the mean of two, about 18.6, instead of 0.
    SysSamplingResetForTest();
    EXPECT_NEAR(0.0, Feed(2000), 1e-6) << "a sample at ground";
    float f5 = 0;
    float f3 = 0;
    EXPECT_EQ(0, SysBusVoltageUpdate(SysBusVoltageGetState(), 44000, 3000, 3000, m_afCoef, kDivider, &f5, &f3))
        << "equal ground and reference: no update";
}

TEST_F(BusVoltageTest, RingsAverageWhatTheyHoldThenDropOneLargestAndOneSmallest)
{
    struct Step {
        double dVolts;
        double dExpect5;
        double dExpect3;
    };
    const Step steps[] = {
        {53.1, 53.1, 53.1},
        {53.2, 53.15, 53.15},
        {60.0, 53.2, 53.2},                /* three: the median */
        {53.0, 53.15, 53.2},               /* four: (sum - max - min) / 2 */
        {53.3, 53.2, 53.3},                /* 53.1, 53.2, 60.0, 53.0, 53.3 -> 53.2 */
    };
    for (const Step &s : steps) {
        float f3 = 0;
        const float f5 = Feed(SampleFor(s.dVolts), &f3);
        EXPECT_NEAR(s.dExpect5, f5, 0.01) << s.dVolts;
        EXPECT_NEAR(s.dExpect3, f3, 0.01) << s.dVolts;
    }
}

TEST_F(BusVoltageTest, ThreeSamplesBelowGroundAreLoggedThenZeroIsTaken)
{
    ASSERT_TRUE(zevtest::OpenRunLog(1));
    ASSERT_NEAR(48.0, Feed(SampleFor(48.0)), 0.01);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isnan(Feed(1000))) << "failure " << i + 1 << " changes nothing";
    }
    EXPECT_NEAR(24.0, Feed(1000), 0.01) << "the fourth takes 0: mean of 48 and 0";
    EXPECT_NEAR(0.0, Feed(1000), 0.01) << "the fifth too: 48, 0, 0 trimmed";
    // The fourth and fifth samples below ground were taken as 0 without a log line, so the count
    // stays at the three refused ones.
    EXPECT_EQ(3u, LogLines());
    float f3 = 0;
    EXPECT_NEAR(24.0, Feed(SampleFor(48.0), &f3), 0.01) << "48, 0, 0, 48";
    EXPECT_NEAR(0.0, f3, 0.01) << "0, 0, 48";
    EXPECT_TRUE(std::isnan(Feed(1000))) << "a good sample starts the count again";
    EXPECT_EQ(4u, LogLines());
}

TEST_F(BusVoltageTest, SpdHealthyAboveSixVolts)
{
    const struct {
        u32 u32Word;
        // The limit falls between two neighbouring words: 4485 x 1.338 / 1000 is 6.0009 and
        // healthy, 4484 gives 5.9996 and is not.
        u32 u32State;
    } rows[] = {{5000, 1}, {4000, 0}, {4485, 1}, {4484, 0}, {0, 0}};
    for (const auto &r : rows) {
        EXPECT_EQ(r.u32State, SysSpdState(r.u32Word, 1.338f)) << r.u32Word;
    }
}

TEST_F(BusVoltageTest, SamplingCycleRunsTheBlockStepOnEveryTenthRun)
{
    DRV_EepromResetForTest();
    DRV_CfgResetForTest();
    ASSERT_EQ(0, DRV_CfgInit());
    u32 au32Block[SYS_AD_BLOCK_WORDS] = {};
    au32Block[48] = 0xABCD0000u | 44000u;   /* only the low 16 bits count */
    au32Block[51] = 2000;
    au32Block[52] = 62000;
    au32Block[53] = 5000;
    au32Block[54] = 4000;
    std::string image;
    for (u32 w : au32Block) {
        image += zevtest::Le32Str(w);
    }
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
    ASSERT_EQ(0, DRV_AdcInit(ADC1_ID));
    const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
    auto *pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
    ASSERT_EQ(0, pSystem->Init(&stInfo));
    // Compared as raw bits, so the check holds whatever value the signal has after Init, even one
    // that is not a plain number.
    const u32 u32Before = EquipGetU32(pSystem, 0x1101);
    for (int i = 0; i < 9; ++i) {
        SysSamplingCycle(pSystem);
    }
    EXPECT_EQ(u32Before, EquipGetU32(pSystem, 0x1101)) << "nothing before the tenth run";
    SysSamplingCycle(pSystem);
    // One sample is in the rings so far, so both means equal it: 21.408163 x 2.4834 x 42000 /
    // 60000 = 37.2155.
    EXPECT_NEAR(37.22, EquipGetFloat(pSystem, 0x1101), 0.01);
    EXPECT_NEAR(37.22, EquipGetFloat(pSystem, 0x1451), 0.01);
    EXPECT_EQ(1u, EquipGetU32(pSystem, 0x1105)) << "DC SPD 5000 x 1.338 / 1000 > 6";
    EXPECT_EQ(0u, EquipGetU32(pSystem, 0x1104)) << "AC SPD 4000 x 1.338 / 1000 <= 6";

    // The block reaches at least to word 54, which is 220 bytes, so a file of 100 bytes is too
    // short to be read as one.
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, std::string(100, '\0'));   /* the read fails */
    for (int i = 0; i < 10; ++i) {
        SysSamplingCycle(pSystem);
    }
    EXPECT_NEAR(37.22, EquipGetFloat(pSystem, 0x1101), 0.01) << "a failed read changes nothing";
    EXPECT_EQ(1u, EquipGetU32(pSystem, 0x1105));
    delete pSystem;
}

}  // namespace
