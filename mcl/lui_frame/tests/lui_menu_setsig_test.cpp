/*
 * The settings menu on the recording panel: its states from entry to leave,
 * the stepping of each data type within its limits (wrapping inside one
 * held-key event), the value line "(lower~upper)" and its scroll, the set
 * request with its 25-tick answer time-out, and the accepted, refused and
 * lost answers with the operation log and the restored value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_menu_setsig.h"
#include "lui_test_panel.h"
#include "run_log.h"

namespace {

using namespace zevtest::lefields;

#define NINE(t) t, t, t, t, t, t, t, t, t

constexpr u16 kType = 0x9201;
constexpr u16 kEquip = 7;
constexpr u16 kSigU16 = 0x2001;
constexpr u16 kSigS8 = 0x2002;
constexpr u16 kSigFloat = 0x2003;
constexpr u16 kSigEnum = 0x2004;
constexpr u16 kSigHalf = 0x2005;   /* an integer of resolution 0.5 */
constexpr u16 kSigWide = 0x2006;   /* a range wider than the line */
constexpr u16 kSigExpr = 0x2007;   /* the upper limit an expression */
constexpr u16 kSigIp = 0x2008;
constexpr u16 kSigShown = 0x2009;  /* shown while its display condition holds */
constexpr u16 kSigDateTime = 0x200A;

const char *const kNameU16[] = {NINE("Float Volt")};
const char *const kNameS8[] = {NINE("Temp Comp")};
const char *const kNameFloat[] = {NINE("Boost")};
const char *const kNameEnum[] = {NINE("Mode")};
const char *const kNameHalf[] = {NINE("Half")};
const char *const kNameWide[] = {NINE("Wide")};
const char *const kNameExpr[] = {NINE("Limit")};
const char *const kNameIp[] = {NINE("IP")};
const char *const kNameShown[] = {NINE("Shown")};
const char *const kNameDateTime[] = {NINE("Clock")};
const char *const kUnitV[] = {NINE("V")};
const char *const kEnumTexts[] = {NINE("Off"), NINE("On"), NINE("Auto")};

const u16 kU16Min = 50, kU16Max = 60;
const s8 kS8Min = -10, kS8Max = 10;
const float kFloatMin = 42.0f, kFloatMax = 58.0f;
const s32 kWideMin = -2000000000, kWideMax = 2000000000;

const char *const kEnumMap = "[ID0=0]/[ID9=1]/[ID18=2]";
/* {id, names, unit, condition, data type, decimals, enumMap, minimum, maximum, maximum expression} */
#define SETTING(id, names, unit, cond, type, decimals, enumMap, min, max, maxExpr) \
    {id, CFG_BITS(0, type), decimals, nullptr, names, unit, cond, enumMap, min, max, nullptr, maxExpr, nullptr}
const CfgSettingItem kItems[] = {
    SETTING(kSigU16, kNameU16, kUnitV, nullptr, CFG_TYPE_U16, 0, nullptr, &kU16Min, &kU16Max, nullptr),
    SETTING(kSigS8, kNameS8, nullptr, nullptr, CFG_TYPE_S8, 0, nullptr, &kS8Min, &kS8Max, nullptr),
    SETTING(kSigFloat, kNameFloat, kUnitV, nullptr, CFG_TYPE_FLOAT, 1, nullptr, &kFloatMin, &kFloatMax, nullptr),
    SETTING(kSigEnum, kNameEnum, nullptr, nullptr, CFG_TYPE_ENUM, 0, &kEnumMap, nullptr, nullptr, nullptr),
    SETTING(kSigHalf, kNameHalf, nullptr, nullptr, CFG_TYPE_U16, 0, nullptr, &kU16Min, &kU16Max, nullptr),
    SETTING(kSigWide, kNameWide, nullptr, nullptr, CFG_TYPE_S32, 0, nullptr, &kWideMin, &kWideMax, nullptr),
    SETTING(kSigExpr, kNameExpr, nullptr, nullptr, CFG_TYPE_U16, 0, nullptr, &kU16Min, &kU16Max, "EQSI9 1"),
    SETTING(kSigIp, kNameIp, nullptr, nullptr, CFG_TYPE_IPV4, 0, nullptr, nullptr, nullptr, nullptr),
    SETTING(kSigDateTime, kNameDateTime, nullptr, nullptr, CFG_TYPE_DATE_TIME, 0, nullptr, nullptr, nullptr, nullptr),
    SETTING(kSigShown, kNameShown, nullptr, "EQSI3 1", CFG_TYPE_U16, 0, nullptr, &kU16Min, &kU16Max, nullptr),
};
#undef SETTING
const CfgStepEntry kSteps[] = {{kSigHalf, 0.5f}};
/* the common text of a menu without values, as the product's text table holds it */
const char *const kNoControlInfo[] = {NINE("No Control Info.")};
const LuiTextRow kCommonTexts[] = {{3, kNoControlInfo}};

