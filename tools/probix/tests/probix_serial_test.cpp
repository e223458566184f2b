/*
 * Serial loopback tests against real peers on the board's pseudo-terminals:
 * socat as the north port's loopback plug (an echo of sim/tty/ttyS1) and as
 * the wire between the PSU and south ports (sim/tty/ttyS2 and ttyS5), both
 * ways or one way only; a peer of the test's own that echoes one byte.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "probix.h"
#include "probix_session.h"

using probixtest::Has;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

// Passed as the first word of the argument vector, ahead of the addresses that each test gives.
const char kSocat[] = "/usr/bin/socat";

// The path of the pseudo-terminal a board node links to. readlink adds no terminating null, so the
// string is built from the returned length; a node that cannot be read as a link gives an empty
// string.
std::string Pts(const std::string &node)
{
    char szTarget[256] = {0};
    const ssize_t sLen = readlink(zevtest::HostPath("/sim/tty/" + node).c_str(), szTarget, sizeof(szTarget) - 1);
    return sLen > 0 ? std::string(szTarget, static_cast<size_t>(sLen)) : std::string();
}

/* True once the process holds every one of these terminals open. */
bool Holds(pid_t pid, const std::vector<std::string> &ptys)
{
    // Each entry of /proc/<pid>/fd is a link to what that descriptor has open, so an open terminal
    // shows up as its path. With no names to look for the answer is true.
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    size_t uFound = 0;
    for (const std::string &pty : ptys) {
        DIR *pDir = opendir(dir.c_str());
        // A process that has already gone reads as not holding them, so the caller keeps polling
        // until its own time limit.
        if (pDir == nullptr) {
            return false;
        }
        bool bHeld = false;
        while (dirent *pEntry = readdir(pDir)) {
            char szTarget[256] = {0};
            const std::string link = dir + "/" + pEntry->d_name;
            // The zeroed buffer is one byte longer than the read limit, which keeps szTarget
            // terminated for the comparison. An empty name from Pts can never match, as a link of
            // length 0 is not counted.
            if (readlink(link.c_str(), szTarget, sizeof(szTarget) - 1) > 0 && pty == szTarget) {
                bHeld = true;
            }
        }
        closedir(pDir);
        uFound += bHeld ? 1 : 0;
    }
    return uFound == ptys.size();
}

/* socat between two addresses, joined to the board's terminals before the test goes on. */
class Socat {
public:
    // Starts socat and blocks until it holds the terminals. Without the wait a test could send its
    // pattern before anyone echoes it. A failed wait is recorded but does not stop the test, since
    // a constructor cannot use the ASSERT macros.
    Socat(const std::vector<std::string> &args, const std::vector<std::string> &nodes)
        : m_child([&] {
              std::vector<std::string> all = {kSocat};
              all.insert(all.end(), args.begin(), args.end());
              return all;
          }())
    {
        std::vector<std::string> ptys;
        for (const std::string &node : nodes) {
            ptys.push_back(Pts(node));
        }
        const pid_t pid = m_child.Pid();
        EXPECT_TRUE(zevtest::Eventually([&] { return Holds(pid, ptys); })) << "socat joined";
    }
    // Ends socat with the scope, so the next block of a test can join the same terminals to
    // something else.
    ~Socat() { m_child.Stop(); }

private:
    zevtest::Child m_child;
};

// The rawer option turns off the terminal's line processing and echo, so the bytes cross unchanged
// and none come back by themselves.
std::string Tty(const std::string &node) { return "FILE:" + zevtest::HostPath("/sim/tty/" + node) + ",rawer"; }

class ProbixSerialTest : public ProbixTest {
protected:
    void SetUp() override
    {
        // The base sets the scale to 20, so the slower 5 must be set after it, and before a
        // Session starts its process with this environment.
        ProbixTest::SetUp();
        setenv("ZEV_TIME_SCALE", "5", 1);   /* 50 ms of board time for a pattern to cross a pty through socat */
    }
};

TEST_F(ProbixSerialTest, NorthPortSelfLoop)
{
    Session probix;
    EXPECT_EQ("can not read at:/dev/ttyS1\nprobix north rs232 fail\n", probix.Run("232loopback")) << "no plug";
    {
        // An unnamed PIPE gives back what is written to it, which turns socat into an echo of
        // ttyS1.
        Socat plug({Tty("ttyS1"), "PIPE"}, {"ttyS1"});
        EXPECT_EQ("probix north rs232 ok\n", probix.Run("232loopback"));
        EXPECT_EQ("probix north rs232 ok\n", probix.Run("232loopback")) << "the port held for the next test";
    }
}

