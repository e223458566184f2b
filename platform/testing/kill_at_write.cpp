/*
 * The child is stopped at every system call (PTRACE_SYSCALL); at the exit
 * of the N-th call that changes a file it is killed before it runs on.
 */
#include "kill_at_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <pthread.h>
#include <sched.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "unit_runner.h"

namespace zevtest {
namespace {

#if defined(__x86_64__)
/* The flags of an openat2 call: the first word of its open_how, read from the child. */
u64 OpenHowFlags(pid_t pid, unsigned long long ullHow)
{
    // The peeked word is the return value, so -1 can be valid data; only errno, cleared
    // beforehand, tells a failure.
    errno = 0;
    const long lWord = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void *>(ullHow), nullptr);
    return (errno != 0) ? 0u : static_cast<u64>(lWord);
}

// Judges a call at its entry, where orig_rax holds the number and rdi, rsi and rdx the first three
// arguments. The file itself is not looked at: a write to any descriptor counts.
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
            // The flags are the second argument of open but the third of openat, which has the
            // folder descriptor first.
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

/* A tracer blocks in waitpid; a timer of its own thread interrupts the wait
 * every 20 ms with a signal whose handler does nothing, so that it can look
 * at its limits (a poll without blocking woke the test thousands of times a
 * second per traced unit, as much CPU as the unit's own work). */
void OnTick(int) {}

#ifndef sigev_notify_thread_id   /* glibc before 2.38 names only the union's member */
#define sigev_notify_thread_id _sigev_un._tid
#endif

// Installs the handler on the first call only and returns the same signal afterwards. The handler
// is process-wide, while each TickTimer aims the signal at its own thread.
int TickSignal()
{
    static const int iSignal = [] {
        const int iSig = SIGRTMIN + 5;
        struct sigaction stAction = {};
        stAction.sa_handler = OnTick;   /* no SA_RESTART: the wait returns EINTR */
        sigemptyset(&stAction.sa_mask);
        (void)sigaction(iSig, &stAction, nullptr);
        return iSig;
    }();
    return iSignal;
}

// Belongs to the thread that constructs it: the signal mask, the timer's target and the draining
// in the destructor all concern the calling thread, so it must be built, used and destroyed on the
// thread that waits.
class TickTimer {
public:
    TickTimer()
    {
        sigset_t stSet;
        sigemptyset(&stSet);
        sigaddset(&stSet, TickSignal());
        (void)pthread_sigmask(SIG_UNBLOCK, &stSet, nullptr);
        struct sigevent stEvent = {};
        stEvent.sigev_notify = SIGEV_THREAD_ID;
        stEvent.sigev_signo = TickSignal();
        // The tick goes to this very thread; sent to the process, it could land on another thread
        // and leave the wait blocked.
        stEvent.sigev_notify_thread_id = static_cast<pid_t>(syscall(SYS_gettid));
        m_bMade = timer_create(CLOCK_MONOTONIC, &stEvent, &m_timer) == 0;
        // The timer repeats because a tick can arrive just before waitpid blocks; the next one, 20
        // ms later, still ends that wait.
        const struct itimerspec stPeriod = {{0, 20 * 1000 * 1000}, {0, 20 * 1000 * 1000}};
        m_bMade = m_bMade && timer_settime(m_timer, 0, &stPeriod, nullptr) == 0;
    }
    ~TickTimer()
    {
        (void)timer_delete(m_timer);
        /* a tick still pending would interrupt the thread's next blocking call */
        sigset_t stSet;
        sigemptyset(&stSet);
        sigaddset(&stSet, TickSignal());
        (void)pthread_sigmask(SIG_BLOCK, &stSet, nullptr);
        // A zero timeout makes sigtimedwait a poll: it takes what is pending and returns at once
        // when nothing is left.
        const timespec stNow = {0, 0};
        while (sigtimedwait(&stSet, nullptr, &stNow) == TickSignal()) {
        }
        (void)pthread_sigmask(SIG_UNBLOCK, &stSet, nullptr);
    }
    TickTimer(const TickTimer &) = delete;
    TickTimer &operator=(const TickTimer &) = delete;
    /* without a timer the wait does not block */
    int WaitFlags() const { return m_bMade ? 0 : WNOHANG; }

private:
    timer_t m_timer{};
    bool m_bMade = false;
};

// Seconds decide first and nanoseconds only when they are equal: with a deadline of 10 s 500 ns,
// 10 s 499 ns has not passed, while 10 s 500 ns and 11 s 0 ns have.
bool Passed(const timespec &stDeadline)
{
    timespec stNow{};
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return stNow.tv_sec > stDeadline.tv_sec || (stNow.tv_sec == stDeadline.tv_sec && stNow.tv_nsec >= stDeadline.tv_nsec);
}

/* waitpid with a limit of host time for the whole run: false when the
 * child has not stopped or ended by then (a child that hangs). */
bool WaitChild(pid_t pid, int *piStatus, const timespec &stDeadline, const TickTimer &tick)
{
    for (;;) {
        const pid_t got = waitpid(pid, piStatus, tick.WaitFlags());
        if (got == pid) {
            return true;
        }
        // EINTR is the tick and leads on to the deadline check; any other error means there is
        // nothing left to wait for.
        if (got < 0 && errno != EINTR) {
            return false;
        }
        if (Passed(stDeadline)) {
            return false;
        }
        // Zero comes back only with WNOHANG, when there is no timer; yielding keeps that loop from
        // holding the processor.
        if (got == 0) {
            sched_yield();
        }
    }
}

constexpr int kRunLimitS = 60;

}  // namespace

