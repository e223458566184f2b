/* The LCD drawing layer: bitmaps built in memory, printed through the LCD driver. */
#include "lui_display.h"

#include <cstring>
#include <new>

#include "drv_ids.h"
#include "drv_lcd.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

namespace {

// The table is used in place, not copied, so it has to outlive its use by LUI_GetCommonText. Reset
// leaves it registered; only ResetForTest drops it.
const LuiTextRow *g_pstCommonTexts = nullptr;
u16 g_u16CommonTextRows = 0;

// A font key holds the height in its high byte and the width in its low byte: 0x0C06 is 12 high
// and 6 wide.
constexpr u8 kFontHeight(u16 u16Key) { return static_cast<u8>(u16Key >> 8); }
constexpr u8 kFontWidth(u16 u16Key) { return static_cast<u8>(u16Key & 0xFF); }

#define DISP_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_LUI, (level), __FILE__, __LINE__, __VA_ARGS__)

// In a bitmap a 0 bit is ink and a 1 bit is blank, with the leftmost pixel in the top bit. For x =
// 10 this clears 0x20 in byte 1 of the row. There is no range check: the caller keeps x and y
// inside the bitmap.
void SetInk(u8 *pu8Bitmap, u32 u32RowBytes, u32 x, u32 y)
{
    pu8Bitmap[y * u32RowBytes + x / 8] &= static_cast<u8>(~(0x80u >> (x % 8)));
}

bool IsContinuation(u8 u8Byte) { return (u8Byte & 0xC0u) == 0x80u; }

}  // namespace

// Reset frees the language list when its pointer is not null, so that member has to be null before
// this body runs.
CLuiDisplay::CLuiDisplay(u32 u32Handle) : m_u32Handle(u32Handle) { Reset(); }

// Returns null when no memory handle can be had or the allocation fails. The pointer then stays
// null and the next call tries again, so callers have to check the result.
CLuiDisplay *CLuiDisplay::GetInstance()
{
    static CLuiDisplay *s_pInstance = nullptr;
    if (s_pInstance == nullptr) {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("lui display", &u32Handle) != QTA_OK) {
            return nullptr;
        }
        s_pInstance = new (std::nothrow) CLuiDisplay(u32Handle);
    }
    return s_pInstance;
}

CIvraLuiDisplayBase *IvraGetLuiDisplayInstance(void) { return CLuiDisplay::GetInstance(); }

// Frees the copied language list but only clears the font slots, because the glyph records they
// point to belong to whoever registered them. The screen size is 0 until Init reads it from the
// driver.
void CLuiDisplay::Reset()
{
    m_u8Language = 0;
    m_u16DevId = LCD0_ID;
    m_u16Width = 0;
    m_u16Height = 0;
    memset(m_astFonts, 0, sizeof(m_astFonts));
    if (m_pstLanguages != nullptr) {
        QTA_MemFree_F(m_u32Handle, m_pstLanguages, __FILE__, __LINE__);
    }
    m_pstLanguages = nullptr;
    m_u16Languages = 0;
    m_u8LineGap = LUI_DEFAULT_LINE_GAP;
}

void CLuiDisplay::ResetForTest()
{
    Reset();
    g_pstCommonTexts = nullptr;
    g_u16CommonTextRows = 0;
}

// Fonts and languages have to be registered after this call, since the reset at its start drops
// them. When a step fails the size stays 0 x 0, and DrawBox and DrawText then refuse to draw.
u16 CLuiDisplay::Init()
{
    Reset();
    if (DRV_LcdInit(m_u16DevId) != 0) {
        return LUI_DISP_ERR_INIT;
    }
    QTA_TaskDelay(10);
    u32 u32Arg = 0;
    if (DRV_LcdCtl(m_u16DevId, DRV_LCD_REFRESH, &u32Arg) != 0) {
        return LUI_DISP_ERR_INIT;
    }
    u32Arg = 1;
    if (DRV_LcdCtl(m_u16DevId, DRV_LCD_BACKLIGHT, &u32Arg) != 0) {
        return LUI_DISP_ERR_INIT;
    }
    u32Arg = 0;
    if (DRV_LcdCtl(m_u16DevId, DRV_LCD_FORMAT, &u32Arg) != 0) {
        return LUI_DISP_ERR_INIT;
    }
    u32Arg = 0;
    if (DRV_LcdCtl(m_u16DevId, DRV_LCD_SIZE, &u32Arg) != 0) {
        return LUI_DISP_ERR_INIT;
    }
    // The driver returns the width in bits 0 to 7 and the height in bits 16 to 23: 0x00400080 is a
    // panel of 128 x 64. Neither can exceed 255.
    m_u16Width = static_cast<u16>(u32Arg & 0xFF);
    m_u16Height = static_cast<u16>((u32Arg >> 16) & 0xFF);
    return 0;
}

// Copies the row into the first free slot of its kind; the glyph records stay with the caller and
// must remain valid. A glyph count of 0 marks a free slot. A second font with the same key takes a
// slot of its own, but FindFont keeps returning the first.
u16 CLuiDisplay::RegisterFont(const LuiFontRow *pstFont)
{
    if (pstFont == nullptr || pstFont->u8Kind > 2) {
        return LUI_DISP_ERR_FONT_KIND;
    }
    for (LuiFontRow &slot : m_astFonts[pstFont->u8Kind]) {
        if (slot.u16Glyphs == 0) {
            slot = *pstFont;
            return 0;
        }
    }
    return LUI_DISP_ERR_NO_SLOT;
}

