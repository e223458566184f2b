/*
 * The buzzer driver: the relay device's request of the unit's own board, the
 * refusal without the relay device, and no effect on a board without a
 * buzzer. Each case runs in a process of its own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_buzz.h"

namespace {
i32 g_i32RelayFd = 0;
}

/* The relay-output device as the DI/DO driver hands it out. */
i32 DRV_DoFd(void) { return g_i32RelayFd; }

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::string Log() { return ReadBoardFile(DRV_ADP_LOG_PATH); }

class BuzzDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        g_i32RelayFd = 0;
        DRV_CfgResetForTest();   /* the next case reads its own board */
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(BuzzDriverTest, TheUnitsBuzzerNeedsTheRelayDevice)
{
    DRV_BuzzInit();
    EXPECT_NE(std::string::npos, Log().find("init buzz"));
    EXPECT_EQ(-1, DRV_BuzzWrite(0, 1));
    EXPECT_NE(std::string::npos, Log().find("Do not open 0"));
    /* a device that does not know the buzzer request */
    WriteBoardFile("/dev/relay_standin", "");
    g_i32RelayFd = BRD_Open("/dev/relay_standin", O_RDWR, 0);
    ASSERT_GT(g_i32RelayFd, 0);
    EXPECT_EQ(-1, DRV_BuzzWrite(0, 1));
    EXPECT_NE(std::string::npos, Log().find("BUZZ_ZEV31T not exist -1"));
}

TEST_F(BuzzDriverTest, ABoardWithoutABuzzerIgnoresTheWrite)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU02B-MB\n");   /* board index 0 */
    DRV_BuzzInit();
    EXPECT_EQ(0, DRV_BuzzWrite(0, 1));
    /* the debug task logs on its own: only the driver's lines count */
    const std::string log = Log();
    const size_t uFirst = log.find("BuzzDriver[");
    ASSERT_NE(std::string::npos, uFirst);
    EXPECT_NE(std::string::npos, log.find("init buzz", uFirst));
    EXPECT_EQ(std::string::npos, log.find("BuzzDriver[", uFirst + 1)) << log;
}

TEST_F(BuzzDriverTest, BoardOneNamesItsBuzzer)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU11A-MB\n");   /* board index 1 */
    WriteBoardFile("/dev/relay_standin", "");
    g_i32RelayFd = BRD_Open("/dev/relay_standin", O_RDWR, 0);
    DRV_BuzzInit();
    EXPECT_EQ(-1, DRV_BuzzWrite(0, 0));
    EXPECT_NE(std::string::npos, Log().find("BUZZ_KOL6100 not exist -1"));
}

}  // namespace
