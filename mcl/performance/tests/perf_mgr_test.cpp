/*
 * The performance manager: folding, period close on the calendar with the
 * ring files byte-exact, retirement, the backup and the restore rules.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "perf_test_support.h"

namespace {

using namespace perftest;

constexpr u32 kAll = (1u << 0) | (1u << 1) | (1u << 6) | (1u << 7) | (1u << 11) | (1u << 15) | (1u << 30);

u32 F(float f)
{
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}

std::string TimeBytes(u32 seconds)
{
    SysTime t = zevtest::TimeOf(seconds);
    return U16(t.u16Year) + U8(t.u8Month) + U8(t.u8Day) + U8(t.u8Hour) + U8(t.u8Minute) + U8(t.u8Second) +
           U8(t.u8Week) + U32(0);
}

std::string BackupRecord(u16 e, u16 p, u8 period, u32 start, u32 value, u8 kind, u8 type, u8 retire)
{
    return U16(e) + U16(p) + U8(period) + U8(0) + U16(0) + U32(start) + U32(value) + U8(kind) + U8(type) +
           U8(retire) + U8(0);
}

using PerfMgrTest = PerfTest;

TEST_F(PerfMgrTest, FoldingByKindAndType)
{
    SetNow(At(2026, 3, 4, 10, 0, 10));
    Start();
    struct Case {
        u16 perf;
        u8 kind;
        u8 type;
        std::vector<u32> values;
        u32 expected;
    } cases[] = {
        {1, IVRA_PERF_KIND_MAX, IVRA_PERF_TYPE_S32, {static_cast<u32>(-5), 3, static_cast<u32>(-9)}, 3},
        {2, IVRA_PERF_KIND_MIN, IVRA_PERF_TYPE_S32, {static_cast<u32>(-5), 3, static_cast<u32>(-9)}, static_cast<u32>(-9)},
        {3, IVRA_PERF_KIND_MAX, IVRA_PERF_TYPE_U32, {5, 0xFFFFFFFE, 7}, 0xFFFFFFFE},
        {4, IVRA_PERF_KIND_SUM, IVRA_PERF_TYPE_FLOAT, {F(1.5f), F(2.25f)}, F(3.75f)},
        {5, IVRA_PERF_KIND_SUM, IVRA_PERF_TYPE_S32, {0x7FFFFFFE, 3}, 0x80000001u},   /* wraps */
        {6, IVRA_PERF_KIND_LATEST, IVRA_PERF_TYPE_U32, {5, 9, 2}, 2},
        {7, IVRA_PERF_KIND_MAX, IVRA_PERF_TYPE_U32, {5, 0xFFFFFFFF}, 5},               /* invalid changes nothing */
        {8, IVRA_PERF_KIND_MIN, IVRA_PERF_TYPE_FLOAT, {F(2.0f), F(-1.0f)}, F(-1.0f)},
    };
    for (const Case &c : cases) {
        for (u32 v : c.values) {
            Report(1, c.perf, 1u << 6, c.kind, v, c.type);
        }
        PerfValueKey key{1, c.perf, 6, 0};
        u32 value = 0;
        u32 start = 0;
        ASSERT_EQ(0, m_pMgr->GetValue(&key, &value, &start)) << c.perf;
        EXPECT_EQ(c.expected, value) << c.perf;
        EXPECT_EQ(At(2026, 3, 4, 10, 0, 0), start);
    }
    PerfReport r{1, 1, 1u << 6};
    u32 v = 1;
    EXPECT_EQ(IVRA_PERF_ERR_UNKNOWN, m_pMgr->ReportValue(&r, 5, &v, IVRA_PERF_TYPE_S32));
    EXPECT_EQ(IVRA_PERF_ERR_UNKNOWN, m_pMgr->ReportValue(&r, IVRA_PERF_KIND_MAX, &v, 4));
}

TEST_F(PerfMgrTest, UncertainIsWrittenAtOnceAndCreatesNoEntry)
{
    const u32 now = At(2026, 3, 4, 10, 0, 10);
    SetNow(now);
    Start();
    Report(7, 8, (1u << 29) | (1u << 6), IVRA_PERF_KIND_LATEST, 42);
    EXPECT_EQ(0u, m_pMgr->UsedEntries());
    EXPECT_EQ(RingBytes(1, 1, {{7, 8, 29, now, 42}}), Board(kUncertain));
}

