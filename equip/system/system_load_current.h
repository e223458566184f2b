/*
 * Load current and LLVD-circuit current of the system equipment, every
 * fifth run (500 ms): the fast load current 0x1111, Total Load Current
 * 0x1102 and LLVD Circuit Current 0x125F, in that order. The load is the
 * rectifiers' output current less the battery current (and a connected
 * fuel cell's), or the external device's measurement 0x1260, as 0x2444
 * chooses; the LLVD circuit is measured through current record 4 of the
 * board's A/D block. A jump above 3 A is taken over only when it persists
 * (five readings for the fast value, twenty for the total).
 */
#ifndef SYSTEM_LOAD_CURRENT_H
#define SYSTEM_LOAD_CURRENT_H

#include "qta_types.h"

class CSystemEquipment;

/* The rectifier and battery currents of the total-load pair (1) or the fast-load pair (0):
 * 0, or 1 when neither is valid, the battery type has no battery equipment or there is
 * no equipment manager. A missing equipment leaves its value at 0. */
u16 GetPsuBattCurrent(CSystemEquipment *pSystem, float *pfRect, float *pfBatt, u16 u16Pair);

void SysFastLoadStep(CSystemEquipment *pSystem);
void SysTotalLoadStep(CSystemEquipment *pSystem);
void SysLlvdCurrentStep(CSystemEquipment *pSystem);

/* The LLVD filter, which the model's Init empties. */
void SysLoadCurrentInit();
void SysLoadCurrentResetForTest();

#endif
