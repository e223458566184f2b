/*
 * Fuzz target: the debug queue server's requests as task "FaultMgr" polls
 * them from the unit's SysV queue, and module 1's answers to the questions
 * it asks on a console's behalf. An input is a run of steps {u8 op; ...}:
 *   op 0: a request {u8 type pick; 12 body bytes} (types 1, 3, ..., 13);
 *   op 1: any message {u8 type; u8 length; bytes}: replies, unknown types
 *         and messages of a request type longer than a request;
 *   op 2: an answer of module 1 {u8 kind; u8 sequence pick; u8 length;
 *         bytes} to the pending question (or to another sequence);
 *   op 3: {u8 n}: n polls go by without an answer.
 * After each step the server polls until the queue holds no request; after
 * the input the queue and module 1's queue are emptied and the question
 * ages out, so each input starts from an idle server. The queue is removed
 * when the run ends.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <sys/ipc.h>
#include <sys/msg.h>

#include "fault_debugging.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

int g_iQueue = -1;

void RemoveQueue()
{
    if (g_iQueue >= 0) {
        (void)msgctl(g_iQueue, IPC_RMID, nullptr);
        g_iQueue = -1;
    }
}

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CDebugging *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_FAULT, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    /* module 1 stands in on an idle task: the server's questions wait in its queue */
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Task, 0x1, 64) != 0) {
        return nullptr;
    }
    CDebugging *pServer = CDebugging::GetInstance();
    (void)pServer->Poll(0);   /* makes the queue */
    g_iQueue = pServer->GetQueueId();
    if (g_iQueue < 0) {
        return nullptr;
    }
    atexit(RemoveQueue);
    return pServer;
}

void Serve(CDebugging *pServer)
{
    for (int i = 0; i < 64 && pServer->Poll(0) >= 0; ++i) {
        pServer->Dispatch();
    }
}

struct AnyMsg {
    long lType;
    u8 au8Data[DEBUG_REPLY_LEN + 64];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CDebugging *s_pServer = SetUp();
    if (s_pServer == nullptr) {
        return 0;
    }
    static AnyMsg s_msg;
    size_t uAt = 0;
    for (int iStep = 0; iStep < 16 && uAt < uSize; ++iStep) {
        const u8 u8Op = pData[uAt++] % 4;
        if (u8Op == 0 && uSize - uAt >= 1 + DEBUG_REQ_LEN) {
            s_msg.lType = 1 + 2 * (pData[uAt] % 7);
            memcpy(s_msg.au8Data, pData + uAt + 1, DEBUG_REQ_LEN);
            uAt += 1 + DEBUG_REQ_LEN;
            (void)msgsnd(g_iQueue, &s_msg, DEBUG_REQ_LEN, IPC_NOWAIT);
        } else if (u8Op == 1 && uSize - uAt >= 2) {
            s_msg.lType = (pData[uAt] == 0) ? 1 : pData[uAt];
            size_t uLen = pData[uAt + 1] * 16u + (pData[uAt + 1] & 0xFu);
            uAt += 2;
            if (uLen > sizeof(s_msg.au8Data)) {
                uLen = sizeof(s_msg.au8Data);
            }
            const size_t uGiven = (uSize - uAt < uLen) ? uSize - uAt : uLen;
            memset(s_msg.au8Data, 0, uLen);
            memcpy(s_msg.au8Data, pData + uAt, uGiven);
            uAt += uGiven;
            (void)msgsnd(g_iQueue, &s_msg, uLen, IPC_NOWAIT);
        } else if (u8Op == 2 && uSize - uAt >= 3) {
            static const u16 s_au16Kinds[3] = {IVRA_MSG_EQ_GET_TYPE_EQUIPS, IVRA_MSG_EQ_GET_EQUIP_INFO,
                                               IVRA_MSG_EQ_QUERY_SIG};
            const u16 u16Kind = s_au16Kinds[pData[uAt] % 3];
            const u16 u16Seq = (pData[uAt + 1] & 1) ? s_pServer->GetSequence() : pData[uAt + 1];
            const u16 u16Len = static_cast<u16>((uSize - uAt - 3 < pData[uAt + 2] * 4u) ? uSize - uAt - 3
                                                                                        : pData[uAt + 2] * 4u);
            MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Kind, u16Seq, u16Len);
            uAt += 3;
            if (pstAnswer != nullptr) {
                if (u16Len != 0) {
                    memcpy(IVRA_MsgPayload(pstAnswer), pData + uAt, u16Len);
                }
                if (u16Kind == IVRA_MSG_EQ_QUERY_SIG) {
                    s_pServer->OnSigValueAnswer(pstAnswer);
                } else {
                    s_pServer->OnEquipAnswer(pstAnswer);
                }
                IVRA_MsgFree(pstAnswer);
            }
            uAt += u16Len;
        } else if (u8Op == 3 && uAt < uSize) {
            for (u8 i = 0; i < pData[uAt]; ++i) {
                s_pServer->AgePending();
            }
            ++uAt;
        } else {
            break;
        }
        Serve(s_pServer);
    }
    for (u32 i = 0; i < DEBUG_PENDING_POLLS && s_pServer->HasPending(); ++i) {
        s_pServer->AgePending();
    }
    while (msgrcv(g_iQueue, &s_msg, sizeof(s_msg.au8Data), 0, IPC_NOWAIT | MSG_NOERROR) >= 0) {
    }
    MsgHead *pstQ = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstQ, 0) == 0) {
        IVRA_MsgFree(pstQ);
    }
    return 0;
}
