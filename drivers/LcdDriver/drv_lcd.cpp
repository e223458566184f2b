/* LCD driver: the public services check the id and the open state, the
 * board's operations in DrvOps do the work. */
#include "drv_lcd.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"

namespace {

constexpr const char *kSource = "LcdDriver";
// Stands in g_i32LcdFd for a descriptor while a hook is installed. It is above 0, so Usable
// accepts it, and DRV_LcdResetForTest compares against it to avoid closing a number that LcdInit
// did not open.
constexpr i32 kHookFd = 0x1234;

// Above 0 means open, 0 means not open. LcdInit stores a real descriptor here and DRV_LcdAddHook
// stores kHookFd.
i32 g_i32LcdFd = 0;
// The values written for a 1 bit and a 0 bit of a bitmap. SmallCtl swaps the pair for the inverted
// format; LargeCtl leaves them alone because it sends the format to the device.
u8 g_u8SetValue = 1;
u8 g_u8ClearValue = 0;
// Image of the 128 x 48 panel, one bit a pixel, kept up to date by SmallPrint and SmallCtl so that
// SmallRead can answer without asking the device.
u8 g_au8Shadow[DRV_LCD_SHADOW_LEN];

#define LCD_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

// Rows start on a byte boundary, so the stride is the width rounded up to whole bytes. With width
// 10 a row takes 2 bytes, and row 1, column 9 is byte 1 * 2 + 1 = 3 under mask 0x40.
bool BitOf(const u8 *pu8Bitmap, u32 u32Width, u32 u32Row, u32 u32Col)
{
    const u32 u32RowBytes = (u32Width + 7) / 8;
    return (pu8Bitmap[u32Row * u32RowBytes + u32Col / 8] & (0x80u >> (u32Col % 8))) != 0;
}

i32 RangeRefused(u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height)
{
    LCD_LOG("over range!");
    LCD_LOG("u16X_Loc = %d,u16Y_Loc = %d", u16X, u16Y);
    LCD_LOG("u16X_Len = %d,u16Y_Len = %d", u16Width, u16Height);
    return -1;
}

// The arguments are widened to u32, so x + w of two u16 values cannot wrap. On the 128-wide panel
// x 120 with w 8 ends at 128 and passes, while x 121 ends at 129 and fails. Empty areas fail too,
// and the print functions rely on these limits for their buffer indexes.
bool InRange(u32 x, u32 y, u32 w, u32 h, u32 u32MaxW, u32 u32MaxH)
{
    return x <= u32MaxW - 1 && y <= u32MaxH - 1 && w >= 1 && w <= u32MaxW && h >= 1 && h <= u32MaxH &&
           x + w <= u32MaxW && y + h <= u32MaxH;
}

// Takes ownership of the frame and frees it whatever the write returned, so callers must not touch
// it afterwards. A positive byte count becomes 0; other results are logged and handed back as they
// are.
i32 WriteFrame(u8 *pu8Frame, size_t uLen)
{
    ssize_t ret = BRD_DevWrite(g_i32LcdFd, pu8Frame, uLen);
    free(pu8Frame);
    if (ret > 0) {
        return 0;
    }
    LCD_LOG("DRV_LcdPrintf ret = %d", static_cast<int>(ret));
    return static_cast<i32>(ret);
}

i32 CtlResult(u8 u8Cmd, i32 i32Ret)
{
    if (i32Ret != 0) {
        LCD_LOG("DRV_LcdCtl u8cmd = %d %d", u8Cmd, i32Ret);
    }
    return i32Ret;
}

/* Commands 0 and 1, alike on every panel. */
bool CommonCtl(u8 u8Cmd, const u32 *pu32Arg, i32 *pi32Ret)
{
    // The argument itself is the ioctl request here: 0 or 1 goes out as the request number with no
    // data. Larger values are refused, since 2 would be the refresh request below.
    if (u8Cmd == DRV_LCD_BACKLIGHT) {
        *pi32Ret = (*pu32Arg <= 1) ? ((BRD_DevIoctl(g_i32LcdFd, *pu32Arg, nullptr) < 0) ? -1 : 0) : -1;
        return true;
    }
    if (u8Cmd == DRV_LCD_REFRESH) {
        *pi32Ret = (BRD_DevIoctl(g_i32LcdFd, 2, nullptr) < 0) ? -1 : 0;
        return true;
    }
    // False leaves *pi32Ret untouched and tells the caller to handle the command itself.
    return false;
}

/* ---- all boards ---- */

i32 LcdInit(u16 u16DevId)
{
    // Tested before anything else, so a repeated init neither opens the device again nor clears
    // the shadow.
    if (g_i32LcdFd > 0) {
        return 0;
    }
    if (u16DevId != LCD0_ID) {
        LCD_LOG("u16LcdId != LCD0_ID");
        return -1;
    }
    int iFd = BRD_Open(DRV_LCD_PATH, O_RDWR, 0);
    if (iFd < 0) {
        LCD_LOG("open /dev/lcd err %d", iFd);
        return -1;
    }
    // Stored only after a successful open; a failed one leaves the state closed and a later init
    // tries again.
    g_i32LcdFd = iFd;
    memset(g_au8Shadow, 0, sizeof(g_au8Shadow));
    return 0;
}

/* ---- the unit's own 128 x 48 panel ---- */

i32 SmallCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    i32 i32Ret = -1;
    if (CommonCtl(u8Cmd, pu32Arg, &i32Ret)) {
        /* the panel's refresh lights every pixel: so does the image the factory tester reads */
        if (u8Cmd == DRV_LCD_REFRESH && i32Ret == 0) {
            memset(g_au8Shadow, 0xFF, sizeof(g_au8Shadow));
        }
        return CtlResult(u8Cmd, i32Ret);
    }
    switch (u8Cmd) {
    case DRV_LCD_CONTRAST: {
        // Only the low byte is sent, without the limit of 9 that LargeCtl applies: 10 stays 10.
        u8 u8Level = static_cast<u8>(*pu32Arg & 0xFF);
        i32Ret = (BRD_DevIoctl(g_i32LcdFd, 3, &u8Level) < 0) ? -1 : 0;
        break;
    }
    // The constant packs 0x30 = 48 rows above 0x80 = 128 columns.
    case DRV_LCD_SIZE:
        *pu32Arg = 0x00300080u;
        i32Ret = 0;
        break;
    // Nothing goes to the device: the format changes how later prints translate bits, and pixels
    // already drawn stay as they are. An argument above 1 keeps both the current pair and the -1
    // result.
    case DRV_LCD_FORMAT:
        if (*pu32Arg == 0) {
            g_u8SetValue = 1;
            g_u8ClearValue = 0;
            i32Ret = 0;
        } else if (*pu32Arg == 1) {
            g_u8SetValue = 0;
            g_u8ClearValue = 1;
            i32Ret = 0;
        }
        break;
    default:
        break;
    }
    return CtlResult(u8Cmd, i32Ret);
}

