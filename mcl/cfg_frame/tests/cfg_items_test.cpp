/*
 * The registry's item look-ups: value to text for every data type with its
 * invalid marker, limits copied by the size of their type, enumeration
 * lists, the order of name sources with a product hook, units, scale, and
 * the serial-port resource look-ups over a small table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ivra_cfg.h"

namespace {

#define NINE(text) text, text, text, text, text, text, text, text, text

constexpr u16 kType = 0x8077;

/* One signal per data type: 0x10nn has data type nn. */
const char *const kNames[CFG_LANGUAGES] = {NINE("Item")};
const char *const kEnumTexts[] = {
    "Off", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Aus", nullptr,   /* text 0 */
    "On", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Ein", nullptr,    /* text 9 */
    "Auto", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, /* text 18 */
};
const u32 kU32Max = 5000, kU32Min = 10;
const float kFloatMax = 58.0f, kFloatMin = 42.25f;
const u16 kTextMax = 3;

constexpr u16 kSigU8 = 0x1001, kSigS8 = 0x1002, kSigU16 = 0x1003, kSigS16 = 0x1004, kSigU32 = 0x1005,
              kSigEnum = 0x1006, kSigS32 = 0x1007, kSigFloat = 0x1008, kSigTime = 0x1009, kSigDate = 0x100A,
              kSigDateTime = 0x100B, kSigMonthTime = 0x100C, kSigIp = 0x100D, kSigText = 0x100E,
              kSigRaw = 0x100F, kSigStrength = 0x1010, kSigFloat0 = 0x1011, kSigFloat2 = 0x1012,
              kSigSetFloat = 0x2008, kSigSetU32 = 0x2005, kSigInner = 0x4001;

const CfgItemDesc kItems[] = {
    {kSigU8, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U8},
    {kSigS8, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S8},
    {kSigU16, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U16},
    {kSigS16, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S16},
    {kSigU32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U32},
    {kSigEnum, kNames, nullptr, kEnumTexts, "[ID0=0]/[ID9=1]/[ID18=7]", 2, nullptr, nullptr, CFG_TYPE_ENUM},
    {kSigS32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S32},
    {kSigFloat, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
    {kSigTime, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TIME},
    {kSigDate, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_DATE},
    {kSigDateTime, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_DATE_TIME},
    {kSigMonthTime, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_MONTH_TIME},
    {kSigIp, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4},
    {kSigText, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TEXT, 0, 0.0f, nullptr,
     &kTextMax},
    {kSigRaw, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_RAW},
    {kSigStrength, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_STRENGTH},
    {kSigFloat0, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 0},
    {kSigFloat2, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 2},
    /* data type and limits from the descriptors below */
    {kSigSetFloat, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {kSigSetU32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0.5f},
    {kSigInner, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U32},
};

const EquipSigSetAttr kSetFloatAttr = {kSigSetFloat, 5, &kFloatMin, &kFloatMax, &kFloatMin, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetU32Attr = {kSigSetU32, 5, &kU32Min, nullptr, &kU32Min, "SI3", "SI2", nullptr};
const EquipSigSampleAttr kSampleAttr = {kSigU32, 0, &kU32Max, &kU32Min, nullptr, 0, 0};
const EquipSigDesc kDescs[] = {
    {kSigU32, SIG_KIND_SAMPLE, 5, 4, &kSampleAttr},
    {kSigSetFloat, SIG_KIND_SETTING, 8, 4, &kSetFloatAttr},
    {kSigSetU32, SIG_KIND_SETTING, 5, 4, &kSetU32Attr},
    {kSigText, SIG_KIND_SAMPLE, 14, 6, nullptr},
};
const CfgItemGroup kGroup = {{kType, 9}, nullptr, sizeof(kItems) / sizeof(kItems[0]), kItems, 0, nullptr,
                             sizeof(kDescs) / sizeof(kDescs[0]), kDescs};

class CfgItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IvraGetCfgInstance()->ResetForTest();
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kGroup));
    }
    void TearDown() override { IvraGetCfgInstance()->ResetForTest(); }

    static std::string Format(u16 u16Sig, const void *pValue, u8 u8Language = 0)
    {
        char szBuf[48];
        memset(szBuf, '#', sizeof(szBuf));
        szBuf[sizeof(szBuf) - 1] = '\0';
        const u16 u16Ret = IvraGetCfgInstance()->ValueToText(kType, u16Sig, u8Language, pValue, szBuf, sizeof(szBuf));
        return (u16Ret == 0) ? std::string(szBuf) : "<" + std::to_string(u16Ret) + ":" + szBuf + ">";
    }
};

