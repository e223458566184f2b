/*
 * The rules of the battery group's performance records that need no
 * equipment: duration classes and histogram bins of an episode, the
 * seconds counter's advance, the per-second period mask and the status
 * record's decision.
 */
#ifndef BATT_GROUP_PERF_H
#define BATT_GROUP_PERF_H

#include "ivra_public.h"

/* One minute in hours, as the float the records carry. */
#define BATT_PERF_MINUTE_H 0.016666668f

/* Duration class 0..5 of a discharge of h hours (edges 0.5, 1, 2, 4, 8). */
u32 BattDurationClass(float fHours);
/* Histogram bin 0..9 of an episode of h hours (edges 0.5, 1, 2, 3, 4, 5, 6, 7, 8). */
u32 BattHistogramBin(float fHours);
/* What the seconds counter advances by when the second count moves from the
 * last seen to now: the difference, or 1 when it is above 2 or backwards. */
u32 BattSecondsAdvance(u32 u32Last, u32 u32Now);
/* The report mask of a per-second record's period setting (0 from 32 on). */
u32 BattPeriodMask(u32 u32Period);

/* The status record: the last reported status and the count of runs in status 2. */
typedef struct {
    u32 u32LastReported;   /* initially 0xFFFF */
    u32 u32DischargeRuns;
} BattStatusRecord;

void BattStatusRecordInit(BattStatusRecord *pstRecord);
/* One run with status s: 1 when s is to be reported now, else 0. A change to
 * 2 is reported after 45 runs in it, every other change at once. */
u8 BattStatusRecordStep(BattStatusRecord *pstRecord, u32 u32Status);

#endif
