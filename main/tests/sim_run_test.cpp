/*
 * The run loop of ./zev sim (its _unit step) on a fresh board: the exit
 * status of a run that its time limit ended, and of a unit that could not
 * start. The loop runs as the first process of a process namespace of its
 * own (and in its own network and IPC namespaces, as ./zev sim runs it), so
 * that nothing it started outlives it or the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "unit_runner.h"

extern char **environ;

namespace {

/* Exit status of "zev _unit ROOT LIMIT", or -1 when it was still running after iTimeoutMs. */
int RunLoop(const zevtest::UnitRun &board, const std::string &limit, const std::string &refuse, int iTimeoutMs)
{
    std::vector<std::string> env;
    for (char **pp = environ; *pp != nullptr; ++pp) {
        if (std::string(*pp).rfind("ZEV_", 0) != 0) {
            env.emplace_back(*pp);
        }
    }
    env.push_back("ZEV_BOARD_ROOT=" + board.Root());
    env.push_back("ZEV_TIME_SCALE=20");
    env.push_back("ZEV_BIN_DIR=" ZEV_BIN_DIR);   /* the board's boot (boardboot) of this build */
    if (!refuse.empty()) {
        env.push_back("ZEV_SIM_REFUSE_HANDLE=" + refuse);
    }
    std::vector<char *> envp;
    for (std::string &e : env) {
        envp.push_back(&e[0]);
    }
    envp.push_back(nullptr);
    const std::string zev = std::string(ZEV_SOURCE_DIR) + "/zev";
    const std::string console = board.HostPath("/sim/loop.log");
    std::vector<std::string> args = {"unshare", "--net", "--ipc", "--pid", "--mount-proc", "--fork", "--kill-child",
                                     "--", "bash", zev, "_unit", board.Root(), limit};
    std::vector<char *> argv;
    for (std::string &a : args) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        int iFd = open(console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (iFd < 0 || dup2(iFd, STDOUT_FILENO) < 0 || dup2(iFd, STDERR_FILENO) < 0 || chdir(board.Root().c_str()) != 0 ||
            prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(126);
        }
        execvpe("unshare", argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) {
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    int iStatus = 0;
    while (waitpid(pid, &iStatus, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);   /* --kill-child then ends the loop and its namespace */
            waitpid(pid, &iStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

TEST(SimRunTest, TimeLimitEndsTheRunWithStatusZero)
{
    zevtest::UnitRun board;
    const auto tStart = std::chrono::steady_clock::now();
    ASSERT_EQ(0, RunLoop(board, "3", "", 60000)) << board.ReadFile("/sim/loop.log");
    /* it ran until the limit ended it: never shorter than the limit (how far its start got in those 3 s
     * is the host's, a loaded one may not even have written its first log line) */
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(3)) << "the unit ran until the limit";
    EXPECT_NE(std::string::npos, board.ReadFile("/sim/loop.log").find("the time limit of 3 s ended the run"));
    EXPECT_FALSE(board.FileExists("/sim/ns.pid"));
    EXPECT_FALSE(board.FileExists("/sim/limit.reached"));
}

TEST(SimRunTest, UnitThatCannotStartEndsTheRunWithItsFailure)
{
    for (const char *pszLimit : {"30", ""}) {
        SCOPED_TRACE(std::string("limit \"") + pszLimit + "\"");
        zevtest::UnitRun board;
        EXPECT_EQ(1, RunLoop(board, pszLimit, "msg manager", 60000)) << board.ReadFile("/sim/loop.log");
        EXPECT_NE(std::string::npos, board.ReadFile("/sim/loop.log").find("the unit ended with status 1"));
    }
}

}  // namespace
