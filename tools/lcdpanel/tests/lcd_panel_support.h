/*
 * Test support of the LCD's end-to-end tests: the panel of a unit run looked
 * at as "lcdpanel text" shows it and compared with the screens kept for the
 * screen tests of the default tree (ivra_config/tests/screens/), and key
 * strokes pressed with "lcdpanel press" (a stroke lasts until the key task's
 * next 150 ms poll, in which the 20 ms key scan must read it four times; a
 * stroke the scan missed while a loaded host kept the unit from running
 * changes nothing, and is pressed again).
 */
#ifndef LCD_PANEL_SUPPORT_H
#define LCD_PANEL_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "eventually.h"
#include "ivra_usr_mgr.h"
#include "lcd_glyph_text.h"
#include "source_tree.h"
#include "unit_runner.h"

namespace lcdpaneltest {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;
constexpr int kScreenWaitMs = 60000;
/* The SNMP agent's settings on the board, which a restore of the settings removes. */
constexpr char kSnmpConf[] = "/home/sys_cfg/snmpd.conf";

/* The lines of a text (the restarts in "/sim/reboots.log"). */
inline size_t LineCount(const std::string &text)
{
    size_t n = 0;
    for (char c : text) {
        n += (c == '\n') ? 1 : 0;
    }
    return n;
}

/* The panel's picture (one byte a pixel, 0 dark) once the unit has finished drawing it: the same in
 * two reads 200 ms apart (a list is drawn row by row, and a picture read halfway shows no highlighted
 * row); the last read after 10 s of change. */
inline std::string SettledPicture(const zevtest::UnitRun &unit)
{
    const auto read = [&unit] {
        std::string picture;
        (void)zevtest::Eventually(
            [&] {
                picture = unit.ReadFile("/sim/dev/lcd");
                return picture.size() == kWidth * kHeight;
            },
            2000, 10);
        return picture;
    };
    std::string last = read();
    for (int i = 0; i < 50; ++i) {
        usleep(200 * 1000);
        const std::string now = read();
        if (now == last) {
            return now;
        }
        last = now;
    }
    return last;
}

/* The panel's picture as "lcdpanel text" prints it (48 rows of '#' dark and '.' light), made in the
 * test's own process: the tests look at the panel many times a second, and a program started for each
 * look loaded the host the unit runs on (the program's own output is compared in the screen tests). */
inline std::string PanelText(const zevtest::UnitRun &unit)
{
    const std::string picture = unit.ReadFile("/sim/dev/lcd");
    if (picture.size() != kWidth * kHeight) {
        return std::string();
    }
    std::string out;
    out.reserve(kHeight * (kWidth + 1));
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            out.push_back((picture[y * kWidth + x] == '\0') ? '#' : '.');
        }
        out.push_back('\n');
    }
    return out;
}

/* The screens kept for the screen tests of the default tree: the same pictures on the unit. */
inline std::string KeptScreen(const std::string &name)
{
    std::ifstream in(zevtest::SourceFile("ivra_config/tests/screens/" + name + ".txt"));
    std::stringstream kept;
    kept << in.rdbuf();
    return kept.str();
}

/* Waits until the panel shows the kept screen. */
inline ::testing::AssertionResult ShowsScreen(const zevtest::UnitRun &unit, const std::string &name)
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
inline unsigned DarkIn(const std::string &picture, unsigned y0, unsigned y1)
{
    unsigned n = 0;
    for (unsigned i = y0 * kWidth; i < y1 * kWidth && i < picture.size(); ++i) {
        n += (picture[i] == '\0') ? 1 : 0;
    }
    return n;
}

/* The running screen: the full rule under the top line, no highlighted row below it, and the
 * date or the time right of the symbol's area. */
inline bool ShowsRunningScreen(const zevtest::UnitRun &unit)
{
    const std::string picture = unit.ReadFile("/sim/dev/lcd");
    return picture.size() == kWidth * kHeight && DarkIn(picture, 14, 15) == kWidth &&
           DarkIn(picture, 16, kHeight) < kWidth * 4 && DarkIn(picture, 0, 14) > 20;
}

