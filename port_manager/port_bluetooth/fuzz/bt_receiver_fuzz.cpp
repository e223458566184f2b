/*
 * Fuzz target: the Bluetooth receiver fed in pieces as the port reads them
 * (the first input byte sets the piece size); a message it completes lies
 * within the reassembly buffer, has a good CRC and one peer; nothing held
 * ever exceeds the frame or the reassembly buffer.
 */
#include <stddef.h>
#include <string.h>

#include "bt_frame.h"
#include "port_modbus_rtu.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const u8 kOwn[BT_ADDR_LEN] = {0, 0, 0, 0, 0, 0};
    static BtRx s_stRx;
    if (uSize == 0) {
        return 0;
    }
    BtRxClear(&s_stRx);
    u16 u16Piece = static_cast<u16>(pu8Data[0] % 16 + 1);
    size_t i = 1;
    while (i < uSize) {
        u16 u16N = BtRxWanted(&s_stRx);
        if (u16N > u16Piece) {
            u16N = u16Piece;
        }
        if (u16N > uSize - i) {
            u16N = static_cast<u16>(uSize - i);
        }
        u8 u8Ev = BtRxFeed(&s_stRx, kOwn, pu8Data + i, u16N);
        i += u16N;
        if (s_stRx.u16Count > BT_FRAME_MAX || s_stRx.u16MsgLen > BT_MSG_MAX) {
            __builtin_trap();
        }
        if (u8Ev == BT_RX_MESSAGE) {
            u16 u16L = s_stRx.u16MsgLen;
            if (u16L < 2 || !s_stRx.bPeer ||
                IVRA_PortCrc16(s_stRx.au8Msg, static_cast<u16>(u16L - 2)) !=
                    static_cast<u16>(s_stRx.au8Msg[u16L - 2] | s_stRx.au8Msg[u16L - 1] << 8)) {
                __builtin_trap();
            }
            BtRxClear(&s_stRx);
        }
    }
    return 0;
}
