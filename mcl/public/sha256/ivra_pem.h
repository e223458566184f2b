/*
 * Certificates and keys on board files for the TLS library: every PEM file
 * is read through the board's checked open into a memory BIO (a regular
 * file of at most IVRA_PEM_FILE_MAX bytes), so the library never opens a
 * path itself; a key is written the same way, mode 0600. Every PEM read has
 * a pass-phrase callback that takes the pass phrase from its callback data
 * and fails without one: nothing ever asks on the console.
 *
 * A file that cannot be opened or read, or is no regular file or too long,
 * leaves a system error on the library's error queue (ERR_LIB_SYS with the
 * errno), as the library's own file loaders would. Pass phrases go only to
 * the library: never logged.
 *
 * Users: the TLS link of the port manager, the certificate manager and the
 * non-blocking TLS socket of the binary plug-in.
 */
#ifndef IVRA_PEM_H
#define IVRA_PEM_H

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "qta_types.h"

#define IVRA_PEM_FILE_MAX 0x10000u   /* 64 KiB: far above any certificate chain or key the unit uses */

/* The file as a read-only memory BIO (the caller frees it), or null. */
BIO *IVRA_PemOpen(const char *pszBoardPath);

/* The pass-phrase callback of every PEM read: copies the text of pUser
 * (a zero-terminated pass phrase, or null) into the buffer; 0 (failure)
 * without one or when it does not fit. */
int IVRA_PemPassCb(char *pcBuf, int iSize, int iRwFlag, void *pUser);

/* The first certificate of the file (unenciphered), or null. */
X509 *IVRA_PemReadCert(const char *pszBoardPath);
/* The private key of the file, enciphered with pszPass or plain (pszPass
 * null: only a plain key opens), or null. */
EVP_PKEY *IVRA_PemReadKey(const char *pszBoardPath, const char *pszPass);
/* Writes the key as PEM, enciphered with AES-128-CBC under pszPass, to the
 * file (the whole file at once, mode 0600). 0 written, 1 failure. */
u32 IVRA_PemWriteKey(const char *pszBoardPath, EVP_PKEY *pstKey, const char *pszPass);

/* The TLS context's loaders, results 1 (done) or 0 as the library's own:
 * the CA file's certificates trusted; the certificate file's first
 * certificate as the context's own, those behind it as its chain; the key
 * file's key (with pszPass) as the context's key, which must match the
 * certificate already set. */
int IVRA_TlsLoadCaFile(SSL_CTX *pstCtx, const char *pszBoardPath);
int IVRA_TlsUseCertFile(SSL_CTX *pstCtx, const char *pszBoardPath);
int IVRA_TlsUseKeyFile(SSL_CTX *pstCtx, const char *pszBoardPath, const char *pszPass);

#endif
