/*
 * The product's SNMP numbering of 22 signals, every row in its three
 * modes, also where the set form is not the inverse of the read form, and
 * the rounding of scaled floats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ivra_cfg.h"
#include "snmp_signal_differ.h"

namespace differtest {

constexpr u32 kRead = SNMP_DIFFER_TO_SNMP;
constexpr u32 kSet = SNMP_DIFFER_TO_SIGNAL;
constexpr u32 kRange = SNMP_DIFFER_RANGE;

struct Case {
    u16 u16Type;
    u16 u16Sig;
    u32 u32Mode;
    s32 s32In;
    s32 s32Out;
};

/* Minutes of a float battery signal with one decimal, and of a u32 rectifier signal. */
#define NINE(text) text, text, text, text, text, text, text, text, text
const char *const kNames[CFG_LANGUAGES] = {NINE("Minutes")};
const CfgSampleItem kBattItems[] = {{0x1054, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kNames, nullptr, nullptr, nullptr}};
const CfgSampleItem kRectItems[] = {{0x1013, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kNames, nullptr, nullptr, nullptr}};
const CfgTypeRecord kBattGroup = {0x8004, 9, nullptr, nullptr, 1, kBattItems};
const CfgTypeRecord kRectGroup = {0x8002, 9, nullptr, nullptr, 1, kRectItems};

class SnmpDifferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0, CIvraCfgModule::GetInstance()->RegisterItem(&kBattGroup));
        ASSERT_EQ(0, CIvraCfgModule::GetInstance()->RegisterItem(&kRectGroup));
    }
    void TearDown() override { CIvraCfgModule::GetInstance()->ResetForTest(); }
    static s32 Run(u16 u16Type, u16 u16Sig, u32 u32Mode, s32 s32In, u16 *pu16Ret = nullptr)
    {
        CSnmpAgentSignalDiffer differ;
        s32 s32Value = s32In;
        const u16 u16Ret = differ.Convert(u32Mode, SnmpSigDesc{u16Type, 1, u16Sig}, &s32Value);
        if (pu16Ret != nullptr) {
            *pu16Ret = u16Ret;
        }
        return s32Value;
    }
};

TEST_F(SnmpDifferTest, EveryRowInEveryMode)
{
    const Case kCases[] = {
        /* tens: 25 reads as 250, 250 is set as 25, a set of 250 is checked as (250 - 1) / 10 */
        {0x8005, 0x1006, kRead, 25, 250}, {0x8005, 0x1006, kSet, 250, 25}, {0x8005, 0x1006, kRange, 249, 24},
        {0x8002, 0x1015, kRead, 7, 70}, {0x8002, 0x1015, kSet, 79, 7}, {0x8002, 0x1015, kRange, 79, 7},
        /* map A {1, 255}, {2, 2}, {3, 1} */
        {0x8004, 0x2044, kRead, 1, 255}, {0x8004, 0x2044, kRead, 2, 2}, {0x8004, 0x2044, kRead, 3, 1},
        {0x8004, 0x2044, kRead, 4, 4}, {0x8004, 0x2044, kRead, 0, 0},
        {0x8004, 0x2044, kSet, 255, 0}, {0x8004, 0x2044, kSet, 2, 0}, {0x8004, 0x2044, kSet, 1, 1},
        {0x8004, 0x2044, kSet, 0, 2}, {0x8004, 0x2044, kSet, 3, 3},
        {0x8004, 0x2044, kRange, 254, 1}, {0x8004, 0x2044, kRange, 2, 1}, {0x8004, 0x2044, kRange, 1, 2},
        {0x8004, 0x2044, kRange, 0, 3}, {0x8004, 0x2044, kRange, 5, 5},
        /* map K {3, 1}, {1, 255}, {2, 0} */
        {0x8004, 0x2017, kRead, 1, 3}, {0x8004, 0x2017, kRead, 2, 1}, {0x8004, 0x2017, kRead, 3, 2},
        {0x8004, 0x2017, kSet, 0, 1}, {0x8004, 0x2017, kSet, 1, 255}, {0x8004, 0x2017, kSet, 2, 0},
        {0x8004, 0x2017, kRange, 0, 2}, {0x8004, 0x2017, kRange, 1, 256}, {0x8004, 0x2017, kRange, 2, 1},
        {0x8004, 0x2017, kRange, 3, 3},
        /* map B {2, 1}, {1, 0}: 1 reads 2 and 2 reads 1; sets 0 -> 1, 1 -> 0; checks 0 -> 2, 1 -> 1 */
        {0x8001, 0x2102, kRead, 1, 2}, {0x8001, 0x2102, kRead, 2, 1}, {0x8001, 0x2102, kRead, 3, 3},
        {0x8001, 0x2102, kSet, 0, 1}, {0x8001, 0x2102, kSet, 1, 0}, {0x8001, 0x2102, kSet, 2, 2},
        {0x8001, 0x2102, kRange, 0, 2}, {0x8001, 0x2102, kRange, 1, 1},
        {0x8001, 0x2152, kRead, 1, 2}, {0x8004, 0x202E, kSet, 1, 0}, {0x8001, 0x2101, kRange, 0, 2},
        /* map D 3, 1, 2: reads only */
        {0x800E, 0x1102, kRead, 1, 3}, {0x800E, 0x1102, kRead, 2, 1}, {0x800E, 0x1102, kRead, 3, 2},
        {0x800E, 0x1102, kRead, 4, 4}, {0x800E, 0x1102, kSet, 2, 2}, {0x800E, 0x1102, kRange, 2, 2},
        /* shift down: reads one lower, sets one higher (255 as 0), checks two higher */
        {0x8001, 0x2015, kRead, 3, 2}, {0x8001, 0x2015, kSet, 2, 3}, {0x8001, 0x2015, kSet, 255, 0},
        {0x8001, 0x2015, kRange, 5, 7},
        {0x8001, 0x2016, kRead, 1, 0}, {0x8001, 0x2017, kRead, 1, 0}, {0x8001, 0x2018, kRead, 1, 0},
        {0x8001, 0x2019, kRead, 1, 0}, {0x8001, 0x201A, kRead, 1, 0}, {0x8001, 0x2417, kRead, 1, 0},
        {0x8001, 0x2253, kRead, 1, 0}, {0x8001, 0x2255, kSet, 0, 1},
        /* shift up: reads one higher, sets 255 as 1, else unchanged */
        {0x8001, 0x2149, kRead, 1, 2}, {0x8001, 0x2149, kSet, 255, 1}, {0x8001, 0x2149, kSet, 4, 4},
        {0x8001, 0x2149, kRange, 4, 4}, {0x8001, 0x2166, kRead, 0, 1},
        /* minutes of a u32: v / 60 on sets and checks; reads v x 60 */
        {0x8002, 0x1013, kRead, 2, 120}, {0x8002, 0x1013, kSet, 121, 2}, {0x8002, 0x1013, kRange, 119, 1},
        /* minutes of a float with one decimal: a read of 25 (2.5) is 150 */
        {0x8004, 0x1054, kRead, 25, 150},
    };
    for (const Case &c : kCases) {
        u16 u16Ret = 9;
        EXPECT_EQ(c.s32Out, Run(c.u16Type, c.u16Sig, c.u32Mode, c.s32In, &u16Ret))
            << std::hex << "0x" << c.u16Type << "/0x" << c.u16Sig << std::dec << " mode " << c.u32Mode << " of "
            << c.s32In;
        EXPECT_EQ(0, u16Ret);
    }
}

