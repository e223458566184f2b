/*
 * Fuzz target: the dormancy plug-in's readers of module 1's equipment
 * messages, the answer to 0x107 (the equipment list) and the 0x108 report
 * (an equipment added or removed), as the plug-in's task takes them. An
 * input is a run of at most 8 messages {u8 pick: bit 0 the type; u16
 * length; bytes}. The plug-in's objects start afresh for every input, and the
 * set requests and subscriptions it posts to module 1 are drained.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_dormant_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "psu_dormant_manager.h"
#include "psu_dormant_plugin.h"
#include "qta.h"

namespace {

const u16 kTypes[] = {0x8001, 0x8003, 0x8002, 0x8051};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("FUZZIDLE", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    return IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Task, 0x1, 4096) == 0;
}

void DrainModuleOne()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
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
    if (PsuDormant_InitObjects(4, kTypes, IVRA_DORMANT_ROW_COUNT, g_astDormantRows) != 0) {
        return 0;
    }
    size_t uAt = 0;
    for (int iMsg = 0; iMsg < 8 && uSize - uAt >= 3; ++iMsg) {
        const u16 u16Type = (pData[uAt] & 1) ? IVRA_MSG_EQ_EQUIP_CHANGE : IVRA_MSG_EQ_REG_EQUIP_CHANGE;
        u16 u16Len = static_cast<u16>(pData[uAt + 1] | (pData[uAt + 2] << 8));
        uAt += 3;
        if (u16Len > uSize - uAt) {
            u16Len = static_cast<u16>(uSize - uAt);
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, u16Len);
        if (pstMsg == nullptr) {
            break;
        }
        if (u16Len != 0) {
            memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, u16Len);
        }
        uAt += u16Len;
        (void)PsuDormant_OnMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        /* a cycle of the group over what the messages built */
        PsuDormant_Periodic();
        PsuDormant_Periodic();
        DrainModuleOne();
    }
    PsuDormant_Destroy();
    PsuDormant_ResetShared();
    DrainModuleOne();
    return 0;
}
