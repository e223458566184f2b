/*
 * The first screens of the LCD end to end: sitectl on a fresh board at time
 * scale 2 with its system equipment, looked at with "lcdpanel text" and
 * pressed with "lcdpanel press" (a stroke is 150 ms of board time in which
 * the 20 ms key scan reads it four times: beside the running screen's cycles
 * on the unit's one CPU, on a loaded host, 15 ms of host time at scale 10 and
 * 30 ms at scale 5 lost strokes, 75 ms at scale 2 once beside the whole test
 * suite: a stroke that leaves a screen is pressed again, at most three times,
 * while that screen is still shown after 8 s). The first screen is the language wizard
 * with English highlighted; without keys the running screen follows after
 * 60 s of board time; Escape there shows the version, Enter on it returns
 * and Enter opens the main menu. On a second fresh board Down seven times
 * and Enter store German (0x07 in byte 0 of the private settings) and write
 * one user-log entry "Modify language:English -> Deutsch" from "admin" on
 * channel 1. The screens are those kept for the screen tests of the default
 * tree (ivra_config/tests/screens/): the unit draws the same pictures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "ivra_private_info.h"
#include "ivra_usr_mgr.h"
#include "lcd_panel_support.h"
#include "source_tree.h"
#include "unit_runner.h"

namespace {

using namespace lcdpaneltest;

TEST(LcdScreensUnitTest, WizardRunningScreenVersionAndMainMenu)
{
    zevtest::UnitRun unit(2);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    EXPECT_TRUE(ShowsScreen(unit, "wizard_english")) << "English highlighted";

    /* no key: the running screen after 300 ticks */
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsRunningScreen(unit); }, kScreenWaitMs, 50))
        << PanelText(unit);
    const std::string info = unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
    EXPECT_TRUE(info.empty() || info[0] == 0) << "the automatic return stores nothing";
    EXPECT_TRUE(zevtest::Eventually([&] { return DarkIn(unit.ReadFile("/sim/dev/lcd"), 16, kHeight) > 40; },
                                    kScreenWaitMs, 50))
        << "a value of the system equipment with its name:\n" << PanelText(unit);

    /* down steps the value shown and lights the backlight if it went off; escape, the version */
    ASSERT_TRUE(Wake(unit, "down"));
    const auto running = [&] { return ShowsRunningScreen(unit); };
    const auto version = [&] { return IsScreen(unit, "version"); };
    EXPECT_TRUE(StrokeTo(unit, "esc", running, version)) << PanelText(unit);
    EXPECT_TRUE(ShowsScreen(unit, "version"));
    EXPECT_TRUE(StrokeTo(unit, "enter", version, running)) << PanelText(unit);
    ASSERT_TRUE(StrokeTo(unit, "enter", running, [&] { return IsScreen(unit, "main_menu"); }));
    EXPECT_TRUE(ShowsScreen(unit, "main_menu"));
}

TEST(LcdScreensUnitTest, TheWizardStoresGermanAndLogsIt)
{
    zevtest::UnitRun unit(2);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    ASSERT_TRUE(ShowsScreen(unit, "wizard_english"));
    /* up at the first language changes nothing; it lights the backlight if it went off */
    ASSERT_TRUE(Wake(unit, "up"));
    ASSERT_TRUE(StepStrokes(unit, {"down", "down", "down", "down", "down", "down", "down"})) << PanelText(unit);
    EXPECT_TRUE(ShowsScreen(unit, "wizard_deutsch"));
    ASSERT_TRUE(StepStroke(unit, "enter")) << PanelText(unit);
    EXPECT_TRUE(zevtest::Eventually([&] {
        const std::string info = unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
        return info.size() == IVRA_PRIVATE_INFO_LEN && info[0] == 7;
    })) << "byte 0 of the private settings";
    /* the user log: 8-byte head, entries {u32 time; char name[20]; char text[80]; u8 channel; 3 spare} */
    const std::string text = "Modify language:English -> Deutsch";
    std::string log;
    ASSERT_TRUE(zevtest::Eventually([&] {
        log = unit.ReadFile(IVRA_USER_LOG_PATH);
        return log.find(text) != std::string::npos;
    }, kScreenWaitMs, 50)) << "the user log holds the entry";
    unsigned uEntries = 0;
    for (size_t at = 8; at + 108 <= log.size(); at += 108) {
        if (log.compare(at + 24, text.size() + 1, text.c_str(), text.size() + 1) != 0) {
            continue;
        }
        ++uEntries;
        EXPECT_EQ(std::string("admin") + std::string(15, '\0'), log.substr(at + 4, 20));
        EXPECT_EQ(1, log[at + 104]) << "channel 1, the LCD";
    }
    EXPECT_EQ(1u, uEntries);
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsRunningScreen(unit); }, kScreenWaitMs, 50))
        << PanelText(unit);
}

}  // namespace
