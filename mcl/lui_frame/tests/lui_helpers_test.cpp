/*
 * The shared LCD helpers on the recording panel: the three text lines'
 * places (also for a line gap that leaves less than three whole lines), the
 * bottom text's margin at its edge cases, titles on a cleared screen, and
 * the signal-list helpers that need no registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "ivra_cfg.h"
#include "lui_helpers.h"
#include "lui_test_panel.h"

namespace {

using luitest::CellAt;
using luitest::InkIn;
using luitest::TextAt;

// Calls the drawing and signal-list helpers directly and reads the outcome from luitest::Image(),
// a recording of the panel with its ink, glyph cells and a count of prints. What is drawn stays
// there until it is replaced or drawn over, so the tests plant ink to see what a helper clears,
// and compare the print count to see that nothing was drawn. The later tests put kGroup into the
// configuration singleton, where the references in kRefs lead the helpers to its signals and their
// display conditions.
class LuiHelpersTest : public luitest::PanelTest {};

TEST_F(LuiHelpersTest, LineTextsTakeTheirLine)
{
    struct Case {
        const char *pszName;
        u8 u8Gap;
        u8 u8Line;
        u8 u8Align;
        u8 u8ScrollBar;
        int iX;
        int iY;   /* of the glyphs */
    };
    /* line height 12 + gap; line 1 at L + (48 - 3 L) / 2, line 2 at 48 - L; a glyph centred in its line */
    const Case cases[] = {
        {"title, left", 4, 0, LUI_ALIGN_LEFT, 0, 0, 2},
        {"middle line", 4, 1, LUI_ALIGN_LEFT, 0, 0, 18},
        {"bottom line", 4, 2, LUI_ALIGN_LEFT, 0, 0, 34},
        {"right-aligned over the full width", 4, 1, LUI_ALIGN_RIGHT, 0, 116, 18},
        {"right-aligned left of the scroll bar", 4, 1, LUI_ALIGN_RIGHT, 1, 111, 18},
        {"centred", 4, 1, LUI_ALIGN_CENTRE, 0, 58, 18},
        {"centred left of the scroll bar: 111 free pixels", 4, 1, LUI_ALIGN_CENTRE, 1, 56, 18},
        {"gap 6: line 1 at 18 + (48 - 54) / 2 = 15", 6, 1, LUI_ALIGN_LEFT, 0, 0, 18},
        {"gap 6: line 2 at 30", 6, 2, LUI_ALIGN_LEFT, 0, 0, 33},
        {"gap 0: line 1 at 12 + 6 = 18", 0, 1, LUI_ALIGN_LEFT, 0, 0, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // Several cases expect "AB" at the same place: with gap 4, 6 and 0 the middle line's
        // glyphs all start at row 18. Without a fresh image the text of an earlier case would
        // satisfy a later one.
        luitest::Image() = luitest::PanelImage{};
        // The gap sets the line height L = 12 + gap. Gap 6 gives L = 18, the bottom line at 48 -
        // 18 = 30 and the glyphs 3 rows below that, at 33.
        ASSERT_EQ(0u, m_pDisplay->SetLineGap(c.u8Gap));
        // Right-aligned text ends at column 127, or at 122 when columns 123 to 127 are left to the
        // scroll bar, so two 6-pixel glyphs start at 116 or 111. Centring 12 pixels in 123 leaves
        // 111, and the half is rounded up: x is 56.
        LUI_DrawLineText("AB", 0, c.u8ScrollBar, c.u8Line, c.u8Align);
        EXPECT_EQ("AB", TextAt(c.iX, c.iY, 2));
    }
}

TEST_F(LuiHelpersTest, ALineTextReplacesItsRectangleOnly)
{
    luitest::Image().ink[40][0] = true;      /* in the bottom line */
    luitest::Image().ink[20][125] = true;    /* where the scroll bar is */
    LUI_DrawLineText("AB", 1, 1, 1, LUI_ALIGN_LEFT);
    EXPECT_TRUE(luitest::Image().ink[40][0]);
    EXPECT_TRUE(luitest::Image().ink[20][125]);
    // The inverted draw fills the middle line with ink; column 124 staying blank shows that the
    // fill stops before the scroll bar.
    EXPECT_FALSE(luitest::Image().ink[17][124]);
    EXPECT_TRUE(luitest::Image().ink[16][122]) << "inverted up to the scroll bar";
    EXPECT_TRUE(CellAt(0, 18).bInverted);
    EXPECT_EQ('A', CellAt(0, 18).c);
    const int iPrints = luitest::Image().iPrints;
    // Lines count from 0 to 2, so 3 is the first index past the end.
    LUI_DrawLineText("AB", 0, 0, 3, LUI_ALIGN_LEFT);
    LUI_DrawLineText(nullptr, 0, 0, 1, LUI_ALIGN_LEFT);
    EXPECT_EQ(iPrints, luitest::Image().iPrints) << "line 3 or a null text draw nothing";
    // The division only checks that the row lies from 32 to 47, the bottom line's band at line
    // height 16.
    EXPECT_EQ(2u, LUI_LineY(2) / 16u);
}

