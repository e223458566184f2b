/*
 * The send side of the TCP link: partial writes completed on later ticks.
 */
#include "tcp_bin_tx.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>

#include <openssl/err.h>

namespace {

// Writes until the frame is out or the writer takes nothing. Done and failed both clear the
// record, so u32Len stays nonzero only while a frame is pending.
u32 Push(TcpBinTx *pstTx, u64 u64NowMs, TcpBinWriteFn pfnWrite, void *pCtx)
{
    while (pstTx->u32Done < pstTx->u32Len) {
        int iN = pfnWrite(pCtx, pstTx->au8Buf + pstTx->u32Done, pstTx->u32Len - pstTx->u32Done);
        if (iN < 0) {
            TcpBinTxReset(pstTx);
            return TCP_BIN_TX_FAILED;
        }
        if (iN == 0) {
            // Partial progress does not restart the clock: a frame started at 5000 ms may still
            // wait at 5999 and fails at 6000.
            if (u64NowMs - pstTx->u64StartMs >= TCP_BIN_TX_LIMIT_MS) {
                TcpBinTxReset(pstTx);
                return TCP_BIN_TX_FAILED;
            }
            return TCP_BIN_TX_PENDING;
        }
        pstTx->u32Done += static_cast<u32>(iN);
    }
    TcpBinTxReset(pstTx);
    return TCP_BIN_TX_DONE;
}

}  // namespace

void TcpBinTxReset(TcpBinTx *pstTx)
{
    pstTx->u32Len = 0;
    pstTx->u32Done = 0;
    pstTx->u64StartMs = 0;
}

u32 TcpBinTxStart(TcpBinTx *pstTx, const u8 *pu8Frame, u32 u32Len, u64 u64NowMs, TcpBinWriteFn pfnWrite,
                  void *pCtx)
{
    // Taking a second frame now would overwrite the unsent rest of the first and break the stream.
    if (pstTx->u32Len != 0) {
        return TCP_BIN_TX_BUSY;
    }
    if (u32Len == 0 || u32Len > TCP_BIN_BUF) {
        return TCP_BIN_TX_FAILED;
    }
    // Copied so that the caller's buffer need not outlive the call when later ticks finish the
    // frame.
    memcpy(pstTx->au8Buf, pu8Frame, u32Len);
    pstTx->u32Len = u32Len;
    pstTx->u32Done = 0;
    pstTx->u64StartMs = u64NowMs;
    return Push(pstTx, u64NowMs, pfnWrite, pCtx);
}

u32 TcpBinTxResume(TcpBinTx *pstTx, u64 u64NowMs, TcpBinWriteFn pfnWrite, void *pCtx)
{
    // Lets a caller resume without first asking whether a frame is waiting.
    if (pstTx->u32Len == 0) {
        return TCP_BIN_TX_DONE;
    }
    return Push(pstTx, u64NowMs, pfnWrite, pCtx);
}

int TcpBinWritePlain(void *pCtx, const u8 *pu8, u32 u32Len)
{
    // Without MSG_NOSIGNAL a connection closed by the peer could raise SIGPIPE and end the
    // process; here it is an ordinary -1.
    ssize_t n = send(*static_cast<int *>(pCtx), pu8, u32Len, MSG_NOSIGNAL);
    if (n >= 0) {
        return static_cast<int>(n);
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

int TcpBinWriteTls(void *pCtx, const u8 *pu8, u32 u32Len)
{
    SSL *pstSsl = static_cast<SSL *>(pCtx);
    /* a repeated SSL_write after WANT_WRITE gets the same remaining bytes, from the same buffer */
    int iN = SSL_write(pstSsl, pu8, static_cast<int>(u32Len));
    if (iN > 0) {
        return iN;
    }
    int iErr = SSL_get_error(pstSsl, iN);
    if (iErr == SSL_ERROR_WANT_WRITE || iErr == SSL_ERROR_WANT_READ) {
        return 0;
    }
    // Entries left in the thread's error queue could distort a later SSL_get_error.
    ERR_clear_error();
    return -1;
}
