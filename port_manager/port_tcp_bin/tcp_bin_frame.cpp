/*
 * The BinLinkFrame splitter of the TCP link.
 */
#include "tcp_bin_frame.h"

#include <string.h>

#include "port_modbus_rtu.h"

u8 TcpBinCheckFrame(const u8 *pu8, u32 u32Remaining, u16 *pu16Len)
{
    if (u32Remaining < TCP_BIN_MIN_LOOK) {
        return TCP_BIN_FRAME_INCOMPLETE;
    }
    if ((pu8[0] << 8 | pu8[1]) != TCP_BIN_MARKER) {
        return TCP_BIN_FRAME_BAD_MARKER;
    }
    u32 u32L = static_cast<u32>(pu8[3] << 8 | pu8[4]);
    // Tested before completeness: a frame longer than the buffer could never arrive whole, and the
    // splitter would wait for it without end.
    if (u32L + 8 > TCP_BIN_BUF) {
        return TCP_BIN_FRAME_TOO_LONG;
    }
    if (u32Remaining < u32L + 8) {
        return TCP_BIN_FRAME_INCOMPLETE;
    }
    // The CRC covers the body alone, from byte 6. With L = 4 the body is bytes 6 to 9 and the CRC
    // bytes 10 and 11, high byte first.
    u16 u16Crc = IVRA_PortCrc16(pu8 + 6, static_cast<u16>(u32L));
    if (u16Crc != static_cast<u16>(pu8[6 + u32L] << 8 | pu8[7 + u32L])) {
        return TCP_BIN_FRAME_BAD_CRC;
    }
    *pu16Len = static_cast<u16>(u32L + 8);
    return TCP_BIN_FRAME_GOOD;
}

u32 TcpBinSplit(u8 *pu8Buf, u32 u32Fill, TcpBinFrameFn pfnFrame, void *pCtx)
{
    u32 u32Cursor = 0;
    while (u32Cursor < u32Fill) {
        u16 u16Len = 0;
        u8 u8Check = TcpBinCheckFrame(pu8Buf + u32Cursor, u32Fill - u32Cursor, &u16Len);
        if (u8Check == TCP_BIN_FRAME_GOOD) {
            pfnFrame(pCtx, pu8Buf + u32Cursor, u16Len);
            u32Cursor += u16Len;
        } else if (u8Check == TCP_BIN_FRAME_INCOMPLETE) {
            u32 u32Rest = u32Fill - u32Cursor;
            memmove(pu8Buf, pu8Buf + u32Cursor, u32Rest);
            return u32Rest;
        } else {
            // Moving on at least one byte keeps a refused marker from being found again. The next
            // check decides whether the 0xF6 found here starts a frame.
            u32Cursor++;
            while (u32Cursor < u32Fill && pu8Buf[u32Cursor] != 0xF6) {
                u32Cursor++;
            }
        }
    }
    return 0;
}
