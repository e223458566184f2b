/*
 * The adapter debug queue against a real diagnostic tool (python3-sysv-ipc):
 * every command with its exact replies, one fragment per reply with its NUL;
 * a queue open to others or owned by another user is never used. The
 * adapter log, its rotation and the trace rings are checked here too.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board_fixture.h"
#include "unit_runner.h"
#include "drv_adapter.h"
#include "drv_adp_debug.h"
#include "source_tree.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;

std::string ToolPath()
{
    return zevtest::SourceFile("drivers/adapterdebug/tests/adp_debug_tool.py");
}

std::string Json(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        char sz[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x80) {
            snprintf(sz, sizeof(sz), "\\u%04x", c);
            out += sz;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

/* Runs the tool on the board's debug queue; its output lines, or a failure. With counts, the tool waits for
 * each command's count of reply fragments before its quiet time: a busy host may stall the unit within a reply. */
std::vector<std::string> RunTool(const std::string &mode, int iOwner, const std::vector<std::string> &commands,
                                 double dQuiet = 0.4, const std::string &varDir = "",
                                 const zevtest::UnitRun *pUnit = nullptr, double dTakeLimit = 30.0,
                                 const std::vector<size_t> &counts = {})
{
    /* the quiet time counts once the unit has taken a command, which it may do late on a busy host
     * (up to dTakeLimit seconds) or never, from a queue it refuses */
    std::vector<std::string> args = {"/usr/bin/python3", ToolPath(), varDir.empty() ? zevtest::HostPath("/var/") : varDir, mode,
                                     std::to_string(iOwner), std::to_string(dQuiet), std::to_string(dTakeLimit)};
    for (size_t i = 0; i < commands.size(); ++i) {
        args.push_back(i < counts.size() ? "[" + Json(commands[i]) + ", " + std::to_string(counts[i]) + "]"
                                         : Json(commands[i]));
    }
    int aiPipe[2];
    if (pipe2(aiPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        /* the tool meets a running unit's queue in the unit's own namespaces */
        if (pUnit != nullptr && pUnit->Namespaced() && !pUnit->EnterUnitNamespaces()) {
            _exit(126);
        }
        dup2(aiPipe[1], STDOUT_FILENO);
        std::vector<char *> argv;
        for (std::string &a : args) {
            argv.push_back(&a[0]);
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(aiPipe[1]);
    std::string output;
    /* the tool ends by itself: each command within its take limit and quiet time */
    const int kLimitMs = 600000;
    for (int iWaited = 0; iWaited < kLimitMs;) {
        pollfd stPoll{aiPipe[0], POLLIN, 0};
        int iRet = poll(&stPoll, 1, 100);
        iWaited += 100;
        if (iRet <= 0) {
            continue;
        }
        char buf[4096];
        ssize_t got = read(aiPipe[0], buf, sizeof(buf));
        if (got <= 0) {
            break;
        }
        output.append(buf, static_cast<size_t>(got));
    }
    close(aiPipe[0]);
    kill(pid, SIGKILL);
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "the tool failed:\n" << output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(commands.size(), lines.size()) << output;
    return lines;
}

/* "<fragments> <nul> <json>" expected for replies given fragment by fragment. */
std::string Expect(const std::vector<std::string> &fragments)
{
    std::string joined;
    for (const std::string &f : fragments) {
        joined += f;
    }
    return std::to_string(fragments.size()) + (fragments.empty() ? " 1 " : " 1 ") + Json(joined);
}

const std::vector<std::string> kHelp = {"?          : = help\n", "help       : Show cmd list\n",
                                        "print      : print variable\n", "trace      : trace task's track\n"};

std::vector<std::string> TraceReply(const char *pszName, int iNext, const std::vector<std::pair<int, int>> &entries)
{
    std::vector<std::string> out = {std::string(pszName) + " cnt = " + std::to_string(iNext)};
    for (int i = 0; i < 128; ++i) {
        if (i % 10 == 0) {
            char sz[16];
            snprintf(sz, sizeof(sz), "\n%.3d: ", i);
            out.push_back(sz);
        }
        char sz[32];
        int iTag = (i < static_cast<int>(entries.size())) ? entries[i].first : 0;
        int iValue = (i < static_cast<int>(entries.size())) ? entries[i].second : 0;
        snprintf(sz, sizeof(sz), "%d/%x ", iTag, static_cast<unsigned>(iValue));
        out.push_back(sz);
    }
    out.push_back("\n");
    return out;
}

/* bytes the print command dumps in a test */
const unsigned char kPattern[20] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x02, 0x03, 0x10, 0x20,
                                    0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xFF, 0x7F};

class AdapterDebugTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_CfgResetForTest();   /* the debug task leaves this board's queue */
        DRV_AdpTraceResetForTest();
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(AdapterDebugTest, EveryCommandAnswersWithItsExactFragments)
{
    ASSERT_EQ(0, DRV_CfgInit());
    DRV_AdpTrace(DRV_TRACE_KEY, 721, 0x1F);
    DRV_AdpTrace(DRV_TRACE_KEY, 744, -1);

    char szAddr[32];
    snprintf(szAddr, sizeof(szAddr), "%lx", reinterpret_cast<unsigned long>(kPattern));
    char szRange[64];
    snprintf(szRange, sizeof(szRange), "0x%.8lx ~ 0x%.8lx", reinterpret_cast<unsigned long>(kPattern),
             reinterpret_cast<unsigned long>(kPattern) + 20);
    std::vector<std::string> dump = {szRange};
    for (int i = 0; i < 20; ++i) {
        if (i % 16 == 0) {
            char sz[32];
            snprintf(sz, sizeof(sz), "\n0x%.8lx: ", reinterpret_cast<unsigned long>(kPattern) + i);
            dump.push_back(sz);
        }
        char sz[8];
        snprintf(sz, sizeof(sz), "%.2x ", kPattern[i]);
        dump.push_back(sz);
    }
    dump.push_back("\n");

    struct Case {
        std::string command;
        std::vector<std::string> replies;
    };
    const std::vector<Case> cases = {
        {"\x1b[A\n", {}},   /* cursor-up as the first line repeats an empty line */
        {"help\n", kHelp},
        {"?\n", kHelp},
        {"\n", {}},         /* shorter than 2 characters */
        {"foo bar\n", {"Invalid command:foo\n"}},
        {"print\n", {"use: print para1 para2\n", "para1 : addr(0x)\n", "para2 : len(0x)\n"}},
        {"print 0 10\n", {"addr>0, and len>0\n"}},
        {"print 10 0\n", {"addr>0, and len>0\n"}},
        {"print " + std::string(szAddr) + " 14\n", dump},
        {"print 10 10\n", {"0x00000010 ~ 0x00000020 is not readable\n"}},
        {"trace\n", {"use: trace para1\n", "para1 : 0 uart, 1 can, 2 usb, 3 key\n"}},
        {"trace 4\n", {"model = 4\n"}},
        {"\x1b[A\n", {"model = 4\n"}},
        {"trace -1\n", {"model = -1\n"}},
        {"trace 1\n", TraceReply("can", 0, {})},
        {"  trace  3   x  y    z\n", TraceReply("key", 2, {{721, 0x1F}, {744, -1}})},
    };
    std::vector<std::string> commands;
    std::vector<size_t> counts;
    for (const Case &c : cases) {
        commands.push_back(c.command);
        counts.push_back(c.replies.size());
    }
    std::vector<std::string> lines = RunTool("600", -1, commands, 0.4, "", nullptr, 30.0, counts);
    ASSERT_EQ(cases.size(), lines.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Expect(cases[i].replies), lines[i]) << "command " << Json(cases[i].command);
    }
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find(" adapterdebug[")) << log;
    EXPECT_NE(std::string::npos, log.find("] cmd->:help\n"));
    EXPECT_NE(std::string::npos, log.find("] cmd->:foo bar\nInvalid command:foo\n")) << "replies follow without a source";
}

