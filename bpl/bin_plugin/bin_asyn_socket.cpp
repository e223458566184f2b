/*
 * Non-blocking TCP and TLS client sockets of the binary plug-in (see
 * bin_asyn_socket.h).
 */
#include "bin_asyn_socket.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "bin_frame_internal.h"
#include "board_net.h"
#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "ivra_pem.h"

const char kAsynSslCipherList[] =
    "EECDH+ECDSA+AESGCM:EECDH+aRSA+AESGCM:EECDH+ECDSA+SHA384:EECDH+ECDSA+SHA256:EECDH+aRSA+SHA384:"
    "EECDH+aRSA+SHA256:EECDH:EDH+aRSA:RSA+AES:!aNULL:!eNULL:!LOW:!3DES:!MD5:!EXP:!PSK:!SRP:!DSS:!RC4";

namespace {

constexpr int kVerifyDepth = 5;

/* The actions of AsynSslIoFailed's log line. */
constexpr int kActionHandshake = 0;
constexpr int kActionWrite = 1;
constexpr int kActionRead = 2;

int ClampLen(u32 u32Len) { return u32Len > static_cast<u32>(INT_MAX) ? INT_MAX : static_cast<int>(u32Len); }

/* The stream socket of Create: the descriptor, or -2 (nothing left open). */
int AsynSocketOpen(bool bListen, const u8 *pu8Addr, const u8 *pu8Port)
{
    const int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (iFd < 0) {
        BIN_LOG(IVRA_LOG_ERR, "sock fail");
        return ASYN_SOCK_FAILED;
    }
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    if (pu8Addr != nullptr) {
        memcpy(&stAddr.sin_addr.s_addr, pu8Addr, 4);
        BIN_LOG(IVRA_LOG_INF, "socke IP:%x", static_cast<unsigned>(ntohl(stAddr.sin_addr.s_addr)));
    } else {
        stAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    if (pu8Port != nullptr) {
        memcpy(&stAddr.sin_port, pu8Port, 2);
        BIN_LOG(IVRA_LOG_INF, "socke Port:%d", ntohs(stAddr.sin_port));
    }
    const sockaddr *pstAddr = reinterpret_cast<const sockaddr *>(&stAddr);
    if (!bListen) {
        /* the connection goes on in the background; Select tells its end */
        if (BRD_NetConnect(iFd, pstAddr, sizeof(stAddr)) != 0 && errno != EINPROGRESS) {
            BIN_LOG(IVRA_LOG_ERR, "connect fail %s", strerror(errno));
            close(iFd);
            return ASYN_SOCK_FAILED;
        }
        return iFd;
    }
    if (BRD_NetBind(iFd, pstAddr, sizeof(stAddr)) != 0) {
        BIN_LOG(IVRA_LOG_ERR, "bind fail");
        close(iFd);
        return ASYN_SOCK_FAILED;
    }
    if (listen(iFd, 1) != 0) {
        BIN_LOG(IVRA_LOG_ERR, "listen fail");
        close(iFd);
        return ASYN_SOCK_FAILED;
    }
    return iFd;
}

/* The oldest error the TLS library queued ("SSL ERR:%s"), then the queue cleared. */
void AsynSslLogError()
{
    char acText[256];
    ERR_error_string_n(ERR_get_error(), acText, sizeof(acText));
    BIN_LOG(IVRA_LOG_ERR, "SSL ERR:%s", acText);
    ERR_clear_error();
}

/* A TLS call that did not complete: "not yet" in every case; what is more
 * than the socket waiting is logged. */
s32 AsynSslIoFailed(SSL *pstSsl, int iAction, int iRet)
{
    const int iErr = SSL_get_error(pstSsl, iRet);
    if (iErr != SSL_ERROR_WANT_READ && iErr != SSL_ERROR_WANT_WRITE) {
        AsynSslLogError();
        BIN_LOG(IVRA_LOG_ERR, "atcion %d fail", iAction);
    }
    ERR_clear_error();
    return ASYN_SOCK_NOT_YET;
}

void AsynSslInfoCallback(const SSL *pstSsl, int iWhere, int iValue)
{
    const char *pszRole = "undefined";
    if ((iWhere & SSL_ST_CONNECT) != 0) {
        pszRole = "SSL_connect";
    } else if ((iWhere & SSL_ST_ACCEPT) != 0) {
        pszRole = "SSL_accept";
    }
    if ((iWhere & SSL_CB_LOOP) != 0) {
        BIN_LOG(IVRA_LOG_INF, "%s:%s", pszRole, SSL_state_string_long(pstSsl));
    } else if ((iWhere & SSL_CB_ALERT) != 0) {
        BIN_LOG(IVRA_LOG_INF, "SSL3 alert %s:%s:%s", ((iWhere & SSL_CB_READ) != 0) ? "read" : "write",
                SSL_alert_type_string_long(iValue), SSL_state_string_long(pstSsl));
    } else if ((iWhere & SSL_CB_EXIT) != 0) {
        if (iValue == 0) {
            BIN_LOG(IVRA_LOG_INF, "%s:failed in %s", pszRole, SSL_state_string_long(pstSsl));
        } else if (iValue < 0) {
            BIN_LOG(IVRA_LOG_INF, "%s:error in %s", pszRole, SSL_state_string_long(pstSsl));
        }
    }
}

/* The material's strings, zero-terminated. */
struct TlsMaterial {
    char acCa[ASYN_TLS_PATH_MAX + 1];
    char acCert[ASYN_TLS_PATH_MAX + 1];
    char acKey[ASYN_TLS_PATH_MAX + 1];
};

/* One string {u16 length; bytes} of at most u32Max bytes; false when it runs
 * past the material or is longer than its buffer (nothing read beyond). */
bool TakeString(CPayloadReader *pReader, char *pcOut, u32 u32Max)
{
    const u16 u16Len = pReader->U16();
    const u8 *pu8 = (pReader->Ok() && u16Len <= u32Max) ? pReader->Take(u16Len) : nullptr;
    if (pu8 == nullptr) {
        return false;
    }
    memcpy(pcOut, pu8, u16Len);
    pcOut[u16Len] = '\0';
    return true;
}

bool ParseMaterial(const u8 *pu8Material, u32 u32Len, TlsMaterial *pstOut, char *pcPass)
{
    CPayloadReader reader(pu8Material, u32Len);
    const bool bOk = pu8Material != nullptr && TakeString(&reader, pstOut->acCa, ASYN_TLS_PATH_MAX) &&
                     TakeString(&reader, pstOut->acCert, ASYN_TLS_PATH_MAX) &&
                     TakeString(&reader, pcPass, ASYN_TLS_PASS_MAX) && TakeString(&reader, pstOut->acKey, ASYN_TLS_PATH_MAX);
    if (!bOk) {
        OPENSSL_cleanse(pcPass, ASYN_TLS_PASS_MAX + 1);
    }
    return bOk;
}

/* The context's material and checks, in their order; 0 or the step's result. */
u32 AsynSslSetupCtx(SSL_CTX *pstCtx, const TlsMaterial &stMaterial, const char *pszPass)
{
    if (SSL_CTX_set_cipher_list(pstCtx, kAsynSslCipherList) != 1) {
        BIN_LOG(IVRA_LOG_ERR, "set cipher suite fail");
        return ASYN_SSL_ERR_CA;
    }
    SSL_CTX_set_verify(pstCtx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    SSL_CTX_set_verify_depth(pstCtx, kVerifyDepth);
    if (IVRA_TlsLoadCaFile(pstCtx, stMaterial.acCa) != 1) {
        return ASYN_SSL_ERR_CA;
    }
    SSL_CTX_set_info_callback(pstCtx, AsynSslInfoCallback);
    if (IVRA_TlsUseCertFile(pstCtx, stMaterial.acCert) != 1) {
        return ASYN_SSL_ERR_CERT;
    }
    /* the pass phrase goes straight to the key reader, nowhere else */
    if (IVRA_TlsUseKeyFile(pstCtx, stMaterial.acKey, pszPass) != 1) {
        return ASYN_SSL_ERR_KEY;
    }
    if (SSL_CTX_check_private_key(pstCtx) != 1) {
        return ASYN_SSL_ERR_KEY_MATCH;
    }
    return 0;
}

SSL_CTX *AsynSslNewCtx(const TlsMaterial &stMaterial, const char *pszPass, u32 u32Options)
{
    SSL_CTX *pstCtx = SSL_CTX_new(TLS_client_method());
    if (pstCtx == nullptr) {
        return nullptr;
    }
    /* nothing older than TLS 1.2, whatever the option bits say */
    SSL_CTX_set_min_proto_version(pstCtx, TLS1_2_VERSION);
    SSL_CTX_set_options(pstCtx, static_cast<uint64_t>(u32Options));
    /* a send takes what fits, as a plain one, and may come again from another buffer */
    SSL_CTX_set_mode(pstCtx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    const u32 u32Ret = AsynSslSetupCtx(pstCtx, stMaterial, pszPass);
    if (u32Ret != 0) {
        SSL_CTX_free(pstCtx);
        /* the library's reason of the failed step, before the result */
        AsynSslLogError();
        BIN_LOG(IVRA_LOG_ERR, "ssl ctx init fail %x", static_cast<unsigned>(u32Ret));
        return nullptr;
    }
    return pstCtx;
}

}  // namespace

/* ---- the plain socket ---- */

CAsynSocketNormal *CAsynSocketNormal::Create(bool bListen, const u8 *pu8Addr, const u8 *pu8Port)
{
    const int iFd = AsynSocketOpen(bListen, pu8Addr, pu8Port);
    if (iFd < 0) {
        return nullptr;
    }
    CAsynSocketNormal *pSocket = new (std::nothrow) CAsynSocketNormal(iFd);
    if (pSocket == nullptr) {
        close(iFd);
    }
    return pSocket;
}

CAsynSocketNormal::~CAsynSocketNormal()
{
    BIN_LOG(IVRA_LOG_INF, "freed");
    if (m_iFd >= 0) {
        close(m_iFd);
    }
    m_iFd = -1;
}

s32 CAsynSocketNormal::Send(const void *pData, u32 u32Len)
{
    /* a peer gone is an error of the call, never a signal to the unit */
    const ssize_t sent = send(m_iFd, pData, u32Len > static_cast<u32>(INT_MAX) ? INT_MAX : u32Len, MSG_NOSIGNAL);
    if (sent >= 0) {
        return static_cast<s32>(sent);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return ASYN_SOCK_NOT_YET;
    }
    BIN_LOG(IVRA_LOG_ERR, "send err");
    return ASYN_SOCK_FAILED;
}

s32 CAsynSocketNormal::Recv(void *pBuf, u32 u32Size)
{
    const ssize_t got = recv(m_iFd, pBuf, u32Size > static_cast<u32>(INT_MAX) ? INT_MAX : u32Size, 0);
    if (got >= 0) {
        return static_cast<s32>(got);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return ASYN_SOCK_NOT_YET;
    }
    BIN_LOG(IVRA_LOG_ERR, "recv err");
    return ASYN_SOCK_FAILED;
}

s32 CAsynSocketNormal::Select()
{
    if (m_iFd < 0 || m_iFd >= FD_SETSIZE) {
        BIN_LOG(IVRA_LOG_ERR, "select err %s", strerror(EBADF));
        return ASYN_SOCK_FAILED;
    }
    fd_set stWrite;
    FD_ZERO(&stWrite);
    FD_SET(m_iFd, &stWrite);
    timeval stZero{0, 0};
    const int iRet = select(m_iFd + 1, nullptr, &stWrite, nullptr, &stZero);
    if (iRet < 0) {
        if (errno == EINTR) {
            return ASYN_SOCK_NOT_YET;
        }
        BIN_LOG(IVRA_LOG_ERR, "select err %s", strerror(errno));
        return ASYN_SOCK_FAILED;
    }
    if (iRet == 0) {
        return ASYN_SOCK_NOT_YET;
    }
    /* a refused or unreachable connection is writable too: it is a failure, not connected */
    int iSoErr = 0;
    socklen_t len = sizeof(iSoErr);
    if (getsockopt(m_iFd, SOL_SOCKET, SO_ERROR, &iSoErr, &len) != 0) {
        iSoErr = errno;
    }
    if (iSoErr != 0) {
        BIN_LOG(IVRA_LOG_ERR, "select err %s", strerror(iSoErr));
        return ASYN_SOCK_FAILED;
    }
    return ASYN_SOCK_DONE;
}

s32 CAsynSocketNormal::Handshake() { return ASYN_SOCK_DONE; }

s32 CAsynSocketNormal::StartTls(const u8 *pu8Material, u32 u32MaterialLen, u32 u32Options)
{
    (void)pu8Material;
    (void)u32MaterialLen;
    (void)u32Options;
    return ASYN_SOCK_DONE;
}

s32 CAsynSocketNormal::StopTls() { return ASYN_SOCK_DONE; }

s32 CAsynSocketNormal::Accept()
{
    const int iFd = accept4(m_iFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (iFd < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
            return ASYN_SOCK_NOT_YET;
        }
        BIN_LOG(IVRA_LOG_ERR, "accept fail");
        return ASYN_SOCK_FAILED;
    }
    close(m_iFd);
    m_iFd = iFd;
    return ASYN_SOCK_DONE;
}

u16 CAsynSocketNormal::LocalPort() const
{
    sockaddr_in stAddr{};
    socklen_t len = sizeof(stAddr);
    if (m_iFd < 0 || getsockname(m_iFd, reinterpret_cast<sockaddr *>(&stAddr), &len) != 0 ||
        stAddr.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(stAddr.sin_port);
}

/* ---- the TLS socket ---- */

CAsynSslSocket *CAsynSslSocket::Create(bool bListen, const u8 *pu8Addr, const u8 *pu8Port)
{
    const int iFd = AsynSocketOpen(bListen, pu8Addr, pu8Port);
    if (iFd < 0) {
        BIN_LOG(IVRA_LOG_ERR, "create sock fail");
        return nullptr;
    }
    /* a listener's TLS peer is the one it accepts: its address is read then */
    CAsynSslSocket *pSocket = new (std::nothrow) CAsynSslSocket(iFd, bListen ? nullptr : pu8Addr);
    if (pSocket == nullptr) {
        close(iFd);
        BIN_LOG(IVRA_LOG_ERR, "mem alloc fail");
    }
    return pSocket;
}

CAsynSslSocket::~CAsynSslSocket()
{
    if (m_pstSsl != nullptr) {
        (void)SSL_shutdown(m_pstSsl);
        SSL_free(m_pstSsl);
        m_pstSsl = nullptr;
    }
    if (m_pstCtx != nullptr) {
        SSL_CTX_free(m_pstCtx);
        m_pstCtx = nullptr;
    }
    OPENSSL_cleanse(m_acPass, sizeof(m_acPass));
    ERR_clear_error();
}

s32 CAsynSslSocket::Send(const void *pData, u32 u32Len)
{
    if (m_pstSsl == nullptr) {
        return m_bTlsFailed ? ASYN_SOCK_FAILED : CAsynSocketNormal::Send(pData, u32Len);
    }
    if (u32Len == 0) {
        return 0;
    }
    const int iRet = SSL_write(m_pstSsl, pData, ClampLen(u32Len));
    return (iRet > 0) ? iRet : AsynSslIoFailed(m_pstSsl, kActionWrite, iRet);
}

s32 CAsynSslSocket::Recv(void *pBuf, u32 u32Size)
{
    if (m_pstSsl == nullptr) {
        return m_bTlsFailed ? ASYN_SOCK_FAILED : CAsynSocketNormal::Recv(pBuf, u32Size);
    }
    if (u32Size == 0) {
        return 0;
    }
    const int iRet = SSL_read(m_pstSsl, pBuf, ClampLen(u32Size));
    return (iRet > 0) ? iRet : AsynSslIoFailed(m_pstSsl, kActionRead, iRet);
}

s32 CAsynSslSocket::Handshake()
{
    if (m_pstSsl == nullptr) {
        return m_bTlsFailed ? ASYN_SOCK_FAILED : CAsynSocketNormal::Handshake();
    }
    const int iRet = SSL_connect(m_pstSsl);
    return (iRet > 0) ? ASYN_SOCK_DONE : AsynSslIoFailed(m_pstSsl, kActionHandshake, iRet);
}

s32 CAsynSslSocket::StartTls(const u8 *pu8Material, u32 u32MaterialLen, u32 u32Options)
{
    if (m_pstSsl != nullptr || m_pstCtx != nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "create ssl context fail");
        return ASYN_SOCK_FAILED;   /* started before: one TLS session per socket */
    }
    /* until it has succeeded, the socket is no plain one any more */
    m_bTlsFailed = true;
    TlsMaterial stMaterial{};
    if (!ParseMaterial(pu8Material, u32MaterialLen, &stMaterial, m_acPass)) {
        BIN_LOG(IVRA_LOG_ERR, "ssl ctx init fail %x", ASYN_SSL_ERR_MATERIAL);
        BIN_LOG(IVRA_LOG_ERR, "create ssl context fail");
        return ASYN_SOCK_FAILED;
    }
    m_pstCtx = AsynSslNewCtx(stMaterial, m_acPass, u32Options);
    /* the key is loaded: its pass phrase is needed no longer */
    OPENSSL_cleanse(m_acPass, sizeof(m_acPass));
    if (m_pstCtx == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "create ssl context fail");
        return ASYN_SOCK_FAILED;
    }
    m_pstSsl = SSL_new(m_pstCtx);
    if (m_pstSsl == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "get ssl fail");
        return ASYN_SOCK_FAILED;
    }
    u8 au8Peer[4];
    bool bPeer = m_bAddr;
    memcpy(au8Peer, m_au8Addr, sizeof(au8Peer));
    if (!bPeer) {
        sockaddr_in stAddr{};
        socklen_t len = sizeof(stAddr);
        bPeer = getpeername(m_iFd, reinterpret_cast<sockaddr *>(&stAddr), &len) == 0 && stAddr.sin_family == AF_INET;
        memcpy(au8Peer, &stAddr.sin_addr.s_addr, sizeof(au8Peer));
    }
    /* the server's certificate must name the address connected to */
    if (!bPeer || SSL_set_fd(m_pstSsl, m_iFd) != 1 ||
        X509_VERIFY_PARAM_set1_ip(SSL_get0_param(m_pstSsl), au8Peer, sizeof(au8Peer)) != 1) {
        BIN_LOG(IVRA_LOG_ERR, "set fd fail");
        SSL_free(m_pstSsl);
        m_pstSsl = nullptr;
        ERR_clear_error();
        return ASYN_SOCK_FAILED;
    }
    SSL_set_connect_state(m_pstSsl);
    m_bTlsFailed = false;
    return ASYN_SOCK_DONE;
}

s32 CAsynSslSocket::StopTls()
{
    if (m_pstSsl == nullptr) {
        return ASYN_SOCK_DONE;
    }
    const int iRet = SSL_shutdown(m_pstSsl);
    if (iRet == 1) {
        SSL_free(m_pstSsl);
        m_pstSsl = nullptr;
        return ASYN_SOCK_DONE;
    }
    if (iRet == 0) {
        return ASYN_SOCK_NOT_YET;   /* ours is sent; the peer's is awaited */
    }
    /* on a non-blocking socket the peer's close notification not there yet
     * is the same "call again" */
    const int iErr = SSL_get_error(m_pstSsl, iRet);
    if (iErr == SSL_ERROR_WANT_READ || iErr == SSL_ERROR_WANT_WRITE) {
        ERR_clear_error();
        return ASYN_SOCK_NOT_YET;
    }
    AsynSslLogError();
    return ASYN_SOCK_FAILED;
}

u32 AsynSslGlobalInit(void)
{
    /* OpenSSL 3 keeps its own locks; its start-up runs once however often it is asked */
    if (OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) != 1) {
        return ASYN_SSL_ERR_LOCKS;
    }
    return 0;
}
