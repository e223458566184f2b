/*
 * The sampled-value menu on the recording panel, against a test registry
 * and a scripted equipment manager: the equipment looked up by type and
 * ordinal, the requests it sends, the visible list under the display
 * conditions, the value line by data type, the keys and the refresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_helpers.h"
#include "lui_menu_sample.h"
#include "lui_test_panel.h"
#include "messages.h"
#include "run_log.h"

namespace {

using namespace zevtest::lefields;
using luitest::InkIn;
using luitest::TextAt;

// The type the test group is registered under. The signal references repeat it beside the signal
// id, which leads the menu to the name, unit and data type.
constexpr u16 kType = 0x9002;
constexpr u16 kEquip = 5;

// Gives nine language entries the same text, so the name shown does not depend on the language
// set.
#define NAMES(text) \
    const char *const text##Names[CFG_LANGUAGES] = {#text, #text, #text, #text, #text, #text, #text, #text, #text}
NAMES(Volt);
NAMES(Mid);
NAMES(Last);
NAMES(When);
NAMES(Addr);
NAMES(Text);
NAMES(Sig);
NAMES(Long);
NAMES(Edge);
// Filled for nine languages, unlike the two long units below, which have a text for the first
// language only and null for the others.
const char *const kUnitV[CFG_LANGUAGES] = {"V", "V", "V", "V", "V", "V", "V", "V", "V"};
/* 2 digits and 19 characters: 21, not below the 21 cells of a line */
const char *const kUnit19[CFG_LANGUAGES] = {"ABCDEFGHIJKLMNOPQRS"};
/* 2 digits and 18 characters: 20 */
const char *const kUnit18[CFG_LANGUAGES] = {"ABCDEFGHIJKLMNOPQR"};

// Leaves the fields these tests do not use at 0 or null. The macro is dropped again right after
// the table.
#define SAMPLE(sig, names, unit, cond, type) {sig, CFG_BITS(0, type), 0, nullptr, names, unit, cond, nullptr}
// Covers the value formats of the menu, one signal for each. Only 0x1002 has a display condition,
// so a list without it needs no condition request.
const CfgSampleItem kItems[] = {
    SAMPLE(0x1001, VoltNames, kUnitV, nullptr, CFG_TYPE_U16),
    SAMPLE(0x1002, MidNames, kUnitV, "EQSI2 1", CFG_TYPE_U16),
    SAMPLE(0x1003, LastNames, nullptr, nullptr, CFG_TYPE_U16),
    SAMPLE(0x1004, WhenNames, nullptr, nullptr, CFG_TYPE_DATE_TIME),
    SAMPLE(0x1005, AddrNames, nullptr, nullptr, CFG_TYPE_IPV4),
    SAMPLE(0x1006, TextNames, nullptr, nullptr, CFG_TYPE_TEXT),
    SAMPLE(0x1007, SigNames, nullptr, nullptr, LUI_TYPE_SIGNAL_BARS),
    SAMPLE(0x1008, LongNames, kUnit19, nullptr, CFG_TYPE_U16),
    SAMPLE(0x1009, EdgeNames, kUnit18, nullptr, CFG_TYPE_U16),
};
#undef SAMPLE
// The 9 is the number of rows in kItems and has to follow when a row is added or removed.
const CfgTypeRecord kGroup = {kType, 1, nullptr, nullptr, 9, kItems};

/* A 513 answer {u16 status 0; u16 equipment; u16 n; entries {u16 signal; u16 length; value}}. */
std::string Answer(u16 u16EquipId, const std::vector<std::pair<u16, std::string>> &values)
{
    // The count comes from the list, and each value is preceded by its own length, so signals of
    // different sizes can share an answer. One u16 signal makes 6 bytes of header and 6 of entry.
    std::string s = U16(0) + U16(u16EquipId) + U16(static_cast<u32>(values.size()));
    for (const auto &v : values) {
        s += U16(v.first) + U16(static_cast<u32>(v.second.size())) + v.second;
    }
    return s;
}

/* A 266 answer of one expression: {u16 1; u16 equipment; u16 error 0; u16 type; u32 value}. */
std::string Eval(u32 u32Value) { return U16(1) + U16(kEquip) + U16(0) + U16(CFG_TYPE_U32) + U32(u32Value); }

