/*
 * Fuzz target: the answers the sampled-value menu reads, as module 20 gets
 * them. Byte 0 picks the answer fuzzed: the equipment look-up (269) of a
 * list given by type and ordinal, the values (513), or the display
 * conditions' results (266) after sound values; byte 1's low bits the keys
 * pressed after it and its top bit a refresh. The rest is the payload. The
 * signals cover every data type the menu draws; the frame runs on an idle
 * task of the fuzzer, the LCD is a hook that reads every bitmap whole.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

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
#include "lui_menu_perfmg.h"
#include "lui_menu_sample.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

/* One glyph ('0') of 6 x 12: enough for the metrics and the drawing paths. */
const u8 kGlyphs[] = {0, 0, '0', 0x78, 0x84, 0x84, 0x84, 0x84, 0x84, 0x84, 0x84, 0x84, 0x78, 0, 0};
// The record is 3 bytes of code point and then one byte per row, 3 + 12 x 1 = 15 bytes. The glyph
// count of 1 has to match kGlyphs, as the look-up searches that many records.
const LuiFontRow kFont = {LUI_FONT_NARROW, 0, LUI_FONT_6X12, 1, 0, kGlyphs};
const LuiLanguageRow kLanguage[] = {{0, 1, LUI_FONT_6X12}};

constexpr u16 kType = 0x9003;
// Names and units use only '0', the one character kFont holds: DrawText gives up on a character
// without a glyph before it prints anything.
const char *const kName[CFG_LANGUAGES] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
const char *const kUnit[CFG_LANGUAGES] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
#define SAMPLE(id, unit, cond, type, decimals) {id, CFG_BITS(0, type), decimals, nullptr, kName, unit, cond, nullptr}
const CfgSampleItem kItems[] = {
    SAMPLE(0x1001, kUnit, nullptr, CFG_TYPE_U16, 0),
    SAMPLE(0x1002, kUnit, "C1", CFG_TYPE_FLOAT, 2),
    SAMPLE(0x1003, nullptr, "C2", CFG_TYPE_DATE_TIME, 0),
    SAMPLE(0x1004, nullptr, nullptr, CFG_TYPE_IPV4, 0),
    SAMPLE(0x1005, nullptr, "C1", CFG_TYPE_TEXT, 0),
    SAMPLE(0x1006, nullptr, nullptr, LUI_TYPE_SIGNAL_BARS, 0),
    SAMPLE(0x1007, nullptr, nullptr, CFG_TYPE_MONTH_TIME, 0),
    SAMPLE(0x1008, nullptr, nullptr, CFG_TYPE_RAW, 0),
};
#undef SAMPLE
// The 8 is the length of kItems and has to change with it.
const CfgTypeRecord kGroup = {kType, CFG_LANGUAGES, nullptr, nullptr, 8, kItems};
const LuiSigRef kByOrdinal[] = {{LUI_EQUIP_BY_ORDINAL, kType, 0x1001}, {LUI_EQUIP_BY_ORDINAL, kType, 0x1002},
                                {LUI_EQUIP_BY_ORDINAL, kType, 0x1003}};
// Equipment 7 is also the id SoundValues writes into its answer; the two have to stay equal for
// that answer to fit these signals.
const LuiSigRef kKnown[] = {{7, kType, 0x1001}, {7, kType, 0x1002}, {7, kType, 0x1003}, {7, kType, 0x1004},
                            {7, kType, 0x1005}, {7, kType, 0x1006}, {7, kType, 0x1007}, {7, kType, 0x1008}};
// The counts 3 and 8 are the lengths of the two arrays above.
const LuiSigList kOrdinalList = {3, kByOrdinal, 0, 1};
const LuiSigList kKnownList = {8, kKnown, 0, 0};

const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CMainMenuPerfmg::Create, nullptr},
    {-1, 0, nullptr, CMainMenuPerfmg::Create, nullptr},
};

std::vector<Request> Drain()
{
    static const u16 kModule = IVRA_MODULE_EQUIP_MANAGER;
    return luifuzz::Drain(&kModule, 1);
}

