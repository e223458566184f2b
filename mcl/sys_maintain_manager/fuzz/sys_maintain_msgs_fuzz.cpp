/*
 * Fuzz target: the messages of module 5. An input is a run of messages
 * {u8 route; u8 length; bytes}: route % 8 picks 0x722, 0x71C, 0x724 or any
 * type (the next byte) from the requester, or port traffic (0x603, 0x604,
 * 0x605, 0x609 by route bit 3..4) from a CAN, a Modbus, a master/slave or a
 * reserved-link port, each with a download and an upload protocol object.
 * The answers must keep their layouts: 0x722 {u16 0 or 1}, 0x71C {state,
 * progress, n, n x 4 bytes}, 0x724 {0 or 1}; port traffic is never answered.
 */
#include <stddef.h>
#include <string.h>

#include <cstdlib>
#include <new>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_sys_maintain_mgr.h"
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

class CFuzzProtocol : public CSouthProtocolBase {
public:
    u16 ProcRecvData(const MsgHead *pstMsg) override { return (pstMsg->u16PayloadLen > 8) ? 1 : 0; }
};

CProtocolBase *NewProtocol(u16, u16, u32, u32) { return new (std::nothrow) CFuzzProtocol; }

struct Port {
    u16 u16Module;
    u16 u16LinkType;
};
const Port kPorts[] = {{IVRA_MODULE_PORT_CAN, MAINTAIN_LINK_CAN},
                       {IVRA_MODULE_PORT_MODBUS5, MAINTAIN_LINK_MODBUS},
                       {IVRA_MODULE_PORT_MSP1, MAINTAIN_LINK_MS},
                       {IVRA_MODULE_PORT_MODBUS1, MAINTAIN_LINK_RESERVED}};
const u16 kPortTypes[] = {IVRA_MSG_PORT_SEND, IVRA_MSG_PORT_CAN_SEND, IVRA_MSG_PORT_RECV, IVRA_MSG_PORT_MB_WRITE};

CSysMaintainManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 256) != 0) {
        return nullptr;
    }
    ProtocolReg_Set(0, 10, 1, 0, 0xD3, 0xD7, NewProtocol);
    ProtocolReg_Set(1, 1, 1, 0, 0x4001, 0x410D, NewProtocol);
    ProtocolReg_Set(2, 2, 1, 0, 0xE1F0, 0xE1F3, NewProtocol);
    ProtocolReg_Set(3, 10, 1, 1, 0xD2, 0xD2, NewProtocol);
    ProtocolReg_Set(4, 1, 1, 1, 0x4105, 0x410C, NewProtocol);
    ProtocolReg_Set(5, 2, 1, 1, 0xE1FB, 0xE1FB, NewProtocol);
    ProtocolReg_Set(12, 3, 1, 0, 0x0000, 0x7FFF, NewProtocol);
    ProtocolReg_Set(13, 3, 1, 1, 0x8000, 0xFFFF, NewProtocol);
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr || SysMaintain_AddEquip(MAINTAIN_UNIT_ID) != 0) {
        return nullptr;
    }
    for (const Port &p : kPorts) {
        (void)pManager->EnsureProtocol(p.u16LinkType, p.u16Module, 1, 0);
        (void)pManager->EnsureProtocol(p.u16LinkType, p.u16Module, 1, 1);
    }
    return pManager;
}

void CheckAnswers(u16 u16Type, bool bPort)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPeer, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        const u8 *p = IVRA_MsgPayload(pstMsg);
        const u16 u16Len = pstMsg->u16PayloadLen;
        bool bOk = !bPort && pstMsg->u16MsgType == u16Type;
        if (u16Type == IVRA_MSG_UPD_MAINTAIN_REQ) {
            bOk = bOk && u16Len == 2 && p[0] <= 1 && p[1] == 0;
        } else if (u16Type == IVRA_MSG_UPD_GET_STATE) {
            bOk = bOk && u16Len >= 3 && u16Len == 3u + 4u * p[2] && p[0] <= 5 && p[1] <= 100;
        } else if (u16Type == IVRA_MSG_UPD_724) {
            bOk = bOk && u16Len == 1 && p[0] <= 1;
        } else {
            bOk = false;
        }
        if (!bOk) {
            abort();
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CSysMaintainManager *s_pManager = SetUp();
    if (s_pManager == nullptr) {
        return 0;
    }
    size_t at = 0;
    while (at + 2 <= size) {
        const u8 u8Route = data[at];
        size_t uLen = data[at + 1];
        at += 2;
        if (uLen > size - at) {
            uLen = size - at;
        }
        const u8 *pu8Body = data + at;
        at += uLen;
        const u8 u8Kind = u8Route % 8;
        u16 u16Type = IVRA_MSG_UPD_MAINTAIN_REQ;
        u16 u16Src = kPeer;
        bool bPort = false;
        if (u8Kind == 1) {
            u16Type = IVRA_MSG_UPD_GET_STATE;
        } else if (u8Kind == 2) {
            u16Type = IVRA_MSG_UPD_724;
        } else if (u8Kind == 3) {
            /* any type: answered only when it is one of the three */
            u16Type = static_cast<u16>(0x700 | (uLen > 0 ? pu8Body[0] : 0));
        } else if (u8Kind >= 4) {
            bPort = true;
            u16Src = kPorts[u8Kind - 4].u16Module;
            u16Type = kPortTypes[(u8Route >> 3) & 3];
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, static_cast<u16>(at), static_cast<u16>(uLen));
        if (pstMsg == nullptr) {
            continue;
        }
        if (uLen > 0) {
            memcpy(IVRA_MsgPayload(pstMsg), pu8Body, uLen);
        }
        (void)s_pManager->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        CheckAnswers(u16Type, bPort);
    }
    return 0;
}
