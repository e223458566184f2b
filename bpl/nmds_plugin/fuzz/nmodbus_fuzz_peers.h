/*
 * The north Modbus slave's fuzz targets: the port world of the fuzz support
 * with stand-in queues for the modules the engine talks to, and a message
 * handed to the engine as its task would take it.
 */
#ifndef NMODBUS_FUZZ_PEERS_H
#define NMODBUS_FUZZ_PEERS_H

#include <string.h>

#include "fuzz_port.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "nmodbus_msg_process.h"

namespace nmbfuzz {

constexpr u16 kPort = 45;
/* the equipment, alarm, performance and time managers and the Modbus port task */
constexpr u16 kPeers[] = {1, 2, 3, 7, kPort};

/* The board, the message manager and the stand-ins' queues on an idle task; false when one cannot be had. */
inline bool StartPeers() { return zevfuzz::PortWorldReady(kPeers, sizeof(kPeers) / sizeof(kPeers[0])) != 0; }

inline void Hand(CNModbusMsgProcess *pProc, u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    IVRA_MsgHand(u16Src, u16Type, u16Seq, pu8, uLen, [pProc](MsgHead *pstMsg) { (void)pProc->HandleMsg(pstMsg); });
}

}  // namespace nmbfuzz

#endif