i32 SmallPrint(u16, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap)
{
    if (!InRange(u16X, u16Y, u16Width, u16Height, 128, 48)) {
        return RangeRefused(u16X, u16Y, u16Width, u16Height);
    }
    // Four u16 header fields and one u16 a pixel: a full screen takes 8 + 2 * 128 * 48 = 12296
    // bytes.
    const size_t uLen = 8 + 2u * u16Width * u16Height;
    u8 *pu8Frame = static_cast<u8 *>(calloc(1, uLen));
    if (pu8Frame == nullptr) {
        LCD_LOG("malloc err");
        return -1;
    }
    const u16 au16Head[4] = {u16X, u16Y, u16Width, u16Height};
    memcpy(pu8Frame, au16Head, sizeof(au16Head));
    size_t uPos = 8;
    for (u32 row = 0; row < u16Height; ++row) {
        for (u32 col = 0; col < u16Width; ++col) {
            const u16 u16Value = BitOf(pu8Bitmap, u16Width, row, col) ? g_u8SetValue : g_u8ClearValue;
            memcpy(pu8Frame + uPos, &u16Value, sizeof(u16Value));
            uPos += 2;
            const u32 px = u16X + col, py = u16Y + row;
            // A shadow row is 16 bytes. Pixel (5, 6) is byte 16 * 6 + 0 = 96 under mask 0x04, and
            // the last pixel (127, 47) is byte 767, the end of the array.
            u8 &u8Byte = g_au8Shadow[16 * py + px / 8];
            const u8 u8Mask = static_cast<u8>(0x80u >> (px % 8));
            // Sets or clears just this pixel's bit, because an area need not start on a byte
            // boundary and its neighbours in the byte must survive.
            u8Byte = (u16Value & 1) ? static_cast<u8>(u8Byte | u8Mask) : static_cast<u8>(u8Byte & ~u8Mask);
        }
    }
    return WriteFrame(pu8Frame, uLen);
}

