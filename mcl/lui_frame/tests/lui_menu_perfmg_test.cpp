/*
 * The performance list on the recording panel: its four entries by name,
 * the cursor wrapping both ways, the browser of the chosen signal replaced
 * on each Enter, and a fresh start after leaving; the performance-data
 * screen (the 1025 query, time, name and value with unit, "No Data.",
 * "Failed to obtain.", "NA" and a too-long text without unit).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "qta.h"
#include "lui_menu_pages.h"
#include "lui_menu_perfmg.h"
#include "lui_menu_plain.h"
#include "lui_test_panel.h"

namespace {

using luitest::InversionAt;
using luitest::TextAt;

// The argument is used twice: pasted into the array's identifier and turned into its string, so
// NAMES(Cur) gives CurNames with "Cur" in nine language slots. The name shown is then the same in
// those nine languages. With CFG_LANGUAGES below nine the initialiser would not compile; above
// nine the further slots would be null.
#define NAMES(text) \
    const char *const text##Names[CFG_LANGUAGES] = {#text, #text, #text, #text, #text, #text, #text, #text, #text}
NAMES(Cur);
NAMES(Pwr);
NAMES(Eng);
NAMES(Cap);
/* the performance items: ids of the controls' range */
#define PERF_ITEM(id, names, unit, type, decimals) {id, CFG_BITS(0, type), decimals, 0, nullptr, names, unit, nullptr, nullptr}
// These ids must match the third value of the rows in kSignals, since the list finds its names
// through them. The order on the screen is that of kSignals, not of this table.
const CfgControlItem kSysItems[] = {
    PERF_ITEM(0x3104, CurNames, nullptr, CFG_TYPE_FLOAT, 1),
    PERF_ITEM(0x313D, PwrNames, nullptr, CFG_TYPE_FLOAT, 1),
    PERF_ITEM(0x3103, EngNames, nullptr, CFG_TYPE_FLOAT, 1),
};
const CfgControlItem kBattItems[] = {
    PERF_ITEM(0x3013, CapNames, nullptr, CFG_TYPE_FLOAT, 1),
};
// The 3 before the item pointer is the length of kSysItems and has to be changed together with it;
// the same goes for the 1 of kBatt.
const CfgTypeRecord kSys = {0x8001, 1, nullptr, nullptr, 0, nullptr, 0, nullptr, 3, kSysItems};
const CfgTypeRecord kBatt = {0x8004, 1, nullptr, nullptr, 0, nullptr, 0, nullptr, 1, kBattItems};

/* The battery row's list: the three system signals, then the battery group's. */
const LuiPerfSignal kSignals[] = {
    {1, 0x8001, 0x3104, 31},
    {1, 0x8001, 0x313D, 31},
    {1, 0x8001, 0x3103, 31},
    {4, 0x8004, 0x3013, 31},
};
// The count stands apart from the array. A row added to kSignals stays unseen until the 4 is
// raised, and the wrap expectations below are worked out for exactly four entries.
const LuiPerfSignalList kList = {4, kSignals};

// The node is built by Create with &kList as its argument. The empty-list test calls the same
// Create with a null pointer instead.
const LuiConditionalItem kCond = {CMainMenuPerfmg::Create, &kList, "EQSI6 1"};
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, LUI_CreateConditionalNode, &kCond},
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
};

