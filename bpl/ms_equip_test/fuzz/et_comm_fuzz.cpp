/*
 * Fuzz target: the equipment-test mode's frame entry and its answers from
 * the equipment manager and the port manager. An input is a run of
 * messages {u8 route; u8 a; u8 length; bytes}:
 * - route % 4 == 0..1: a tester frame from module 10 whose command code is
 *   one of 0x02, 0xF8, 0xF9, 0xFB, 0xFE or a; for 0xF9 the data start with
 *   operation 0x20 and the sub-command of table row a % 18 (route bit 4:
 *   the bytes as they are, any operation); a frame may be cut short (route
 *   bit 5) or carry a link report (route bit 6);
 * - route % 4 == 2: an answer from module 1 with key a % 14 (type 0x108 for
 *   route bit 7);
 * - route % 4 == 3: an answer from module 8 with key a % 14.
 * Commands that restart the unit (0x03, 0xF9 0x13 0x00) are not sent. Every
 * answer to the tester must be one frame: payload = big-endian length + 4.
 */
#include <stddef.h>
#include <string.h>

#include <cstdlib>

#include "et_probix.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_ms_et_comm.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

const u16 kPeers[] = {IVRA_MODULE_PORT_MSP1, IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_PORT_MANAGER};

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kPeers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    return CMsEtComm::GetInstance() != nullptr && CMsProbix::GetInstance() != nullptr;
}

void CheckAndDrain()
{
    for (u16 u16Module : kPeers) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            const u16 u16Len = pstMsg->u16PayloadLen;
            if (u16Module == IVRA_MODULE_PORT_MSP1 &&
                (u16Len < 8 || static_cast<u16>((pu8[2] << 8) | pu8[3]) + 4u != u16Len)) {
                abort();
            }
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady) {
        return 0;
    }
    CMsEtComm *pComm = CMsEtComm::GetInstance();
    pComm->Reset();
    size_t at = 0;
    u8 au8Buf[10 + 2 + 255];
    while (at + 3 <= size) {
        const u8 u8Route = data[at];
        const u8 u8A = data[at + 1];
        size_t uLen = data[at + 2];
        at += 3;
        if (uLen > size - at) {
            uLen = size - at;
        }
        const u8 *pu8Bytes = data + at;
        at += uLen;
        u16 u16Src = IVRA_MODULE_PORT_MSP1;
        u16 u16Type = IVRA_MSG_PORT_SEND;
        u16 u16Seq = 0;
        size_t uPayload = 0;
        if ((u8Route & 3) <= 1) {
            static const u8 kCodes[] = {0x02, 0xF8, ET_CMD_PROBIX, 0xFB, 0xFE, 0};
            u8 u8Code = kCodes[(u8Route >> 1) % 6];
            if (u8Code == 0) {
                u8Code = (u8A == 0x03) ? 0x04 : u8A;
            }
            size_t uData = 0;
            if (u8Code == ET_CMD_PROBIX && (u8Route & 0x10) == 0) {
                au8Buf[10] = ET_OP_SUBCMD;
                au8Buf[11] = g_astEtSubCmds[u8A % ET_SUBCMD_ROWS].u8Code;
                uData = 2;
            }
            memcpy(au8Buf + 10 + uData, pu8Bytes, uLen);
            uData += uLen;
            if (u8Code == ET_CMD_PROBIX && uData >= 2 && au8Buf[10] == ET_OP_MODE && au8Buf[11] == 0) {
                au8Buf[11] = 0xAA;   /* quitting restarts the unit */
            }
            const u8 au8Head[10] = {0, 0, static_cast<u8>((u8Route & 0x40) ? 8 + (u8A & 1) : 0), 3,
                                    static_cast<u8>((uData + 4) >> 8), static_cast<u8>(uData + 4),
                                    static_cast<u8>((u8Route & 0x80) ? 0xE1 : 0xC9), u8Code, 0xFF, 0xFF};
            memcpy(au8Buf, au8Head, sizeof(au8Head));
            uPayload = 10 + uData;
            if ((u8Route & 0x20) != 0) {
                uPayload = uLen % uPayload;
            }
        } else {
            u16Src = ((u8Route & 3) == 2) ? IVRA_MODULE_EQUIP_MANAGER : IVRA_MODULE_PORT_MANAGER;
            u16Type = ((u8Route & 0x80) != 0 && u16Src == IVRA_MODULE_EQUIP_MANAGER) ? IVRA_MSG_EQ_EQUIP_CHANGE : 0x0109;
            u16Seq = static_cast<u16>(u8A % 14);
            memcpy(au8Buf, pu8Bytes, uLen);
            uPayload = uLen;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(uPayload));
        if (pstMsg == nullptr) {
            break;
        }
        memcpy(IVRA_MsgPayload(pstMsg), au8Buf, uPayload);
        pComm->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        CheckAndDrain();
    }
    return 0;
}
