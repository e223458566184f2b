/*
 * Calibration at the console with /dev/adc samples the test writes: the
 * gains a reference command computes and stores, the divider ratios with
 * their limits, the records and sums in the EEPROM byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "probix_session.h"

using probixtest::At;
using probixtest::Image;
using probixtest::PutRecord;
using probixtest::Record;
using probixtest::Sample;
using probixtest::WriteSample;
using probixtest::kZevEeprom;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

// About 21.41, the ratio Ratios gives to a divider that has not been calibrated.
const float kDefaultRatio = 1049.0f / 49.0f;

// Builds the sixteen floats of the reference record from the defaults and puts the given values
// over them. Here index 7 is m_Kref[1], 8 the gain that bat2_cali computes, 10 m_Kref[4] and 15
// m_Ref[4]. An index must stay below 16, as it is not checked.
std::vector<float> Coefficients(std::initializer_list<std::pair<int, float>> changes)
{
    std::vector<float> fields(probixtest::kCoefDefaults, probixtest::kCoefDefaults + 16);
    for (const auto &c : changes) {
        fields[c.first] = c.second;
    }
    return fields;
}

// Builds the thirteen floats of the divider record. Index 0 is VBUS and index 1 the first battery
// fuse; the others keep the default ratio.
std::vector<float> Ratios(std::initializer_list<std::pair<int, float>> changes)
{
    std::vector<float> ratios(13, kDefaultRatio);
    for (const auto &c : changes) {
        ratios[c.first] = c.second;
    }
    return ratios;
}

/* Everything up to the prompt after the command and the line its last number leaves. */
std::string Dialogue(Session &probix, const std::string &text)
{
    // Two prompts come back: one when the command ends and one for the empty line. If the second
    // were left unread, the next Run would return it in place of its own output.
    std::string out = probix.Run(text);
    out += probix.UntilPrompt();
    return out;
}

}  // namespace

// Calibrates a shunt reference and then the 2.5 V reference in one session, so the second record
// must still hold the gain stored by the first.
TEST_F(ProbixTest, ReferenceCommandsStoreTheGainThatGivesTheTrueValue)
{
    Sample s;
    /* BATI1 measured against reference 1 (ref_num 2), the one bat1_cali calibrates */
    const int c = 5000, rc = 20000, gc = 100;
    s.shunt[0][0] = c;
    s.shunt[0][1] = rc;
    s.shunt[0][2] = gc;
    s.shunt[0][3] = 2;
    s.codes[25] = 1500;   /* SIM25 */
    s.codes[27] = 0;      /* agnd */
    s.codes[28] = 2000;   /* 2v5 */
    WriteSample(s);
    Session probix;
    const std::vector<unsigned char> before = Image(kZevEeprom);
    const float fT1 = 8.0f;
    const std::string out = Dialogue(probix, "bat1_cali\n8.0\n8.0");
    // With these codes the gain is (7.9637 * 4900 + 100 * 8) / 8 / 20000, about 0.2489. It is
    // computed in single precision because the stored record is compared byte for byte.
    const float fGain = (7.9637f * static_cast<float>(c - gc) + static_cast<float>(gc) * fT1) / fT1 / static_cast<float>(rc);
    EXPECT_NE(std::string::npos, out.find("Start Current Calibrate BATI1:\nPlease input the real value of  BATI1(mV): "))
        << out;
    char szGain[64];
    snprintf(szGain, sizeof(szGain), "m_Kref[1]=%f\n", static_cast<double>(fGain));
    EXPECT_NE(std::string::npos, out.find(szGain)) << out;
    EXPECT_NE(std::string::npos, out.find("the check value is :8.0000")) << "the unchanged input checks as typed: " << out;
    EXPECT_NE(std::string::npos, out.find("BATI1 relative error is :")) << out;
    // The expected image is the old one with just the record at offset 64 replaced, so a write
    // anywhere else in the EEPROM fails the comparison.
    std::vector<unsigned char> expected = before;
    const std::vector<unsigned char> record = Record(Coefficients({{7, fGain}}), false);
    std::copy(record.begin(), record.end(), expected.begin() + 64);
    EXPECT_EQ(expected, Image(kZevEeprom));

    /* the 2.5 V reference: its value as typed and the ratio of the two codes */
    const std::string volt = Dialogue(probix, "tp_ad_cali\n2500\n2500");
    // The ratio is (1500 - 0) / (2000 - 0) = 0.75, SIM25 over 2v5 with the agnd code 0.
    EXPECT_NE(std::string::npos, volt.find("m_Ref[4]=2500.000000\nm_Kref[4]=0.750000\n")) << volt;
    EXPECT_EQ(Record(Coefficients({{7, fGain}, {15, 2500.0f}, {10, 0.75f}}), false), At(Image(kZevEeprom), 64, 68));
}

