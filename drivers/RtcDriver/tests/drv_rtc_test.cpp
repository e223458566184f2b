/*
 * The RTC driver on the simulated board's clock device: reads and writes,
 * the clock's pace, its refusals and an unreadable or missing clock.
 * The driver opens its clock once: each case closes it and sets the board
 * configuration back in its tear-down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board_fixture.h"
#include "board_time.h"
#include "drv_adapter.h"
#include "drv_rtc.h"

namespace {

using zevtest::SecondsOf;
using zevtest::TimeOf;

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::string AdapterLog() { return ReadBoardFile(DRV_ADP_LOG_PATH); }

class RtcDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_RtcResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(RtcDriverTest, WrittenTimeIsReadBackAndRunsWithTheBoardClock)
{
    ASSERT_EQ(0, DRV_RTCInit(RTC0_ID));
    const u32 u32Set = 1930000000u;   /* 2031-02-28 */
    SysTime stSet = TimeOf(u32Set);
    ASSERT_EQ(0, DRV_RtcWrite(RTC0_ID, &stSet));
    SysTime stBoard = TimeOf(u32Set);
    ASSERT_EQ(0u, QTA_SystimeSet(&stBoard));

    QTA_TaskDelay(30000);   /* half a minute of board time */
    SysTime stRead{};
    ASSERT_EQ(0, DRV_RtcRead(RTC0_ID, &stRead));
    SysTime stNow{};
    ASSERT_EQ(0u, QTA_SystimeGet(&stNow));
    /* board time runs 100 times faster: allow for a loaded machine between the two reads */
    EXPECT_NEAR(static_cast<double>(SecondsOf(stNow)), SecondsOf(stRead), 30.0) << "the clock keeps the board's pace";
    EXPECT_GE(SecondsOf(stRead), u32Set + 29);
    EXPECT_EQ(0, stRead.u8Week);
    EXPECT_EQ(0u, stRead.u32MilliSec);
    /* the device file holds the clock's offset, so it keeps its time while the unit is off */
    EXPECT_NE("0\n", ReadBoardFile("/dev/rtc0"));
}

TEST_F(RtcDriverTest, WriteRefusesYearsOutsideTheClocksRange)
{
    ASSERT_EQ(0, DRV_RTCInit(RTC0_ID));
    std::string before = ReadBoardFile("/dev/rtc0");
    for (u16 u16Year : {1999, 2070}) {
        SysTime t{u16Year, 6, 1, 0, 0, 0, 0, 0};
        EXPECT_EQ(-1, DRV_RtcWrite(RTC0_ID, &t)) << u16Year;
    }
    EXPECT_NE(std::string::npos, AdapterLog().find("] usYear = 1999 err\n")) << AdapterLog();
    EXPECT_NE(std::string::npos, AdapterLog().find("] Year = 2070 err\n")) << AdapterLog();
    EXPECT_EQ(before, ReadBoardFile("/dev/rtc0")) << "the clock was not touched";
    SysTime stBad{2030, 2, 30, 0, 0, 0, 0, 0};
    EXPECT_EQ(-1, DRV_RtcWrite(RTC0_ID, &stBad)) << "30 February";
    EXPECT_EQ(before, ReadBoardFile("/dev/rtc0"));
}

TEST_F(RtcDriverTest, ClockMustBeOpenedAndExist)
{
    SysTime t{2030, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(-1, DRV_RtcRead(RTC0_ID, &t));
    EXPECT_EQ(-1, DRV_RtcWrite(RTC0_ID, &t));
    EXPECT_NE(std::string::npos, AdapterLog().find("RtcDriver[")) << AdapterLog();
    EXPECT_NE(std::string::npos, AdapterLog().find("] RTC0 not open 0\n")) << AdapterLog();
    EXPECT_EQ(-1, DRV_RTCInit(RTC0_ID + 2));
    EXPECT_NE(std::string::npos, AdapterLog().find("] RTC2 not exist!\n")) << AdapterLog();
    ASSERT_EQ(0, DRV_RTCInit(RTC0_ID));
    EXPECT_EQ(-1, DRV_RtcRead(RTC0_ID + 2, &t));
    EXPECT_EQ(0, DRV_RtcRead(RTC0_ID, &t));
}

TEST_F(RtcDriverTest, ClockThatLostItsTimeFailsUntilItIsSetAgain)
{
    ASSERT_EQ(0, DRV_RTCInit(RTC0_ID));
    WriteBoardFile("/dev/rtc0", "battery flat\n");
    SysTime t{};
    EXPECT_EQ(-1, DRV_RtcRead(RTC0_ID, &t));
    EXPECT_NE(std::string::npos, AdapterLog().find("] DRV_RtcRead err -1\n")) << AdapterLog();
    SysTime stSet = TimeOf(1900000000u);
    ASSERT_EQ(0, DRV_RtcWrite(RTC0_ID, &stSet));
    ASSERT_EQ(0, DRV_RtcRead(RTC0_ID, &t));
    EXPECT_GE(SecondsOf(t), 1900000000u);
    EXPECT_LT(SecondsOf(t), 1900000000u + 30) << "read back what was set, a few board seconds on";
}

TEST_F(RtcDriverTest, MissingDeviceCannotBeOpened)
{
    ASSERT_EQ(0, remove(zevtest::HostPath("/dev/rtc0").c_str()));
    EXPECT_EQ(-1, DRV_RTCInit(RTC0_ID));
    EXPECT_NE(std::string::npos, AdapterLog().find("] open /dev/rtc0 err -1\n")) << AdapterLog();
    SysTime t{};
    EXPECT_EQ(-1, DRV_RtcRead(RTC0_ID, &t));
}

TEST_F(RtcDriverTest, WithoutAnIdentifiedBoardTheClockIsNotOpened)
{
    WriteBoardFile("/sim/dev/bsp_prj", "");
    WriteBoardFile("/sim/version", "");
    EXPECT_EQ(-1, DRV_RTCInit(RTC0_ID));
    EXPECT_NE(std::string::npos, AdapterLog().find("] DRV_RTCInit err -1\n")) << AdapterLog();
    EXPECT_EQ(std::string::npos, AdapterLog().find("init rtc0"));
    SysTime t{};
    EXPECT_EQ(-1, DRV_RtcRead(RTC0_ID, &t));
}

}  // namespace
