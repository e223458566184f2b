/*
 * Stand-in default operations of the drivers whose board variants are not
 * built yet: the inits succeed, the writes are accepted and the reads report
 * that there is no value (-1). Each driver replaces its group when its
 * operations are built.
 */
#include "drv_adapter.h"

namespace {

i32 InitOk(void) { return 0; }
i32 InitIdOk(u16) { return 0; }
void Nothing(void) {}
i32 NoValue(void) { return -1; }
i32 AdcChannelNone(u16, u16) { return -1; }
i32 AdcBlockNone(u16, u16 *, u16) { return -1; }
i32 WriteOk(u16, u8) { return 0; }
i32 DiNone(u32 *, u16) { return -1; }
i32 LcdCtlNone(u16, u8, u32 *) { return -1; }
i32 LcdPrintNone(u16, u16, u16, u16, u16, const u8 *) { return -1; }
i32 LcdReadNone(u16, u8 *, u32) { return -1; }

const DrvOps kStandInOps = {
    InitIdOk, AdcChannelNone, AdcBlockNone,        /* ADC */
    Nothing, WriteOk,                              /* buzzer */
    InitOk, DiNone,                                /* digital inputs */
    InitOk, WriteOk,                               /* relay outputs */
    InitOk, NoValue,                               /* keypad */
    InitIdOk, LcdCtlNone, LcdPrintNone, LcdReadNone, /* LCD */
    InitOk, WriteOk,                               /* LED */
    Nothing, NoValue,                              /* board version */
};

}  // namespace

DrvOps g_stDrvOps = kStandInOps;

void DRV_OpsResetForTest(void) { g_stDrvOps = kStandInOps; }
