/*
 * Tests of the platform tasks and their event words.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <time.h>

#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "plat_internal.h"
#include "qta.h"
#include "qta_test_support.h"
#include "sim_control.h"

namespace {

using namespace qtatest;

struct TaskView {
    s32 s32CurrentId = 0;
    std::string name;
    std::string threadName;
};

TaskView LookFromInside()
{
    TaskView view;
    view.s32CurrentId = QTA_TaskCurrentIdGet();
    const char *pszName = QTA_TaskNameGet(static_cast<u32>(view.s32CurrentId));
    view.name = (pszName != nullptr) ? pszName : "<null>";
    char szThread[16] = {0};
    if (pthread_getname_np(pthread_self(), szThread, sizeof(szThread)) == 0) {
        view.threadName = szThread;
    }
    return view;
}

TEST(TaskTest, CreatedTaskRunsUnderItsName)
{
    const std::string longName(40, 'x');
    struct Case {
        std::string name;
        std::string expectName;     /* QTA_TaskNameGet: up to 31 characters */
        std::string expectThread;   /* host thread name: the first 15 */
    } const cases[] = {
        {"t", "t", "t"},
        {"alm_proc", "alm_proc", "alm_proc"},
        {"fifteen_chars_x", "fifteen_chars_x", "fifteen_chars_x"},
        {"sixteen_chars_xy", "sixteen_chars_xy", "sixteen_chars_x"},
        {"abcdefghij" + longName, ("abcdefghij" + longName).substr(0, QTA_TASK_NAME_LEN - 1), "abcdefghijxxxxx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskRunner task(c.name.c_str());
        ASSERT_TRUE(task.Started());
        TaskView inside = task.Run(LookFromInside);
        EXPECT_EQ(static_cast<s32>(task.Id()), inside.s32CurrentId);
        EXPECT_EQ(c.expectName, inside.name);
        EXPECT_EQ(c.expectThread, inside.threadName);
        const char *pszOutside = QTA_TaskNameGet(task.Id());
        ASSERT_NE(nullptr, pszOutside);
        EXPECT_EQ(c.expectName, pszOutside);
        EXPECT_EQ(1u, QTA_TaskIdValidate(task.Id()));
    }
}

/* The creator's id variable holds the new task's id before the task runs: a task reading it at once
 * (as the LCD task registers its message module with it) sees its own id, never what was there before. */
std::atomic<u32> g_u32IdsSeenWrong{0};
std::atomic<u32> g_u32EntriesRun{0};
u32 g_au32CreatedIds[16];

void CompareOwnId(u32 u32Slot, u32, u32, u32)
{
    g_u32IdsSeenWrong += (static_cast<s32>(g_au32CreatedIds[u32Slot]) != QTA_TaskCurrentIdGet()) ? 1u : 0u;
    ++g_u32EntriesRun;
}

TEST(TaskTest, TheCreatorsIdVariableHoldsTheIdBeforeTheTaskRuns)
{
    for (u32 i = 0; i < 16; ++i) {
        g_au32CreatedIds[i] = 0xFFFFFFFFu;
        const u32 au32Args[4] = {i, 0, 0, 0};
        ASSERT_EQ(QTA_OK, QTA_TaskCreate(("own_id_" + std::to_string(i)).c_str(), &g_au32CreatedIds[i], CompareOwnId,
                                         10, 64 * 1024, 0, au32Args));
    }
    ASSERT_TRUE(zevtest::Eventually([] { return g_u32EntriesRun.load() == 16; }));
    EXPECT_EQ(0u, g_u32IdsSeenWrong.load());
}

TEST(TaskTest, OutsideTasksThereIsNoCurrentTask)
{
    EXPECT_EQ(-1, QTA_TaskCurrentIdGet());
    s32 s32InThread = 0;
    std::thread([&s32InThread]() { s32InThread = QTA_TaskCurrentIdGet(); }).join();
    EXPECT_EQ(-1, s32InThread);
}