const CfgTypeRecord kGroup = {kType,   1, nullptr, kEnumTexts, 0, nullptr, sizeof(kItems) / sizeof(kItems[0]), kItems, 0,
                              nullptr, 0, nullptr, 0,       nullptr,    1, kSteps};

u32 FloatBits(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, sizeof(f));
    return u32Bits;
}

/* A 513 answer {u16 status; u16 0; u16 n; n x (u16 id; u16 length; value)}. */
std::string ValueAnswer(const std::vector<std::pair<u16, std::string>> &values, u16 u16Status = 0)
{
    std::string s = U16(u16Status) + U16(0) + U16(static_cast<u32>(values.size()));
    for (const auto &v : values) {
        s += U16(v.first) + U16(static_cast<u32>(v.second.size())) + v.second;
    }
    return s;
}

class LuiSetSigTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kGroup));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommonTexts, 1, 1));
        Start();
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            Enter(1, LUI_EVT_LEAVE);   /* the menu leaves: its storage is freed */
            delete m_pMenu;
        }
        CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
        if (pPassword != nullptr) {
            pPassword->ResetForTest();
            pPassword->SetState(0);
        }
        CIvraCfgModule::GetInstance()->ResetForTest();
        PanelTest::TearDown();
    }
    /* A menu over the signals of equipment kEquip under the running screen, entered. */
    void Open(const std::vector<u16> &sigs, u8 u8Level = 0, u16 u16EquipId = kEquip, u8 u8Ordinal = 0)
    {
        m_refs.clear();
        for (u16 u16Sig : sigs) {
            m_refs.push_back({u16EquipId, kType, u16Sig});
        }
        m_stList = {static_cast<u16>(m_refs.size()), m_refs.data(), u8Level, u8Ordinal};
        m_pMenu = new CBarMenuSetSig(&m_stList);
        m_pMenu->SetParent(Node(1));
        CIvraMenuBase *p = m_pMenu;
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* The one request module 1 got since the last call. */
    zevtest::Reply Sent()
    {
        const auto got = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(1u, got.size()) << "requests to the equipment manager";
        return (got.size() == 1) ? got[0] : zevtest::Reply{0, 0, 0, ""};
    }
    /* Answers the value query that was sent. */
    void AnswerValues(const std::vector<std::pair<u16, std::string>> &values, u16 u16Status = 0)
    {
        const zevtest::Reply q = Sent();
        ASSERT_EQ(IVRA_MSG_EQ_QUERY_SIG, q.type);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q.seq, ValueAnswer(values, u16Status));
    }
    void Key(u8 u8Key, u32 u32Hold = 1)
    {
        LuiKeyEvent stKey = {u8Key, u32Hold};
        m_pMenu->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
    }
    /* A key to the current menu (an edit item while one takes the keys), and what it hands back. */
    void CurrentKey(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        m_pFrame->GetCurrentMenu()->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    u32 Working()
    {
        u8 au8[4] = {};
        const u16 u16Len = m_pMenu->GetWorkingValue(au8, sizeof(au8));
        u32 v = 0;
        for (u16 i = 0; i < u16Len && i < 4; ++i) {
            v |= static_cast<u32>(au8[i]) << (8 * i);
        }
        return v;
    }
    /* The y of a text in line 0..2: the glyphs are centred in the line's height. */
    int TextY(u8 u8Line) { return LUI_LineY(u8Line) + m_pDisplay->GetLineGap() / 2; }
    /* The bottom line's cells from x 0. */
    std::string Bottom(int n = 21) { return luitest::TextAt(0, TextY(2), n); }
    std::string BottomInversion(int n = 21) { return luitest::InversionAt(0, TextY(2), n); }

    std::vector<LuiSigRef> m_refs;
    LuiSigList m_stList = {};
    CBarMenuSetSig *m_pMenu = nullptr;
};

