/*
 * The ./zev script's runs end only what they started: the unit's process
 * group (sitectl and what it started), the site's devices and slaves by
 * their ids. A bystander that names the board folder on its command line
 * (a "tail -f" of the trace) outlives them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "source_tree.h"
#include "temp_dir.h"

extern char **environ;

namespace {

using zevtest::Eventually;

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* This process's environment with the given variables set over it. */
std::vector<std::string> EnvWith(const std::vector<std::string> &vars)
{
    std::vector<std::string> env;
    for (char **pp = environ; *pp != nullptr; ++pp) {
        const std::string entry(*pp);
        bool bOver = false;
        for (const std::string &var : vars) {
            bOver = bOver || entry.compare(0, var.find('=') + 1, var, 0, var.find('=') + 1) == 0;
        }
        if (!bOver) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), vars.begin(), vars.end());
    return env;
}

/* A "tail -f" of a file of the folder: a process of somebody else that names it. */
pid_t StartBystander(const std::string &file)
{
    std::ofstream(file) << "watched\n";
    return zevtest::SpawnChild("/usr/bin/tail", {"tail", "-f", file});
}

void EndBystander(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        zevtest::WaitChild(pid, 5000);
    }
}

const std::string kZev = zevtest::SourceFile("zev");

/* A run of the script with its output in a file: a process the run failed to
 * end then holds no pipe of the test's, and the output is shown on failure. */
pid_t StartZev(const std::vector<std::string> &args, const std::vector<std::string> &env, const std::string &out)
{
    std::vector<std::string> argv = {"bash", "-c", "out=\"$1\"; shift; exec bash \"$@\" > \"$out\" 2>&1", "zev", out,
                                     kZev};
    argv.insert(argv.end(), args.begin(), args.end());
    return zevtest::SpawnChild("/bin/bash", argv, env);
}

/* Ends what a failed run left naming the folder (the run's own processes, by their ids). */
void EndLeftovers(const std::string &folder, pid_t except)
{
    for (pid_t pid : zevtest::ProcessesNaming(folder, except)) {
        kill(pid, SIGKILL);
    }
}

void WriteExecutable(const std::string &path, const std::string &text)
{
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

}  // namespace

/* The unit's run ends the unit's own group, what it started included, and
 * nothing else. The unit here is a stand-in program that starts a child of
 * its own (as sitectl starts its web server) and waits. */
TEST(ZevScriptTest, TheUnitsRunEndsTheUnitAndWhatItStartedButNotABystander)
{
    zevtest::TempDir board("zevunit");
    ASSERT_FALSE(board.Path().empty());
    ASSERT_EQ(0, system(("mkdir -p '" + board.Path() + BRD_BANK0_DIR "' '" + board.Path() + "/sim'").c_str()));
    const std::string started = board.Path() + "/sim/started.pid";
    /* a board without a bank descriptor boots bank 0 */
    WriteExecutable(board.Path() + BRD_BANK0_ROOT BRD_BANK_PROGRAM,
                    "#!/bin/sh\n"
                    "sleep 1000 &\n"
                    "echo $! > \"$ZEV_BOARD_ROOT/sim/started.pid\"\n"
                    "exec sleep 1000\n");
    const pid_t bystander = StartBystander(board.Path() + "/sim/devsim.trace");
    ASSERT_GT(bystander, 0);

    const pid_t run = zevtest::SpawnChild(
        "/bin/bash", {"bash", kZev, "_unit", board.Path(), "3"},
        EnvWith({"ZEV_BOARD_ROOT=" + board.Path(), std::string("ZEV_BIN_DIR=") + ZEV_BIN_DIR}));
    ASSERT_GT(run, 0);
    ASSERT_TRUE(Eventually([&]() { return !Slurp(started).empty(); }, 20000)) << "the unit stand-in did not start";
    const pid_t child = static_cast<pid_t>(atoi(Slurp(started).c_str()));
    ASSERT_GT(child, 0);
    const int iStatus = zevtest::WaitChild(run, 60000);
    ASSERT_TRUE(WIFEXITED(iStatus)) << "the run did not end";
    EXPECT_EQ(0, WEXITSTATUS(iStatus)) << "a time limit ends the run with 0";

    EXPECT_TRUE(Eventually([&]() { return !zevtest::ProcessAlive(child); }, 10000)) << "what the unit started outlived it";
    if (zevtest::ProcessAlive(child)) {
        kill(child, SIGKILL);   /* the test's own leftover, by its id */
    }
    EXPECT_TRUE(zevtest::ProcessAlive(bystander)) << "the run ended a process it did not start";
    EXPECT_TRUE(zevtest::ProcessesNaming(board.Path(), bystander).empty()) << zevtest::DescribeProcesses(zevtest::ProcessesNaming(board.Path(), bystander));
    EndBystander(bystander);
    EXPECT_EQ("boot bank 0: " BRD_BANK0_ROOT BRD_BANK_PROGRAM " (" BRD_BANK_DESCRIPTOR " cannot be read)\n",
              Slurp(board.Path() + "/sim/" BRD_BOOT_LOG));
}

