/*
 * Module 3 by message: answers byte-exact, subscriptions and reports, and a
 * table of malformed requests that are answered empty and change nothing.
 */
#include <gtest/gtest.h>

#include <map>

#include "perf_test_support.h"

namespace {

using namespace perftest;

// Sends byte-built requests to a live performance manager through its message queue and compares
// the answers byte for byte. Ask posts one request, lets the manager drain its queue and collects
// what came back to the sender, while Report and TickAt change the manager's state under a clock
// held at a chosen second. A value becomes a record only when a tick passes the end of its period,
// so the tests report first and tick afterwards. Positions in the requests count records from 1,
// and 0xFFFFFFFF asks for the newest.
std::string Query(u16 e, u16 p, u8 period, u32 from, u32 to, u32 pos, u16 max)
{
    return U16(e) + U16(p) + U8(period) + U32(from) + U32(to) + U32(pos) + U16(max);
}

// Gives the tests a history whose answers can be computed from the hour alone: the record of hour
// h holds h + 1, so 09:00 holds 10.
class PerfMsgTest : public PerfTest {
protected:
    /* Twelve closed hours of value (3, 4) from 2026-03-04 00:00, then the running 12:00 hour. */
    void TwelveHours()
    {
        SetNow(At(2026, 3, 4, 0, 0, 10));
        Start();
        // The report must come before the tick: the tick at h:00:02 closes the hour that began at
        // h - 1, so value h lands there. Reported after the tick, it would count for the next
        // hour.
        for (u32 h = 1; h <= 12; ++h) {
            Report(3, 4, 1u << 6, IVRA_PERF_KIND_LATEST, h);
            ASSERT_EQ(0, TickAt(At(2026, 3, 4, static_cast<u8>(h), 0, 2)));
        }
        Report(3, 4, 1u << 6, IVRA_PERF_KIND_LATEST, 13);
    }
    std::string Items(u32 firstHour, u32 n)
    {
        std::string s;
        for (u32 i = 0; i < n; ++i) {
            s += U32(At(2026, 3, 4, static_cast<u8>(firstHour + i), 0, 0)) + U16(4) + U32(firstHour + i + 1);
        }
        return s;
    }
};

TEST_F(PerfMsgTest, GetAnswersTheRunningValue)
{
    TwelveHours();
    auto got = Ask(IVRA_MSG_PERF_GET, U16(3) + U16(4) + U8(6));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(IVRA_MSG_PERF_GET, got[0].type);
    EXPECT_EQ(7, got[0].seq);
    EXPECT_EQ(IVRA_MODULE_PERFORMANCE, got[0].src);
    EXPECT_EQ(U16(0) + U16(3) + U16(4) + U8(6) + U32(At(2026, 3, 4, 12, 0, 0)) + U16(4) + U32(13), got[0].payload);
    // The reports set only mask bit 6, so period 7 has no entry. A failure is the two-byte status
    // alone, without the echoed ids.
    got = Ask(IVRA_MSG_PERF_GET, U16(3) + U16(4) + U8(7));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U16(1), got[0].payload);
}

TEST_F(PerfMsgTest, RecordQueriesStopBelowTheRunningPeriod)
{
    TwelveHours();
    auto got = Ask(IVRA_MSG_PERF_QUERY_RANGE, U16(3) + U16(4) + U8(6) + U32(0) + U32(0xFFFFFFFF));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U16(3) + U16(4) + U8(6) + U32(12), got[0].payload);
    // A limit of 5 from position 1 yields hours 0 to 4, and the returned position 6 continues from
    // there. From position 11 two records are left, so the more flag and the next position are
    // both 0.
    got = Ask(IVRA_MSG_PERF_GET_RECORDS, Query(3, 4, 6, 0, 0xFFFFFFFF, 1, 5));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U8(1) + U16(3) + U16(4) + U8(6) + U16(5) + U32(6) + Items(0, 5), got[0].payload);
    got = Ask(IVRA_MSG_PERF_GET_RECORDS, Query(3, 4, 6, 0, 0xFFFFFFFF, 11, 5));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U8(0) + U16(3) + U16(4) + U8(6) + U16(2) + U32(0) + Items(10, 2), got[0].payload);
    // Hours 11 and 10 fill the limit of 2. The 09:00 record is the tenth and still in range, hence
    // more is set and the next position is 10.
    got = Ask(IVRA_MSG_PERF_GET_RECENT, Query(3, 4, 6, At(2026, 3, 4, 9, 0, 0), 0xFFFFFFFF, 0xFFFFFFFF, 2));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U8(1) + U16(3) + U16(4) + U8(6) + U16(2) + U32(10) + Items(11, 1) + Items(10, 1), got[0].payload);
    /* from above the bound: no records */
    got = Ask(IVRA_MSG_PERF_GET_RECENT, Query(3, 4, 6, At(2026, 3, 4, 12, 0, 0), 0xFFFFFFFF, 0xFFFFFFFF, 2));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U8(0) + U16(3) + U16(4) + U8(6) + U16(0), got[0].payload);
}

