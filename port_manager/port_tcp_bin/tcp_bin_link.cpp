/*
 * The connection procedure of the TCP link: pre-connection and registration,
 * the server connection with its TLS handshake, and the up link's reads.
 * Every socket is non-blocking and goes through the board's network seam.
 */
#include "tcp_bin_link.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/x509.h>

#include "board_net.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "tcp_bin_tls.h"

#define LINK_LOG(link, level, ...) IVRA_LOG((link)->u16Module, (level), __VA_ARGS__)

namespace {

u64 BoardNowMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    // The cast comes before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 5
    // give 4294967301 ms.
    return static_cast<u64>(u32High) << 32 | u32Low;
}

void LogErrno(TcpBinLink *pstLink, u8 u8Level)
{
    LINK_LOG(pstLink, u8Level, "err %s", strerror(errno));
}

/* An IPv4 stream socket, non-blocking; -1 when it cannot be had. */
int BoardSocket()
{
    int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    if (iFd < 0) {
        return -1;
    }
    // The old flags are read first so that O_NONBLOCK is added to them. When it cannot be set the
    // socket is given up, since a blocking one could hold up the whole task.
    int iFlags = fcntl(iFd, F_GETFL);
    if (iFlags < 0 || fcntl(iFd, F_SETFL, iFlags | O_NONBLOCK) != 0) {
        close(iFd);
        return -1;
    }
    return iFd;
}

// Takes address and port in host order. On a non-blocking socket a connect under way commonly
// returns -1 with EINPROGRESS; the callers count that as a failed try and call again on the same
// socket at a later tick.
int BoardConnect(int iFd, u32 u32Ip, u16 u16Port)
{
    sockaddr_in stTo{};
    stTo.sin_family = AF_INET;
    stTo.sin_port = htons(u16Port);
    stTo.sin_addr.s_addr = htonl(u32Ip);
    return BRD_NetConnect(iFd, reinterpret_cast<sockaddr *>(&stTo), sizeof(stTo));
}

const TcpBinLinkSeam kBoardSeam = {BoardSocket, BoardConnect, BoardNowMs};
// One seam for the process, with socket creation, connect and time behind it. send, recv, poll and
// close act on the descriptor itself, so a replacement has to hand out real descriptors.
TcpBinLinkSeam s_stSeam = kBoardSeam;

u64 NowMs() { return s_stSeam.pfnNowMs(); }
int NewSocket() { return s_stSeam.pfnSocket(); }
int Connect(int iFd, u32 u32Ip, u16 u16Port) { return s_stSeam.pfnConnect(iFd, u32Ip, u16Port); }

// Tells the registered module that the link went up or down; with no module registered nothing is
// sent. u16IndSeq is shared with Deliver and moves on even when the allocation fails, so the
// receiver can see a gap.
void Indicate(TcpBinLink *pstLink, u8 u8Kind)
{
    if (pstLink->u16Registered == 0) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(pstLink->u16Module, IVRA_MSG_PORT_RECV, pstLink->u16IndSeq++, 9);
    if (pstMsg == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "memerr");
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = u8Kind;
    if (u8Kind == TCP_BIN_IND_UP) {
        IVRA_PutU32BE(pstLink->u32ServerIp, &pu8);
    }
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + 9), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstLink->u16Registered, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* A good frame from its marker on (L + 8 bytes) to the registered module: kind 1 and the frame without its marker. */
void Deliver(void *pCtx, const u8 *pu8Frame, u16 u16Len)
{
    TcpBinLink *pstLink = static_cast<TcpBinLink *>(pCtx);
    if (pstLink->u16Registered == 0) {
        return;
    }
    // Two marker bytes go and one kind byte comes: with L = 4 the 12-byte frame makes an 11-byte
    // payload, 10 of them copied. The copy is needed because pu8Frame points into au8Rx, which the
    // splitter reuses.
    u16 u16Payload = static_cast<u16>(u16Len - 1);
    MsgHead *pstMsg = IVRA_MsgAlloc(pstLink->u16Module, IVRA_MSG_PORT_RECV, pstLink->u16IndSeq++, u16Payload);
    if (pstMsg == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "memerr");
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = TCP_BIN_IND_DATA;
    memcpy(pu8 + 1, pu8Frame + 2, u16Len - 2u);
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + u16Payload), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstLink->u16Registered, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

