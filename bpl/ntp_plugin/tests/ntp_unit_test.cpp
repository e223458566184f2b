/*
 * sitectl keeping its clock by a real NTP server: chronyd as a local-stratum
 * server on loopback, in the test's own network namespace, never adjusting
 * the host clock. The unit starts with its RTC years ahead and NTP enabled
 * in its settings file; it must take the server's time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "ntp_peers.h"
#include "time_settings_file.h"
#include "bytes.h"
#include "eventually.h"
#include "unit_runner.h"

namespace {

using timetest::SavedTime;
using zevtest::LeStr;

constexpr u16 kNtpPort = 11123;   /* the namespace is the test's own: no other server is there */

/* The unit's settings file: NTP on, server 1 on loopback, every minute, Beijing. */
std::string NtpSettingsFile(u16 u16Port, u32 u32Saved)
{
    const char acFixed[] = "\x01\x00\x03\x01\x00\x01\x02\x00\x00\x00\x01\x44\x09\x01\x00\x01\x02\x00\x00\x00\x00\x00\x3C\x00";
    return LeStr(3, 4) + LeStr(720, 4) + LeStr(0x7F000001, 4) + LeStr(0, 4) + LeStr(1, 4) + LeStr(u16Port, 2) +
           LeStr(1, 1) + LeStr(0, 1) + LeStr(72, 2) + std::string(acFixed, 24) + LeStr(0, 1) + LeStr(1, 1) +
           LeStr(1, 2) + LeStr(14, 2) + LeStr(4, 2) + LeStr(u32Saved, 4);
}

TEST(NtpUnitTest, UnitClockFollowsARealNtpServer)
{
    ASSERT_NE("", ntptest::Chrony::Binary()) << "chronyd is missing: ./zev test installs the package chrony";
    std::string why;
    ASSERT_TRUE(ntptest::EnterOwnNetwork(&why)) << why;
    ntptest::Chrony chrony;
    ASSERT_TRUE(chrony.Start(kNtpPort, &why)) << why;

    zevtest::UnitRun unit(20);
    unit.UseTestNetwork();   /* the server is in the test's own namespace */
    const u32 u32Ahead = 1956528000u;   /* 2032-01-01: where the RTC and the saved time stand */
    const long long llHostNow = static_cast<long long>(time(nullptr));
    unit.WriteFile("/dev/rtc0", std::to_string(static_cast<long long>(u32Ahead) - llHostNow) + "\n");
    unit.WriteFile("/home/sys_cfg/timemg_cfg.ivra", NtpSettingsFile(kNtpPort, u32Ahead));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_NE(std::string::npos, unit.RunLog().find("2032-01-01 08:")) << "the unit started on its RTC, in Beijing time";

    /* the first exchange comes one interval (a minute of board time) after the start */
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    u32 u32Saved = 0;
    long long llDiff = 0;
    for (;;) {
        u32Saved = SavedTime(unit.ReadFile("/home/sys_cfg/timemg_cfg.ivra"));
        llDiff = static_cast<long long>(u32Saved) - static_cast<long long>(time(nullptr));
        if ((llDiff > -120 && llDiff < 120) || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(llDiff, 120) << "the unit's clock took the server's time; saved " << u32Saved << "\n" << unit.RunLog();
    EXPECT_GT(llDiff, -120);
    /* and so did its RTC: read back at the next start, it is no longer years ahead (it is written after
     * the saved time, a moment later on a busy host) */
    std::string rtc;
    EXPECT_TRUE(zevtest::Eventually([&] {
        rtc = unit.ReadFile("/dev/rtc0");
        char *pszEnd = nullptr;
        const long long llRtc = strtoll(rtc.c_str(), &pszEnd, 10);
        return pszEnd != rtc.c_str() && llRtc < (static_cast<long long>(u32Ahead) - llHostNow) / 2;
    })) << rtc;
    unit.Stop();
    chrony.Stop();
}

}  // namespace
