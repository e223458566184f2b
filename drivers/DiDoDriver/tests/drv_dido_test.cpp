/*
 * The DI/DO driver on the simulated /dev/di, /dev/do and expanders: the
 * row-3 relay map over every relay, other boards' variants, the input words
 * and board 5's status record. Each case runs in a process of its own (the
 * board is configured once, and another row is chosen by the board name
 * before it).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_dido.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

/* The keys of a simulated device's state file. */
std::map<std::string, long> StateOf(const std::string &node) { return zevtest::BoardDeviceState(node); }

// Has an effect only before the case's first init. Cases that do not call it run on row 3.
void BeBoard(const char *pszName) { WriteBoardFile("/sim/dev/bsp_prj", std::string(pszName) + "\n"); }

// Searches the whole log, so it shows that a message was written but not when or how often.
bool LogHas(const std::string &text) { return ReadBoardFile(DRV_ADP_LOG_PATH).find(text) != std::string::npos; }

class DiDoDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_CfgResetForTest();   /* the next case configures its own board */
        zevtest::BoardTest::TearDown();
    }
};

/* Where a relay of the unit's board lands: the node, its key and whether the state is inverted. */
struct RelayCase {
    u32 u32Relay;
    const char *pszNode;   /* null: refused */
    // For "do", the code as four hex digits, group then line; for an expander, "out" and the pin.
    const char *pszKey;
    bool bInverted;
};

// The relays chosen sit on both sides of each range limit in DoWrite3 (22 and 23, 33 and 34, 37
// and 38), with the inverted 7 and 28 and the two that have no line.
TEST_F(DiDoDriverTest, Row3RelaysLandOnTheirLinesAndPins)
{
    ASSERT_EQ(0, DRV_DoInit());
    const RelayCase kCases[] = {
        {0, "do", "0x0000", false},  {1, "do", "0x0001", false},  {5, "do", "0x0005", false},
        {6, "do", "0x000e", false},  {7, "do", "0x000f", true},   {8, "do", "0x0008", false},
        {13, "do", "0x000d", false}, {14, nullptr, "", false},    {15, nullptr, "", false},
        {16, "do", "0x0100", false}, {19, "do", "0x0103", false}, {20, "do", "0x0200", false},
        {22, "do", "0x0202", false}, {23, "pca7", "out0", false}, {27, "pca7", "out4", false},
        {28, "pca7", "out5", true},  {33, "pca7", "out10", false}, {34, "pca0", "out8", false},
        {37, "pca0", "out11", false}, {38, nullptr, "", false},
    };
    for (const RelayCase &c : kCases) {
        // Writing 1 and then 0 makes each relay change, so an output stuck at either level fails
        // one of the two passes.
        for (u8 u8State : {1, 0}) {
            i32 i32Ret = DRV_DoWrite(static_cast<u16>(Do0_ID + c.u32Relay), u8State);
            if (c.pszNode == nullptr) {
                EXPECT_EQ(-1, i32Ret) << "relay " << c.u32Relay;
                continue;
            }
            EXPECT_EQ(0, i32Ret) << "relay " << c.u32Relay;
            auto state = StateOf(c.pszNode);
            // Checked before the lookup because operator[] on a map adds a missing key with value
            // 0, which would pass for an expected 0.
            ASSERT_EQ(1u, state.count(c.pszKey)) << "relay " << c.u32Relay;
            EXPECT_EQ(c.bInverted ? 1 - u8State : u8State, state[c.pszKey]) << "relay " << c.u32Relay;
        }
    }
    // The two refusals differ: relay 14 is in the table and is turned down by the device, while 38
    // is past the last range and never reaches one.
    EXPECT_TRUE(LogHas("Do14_ID not exist -1"));
    EXPECT_TRUE(LogHas("do38 not exit"));
}