// Forks the work as a traced child and steps it from system call stop to system call stop. With
// u32KillAfter 0 nothing is killed and the run only counts, since the count is at least 1 whenever
// it is compared. On a platform other than x86-64 the work is not run and bTraced keeps its
// initial value.
KillRun RunKilledAfterChange(const std::function<void()> &work, u32 u32KillAfter)
{
    KillRun stRun;
#if defined(__x86_64__)
    // The fork copies the stdio buffers; text still in them could be written again by the child
    // and be counted as a change of the work.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return stRun;
    }
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(99);
        }
        // Holds the child until the parent has set its trace options, so that no call of the work
        // goes unseen.
        raise(SIGSTOP);
        work();
        _exit(0);   /* no exit handlers: the child's end is the work's end */
    }
    int iStatus = 0;
    // TRACESYSGOOD marks system call stops with 0x80, which tells them from a real SIGTRAP;
    // EXITKILL ends the child if this tracer dies.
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
    {
        // The block ends the timer before the final waitpid below, which has no EINTR handling and
        // must not be interrupted by a tick.
        TickTimer tick;
        for (;;) {
            if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) {
                break;
            }
            if (!WaitChild(pid, &iStatus, stDeadline, tick)) {
                ADD_FAILURE() << "the traced work still ran after " << kRunLimitS << " s";
                break;
            }
            if (WIFEXITED(iStatus) || WIFSIGNALED(iStatus)) {
                // Only exit status 0 counts as finished; a crash, or the 99 of a failed
                // PTRACE_TRACEME, does not. The child is already reaped here, hence the direct
                // return.
                stRun.bFinished = WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
                return stRun;
            }
            if (!WIFSTOPPED(iStatus) || WSTOPSIG(iStatus) != (SIGTRAP | 0x80)) {
                continue;   /* a signal of the child's own: passed over */
            }
            // System call stops alternate between entry and exit, starting with an entry after the
            // SIGSTOP, so one flag flipped at each stop tells them apart. Every such stop must
            // pass through here, or entry and exit would change places.
            bInCall = !bInCall;
            user_regs_struct stRegs{};
            if (ptrace(PTRACE_GETREGS, pid, nullptr, &stRegs) != 0) {
                break;
            }
            if (bInCall) {
                // The decision is made at the entry, while the arguments are in the registers, and
                // kept for the exit stop, where the call has taken effect.
                bCounted = Changes(pid, stRegs);
                continue;
            }
            // With u32KillAfter 2, the exit of the first changing call makes the count 1 and the
            // child runs on; the second makes it 2 and the child stays stopped for the SIGKILL
            // below. A call that failed counts as well.
            if (bCounted && ++stRun.u32Changes == u32KillAfter) {
                stRun.bKilled = true;
                break;
            }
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

// Runs the work once to count its changes, then once for each of them with the kill one change
// later. If the count is 3, prepare, work and check run for points 1, 2 and 3, and 3 is returned.
// prepare must restore the same start each time, or a point would mean a different change in each
// run. Returns 0 when the work could not be traced.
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
        // Since this run ended before its kill point, a later point would not be reached either.
        if (!stRun.bKilled) {
            break;
        }
    }
    return stCount.u32Changes;
}

