/* Helpers shared by the energy device managers. */
#include "em_public.h"

#include "em_device_public.h"

#include <math.h>
#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

// Supplies the energy managers with memory, set-point arithmetic, status-bit tracking and growable
// arrays. Allocations go through one lazily made memory handle, the only state kept here. The
// trackers turn raw signal values into status bits by one of two shared routines, one counting on
// and off readings, the other waiting for the same value twice, and TrackOnState has its own
// rules. They expect to be called once per reading with the same caller-owned counters and words,
// since the result depends on what earlier calls left there.
#define EM_PUB_SRC "../public/bpl/energymanage/em_public/em_public"
#define EM_CNT_LIMIT 32766u

u32 EmPublic_MemHandle(void)
{
    static u32 s_u32Handle = 0;
    if (s_u32Handle == 0) {
        u32 u32Handle = 0;
        // The handle is cached only on success, so a failed attempt cannot leave a half-made value
        // behind.
        if (QTA_HandleInitialize("EnergyManage_Plug", &u32Handle) == QTA_OK) {
            s_u32Handle = u32Handle;
        }
    }
    return s_u32Handle;
}

static void *EmAlloc(u32 u32Size, u32 u32Line)
{
    u32 u32Handle = EmPublic_MemHandle();
    if (u32Handle == 0) {
        return nullptr;
    }
    return QTA_MemAlloc_F(u32Handle, 0, u32Size, EM_PUB_SRC, u32Line);
}

u32 *EmPublic_AllocCells(u16 u16Count, const char *pszFile, u32 u32Line)
{
    const u32 u32Size = static_cast<u32>(u16Count) * 4u;
    void *pMem = QTA_MemAlloc_F(EmPublic_MemHandle(), 0, u32Size, pszFile, u32Line);
    if (pMem != nullptr) {
        // Every cell becomes 0xFFFFFFFF, so a signal that has not been reported yet is not
        // mistaken for a real zero.
        memset(pMem, 0xFF, u32Size);
    }
    return static_cast<u32 *>(pMem);
}

void EmPublic_FreeCells(u32 *pu32Cells, const char *pszFile, u32 u32Line)
{
    if (pu32Cells != nullptr) {
        (void)QTA_MemFree_F(EmPublic_MemHandle(), pu32Cells, pszFile, u32Line);
    }
}

u16 EmPublic_RenewCells(CEMDeviceInterface *pDevice, u16 u16Count, const char *pszFile, u32 u32Line)
{
    // The new block is obtained before the old one is released, so that a refusal leaves pointer
    // and count matching. Old values are not carried over, and pointers into the old block are
    // dead after success.
    u32 *pu32Cells = EmPublic_AllocCells(u16Count, pszFile, u32Line);
    if (pu32Cells == nullptr) {
        return 1;
    }
    EmPublic_FreeCells(pDevice->m_pu32Cells, pszFile, u32Line);
    pDevice->m_pu32Cells = pu32Cells;
    pDevice->m_u16CellCount = u16Count;
    return 0;
}

u32 EmPublic_TimeMultiple(u32 u32Raw) { return (u32Raw == IVRA_INVALID_U32 || u32Raw == 0) ? 1u : u32Raw; }

void EmPublic_FreeArray(void *pArray)
{
    if (pArray != nullptr) {
        (void)QTA_MemFree_F(EmPublic_MemHandle(), pArray, EM_PUB_SRC, __LINE__);
    }
}

void EmPublic_StatExtreme(u32 u32Mode, float fValue, float *pfAcc)
{
    // The caller must seed the accumulator. A minimum started at 0 stays 0 for the values 5 and 3;
    // it has to start at a high value or at the first sample.
    if (u32Mode == 0) {
        if (*pfAcc > fValue) {
            *pfAcc = fValue;
        }
    } else if (u32Mode == 1) {
        if (*pfAcc < fValue) {
            *pfAcc = fValue;
        }
    } else if (u32Mode == 2) {
        *pfAcc += fValue;
    }
}

void EmPublic_LimitFloat(float *pfValue, float fHigh, float fLow)
{
    // The upper limit is tested first and wins if the limits are crossed. A NaN fails both
    // comparisons and passes through unchanged.
    if (*pfValue > fHigh) {
        *pfValue = fHigh;
    } else if (*pfValue < fLow) {
        *pfValue = fLow;
    }
}