i32 SmallRead(u16, u8 *pu8Buf, u32 u32Len)
{
    // The length must match exactly; a larger buffer is refused as well.
    if (u32Len != DRV_LCD_SHADOW_LEN) {
        LCD_LOG("u32Length = %d", u32Len);
        return -1;
    }
    memcpy(pu8Buf, g_au8Shadow, DRV_LCD_SHADOW_LEN);
    return DRV_LCD_SHADOW_LEN;
}

/* ---- 240 x 160 panels: board index 4, and 7 where it differs ---- */

i32 LargeCtl(u16, u8 u8Cmd, u32 *pu32Arg, bool bByValue)
{
    i32 i32Ret = -1;
    if (CommonCtl(u8Cmd, pu32Arg, &i32Ret)) {
        return CtlResult(u8Cmd, i32Ret);
    }
    switch (u8Cmd) {
    case DRV_LCD_CONTRAST: {
        // Levels above 9 are lowered to 9 rather than refused.
        u8 u8Level = static_cast<u8>((*pu32Arg > 9) ? 9 : (*pu32Arg & 0xFF));
        void *pArg = bByValue ? reinterpret_cast<void *>(static_cast<uintptr_t>(u8Level)) : &u8Level;
        i32Ret = (BRD_DevIoctl(g_i32LcdFd, 3, pArg) < 0) ? -1 : 0;
        break;
    }
    case DRV_LCD_SIZE:
        *pu32Arg = 0x00A000F0u;
        i32Ret = 0;
        break;
    case DRV_LCD_FORMAT:
        if (*pu32Arg <= 1) {
            void *pArg = bByValue ? reinterpret_cast<void *>(static_cast<uintptr_t>(*pu32Arg))
                                  : static_cast<void *>(pu32Arg);
            i32Ret = (BRD_DevIoctl(g_i32LcdFd, 5, pArg) < 0) ? -1 : 0;
        }
        break;
    default:
        break;
    }
    return CtlResult(u8Cmd, i32Ret);
}

i32 Board4Ctl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg) { return LargeCtl(u16DevId, u8Cmd, pu32Arg, false); }
i32 Board7Ctl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg) { return LargeCtl(u16DevId, u8Cmd, pu32Arg, true); }

// Sends the caller's bitmap unchanged behind a 4-byte header, so the caller must supply height *
// ((width + 7) / 8) bytes: 10 x 3 pixels need 6.
i32 Board4Print(u16, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap)
{
    if (!InRange(u16X, u16Y, u16Width, u16Height, 240, 160)) {
        return RangeRefused(u16X, u16Y, u16Width, u16Height);
    }
    const size_t uBitmap = static_cast<size_t>(u16Height) * ((u16Width + 7u) / 8u);
    u8 *pu8Frame = static_cast<u8 *>(calloc(1, 4 + uBitmap));
    if (pu8Frame == nullptr) {
        LCD_LOG("malloc err");
        return -1;
    }
    // The casts lose nothing, as InRange has limited each of the four to 240 at most.
    pu8Frame[0] = static_cast<u8>(u16X);
    pu8Frame[1] = static_cast<u8>(u16Y);
    pu8Frame[2] = static_cast<u8>(u16Width);
    pu8Frame[3] = static_cast<u8>(u16Height);
    memcpy(pu8Frame + 4, pu8Bitmap, uBitmap);
    return WriteFrame(pu8Frame, 4 + uBitmap);
}