// Plays the equipment manager by hand. The menu sends one request at a time: the equipment look-up
// if the list needs it, then the values, then the conditions if there are any. Sent() takes the
// waiting request and Deliver() answers it under its sequence number. The menu is in state 1 while
// it waits, 2 while it shows and 0 once left.
class SampleMenuTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The registry is a single instance shared by the tests in the process, so it is emptied
        // before the test group goes in and again in TearDown().
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kGroup));
        // Static, so that the rows outlive SetUp().
        static const LuiMenuTreeRow kTree[] = {
            {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
            {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
        };
        Start(kTree, 2);
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    }
    void TearDown() override
    {
        // Null when a test ended before it opened a menu.
        if (m_pMenu != nullptr) {
            CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
            // The root becomes the current menu first, so that the frame does not go on with a
            // menu that is about to be deleted.
            m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
            delete m_pMenu;
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        CIvraCfgModule::GetInstance()->ResetForTest();
        PanelTest::TearDown();
    }
    /* A menu of the list under the root, entered. */
    void Open(const LuiSigList *pstList)
    {
        // A loop of cases opens one menu after another. The fixture owns the menu, so the old one
        // is left and deleted before the pointer is overwritten.
        if (m_pMenu != nullptr) {
            CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
            m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
            delete m_pMenu;
        }
        // Blanks the recorded picture, otherwise text or ink of the previous case could satisfy a
        // check of this one.
        luitest::Image() = luitest::PanelImage{};
        m_pMenu = static_cast<CBarMenuSample *>(CBarMenuSample::Create(pstList));
        ASSERT_NE(nullptr, m_pMenu);
        // The parent is where Escape leads back to.
        m_pMenu->SetParent(m_pFrame->GetRootMenu());
        // EnterMenu() takes the address of a base class pointer, which m_pMenu is not, hence the
        // local copy.
        CIvraMenuBase *p = m_pMenu;
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        // Runs the deferred work now, before the test looks at the queue or at the picture.
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* The requests sent since the last call. */
    static std::vector<zevtest::Reply> Sent() { return zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0); }
    /* Answers the one request that must be waiting, of that type. */
    void AnswerOne(u16 u16Type, const std::string &payload)
    {
        // Taking the messages also empties the queue. Exactly one must be there, so a request sent
        // twice or too early fails the case too.
        const auto sent = Sent();
        ASSERT_EQ(1u, sent.size());
        ASSERT_EQ(u16Type, sent[0].type);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, u16Type, sent[0].seq, payload);
    }
    /* A key as the frame hands it to the current menu. */
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        // Asked for at each key, because Escape changes the current menu.
        CIvraMenuBase *pCurrent = m_pFrame->GetCurrentMenu();
        ASSERT_NE(nullptr, pCurrent);
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* Where a text starts in a line of glyphs at y; -1 when it is not there. */
    static int Find(int y, const std::string &text)
    {
        // Tries each pixel column, not just multiples of the 6-pixel glyph width, because centred
        // and right-aligned text can start anywhere. For three characters the last start tried is
        // 110. The leftmost match is returned.
        for (int x = 0; x + 6 * static_cast<int>(text.size()) <= 128; ++x) {
            if (TextAt(x, y, static_cast<int>(text.size())) == text) {
                return x;
            }
        }
        return -1;
    }
    static std::string Name() { return TextAt(0, 18, 21); }
    CBarMenuSample *m_pMenu = nullptr;
};

const LuiSigRef kThree[] = {{kEquip, kType, 0x1001}, {kEquip, kType, 0x1002}, {kEquip, kType, 0x1003}};
// The count, the references, the access level and the ordinal used by the equipment look-up.
const LuiSigList kThreeList = {3, kThree, 0, 0};

TEST_F(SampleMenuTest, AsksForTheValuesAndTheConditionsOfItsEquipment)
{
    Open(&kThreeList);
    auto sent = Sent();
    ASSERT_EQ(1u, sent.size()) << "no equipment look-up for a known equipment";
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, sent[0].type);
    // The middle signal is asked for as well, although its condition is not known yet.
    EXPECT_EQ(U16(kEquip) + U16(3) + U16(0x1001) + U16(0x1002) + U16(0x1003), sent[0].payload);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, sent[0].seq,
            Answer(kEquip, {{0x1001, U16(55)}, {0x1002, U16(56)}, {0x1003, U16(57)}}));
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_EVAL_EXPR, sent[0].type);
    // The 7 is the length of the expression, which is sent without a terminator.
    EXPECT_EQ(U16(1) + U16(kEquip) + U16(7) + "EQSI2 1", sent[0].payload) << "the one condition, once";
    // The values alone are not enough: the menu goes on waiting until it knows which signals to
    // show.
    EXPECT_EQ(1, m_pMenu->GetState());
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, sent[0].seq, Eval(1));
    EXPECT_EQ(2, m_pMenu->GetState());
    EXPECT_EQ(3u, m_pMenu->GetVisibleCount());
    // Four glyphs of 6 pixels are 24 wide, so the name starts at (123 - 24 + 1) / 2 = 50.
    EXPECT_EQ((123 - 24 + 1) / 2, Find(18, "Volt")) << "centred in the 123 pixels left of the scroll bar";
    // Right-aligned with 3 pixels kept free: three glyphs take 18, which gives 102.
    EXPECT_EQ(123 - 3 - 18, Find(34, "55V"));
    EXPECT_GT(InkIn(123, 16, 127, 47), 0) << "the scroll bar";
}

