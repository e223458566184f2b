/*
 * Secure-shell control on the simulated board: the configuration variants,
 * the marker copy and the restart of the board's own sshd stand-in, and the
 * refusals that touch nothing. Each case runs in a process of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_ssl.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;

const char kYes[] = "PermitRootLogin yes";
const char kNo[] = "PermitRootLogin no";

size_t Starts()
{
    const std::string log = ReadBoardFile("/sim/sshd.log");
    size_t n = 0;
    for (size_t pos = log.find("sshd started"); pos != std::string::npos; pos = log.find("sshd started", pos + 1)) {
        ++n;
    }
    return n;
}

bool WaitStarts(size_t uWanted)
{
    for (int i = 0; i < 500 && Starts() < uWanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Starts() == uWanted;
}

/* The pids the board shell's pidof finds for sshd. */
std::string SshdPids()
{
    FILE *pPipe = BRD_Popen("pidof sshd", "r");
    if (pPipe == nullptr) {
        return "";
    }
    char szLine[256] = {0};
    if (fgets(szLine, sizeof(szLine), pPipe) == nullptr) {
        szLine[0] = '\0';
    }
    BRD_Pclose(pPipe);
    std::string pids(szLine);
    return pids.substr(0, pids.find('\n'));
}

class SslDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        BRD_System("kill -9 `pidof sshd`");
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(SslDriverTest, ForbiddingAndAllowingSwapTheConfigurationAndRestartTheServer)
{
    const u32 u32Forbid = 0;
    ASSERT_EQ(0, DRV_SslCtl(SSH0_ID, 0, &u32Forbid));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_SSL_CONFIG).find(kNo));
    EXPECT_TRUE(BoardFileExists(DRV_SSL_MARKER));
    EXPECT_EQ(0u, DRV_SslRootLoginAllowed());
    ASSERT_TRUE(WaitStarts(1));
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/sshd.log").find(std::string("started: ") + kNo));
    const std::string firstPid = SshdPids();
    ASSERT_FALSE(firstPid.empty());
    EXPECT_EQ(std::string::npos, firstPid.find(' ')) << "one server";

    const u32 u32Allow = 1;
    ASSERT_EQ(0, DRV_SslCtl(SSH0_ID, 0, &u32Allow));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_SSL_CONFIG).find(kYes));
    EXPECT_FALSE(BoardFileExists(DRV_SSL_MARKER));
    EXPECT_EQ(1u, DRV_SslRootLoginAllowed());
    ASSERT_TRUE(WaitStarts(2));
    const std::string secondPid = SshdPids();
    EXPECT_FALSE(secondPid.empty());
    EXPECT_NE(firstPid, secondPid) << "the first server was ended";
    EXPECT_EQ(std::string::npos, secondPid.find(' ')) << "one server";
}

TEST_F(SslDriverTest, AllowingWithoutAMarkerStillInstallsAndRestarts)
{
    ASSERT_FALSE(BoardFileExists(DRV_SSL_MARKER));
    const u32 u32Allow = 1;
    EXPECT_EQ(0, DRV_SslCtl(SSH0_ID, 0, &u32Allow));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_SSL_CONFIG).find(kYes));
    EXPECT_TRUE(WaitStarts(1));
}

TEST_F(SslDriverTest, RefusalsTouchNothing)
{
    const std::string config = ReadBoardFile(DRV_SSL_CONFIG);
    const u32 u32Two = 2, u32Forbid = 0;
    EXPECT_EQ(-1, DRV_SslCtl(SSH0_ID, 0, &u32Two));
    EXPECT_EQ(-1, DRV_SslCtl(SSH0_ID, 1, &u32Forbid));
    EXPECT_EQ(-1, DRV_SslCtl(ETH0_ID, 0, &u32Forbid));
    EXPECT_EQ(-1, DRV_SslCtl(SSH0_ID, 0, nullptr));
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find("*pu32Arg = 2 err"));
    EXPECT_NE(std::string::npos, log.find("u16SshId = b900 err!"));
    EXPECT_NE(std::string::npos, log.find("u16SshId = bd00 err!"));
    EXPECT_EQ(config, ReadBoardFile(DRV_SSL_CONFIG));
    EXPECT_FALSE(BoardFileExists(DRV_SSL_MARKER));
    EXPECT_FALSE(BoardFileExists("/sim/sshd.log"));
}

}  // namespace
