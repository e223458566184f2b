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

/* A 6 x 12 font of the printable ASCII characters, every glyph one mark. */
std::vector<u8> Glyphs()
{
    std::vector<u8> v;
    for (u32 c = 0x20; c < 0x7F; ++c) {
        v.insert(v.end(), {0, 0, static_cast<u8>(c), 0x80});
        v.insert(v.end(), 11, 0);
    }
    return v;
}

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
const CfgItemDesc kItems[] = {
    {0x2001, kName, nullptr, nullptr, nullptr, 0, kUnit, "V1", CFG_TYPE_U8, 0, 1.0f, &kMin8, &kMax8, nullptr, "M1"},
    {0x2002, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S8, 0, 2.0f, &kMin8, &kMax8, "M2", nullptr},
    {0x2003, kName, nullptr, nullptr, nullptr, 0, kUnit, "V2", CFG_TYPE_U16, 0, 1.0f, &kMin16, &kMax16, nullptr, "M3"},
    {0x2004, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S16, 0, 0.5f, &kMin16, &kMax16, nullptr, nullptr},
    {0x2005, kName, nullptr, nullptr, nullptr, 0, kUnit, nullptr, CFG_TYPE_U32, 0, 1.0f, &kMin32, &kMax32, "M1", "M2"},
    {0x2006, kName, nullptr, kEnumTexts, "[ID0=0]/[ID9=1]", 1, nullptr, "V1", CFG_TYPE_ENUM, 0, 1.0f, nullptr, nullptr,
     nullptr, nullptr},
    {0x2007, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S32, 0, 1.0f, &kMin32, &kMax32, nullptr, "M3"},
    {0x2008, kName, nullptr, nullptr, nullptr, 0, kUnit, "V3", CFG_TYPE_FLOAT, 2, 0.01f, &kMinF, &kMaxF, "M1", "M3"},
    {0x2009, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TIME, 0, 0.0f, nullptr, nullptr, nullptr, nullptr},
    {0x200A, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_DATE, 0, 0.0f, nullptr, nullptr, nullptr, nullptr},
    {0x200B, kName, nullptr, nullptr, nullptr, 0, nullptr, "V2", CFG_TYPE_DATE_TIME, 0, 0.0f, nullptr, nullptr, nullptr,
     nullptr},
    {0x200C, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_MONTH_TIME, 0, 0.0f, nullptr, nullptr, nullptr,
     nullptr},
    {0x200D, kName, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0, 0.0f, nullptr, nullptr, nullptr, nullptr},
    {0x200E, kName, nullptr, nullptr, nullptr, 0, nullptr, "V3", CFG_TYPE_TEXT, 0, 0.0f, nullptr, &kTextSet, nullptr, nullptr},
};
constexpr u16 kSettings = sizeof(kItems) / sizeof(kItems[0]);
const CfgItemGroup kGroup = {{kType, CFG_LANGUAGES}, nullptr, kSettings, kItems, 0, nullptr, 0, nullptr};
const char *const kCommon3[] = {NINE("No Control Info.")};
const LuiTextRow kCommonTexts[] = {{3, kCommon3}};

struct Request {
    u16 u16Type;
    u16 u16Seq;
    std::vector<u8> payload;
};

struct Lui {
    CLuiFrame *pFrame = nullptr;
    u32 u32Task = 0;
    CIvraMenuBase *pParent = nullptr;   /* a plain node the menu returns to */
    LuiSigRef astByType[kSettings] = {};
    LuiSigRef astById[kSettings] = {};
    LuiSigList stByType = {};
    LuiSigList stById = {};
    std::vector<u8> font;
    LuiFontRow stFont = {};
};

/* A node that ignores everything, as the parent of the menu. */
class CQuiet : public CIvraMenuBase {
public:
    u16 OnEvent(u8, void *, CIvraMenuBase **) override { return 0; }
};

void Settle(Lui &lui)
{
    for (int i = 0; i < 8; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
}

void Key(Lui &lui, u8 u8Key, u32 u32Hold = 1)
{
    CIvraMenuBase *pCurrent = lui.pFrame->GetCurrentMenu();
    LuiKeyEvent stKey = {u8Key, u32Hold};
    if (pCurrent != nullptr) {
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
    }
    Settle(lui);
}

std::vector<Request> Drain()
{
    std::vector<Request> out;
    for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER}) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            out.push_back({pstMsg->u16MsgType, pstMsg->u16Sequence, std::vector<u8>(pu8, pu8 + pstMsg->u16PayloadLen)});
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
    return out;
}

