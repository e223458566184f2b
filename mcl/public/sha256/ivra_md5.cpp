/*
 * MD5 of sitectl, for the user manager's salted password records. The whole
 * message is hashed in one call, so the context lives on the caller's stack
 * and is wiped before returning.
 */
#include "ivra_md5.h"

#include <cstring>

#include <openssl/crypto.h>

namespace {

constexpr u32 kBlockLen = 64u;
constexpr u32 kLengthOffset = kBlockLen - 8u;

/* Per-round shift amounts, four per round, and the sine-derived constants. */
constexpr u32 kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr u32 kSine[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

inline u32 RotL(u32 u32X, u32 u32N) { return (u32X << u32N) | (u32X >> (32u - u32N)); }

/* MD5 is little-endian throughout; bytes are handled one by one so that the
 * result does not depend on the host or on the data's alignment. */
inline u32 LoadLittleEndian(const u8 *pu8)
{
    return static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) | (static_cast<u32>(pu8[2]) << 16) |
           (static_cast<u32>(pu8[3]) << 24);
}

inline void StoreLittleEndian(u8 *pu8, u32 u32Value)
{
    pu8[0] = static_cast<u8>(u32Value);
    pu8[1] = static_cast<u8>(u32Value >> 8);
    pu8[2] = static_cast<u8>(u32Value >> 16);
    pu8[3] = static_cast<u8>(u32Value >> 24);
}

void Md5Transform(u32 au32State[4], const u8 *pu8Block)
{
    u32 au32X[16];
    for (u32 u32I = 0; u32I < 16u; ++u32I) {
        au32X[u32I] = LoadLittleEndian(pu8Block + 4u * u32I);
    }
    u32 u32A = au32State[0];
    u32 u32B = au32State[1];
    u32 u32C = au32State[2];
    u32 u32D = au32State[3];
    for (u32 u32Step = 0; u32Step < 64u; ++u32Step) {
        const u32 u32Round = u32Step / 16u;
        u32 u32F = 0;
        u32 u32Word = 0;
        switch (u32Round) {
        case 0:
            u32F = (u32B & u32C) | (~u32B & u32D);
            u32Word = u32Step;
            break;
        case 1:
            u32F = (u32B & u32D) | (u32C & ~u32D);
            u32Word = (5u * u32Step + 1u) % 16u;
            break;
        case 2:
            u32F = u32B ^ u32C ^ u32D;
            u32Word = (3u * u32Step + 5u) % 16u;
            break;
        default:
            u32F = u32C ^ (u32B | ~u32D);
            u32Word = (7u * u32Step) % 16u;
            break;
        }
        const u32 u32Next = u32B + RotL(u32A + u32F + kSine[u32Step] + au32X[u32Word], kShift[u32Round][u32Step % 4u]);
        u32A = u32D;
        u32D = u32C;
        u32C = u32B;
        u32B = u32Next;
    }
    au32State[0] += u32A;
    au32State[1] += u32B;
    au32State[2] += u32C;
    au32State[3] += u32D;
    /* The decoded words are the password block itself. */
    OPENSSL_cleanse(au32X, sizeof(au32X));
}

}  // namespace

extern "C" void MD5_Digest(u8 au8Digest[IVRA_MD5_DIGEST_LEN], const u8 *pu8Data, u32 u32Len)
{
    if (au8Digest == nullptr || pu8Data == nullptr) {
        return;
    }
    u32 au32State[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

    u32 u32Done = 0;
    while (u32Len - u32Done >= kBlockLen) {
        Md5Transform(au32State, pu8Data + u32Done);
        u32Done += kBlockLen;
    }

    /* Tail, 0x80, zeros and the 64-bit bit length (little-endian): one block
     * when the tail leaves at least 9 bytes free, two otherwise. */
    u8 au8Tail[2u * kBlockLen] = {0};
    const u32 u32Rest = u32Len - u32Done;
    memcpy(au8Tail, pu8Data + u32Done, u32Rest);
    au8Tail[u32Rest] = 0x80u;
    const u32 u32TailLen = (u32Rest < kLengthOffset) ? kBlockLen : 2u * kBlockLen;
    const u64 u64Bits = static_cast<u64>(u32Len) << 3;
    StoreLittleEndian(au8Tail + u32TailLen - 8u, static_cast<u32>(u64Bits));
    StoreLittleEndian(au8Tail + u32TailLen - 4u, static_cast<u32>(u64Bits >> 32));
    for (u32 u32Off = 0; u32Off < u32TailLen; u32Off += kBlockLen) {
        Md5Transform(au32State, au8Tail + u32Off);
    }

    for (u32 u32I = 0; u32I < 4u; ++u32I) {
        StoreLittleEndian(au8Digest + 4u * u32I, au32State[u32I]);
    }
    OPENSSL_cleanse(au8Tail, sizeof(au8Tail));
    OPENSSL_cleanse(au32State, sizeof(au32State));
}