/* A whole site run (unit, devices, Modbus slaves, settings) ended by a TERM,
 * as Ctrl-C ends it, once the site runs: the unit logs and the devices trace
 * their frames. A loaded machine may take long to start the unit and the
 * north side, so the test waits on that event, not on a span; the run's time
 * limit (how a time limit ends the unit's run is checked above) only keeps a
 * test that failed from running on. */
TEST(ZevScriptTest, ASiteRunEndsItsUnitAndDevicesButNotABystander)
{
    zevtest::TempDir board("zevsite");
    ASSERT_FALSE(board.Path().empty());
    ASSERT_EQ(0, system(("mkdir -p '" + board.Path() + "/sim'").c_str()));
    const pid_t bystander = StartBystander(board.Path() + "/sim/watched.log");
    ASSERT_GT(bystander, 0);

    const std::vector<std::string> env =
        EnvWith({"ZEV_BOARD_ROOT=" + board.Path(), std::string("ZEV_BIN_DIR=") + ZEV_BIN_DIR, "ZEV_TIME_SCALE=5"});
    ASSERT_EQ(0u, BRD_InstallBanks(board.Path().c_str(), ZEV_BIN_DIR));
    const std::string out = board.Path() + "/run.out";
    const pid_t run = StartZev({"_site_run", board.Path(), "240", "default"}, env, out);
    ASSERT_GT(run, 0);
    bool bRunning = false;
    EXPECT_TRUE(Eventually([&]() {
        bRunning = !Slurp(board.Path() + "/sim/devsim.trace").empty() &&
                   !Slurp(board.Path() + "/mnt/sub_bin/sys_log/run_log.log").empty();
        return bRunning || !zevtest::ProcessAlive(run);
    }, 150000)) << "the site did not run";
    EXPECT_TRUE(bRunning) << "the site run ended before its unit logged and its devices were polled\n" << Slurp(out);
    kill(run, SIGTERM);
    const int iStatus = zevtest::WaitChild(run, 90000);
    EXPECT_TRUE(WIFEXITED(iStatus)) << "the site run did not end\n" << Slurp(out);
    EXPECT_EQ(0, WEXITSTATUS(iStatus)) << Slurp(out);

    EXPECT_TRUE(Eventually([&]() { return zevtest::ProcessesNaming(board.Path(), bystander).empty(); }, 15000))
        << "left running:\n" << zevtest::DescribeProcesses(zevtest::ProcessesNaming(board.Path(), bystander)) << "\n"
        << Slurp(out);
    EndLeftovers(board.Path(), bystander);
    EXPECT_TRUE(zevtest::ProcessAlive(bystander)) << "the site run ended a process it did not start";
    EndBystander(bystander);
}

/* The bench's idle unit on a board of its own (short spans): the bystander
 * starts once the bench's board is there. */
TEST(ZevScriptTest, ABenchEndsItsUnitButNotABystander)
{
    zevtest::TempDir tmp("zevbench");
    ASSERT_FALSE(tmp.Path().empty());
    const std::vector<std::string> env = EnvWith({"TMPDIR=" + tmp.Path(), std::string("ZEV_BIN_DIR=") + ZEV_BIN_DIR,
                                                  "ZEV_BENCH_SETTLE=1", "ZEV_BENCH_SPAN=2"});
    const std::string out = tmp.Path() + "/bench.out";
    const pid_t run = StartZev({"_idle"}, env, out);
    ASSERT_GT(run, 0);
    std::string benchBoard;
    ASSERT_TRUE(Eventually([&]() {
        DIR *pDir = opendir(tmp.Path().c_str());
        if (pDir == nullptr) {
            return false;
        }
        while (dirent *pEnt = readdir(pDir)) {
            const std::string name = pEnt->d_name;
            struct stat st{};
            if (name != "." && name != ".." && stat((tmp.Path() + "/" + name + "/sim").c_str(), &st) == 0) {
                benchBoard = tmp.Path() + "/" + name;
            }
        }
        closedir(pDir);
        return !benchBoard.empty();
    }, 60000)) << "the bench made no board\n" << Slurp(out);
    const pid_t bystander = StartBystander(benchBoard + "/sim/watched.log");
    ASSERT_GT(bystander, 0);
    const int iStatus = zevtest::WaitChild(run, 150000);
    EXPECT_TRUE(WIFEXITED(iStatus)) << "the bench did not end\n" << Slurp(out);
    EXPECT_EQ(0, WEXITSTATUS(iStatus)) << "the idle unit's bench failed\n" << Slurp(out);

    EXPECT_TRUE(zevtest::ProcessAlive(bystander)) << "the bench ended a process it did not start";
    EXPECT_TRUE(Eventually([&]() { return zevtest::ProcessesNaming(benchBoard, bystander).empty(); }, 15000))
        << "left running:\n" << zevtest::DescribeProcesses(zevtest::ProcessesNaming(benchBoard, bystander)) << "\n"
        << Slurp(out);
    EndLeftovers(benchBoard, bystander);
    EndBystander(bystander);
}

