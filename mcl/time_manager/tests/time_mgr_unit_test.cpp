/*
 * sitectl on a new board whose RTC stands at a known time: the start-up takes
 * the clock from the RTC, the product's zone table gives Beijing time, the
 * settings file is made, and the running copy of the time is saved every ten
 * minutes of board time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "eventually.h"
#include "qta_types.h"
#include "time_settings_file.h"
#include "unit_runner.h"

namespace {

using timetest::SavedTime;

TEST(TimeMgrUnitTest, NewBoardRunsOnItsRtcInBeijingTimeAndSavesTheTime)
{
    zevtest::UnitRun unit(100);
    const u32 u32Rtc = 1906545600u;   /* 2030-06-01 12:00 UTC */
    unit.WriteFile("/dev/rtc0", std::to_string(static_cast<long long>(u32Rtc) - time(nullptr)) + "\n");
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    /* the console has the line first; the log task writes the file a moment later */
    ASSERT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", 0, 60000)) << unit.RunLog();
    /* log lines carry local time: the RTC's hour plus eight */
    std::string log = unit.RunLog();
    size_t at = log.find("[SYSTEM_INIT] Success...");
    ASSERT_NE(std::string::npos, at);
    std::string line = log.substr(log.rfind('\n', at) + 1, at);
    EXPECT_EQ(0u, line.rfind("2030-06-01 20:", 0)) << line;

    std::string file = unit.ReadFile("/home/sys_cfg/timemg_cfg.ivra");
    ASSERT_EQ(62u, file.size());
    EXPECT_EQ(72, static_cast<u8>(file[24]) | static_cast<u8>(file[25]) << 8) << "the product's default zone";

    /* ten minutes of board time are six seconds of host time */
    u32 u32Saved = SavedTime(file);
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            u32Saved = SavedTime(unit.ReadFile("/home/sys_cfg/timemg_cfg.ivra"));
            return u32Saved >= u32Rtc;
        },
        60000, 50));
    EXPECT_GE(u32Saved, u32Rtc + 600) << "saved ten minutes after the start";
    EXPECT_LT(u32Saved, u32Rtc + 3 * 3600) << "the board's clock, not the host's";
}

}  // namespace