TEST_F(ProbixSerialTest, LineSettingsOfTheTests)
{
    struct FrameCase {
        int speed;
        int bits;
        int stop;
        int parity;
        int result;
        u32 u32Speed;   /* as the line then holds it */
        u8 u8Bits;
        u8 u8Stop;
        char cParity;
    };
    // Reading back need not give the letter asked for: 'e' comes back as 'E', and 's' as 'N' with
    // its two stop bits kept.
    const FrameCase cases[] = {
        {9600, 8, 1, 'N', 0, 9600, 8, 1, 'N'},
        {115200, 7, 2, 'e', 0, 115200, 7, 2, 'E'},
        {38400, 8, 1, 'O', 0, 38400, 8, 1, 'O'},
        {4800, 8, 2, 's', 0, 19200, 8, 2, 'N'},    /* 4800 is no speed of the table: the last one stays */
        {19200, 6, 1, 'N', -1, 19200, 8, 1, 'E'},  /* refused: the frame as before */
        {19200, 8, 3, 'N', -1, 19200, 8, 1, 'N'},
        {19200, 8, 1, 'x', -1, 19200, 8, 1, 'N'},
    };
    const int iFd = BRD_SerialOpen("/dev/ttyS3");
    ASSERT_GE(iFd, 0);
    /* a known frame before each case: 19200 8E1 */
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.bits) + static_cast<char>(c.parity));
        ASSERT_EQ(0, set_speed(iFd, 19200));
        ASSERT_EQ(0, set_Parity(iFd, 8, 1, 'E'));
        ASSERT_EQ(0, set_speed(iFd, c.speed));
        EXPECT_EQ(c.result, set_Parity(iFd, c.bits, c.stop, c.parity));
        BrdSerialLine stLine{};
        // The settings are read back by the port's path, not through iFd.
        ASSERT_EQ(0, BRD_SerialLineGet("/dev/ttyS3", &stLine));
        EXPECT_EQ(c.u32Speed, stLine.u32Speed);
        // For a refused frame only speed and parity are compared, and parity against the known
        // frame, not the row. With {19200, 8, 3, 'N'} the three stop bits give -1 and the 'E' set
        // just before remains.
        if (c.result == 0) {
            EXPECT_EQ(c.u8Bits, stLine.u8DataBits);
            EXPECT_EQ(c.u8Stop, stLine.u8StopBits);
            EXPECT_EQ(c.cParity, stLine.cParity);
            EXPECT_EQ(1, stLine.u8Raw);
            // With VMIN 0 a read can return without a byte, so a silent line does not hold its
            // reader for ever.
            EXPECT_EQ(0, stLine.u8Vmin);
        } else {
            EXPECT_EQ('E', stLine.cParity) << "a refused frame is not applied";
        }
    }
    EXPECT_EQ(0, BRD_SerialClose(iFd));
}

TEST_F(ProbixSerialTest, PsuAndSouthPortsWiredBothWaysOrOneWay)
{
    Session probix;
    // The message names the port that received nothing. With no wire the first leg, into ttyS5,
    // already fails.
    EXPECT_EQ("can not read data in  /dev/ttyS5\n  probix s_p485 fail\n", probix.Run("s_p485loopback"));
    {
        Socat wire({Tty("ttyS2"), Tty("ttyS5")}, {"ttyS2", "ttyS5"});
        EXPECT_EQ("  probix s_p485 ok\n", probix.Run("s_p485loopback"));
        EXPECT_EQ("can not read data in  /dev/ttyS1\n  probix n_s485 fail\n", probix.Run("n_s485loopback"))
            << "the north port is not on this wire";
    }
    {
        // With -u socat copies only from its first address to its second: the leg from ttyS2 to
        // ttyS5 passes and the way back fails, so the message now names ttyS2.
        Socat oneWay({"-u", Tty("ttyS2"), Tty("ttyS5")}, {"ttyS2", "ttyS5"});
        EXPECT_EQ("can not read data in /dev/ttyS2\n  probix s_p485 fail\n", probix.Run("s_p485loopback"));
    }
    {
        Socat wire({Tty("ttyS5"), Tty("ttyS1")}, {"ttyS5", "ttyS1"});
        EXPECT_EQ("  probix n_s485 ok\n", probix.Run("n_s485loopback"));
    }
}

TEST_F(ProbixSerialTest, APlugThatEchoesOneByte)
{
    Session probix;
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int iFd = open(Pts("ttyS1").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(iFd, 0);
    std::atomic<bool> bStop{false};
    std::thread echo([&] {
        while (!bStop) {
            pollfd stPoll{iFd, POLLIN, 0};
            // The 20 ms limit lets the loop look at bStop again when no data comes; an endless
            // poll would hang the join below.
            if (poll(&stPoll, 1, 20) == 1) {
                char acBuf[16];
                // Whatever number of bytes one read takes, a single byte goes back, so the handler
                // gets an answer shorter than its pattern.
                if (read(iFd, acBuf, sizeof(acBuf)) > 0) {
                    (void)!write(iFd, acBuf, 1);
                }
            }
        }
    });
    EXPECT_EQ("the length of write data is diffrent with read data\nprobix north rs232 fail\n",
              probix.Run("232loopback"));
    // The order matters: the thread uses iFd until it has been joined, so the descriptor is closed
    // last.
    bStop = true;
    echo.join();
    close(iFd);
}

}  // namespace