/* A row that names no list (a null parameter) shows no signal, and Escape still leaves it. */
TEST_F(SampleMenuTest, ARowWithoutAListShowsNoSignal)
{
    Open(nullptr);
    (void)Sent();
    EXPECT_EQ(0u, m_pMenu->GetVisibleCount());
    // With no visible signal there is nothing to step to, and the index has to stay at 0.
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, m_pMenu->GetIndex());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(m_pFrame->GetRootMenu(), m_pFrame->GetCurrentMenu());
}

/* Down and Up over the visible signals; the shown signal across changes of the condition. */
TEST_F(SampleMenuTest, VisibleSignalsKeysAndConditionChanges)
{
    Open(&kThreeList);
    const std::string kValues = Answer(kEquip, {{0x1001, U16(55)}, {0x1002, U16(56)}, {0x1003, U16(57)}});
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, kValues);
    // A condition value of 0 hides the signal, which leaves "Volt" at index 0 and "Last" at index
    // 1.
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(0));
    ASSERT_EQ(2u, m_pMenu->GetVisibleCount()) << "the middle signal hidden";
    struct Step {
        u8 u8Key;
        const char *pszName;
    };
    // From "Volt", Down goes to "Last", Down again wraps to "Volt", and Up wraps back to "Last".
    for (const Step &s : {Step{LUI_KEY_DOWN, "Last"}, Step{LUI_KEY_DOWN, "Volt"}, Step{LUI_KEY_UP, "Last"}}) {
        Key(s.u8Key);
        EXPECT_NE(-1, Find(18, s.pszName)) << s.pszName;
    }
    /* the condition turns true: "Last" stays shown at its new position */
    Ticks(LUI_SAMPLE_REFRESH_TICKS);
    // A refresh repeats the whole round, values first and then the condition, so both need an
    // answer again.
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, kValues);
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(1));
    EXPECT_EQ(3u, m_pMenu->GetVisibleCount());
    // "Last" moves from index 1 to 2 when "Mid" comes in before it. The menu follows the signal,
    // not the position; with the old index it would jump to "Mid".
    EXPECT_EQ(2u, m_pMenu->GetIndex());
    EXPECT_NE(-1, Find(18, "Last"));
    Key(LUI_KEY_UP);
    EXPECT_NE(-1, Find(18, "Mid"));
    EXPECT_EQ(1u, m_pMenu->GetIndex());
    /* and false again while "Mid" is shown: back to the first visible signal */
    Ticks(LUI_SAMPLE_REFRESH_TICKS);
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, kValues);
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(0));
    // The signal that was shown is gone from the list, so there is no position to follow.
    EXPECT_EQ(0u, m_pMenu->GetIndex());
    EXPECT_NE(-1, Find(18, "Volt"));
    // The value line has to change together with the name, or 56 would stand under "Volt".
    EXPECT_EQ("55V", TextAt(123 - 3 - 18, 34, 3));
}

