/*
 * The alarm configuration lists: the types present (258, refreshed every
 * 2 s, a list of more than 80 types dropped, the cursor kept while its type
 * stays), and a type's alarms from the registry, the conditional ones
 * evaluated on the type's first equipment (259, then 266) or all of them
 * after a time-out; the chosen alarm's configuration menu.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "lui_menu_alarm_cfg.h"
#include "lui_test_panel.h"
#include "messages.h"

namespace lui_alarm_cfg_test {

using namespace zevtest::lefields;

// Plays the equipment manager to the type list and the alarm list under it. Entering tree node 2
// makes the type list send 258; Enter on a type opens the alarm list, which shows its alarms at
// once when none has a condition, and otherwise asks 259 for an equipment and 266 for the
// conditions. A test drains each request before answering it, because the answer is delivered with
// the request's sequence number, and a leftover request would upset the next check for exactly
// one. Both menus report state 3 while they wait and 2 once a list is shown.
constexpr u16 kRect = 0x8003;
constexpr u16 kBatt = 0x8005;
constexpr u16 kFuse = 0x8006;
constexpr u16 kBare = 0x8010;

// Only the first language gets a text; any further entries of the array are null.
const char *const kRectName[CFG_LANGUAGES] = {"Rectifier"};
const char *const kBattName[CFG_LANGUAGES] = {"Battery"};
const char *const kFuseName[CFG_LANGUAGES] = {"Fuse"};
const char *const kBareName[CFG_LANGUAGES] = {"Bare"};
const char *const kFail[CFG_LANGUAGES] = {"RectFail"};
const char *const kFan[CFG_LANGUAGES] = {"RectFan"};
const char *const kOver[CFG_LANGUAGES] = {"RectOV"};
const char *const kLow[CFG_LANGUAGES] = {"BattLow"};
const char *const kBlown[CFG_LANGUAGES] = {"Blown"};
const char *const kVolt[CFG_LANGUAGES] = {"Volt"};

// Builds an alarm record from the three things the tests vary. Names and condition are kept as
// pointers, so they must outlive the record, as the constant arrays and literals here do.
CfgAlarmItem Alarm(u16 u16Id, const char *const *ppszNames, const char *pszCondition)
{
    return CfgAlarmItem{u16Id, 0, 0, nullptr, ppszNames, nullptr, pszCondition};
}

const CfgAlarmItem kRectAlarms[] = {Alarm(0x3001, kFail, nullptr), Alarm(0x3002, kFan, "EQSI9 1")};
/* a second record of the type: one more conditional alarm */
const CfgAlarmItem kRectAlarms2[] = {Alarm(0x3003, kOver, "EQSI9 2")};
const CfgAlarmItem kBattAlarms[] = {Alarm(0x4001, kLow, nullptr)};
const CfgAlarmItem kFuseAlarms[] = {Alarm(0x5001, kBlown, "EQSI3 1")};
const CfgSampleItem kBareItems[] = {{0x1001, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kVolt, nullptr, nullptr, nullptr}};

// kRect appears twice: the second record has one more alarm and no name, so the alarm list draws
// on both and the title on the first. The number before each pointer is its element count, kept by
// hand, and must follow the arrays. kBare stops after its samples, which leaves its alarm count 0
// and the pointer null.
const CfgTypeRecord kGroups[] = {
    {kRect, 9, kRectName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 2, kRectAlarms},
    {kBatt, 9, kBattName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, kBattAlarms},
    {kFuse, 9, kFuseName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, kFuseAlarms},
    {kBare, 9, kBareName, nullptr, 1, kBareItems},
    {kRect, 9, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, kRectAlarms2},
};

