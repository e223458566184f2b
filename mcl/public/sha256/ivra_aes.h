/*
 * Pass-phrase encryption of sitectl: AES-128-CBC through libcrypto, and
 * random bytes for its IVs. The SNMP agent and the network-management
 * protocol keep their pass phrases encrypted with it in their configuration.
 *
 * Layout of an encrypted pass phrase: 16 random IV bytes, then the
 * AES-128-CBC ciphertext of the text zero-padded to a multiple of 16 bytes
 * (no PKCS padding; the first zero byte ends the text on decryption).
 *
 * Key: the key text's first 16 characters, a shorter text padded with zero
 * bytes.
 *
 * Results are 1 on success and 0 on failure; on failure *pu32OutLen is set to
 * 0 when that pointer is given. Input and output buffers must not overlap.
 * No shared state: tasks may call these at the same time.
 */
#ifndef IVRA_AES_H
#define IVRA_AES_H

#include "qta_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IVRA_AES_BLOCK_LEN  16u
#define IVRA_AES_KEY_LEN    16u
#define IVRA_AES_IV_LEN     16u

/* Room IVRA_AesEncrypt needs for u32PlainLen bytes: the IV and the padded text. */
#define IVRA_AES_ENCRYPTED_LEN(u32PlainLen) \
    (IVRA_AES_IV_LEN + (((u32PlainLen) + IVRA_AES_BLOCK_LEN - 1u) / IVRA_AES_BLOCK_LEN) * IVRA_AES_BLOCK_LEN)

/* Encrypts u32PlainLen bytes into pu8Out, which must hold
 * IVRA_AES_ENCRYPTED_LEN(u32PlainLen) bytes; sets *pu32OutLen to that.
 * 0 when a pointer is null, the result would not fit a u32 length, or the
 * cipher or the random source fails. */
u32 IVRA_AesEncrypt(const u8 *pu8Plain, u32 u32PlainLen, u8 *pu8Out, u32 *pu32OutLen, const char *pszKey);

/* Decrypts u32InLen bytes (IV and ciphertext) into pu8Out, which must hold
 * u32InLen - 16 bytes; sets *pu32OutLen to the length of the text up to its
 * first zero byte (at most u32InLen - 16). pu8In is not modified. 0 when a
 * pointer is null, u32InLen is below 16 or the ciphertext is not a whole
 * number of blocks, or the cipher fails. */
u32 IVRA_AesDecrypt(const u8 *pu8In, u32 u32InLen, u8 *pu8Out, u32 *pu32OutLen, const char *pszKey);

/* Fills u32Len bytes with libcrypto's RAND_bytes; returns its result (1 on
 * success, 0 or -1 on failure), 0 for a null buffer. */
s32 IVRA_RandomBytes(u8 *pu8Buf, u32 u32Len);

#ifdef __cplusplus
}
#endif

#endif
