/* LED driver: its init configures the board, then runs the LED group of DrvOps. */
#include "drv_led.h"

#include "drv_adapter.h"

u32 DRV_LedInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DRV_AdpLog("LedDriver", __LINE__, "DRV_LedInit err %d", i32Ret);
        return 1;
    }
    DRV_AdpLog("LedDriver", __LINE__, "init led");
    return (g_stDrvOps.LedInit() == 0) ? 0u : 1u;
}
