/*
 * The system equipment's sense inputs on the assignable analogue channels
 * (load fuses of kind 2, breaker senses of kinds 4, 5, 6) and the monitor of
 * the board's own 5 V and 12 V rails that drives the unit fault 0x1161.
 */
#ifndef SYSTEM_BOARD_INPUTS_H
#define SYSTEM_BOARD_INPUTS_H

#include "ivra_product_public.h"
#include "qta_types.h"

#define SYS_SUPPLY_LOW_COUNT_MAX 50u

/* Voltage of a channel sample against ground z and reference r (0 below ground or
 * without a positive divisor). */
double SysChannelVoltage(u32 u32Sample, u32 u32Gnd, u32 u32Ref, const float afAdCoef[PRODUCT_AD_COEF_NUM]);

class CSystemEquipment;
/* 0x1162 from the kind-2 channels: bit n for order n (1..23) above 6 V. */
void SysLoadFuseStep(CSystemEquipment *pSystem);
/* State and presence of the first channel of kind 4, 5 or 6 (tripped at 6 V or less). */
void SysBreakerSenseStep(CSystemEquipment *pSystem, u32 u32Kind, u16 u16StateSig, u16 u16PresentSig);
/* 0x1177, 0x1178 and the unit fault 0x1161. */
void SysBoardSupplyStep(CSystemEquipment *pSystem);

void SysBoardInputsResetForTest();

#endif
