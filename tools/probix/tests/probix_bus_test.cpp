/*
 * Bus tests: canloopback against the bus tool canbus on the board's can0
 * (its sender as the tester, its dump hearing the answer), the drain of
 * stale frames on a socket of this process, and the i2c pattern in both
 * EEPROMs with the back board's label bytes put back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <net/if.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "probix.h"
#include "probix_session.h"

using probixtest::Has;
using probixtest::At;
using probixtest::Image;
using probixtest::kBackEeprom;
using probixtest::kZevEeprom;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

std::string Canbus() { return std::string(ZEV_BIN_DIR) + "/canbus"; }

/* True once a process of that pid is a member of can0. */
bool OnBus(pid_t pid)
{
    DIR *pDir = opendir(zevtest::HostPath("/sim/can/can0").c_str());
    if (pDir == nullptr) {
        return false;
    }
    bool bFound = false;
    const std::string prefix = std::to_string(pid) + ".";
    while (dirent *pEntry = readdir(pDir)) {
        bFound = bFound || strncmp(pEntry->d_name, prefix.c_str(), prefix.size()) == 0;
    }
    closedir(pDir);
    return bFound;
}

/* The dump's next two lines. The simulated bus hands a frame to its members one after the other, so a
 * sender held back between two of them on a loaded host lets probix's answer reach the dump first: the
 * two are compared in either order. */
std::multiset<std::string> TwoLines(zevtest::Child &dump)
{
    std::multiset<std::string> lines;
    lines.insert(dump.Line());
    lines.insert(dump.Line());
    return lines;
}

void Send(const std::string &frame)
{
    zevtest::Child send({Canbus(), "send", "can0", frame});
    EXPECT_EQ(0, send.Wait(20000));
}

TEST_F(ProbixTest, CanloopbackAnswersTheTesterWithEveryByteRaised)
{
    /* The tester's frame comes from a canbus program started once probix's socket joined: at the
     * fixture's scale 20 the five board seconds probix waits for it are 250 ms, which the program's start
     * can take on a loaded host; at 2 they are 2.5 s, and probix's drain and 60 ms pause before its wait
     * still end long before the program has started. */
    setenv("ZEV_TIME_SCALE", "2", 1);
    Session probix;
    zevtest::Child dump({Canbus(), "dump", "can0"});
    ASSERT_TRUE(zevtest::Eventually([&] { return OnBus(dump.Pid()); })) << "the dump joined";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        probix.Send("canloopback\n");
        ASSERT_TRUE(zevtest::Eventually([&] { return OnBus(probix.Pid()); })) << "probix's socket joined";
        Send("123#10FF");
        EXPECT_EQ((std::multiset<std::string>{"  can0  123   [2]  10 FF", "  can0  123   [8]  11 00 01 01 01 01 01 01"}),
                  TwoLines(dump))
            << "the tester's frame and the answer";
        EXPECT_EQ("probix can ok\n", probix.UntilPrompt());
        EXPECT_FALSE(OnBus(probix.Pid())) << "each run closes its own socket";
    }
    probix.Send("canloopback\n");
    ASSERT_TRUE(zevtest::Eventually([&] { return OnBus(probix.Pid()); }));
    Send("1FFF1200#0102030405060708");
    EXPECT_EQ((std::multiset<std::string>{"  can0  1FFF1200   [8]  01 02 03 04 05 06 07 08",
                                          "  can0  1FFF1200   [8]  02 03 04 05 06 07 08 09"}),
              TwoLines(dump))
        << "the extended identifier kept";
    EXPECT_EQ("probix can ok\n", probix.UntilPrompt());
    /* nobody answers: five seconds of board time */
    EXPECT_EQ("select timeout error\nprobix can fail\n", probix.Run("canloopback"));
}

