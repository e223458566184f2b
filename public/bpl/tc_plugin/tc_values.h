/*
 * What every object of the temperature-control plug-in shares: the log of
 * module 30 and the reading of the four-byte values the signal manager
 * stores (u32 or float bit patterns; all bits set is the invalid marker).
 */
#ifndef TC_VALUES_H
#define TC_VALUES_H

#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta_types.h"

#define TC_LOG(level, ...) IVRA_LOG(IVRA_MODULE_TEMP_CTL, (level), __VA_ARGS__)

/* Every device runs once per tick of the plug-in's timer. */
#define TC_TICK_MS 2000u

inline float Tc_Float(u32 u32Bits)
{
    float fValue = 0.0f;
    memcpy(&fValue, &u32Bits, sizeof(fValue));
    return fValue;
}

inline u32 Tc_Bits(float fValue)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, sizeof(u32Bits));
    return u32Bits;
}

inline bool Tc_Valid(u32 u32Bits) { return u32Bits != IVRA_INVALID_U32; }

/* A pointer as the log's %#x shows it. */
inline unsigned Tc_Ptr(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

#endif