u16 CLuiDisplay::SetLanguageList(u16 u16Count, const LuiLanguageRow *pstTable)
{
    if (u16Count == 0 || pstTable == nullptr) {
        return LUI_DISP_ERR_LANGUAGES;
    }
    // The new copy is made before the old list is freed, so that running out of memory leaves the
    // old languages in use.
    auto *pstCopy = static_cast<LuiLanguageRow *>(
        QTA_MemAlloc_F(m_u32Handle, 0, u16Count * static_cast<u32>(sizeof(LuiLanguageRow)), __FILE__, __LINE__));
    if (pstCopy == nullptr) {
        DISP_LOG(IVRA_LOG_WRN, "memerr");
        return LUI_DISP_ERR_MEMORY;
    }
    memcpy(pstCopy, pstTable, u16Count * sizeof(LuiLanguageRow));
    if (m_pstLanguages != nullptr) {
        QTA_MemFree_F(m_u32Handle, m_pstLanguages, __FILE__, __LINE__);
    }
    m_pstLanguages = pstCopy;
    m_u16Languages = u16Count;
    return 0;
}

// Takes any index, so it may be called before SetLanguageList. CurrentLanguageRow checks the index
// at each use and returns null when the list has no such row.
u16 CLuiDisplay::SetLanguage(u8 u8Index)
{
    m_u8Language = u8Index;
    return 0;
}

const LuiLanguageRow *CLuiDisplay::CurrentLanguageRow() const
{
    return (m_pstLanguages != nullptr && m_u8Language < m_u16Languages) ? &m_pstLanguages[m_u8Language] : nullptr;
}

const LuiFontRow *CLuiDisplay::FindFont(u8 u8Kind, u16 u16Key) const
{
    if (u8Kind >= LUI_FONT_KINDS) {
        return nullptr;
    }
    for (const LuiFontRow &slot : m_astFonts[u8Kind]) {
        // Free slots are all zero, so without the glyph count test a search for key 0 would return
        // an empty slot.
        if (slot.u16Glyphs != 0 && slot.u16FontKey == u16Key) {
            return &slot;
        }
    }
    return nullptr;
}

void CLuiDisplay::GetScreenSize(u16 *pu16Width, u16 *pu16Height) const
{
    if (pu16Width != nullptr) {
        *pu16Width = m_u16Width;
    }
    if (pu16Height != nullptr) {
        *pu16Height = m_u16Height;
    }
}

// Returns a blank bitmap, as 1 bits carry no ink; null means that memory ran out. A size of 0
// still asks for one byte. The caller gives the bitmap back with FreeBitmap.
u8 *CLuiDisplay::AllocBitmap(u32 u32Size)
{
    auto *pu8 = static_cast<u8 *>(QTA_MemAlloc_F(m_u32Handle, 0, (u32Size != 0) ? u32Size : 1, __FILE__, __LINE__));
    if (pu8 == nullptr) {
        DISP_LOG(IVRA_LOG_WRN, "memerr");
        return nullptr;
    }
    memset(pu8, 0xFF, u32Size);
    return pu8;
}

void CLuiDisplay::FreeBitmap(u8 *pu8Bitmap) { QTA_MemFree_F(m_u32Handle, pu8Bitmap, __FILE__, __LINE__); }

/* The bitmap with the format commands around it: 1 when one failed. */
u16 CLuiDisplay::Print(const LuiRect *pstRect, u8 u8Inverted, const u8 *pu8Bitmap)
{
    // The format is a state of the driver that outlasts the call. It is set back to 0 afterwards
    // even if the first command failed, because ClearRect, DrawPoint and the fill of DrawBox print
    // without setting it.
    u32 u32Format = (u8Inverted == 1) ? 1u : 0u;
    const i32 i32Before = DRV_LcdCtl(m_u16DevId, DRV_LCD_FORMAT, &u32Format);
    (void)DRV_LcdPrintf(m_u16DevId, pstRect->x, pstRect->y, pstRect->w, pstRect->h, pu8Bitmap);
    u32Format = 0;
    const i32 i32After = DRV_LcdCtl(m_u16DevId, DRV_LCD_FORMAT, &u32Format);
    if (i32Before != 0 || i32After != 0) {
        DISP_LOG(IVRA_LOG_ERR, "set display format failed %d", static_cast<int>((i32Before != 0) ? i32Before : i32After));
        return 1;
    }
    return 0;
}

// The bitmap holds whole bytes per row, (w + 7) / 8 of them: the scroll bar's arrows of 5 x 3
// pixels are 3 bytes.
u16 CLuiDisplay::WriteRect(const LuiRect *pstRect, u8 u8Inverted, const u8 *pu8Bitmap)
{
    if (pstRect == nullptr || pu8Bitmap == nullptr) {
        return LUI_DISP_ERR_RECT;
    }
    return Print(pstRect, u8Inverted, pu8Bitmap);
}

u16 CLuiDisplay::DrawPoint(const LuiPoint *pstPoint, u8 u8Colour)
{
    if (pstPoint == nullptr) {
        return LUI_DISP_ERR_RECT;
    }
    // The single pixel is the top bit of the byte: colour 0 clears it and gives ink, any other
    // colour leaves it blank.
    const u8 u8Byte = (u8Colour != 0) ? 0xFF : 0x7F;
    const LuiRect stRect = {pstPoint->x, pstPoint->y, 1, 1};
    (void)DRV_LcdPrintf(m_u16DevId, stRect.x, stRect.y, 1, 1, &u8Byte);
    return 0;
}