TEST_F(LuiHelpersTest, BottomTextMargins)
{
    struct Case {
        const char *pszName;
        u32 u32Width;
        u8 u8ScrollBar;
        int iChars;
        int iX;
        int iShown;
    };
    // The text is pushed to the right end of the line, with 3 pixels kept free behind it when
    // there is room. 6 or 9 spare pixels give x 3 or 6, while 2 or 3 leave no margin and become x
    // as they are. A text wider than the line starts at 0 and loses its end.
    const Case cases[] = {
        {"exactly as wide as the line: x 0, no margin", 126, 0, 21, 0, 21},
        {"6 pixels narrower: the 3-pixel margin", 126, 0, 20, 3, 20},
        {"2 pixels narrower: x 2, no margin", 128, 0, 21, 2, 21},
        {"wider than the line: from x 0, cut", 128, 0, 22, 0, 21},
        {"with the scroll bar, 3 narrower: x 3", 128, 1, 20, 3, 20},
        {"with the scroll bar, 9 narrower: x 6", 128, 1, 19, 6, 19},
        {"with the scroll bar, wider: from x 0, cut", 128, 1, 21, 0, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        StartDisplay(c.u32Width);
        std::string text;
        for (int i = 0; i < c.iChars; ++i) {
            // Neighbouring glyphs differ, so a text shifted by one cell or cut at its start would
            // not match.
            text.push_back(static_cast<char>('a' + i));
        }
        LUI_DrawBottomText(text.c_str(), 0, c.u8ScrollBar);
        // 22 letters need 132 pixels, and 128 hold 21 whole glyphs; beside the scroll bar 21
        // letters need 126 of 123 pixels, and 20 remain.
        EXPECT_EQ(text.substr(0, c.iShown), TextAt(c.iX, 34, c.iShown));
        // At x 0 there is no column left of the text, and the range would end at -1.
        if (c.iX > 0) {
            EXPECT_EQ(0, InkIn(0, 32, c.iX - 1, 47)) << "nothing left of the text";
        }
    }
}

TEST_F(LuiHelpersTest, BottomTextClearsItsLineUpToTheScrollBar)
{
    for (int x : {0, 60, 122, 123, 127}) {
        luitest::Image().ink[44][x] = true;
    }
    luitest::Image().ink[31][0] = true;
    LUI_DrawBottomText("ab", 1, 1);
    // Only the text itself is inverted here and the rest of the line comes out blank, unlike
    // LUI_DrawLineText, which inks the line as far as the scroll bar.
    EXPECT_FALSE(luitest::Image().ink[44][0]);
    EXPECT_FALSE(luitest::Image().ink[44][60]);
    EXPECT_FALSE(luitest::Image().ink[44][122]);
    EXPECT_TRUE(luitest::Image().ink[44][123]) << "the scroll bar's pixels stay";
    EXPECT_TRUE(luitest::Image().ink[44][127]);
    EXPECT_TRUE(luitest::Image().ink[31][0]) << "the line above stays";
    /* 12 pixels of text, 123 available: x = 123 - 12 - 3 */
    EXPECT_EQ("ab", TextAt(108, 34, 2));
    EXPECT_TRUE(CellAt(108, 34).bInverted);

    LUI_DrawBottomText("ab", 0, 0);
    EXPECT_FALSE(luitest::Image().ink[44][127]) << "without the scroll bar the whole line is cleared";
    // 128 - 12 - 3 = 113. The text covers columns 113 to 124, so it was the clearing, not a glyph,
    // that blanked column 127.
    EXPECT_EQ("ab", TextAt(113, 34, 2));
    const int iPrints = luitest::Image().iPrints;
    LUI_DrawBottomText(nullptr, 0, 0);
    EXPECT_EQ(iPrints, luitest::Image().iPrints);
}

TEST_F(LuiHelpersTest, TitleOnAClearedScreen)
{
    // Row 40 is far below the title, so this pixel goes only if the clearing reaches beyond the
    // title's line.
    luitest::Image().ink[40][100] = true;
    LUI_ClearAndDrawTitle("Menu");
    EXPECT_FALSE(luitest::Image().ink[40][100]);
    /* the frame's title: a line of 12 + 4 - 2 pixels, its rule below */
    EXPECT_EQ("Menu", TextAt(0, 1, 4));
    EXPECT_TRUE(luitest::Image().ink[14][127]);
}

TEST_F(LuiHelpersTest, SignalIdsNamesAndPowers)
{
    const LuiSigRef kRefs[] = {{1, 0x8001, 10}, {1, 0x8001, 11}, {0xFFFF, 0x8004, 12}};
    // 0x7777 marks the element behind the copied ones; a write past the count would destroy it.
    u16 au16Ids[4] = {0, 0, 0, 0x7777};
    EXPECT_EQ(3u, LUI_CopySigIds(kRefs, 3, au16Ids, 4));
    EXPECT_EQ(10, au16Ids[0]);
    EXPECT_EQ(12, au16Ids[2]);
    EXPECT_EQ(0x7777, au16Ids[3]);
    u16 au16Two[3] = {0, 0, 0x7777};
    // The capacity of 2 wins over the three references, and the return value counts what was
    // copied.
    EXPECT_EQ(2u, LUI_CopySigIds(kRefs, 3, au16Two, 2));
    EXPECT_EQ(0x7777, au16Two[2]);
    EXPECT_EQ(0u, LUI_CopySigIds(nullptr, 3, au16Ids, 4));
    EXPECT_EQ(0u, LUI_CopySigIds(kRefs, 3, nullptr, 4));

    const char *const kNames[] = {"EQSI1 1", "EQSI2 1", "EQSI3 1"};
    EXPECT_EQ(1u, LUI_IsNameListed(kNames, 3, "EQSI3 1"));
    EXPECT_EQ(0u, LUI_IsNameListed(kNames, 2, "EQSI3 1")) << "only the first count";
    // The whole text must match; a listed name that merely begins with the searched one does not
    // count.
    EXPECT_EQ(0u, LUI_IsNameListed(kNames, 3, "EQSI3"));

    EXPECT_DOUBLE_EQ(1.0, LUI_Power(10.0f, 0));
    EXPECT_DOUBLE_EQ(1000.0, LUI_Power(10.0f, 3));
    // 0.1f is not exactly 0.1, so its cube is not 0.001. Dividing by the same product taken in
    // double makes the quotient 1 and leaves 0.001 to compare.
    EXPECT_DOUBLE_EQ(0.001, LUI_Power(0.1f, 3) / (static_cast<double>(0.1f) * 0.1f * 0.1f) * 0.001);
    EXPECT_DOUBLE_EQ(static_cast<double>(0.1f) * static_cast<double>(0.1f), LUI_Power(0.1f, 2))
        << "in double precision";
}

/* A test type whose signals 2 and 3 share a display condition, 4 and 5 have their own, 1 none. */
constexpr u16 kType = 0x9001;
#define VISIBLE_ITEM(sig, cond) {sig, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, nullptr, nullptr, cond, nullptr}
const CfgSampleItem kItems[] = {
    VISIBLE_ITEM(0x1001, nullptr),
    VISIBLE_ITEM(0x1002, "EQSI2 1"),
    VISIBLE_ITEM(0x1003, "EQSI2 1"),
    VISIBLE_ITEM(0x1004, "EQSI4 1"),
    VISIBLE_ITEM(0x1005, "EQSI5 1"),
};
#undef VISIBLE_ITEM
const CfgTypeRecord kGroup = {kType, 1, nullptr, nullptr, 5, kItems};
// The order counts: LUI_BuildVisibleList reports positions in this list, 0 being the signal
// without a condition.
const LuiSigRef kRefs[] = {{1, kType, 0x1001}, {1, kType, 0x1002}, {1, kType, 0x1003}, {1, kType, 0x1004},
                           {1, kType, 0x1005}};

// Adds kGroup to the registry for the helpers that look up display conditions. The registry is one
// object for the whole process, so it is emptied before the record goes in and again after the
// test.
class LuiVisibleTest : public luitest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kGroup));
    }
    void TearDown() override
    {
        CIvraCfgModule::GetInstance()->ResetForTest();
        FrameTest::TearDown();
    }
};

