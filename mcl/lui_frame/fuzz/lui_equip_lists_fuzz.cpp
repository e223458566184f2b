/*
 * Fuzz target: the answers the equipment lists of the LCD take, as module 20
 * gets them, in a small tree of their own: a dynamic list (a fixed child,
 * two per-equipment templates, a conditional child), the alarm
 * configuration's type list and the configuration menu of one alarm. Byte 0
 * picks the answer: the dynamic list's equipment (0x10D) or, after a sound
 * one, its conditions (0x10A); the type list's types (0x102); a signal
 * list's equipment of its type (0x103) or, after a sound one, its conditions
 * (0x10A); the alarm menu's parameters (0x143), its equipment (0x10D), after
 * the sound ones before them its relations (0x148) and enables (0x144), and,
 * loaded soundly and a change made, the answer of an enable (0x142), a relay
 * (0x147) or a severity (0x141) set. Byte 1 picks the keys played after it
 * (Down, Up, Enter, Escape). The rest is the payload. The frame runs on an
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
#include "lui_fuzz_drivers.h"
#include "lui_frame.h"
#include "lui_menu_alarm_cfg.h"
#include "lui_menu_alarm_edit.h"
#include "lui_menu_dynamic.h"
#include "lui_menu_running.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

/* A generated menu: it ignores everything; Escape goes back to its parent. */
class CFuzzEquipMenu : public CIvraMenuBase {
public:
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **) override
    {
        if (u8Event == LUI_EVT_KEY && pParam != nullptr &&
            static_cast<const LuiKeyEvent *>(pParam)->u8Key == LUI_KEY_ESC && m_pParent != nullptr) {
            CIvraMenuBase *pParent = m_pParent;
            IvraGetLuiInstance()->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
        }
        return 0;
    }
};
CIvraMenuBase *MakeEquipMenu(const void *, u16) { return new CFuzzEquipMenu; }

const char *const kName[CFG_LANGUAGES] = {"Name", "Name", "Name", "Name", "Name", "Name", "Name", "Name", "Name"};
const CfgAlarmItem kAlarms[] = {
    {0x3001, 1, 0, nullptr, kName, nullptr, nullptr},
    {0x3002, 2, 0, nullptr, kName, nullptr, "EQSI9 1"},
    {0x3003, 3, 0, nullptr, kName, nullptr, "EQSI9 2"},
};
const CfgTypeRecord kGroups[] = {{0x8003, CFG_LANGUAGES, kName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 3, kAlarms}};

const LuiSigRef kRectSigs[] = {{0xFFFF, 0x8003, 0x1001}};
const LuiSigList kRectList = {1, kRectSigs, 0, 0};
const LuiSigRef kBattSigs[] = {{0xFFFF, 0x8005, 0x1001}};
const LuiSigList kBattList = {1, kBattSigs, 0, 0};
const LuiTemplateItem kRectTemplate = {LUI_TEMPLATE_SAMPLE, 0x2005, &kRectList};
const LuiTemplateItem kBattTemplate = {LUI_TEMPLATE_SET, LUI_NO_FOCUS_SIGNAL, &kBattList};
const LuiConditionalItem kCond = {CMenuBlank::Create, nullptr, "EQSI6 1"};
const AlarmCfgMenuParam kAlarmTemplate = {0, 0, {1, 1, 1, 0, 0}};
const LuiAlarmCfgListItem kTypeList = {0, 1, LUI_ALARM_CFG_CHILD_LIST, &kAlarmTemplate, CMenuNormalSignalList::Create};

/* Every item of the first alarm; relay 1 of the relay table is the system's 0x2301. */
const AlarmCfgMenuParam kAlarmCfg = {0x8003, 0x3001, {1, 1, 1, 1, 1}};
CfgDoRow g_astRelayRows[] = {
    {0, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {0x8001, 1, 0x2301, 0xBF01, 75, {0, 0, 0}, {0, 0, 0}},
};
const CfgDoTable kRelays = {2, 0, g_astRelayRows, nullptr, {}};

constexpr u16 kRowRunning = 1;
constexpr u16 kRowDynamic = 2;
constexpr u16 kRowTypes = 7;
constexpr u16 kRowAlarmCfg = 8;
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CMenuBlank::Create, nullptr},
    {0, 0, nullptr, CMenuBlank::Create, nullptr},
    {1, 0, nullptr, CMenuDynamicNormal::Create, nullptr},
    {2, 0, nullptr, CMenuBlank::Create, nullptr},
    {2, 0, nullptr, CMenuByEquipType::Create, &kRectTemplate},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kCond},
    {2, 0, nullptr, CMenuByEquipType::Create, &kBattTemplate},
    {1, 0, nullptr, CMenuNormalEquipTypeList::Create, &kTypeList},
    {1, 0, nullptr, CBarMenuAlarmCfg::Create, &kAlarmCfg},
    {-1, 0, nullptr, CMenuBlank::Create, nullptr},
};

CLuiFrame *g_pFrame = nullptr;