TEST_F(LuiSetSigTest, StepsByTypeWithinTheLimits)
{
    struct Case {
        const char *pszName;
        u16 u16Sig;
        std::string start;
        u8 u8Key;
        u32 u32Hold;
        int iPresses;
        u32 u32Expected;
    };
    const Case kCases[] = {
        {"u16 up to the upper limit", kSigU16, U16(55), LUI_KEY_UP, 1, 5, 60},
        {"u16 up at the upper limit wraps", kSigU16, U16(60), LUI_KEY_UP, 1, 1, 50},
        {"u16 held 1500 ms wraps inside one event", kSigU16, U16(57), LUI_KEY_UP, 1500, 1, 51},
        {"u16 down at the lower limit wraps", kSigU16, U16(50), LUI_KEY_DOWN, 1, 1, 60},
        {"s8 down to the lower limit", kSigS8, U8(static_cast<u8>(-9)), LUI_KEY_DOWN, 1, 1, static_cast<u8>(-10)},
        {"s8 down at the lower limit wraps", kSigS8, U8(static_cast<u8>(-10)), LUI_KEY_DOWN, 1, 1, 10},
        {"s8 up across zero", kSigS8, U8(static_cast<u8>(-1)), LUI_KEY_UP, 1, 2, 1},
        {"float up rounded to one decimal", kSigFloat, U32(FloatBits(53.5f)), LUI_KEY_UP, 1, 1, FloatBits(53.6f)},
        {"float off its decimals rounded after the step", kSigFloat, U32(FloatBits(53.54f)), LUI_KEY_UP, 1, 1,
         FloatBits(53.6f)},
        {"float up to the upper limit", kSigFloat, U32(FloatBits(57.9f)), LUI_KEY_UP, 1, 1, FloatBits(58.0f)},
        {"float up at the upper limit wraps", kSigFloat, U32(FloatBits(58.0f)), LUI_KEY_UP, 1, 1, FloatBits(42.0f)},
        {"float down at the lower limit wraps", kSigFloat, U32(FloatBits(42.0f)), LUI_KEY_DOWN, 1, 1, FloatBits(58.0f)},
        {"enumeration up at the last value", kSigEnum, U32(2), LUI_KEY_UP, 1, 1, 0},
        {"enumeration down at the first value", kSigEnum, U32(0), LUI_KEY_DOWN, 1, 1, 2},
        {"enumeration value not in the list stays", kSigEnum, U32(7), LUI_KEY_UP, 1, 1, 7},
        {"step 0.5 does not move between the limits", kSigHalf, U16(55), LUI_KEY_UP, 1, 3, 55},
        {"step 0.5 down does not move either", kSigHalf, U16(55), LUI_KEY_DOWN, 1, 1, 55},
        {"step 0.5 wraps at the upper limit", kSigHalf, U16(60), LUI_KEY_UP, 1, 1, 50},
        {"step 0.5 wraps at the lower limit", kSigHalf, U16(50), LUI_KEY_DOWN, 1, 1, 60},
        {"s32 compared with sign", kSigWide, U32(static_cast<u32>(-5)), LUI_KEY_UP, 1, 1, static_cast<u32>(-4)},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open({c.u16Sig});
        AnswerValues({{c.u16Sig, c.start}});
        ASSERT_EQ(3u, m_pMenu->GetState());
        Key(LUI_KEY_ENTER);
        ASSERT_EQ(4u, m_pMenu->GetState());
        for (int i = 0; i < c.iPresses; ++i) {
            Key(c.u8Key, c.u32Hold);
        }
        EXPECT_EQ(c.u32Expected, Working());
        EXPECT_EQ(4u, m_pMenu->GetState());
        Enter(1, LUI_EVT_LEAVE);
        EXPECT_EQ(0u, m_pMenu->GetState());
        delete m_pMenu;
        m_pMenu = nullptr;
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    }
}