TEST_F(AdapterDebugTest, AQueueOpenToOthersOrOwnedByAnotherUserIsNotUsed)
{
    ASSERT_EQ(0, DRV_CfgInit());
    for (const auto &queue : {std::make_pair(std::string("666"), -1), std::make_pair(std::string("640"), -1),
                              std::make_pair(std::string("600"), 65534)}) {
        std::vector<std::string> lines = RunTool(queue.first, queue.second, {"help\n"}, 1.0, "", nullptr, 1.0);
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(Expect({}), lines[0]) << "mode " << queue.first << " owner " << queue.second;
    }
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find("mode 666")) << log;
    EXPECT_NE(std::string::npos, log.find("owner 65534 mode 600")) << log;
    EXPECT_EQ(std::string::npos, log.find("cmd->:")) << "no command was taken from a refused queue";
    /* the unit's own queue is then used */
    std::vector<std::string> lines = RunTool("600", -1, {"help\n"}, 0.4, "", nullptr, 30.0, {kHelp.size()});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(Expect(kHelp), lines[0]);
}

TEST_F(AdapterDebugTest, LogEntriesCarrySourceAndTagAndTheLogMovesAtItsLimit)
{
    DRV_AdpLog("UartDriver", 42, "%s", std::string(150, 'x').c_str());
    std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    size_t at = log.find(" UartDriver[42] ");
    ASSERT_NE(std::string::npos, at) << log;
    EXPECT_EQ(std::string(99, 'x') + "\n", log.substr(at + 16)) << "the message is cut at 99 characters";

    std::string filler(DRV_ADP_LOG_LIMIT - log.size() - 10, 'y');
    zevtest::WriteBoardFile(DRV_ADP_LOG_PATH, log + filler);
    DRV_AdpLog("lumport", 1, "before");   /* reaches the limit */
    EXPECT_FALSE(zevtest::BoardFileExists(DRV_ADP_LOG_PATH));
    ASSERT_TRUE(zevtest::BoardFileExists(DRV_ADP_LOG_OLD_PATH));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_OLD_PATH).find("] before\n"));
    DRV_AdpLog("lumport", 2, "after");
    std::string fresh = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, fresh.find(" lumport[2] after\n"));
    EXPECT_EQ(std::string::npos, fresh.find("before"));
}

