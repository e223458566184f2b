/*
 * The product's menu trees and the background menu: both trees built by the
 * frame with every row under the parent of its outline, children in table
 * order (row 86's children 209 to 214 from the table's end), the conditional
 * rows of node kind 2 and the background row outside the tree; the
 * background menu's three chords by their key events (each armed by its
 * first report), and the chords in the running frame, where only the
 * background menu acts on them; a system equipment holds the reboot
 * guard's settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_lui_menus.h"
#include "ivra_private_info.h"
#include "lui_guard_equip.h"
#include "lui_pdu_back.h"
#include "lui_test_support.h"

namespace {

/* The parent of rows 0 to 220 as the outline of the default tree gives them. */
const s16 kParents[221] = {
    -1,  0,   0,   0,   1,   4,   4,   6,   6,   8,   8,   8,   8,   6,   13,  13,  13,  13,  6,   18,  18,  6,
    21,  21,  6,   24,  24,  24,  24,  24,  24,  24,  24,  24,  24,  24,  6,   36,  37,  37,  37,  37,  37,  37,
    37,  37,  37,  37,  37,  36,  49,  49,  49,  49,  49,  49,  49,  49,  49,  49,  49,  6,   61,  61,  61,  61,
    61,  61,  6,   6,   6,   6,   6,   72,  6,   74,  74,  6,   6,   6,   6,   4,   81,  81,  81,  4,   85,  85,
    85,  85,  85,  85,  91,  91,  91,  91,  91,  91,  91,  91,  91,  91,  85,  102, 102, 102, 102, 85,  107, 107,
    107, 107, 85,  112, 112, 112, 112, 112, 112, 85,  119, 120, 120, 120, 120, 120, 120, 119, 127, 127, 127, 127,
    127, 127, 152, 152, 152, 152, 152, 85,  85,  85,  85,  85,  85,  85,  85,  85,  85,  85,  149, 85,  85,  85,
    153, 153, 153, 153, 157, 157, 153, 160, 160, 85,  163, 163, 163, 163, 163, 163, 85,  4,   171, 171, 173, 173,
    173, 173, 171, 171, 179, 179, 171, 171, 171, 184, 184, 171, 171, 171, 171, 171, 171, 171, 171, 171, 171, 171,
    197, 171, 199, 199, 171, 202, 202, 171, 171, 171, 207, 86,  86,  86,  86,  86,  86,  7,   7,   4,   217, 217,
    217,
};

/* The conditional rows (node kind 2) of the outline. */
const std::vector<u16> kConditionalRows = {13,  18,  21,  24,  36,  37,  49,  61,  72,  74,  78,  79,  80,
                                           82,  91,  94,  102, 104, 107, 109, 112, 116, 119, 120, 124, 127,
                                           131, 149, 178, 179, 183, 184, 185, 186, 197, 199, 205, 210, 213};
/* The per-equipment templates (node kind 1). */
const std::vector<u16> kTemplateRows = {9,   10,  11,  12,  15,  16,  19,  20,  22,  23,  62,  63,  64,  65,  66,
                                        67,  68,  69,  70,  71,  73,  75,  76,  87,  88,  89,  90,  101, 139, 140,
                                        141, 142, 143, 144, 145, 146, 147, 148, 150, 151, 174, 175, 176, 177, 180,
                                        181, 182, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 198, 200, 201,
                                        208};

const LuiLanguageRow kEnglishOnly[] = {{0, 1, LUI_FONT_6X12}};

