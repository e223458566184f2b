/*
 * The adapter's board configuration on the simulated board: a fresh board
 * is identified by /dev/bsp_prj as the unit's own row and writes the banner
 * in order; without a usable /dev/bsp_prj the "version" command decides;
 * a board that nothing identifies is tried five times and stays unknown.
 * The configuration happens once per process: each case sets it back in
 * its tear-down, so the next case configures a board of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

class AdapterFrameTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
};

/* The messages of the adapter log entries of one source, in order. */
std::vector<std::string> Entries(const std::string &source)
{
    std::vector<std::string> out;
    std::istringstream in(ReadBoardFile(DRV_ADP_LOG_PATH));
    std::string line;
    const std::string mark = " " + source + "[";
    while (std::getline(in, line)) {
        size_t at = line.find(mark);
        if (at == std::string::npos) {
            continue;
        }
        size_t end = line.find("] ", at);
        out.push_back(end == std::string::npos ? "" : line.substr(end + 2));
    }
    return out;
}

size_t CountVersionRuns()
{
    std::istringstream in(ReadBoardFile("/sim/shell.log"));
    std::string line;
    size_t count = 0;
    while (std::getline(in, line)) {
        if (line.size() >= 8 && line.compare(line.size() - 8, 8, " version") == 0) {
            ++count;
        }
    }
    return count;
}