TEST_F(DiDoDriverTest, Row3ExpanderPortsGetTheirDirectionsFromTheRow)
{
    ASSERT_EQ(0, DRV_DoInit());
    /* port 0 is /dev/pca7 with mask 0x001F: pins 11..15 flagged */
    auto state = StateOf("pca7");
    // Pin 11 gives 0x001F >> 4 = 1 in its lowest bit, and pin 10 gives 0x001F >> 5 = 0.
    for (int pin = 0; pin < 16; ++pin) {
        EXPECT_EQ(pin >= 11 ? 1 : 0, state["dir" + std::to_string(pin)]) << "pin " << pin;
    }
    /* port 1 is /dev/pca0 with mask 0xFF0F */
    state = StateOf("pca0");
    // Pins 0, 8 and 15 are mask bits 15, 7 and 0, which in 0xFF0F are 1, 0 and 1.
    EXPECT_EQ(1, state["dir0"]);
    EXPECT_EQ(0, state["dir8"]);
    EXPECT_EQ(1, state["dir15"]);
}

TEST_F(DiDoDriverTest, WithoutTheirDevicesRelaysAreRefused)
{
    // The devices must be absent before the init, since the board setup already tries to open
    // them.
    WriteBoardFile("/sim/dev/do", "absent 1\n");
    WriteBoardFile("/sim/dev/pca7", "absent 1\n");
    EXPECT_EQ(-1, DRV_DoInit());
    // Relay 9 is a line and relay 23 an expander pin, so both "not open" checks are reached.
    EXPECT_EQ(-1, DRV_DoWrite(Do0_ID + 9, 1));
    EXPECT_EQ(-1, DRV_DoWrite(Do0_ID + 23, 1));
    EXPECT_TRUE(LogHas("Open Do err -1"));
    // The 0 is the descriptor as stored; a failed open logs its -1 but never stores it.
    EXPECT_TRUE(LogHas("Do not open 0"));
    EXPECT_TRUE(LogHas("Pca not open 0"));
    EXPECT_TRUE(LogHas("Open pca7 err -1"));
}

TEST_F(DiDoDriverTest, TheDefaultInputWordStopsAtTheFirstLineThatDoesNotAnswer)
{
    std::string text;
    for (int line = 0; line < 32; ++line) {
        char szKey[16];
        snprintf(szKey, sizeof(szKey), "0x%04x", line);
        text += std::string(szKey) + (line >= 10 ? " -1\n" : (line % 3 == 0 ? " 1\n" : " 0\n"));
    }
    WriteBoardFile("/sim/dev/di", text);
    ASSERT_EQ(0, DRV_DiInit());
    // The first word starts as all ones to show that it is replaced and not merged; the second
    // must survive, as this board has a single input word.
    u32 au32Words[2] = {0xFFFFFFFF, 0x12345678};
    ASSERT_EQ(0, DRV_DiRead(au32Words, 2));
    EXPECT_EQ(0x249u, au32Words[0]) << "lines 0, 3, 6 and 9; lines 10 on do not answer";
    EXPECT_EQ(0x12345678u, au32Words[1]);
}

/* An input written on the board is what the next read gives: the same file
 * rewritten in place with the same length, read at once and again once it
 * has stood a while (its time stamp set seconds into the past). */
TEST_F(DiDoDriverTest, AnInputRewrittenInPlaceIsReadAsWritten)
{
    WriteBoardFile("/sim/dev/di", "0x0000 1\n");
    ASSERT_EQ(0, DRV_DiInit());
    auto line0 = [] {
        // Starting from all ones, a level of 0 can only come from the read itself.
        u32 u32Word = 0xFFFFFFFF;
        EXPECT_EQ(0, DRV_DiRead(&u32Word, 1));
        return u32Word & 1u;
    };
    // The sequence has a change in each direction and one rewrite with the same level.
    for (u32 u32Level : {1u, 0u, 0u, 1u}) {
        WriteBoardFile("/sim/dev/di", "0x0000 " + std::to_string(u32Level) + "\n");
        EXPECT_EQ(u32Level, line0()) << "at once";
        timespec stAgo{};
        clock_gettime(CLOCK_REALTIME, &stAgo);
        stAgo.tv_sec -= 5;
        const timespec astTimes[2] = {stAgo, stAgo};
        ASSERT_EQ(0, utimensat(AT_FDCWD, zevtest::HostPath("/sim/dev/di").c_str(), astTimes, 0));
        // Repeated reads must agree, with nothing written between them.
        for (int iRead = 0; iRead < 3; ++iRead) {
            EXPECT_EQ(u32Level, line0()) << "after a while, read " << iRead;
        }
    }
}

