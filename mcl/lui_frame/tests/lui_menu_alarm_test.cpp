/*
 * The alarm pages on the recording panel: the active alarms (269 then 770,
 * refreshed every 3 s, the bottom line alternating every 3 s, the cursor kept
 * or reset as the list changes, the wraps), the history (769, 269 twice, one
 * 771 {0; position + 1; 1; 2} per record, "Loading" for 2 s at least, two
 * screens per record, removed equipment named from the recorded list), the
 * deletion of the history (781 {1}) and the force-finish of an active alarm
 * (774 {1; serial} with 30 ticks, the operation-log record of kind 4).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_helpers.h"
#include "lui_menu_alarm.h"
#include "lui_menu_alarm_maint.h"
#include "lui_menu_password.h"
#include "lui_test_panel.h"
#include "qta.h"
#include "run_log.h"

namespace lui_alarm_test {

using namespace zevtest::lefields;

constexpr u16 kRect = 0x8003;
constexpr u16 kBatt = 0x8005;
constexpr u16 kRectFail = 0x3001;
constexpr u16 kRectFan = 0x3002;
constexpr u16 kBattLow = 0x4001;
constexpr u16 kBattHigh = 0x4002;
constexpr u16 kBattTemp = 0x4003;
constexpr u16 kUnnamed = 0x5001;   /* no type lists it */

const char *const kRectName[CFG_LANGUAGES] = {"Rect"};
const char *const kBattName[CFG_LANGUAGES] = {"Batt"};
const char *const kFail[CFG_LANGUAGES] = {"RectFail"};
const char *const kFan[CFG_LANGUAGES] = {"RectFan"};
const char *const kLow[CFG_LANGUAGES] = {"BattLow"};
const char *const kHigh[CFG_LANGUAGES] = {"BattHigh"};
const char *const kTemp[CFG_LANGUAGES] = {"BattTemp"};

CfgAlarmItem Alarm(u16 u16Id, const char *const *ppszNames)
{
    return CfgAlarmItem{u16Id, 0, 0, nullptr, ppszNames, nullptr, nullptr};
}
const CfgAlarmItem kRectAlarms[] = {Alarm(kRectFail, kFail), Alarm(kRectFan, kFan)};
const CfgAlarmItem kBattAlarms[] = {Alarm(kBattLow, kLow), Alarm(kBattHigh, kHigh), Alarm(kBattTemp, kTemp)};
const CfgTypeRecord kGroups[] = {
    {kRect, 9, kRectName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 2, kRectAlarms},
    {kBatt, 9, kBattName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 3, kBattAlarms},
};
/* rectifiers carry their number in the history record */
const u16 kRecordNumbered[] = {kRect};

const char *const kYes[LUI_LANGUAGES] = {"Yes"};
const char *const kCritical[LUI_LANGUAGES] = {"Critical"};
const char *const kMajor[LUI_LANGUAGES] = {"Major"};
const char *const kMinor[LUI_LANGUAGES] = {"Minor"};
const char *const kWarning[LUI_LANGUAGES] = {"Warning"};
const char *const kNoAlarm[LUI_LANGUAGES] = {"No Alarm"};
const char *const kLoading[LUI_LANGUAGES] = {"Loading"};
const char *const kDelete[LUI_LANGUAGES] = {"Delete His. Alarms"};
const char *const kClear[LUI_LANGUAGES] = {"Clear Alarm"};
const LuiTextRow kCommon[] = {{1, kYes},      {7, kCritical}, {8, kMajor},   {9, kMinor}, {10, kWarning},
                              {11, kNoAlarm}, {12, kLoading}, {36, kDelete}, {87, kClear}};

struct Equip {
    u16 u16Id;
    u16 u16Number;
};
/* A 269 answer: one group of a type. */
std::string EquipInfo(u16 u16Selector, u16 u16Type, const std::vector<Equip> &equips, u16 u16Status = 0)
{
    std::string s = U16(u16Status) + U16(u16Selector) + U16(1) + U16(u16Type) + U16(static_cast<u32>(equips.size()));
    for (const Equip &e : equips) {
        s += U16(e.u16Id) + U16(e.u16Number) + std::string(20, '\0');
    }
    return s;
}

