/*
 * Fuzz target: the request decoder of the north Modbus slave. An input is
 * the payload of one 0x605 message of the Modbus port task {u8 0; u8 frame
 * length; frame without CRC}, handed to the engine as its task would; a
 * 0x109 request it sends is answered with a value for every pair, so that
 * the encoding of the answer runs too. Equipment of every type the map
 * names is listed once. Every answer to the port must be a whole frame:
 * its length byte counts the bytes that follow, a read answer holds two
 * bytes per register, an exception three bytes.
 */
#include <string.h>

#include "ivra_msg_types.h"
#include "nmodbus_fuzz_peers.h"
#include "nmodbus_lists.h"
#include "nmodbus_msg_process.h"

namespace {

using nmbfuzz::Hand;
using nmbfuzz::kPeers;
using nmbfuzz::kPort;

bool Start()
{
    if (!nmbfuzz::StartPeers()) {
        return false;
    }
    CNModbusMsgProcess *pProc = CNModbusMsgProcess::GetInstance();
    pProc->BindForTest({kPort, 0xCC01});
    /* every equipment type of the map: {type, count, ids} */
    const u16 au16List[] = {20, 10, 0x8001, 1, 1,      0x8002, 3, 0x2001, 0x2002, 0x2003, 0x8003, 1, 0x3001,
                            0x8004, 1, 0x4001, 0x8005, 2, 0x5001, 0x5002, 0x8009, 2, 0x6001, 0x6002, 0x800B, 1,
                            0x7001, 0x800C, 1, 0x7101, 0x8022, 1, 0x7201, 0x8010, 0};
    u8 au8List[sizeof(au16List)];
    for (size_t i = 0; i < sizeof(au16List) / 2; i++) {
        au8List[2 * i] = static_cast<u8>(au16List[i]);
        au8List[2 * i + 1] = static_cast<u8>(au16List[i] >> 8);
    }
    Hand(pProc, 1, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, au8List, sizeof(au8List));
    return true;
}

void CheckAnswer(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Len < 4 || pu8[0] != u16Len - 1) {
        __builtin_trap();
    }
    const u8 u8Fn = pu8[2];
    if ((u8Fn & 0x80) != 0 ? pu8[0] != 3 : (u8Fn == 3 ? pu8[0] != 3u + pu8[3] || pu8[3] % 2 != 0 || pu8[3] > 250
                                                       : pu8[0] != 6)) {
        __builtin_trap();
    }
}

/* Answers each 0x109 request with a value for every pair; checks and frees everything else. */
void Serve(CNModbusMsgProcess *pProc)
{
    for (int iRound = 0; iRound < 2; iRound++) {
        for (u16 u16Module : kPeers) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
                if (u16Module == kPort && pstMsg->u16MsgType == IVRA_MSG_PORT_RECV) {
                    CheckAnswer(pstMsg);
                } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_SIG_VALUES && pstMsg->u16PayloadLen >= 2) {
                    const u8 *pu8Req = IVRA_MsgPayload(pstMsg);
                    const u16 n = static_cast<u16>(pu8Req[0] | (pu8Req[1] << 8));
                    static u8 s_au8Ans[4 + 10 * 125];
                    u8 *pu8 = s_au8Ans;
                    *pu8++ = 0;
                    *pu8++ = 0;
                    *pu8++ = static_cast<u8>(n);
                    *pu8++ = static_cast<u8>(n >> 8);
                    for (u16 i = 0; i < n && i < 125 && 2u + 4u * i + 4u <= pstMsg->u16PayloadLen; i++) {
                        memcpy(pu8, pu8Req + 2 + 4 * i, 4);
                        pu8[4] = 4;
                        pu8[5] = 0;
                        const u32 u32Value = 0x42561234u + i * 0x01010101u;
                        memcpy(pu8 + 6, &u32Value, 4);
                        pu8 += 10;
                    }
                    Hand(pProc, 1, IVRA_MSG_EQ_GET_SIG_VALUES, pstMsg->u16Sequence, s_au8Ans,
                         static_cast<size_t>(pu8 - s_au8Ans));
                }
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = Start();
    if (!s_bReady || uSize > 0xFFF0) {
        return 0;
    }
    CNModbusMsgProcess *pProc = CNModbusMsgProcess::GetInstance();
    Hand(pProc, kPort, IVRA_MSG_PORT_RECV, 0, pData, uSize);
    Serve(pProc);
    return 0;
}
