/*
 * The TLS client of the TCP link. Its certificates and key are read through
 * the board's checked open into memory (ivra_pem.h).
 */
#include "tcp_bin_tls.h"

#include <stdio.h>
#include <string.h>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "ivra_log.h"
#include "ivra_pem.h"

namespace {

/* suites of TLS 1.2 (TLS 1.3 keeps the library's own) */
const char kCipherList[] =
    "EECDH+ECDSA+AESGCM:EECDH+aRSA+AESGCM:EECDH+ECDSA+SHA384:EECDH+ECDSA+SHA256:EECDH+aRSA+SHA384:"
    "EECDH+aRSA+SHA256:EECDH:EDH+aRSA:RSA+AES:!aNULL:!eNULL:!LOW:!3DES:!MD5:!EXP:!PSK:!SRP:!DSS:!RC4";

/* A failed set-up step: its own text, then the library's reason of the
 * failure (the first error it queued: the cause, not its consequences);
 * with bToConsole the library's whole error queue also goes to standard error. */
void LogFailure(u16 u16LogModule, const char *pszText, bool bToConsole = false)
{
    unsigned long ulErr = ERR_peek_error();
    const char *pszReason = nullptr;
    if (ERR_SYSTEM_ERROR(ulErr)) {
        pszReason = strerror(ERR_GET_REASON(ulErr));   /* a file the library could not open or read */
    } else if (ulErr != 0) {
        pszReason = ERR_reason_error_string(ulErr);
    }
    if (bToConsole) {
        ERR_print_errors_fp(stderr);
    }
    IVRA_LOG(u16LogModule, IVRA_LOG_ERR, "%s", pszText);
    IVRA_LOG(u16LogModule, IVRA_LOG_ERR, "err %s", pszReason != nullptr ? pszReason : "unknown");
    ERR_clear_error();
}

void LogFailure(u16 u16LogModule, const char *pszText, int iRet)
{
    char szText[96];
    snprintf(szText, sizeof(szText), "%s i32Ret = %d", pszText, iRet);
    LogFailure(u16LogModule, szText);
}

/* Cipher suites, the client's certificate and key, and the trusted CA, in
 * that order; false at the first step that fails, logged. */
bool BuildCtx(SSL_CTX *pstCtx, const TcpBinTlsCfg *pstCfg, u16 u16LogModule)
{
    if (SSL_CTX_set_cipher_list(pstCtx, kCipherList) != 1) {
        LogFailure(u16LogModule, "set cipher suite fail");
        return false;
    }
    /* every file through the board's checked open: the library opens no path itself */
    int iRet = IVRA_TlsUseCertFile(pstCtx, TcpBinTlsString(pstCfg, TCP_BIN_TLS_CERT));
    if (iRet != 1) {
        LogFailure(u16LogModule, "SSL_CTX_use_certificate_file call fail!", iRet);
        return false;
    }
    /* the pass phrase goes to the key reader only, which never asks on the console */
    iRet = IVRA_TlsUseKeyFile(pstCtx, TcpBinTlsString(pstCfg, TCP_BIN_TLS_KEY), TcpBinTlsString(pstCfg, TCP_BIN_TLS_PASS));
    if (iRet != 1) {
        LogFailure(u16LogModule, "SSL_CTX_use_PrivateKey_file call fail!", iRet);
        return false;
    }
    iRet = SSL_CTX_check_private_key(pstCtx);
    if (iRet != 1) {
        LogFailure(u16LogModule, "SSL_CTX_check_private_key call fail!", iRet);
        return false;
    }
    if (IVRA_TlsLoadCaFile(pstCtx, TcpBinTlsString(pstCfg, TCP_BIN_TLS_CA)) != 1) {
        LogFailure(u16LogModule, "load_verify_locations", true);
        return false;
    }
    return true;
}

}  // namespace

SSL_CTX *TcpBinTlsNewCtx(const TcpBinTlsCfg *pstCfg, u16 u16LogModule)
{
    if (pstCfg == nullptr || pstCfg->pcBuf == nullptr) {
        return nullptr;
    }
    SSL_CTX *pstCtx = SSL_CTX_new(TLS_client_method());
    if (pstCtx == nullptr) {
        LogFailure(u16LogModule, "SSL_CTX_new fail!");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(pstCtx, TLS1_2_VERSION);
    SSL_CTX_set_options(pstCtx, static_cast<uint64_t>(pstCfg->u32Options & TCP_BIN_TLS_OPT_MASK));
    if (!BuildCtx(pstCtx, pstCfg, u16LogModule)) {
        SSL_CTX_free(pstCtx);
        return nullptr;
    }
    SSL_CTX_set_verify(pstCtx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    SSL_CTX_set_verify_depth(pstCtx, 5);
    return pstCtx;
}

SSL *TcpBinTlsNewSession(SSL_CTX *pstCtx, int iFd, u32 u32Ip)
{
    if (pstCtx == nullptr || iFd < 0) {
        return nullptr;
    }
    SSL *pstSsl = SSL_new(pstCtx);
    if (pstSsl == nullptr) {
        return nullptr;
    }
    const unsigned char au8Ip[4] = {static_cast<unsigned char>(u32Ip >> 24), static_cast<unsigned char>(u32Ip >> 16),
                                    static_cast<unsigned char>(u32Ip >> 8), static_cast<unsigned char>(u32Ip)};
    if (SSL_set_fd(pstSsl, iFd) != 1 || X509_VERIFY_PARAM_set1_ip(SSL_get0_param(pstSsl), au8Ip, sizeof(au8Ip)) != 1) {
        SSL_free(pstSsl);
        return nullptr;
    }
    SSL_set_connect_state(pstSsl);
    return pstSsl;
}

u32 TcpBinTlsHandshake(SSL *pstSsl)
{
    if (pstSsl == nullptr) {
        return TCP_BIN_TLS_FAILED;
    }
    int iRet = SSL_connect(pstSsl);
    if (iRet == 1) {
        return TCP_BIN_TLS_DONE;
    }
    int iErr = SSL_get_error(pstSsl, iRet);
    if (iErr == SSL_ERROR_WANT_READ || iErr == SSL_ERROR_WANT_WRITE) {
        return TCP_BIN_TLS_PENDING;
    }
    ERR_clear_error();
    return TCP_BIN_TLS_FAILED;
}

void TcpBinTlsClose(SSL_CTX **ppstCtx, SSL **ppstSsl)
{
    if (ppstSsl != nullptr && *ppstSsl != nullptr) {
        SSL_shutdown(*ppstSsl);
        SSL_free(*ppstSsl);
        *ppstSsl = nullptr;
    }
    if (ppstCtx != nullptr && *ppstCtx != nullptr) {
        SSL_CTX_free(*ppstCtx);
        *ppstCtx = nullptr;
    }
    ERR_clear_error();
}
