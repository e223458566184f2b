/*
 * The PWM and capture driver on the simulated /dev/pwm: the period check,
 * duties and output switches landing in the device, a duty kept before its
 * checks, capture reads by channel. Each case runs in a process of its own
 * (the descriptor is opened once).
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_pwm.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

class PwmDriverTest : public zevtest::BoardTest {};

// Matches whole lines only: "duty0 12" is not found in "duty0 125". The added leading newline lets
// the first line match too; the last one must end in a newline.
bool HasLine(const std::string &text, const std::string &line) { return ("\n" + text).find("\n" + line + "\n") != std::string::npos; }

TEST_F(PwmDriverTest, APeriodOtherThan250IsRefusedAndLeavesTheOutputsUnusable)
{
    EXPECT_EQ(-1, DRV_GpTimerInit(GPT0_ID, 200));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("u32Period = 200, change to 250!"));
    EXPECT_EQ(-1, DRV_PwmOutputCtl(GPT0_ID, 0, 1));
    EXPECT_EQ(-1, DRV_PwmDutyWrite(GPT0_ID, 0, 125));
    // The period is valid this time, so only the device id can be the cause of the refusal.
    EXPECT_EQ(-1, DRV_GpTimerInit(GPT0_ID + 1, 250));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/dev/pwm")) << "nothing reached the device";
}

TEST_F(PwmDriverTest, DutiesAndOutputsLandInTheDevice)
{
    ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
    EXPECT_EQ(0, DRV_PwmOutputCtl(GPT0_ID, 0, 1));
    EXPECT_EQ(0, DRV_PwmOutputCtl(GPT0_ID, 1, 0));
    EXPECT_EQ(0, DRV_PwmDutyWrite(GPT0_ID, 0, 125));
    EXPECT_EQ(0, DRV_PwmDutyWrite(GPT0_ID, 1, 250));
    std::string state = ReadBoardFile("/sim/dev/pwm");
    EXPECT_TRUE(HasLine(state, "out0 1")) << state;
    EXPECT_TRUE(HasLine(state, "out1 0")) << state;
    EXPECT_TRUE(HasLine(state, "duty0 125")) << state;
    EXPECT_TRUE(HasLine(state, "duty1 250")) << state;
    EXPECT_EQ(125u, DRV_PwmLastDuty(0));
    // Channel 2 is the first one past the two outputs.
    EXPECT_EQ(-1, DRV_PwmOutputCtl(GPT0_ID, 2, 1));
}

TEST_F(PwmDriverTest, ARefusedDutyIsStillKeptAsTheChannelsLastDuty)
{
    ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
    ASSERT_EQ(0, DRV_PwmDutyWrite(GPT0_ID, 0, 100));
    // 251 is the first duty above the period: it is refused by the driver but remembered.
    EXPECT_EQ(-1, DRV_PwmDutyWrite(GPT0_ID, 0, 251));
    EXPECT_EQ(251u, DRV_PwmLastDuty(0));
    EXPECT_EQ(-1, DRV_PwmDutyWrite(GPT0_ID, 3, 77)) << "channel 3 is no output";
    EXPECT_EQ(77u, DRV_PwmLastDuty(1)) << "but its duty is kept for channel 3 AND 1";
    std::string state = ReadBoardFile("/sim/dev/pwm");
    // The device still holds 100, the last accepted duty, and has no line for channel 1, so
    // neither refused call got through to it.
    EXPECT_TRUE(HasLine(state, "duty0 100")) << state;
    EXPECT_EQ(std::string::npos, state.find("duty1")) << state;
}

TEST_F(PwmDriverTest, CapturesAreReadByChannelAndChannel4IsRefused)
{
    // 99 is a value that no read here delivers, which makes an untouched output variable visible.
    u32 u32Value = 99;
    EXPECT_EQ(-1, DRV_CapRead(GPT0_ID, 0, &u32Value)) << "not open";
    ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
    // Channel 1 is left out on purpose: its read must succeed and deliver 0.
    WriteBoardFile("/sim/dev/pwm", "cap0 1500\ncap3 2750\n");
    const struct {
        u8 u8Channel;
        u32 u32Expected;
    } kCases[] = {{0, 1500}, {1, 0}, {3, 2750}};
    for (const auto &c : kCases) {
        // Set again for each row; otherwise the 0 expected for channel 1 could not be told from a
        // read that stores nothing.
        u32Value = 99;
        EXPECT_EQ(0, DRV_CapRead(GPT0_ID, c.u8Channel, &u32Value)) << int(c.u8Channel);
        EXPECT_EQ(c.u32Expected, u32Value) << int(c.u8Channel);
    }
    EXPECT_EQ(-1, DRV_CapRead(GPT0_ID, 4, &u32Value));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("u8ChannelNo = 4, not exit!"));
    // The timer is open and channel 0 valid, so this -1 comes from the device id.
    EXPECT_EQ(-1, DRV_CapRead(GPT0_ID + 1, 0, &u32Value));
}

TEST_F(PwmDriverTest, AnAbsentDeviceFailsTheInit)
{
    // Makes the open itself fail. The descriptor is stored only after a successful open, so it
    // stays 0 and the output switch below is refused as not open.
    WriteBoardFile("/sim/dev/pwm", "absent 1\n");
    EXPECT_EQ(-1, DRV_GpTimerInit(GPT0_ID, 250));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("Failed To Open File: /dev/pwm -1"));
    EXPECT_EQ(-1, DRV_PwmOutputCtl(GPT0_ID, 0, 1));
}

}  // namespace
