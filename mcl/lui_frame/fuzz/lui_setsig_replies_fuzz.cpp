/*
 * Fuzz target: the answers the LCD's settings menu takes, as module 20 gets
 * them. Byte 0 picks the answer that is fuzzed: the equipment look-up (269,
 * for a menu whose equipment is found by type), the values (513), the
 * display conditions and limits (266, after sound values) or the set (514,
 * after a step of the setting chosen by byte 1). The rest is the payload.
 * After it the menu gets Up, Enter, Up, Down, Enter and ticks, so that what
 * it kept from the answer is drawn, stepped and sent again. The settings
 * cover every data type the menu knows, each with a condition or a limit
 * expression. The frame runs on an idle task of the fuzzer; the LCD is a
 * hook that reads every bitmap whole.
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
#include "lui_menu_base.h"
#include "lui_menu_setsig.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

#define NINE(t) t, t, t, t, t, t, t, t, t
constexpr u16 kType = 0x9301;
constexpr u16 kEquip = 5;
const char *const kName[] = {NINE("Setting")};
const char *const kUnit[] = {NINE("V")};
const char *const kEnumTexts[] = {NINE("Off"), NINE("On")};
const u32 kMin32 = 10, kMax32 = 20;
const u16 kMin16 = 10, kMax16 = 20;
const u8 kMin8 = 10, kMax8 = 20;
const float kMinF = 1.0f, kMaxF = 9.0f;
const u16 kTextSet = 0;
const char *const kEnumMap = "[ID0=0]/[ID9=1]";
/* {id, unit, condition, data type, decimals, enumMap, minimum, maximum, minimum and maximum expressions} */
#define SETTING(id, unit, cond, type, decimals, enumMap, min, max, minExpr, maxExpr) \
    {id, CFG_BITS(0, type), decimals, nullptr, kName, unit, cond, enumMap, min, max, minExpr, maxExpr, nullptr}
