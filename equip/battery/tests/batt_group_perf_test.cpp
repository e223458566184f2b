/*
 * The rules of the group's performance records: duration classes and
 * histogram bins at their edges, the seconds counter's advance, the period
 * mask and the status record's 45-run delay for discharging.
 */
#include <gtest/gtest.h>

#include <vector>

#include "batt_group_perf.h"

namespace {

struct EpisodeCase {
    u32 u32Minutes;
    u32 u32Class;
    // The entry in the table includes the offset of 11, so a bin is entry minus 11: 480 min has
    // entry 19, which is bin 8.
    u32 u32HistogramEntry;   /* of a discharge: 11 + bin */
};

TEST(BattGroupPerf, DischargeClassAndHistogramEntryByMinutes)
{
    // Upper edges are inclusive: 30 min stays in class 0 and 31 min moves to class 1. Bins are
    // finer than classes for long episodes: 180 and 181 min share class 3 but fall in entries 14
    // and 15.
    const EpisodeCase astCases[] = {
        {1, 0, 11},   {30, 0, 11},  {31, 1, 12},  {60, 1, 12},  {61, 2, 13},  {120, 2, 13},
        {121, 3, 14}, {180, 3, 14}, {181, 3, 15}, {240, 3, 15}, {241, 4, 16}, {480, 4, 19},
        {481, 5, 20}, {500, 5, 20},
    };
    for (const EpisodeCase &c : astCases) {
        // The edge minutes divide to exact floats (30 gives 0.5, 480 gives 8), so rounding can't
        // push an edge across its limit.
        const float fHours = static_cast<float>(c.u32Minutes) / 60.0f;
        EXPECT_EQ(c.u32Class, BattDurationClass(fHours)) << c.u32Minutes << " min";
        EXPECT_EQ(c.u32HistogramEntry, 11u + BattHistogramBin(fHours)) << c.u32Minutes << " min";
    }
}

TEST(BattGroupPerf, MinuteFractionIsTheRecordsFloat)
{
    // EXPECT_EQ compares floats exactly, so even a neighbouring float value fails.
    EXPECT_EQ(0.016666668f, BATT_PERF_MINUTE_H);
}

TEST(BattGroupPerf, SecondsAdvance)
{
    // Only a difference of 2 counts as 2; a larger jump or a step back counts as 1. The difference
    // survives the counter's wrap: 0xFFFFFFFE to 0 is 2.
    struct {
        u32 u32Last;
        u32 u32Now;
        u32 u32Advance;
    } const astCases[] = {
        {100, 101, 1}, {100, 102, 2}, {100, 103, 1}, {100, 110, 1}, {100, 99, 1},
        {0xFFFFFFFFu, 0, 1}, {0xFFFFFFFEu, 0, 2},
    };
    for (const auto &c : astCases) {
        EXPECT_EQ(c.u32Advance, BattSecondsAdvance(c.u32Last, c.u32Now)) << c.u32Last << " -> " << c.u32Now;
    }
}

TEST(BattGroupPerf, PeriodMask)
{
    EXPECT_EQ(1u, BattPeriodMask(0));
    EXPECT_EQ(2u, BattPeriodMask(1));
    EXPECT_EQ(0x40u, BattPeriodMask(6));
    EXPECT_EQ(0x80000000u, BattPeriodMask(31));
    // Shifting a 32-bit value by 32 or more is undefined in C++, so these indexes must give an
    // empty mask.
    EXPECT_EQ(0u, BattPeriodMask(32));
    EXPECT_EQ(0u, BattPeriodMask(0xFFFFFFFFu));
}

/* Runs the statuses through the record; returns the runs (1-based) that reported. */
std::vector<u32> ReportedRuns(const std::vector<u32> &statuses, std::vector<u32> *pReportedValues)
{
    BattStatusRecord stRecord;
    BattStatusRecordInit(&stRecord);
    std::vector<u32> runs;
    for (u32 i = 0; i < statuses.size(); ++i) {
        if (BattStatusRecordStep(&stRecord, statuses[i]) != 0) {
            runs.push_back(i + 1);
            // Values are appended to what the caller's vector already holds.
            pReportedValues->push_back(statuses[i]);
        }
    }
    return runs;
}

TEST(BattGroupPerf, StatusRecordReportsDischargingAfter45Runs)
{
    std::vector<u32> statuses(5, 0);
    statuses.insert(statuses.end(), 100, 2);
    statuses.push_back(0);
    std::vector<u32> values;
    const std::vector<u32> runs = ReportedRuns(statuses, &values);
    // Discharging starts at run 6, so its 45th run is 50; the remaining 55 report nothing, and the
    // 0 at run 106 is reported at once.
    EXPECT_EQ((std::vector<u32>{1, 5 + 45, 106}), runs);
    EXPECT_EQ((std::vector<u32>{0, 2, 0}), values);
}

TEST(BattGroupPerf, StatusRecordNeverRecordsAShortDischarge)
{
    std::vector<u32> statuses(3, 1);
    statuses.insert(statuses.end(), 30, 2);   /* 3 s of discharging */
    statuses.insert(statuses.end(), 3, 0);
    statuses.push_back(3);
    std::vector<u32> values;
    (void)ReportedRuns(statuses, &values);
    // At 30 runs for 3 s, the delay of 45 runs is 4.5 s.
    EXPECT_EQ((std::vector<u32>{1, 0, 3}), values);
}

TEST(BattGroupPerf, StatusRecordReportsFirstDischargeOnlyAfter45Runs)
{
    std::vector<u32> statuses(44, 2);
    std::vector<u32> values;
    EXPECT_TRUE(ReportedRuns(statuses, &values).empty());
    statuses.push_back(2);
    values.clear();
    // Each call starts a fresh record, so the 44 earlier runs don't count here.
    EXPECT_EQ((std::vector<u32>{45}), ReportedRuns(statuses, &values));
}

}  // namespace