u32 FloatBits(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, sizeof(u32Bits));
    return u32Bits;
}

struct FormatCase {
    u16 u16Sig;
    u32 u32Value;   /* the first 1, 2 or 4 bytes are the value */
    const char *pszText;
};

TEST_F(CfgItemsTest, EveryDataTypeAsTextWithItsInvalidMarker)
{
    /* 1262304000 is 2010-01-01 00:00:00; 3661 s later is 01:01:01 */
    const FormatCase kCases[] = {
        {kSigU8, 0x00C8, "200"},            {kSigU8, 0xFF, "NA"},
        {kSigS8, 0xFE, "-2"},               {kSigS8, 0x7F, "NA"},
        {kSigU16, 0xFFFE, "65534"},         {kSigU16, 0xFFFF, "NA"},
        {kSigS16, 0x8000, "-32768"},        {kSigS16, 0x7FFF, "NA"},
        {kSigU32, 0xFFFFFFF5u, "4294967285"}, {kSigU32, 0xFFFFFFFFu, "NA"},
        {kSigS32, 0xFFFFFFFEu, "-2"},       {kSigS32, 0x7FFFFFFFu, "NA"},
        {kSigEnum, 1, "On"},                {kSigEnum, 7, "Auto"},
        {kSigEnum, 0xFFFFFFFFu, "NA"},
        {kSigFloat, FloatBits(2.25f), "2.3"}, {kSigFloat, FloatBits(-2.25f), "-2.3"},
        {kSigFloat, FloatBits(53.0f), "53.0"}, {kSigFloat, 0xFFFFFFFFu, "NA"},
        {kSigFloat0, FloatBits(2.5f), "3"}, {kSigFloat0, FloatBits(-2.5f), "-3"},
        {kSigFloat2, FloatBits(0.125f), "0.13"},
        {kSigTime, 1262304000u + 3661u, "01:01:01"},
        {kSigDate, 1262304000u + 3661u, "2010-01-01"},
        {kSigDateTime, 1262304000u + 3661u, "2010-01-01 01:01:01"},
        {kSigMonthTime, 951782400u + 86399u, "02-29 23:59"},   /* 2000-02-29 */
        {kSigIp, 0xC0A80001u, "192.168.0.1"},
        {kSigRaw, 0x12345678u, ""},         {kSigStrength, 70, ""},
    };
    for (const FormatCase &c : kCases) {
        EXPECT_EQ(c.pszText, Format(c.u16Sig, &c.u32Value)) << std::hex << c.u16Sig << " " << c.u32Value;
    }
}

