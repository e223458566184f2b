/*
 * The operators of the logic commands over typed values, and the delay
 * history of a DELAY command. A value is {type code, bits in the type's
 * width}; time is the plug-in's tick counter (one tick a second).
 */
#ifndef PLC_OPS_H
#define PLC_OPS_H

#include "qta_types.h"

#define PLC_TYPE_ENUM      6u
#define PLC_DELAY_WINDOW   1808u
#define PLC_DELAY_GROW     8u

struct PlcValue {
    u32 u32Type;
    u32 u32Value;
};

/* The operand block of one evaluation: A (input 1), B (input 2),
 * H (hysteresis), P (the output's previous value). */
struct PlcOperands {
    PlcValue stA;
    PlcValue stB;
    PlcValue stH;
    PlcValue stP;
};

bool PlcValueValid(const PlcValue &stV);
/* AND/OR truth of a value; a type without one counts as false (logged). */
bool PlcValueTrue(const PlcValue &stV);

struct PlcDelaySample {
    u32 u32Tick;
    u32 u32Value;
};

struct PlcDelay {
    u16 u16Capacity = 0;
    u16 u16Head = 0;      /* next write position */
    u16 u16Tail = 0;      /* oldest sample */
    u16 u16Count = 0;
    u16 u16Window = PLC_DELAY_WINDOW;
    PlcDelaySample *pstSamples = nullptr;
};

PlcDelay *PlcDelayCreate();
void PlcFreeDelay(PlcDelay *pDelay);
/* Prune, trim to the window, grow by 8 when full, then store {now, value}. 0, or 1 without memory. */
u16 PlcDelayAdd(PlcDelay *pDelay, u32 u32Now, u32 u32Value);
void PlcDelayPrune(PlcDelay *pDelay, u32 u32Now);
void PlcDelayTrim(PlcDelay *pDelay, u16 u16Limit);
/* The newest sample's value: true when there is one. */
bool PlcDelayNewest(const PlcDelay *pDelay, u32 *pu32Value);
/* The newest sample at least d ticks old: true when there is one. */
bool PlcDelayRead(const PlcDelay *pDelay, u32 u32Now, u32 u32Delay, u32 *pu32Value);

/* The operators; 0 and R, or 1 (a common type outside 5..8). */
u16 PlcOpAnd(const PlcOperands &stOps, PlcValue *pR);
u16 PlcOpOr(const PlcOperands &stOps, PlcValue *pR);
u16 PlcOpNot(const PlcOperands &stOps, PlcValue *pR);
u16 PlcOpGt(const PlcOperands &stOps, PlcValue *pR);
u16 PlcOpLt(const PlcOperands &stOps, PlcValue *pR);
/* DELAY of A by B seconds (B's 32 bits as an unsigned count, whatever its
 * type); the history is created on first use (*ppDelay); u8Decimals sets
 * the step a FLOAT A must move to be recorded. */
u16 PlcOpDelay(const PlcOperands &stOps, PlcDelay **ppDelay, u32 u32Now, u8 u8Decimals, PlcValue *pR);

#endif
