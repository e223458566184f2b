/*
 * Certificates and keys on board files for the TLS library (see ivra_pem.h).
 */
#include "ivra_pem.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>

#include "board.h"

namespace {

/* A failure of the file itself, as the library's own loaders report one. */
BIO *FileFailed(int iErr)
{
    ERR_raise(ERR_LIB_SYS, iErr);
    return nullptr;
}

/* The pass phrase as the callback takes it: a zero-terminated copy the
 * library does not write to. */
void *PassData(const char *pszPass) { return const_cast<char *>(pszPass); }

}  // namespace

BIO *IVRA_PemOpen(const char *pszBoardPath)
{
    if (pszBoardPath == nullptr || pszBoardPath[0] == '\0') {
        return FileFailed(ENOENT);
    }
    /* non-blocking: a FIFO planted under the name never holds the task */
    const int iFd = BRD_Open(pszBoardPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (iFd < 0) {
        return FileFailed(errno);
    }
    struct stat stStat {};
    if (fstat(iFd, &stStat) != 0 || !S_ISREG(stStat.st_mode)) {
        close(iFd);
        return FileFailed(EINVAL);
    }
    if (stStat.st_size > static_cast<off_t>(IVRA_PEM_FILE_MAX)) {
        close(iFd);
        return FileFailed(EFBIG);
    }
    /* one byte more than the limit: a file that grew while read is seen */
    const size_t uRoom = static_cast<size_t>(stStat.st_size) + 1;
    unsigned char *pu8Buf = static_cast<unsigned char *>(OPENSSL_malloc(uRoom));
    if (pu8Buf == nullptr) {
        close(iFd);
        return FileFailed(ENOMEM);
    }
    size_t uLen = 0;
    int iErr = 0;
    while (uLen < uRoom) {
        const ssize_t got = read(iFd, pu8Buf + uLen, uRoom - uLen);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            iErr = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        uLen += static_cast<size_t>(got);
    }
    close(iFd);
    if (iErr == 0 && uLen == uRoom) {
        iErr = EFBIG;   /* it grew while read */
    }
    BIO *pstBio = nullptr;
    if (iErr == 0) {
        /* the secure memory BIO wipes what it held (it may be a key) when freed */
        pstBio = BIO_new(BIO_s_secmem());
        if (pstBio != nullptr) {
            (void)BIO_set_mem_eof_return(pstBio, 0);   /* its end is the file's end, not "try again" */
        }
        if (pstBio != nullptr && uLen > 0 && BIO_write(pstBio, pu8Buf, static_cast<int>(uLen)) != static_cast<int>(uLen)) {
            BIO_free(pstBio);
            pstBio = nullptr;
        }
    }
    OPENSSL_clear_free(pu8Buf, uRoom);
    return (iErr != 0) ? FileFailed(iErr) : pstBio;
}

int IVRA_PemPassCb(char *pcBuf, int iSize, int iRwFlag, void *pUser)
{
    (void)iRwFlag;
    const char *pszPass = static_cast<const char *>(pUser);
    if (pcBuf == nullptr || pszPass == nullptr || iSize <= 0) {
        return 0;
    }
    const size_t uLen = strlen(pszPass);
    if (uLen >= static_cast<size_t>(iSize)) {
        return 0;
    }
    memcpy(pcBuf, pszPass, uLen);
    return static_cast<int>(uLen);
}

X509 *IVRA_PemReadCert(const char *pszBoardPath)
{
    BIO *pstBio = IVRA_PemOpen(pszBoardPath);
    if (pstBio == nullptr) {
        return nullptr;
    }
    X509 *pstCert = PEM_read_bio_X509(pstBio, nullptr, IVRA_PemPassCb, nullptr);
    BIO_free(pstBio);
    return pstCert;
}

EVP_PKEY *IVRA_PemReadKey(const char *pszBoardPath, const char *pszPass)
{
    BIO *pstBio = IVRA_PemOpen(pszBoardPath);
    if (pstBio == nullptr) {
        return nullptr;
    }
    EVP_PKEY *pstKey = PEM_read_bio_PrivateKey(pstBio, nullptr, IVRA_PemPassCb, PassData(pszPass));
    BIO_free(pstBio);
    return pstKey;
}

u32 IVRA_PemWriteKey(const char *pszBoardPath, EVP_PKEY *pstKey, const char *pszPass)
{
    if (pszBoardPath == nullptr || pstKey == nullptr || pszPass == nullptr || pszPass[0] == '\0') {
        return 1;
    }
    BIO *pstBio = BIO_new(BIO_s_mem());
    if (pstBio == nullptr) {
        return 1;
    }
    u32 u32Ret = 1;
    if (PEM_write_bio_PrivateKey(pstBio, pstKey, EVP_aes_128_cbc(), nullptr, 0, IVRA_PemPassCb, PassData(pszPass)) ==
        1) {
        char *pcData = nullptr;
        const long lLen = BIO_get_mem_data(pstBio, &pcData);
        if (lLen > 0 && pcData != nullptr &&
            BRD_WriteFileWhole(pszBoardPath, pcData, static_cast<size_t>(lLen), 0600, false) == 0) {
            u32Ret = 0;
        }
    }
    BIO_free(pstBio);
    return u32Ret;
}

int IVRA_TlsLoadCaFile(SSL_CTX *pstCtx, const char *pszBoardPath)
{
    BIO *pstBio = IVRA_PemOpen(pszBoardPath);
    if (pstCtx == nullptr || pstBio == nullptr) {
        BIO_free(pstBio);
        return 0;
    }
    X509_STORE *pstStore = SSL_CTX_get_cert_store(pstCtx);
    int iCount = 0;
    bool bOk = true;
    for (;;) {
        X509 *pstCert = PEM_read_bio_X509(pstBio, nullptr, IVRA_PemPassCb, nullptr);
        if (pstCert == nullptr) {
            break;
        }
        bOk = X509_STORE_add_cert(pstStore, pstCert) == 1 && bOk;
        X509_free(pstCert);
        ++iCount;
    }
    BIO_free(pstBio);
    if (iCount == 0 || !bOk) {
        return 0;
    }
    /* the end of the file reads as "no start line": not an error */
    ERR_clear_error();
    return 1;
}

int IVRA_TlsUseCertFile(SSL_CTX *pstCtx, const char *pszBoardPath)
{
    BIO *pstBio = IVRA_PemOpen(pszBoardPath);
    if (pstCtx == nullptr || pstBio == nullptr) {
        BIO_free(pstBio);
        return 0;
    }
    X509 *pstCert = PEM_read_bio_X509(pstBio, nullptr, IVRA_PemPassCb, nullptr);
    int iRet = (pstCert != nullptr) ? SSL_CTX_use_certificate(pstCtx, pstCert) : 0;
    X509_free(pstCert);
    if (iRet == 1 && SSL_CTX_clear_chain_certs(pstCtx) != 1) {
        iRet = 0;
    }
    while (iRet == 1) {
        X509 *pstChain = PEM_read_bio_X509(pstBio, nullptr, IVRA_PemPassCb, nullptr);
        if (pstChain == nullptr) {
            /* the end of the file, unless it holds a damaged certificate */
            const unsigned long ulErr = ERR_peek_last_error();
            if (ERR_GET_LIB(ulErr) == ERR_LIB_PEM && ERR_GET_REASON(ulErr) == PEM_R_NO_START_LINE) {
                ERR_clear_error();
            } else {
                iRet = 0;
            }
            break;
        }
        if (SSL_CTX_add0_chain_cert(pstCtx, pstChain) != 1) {
            X509_free(pstChain);
            iRet = 0;
        }
    }
    BIO_free(pstBio);
    return iRet;
}

int IVRA_TlsUseKeyFile(SSL_CTX *pstCtx, const char *pszBoardPath, const char *pszPass)
{
    if (pstCtx == nullptr) {
        return 0;
    }
    EVP_PKEY *pstKey = IVRA_PemReadKey(pszBoardPath, pszPass);
    if (pstKey == nullptr) {
        return 0;
    }
    const int iRet = SSL_CTX_use_PrivateKey(pstCtx, pstKey);
    EVP_PKEY_free(pstKey);
    return iRet;
}
