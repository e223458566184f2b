/*
 * The system equipment's board dry contacts and the sensor functions that
 * share them, the alarm mirrors of the sampling cycle, the heater
 * supervision and the DC-voltage alarm step.
 *
 * Setting 0x2622 chooses what the shared inputs do, a 2-bit field each:
 * bits 12-13 water, 14-15 door, 16-17 smoke; 0 the sensor, 1 the general
 * input DIN7, DIN8 or DIN9, 2 or 3 not used.
 */
#ifndef SYSTEM_DRY_CONTACTS_H
#define SYSTEM_DRY_CONTACTS_H

#include "qta_types.h"

#define SYS_HEATER_READINGS 30u
#define SYS_SMOKE_RELAY     22u

class CSystemEquipment;

/* The field of the shared input: 12 water, 14 door, 16 smoke. */
u32 SysInputField(CSystemEquipment *pSystem, u32 u32Shift);

/* DIN1..DIN6 from board ADC channels 13..18, channel 19 by the door field (every 300 ms). */
void SysDryContactStep(CSystemEquipment *pSystem);
/* DI bit 0 by the water field, then the heater supervision (every 300 ms). */
void SysWaterHeaterStep(CSystemEquipment *pSystem);
/* 0x1176 follows 0x1175 while neither LLVD is disconnected (every 300 ms). */
void SysLoadFuseMirrorStep(CSystemEquipment *pSystem);
/* DI bit 1 by the smoke field; a pending smoke reset ends at once outside field 0 (every 600 ms). */
void SysSmokeStep(CSystemEquipment *pSystem);
/* 0x1159 and 0x1160 from the door and smoke alarms in field 0 (every 600 ms). */
void SysDoorSmokeMirrorStep(CSystemEquipment *pSystem);
/* 0x1194 from 0x2415 and the battery group's ACB voltage 0x1057 (every 600 ms). */
void SysBreakerTripMirrorStep(CSystemEquipment *pSystem);
/* Reports the four DC-voltage alarms (every run). */
void SysDcAlarmStep(CSystemEquipment *pSystem);

void SysDryContactsResetForTest();

#endif