TEST_F(PerfMgrTest, RemovingTheOnlyEntryFreesTheTable)
{
    SetNow(At(2026, 3, 4, 10, 0, 10));
    Start();
    EXPECT_EQ(50u, m_pMgr->Capacity());
    Report(1, 1, 1u << 6, IVRA_PERF_KIND_MAX, 4);
    ASSERT_EQ(0, m_pMgr->RemoveEquip(1));
    EXPECT_EQ(0u, m_pMgr->Capacity());
    Report(1, 1, 1u << 6, IVRA_PERF_KIND_MAX, 4);
    EXPECT_EQ(5u, m_pMgr->Capacity());
    EXPECT_EQ(RingBytes(1, 1, {{1, 1, 6, At(2026, 3, 4, 10, 0, 0), 4}}), Board(kHour));
}

TEST_F(PerfMgrTest, AcceleratedClockThroughTheNewYear)
{
    /* 2026-12-31 is a Thursday; the week of 2026-12-27 (Sunday) does not end */
    SetNow(At(2026, 12, 31, 23, 58, 30));
    Start();
    Report(3, 4, kAll, IVRA_PERF_KIND_MAX, 10);
    ASSERT_EQ(0, TickAt(At(2026, 12, 31, 23, 59, 2)));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 0, At(2026, 12, 31, 23, 58, 0), 10}}), Board(kMinute));
    EXPECT_EQ("<none>", Board(kHour));
    Report(3, 4, kAll, IVRA_PERF_KIND_MAX, 20);
    ASSERT_EQ(0, TickAt(At(2027, 1, 1, 0, 0, 3)));
    EXPECT_EQ(RingBytes(2, 2, {{3, 4, 0, At(2026, 12, 31, 23, 58, 0), 10}, {3, 4, 0, At(2026, 12, 31, 23, 59, 0), 20}}),
              Board(kMinute));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 1, At(2026, 12, 31, 23, 55, 0), 20}}), Board(kFive));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 6, At(2026, 12, 31, 23, 0, 0), 20}}), Board(kHour));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 7, At(2026, 12, 31, 0, 0, 0), 20}}), Board(kDay));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 15, At(2026, 12, 1, 0, 0, 0), 20}}), Board(kMonth));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 30, At(2026, 1, 1, 0, 0, 0), 20}}), Board(kYear));
    EXPECT_EQ("<none>", Board(kWeek));
    /* every closed period starts afresh */
    PerfValueKey key{3, 4, 30, 0};
    u32 value = 0;
    u32 start = 0;
    ASSERT_EQ(0, m_pMgr->GetValue(&key, &value, &start));
    EXPECT_EQ(0xFFFFFFFFu, value);
    EXPECT_EQ(At(2027, 1, 1, 0, 0, 0), start);
}

TEST_F(PerfMgrTest, SundayAndLeapFebruaryClose)
{
    SetNow(At(2028, 2, 26, 23, 59, 50));   /* Saturday */
    Start();
    Report(3, 4, kAll, IVRA_PERF_KIND_SUM, 1);
    ASSERT_EQ(0, TickAt(At(2028, 2, 27, 0, 0, 1)));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 11, At(2028, 2, 20, 0, 0, 0), 1}}), Board(kWeek));
    Report(3, 4, kAll, IVRA_PERF_KIND_SUM, 2);
    ASSERT_EQ(0, TickAt(At(2028, 2, 29, 23, 59, 58)));
    ASSERT_EQ(0, TickAt(At(2028, 3, 1, 0, 0, 3)));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 15, At(2028, 2, 1, 0, 0, 0), 3}}), Board(kMonth));
}

TEST_F(PerfMgrTest, ClockSetBackTenMinutes)
{
    SetNow(At(2026, 3, 4, 10, 27, 10));
    Start();
    Report(3, 4, (1u << 0) | (1u << 1) | (1u << 6) | (1u << 11), IVRA_PERF_KIND_MAX, 5);
    ASSERT_EQ(0, TickAt(At(2026, 3, 4, 10, 17, 10)));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 0, At(2026, 3, 4, 10, 27, 0), 5}}), Board(kMinute));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 1, At(2026, 3, 4, 10, 25, 0), 5}}), Board(kFive));
    EXPECT_EQ("<none>", Board(kHour));
    EXPECT_EQ("<none>", Board(kWeek));
    PerfValueKey key{3, 4, 0, 0};
    u32 value = 0;
    u32 start = 0;
    ASSERT_EQ(0, m_pMgr->GetValue(&key, &value, &start));
    EXPECT_EQ(At(2026, 3, 4, 10, 17, 0), start);
}

