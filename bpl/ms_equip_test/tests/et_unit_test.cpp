/*
 * The equipment-test mode end to end: sitectl on a fresh board whose private
 * settings have the equipment-test flag (byte 3) set. A restart ends the
 * unit and is recorded in sim/reboots.log.
 */
#include <gtest/gtest.h>

#include "../../ms_plugin/tests/ms_unit_fixture.h"

namespace {

using namespace msunit;

/* LCD language 0, zone 24, contrast 5, the equipment-test flag, port flag 0. */
const std::string kEtPrivate = std::string("\x00\x18\x05\x01\x00\x00\x00\x00", 8);

TEST(EtUnitAloneTest, LeftAloneTheModeEndsAfterThirtyMinutesIntoANormalStart)
{
    zevtest::UnitRun unit(400);
    unit.WriteFile("/home/sys_cfg/system_private_info.ivra", kEtPrivate);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("Probix Init Ok", kLimitMs)) << unit.RunLog();
    int iStatus = 0;
    /* 1,800 board seconds at 400 times: some 5 s of host time */
    ASSERT_TRUE(unit.WaitForExit(&iStatus, 120000)) << unit.RunLog();
    const std::string reboots = unit.ReadFile("/sim/reboots.log");
    EXPECT_EQ(1u, Lines(reboots)) << reboots;
    EXPECT_NE(std::string::npos, reboots.find("ProcessTimeEvent System Restart")) << reboots;
    const std::string flags = unit.ReadFile("/home/sys_cfg/system_private_info.ivra");
    ASSERT_EQ(8u, flags.size());
    EXPECT_EQ(0, flags[3]) << "the next start is a normal one";
    EXPECT_EQ(1, flags[4]);
}

}  // namespace