struct Active {
    u32 u32Serial;
    u16 u16Equip;
    u16 u16Alarm;
    u32 u32Start;
    u16 u16Severity;
};
/* A 770 answer. */
std::string ActiveList(const std::vector<Active> &alarms)
{
    std::string s = U16(static_cast<u32>(alarms.size()));
    for (const Active &a : alarms) {
        s += U32(a.u32Serial) + U16(a.u16Equip) + U16(a.u16Alarm) + U32(a.u32Start) + U32(0) +
             U16(static_cast<u32>(a.u16Severity) << 14) + U16(0);
    }
    return s;
}
/* A 771 answer of one record. */
std::string HistoryRecord(u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32End, u16 u16Severity, u16 u16Number)
{
    return U8(0) + U16(1) + U32(0) + U32(0) + U16(u16Equip) + U16(u16Alarm) + U32(u32Start) + U32(u32End) + U32(0) +
           U16(static_cast<u32>(u16Severity) << 14) + U16(u16Number);
}

/* 2024-03-05 06:07:08 UTC and an hour later. */
constexpr u32 kStart = 1709618828;
constexpr u32 kEnd = 1709622428;

class LuiAlarmTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        for (const CfgTypeRecord &g : kGroups) {
            ASSERT_EQ(0u, pCfg->RegisterItem(&g));
        }
        ASSERT_EQ(0u, pCfg->SetNumberedTypes(kRecordNumbered, 1));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommon, sizeof(kCommon) / sizeof(kCommon[0]), 1));
        ASSERT_EQ(0u, QTA_TzOffsetSet(0));
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
        Start();
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            Enter(1, LUI_EVT_LEAVE);
            delete m_pMenu;
        }
        CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
        if (pPassword != nullptr) {
            pPassword->ResetForTest();
            pPassword->SetState(0);
        }
        PanelTest::TearDown();
        CIvraCfgModule::GetInstance()->ResetForTest();
    }
    void Open(CIvraMenuBase *pMenu)
    {
        m_pMenu = pMenu;
        ASSERT_NE(nullptr, m_pMenu);
        m_pMenu->SetParent(Node(1));
        CIvraMenuBase *p = m_pMenu;
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    void Close()
    {
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        m_pMenu = nullptr;
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_ALARM, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    }
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        m_pMenu->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
    }
    /* The one request a module got since the last call. */
    static zevtest::Reply Request(u16 u16Module, u16 u16Type)
    {
        const auto got = zevtest::DrainMessages(u16Module, 0);
        EXPECT_EQ(1u, got.size()) << "requests to module " << u16Module;
        EXPECT_TRUE(got.size() == 1 && got[0].type == u16Type) << "no request " << u16Type;
        return (got.size() == 1) ? got[0] : zevtest::Reply{0, 0, 0, ""};
    }
    void Answer(u16 u16Module, u16 u16Type, const std::string &payload, const std::string &request = "-")
    {
        const zevtest::Reply q = Request(u16Module, u16Type);
        if (request != "-") {
            EXPECT_EQ(request, q.payload) << "request " << u16Type;
        }
        Deliver(u16Module, u16Type, q.seq, payload);
    }
    /* The active menu's cycle: 269 answered with the equipment, 770 with the alarms. */
    void AnswerActive(const std::vector<Active> &alarms)
    {
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(0, kBatt, {{21, 0}}), U16(0) + U16(0));
        Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, ActiveList(alarms), U16(0) + U8(0));
    }
    static std::string Row(int iLine) { return luitest::ScreenRowText(iLine); }
    static std::vector<Active> Five()
    {
        return {{1, 21, kBattLow, kStart, 0},  {2, 21, kBattHigh, kStart, 1}, {3, 21, kBattTemp, kStart, 2},
                {4, 11, kRectFail, kStart, 3}, {5, 11, kRectFan, kStart, 1}};
    }
    /* The operation-log records since the last call: from their kind byte on, or as texts. */
    static std::vector<std::string> OperLog(bool bRaw = false)
    {
        std::vector<std::string> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            if (r.type == IVRA_MSG_USR_OPER_LOG && r.payload.size() > 25) {
                out.push_back(bRaw ? r.payload.substr(25) : std::string(r.payload.c_str() + 25));
            }
        }
        return out;
    }
    static std::string NameOf(u16 u16Alarm)
    {
        switch (u16Alarm) {
        case kRectFail:
            return "RectFail";
        case kRectFan:
            return "RectFan";
        case kBattLow:
            return "BattLow";
        case kBattHigh:
            return "BattHigh";
        case kBattTemp:
            return "BattTemp";
        default:
            return "";
        }
    }

    CIvraMenuBase *m_pMenu = nullptr;
};

