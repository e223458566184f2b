/*
 * Pass-phrase encryption of sitectl for the SNMP agent and the
 * network-management protocol: AES-128-CBC through libcrypto's EVP interface
 * with libcrypto's padding switched off, because the stored layout pads with
 * zero bytes (see ivra_aes.h). IVs come from RAND_bytes.
 *
 * Each call has its own cipher context, freed before returning; key bytes and
 * plain-text blocks on the stack are wiped with OPENSSL_cleanse.
 */
#include "ivra_aes.h"

#include <cstdint>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

/* The EVP and RAND interfaces count in int; longer data goes in chunks. A
 * whole number of AES blocks, so CBC chaining carries on between chunks. */
constexpr u32 kChunkLen = 1u << 30;

/* The key text's first 16 characters; a shorter text leaves zero bytes. */
void MakeKey(u8 au8Key[IVRA_AES_KEY_LEN], const char *pszKey)
{
    memset(au8Key, 0, IVRA_AES_KEY_LEN);
    for (u32 u32I = 0; u32I < IVRA_AES_KEY_LEN && pszKey[u32I] != '\0'; ++u32I) {
        au8Key[u32I] = static_cast<u8>(pszKey[u32I]);
    }
}

/* Runs u32Len bytes (a multiple of the block length) through the cipher. */
bool CipherRun(EVP_CIPHER_CTX *pCtx, u8 *pu8Out, const u8 *pu8In, u32 u32Len)
{
    u32 u32Done = 0;
    while (u32Done < u32Len) {
        const u32 u32Chunk = (u32Len - u32Done < kChunkLen) ? (u32Len - u32Done) : kChunkLen;
        int iOutLen = 0;
        if (EVP_CipherUpdate(pCtx, pu8Out + u32Done, &iOutLen, pu8In + u32Done, static_cast<int>(u32Chunk)) != 1 ||
            static_cast<u32>(iOutLen) != u32Chunk) {
            return false;
        }
        u32Done += u32Chunk;
    }
    return true;
}

/* Nothing is held back with padding off, but Final still reports a failing
 * cipher and must write nothing. */
bool CipherFinish(EVP_CIPHER_CTX *pCtx, u8 *pu8Out)
{
    int iOutLen = 0;
    return EVP_CipherFinal_ex(pCtx, pu8Out, &iOutLen) == 1 && iOutLen == 0;
}

/* A fresh AES-128-CBC context without padding, for iEnc 1 (encrypt) or 0. */
EVP_CIPHER_CTX *CipherOpen(const char *pszKey, const u8 *pu8Iv, int iEnc)
{
    EVP_CIPHER_CTX *pCtx = EVP_CIPHER_CTX_new();
    if (pCtx == nullptr) {
        return nullptr;
    }
    u8 au8Key[IVRA_AES_KEY_LEN];
    MakeKey(au8Key, pszKey);
    const bool bReady = EVP_CipherInit_ex(pCtx, EVP_aes_128_cbc(), nullptr, au8Key, pu8Iv, iEnc) == 1 &&
                        EVP_CIPHER_CTX_set_padding(pCtx, 0) == 1;
    OPENSSL_cleanse(au8Key, sizeof(au8Key));
    if (!bReady) {
        EVP_CIPHER_CTX_free(pCtx);
        return nullptr;
    }
    return pCtx;
}

}  // namespace