u16 SendRegFrame(TcpBinLink *pstLink)
{
    u8 *pu8Frame = static_cast<u8 *>(QTA_MemAlloc_F(pstLink->u32Handle, 0, TCP_BIN_REG_FRAME_LEN, __FILE__, __LINE__));
    if (pu8Frame == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "Err malloc Fail");
        return 1;
    }
    TcpBinBuildRegFrame(&pstLink->stReg, pu8Frame);
    // MSG_NOSIGNAL makes a broken connection an error return instead of a SIGPIPE, which by
    // default ends the process.
    ssize_t iLen = send(pstLink->iPreFd, pu8Frame, TCP_BIN_REG_FRAME_LEN, MSG_NOSIGNAL);
    if (iLen != static_cast<ssize_t>(TCP_BIN_REG_FRAME_LEN)) {
        /* a fresh socket takes 67 bytes whole; anything less is no registration */
        LINK_LOG(pstLink, IVRA_LOG_DBG, "Send RegMsg i32Len = %d", static_cast<int>(iLen));
        LogErrno(pstLink, IVRA_LOG_DBG);
        QTA_MemFree_F(pstLink->u32Handle, pu8Frame, __FILE__, __LINE__);
        TcpBinLinkClosePre(pstLink);
        return 1;
    }
    IVRA_TraceBytes("SendRegDataToFerrox >>>>", pu8Frame, TCP_BIN_REG_FRAME_LEN, __FILE__, __LINE__);
    QTA_MemFree_F(pstLink->u32Handle, pu8Frame, __FILE__, __LINE__);
    return 0;
}

/* States 1, 2 and 3. An address of 0 is not set: the link connects nowhere
 * while neither is, and goes to the other address when only one is. */
void PreConnect(TcpBinLink *pstLink, bool bBackup)
{
    const u32 u32Ip0 = pstLink->stReg.u32Ip0;
    const u32 u32A = bBackup ? pstLink->stReg.u32Ip1 : u32Ip0;
    // Without this return, two unset addresses would send the state back and forth between primary
    // and backup on every tick.
    if (pstLink->stReg.u32Ip0 == 0 && pstLink->stReg.u32Ip1 == 0) {
        return;
    }
    if (u32A == 0) {
        TcpBinLinkClosePre(pstLink);
        pstLink->u8PreFails = 0;
        TcpBinLinkSetState(pstLink, bBackup ? TCP_BIN_STATE_PRECONNECT_PRIMARY : TCP_BIN_STATE_PRECONNECT_BACKUP);
        return;
    }
    if (pstLink->iPreFd < 0) {
        pstLink->iPreFd = NewSocket();
        if (pstLink->iPreFd < 0) {
            LINK_LOG(pstLink, IVRA_LOG_ERR, "alloc socket err");
            TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
            return;
        }
    }
    // Counted before the attempt. The socket is kept between attempts so that a connect under way
    // can finish; when the tries are used up it is closed and the next tick turns to the other
    // address.
    pstLink->u8PreFails++;
    LINK_LOG(pstLink, IVRA_LOG_DBG, "%d.%d.%d.%d", static_cast<int>(u32A >> 24), static_cast<int>(u32A >> 16 & 0xFF),
             static_cast<int>(u32A >> 8 & 0xFF), static_cast<int>(u32A & 0xFF));
    if (Connect(pstLink->iPreFd, u32A, pstLink->stReg.u16RegPort) != 0) {
        LINK_LOG(pstLink, IVRA_LOG_DBG, "connect err");
        LogErrno(pstLink, IVRA_LOG_DBG);
        if (pstLink->u8PreFails >= TCP_BIN_PRECONNECT_TRIES) {
            pstLink->u8PreFails = 0;
            TcpBinLinkClosePre(pstLink);
            TcpBinLinkSetState(pstLink, u32A == u32Ip0 ? TCP_BIN_STATE_PRECONNECT_BACKUP : TCP_BIN_STATE_PRECONNECT_PRIMARY);
        }
        return;
    }
    LINK_LOG(pstLink, IVRA_LOG_INF, "Build PreConnect Success! Server IP = 0x%x", u32A);
    pstLink->u8PreFails = 0;
    TcpBinLinkSetState(pstLink, SendRegFrame(pstLink) != 0 ? TCP_BIN_STATE_PRECONNECT_PRIMARY
                                                            : TCP_BIN_STATE_WAIT_REG_ANSWER);
}

