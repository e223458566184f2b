/*
 * The four-line unit's setting pages end to end (tests/lcd_four_line_support.h):
 * the LCD contrast stepped, stored and restored, relay 3 closed and opened in
 * the relay test mode, the time zone stepped and saved.
 */
#include <gtest/gtest.h>

#include <string>

#include "lcd_four_line_support.h"

namespace {

using namespace fourline;

/* Local Parameters > LCD Contrast: each step reaches the panel at once, Enter stores it, Escape and leaving put
 * the stored value back on the panel. */
TEST_F(LcdFourLineUnit, ContrastStepsShownAtOnceStoredOnEnterRestoredOnEscapeAndLeave)
{
    StartUnit();
    const auto Contrast = [&] {
        const std::string state = m_unit.ReadFile("/sim/dev/lcd.state");
        const size_t at = state.find("contrast ");
        return (at == std::string::npos) ? std::string("5") : state.substr(at + 9, state.find('\n', at) - at - 9);
    };
    ToMainMenu();
    ASSERT_TRUE(DownTo("Parameters Settings")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Password."); })) << Text();
    ASSERT_TRUE(TypePassword("640275"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Titled(Picture(), "Parameters Settings"); }, kScreenWaitMs, 50))
        << Text();
    ASSERT_TRUE(DownTo("Local Parameters")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Local Parameters"); })) << Text();
    ASSERT_TRUE(DownTo("LCD Contrast")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Contrast", 12, kHeight); })) << Text();
    /* the value row comes after the title: a loaded host shows the page half drawn for a while */
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsText(Picture(), "5", 36, kHeight); }, kScreenWaitMs, 50))
        << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "5"); })) << Text();
    ASSERT_TRUE(StrokeTo("up", [&] { return Highlighted(Picture(), "6"); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Contrast() == "6"; }, kScreenWaitMs, 50)) << "shown at once";
    ASSERT_TRUE(StrokeTo("up", [&] { return Highlighted(Picture(), "7"); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "7", 36, kHeight) && !Highlighted(Picture(), "7"); }))
        << Text();
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string file = m_unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
            return file.size() > 2 && file[2] == 7;
        },
        kScreenWaitMs, 50))
        << "7 stored";
    /* Escape while editing: the stored 7 back on the panel */
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "7"); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return Highlighted(Picture(), "6"); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Contrast() == "6"; }, kScreenWaitMs, 50));
    ASSERT_TRUE(StrokeTo("esc", [&] { return ShowsText(Picture(), "7", 36, kHeight) && !Highlighted(Picture(), "7"); }))
        << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Contrast() == "7"; }, kScreenWaitMs, 50));
    /* leaving while editing: the same */
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "7"); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return Highlighted(Picture(), "6"); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Contrast() == "6"; }, kScreenWaitMs, 50));
    ASSERT_TRUE(StrokeTo("esc", [&] { return !Highlighted(Picture(), "6"); })) << Text();
    ASSERT_TRUE(StrokeTo("esc", [&] { return Highlighted(Picture(), "LCD Contrast"); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Contrast() == "7"; }, kScreenWaitMs, 50));
    const std::string file = m_unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
    EXPECT_TRUE(file.size() > 2 && file[2] == 7) << "still 7";
}

/* Running Control > Output Relay Test: the test enabled, relay 3 closed and opened by hand (its output, its
 * state signal 0x2393 and the operation log), the test mode off again after leaving. */
