/*
 * Screens of the LCD as a person sees them: drawn by the display with the
 * product's fonts and texts through the LCD driver onto the simulated panel,
 * then read back with "lcdpanel text" and compared with the screens kept in
 * tests/screens/ (checked by eye once; ZEV_WRITE_SCREENS=1 writes them
 * anew). Also: a clear lights the whole panel and the driver's image, and a
 * text raised to the font height at the bottom edge is cut at the panel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "child_process.h"
#include "drv_adapter.h"
#include "drv_lcd.h"
#include "ivra_lui_texts.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "source_tree.h"

namespace {

class LuiScreenTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        DRV_CfgResetForTest();   /* the board's own driver operations, no hook */
        m_pDisplay = CLuiDisplay::GetInstance();
        ASSERT_NE(nullptr, m_pDisplay);
        ASSERT_EQ(0u, m_pDisplay->Init());
        for (const LuiFontRow &stFont : g_astLuiFonts) {
            ASSERT_EQ(0u, m_pDisplay->RegisterFont(&stFont));
        }
        ASSERT_EQ(0u, m_pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS,
                                                  IVRA_LUI_LANGUAGE_ROWS));
        m_pFrame = CLuiFrame::GetInstance();
        ASSERT_NE(nullptr, m_pFrame);
    }
    void TearDown() override
    {
        if (m_pDisplay != nullptr) {
            m_pDisplay->ResetForTest();
        }
        DRV_LcdResetForTest();
        DRV_CfgResetForTest();
        BoardTest::TearDown();
    }
    /* What "lcdpanel text" prints for the board. */
    std::string PanelText() const
    {
        zevtest::Child panel({std::string(ZEV_BIN_DIR) + "/lcdpanel", "text", "--board", m_strRoot});
        return panel.All(20000);
    }
    /* The screen compared with the one kept under its name. */
    ::testing::AssertionResult ShowsScreen(const std::string &name) const
    {
        const std::string shown = PanelText();
        const std::string path = zevtest::SourceFile("ivra_config/tests/screens/" + name + ".txt");
        if (getenv("ZEV_WRITE_SCREENS") != nullptr) {
            std::ofstream(path) << shown;
        }
        std::ifstream in(path);
        std::stringstream kept;
        kept << in.rdbuf();
        if (kept.str() == shown) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the screen " << name << " differs; shown:\n" << shown;
    }
    u16 Text(u16 x, u16 y, u16 w, u16 h, u8 u8Align, bool bInverted, const char *pszText, u16 u16Indent = 0)
    {
        LuiRect stCell = {x, y, w, h};
        LuiRect stText = {static_cast<u16>(x + u16Indent), y, static_cast<u16>(w - u16Indent), h};
        LuiTextStyle stStyle = {LUI_STYLE_FLAGS(u8Align), static_cast<u8>(bInverted ? 0xFF : 0),
                                static_cast<u8>(bInverted ? 0 : 0xFF), 0};
        return m_pDisplay->DrawText(&stCell, &stText, &stStyle, pszText);
    }
    CLuiDisplay *m_pDisplay = nullptr;
    CLuiFrame *m_pFrame = nullptr;
};

const char kDegrees[] = "25\xC2\xB0" "C";

