/*
 * The registry's item look-ups over a small test record: value to text for
 * every data type with its invalid marker, widths, steps and enumerations
 * (one table of cases), limits copied by the size of their type, the order
 * of the name sources, units, conditions, the descriptor fields and the
 * time-zone texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ivra_cfg.h"

namespace {

// Expands to nine comma-separated copies of one text, so a per-language array gets the same text
// in each of nine slots. Tests that ask for the last index, 8, rely on the ninth copy being there.
#define NINE(text) text, text, text, text, text, text, text, text, text

// The type of the main test record. 0x8078, one above it, is never registered and stands for an
// unknown type further down.
constexpr u16 kType = 0x8077;

// Short names shared by the samples, settings and the control. The tests of this record don't
// check names, so one text for all is enough.
const char *const kNames[CFG_LANGUAGES] = {NINE("Item")};
/* texts 0 ("Off"), 9 ("On") and 18 ("Auto"); German has its own for two */
const char *const kTexts[] = {
    "Off",  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Aus",   nullptr,
    "On",   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Ein",   nullptr,
    "Auto", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// Each pair maps a text index to a value, so value 1 starts at kTexts[9]. The language is added to
// that index: value 1 in language 7 reads kTexts[9 + 7], "Ein". Value 7 in language 7 reads
// kTexts[18 + 7], which is null, so the expected text falls back to kTexts[18], "Auto".
const char *const kEnumMap = "[ID0=0]/[ID9=1]/[ID18=7]";
// Value -1 has the bit pattern 0xFFFFFFFF, the same as the invalid marker of an enumeration. The
// cases expect "NA" when the value is converted, while the enumeration list still shows the entry
// as -1=Off.
const char *const kPairMap = "[ID0=-1]/[ID9=1]";

// The high digit of an id goes with the table that lists it: 0x1 for samples, 0x2 for settings,
// 0x3 for controls. The two hidden ids 0x1020 and 0x1021 appear only in kHidden. 0x4001 sits among
// the samples although its digit belongs to none of these tables.
constexpr u16 kSigU8 = 0x1001, kSigS8 = 0x1002, kSigU16 = 0x1003, kSigS16 = 0x1004, kSigU32 = 0x1005,
              kSigEnum = 0x1006, kSigS32 = 0x1007, kSigFloat = 0x1008, kSigTime = 0x1009, kSigDate = 0x100A,
              kSigDateTime = 0x100B, kSigMonthTime = 0x100C, kSigIp = 0x100D, kSigText = 0x100E,
              kSigRaw = 0x100F, kSigOther4 = 0x1010, kSigFloat0 = 0x1011, kSigFloat2 = 0x1012,
              kSigTextNoLen = 0x1013, kSigPair = 0x1014, kSigStep = 0x1015, kSigHidden = 0x1020,
              kSigHiddenText = 0x1021, kSigSetFloat = 0x2008, kSigSetU32 = 0x2005, kSigSetText = 0x2009,
              kSigSetU8 = 0x200A, kSigSetS16 = 0x200B, kSigSetIp = 0x200C, kSigSetEnum = 0x200D,
              kSigControl = 0x3001, kSigInner = 0x4001;

// Fills in a sample without long names, unit, display condition or enumeration map. The macro fits
// any type but an enumeration, which needs the map in the last field and is therefore written out
// in full.
#define SAMPLE(sig, type, decimals) {sig, CFG_BITS(0, type), decimals, nullptr, kNames, nullptr, nullptr, nullptr}
// One sample for each data type under test, plus variants that differ only in decimals, step or
// length entry. A new sample needs no change to the record, which takes its count from sizeof.
const CfgSampleItem kSamples[] = {
    SAMPLE(kSigU8, CFG_TYPE_U8, 0),
    SAMPLE(kSigS8, CFG_TYPE_S8, 0),
    SAMPLE(kSigU16, CFG_TYPE_U16, 0),
    SAMPLE(kSigS16, CFG_TYPE_S16, 0),
    SAMPLE(kSigU32, CFG_TYPE_U32, 0),
    {kSigEnum, CFG_BITS(0, CFG_TYPE_ENUM), 0, nullptr, kNames, nullptr, nullptr, &kEnumMap},
    SAMPLE(kSigS32, CFG_TYPE_S32, 0),
    SAMPLE(kSigFloat, CFG_TYPE_FLOAT, 1),
    SAMPLE(kSigTime, CFG_TYPE_TIME, 0),
    SAMPLE(kSigDate, CFG_TYPE_DATE, 0),
    SAMPLE(kSigDateTime, CFG_TYPE_DATE_TIME, 0),
    SAMPLE(kSigMonthTime, CFG_TYPE_MONTH_TIME, 0),
    SAMPLE(kSigIp, CFG_TYPE_IPV4, 0),
    SAMPLE(kSigText, CFG_TYPE_TEXT, 0),
    SAMPLE(kSigRaw, CFG_TYPE_RAW, 0),
    SAMPLE(kSigOther4, CFG_TYPE_OTHER4, 0),
    SAMPLE(kSigFloat0, CFG_TYPE_FLOAT, 0),
    SAMPLE(kSigFloat2, CFG_TYPE_FLOAT, 2),
    SAMPLE(kSigTextNoLen, CFG_TYPE_TEXT, 0),
    {kSigPair, CFG_BITS(0, CFG_TYPE_ENUM), 0, nullptr, kNames, nullptr, nullptr, &kPairMap},
    SAMPLE(kSigStep, CFG_TYPE_FLOAT, 1),
    SAMPLE(kSigInner, CFG_TYPE_U32, 0),   /* listed among the samples, but an id of no descriptor kind */
};
#undef SAMPLE

// Has both a fixed value and the expression "SI2" in the settings table. The tests expect
// GetMinValue to copy the 10 and GetMinExpression to return the text.
const u32 kU32Min = 10;
// 42.25 is exact in binary, so showing it with one decimal is a true tie. It must give "42.3";
// rounding half to even would give "42.2".
const float kFloatMax = 58.0f, kFloatMin = 42.25f;
// Two bytes wide on purpose: the maximum of a text setting is read as a u16 and not by the width
// of the text.
const u16 kTextMax = 3;
// Four different bytes show how many were copied. On a little-endian target a u8 limit reads 0x44,
// an s16 limit reads 0x3344 and a four-byte limit reads the whole value.
const u32 kBig = 0x11223344u;
const u8 kU8Max = 0xAB;
// A negative limit whose two bytes are 0xFED4, the value the limit table expects after the copy
// into a zeroed u32.
const s16 kS16Min = -300;
// Fills in a setting without long names, unit, condition or enumeration map. Minimum and maximum
// are bare pointers, so nothing here checks that the object pointed to has the width of the type;
// the caller must pass one at least that wide.
#define SETTING(sig, type, attr, min, max, minExpr, maxExpr, check) \
    {sig, CFG_BITS(0, type), attr, nullptr, kNames, nullptr, nullptr, nullptr, min, max, minExpr, maxExpr, check}
// The text setting has a minimum pointer although a text has no minimum, so a look-up that merely
// tested the pointer for null would be caught. The u32 setting has no fixed maximum, only an
// expression for it, and is the one entry with the flag, the class and a check expression.
const CfgSettingItem kSettings[] = {
    SETTING(kSigSetFloat, CFG_TYPE_FLOAT, 1, &kFloatMin, &kFloatMax, nullptr, nullptr, nullptr),
    SETTING(kSigSetU32, CFG_TYPE_U32, CFG_ATTR_SETTING_FLAG | (2u << CFG_ATTR_CLASS_SHIFT), &kU32Min, nullptr, "SI2",
            "SI3", "GRSI1SI2"),
    SETTING(kSigSetText, CFG_TYPE_TEXT, 0, &kBig, &kTextMax, nullptr, nullptr, nullptr),
    SETTING(kSigSetU8, CFG_TYPE_U8, 0, &kBig, &kU8Max, nullptr, nullptr, nullptr),
    SETTING(kSigSetS16, CFG_TYPE_S16, 0, &kS16Min, &kBig, nullptr, nullptr, nullptr),
    SETTING(kSigSetIp, CFG_TYPE_IPV4, 0, &kBig, nullptr, nullptr, nullptr, nullptr),
    {kSigSetEnum, CFG_BITS(0, CFG_TYPE_ENUM), 0, nullptr, kNames, nullptr, nullptr, &kEnumMap, &kBig, &kBig,
     nullptr, nullptr, nullptr},
};
#undef SETTING
// The flag bits 0x123 need more than eight bits, so the test can see that GetSigKind returns only
// the low eight, 0x23. 0x136 is the control word, a separate field.
const CfgControlItem kControls[] = {
    {kSigControl, CFG_BITS(0x123, CFG_TYPE_U32), 0, 0x136, nullptr, kNames, nullptr, "EQSI1 1", nullptr},
};
// Gives a length to one described text and one hidden text. kSigTextNoLen is left out on purpose,
// because its width must then come back as 0.
const CfgValueLength kLengths[] = {{kSigText, 6}, {kSigHiddenText, 20}};
// This sample has one decimal, which alone would give a scale of 0.1. The entry must win and give
// 0.5.
const CfgStepEntry kSteps[] = {{kSigStep, 0.5f}};
// Signals that have a type and decimals but no descriptor. Type, decimals, width and value text
// still work for them, while scale and kind are expected to be 0.
const CfgHiddenSig kHidden[] = {{kSigHidden, CFG_HIDDEN_TYPE(CFG_TYPE_FLOAT, 2)},
                                {kSigHiddenText, CFG_HIDDEN_TYPE(CFG_TYPE_TEXT, 0)}};
// The fields are positional, each count standing directly before its table. The counts of
// controls, value lengths, steps and hidden signals are plain numbers and must be raised by hand
// when those tables grow. The null after the language count means no type names, which a later
// test depends on.
const CfgTypeRecord kRecord = {kType,
                               9,
                               nullptr,
                               kTexts,
                               sizeof(kSamples) / sizeof(kSamples[0]),
                               kSamples,
                               sizeof(kSettings) / sizeof(kSettings[0]),
                               kSettings,
                               1,
                               kControls,
                               0,
                               nullptr,
                               2,
                               kLengths,
                               1,
                               kSteps,
                               2,
                               kHidden};

// Gives each test a registry that holds kRecord and nothing else. Tests that need names register
// kNameRecord on top of it.
class CfgItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module is a singleton that lives as long as the process, so records, overrides,
        // hooks and zones of an earlier test would otherwise still be there. The reset has to come
        // before the registration, or it would drop the record just added.
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kRecord));
    }
    // Resets again so that tests of another fixture in the same program don't start with this
    // record or with hooks set here.
    void TearDown() override { CIvraCfgModule::GetInstance()->ResetForTest(); }
};