float EmPublic_StepToTarget(float *pfSetPoint, float fTarget, float fMeasured)
{
    float fSet = *pfSetPoint;
    float fDir = (fTarget - fMeasured > 0.0f) ? 1.0f : -1.0f;
    float fStep;
    float fToSet = fTarget - fSet;
    // Far from the target the set-point ramps by 0.3 whatever the measurement says: set-point 48
    // and target 50 give 48.3. The threshold lies just above the 0.5 limit applied below, so a
    // set-point resting on that limit stays in the fine trim instead of being ramped back.
    if (fabs(static_cast<double>(fToSet)) > 0.51) {
        fDir = (fToSet > 0.0f) ? 1.0f : -1.0f;
        fStep = 0.3f;
    } else {
        // Near the target the measured error picks the step and its sign. With target and
        // set-point at 50 and a measurement of 49.8, the error of 0.2 gives a step of 0.1 and a
        // set-point of 50.1. Errors up to 0.05 cause no step, which avoids hunting.
        double dOff = fabs(static_cast<double>(fTarget - fMeasured));
        if (dOff > 0.3) {
            fStep = 0.3f;
        } else if (dOff > 0.1) {
            fStep = 0.1f;
        } else if (dOff > 0.05) {
            fStep = 0.05f;
        } else {
            fStep = 0.0f;
        }
    }
    fStep *= fDir;
    // The step is shortened so that it ends on the limit. Set-point 50.4, target 50 and
    // measurement 49 ask for +0.3, but 50.7 is past 50.5, so the step becomes 0.1.
    if (fDir > 0.0f && fSet + fStep > fTarget + 0.5) {
        fStep = static_cast<float>((static_cast<double>(fTarget) + 0.5) - fSet);
    } else if (fDir < 0.0f && fSet + fStep < fTarget - 0.5) {
        fStep = static_cast<float>((static_cast<double>(fTarget) - 0.5) - fSet);
    }
    *pfSetPoint = fSet + fStep;
    return *pfSetPoint;
}

void EmPublic_GetLocalTime(SysTime *pstTime)
{
    if (IVRA_GetLocalTime(pstTime) != 0) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_WRN, EM_PUB_SRC, __LINE__, "ERR1");
    }
}

static bool EmIsValid(u32 u32Value) { return IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) != 0; }

void EmPublic_SetFlag80ByValue(u16 *pu16Word, u32 u32Value)
{
    if (u32Value == 1) {
        *pu16Word |= 0x80u;
    } else {
        *pu16Word &= static_cast<u16>(~0x80u);
    }
}

u16 EmPublic_IsStatusNormal(u16 u16WordA, u32 u32WordB)
{
    if ((u16WordA & 0x0Fu) != 0) {
        return 0;
    }
    // In a word kept by the trackers below, these three bits each mean that a signal read 0 twice,
    // and 0x800 that another read 1 twice. 0x121 is therefore normal and 0x921 is not, and a word
    // still at 0 is not normal until all three signals have settled.
    const u32 u32Need = 0x1u | 0x20u | 0x100u;
    return ((u32WordB & u32Need) == u32Need && (u32WordB & 0x800u) == 0) ? 1 : 0;
}

void EmPublic_GetStatusReason(u32 u32Count, u32 u32Flag, u32 u32WordB, u16 u16WordA, u8 *pu8Reason)
{
    (void)u32WordB;
    *pu8Reason = 0;
    // An unknown count is taken as 1 so that it cannot produce reason 3, which needs a real zero.
    if (!EmIsValid(u32Count)) {
        u32Count = 1;
    }
    // The first match wins, so word 0x9 with flag 1 gives reason 1, not 2. Reasons 2 and 3 are
    // given only when the flag is 1.
    if ((u16WordA & 0x1u) != 0) {
        *pu8Reason = 1;
    } else if (u32Flag == 1 && (u16WordA & 0x8u) != 0) {
        *pu8Reason = 2;
    } else if (u32Flag == 1 && u32Count == 0) {
        *pu8Reason = 3;
    }
}

/* The two-counter debounce shared by the trackers: bOn is the reading,
 * u16Threshold the count to pass (bGreater: '>' else '>='). */
