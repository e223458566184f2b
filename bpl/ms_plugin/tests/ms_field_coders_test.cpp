/*
 * The field coders against the wire forms the protocol gives: a table of
 * cases per direction (signal values little-endian in, wire bytes out, and
 * back), the value maps' first-match rule both ways, the invalid fillers,
 * the unset markers, the padding of decoded values, and the bounds: a
 * destination without the room or a source without the bytes changes
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bytes.h"
#include "ms_field_coders.h"

namespace {

using zevtest::Bytes;

const u8 kFill = 0xEE;   /* a destination byte the coder must not touch */

Bytes U32(u32 v)
{
    Bytes b;
    zevtest::PutU32(b, v);
    return b;
}

Bytes F(float f)
{
    u32 u32Bits = 0;
    std::memcpy(&u32Bits, &f, 4);
    return U32(u32Bits);
}

Bytes Text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

Bytes Seq(size_t n, u8 first)
{
    Bytes b;
    for (size_t i = 0; i < n; ++i) {
        b.push_back(static_cast<u8>(first + i));
    }
    return b;
}

/* Seconds since 1970 of the dates the cases use (UTC). */
const u32 kJun15of2000 = 961027200u;         /* 2000-06-15 00:00:00 */
const u32 kDec31of1999 = 946684740u;         /* 1999-12-31 23:59:00 */
const u32 kDec31of2024 = 1735603200u;        /* 2024-12-31 00:00:00 */
const u32 kDec31of2024At134507 = 1735652707u; /* 2024-12-31 13:45:07 */
const u32 kDec31of2024At1345 = 1735652700u;  /* 2024-12-31 13:45:00 */
const u32 kMar5of2009 = 1236211200u;         /* 2009-03-05 00:00:00 */
const u32 kJan1of2010 = 1262304000u;         /* 2010-01-01 00:00:00 */

struct CoderCase {
    const char *name;
    u8 mode;
    u8 type;
    Bytes src;
    u16 step;
    Bytes want;          /* the destination from its start; the rest stays untouched */
    unsigned advance;    /* destination advance */
};

const u8 E = MS_CODE_ENCODE;
const u8 D = MS_CODE_DECODE;

