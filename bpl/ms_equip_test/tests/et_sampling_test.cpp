/*
 * The test mode's analog sampling on the simulated board: the coefficients
 * read from the main board's EEPROM image (and the defaults when they fail
 * their check or cannot be read), passes over the simulated block converter
 * /dev/adc and the on-chip converters, the trimmed average, the NTC table
 * and the two 4..20 mA sensors. Expected values are worked out by hand from
 * the board's conversion rules, not by the code under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <unistd.h>

#include "board_fixture.h"
#include "bytes.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_eeprom.h"
#include "et_sampling.h"
#include "run_log.h"

namespace {

/* the EEPROM driver's 20 ms waits run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::HostPath;
using zevtest::WriteBoardFile;

const char *const kMainEeprom = "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom";
constexpr u32 kGround = 24 + 27;      /* block words of the voltage references */
constexpr u32 kReference = 24 + 28;

/* The ADC1 block as 56 words; the image of /dev/adc is 112 little-endian u16, i.e. the words little-endian. */
struct Block {
    u32 au32[56] = {};
    void Record(u32 i, u32 s, u32 ref, u32 z, u32 pair)
    {
        au32[4 * i] = s;
        au32[4 * i + 1] = ref;
        au32[4 * i + 2] = z;
        au32[4 * i + 3] = pair;
    }
    u32 &Volt(u32 ch) { return au32[24 + ch]; }
    void Write() const
    {
        std::string image;
        for (u32 w : au32) {
            image += zevtest::Le32Str(w);
        }
        WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
    }
};

/* Sets ADC0 channels through the simulated on-chip converters of the board (1 1 1 1 8 1 8 1 channels). */
void SetAdc0(const std::map<u16, i32> &values)
{
    const u32 kCounts[8] = {1, 1, 1, 1, 8, 1, 8, 1};
    std::string texts[8];
    for (const auto &kv : values) {
        u32 u32First = 0;
        for (u32 d = 0; d < 8; ++d) {
            if (kv.first < u32First + kCounts[d]) {
                texts[d] += std::to_string(kv.first - u32First) + " " + std::to_string(kv.second) + "\n";
                break;
            }
            u32First += kCounts[d];
        }
    }
    for (u32 d = 0; d < 8; ++d) {
        WriteBoardFile("/sim/dev/spear-adc" + std::to_string(d), texts[d]);
    }
}

/* Writes coefficients and a stored sum into the main board's EEPROM image (sum: the bytes' sum + iSumOff). */
void WriteCoef(const float (&afCoef)[16], int iSumOff)
{
    std::string image = zevtest::ReadBoardFile(kMainEeprom);
    ASSERT_EQ(8192u, image.size());
    u32 u32Sum = 0;
    for (u32 i = 0; i < 16; ++i) {
        u32 u32Bits = 0;
        memcpy(&u32Bits, &afCoef[i], 4);
        const std::string le = zevtest::Le32Str(u32Bits);
        image.replace(64 + 4 * i, 4, le);
        for (unsigned char c : le) {
            u32Sum += c;
        }
    }
    image.replace(128, 4, zevtest::Le32Str(static_cast<u32>(static_cast<int>(u32Sum) + iSumOff)));
    WriteBoardFile(kMainEeprom, image);
}

const float kBoardCoef[16] = {2.0f, 3.0f, 4.0f, 0, 0, 0, 1, 1, 1, 1, 1, 2.0f, 8.0f, 25.0f, 75.0f, 2500.0f};
/* The board's calibration defaults: the 2483.4 mV reference of voltages and of current pair 5. */
const float kDefaults[16] = {1.338f, 1.338f, 1.75f, 0, 0, 0, 1, 1, 1, 1, 1, 2.658f, 7.9637f, 26.4258f, 75.0183f, 2483.4f};

class EtSamplingTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0));
    }
    void TearDown() override
    {
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
    /* Opens both converters, as the start-up does. */
    void OpenAdc()
    {
        ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
        ASSERT_EQ(0, DRV_AdcInit(ADC1_ID));
    }
    void Passes(CEtSampling &s, int n)
    {
        for (int i = 0; i < n; ++i) {
            s.SampleAdc();
        }
    }
    /* A board in balance: GND 2000, REF 62000 (divisor 60000 at the default factors), no common-mode voltage. */
    static Block Balanced()
    {
        Block b;
        b.Volt(27) = 2000;
        b.Volt(28) = 62000;
        b.Volt(25) = 2000;
        b.Volt(26) = 2000;
        return b;
    }
};

TEST(EtAverage, TheLargestAndSmallestSampleAreDropped)
{
    const struct {
        float afIn[5];
        u32 u32Count;
        float fAvg;
    } kCases[] = {
        {{1, 2, 3, 4, 100}, 5, 3.0f},
        {{100, 4, 3, 2, 1}, 5, 3.0f},       /* the largest first */
        {{1, 100, 2, 4, 3}, 5, 3.0f},       /* the smallest first */
        {{7, 7, 7, 7, 7}, 5, 7.0f},         /* equal samples: one of each dropped */
        {{-5, -1, -3, 0, 0}, 5, -4.0f / 3}, /* -5 and 0 dropped */
        {{2, 10, 6, 0, 0}, 3, 6.0f},
        {{1, 4, 0, 0, 0}, 2, 2.5f},         /* two or fewer: the plain average */
        {{9, 0, 0, 0, 0}, 1, 9.0f},
    };
    for (const auto &c : kCases) {
        EXPECT_FLOAT_EQ(c.fAvg, CEtSampling::GetAverage(c.afIn, c.u32Count)) << c.afIn[0] << " count " << c.u32Count;
    }
}

TEST(EtAverage, AWindowKeepsItsLastFiveSamples)
{
    EtSampleWindow stWindow = {};
    for (float f : {50.0f, 1.0f, 2.0f, 3.0f, 4.0f, 100.0f}) {
        EtPutSample(&stWindow, f);
    }
    /* 50 was overwritten by 100: the window holds 100, 1, 2, 3, 4 */
    EXPECT_FLOAT_EQ(100.0f, stWindow.afSamples[0]);
    EXPECT_EQ(1u, stWindow.u8Next);
    EXPECT_FLOAT_EQ(3.0f, CEtSampling::GetAverage(stWindow.afSamples, 5));
}

TEST(EtNtc, TheTableRunsFromMinus30To80DegreesWithTheSensorsRowsExact)
{
    const struct {
        u32 u32Index;
        float fRes;
    } kRows[] = {{0, 110.55f},  {10, 67.53f}, {20, 42.27f}, {30, 27.62f}, {40, 18.186f}, {50, 12.25f}, {55, 10.0f},
                 {60, 8.212f},  {70, 5.813f}, {80, 4.1601f}, {90, 3.048f}, {100, 2.227f}, {110, 1.663f}};
    for (u32 i = 0; i < ET_NTC_POINTS; ++i) {
        EXPECT_FLOAT_EQ(-30.0f + static_cast<float>(i), g_astEtNtc[i].fTemp) << i;
        if (i > 0) {
            EXPECT_LT(g_astEtNtc[i].fRes, g_astEtNtc[i - 1].fRes) << "strictly falling at " << i;
        }
    }
    for (const auto &r : kRows) {
        EXPECT_EQ(r.fRes, g_astEtNtc[r.u32Index].fRes) << r.u32Index;
    }
    /* between two given rows the points lie on the straight line of ln R: halfway is the geometric mean */
    for (size_t k = 0; k + 1 < sizeof(kRows) / sizeof(kRows[0]); ++k) {
        const u32 a = kRows[k].u32Index;
        const u32 b = kRows[k + 1].u32Index;
        for (u32 i = a + 1; i < b; ++i) {
            const double dF = static_cast<double>(i - a) / (b - a);
            const double dLn = std::log(kRows[k].fRes) + dF * (std::log(kRows[k + 1].fRes) - std::log(kRows[k].fRes));
            EXPECT_NEAR(dLn, std::log(g_astEtNtc[i].fRes), 1e-4) << "point " << i;
        }
    }
    EXPECT_NEAR(std::sqrt(110.55 * 67.53), g_astEtNtc[5].fRes, 0.005);
    EXPECT_NEAR(std::sqrt(2.227 * 1.663), g_astEtNtc[105].fRes, 0.0005);
}

