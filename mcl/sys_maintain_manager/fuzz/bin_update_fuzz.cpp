/*
 * Fuzz target: the binary-protocol source's messages 0x714-0x719. An input
 * is a run of steps {u8 kind; u8 length; bytes}: kind 0 writes the bytes as
 * "/tmp/config.txt", the others send the bytes as 0x714, 0x715, 0x716,
 * 0x717 or 0x719. Whatever they hold, 0x714 is answered once with a result
 * and a count of entries that fill the answer exactly, 0x716 with 4 bytes,
 * 0x717 with 5 echoing the request's first three and a state up to 3 (with
 * a percent up to 100), and 0x715 and 0x719 not at all.
 */
#include <stddef.h>
#include <string.h>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_BIN;
const u16 kTypes[] = {IVRA_MSG_UPD_BIN_PATH, IVRA_MSG_UPD_BIN_DOWNLOAD, IVRA_MSG_UPD_BIN_START, IVRA_MSG_UPD_BIN_STATE,
                      IVRA_MSG_UPD_BIN_STOP};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        BRD_MkdirAll("/tmp", 0755) != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 256) != 0) {
        return nullptr;
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager != nullptr && BinUpdate_Register() == 0) ? pManager : nullptr;
}

void Check(u16 u16Type, const u8 *pu8Request, size_t uRequest, const u8 *p, size_t uLen)
{
    bool bOk = true;
    switch (u16Type) {
    case IVRA_MSG_UPD_BIN_PATH: {
        size_t uAt = 3;
        for (size_t i = 0; uLen >= 3 && i < p[2]; ++i) {
            uAt = (uAt + 4 <= uLen) ? uAt + 4 + p[uAt + 3] : uLen + 1;
        }
        bOk = uLen >= 3 && uAt == uLen && (p[0] | p[1]) <= 1 && (p[0] == 0 || p[2] == 0);
        break;
    }
    case IVRA_MSG_UPD_BIN_START: bOk = uLen == 4 && (p[0] | p[1]) <= 1; break;
    case IVRA_MSG_UPD_BIN_STATE:
        bOk = uLen == 5 && uRequest >= 3 && memcmp(p, pu8Request, 3) == 0 && p[3] <= 3 && p[4] <= 100;
        break;
    default: bOk = false; break;
    }
    if (!bOk) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static CSysMaintainManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    static u16 s_u16Seq = 0;
    size_t uAt = 0;
    while (uAt + 2 <= uSize) {
        const u8 u8Kind = pData[uAt] % 6;
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        if (uLen > uSize - uAt) {
            uLen = uSize - uAt;
        }
        const u8 *pu8 = pData + uAt;
        uAt += uLen;
        if (u8Kind == 0) {
            FILE *pFile = BRD_FOpen("/tmp/config.txt", "wb");
            if (pFile != nullptr) {
                (void)fwrite(pu8, 1, uLen, pFile);
                fclose(pFile);
            }
            continue;
        }
        const u16 u16Type = kTypes[u8Kind - 1];
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++s_u16Seq, static_cast<u16>(uLen));
        if (pstMsg == nullptr) {
            return 0;
        }
        if (uLen > 0) {
            memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
        }
        (void)s_pManager->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        unsigned uAnswers = 0;
        MsgHead *pstAnswer = nullptr;
        while (IVRA_MsgRecv(kPeer, &pstAnswer, 0) == 0 && pstAnswer != nullptr) {
            ++uAnswers;
            if (pstAnswer->u16MsgType != u16Type) {
                __builtin_trap();
            }
            Check(u16Type, pu8, uLen, IVRA_MsgPayload(pstAnswer), pstAnswer->u16PayloadLen);
            IVRA_MsgFree(pstAnswer);
            pstAnswer = nullptr;
        }
        const bool bAnswered = u16Type == IVRA_MSG_UPD_BIN_PATH || u16Type == IVRA_MSG_UPD_BIN_START ||
                               (u16Type == IVRA_MSG_UPD_BIN_STATE && uLen >= 3);
        if (uAnswers != (bAnswered ? 1u : 0u)) {
            __builtin_trap();
        }
    }
    return 0;
}
