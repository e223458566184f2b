/*
 * Where the board's free-running calendar starts: from the pair the last run
 * kept in /dev/rtc_base plus the host time since, else at the host's calendar;
 * and how the running unit keeps that pair.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <time.h>

#include "board.h"
#include "board_fixture.h"
#include "kill_at_write.h"
#include "plat_internal.h"

namespace {

constexpr s64 kSecond = 1000000000ll;
constexpr s64 kLatest = 0xFFFFFFFFll * kSecond;

s64 HostNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<s64>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

class BoardCalendarTest : public zevtest::BoardTest {};

TEST_F(BoardCalendarTest, StartGoesOnFromTheKeptCalendarPlusTheTimeOff)
{
    const s64 s64Now = HostNow();
    const s64 s64Kept = 1956528000ll * kSecond;   /* 2032-01-01, where the last run's board stood */
    struct Case {
        const char *pszWhat;
        std::string content;   /* "" with bFile false: no file at all */
        bool bFile;
        s64 s64Expected;       /* -1: the host's calendar */
    };
    const Case astCases[] = {
        {"off for five seconds", std::to_string(s64Kept) + " " + std::to_string(s64Now - 5 * kSecond) + "\n", true,
         s64Kept + 5 * kSecond},
        {"the host clock went back", std::to_string(s64Kept) + " " + std::to_string(s64Now + 3600 * kSecond) + "\n", true,
         s64Kept},
        {"at the end of the calendar", std::to_string(kLatest - kSecond) + " 1\n", true, kLatest},
        {"no file", "", false, -1},
        {"empty", "", true, -1},
        {"one number", std::to_string(s64Kept) + "\n", true, -1},
        {"no line end", std::to_string(s64Kept) + " " + std::to_string(s64Now), true, -1},
        {"negative", "-5 " + std::to_string(s64Now) + "\n", true, -1},
        {"zero", "0 " + std::to_string(s64Now) + "\n", true, -1},
        {"beyond the calendar", std::to_string(kLatest + 1) + " " + std::to_string(s64Now) + "\n", true, -1},
        {"beyond 64 bits", "99999999999999999999999 " + std::to_string(s64Now) + "\n", true, -1},
        {"more after the pair", std::to_string(s64Kept) + " " + std::to_string(s64Now) + "\nx", true, -1},
        {"a word", "kept\n", true, -1},
    };
    for (const Case &c : astCases) {
        BRD_Unlink("/dev/rtc_base");
        if (c.bFile) {
            zevtest::WriteBoardFile("/dev/rtc_base", c.content);
        }
        const s64 s64Before = HostNow();
        const s64 s64Start = plat::BoardCalendarStartNs();
        const s64 s64Expected = (c.s64Expected < 0) ? s64Before : c.s64Expected;
        EXPECT_NEAR(static_cast<double>(s64Expected), static_cast<double>(s64Start), 0.5 * kSecond) << c.pszWhat;
    }
}

/* ---- the record form the running unit writes ---- */

constexpr s64 kDay = 86400ll * kSecond;
constexpr s64 kBase = 1956528000ll * kSecond;   /* 2032-01-01 */

u32 Crc32(const std::string &text)
{
    u32 u32Crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        u32Crc ^= c;
        for (int i = 0; i < 8; ++i) {
            u32Crc = (u32Crc >> 1) ^ ((u32Crc & 1u) ? 0xEDB88320u : 0u);
        }
    }
    return ~u32Crc;
}

/* One record as the file's layout describes it: 10-digit sequence, 20-digit
 * calendar and host counts, the CRC-32 of the text before it. */
std::string Record(unsigned long long ullSeq, s64 s64Calendar, s64 s64Host)
{
    char szHead[64];
    snprintf(szHead, sizeof(szHead), "%010llu %020lld %020lld ", ullSeq, static_cast<long long>(s64Calendar),
             static_cast<long long>(s64Host));
    char szCheck[16];
    snprintf(szCheck, sizeof(szCheck), "%08x\n", static_cast<unsigned>(Crc32(szHead)));
    return std::string(szHead) + szCheck;
}

