/* Buzzer driver: its init configures the board, then runs the buzzer group of DrvOps. */
#include "drv_buzz.h"

#include "drv_adapter.h"

u32 DRV_BuzzInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DRV_AdpLog("BuzzDriver", __LINE__, "DRV_CfgInit err %d", i32Ret);   /* the init goes on */
    }
    DRV_AdpLog("BuzzDriver", __LINE__, "init buzz");
    g_stDrvOps.BuzzInit();
    return 0;
}
