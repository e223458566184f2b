/*
 * The serial-port and relay-test pages end to end: sitectl on a fresh board
 * at time scale 2, pressed with "lcdpanel press" the way an operator does,
 * one stroke at a time, each seen to change the screen (the Down strokes to a row of a fixed list come from the default menu tree;
 * in a list whose equipment entries depend on the site Down goes on until the row is the cursor's).
 * After the password, "Serial Port" > "Northbound" (manual in the product's
 * port table) switched to automatic and back to manual stores mode 0, then
 * mode 1 for port 0xCC01 in the port manager's settings file and writes
 * "Port mode Auto", then "Port mode Manual" to the user log. The relay test enabled and the
 * first output closed switches its relay on the board; leaving the page
 * leaves the relay closed (the test does not write the outputs back).
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "ivra_lui_menus.h"
#include "ivra_port.h"
#include "lcd_panel_support.h"
#include "unit_runner.h"

namespace {

using namespace lcdpaneltest;

constexpr int kWaitMs = kScreenWaitMs;
constexpr s16 kRowMainMenu = 4;
constexpr s16 kRowParameters = 85;
constexpr s16 kRowCommParameters = 153;
constexpr s16 kRowSerialPort = 155;
constexpr s16 kRowRunningControl = 171;
constexpr s16 kRowRelayTest = 206;

/* The row's place among its parent's children in the default tree: the Down strokes to it. */
int DownsTo(s16 s16Row)
{
    const LuiMenuTreeRow *pstTree = LUI_GetDefaultMenuTree();
    int iDowns = 0;
    for (s16 i = 0; i < s16Row; ++i) {
        iDowns += (pstTree[i].s16Parent == pstTree[s16Row].s16Parent) ? 1 : 0;
    }
    return iDowns;
}

std::vector<std::string> Strokes(const std::string &stroke, int n) { return std::vector<std::string>(n, stroke); }

/* The relay lines of sim/dev/do: "<key> <0|1>". */
std::map<std::string, int> Relays(const zevtest::UnitRun &unit)
{
    std::map<std::string, int> out;
    std::istringstream in(unit.ReadFile("/sim/dev/do"));
    std::string key;
    int iValue = 0;
    while (in >> key >> iValue) {
        out[key] = iValue;
    }
    return out;
}

/* The port manager's entry of a port {u16 device; u16 protocol; u16 mode; ...} of 28 bytes: its mode, or -1. */
int StoredMode(const zevtest::UnitRun &unit, u16 u16Device)
{
    const std::string info = unit.ReadFile(IVRA_PORT_MGR_INFO_PATH);
    for (size_t at = 0; at + 28 <= info.size(); at += 28) {
        const u16 u16At = static_cast<u16>(static_cast<u8>(info[at]) | (static_cast<u8>(info[at + 1]) << 8));
        if (u16At == u16Device) {
            return static_cast<u8>(info[at + 4]) | (static_cast<u8>(info[at + 5]) << 8);
        }
    }
    return -1;
}

/* From the main menu: the entry of the row, Enter (each stroke one that changes the screen). */
bool OpenFromMainMenu(const zevtest::UnitRun &unit, s16 s16Group)
{
    std::vector<std::string> strokes = Strokes("down", DownsTo(s16Group));
    strokes.push_back("enter");
    return StepStrokes(unit, strokes);
}

/* Enter on "Serial Port": the port list, asked again after its no-data screen (OpenPortList). */
bool OpenSerialPorts(const zevtest::UnitRun &unit)
{
    return OpenPortList([&](const std::string &stroke) { return StepStroke(unit, stroke); },
                        [&] { return lcdglyphs::ShowsText(unit.ReadFile("/sim/dev/lcd"), "No Control Info."); },
                        [&] { return lcdglyphs::ShowsText(unit.ReadFile("/sim/dev/lcd"), "Northbound"); });
}

