/*
 * Board version on the simulated board: the letter from the level of the
 * coding converter of the unit's board (row 3) at its thresholds, the
 * board-support version text from /proc/bsp_vers or the "version" command,
 * and the adapter's version text. Each case runs in a process of its own
 * (the board is configured once).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_pcb.h"
#include "text_pattern.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

class PcbDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_CfgResetForTest();   /* the next case configures its own board */
        zevtest::BoardTest::TearDown();
    }
};

// No board is named here, so the fixture's own board is used. The levels sit on both sides of each
// inclusive bound: 274 is still 'A', 275 already 'B', and anything above 1104 is 'D'.
TEST_F(PcbDriverTest, TheUnitsBoardReadsItsLetterFromTheLevelOfSpearAdc3)
{
    ASSERT_EQ(0u, DRV_PcbverInit());
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("init pcb"));
    const struct {
        const char *pszLevel;
        i32 i32Letter;
    } kCases[] = {{"0", 'A'}, {"274", 'A'}, {"275", 'B'}, {"649", 'B'}, {"650", 'C'}, {"1104", 'C'}, {"1105", 'D'}, {"4000", 'D'}};
    for (const auto &c : kCases) {
        // The second number is the level. Each DRV_PcbverRead reads the converter afresh through
        // the descriptor opened during init, so one init serves all rows.
        WriteBoardFile("/sim/dev/spear-adc3", std::string("0 ") + c.pszLevel + "\n");
        EXPECT_EQ(c.i32Letter, DRV_PcbverRead()) << "level " << c.pszLevel;
    }
}

TEST_F(PcbDriverTest, AMissingCodingConverterGivesMinusOne)
{
    // Written before the init, because the converters are opened while the board is configured.
    // The init still returns 0: it fails only when no board is identified, and the missing
    // converter shows up at the read.
    WriteBoardFile("/sim/dev/spear-adc3", "absent 1\n");
    ASSERT_EQ(0u, DRV_PcbverInit());
    EXPECT_EQ(-1, DRV_PcbverRead());
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("spr_adc3 not open 0"))
        << "the ADC init stopped at device 3, so device 3 has no descriptor";
}

/* Runs the unit as another board of the table (named by the board-support package). */
void BeBoard(const char *pszName) { WriteBoardFile("/sim/dev/bsp_prj", std::string(pszName) + "\n"); }

TEST_F(PcbDriverTest, Row6LettersDoNotRiseWithTheLevel)
{
    // Must come before DRV_PcbverInit, which selects the PcbRead variant by the configured board.
    BeBoard("SMU06D-MB");
    ASSERT_EQ(0u, DRV_PcbverInit());
    const struct {
        const char *pszLevel;
        i32 i32Letter;
    } kCases[] = {{"289", 'A'}, {"290", 'D'}, {"800", 'C'}, {"1741", 'C'}, {"1742", 'B'}};
    for (const auto &c : kCases) {
        WriteBoardFile("/sim/dev/spear-adc7", std::string("0 ") + c.pszLevel + "\n");
        EXPECT_EQ(c.i32Letter, DRV_PcbverRead()) << "level " << c.pszLevel;
    }
}

// Here the letters fall as the level rises; 1876 lies above the last bound, 1875, and gives 'A'.
TEST_F(PcbDriverTest, Row1ReadsSpearAdc7FromHDownToA)
{
    BeBoard("SMU11A-MB");
    ASSERT_EQ(0u, DRV_PcbverInit());
    const struct {
        const char *pszLevel;
        i32 i32Letter;
    } kCases[] = {{"274", 'H'}, {"275", 'G'}, {"1575", 'D'}, {"1875", 'B'}, {"1876", 'A'}};
    for (const auto &c : kCases) {
        WriteBoardFile("/sim/dev/spear-adc7", std::string("0 ") + c.pszLevel + "\n");
        EXPECT_EQ(c.i32Letter, DRV_PcbverRead()) << "level " << c.pszLevel;
    }
}

// Each converter supplies one bit, set only strictly above 800: 801 on the first gives 'A' + 1 =
// 'B', 801 on the second 'A' + 2 = 'C', and 800 on both stays 'A'.
TEST_F(PcbDriverTest, Row8CombinesTwoLevelsAbove800)
{
    BeBoard("SMU08F-MB");
    ASSERT_EQ(0u, DRV_PcbverInit());
    const struct {
        const char *pszLevel1;
        const char *pszLevel2;
        i32 i32Letter;
    } kCases[] = {{"800", "800", 'A'}, {"801", "0", 'B'}, {"0", "801", 'C'}, {"900", "900", 'D'}};
    for (const auto &c : kCases) {
        WriteBoardFile("/sim/dev/spear-adc1", std::string("0 ") + c.pszLevel1 + "\n");
        WriteBoardFile("/sim/dev/spear-adc2", std::string("0 ") + c.pszLevel2 + "\n");
        EXPECT_EQ(c.i32Letter, DRV_PcbverRead()) << c.pszLevel1 << " " << c.pszLevel2;
    }
}