// Gives the bit pattern of a float so that it fits the u32 value column of the table, for example
// 2.25f as 0x40100000. Copying the bytes avoids reading a float through a u32 pointer, which the
// language leaves undefined.
u32 FloatBits(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, sizeof(u32Bits));
    return u32Bits;
}

/* One look-up of the table and its outcome as text. */
enum class Op { kText, kLength, kScale, kEnumCount, kEnumList };
// Holds a row for any of the five operations. Fields an operation doesn't use are left at 0 in the
// table, and every outcome is reduced to one text so that a single comparison serves them all.
struct LookupCase {
    Op eOp;
    u16 u16Sig;
    u32 u32Value;   /* kText: the value (its first 1, 2 or 4 bytes); kEnumList: the capacity */
    u8 u8Language;
    const char *pszResult;
};

/* The outcome: ValueToText's text, or "<result:buffer>" when it refuses;
 * a width, scale or count as a number; an enumeration list as its entries
 * "value=text" and then the count returned. */
std::string RunLookup(const LookupCase &c)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // The preset text shows whether a refused look-up wrote to the buffer: the expected outcome is
    // then "<1:keep>", the return code followed by the untouched text.
    char szBuf[48] = "keep";
    switch (c.eOp) {
    case Op::kText: {
        // Passes the address of the u32 whatever the type is. Narrow types read its first bytes,
        // which hold the low part on a little-endian target, so 0x00C8 read as a u8 gives 200.
        const u16 u16Ret = pCfg->ValueToText(kType, c.u16Sig, c.u8Language, &c.u32Value, szBuf, sizeof(szBuf));
        return (u16Ret == 0) ? std::string(szBuf) : "<" + std::to_string(u16Ret) + ":" + szBuf + ">";
    }
    case Op::kLength:
        return std::to_string(pCfg->GetValueLength(kType, c.u16Sig));
    case Op::kScale:
        (void)snprintf(szBuf, sizeof(szBuf), "%g", pCfg->GetScale(kType, c.u16Sig));
        return szBuf;
    case Op::kEnumCount:
        return std::to_string(pCfg->GetEnumCount(kType, c.u16Sig));
    case Op::kEnumList: {
        // All four entries start as 99 so that entries the call didn't write can be told apart.
        // With capacity 1, only the first may change, even though the count returned is 2.
        CfgEnumEntry astList[4] = {{99, "untouched"}, {99, "untouched"}, {99, "untouched"}, {99, "untouched"}};
        const u16 u16Count =
            pCfg->GetEnumList(kType, c.u16Sig, c.u8Language, astList, static_cast<u16>(c.u32Value));
        std::string out;
        for (const CfgEnumEntry &e : astList) {
            // A language beyond the record's gives entries with a value but no text. Adding a null
            // pointer to a std::string is undefined, so the word "null" is put in its place.
            out += std::to_string(e.s32Value) + "=" + (e.pszText != nullptr ? e.pszText : "null") + " ";
        }
        // Each entry ends with a blank, so the count follows as the last word. It is the number of
        // entries in the map and may exceed the capacity.
        return out + std::to_string(u16Count);
    }
    }
    // Reached only for an operation without a case above; it also gives every path of the function
    // a return value.
    return "";
}

