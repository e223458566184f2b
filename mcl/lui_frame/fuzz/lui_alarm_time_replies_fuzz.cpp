/*
 * Fuzz target: the answers the LCD's alarm and date-and-time pages take, as
 * module 20 gets them. Byte 0 picks the page and the answer that is fuzzed:
 * the active alarms' 269 or 770, the history's 769 or 771, the force-finish
 * menu's 770 or 774, the history deletion's 781, the date-and-time page's
 * 0xB0A, 0xB08 or 0xB05 or the answer to its change. The answers before it
 * are sound ones; the rest of the input is the fuzzed payload. After it the
 * page gets Down, Up, Enter, Up, Enter, Down and ticks, so that what it kept
 * is drawn, moved through, sent again and refreshed. The frame runs on an
 * idle task of the fuzzer; the LCD is a hook that reads every bitmap whole.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "drv_key.h"
#include "drv_lcd.h"
#include "fuzz_board.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_fuzz_drivers.h"
#include "lui_menu_alarm.h"
#include "lui_menu_alarm_maint.h"
#include "lui_menu_base.h"
#include "lui_menu_datetime.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

#define NINE(t) t, t, t, t, t, t, t, t, t
constexpr u16 kType = 0x8003;
const char *const kTypeName[] = {NINE("Rect")};
const char *const kAlarmName[] = {NINE("RectFail")};
const CfgAlarmItem kAlarms[] = {{0x3001, 1, 0, nullptr, kAlarmName, nullptr, nullptr}};
const CfgTypeRecord kGroup = {kType, CFG_LANGUAGES, kTypeName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, kAlarms};
const char *const kPlace[] = {NINE("A place whose name is longer than the line of the LCD")};
const TimeZoneItem kZones[] = {{1, 48, 0, kPlace, kPlace, "UTC +00:00", nullptr},
                               {2, 52, 1, kPlace, kPlace, "UTC +01:00", nullptr}};
const char *const kText[] = {NINE("Text")};
const LuiTextRow kCommonTexts[] = {{1, kText}, {2, kText}, {7, kText}, {8, kText}, {9, kText}, {10, kText},
                                   {11, kText}, {12, kText}, {20, kText}, {22, kText}, {36, kText}, {87, kText}};
const u8 kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
const LuiDateTimeParam kDateTime = {1, 8, kKinds};

class CQuiet : public CIvraMenuBase {
public:
    u16 OnEvent(u8, void *, CIvraMenuBase **) override { return 0; }
};

constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_TIME};

std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

/* A sound answer to a request of these pages. */
std::vector<u8> SoundAnswer(const Request &r)
{
    std::vector<u8> b;
    switch (r.u16Type) {
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        b = {0, 0, 0, 0, 1, 0, static_cast<u8>(kType), static_cast<u8>(kType >> 8), 1, 0, 11, 0, 2, 0};
        b.insert(b.end(), 20, 'R');
        break;
    case IVRA_MSG_ALM_GET_ACTIVE:
        b = TwoActiveAlarmsAnswer();
        break;
    case IVRA_MSG_ALM_GET_COUNTS:
        b = {1, 1, 0, 1, 0, 1, 0, 0, 0};
        break;
    case IVRA_MSG_ALM_QUERY:
        b = {0, 1, 0, 0, 0, 0, 0};
        Put(b, 0, 4);
        Put(b, 12, 2);
        Put(b, 0x3001, 2);
        Put(b, 1709618828, 4);
        Put(b, 1709622428, 4);
        Put(b, 0, 4);
        Put(b, 0x8000, 2);
        Put(b, 7, 2);
        break;
    case IVRA_MSG_TIME_GET_CFG:
        b = {2, 0, 52};
        break;
    case IVRA_MSG_TIME_B08:
        b = {1};
        break;
    case IVRA_MSG_TIME_GET_NTP:
        b = {1, 10, 1, 168, 192, 1, 0, 0, 10, 123, 0, 60, 0, 0, 0};
        break;
    default:
        b = {0, 0};
        break;
    }
    return b;
}

Lui *SetUp()
{
    static Lui s_lui;
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (!StartLui(&s_lui, kModules, sizeof(kModules) / sizeof(kModules[0])) || pCfg == nullptr ||
        pCfg->RegisterItem(&kGroup) != 0 ||
        LUI_RegisterCommonTextTable(kCommonTexts, sizeof(kCommonTexts) / sizeof(kCommonTexts[0]), 1) != 0) {
        return nullptr;
    }
    pCfg->SetTimeZoneTable(kZones, 2);
    s_lui.pParent = new CQuiet;
    s_lui.pFrame->SetUserLevel(1);
    return &s_lui;
}

