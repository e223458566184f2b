/*
 * SHA-256 of sitectl (FIPS 180-4), written out here rather than taken from
 * libcrypto so that the digest of a user password does not depend on the
 * library the unit happens to ship with.
 *
 * Users: the user manager hashes salted passwords with it (and with MD5, see
 * ivra_md5.h) and compares the result with the stored record.
 *
 * The names start with IVRA_ on purpose: libcrypto exports SHA256_Init,
 * SHA256_Update, ... and the program must neither clash with those names nor
 * mix a context of one with the functions of the other.
 *
 * Every call works only on the context it is given; there is no shared state,
 * so tasks may hash at the same time, each with its own context.
 */
#ifndef IVRA_SHA256_H
#define IVRA_SHA256_H

#include "qta_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IVRA_SHA256_BLOCK_LEN   64u
#define IVRA_SHA256_DIGEST_LEN  32u
#define IVRA_SHA256_HEX_LEN     64u   /* hex digits, without the terminator */

typedef struct {
    u32 au32State[8];   /* chaining value H0..H7 */
    u32 au32Count[2];   /* message length in bits: [0] low word, [1] high word */
    u8  au8Buffer[IVRA_SHA256_BLOCK_LEN];  /* bytes of the block not yet transformed */
} IvraSha256Ctx;

/* Sets the initial chaining value and clears the count and the buffer.
 * Does nothing for a null context. */
void IVRA_Sha256Init(IvraSha256Ctx *pstCtx);

/* Adds u32Len bytes to the message. Full blocks are transformed straight
 * from pu8Data; the rest waits in the context's buffer. Does nothing when the
 * context or the data pointer is null. */
void IVRA_Sha256Update(IvraSha256Ctx *pstCtx, const u8 *pu8Data, u32 u32Len);

/* Pads the message, writes the 32-byte digest (the eight state words,
 * big-endian) to pu8Digest when that is not null, and clears the whole
 * context in every case, so that no message bytes stay behind in it.
 * Does nothing for a null context. */
void IVRA_Sha256Final(u8 *pu8Digest, IvraSha256Ctx *pstCtx);

/* The digest of the older firmware, for checking records it wrote. It padded
 * a message whose length mod 64 is 55 into two final blocks (0x80 at byte 55,
 * then a block of 56 zero bytes and the bit length) where the standard needs
 * one; for every other length it is the standard digest. Never use it to make
 * new records. Otherwise behaves like IVRA_Sha256Final. */
void IVRA_Sha256FinalLegacy(u8 *pu8Digest, IvraSha256Ctx *pstCtx);

/* Compresses one 64-byte block into the chaining value. Leaves the count and
 * the buffer alone. Does nothing when either pointer is null. */
void IVRA_Sha256Transform(IvraSha256Ctx *pstCtx, const u8 *pu8Block);

/* Digest of the text's bytes (without the terminator) as 64 lower-case hex
 * digits and a terminator, in a new 65-byte block of IVRA_GetPublicHandle().
 * The caller frees it with QTA_MemFree_F on that handle. Null when the text
 * is null or empty or no block can be had. */
char *IVRA_Sha256Hex(const char *pszText);

/* The same with the older firmware's digest (see IVRA_Sha256FinalLegacy). */
char *IVRA_Sha256HexLegacy(const char *pszText);

#ifdef __cplusplus
}
#endif

#endif