TEST_F(PerfMgrTest, RetiredEntryIsWrittenOnceMoreThenGone)
{
    SetNow(At(2026, 3, 4, 10, 0, 10));
    Start();
    Report(3, 4, (1u << 6) | (1u << 7), IVRA_PERF_KIND_MAX, 5);
    PerfValueKey key{3, 4, 6, 0};
    const u8 off = 0;
    ASSERT_EQ(0, m_pMgr->SetActive(&key, &off, 1));
    const u32 hour = At(2026, 3, 4, 10, 0, 0);
    const u32 day = At(2026, 3, 4, 0, 0, 0);
    EXPECT_EQ(U32(1) + TimeBytes(At(2026, 3, 4, 10, 0, 10)) + BackupRecord(3, 4, 6, hour, 5, 1, 2, 1) +
                  BackupRecord(3, 4, 7, day, 5, 1, 2, 0),
              Board(kBackup));
    ASSERT_EQ(0, TickAt(At(2026, 3, 4, 11, 0, 2)));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 6, hour, 5}}), Board(kHour));
    EXPECT_EQ(nullptr, m_pMgr->FindEntry(3, 4, 6));
    EXPECT_NE(nullptr, m_pMgr->FindEntry(3, 4, 7));
    /* the hour's backup record is erased, and the 5-minute save rewrote the rest */
    const std::string backup = Board(kBackup);
    ASSERT_EQ(16u + 40u, backup.size());
    EXPECT_EQ(std::string(20, '\0'), backup.substr(16, 20));
}

TEST_F(PerfMgrTest, RestartInTheSamePeriodContinues)
{
    SetNow(At(2026, 3, 4, 10, 2, 0));
    Start();
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 5);
    ASSERT_EQ(0, m_pMgr->SaveBackup(zevtest::TimeOf(At(2026, 3, 4, 10, 2, 0))));
    SetNow(At(2026, 3, 4, 10, 40, 0));
    Restart();
    const PerfValueEntry *e = m_pMgr->FindEntry(3, 4, 6);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(5u, e->u32Value);
    EXPECT_EQ(At(2026, 3, 4, 10, 0, 0), e->u32PeriodStart);
    EXPECT_NE(0, e->u8Flags & IVRA_PERF_FLAG_RETIRE);   /* closed at its end unless reported again */
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 7);
    EXPECT_EQ(0, e->u8Flags & IVRA_PERF_FLAG_RETIRE);
    EXPECT_EQ(7u, e->u32Value);
}

TEST_F(PerfMgrTest, RestartTwoPeriodsLaterAppendsOnceAndRestarts)
{
    SetNow(At(2026, 3, 4, 10, 2, 0));
    Start();
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 5);
    ASSERT_EQ(0, m_pMgr->SaveBackup(zevtest::TimeOf(At(2026, 3, 4, 10, 2, 0))));
    SetNow(At(2026, 3, 4, 12, 30, 0));
    Restart();
    const std::string once = RingBytes(1, 1, {{3, 4, 6, At(2026, 3, 4, 10, 0, 0), 5}});
    EXPECT_EQ(once, Board(kHour));
    const PerfValueEntry *e = m_pMgr->FindEntry(3, 4, 6);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0xFFFFFFFFu, e->u32Value);
    EXPECT_EQ(At(2026, 3, 4, 12, 0, 0), e->u32PeriodStart);
    /* a second restart with the same backup does not append it again */
    Restart();
    EXPECT_EQ(once, Board(kHour));
}

TEST_F(PerfMgrTest, RestartBeforeTheStoredStartRestartsEmpty)
{
    SetNow(At(2026, 3, 4, 10, 2, 0));
    Start();
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 5);
    ASSERT_EQ(0, m_pMgr->SaveBackup(zevtest::TimeOf(At(2026, 3, 4, 10, 2, 0))));
    SetNow(At(2026, 3, 4, 8, 30, 0));
    Restart();
    EXPECT_EQ("<none>", Board(kHour));
    const PerfValueEntry *e = m_pMgr->FindEntry(3, 4, 6);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0xFFFFFFFFu, e->u32Value);
    EXPECT_EQ(At(2026, 3, 4, 8, 0, 0), e->u32PeriodStart);
}

