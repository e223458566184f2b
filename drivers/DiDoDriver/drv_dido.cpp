/*
 * Digital inputs and relay outputs. The inits configure the board and run the
 * DI/DO groups of DrvOps. The relay states are kept in memory, as the
 * outputs of the board would hold them.
 */
#include "drv_dido.h"

#include <atomic>

#include "drv_adapter.h"

namespace {
std::atomic<u32> g_au32DoState[DRV_DO_MAX];
}

u32 DRV_DiInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DRV_AdpLog("DiDoDriver", __LINE__, "DRV_DiInit err %d", i32Ret);   /* the init goes on */
    }
    DRV_AdpLog("DiDoDriver", __LINE__, "init di");
    return (g_stDrvOps.DiInit() == 0) ? 0u : 1u;
}

u32 DRV_DoInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DRV_AdpLog("DiDoDriver", __LINE__, "DRV_DoInit err %d", i32Ret);   /* the init goes on */
    }
    DRV_AdpLog("DiDoDriver", __LINE__, "init do");
    return (g_stDrvOps.DoInit() == 0) ? 0u : 1u;
}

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
