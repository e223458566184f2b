/*
 * Fuzz target: the answers the first LCD screens take, as module 20 gets
 * them, in the product's default tree with its fonts and texts. Byte 0 picks
 * the screen and the answer it waits for: the running screen's alarm count
 * (0x301), one of its display conditions (0x10A, byte 1 which one; the
 * others answered soundly) or its values (0x109, then Up, Down and the
 * one-second update draw from them); the password gate's login answer
 * (0x502); the version screen of a row without its text (0x701). Byte 1's
 * top bit sends the payload under another type instead (a reply the screen
 * did not ask for). The rest is the payload; it also goes through the
 * readers of the signal (0x201) and equipment (0x10D) answers and the pair
 * and condition look-ups. The frame runs on an idle task of the fuzzer; the
 * LCD is a hook that reads every bitmap whole.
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
#include "ivra_lui_menus.h"
#include "ivra_lui_texts.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "lui_display.h"
#include "lui_fuzz_drivers.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_menu_running.h"
#include "lui_menu_version.h"
#include "lui_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

/* Names, a display condition and a data type for each of the running screen's nine items: the value
 * formats of a float, a u32, an enumeration-less u8 and a text among them. */
const char *const kName[CFG_LANGUAGES] = {"Name", "Name", "Name", "Name", "Name", "Name", "Name", "Name", "Name"};
const char *const kUnit[CFG_LANGUAGES] = {"V", "V", "V", "V", "V", "V", "V", "V", "V"};
#define ITEM(id, unit, cond, type, decimals) {id, CFG_BITS(0, type), decimals, nullptr, kName, unit, cond, nullptr}
const CfgSampleItem kSys[] = {
    ITEM(0x1101, kUnit, "C1", 8, 1),
    ITEM(0x1102, kUnit, "C2", 14, 0),
};
const CfgSettingItem kSysSettings[] = {
    {0x2101, CFG_BITS(0, 5), 0, nullptr, kName, nullptr, "C9", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const CfgSampleItem kBatt[] = {
    ITEM(0x1055, nullptr, "C3", 1, 0),
    ITEM(0x1029, kUnit, "C4", 8, 2),
};
const CfgSampleItem kAcb[] = {
    ITEM(0x1001, kUnit, "C5", 4, 0),
    ITEM(0x1003, kUnit, "C6", 11, 0),
};
const CfgSampleItem kMini[] = {
    ITEM(0x1055, nullptr, "C7", 13, 0),
    ITEM(0x1029, kUnit, "C8", 8, 1),
};
#undef ITEM
const CfgTypeRecord kGroups[] = {
    {0x8001, CFG_LANGUAGES, nullptr, nullptr, 2, kSys, 1, kSysSettings},
    {0x8004, CFG_LANGUAGES, nullptr, nullptr, 2, kBatt},
    {0x8018, CFG_LANGUAGES, nullptr, nullptr, 2, kAcb},
    {0x9014, CFG_LANGUAGES, nullptr, nullptr, 2, kMini},
};

constexpr u16 kRowRunning = 1;
constexpr u16 kRowLocalParameters = 163;

struct Unit {
    CLuiFrame *pFrame = nullptr;
    CBarMenuVersion *pVersion = nullptr;   /* a version screen of a row without its text */
    CIvraMenuBase *pLastCurrent = nullptr;
};

/* Runs the entries the menus asked for, as the task does on the deferred bit. */
void Settle(Unit &lui)
{
    for (int i = 0; i < 8 && lui.pFrame->GetCurrentMenu() != lui.pLastCurrent; ++i) {
        lui.pLastCurrent = lui.pFrame->GetCurrentMenu();
        lui.pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    lui.pLastCurrent = lui.pFrame->GetCurrentMenu();
}

void Key(Unit &lui, u8 u8Key)
{
    CIvraMenuBase *pCurrent = lui.pFrame->GetCurrentMenu();
    LuiKeyEvent stKey = {u8Key, 1};
    lui.pLastCurrent = pCurrent;
    if (pCurrent != nullptr) {
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
    }
    Settle(lui);
}

constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_SYS_MAINTAIN};

std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

void Answer(Unit &lui, u16 u16From, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    if (PostAnswer(Request{u16From, u16Type, u16Seq, {}}, pu8, uLen)) {
        lui.pFrame->HandleEvents(LUI_BIT_MSG);
        Settle(lui);
    }
}

/* A sound answer to a request of the running screen. */
std::vector<u8> SoundAnswer(const Request &r)
{
    std::vector<u8> b;
    if (r.u16Type == IVRA_MSG_ALM_GET_COUNTS) {
        b = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    } else if (r.u16Type == IVRA_MSG_EQ_EVAL_EXPR && r.payload.size() >= 4) {
        b = {1, 0, r.payload[2], r.payload[3], 0, 0, 5, 0, 1, 0, 0, 0};
    } else if (r.u16Type == IVRA_MSG_EQ_GET_SIG_VALUES && r.payload.size() >= 2) {
        const u16 u16Pairs = static_cast<u16>(r.payload[0] | (r.payload[1] << 8));
        Put(b, 0, 2);
        Put(b, u16Pairs, 2);
        for (u16 i = 0; i < u16Pairs && 2u + 4u * i + 4u <= r.payload.size(); ++i) {
            b.insert(b.end(), r.payload.begin() + 2 + 4 * i, r.payload.begin() + 6 + 4 * i);
            Put(b, 4, 2);
            b.insert(b.end(), {'4', '2', 0, 0});
        }
    }
    return b;
}

Unit *SetUp()
{
    static Unit s_lui;
    u32 u32Idle = 0;
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("LUIFUZZ", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0) {
        return nullptr;
    }
    for (u16 u16Module : kModules) {
        if (IVRA_MsgModuleReg(u16Module, u32Idle, 0x1, 64) != 0) {
            return nullptr;
        }
    }
    IVRA_LogControl(IVRA_MODULE_LUI, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const DrvKeyHook stKey = {KeyInit, KeyRead};
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (DRV_KeyAddHook(&stKey) != 0 || DRV_LcdAddHook(&stLcd) != 0 || pDisplay == nullptr || pFrame == nullptr ||
        pCfg == nullptr || pDisplay->Init() != 0 || IVRA_LoadPrivateInfo() != 0) {
        return nullptr;
    }
    for (const LuiFontRow &stFont : g_astLuiFonts) {
        (void)pDisplay->RegisterFont(&stFont);
    }
    (void)pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages);
    (void)pDisplay->SetLanguage(0);
    (void)LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS, IVRA_LUI_LANGUAGE_ROWS);
    for (const CfgTypeRecord &g : kGroups) {
        (void)pCfg->RegisterItem(&g);
    }
    pFrame->SetTaskIdForTest(u32Idle);
    pFrame->SetTreeForTest(LUI_GetDefaultMenuTree(), LUI_GetDefaultMenuTreeSize());
    (void)pFrame->SetTitleTable(g_astLuiMenuTitles, IVRA_LUI_TITLE_ROWS, IVRA_LUI_LANGUAGE_ROWS);
    if (pFrame->TaskInit() != 0) {
        return nullptr;
    }
    s_lui.pFrame = pFrame;
    s_lui.pVersion = static_cast<CBarMenuVersion *>(CBarMenuVersion::Create(nullptr));
    if (s_lui.pVersion == nullptr) {
        return nullptr;
    }
    s_lui.pVersion->SetParent(Find(pFrame->GetRootMenu(), kRowRunning));
    Settle(s_lui);
    return &s_lui;
}

/* Back to the running screen through the frame's leave, its first question sent. */
void Home(Unit &lui)
{
    lui.pFrame->SetUserLevel(0);
    CIvraMenuBase *pRunning = Find(lui.pFrame->GetRootMenu(), kRowRunning);
    lui.pFrame->EnterMenu(&pRunning, LUI_EVT_LEAVE, nullptr);
    Settle(lui);
}

/* The first request of a type among those sent. */
const Request *First(const std::vector<Request> &sent, u16 u16Type)
{
    for (const Request &r : sent) {
        if (r.u16Type == u16Type) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Unit *s_pLui = SetUp();
    if (s_pLui == nullptr || uSize < 2 || uSize - 2 > 0x2000u) {
        return 0;
    }
    Unit &lui = *s_pLui;
    const u8 u8Screen = static_cast<u8>(pData[0] % 5);
    const u8 u8Which = pData[1];
    const u8 *pu8Payload = pData + 2;
    const size_t uLen = uSize - 2;
    static const u16 s_au16Others[] = {IVRA_MSG_EQ_QUERY_SIG, IVRA_MSG_EQ_GET_SIG_VALUES, IVRA_MSG_EQ_EVAL_EXPR,
                                       IVRA_MSG_ALM_GET_COUNTS, IVRA_MSG_USR_LOGIN, IVRA_MSG_UPD_701};
    const bool bOtherType = (u8Which & 0x80u) != 0;
    const u16 u16Other = s_au16Others[u8Which % (sizeof(s_au16Others) / sizeof(s_au16Others[0]))];

    Home(lui);
    std::vector<Request> sent = Drain();
    if (u8Screen <= 2) {
        /* the running screen's cycle up to the answer that is fuzzed */
        const Request *pCount = First(sent, IVRA_MSG_ALM_GET_COUNTS);
        if (pCount != nullptr && u8Screen == 0) {
            Answer(lui, IVRA_MODULE_ALARM, bOtherType ? u16Other : pCount->u16Type, pCount->u16Seq, pu8Payload, uLen);
        } else if (pCount != nullptr) {
            const std::vector<u8> count = SoundAnswer(*pCount);
            Answer(lui, IVRA_MODULE_ALARM, pCount->u16Type, pCount->u16Seq, count.data(), count.size());
            sent = Drain();
            size_t uCondition = 0;
            for (const Request &r : sent) {
                if (r.u16Type != IVRA_MSG_EQ_EVAL_EXPR) {
                    continue;
                }
                if (u8Screen == 1 && uCondition++ == (u8Which & 0x0Fu)) {
                    Answer(lui, IVRA_MODULE_EQUIP_MANAGER, bOtherType ? u16Other : r.u16Type, r.u16Seq, pu8Payload,
                           uLen);
                } else {
                    const std::vector<u8> answer = SoundAnswer(r);
                    Answer(lui, IVRA_MODULE_EQUIP_MANAGER, r.u16Type, r.u16Seq, answer.data(), answer.size());
                }
            }
            const std::vector<Request> values = Drain();
            const Request *pValues = First(values, IVRA_MSG_EQ_GET_SIG_VALUES);
            if (pValues != nullptr && u8Screen == 2) {
                Answer(lui, IVRA_MODULE_EQUIP_MANAGER, bOtherType ? u16Other : pValues->u16Type, pValues->u16Seq,
                       pu8Payload, uLen);
            } else if (pValues != nullptr) {
                const std::vector<u8> answer = SoundAnswer(*pValues);
                Answer(lui, IVRA_MODULE_EQUIP_MANAGER, pValues->u16Type, pValues->u16Seq, answer.data(), answer.size());
            }
        }
        for (u8 u8Key : {LUI_KEY_DOWN, LUI_KEY_DOWN, LUI_KEY_UP}) {
            Key(lui, u8Key);
        }
        for (int i = 0; i < 6; ++i) {
            lui.pFrame->HandleEvents(LUI_BIT_TICK);
        }
    } else if (u8Screen == 3) {
        /* the password gate of a guarded list: six digits, then the login's answer */
        CIvraMenuBase *pGuarded = Find(lui.pFrame->GetRootMenu(), kRowLocalParameters);
        lui.pFrame->EnterMenu(&pGuarded, LUI_EVT_ENTER, nullptr);
        lui.pFrame->HandleEvents(LUI_BIT_DEFERRED);
        Settle(lui);
        for (int i = 0; i < 6; ++i) {
            Key(lui, LUI_KEY_ENTER);
        }
        const std::vector<Request> logins = Drain();
        const Request *pLogin = First(logins, IVRA_MSG_USR_LOGIN);
        if (pLogin != nullptr) {
            Answer(lui, IVRA_MODULE_USER, bOtherType ? u16Other : pLogin->u16Type, pLogin->u16Seq, pu8Payload, uLen);
        }
    } else {
        /* the version screen without its text asks 0x701 */
        CIvraMenuBase *pVersion = lui.pVersion;
        lui.pFrame->EnterMenu(&pVersion, LUI_EVT_ENTER, nullptr);
        lui.pFrame->HandleEvents(LUI_BIT_DEFERRED);
        Settle(lui);
        const std::vector<Request> asks = Drain();
        const Request *pAsk = First(asks, IVRA_MSG_UPD_701);
        if (pAsk != nullptr) {
            Answer(lui, IVRA_MODULE_SYS_MAINTAIN, bOtherType ? u16Other : pAsk->u16Type, pAsk->u16Seq, pu8Payload,
                   uLen);
        }
        Key(lui, LUI_KEY_ESC);
    }

    /* the readers the other screens use on the same bytes */
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 0, static_cast<u16>(uLen));
    if (pstMsg != nullptr) {
        if (uLen != 0) {
            memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, uLen);
        }
        u8 au8Value[LUI_SIG_VALUE_MAX];
        (void)LUI_ParseSigQueryReply(pstMsg, u8Which, 0x1101, au8Value, sizeof(au8Value));
        pstMsg->u16MsgType = IVRA_MSG_EQ_GET_EQUIP_INFO;
        LuiEquipEntry astEntries[8];
        (void)LUI_ParseEquipInfoReply(pstMsg, astEntries, 8);
        (void)LUI_CountEquipInfoEntries(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    static const char *const s_apszTexts[] = {"C1", "C2", "C3"};
    (void)LUI_FindIdPairEntry(pu8Payload, static_cast<u16>(uLen), 1, 0x1101);
    (void)LUI_GetFormulaResult(pu8Payload, static_cast<u16>(uLen), s_apszTexts, 3, "C2");

    /* nothing waits into the next input */
    for (int i = 0; i < 30 && lui.pFrame->PendingCount() != 0; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
    }
    (void)Drain();
    return 0;
}
