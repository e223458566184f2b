/*
 * The battery group's duration histogram (setting 0x2005 of type 0x8004): 21
 * counters of 16 bits, each stored big-endian. Entry 0 counts mains failures
 * (added by the system equipment), entries 1..10 equalized-charge episodes
 * and 11..20 discharges by duration bin 0..9.
 */
#ifndef BATT_HISTOGRAM_H
#define BATT_HISTOGRAM_H

#include "equip_base.h"

#define BATT_HISTOGRAM_SIG      0x2005u
#define BATT_HISTOGRAM_ENTRIES  21u
#define BATT_HISTOGRAM_BYTES    (2u * BATT_HISTOGRAM_ENTRIES)
#define BATT_HISTOGRAM_RESET    0xFFFFu   /* as the amount: zero the entry and all after it */

/* Adds the amount to one entry (16 bits, so 65535 + 1 gives 0), or with BATT_HISTOGRAM_RESET
 * zeroes the entries from it to the last. 0, or 1 when the index is above 20 or the group or
 * its setting is missing; then nothing changes. */
inline u16 BattHistogramAdd(CIvraEquipmentBase *pGroup, u32 u32Index, u16 u16Amount)
{
    u8 au8Counts[BATT_HISTOGRAM_BYTES];
    if (u32Index >= BATT_HISTOGRAM_ENTRIES || pGroup == nullptr ||
        pGroup->GetSigValue(BATT_HISTOGRAM_SIG, au8Counts) != 0) {
        return 1;
    }
    if (u16Amount == BATT_HISTOGRAM_RESET) {
        for (u32 i = 2 * u32Index; i < BATT_HISTOGRAM_BYTES; ++i) {
            au8Counts[i] = 0;
        }
    } else {
        u8 *pu8Entry = &au8Counts[2 * u32Index];
        const u16 u16Count = static_cast<u16>(((pu8Entry[0] << 8) | pu8Entry[1]) + u16Amount);
        pu8Entry[0] = static_cast<u8>(u16Count >> 8);
        pu8Entry[1] = static_cast<u8>(u16Count);
    }
    return pGroup->SetSigValue(BATT_HISTOGRAM_SIG, au8Counts);
}

#endif
