/*
 * The north Modbus slave's fuzz targets: the message manager with stand-in
 * queues (an idle task) for the modules the engine talks to, and a message
 * handed to the engine as its task would take it.
 */
#ifndef NMODBUS_FUZZ_PEERS_H
#define NMODBUS_FUZZ_PEERS_H

#include <string.h>

#include "fuzz_board.h"
#include "msg_manager.h"
#include "nmodbus_msg_process.h"
#include "qta.h"

namespace nmbfuzz {

constexpr u16 kPort = 45;
/* the equipment, alarm, performance and time managers and the Modbus port task */
constexpr u16 kPeers[] = {1, 2, 3, 7, kPort};

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* The board, the message manager and the stand-ins' queues; false when one cannot be had. */
inline bool StartPeers()
{
    u32 u32Task = 0;
    if (!zevfuzz::BoardReady() || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kPeers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 64) != 0) {
            return false;
        }
    }
    return true;
}

inline void Hand(CNModbusMsgProcess *pProc, u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(uLen));
    if (pstMsg == nullptr) {
        return;
    }
    if (uLen != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
    }
    (void)pProc->HandleMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

}  // namespace nmbfuzz

#endif
