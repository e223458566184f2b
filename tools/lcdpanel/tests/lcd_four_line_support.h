/*
 * Test support of the four-line LCD's end-to-end tests: sitectl on a fresh
 * board whose system type (a difference file in the board EEPROM) sets the
 * LCD line count 0x2610 to 4, at time scale 2 (a key stroke is read by the
 * key scan on a loaded host), the panel's picture read glyph by glyph, keys
 * pressed with "lcdpanel press" (a stroke the key scan missed pressed
 * again), the kept screens of tests/screens/, signal values through the
 * debugging console, and the device simulator's rectifiers.
 */
#ifndef LCD_FOUR_LINE_SUPPORT_H
#define LCD_FOUR_LINE_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "devsim.h"
#include "eventually.h"
#include "ivra_log.h"
#include "ivra_private_info.h"
#include "ivra_time_mgr.h"
#include "ivra_usr_mgr.h"
#include "lcd_glyph_text.h"
#include "lcd_panel_support.h"
#include "source_tree.h"
#include "sys_type_test_util.h"
#include "unit_runner.h"

namespace fourline {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;
constexpr int kScreenWaitMs = 60000;
constexpr unsigned kScale = 2;
const char *const kE2Image = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";

using lcdglyphs::ReadText;
using lcdglyphs::ShowsText;

/* The text on a list row below the title, drawn as the cursor's. */
inline bool Highlighted(const std::string &picture, const std::string &text)
{
    return lcdglyphs::CursorShows(picture, text, 11, kHeight);
}

inline bool Titled(const std::string &picture, const std::string &text) { return ShowsText(picture, text, 0, 2); }

/* The little-endian u16 of a board file's bytes at `at`. */
inline u16 U16At(const std::string &s, size_t at)
{
    return static_cast<u16>(static_cast<u8>(s[at]) | (static_cast<u8>(s[at + 1]) << 8));
}

class LcdFourLineUnit : public ::testing::Test {
protected:
    explicit LcdFourLineUnit(unsigned uScale = kScale) : m_uScale(uScale), m_unit(uScale) {}
    void SetUp() override
    {
        using namespace systypetest;
        std::string image(16384, '\xFF');
        const std::string file = DiffFile("Four Line", {SetRec(0x8001, 0x2610, U32(4), 5)});
        image.replace(2112, file.size(), file);
        m_unit.WriteFile(kE2Image, image);
    }
    void TearDown() override
    {
        StopSim();
        m_pSim.reset();
        m_unit.Stop();
    }
    void StartSim(const std::vector<std::string> &devices)
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        setenv("ZEV_TIME_SCALE", std::to_string(m_uScale).c_str(), 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", m_unit.HostPath("/sim/devsim.trace")};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    void StopSim()
    {
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)zevtest::WaitChild(m_pid, 10000);
            m_pid = -1;
        }
    }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.Console();
    }
    std::string Picture() const
    {
        std::string picture;
        (void)zevtest::Eventually(
            [&] {
                picture = m_unit.ReadFile("/sim/dev/lcd");
                return picture.size() == kWidth * kHeight;
            },
            2000, 10);
        return picture;
    }
    std::string Text() const { return lcdpaneltest::PanelText(m_unit); }
    bool Press(const std::string &stroke) const
    {
        std::string out;
        return m_unit.RunProgram({"lcdpanel", "press", stroke}, &out) == 0 &&
               zevtest::Eventually([&] { return m_unit.ReadFile("/sim/dev/key.strokes").empty(); }, kScreenWaitMs, 20);
    }
    /* Presses the stroke until the screen changes and arrived() holds, at most three times. A stroke the
     * key scan missed (the unit kept from its scans on a loaded host) is pressed again: one that changed
     * nothing, or one after which the screen, some seconds on, still has the title it had (the picture
     * before the stroke may have been one the unit was still drawing, finished after it). A stroke that
     * led to another screen is not pressed again: arrived() is waited for. */
    template <typename Arrived>
    bool StrokeTo(const std::string &stroke, Arrived arrived)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string before = Picture();
            if (!Press(stroke)) {
                return false;
            }
            if (zevtest::Eventually([&] { return Picture() != before && arrived(); }, 8000, 50)) {
                return true;
            }
            const std::string now = Picture();
            if (now != before && ReadText(now, 0, 2) != ReadText(before, 0, 2)) {
                return zevtest::Eventually(arrived, kScreenWaitMs, 50);
            }
        }
        return false;
    }
    bool StrokeToText(const std::string &stroke, const std::string &text)
    {
        return StrokeTo(stroke, [&] { return Highlighted(Picture(), text); });
    }
    /* The kept four-line screen of that name. */
    static std::string Kept(const std::string &name)
    {
        std::ifstream in(zevtest::SourceFile("tools/lcdpanel/tests/screens/" + name + ".txt"));
        std::stringstream kept;
        kept << in.rdbuf();
        return kept.str();
    }
    ::testing::AssertionResult ShowsKept(const std::string &name) const
    {
        const std::string kept = Kept(name);
        if (kept.size() != kHeight * (kWidth + 1)) {
            return ::testing::AssertionFailure() << "no kept screen " << name;
        }
        std::string shown;
        /* the other screens seen meanwhile, each with the host time it first came at, for the failure */
        std::vector<std::pair<long long, std::string>> seen;
        const auto from = std::chrono::steady_clock::now();
        if (zevtest::Eventually(
                [&] {
                    shown = Text();
                    if (shown != kept && seen.size() < 4 && (seen.empty() || seen.back().second != shown)) {
                        seen.emplace_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - from).count(), shown);
                    }
                    return shown == kept;
                },
                kScreenWaitMs, 50)) {
            return ::testing::AssertionSuccess();
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "the screen " << name << " does not come; shown:\n" << shown;
        for (const auto &screen : seen) {
            failure << "seen from " << screen.first << " ms on:\n" << screen.second;
        }
        return failure;
    }
    /* The home screen: the rule under the title row and the date or the time right of the icon. */
    bool ShowsHome() const
    {
        const std::string picture = Picture();
        if (picture.size() != kWidth * kHeight) {
            return false;
        }
        /* the rule under the title row; with several values the frame's scroll bar (5 pixels at
         * the right edge) is drawn over its end */
        const unsigned kRuleWidth = kWidth - 5;
        unsigned uRule = 0;
        for (unsigned x = 0; x < kRuleWidth; ++x) {
            uRule += (picture[12 * kWidth + x] == '\0') ? 1 : 0;
        }
        return uRule == kRuleWidth && (ShowsText(picture, "-", 0, 2) || ShowsText(picture, ":", 0, 2));
    }
    std::string Value(const std::string &what) const
    {
        std::string output;
        (void)m_unit.RunProgram({"debugging", "ivra", "v", what}, &output, 30000);
        const size_t at = output.find("[Result] : ");
        if (at == std::string::npos) {
            return std::string();
        }
        const size_t end = output.find_first_of("\r\n", at);
        return output.substr(at + 11, (end == std::string::npos) ? std::string::npos : end - at - 11);
    }
    std::map<int, unsigned> RectifierIds() const
    {
        std::map<int, unsigned> ids;
        std::istringstream in(m_unit.ReadFile(IVRA_RUN_LOG_BACKUP_PATH) + m_unit.RunLog());
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("EquipId: 0x");
            unsigned uId = 0;
            int iSlot = 0;
            if (at != std::string::npos && sscanf(line.c_str() + at, "EquipId: 0x%X, Slot: %d", &uId, &iSlot) == 2) {
                ids[iSlot] = uId;
            }
        }
        return ids;
    }
    std::string Indicator(unsigned uId) const
    {
        char szWhat[32];
        snprintf(szWhat, sizeof(szWhat), "8002,%x,2005", uId);
        return Value(szWhat);
    }
    /* From the wizard, left with Escape, over the home screen to the main menu. The home screen's title row
     * changes by itself (date, then time), so a changed title does not tell that Enter was taken: Enter is
     * pressed again while the home screen still shows (looked at for a while, not on one picture that may
     * be one being drawn). */
    void ToMainMenu()
    {
        ASSERT_TRUE(ShowsKept("four_line_wizard"));
        ASSERT_TRUE(StrokeTo("esc", [&] { return ShowsHome(); })) << Text();
        const auto home = [&] { return zevtest::Eventually([&] { return ShowsHome(); }, 2000, 50); };
        ASSERT_TRUE(lcdpaneltest::StrokeTo(m_unit, "enter", home, [&] { return Highlighted(Picture(), "Active Alarm"); }))
            << Text();
        EXPECT_TRUE(Titled(Picture(), "Main Menu")) << Text();
    }
    /* The digit of the password cell under the cursor (the one drawn light on dark), -1 when none is. */
    int CursorDigit() const
    {
        const std::string picture = Picture();
        for (char c = '0'; c <= '9'; ++c) {
            if (Highlighted(picture, std::string(1, c))) {
                return c - '0';
            }
        }
        return -1;
    }
    /* Types the digits on the password cells shown: each cell's Up strokes at once until the cell shows its
     * digit (the strokes a loaded host lost pressed again), then Enter until the cursor moves on. */
    bool TypePassword(const std::string &digits)
    {
        for (char c : digits) {
            const int iWanted = c - '0';
            int iShown = -1;
            if (!zevtest::Eventually([&] { return (iShown = CursorDigit()) >= 0; }, kScreenWaitMs, 50)) {
                return false;
            }
            for (int attempt = 0; attempt < 3 && iShown != iWanted; ++attempt) {
                const std::vector<std::string> ups(static_cast<size_t>((iWanted - iShown + 10) % 10), "up");
                if (!lcdpaneltest::Press(m_unit, ups)) {
                    return false;
                }
                (void)zevtest::Eventually([&] { return (iShown = CursorDigit()) == iWanted; }, 4000, 50);
            }
            if (iShown != iWanted || !StrokeTo("enter", [] { return true; })) {
                return false;
            }
        }
        return true;
    }

    /* Down, one stroke at a time, until the text is the highlighted row (at most iMax strokes): see
     * lcdpaneltest::DownUntil. */
    bool DownTo(const std::string &text, int iMax = 16)
    {
        return lcdpaneltest::DownUntil(m_unit, [&](const std::string &picture) { return Highlighted(picture, text); }, iMax);
    }
    /* Types the digits and waits for the title that follows them: the one wanted (true), or, when the title
     * asks again (a stroke the loaded host lost after all, or an answer that came too late), types them again,
     * at most three times. When the screen already asked again before the typing, asking once more draws the
     * very same screen (the prompt over fresh cells, where the typing had changed them); while the unit
     * checks the digits, the prompt stays over the typed cells. The screen before is taken once its cells
     * are drawn (the cursor on one), not between the prompt's drawing and theirs. */
    bool TypeUntil(const std::string &digits, const std::string &wanted, const std::string &again)
    {
        for (int i = 0; i < 3; ++i) {
            if (!zevtest::Eventually([&] { return CursorDigit() >= 0; }, kScreenWaitMs, 50)) {
                return false;
            }
            const std::string before = Picture();
            const bool bAskedBefore = !again.empty() && Titled(before, again);
            if (!TypePassword(digits)) {
                return false;
            }
            bool bAgain = false;
            if (!zevtest::Eventually(
                    [&] {
                        const std::string picture = Picture();
                        bAgain = !again.empty() && Titled(picture, again) &&
                                 (bAskedBefore ? picture == before : picture != before);
                        return Titled(picture, wanted) || bAgain;
                    },
                    kScreenWaitMs, 50)) {
                return false;
            }
            if (!bAgain || wanted == again) {
                return true;
            }
        }
        return false;
    }
    /* Enter on a row behind the password gate, then the password of "admin": the gated menu's title. */
    bool EnterGated(const std::string &row)
    {
        if (!Highlighted(Picture(), row) || !StrokeTo("enter", [&] { return Titled(Picture(), "Enter Password."); })) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            if (!TypePassword("640275")) {
                return false;
            }
            if (!zevtest::Eventually([&] { return Titled(Picture(), row) || Titled(Picture(), "Incorrect."); },
                                     kScreenWaitMs, 50)) {
                return false;
            }
            if (Titled(Picture(), row)) {
                return true;
            }
        }
        return false;
    }
    unsigned m_uScale;
    zevtest::UnitRun m_unit;
    pid_t m_pid = -1;
    std::unique_ptr<devsim::Simulator> m_pSim;   /* in-process, for device keys changed while it runs */
};

}  // namespace fourline

#endif
