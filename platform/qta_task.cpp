/*
 * Tasks and their event words.
 *
 * A task is a host thread that carries its task name (the host thread name
 * holds its first 15 characters). Task ids count from 1 and are never
 * reused. Each task has one event word; writers set bits and wake it, the
 * task reads and clears them. A write is one atomic update; it costs a
 * wake-up call only while the task sleeps on its word, and only the first
 * write after the task went to sleep makes it: the others find it woken, and
 * a running task finds its bits when it next reads. Every blocking platform
 * service marks the task as waiting, which is what the dead-loop supervision
 * looks at.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "plat_internal.h"
#include "qta_wait.h"
#include "sim_control.h"

namespace plat {

struct TaskRt {
    std::atomic<u32> u32State{0};   /* 0 free, 1 running, 2 ended */
    u32 u32Id = 0;
    char szName[QTA_TASK_NAME_LEN] = {0};
    QtaTaskEntry pfnEntry = nullptr;
    u32 au32Args[4] = {0, 0, 0, 0};
    pthread_t thread{};
    std::atomic<bool> bHaveCpuClock{false};
    clockid_t cpuClock{};

    std::atomic<u32> u32Events{0};
    /* 1 from the moment the task decides to sleep on its word until a writer
     * takes it to 0 to wake it (or the task wakes by itself): the futex word */
    std::atomic<u32> u32Asleep{0};
    std::atomic<u32> u32Wakes{0};    /* wake-up calls made for it, for the tests */
    bool bEventsComeFast = false;    /* the last event read was answered within microseconds */

    /* dead-loop supervision */
    std::atomic<u32> u32RoundOpen{0};
    std::atomic<u64> u64RoundBeginMs{0};
    std::atomic<u32> u32Waiting{0};
    std::atomic<u32> u32Reported{0};

    /* CPU use */
    u64 u64LastCpuNs = 0;
    std::atomic<u32> u32UseTenThousandths{0};
};

namespace {

struct TaskTable {
    TaskRt astTasks[QTA_TASK_MAX + 1];   /* index = task id, 0 unused */
};
TaskRt *Tasks() { return Immortal<TaskTable>().astTasks; }
std::atomic<u32> g_u32LastTaskId{0};
thread_local TaskRt *t_pstTask = nullptr;
std::atomic<u32> g_u32EventWriteFails{0};

/* The tasks a deferring thread owes a wake-up; each at most once, as only
 * the writer that takes a task's sleep mark wakes it. */
struct DeferredWakes {
    u32 u32Count = 0;
    TaskRt *apstTasks[QTA_TASK_MAX];
};
thread_local DeferredWakes *t_pstDeferStore = nullptr;   /* made on a thread's first deferral */
thread_local DeferredWakes *t_pstDeferred = nullptr;     /* the store while the thread defers */

void WakeNow(TaskRt *pstTask)
{
    pstTask->u32Wakes.fetch_add(1, std::memory_order_relaxed);
    FutexWake(&pstTask->u32Asleep, 1);
}

/* After the bits are set: wakes the task when it sleeps and nobody woke it yet. */
void WakeForEvents(TaskRt *pstTask)
{
    if (pstTask->u32Asleep.load(std::memory_order_seq_cst) == 0 ||
        pstTask->u32Asleep.exchange(0, std::memory_order_seq_cst) == 0) {
        return;   /* running, or woken already: it reads its bits before it sleeps again */
    }
    DeferredWakes *pstDeferred = t_pstDeferred;
    if (pstDeferred != nullptr && pstDeferred->u32Count < QTA_TASK_MAX) {
        pstDeferred->apstTasks[pstDeferred->u32Count++] = pstTask;
        return;
    }
    WakeNow(pstTask);
}

TaskRt *TaskById(u32 u32TaskId)
{
    if (u32TaskId == 0 || u32TaskId > QTA_TASK_MAX || u32TaskId > g_u32LastTaskId.load()) {
        return nullptr;
    }
    TaskRt *pstTask = &Tasks()[u32TaskId];
    return (pstTask->u32State.load() == 1) ? pstTask : nullptr;
}

void *TaskMain(void *pArg)
{
    TaskRt *pstTask = static_cast<TaskRt *>(pArg);
    t_pstTask = pstTask;
    char szThreadName[16];
    strncpy(szThreadName, pstTask->szName, sizeof(szThreadName) - 1);
    szThreadName[sizeof(szThreadName) - 1] = '\0';
    pthread_setname_np(pthread_self(), szThreadName);
    if (pthread_getcpuclockid(pthread_self(), &pstTask->cpuClock) == 0) {
        pstTask->bHaveCpuClock.store(true);
    }
    pstTask->pfnEntry(pstTask->au32Args[0], pstTask->au32Args[1], pstTask->au32Args[2], pstTask->au32Args[3]);
    pstTask->bHaveCpuClock.store(false);
    pstTask->u32State.store(2);
    return nullptr;
}

}  // namespace

