/*
 * MD5 of sitectl (RFC 1321). The user manager hashes salted passwords with it
 * where a record calls for MD5 rather than SHA-256 (see ivra_sha256.h).
 *
 * libcrypto exports MD5, MD5_Init, MD5_Update, MD5_Final and MD5_Transform;
 * MD5_Digest is not among them, and this module keeps its inner steps out
 * of the program's exported names.
 */
#ifndef IVRA_MD5_H
#define IVRA_MD5_H

#include "qta_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IVRA_MD5_DIGEST_LEN  16u

/* Writes the 16-byte digest of u32Len bytes at pu8Data to au8Digest.
 * Writes nothing when either pointer is null, even for a length of 0 (pass
 * any valid pointer then). No shared state: tasks may call it at the same
 * time. */
void MD5_Digest(u8 au8Digest[IVRA_MD5_DIGEST_LEN], const u8 *pu8Data, u32 u32Len);

#ifdef __cplusplus
}
#endif

#endif
