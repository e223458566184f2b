/*
 * Test support of the LCD's end-to-end tests: text read from the panel's
 * picture (one byte per pixel of 128 x 48, 0 dark) glyph by glyph in the
 * unit's 6 x 12 narrow font, dark on light or light on dark (the cursor's
 * row), whatever the menu set's row layout; a title row compares its first
 * 10 glyph rows.
 */
#ifndef LCD_GLYPH_TEXT_H
#define LCD_GLYPH_TEXT_H

#include <algorithm>
#include <string>
#include <vector>

#include "ivra_lui_texts.h"

namespace lcdglyphs {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;
constexpr unsigned kGlyphW = 6;
constexpr unsigned kGlyphH = 12;
constexpr unsigned kTitleRows = 10;   /* the four-line title row: font height + 0 - 2 */

inline const u8 *Glyph(char c)
{
    const LuiFontRow &stFont = g_astLuiFonts[0];
    for (u16 i = 0; i < stFont.u16Glyphs; ++i) {
        const u8 *pu8 = stFont.pu8Records + i * (3 + kGlyphH);
        if (pu8[0] == 0 && pu8[1] == 0 && pu8[2] == static_cast<u8>(c)) {
            return pu8 + 3;
        }
    }
    return nullptr;
}

/* Whether the picture (one byte per pixel, 0 dark) shows the text with its top between y0 and y1,
 * comparing the glyphs' first `rows` rows; *pbInverse: light on dark (the cursor's row). */
inline bool ShowsText(const std::string &picture, const std::string &text, unsigned y0 = 0, unsigned y1 = kHeight,
               bool *pbInverse = nullptr, unsigned rows = kTitleRows)
{
    if (picture.size() != kWidth * kHeight || text.empty() || text.size() * kGlyphW > kWidth) {
        return false;
    }
    std::vector<const u8 *> glyphs;
    for (char c : text) {
        glyphs.push_back(Glyph(c));
        if (glyphs.back() == nullptr) {
            return false;
        }
    }
    const unsigned uW = static_cast<unsigned>(text.size()) * kGlyphW;
    /* plain pointers: the tests poll the panel with these reads and build without optimisation, where every
     * element access of a string or vector is a call */
    const char *pPicture = picture.data();
    const u8 *const *ppGlyphs = glyphs.data();
    for (unsigned y = y0; y < y1 && y + rows <= kHeight; ++y) {
        for (unsigned x = 0; x + uW <= kWidth; ++x) {
            for (int inv = 0; inv < 2; ++inv) {
                bool bSame = true;
                for (unsigned gy = 0; gy < rows && bSame; ++gy) {
                    for (unsigned gx = 0; gx < uW && bSame; ++gx) {
                        const bool bInk = ((ppGlyphs[gx / kGlyphW][gy] >> (7 - gx % kGlyphW)) & 1) != 0;
                        bSame = (pPicture[(y + gy) * kWidth + x + gx] == '\0') == (bInk != (inv != 0));
                    }
                }
                if (bSame) {
                    if (pbInverse != nullptr) {
                        *pbInverse = inv != 0;
                    }
                    return true;
                }
            }
        }
    }
    return false;
}

/* The text with its top between y0 and y1, drawn as the cursor's (light on dark). */
inline bool CursorShows(const std::string &picture, const std::string &text, unsigned y0 = 0, unsigned y1 = kHeight)
{
    bool bInverse = false;
    return ShowsText(picture, text, y0, y1, &bInverse) && bInverse;
}

/* A glyph ReadText can find: one with ink in the rows a title row compares
 * (a space or '_' has none), printable ASCII; its rows as 6-bit patterns,
 * the leftmost column the highest bit. */
struct InkedGlyph {
    char c;
    u8 au8Rows[kGlyphH];
};

/* The font's inked glyphs by their first row's pattern, each list in the font's order. */
inline const std::vector<std::vector<InkedGlyph>> &GlyphsByFirstRow()
{
    static const std::vector<std::vector<InkedGlyph>> byRow = [] {
        std::vector<std::vector<InkedGlyph>> rows(64);
        const LuiFontRow &stFont = g_astLuiFonts[0];
        for (u16 i = 0; i < stFont.u16Glyphs; ++i) {
            const u8 *pu8 = stFont.pu8Records + i * (3 + kGlyphH);
            bool bInked = false;
            for (unsigned gy = 0; gy < kTitleRows; ++gy) {
                bInked = bInked || (pu8[3 + gy] & 0xFC) != 0;
            }
            if (pu8[0] != 0 || pu8[1] != 0 || pu8[2] <= ' ' || pu8[2] > '~' || !bInked) {
                continue;
            }
            InkedGlyph stGlyph{static_cast<char>(pu8[2]), {}};
            for (unsigned gy = 0; gy < kGlyphH; ++gy) {
                stGlyph.au8Rows[gy] = static_cast<u8>(pu8[3 + gy] >> 2);
            }
            rows[stGlyph.au8Rows[0]].push_back(stGlyph);
        }
        return rows;
    }();
    return byRow;
}

/* The text drawn with its top in the picture's rows [y0, y1), at the row offset where the most glyphs are read:
 * each glyph matched whole in its cell (6 x 12, the title row's 6 x 10, cut at the panel's foot), dark on light
 * or light on dark; a gap of a glyph's width or more between two glyphs is read as one space. Empty when
 * nothing is drawn there. */
inline std::string ReadText(const std::string &picture, unsigned y0, unsigned y1)
{
    if (picture.size() != kWidth * kHeight) {
        return std::string();
    }
    constexpr unsigned kCells = kWidth - kGlyphW + 1;
    /* the rows a glyph whose top is in [y0, y1) can cover */
    const unsigned uTopEnd = std::min(y1, kHeight - kTitleRows + 1);
    if (y0 >= uTopEnd) {
        return std::string();
    }
    const unsigned uRowEnd = std::min(kHeight, uTopEnd - 1 + kGlyphH);
    /* the dark pixels of every 6-pixel cell of those rows, as the glyphs' rows are kept (plain pointers, as in
     * ShowsText) */
    const char *pPicture = picture.data();
    std::vector<u8> dark(kHeight * kCells, 0);
    u8 *pDark = dark.data();
    for (unsigned y = y0; y < uRowEnd; ++y) {
        for (unsigned x = 0; x < kCells; ++x) {
            u8 u8Bits = 0;
            for (unsigned gx = 0; gx < kGlyphW; ++gx) {
                u8Bits = static_cast<u8>((u8Bits << 1) | (pPicture[y * kWidth + x + gx] == '\0' ? 1 : 0));
            }
            pDark[y * kCells + x] = u8Bits;
        }
    }
    const std::vector<std::vector<InkedGlyph>> &byRow = GlyphsByFirstRow();
    std::string best;
    size_t uBestGlyphs = 0;
    for (unsigned y = y0; y < uTopEnd; ++y) {
        const unsigned rows = (y < kTitleRows) ? kTitleRows : std::min(kGlyphH, kHeight - y);
        for (int inv = 0; inv < 2; ++inv) {
            /* dark where the glyph has ink, or light there on the cursor's dark row */
            const u8 u8Flip = (inv != 0) ? 0x3F : 0x00;
            std::string text;
            unsigned uLastEnd = 0;
            for (unsigned x = 0; x < kCells;) {
                /* every glyph it can find has ink in the rows it compares: a cell without any is passed at once */
                bool bInk = false;
                for (unsigned gy = 0; gy < rows && !bInk; ++gy) {
                    bInk = (pDark[(y + gy) * kCells + x] ^ u8Flip) != 0;
                }
                if (!bInk) {
                    ++x;
                    continue;
                }
                char cFound = '\0';
                const std::vector<InkedGlyph> &candidates = byRow[pDark[y * kCells + x] ^ u8Flip];
                const InkedGlyph *pCandidates = candidates.data();
                const size_t uCandidates = candidates.size();
                for (size_t i = 0; i < uCandidates; ++i) {
                    const InkedGlyph &stGlyph = pCandidates[i];
                    unsigned gy = 1;
                    while (gy < rows && (pDark[(y + gy) * kCells + x] ^ u8Flip) == stGlyph.au8Rows[gy]) {
                        ++gy;
                    }
                    if (gy == rows) {
                        cFound = stGlyph.c;
                        break;
                    }
                }
                if (cFound == '\0') {
                    ++x;
                    continue;
                }
                if (!text.empty() && x >= uLastEnd + kGlyphW) {
                    text += ' ';
                }
                text += cFound;
                x += kGlyphW;
                uLastEnd = x;
            }
            const size_t uGlyphs = text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), ' '));
            if (uGlyphs > uBestGlyphs) {
                uBestGlyphs = uGlyphs;
                best = text;
            }
        }
    }
    return best;
}

}  // namespace lcdglyphs

#endif
