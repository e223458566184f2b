/*
 * The send side of the TCP link. A frame that the non-blocking socket takes
 * only in part is kept and completed on the following ticks; when it is not
 * complete within TCP_BIN_TX_LIMIT_MS of its first write the link must be
 * torn down, so no frame is ever left half-written in the stream.
 */
#ifndef TCP_BIN_TX_H
#define TCP_BIN_TX_H

#include <openssl/ssl.h>

#include "qta_types.h"
#include "tcp_bin_frame.h"

#define TCP_BIN_TX_LIMIT_MS 1000u

#define TCP_BIN_TX_DONE    0u   /* the whole frame is in the stream */
#define TCP_BIN_TX_PENDING 1u   /* part of it waits: call TcpBinTxResume on the next tick */
#define TCP_BIN_TX_FAILED  2u   /* write error or time limit: tear the link down */
#define TCP_BIN_TX_BUSY    3u   /* a frame is still pending; the new one was not taken */

/* Writes up to u32Len bytes; the number taken (0 when the socket would block), or -1 on error. */
typedef int (*TcpBinWriteFn)(void *pCtx, const u8 *pu8, u32 u32Len);

typedef struct {
    u8 au8Buf[TCP_BIN_BUF];
    u32 u32Len;       /* 0: nothing pending */
    u32 u32Done;
    u64 u64StartMs;
} TcpBinTx;

void TcpBinTxReset(TcpBinTx *pstTx);
u32 TcpBinTxStart(TcpBinTx *pstTx, const u8 *pu8Frame, u32 u32Len, u64 u64NowMs, TcpBinWriteFn pfnWrite,
                  void *pCtx);
u32 TcpBinTxResume(TcpBinTx *pstTx, u64 u64NowMs, TcpBinWriteFn pfnWrite, void *pCtx);

/* Writers: pCtx is an int * (a socket) or an SSL *. */
int TcpBinWritePlain(void *pCtx, const u8 *pu8, u32 u32Len);
int TcpBinWriteTls(void *pCtx, const u8 *pu8, u32 u32Len);

#endif
