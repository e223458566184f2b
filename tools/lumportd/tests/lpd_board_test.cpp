/*
 * lumportd on the simulated board, end to end: the program installed as
 * /usr/ko/lumportd on a fresh board, the test as the unit on the board's
 * ttySV lines, devsim's io-board devices as the I/O boards on can1 (its
 * trace shows the exact frames). Each test stops the daemons it started,
 * by process id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "devsim.h"
#include "eventually.h"
#include "log_lines.h"
#include "text_pattern.h"

namespace {

constexpr const char *kProgram = "/usr/ko/lumportd";
constexpr const char *kOut = "/sim/lumportd.out";

size_t CountOf(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

bool Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t at = line.rfind(") ");
    return at != std::string::npos && line[at + 2] != 'Z' && line[at + 2] != 'X';
}

class LpdBoardTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        const std::string host = zevtest::HostPath(kProgram);
        std::ifstream in(std::string(ZEV_BIN_DIR) + "/lumportd", std::ios::binary);
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        ASSERT_EQ(0, chmod(host.c_str(), 0755));
    }
    void TearDown() override
    {
        m_pSim.reset();
        for (pid_t pid : m_started) {
            kill(pid, SIGKILL);
            zevtest::WaitChild(pid, 10000);
        }
        for (pid_t pid : m_detached) {
            kill(pid, SIGKILL);
            zevtest::Eventually([pid] { return !Alive(pid); }, 10000);
        }
        for (int iFd : m_lines) {
            BRD_SerialClose(iFd);
        }
        zevtest::BoardTest::TearDown();
    }

    std::vector<std::string> Env(unsigned uScale) const
    {
        std::vector<std::string> env;
        for (char **pp = environ; *pp != nullptr; ++pp) {
            const std::string var = *pp;
            if (var.compare(0, 15, "ZEV_BOARD_ROOT=") != 0 && var.compare(0, 15, "ZEV_TIME_SCALE=") != 0) {
                env.push_back(var);
            }
        }
        env.push_back("ZEV_BOARD_ROOT=" + m_strRoot);
        env.push_back("ZEV_TIME_SCALE=" + std::to_string(uScale));
        return env;
    }
    /* The daemon with its output in the board file kOut. */
    pid_t Start(const std::string &arg, unsigned uScale, const char *pszOut = kOut)
    {
        const std::string script = arg.empty() ? "exec \"$0\" > \"$1\" 2>&1" : "exec \"$0\" " + arg + " > \"$1\" 2>&1";
        const pid_t pid = zevtest::SpawnChild("/bin/sh", {"sh", "-c", script, zevtest::HostPath(kProgram),
                                                          zevtest::HostPath(pszOut)},
                                              Env(uScale));
        EXPECT_GT(pid, 0);
        m_started.push_back(pid);
        return pid;
    }
    /* Waits for a daemon this test started to end; it is no child to stop then. */
    int WaitStarted(pid_t pid, int iTimeoutMs)
    {
        const int iStatus = zevtest::WaitChild(pid, iTimeoutMs);
        m_started.erase(std::remove(m_started.begin(), m_started.end(), pid), m_started.end());
        return iStatus;
    }
    static std::string Out() { return zevtest::ReadBoardFile(kOut); }
    /* The output's whole lines: a last line still being written is left out. */
    static std::string WholeOut() { return zevtest::WholeLines(Out()); }
    bool OutHas(const std::string &text, size_t uTimes = 1) const
    {
        return zevtest::Eventually([&] { return CountOf(Out(), text) >= uTimes; }, 30000);
    }
    int OpenLine(const char *pszNode)
    {
        const int iFd = BRD_SerialOpen(pszNode);
        EXPECT_GE(iFd, 0) << pszNode;
        m_lines.push_back(iFd);
        return iFd;
    }
    std::string ReadLine(int iFd, size_t uWant)
    {
        std::string got;
        zevtest::Eventually([&] {
            char buf[64];
            const ssize_t n = BRD_SerialRead(iFd, buf, sizeof(buf));
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
            }
            return got.size() >= uWant;
        });
        return got;
    }
    bool TraceHas(const std::string &text) const
    {
        for (const std::string &line : m_pSim->Trace()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<pid_t> m_started;
    std::vector<pid_t> m_detached;
    std::vector<int> m_lines;
    std::unique_ptr<devsim::Simulator> m_pSim;
};

TEST_F(LpdBoardTest, FramesBetweenTheUnitsPortsAndTheBoards)
{
    const int iSv3 = OpenLine("/dev/ttySV3");
    const int iSv4 = OpenLine("/dev/ttySV4");
    const int iSv0 = OpenLine("/dev/ttySV0");
    const int iSv6 = OpenLine("/dev/ttySV6");
    const pid_t pid = Start("-d", 10);
    /* the settings item of each port's opening finds no board yet */
    ASSERT_TRUE(OutHas("disconn,QmbPortNum = 8")) << Out();

    m_pSim.reset(new devsim::Simulator(zevtest::HostPath("/sim/devsim.trace")));
    std::string error;
    ASSERT_TRUE(m_pSim->Add("io-board@can1:120", &error)) << error;            /* 0x78: board 1 */
    ASSERT_TRUE(m_pSim->Add("io-board@can1:121,proto=50", &error)) << error;   /* 0x79, another protocol */
    ASSERT_TRUE(m_pSim->Start(&error)) << error;
    ASSERT_TRUE(OutHas("CFp_CanToSer_Heartbeat: quit succeed DstAddr = 0X78 BoardId =1")) << Out();
    ASSERT_TRUE(OutHas("no me data")) << Out();

    /* the unit sets 9600 8N1 on ttySV3 (board 1, port 0) and writes 8 characters */
    struct termios tio {};
    tio.c_cflag = B9600 | CS8 | CREAD | CLOCAL;
    ASSERT_EQ(0, BRD_SerialSetAttr(iSv3, &tio));
    ASSERT_EQ(8, BRD_SerialWrite(iSv3, "ABCDEFGH", 8));
    size_t uAt = 0;
    ASSERT_TRUE(m_pSim->WaitTrace("can1 U 19F8E0FE 8 0000002580080001", 0, 30000, &uAt)) << Out();
    ASSERT_TRUE(m_pSim->WaitTrace("can1 U 19F8E1FF 8 0041424344454647", uAt + 1, 30000, &uAt));
    ASSERT_TRUE(m_pSim->WaitTrace("can1 U 19F8E1FE 2 0048", uAt + 1, 30000, &uAt));
    EXPECT_EQ("000000258008000141424344454647" "48",
              m_pSim->Get("can1:120", "settings0") + m_pSim->Get("can1:120", "data0"));

    /* board 1's port 1 received "hi": it reaches the unit on ttySV4 */
    ASSERT_TRUE(m_pSim->Set("can1:120", "send", "1:6869", &error)) << error;
    ASSERT_TRUE(m_pSim->WaitTrace("can1 D 19F8E17E 3 016869", 0, 30000));
    EXPECT_EQ("hi", ReadLine(iSv4, 2));

    /* board 0 gets nothing before its heartbeat */
    ASSERT_EQ(1, BRD_SerialWrite(iSv0, "x", 1));
    ASSERT_TRUE(OutHas("disconn,QmbPortNum = 0", 2)) << Out();
    ASSERT_TRUE(m_pSim->Add("io-board@can1:5", &error)) << error;
    ASSERT_TRUE(OutHas("DstAddr = 0X5 BoardId =0")) << Out();
    ASSERT_EQ(1, BRD_SerialWrite(iSv0, "y", 1));
    ASSERT_TRUE(m_pSim->WaitTrace("can1 U 1985E1FE 2 4079", 0, 30000)) << "space parity of the opening, port 0";
    EXPECT_FALSE(TraceHas("1985E1FE 2 4078")) << "the character written before the heartbeat was dropped";

    /* a heartbeat of protocol 50 connects nothing */
    ASSERT_EQ(1, BRD_SerialWrite(iSv6, "z", 1));
    ASSERT_TRUE(OutHas("disconn,QmbPortNum = 6", 2)) << Out();
    EXPECT_FALSE(TraceHas("can1 U 19F9")) << "board 2 is not connected";

    /* a second daemon leaves the first alone */
    const pid_t second = Start("-d", 10, "/sim/lumportd.second");
    EXPECT_EQ(0, WaitStarted(second, 20000));
    EXPECT_TRUE(Alive(pid));
    /* it said so only through its log, whose level is not set yet: nothing */
    EXPECT_EQ("", zevtest::ReadBoardFile("/sim/lumportd.second"));
}

TEST_F(LpdBoardTest, SilentBusIsRestartedEveryTwelveSeconds)
{
    /* at scale 10 a board second is 100 ms of host time: a loaded host that holds the daemon's
     * thread back a few tens of milliseconds does not make a gap of 15 */
    Start("-d", 10);
    /* the time ends a restart's line: the lines are judged once whole */
    ASSERT_TRUE(zevtest::Eventually(
        [] { return CountOf(WholeOut(), "can_exception_check: reboot can1, time is : ") >= 2; }, 30000))
        << Out();
    const std::string out = WholeOut();
    EXPECT_GE(CountOf(out, "ResetCan1: reboot can1"), 2u);
    const zevtest::TextPattern kLine(R"(reboot can1, time is : (\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d))");
    std::vector<long> seconds;
    for (const zevtest::PatternGroups &m : kLine.FindAll(out)) {
        seconds.push_back(std::stol(m[4]) * 3600 + std::stol(m[5]) * 60 + std::stol(m[6]));
    }
    ASSERT_GE(seconds.size(), 2u);
    const long lGap = (seconds[1] - seconds[0] + 86400) % 86400;
    /* whole seconds stamped when each line is written: the gap's seconds are whole ones, and a delay in
     * writing the first line is one more */
    EXPECT_GE(lGap, 11) << "board seconds between two restarts";
    EXPECT_LE(lGap, 14);
}

TEST_F(LpdBoardTest, DetachedDaemonLogsToItsFileAndSignalsSwitchTheLevel)
{
    const pid_t parent = Start("", 50, "/sim/lumportd.parent");
    ASSERT_EQ(0, WaitStarted(parent, 20000)) << "the parent ends with status 0";
    const std::string said = zevtest::ReadBoardFile("/sim/lumportd.parent");
    zevtest::PatternGroups m;
    ASSERT_TRUE(zevtest::FindsPattern(said, R"(Child Process ID is (\d+))", &m)) << said;
    const pid_t daemon = static_cast<pid_t>(std::stol(m[1]));
    m_detached.push_back(daemon);
    ASSERT_TRUE(zevtest::Eventually([&] {
        return zevtest::ReadBoardFile("/sim/syslog").find("FrameParseDispense[" + std::to_string(daemon) +
                                                          "]: daemon_init: quit") != std::string::npos;
    }));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/procs").find(std::to_string(daemon) + " "));

    /* level 3: the restarts of the silent bus are release lines, the frames' debug lines are not written */
    const int iBus = BRD_CanJoin(nullptr, 1);
    ASSERT_GE(iBus, 0);
    const unsigned char kHeartbeat[16] = {0x7E, 0xE2, 0xF8, 0x99, 1, 0, 0, 0, 1};
    auto Log = [] { return zevtest::ReadBoardFile("/tmp/lumportd.log"); };
    /* what the log got from offset uFrom on, also when the daemon moved it aside (to lumportd.tmp)
     * at its size limit meanwhile */
    auto LogSince = [&Log](size_t uFrom) {
        const std::string now = Log();
        if (now.size() >= uFrom) {
            return now.substr(uFrom);
        }
        const std::string moved = zevtest::ReadBoardFile("/tmp/lumportd.tmp");
        return (moved.size() >= uFrom ? moved.substr(uFrom) : std::string()) + now;
    };
    ASSERT_TRUE(zevtest::Eventually([&] { return Log().find("reboot can1") != std::string::npos; })) << Log();
    BRD_CanSend(iBus, kHeartbeat, sizeof(kHeartbeat));
    ASSERT_TRUE(zevtest::Eventually([&] { return CountOf(Log(), "ResetCan1: reboot can1") >= 2; })) << Log();
    EXPECT_EQ(std::string::npos, Log().find("CanToCom")) << Log();

    ASSERT_EQ(0, kill(daemon, SIGUSR2));
    /* a heartbeat each 20 ms until one is logged: each writes a few debug lines, and a flood would
     * fill the log to its size limit, where the daemon moves it aside */
    ASSERT_TRUE(zevtest::Eventually([&] {
        BRD_CanSend(iBus, kHeartbeat, sizeof(kHeartbeat));
        return Log().find("CFp_CanToSer_Heartbeat: quit succeed DstAddr = 0X78") != std::string::npos;
    }, zevtest::kEventuallyLimitMs, 20)) << "after signal 12 the debug lines";

    ASSERT_EQ(0, kill(daemon, SIGUSR1));
    /* after signal 10 a frame leaves no debug line: the restart that follows is the next line */
    std::string before;
    ASSERT_TRUE(zevtest::Eventually([&] {
        before = Log();
        const size_t n = CountOf(before, "ResetCan1: reboot can1");
        return zevtest::Eventually([&] { return CountOf(Log(), "ResetCan1: reboot can1") > n; }, 5000);
    }));
    const size_t uFrom = Log().size();
    const size_t uRestarts = CountOf(Log(), "ResetCan1: reboot can1");
    BRD_CanSend(iBus, kHeartbeat, sizeof(kHeartbeat));
    ASSERT_TRUE(zevtest::Eventually([&] { return CountOf(Log(), "ResetCan1: reboot can1") > uRestarts; })) << Log();
    const std::string after = LogSince(uFrom);
    EXPECT_EQ(std::string::npos, after.find("CanToCom")) << after;
    EXPECT_NE(std::string::npos, after.find("reboot can1")) << after;
    BRD_CanClose(iBus);
}

TEST_F(LpdBoardTest, VersionAndHelp)
{
    zevtest::Child version({zevtest::HostPath(kProgram), "-v"});
    const std::string out = version.All(10000);
    EXPECT_EQ(0u, out.find("version: 1.07\ncompile time:")) << out;
    EXPECT_TRUE(zevtest::FindsPattern(out, R"(compile time:\w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\n$)")) << out;
    zevtest::Child help({zevtest::HostPath(kProgram), "-h"});
    EXPECT_EQ("description: open log trace\n"
              "kill -12 `pidof lumportd` \n\n"
              "description: watch log trace\n"
              "tail -f /tmp/lumportd.log \n\n"
              "description: close log trace\n"
              "kill -10 `pidof lumportd` \n\n"
              "description: see software version\n"
              "/home/driver-module/lumportd -v \n\n",
              help.All(10000));
}

TEST_F(LpdBoardTest, WithoutTheModuleNoPortOpensAndTheDaemonRuns)
{
    zevtest::WriteBoardFile("/sim/dev/lumport", "absent 1\n");
    const pid_t pid = Start("-d", 50);
    ASSERT_TRUE(OutHas("Thread_RwCan: enter")) << Out();
    EXPECT_EQ(9u, CountOf(Out(), "ComOpenSet: fail.-1 == m_port"));
    EXPECT_EQ(9u, CountOf(Out(), "CRwS_Init: fail. m_fdArray[i] =-1"));
    EXPECT_TRUE(Alive(pid));
}

}  // namespace
