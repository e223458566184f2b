/*
 * The key and LCD drivers of the LCD fuzz targets: no key pressed, a 128 x 48
 * panel whose every printed bitmap is read whole (a short one shows under
 * ASan), and an idle task whose id the message manager can post to.
 */
#ifndef ZEV_LUI_FUZZ_DRIVERS_H
#define ZEV_LUI_FUZZ_DRIVERS_H

#include <cstdlib>

#include "drv_key.h"
#include "drv_lcd.h"
#include "qta.h"

namespace luifuzz {

inline i32 KeyInit() { return 0; }
inline i32 KeyRead() { return 0; }
inline i32 LcdInit(u16) { return 0; }
inline i32 LcdCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    if (u8Cmd == DRV_LCD_SIZE && pu32Arg != nullptr) {
        *pu32Arg = 0x00300080u;
    }
    return 0;
}
inline i32 LcdPrint(u16, u16, u16, u16 w, u16 h, const u8 *pu8Bitmap)
{
    if (pu8Bitmap == nullptr) {
        abort();
    }
    volatile u8 u8Sum = 0;
    const u32 u32Bytes = static_cast<u32>((w + 7) / 8) * h;
    for (u32 i = 0; i < u32Bytes; ++i) {
        u8Sum = static_cast<u8>(u8Sum + pu8Bitmap[i]);
    }
    (void)u8Sum;
    return 0;
}
inline i32 LcdRead(u16, u8 *, u32) { return 0; }

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

}  // namespace luifuzz

#endif