/* A board folder holding the host's /etc (here through a link, so that even
 * a run that took it would write only beside the link) is refused before
 * anything is built or copied. */
TEST(ZevScriptTest, ASimOnABoardHoldingTheHostsSystemIsRefusedBeforeAnythingIsCopied)
{
    zevtest::TempDir board("zevroot");
    ASSERT_FALSE(board.Path().empty());
    ASSERT_EQ(0, symlink("/etc", (board.Path() + "/etc").c_str()));
    const pid_t run = zevtest::SpawnChild("/bin/bash", {"bash", kZev, "sim", "--board", board.Path(), "--for", "1"});
    ASSERT_GT(run, 0);
    const int iStatus = zevtest::WaitChild(run, 60000);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(2, WEXITSTATUS(iStatus));
    struct stat st{};
    EXPECT_NE(0, stat((board.Path() + "/mnt").c_str(), &st)) << "the software bank was copied onto the board";
}

/* The bench's figures of a fresh clone's ./zev test come from the run's own
 * output: the suite's total as ctest gives it, the set-up and build as the
 * rest of the whole run, the longest test of any outcome, each goal judged
 * only for a run that passed. */
TEST(ZevScriptTest, TheFreshCloneFiguresAreReadFromTheRunsOutput)
{
    zevtest::TempDir tmp("zevfresh");
    ASSERT_FALSE(tmp.Path().empty());
    const std::string log = tmp.Path() + "/test.log";
    std::ofstream(log) << "zev: installing: cmake\n"
                          "[1/2] Building CXX object a.o\n"
                          "        Start 379: site_full_tests.whole\n"
                          "  1/3 Test #12: platform_tests.whole ....................   Passed    9.50 sec\n"
                          "  2/3 Test #379: site_full_tests.whole ...................   Passed   95.31 sec\n"
                          "  3/3 Test #7: probix_tests.whole .......................   Passed   31.00 sec\n"
                          "\n100% tests passed, 0 tests failed out of 3\n\n"
                          "Label Time Summary:\nguest    =  30.26 sec*proc (1 test)\n\n"
                          "Total Test time (real) = 120.41 sec\n";
    struct Case {
        const char *pszWall;
        const char *pszStatus;
        std::vector<std::string> want;
    };
    const Case aCases[] = {
        {"846", "0",
         {"on CPUs 0,1: 846 s (goal at most 600 s: not met; the house's 900 s: met)",
          "set-up and build 725 s, the suite 120.4 s (100% tests passed, 0 tests failed out of 3)",
          "its longest test site_full_tests.whole 95.3 s (goal at most 90 s: not met)"}},
        {"600", "0", {"600 s (goal at most 600 s: met; the house's 900 s: met)", "set-up and build 479 s"}},
        {"950", "8",
         {"950 s (goal at most 600 s: not judged, the run failed; the house's 900 s: not judged, the run failed)",
          "the run failed with status 8", "(goal at most 90 s: not judged, the run failed)"}},
    };
    for (const Case &c : aCases) {
        const std::string out = tmp.Path() + "/report." + c.pszWall;
        const pid_t run = StartZev({"_fresh_report", log, c.pszWall, c.pszStatus, "0,1"}, EnvWith({}), out);
        ASSERT_GT(run, 0);
        const int iStatus = zevtest::WaitChild(run, 30000);
        ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << Slurp(out);
        const std::string report = Slurp(out);
        EXPECT_EQ(0u, report.find("fresh_clone_test: ./zev test from a fresh clone")) << report;
        for (const std::string &want : c.want) {
            EXPECT_NE(std::string::npos, report.find(want)) << "wall " << c.pszWall << ": " << want << "\n" << report;
        }
    }

    /* a run that stopped before its suite: no suite figures, no longest test */
    std::ofstream(log, std::ios::trunc) << "zev: installing: cmake\nE: Unable to locate package cmake\n";
    const std::string out = tmp.Path() + "/report.none";
    const pid_t run = StartZev({"_fresh_report", log, "40", "100", "0"}, EnvWith({}), out);
    ASSERT_GT(run, 0);
    const int iStatus = zevtest::WaitChild(run, 30000);
    ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << Slurp(out);
    const std::string report = Slurp(out);
    EXPECT_NE(std::string::npos, report.find("on CPUs 0: 40 s (goal at most 600 s: not judged, the run failed"))
        << report;
    EXPECT_NE(std::string::npos, report.find("; no suite ran (no test result); the run failed with status 100"))
        << report;
    EXPECT_EQ(std::string::npos, report.find("longest")) << report;
}
