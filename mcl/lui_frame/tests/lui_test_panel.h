/*
 * Test support: the frame of lui_test_support.h on a panel that keeps what
 * the display prints (128 x 48 pixels, the driver's inverted format
 * honoured) and a test font whose glyphs spell their character: column 0 of
 * a glyph holds a mark in row 0 and the character's seven bits in rows 1..7,
 * column 5 is never ink. A cell read back at its top-left corner gives the
 * character and whether it was drawn inverted, so a test checks both what an
 * item shows and where.
 */
#ifndef LUI_TEST_PANEL_H
#define LUI_TEST_PANEL_H

#include <string>
#include <utility>
#include <vector>

#include "lui_test_support.h"

namespace luitest {

constexpr int kPanelW = 160;   /* the image; the panel reports PanelWidth() */
constexpr int kPanelH = 48;
constexpr int kGlyphW = 6;
constexpr int kGlyphH = 12;

struct PanelImage {
    bool ink[kPanelH][kPanelW] = {};
    u32 u32Format = 0;
    int iPrints = 0;
};
inline PanelImage &Image()
{
    static PanelImage s_image;
    return s_image;
}

/* The width the panel reports to the display's start (128 unless a test asks for another). */
inline u32 &PanelWidth()
{
    static u32 s_u32Width = 128;
    return s_u32Width;
}

inline i32 PanelCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    if (u8Cmd == DRV_LCD_SIZE && pu32Arg != nullptr) {
        *pu32Arg = (static_cast<u32>(kPanelH) << 16) | PanelWidth();
    } else if (u8Cmd == DRV_LCD_FORMAT && pu32Arg != nullptr) {
        Image().u32Format = *pu32Arg;
    } else if (u8Cmd == DRV_LCD_REFRESH) {
        const u32 u32Format = Image().u32Format;
        Image() = PanelImage{};
        Image().u32Format = u32Format;
    }
    return 0;
}
/* The display's bitmap: a set bit blank, a cleared one ink; the inverted format swaps them. */
inline i32 PanelPrint(u16, u16 x, u16 y, u16 w, u16 h, const u8 *pu8Bitmap)
{
    const u32 u32Row = (w + 7u) / 8u;
    for (u32 r = 0; r < h; ++r) {
        for (u32 c = 0; c < w; ++c) {
            const bool bBlank = (pu8Bitmap[r * u32Row + c / 8] & (0x80u >> (c % 8))) != 0;
            if (x + c < static_cast<u32>(kPanelW) && y + r < static_cast<u32>(kPanelH)) {
                Image().ink[y + r][x + c] = bBlank == (Image().u32Format == 1);
            }
        }
    }
    ++Image().iPrints;
    return 0;
}

/* Glyph records of the printable ASCII characters: 3-byte code point, 12 one-byte rows. */
inline const std::vector<u8> &TestGlyphs()
{
    static const std::vector<u8> s_glyphs = [] {
        std::vector<u8> v;
        for (u32 c = 0x20; c < 0x7F; ++c) {
            v.insert(v.end(), {0, 0, static_cast<u8>(c)});
            v.push_back(0x80);
            for (int r = 1; r < kGlyphH; ++r) {
                v.push_back((r <= 7 && (c & (1u << (r - 1))) != 0) ? 0x80 : 0x00);
            }
        }
        return v;
    }();
    return s_glyphs;
}

/* A cell read back: its character (0 when no glyph starts there) and whether it was inverted. */
struct Cell {
    char c;
    bool bInverted;
};
inline Cell CellAt(int x, int y)
{
    if (x < 0 || y < 0 || x + kGlyphW > kPanelW || y + kGlyphH > kPanelH) {
        return {0, false};
    }
    const auto &ink = Image().ink;
    const bool bBack = ink[y][x + 5];
    if (ink[y][x] == bBack) {
        return {0, bBack};
    }
    u32 u32Code = 0;
    for (int r = 1; r <= 7; ++r) {
        u32Code |= (ink[y + r][x] != bBack) ? (1u << (r - 1)) : 0u;
    }
    return {static_cast<char>(u32Code), bBack};
}
/* n cells from (x, y): their characters ('?' where none starts). */
inline std::string TextAt(int x, int y, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        const char c = CellAt(x + i * kGlyphW, y).c;
        s.push_back((c != 0) ? c : '?');
    }
    return s;
}
/* The same cells' inversion: '#' inverted, '.' normal. */
inline std::string InversionAt(int x, int y, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(CellAt(x + i * kGlyphW, y).bInverted ? '#' : '.');
    }
    return s;
}
/* The pitch of a text line with the display's default line gap. */
constexpr int kLinePitch = kGlyphH + 4;
/* The text of screen line n (0 the title) at the default line gap, from its first character to
 * the first cell that holds none; "" for a line without text. */
