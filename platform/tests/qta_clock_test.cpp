/*
 * Tests of the 64-bit word pairs, the CPU tick counter, the start file and
 * the platform tick with its adjust hook.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "plat_internal.h"
#include "qta.h"
#include "qta_test_support.h"
#include "sim_control.h"

namespace {

using namespace qtatest;

QtaU64 W(u32 u32High, u32 u32Low)
{
    QtaU64 st;
    st.u32High = u32High;
    st.u32Low = u32Low;
    return st;
}

::testing::AssertionResult SameWords(const QtaU64 &expect, const QtaU64 &got)
{
    if (expect.u32High == got.u32High && expect.u32Low == got.u32Low) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << std::hex << "expected " << expect.u32High << ":" << expect.u32Low
                                         << ", got " << got.u32High << ":" << got.u32Low;
}

TEST(Word64Test, AddCarriesAndSubBorrowsAcrossTheWords)
{
    struct Case {
        QtaU64 a;
        QtaU64 b;
        QtaU64 sum;
        QtaU64 diff;   /* a - b */
    } const cases[] = {
        {W(0, 0xFFFFFFFFu), W(0, 1), W(1, 0), W(0, 0xFFFFFFFEu)},
        {W(1, 0), W(0, 1), W(1, 1), W(0, 0xFFFFFFFFu)},
        {W(2, 0x80000000u), W(3, 0x80000000u), W(6, 0), W(0xFFFFFFFFu, 0)},
        {W(1, 5), W(2, 7), W(3, 12), W(0xFFFFFFFEu, 0xFFFFFFFEu)},
        {W(0xFFFFFFFFu, 0xFFFFFFFFu), W(0, 1), W(0, 0), W(0xFFFFFFFFu, 0xFFFFFFFEu)},
        {W(0, 0), W(0, 1), W(0, 1), W(0xFFFFFFFFu, 0xFFFFFFFFu)},
        {W(0x12345678u, 0x9ABCDEF0u), W(0x0FEDCBA9u, 0x87654321u), W(0x22222222u, 0x22222211u),
         W(0x02468ACFu, 0x13579BCFu)},
    };
    for (const Case &c : cases) {
        QtaU64 out = W(0xDEAD, 0xBEEF);
        ASSERT_EQ(QTA_OK, QTA_64Add64(&c.a, &c.b, &out));
        EXPECT_TRUE(SameWords(c.sum, out)) << "add";
        ASSERT_EQ(QTA_OK, QTA_64Sub64(&c.a, &c.b, &out));
        EXPECT_TRUE(SameWords(c.diff, out)) << "sub";
        /* the result may be written over an operand */
        QtaU64 a = c.a;
        ASSERT_EQ(QTA_OK, QTA_64Add64(&a, &c.b, &a));
        EXPECT_TRUE(SameWords(c.sum, a)) << "add in place";
    }
    QtaU64 a = W(0, 1);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Add64(nullptr, &a, &a));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Add64(&a, nullptr, &a));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Add64(&a, &a, nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Sub64(nullptr, &a, &a));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Sub64(&a, nullptr, &a));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Sub64(&a, &a, nullptr));
}