/* The pages and the answer each case fuzzes; a set answer comes after Enter, Up, Enter. */
struct Case {
    u8 u8Page;   /* 0 active, 1 history, 2 force-finish, 3 delete history, 4 date and time */
    u16 u16Fuzzed;
    bool bAfterEdit;
};
const Case kCases[] = {
    {0, IVRA_MSG_EQ_GET_EQUIP_INFO, false}, {0, IVRA_MSG_ALM_GET_ACTIVE, false},
    {1, IVRA_MSG_ALM_GET_COUNTS, false},    {1, IVRA_MSG_ALM_QUERY, false},
    {1, IVRA_MSG_EQ_GET_EQUIP_INFO, false}, {2, IVRA_MSG_ALM_GET_ACTIVE, false},
    {2, IVRA_MSG_ALM_FORCE_FINISH, true},   {3, IVRA_MSG_ALM_DELETE_HISTORY, true},
    {4, IVRA_MSG_TIME_GET_CFG, false},      {4, IVRA_MSG_TIME_B08, false},
    {4, IVRA_MSG_TIME_GET_NTP, false},      {4, IVRA_MSG_TIME_B09, true},
};

CIvraMenuBase *NewPage(u8 u8Page)
{
    switch (u8Page) {
    case 0:
        return CMenuActiveAlarm::Create(nullptr);
    case 1:
        return CMenuHistoryAlarm::Create(nullptr);
    case 2:
        return CBarMenuAlarmForceFinish::Create(nullptr);
    case 3:
        return CBarMenuDelHistAlarm::Create(nullptr);
    default:
        return LUI_CreateDateTimeMenu(&kDateTime);
    }
}

/* Answers what was asked for: the fuzzed type with the payload (once), the others soundly. */
bool AnswerAll(Lui &lui, const Case &c, const u8 *pu8Payload, size_t uLen, bool bFuzzNow)
{
    bool bUsed = false;
    for (int iRound = 0; iRound < 6; ++iRound) {
        const std::vector<Request> sent = Drain();
        if (sent.empty()) {
            break;
        }
        for (const Request &r : sent) {
            if (bFuzzNow && !bUsed && r.u16Type == c.u16Fuzzed) {
                bUsed = true;
                Answer(lui, r, pu8Payload, uLen);
            } else if (r.u16Type != IVRA_MSG_USR_OPER_LOG) {
                const std::vector<u8> answer = SoundAnswer(r);
                Answer(lui, r, answer.data(), answer.size());
            }
        }
    }
    return bUsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Lui *s_pLui = SetUp();
    if (s_pLui == nullptr || uSize < 1 || uSize - 1 > 0x2000u) {
        return 0;
    }
    Lui &lui = *s_pLui;
    const Case &c = kCases[pData[0] % (sizeof(kCases) / sizeof(kCases[0]))];
    const u8 *pu8Payload = pData + 1;
    const size_t uLen = uSize - 1;

    CIvraMenuBase *pMenu = NewPage(c.u8Page);
    if (pMenu == nullptr) {
        return 0;
    }
    pMenu->SetParent(lui.pParent);
    CIvraMenuBase *pEnter = pMenu;
    lui.pFrame->EnterMenu(&pEnter, LUI_EVT_ENTER, nullptr);
    Settle(lui);
    (void)AnswerAll(lui, c, pu8Payload, uLen, !c.bAfterEdit);
    for (int i = 0; i < 11; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
    }
    if (c.bAfterEdit) {
        if (c.u8Page == 4) {
            Key(lui, LUI_KEY_DOWN);
        }
        Key(lui, LUI_KEY_ENTER);
        Key(lui, LUI_KEY_UP);
        Key(lui, LUI_KEY_ENTER);
        (void)AnswerAll(lui, c, pu8Payload, uLen, true);
    }
    /* what the page kept, drawn, moved through, sent again and refreshed */
    for (u8 u8Key : {LUI_KEY_DOWN, LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_DOWN}) {
        Key(lui, u8Key);
        (void)AnswerAll(lui, c, pu8Payload, uLen, false);
    }
    for (int i = 0; i < 20; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
    }
    (void)AnswerAll(lui, c, pu8Payload, uLen, false);

    CIvraMenuBase *pParent = lui.pParent;
    lui.pFrame->EnterMenu(&pParent, LUI_EVT_LEAVE, nullptr);
    lui.pFrame->ResetForTest();   /* the next input starts without pending requests or time-outs */
    lui.pFrame->SetTaskIdForTest(lui.u32Task);
    lui.pFrame->SetUserLevel(1);
    delete pMenu;
    (void)Drain();
    return 0;
}
