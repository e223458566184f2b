/*
 * The drawing layer of the LCD: points, lines, boxes, bitmaps, clearing and
 * UTF-8 text in two bitmap fonts (a narrow one of one character cell and a
 * wide one of two), chosen by the East Asian Width of each code point and by
 * the current language. It sits on the LCD driver; a bitmap has rows of
 * ceil(width / 8) bytes, the most significant bit leftmost, a set bit blank
 * and a cleared bit ink. It also holds the common texts, the scroll bars and
 * the five-bar level meter that menus draw. Called from "LUI_TASK" and, at
 * start-up, from the start-up sequence; no task and no lock of its own.
 */
#ifndef LUI_DISPLAY_H
#define LUI_DISPLAY_H

#include "lui_types.h"

class CIvraLuiDisplayBase {
public:
    virtual u16 Init() = 0;
    virtual u16 RegisterFont(const LuiFontRow *pstFont) = 0;
    virtual u16 SetLanguageList(u16 u16Count, const LuiLanguageRow *pstTable) = 0;
    virtual u16 SetLanguage(u8 u8Index) = 0;
    virtual u16 DrawPoint(const LuiPoint *pstPoint, u8 u8Colour) = 0;
    virtual u16 DrawLine(const LuiCornerRect *pstLine, const LuiLineStyle *pstStyle) = 0;
    virtual u16 DrawBox(const LuiCornerRect *pstBox, const LuiLineStyle *pstLine, const LuiFillStyle *pstFill) = 0;
    virtual u16 DrawTextInRect(LuiRect *pstRect, LuiTextStyle *pstStyle, const char *pszText) = 0;
    virtual u16 WriteRect(const LuiRect *pstRect, u8 u8Inverted, const u8 *pu8Bitmap) = 0;
    virtual u16 ClearRect(const LuiCornerRect *pstRect) = 0;
    virtual i32 ClearScreen() = 0;
    virtual void GetMetrics(u8 u8LineGap, LuiScreenMetrics *pstMetrics) = 0;
    virtual u32 DecodeUtf8(const char **ppszCursor) = 0;
    virtual u8 GetCharWidth(u32 u32CodePoint) = 0;
    virtual u32 GetTextCells(const char *pszText) = 0;
    virtual u8 GetLineGap() = 0;
    virtual u16 SetLineGap(u8 u8Gap) = 0;

protected:
    ~CIvraLuiDisplayBase() = default;
};

#define LUI_FONT_KINDS 3u
#define LUI_FONT_SLOTS 3u
#define LUI_DEFAULT_LINE_GAP 4u

class CLuiDisplay : public CIvraLuiDisplayBase {
public:
    static CLuiDisplay *GetInstance();

    u16 Init() override;
    u16 RegisterFont(const LuiFontRow *pstFont) override;
    u16 SetLanguageList(u16 u16Count, const LuiLanguageRow *pstTable) override;
    u16 SetLanguage(u8 u8Index) override;
    u16 DrawPoint(const LuiPoint *pstPoint, u8 u8Colour) override;
    u16 DrawLine(const LuiCornerRect *pstLine, const LuiLineStyle *pstStyle) override;
    u16 DrawBox(const LuiCornerRect *pstBox, const LuiLineStyle *pstLine, const LuiFillStyle *pstFill) override;
    u16 DrawTextInRect(LuiRect *pstRect, LuiTextStyle *pstStyle, const char *pszText) override;
    u16 WriteRect(const LuiRect *pstRect, u8 u8Inverted, const u8 *pu8Bitmap) override;
    u16 ClearRect(const LuiCornerRect *pstRect) override;
    i32 ClearScreen() override;
    void GetMetrics(u8 u8LineGap, LuiScreenMetrics *pstMetrics) override;
    u32 DecodeUtf8(const char **ppszCursor) override;
    u8 GetCharWidth(u32 u32CodePoint) override;
    u32 GetTextCells(const char *pszText) override;
    u8 GetLineGap() override { return m_u8LineGap; }
    u16 SetLineGap(u8 u8Gap) override;
    /* The cell rectangle, the text rectangle (both may be raised to the font height), style, text. */
    virtual u16 DrawText(LuiRect *pstCell, LuiRect *pstText, LuiTextStyle *pstStyle, const char *pszText);

    void GetScreenSize(u16 *pu16Width, u16 *pu16Height) const;
    void GetCurrentLanguage(u8 *pu8Index) const { *pu8Index = m_u8Language; }
    u16 GetLanguageCount() const { return m_u16Languages; }
    u32 MemHandle() const { return m_u32Handle; }
    /* Tests: as constructed, the language list freed. */
    void ResetForTest();

private:
    explicit CLuiDisplay(u32 u32Handle);
    void Reset();
    const LuiLanguageRow *CurrentLanguageRow() const;
    const LuiFontRow *FindFont(u8 u8Kind, u16 u16Key) const;
    u8 *AllocBitmap(u32 u32Size);
    void FreeBitmap(u8 *pu8Bitmap);
    u16 Print(const LuiRect *pstRect, u8 u8Inverted, const u8 *pu8Bitmap);

    u8 m_u8Language = 0;
    u16 m_u16DevId = 0;
    u16 m_u16Width = 0;
    u16 m_u16Height = 0;
    LuiFontRow m_astFonts[LUI_FONT_KINDS][LUI_FONT_SLOTS] = {};
    u16 m_u16Languages = 0;
    LuiLanguageRow *m_pstLanguages = nullptr;
    u8 m_u8LineGap = LUI_DEFAULT_LINE_GAP;
    u32 m_u32Handle = 0;
};

CIvraLuiDisplayBase *IvraGetLuiDisplayInstance(void);

/* Where a glyph of a code point is found in a font: by bisection over its
 * records (3-byte big-endian code point, then the glyph); null when absent. */
const u8 *LUI_FindGlyph(const LuiFontRow *pstFont, u32 u32CodePoint);

/* The common-text table: 1 when the language count differs from the display's. */
u16 LUI_RegisterCommonTextTable(const LuiTextRow *pstTable, u16 u16Rows, u8 u8Languages);
/* The text of an id in the current language: null before registration or
 * where the row has none, a single blank for an id not in the table. */
const char *LUI_GetCommonText(u32 u32Id);

void LUI_DrawScrollBarEx(u16 u16Position, u16 u16Total, u16 u16Thumb, u8 u8BelowTitle);
void LUI_DrawScrollBar(u16 u16Ignored, u16 u16Position, u16 u16Total, u8 u8BelowTitle);
void LUI_DrawPageScrollBar(u16 u16Ignored, u16 u16Position, u16 u16Total);
/* Five bars for a value between minimum and maximum; placement 0 left, 1 centre, 2 right. */
u16 LUI_DrawSignalBars(u32 u32Value, u32 u32Max, u32 u32Min, const LuiRect *pstRect, u8 u8Placement);

/* The East Asian Wide and Fullwidth ranges (39) and the Ambiguous ones (169). */
typedef struct {
    u32 u32First;
    u32 u32Last;
} LuiCodeRange;
extern const LuiCodeRange g_astLuiWideRanges[];
extern const u32 g_u32LuiWideRangeCount;
extern const LuiCodeRange g_astLuiAmbiguousRanges[];
extern const u32 g_u32LuiAmbiguousRangeCount;
/* 1 when the code point lies in one of the sorted ranges (bisection). */
u8 LUI_InRanges(const LuiCodeRange *pstRanges, u32 u32Count, u32 u32CodePoint);

#endif