TEST(Word64Test, DivGivesQuotientAndRemainder)
{
    struct Case {
        QtaU64 dividend;
        u32 u32Divisor;
        QtaU64 quotient;
        u32 u32Remainder;
    } const cases[] = {
        {W(1, 0), 2, W(0, 0x80000000u), 0},
        {W(1, 7), 10, W(0, 429496730u), 3},
        {W(3, 1), 0x10000u, W(0, 196608u), 1},
        {W(0, 5), 7, W(0, 0), 5},
        {W(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu, W(1, 1), 0},
        {W(0xFFFFFFFFu, 0xFFFFFFFFu), 1, W(0xFFFFFFFFu, 0xFFFFFFFFu), 0},
        {W(0xFFFFFFFFu, 0xFFFFFFFFu), 0x80000000u, W(1, 0xFFFFFFFFu), 0x7FFFFFFFu},
    };
    for (const Case &c : cases) {
        QtaU64 quotient = W(0xDEAD, 0xBEEF);
        u32 u32Remainder = 0xBAD;
        ASSERT_EQ(QTA_OK, QTA_64Div32(&c.dividend, c.u32Divisor, &quotient, &u32Remainder));
        EXPECT_TRUE(SameWords(c.quotient, quotient)) << c.u32Divisor;
        EXPECT_EQ(c.u32Remainder, u32Remainder) << c.u32Divisor;
    }
    QtaU64 dividend = W(1, 1);
    QtaU64 quotient = W(0xDEAD, 0xBEEF);
    u32 u32Remainder = 0xBAD;
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Div32(&dividend, 0, &quotient, &u32Remainder));
    EXPECT_TRUE(SameWords(W(0xDEAD, 0xBEEF), quotient)) << "touched by a division by zero";
    EXPECT_EQ(0xBADu, u32Remainder);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Div32(nullptr, 3, &quotient, &u32Remainder));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Div32(&dividend, 3, nullptr, &u32Remainder));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_64Div32(&dividend, 3, &quotient, nullptr));
}

/* ---- CPU ticks ---- */

TEST(CpuTickTest, TicksToMillisecondsAtThreeTicksPerMicrosecond)
{
    struct Case {
        u32 u32TickHigh;
        u32 u32TickLow;
        u32 u32MsHigh;
        u32 u32MsLow;
    } const cases[] = {
        {0, 0, 0, 0},
        {0, 2999, 0, 0},
        {0, 3000, 0, 1},
        {0, 3000000, 0, 1000},            /* one virtual second */
        {0, 0xFFFFFFFFu, 0, 1431655},
        {3000, 0, 1, 0},                  /* 3000 * 2^32 ticks are 2^32 ms */
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0x0015D867u, 0xC3ECE2A5u},
    };
    for (const Case &c : cases) {
        u32 u32MsHigh = 0xBAD;
        u32 u32MsLow = 0xBAD;
        ASSERT_EQ(QTA_OK, QTA_CpuTick2Ms(c.u32TickLow, c.u32TickHigh, &u32MsHigh, &u32MsLow));
        EXPECT_EQ(c.u32MsHigh, u32MsHigh) << c.u32TickHigh << ":" << c.u32TickLow;
        EXPECT_EQ(c.u32MsLow, u32MsLow) << c.u32TickHigh << ":" << c.u32TickLow;
    }
    u32 u32Ms = 0;
    EXPECT_EQ(QTA_ERR_PARAM, QTA_CpuTick2Ms(1, 0, nullptr, &u32Ms));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_CpuTick2Ms(1, 0, &u32Ms, nullptr));
}

u64 CpuTicks()
{
    u32 u32Low = 0;
    u32 u32High = 0;
    EXPECT_EQ(QTA_OK, QTA_GetCpuTick(&u32Low, &u32High));
    return (static_cast<u64>(u32High) << 32) | u32Low;
}

TEST(CpuTickTest, CounterAdvancesWithTheTimeScale)
{
    ASSERT_EQ(kTimeScale, SIM_TimeScale());
    const auto kSleep = 20ms;
    auto tpBefore = Clock::now();
    u64 u64First = CpuTicks();
    std::this_thread::sleep_for(kSleep);
    u64 u64Second = CpuTicks();
    auto tpAfter = Clock::now();
    u64 u64HostUs = static_cast<u64>(std::chrono::duration_cast<std::chrono::microseconds>(tpAfter - tpBefore).count());
    u64 u64Delta = u64Second - u64First;
    /* 3 ticks per virtual microsecond, kTimeScale virtual microseconds per host one */
    EXPECT_GE(u64Delta, 3ull * kTimeScale * 20000ull - 3);
    EXPECT_LE(u64Delta, 3ull * kTimeScale * (u64HostUs + 1));

    /* the counter and the millisecond clock agree */
    u64 u64MsBefore = VirtMs();
    u64 u64Ticks = CpuTicks();
    u64 u64MsAfter = VirtMs();
    EXPECT_GE(u64Ticks / 3000, u64MsBefore);
    EXPECT_LE(u64Ticks / 3000, u64MsAfter);

    u32 u32Word = 0;
    EXPECT_EQ(QTA_ERR_PARAM, QTA_GetCpuTick(nullptr, &u32Word));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_GetCpuTick(&u32Word, nullptr));
}

