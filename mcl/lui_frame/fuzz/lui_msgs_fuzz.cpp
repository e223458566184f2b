/*
 * Fuzz target: the messages to the LCD module (20) as its task takes them
 * from its queue, and the readers of the replies its menus ask for.
 * Byte 0 picks the type (the reports, the factory keys and key mode, the
 * kick-out of a user, the replies to the queries of signals, of setting a
 * signal and of the alarm count, and one nobody asked for); byte 1 the
 * sender; byte 2 whether a request of the current menu waits first (its
 * sequence then goes to the message); the rest is the payload. The frame
 * runs on a test task with a small tree of plain lists and no keypad.
 */
#include <stddef.h>
#include <string.h>

#include <initializer_list>

#include "drv_key.h"
#include "drv_lcd.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_frame.h"
#include "lui_menu_plain.h"
#include "lui_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

i32 KeyInit() { return 0; }
i32 KeyRead() { return 0; }
i32 LcdInit(u16) { return 0; }
i32 LcdCtl(u16, u8 u8Cmd, u32 *pu32Arg)
{
    if (u8Cmd == DRV_LCD_SIZE && pu32Arg != nullptr) {
        *pu32Arg = 0x00300080u;
    }
    return 0;
}
i32 LcdPrint(u16, u16, u16, u16, u16, const u8 *) { return 0; }
i32 LcdRead(u16, u8 *, u32) { return 0; }

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

CIvraMenuBase *NewPlain(const void *pParam) { return CLuiMenuPlainList::Create(pParam); }

/* root 0, the running screen 1 under it, 2 and 3 under 1, the background 4 */
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, NewPlain, nullptr},
    {0, 0, nullptr, NewPlain, nullptr},
    {1, 0, nullptr, NewPlain, nullptr},
    {1, 0, nullptr, NewPlain, nullptr},
    {-1, 0, nullptr, NewPlain, nullptr},
};

CLuiFrame *SetUp()
{
    u32 u32Idle = 0;
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("LUIFUZZ", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0) {
        return nullptr;
    }
    for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
        if (IVRA_MsgModuleReg(u16Module, u32Idle, 0x1, 64) != 0) {
            return nullptr;
        }
    }
    IVRA_LogControl(IVRA_MODULE_LUI, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const DrvKeyHook stKey = {KeyInit, KeyRead};
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (DRV_KeyAddHook(&stKey) != 0 || DRV_LcdAddHook(&stLcd) != 0 || pFrame == nullptr) {
        return nullptr;
    }
    pFrame->SetTaskIdForTest(u32Idle);
    pFrame->SetTreeForTest(kTree, sizeof(kTree) / sizeof(kTree[0]));
    return pFrame->TaskInit() == 0 ? pFrame : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CLuiFrame *s_pFrame = SetUp();
    if (s_pFrame == nullptr || uSize < 3 || uSize - 3 > 0x2000u) {
        return 0;
    }
    static const u16 s_au16Types[] = {IVRA_MSG_ALM_REPORT,    IVRA_MSG_EQ_IO_STATUS, IVRA_MSG_EQ_SIG_REPORT,
                                      IVRA_MSG_DEBUG_KEY_MODE, IVRA_MSG_DEBUG_KEY,    IVRA_MSG_USR_KICKED_OUT,
                                      IVRA_MSG_EQ_QUERY_SIG,   IVRA_MSG_EQ_SET_SIG,   IVRA_MSG_ALM_GET_COUNTS,
                                      0x7777};
    static const u16 s_au16Senders[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER,
                                        IVRA_MODULE_ATE, IVRA_MODULE_WEB, IVRA_MODULE_LUI};
    const u16 u16Type = s_au16Types[pData[0] % (sizeof(s_au16Types) / sizeof(s_au16Types[0]))];
    const u16 u16Src = s_au16Senders[pData[1] % (sizeof(s_au16Senders) / sizeof(s_au16Senders[0]))];
    u16 u16Seq = static_cast<u16>(pData[2] << 8);
    if ((pData[2] & 1) != 0) {
        MsgHead *pstAsk = s_pFrame->AllocMsg(IVRA_MSG_EQ_QUERY_SIG, 0);
        if (pstAsk != nullptr) {
            u16Seq = pstAsk->u16Sequence;
            (void)s_pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstAsk, static_cast<u16>((pData[2] >> 1) & 1));
        }
    }
    const u16 u16Len = static_cast<u16>(uSize - 3);
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, u16Len);
    if (pstMsg == nullptr) {
        return 0;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pData + 3, u16Len);
    }
    /* the readers a menu uses on a reply */
    u8 au8Value[LUI_SIG_VALUE_MAX];
    u16 u16Out = 0;
    (void)LUI_FindReplyEntry(IVRA_MsgPayload(pstMsg), u16Len, static_cast<u16>(pData[0] | (pData[1] << 8)));
    (void)LUI_ParseSigQueryReply(pstMsg, pData[1], pData[2], au8Value, sizeof(au8Value));
    (void)LUI_ParseSetSigReply(pstMsg, pData[1], pData[2], &u16Out);
    (void)LUI_ParseAlarmCountReply(u16Type, pData[1], pstMsg, &u16Out);
    if (IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return 0;
    }
    s_pFrame->HandleEvents(LUI_BIT_MSG);
    /* nothing waits into the next input: the frame's own requests time out */
    for (int i = 0; i < 12 && s_pFrame->PendingCount() != 0; ++i) {
        s_pFrame->HandleEvents(LUI_BIT_TICK);
    }
    MsgHead *pstOut = nullptr;
    for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
        while (IVRA_MsgRecv(u16Module, &pstOut, 0) == 0 && pstOut != nullptr) {
            IVRA_MsgFree(pstOut);
            pstOut = nullptr;
        }
    }
    return 0;
}
