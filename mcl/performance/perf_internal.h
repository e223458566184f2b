/* Shared pieces of the performance manager's sources. */
#ifndef PERF_INTERNAL_H
#define PERF_INTERNAL_H

#include "ivra_perf_mgr.h"

struct PerfReportNode {
    u16 u16EquipId;
    u16 u16PerfId;
    u32 u32Value;
    u8 u8Period;
};

/* The manager's memory handle "performance manager". */
u32 PerfHandle();
void *PerfAlloc(u32 u32Size);
void PerfFree(void *pBlock);

u32 PerfInvalidMarker(u8 u8DataType);
/* Folds a value into an aggregate: 0 or IVRA_PERF_ERR_UNKNOWN. */
u16 PerfFold(u32 *pu32Aggregate, u8 u8Kind, u8 u8DataType, u32 u32Value);
u32 PerfLocalSeconds();

#endif