TEST(CpuTickTest, TickBaseIsKept)
{
    u32 u32Base = 0;
    ASSERT_EQ(QTA_OK, QTA_CpuTickBaseGet(&u32Base));
    EXPECT_EQ(30000u, u32Base) << "one 10 ms tick of 3 MHz";
    ASSERT_EQ(QTA_OK, QTA_CpuTickBaseSet(12345));
    ASSERT_EQ(QTA_OK, QTA_CpuTickBaseGet(&u32Base));
    EXPECT_EQ(12345u, u32Base);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_CpuTickBaseSet(0));
    ASSERT_EQ(QTA_OK, QTA_CpuTickBaseGet(&u32Base));
    EXPECT_EQ(12345u, u32Base);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_CpuTickBaseGet(nullptr));
    ASSERT_EQ(QTA_OK, QTA_CpuTickBaseSet(30000));
}

/* ---- the start file ---- */

/* The partition size is what a start file visibly sets: 1 MiB of a
 * partition of partition_kb. */
u32 RateOfOneMiB()
{
    static u32 s_u32Handle = 0;
    if (s_u32Handle == 0) {
        EXPECT_EQ(QTA_OK, QTA_HandleInitialize("start_file", &s_u32Handle));
    }
    const u32 u32Handle = s_u32Handle;
    void *pBlock = QTA_MemAlloc_F(u32Handle, 0, 1u << 20, __FILE__, __LINE__);
    if (pBlock == nullptr) {
        return 1000;
    }
    u32 u32Percent = 0;
    EXPECT_EQ(QTA_OK, QTA_MemPtGetUseRate(0, &u32Percent));
    EXPECT_EQ(QTA_OK, QTA_MemFree_F(u32Handle, pBlock, __FILE__, __LINE__));
    return u32Percent;
}

class StartFileTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(StartFileTest, AcceptsCommentsBlanksAndSpacing)
{
    const std::string longComment = "# " + std::string(400, 'c') + "\n";
    struct Case {
        const char *pszWhat;
        std::string content;
    } const cases[] = {
        {"plain", "partition_kb = 4096\n"},
        {"comments and blank lines", "# platform\n\n   \n\t\npartition_kb = 4096\n# end\n"},
        {"tabs and CRLF", "\ttick_ms\t=\t20\r\n\tpartition_kb\t=\t4096\t\r\n"},
        {"comment after the value", "partition_kb = 4096 # four MiB\n"},
        {"no spaces, no final newline", "dead_loop_ms=100\nmin_stack_kb=16\npartition_kb=4096"},
        {"a comment longer than a line", longComment + "partition_kb = 4096\n" + longComment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        zevtest::WriteBoardFile("/mnt/config/base.cfg", "partition_kb = 2048\n");
        ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/base.cfg"));
        zevtest::WriteBoardFile("/mnt/config/test.cfg", c.content);
        EXPECT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/test.cfg"));
        EXPECT_EQ(25u, RateOfOneMiB());
    }
}

TEST_F(StartFileTest, MalformedStartFileIsRefusedAndChangesNothing)
{
    const std::string longLine = "tick_ms = 10" + std::string(300, ' ') + "tick_ms = 20\n";   /* no comment */
    const std::string bads[] = {
        "bogus_name = 3\n",
        "TICK_MS = 10\n",
        "tick_ms = ten\n",
        "tick_ms = 10x\n",
        "tick_ms = 1 0\n",
        "tick_ms = -5\n",
        "tick_ms =\n",
        "= 10\n",
        "tick_ms 10\n",
        "tick_ms = 0\n",
        "tick_ms = 1001\n",
        "dead_loop_ms = 99\n",
        "partition_kb = 1023\n",
        "min_stack_kb = 15\n",
        "min_stack_kb = 65537\n",
        "partition_kb = 99999999999999999999999\n",
        longLine,
    };
    zevtest::WriteBoardFile("/mnt/config/base.cfg", "partition_kb = 2048\n");
    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/base.cfg"));
    for (const std::string &bad : bads) {
        SCOPED_TRACE(bad);
        /* a good setting before the bad line must not be taken either */
        zevtest::WriteBoardFile("/mnt/config/bad.cfg", "partition_kb = 1024\n" + bad + "tick_ms = 10\n");
        EXPECT_EQ(QTA_ERR_CONFIG, QTA_CfgdbInitByFsldr("/mnt/config/bad.cfg"));
        EXPECT_EQ(50u, RateOfOneMiB());
    }
    EXPECT_EQ(QTA_ERR_CONFIG, QTA_CfgdbInitByFsldr("/mnt/config/missing.cfg"));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_CfgdbInitByFsldr(nullptr));
    EXPECT_EQ(50u, RateOfOneMiB());
}

/* ---- start and the platform tick (once per process) ---- */

/* A board root for a check that runs in a process of its own. */
struct OwnBoard {
    std::string root = zevtest::MakeBoardRoot();
    ~OwnBoard() { zevtest::RemoveTree(root); }
};

void CheckStartSequence()
{
    OwnBoard board;
    ASSERT_FALSE(board.root.empty());
    EXPECT_EQ(QTA_ERR_CONFIG, QTA_Start()) << "started without a start file";
    zevtest::WriteBoardFile("/mnt/config/bad.cfg", "tick_ms = fast\n");
    EXPECT_EQ(QTA_ERR_CONFIG, QTA_CfgdbInitByFsldr("/mnt/config/bad.cfg"));
    EXPECT_EQ(QTA_ERR_CONFIG, QTA_Start()) << "started on a refused start file";
    EXPECT_EQ(QTA_ERR_CONFIG, QTA_CfgdbInitByFsldr("/mnt/config/none.cfg"));
    EXPECT_EQ(QTA_ERR_CONFIG, QTA_Start());

    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));   /* the factory start file */
    EXPECT_EQ(QTA_OK, QTA_Start());
    EXPECT_EQ(QTA_ERR_STATE, QTA_Start());
    EXPECT_EQ(QTA_ERR_STATE, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    /* the tick counts, one per tick without a hook */
    EXPECT_TRUE(Eventually([]() { return QTA_TickCountGet() >= 5; }));
}

TEST(StartTest, StartNeedsAStartFileAndHappensOnce)
{
    /* state that exists once per process: in a process of its own */
    if (zevtest::InOwnProcess()) {
        CheckStartSequence();
    }
}

std::atomic<u32> g_u32HookCalls{0};
std::atomic<u32> g_u32HookSum{0};

u32 AdjustHook()
{
    u32 u32Call = ++g_u32HookCalls;
    u32 u32Ticks = u32Call % 4;   /* 1, 2, 3, 0, 1, ... */
    g_u32HookSum += u32Ticks;
    return u32Ticks;
}

/* Waits until the hook has not been called for a while; false if it goes on. */
bool HookStandsStill()
{
    return Eventually(
        []() {
            u32 u32Calls = g_u32HookCalls.load();
            std::this_thread::sleep_for(60ms);   /* 60 ticks, 3 polls of the control file */
            return g_u32HookCalls.load() == u32Calls;
        });
}

