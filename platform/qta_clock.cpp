/*
 * Virtual clock, CPU tick counter, platform tick and the 64-bit word-pair
 * arithmetic.
 *
 * The virtual clock is the host's monotonic clock since the platform was
 * loaded, multiplied by the time scale (ZEV_TIME_SCALE, an integer >= 1).
 * The CPU tick counter runs at 3 MHz of virtual time, so the tick base of
 * 30000 CPU ticks is one 10 ms platform tick.
 */
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "board.h"
#include "plat_internal.h"
#include "sim_control.h"

// Takes its time readings from one ClockState, built on first use: host time since then,
// multiplied by the scale, gives virtual nanoseconds, from which milliseconds, seconds and CPU
// ticks are worked out at each call. The platform tick count is kept apart: StartTickThread hands
// TickDue to the timer service, and TickDue adds to the count unless a stall flag is set. A stall
// therefore freezes QTA_TickCountGet while the clock readings run on. The word-pair functions join
// two 32-bit halves, calculate in 64 bits and split the result again.
QtaTickAdjustHook m_pfnUsrAdjustHook = nullptr;

namespace plat {
namespace {

constexpr u64 kCpuTicksPerSecond = 3000000ull;
constexpr u32 kStallFilePollTicks = 20;

struct ClockState {
    RealClock::time_point tpLoad;
    u64 u64Scale;
    ClockState() : tpLoad(RealClock::now()), u64Scale(ReadScale()) {}

    static u64 ReadScale()
    {
        const char *pszScale = getenv("ZEV_TIME_SCALE");
        if (pszScale == nullptr || *pszScale == '\0') {
            return 1;
        }
        char *pszEnd = nullptr;
        // The end pointer must reach the terminator, so "5x" and "1.5" are rejected; "-1" wraps to
        // a huge value and fails the upper limit.
        unsigned long long ullScale = strtoull(pszScale, &pszEnd, 10);
        if (*pszEnd != '\0' || ullScale < 1 || ullScale > 100000) {
            fprintf(stderr, "ZEV_TIME_SCALE=%s is not an integer 1..100000; using 1\n", pszScale);
            return 1;
        }
        return ullScale;
    }
};

ClockState &Clock()
{
    static ClockState s_stClock;
    return s_stClock;
}

// Held for the Set and Get calls only; the conversions below use the fixed kCpuTicksPerSecond.
std::atomic<u32> g_u32CpuTickBase{30000};
std::atomic<u32> g_u32TickCount{0};
// Two flags, one per source, so that clearing the stall by call does not lift one set by the file,
// and the other way round.
std::atomic<u32> g_u32StallByCall{0};
std::atomic<u32> g_u32StallByFile{0};
std::atomic<bool> g_bTickStarted{false};

/* One platform tick, called by the timer service once per tick period. */
void TickDue()
{
    static u32 s_u32Calls = 0;
    static char s_szStallFile[BRD_PATH_MAX] = {0};
    static const bool s_bHaveStallFile = (BRD_MapPath("/sim/stall_tick", s_szStallFile, sizeof(s_szStallFile)) == 0);
    static char s_szHoldFile[BRD_PATH_MAX] = {0};
    static const bool s_bHaveHoldFile = (BRD_MapPath("/sim/hold_task", s_szHoldFile, sizeof(s_szHoldFile)) == 0);
    // Polled before the stall test below, so removing the file ends the stall. With a 10 ms tick,
    // 20 calls make one look at the files per 200 ms of virtual time.
    if (s_bHaveStallFile && (++s_u32Calls % kStallFilePollTicks) == 0) {
        g_u32StallByFile.store(access(s_szStallFile, F_OK) == 0 ? 1u : 0u);
        if (s_bHaveHoldFile) {
            PollHeldTask((access(s_szHoldFile, F_OK) == 0) ? s_szHoldFile : nullptr);
        }
    }
    if (g_u32StallByCall.load() != 0 || g_u32StallByFile.load() != 0) {
        return;
    }
    // The hook is read once, so the null test and the call use the same pointer. Without a hook
    // each call counts one tick; a hook that returns 0 holds the count.
    QtaTickAdjustHook pfnHook = m_pfnUsrAdjustHook;
    u32 u32Ticks = (pfnHook != nullptr) ? pfnHook() : 1u;
    g_u32TickCount.fetch_add(u32Ticks);
}

}  // namespace

u64 Scale() { return Clock().u64Scale; }

u64 VirtNowNs()
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now() - Clock().tpLoad).count();
    return static_cast<u64>(ns) * Clock().u64Scale;
}