TEST(TaskTest, ValidateIsOneWhileRunningAndZeroAfterTheEntryReturned)
{
    TaskRunner task("validate_me");
    ASSERT_TRUE(task.Started());
    u32 u32Id = task.Id();
    EXPECT_EQ(1u, QTA_TaskIdValidate(u32Id));
    /* still running after a job: the task lives until its entry returns */
    EXPECT_EQ(1u, task.Run([]() { return QTA_TaskIdValidate(static_cast<u32>(QTA_TaskCurrentIdGet())); }));
    ASSERT_TRUE(task.Stop());
    EXPECT_EQ(0u, QTA_TaskIdValidate(u32Id));
    EXPECT_EQ(nullptr, QTA_TaskNameGet(u32Id));
    for (u32 u32Unknown : {0u, QTA_TaskNumGet() + 1, QTA_TASK_MAX + 1, 0xFFFFFFFFu}) {
        EXPECT_EQ(0u, QTA_TaskIdValidate(u32Unknown)) << u32Unknown;
        EXPECT_EQ(nullptr, QTA_TaskNameGet(u32Unknown)) << u32Unknown;
    }
}

void IdleEntry(u32, u32, u32, u32) {}

TEST(TaskTest, NullArgumentsAreRefusedWithoutUsingAnId)
{
    u32 u32Id = 0;
    struct Case {
        const char *pszWhat;
        const char *pszName;
        u32 *pu32Id;
        QtaTaskEntry pfnEntry;
    } const cases[] = {
        {"null name", nullptr, &u32Id, IdleEntry},
        {"null id", "nul_id", nullptr, IdleEntry},
        {"null entry", "nul_entry", &u32Id, nullptr},
    };
    u32 u32Before = QTA_TaskNumGet();
    for (const Case &c : cases) {
        EXPECT_EQ(QTA_ERR_PARAM, QTA_TaskCreate(c.pszName, c.pu32Id, c.pfnEntry, 100, 0, 0, nullptr)) << c.pszWhat;
    }
    EXPECT_EQ(u32Before, QTA_TaskNumGet());
    EXPECT_EQ(0u, u32Id);
}

std::atomic<u32> g_au32SeenArgs[4];
std::atomic<u32> g_u32ArgRuns{0};

void RecordArgsEntry(u32 u32A, u32 u32B, u32 u32C, u32 u32D)
{
    g_au32SeenArgs[0] = u32A;
    g_au32SeenArgs[1] = u32B;
    g_au32SeenArgs[2] = u32C;
    g_au32SeenArgs[3] = u32D;
    ++g_u32ArgRuns;
}

