#!/usr/bin/env python3
"""Writes the LCD's font and character-width tables into the tree, run by hand
when a font's coverage or a text table changes (the tables are checked in):

  tools/lcdfont/make_lcd_tables.py [FONT_DIR]

FONT_DIR holds the PCF fonts (default /usr/share/fonts/X11/misc):
  6x12.pcf.gz  misc-fixed 6x12 of Debian's xfonts-base (public domain)
  f12.pcf.gz   efont-unicode f12 of Debian's xfonts-efont-unicode (BSD-3-Clause)
Both packages can be unpacked anywhere with apt-get download and dpkg-deb -x;
nothing needs to be installed.

Outputs:
  ivra_config/ivra_lui_fonts.cpp     the 6 x 12 font (221 glyphs) and the 12 x 12 font (754)
  mcl/lui_frame/lui_char_widths.cpp  the 39 wide and 169 ambiguous ranges of UAX #11
"""
import os
import re
import sys
import unicodedata

import pcf

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# The narrow font: ASCII, the Latin-1 letters and signs of French, Spanish,
# Portuguese, Italian and German, the Turkish letters, Cyrillic and the numero sign.
LATIN1 = [0xA0, 0xB0, 0xBA, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE,
          0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD9, 0xDA, 0xDC, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE7,
          0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF9, 0xFA,
          0xFB, 0xFC, 0xFF]
NARROW = (list(range(0x20, 0x80)) + LATIN1 + [0x11E, 0x11F, 0x130, 0x131, 0x15E, 0x15F, 0x178, 0x401] +
          list(range(0x410, 0x450)) + [0x451, 0x2116])
NARROW_COUNT = 221
WIDE_COUNT = 754
# Code points a font may lack: drawn blank.
BLANK_OK = {0x7F, 0xA0}

# The texts whose characters the wide font must hold: every text table of the unit.
TEXT_SOURCES = ["ivra_config/ivra_lui_texts.cpp", "ivra_config/ivra_product_tables.cpp"]

# East Asian Wide and Fullwidth ranges of the UAX #11 version the unit follows.
WIDE = [(0x1100, 0x115F), (0x11A3, 0x11A7), (0x11FA, 0x11FF), (0x2329, 0x232A), (0x2E80, 0x2E99),
        (0x2E9B, 0x2EF3), (0x2F00, 0x2FD5), (0x2FF0, 0x2FFB), (0x3000, 0x303E), (0x3041, 0x3096),
        (0x3099, 0x30FF), (0x3105, 0x312D), (0x3131, 0x318E), (0x3190, 0x31BA), (0x31C0, 0x31E3),
        (0x31F0, 0x321E), (0x3220, 0x3247), (0x3250, 0x32FE), (0x3300, 0x4DBF), (0x4E00, 0xA48C),
        (0xA490, 0xA4C6), (0xA960, 0xA97C), (0xAC00, 0xD7A3), (0xD7B0, 0xD7C6), (0xD7CB, 0xD7FB),
        (0xF900, 0xFAFF), (0xFE10, 0xFE19), (0xFE30, 0xFE52), (0xFE54, 0xFE66), (0xFE68, 0xFE6B),
        (0xFF01, 0xFF60), (0xFFE0, 0xFFE6), (0x1B000, 0x1B001), (0x1F200, 0x1F202), (0x1F210, 0x1F23A),
        (0x1F240, 0x1F248), (0x1F250, 0x1F251), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def ambiguous_ranges():
    """The Ambiguous ranges of the UAX #11 version of the wide list (6.x): Python's
    table with the characters that later versions made Wide (emoji presentation)
    back among them, without the private-use area, ending with U+1F170-U+1F19A."""
    later_wide = [(0x2614, 0x2615), (0x26BE, 0x26BE), (0x26C4, 0x26C5), (0x26D4, 0x26D4),
                  (0x26EA, 0x26EA), (0x26F2, 0x26F3), (0x26F5, 0x26F5), (0x26FA, 0x26FA), (0x26FD, 0x26FD),
                  (0x2757, 0x2757), (0x2B55, 0x2B55)]

    def amb(cp):
        if 0xE000 <= cp <= 0xF8FF:
            return False
        if 0x1F170 <= cp <= 0x1F19A:
            return True
        if cp > 0x1F169:
            return False
        if any(a <= cp <= b for a, b in later_wide):
            return True
        return unicodedata.east_asian_width(chr(cp)) == "A"

    out, start = [], None
    for cp in range(0, 0x1F1A0):
        if amb(cp) and start is None:
            start = cp
        elif not amb(cp) and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


AMBIGUOUS = ambiguous_ranges()


def in_ranges(ranges, cp):
    return any(a <= cp <= b for a, b in ranges)


def text_chars():
    chars = set()
    for rel in TEXT_SOURCES:
        src = open(os.path.join(TOP, rel), encoding="utf-8").read()
        for lit in re.findall(r'"((?:[^"\\\n]|\\.)*)"', src):
            raw = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), lit)
            try:
                text = raw.encode("latin-1").decode("utf-8") if "\\x" in lit else raw
            except (UnicodeDecodeError, UnicodeEncodeError):
                text = raw
            chars.update(ord(c) for c in text if ord(c) >= 0x80)
    return chars