// Turns the row-major bitmap into pages of 8 rows, with one byte a column and the top row in bit
// 0. An area of 2 x 10 needs two pages, so 4 + 2 * 2 = 8 bytes.
i32 Board7Print(u16, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap)
{
    if (!InRange(u16X, u16Y, u16Width, u16Height, 240, 160)) {
        return RangeRefused(u16X, u16Y, u16Width, u16Height);
    }
    const size_t uLen = 4 + static_cast<size_t>(u16Width) * ((u16Height + 7u) / 8u);
    u8 *pu8Frame = static_cast<u8 *>(calloc(1, uLen));
    if (pu8Frame == nullptr) {
        LCD_LOG("malloc err");
        return -1;
    }
    pu8Frame[0] = static_cast<u8>(u16X);
    pu8Frame[1] = static_cast<u8>(u16Y);
    pu8Frame[2] = static_cast<u8>(u16Width);
    pu8Frame[3] = static_cast<u8>(u16Height);
    for (u32 row = 0; row < u16Height; ++row) {
        for (u32 col = 0; col < u16Width; ++col) {
            const u8 u8Value = BitOf(pu8Bitmap, u16Width, row, col) ? g_u8SetValue : g_u8ClearValue;
            if ((u8Value & 1) != 0) {
                // For width 2, row 9, column 0 lands in byte 4 + 2 * 1 + 0 = 6 as bit 1, value
                // 0x02. Only lit pixels are written, which depends on calloc having zeroed the
                // frame.
                pu8Frame[4 + u16Width * (row / 8) + col] |= static_cast<u8>(1u << (row % 8));
            }
        }
    }
    return WriteFrame(pu8Frame, uLen);
}

i32 Board4Read(u16, u8 *pu8Buf, u32 u32Len)
{
    if (u32Len != DRV_LCD_LARGE_LEN) {
        LCD_LOG("u32Length = %d", u32Len);
        return -1;
    }
    // The image comes from the device, which gets the caller's buffer directly; a result other
    // than 0 counts as failure.
    int iRet = BRD_DevIoctl(g_i32LcdFd, 6, pu8Buf);
    if (iRet != 0) {
        LCD_LOG("ioctl err %d", iRet);
        return -1;
    }
    return DRV_LCD_LARGE_LEN;
}

// Reports 0 bytes for whatever length is asked and leaves the buffer untouched.
i32 Board7Read(u16, u8 *, u32) { return 0; }

/* The checks every service but init makes: id and open state. */
bool Usable(u16 u16DevId)
{
    if (u16DevId != LCD0_ID) {
        LCD_LOG("u16LcdId = %d", u16DevId);
        return false;
    }
    if (g_i32LcdFd <= 0) {
        LCD_LOG("i32LcdFd = %d", g_i32LcdFd);
        return false;
    }
    return true;
}

}  // namespace

void DRV_LcdBoardSetup(void)
{
    g_stDrvOps.LcdInit = LcdInit;
    g_stDrvOps.LcdCtl = SmallCtl;
    g_stDrvOps.LcdPrint = SmallPrint;
    g_stDrvOps.LcdRead = SmallRead;
    // The small panel's operations are in place by now as the default; the board index replaces
    // control, print and read, while LcdInit serves all boards. The test for 7 must come last
    // because the one before it also matches 7.
    const u32 u32Index = DRV_CurrentBoard()->index;
    if (u32Index == 4 || u32Index == 7) {
        g_stDrvOps.LcdCtl = Board4Ctl;
        g_stDrvOps.LcdPrint = Board4Print;
        g_stDrvOps.LcdRead = Board4Read;
    }
    if (u32Index == 7) {
        g_stDrvOps.LcdCtl = Board7Ctl;
        g_stDrvOps.LcdPrint = Board7Print;
        g_stDrvOps.LcdRead = Board7Read;
    }
}