void Answer(Lui &lui, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, u16Seq, static_cast<u16>(uLen));
    if (pstMsg == nullptr) {
        return;
    }
    if (uLen != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
    }
    if (IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return;
    }
    lui.pFrame->HandleEvents(LUI_BIT_MSG);
    Settle(lui);
}

void Put16(std::vector<u8> &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}

/* A sound answer: every signal asked for with a value of 8 bytes, every expression 1. */
std::vector<u8> SoundAnswer(const Request &r)
{
    std::vector<u8> b;
    const size_t n = (r.payload.size() >= 4) ? static_cast<size_t>(r.payload[2] | (r.payload[3] << 8)) : 0;
    if (r.u16Type == IVRA_MSG_EQ_QUERY_SIG) {
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, static_cast<u16>(n));
        for (size_t i = 0; i < n && 4 + 2 * i + 2 <= r.payload.size(); ++i) {
            b.insert(b.end(), r.payload.begin() + 4 + 2 * i, r.payload.begin() + 6 + 2 * i);
            Put16(b, 8);
            b.insert(b.end(), {15, 0, 0, 0, 'a', 'b', 0, 0});
        }
    } else if (r.u16Type == IVRA_MSG_EQ_EVAL_EXPR && r.payload.size() >= 4) {
        const u16 u16Exprs = static_cast<u16>(r.payload[0] | (r.payload[1] << 8));
        Put16(b, u16Exprs);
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
    u32 u32Idle = 0;
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("LUIFUZZ", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0) {
        return nullptr;
    }
    for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_USER}) {
        if (IVRA_MsgModuleReg(u16Module, u32Idle, 0x1, 64) != 0) {
            return nullptr;
        }
    }
    /* module 20 as the frame's start registers it, without the tree and its timers */
    if (IVRA_MsgModuleReg(IVRA_MODULE_LUI, u32Idle, LUI_BIT_MSG, LUI_QUEUE_DEPTH) != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_LUI, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const DrvKeyHook stKey = {KeyInit, KeyRead};
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    if (DRV_KeyAddHook(&stKey) != 0 || DRV_LcdAddHook(&stLcd) != 0 || pDisplay == nullptr || pFrame == nullptr ||
        pCfg == nullptr || pDisplay->Init() != 0 || pCfg->RegisterItem(&kGroup) != 0) {
        return nullptr;
    }
    s_lui.font = Glyphs();
    s_lui.stFont = {LUI_FONT_NARROW, 0, LUI_FONT_6X12, static_cast<u16>(s_lui.font.size() / 15), 0, s_lui.font.data()};
    static const LuiLanguageRow kLanguage[] = {{0, 1, LUI_FONT_6X12}};
    if (pDisplay->RegisterFont(&s_lui.stFont) != 0 || pDisplay->SetLanguageList(1, kLanguage) != 0 ||
        pDisplay->SetLanguage(0) != 0 || LUI_RegisterCommonTextTable(kCommonTexts, 1, 1) != 0) {
        return nullptr;
    }
    for (u16 i = 0; i < kSettings; ++i) {
        s_lui.astByType[i] = {0xFFFF, kType, kItems[i].u16SigId};
        s_lui.astById[i] = {kEquip, kType, kItems[i].u16SigId};
    }
    s_lui.stByType = {kSettings, s_lui.astByType, 0, 1};
    s_lui.stById = {kSettings, s_lui.astById, 0, 0};
    s_lui.pParent = new CQuiet;
    pFrame->SetTaskIdForTest(u32Idle);
    s_lui.u32Task = u32Idle;
    s_lui.pFrame = pFrame;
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

    CBarMenuSetSig *pMenu = new CBarMenuSetSig((u8Answer == 0) ? &lui.stByType : &lui.stById);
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
            Answer(lui, u16Step, pReq->u16Seq, pu8Payload, uLen);
        } else {
            const std::vector<u8> answer = SoundAnswer(*pReq);
            Answer(lui, u16Step, pReq->u16Seq, answer.data(), answer.size());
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
            Answer(lui, IVRA_MSG_EQ_SET_SIG, pSet->u16Seq, pu8Payload, uLen);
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