std::vector<CoderCase> Cases()
{
    Bytes unsetLine = Text("DATE=");
    unsetLine.insert(unsetLine.end(), 10, kFill);
    return {
        /* answers */
        {"byte", E, 0, {0x5A}, 1, {0x5A}, 1},
        {"word big-endian", E, 1, {0x34, 0x12}, 2, {0x12, 0x34}, 2},
        {"date unset", E, 2, U32(0xFFFFFFFFu), 4, {0xFF, 0xFF, 0xFF}, 3},
        {"date in 2000", E, 2, U32(kJun15of2000), 4, {0, 6, 15}, 3},
        {"date before 2000", E, 2, U32(kDec31of1999), 4, {0, 12, 31}, 3},
        {"date 31 December 2024", E, 2, U32(kDec31of2024), 4, {24, 12, 31}, 3},
        {"time of day", E, 3, U32(kDec31of2024At134507), 4, {13, 45, 7}, 3},
        {"dword most significant first", E, 4, U32(0x11223344u), 4, {0x11, 0x22, 0x33, 0x44}, 4},
        {"float most significant first", E, 5, F(1.0f), 4, {0x3F, 0x80, 0x00, 0x00}, 4},
        {"block of 8 has no coder", E, 6, Seq(8, 1), 8, {}, 0},
        {"text of 10", E, 7, Text("0123456789"), 10, Text("0123456789"), 10},
        {"block of 64 has no coder", E, 8, Seq(64, 1), 64, {}, 0},
        {"bit has no coder", E, 9, U32(1), 4, {}, 0},
        {"rounded 12.5", E, 10, F(12.5f), 4, {13}, 1},
        {"rounded 0.4", E, 10, F(0.4f), 4, {0}, 1},
        {"rounded -3.0", E, 10, F(-3.0f), 4, {0}, 1},
        {"rounded 300.0 sends the low 8 bits", E, 10, F(300.0f), 4, {44}, 1},
        {"rounded NaN", E, 10, F(std::numeric_limits<float>::quiet_NaN()), 4, {0}, 1},
        {"date and time", E, 11, U32(kDec31of2024At134507), 4, {24, 12, 31, 13, 45}, 5},
        {"date and time before 2000 leaves the year", E, 11, U32(kDec31of1999), 4, {kFill, 12, 31, 23, 59}, 5},
        {"prefixed dword", E, 12, U32(0x11223344u), 4, {0x00, 0x11, 0x22, 0x33, 0x44}, 5},
        {"command answers nothing", E, 13, {}, 0, {}, 0},
        {"block of 42", E, 14, Seq(42, 0x30), 42, Seq(42, 0x30), 42},
        {"seconds as minutes", E, 15, U32(3600), 4, {0x42, 0x70, 0x00, 0x00}, 4},
        {"float per minute", E, 16, F(120.0f), 4, {0x40, 0x00, 0x00, 0x00}, 4},
        {"set one", E, 17, {9, 9, 9, 9}, 4, {1, 0, 0, 0}, 4},
        {"set zero", E, 18, {9, 9, 9, 9}, 4, {0, 0, 0, 0}, 4},
        {"float as minutes", E, 19, F(1.5f), 4, {0x00, 0x5A}, 2},
        {"float as minutes truncates", E, 19, F(0.999f), 4, {0x00, 59}, 2},
        {"serial-number line", E, 20, Text("ABCDEFGHIJKLMNOPQRST"), 20, Text("SN=ABCDEFGHIJKLMNOPQRST\r\n"), 25},
        {"date line unset", E, 21, U32(0xFFFFFFFFu), 4, unsetLine, 15},
        {"date line in 2000", E, 21, U32(kJun15of2000), 4, Text("DATE=00_06_15\r\n"), 15},
        {"date line 5 March 2009", E, 21, U32(kMar5of2009), 4, Text("DATE=09_03_05\r\n"), 15},
        {"date line 2010", E, 21, U32(kJan1of2010), 4, Text("DATE=10_01_01\r\n"), 15},
        {"date line 31 December 2024", E, 21, U32(kDec31of2024), 4, Text("DATE=24_12_31\r\n"), 15},
        {"hours and minutes", E, 22, U32(5), 4, {5, 0}, 2},
        {"hours as minutes", E, 23, U32(5), 4, {0x01, 0x2C}, 2},
        {"type 24 has no coder", E, 24, U32(1), 4, {}, 0},
        /* settings */
        {"byte (set)", D, 0, {7}, 1, {7}, 1},
        {"word (set)", D, 1, {0x12, 0x34}, 2, {0x34, 0x12}, 2},
        {"date 31 December 2024 (set)", D, 2, {24, 12, 31}, 3, U32(kDec31of2024), 4},
        {"date that does not exist (set)", D, 2, {24, 2, 30}, 3, U32(0), 4},
        {"time of day (set)", D, 3, {13, 45, 7}, 3, {0x63, 0xC1, 0x00}, 3},
        {"dword (set)", D, 4, {0x11, 0x22, 0x33, 0x44}, 4, U32(0x11223344u), 4},
        {"float (set)", D, 5, {0x3F, 0x80, 0x00, 0x00}, 4, F(1.0f), 4},
        {"block of 8 has no coder (set)", D, 6, Seq(8, 1), 8, {}, 0},
        {"text of 10 (set)", D, 7, Text("abcdefghij"), 10, Text("abcdefghij"), 10},
        {"rounded byte (set)", D, 10, {200}, 1, F(200.0f), 4},
        {"date and time (set)", D, 11, {24, 12, 31, 13, 45}, 5, U32(kDec31of2024At1345), 4},
        {"date and time with month 13 (set)", D, 11, {24, 13, 1, 0, 0}, 5, U32(0), 4},
        {"prefixed dword always encodes", D, 12, U32(0x11223344u), 4, {0x00, 0x11, 0x22, 0x33, 0x44}, 5},
        {"command (set)", D, 13, {}, 0, U32(1), 4},
        {"seconds as minutes (set)", D, 15, {0x42, 0x70, 0x00, 0x00}, 4, U32(3600), 4},
        {"seconds as minutes truncates (set)", D, 15, {0x3C, 0x23, 0xD7, 0x0A}, 4, U32(0), 4},
        {"negative minutes (set)", D, 15, {0xBF, 0x80, 0x00, 0x00}, 4, U32(0), 4},
        {"float per minute (set)", D, 16, {0x40, 0x00, 0x00, 0x00}, 4, F(120.0f), 4},
        {"set one ignores its byte", D, 17, {0x00}, 1, U32(1), 4},
        {"set zero ignores its byte", D, 18, {0xAA}, 1, U32(0), 4},
        {"float as minutes always encodes", D, 19, F(1.5f), 4, {0x00, 0x5A}, 2},
        {"serial-number line whatever the direction", D, 20, Text("ABCDEFGHIJKLMNOPQRST"), 20,
         Text("SN=ABCDEFGHIJKLMNOPQRST\r\n"), 25},
        {"date line whatever the direction", D, 21, U32(kMar5of2009), 4, Text("DATE=09_03_05\r\n"), 15},
        {"hours 5 minutes 30 (set)", D, 22, {5, 30}, 2, U32(6), 4},
        {"hours 5 minutes 29 (set)", D, 22, {5, 29}, 2, U32(5), 4},
        {"hours 5 minutes FF (set)", D, 22, {5, 0xFF}, 2, U32(5), 4},
        {"300 minutes as hours (set)", D, 23, {0x01, 0x2C}, 2, U32(5), 4},
        {"90 minutes round up (set)", D, 23, {0x00, 90}, 2, U32(2), 4},
        {"89 minutes round down (set)", D, 23, {0x00, 89}, 2, U32(1), 4},
    };
}