TEST_F(DiDoDriverTest, WithoutDiTheReadIsRefused)
{
    WriteBoardFile("/sim/dev/di", "absent 1\n");
    EXPECT_EQ(-1, DRV_DiInit());
    u32 u32Word = 7;
    // The failed init left the descriptor at 0, so DiOpen refuses before any line is asked.
    EXPECT_EQ(-1, DRV_DiRead(&u32Word, 1));
    EXPECT_TRUE(LogHas("open /dev/di err -1"));
    EXPECT_TRUE(LogHas("Di not open 0"));
}

TEST_F(DiDoDriverTest, Row0HasNoInputsAndLeavesTheWordsUnchanged)
{
    BeBoard("SMU02B-MB");
    WriteBoardFile("/sim/dev/di", "0x0000 1\n");
    ASSERT_EQ(0, DRV_DiInit());
    // DiReadDefault would have replaced the whole word, so the surviving pattern shows that
    // DiReadNone is installed.
    u32 u32Word = 0xA5A5A5A5;
    EXPECT_EQ(0, DRV_DiRead(&u32Word, 1));
    EXPECT_EQ(0xA5A5A5A5u, u32Word);
}

TEST_F(DiDoDriverTest, Row7InvertsRelays6And7)
{
    BeBoard("SMU07E-MB");
    ASSERT_EQ(0, DRV_DoInit());
    // Relay 5 is the control: it keeps its state, while 6 and 7 come out reversed.
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 5, 1));
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 6, 1));
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 7, 0));
    auto state = StateOf("do");
    EXPECT_EQ(1, state["0x0005"]);
    EXPECT_EQ(0, state["0x0006"]);
    EXPECT_EQ(1, state["0x0007"]);
}

TEST_F(DiDoDriverTest, Row4SwitchesLine1OnAtSetupAndMapsItsRelays)
{
    BeBoard("SMU22C-MB");
    ASSERT_EQ(0, DRV_DoInit());
    // Checked before any relay is written, so the 1 can only come from the setup.
    EXPECT_EQ(1, StateOf("do")["0x0001"]) << "the setup switched line 1 on";
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 4, 1));
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 8, 1));
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 2, 1));
    // Success alone does not show that the relay was ignored; the missing key 0x0009 below does.
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 9, 1)) << "relays not listed are ignored";
    auto state = StateOf("do");
    EXPECT_EQ(1, state["0x0002"]);
    EXPECT_EQ(1, state["0x0005"]);
    EXPECT_EQ(0u, state.count("0x0009"));
    EXPECT_EQ(1, StateOf("pca0")["out4"]) << "relay 2 is port 0 pin 4";
}

TEST_F(DiDoDriverTest, Row5RelaysUseTheirCodes)
{
    BeBoard("IOB05-CAN");
    ASSERT_EQ(0, DRV_DoInit());
    const struct {
        u32 u32Relay;
        const char *pszKey;
    } kCases[] = {{0, "0x0001"}, {1, "0x0003"}, {7, "0x0100"}, {13, "0x0400"}, {22, "0x0501"}, {23, "0x0000"}};
    for (const auto &c : kCases) {
        ASSERT_EQ(0, DRV_DoWrite(static_cast<u16>(Do0_ID + c.u32Relay), 1)) << c.u32Relay;
        EXPECT_EQ(1, StateOf("do")[c.pszKey]) << c.u32Relay;
    }
}