// Type and alarm are 0 here. The configuration menu opened from the list nevertheless reports the
// chosen ones, such as kRect and 0x3003, so they are filled in on the way.
const AlarmCfgMenuParam kTemplate = {0, 0, {1, 1, 1, 0, 0}};
// Attached to the type list's node, this tells it which menu to create for a chosen type and hands
// on kTemplate for the level below.
const LuiAlarmCfgListItem kItem = {0, 1, LUI_ALARM_CFG_CHILD_LIST, &kTemplate, CMenuNormalSignalList::Create};

/* root 0, running screen 1, the type list 2 under it, background 3. */
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {1, 0, nullptr, CMenuNormalEquipTypeList::Create, &kItem},
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
};
const char *const kListTitle[LUI_LANGUAGES] = {"Alarm Config"};
// The 2 is the type list's row in kTree.
const LuiTextRow kTitles[] = {{2, kListTitle}};
const char *const kNoInfo[LUI_LANGUAGES] = {"No Control Info."};
const LuiTextRow kCommon[] = {{3, kNoInfo}};

struct TypeEntry {
    u16 u16Type;
    u16 u16Count;
};
/* A 258 answer: {status; type count; per type: type, n, n equipment ids}. */
std::string EquipList(const std::vector<TypeEntry> &types, u32 u32Count = 0xFFFFFFFF)
{
    std::string s = U16(0) + U16((u32Count != 0xFFFFFFFF) ? u32Count : static_cast<u32>(types.size()));
    for (const TypeEntry &t : types) {
        s += U16(t.u16Type) + U16(t.u16Count);
        for (u16 i = 0; i < t.u16Count; ++i) {
            // Makes up ids that differ from type to type: the low byte of the type times 100, then
            // counted from 1, so two units of kRect get 301 and 302.
            s += U16(static_cast<u32>(t.u16Type & 0xFF) * 100 + i + 1);
        }
    }
    return s;
}
/* A 266 answer, entries in request order. */
std::string Eval(const std::vector<std::pair<u16, u32>> &entries)
{
    std::string s = U16(static_cast<u32>(entries.size())) + U16(0);
    for (const auto &e : entries) {
        // The status precedes the value, so {5, 1} is a failed entry although its value is 1.
        s += U16(e.first) + U16(0) + U32(e.second);
    }
    return s;
}

class LuiMenuAlarmCfgTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        ASSERT_NE(nullptr, pCfg);
        for (const CfgTypeRecord &g : kGroups) {
            ASSERT_EQ(0u, pCfg->RegisterItem(&g));
        }
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommon, 1, 1));
        Start(kTree, 4);
        ASSERT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 1, 1));
    }
    void TearDown() override
    {
        PanelTest::TearDown();
        CIvraCfgModule::GetInstance()->ResetForTest();
    }
    CMenuNormalEquipTypeList *Types() const
    {
        return static_cast<CMenuNormalEquipTypeList *>(Find(m_pFrame->GetRootMenu(), 2));
    }
    // Null when the type list has no child. AlarmList tests for that; the other callers use it
    // after a type has been opened.
    CMenuNormalSignalList *Alarms() const { return static_cast<CMenuNormalSignalList *>(Types()->GetFirstChild()); }
    static std::vector<zevtest::Reply> Sent() { return zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0); }
    // Empties the queue and expects exactly one request in it. The checks are not fatal, so an
    // empty reply is returned when nothing was sent, instead of reading from an empty vector.
    static zevtest::Reply Last(u16 u16Type)
    {
        const auto sent = Sent();
        EXPECT_EQ(1u, sent.size());
        EXPECT_TRUE(!sent.empty() && sent.back().type == u16Type) << "no request of type " << u16Type;
        return sent.empty() ? zevtest::Reply{} : sent.back();
    }
    void AnswerTypes(const std::string &answer)
    {
        const zevtest::Reply q = Last(IVRA_MSG_EQ_GET_EQUIP_LIST);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, q.seq, answer);
    }
    std::vector<u16> TypeList() const
    {
        std::vector<u16> out;
        for (u16 i = 0; i < Types()->GetTypeCount(); ++i) {
            out.push_back(Types()->GetType(i));
        }
        return out;
    }
    std::vector<u16> AlarmList() const
    {
        std::vector<u16> out;
        for (u16 i = 0; Alarms() != nullptr && i < Alarms()->GetShownCount(); ++i) {
            out.push_back(Alarms()->GetShownAlarm(i));
        }
        return out;
    }
    /* A key to the current menu; a menu it enters gets its entry as the task would give it. */
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        pBefore->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        // A menu that has just become current is entered only when the deferred work runs. Without
        // this step the test would look at a menu that has neither asked nor drawn.
        if (m_pFrame->GetCurrentMenu() != pBefore) {
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    static std::string ScreenRow(int iRow) { return luitest::ScreenRowText(iRow); }
    /* Enters the type list with rectifiers, a battery and fuses present, and the type at a row. */
    void OpenType(u16 u16Row)
    {
        Enter(2);
        // The order of the answer is the order of the rows: 0 rectifiers, 1 battery, 2 fuses, 3
        // the bare type. The cursor starts at row 0, so u16Row steps down reach the wanted one.
        AnswerTypes(EquipList({{kRect, 2}, {kBatt, 1}, {kFuse, 1}, {kBare, 1}}));
        for (u16 i = 0; i < u16Row; ++i) {
            Key(LUI_KEY_DOWN);
        }
        Key(LUI_KEY_ENTER);
    }
};