TEST_F(SampleMenuTest, RefreshEveryTenTicksAfterTheLastRequest)
{
    Open(&kThreeList);
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{0x1001, U16(55)}, {0x1002, U16(56)}, {0x1003, U16(57)}}));
    // Five of the ten ticks pass while the condition is still unanswered.
    Ticks(5);
    EXPECT_EQ(1, m_pMenu->GetState()) << "waiting for the condition: the menu time-out is not a refresh";
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(1));
    /* counted from the condition request, the last one sent */
    Ticks(4);
    EXPECT_TRUE(Sent().empty());
    // 5 + 4 + 1 makes ten ticks since the condition request. The answer after the fifth did not
    // restart the count, or the refresh would come five ticks later.
    Ticks(1);
    const auto sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, sent[0].type);
    EXPECT_EQ(1, m_pMenu->GetState());
    /* the new value replaces the old one on the screen */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, sent[0].seq,
            Answer(kEquip, {{0x1001, U16(61)}, {0x1002, U16(56)}, {0x1003, U16(57)}}));
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(1));
    EXPECT_EQ(123 - 3 - 18, Find(34, "61V"));
    /* a value answer with an error keeps the last values */
    Ticks(LUI_SAMPLE_REFRESH_TICKS);
    // Status 1 and no entries. The round still goes on to the condition request.
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, U16(1) + U16(kEquip) + U16(0));
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(1));
    EXPECT_EQ(123 - 3 - 18, Find(34, "61V"));
}

TEST_F(SampleMenuTest, ASignalMissingFromTheAnswerClearsTheBottomLine)
{
    Open(&kThreeList);
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{0x1001, U16(55)}, {0x1002, U16(56)}, {0x1003, U16(57)}}));
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(1));
    ASSERT_NE(-1, Find(34, "55V"));
    Ticks(LUI_SAMPLE_REFRESH_TICKS);
    // Status 0, but without 0x1001. Unlike an answer with an error, which keeps the last values,
    // this one replaces them, and the shown signal then has none.
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{0x1002, U16(56)}, {0x1003, U16(57)}}));
    AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, Eval(1));
    EXPECT_NE(-1, Find(18, "Volt")) << "the name stays";
    // Stops at column 122, because the scroll bar of the three signals lies to the right of it.
    EXPECT_EQ(0, InkIn(0, 32, 122, 47)) << "no value left of the last answer";
}

/* One signal per list: no scroll bar, the full width. */
TEST_F(SampleMenuTest, ValueLineByDataType)
{
    const u32 kWhen = 1797563045u;   /* 2026-12-18 03:04:05 */
    struct Case {
        const char *pszName;
        u16 u16SigId;
        std::string value;
        std::string shown;   /* "" nothing */
        int iX;              /* where it starts */
    };
    // The start is 128 less 6 per character, less 3 more for numbers: "55V" starts at 107 and the
    // 20 characters with their unit at 5. Date and text go right up to the edge, 19 characters
    // from 14 and 9 from 74. In the address each part is padded to three places, so 0xC0A801FA
    // shows its 1 as "  1". All bits set means an invalid value.
    const Case cases[] = {
        {"u16 55 and its unit, 3 pixels from the edge", 0x1001, U16(55), "55V", 128 - 3 - 18},
        {"invalid u16: NA without the unit", 0x1001, U16(0xFFFF), "NA", 128 - 3 - 12},
        {"value and unit of 21 characters: no unit", 0x1008, U16(55), "55", 128 - 3 - 12},
        {"value and unit of 20 characters: with the unit", 0x1009, U16(55), "55ABCDEFGHIJKLMNOPQR", 128 - 3 - 120},
        {"date and time, right-aligned", 0x1004, U32(kWhen), "2026-12-18 03:04:05", 128 - 114},
        {"an address from x 20", 0x1005, U32(0xC0A801FAu), "192.168.  1.250", 20},
        {"a text with a percent sign, unchanged, at the edge", 0x1006, std::string("50%d load"), "50%d load",
         128 - 54},
        {"a text ends at its length", 0x1006, std::string("AB\0CD", 5), "AB", 128 - 12},
        {"signal strength invalid: NA", 0x1007, U32(0xFFFFFFFFu), "NA", 128 - 3 - 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const LuiSigRef stRef = {kEquip, kType, c.u16SigId};
        const LuiSigList stList = {1, &stRef, 0, 0};
        Open(&stList);
        // These signals have no condition, so the value answer alone brings the menu to state 2.
        AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{c.u16SigId, c.value}}));
        EXPECT_EQ(2, m_pMenu->GetState());
        EXPECT_EQ(c.iX, Find(34, c.shown));
        // Looks at the name line only, since on the value line a date or text may reach into these
        // columns.
        EXPECT_EQ(0, InkIn(123, 16, 127, 31)) << "no scroll bar for one signal";
    }
}