/* The day after kBase that a start goes on from, given the host time at
 * which its pair was kept (a start adds the time off since, which a loaded
 * host can make seconds long), -1 for a start at the host's calendar, -2 for
 * anything else. */
int DayOfStart(s64 s64KeptAt)
{
    const s64 s64Before = HostNow();
    const s64 s64Start = plat::BoardCalendarStartNs();
    if (std::llabs(s64Start - s64Before) < kSecond) {
        return -1;
    }
    const s64 s64Off = (s64Before > s64KeptAt) ? s64Before - s64KeptAt : 0;
    const s64 s64Kept = s64Start - s64Off;
    const s64 s64Days = (s64Kept - kBase + kDay / 2) / kDay;
    return (s64Days >= 0 && std::llabs(s64Kept - (kBase + s64Days * kDay)) < kSecond) ? static_cast<int>(s64Days) : -2;
}

TEST_F(BoardCalendarTest, StartGoesOnFromTheNewestWholeRecord)
{
    const s64 s64Now = HostNow();
    const std::string r7 = Record(7, kBase + 1 * kDay, s64Now);
    const std::string r8 = Record(8, kBase + 2 * kDay, s64Now);
    std::string badCheck = r8;
    badCheck[12] = (badCheck[12] == '1') ? '2' : '1';   /* a digit of the calendar, the check as it was */
    struct Case {
        const char *pszWhat;
        std::string content;
        int iDay;   /* as DayOfStart */
    };
    const Case astCases[] = {
        {"the newer in the second place", r7 + r8, 2},
        {"the newer in the first place", r8 + r7, 2},
        {"the newer's check fails", badCheck + r7, 1},
        {"neither holds", badCheck + badCheck, -1},
        {"one record only", r8, -1},
        {"a third line", r7 + r8 + "\n", -1},
        {"sequence 0", Record(0, kBase + 2 * kDay, s64Now) + r7, 1},
        {"a calendar of 0", Record(9, 0, s64Now) + r7, 1},
        {"beyond the calendar", Record(9, kLatest + 1, s64Now) + r7, 1},
        {"a host time of 0", Record(9, kBase + 3 * kDay, 0) + r7, 1},
        {"the pair of an older unit", std::to_string(kBase + 4 * kDay) + " " + std::to_string(s64Now) + "\n", 4},
    };
    for (const Case &c : astCases) {
        zevtest::WriteBoardFile("/dev/rtc_base", c.content);
        EXPECT_EQ(c.iDay, DayOfStart(s64Now)) << c.pszWhat;
    }
}

ino_t InodeOf(const std::string &boardPath)
{
    struct stat st {};
    return (stat(zevtest::HostPath(boardPath).c_str(), &st) == 0) ? st.st_ino : 0;
}

TEST_F(BoardCalendarTest, KeepingWritesInPlaceAndAStartGoesOnFromTheLastPair)
{
    const s64 s64Now = HostNow();
    for (const char *pszBefore : {"", "12 34\n", "kept\n"}) {
        SCOPED_TRACE(pszBefore);
        BRD_Unlink("/dev/rtc_base");
        if (*pszBefore != '\0') {
            zevtest::WriteBoardFile("/dev/rtc_base", pszBefore);
        }
        plat::WriteBoardCalendar(kBase + 1 * kDay, s64Now);
        EXPECT_EQ(1, DayOfStart(s64Now)) << "the file made anew";
        EXPECT_FALSE(zevtest::BoardFileExists("/dev/rtc_base.new"));
        const ino_t ino = InodeOf("/dev/rtc_base");
        for (int iDay = 2; iDay <= 6; ++iDay) {
            plat::WriteBoardCalendar(kBase + iDay * kDay, s64Now);
            EXPECT_EQ(iDay, DayOfStart(s64Now));
            EXPECT_EQ(ino, InodeOf("/dev/rtc_base")) << "a write took the name anew";
            EXPECT_EQ(124u, zevtest::ReadBoardFile("/dev/rtc_base").size());
        }
    }
}