TEST_F(LuiMenuAlarmCfgTest, TypesWithInstancesOnlyInTheAnswersOrder)
{
    Enter(2);
    const zevtest::Reply q = Last(IVRA_MSG_EQ_GET_EQUIP_LIST);
    EXPECT_EQ("", q.payload);
    EXPECT_EQ(3, Types()->GetState());
    // Type 0x8004 is named with no equipment and must not get a row. The battery comes first
    // despite its higher type number, so the rows are not sorted.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, q.seq,
            EquipList({{kBatt, 1}, {0x8004, 0}, {kRect, 3}}));
    EXPECT_EQ(2, Types()->GetState());
    EXPECT_EQ((std::vector<u16>{kBatt, kRect}), TypeList());
    EXPECT_EQ("Alarm Config", ScreenRow(0));
    EXPECT_EQ("Battery", ScreenRow(1));
    EXPECT_EQ("Rectifier", ScreenRow(2));
    EXPECT_TRUE(luitest::RowInverted(1)) << "the cursor on the first type";
}

TEST_F(LuiMenuAlarmCfgTest, AnswersBeyond80TypesOrCutShort)
{
    Enter(2);
    AnswerTypes(EquipList({{kRect, 1}}));
    struct Case {
        const char *pszName;
        std::string answer;
        u16 u16Listed;
    };
    std::vector<TypeEntry> eighty;
    // 81 types, 0x9000 to 0x9050, are one more than the list takes; the first 80 of them make the
    // case at the limit.
    for (u16 i = 0; i < 81; ++i) {
        eighty.push_back({static_cast<u16>(0x9000 + i), 1});
    }
    std::vector<TypeEntry> exactly(eighty.begin(), eighty.begin() + 80);
    // The cases build on each other: the single rectifier survives the dropped answer, the 80
    // types replace it, the shortened answer brings the list down to 1, and the last one leaves
    // that 1 in place. The cut at 16 bytes keeps 4 of header, 6 for the rectifier with its id, and
    // 6 for the battery's type, count and first id. The second id is missing, so the battery is
    // left out.
    const Case cases[] = {
        {"81 types: dropped, the old list stays", EquipList(eighty), 1},
        {"80 types are listed", EquipList(exactly), 80},
        {"a count beyond the payload lists what is whole", EquipList({{kRect, 1}, {kBatt, 2}}).substr(0, 16), 1},
        {"no count at all changes nothing", U16(0), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // Ten ticks are the refresh period, after which a new 258 is due to be answered.
        Ticks(10);
        AnswerTypes(c.answer);
        EXPECT_EQ(c.u16Listed, Types()->GetTypeCount());
        EXPECT_EQ(2, Types()->GetState());
    }
}

TEST_F(LuiMenuAlarmCfgTest, RefreshKeepsTheCursorWhileItsTypeStays)
{
    Enter(2);
    AnswerTypes(EquipList({{kRect, 2}, {kBatt, 1}, {kFuse, 1}}));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(1, Types()->GetCursor());
    Ticks(9);
    EXPECT_TRUE(Sent().empty());
    Ticks(1);
    AnswerTypes(EquipList({{kRect, 1}, {kBatt, 1}}));
    EXPECT_EQ(1, Types()->GetCursor()) << "the battery is still the second type";
    Ticks(10);
    /* the rectifiers are gone: the battery moved up, the cursor falls back */
    AnswerTypes(EquipList({{kRect, 0}, {kBatt, 1}, {kFuse, 1}}));
    EXPECT_EQ((std::vector<u16>{kBatt, kFuse}), TypeList());
    // A cursor left at index 1 would now stand on the fuses, and Enter would open a type the user
    // had not picked.
    EXPECT_EQ(0, Types()->GetCursor());
    EXPECT_EQ("Battery", ScreenRow(1));
    EXPECT_TRUE(luitest::RowInverted(1));
    /* Up and Down wrap */
    Key(LUI_KEY_UP);
    EXPECT_EQ(1, Types()->GetCursor());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0, Types()->GetCursor());
}

