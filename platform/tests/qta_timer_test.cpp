/*
 * Tests of the relative timers and of the virtual clock they run on.
 *
 * Timings are checked against the virtual clock with generous bounds: a
 * timer never fires before its time, and fires about when it should.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "qta.h"
#include "qta_test_support.h"
#include "sim_control.h"

namespace {

using namespace qtatest;

/* What the callbacks of one timer saw. Kept in static storage: a callback in
 * flight while its timer is stopped may still touch it after the test. */
struct Fires {
    std::mutex mtx;
    std::vector<u64> atMs;          /* virtual time of every call */
    std::atomic<u32> u32Count{0};
    std::atomic<s32> s32TaskId{0};
    u32 u32StopAfter = 0;           /* the callback stops its own timer after this many calls */
    u32 u32TimerId = 0;

    std::vector<u64> Times()
    {
        std::lock_guard<std::mutex> lock(mtx);
        return atMs;
    }
};

void OnFire(uintptr_t uArg)
{
    Fires *pFires = reinterpret_cast<Fires *>(uArg);
    u64 u64Now = VirtMs();
    {
        std::lock_guard<std::mutex> lock(pFires->mtx);
        pFires->atMs.push_back(u64Now);
    }
    pFires->s32TaskId = QTA_TaskCurrentIdGet();
    u32 u32Count = ++pFires->u32Count;
    if (pFires->u32StopAfter != 0 && u32Count == pFires->u32StopAfter) {
        EXPECT_EQ(QTA_OK, QTA_ReltmrStop(&pFires->u32TimerId));
    }
}

u32 Start(Fires &fires, u32 u32PeriodMs, u32 u32FirstMs, u32 u32Mode)
{
    return QTA_ReltmrCbkStart(&fires.u32TimerId, 0, u32PeriodMs, u32FirstMs, reinterpret_cast<uintptr_t>(&fires),
                              u32Mode, OnFire);
}

/* A timer never fires before its place on the grid start + first + k * period. */
void ExpectOnGrid(const std::vector<u64> &times, u64 u64StartMs, u64 u64FirstMs, u64 u64PeriodMs)
{
    for (size_t k = 0; k < times.size(); ++k) {
        EXPECT_GE(times[k], u64StartMs + u64FirstMs + k * u64PeriodMs) << "call " << k << " came early";
    }
}

TEST(TimerTest, PeriodicTimerFiresAboutOncePerPeriod)
{
    static Fires fires;
    const u32 kPeriod = 1000;
    const u32 kCalls = 15;
    u64 u64Start = VirtMs();
    ASSERT_EQ(QTA_OK, Start(fires, kPeriod, 0, QTA_TIMER_PERIODIC));
    ASSERT_NE(0u, fires.u32TimerId);
    ASSERT_TRUE(Eventually([]() { return fires.u32Count.load() >= kCalls; }));
    u64 u64Elapsed = VirtMs() - u64Start;
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&fires.u32TimerId));
    std::vector<u64> times = fires.Times();
    ExpectOnGrid(times, u64Start, kPeriod, kPeriod);
    /* not a timing benchmark: the calls come at a rate near one per period */
    EXPECT_LE(u64Elapsed, 10ull * kCalls * kPeriod);
    EXPECT_LE(times.size(), u64Elapsed / kPeriod + 1) << "more than one call per period";
    EXPECT_EQ(-1, fires.s32TaskId.load()) << "the callback ran inside a task";
}

TEST(TimerTest, OneShotTimerFiresOnce)
{
    static Fires fires;
    const u32 kPeriod = 500;
    u64 u64Start = VirtMs();
    ASSERT_EQ(QTA_OK, Start(fires, kPeriod, 0, QTA_TIMER_ONCE));
    u32 u32Id = fires.u32TimerId;
    ASSERT_TRUE(Eventually([]() { return fires.u32Count.load() >= 1; }));
    /* twenty more periods pass */
    u64 u64Until = VirtMs() + 20 * kPeriod;
    ASSERT_TRUE(Eventually([u64Until]() { return VirtMs() >= u64Until; }));
    EXPECT_EQ(1u, fires.u32Count.load());
    ExpectOnGrid(fires.Times(), u64Start, kPeriod, kPeriod);
    /* a fired one-shot timer is gone */
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_ReltmrStop(&u32Id));
}