TEST(EtNtc, AResistanceGivesItsTemperatureOrMinus9999OffTheTable)
{
    const struct {
        float fRes;
        float fTemp;
    } kCases[] = {
        {10.0f, 25.0f}, {110.55f, -30.0f}, {110.56f, -9999.0f}, {1.663f, 80.0f}, {1.662f, -9999.0f},
        {27.62f, 0.0f}, {4.1601f, 50.0f},  {-10.0f, -9999.0f},
    };
    for (const auto &c : kCases) {
        EXPECT_FLOAT_EQ(c.fTemp, CEtSampling::NtcResToTemp(c.fRes)) << "r = " << c.fRes;
    }
    /* between two points the temperature lies between theirs */
    const float fMid = CEtSampling::NtcResToTemp(10.2f);
    EXPECT_GT(fMid, 24.0f);
    EXPECT_LT(fMid, 25.0f);
}

TEST(EtNtc, ACountGivesTheResistanceOfTheDivider)
{
    /* r = (20 x - 25000) / (2500 - x) kOhm */
    const struct {
        float fCount;
        float fTemp;
        float fTol;
    } kCases[] = {
        {1666.6667f, 25.0f, 0.01f},   /* r = 10.0 */
        {2308.502f, -30.0f, 0.05f},   /* r = 110.55 */
        {1975.0f, 0.0f, 0.05f},       /* r = 27.62: x = (2500 r + 25000) / (r + 20) */
        {2500.0f, -9999.0f, 0.0f},    /* taken as 2494.9: r about 4882 */
        {3000.0f, -9999.0f, 0.0f},
        {2494.9f, -9999.0f, 0.0f},
        {0.0f, -9999.0f, 0.0f},       /* r = -10 */
    };
    for (const auto &c : kCases) {
        EXPECT_NEAR(c.fTemp, CEtSampling::NtcToTemp(c.fCount), c.fTol) << "count " << c.fCount;
    }
}

TEST(EtLoop, The4To20MaSensorsSpan100Degrees)
{
    const struct {
        float fCount;
        float fLowest;
        float fTemp;
    } kCases[] = {
        {1503.0f, -20.0f, 80.0f},   /* 20 mA */
        {300.6f, 0.0f, 0.0f},       /* 4 mA */
        {300.6f, -20.0f, -20.0f},
        {1503.0f, 0.0f, 100.0f},
        {901.8f, 0.0f, 50.0f},      /* 12 mA */
    };
    for (const auto &c : kCases) {
        EXPECT_NEAR(c.fTemp, CEtSampling::LoopToTemp(c.fCount, c.fLowest), 0.005) << c.fCount << " " << c.fLowest;
    }
}

TEST(EtCheckSum, TheStoredValueIsTheFull32BitSum)
{
    u8 au8Ff[64];
    memset(au8Ff, 0xFF, sizeof(au8Ff));
    EXPECT_EQ(0u, EtCheckSum32(au8Ff, 16320, 64));
    EXPECT_EQ(1u, EtCheckSum32(au8Ff, 16320 & 0xFF, 64)) << "an 8-bit sum is not enough";
    EXPECT_EQ(1u, EtCheckSum32(au8Ff, 16321, 64));
    const u8 au8Zero[64] = {};
    EXPECT_EQ(0u, EtCheckSum32(au8Zero, 0, 64));
}

