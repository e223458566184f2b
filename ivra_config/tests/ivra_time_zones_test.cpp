/*
 * The product's 111 time zones as the time manager applies them: every
 * zone's offset, and for every zone with daylight saving the local time just
 * before and at both changes of two years (one of them a leap year), with the
 * platform clock set to those instants. The change dates below are worked out
 * from the calendar, apart from the rules.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_cfg.h"
#include "ivra_public.h"
#include "ivra_time_mgr.h"
#include "ivra_time_zones.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "1", 1) == 0);

struct At {
    u8 u8Month;
    u8 u8Day;
    u8 u8Hour;
    u8 u8Minute;
};

/* Zones sharing a rule, with its start (local standard time) and end (local
 * daylight time) in 2025 and in 2028. */
struct DstGroup {
    std::initializer_list<u16> zones;
    At stStart2025;
    At stEnd2025;
    At stStart2028;
    At stEnd2028;
};

const DstGroup kGroups[] = {
    {{4, 6, 8, 12, 15, 18},                  { 3,  9,  2, 0}, {11,  2,  2, 0}, { 3, 12,  2, 0}, {11,  5,  2, 0}},
    {{23},                                   { 3,  9,  0, 1}, {11,  2,  0, 1}, { 3, 12,  0, 1}, {11,  5,  0, 1}},
    {{5, 7, 93},                             { 4,  6,  2, 0}, {10, 26,  2, 0}, { 4,  2,  2, 0}, {10, 29,  2, 0}},
    {{21},                                   {10, 12,  0, 0}, { 3,  9,  0, 0}, {10,  8,  0, 0}, { 3, 12,  0, 0}},
    {{24},                                   {10, 19,  0, 0}, { 2, 23,  0, 0}, {10, 15,  0, 0}, { 2, 27,  0, 0}},
    {{28},                                   {10,  5,  2, 0}, { 3,  9,  2, 0}, {10,  1,  2, 0}, { 3, 12,  2, 0}},
    {{96},                                   { 3, 29, 22, 0}, {10, 25, 23, 0}, { 3, 25, 22, 0}, {10, 28, 23, 0}},
    {{32, 98, 99},                           { 3, 30,  1, 0}, {10, 26,  2, 0}, { 3, 26,  1, 0}, {10, 29,  2, 0}},
    {{36, 100, 101, 102, 103, 37, 104, 105, 106, 107, 108, 38, 92, 39, 46, 53, 113, 114, 57, 67, 119, 76, 79, 125, 89},
                                             { 3, 30,  2, 0}, {10, 26,  3, 0}, { 3, 26,  2, 0}, {10, 29,  3, 0}},
    {{111, 112, 44, 48},                     { 3, 30,  3, 0}, {10, 26,  4, 0}, { 3, 26,  3, 0}, {10, 29,  4, 0}},
    {{58},                                   { 3, 30,  4, 0}, {10, 26,  5, 0}, { 3, 26,  4, 0}, {10, 29,  5, 0}},
    {{109},                                  { 3, 30,  0, 0}, {10, 26,  0, 0}, { 3, 26,  0, 0}, {10, 29,  0, 0}},
    {{41},                                   { 3, 28,  0, 0}, {10, 31,  1, 0}, { 3, 31,  0, 0}, {10, 27,  1, 0}},
    {{45},                                   { 4, 25,  0, 0}, { 9, 26,  0, 0}, { 4, 28,  0, 0}, { 9, 29,  0, 0}},
    {{49},                                   { 3, 28,  2, 0}, { 9, 14,  2, 0}, { 3, 31,  2, 0}, { 9, 10,  2, 0}},
    {{110},                                  { 4,  4,  0, 0}, {11,  7,  0, 0}, { 4,  7,  0, 0}, {11,  3,  0, 0}},
    {{47},                                   { 9,  7,  2, 0}, { 4,  6,  2, 0}, { 9,  3,  2, 0}, { 4,  2,  2, 0}},
    {{55},                                   { 3, 16,  0, 0}, { 9, 16,  0, 0}, { 3, 19,  0, 0}, { 9, 19,  0, 0}},
    {{80, 85, 126, 127, 86},                 {10,  5,  2, 0}, { 4,  6,  3, 0}, {10,  1,  2, 0}, { 4,  2,  3, 0}},
    {{88, 128},                              { 9, 28,  2, 0}, { 4,  6,  3, 0}, { 9, 24,  2, 0}, { 4,  2,  3, 0}},
};