TEST_F(PerfMsgTest, HistoryOfAnEmptyFileIsAllZeros)
{
    SetNow(At(2026, 3, 4, 0, 0, 10));
    Start();
    FILE *pFile = BRD_FOpen(kHour, "wb");
    ASSERT_NE(nullptr, pFile);
    fwrite("\x02\0\0\0\0\0\0\0", 1, 8, pFile);
    fclose(pFile);
    auto got = Ask(IVRA_MSG_PERF_GET_HISTORY, U8(6) + U32(0) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U16(20), kNms);
    ASSERT_EQ(1u, got.size());
    // The answer is sized by the limit asked for, not by the records found: 20 items of 14 bytes
    // give 280 zero bytes behind the 8-byte head.
    EXPECT_EQ(U8(0) + U8(6) + U16(0) + U32(0) + std::string(280, '\0'), got[0].payload);
}

TEST_F(PerfMsgTest, SubscribersGetEveryReportInSlotOrder)
{
    SetNow(At(2026, 3, 4, 10, 0, 10));
    Start();
    // One module may hold several of the ten slots. Ask drains the sender's queue, so only reports
    // are left for the counts further down.
    for (int i = 0; i < 10; ++i) {
        auto got = Ask(IVRA_MSG_PERF_SUBSCRIBE, "", (i < 2) ? kNms : kClient);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(U16(0), got[0].payload);
    }
    auto got = Ask(IVRA_MSG_PERF_SUBSCRIBE, "", kClient);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U16(1), got[0].payload);
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 9);
    ASSERT_EQ(0, TickAt(At(2026, 3, 4, 11, 0, 2)));
    got = Drain(kNms);
    ASSERT_EQ(2u, got.size());
    const std::string report = U32(At(2026, 3, 4, 10, 0, 0)) + U16(1) + U16(3) + U16(4) + U8(6) + U16(4) + U32(9);
    EXPECT_EQ(IVRA_MSG_PERF_REPORT, got[0].type);
    EXPECT_EQ(report, got[0].payload);
    EXPECT_EQ(report, got[1].payload);
    EXPECT_EQ(got[0].seq + 1, got[1].seq);
    EXPECT_EQ(8u, Drain(kClient).size());
}

TEST_F(PerfMsgTest, ResetValuesAndDeleteFiles)
{
    TwelveHours();
    // Equipment 3 with two ids, 4 and 77. The answer gives an id its own result, so 77, which was
    // never reported, fails with 1 while 4 is still reset.
    auto got = Ask(IVRA_MSG_PERF_RESET_VALUES, U16(3) + U16(2) + U16(4) + U16(77));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U16(3) + U16(2) + U16(4) + U16(0) + U16(77) + U16(1), got[0].payload);
    EXPECT_EQ(0u, m_pMgr->FindEntry(3, 4, 6)->u32Value);
    EXPECT_TRUE(zevtest::BoardFileExists(kBackup));
    got = Ask(IVRA_MSG_PERF_DELETE_FILES, "");
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U16(0), got[0].payload);
    EXPECT_FALSE(zevtest::BoardFileExists(kHour));
    EXPECT_FALSE(zevtest::BoardFileExists(kBackup));
    EXPECT_EQ(0u, m_pMgr->UsedEntries());
    // A new report has to close into a file with exactly one record, which shows that no old
    // record or head position survived the deletion.
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 9);
    ASSERT_EQ(0, TickAt(At(2026, 3, 4, 13, 0, 2)));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 6, At(2026, 3, 4, 12, 0, 0), 9}}), Board(kHour));
}