/* Queues the strokes and waits until the key task took them all. */
inline bool Press(const zevtest::UnitRun &unit, const std::vector<std::string> &strokes)
{
    std::vector<std::string> args = {"lcdpanel", "press"};
    args.insert(args.end(), strokes.begin(), strokes.end());
    std::string out;
    return unit.RunProgram(args, &out) == 0 &&
           zevtest::Eventually([&] { return unit.ReadFile("/sim/dev/key.strokes").empty(); }, kScreenWaitMs, 20);
}

/* Presses one stroke and waits until the picture changes. A stroke the key scan did not read four
 * times (the unit's task kept from its scans on a loaded host) changes nothing: it is pressed again
 * after iWaitMs, at most three times in all. False when the picture stayed as it was. */
inline bool StepStroke(const zevtest::UnitRun &unit, const std::string &stroke, int iWaitMs = 8000)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string before = unit.ReadFile("/sim/dev/lcd");
        if (!Press(unit, {stroke})) {
            return false;
        }
        if (zevtest::Eventually(
                [&] {
                    const std::string now = unit.ReadFile("/sim/dev/lcd");
                    return now.size() == kWidth * kHeight && now != before;
                },
                iWaitMs, 20)) {
            return true;
        }
    }
    return false;
}

/* Down, one stroke at a time, until highlighted(picture) holds (at most iMax strokes). Each look waits for the
 * stroke before it to show on a settled picture: the key task may take a stroke some scans after the queue is
 * empty, and a look at the picture before it would stop one row short or go on past the row. A stroke that
 * shows nothing in a few seconds is given again: one the loaded host lost, or one a list dropped while its
 * query was out (a list that asks again every 2 s takes no Up, Down or Enter until the answer or its
 * time-out), which is why the end of a list is no place to count from. */
template <typename Highlighted>
inline bool DownUntil(const zevtest::UnitRun &unit, Highlighted highlighted, int iMax = 16)
{
    std::string picture = SettledPicture(unit);
    for (int i = 0; i < iMax && !highlighted(picture); ++i) {
        if (!Press(unit, {"down"})) {
            return false;
        }
        std::string after;
        (void)zevtest::Eventually(
            [&] {
                after = SettledPicture(unit);
                return after != picture;
            },
            5000, 0);
        picture = after;
    }
    return highlighted(picture);
}

/* In a list whose entries depend on the site: Down until the row is the cursor's, then Enter. */
inline bool OpenRow(const zevtest::UnitRun &unit, const std::string &row)
{
    return DownUntil(unit, [&](const std::string &picture) { return lcdglyphs::CursorShows(picture, row); }, 40) &&
           StepStroke(unit, "enter");
}

/* Enter on the row of the serial ports: their list once listed() holds. noData(): the list's no-data screen
 * ("No Control Info."), shown when the list's query went unanswered within the frame's reply time-out (an
 * answer later than that, as on a loaded host, is not taken), which only Escape leaves: it is left and the
 * list asked for again with Enter, at most three times. stroke(s) presses one stroke and waits until it
 * changed the screen. */
template <typename Stroke, typename NoData, typename Listed>
inline bool OpenPortList(Stroke stroke, NoData noData, Listed listed)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool bNoData = false;
        if (!stroke("enter") || !zevtest::Eventually(
                                    [&] {
                                        bNoData = noData();
                                        return bNoData || listed();
                                    },
                                    kScreenWaitMs, 50)) {
            return false;
        }
        if (!bNoData) {
            return true;
        }
        if (!stroke("esc")) {
            return false;
        }
    }
    return false;
}

/* The strokes one at a time, each one that changes the screen (StepStroke). */
inline bool StepStrokes(const zevtest::UnitRun &unit, const std::vector<std::string> &strokes)
{
    for (const std::string &stroke : strokes) {
        if (!StepStroke(unit, stroke)) {
            return false;
        }
    }
    return true;
}

/* Whether the panel shows the kept screen now. */
inline bool IsScreen(const zevtest::UnitRun &unit, const std::string &name)
{
    const std::string kept = KeptScreen(name);
    return kept.size() == kHeight * (kWidth + 1) && PanelText(unit) == kept;
}

/* Presses the stroke that leaves the screen shown (still(): it is still shown) for the one that
 * arrived() tells. A stroke the key scan did not read four times (the unit's task kept from its
 * scans on a loaded host) changes nothing: while the screen is still shown after some seconds
 * the stroke is pressed again, at most three times; a screen that went anywhere else is not. */
