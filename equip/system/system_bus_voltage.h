/*
 * Bus voltage and SPD senses of the system equipment: the A/D block step
 * that the sampling cycle runs once per second. The block of the board's
 * second converter gives the bus-voltage input (word 48), the ground and
 * reference samples (51, 52) and the DC and AC SPD senses (53, 54), each in
 * the low 16 bits of its word. System Voltage 0x1101 is the trimmed mean of
 * the last five values, 0x1451 that of the last three.
 */
#ifndef SYSTEM_BUS_VOLTAGE_H
#define SYSTEM_BUS_VOLTAGE_H

#include "ivra_product_public.h"
#include "qta_types.h"

#define SYS_AD_BLOCK_WORDS   56u
#define SYS_VBUS_RING5       5u
#define SYS_VBUS_RING3       3u
#define SYS_VBUS_FAIL_LOGS   3u

/* The process-wide bus-voltage state (all 0 at start). */
typedef struct {
    u32 u32Gnd;
    u32 u32Ref;
    float afRing5[SYS_VBUS_RING5];
    float afRing3[SYS_VBUS_RING3];
    u8 u8Idx5;
    u8 u8Cnt5;
    u8 u8Idx3;
    u8 u8Cnt3;
    u8 u8FailCount;
    float fLastVoltage;
} SysBusVoltageState;

/* One bus-voltage sample a against ground z and reference r. 1 with the two
 * averages when the rings took a value, 0 when nothing is updated (equal
 * references, or a sample below ground among the first three in a row). */
u8 SysBusVoltageUpdate(SysBusVoltageState *pstState, u32 u32Sample, u32 u32Gnd, u32 u32Ref,
                       const float afAdCoef[PRODUCT_AD_COEF_NUM], float fDivider, float *pfVoltage5,
                       float *pfVoltage3);

/* SPD sense: 1 healthy when word x coefficient 0 / 1000 is above 6 V. */
u32 SysSpdState(u32 u32Word, float fCoef0);

class CSystemEquipment;
/* The A/D block step: reads the block, writes 0x1451, 0x1101, 0x1104, 0x1105. */
void SysAdBlockStep(CSystemEquipment *pSystem);

/* The process-wide state, for the step and its tests. */
SysBusVoltageState *SysBusVoltageGetState();
void SysBusVoltageResetForTest();

#endif