/* ---- active alarms ---- */

TEST_F(LuiAlarmTest, ActiveNoAlarmAndOneAlarmAlternatingEvery3s)
{
    Open(CMenuActiveAlarm::Create(nullptr));
    auto *pActive = static_cast<CMenuActiveAlarm *>(m_pMenu);
    EXPECT_EQ(1u, pActive->GetState());
    AnswerActive({});
    EXPECT_EQ(2u, pActive->GetState());
    EXPECT_EQ("No Alarm", Row(1));
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_UP);
    EXPECT_EQ("No Alarm", Row(1)) << "Up and Down do nothing";
    EXPECT_EQ(0u, pActive->GetCursor());
    Close();

    Open(CMenuActiveAlarm::Create(nullptr));
    pActive = static_cast<CMenuActiveAlarm *>(m_pMenu);
    AnswerActive({{9, 21, kBattLow, kStart, 1}});
    EXPECT_EQ("Batt", Row(0));
    EXPECT_EQ("BattLow", Row(1));
    EXPECT_EQ("Major 1/1", Row(2));
    EXPECT_EQ(0, luitest::InkIn(123, 0, 127, 47)) << "no scroll bar for one alarm";
    Ticks(LUI_ALARM_REFRESH_TICKS - 1);
    EXPECT_EQ("Major 1/1", Row(2));
    Ticks(1);
    EXPECT_EQ("2024-03-05 06:07:08", Row(2)) << "after 3 s the start time";
    AnswerActive({{9, 21, kBattLow, kStart, 1}});   /* the refresh of the same 3 s */
    EXPECT_EQ("2024-03-05 06:07:08", Row(2));
    Ticks(LUI_ALARM_REFRESH_TICKS);
    EXPECT_EQ("Major 1/1", Row(2)) << "and back 3 s later";
}

TEST_F(LuiAlarmTest, ActiveRefreshedEvery3sAndTheCursorRules)
{
    struct Case {
        const char *pszName;
        std::vector<Active> next;
        u16 u16Cursor;
    };
    std::vector<Active> raised = Five();
    raised.insert(raised.begin(), {6, 11, kRectFail, kStart, 0});
    std::vector<Active> fifthEnded = Five();
    fifthEnded.pop_back();
    std::vector<Active> shownEnded = Five();
    shownEnded.erase(shownEnded.begin() + 2);
    std::vector<Active> firstNew = Five();
    firstNew[0] = {7, 12, kRectFan, kStart, 0};
    firstNew.pop_back();
    const Case kCases[] = {
        {"a new alarm: the count grows, back to the first", raised, 0},
        {"the fifth ends: the cursor stays on the third", fifthEnded, 2},
        {"the shown alarm ends: back to the first", shownEnded, 0},
        {"the first of the new list was not listed: back to the first", firstNew, 0},
        {"the same list: the cursor stays", Five(), 2},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open(CMenuActiveAlarm::Create(nullptr));
        auto *pActive = static_cast<CMenuActiveAlarm *>(m_pMenu);
        AnswerActive(Five());
        Key(LUI_KEY_DOWN);
        Key(LUI_KEY_DOWN);
        EXPECT_EQ(2u, pActive->GetCursor());
        EXPECT_EQ("BattTemp", Row(1));
        EXPECT_EQ("Minor 3/5", Row(2));
        Ticks(LUI_ALARM_REFRESH_TICKS - 1);
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "no refresh before 3 s";
        Ticks(1);
        EXPECT_EQ(1u, pActive->GetState()) << "refreshing";
        AnswerActive(c.next);
        EXPECT_EQ(c.u16Cursor, pActive->GetCursor());
        EXPECT_EQ(static_cast<u16>(c.next.size()), pActive->GetCount());
        EXPECT_EQ(NameOf(c.next[c.u16Cursor].u16Alarm), Row(1)) << "the alarm under the cursor shown";
        Close();
    }
}