TEST_F(LuiMenuAlarmCfgTest, ConditionalAlarmsEvaluatedOnTheFirstEquipment)
{
    OpenType(0);
    ASSERT_NE(nullptr, Alarms());
    EXPECT_EQ(Alarms(), m_pFrame->GetCurrentMenu());
    const zevtest::Reply q = Last(IVRA_MSG_EQ_GET_TYPE_EQUIPS);
    EXPECT_EQ(U16(kRect), q.payload);
    EXPECT_EQ(3, Alarms()->GetState());
    EXPECT_EQ("Rectifier", ScreenRow(0));
    // Two equipments are reported, 31 and 32, and 31 alone goes into the evaluation request.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_EQUIPS, q.seq, U16(kRect) + U16(2) + U16(31) + U16(32));
    EXPECT_EQ(31u, Alarms()->GetSampleEquipId());
    const zevtest::Reply e = Last(IVRA_MSG_EQ_EVAL_EXPR);
    // The request holds the number of texts, the equipment, then each text behind its length. The
    // length 7 counts the characters of "EQSI9 1" without a terminating zero.
    EXPECT_EQ(U16(2) + U16(31) + U16(7) + "EQSI9 1" + U16(7) + "EQSI9 2", e.payload);
    // Results belong to the texts by position: the 0 hides 0x3002 and the 1 shows 0x3003, while
    // 0x3001 has no condition and needs no result.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Eval({{0, 0}, {0, 1}}));
    EXPECT_EQ(2, Alarms()->GetState());
    EXPECT_EQ((std::vector<u16>{0x3001, 0x3003}), AlarmList()) << "group and descriptor order";
    EXPECT_EQ("RectFail", ScreenRow(1));
    EXPECT_EQ("RectOV", ScreenRow(2));
    /* the chosen alarm's configuration menu, and back */
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    // The cast gives null if Enter opened a menu of another class.
    auto *pCfg = dynamic_cast<CBarMenuAlarmCfg *>(m_pFrame->GetCurrentMenu());
    ASSERT_NE(nullptr, pCfg);
    EXPECT_EQ(kRect, pCfg->GetEquipTypeId());
    EXPECT_EQ(0x3003u, pCfg->GetAlarmId());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Alarms(), m_pFrame->GetCurrentMenu());
    EXPECT_EQ("RectOV", ScreenRow(2));
    EXPECT_TRUE(luitest::RowInverted(2)) << "the cursor kept";
    /* Escape twice: the type list, which asks again */
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Types(), m_pFrame->GetCurrentMenu());
    EXPECT_EQ("Rectifier", ScreenRow(1));
}