TEST_F(CfgItemsTest, TextValueStopsAtItsLengthOrTheBuffer)
{
    EXPECT_EQ("SITE", Format(kSigText, "SITE\0XYZ"));
    /* six bytes without terminator: the descriptor's length ends the text */
    const char acValue[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_EQ("ABCDEF", Format(kSigText, acValue));
    char szSmall[4];
    ASSERT_EQ(0, IvraGetCfgInstance()->ValueToText(kType, kSigText, 0, "SITE", szSmall, sizeof(szSmall)));
    EXPECT_STREQ("SIT", szSmall);
}

TEST_F(CfgItemsTest, ValueOfAKnownLengthIsReadNoFurther)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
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
        char szBuf[16] = "keep";
        const u16 u16Ret = pCfg->ValueToText(kType, c.u16Sig, 0, &u32Value, c.u16Len, szBuf, sizeof(szBuf));
        EXPECT_EQ(c.pszText, (u16Ret == 0) ? std::string(szBuf) : "<" + std::to_string(u16Ret) + ">")
            << std::hex << c.u16Sig << " " << c.u16Len;
        if (u16Ret != 0) {
            EXPECT_STREQ("keep", szBuf);
        }
    }
    char szBuf[16];
    ASSERT_EQ(0, pCfg->ValueToText(kType, kSigText, 0, "SITE0001", 3, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("SIT", szBuf) << "a text ends at its length";
}

TEST_F(CfgItemsTest, FormatRefusesWithoutTouchingTheBuffer)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const u32 u32Value = 5;
    char szBuf[8] = "keep";
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, nullptr, szBuf, sizeof(szBuf)));
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, &u32Value, nullptr, 8));
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigU32, 0, &u32Value, szBuf, 0));
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigInner, 0, &u32Value, szBuf, sizeof(szBuf))) << "ids 0x4000..0x4FFF";
    const u32 u32Unlisted = 2;
    EXPECT_EQ(1, pCfg->ValueToText(kType, kSigEnum, 0, &u32Unlisted, szBuf, sizeof(szBuf)))
        << "an enumeration value without text";
    EXPECT_STREQ("keep", szBuf);
    EXPECT_EQ(0, pCfg->ValueToText(kType, 0x1FFF, 0, &u32Value, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("", szBuf) << "an unknown signal has no type: an empty text";
}

TEST_F(CfgItemsTest, EnumerationTextsInTheLanguageElseEnglish)
{
    const u32 u32On = 1, u32Auto = 7;
    EXPECT_EQ("Ein", Format(kSigEnum, &u32On, 7));
    EXPECT_EQ("On", Format(kSigEnum, &u32On, 3));
    EXPECT_EQ("Auto", Format(kSigEnum, &u32Auto, 7));
}

TEST_F(CfgItemsTest, EnumListInMapOrderUpToTheCapacity)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(3, pCfg->GetEnumCount(kType, kSigEnum));
    EXPECT_EQ(0, pCfg->GetEnumCount(kType, kSigU32));
    CfgEnumEntry astList[4] = {};
    ASSERT_EQ(3, pCfg->GetEnumList(kType, kSigEnum, 7, astList, 4));
    const CfgEnumEntry kExpected[] = {{0, "Aus"}, {1, "Ein"}, {7, "Auto"}};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(kExpected[i].u32Value, astList[i].u32Value) << i;
        EXPECT_STREQ(kExpected[i].pszText, astList[i].pszText) << i;
    }
    CfgEnumEntry astOne[2] = {{99, "untouched"}, {99, "untouched"}};
    EXPECT_EQ(3, pCfg->GetEnumList(kType, kSigEnum, 0, astOne, 1)) << "the count whatever the capacity";
    EXPECT_EQ(0u, astOne[0].u32Value);
    EXPECT_STREQ("Off", astOne[0].pszText);
    EXPECT_EQ(99u, astOne[1].u32Value) << "nothing beyond the capacity";
    EXPECT_EQ(0, pCfg->GetEnumList(kType, kSigU32, 0, astList, 4));
}

