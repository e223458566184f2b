/*
 * The link record of the TCP link to the network-management server and its
 * connection procedure, run on the task's 300 ms tick:
 *   1, 2  pre-connect to the primary address,   3  to the backup address,
 *   4     read the registration answer,         5  connect to the server,
 *   6     TLS handshake,                        7  up: poll and read.
 * Only the task "TCPBIN" touches the record.
 */
#ifndef TCP_BIN_LINK_H
#define TCP_BIN_LINK_H

#include <openssl/ssl.h>

#include "qta_types.h"
#include "tcp_bin_frame.h"
#include "tcp_bin_records.h"
#include "tcp_bin_tx.h"

#define TCP_BIN_STATE_DOWN                 1u
#define TCP_BIN_STATE_PRECONNECT_PRIMARY   2u
#define TCP_BIN_STATE_PRECONNECT_BACKUP    3u
#define TCP_BIN_STATE_WAIT_REG_ANSWER      4u
#define TCP_BIN_STATE_CONNECT              5u
#define TCP_BIN_STATE_TLS_CONNECT          6u
#define TCP_BIN_STATE_UP                   7u

#define TCP_BIN_PRECONNECT_TRIES   5u    /* failed connect calls before the other address */
#define TCP_BIN_CONNECT_TRIES      20u
#define TCP_BIN_HANDSHAKE_TRIES    20u
#define TCP_BIN_ANSWER_WAIT_TICKS  5u    /* ticks only counted before the answer is read */

/* kinds of PortRecvInd */
#define TCP_BIN_IND_DATA 1u
#define TCP_BIN_IND_UP   3u
#define TCP_BIN_IND_DOWN 4u

/* results of the receive side */
#define TCP_BIN_ERR_RECV      0x9009u
#define TCP_BIN_ERR_POST      0x9002u

typedef struct {
    u8 u8State;
    u16 u16Module;             /* source of what the link sends */
    u16 u16Registered;         /* receiver of PortRecvInd; 0 until a registration */
    u32 u32Handle;
    u32 u32TaskId;
    u32 u32TimerId;
    TcpBinReg stReg;           /* addresses, registration port and the unit's identity */
    u32 u32ServerIp;           /* from the registration answer */
    u16 u16ServerPort;
    u8 u8Tls;                  /* 1: the server link uses TLS */
    int iPreFd;                /* pre-connection to the registration service */
    int iServerFd;
    u8 u8PreFails;
    u8 u8Connects;
    u8 u8Handshakes;
    u8 u8AnswerTicks;
    SSL_CTX *pstCtx;
    SSL *pstSsl;
    TcpBinTlsCfg stTls;        /* pcBuf null: no TLS material */
    bool bTlsRequired;         /* TLS material was accepted once: no plain link any more */
    u8 au8Rx[TCP_BIN_BUF];
    u16 u16Fill;
    u16 u16IndSeq;
    u16 u16Ticks;
    TcpBinTx stTx;
} TcpBinLink;

/* What the link asks of the board: a non-blocking IPv4 stream socket (or
 * -1), a connect (0 connected, else -1 with errno) and the time in ms. The
 * board's network seam and clock unless a fuzz target hands in its own
 * (socket pairs, scripted time); null puts the board's back. */
typedef struct {
    int (*pfnSocket)(void);
    int (*pfnConnect)(int iFd, u32 u32Ip, u16 u16Port);
    u64 (*pfnNowMs)(void);
} TcpBinLinkSeam;
void TcpBinLinkSetSeam(const TcpBinLinkSeam *pstSeam);

/* Start values; no socket, no material. */
void TcpBinLinkInit(TcpBinLink *pstLink, u16 u16Module, u32 u32Handle);
/* One 300 ms tick of the connection procedure. */
void TcpBinLinkTick(TcpBinLink *pstLink);
/* Every change of the link state: logs it and tells the registered module when the link comes up or goes down. */
void TcpBinLinkSetState(TcpBinLink *pstLink, u8 u8State);
/* Ends the TLS session and context and the server socket, clears the counters and the receive buffer. */
void TcpBinLinkTeardown(TcpBinLink *pstLink);
void TcpBinLinkClosePre(TcpBinLink *pstLink);
/* Writes one whole frame (marker on) while the link is up: 0 taken or dropped
 * while the link is down, 1 not taken (a frame still waits to be completed,
 * or the link failed and was torn down). */
u16 TcpBinLinkWrite(TcpBinLink *pstLink, const u8 *pu8Frame, u32 u32Len);
/* The receive side of state 7: one read, the frames split and delivered. */
u16 TcpBinLinkRecv(TcpBinLink *pstLink);

#endif