TEST_F(PerfMsgTest, MalformedRequestsAreAnsweredEmptyAndChangeNothing)
{
    TwelveHours();
    ASSERT_EQ(0, m_pMgr->SaveBackup(zevtest::TimeOf(At(2026, 3, 4, 12, 0, 5))));
    // Fields that did not arrive are answered as 0: the two-byte 0x40A request gets its equipment
    // 3 back, followed by zeros.
    struct Case {
        const char *name;
        u16 type;
        std::string payload;
        std::string answer;   /* "-" for no answer */
    } cases[] = {
        {"0x401 short", IVRA_MSG_PERF_GET, U16(3) + U16(4), U16(1)},
        {"0x402 short", IVRA_MSG_PERF_QUERY_RANGE, U16(3) + U16(4) + U8(6) + U32(0), U16(3) + U16(4) + U8(6) + U32(0)},
        {"0x403 short", IVRA_MSG_PERF_GET_RECENT, Query(3, 4, 6, 0, 0xFFFFFFFF, 0xFFFFFFFF, 5).substr(0, 18),
         U8(0) + U16(3) + U16(4) + U8(6) + U16(0)},
        {"0x40A short", IVRA_MSG_PERF_GET_RECORDS, U16(3), U8(0) + U16(3) + U16(0) + U8(0) + U16(0)},
        {"0x40A position 0", IVRA_MSG_PERF_GET_RECORDS, Query(3, 4, 6, 0, 0xFFFFFFFF, 0, 5),
         U8(0) + U16(3) + U16(4) + U8(6) + U16(0)},
        {"0x403 position past the count", IVRA_MSG_PERF_GET_RECENT, Query(3, 4, 6, 0, 0xFFFFFFFF, 99, 5),
         U8(0) + U16(3) + U16(4) + U8(6) + U16(0)},
        {"0x40B short", IVRA_MSG_PERF_GET_HISTORY, U8(6) + U32(0), U8(0) + U8(6) + U16(0) + U32(0)},
        {"0x406 short of its ids", IVRA_MSG_PERF_RESET_VALUES, U16(3) + U16(3) + U16(4), U16(3) + U16(0)},
        {"0x406 without a count", IVRA_MSG_PERF_RESET_VALUES, U16(3), U16(3) + U16(0)},
        {"0x401 for an unused period", IVRA_MSG_PERF_GET, U16(3) + U16(4) + U8(200), U16(1)},
        {"0x402 for period 31", IVRA_MSG_PERF_QUERY_RANGE, U16(3) + U16(4) + U8(31) + U32(0) + U32(5),
         U16(3) + U16(4) + U8(31) + U32(0)},
        {"report type", IVRA_MSG_PERF_REPORT, U32(0) + U16(0), "-"},
        {"unknown type", 0x04FF, "", "-"},
    };
    const std::vector<std::string> files = {kHour, kBackup, "/mnt/log/perfmg_uncertain.ivra"};
    std::map<std::string, std::string> before;
    for (const std::string &f : files) {
        before[f] = Board(f);
    }
    // A copy is needed because FindEntry points at the manager's own entry; through the pointer
    // the entry would be compared with itself.
    const PerfValueEntry stBefore = *m_pMgr->FindEntry(3, 4, 6);
    for (const Case &c : cases) {
        auto got = Ask(c.type, c.payload);
        if (c.answer == "-") {
            EXPECT_TRUE(got.empty()) << c.name;
        } else {
            ASSERT_EQ(1u, got.size()) << c.name;
            EXPECT_EQ(c.answer, got[0].payload) << c.name;
        }
        for (const std::string &f : files) {
            EXPECT_EQ(before[f], Board(f)) << c.name << " " << f;
        }
        EXPECT_EQ(0, memcmp(&stBefore, m_pMgr->FindEntry(3, 4, 6), sizeof(stBefore))) << c.name;
        EXPECT_EQ(1u, m_pMgr->UsedEntries()) << c.name;
    }
}

TEST_F(PerfMsgTest, CountsAreCutToFitTheAnswer)
{
    TwelveHours();
    auto got = Ask(IVRA_MSG_PERF_GET_HISTORY, U8(6) + U32(0) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U16(60000), kNms);
    ASSERT_EQ(1u, got.size());
    // 4680 items of 14 bytes plus the head make 65528 bytes. One more item would give 65542, past
    // the 65535 that a 16-bit length can hold.
    EXPECT_EQ(8u + 14u * 4680u, got[0].payload.size());
    EXPECT_EQ(U8(0) + U8(6) + U16(12) + U32(0), got[0].payload.substr(0, 8));
}

}  // namespace
