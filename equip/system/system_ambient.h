/*
 * Ambient temperature and humidity of the system equipment: 4-20 mA
 * transmitters read across 75 ohm on board ADC channels 12 and 21, every
 * 300 ms. State 0 normal or disabled, 1 missing (below 75 mV), 2 fault
 * (above 2250 mV); the value is invalid unless the state is 0 and the
 * sensor enabled.
 */
#ifndef SYSTEM_AMBIENT_H
#define SYSTEM_AMBIENT_H

#include "qta_types.h"

/* The conversion of one reading: the state and, for state 0, the value in degC (bTemp) or %. */
u32 SysAmbientConvert(i32 i32Reading, bool bTemp, float *pfValue);

class CSystemEquipment;
void SysAmbientTempStep(CSystemEquipment *pSystem);
void SysAmbientHumidityStep(CSystemEquipment *pSystem);

void SysAmbientResetForTest();

#endif