// Both corners belong to the rectangle: x0 = 123 and x1 = 127 clear 5 columns, one byte per row.
// The bitmap is printed just as AllocBitmap fills it. The corners are not compared with the screen
// size.
u16 CLuiDisplay::ClearRect(const LuiCornerRect *pstRect)
{
    if (pstRect == nullptr || pstRect->x1 < pstRect->x0 || pstRect->y1 < pstRect->y0) {
        return LUI_DISP_ERR_RECT;
    }
    const u16 u16W = static_cast<u16>(pstRect->x1 - pstRect->x0 + 1);
    const u16 u16H = static_cast<u16>(pstRect->y1 - pstRect->y0 + 1);
    const u32 u32Size = static_cast<u32>((u16W + 7) / 8) * u16H;
    u8 *pu8 = AllocBitmap(u32Size);
    if (pu8 == nullptr) {
        return LUI_DISP_ERR_MEMORY;
    }
    (void)DRV_LcdPrintf(m_u16DevId, pstRect->x0, pstRect->y0, u16W, u16H, pu8);
    FreeBitmap(pu8);
    return 0;
}

i32 CLuiDisplay::ClearScreen()
{
    u32 u32Arg = 0;
    return DRV_LcdCtl(m_u16DevId, DRV_LCD_REFRESH, &u32Arg);
}

// Draws horizontal and vertical lines only; a slanted one returns LUI_DISP_ERR_RECT. The end
// points are inclusive, and the thickness grows downwards or to the right from the start point. A
// line whose two ends are the same point takes the horizontal branch and is one pixel long.
u16 CLuiDisplay::DrawLine(const LuiCornerRect *pstLine, const LuiLineStyle *pstStyle)
{
    if (pstLine == nullptr || pstStyle == nullptr || pstStyle->u16Thickness == 0) {
        return LUI_DISP_ERR_RECT;
    }
    if (pstStyle->u8Pattern > LUI_LINE_DOTTED) {
        return LUI_DISP_ERR_PATTERN;
    }
    const u16 u16T = pstStyle->u16Thickness;
    LuiRect stRect = {pstLine->x0, pstLine->y0, 0, 0};
    u32 u32RowBytes = 0;
    u8 *pu8 = nullptr;
    if (pstLine->y0 == pstLine->y1) {
        if (pstLine->x1 < pstLine->x0) {
            return LUI_DISP_ERR_RECT;
        }
        stRect.w = static_cast<u16>(pstLine->x1 - pstLine->x0 + 1);
        stRect.h = u16T;
        // For widths that are a multiple of 8 this is one byte more than a row needs, 3 instead of
        // 2 for 16 pixels. It does not show, because the whole buffer is filled with one and the
        // same byte.
        u32RowBytes = stRect.w / 8u + 1u;
        pu8 = AllocBitmap(u32RowBytes * u16T);
        if (pu8 == nullptr) {
            return LUI_DISP_ERR_MEMORY;
        }
        // Indexed by the pattern, which is why larger values were refused above. 0xA0 leaves
        // pixels 0 and 2 of each 8 blank, 0xAA every second pixel.
        const u8 au8Pattern[3] = {0x00, 0xA0, 0xAA};
        memset(pu8, au8Pattern[pstStyle->u8Pattern], u32RowBytes * u16T);
    } else {
        if (pstLine->x0 != pstLine->x1 || pstLine->y1 < pstLine->y0) {
            return LUI_DISP_ERR_RECT;
        }
        stRect.w = u16T;
        stRect.h = static_cast<u16>(pstLine->y1 - pstLine->y0 + 1);
        u32RowBytes = (u16T + 7u) / 8u;
        pu8 = AllocBitmap(u32RowBytes * stRect.h);
        if (pu8 == nullptr) {
            return LUI_DISP_ERR_MEMORY;
        }
        for (u32 row = 0; row < stRect.h; ++row) {
            bool bInk = true;
            if (pstStyle->u8Pattern == LUI_LINE_DASHED) {
                // The dash of the horizontal line turned upright: rows 0 and 2 of each 8 stay
                // blank, as in 0xA0.
                bInk = (row % 8) != 0 && (row % 8) != 2;
            } else if (pstStyle->u8Pattern == LUI_LINE_DOTTED) {
                bInk = (row % 2) == 0;
            }
            memset(pu8 + row * u32RowBytes, bInk ? 0x00 : 0xFF, u32RowBytes);
        }
    }
    (void)Print(&stRect, pstStyle->u8Inverted, pu8);
    FreeBitmap(pu8);
    return 0;
}

