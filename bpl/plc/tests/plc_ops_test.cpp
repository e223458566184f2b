/* The logic operators and the delay history. */
#include <gtest/gtest.h>

#include <string.h>

#include "ivra_public.h"
#include "plc_ops.h"

namespace {

// Copies the bits instead of converting the number, because PlcValue carries a float as its 32-bit
// pattern: F(1.0f) is 0x3F800000, where a cast would give 1.
u32 F(float f)
{
    u32 u = 0;
    memcpy(&u, &f, 4);
    return u;
}

constexpr u32 kU16 = IVRA_TYPE_U16, kS16 = IVRA_TYPE_S16, kU32 = IVRA_TYPE_U32, kS32 = IVRA_TYPE_S32,
              kFlt = IVRA_TYPE_FLOAT, kEnum = 6;
constexpr PlcValue kInvalid = {kU32, 0xFFFFFFFFu};
// 0x55 is neither 0 nor 1, so a held result cannot be mistaken for a newly computed false or true.
constexpr PlcValue kPrev = {kU32, 0x55};  /* a held output shows as P unchanged */

struct OpCase {
    const char *pszName;
    u16 (*pfnOp)(const PlcOperands &, PlcValue *);
    PlcOperands stOps;
    PlcValue stWant;
};

TEST(PlcOps, OperatorTable)
{
    // Operands stand in the order A, B, hysteresis H, previous output P. GT goes on at A > B, off
    // at A + H < B, and holds between: with B 3 and H 1, A 5 gives 1, A 3 holds (4 is not below 3)
    // and A 1 gives 0. LT mirrors this around B + H. The invalid marker depends on the type:
    // 0xFFFF for U16, 0x7FFF for S16, all ones for U32, while an enum has none here.
    const OpCase cases[] = {
        {"GT float within the tie band holds", PlcOpGt, {{kFlt, F(10.0f)}, {kFlt, F(10.0003f)}, {kFlt, F(2.0f)}, kPrev}, kPrev},
        {"GT float above the band", PlcOpGt, {{kFlt, F(10.001f)}, {kFlt, F(10.0f)}, {kFlt, F(0)}, kPrev}, {kU32, 1}},
        {"GT float below with hysteresis", PlcOpGt, {{kFlt, F(9.0f)}, {kFlt, F(10.0f)}, {kFlt, F(0.5f)}, kPrev}, {kU32, 0}},
        {"GT int 5 > 3", PlcOpGt, {{kS32, 5}, {kS32, 3}, {kS32, 1}, kPrev}, {kU32, 1}},
        {"GT int 3, S 4 holds", PlcOpGt, {{kS32, 3}, {kS32, 3}, {kS32, 1}, {kU32, 1}}, {kU32, 1}},
        {"GT int 1, S 2 < 3", PlcOpGt, {{kS32, 1}, {kS32, 3}, {kS32, 1}, {kU32, 1}}, {kU32, 0}},
        {"GT signed negative", PlcOpGt, {{kS32, static_cast<u32>(-2)}, {kS32, static_cast<u32>(-5)}, {kS32, 0}, kPrev}, {kU32, 1}},
        {"GT int16 -1 against uint32 counts as 0", PlcOpGt, {{kS16, 0xFFFF}, {kU32, 0}, {kU32, 0}, kPrev}, kPrev},
        {"GT invalid A", PlcOpGt, {{kU32, 0xFFFFFFFF}, {kU32, 1}, {kS32, 0}, kPrev}, kInvalid},
        {"LT uint16 marker invalid", PlcOpLt, {{kU16, 0xFFFF}, {kU32, 3}, {kS32, 0}, kPrev}, kInvalid},
        {"LT below", PlcOpLt, {{kS32, 1}, {kS32, 3}, {kS32, 1}, kPrev}, {kU32, 1}},
        {"LT above B + H", PlcOpLt, {{kS32, 5}, {kS32, 3}, {kS32, 1}, kPrev}, {kU32, 0}},
        {"LT within hysteresis holds", PlcOpLt, {{kS32, 4}, {kS32, 3}, {kS32, 1}, kPrev}, kPrev},
        {"OR A invalid, B 7", PlcOpOr, {kInvalid, {kU32, 7}, {kS32, 0}, kPrev}, {kU32, 1}},
        {"OR both invalid", PlcOpOr, {kInvalid, {kU16, 0xFFFF}, {kS32, 0}, kPrev}, kInvalid},
        {"OR both false", PlcOpOr, {{kU32, 0}, {kFlt, F(0.00005f)}, {kS32, 0}, kPrev}, {kU32, 0}},
        {"NOT float 0.00001 has bits", PlcOpNot, {kInvalid, {kFlt, F(0.00001f)}, {kS32, 0}, kPrev}, {kU32, 0}},
        {"NOT zero", PlcOpNot, {kInvalid, {kU32, 0}, {kS32, 0}, kPrev}, {kU32, 1}},
        {"AND enum 0xFFFFFFFF counts valid and true", PlcOpAnd, {{kEnum, 0xFFFFFFFF}, {kU32, 1}, {kS32, 0}, kPrev}, {kU32, 1}},
        {"AND float truth floor", PlcOpAnd, {{kFlt, F(0.00009f)}, {kU32, 1}, {kS32, 0}, kPrev}, {kU32, 0}},
        {"AND one invalid", PlcOpAnd, {{kS16, 0x7FFF}, {kU32, 1}, {kS32, 0}, kPrev}, kInvalid},
    };
    for (const OpCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        // No row expects the value 99, so an operator that reports success without writing its
        // result fails the row.
        PlcValue stR = {99, 99};
        // Invalid input still returns status 0; the invalidity travels in the result value.
        ASSERT_EQ(0u, c.pfnOp(c.stOps, &stR));
        EXPECT_EQ(c.stWant.u32Type, stR.u32Type);
        EXPECT_EQ(c.stWant.u32Value, stR.u32Value);
    }
}

// Both operands share type 15, which the comparison cannot handle, so the call itself returns 1
// instead of giving an invalid value.
TEST(PlcOps, CommonTypeOutsideTheNumbersFails)
{
    PlcValue stR{};
    EXPECT_EQ(1u, PlcOpGt({{15, 1}, {15, 2}, {kS32, 0}, kPrev}, &stR));
}

/* One DELAY evaluation at a tick. */
PlcValue Delay(PlcDelay **ppDelay, u32 u32Tick, PlcValue stA, PlcValue stB, u8 u8Dec = 0)
{
    PlcValue stR{};
    // Each call both offers A to the history and reads the delayed value. EXPECT is needed here
    // because gtest's ASSERT macros work only in functions returning void.
    EXPECT_EQ(0u, PlcOpDelay({stA, stB, {kS32, 0}, kPrev}, ppDelay, u32Tick, u8Dec, &stR));
    return stR;
}

TEST(PlcDelayOp, TenSecondsLate)
{
    PlcDelay *pDelay = nullptr;
    for (u32 t = 80; t < 100; ++t) {
        (void)Delay(&pDelay, t, {kS32, 1}, {kS32, 10});
    }
    // The input is already 2, but ten seconds back it was still 1: tick 109 looks at tick 99. Tick
    // 110 is the first to reach tick 100.
    for (u32 t = 100; t < 110; ++t) {
        EXPECT_EQ(1u, Delay(&pDelay, t, {kS32, 2}, {kS32, 10}).u32Value) << t;
    }
    EXPECT_EQ(2u, Delay(&pDelay, 110, {kS32, 2}, {kS32, 10}).u32Value);
    PlcFreeDelay(pDelay);
}

TEST(PlcDelayOp, RightAfterStartStaysInvalid)
{
    PlcDelay *pDelay = nullptr;
    // Tick 5 minus ten seconds lies before any sample. The marker takes A's type, hence 0xFFFF and
    // not a 32-bit one.
    const PlcValue stR = Delay(&pDelay, 5, {kU16, 3}, {kS32, 10});
    EXPECT_EQ(kU16, stR.u32Type);
    EXPECT_EQ(0xFFFFu, stR.u32Value);
    PlcFreeDelay(pDelay);
}

TEST(PlcDelayOp, FloatDelayInputIsItsBitPattern)
{
    /* 1.4e-44f has the bits 10: ten seconds */
    u32 u32Ten = 10;
    float fTen = 0;
    memcpy(&fTen, &u32Ten, 4);
    PlcDelay *pDelay = nullptr;
    (void)Delay(&pDelay, 100, {kS32, 1}, {kFlt, F(fTen)});
    // Tick 99 has no sample, so the S32 marker comes back. Taken as a number, 1.4e-44 would mean
    // no delay and give 1 already.
    EXPECT_EQ(0x7FFFFFFFu, Delay(&pDelay, 109, {kS32, 1}, {kFlt, F(fTen)}).u32Value);
    EXPECT_EQ(1u, Delay(&pDelay, 110, {kS32, 1}, {kFlt, F(fTen)}).u32Value);
    PlcFreeDelay(pDelay);
}

TEST(PlcDelayOp, FloatStepFollowsDecimals)
{
    PlcDelay *pDelay = nullptr;
    (void)Delay(&pDelay, 1, {kFlt, F(1.0f)}, {kU32, 0}, 1);
    (void)Delay(&pDelay, 2, {kFlt, F(1.005f)}, {kU32, 0}, 1);  /* below 0.01: not recorded */
    EXPECT_EQ(1u, pDelay->u16Count);
    // With delay 0 the newest recorded sample is returned, so the output stays 1.0 and does not
    // follow the input 1.006.
    EXPECT_EQ(F(1.0f), Delay(&pDelay, 3, {kFlt, F(1.006f)}, {kU32, 0}, 1).u32Value);
    (void)Delay(&pDelay, 4, {kFlt, F(1.02f)}, {kU32, 0}, 1);
    EXPECT_EQ(2u, pDelay->u16Count);
    PlcFreeDelay(pDelay);
}

TEST(PlcDelayHistory, OldSampleSurvivesThePrune)
{
    PlcDelay *pDelay = PlcDelayCreate();
    ASSERT_EQ(0u, PlcDelayAdd(pDelay, 10, 7));
    ASSERT_EQ(0u, PlcDelayAdd(pDelay, 3000, 8));
    EXPECT_EQ(2u, pDelay->u16Count);
    u32 u32V = 0;
    // Looks for the newest sample not later than 3000 - 100 = 2900, which is the one of tick 10.
    ASSERT_TRUE(PlcDelayRead(pDelay, 3000, 100, &u32V));
    EXPECT_EQ(7u, u32V);
    /* now both are older than the window: the newer of them stays */
    ASSERT_EQ(0u, PlcDelayAdd(pDelay, 5000, 9));
    EXPECT_EQ(2u, pDelay->u16Count);
    // Tick 4999 falls back on the sample of 3000; the one of tick 10 was dropped by the last add.
    ASSERT_TRUE(PlcDelayRead(pDelay, 5000, 1, &u32V));
    EXPECT_EQ(8u, u32V);
    // More seconds back than the clock has run: there is no such moment to read.
    EXPECT_FALSE(PlcDelayRead(pDelay, 5000, 5001, &u32V));
    PlcFreeDelay(pDelay);
}

TEST(PlcDelayHistory, GrowsInEightsInRingOrderAndTrimsToTheWindow)
{
    PlcDelay *pDelay = PlcDelayCreate();
    for (u32 t = 0; t < 20; ++t) {
        ASSERT_EQ(0u, PlcDelayAdd(pDelay, t, t * 10));
    }
    // Twenty samples need three steps of eight.
    EXPECT_EQ(24u, pDelay->u16Capacity);
    for (u32 d = 0; d < 20; ++d) {
        u32 u32V = 0;
        ASSERT_TRUE(PlcDelayRead(pDelay, 19, d, &u32V));
        EXPECT_EQ((19 - d) * 10, u32V);
    }
    // Keeps ticks 15 to 19, so the newest is still 19 * 10 = 190 and tick 9 is out of reach.
    PlcDelayTrim(pDelay, 5);
    u32 u32V = 0;
    ASSERT_TRUE(PlcDelayNewest(pDelay, &u32V));
    EXPECT_EQ(190u, u32V);
    EXPECT_FALSE(PlcDelayRead(pDelay, 19, 10, &u32V)) << "samples older than the five kept are gone";
    for (u32 t = 20; t < 2000; ++t) {
        ASSERT_EQ(0u, PlcDelayAdd(pDelay, t, t));
    }
    // The one above the window is the older sample kept to answer for the window's start.
    EXPECT_LE(pDelay->u16Count, PLC_DELAY_WINDOW + 1u);
    PlcFreeDelay(pDelay);
}

}  // namespace
