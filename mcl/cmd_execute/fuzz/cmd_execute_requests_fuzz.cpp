/*
 * Fuzz target: the requests to the command executor (0x0E01 commands,
 * 0x0E02 state queries) as its main task handles them. An input is a run of
 * messages {u8 selector; u8 length; bytes}: bit 0 of the selector picks the
 * type. The executor runs with its tasks, so stored commands are also run
 * (a kind-3 command's paths stay confined, a kind-2 export reads the board's
 * empty record folders); the answers to module 21 are dropped.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_cmd_execute.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_WEB;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 64) != 0) {
        return false;
    }
    const CmdExecuteCfg stCfg = {16, 4096, nullptr};
    return CmdExecute_Init(&stCfg) == 0;
}

void Drain()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPeer, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady) {
        return 0;
    }
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u8 u8Selector = stRec.pu8Head[0];
        const u16 u16Type = ((u8Selector & 1) == 0) ? IVRA_MSG_CMD_EXEC : IVRA_MSG_CMD_QUERY;
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, u8Selector, static_cast<u16>(stRec.uLen));
        if (pstMsg == nullptr) {
            break;
        }
        memcpy(IVRA_MsgPayload(pstMsg), stRec.pu8Data, stRec.uLen);
        (void)CmdExecute_ProcessMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        Drain();
    }
    return 0;
}
