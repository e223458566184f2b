/*
 * Controls of the simulated board for tests and for ./zev sim. None of this
 * exists on the unit; it lets a test provoke what the board would do.
 *
 * A running sitectl also follows control files under the board root:
 *   sim/stall_tick   while it exists, the platform tick stands still
 *   sim/hold_task    while it names a task (its first line), that task is
 *                    held at its event reads: what is sent to it waits
 * and the environment:
 *   ZEV_SIM_REFUSE_HANDLE=name   the memory service refuses to create that handle
 *   ZEV_SIM_WATCHDOG_BOARD_TIME=1   the task watchdog and the dead-loop watch count board time
 *                                   at any time scale
 *   ZEV_SIM_REFUSE_REMOVE=path   the board refuses to remove that board file (BRD_Unlink)
 */
#ifndef ZEV_SIM_CONTROL_H
#define ZEV_SIM_CONTROL_H

#include "qta_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Factor by which platform time runs faster than host time (ZEV_TIME_SCALE). */
u32 SIM_TimeScale(void);
/* The factor by which the task watchdog and the dead-loop watch stretch their limits in board time: the
 * time scale, so that on a faster board clock they count host time, as on the unit; 1 at the unit's scale
 * and whenever ZEV_SIM_WATCHDOG_BOARD_TIME=1 (a test that waits for them itself). */
u32 SIM_WatchScale(void);
/* 1 stalls the platform tick (the tick hook is no longer called), 0 resumes it. */
void SIM_StallTick(u32 u32On);
/* The next u32Count allocations of u32Handle fail (0 ends it). */
void SIM_MemFailNext(u32 u32Handle, u32 u32Count);
/* The next u32Count event writes fail (0 ends it). */
void SIM_EventWriteFailNext(u32 u32Count);
/* Wake-up calls that event writes have made for a running task so far. */
u32 SIM_TaskEventWakes(u32 u32TaskId);
/* 1 while the task sleeps (or is about to) in an event read, else 0. */
u32 SIM_TaskSleepsOnEvents(u32 u32TaskId);
/* Looks at the status of a simulated device's state file, a settings file
 * (BRD_StampStillHolds) or a device descriptor that the readers of the
 * process have taken so far. */
u32 SIM_BoardFileLooks(void);
/* A known load of u32Percent of one core that the CPU sampling adds to what
 * the process used (0 ends it): the whole CPU busy, whatever else the host runs. */
void SIM_CpuLoad(u32 u32Percent);
/* The board clock back to the host's calendar time, no zone offset, no
 * summer-time rule: what a case that set the clock leaves to the next. */
void SIM_BoardClockReset(void);

#ifdef __cplusplus
}
#endif

#endif
