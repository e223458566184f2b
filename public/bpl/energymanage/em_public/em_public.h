/*
 * Helpers shared by every energy device manager: float set-point and
 * statistics helpers, status-word trackers that debounce subscribed signal
 * values into bits of a manager's status words, a reason code from those
 * words, the local time, and the growable device arrays of the scheduler and
 * the device manager. They keep no state: counters, previous values and words
 * live in the caller's storage. They run only in task "ENERGYMANAGEPLUG".
 */
#ifndef EM_PUBLIC_H
#define EM_PUBLIC_H

#include "qta.h"
#include "qta_types.h"

class CEMDeviceInterface;

/* Growth step of the device arrays. */
#define EM_ARRAY_STEP 10u

/* One device of the scheduler's supply or load array. */
typedef struct {
    float afGranted[2];   /* granted power of kind 0 (general) and kind 1 (battery) */
    u32 u32Needed;        /* supplies: the last start/stop trial granted it power */
    void *pDevice;        /* the manager's supply or load interface */
} EmSchedEntry;

/* The energy-management memory handle "EnergyManage_Plug", made on first
 * use; 0 when it cannot be made (the next call tries again). */
u32 EmPublic_MemHandle(void);

/* A manager's block of u16Count signal cells from the memory handle, every
 * cell invalid (0xFF bytes); null when refused. The file and line name the
 * owner in the memory list. */
u32 *EmPublic_AllocCells(u16 u16Count, const char *pszFile, u32 u32Line);
/* Releases a block of EmPublic_AllocCells; null is ignored. */
void EmPublic_FreeCells(u32 *pu32Cells, const char *pszFile, u32 u32Line);
/* Gives the device a fresh block of u16Count invalid cells (its count set)
 * in place of its old block, which is released: 0; 1 when refused, the old
 * block kept. */
u16 EmPublic_RenewCells(CEMDeviceInterface *pDevice, u16 u16Count, const char *pszFile, u32 u32Line);

/* A time multiple of the site's settings (the time-scale divisor of its
 * time settings): zero would divide by zero and counts as 1, as an invalid
 * one does. */
u32 EmPublic_TimeMultiple(u32 u32Raw);

/* mode 0 minimum, 1 maximum, 2 sum into the accumulator; other modes change nothing */
void EmPublic_StatExtreme(u32 u32Mode, float fValue, float *pfAcc);
void EmPublic_LimitFloat(float *pfValue, float fHigh, float fLow);
/* One step of the set-point toward the target, kept in target +- 0.5. */
float EmPublic_StepToTarget(float *pfSetPoint, float fTarget, float fMeasured);
void EmPublic_GetLocalTime(SysTime *pstTime);

void EmPublic_SetFlag80ByValue(u16 *pu16Word, u32 u32Value);
u16 EmPublic_IsStatusNormal(u16 u16WordA, u32 u32WordB);
void EmPublic_GetStatusReason(u32 u32Count, u32 u32Flag, u32 u32WordB, u16 u16WordA, u8 *pu8Reason);
void EmPublic_UpdateFlag20(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value);
void EmPublic_UpdateFlagBit(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value, u16 u16Bit);
void EmPublic_UpdateFlagBit2(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value, u16 u16Bit);
void EmPublic_UpdateFlag08(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value);
void EmPublic_TrackOnState(u32 *pu32Prev, u16 *pu16Word, u32 *pu32OffCnt, u32 *pu32Fall, u32 *pu32OnTime, u32 u32Value);
void EmPublic_UpdateFlag800(u32 *pu32Prev, u32 *pu32Word, u32 u32Value);
void EmPublic_UpdateFlag700(u32 *pu32Prev, u32 *pu32Word, u32 u32Value);
void EmPublic_UpdateFlagE0(u32 *pu32Prev, u32 *pu32Word, u32 u32Value);
void EmPublic_UpdateFlag19(u32 *pu32Prev, u32 *pu32Word, u32 u32Value);

/* Arrays: 0 success, 1 failure (the caller's array is then untouched). */
u16 EmPublic_AllocPtrArray(u16 u16Count, void ***pppArray);
u16 EmPublic_AddDeviceEntry(void *pDevice, u16 *pu16Capacity, u16 *pu16Count, EmSchedEntry **ppstArray);
u16 EmPublic_RemoveDeviceEntry(void *pDevice, u16 *pu16Count, EmSchedEntry *pstArray);
u16 EmPublic_AddPtr(void *pDevice, u16 *pu16Capacity, u16 *pu16Count, void ***pppArray);
u16 EmPublic_RemovePtr(void *pDevice, u16 *pu16Count, void **ppArray);
/* Releases an array of either kind to the memory handle. */
void EmPublic_FreeArray(void *pArray);

#endif