TEST_F(ProbixTest, AReferenceCommandBeforeBat1StartsFromTheDefaultsAndATrueValueOfZeroIsRefused)
{
    Sample s;
    s.shunt[1][0] = 3000;
    s.shunt[1][1] = 10000;
    s.shunt[1][2] = 0;
    s.shunt[1][3] = 3;   /* reference 2, the one bat2_cali calibrates */
    WriteSample(s);
    Session probix;
    const std::vector<unsigned char> before = Image(kZevEeprom);
    // The true value is a divisor in the gain formula, so 0 has to be refused before anything is
    // computed or stored.
    EXPECT_NE(std::string::npos, Dialogue(probix, "bat2_cali\n0").find("para err\n"));
    EXPECT_EQ(before, Image(kZevEeprom)) << "nothing stored";
    Dialogue(probix, "bat2_cali\n26\n26");
    // With the ground code 0 the second term vanishes: 26.4258 * 3000 / 26 / 10000 is about
    // 0.3049.
    const float fGain = (26.4258f * 3000.0f + 0.0f * 26.0f) / 26.0f / 10000.0f;
    EXPECT_EQ(Record(Coefficients({{8, fGain}}), false), At(Image(kZevEeprom), 64, 68));
}

TEST_F(ProbixTest, DividerRatiosAtAndBeyondTheirLimits)
{
    /* a stored reference record: 2500 mV at the gain 1 */
    PutRecord(64, Record(Coefficients({{15, 2500.0f}, {10, 1.0f}}), false));
    Sample s;
    s.codes[24] = 1000;   /* VBUS: 2500 * 1000 / 2000 = 1250 mV at the converter */
    s.codes[27] = 0;
    s.codes[28] = 2000;
    WriteSample(s);
    Session probix;
    struct Case {
        const char *pszVolts;
        const char *pszOut;
        float fStored;   /* 0: refused, the record as it was */
    };
    // The ratio is the typed voltage in millivolts over the 1250 mV at the converter: 18750 / 1250
    // = 15 and 31250 / 1250 = 25 are both accepted, while 14.99 and 25.01 are refused.
    const Case cases[] = {
        {"18.75", "info: vbus calc:18750.00,coef:15.00\ncali vbus volt divi coef success\n", 15.0f},
        {"31.25", "info: vbus calc:31250.00,coef:25.00\ncali vbus volt divi coef success\n", 25.0f},
        {"18.7375", "err : vbus coef=14.99\n", 0.0f},
        {"31.2625", "err : vbus coef=25.01\n", 0.0f},
        {"21", "info: vbus calc:21000.00,coef:16.80\ncali vbus volt divi coef success\n", 21000.0f / 1250.0f},
    };
    // The notice about default ratios is expected from the first command of the session and from
    // none after it, whether a value was stored or refused.
    bool bFirst = true;
    for (const Case &c : cases) {
        // The image is taken anew in each round, since an accepted case changes what the next one
        // starts from.
        const std::vector<unsigned char> before = Image(kZevEeprom);
        const std::string out = Dialogue(probix, std::string("volt_vbdr_cali\n") + c.pszVolts);
        const std::string expected = std::string(bFirst ? "info:set divi coef default val\n" : "") +
                                     "please input the volt real value (V):" + c.pszOut;
        EXPECT_EQ(expected, out) << c.pszVolts;
        bFirst = false;
        if (c.fStored == 0.0f) {
            EXPECT_EQ(before, Image(kZevEeprom)) << c.pszVolts;
        } else {
            std::vector<unsigned char> image = before;
            const std::vector<unsigned char> record = Record(Ratios({{0, c.fStored}}), true);
            std::copy(record.begin(), record.end(), image.begin() + 408);
            EXPECT_EQ(image, Image(kZevEeprom)) << c.pszVolts;
        }
    }
    /* no voltage at the converter */
    s.codes[24] = 0;
    WriteSample(s);
    // A code of 0 gives 0 mV at the converter, which cannot divide the typed voltage, so an error
    // comes instead of a ratio.
    EXPECT_EQ("please input the volt real value (V):\rerr : vbus volt = 0\n", Dialogue(probix, "volt_vbdr_cali\n20"));
}