extern "C" {

s32 IVRA_RandomBytes(u8 *pu8Buf, u32 u32Len)
{
    if (pu8Buf == nullptr) {
        return 0;
    }
    u32 u32Done = 0;
    do {
        const u32 u32Chunk = (u32Len - u32Done < kChunkLen) ? (u32Len - u32Done) : kChunkLen;
        const int iResult = RAND_bytes(pu8Buf + u32Done, static_cast<int>(u32Chunk));
        if (iResult != 1) {
            return iResult;
        }
        u32Done += u32Chunk;
    } while (u32Done < u32Len);
    return 1;
}

u32 IVRA_AesEncrypt(const u8 *pu8Plain, u32 u32PlainLen, u8 *pu8Out, u32 *pu32OutLen, const char *pszKey)
{
    if (pu32OutLen != nullptr) {
        *pu32OutLen = 0;
    }
    if (pu8Plain == nullptr || pu8Out == nullptr || pu32OutLen == nullptr || pszKey == nullptr) {
        return 0;
    }
    if (u32PlainLen > UINT32_MAX - IVRA_AES_IV_LEN - (IVRA_AES_BLOCK_LEN - 1u)) {
        return 0;   /* the encrypted length would not fit *pu32OutLen */
    }
    /* The IV goes first in the output; a fresh one for every encryption, so
     * the same pass phrase never gives the same record twice. */
    if (IVRA_RandomBytes(pu8Out, IVRA_AES_IV_LEN) != 1) {
        return 0;
    }
    EVP_CIPHER_CTX *pCtx = CipherOpen(pszKey, pu8Out, 1);
    if (pCtx == nullptr) {
        return 0;
    }
    u8 *pu8Cipher = pu8Out + IVRA_AES_IV_LEN;
    const u32 u32Whole = u32PlainLen - (u32PlainLen % IVRA_AES_BLOCK_LEN);
    const u32 u32Rest = u32PlainLen - u32Whole;

    /* Whole blocks straight from the caller's text; the rest zero-padded. */
    bool bOk = CipherRun(pCtx, pu8Cipher, pu8Plain, u32Whole);
    u32 u32CipherLen = u32Whole;
    if (bOk && u32Rest != 0) {
        u8 au8Last[IVRA_AES_BLOCK_LEN] = {0};
        memcpy(au8Last, pu8Plain + u32Whole, u32Rest);
        bOk = CipherRun(pCtx, pu8Cipher + u32Whole, au8Last, IVRA_AES_BLOCK_LEN);
        OPENSSL_cleanse(au8Last, sizeof(au8Last));
        u32CipherLen += IVRA_AES_BLOCK_LEN;
    }
    bOk = bOk && CipherFinish(pCtx, pu8Cipher + u32CipherLen);
    EVP_CIPHER_CTX_free(pCtx);
    if (!bOk) {
        return 0;
    }
    *pu32OutLen = IVRA_AES_IV_LEN + u32CipherLen;
    return 1;
}

u32 IVRA_AesDecrypt(const u8 *pu8In, u32 u32InLen, u8 *pu8Out, u32 *pu32OutLen, const char *pszKey)
{
    if (pu32OutLen != nullptr) {
        *pu32OutLen = 0;
    }
    if (pu8In == nullptr || pu8Out == nullptr || pu32OutLen == nullptr || pszKey == nullptr) {
        return 0;
    }
    if (u32InLen < IVRA_AES_IV_LEN) {
        return 0;
    }
    /* Every record this module writes is a whole number of blocks. A record
     * cut short is refused rather than decrypted into garbage that would
     * then pass for a pass phrase. */
    const u32 u32CipherLen = u32InLen - IVRA_AES_IV_LEN;
    if (u32CipherLen % IVRA_AES_BLOCK_LEN != 0) {
        return 0;
    }
    EVP_CIPHER_CTX *pCtx = CipherOpen(pszKey, pu8In, 0);
    if (pCtx == nullptr) {
        return 0;
    }
    const bool bOk = CipherRun(pCtx, pu8Out, pu8In + IVRA_AES_IV_LEN, u32CipherLen) &&
                     CipherFinish(pCtx, pu8Out + u32CipherLen);
    EVP_CIPHER_CTX_free(pCtx);
    if (!bOk) {
        OPENSSL_cleanse(pu8Out, u32CipherLen);   /* no half-decrypted pass phrase */
        return 0;
    }
    u32 u32TextLen = 0;
    while (u32TextLen < u32CipherLen && pu8Out[u32TextLen] != 0) {
        ++u32TextLen;
    }
    *pu32OutLen = u32TextLen;
    return 1;
}

}  // extern "C"