def wide_set():
    """What texts shown while Chinese is selected draw from the wide font: their
    ideographs, their ambiguous letters and signs, the fullwidth brackets and
    comma; then common ideographs in GB 2312 order up to the font's size."""
    chars = {c for c in text_chars() if in_ranges(WIDE, c) or in_ranges(AMBIGUOUS, c)}
    chars |= {0xB0, 0xFF08, 0xFF09, 0xFF0C}
    for b1 in range(0xB0, 0xF8):
        for b2 in range(0xA1, 0xFF):
            if len(chars) >= WIDE_COUNT:
                return sorted(chars)
            try:
                chars.add(ord(bytes([b1, b2]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return sorted(chars)


def glyph_bytes(font, cp, width):
    if not font.has(cp):
        if cp not in BLANK_OK:
            sys.exit("U+%04X is not in the font" % cp)
        rows = [[0] * width for _ in range(12)]
    else:
        rows = font.glyph(cp, width)
    if len(rows) != 12:
        sys.exit("U+%04X: the font is %d rows high, not 12" % (cp, len(rows)))
    out = []
    for r in rows:
        for b in range(0, width, 8):
            v = 0
            for bit in range(8):
                if b + bit < width and r[b + bit]:
                    v |= 0x80 >> bit
            out.append(v)
    return out


def font_table(name, font, codes, width):
    lines = ["/* %d glyphs, %d x 12: code point (3 bytes, big-endian), then the rows. */" % (len(codes), width),
             "const u8 %s[] = {" % name]
    for cp in codes:
        data = [(cp >> 16) & 0xFF, (cp >> 8) & 0xFF, cp & 0xFF] + glyph_bytes(font, cp, width)
        shown = chr(cp) if cp >= 0x21 and cp != 0x7F and cp != 0x5C else "U+%04X" % cp
        lines.append("    %s,  /* %s */" % (", ".join("0x%02X" % v for v in data), shown))
    lines.append("};")
    return lines


def write(rel, lines):
    with open(os.path.join(TOP, rel), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", rel)


def main():
    font_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/X11/misc"
    narrow = pcf.Font(os.path.join(font_dir, "6x12.pcf.gz"))
    wide = pcf.Font(os.path.join(font_dir, "f12.pcf.gz"))
    codes = sorted(set(NARROW))
    assert len(codes) == NARROW_COUNT, len(codes)
    wide_codes = wide_set()
    assert len(wide_codes) == WIDE_COUNT, len(wide_codes)
    assert len(WIDE) == 39 and len(AMBIGUOUS) == 169, (len(WIDE), len(AMBIGUOUS))
    head = ["/*",
            " * The LCD's two fonts, written by tools/lcdfont/make_lcd_tables.py (do not edit):",
            " * the 6 x 12 glyphs from misc-fixed 6x12 (xfonts-base, public domain), the",
            " * 12 x 12 glyphs from efont-unicode f12 (xfonts-efont-unicode, BSD-3-Clause,",
            " * (c) 2000-2004 /efont/ The Electronic Font Open Laboratory).",
            " */",
            '#include "ivra_lui_fonts.h"',
            "",
            "namespace {",
            ""]
    body = font_table("kNarrowGlyphs", narrow, codes, 6) + [""] + font_table("kWideGlyphs", wide, wide_codes, 12)
    tail = ["", "}  // namespace", "",
            "const LuiFontRow g_astLuiFonts[IVRA_LUI_FONT_ROWS] = {",
            "    {LUI_FONT_NARROW, 0, LUI_FONT_6X12, %d, 0, kNarrowGlyphs}," % len(codes),
            "    {LUI_FONT_WIDE, 0, LUI_FONT_12X12, %d, 0, kWideGlyphs}," % len(wide_codes),
            "};"]
    write("ivra_config/ivra_lui_fonts.cpp", head + body + tail)
    widths = ["/*",
              " * The East Asian Width ranges of Unicode (UAX #11) that give a code point two",
              " * cells: Wide and Fullwidth always, Ambiguous in the languages that say so.",
              " * Written by tools/lcdfont/make_lcd_tables.py (do not edit).",
              " */",
              '#include "lui_display.h"',
              "",
              "const LuiCodeRange g_astLuiWideRanges[] = {"]
    widths += ["    {0x%05X, 0x%05X}," % r for r in WIDE]
    widths += ["};", "const u32 g_u32LuiWideRangeCount = sizeof(g_astLuiWideRanges) / sizeof(g_astLuiWideRanges[0]);",
               "", "const LuiCodeRange g_astLuiAmbiguousRanges[] = {"]
    widths += ["    {0x%05X, 0x%05X}," % r for r in AMBIGUOUS]
    widths += ["};",
               "const u32 g_u32LuiAmbiguousRangeCount = sizeof(g_astLuiAmbiguousRanges) / sizeof(g_astLuiAmbiguousRanges[0]);"]
    write("mcl/lui_frame/lui_char_widths.cpp", widths)


if __name__ == "__main__":
    main()