u64 VirtNowMs() { return VirtNowNs() / 1000000ull; }

// Inverse of VirtNowNs: at scale 10, virtual instant 5000000 ns lies 500000 ns of host time after
// tpLoad.
RealClock::time_point RealInstantOfVirt(u64 u64VirtNs)
{
    return Clock().tpLoad + std::chrono::nanoseconds(u64VirtNs / Clock().u64Scale);
}

RealClock::time_point RealDeadlineAfterMs(u32 u32VirtMs)
{
    // Widened before multiplying, as 5000 ms in nanoseconds already exceeds 32 bits. At scale 10 a
    // wait of 50 virtual ms ends 5 host ms from now.
    return RealInstantOfVirt(VirtNowNs() + static_cast<u64>(u32VirtMs) * 1000000ull);
}

u32 StartTickThread()
{
    bool bExpected = false;
    // The exchange lets exactly one caller through; later ones get QTA_ERR_STATE, as the flag is
    // never reset. The period is read from Cfg() once here, so the settings must be in place
    // before.
    if (!g_bTickStarted.compare_exchange_strong(bExpected, true)) {
        return QTA_ERR_STATE;
    }
    StartTimerTick(static_cast<u64>(Cfg().u32TickMs) * 1000000ull, TickDue);
    return QTA_OK;
}

void Console(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    vfprintf(stdout, pszFormat, args);
    va_end(args);
    fflush(stdout);
}

}  // namespace plat

using namespace plat;