TEST(TaskTest, IdsAreHandedOutInOrderAndNeverReused)
{
    const u32 au32Args[4] = {11, 22, 33, 0xDEADBEEFu};
    u32 u32First = 0;
    ASSERT_EQ(QTA_OK, QTA_TaskCreate("short_one", &u32First, RecordArgsEntry, 100, 0, 0, au32Args));
    ASSERT_TRUE(Eventually([]() { return g_u32ArgRuns.load() == 1; }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(au32Args[i], g_au32SeenArgs[i].load()) << "argument " << i;
    }
    ASSERT_TRUE(Eventually([u32First]() { return QTA_TaskIdValidate(u32First) == 0; }));

    /* the first task has ended: its id stays used up */
    u32 u32Second = 0;
    ASSERT_EQ(QTA_OK, QTA_TaskCreate("short_two", &u32Second, RecordArgsEntry, 100, 0, 0, nullptr));
    EXPECT_EQ(u32First + 1, u32Second);
    EXPECT_EQ(u32Second, QTA_TaskNumGet());
    ASSERT_TRUE(Eventually([]() { return g_u32ArgRuns.load() == 2; }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0u, g_au32SeenArgs[i].load()) << "without arguments, argument " << i << " is 0";
    }
    EXPECT_TRUE(Eventually([u32Second]() { return QTA_TaskIdValidate(u32Second) == 0; }));
    EXPECT_EQ(nullptr, QTA_TaskNameGet(u32First));
}

std::atomic<bool> g_bHoldTasks{true};

void HeldEntry(u32, u32, u32, u32)
{
    while (g_bHoldTasks.load()) {
        QTA_TaskDelay(1000);
    }
}

void CheckTaskTableFull()
{
    u32 u32Created = 0;
    u32 u32Result = QTA_OK;
    u32 u32Last = 0;
    while (u32Created <= QTA_TASK_MAX) {
        u32 u32Id = 0;
        u32Result = QTA_TaskCreate("filler", &u32Id, HeldEntry, 100, 0, 0, nullptr);
        if (u32Result != QTA_OK) {
            break;
        }
        EXPECT_EQ(u32Last + 1, u32Id);
        u32Last = u32Id;
        ++u32Created;
    }
    EXPECT_EQ(QTA_ERR_FULL, u32Result);
    EXPECT_EQ(QTA_TASK_MAX, u32Created);
    EXPECT_EQ(QTA_TASK_MAX, QTA_TaskNumGet());
    /* ending tasks gives no id back */
    g_bHoldTasks = false;
    EXPECT_TRUE(Eventually([]() { return QTA_TaskIdValidate(1) == 0 && QTA_TaskIdValidate(QTA_TASK_MAX) == 0; }));
    u32 u32Id = 0;
    EXPECT_EQ(QTA_ERR_FULL, QTA_TaskCreate("one_more", &u32Id, IdleEntry, 100, 0, 0, nullptr));
    EXPECT_EQ(QTA_TASK_MAX, QTA_TaskNumGet());
    EXPECT_EQ(0u, QTA_TaskIdValidate(QTA_TASK_MAX + 1));
}

TEST(TaskTest, FullTableRefusesFurtherTasks)
{
    /* state that exists once per process: in a process of its own */
    if (zevtest::InOwnProcess()) {
        CheckTaskTableFull();
    }
}

/* ---- event words ---- */

struct ReadResult {
    u32 u32Result;
    u32 u32Bits;
};

ReadResult ReadEvents(u32 u32Mask, u32 u32Mode, u32 u32TimeoutMs)
{
    ReadResult r{0, 0xBADBADu};
    r.u32Result = QTA_EventRead(u32Mask, u32Mode, u32TimeoutMs, &r.u32Bits);
    return r;
}

TEST(EventTest, AnyReturnsAndClearsOnlyTheMaskedBits)
{
    TaskRunner task("evt_any");
    ASSERT_TRUE(task.Started());
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x0000000Fu));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x80000000u));

    ReadResult r = task.Run([]() { return ReadEvents(0x00000013u, QTA_EVENT_ANY, 1000); });
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x00000003u, r.u32Bits);   /* the set bits of the mask, not the unset 0x10 */

    /* the bits outside that mask are still pending, the read ones are gone */
    r = task.Run([]() { return ReadEvents(0x0000000Fu, QTA_EVENT_ANY, 1000); });
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x0000000Cu, r.u32Bits);
    r = task.Run([]() { return ReadEvents(0x8000000Fu, QTA_EVENT_ANY, 1000); });
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x80000000u, r.u32Bits);
    r = task.Run([]() { return ReadEvents(0xFFFFFFFFu, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(QTA_ERR_TIMEOUT, r.u32Result);
    EXPECT_EQ(0u, r.u32Bits);

    /* a reader blocked without limit wakes on the first matching bit only */
    auto pending = task.Post([]() { return ReadEvents(0x00000600u, QTA_EVENT_ANY, 0); });
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x00000001u));
    EXPECT_EQ(std::future_status::timeout, pending.wait_for(50ms)) << "woke on a bit outside its mask";
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x00000400u));
    ASSERT_EQ(std::future_status::ready, pending.wait_for(5s));
    r = pending.get();
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x00000400u, r.u32Bits);
    r = task.Run([]() { return ReadEvents(0x00000001u, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(0x00000001u, r.u32Bits);
}

TEST(EventTest, AllWaitsForEveryBitOfTheMask)
{
    TaskRunner task("evt_all");
    ASSERT_TRUE(task.Started());
    auto pending = task.Post([]() { return ReadEvents(0x00000105u, QTA_EVENT_ALL, 0); });
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x00000001u));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x00000004u | 0x00000008u));
    EXPECT_EQ(std::future_status::timeout, pending.wait_for(50ms)) << "returned before every bit was set";
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x00000100u));
    ASSERT_EQ(std::future_status::ready, pending.wait_for(5s));
    ReadResult r = pending.get();
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x00000105u, r.u32Bits);
    /* 0x08 was outside the mask and is still there */
    r = task.Run([]() { return ReadEvents(0x0000010Du, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x00000008u, r.u32Bits);
}

TEST(EventTest, TimeoutGivesTimeoutAndLeavesThePendingBits)
{
    TaskRunner task("evt_timeout");
    ASSERT_TRUE(task.Started());
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x00000001u));
    struct Timed {
        ReadResult r;
        u64 u64ElapsedMs;
    };
    struct Case {
        u32 u32Mask;
        u32 u32Mode;
        u32 u32TimeoutMs;
    } const cases[] = {
        {0x00000003u, QTA_EVENT_ALL, 300},    /* only part of the mask set */
        {0x00000002u, QTA_EVENT_ANY, 300},    /* nothing of the mask set */
        {0x00000006u, QTA_EVENT_ALL, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.u32Mask);
        Timed t = task.Run([c]() {
            u64 u64Start = VirtMs();
            ReadResult r = ReadEvents(c.u32Mask, c.u32Mode, c.u32TimeoutMs);
            return Timed{r, VirtMs() - u64Start};
        });
        EXPECT_EQ(QTA_ERR_TIMEOUT, t.r.u32Result);
        EXPECT_EQ(0u, t.r.u32Bits);
        EXPECT_GE(t.u64ElapsedMs, c.u32TimeoutMs);
    }
    ReadResult r = task.Run([]() { return ReadEvents(0x00000001u, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x00000001u, r.u32Bits) << "a read that timed out consumed a bit";
}

TEST(EventTest, BadReadsAreRefused)
{
    /* outside a task */
    ReadResult r = ReadEvents(0x1u, QTA_EVENT_ANY, 10);
    EXPECT_EQ(QTA_ERR_NOT_TASK, r.u32Result);
    EXPECT_EQ(0u, r.u32Bits);
    r = ReadEvents(0x1u, QTA_EVENT_ALL, 0);   /* would wait forever inside a task */
    EXPECT_EQ(QTA_ERR_NOT_TASK, r.u32Result);

    TaskRunner task("evt_params");
    ASSERT_TRUE(task.Started());
    ASSERT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x1u));
    struct Case {
        const char *pszWhat;
        u32 u32Mask;
        u32 u32Mode;
    } const cases[] = {
        {"empty mask", 0u, QTA_EVENT_ANY},
        {"mode 0", 0x1u, 0u},
        {"mode 3", 0x1u, 3u},
    };
    for (const Case &c : cases) {
        r = task.Run([c]() { return ReadEvents(c.u32Mask, c.u32Mode, 10); });
        EXPECT_EQ(QTA_ERR_PARAM, r.u32Result) << c.pszWhat;
    }
    EXPECT_EQ(QTA_ERR_PARAM, task.Run([]() { return QTA_EventRead(0x1u, QTA_EVENT_ANY, 10, nullptr); }));
    /* none of the refused reads took the pending bit */
    r = task.Run([]() { return ReadEvents(0x1u, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(0x1u, r.u32Bits);
}

TEST(EventTest, WriteToAnUnknownTaskIsRefused)
{
    TaskRunner ended("evt_ended");
    ASSERT_TRUE(ended.Started());
    u32 u32EndedId = ended.Id();
    ASSERT_TRUE(ended.Stop());
    for (u32 u32Id : {0u, u32EndedId, QTA_TaskNumGet() + 1, QTA_TASK_MAX + 1, 0xFFFFFFFFu}) {
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_EventWrite(u32Id, 0x1u)) << u32Id;
    }
}

TEST(EventTest, InjectedWriteFailuresLoseTheirBits)
{
    TaskRunner task("evt_fail");
    ASSERT_TRUE(task.Started());
    SIM_EventWriteFailNext(2);
    EXPECT_EQ(QTA_ERR_SYSTEM, QTA_EventWrite(task.Id(), 0x1u));
    EXPECT_EQ(QTA_ERR_SYSTEM, QTA_EventWrite(task.Id(), 0x2u));
    EXPECT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x4u));
    ReadResult r = task.Run([]() { return ReadEvents(0x7u, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x4u, r.u32Bits);

    /* 0 ends an injection before it is used up */
    SIM_EventWriteFailNext(5);
    EXPECT_EQ(QTA_ERR_SYSTEM, QTA_EventWrite(task.Id(), 0x8u));
    SIM_EventWriteFailNext(0);
    EXPECT_EQ(QTA_OK, QTA_EventWrite(task.Id(), 0x10u));
    r = task.Run([]() { return ReadEvents(0x18u, QTA_EVENT_ANY, 100); });
    EXPECT_EQ(0x10u, r.u32Bits);
}

/* A write to a running task sets its bits without a wake-up call; a task
 * asleep is woken by the first write only, and finds the later bits when it
 * reads next. */
TEST(EventTest, OnlyTheFirstWriteWakesASleepingTaskAndARunningOneIsNotWoken)
{
    TaskRunner task("evt_wake_once");
    ASSERT_TRUE(task.Started());
    const u32 u32Id = task.Id();

    std::atomic<bool> bRunning{false};
    std::atomic<bool> bWritten{false};
    auto busy = task.Post([&]() {
        bRunning = true;
        while (!bWritten.load()) {
            std::this_thread::yield();
        }
        return ReadEvents(0x7u, QTA_EVENT_ANY, 1000);
    });
    ASSERT_TRUE(Eventually([&]() { return bRunning.load(); }));
    const u32 u32Before = SIM_TaskEventWakes(u32Id);
    for (u32 i = 0; i < 100; ++i) {
        ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Id, 1u << (i % 3)));
    }
    bWritten = true;
    ASSERT_EQ(std::future_status::ready, busy.wait_for(10s));
    ReadResult r = busy.get();
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x7u, r.u32Bits) << "the bits written while it ran";
    EXPECT_EQ(u32Before, SIM_TaskEventWakes(u32Id)) << "a running task was woken";

    auto asleep = task.Post([]() { return ReadEvents(0x8u, QTA_EVENT_ANY, 0); });
    ASSERT_TRUE(Eventually([&]() { return SIM_TaskSleepsOnEvents(u32Id) == 1; }));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Id, 0x8u));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Id, 0x8u));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Id, 0x10u));
    ASSERT_EQ(std::future_status::ready, asleep.wait_for(10s));
    r = asleep.get();
    EXPECT_EQ(QTA_OK, r.u32Result);
    EXPECT_EQ(0x8u, r.u32Bits);
    EXPECT_EQ(u32Before + 1, SIM_TaskEventWakes(u32Id)) << "three writes to a sleeping task";
    r = task.Run([]() { return ReadEvents(0x10u, QTA_EVENT_ANY, 1000); });
    EXPECT_EQ(0x10u, r.u32Bits) << "the bit written after the wake-up";
    EXPECT_EQ(u32Before + 1, SIM_TaskEventWakes(u32Id));
}

