/*
 * Allocations of the SNMP agent: zeroed blocks from its memory handle
 * "SNMP_AGENT" (made with the agent), freed to it.
 */
#ifndef SNMP_MEM_H
#define SNMP_MEM_H

#include <cstring>

#include "qta.h"

extern u32 g_ulSnmpMemHandle;

/* Creates the handle when the agent has not yet; its id, 0 when it cannot be made. */
u32 SnmpMemHandle();

inline void *SnmpAllocZeroed(u32 u32Size)
{
    const u32 u32Handle = SnmpMemHandle();
    void *p = (u32Handle != 0) ? QTA_MemAlloc_F(u32Handle, 0, (u32Size != 0) ? u32Size : 1, __FILE__, __LINE__)
                               : nullptr;
    if (p != nullptr) {
        memset(p, 0, (u32Size != 0) ? u32Size : 1);
    }
    return p;
}

inline void SnmpFree(void *p)
{
    if (p != nullptr) {
        (void)QTA_MemFree_F(g_ulSnmpMemHandle, p, __FILE__, __LINE__);
    }
}

#endif