TEST_F(PerfMgrTest, PlantedBackupRetiredUncertainAndUnusedCodes)
{
    const u32 now = At(2026, 3, 4, 12, 30, 0);
    const u32 old = At(2026, 3, 4, 10, 0, 0);
    zevtest::WriteBoardFile(kBackup, U32(1) + TimeBytes(old) + BackupRecord(3, 4, 6, old, 5, 1, 2, 1) +
                                         BackupRecord(3, 5, 29, old, 6, 4, 2, 0) + std::string(20, '\0') +
                                         BackupRecord(3, 6, 31, old, 7, 4, 2, 0) +
                                         BackupRecord(3, 7, 2, old, 8, 4, 2, 0) + "\x01\x02\x03");
    SetNow(now);
    Start();
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 6, old, 5}}), Board(kHour));   /* appended once, then retired */
    EXPECT_EQ(nullptr, m_pMgr->FindEntry(3, 4, 6));
    EXPECT_EQ(nullptr, m_pMgr->FindEntry(3, 5, 29));
    EXPECT_EQ(nullptr, m_pMgr->FindEntry(3, 7, 2));
    const PerfValueEntry *e = m_pMgr->FindEntry(3, 6, 31);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(7u, e->u32Value);
    EXPECT_EQ(old, e->u32PeriodStart);
    EXPECT_EQ(std::string(20, '\0'), Board(kBackup).substr(16, 20));
}

TEST_F(PerfMgrTest, TableHoldsAtMost4095EntriesAndTheBackupAllOfThem)
{
    SetNow(At(2026, 3, 4, 10, 0, 10));
    Start();
    for (u32 i = 0; i < IVRA_PERF_MAX_ENTRIES; ++i) {
        Report(static_cast<u16>(1 + i / 1000), static_cast<u16>(i % 1000), 1u << 31, IVRA_PERF_KIND_LATEST, i);
    }
    EXPECT_EQ(IVRA_PERF_MAX_ENTRIES, m_pMgr->Capacity());
    PerfReport r{9, 9, 1u << 31};
    u32 v = 1;
    EXPECT_EQ(IVRA_PERF_ERR_TABLE_FULL, m_pMgr->ReportValue(&r, IVRA_PERF_KIND_LATEST, &v, IVRA_PERF_TYPE_U32));
    ASSERT_EQ(0, m_pMgr->SaveBackup(zevtest::TimeOf(At(2026, 3, 4, 10, 0, 10))));
    EXPECT_EQ(16u + 20u * IVRA_PERF_MAX_ENTRIES, Board(kBackup).size());
    Restart();
    EXPECT_EQ(IVRA_PERF_MAX_ENTRIES, m_pMgr->UsedEntries());
    const PerfValueEntry *e = m_pMgr->FindEntry(5, 94, 31);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(4094u, e->u32Value);
}

TEST_F(PerfMgrTest, ChangePeriodsAndSetCollectedAnnounce)
{
    SetNow(At(2026, 3, 4, 10, 2, 0));
    Start();
    ASSERT_EQ(1u, Ask(IVRA_MSG_PERF_SUBSCRIBE, "", kNms).size());
    Report(3, 4, 1u << 6, IVRA_PERF_KIND_MAX, 5);
    PerfValueKey keys[3] = {{3, 4, 6, IVRA_PERF_TYPE_U32}, {3, 5, 6, IVRA_PERF_TYPE_U32}, {3, 4, 6, 2}};
    const u8 periods[3] = {7, 7, 2};
    ASSERT_EQ(0, m_pMgr->ChangePeriods(keys, periods, 3));
    EXPECT_EQ(RingBytes(1, 1, {{3, 4, 6, At(2026, 3, 4, 10, 0, 0), 5}}), Board(kHour));
    std::vector<Reply> got = Drain(kNms);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(IVRA_MSG_PERF_REPORT_LIST, got[0].type);
    EXPECT_EQ(U16(1) + U16(3) + U16(4) + U8(6) + U8(7), got[0].payload);
    const u8 on[2] = {1, 1};
    PerfValueKey add[2] = {{3, 9, 6, IVRA_PERF_TYPE_S32}, {3, 4, 7, IVRA_PERF_TYPE_U32}};
    ASSERT_EQ(0, m_pMgr->SetCollected(add, on, 2));
    got = Drain(kNms);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(U16(1) + U16(3) + U16(9) + U8(6) + U8(1), got[0].payload);   /* (3,4,7) exists already */
    const PerfValueEntry *e = m_pMgr->FindEntry(3, 9, 6);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0x7FFFFFFFu, e->u32Value);
}

}  // namespace
