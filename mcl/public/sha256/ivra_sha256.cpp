/*
 * SHA-256 of sitectl and the hex digest of a text, used by the user manager
 * to hash salted passwords. Besides the standard digest it keeps the older
 * firmware's variant, so that password records written by that firmware can
 * still be checked after an upgrade.
 */
#include "ivra_sha256.h"

#include <cstring>

#include <openssl/crypto.h>

#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u32 kInitialState[8] = {
    0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
    0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
};

constexpr u32 kRoundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

/* Where the bit length goes in the last block. */
constexpr u32 kLengthOffset = IVRA_SHA256_BLOCK_LEN - 8u;

inline u32 RotR(u32 u32X, u32 u32N) { return (u32X >> u32N) | (u32X << (32u - u32N)); }

/* Bytes are read one by one: the caller's data need not be aligned, and the
 * digest must not depend on the host's byte order. */
inline u32 LoadBigEndian(const u8 *pu8)
{
    return (static_cast<u32>(pu8[0]) << 24) | (static_cast<u32>(pu8[1]) << 16) |
           (static_cast<u32>(pu8[2]) << 8) | static_cast<u32>(pu8[3]);
}

inline void StoreBigEndian(u8 *pu8, u32 u32Value)
{
    pu8[0] = static_cast<u8>(u32Value >> 24);
    pu8[1] = static_cast<u8>(u32Value >> 16);
    pu8[2] = static_cast<u8>(u32Value >> 8);
    pu8[3] = static_cast<u8>(u32Value);
}

/*
 * Pads the buffered tail and writes the digest. The standard form places
 * 0x80 and the bit length in one block whenever the tail leaves room for them
 * (tail of at most 55 bytes). The older firmware asked for a second block
 * already when the tail was exactly 55 bytes; bLegacy reproduces that.
 */
void FinishDigest(u8 *pu8Digest, IvraSha256Ctx *pstCtx, bool bLegacy)
{
    if (pstCtx == nullptr) {
        return;
    }
    /* The length is taken before padding: padding is not part of the message. */
    const u32 u32BitsLow = pstCtx->au32Count[0];
    const u32 u32BitsHigh = pstCtx->au32Count[1];
    u32 u32Used = (u32BitsLow >> 3) & (IVRA_SHA256_BLOCK_LEN - 1u);

    pstCtx->au8Buffer[u32Used++] = 0x80u;
    const bool bTwoBlocks = bLegacy ? (u32Used >= kLengthOffset) : (u32Used > kLengthOffset);
    if (bTwoBlocks) {
        memset(pstCtx->au8Buffer + u32Used, 0, IVRA_SHA256_BLOCK_LEN - u32Used);
        IVRA_Sha256Transform(pstCtx, pstCtx->au8Buffer);
        u32Used = 0;
    }
    memset(pstCtx->au8Buffer + u32Used, 0, kLengthOffset - u32Used);
    StoreBigEndian(pstCtx->au8Buffer + kLengthOffset, u32BitsHigh);
    StoreBigEndian(pstCtx->au8Buffer + kLengthOffset + 4u, u32BitsLow);
    IVRA_Sha256Transform(pstCtx, pstCtx->au8Buffer);

    if (pu8Digest != nullptr) {
        for (u32 u32I = 0; u32I < 8u; ++u32I) {
            StoreBigEndian(pu8Digest + 4u * u32I, pstCtx->au32State[u32I]);
        }
    }
    /* The buffer holds the message tail (a password), the state its digest. */
    OPENSSL_cleanse(pstCtx, sizeof(*pstCtx));
}

/*
 * Hex digest of a text in a block of the public handle. The text is hashed
 * from a copy in a block of the same handle; that copy holds the password in
 * clear, so it is wiped before it is freed.
 */
char *HexDigest(const char *pszText, bool bLegacy)
{
    if (pszText == nullptr || pszText[0] == '\0') {
        return nullptr;
    }
    const size_t uLen = strlen(pszText);
    if (uLen > 0xFFFFFFFFu) {
        return nullptr;   /* beyond what a platform block can hold */
    }
    const u32 u32Len = static_cast<u32>(uLen);
    const u32 u32Handle = IVRA_GetPublicHandle();

    u8 *pu8Copy = static_cast<u8 *>(QTA_MemAlloc_F(u32Handle, 0, u32Len, __FILE__, __LINE__));
    if (pu8Copy == nullptr) {
        return nullptr;
    }
    char *pszHex = static_cast<char *>(QTA_MemAlloc_F(u32Handle, 0, IVRA_SHA256_HEX_LEN + 1u, __FILE__, __LINE__));
    if (pszHex == nullptr) {
        OPENSSL_cleanse(pu8Copy, u32Len);
        (void)QTA_MemFree_F(u32Handle, pu8Copy, __FILE__, __LINE__);
        return nullptr;
    }
    memcpy(pu8Copy, pszText, u32Len);

    IvraSha256Ctx stCtx;
    u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
    IVRA_Sha256Init(&stCtx);
    IVRA_Sha256Update(&stCtx, pu8Copy, u32Len);
    FinishDigest(au8Digest, &stCtx, bLegacy);

    static const char s_acDigits[] = "0123456789abcdef";
    for (u32 u32I = 0; u32I < IVRA_SHA256_DIGEST_LEN; ++u32I) {
        pszHex[2u * u32I] = s_acDigits[au8Digest[u32I] >> 4];
        pszHex[2u * u32I + 1u] = s_acDigits[au8Digest[u32I] & 0x0Fu];
    }
    pszHex[IVRA_SHA256_HEX_LEN] = '\0';

    OPENSSL_cleanse(au8Digest, sizeof(au8Digest));
    OPENSSL_cleanse(pu8Copy, u32Len);
    (void)QTA_MemFree_F(u32Handle, pu8Copy, __FILE__, __LINE__);
    return pszHex;
}

}  // namespace