void Settle()
{
    for (int i = 0; i < 8; ++i) {
        g_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
}

std::vector<Request> Drain()
{
    static const u16 kModule = IVRA_MODULE_EQUIP_MANAGER;
    return luifuzz::Drain(&kModule, 1);
}

const Request *Last(const std::vector<Request> &sent, u16 u16Type)
{
    const Request *p = nullptr;
    for (const Request &r : sent) {
        if (r.u16Type == u16Type) {
            p = &r;
        }
    }
    return p;
}

void Answer(u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    if (PostAnswer(Request{IVRA_MODULE_EQUIP_MANAGER, u16Type, u16Seq, {}}, pu8, uLen)) {
        g_pFrame->HandleEvents(LUI_BIT_MSG);
        Settle();
    }
}

/* Answers the last request of a type soundly; false when none was sent. */
bool AnswerSoundly(u16 u16Type)
{
    const std::vector<Request> sent = Drain();
    const Request *p = Last(sent, u16Type);
    if (p == nullptr) {
        return false;
    }
    if (u16Type == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        /* two rectifiers, one battery */
        std::vector<u8> b = {0, 0, 0, 0, 2, 0, 0x03, 0x80, 2, 0};
        for (u8 u8Id : {11, 12}) {
            b.insert(b.end(), {u8Id, 0, static_cast<u8>(u8Id - 10), 0});
            b.insert(b.end(), 20, 0);
        }
        b.insert(b.end(), {0x05, 0x80, 1, 0, 21, 0, 0, 0});
        b.insert(b.end(), 20, 0);
        Answer(u16Type, p->u16Seq, b.data(), b.size());
    } else if (u16Type == IVRA_MSG_EQ_GET_EQUIP_LIST) {
        const u8 b[] = {0, 0, 1, 0, 0x03, 0x80, 1, 0, 31, 0};
        Answer(u16Type, p->u16Seq, b, sizeof(b));
    } else if (u16Type == IVRA_MSG_EQ_GET_TYPE_EQUIPS) {
        const u8 b[] = {0x03, 0x80, 1, 0, 31, 0};
        Answer(u16Type, p->u16Seq, b, sizeof(b));
    }
    return true;
}

/* The alarm menu's answers, sound: the parameters, two rectifiers, relay 1 driven, both enabled. */
bool AnswerAlarmCfgSoundly(u16 u16Type)
{
    const std::vector<Request> sent = Drain();
    const Request *p = Last(sent, u16Type);
    if (p == nullptr) {
        return false;
    }
    std::vector<u8> b;
    if (u16Type == IVRA_MSG_EQ_GET_ALARM_PARAM) {
        b = {0x03, 0x80, 1, 0, 0x01, 0x30, 1, 0, 0, 0, 30, 0, 10, 0};
    } else if (u16Type == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        b = {0, 0, 0, 0, 1, 0, 0x03, 0x80, 2, 0};
        for (u8 u8Id : {11, 12}) {
            b.insert(b.end(), {u8Id, 0, static_cast<u8>(u8Id - 10), 0});
            b.insert(b.end(), 20, 0);
        }
    } else if (u16Type == IVRA_MSG_EQ_GET_ALARM_RELATION) {
        b = {2, 0, 11, 0, 0x01, 0x30, 1, 0, 0x01, 0x80, 1, 0, 0x01, 0x23, 0, 0, 12, 0, 0x01, 0x30, 0, 0};
    } else if (u16Type == IVRA_MSG_EQ_GET_ALARM_ENABLE) {
        b = {2, 0, 11, 0, 0x01, 0x30, 1, 12, 0, 0x01, 0x30, 1};
    }
    Answer(u16Type, p->u16Seq, b.data(), b.size());
    return true;
}

void Key(u8 u8Key)
{
    CIvraMenuBase *pCurrent = g_pFrame->GetCurrentMenu();
    LuiKeyEvent stKey = {u8Key, 1};
    if (pCurrent != nullptr) {
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
    }
    Settle();
}

void Enter(u16 u16Row)
{
    CIvraMenuBase *p = Find(g_pFrame->GetRootMenu(), u16Row);
    g_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
    Settle();
}

/* The alarm menu entered and, up to the answer before the one fuzzed, loaded soundly. */
void LoadAlarmCfg(u8 u8Answers)
{
    static const u16 s_au16Loading[] = {IVRA_MSG_EQ_GET_ALARM_PARAM, IVRA_MSG_EQ_GET_EQUIP_INFO,
                                        IVRA_MSG_EQ_GET_ALARM_RELATION, IVRA_MSG_EQ_GET_ALARM_ENABLE};
    Enter(kRowAlarmCfg);
    for (u8 i = 0; i < u8Answers && i < 4; ++i) {
        (void)AnswerAlarmCfgSoundly(s_au16Loading[i]);
    }
}

bool SetUp()
{
    u32 u32Idle = 0;
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("LUIFUZZ", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Idle, 0x1, 64) != 0) {
        return false;
    }
    /* no trace of every message sent and taken: it would fill the fuzzer's output */
    IVRA_LogControl(IVRA_MODULE_LUI, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const DrvKeyHook stKey = {KeyInit, KeyRead};
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    g_pFrame = CLuiFrame::GetInstance();
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (DRV_KeyAddHook(&stKey) != 0 || DRV_LcdAddHook(&stLcd) != 0 || pDisplay == nullptr || g_pFrame == nullptr ||
        pCfg == nullptr || pDisplay->Init() != 0) {
        return false;
    }
    for (const CfgTypeRecord &g : kGroups) {
        (void)pCfg->RegisterItem(&g);
    }
    pCfg->SetDoTable(&kRelays);
    (void)CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SAMPLE, MakeEquipMenu);
    (void)CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SET, MakeEquipMenu);
    g_pFrame->SetTaskIdForTest(u32Idle);
    g_pFrame->SetTreeForTest(kTree, sizeof(kTree) / sizeof(kTree[0]));
    return g_pFrame->TaskInit() == 0;
}