inline std::string ScreenRowText(int iLine)
{
    for (int dy = 0; dy <= kLinePitch - kGlyphH; ++dy) {
        const int y = iLine * kLinePitch + dy;
        for (int x = 0; x + kGlyphW <= kPanelW; ++x) {
            const char c = CellAt(x, y).c;
            if (c >= 0x20 && c < 0x7F) {
                std::string s;
                for (int at = x; at + kGlyphW <= kPanelW; at += kGlyphW) {
                    const char d = CellAt(at, y).c;
                    if (d < 0x20 || d >= 0x7F) {
                        break;
                    }
                    s.push_back(d);
                }
                return s;
            }
        }
    }
    return "";
}
/* Whether screen line n is drawn inverted (the cursor's), read at its left edge. */
inline bool RowInverted(int iLine) { return Image().ink[iLine * kLinePitch + 1][1]; }

/* Pixels of ink in a corner rectangle. */
inline int InkIn(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1 && y < kPanelH; ++y) {
        for (int x = x0; x <= x1 && x < kPanelW; ++x) {
            n += Image().ink[y][x] ? 1 : 0;
        }
    }
    return n;
}

/* The contrast values the LCD was given, in order; a refusal while the failing command is the
 * contrast's. */
inline std::vector<u32> &Applied()
{
    static std::vector<u32> s_applied;
    return s_applied;
}
inline i32 RecordingCtl(u16 u16Dev, u8 u8Cmd, u32 *pu32Arg)
{
    if (u8Cmd == DRV_LCD_CONTRAST && pu32Arg != nullptr) {
        Applied().push_back(*pu32Arg);
        if (Dev().iFailingCmd == DRV_LCD_CONTRAST) {
            return -1;
        }
    }
    return PanelCtl(u16Dev, u8Cmd, pu32Arg);
}

/* The relay writes of the runtime, in order. */
inline std::vector<std::pair<u16, u8>> &Writes()
{
    static std::vector<std::pair<u16, u8>> s_writes;
    return s_writes;
}
inline i32 RecordWrite(u16 u16Relay, u8 u8State)
{
    Writes().push_back({u16Relay, u8State});
    return 0;
}

/* The restores with restart asked for, as "<module> <user>". */
inline std::vector<std::string> &Resumes()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}
inline u16 RecordResume(u16 u16Module, const char *pszUser)
{
    Resumes().push_back(std::to_string(u16Module) + " " + pszUser);
    return 0;
}

/* The frame on the recording panel, the display started with the test font (one language). */
class PanelTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        const DrvLcdHook stLcd = {LcdInit, PanelCtl, PanelPrint, LcdRead};
        ASSERT_EQ(0, DRV_LcdAddHook(&stLcd));
        StartDisplay(128);
    }
    void TearDown() override
    {
        PanelWidth() = 128;
        FrameTest::TearDown();
    }
    /* The display started anew on a panel of that width, blank. */
    void StartDisplay(u32 u32Width)
    {
        PanelWidth() = u32Width;
        Image() = PanelImage{};
        m_pDisplay = CLuiDisplay::GetInstance();
        ASSERT_NE(nullptr, m_pDisplay);
        ASSERT_EQ(0u, m_pDisplay->Init());
        m_stFont = {LUI_FONT_NARROW, 0, LUI_FONT_6X12, static_cast<u16>(TestGlyphs().size() / 15), 0,
                    TestGlyphs().data()};
        ASSERT_EQ(0u, m_pDisplay->RegisterFont(&m_stFont));
        static const LuiLanguageRow kLanguage[] = {{0, 1, LUI_FONT_6X12}};
        ASSERT_EQ(0u, m_pDisplay->SetLanguageList(1, kLanguage));
        ASSERT_EQ(0u, m_pDisplay->SetLanguage(0));
        (void)m_pDisplay->ClearScreen();
    }
    CLuiDisplay *m_pDisplay = nullptr;
    LuiFontRow m_stFont = {};
};

}  // namespace luitest

#endif
