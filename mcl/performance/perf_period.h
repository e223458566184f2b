/*
 * Periods of the performance manager on the local calendar: where the
 * period containing a time starts, how long it runs, and which periods
 * ended between two ticks (also when the clock was set back).
 */
#ifndef PERF_PERIOD_H
#define PERF_PERIOD_H

#include "qta.h"

#define PERF_RING_CODES 31u   /* period codes 0..30 may have a ring file */

/* Seconds since 1970 of the start of the period of code u8Period containing t. */
u32 PerfPeriodStart(u8 u8Period, u32 u32Seconds);
/* The length in seconds of the period that starts at u32Start; 0 for codes
 * without a length (29, 31 and the unused ones). */
u32 PerfPeriodLength(u8 u8Period, u32 u32Start);
/* ended[p] = 1 for every period code that ended between a and b. */
void PerfEndedPeriods(const SysTime &stA, const SysTime &stB, u8 au8Ended[PERF_RING_CODES]);
/* Periods a change of periods or the backup may name. */
bool PerfIsClosingPeriod(u8 u8Period);

#endif
