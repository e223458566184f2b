/* The SSU helpers without a bus: slots, identity texts, PV-array timing and the status debounce. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ssu_public.h"

namespace {

TEST(SsuPublic, SlotFromHardwareAddress)
{
    struct Case {
        u8 u8High;
        u8 u8Low;
        u16 u16Slot;
    };
    const Case kCases[] = {
        {0, 0, 1}, {1, 2, 7}, {2, 0, 9}, {1, 3, 8}, {0, 7, 8},
        {63, 0, 253},    /* 4 x 63 = 252 */
        {64, 0, 1},      /* 4 x 64 = 256 keeps 0 in 8 bits */
        {63, 3, 0},      /* 252 + 3 + 1 = 256 wraps to 0 */
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.u16Slot, Ssu_SlotFromHwAddr(static_cast<u16>((c.u8High << 8) | c.u8Low)))
            << int(c.u8High) << ":" << int(c.u8Low);
    }
}

TEST(SsuPublic, SerialTailFromIdentityWord)
{
    struct Case {
        u32 u32Word;
        const char *pszTail;
    };
    const Case kCases[] = {
        {(9u << 22) | (3u << 18) | 42u, "93000042"},
        {(24u << 22) | (11u << 18) | 1235u, "OB001235"},       /* 24 + 55 'O', 11 + 55 'B' */
        {(10u << 22) | (15u << 18) | 262143u, "AF262143"},     /* the largest number of 18 bits */
        {(63u << 22), "v0000000"},                             /* 63 + 55 */
    };
    for (const Case &c : kCases) {
        u8 au8Serial[SSU_SERIAL_LEN] = {};
        memset(au8Serial, 'x', sizeof(au8Serial));
        Ssu_SerialTail(c.u32Word, au8Serial);
        EXPECT_EQ(std::string(12, 'x'), std::string(reinterpret_cast<char *>(au8Serial), 12));
        EXPECT_EQ(c.pszTail, std::string(reinterpret_cast<char *>(au8Serial) + 12, 8)) << std::hex << c.u32Word;
    }
}

TEST(SsuPublic, SerialPartsAreLettersAndDigitsOnly)
{
    EXPECT_TRUE(Ssu_SerialPartOk(reinterpret_cast<const u8 *>("aZ09Qx")));
    for (const char *psz : {"AB CDE", "ABCDE-", "\0BCDEF", "ABC\xC3" "EF", "ABCDE_"}) {
        EXPECT_FALSE(Ssu_SerialPartOk(reinterpret_cast<const u8 *>(psz))) << psz;
    }
}

TEST(SsuPublic, VersionTexts)
{
    u8 au8[5] = {};
    Ssu_SwVersionText(1, 7, au8);
    EXPECT_EQ(0, memcmp("V107", au8, 5));
    Ssu_SwVersionText(2, 35, au8);
    EXPECT_EQ(0, memcmp("V235", au8, 5));
    struct Case {
        u8 u8Hw;
        char cLetter;
    };
    for (const Case &c : {Case{1, 'A'}, Case{2, 'B'}, Case{26, 'Z'}, Case{0, 'A'}, Case{27, 'A'}, Case{200, 'A'}}) {
        memset(au8, 0x55, sizeof(au8));
        Ssu_HwVersionText(c.u8Hw, au8);
        EXPECT_EQ(c.cLetter, static_cast<char>(au8[0])) << int(c.u8Hw);
        EXPECT_EQ(0, au8[1] | au8[2] | au8[3] | au8[4]);
    }
}

TEST(SsuPublic, PvArrayFaultTiming)
{
    /* a day below 20 V raises the fault, five minutes above 50 V clear it, 20..50 V holds */
    struct Step {
        bool bValid;
        float fVolt;
        float fElapsed;
        u32 u32Fault;   /* expected after the step */
    };
    const Step kSteps[] = {
        {true, 10.0f, 0.0f, 0},       {true, 10.0f, 86400.0f, 0},   /* exactly a day: not yet */
        {true, 10.0f, 1.5f, 1},       {true, 30.0f, 100000.0f, 1},  /* 30 V: nothing changes */
        {true, 60.0f, 299.0f, 1},     {true, 30.0f, 10.0f, 1},      /* 30 V keeps the high time */
        {true, 60.0f, 1.5f, 0},       {true, 19.9f, 50000.0f, 0},
        {false, 0.0f, 50000.0f, 0},   /* invalid: both times restart */
        {true, 19.9f, 50000.0f, 0},   {true, 19.9f, 36401.0f, 1},
        {true, 50.0f, 1000.0f, 1},    /* 50 V is not above 50 V */
        {true, 20.0f, 90000.0f, 1},
    };
    SsuPvTimes st = {0.0f, 0.0f};
    u32 u32Fault = 0;
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        const Step &s = kSteps[i];
        u32Fault = Ssu_PvStep(&st, s.bValid, s.fVolt, s.fElapsed, u32Fault);
        EXPECT_EQ(s.u32Fault, u32Fault) << "step " << i;
    }
}

TEST(SsuPublic, StatusBitTakesThreeEqualAnswers)
{
    struct Step {
        u32 u32Bit;
        u32 u32Signal;   /* expected after the answer */
        bool bChanged;
    };
    const Step kSteps[] = {
        {1, 0, false}, {1, 0, false}, {0, 0, false},   /* one differing answer restarts the count */
        {1, 0, false}, {1, 0, false}, {1, 1, true},  {1, 1, false},
        {0, 1, false}, {0, 1, false}, {0, 0, true},
        {1, 0, false},                                 /* right after a change: three answers again */
        {1, 0, false}, {1, 1, true},  {0, 1, false}, {0, 1, false}, {0, 0, true}, {0, 0, false},
    };
    u8 u8Count = 0;
    u32 u32Signal = 0;
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        bool bChanged = false;
        u32Signal = Ssu_Debounce(&u8Count, u32Signal, kSteps[i].u32Bit, &bChanged);
        EXPECT_EQ(kSteps[i].u32Signal, u32Signal) << "answer " << i;
        EXPECT_EQ(kSteps[i].bChanged, bChanged) << "answer " << i;
        EXPECT_LE(u8Count, 3u);
    }
}

}  // namespace