TEST_F(LuiScreenTest, GoldenScreens)
{
    struct Shot {
        const char *pszName;
        std::function<void()> draw;
    };
    const Shot shots[] = {
        {"english",
         [this] {
             /* title, the cursor row inverted, the next row, the scroll bar at 0 of 5 below the title */
             (void)m_pDisplay->SetLanguage(0);
             m_pFrame->DrawTitle(0, LUI_GetCommonText(20), LUI_ALIGN_LEFT);
             EXPECT_EQ(0u, Text(0, 16, 123, 16, LUI_ALIGN_LEFT, true, LUI_GetCommonText(4), 2));
             EXPECT_EQ(0u, Text(0, 32, 123, 16, LUI_ALIGN_LEFT, false, LUI_GetCommonText(5), 2));
             LUI_DrawScrollBarEx(0, 5, 1, 1);
         }},
        {"russian",
         [this] {
             (void)m_pDisplay->SetLanguage(2);
             m_pFrame->DrawTitle(0, LUI_GetCommonText(6), LUI_ALIGN_CENTRE);
             EXPECT_EQ(0u, Text(0, 16, 128, 16, LUI_ALIGN_CENTRE, true, LUI_GetCommonText(1)));
             EXPECT_EQ(0u, Text(0, 32, 128, 16, LUI_ALIGN_CENTRE, false, LUI_GetCommonText(2)));
         }},
        {"chinese",
         [this] {
             /* the language's own name, then "25°C" with the degree sign in two cells from the
              * wide font, and below it the same text in English: one narrow cell */
             (void)m_pDisplay->SetLanguage(1);
             m_pFrame->DrawTitle(0, LUI_GetCommonText(6), LUI_ALIGN_CENTRE);
             EXPECT_EQ(5u, m_pDisplay->GetTextCells(kDegrees));
             EXPECT_EQ(0u, Text(0, 16, 128, 16, LUI_ALIGN_LEFT, false, kDegrees));
             (void)m_pDisplay->SetLanguage(0);
             EXPECT_EQ(4u, m_pDisplay->GetTextCells(kDegrees));
             EXPECT_EQ(0u, Text(0, 32, 128, 16, LUI_ALIGN_LEFT, false, kDegrees));
         }},
        {"centring",
         [this] {
             /* 5 pixels left free: rounded up to 6, the text 3 pixels in; boxes mark the rectangles */
             (void)m_pDisplay->SetLanguage(0);
             const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
             const LuiFillStyle stOutline = {0, 0};
             const LuiCornerRect stBoxA = {9, 3, 21, 16};
             const LuiCornerRect stBoxOk = {39, 3, 57, 16};
             EXPECT_EQ(0u, m_pDisplay->DrawBox(&stBoxA, &stLine, &stOutline));
             EXPECT_EQ(0u, m_pDisplay->DrawBox(&stBoxOk, &stLine, &stOutline));
             EXPECT_EQ(0u, Text(10, 4, 11, 12, LUI_ALIGN_CENTRE, false, "A"));
             EXPECT_EQ(0u, Text(40, 4, 17, 12, LUI_ALIGN_CENTRE, false, "OK"));
         }},
        {"broken_utf8",
         [this] {
             /* on a dark screen: a stray continuation byte and a lead byte cut by the terminator
              * (the last byte of its block, so that a read past it is a fault) print their
              * rectangles blank; a sound text below them */
             (void)m_pDisplay->SetLanguage(0);
             const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
             const LuiFillStyle stFill = {1, 0};
             const LuiCornerRect stAll = {0, 0, 127, 47};
             EXPECT_EQ(0u, m_pDisplay->DrawBox(&stAll, &stLine, &stFill));
             const char acStray[] = "\x80" "ABC";
             std::unique_ptr<char[]> pTruncated(new char[4]{'A', '\xE4', '\xB8', '\0'});
             EXPECT_EQ(0u, m_pDisplay->GetTextCells(acStray));
             EXPECT_EQ(0u, m_pDisplay->GetTextCells(pTruncated.get()));
             (void)Text(4, 2, 120, 12, LUI_ALIGN_LEFT, false, acStray);
             (void)Text(4, 18, 120, 12, LUI_ALIGN_LEFT, false, pTruncated.get());
             EXPECT_EQ(0u, Text(4, 34, 120, 12, LUI_ALIGN_LEFT, false, "ABC"));
         }},
        {"signal_bars",
         [this] {
             /* maximum 31, minimum 1, right-aligned: 0 fills none, 1 the first, 7 two, 25 all five */
             (void)m_pDisplay->SetLanguage(0);
             const u32 au32Values[4] = {0, 1, 7, 25};
             const char *const apszLabels[4] = {"0", "1", "7", "25"};
             for (u16 i = 0; i < 4; ++i) {
                 const LuiRect stRect = {static_cast<u16>(i * 32), 8, 32, 16};
                 EXPECT_EQ(0u, LUI_DrawSignalBars(au32Values[i], 31, 1, &stRect, 2));
                 EXPECT_EQ(0u, Text(static_cast<u16>(i * 32), 30, 32, 12, LUI_ALIGN_RIGHT, false, apszLabels[i]));
             }
         }},
        {"bottom_edge",
         [this] {
             /* an 8-pixel rectangle on the last rows: raised to the font's 12 it is cut at row 47 */
             (void)m_pDisplay->SetLanguage(0);
             EXPECT_EQ(0u, Text(0, 40, 128, 8, LUI_ALIGN_LEFT, false, "Bottom"));
         }},
    };
    for (const Shot &s : shots) {
        SCOPED_TRACE(s.pszName);
        ASSERT_EQ(0, m_pDisplay->ClearScreen());
        s.draw();
        EXPECT_TRUE(ShowsScreen(s.pszName));
    }
}