/* ---- power cuts of a running unit ---- */

#if defined(__x86_64__)
namespace {

// Arguments are 64 bits wide but the filter loads 32-bit words; on this little-endian platform the
// low half comes first, so argument 1 is read 8 bytes into args.
#define ARG_LOW(i) (offsetof(struct seccomp_data, args) + 8 * (i))
// A match falls through to the return; otherwise that one instruction is skipped. The call number
// stays in the accumulator, so these tests can follow one another, whereas a block that loads an
// argument overwrites it and has to end in a return.
#define TRACE_IF(nr) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE)

/* The calls of a traced unit that stop for the tracer: those that may change a file (an open
 * that neither creates nor truncates excepted). */
struct sock_filter g_astChanging[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    TRACE_IF(SYS_write),
    /* open and openat that create or truncate */
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 4),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ARG_LOW(1)),
    BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT | O_TRUNC, 0, 1),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ARG_LOW(2)),
    BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT | O_TRUNC, 0, 1),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    TRACE_IF(SYS_openat2), TRACE_IF(SYS_creat), TRACE_IF(SYS_pwrite64), TRACE_IF(SYS_writev),
    TRACE_IF(SYS_pwritev), TRACE_IF(SYS_pwritev2), TRACE_IF(SYS_ftruncate), TRACE_IF(SYS_truncate),
    TRACE_IF(SYS_rename), TRACE_IF(SYS_renameat), TRACE_IF(SYS_renameat2), TRACE_IF(SYS_link),
    TRACE_IF(SYS_linkat), TRACE_IF(SYS_unlink), TRACE_IF(SYS_unlinkat), TRACE_IF(SYS_mkdir),
    TRACE_IF(SYS_mkdirat), TRACE_IF(SYS_copy_file_range), TRACE_IF(SYS_sendfile), TRACE_IF(SYS_splice),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
};

/* In the unit's process, right before its program: traced by the forking thread, stopped once. */
void TraceThisUnit()
{
    struct sock_fprog stProgram = {static_cast<unsigned short>(sizeof(g_astChanging) / sizeof(g_astChanging[0])),
                                   g_astChanging};
    // Tracing comes first and the filter second. The kernel accepts the filter only with the
    // needed capability or with no_new_privs set; if either step is refused the process ends with
    // 126 instead of running untraced.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &stProgram) != 0) {
        _exit(126);
    }
    // Until the tracer has set PTRACE_O_TRACESECCOMP, a call the filter marks would fail with
    // ENOSYS; the stop gives it the time to do so.
    raise(SIGSTOP);
}

// readlink writes no terminator, so the string is built from the returned length. A link that
// cannot be read gives "", which the callers treat as no path.
std::string Link(const std::string &path)
{
    char szLink[PATH_MAX];
    const ssize_t len = readlink(path.c_str(), szLink, sizeof(szLink) - 1);
    return (len > 0) ? std::string(szLink, static_cast<size_t>(len)) : std::string();
}