extern "C" {

u32 SIM_TimeScale(void) { return static_cast<u32>(Scale()); }

u32 SIM_WatchScale(void)
{
    // The environment is read at the first call only, and just the exact text "1" selects the
    // factor 1.
    static const bool s_bBoardTime = [] {
        const char *pszOn = getenv("ZEV_SIM_WATCHDOG_BOARD_TIME");
        return pszOn != nullptr && strcmp(pszOn, "1") == 0;
    }();
    return s_bBoardTime ? 1u : static_cast<u32>(Scale());
}

void SIM_StallTick(u32 u32On) { g_u32StallByCall.store(u32On != 0 ? 1u : 0u); }

u32 QTA_TickCountGet(void) { return g_u32TickCount.load(); }

u32 QTA_GetCpuTick(u32 *pu32Low, u32 *pu32High)
{
    if (pu32Low == nullptr || pu32High == nullptr) {
        return QTA_ERR_PARAM;
    }
    // Whole seconds and the rest are converted apart: 1.5 s gives 3000000 + 1500000 = 4500000
    // ticks. Nanoseconds times 3000000 in one product would pass 64 bits after about 6148 virtual
    // seconds.
    u64 u64Ns = VirtNowNs();
    /* 3 ticks per microsecond, computed without overflow */
    u64 u64Ticks = (u64Ns / 1000000000ull) * kCpuTicksPerSecond + (u64Ns % 1000000000ull) * 3ull / 1000ull;
    *pu32Low = static_cast<u32>(u64Ticks);
    *pu32High = static_cast<u32>(u64Ticks >> 32);
    return QTA_OK;
}

u32 QTA_CpuTickBaseSet(u32 u32CpuTicksPerTick)
{
    if (u32CpuTicksPerTick == 0) {
        return QTA_ERR_PARAM;
    }
    g_u32CpuTickBase.store(u32CpuTicksPerTick);
    return QTA_OK;
}

u32 QTA_CpuTickBaseGet(u32 *pu32CpuTicksPerTick)
{
    if (pu32CpuTicksPerTick == nullptr) {
        return QTA_ERR_PARAM;
    }
    *pu32CpuTicksPerTick = g_u32CpuTickBase.load();
    return QTA_OK;
}

// Takes the low word first but returns the high word first. 4500000 ticks / 3000 give 1500 ms; a
// part of a millisecond is dropped.
u32 QTA_CpuTick2Ms(u32 u32TickLow, u32 u32TickHigh, u32 *pu32MsHigh, u32 *pu32MsLow)
{
    if (pu32MsHigh == nullptr || pu32MsLow == nullptr) {
        return QTA_ERR_PARAM;
    }
    u64 u64Ticks = (static_cast<u64>(u32TickHigh) << 32) | u32TickLow;
    u64 u64Ms = u64Ticks / (kCpuTicksPerSecond / 1000ull);
    *pu32MsHigh = static_cast<u32>(u64Ms >> 32);
    *pu32MsLow = static_cast<u32>(u64Ms);
    return QTA_OK;
}

static u64 Join(const QtaU64 *pst) { return (static_cast<u64>(pst->u32High) << 32) | pst->u32Low; }

static void Split(u64 u64Value, QtaU64 *pst)
{
    pst->u32Low = static_cast<u32>(u64Value);
    pst->u32High = static_cast<u32>(u64Value >> 32);
}

u32 QTA_64Add64(const QtaU64 *pstA, const QtaU64 *pstB, QtaU64 *pstSum)
{
    if (pstA == nullptr || pstB == nullptr || pstSum == nullptr) {
        return QTA_ERR_PARAM;
    }
    // Both operands are read before the result is written, so pstSum may be one of them. The sum
    // wraps at 64 bits without an error.
    Split(Join(pstA) + Join(pstB), pstSum);
    return QTA_OK;
}

u32 QTA_64Sub64(const QtaU64 *pstA, const QtaU64 *pstB, QtaU64 *pstDiff)
{
    if (pstA == nullptr || pstB == nullptr || pstDiff == nullptr) {
        return QTA_ERR_PARAM;
    }
    // A smaller minuend wraps: 3 - 5 gives high word 0xFFFFFFFF and low word 0xFFFFFFFE.
    Split(Join(pstA) - Join(pstB), pstDiff);
    return QTA_OK;
}

u32 QTA_64Div32(const QtaU64 *pstDividend, u32 u32Divisor, QtaU64 *pstQuotient, u32 *pu32Remainder)
{
    if (pstDividend == nullptr || pstQuotient == nullptr || pu32Remainder == nullptr || u32Divisor == 0) {
        return QTA_ERR_PARAM;
    }
    // Copied first, so the quotient may overwrite the dividend and the remainder is still right.
    u64 u64Dividend = Join(pstDividend);
    Split(u64Dividend / u32Divisor, pstQuotient);
    *pu32Remainder = static_cast<u32>(u64Dividend % u32Divisor);
    return QTA_OK;
}

u32 QTA_MillSecNow(u32 *pu32High, u32 *pu32Low)
{
    if (pu32High == nullptr || pu32Low == nullptr) {
        return QTA_ERR_PARAM;
    }
    u64 u64Ms = VirtNowMs();
    *pu32High = static_cast<u32>(u64Ms >> 32);
    *pu32Low = static_cast<u32>(u64Ms);
    return QTA_OK;
}

u32 QTA_SecondNow(u32 *pu32Seconds, u32 *pu32Ms)
{
    if (pu32Seconds == nullptr || pu32Ms == nullptr) {
        return QTA_ERR_PARAM;
    }
    // One reading serves both results, so they belong to the same instant: 61234 ms gives 61 s and
    // 234 ms.
    u64 u64Ms = VirtNowMs();
    *pu32Seconds = static_cast<u32>(u64Ms / 1000ull);
    *pu32Ms = static_cast<u32>(u64Ms % 1000ull);
    return QTA_OK;
}

}  // extern "C"