TEST_F(SampleMenuTest, SignalStrengthBars)
{
    const LuiSigRef stRef = {kEquip, kType, 0x1007};
    const LuiSigList stList = {1, &stRef, 0, 0};
    int aiInk[2] = {};
    // A strong and a weak value. The number of bars is not fixed here, only that the first draws
    // more than the second and the second still draws something.
    const u32 au32Values[2] = {31, 1};
    for (int i = 0; i < 2; ++i) {
        Open(&stList);
        AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{0x1007, U32(au32Values[i])}}));
        // Open() blanks the picture, so the ink counted belongs to this value alone.
        aiInk[i] = InkIn(0, 32, 127, 47);
        EXPECT_EQ(0, InkIn(125, 32, 127, 47)) << "3 pixels kept at the edge";
    }
    EXPECT_GT(aiInk[0], aiInk[1]) << "31 lights more bars than 1";
    EXPECT_GT(aiInk[1], 0);
}

/* The equipment of a list given as 0xFFFF is taken from the first group of the 269 answer. */
TEST_F(SampleMenuTest, EquipmentByTypeAndOrdinal)
{
    // The failed look-ups are counted in the run log, so it has to be open before the first case.
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    // An entry is 24 bytes: the equipment, its ordinal and a 20-byte name.
    auto Entry = [](u16 u16Id, u16 u16Ordinal) { return U16(u16Id) + U16(u16Ordinal) + std::string(20, 'n'); };
    // The header is 10 bytes. The counts are given apart from the entries, so a case can claim
    // more than it sends.
    auto Info = [](u16 u16Status, u16 u16Groups, u16 u16GroupType, u16 u16Count, const std::string &entries) {
        return U16(u16Status) + U16(0) + U16(u16Groups) + U16(u16GroupType) + U16(u16Count) + entries;
    };
    struct Case {
        const char *pszName;
        u8 u8Ordinal;
        std::string answer;
        int iEquip;   /* of the 513 sent; -1 none */
    };
    // Ordinal 0 takes a lone equipment whatever its own ordinal, here 5, but does not choose
    // between two. A count of 3 would need 10 + 72 bytes where 34 are sent, and the cut answer
    // ends at byte 20, in the middle of its entry.
    const Case cases[] = {
        {"the ordinal's equipment", 2, Info(0, 1, kType, 2, Entry(0x30, 1) + Entry(0x31, 2)), 0x31},
        {"ordinal 0: the only equipment", 0, Info(0, 1, kType, 1, Entry(0x40, 5)), 0x40},
        {"ordinal 0 among two without ordinal 0", 0, Info(0, 1, kType, 2, Entry(0x40, 5) + Entry(0x41, 6)), -1},
        {"a status other than 0", 1, Info(1, 1, kType, 1, Entry(0x30, 1)), -1},
        {"two groups", 1, Info(0, 2, kType, 1, Entry(0x30, 1)), -1},
        {"another type", 1, Info(0, 1, kType + 1, 1, Entry(0x30, 1)), -1},
        {"a count beyond the payload", 3, Info(0, 1, kType, 3, Entry(0x30, 1)), -1},
        {"a cut answer", 1, Info(0, 1, kType, 1, Entry(0x30, 1)).substr(0, 20), -1},
    };
    // Kept outside the loop, because the log grows through all cases: each failed look-up must add
    // exactly one line.
    size_t uLogged = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // Two references of the same type, for which one look-up serves: the equipment found goes
        // into a single value query with both signals.
        const LuiSigRef astRefs[] = {{LUI_EQUIP_BY_ORDINAL, kType, 0x1001}, {LUI_EQUIP_BY_ORDINAL, kType, 0x1003}};
        const LuiSigList stList = {2, astRefs, 0, c.u8Ordinal};
        Open(&stList);
        auto sent = Sent();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, sent[0].type);
        EXPECT_EQ(U16(kType) + U16(0), sent[0].payload);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, sent[0].seq, c.answer);
        sent = Sent();
        if (c.iEquip < 0) {
            // Without an equipment there is nobody to ask for values, so the menu must send
            // nothing more.
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(++uLogged, zevtest::CountInLog("!Can't Find EquipId"));
            continue;
        }
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, sent[0].type);
        EXPECT_EQ(U16(static_cast<u32>(c.iEquip)) + U16(2) + U16(0x1001) + U16(0x1003), sent[0].payload);
        EXPECT_EQ(c.iEquip, m_pMenu->GetEquipId());
    }
}

/* An unanswered look-up: the reply time-out shows the title, and the refresh looks again (a value
 * query for equipment 0xFFFF could not be answered). */
