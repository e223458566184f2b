/*
 * Fuzz target: the task "TCPBIN" run by hand through its own loop and the
 * link's state machine: registration, pre-connection and its answer, the
 * server connection, the TLS handshake and the up link's reads and writes.
 * The link's sockets are socket pairs whose other ends the target holds as
 * the network-management side (the peer); its time is the script's, 300 ms
 * a tick. The peer takes up TLS on a connection whose first byte opens a
 * handshake (server "srv", 127.0.0.1, requiring a client certificate of "ca";
 * the certificates are made at start), and randomness is a fixed sequence
 * for each input, so a run is the same every time.
 *
 * The input is a script of events, each {u8 op, operands}: bits 1..3 of op
 * the event, bit 7 lets the task run at the end of it (else what the event
 * raised waits for a later run), bits 0, 5 and 6 pick variants:
 *   0  ticks                      {u8 n - 1}; with bit 7 the task runs at each
 *   1  raw bytes from the peer    {u8 n, n bytes}, on the server connection, else the pre-connection
 *   2  a frame from the peer      {u8 n, n body bytes}, over TLS when it is up
 *   3  a registration             {u8 flags}: bit 0 no primary, 1 no backup, 2 no ESN,
 *                                  3 from another module, 4 another registration port; bit 0 of op: any bytes {u8 n, n}
 *   4  the registration answer    {u8 address, u8 TLS flag, u16 port}; bit 0 of op: any {u8 n, n bytes}
 *   5  TLS material               {u8 what}: the client's with CA "ca" or "otherca", a wrong
 *                                  pass phrase, a missing file, or any bytes {u8 n, n}; bit 6: from another module
 *   6  a frame to send            {u8 n, n body bytes}; bit 0 of op: any payload {u8 n, n}
 *   7  the peer                   {u8 what}: closes, half-closes, stops or resumes reading, the next
 *                                  connects fail {u8 count}, a TLS close notice, a key update, a message of another type
 * Checks: what the link writes on a connection is whole frames back to back
 * (one left unfinished only where the link gave the connection up); the
 * registration frame is a good frame; the registered module gets good
 * frames only and the link's up and down notices in turn; once TLS
 * material is accepted, no link comes up without TLS; a TLS material answer
 * echoes its request; the reset leaves no memory held.
 */
#define OPENSSL_SUPPRESS_DEPRECATED   /* the fixed randomness is a legacy RAND_METHOD */

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include "fuzz_port.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_modbus_rtu.h"
#include "port_tcp_bin_steps.h"
#include "tcp_bin_frame.h"
#include "tcp_bin_link.h"
#include "tcp_bin_records.h"
#include "tcp_bin_test_certs.h"

namespace {

using tcpbintest::Bytes;
using zevfuzz::Script;

constexpr u16 kLinkModule = 11;
constexpr u16 kPlugin = 28;
constexpr u16 kOther = 33;
constexpr u32 kTickMs = 300;

const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_NET, IVRA_PORT_PROTO_TCP_BIN, 0, kLinkModule, 0, nullptr, nullptr},
};

/* ---- fixed randomness: a xorshift sequence started again for each input ---- */

u64 s_u64Rand = 1;

int RandBytes(unsigned char *pu8, int iNum)
{
    for (int i = 0; i < iNum; i++) {
        s_u64Rand ^= s_u64Rand << 13;
        s_u64Rand ^= s_u64Rand >> 7;
        s_u64Rand ^= s_u64Rand << 17;
        pu8[i] = static_cast<unsigned char>(s_u64Rand >> 24);
    }
    return 1;
}
int RandSeed(const void *, int) { return 1; }
int RandAdd(const void *, int, double) { return 1; }
int RandStatus() { return 1; }
const RAND_METHOD kFixedRand = {RandSeed, RandBytes, nullptr, RandAdd, RandBytes, RandStatus};

/* ---- the peer: the far ends of the link's sockets ---- */

struct Conn {
    int iLinkFd = -1;
    int iPeerFd = -1;
    bool bServer = false;   /* connected in state 5; else the pre-connection */
    SSL *pstSsl = nullptr;
    bool bAccepted = false;
    Bytes stream;           /* what the link wrote, as the peer read it (decrypted) */
    ~Conn()
    {
        if (pstSsl != nullptr) {
            SSL_free(pstSsl);
        }
        if (iPeerFd >= 0) {
            close(iPeerFd);
        }
    }
};

