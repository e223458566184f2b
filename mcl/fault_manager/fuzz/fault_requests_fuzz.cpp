/*
 * Fuzz target: the fault manager's requests (0x0A01 one-click export, 0x0A02
 * one-path, 0x0A04 health, 0x0A06 export size, 0x0A07 export, 0x0A08 export
 * query) and the command executor's answers to the export (0x0E01, 0x0E02),
 * as task "FaultMgr" dispatches them, with the export's one-second step after
 * each message. An input is a run of messages {u8 selector; u8 length; bytes}:
 * the selector's low 3 bits pick the type; with bit 3 an answer of module 41
 * carries the sequence of the manager's last command, as a real one would.
 * The product's exportable files are on the board; after the input the
 * export is stepped until it is over and the one-click archives are removed,
 * so each input starts from an idle export on the same board.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_WEB;
const char *const kExportable[2] = {"/mnt/log/usrmg_user_c02_log.ivra", "/mnt/log/alarm_log_file.log"};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CFaultManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_FAULT, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 64) != 0 ||
        IVRA_MsgModuleReg(IVRA_MODULE_CMD_EXECUTE, u32Task, 0x2, 64) != 0) {
        return nullptr;
    }
    static const u8 s_au8Log[] = "2030-06-01 12:00:00 user admin logged in\n";
    for (const char *pszFile : kExportable) {
        zevfuzz::PutBoardFile(pszFile, s_au8Log, sizeof(s_au8Log) - 1);
    }
    CFaultManager *pFault = CFaultManager::GetInstance();
    if (pFault != nullptr) {
        pFault->SetExtraExportFiles(kExportable, 2);
    }
    return pFault;
}

/* Drops the answers to the peer; the sequence of the last command to module 41. */
u16 Drain(u16 u16LastCmdSeq)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPeer, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_CMD_EXECUTE, &pstMsg, 0) == 0) {
        u16LastCmdSeq = pstMsg->u16Sequence;
        IVRA_MsgFree(pstMsg);
    }
    return u16LastCmdSeq;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CFaultManager *s_pFault = SetUp();
    if (s_pFault == nullptr) {
        return 0;
    }
    static const u16 s_au16Types[8] = {
        IVRA_MSG_FAULT_ONECLICK_EXPORT, IVRA_MSG_FAULT_ONEPATH, IVRA_MSG_FAULT_HEALTH_QUERY, IVRA_MSG_FAULT_GET_STAT,
        IVRA_MSG_FAULT_EXPORT,          IVRA_MSG_FAULT_QUERY,   IVRA_MSG_CMD_EXEC,           IVRA_MSG_CMD_QUERY,
    };
    static u16 s_u16CmdSeq = 0;
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    for (int iMsg = 0; iMsg < 16 && records.Next(&stRec, 1); ++iMsg) {
        const u8 u8Sel = stRec.pu8Head[0];
        const u16 u16Type = s_au16Types[u8Sel & 0x7u];
        const bool bCmdAnswer = u16Type == IVRA_MSG_CMD_EXEC || u16Type == IVRA_MSG_CMD_QUERY;
        const u16 u16Src = bCmdAnswer ? IVRA_MODULE_CMD_EXECUTE : kPeer;
        const u16 u16Seq = ((u8Sel & 0x8u) != 0) ? s_u16CmdSeq : static_cast<u16>(u8Sel >> 4);
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(stRec.uLen));
        if (pstMsg == nullptr) {
            break;
        }
        if (stRec.uLen != 0) {
            memcpy(IVRA_MsgPayload(pstMsg), stRec.pu8Data, stRec.uLen);
        }
        s_pFault->DispatchMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        s_pFault->ExportStep();
        s_u16CmdSeq = Drain(s_u16CmdSeq);
    }
    /* the longest wait of an export is 1800 s for the archive command's id */
    for (int i = 0; i < 4000 && s_pFault->GetExportState() != FAULT_EXPORT_IDLE; ++i) {
        s_pFault->ExportStep();
        s_u16CmdSeq = Drain(s_u16CmdSeq);
    }
    /* the one-click archives stay for their requester: gone before the next input */
    zevfuzz::EmptyBoardDir("/tmp/log");
    return 0;
}
