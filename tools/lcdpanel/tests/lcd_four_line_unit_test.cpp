/*
 * The four-line menu set end to end: sitectl on a fresh board whose system
 * type (a difference file in the board EEPROM) sets the LCD line count 0x2610
 * to 4, at time scale 2 (a key stroke is read by the key scan on a loaded
 * host), looked at in the panel's picture and pressed with "lcdpanel press".
 * The unit starts in the language wizard; Down seven times and Enter store
 * German in byte 0 of the private settings; without a key the home screen
 * follows after 60 s, its title row alternating date and time. Beside the
 * device simulator's three CAN rectifiers, "Running Information" >
 * "Rectifier" lists them by ordinal and the open one's indicator 0x2005
 * reads 1 until Escape. "Setting Wizard" asks for the password: a wrong one
 * shows "Incorrect.", the right one opens the list. The screens compared
 * whole are kept in tests/screens/.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "lcd_four_line_support.h"

namespace {

using namespace fourline;

TEST_F(LcdFourLineUnit, WizardStoresGermanAndTheHomeScreenAlternatesDateAndTime)
{
    StartUnit();
    ASSERT_TRUE(ShowsKept("four_line_wizard"));
    EXPECT_NE(std::string::npos, m_unit.RunLog().find("u8LCDDisplayLineNum")) << "the line count read";
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(StrokeTo("down", [] { return true; })) << i << "\n" << Text();
    }
    /* seven rows down from English is German; a stroke a loaded host lost, or read as held and repeated,
     * is made up by going on down (the list wraps) */
    const auto onGerman = [&] { return zevtest::Eventually([&] { return Highlighted(Picture(), "Deutsch"); }, 1000, 50); };
    for (int i = 0; i < 9 && !onGerman(); ++i) {
        ASSERT_TRUE(StrokeTo("down", [] { return true; })) << i << "\n" << Text();
    }
    ASSERT_TRUE(Highlighted(Picture(), "Deutsch")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsHome(); })) << Text();
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string file = m_unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
            return !file.empty() && file[0] == 7;
        },
        kScreenWaitMs, 50))
        << "German in byte 0";
    /* the title row: the date, then the time, at each 2-s refresh */
    bool bDate = false;
    bool bTime = false;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string picture = Picture();
            bDate = bDate || ShowsText(picture, "-", 0, 2);
            bTime = bTime || ShowsText(picture, ":", 0, 2);
            return bDate && bTime;
        },
        kScreenWaitMs, 20))
        << "date " << bDate << " time " << bTime;
}

/* The panel watched from the start on: the wizard is the first screen, drawn while the start still runs its
 * last steps (on a loaded host its 60 s may be over before the start's last line is logged). Its 60 s are
 * counted in the frame's ticks, which a stalled unit loses but never makes up in a burst: the home screen
 * comes no sooner than 60 s of board time (less the tick the count starts on) after the start. */
TEST_F(LcdFourLineUnit, WithoutAKeyTheWizardGivesWayToTheHomeScreenAfterSixtySeconds)
{
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(ShowsKept("four_line_wizard"));
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kScreenWaitMs)) << m_unit.Console();
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsHome(); }, 2 * kScreenWaitMs, 100)) << Text();
    const auto shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_GE(shownAfter.count() * kScale, 60000 - 200) << "the home screen came before the wizard's 60 s were over";
    const std::string file = m_unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
    EXPECT_TRUE(file.empty() || file[0] == 0) << "nothing stored";
}

TEST_F(LcdFourLineUnit, RectifiersByOrdinalTheOpenOnesIndicatorLit)
{
    StartSim({"can-rect@can0:1", "can-rect@can0:2", "can-rect@can0:3"});
    StartUnit();
    ASSERT_TRUE(zevtest::Eventually([&] { return RectifierIds().size() == 3; }, 120000, 100)) << m_unit.RunLog();
    const std::map<int, unsigned> ids = RectifierIds();
    ToMainMenu();
    ASSERT_TRUE(StrokeToText("down", "Running Information")) << Text();
    ASSERT_TRUE(StrokeToText("enter", "Power System")) << Text();
    ASSERT_TRUE(StrokeToText("down", "Rectifier")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Rectifier1"); })) << Text();
    ASSERT_TRUE(ShowsKept("four_line_rectifiers"));
    ASSERT_TRUE(StrokeToText("down", "Rectifier2")) << Text();
    ASSERT_TRUE(StrokeToText("down", "Rectifier3")) << Text();
    ASSERT_TRUE(StrokeToText("up", "Rectifier2")) << Text();
    for (const auto &slot : ids) {
        EXPECT_EQ("0", Indicator(slot.second)) << "slot " << slot.first;
    }
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Rectifier2"); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Indicator(ids.at(2)) == "1"; }, kScreenWaitMs, 100));
    EXPECT_EQ("0", Indicator(ids.at(1)));
    EXPECT_EQ("0", Indicator(ids.at(3)));
    ASSERT_TRUE(StrokeToText("esc", "Rectifier2")) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Indicator(ids.at(2)) == "0"; }, kScreenWaitMs, 100));
}

TEST_F(LcdFourLineUnit, GateRefusesAWrongPasswordAndOpensWithTheRightOne)
{
    StartUnit();
    ToMainMenu();
    ASSERT_TRUE(StrokeToText("down", "Running Information")) << Text();
    ASSERT_TRUE(StrokeToText("down", "Setting Wizard")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Password."); })) << Text();
    ASSERT_TRUE(ShowsKept("four_line_password"));
    ASSERT_TRUE(TypePassword("111111"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Titled(Picture(), "Incorrect."); }, kScreenWaitMs, 50)) << Text();
    ASSERT_TRUE(ShowsKept("four_line_password_incorrect"));
    ASSERT_TRUE(TypePassword("640275"));
    EXPECT_TRUE(zevtest::Eventually([&] { return Titled(Picture(), "Setting Wizard"); }, kScreenWaitMs, 50)) << Text();
}

}  // namespace