TEST_F(ProbixTest, StaleFramesAreDroppedAndASixthIsTheTestersFrame)
{
    const int iUnit = BRD_CanSocket();
    ASSERT_GE(iUnit, 0);
    short sFlags = 0;
    ASSERT_EQ(0, BRD_CanGetFlags("can0", &sFlags));
    ASSERT_EQ(0, BRD_CanSetFlags("can0", static_cast<short>(sFlags | IFF_UP | IFF_RUNNING)));
    ASSERT_EQ(0, BRD_CanBind(iUnit, BRD_CanIfIndex("can0")));
    const int iTester = BRD_CanJoin(nullptr, 0);
    ASSERT_GE(iTester, 0);
    for (unsigned id = 0x101; id <= 0x106; ++id) {
        unsigned char au8Frame[16] = {0};
        memcpy(au8Frame, &id, 4);
        au8Frame[4] = 2;
        au8Frame[8] = 0x10;
        au8Frame[9] = 0xFF;
        ASSERT_EQ(16, BRD_CanSend(iTester, au8Frame, sizeof(au8Frame)));
    }
    ASSERT_EQ(0, CanExchangeOn(iUnit));
    unsigned char au8Answer[16] = {0};
    ASSERT_EQ(16, BRD_CanRecv(iTester, au8Answer, sizeof(au8Answer)));
    unsigned id = 0;
    memcpy(&id, au8Answer, 4);
    EXPECT_EQ(0x106u, id) << "the five before it dropped";
    EXPECT_EQ(8, au8Answer[4]);
    const unsigned char kData[8] = {0x11, 0x00, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(0, memcmp(kData, au8Answer + 8, 8));
    EXPECT_EQ(0, BRD_CanClose(iTester));
    EXPECT_EQ(0, BRD_CanClose(iUnit));
}

TEST_F(ProbixTest, I2cPatternInBothEepromsAndTheBackLabelKept)
{
    std::vector<unsigned char> back = Image(kBackEeprom);
    const std::string label = "\x61\x41 a stored label head and text";
    std::copy(label.begin(), label.end(), back.begin());
    zevtest::WriteBoardFile(kBackEeprom, std::string(back.begin(), back.end()));
    const std::vector<unsigned char> zevBefore = Image(kZevEeprom);
    Session probix;
    ASSERT_EQ("probix setrtc ok \n", probix.Run("setrtc 2022-03-04-13-14-00"));
    ASSERT_EQ("", probix.Run("zoneflag 1"));
    const std::string out = probix.Run("i2c");
    EXPECT_TRUE(Has(out, "probix i2c ok\n")) << out;
    const std::string clock = "          rtc_date:2022-03-04-05-14-";
    EXPECT_EQ(0u, out.find(clock)) << out;
    EXPECT_EQ(clock.size() + 3, out.find(clock, 1)) << "a clock line for each board: " << out;
    const std::vector<unsigned char> zev = Image(kZevEeprom);
    const std::string written(zev.begin() + 37, zev.begin() + 37 + 19);
    EXPECT_EQ(0, written.compare(0, 17, "2022-03-04-05-14-")) << written;
    EXPECT_EQ(0, zev[56]);
    EXPECT_EQ(0, zev[57]);
    EXPECT_EQ(At(zevBefore, 0, 37), At(zev, 0, 37)) << "nothing before the area";
    EXPECT_EQ(At(zevBefore, 58, zev.size() - 58), At(zev, 58, zev.size() - 58)) << "nothing after it";
    EXPECT_EQ(back, Image(kBackEeprom)) << "the back board's label bytes put back";
    const std::string trace = zevtest::ReadBoardFile("/mnt/log/probixlog");
    EXPECT_TRUE(Has(trace, "In function Probix_I2CB")) << "the back board was tested";
}

TEST_F(ProbixTest, I2cWithoutTheMainEepromLeavesTheBackBoardAlone)
{
    const std::vector<unsigned char> back = Image(kBackEeprom);
    Session probix;
    ASSERT_EQ(0, unlink(zevtest::HostPath(kZevEeprom).c_str()));
    const std::string out = probix.Run("i2c");
    EXPECT_TRUE(Has(out, "open eeprom error\nprobix i2c fail\n")) << out;
    EXPECT_EQ(out.find("rtc_date:"), out.rfind("rtc_date:")) << "the clock read once: " << out;
    EXPECT_EQ(back, Image(kBackEeprom));
    EXPECT_FALSE(Has(zevtest::ReadBoardFile("/mnt/log/probixlog"), "In function Probix_I2CB"));
}

}  // namespace