TEST_F(LuiAlarmTest, ActiveWrapsAndNamesMissingAlarms)
{
    Open(CMenuActiveAlarm::Create(nullptr));
    auto *pActive = static_cast<CMenuActiveAlarm *>(m_pMenu);
    std::vector<Active> alarms = Five();
    alarms.push_back({8, 30, kUnnamed, kStart, 0});
    AnswerActive(alarms);
    EXPECT_EQ("Critical 1/6", Row(2));
    EXPECT_GT(luitest::InkIn(123, 0, 127, 47), 0) << "the scroll bar";
    Key(LUI_KEY_UP);
    EXPECT_EQ(5u, pActive->GetCursor()) << "Up on the first wraps to the last";
    EXPECT_EQ("Critical 6/6", Row(2));
    EXPECT_EQ("", Row(1)) << "no name";
    EXPECT_TRUE(zevtest::WaitForLog("alm name no exist! equiptype id = 0, equip id = 1e, alarm id = 5001"));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pActive->GetCursor()) << "Down on the last wraps to the first";
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Rect", Row(0)) << "equipment not in the list: the registry's type of the alarm";
    EXPECT_EQ("RectFail", Row(1));
    EXPECT_EQ("Warning 4/6", Row(2));
}

/* ---- history ---- */

TEST_F(LuiAlarmTest, HistoryLoadsForTwoSecondsThenTwoScreensPerRecord)
{
    Open(CMenuHistoryAlarm::Create(nullptr));
    auto *pHistory = static_cast<CMenuHistoryAlarm *>(m_pMenu);
    EXPECT_EQ("Loading", Row(1));
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, U8(1) + U16(1) + U16(1) + U16(0) + U16(1), U8(1));
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(0, kBatt, {{21, 0}}), U16(0) + U16(0));
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(1, kRect, {{11, 2}, {12, 3}}),
           U16(0) + U16(1));
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY, HistoryRecord(21, kBattLow, kStart, kEnd, 2, 0),
           U32(0) + U32(1) + U16(1) + U8(2));
    EXPECT_EQ("Loading", Row(1)) << "the record came at once, the screen waits";
    Ticks(LUI_HISTORY_FIRST_DELAY);
    EXPECT_EQ("Loading", Row(1)) << "2 s are not over";
    Ticks(1);
    EXPECT_EQ(2u, pHistory->GetState());
    EXPECT_EQ("Batt", Row(0));
    EXPECT_EQ("BattLow", Row(1));
    EXPECT_EQ("Minor 1/3", Row(2));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("2024-03-05 06:07:08", Row(0)) << "record 1 times";
    EXPECT_EQ("2024-03-05 07:07:08", Row(1));
    EXPECT_EQ("Minor 1/3", Row(2));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(1u, pHistory->GetState()) << "record 2 asked for";
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY, HistoryRecord(12, kRectFan, kStart, kEnd, 0, 7),
           U32(0) + U32(2) + U16(1) + U8(2));
    ASSERT_EQ(2u, pHistory->GetState()) << "later records as soon as they come";
    EXPECT_EQ("Rect7", Row(0)) << "removed rectifier: the record's number";
    EXPECT_EQ("RectFan", Row(1));
    EXPECT_EQ("Critical 2/3", Row(2));
    Key(LUI_KEY_UP);
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY, HistoryRecord(21, kBattLow, kStart, kEnd, 2, 0),
           U32(0) + U32(1) + U16(1) + U8(2));
    EXPECT_EQ("2024-03-05 06:07:08", Row(0)) << "Up from record 2 names shows record 1 times";
    EXPECT_EQ("Minor 1/3", Row(2));
    Key(LUI_KEY_UP);
    EXPECT_EQ("Batt", Row(0)) << "and its name screen";
    Key(LUI_KEY_UP);
    EXPECT_EQ(1u, pHistory->GetState());
    (void)Request(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY);
}