TaskRt *CurrentTask() { return t_pstTask; }

void DeferTaskWakes()
{
    if (t_pstDeferStore == nullptr) {
        t_pstDeferStore = new DeferredWakes;   /* the timer thread's, kept for its life */
    }
    t_pstDeferStore->u32Count = 0;
    t_pstDeferred = t_pstDeferStore;
}

void FlushTaskWakes()
{
    DeferredWakes *pstDeferred = t_pstDeferred;
    t_pstDeferred = nullptr;
    if (pstDeferred == nullptr) {
        return;
    }
    for (u32 i = 0; i < pstDeferred->u32Count; ++i) {
        WakeNow(pstDeferred->apstTasks[i]);
    }
    pstDeferred->u32Count = 0;
}

u32 CurrentTaskId() { return (t_pstTask != nullptr) ? t_pstTask->u32Id : 0; }

void NoteWaitBegin()
{
    if (t_pstTask != nullptr) {
        t_pstTask->u32Waiting.fetch_add(1);
    }
}

void NoteWaitEnd()
{
    if (t_pstTask != nullptr) {
        t_pstTask->u32Waiting.fetch_sub(1);
    }
}

void SampleTaskCpu(u64 u64ElapsedRealNs)
{
    if (u64ElapsedRealNs == 0) {
        return;
    }
    u32 u32Last = g_u32LastTaskId.load();
    for (u32 u32Id = 1; u32Id <= u32Last; ++u32Id) {
        TaskRt *pstTask = &Tasks()[u32Id];
        if (pstTask->u32State.load() != 1 || !pstTask->bHaveCpuClock.load()) {
            continue;
        }
        timespec ts{};
        if (clock_gettime(pstTask->cpuClock, &ts) != 0) {
            continue;
        }
        u64 u64CpuNs = static_cast<u64>(ts.tv_sec) * 1000000000ull + static_cast<u64>(ts.tv_nsec);
        u64 u64Used = (u64CpuNs >= pstTask->u64LastCpuNs) ? u64CpuNs - pstTask->u64LastCpuNs : 0;
        pstTask->u64LastCpuNs = u64CpuNs;
        u64 u64Rate = u64Used * 10000ull / u64ElapsedRealNs;
        pstTask->u32UseTenThousandths.store(static_cast<u32>(u64Rate > 10000 ? 10000 : u64Rate));
    }
}

u32 TaskUseTenThousandths(u32 u32TaskId, u32 *pu32Rate)
{
    TaskRt *pstTask = TaskById(u32TaskId);
    if (pstTask == nullptr || pu32Rate == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    *pu32Rate = pstTask->u32UseTenThousandths.load();
    return QTA_OK;
}

/* Calls pfnVisit for every running task whose loop round has been open
 * longer than u64LimitMs and that is not blocked in a platform wait; each
 * round is reported once. */
void VisitLoopingTasks(u64 u64LimitMs, void (*pfnVisit)(u32 u32TaskId, u32 u32LoopMs))
{
    u64 u64Now = VirtNowMs();
    u32 u32Last = g_u32LastTaskId.load();
    for (u32 u32Id = 1; u32Id <= u32Last; ++u32Id) {
        TaskRt *pstTask = &Tasks()[u32Id];
        if (pstTask->u32State.load() != 1 || pstTask->u32RoundOpen.load() == 0 ||
            pstTask->u32Waiting.load() != 0 || pstTask->u32Reported.load() != 0) {
            continue;
        }
        u64 u64Begin = pstTask->u64RoundBeginMs.load();
        if (u64Now > u64Begin && u64Now - u64Begin > u64LimitMs) {
            pstTask->u32Reported.store(1);
            pfnVisit(u32Id, static_cast<u32>(u64Now - u64Begin));
        }
    }
}

}  // namespace plat

using namespace plat;

