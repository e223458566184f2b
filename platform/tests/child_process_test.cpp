/*
 * A program a test starts beside itself: it gets the standard streams, the
 * folder and the namespaces it is given and this process's signal mask, a
 * set-up or exec that fails ends it with 127, and it ends with the thread
 * that started it. A child's input takes what is sent while it lives, and a
 * send to one that ended fails without a signal.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"

namespace {

/* Everything until the other end is closed. */
std::string ReadAll(int iFd)
{
    std::string out;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(iFd, buf, sizeof(buf))) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

/* The program's output (stdout and stderr on one pipe) and its exit code (-1: not a normal exit). */
std::string RunToEnd(std::vector<std::string> args, zevtest::SpawnSetup setup, int *piExit)
{
    std::vector<char *> argv = zevtest::Pointers(args);
    int aiOut[2];
    if (pipe2(aiOut, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return "";
    }
    setup.iOut = aiOut[1];
    setup.iErr = aiOut[1];
    const pid_t pid = zevtest::SpawnProgram(argv[0], argv.data(), environ, setup);
    close(aiOut[1]);
    std::string out = (pid > 0) ? ReadAll(aiOut[0]) : "";
    close(aiOut[0]);
    const int iStatus = zevtest::WaitChild(pid, 20000);
    *piExit = (pid > 0 && iStatus >= 0 && WIFEXITED(iStatus)) ? WEXITSTATUS(iStatus) : -1;
    return out;
}

std::string StatusLine(const std::string &status, const char *pszField)
{
    const size_t uAt = status.find(std::string("\n") + pszField + ":");
    return (uAt == std::string::npos) ? "" : status.substr(uAt + 1, status.find('\n', uAt + 1) - uAt - 1);
}

TEST(SpawnProgramTest, TheChildTakesTheStreamsAndFolderItIsGiven)
{
    int aiIn[2];
    ASSERT_EQ(0, pipe2(aiIn, O_CLOEXEC));
    ASSERT_EQ(4, write(aiIn[1], "fed\n", 4));
    close(aiIn[1]);
    zevtest::SpawnSetup setup;
    setup.iIn = aiIn[0];
    setup.pszDir = "/proc";
    int iExit = -2;
    const std::string out = RunToEnd({"/bin/sh", "-c", "pwd; cat; echo to-error >&2; exit 3"}, setup, &iExit);
    close(aiIn[0]);
    EXPECT_EQ(3, iExit);
    EXPECT_EQ("/proc\nfed\nto-error\n", out);
}

TEST(SpawnProgramTest, AFailedSetUpOrExecEndsTheChildWith127)
{
    zevtest::SpawnSetup noFolder;
    noFolder.pszDir = "/no/such/folder/for/the/child";
    int iExit = -2;
    EXPECT_EQ("", RunToEnd({"/bin/echo", "ran"}, noFolder, &iExit));
    EXPECT_EQ(127, iExit) << "the child ran in the wrong folder";
    zevtest::SpawnSetup badNamespace;
    badNamespace.iNetNs = open("/", O_RDONLY | O_CLOEXEC);   /* a descriptor that is no namespace */
    EXPECT_EQ("", RunToEnd({"/bin/echo", "ran"}, badNamespace, &iExit));
    EXPECT_EQ(127, iExit) << "the child ran in this process's namespace";
    close(badNamespace.iNetNs);
    EXPECT_EQ("", RunToEnd({"/no/such/program"}, zevtest::SpawnSetup(), &iExit));
    EXPECT_EQ(127, iExit);
}

TEST(SpawnProgramTest, TheChildJoinsTheNamespaceItIsGiven)
{
    /* a process in an IPC namespace of its own, kept until it reads its end of the pipe closed */
    int aiHold[2];
    int aiReady[2];
    ASSERT_EQ(0, pipe(aiHold));
    ASSERT_EQ(0, pipe(aiReady));
    const pid_t holder = fork();
    if (holder == 0) {
        close(aiHold[1]);
        const char cOk = (unshare(CLONE_NEWIPC) == 0) ? 'y' : 'n';
        char c = 0;
        _exit((write(aiReady[1], &cOk, 1) == 1 && read(aiHold[0], &c, 1) >= 0) ? 0 : 1);
    }
    ASSERT_GT(holder, 0);
    close(aiHold[0]);
    close(aiReady[1]);
    char cOk = 'n';
    ASSERT_EQ(1, read(aiReady[0], &cOk, 1));
    close(aiReady[0]);
    const int iNs = open(("/proc/" + std::to_string(holder) + "/ns/ipc").c_str(), O_RDONLY | O_CLOEXEC);
    char szTheirs[64] = {0};
    char szOurs[64] = {0};
    const bool bRead = readlink(("/proc/" + std::to_string(holder) + "/ns/ipc").c_str(), szTheirs, 63) > 0 &&
                       readlink("/proc/self/ns/ipc", szOurs, 63) > 0;
    close(aiHold[1]);
    waitpid(holder, nullptr, 0);
    if (cOk != 'y' || iNs < 0 || !bRead) {
        if (iNs >= 0) {
            close(iNs);
        }
        GTEST_SKIP() << "the machine allows no IPC namespace of a test's own";
    }
    ASSERT_STRNE(szOurs, szTheirs);
    zevtest::SpawnSetup setup;
    setup.iIpcNs = iNs;
    int iExit = -2;
    const std::string out = RunToEnd({"/bin/readlink", "/proc/self/ns/ipc"}, setup, &iExit);
    close(iNs);
    EXPECT_EQ(0, iExit);
    EXPECT_EQ(std::string(szTheirs) + "\n", out);
}

TEST(SpawnProgramTest, TheChildHasTheCallersSignalMaskAndTheCallerKeepsIt)
{
    sigset_t usr1;
    sigset_t before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &usr1, &before));
    std::string self;
    {
        std::ifstream in("/proc/thread-self/status");
        self.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int iExit = -2;
    const std::string out = RunToEnd({"/bin/grep", "^SigBlk:", "/proc/self/status"}, zevtest::SpawnSetup(), &iExit);
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, &before, &after);
    EXPECT_EQ(0, iExit);
    EXPECT_EQ(StatusLine(self, "SigBlk") + "\n", out) << "the child's blocked signals are not the caller's";
    EXPECT_EQ(1, sigismember(&after, SIGUSR1));
    EXPECT_EQ(0, sigismember(&after, SIGTERM)) << "the caller was left with every signal blocked";
}