bool HookRuns(u32 u32Calls) { return Eventually([u32Calls]() { return g_u32HookCalls.load() >= u32Calls + 10; }); }

void CheckTickHook()
{
    OwnBoard board;
    ASSERT_FALSE(board.root.empty());
    ASSERT_EQ(kTimeScale, SIM_TimeScale());
    /* a tick of 100 virtual ms is 1 host ms */
    zevtest::WriteBoardFile("/mnt/config/app.cfg", "tick_ms = 100\npartition_kb = 262144\n");
    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    m_pfnUsrAdjustHook = AdjustHook;
    EXPECT_EQ(0u, QTA_TickCountGet());
    ASSERT_EQ(QTA_OK, QTA_Start());
    ASSERT_TRUE(HookRuns(0)) << "the hook is not called";

    SIM_StallTick(1);
    ASSERT_TRUE(HookStandsStill()) << "SIM_StallTick(1) did not stop the hook";
    EXPECT_EQ(g_u32HookSum.load(), QTA_TickCountGet()) << "the count is not the sum of the hook's returns";
    u32 u32Calls = g_u32HookCalls.load();
    SIM_StallTick(0);
    EXPECT_TRUE(HookRuns(u32Calls)) << "the hook did not resume";

    zevtest::WriteBoardFile("/sim/stall_tick", "");
    ASSERT_TRUE(HookStandsStill()) << "sim/stall_tick did not stop the hook";
    EXPECT_EQ(g_u32HookSum.load(), QTA_TickCountGet());
    u32Calls = g_u32HookCalls.load();
    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/stall_tick").c_str()));
    EXPECT_TRUE(HookRuns(u32Calls)) << "the hook did not resume after sim/stall_tick went";

    /* without a hook every tick counts one */
    m_pfnUsrAdjustHook = nullptr;
    u32 u32Before = QTA_TickCountGet();
    EXPECT_TRUE(Eventually([u32Before]() { return QTA_TickCountGet() >= u32Before + 2; }))
        << "a whole tick has passed without the hook";
    u32Calls = g_u32HookCalls.load();
    u32 u32Count = QTA_TickCountGet();
    EXPECT_TRUE(Eventually([u32Count]() { return QTA_TickCountGet() >= u32Count + 20; }));
    EXPECT_EQ(u32Calls, g_u32HookCalls.load());
}

TEST(StartTest, TickHookIsCalledAndCountedUntilStalled)
{
    /* state that exists once per process: in a process of its own */
    if (zevtest::InOwnProcess()) {
        CheckTickHook();
    }
}

/* The ticks' grid as a sleeper finds it: the first tick at or after an
 * instant, each instant of the grid its own, the grid the same a few ticks
 * on; with no tick running, the instant itself. */
void CheckTickGrid()
{
    const u64 u64Free = plat::VirtNowNs() + 12345;
    EXPECT_EQ(u64Free, plat::TickAtOrAfter(u64Free)) << "no tick runs yet";
    OwnBoard board;
    ASSERT_FALSE(board.root.empty());
    zevtest::WriteBoardFile("/mnt/config/app.cfg", "tick_ms = 100\npartition_kb = 262144\n");
    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    ASSERT_EQ(QTA_OK, QTA_Start());
    constexpr u64 kTickNs = 100000000ull;
    for (u64 u64Ahead : {u64{0}, u64{1}, kTickNs / 2, kTickNs - 1, kTickNs, 7 * kTickNs + 3}) {
        std::string why;
        /* a tick the timer thread served late starts the grid anew: the sample is taken again */
        EXPECT_TRUE(Eventually([&]() {
            const u64 u64At = plat::VirtNowNs() + u64Ahead;
            const u64 u64Tick = plat::TickAtOrAfter(u64At);
            const u64 u64Again = plat::TickAtOrAfter(u64Tick);
            const u64 u64Past = plat::TickAtOrAfter(u64Tick + 1);
            const u64 u64Later = plat::TickAtOrAfter(u64At + 3 * kTickNs);
            why = std::to_string(u64At) + " -> " + std::to_string(u64Tick) + ", " + std::to_string(u64Again) + ", " +
                  std::to_string(u64Past) + ", " + std::to_string(u64Later);
            return u64Tick >= u64At && u64Tick < u64At + kTickNs && u64Again == u64Tick &&
                   u64Past == u64Tick + kTickNs && u64Later == u64Tick + 3 * kTickNs;
        })) << "ahead " << u64Ahead << ": " << why;
    }
}