TEST_F(LuiAlarmTest, HistoryRecordsAskedByPositionWithWraps)
{
    struct Case {
        const char *pszName;
        std::vector<u8> keys;
        u32 u32Position;   /* 1-based, as sent */
    };
    const Case kCases[] = {
        {"Up from the first: the last, on its times screen", {LUI_KEY_UP}, 3},
        {"Down twice: the second", {LUI_KEY_DOWN, LUI_KEY_DOWN}, 2},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open(CMenuHistoryAlarm::Create(nullptr));
        Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, U8(1) + U16(3) + U16(0) + U16(0) + U16(0));
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(0, kBatt, {{21, 0}}));
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(1, kBatt, {{21, 0}}));
        Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY, HistoryRecord(21, kBattLow, kStart, kEnd, 2, 0));
        Ticks(LUI_HISTORY_FIRST_DELAY + 1);
        for (u8 u8Key : c.keys) {
            Key(u8Key);
        }
        const zevtest::Reply q = Request(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY);
        EXPECT_EQ(U32(0) + U32(c.u32Position) + U16(1) + U8(2), q.payload);
        ASSERT_NE(nullptr, m_pFrame->PendingHead());
        EXPECT_EQ(LUI_HISTORY_RECORD_TICKS, m_pFrame->PendingHead()->u16Timeout);
        Close();
    }
}

TEST_F(LuiAlarmTest, HistoryEmptyShowsNoAlarmAfterTheDelay)
{
    Open(CMenuHistoryAlarm::Create(nullptr));
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, U8(1) + U16(0) + U16(0) + U16(0) + U16(0));
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(0, kBatt, {}, 1));
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY, U8(0) + U16(0) + U32(0));
    Ticks(LUI_HISTORY_FIRST_DELAY + 1);
    EXPECT_EQ("No Alarm", Row(1));
    Key(LUI_KEY_DOWN);
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_ALARM, 0).empty());
}

/* ---- delete the history ---- */

TEST_F(LuiAlarmTest, DeleteHistoryConfirmedAnsweredAndLost)
{
    m_pFrame->SetUserLevel(1);
    Open(CBarMenuDelHistAlarm::Create(nullptr));
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ("Delete His. Alarms", Row(1));
    EXPECT_EQ("Yes", Row(2));
    EXPECT_EQ(".", luitest::InversionAt(128 - 18 - 3, LUI_LineY(2) + 2, 1)) << "not highlighted";
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ("#", luitest::InversionAt(128 - 18 - 3, LUI_LineY(2) + 2, 1)) << "highlighted";
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(5u, m_pMenu->GetState());
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_DELETE_HISTORY, U16(0), U8(1));
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ(".", luitest::InversionAt(128 - 18 - 3, LUI_LineY(2) + 2, 1));
    EXPECT_EQ((std::vector<std::string>{"Clear history alarm"}), OperLog());

    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_ENTER);
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_DELETE_HISTORY, U16(6));
    EXPECT_EQ(4u, m_pMenu->GetState()) << "a refusal: back to the confirmation";
    EXPECT_TRUE(zevtest::WaitForLog("clear history alm err=6"));

    Key(LUI_KEY_ENTER);
    (void)Request(IVRA_MODULE_ALARM, IVRA_MSG_ALM_DELETE_HISTORY);
    Ticks(LUI_DEFAULT_REPLY_TICKS);
    EXPECT_EQ(5u, m_pMenu->GetState()) << "1.6 s";
    Ticks(1);
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ("#", luitest::InversionAt(128 - 18 - 3, LUI_LineY(2) + 2, 1)) << "still highlighted";
    EXPECT_TRUE(zevtest::WaitForLog("clear history alm timeout"));
    EXPECT_TRUE(OperLog().empty());
}

