/* Key driver: its init configures the board, then runs the keypad group of DrvOps. */
#include "drv_key.h"

#include "drv_adapter.h"

u32 DRV_KeyInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DRV_AdpLog("KeyDriver", __LINE__, "DRV_CfgInit err %d", i32Ret);
        return 1;
    }
    DRV_AdpLog("KeyDriver", __LINE__, "init key");
    return (g_stDrvOps.KeyInit() == 0) ? 0u : 1u;
}
