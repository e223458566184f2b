/*
 * The ADC and sensor commands: every channel with the stored or default
 * calibration (ai), the burn-in check and its fault counters in the
 * main-board EEPROM (lhai, adcfaultcountget, adcfaultcountclear), the
 * processor's converters (spearad) and the one-wire sensor (1wire).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "probix_session.h"

using probixtest::Image;
using probixtest::kZevEeprom;
using probixtest::Has;
using probixtest::ProbixTest;
using probixtest::PassingSample;
using probixtest::AdcFaultCounts;
using probixtest::PutRecord;
using probixtest::Record;
using probixtest::Sample;
using probixtest::Session;
using probixtest::WriteSample;

namespace {

const char *const kCompared[] = {"BATI1",   "BATI2",   "BATI3",   "BATI4",   "BATI5",   "BATI6",   "BFUSE1",
                                 "BFUSE2",  "BFUSE3",  "BFUSE4",  "BFUSE5",  "BFUSE6",  "BACKUP1", "BACKUP2",
                                 "LFUSE1",  "LFUSE2",  "LFUSE3",  "LFUSE4",  "LFUSE5",  "LFUSE6",  "LFUSE7",
                                 "LFUSE8",  "LFUSE9",  "LFUSE10", "BACKUP3", "BACKUP4", "BACKUP5", "BACKUP6",
                                 "BACKUP7", "BACKUP8", "VBUS",    "DC",      "AC",      "BAT"};

std::vector<float> AdcCoefficients(int field, float value)
{
    std::vector<float> fields(probixtest::kCoefDefaults, probixtest::kCoefDefaults + 16);
    fields[static_cast<size_t>(field)] = value;
    return fields;
}

std::vector<float> AdcRatios(float vbus)
{
    std::vector<float> ratios(13, 1049.0f / 49.0f);
    ratios[0] = vbus;
    return ratios;
}

/* The names of the "(mv) = " lines, in order. */
std::vector<std::string> MvNames(const std::string &out)
{
    std::vector<std::string> names;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("(mv) = ");
        if (at != std::string::npos) {
            names.push_back(line.substr(0, at));
        }
    }
    return names;
}

TEST_F(ProbixTest, AiShowsEveryChannelWithTheStoredOrTheDefaultCalibration)
{
    struct AiCase {
        const char *name;
        std::vector<unsigned char> coef;
        std::vector<unsigned char> divi;
        bool bDefaultCoef;
        bool bDefaultDivi;
        const char *dc;     /* DC(mv) with m_k[0] 2.0 stored, else 1.338 */
        const char *vbus;   /* VBUS(mv) with ratio 20 stored, else 21.408 */
    };
    std::vector<unsigned char> badSum = Record(AdcCoefficients(0, 2.0f), false);
    badSum[64] ^= 1;
    std::vector<unsigned char> badMarker = Record(AdcRatios(20.0f), true);
    badMarker[0] = 0x56;
    const AiCase cases[] = {
        {"both stored", Record(AdcCoefficients(0, 2.0f), false), Record(AdcRatios(20.0f), true), false, false, "80000", "49668"},
        {"divider marker wrong", Record(AdcCoefficients(0, 2.0f), false), badMarker, false, true, "80000", "53165"},
        {"coefficient sum wrong", badSum, Record(AdcRatios(20.0f), true), true, false, "53520", "49668"},
        {"fresh", std::vector<unsigned char>(68, 0xFF), std::vector<unsigned char>(60, 0xFF), true, true, "53520", "53165"},
    };
    for (const AiCase &c : cases) {
        SCOPED_TRACE(c.name);
        PutRecord(64, c.coef);
        PutRecord(408, c.divi);
        Sample s = PassingSample();
        s.codes[31 - 6] = 100;   /* SIM25: 2483.4 * 41 * 100 / 2500 */
        WriteSample(s);
        const std::vector<unsigned char> before = Image(kZevEeprom);
        Session probix;
        const std::string out = probix.Run("ai");
        EXPECT_EQ(c.bDefaultCoef, Has(out, "use the default coeffient\n")) << out;
        EXPECT_EQ(c.bDefaultDivi, Has(out, "use default divi coef\n")) << out;
        EXPECT_TRUE(Has(out, "BATI1(mv) = 30\n")) << out;
        EXPECT_TRUE(Has(out, "BFUSE1(mv) = 510.384\n")) << out;
        EXPECT_TRUE(Has(out, std::string("DC(mv) = ") + c.dc + "\n")) << out;
        EXPECT_TRUE(Has(out, std::string("VBUS(mv) = ") + c.vbus + "\n")) << out;
        EXPECT_TRUE(Has(out, "SIM25(mv) = 4072.78\n")) << out;
        EXPECT_TRUE(Has(out, "BAT(mv) = 52500\n")) << out;
        std::vector<std::string> expected(kCompared, kCompared + 31);
        expected.push_back("SIM25");
        expected.push_back("SIM26");
        expected.insert(expected.end(), {"DC", "AC", "BAT"});
        EXPECT_EQ(expected, MvNames(out)) << "agnd and 2v5 not shown";
        EXPECT_EQ(before, Image(kZevEeprom)) << "ai stores nothing";
        EXPECT_EQ(0, probix.End());
    }
}

