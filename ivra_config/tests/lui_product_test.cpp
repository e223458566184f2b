/*
 * The product's LCD tables drawn by the display: table sizes, the common
 * texts' look-up, cell counts of the fonts' own widths, glyphs
 * on the screen as the font records hold them (narrow and wide, centred),
 * broken UTF-8, and the shape of the two menu trees.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <string>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_lcd.h"
#include "ivra_lui_menus.h"
#include "ivra_lui_texts.h"
#include "lui_display.h"
#include "text_pattern.h"

namespace {

/* The 128 x 48 screen as the LCD hook saw it: true for a dark pixel. */
std::array<std::array<bool, 128>, 48> &Screen()
{
    // One picture serves the hook and every case, and being static it outlives each of them, which
    // is why SetUp blanks it. The row comes first: index it as [y][x].
    static std::array<std::array<bool, 128>, 48> s_screen;
    return s_screen;
}
i32 LcdInit(u16) { return 0; }
// Answers the size request with both dimensions in one word, the height in the upper half and the
// width in the lower: 0x0030 is 48 and 0x0080 is 128. Other commands also return 0 but leave the
// argument as it was.
i32 LcdCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    if (u8Cmd == DRV_LCD_SIZE && pu32Arg != nullptr) {
        *pu32Arg = 0x00300080u;
    }
    return 0;
}
// Unpacks a printed block into Screen(). Pixels run from the top bit of each byte down, and a
// cleared bit is a dark pixel, so the stored flag is the inverse of the bit.
i32 LcdPrint(u16, u16 x, u16 y, u16 w, u16 h, const u8 *pu8)
{
    // Each row of the block starts on a fresh byte: a width of 6 takes 1 byte, 12 takes 2 and 128
    // takes 16. The stride comes from the full width even if columns are cut off at the right
    // edge, otherwise the later rows would be read from the wrong place.
    const u32 u32Row = (w + 7u) / 8u;
    // Whatever lies beyond row 47 or column 127 is dropped here, so a print over the edge cannot
    // write outside the array, but it leaves no trace for a test to see either.
    for (u32 r = 0; r < h && y + r < 48; ++r) {
        for (u32 c = 0; c < w && x + c < 128; ++c) {
            Screen()[y + r][x + c] = (pu8[r * u32Row + c / 8] & (0x80u >> (c % 8))) == 0;
        }
    }
    return 0;
}
i32 LcdRead(u16, u8 *, u32) { return 0; }

