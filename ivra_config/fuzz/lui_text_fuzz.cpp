/*
 * Fuzz target: the LCD's text path with the product's fonts and languages.
 * Byte 0 picks the language (of the 9 rows), byte 1 the alignment and the
 * inversion, bytes 2-5 the cell (x, y, w, h, each a byte); the rest is the
 * text, ended by the target. The text is decoded code point by code point,
 * its cells counted and drawn into the cell, and a signal bar drawn from
 * the first bytes; the LCD is a hook that reads each bitmap whole (the
 * sanitizer checks it holds the rectangle). The driver's configuration comes from a fuzz board.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "drv_lcd.h"
#include "fuzz_board.h"
#include "ivra_lui_texts.h"
#include "lui_display.h"
#include "lui_frame_drive.h"

namespace {

using luifuzz::LcdCtl;
using luifuzz::LcdInit;
using luifuzz::LcdPrint;
using luifuzz::LcdRead;

CLuiDisplay *SetUp()
{
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (!zevfuzz::BoardReady() || DRV_LcdAddHook(&stLcd) != 0 || pDisplay == nullptr || pDisplay->Init() != 0) {
        return nullptr;
    }
    for (const LuiFontRow &stFont : g_astLuiFonts) {
        if (pDisplay->RegisterFont(&stFont) != 0) {
            return nullptr;
        }
    }
    if (pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages) != 0) {
        return nullptr;
    }
    (void)LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS, IVRA_LUI_LANGUAGE_ROWS);
    return pDisplay;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CLuiDisplay *s_pDisplay = SetUp();
    if (s_pDisplay == nullptr || uSize < 6 || uSize > 4096) {
        return 0;
    }
    (void)s_pDisplay->SetLanguage(static_cast<u8>(pData[0] % IVRA_LUI_LANGUAGE_ROWS));
    std::vector<char> text(pData + 6, pData + uSize);
    text.push_back('\0');
    /* decoding stops at the terminator or a broken sequence (0, the cursor left) and never reads past it */
    const char *pszAt = text.data();
    const char *const pszEnd = text.data() + text.size() - 1;
    while (*pszAt != '\0') {
        const char *pszBefore = pszAt;
        const u32 u32Cp = s_pDisplay->DecodeUtf8(&pszAt);
        if (pszAt > pszEnd || (u32Cp != 0 && pszAt <= pszBefore)) {
            abort();
        }
        if (u32Cp == 0) {
            break;
        }
        (void)s_pDisplay->GetCharWidth(u32Cp);
    }
    (void)s_pDisplay->GetTextCells(text.data());
    LuiRect stCell = {static_cast<u16>(pData[2] & 0x7F), static_cast<u16>(pData[3] % 48), pData[4],
                      static_cast<u16>(pData[5] % 49)};
    LuiRect stText = stCell;
    LuiTextStyle stStyle = {static_cast<u8>(pData[1] & 0xF8), static_cast<u8>((pData[1] & 1) != 0 ? 0xFF : 1), 0, 0};
    (void)s_pDisplay->DrawText(&stCell, &stText, &stStyle, text.data());
    LuiRect stDraw = {static_cast<u16>(pData[2] & 0x7F), static_cast<u16>(pData[3] % 48), pData[4],
                      static_cast<u16>(pData[5] % 49)};
    LuiTextStyle stPlain = {static_cast<u8>(pData[1] & 0xF8), 1, 0, 0};
    (void)s_pDisplay->DrawTextInRect(&stDraw, &stPlain, text.data());
    (void)LUI_GetCommonText(pData[1]);
    return 0;
}