static void EmTrackTwoCounters(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u16 u16Mask, bool bOn,
                               u16 u16Threshold, bool bGreater)
{
    // Each reading zeroes the opposite counter, so only an unbroken run of equal readings can
    // reach the threshold, and with a threshold above 0 set and clear cannot both apply.
    if (bOn) {
        // Counting stops once the counter has passed the limit: 32766 still becomes 32768, which
        // fits 16 bits and never wraps to 0.
        if (*pu16SetCnt <= EM_CNT_LIMIT) {
            *pu16SetCnt = static_cast<u16>(*pu16SetCnt + 2);
        }
        *pu16ClrCnt = 0;
    } else {
        // Off readings count only while the bit is set, as there is nothing to clear otherwise.
        if (*pu16ClrCnt <= EM_CNT_LIMIT && (*pu16Word & u16Mask) != 0) {
            *pu16ClrCnt = static_cast<u16>(*pu16ClrCnt + 2);
        }
        *pu16SetCnt = 0;
    }
    // The counters step by 2, so with a threshold of 2 the '>' form needs two readings in a row
    // (2, then 4), while the '>=' form acts on the first.
    bool bSet = bGreater ? (*pu16SetCnt > u16Threshold) : (*pu16SetCnt >= u16Threshold);
    bool bClr = bGreater ? (*pu16ClrCnt > u16Threshold) : (*pu16ClrCnt >= u16Threshold);
    if (bSet) {
        *pu16Word |= u16Mask;
    }
    if (bClr) {
        *pu16Word &= static_cast<u16>(~u16Mask);
    }
}

void EmPublic_UpdateFlag20(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value)
{
    // An invalid reading drops bit 0x20 at once and restarts both counts; bit 0x40 keeps its last
    // state.
    if (!EmIsValid(u32Value)) {
        *pu16SetCnt = 0;
        *pu16ClrCnt = 0;
        *pu16Word &= static_cast<u16>(~0x20u);
        return;
    }
    // Bit 0x40 follows the value 2 without delay. A 2 is also non-zero, so it counts as an on
    // reading for the debounced bit 0x20.
    if (u32Value == 2) {
        *pu16Word |= 0x40u;
    } else {
        *pu16Word &= static_cast<u16>(~0x40u);
    }
    EmTrackTwoCounters(pu16SetCnt, pu16ClrCnt, pu16Word, 0x20u, u32Value != 0, 2, true);
}

void EmPublic_UpdateFlagBit(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value, u16 u16Bit)
{
    // The bit number is masked to 0..15, which keeps the shift inside the word; 16 would select
    // bit 0.
    u16 u16Mask = static_cast<u16>(1u << (u16Bit & 0x0Fu));
    if (!EmIsValid(u32Value)) {
        *pu16SetCnt = 0;
        *pu16ClrCnt = 0;
        *pu16Word &= static_cast<u16>(~u16Mask);
        return;
    }
    // Only the value 1 is on; any other valid value, such as 2, is off. With this threshold and
    // '>=' a single reading changes the bit.
    EmTrackTwoCounters(pu16SetCnt, pu16ClrCnt, pu16Word, u16Mask, u32Value == 1, 2, false);
}

void EmPublic_UpdateFlagBit2(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value, u16 u16Bit)
{
    EmPublic_UpdateFlagBit(pu16SetCnt, pu16ClrCnt, pu16Word, u32Value, u16Bit);
}

void EmPublic_UpdateFlag08(u16 *pu16SetCnt, u16 *pu16ClrCnt, u16 *pu16Word, u32 u32Value)
{
    EmPublic_UpdateFlagBit(pu16SetCnt, pu16ClrCnt, pu16Word, u32Value, 3);
}

