/*
 * Tests of sitectl's cryptographic helpers. Expected digests and ciphertexts
 * come from the openssl command (run on generated data in a temporary folder
 * of each test) and from the published FIPS 180 and RFC 1321 vectors; the
 * older firmware's digest is rebuilt block by block from its padding rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "ivra_aes.h"
#include "ivra_md5.h"
#include "ivra_public.h"
#include "ivra_sha256.h"
#include "qta.h"
#include "sim_control.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<u8>;

/* As in sitectl, blocks come from "public_handle" once it exists; without it
 * the public handle would be the platform's own. */
class PublicHandleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (IVRA_GetPublicHandle() == 0) {
            ASSERT_EQ(0u, IVRA_CreatePublicHandle());
        }
        ASSERT_NE(0u, IVRA_GetPublicHandle());
    }
};

::testing::Environment *const g_pstPublicHandle = ::testing::AddGlobalTestEnvironment(new PublicHandleEnvironment);

/* Deterministic bytes (xorshift), zero bytes included. */
Bytes MakeBytes(size_t uLen, u32 u32Seed)
{
    Bytes data(uLen);
    u32 u32X = u32Seed * 2654435761u + 1u;
    for (size_t u = 0; u < uLen; ++u) {
        u32X ^= u32X << 13;
        u32X ^= u32X >> 17;
        u32X ^= u32X << 5;
        data[u] = static_cast<u8>(u32X >> 24);
    }
    return data;
}

/* Deterministic printable text without zero bytes. */
std::string MakeText(size_t uLen, u32 u32Seed)
{
    static const char s_acChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.!";
    const Bytes data = MakeBytes(uLen, u32Seed);
    std::string text(uLen, ' ');
    for (size_t u = 0; u < uLen; ++u) {
        text[u] = s_acChars[data[u] % (sizeof(s_acChars) - 1)];
    }
    return text;
}

Bytes BytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

std::string ToHex(const u8 *pu8, size_t uLen)
{
    static const char s_acDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t u = 0; u < uLen; ++u) {
        hex += s_acDigits[pu8[u] >> 4];
        hex += s_acDigits[pu8[u] & 0x0F];
    }
    return hex;
}

std::string ToHex(const Bytes &data) { return ToHex(data.data(), data.size()); }

std::string Sha256Of(const Bytes &data)
{
    IvraSha256Ctx stCtx;
    u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
    IVRA_Sha256Init(&stCtx);
    IVRA_Sha256Update(&stCtx, data.data(), static_cast<u32>(data.size()));
    IVRA_Sha256Final(au8Digest, &stCtx);
    return ToHex(au8Digest, sizeof(au8Digest));
}

std::string Sha256LegacyOf(const Bytes &data)
{
    IvraSha256Ctx stCtx;
    u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
    IVRA_Sha256Init(&stCtx);
    IVRA_Sha256Update(&stCtx, data.data(), static_cast<u32>(data.size()));
    IVRA_Sha256FinalLegacy(au8Digest, &stCtx);
    return ToHex(au8Digest, sizeof(au8Digest));
}

std::string Md5Of(const Bytes &data)
{
    /* An empty vector's data() may be null, which MD5_Digest refuses. */
    static const u8 s_u8Nothing = 0;
    u8 au8Digest[IVRA_MD5_DIGEST_LEN];
    MD5_Digest(au8Digest, data.empty() ? &s_u8Nothing : data.data(), static_cast<u32>(data.size()));
    return ToHex(au8Digest, sizeof(au8Digest));
}

/* Takes a hex digest from an IVRA_Sha256Hex* block and frees the block. */
std::string TakeHex(char *pszHex)
{
    if (pszHex == nullptr) {
        return "(null)";
    }
    std::string hex(pszHex);
    EXPECT_EQ(QTA_OK, QTA_MemFree_F(IVRA_GetPublicHandle(), pszHex, __FILE__, __LINE__));
    return hex;
}

u32 LiveBlocks()
{
    QtaHandleStat stStat{};
    EXPECT_EQ(QTA_OK, QTA_HandleStatGet(IVRA_GetPublicHandle(), &stStat));
    return stStat.u32LiveBlocks;
}

/*
 * Each test that consults the openssl command gets a fresh folder for its
 * input and output files, removed afterwards.
 */
class OpensslTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_strDir.empty()) << "cannot make a temporary folder"; }

    std::string Path(const std::string &name) const { return m_strDir + "/" + name; }

    void WriteFile(const std::string &name, const Bytes &data) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
        ASSERT_TRUE(out.good()) << name;
    }

    Bytes ReadFile(const std::string &name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    /* Runs a command and returns its standard output; fails the test when it
     * does not exit with 0. */
    static std::string Run(const std::string &command)
    {
        FILE *pPipe = popen((command + " 2>&1").c_str(), "r");
        if (pPipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return "";
        }
        std::string output;
        char acBuf[256];
        size_t uRead = 0;
        while ((uRead = fread(acBuf, 1, sizeof(acBuf), pPipe)) > 0) {
            output.append(acBuf, uRead);
        }
        const int iStatus = pclose(pPipe);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << command << "\n" << output;
        return output;
    }

    /* The digest the openssl command gives for the bytes ("sha256", "md5"). */
    std::string OpensslDigest(const char *pszAlgorithm, const Bytes &data) const
    {
        WriteFile("message", data);
        const std::string output = Run(std::string("openssl dgst -") + pszAlgorithm + " -r '" + Path("message") + "'");
        return output.substr(0, output.find(' '));   /* "<hex> *<file>" */
    }

    zevtest::TempDir m_dir{"crypto"};
    const std::string &m_strDir = m_dir.Path();
};

/* ---------------------------------------------------------------- digests */

const size_t kStandardSizes[] = {0, 1, 3, 54, 55, 56, 63, 64, 65, 119, 120, 1000, 100000};

class DigestSizeTest : public OpensslTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(DigestSizeTest, Sha256EqualsOpenssl)
{
    const Bytes data = MakeBytes(GetParam(), 1);
    EXPECT_EQ(OpensslDigest("sha256", data), Sha256Of(data));
}

TEST_P(DigestSizeTest, Md5EqualsOpenssl)
{
    const Bytes data = MakeBytes(GetParam(), 2);
    EXPECT_EQ(OpensslDigest("md5", data), Md5Of(data));
}

/* Only lengths of 55 mod 64 were padded differently by the older firmware. */
TEST_P(DigestSizeTest, LegacySha256EqualsOpensslExceptFor55Mod64)
{
    const Bytes data = MakeBytes(GetParam(), 3);
    const std::string expected = OpensslDigest("sha256", data);
    if (GetParam() % 64 == 55) {
        EXPECT_NE(expected, Sha256LegacyOf(data));
    } else {
        EXPECT_EQ(expected, Sha256LegacyOf(data));
    }
}

INSTANTIATE_TEST_SUITE_P(StandardSizes, DigestSizeTest, ::testing::ValuesIn(kStandardSizes));

struct KnownAnswer {
    const char *pszMessage;
    u32 u32Repeat;   /* the message is fed this many times */
    const char *pszDigest;
};

TEST(Sha256Test, FipsKnownAnswers)
{
    const KnownAnswer astCases[] = {
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const KnownAnswer &stCase : astCases) {
        IvraSha256Ctx stCtx;
        u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
        IVRA_Sha256Init(&stCtx);
        for (u32 u32I = 0; u32I < stCase.u32Repeat; ++u32I) {
            IVRA_Sha256Update(&stCtx, reinterpret_cast<const u8 *>(stCase.pszMessage),
                              static_cast<u32>(strlen(stCase.pszMessage)));
        }
        IVRA_Sha256Final(au8Digest, &stCtx);
        EXPECT_EQ(stCase.pszDigest, ToHex(au8Digest, sizeof(au8Digest))) << stCase.pszMessage;
    }
}

