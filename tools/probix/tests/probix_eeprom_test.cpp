/*
 * The production records as bytes: the calibration defaults and their sums,
 * the label head, and the memory self-test's verdict in the old result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_fixture.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_session.h"

namespace {

std::string Hex(const unsigned char *pu8, size_t uLen)
{
    std::string out;
    for (size_t i = 0; i < uLen; ++i) {
        char sz[4];
        snprintf(sz, sizeof(sz), "%02X", pu8[i]);
        out += sz;
    }
    return out;
}

/* little-endian words */
std::string Words(std::initializer_list<unsigned> words)
{
    std::string out;
    for (unsigned w : words) {
        const unsigned char b[4] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
        out += Hex(b, 4);
    }
    return out;
}

}  // namespace

TEST(ProbixRecords, CoefficientDefaultsHaveTheirBitPatternsAndSum)
{
    COEFFICIENT stCoef{};
    Set_Coeff(&stCoef);
    EXPECT_EQ(4025u, CRC_CHECK(stCoef));
    stCoef.sum = CRC_CHECK(stCoef);
    unsigned char au8Bytes[COEF_RECORD_LEN];
    PackCoefficient(stCoef, au8Bytes);
    EXPECT_EQ(Words({0x3FAB4396, 0x3FAB4396, 0x3FE00000, 0, 0, 0, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000,
                     0x3F800000, 0x402A1CAC, 0x40FED6A1, 0x41D3680A, 0x42960711, 0x451B3666, 0x00000FB9}),
              Hex(au8Bytes, sizeof(au8Bytes)));
    /* a record of 64 bytes 0xFF sums to 64 times 255 */
    unsigned char au8Erased[COEF_RECORD_LEN];
    memset(au8Erased, 0xFF, sizeof(au8Erased));
    COEFFICIENT stErased{};
    UnpackCoefficient(au8Erased, &stErased);
    EXPECT_EQ(16320u, CRC_CHECK(stErased));
    EXPECT_NE(stErased.sum, CRC_CHECK(stErased));
}

TEST(ProbixRecords, DividerDefaultsHaveTheirBitPatternsAndSum)
{
    DIVI_COEF stDivi{};
    stDivi.marker = DIVI_MARKER;
    for (float &f : stDivi.ratio) {
        f = DiviDefaultRatio();
    }
    EXPECT_EQ(7579u, DIVIDOR_CRC_CHECK(stDivi));
    stDivi.sum = DIVIDOR_CRC_CHECK(stDivi);
    unsigned char au8Bytes[DIVI_RECORD_LEN];
    PackDiviCoef(stDivi, au8Bytes);
    std::string expected = Words({0xA5A5AA55});
    for (int i = 0; i < 13; ++i) {
        expected += Words({0x41AB43EB});
    }
    expected += Words({0x00001D9B});
    EXPECT_EQ(expected, Hex(au8Bytes, sizeof(au8Bytes)));
}

TEST(ProbixRecords, LabelHeadCarriesLengthAndSum)
{
    struct Case {
        u16 u16Len;
        const char *pszHead;
    };
    const Case cases[] = {
        {300, "6141012CFFFFFFFFFFFFFFFFFFFFFFC4"},
        {0, "61410000FFFFFFFFFFFFFFFFFFFFFF97"},
        {4096, "61411000FFFFFFFFFFFFFFFFFFFFFFA7"},
    };
    for (const Case &c : cases) {
        unsigned char au8Head[ELABEL_HEAD_LEN];
        GetLebalHead(au8Head, c.u16Len);
        EXPECT_EQ(c.pszHead, Hex(au8Head, sizeof(au8Head))) << c.u16Len;
        u16 u16Len = 0xFFFF;
        EXPECT_TRUE(ElabelHeadValid(au8Head, &u16Len));
        EXPECT_EQ(c.u16Len, u16Len);
        for (size_t at : {size_t(0), size_t(1), size_t(15)}) {
            unsigned char au8Bad[ELABEL_HEAD_LEN];
            memcpy(au8Bad, au8Head, sizeof(au8Bad));
            au8Bad[at] ^= 0x01;
            EXPECT_FALSE(ElabelHeadValid(au8Bad, &u16Len)) << "byte " << at;
        }
    }
}

class ProbixMemory : public zevtest::BoardTest {};

TEST_F(ProbixMemory, AWholeImageCopiedTwicePassesAndIsRemoved)
{
    std::string image(6u << 20, '\0');
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>((i * 7u) ^ (i >> 13));
    }
    zevtest::WriteBoardFile("/dev/mtd3", image);
    EXPECT_EQ(0, Probix_Mem_Self());
    EXPECT_EQ(0xAA, probixtest::Image(probixtest::kZevEeprom)[34]);
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/rootfs1"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/rootfs2"));
    EXPECT_EQ("timer\n", zevtest::ReadBoardFile("/sys/class/leds/led_green/trigger"));
    EXPECT_EQ("2000\n", zevtest::ReadBoardFile("/sys/class/leds/led_green/delay_on"));
}

TEST_F(ProbixMemory, AShortImageFailsTheFirstCopyAndKeepsIt)
{
    zevtest::WriteBoardFile("/dev/mtd3", std::string(1u << 20, 'x'));
    EXPECT_EQ(0, Probix_Mem_Self());
    EXPECT_EQ(0x55, probixtest::Image(probixtest::kZevEeprom)[34]);
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/rootfs1"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/rootfs2")) << "the second copy does not run";
    EXPECT_EQ("timer\n", zevtest::ReadBoardFile("/sys/class/leds/led_red/trigger"));
    EXPECT_EQ("120\n", zevtest::ReadBoardFile("/sys/class/leds/led_red/delay_on"));
    EXPECT_EQ("0\n", zevtest::ReadBoardFile("/sys/class/leds/led_green/brightness"));
}

TEST_F(ProbixMemory, ACopyThatDiffersFailsTheDigestComparison)
{
    zevtest::WriteBoardFile("/tmp/a", std::string(4096, 'a'));
    zevtest::WriteBoardFile("/tmp/b", std::string(4096, 'a'));
    EXPECT_EQ(0, Check_Mem1("/tmp/a", "/tmp/b"));
    zevtest::WriteBoardFile("/tmp/b", std::string(4095, 'a') + "b");
    EXPECT_EQ(-1, Check_Mem1("/tmp/a", "/tmp/b"));
    EXPECT_EQ(-1, Check_Mem1("/tmp/a", "/tmp/none"));
}