TEST_F(LuiMenuAlarmCfgTest, WithoutAnEvaluationEveryAlarmIsListed)
{
    struct Case {
        const char *pszName;
        u16 u16Row;
        std::string equips;     /* the 259 answer */
        std::string eval;       /* the 266 answer; empty: none comes */
        std::vector<u16> before; /* listed before the time-out */
        std::vector<u16> after;
    };
    // The first three 259 answers give no usable equipment: no ids, the wrong type, and a count of
    // 1 with no id behind it. In the fuse case the only alarm evaluates to false, which would
    // leave an empty list, so the menu stays in state 3 until the time-out lists 0x5001 after all.
    // In the last case 0x3002 is held back by its status 5, and the list is settled without a
    // time-out.
    const Case cases[] = {
        {"no equipment of the type", 0, U16(kRect) + U16(0), "", {}, {0x3001, 0x3002, 0x3003}},
        {"an answer of another type", 0, U16(kBatt) + U16(1) + U16(1), "", {}, {0x3001, 0x3002, 0x3003}},
        {"an answer cut short", 0, U16(kRect) + U16(1), "", {}, {0x3001, 0x3002, 0x3003}},
        {"no evaluation answer", 0, U16(kRect) + U16(1) + U16(31), "", {}, {0x3001, 0x3002, 0x3003}},
        {"everything filtered out keeps waiting", 2, U16(kFuse) + U16(1) + U16(61), Eval({{0, 0}}), {}, {0x5001}},
        {"a refused entry counts as false", 0, U16(kRect) + U16(1) + U16(31), Eval({{5, 1}, {0, 1}}),
         {0x3001, 0x3003}, {0x3001, 0x3003}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenType(c.u16Row);
        const zevtest::Reply q = Last(IVRA_MSG_EQ_GET_TYPE_EQUIPS);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_EQUIPS, q.seq, c.equips);
        // Drained even when no answer is planned, so that an evaluation request does not linger in
        // the queue.
        const auto sent = Sent();
        if (!c.eval.empty()) {
            ASSERT_EQ(1u, sent.size());
            Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, sent.back().seq, c.eval);
        }
        EXPECT_EQ(c.before, AlarmList());
        if (c.before.empty()) {
            EXPECT_EQ(3, Alarms()->GetState());
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        }
        EXPECT_EQ(2, Alarms()->GetState());
        EXPECT_EQ(c.after, AlarmList());
        // Two Escapes lead out of the alarm list and the type list. Requests sent on the way are
        // then thrown away, because the next round expects a single 258.
        Key(LUI_KEY_ESC);
        Key(LUI_KEY_ESC);
        (void)Sent();
    }
}

TEST_F(LuiMenuAlarmCfgTest, UnconditionalAlarmsListedAtOnceAndATypeWithoutAlarms)
{
    OpenType(1);
    EXPECT_TRUE(Sent().empty()) << "no condition: nothing to ask";
    EXPECT_EQ(2, Alarms()->GetState());
    EXPECT_EQ((std::vector<u16>{0x4001}), AlarmList());
    EXPECT_EQ("BattLow", ScreenRow(1));
    Key(LUI_KEY_ESC);
    (void)Sent();
    // The type list came back with the cursor still on row 1, so two steps down reach row 3, the
    // type that has a sample but no alarms.
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(kBare, Alarms()->GetEquipTypeId());
    EXPECT_EQ("No Control Info.", ScreenRow(1));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(Alarms(), m_pFrame->GetCurrentMenu()) << "nothing to enter";
}

}  // namespace lui_alarm_cfg_test