// Puts the hook between the display and the panel, so that a case draws through the real display
// code and then examines Screen() pixel by pixel. The display is a single shared instance; what a
// case registers or selects in it has to be undone in TearDown.
class LuiProductTest : public zevtest::BoardTest {
protected:
    // The hook goes in before the display's Init, so driver calls from there on meet the functions
    // above. Fonts, languages and common texts follow, since the cases draw and look up texts
    // without any further preparation. A failed ASSERT leaves this method at once, and the test
    // body is then not run.
    void SetUp() override
    {
        BoardTest::SetUp();
        // Light everywhere, so a dark pixel found later was printed by the case itself.
        for (auto &row : Screen()) {
            row.fill(false);
        }
        const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
        ASSERT_EQ(0, DRV_LcdAddHook(&stLcd));
        m_pDisplay = CLuiDisplay::GetInstance();
        ASSERT_NE(nullptr, m_pDisplay);
        ASSERT_EQ(0u, m_pDisplay->Init());
        for (const LuiFontRow &stFont : g_astLuiFonts) {
            ASSERT_EQ(0u, m_pDisplay->RegisterFont(&stFont));
        }
        ASSERT_EQ(0u, m_pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS,
                                                  IVRA_LUI_LANGUAGE_ROWS));
    }
    void TearDown() override
    {
        // TearDown runs even after a fatal failure in SetUp, when the pointer may still be null.
        if (m_pDisplay != nullptr) {
            m_pDisplay->ResetForTest();
        }
        DRV_LcdResetForTest();
        DRV_CfgResetForTest();   /* the hook goes: the next case gets the board's own driver */
        BoardTest::TearDown();
    }
    /* Whether the screen at (x, y) shows the glyph of a code point of the font row, w pixels wide. */
    static ::testing::AssertionResult ShowsGlyph(u32 x, u32 y, const LuiFontRow &stFont, u32 u32Cp, u32 w)
    {
        // The glyph record and the printed block share the packing but not the polarity: here a
        // set bit is ink, while LcdPrint takes a cleared bit as dark. Both are brought to "true
        // means dark" before they are compared.
        const u8 *pu8 = LUI_FindGlyph(&stFont, u32Cp);
        if (pu8 == nullptr) {
            return ::testing::AssertionFailure() << "no glyph " << u32Cp;
        }
        const u32 u32Row = (w + 7u) / 8u;
        // Twelve rows are read from (x, y) with no clipping, so the caller must keep x + w within
        // 128 and y + 12 within 48.
        for (u32 r = 0; r < 12; ++r) {
            for (u32 c = 0; c < w; ++c) {
                const bool bInk = (pu8[r * u32Row + c / 8] & (0x80u >> (c % 8))) != 0;
                // Background pixels count as well as ink, so a glyph with a neighbour drawn over
                // its cell fails too.
                if (Screen()[y + r][x + c] != bInk) {
                    return ::testing::AssertionFailure() << "pixel " << c << "," << r << " of glyph " << u32Cp;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    // The ranges are half-open: Blank(12, 128, 0, 12) covers columns 12 to 127 of rows 0 to 11. An
    // empty range is blank. There is no clipping, so x1 may be at most 128 and y1 at most 48.
    static bool Blank(u32 x0, u32 x1, u32 y0, u32 y1)
    {
        for (u32 y = y0; y < y1; ++y) {
            for (u32 x = x0; x < x1; ++x) {
                if (Screen()[y][x]) {
                    return false;
                }
            }
        }
        return true;
    }
    // Draws in the top 12 rows over the full width. The language is set first because the cell
    // count of some characters, and with it the layout, depends on it.
    u16 Draw(u8 u8Language, u8 u8Align, const char *pszText)
    {
        (void)m_pDisplay->SetLanguage(u8Language);
        LuiRect stRect = {0, 0, 128, 12};
        LuiTextStyle stStyle = {static_cast<u8>(u8Align << 3), 1, 0, 0};
        return m_pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
    }
    CLuiDisplay *m_pDisplay = nullptr;
};

TEST(LuiProductTables, Sizes)
{
    EXPECT_EQ(221u, g_astLuiFonts[0].u16Glyphs);
    EXPECT_EQ(754u, g_astLuiFonts[1].u16Glyphs);
    EXPECT_EQ(LUI_FONT_NARROW, g_astLuiFonts[0].u8Kind);
    EXPECT_EQ(LUI_FONT_WIDE, g_astLuiFonts[1].u8Kind);
    EXPECT_EQ(109u, sizeof(g_astLuiCommonTexts) / sizeof(g_astLuiCommonTexts[0]));
    EXPECT_EQ(219u, sizeof(g_astLuiMenuTitles) / sizeof(g_astLuiMenuTitles[0]));
    // These ids are gaps in the numbering, so a row's position cannot be worked out from its id.
    // CommonTexts uses 103 as its example of an id without a row.
    for (u32 id : {103u, 108u, 109u, 110u}) {
        for (const LuiTextRow &row : g_astLuiCommonTexts) {
            EXPECT_NE(id, row.u32Id);
        }
    }
    // The title ids run from 2 to 220, which makes the 219 rows counted above; the first and last
    // rows are checked here.
    EXPECT_EQ(2u, g_astLuiMenuTitles[0].u32Id);
    EXPECT_EQ(220u, g_astLuiMenuTitles[218].u32Id);
    /* every text of the tables has its glyphs in the fonts */
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    ASSERT_NE(nullptr, pDisplay);
    for (const LuiTextRow *pstTable : {g_astLuiCommonTexts, g_astLuiMenuTitles}) {
        // The loop sees the tables as bare pointers without a length, so the row count is picked
        // by comparing addresses. A third table in the list would need a case of its own.
        const u32 u32Rows = (pstTable == g_astLuiCommonTexts) ? IVRA_LUI_COMMON_TEXT_ROWS : IVRA_LUI_TITLE_ROWS;
        for (u32 i = 0; i < u32Rows; ++i) {
            for (u32 l = 0; l < IVRA_LUI_LANGUAGE_ROWS; ++l) {
                const char *psz = pstTable[i].ppszTexts[l];
                // A null text is a translation the row does not have, and is skipped. DecodeUtf8
                // moves psz on past the character it read; the ASSERT on a result of 0 leaves the
                // test, so a broken sequence cannot keep the loop going.
                while (psz != nullptr && *psz != '\0') {
                    const u32 u32Cp = pDisplay->DecodeUtf8(&psz);
                    ASSERT_NE(0u, u32Cp) << "row " << pstTable[i].u32Id << " language " << l;
                    // The width in cells selects the font: two cells mean the wide font at index
                    // 1, anything else the narrow one at index 0.
                    const LuiFontRow &stFont = g_astLuiFonts[pDisplay->GetCharWidth(u32Cp) == 2 ? 1 : 0];
                    EXPECT_NE(nullptr, LUI_FindGlyph(&stFont, u32Cp))
                        << "row " << pstTable[i].u32Id << " language " << l << " U+" << std::hex << u32Cp;
                }
            }
        }
    }
}

TEST_F(LuiProductTest, CommonTexts)
{
    (void)m_pDisplay->SetLanguage(0);
    const char *pszEnglish = LUI_GetCommonText(1);
    // EXPECT_STRNE takes a null and a text as different, so without the two null checks a missing
    // translation would pass as a distinct one.
    ASSERT_NE(nullptr, pszEnglish);
    (void)m_pDisplay->SetLanguage(1);
    const char *pszChinese = LUI_GetCommonText(1);
    ASSERT_NE(nullptr, pszChinese);
    EXPECT_STRNE(pszEnglish, pszChinese);
    /* row 19 has English and Chinese only: Russian reads no text */
    const LuiTextRow *pstRow19 = nullptr;
    // Searched by id, since the gaps in the ids make the index differ from the id.
    for (const LuiTextRow &row : g_astLuiCommonTexts) {
        if (row.u32Id == 19) {
            pstRow19 = &row;
        }
    }
    ASSERT_NE(nullptr, pstRow19);
    // Makes sure the table really has no Russian text here; otherwise the null expected below
    // would prove nothing about the look-up.
    ASSERT_EQ(nullptr, pstRow19->ppszTexts[2]);
    (void)m_pDisplay->SetLanguage(2);
    EXPECT_EQ(nullptr, LUI_GetCommonText(19));
    // The two kinds of absence read differently: a row without a text in the current language
    // gives null, an id without a row gives the blank. Callers must still be ready for null.
    EXPECT_STREQ(" ", LUI_GetCommonText(103)) << "an id the table lacks reads a single blank";
}

TEST_F(LuiProductTest, Cells)
{
    struct Case {
        u8 u8Language;
        const char *pszText;
        u32 u32Cells;
    };
    // A narrow character counts one cell and a wide one two, so the Chinese degree case is 1 + 1 +
    // 2 + 1 = 5. The literals are split before "C" and "ABC" because a hex escape swallows every
    // hex digit that follows it. The truncated case expects 0, not 1: the sound "A" in front does
    // not count once the text is broken.
    const Case cases[] = {
        {0, "Hello", 5},
        {2, "\xD0\xA1\xD0\xB8\xD0\xB3", 3},         /* Russian: three narrow letters */
        {1, "\xE4\xB8\xAD\xE6\x96\x87", 4},         /* Chinese: two wide ideographs */
        {1, "25\xC2\xB0" "C", 5},                   /* the degree sign is ambiguous: two cells in Chinese */
        {0, "25\xC2\xB0" "C", 4},                   /* and one in English */
        {0, "A\xE4\xB8", 0},                        /* a lead byte without its continuation: no text */
        {0, "\x80" "ABC", 0},                       /* a stray continuation byte too */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszText);
        (void)m_pDisplay->SetLanguage(c.u8Language);
        EXPECT_EQ(c.u32Cells, m_pDisplay->GetTextCells(c.pszText));
    }
}

TEST_F(LuiProductTest, NarrowGlyphsOnTheScreen)
{
    ASSERT_EQ(0u, Draw(0, LUI_ALIGN_LEFT, "Ab"));
    // Each narrow cell is 6 pixels: "A" fills columns 0 to 5 and "b" 6 to 11, so the blank part
    // begins at 12. The rows below the 12-pixel rectangle must stay untouched too.
    EXPECT_TRUE(ShowsGlyph(0, 0, g_astLuiFonts[0], 'A', 6));
    EXPECT_TRUE(ShowsGlyph(6, 0, g_astLuiFonts[0], 'b', 6));
    EXPECT_TRUE(Blank(12, 128, 0, 12));
    EXPECT_TRUE(Blank(0, 128, 12, 48));
}

TEST_F(LuiProductTest, WideGlyphsCentred)
{
    /* 4 cells of 6 pixels in 128: 104 free, the text starts at 52 */
    ASSERT_EQ(0u, Draw(1, LUI_ALIGN_CENTRE, "\xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_TRUE(Blank(0, 52, 0, 12));
    // The bytes E4 B8 AD decode to 4E2D and E6 96 87 to 6587. Each glyph is 12 pixels wide, so the
    // second starts at 52 + 12 = 64 and the right margin at 76.
    EXPECT_TRUE(ShowsGlyph(52, 0, g_astLuiFonts[1], 0x4E2D, 12));
    EXPECT_TRUE(ShowsGlyph(64, 0, g_astLuiFonts[1], 0x6587, 12));
    EXPECT_TRUE(Blank(76, 128, 0, 12));
}

TEST_F(LuiProductTest, OddFreeSpaceCentresOnTheEvenHalf)
{
    /* 1 cell of 6 in 13 pixels: 7 free, rounded up to 8, the glyph at 4 */
    (void)m_pDisplay->SetLanguage(0);
    LuiRect stRect = {0, 0, 13, 12};
    LuiTextStyle stStyle = {static_cast<u8>(LUI_ALIGN_CENTRE << 3), 1, 0, 0};
    ASSERT_EQ(0u, m_pDisplay->DrawTextInRect(&stRect, &stStyle, "X"));
    // The glyph covers columns 4 to 9 and leaves 3 free on its right; halving 7 without the
    // rounding would start it at 3.
    EXPECT_TRUE(ShowsGlyph(4, 0, g_astLuiFonts[0], 'X', 6));
}

TEST_F(LuiProductTest, BrokenUtf8DrawsNothing)
{
    (void)Draw(0, LUI_ALIGN_LEFT, "A\xE4\xB8");
    // The result of Draw is ignored, as only the picture matters here. The sound "A" before the
    // broken sequence must not appear either.
    EXPECT_TRUE(Blank(0, 128, 0, 48)) << "nothing read past the terminator, nothing drawn";
}

/* The English title of each row of the four-line table, as its outline gives it ("" for rows 0, 1 and 221). */
const char *const kPduTitles[222] = {
    "", "", "Version", "Language", "Main Menu", "Active Alarm", "Running Information", "Power System", "Rectifier",
    "Rectifier Group", "Rectifier Group", "Rectifier", "Rectifier", "Battery", "Battery Group", "Battery String",
    "Batt. Cell Detector", "Battery Test Records", "ESS", "KAPH Group", "KAPH", "Low Cap Li-ion Batt",
    "Li-ion Battery Group", "Li-ion Battery", "EFUSE", "Basic Information", "Load 0", "Load 1", "Load 2", "Load 3",
    "Load 4", "Load 5", "Load 6", "Load 7", "Load 8", "Load 9", "EFUSE", "EFUSE1", "Basic Information", "Load 0",
    "Load 1", "Load 2", "Load 3", "Load 4", "Load 5", "Load 6", "Load 7", "Load 8", "Load 9", "EFUSE2",
    "Basic Information", "Load 0", "Load 1", "Load 2", "Load 3", "Load 4", "Load 5", "Load 6", "Load 7", "Load 8",
    "Load 9", "Temp. Control Info.", "Temp. Control Group", "Fan Group", "Heater Device", "AC Air Conditioner",
    "Int. A/C", "TCU", "Batt. Cabinet", "AC Ammeter", "DC Ammeter", "Diesel Generator", "TCUC Group", "TCUC", "SSU",
    "SSU Summary", "SSU", "Historical Alarm", "Performance", "Performance", "Performance", "Setting Wizard",
    "Battery Parameters", "Date and Time", "Network Parameters", "Parameters Settings", "Power System", "Rectifier",
    "Rectifier", "Energy Saving", "Energy Saving", "Battery", "Basic Parameters", "Temp. Comp. Para.",
    "BLVD Parameters", "Temp. Prot. Para.", "Charge Parameters", "Standard Test Para.", "Short Test Para.",
    "Alarm Parameters", "Other Parameters", "Batt. Cell Detector", "ESS", "Basic Parameters", "BLVD Parameters",
    "Charge Parameters", "Alarm Parameters", "Low Cap Li-ion Batt", "Basic Parameters", "BLVD Parameters",
    "Alarm Parameters", "Other Parameters", "EFUSE", "Basic Parameters", "Load Off Voltage", "Load On Voltage",
    "Load Off Time", "Load Overcur Thres", "Other Parameters", "EFUSE", "EFUSE1", "Basic Parameters",
    "Load Off Voltage", "Load On Voltage", "Load Off Time", "Load Overcur Thres", "Other Parameters", "EFUSE2",
    "Basic Parameters", "Load Off Voltage", "Load On Voltage", "Load Off Time", "Load Overcur Thres",
    "Other Parameters", "DI Dry Contact Para.", "DO Dry Contact Para.", "Alarm Config", "Alarm Level DO Para.",
    "Clear ALM Asso.", "Temp. Control Group", "Fan Group", "Heater Device", "AC Air Conditioner", "Int. A/C", "TCU",
    "Batt. Cabinet Para.", "AC Ammeter", "DC Ammeter", "Diesel Generator", "TCUC Group", "TCUC", "SSU",
    "Alarm Parameters", "Comm. Parameters", "Network Parameters", "Serial Port", "YDN1363 Protocol",
    "Modbus Protocol", "Northbound", "Southbound", "M/S Protocol", "Northbound", "Southbound", "Local Parameters",
    "Language", "Site ID", "System Type", "Date and Time", "LCD Contrast", "Change Password", "Restore Settings",
    "Running Control", "Power System", "Rectifier", "Rectifier Group", "Rectifier Group", "Rectifier", "Rectifier",
    "Battery", "ESS", "KAPH Group", "KAPH", "Low Cap Li-ion Batt", "EFUSE", "EFUSE", "EFUSE1", "EFUSE2",
    "Batt. Cell Detector", "Fan Group", "Heater Device", "AC Air Conditioner", "Int. A/C", "TCU", "Batt. Cabinet",
    "AC Ammeter", "DC Ammeter", "Diesel Generator", "TCUC Group", "TCUC", "SSU", "SSU Summary", "SSU", "Clear Alarm",
    "Historical Alarm", "Active Alarm", "Clear Batt. Test Log", "Output Relay Test", "Hiber. Test Para.",
    "Rect. Hiber. Speedup", "Basic Parameters", "LLVD Parameters", "AC&DC Volt. Para.", "Sensor Config. Para.",
    "Temp&Humi Para.", "Other Parameters", "Basic Information", "DO Control Status", "Site Maintenance",
    "U Disk Upgrade", "U Disk Export File", "U Disk Site Config", "",
};

TEST(LuiProductTrees, FourLineRowsTitlesAndTheVersionText)
{
    // Rows 0, 1 and 221 have no title, so the walk covers 2 to 220. A title's id is the index of
    // its row in the menu tree.
    for (u32 i = 2; i <= 220; ++i) {
        const char *pszTitle = nullptr;
        for (u32 r = 0; r < IVRA_LUI_TITLE_ROWS; ++r) {
            // Keeps the earlier find when the id does not match, so the scan runs to the end and
            // the last row with the id would win. The result stays null if no row has it, which
            // the ASSERT catches before the comparison.
            pszTitle = (g_astLuiMenuTitles[r].u32Id == i) ? g_astLuiMenuTitles[r].ppszTexts[0] : pszTitle;
        }
        ASSERT_NE(nullptr, pszTitle) << "row " << i;
        EXPECT_STREQ(kPduTitles[i], pszTitle) << "row " << i;
    }
    /* row 2: the product word, a blank and V<nnn>R<nnn>C<nn>SPC<nnn> */
    const char *pszVersion = static_cast<const char *>(LUI_GetPduMenuTree()[2].pParam);
    // pParam is an untyped pointer whose meaning depends on the row: a text for row 2, a signal
    // list for row 1. Each cast holds for its own row only.
    ASSERT_NE(nullptr, pszVersion);
    EXPECT_TRUE(zevtest::MatchesPattern(pszVersion, "ZEV V[0-9]{3}R[0-9]{3}C[0-9]{2}SPC[0-9]{3}")) << pszVersion;
    // A text of exactly the form above has 4 + 4 + 4 + 3 + 6 = 21 characters, well within the
    // limit.
    EXPECT_LE(strlen(pszVersion), 31u);
    /* row 1: the nine signals of the home screen, in their order */
    const auto *pstHome = static_cast<const LuiSigList *>(LUI_GetPduMenuTree()[1].pParam);
    ASSERT_NE(nullptr, pstHome);
    const LuiSigRef kNine[9] = {{1, 0x8001, 0x1101},   {1, 0x8001, 0x1102},   {4, 0x8004, 0x1055},
                                {4, 0x8004, 0x1029},   {96, 0x8018, 0x1001},  {96, 0x8018, 0x1003},
                                {559, 0x9014, 0x1055}, {559, 0x9014, 0x1029}, {1, 0x8001, 0x2101}};
    // Fatal on purpose: the loop reads nine entries through a pointer, and a shorter list would be
    // read past its end.
    ASSERT_EQ(9u, pstHome->u16Count);
    for (u32 i = 0; i < 9; ++i) {
        EXPECT_EQ(kNine[i].u16EquipId, pstHome->pstEntries[i].u16EquipId) << i;
        EXPECT_EQ(kNine[i].u16EquipTypeId, pstHome->pstEntries[i].u16EquipTypeId) << i;
        EXPECT_EQ(kNine[i].u16SigId, pstHome->pstEntries[i].u16SigId) << i;
    }
}

TEST(LuiProductTrees, Shape)
{
    // Both sizes are settled first, because the loops below index the two trees up to row 221
    // without further checks.
    ASSERT_EQ(222u, LUI_GetDefaultMenuTreeSize());
    ASSERT_EQ(LUI_GetDefaultMenuTreeSize(), LUI_GetPduMenuTreeSize());
    const LuiMenuTreeRow *pstDef = LUI_GetDefaultMenuTree();
    const LuiMenuTreeRow *pstPdu = LUI_GetPduMenuTree();
    EXPECT_EQ(-1, pstDef[0].s16Parent);
    EXPECT_EQ(-1, pstDef[221].s16Parent) << "the background menu";
    for (u32 i = 0; i < 222; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pstDef[i].s16Parent, pstPdu[i].s16Parent);
        // The pointers themselves are compared, so the two trees must share the same parameter
        // objects, not equal copies. What the previous test finds in rows 1 and 2 of one tree
        // therefore holds for the other.
        EXPECT_EQ(pstDef[i].pParam, pstPdu[i].pParam);
        EXPECT_EQ(nullptr, pstDef[i].pfnBuilder);
        EXPECT_NE(nullptr, pstDef[i].pfnFactory);
        // A parent is an index into the same tree, or -1 for none, so it has to stay below the row
        // count.
        EXPECT_LT(pstDef[i].s16Parent, 222);
    }
    // From "Site Maintenance" at 217 to the background menu at 221 both trees must use the same
    // factory. For the other rows the factories are not compared, so they may differ.
    for (u32 i = 217; i < 222; ++i) {
        EXPECT_EQ(pstDef[i].pfnFactory, pstPdu[i].pfnFactory) << i;
    }
    for (u32 i : {1u, 2u, 3u}) {
        EXPECT_EQ(0, pstDef[i].s16Parent) << i;
    }
    EXPECT_EQ(1, pstDef[4].s16Parent);
    // The pages from "Basic Parameters" at 209 to "Other Parameters" at 214 belong to "Power
    // System" at row 86. Children need not stand next to their parent, so the tree must be
    // followed by s16Parent and not by position.
    for (u32 i = 209; i <= 214; ++i) {
        EXPECT_EQ(86, pstDef[i].s16Parent) << i;
    }
}

}  // namespace