const CfgSettingItem kItems[] = {
    SETTING(0x2001, kUnit, "V1", CFG_TYPE_U8, 0, nullptr, &kMin8, &kMax8, nullptr, "M1"),
    SETTING(0x2002, nullptr, nullptr, CFG_TYPE_S8, 0, nullptr, &kMin8, &kMax8, "M2", nullptr),
    SETTING(0x2003, kUnit, "V2", CFG_TYPE_U16, 0, nullptr, &kMin16, &kMax16, nullptr, "M3"),
    SETTING(0x2004, nullptr, nullptr, CFG_TYPE_S16, 0, nullptr, &kMin16, &kMax16, nullptr, nullptr),
    SETTING(0x2005, kUnit, nullptr, CFG_TYPE_U32, 0, nullptr, &kMin32, &kMax32, "M1", "M2"),
    SETTING(0x2006, nullptr, "V1", CFG_TYPE_ENUM, 0, &kEnumMap, nullptr, nullptr, nullptr, nullptr),
    SETTING(0x2007, nullptr, nullptr, CFG_TYPE_S32, 0, nullptr, &kMin32, &kMax32, nullptr, "M3"),
    SETTING(0x2008, kUnit, "V3", CFG_TYPE_FLOAT, 2, nullptr, &kMinF, &kMaxF, "M1", "M3"),
    SETTING(0x2009, nullptr, nullptr, CFG_TYPE_TIME, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(0x200A, nullptr, nullptr, CFG_TYPE_DATE, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(0x200B, nullptr, "V2", CFG_TYPE_DATE_TIME, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(0x200C, nullptr, nullptr, CFG_TYPE_MONTH_TIME, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(0x200D, nullptr, nullptr, CFG_TYPE_IPV4, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(0x200E, nullptr, "V3", CFG_TYPE_TEXT, 0, nullptr, nullptr, &kTextSet, nullptr, nullptr),
};
#undef SETTING
/* the steps of the resolutions that are not 10 to the minus decimals */
const CfgStepEntry kSteps[] = {{0x2002, 2.0f}, {0x2004, 0.5f}};
constexpr u16 kSettings = sizeof(kItems) / sizeof(kItems[0]);
const CfgTypeRecord kGroup = {kType,   CFG_LANGUAGES, nullptr, kEnumTexts, 0, nullptr, kSettings, kItems, 0,
                              nullptr, 0,             nullptr, 0,          nullptr, 2, kSteps};
const char *const kCommon3[] = {NINE("No Control Info.")};
const LuiTextRow kCommonTexts[] = {{3, kCommon3}};

/* The signal lists of the menu: every setting by type (the menu finds the equipment) or by id. */
struct Lists {
    LuiSigRef astByType[kSettings] = {};
    LuiSigRef astById[kSettings] = {};
    LuiSigList stByType = {};
    LuiSigList stById = {};
};
Lists g_stLists;
constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER};

/* A node that ignores everything, as the parent of the menu. */
class CQuiet : public CIvraMenuBase {
public:
    u16 OnEvent(u8, void *, CIvraMenuBase **) override { return 0; }
};

std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

/* A sound answer: every signal asked for with a value of 8 bytes, every expression 1. */
std::vector<u8> SoundAnswer(const Request &r)
{
    std::vector<u8> b;
    const size_t n = (r.payload.size() >= 4) ? static_cast<size_t>(r.payload[2] | (r.payload[3] << 8)) : 0;
    if (r.u16Type == IVRA_MSG_EQ_QUERY_SIG) {
        Put(b, 0, 2);
        Put(b, 0, 2);
        Put(b, static_cast<u16>(n), 2);
        for (size_t i = 0; i < n && 4 + 2 * i + 2 <= r.payload.size(); ++i) {
            b.insert(b.end(), r.payload.begin() + 4 + 2 * i, r.payload.begin() + 6 + 2 * i);
            Put(b, 8, 2);
            b.insert(b.end(), {15, 0, 0, 0, 'a', 'b', 0, 0});
        }
    } else if (r.u16Type == IVRA_MSG_EQ_EVAL_EXPR && r.payload.size() >= 4) {
        const u16 u16Exprs = static_cast<u16>(r.payload[0] | (r.payload[1] << 8));
        Put(b, u16Exprs, 2);
        b.insert(b.end(), r.payload.begin() + 2, r.payload.begin() + 4);
        for (u16 i = 0; i < u16Exprs; ++i) {
            b.insert(b.end(), {0, 0, 3, 0, 15, 0, 0, 0});
        }
    } else if (r.u16Type == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        b = {0, 0, 0, 0, 1, 0, static_cast<u8>(kType), static_cast<u8>(kType >> 8), 1, 0, kEquip, 0, 1, 0};
        b.insert(b.end(), 20, 'E');
    }
    return b;
}

const Request *First(const std::vector<Request> &sent, u16 u16Type)
{
    for (const Request &r : sent) {
        if (r.u16Type == u16Type) {
            return &r;
        }
    }
    return nullptr;
}

Lui *SetUp()
{
    static Lui s_lui;
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (!StartLui(&s_lui, kModules, sizeof(kModules) / sizeof(kModules[0])) || pCfg == nullptr ||
        pCfg->RegisterItem(&kGroup) != 0 || LUI_RegisterCommonTextTable(kCommonTexts, 1, 1) != 0) {
        return nullptr;
    }
    for (u16 i = 0; i < kSettings; ++i) {
        g_stLists.astByType[i] = {0xFFFF, kType, kItems[i].u16SigId};
        g_stLists.astById[i] = {kEquip, kType, kItems[i].u16SigId};
    }
    g_stLists.stByType = {kSettings, g_stLists.astByType, 0, 1};
    g_stLists.stById = {kSettings, g_stLists.astById, 0, 0};
    s_lui.pParent = new CQuiet;
    return &s_lui;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Lui *s_pLui = SetUp();
    if (s_pLui == nullptr || uSize < 2 || uSize - 2 > 0x2000u) {
        return 0;
    }
    Lui &lui = *s_pLui;
    const u8 u8Answer = static_cast<u8>(pData[0] % 4);
    const u8 u8Setting = static_cast<u8>(pData[1] % kSettings);
    const u8 *pu8Payload = pData + 2;
    const size_t uLen = uSize - 2;

    CBarMenuSetSig *pMenu = new CBarMenuSetSig((u8Answer == 0) ? &g_stLists.stByType : &g_stLists.stById);
    pMenu->SetParent(lui.pParent);
    CIvraMenuBase *pEnter = pMenu;
    lui.pFrame->EnterMenu(&pEnter, LUI_EVT_ENTER, nullptr);
    Settle(lui);

    /* the sound conversation up to the answer that is fuzzed */
    const u16 au16Steps[] = {IVRA_MSG_EQ_GET_EQUIP_INFO, IVRA_MSG_EQ_QUERY_SIG, IVRA_MSG_EQ_EVAL_EXPR};
    std::vector<Request> sent = Drain();
    for (u16 u16Step : au16Steps) {
        const Request *pReq = First(sent, u16Step);
        if (pReq == nullptr) {
            continue;
        }
        const Request stReq = *pReq;
        pReq = &stReq;
        const bool bFuzzed = (u8Answer == 0 && u16Step == IVRA_MSG_EQ_GET_EQUIP_INFO) ||
                             (u8Answer == 1 && u16Step == IVRA_MSG_EQ_QUERY_SIG) ||
                             (u8Answer == 2 && u16Step == IVRA_MSG_EQ_EVAL_EXPR);
        if (bFuzzed) {
            Answer(lui, *pReq, pu8Payload, uLen);
        } else {
            const std::vector<u8> answer = SoundAnswer(*pReq);
            Answer(lui, *pReq, answer.data(), answer.size());
        }
        sent = Drain();
    }
    for (u8 i = 0; i < u8Setting; ++i) {
        Key(lui, LUI_KEY_DOWN);
    }
    if (u8Answer == 3) {
        Key(lui, LUI_KEY_ENTER);
        Key(lui, LUI_KEY_UP, 1500);
        for (int i = 0; i < 4 && pMenu->GetState() != 5; ++i) {
            Key(lui, LUI_KEY_ENTER);
        }
        sent = Drain();
        const Request *pSet = First(sent, IVRA_MSG_EQ_SET_SIG);
        if (pSet != nullptr) {
            Answer(lui, *pSet, pu8Payload, uLen);
        }
    }
    /* what the menu kept, drawn, stepped and refreshed */
    for (u8 u8Key : {LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_UP, LUI_KEY_DOWN, LUI_KEY_ESC, LUI_KEY_DOWN}) {
        Key(lui, u8Key);
    }
    for (int i = 0; i < 12; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_TICK);
    }
    (void)Drain();

    CIvraMenuBase *pParent = lui.pParent;
    lui.pFrame->EnterMenu(&pParent, LUI_EVT_LEAVE, nullptr);
    lui.pFrame->ResetForTest();   /* the next input starts without pending requests or time-outs */
    lui.pFrame->SetTaskIdForTest(lui.u32Task);
    delete pMenu;
    (void)Drain();
    return 0;
}