TEST_F(EtSamplingTest, CoefficientsComeFromTheEepromWhenTheirSumHolds)
{
    const struct {
        const char *pszCase;
        int iSumOff;          /* 0: the right sum */
        bool bWrite;          /* false: the blank image of a new board */
        const float *pfExpected;
        size_t uFailLogs;
    } kCases[] = {
        {"sum right", 0, true, kBoardCoef, 0},
        {"sum off by one", 1, true, kDefaults, 1},
        {"blank EEPROM", 0, false, kDefaults, 2},
    };
    for (const auto &c : kCases) {
        if (c.bWrite) {
            WriteCoef(kBoardCoef, c.iSumOff);
        } else {
            WriteBoardFile(kMainEeprom, std::string(8192, '\xFF'));
        }
        CEtSampling s;
        s.LoadSampleCoef();
        for (u32 i = 0; i < 16; ++i) {
            EXPECT_EQ(c.pfExpected[i], s.Coef()[i]) << c.pszCase << " coef " << i;
        }
        if (c.uFailLogs > 0) {
            EXPECT_TRUE(zevtest::WaitForLog("SampleCoef CRC Check failed! "));
        }
        EXPECT_EQ(c.uFailLogs, zevtest::CountInLog("SampleCoef CRC Check failed! ")) << c.pszCase;
    }
}

TEST_F(EtSamplingTest, AnEepromThatCannotBeReadGivesTheDefaults)
{
    /* without the device nothing is read: zeros would pass the sum check and read every sample as 0 */
    ASSERT_EQ(0, unlink(HostPath(kMainEeprom).c_str()));
    u8 u8Byte = 0;
    ASSERT_LT(DRV_EepromRead(EEPROM0_ID, 64, &u8Byte, 1), 0);
    CEtSampling s;
    s.LoadSampleCoef();
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(kDefaults[i], s.Coef()[i]) << "coef " << i;
    }
    EXPECT_TRUE(zevtest::WaitForLog("SampleCoef CRC Check failed! "));
}

TEST_F(EtSamplingTest, VoltagesFollowTheReferenceAndTheirKind)
{
    OpenAdc();
    Block b = Balanced();
    b.Volt(0) = 44000 | 0x50000;   /* the high half of a sample word is no part of it */
    b.Volt(24) = 2000;
    b.Volt(25) = 2100;             /* kind 2: divider 41 */
    b.Volt(29) = 1000;             /* kind 3: own scale */
    b.Volt(30) = 500;
    b.Volt(31) = 2000;
    b.Write();
    CEtSampling s;
    s.LoadSampleCoef();   /* a new board: the defaults */
    Passes(s, 5);
    /* 21.408163 x 0.001 x 2483.4 x (44000 - 2000) / 60000 */
    EXPECT_NEAR(37.2, s.VoltAverage(0), 0.05);
    EXPECT_FLOAT_EQ(0.0f, s.VoltAverage(24));
    /* 41 x 0.001 x 2483.4 x 100 / 60000 */
    EXPECT_NEAR(0.16970, s.VoltAverage(25), 0.0001);
    EXPECT_FLOAT_EQ(1.338f, s.VoltAverage(27)) << "channel 29: 1000 x 1.338 / 1000";
    EXPECT_FLOAT_EQ(0.669f, s.VoltAverage(28)) << "channel 30";
    EXPECT_FLOAT_EQ(3.5f, s.VoltAverage(29)) << "channel 31: 2000 x 1.75 / 1000";
    /* a kind without a rule for its channel writes nothing */
    for (const auto &k : {std::pair<u16, u8>{5, 3}, {28, 3}, {0, 4}, {0, 0}}) {
        float fOut = 123.0f;
        s.ConvertVolt(k.first, k.second, &fOut);
        EXPECT_EQ(123.0f, fOut) << "channel " << k.first << " kind " << +k.second;
    }
    /* a negative difference to ground reads negative */
    b.Volt(1) = 1000;
    b.Write();
    Passes(s, 5);
    EXPECT_NEAR(-0.886, s.VoltAverage(1), 0.001);
}