TEST_F(SampleMenuTest, AnUnansweredLookUpIsAskedAgain)
{
    const LuiSigRef stRef = {LUI_EQUIP_BY_ORDINAL, kType, 0x1001};
    const LuiSigList stList = {1, &stRef, 0, 0};
    Open(&stList);
    auto sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, sent[0].type);
    // Past the reply time the menu stops waiting and shows, although it still has no equipment.
    Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
    EXPECT_EQ(2, m_pMenu->GetState());
    // The rest of the refresh time, so that exactly LUI_SAMPLE_REFRESH_TICKS have passed since the
    // look-up was sent.
    Ticks(LUI_SAMPLE_REFRESH_TICKS - LUI_DEFAULT_REPLY_TICKS - 1);
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, sent[0].type);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, sent[0].seq,
            U16(0) + U16(0) + U16(1) + U16(kType) + U16(1) + U16(0x22) + U16(0) + std::string(20, 'n'));
    // Once the equipment is known, the value query follows from the answer itself, without another
    // refresh.
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(U16(0x22) + U16(1) + U16(0x1001), sent[0].payload);
}

TEST_F(SampleMenuTest, TitleByHookOrNumber)
{
    static const char *const kTitle[] = {"Rect"};
    static const LuiTextRow kTitles[] = {{1, kTitle}};
    ASSERT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 2, 1));
    // Tries the first four pixel rows, so the test does not depend on the exact height of the
    // title. A '?' stands for a cell without a readable glyph, and a row that begins with one is
    // passed over.
    auto TitleLine = [] {
        for (int y = 0; y < 4; ++y) {
            const std::string s = TextAt(0, y, 6);
            if (s.find('?') != 0) {
                return s;
            }
        }
        return std::string();
    };
    const LuiSigRef stRef = {kEquip, kType, 0x1001};
    const LuiSigList stList = {1, &stRef, 0, 0};
    Open(&stList);
    // Set after Open(), so the title drawn there did not use them; the menu is left and entered
    // again below to draw it anew.
    m_pMenu->SetNodeIndex(1);
    m_pMenu->SetNumber(3);
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{0x1001, U16(55)}}));
    Ticks(LUI_SAMPLE_REFRESH_TICKS);
    (void)Sent();
    luitest::Image() = luitest::PanelImage{};
    CIvraMenuBase *pRoot = m_pFrame->GetRootMenu();
    m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    CIvraMenuBase *p = m_pMenu;
    m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    EXPECT_EQ("Rect3?", TitleLine()) << "\"%s%d\" of the title and the number";
    (void)Sent();
    static u16 s_u16Asked = 0;
    // A lambda without captures, as a plain function is wanted, so what it saw goes out through a
    // static. The hook outlives the menu, so the last statement of the test puts in one that
    // declines.
    ASSERT_EQ(0u, IVRA_SetEquipNameHook([](const EquipNameRequest *pstReq, char *pszBuf, u32) -> u16 {
        s_u16Asked = pstReq->u16EquipId;
        // A result other than 0 declines, and the title then comes from the table and the number.
        // A wrong number or flag thus shows up as a missing "Hooked".
        if (pstReq->u16Number != 3 || pstReq->u8Flags != 3) {
            return 1;
        }
        // Six letters and the terminator.
        memcpy(pszBuf, "Hooked", 7);
        return 0;
    }));
    m_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    EXPECT_EQ(kEquip, s_u16Asked);
    EXPECT_EQ("Hooked", TitleLine());
    (void)IVRA_SetEquipNameHook([](const EquipNameRequest *, char *, u32) -> u16 { return 1; });
}

TEST_F(SampleMenuTest, LeavingFreesWhatItHolds)
{
    // A date and time signal, because its value is shown through a display item that the menu has
    // to free.
    const LuiSigRef stRef = {kEquip, kType, 0x1004};
    const LuiSigList stList = {1, &stRef, 3, 0};
    Open(&stList);
    EXPECT_EQ(3, m_pMenu->GetAccessLevel());
    AnswerOne(IVRA_MSG_EQ_QUERY_SIG, Answer(kEquip, {{0x1004, U32(1797563045u)}}));
    EXPECT_NE(nullptr, m_pMenu->GetDisplayItem());
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(2, m_pMenu->GetState()) << "Enter does nothing";
    Key(LUI_KEY_ESC);
    // Escape leaves the menu but does not delete it, so its state and pointers can still be read;
    // TearDown() deletes it.
    EXPECT_EQ(0, m_pMenu->GetState());
    EXPECT_EQ(nullptr, m_pMenu->GetDisplayItem());
    EXPECT_EQ(nullptr, m_pMenu->GetVisibleList());
}

}  // namespace