TEST_F(DiDoDriverTest, Row5ReadsItsNineteenByteRecord)
{
    BeBoard("IOB05-CAN");
    /* port 0 is /dev/pca7: pins 5 and 0 high, pins 8 and 10 high */
    WriteBoardFile("/sim/dev/pca7", "5 1\n0 1\n8 1\n10 1\n");
    // Several values are wider than their fields, such as 255 for six bits and 7 for two, to show
    // that the excess is cut off. The -1 lines are whole-byte fields and must come out as 0xFF.
    WriteBoardFile("/sim/dev/di",
                   "0x0000 1\n0x0001 5\n0x0002 0\n0x0003 7\n0x0004 -1\n0x0005 305419896\n"
                   "0x0100 255\n0x0101 2\n0x0102 66\n0x0200 6\n0x0201 -1\n"
                   "0x0400 1\n0x0401 9\n0x0500 65\n0x0501 3\n0x0502 -1\n");
    ASSERT_EQ(0, DRV_DiInit());
    u32 au32Words[5];
    // The fill has ones and zeros in each half of a byte, so bits that must be kept can be told
    // from bits that were cleared or set.
    memset(au32Words, 0x5A, sizeof(au32Words));
    ASSERT_EQ(0, DRV_DiRead(au32Words, 5));
    const u8 *pu8 = reinterpret_cast<const u8 *>(au32Words);
    EXPECT_EQ(0x0Bu, pu8[0]) << "bit 0 from 0x10000, 5 << 1";
    // 0x5A without its low three bits is 0x58; adding 0x06 gives 0x5E.
    EXPECT_EQ((0x5Au & ~0x07u) | 0x06u, pu8[1]) << "bit 0 = 0, bits 1..2 = 7 AND 3, the rest kept";
    EXPECT_EQ(0xFFu, pu8[2]) << "a failed read";
    u32 u32Word = 0;
    memcpy(&u32Word, pu8 + 3, 4);
    EXPECT_EQ(305419896u, u32Word);
    // No input feeds byte 7, so the fill remains.
    EXPECT_EQ(0x5Au, pu8[7]);
    EXPECT_EQ(0xBFu, pu8[10]) << "0x3F and 2 << 6";
    EXPECT_EQ(66u, pu8[11]);
    EXPECT_EQ((0x5Au & ~0x03u) | 0x02u, pu8[12]);
    EXPECT_EQ(0xFFu, pu8[13]);
    /* low bits (2*1 + 2*0) AND 3 = 2; pin 0; high bits (4*1 + 0 + 1 + 2) AND 7 = 7 */
    EXPECT_EQ(0x02u | 0x04u | (7u << 5), pu8[14]);
    EXPECT_EQ((0x5Au & ~0x03u) | 0x01u, pu8[15]);
    EXPECT_EQ(9u, pu8[16]);
    // 65 cut to six bits is 1, and 3 << 6 is 0xC0.
    EXPECT_EQ(0x01u | 0xC0u, pu8[17]);
    EXPECT_EQ(0xFFu, pu8[18]);
    EXPECT_TRUE(LogHas("DRV_DiRead err -1")) << "line 0x10004 failed";

    // Left unfilled on purpose of the check: the count is refused before the buffer is touched.
    u32 au32Short[8];
    EXPECT_EQ(-1, DRV_DiRead(au32Short, 8));
    EXPECT_TRUE(LogHas("u16Length = 8, != 5"));
}

TEST_F(DiDoDriverTest, Row1MixesLinesAndExpanderPins)
{
    BeBoard("SMU11A-MB");
    /* port 0 is /dev/pca4 */
    WriteBoardFile("/sim/dev/pca4", "8 1\n12 1\n");
    WriteBoardFile("/sim/dev/di", "0x0000 1\n0x0004 1\n0x0007 1\n");
    ASSERT_EQ(0, DRV_DiInit());
    u32 u32Word = 0;
    ASSERT_EQ(0, DRV_DiRead(&u32Word, 1));
    EXPECT_EQ((1u << 0) | (1u << 4) | (1u << 5) | (1u << 9) | (1u << 12), u32Word);
    // Relay 9 is expander pin 9 - 7 = 2, while relay 13 below is past that range and is its own
    // line again.
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 9, 1));
    EXPECT_EQ(1, StateOf("pca4")["out2"]);
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 13, 1));
    EXPECT_EQ(1, StateOf("do")["0x000d"]);
}

}  // namespace
