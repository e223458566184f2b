/*
 * Fuzz target: the answers the four-line menus read, as module 20 gets them.
 * Byte 0 picks the menu and the answer that is fuzzed: the home screen's
 * 769, 266 or 265, the dynamic list's 269 or 266, the active alarms' 269 or
 * 770, the history's 769, 269 or 771, the equipment-type list's 258, the
 * password gate's 1282, and of the action menus the battery-test log's 0x154
 * (head or records), the port list's 1559, the protocol menu's 1559, the
 * alarm clearing's 269, 770 and 0x306, the performance screen's 1025 and
 * the date and time page's 0x0B0A and 0x0B05. The answers before it are
 * sound ones (a number of answers of the fuzzed type first, as the case
 * says); the rest of
 * the input is the fuzzed payload. Then the menu gets Down, Up, Enter, Escape
 * and ticks, so that what it kept is drawn, moved through and asked again.
 * The frame runs on an idle task of the fuzzer; the LCD is a hook that reads
 * every bitmap whole.
 */
#include <stddef.h>
#include <string.h>

#include <initializer_list>
#include <new>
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
#include "lui_menu_pages.h"
#include "lui_pdu_batt_test.h"
#include "lui_pdu_datetime.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_maint.h"
#include "lui_pdu_menus.h"
#include "lui_pdu_ports.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

#define NINE(t) t, t, t, t, t, t, t, t, t
constexpr u16 kType = 0x8002;
constexpr u16 kEquip = 1;
const char *const kTypeName[] = {NINE("Rect")};
const char *const kName[] = {NINE("Output Voltage")};
const char *const kUnit[] = {NINE("V")};
const char *const kAlarmName[] = {NINE("RectFail")};
const CfgSampleItem kSigs[] = {
    {0x1001, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kName, kUnit, nullptr, nullptr},
    {0x1002, CFG_BITS(0, CFG_TYPE_U16), 0, nullptr, kName, kUnit, "EQSI1 1", nullptr},
    {0x1003, CFG_BITS(0, CFG_TYPE_OTHER4), 0, nullptr, kName, nullptr, nullptr, nullptr},
};
const CfgAlarmItem kAlarms[] = {{0x3001, 1, 0, nullptr, kAlarmName, nullptr, nullptr}};
const CfgTypeRecord kGroup = {kType, CFG_LANGUAGES, kTypeName, nullptr, 3, kSigs, 0, nullptr, 0, nullptr, 1, kAlarms};
const char *const kText[] = {NINE("Text")};
const LuiTextRow kCommonTexts[] = {{3, kText},  {6, kText},  {7, kText},  {8, kText},  {9, kText},  {10, kText},
                                   {11, kText}, {12, kText}, {13, kText}, {14, kText}, {19, kText}};

const LuiSigRef kHomeRefs[] = {{kEquip, kType, 0x1001}, {kEquip, kType, 0x1002}, {kEquip, kType, 0x1003}};
const LuiSigList kHomeList = {3, kHomeRefs, 0, 0};
const LuiSigRef kRectRefs[] = {{0xFFFF, kType, 0x1001}, {0xFFFF, kType, 0x1002}};
const LuiSigList kRectList = {2, kRectRefs, 0, 0};
const LuiTemplateItem kRectTemplate = {LUI_TEMPLATE_SAMPLE, 0x2005, &kRectList};
const u8 kOpen = 0;
const LuiConditionalItem kCond = {CPduMenuNormal::Create, &kOpen, "EQSI1 1"};
const AlarmCfgMenuParam kAlarmCfgTemplate = {0, 0, {1, 1, 1, 0, 0}};
const LuiAlarmCfgListItem kTypeList = {0, 1, LUI_ALARM_CFG_CHILD_LIST, &kAlarmCfgTemplate, CMenuNormalSignalList::Create};

/* root 0; the page's parent 1; the dynamic list 2 with a template 3 and a conditional child 4; background 5 */
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CPduMenuBlank::Create, nullptr},
    {0, 0, nullptr, CPduMenuBlank::Create, nullptr},
    {1, 0, nullptr, CPduMenuDynamicNormal::Create, &kOpen},
    {2, 0, nullptr, CPduMenuByEquipType::Create, &kRectTemplate},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kCond},
    {-1, 0, nullptr, CPduMenuBlank::Create, nullptr},
};

constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM,       IVRA_MODULE_USER,     IVRA_MODULE_PORT_MANAGER,
                            IVRA_MODULE_PERFORMANCE,  IVRA_MODULE_PORT_YDN1, IVRA_MODULE_TIME};
const u8 kDateTimeKinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
const DateTimeMenuParam kDateTime = {1, 8, kDateTimeKinds};
const u8 kSide1 = 1;
const PortocolSetParam kYdnParam = {0, 5, IVRA_MODULE_PORT_YDN1, 0xCC01, &kSide1};
const char kBattLog[] = "/mnt/log/batt_test/batt_test_total.log";

std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