// Draws the four sides with DrawLine and then, if asked, fills what they enclose. The box has to
// lie on the screen and be at least 2 x 2 pixels. A thickness of 0 passes the checks here, but
// DrawLine refuses it at the first side.
u16 CLuiDisplay::DrawBox(const LuiCornerRect *pstBox, const LuiLineStyle *pstLine, const LuiFillStyle *pstFill)
{
    if (pstBox == nullptr || pstLine == nullptr || pstFill == nullptr) {
        return LUI_DISP_ERR_RECT;
    }
    if (pstBox->x1 >= m_u16Width || pstBox->y1 >= m_u16Height) {
        return LUI_DISP_ERR_BEYOND;
    }
    if (pstBox->x0 >= pstBox->x1 || pstBox->y0 >= pstBox->y1) {
        return LUI_DISP_ERR_RECT;
    }
    const u32 u32W = pstBox->x1 - pstBox->x0 + 1u;
    const u32 u32H = pstBox->y1 - pstBox->y0 + 1u;
    const u32 u32T = pstLine->u16Thickness;
    // Opposite sides may touch but not overlap: a thickness of 3 needs a box of at least 6 x 6.
    if (u32W < 2 * u32T || u32H < 2 * u32T) {
        return LUI_DISP_ERR_THICK;
    }
    // DrawLine thickens down and to the right, so the bottom and right sides start thickness - 1
    // before the edge. With y1 = 20 and thickness 3 the bottom side starts at row 18 and covers 18
    // to 20.
    const LuiCornerRect astSides[4] = {
        {pstBox->x0, pstBox->y0, pstBox->x1, pstBox->y0},
        {pstBox->x0, static_cast<u16>(pstBox->y1 - u32T + 1), pstBox->x1, static_cast<u16>(pstBox->y1 - u32T + 1)},
        {pstBox->x0, pstBox->y0, pstBox->x0, pstBox->y1},
        {static_cast<u16>(pstBox->x1 - u32T + 1), pstBox->y0, static_cast<u16>(pstBox->x1 - u32T + 1), pstBox->y1},
    };
    for (const LuiCornerRect &stSide : astSides) {
        const u16 u16Ret = DrawLine(&stSide, pstLine);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    if (pstFill->u8Fill == 0) {
        return 0;
    }
    // A fill needs at least one pixel inside. A 6 x 6 box of thickness 3 gets its border but
    // returns an error here, with the sides already on the screen.
    if (u32W <= 2 * u32T || u32H <= 2 * u32T) {
        return LUI_DISP_ERR_RECT;
    }
    const LuiRect stInner = {static_cast<u16>(pstBox->x0 + u32T), static_cast<u16>(pstBox->y0 + u32T),
                             static_cast<u16>(u32W - 2 * u32T), static_cast<u16>(u32H - 2 * u32T)};
    const u32 u32Size = ((stInner.w + 7u) / 8u) * stInner.h;
    u8 *pu8 = AllocBitmap(u32Size);
    if (pu8 == nullptr) {
        return LUI_DISP_ERR_MEMORY;
    }
    // As in DrawPoint, colour 0 is ink.
    memset(pu8, (pstFill->u8Colour == 0) ? 0x00 : 0xFF, u32Size);
    (void)DRV_LcdPrintf(m_u16DevId, stInner.x, stInner.y, stInner.w, stInner.h, pu8);
    FreeBitmap(pu8);
    return 0;
}

// Without a current language the structure is left untouched, so callers zero it first and can
// tell from a width of 0 that nothing was filled in. Example: 128 x 64, a 12 x 12 key with 2 units
// and a gap of 1 give a pitch of 13, 64 / 13 = 4 lines, a cell width of 6 and 128 / 6 = 21 cells.
void CLuiDisplay::GetMetrics(u8 u8LineGap, LuiScreenMetrics *pstMetrics)
{
    const LuiLanguageRow *pstLang = CurrentLanguageRow();
    if (pstLang == nullptr || pstMetrics == nullptr) {
        return;
    }
    const u16 u16Key = pstLang->u16FontKey;
    // A row with 0 units counts as 1, which also keeps the division below from dividing by zero.
    const u8 u8Units = (pstLang->u8AmbiguousUnits != 0) ? pstLang->u8AmbiguousUnits : 1;
    const u32 u32Pitch = kFontHeight(u16Key) + static_cast<u32>(u8LineGap);
    const u8 u8CellWidth = static_cast<u8>(kFontWidth(u16Key) / u8Units);
    pstMetrics->u16Width = m_u16Width;
    pstMetrics->u16Height = m_u16Height;
    pstMetrics->u16Lines = static_cast<u16>((u32Pitch != 0) ? m_u16Height / u32Pitch : 0);
    pstMetrics->u16Cells = static_cast<u16>((u8CellWidth != 0) ? m_u16Width / u8CellWidth : 0);
    pstMetrics->u16FontKey = u16Key;
    pstMetrics->u16CellKey = LUI_FONT_KEY(kFontHeight(u16Key), u8CellWidth);
}

/* A lead byte without its continuation bytes does not decode: the cursor
 * stays, 0 is returned, and nothing past a terminator is read (the first
 * byte that is not 10xxxxxx, a terminator among them, ends the look). */
u32 CLuiDisplay::DecodeUtf8(const char **ppszCursor)
{
    if (ppszCursor == nullptr || *ppszCursor == nullptr) {
        return 0;
    }
    const auto *pu8 = reinterpret_cast<const u8 *>(*ppszCursor);
    const u8 u8Lead = pu8[0];
    u32 u32Follow = 0;
    u32 u32Value = 0;
    // This branch also takes the terminator and would step past it, so callers have to test for
    // '\0' before each call.
    if (u8Lead < 0x80) {
        *ppszCursor += 1;
        return u8Lead;
    }
    // A continuation byte cannot start a character. As 0 is also the value of a terminator,
    // callers recognise a failure by the cursor that has not moved.
    if (u8Lead < 0xC0) {
        return 0;
    }
    if (u8Lead < 0xE0) {
        u32Follow = 1;
        u32Value = u8Lead & 0x1Fu;
    } else if (u8Lead < 0xF0) {
        u32Follow = 2;
        u32Value = u8Lead & 0x0Fu;
    } else {
        u32Follow = 3;
        u32Value = u8Lead & 0x07u;
    }
    // Each continuation byte adds six bits: E6 97 A5 starts with 6, becomes 0x197 and then 0x65E5,
    // and the cursor moves on by 3.
    for (u32 i = 1; i <= u32Follow; ++i) {
        if (!IsContinuation(pu8[i])) {
            return 0;
        }
        u32Value = (u32Value << 6) | (pu8[i] & 0x3Fu);
    }
    *ppszCursor += 1 + u32Follow;
    return u32Value;
}

// A binary search with an exclusive upper bound. The ranges have to be in ascending order and must
// not overlap; both ends of a range belong to it. A count of 0 returns 0 without reading the
// table.
u8 LUI_InRanges(const LuiCodeRange *pstRanges, u32 u32Count, u32 u32CodePoint)
{
    u32 u32Lo = 0;
    u32 u32Hi = u32Count;
    while (u32Lo < u32Hi) {
        const u32 u32Mid = u32Lo + (u32Hi - u32Lo) / 2;
        if (u32CodePoint < pstRanges[u32Mid].u32First) {
            u32Hi = u32Mid;
        } else if (u32CodePoint > pstRanges[u32Mid].u32Last) {
            u32Lo = u32Mid + 1;
        } else {
            return 1;
        }
    }
    return 0;
}

// The width is in cells, not pixels. The wide table is asked first, so a code point in both tables
// takes 2 cells whatever the language; one that is only ambiguous takes 2 when the language row
// says so.
u8 CLuiDisplay::GetCharWidth(u32 u32CodePoint)
{
    if (LUI_InRanges(g_astLuiWideRanges, g_u32LuiWideRangeCount, u32CodePoint) != 0) {
        return 2;
    }
    if (LUI_InRanges(g_astLuiAmbiguousRanges, g_u32LuiAmbiguousRangeCount, u32CodePoint) != 0) {
        const LuiLanguageRow *pstLang = CurrentLanguageRow();
        return (pstLang != nullptr && pstLang->u8AmbiguousUnits == 2) ? 2 : 1;
    }
    return 1;
}

u32 CLuiDisplay::GetTextCells(const char *pszText)
{
    if (pszText == nullptr) {
        return 0;
    }
    u32 u32Cells = 0;
    const char *psz = pszText;
    while (*psz != '\0') {
        const char *pszBefore = psz;
        const u32 u32Cp = DecodeUtf8(&psz);
        // One broken character makes the whole text count as 0 cells, and leaving here also keeps
        // the loop from running forever on a cursor that stands still. DrawText then draws no
        // character of such a text.
        if (psz == pszBefore) {
            return 0;
        }
        u32Cells += GetCharWidth(u32Cp);
    }
    return u32Cells;
}

u16 CLuiDisplay::SetLineGap(u8 u8Gap)
{
    // The height is 0 until Init has read it, so before that every gap is refused.
    if (u8Gap >= m_u16Height) {
        return 1;
    }
    m_u8LineGap = u8Gap;
    return 0;
}

const u8 *LUI_FindGlyph(const LuiFontRow *pstFont, u32 u32CodePoint)
{
    if (pstFont == nullptr || pstFont->pu8Records == nullptr) {
        return nullptr;
    }
    const u16 u16Key = pstFont->u16FontKey;
    // A record is the code point in 3 bytes, high byte first, followed by the rows in whole bytes:
    // 3 + 12 x 1 = 15 bytes for 6 x 12, 3 + 12 x 2 = 27 for 12 x 12. The search needs the records
    // in ascending order of code point.
    const u32 u32Record = 3u + kFontHeight(u16Key) * ((kFontWidth(u16Key) + 7u) / 8u);
    u32 u32Lo = 0;
    u32 u32Hi = pstFont->u16Glyphs;
    while (u32Lo < u32Hi) {
        const u32 u32Mid = u32Lo + (u32Hi - u32Lo) / 2;
        const u8 *pu8 = pstFont->pu8Records + u32Mid * u32Record;
        const u32 u32Cp = (static_cast<u32>(pu8[0]) << 16) | (static_cast<u32>(pu8[1]) << 8) | pu8[2];
        if (u32CodePoint < u32Cp) {
            u32Hi = u32Mid;
        } else if (u32CodePoint > u32Cp) {
            u32Lo = u32Mid + 1;
        } else {
            return pu8 + 3;
        }
    }
    return nullptr;
}

u16 CLuiDisplay::DrawTextInRect(LuiRect *pstRect, LuiTextStyle *pstStyle, const char *pszText)
{
    if (pstRect == nullptr) {
        return LUI_DISP_ERR_RECT;
    }
    // The cell is a copy because DrawText may raise the heights of both rectangles. The caller
    // sees the change in pstRect only, as the text rectangle.
    LuiRect stCell = *pstRect;
    return DrawText(&stCell, pstRect, pstStyle, pszText);
}

// pstCell is the area that is printed, background included; pstText is where the characters are
// aligned. Both heights may be raised, and a font key of 0 in the style is replaced, so the
// caller's structures can differ after the call.
u16 CLuiDisplay::DrawText(LuiRect *pstCell, LuiRect *pstText, LuiTextStyle *pstStyle, const char *pszText)
{
    if (pstCell == nullptr || pstText == nullptr || pstStyle == nullptr) {
        return LUI_DISP_ERR_RECT;
    }
    if (pstText->y + pstText->h > m_u16Height || pstText->x + pstText->w > m_u16Width) {
        return LUI_DISP_ERR_RECT;
    }
    if (pstStyle->u16FontKey == 0) {
        const LuiLanguageRow *pstLang = CurrentLanguageRow();
        if (pstLang == nullptr) {
            return LUI_DISP_ERR_FONT_KIND;
        }
        // The key is written into the caller's style: a style used again keeps this font even
        // after the language has changed.
        pstStyle->u16FontKey = pstLang->u16FontKey;
    }
    const u16 u16Key = pstStyle->u16FontKey;
    const u32 u32Cells = GetTextCells(pszText);
    const LuiFontRow *pstWide = FindFont(LUI_FONT_WIDE, u16Key);
    const LuiFontRow *pstNarrow = nullptr;
    u32 u32Unit = kFontWidth(u16Key);
    // If a wide font has this key, the key names the full-width glyph and a cell is half of it: a
    // 12 x 12 key gives cells of 6 pixels and looks for a narrow font of 6 x 12. Otherwise the key
    // names the narrow font itself.
    if (pstWide != nullptr) {
        u32Unit /= 2;
        pstNarrow = FindFont(LUI_FONT_NARROW, LUI_FONT_KEY(kFontHeight(u16Key), kFontWidth(u16Key) / 2));
    } else {
        pstNarrow = FindFont(LUI_FONT_NARROW, u16Key);
    }
    if (u32Unit == 0) {
        return LUI_DISP_ERR_NO_FONT;
    }
    u32 u32Draw = u32Cells;
    u32 u32X = pstText->x;
    // Alignment matters only when space is left over. Four cells of 6 in 60 pixels leave 36: right
    // moves the text by 36, centre by 18, and an odd rest of 35 is rounded up to 18 as well. A
    // text that fills or exceeds the width starts at the left and is cut to whole cells, 50 / 6 =
    // 8.
    if (u32Unit * u32Cells < pstText->w) {
        const u32 u32Free = pstText->w - u32Unit * u32Cells;
        switch (pstStyle->u8Flags >> 3) {
        case LUI_ALIGN_LEFT:
            break;
        case LUI_ALIGN_RIGHT:
            u32X += u32Free;
            break;
        case LUI_ALIGN_CENTRE:
            u32X += ((u32Free + 1u) & ~1u) / 2u;
            break;
        default:
            return LUI_DISP_ERR_ALIGN;
        }
    } else {
        u32Draw = pstText->w / u32Unit;
    }
    const u8 u8FontH = kFontHeight(u16Key);
    // A rectangle lower than the font is raised to it, which keeps the subtraction below from
    // going negative; the cell then follows the text.
    if (pstText->h < u8FontH) {
        pstText->h = u8FontH;
    }
    const u32 u32Y = pstText->y + (pstText->h - u8FontH) / 2u;
    if (pstCell->h < pstText->h) {
        pstCell->h = pstText->h;
    }
    /* Raised to the font height, a rectangle near the bottom may reach past
     * the screen: only its part on the screen is printed, never a pixel
     * outside the panel. */
    if (pstCell->x >= m_u16Width || pstCell->y >= m_u16Height || pstCell->w == 0 || pstCell->h == 0) {
        return LUI_DISP_ERR_RECT;
    }
    // Clipping works on a copy, so the caller's cell keeps its raised height. A cell at row 60
    // with height 12 on a panel of 64 rows is printed with 4.
    LuiRect stPrint = *pstCell;
    stPrint.w = static_cast<u16>((stPrint.x + stPrint.w > m_u16Width) ? m_u16Width - stPrint.x : stPrint.w);
    stPrint.h = static_cast<u16>((stPrint.y + stPrint.h > m_u16Height) ? m_u16Height - stPrint.y : stPrint.h);
    const u32 u32RowBytes = (stPrint.w + 7u) / 8u;
    u8 *pu8 = AllocBitmap(u32RowBytes * stPrint.h);
    if (pu8 == nullptr) {
        return LUI_DISP_ERR_MEMORY;
    }
    const u8 u8Inverted = (pstStyle->u8Foreground == 0xFF && pstStyle->u8Background == 0) ? 1 : 0;
    // An empty text still prints the blank cell and so erases what was there, but the result is
    // LUI_DISP_ERR_EMPTY and not 0.
    if (pszText == nullptr || pszText[0] == '\0') {
        (void)Print(&stPrint, u8Inverted, pu8);
        FreeBitmap(pu8);
        return LUI_DISP_ERR_EMPTY;
    }
    const char *psz = pszText;
    u32 u32Done = 0;
    // Counts cells, not characters. A wide character that begins in the last free cell is still
    // drawn, and its pixels outside the printed area are dropped below. A broken text has u32Draw
    // = 0 and does not enter the loop, so the decoder moves on at each turn.
    while (u32Done < u32Draw && *psz != '\0') {
        const u32 u32Cp = DecodeUtf8(&psz);
        const u8 u8Units = GetCharWidth(u32Cp);
        const LuiFontRow *pstFont = (u8Units == 2) ? pstWide : pstNarrow;
        // A missing font or glyph gives up the whole text: nothing has been printed yet, so the
        // screen keeps its old content.
        if (pstFont == nullptr) {
            FreeBitmap(pu8);
            return (u8Units == 2) ? LUI_DISP_ERR_NO_GLYPH : LUI_DISP_ERR_NO_FONT;
        }
        const u8 *pu8Glyph = LUI_FindGlyph(pstFont, u32Cp);
        if (pu8Glyph == nullptr) {
            FreeBitmap(pu8);
            return LUI_DISP_ERR_NO_GLYPH;
        }
        const u32 u32GlyphW = kFontWidth(pstFont->u16FontKey);
        const u32 u32GlyphH = kFontHeight(pstFont->u16FontKey);
        const u32 u32GlyphRow = (u32GlyphW + 7u) / 8u;
        for (u32 r = 0; r < u32GlyphH; ++r) {
            for (u32 c = 0; c < u32GlyphW; ++c) {
                // Glyph records use the opposite sense of the bitmap: a 1 bit is ink here, and
                // SetInk turns it into a 0.
                if ((pu8Glyph[r * u32GlyphRow + c / 8] & (0x80u >> (c % 8))) == 0) {
                    continue;
                }
                const u32 px = u32X + c;
                const u32 py = u32Y + r;
                // SetInk does not check its position, so this test is what keeps the writes inside
                // the bitmap.
                if (px < stPrint.x || py < stPrint.y || px >= stPrint.x + stPrint.w ||
                    py >= stPrint.y + stPrint.h) {
                    continue;
                }
                SetInk(pu8, u32RowBytes, px - stPrint.x, py - stPrint.y);
            }
        }
        u32X += u32GlyphW;
        u32Done += u8Units;
    }
    const u16 u16Ret = Print(&stPrint, u8Inverted, pu8);
    FreeBitmap(pu8);
    return u16Ret;
}

/* ---- common texts ---- */

u16 LUI_RegisterCommonTextTable(const LuiTextRow *pstTable, u16 u16Rows, u8 u8Languages)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    // The table must have as many languages as the display, so SetLanguageList has to come first.
    // A null table with the right count returns 0 and leaves the registered one in place.
    if (pDisplay == nullptr || u8Languages != pDisplay->GetLanguageCount()) {
        return 1;
    }
    if (pstTable != nullptr) {
        g_pstCommonTexts = pstTable;
        g_u16CommonTextRows = u16Rows;
    }
    return 0;
}