TEST(AdapterTrace, RingsWrapAfter128EntriesAndOtherChannelsAreIgnored)
{
    for (int i = 0; i < 130; ++i) {
        DRV_AdpTrace(DRV_TRACE_USB, static_cast<u16>(i), i * 2);
    }
    DRV_AdpTrace(4, 1, 1);
    const DrvAdpTrace *pRing = DRV_AdpTraceRing(DRV_TRACE_USB);
    ASSERT_NE(nullptr, pRing);
    EXPECT_EQ(2, pRing->u16Next);
    EXPECT_EQ(128, pRing->au16Tag[0]);
    EXPECT_EQ(258, pRing->ai32Value[1]);
    EXPECT_EQ(2, pRing->au16Tag[2]);
    EXPECT_EQ(nullptr, DRV_AdpTraceRing(4));
    DRV_AdpTraceResetForTest();
}

TEST(AdapterDebugUnit, TheRunningUnitAnswersOnItsDebugQueue)
{
    zevtest::UnitRun unit;
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile(DRV_ADP_LOG_PATH, "ftok /var/, fd = ", 120000)) << unit.Console();
    std::vector<std::string> lines =
        RunTool("600", -1, {"help\n", "trace 9\n"}, 0.5, unit.HostPath("/var/"), &unit, 30.0, {kHelp.size(), 1});
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Expect(kHelp), lines[0]);
    EXPECT_EQ(Expect({"model = 9\n"}), lines[1]);
    EXPECT_NE(std::string::npos, unit.ReadFile(DRV_ADP_LOG_PATH).find("] cmd->:trace 9\n"));
}

}  // namespace
