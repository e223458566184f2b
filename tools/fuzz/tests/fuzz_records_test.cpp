/*
 * Checks the record reader against hand-laid byte strings. Each table case is read with one fixed
 * head and length size until its expected records are used up, then one more read must fail and
 * the leftover count must match. A separate test mixes raw takes with records on the same cursor.
 */
#include "fuzz_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<u8>;

struct Want {
    Bytes head;
    Bytes data;
    size_t uOffset;
};

struct Case {
    const char *pszName;
    Bytes input;
    size_t uStart;
    size_t uHead;
    size_t uLenBytes;
    // Empty when the very first read must be refused.
    std::vector<Want> records;
    size_t uLeft;   /* bytes no record took */
};

class FuzzRecordsCases : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzRecordsCases, GivesTheRecordsInOrder)
{
    const Case &c = GetParam();
    zevfuzz::FuzzRecords records(c.input.data(), c.input.size(), c.uStart);
    zevfuzz::FuzzRecord stRecord;
    for (const Want &want : c.records) {
        ASSERT_TRUE(records.Next(&stRecord, c.uHead, c.uLenBytes));
        EXPECT_EQ(Bytes(stRecord.pu8Head, stRecord.pu8Head + c.uHead), want.head);
        EXPECT_EQ(Bytes(stRecord.pu8Data, stRecord.pu8Data + stRecord.uLen), want.data);
        EXPECT_EQ(stRecord.uOffset, want.uOffset);
    }
    // Left is compared after this refused read, so the check also shows that a refusal takes
    // nothing.
    EXPECT_FALSE(records.Next(&stRecord, c.uHead, c.uLenBytes));
    EXPECT_EQ(records.Left(), c.uLeft);
}

// In KindAndLength the second record starts at 4 and has no data, so its offset 6 equals the input
// size. In TwoByteLengthLowByteFirst the second length is 0, 1, that is 256, cut to the single
// byte left at offset 9. OffsetPastTheEnd starts at 9 in 3 bytes, is pulled back to 3 and leaves
// 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FuzzRecordsCases,
    ::testing::Values(
        Case{"KindAndLength", {7, 2, 0xA1, 0xA2, 9, 0}, 0, 1, 1, {{{7}, {0xA1, 0xA2}, 2}, {{9}, {}, 6}}, 0},
        Case{"LengthCutToTheEnd", {3, 5, 0xB1, 0xB2}, 0, 1, 1, {{{3}, {0xB1, 0xB2}, 2}}, 0},
        Case{"HeadWithoutLengthIsNoRecord", {3, 2, 0xC1, 0xC2, 4}, 0, 1, 1, {{{3}, {0xC1, 0xC2}, 2}}, 1},
        Case{"KindAndSequence", {1, 2, 1, 0xD1, 5, 6, 9}, 0, 2, 1, {{{1, 2}, {0xD1}, 3}, {{5, 6}, {}, 7}}, 0},
        Case{"TwoByteLengthLowByteFirst",
             {4, 3, 0, 0xE1, 0xE2, 0xE3, 5, 0, 1, 0xE4},
             0, 1, 2,
             {{{4}, {0xE1, 0xE2, 0xE3}, 3}, {{5}, {0xE4}, 9}},
             0},
        Case{"StartsAtAnOffset", {0xFF, 2, 1, 0xF1}, 1, 1, 1, {{{2}, {0xF1}, 3}}, 0},
        Case{"OffsetPastTheEnd", {1, 1, 1}, 9, 1, 1, {}, 0},
        Case{"EmptyInput", {}, 0, 1, 1, {}, 0},
        Case{"LengthOfNoBytesIsRefused", {1, 1, 1}, 0, 1, 0, {}, 3},
        Case{"LengthOfThreeBytesIsRefused", {1, 1, 0, 0, 1}, 0, 1, 3, {}, 5}),
    [](const ::testing::TestParamInfo<Case> &stInfo) { return std::string(stInfo.param.pszName); });

TEST(FuzzRecords, TakesRawBytesBetweenRecords)
{
    // Three raw bytes move the cursor to 3, where head 8 and length 1 put the data at offset 5.
    // That leaves only 0x30, so asking for 5 gives 1 and the next take gives 0.
    const Bytes input = {0x10, 0x11, 0x12, 8, 1, 0x20, 0x30};
    zevfuzz::FuzzRecords records(input.data(), input.size());
    const u8 *pu8 = nullptr;
    ASSERT_EQ(records.Take(3, &pu8), 3u);
    EXPECT_EQ(Bytes(pu8, pu8 + 3), Bytes({0x10, 0x11, 0x12}));
    zevfuzz::FuzzRecord stRecord;
    ASSERT_TRUE(records.Next(&stRecord, 1, 1));
    EXPECT_EQ(stRecord.pu8Head[0], 8);
    EXPECT_EQ(Bytes(stRecord.pu8Data, stRecord.pu8Data + stRecord.uLen), Bytes({0x20}));
    EXPECT_EQ(stRecord.uOffset, 5u);
    ASSERT_EQ(records.Take(5, &pu8), 1u);
    EXPECT_EQ(*pu8, 0x30);
    EXPECT_EQ(records.Take(1, &pu8), 0u);
    EXPECT_EQ(records.Left(), 0u);
}

}  // namespace
