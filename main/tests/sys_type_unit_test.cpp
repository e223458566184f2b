/*
 * sitectl on a simulated board whose EEPROM holds the older firmware's
 * system type: the first start converts it into a difference file and
 * backs it up, the EEPROM keeps its older form, and the next start finds the
 * type listed and loads its file without converting again.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys_type_test_util.h"
#include "unit_runner.h"

namespace {

using namespace systypetest;
using zevtest::UnitRun;

const char *const kE2Image = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";

TEST(SysTypeUnitTest, AnOlderEepromTypeIsConvertedOnceAndChosenAtEveryStart)
{
    UnitRun unit;
    std::string image(8192, '\xFF');
    const std::string old = OldHead("Old Site", 1) + Old(1, 1, 2013, 0, 2, 0);
    image.replace(2112, old.size(), old);
    unit.WriteFile(kE2Image, image);

    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    const std::string converted = DiffFile("Old Site", {
                                                           ConvSet(0x8004, 0x2100, U32(2), 5),
                                                           ConvSet(0x8001, 0x2047, U32(0), 6),
                                                           ConvSet(0x8001, 0x2048, U32(0), 6),
                                                           ConvSet(0x800B, 0x2102, U32(0), 6),
                                                           ConvSet(0x800B, 0x2101, U32(0), 6),
                                                       });
    EXPECT_EQ(converted, unit.ReadFile("/mnt/log/bin/Old Site"));
    EXPECT_EQ(converted, unit.ReadFile(kBackup));
    EXPECT_EQ(image, unit.ReadFile(kE2Image));
    EXPECT_NE(std::string::npos, unit.RunLog().find("Old Site")) << unit.RunLog();
    unit.Stop();

    const size_t from = unit.RunLog().size();
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", from)) << unit.Console();
    const std::string second = unit.RunLog().substr(from);
    EXPECT_EQ(std::string::npos, second.find("Enter TransformToIvraBinFromE2"));
    EXPECT_NE(std::string::npos, second.find("TypeDiff ReadE2 Ans :0, Old Site"));
    EXPECT_NE(std::string::npos, second.find("TypeDiff ReadBinToMem 0"));
    EXPECT_EQ(converted, unit.ReadFile(kBackup));
}

}  // namespace