TEST(TimerTest, StaleIdOfAFiredOneShotStopsNothing)
{
    static Fires once;
    static Fires later;
    ASSERT_EQ(QTA_OK, Start(once, 50, 0, QTA_TIMER_ONCE));
    u32 u32Stale = once.u32TimerId;
    ASSERT_TRUE(Eventually([]() { return once.u32Count.load() >= 1; }));
    /* the freed slot is taken by the next timer */
    ASSERT_EQ(QTA_OK, Start(later, 50, 0, QTA_TIMER_PERIODIC));
    EXPECT_NE(u32Stale, later.u32TimerId);
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_ReltmrStop(&u32Stale));
    u32 u32Seen = later.u32Count.load();
    ASSERT_TRUE(Eventually([u32Seen]() { return later.u32Count.load() > u32Seen + 2; })) << "still running";
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&later.u32TimerId));
}

TEST(TimerTest, FirstDelayIsHonoured)
{
    static Fires afires[3];
    struct Case {
        u32 u32Mode;
        u32 u32Period;
        u32 u32First;
    } const cases[] = {
        {QTA_TIMER_PERIODIC, 20000, 500},
        {QTA_TIMER_ONCE, 20000, 300},
        {QTA_TIMER_PERIODIC, 1500, 0},   /* 0: one period */
    };
    u64 au64Start[3];
    for (size_t i = 0; i < 3; ++i) {
        au64Start[i] = VirtMs();
        ASSERT_EQ(QTA_OK, Start(afires[i], cases[i].u32Period, cases[i].u32First, cases[i].u32Mode));
    }
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Fires &fires = afires[i];
        ASSERT_TRUE(Eventually([&fires]() { return fires.u32Count.load() >= 1; }));
        u64 u64First = (cases[i].u32First != 0) ? cases[i].u32First : cases[i].u32Period;
        u64 u64At = fires.Times().front() - au64Start[i];
        EXPECT_GE(u64At, u64First);
        EXPECT_LT(u64At, u64First + 15000) << "the first call came about a period late";
    }
    /* the periodic timer with a first delay goes on one period after it */
    ASSERT_TRUE(Eventually([]() { return afires[0].u32Count.load() >= 2; }));
    ExpectOnGrid(afires[0].Times(), au64Start[0], 500, 20000);
    EXPECT_EQ(QTA_OK, QTA_ReltmrStop(&afires[0].u32TimerId));
    EXPECT_EQ(QTA_OK, QTA_ReltmrStop(&afires[2].u32TimerId));
}

TEST(TimerTest, StopEndsThePeriodicCalls)
{
    static Fires fires;
    const u32 kPeriod = 1000;
    ASSERT_EQ(QTA_OK, Start(fires, kPeriod, 0, QTA_TIMER_PERIODIC));
    u32 u32Id = fires.u32TimerId;
    ASSERT_TRUE(Eventually([]() { return fires.u32Count.load() >= 3; }));
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&fires.u32TimerId));
    EXPECT_EQ(0u, fires.u32TimerId) << "the stopped timer's id is cleared";
    u32 u32AtStop = fires.u32Count.load();
    u64 u64Until = VirtMs() + 10 * kPeriod;
    ASSERT_TRUE(Eventually([u64Until]() { return VirtMs() >= u64Until; }));
    EXPECT_LE(fires.u32Count.load(), u32AtStop + 1) << "calls went on after the stop";
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_ReltmrStop(&u32Id));
}

TEST(TimerTest, CallbackMayStopItsOwnTimer)
{
    static Fires fires;
    fires.u32StopAfter = 2;
    ASSERT_EQ(QTA_OK, Start(fires, 500, 0, QTA_TIMER_PERIODIC));
    ASSERT_TRUE(Eventually([]() { return fires.u32Count.load() >= 2; }));
    u64 u64Until = VirtMs() + 10 * 500;
    ASSERT_TRUE(Eventually([u64Until]() { return VirtMs() >= u64Until; }));
    EXPECT_EQ(2u, fires.u32Count.load());
    EXPECT_EQ(0u, fires.u32TimerId);
}

TEST(TimerTest, TimersRunSideBySide)
{
    static Fires slow;
    static Fires afires[3];
    const u32 au32Period[3] = {1000, 2000, 4000};
    /* a timer far in the future does not hold up one started after it */
    ASSERT_EQ(QTA_OK, Start(slow, 3600000, 0, QTA_TIMER_PERIODIC));
    u64 u64Start = VirtMs();
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(QTA_OK, Start(afires[i], au32Period[i], 0, QTA_TIMER_PERIODIC));
    }
    ASSERT_NE(afires[0].u32TimerId, afires[1].u32TimerId);
    ASSERT_NE(afires[1].u32TimerId, afires[2].u32TimerId);
    ASSERT_TRUE(Eventually([]() { return afires[2].u32Count.load() >= 3; }));
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&afires[i].u32TimerId));
    }
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&slow.u32TimerId));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(au32Period[i]);
        ExpectOnGrid(afires[i].Times(), u64Start, au32Period[i], au32Period[i]);
    }
    /* by the third call of the 4 s timer, 12 s have passed */
    EXPECT_GE(afires[0].u32Count.load(), 6u);
    EXPECT_GE(afires[1].u32Count.load(), 3u);
    EXPECT_EQ(0u, slow.u32Count.load());
}