/* A write cut short leaves some bytes of its record new and the rest as
 * they were (written from its start, or its end first as pages may be):
 * the start then takes the other record, never a mixture. */
TEST_F(BoardCalendarTest, ATornRecordIsIgnored)
{
    const s64 s64Now = HostNow();
    BRD_Unlink("/dev/rtc_base");
    plat::WriteBoardCalendar(kBase + 1 * kDay, s64Now);
    plat::WriteBoardCalendar(kBase + 2 * kDay, s64Now);
    const std::string before = zevtest::ReadBoardFile("/dev/rtc_base");
    plat::WriteBoardCalendar(kBase + 3 * kDay, s64Now);
    const std::string after = zevtest::ReadBoardFile("/dev/rtc_base");
    ASSERT_EQ(124u, before.size());
    ASSERT_EQ(124u, after.size());
    size_t uFirst = 0;
    while (uFirst < before.size() && before[uFirst] == after[uFirst]) {
        ++uFirst;
    }
    size_t uEnd = before.size();
    while (uEnd > uFirst && before[uEnd - 1] == after[uEnd - 1]) {
        --uEnd;
    }
    const size_t uRecord = (uFirst / 62) * 62;
    ASSERT_LE(uEnd, uRecord + 62) << "one write changed more than one record";
    u32 u32Torn = 0;
    for (size_t k = uRecord; k <= uRecord + 62; ++k) {
        const std::string newHead = after.substr(0, k) + before.substr(k);
        const std::string newTail = before.substr(0, k) + after.substr(k);
        for (const std::string &torn : {newHead, newTail}) {
            zevtest::WriteBoardFile("/dev/rtc_base", torn);
            const bool bWhole = torn.compare(uRecord, 62, after, uRecord, 62) == 0;
            u32Torn += bWhole ? 0u : 1u;
            EXPECT_EQ(bWhole ? 3 : 2, DayOfStart(s64Now)) << "cut at byte " << k << (&torn == &newHead ? ", head new" : ", tail new");
        }
    }
    EXPECT_GT(u32Torn, 100u);
}

/* The unit killed at each change of its keeping: the next start goes on
 * from a pair it wrote whole, never from the host's calendar. */
TEST_F(BoardCalendarTest, AKilledKeepingLeavesAWholePair)
{
    const s64 s64Now = HostNow();
    const std::string oldPair = std::to_string(kBase) + " " + std::to_string(s64Now) + "\n";
    std::vector<int> days;
    const u32 u32Points = zevtest::ForEachKillPoint(
        [&]() {
            BRD_Unlink("/dev/rtc_base.new");
            zevtest::WriteBoardFile("/dev/rtc_base", oldPair);
        },
        [&]() {
            for (int iDay = 1; iDay <= 4; ++iDay) {
                plat::WriteBoardCalendar(kBase + iDay * kDay, s64Now);
            }
        },
        [&](u32 u32Point) {
            const int iDay = DayOfStart(s64Now);
            EXPECT_TRUE(iDay >= 0 && iDay <= 4) << "kill point " << u32Point << ": day " << iDay;
            EXPECT_TRUE(days.empty() || iDay >= days.back()) << "kill point " << u32Point << " went back";
            days.push_back(iDay);
        });
    if (u32Points == 0) {
        GTEST_SKIP() << "this machine cannot trace a child";
    }
    EXPECT_EQ(4, DayOfStart(s64Now)) << "the whole run";
    EXPECT_EQ(4, days.empty() ? -1 : days.back()) << "killed after its last change: the last write's record stands";
}

}  // namespace