class LuiMenusTest : public luitest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        ASSERT_NE(nullptr, pDisplay);
        ASSERT_EQ(0u, pDisplay->Init());
        ASSERT_EQ(0u, pDisplay->SetLanguageList(1, kEnglishOnly));
        ASSERT_EQ(0u, IVRA_LoadPrivateInfo());   /* a fresh board: the defaults, contrast 5 */
        CPduBarMenuBack::SetRestartHook(CountRestart);
        s_u32Restarts = 0;
    }
    void TearDown() override
    {
        CPduBarMenuBack::SetRestartHook(nullptr);
        FrameTest::TearDown();
    }
    static void CountRestart() { ++s_u32Restarts; }
    /* The contrast byte of the private settings file. */
    static int StoredContrast()
    {
        const std::string file = zevtest::ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
        return (file.size() > 2) ? static_cast<u8>(file[2]) : -1;
    }
    std::vector<u32> ContrastCommands() const
    {
        std::vector<u32> out;
        for (const auto &c : luitest::Dev().ctl) {
            if (c.first == DRV_LCD_CONTRAST) {
                out.push_back(c.second);
            }
        }
        return out;
    }
    /* Every node under a menu, the menu first. */
    static void Collect(CIvraMenuBase *pMenu, std::vector<CIvraMenuBase *> *pOut)
    {
        for (; pMenu != nullptr; pMenu = pMenu->GetNext()) {
            pOut->push_back(pMenu);
            Collect(pMenu->GetFirstChild(), pOut);
        }
    }
    static u32 s_u32Restarts;
};
u32 LuiMenusTest::s_u32Restarts = 0;

/* ---- the trees ---- */

TEST_F(LuiMenusTest, BothTreesBuildEveryRowUnderItsParentInTableOrder)
{
    const std::pair<const char *, const LuiMenuTreeRow *> trees[] = {{"default", LUI_GetDefaultMenuTree()},
                                                                     {"four-line", LUI_GetPduMenuTree()}};
    for (const auto &tree : trees) {
        SCOPED_TRACE(tree.first);
        Start(tree.second, IVRA_LUI_MENU_ROWS);
        CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
        ASSERT_NE(nullptr, pRoot);
        EXPECT_EQ(0, pRoot->GetNodeIndex());
        EXPECT_EQ(nullptr, pRoot->GetPrev()) << "the root has no previous sibling";
        std::vector<CIvraMenuBase *> nodes;
        Collect(pRoot, &nodes);
        ASSERT_EQ(221u, nodes.size()) << "rows 0 to 220, each once";
        std::vector<bool> seen(221, false);
        for (CIvraMenuBase *p : nodes) {
            const s16 s16Row = p->GetNodeIndex();
            ASSERT_GE(s16Row, 0);
            ASSERT_LT(s16Row, 221) << "the background row is no node of the tree";
            EXPECT_FALSE(seen[s16Row]) << s16Row;
            seen[s16Row] = true;
            const s16 s16Parent = (p->GetParent() != nullptr) ? p->GetParent()->GetNodeIndex() : -1;
            EXPECT_EQ(kParents[s16Row], s16Parent) << "row " << s16Row;
            if (p->GetNext() != nullptr) {
                EXPECT_LT(s16Row, p->GetNext()->GetNodeIndex()) << "siblings in table order";
            }
            if (p->GetParent() != nullptr && p->GetParent()->GetFirstChild() == p) {
                EXPECT_EQ(nullptr, p->GetPrev()) << "a first child has no previous sibling";
            }
            const bool bConditional =
                std::find(kConditionalRows.begin(), kConditionalRows.end(), s16Row) != kConditionalRows.end();
            const bool bTemplate =
                std::find(kTemplateRows.begin(), kTemplateRows.end(), s16Row) != kTemplateRows.end();
            EXPECT_EQ(bConditional ? 2 : (bTemplate ? 1 : 0), p->GetNodeKind()) << "row " << s16Row;
        }
        /* the root's three children; the main menu under the running screen; row 86's six */
        std::vector<s16> rootChildren;
        for (CIvraMenuBase *p = pRoot->GetFirstChild(); p != nullptr; p = p->GetNext()) {
            rootChildren.push_back(p->GetNodeIndex());
        }
        EXPECT_EQ((std::vector<s16>{1, 2, 3}), rootChildren);
        CIvraMenuBase *pRow86 = nullptr;
        for (CIvraMenuBase *p : nodes) {
            pRow86 = (p->GetNodeIndex() == 86) ? p : pRow86;
        }
        ASSERT_NE(nullptr, pRow86);
        std::vector<s16> children86;
        for (CIvraMenuBase *p = pRow86->GetFirstChild(); p != nullptr; p = p->GetNext()) {
            children86.push_back(p->GetNodeIndex());
        }
        EXPECT_EQ((std::vector<s16>{209, 210, 211, 212, 213, 214}), children86);
        EXPECT_EQ(6u, m_pFrame->GetChildCount(pRow86));
        EXPECT_EQ(3u, m_pFrame->GetChildCount(pRoot));
        /* the background menu: made from the last row, outside the tree, no index, no links */
        CIvraMenuBase *pBack = m_pFrame->GetBackgroundMenu();
        ASSERT_NE(nullptr, pBack);
        EXPECT_NE(nullptr, dynamic_cast<CPduBarMenuBack *>(pBack));
        EXPECT_EQ(-1, pBack->GetNodeIndex());
        EXPECT_EQ(nullptr, pBack->GetParent());
        EXPECT_EQ(nullptr, pBack->GetNext());
        EXPECT_EQ(nullptr, pBack->GetFirstChild());
        /* the root entered passes on to its third child, the language wizard */
        EXPECT_EQ(pRoot->GetFirstChild()->GetNext()->GetNext(), m_pFrame->GetCurrentMenu());
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
    }
}

