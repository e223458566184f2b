/*
 * Support of the YDN fuzz targets: the server with the product's command
 * set and configuration, run by hand on a board of its own, and the peers
 * (equipment manager 1, alarm manager 2, user manager 4, time manager 7,
 * port 15) as queues the target reads and answers.
 */
#ifndef YDN_FUZZ_PEERS_H
#define YDN_FUZZ_PEERS_H

#include <string.h>

#include <vector>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_ydn.h"
#include "ivra_ydn_cfg.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "qta.h"
#include "ydn_server.h"

namespace ydnfuzz {

inline const u16 kPeers[] = {1, 2, 4, 7, 15};

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* Data types by signal: every width and the types without one. */
inline u8 FuzzDataType(u16, u16 u16SigId) { return static_cast<u8>(u16SigId % 17); }

inline CYdnServerEX *Ready()
{
    static CYdnServerEX *s_pServer = []() -> CYdnServerEX * {
        if (!zevfuzz::BoardReady() || IVRA_MsgManagerInit() != 0) {
            return nullptr;
        }
        (void)IVRA_LogControl(0, 4, 0);
        u32 u32Task = 0;
        if (QTA_TaskCreate("YDNFUZZ", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
            return nullptr;
        }
        for (u16 u16Module : kPeers) {
            if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 1000) != 0) {
                return nullptr;
            }
        }
        CYdnServerEX *pServer = IvraGetYdnServerInstance();
        CYdnPluginInterface *pProduct = new CYdnPluginInterface;
        if (pServer == nullptr || pServer->Configure(&g_stYdnServerCfg, &g_stYdnPortList) != 0) {
            return nullptr;
        }
        pServer->SetProductInterface(pProduct);
        YdnSetDataTypeLookup(FuzzDataType);
        return pServer;
    }();
    return s_pServer;
}

/* A message to the server, handled at once. */
inline void Give(CYdnServerEX *pServer, u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    IVRA_MsgHand(u16Src, u16Type, u16Seq, pu8, uLen,
                 [pServer](MsgHead *pstMsg) { (void)pServer->HandleMessage(pstMsg); });
}

struct Taken {
    u16 u16Type;
    u16 u16Seq;
    std::vector<u8> payload;
};

/* Every message waiting for a peer. */
inline std::vector<Taken> Take(u16 u16Module)
{
    std::vector<Taken> out;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        out.push_back({pstMsg->u16MsgType, pstMsg->u16Sequence, std::vector<u8>(pu8, pu8 + pstMsg->u16PayloadLen)});
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return out;
}

/* An answer to the port is a whole one: {address 1, VER, CID1, RTN, u16 BE LENID, LENID pair bytes}. */
inline void CheckAnswers(const std::vector<Taken> &answers)
{
    for (const Taken &t : answers) {
        if (t.u16Type != IVRA_MSG_PORT_SEND || t.payload.size() < 6 || t.payload[0] != 1) {
            __builtin_trap();
        }
        const size_t uLen = static_cast<size_t>(t.payload[4] << 8 | t.payload[5]);
        if (uLen % 2 != 0 || t.payload.size() != 6 + uLen || uLen > 4094) {
            __builtin_trap();
        }
        for (size_t i = 6; i < t.payload.size(); i += 2) {
            if (t.payload[i] > 1) {
                __builtin_trap();
            }
        }
    }
}

/* Nothing of an input waits into the next: the pending entries age out, the queues are emptied. */
inline void Settle(CYdnServerEX *pServer)
{
    for (int i = 0; i < 7; i++) {
        pServer->AgePending();
    }
    if (pServer->PendingCount() != 0) {
        __builtin_trap();
    }
    for (u16 u16Module : kPeers) {
        (void)Take(u16Module);
    }
}

}  // namespace ydnfuzz

#endif