// For each integer width the table checks both the invalid marker and a valid value near it.
// Unsigned types use all ones as the marker and signed types their largest value, so 0x7FFF is
// "NA" while 0x8000 is a plain -32768. The float ties 2.25, 2.5 and 0.125 are exact in binary and
// must round away from zero. The month and time form drops the seconds: 23:59:59 shows as 23:59.
TEST_F(CfgItemsTest, ValueTextsWidthsStepsAndEnumerations)
{
    /* 1262304000 is 2010-01-01 00:00:00; 3661 s later is 01:01:01 */
    const LookupCase kCases[] = {
        {Op::kText, kSigU8, 0x00C8, 0, "200"},
        {Op::kText, kSigU8, 0xFF, 0, "NA"},
        {Op::kText, kSigS8, 0xFE, 0, "-2"},
        {Op::kText, kSigS8, 0x7F, 0, "NA"},
        {Op::kText, kSigU16, 0xFFFE, 0, "65534"},
        {Op::kText, kSigU16, 0xFFFF, 0, "NA"},
        {Op::kText, kSigS16, 0x8000, 0, "-32768"},
        {Op::kText, kSigS16, 0x7FFF, 0, "NA"},
        {Op::kText, kSigU32, 0xFFFFFFF5u, 0, "4294967285"},
        {Op::kText, kSigU32, 0xFFFFFFFFu, 0, "NA"},
        {Op::kText, kSigS32, 0xFFFFFFFEu, 0, "-2"},
        {Op::kText, kSigS32, 0x7FFFFFFFu, 0, "NA"},
        {Op::kText, kSigEnum, 1, 0, "On"},
        {Op::kText, kSigEnum, 1, 7, "Ein"},
        {Op::kText, kSigEnum, 1, 3, "On"},            /* no text of its own in Spanish: the English one */
        {Op::kText, kSigEnum, 7, 7, "Auto"},
        {Op::kText, kSigEnum, 0xFFFFFFFFu, 0, "NA"},
        {Op::kText, kSigEnum, 2, 0, "<1:keep>"},      /* a value the map does not list */
        {Op::kText, kSigEnum, 1, 9, "<1:keep>"},      /* a language beyond the record's */
        {Op::kText, kSigPair, 0xFFFFFFFFu, 0, "NA"},   /* the invalid marker before the map's -1 */
        {Op::kText, kSigFloat, FloatBits(2.25f), 0, "2.3"},
        {Op::kText, kSigFloat, FloatBits(-2.25f), 0, "-2.3"},
        {Op::kText, kSigFloat, FloatBits(53.0f), 0, "53.0"},
        {Op::kText, kSigFloat, 0xFFFFFFFFu, 0, "NA"},
        {Op::kText, kSigFloat0, FloatBits(2.5f), 0, "3"},
        {Op::kText, kSigFloat0, FloatBits(-2.5f), 0, "-3"},
        {Op::kText, kSigFloat2, FloatBits(0.125f), 0, "0.13"},
        {Op::kText, kSigHidden, FloatBits(2.5f), 0, "2.50"},   /* decimals of the hidden entry */
        {Op::kText, kSigTime, 1262304000u + 3661u, 0, "01:01:01"},
        {Op::kText, kSigDate, 1262304000u + 3661u, 0, "2010-01-01"},
        {Op::kText, kSigDateTime, 1262304000u + 3661u, 0, "2010-01-01 01:01:01"},
        {Op::kText, kSigMonthTime, 951782400u + 86399u, 0, "02-29 23:59"},   /* 2000-02-29 */
        {Op::kText, kSigIp, 0xC0A80001u, 0, "192.168.0.1"},
        {Op::kText, kSigRaw, 0x12345678u, 0, ""},
        {Op::kText, kSigOther4, 70, 0, ""},
        {Op::kText, 0x1FFF, 5, 0, ""},                /* a signal of no known type: an empty text */
        {Op::kText, kSigInner, 5, 0, "<1:keep>"},     /* ids 0x4000..0x4FFF */
        {Op::kLength, kSigU8, 0, 0, "1"},
        {Op::kLength, kSigS16, 0, 0, "2"},
        {Op::kLength, kSigEnum, 0, 0, "4"},
        {Op::kLength, kSigIp, 0, 0, "4"},
        {Op::kLength, kSigOther4, 0, 0, "4"},
        {Op::kLength, kSigText, 0, 0, "6"},
        {Op::kLength, kSigTextNoLen, 0, 0, "0"},      /* a text without a value-length entry */
        {Op::kLength, kSigRaw, 0, 0, "0"},
        {Op::kLength, kSigHiddenText, 0, 0, "20"},    /* a hidden text, its length in the same record */
        {Op::kLength, kSigSetU32, 0, 0, "4"},
        {Op::kLength, 0x1FFF, 0, 0, "0"},
        {Op::kScale, kSigFloat2, 0, 0, "0.01"},       /* two decimals without a step */
        {Op::kScale, kSigFloat, 0, 0, "0.1"},
        {Op::kScale, kSigFloat0, 0, 0, "1"},
        {Op::kScale, kSigStep, 0, 0, "0.5"},          /* the step list's entry */
        {Op::kScale, kSigHidden, 0, 0, "0"},          /* no record describes it */
        {Op::kScale, 0x1FFF, 0, 0, "0"},
        {Op::kEnumCount, kSigEnum, 0, 0, "3"},
        {Op::kEnumCount, kSigU32, 0, 0, "0"},
        {Op::kEnumList, kSigEnum, 4, 7, "0=Aus 1=Ein 7=Auto 99=untouched 3"},
        {Op::kEnumList, kSigPair, 1, 0, "-1=Off 99=untouched 99=untouched 99=untouched 2"},   /* capacity 1 */
        {Op::kEnumList, kSigEnum, 4, 9, "0=null 1=null 7=null 99=untouched 3"},
        {Op::kEnumList, kSigU32, 4, 0, "99=untouched 99=untouched 99=untouched 99=untouched 0"},
    };
    // A failed row doesn't stop the loop, so one run reports all rows that differ.
    for (const LookupCase &c : kCases) {
        // The right-hand side is a std::string, so the texts are compared by content and not by
        // address. The language is widened to int because a stream would print a u8 as a
        // character.
        EXPECT_EQ(c.pszResult, RunLookup(c)) << "op " << static_cast<int>(c.eOp) << " signal " << std::hex << c.u16Sig
                                       << " value " << c.u32Value << " language " << std::dec << int(c.u8Language);
    }
}

