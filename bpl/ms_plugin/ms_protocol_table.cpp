/*
 * The master/slave protocol table and its value maps as constant data. The
 * field lists are written as runs ("24 floats", "10 times byte, date,
 * byte") and expanded at compile time; a list whose runs do not add up to
 * its length, or a row whose field count differs from its list, does not
 * compile.
 */
#include "ms_protocol_table.h"

#include <stddef.h>

#include <initializer_list>

namespace {

/* Called only where a list's length and its runs or its row disagree: not a
 * constant expression, so such a table does not compile. */
void FieldCountMismatch() {}

constexpr MsFieldDesc Plain(u8 u8Type)
{
    return MsFieldDesc{static_cast<u8>(MS_MAP_NONE), u8Type};
}

/* A field coded through a value map; in alarm rows the byte is the state byte. */
constexpr MsFieldDesc Mapped(u8 u8Type, u8 u8Map)
{
    return MsFieldDesc{u8Map, u8Type};
}

constexpr MsFieldDesc kByte = Plain(MS_FIELD_BYTE);
constexpr MsFieldDesc kDate = Plain(MS_FIELD_DATE);
constexpr MsFieldDesc kTimeOfDay = Plain(MS_FIELD_TIME_OF_DAY);
constexpr MsFieldDesc kDword = Plain(MS_FIELD_DWORD);
constexpr MsFieldDesc kFloat = Plain(MS_FIELD_FLOAT);
constexpr MsFieldDesc kBlock8 = Plain(MS_FIELD_BLOCK8);
constexpr MsFieldDesc kText10 = Plain(MS_FIELD_TEXT10);
constexpr MsFieldDesc kBlock64 = Plain(MS_FIELD_BLOCK64);
constexpr MsFieldDesc kRounded = Plain(MS_FIELD_ROUNDED_BYTE);
constexpr MsFieldDesc kDateTime = Plain(MS_FIELD_DATE_TIME);
constexpr MsFieldDesc kPrefixed = Plain(MS_FIELD_PREFIXED_DWORD);
constexpr MsFieldDesc kCommand = Plain(MS_FIELD_COMMAND);
constexpr MsFieldDesc kBlock42 = Plain(MS_FIELD_BLOCK42);
constexpr MsFieldDesc kSecAsMin = Plain(MS_FIELD_SECONDS_AS_MINUTES);
constexpr MsFieldDesc kPerMinute = Plain(MS_FIELD_FLOAT_PER_MINUTE);
constexpr MsFieldDesc kSetOne = Plain(MS_FIELD_SET_ONE);
constexpr MsFieldDesc kSetZero = Plain(MS_FIELD_SET_ZERO);
constexpr MsFieldDesc kFloatAsMin = Plain(MS_FIELD_FLOAT_AS_MINUTES);
constexpr MsFieldDesc kSerialLine = Plain(MS_FIELD_SERIAL_LINE);
constexpr MsFieldDesc kDateLine = Plain(MS_FIELD_DATE_LINE);
constexpr MsFieldDesc kHoursMin = Plain(MS_FIELD_HOURS_MINUTES);
constexpr MsFieldDesc kHoursAsMin = Plain(MS_FIELD_HOURS_AS_MINUTES);

constexpr MsFieldDesc ByteMap(u8 u8Map)
{
    return Mapped(MS_FIELD_BYTE, u8Map);
}

constexpr MsFieldDesc BitMap(u8 u8Map)
{
    return Mapped(MS_FIELD_BIT, u8Map);
}

/* u8Times repetitions of a pattern of one to three fields */
struct Run {
    u8 u8Times;
    u8 u8Len;
    MsFieldDesc astPattern[3];
};

constexpr Run R(u8 u8Times, MsFieldDesc stA)
{
    return Run{u8Times, 1, {stA, stA, stA}};
}

constexpr Run R(u8 u8Times, MsFieldDesc stA, MsFieldDesc stB)
{
    return Run{u8Times, 2, {stA, stB, stB}};
}

constexpr Run R(u8 u8Times, MsFieldDesc stA, MsFieldDesc stB, MsFieldDesc stC)
{
    return Run{u8Times, 3, {stA, stB, stC}};
}

template <size_t N>
struct Fields {
    MsFieldDesc astField[N];
};

template <size_t N>
constexpr Fields<N> Expand(std::initializer_list<Run> runs)
{
    Fields<N> list{};
    size_t n = 0;
    for (const Run &r : runs) {
        for (u8 t = 0; t < r.u8Times; ++t) {
            for (u8 k = 0; k < r.u8Len; ++k) {
                if (n >= N) {
                    FieldCountMismatch();
                    return list;
                }
                list.astField[n++] = r.astPattern[k];
            }
        }
    }
    if (n != N) {
        FieldCountMismatch();
    }
    return list;
}

template <size_t N>
struct Subs {
    MsSubCmdDesc astSub[N];
};

template <size_t N>
constexpr MsSubCmdDesc Sub(u16 u16SubCode, u8 u8Width, u8 u8ReportFlag, const Fields<N> &stFields)
{
    return MsSubCmdDesc{u16SubCode, u8Width, u8ReportFlag, static_cast<u8>(N), stFields.astField};
}

constexpr MsCmdTableRow Row(u8 u8Code, u8 u8Group, u8 u8Count, u8 u8AnswerLen)
{
    if (u8Count != 0) {
        FieldCountMismatch();
    }
    return MsCmdTableRow{u8Code, u8Group, u8Count, u8AnswerLen, nullptr, nullptr};
}

template <size_t N>
constexpr MsCmdTableRow Row(u8 u8Code, u8 u8Group, u8 u8Count, u8 u8AnswerLen, const Fields<N> &stFields)
{
    if (u8Count != N) {
        FieldCountMismatch();
    }
    return MsCmdTableRow{u8Code, u8Group, u8Count, u8AnswerLen, stFields.astField, nullptr};
}

template <size_t N>
constexpr MsCmdTableRow Row(u8 u8Code, u8 u8Group, u8 u8Count, u8 u8AnswerLen, const Subs<N> &stSubs)
{
    if (u8Count != N) {
        FieldCountMismatch();
    }
    return MsCmdTableRow{u8Code, u8Group, u8Count, u8AnswerLen, nullptr, stSubs.astSub};
}

/* ---- field lists, by the first code that uses them ---- */
constexpr auto kF03 = Expand<1>({R(1, kCommand)});
constexpr auto kF20 = Expand<24>({R(24, kFloat)});
constexpr auto kF21 = Expand<13>({R(5, kFloat), R(8, kByte)});
constexpr auto kF23 = Expand<10>({R(10, kFloat)});
constexpr auto kF25 = Expand<21>({R(21, kFloat)});
constexpr auto kF26 = Expand<10>({R(4, ByteMap(0)), R(6, kByte)});
constexpr auto kF27 = Expand<21>({R(1, ByteMap(0)), R(20, kByte)});
constexpr auto kF29 = Expand<11>({R(1, kFloatAsMin), R(10, kFloat)});
constexpr auto kF30 = Expand<110>({R(24, kByte), R(8, BitMap(0x00)), R(1, kByte), R(16, BitMap(0x00)), R(6, kByte),
                                   R(8, BitMap(0x00)), R(12, ByteMap(0x00)), R(1, kByte), R(18, ByteMap(0x00)),
                                   R(16, BitMap(0x00))});
constexpr auto kF40 = Expand<38>({R(2, ByteMap(0)), R(1, ByteMap(1)), R(2, ByteMap(0)), R(1, ByteMap(2)),
                                  R(13, kByte), R(12, ByteMap(10)), R(7, kByte)});
constexpr auto kF41Sub00 = Expand<30>({R(10, kByte), R(20, kDword)});
constexpr auto kF41Sub01 = Expand<30>({R(10, kByte, kFloat, kFloat)});
constexpr auto kF41Sub02 = Expand<40>({R(10, kByte, kDate, kByte), R(10, kDword)});
constexpr auto kF50 = Expand<50>({R(10, kByte, kDate, kByte), R(10, ByteMap(6), kDword)});
constexpr auto kF51 = Expand<1>({R(1, kBlock42)});
constexpr auto kF53 = Expand<8>({R(4, kByte), R(1, kDate), R(1, kDateLine), R(1, kSerialLine), R(1, kByte)});
constexpr auto kF70 = Expand<4>({R(1, ByteMap(0)), R(2, kTimeOfDay), R(1, kByte)});
constexpr auto kF71 = Expand<5>({R(1, ByteMap(0)), R(2, kTimeOfDay), R(1, kByte), R(1, ByteMap(10))});
constexpr auto kF72 = Expand<26>({R(2, kByte), R(24, kFloat)});
constexpr auto kF73 = Expand<1>({R(1, ByteMap(4))});
constexpr auto kF74Sub = Expand<1>({R(1, kBlock64)});
constexpr auto kF75 = Expand<4>({R(4, kByte)});
constexpr auto kF76Sub = Expand<1>({R(1, kDword)});
constexpr auto kF77Sub = Expand<1>({R(1, kText10)});
constexpr auto kF79 = Expand<1>({R(1, kByte)});
constexpr auto kF7A = Expand<1>({R(1, kBlock8)});
constexpr auto kF80 = Expand<25>({R(2, ByteMap(0)), R(2, ByteMap(3)), R(1, ByteMap(7)), R(20, ByteMap(0))});
constexpr auto kF81 = Expand<2>({R(2, kFloat)});
constexpr auto kF82 = Expand<5>({R(3, kFloat), R(2, kByte)});
constexpr auto kF83 = Expand<7>({R(2, ByteMap(0)), R(2, kFloat), R(1, ByteMap(0)), R(2, kFloat)});
constexpr auto kF85 = Expand<10>({R(9, kFloat), R(1, ByteMap(5))});
constexpr auto kF86 = Expand<11>({R(1, kByte), R(10, ByteMap(8))});
constexpr auto kF87 = Expand<4>({R(4, kFloat)});
constexpr auto kF88 = Expand<8>({R(8, kFloat)});
constexpr auto kF89 = Expand<28>({R(28, kByte)});
constexpr auto kF8A = Expand<4>({R(1, ByteMap(0)), R(1, kByte), R(1, ByteMap(0)), R(1, kRounded)});
constexpr auto kF8C = Expand<16>({R(10, kPerMinute), R(2, kFloat), R(1, kByte), R(1, kSecAsMin), R(1, kFloat),
                                  R(1, kByte)});
constexpr auto kF8ESub = Expand<4>({R(1, kRounded), R(3, kByte)});
constexpr auto kF9DSetOne = Expand<1>({R(1, kSetOne)});
constexpr auto kF9DSetZero = Expand<2>({R(2, kSetZero)});
constexpr auto kF9E = Expand<43>({R(1, ByteMap(0xAA)), R(1, ByteMap(0x55)), R(4, ByteMap(0xAA)), R(1, ByteMap(0x55)),
                                  R(1, ByteMap(0x00)), R(2, ByteMap(0x55)), R(3, ByteMap(0xAA)), R(5, ByteMap(0x55)),
                                  R(1, ByteMap(0x00)), R(1, ByteMap(0x55)), R(3, ByteMap(0x00)), R(7, ByteMap(0xAA)),
                                  R(1, ByteMap(0x55)), R(12, ByteMap(0x00))});
constexpr auto kFA2 = Expand<2>({R(1, kDate), R(1, kByte)});
constexpr auto kFA3 = Expand<1>({R(1, kDateTime)});
constexpr auto kFA5 = Expand<1>({R(1, kDate)});
constexpr auto kFA8 = Expand<1>({R(1, kByte)});
constexpr auto kFA9 = Expand<2>({R(2, ByteMap(0))});
constexpr auto kFABSub01 = Expand<4>({R(1, kSetOne), R(1, kSetZero), R(2, kByte)});
constexpr auto kFABSub02 = Expand<4>({R(1, kSetZero), R(1, kSetOne), R(2, kByte)});
constexpr auto kFABSub03 = Expand<4>({R(2, kSetOne), R(2, kByte)});
constexpr auto kFABSub55 = Expand<4>({R(2, kSetZero), R(2, kByte)});
constexpr auto kFAD = Expand<1>({R(1, kCommand)});
constexpr auto kFAF = Expand<13>({R(2, kFloat), R(2, ByteMap(0)), R(2, kFloat), R(1, kByte), R(6, kFloat)});
constexpr auto kFB2 = Expand<21>({R(1, kByte), R(20, kFloat)});
constexpr auto kFBA = Expand<9>({R(1, ByteMap(0)), R(1, kFloat), R(1, kByte), R(1, ByteMap(0)), R(2, kFloat),
                                 R(1, ByteMap(0)), R(1, kFloat), R(1, kByte)});
constexpr auto kFBC = Expand<7>({R(1, ByteMap(9)), R(1, kByte), R(1, kHoursAsMin), R(1, kByte), R(1, ByteMap(0)),
                                 R(1, kFloat), R(1, ByteMap(0))});
constexpr auto kFBE = Expand<1>({R(1, ByteMap(9))});
constexpr auto kFC0 = Expand<13>({R(1, kByte), R(12, ByteMap(10))});
constexpr auto kFC2 = Expand<8>({R(8, kFloat)});
constexpr auto kFC3 = Expand<79>({R(24, kByte), R(8, BitMap(0)), R(1, kByte), R(16, BitMap(0)), R(6, kByte),
                                  R(8, BitMap(0)), R(12, ByteMap(0)), R(3, kFloat), R(1, kDateTime)});
constexpr auto kFC4 = Expand<16>({R(2, kByte), R(1, ByteMap(0)), R(2, kByte), R(1, ByteMap(0)), R(2, kHoursMin),
                                  R(4, kFloat, kByte)});
constexpr auto kFC7 = Expand<9>({R(9, kPrefixed)});
constexpr auto kFC8 = Expand<6>({R(6, kDword)});
constexpr auto kFF8 = Expand<40>({R(10, kByte), R(10, kByte, kFloat, kFloat)});

/* ---- sub-command lists ---- */
constexpr Subs<3> kS41 = {{Sub(0x00, 0, 1, kF41Sub00), Sub(0x01, 0, 1, kF41Sub01), Sub(0x02, 0, 1, kF41Sub02)}};
constexpr Subs<4> kS74 = {{Sub(0x00, 0, 0, kF74Sub), Sub(0x01, 0, 0, kF74Sub), Sub(0x02, 0, 0, kF74Sub),
                           Sub(0x03, 0, 0, kF74Sub)}};
constexpr Subs<6> kS76 = {{Sub(0x00, 0, 0, kF76Sub), Sub(0x01, 0, 0, kF76Sub), Sub(0x02, 0, 0, kF76Sub),
                           Sub(0x03, 0, 0, kF76Sub), Sub(0x04, 0, 0, kF76Sub), Sub(0x05, 0, 0, kF76Sub)}};
constexpr Subs<7> kS77 = {{Sub(0x00, 0, 0, kF77Sub), Sub(0x01, 0, 0, kF77Sub), Sub(0x02, 0, 0, kF77Sub),
                           Sub(0x03, 0, 0, kF77Sub), Sub(0x04, 0, 0, kF77Sub), Sub(0x05, 0, 0, kF77Sub),
                           Sub(0x06, 0, 0, kF77Sub)}};
constexpr Subs<3> kS8E = {{Sub(0x200, 2, 1, kF8ESub), Sub(0x201, 2, 1, kF8ESub), Sub(0x202, 2, 1, kF8ESub)}};
constexpr Subs<3> kS9D = {{Sub(0x01, 0, 1, kF9DSetOne), Sub(0x02, 0, 1, kF9DSetOne), Sub(0x55, 0, 1, kF9DSetZero)}};
constexpr Subs<4> kSAB = {{Sub(0x01, 0, 1, kFABSub01), Sub(0x02, 0, 1, kFABSub02), Sub(0x03, 0, 1, kFABSub03),
                           Sub(0x55, 0, 1, kFABSub55)}};

/* ---- the table: code, group, field count, answer length, fields ---- */
constexpr MsCmdTableRow kRows[] = {
    Row(0x00, 0x11, 0,   0),
    Row(0x02, 0x11, 0,   43),
    Row(0x03, 0x31, 1,   3,   kF03),
    Row(0x10, 0x11, 0,   40),
    Row(0x20, 0x21, 24,  99,  kF20),
    Row(0x21, 0x21, 13,  31,  kF21),
    Row(0x23, 0x21, 10,  43,  kF23),
    Row(0x25, 0x21, 21,  87,  kF25),
    Row(0x26, 0x31, 10,  3,   kF26),
    Row(0x27, 0x31, 21,  3,   kF27),
    Row(0x28, 0x21, 21,  24,  kF27),
    Row(0x29, 0x21, 11,  45,  kF29),
    Row(0x2B, 0x91, 0,   21),
    Row(0x30, 0x71, 110, 71,  kF30),
    Row(0x40, 0x21, 38,  41,  kF40),
    Row(0x41, 0x41, 3,   94,  kS41),
    Row(0x50, 0x21, 50,  103, kF50),
    Row(0x51, 0x21, 1,   45,  kF51),
    Row(0x53, 0x91, 8,   53,  kF53),
    Row(0x70, 0x31, 4,   3,   kF70),
    Row(0x71, 0x21, 5,   12,  kF71),
    Row(0x72, 0x21, 26,  101, kF72),
    Row(0x73, 0x30, 1,   4,   kF73),
    Row(0x74, 0x50, 4,   68,  kS74),
    Row(0x75, 0x31, 4,   3,   kF75),
    Row(0x76, 0x50, 6,   8,   kS76),
    Row(0x77, 0x50, 7,   14,  kS77),
    Row(0x78, 0x01, 0,   0),
    Row(0x79, 0x31, 1,   3,   kF79),
    Row(0x7A, 0x30, 1,   11,  kF7A),
    Row(0x80, 0x31, 25,  3,   kF80),
    Row(0x81, 0x31, 2,   3,   kF81),
    Row(0x82, 0x31, 5,   3,   kF82),
    Row(0x83, 0x31, 7,   3,   kF83),
    Row(0x85, 0x31, 10,  3,   kF85),
    Row(0x86, 0x31, 11,  3,   kF86),
    Row(0x87, 0x31, 4,   3,   kF87),
    Row(0x88, 0x31, 8,   3,   kF88),
    Row(0x89, 0x31, 28,  3,   kF89),
    Row(0x8A, 0x31, 4,   3,   kF8A),
    Row(0x8B, 0x21, 4,   7,   kF8A),
    Row(0x8C, 0x31, 16,  3,   kF8C),
    Row(0x8D, 0x21, 16,  61,  kF8C),
    Row(0x8E, 0x41, 3,   9,   kS8E),
    Row(0x8F, 0x51, 3,   3,   kS8E),
    Row(0x90, 0x21, 25,  28,  kF80),
    Row(0x91, 0x21, 2,   11,  kF81),
    Row(0x92, 0x21, 5,   17,  kF82),
    Row(0x93, 0x21, 7,   22,  kF83),
    Row(0x95, 0x21, 10,  40,  kF85),
    Row(0x96, 0x21, 11,  14,  kF86),
    Row(0x97, 0x21, 4,   19,  kF87),
    Row(0x98, 0x21, 8,   35,  kF88),
    Row(0x99, 0x21, 28,  31,  kF89),
    Row(0x9D, 0x51, 3,   3,   kS9D),
    Row(0x9E, 0x71, 43,  3,   kF9E),
    Row(0x9F, 0x71, 43,  46,  kF9E),
    Row(0xA0, 0x61, 0,   33),
    Row(0xA2, 0x21, 2,   7,   kFA2),
    Row(0xA3, 0x91, 1,   3,   kFA3),
    Row(0xA4, 0x11, 1,   8,   kFA3),
    Row(0xA5, 0x31, 1,   3,   kFA5),
    Row(0xA6, 0x21, 1,   6,   kFA5),
    Row(0xA8, 0x31, 1,   3,   kFA8),
    Row(0xA9, 0x21, 2,   5,   kFA9),
    Row(0xAA, 0x11, 0,   3),
    Row(0xAB, 0x51, 4,   3,   kSAB),
    Row(0xAC, 0x41, 4,   6,   kSAB),
    Row(0xAD, 0x31, 1,   3,   kFAD),
    Row(0xAF, 0x31, 13,  3,   kFAF),
    Row(0xB0, 0x21, 13,  46,  kFAF),
    Row(0xB2, 0x21, 21,  84,  kFB2),
    Row(0xBA, 0x31, 9,   3,   kFBA),
    Row(0xBB, 0x21, 9,   22,  kFBA),
    Row(0xBC, 0x31, 7,   3,   kFBC),
    Row(0xBD, 0x21, 7,   14,  kFBC),
    Row(0xBE, 0x31, 1,   3,   kFBE),
    Row(0xC0, 0x31, 13,  3,   kFC0),
    Row(0xC2, 0x81, 8,   37,  kFC2),
    Row(0xC3, 0x21, 79,  69,  kFC3),
    Row(0xC4, 0x31, 16,  3,   kFC4),
    Row(0xC5, 0x21, 16,  33,  kFC4),
    Row(0xC7, 0x81, 9,   48,  kFC7),
    Row(0xC8, 0x21, 6,   27,  kFC8),
    Row(0xC9, 0x31, 6,   3,   kFC8),
    Row(0xF8, 0x21, 40,  93,  kFF8),
    Row(0xFB, 0xA1, 0,   18),
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == MS_CMD_ROW_COUNT, "the protocol table has 87 rows");

/* ---- value maps: signal value -> wire byte; the first match wins each way ---- */
constexpr MsValuePair kMap0[] = {{1, 0xAA}, {0, 0x55}};
constexpr MsValuePair kMap1[] = {{0, 0x55}, {1, 0xAA}, {2, 0xFF}, {3, 0x5A}};
constexpr MsValuePair kMap2[] = {{2, 0x00}, {1, 0xAA}, {0, 0xFF}};
constexpr MsValuePair kMap3[] = {{1, 0x55}, {0, 0xAA}};
constexpr MsValuePair kMap4[] = {{1, 0x01}, {2, 0x02}, {0, 0x03}, {2, 0x04}};
constexpr MsValuePair kMap5[] = {{0, 0xAA}, {1, 0x55}};
constexpr MsValuePair kMap6[] = {{1, 0xAA}, {0, 0xFF}};
constexpr MsValuePair kMap7[] = {{0, 0x55}, {0, 0xA5}, {1, 0xAA}};
constexpr MsValuePair kMap8[] = {{0, 0xAA}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9},
                                 {10, 10}};