TEST_F(LuiSetSigTest, StatesFromEntryToLeave)
{
    Open({kSigU16});
    EXPECT_EQ(2u, m_pMenu->GetState()) << "waiting for the values";
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(2u, m_pMenu->GetState()) << "only Escape acts while waiting";
    AnswerValues({{kSigU16, U16(55)}});
    EXPECT_EQ(3u, m_pMenu->GetState());
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(4u, m_pMenu->GetState());
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ESC);
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ(55u, Working()) << "Escape restores the shown value";
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(5u, m_pMenu->GetState()) << "waiting for the set";
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ESC);
    EXPECT_EQ(5u, m_pMenu->GetState()) << "keys are ignored while the set is pending";
    EXPECT_EQ(56u, Working());
    (void)Sent();
    Ticks(LUI_SET_REPLY_TICKS + 1);
    EXPECT_EQ(4u, m_pMenu->GetState()) << "a lost answer returns to editing";
    Key(LUI_KEY_ESC);
    Key(LUI_KEY_ESC);
    EXPECT_EQ(0u, m_pMenu->GetState()) << "Escape while choosing leaves";
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
}

TEST_F(LuiSetSigTest, AccessLevelAboveTheUsersShowsThePasswordFirst)
{
    m_pFrame->SetUserLevel(0);
    Open({kSigU16}, 1);
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_EQ(static_cast<CIvraMenuBase *>(CMenuVerifyPassword::GetInstance()), m_pFrame->GetCurrentMenu());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "no values before the password";
}

TEST_F(LuiSetSigTest, ValueLineWithUnitAndRangeInvertedWhileEditing)
{
    Open({kSigU16});
    AnswerValues({{kSigU16, U16(55)}});
    /* 10 cells right-aligned on the 128-pixel line */
    EXPECT_EQ("55V(50~60)", luitest::TextAt(128 - 60, TextY(2), 10));
    EXPECT_EQ("..........", luitest::InversionAt(128 - 60, TextY(2), 10));
    EXPECT_EQ("Float Volt", luitest::TextAt((128 - 60) / 2, TextY(1), 10));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ("##........", luitest::InversionAt(128 - 60, TextY(2), 10)) << "the value inverted";
    Key(LUI_KEY_UP);
    EXPECT_EQ("56V(50~60)", luitest::TextAt(128 - 60, TextY(2), 10));
}

TEST_F(LuiSetSigTest, NoValuesShowNoControlInfo)
{
    Open({kSigU16});
    AnswerValues({{kSigU16, U16(55)}}, 3);
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ("No Control Info.", luitest::TextAt((128 - 16 * 6) / 2, TextY(1), 16));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(3u, m_pMenu->GetState()) << "nothing to edit";
}

TEST_F(LuiSetSigTest, RefreshEveryTenTicksScrollsAWideRange)
{
    Open({kSigWide});
    AnswerValues({{kSigWide, U32(5)}});
    /* "5(-2000000000~2000000000)" is 25 cells on a line of 21 */
    EXPECT_EQ("5(-2000000000~2000000", Bottom());
    EXPECT_EQ(1u, m_pMenu->GetScrollFlag());
    /* one character further per refresh until the end is visible, then from the start again */
    const char *const kShown[] = {"5-2000000000~20000000", "52000000000~200000000", "5000000000~2000000000",
                                  "500000000~2000000000)", "5(-2000000000~2000000", "5-2000000000~20000000"};
    for (const char *pszShown : kShown) {
        Ticks(LUI_SET_REFRESH_TICKS - 1);
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
        Ticks(1);
        EXPECT_EQ(2u, m_pMenu->GetState());
        AnswerValues({{kSigWide, U32(5)}});
        EXPECT_EQ(pszShown, Bottom());
    }
}

TEST_F(LuiSetSigTest, UpAndDownWrapAndResetTheScroll)
{
    Open({kSigU16, kSigWide, kSigS8});
    AnswerValues({{kSigU16, U16(55)}, {kSigWide, U32(5)}, {kSigS8, U8(1)}});
    EXPECT_EQ(kSigU16, m_pMenu->GetCurrentSigId());
    Key(LUI_KEY_UP);
    EXPECT_EQ(kSigS8, m_pMenu->GetCurrentSigId()) << "from the first to the last";
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(kSigWide, m_pMenu->GetCurrentSigId());
    Ticks(LUI_SET_REFRESH_TICKS);
    AnswerValues({{kSigU16, U16(55)}, {kSigWide, U32(5)}, {kSigS8, U8(1)}});
    EXPECT_EQ(1u, m_pMenu->GetScrollOffset());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, m_pMenu->GetScrollOffset());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(kSigU16, m_pMenu->GetCurrentSigId()) << "from the last to the first";
}

