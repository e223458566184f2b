/*
 * Relay outputs on the simulated board: the states are kept in memory, as
 * the outputs of the board would hold them.
 */
#include "drv_dido.h"

#include <atomic>

namespace {
std::atomic<u32> g_au32DoState[DRV_DO_MAX];
}

u32 DRV_DiInit(void) { return 0; }

u32 DRV_DoInit(void) { return 0; }

i32 DRV_DoWrite(u32 u32Relay, u32 u32State)
{
    /* stand-in: a relay may also be named by its device id DO0_ID + n */
    if (u32Relay >= DRV_DO_DEV_BASE && u32Relay < DRV_DO_DEV_BASE + DRV_DO_MAX) {
        u32Relay -= DRV_DO_DEV_BASE;
    }
    if (u32Relay >= DRV_DO_MAX) {
        return -1;
    }
    g_au32DoState[u32Relay].store(u32State != 0 ? 1u : 0u);
    return 0;
}

i32 DRV_DoRead(u32 u32Relay)
{
    if (u32Relay >= DRV_DO_MAX) {
        return -1;
    }
    return static_cast<i32>(g_au32DoState[u32Relay].load());
}