struct World {
    tcpbintest::TestCerts certs;
    SSL_CTX *pstServerCtx = nullptr;
    u32 u32MsgBit = 0;
    u32 u32TickBit = 0;
};
World *s_pWorld = nullptr;

struct Run {
    std::vector<std::unique_ptr<Conn>> conns;
    u64 u64NowMs = 1000000;
    u32 u32Pending = 0;
    u32 u32FailConnects = 0;
    bool bStalled = false;
    bool bMaterial = false;       /* TLS material was accepted */
    int iUp = 0;                  /* the last notice: 1 up, 0 down or none */
    u16 u16Seq = 0;
    std::vector<std::pair<u16, u32>> tlsAsked;   /* sequence, request word */
};
Run *s_pRun = nullptr;

Conn *Latest(bool bServer)
{
    for (auto it = s_pRun->conns.rbegin(); it != s_pRun->conns.rend(); ++it) {
        if ((*it)->bServer == bServer) {
            return it->get();
        }
    }
    return nullptr;
}

int SeamSocket()
{
    int aiFd[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, aiFd) != 0) {
        return -1;
    }
    /* small buffers, so that a peer that stops reading soon leaves a frame half written */
    int iSize = 4096;
    setsockopt(aiFd[0], SOL_SOCKET, SO_SNDBUF, &iSize, sizeof(iSize));
    setsockopt(aiFd[1], SOL_SOCKET, SO_RCVBUF, &iSize, sizeof(iSize));
    /* a descriptor number the link closed and now has again: that connection is over */
    std::vector<std::unique_ptr<Conn>> &conns = s_pRun->conns;
    for (auto it = conns.begin(); it != conns.end();) {
        it = (*it)->iLinkFd == aiFd[0] ? conns.erase(it) : it + 1;
    }
    std::unique_ptr<Conn> conn(new Conn);
    conn->iLinkFd = aiFd[0];
    conn->iPeerFd = aiFd[1];
    conns.push_back(std::move(conn));
    return aiFd[0];
}

int SeamConnect(int iFd, u32 u32Ip, u16)
{
    if (s_pRun->u32FailConnects != 0) {
        s_pRun->u32FailConnects--;
        errno = ECONNREFUSED;
        return -1;
    }
    if (u32Ip >> 24 != 127) {
        errno = ENETUNREACH;   /* as the board's seam refuses */
        return -1;
    }
    for (auto it = s_pRun->conns.rbegin(); it != s_pRun->conns.rend(); ++it) {
        if ((*it)->iLinkFd == iFd) {
            (*it)->bServer = PortTcpBinStepsState() == TCP_BIN_STATE_CONNECT;
            return 0;
        }
    }
    errno = EBADF;
    return -1;
}

u64 SeamNow() { return s_pRun->u64NowMs; }

/* Whole frames back to back: every frame starts with the marker right after the last. */
void CheckStream(Conn &conn)
{
    Bytes &s = conn.stream;
    size_t uAt = 0;
    while (s.size() - uAt >= 6) {
        if (s[uAt] != 0xF6 || s[uAt + 1] != 0x34) {
            __builtin_trap();
        }
        size_t uLen = (s[uAt + 3] << 8 | s[uAt + 4]) + 8u;
        if (s.size() - uAt < uLen) {
            break;
        }
        u16 u16Len = 0;
        if (!conn.bServer && (uLen != TCP_BIN_REG_FRAME_LEN ||
                              TcpBinCheckFrame(s.data() + uAt, static_cast<u32>(uLen), &u16Len) != TCP_BIN_FRAME_GOOD)) {
            __builtin_trap();   /* the registration frame */
        }
        uAt += uLen;
    }
    s.erase(s.begin(), s.begin() + static_cast<long>(uAt));
}

/* The peer's part after each event: the TLS handshake on its side, and
 * reading what the link wrote unless it stopped reading. */
