/*
 * The platform's own waiting primitives, on the host's futex: a short lock
 * for the few instructions of a queue or table update, and a wait word that
 * a writer bumps and wakes only when somebody is asleep on it.
 *
 * They let a post cost no system call while the receiver is busy, and
 * exactly one wake-up while it sleeps. Not for use outside platform/.
 */
#ifndef ZEV_QTA_WAIT_H
#define ZEV_QTA_WAIT_H

#include <atomic>

#include "plat_internal.h"

namespace plat {

/* Sleeps while *pWord holds u32Expected, until woken or, when pDeadline is
 * given, until that host instant. False only when the deadline passed. */
bool FutexWait(std::atomic<u32> *pWord, u32 u32Expected, const RealClock::time_point *pDeadline);
void FutexWake(std::atomic<u32> *pWord, u32 u32Count);

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

/* Checks pred for a few microseconds of host time before a waiter sleeps:
 * between two tasks that talk back and forth the answer usually comes within
 * that, which saves a sleep and a wake-up on both sides. True when pred came
 * true. */
template <typename Pred>
bool SpinBriefly(Pred pred)
{
    constexpr auto kSpin = std::chrono::microseconds(3);
    const RealClock::time_point tpEnd = RealClock::now() + kSpin;
    for (;;) {
        for (u32 u32Round = 0; u32Round < 16; ++u32Round) {
            CpuRelax();
            if (pred()) {
                return true;
            }
        }
        if (RealClock::now() >= tpEnd) {
            return false;
        }
    }
}

/* A lock for short sections: spins briefly, then sleeps. Usable with
 * std::lock_guard and std::unique_lock. */
class ShortLock {
public:
    void lock()
    {
        u32 u32Seen = 0;
        if (m_u32State.compare_exchange_strong(u32Seen, 1, std::memory_order_acquire)) {
            return;
        }
        LockSlow();
    }
    void unlock()
    {
        if (m_u32State.exchange(0, std::memory_order_release) == 2) {
            FutexWake(&m_u32State, 1);
        }
    }

private:
    void LockSlow();
    std::atomic<u32> m_u32State{0};   /* 0 free, 1 held, 2 held and somebody may sleep on it */
};

/* An event count. A waiter takes a key, checks its condition, and sleeps
 * only if nothing was signalled since the key was taken:
 *
 *     for (;;) { if (ready) break; u32 k = w.Prepare(); if (ready) { w.Cancel(); break; } w.Wait(k, ...); }
 *
 * The signaller changes the condition first, either under a lock the waiter
 * checks it under or by a sequentially consistent atomic operation, then
 * calls Signal. With nobody waiting a signal is a single load. */
class WaitWord {
public:
    u32 Prepare()
    {
        m_u32Waiters.fetch_add(1, std::memory_order_seq_cst);
        return m_u32Seq.load(std::memory_order_seq_cst);
    }
    void Cancel() { m_u32Waiters.fetch_sub(1, std::memory_order_relaxed); }
    /* Ends the wait that Prepare began; false when the deadline passed. */
    bool Wait(u32 u32Key, const RealClock::time_point *pDeadline)
    {
        bool bOk = FutexWait(&m_u32Seq, u32Key, pDeadline);
        m_u32Waiters.fetch_sub(1, std::memory_order_relaxed);
        return bOk;
    }
    void Signal()
    {
        /* a waiter counted itself before it checked the condition: when it
         * is not counted yet, it will see the change */
        if (m_u32Waiters.load(std::memory_order_seq_cst) != 0) {
            m_u32Seq.fetch_add(1, std::memory_order_seq_cst);
            FutexWake(&m_u32Seq, 0x7FFFFFFFu);
        }
    }

private:
    std::atomic<u32> m_u32Seq{0};
    std::atomic<u32> m_u32Waiters{0};
};

}  // namespace plat

#endif