/* State 4: the answer is read once, on the sixth tick. */
void ReadRegAnswer(TcpBinLink *pstLink)
{
    // Counting ticks gives the server time to answer: at 300 ms each, the sixth falls about 1.8 s
    // after the registration frame.
    if (pstLink->u8AnswerTicks < TCP_BIN_ANSWER_WAIT_TICKS) {
        pstLink->u8AnswerTicks++;
        return;
    }
    pstLink->u8AnswerTicks = 0;
    u8 *pu8Answer = static_cast<u8 *>(QTA_MemAlloc_F(pstLink->u32Handle, 0, TCP_BIN_REG_ANSWER_LEN, __FILE__, __LINE__));
    if (pu8Answer == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "Err malloc Fail");
        // Socket and state stay as they are, so the read is tried again after another full wait.
        return;
    }
    ssize_t iLen = recv(pstLink->iPreFd, pu8Answer, TCP_BIN_REG_ANSWER_LEN, MSG_DONTWAIT);
    // A short read is not continued: an answer that has not arrived whole by now, EAGAIN included,
    // sends the link back to DOWN and to a new registration.
    if (iLen < static_cast<ssize_t>(TCP_BIN_REG_ANSWER_LEN)) {
        if (iLen < 0) {
            LINK_LOG(pstLink, IVRA_LOG_ERR, "recv err");
            LogErrno(pstLink, IVRA_LOG_ERR);
        } else {
            LINK_LOG(pstLink, IVRA_LOG_ERR, "Recv Reg Msg err MsgLen = %d", static_cast<int>(iLen));
        }
        QTA_MemFree_F(pstLink->u32Handle, pu8Answer, __FILE__, __LINE__);
        TcpBinLinkClosePre(pstLink);
        TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
        return;
    }
    TcpBinLinkClosePre(pstLink);
    IVRA_TraceBytes("RecvRegDataFromFerrox  <<<<", pu8Answer, TCP_BIN_REG_ANSWER_LEN, __FILE__, __LINE__);
    TcpBinRegAnswer stAnswer{};
    TcpBinParseRegAnswer(pu8Answer, &stAnswer);
    QTA_MemFree_F(pstLink->u32Handle, pu8Answer, __FILE__, __LINE__);
    pstLink->u32ServerIp = stAnswer.u32ServerIp;
    pstLink->u16ServerPort = stAnswer.u16Port;
    pstLink->u8Tls = stAnswer.u8Tls;
    LINK_LOG(pstLink, IVRA_LOG_INF, "g_u32Serverip = 0x%x, ssl %d, g_u16PortId = %d", pstLink->u32ServerIp,
             pstLink->u8Tls, pstLink->u16ServerPort);
    if (pstLink->bTlsRequired && pstLink->u8Tls != 1) {
        /* the unit has TLS material: an answer without TLS is no reason to talk in the clear */
        LINK_LOG(pstLink, IVRA_LOG_ERR, "plain link refused");
        TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
        return;
    }
    TcpBinLinkSetState(pstLink, TCP_BIN_STATE_CONNECT);
}

// Builds context and session on the connected server socket from the material in stTls. When the
// session fails it closes the context it made; the socket is left to ConnectServer.
u16 SslNewCtxSession(TcpBinLink *pstLink)
{
    if (pstLink->stTls.pcBuf == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "pstSslCtx NULL");
        return 1;
    }
    pstLink->pstCtx = TcpBinTlsNewCtx(&pstLink->stTls, pstLink->u16Module);
    if (pstLink->pstCtx == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "SslNewCtxSession call fail!\n");
        return 1;
    }
    pstLink->pstSsl = TcpBinTlsNewSession(pstLink->pstCtx, pstLink->iServerFd, pstLink->u32ServerIp);
    if (pstLink->pstSsl == nullptr) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "SSL_new fail");
        TcpBinTlsClose(&pstLink->pstCtx, &pstLink->pstSsl);
        return 1;
    }
    return 0;
}