TEST_F(ProbixTest, AiWithoutTheConverter)
{
    Session probix;
    zevtest::WriteBoardFile("/dev/adc.gone", "");
    ASSERT_EQ(0, rename(zevtest::HostPath("/dev/adc").c_str(), zevtest::HostPath("/dev/adc.gone").c_str()));
    EXPECT_EQ("open dev/adc err\n", probix.Run("ai"));
    EXPECT_EQ("open dev/adc err\n", probix.Run("lhai"));
}

TEST_F(ProbixTest, LhaiCountsAValueOutsideItsLimitsAndPassesTheLimitsThemselves)
{
    struct LimitCase {
        const char *value;   /* BATI1 in mV as shown */
        int code;
        int ref_code;
        int added;
    };
    const LimitCase cases[] = {
        {"30.00000", 15000, 1329, 0},
        {"29.90000", 20912, 1859, 1},
        {"40.00000", 20000, 1329, 0},
        {"40.10000", 16912, 1121, 1},
    };
    Session probix;
    ASSERT_EQ("clear adc_fault count ok\n", probix.Run("adcfaultcountclear"));
    int expected = 0;
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.value);
        Sample s = PassingSample();
        s.shunt[0][0] = c.code;
        s.shunt[0][1] = c.ref_code;
        WriteSample(s);
        const std::string out = probix.Run("lhai");
        EXPECT_TRUE(Has(out, std::string("BATI1(mv) = ") + c.value + "\nBATI1_Mbi = " + std::to_string(c.code)))
            << out;
        expected += c.added;
        std::vector<int> counts = AdcFaultCounts();
        EXPECT_EQ(expected, counts[0]);
        for (size_t i = 1; i < 38; ++i) {
            EXPECT_EQ(0, counts[i]) << "channel " << i;
        }
    }
    const std::string shown = probix.Run("adcfaultcountget");
    EXPECT_TRUE(Has(shown, "BATI1 fault count is :2     \nBATI2 fault count is :0     \n")) << shown;
}

TEST_F(ProbixTest, LhaiShowsCodesAndTheLinesOfEveryChannel)
{
    Sample s = PassingSample();
    s.shunt[2][1] = 1330;
    s.shunt[2][2] = 3;
    s.codes[33 - 6] = 0;
    s.codes[32 - 6] = 90;   /* SIM26, never counted */
    WriteSample(s);
    Session probix;
    const std::string out = probix.Run("lhai");
    EXPECT_TRUE(Has(out, "BATI3_Mbi = 15000 \nBATI3_Mref = 1330  \nBATI3_Mgnd = 3     \nBATI3_Mrefnum = 1     \n \n"))
        << out;
    EXPECT_TRUE(Has(out, "VBUS(mv) = 53165.03125\nVBUS_MBV = 2500  \n \n")) << out;
    EXPECT_TRUE(Has(out, "agnd_Mgnd = 0     \n2v5_M2v5 = 2500  \n \n")) << out;
    EXPECT_TRUE(Has(out, "DC(mv) = 53520.00391\nDC_MBV = 40000 \n \n")) << out;
}