/* Back to the running screen through the frame's leave: every list given back to the tree. */
void Home()
{
    CIvraMenuBase *pRunning = Find(g_pFrame->GetRootMenu(), kRowRunning);
    g_pFrame->EnterMenu(&pRunning, LUI_EVT_LEAVE, nullptr);
    Settle();
    (void)Drain();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 2 || uSize - 2 > 0x2000u) {
        return 0;
    }
    const u8 u8Answer = static_cast<u8>(pData[0] % 12);
    const u8 u8Keys = pData[1];
    const u8 *pu8Payload = pData + 2;
    const size_t uLen = uSize - 2;
    Home();
    u16 u16Type = IVRA_MSG_EQ_GET_EQUIP_INFO;
    switch (u8Answer) {
    case 0:
        Enter(kRowDynamic);
        break;
    case 1:
        Enter(kRowDynamic);
        (void)AnswerSoundly(IVRA_MSG_EQ_GET_EQUIP_INFO);
        u16Type = IVRA_MSG_EQ_EVAL_EXPR;
        break;
    case 2:
        Enter(kRowTypes);
        u16Type = IVRA_MSG_EQ_GET_EQUIP_LIST;
        break;
    case 3:
    case 4:
        Enter(kRowTypes);
        (void)AnswerSoundly(IVRA_MSG_EQ_GET_EQUIP_LIST);
        Key(LUI_KEY_ENTER);
        u16Type = IVRA_MSG_EQ_GET_TYPE_EQUIPS;
        if (u8Answer == 4) {
            (void)AnswerSoundly(IVRA_MSG_EQ_GET_TYPE_EQUIPS);
            u16Type = IVRA_MSG_EQ_EVAL_EXPR;
        }
        break;
    case 5:
        LoadAlarmCfg(0);
        u16Type = IVRA_MSG_EQ_GET_ALARM_PARAM;
        break;
    case 6:
        /* the parameters' answer left out: the equipment's is taken whatever comes first */
        Enter(kRowAlarmCfg);
        break;
    case 7:
        LoadAlarmCfg(2);
        u16Type = IVRA_MSG_EQ_GET_ALARM_RELATION;
        break;
    case 8:
        LoadAlarmCfg(3);
        u16Type = IVRA_MSG_EQ_GET_ALARM_ENABLE;
        break;
    default: {
        /* a change of the enable of all (All, then Up and Enter), of relay 1, or of the severity */
        LoadAlarmCfg(4);
        static const std::vector<u8> s_aKeys[] = {
            {LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_ENTER},
            {LUI_KEY_DOWN, LUI_KEY_DOWN, LUI_KEY_ENTER, LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_DOWN,
             LUI_KEY_ENTER, LUI_KEY_ENTER},
            {LUI_KEY_DOWN, LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_ENTER},
        };
        static const u16 s_au16Sets[] = {IVRA_MSG_EQ_SET_ALARM_ENABLE, IVRA_MSG_EQ_SET_ALARM_RELATION,
                                         IVRA_MSG_EQ_SET_ALARM_PARAM};
        for (u8 u8Key : s_aKeys[u8Answer - 9]) {
            Key(u8Key);
        }
        u16Type = s_au16Sets[u8Answer - 9];
        break;
    }
    }
    const Request *p = nullptr;
    const std::vector<Request> sent = Drain();
    p = Last(sent, u16Type);
    Answer(u16Type, (p != nullptr) ? p->u16Seq : 0, pu8Payload, uLen);
    static const u8 s_au8Keys[] = {LUI_KEY_DOWN, LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_ESC};
    for (int i = 0; i < 4; ++i) {
        Key(s_au8Keys[(u8Keys >> (2 * i)) & 3u]);
    }
    /* the refresh, and what an answer to it does after the keys */
    for (int i = 0; i < 10; ++i) {
        g_pFrame->HandleEvents(LUI_BIT_TICK);
    }
    const std::vector<Request> again = Drain();
    p = Last(again, u16Type);
    if (p != nullptr) {
        Answer(u16Type, p->u16Seq, pu8Payload, uLen);
    }
    Home();
    return 0;
}
