/* A test case run again in a fresh start of its own test binary. Apart from
 * the child runner so that programs without GoogleTest can use that. */
#include "child_process.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zevtest {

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