// Posts the answer and runs the frame as its task would: first the message, then the work that
// handling it may have deferred. When the post fails the frame is not run at all.
void Answer(CLuiFrame *pFrame, const Request &stReq, const u8 *pu8, size_t uLen)
{
    if (PostAnswer(stReq, pu8, uLen)) {
        pFrame->HandleEvents(LUI_BIT_MSG);
        pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
}

/* Values of four bytes for every signal of a 513 request {u16 equipment; u16 n; n x u16}. */
std::vector<u8> SoundValues(const Request &r)
{
    // The answer is a head of three u16 (0, equipment, count), then per signal its id, the length
    // 4 and the text "42" with two zero bytes. Two signals give 6 + 2 x 8 = 22 bytes.
    std::vector<u8> b;
    Put(b, 0, 2);
    Put(b, 7, 2);
    // A request too short for its own head counts as one without signals.
    const u16 u16Count = (r.payload.size() >= 4) ? static_cast<u16>(r.payload[2] | (r.payload[3] << 8)) : 0;
    Put(b, u16Count, 2);
    // The second condition stops at the last whole id when the request states more signals than it
    // carries.
    for (u16 i = 0; i < u16Count && 4u + 2u * i + 2u <= r.payload.size(); ++i) {
        b.insert(b.end(), r.payload.begin() + 4 + 2 * i, r.payload.begin() + 6 + 2 * i);
        Put(b, 4, 2);
        b.insert(b.end(), {'4', '2', 0, 0});
    }
    return b;
}

// Runs once per process. A null result makes the fuzzer skip its inputs, so a step that fails here
// shows up as runs that do nothing.
CLuiFrame *SetUp()
{
    u32 u32Idle = 0;
    // The order counts: the message manager comes before the module registration, which also needs
    // the id of the idle task just created.
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("LUIFUZZ", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Idle, 0x1, 64) != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_LUI, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const DrvKeyHook stKey = {KeyInit, KeyRead};
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    // The hooks come first because Init already talks to the LCD driver. Font and languages come
    // after Init, which starts with a reset that clears both.
    if (DRV_KeyAddHook(&stKey) != 0 || DRV_LcdAddHook(&stLcd) != 0 || pDisplay == nullptr || pFrame == nullptr ||
        pCfg == nullptr || pDisplay->Init() != 0 || pDisplay->RegisterFont(&kFont) != 0 ||
        pDisplay->SetLanguageList(1, kLanguage) != 0 || pDisplay->SetLanguage(0) != 0 ||
        pCfg->RegisterItem(&kGroup) != 0) {
        return nullptr;
    }
    // The frame gets its task and its menu tree before TaskInit, which starts it on them.
    pFrame->SetTaskIdForTest(u32Idle);
    pFrame->SetTreeForTest(kTree, 2);
    if (pFrame->TaskInit() != 0) {
        return nullptr;
    }
    pFrame->HandleEvents(LUI_BIT_DEFERRED);
    return pFrame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CLuiFrame *s_pFrame = SetUp();
    if (s_pFrame == nullptr || uSize < 2 || uSize - 2 > 0x2000u) {
        return 0;
    }
    const u8 u8Which = static_cast<u8>(pData[0] % 3);
    const u8 u8Keys = pData[1];
    const u8 *pu8Payload = pData + 2;
    const size_t uLen = uSize - 2;

    // The menu lives on the stack for this one input, so the frame has to leave it again before
    // the function returns.
    CBarMenuSample menu((u8Which == 0) ? &kOrdinalList : &kKnownList);
    menu.SetParent(s_pFrame->GetRootMenu());
    CIvraMenuBase *pMenu = &menu;
    s_pFrame->EnterMenu(&pMenu, LUI_EVT_ENTER, nullptr);
    s_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    std::vector<Request> sent = Drain();
    // For choice 2 the first request is answered with sound values, so that the request drained
    // next is the one that gets the fuzzed payload. Choices 0 and 1 fuzz the first request itself.
    if (!sent.empty() && u8Which == 2) {
        const std::vector<u8> values = SoundValues(sent[0]);
        Answer(s_pFrame, sent[0], values.data(), values.size());
        sent = Drain();
    }
    if (!sent.empty()) {
        Answer(s_pFrame, sent[0], pu8Payload, uLen);
    }
    // Bits 0 to 3 give one key each, lowest first: 0x05 presses Down, Up, Down, Up.
    for (u8 i = 0; i < 4; ++i) {
        LuiKeyEvent stKey = {static_cast<u8>(((u8Keys >> i) & 1u) != 0 ? LUI_KEY_DOWN : LUI_KEY_UP), 1};
        // The answer or a key may have made the frame change menus; keys go to this one only while
        // it is current.
        if (s_pFrame->GetCurrentMenu() == &menu) {
            (void)menu.OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        }
    }
    if ((u8Keys & 0x80u) != 0) {
        // Enough ticks to make the menu's refresh due; the request it then sends gets the same
        // payload a second time.
        for (int i = 0; i < LUI_SAMPLE_REFRESH_TICKS; ++i) {
            s_pFrame->HandleEvents(LUI_BIT_TICK);
        }
        sent = Drain();
        if (!sent.empty()) {
            Answer(s_pFrame, sent[0], pu8Payload, uLen);
        }
    }
    // Going back to the root takes the frame off the local menu, which is destroyed at the return.
    // Without this the frame would keep a pointer to a dead object for the next input.
    CIvraMenuBase *pRoot = s_pFrame->GetRootMenu();
    s_pFrame->EnterMenu(&pRoot, LUI_EVT_LEAVE, nullptr);
    (void)Drain();
    return 0;
}