TEST(StartTest, ASleeperFindsTheTicksGrid)
{
    if (zevtest::InOwnProcess()) {
        CheckTickGrid();
    }
}

std::atomic<u32> g_u32HeldTaskBits{0};

void HeldTaskBody(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(0x3, QTA_EVENT_ANY, 0, &u32Bits) == QTA_OK) {
            g_u32HeldTaskBits.fetch_or(u32Bits);
        }
    }
}

/* A task that sim/hold_task names takes no event while the file names it; what was written to it comes
 * once the file goes. */
void CheckHeldTask()
{
    OwnBoard board;
    ASSERT_FALSE(board.root.empty());
    zevtest::WriteBoardFile("/mnt/config/app.cfg", "tick_ms = 100\npartition_kb = 262144\n");
    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    ASSERT_EQ(QTA_OK, QTA_Start());
    u32 u32Task = 0;
    ASSERT_EQ(QTA_OK, QTA_TaskCreate("HOLDME", &u32Task, HeldTaskBody, 20, 0, 0, nullptr));
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Task, 0x1));
    ASSERT_TRUE(Eventually([]() { return g_u32HeldTaskBits.load() == 0x1; })) << "the task takes its events";
    zevtest::WriteBoardFile("/sim/hold_task", "HOLDME\n");
    /* two polls of the control file (one each 20 ticks) */
    const u32 u32Written = QTA_TickCountGet();
    ASSERT_TRUE(Eventually([u32Written]() { return QTA_TickCountGet() - u32Written > 40; }));
    g_u32HeldTaskBits.store(0);
    ASSERT_EQ(QTA_OK, QTA_EventWrite(u32Task, 0x2));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(0u, g_u32HeldTaskBits.load()) << "a held task took an event";
    zevtest::WriteBoardFile("/sim/hold_task", "OTHER\n");
    EXPECT_TRUE(Eventually([]() { return g_u32HeldTaskBits.load() == 0x2; })) << "let go: the bit written meanwhile";
}

TEST(StartTest, ATaskTheBoardHoldsTakesNoEventUntilItIsLetGo)
{
    /* state that exists once per process: in a process of its own */
    if (zevtest::InOwnProcess()) {
        CheckHeldTask();
    }
}

/* What the tick hook and a timer did, in the order they did it. */
struct TickAndTimer {
    std::mutex mtx;
    std::vector<char> order;       /* 'T' a tick, 'F' a timer call */
    std::vector<pid_t> threads;    /* the host thread of each */
    std::vector<u64> fireMs;       /* virtual time of every timer call */
};
TickAndTimer *g_pstTickAndTimer = nullptr;

u32 RecordingHook()
{
    std::lock_guard<std::mutex> lock(g_pstTickAndTimer->mtx);
    g_pstTickAndTimer->order.push_back('T');
    g_pstTickAndTimer->threads.push_back(static_cast<pid_t>(syscall(SYS_gettid)));
    return 1;
}

void RecordingTimer(uintptr_t)
{
    u64 u64Now = VirtMs();
    std::lock_guard<std::mutex> lock(g_pstTickAndTimer->mtx);
    g_pstTickAndTimer->order.push_back('F');
    g_pstTickAndTimer->threads.push_back(static_cast<pid_t>(syscall(SYS_gettid)));
    g_pstTickAndTimer->fireMs.push_back(u64Now);
}