/* Zones whose rule is in the table but which are not marked as having daylight saving. */
const std::set<u16> kUnflagged = {21, 24, 49};

u32 Seconds(u16 u16Year, const At &at)
{
    SysTime t{u16Year, at.u8Month, at.u8Day, at.u8Hour, at.u8Minute, 0, 0, 0};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    EXPECT_EQ(0u, QTA_SystimeSecSince1970(&t, &u32High, &u32Seconds));
    return u32Seconds;
}

/* Standard time of every zone in minutes east of UTC, by zone id, written out
 * from the places the zones are named after (as the product knows them: Caracas
 * at -4:30, Windhoek at +1, Istanbul and Minsk at +2, Novosibirsk at +6). */
struct ZoneOffset {
    u16 u16Zone;
    s32 s32Minutes;
};
const ZoneOffset kZoneOffsets[] = {
    {1, -720}, {3, -600}, {4, -540}, {5, -480}, {6, -480}, {7, -420}, {8, -420}, {9, -420},
    {12, -360}, {13, -360}, {93, -360}, {94, -300}, {14, -300}, {15, -300}, {17, -270}, {18, -240},
    {20, -240}, {21, -240}, {23, -210}, {24, -180}, {27, -180}, {28, -180}, {95, -180}, {96, -180},
    {97, -120}, {32, 0}, {98, 0}, {99, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 60},
    {100, 60}, {101, 60}, {102, 60}, {103, 60}, {37, 60}, {104, 60}, {105, 60}, {106, 60},
    {107, 60}, {108, 60}, {38, 60}, {92, 60}, {39, 60}, {47, 60}, {41, 120}, {109, 120},
    {110, 120}, {111, 120}, {112, 120}, {43, 120}, {44, 120}, {45, 120}, {46, 120}, {48, 120},
    {49, 120}, {50, 180}, {52, 180}, {53, 180}, {113, 180}, {114, 180}, {54, 180}, {55, 210},
    {56, 240}, {57, 240}, {58, 240}, {51, 240}, {60, 270}, {61, 300}, {63, 300}, {115, 300},
    {64, 330}, {116, 330}, {117, 330}, {118, 330}, {66, 345}, {67, 360}, {68, 360}, {119, 360},
    {69, 390}, {71, 420}, {120, 420}, {121, 420}, {72, 480}, {73, 480}, {122, 480}, {74, 480},
    {75, 480}, {123, 480}, {76, 480}, {77, 540}, {124, 540}, {78, 540}, {79, 540}, {80, 570},
    {81, 570}, {82, 600}, {125, 600}, {84, 600}, {85, 600}, {126, 600}, {127, 600}, {86, 600},
    {87, 660}, {88, 720}, {128, 720}, {89, 720}, {90, 720}, {129, 720}, {91, 780},
};

/* The standard offset of a zone in seconds; fails the case for a zone the list does not have. */
s32 StdOffset(u16 u16Zone)
{
    for (const ZoneOffset &z : kZoneOffsets) {
        if (z.u16Zone == u16Zone) {
            return z.s32Minutes * 60;
        }
    }
    ADD_FAILURE() << "zone " << u16Zone << " is not in the list";
    return 0;
}

const TimeZoneItem *Row(u16 u16Zone)
{
    for (const TimeZoneItem &row : g_astTimeZoneTable) {
        if (row.u16ZoneId == u16Zone) {
            return &row;
        }
    }
    return nullptr;
}

class TimeZoneTableTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        IvraGetCfgInstance()->SetTimeZoneTable(g_astTimeZoneTable, IVRA_TIME_ZONE_ROWS);
        m_pTime = CTimeManager::GetInstance();
        ASSERT_NE(nullptr, m_pTime);
    }

    /* The zone and daylight saving on, as a user would set them. */
    void Choose(u16 u16Zone)
    {
        ASSERT_EQ(0, m_pTime->SetZone(u16Zone)) << u16Zone;
        ASSERT_EQ(0, m_pTime->SetDstEnable(1)) << u16Zone;
    }

    /* Local minus UTC at a UTC instant, through the platform clock and the unit's local time. */
    static s64 OffsetAt(u32 u32Utc)
    {
        for (int iTry = 0; iTry < 5; ++iTry) {
            SysTime stUtc{};
            QTA_SystimeSec2Time(u32Utc, &stUtc);
            EXPECT_EQ(0u, QTA_SystimeSet(&stUtc));
            SysTime stLocal{};
            SysTime stAfter{};
            EXPECT_EQ(0, IVRA_GetLocalTime(&stLocal));
            EXPECT_EQ(0u, QTA_SystimeGet(&stAfter));
            u32 u32High = 0;
            u32 u32Local = 0;
            u32 u32After = 0;
            EXPECT_EQ(0u, QTA_SystimeSecSince1970(&stLocal, &u32High, &u32Local));
            EXPECT_EQ(0u, QTA_SystimeSecSince1970(&stAfter, &u32High, &u32After));
            if (u32After == u32Utc) {   /* the clock has not reached the next second meanwhile */
                return static_cast<s64>(u32Local) - u32Utc;
            }
        }
        ADD_FAILURE() << "the clock never stayed within the second " << u32Utc;
        return 0;
    }

    /* The UTC instant read back from the local time at that instant. */
    static u32 RoundTrip(u32 u32Utc)
    {
        SysTime stUtc{};
        SysTime stLocal{};
        SysTime stBack{};
        QTA_SystimeSec2Time(u32Utc, &stUtc);
        EXPECT_EQ(0u, QTA_TzGmt2LocalTime(&stUtc, &stLocal));
        EXPECT_EQ(0u, QTA_TzLocalTime2Gmt(&stLocal, &stBack));
        u32 u32High = 0;
        u32 u32Back = 0;
        EXPECT_EQ(0u, QTA_SystimeSecSince1970(&stBack, &u32High, &u32Back));
        return u32Back;
    }

    CTimeManager *m_pTime = nullptr;
};

TEST_F(TimeZoneTableTest, RowsAgreeWithTheirLabelsAndRules)
{
    std::set<u16> ids;
    std::set<u16> withRule;
    for (const DstGroup &g : kGroups) {
        withRule.insert(g.zones.begin(), g.zones.end());
    }
    for (const TimeZoneItem &row : g_astTimeZoneTable) {
        EXPECT_TRUE(ids.insert(row.u16ZoneId).second) << "zone id twice: " << row.u16ZoneId;
        ASSERT_NE(nullptr, row.pszLabel);
        EXPECT_EQ(48 + StdOffset(row.u16ZoneId) / 900, row.u8OffsetCode) << row.u16ZoneId << " " << row.pszLabel;
        ASSERT_NE(nullptr, row.pstDst) << row.u16ZoneId;
        bool bRule = withRule.count(row.u16ZoneId) != 0;
        EXPECT_EQ(bRule ? 3600u : 0u, row.pstDst->u32Shift) << row.u16ZoneId;
        EXPECT_EQ(bRule && kUnflagged.count(row.u16ZoneId) == 0, row.u8DstFlag != 0) << row.u16ZoneId;
        EXPECT_EQ(bRule, row.pstDst->szName[0] != '\0') << row.u16ZoneId;
        for (u32 i = 0; i < IVRA_LCD_LANGUAGES; ++i) {
            ASSERT_NE(nullptr, row.ppszLongNames[i]);
            ASSERT_NE(nullptr, row.ppszShortNames[i]);
        }
    }
    EXPECT_EQ(IVRA_TIME_ZONE_ROWS, ids.size());
    EXPECT_EQ(sizeof(kZoneOffsets) / sizeof(kZoneOffsets[0]), ids.size()) << "every zone of the list is a row";
    EXPECT_STREQ("Beijing", Row(72)->ppszLongNames[0]);
    EXPECT_STREQ("America", Row(6)->pstDst->szName);
    EXPECT_STREQ("PST", Row(6)->ppszShortNames[0]);
    EXPECT_STREQ("London", Row(99)->pstDst->szName);
    EXPECT_EQ(71, Row(66)->u8OffsetCode) << "Kathmandu, +05:45";
}

