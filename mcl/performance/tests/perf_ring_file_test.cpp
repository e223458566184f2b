/*
 * Ring files: head and records byte-exact, wrap-around, the start check on
 * older and damaged files, and the record readers.
 */
#include <gtest/gtest.h>

#include "perf_ring_file.h"
#include "perf_test_support.h"

namespace {

using namespace perftest;

// Calls the ring-file functions directly, without a manager, and checks either the bytes of the
// file or the decoded answers of the readers. A ring is an 8-byte head with the record count and
// the next index to write, followed by 16-byte records; once the count reaches the capacity, an
// append overwrites the record at next. The capacity table is passed in with the calls and is not
// stored in the file, so a test can change it in between.
const char kHourFile[] = "/mnt/log/perfmg_hour.ivra";
const char kDayFile[] = "/mnt/log/perfmg_day.ivra";
const char kMinuteFile[] = "/mnt/log/perfmg_1_minute.ivra";

class PerfRingTest : public PerfTest {
protected:
    u32 caps[31] = {};
    void SetUp() override
    {
        PerfTest::SetUp();
        caps[6] = 3;
        caps[7] = 100;
        caps[0] = 10;
    }
    // Q asks for perf 2, so a record with another perf is one that the newest-first and
    // oldest-first readers and the count must pass over.
    PerfRecord R(u32 start, u32 value, u16 perf = 2) { return PerfRecord{1, perf, 6, 0, start, value}; }
    /* Items of a reader answer as (start, value) pairs. */
    static std::vector<std::pair<u32, u32>> Items(const u8 *p, u32 n)
    {
        std::vector<std::pair<u32, u32>> out;
        for (u32 i = 0; i < n; ++i, p += PERF_ITEM_LEN) {
            EXPECT_EQ(4, p[4] | (p[5] << 8));
            // The top byte is widened before its shift because a byte from 0x80 up would otherwise
            // reach the sign bit of int.
            out.push_back({static_cast<u32>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24)),
                           static_cast<u32>(p[6] | (p[7] << 8) | (p[8] << 16) | (static_cast<u32>(p[9]) << 24))});
        }
        return out;
    }
    PerfRecordQuery Q(u32 from, u32 to, u32 position, u16 max)
    {
        // The period comes after the range here, unlike in the request bytes, where it precedes
        // it.
        return PerfRecordQuery{1, 2, from, to, 6, position, max};
    }
};

TEST_F(PerfRingTest, NewFileHoldsOnlyItsHead)
{
    FILE *pFile = nullptr;
    ASSERT_EQ(0, PerfRingOpenOrCreate(caps, 6, &pFile));
    fclose(pFile);
    EXPECT_EQ(std::string("\x02\0\0\0\0\0\0\0", 8), Board(kHourFile));
}

TEST_F(PerfRingTest, FourthAppendToCapacityThreeOverwritesTheOldest)
{
    // With capacity 3 the fourth record goes to index 0. The count stays 3 and next becomes 1, the
    // index of what is now the oldest record, 2 * 3600.
    for (u32 i = 1; i <= 4; ++i) {
        ASSERT_EQ(0, PerfRingAppendTo(caps, R(i * 3600, i)));
    }
    EXPECT_EQ(RingBytes(3, 1, {{1, 2, 6, 4 * 3600, 4}, {1, 2, 6, 2 * 3600, 2}, {1, 2, 6, 3 * 3600, 3}}),
              Board(kHourFile));
}

TEST_F(PerfRingTest, CodesWithoutAFileOrCapacity)
{
    FILE *pFile = nullptr;
    // Code 2 also has capacity 0 yet reports the missing file, so the code is judged before the
    // capacity. caps ends at index 30, which means code 31 must be refused before it is used as an
    // index.
    EXPECT_EQ(IVRA_PERF_ERR_NO_FILE, PerfRingOpenOrCreate(caps, 31, &pFile));
    EXPECT_EQ(IVRA_PERF_ERR_NO_FILE, PerfRingOpenOrCreate(caps, 2, &pFile));
    EXPECT_EQ(IVRA_PERF_ERR_BAD_REQUEST, PerfRingOpenOrCreate(caps, 30, &pFile));
    EXPECT_EQ(IVRA_PERF_ERR_OPEN, PerfRingOpen(caps, 6, &pFile));
}