/* Runs the platform tick of u32TickMs and a timer of 250 ms off its grid;
 * returns what the hook and the timer did, in order. */
void RunTimerBesideTheTick(u32 u32TickMs, TickAndTimer *pstSeen)
{
    OwnBoard board;
    ASSERT_FALSE(board.root.empty());
    g_pstTickAndTimer = pstSeen;
    zevtest::WriteBoardFile("/mnt/config/app.cfg", "tick_ms = " + std::to_string(u32TickMs) + "\npartition_kb = 262144\n");
    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
    m_pfnUsrAdjustHook = RecordingHook;
    ASSERT_EQ(QTA_OK, QTA_Start());
    const u64 kFirstMs = 133;
    const u64 kPeriodMs = 250;
    u32 u32Timer = 0;
    u64 u64Start = VirtMs();
    ASSERT_EQ(QTA_OK, QTA_ReltmrCbkStart(&u32Timer, 0, kPeriodMs, kFirstMs, 0, QTA_TIMER_PERIODIC, RecordingTimer));
    ASSERT_TRUE(Eventually([]() {
        std::lock_guard<std::mutex> lock(g_pstTickAndTimer->mtx);
        return g_pstTickAndTimer->fireMs.size() >= 12;
    }));
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&u32Timer));
    ASSERT_TRUE(Eventually([]() {
        std::lock_guard<std::mutex> lock(g_pstTickAndTimer->mtx);
        return g_pstTickAndTimer->order.back() == 'T';
    }));
    std::lock_guard<std::mutex> lock(pstSeen->mtx);
    for (size_t k = 0; k < pstSeen->fireMs.size(); ++k) {
        EXPECT_GE(pstSeen->fireMs[k], u64Start + kFirstMs + k * kPeriodMs) << "call " << k << " came early";
    }
    for (size_t i = 0; i < pstSeen->order.size(); ++i) {
        EXPECT_EQ(pstSeen->threads[0], pstSeen->threads[i]) << "event " << i << " ran on a thread of its own";
    }
}

void CheckTimersOnTicks()
{
    static TickAndTimer &s_stSeen = *new TickAndTimer;   /* the tick hook outlives the check: never destroyed */
    RunTimerBesideTheTick(10, &s_stSeen);
    /* every timer call is served by a tick: the tick comes right after it */
    std::lock_guard<std::mutex> lock(s_stSeen.mtx);
    for (size_t i = 0; i + 1 < s_stSeen.order.size(); ++i) {
        if (s_stSeen.order[i] == 'F') {
            EXPECT_EQ('T', s_stSeen.order[i + 1]) << "the timer call at " << i << " had a wake-up of its own";
        }
    }
}

void CheckTimersBesideALongTick()
{
    static TickAndTimer &s_stSeen = *new TickAndTimer;   /* the tick hook outlives the check: never destroyed */
    RunTimerBesideTheTick(1000, &s_stSeen);
    /* a tick of a second holds no timer back: several calls come between two ticks */
    std::lock_guard<std::mutex> lock(s_stSeen.mtx);
    u32 u32Back = 0;
    for (size_t i = 0; i + 1 < s_stSeen.order.size(); ++i) {
        u32Back += (s_stSeen.order[i] == 'F' && s_stSeen.order[i + 1] == 'F') ? 1u : 0u;
    }
    EXPECT_GT(u32Back, 0u) << "the timer waited for the ticks";
}

TEST(StartTest, TimersAreServedOnTheTicks)
{
    /* state that exists once per process: in a process of its own */
    if (zevtest::InOwnProcess()) {
        CheckTimersOnTicks();
    }
}
TEST(StartTest, ALongTickHoldsNoTimerBack)
{
    /* state that exists once per process: in a process of its own */
    if (zevtest::InOwnProcess()) {
        CheckTimersBesideALongTick();
    }
}

}  // namespace
