/*
 * Starts programs with vfork and execve, waits for them with a limit, and looks up running
 * processes through /proc. SpawnChild builds the pointer arrays and hands them to SpawnProgram,
 * which sets up descriptors, folder and namespaces in the child before the exec. The returned pid
 * stays the caller's to reap, through WaitChild or waitpid. ProcessesNaming matches command lines
 * and keeps those ProcessAlive accepts; DescribeProcesses turns such a list into text.
 */
#include "child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevtest {

namespace {

std::string ProcFile(pid_t pid, const char *pszName)
{
    // A process that has gone leaves nothing to open, and the result is then an empty string.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + pszName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* The command line with blanks between its words. */
std::string CommandLine(pid_t pid)
{
    std::string cmd = ProcFile(pid, "cmdline");
    for (char &c : cmd) {
        c = (c == '\0') ? ' ' : c;
    }
    return cmd;
}

}  // namespace

std::vector<char *> Pointers(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (std::string &s : strings) {
        // &s[0] is valid for an empty string too: it points at the terminator.
        out.push_back(&s[0]);
    }
    out.push_back(nullptr);
    return out;
}

pid_t SpawnProgram(const char *pszProgram, char *const *argv, char *const *envp, const SpawnSetup &setup)
{
    const int aiTake[3][2] = {{setup.iIn, STDIN_FILENO}, {setup.iOut, STDOUT_FILENO}, {setup.iErr, STDERR_FILENO}};
    const pid_t parent = getpid();
    /* no handler of this process runs in the child while it shares the memory */
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    // The calling thread stays suspended until the child execs or exits, so argv, envp and setup
    // remain valid for it.
    const pid_t pid = vfork();
    if (pid == 0) {
        /* system calls only: the memory and this stack are the parent's until the exec */
        bool bReady = prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
        for (const auto &take : aiTake) {
            if (take[0] < 0 || !bReady) {
                continue;
            }
            /* dup2 onto itself would keep a close-on-exec flag */
            bReady = (take[0] == take[1]) ? fcntl(take[0], F_SETFD, 0) == 0 : dup2(take[0], take[1]) == take[1];
        }
        bReady = bReady && (setup.pszDir == nullptr || chdir(setup.pszDir) == 0) &&
                 (setup.iIpcNs < 0 || setns(setup.iIpcNs, CLONE_NEWIPC) == 0) &&
                 (setup.iNetNs < 0 || setns(setup.iNetNs, CLONE_NEWNET) == 0);
        if (bReady) {
            // A signal mask survives the exec; without this the program would start with its
            // signals blocked.
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            execve(pszProgram, argv, envp);
        }
        // _exit runs no exit handlers and flushes no streams, which in the shared memory would be
        // the parent's.
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

pid_t SpawnChild(const std::string &program, const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = env;
    std::vector<char *> argv = Pointers(argStrings);
    std::vector<char *> envp = Pointers(envStrings);
    return SpawnProgram(program.c_str(), argv.data(), env.empty() ? environ : envp.data(), SpawnSetup());
}

int WaitChild(pid_t pid, int iTimeoutMs)
{
    // Zero and negative values mean process groups to waitpid and kill, so a failed spawn must
    // stop here.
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

bool ProcessAlive(pid_t pid)
{
    const std::string stat = ProcFile(pid, "stat");
    // The name in parentheses may itself hold blanks or ')', so the last ')' counts: in "12 (a) b)
    // S 1" the state S stands two characters after it.
    const size_t uClose = stat.rfind(')');
    return uClose != std::string::npos && uClose + 2 < stat.size() && stat[uClose + 2] != 'Z' && stat[uClose + 2] != 'X';
}

std::vector<pid_t> ProcessesNaming(const std::string &folder, pid_t except)
{
    std::vector<pid_t> found;
    /* no folder names no process (not every command line with a '/' in it) */
    DIR *pDir = folder.empty() ? nullptr : opendir("/proc");
    if (pDir == nullptr) {
        return found;
    }
    while (dirent *pEnt = readdir(pDir)) {
        char *pEnd = nullptr;
        const long lPid = strtol(pEnt->d_name, &pEnd, 10);
        // Entries that are not wholly a number, such as "self" or "meminfo", are not processes.
        if (pEnd == pEnt->d_name || *pEnd != '\0' || lPid == except || lPid == getpid()) {
            continue;
        }
        if (CommandLine(static_cast<pid_t>(lPid)).find(folder + "/") != std::string::npos &&
            ProcessAlive(static_cast<pid_t>(lPid))) {
            found.push_back(static_cast<pid_t>(lPid));
        }
    }
    closedir(pDir);
    return found;
}

std::string DescribeProcesses(const std::vector<pid_t> &pids)
{
    std::string out;
    for (pid_t pid : pids) {
        out += std::to_string(pid) + ": " + CommandLine(pid) + "\n";
    }
    return out;
}

}  // namespace zevtest