i32 DRV_LcdInit(u16 u16DevId)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        LCD_LOG("DRV_LcdInit err %d", i32Ret);
        return -1;
    }
    LCD_LOG("init lcd");
    return g_stDrvOps.LcdInit(u16DevId);
}

i32 DRV_LcdCtl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        LCD_LOG("DRV_LcdCtl err %d", i32Ret);
        return -1;
    }
    if (!Usable(u16DevId)) {
        return -1;
    }
    // The operations dereference pu32Arg without a check of their own, and refresh is the one
    // command that does not need it.
    if (pu32Arg == nullptr && u8Cmd != DRV_LCD_REFRESH) {
        LCD_LOG("NULL == pu32Arg");
        return -1;
    }
    return g_stDrvOps.LcdCtl(u16DevId, u8Cmd, pu32Arg);
}

i32 DRV_LcdPrintf(u16 u16DevId, u16 u16X, u16 u16Y, u16 u16Width, u16 u16Height, const u8 *pu8Bitmap)
{
    // No DRV_CfgInit here or in DRV_LcdRead: the open state is set in LcdInit and DRV_LcdAddHook,
    // which are reached after it has succeeded.
    if (!Usable(u16DevId)) {
        return -1;
    }
    if (pu8Bitmap == nullptr) {
        LCD_LOG("NULL == pu8TxBuf");
        return -1;
    }
    return g_stDrvOps.LcdPrint(u16DevId, u16X, u16Y, u16Width, u16Height, pu8Bitmap);
}

i32 DRV_LcdRead(u16 u16DevId, u8 *pu8Buf, u32 u32Len)
{
    if (!Usable(u16DevId)) {
        return -1;
    }
    if (pu8Buf == nullptr) {
        LCD_LOG("NULL == pu8TxBuf");
        return -1;
    }
    return g_stDrvOps.LcdRead(u16DevId, pu8Buf, u32Len);
}

i32 DRV_LcdAddHook(const DrvLcdHook *pstHook)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        LCD_LOG("DRV_LcdAddHook err %d", i32Ret);
        return -1;
    }
    if (pstHook == nullptr) {
        LCD_LOG("NULL == pfnHook");
        return -1;
    }
    // All four are required, since the services call the pointers unchecked. A refused hook
    // changes nothing, because the assignments come after the checks.
    if (pstHook->pfnInit == nullptr || pstHook->pfnCtl == nullptr || pstHook->pfnPrint == nullptr ||
        pstHook->pfnRead == nullptr) {
        LCD_LOG("NULL == pfnHook->");
        return -1;
    }
    g_stDrvOps.LcdInit = pstHook->pfnInit;
    g_stDrvOps.LcdCtl = pstHook->pfnCtl;
    g_stDrvOps.LcdPrint = pstHook->pfnPrint;
    g_stDrvOps.LcdRead = pstHook->pfnRead;
    // Lets print, read and control pass Usable without DRV_LcdInit having been called.
    g_i32LcdFd = kHookFd;
    LCD_LOG("LCD pfnHook");
    return 0;
}

// Leaves g_stDrvOps as it is, so an installed hook's functions stay there until the board is
// configured again.
void DRV_LcdResetForTest(void)
{
    if (g_i32LcdFd > 0 && g_i32LcdFd != kHookFd) {
        (void)close(g_i32LcdFd);
    }
    g_i32LcdFd = 0;
    g_u8SetValue = 1;
    g_u8ClearValue = 0;
    memset(g_au8Shadow, 0, sizeof(g_au8Shadow));
}
