/*
 * The battery group's sampler: the group's Run calls SampleBattAd and then
 * UpdateBattStringStates every 100 ms; each counts its calls and works on
 * every tenth, once per second.
 *
 * The A/D cycle turns the block of the board's second converter into the
 * ACB and common-mode voltages, the six shunt currents (5-sample ring, the
 * 30-call hold filter and the dead band), the battery temperatures, the
 * fuse voltages, the midpoint or cell voltages, the total current and the
 * discharge capacity. The string-state cycle keeps presence, missing
 * states with their persisted latches, the low-voltage mask, midpoint or
 * cell imbalance, the 63 V check and the fuse-break summary.
 *
 * At most nine A/D reads per cycle and no allocation: every array is fixed.
 */
#ifndef BATT_GROUP_SAMPLER_H
#define BATT_GROUP_SAMPLER_H

#include "qta_types.h"

class CBattGroupEquipment;

void SampleBattAd(CBattGroupEquipment *pGroup);
void UpdateBattStringStates(CBattGroupEquipment *pGroup);

/* Signal (flag 0, low 16 bits) or alarm state (flag 1) of the string in slot
 * i + 1 among the connected strings; out 0 when none matches. 0; 1 with
 * "get instance err" when an instance in that range is missing. */
u16 GetBattStringSig(CBattGroupEquipment *pGroup, u32 u32String, u16 u16Id, u16 *pu16Out, u8 u8Alarm);

/* Copies the system signal named by the group's link word into the target
 * and *pu32Place; types 5 and 8 only (else 1 and "SyncSigValue err,val
 * type"). The sum of the three signal results, 1 without a system equipment. */
u16 SyncSigValue(CBattGroupEquipment *pGroup, u16 u16Link, u16 u16Target, u32 u32Type, u32 *pu32Place);

/* The five copies of system values into the group; 0, else the failed calls logged. */
void SyncSigValFromSysEquip(CBattGroupEquipment *pGroup);

/* The dead band of a current x against the previous value P and the rated current. */
float BattApplyCurrentDeadBand(float fX, float fPrev, float fRated);

/* Forgets that string i (0..11) was seen present, as a clear of its missing
 * latch asks: a string that is absent now is not missing for that alone. */
void BattSamplerClearPresentSeen(u32 u32String);

/* The A/D reads of the cycles so far (for the benchmark). */
u32 BattSamplerAdReads();

/* The sampler's members, cleared when the group is made. */
void BattSamplerResetMembers();
/* The process-wide state (rings, hold and debounce counters), for tests. */
void BattSamplerResetStatics();

#endif
