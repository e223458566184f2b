/*
 * The TLS client of the TCP link (OpenSSL 3). The context is built from the
 * accepted TLS material: at least TLS 1.2, the configured option bits, the
 * server's certificate chained to the configured CA, the client's
 * certificate and key, read through the board's checked open (the key's pass
 * phrase handed to OpenSSL only, never logged). The session on a connected socket also requires the server's
 * certificate to name the address the link connected to.
 */
#ifndef TCP_BIN_TLS_H
#define TCP_BIN_TLS_H

#include <openssl/ssl.h>

#include "qta_types.h"
#include "tcp_bin_records.h"

/* The client context, or null when the material cannot be loaded: the step
 * that failed is logged under u16LogModule with the library's reason. */
SSL_CTX *TcpBinTlsNewCtx(const TcpBinTlsCfg *pstCfg, u16 u16LogModule);

/* A client session on the connected socket iFd towards u32Ip (IPv4, first
 * octet most significant), or null. */
SSL *TcpBinTlsNewSession(SSL_CTX *pstCtx, int iFd, u32 u32Ip);

#define TCP_BIN_TLS_DONE    0u
#define TCP_BIN_TLS_PENDING 1u   /* the non-blocking socket wants more: call again */
#define TCP_BIN_TLS_FAILED  2u

/* One step of the client handshake. */
u32 TcpBinTlsHandshake(SSL *pstSsl);

/* Ends the session (shutdown, free) and frees the context; both set to null. */
void TcpBinTlsClose(SSL_CTX **ppstCtx, SSL **ppstSsl);

#endif