/* State 5. */
void ConnectServer(TcpBinLink *pstLink)
{
    if (pstLink->iServerFd < 0) {
        pstLink->iServerFd = NewSocket();
        if (pstLink->iServerFd < 0) {
            LINK_LOG(pstLink, IVRA_LOG_ERR, "Build Connect socket err ");
            LogErrno(pstLink, IVRA_LOG_ERR);
            TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
            return;
        }
    }
    // Looked at before connecting, so the tick after the last failed try gives up and goes back to
    // DOWN, and with it to a new registration.
    if (pstLink->u8Connects >= TCP_BIN_CONNECT_TRIES) {
        close(pstLink->iServerFd);
        pstLink->iServerFd = -1;
        pstLink->u8Connects = 0;
        TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
        return;
    }
    pstLink->u8Connects++;
    if (Connect(pstLink->iServerFd, pstLink->u32ServerIp, pstLink->u16ServerPort) != 0) {
        LINK_LOG(pstLink, IVRA_LOG_INF, "connect err");
        LogErrno(pstLink, IVRA_LOG_INF);
        return;
    }
    pstLink->u8Connects = 0;
    // A plain link gets here only while bTlsRequired is false: ReadRegAnswer refuses such an
    // answer otherwise, and ApplyTlsCfg sets the link to DOWN when it raises the flag.
    if (pstLink->u8Tls != 1) {
        TcpBinLinkSetState(pstLink, TCP_BIN_STATE_UP);
        return;
    }
    if (SslNewCtxSession(pstLink) != 0) {
        close(pstLink->iServerFd);
        pstLink->iServerFd = -1;
        TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
        return;
    }
    TcpBinLinkSetState(pstLink, TCP_BIN_STATE_TLS_CONNECT);
}

/* State 6: one handshake step per tick. */
void Handshake(TcpBinLink *pstLink)
{
    pstLink->u8Handshakes++;
    u32 u32Step = TcpBinTlsHandshake(pstLink->pstSsl);
    if (u32Step == TCP_BIN_TLS_PENDING) {
        LINK_LOG(pstLink, IVRA_LOG_INF, "SSL connect");
        if (pstLink->u8Handshakes >= TCP_BIN_HANDSHAKE_TRIES) {
            TcpBinLinkTeardown(pstLink);
            TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
        }
        return;
    }
    // Read before Teardown closes the session. Both results are needed below, since the verify
    // result can be X509_V_OK even though the handshake itself broke off.
    long lVerify = pstLink->pstSsl != nullptr ? SSL_get_verify_result(pstLink->pstSsl) : X509_V_ERR_UNSPECIFIED;
    if (u32Step == TCP_BIN_TLS_DONE && lVerify == X509_V_OK) {
        pstLink->u8Handshakes = 0;
        TcpBinLinkSetState(pstLink, TCP_BIN_STATE_UP);
        LINK_LOG(pstLink, IVRA_LOG_INF, "SSL Connect Success!");
        return;
    }
    /* a refused certificate, or a handshake the server broke off: no use repeating it */
    LINK_LOG(pstLink, IVRA_LOG_ERR, "SSL_get_verify_result");
    LINK_LOG(pstLink, IVRA_LOG_ERR, "err %s", X509_verify_cert_error_string(lVerify));
    TcpBinLinkTeardown(pstLink);
    TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
}

// Teardown comes first, so the socket is closed and the buffers are empty when the down indication
// goes out. Callers that log errno do so before this call, as close may change it.
void Fail(TcpBinLink *pstLink)
{
    TcpBinLinkTeardown(pstLink);
    TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
}

u32 TxResume(TcpBinLink *pstLink)
{
    if (pstLink->pstSsl != nullptr) {
        return TcpBinTxResume(&pstLink->stTx, NowMs(), TcpBinWriteTls, pstLink->pstSsl);
    }
    return TcpBinTxResume(&pstLink->stTx, NowMs(), TcpBinWritePlain, &pstLink->iServerFd);
}

