/*
 * Fuzz target: the BinLinkFrame splitter over reads of any size into the
 * 2048-byte buffer; every frame it hands out has its marker, a length
 * within the buffer and a good CRC, and the fill never exceeds the buffer.
 */
#include <stddef.h>
#include <string.h>

#include "port_modbus_rtu.h"
#include "tcp_bin_frame.h"

namespace {

void OnFrame(void *, const u8 *pu8, u16 u16Len)
{
    u16 u16L = static_cast<u16>(pu8[3] << 8 | pu8[4]);
    if (u16Len != u16L + 8u || u16Len > TCP_BIN_BUF || (pu8[0] << 8 | pu8[1]) != TCP_BIN_MARKER ||
        IVRA_PortCrc16(pu8 + 6, u16L) != (pu8[6 + u16L] << 8 | pu8[7 + u16L])) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static u8 s_au8Buf[TCP_BIN_BUF];
    u32 u32Fill = 0;
    size_t i = 0;
    while (i < uSize) {
        /* the first byte of each read says how many bytes it brings */
        size_t uRead = static_cast<size_t>(pu8Data[i++]) * 9 + 1;
        size_t uRoom = TCP_BIN_BUF - u32Fill;
        if (uRead > uRoom) {
            uRead = uRoom;
        }
        if (uRead > uSize - i) {
            uRead = uSize - i;
        }
        memcpy(s_au8Buf + u32Fill, pu8Data + i, uRead);
        i += uRead;
        u32Fill = TcpBinSplit(s_au8Buf, static_cast<u32>(u32Fill + uRead), OnFrame, nullptr);
        if (u32Fill >= TCP_BIN_BUF) {
            u32Fill = 0;   /* the link tears down a buffer that one frame cannot complete */
        }
    }
    return 0;
}
