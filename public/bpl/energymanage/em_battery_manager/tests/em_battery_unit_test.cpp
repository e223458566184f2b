/*
 * The lead-acid manager in a running sitectl on a fresh simulated board:
 * within its first ticks it learns the battery group's state from the group
 * and leaves Init for float charge.
 */
#include <gtest/gtest.h>

#include <string>

#include "unit_runner.h"

namespace {

TEST(EmBatteryUnitTest, AFreshBoardStartsInFloatCharge)
{
    zevtest::UnitRun unit(100);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    ASSERT_TRUE(unit.WaitFor("BGM:")) << unit.RunLog();
    /* a few ticks of 2 board seconds: well within 20 host seconds at the scale of 100 */
    ASSERT_TRUE(unit.WaitFor("F>1 -> 2")) << unit.RunLog();
    const std::string log = unit.RunLog();
    const size_t uKnown = log.find("F>F:1 B:0 E:2");
    ASSERT_NE(std::string::npos, uKnown) << log;
    EXPECT_LT(uKnown, log.find("F>1 -> 2")) << "the step is logged before the change";
    EXPECT_EQ(std::string::npos, log.find("F>TO F:")) << "the state was known, not timed out";
}

}  // namespace