// An input without a line reads 0, and the value -1 makes its ioctl fail. Reading stops at the
// first failure but keeps the bits so far: a failing input 1 leaves 'B' from input 0, while a
// failing input 0 hides the 1 on input 1 and gives 'A'.
TEST_F(PcbDriverTest, Rows0And9ReadTwoCodingInputs)
{
    BeBoard("SMU02B-MB");
    ASSERT_EQ(0u, DRV_PcbverInit());
    const struct {
        const char *pszInputs;
        i32 i32Letter;
    } kCases[] = {{"", 'A'}, {"0x0000 1\n", 'B'}, {"0x0001 1\n", 'C'}, {"0x0000 1\n0x0001 1\n", 'D'},
                  {"0x0000 1\n0x0001 -1\n", 'B'}, {"0x0000 -1\n0x0001 1\n", 'A'}};
    for (const auto &c : kCases) {
        WriteBoardFile("/sim/dev/di", c.pszInputs);
        EXPECT_EQ(c.i32Letter, DRV_PcbverRead()) << c.pszInputs;
    }
}

TEST_F(PcbDriverTest, Row9ReadsInputs7And8)
{
    BeBoard("SMU09G-MB");
    // Input 0 is set as a decoy that this row must ignore; input 8 is the second of its pair, so
    // it sets bit 1 and gives 'C'.
    WriteBoardFile("/sim/dev/di", "0x0000 1\n0x0008 1\n");
    ASSERT_EQ(0u, DRV_PcbverInit());
    EXPECT_EQ('C', DRV_PcbverRead());
}

TEST_F(PcbDriverTest, Row0WithoutTheInputDeviceGivesMinusOne)
{
    BeBoard("SMU02B-MB");
    // The device must be absent before the init, which opens it; the variant then finds descriptor
    // 0 and returns -1 instead of a letter.
    WriteBoardFile("/sim/dev/di", "absent 1\n");
    ASSERT_EQ(0u, DRV_PcbverInit());
    EXPECT_EQ(-1, DRV_PcbverRead());
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("Di not open 0"));
}

TEST_F(PcbDriverTest, Row5TakesTheLowTwoBitsOfInput3)
{
    BeBoard("IOB05-CAN");
    ASSERT_EQ(0u, DRV_PcbverInit());
    // 6 AND 3 is 2, hence 'A' + 2 = 'C'; the higher bit is dropped.
    WriteBoardFile("/sim/dev/di", "0x0003 6\n");
    EXPECT_EQ('C', DRV_PcbverRead());
    // Unlike the two-input rows, which keep what they have, a failed ioctl here yields -1.
    WriteBoardFile("/sim/dev/di", "0x0003 -1\n");
    EXPECT_EQ(-1, DRV_PcbverRead());
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("DRV_DiRead err -1"));
}

TEST_F(PcbDriverTest, Row2HasNoCodingAndTouchesNoDevice)
{
    BeBoard("SMU03L-MB");
    ASSERT_EQ(0u, DRV_PcbverInit());
    // The converters go absent only after the init, so the case is about the read alone.
    for (int i = 0; i < 8; ++i) {
        WriteBoardFile("/sim/dev/spear-adc" + std::to_string(i), "absent 1\n");
    }
    // 90 is the code of 'Z'.
    EXPECT_EQ(90, DRV_PcbverRead());
}

TEST_F(PcbDriverTest, TheBspVersionComesFromProcBspVers)
{
    WriteBoardFile("/proc/bsp_vers", "v2.4.1 board image 0123456789abcdef\n");
    std::string text = DRV_GetBspVersion();
    // The 30-byte buffer keeps its last byte for the NUL, so the text is cut after 29 bytes and
    // its line end is lost.
    EXPECT_EQ(std::string("v2.4.1 board image 0123456789abcdef").substr(0, 29), text) << "at most 29 bytes";
}

TEST_F(PcbDriverTest, WithoutProcBspVersTheVersionLineIsReturnedFromItsFirstV1)
{
    // The command is asked only when /proc/bsp_vers cannot be opened, so the file has to go first.
    ASSERT_EQ(0, remove(zevtest::HostPath("/proc/bsp_vers").c_str()));
    WriteBoardFile("/sim/version", "SPEAr310 R103C1 k v1.0.3\n");
    // The result points into the driver's static buffer, at the "v1" and with the line end kept.
    // It is compared at once because the next call overwrites that buffer.
    EXPECT_STREQ("v1.0.3\n", DRV_GetBspVersion());
    WriteBoardFile("/sim/version", "SPEAr310 R103C1 build 7\n");
    EXPECT_STREQ("SPEAr310 R103C1 build 7\n", DRV_GetBspVersion()) << "no v1: the line from its start";
}

TEST_F(PcbDriverTest, TheAdapterVersionIsInTheMakersSchemeWithALineEnd)
{
    const char *pszText = DRV_GetAdpVersion();
    EXPECT_TRUE(zevtest::MatchesPattern(pszText, "V[0-9]{3}R[0-9]{3}C[0-9]{2}B[0-9]{3}\n")) << pszText;
    EXPECT_LE(strlen(pszText), 29u);
}

}  // namespace