void Service()
{
    for (std::unique_ptr<Conn> &pConn : s_pRun->conns) {
        Conn &conn = *pConn;
        if (conn.iPeerFd < 0) {
            continue;
        }
        if (conn.bServer && conn.pstSsl == nullptr) {
            u8 u8First = 0;
            if (recv(conn.iPeerFd, &u8First, 1, MSG_PEEK | MSG_DONTWAIT) == 1 && u8First == 0x16) {
                conn.pstSsl = SSL_new(s_pWorld->pstServerCtx);
                if (conn.pstSsl != nullptr) {
                    SSL_set_fd(conn.pstSsl, conn.iPeerFd);
                    SSL_set_accept_state(conn.pstSsl);
                }
            }
        }
        if (conn.pstSsl != nullptr && !conn.bAccepted) {
            conn.bAccepted = SSL_do_handshake(conn.pstSsl) == 1;
            ERR_clear_error();
        }
        if (s_pRun->bStalled) {
            continue;
        }
        u8 au8[2048];
        for (;;) {
            int iN;
            if (conn.pstSsl != nullptr) {
                if (!conn.bAccepted) {
                    break;
                }
                iN = SSL_read(conn.pstSsl, au8, sizeof(au8));
                ERR_clear_error();
            } else {
                iN = static_cast<int>(recv(conn.iPeerFd, au8, sizeof(au8), MSG_DONTWAIT));
            }
            if (iN <= 0) {
                break;
            }
            conn.stream.insert(conn.stream.end(), au8, au8 + iN);
        }
        CheckStream(conn);
    }
}

void RunTask()
{
    u32 u32Events = s_pRun->u32Pending;
    s_pRun->u32Pending = 0;
    if (u32Events != 0) {
        PortTcpBinStep(u32Events);
    }
}

void CheckTaken()
{
    for (u16 u16Module : {kPlugin, kOther}) {
        zevfuzz::Taken m;
        while (zevfuzz::TakeFrom(u16Module, &m)) {
            const Bytes &p = m.payload;
            if (m.u16Type == IVRA_MSG_PORT_TLS_CFG) {
                bool bKnown = false;
                for (const auto &asked : s_pRun->tlsAsked) {
                    bKnown = bKnown || (asked.first == m.u16Seq && p.size() == 6 &&
                                        (p[2] | p[3] << 8 | p[4] << 16 | static_cast<u32>(p[5]) << 24) == asked.second);
                }
                if (!bKnown) {
                    __builtin_trap();
                }
                s_pRun->bMaterial = s_pRun->bMaterial || (p[0] == 0 && p[1] == 0);
                continue;
            }
            if (m.u16Type != IVRA_MSG_PORT_RECV || p.empty()) {
                __builtin_trap();
            }
            if (p[0] == TCP_BIN_IND_UP) {
                Conn *pConn = Latest(true);
                if (s_pRun->iUp != 0 || p.size() != 9 || (s_pRun->bMaterial && (pConn == nullptr || pConn->pstSsl == nullptr))) {
                    __builtin_trap();   /* up twice, or up in the clear with TLS material */
                }
                s_pRun->iUp = 1;
            } else if (p[0] == TCP_BIN_IND_DOWN) {
                if (s_pRun->iUp != 1) {
                    __builtin_trap();
                }
                s_pRun->iUp = 0;
            } else {
                /* {1, version, L, 0, body, CRC}: a good frame without its marker */
                if (p[0] != TCP_BIN_IND_DATA || p.size() < 7 || p.size() != (p[2] << 8 | p[3]) + 7u ||
                    IVRA_PortCrc16(p.data() + 5, static_cast<u16>(p.size() - 7)) != (p[p.size() - 2] << 8 | p.back())) {
                    __builtin_trap();
                }
            }
        }
    }
}

void Post(u16 u16Src, u16 u16Type, const Bytes &payload)
{
    u16 u16Seq = ++s_pRun->u16Seq;
    if (!zevfuzz::PostTo(kLinkModule, u16Src, u16Type, u16Seq, payload)) {
        return;
    }
    s_pRun->u32Pending |= s_pWorld->u32MsgBit;
    if (u16Type == IVRA_MSG_PORT_TLS_CFG) {
        u32 u32Request = payload.size() >= 4 ? (payload[0] | payload[1] << 8 | payload[2] << 16 |
                                                static_cast<u32>(payload[3]) << 24)
                                             : 0;
        s_pRun->tlsAsked.emplace_back(u16Seq, u32Request);
    }
}

