/*
 * Inner workings shared by the sources of the platform layer. Not for use
 * outside platform/.
 */
#ifndef ZEV_PLAT_INTERNAL_H
#define ZEV_PLAT_INTERNAL_H

#include <chrono>
#include <new>

#include "qta.h"

namespace plat {

/* Platform tables outlive every thread that uses them: they are built on
 * first use and never destroyed, so no task meets a destroyed lock while the
 * process exits. */
template <typename T>
T &Immortal()
{
    alignas(T) static unsigned char s_au8Storage[sizeof(T)];
    static T *s_pObject = new (s_au8Storage) T();
    return *s_pObject;
}

using RealClock = std::chrono::steady_clock;

/* Virtual clock: host monotonic time since load, times the time scale. */
u64 Scale();
u64 VirtNowNs();
u64 VirtNowMs();
/* Host instant at which the virtual clock reaches u64VirtNs. */
RealClock::time_point RealInstantOfVirt(u64 u64VirtNs);
/* Host instant u32VirtMs of virtual time from now. */
RealClock::time_point RealDeadlineAfterMs(u32 u32VirtMs);

/* The board's free-running calendar: the host's calendar when the platform
 * loaded plus the virtual time since (UTC, ns). The system time is this plus
 * the offset that QTA_SystimeSet moves; the simulated clocks run on it. */
s64 BoardFreeRunUtcNs();
/* Where the calendar starts: the one the unit kept on the board plus the
 * host time it was off, else the host's calendar now. */
s64 BoardCalendarStartNs();
/* Keeps the calendar on the board for the next start (a few times a second
 * of host time, in the unit only). */
void KeepBoardCalendar();
/* Writes the pair into the board's calendar file, as the keeping does. */
void WriteBoardCalendar(s64 s64Calendar, s64 s64Host);

/* Start file settings. */
struct Config {
    u32 u32TickMs = 10;             /* virtual period of the platform tick */
    u32 u32DeadLoopMs = 60000;      /* a loop round longer than this is a dead loop */
    u64 u64PartitionBytes = 256ull << 20;  /* memory partition 0 */
    u32 u32MinStackBytes = 256u << 10;     /* host threads get at least this stack */
};
Config &Cfg();

/* Tasks */
struct TaskRt;
TaskRt *CurrentTask();
u32 CurrentTaskId();                /* 0 outside platform tasks */
void NoteWaitBegin();               /* the calling task blocks in a platform wait */
/* The task the board holds: the host file (sim/hold_task) names it, or none; its event reads wait. */
void PollHeldTask(const char *pszHostFile);
bool TaskHeld(u32 u32TaskId);
void NoteWaitEnd();
/* Samples of the supervisor thread. */
void SampleTaskCpu(u64 u64ElapsedRealNs);
void CheckDeadLoops();

/* Supervisor thread (dead loops, CPU use) and platform tick, started by QTA_Start. */
u32 StartTickThread();
void StartSupervisor();
/* The timer service calls pfnTick once every u64PeriodNs of virtual time
 * from now on, on its own thread, and serves timers on those ticks. */
void StartTimerTick(u64 u64PeriodNs, void (*pfnTick)());
/* The first platform tick at or after the virtual instant u64VirtNs (the
 * instant itself while no tick runs): a thread that sleeps to it wakes with
 * the timer thread, and its CPU leaves its idle state once for both. */
u64 TickAtOrAfter(u64 u64VirtNs);

/* The unit's threads on one CPU of those the process may use, as the board
 * has one core (ZEV_UNIT_CPU chooses another or none). Called by QTA_Start:
 * every thread of the process then and every thread started later. */
void PinToOneCpu();
/* True when the process runs on one CPU only: a waiter then sleeps at once,
 * as spinning would only hold back the thread it waits for. */
bool OnOneCpu();

/* Event writes of the calling thread between these two set the bits at once
 * and wake each sleeping task once, at the flush: the timer thread's round
 * wakes the tasks its callbacks and the tick wrote after the whole round. */
void DeferTaskWakes();
void FlushTaskWakes();

/* The wake-up census of ./zev bench (ZEV_WAKE_CENSUS=1): a thread calls this
 * when it returns from a platform wait. Per thread it counts those returns
 * and the platform ticks in which it had any, which is how many wake-ups it
 * would need if it did all of a tick's work in one; the supervisor writes
 * them to sim/wakes once a second. Without the census, nothing. */
void NoteWoke();
/* Called before a futex wait: for a thread whose work the census measures,
 * the CPU time since its last return from a wait is counted as its work. */
void NoteWaiting();

/* Console output of the platform itself. */
void Console(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));

/* Black-box record of a memory fault. */
void BoxRecord(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat

#endif
