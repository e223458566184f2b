/*
 * canbus: the text form of frames, and the tool on a board's bus beside a
 * member of the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "board.h"
#include "board_fixture.h"
#include "canbus_text.h"
#include "child_process.h"

namespace {

// Checks the text form against a table of good and bad frames, then runs the built tool as a child
// process on the test board's bus. Frame builds the expected 16 bytes by hand, so the parser is
// not measured against itself. The tool test joins the bus as a member of its own and counts
// members to learn when a child has joined or left.
std::vector<u8> Frame(u32 u32Id, std::vector<u8> data)
{
    std::vector<u8> f(16, 0);
    memcpy(f.data(), &u32Id, 4);
    f[4] = static_cast<u8>(data.size());
    std::copy(data.begin(), data.end(), f.begin() + 8);
    return f;
}

TEST(CanbusText, ParseTable)
{
    struct Case {
        const char *pszText;
        bool bOk;
        std::vector<u8> frame;
    };
    // Extended identifiers carry the flag in the expected value: 0x1FFF1200 | 0x80000000 is
    // 0x9FFF1200, while the standard 0x123 stays as it is.
    const Case kCases[] = {
        {"1FFF1200#10FF090000000001", true, Frame(0x9FFF1200u, {0x10, 0xFF, 0x09, 0, 0, 0, 0, 0x01})},
        {"123#", true, Frame(0x123u, {})},
        {"00000601#11.22.33", true, Frame(0x80000601u, {0x11, 0x22, 0x33})},
        {"1fff1200#aa", true, Frame(0x9FFF1200u, {0xAA})},
        {"2FFF1200#00", false, {}},           /* more than 29 bits */
        {"800#00", false, {}},                /* more than 11 bits */
        {"12#00", false, {}},
        {"1FFF1200#0", false, {}},            /* half a byte */
        {"1FFF1200#000000000000000000", false, {}},   /* nine bytes */
        {"1FFF12G0#00", false, {}},
        {"", false, {}},
    };
    for (const Case &c : kCases) {
        u8 au8[16];
        ASSERT_EQ(c.bOk, CANBUS_Parse(c.pszText, au8)) << c.pszText;
        if (c.bOk) {
            EXPECT_EQ(c.frame, std::vector<u8>(au8, au8 + 16)) << c.pszText;
        }
    }
    const std::vector<u8> f = Frame(0x9FFF1200u, {0x10, 0xFF, 0x09});
    EXPECT_EQ("  can0  1FFF1200   [3]  10 FF 09", CANBUS_Format("can0", f.data()));
    const std::vector<u8> s = Frame(0x123u, {});
    EXPECT_EQ("  can1  123   [0] ", CANBUS_Format("can1", s.data()));
}

class CanbusToolTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        // The child inherits this variable and finds the board through it; m_strRoot is read only
        // after the base SetUp has run.
        setenv("ZEV_BOARD_ROOT", m_strRoot.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZEV_BOARD_ROOT");
        zevtest::BoardTest::TearDown();
    }
    static std::string Tool() { return std::string(ZEV_BIN_DIR) + "/canbus"; }
    size_t Members()
    {
        // Each directory entry without a leading dot counts as one member; a directory that cannot
        // be opened counts as none.
        size_t n = 0;
        DIR *pDir = opendir(zevtest::HostPath("/sim/can/can0").c_str());
        while (dirent *pEnt = (pDir != nullptr) ? readdir(pDir) : nullptr) {
            n += (pEnt->d_name[0] != '.') ? 1 : 0;
        }
        if (pDir != nullptr) {
            closedir(pDir);
        }
        return n;
    }
};

TEST_F(CanbusToolTest, SendsAndDumpsFramesOnTheBus)
{
    // Joining before the sender starts keeps its first frame from being missed. Index 0 is the bus
    // the tool calls can0.
    int iFd = BRD_CanJoin(nullptr, 0);
    ASSERT_GE(iFd, 0);
    pid_t send = zevtest::SpawnChild(Tool(), {Tool(), "send", "can0", "1FFF1200#10FF090000000001", "123#AB"});
    ASSERT_GT(send, 0);
    pollfd stPoll{iFd, POLLIN, 0};
    u8 au8[16];
    // The poll bounds the wait to five seconds, so a silent sender fails the test instead of
    // blocking recv.
    ASSERT_EQ(1, poll(&stPoll, 1, 5000));
    ASSERT_EQ(16, recv(iFd, au8, sizeof(au8), 0));
    EXPECT_EQ(Frame(0x9FFF1200u, {0x10, 0xFF, 0x09, 0, 0, 0, 0, 0x01}), std::vector<u8>(au8, au8 + 16));
    ASSERT_EQ(1, poll(&stPoll, 1, 5000));
    ASSERT_EQ(16, recv(iFd, au8, sizeof(au8), 0));
    EXPECT_EQ(Frame(0x123u, {0xAB}), std::vector<u8>(au8, au8 + 16));
    int iStatus = zevtest::WaitChild(send, 5000);
    ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    EXPECT_EQ(1u, Members()) << "the sender has left the bus";

    zevtest::Child dump({Tool(), "dump", "can0", "1"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The dump hears only what is sent after it joins, so the frame waits until a second member
    // shows up.
    while (Members() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<u8> f = Frame(0x90850102u, {0x01, 0x02});
    ASSERT_EQ(16, BRD_CanSend(iFd, f.data(), f.size()));
    EXPECT_EQ("  can0  10850102   [2]  01 02", dump.Line(5000));
    BRD_CanClose(iFd);
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // With the test's own socket closed, the count reaches zero only once the dump has left as
    // well.
    while (Members() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(0u, Members()) << "the dump ends after its count and leaves no member behind";
}

}  // namespace