/* ---- the background menu's chords ---- */

struct ChordCase {
    const char *pszName;
    std::vector<std::pair<u8, u32>> keys;   /* key value, consecutive key events */
    u8 u8ContrastBefore;
    bool bLcdRefuses;
    u32 u32Restarts;
    u8 u8ContrastAfter;
    std::vector<u32> contrastCommands;   /* not asked at the limits, where the value stays */
    bool bAtLimit;
};

TEST_F(LuiMenusTest, BackgroundChords)
{
    /* the first report of a chord only arms it; the action comes on the (threshold + 1)-th report
     * of the same key code in a row, and again every threshold reports while held */
    const ChordCase cases[] = {
        {"50 reports of enter and escape do nothing", {{12, 50}}, 5, false, 0, 5, {}, false},
        {"the 51st reboots", {{12, 51}}, 5, false, 1, 5, {}, false},
        {"a release in between starts the count again", {{12, 50}, {0, 1}, {12, 50}}, 5, false, 0, 5, {}, false},
        {"another key in between too", {{12, 50}, {4, 1}, {12, 50}}, 5, false, 0, 5, {}, false},
        {"asked again when the reboot did not happen", {{12, 51}, {0, 1}, {12, 51}}, 5, false, 2, 5, {}, false},
        {"held on: once every 50 reports", {{12, 149}}, 5, false, 2, 5, {}, false},
        {"10 reports of up and enter do nothing", {{5, 10}}, 5, false, 0, 5, {}, false},
        {"the 11th steps the contrast up", {{5, 11}}, 5, false, 0, 6, {6}, false},
        {"every 10 more one step more", {{5, 29}}, 5, false, 0, 7, {6, 7}, false},
        {"down and enter step it down", {{6, 11}}, 5, false, 0, 4, {4}, false},
        {"up and down in turn never step", {{5, 10}, {6, 10}, {5, 10}}, 5, false, 0, 5, {}, false},
        {"not above 10", {{5, 11}}, 10, false, 0, 10, {}, true},
        {"not below 0", {{6, 11}}, 0, false, 0, 0, {}, true},
        {"up from 9 to 10", {{5, 21}}, 9, false, 0, 10, {10}, true},
        {"a contrast the LCD refuses is not stored", {{5, 11}}, 5, true, 0, 5, {6}, false},
        {"single keys are no chords", {{4, 60}, {8, 60}, {1, 60}, {2, 60}}, 5, false, 0, 5, {}, false},
        {"nor is up and down", {{3, 60}}, 5, false, 0, 5, {}, false},
    };
    luitest::GuardEquip guard;
    guard.Start();
    for (const ChordCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<CIvraMenuBase> pBack(CPduBarMenuBack::Create(nullptr));
        ASSERT_NE(nullptr, pBack);
        CIvraMenuBase *pStart = pBack.get();
        /* running: the enter event, 10 ticks, and the event that runs the start */
        for (u32 i = 0; i < 12; ++i) {
            (void)pBack->OnEvent((i == 0) ? LUI_EVT_ENTER : LUI_EVT_TICK, nullptr, &pStart);
        }
        ASSERT_EQ(LUI_BACK_RUNNING, pBack->GetState());
        guard.Set(0, 0);
        ASSERT_EQ(0u, IVRA_SetLcdContrast(c.u8ContrastBefore));
        luitest::Dev().ctl.clear();
        luitest::Dev().iFailingCmd = c.bLcdRefuses ? DRV_LCD_CONTRAST : -1;
        s_u32Restarts = 0;
        CIvraMenuBase *pSlot = pBack.get();
        for (const auto &k : c.keys) {
            for (u32 i = 0; i < k.second; ++i) {
                LuiKeyEvent stKey = {k.first, (i == 0) ? 1u : 260u + 200u * i};
                (void)pBack->OnEvent(LUI_EVT_KEY, &stKey, &pSlot);
            }
        }
        EXPECT_EQ(c.u32Restarts, s_u32Restarts);
        EXPECT_EQ(c.u8ContrastAfter, IVRA_GetLcdContrast());
        EXPECT_EQ(c.u8ContrastAfter, StoredContrast()) << "byte 2 of the private settings";
        if (!c.bAtLimit) {
            EXPECT_EQ(c.contrastCommands, ContrastCommands()) << "LCD command 2 with each new value";
        } else if (!ContrastCommands().empty()) {
            EXPECT_EQ(c.u8ContrastAfter, ContrastCommands().back()) << "the limit, if applied again";
        }
    }
    guard.Stop();
}