const char *LUI_GetCommonText(u32 u32Id)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (g_pstCommonTexts == nullptr || pDisplay == nullptr) {
        return nullptr;
    }
    u8 u8Language = 0;
    pDisplay->GetCurrentLanguage(&u8Language);
    for (u16 i = 0; i < g_u16CommonTextRows; ++i) {
        if (g_pstCommonTexts[i].u32Id == u32Id) {
            return (u8Language < LUI_LANGUAGES && g_pstCommonTexts[i].ppszTexts != nullptr)
                       ? g_pstCommonTexts[i].ppszTexts[u8Language]
                       : nullptr;
        }
    }
    // An unknown id gives a blank that can be drawn. Null is returned when there is no table or
    // display, or when the row found has no texts for the language. If an id occurs twice, the
    // first row counts.
    return " ";
}

/* ---- scroll bars and signal bars ---- */

void LUI_DrawScrollBarEx(u16 u16Position, u16 u16Total, u16 u16Thumb, u8 u8BelowTitle)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || u16Total == 0) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u32 u32W = stM.u16Width;
    const u32 u32H = stM.u16Height;
    // Also ends the call when GetMetrics filled in nothing, as the size is then still 0.
    if (u32W < 5 || u32H < 8) {
        return;
    }
    const u32 u32Pitch = (stM.u16FontKey >> 8) + static_cast<u32>(pDisplay->GetLineGap());
    // Below a title the bar starts one line further down. With 64 rows and a pitch of 13 the upper
    // arrow takes rows 13 to 15, the track 16 to 60 and the lower arrow 61 to 63.
    const u32 u32Top = (u8BelowTitle == 1) ? u32Pitch : 0;
    if (u32Top + 6 > u32H) {
        return;
    }
    const LuiCornerRect stClear = {static_cast<u16>(u32W - 5), static_cast<u16>(u32Top + 3), static_cast<u16>(u32W - 1),
                                   static_cast<u16>(u32H - 4)};
    (void)pDisplay->ClearRect(&stClear);
    // Clear bits are ink: the rows 0xDF, 0x8F and 0x07 have 1, 3 and 5 dark pixels in the five
    // columns used.
    static const u8 kUp[3] = {0xDF, 0x8F, 0x07};
    static const u8 kDown[3] = {0x07, 0x8F, 0xDF};
    const LuiRect stUp = {static_cast<u16>(u32W - 5), static_cast<u16>(u32Top), 5, 3};
    const LuiRect stDown = {static_cast<u16>(u32W - 5), static_cast<u16>(u32H - 3), 5, 3};
    (void)pDisplay->WriteRect(&stUp, 0, kUp);
    (void)pDisplay->WriteRect(&stDown, 0, kDown);
    const u32 u32Span = u32H - u32Top - 6;
    const u16 u16Scaled = static_cast<u16>(u16Position * u32Span);
    // Position 5 of 10 on a track of 45 rows gives 225 / 10 = 22, so the thumb starts at row 16 +
    // 22 = 38. A thumb of 3 adds 135 / 10 = 13 and ends at row 51. The total was checked above and
    // is not 0.
    u32 u32Start = u32Top + 3 + static_cast<u32>(static_cast<float>(u16Scaled) / static_cast<float>(u16Total));
    u32 u32End = 0;
    if (u32Start + 1 < u32H - 4) {
        const u32 u32Len = static_cast<u32>(static_cast<float>(u16Thumb * u32Span) / static_cast<float>(u16Total));
        u32End = (u32Len > 1) ? u32Start + u32Len : u32Start + 1;
    } else {
        // Too close to the end for a thumb of its own length: the last two rows of the track are
        // used, so that it stays visible.
        u32Start = u32H - 5;
        u32End = u32H - 4;
    }
    const LuiCornerRect stThumb = {static_cast<u16>(u32W - 4), static_cast<u16>(u32Start), static_cast<u16>(u32W - 4),
                                   static_cast<u16>(u32End)};
    // Three pixels thick from column width - 4, which leaves one blank column of the bar on either
    // side.
    const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 3};
    (void)pDisplay->DrawLine(&stThumb, &stLine);
}