// Puts the list into a real menu tree on the recording panel. The tests drive it by keys and then
// read back pixels as text, so they check what is drawn as well as the cursor and state.
class PerfListTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The configuration module is one instance shared by the whole test program, so groups
        // registered by an earlier test must go before these two are registered. Both are in place
        // before Start builds the tree.
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kSys));
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kBatt));
        Start(kTree, 3);
        static const char *const kTitle[] = {"Performance"};
        static const LuiTextRow kTitles[] = {{1, kTitle}};
        ASSERT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 2, 1));
        // The static cast is not checked at run time. It holds because row 1 of kTree builds its
        // node with CMainMenuPerfmg::Create; moving the rows would make it wrong without an error
        // here.
        m_pList = static_cast<CMainMenuPerfmg *>(Find(m_pFrame->GetRootMenu(), 1));
        ASSERT_NE(nullptr, m_pList);
    }
    void TearDown() override
    {
        // Clears the shared configuration so that the next fixture can register its own group
        // 0x8001, which has other items than kSys.
        CIvraCfgModule::GetInstance()->ResetForTest();
        PanelTest::TearDown();
    }
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        // The current menu is asked for on each key, because Enter and Esc move to another menu.
        // The deferred events are handled right after the key, so that a check following Key sees
        // the finished change. A failed ASSERT leaves only this helper, not the calling test.
        CIvraMenuBase *pCurrent = m_pFrame->GetCurrentMenu();
        ASSERT_NE(nullptr, pCurrent);
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* The two item rows (glyphs at y 18 and 34), centred left of the scroll bar: "name|name". */
    static std::string Rows()
    {
        // A three-letter name is 3 * 6 = 18 pixels wide, so centring it in columns 0 to 123 gives
        // x = (123 - 18 + 1) / 2 = 53. Names of another length would need another x, which is why
        // the test names all have three letters.
        return TextAt((123 - 18 + 1) / 2, 18, 3) + "|" + TextAt((123 - 18 + 1) / 2, 34, 3);
    }
    static std::string Highlight()
    {
        // One character cell is sampled per row, at the first letter of the name: '#' for
        // inverted, '.' for plain. "#." therefore means that the cursor is on the upper row.
        return InversionAt((123 - 18 + 1) / 2, 18, 1) + InversionAt((123 - 18 + 1) / 2, 34, 1);
    }
    /* The text somewhere in the title line. */
    static bool TitleShown(const std::string &text)
    {
        // Searches instead of computing the place, so the test does not depend on how the title is
        // aligned. For "Performance" (11 characters, 66 pixels) x runs from 0 to 62 on each of
        // four pixel lines.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x + 6 * static_cast<int>(text.size()) <= 128; ++x) {
                if (TextAt(x, y, static_cast<int>(text.size())) == text) {
                    return true;
                }
            }
        }
        return false;
    }
    // Points into the frame's tree; the fixture never deletes it.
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
    // Two rows are visible, so the window moves only when the cursor would leave it. Three Downs
    // give cursor 1, 2, 3 with window top 0, 1, 2. The fourth gives cursor 0 and top 0. Up then
    // gives cursor 3 and top 2, and the last Up moves to cursor 2 inside the same window, so the
    // rows stay and only the highlight changes.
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
        // Key 0 marks the first step, which checks the picture right after entering without
        // pressing anything.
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
    // Two Downs have put the cursor on index 2, so the browser must carry the third row of
    // kSignals, 0x3103.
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
    // The list keeps its cursor and window while a browser is open; only leaving the list itself
    // resets them, as the next test shows.
    EXPECT_EQ(2, m_pList->GetCursor());
    EXPECT_EQ("Pwr|Eng", Rows());
    /* another signal: a new browser of that one */
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    // The pointer has to be fetched again, since Enter on another signal replaces the browser and
    // the old pointer must not be used any more. The cursor is now on index 3, the battery group's
    // row.
    pBrowser = static_cast<CBarMenuPerfmg *>(m_pList->GetBrowser());
    ASSERT_NE(nullptr, pBrowser);
    EXPECT_EQ(pBrowser, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(4, pBrowser->GetEntry().u16EquipId);
    EXPECT_EQ(0x8004, pBrowser->GetEntry().u16EquipTypeId);
    EXPECT_EQ(0x3013, pBrowser->GetEntry().u16SigId);
    /* leaving everything (the return to the running screen) deletes the browser */
    CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
    // The jump goes from the browser straight to the root, two levels up, without an Esc in the
    // list. The list must still drop its browser and return to state 0.
    m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    EXPECT_EQ(nullptr, m_pList->GetBrowser());
    EXPECT_EQ(0, m_pList->GetState());
}