/* State 7: the rest of a partly written frame first, then at most one read. */
void PollServer(TcpBinLink *pstLink)
{
    if (pstLink->iServerFd < 0) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "Server_fd Invalid");
        Fail(pstLink);
        return;
    }
    if (TxResume(pstLink) == TCP_BIN_TX_FAILED) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "Send Msg To Server i32Ret = %d", -1);
        LogErrno(pstLink, IVRA_LOG_ERR);
        Fail(pstLink);
        return;
    }
    /* bytes the TLS layer holds already make no noise on the socket */
    bool bReadable = pstLink->pstSsl != nullptr && SSL_pending(pstLink->pstSsl) > 0;
    if (!bReadable) {
        // The timeout of 0 keeps the task from waiting here. poll also reports hang-ups and errors
        // that were not asked for, so a lost connection comes up as readable and TcpBinLinkRecv
        // finds it out.
        pollfd stPoll{pstLink->iServerFd, POLLIN, 0};
        int iReady = poll(&stPoll, 1, 0);
        if (iReady < 0) {
            LINK_LOG(pstLink, IVRA_LOG_ERR, "select err");
            LogErrno(pstLink, IVRA_LOG_ERR);
            Fail(pstLink);
            return;
        }
        bReadable = iReady > 0;
    }
    if (bReadable) {
        // One read of at most 2048 bytes per 300 ms tick limits reception to about 6.8 kB/s.
        u16 u16Ret = TcpBinLinkRecv(pstLink);
        if (u16Ret != 0) {
            LINK_LOG(pstLink, IVRA_LOG_INF, "RecvMsgFromServer ERR=%d", u16Ret);
        }
    }
}

}  // namespace

// Copies the table, so the caller's need not live on; null puts the board's functions back.
void TcpBinLinkSetSeam(const TcpBinLinkSeam *pstSeam) { s_stSeam = pstSeam != nullptr ? *pstSeam : kBoardSeam; }

void TcpBinLinkInit(TcpBinLink *pstLink, u16 u16Module, u32 u32Handle)
{
    // Releases nothing, so a link in use has to be torn down first. The descriptors get -1 below
    // because 0 is a valid one and the closing functions test for >= 0.
    memset(static_cast<void *>(pstLink), 0, sizeof(*pstLink));
    pstLink->u8State = TCP_BIN_STATE_DOWN;
    pstLink->u16Module = u16Module;
    pstLink->u32Handle = u32Handle;
    pstLink->stReg.u16RegPort = TCP_BIN_REG_PORT;
    pstLink->iPreFd = -1;
    pstLink->iServerFd = -1;
    TcpBinTxReset(&pstLink->stTx);
}

void TcpBinLinkSetState(TcpBinLink *pstLink, u8 u8State)
{
    u8 u8Old = pstLink->u8State;
    // Setting the same state again does nothing, so up and down are indicated once per change.
    // Sockets are the caller's business: this function closes none.
    if (u8Old == u8State) {
        return;
    }
    pstLink->u8State = u8State;
    LINK_LOG(pstLink, IVRA_LOG_INF, "state:%d", u8State);
    if (u8Old == TCP_BIN_STATE_UP) {
        Indicate(pstLink, TCP_BIN_IND_DOWN);
    }
    if (u8State == TCP_BIN_STATE_UP) {
        Indicate(pstLink, TCP_BIN_IND_UP);
    }
}

// Ends the server connection but leaves the pre-connection socket, the registration data, the TLS
// material and the state alone. Received bytes and the unsent rest of a frame are dropped so that
// they do not run into the next connection's stream.
void TcpBinLinkTeardown(TcpBinLink *pstLink)
{
    TcpBinTlsClose(&pstLink->pstCtx, &pstLink->pstSsl);
    if (pstLink->iServerFd >= 0) {
        close(pstLink->iServerFd);
        pstLink->iServerFd = -1;
    }
    pstLink->u8PreFails = 0;
    pstLink->u8Connects = 0;
    pstLink->u8Handshakes = 0;
    pstLink->u8AnswerTicks = 0;
    memset(pstLink->au8Rx, 0, sizeof(pstLink->au8Rx));
    pstLink->u16Fill = 0;
    TcpBinTxReset(&pstLink->stTx);
}

void TcpBinLinkClosePre(TcpBinLink *pstLink)
{
    if (pstLink->iPreFd >= 0) {
        close(pstLink->iPreFd);
        pstLink->iPreFd = -1;
    }
}