TEST(MsFieldCoders, CodeFieldCases)
{
    for (const CoderCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes dst(64, kFill);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), static_cast<u32>(dst.size()));
        MsGetCursor stSrc = MsGetCursorOf(c.src.data(), static_cast<u32>(c.src.size()));
        ASSERT_EQ(MS_CODE_OK, MsCodeField(c.mode, c.type, &stDst, &stSrc, c.step));
        EXPECT_EQ(c.want, Bytes(dst.begin(), dst.begin() + static_cast<long>(c.want.size())));
        EXPECT_EQ(Bytes(dst.size() - c.want.size(), kFill), Bytes(dst.begin() + static_cast<long>(c.want.size()), dst.end()));
        EXPECT_EQ(c.advance, static_cast<unsigned>(stDst.pu8At - dst.data()));
        EXPECT_EQ(c.step, static_cast<unsigned>(stSrc.pu8At - c.src.data()));
    }
}

TEST(MsFieldCoders, HugeAndNonNumberFloatsStayDefined)
{
    struct {
        u8 mode;
        u8 type;
        Bytes src;
        Bytes want;
    } cases[] = {
        {E, 10, F(1e20f), {0xFF}},                            /* beyond the u32 range: its top */
        {E, 10, F(-std::numeric_limits<float>::infinity()), {0x00}},
        {E, 19, F(-2.0f), {0x00, 0x00}},
        {D, 15, {0x7F, 0xC0, 0x00, 0x00}, U32(0)},            /* NaN */
        {D, 15, {0x7F, 0x80, 0x00, 0x00}, U32(0xFFFFFFFFu)},  /* infinity */
    };
    for (const auto &c : cases) {
        Bytes dst(8, kFill);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), 8);
        MsGetCursor stSrc = MsGetCursorOf(c.src.data(), static_cast<u32>(c.src.size()));
        ASSERT_EQ(MS_CODE_OK, MsCodeField(c.mode, c.type, &stDst, &stSrc, 4));
        EXPECT_EQ(c.want, Bytes(dst.begin(), dst.begin() + static_cast<long>(c.want.size()))) << unsigned(c.type);
    }
}