TEST_F(LuiMenusTest, ChordsInTheRunningFrameReachOnlyTheBackgroundMenu)
{
    luitest::GuardEquip guard;
    guard.Start();
    Start(LUI_GetDefaultMenuTree(), IVRA_LUI_MENU_ROWS);
    Ticks(11);   /* the background menu started */
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);   /* the root passed on to the wizard */
    /* the main menu, a list, on the screen */
    Enter(4);
    auto *pList = dynamic_cast<CIvraBaseMenuNormal *>(Find(m_pFrame->GetRootMenu(), 4));
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(pList, m_pFrame->GetCurrentMenu());
    ASSERT_EQ(2, pList->GetState()) << "browsing";
    /* up and enter held: the press is the 1st key event (it arms the chord) on the 4th scan (4
     * equal reads a value), every 200 ms of holding one more: the 11th on the 104th scan */
    Scans(LUI_KEY_UP | LUI_KEY_ENTER, 103);
    EXPECT_EQ(5, IVRA_GetLcdContrast());
    Scans(LUI_KEY_UP | LUI_KEY_ENTER, 1);
    EXPECT_EQ(6, IVRA_GetLcdContrast()) << "the background menu stepped it";
    EXPECT_EQ(6, StoredContrast());
    EXPECT_EQ(pList, m_pFrame->GetCurrentMenu()) << "the list did not open a child";
    EXPECT_EQ(0, pList->GetCursor()) << "nor move its cursor";
    Scans(0, 4);
    /* enter and escape held for 51 key events: the 504th scan */
    Scans(LUI_KEY_ENTER | LUI_KEY_ESC, 503);
    EXPECT_EQ(0u, s_u32Restarts);
    Scans(LUI_KEY_ENTER | LUI_KEY_ESC, 1);
    EXPECT_EQ(1u, s_u32Restarts);
    EXPECT_EQ(pList, m_pFrame->GetCurrentMenu()) << "escape did not leave the list, enter opened nothing";
    /* a single enter does open the child under the cursor */
    Scans(0, 4);
    Scans(LUI_KEY_ENTER, 4);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    ASSERT_NE(nullptr, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(5, m_pFrame->GetCurrentMenu()->GetNodeIndex()) << "the first child, Active Alarm";
    m_pFrame->ResetForTest();
    guard.Stop();
}

}  // namespace
