/* Board version: its init configures the board, then runs the board-version group of DrvOps. */
#include "drv_pcb.h"

#include "drv_adapter.h"

u32 DRV_PcbverInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DRV_AdpLog("PcbDriver", __LINE__, "DRV_PcbverInit err %d", i32Ret);
        return 1;
    }
    DRV_AdpLog("PcbDriver", __LINE__, "init pcb");
    g_stDrvOps.PcbInit();
    return 0;
}

/* The board-version group's read, installed by the board setup. */
i32 DRV_PcbverRead(void) { return (g_stDrvOps.PcbRead != nullptr) ? g_stDrvOps.PcbRead() : -1; }

const char *DRV_GetBspVersion(void) { return "BSP-sim V100R001C00"; }