TEST(LcdPortsUnitTest, NorthboundSwitchedToManualAndARelayClosedByTheTest)
{
    zevtest::UnitRun unit(2);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", kWaitMs)) << unit.Console();
    ASSERT_EQ(kRowMainMenu, LUI_GetDefaultMenuTree()[kRowParameters].s16Parent);
    ASSERT_EQ(kRowParameters, LUI_GetDefaultMenuTree()[kRowCommParameters].s16Parent);
    ASSERT_EQ(kRowCommParameters, LUI_GetDefaultMenuTree()[kRowSerialPort].s16Parent);
    ASSERT_EQ(kRowRunningControl, LUI_GetDefaultMenuTree()[kRowRelayTest].s16Parent);

    /* the wizard left to the running screen, the main menu, "Parameters Settings" behind the password,
     * "Comm. Parameters" among the site's entries */
    ASSERT_TRUE(ToMainMenu(unit));
    ASSERT_TRUE(OpenFromMainMenu(unit, kRowParameters));
    ASSERT_TRUE(ShowsScreen(unit, "password_enter")) << PanelText(unit);
    ASSERT_TRUE(LogIn(unit)) << PanelText(unit);
    ASSERT_TRUE(OpenRow(unit, "Comm. Parameters")) << PanelText(unit);
    /* the serial ports once the port manager answered, the first ("Northbound"), its mode edited and sent */
    ASSERT_TRUE(StepStrokes(unit, Strokes("down", DownsTo(kRowSerialPort)))) << PanelText(unit);
    ASSERT_TRUE(OpenSerialPorts(unit)) << PanelText(unit);
    ASSERT_TRUE(StepStroke(unit, "enter")) << PanelText(unit);
    /* the product's northbound port starts in manual mode: to automatic first, then back */
    ASSERT_TRUE(StepStrokes(unit, {"enter", "up", "enter"})) << PanelText(unit);
    EXPECT_TRUE(zevtest::Eventually([&] { return StoredMode(unit, 0xCC01) == 0; }, kWaitMs, 50))
        << "mode 0 stored for 0xCC01\n" << PanelText(unit);
    EXPECT_TRUE(WaitForUserLog(unit, "Port mode Auto"));
    ASSERT_TRUE(StepStrokes(unit, {"enter", "up", "enter"})) << PanelText(unit);
    EXPECT_TRUE(zevtest::Eventually([&] { return StoredMode(unit, 0xCC01) == 1; }, kWaitMs, 50))
        << "mode 1 stored for 0xCC01\n" << PanelText(unit);
    EXPECT_TRUE(WaitForUserLog(unit, "Port mode Manual"));

    /* back to the main menu, the relay test */
    ASSERT_TRUE(StepStrokes(unit, {"esc", "esc", "esc", "esc"})) << PanelText(unit);
    ASSERT_TRUE(StepStrokes(unit, Strokes("up", DownsTo(kRowParameters)))) << PanelText(unit);
    ASSERT_TRUE(ShowsScreen(unit, "main_menu")) << PanelText(unit);
    /* "Running Control" (the password holds), "Output Relay Test" among the site's entries */
    ASSERT_TRUE(OpenFromMainMenu(unit, kRowRunningControl));
    ASSERT_TRUE(OpenRow(unit, "Output Relay Test")) << PanelText(unit);
    ASSERT_TRUE(StepStrokes(unit, {"enter", "up", "enter"})) << PanelText(unit);
    EXPECT_TRUE(WaitForUserLog(unit, "Test DO Enable")) << PanelText(unit);
    const std::string before = unit.ReadFile("/sim/relays.log");
    /* DO 2: normal control writes DO 1 every second on this site, and may open it again once the
     * page is left and the relay test's gate is lifted */
    ASSERT_TRUE(StepStrokes(unit, {"down", "down", "down", "enter", "up", "enter"})) << PanelText(unit);
    EXPECT_TRUE(WaitForUserLog(unit, "Test DO 2 close")) << PanelText(unit);
    /* the relay the test closed: one that normal control never switched on before (some relays of the
     * board pulse all the time) */
    std::string closed;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string log = unit.ReadFile("/sim/relays.log");
            for (const auto &r : Relays(unit)) {
                if (r.second == 1 && before.find(" " + r.first + " 1") == std::string::npos &&
                    log.find(" " + r.first + " 1", before.size()) != std::string::npos) {
                    closed = r.first;
                    return true;
                }
            }
            return false;
        },
        kWaitMs, 50))
        << "a relay closed by the test:\n" << unit.ReadFile("/sim/dev/do");

    /* the page left: the relay stays closed */
    EXPECT_TRUE(StepStroke(unit, "esc")) << "the running-control list";
    if (!closed.empty()) {
        EXPECT_EQ(1, Relays(unit)[closed]) << "not written back on leaving";
        const std::string relays = unit.ReadFile("/sim/relays.log");
        EXPECT_EQ(std::string::npos, relays.find(" " + closed + " 0", relays.rfind(" " + closed + " 1")))
            << "no write opened it again:\n" << relays;
    }
}

}  // namespace
