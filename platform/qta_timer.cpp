/*
 * Relative timers with callbacks, run on one timer thread outside any task,
 * and the platform tick, served by the same thread.
 *
 * Periodic timers keep their phase (the next expiry is the previous one plus
 * the period); a timer that has fallen more than a period behind, as under a
 * high time scale, starts again from now instead of firing in bursts.
 *
 * The thread sleeps until the next thing that is due. While the platform
 * tick runs, a timer that expires at most 10 ms before a tick is served on
 * that tick, as on a unit whose timers count ticks: never early, and the
 * tick and every timer due with it share one wake-up. A longer tick does
 * not hold timers back.
 *
 * The tasks that the callbacks and the tick of one round write to are woken
 * after the whole round, once each. A timer started while the thread waits
 * wakes it only when it falls due before the thread would wake anyway; a
 * stopped one never does.
 */
#include <atomic>
#include <mutex>
#include <thread>

#include "plat_internal.h"
#include "qta_wait.h"

namespace plat {
namespace {

constexpr u32 kTimerMax = 1024;
constexpr u64 kTickServeNs = 10000000ull;   /* a timer waits at most this long for the next tick */
constexpr u32 kSlotBits = 11;   /* a timer id is its slot and the slot's generation, so a stale id stops nothing */

u32 TimerId(u32 u32Slot, u32 u32Generation) { return (u32Generation << kSlotBits) | u32Slot; }
u32 SlotOf(u32 u32Id) { return u32Id & ((1u << kSlotBits) - 1u); }
u32 GenerationOf(u32 u32Id) { return u32Id >> kSlotBits; }

struct TimerRt {
    bool bUsed = false;
    u32 u32Generation = 0;
    u64 u64PeriodNs = 0;
    u64 u64NextNs = 0;
    u32 u32Mode = 0;
    uintptr_t uArg = 0;
    QtaTimerCallback pfnCallback = nullptr;
};

struct TimerService {
    ShortLock mtx;
    std::atomic<u32> u32Kick{0};  /* counts up to wake the waiting thread before its plan */
    TimerRt astTimers[kTimerMax + 1];
    u32 u32HighSlot = 0;          /* no slot above it was ever used: the scans stop there */
    bool bThreadStarted = false;
    u32 u32Changes = 0;           /* timers started or stopped, for a round that must look again */
    bool bInRound = false;        /* the thread serves a round: it looks at the timers before it waits */
    u64 u64PlannedNs = UINT64_MAX;  /* when the waiting thread wakes by itself */
    u64 u64TickPeriodNs = 0;      /* 0: no platform tick */
    u64 u64NextTickNs = 0;
    void (*pfnTick)() = nullptr;
};

TimerService &Timers() { return Immortal<TimerService>(); }

void TimerThread();

/* Called with the service's lock held. */
void StartThreadOnce(TimerService &svc)
{
    if (!svc.bThreadStarted) {
        svc.bThreadStarted = true;
        std::thread(TimerThread).detach();
    }
}

/* When the thread wakes for a timer that expires at u64DueNs: on the next
 * tick when that comes soon enough, else at the expiry. */
u64 WakeFor(const TimerService &svc, u64 u64DueNs)
{
    if (svc.u64TickPeriodNs != 0 && u64DueNs <= svc.u64NextTickNs && svc.u64NextTickNs - u64DueNs <= kTickServeNs) {
        return svc.u64NextTickNs;
    }
    return u64DueNs;
}

/* Runs every timer due at u64Now (the lock is let go around each callback);
 * returns when the thread must wake for the timers still ahead, UINT64_MAX
 * for none. */
u64 FireDueTimers(TimerService &svc, std::unique_lock<ShortLock> &lock, u64 u64Now)
{
    u64 u64Earliest = UINT64_MAX;
    for (u32 u32Id = 1; u32Id <= svc.u32HighSlot; ++u32Id) {
        TimerRt &tmr = svc.astTimers[u32Id];
        if (!tmr.bUsed) {
            continue;
        }
        if (tmr.u64NextNs <= u64Now) {
            QtaTimerCallback pfn = tmr.pfnCallback;
            uintptr_t uArg = tmr.uArg;
            if (tmr.u32Mode == QTA_TIMER_PERIODIC) {
                tmr.u64NextNs += tmr.u64PeriodNs;
                if (tmr.u64NextNs <= u64Now) {
                    tmr.u64NextNs = u64Now + tmr.u64PeriodNs;
                }
            } else {
                tmr.bUsed = false;
            }
            lock.unlock();
            pfn(uArg);
            lock.lock();
        }
        if (tmr.bUsed) {
            u64 u64Wake = WakeFor(svc, tmr.u64NextNs);
            if (u64Wake < u64Earliest) {
                u64Earliest = u64Wake;
            }
        }
    }
    return u64Earliest;
}

/* Called with the lock held after a timer due at u64DueNs was started: the
 * waiting thread is woken when its plan would pass that timer by. */
void KickFor(TimerService &svc, u64 u64DueNs)
{
    ++svc.u32Changes;
    if (!svc.bInRound && WakeFor(svc, u64DueNs) < svc.u64PlannedNs) {
        svc.u64PlannedNs = 0;   /* kicked once: the thread looks at every timer anew */
        svc.u32Kick.fetch_add(1);
        FutexWake(&svc.u32Kick, 1);
    }
}

void TimerThread()
{
    pthread_setname_np(pthread_self(), "qta_timer");
    TimerService &svc = Timers();
    std::unique_lock<ShortLock> lock(svc.mtx);
    for (;;) {
        const u32 u32Seen = svc.u32Changes;
        svc.bInRound = true;
        DeferTaskWakes();
        u64 u64Now = VirtNowNs();
        bool bTick = false;
        if (svc.u64TickPeriodNs != 0 && u64Now >= svc.u64NextTickNs) {
            bTick = true;
            /* never burst to catch up: one tick per period, the hook counts the time */
            svc.u64NextTickNs += svc.u64TickPeriodNs;
            if (svc.u64NextTickNs <= u64Now) {
                svc.u64NextTickNs = u64Now + svc.u64TickPeriodNs;
            }
        }
        u64 u64Wake = FireDueTimers(svc, lock, u64Now);
        if (bTick) {
            void (*pfnTick)() = svc.pfnTick;
            lock.unlock();
            pfnTick();
            lock.lock();
        }
        if (svc.u64TickPeriodNs != 0 && svc.u64NextTickNs < u64Wake) {
            u64Wake = svc.u64NextTickNs;
        }
        lock.unlock();
        FlushTaskWakes();
        lock.lock();
        svc.bInRound = false;
        if (svc.u32Changes != u32Seen) {
            continue;   /* a timer started or stopped during the round may be one the scan passed */
        }
        svc.u64PlannedNs = u64Wake;
        /* a kick after this read changes the word: the wait then ends at once */
        const u32 u32Kick = svc.u32Kick.load();
        const RealClock::time_point tpWake = (u64Wake == UINT64_MAX) ? RealClock::time_point{} : RealInstantOfVirt(u64Wake);
        lock.unlock();
        (void)FutexWait(&svc.u32Kick, u32Kick, (u64Wake == UINT64_MAX) ? nullptr : &tpWake);
        lock.lock();
        svc.u64PlannedNs = 0;
    }
}

}  // namespace

void StartTimerTick(u64 u64PeriodNs, void (*pfnTick)())
{
    TimerService &svc = Timers();
    std::lock_guard<ShortLock> lock(svc.mtx);
    svc.pfnTick = pfnTick;
    svc.u64NextTickNs = VirtNowNs() + u64PeriodNs;
    svc.u64TickPeriodNs = u64PeriodNs;
    StartThreadOnce(svc);
    KickFor(svc, svc.u64NextTickNs);
}

u64 TickAtOrAfter(u64 u64VirtNs)
{
    TimerService &svc = Timers();
    std::lock_guard<ShortLock> lock(svc.mtx);
    if (svc.u64TickPeriodNs == 0 || u64VirtNs <= svc.u64NextTickNs) {
        return (svc.u64TickPeriodNs == 0) ? u64VirtNs : svc.u64NextTickNs;
    }
    const u64 u64Periods = (u64VirtNs - svc.u64NextTickNs + svc.u64TickPeriodNs - 1) / svc.u64TickPeriodNs;
    return svc.u64NextTickNs + u64Periods * svc.u64TickPeriodNs;
}

}  // namespace plat