TEST_F(PerfRingTest, StartCheckConvertsDeletesAndGoesOn)
{
    /* the minute file (first in code order) has an unreadable head, the hour file
     * the older head, the day file more records than its capacity */
    zevtest::WriteBoardFile(kMinuteFile, std::string("\x02\x01", 2));
    const std::string records = RecordBytes({1, 2, 6, 3600, 5}) + RecordBytes({1, 2, 6, 7200, 6});
    // The older head is 8 bytes long too, so the records keep their offset and only the head
    // changes, to count 2 and next 2.
    zevtest::WriteBoardFile(kHourFile, U32(1) + U16(2) + U16(2) + records);
    zevtest::WriteBoardFile(kDayFile, RingBytes(120, 0, {}));
    caps[6] = 10;
    // Deleting a damaged file is not a failure and must not end the check, or the two files after
    // the minute file would stay as they are.
    EXPECT_EQ(0, PerfRingStartCheck(caps));
    EXPECT_FALSE(zevtest::BoardFileExists(kMinuteFile));
    EXPECT_EQ(RingBytes(2, 2, {}) + records, Board(kHourFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kDayFile));
}

TEST_F(PerfRingTest, StartCheckKeepsAFullRingAndDeletesAnInconsistentHead)
{
    // The count equals the capacity of 3, so next may lie below the count; 1 marks the oldest
    // record.
    zevtest::WriteBoardFile(kHourFile, RingBytes(3, 1, {{1, 2, 6, 1, 1}, {1, 2, 6, 2, 2}, {1, 2, 6, 3, 3}}));
    zevtest::WriteBoardFile(kDayFile, RingBytes(5, 9, {}));   /* next beyond the count of a ring not yet full */
    EXPECT_EQ(0, PerfRingStartCheck(caps));
    EXPECT_TRUE(zevtest::BoardFileExists(kHourFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kDayFile));
}

TEST_F(PerfRingTest, NewestFirstPositionRules)
{
    caps[6] = 5;
    for (u32 i = 1; i <= 3; ++i) {
        ASSERT_EQ(0, PerfRingAppendTo(caps, R(i * 300, i)));
    }
    u8 out[10 * PERF_ITEM_LEN] = {};
    PerfQueryResult res;
    // Three records in a ring of five allow positions 1 to 3, so 0 and 4 are refused, as is a
    // limit of 0.
    EXPECT_EQ(IVRA_PERF_ERR_BAD_REQUEST, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 0, 5), out, &res));
    EXPECT_EQ(IVRA_PERF_ERR_BAD_REQUEST, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 4, 5), out, &res));
    EXPECT_EQ(IVRA_PERF_ERR_BAD_REQUEST, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 0xFFFFFFFF, 0), out, &res));
    ASSERT_EQ(0, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 0xFFFFFFFF, 2), out, &res));
    EXPECT_EQ(1, res.u8More);
    EXPECT_EQ(1u, res.u32NextPosition);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{900, 3}, {600, 2}}), Items(out, res.u16Count));
    ASSERT_EQ(0, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, res.u32NextPosition, 2), out, &res));
    EXPECT_EQ(0, res.u8More);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{300, 1}}), Items(out, res.u16Count));
    /* a full ring takes position 0 and starts at its last index */
    caps[6] = 3;
    // Without this, the three records written under capacity 5 would still be in the ring.
    ASSERT_EQ(0, BRD_Unlink("/mnt/log/perfmg_hour.ivra"));
    for (u32 i = 1; i <= 4; ++i) {
        ASSERT_EQ(0, PerfRingAppendTo(caps, R(i * 300, i)));   /* index 0 holds the newest, 1200 */
    }
    // The walk begins at index 2 (900) and goes down to index 1 (600). The newest record, 1200 at
    // index 0, is not part of this answer.
    ASSERT_EQ(0, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 0, 5), out, &res));
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{900, 3}, {600, 2}}), Items(out, res.u16Count));
    EXPECT_EQ(0, res.u8More);
}

TEST_F(PerfRingTest, OldestFirstWithSkip)
{
    for (u32 start : {36000u, 36300u, 36600u}) {
        ASSERT_EQ(0, PerfRingAppendTo(caps, R(start, start / 100)));
    }
    u8 out[10 * PERF_ITEM_LEN] = {};
    PerfQueryResult res;
    // Position 2 skips the first record, and the limit of 1 leaves 36600 for position 3.
    ASSERT_EQ(0, PerfRingOldest(caps, Q(0, 0xFFFFFFFF, 2, 1), out, &res));
    EXPECT_EQ(1, res.u8More);
    EXPECT_EQ(3u, res.u32NextPosition);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{36300, 363}}), Items(out, res.u16Count));
    EXPECT_EQ(IVRA_PERF_ERR_POSITION_ZERO, PerfRingOldest(caps, Q(0, 0xFFFFFFFF, 0, 1), out, &res));
    EXPECT_EQ(IVRA_PERF_ERR_BEYOND, PerfRingOldest(caps, Q(0, 0xFFFFFFFF, 4, 1), out, &res));
}