// The first parameter is ignored. The thumb stands for one entry out of the total.
void LUI_DrawScrollBar(u16, u16 u16Position, u16 u16Total, u8 u8BelowTitle)
{
    LUI_DrawScrollBarEx(u16Position, u16Total, 1, u8BelowTitle);
}

void LUI_DrawPageScrollBar(u16, u16 u16Position, u16 u16Total)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    // The thumb stands for one page, that is the lines of the screen without the title line; the
    // bar starts below that title.
    LUI_DrawScrollBarEx(u16Position, u16Total, static_cast<u16>((stM.u16Lines > 0) ? stM.u16Lines - 1 : 0), 1);
}

u16 LUI_DrawSignalBars(u32 u32Value, u32 u32Max, u32 u32Min, const LuiRect *pstRect, u8 u8Placement)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (u32Min >= u32Max) {
        return 1;
    }
    if (pDisplay == nullptr || pstRect == nullptr || pstRect->h == 0 || pstRect->w == 0) {
        return LUI_DISP_ERR_RECT;
    }
    const u32 u32H = pstRect->h;
    // Bar heights are rounded fractions of the rectangle: a height of 12 gives 5, 6, 8, 10 and 12.
    const u32 au32Bar[5] = {static_cast<u32>(0.4 * u32H + 0.5), static_cast<u32>(0.5 * u32H + 0.5),
                            static_cast<u32>(0.65 * u32H + 0.5), static_cast<u32>(0.8 * u32H + 0.5), u32H};
    // The pitch includes one blank column between bars: height 12 gives a pitch of 5, bars 4 wide
    // and a minimum width of 25.
    const u32 u32Pitch = u32H / 3 + 1;
    if (pstRect->w < 5 * u32Pitch) {
        return LUI_DISP_ERR_BEYOND;
    }
    const LuiCornerRect stClear = {pstRect->x, pstRect->y, static_cast<u16>(pstRect->x + pstRect->w - 1),
                                   static_cast<u16>(pstRect->y + pstRect->h - 1)};
    (void)pDisplay->ClearRect(&stClear);
    u32 u32Left = pstRect->x;
    // Placement 1 centres the bars, 2 puts them at the right, any other value at the left.
    if (u8Placement == 1) {
        u32Left += (pstRect->w - 5 * u32Pitch) / 2;
    } else if (u8Placement == 2) {
        u32Left += pstRect->w - 5 * u32Pitch;
    }
    // Whole-number steps: for 0 to 100 the step is 20, and a value of 40 fills bars 0, 1 and 2. A
    // range below 5 gives a step of 0, so all bars fill once the value reaches the minimum.
    const u32 u32Step = (u32Max - u32Min) / 5;
    const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
    u16 u16Sum = 0;
    for (u32 i = 0; i < 5; ++i) {
        const u16 x0 = static_cast<u16>(u32Left + i * u32Pitch);
        const u16 x1 = static_cast<u16>(x0 + u32Pitch - 2);
        const u16 y1 = static_cast<u16>(pstRect->y + u32H - 1);
        /* lo + i x step - 1 < v, in signed terms: a minimum of 0 lets bar 0 fill at any value */
        const bool bFilled = static_cast<s64>(u32Min) + static_cast<s64>(i * u32Step) - 1 < static_cast<s64>(u32Value);
        // An unfilled bar is a box of two rows at the base, the least DrawBox accepts with a
        // thickness of 1; it works only because no fill is asked for.
        const LuiCornerRect stBox = {x0, static_cast<u16>(bFilled ? pstRect->y + u32H - au32Bar[i] : pstRect->y + u32H - 2),
                                     x1, y1};
        const LuiFillStyle stFill = {static_cast<u8>(bFilled ? 1 : 0), 0};
        // The results are added up: 0 means that all five bars were drawn, while another sum tells
        // only that some failed and is not itself an error code.
        u16Sum = static_cast<u16>(u16Sum + pDisplay->DrawBox(&stBox, &stLine, &stFill));
    }
    return u16Sum;
}