/* Two tasks, a million posts from one to the other through a small queue
 * and an event bit, the way messages travel: the receiver sleeps whenever
 * the queue is empty, the sender whenever it is full. A wake-up lost on
 * either side leaves both asleep with posts outstanding; the watch below
 * sees the count stand still and stops the binary. */
void PostAMillion()
{
    constexpr u32 kPosts = 1000000;
    constexpr u32 kBit = 0x20u;
    constexpr u32 kForever = 0xFFFFFFFFu;   /* ms: as good as no limit */
    u32 u32Queue = 0;
    ASSERT_EQ(QTA_OK, QTA_QueueCreate("evt_million", 4, &u32Queue, 0, sizeof(u32)));
    TaskRunner receiver("evt_million_rx");
    TaskRunner sender("evt_million_tx");
    ASSERT_TRUE(receiver.Started() && sender.Started());
    std::atomic<u32> u32Received{0};
    std::atomic<u32> u32OutOfOrder{0};
    auto received = receiver.Post([&]() {
        u32 u32Next = 0;
        while (u32Next < kPosts) {
            u32 u32Bits = 0;
            if (QTA_EventRead(kBit, QTA_EVENT_ANY, 0, &u32Bits) != QTA_OK) {
                continue;
            }
            u32 u32Entry = 0;
            u32 u32Len = 0;
            while (QTA_QueueRead(u32Queue, &u32Entry, sizeof(u32Entry), &u32Len, 0) == QTA_OK) {
                u32OutOfOrder += (u32Entry != u32Next) ? 1u : 0u;
                u32Next = u32Entry + 1;
                u32Received.store(u32Next);
            }
        }
        return u32Next;
    });
    const u32 u32To = receiver.Id();
    auto sent = sender.Post([&]() {
        u32 u32Failed = 0;
        for (u32 i = 0; i < kPosts; ++i) {
            while (QTA_QueueWrite(u32Queue, &i, sizeof(i), kForever) != QTA_OK) {
                ++u32Failed;
            }
            u32Failed += (QTA_EventWrite(u32To, kBit) != QTA_OK) ? 1u : 0u;
        }
        return u32Failed;
    });
    /* progress, or a stall of 20 s of host time */
    u32 u32Seen = 0;
    auto tpSince = Clock::now();
    while (received.wait_for(100ms) != std::future_status::ready) {
        const u32 u32Now = u32Received.load();
        if (u32Now != u32Seen) {
            u32Seen = u32Now;
            tpSince = Clock::now();
        } else if (Clock::now() - tpSince > 20s) {
            fprintf(stderr, "a wake-up was lost: %u of %u posts arrived, then none for 20 s\n", u32Now, kPosts);
            std::abort();
        }
    }
    EXPECT_EQ(kPosts, received.get());
    ASSERT_EQ(std::future_status::ready, sent.wait_for(10s));
    EXPECT_EQ(0u, sent.get()) << "refused writes";
    EXPECT_EQ(0u, u32OutOfOrder.load());
}

