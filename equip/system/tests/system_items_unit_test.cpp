/*
 * The system equipment's items that count board time and runs, in a running
 * sitectl on a fresh simulated board, read and set through the debugging
 * console: the run hours and the ten-minute histories at a high time scale,
 * and the abnormal-detection bits at the board's own pace and at a high one.
 * A binary of their own, beside the battery group's, so that the suite runs
 * the two side by side: each case starts a unit of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "eventually.h"
#include "unit_runner.h"

namespace {

/* Asks the console until its output holds the text; the limit only ends a wait that never comes. */
bool UnitWaitOutput(zevtest::UnitRun &unit, const std::vector<std::string> &words, const std::string &text,
                    std::chrono::seconds limit = std::chrono::seconds(60))
{
    bool bEnded = false;
    const bool bHeld = zevtest::Eventually(
        [&] {
            if (unit.Answer(words).find(text) != std::string::npos) {
                return true;
            }
            /* a unit that has ended answers nothing more: say so at once instead of asking on */
            int iStatus = 0;
            if (!bEnded && unit.WaitForExit(&iStatus, 0)) {
                bEnded = true;
                ADD_FAILURE() << "the unit ended (wait status " << iStatus << ") while waiting for \"" << text
                              << "\"\n"
                              << unit.Console();
            }
            return bEnded;
        },
        static_cast<int>(std::chrono::milliseconds(limit).count()), 100);
    return bHeld && !bEnded;
}

/* The number after "[Result] : " of a console read, or -1. */
double UnitValue(zevtest::UnitRun &unit, const std::string &what)
{
    return zevtest::ConsoleNumber(unit.Answer({"v", what}), -1.0);
}

/* Asks for a console value until it is at least the figure. A counter that moves on every few host
 * seconds at a high time scale can pass a single value between two answers of a loaded host. */
bool UnitWaitAtLeast(zevtest::UnitRun &unit, const std::string &what, double dLeast,
                     std::chrono::seconds limit = std::chrono::seconds(60))
{
    double dValue = -1.0;
    const bool bHeld = zevtest::Eventually(
        [&] {
            dValue = UnitValue(unit, what);
            return dValue >= dLeast;
        },
        static_cast<int>(std::chrono::milliseconds(limit).count()), 100);
    EXPECT_TRUE(bHeld) << what << " stayed at " << dValue << ", below " << dLeast;
    return bHeld;
}

/* Board seconds the unit can have lived at most: its clock starts after the host's start of it. */
double BoardSecondsSince(std::chrono::steady_clock::time_point tStart, unsigned uScale)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count() * uScale;
}

/* Starts the unit and waits until the console answers for the battery string. */
void StartAndWait(zevtest::UnitRun &unit)
{
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.RunLog();
    ASSERT_TRUE(UnitWaitOutput(unit, {"i", "8005"}, "0x05")) << unit.RunLog();
}

/* Hours and days of board time at a high time scale. */
TEST(SystemSecondItemsUnit, RunHoursCountThisStartAndTheEnergyTotalStaysValidOnAnUnmeasuredBus)
{
    /* 200, not more: on a busy host a higher scale stretches the platform's stalls
     * past the unit's own watchdogs */
    constexpr unsigned kScale = 200;
    zevtest::UnitRun unit{kScale};
    /* the whole hours of this start: none before the first hour, which a busy host's start may pass */
    auto expectHoursOfThisStart = [&unit](std::chrono::steady_clock::time_point tStart) {
        const double dHours = UnitValue(unit, "8001,1,1158");
        const double dMost = std::floor(BoardSecondsSince(tStart, kScale) / 3600.0);
        EXPECT_GE(dHours, 0.0);
        EXPECT_LE(dHours, dMost) << "no more hours than the board has lived";
    };
    auto tStart = std::chrono::steady_clock::now();
    StartAndWait(unit);
    expectHoursOfThisStart(tStart);
    /* the ten-minute steps count slots in both histories (a slot every 3 s here); by then the
     * energy total has had its first transfer and stays a number on the unmeasured bus */
    ASSERT_TRUE(UnitWaitAtLeast(unit, "8001,1,2184", 1.0)) << unit.Console();
    EXPECT_TRUE(UnitWaitAtLeast(unit, "8001,1,2186", 1.0)) << "the other history";
    /* its first transfer may come a few runs after the step on a loaded host */
    EXPECT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,2208"}, "[Result] : 0.000000"))
        << unit.Answer({"v", "8001,1,2208"});
    /* one board hour is 18 s here; a busy host stretches the unit's runs */
    ASSERT_TRUE(UnitWaitAtLeast(unit, "8001,1,1158", 1.0, std::chrono::seconds(180))) << unit.Console();
    unit.Stop();
    tStart = std::chrono::steady_clock::now();
    StartAndWait(unit);
    expectHoursOfThisStart(tStart);
}