void TcpBinLinkTick(TcpBinLink *pstLink)
{
    switch (pstLink->u8State) {
    case TCP_BIN_STATE_DOWN:
    case TCP_BIN_STATE_PRECONNECT_PRIMARY:
        PreConnect(pstLink, false);
        break;
    case TCP_BIN_STATE_PRECONNECT_BACKUP:
        PreConnect(pstLink, true);
        break;
    case TCP_BIN_STATE_WAIT_REG_ANSWER:
        ReadRegAnswer(pstLink);
        break;
    case TCP_BIN_STATE_CONNECT:
        ConnectServer(pstLink);
        break;
    case TCP_BIN_STATE_TLS_CONNECT:
        Handshake(pstLink);
        break;
    case TCP_BIN_STATE_UP:
        PollServer(pstLink);
        break;
    default:
        break;
    }
}

u16 TcpBinLinkWrite(TcpBinLink *pstLink, const u8 *pu8Frame, u32 u32Len)
{
    if (pstLink->u8State != TCP_BIN_STATE_UP) {
        return 0;
    }
    u64 u64Now = NowMs();
    /* the rest of an earlier frame goes first, so frames never interleave */
    u32 u32Ret = TxResume(pstLink);
    if (u32Ret != TCP_BIN_TX_FAILED) {
        u32Ret = pstLink->pstSsl != nullptr
                     ? TcpBinTxStart(&pstLink->stTx, pu8Frame, u32Len, u64Now, TcpBinWriteTls, pstLink->pstSsl)
                     : TcpBinTxStart(&pstLink->stTx, pu8Frame, u32Len, u64Now, TcpBinWritePlain, &pstLink->iServerFd);
    }
    // Busy means the earlier frame is still not out: this one is not taken and the caller gets 1.
    // A failed link returns 0 instead; the registered module hears of it through the down
    // indication.
    if (u32Ret == TCP_BIN_TX_BUSY) {
        return 1;
    }
    if (u32Ret == TCP_BIN_TX_FAILED) {
        LINK_LOG(pstLink, IVRA_LOG_ERR, "Send Msg To Server i32Ret = %d", -1);
        LogErrno(pstLink, IVRA_LOG_ERR);
        Fail(pstLink);
        return 0;
    }
    return 0;
}

u16 TcpBinLinkRecv(TcpBinLink *pstLink)
{
    // At least 1: the splitter leaves an incomplete frame's bytes, fewer than L + 8 and so at most
    // 2047. With no room the read would return 0 and look like a closed connection.
    u32 u32Room = TCP_BIN_BUF - pstLink->u16Fill;
    u8 *pu8At = pstLink->au8Rx + pstLink->u16Fill;
    int iLen;
    bool bNothingYet = false;
    if (pstLink->pstSsl != nullptr) {
        iLen = SSL_read(pstLink->pstSsl, pu8At, static_cast<int>(u32Room));
        if (iLen <= 0) {
            int iErr = SSL_get_error(pstLink->pstSsl, iLen);
            /* TLS records without data (session tickets, key updates) */
            bNothingYet = iErr == SSL_ERROR_WANT_READ || iErr == SSL_ERROR_WANT_WRITE;
            // SSL_get_error looks at the thread's error queue, so entries left here would distort
            // the verdict on a later call.
            ERR_clear_error();
        }
    } else {
        iLen = static_cast<int>(recv(pstLink->iServerFd, pu8At, u32Room, MSG_DONTWAIT));
        // A recv of 0 means that the server has closed; it is not among these cases, so the link
        // is torn down below.
        bNothingYet = iLen < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    if (iLen <= 0) {
        if (bNothingYet) {
            return 0;
        }
        LINK_LOG(pstLink, IVRA_LOG_DBG, "Recv Server Msg RecvLen = %d", iLen);
        LogErrno(pstLink, IVRA_LOG_DBG);
        Fail(pstLink);
        return TCP_BIN_ERR_RECV;
    }
    // With 10 bytes held and 30 read, 40 are split. If they begin two frames of L = 20, the first
    // is delivered with 28 bytes, and the 12 left over move to the front and become the new fill.
    u32 u32Fill = pstLink->u16Fill + static_cast<u32>(iLen);
    pstLink->u16Fill = static_cast<u16>(TcpBinSplit(pstLink->au8Rx, u32Fill, Deliver, pstLink));
    return 0;
}
