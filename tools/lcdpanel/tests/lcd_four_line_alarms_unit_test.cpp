/*
 * The four-line unit's alarm lists end to end (tests/lcd_four_line_support.h):
 * a rectifier of the in-process simulator made silent raises its alarm: the
 * active list walks to it, and after it ended the history list shows it, its
 * second page the start and end times (the panel's rows read glyph by glyph).
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lcd_four_line_support.h"
#include "text_pattern.h"

namespace {

using namespace fourline;

/* A rectifier that stops answering raises its communication alarm. The active list (a fresh board has alarms
 * of its own) walks to it with Down, the position one on at each stroke: its equipment (type and display
 * number) in the title row, its name below and, alternating every 3 s, "<level> <position>/<count>" or its
 * start time. When the rectifier answers again the alarm ends and leaves the list. The history list shows "Loading" for at least 2 s,
 * then record by record, two pages each: the ended alarm with its name and level, then its start time (the one
 * the active list showed) and its end time. */
TEST_F(LcdFourLineUnit, AnAlarmOfALostRectifierInTheActiveListThenInTheHistoryList)
{
    setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
    ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
    m_pSim = std::make_unique<devsim::Simulator>(m_unit.HostPath("/sim/devsim.trace"));
    std::string error;
    ASSERT_TRUE(m_pSim->Add("can-rect@can0:1", &error)) << error;
    ASSERT_TRUE(m_pSim->Add("can-rect@can0:2", &error)) << error;
    ASSERT_TRUE(m_pSim->Start(&error)) << error;
    StartUnit();
    ASSERT_TRUE(zevtest::Eventually([&] { return RectifierIds().size() == 2; }, 120000, 100)) << m_unit.RunLog();
    ToMainMenu();
    ASSERT_TRUE(StrokeTo("enter", [&] { return !Titled(Picture(), "Main Menu"); })) << Text();

    /* the second rectifier's title: its type, a blank and its display number */
    const auto IsRectifier2 = [](const std::string &title) { return title == "Rectifier 2"; };
    const zevtest::TextPattern position("(Critical|Major|Minor|Warning) ([0-9]+)/([0-9]+)");
    const zevtest::TextPattern time("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    /* the shown alarm's bottom line as level, position and count; false while it shows the start time */
    const auto bottom = [&](const std::string &picture, std::string *pLevel, int *piAt, int *piCount) {
        zevtest::PatternGroups m;
        const std::string text = ReadText(picture, 30, kHeight);
        if (!position.Matches(text, &m)) {
            return false;
        }
        *pLevel = m[1];
        *piAt = std::stoi(m[2]);
        *piCount = std::stoi(m[3]);
        return true;
    };
    std::string level;
    int iAt = 0;
    int iCount = 0;
    /* the shown alarm's position and count (waiting for the bottom line to show them) */
    const auto where = [&] {
        return zevtest::Eventually([&] { return bottom(Picture(), &level, &iAt, &iCount); }, kScreenWaitMs, 20);
    };
    /* Down: the next alarm, from the last back to the first (or a list that changed meanwhile) */
    const auto next = [&] {
        if (!where()) {
            return false;
        }
        const int iNext = iAt % iCount + 1;
        const int iWas = iCount;
        return StrokeTo("down", [&] { return bottom(Picture(), &level, &iAt, &iCount) && (iAt == iNext || iCount != iWas); });
    };
    /* walks the list once round (at most `limit` strokes) until the rectifier's alarm is shown */
    const auto walkToIt = [&](int limit) {
        for (int i = 0; i < limit; ++i) {
            if (IsRectifier2(ReadText(Picture(), 0, 2))) {
                return true;
            }
            if (!next()) {
                ADD_FAILURE() << "no next alarm\n" << Text();
                return false;
            }
        }
        return false;
    };
    /* the list's count once it has held for 10 s of the unit's time, at least iLeast: the board's own alarms come
     * in after its start, the rectifier's once it is lost, and an alarm put in ahead of the cursor's while the walk
     * goes on can be drawn for a moment before the cursor's alarm is drawn again */
    const auto settled = [&](int iLeast) {
        int iHeld = -1;
        auto since = std::chrono::steady_clock::now();
        return zevtest::Eventually(
            [&] {
                if (!where()) {
                    return false;
                }
                const auto now = std::chrono::steady_clock::now();
                if (iCount != iHeld) {
                    iHeld = iCount;
                    since = now;
                }
                return iCount >= iLeast && now - since >= std::chrono::milliseconds(10000 / kScale);
            },
            4 * kScreenWaitMs, 200);
    };
    ASSERT_TRUE(settled(1)) << Text();
    const int iBoardAlarms = iCount;
    EXPECT_FALSE(walkToIt(iCount + 1)) << "a rectifier alarm before the rectifier was lost\n" << Text();

    /* the second rectifier stops answering: Down walks to its alarm (the list also grows with the board's own) */
    ASSERT_TRUE(m_pSim->Set("can0:2", "silent", "0", &error)) << error;
    ASSERT_TRUE(settled(iBoardAlarms + 1)) << Text();
    ASSERT_TRUE(zevtest::Eventually([&] { return where() && walkToIt(iCount + 1); }, 4 * kScreenWaitMs, 10)) << Text();
    /* its position and name from one picture with its bottom line drawn: the screen is cleared and drawn row by
     * row at each showing (the bottom line last), so a picture read in between has the title and no name yet */
    std::string name;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            const std::string picture = Picture();
            if (!bottom(picture, &level, &iAt, &iCount) || !IsRectifier2(ReadText(picture, 0, 2))) {
                return false;
            }
            name = ReadText(picture, 12, 30);
            return !name.empty();
        },
        kScreenWaitMs, 20))
        << Text();
    const int iRect = iAt;
    /* the bottom line alternates: the start time, then the level and position again */
    std::string start;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            start = ReadText(Picture(), 30, kHeight);
            return time.Matches(start);
        },
        kScreenWaitMs, 20))
        << Text();
    /* the level and position again, on a picture whose rows are all drawn: the same alarm */
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string picture = Picture();
            return bottom(picture, &level, &iAt, &iCount) && IsRectifier2(ReadText(picture, 0, 2)) &&
                   ReadText(picture, 12, 30) == name;
        },
        kScreenWaitMs, 20))
        << name << "\n" << Text();
    EXPECT_EQ(iRect, iAt) << Text();
    const std::string rectLevel = level;

    /* it answers again: the alarm ends and leaves the list */
    ASSERT_TRUE(m_pSim->Set("can0:2", "silent", "", &error)) << error;
    ASSERT_TRUE(zevtest::Eventually([&] { return where() && !walkToIt(iCount + 1); }, 4 * kScreenWaitMs, 10))
        << Text();

    ASSERT_TRUE(StrokeToText("esc", "Active Alarm")) << Text();
    ASSERT_TRUE(StrokeToText("down", "Running Information")) << Text();
    ASSERT_TRUE(StrokeToText("enter", "Power System")) << Text();
    bool bFound = false;
    for (int i = 0; i < 12 && !bFound; ++i) {
        ASSERT_TRUE(StrokeTo("down", [] { return true; })) << Text();
        bFound = zevtest::Eventually([&] { return Highlighted(Picture(), "Historical Alarm"); }, 2000, 50);
    }
    ASSERT_TRUE(bFound) << Text();
    /* "Loading" for at least 2 s of the unit's time, then the first record's first page */
    ASSERT_TRUE(StrokeTo("enter", [&] { return Text() == Kept("four_line_history_loading"); })) << Text();
    const auto loading = std::chrono::steady_clock::now();
    ASSERT_TRUE(zevtest::Eventually([&] { return bottom(Picture(), &level, &iAt, &iCount); }, kScreenWaitMs, 20))
        << Text();
    /* seen from some moment after it was drawn: at least half of the unit's 2 s */
    EXPECT_GE(std::chrono::steady_clock::now() - loading, std::chrono::milliseconds(1000 / kScale))
        << "\"Loading\" shown too briefly";
    ASSERT_EQ(1, iAt) << Text();
    /* Down: the same record's second page, then the next record's first page, until the rectifier's */
    bFound = false;
    for (int i = 0; i < iCount && !bFound; ++i) {
        bFound = IsRectifier2(ReadText(Picture(), 0, 2));
        if (bFound) {
            EXPECT_EQ(name, ReadText(Picture(), 12, 30)) << Text();
            EXPECT_EQ(rectLevel, level) << Text();
        }
        const int iRecord = iAt;
        ASSERT_TRUE(StrokeTo("down", [&] {
            const std::string picture = Picture();
            return time.Matches(ReadText(picture, 0, 2)) && bottom(picture, &level, &iAt, &iCount) &&
                   iAt == iRecord;
        })) << Text();
        if (!bFound) {
            const int iNext = iAt % iCount + 1;
            ASSERT_TRUE(StrokeTo("down", [&] {
                const std::string picture = Picture();
                return !time.Matches(ReadText(picture, 0, 2)) && bottom(picture, &level, &iAt, &iCount) &&
                       iAt == iNext;
            })) << Text();
        }
    }
    ASSERT_TRUE(bFound) << Text();
    /* the second page: the start time the active list showed and the end time after it */
    const std::string picture = Picture();
    EXPECT_EQ(start, ReadText(picture, 0, 2)) << Text();
    const std::string end = ReadText(picture, 12, 30);
    EXPECT_TRUE(time.Matches(end) && end >= start) << end << "\n" << Text();
    /* Up: back to its first page with its name */
    ASSERT_TRUE(StrokeTo("up", [&] { return IsRectifier2(ReadText(Picture(), 0, 2)); })) << Text();
    EXPECT_EQ(name, ReadText(Picture(), 12, 30)) << Text();
}

}  // namespace