TEST(EventTest, NoWakeUpIsLostUnderLoad)
{
    PostAMillion();
}

TEST(EventTest, NoWakeUpIsLostOnOneCpu)
{
    /* the unit's own case: every thread of the process on one CPU, no spinning; the CPU the platform picks
     * itself, whatever a run's ZEV_UNIT_CPU asks of the units (with "all" it would pin nothing) */
    if (zevtest::InOwnProcess()) {
        unsetenv("ZEV_UNIT_CPU");
        plat::PinToOneCpu();
        ASSERT_TRUE(plat::OnOneCpu());
        PostAMillion();
    }
}

/* ---- the wake-up census of the bench ---- */

constexpr u32 kCensusWork = 0x1;
constexpr u32 kCensusQuit = 0x2;
constexpr u32 kCensusBurnMs = 5;
std::atomic<u32> g_u32CensusDone{0};

u64 ThreadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000000ull + static_cast<u64>(ts.tv_nsec) / 1000ull;
}

/* A task that burns kCensusBurnMs of its CPU for every work bit, waiting in the platform between. */
void CensusTaskEntry(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(kCensusWork | kCensusQuit, QTA_EVENT_ANY, 0, &u32Bits) != QTA_OK) {
            continue;
        }
        if ((u32Bits & kCensusWork) != 0) {
            const u64 u64Until = ThreadCpuUs() + kCensusBurnMs * 1000ull;
            while (ThreadCpuUs() < u64Until) {
            }
            g_u32CensusDone.fetch_add(1);
        }
        if ((u32Bits & kCensusQuit) != 0) {
            return;
        }
    }
}

