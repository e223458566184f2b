/*
 * Driver of the board's monochrome graphic LCD "/dev/lcd": bitmaps, backlight,
 * contrast, refresh, display format and the screen image. The panel follows
 * the board index: the unit's own 128 x 48 panel, or 240 x 160 on boards 4
 * and 7. Bitmaps are row-major, (width + 7) / 8 bytes a row, the leftmost
 * pixel in bit 7.
 */
#ifndef DRV_LCD_H
#define DRV_LCD_H

#include "qta_types.h"

#define DRV_LCD_PATH        "/dev/lcd"
#define DRV_LCD_SHADOW_LEN  768u     /* 48 rows of 16 bytes */
#define DRV_LCD_LARGE_LEN   4800u    /* 160 rows of 30 bytes */

/* Commands of DRV_LcdCtl. */
#define DRV_LCD_BACKLIGHT   0u   /* 0 off, 1 on */
#define DRV_LCD_REFRESH     1u   /* no argument */
#define DRV_LCD_CONTRAST    2u
#define DRV_LCD_SIZE        3u   /* out: width in the low 16 bits, height in the high */
#define DRV_LCD_FORMAT      4u   /* 0 normal, 1 inverted */

typedef struct {
    i32 (*pfnInit)(u16 u16DevId);
    i32 (*pfnCtl)(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg);
    i32 (*pfnPrint)(u16 u16DevId, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap);
    i32 (*pfnRead)(u16 u16DevId, u8 *pu8Buf, u32 u32Len);
} DrvLcdHook;

/* Opens the LCD once: 0, or -1. */
i32 DRV_LcdInit(u16 u16DevId);
/* One command; 0 on success, -1 on failure. */
i32 DRV_LcdCtl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg);
/* Draws a bitmap at (x, y): 0, or -1 (or a short write's own result). */
i32 DRV_LcdPrintf(u16 u16DevId, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap);
/* The screen image into the buffer: its length, or -1. */
i32 DRV_LcdRead(u16 u16DevId, u8 *pu8Buf, u32 u32Len);
/* Replaces the four operations; the LCD then counts as open. */
i32 DRV_LcdAddHook(const DrvLcdHook *pstHook);
/* Tests: the LCD device closed (or the hook forgotten), the set and clear values and the shadow as at start. */
void DRV_LcdResetForTest(void);

#endif