void EmPublic_TrackOnState(u32 *pu32Prev, u16 *pu16Word, u32 *pu32OffCnt, u32 *pu32Fall, u32 *pu32OnTime, u32 u32Value)
{
    if (EmIsValid(u32Value)) {
        // The bit is set on the first 1 but dropped late: from an off count of 0, two off readings
        // only raise the count and the third clears the bit. An invalid reading clears it at once
        // and leaves the previous value alone.
        if (u32Value == 1) {
            *pu16Word |= 0x1u;
            *pu32Fall = 0;
        } else if (*pu32OffCnt <= 1) {
            *pu32OffCnt += 1;
        } else {
            *pu16Word &= static_cast<u16>(~0x1u);
            *pu32OffCnt = 0;
        }
        // The fall mark is raised on the first 0 after a 1, before the bit itself is dropped, and
        // stays until the next reading of 1.
        if (*pu32Prev == 1 && u32Value == 0) {
            *pu32Fall = 1;
        }
        // Only a change from 0 to 1 restarts the on-time. The sequence 1, invalid, 1 is no such
        // change, so the time continues from where it stood.
        if (*pu32Prev == 0 && u32Value == 1) {
            *pu32OnTime = 0;
        }
        *pu32Prev = u32Value;
    } else {
        *pu16Word &= static_cast<u16>(~0x1u);
    }
    // Time also runs during the off readings that are being ridden out, because the bit is still
    // set. The last addition gives 0x0F000000, where counting stops short of any overflow.
    if ((*pu16Word & 0x1u) != 0 && *pu32OnTime <= 0x0EFFFFFEu) {
        *pu32OnTime += 2;
    }
}

/* Same-value-twice selector: u32Members are the bits the tracker owns, the
 * table maps values to the bit to select (0 ends the table). */
typedef struct {
    u32 u32Value;
    u32 u32Bit;
} EmValueBit;

static void EmTrackSameTwice(u32 *pu32Prev, u32 *pu32Word, u32 u32Value, u32 u32Members, u32 u32InvalidClear,
                             const EmValueBit *pstMap, u32 u32MapLen, bool bOtherClears)
{
    // The previous value is kept, so after a dropout one reading equal to the last valid one is
    // enough to select its bit again.
    if (!EmIsValid(u32Value)) {
        *pu32Word &= ~u32InvalidClear;
        return;
    }
    if (u32Value == *pu32Prev) {
        bool bFound = false;
        // The scan is bounded by u32MapLen, and a value of 0 is an ordinary entry that the maps
        // below use.
        for (u32 i = 0; i < u32MapLen; ++i) {
            if (pstMap[i].u32Value == u32Value) {
                *pu32Word = (*pu32Word & ~u32Members) | pstMap[i].u32Bit;
                bFound = true;
                break;
            }
        }
        // A repeated value that is not in the map either clears the tracker's bits or leaves the
        // last selection standing, as the caller chooses.
        if (!bFound && bOtherClears) {
            *pu32Word &= ~u32Members;
        }
    }
    *pu32Prev = u32Value;
}

void EmPublic_UpdateFlag800(u32 *pu32Prev, u32 *pu32Word, u32 u32Value)
{
    // Value 1 twice in a row sets the bit; any other valid value seen twice clears it.
    static const EmValueBit kMap[] = {{1, 0x800u}};
    EmTrackSameTwice(pu32Prev, pu32Word, u32Value, 0x800u, 0x800u, kMap, 1, true);
}

void EmPublic_UpdateFlag700(u32 *pu32Prev, u32 *pu32Word, u32 u32Value)
{
    // Replacing all member bits together keeps at most one of the three set: 2 read twice turns
    // 0x100 into 0x200. A repeated 3 is unmapped and changes nothing.
    static const EmValueBit kMap[] = {{0, 0x100u}, {2, 0x200u}, {1, 0x400u}};
    EmTrackSameTwice(pu32Prev, pu32Word, u32Value, 0x700u, 0x700u, kMap, 3, false);
}

void EmPublic_UpdateFlagE0(u32 *pu32Prev, u32 *pu32Word, u32 u32Value)
{
    static const EmValueBit kMap[] = {{0, 0x20u}, {2, 0x40u}, {1, 0x80u}};
    EmTrackSameTwice(pu32Prev, pu32Word, u32Value, 0xE0u, 0xE0u, kMap, 3, false);
}

void EmPublic_UpdateFlag19(u32 *pu32Prev, u32 *pu32Word, u32 u32Value)
{
    static const EmValueBit kMap[] = {{0, 0x01u}, {3, 0x10u}, {4, 0x08u}};
    /* bits 1 and 2 are only ever cleared, by an invalid reading */
    EmTrackSameTwice(pu32Prev, pu32Word, u32Value, 0x19u, 0x1Fu, kMap, 3, false);
}

u16 EmPublic_AllocPtrArray(u16 u16Count, void ***pppArray)
{
    void *pMem = EmAlloc(static_cast<u32>(u16Count) * sizeof(void *), __LINE__);
    if (pMem == nullptr) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_PUB_SRC, __LINE__, "memerr");
        return 1;
    }
    // The entries start as null pointers. An array already held in the output is not released
    // here; that is up to the caller.
    memset(pMem, 0, static_cast<size_t>(u16Count) * sizeof(void *));
    *pppArray = static_cast<void **>(pMem);
    return 0;
}

