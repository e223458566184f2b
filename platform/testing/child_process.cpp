#include "child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zevtest {

namespace {

std::vector<char *> Pointers(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (std::string &s : strings) {
        out.push_back(&s[0]);
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace

pid_t SpawnChild(const std::string &program, const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = env;
    std::vector<char *> argv = Pointers(argStrings);
    std::vector<char *> envp = Pointers(envStrings);
    char *const *ppEnv = env.empty() ? environ : envp.data();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        /* only async-signal-safe calls here */
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        execve(program.c_str(), argv.data(), ppEnv);
        _exit(127);
    }
    return pid;
}

int WaitChild(pid_t pid, int iTimeoutMs)
{
    if (pid <= 0) {
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    int iStatus = 0;
    while (waitpid(pid, &iStatus, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &iStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return iStatus;
}

bool InOwnProcess(int iTimeoutMs, const std::vector<std::string> &extraEnv)
{
    static const char kMark[] = "ZEV_OWN_PROCESS_TEST";
    ::testing::UnitTest *pUnit = ::testing::UnitTest::GetInstance();
    const ::testing::TestInfo *pInfo = pUnit->current_test_info();
    if (pInfo == nullptr || getenv(kMark) != nullptr || (pUnit->test_to_run_count() == 1 && extraEnv.empty())) {
        return true;
    }
    const std::string name = std::string(pInfo->test_suite_name()) + "." + pInfo->name();
    char szSelf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1);
    if (n <= 0) {
        ADD_FAILURE() << "cannot find this test binary to run " << name << " in a process of its own";
        return false;
    }
    szSelf[n] = '\0';
    /* the same environment but for a report file the fresh process would overwrite */
    std::vector<std::string> env;
    for (char **pp = environ; *pp != nullptr; ++pp) {
        const std::string entry(*pp);
        const size_t uEq = entry.find('=');
        const std::string key = entry.substr(0, uEq == std::string::npos ? entry.size() : uEq + 1);
        bool bReplaced = key == "GTEST_OUTPUT=";
        for (const std::string &extra : extraEnv) {
            bReplaced = bReplaced || extra.compare(0, key.size(), key) == 0;
        }
        if (!bReplaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    env.push_back(std::string(kMark) + "=" + name);
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = SpawnChild(szSelf, {szSelf, "--gtest_filter=" + name}, env);
    const int iStatus = WaitChild(pid, iTimeoutMs);
    EXPECT_TRUE(pid > 0 && iStatus != -1 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0)
        << name << " in a process of its own: "
        << (pid <= 0 ? "not started" : iStatus == -1 ? "killed after the limit" : "failed, see its output above");
    return false;
}

}  // namespace zevtest
