/*
 * Supervision services: CPU use per task and overall, dead-loop detection
 * and the capture of fatal signals.
 *
 * The supervisor thread samples every task's CPU time and looks for loop
 * rounds (QTA_DeadLoopCheckBegin .. End) that stay open past the start
 * file's dead-loop limit while the task never blocks in a platform wait;
 * such a task is handed to the registered dead-loop handler once per round.
 * On a board clock faster than the host's the limit is host time, as the
 * task watchdog counts it (board time with ZEV_SIM_WATCHDOG_BOARD_TIME=1).
 *
 * With ZEV_WAKE_CENSUS=1 (./zev bench) the supervisor also writes the
 * wake-up census to sim/wakes once a second of host time: a line
 * "<thread id> <thread name> <wake-ups> <ticks with a wake-up> <work us>"
 * per thread that returned from a platform wait. The work is the thread's
 * CPU time between its returns from a wait and its next futex wait, the
 * waits themselves left out, for the threads named in ZEV_WAKE_CENSUS_WORK
 * (names split by commas; two clock reads a wake-up, so only those), else 0.
 */
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "board.h"
#include "plat_internal.h"
#include "sim_control.h"

namespace plat {

struct TaskRt;
u32 TaskUseTenThousandths(u32 u32TaskId, u32 *pu32Rate);
void VisitLoopingTasks(u64 u64LimitMs, void (*pfnVisit)(u32 u32TaskId, u32 u32LoopMs));

namespace {

constexpr u32 kSigMax = 65;

std::atomic<QtaDeadLoopHandler> g_pfnDeadLoop{nullptr};
std::atomic<u32> g_u32SampleSeconds{15};
std::atomic<bool> g_bCpuSampling{false};
std::atomic<u32> g_u32CpuPercent{0};
std::atomic<u32> g_u32SimCpuPercent{0};
std::atomic<bool> g_bSupervisorStarted{false};

std::atomic<QtaSigcapHandler> g_apfnSigcap[kSigMax];
std::atomic<u32> g_au32SigcapOn[kSigMax];

u64 CpuClockNs(clockid_t clock)
{
    timespec ts{};
    (void)clock_gettime(clock, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000000000ull + static_cast<u64>(ts.tv_nsec);
}

u64 ProcessCpuNs() { return CpuClockNs(CLOCK_PROCESS_CPUTIME_ID); }
u64 ThreadCpuNs() { return CpuClockNs(CLOCK_THREAD_CPUTIME_ID); }

/* ---- the wake-up census ---- */

constexpr u32 kCensusRows = 512;

struct CensusRow {
    std::atomic<bool> bUsed{false};
    pid_t tid = 0;
    char szName[16] = {0};
    std::atomic<u64> u64Wakes{0};
    std::atomic<u64> u64Ticks{0};
    bool bTimed = false;            /* its work is measured */
    std::atomic<u64> u64WorkNs{0};
};

struct Census {
    const bool bOn = [] {
        const char *pszOn = getenv("ZEV_WAKE_CENSUS");
        return pszOn != nullptr && strcmp(pszOn, "1") == 0;
    }();
    const std::string timed = [] {
        const char *pszNames = getenv("ZEV_WAKE_CENSUS_WORK");
        return std::string(",") + ((pszNames != nullptr) ? pszNames : "") + ",";
    }();
    std::atomic<u32> u32Rows{0};
    CensusRow astRows[kCensusRows];
};

Census &TheCensus() { return Immortal<Census>(); }

thread_local CensusRow *t_pstCensusRow = nullptr;
thread_local u64 t_u64LastTick = UINT64_MAX;
thread_local u64 t_u64WorkFromNs = 0;   /* the thread's CPU time at its last return from a wait, 0: none */

void WriteCensus()
{
    Census &census = TheCensus();
    std::string text;
    const u32 u32Rows = census.u32Rows.load();
    for (u32 i = 0; i < u32Rows && i < kCensusRows; ++i) {
        CensusRow &row = census.astRows[i];
        if (!row.bUsed.load()) {
            continue;
        }
        char szLine[112];
        snprintf(szLine, sizeof(szLine), "%d %s %llu %llu %llu\n", static_cast<int>(row.tid), row.szName,
                 static_cast<unsigned long long>(row.u64Wakes.load()), static_cast<unsigned long long>(row.u64Ticks.load()),
                 static_cast<unsigned long long>(row.u64WorkNs.load() / 1000ull));
        text += szLine;
    }
    /* a reader finds the last whole census under the name */
    const int iFd = BRD_Open("/sim/.wakes.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return;
    }
    const bool bOk = write(iFd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(iFd);
    if (!bOk || BRD_Rename("/sim/.wakes.tmp", "/sim/wakes") != 0) {
        (void)BRD_Unlink("/sim/.wakes.tmp");
    }
}

void ReportDeadLoop(u32 u32TaskId, u32 u32LoopMs)
{
    QtaDeadLoopHandler pfn = g_pfnDeadLoop.load();
    if (pfn != nullptr) {
        pfn(u32TaskId, u32LoopMs);
    }
}

/* The dead-loop limit in board ms. A board clock faster than the host's gives a task no more host time
 * per board second: a round costs the scale's times more board time than on the unit, and a loaded host
 * stretches it further. There the limit is the same host time as on the unit. */
u64 DeadLoopLimitMs()
{
    return static_cast<u64>(Cfg().u32DeadLoopMs) * SIM_WatchScale();
}

void SupervisorThread()
{
    pthread_setname_np(pthread_self(), "qta_supervise");
    auto tpLastSample = RealClock::now();
    u64 u64LastCpu = ProcessCpuNs();
    u64 u64NextSampleMs = VirtNowMs() + g_u32SampleSeconds.load() * 1000ull;
    auto tpNextCensus = RealClock::now();
    constexpr u64 kRoundNs = 100000000ull;
    u64 u64DueNs = VirtNowNs();
    for (;;) {
        /* every 100 ms on a platform tick, so that the CPU wakes once for the round and the tick; a
         * round that comes late starts the next from now instead of following in a burst */
        const u64 u64NowNs = VirtNowNs();
        u64DueNs = TickAtOrAfter((u64DueNs + kRoundNs > u64NowNs) ? u64DueNs + kRoundNs : u64NowNs);
        std::this_thread::sleep_until(RealInstantOfVirt(u64DueNs));
        NoteWoke();
        KeepBoardCalendar();
        if (TheCensus().bOn && RealClock::now() >= tpNextCensus) {
            tpNextCensus = RealClock::now() + std::chrono::seconds(1);
            WriteCensus();
        }
        VisitLoopingTasks(DeadLoopLimitMs(), ReportDeadLoop);
        if (!g_bCpuSampling.load() || VirtNowMs() < u64NextSampleMs) {
            continue;
        }
        u64NextSampleMs = VirtNowMs() + g_u32SampleSeconds.load() * 1000ull;
        auto tpNow = RealClock::now();
        u64 u64Elapsed = static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(tpNow - tpLastSample).count());
        u64 u64Cpu = ProcessCpuNs();
        if (u64Elapsed > 0) {
            u64 u64Percent = (u64Cpu - u64LastCpu) * 100ull / u64Elapsed + g_u32SimCpuPercent.load();
            g_u32CpuPercent.store(static_cast<u32>(u64Percent > 100 ? 100 : u64Percent));
        }
        SampleTaskCpu(u64Elapsed);
        tpLastSample = tpNow;
        u64LastCpu = u64Cpu;
    }
}

void SigcapEntry(int iSigno, siginfo_t *pstInfo, void *pContext)
{
    (void)pstInfo;
    if (iSigno > 0 && iSigno < static_cast<int>(kSigMax)) {
        QtaSigcapHandler pfn = g_apfnSigcap[iSigno].load();
        if (pfn != nullptr) {
            pfn(iSigno, pContext);
        }
    }
    /* The fault ends the process as it would without the capture. */
    signal(iSigno, SIG_DFL);
    raise(iSigno);
}

}  // namespace

void NoteWoke()
{
    Census &census = TheCensus();
    if (!census.bOn) {
        return;
    }
    const int iErr = errno;
    CensusRow *pstRow = t_pstCensusRow;
    if (pstRow == nullptr) {
        const u32 u32Row = census.u32Rows.fetch_add(1);
        if (u32Row >= kCensusRows) {
            errno = iErr;
            return;
        }
        pstRow = &census.astRows[u32Row];
        pstRow->tid = static_cast<pid_t>(syscall(SYS_gettid));
        if (pthread_getname_np(pthread_self(), pstRow->szName, sizeof(pstRow->szName)) != 0 || pstRow->szName[0] == '\0') {
            snprintf(pstRow->szName, sizeof(pstRow->szName), "?");
        }
        for (char *p = pstRow->szName; *p != '\0'; ++p) {
            *p = (*p == ' ') ? '_' : *p;   /* one word per name in the census */
        }
        pstRow->bTimed = census.timed.find(std::string(",") + pstRow->szName + ",") != std::string::npos;
        pstRow->bUsed.store(true);
        t_pstCensusRow = pstRow;
    }
    pstRow->u64Wakes.fetch_add(1, std::memory_order_relaxed);
    const u64 u64Tick = VirtNowNs() / (static_cast<u64>(Cfg().u32TickMs) * 1000000ull);
    if (u64Tick != t_u64LastTick) {
        t_u64LastTick = u64Tick;
        pstRow->u64Ticks.fetch_add(1, std::memory_order_relaxed);
    }
    if (pstRow->bTimed) {
        t_u64WorkFromNs = ThreadCpuNs();
    }
    errno = iErr;
}

void NoteWaiting()
{
    CensusRow *pstRow = t_pstCensusRow;
    if (pstRow == nullptr || !pstRow->bTimed || t_u64WorkFromNs == 0) {
        return;
    }
    const int iErr = errno;
    pstRow->u64WorkNs.fetch_add(ThreadCpuNs() - t_u64WorkFromNs, std::memory_order_relaxed);
    t_u64WorkFromNs = 0;
    errno = iErr;
}

void StartSupervisor()
{
    bool bExpected = false;
    if (g_bSupervisorStarted.compare_exchange_strong(bExpected, true)) {
        std::thread(SupervisorThread).detach();
    }
}

}  // namespace plat

using namespace plat;

extern "C" {

void SIM_CpuLoad(u32 u32Percent) { g_u32SimCpuPercent.store(u32Percent); }

u32 QTA_CpupTaskSampleRateSet(u32 u32Seconds)
{
    if (u32Seconds == 0) {
        return QTA_ERR_PARAM;
    }
    g_u32SampleSeconds.store(u32Seconds);
    return QTA_OK;
}

u32 QTA_CpupTaskUseRateStart(void)
{
    g_bCpuSampling.store(true);
    StartSupervisor();
    return QTA_OK;
}

u32 QTA_CpupTaskTenThUseRateGet(u32 u32TaskId, u32 *pu32TenThousandths)
{
    if (pu32TenThousandths == nullptr) {
        return QTA_ERR_PARAM;
    }
    return TaskUseTenThousandths(u32TaskId, pu32TenThousandths);
}

u32 QTA_CpupUseRateGet(u32 *pu32Percent)
{
    if (pu32Percent == nullptr) {
        return QTA_ERR_PARAM;
    }
    *pu32Percent = g_u32CpuPercent.load();
    return QTA_OK;
}

u32 QTA_RegDeadLoopHandler(QtaDeadLoopHandler pfnHandler)
{
    if (pfnHandler == nullptr) {
        return QTA_ERR_PARAM;
    }
    g_pfnDeadLoop.store(pfnHandler);
    StartSupervisor();
    return QTA_OK;
}

}  // extern "C"

/* The loop-round marks live with the task's record. */
namespace plat {
void MarkRound(bool bBegin);
}

extern "C" {

u32 QTA_DeadLoopCheckBegin(void)
{
    if (CurrentTask() == nullptr) {
        return QTA_ERR_NOT_TASK;
    }
    MarkRound(true);
    return QTA_OK;
}

u32 QTA_DeadLoopCheckEnd(void)
{
    if (CurrentTask() == nullptr) {
        return QTA_ERR_NOT_TASK;
    }
    MarkRound(false);
    return QTA_OK;
}

u32 QTA_SigcapHandleReg(s32 s32Signo, QtaSigcapHandler pfnHandler)
{
    if (s32Signo <= 0 || s32Signo >= static_cast<s32>(kSigMax) || pfnHandler == nullptr) {
        return QTA_ERR_PARAM;
    }
    g_apfnSigcap[s32Signo].store(pfnHandler);
    return QTA_OK;
}

u32 QTA_SigcapHandleSwitch(s32 s32Signo, u32 u32On)
{
    if (s32Signo <= 0 || s32Signo >= static_cast<s32>(kSigMax)) {
        return QTA_ERR_PARAM;
    }
    struct sigaction stAction;
    memset(&stAction, 0, sizeof(stAction));
    sigemptyset(&stAction.sa_mask);
    if (u32On != 0) {
        if (g_apfnSigcap[s32Signo].load() == nullptr) {
            return QTA_ERR_STATE;
        }
        stAction.sa_sigaction = SigcapEntry;
        stAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
    } else {
        if (g_au32SigcapOn[s32Signo].load() == 0) {
            return QTA_OK;   /* the capture is not what handles it: leave the action alone */
        }
        stAction.sa_handler = SIG_DFL;
    }
    if (sigaction(s32Signo, &stAction, nullptr) != 0) {
        return QTA_ERR_SYSTEM;
    }
    g_au32SigcapOn[s32Signo].store(u32On != 0 ? 1u : 0u);
    return QTA_OK;
}

}  // extern "C"