// Covers two forms of ValueToText: one reads the text up to its terminator, the other also takes
// the number of bytes the value has, placed before the buffer.
TEST_F(CfgItemsTest, TextValueStopsAtTheBufferOrTheKnownLength)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Room for three characters and the terminator, so the four letters of "SITE" have to be cut.
    char szSmall[4];
    ASSERT_EQ(0, pCfg->ValueToText(kType, kSigText, 0, "SITE", szSmall, sizeof(szSmall)));
    // A cut text still counts as success, and the result must be terminated inside the buffer.
    EXPECT_STREQ("SIT", szSmall);
    /* a value read from a reply: its length ends a text that has no terminator */
    const char acValue[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    char szBuf[16];
    // The array has eight letters and no terminator. The length 6 is the only thing that ends the
    // read before G and H.
    ASSERT_EQ(0, pCfg->ValueToText(kType, kSigText, 0, acValue, 6, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("ABCDEF", szBuf);
    // The length is an upper limit: a terminator inside it ends the text early, so the two letters
    // after it are not shown.
    ASSERT_EQ(0, pCfg->ValueToText(kType, kSigText, 0, "SI\0TE", 5, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("SI", szBuf);
}

// A value shorter than its type must be refused, not read past its end. Raw data has width 0 and
// therefore passes with length 0, giving an empty text.
TEST_F(CfgItemsTest, ValueOfAKnownLengthIsReadNoFurther)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Every low part gives a different number: all four bytes are 66051, the low two are 0x0203 or
    // 515, and the lowest is 3. A read of the wrong width would show at once.
    const u32 u32Value = 0x00010203u;
    const struct {
        u16 u16Sig;
        u16 u16Len;
        const char *pszText;
    } kCases[] = {
        {kSigU32, 4, "66051"}, {kSigU32, 3, "<1>"}, {kSigU16, 2, "515"}, {kSigU16, 1, "<1>"},
        {kSigU8, 1, "3"},      {kSigU8, 0, "<1>"},  {kSigIp, 3, "<1>"},  {kSigFloat, 2, "<1>"},
        {kSigRaw, 0, ""},
    };
    for (const auto &c : kCases) {
        // Set anew for each case, so that the text of an earlier success can't be taken for an
        // untouched buffer.
        char szBuf[16] = "keep";
        const u16 u16Ret = pCfg->ValueToText(kType, c.u16Sig, 0, &u32Value, c.u16Len, szBuf, sizeof(szBuf));
        EXPECT_EQ(c.pszText, (u16Ret == 0) ? std::string(szBuf) : "<" + std::to_string(u16Ret) + ">")
            << std::hex << c.u16Sig << " " << c.u16Len;
        // A refusal must leave the buffer alone; on success its text has already been compared
        // above.
        if (u16Ret != 0) {
            EXPECT_STREQ("keep", szBuf);
        }
    }
}

// Each call spoils exactly one argument of an otherwise valid request: the value, the buffer, its
// size, then the value again in the form that takes a length. The one check at the end covers all
// of them, since none may write.
TEST_F(CfgItemsTest, ValueToTextRefusesWithoutTouchingTheBuffer)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const u32 u32Value = 5;
    char szBuf[8] = "keep";
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, nullptr, szBuf, sizeof(szBuf)));
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, &u32Value, nullptr, 8));
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, &u32Value, szBuf, 0));
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, nullptr, 4, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("keep", szBuf);
}

