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
 * shows "Incorrect.", the right one opens the list. A rectifier of the
 * in-process simulator made silent raises its alarm: the active list walks to
 * it, and after it ended the history list shows it, its second page the start
 * and end times (the panel's rows read glyph by glyph). The screens compared
 * whole are kept in tests/screens/.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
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

TEST_F(LcdFourLineUnit, WithoutAKeyTheWizardGivesWayToTheHomeScreenAfterSixtySeconds)
{
    StartUnit();
    ASSERT_TRUE(ShowsKept("four_line_wizard"));
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsHome(); }, 2 * kScreenWaitMs, 100)) << Text();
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
    EXPECT_TRUE(ShowsText(Picture(), "5", 36, kHeight)) << Text();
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
    EXPECT_TRUE(ShowsText(Picture(), "Beijing", 24, kHeight)) << Text();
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
    const std::regex position("(Critical|Major|Minor|Warning) ([0-9]+)/([0-9]+)");
    const std::regex time("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    /* the shown alarm's bottom line as level, position and count; false while it shows the start time */
    const auto bottom = [&](const std::string &picture, std::string *pLevel, int *piAt, int *piCount) {
        std::smatch m;
        const std::string text = ReadText(picture, 30, kHeight);
        if (!std::regex_match(text, m, position)) {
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
    ASSERT_TRUE(where()) << Text();
    EXPECT_FALSE(walkToIt(iCount + 1)) << "a rectifier alarm before the rectifier was lost\n" << Text();

    /* the second rectifier stops answering: Down walks to its alarm (the list also grows with the board's own) */
    ASSERT_TRUE(m_pSim->Set("can0:2", "silent", "0", &error)) << error;
    ASSERT_TRUE(zevtest::Eventually([&] { return where() && walkToIt(iCount + 1); }, 4 * kScreenWaitMs, 10)) << Text();
    ASSERT_TRUE(where()) << Text();
    const int iRect = iAt;
    const std::string name = ReadText(Picture(), 12, 30);
    /* the bottom line alternates: the start time, then the level and position again */
    std::string start;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            start = ReadText(Picture(), 30, kHeight);
            return std::regex_match(start, time);
        },
        kScreenWaitMs, 20))
        << Text();
    EXPECT_TRUE(zevtest::Eventually([&] { return bottom(Picture(), &level, &iAt, &iCount); }, kScreenWaitMs, 20))
        << Text();
    EXPECT_EQ(iRect, iAt) << Text();
    EXPECT_TRUE(IsRectifier2(ReadText(Picture(), 0, 2))) << Text();
    EXPECT_EQ(name, ReadText(Picture(), 12, 30)) << Text();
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
    ASSERT_TRUE(Press("enter"));
    ASSERT_TRUE(ShowsKept("four_line_history_loading"));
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
            return std::regex_match(ReadText(picture, 0, 2), time) && bottom(picture, &level, &iAt, &iCount) &&
                   iAt == iRecord;
        })) << Text();
        if (!bFound) {
            const int iNext = iAt % iCount + 1;
            ASSERT_TRUE(StrokeTo("down", [&] {
                const std::string picture = Picture();
                return !std::regex_match(ReadText(picture, 0, 2), time) && bottom(picture, &level, &iAt, &iCount) &&
                       iAt == iNext;
            })) << Text();
        }
    }
    ASSERT_TRUE(bFound) << Text();
    /* the second page: the start time the active list showed and the end time after it */
    const std::string picture = Picture();
    EXPECT_EQ(start, ReadText(picture, 0, 2)) << Text();
    const std::string end = ReadText(picture, 12, 30);
    EXPECT_TRUE(std::regex_match(end, time) && end >= start) << end << "\n" << Text();
    /* Up: back to its first page with its name */
    ASSERT_TRUE(StrokeTo("up", [&] { return IsRectifier2(ReadText(Picture(), 0, 2)); })) << Text();
    EXPECT_EQ(name, ReadText(Picture(), 12, 30)) << Text();
}


}  // namespace
