/*
 * Energy management in a running sitectl on a fresh simulated board: the
 * task "ENERGYMANAGEPLUG" runs, registers with the task watchdog, the battery
 * group gets its lead-acid manager, and the task's ticks keep the watchdog
 * fed past its limit of 240 board seconds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(EmPluginUnitTest, TheTaskRunsAndTheBatteryGroupGetsItsManager)
{
    UnitRun unit(100);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    std::string output;
    EXPECT_EQ(0, unit.RunProgram({"debugging", "ivra", "t"}, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("ENERGYMANAGEPLUG")) << output;
    ASSERT_TRUE(unit.WaitFor("BGM:")) << unit.RunLog();
    std::string log = unit.RunLog();
    EXPECT_NE(std::string::npos, log.find(":ENERGYMANAGEPLUG")) << log;
    EXPECT_NE(std::string::npos, log.find("Reg ")) << log;
    EXPECT_EQ(1u, Count(log, "BGM:")) << log;
    EXPECT_NE(std::string::npos, log.find(" BE:")) << log;
    /* 300 board seconds at the time scale of 100: past the watchdog's 240 s */
    usleep(3200 * 1000);
    int iStatus = 0;
    EXPECT_FALSE(unit.WaitForExit(&iStatus, 100)) << "the unit still runs";
    EXPECT_FALSE(unit.FileExists("/sim/reboots.log")) << unit.ReadFile("/sim/reboots.log");
    EXPECT_EQ(std::string::npos, unit.RunLog().find("ENERGYMANAGEPLUG dead")) << unit.RunLog();
}

}  // namespace