/* ---- force-finish ---- */

TEST_F(LuiAlarmTest, ForceFinishAnswers)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* "" : no answer */
        u8 u8State;
        const char *pszLog;
    };
    const Case kCases[] = {
        {"ended", U16(1) + U32(44) + U16(0), 2, nullptr},
        {"ended on its own before: result 2", U16(1) + U32(44) + U16(2), 4, "force finish almid=3002 err=2"},
        {"a count other than 1", U16(2) + U32(44) + U16(0) + U32(45) + U16(0), 4, "force finish almid=3002 err=1"},
        {"no answer within 30 ticks", "", 4, "force finish almid=3002 timeout"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetUserLevel(1);
        Open(CBarMenuAlarmForceFinish::Create(nullptr));
        auto *pFinish = static_cast<CBarMenuAlarmForceFinish *>(m_pMenu);
        EXPECT_EQ(2u, pFinish->GetState());
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(0, kRect, {{11, 2}, {12, 3}}),
               U16(0) + U16(0));
        Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE,
               ActiveList({{43, 11, kRectFail, kStart, 0}, {44, 12, kRectFan, kStart, 1}}), U16(0) + U8(0));
        EXPECT_EQ(3u, pFinish->GetState());
        EXPECT_EQ("Rect 2", Row(0)) << "type name, a blank, the number";
        EXPECT_EQ("RectFail", Row(1));
        EXPECT_EQ("Clear Alarm", Row(2));
        Key(LUI_KEY_DOWN);
        EXPECT_EQ("Rect 3", Row(0));
        EXPECT_EQ("RectFan", Row(1));
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, pFinish->GetState());
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, pFinish->GetState());
        const zevtest::Reply q = Request(IVRA_MODULE_ALARM, IVRA_MSG_ALM_FORCE_FINISH);
        EXPECT_EQ(U16(1) + U32(44), q.payload);
        ASSERT_NE(nullptr, m_pFrame->PendingHead());
        EXPECT_EQ(LUI_FORCE_FINISH_REPLY_TICKS, m_pFrame->PendingHead()->u16Timeout);
        if (c.answer.empty()) {
            Ticks(LUI_FORCE_FINISH_REPLY_TICKS + 1);
        } else {
            Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_FORCE_FINISH, q.seq, c.answer);
        }
        EXPECT_EQ(c.u8State, pFinish->GetState());
        const std::vector<std::string> log = OperLog(true);
        if (c.u8State == 2) {
            ASSERT_EQ(1u, log.size());
            EXPECT_EQ(U8(4) + U16(kRect) + U16(12) + U16(kRectFan), log[0].substr(0, 7)) << "record kind 4";
            EXPECT_EQ(0u, pFinish->GetCursor());
            (void)Request(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(1u, pFinish->GetCursor()) << "the confirmation of the same alarm";
            EXPECT_TRUE(zevtest::WaitForLog(c.pszLog));
        }
        Close();
    }
}

TEST_F(LuiAlarmTest, ForceFinishWithoutAlarmsAndItsRefresh)
{
    m_pFrame->SetUserLevel(1);
    Open(CBarMenuAlarmForceFinish::Create(nullptr));
    auto *pFinish = static_cast<CBarMenuAlarmForceFinish *>(m_pMenu);
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, EquipInfo(0, kRect, {{11, 2}}));
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, ActiveList({}));
    EXPECT_EQ("No Alarm", Row(1));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(3u, pFinish->GetState()) << "Enter does nothing";
    Ticks(LUI_FORCE_FINISH_REFRESH_TICKS);
    EXPECT_EQ(2u, pFinish->GetState()) << "the list asked for again every 2 s";
    (void)Request(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO);
}

TEST_F(LuiAlarmTest, ForceFinishAsksThePassword)
{
    Open(CBarMenuAlarmForceFinish::Create(nullptr));
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
}

}  // namespace lui_alarm_test