using namespace plat;

extern "C" {

u32 QTA_ReltmrCbkStart(u32 *pu32TimerId, u32 u32MemHandle, u32 u32PeriodMs, u32 u32FirstMs,
                       uintptr_t uArg, u32 u32Mode, QtaTimerCallback pfnCallback)
{
    (void)u32MemHandle;
    if (pu32TimerId == nullptr || pfnCallback == nullptr || u32PeriodMs == 0 ||
        (u32Mode != QTA_TIMER_ONCE && u32Mode != QTA_TIMER_PERIODIC)) {
        return QTA_ERR_PARAM;
    }
    TimerService &svc = Timers();
    std::lock_guard<ShortLock> lock(svc.mtx);
    for (u32 u32Id = 1; u32Id <= kTimerMax; ++u32Id) {
        TimerRt &tmr = svc.astTimers[u32Id];
        if (tmr.bUsed) {
            continue;
        }
        tmr.bUsed = true;
        if (u32Id > svc.u32HighSlot) {
            svc.u32HighSlot = u32Id;
        }
        tmr.u32Generation = (tmr.u32Generation + 1) & ((1u << (32 - kSlotBits)) - 1u);
        tmr.u64PeriodNs = static_cast<u64>(u32PeriodMs) * 1000000ull;
        tmr.u64NextNs = VirtNowNs() + static_cast<u64>(u32FirstMs != 0 ? u32FirstMs : u32PeriodMs) * 1000000ull;
        tmr.u32Mode = u32Mode;
        tmr.uArg = uArg;
        tmr.pfnCallback = pfnCallback;
        *pu32TimerId = TimerId(u32Id, tmr.u32Generation);
        StartThreadOnce(svc);
        KickFor(svc, tmr.u64NextNs);
        return QTA_OK;
    }
    return QTA_ERR_FULL;
}

u32 QTA_ReltmrStop(u32 *pu32TimerId)
{
    if (pu32TimerId == nullptr || SlotOf(*pu32TimerId) == 0 || SlotOf(*pu32TimerId) > kTimerMax) {
        return QTA_ERR_PARAM;
    }
    TimerService &svc = Timers();
    std::lock_guard<ShortLock> lock(svc.mtx);
    TimerRt &tmr = svc.astTimers[SlotOf(*pu32TimerId)];
    if (!tmr.bUsed || tmr.u32Generation != GenerationOf(*pu32TimerId)) {
        return QTA_ERR_INVALID_ID;
    }
    tmr.bUsed = false;
    *pu32TimerId = 0;
    ++svc.u32Changes;   /* the thread may wake for it once and find nothing */
    return QTA_OK;
}

}  // extern "C"