bool StartsWith(const std::string &text, const std::string &prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

TEST_F(AdapterFrameTest, AFreshBoardIsTheUnitsOwnRowAndWritesTheBannerInOrder)
{
    EXPECT_EQ(&g_astDrvBoardCfg[0], DRV_CurrentBoard()) << "before the configuration the current board is row 0";
    ASSERT_EQ(0, DRV_CfgInit());
    EXPECT_EQ(&g_astDrvBoardCfg[DRV_OWN_BOARD_INDEX], DRV_CurrentBoard());
    EXPECT_EQ(0u, CountVersionRuns()) << "/dev/bsp_prj named the board";

    std::vector<std::string> banner = Entries("adapter");
    ASSERT_EQ(6u, banner.size()) << ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_EQ("name:" BRD_BOARD_NAME, banner[0]);
    ASSERT_TRUE(StartsWith(banner[1], "time:")) << banner[1];
    const std::string stamp = banner[1].substr(5);   /* YY-MM-DD hh:mm:ss */
    ASSERT_EQ(17u, stamp.size()) << stamp;
    for (size_t i : {2u, 5u, 8u, 11u, 14u}) {
        EXPECT_EQ(i == 8 ? ' ' : (i < 8 ? '-' : ':'), stamp[i]) << stamp;
    }
    EXPECT_EQ("adp_ver:V100R001C00B010", banner[2]);
    EXPECT_EQ("bsp_ver:v1.0.3 SPEAr310", banner[3]) << "at most 15 bytes of /proc/bsp_vers";
    EXPECT_TRUE(StartsWith(banner[4], "morvi_ver:") && banner[4].size() > 10) << banner[4];
    EXPECT_TRUE(StartsWith(banner[5], "boundslib_ver:") && banner[5].find(" 0x") != std::string::npos) << banner[5];

    /* once configured, a later call answers at once without looking at the board again */
    zevtest::RemoveTree(zevtest::HostPath("/dev/bsp_prj"));
    EXPECT_EQ(0, DRV_CfgInit());
    EXPECT_EQ(6u, Entries("adapter").size());
}

TEST_F(AdapterFrameTest, ALongBspVersionShowsItsFirstFifteenBytes)
{
    WriteBoardFile(DRV_BSP_VERS_PATH, "v2.4.6-rc1 built on board 7\n");
    ASSERT_EQ(0, DRV_CfgInit());
    std::vector<std::string> banner = Entries("adapter");
    ASSERT_EQ(6u, banner.size());
    EXPECT_EQ("bsp_ver:v2.4.6-rc1 buil", banner[3]);
}

TEST_F(AdapterFrameTest, WithoutBspVersionTheBannerShowsItEmpty)
{
    zevtest::RemoveTree(zevtest::HostPath(DRV_BSP_VERS_PATH));
    ASSERT_EQ(0, DRV_CfgInit());
    std::vector<std::string> banner = Entries("adapter");
    ASSERT_EQ(6u, banner.size());
    EXPECT_EQ("bsp_ver:", banner[3]);
}

/* /dev/bsp_prj unusable in three ways: the version command decides. */
struct Fallback {
    const char *pszCase;
    bool bRemoveNode;        /* /dev/bsp_prj is missing */
    bool bRemoveAnswer;      /* its ioctl fails */
    const char *pszName;     /* else the name it answers */
    const char *pszLog;      /* what the adapter log says of it, "" nothing */
};

void PrintTo(const Fallback &c, std::ostream *pOut) { *pOut << c.pszCase; }

class AdapterFallbackTest : public AdapterFrameTest, public ::testing::WithParamInterface<Fallback> {};

TEST_P(AdapterFallbackTest, TheVersionCommandSelectsTheFirstRowWhoseCodeItHolds)
{
    const Fallback &c = GetParam();
    if (c.bRemoveNode) {
        zevtest::RemoveTree(zevtest::HostPath(DRV_BSP_PRJ_PATH));
    }
    if (c.bRemoveAnswer) {
        zevtest::RemoveTree(zevtest::HostPath("/sim/dev/bsp_prj"));
    } else {
        WriteBoardFile("/sim/dev/bsp_prj", c.pszName);
    }
    /* two rows' codes, the higher one first in the line: the lower index wins */
    WriteBoardFile("/sim/version", "bsp v1.2 R108C1 R105C1 build 9\n");
    ASSERT_EQ(0, DRV_CfgInit());
    EXPECT_EQ(&g_astDrvBoardCfg[5], DRV_CurrentBoard());
    EXPECT_EQ(1u, CountVersionRuns());
    std::vector<std::string> log = Entries("adapter");
    ASSERT_FALSE(log.empty());
    if (c.pszLog[0] != '\0') {
        EXPECT_EQ(c.pszLog, log[0]);
    }
    EXPECT_EQ(std::string("name:") + g_astDrvBoardCfg[5].name, log[c.pszLog[0] != '\0' ? 1 : 0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterFallbackTest,
    ::testing::Values(Fallback{"NodeMissing", true, false, "", "DRV_CfgInit: open /dev/bsp_prj err -1"},
                      Fallback{"IoctlFails", false, true, "", "ioctl err! -1"},
                      Fallback{"UnknownName", false, false, "ZEV31T-MB2\n", ""},
                      Fallback{"EmptyName", false, false, "", ""}),
    [](const ::testing::TestParamInfo<Fallback> &stInfo) { return std::string(stInfo.param.pszCase); });

TEST_F(AdapterFrameTest, ABoardThatNothingIdentifiesIsTriedFiveTimesAndStaysUnknown)
{
    WriteBoardFile("/sim/dev/bsp_prj", "");
    WriteBoardFile("/sim/version", "");
    EXPECT_EQ(-1, DRV_CfgInit());
    EXPECT_EQ(5u, CountVersionRuns());
    std::vector<std::string> log = Entries("adapter");
    size_t found = 0;
    for (const std::string &entry : log) {
        found += (entry == "board not find!") ? 1 : 0;
        EXPECT_FALSE(StartsWith(entry, "name:")) << "no banner without a board";
    }
    EXPECT_EQ(1u, found) << ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_EQ(&g_astDrvBoardCfg[0], DRV_CurrentBoard());

    /* the failure is final: no further identification */
    WriteBoardFile("/sim/dev/bsp_prj", BRD_BOARD_NAME);
    EXPECT_EQ(-1, DRV_CfgInit());
    EXPECT_EQ(5u, CountVersionRuns());
}

TEST_F(AdapterFrameTest, TheBoardTableHoldsElevenRowsAtTheirIndex)
{
    for (u32 i = 0; i < DRV_BOARD_NUM; ++i) {
        EXPECT_EQ(i, g_astDrvBoardCfg[i].index);
        for (u32 j = 0; j < DRV_BOARD_NUM; ++j) {
            if (i != j) {
                EXPECT_EQ(nullptr, strstr(g_astDrvBoardCfg[i].versionCode, g_astDrvBoardCfg[j].versionCode))
                    << "row " << i << " would also select row " << j;
            }
        }
    }
    const DrvBoardCfg &own = g_astDrvBoardCfg[DRV_OWN_BOARD_INDEX];
    const u8 au8Adc[8] = {1, 1, 1, 1, 8, 1, 8, 1};
    EXPECT_EQ(0, memcmp(au8Adc, own.adcChannels, sizeof(au8Adc)));
    EXPECT_EQ(7, own.pcaPorts[0].device);
    EXPECT_EQ(0x001F, own.pcaPorts[0].directionMask);
    EXPECT_EQ(0xFF0F, own.pcaPorts[1].directionMask);
    EXPECT_EQ(0xFFFF, own.pcaPorts[2].directionMask);
    const char *const apszAddr[5] = {"50", "55", "56", "53", "50"};
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_STREQ(apszAddr[i], own.eeproms[i].address);
        EXPECT_EQ(i == 0 ? 0 : 1, own.eeproms[i].bus);
    }
    EXPECT_EQ(nullptr, own.eeproms[5].address);
    EXPECT_EQ(2, g_astDrvBoardCfg[10].eeproms[3].bus);
}

}  // namespace
