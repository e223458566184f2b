/*
 * Mains (AC) values of the system equipment, taken from the rectifier
 * group (type 0x8003, first instance): the AC copy and the two smoothing
 * sets every 300 ms (each set works on every seventh call, 2.1 s), and the
 * three-phase phase-loss word 0x1213 every 600 ms from the group's phase
 * code, set after 25 matching readings in a row and cleared after 25 misses.
 */
#ifndef SYSTEM_AC_INPUT_H
#define SYSTEM_AC_INPUT_H

#include "qta_types.h"

#define SYS_AC_SMOOTH_RING 5u
#define SYS_AC_SMOOTH_RECORDS 7u
#define SYS_PHASE_ROWS 3u

/* One smoothing record: source signal of the rectifier group, destination of the system. */
typedef struct {
    u8 u8Fill;
    u8 u8Idx;
    u16 u16Jump;
    u16 u16SrcSig;
    u16 u16DstSig;
    float fLast;
    float afRing[SYS_AC_SMOOTH_RING];
} SysAcSmooth;

class CSystemEquipment;
void SysAcCopyStep(CSystemEquipment *pSystem);
/* Set A: 0x1002, 0x1006..0x1008 into 0x1265..0x1268. */
void SysAcSmoothSetA(CSystemEquipment *pSystem);
/* Set B: 0x1006..0x1008 into 0x1269..0x126B. */
void SysAcSmoothSetB(CSystemEquipment *pSystem);
void SysPhaseLossStep(CSystemEquipment *pSystem);
/* 1 one phase, 0 mixed phases among the first n rectifiers running normally. */
u8 SysRectifierPhaseCheck(CSystemEquipment *pSystem, u32 u32Count);

/* The smoothing records with their signal ids and empty rings (the model's Init). */
void SysAcInputInit();
void SysAcInputResetForTest();

#endif