// Follows one unit and everything it forks, for a single Run. Candidates are noted at the entry of
// a call and counted at its exit; m_tids holds the tasks whose end has not been seen yet. It keeps
// a reference to the points, which must outlive it, and must run on the thread that started the
// unit.
class UnitTracer {
public:
    UnitTracer(const UnitKillPoints &points, u32 u32KillAfter, const std::string &root, pid_t unit)
        : m_points(points), m_u32KillAfter(u32KillAfter), m_unit(unit)
    {
        char szReal[PATH_MAX];
        // The links under /proc show resolved paths, so the root has to be resolved too before
        // prefixes can be compared.
        m_root = (realpath(root.c_str(), szReal) != nullptr) ? szReal : root;
        m_unitPidNs = Link("/proc/" + std::to_string(unit) + "/ns/pid");
        m_tids.insert(unit);
    }
    KillRun Run(int *piUnitStatus);

private:
    // A task whose pid namespace differs from the unit's counts as a script. A process keeps its
    // pid namespace for life, so the first answer is kept in m_inScript; an unreadable link counts
    // as the unit's own.
    bool InScript(pid_t tid)
    {
        auto it = m_inScript.find(tid);
        if (it == m_inScript.end()) {
            const std::string ns = Link("/proc/" + std::to_string(tid) + "/ns/pid");
            it = m_inScript.emplace(tid, !ns.empty() && ns != m_unitPidNs).first;
        }
        return it->second;
    }
    // Copies a string out of the task in pieces of up to 256 bytes until a zero byte. For 300
    // characters the first piece adds 256, and the second, read from the address plus 256, adds
    // the last 44. A failed read ends the string with what was gathered.
    std::string String(pid_t tid, u64 u64Addr)
    {
        std::string out;
        char buf[256];
        while (out.size() < PATH_MAX) {
            struct iovec stLocal = {buf, sizeof(buf)};
            struct iovec stRemote = {reinterpret_cast<void *>(u64Addr + out.size()), sizeof(buf)};
            const ssize_t got = process_vm_readv(tid, &stLocal, 1, &stRemote, 1, 0);
            if (got <= 0) {
                break;
            }
            const size_t uEnd = strnlen(buf, static_cast<size_t>(got));
            out.append(buf, uEnd);
            if (uEnd < static_cast<size_t>(got)) {
                break;
            }
        }
        return out;
    }
    /* The board path of a path as the process names it ("" when it is none of the board's). A
     * script sees the board's folders at their own places; the unit reaches them under the root. */
    std::string BoardPath(pid_t tid, const std::string &path)
    {
        if (InScript(tid)) {
            return path;
        }
        // The slash belongs to the comparison: with root "/tmp/b", "/tmp/b/home/x" becomes
        // "/home/x", while "/tmp/bc/x" is not the board's.
        if (path.compare(0, m_root.size() + 1, m_root + "/") == 0) {
            return path.substr(m_root.size());
        }
        return "";
    }
    // Resolves a path argument as the *at calls do: an absolute name stands alone, a relative one
    // is joined to the task's current folder or to the folder behind the descriptor. An empty name
    // yields that folder itself.
    std::string At(pid_t tid, u64 u64DirFd, u64 u64Path)
    {
        const std::string name = String(tid, u64Path);
        if (!name.empty() && name[0] == '/') {
            return BoardPath(tid, name);
        }
        // The descriptor is an int in a 64-bit register; the cast drops the upper half, so that
        // the negative AT_FDCWD compares equal.
        const int iDirFd = static_cast<int>(u64DirFd);
        const std::string base = Link("/proc/" + std::to_string(tid) +
                                      (iDirFd == AT_FDCWD ? std::string("/cwd") : "/fd/" + std::to_string(iDirFd)));
        return base.empty() ? "" : BoardPath(tid, name.empty() ? base : base + "/" + name);
    }
    std::string OfFd(pid_t tid, u64 u64Fd)
    {
        // A pipe or socket of the unit has a link such as "pipe:[7]", which does not lie under the
        // root and so becomes "".
        return BoardPath(tid, Link("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(static_cast<int>(u64Fd))));
    }
    bool Watched(const std::string &boardPath)
    {
        // A watched entry covers itself and what lies beneath it: "/home/a" matches "/home/a/x"
        // but not "/home/ab". A match also leaves its path in m_lastPath, from which Run builds
        // the description of the point.
        for (const std::string &prefix : m_points.watched) {
            if (boardPath == prefix || boardPath.compare(0, prefix.size() + 1, prefix + "/") == 0) {
                m_lastPath = boardPath;
                return true;
            }
        }
        return false;
    }
    bool Armed()
    {
        // Once armed it stays armed, and the callback is not asked again. Without a callback it is
        // armed from the start.
        m_bArmed = m_bArmed || !m_points.armed || m_points.armed();
        return m_bArmed;
    }
    /* A write into a file: a kill point at the first of a run of writes into it. */
    bool WriteTo(pid_t tid, u64 u64Fd)
    {
        const std::string path = OfFd(tid, u64Fd);
        if (!Watched(path)) {
            return false;
        }
        // If one task writes to A, A, B and A, the first, third and fourth writes are points. A
        // write to an unwatched file returns above and does not break the run.
        const bool bSameRun = m_lastWrite.first == tid && m_lastWrite.second == path;
        m_lastWrite = {tid, path};
        return !bSameRun;
    }
    bool Changes(pid_t tid, const __ptrace_syscall_info &stInfo);
    /* Any other change ends a run of writes. */
    bool OtherChange(bool bWatched)
    {
        // Task 0 with an empty path matches no real write, so the next write into the same file is
        // a point again. A change outside the watched paths leaves the run as it is.
        if (bWatched) {
            m_lastWrite = {0, ""};
        }
        return bWatched;
    }
    // Records one point, keeping points and u32Changes in step, and makes the cut when the wanted
    // number is reached. With m_u32KillAfter 0 the run only counts.
    void Count(const std::string &what)
    {
        m_stRun.points.push_back(what);
        ++m_stRun.u32Changes;
        if (m_u32KillAfter != 0 && m_stRun.u32Changes == m_u32KillAfter) {
            m_stRun.bKilled = true;
            KillAll();
        }
    }
    void KillAll()
    {
        // The tasks stay in m_tids until Run has collected their ends, so its loop goes on until
        // each is reaped.
        for (pid_t tid : m_tids) {
            (void)kill(tid, SIGKILL);
        }
    }
    /* Each traced task as the kernel sees it (name, state, wait channel, system call), for a run that did not end. */
    std::string Tasks() const
    {
        const auto first = [](const std::string &path) {
            std::ifstream in(path);
            std::string line;
            std::getline(in, line);
            return line;
        };
        std::string out;
        for (pid_t tid : m_tids) {
            const std::string task = "/proc/" + std::to_string(tid);
            const std::string stat = first(task + "/stat");
            // The task name may contain parentheses, so the last ") " is taken; the state letter
            // follows it.
            const size_t uState = stat.rfind(") ");
            out += std::to_string(tid) + " " + first(task + "/comm") + " " +
                   ((uState != std::string::npos) ? stat.substr(uState + 2, 1) : std::string("?")) + " " +
                   first(task + "/wchan") + " [" + first(task + "/syscall") + "]" +
                   (m_pending.count(tid) != 0 ? " at " + m_pending.at(tid) : std::string()) + "\n";
        }
        return out;
    }
    // Lets the task run to its next event instead of its next system call, delivering iSignal to
    // it; 0 delivers none.
    void Resume(pid_t tid, int iSignal) { (void)ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void *>(static_cast<long>(iSignal))); }

    const UnitKillPoints &m_points;
    u32 m_u32KillAfter;
    pid_t m_unit;
    std::string m_root;
    std::string m_unitPidNs;
    std::set<pid_t> m_tids;
    std::map<pid_t, std::string> m_pending;   /* stopped at a candidate's entry, to be judged at its exit */
    std::string m_lastPath;                   /* the watched path of the last candidate */
    std::map<pid_t, bool> m_inScript;
    std::pair<pid_t, std::string> m_lastWrite{0, ""};
    bool m_bArmed = false;
    KillRun m_stRun;
};

// Sorts a filtered call by where its target stands among the arguments: a descriptor, a path, or a
// folder descriptor with a path. It also moves the record of the last write along, so it should be
// asked once per call.
bool UnitTracer::Changes(pid_t tid, const __ptrace_syscall_info &stInfo)
{
    const u64 *a = stInfo.seccomp.args;
    switch (stInfo.seccomp.nr) {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_sendfile:
            return WriteTo(tid, a[0]);
        case SYS_copy_file_range:
        case SYS_splice:
            // Here the first argument is the source; the descriptor written to is the third.
            return WriteTo(tid, a[2]);
        case SYS_ftruncate:
            return OtherChange(Watched(OfFd(tid, a[0])));
        case SYS_truncate:
        case SYS_unlink:
        case SYS_mkdir:
        case SYS_creat:
        case SYS_open:
            // These take no folder descriptor, so a relative path starts at the current folder,
            // which AT_FDCWD stands for. An open arrives here only when it creates or truncates,
            // since the filter lets the others through.
            return OtherChange(Watched(At(tid, static_cast<u64>(AT_FDCWD), a[0])));
        case SYS_rename:
        case SYS_link:
            // Either end may be watched. The old name is tried first, so it is the one reported
            // when both are.
            return OtherChange(Watched(At(tid, static_cast<u64>(AT_FDCWD), a[0])) ||
                               Watched(At(tid, static_cast<u64>(AT_FDCWD), a[1])));
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_linkat:
            return OtherChange(Watched(At(tid, a[0], a[1])) || Watched(At(tid, a[2], a[3])));
        case SYS_unlinkat:
        case SYS_mkdirat:
        case SYS_openat:
            return OtherChange(Watched(At(tid, a[0], a[1])));
        case SYS_openat2: {
            // The filter cannot follow the pointer to open_how, so every openat2 stops and the
            // flags are read here. They are the first member, hence a read of just their size at
            // the structure's address.
            struct open_how stHow = {};
            struct iovec stLocal = {&stHow, sizeof(stHow.flags)};
            struct iovec stRemote = {reinterpret_cast<void *>(a[2]), sizeof(stHow.flags)};
            return OtherChange(process_vm_readv(tid, &stLocal, 1, &stRemote, 1, 0) ==
                                   static_cast<ssize_t>(sizeof(stHow.flags)) &&
                               (stHow.flags & (O_CREAT | O_TRUNC)) != 0 && Watched(At(tid, a[0], a[1])));
        }
        default:
            return false;
    }
}

// Handles one wait status per turn until no task is left: limits first, then ends, new tasks,
// execs, filtered calls and system call exits. After KillAll the loop keeps running with bEnding
// or bKilled set, only to reap the tasks. A task that stops must be resumed on its path through
// the loop unless the cut has come, or it would hang until the limit.
KillRun UnitTracer::Run(int *piUnitStatus)
{
    m_stRun.bTraced = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_points.iLimitMs);
    auto nextLook = std::chrono::steady_clock::now();
    bool bEnding = false;
    TickTimer tick;
    while (!m_tids.empty()) {
        int iStatus = 0;
        /* this thread's own tracees only: several units may be traced at once by their threads */
        const pid_t tid = waitpid(-1, &iStatus, __WALL | __WNOTHREAD | tick.WaitFlags());
        // An interrupted wait goes on to the limits below with tid -1; another error, such as no
        // children left, ends the loop.
        if (tid < 0 && errno != EINTR) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Stops can follow each other much faster than the ticks, so the deadline and the done
        // callback are looked at no more than once in 20 ms.
        if (!bEnding && now >= nextLook) {
            nextLook = now + std::chrono::milliseconds(20);
            if (now >= deadline) {
                ADD_FAILURE() << "the traced unit still ran after " << m_points.iLimitMs << " ms; its tasks:\n" << Tasks();
                bEnding = true;
            } else if (m_points.done && m_points.done()) {
                m_stRun.bFinished = true;
                bEnding = true;
            }
            if (bEnding) {
                KillAll();
            }
        }
        if (tid <= 0) {
            if (tid == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            continue;
        }
        if (WIFEXITED(iStatus) || WIFSIGNALED(iStatus)) {
            m_tids.erase(tid);
            m_pending.erase(tid);
            if (tid == m_unit) {
                *piUnitStatus = iStatus;
                // A unit that ended without a cut and before any limit counts as finished,
                // whatever its exit status, which the caller gets separately. In the other cases
                // the earlier value stands, such as true after done.
                m_stRun.bFinished = !m_stRun.bKilled && !bEnding ? true : m_stRun.bFinished;
                bEnding = true;
                KillAll();   /* what the unit left is ended with it */
            }
            continue;
        }
        if (!WIFSTOPPED(iStatus)) {
            continue;
        }
        const int iSignal = WSTOPSIG(iStatus);
        // The stop signal sits in bits 8 to 15 and the ptrace event above them: status 0x4057F
        // gives signal 5, SIGTRAP, and event 4, an exec.
        const int iEvent = (iStatus >> 16) & 0xFF;
        // insert reports true only for a task not met before, which happens when its first stop
        // arrives ahead of the parent's fork event. That SIGSTOP comes from the tracing and is not
        // passed on.
        if (m_tids.insert(tid).second && iSignal == SIGSTOP && iEvent == 0) {
            Resume(tid, 0);   /* a new process or thread's first stop */
            continue;
        }
        if (iEvent == PTRACE_EVENT_FORK || iEvent == PTRACE_EVENT_VFORK || iEvent == PTRACE_EVENT_CLONE) {
            unsigned long ulChild = 0;
            if (ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &ulChild) == 0) {
                // Does nothing if the child's own stop was seen first.
                m_tids.insert(static_cast<pid_t>(ulChild));
            }
            Resume(tid, 0);
            continue;
        }
        if (iEvent == PTRACE_EVENT_EXEC) {
            // Each program a script starts is a kill point too, whether or not it changes a
            // watched file. The stop comes after the exec, so the exe link already names the new
            // program.
            if (!bEnding && InScript(tid) && Armed()) {
                Count("script step " + Link("/proc/" + std::to_string(tid) + "/exe"));
            }
            Resume(tid, 0);
            continue;
        }
        if (iEvent == PTRACE_EVENT_SECCOMP) {
            __ptrace_syscall_info stInfo = {};
            // Changes comes before Armed, so the record of the last write is kept up before arming
            // as well; a run of writes already under way then is not a new point.
            if (!bEnding && ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof(stInfo), &stInfo) > 0 &&
                stInfo.op == PTRACE_SYSCALL_INFO_SECCOMP && Changes(tid, stInfo) && Armed()) {
                m_pending[tid] = "call " + std::to_string(stInfo.seccomp.nr) + " " + m_lastPath;
                (void)ptrace(PTRACE_SYSCALL, tid, nullptr, nullptr);   /* judged at its exit */
            } else {
                Resume(tid, 0);
            }
            continue;
        }
        if (iSignal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info stInfo = {};
            const auto it = m_pending.find(tid);
            if (it != m_pending.end() && ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof(stInfo), &stInfo) > 0 &&
                stInfo.op == PTRACE_SYSCALL_INFO_EXIT) {
                const std::string what = it->second;
                m_pending.erase(it);
                // A call that failed changed nothing and is not a point, such as an unlink of a
                // file that does not exist.
                if (stInfo.exit.is_error == 0 && !bEnding) {
                    Count(what);
                }
            }
            if (m_stRun.bKilled) {
                continue;   /* stopped where the cut came */
            }
            Resume(tid, 0);
            continue;
        }
        // An ordinary signal is handed on to the task, so its handlers and default actions work as
        // they would untraced; the SIGTRAP of an event is held back.
        Resume(tid, (iEvent == 0) ? iSignal : 0);
    }
    return m_stRun;
}

}  // namespace
#endif