constexpr MsValuePair kMap9[] = {{0, 0x55}, {1, 0x01}};
constexpr MsValuePair kMap10[] = {{0, 0x01}, {1, 0x00}};

template <size_t N>
constexpr MsValuePairs Pairs(const MsValuePair (&astPairs)[N])
{
    return MsValuePairs{static_cast<u8>(N), astPairs};
}

constexpr MsValuePairs kMaps[] = {Pairs(kMap0), Pairs(kMap1), Pairs(kMap2), Pairs(kMap3), Pairs(kMap4), Pairs(kMap5),
                                  Pairs(kMap6), Pairs(kMap7), Pairs(kMap8), Pairs(kMap9), Pairs(kMap10)};
static_assert(sizeof(kMaps) / sizeof(kMaps[0]) == MS_VALUE_MAP_COUNT, "eleven value maps");

}  // namespace

const MsCmdTableRow *MsCmdRowAt(u16 u16Index)
{
    return (u16Index < MS_CMD_ROW_COUNT) ? &kRows[u16Index] : nullptr;
}

u16 MsFindCmdRow(u8 u8Code, u16 *pu16Index)
{
    for (u16 i = 0; i < MS_CMD_ROW_COUNT; ++i) {
        if (kRows[i].u8Code == u8Code) {
            if (pu16Index != nullptr) {
                *pu16Index = i;
            }
            return 0;
        }
    }
    return 1;
}

const MsCmdTableRow *MsFindCmdRowOf(u8 u8Code)
{
    u16 u16Index = MS_CMD_ROW_NONE;
    return (MsFindCmdRow(u8Code, &u16Index) == 0) ? &kRows[u16Index] : nullptr;
}

const MsValuePairs *MsValueMap(u8 u8Map)
{
    return (u8Map < MS_VALUE_MAP_COUNT) ? &kMaps[u8Map] : nullptr;
}
