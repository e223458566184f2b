/*
 * The daemon's utility routines: time text both ways, the period timer and
 * the bounded serial read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "lpd_log.h"
#include "lpd_util.h"

namespace {

TEST(LpdUtilTest, TimeTextBothWays)
{
    struct tm stTm;
    ASSERT_EQ(0, StrToTm(&stTm, "2024-06-15 13:45:30"));
    EXPECT_EQ(124, stTm.tm_year);
    EXPECT_EQ(5, stTm.tm_mon);
    EXPECT_EQ(15, stTm.tm_mday);
    EXPECT_EQ(13, stTm.tm_hour);
    EXPECT_EQ(45, stTm.tm_min);
    EXPECT_EQ(30, stTm.tm_sec);
    EXPECT_EQ(0, stTm.tm_wday);
    EXPECT_EQ(0, stTm.tm_yday);
    EXPECT_EQ(0, stTm.tm_isdst);
    for (const char *pszBad : {"2024-06-15", "", "13:45:30 2024-06-15", "x"}) {
        EXPECT_EQ(-1, StrToTm(&stTm, pszBad)) << pszBad;
    }
    time_t tTime = 0;
    ASSERT_EQ(0, StrToTime_t(&tTime, "2001-02-03 04:05:06"));
    char sz[20];
    EXPECT_STREQ("2001-02-03 04:05:06", Time_tToStr(sz, tTime));
}

TEST(LpdUtilTest, PeriodTimer)
{
    SetLogLevel(3);
    tagTimesPeriod stPeriod;
    CTp_Init(&stPeriod);
    EXPECT_FALSE(CTp_GetTimeslice(&stPeriod, 3600));
    EXPECT_TRUE(CTp_GetTimeslice(&stPeriod, 0));
    const time_t tSaved = stPeriod.m_SaveTime;
    stPeriod.m_SaveTime = tSaved - 10;
    EXPECT_FALSE(CTp_GetTimeslice(&stPeriod, 11));
    EXPECT_TRUE(CTp_GetTimeslice(&stPeriod, 10));
    EXPECT_GE(stPeriod.m_SaveTime, tSaved) << "saved anew";
    CTp_Exit(&stPeriod);
    EXPECT_EQ(0, stPeriod.m_SaveTime);
}

TEST(LpdUtilTest, SerialReadTakesWhatCame)
{
    int aiPipe[2];
    ASSERT_EQ(0, pipe(aiPipe));
    ASSERT_EQ(3, write(aiPipe[1], "abc", 3));
    char buf[8];
    EXPECT_EQ(3, read_serial(aiPipe[0], buf, sizeof(buf)));
    close(aiPipe[1]);
    EXPECT_EQ(0, read_serial(aiPipe[0], buf, sizeof(buf))) << "the other end gone";
    close(aiPipe[0]);
}

}  // namespace