// Starts the unit with TraceThisUnit run in its process before its program, sets the trace options
// at the first stop and leaves the rest to UnitTracer. Start, the waits and Run must share one
// thread, because ptrace accepts requests only from the tracing thread and __WNOTHREAD sees only
// that thread's children. If the unit cannot be started or traced, the untouched result is
// returned.
KillRun RunUnitKilledAt(UnitRun &unit, const UnitKillPoints &points, u32 u32KillAfter)
{
    KillRun stRun;
#if defined(__x86_64__)
    /* the leak check would trace the unit itself */
    unit.SetEnv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
    if (!unit.Start(TraceThisUnit)) {
        return stRun;
    }
    int iStatus = 0;
    if (waitpid(unit.Pid(), &iStatus, __WALL | __WNOTHREAD) != unit.Pid() || !WIFSTOPPED(iStatus) ||
        ptrace(PTRACE_SETOPTIONS, unit.Pid(), nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                   PTRACE_O_TRACEEXEC | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL) != 0) {
        // SIGKILL also ends a stopped process, so the wait after it returns and the unit is told
        // of its end on this path too.
        kill(unit.Pid(), SIGKILL);
        waitpid(unit.Pid(), &iStatus, __WALL | __WNOTHREAD);
        unit.Ended(iStatus);
        return stRun;
    }
    (void)ptrace(PTRACE_CONT, unit.Pid(), nullptr, nullptr);
    UnitTracer tracer(points, u32KillAfter, unit.Root(), unit.Pid());
    iStatus = 0;
    stRun = tracer.Run(&iStatus);
    // Run has already reaped the unit, so its wait status is handed over here; it is 0 if the loop
    // ended without seeing the unit's end.
    unit.Ended(iStatus);
#else
    (void)unit;
    (void)points;
    (void)u32KillAfter;
#endif
    return stRun;
}

}  // namespace zevtest
