/*
 * The performance list on the recording panel: its four entries by name,
 * the cursor wrapping both ways, the browser of the chosen signal replaced
 * on each Enter, and a fresh start after leaving.
 */
#include <gtest/gtest.h>

#include <string>

#include "ivra_cfg.h"
#include "lui_menu_pages.h"
#include "lui_menu_perfmg.h"
#include "lui_menu_plain.h"
#include "lui_test_panel.h"

namespace {

using luitest::InversionAt;
using luitest::TextAt;

#define NAMES(text) \
    const char *const text##Names[CFG_LANGUAGES] = {#text, #text, #text, #text, #text, #text, #text, #text, #text}
NAMES(Cur);
NAMES(Pwr);
NAMES(Eng);
NAMES(Cap);
const CfgItemDesc kSysItems[] = {
    {0x3104, CurNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
    {0x313D, PwrNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
    {0x3103, EngNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
};
const CfgItemDesc kBattItems[] = {
    {0x3013, CapNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
};
const CfgItemGroup kSys = {{0x8001, 1}, nullptr, 3, kSysItems, 0, nullptr, 0, nullptr};
const CfgItemGroup kBatt = {{0x8004, 1}, nullptr, 1, kBattItems, 0, nullptr, 0, nullptr};

/* The battery row's list: the three system signals, then the battery group's. */
const LuiPerfSignal kSignals[] = {
    {1, 0x8001, 0x3104, 31},
    {1, 0x8001, 0x313D, 31},
    {1, 0x8001, 0x3103, 31},
    {4, 0x8004, 0x3013, 31},
};
const LuiPerfSignalList kList = {4, kSignals};

const LuiConditionalItem kCond = {CMainMenuPerfmg::Create, &kList, "EQSI6 1"};
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, LUI_CreateConditionalNode, &kCond},
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
};

class PerfListTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        IvraGetCfgInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kSys));
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kBatt));
        Start(kTree, 3);
        static const char *const kTitle[] = {"Performance"};
        static const LuiTextRow kTitles[] = {{1, kTitle}};
        ASSERT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 2, 1));
        m_pList = static_cast<CMainMenuPerfmg *>(Find(m_pFrame->GetRootMenu(), 1));
        ASSERT_NE(nullptr, m_pList);
    }
    void TearDown() override
    {
        IvraGetCfgInstance()->ResetForTest();
        PanelTest::TearDown();
    }
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        CIvraMenuBase *pCurrent = m_pFrame->GetCurrentMenu();
        ASSERT_NE(nullptr, pCurrent);
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* The two item rows (glyphs at y 18 and 34), centred left of the scroll bar: "name|name". */
    static std::string Rows()
    {
        return TextAt((123 - 18 + 1) / 2, 18, 3) + "|" + TextAt((123 - 18 + 1) / 2, 34, 3);
    }
    static std::string Highlight()
    {
        return InversionAt((123 - 18 + 1) / 2, 18, 1) + InversionAt((123 - 18 + 1) / 2, 34, 1);
    }
    /* The text somewhere in the title line. */
    static bool TitleShown(const std::string &text)
    {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x + 6 * static_cast<int>(text.size()) <= 128; ++x) {
                if (TextAt(x, y, static_cast<int>(text.size())) == text) {
                    return true;
                }
            }
        }
        return false;
    }
    CMainMenuPerfmg *m_pList = nullptr;
};