TEST_F(LuiSetSigTest, UpperLimitByExpression)
{
    Open({kSigExpr});
    AnswerValues({{kSigExpr, U16(57)}});
    const zevtest::Reply e = Sent();
    ASSERT_EQ(IVRA_MSG_EQ_EVAL_EXPR, e.type);
    EXPECT_EQ(U16(1) + U16(kEquip) + U16(7) + "EQSI9 1", e.payload);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, U16(1) + U16(kEquip) + U16(0) + U16(3) + U32(58));
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ("57(50~58)", luitest::TextAt(128 - 54, TextY(2), 9));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    EXPECT_EQ(58u, Working());
    Key(LUI_KEY_UP);
    EXPECT_EQ(50u, Working()) << "wraps at the expression's limit";
}

TEST_F(LuiSetSigTest, EquipmentLookedUpByTypeAndOrdinal)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    const std::string kName20(20, 'R');
    auto Group = [&](u16 u16Type, const std::vector<std::pair<u16, u16>> &equips) {
        std::string s = U16(u16Type) + U16(static_cast<u32>(equips.size()));
        for (const auto &e : equips) {
            s += U16(e.first) + U16(e.second) + kName20;
        }
        return s;
    };
    struct Case {
        const char *pszName;
        u8 u8Ordinal;
        std::string answer;
        u16 u16Found;   /* 0: not found */
    };
    const Case kCases[] = {
        {"the ordinal's equipment", 2, U16(0) + U16(0) + U16(1) + Group(kType, {{11, 1}, {12, 2}}), 12},
        {"ordinal 0 and the only one", 0, U16(0) + U16(0) + U16(1) + Group(kType, {{13, 5}}), 13},
        {"ordinal 0 among several", 0, U16(0) + U16(0) + U16(1) + Group(kType, {{11, 1}, {12, 2}}), 0},
        {"no such ordinal", 3, U16(0) + U16(0) + U16(1) + Group(kType, {{11, 1}, {12, 2}}), 0},
        {"another type", 1, U16(0) + U16(0) + U16(1) + Group(kType + 1, {{11, 1}}), 0},
        {"two groups", 1, U16(0) + U16(0) + U16(2) + Group(kType, {{11, 1}}) + Group(kType, {{12, 1}}), 0},
        {"a failed answer", 1, U16(1) + U16(0) + U16(1) + Group(kType, {{11, 1}}), 0},
        {"a count beyond the payload", 3, U16(0) + U16(0) + U16(1) + U16(kType) + U16(3) + U16(11) + U16(1) + kName20, 0},
    };
    size_t uNotFound = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open({kSigU16}, 0, 0xFFFF, c.u8Ordinal);
        const zevtest::Reply q = Sent();
        ASSERT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, q.type);
        EXPECT_EQ(U16(kType) + U16(0), q.payload);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q.seq, c.answer);
        if (c.u16Found != 0) {
            const zevtest::Reply v = Sent();
            EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, v.type);
            EXPECT_EQ(U16(c.u16Found) + U16(1) + U16(kSigU16), v.payload);
            EXPECT_EQ(c.u16Found, m_pMenu->GetEquipId());
        } else {
            EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "nothing sent";
            EXPECT_EQ(++uNotFound, zevtest::CountInLog("parse get equipinfo msg can't find equipid!"));
        }
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
    }
}

