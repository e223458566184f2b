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
#include "source_tree.h"
#include "unit_runner.h"

namespace {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;
constexpr int kScreenWaitMs = 60000;

std::string PanelText(const zevtest::UnitRun &unit)
{
    std::string out;
    return (unit.RunProgram({"lcdpanel", "text"}, &out) == 0) ? out : std::string();
}

/* The screens kept for the screen tests of the default tree: the same pictures on the unit. */
std::string KeptScreen(const std::string &name)
{
    std::ifstream in(zevtest::SourceFile("ivra_config/tests/screens/" + name + ".txt"));
    std::stringstream kept;
    kept << in.rdbuf();
    return kept.str();
}

/* Waits until the panel shows the kept screen. */
::testing::AssertionResult ShowsScreen(const zevtest::UnitRun &unit, const std::string &name)
{
    const std::string kept = KeptScreen(name);
    if (kept.size() != kHeight * (kWidth + 1)) {
        return ::testing::AssertionFailure() << "no kept screen " << name;
    }
    std::string shown;
    if (zevtest::Eventually(
            [&] {
                shown = PanelText(unit);
                return shown == kept;
            },
            kScreenWaitMs, 50)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the screen " << name << " does not come; shown:\n" << shown;
}

/* Dark pixels of the panel's rows [y0, y1). */
unsigned DarkIn(const std::string &picture, unsigned y0, unsigned y1)
{
    unsigned n = 0;
    for (unsigned i = y0 * kWidth; i < y1 * kWidth && i < picture.size(); ++i) {
        n += (picture[i] == '\0') ? 1 : 0;
    }
    return n;
}

/* The running screen: the full rule under the top line, no highlighted row below it, and the
 * date or the time right of the symbol's area. */
bool ShowsRunningScreen(const zevtest::UnitRun &unit)
{
    const std::string picture = unit.ReadFile("/sim/dev/lcd");
    return picture.size() == kWidth * kHeight && DarkIn(picture, 14, 15) == kWidth &&
           DarkIn(picture, 16, kHeight) < kWidth * 4 && DarkIn(picture, 0, 14) > 20;
}

/* Queues the strokes and waits until the key task took them all. */
bool Press(const zevtest::UnitRun &unit, const std::vector<std::string> &strokes)
{
    std::vector<std::string> args = {"lcdpanel", "press"};
    args.insert(args.end(), strokes.begin(), strokes.end());
    std::string out;
    return unit.RunProgram(args, &out) == 0 &&
           zevtest::Eventually([&] { return unit.ReadFile("/sim/dev/key.strokes").empty(); }, kScreenWaitMs, 20);
}

/* Whether the panel shows the kept screen now. */
bool IsScreen(const zevtest::UnitRun &unit, const std::string &name)
{
    const std::string kept = KeptScreen(name);
    return kept.size() == kHeight * (kWidth + 1) && PanelText(unit) == kept;
}

/* Presses the stroke that leaves the screen shown (still(): it is still shown) for the one that
 * arrived() tells. A stroke the key scan did not read four times (the unit's task kept from its
 * scans on a loaded host) changes nothing: while the screen is still shown after some seconds
 * the stroke is pressed again, at most three times; a screen that went anywhere else is not. */
template <typename Still, typename Arrived>
bool StrokeTo(const zevtest::UnitRun &unit, const std::string &stroke, Still still, Arrived arrived)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!Press(unit, {stroke})) {
            return false;
        }
        if (zevtest::Eventually(arrived, 8000, 50)) {
            return true;
        }
        if (!still()) {
            return zevtest::Eventually(arrived, kScreenWaitMs, 50);
        }
    }
    return false;
}

/* A stroke that lights the backlight when it is off and changes nothing on the screen shown. */
bool Wake(const zevtest::UnitRun &unit, const std::string &stroke)
{
    return Press(unit, {stroke}) &&
           zevtest::Eventually([&] { return unit.ReadFile("/sim/dev/lcd.state").find("backlight 0") == std::string::npos; },
                               kScreenWaitMs, 20);
}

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
    ASSERT_TRUE(Press(unit, {"down", "down", "down", "down", "down", "down", "down"}));
    EXPECT_TRUE(ShowsScreen(unit, "wizard_deutsch"));
    ASSERT_TRUE(Press(unit, {"enter"}));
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