TEST_F(PerfListTest, FourEntriesAndTheCursorWrapsBothWays)
{
    Enter(1);
    EXPECT_EQ(2, m_pList->GetState());
    EXPECT_EQ(2, m_pList->GetNodeKind()) << "a conditional node";
    EXPECT_TRUE(TitleShown("Performance"));
    struct Step {
        u8 u8Key;
        const char *pszRows;
        const char *pszHighlight;
    };
    const Step steps[] = {
        {0, "Cur|Pwr", "#."},
        {LUI_KEY_DOWN, "Cur|Pwr", ".#"},
        {LUI_KEY_DOWN, "Pwr|Eng", ".#"},
        {LUI_KEY_DOWN, "Eng|Cap", ".#"},
        {LUI_KEY_DOWN, "Cur|Pwr", "#."},   /* the fourth wraps to the first */
        {LUI_KEY_UP, "Eng|Cap", ".#"},     /* and the first to the fourth */
        {LUI_KEY_UP, "Eng|Cap", "#."},
    };
    for (const Step &s : steps) {
        if (s.u8Key != 0) {
            Key(s.u8Key);
        }
        SCOPED_TRACE(std::to_string(m_pList->GetCursor()));
        EXPECT_EQ(s.pszRows, Rows());
        EXPECT_EQ(s.pszHighlight, Highlight());
    }
}

TEST_F(PerfListTest, EnterOpensTheSignalsBrowserAndReplacesTheLastOne)
{
    Enter(1);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(4, m_pList->GetState());
    auto *pBrowser = static_cast<CBarMenuPerfmg *>(m_pList->GetBrowser());
    ASSERT_NE(nullptr, pBrowser);
    EXPECT_EQ(pBrowser, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(m_pList, pBrowser->GetParent());
    EXPECT_EQ(1, pBrowser->GetEntry().u16EquipId);
    EXPECT_EQ(0x8001, pBrowser->GetEntry().u16EquipTypeId);
    EXPECT_EQ(0x3103, pBrowser->GetEntry().u16SigId);
    EXPECT_EQ(31, pBrowser->GetEntry().u16Fourth);
    /* back from the browser: the list again, the cursor where it was */
    Key(LUI_KEY_ESC);
    EXPECT_EQ(m_pList, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(2, m_pList->GetState());
    EXPECT_EQ(2, m_pList->GetCursor());
    EXPECT_EQ("Pwr|Eng", Rows());
    /* another signal: a new browser of that one */
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    pBrowser = static_cast<CBarMenuPerfmg *>(m_pList->GetBrowser());
    ASSERT_NE(nullptr, pBrowser);
    EXPECT_EQ(pBrowser, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(4, pBrowser->GetEntry().u16EquipId);
    EXPECT_EQ(0x8004, pBrowser->GetEntry().u16EquipTypeId);
    EXPECT_EQ(0x3013, pBrowser->GetEntry().u16SigId);
    /* leaving everything (the return to the running screen) deletes the browser */
    CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
    m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    EXPECT_EQ(nullptr, m_pList->GetBrowser());
    EXPECT_EQ(0, m_pList->GetState());
}

TEST_F(PerfListTest, LeavingAndEnteringAgainStartsAtTheFirstSignal)
{
    Enter(1);
    Key(LUI_KEY_UP);
    ASSERT_EQ(3, m_pList->GetCursor());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(m_pFrame->GetRootMenu(), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(0, m_pList->GetState());
    Enter(1);
    EXPECT_EQ(0, m_pList->GetCursor());
    EXPECT_EQ(0, m_pList->GetWindowTop());
    EXPECT_EQ("Cur|Pwr", Rows());
    EXPECT_EQ("#.", Highlight());
}

TEST_F(PerfListTest, AnEmptyListShowsItsTitleOnly)
{
    CIvraMenuBase *pEmpty = CMainMenuPerfmg::Create(nullptr);
    ASSERT_NE(nullptr, pEmpty);
    pEmpty->SetParent(m_pFrame->GetRootMenu());
    m_pFrame->EnterMenu(&pEmpty, LUI_EVT_ENTER, nullptr);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    EXPECT_EQ(2, pEmpty->GetState());
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(nullptr, static_cast<CMainMenuPerfmg *>(pEmpty)->GetBrowser());
    EXPECT_EQ(0, luitest::InkIn(0, 16, 127, 47));
    CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
    m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    delete pEmpty;
}

}  // namespace