TEST_F(EtSamplingTest, CurrentsUseTheirCoefficientPair)
{
    OpenAdc();
    WriteCoef(kBoardCoef, 0);
    Block b = Balanced();
    b.Record(0, 32000, 62000, 2000, 1);   /* (32000 - 2000) x 2.0 / (62000 x 1 - 2000) */
    b.Record(1, 8000, 62000, 2000, 3);    /* 6000 x 25 / 60000 */
    b.Record(2, 1000, 62000, 2000, 5);    /* -1000 x 2500 / 60000 */
    b.Record(3, 32000, 62000, 2000, 6);   /* no such pair: no sample */
    b.Record(4, 32000, 62000, 2000, 0x10002);
    b.Record(5, 0x1000 | 0x70000, 0x2000, 0, 2);   /* 4096 x 8 / 8192: the high halves dropped */
    b.Write();
    CEtSampling s;
    s.LoadSampleCoef();
    Passes(s, 5);
    EXPECT_FLOAT_EQ(1.0f, s.CurrAverage(0));
    EXPECT_FLOAT_EQ(2.5f, s.CurrAverage(1));
    EXPECT_NEAR(-41.6667f, s.CurrAverage(2), 0.001);
    EXPECT_FLOAT_EQ(0.0f, s.CurrAverage(3));
    EXPECT_FLOAT_EQ(0.0f, s.CurrAverage(4)) << "the pair word is taken whole";
    EXPECT_FLOAT_EQ(4.0f, s.CurrAverage(5));
}

TEST_F(EtSamplingTest, ACommonModeVoltageOnTheShuntsZeroesEveryCurrent)
{
    OpenAdc();
    WriteCoef(kBoardCoef, 0);
    for (u32 u32Channel : {25u, 26u}) {
        Block b = Balanced();
        for (u32 i = 0; i < 6; ++i) {
            b.Record(i, 32000, 62000, 2000, 1);
        }
        b.Write();
        CEtSampling s;
        s.LoadSampleCoef();
        Passes(s, 5);
        ASSERT_FLOAT_EQ(1.0f, s.CurrAverage(0));
        b.Volt(u32Channel) = 3000;   /* 41 x 2500 x 1000 / 60000 / 1000: 1.7 V */
        b.Write();
        Passes(s, 10);   /* the voltage window's average follows after two passes, the current windows after five more */
        EXPECT_GT(s.VoltAverage(u32Channel), 0.5f);
        for (u32 i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(0.0f, s.CurrAverage(i)) << "channel " << u32Channel << " current " << i;
        }
    }
}

TEST_F(EtSamplingTest, ADivisorBelow1e5StopsTheCurrentsAndZeroesTheVoltages)
{
    OpenAdc();
    /* coef[6] scales the reference of pair 1, coef[10] that of the voltages */
    const struct {
        float fFactor;
        u32 u32Ref;
        u32 u32Zero;
        bool bRefused;
    } kCases[] = {
        {1.0f, 0, 0, true},         /* 0 */
        {1.0f, 1000, 2000, true},   /* negative */
        {5e-6f, 1, 0, true},        /* 5e-6 */
        {9.9e-6f, 1, 0, true},
        {2e-5f, 1, 0, false},
    };
    for (const auto &c : kCases) {
        float afCoef[16];
        memcpy(afCoef, kBoardCoef, sizeof(afCoef));
        afCoef[6] = c.fFactor;
        afCoef[10] = c.fFactor;
        WriteCoef(afCoef, 0);
        CEtSampling s;
        s.LoadSampleCoef();
        /* first five passes of a sound board at these factors fill every window */
        Block good = Balanced();
        good.Volt(27) = 0;
        good.Volt(28) = static_cast<u32>(1.0f / c.fFactor * 2);   /* divisor about 2 */
        good.Volt(25) = 0;
        good.Volt(26) = 0;
        good.Volt(3) = 1;
        good.Volt(30) = 1000;
        good.Record(0, 100, good.Volt(28), 0, 1);
        good.Record(1, 100, good.Volt(28), 0, 2);
        good.Write();
        Passes(s, 5);
        const float fCurr1 = s.CurrAverage(1);
        ASSERT_NE(0.0f, s.CurrAverage(0));
        ASSERT_NE(0.0f, fCurr1);
        ASSERT_NE(0.0f, s.VoltAverage(3));
        ASSERT_NE(0.0f, s.VoltAverage(28));
        Block bad = good;
        bad.Volt(27) = c.u32Zero;
        bad.Volt(28) = c.u32Ref;
        bad.Record(0, 100, c.u32Ref, c.u32Zero, 1);
        bad.Write();
        const size_t uCurrLogs = zevtest::CountInLog("Sample Curr's Divisor is zero!");
        Passes(s, 5);
        if (c.bRefused) {
            EXPECT_EQ(fCurr1, s.CurrAverage(1)) << c.fFactor << ": the records after the refused one keep theirs";
            EXPECT_FLOAT_EQ(0.0f, s.VoltAverage(3)) << c.fFactor;
            EXPECT_FLOAT_EQ(0.0f, s.VoltAverage(28)) << c.fFactor << ": channel 30 gets the pass's 0.0 too";
            EXPECT_TRUE(zevtest::WaitForLog("Sample Sim's Divisor is zero!"));
            EXPECT_TRUE(zevtest::Eventually(
                [&] { return zevtest::CountInLog("Sample Curr's Divisor is zero!") >= uCurrLogs + 5; }));
        } else {
            EXPECT_NE(0.0f, s.VoltAverage(3)) << c.fFactor;
            EXPECT_NE(0.0f, s.CurrAverage(0)) << c.fFactor;
        }
    }
}