TEST_F(PerfRingTest, ClockSetBackAfterTenOClock)
{
    caps[6] = 10;
    /* file order 09:00, 09:05, 10:00, 09:10, and another value between */
    for (u32 start : {32400u, 32700u, 36000u}) {
        ASSERT_EQ(0, PerfRingAppendTo(caps, R(start, start)));
    }
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(33000, 1, 9)));
    // This last record sets the ceiling at 33000, so 36000 from before the clock change is dropped
    // by both readers and by the count. The perf 9 record does not match, which leaves three of
    // five.
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(33000, 33000)));
    u8 out[10 * PERF_ITEM_LEN] = {};
    PerfQueryResult res;
    ASSERT_EQ(0, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 0xFFFFFFFF, 10), out, &res));
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{33000, 33000}, {32700, 32700}, {32400, 32400}}),
              Items(out, res.u16Count));
    ASSERT_EQ(0, PerfRingOldest(caps, Q(0, 0xFFFFFFFF, 1, 10), out, &res));
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{32400, 32400}, {32700, 32700}, {33000, 33000}}),
              Items(out, res.u16Count));
    u32 n = 0;
    ASSERT_EQ(0, PerfRingCount(caps, Q(0, 0xFFFFFFFF, 0, 0), &n));
    EXPECT_EQ(3u, n);
}

TEST_F(PerfRingTest, RecordsAboveTheCeilingAreNeverReturned)
{
    caps[6] = 10;
    // The two records above the ceiling of 35700 come first in the file, so the oldest-first
    // reader has to know the last start before it returns anything.
    for (u32 start : {36000u, 36300u, 35400u, 35700u}) {   /* 10:00, 10:05, 09:50, 09:55 */
        ASSERT_EQ(0, PerfRingAppendTo(caps, R(start, start)));
    }
    u8 out[10 * PERF_ITEM_LEN] = {};
    PerfQueryResult res;
    const std::vector<std::pair<u32, u32>> expectedNewest = {{35700, 35700}, {35400, 35400}};
    ASSERT_EQ(0, PerfRingRecent(caps, Q(0, 0xFFFFFFFF, 0xFFFFFFFF, 10), out, &res));
    EXPECT_EQ(expectedNewest, Items(out, res.u16Count));
    ASSERT_EQ(0, PerfRingOldest(caps, Q(0, 0xFFFFFFFF, 1, 10), out, &res));
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{{35400, 35400}, {35700, 35700}}), Items(out, res.u16Count));
}

TEST_F(PerfRingTest, AllValuesOfOnePeriodNewestFirst)
{
    caps[6] = 10;
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(3600, 1, 1)));
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(3600, 2, 2)));
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(7200, 3, 1)));
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(7200, 4, 2)));
    u8 out[10 * PERF_HISTORY_ITEM_LEN] = {};
    PerfQueryResult res;
    // History ignores the perf 2 that Q fills in and takes both values. Within one start the later
    // append comes first, and the upper bound 3600 is inclusive.
    ASSERT_EQ(0, PerfRingHistory(caps, Q(0, 3600, 0xFFFFFFFF, 10), out, &res));
    ASSERT_EQ(2, res.u16Count);   /* equal starts are all taken; 7200 is outside the range */
    EXPECT_EQ(U16(1) + U16(2) + U32(3600) + U16(4) + U32(2) + U16(1) + U16(1) + U32(3600) + U16(4) + U32(1),
              std::string(reinterpret_cast<char *>(out), 2 * PERF_HISTORY_ITEM_LEN));
}

TEST_F(PerfRingTest, StoreCorrectsInPlaceOrAppendsAndReplaceRewritesIds)
{
    caps[6] = 10;
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(3600, 1)));
    ASSERT_EQ(0, PerfRingAppendTo(caps, R(7200, 2)));
    // A record with these ids and this start exists, so its value 1 becomes 9 in place, while
    // 10800 is new and is appended. Appending both would make the count 4 instead of 3.
    ASSERT_EQ(0, PerfRingStore(caps, R(3600, 9)));
    ASSERT_EQ(0, PerfRingStore(caps, R(10800, 3)));
    ASSERT_EQ(0, PerfRingReplaceEquipId(caps, 1, 0x55));
    EXPECT_EQ(RingBytes(3, 3, {{0x55, 2, 6, 3600, 9}, {0x55, 2, 6, 7200, 2}, {0x55, 2, 6, 10800, 3}}), Board(kHourFile));
}

}  // namespace
