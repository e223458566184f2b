/*
 * Energy management in a running sitectl on a fresh simulated board: the
 * task "ENERGYMANAGEPLUG" runs, registers with the task watchdog, the battery
 * group gets its lead-acid manager, and the task's ticks keep the watchdog
 * fed past its limit of 240 board seconds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "eventually.h"
#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(EmPluginUnitTest, TheTaskRunsAndTheBatteryGroupGetsItsManager)
{
    UnitRun unit(100);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    /* the task list, once the unit's debug queue answers */
    std::string output;
    EXPECT_TRUE(zevtest::Eventually(
        [&] { return unit.RunProgram({"debugging", "ivra", "t"}, &output) == 0; }, zevtest::kEventuallyLimitMs, 50))
        << output;
    EXPECT_NE(std::string::npos, output.find("ENERGYMANAGEPLUG")) << output;
    /* the console may show the lines a moment before the run log holds them */
    ASSERT_TRUE(unit.WaitForInRunLog("BGM:", 0, zevtest::kEventuallyLimitMs)) << unit.RunLog();
    EXPECT_TRUE(unit.WaitForInRunLog(" BE:", 0, zevtest::kEventuallyLimitMs)) << unit.RunLog();
    std::string log = unit.RunLog();
    EXPECT_NE(std::string::npos, log.find(":ENERGYMANAGEPLUG")) << log;
    EXPECT_NE(std::string::npos, log.find("Reg ")) << log;
    EXPECT_EQ(1u, Count(log, "BGM:")) << log;
    EXPECT_NE(std::string::npos, log.find(" BE:")) << log;
    /* 300 board seconds at the time scale of 100: past the watchdog's 240 s */
    usleep(3200 * 1000);
    int iStatus = 0;
    EXPECT_FALSE(unit.WaitForExit(&iStatus, 100)) << "the unit still runs";
    EXPECT_FALSE(unit.FileExists("/sim/reboots.log")) << unit.ReadFile("/sim/reboots.log");
    EXPECT_EQ(std::string::npos, unit.RunLog().find("ENERGYMANAGEPLUG dead")) << unit.RunLog();
}

}  // namespace

namespace {

/* A console command of the debugging tool against the running unit. */
std::string Console(const zevtest::UnitRun &unit, const std::vector<std::string> &words)
{
    return unit.Answer(words);
}

/* Asks a console read until its output holds the text. */
bool WaitOutput(const zevtest::UnitRun &unit, const std::vector<std::string> &words, const std::string &text)
{
    return zevtest::Eventually([&] { return Console(unit, words).find(text) != std::string::npos; }, 60000, 50);
}

/* The run log with the part that a rotation moved aside before it. */
std::string WholeRunLog(const zevtest::UnitRun &unit)
{
    return unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + unit.RunLog();
}

/* Lines of the creator that name a made mains manager: "M" and its address. */
size_t MainsLines(const std::string &log)
{
    size_t n = 0;
    size_t at = 0;
    while ((at = log.find("em_object_creator", at)) != std::string::npos) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find("]:M0x") != std::string::npos) {
            ++n;
        }
        at = (end == std::string::npos) ? log.size() : end;
    }
    return n;
}

TEST(EmPluginUnitTest, TheFirstLoadRouteIsSwitchedByHandInManualMode)
{
    UnitRun unit(100);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    ASSERT_TRUE(unit.WaitFor("]:M0x")) << unit.RunLog();
    /* the console may show the line a moment before the run log holds it */
    (void)zevtest::Eventually([&] { return MainsLines(WholeRunLog(unit)) != 0; }, zevtest::kEventuallyLimitMs, 5);
    EXPECT_EQ(1u, MainsLines(WholeRunLog(unit))) << WholeRunLog(unit);
    EXPECT_NE(std::string::npos, Console(unit, {"a", "8001,1,2101,0,1"}).find("Set Sig Val OK!"));
    /* the control's fall from 1 to 0 switches the route off; it counts only when a 2 s tick saw the 1 before
     * the 0, which a busy unit may miss: the fall is given again while the route still reads connected. The
     * route is judged by what it reads after a round's last command, a fall: a fall of an earlier round that
     * a starved unit took late, with the next round's 1 switching the route on again, is not taken for the
     * end */
    EXPECT_NE(std::string::npos, Console(unit, {"a", "8001,1,2159,0,0"}).find("Set Sig Val OK!"));
    const auto disconnected = [&] {
        return Console(unit, {"v", "8001,1,2162"}).find("[Result] : 1\n") != std::string::npos;
    };
    bool bSwitchedOff = false;
    for (int iRound = 0; iRound < 20 && !bSwitchedOff; ++iRound) {
        for (const char *pszValue : {"1", "0"}) {
            EXPECT_NE(std::string::npos,
                      Console(unit, {"a", std::string("8001,1,2159,0,") + pszValue}).find("Set Sig Val OK!"))
                << pszValue;
            usleep(100 * 1000);
        }
        bSwitchedOff = zevtest::Eventually(disconnected, 3000, 50);
    }
    ASSERT_TRUE(bSwitchedOff) << unit.RunLog();
    ASSERT_TRUE(unit.WaitFor("L[0]>F 1->0")) << unit.RunLog();
    EXPECT_NE(std::string::npos, WholeRunLog(unit).find("L[0]:1 E:5"));
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2162"}, "[Result] : 1\n")) << Console(unit, {"v", "8001,1,2162"});
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2108"}, "[Result] : 5\n")) << Console(unit, {"v", "8001,1,2108"});
    /* the move back is the one after this rise (a round above may have logged one before) */
    const size_t uRises = Count(WholeRunLog(unit), "L[0]>F 0->1");
    EXPECT_NE(std::string::npos, Console(unit, {"a", "8001,1,2159,0,1"}).find("Set Sig Val OK!"));
    EXPECT_TRUE(zevtest::Eventually([&] { return Count(WholeRunLog(unit), "L[0]>F 0->1") > uRises; }, 60000, 50))
        << unit.RunLog();
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2162"}, "[Result] : 0\n")) << Console(unit, {"v", "8001,1,2162"});
    EXPECT_EQ(1u, MainsLines(WholeRunLog(unit)));
}

}  // namespace