TEST_F(EtSamplingTest, TemperaturesOfTheSixAdc0Channels)
{
    OpenAdc();
    Balanced().Write();
    /* channels 4..7: NTC sensors; 12: -20..80, 21: 0..100 degrees at 4..20 mA */
    SetAdc0({{4, 1667}, {5, 2600}, {6, 1975}, {7, 0}, {12, 1503}, {21, 1503}});
    CEtSampling s;
    s.LoadSampleCoef();
    Passes(s, 5);
    EXPECT_NEAR(25.0f, s.TempAverage(0), 0.05f);   /* r = 10.01 */
    EXPECT_FLOAT_EQ(-9999.0f, s.TempAverage(1));
    EXPECT_NEAR(0.0f, s.TempAverage(2), 0.05f);    /* r = 27.62 */
    EXPECT_FLOAT_EQ(-9999.0f, s.TempAverage(3));
    EXPECT_NEAR(80.0f, s.TempAverage(4), 0.005f);
    EXPECT_NEAR(100.0f, s.TempAverage(5), 0.005f);
}

TEST_F(EtSamplingTest, AFailedBlockReadLeavesEveryWindowAsItWas)
{
    OpenAdc();
    Block b = Balanced();
    b.Volt(0) = 44000;
    b.Record(0, 32000, 62000, 2000, 1);
    b.Write();
    SetAdc0({{12, 1503}});
    CEtSampling s;
    s.LoadSampleCoef();
    Passes(s, 5);
    ASSERT_NEAR(37.2, s.VoltAverage(0), 0.05);
    ASSERT_NE(0.0f, s.CurrAverage(0));
    const EtSampleWindow stVolt = s.VoltWindow(0);
    const EtSampleWindow stCurr = s.CurrWindow(0);
    const EtSampleWindow stTemp = s.TempWindow(4);
    WriteBoardFile(DRV_ADC_BLOCK_PATH, std::string(200, '\0'));   /* a short read */
    SetAdc0({{12, 300}});
    Passes(s, 3);
    EXPECT_EQ(0, memcmp(&stVolt, &s.VoltWindow(0), sizeof(stVolt)));
    EXPECT_EQ(0, memcmp(&stCurr, &s.CurrWindow(0), sizeof(stCurr)));
    EXPECT_EQ(0, memcmp(&stTemp, &s.TempWindow(4), sizeof(stTemp))) << "ADC0 is not read either";
    EXPECT_TRUE(zevtest::WaitForLog("DRV_AdcRead ADC1 Err,i32Ret = -1"));
}

}  // namespace