/* A timer that a callback starts, in a slot the round has passed already,
 * fires at its own time, not at the next call of another timer. */
struct Restart {
    std::atomic<u32> u32Calls{0};
    std::atomic<u64> u64StartedMs{0};
    std::atomic<u64> u64FiredMs{0};
    u32 u32OnceId = 0;
};

void OnceFired(uintptr_t uArg)
{
    reinterpret_cast<Restart *>(uArg)->u64FiredMs = VirtMs();
}

void StartOnceOnFirstCall(uintptr_t uArg)
{
    Restart *pstRestart = reinterpret_cast<Restart *>(uArg);
    if (++pstRestart->u32Calls == 1) {
        pstRestart->u64StartedMs = VirtMs();
        EXPECT_EQ(QTA_OK, QTA_ReltmrCbkStart(&pstRestart->u32OnceId, 0, 20, 0, uArg, QTA_TIMER_ONCE, OnceFired));
    }
}

TEST(TimerTest, ATimerStartedByACallbackFiresAtItsOwnTime)
{
    static Restart s_stRestart;
    static Fires s_stFreed;
    /* the slot freed here is below the periodic timer's: the one-shot takes it */
    ASSERT_EQ(QTA_OK, Start(s_stFreed, 3600000, 0, QTA_TIMER_ONCE));
    u32 u32Periodic = 0;
    ASSERT_EQ(QTA_OK, QTA_ReltmrCbkStart(&u32Periodic, 0, 5000, 100, reinterpret_cast<uintptr_t>(&s_stRestart),
                                         QTA_TIMER_PERIODIC, StartOnceOnFirstCall));
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&s_stFreed.u32TimerId));
    ASSERT_TRUE(Eventually([]() { return s_stRestart.u64FiredMs.load() != 0; }));
    EXPECT_EQ(1u, s_stRestart.u32Calls.load()) << "the one-shot waited for the periodic timer's next call";
    EXPECT_GE(s_stRestart.u64FiredMs.load(), s_stRestart.u64StartedMs.load() + 20);
    EXPECT_EQ(QTA_OK, QTA_ReltmrStop(&u32Periodic));
}

/* The tasks that the callbacks of one round write to wake after the round,
 * once: a task written twice by one callback reads both bits at once. */
struct TwoWrites {
    std::atomic<u32> u32TaskId{0};
    std::atomic<u32> u32Reads{0};    /* reads the task has finished */
    std::atomic<u32> u32Rounds{0};   /* rounds that wrote both bits */
    std::atomic<u32> u32RanMidRound{0};
    u32 u32RoundsWanted = 0;   /* a call after the last round writes nothing: the task may be gone */
};

void WriteTwiceAroundAPause(uintptr_t uArg)
{
    TwoWrites *pst = reinterpret_cast<TwoWrites *>(uArg);
    const u32 u32Reads = pst->u32Reads.load();
    if (pst->u32Rounds.load() >= pst->u32RoundsWanted) {
        return;   /* a call of a loaded host's timer after the test stopped it (stopping waits for no call) */
    }
    if (u32Reads != pst->u32Rounds.load()) {
        return;   /* the task has not yet read the round before (a loaded host): it would run in this one */
    }
    EXPECT_EQ(QTA_OK, QTA_EventWrite(pst->u32TaskId.load(), 0x1u));
    /* a task woken at once would read the first bit alone within this pause */
    const auto tpEnd = Clock::now() + 2ms;
    while (Clock::now() < tpEnd && pst->u32Reads.load() == u32Reads) {
        std::this_thread::yield();
    }
    pst->u32RanMidRound += (pst->u32Reads.load() != u32Reads) ? 1u : 0u;
    EXPECT_EQ(QTA_OK, QTA_EventWrite(pst->u32TaskId.load(), 0x2u));
    ++pst->u32Rounds;
}