TEST_F(TimeZoneTableTest, EveryZoneWithoutRuleKeepsItsOffsetAllYear)
{
    std::set<u16> withRule;
    for (const DstGroup &g : kGroups) {
        withRule.insert(g.zones.begin(), g.zones.end());
    }
    for (const TimeZoneItem &row : g_astTimeZoneTable) {
        if (withRule.count(row.u16ZoneId) != 0) {
            continue;
        }
        Choose(row.u16ZoneId);
        s64 s64Offset = StdOffset(row.u16ZoneId);
        for (u32 u32Utc : {Seconds(2025, {1, 15, 12, 0}), Seconds(2025, {7, 15, 12, 0})}) {
            EXPECT_EQ(s64Offset, OffsetAt(u32Utc)) << "zone " << row.u16ZoneId << " at " << u32Utc;
        }
    }
}

TEST_F(TimeZoneTableTest, DaylightSavingStartsAndEndsOnTheRightInstants)
{
    for (const DstGroup &g : kGroups) {
        for (u16 u16Zone : g.zones) {
            const TimeZoneItem *pRow = Row(u16Zone);
            ASSERT_NE(nullptr, pRow) << u16Zone;
            Choose(u16Zone);
            const s64 s64Std = StdOffset(u16Zone);
            const s64 s64Dst = s64Std + 3600;
            struct Change {
                u16 u16Year;
                At stStart;
                At stEnd;
            };
            for (const Change &c : {Change{2025, g.stStart2025, g.stEnd2025}, Change{2028, g.stStart2028, g.stEnd2028}}) {
                const u32 u32Start = static_cast<u32>(Seconds(c.u16Year, c.stStart) - s64Std);
                const u32 u32End = static_cast<u32>(Seconds(c.u16Year, c.stEnd) - s64Dst);
                std::string where = "zone " + std::to_string(u16Zone) + " year " + std::to_string(c.u16Year);
                EXPECT_EQ(s64Std, OffsetAt(u32Start - 1)) << where << ": just before the start";
                EXPECT_EQ(s64Dst, OffsetAt(u32Start)) << where << ": at the start";
                EXPECT_EQ(s64Dst, OffsetAt(u32End - 1)) << where << ": just before the end";
                EXPECT_EQ(s64Std, OffsetAt(u32End)) << where << ": at the end";
                for (u32 u32Utc : {u32Start - 1, u32Start, u32End - 3601, u32End + 3600}) {
                    EXPECT_EQ(u32Utc, RoundTrip(u32Utc)) << where << " back from local time at " << u32Utc;
                }
            }
        }
    }
}

TEST_F(TimeZoneTableTest, SwitchingDaylightSavingOffRestoresStandardTime)
{
    Choose(127);   /* Sydney, in its summer */
    const u32 u32Utc = Seconds(2025, {1, 15, 12, 0});
    EXPECT_EQ(11 * 3600, OffsetAt(u32Utc));
    ASSERT_EQ(0, m_pTime->SetDstEnable(0));
    EXPECT_EQ(10 * 3600, OffsetAt(u32Utc));
    ASSERT_EQ(0, m_pTime->SetDstEnable(1));
    EXPECT_EQ(11 * 3600, OffsetAt(u32Utc));
}

}  // namespace