TEST_F(CfgItemsTest, EnumMapNamingATextBeyondTheTableHasNoText)
{
    static const char *const kTexts[CFG_LANGUAGES] = {NINE("Only")};
    static const CfgItemDesc kBad[] = {
        {0x1101, kNames, nullptr, kTexts, "[ID0=0]/[ID9=1]", 0, nullptr, nullptr, CFG_TYPE_ENUM}};
    static const CfgItemGroup kBadGroup = {{0x8078, 9}, nullptr, 1, kBad};
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kBadGroup));
    CfgEnumEntry astList[2] = {};
    ASSERT_EQ(2, pCfg->GetEnumList(0x8078, 0x1101, 0, astList, 2));
    EXPECT_STREQ("Only", astList[0].pszText);
    EXPECT_EQ(nullptr, astList[1].pszText) << "text 9 lies beyond the one-value table";
    const u32 u32One = 1;
    char szBuf[8] = "keep";
    EXPECT_EQ(1, pCfg->ValueToText(0x8078, 0x1101, 0, &u32One, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("keep", szBuf);
}

struct LimitCase {
    u16 u16Sig;
    bool bMax;
    u16 u16Copied;   /* bytes copied; 0: nothing */
    u32 u32Value;
};

TEST_F(CfgItemsTest, LimitsAreCopiedByTheSizeOfTheirType)
{
    static const u32 kBig = 0x11223344u;
    static const u8 kU8Max = 0xAB;
    static const s16 kS16Min = -300;
    static const CfgItemDesc kOwn[] = {
        {0x1201, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U8, 0, 0.0f, &kBig, &kU8Max},
        {0x1202, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S16, 0, 0.0f, &kS16Min, &kBig},
        {0x1203, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0, 0.0f, &kBig, &kBig},
    };
    static const CfgItemGroup kOwnGroup = {{kType, 9}, nullptr, 3, kOwn};
    ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kOwnGroup));
    const LimitCase kCases[] = {
        {0x1201, false, 1, 0x44}, {0x1201, true, 1, 0xAB},
        {0x1202, false, 2, 0xFED4}, {0x1202, true, 2, 0x3344},
        {0x1203, false, 4, kBig},
        {kSigU32, true, 4, kU32Max}, {kSigU32, false, 4, kU32Min},          /* sampled descriptor */
        {kSigSetFloat, true, 4, FloatBits(kFloatMax)},                       /* setting descriptor */
        {kSigSetU32, false, 4, kU32Min}, {kSigSetU32, true, 0, 0},           /* no fixed upper limit */
        {kSigText, true, 2, kTextMax}, {kSigText, false, 0, 0},              /* a text has no lower limit */
        {kSigEnum, true, 0, 0},                                              /* no limits listed */
        {0x1FFF, true, 0, 0},                                                /* unknown */
    };
    for (const LimitCase &c : kCases) {
        u8 au8Out[6];
        memset(au8Out, 0xEE, sizeof(au8Out));
        CIvraCfg *pCfg = IvraGetCfgInstance();
        const u16 u16Ret = c.bMax ? pCfg->GetMaxValue(kType, c.u16Sig, au8Out, sizeof(au8Out))
                                  : pCfg->GetMinValue(kType, c.u16Sig, au8Out, sizeof(au8Out));
        EXPECT_EQ(c.u16Copied == 0 ? 1 : 0, u16Ret) << std::hex << c.u16Sig;
        u32 u32Got = 0;
        memcpy(&u32Got, au8Out, c.u16Copied);
        EXPECT_EQ(c.u32Value, u32Got) << std::hex << c.u16Sig;
        for (u16 i = c.u16Copied; i < sizeof(au8Out); ++i) {
            EXPECT_EQ(0xEE, au8Out[i]) << std::hex << c.u16Sig << " byte " << i << " written";
        }
    }
    u8 au8Three[3];
    EXPECT_EQ(1, IvraGetCfgInstance()->GetMaxValue(kType, kSigU32, au8Three, sizeof(au8Three)))
        << "a buffer too small for the value";
}