TEST_F(SnmpDifferTest, AFloatsMinutesAreSetAsAFloat)
{
    /* 25 tenths of a signal value of 2.5: the float sent for 2.5 h is 2.5 / 60 */
    const float fIn = 2.5f;
    s32 s32Bits = 0;
    memcpy(&s32Bits, &fIn, sizeof(s32Bits));
    for (u32 u32Mode : {kSet, kRange}) {
        const s32 s32Out = Run(0x8004, 0x1054, u32Mode, s32Bits);
        float fOut = 0.0f;
        memcpy(&fOut, &s32Out, sizeof(fOut));
        EXPECT_FLOAT_EQ(25 * 0.1f / 60.0f, fOut) << "mode " << u32Mode;
    }
}

TEST_F(SnmpDifferTest, ASignalNotInTheTableIsLeftAlone)
{
    u16 u16Ret = 0;
    EXPECT_EQ(42, Run(0x8001, 0x2014, kRead, 42, &u16Ret));
    EXPECT_EQ(1, u16Ret);
    EXPECT_EQ(42, Run(0x8005, 0x1007, kSet, 42, &u16Ret)) << "another signal of a listed type";
    EXPECT_EQ(1, u16Ret);
    EXPECT_EQ(42, Run(0x8006, 0x1006, kSet, 42, &u16Ret)) << "a listed signal of another type";
    EXPECT_EQ(1, u16Ret);
    EXPECT_EQ(SNMP_INVALID_VALUE, Run(0x8005, 0x1006, kRead, SNMP_INVALID_VALUE, &u16Ret))
        << "an invalid value stays invalid";
    EXPECT_EQ(0, u16Ret);
}

TEST(SnmpScaleFloatTest, HalvesRoundAwayFromZero)
{
    const struct {
        float f;
        u8 u8Decimals;
        s32 s32Out;
    } kCases[] = {
        {2.25f, 1, 23},  {-2.25f, 1, -23}, {0.0f, 3, 0},     {53.5f, 0, 54},   {-53.5f, 0, -54},
        {0.04f, 1, 0},   {-0.04f, 1, 0},   {12.345f, 2, 1235}, {1.0f, 3, 1000},
        {std::numeric_limits<float>::quiet_NaN(), 1, SNMP_INVALID_VALUE},
        {3.0e9f, 0, SNMP_INVALID_VALUE}, {-3.0e9f, 0, SNMP_INVALID_VALUE},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(c.s32Out, ScaleFloat(c.f, c.u8Decimals)) << c.f << " with " << static_cast<int>(c.u8Decimals);
    }
}

}  // namespace differtest
