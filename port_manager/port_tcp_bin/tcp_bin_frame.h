/*
 * BinLinkFrame on the TCP link to the network-management server:
 * {BE u16 marker 0xF634, u8 version, BE u16 body length L, u8 0, L body
 * bytes, BE u16 CRC-16/MODBUS of the body}, L + 8 bytes, at most 2048.
 * The splitter walks the link's receive buffer and hands out every good
 * frame; garbage, frames that are too long and frames with a bad CRC are
 * skipped up to the next byte 0xF6.
 */
#ifndef TCP_BIN_FRAME_H
#define TCP_BIN_FRAME_H

#include "qta_types.h"

#define TCP_BIN_BUF       2048u
#define TCP_BIN_MARKER    0xF634u
#define TCP_BIN_MIN_LOOK  12u     /* bytes held before a frame is examined */

#define TCP_BIN_FRAME_GOOD       0u
#define TCP_BIN_FRAME_INCOMPLETE 1u
#define TCP_BIN_FRAME_BAD_MARKER 2u
#define TCP_BIN_FRAME_TOO_LONG   3u
#define TCP_BIN_FRAME_BAD_CRC    4u

/* The check of the bytes at a cursor; *pu16Len gets L + 8 for a good frame. */
u8 TcpBinCheckFrame(const u8 *pu8, u32 u32Remaining, u16 *pu16Len);

/* Called for each good frame with the frame from its marker on and its length L + 8. */
typedef void (*TcpBinFrameFn)(void *pCtx, const u8 *pu8Frame, u16 u16Len);

/* Splits the u32Fill bytes held in the buffer; an incomplete frame is moved to the
 * start of the buffer and its length returned as the new fill (0 otherwise). */
u32 TcpBinSplit(u8 *pu8Buf, u32 u32Fill, TcpBinFrameFn pfnFrame, void *pCtx);

#endif