TEST_F(ProbixTest, TwoDividersInOneRunAndIndexesOutOfRange)
{
    PutRecord(64, Record(Coefficients({{15, 2500.0f}, {10, 1.0f}}), false));
    Sample s;
    s.codes[0] = 1000;    /* BFUSE1 */
    s.codes[24] = 1000;   /* VBUS */
    s.codes[28] = 2000;
    WriteSample(s);
    Session probix;
    const std::vector<unsigned char> before = Image(kZevEeprom);
    EXPECT_EQ("para err\n", probix.Run("volt_bfdr_cali"));
    // The defaults are set before the index is checked, so the notice appears although 6 is
    // refused. They are set in the running program and not in the EEPROM, as the unchanged image
    // below shows.
    EXPECT_EQ("info:set divi coef default val\npara err\n", probix.Run("volt_bfdr_cali 6"));
    EXPECT_EQ("para err\n", probix.Run("volt_mfdr_cali -1"));
    EXPECT_EQ(before, Image(kZevEeprom));
    EXPECT_EQ("please input the volt real value (V):info: bf0 calc:20000.00,coef:16.00\ncali batt fuse volt divi coef "
              "success\n",
              Dialogue(probix, "volt_bfdr_cali 0\n20"));
    Dialogue(probix, "volt_vbdr_cali\n25");
    // VBUS gives 25000 / 1250 = 20. The fuse ratio of 16 from the command before must survive this
    // second store of the same record.
    EXPECT_EQ(Record(Ratios({{1, 16.0f}, {0, 20.0f}}), true), At(Image(kZevEeprom), 408, 60));
}

TEST_F(ProbixTest, AFailedStoreIsShownAndTheCommandDoesNotClaimSuccess)
{
    PutRecord(64, Record(Coefficients({{15, 2500.0f}, {10, 1.0f}}), false));
    Sample s;
    s.codes[24] = 1000;
    s.codes[28] = 2000;
    WriteSample(s);
    Session probix;
    // Send is used in place of Run because the test has to act in the middle of the dialogue,
    // before a prompt returns.
    probix.Send("volt_vbdr_cali\n");
    ASSERT_NE("", probix.UntilText("please input the volt real value (V):"));
    /* the EEPROM goes away while the operator reads the meter */
    const std::string eeprom = zevtest::HostPath(kZevEeprom);
    ASSERT_EQ(0, rename(eeprom.c_str(), (eeprom + ".away").c_str()));
    // A directory under the EEPROM's name cannot be opened for writing, not even by root, so the
    // store fails whoever runs the test.
    ASSERT_EQ(0, mkdir(eeprom.c_str(), 0755));
    probix.Send("20\n");
    const std::string out = probix.UntilPrompt();
    EXPECT_EQ("info: vbus calc:20000.00,coef:16.00\nopen /sys/class/i2c-adapter/i2c-0/0-0050/eeprom err\n", out);
    EXPECT_EQ(std::string::npos, out.find("success"));
    // The directory must go first, since a file cannot be renamed onto a directory.
    ASSERT_EQ(0, rmdir(eeprom.c_str()));
    ASSERT_EQ(0, rename((eeprom + ".away").c_str(), eeprom.c_str()));
}

TEST_F(ProbixTest, ASampleNamingNoReferenceIsRefused)
{
    Sample s;
    s.shunt[0][0] = 5000;
    s.shunt[0][1] = 20000;
    s.shunt[0][3] = 0;   /* no reference 0 */
    WriteSample(s);
    Session probix;
    const std::vector<unsigned char> before = Image(kZevEeprom);
    // The command ends after the question without an error on the console; the reason is found in
    // the trace.
    EXPECT_EQ("Start Current Calibrate BATI1:\nPlease input the real value of  BATI1(mV): ", Dialogue(probix, "bat1_cali\n8"));
    EXPECT_EQ(before, Image(kZevEeprom));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/mnt/log/probixlog").find("Read Analog Data Err\n"));
}

TEST_F(ProbixTest, ADividerBeforeAnyStoredReferenceChangesNothing)
{
    Sample s;
    s.codes[24] = 1000;
    s.codes[28] = 2000;
    WriteSample(s);
    Session probix;
    const std::vector<unsigned char> before = Image(kZevEeprom);
    // Run is enough here: the command gives up before it asks for a voltage, so no number is
    // typed.
    EXPECT_EQ("info:set divi coef default val\nerr :you must cali adc coef first\n", probix.Run("volt_vbdr_cali"));
    EXPECT_EQ(before, Image(kZevEeprom));
}
