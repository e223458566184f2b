/*
 * The analogue-input channel assignment: the default codes, a system type's
 * kind-3 difference, and the samples of one kind taken from the block of the
 * simulated converter, whose entry e holds 100 + e here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "drv_adc.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_sys_type_diff.h"
#include "run_log.h"
#include "sys_type_test_util.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::RunLog;

// The block holds 56 entries of 4 bytes, 224 bytes in all, which are the 112 words of a whole
// read. The channel at position p comes from entry 24 + p, and the two fixed channels come from
// entries 51 and 52.
constexpr u32 kBlockEntries = 56;

// A sample value names its source: 142 can only be entry 42, which is position 18. Comparing
// values therefore proves which channel was read, not just that something was read.
class FlexChannelTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        std::string block;
        for (u32 e = 0; e < kBlockEntries; ++e) {
            block += systypetest::U32(100 + e);
        }
        zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, block);
        ASSERT_EQ(0, DRV_AdcInit(ADC1_ID));
    }
    void TearDown() override
    {
        CIvraSysTypeDiff::ResetForTest();
        BoardTest::TearDown();
    }
    struct Samples {
        std::vector<u32> values;
        std::vector<u32> orders;
        std::vector<u8> positions;
    };
    /* FlexGetSampleValue with arrays of exactly u32Count entries (positions marked 0xEE beforehand). */
    Samples Sample(u32 u32Kind, u32 u32Count)
    {
        Samples s;
        // The fill patterns make untouched slots visible: an order that was not written stays
        // 0xEEEE and a position that was not given stays 0xEE, and the cases below rely on both.
        s.values.assign(u32Count, 0xFFFFFFFFu);
        s.orders.assign(u32Count, 0xEEEEu);
        s.positions.assign(u32Count, 0xEE);
        EXPECT_EQ(0, FlexGetSampleValue(u32Kind, u32Count, s.values.data(), s.orders.data(), s.positions.data()));
        return s;
    }
    static u32 Entry(u32 u32Entry) { return 100 + u32Entry; }
    static u32 Count(u32 u32Kind)
    {
        // No case expects 0xFFFF, so a call that returned 0 without writing the count would still
        // fail the comparison.
        u32 u32Count = 0xFFFF;
        EXPECT_EQ(0, FlexGetChannelNum(u32Kind, &u32Count));
        return u32Count;
    }
};

TEST_F(FlexChannelTest, DefaultCodesGiveTheChannelCountsOfEachKind)
{
    FlexLoadChannelCfg();
    EXPECT_EQ(6u, Count(1));
    EXPECT_EQ(6u, Count(3));
    EXPECT_EQ(11u, Count(2));
    EXPECT_EQ(3u, Count(0)) << "position 7 and the two positions never set";
    EXPECT_EQ(0u, Count(4));
    // A code carries the kind in its low 3 bits and the order above them: 0x58 is 11 * 8 + 0,
    // order 11 of kind 0. That is why position 7 counts for kind 0 although its code is not zero.
    EXPECT_EQ(0x58, FlexGetChannelCode(7));
    EXPECT_EQ(0, FlexGetChannelCode(24));
    EXPECT_EQ(1, FlexGetChannelNum(1, nullptr));
}

TEST_F(FlexChannelTest, AnOrderedKindComesInOrderThenTheTwoFixedChannels)
{
    FlexLoadChannelCfg();
    Samples s = Sample(1, Count(1) + 2);
    ASSERT_EQ(8u, s.values.size());
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(Entry(24 + i), s.values[i]) << i;
        EXPECT_EQ(i + 1, s.orders[i]) << i;
        EXPECT_EQ(i, s.positions[i]) << i;
    }
    EXPECT_EQ(Entry(51), s.values[6]);
    EXPECT_EQ(24u, s.orders[6]);
    EXPECT_EQ(Entry(52), s.values[7]);
    EXPECT_EQ(25u, s.orders[7]);

    Samples third = Sample(3, Count(3) + 2);
    EXPECT_EQ(Entry(24 + 18), third.values[0]) << "kind 3 sits at positions 18..23";
    EXPECT_EQ(23, third.positions[5]);
}

TEST_F(FlexChannelTest, ASmallerCountTakesTheLowerOrdersOnly)
{
    FlexLoadChannelCfg();
    // Two of the 5 slots go to the fixed channels, which leaves 3 for orders 1 to 3. Dropping
    // orders 4 to 6 is no error.
    Samples s = Sample(1, 5);
    EXPECT_EQ((std::vector<u32>{Entry(24), Entry(25), Entry(26), Entry(51), Entry(52)}), s.values);
    EXPECT_EQ((std::vector<u32>{1, 2, 3, 24, 25}), s.orders);
}