TEST_F(PerfListTest, LeavingAndEnteringAgainStartsAtTheFirstSignal)
{
    Enter(1);
    Key(LUI_KEY_UP);
    // Up from the first entry wraps to index 3, which also scrolls the window to top 2. Both
    // values are then away from zero, so the check after entering again proves that both are
    // reset.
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
    // This list is not part of the frame's tree, so the test owns it. It needs a parent set by
    // hand and is deleted at the end.
    CIvraMenuBase *pEmpty = CMainMenuPerfmg::Create(nullptr);
    ASSERT_NE(nullptr, pEmpty);
    pEmpty->SetParent(m_pFrame->GetRootMenu());
    m_pFrame->EnterMenu(&pEmpty, LUI_EVT_ENTER, nullptr);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    EXPECT_EQ(2, pEmpty->GetState());
    // With no entries there is nothing to wrap to and nothing to open; the keys must leave the
    // list as it is.
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(nullptr, static_cast<CMainMenuPerfmg *>(pEmpty)->GetBrowser());
    // The whole width below the title is checked, so a stray highlight or scroll bar would fail
    // the test as well as text.
    EXPECT_EQ(0, luitest::InkIn(0, 16, 127, 47));
    CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
    // The menu must be left before it is deleted, or the frame would still have a deleted object
    // as its current menu.
    m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    delete pEmpty;
}

}  // namespace

/* ---- the performance-data screen ---- */

namespace perf_screen {

using namespace zevtest::lefields;

// Only the first language slot is filled; the others are null pointers.
const char *const kVoltNames[CFG_LANGUAGES] = {"Bus Volt"};
const char *const kWideNames[CFG_LANGUAGES] = {"Wide"};
const char *const kUnitV[CFG_LANGUAGES] = {"V"};
const char *const kUnitLong[CFG_LANGUAGES] = {"kWh/d (total)"};   /* 10 + 13 bytes: more than 21 columns */
const CfgControlItem kItems[] = {
    PERF_ITEM(0x3105, kVoltNames, kUnitV, CFG_TYPE_FLOAT, 1),
    PERF_ITEM(0x3106, kWideNames, kUnitLong, CFG_TYPE_U32, 0),
};
#undef PERF_ITEM
// Uses the same group number 0x8001 as kSys above, but with other items, so the two must not be
// registered at the same time.
const CfgTypeRecord kGroup = {0x8001, 1, nullptr, nullptr, 0, nullptr, 0, nullptr, 2, kItems};
const char *const kNoData[LUI_LANGUAGES] = {"No Data."};
const char *const kFailed[LUI_LANGUAGES] = {"Failed to obtain."};
const LuiTextRow kTexts[] = {{111, kNoData}, {112, kFailed}};

u32 FloatBits(float f)
{
    u32 u32 = 0;
    // Copies the bytes, because reading a float through an integer pointer is undefined in C++.
    // 53.5f becomes 0x42560000.
    memcpy(&u32, &f, sizeof(f));
    return u32;
}

/* 2024-03-05 06:07:08 UTC */
constexpr u32 kTime = 1709618828;

// Tests the browser on its own, without the list: Open builds the screen, plays the performance
// module and returns the query for the test to inspect.
class PerfScreenTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kGroup));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kTexts, 2, 1));
        // With a zone offset of zero the time on the screen is the UTC time of kTime, whatever an
        // earlier test had set.
        ASSERT_EQ(0u, QTA_TzOffsetSet(0));
        (void)IVRA_MsgModuleReg(IVRA_MODULE_PERFORMANCE, m_u32Idle, 0x1, 64);
        Start();
    }
    void TearDown() override
    {
        // The pointer is null when a test has released the screen itself. Otherwise the screen is
        // left first and destroyed afterwards, while the frame still exists.
        if (m_pScreen != nullptr) {
            Enter(1, LUI_EVT_LEAVE);
            m_pScreen.reset();
        }
        CIvraCfgModule::GetInstance()->ResetForTest();
        PanelTest::TearDown();
    }
    /* The screen of a signal entered: its query, answered with the payload (empty: not answered). */
    zevtest::Reply Open(u16 u16SigId, const std::string &answer)
    {
        // Resetting destroys the screen of an earlier call, so that one must have been left before
        // Open is called again.
        m_pScreen.reset(new CBarMenuPerfmg(LuiPerfSignal{1, 0x8001, u16SigId, 31}));
        m_pScreen->SetParent(Node(1));
        CIvraMenuBase *p = m_pScreen.get();
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        const auto q = zevtest::DrainMessages(IVRA_MODULE_PERFORMANCE, 0);
        // EXPECT with an early return is used because ASSERT works only in functions returning
        // void. The return also keeps q[0] from being read when nothing was sent.
        EXPECT_EQ(1u, q.size());
        if (q.size() != 1) {
            return zevtest::Reply{};
        }
        if (answer.empty()) {
            // One tick more than the time-out, so that the wait has run out for certain.
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            // The answer repeats the type and sequence number of the query, which is how the
            // screen recognises it.
            Deliver(IVRA_MODULE_PERFORMANCE, q[0].type, q[0].seq, answer);
        }
        return q[0];
    }
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        (void)m_pFrame->GetCurrentMenu()->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    static std::string Record(u16 u16SigId, const std::string &value, u16 u16Status = 0)
    {
        // The fields follow each other without padding: 2 + 2 + 2 + 1 + 4 + 2 bytes and then the
        // value, 17 bytes in all with a value made by U32.
        return U16(u16Status) + U16(1) + U16(u16SigId) + U8(31) + U32(kTime) + U16(4) + value;
    }
    std::unique_ptr<CBarMenuPerfmg> m_pScreen;
};

