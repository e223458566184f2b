/*
 * Hands out zero-filled memory from one handle created on first use, edits pointer arrays in
 * place, and turns the speed factor into a cycle count. The array functions allocate through
 * PsuDormant_Alloc, which gets the handle from PsuDormant_MemHandle. The caller holds the array,
 * its capacity and its count and passes their addresses, so nothing about an array is stored here.
 */
#include "psu_dormant_manager.h"

#include <cstring>

#include "qta.h"

#define PSUDOR_SRC "public/bpl/psu_dormant_manager/psu_dormant_manager"

namespace {
PsuDormantShared s_stShared = {1, 0, 0, 0};
}

u32 PsuDormant_MemHandle(void)
{
    static u32 s_u32Handle = 0;
    // A failed creation leaves the handle at 0, so the next call tries again.
    if (s_u32Handle == 0 && QTA_HandleInitialize(PSUDOR_HANDLE_NAME, &s_u32Handle) != 0) {
        s_u32Handle = 0;
    }
    return s_u32Handle;
}

void *PsuDormant_Alloc(u32 u32Size)
{
    const u32 u32Handle = PsuDormant_MemHandle();
    if (u32Handle == 0 || u32Size == 0) {
        return nullptr;
    }
    void *pBlock = QTA_MemAlloc_F(u32Handle, 0, u32Size, PSUDOR_SRC, __LINE__);
    if (pBlock != nullptr) {
        memset(pBlock, 0, u32Size);
    }
    return pBlock;
}

void PsuDormant_Free(void *pBlock)
{
    if (pBlock != nullptr) {
        (void)QTA_MemFree_F(PsuDormant_MemHandle(), pBlock, PSUDOR_SRC, __LINE__);
    }
}

u16 PsuDormant_AllocPtrArray(u16 u16Capacity, void ***pppArray)
{
    void **ppArray = static_cast<void **>(PsuDormant_Alloc(static_cast<u32>(u16Capacity) * sizeof(void *)));
    if (ppArray == nullptr) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, PSUDOR_SRC, __LINE__, "memerr");
        return 1;
    }
    *pppArray = ppArray;
    return 0;
}

u16 PsuDormant_AppendPtr(void *pPtr, u16 *pu16Capacity, u16 *pu16Count, void ***pppArray)
{
    if (*pppArray == nullptr || *pu16Count >= *pu16Capacity) {
        // A missing array is sized from the count, an existing one from its capacity: a full array
        // of 10 grows to 20, and a null array with count 0 gets 10 slots.
        const u16 u16NewCap = static_cast<u16>((*pppArray == nullptr ? *pu16Count : *pu16Capacity) + PSUDOR_LIST_GROW);
        void **ppNew = static_cast<void **>(PsuDormant_Alloc(static_cast<u32>(u16NewCap) * sizeof(void *)));
        if (ppNew == nullptr) {
            IVRA_LogPrint(0, IVRA_LOG_ERR, PSUDOR_SRC, __LINE__, "memerr");
            return 1;
        }
        if (*pppArray != nullptr) {
            // The old pointers must be copied before the old block is freed; the objects they
            // point to are not touched.
            memcpy(ppNew, *pppArray, static_cast<size_t>(*pu16Count) * sizeof(void *));
            PsuDormant_Free(*pppArray);
        }
        *pppArray = ppNew;
        *pu16Capacity = u16NewCap;
    }
    (*pppArray)[*pu16Count] = pPtr;
    ++*pu16Count;
    return 0;
}

u16 PsuDormant_ErasePtr(const void *pPtr, u16 *pu16Count, void **ppArray)
{
    if (ppArray == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < *pu16Count; ++i) {
        if (ppArray[i] == pPtr) {
            for (u16 j = i; j + 1 < *pu16Count; ++j) {
                ppArray[j] = ppArray[j + 1];
            }
            --*pu16Count;
            ppArray[*pu16Count] = nullptr;
            return 0;
        }
    }
    return 1;
}

PsuDormantShared *PsuDormant_Shared(void) { return &s_stShared; }

void PsuDormant_ResetShared(void) { s_stShared = {1, 0, 0, 0}; }

u32 PsuDormant_DayCycles(void)
{
    // Factor 0 counts as 1, which avoids a division by zero.
    const u32 u32Factor = (s_stShared.u32SpeedFactor == 0) ? 1 : s_stShared.u32SpeedFactor;
    // Factor 1 gives 86400 * 1000 / 2000 = 43200 cycles, factor 60 gives 1440 * 1000 / 2000 = 720.
    return (PSUDOR_DAY_S / u32Factor) * 1000u / PSUDOR_CYCLE_MS;
}
