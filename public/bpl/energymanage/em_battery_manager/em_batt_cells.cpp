/* Readers and set requests of the lead-acid manager's value block. */
#include "em_batt_cells.h"

#include <math.h>
#include <string.h>

#include "em_public.h"
#include "em_signal_manage.h"

// Returns 0 on success and 1 for a missing block, an index out of range or an invalid cell. On
// failure the output is left untouched, so a caller's preset value survives.
u16 EmBatt_GetU32(const u32 *pu32Cells, u16 u16Index, u32 *pu32Out)
{
    if (pu32Cells == nullptr || u16Index >= EM_BATT_GROUP_CELLS || pu32Cells[u16Index] == EM_BATT_INVALID) {
        return 1;
    }
    *pu32Out = pu32Cells[u16Index];
    return 0;
}

u16 EmBatt_GetF32(const u32 *pu32Cells, u16 u16Index, float *pfOut)
{
    if (pu32Cells == nullptr || u16Index >= EM_BATT_GROUP_CELLS || pu32Cells[u16Index] == EM_BATT_INVALID) {
        return 1;
    }
    // Copies the bits instead of converting the number. The invalid mark is tested on the raw word
    // before, as it is a bit pattern and not a float value.
    memcpy(pfOut, &pu32Cells[u16Index], sizeof(float));
    return 0;
}

bool EmBatt_Is(const u32 *pu32Cells, u16 u16Index, u32 u32Value)
{
    u32 u32Read = 0;
    // A cell that cannot be read matches no value, so false does not prove that the cell holds
    // something else.
    return EmBatt_GetU32(pu32Cells, u16Index, &u32Read) == 0 && u32Read == u32Value;
}

void EmBatt_PutU32(u32 *pu32Cells, u16 u16Index, u32 u32Value)
{
    // A write without a block or past its end is dropped without notice.
    if (pu32Cells != nullptr && u16Index < EM_BATT_GROUP_CELLS) {
        pu32Cells[u16Index] = u32Value;
    }
}

void EmBatt_PutF32(u32 *pu32Cells, u16 u16Index, float fValue)
{
    if (pu32Cells != nullptr && u16Index < EM_BATT_GROUP_CELLS) {
        memcpy(&pu32Cells[u16Index], &fValue, sizeof(float));
    }
}

u32 EmBatt_TimeMultiple(const u32 *pu32Cells, u16 u16Index)
{
    /* a cell that cannot be read counts as an invalid multiple */
    u32 u32Multiple = EM_BATT_INVALID;
    (void)EmBatt_GetU32(pu32Cells, u16Index, &u32Multiple);
    return EmPublic_TimeMultiple(u32Multiple);
}

u32 EmBatt_TimeSetting(const u32 *pu32Cells, u16 u16Index, u32 u32Unit, u32 u32Default)
{
    u32 u32Value = u32Default;
    if (EmBatt_GetU32(pu32Cells, u16Index, &u32Value) != 0) {
        u32Value = u32Default;
    }
    switch (u32Unit) {
    case EM_BATT_UNIT_DAY:
        // The product is formed in 64 bits, because 50000 days x 86400 is already beyond 32 bits.
        // The divisor undoes the scale of the stored setting: 15 hours with a multiple of 10 gives
        // 5400 s. The default is scaled the same way.
        return static_cast<u32>(static_cast<u64>(u32Value) * 86400u / EmBatt_TimeMultiple(pu32Cells, BC_TM_DAY));
    case EM_BATT_UNIT_HOUR:
        return static_cast<u32>(static_cast<u64>(u32Value) * 3600u / EmBatt_TimeMultiple(pu32Cells, BC_TM_HOUR));
    case EM_BATT_UNIT_MIN:
        return static_cast<u32>(static_cast<u64>(u32Value) * 60u / EmBatt_TimeMultiple(pu32Cells, BC_TM_MIN));
    default:
        return u32Value;
    }
}

bool EmBatt_Near(float fA, float fB) { return fabs(static_cast<double>(fA) - static_cast<double>(fB)) < 0.001; }

void EmBattLink::SetU32(u16 u16Index, u32 u32Value) const
{
    // A link without a signal manager drops the request, and the caller is not told.
    if (pSignals != nullptr) {
        (void)pSignals->SetDeviceSignal(pDevice, u16Index, &u32Value);
    }
}

void EmBattLink::SetF32(u16 u16Index, float fValue) const
{
    if (pSignals != nullptr) {
        (void)pSignals->SetDeviceSignal(pDevice, u16Index, &fValue);
    }
}

void EmBattLink::WriteSetU32(u16 u16Index, u32 u32Value) const
{
    // The block is written first, so a later read in the same pass finds the new value without
    // waiting for the request to come back.
    EmBatt_PutU32(pu32Cells, u16Index, u32Value);
    SetU32(u16Index, u32Value);
}