TEST(TimerTest, ATaskWrittenInARoundWakesOnceAfterIt)
{
    static TwoWrites s_stWrites;
    TaskRunner task("tmr_round");
    ASSERT_TRUE(task.Started());
    s_stWrites.u32TaskId = task.Id();
    constexpr u32 kRounds = 5;
    s_stWrites.u32RoundsWanted = kRounds;
    auto reads = task.Post([]() {
        std::vector<u32> bits;
        for (u32 i = 0; i < kRounds; ++i) {
            u32 u32Bits = 0;
            EXPECT_EQ(QTA_OK, QTA_EventRead(0x3u, QTA_EVENT_ALL, 60000, &u32Bits));
            bits.push_back(u32Bits);
            ++s_stWrites.u32Reads;
        }
        return bits;
    });
    const u32 u32WakesBefore = SIM_TaskEventWakes(task.Id());
    u32 u32Timer = 0;
    ASSERT_EQ(QTA_OK, QTA_ReltmrCbkStart(&u32Timer, 0, 1000, 0, reinterpret_cast<uintptr_t>(&s_stWrites),
                                         QTA_TIMER_PERIODIC, WriteTwiceAroundAPause));
    ASSERT_EQ(std::future_status::ready, reads.wait_for(30s));
    ASSERT_EQ(QTA_OK, QTA_ReltmrStop(&u32Timer));
    for (u32 u32Bits : reads.get()) {
        EXPECT_EQ(0x3u, u32Bits);
    }
    EXPECT_EQ(0u, s_stWrites.u32RanMidRound.load()) << "the task ran before its round ended";
    EXPECT_LE(SIM_TaskEventWakes(task.Id()) - u32WakesBefore, kRounds) << "more than one wake-up per round";
}

TEST(TimerTest, BadArgumentsAreRefused)
{
    static Fires fires;
    uintptr_t uArg = reinterpret_cast<uintptr_t>(&fires);
    u32 u32Id = 0;
    struct Case {
        const char *pszWhat;
        u32 *pu32Id;
        u32 u32Period;
        u32 u32Mode;
        QtaTimerCallback pfn;
    } const cases[] = {
        {"null id", nullptr, 100, QTA_TIMER_ONCE, OnFire},
        {"null callback", &u32Id, 100, QTA_TIMER_ONCE, nullptr},
        {"period 0", &u32Id, 0, QTA_TIMER_PERIODIC, OnFire},
        {"mode 2", &u32Id, 100, 2, OnFire},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QTA_ERR_PARAM, QTA_ReltmrCbkStart(c.pu32Id, 0, c.u32Period, 0, uArg, c.u32Mode, c.pfn))
            << c.pszWhat;
    }
    EXPECT_EQ(0u, u32Id);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_ReltmrStop(nullptr));
    for (u32 u32Bad : {0u, 1025u, 0xFFFFFFFFu}) {
        u32 u32Stop = u32Bad;
        EXPECT_EQ(QTA_ERR_PARAM, QTA_ReltmrStop(&u32Stop)) << u32Bad;
    }
    u32 u32Unused = 1024;
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_ReltmrStop(&u32Unused));
    /* nothing was started by the refused calls: three of their periods of board time pass */
    EXPECT_EQ(QTA_OK, QTA_TaskDelay(300));
    EXPECT_EQ(0u, fires.u32Count.load());
}

/* ---- the virtual clock ---- */

TEST(VirtualClockTest, DelayRunsOnTheScaledClock)
{
    ASSERT_EQ(kTimeScale, SIM_TimeScale());
    u64 u64VirtStart = VirtMs();
    auto tpStart = Clock::now();
    EXPECT_EQ(QTA_OK, QTA_TaskDelay(2000));
    auto hostMs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - tpStart).count() / 1000.0;
    u64 u64Virt = VirtMs() - u64VirtStart;
    /* 2000 virtual ms at scale 100 are 20 host ms */
    EXPECT_GE(hostMs, 19.0);
    EXPECT_LT(hostMs, 500.0);
    EXPECT_GE(u64Virt, 2000u);
    EXPECT_LT(u64Virt, 50000u);

    tpStart = Clock::now();
    EXPECT_EQ(QTA_OK, QTA_TaskDelay(0));
    EXPECT_LT(Clock::now() - tpStart, 100ms);
}

TEST(VirtualClockTest, SecondsAndMillisecondsAgree)
{
    u64 u64Before = VirtMs();
    u32 u32Seconds = 0;
    u32 u32Ms = 0;
    ASSERT_EQ(QTA_OK, QTA_SecondNow(&u32Seconds, &u32Ms));
    u64 u64After = VirtMs();
    u64 u64Now = static_cast<u64>(u32Seconds) * 1000 + u32Ms;
    EXPECT_LT(u32Ms, 1000u);
    EXPECT_GE(u64Now, u64Before);
    EXPECT_LE(u64Now, u64After);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_SecondNow(nullptr, &u32Ms));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_SecondNow(&u32Seconds, nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MillSecNow(nullptr, &u32Ms));
}

}  // namespace