/* A sound answer to a request of these menus. */
std::vector<u8> SoundAnswer(const Request &r)
{
    std::vector<u8> b;
    switch (r.u16Type) {
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        Put(b, 0, 2);
        Put(b, 0, 2);
        Put(b, 1, 2);
        Put(b, kType, 2);
        Put(b, 2, 2);
        for (u32 i = 0; i < 2; ++i) {
            Put(b, 11 + i, 2);
            Put(b, i, 2);
            b.insert(b.end(), 20, 'R');
        }
        break;
    case IVRA_MSG_EQ_EVAL_EXPR:
        Put(b, 1, 2);
        Put(b, 0, 2);
        Put(b, 0, 2);
        Put(b, CFG_TYPE_U32, 2);
        Put(b, 1, 4);
        break;
    case IVRA_MSG_EQ_GET_SIG_VALUES:
        Put(b, 0, 2);
        Put(b, 1, 2);
        Put(b, kEquip, 2);
        Put(b, 0x1001, 2);
        Put(b, 4, 2);
        Put(b, 0x42400000u, 4);
        break;
    case IVRA_MSG_EQ_QUERY_SIG:
        Put(b, 0, 2);
        Put(b, 11, 2);
        Put(b, 1, 2);
        Put(b, 0x1001, 2);
        Put(b, 4, 2);
        Put(b, 0x42400000u, 4);
        break;
    case IVRA_MSG_EQ_GET_EQUIP_LIST:
        Put(b, 2, 2);
        Put(b, 1, 2);
        Put(b, kType, 2);
        Put(b, 2, 2);
        Put(b, 11, 2);
        Put(b, 12, 2);
        break;
    case IVRA_MSG_ALM_GET_ACTIVE:
        b = TwoActiveAlarmsAnswer();
        break;
    case IVRA_MSG_ALM_GET_COUNTS:
        b = {0, 1, 0, 1, 0, 1, 0, 0, 0};
        break;
    case IVRA_MSG_ALM_QUERY:
        b = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Put(b, 12, 2);
        Put(b, 0x3001, 2);
        Put(b, 1709618828, 4);
        Put(b, 1709622428, 4);
        Put(b, 0, 4);
        Put(b, 0x8000, 2);
        Put(b, 7, 2);
        break;
    case IVRA_MSG_USR_LOGIN:
        b = {1, 0};
        break;
    case IVRA_MSG_EQ_PLUGIN_READ_FILE:
        /* the head of a log of two records */
        Put(b, 0, 2);
        Put(b, sizeof(kBattLog), 1);
        b.insert(b.end(), kBattLog, kBattLog + sizeof(kBattLog));
        Put(b, 0, 4);
        Put(b, 44, 2);
        Put(b, 1, 4);
        Put(b, 2, 4);
        b.push_back(1);
        b.push_back(2);
        b.insert(b.end(), 34, 0);
        break;
    case IVRA_MSG_PORT_GET_INFO:
        Put(b, 0, 2);
        Put(b, 0, 2);
        Put(b, 1, 2);
        Put(b, 0xCC01, 2);
        Put(b, 1, 2);
        b.push_back(1);
        Put(b, 2, 2);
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
        pCfg->RegisterItem(&kGroup) != 0 || CLuiDisplay::GetInstance()->SetLineGap(0) != 0 ||
        LUI_RegisterCommonTextTable(kCommonTexts, sizeof(kCommonTexts) / sizeof(kCommonTexts[0]), 1) != 0 ||
        PDU_LUI_SetEquipMenuFactories() != 0) {
        return nullptr;
    }
    s_lui.pFrame->SetTreeForTest(kTree, sizeof(kTree) / sizeof(kTree[0]));
    /* the tree without the task's timers: the fuzzer hands the frame its events itself */
    return (s_lui.pFrame->BuildMenuTree() == 0) ? &s_lui : nullptr;
}

/* The menus and the answer each case fuzzes. */
struct Case {
    /* 0 home, 1 dynamic list, 2 active alarms, 3 history, 4 type list, 5 password gate, 6 battery-test
     * records, 7 port list, 8 alarm clearing, 9 performance screen, 10 date and time, 11 protocol menu */
    u8 u8Page;
    u16 u16Fuzzed;
    u8 u8SoundFirst;   /* answers of the fuzzed type given soundly before it */
};
const Case kCases[] = {
    {0, IVRA_MSG_ALM_GET_COUNTS},    {0, IVRA_MSG_EQ_EVAL_EXPR},      {0, IVRA_MSG_EQ_GET_SIG_VALUES},
    {1, IVRA_MSG_EQ_GET_EQUIP_INFO}, {1, IVRA_MSG_EQ_EVAL_EXPR},      {2, IVRA_MSG_EQ_GET_EQUIP_INFO},
    {2, IVRA_MSG_ALM_GET_ACTIVE},    {3, IVRA_MSG_ALM_GET_COUNTS},    {3, IVRA_MSG_EQ_GET_EQUIP_INFO},
    {3, IVRA_MSG_ALM_QUERY},         {4, IVRA_MSG_EQ_GET_EQUIP_LIST}, {5, IVRA_MSG_USR_LOGIN},
    {6, IVRA_MSG_EQ_PLUGIN_READ_FILE, 0}, {6, IVRA_MSG_EQ_PLUGIN_READ_FILE, 1}, {7, IVRA_MSG_PORT_GET_INFO, 0},
    {8, IVRA_MSG_EQ_GET_EQUIP_INFO, 0},   {8, IVRA_MSG_ALM_GET_ACTIVE, 0},      {8, IVRA_MSG_ALM_FORCE_FINISH, 0},
    {9, IVRA_MSG_PERF_GET, 0},            {10, IVRA_MSG_TIME_GET_CFG, 0},       {10, IVRA_MSG_TIME_GET_NTP, 0},
    {11, IVRA_MSG_PORT_GET_INFO, 0},
};