TEST_F(LuiVisibleTest, ConditionsAreCollectedOnceInEntryOrder)
{
    const char *apszList[8] = {};
    EXPECT_EQ(3u, LUI_CollectVisibleFormulas(kRefs, 5, apszList, 8));
    EXPECT_STREQ("EQSI2 1", apszList[0]);
    EXPECT_STREQ("EQSI4 1", apszList[1]);
    EXPECT_STREQ("EQSI5 1", apszList[2]);
    // One element more than the capacity passed below, so that a write past it would show as a
    // non-null pointer.
    const char *apszTwo[3] = {};
    EXPECT_EQ(2u, LUI_CollectVisibleFormulas(kRefs, 5, apszTwo, 2));
    EXPECT_EQ(nullptr, apszTwo[2]);
    EXPECT_EQ(0u, LUI_CollectVisibleFormulas(kRefs, 5, apszList, 0));
    EXPECT_EQ(0u, LUI_CollectVisibleFormulas(kRefs, 1, apszList, 8)) << "signal 1 has no condition";
    EXPECT_EQ(0u, LUI_CollectVisibleFormulas(nullptr, 5, apszList, 8));
}

TEST_F(LuiVisibleTest, VisibleLists)
{
    using namespace zevtest::lefields;
    const char *const kNames[] = {"EQSI2 1", "EQSI4 1", "EQSI5 1"};
    /* EQSI2 1 is 1, EQSI4 1 is 2, EQSI5 1 failed */
    const std::string kReply = U16(3) + U16(1) + U16(0) + U16(6) + U32(1) + U16(0) + U16(6) + U32(2) + U16(5) +
                               U16(6) + U32(1);
    MsgHead *pstReply = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, 0,
                                      static_cast<u16>(kReply.size()));
    ASSERT_NE(nullptr, pstReply);
    // The payload contains zero bytes, so it is copied by its size and not as a C string.
    memcpy(IVRA_MsgPayload(pstReply), kReply.data(), kReply.size());
    struct Case {
        const char *pszName;
        u16 u16Entries;
        u16 u16From;   /* first entry of kRefs */
        const MsgHead *pstReply;
        std::vector<u16> visible;
    };
    // The failed third entry still carries the value 1, so signal 0x1005 is hidden by its status 5
    // alone, and 0x1004 by its value 2. The last case starts at entry 1 to leave out the
    // unconditional signal, which would be shown regardless.
    const Case cases[] = {
        {"1 true, 2 hides, an error hides", 5, 0, pstReply, {0, 1, 2}},
        {"no condition: all, whatever the reply", 1, 0, nullptr, {0}},
        {"conditions without a reply: none", 4, 1, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const LuiSigList stList = {c.u16Entries, kRefs + c.u16From, 0, 0};
        // A null pointer makes the helper allocate the list, with one element per entry; the
        // caller releases it with LUI_MemFree.
        u16 *pu16Visible = nullptr;
        const u16 u16Shown = LUI_BuildVisibleList(c.pstReply, &pu16Visible, kNames, 3, &stList);
        ASSERT_NE(nullptr, pu16Visible);
        EXPECT_EQ(c.visible, std::vector<u16>(pu16Visible, pu16Visible + u16Shown));
        for (u16 i = u16Shown; i < c.u16Entries; ++i) {
            EXPECT_EQ(0, pu16Visible[i]) << "the rest zeroed";
        }
        LUI_MemFree(pu16Visible);
    }
    /* a list of the caller's is zeroed and reused */
    u16 au16Mine[5] = {9, 9, 9, 9, 9};
    u16 *pu16Mine = au16Mine;
    const LuiSigList stAll = {5, kRefs, 0, 0};
    EXPECT_EQ(3u, LUI_BuildVisibleList(pstReply, &pu16Mine, kNames, 3, &stAll));
    EXPECT_EQ(au16Mine, pu16Mine);
    EXPECT_EQ((std::vector<u16>{0, 1, 2, 0, 0}), std::vector<u16>(au16Mine, au16Mine + 5));
    /* the names sent in another order: each result found by its own text */
    const char *const kOnlyTwo[] = {"EQSI2 1"};
    // With this one name the conditions of 0x1004 and 0x1005 find no result and count as not met,
    // so 0x1001 to 0x1003 remain.
    EXPECT_EQ(3u, LUI_BuildVisibleList(pstReply, &pu16Mine, kOnlyTwo, 1, &stAll));
    EXPECT_EQ(0u, LUI_BuildVisibleList(pstReply, nullptr, kNames, 3, &stAll));
    // The reply stays the caller's; the helper only read it in the calls above.
    IVRA_MsgFree(pstReply);
}

}  // namespace
