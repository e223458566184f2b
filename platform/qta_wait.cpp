/*
 * Futex waits and the short lock of the platform layer.
 */
#include "qta_wait.h"

#include <cerrno>
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr u32 kSpinRounds = 100;

}  // namespace

bool FutexWait(std::atomic<u32> *pWord, u32 u32Expected, const RealClock::time_point *pDeadline)
{
    static_assert(sizeof(std::atomic<u32>) == sizeof(u32), "a futex word is a plain 32-bit word");
    timespec ts{};
    const timespec *pTs = nullptr;
    if (pDeadline != nullptr) {
        /* the steady clock is the host's CLOCK_MONOTONIC, the futex's clock for absolute waits */
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pDeadline->time_since_epoch()).count();
        if (ns <= 0 || RealClock::now() >= *pDeadline) {
            return false;
        }
        ts.tv_sec = static_cast<time_t>(ns / 1000000000ll);
        ts.tv_nsec = static_cast<long>(ns % 1000000000ll);
        pTs = &ts;
    }
    NoteWaiting();
    long lRet = syscall(SYS_futex, reinterpret_cast<u32 *>(pWord), FUTEX_WAIT_BITSET_PRIVATE, u32Expected, pTs,
                        nullptr, FUTEX_BITSET_MATCH_ANY);
    const bool bInTime = !(lRet != 0 && errno == ETIMEDOUT);
    NoteWoke();
    return bInTime;
}

void FutexWake(std::atomic<u32> *pWord, u32 u32Count)
{
    int iCount = (u32Count > static_cast<u32>(INT_MAX)) ? INT_MAX : static_cast<int>(u32Count);
    syscall(SYS_futex, reinterpret_cast<u32 *>(pWord), FUTEX_WAKE_PRIVATE, iCount, nullptr, nullptr, 0);
}

void ShortLock::LockSlow()
{
    /* on one CPU the holder cannot let go while this thread spins */
    const u32 u32Rounds = OnOneCpu() ? 0u : kSpinRounds;
    for (u32 u32Round = 0; u32Round < u32Rounds; ++u32Round) {
        CpuRelax();
        u32 u32Seen = m_u32State.load(std::memory_order_relaxed);
        if (u32Seen == 0 && m_u32State.compare_exchange_weak(u32Seen, 1, std::memory_order_acquire)) {
            return;
        }
    }
    /* mark it contended and sleep until the holder hands it back */
    while (m_u32State.exchange(2, std::memory_order_acquire) != 0) {
        FutexWait(&m_u32State, 2, nullptr);
    }
}

}  // namespace plat
