/*
 * The burn-in mode: its entry check (the burn-in voltage on converter 4's
 * words 6 and 7, the old flag) and a few cycles of its loop at a high time
 * scale, with the loop, serial fault and ADC fault counters in the EEPROM
 * image; the counter commands on an erased EEPROM.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/wait.h>

#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "probix_session.h"

using probixtest::AdcFaultCounts;
using probixtest::At;
using probixtest::Has;
using probixtest::Image;
using probixtest::kZevEeprom;
using probixtest::PassingSample;
using probixtest::ProbixTest;
using probixtest::PutRecord;
using probixtest::Sample;
using probixtest::Session;
using probixtest::WriteSample;

namespace {

int Word(size_t offset)
{
    const std::vector<unsigned char> bytes = At(Image(kZevEeprom), offset, 4);
    return static_cast<int>(static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8) |
                            (static_cast<unsigned>(bytes[2]) << 16) | (static_cast<unsigned>(bytes[3]) << 24));
}

void BurnInBoard(long uim, long back, bool bFlag)
{
    zevtest::WriteBoardFile("/sim/dev/spear-adc4", "6 " + std::to_string(uim) + "\n7 " + std::to_string(back) + "\n");
    PutRecord(32, bFlag ? std::vector<unsigned char>{0xAA, 0x55} : std::vector<unsigned char>{0xFF, 0xFF});
    PutRecord(176, std::vector<unsigned char>(12, 0));   /* reset, loop and serial fault counts 0 */
}

std::string Lh() { return std::string(ZEV_BIN_DIR) + "/probix"; }

TEST_F(ProbixTest, BurnInOnlyWithTheVoltageInsideTheWindowAndTheOldFlagSet)
{
    struct EntryCase {
        long uim;
        long back;
        bool bFlag;
        bool bEnters;
    };
    const EntryCase cases[] = {
        {450, 450, true, true},  {401, 499, true, true},   {400, 450, true, false}, {500, 450, true, false},
        {450, 400, true, false}, {450, 500, true, false},  {450, 450, false, false}, {0, 2500, true, false},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.uim) + " " + std::to_string(c.back) + (c.bFlag ? " set" : " cleared"));
        BurnInBoard(c.uim, c.back, c.bFlag);
        (void)unlink(zevtest::HostPath("/sim/dev/watchdog").c_str());
        zevtest::WriteBoardFile("/sim/shell.log", "");
        zevtest::Child probix({Lh(), "lh"});
        char szUim[64];
        snprintf(szUim, sizeof(szUim), "the uim_oneline is (mV):%-6.5f", static_cast<double>(c.uim));
        EXPECT_EQ(szUim, probix.Line());
        char szBack[64];
        snprintf(szBack, sizeof(szBack), "the type1 is (mV):%-6.5f", static_cast<double>(c.back));
        EXPECT_EQ(szBack, probix.Line());
        const bool bVolt = c.uim > 400 && c.uim < 500 && c.back > 400 && c.back < 500;
        EXPECT_EQ(bVolt ? "the volt is the LH volt" : "the volt is not the LH volt", probix.Line());
        if (bVolt) {
            EXPECT_EQ(c.bFlag ? "Read Old Flag is [aa]  [55]" : "Read Old Flag is [ff]  [ff]", probix.Line());
            EXPECT_EQ("", probix.Line());
            EXPECT_EQ(c.bFlag ? "getoldflag ok" : "getoldflag fail", probix.Line());
        }
        if (!c.bEnters) {
            EXPECT_EQ("memcheck_ctl fail", probix.Line());
            EXPECT_EQ("can not into LH", probix.Line());
            const int iStatus = probix.Wait(30000);
            EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
            EXPECT_FALSE(zevtest::BoardFileExists("/sim/dev/watchdog")) << "nothing fed";
            EXPECT_FALSE(Has(zevtest::ReadBoardFile("/sim/shell.log"), "pidof")) << "no process looked for";
            EXPECT_EQ(0, Word(176)) << "the reset count untouched";
            continue;
        }
        EXPECT_EQ("memcheck_ctl ok", probix.Line());
        EXPECT_TRUE(zevtest::Eventually([] { return Word(180) >= 1; })) << "the first cycle";
        EXPECT_EQ(1, Word(176)) << "the start counted";
        EXPECT_TRUE(zevtest::Eventually([] { return zevtest::BoardDeviceState("watchdog")["feeds"] > 0; }));
        probix.Stop();
    }
}

TEST_F(ProbixTest, BurnInCyclesCountLoopsSerialAndAdcFaults)
{
    BurnInBoard(450, 450, true);
    PutRecord(192, std::vector<unsigned char>(152, 0));
    Sample s = PassingSample();
    s.shunt[0][0] = 20912;   /* BATI1 29.9 mV: below its limit */
    s.shunt[0][1] = 1859;
    WriteSample(s);
    zevtest::Child probix({Lh(), "lh"});
    ASSERT_TRUE(zevtest::Eventually([] { return Word(180) >= 3; }, 120000)) << "three cycles";
    const std::string out = probix.All(500);
    probix.Stop();
    const int iLoops = Word(180);
    const int iSerial = Word(184);
    const std::vector<int> adc = AdcFaultCounts();
    /* no wire between the PSU and south ports: every cycle's loop test fails; the cycle
     * stopped at any step, so the later counters may be one behind */
    EXPECT_TRUE(iSerial == iLoops || iSerial == iLoops - 1) << iSerial << " of " << iLoops;
    EXPECT_TRUE(adc[0] == iLoops || adc[0] == iLoops - 1) << adc[0] << " of " << iLoops;
    for (size_t i = 1; i < 38; ++i) {
        EXPECT_EQ(0, adc[i]) << "channel " << i;
    }
    EXPECT_EQ(1, Word(176));
    EXPECT_TRUE(Has(out, "  probix s_p485 fail\n")) << out;
    EXPECT_TRUE(Has(out, "BATI1(mv) = 29.90000\n")) << out;
    EXPECT_FALSE(Has(out, "probix cmd->:")) << "no console";
    EXPECT_FALSE(Has(out, "Welcome")) << "no banner";
}

TEST_F(ProbixTest, CounterCommandsOnAnErasedEepromAndAfterClearing)
{
    Session probix;
    EXPECT_EQ("the reset count is :-1    \nget reset count ok\n", probix.Run("resetcountget"));
    EXPECT_EQ("the loop count is :-1    \nget loop count ok\n", probix.Run("lhloopcountget"));
    EXPECT_EQ("the 232loopback count is :4294967296\nget 232loopback count ok\n", probix.Run("232faultcountget"));
    PutRecord(180, {0x01, 0x00, 0x00, 0x01});   /* 16777217 */
    EXPECT_EQ("the loop count is :16777216\nget loop count ok\n", probix.Run("lhloopcountget"));
    EXPECT_EQ("clear reset count ok\n", probix.Run("resetcountclear"));
    EXPECT_EQ("the reset count is :0     \nget reset count ok\n", probix.Run("resetcountget"));
}

}  // namespace