// One request for a minimum or maximum. The number of bytes copied also says whether the call
// should succeed, because 0 stands for a refusal.
struct LimitCase {
    u16 u16Sig;
    bool bMax;
    u16 u16Copied;   /* bytes copied; 0: nothing */
    u32 u32Value;
};

// Checks three things for each limit: the return code, the bytes copied and the bytes after them.
// The refusals cover a missing maximum, a maximum that exists only as an expression, the minimum
// of a text, a signal that is no setting and an unknown id.
TEST_F(CfgItemsTest, LimitsAreCopiedByTheSizeOfTheirType)
{
    const LimitCase kCases[] = {
        {kSigSetU8, false, 1, 0x44},    {kSigSetU8, true, 1, 0xAB},
        {kSigSetS16, false, 2, 0xFED4}, {kSigSetS16, true, 2, 0x3344},
        {kSigSetIp, false, 4, kBig},    {kSigSetIp, true, 0, 0},                /* no maximum */
        {kSigSetFloat, true, 4, FloatBits(kFloatMax)},
        {kSigSetU32, false, 4, kU32Min}, {kSigSetU32, true, 0, 0},              /* a computed maximum */
        {kSigSetText, true, 2, kTextMax}, {kSigSetText, false, 0, 0},           /* a text has no minimum */
        {kSigSetEnum, true, 4, kBig},
        {kSigU32, true, 0, 0},                                                   /* a sampled signal */
        {0x2FFF, true, 0, 0},                                                    /* unknown */
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    for (const LimitCase &c : kCases) {
        u8 au8Out[6];
        // 0xEE marks bytes not yet written. The buffer is two bytes larger than the widest limit,
        // so a write past four bytes shows too.
        memset(au8Out, 0xEE, sizeof(au8Out));
        const u16 u16Ret = c.bMax ? pCfg->GetMaxValue(kType, c.u16Sig, au8Out, sizeof(au8Out))
                                  : pCfg->GetMinValue(kType, c.u16Sig, au8Out, sizeof(au8Out));
        // A row that copies nothing expects return value 1, any other row 0.
        EXPECT_EQ(c.u16Copied == 0 ? 1 : 0, u16Ret) << std::hex << c.u16Sig;
        u32 u32Got = 0;
        // Copies only the bytes the limit should have into a zeroed u32, so -300 appears as 0xFED4
        // without sign extension. For a refused request nothing is copied and the value stays 0.
        memcpy(&u32Got, au8Out, c.u16Copied);
        EXPECT_EQ(c.u32Value, u32Got) << std::hex << c.u16Sig;
        // Starts at the first byte that should be untouched; after a refusal that is the whole
        // buffer.
        for (u16 i = c.u16Copied; i < sizeof(au8Out); ++i) {
            EXPECT_EQ(0xEE, au8Out[i]) << std::hex << c.u16Sig << " byte " << i << " written";
        }
    }
    // One byte less than a float needs. The request must be refused, not cut short, since part of
    // a number would be a different number.
    u8 au8Three[3];
    EXPECT_EQ(1, pCfg->GetMaxValue(kType, kSigSetFloat, au8Three, sizeof(au8Three)))
        << "a buffer too small for the value";
}

// Limit texts go through the type and decimals of the setting, while expressions come back as
// stored and are not evaluated. Look-ups for a field the signal doesn't have give null or 0.
TEST_F(CfgItemsTest, LimitTextsExpressionsAndTheSettingsFields)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    char szBuf[16] = "keep";
    ASSERT_EQ(0, pCfg->GetMinText(kType, kSigSetFloat, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("42.3", szBuf) << "one decimal, rounded half away from zero";
    ASSERT_EQ(0, pCfg->GetMaxText(kType, kSigSetS16, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("13124", szBuf) << "0x3344 as the s16 it is";
    // The buffer still holds "13124" from the success above. It is set back so that the check
    // after the three refusals means something.
    strcpy(szBuf, "keep");
    EXPECT_EQ(1, pCfg->GetMaxText(kType, kSigSetU32, szBuf, sizeof(szBuf))) << "the maximum is computed";
    EXPECT_EQ(1, pCfg->GetMaxText(kType, kSigSetEnum, szBuf, sizeof(szBuf))) << "an enumeration";
    EXPECT_EQ(1, pCfg->GetMinText(kType, 0x2FFF, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("keep", szBuf);
    EXPECT_STREQ("SI3", pCfg->GetMaxExpression(kType, kSigSetU32));
    EXPECT_STREQ("SI2", pCfg->GetMinExpression(kType, kSigSetU32));
    EXPECT_STREQ("GRSI1SI2", pCfg->GetCheckExpression(kType, kSigSetU32));
    EXPECT_EQ(nullptr, pCfg->GetMaxExpression(kType, kSigSetFloat)) << "a fixed limit";
    EXPECT_EQ(nullptr, pCfg->GetCheckExpression(kType, kSigU32)) << "a sampled signal";
    EXPECT_EQ(1, pCfg->GetSettingFlag(kType, kSigSetU32));
    EXPECT_EQ(0, pCfg->GetSettingFlag(kType, kSigSetFloat));
    // The class shares the attribute word with the flag. The record stores 2 shifted by
    // CFG_ATTR_CLASS_SHIFT, and the call has to shift it back and leave the flag out.
    EXPECT_EQ(2, pCfg->GetSettingClass(kType, kSigSetU32));
    EXPECT_EQ(0, pCfg->GetSettingClass(kType, kSigControl)) << "not a setting";
    EXPECT_EQ(0x136u, pCfg->GetControlWord(kType, kSigControl));
    EXPECT_EQ(0u, pCfg->GetControlWord(kType, kSigSetU32));
    // 0x123 without its upper bits is 0x23.
    EXPECT_EQ(0x23, pCfg->GetSigKind(kType, kSigControl)) << "the low 8 of the 11 flag bits";
    EXPECT_EQ(0, pCfg->GetSigKind(kType, kSigHidden)) << "no descriptor";
    EXPECT_STREQ("EQSI1 1", pCfg->GetDisplayCondition(kType, kSigControl));
    EXPECT_EQ(0, pCfg->ReservedOp(nullptr, 7));
}

// Settings, hidden signals, an id outside the descriptor kinds, an unknown signal and an unknown
// type all go through the same two calls. A type of 0 means not found.
TEST_F(CfgItemsTest, DataTypeAndDecimalsByTheIdsKind)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(CFG_TYPE_FLOAT, pCfg->GetDataType(kType, kSigSetFloat));
    EXPECT_EQ(1, pCfg->GetDecimals(kType, kSigSetFloat));
    EXPECT_EQ(CFG_TYPE_FLOAT, pCfg->GetDataType(kType, kSigHidden)) << "the hidden entry";
    EXPECT_EQ(2, pCfg->GetDecimals(kType, kSigHidden));
    EXPECT_EQ(0, pCfg->GetDataType(kType, kSigInner)) << "an id of no descriptor kind is not looked up";
    EXPECT_EQ(0, pCfg->GetDataType(kType, 0x1FFF));
    EXPECT_EQ(0, pCfg->GetDataType(0x8078, kSigU8)) << "another type";
}

/* ---- names ---- */

constexpr u16 kNameType = 0x8001;
// Language 1 has no short name and language 2 has one of its own, so a test can tell a missing
// text from a translated one.
const char *const kShort[CFG_LANGUAGES] = {"Volt", nullptr, "Napr", "x", "x", "x", "x", "x", "x"};
// Language 2 lacks a long name but has a short one, which is what GetSigName must then return.
const char *const kLong[CFG_LANGUAGES] = {"Voltage", nullptr, nullptr, "x", "x", "x", "x", "x", "x"};
// Language 1 has no unit. Unlike a short name, which is then null, a unit falls back to language
// 0.
const char *const kUnits[CFG_LANGUAGES] = {"V", nullptr, "B", "x", "x", "x", "x", "x", "x"};
const char *const kAlarmShort[CFG_LANGUAGES] = {NINE("Hi Volt")};
const char *const kAlarmLong[CFG_LANGUAGES] = {NINE("High Voltage")};
const char *const kAlarmFull[CFG_LANGUAGES] = {NINE("System High Voltage")};
const char *const kTypeNames[CFG_LANGUAGES] = {NINE("Power System")};
// The second signal has no long names, unit or condition at all, so the null arrays are tested as
// well as null entries inside an array.
const CfgSampleItem kNameItems[] = {
    {0x1101, CFG_BITS(0, CFG_TYPE_FLOAT), 1, kLong, kShort, kUnits, "EQSI1 1", nullptr},
    {0x1102, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kShort, nullptr, nullptr, nullptr},
};
// The second alarm has only short names: its long name must fall back to them, while its full name
// stays null.
const CfgAlarmItem kNameAlarms[] = {{0x0077, 12, 2, kAlarmLong, kAlarmShort, kAlarmFull, "GRSI1 5"},
                                    {0x0078, 13, 0, nullptr, kAlarmShort, nullptr, nullptr}};
// The initializer stops after the alarms. The language sets the remaining counts and pointers to
// zero, so this record has no value lengths, steps or hidden signals.
const CfgTypeRecord kNameRecord = {kNameType, 9, kTypeNames, nullptr, 2, kNameItems, 0, nullptr,
                                   0, nullptr, 2, kNameAlarms};

// Serves as all five hooks, which is why it accepts the signal id as well as the alarm id.
// Returning null means the hook declines, and the look-up goes on to the next source.
const char *ProductHook(u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id, u16 u16Language)
{
    /* names every equipment but number 2, in English only, even the "no equipment" id */
    return (u16EquipTypeId == kNameType && u16EquipId != 2 && u16Language == 0 && (u16Id == 0x1101 || u16Id == 0x0077))
               ? "Hooked"
               : nullptr;
}

// Builds up the sources one at a time, from the weakest to the strongest: descriptor, then
// override, then hook. Each step repeats earlier look-ups, so the order of the blocks matters; a
// hook set first would hide the descriptor and override results for equipment 1.
TEST_F(CfgItemsTest, NamesComeFromTheHookThenTheOverrideThenTheDescriptor)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kNameRecord));
    EXPECT_STREQ("Volt", pCfg->GetSigShortName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Voltage", pCfg->GetSigName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Napr", pCfg->GetSigName(kNameType, 1, 0x1101, 2)) << "no long name: the short one";
    EXPECT_STREQ("Volt", pCfg->GetSigName(kNameType, 1, 0x1102, 0)) << "no long names at all";
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x1101, 1)) << "no text in that language";
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x1101, CFG_LANGUAGES));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x1103, 0));
    EXPECT_STREQ("Hi Volt", pCfg->GetAlarmShortName(kNameType, 1, 0x0077, 0));
    EXPECT_STREQ("High Voltage", pCfg->GetAlarmName(kNameType, 1, 0x0077, 0));
    EXPECT_STREQ("Hi Volt", pCfg->GetAlarmName(kNameType, 1, 0x0078, 0)) << "no long names: the short one";
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x0077, 0)) << "alarms and signals apart";
    EXPECT_STREQ("System High Voltage", pCfg->GetAlarmFullName(kNameType, 0x0077, 4));
    EXPECT_EQ(nullptr, pCfg->GetAlarmFullName(kNameType, 0x0078, 0)) << "no full names";
    EXPECT_EQ(nullptr, pCfg->GetAlarmFullName(kNameType, 0x0077, CFG_LANGUAGES));
    EXPECT_EQ(12, pCfg->GetAlarmNumber(kNameType, 0x0077));
    EXPECT_EQ(0, pCfg->GetAlarmNumber(kNameType, 0x0079));
    EXPECT_EQ(2, pCfg->GetAlarmDefaultLevel(kNameType, 0x0077));
    EXPECT_STREQ("GRSI1 5", pCfg->GetAlarmCondition(kNameType, 0x0077));

    static const char *const kOverShort[CFG_LANGUAGES] = {NINE("Bus Volt")};
    // The key names no equipment, yet the override must apply to equipment 1 as well.
    const CfgNameKey stSig = {kNameType, CFG_NO_EQUIP, 0x1101};
    const CfgNameKey stAlarm = {kNameType, CFG_NO_EQUIP, 0x0077};
    EXPECT_EQ(1, pCfg->SetSigNameOverride(nullptr, 0, kOverShort));
    // The second argument chooses the form that is replaced. 0 is the short one, so GetSigName
    // keeps returning "Voltage".
    ASSERT_EQ(0, pCfg->SetSigNameOverride(&stSig, 0, kOverShort));
    ASSERT_EQ(0, pCfg->SetAlarmNameOverride(&stAlarm, 0, kOverShort));
    EXPECT_STREQ("Bus Volt", pCfg->GetSigShortName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Voltage", pCfg->GetSigName(kNameType, 1, 0x1101, 0)) << "only the short form is overridden";
    EXPECT_STREQ("Volt", pCfg->GetSigShortName(kNameType, 1, 0x1102, 0)) << "another signal keeps its name";
    EXPECT_STREQ("Bus Volt", pCfg->GetAlarmShortName(kNameType, 1, 0x0077, 0));
    // In this language the descriptor has no short name and gave null above, so the text can only
    // come from the override.
    EXPECT_STREQ("Bus Volt", pCfg->GetSigShortNameRaw(kNameType, 0x1101, 1)) << "the override has every language";

    const CfgProductHooks stHooks = {ProductHook, ProductHook, ProductHook, ProductHook, ProductHook};
    EXPECT_EQ(1, pCfg->SetProductHooks(nullptr));
    ASSERT_EQ(0, pCfg->SetProductHooks(&stHooks));
    EXPECT_STREQ("Hooked", pCfg->GetSigShortName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Hooked", pCfg->GetSigName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Hooked", pCfg->GetAlarmShortName(kNameType, 1, 0x0077, 0));
    EXPECT_STREQ("Hooked", pCfg->GetSigUnit(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Bus Volt", pCfg->GetSigShortName(kNameType, 1, 0x1101, 4)) << "the hook has no Portuguese";
    EXPECT_STREQ("Bus Volt", pCfg->GetSigShortName(kNameType, CFG_NO_EQUIP, 0x1101, 0))
        << "no hook without an equipment";
    EXPECT_STREQ("Bus Volt", pCfg->GetAlarmShortName(kNameType, 2, 0x0077, 0)) << "the hook declines";
    EXPECT_STREQ("V", pCfg->GetSigUnit(kNameType, CFG_NO_EQUIP, 0x1101, 0));
    EXPECT_STREQ("Voltage", pCfg->GetSigNameRaw(kNameType, 0x1101, 0)) << "the raw name asks no hook";
}

// A missing unit in one language falls back to language 0, but a signal without a unit array gives
// null. Type names are refused for a language index equal to CFG_LANGUAGES and for a type that
// isn't registered.
TEST_F(CfgItemsTest, UnitsConditionsAndTypeNames)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kNameRecord));
    EXPECT_STREQ("B", pCfg->GetSigUnit(kNameType, 1, 0x1101, 2));
    EXPECT_STREQ("V", pCfg->GetSigUnit(kNameType, 1, 0x1101, 1)) << "a language without unit shows English";
    EXPECT_EQ(nullptr, pCfg->GetSigUnit(kNameType, 1, 0x1102, 0));
    EXPECT_STREQ("EQSI1 1", pCfg->GetDisplayCondition(kNameType, 0x1101));
    EXPECT_EQ(nullptr, pCfg->GetDisplayCondition(kNameType, 0x1102));
    EXPECT_STREQ("Power System", pCfg->GetEquipTypeNameByTypeId(kNameType, 8));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(kNameType, CFG_LANGUAGES));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(0x8099, 0));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(kType, 0)) << "a first record without type names";
}