TEST(MsFieldCoders, ShortRoomOrDataChangesNothing)
{
    struct {
        u8 mode;
        u8 type;
        u32 dstRoom;
        u32 srcLen;
    } cases[] = {
        {E, 0, 0, 1},   {E, 0, 1, 0},   {E, 1, 1, 2},   {E, 2, 2, 4},   {E, 2, 3, 3},   {E, 4, 3, 4},
        {E, 5, 4, 3},   {E, 7, 9, 10},  {E, 11, 4, 4},  {E, 12, 4, 4},  {E, 14, 42, 41}, {E, 17, 3, 0},
        {E, 20, 24, 20}, {E, 20, 25, 19}, {E, 21, 14, 4}, {E, 23, 2, 3}, {D, 2, 3, 3},   {D, 3, 3, 2},
        {D, 10, 3, 1},  {D, 11, 4, 4},  {D, 13, 3, 0},  {D, 22, 4, 1},  {D, 23, 3, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << unsigned(c.mode) << " type " << unsigned(c.type) << " room "
                                        << c.dstRoom << " data " << c.srcLen);
        Bytes dst(64, kFill);
        Bytes src(64, 0x11);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), c.dstRoom);
        MsGetCursor stSrc = MsGetCursorOf(src.data(), c.srcLen);
        EXPECT_EQ(MS_CODE_SHORT, MsCodeField(c.mode, c.type, &stDst, &stSrc, 4));
        EXPECT_EQ(dst.data(), stDst.pu8At);
        EXPECT_EQ(src.data(), stSrc.pu8At);
        EXPECT_EQ(Bytes(64, kFill), dst);
    }
}

TEST(MsFieldCoders, SourceStepsNoFurtherThanItsEnd)
{
    Bytes src = U32(0x01020304u);
    Bytes dst(8, kFill);
    MsPutCursor stDst = MsPutCursorOf(dst.data(), 8);
    MsGetCursor stSrc = MsGetCursorOf(src.data(), 4);
    ASSERT_EQ(MS_CODE_OK, MsCodeField(E, MS_FIELD_DWORD, &stDst, &stSrc, 6));
    EXPECT_EQ(src.data() + 4, stSrc.pu8At);
    /* a field without a coder still steps over its value */
    stSrc = MsGetCursorOf(src.data(), 4);
    ASSERT_EQ(MS_CODE_OK, MsCodeField(D, MS_FIELD_BLOCK64, &stDst, &stSrc, 2));
    EXPECT_EQ(src.data() + 2, stSrc.pu8At);
}

TEST(MsFieldCoders, EncodePairByteTakesTheFirstMatch)
{
    struct {
        u8 map;
        Bytes src;
        u8 want;
    } cases[] = {
        {0, {1}, 0xAA},
        {0, {0}, 0x55},
        {0, {2}, 0xFF},               /* no pair: 0xFF */
        {0, {1, 1, 0, 0}, 0xAA},      /* only the low byte of 0x0101 */
        {1, {3}, 0x5A},
        {2, {2}, 0x00},
        {4, {2}, 0x02},               /* 2 is listed twice: the first wire byte */
        {7, {0}, 0x55},               /* 0 is listed twice */
        {8, {0}, 0xAA},
        {8, {7}, 0x07},
        {10, {1}, 0x00},
        {MS_MAP_NONE, {1}, 0xFF},
        {MS_VALUE_MAP_COUNT, {1}, 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "map " << unsigned(c.map) << " value " << unsigned(c.src[0]));
        Bytes dst(4, kFill);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), 4);
        MsGetCursor stSrc = MsGetCursorOf(c.src.data(), static_cast<u32>(c.src.size()));
        ASSERT_EQ(MS_CODE_OK, MsEncodePairByte(c.map, &stDst, &stSrc, static_cast<u16>(c.src.size())));
        EXPECT_EQ((Bytes{c.want, kFill, kFill, kFill}), dst);
        EXPECT_EQ(dst.data() + 1, stDst.pu8At);
        EXPECT_EQ(c.src.data() + c.src.size(), stSrc.pu8At);
    }
    Bytes dst(4, kFill);
    Bytes src = {1};
    MsPutCursor stDst = MsPutCursorOf(dst.data(), 0);
    MsGetCursor stSrc = MsGetCursorOf(src.data(), 1);
    EXPECT_EQ(MS_CODE_SHORT, MsEncodePairByte(0, &stDst, &stSrc, 1));
    EXPECT_EQ(src.data(), stSrc.pu8At);
}