extern "C" {

void IVRA_Sha256Init(IvraSha256Ctx *pstCtx)
{
    if (pstCtx == nullptr) {
        return;
    }
    memcpy(pstCtx->au32State, kInitialState, sizeof(pstCtx->au32State));
    pstCtx->au32Count[0] = 0;
    pstCtx->au32Count[1] = 0;
    memset(pstCtx->au8Buffer, 0, sizeof(pstCtx->au8Buffer));
}

void IVRA_Sha256Transform(IvraSha256Ctx *pstCtx, const u8 *pu8Block)
{
    if (pstCtx == nullptr || pu8Block == nullptr) {
        return;
    }
    u32 au32W[64];
    for (u32 u32T = 0; u32T < 16u; ++u32T) {
        au32W[u32T] = LoadBigEndian(pu8Block + 4u * u32T);
    }
    for (u32 u32T = 16; u32T < 64u; ++u32T) {
        const u32 u32S0 = RotR(au32W[u32T - 15], 7) ^ RotR(au32W[u32T - 15], 18) ^ (au32W[u32T - 15] >> 3);
        const u32 u32S1 = RotR(au32W[u32T - 2], 17) ^ RotR(au32W[u32T - 2], 19) ^ (au32W[u32T - 2] >> 10);
        au32W[u32T] = au32W[u32T - 16] + u32S0 + au32W[u32T - 7] + u32S1;
    }

    u32 au32V[8];   /* working variables a..h */
    memcpy(au32V, pstCtx->au32State, sizeof(au32V));
    for (u32 u32T = 0; u32T < 64u; ++u32T) {
        const u32 u32A = au32V[0], u32B = au32V[1], u32C = au32V[2], u32D = au32V[3];
        const u32 u32E = au32V[4], u32F = au32V[5], u32G = au32V[6], u32H = au32V[7];
        const u32 u32Sum1 = RotR(u32E, 6) ^ RotR(u32E, 11) ^ RotR(u32E, 25);
        const u32 u32Choose = (u32E & u32F) ^ (~u32E & u32G);
        const u32 u32T1 = u32H + u32Sum1 + u32Choose + kRoundConstants[u32T] + au32W[u32T];
        const u32 u32Sum0 = RotR(u32A, 2) ^ RotR(u32A, 13) ^ RotR(u32A, 22);
        const u32 u32Majority = (u32A & u32B) ^ (u32A & u32C) ^ (u32B & u32C);
        const u32 u32T2 = u32Sum0 + u32Majority;
        au32V[7] = u32G;
        au32V[6] = u32F;
        au32V[5] = u32E;
        au32V[4] = u32D + u32T1;
        au32V[3] = u32C;
        au32V[2] = u32B;
        au32V[1] = u32A;
        au32V[0] = u32T1 + u32T2;
    }
    for (u32 u32I = 0; u32I < 8u; ++u32I) {
        pstCtx->au32State[u32I] += au32V[u32I];
    }
    /* The schedule starts with the block itself, i.e. password bytes. */
    OPENSSL_cleanse(au32W, sizeof(au32W));
    OPENSSL_cleanse(au32V, sizeof(au32V));
}

void IVRA_Sha256Update(IvraSha256Ctx *pstCtx, const u8 *pu8Data, u32 u32Len)
{
    if (pstCtx == nullptr || pu8Data == nullptr || u32Len == 0) {
        return;
    }
    u32 u32Used = (pstCtx->au32Count[0] >> 3) & (IVRA_SHA256_BLOCK_LEN - 1u);

    /* 64-bit bit count in two words: u32Len * 8 may carry into the high word. */
    const u32 u32AddLow = u32Len << 3;
    pstCtx->au32Count[0] += u32AddLow;
    if (pstCtx->au32Count[0] < u32AddLow) {
        ++pstCtx->au32Count[1];
    }
    pstCtx->au32Count[1] += u32Len >> 29;

    u32 u32Done = 0;
    if (u32Used != 0) {
        const u32 u32Room = IVRA_SHA256_BLOCK_LEN - u32Used;
        if (u32Len < u32Room) {
            memcpy(pstCtx->au8Buffer + u32Used, pu8Data, u32Len);
            return;
        }
        memcpy(pstCtx->au8Buffer + u32Used, pu8Data, u32Room);
        IVRA_Sha256Transform(pstCtx, pstCtx->au8Buffer);
        u32Done = u32Room;
    }
    /* Full blocks need no copy into the buffer. */
    while (u32Len - u32Done >= IVRA_SHA256_BLOCK_LEN) {
        IVRA_Sha256Transform(pstCtx, pu8Data + u32Done);
        u32Done += IVRA_SHA256_BLOCK_LEN;
    }
    if (u32Done < u32Len) {
        memcpy(pstCtx->au8Buffer, pu8Data + u32Done, u32Len - u32Done);
    }
}

void IVRA_Sha256Final(u8 *pu8Digest, IvraSha256Ctx *pstCtx) { FinishDigest(pu8Digest, pstCtx, false); }

void IVRA_Sha256FinalLegacy(u8 *pu8Digest, IvraSha256Ctx *pstCtx) { FinishDigest(pu8Digest, pstCtx, true); }

char *IVRA_Sha256Hex(const char *pszText) { return HexDigest(pszText, false); }

char *IVRA_Sha256HexLegacy(const char *pszText) { return HexDigest(pszText, true); }

}  // extern "C"
