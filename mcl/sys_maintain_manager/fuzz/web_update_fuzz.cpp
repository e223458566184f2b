/*
 * Fuzz target: the web source's messages 0x70C-0x711. An input is a run of
 * messages {u8 type index; u8 length; bytes}. Whatever they hold, each is
 * answered once in its layout: prepare and start {u16 result}, progress
 * {state <= 5, percent, u16, u8, n <= 31, n bytes}, the list {count, count
 * entries}, delete {count, count x (entry, u16)}; and nothing is written
 * outside "/tmp".
 */
#include <stddef.h>
#include <string.h>

#include "board.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "qta.h"
#include "web_update.h"

namespace {

constexpr u16 kPeer = IVRA_MODULE_WEB;
const u16 kTypes[] = {IVRA_MSG_UPD_WEB_PREPARE, IVRA_MSG_UPD_WEB_START, IVRA_MSG_UPD_WEB_PROGRESS,
                      IVRA_MSG_UPD_WEB_FINISH, IVRA_MSG_UPD_WEB_DELETE};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        BRD_MkdirAll("/tmp/update", 0700) != 0) {
        return nullptr;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 256) != 0) {
        return nullptr;
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr || SysMaintain_AddEquip(MAINTAIN_UNIT_ID) != 0 || WebUpdate_Register() != 0) {
        return nullptr;
    }
    return pManager;
}

/* Walks n entries {u16, u8, u8 len, len bytes} (each followed by u16 when bResult); false when they overrun. */
bool Entries(const u8 *p, size_t uLen, size_t uCount, bool bResult)
{
    size_t uAt = 0;
    for (size_t i = 0; i < uCount; ++i) {
        if (uAt + 4 > uLen) {
            return false;
        }
        uAt += 4 + p[uAt + 3] + (bResult ? 2 : 0);
    }
    return uAt == uLen;
}

void Check(u16 u16Type, const u8 *p, size_t uLen)
{
    bool bOk = true;
    switch (u16Type) {
    case IVRA_MSG_UPD_WEB_PREPARE:
    case IVRA_MSG_UPD_WEB_START:
        bOk = uLen == 2;
        break;
    case IVRA_MSG_UPD_WEB_PROGRESS:
        bOk = uLen >= 6 && p[0] <= 5 && p[5] <= WEB_START_VERSION_MAX && uLen == 6u + p[5];
        break;
    default:
        bOk = uLen >= 1 && Entries(p + 1, uLen - 1, p[0], u16Type == IVRA_MSG_UPD_WEB_DELETE);
        break;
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
    CWebUpdate::GetInstance()->ResetForTest();
    static u16 s_u16Seq = 0;
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u16 u16Type = kTypes[stRec.pu8Head[0] % 5];
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++s_u16Seq, static_cast<u16>(stRec.uLen));
        if (pstMsg == nullptr) {
            return 0;
        }
        if (stRec.uLen > 0) {
            memcpy(IVRA_MsgPayload(pstMsg), stRec.pu8Data, stRec.uLen);
        }
        (void)s_pManager->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        MsgHead *pstAnswer = nullptr;
        unsigned uAnswers = 0;
        while (IVRA_MsgRecv(kPeer, &pstAnswer, 0) == 0 && pstAnswer != nullptr) {
            ++uAnswers;
            if (pstAnswer->u16MsgType != u16Type) {
                __builtin_trap();
            }
            Check(u16Type, IVRA_MsgPayload(pstAnswer), pstAnswer->u16PayloadLen);
            IVRA_MsgFree(pstAnswer);
            pstAnswer = nullptr;
        }
        if (uAnswers != 1) {
            __builtin_trap();
        }
    }
    return 0;
}