TEST_F(CfgItemsTest, LimitTextsAndFormulas)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    char szBuf[16] = "keep";
    ASSERT_EQ(0, pCfg->GetMinText(kType, kSigSetFloat, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("42.3", szBuf) << "one decimal, rounded half away from zero";
    ASSERT_EQ(0, pCfg->GetMaxText(kType, kSigU32, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("5000", szBuf);
    strcpy(szBuf, "keep");
    EXPECT_EQ(1, pCfg->GetMaxText(kType, kSigSetU32, szBuf, sizeof(szBuf))) << "the upper limit is computed";
    EXPECT_EQ(1, pCfg->GetMaxText(kType, kSigEnum, szBuf, sizeof(szBuf)));
    EXPECT_EQ(1, pCfg->GetMinText(kType, 0x1FFF, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("keep", szBuf);
    EXPECT_STREQ("SI3", pCfg->GetMaxExpression(kType, kSigSetU32));
    EXPECT_STREQ("SI2", pCfg->GetMinExpression(kType, kSigSetU32));
    EXPECT_EQ(nullptr, pCfg->GetMaxExpression(kType, kSigSetFloat)) << "a fixed limit";
    EXPECT_EQ(nullptr, pCfg->GetMinExpression(kType, kSigU32)) << "a sampled signal";
}

TEST_F(CfgItemsTest, DataTypeDecimalsAndScale)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(CFG_TYPE_FLOAT, pCfg->GetDataType(kType, kSigSetFloat)) << "from the descriptor";
    EXPECT_EQ(CFG_TYPE_ENUM, pCfg->GetDataType(kType, kSigEnum)) << "the item's own";
    EXPECT_EQ(2, pCfg->GetDecimals(kType, kSigFloat2));
    EXPECT_FLOAT_EQ(0.01f, pCfg->GetScale(kType, kSigFloat2));
    EXPECT_FLOAT_EQ(1.0f, pCfg->GetScale(kType, kSigFloat0));
    EXPECT_FLOAT_EQ(0.5f, pCfg->GetScale(kType, kSigSetU32)) << "the item's step";
    EXPECT_FLOAT_EQ(0.0f, pCfg->GetScale(kType, 0x1FFF));
}

/* ---- names ---- */

constexpr u16 kNameType = 0x8001;
const char *const kShort[CFG_LANGUAGES] = {"Volt", nullptr, "Napr", "x", "x", "x", "x", "x", "x"};
const char *const kLong[CFG_LANGUAGES] = {"Voltage", nullptr, nullptr, "x", "x", "x", "x", "x", "x"};
const char *const kUnits[CFG_LANGUAGES] = {"V", nullptr, "B", "x", "x", "x", "x", "x", "x"};
const char *const kAlarmShort[CFG_LANGUAGES] = {NINE("Hi Volt")};
const char *const kAlarmLong[CFG_LANGUAGES] = {NINE("High Voltage")};
const char *const kTypeNames[CFG_LANGUAGES] = {NINE("Power System")};
const CfgItemDesc kNameItems[] = {
    {0x1101, kShort, kLong, nullptr, nullptr, 0, kUnits, "EQSI1 1"},
    {0x1102, kShort, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};
const CfgItemDesc kNameAlarms[] = {{0x0077, kAlarmShort, kAlarmLong}};
const CfgItemGroup kNameGroup = {{kNameType, 9}, kTypeNames, 2, kNameItems, 1, kNameAlarms};

const u8 *ProductHook(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId)
{
    static const u8 kText[] = "Hooked";
    /* names every equipment but number 2, even the "no equipment" id */
    return (u16EquipTypeId == kNameType && u16EquipId != 2 && (u16SigId == 0x1101 || u16SigId == 0x0077)) ? kText
                                                                                                          : nullptr;
}

TEST_F(CfgItemsTest, NamesComeFromTheHookThenTheOverrideThenTheItem)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kNameGroup));
    EXPECT_STREQ("Volt", pCfg->GetSigShortName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Voltage", pCfg->GetSigName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Napr", pCfg->GetSigName(kNameType, 1, 0x1101, 2)) << "no long name: the short one";
    EXPECT_STREQ("Volt", pCfg->GetSigName(kNameType, 1, 0x1102, 0));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x1101, 1)) << "no text in that language";
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x1101, CFG_LANGUAGES));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x1103, 0));
    EXPECT_STREQ("Hi Volt", pCfg->GetAlarmShortName(kNameType, 1, 0x0077, 0));
    EXPECT_STREQ("High Voltage", pCfg->GetAlarmName(kNameType, 1, 0x0077, 0));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(kNameType, 1, 0x0077, 0)) << "alarms and signals apart";

    static const char *const kOverShort[CFG_LANGUAGES] = {NINE("Bus Volt")};
    const CfgNameKey stSig = {kNameType, 0xFFFF, 0x1101};
    const CfgNameKey stAlarm = {kNameType, 0xFFFF, 0x0077};
    ASSERT_EQ(0, pCfg->SetSigNameOverride(&stSig, 0, kOverShort));
    ASSERT_EQ(0, pCfg->SetAlarmNameOverride(&stAlarm, 0, kOverShort));
    EXPECT_STREQ("Bus Volt", pCfg->GetSigShortName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Voltage", pCfg->GetSigName(kNameType, 1, 0x1101, 0)) << "only the short form is overridden";
    EXPECT_STREQ("Bus Volt", pCfg->GetAlarmShortName(kNameType, 1, 0x0077, 0));

    IvraCfgHook apfnHooks[IVRA_CFG_HOOK_COUNT] = {ProductHook, ProductHook, ProductHook, ProductHook, ProductHook};
    ASSERT_EQ(0, pCfg->SetProductHooks(apfnHooks));
    EXPECT_STREQ("Hooked", pCfg->GetSigShortName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Hooked", pCfg->GetSigName(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Hooked", pCfg->GetAlarmShortName(kNameType, 1, 0x0077, 0));
    EXPECT_STREQ("Hooked", pCfg->GetSigUnit(kNameType, 1, 0x1101, 0));
    EXPECT_STREQ("Bus Volt", pCfg->GetSigShortName(kNameType, 0xFFFF, 0x1101, 0)) << "no hook without an equipment";
    EXPECT_STREQ("Bus Volt", pCfg->GetAlarmShortName(kNameType, 2, 0x0077, 0)) << "the hook declines";
    EXPECT_STREQ("V", pCfg->GetSigUnit(kNameType, 0xFFFF, 0x1101, 0));
}