TEST_F(PerfScreenTest, QueryAndTheRecordShown)
{
    const zevtest::Reply q = Open(0x3105, Record(0x3105, U32(FloatBits(53.5f))));
    EXPECT_EQ(IVRA_MSG_PERF_GET, q.type);
    EXPECT_EQ(U16(1) + U16(0x3105) + U8(31), q.payload) << "equipment, signal, kind";
    EXPECT_EQ(2u, m_pScreen->GetState());
    EXPECT_EQ("2024-03-05 06:07:08", luitest::ScreenRowText(0));
    EXPECT_EQ("Bus Volt", luitest::ScreenRowText(1));
    EXPECT_EQ("53.5V", luitest::ScreenRowText(2));
    Key(LUI_KEY_UP);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("53.5V", luitest::ScreenRowText(2)) << "Up and Down change nothing";
}

TEST_F(PerfScreenTest, MessagesAndTheUnitLeftOut)
{
    struct Case {
        const char *pszName;
        u16 u16SigId;
        std::string answer;
        int iRow;
        const char *pszShown;
    };
    // Messages appear in row 1 and values in row 2. All bits set means "no value", even for a
    // float signal. 4000000000 lies above the signed 32-bit range, so treating it as signed would
    // show -294967296.
    const Case kCases[] = {
        {"refused: no data", 0x3105, Record(0x3105, U32(0), 3), 1, "No Data."},
        {"no answer", 0x3105, "", 1, "Failed to obtain."},
        {"no value: NA without unit", 0x3105, Record(0x3105, U32(0xFFFFFFFFu)), 2, "NA"},
        {"value and unit fill the line: no unit", 0x3106, Record(0x3106, U32(4000000000u)), 2, "4000000000"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        (void)Open(c.u16SigId, c.answer);
        EXPECT_EQ(2u, m_pScreen->GetState());
        EXPECT_EQ(c.pszShown, luitest::ScreenRowText(c.iRow));
        // Leaving comes before the reset in each round, so that the frame never holds a destroyed
        // screen when the next case opens its own.
        Enter(1, LUI_EVT_LEAVE);
        m_pScreen.reset();
    }
}

TEST_F(PerfScreenTest, AnotherAnswerTypeIsIgnored)
{
    // Open is not used here because it answers with the type of the query. This answer has the
    // right sequence number and a valid record, so only its type can be the reason for ignoring
    // it.
    m_pScreen.reset(new CBarMenuPerfmg(LuiPerfSignal{1, 0x8001, 0x3105, 31}));
    m_pScreen->SetParent(Node(1));
    CIvraMenuBase *p = m_pScreen.get();
    m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    const auto q = zevtest::DrainMessages(IVRA_MODULE_PERFORMANCE, 0);
    ASSERT_EQ(1u, q.size());
    Deliver(IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_GET_RECENT, q[0].seq, Record(0x3105, U32(FloatBits(1.0f))));
    EXPECT_EQ(1u, m_pScreen->GetState()) << "still waiting";
}

}  // namespace perf_screen