TEST_F(LcdFourLineUnit, RelayThreeClosedAndOpenedInTestMode)
{
    StartUnit();
    const auto Bottom = [&](const std::string &text, bool bInverse) {
        bool bInv = false;
        return ShowsText(Picture(), text, 36, kHeight, &bInv) && bInv == bInverse;
    };
    const auto UserLogHas = [&](const std::string &text) {
        return zevtest::Eventually(
            [&] { return m_unit.ReadFile(IVRA_USER_LOG_PATH).find(text) != std::string::npos; }, kScreenWaitMs, 50);
    };
    ToMainMenu();
    ASSERT_TRUE(DownTo("Running Control")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Password."); })) << Text();
    ASSERT_TRUE(TypePassword("640275"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Titled(Picture(), "Running Control"); }, kScreenWaitMs, 50))
        << Text();
    ASSERT_TRUE(DownTo("Output Relay Test")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Test Enable", 12, kHeight) && Bottom("No", false); }))
        << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Bottom("No", true); })) << Text();
    ASSERT_TRUE(StrokeTo("up", [&] { return Bottom("Yes", true); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Bottom("Yes", false); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return ShowsText(Picture(), "Test Duration", 12, kHeight); })) << Text();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(StrokeTo("down", [] { return true; })) << Text();
    }
    ASSERT_TRUE(zevtest::Eventually([&] { return Bottom("Open", false); }, kScreenWaitMs, 50)) << Text();
    const size_t uRelayWrites = m_unit.ReadFile("/sim/relays.log").size();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Bottom("Open", true); })) << Text();
    ASSERT_TRUE(StrokeTo("up", [&] { return Bottom("Close", true); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Bottom("Close", false); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Value("8001,1,2393") == "1"; }, kScreenWaitMs, 100))
        << Value("8001,1,2393");
    EXPECT_TRUE(UserLogHas("Test DO 3 close"));
    /* other relays (the alarm outputs) may be written meanwhile: look at line 2 (DO 3) alone */
    const auto LastOfDo3 = [&](const std::string &log) {
        const std::string tail = log.substr(std::min(uRelayWrites, log.size()));
        const size_t uAt = tail.rfind(" 0x0002 ");
        return (uAt == std::string::npos) ? std::string("none") : tail.substr(uAt + 8, 1);
    };
    const std::string closed = m_unit.ReadFile("/sim/relays.log");
    EXPECT_EQ("1", LastOfDo3(closed)) << closed.substr(std::min(uRelayWrites, closed.size()));
    ASSERT_TRUE(StrokeTo("enter", [&] { return Bottom("Close", true); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return Bottom("Open", true); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Bottom("Open", false); })) << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return Value("8001,1,2393") == "0"; }, kScreenWaitMs, 100));
    EXPECT_TRUE(UserLogHas("Test DO 3 open"));
    const std::string opened = m_unit.ReadFile("/sim/relays.log");
    EXPECT_EQ("0", LastOfDo3(opened)) << opened.substr(std::min(uRelayWrites, opened.size()));
    ASSERT_TRUE(StrokeTo("esc", [&] { return Highlighted(Picture(), "Output Relay Test"); })) << Text();
}

/* Setting Wizard > Date and Time: the zone stepped down from Beijing to Jakarta and saved; the time manager's
 * settings file changes and the operation log holds the new zone's offset text. */
TEST_F(LcdFourLineUnit, TimeZoneSteppedAndSaved)
{
    StartUnit();
    ToMainMenu();
    ASSERT_TRUE(DownTo("Setting Wizard")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Password."); })) << Text();
    ASSERT_TRUE(TypePassword("640275"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Titled(Picture(), "Setting Wizard"); }, kScreenWaitMs, 50)) << Text();
    ASSERT_TRUE(DownTo("Date and Time")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Date and Time", 12, kHeight); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return ShowsText(Picture(), "Time Zone", 12, kHeight); })) << Text();
    /* the zone's value comes on a line of its own, which a loaded host may draw after the title's */
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsText(Picture(), "Beijing", 24, kHeight); }, kScreenWaitMs, 50))
        << Text();
    const std::string before = m_unit.ReadFile(IVRA_TIME_CFG_PATH);
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Beijing"); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return Highlighted(Picture(), "Jakarta"); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Jakarta", 24, kHeight) && !Highlighted(Picture(), "Jakarta"); }))
        << Text();
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string now = m_unit.ReadFile(IVRA_TIME_CFG_PATH);
            return !now.empty() && now != before;
        },
        kScreenWaitMs, 50))
        << "the time manager's settings written";
    EXPECT_TRUE(zevtest::Eventually(
        [&] { return m_unit.ReadFile(IVRA_USER_LOG_PATH).find("UTC +07:00") != std::string::npos; }, kScreenWaitMs, 50))
        << "the operation log holds the new zone's offset text";
}

}  // namespace