TEST_F(CfgItemsTest, UnitsConditionsAndTypeNames)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kNameGroup));
    EXPECT_STREQ("B", pCfg->GetSigUnit(kNameType, 1, 0x1101, 2));
    EXPECT_STREQ("V", pCfg->GetSigUnit(kNameType, 1, 0x1101, 1)) << "a language without unit shows English";
    EXPECT_EQ(nullptr, pCfg->GetSigUnit(kNameType, 1, 0x1102, 0));
    EXPECT_STREQ("EQSI1 1", pCfg->GetDisplayCondition(kNameType, 0x1101));
    EXPECT_EQ(nullptr, pCfg->GetDisplayCondition(kNameType, 0x1102));

    static const char *const kRect[CFG_LANGUAGES] = {NINE("Rectifier")};
    static const CfgTypeName kTable[] = {{0x8002, kRect}, {0x8001, kRect}};
    ASSERT_EQ(0, pCfg->SetTypeNames(kTable, 2));
    EXPECT_STREQ("Power System", pCfg->GetEquipTypeNameByTypeId(kNameType, 8)) << "the item group names its type first";
    EXPECT_STREQ("Rectifier", pCfg->GetEquipTypeNameByTypeId(0x8002, 0));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(0x8002, CFG_LANGUAGES));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(0x8099, 0));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(kType, 0)) << "a group without type names, a type not in the table";
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(0x8002, 1, 0x1101, 0)) << "a type without items has no names";
}

TEST_F(CfgItemsTest, EquipTypeOfAnIdAndNumberedTypes)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterItem(&kNameGroup));
    EXPECT_EQ(kNameType, pCfg->FindAlarmEquipType(0x0077)) << "the type whose alarms list it";
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(0x1101)) << "a signal id is no alarm";
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(kSigEnum));
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(0x1FFF));
    static const u16 kNumbered[] = {0x8002};
    EXPECT_EQ(0, pCfg->IsNumberedType(0x8002));
    ASSERT_EQ(0, pCfg->SetNumberedTypes(kNumbered, 1));
    EXPECT_EQ(1, pCfg->IsNumberedType(0x8002));
    EXPECT_EQ(0, pCfg->IsNumberedType(0x8001));
}

/* ---- dry contacts and time zones ---- */

TEST_F(CfgItemsTest, TimeZoneTexts)
{
    static const char *const kLongNames[CFG_LANGUAGES] = {"Berlin", "Bolin", "Berlin", "Berlin", "Berlin", "Berlin", "Berlin", "Berlin", "Berlin"};
    static const char *const kShortNames[CFG_LANGUAGES] = {NINE("BER")};
    static const TimeZoneItem kZones[] = {
        {100, 52, 1, kLongNames, kShortNames, "UTC +01:00", nullptr},
        {7, 48, 0, kShortNames, kShortNames, "UTC +00:00", nullptr},
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(nullptr, pCfg->GetTimeZoneName(100, 0));
    pCfg->SetTimeZoneTable(kZones, 2);
    EXPECT_EQ(2, pCfg->GetTimeZoneCount());
    EXPECT_EQ(1, pCfg->GetTimeZoneDstFlag(100));
    EXPECT_EQ(0, pCfg->GetTimeZoneDstFlag(7));
    EXPECT_EQ(0, pCfg->GetTimeZoneDstFlag(99));
    EXPECT_STREQ("Bolin", pCfg->GetTimeZoneName(100, 1));
    EXPECT_STREQ("BER", pCfg->GetTimeZoneShortName(100, 1));
    EXPECT_EQ(nullptr, pCfg->GetTimeZoneName(100, CFG_LANGUAGES));
    EXPECT_STREQ("UTC +01:00", pCfg->GetTimeZoneOffsetText(100));
    EXPECT_EQ(nullptr, pCfg->GetTimeZoneOffsetText(99));
}

}  // namespace
