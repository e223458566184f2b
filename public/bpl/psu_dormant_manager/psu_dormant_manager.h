/*
 * What the parts of the rectifier dormancy plug-in share: the plug-in's memory
 * handle "PSUDORPLUG", the list operations on the arrays of rectifier objects
 * that the group keeps, the plug-in-wide speed factor of test runs and the
 * log lines of the plug-in (module 29). Everything here is touched only by
 * task "PSUDORPLUG".
 */
#ifndef PSU_DORMANT_MANAGER_H
#define PSU_DORMANT_MANAGER_H

#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta_types.h"

#define PSUDOR_HANDLE_NAME   "PSUDORPLUG"
#define PSUDOR_CYCLE_MS      2000u
#define PSUDOR_DAY_S         86400u
#define PSUDOR_LIST_GROW     10u

#define PSUDOR_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_PSU_DORMANT, (level), PSUDOR_SRC, __LINE__, __VA_ARGS__)

/* The handle, created at the first call; 0 when it cannot be. */
u32 PsuDormant_MemHandle(void);
/* A zero-filled block on the handle, or null. */
void *PsuDormant_Alloc(u32 u32Size);
void PsuDormant_Free(void *pBlock);

/* capacity × pointers on the handle; "memerr" (log module 22) and 1 when there is no memory. */
u16 PsuDormant_AllocPtrArray(u16 u16Capacity, void ***pppArray);
/* Appends at the count; a full array grows by 10 first ("memerr", log module 0,
 * and 1 with nothing changed when it cannot). */
u16 PsuDormant_AppendPtr(void *pPtr, u16 *pu16Capacity, u16 *pu16Count, void ***pppArray);
/* Removes the first element equal to the pointer, keeping the order; 1 when absent. */
u16 PsuDormant_ErasePtr(const void *pPtr, u16 *pu16Count, void **ppArray);

/* Plug-in-wide values of the group and the rectifier objects. */
typedef struct {
    u32 u32SpeedFactor;          /* 1, or 60, 600, 1440 during a test run */
    u16 u16LastSpeedup;          /* last seen speed-up multiple */
    u16 u16LastTestDuration;     /* last seen test duration, minutes */
    u8 u8SeenFirstRun;           /* 1 once the group's first run took them */
} PsuDormantShared;

PsuDormantShared *PsuDormant_Shared(void);
/* Back to the start values (tests; one plug-in per process otherwise). */
void PsuDormant_ResetShared(void);
/* Cycles of one day at the current speed factor. */
u32 PsuDormant_DayCycles(void);

#endif