TEST(MsFieldCoders, DecodePairByteTakesTheFirstMatchAndFailsOnUnknownBytes)
{
    struct {
        u8 map;
        u8 wire;
        u8 want;    /* MS_PAIR_NONE: nothing stored */
    } cases[] = {
        {0, 0xAA, 1},
        {0, 0x55, 0},
        {0, 0x5A, MS_PAIR_NONE},
        {1, 0xFF, 2},
        {2, 0xFF, 0},
        {3, 0x55, 1},
        {4, 0x02, 2},
        {4, 0x04, 2},   /* both wire bytes of 2 */
        {4, 0x05, MS_PAIR_NONE},
        {5, 0xAA, 0},
        {6, 0xFF, 0},
        {7, 0x55, 0},
        {7, 0xA5, 0},   /* both wire bytes of 0 */
        {7, 0xAA, 1},
        {8, 0x0A, 10},
        {8, 0x0B, MS_PAIR_NONE},
        {9, 0x01, 1},
        {10, 0x00, 1},
        {MS_MAP_NONE, 0xAA, MS_PAIR_NONE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "map " << unsigned(c.map) << " wire " << unsigned(c.wire));
        Bytes src = {c.wire, 0x00};
        Bytes dst(8, kFill);
        MsGetCursor stSrc = MsGetCursorOf(src.data(), 2);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), 8);
        EXPECT_EQ(c.want, MsDecodePairByte(c.map, &stSrc, &stDst));
        u8 stored = (c.want == MS_PAIR_NONE) ? kFill : c.want;
        EXPECT_EQ((Bytes{stored, kFill, kFill, kFill, kFill, kFill, kFill, kFill}), dst);
        EXPECT_EQ(src.data() + 1, stSrc.pu8At);
        EXPECT_EQ(dst.data() + 4, stDst.pu8At);
    }
    /* a value slot needs 4 bytes */
    Bytes src = {0xAA};
    Bytes dst(4, kFill);
    MsGetCursor stSrc = MsGetCursorOf(src.data(), 1);
    MsPutCursor stDst = MsPutCursorOf(dst.data(), 3);
    EXPECT_EQ(MS_PAIR_NONE, MsDecodePairByte(0, &stSrc, &stDst));
    EXPECT_EQ(src.data(), stSrc.pu8At);
    EXPECT_EQ(dst.data(), stDst.pu8At);
    EXPECT_EQ(Bytes(4, kFill), dst);
}

TEST(MsFieldCoders, InvalidFillers)
{
    for (unsigned type = 0; type <= 30; ++type) {
        size_t n = 0;
        switch (type) {
        case 0: n = 1; break;
        case 1: case 22: case 23: n = 2; break;
        case 2: n = 3; break;
        case 4: case 5: n = 4; break;
        case 12: n = 5; break;
        default: n = 0; break;
        }
        SCOPED_TRACE(testing::Message() << "type " << type);
        Bytes dst(8, 0x00);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), 8);
        ASSERT_EQ(MS_CODE_OK, MsPutInvalidField(static_cast<u8>(type), &stDst));
        Bytes want(8, 0x00);
        std::fill(want.begin(), want.begin() + static_cast<long>(n), 0xFF);
        EXPECT_EQ(want, dst);
        EXPECT_EQ(dst.data() + n, stDst.pu8At);
        EXPECT_EQ(n, MsInvalidFieldLen(static_cast<u8>(type)));
    }
    Bytes dst(8, 0x00);
    MsPutCursor stDst = MsPutCursorOf(dst.data(), 4);
    EXPECT_EQ(MS_CODE_SHORT, MsPutInvalidField(MS_FIELD_PREFIXED_DWORD, &stDst));
    EXPECT_EQ(Bytes(8, 0x00), dst);
}