TEST(Md5Test, RfcTestSuite)
{
    const KnownAnswer astCases[] = {
        {"", 1, "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", 1, "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1, "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", 1,
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const KnownAnswer &stCase : astCases) {
        EXPECT_EQ(stCase.pszDigest, Md5Of(BytesOf(stCase.pszMessage))) << '"' << stCase.pszMessage << '"';
    }
}

/* Update calls split anywhere, including inside a block, right at a block
 * boundary and with nothing at all, must give the digest of the whole. */
TEST_F(OpensslTest, Sha256UpdatesSplitAcrossBlocksEqualOpenssl)
{
    const Bytes data = MakeBytes(1000, 4);
    const std::string expected = OpensslDigest("sha256", data);
    const std::vector<std::vector<u32>> splits = {
        {1},                       /* byte by byte */
        {63, 1},                   /* fills a block exactly on the second call */
        {55, 9, 64},               /* straddles after 55, then a whole block from the caller's data */
        {65, 127, 200},            /* crosses one, two and three boundaries in one call */
        {0, 64, 0, 128, 3},        /* empty calls between whole blocks */
        {7, 57, 120, 1, 200, 11},  /* uneven mix */
    };
    for (const std::vector<u32> &sizes : splits) {
        IvraSha256Ctx stCtx;
        u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
        IVRA_Sha256Init(&stCtx);
        size_t uDone = 0;
        for (size_t uCall = 0; uDone < data.size(); ++uCall) {
            const u32 u32Len = static_cast<u32>(std::min<size_t>(sizes[uCall % sizes.size()], data.size() - uDone));
            IVRA_Sha256Update(&stCtx, data.data() + uDone, u32Len);
            uDone += u32Len;
        }
        IVRA_Sha256Final(au8Digest, &stCtx);
        EXPECT_EQ(expected, ToHex(au8Digest, sizeof(au8Digest))) << "first split " << sizes[0];
    }
}

TEST(Sha256Test, InitSetsTheInitialValueOnAUsedContext)
{
    const u32 au32Expected[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    IvraSha256Ctx stCtx;
    memset(&stCtx, 0xA5, sizeof(stCtx));
    IVRA_Sha256Init(&stCtx);
    for (u32 u32I = 0; u32I < 8; ++u32I) {
        EXPECT_EQ(au32Expected[u32I], stCtx.au32State[u32I]) << u32I;
    }
    EXPECT_EQ(0u, stCtx.au32Count[0]);
    EXPECT_EQ(0u, stCtx.au32Count[1]);
    const u8 au8Zero[IVRA_SHA256_BLOCK_LEN] = {0};
    EXPECT_EQ(0, memcmp(au8Zero, stCtx.au8Buffer, sizeof(au8Zero)));
}

TEST(Sha256Test, CountKeepsTheBitLengthLowWordFirst)
{
    IvraSha256Ctx stCtx;
    IVRA_Sha256Init(&stCtx);
    const u8 au8Data[200] = {0x61};
    IVRA_Sha256Update(&stCtx, au8Data, 200);
    EXPECT_EQ(1600u, stCtx.au32Count[0]);
    EXPECT_EQ(0u, stCtx.au32Count[1]);

    /* A message 8 bits short of 2^32 bits: one more byte carries into the high word. */
    stCtx.au32Count[0] = 0xFFFFFFF8u;
    IVRA_Sha256Update(&stCtx, au8Data, 1);
    EXPECT_EQ(0u, stCtx.au32Count[0]);
    EXPECT_EQ(1u, stCtx.au32Count[1]);
    IVRA_Sha256Update(&stCtx, au8Data, 3);
    EXPECT_EQ(24u, stCtx.au32Count[0]);
    EXPECT_EQ(1u, stCtx.au32Count[1]);
}

TEST(Sha256Test, FinalClearsTheWholeContextWithOrWithoutDigest)
{
    const IvraSha256Ctx stZero{};
    for (u8 *pu8Digest : {static_cast<u8 *>(nullptr), static_cast<u8 *>(new u8[IVRA_SHA256_DIGEST_LEN])}) {
        for (auto pfnFinal : {IVRA_Sha256Final, IVRA_Sha256FinalLegacy}) {
            IvraSha256Ctx stCtx;
            IVRA_Sha256Init(&stCtx);
            const std::string text = MakeText(70, 5);
            IVRA_Sha256Update(&stCtx, reinterpret_cast<const u8 *>(text.data()), static_cast<u32>(text.size()));
            pfnFinal(pu8Digest, &stCtx);
            EXPECT_EQ(0, memcmp(&stZero, &stCtx, sizeof(stCtx))) << (pu8Digest == nullptr ? "null" : "with") << " digest";
        }
        delete[] pu8Digest;
    }
}

/* ------------------------------------------------- the older firmware's digest */

/* The older firmware's final step for a message of 55 mod 64 bytes, built by
 * hand: the whole blocks, then 0x80 at byte 55 with zeros to byte 63, then a
 * block of 56 zero bytes and the 64-bit big-endian bit length. */
std::string LegacyDigestByHand(const Bytes &data)
{
    EXPECT_EQ(55u, data.size() % 64);
    IvraSha256Ctx stCtx;
    IVRA_Sha256Init(&stCtx);
    const size_t uWhole = data.size() - 55;
    for (size_t uOff = 0; uOff < uWhole; uOff += 64) {
        IVRA_Sha256Transform(&stCtx, data.data() + uOff);
    }
    u8 au8First[64] = {0};
    memcpy(au8First, data.data() + uWhole, 55);
    au8First[55] = 0x80;
    IVRA_Sha256Transform(&stCtx, au8First);

    u8 au8Second[64] = {0};
    const u64 u64Bits = static_cast<u64>(data.size()) * 8u;
    for (u32 u32I = 0; u32I < 8; ++u32I) {
        au8Second[56 + u32I] = static_cast<u8>(u64Bits >> (56 - 8 * u32I));
    }
    IVRA_Sha256Transform(&stCtx, au8Second);

    std::string hex;
    for (u32 u32Word : stCtx.au32State) {
        const u8 au8Word[4] = {static_cast<u8>(u32Word >> 24), static_cast<u8>(u32Word >> 16),
                               static_cast<u8>(u32Word >> 8), static_cast<u8>(u32Word)};
        hex += ToHex(au8Word, 4);
    }
    return hex;
}

TEST_F(OpensslTest, LegacyDigestPadsLength55Mod64IntoTwoBlocks)
{
    for (size_t uLen : {55u, 119u, 1015u}) {
        const std::string text = MakeText(uLen, 6);
        const std::string byHand = LegacyDigestByHand(BytesOf(text));
        EXPECT_EQ(byHand, Sha256LegacyOf(BytesOf(text))) << uLen;
        EXPECT_EQ(byHand, TakeHex(IVRA_Sha256HexLegacy(text.c_str()))) << uLen;
        /* ... and the standard digest is not that. */
        const std::string standard = OpensslDigest("sha256", BytesOf(text));
        EXPECT_NE(byHand, standard) << uLen;
        EXPECT_EQ(standard, TakeHex(IVRA_Sha256Hex(text.c_str()))) << uLen;
    }
}

TEST_F(OpensslTest, LegacyHexEqualsStandardNextTo55)
{
    for (size_t uLen : {54u, 56u}) {
        const std::string text = MakeText(uLen, 7);
        const std::string standard = OpensslDigest("sha256", BytesOf(text));
        EXPECT_EQ(standard, TakeHex(IVRA_Sha256Hex(text.c_str()))) << uLen;
        EXPECT_EQ(standard, TakeHex(IVRA_Sha256HexLegacy(text.c_str()))) << uLen;
    }
}

/* ------------------------------------------------------------ hex digest */

TEST_F(OpensslTest, HexOfOneCharacterIs64LowerCaseDigitsInAPublicBlock)
{
    const u32 u32LiveBefore = LiveBlocks();
    char *pszHex = IVRA_Sha256Hex("x");
    /* Only the result is left; the text's copy has gone back. */
    EXPECT_EQ(u32LiveBefore + 1, LiveBlocks());
    ASSERT_NE(nullptr, pszHex);

    QtaMemBlockInfo stInfo{};
    ASSERT_EQ(QTA_OK, QTA_GetMemBlockInfo(pszHex, &stInfo));
    EXPECT_EQ(IVRA_GetPublicHandle(), stInfo.u32Handle);
    EXPECT_EQ(65u, stInfo.u32Size);
    EXPECT_EQ('\0', pszHex[64]);
    for (u32 u32I = 0; u32I < 64; ++u32I) {
        EXPECT_TRUE((pszHex[u32I] >= '0' && pszHex[u32I] <= '9') || (pszHex[u32I] >= 'a' && pszHex[u32I] <= 'f'))
            << u32I << ": " << pszHex[u32I];
    }
    const std::string hex = TakeHex(pszHex);
    EXPECT_EQ(OpensslDigest("sha256", BytesOf("x")), hex);
}

TEST(Sha256HexTest, NullForNullOrEmptyText)
{
    for (auto pfnHex : {IVRA_Sha256Hex, IVRA_Sha256HexLegacy}) {
        const u32 u32LiveBefore = LiveBlocks();
        EXPECT_EQ(nullptr, pfnHex(nullptr));
        EXPECT_EQ(nullptr, pfnHex(""));
        EXPECT_EQ(u32LiveBefore, LiveBlocks());
    }
}

TEST(Sha256HexTest, NullWithoutLeakWhenNoBlockCanBeHad)
{
    for (auto pfnHex : {IVRA_Sha256Hex, IVRA_Sha256HexLegacy}) {
        for (u32 u32Failures : {1u, 2u}) {
            const u32 u32LiveBefore = LiveBlocks();
            SIM_MemFailNext(IVRA_GetPublicHandle(), u32Failures);
            char *pszHex = pfnHex("secret-password");
            SIM_MemFailNext(IVRA_GetPublicHandle(), 0);
            EXPECT_EQ(nullptr, pszHex) << u32Failures;
            EXPECT_EQ(u32LiveBefore, LiveBlocks()) << u32Failures;
        }
    }
}

/* ------------------------------------------------------------------- AES */

struct AesBuffer {
    static constexpr u8 kSentinel = 0xEE;
    explicit AesBuffer(size_t uLen) : data(uLen + 64, kSentinel) {}
    Bytes data;
    u8 *Get() { return data.data(); }
    /* Nothing was written beyond the first uUsed bytes. */
    bool UntouchedFrom(size_t uUsed) const
    {
        for (size_t u = uUsed; u < data.size(); ++u) {
            if (data[u] != kSentinel) {
                return false;
            }
        }
        return true;
    }
};

/* Encrypts and decrypts with the module; returns the decrypted text. */
std::string RoundTrip(const std::string &plain, const char *pszEncKey, const char *pszDecKey, u32 *pu32EncLen = nullptr)
{
    AesBuffer cipher(IVRA_AES_ENCRYPTED_LEN(plain.size()));
    u32 u32CipherLen = 0;
    EXPECT_EQ(1u, IVRA_AesEncrypt(reinterpret_cast<const u8 *>(plain.data()), static_cast<u32>(plain.size()),
                                  cipher.Get(), &u32CipherLen, pszEncKey));
    if (pu32EncLen != nullptr) {
        *pu32EncLen = u32CipherLen;
    }
    AesBuffer text(u32CipherLen);
    u32 u32TextLen = 0xFFFFFFFFu;
    EXPECT_EQ(1u, IVRA_AesDecrypt(cipher.Get(), u32CipherLen, text.Get(), &u32TextLen, pszDecKey));
    EXPECT_TRUE(text.UntouchedFrom(u32CipherLen - 16));
    if (u32TextLen > u32CipherLen) {
        return "(bad length)";
    }
    return std::string(reinterpret_cast<const char *>(text.Get()), u32TextLen);
}

TEST(AesTest, OutputIsTheIvAndTheZeroPaddedBlocks)
{
    const struct {
        u32 u32Plain;
        u32 u32Out;
    } astCases[] = {{0, 16}, {1, 32}, {15, 32}, {16, 32}, {17, 48}, {31, 48}, {32, 48}, {100, 128}};
    for (const auto &stCase : astCases) {
        const std::string plain = MakeText(stCase.u32Plain, stCase.u32Plain);
        AesBuffer cipher(stCase.u32Out);
        u32 u32OutLen = 0;
        ASSERT_EQ(1u, IVRA_AesEncrypt(reinterpret_cast<const u8 *>(plain.data()), stCase.u32Plain, cipher.Get(),
                                      &u32OutLen, "snmp-v3-auth-key"));
        EXPECT_EQ(stCase.u32Out, u32OutLen) << stCase.u32Plain;
        EXPECT_EQ(stCase.u32Out, IVRA_AES_ENCRYPTED_LEN(stCase.u32Plain)) << stCase.u32Plain;
        EXPECT_TRUE(cipher.UntouchedFrom(stCase.u32Out)) << stCase.u32Plain;
        EXPECT_EQ(plain, RoundTrip(plain, "snmp-v3-auth-key", "snmp-v3-auth-key")) << stCase.u32Plain;
    }
}

TEST(AesTest, EveryEncryptionHasAFreshIv)
{
    const std::string plain = "community-public";
    Bytes first(48), second(48);
    u32 u32FirstLen = 0, u32SecondLen = 0;
    const u8 *pu8Plain = reinterpret_cast<const u8 *>(plain.data());
    ASSERT_EQ(1u, IVRA_AesEncrypt(pu8Plain, static_cast<u32>(plain.size()), first.data(), &u32FirstLen, "k"));
    ASSERT_EQ(1u, IVRA_AesEncrypt(pu8Plain, static_cast<u32>(plain.size()), second.data(), &u32SecondLen, "k"));
    ASSERT_EQ(u32FirstLen, u32SecondLen);
    EXPECT_NE(Bytes(first.begin(), first.begin() + 16), Bytes(second.begin(), second.begin() + 16));
    EXPECT_NE(Bytes(first.begin() + 16, first.begin() + u32FirstLen),
              Bytes(second.begin() + 16, second.begin() + u32SecondLen));
    for (Bytes *pCipher : {&first, &second}) {
        Bytes text(u32FirstLen - 16);
        u32 u32TextLen = 0;
        ASSERT_EQ(1u, IVRA_AesDecrypt(pCipher->data(), u32FirstLen, text.data(), &u32TextLen, "k"));
        EXPECT_EQ(plain, std::string(text.begin(), text.begin() + u32TextLen));
    }
}

TEST(AesTest, DecryptLeavesItsInputAlone)
{
    const std::string plain = MakeText(40, 9);
    Bytes cipher(IVRA_AES_ENCRYPTED_LEN(40));
    u32 u32CipherLen = 0;
    ASSERT_EQ(1u, IVRA_AesEncrypt(reinterpret_cast<const u8 *>(plain.data()), 40, cipher.data(), &u32CipherLen, "nmp"));
    const Bytes copy = cipher;
    Bytes text(u32CipherLen - 16);
    u32 u32TextLen = 0;
    ASSERT_EQ(1u, IVRA_AesDecrypt(cipher.data(), u32CipherLen, text.data(), &u32TextLen, "nmp"));
    EXPECT_EQ(copy, cipher);
    EXPECT_EQ(plain, std::string(text.begin(), text.begin() + u32TextLen));
}

TEST(AesTest, WrongKeyDoesNotGiveTheText)
{
    const std::string plain = MakeText(30, 10);
    for (const char *pszWrong : {"snmp-v3-auth-kez", "snmp-v3-auth-ke", "", "SNMP-V3-AUTH-KEY"}) {
        EXPECT_NE(plain, RoundTrip(plain, "snmp-v3-auth-key", pszWrong)) << pszWrong;
    }
}

TEST(AesTest, KeyTextIsCutAt16Characters)
{
    const std::string plain = MakeText(21, 11);
    /* Characters beyond the 16th play no part ... */
    EXPECT_EQ(plain, RoundTrip(plain, "0123456789abcdefWXYZ", "0123456789abcdef"));
    EXPECT_EQ(plain, RoundTrip(plain, "0123456789abcdefWXYZ", "0123456789abcdef-other"));
    /* ... but the 16th does. */
    EXPECT_NE(plain, RoundTrip(plain, "0123456789abcdefWXYZ", "0123456789abcde"));
}

TEST(AesTest, DecryptedLengthEndsAtTheFirstZeroByte)
{
    const u8 au8Plain[] = {'a', 'b', 0, 'c', 'd'};
    u8 au8Cipher[32];
    u32 u32CipherLen = 0;
    ASSERT_EQ(1u, IVRA_AesEncrypt(au8Plain, sizeof(au8Plain), au8Cipher, &u32CipherLen, "key"));
    u8 au8Text[16];
    u32 u32TextLen = 0;
    ASSERT_EQ(1u, IVRA_AesDecrypt(au8Cipher, u32CipherLen, au8Text, &u32TextLen, "key"));
    EXPECT_EQ(2u, u32TextLen);
    EXPECT_EQ(0, memcmp(au8Plain, au8Text, sizeof(au8Plain)));   /* the whole block is decrypted */
    for (size_t u = sizeof(au8Plain); u < sizeof(au8Text); ++u) {
        EXPECT_EQ(0, au8Text[u]) << u;   /* zero padding */
    }

    /* A text that fills its blocks has no zero: its length is all of them. */
    const std::string full = MakeText(32, 12);
    EXPECT_EQ(full, RoundTrip(full, "key", "key"));
}

TEST(AesTest, DecryptRefusesRecordsThatAreNotIvPlusWholeBlocks)
{
    const Bytes record = MakeBytes(64, 13);
    for (u32 u32Len : {0u, 1u, 15u, 16u + 7u, 16u + 15u, 16u + 17u, 63u}) {
        Bytes text(64, 0xEE);
        u32 u32TextLen = 99;
        EXPECT_EQ(0u, IVRA_AesDecrypt(record.data(), u32Len, text.data(), &u32TextLen, "key")) << u32Len;
        EXPECT_EQ(0u, u32TextLen) << u32Len;
        EXPECT_EQ(Bytes(64, 0xEE), text) << u32Len;
    }
    /* The IV alone is a record of an empty text. */
    u8 au8Text[1] = {0xEE};
    u32 u32TextLen = 99;
    EXPECT_EQ(1u, IVRA_AesDecrypt(record.data(), 16, au8Text, &u32TextLen, "key"));
    EXPECT_EQ(0u, u32TextLen);
}

struct InteropCase {
    const char *pszKey;
    const char *pszKeyHex;   /* the key text, zero-padded or cut to 16 bytes */
    u32 u32PlainLen;
};

const InteropCase kInteropCases[] = {
    {"nmp-phrase-16chr", "6e6d702d7068726173652d3136636872", 16},
    {"abc", "61626300000000000000000000000000", 13},
    {"0123456789abcdefWXYZ", "30313233343536373839616263646566", 40},
};

/* A record made by the openssl command from a zero-padded text decrypts here. */
TEST_F(OpensslTest, DecryptsWhatOpensslEncrypts)
{
    for (const InteropCase &stCase : kInteropCases) {
        const std::string plain = MakeText(stCase.u32PlainLen, stCase.u32PlainLen);
        Bytes padded = BytesOf(plain);
        padded.resize((plain.size() + 15) / 16 * 16, 0);
        const Bytes iv = MakeBytes(16, 14 + stCase.u32PlainLen);
        WriteFile("plain", padded);
        Run("openssl enc -aes-128-cbc -nopad -K " + std::string(stCase.pszKeyHex) + " -iv " + ToHex(iv) + " -in '" +
            Path("plain") + "' -out '" + Path("cipher") + "'");
        Bytes record = iv;
        const Bytes cipher = ReadFile("cipher");
        ASSERT_EQ(padded.size(), cipher.size()) << stCase.pszKey;
        record.insert(record.end(), cipher.begin(), cipher.end());

        Bytes text(cipher.size());
        u32 u32TextLen = 0;
        ASSERT_EQ(1u, IVRA_AesDecrypt(record.data(), static_cast<u32>(record.size()), text.data(), &u32TextLen,
                                      stCase.pszKey))
            << stCase.pszKey;
        EXPECT_EQ(plain, std::string(text.begin(), text.begin() + u32TextLen)) << stCase.pszKey;
    }
}

/* And the openssl command decrypts a record made here, IV taken from its head. */
TEST_F(OpensslTest, OpensslDecryptsWhatIsEncryptedHere)
{
    for (const InteropCase &stCase : kInteropCases) {
        const std::string plain = MakeText(stCase.u32PlainLen, 100 + stCase.u32PlainLen);
        Bytes record(IVRA_AES_ENCRYPTED_LEN(stCase.u32PlainLen));
        u32 u32RecordLen = 0;
        ASSERT_EQ(1u, IVRA_AesEncrypt(reinterpret_cast<const u8 *>(plain.data()), stCase.u32PlainLen, record.data(),
                                      &u32RecordLen, stCase.pszKey));
        WriteFile("cipher", Bytes(record.begin() + 16, record.begin() + u32RecordLen));
        Run("openssl enc -d -aes-128-cbc -nopad -K " + std::string(stCase.pszKeyHex) + " -iv " +
            ToHex(record.data(), 16) + " -in '" + Path("cipher") + "' -out '" + Path("plain") + "'");
        Bytes padded = BytesOf(plain);
        padded.resize(u32RecordLen - 16, 0);
        EXPECT_EQ(padded, ReadFile("plain")) << stCase.pszKey;
    }
}

TEST(RandomTest, FillsTheWholeBufferWithFreshBytes)
{
    Bytes first(64, 0), second(64, 0);
    ASSERT_EQ(1, IVRA_RandomBytes(first.data(), 64));
    ASSERT_EQ(1, IVRA_RandomBytes(second.data(), 64));
    EXPECT_NE(first, second);
    /* The last 16 bytes are filled too (all zero: chance 2^-128). */
    EXPECT_NE(Bytes(16, 0), Bytes(first.begin() + 48, first.end()));
    EXPECT_NE(Bytes(16, 0), Bytes(second.begin() + 48, second.end()));
}

/* ----------------------------------------------------------- null pointers */

TEST(NullPointerTest, DigestFunctionsLeaveEverythingAlone)
{
    const Bytes data = MakeBytes(64, 15);
    IVRA_Sha256Init(nullptr);
    IVRA_Sha256Update(nullptr, data.data(), 64);
    IVRA_Sha256Transform(nullptr, data.data());

    IvraSha256Ctx stCtx;
    IVRA_Sha256Init(&stCtx);
    IVRA_Sha256Update(&stCtx, data.data(), 10);
    const IvraSha256Ctx stBefore = stCtx;
    IVRA_Sha256Update(&stCtx, nullptr, 10);
    IVRA_Sha256Transform(&stCtx, nullptr);
    EXPECT_EQ(0, memcmp(&stBefore, &stCtx, sizeof(stCtx)));

    for (auto pfnFinal : {IVRA_Sha256Final, IVRA_Sha256FinalLegacy}) {
        u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
        memset(au8Digest, 0x5A, sizeof(au8Digest));
        pfnFinal(au8Digest, nullptr);
        EXPECT_EQ(Bytes(IVRA_SHA256_DIGEST_LEN, 0x5A), Bytes(au8Digest, au8Digest + sizeof(au8Digest)));
    }

    u8 au8Md5[IVRA_MD5_DIGEST_LEN];
    memset(au8Md5, 0x5A, sizeof(au8Md5));
    MD5_Digest(au8Md5, nullptr, 10);
    MD5_Digest(nullptr, data.data(), 10);
    EXPECT_EQ(Bytes(IVRA_MD5_DIGEST_LEN, 0x5A), Bytes(au8Md5, au8Md5 + sizeof(au8Md5)));
}

TEST(NullPointerTest, AesAndRandomRefuse)
{
    using AesFn = u32 (*)(const u8 *, u32, u8 *, u32 *, const char *);
    Bytes in(48, 0x11);
    Bytes out(64, 0xEE);
    u32 u32OutLen = 99;
    /* Each case leaves out one of the four pointers. */
    for (AesFn pfnAes : {static_cast<AesFn>(IVRA_AesEncrypt), static_cast<AesFn>(IVRA_AesDecrypt)}) {
        for (u32 u32Missing = 0; u32Missing < 4; ++u32Missing) {
            u32OutLen = 99;
            const u32 u32Result = pfnAes(u32Missing == 0 ? nullptr : in.data(), 32, u32Missing == 1 ? nullptr : out.data(),
                                         u32Missing == 2 ? nullptr : &u32OutLen, u32Missing == 3 ? nullptr : "key");
            EXPECT_EQ(0u, u32Result) << u32Missing;
            if (u32Missing != 2) {
                EXPECT_EQ(0u, u32OutLen) << u32Missing;
            }
            EXPECT_EQ(Bytes(64, 0xEE), out) << u32Missing;
        }
    }
    EXPECT_EQ(0, IVRA_RandomBytes(nullptr, 16));
}

/* ------------------------------------------------------------ concurrency */

/* Several tasks hash and encrypt at once, each with its own data. */
TEST(ConcurrencyTest, TasksDoNotDisturbEachOther)
{
    constexpr u32 kTasks = 4;
    std::vector<Bytes> messages;
    std::vector<std::string> sha, md5;
    for (u32 u32T = 0; u32T < kTasks; ++u32T) {
        messages.push_back(MakeBytes(500 + 37 * u32T, 20 + u32T));
        sha.push_back(Sha256Of(messages.back()));
        md5.push_back(Md5Of(messages.back()));
    }
    std::vector<u32> failures(kTasks, 0);
    std::vector<std::thread> tasks;
    for (u32 u32T = 0; u32T < kTasks; ++u32T) {
        tasks.emplace_back([&, u32T]() {
            const std::string plain = MakeText(20 + u32T, u32T);
            const std::string key = "key-of-task-" + std::to_string(u32T);
            for (u32 u32Round = 0; u32Round < 200; ++u32Round) {
                failures[u32T] += (Sha256Of(messages[u32T]) != sha[u32T]) ? 1 : 0;
                failures[u32T] += (Md5Of(messages[u32T]) != md5[u32T]) ? 1 : 0;
                u8 au8Cipher[64];
                u8 au8Text[48];
                u32 u32CipherLen = 0;
                u32 u32TextLen = 0;
                const bool bOk = IVRA_AesEncrypt(reinterpret_cast<const u8 *>(plain.data()), static_cast<u32>(plain.size()),
                                                 au8Cipher, &u32CipherLen, key.c_str()) == 1 &&
                                 IVRA_AesDecrypt(au8Cipher, u32CipherLen, au8Text, &u32TextLen, key.c_str()) == 1 &&
                                 std::string(reinterpret_cast<char *>(au8Text), u32TextLen) == plain;
                failures[u32T] += bOk ? 0 : 1;
            }
        });
    }
    for (std::thread &task : tasks) {
        task.join();
    }
    EXPECT_EQ(std::vector<u32>(kTasks, 0), failures);
}

}  // namespace
