/*
 * Fuzz target: a tester's byte stream through the connection's frame
 * reader and the command dispatch, with internal answers between the
 * frames. The input is a list of steps; a step's first byte picks:
 *  - below 0xC0: the next (byte & 0x3F) + 1 bytes of the stream, handed to
 *    the reader as a socket read would (no more than it asks for); each
 *    whole frame is dispatched;
 *  - 0xC0 and above: an internal answer {u8 answer row; u8 sequence kind
 *    (0 the awaited one, else the byte itself); u8 length; bytes}, handed
 *    to the answer dispatch as the task takes it from its queue.
 * Replies are dropped; the managers are stand-in queues emptied after each
 * input; the restart of 0x1A is a no-op. The target runs in a network of
 * its own that reaches nothing (0x22 opens the drivers' port 4005 there).
 */
#include <stddef.h>
#include <string.h>

#include "ate_app.h"
#include "ate_frame.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_PERFORMANCE, IVRA_MODULE_TIME,
                      IVRA_MODULE_PORT_MANAGER, IVRA_MODULE_LUI, IVRA_MODULE_PORT_YDN1};
const u16 kAnswerTypes[] = {
    IVRA_MSG_PERF_QUERY_RANGE, IVRA_MSG_PERF_GET_RECORDS, IVRA_MSG_EQ_SET_SIG, IVRA_MSG_EQ_QUERY_SIG,
    IVRA_MSG_ALM_GET_ACTIVE, IVRA_MSG_ALM_GET_COUNTS, IVRA_MSG_ALM_QUERY, IVRA_MSG_EQ_GET_TYPE_LIST,
    IVRA_MSG_EQ_GET_TYPE_EQUIPS, IVRA_MSG_EQ_GET_EQUIP_LIST, IVRA_MSG_ALM_DELETE_HISTORY, IVRA_MSG_EQ_EQUIP_CHANGE,
    IVRA_MSG_EQ_SET_ALARM_PARAM, IVRA_MSG_EQ_GET_ALARM_PARAM, IVRA_MSG_EQ_SET_ALARM_ENABLE,
    IVRA_MSG_EQ_GET_ALARM_ENABLE, IVRA_MSG_EQ_PLUGIN_READ_FILE, IVRA_MSG_TIME_SET, IVRA_MSG_PORT_GET_INFO,
    IVRA_MSG_PORT_SET_COM_MODE, IVRA_MSG_PORT_SET_PROTOCOL, IVRA_MSG_PORT_SET_LINK, IVRA_MSG_EQ_RESTORE_DEFAULT,
};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

u32 DropReply(void *, const AteFrame *pstFrame, u32)
{
    /* a reply never claims more than a frame holds */
    if (pstFrame->u16Len > ATE_FRAME_DATA_MAX) {
        __builtin_trap();
    }
    return 1;
}

u16 NoRestart(u16, const char *) { return 0; }

u32 g_u32Handle = 0;

bool SetUp()
{
    if (!zevfuzz::LeaveHostNetwork() || !zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 ||
        IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_ATE, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kPeers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    return QTA_HandleInitialize("Ate fuzz", &g_u32Handle) == QTA_OK;
}

void DrainPeers()
{
    for (u16 u16Module : kPeers) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady) {
        return 0;
    }
    static AteAppLayer s_stCtx;
    static CAteNetAdapter s_adapter;
    static AteFrameReader s_stReader;
    static AteFrame s_stFrame;
    memset(&s_stCtx, 0, sizeof(s_stCtx));
    s_stCtx.pfnSendHook = DropReply;
    s_stCtx.pfnRestore = NoRestart;
    (void)AteApp_Init(&s_stCtx, &s_adapter, g_u32Handle);
    AteReader_Reset(&s_stReader);
    zevfuzz::FuzzRecords steps(pData, uSize);
    zevfuzz::FuzzRecord stAnswer;
    const u8 *pu8Step = nullptr;
    u32 u32Ms = 0;
    while (steps.Take(1, &pu8Step) == 1) {
        if (*pu8Step < 0xC0) {
            const u8 *pu8 = nullptr;
            size_t uCount = steps.Take((*pu8Step & 0x3Fu) + 1u, &pu8);
            u32Ms += 100;
            while (uCount > 0) {
                const u32 u32Wanted = AteReader_Wanted(&s_stReader);
                const u32 u32Take = (uCount < u32Wanted) ? static_cast<u32>(uCount) : u32Wanted;
                const AteReadResult eResult = AteReader_Feed(&s_stReader, pu8, u32Take, u32Ms, &s_stFrame);
                pu8 += u32Take;
                uCount -= u32Take;
                if (eResult == ATE_READ_FRAME) {
                    AteApp_HandleFrame(&s_stCtx, &s_stFrame, 1);
                }
            }
            continue;
        }
        if (!steps.Next(&stAnswer, 2)) {
            break;
        }
        const u16 u16Type = kAnswerTypes[stAnswer.pu8Head[0] % (sizeof(kAnswerTypes) / sizeof(kAnswerTypes[0]))];
        const u16 u16Seq = (stAnswer.pu8Head[1] == 0) ? s_stCtx.u16WaitSeq : stAnswer.pu8Head[1];
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, u16Seq, static_cast<u16>(stAnswer.uLen));
        if (pstMsg == nullptr) {
            break;
        }
        if (stAnswer.uLen != 0) {
            memcpy(IVRA_MsgPayload(pstMsg), stAnswer.pu8Data, stAnswer.uLen);
        }
        AteApp_DispatchAnswer(&s_stCtx, AteApp_AnswerCode(u16Type, u16Seq), pstMsg);
        IVRA_MsgFree(pstMsg);
        DrainPeers();
    }
    DrainPeers();
    return 0;
}