TEST_F(LuiScreenTest, NothingIsDrawnOutsideThePanel)
{
    (void)m_pDisplay->SetLanguage(0);
    ASSERT_EQ(0, m_pDisplay->ClearScreen());
    EXPECT_EQ(0u, Text(0, 40, 128, 8, LUI_ALIGN_LEFT, false, "Bottom"));
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile(DRV_ADP_LOG_PATH).find("over range!"))
        << "every print within the 128 x 48 panel";
    const std::string picture = zevtest::ReadBoardFile("/sim/dev/lcd");
    ASSERT_EQ(128u * 48u, picture.size());
    EXPECT_NE(std::string::npos, picture.substr(40 * 128).find('\0')) << "the text's upper rows are shown";
    /* a cell rectangle that starts below the panel prints nothing */
    LuiRect stCell = {0, 48, 128, 12};
    LuiRect stText = {0, 36, 128, 12};
    LuiTextStyle stStyle = {0, 0, 0xFF, 0};
    EXPECT_EQ(LUI_DISP_ERR_RECT, m_pDisplay->DrawText(&stCell, &stText, &stStyle, "X"));
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile(DRV_ADP_LOG_PATH).find("over range!"));
}

TEST_F(LuiScreenTest, AClearLightsThePanelAndTheDriversImage)
{
    (void)m_pDisplay->SetLanguage(0);
    EXPECT_EQ(0u, Text(0, 0, 128, 16, LUI_ALIGN_LEFT, false, "Loading"));
    const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
    const LuiFillStyle stFill = {1, 0};
    const LuiCornerRect stBox = {0, 20, 127, 47};
    EXPECT_EQ(0u, m_pDisplay->DrawBox(&stBox, &stLine, &stFill));
    ASSERT_NE(std::string(128 * 48, '\1'), zevtest::ReadBoardFile("/sim/dev/lcd"));
    ASSERT_EQ(0, m_pDisplay->ClearScreen());
    EXPECT_EQ(std::string(128 * 48, '\1'), zevtest::ReadBoardFile("/sim/dev/lcd")) << "every pixel light";
    std::vector<u8> image(DRV_LCD_SHADOW_LEN, 0);
    ASSERT_EQ(static_cast<i32>(DRV_LCD_SHADOW_LEN), DRV_LcdRead(LCD0_ID, image.data(), DRV_LCD_SHADOW_LEN));
    EXPECT_EQ(std::vector<u8>(DRV_LCD_SHADOW_LEN, 0xFF), image) << "and the driver's image of it";
    std::string lightRows;
    for (int y = 0; y < 48; ++y) {
        lightRows += std::string(128, '.') + "\n";
    }
    EXPECT_EQ(lightRows, PanelText());
}

}  // namespace