extern "C" {

void SIM_EventWriteFailNext(u32 u32Count) { g_u32EventWriteFails.store(u32Count); }

u32 SIM_TaskEventWakes(u32 u32TaskId)
{
    TaskRt *pstTask = TaskById(u32TaskId);
    return (pstTask != nullptr) ? pstTask->u32Wakes.load() : 0u;
}

u32 SIM_TaskSleepsOnEvents(u32 u32TaskId)
{
    TaskRt *pstTask = TaskById(u32TaskId);
    return (pstTask != nullptr && pstTask->u32Asleep.load() != 0) ? 1u : 0u;
}

u32 QTA_TaskCreate(const char *pszName, u32 *pu32TaskId, QtaTaskEntry pfnEntry, u32 u32Priority,
                   u32 u32StackBytes, u32 u32Mode, const u32 au32Args[4])
{
    (void)u32Priority; /* the host scheduler decides; priorities are not emulated */
    (void)u32Mode;
    if (pszName == nullptr || pu32TaskId == nullptr || pfnEntry == nullptr) {
        return QTA_ERR_PARAM;
    }
    /* Ids are handed out in order and never reused. */
    u32 u32Id = g_u32LastTaskId.fetch_add(1) + 1;
    if (u32Id > QTA_TASK_MAX) {
        g_u32LastTaskId.store(QTA_TASK_MAX);
        return QTA_ERR_FULL;
    }
    TaskRt *pstTask = &Tasks()[u32Id];
    pstTask->u32Id = u32Id;
    strncpy(pstTask->szName, pszName, QTA_TASK_NAME_LEN - 1);
    pstTask->szName[QTA_TASK_NAME_LEN - 1] = '\0';
    pstTask->pfnEntry = pfnEntry;
    for (int i = 0; i < 4; ++i) {
        pstTask->au32Args[i] = (au32Args != nullptr) ? au32Args[i] : 0;
    }
    pstTask->u32State.store(1);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t stack = u32StackBytes;
    if (stack < Cfg().u32MinStackBytes) {
        stack = Cfg().u32MinStackBytes;   /* host frames are larger than the unit's */
    }
    pthread_attr_setstacksize(&attr, stack);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    /* the id is in place before the task runs: a task that reads its own id from the creator's
     * variable (to register its message module, say) must never see the value before it */
    const u32 u32Before = *pu32TaskId;
    *pu32TaskId = u32Id;
    int iRet = pthread_create(&pstTask->thread, &attr, TaskMain, pstTask);
    pthread_attr_destroy(&attr);
    if (iRet != 0) {
        *pu32TaskId = u32Before;
        pstTask->u32State.store(2);
        return QTA_ERR_SYSTEM;
    }
    return QTA_OK;
}

u32 QTA_TaskDelay(u32 u32Ms)
{
    NoteWaitBegin();
    std::this_thread::sleep_until(RealDeadlineAfterMs(u32Ms));
    NoteWoke();
    NoteWaitEnd();
    return QTA_OK;
}

s32 QTA_TaskCurrentIdGet(void)
{
    return (t_pstTask != nullptr) ? static_cast<s32>(t_pstTask->u32Id) : -1;
}

const char *QTA_TaskNameGet(u32 u32TaskId)
{
    TaskRt *pstTask = TaskById(u32TaskId);
    return (pstTask != nullptr) ? pstTask->szName : nullptr;
}

u32 QTA_TaskNumGet(void) { return g_u32LastTaskId.load(); }

u32 QTA_TaskIdValidate(u32 u32TaskId) { return (TaskById(u32TaskId) != nullptr) ? 1u : 0u; }

u32 QTA_EventWrite(u32 u32TaskId, u32 u32Bits)
{
    TaskRt *pstTask = TaskById(u32TaskId);
    if (pstTask == nullptr) {
        return QTA_ERR_INVALID_ID;
    }
    u32 u32Fails = g_u32EventWriteFails.load();
    while (u32Fails != 0) {
        if (g_u32EventWriteFails.compare_exchange_weak(u32Fails, u32Fails - 1)) {
            return QTA_ERR_SYSTEM;
        }
    }
    pstTask->u32Events.fetch_or(u32Bits, std::memory_order_seq_cst);
    WakeForEvents(pstTask);
    return QTA_OK;
}

static u32 EventReadOnce(u32 u32Mask, u32 u32Mode, u32 u32TimeoutMs, u32 *pu32Bits)
{
    TaskRt *pstTask = t_pstTask;
    if (pu32Bits == nullptr || u32Mask == 0 || (u32Mode != QTA_EVENT_ALL && u32Mode != QTA_EVENT_ANY)) {
        return QTA_ERR_PARAM;
    }
    *pu32Bits = 0;
    if (pstTask == nullptr) {
        return QTA_ERR_NOT_TASK;
    }
    /* Takes the matched bits when the word satisfies the wait. Sequentially
     * consistent against the writer's update and its look for a waiter. */
    auto take = [&]() {
        u32 u32Word = pstTask->u32Events.load(std::memory_order_seq_cst);
        for (;;) {
            u32 u32Match = u32Word & u32Mask;
            bool bReady = (u32Mode == QTA_EVENT_ANY) ? (u32Match != 0) : (u32Match == u32Mask);
            if (!bReady) {
                return false;
            }
            if (pstTask->u32Events.compare_exchange_weak(u32Word, u32Word & ~u32Mask, std::memory_order_seq_cst)) {
                *pu32Bits = u32Match;
                return true;
            }
        }
    };
    NoteWaitBegin();
    RealClock::time_point tpDeadline{};
    if (u32TimeoutMs != 0) {
        tpDeadline = RealDeadlineAfterMs(u32TimeoutMs);
    }
    u32 u32Result = QTA_ERR_TIMEOUT;
    /* A task in a quick exchange with another spins briefly before it
     * sleeps; a task woken by its periods does not. */
    constexpr auto kFast = std::chrono::microseconds(50);
    for (;;) {
        if (take()) {
            u32Result = QTA_OK;
            break;
        }
        if (pstTask->bEventsComeFast && !OnOneCpu() && SpinBriefly(take)) {
            u32Result = QTA_OK;
            break;
        }
        /* the mark first, then the last look: a writer that sets its bits
         * after that look finds the mark and wakes the task */
        pstTask->u32Asleep.store(1, std::memory_order_seq_cst);
        if (take()) {
            pstTask->u32Asleep.store(0, std::memory_order_relaxed);
            u32Result = QTA_OK;
            break;
        }
        const RealClock::time_point tpSleep = RealClock::now();
        bool bInTime = FutexWait(&pstTask->u32Asleep, 1, (u32TimeoutMs != 0) ? &tpDeadline : nullptr);
        pstTask->u32Asleep.store(0, std::memory_order_relaxed);
        pstTask->bEventsComeFast = (RealClock::now() - tpSleep) < kFast;
        if (!bInTime) {
            if (take()) {
                u32Result = QTA_OK;
            }
            break;
        }
    }
    NoteWaitEnd();
    return u32Result;
}

u32 QTA_EventRead(u32 u32Mask, u32 u32Mode, u32 u32TimeoutMs, u32 *pu32Bits)
{
    for (;;) {
        const u32 u32Result = EventReadOnce(u32Mask, u32Mode, u32TimeoutMs, pu32Bits);
        TaskRt *pstTask = t_pstTask;
        if (u32Result != QTA_OK || pstTask == nullptr || !TaskHeld(pstTask->u32Id)) {
            return u32Result;
        }
        /* held by the board (sim/hold_task): the bits stay set until it lets the task go */
        pstTask->u32Events.fetch_or(*pu32Bits, std::memory_order_seq_cst);
        *pu32Bits = 0;
        NoteWaitBegin();
        while (TaskHeld(pstTask->u32Id)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        NoteWaitEnd();
    }
}

}  // extern "C"

namespace plat {

namespace {
std::atomic<u32> g_u32HeldTask{0};
}  // namespace

bool TaskHeld(u32 u32TaskId) { return u32TaskId != 0 && g_u32HeldTask.load(std::memory_order_relaxed) == u32TaskId; }

void PollHeldTask(const char *pszHostFile)
{
    FILE *pFile = (pszHostFile != nullptr) ? fopen(pszHostFile, "r") : nullptr;
    if (pFile == nullptr) {
        g_u32HeldTask.store(0);
        return;
    }
    char szName[64] = {0};
    const bool bRead = fgets(szName, sizeof(szName), pFile) != nullptr;
    fclose(pFile);
    szName[strcspn(szName, "\r\n")] = '\0';
    u32 u32Held = 0;
    for (u32 u32Id = 1; bRead && u32Id <= QTA_TaskNumGet() && u32Held == 0; ++u32Id) {
        const char *pszTask = QTA_TaskNameGet(u32Id);
        u32Held = (pszTask != nullptr && strcmp(pszTask, szName) == 0) ? u32Id : 0;
    }
    g_u32HeldTask.store(u32Held);
}

void MarkRound(bool bBegin)
{
    TaskRt *pstTask = t_pstTask;
    if (pstTask == nullptr) {
        return;
    }
    if (bBegin) {
        pstTask->u64RoundBeginMs.store(VirtNowMs());
        pstTask->u32Reported.store(0);
        pstTask->u32RoundOpen.store(1);
    } else {
        pstTask->u32RoundOpen.store(0);
    }
}

}  // namespace plat