TEST(SpawnProgramTest, TheChildEndsWithTheThreadThatStartedIt)
{
    pid_t pid = -1;
    std::thread starter([&pid] {
        char szSleep[] = "/bin/sleep";
        char szLong[] = "600";
        char *apszArgv[] = {szSleep, szLong, nullptr};
        pid = zevtest::SpawnProgram(szSleep, apszArgv, environ, zevtest::SpawnSetup());
    });
    starter.join();
    ASSERT_GT(pid, 0);
    const int iStatus = zevtest::WaitChild(pid, 20000);
    ASSERT_NE(-1, iStatus) << "the child ran on after its starter ended";
    EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGKILL);
}

/* A child's input: a live reader gets every line; one that ended fails the send, which raises no
 * SIGPIPE in the test (that would end its whole process) and leaves its signal mask as it was. */
TEST(ChildTest, ASendReachesALiveChildAndFailsWithoutASignalOnceItEnded)
{
    zevtest::Child cat({"/bin/cat"});
    ASSERT_GT(cat.Pid(), 0);
    EXPECT_TRUE(cat.Send("hello\n"));
    EXPECT_EQ("hello", cat.Line(20000));

    sigset_t stBefore;
    ASSERT_EQ(0, pthread_sigmask(SIG_SETMASK, nullptr, &stBefore));
    zevtest::Child gone({"/bin/true"});
    ASSERT_GT(gone.Pid(), 0);
    const int iStatus = gone.Wait(20000);
    ASSERT_TRUE(WIFEXITED(iStatus)) << iStatus;
    EXPECT_FALSE(gone.Send(std::string(4096, 'x')));
    EXPECT_FALSE(gone.Send("again\n"));
    sigset_t stAfter;
    ASSERT_EQ(0, pthread_sigmask(SIG_SETMASK, nullptr, &stAfter));
    EXPECT_EQ(sigismember(&stBefore, SIGPIPE), sigismember(&stAfter, SIGPIPE)) << "the mask as it was";
    sigset_t stPending;
    ASSERT_EQ(0, sigpending(&stPending));
    EXPECT_EQ(0, sigismember(&stPending, SIGPIPE)) << "no SIGPIPE left held";
}

}  // namespace
