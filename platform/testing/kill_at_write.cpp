/*
 * The child is stopped at every system call (PTRACE_SYSCALL); at the exit
 * of the N-th call that changes a file it is killed before it runs on.
 */
#include "kill_at_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <sched.h>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevtest {
namespace {

#if defined(__x86_64__)
/* The flags of an openat2 call: the first word of its open_how, read from the child. */
u64 OpenHowFlags(pid_t pid, unsigned long long ullHow)
{
    errno = 0;
    const long lWord = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void *>(ullHow), nullptr);
    return (errno != 0) ? 0u : static_cast<u64>(lWord);
}

bool Changes(pid_t pid, const user_regs_struct &stRegs)
{
    switch (stRegs.orig_rax) {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_ftruncate:
        case SYS_truncate:
        case SYS_rename:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_link:
        case SYS_linkat:
        case SYS_unlink:
        case SYS_unlinkat:
        case SYS_mkdir:
        case SYS_mkdirat:
        case SYS_creat:
            return true;
        case SYS_open:
            return (stRegs.rsi & (O_CREAT | O_TRUNC)) != 0;
        case SYS_openat:
            return (stRegs.rdx & (O_CREAT | O_TRUNC)) != 0;
#ifdef SYS_openat2
        case SYS_openat2:   /* the board's file services open beneath the board root */
            return (OpenHowFlags(pid, stRegs.rdx) & (O_CREAT | O_TRUNC)) != 0;
#endif
        default:
            return false;
    }
}
#endif

/* waitpid with a limit of host time for the whole run: false when the
 * child has not stopped or ended by then (a child that hangs). */
bool WaitChild(pid_t pid, int *piStatus, const timespec &stDeadline)
{
    for (;;) {
        const pid_t got = waitpid(pid, piStatus, WNOHANG);
        if (got == pid) {
            return true;
        }
        if (got < 0) {
            return false;
        }
        timespec stNow{};
        clock_gettime(CLOCK_MONOTONIC, &stNow);
        if (stNow.tv_sec > stDeadline.tv_sec ||
            (stNow.tv_sec == stDeadline.tv_sec && stNow.tv_nsec >= stDeadline.tv_nsec)) {
            return false;
        }
        sched_yield();
    }
}

constexpr int kRunLimitS = 60;

}  // namespace

KillRun RunKilledAfterChange(const std::function<void()> &work, u32 u32KillAfter)
{
    KillRun stRun;
#if defined(__x86_64__)
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return stRun;
    }
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(99);
        }
        raise(SIGSTOP);
        work();
        _exit(0);   /* no exit handlers: the child's end is the work's end */
    }
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFSTOPPED(iStatus) ||
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &iStatus, 0);
        return stRun;
    }
    stRun.bTraced = true;
    bool bInCall = false;
    bool bCounted = false;
    timespec stDeadline{};
    clock_gettime(CLOCK_MONOTONIC, &stDeadline);
    stDeadline.tv_sec += kRunLimitS;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) {
            break;
        }
        if (!WaitChild(pid, &iStatus, stDeadline)) {
            ADD_FAILURE() << "the traced work still ran after " << kRunLimitS << " s";
            break;
        }
        if (WIFEXITED(iStatus) || WIFSIGNALED(iStatus)) {
            stRun.bFinished = WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
            return stRun;
        }
        if (!WIFSTOPPED(iStatus) || WSTOPSIG(iStatus) != (SIGTRAP | 0x80)) {
            continue;   /* a signal of the child's own: passed over */
        }
        bInCall = !bInCall;
        user_regs_struct stRegs{};
        if (ptrace(PTRACE_GETREGS, pid, nullptr, &stRegs) != 0) {
            break;
        }
        if (bInCall) {
            bCounted = Changes(pid, stRegs);
            continue;
        }
        if (bCounted && ++stRun.u32Changes == u32KillAfter) {
            stRun.bKilled = true;
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, &iStatus, 0);
#else
    (void)work;
    (void)u32KillAfter;
#endif
    return stRun;
}

u32 ForEachKillPoint(const std::function<void()> &prepare, const std::function<void()> &work,
                     const std::function<void(u32)> &check)
{
    prepare();
    const KillRun stCount = RunKilledAfterChange(work, 0);
    if (!stCount.bTraced) {
        return 0;
    }
    EXPECT_TRUE(stCount.bFinished) << "the work ends by itself";
    for (u32 u32Point = 1; u32Point <= stCount.u32Changes; ++u32Point) {
        prepare();
        const KillRun stRun = RunKilledAfterChange(work, u32Point);
        /* a run may make a change or two fewer than the count (a log line the
         * counting run wrote once): then it ends whole, which is checked too */
        EXPECT_TRUE(stRun.bKilled || stRun.bFinished) << "kill point " << u32Point << " of " << stCount.u32Changes;
        check(u32Point);
        if (!stRun.bKilled) {
            break;
        }
    }
    return stCount.u32Changes;
}

}  // namespace zevtest
