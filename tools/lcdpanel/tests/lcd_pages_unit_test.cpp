/*
 * The LCD's contrast and restore pages end to end: sitectl on a fresh board
 * at time scale 2, looked at with "lcdpanel text" and pressed with "lcdpanel
 * press". From the running screen the main menu, "Parameters Settings" and
 * its "Local Parameters" behind the password ("640275" typed digit by digit;
 * a stroke the scan lost shows "Incorrect." and the password is typed
 * again); "LCD Contrast" stepped from 5 to 6 and stored in byte 2 of the
 * private settings, one user-log entry "contrast 5 ->6". Back up and down to
 * "Restore Settings", confirmed twice: the port manager's and the equipment
 * manager's defaults ("Resume portcfg", "Cfg resume" in the user log), the
 * private settings and the SNMP configuration removed and one restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventually.h"
#include "ivra_private_info.h"
#include "ivra_usr_mgr.h"
#include "lcd_panel_support.h"
#include "unit_runner.h"

namespace {

using namespace lcdpaneltest;

TEST(LcdPagesUnitTest, ContrastStoredThenRestoreSettingsRestartsTheUnitOnce)
{
    zevtest::UnitRun unit(2);
    unit.WriteFile(kSnmpConf, "rocommunity public\n");
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    /* the wizard left without a choice, the running screen, the main menu */
    ASSERT_TRUE(ToMainMenu(unit));

    /* "Parameters Settings" (the fourth entry) behind the password */
    ASSERT_TRUE(StepStrokes(unit, {"down", "down", "down", "enter"})) << PanelText(unit);
    ASSERT_TRUE(ShowsScreen(unit, "password_enter"));
    ASSERT_TRUE(LogIn(unit)) << PanelText(unit);
    /* "Local Parameters", above its last entry "Restore Settings" (the list's equipment entries depend on
     * the site) */
    ASSERT_TRUE(OpenRow(unit, "Local Parameters")) << PanelText(unit);
    ASSERT_TRUE(ShowsScreen(unit, "local_parameters"));

    /* "LCD Contrast", the fifth entry: 5 up to 6, stored on Enter */
    ASSERT_TRUE(StepStrokes(unit, {"down", "down", "down", "down", "enter"})) << PanelText(unit);
    ASSERT_TRUE(StepStrokes(unit, {"enter", "up", "enter"})) << PanelText(unit);
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string info = unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
            return info.size() == IVRA_PRIVATE_INFO_LEN && info[2] == 6;
        },
        kScreenWaitMs, 50))
        << "byte 2 of the private settings";
    EXPECT_TRUE(WaitForUserLog(unit, "contrast 5 ->6"));
    EXPECT_EQ(1u, UserLogEntries(unit, "contrast 5 ->6"));

    /* back to "Parameters Settings", down to "Restore Settings" (the password still holds), Yes twice */
    /* the last Yes restarts the unit, whatever it draws before */
    ASSERT_TRUE(StepStrokes(unit, {"esc", "esc", "down", "enter", "enter"})) << PanelText(unit);
    ASSERT_TRUE(Press(unit, {"enter"}));
    EXPECT_TRUE(WaitForUserLog(unit, "Resume portcfg")) << unit.RunLog();
    EXPECT_TRUE(WaitForUserLog(unit, "Cfg resume")) << unit.RunLog();
    int iStatus = 0;
    ASSERT_TRUE(unit.WaitForExit(&iStatus, kScreenWaitMs)) << unit.Console();
    EXPECT_EQ(1u, LineCount(unit.ReadFile("/sim/reboots.log"))) << unit.ReadFile("/sim/reboots.log");
    EXPECT_FALSE(unit.FileExists(IVRA_PRIVATE_INFO_PATH));
    EXPECT_FALSE(unit.FileExists(kSnmpConf));
    EXPECT_EQ(1u, UserLogEntries(unit, "Resume portcfg"));
    EXPECT_EQ(1u, UserLogEntries(unit, "Cfg resume"));
}

}  // namespace
