/*
 * Test support: the processes a test starts. Each gets a death signal, so
 * that it ends with the test process at the latest, and is waited for with
 * a bound; a peer program can have its stdin and stdout on pipes, read line
 * by line.
 */
#ifndef ZEV_CHILD_PROCESS_H
#define ZEV_CHILD_PROCESS_H

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zevtest {

/* How a spawned program starts: the descriptors that become its standard
 * input, output and error (-1: this process's own), the folder it runs in
 * (null: this one's) and the namespaces it joins (-1: this process's). */
struct SpawnSetup {
    int iIn = -1;
    int iOut = -1;
    int iErr = -1;
    const char *pszDir = nullptr;
    int iIpcNs = -1;
    int iNetNs = -1;
};

/* The strings as the null-terminated list of pointers exec takes (valid while the strings are). */
std::vector<char *> Pointers(std::vector<std::string> &strings);

/* Starts the program (argv and envp null-terminated) beside this process. The
 * child shares this process's memory until its exec, so that a large test
 * process is not copied for each program it runs (a fork copied its page
 * tables and made every page it wrote next a copy); it is killed when the
 * thread that started it ends. The pid (the child exits 127 when its set-up
 * or exec failed), or -1. */
pid_t SpawnProgram(const char *pszProgram, char *const *argv, char *const *envp, const SpawnSetup &setup);

/* Starts a program with its arguments (args[0] is its name) and the given
 * environment (empty: this process's); it is killed when this process ends.
 * The pid, or -1. */
pid_t SpawnChild(const std::string &program, const std::vector<std::string> &args,
                 const std::vector<std::string> &env = {});
/* Waits up to iTimeoutMs for the child to end; past it the child is killed.
 * Its wait status, or -1 when it had to be killed. */
int WaitChild(pid_t pid, int iTimeoutMs);

/* Alive and not a zombie. */
bool ProcessAlive(pid_t pid);
/* The live processes other than `except` (and this one) whose command line
 * names something in the folder ("FOLDER/"): what a run on a board left;
 * none for an empty folder. */
std::vector<pid_t> ProcessesNaming(const std::string &folder, pid_t except = -1);
/* "pid: command line" a line, for a failure message. */
std::string DescribeProcesses(const std::vector<pid_t> &pids);

/* Runs the current test in a process of its own: a fresh start of this test
 * binary that runs only this test, for a case that fills a table of the
 * process or forks and must not inherit the threads of the cases before it.
 * In that process, and where this process runs only this test anyway, it
 * returns true and the test goes on. Elsewhere it waits up to iTimeoutMs for
 * the fresh process (its output goes to this one's), fails the test when
 * that process did not pass, and returns false: the caller returns.
 * Variables "NAME=value" in env are added to the fresh process's
 * environment (what a process reads once at its start, such as the time
 * scale); with them the fresh process is started even where this one runs
 * only this test. */
bool InOwnProcess(int iTimeoutMs = 120000, const std::vector<std::string> &env = {});

/* A child process with its stdin and stdout on pipes; killed with the test. */
class Child {
public:
    explicit Child(const std::vector<std::string> &args)
    {
        int aiIn[2];
        int aiOut[2];
        if (pipe2(aiIn, O_CLOEXEC) != 0 || pipe2(aiOut, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> copy = args;
        std::vector<char *> argv = Pointers(copy);
        SpawnSetup setup;
        setup.iIn = aiIn[0];
        setup.iOut = aiOut[1];
        m_pid = argv.size() > 1 ? SpawnProgram(argv[0], argv.data(), environ, setup) : -1;
        close(aiIn[0]);
        close(aiOut[1]);
        m_iIn = aiIn[1];
        m_iOut = aiOut[0];
    }
    ~Child()
    {
        Stop();
    }
    /* Writes the text to the child's input; false when not all of it went (the child ended or closed its
     * input). A child that ended raises no SIGPIPE here: the test goes on to see it gone, rather than its
     * whole process ending with every later case and its clean-up. */
    bool Send(const std::string &text)
    {
        sigset_t stPipe;
        sigset_t stOld;
        sigset_t stPending;
        sigemptyset(&stPipe);
        sigaddset(&stPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &stPipe, &stOld);
        const bool bHeldBefore = sigpending(&stPending) == 0 && sigismember(&stPending, SIGPIPE) == 1;
        size_t uDone = 0;
        while (m_iIn >= 0 && uDone < text.size()) {
            const ssize_t n = write(m_iIn, text.data() + uDone, text.size() - uDone);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            uDone += static_cast<size_t>(n);
        }
        if (!bHeldBefore) {
            /* the SIGPIPE of this write, held by the mask, is taken before the mask comes back */
            const struct timespec stNone = {0, 0};
            while (sigtimedwait(&stPipe, nullptr, &stNone) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &stOld, nullptr);
        return uDone == text.size();
    }
    void CloseInput()
    {
        if (m_iIn >= 0) {
            close(m_iIn);
            m_iIn = -1;
        }
    }
    /* One line of output, "" after the limit. */
    std::string Line(int iTimeoutMs = 20000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        for (;;) {
            size_t at = m_buffer.find('\n');
            if (at != std::string::npos) {
                std::string line = m_buffer.substr(0, at);
                m_buffer.erase(0, at + 1);
                return line;
            }
            int iLeft = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (iLeft <= 0) {
                return "";
            }
            pollfd stPoll{m_iOut, POLLIN, 0};
            if (poll(&stPoll, 1, iLeft) <= 0) {
                continue;
            }
            char buf[4096];
            ssize_t got = read(m_iOut, buf, sizeof(buf));
            if (got <= 0) {
                return "";
            }
            m_buffer.append(buf, static_cast<size_t>(got));
        }
    }
    /* Output taken as raw bytes: up to n of them, fewer when the limit passes first. */
    std::string Bytes(size_t n, int iTimeoutMs = 20000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        while (m_buffer.size() < n) {
            int iLeft = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (iLeft <= 0) {
                break;
            }
            pollfd stPoll{m_iOut, POLLIN, 0};
            if (poll(&stPoll, 1, iLeft) <= 0) {
                continue;
            }
            char buf[4096];
            ssize_t got = read(m_iOut, buf, sizeof(buf));
            if (got <= 0) {
                break;
            }
            m_buffer.append(buf, static_cast<size_t>(got));
        }
        std::string out = m_buffer.substr(0, n);
        m_buffer.erase(0, out.size());
        return out;
    }
    /* Everything it prints until it ends (or the limit). */
    std::string All(int iTimeoutMs = 20000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd stPoll{m_iOut, POLLIN, 0};
            if (poll(&stPoll, 1, 50) <= 0) {
                continue;
            }
            char buf[4096];
            ssize_t got = read(m_iOut, buf, sizeof(buf));
            if (got <= 0) {
                break;
            }
            m_buffer.append(buf, static_cast<size_t>(got));
        }
        std::string out = m_buffer;
        m_buffer.clear();
        return out;
    }
    pid_t Pid() const { return m_pid; }
    /* Waits up to iTimeoutMs for the child to end by itself (killed past it):
     * its wait status, or -1. The child is reaped; Stop then has nothing to end. */
    int Wait(int iTimeoutMs)
    {
        const int iStatus = WaitChild(m_pid, iTimeoutMs);
        m_pid = -1;
        return iStatus;
    }
    void Stop()
    {
        CloseInput();
        if (m_iOut >= 0) {
            close(m_iOut);
            m_iOut = -1;
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int iStatus = 0;
            waitpid(m_pid, &iStatus, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_iIn = -1;
    int m_iOut = -1;
    std::string m_buffer;
};

}  // namespace zevtest

#endif