TEST_F(ProbixTest, AFreshCounterBlockShowsMinusOneAndOnlyComparedChannelsCount)
{
    Session probix;
    std::string shown = probix.Run("adcfaultcountget");
    std::string expected;
    for (const char *name : kCompared) {
        expected += std::string(name) + " fault count is :-1    \n";
    }
    EXPECT_EQ(expected + "get adc_fault count ok\n", shown);
    /* every code 0: shunts naming no reference, voltages of 0 / 0 (no number): all fail */
    WriteSample(Sample{});
    (void)probix.Run("lhai");
    std::vector<int> counts = AdcFaultCounts();
    for (size_t i = 0; i < 38; ++i) {
        EXPECT_EQ((i >= 31 && i <= 34) ? -1 : 0, counts[i]) << "channel " << i;
    }
    EXPECT_EQ("clear adc_fault count ok\n", probix.Run("adcfaultcountclear"));
    const std::vector<unsigned char> image = Image(kZevEeprom);
    EXPECT_EQ(std::vector<unsigned char>(152, 0), std::vector<unsigned char>(image.begin() + 192, image.begin() + 344));
    EXPECT_EQ(std::vector<unsigned char>(8, 0xFF), std::vector<unsigned char>(image.begin() + 184, image.begin() + 192))
        << "nothing before the block";
    EXPECT_EQ(0xFF, image[344]) << "nothing after it";
    expected.clear();
    for (const char *name : kCompared) {
        expected += std::string(name) + " fault count is :0     \n";
    }
    EXPECT_EQ(expected + "get adc_fault count ok\n", probix.Run("adcfaultcountget"));
}

TEST_F(ProbixTest, SpearConvertersShownAfterTheirSetUp)
{
    zevtest::WriteBoardFile("/sim/dev/spear-adc4", "0 1250\n1 500\n4 1000\n5 571\n6 450\n7 400\n");
    zevtest::WriteBoardFile("/sim/dev/spear-adc5", "0 100\n");
    zevtest::WriteBoardFile("/sim/dev/spear-adc6", "0 1\n3 1\n7 1\n");
    zevtest::WriteBoardFile("/sim/dev/spear-adc7", "0 200\n");
    Session probix;
    EXPECT_EQ("the Fan_Temp1 is (Kohm):0\n"
              "the Fan_Temp2 is (Kohm):-7.5\n"
              "the Bat_Temp1 is (Kohm):-10\n"
              "the Bat_Temp2 is (Kohm):-10\n"
              "the 5V signal is (mV):5000.00000\n"
              "the 12V signal is (mV):11991.00000\n"
              "the back version is (mV):400.00000\n"
              "the Envi_Temp is (mV):300.00000\n"
              "the DI1 is :1\nthe DI2 is :0\nthe DI3 is :0\nthe DI4 is :1\n"
              "the DI5 is :0\nthe DI6 is :0\nthe DI7 is :0\nthe DI8 is :1\n"
              "the Humidity is (mV):600.00000\n"
              "probix spear-adc ok\n",
              probix.Run("spearad"));
    zevtest::WriteBoardFile("/sim/dev/spear-adc6", "absent 1\n");
    EXPECT_EQ("open spear-adc6 fail -1\n\nprobix spear-adc fail\n", probix.Run("spearad"));
}

TEST_F(ProbixTest, OneWireTemperature)
{
    struct WireCase {
        const char *name;
        unsigned char valid18;
        unsigned char valid19;
        int milli;
        size_t size;
        std::string out;
    };
    const WireCase cases[] = {
        {"valid", 1, 1, 23500, 24, "the temper value of one is :23.500000'C\nprobix one-wire ok\n"},
        {"below zero", 1, 1, -1250, 24, "the temper value of one is :-1.250000'C\nprobix one-wire ok\n"},
        {"first flag", 0, 1, 23500, 24, "probix one-wire fail\n"},
        {"second flag", 1, 2, 23500, 24, "probix one-wire fail\n"},
        {"short", 1, 1, 23500, 23, "probix one-wire fail\n"},
    };
    Session probix;
    for (const WireCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string record(24, '\x33');
        record[18] = static_cast<char>(c.valid18);
        record[19] = static_cast<char>(c.valid19);
        const unsigned u = static_cast<unsigned>(c.milli);
        for (int i = 0; i < 4; ++i) {
            record[20 + static_cast<size_t>(i)] = static_cast<char>(u >> (8 * i));
        }
        zevtest::WriteBoardFile("/dev/ds1820-0", record.substr(0, c.size));
        EXPECT_EQ(c.out, probix.Run("1wire"));
    }
    ASSERT_EQ(0, unlink(zevtest::HostPath("/dev/ds1820-0").c_str()));
    EXPECT_EQ("probix one-wire fail\n", probix.Run("1wire")) << "no sensor";
}

}  // namespace