struct CensusLine {
    u64 u64Wakes = 0;
    u64 u64WorkUs = 0;
};

/* The census lines by thread name. */
std::map<std::string, CensusLine> ReadCensus()
{
    std::map<std::string, CensusLine> lines;
    std::istringstream in(zevtest::BoardFileExists("/sim/wakes") ? zevtest::ReadBoardFile("/sim/wakes") : "");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long lTid = 0;
        std::string name;
        CensusLine stLine;
        u64 u64Ticks = 0;
        if (fields >> lTid >> name >> stLine.u64Wakes >> u64Ticks >> stLine.u64WorkUs) {
            lines[name] = stLine;
        }
    }
    return lines;
}

class CensusTest : public zevtest::BoardTest {};

/* A task named in ZEV_WAKE_CENSUS_WORK has the CPU of its work counted and
 * its waits left out: twenty rounds of 5 ms with 20 ms waits between them
 * come to about 100 ms, not to the 500 ms they span (the first round may
 * come before the task first waits, and is not counted then). A task not
 * named (one whose name only begins like a named one) has none counted. */
TEST_F(CensusTest, TheWorkOfANamedTaskIsItsCpuBetweenWaits)
{
    if (!zevtest::InOwnProcess(120000, {"ZEV_WAKE_CENSUS=1", "ZEV_WAKE_CENSUS_WORK=census_a,census"})) {
        return;
    }
    ASSERT_EQ(QTA_OK, QTA_CpupTaskUseRateStart()) << "the supervisor writes the census";
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Timed = 0;
    u32 u32Other = 0;
    ASSERT_EQ(QTA_OK, QTA_TaskCreate("census_a", &u32Timed, CensusTaskEntry, 100, 64u << 10, 0, au32Args));
    ASSERT_EQ(QTA_OK, QTA_TaskCreate("census_ab", &u32Other, CensusTaskEntry, 100, 64u << 10, 0, au32Args));
    constexpr u32 kRounds = 20;
    for (u32 i = 0; i < 2 * kRounds; ++i) {
        const u32 u32Before = g_u32CensusDone.load();
        ASSERT_EQ(QTA_OK, QTA_EventWrite((i % 2 == 0) ? u32Timed : u32Other, kCensusWork));
        ASSERT_TRUE(Eventually([&] { return g_u32CensusDone.load() != u32Before; })) << i;
        std::this_thread::sleep_for(20ms);
    }
    /* a round's work is counted when the task waits again, and the census is rewritten once a second */
    const u64 u64Round = kCensusBurnMs * 1000ull;
    std::map<std::string, CensusLine> census;
    EXPECT_TRUE(Eventually([&] {
        census = ReadCensus();
        return census["census_a"].u64WorkUs >= (kRounds - 1) * u64Round && census["census_a"].u64Wakes >= kRounds - 1 &&
               census["census_ab"].u64Wakes >= kRounds - 1;
    }, 10000, 20)) << zevtest::ReadBoardFile("/sim/wakes");
    EXPECT_LT(census["census_a"].u64WorkUs, kRounds * u64Round + 40000) << "waits counted";
    EXPECT_EQ(0u, census["census_ab"].u64WorkUs);
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Timed, kCensusQuit));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Other, kCensusQuit));
    EXPECT_TRUE(Eventually([&] { return QTA_TaskIdValidate(u32Timed) == 0 && QTA_TaskIdValidate(u32Other) == 0; }));
}

}  // namespace