/* The first ten-minute step comes 600 board seconds after the 201 start-up
 * runs, the next 600 later: when the first slot shows, it is the only one, and
 * the battery group has its records of those minutes. The unit's runs take
 * board time that depends on the host; the board cannot have lived longer than
 * the host time since its start, scaled. */
TEST(SystemSecondItemsUnit, TheFirstTenMinuteStepCountsOneSlot)
{
    constexpr unsigned kScale = 100;
    zevtest::UnitRun unit{kScale};
    const auto tStart = std::chrono::steady_clock::now();
    StartAndWait(unit);
    ASSERT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,2184"}, "[Result] : 1\n")) << unit.Console();
    EXPECT_GE(BoardSecondsSince(tStart, kScale), 600.0) << "not before ten minutes";
    EXPECT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,2186"}, "[Result] : 1\n")) << "the other history";
    /* its first transfer may come a few runs after the step on a loaded host */
    EXPECT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,2208"}, "[Result] : 0.000000"))
        << unit.Answer({"v", "8001,1,2208"});
    /* the battery group's records of those minutes: one charge start, float-charge hours */
    EXPECT_NE(std::string::npos, unit.Answer({"v", "8004,4,2071"}).find("[Result] : 1\n"));
    const double dHours = UnitValue(unit, "8004,4,2095");
    const double dMost = BoardSecondsSince(tStart, kScale) / 3600.0;
    EXPECT_GT(dHours, 0.0);
    EXPECT_LE(dHours, dMost) << "no more float-charge hours than the board has lived";
    EXPECT_NE(std::string::npos, unit.Answer({"v", "8004,4,2094"}).find("[Result] : 0.000000"));
}

/* At the board's own pace (time scale 1) the system's runs reach the check on
 * their own: the bits of checks that do not apply are cleared. How soon (one
 * detection pass, 2 board seconds) is shown with driven runs beside the check
 * itself; here a loaded host may stretch the runs, so only the outcome counts. */
TEST(SystemDetectAbnormalUnit, BitsOfChecksThatDoNotApplyAreClearedAtTheBoardsOwnPace)
{
    zevtest::UnitRun unit{1};
    StartAndWait(unit);
    ASSERT_NE(std::string::npos, unit.Answer({"a", "8001,1,241a,0,13"}).find("Set Sig Val OK!"));
    EXPECT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,241a"}, "[Result] : 0\n", std::chrono::seconds(120)))
        << unit.Answer({"v", "8001,1,241a"});
}

TEST(SystemDetectAbnormalUnit, ChecksThatDoNotApplyClearTheirBitsOnly)
{
    zevtest::UnitRun unit{100};
    StartAndWait(unit);
    /* no rectifiers: the voltage check and checks A and B do not apply and clear bits 0, 2 and 3 */
    EXPECT_NE(std::string::npos, unit.Answer({"a", "8001,1,241a,0,13"}).find("Set Sig Val OK!"));
    EXPECT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,241a"}, "[Result] : 0\n"))
        << unit.Answer({"v", "8001,1,241a"});
    /* bit 1 belongs to no check: it stays and raises the summary flag */
    EXPECT_NE(std::string::npos, unit.Answer({"a", "8001,1,241a,0,2"}).find("Set Sig Val OK!"));
    EXPECT_TRUE(UnitWaitOutput(unit, {"v", "8001,1,1330"}, "[Result] : 1\n"));
    EXPECT_NE(std::string::npos, unit.Answer({"v", "8001,1,241a"}).find("[Result] : 2\n"));
}

}  // namespace