// The search goes from an alarm id to the type that lists it and returns 0 when no type does.
// 0x1101 exists in the same record as a signal, so a search that mixed the two tables would find
// it.
TEST_F(CfgItemsTest, EquipTypeOfAnAlarmAndNumberedTypes)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kNameRecord));
    EXPECT_EQ(kNameType, pCfg->FindAlarmEquipType(0x0077)) << "the type whose alarms list it";
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(0x1101)) << "a signal id is no alarm";
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(0x1FFF));
    static const u16 kNumbered[] = {0x8002};
    EXPECT_EQ(0, pCfg->IsNumberedType(0x8002));
    // A null list with a count of 1 is refused before a valid list is set, and a type counts as
    // numbered only when it is in that list.
    EXPECT_EQ(1, pCfg->SetNumberedTypes(nullptr, 1));
    ASSERT_EQ(0, pCfg->SetNumberedTypes(kNumbered, 1));
    EXPECT_EQ(1, pCfg->IsNumberedType(0x8002));
    EXPECT_EQ(0, pCfg->IsNumberedType(0x8001));
}

/* ---- time zones ---- */

TEST_F(CfgItemsTest, TimeZoneTexts)
{
    // Only language 1 differs, so reading the wrong language can't go unnoticed.
    static const char *const kLongNames[CFG_LANGUAGES] = {"Berlin", "Bolin",  "Berlin", "Berlin", "Berlin",
                                                          "Berlin", "Berlin", "Berlin", "Berlin"};
    static const char *const kShortNames[CFG_LANGUAGES] = {NINE("BER")};
    // The larger id comes first, so a look-up may not assume that the zones are sorted by id or
    // use the id as an index.
    static const TimeZoneItem kZones[] = {
        {100, 52, 1, kLongNames, kShortNames, "UTC +01:00", nullptr},
        {7, 48, 0, kShortNames, kShortNames, "UTC +00:00", nullptr},
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(nullptr, pCfg->GetTimeZoneName(100, 0));
    pCfg->SetTimeZoneTable(kZones, 2);
    EXPECT_EQ(2, pCfg->GetTimeZoneCount());
    // The same pointer comes back, so the table is not copied and must outlive its use; that is
    // why these arrays are static.
    EXPECT_EQ(kZones, pCfg->GetTimeZoneTable());
    EXPECT_EQ(52, pCfg->GetTimeZoneOffsetCode(100));
    // An unknown zone gives 255 and not 0.
    EXPECT_EQ(255, pCfg->GetTimeZoneOffsetCode(99));
    EXPECT_EQ(1, pCfg->GetTimeZoneDstFlag(100));
    EXPECT_EQ(0, pCfg->GetTimeZoneDstFlag(7));
    // Zone 7, which has the flag at 0, and the unknown zone 99 give the same answer, so this call
    // can't tell whether a zone exists.
    EXPECT_EQ(0, pCfg->GetTimeZoneDstFlag(99));
    EXPECT_STREQ("Bolin", pCfg->GetTimeZoneName(100, 1));
    EXPECT_STREQ("BER", pCfg->GetTimeZoneShortName(100, 1));
    EXPECT_EQ(nullptr, pCfg->GetTimeZoneName(100, CFG_LANGUAGES));
    EXPECT_STREQ("UTC +01:00", pCfg->GetTimeZoneOffsetText(100));
    EXPECT_EQ(nullptr, pCfg->GetTimeZoneOffsetText(99));
}

}  // namespace