/* Grows an array of u32ElemSize elements by EM_ARRAY_STEP when it is full. */
static u16 EmGrow(u16 *pu16Capacity, u16 u16Count, void **ppArray, u32 u32ElemSize, u32 u32Line)
{
    if (u16Count < *pu16Capacity) {
        return 0;
    }
    u32 u32NewCap = static_cast<u32>(*pu16Capacity) + EM_ARRAY_STEP;
    // Capacity is kept in 16 bits. From 0 it grows 10, 20 and so on up to 65530; the next step
    // would be 65540 and is refused.
    if (u32NewCap > 0xFFFFu) {
        return 1;
    }
    void *pNew = EmAlloc(u32NewCap * u32ElemSize, u32Line);
    if (pNew == nullptr) {
        return 1;
    }
    // The whole new block is zeroed before the old elements are copied in, so the added tail does
    // not hold stray bytes.
    memset(pNew, 0, u32NewCap * u32ElemSize);
    if (*ppArray != nullptr) {
        memcpy(pNew, *ppArray, static_cast<size_t>(*pu16Capacity) * u32ElemSize);
        // The old block is released only after the copy. Growth moves the array, so references to
        // its elements must not be held across an add.
        EmPublic_FreeArray(*ppArray);
    }
    *ppArray = pNew;
    *pu16Capacity = static_cast<u16>(u32NewCap);
    return 0;
}

u16 EmPublic_AddDeviceEntry(void *pDevice, u16 *pu16Capacity, u16 *pu16Count, EmSchedEntry **ppstArray)
{
    // Growth works on a local pointer, and the caller's is replaced only on success. Duplicates
    // are not looked for: a device added twice has two entries, and one removal takes out the
    // first.
    void *pArray = *ppstArray;
    if (EmGrow(pu16Capacity, *pu16Count, &pArray, sizeof(EmSchedEntry), __LINE__) != 0) {
        IVRA_LogPrint(0, IVRA_LOG_ERR, EM_PUB_SRC, __LINE__, "M!");
        return 1;
    }
    *ppstArray = static_cast<EmSchedEntry *>(pArray);
    (*ppstArray)[*pu16Count].pDevice = pDevice;
    *pu16Count = static_cast<u16>(*pu16Count + 1);
    return 0;
}

u16 EmPublic_RemoveDeviceEntry(void *pDevice, u16 *pu16Count, EmSchedEntry *pstArray)
{
    for (u16 i = 0; i < *pu16Count; ++i) {
        if (pstArray[i].pDevice == pDevice) {
            // Closing the gap keeps the order of the rest. With 5 entries and index 1, three
            // entries move down; for the last entry nothing moves. The capacity is left as it is.
            memmove(&pstArray[i], &pstArray[i + 1], static_cast<size_t>(*pu16Count - i - 1) * sizeof(EmSchedEntry));
            *pu16Count = static_cast<u16>(*pu16Count - 1);
            return 0;
        }
    }
    return 1;
}

u16 EmPublic_AddPtr(void *pDevice, u16 *pu16Capacity, u16 *pu16Count, void ***pppArray)
{
    void *pArray = *pppArray;
    if (EmGrow(pu16Capacity, *pu16Count, &pArray, sizeof(void *), __LINE__) != 0) {
        IVRA_LogPrint(0, IVRA_LOG_ERR, EM_PUB_SRC, __LINE__, "memerr");
        return 1;
    }
    *pppArray = static_cast<void **>(pArray);
    (*pppArray)[*pu16Count] = pDevice;
    *pu16Count = static_cast<u16>(*pu16Count + 1);
    return 0;
}

u16 EmPublic_RemovePtr(void *pDevice, u16 *pu16Count, void **ppArray)
{
    for (u16 i = 0; i < *pu16Count; ++i) {
        if (ppArray[i] == pDevice) {
            memmove(&ppArray[i], &ppArray[i + 1], static_cast<size_t>(*pu16Count - i - 1) * sizeof(void *));
            *pu16Count = static_cast<u16>(*pu16Count - 1);
            return 0;
        }
    }
    return 1;
}