template <typename Still, typename Arrived>
inline bool StrokeTo(const zevtest::UnitRun &unit, const std::string &stroke, Still still, Arrived arrived)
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

/* From the language wizard of a fresh start, left without a choice, over the running screen to the main
 * menu; each stroke waits for the screen it leaves (a stroke before the screen is drawn is lost). */
inline ::testing::AssertionResult ToMainMenu(const zevtest::UnitRun &unit)
{
    const ::testing::AssertionResult wizardShown = ShowsScreen(unit, "wizard_english");
    if (!wizardShown) {
        return wizardShown;
    }
    const auto wizard = [&] { return IsScreen(unit, "wizard_english"); };
    const auto running = [&] { return ShowsRunningScreen(unit); };
    const auto mainMenu = [&] { return IsScreen(unit, "main_menu"); };
    if (!StrokeTo(unit, "esc", wizard, running)) {
        return ::testing::AssertionFailure() << "no running screen after the wizard:\n" << PanelText(unit);
    }
    if (!StrokeTo(unit, "enter", running, mainMenu)) {
        return ::testing::AssertionFailure() << "no main menu after the running screen:\n" << PanelText(unit);
    }
    return ::testing::AssertionSuccess();
}

/* A stroke that lights the backlight when it is off and changes nothing on the screen shown; pressed
 * again while the backlight stays off, as a stroke the loaded host let the key scan miss is lost. */
inline bool Wake(const zevtest::UnitRun &unit, const std::string &stroke)
{
    const auto lit = [&] { return unit.ReadFile("/sim/dev/lcd.state").find("backlight 0") == std::string::npos; };
    return StrokeTo(unit, stroke, [&] { return !lit(); }, lit);
}

/* The user-log entries {u32 time; char name[20]; char text[80]; u8 channel; 3 spare}, after the log's
 * 8-byte head, whose text is the text, from "admin" on the LCD's channel 1. */
inline unsigned UserLogEntries(const zevtest::UnitRun &unit, const std::string &text)
{
    constexpr size_t kHead = 8;
    constexpr size_t kEntry = 108;
    const std::string log = unit.ReadFile(IVRA_USER_LOG_PATH);
    unsigned uEntries = 0;
    for (size_t at = kHead; at + kEntry <= log.size(); at += kEntry) {
        if (log.compare(at + 24, text.size() + 1, text.c_str(), text.size() + 1) == 0 &&
            log.compare(at + 4, 6, "admin\0", 6) == 0 && log[at + 104] == 1) {
            ++uEntries;
        }
    }
    return uEntries;
}

inline bool WaitForUserLog(const zevtest::UnitRun &unit, const std::string &text)
{
    return zevtest::Eventually([&] { return UserLogEntries(unit, text) != 0; }, kScreenWaitMs, 50);
}

/* The strokes of a password on the password item: each cell stepped up from '0', then Enter. */
inline std::vector<std::string> PasswordStrokes(const std::string &digits)
{
    std::vector<std::string> strokes;
    for (char c : digits) {
        strokes.insert(strokes.end(), static_cast<size_t>(c - '0'), "up");
        strokes.push_back("enter");
    }
    return strokes;
}

/* The password of "admin" typed on the password screen shown, one stroke at a time (each steps the
 * cell or moves the cursor on; the last, Enter, changes the screen once the login is answered),
 * again after a refusal, at most three times: true once the login is in the user log and the screen
 * has left the password screens (the gated menu drawn). */
inline bool LogIn(const zevtest::UnitRun &unit)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const unsigned uBefore = UserLogEntries(unit, "Login");
        std::vector<std::string> strokes = PasswordStrokes("640275");
        strokes.pop_back();
        if (!StepStrokes(unit, strokes) || !StepStroke(unit, "enter", 20000)) {
            return false;
        }
        const bool bDone = zevtest::Eventually(
            [&] { return UserLogEntries(unit, "Login") > uBefore || IsScreen(unit, "password_incorrect"); },
            kScreenWaitMs, 50);
        if (bDone && UserLogEntries(unit, "Login") > uBefore) {
            return zevtest::Eventually(
                [&] { return !IsScreen(unit, "password_enter") && !IsScreen(unit, "password_incorrect"); },
                kScreenWaitMs, 50);
        }
    }
    return false;
}

}  // namespace lcdpaneltest

#endif