TEST_F(LuiSetSigTest, ShownSettingKeptWhileItStaysVisible)
{
    Open({kSigU16, kSigShown, kSigS8});
    const auto Values = [] { return ValueAnswer({{kSigU16, U16(55)}, {kSigShown, U16(52)}, {kSigS8, U8(1)}}); };
    const auto Conditions = [](u32 u32Value) { return U16(1) + U16(kEquip) + U16(0) + U16(3) + U32(u32Value); };
    zevtest::Reply q = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q.seq, Values());
    zevtest::Reply e = Sent();
    ASSERT_EQ(IVRA_MSG_EQ_EVAL_EXPR, e.type);
    EXPECT_EQ(U16(1) + U16(kEquip) + U16(7) + "EQSI3 1", e.payload);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Conditions(1));
    EXPECT_EQ(3u, m_pMenu->GetVisibleCount());
    Key(LUI_KEY_UP);
    EXPECT_EQ(kSigS8, m_pMenu->GetCurrentSigId());
    /* the condition turns false: the shown setting moves up a place but stays shown */
    Ticks(LUI_SET_REFRESH_TICKS);
    q = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q.seq, Values());
    e = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Conditions(0));
    EXPECT_EQ(2u, m_pMenu->GetVisibleCount());
    EXPECT_EQ(kSigS8, m_pMenu->GetCurrentSigId());
    EXPECT_EQ(1u, m_pMenu->GetCurrentIndex());
    /* true again and Up to it; then false: the first setting is shown */
    Ticks(LUI_SET_REFRESH_TICKS);
    q = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q.seq, Values());
    e = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Conditions(1));
    Key(LUI_KEY_UP);
    EXPECT_EQ(kSigShown, m_pMenu->GetCurrentSigId());
    Ticks(LUI_SET_REFRESH_TICKS);
    q = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q.seq, Values());
    e = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Conditions(0));
    EXPECT_EQ(kSigU16, m_pMenu->GetCurrentSigId());
}

TEST_F(LuiSetSigTest, IpSettingEditedInItsItem)
{
    Open({kSigIp});
    AnswerValues({{kSigIp, U32(0xC0A80001u)}});
    EXPECT_EQ("192.168.  0.  1", luitest::TextAt(20, TextY(2), 15));
    /* Escape on the first octet restores the shown value */
    Key(LUI_KEY_ENTER);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    ASSERT_NE(static_cast<CIvraMenuBase *>(m_pMenu), m_pFrame->GetCurrentMenu()) << "the item takes the keys";
    CurrentKey(LUI_KEY_UP);
    CurrentKey(LUI_KEY_ESC);
    EXPECT_EQ(static_cast<CIvraMenuBase *>(m_pMenu), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ(0xC0A80001u, Working());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
    /* Enter on the fourth octet sends the new address */
    Key(LUI_KEY_ENTER);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    CurrentKey(LUI_KEY_ENTER);
    CurrentKey(LUI_KEY_ENTER);
    CurrentKey(LUI_KEY_ENTER);
    CurrentKey(LUI_KEY_UP);
    CurrentKey(LUI_KEY_ENTER);
    EXPECT_EQ(5u, m_pMenu->GetState());
    const zevtest::Reply set = Sent();
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set.type);
    EXPECT_EQ(U16(kEquip) + U16(1) + U16(kSigIp) + U16(4) + U32(0xC0A80002u), set.payload);
}

/* A tree is freed node by node: each node's RestoreChildren, then its children, then the node (the
 * frame frees its tree so, whatever menu is current). The item a set menu drew its value with is its own:
 * RestoreChildren frees it, so the frame does not free it before the menu's destructor frees it again. */
TEST_F(LuiSetSigTest, TheItemIsFreedByTheMenuBeforeTheTreeFreesItsChildren)
{
    for (u16 u16Sig : {kSigIp, kSigDateTime}) {
        SCOPED_TRACE(u16Sig);
        Open({u16Sig});
        AnswerValues({{u16Sig, U32(0xC0A80001u)}});
        ASSERT_NE(nullptr, m_pMenu->GetFirstChild()) << "the value drawn with its item";
        m_pMenu->RestoreChildren();
        EXPECT_EQ(nullptr, m_pMenu->GetFirstChild());
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
    }
}

