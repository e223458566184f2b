/*
 * The performance ring files: one file per period code under /mnt/log with
 * an 8-byte head {u8 version 2; u24 count; u24 next; 0} and 16-byte records.
 * A file grows to the capacity of its period, then each append overwrites
 * the oldest record. The layer keeps no state beyond the capacities the
 * manager hands to every call; each call opens, works and closes its file.
 *
 * The four readers behind the record requests of module 3 walk a file
 * record by record; their ceiling rules keep a walk of one value in
 * strictly falling period starts, so records left above a clock that was
 * set back are never returned.
 */
#ifndef PERF_RING_FILE_H
#define PERF_RING_FILE_H

#include <stdio.h>

#include "qta_types.h"

#define PERF_HEAD_LEN      8u
#define PERF_RECORD_LEN    16u
#define PERF_HEAD_VERSION  2u
#define PERF_ITEM_LEN      10u   /* answer item {u32 start; u16 4; value} */
#define PERF_HISTORY_ITEM_LEN 14u

typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u8 u8Period;
    u8 u8Mark;
    u32 u32PeriodStart;
    u32 u32Value;
} PerfRecord;

typedef struct {
    u32 u32Count;
    u32 u32Next;
} PerfFileHead;

typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u32 u32From;
    u32 u32To;
    u8 u8Period;
    u32 u32Position;
    u16 u16MaxCount;
} PerfRecordQuery;

typedef struct {
    u8 u8More;
    u16 u16Count;
    u32 u32NextPosition;
} PerfQueryResult;

/* The board path of a period's ring file, or null for a code without one. */
const char *PerfRingPath(u8 u8Period);

void PerfPackRecord(const PerfRecord &stRecord, u8 *pu8Out);
void PerfUnpackRecord(const u8 *pu8In, PerfRecord *pstRecord);

/* Opens the existing file for reading and writing. */
u16 PerfRingOpen(const u32 *pu32Caps, u8 u8Period, FILE **ppFile);
/* The same, creating a missing file with an empty head. */
u16 PerfRingOpenOrCreate(const u32 *pu32Caps, u8 u8Period, FILE **ppFile);
u16 PerfRingReadHead(FILE *pFile, PerfFileHead *pstHead);
u16 PerfRingReadRecord(FILE *pFile, u32 u32Index, PerfRecord *pstRecord);
/* Appends at index next, wrapping at the capacity of the record's period. */
u16 PerfRingAppend(const u32 *pu32Caps, FILE *pFile, const PerfRecord &stRecord);
/* Appends to the period's file, opening (or creating) and closing it. */
u16 PerfRingAppendTo(const u32 *pu32Caps, const PerfRecord &stRecord);
/* The newest record of a value in a period's file; 0 with *pbFound set or clear. */
u16 PerfRingNewestOf(const u32 *pu32Caps, u8 u8Period, u16 u16EquipId, u16 u16PerfId, PerfRecord *pstRecord,
                     bool *pbFound);

/* Start check: converts older heads in place, deletes files whose head is
 * damaged or whose count exceeds the capacity, and goes on with the rest. */
u16 PerfRingStartCheck(const u32 *pu32Caps);
/* Store or correct one past period's value. */
u16 PerfRingStore(const u32 *pu32Caps, const PerfRecord &stRecord);
u16 PerfRingReplaceEquipId(const u32 *pu32Caps, u16 u16OldId, u16 u16NewId);

/* The readers. Items are written little-endian to pu8Out, which holds room
 * for the query's max count items. */
u16 PerfRingCount(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u32 *pu32Count);
u16 PerfRingRecent(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u8 *pu8Out, PerfQueryResult *pstResult);
u16 PerfRingOldest(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u8 *pu8Out, PerfQueryResult *pstResult);
u16 PerfRingHistory(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u8 *pu8Out, PerfQueryResult *pstResult);

#endif