TEST_F(FlexChannelTest, AnUnorderedKindComesInPositionOrderAndStaysWithinTheArrays)
{
    FlexLoadChannelCfg();
    Samples s = Sample(2, Count(2) + 2);
    // Kind 2 owns position 6 and positions 8 to 17. Position 7 between them is of kind 0, so entry
    // 31 must not appear.
    std::vector<u32> expected = {Entry(24 + 6)};
    for (u32 u32Pos = 8; u32Pos <= 17; ++u32Pos) {
        expected.push_back(Entry(24 + u32Pos));
    }
    expected.push_back(Entry(51));
    expected.push_back(Entry(52));
    EXPECT_EQ(expected, s.values);
    EXPECT_EQ(0u, s.orders[0]);
    EXPECT_EQ(0xEE, s.positions[0]) << "positions are given for ordered kinds only";
    /* arrays smaller than the kind's channels plus 2 are never overrun */
    Samples few = Sample(2, 4);
    EXPECT_EQ((std::vector<u32>{Entry(30), Entry(32), Entry(51), Entry(52)}), few.values);
}

TEST_F(FlexChannelTest, RefusedArgumentsAndAFailedReadGiveOne)
{
    FlexLoadChannelCfg();
    u32 au32Values[28] = {0};
    u32 au32Orders[28] = {0};
    EXPECT_EQ(1, FlexGetSampleValue(7, 8, au32Values, au32Orders, nullptr)) << "kind 7 although codes may carry it";
    // The arrays have 28 entries, so 27 would fit; the refusal comes from the limit on the count
    // itself.
    EXPECT_EQ(1, FlexGetSampleValue(1, 27, au32Values, au32Orders, nullptr));
    EXPECT_EQ(1, FlexGetSampleValue(1, 1, au32Values, au32Orders, nullptr)) << "no room for the fixed channels";
    EXPECT_EQ(1, FlexGetSampleValue(1, 8, nullptr, au32Orders, nullptr));
    EXPECT_EQ(1, FlexGetSampleValue(1, 8, au32Values, nullptr, nullptr));
    EXPECT_EQ(0, FlexGetSampleValue(1, 8, au32Values, au32Orders, nullptr)) << "positions may be left out";
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, std::string(100, '\0'));   /* a block shorter than 112 words */
    EXPECT_EQ(1, FlexGetSampleValue(1, 8, au32Values, au32Orders, nullptr));
    EXPECT_NE(std::string::npos,
              RunLog().find("FlexGetSampleValue  DRV_AdcRead Error Code=-1 "));
    EXPECT_NE(std::string::npos, ReadBoardFile("/mnt/log/adapterlog").find("ads read = 100 err!"));
}

/* A type whose assignment turns position 0 into kind 2 and gives position 3 the order of position 1. */
const FlexChannelCfg kFirst = {{0x09, 0x11, 0x19, 0x21, 0x29, 0x31, 0x02, 0x58, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}};
// 0x0A is order 1 of kind 2, 0x11 is order 2 of kind 1, and 0x3C is 7 * 8 + 4, order 7 of kind 4.
// The 14 codes cover positions 0 to 7 and then 18 to 23, so the last one belongs to position 23.
const FlexChannelCfg kLater = {{0x0A, 0x11, 0x19, 0x11, 0x29, 0x31, 0x02, 0x58, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x3C}};
const SysTypeDiffEntry kEntries[] = {{SYSTYPE_KIND_FLEX, &kFirst}, {SYSTYPE_KIND_FLEX, &kLater}};
const SysTypeDiffRow kTable[] = {SYSTYPE_ROW("Flex", 0, kEntries)};

TEST_F(FlexChannelTest, TheLastKindThreeDifferenceOfTheTypeDecides)
{
    CIvraSysTypeDiff *pSysDiff = nullptr;
    ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pSysDiff, 0));
    // The type must be chosen before FlexLoadChannelCfg, which takes the assignment from it. With
    // kFirst kind 1 would still have 6 channels, so the counts below fit kLater alone.
    ASSERT_EQ(0, pSysDiff->Init(kTable, 1, "Flex"));
    FlexLoadChannelCfg();
    EXPECT_EQ(5u, Count(1)) << "position 0 left kind 1";
    EXPECT_EQ(12u, Count(2));
    EXPECT_EQ(5u, Count(3));
    EXPECT_EQ(1u, Count(4)) << "position 23 became kind 4";
    EXPECT_EQ(0x02, FlexGetChannelCode(8)) << "positions 8..17 keep their default";
    /* orders 1..5 are asked for: two positions of order 2 come in position order, order 6 is beyond */
    Samples s = Sample(1, Count(1) + 2);
    // Order 1 left the kind with position 0, and nobody has order 4 since position 3 took order 2.
    // Four channels remain, the fixed two follow without a gap, and the seventh slot is not
    // written.
    EXPECT_EQ((std::vector<u32>{2, 2, 3, 5, 24, 25, 0xEEEE}), s.orders);
    EXPECT_EQ((std::vector<u8>{1, 3, 2, 4, 0xEE, 0xEE, 0xEE}), s.positions);
    EXPECT_EQ(Entry(24 + 3), s.values[1]);
    /* an unordered kind keeps each channel's own order: position 0 (0x0A) is order 1 */
    Samples fuses = Sample(2, Count(2) + 2);
    EXPECT_EQ(1u, fuses.orders[0]);
    EXPECT_EQ(Entry(24), fuses.values[0]);
    EXPECT_EQ(0u, fuses.orders[1]) << "position 6 (0x02) has order 0";
}

}  // namespace