TEST_F(LuiSetSigTest, DateAndTimeEditedInItsItem)
{
    constexpr u32 kSeconds = 1352893530u;      /* 2012-11-14 11:45:30 */
    constexpr u32 kYearLater = 1384429530u;    /* 2013-11-14 11:45:30 */
    Open({kSigDateTime});
    AnswerValues({{kSigDateTime, U32(kSeconds)}});
    /* 19 cells right-aligned on the line */
    EXPECT_EQ("2012-11-14 11:45:30", luitest::TextAt(128 - 19 * 6, TextY(2), 19));
    Key(LUI_KEY_ENTER);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    ASSERT_NE(static_cast<CIvraMenuBase *>(m_pMenu), m_pFrame->GetCurrentMenu()) << "the item takes the keys";
    CurrentKey(LUI_KEY_UP);   /* the year */
    for (int i = 0; i < 6; ++i) {
        CurrentKey(LUI_KEY_ENTER);
    }
    EXPECT_EQ(5u, m_pMenu->GetState());
    const zevtest::Reply set = Sent();
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set.type);
    EXPECT_EQ(U16(kEquip) + U16(1) + U16(kSigDateTime) + U16(4) + U32(kYearLater), set.payload);
}

/* Enter after a step: the 514 request and its time-out. */
class LuiSetSigAnswerTest : public LuiSetSigTest {
protected:
    zevtest::Reply EditAndSend()
    {
        Open({kSigU16});
        AnswerValues({{kSigU16, U16(55)}});
        Key(LUI_KEY_ENTER);
        Key(LUI_KEY_UP);
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, m_pMenu->GetState());
        const LuiPendingRequest *pstPending = m_pFrame->PendingHead();
        EXPECT_NE(nullptr, pstPending);
        if (pstPending != nullptr) {
            EXPECT_EQ(LUI_SET_REPLY_TICKS, pstPending->u16Timeout);
        }
        const zevtest::Reply set = Sent();
        EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set.type);
        EXPECT_EQ(U16(kEquip) + U16(1) + U16(kSigU16) + U16(2) + U16(56), set.payload);
        return set;
    }
};

TEST_F(LuiSetSigAnswerTest, AcceptedSetIsLoggedAndReadAgain)
{
    const zevtest::Reply set = EditAndSend();
    /* the manager's result of a signal it set: 1 */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, U16(0) + U16(kEquip) + U16(1) + U16(kSigU16) + U16(1));
    EXPECT_EQ(2u, m_pMenu->GetState());
    const zevtest::Reply q = Sent();
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, q.type) << "the values are read again";
    const auto logs = zevtest::DrainMessages(IVRA_MODULE_USER);
    ASSERT_EQ(1u, logs.size());
    ASSERT_GE(logs[0].payload.size(), 25u + 7u + 2u);
    /* kind 0 {type, equipment id, signal, value} */
    EXPECT_EQ(U8(0) + U16(kType) + U16(kEquip) + U16(kSigU16) + U16(56), logs[0].payload.substr(25, 9));
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q.seq, ValueAnswer({{kSigU16, U16(56)}}));
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ(56u, Working());
}

TEST_F(LuiSetSigAnswerTest, RefusedOrLostSetRestoresTheValueAndEditsAgain)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    struct Case {
        const char *pszName;
        bool bAnswer;
        std::string answer;
        std::string log;
    };
    const Case kCases[] = {
        {"refused by the equipment", true, U16(0) + U16(kEquip) + U16(1) + U16(kSigU16) + U16(0),
         "Float Volt set failed total ret = 0,set result = 0"},
        {"a result other than the manager's success", true, U16(0) + U16(kEquip) + U16(1) + U16(kSigU16) + U16(5),
         "Float Volt set failed total ret = 0,set result = 5"},
        {"answer of another equipment", true, U16(0) + U16(kEquip + 1) + U16(1) + U16(kSigU16) + U16(1),
         "Float Volt set failed total ret = 1,set result = 0"},
        {"no answer", false, "", "set Float Volt timeout"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const zevtest::Reply set = EditAndSend();
        if (c.bAnswer) {
            Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, c.answer);
        } else {
            Ticks(LUI_SET_REPLY_TICKS);
            EXPECT_EQ(5u, m_pMenu->GetState()) << "the answer may take 25 ticks";
            Ticks(1);
        }
        EXPECT_EQ(4u, m_pMenu->GetState());
        EXPECT_EQ(55u, Working()) << "the saved value";
        EXPECT_EQ("55", luitest::TextAt(128 - 60, TextY(2), 2));
        EXPECT_EQ("##", luitest::InversionAt(128 - 60, TextY(2), 2)) << "editing again";
        EXPECT_TRUE(zevtest::WaitForLog(c.log));
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_USER, 0).empty()) << "no operation log";
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    }
}

}  // namespace