void PeerWrite(Conn *pConn, const Bytes &bytes, bool bTls)
{
    if (pConn == nullptr || pConn->iPeerFd < 0 || bytes.empty()) {
        return;
    }
    if (bTls && pConn->pstSsl != nullptr && pConn->bAccepted) {
        (void)SSL_write(pConn->pstSsl, bytes.data(), static_cast<int>(bytes.size()));
        ERR_clear_error();
        return;
    }
    (void)send(pConn->iPeerFd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

Conn *Current()
{
    Conn *pConn = Latest(true);
    return pConn != nullptr ? pConn : Latest(false);
}

void PeerEvent(Script &script)
{
    Conn *pConn = Current();
    switch (script.Byte() % 8) {
    case 0:
        if (pConn != nullptr && pConn->iPeerFd >= 0) {
            if (pConn->pstSsl != nullptr) {
                SSL_free(pConn->pstSsl);
                pConn->pstSsl = nullptr;
            }
            close(pConn->iPeerFd);
            pConn->iPeerFd = -1;
        }
        return;
    case 1:
        if (pConn != nullptr && pConn->iPeerFd >= 0) {
            shutdown(pConn->iPeerFd, SHUT_WR);
        }
        return;
    case 2:
        s_pRun->bStalled = true;
        return;
    case 3:
        s_pRun->bStalled = false;
        return;
    case 4:
        s_pRun->u32FailConnects = script.Byte() % 8;
        return;
    case 5:
        if (pConn != nullptr && pConn->pstSsl != nullptr && pConn->bAccepted) {
            SSL_shutdown(pConn->pstSsl);
            ERR_clear_error();
        }
        return;
    case 6:
        if (pConn != nullptr && pConn->pstSsl != nullptr && pConn->bAccepted) {
            SSL_key_update(pConn->pstSsl, SSL_KEY_UPDATE_REQUESTED);
            SSL_do_handshake(pConn->pstSsl);
            ERR_clear_error();
        }
        return;
    default:
        Post(kPlugin, static_cast<u16>(0x0600 + script.Byte() % 0x30), Bytes());
        return;
    }
}

Bytes Material(Script &script)
{
    const tcpbintest::TestCerts &certs = s_pWorld->certs;
    switch (script.Byte() % 6) {
    case 0:
    case 1:
        return tcpbintest::ClientTlsCfg(certs, script.U16(), 0);
    case 2:
        return tcpbintest::ClientTlsCfg(certs, script.U16(), 0, "otherca");
    case 3:
        return tcpbintest::ClientTlsCfg(certs, script.U16(), 0, "ca", "wrong");
    case 4:
        return tcpbintest::TlsCfgPayload(script.U16(), TCP_BIN_TLS_OPT_MASK & 0x02000000u,
                                         {certs.Path("ca", "pem"), certs.Path("none", "pem"), certs.Path("cli", "key"),
                                          tcpbintest::kTlsKeyPass});
    default: {
        Bytes any;
        script.Bytes(script.Byte(), &any);
        return any;
    }
    }
}

void Event(Script &script)
{
    u8 u8Op = script.Byte();
    bool bRun = (u8Op & 0x80) != 0;
    bool bAny = (u8Op & 0x01) != 0;
    Bytes bytes;
    switch ((u8Op >> 1) & 7) {
    case 0: {
        u32 u32Ticks = script.Byte() % 32 + 1u;
        for (u32 i = 0; i < u32Ticks; i++) {
            s_pRun->u64NowMs += kTickMs;
            s_pRun->u32Pending |= s_pWorld->u32TickBit;
            if (bRun) {
                RunTask();
            }
            Service();
            CheckTaken();
        }
        break;
    }
    case 1:
        script.Bytes(script.Byte(), &bytes);
        PeerWrite(Current(), bytes, false);
        break;
    case 2: {
        Bytes body;
        script.Bytes(script.Byte(), &body);
        bytes = tcpbintest::LinkFrame(body);
        PeerWrite(Current(), bytes, true);
        break;
    }
    case 3: {
        if (bAny) {
            script.Bytes(script.Byte(), &bytes);
            Post(kPlugin, IVRA_MSG_PORT_REG, bytes);
            break;
        }
        u8 u8Flags = script.Byte();
        tcpbintest::Reg reg;
        reg.u32Ip0 = (u8Flags & 1) != 0 ? 0 : tcpbintest::kLoopback;
        reg.u32Ip1 = (u8Flags & 2) != 0 ? 0 : tcpbintest::kLoopback + 1;
        if ((u8Flags & 4) != 0) {
            reg.esn.assign(reg.esn.size(), 0);
        }
        if ((u8Flags & 16) != 0) {
            reg.u32Port = tcpbintest::kRegPort + 1;
        }
        Post((u8Flags & 8) != 0 ? kOther : kPlugin, IVRA_MSG_PORT_REG, tcpbintest::RegInfo(reg));
        break;
    }
    case 4:
        if (bAny) {
            script.Bytes(script.Byte() % 32, &bytes);
        } else {
            static const u32 kAddresses[] = {tcpbintest::kLoopback, tcpbintest::kLoopback + 1, 0x0A000001};
            u32 u32Ip = kAddresses[script.Byte() % 3];
            u8 u8Tls = script.Byte() % 3;
            u16 u16Port = script.U16();
            bytes = tcpbintest::RegAnswer(u32Ip, u16Port, u8Tls, u16Port);
        }
        PeerWrite(Latest(false), bytes, false);
        break;
    case 5:
        Post((u8Op & 0x40) != 0 ? kOther : kPlugin, IVRA_MSG_PORT_TLS_CFG, Material(script));
        break;
    case 6:
        if (bAny) {
            script.Bytes(script.Byte(), &bytes);
        } else {
            Bytes body;
            script.Bytes(script.Byte(), &body);
            bytes = tcpbintest::LinkFrame(body);
            bytes.erase(bytes.begin(), bytes.begin() + 2);   /* PortSendReq: the frame without its marker */
        }
        Post(kPlugin, IVRA_MSG_PORT_SEND, bytes);
        break;
    default:
        PeerEvent(script);
        break;
    }
    if (bRun) {
        RunTask();
    }
    Service();
    CheckTaken();
}

void RemoveCerts()
{
    if (s_pWorld != nullptr) {
        s_pWorld->certs.Remove();
    }
}

bool SetUp()
{
    signal(SIGPIPE, SIG_IGN);   /* as the unit: a peer gone is a write error, not the end */
    /* the link traces every frame on standard output, and the openssl program talks there;
     * the fuzzer reports on standard error */
    if (freopen("/dev/null", "w", stdout) == nullptr) {
        return false;
    }
    const u16 au16Peers[] = {kPlugin, kOther};
    u32 u32Task = zevfuzz::PortWorldReady(au16Peers, 2);
    if (u32Task == 0) {
        return false;
    }
    s_pWorld = new World;
    atexit(RemoveCerts);
    if (!s_pWorld->certs.Make()) {
        return false;
    }
    SSL_CTX *pstCtx = SSL_CTX_new(TLS_server_method());
    if (pstCtx == nullptr || SSL_CTX_use_certificate_chain_file(pstCtx, s_pWorld->certs.HostPath("srv", "pem").c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(pstCtx, s_pWorld->certs.HostPath("srv", "key").c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_load_verify_locations(pstCtx, s_pWorld->certs.HostPath("ca", "pem").c_str(), nullptr) != 1) {
        return false;
    }
    SSL_CTX_set_verify(pstCtx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    SSL_CTX_set_min_proto_version(pstCtx, TLS1_2_VERSION);
    /* no resumption: the link never resumes, and a cache would grow with every input */
    SSL_CTX_set_session_cache_mode(pstCtx, SSL_SESS_CACHE_OFF);
    s_pWorld->pstServerCtx = pstCtx;
    if (RAND_set_rand_method(&kFixedRand) != 1) {
        return false;
    }
    static const TcpBinLinkSeam kSeam = {SeamSocket, SeamConnect, SeamNow};
    TcpBinLinkSetSeam(&kSeam);
    PortTcpBinStepsBits(&s_pWorld->u32MsgBit, &s_pWorld->u32TickBit);
    return PortTcpBinStepsInit(kTable, 1, u32Task) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize > 4096) {
        return 0;
    }
    s_u64Rand = 0x9E3779B97F4A7C15ull;
    Run run;
    s_pRun = &run;
    PortTcpBinStepsReset();
    Script script(pu8Data, uSize);
    while (script.More()) {
        Event(script);
    }
    PortTcpBinStepsReset();
    CheckTaken();
    run.conns.clear();
    s_pRun = nullptr;
    if (zevfuzz::HandleLiveBlocks("TCPBIN") != 0) {
        __builtin_trap();
    }
    return 0;
}