TEST(MsFieldCoders, UnsetMarkers)
{
    struct {
        u8 type;
        Bytes wire;
        u16 unset;
    } cases[] = {
        {5, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {5, {0xFF, 0xFF, 0xFF, 0xFE}, 0},   /* a real value */
        {4, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {4, {0x7F, 0xFF, 0xFF, 0xFF}, 0},
        {15, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {16, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {16, {0xFE, 0xFF, 0xFF, 0xFF}, 0},
        {0, {0xFF}, 1},
        {0, {0xFE}, 0},
        {10, {0xFF}, 1},
        {1, {0xFF, 0xFF}, 0},               /* types without a marker */
        {2, {0xFF, 0xFF, 0xFF}, 0},
        {22, {0xFF, 0xFF}, 0},
        {11, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {5, {0xFF, 0xFF, 0xFF}, 0},         /* the marker not all there */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << unsigned(c.type));
        EXPECT_EQ(c.unset, MsIsUnsetWireField(c.type, MsGetCursorOf(c.wire.data(), static_cast<u32>(c.wire.size()))));
    }
}

TEST(MsFieldCoders, DecodedValuesArePaddedToFourBytes)
{
    /* byte 3, word 2, time of day 1, the others none */
    const unsigned kPad[MS_FIELD_TYPE_COUNT] = {3, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (u8 type = 0; type < MS_FIELD_TYPE_COUNT; ++type) {
        Bytes dst(4, kFill);
        MsPutCursor stDst = MsPutCursorOf(dst.data(), 4);
        ASSERT_EQ(MS_CODE_OK, MsPadValueTo4(type, &stDst));
        EXPECT_EQ(dst.data() + kPad[type], stDst.pu8At) << unsigned(type);
        EXPECT_EQ(Bytes(4, kFill), dst);
    }
    /* a decoded byte then its padding make one 4-byte value slot */
    Bytes src = {0x42};
    Bytes dst(8, kFill);
    MsPutCursor stDst = MsPutCursorOf(dst.data(), 8);
    MsGetCursor stSrc = MsGetCursorOf(src.data(), 1);
    ASSERT_EQ(MS_CODE_OK, MsCodeField(D, MS_FIELD_BYTE, &stDst, &stSrc, 1));
    ASSERT_EQ(MS_CODE_OK, MsPadValueTo4(MS_FIELD_BYTE, &stDst));
    EXPECT_EQ(dst.data() + 4, stDst.pu8At);
    stDst = MsPutCursorOf(dst.data(), 2);
    EXPECT_EQ(MS_CODE_SHORT, MsPadValueTo4(MS_FIELD_BYTE, &stDst));
    EXPECT_EQ(dst.data(), stDst.pu8At);
}

TEST(MsFieldCoders, FieldLengthsAndAnswerBytes)
{
    /* by type 0..23: the field's length, and what the encoder writes into an answer */
    const unsigned kLength[MS_FIELD_TYPE_COUNT] = {1, 2, 3, 3, 4, 4, 8, 10, 64, 4, 1, 5, 4, 0, 42, 4, 4, 1, 1, 4, 4, 4, 2, 2};
    const unsigned kAnswer[MS_FIELD_TYPE_COUNT] = {1, 2, 3, 3, 4, 4, 0, 10, 0, 0, 1, 5, 5, 0, 42, 4, 4, 4, 4, 2, 25, 15, 2, 2};
    for (u8 type = 0; type < MS_FIELD_TYPE_COUNT; ++type) {
        EXPECT_EQ(kLength[type], MsFieldValueLen(type)) << unsigned(type);
        EXPECT_EQ(kAnswer[type], MsFieldAnswerLen(type)) << unsigned(type);
    }
    for (unsigned type : {24u, 25u, 100u, 255u}) {
        EXPECT_EQ(4u, MsFieldValueLen(static_cast<u8>(type)));
        EXPECT_EQ(0u, MsFieldAnswerLen(static_cast<u8>(type)));
    }
}

}  // namespace
