#include "child_process.h"

#include <chrono>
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

}  // namespace zevtest
