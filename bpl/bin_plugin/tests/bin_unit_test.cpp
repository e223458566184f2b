/*
 * The binary plug-in in sitectl on a fresh simulated board: a start whose
 * settings file cannot be made leaves the plug-in's task idle, and the task
 * watchdog restarts the unit after its limit of 120 checks of 2 s.
 *
 * The watchdog counts host time on a faster board clock (a task gets no more
 * host time per board second there); this unit has it count board time, so
 * the four minutes of board time pass at time scale 20.
 */
#include <gtest/gtest.h>

#include <string>

#include "eventually.h"
#include "log_lines.h"
#include "unit_runner.h"

namespace {

using zevtest::DaySeconds;
using zevtest::LineWith;

TEST(BinPluginUnit, SettingsFileThatCannotBeMadeHangsTheTask)
{
    zevtest::UnitRun unit(20);
    ASSERT_FALSE(unit.Root().empty());
    unit.SetEnv("ZEV_SIM_WATCHDOG_BOARD_TIME", "1");
    /* a folder in the settings file's place */
    unit.WriteFile("/home/sys_cfg/bin_plugin_cfg_info.ivra/x", "");
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("hang 67", 120000)) << unit.RunLog() << unit.Console();
    const long lHang = DaySeconds(LineWith(unit.RunLog(), "hang 67"));
    /* the record's whole line: the file is there before its line is written */
    ASSERT_TRUE(zevtest::Eventually([&unit] { return unit.ReadFile("/sim/reboots.log").find('\n') != std::string::npos; },
                                    300000))
        << unit.RunLog();
    const std::string reboot = unit.ReadFile("/sim/reboots.log");
    EXPECT_NE(std::string::npos, reboot.find("!T BinPlugin")) << reboot;
    /* 120 checks of 2 s without a heartbeat, on the run log's clock; a loaded host's checks
     * come late (a timer fallen behind starts again from then), never early */
    const long lReboot = DaySeconds(LineWith(unit.RunLog(), "!T BinPlugin"));
    EXPECT_GE(lReboot - lHang, 236) << unit.RunLog();
    EXPECT_LE(lReboot - lHang, 300) << unit.RunLog();
    unit.Stop();
}

}  // namespace