CIvraMenuBase *NewPage(u8 u8Page)
{
    static const u8 kGuarded = 1;
    switch (u8Page) {
    case 0:
        return CPduMenuRunning::Create(&kHomeList);
    case 2:
        return CPduMenuActiveAlarm::Create(nullptr);
    case 3:
        return CPduMenuHistoryAlarm::Create(nullptr);
    case 4:
        return CPduMenuNormalEquipTypeList::Create(&kTypeList);
    case 6:
        return CPduBarMenuBattTest::Create(nullptr);
    case 7:
        return CPduBarMenuPort::NewMenu(&kOpen);
    case 8:
        return CPduBarMenuAlarmForceFinish::NewMenu(&kOpen);
    case 9:
        return new (std::nothrow) CBarMenuPerfmg(LuiPerfSignal{kEquip, kType, 0x1001, 0});
    case 10:
        return PDU_LUI_NewDateTimeMenu(&kDateTime);
    case 11:
        return CPduBarMenuPortocolSet::NewMenu(&kYdnParam);
    default:
        return CPduMenuNormal::Create(&kGuarded);
    }
}

/* Answers what was asked for: the fuzzed type with the payload (once), the others soundly. */
void AnswerAll(Lui &lui, const Case &c, const u8 *pu8Payload, size_t uLen, bool *pbUsed, u8 *pu8Sound)
{
    for (int iRound = 0; iRound < 8; ++iRound) {
        const std::vector<Request> sent = Drain();
        if (sent.empty()) {
            break;
        }
        for (const Request &r : sent) {
            if (!*pbUsed && r.u16Type == c.u16Fuzzed && *pu8Sound >= c.u8SoundFirst) {
                *pbUsed = true;
                Answer(lui, r, pu8Payload, uLen);
            } else if (r.u16Type != IVRA_MSG_USR_OPER_LOG && r.u16Type != IVRA_MSG_EQ_SET_SIG) {
                if (r.u16Type == c.u16Fuzzed) {
                    ++*pu8Sound;
                }
                const std::vector<u8> answer = SoundAnswer(r);
                Answer(lui, r, answer.data(), answer.size());
            }
        }
    }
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
    bool bUsed = false;
    u8 u8Sound = 0;
    CIvraMenuBase *pParent = Find(lui.pFrame->GetRootMenu(), 1);
    lui.pFrame->SetUserLevel(0);

    CIvraMenuBase *pMenu = (c.u8Page == 1) ? Find(lui.pFrame->GetRootMenu(), 2) : NewPage(c.u8Page);
    if (pMenu == nullptr || pParent == nullptr) {
        return 0;
    }
    if (c.u8Page != 1) {
        pMenu->SetParent(pParent);
    }
    CIvraMenuBase *pEnter = pMenu;
    lui.pFrame->EnterMenu(&pEnter, LUI_EVT_ENTER, nullptr);
    Settle(lui);
    if (c.u8Page == 5) {
        for (int i = 0; i < 6; ++i) {
            Key(lui, LUI_KEY_UP);
            Key(lui, LUI_KEY_ENTER);
        }
    }
    AnswerAll(lui, c, pu8Payload, uLen, &bUsed, &u8Sound);
    for (int i = 0; i < 11; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
        AnswerAll(lui, c, pu8Payload, uLen, &bUsed, &u8Sound);
    }
    /* what the menu kept, drawn, moved through, entered and asked again */
    for (u8 u8Key : {LUI_KEY_DOWN, LUI_KEY_UP, LUI_KEY_DOWN, LUI_KEY_ENTER, LUI_KEY_ESC, LUI_KEY_UP}) {
        Key(lui, u8Key);
        AnswerAll(lui, c, pu8Payload, uLen, &bUsed, &u8Sound);
    }
    for (int i = 0; i < 20; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
    }
    AnswerAll(lui, c, pu8Payload, uLen, &bUsed, &u8Sound);
    /* leave: the menu frees what it holds; a page of the fuzzer is deleted */
    CIvraMenuBase *pLeave = pParent;
    lui.pFrame->EnterMenu(&pLeave, LUI_EVT_LEAVE, nullptr);
    Settle(lui);
    (void)Drain();
    if (c.u8Page != 1 && c.u8Page != 5) {
        pMenu->RestoreChildren();
        delete pMenu;
    } else if (c.u8Page == 5) {
        delete pMenu;
    }
    return 0;
}
