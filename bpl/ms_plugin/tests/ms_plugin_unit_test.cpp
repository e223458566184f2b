/*
 * The master/slave plug-in end to end (ms_unit_fixture.h): the system
 * commands, the time set, the link command, the equipment-test mode and the
 * restore, as a master on the line sees them.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "ms_unit_fixture.h"

namespace {

using namespace msunit;

TEST_F(MsPluginUnitTest, AMasterOnTheLineGetsTheSystemCommandsAnswered)
{
    StartSite();
    struct Case {
        const char *pszName;
        std::string frame;
        std::string answer;   /* its start: "<command word> <data>" */
    };
    const Case cases[] = {
        {"device information", "C9021234", "C902 1234" "00015A"},
        {"no configuration row", "C9551234AB", "C955 FFFFFE"},
        {"0x8C with length 61", "C98C0000" + std::string(2 * 57, '0'), "C98C 000001"},
        {"capabilities 1, 15, 12", "C910FFFF" "010000" "0F0000" "0C0000", "C910 FFFF" "01" "0101" "01" "0F03030400"},
        {"local time", "C9A40042", "C9A4 0042" "00" "1E" "06" "01" "14"},
    };
    for (const Case &c : cases) {
        const std::string got = Ask(c.frame, c.answer.substr(0, 9));
        EXPECT_EQ(0u, got.rfind(c.answer, 0)) << c.pszName << ": " << got;
        if (std::string(c.pszName) == "device information") {
            /* board version byte, the version and the text, the trailing byte */
            EXPECT_NE(std::string::npos, got.find("010F0905" + Hex(kText) + "00")) << got;
            EXPECT_EQ(std::string("C902 1234").size() + 2 * 41, got.size()) << got;
        }
        if (std::string(c.pszName) == "local time") {
            EXPECT_EQ(std::string("C9A4 0042").size() + 2 * 6, got.size()) << got;
            const double dBoardMinutes =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_startedAt).count() * kScale / 60;
            const int iMinute = static_cast<int>(std::strtol(got.substr(got.size() - 2).c_str(), nullptr, 16));
            EXPECT_LE(iMinute, static_cast<int>(dBoardMinutes) + 2) << "the board's clock from its RTC: " << got;
        }
    }

    /* the tester's 13 55 is ignored: the next answer is that of the command queued behind it */
    std::string error;
    ASSERT_TRUE(m_pSim->Set(m_place, "send", "C9F9FFFF1355", &error)) << error;
    EXPECT_NE("", Ask("C9020001", "C902 0001")) << "the command behind it is answered (F9 13 55 is not, below)";

    /* the time set: answered, then the local time reads it back */
    EXPECT_EQ("C9A3 FFFF00", Ask("C9A3FFFF" "1A" "03" "09" "0E" "05" "07", "C9A3 FFFF"));
    const std::string now = Ask("C9A40101", "C9A4 0101");
    EXPECT_TRUE(now == "C9A4 0101001A03090E05" || now == "C9A4 0101001A03090E06") << now;

    /* link control (device type 0xFF) {0, x, 1}: no answer, the unit is address 4 from now on */
    ASSERT_TRUE(m_pSim->Set(m_place, "send", "FF00FFFF00000100", &error)) << error;
    ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(m_place, "queued") == "0"; }, kLimitMs, 5));
    MoveMaster(4);
    EXPECT_TRUE(zevtest::Eventually([&] { return !Ask("C902FFFF", "C902 FFFF00015A", 3000).empty(); }, kLimitMs, 1))
        << "the unit answers as address 4";
    for (const std::string &line : m_pSim->Trace()) {
        EXPECT_EQ(std::string::npos, line.find(" U 03 FF00")) << "command 0x00 is not answered: " << line;
        EXPECT_EQ(std::string::npos, line.find(" U 04 FF00")) << "command 0x00 is not answered: " << line;
        EXPECT_EQ(std::string::npos, line.find(" U 03 C9F9")) << line;
    }

    /* equipment-test mode: answered, the flags set, one restart */
    EXPECT_EQ("C9F9 FFFF0013AA", Ask("C9F9FFFF13AA", "C9F9 FFFF"));
    int iStatus = 0;
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, kLimitMs)) << m_unit.Console();
    EXPECT_EQ(1u, Lines(m_unit.ReadFile("/sim/reboots.log"))) << m_unit.ReadFile("/sim/reboots.log");
    const std::string flags = m_unit.ReadFile("/home/sys_cfg/system_private_info.ivra");
    ASSERT_EQ(8u, flags.size());
    EXPECT_EQ(1, flags[3]) << "the one-shot equipment-test flag";
    EXPECT_EQ(0, flags[4]) << "the master/slave port flag";
}

TEST_F(MsPluginUnitTest, ARestoreIsAnsweredThenTheSettingsGoAndTheUnitRestartsOnce)
{
    StartSite("/home/sys_cfg/snmpd.conf");
    ASSERT_TRUE(m_unit.FileExists("/home/sys_cfg/snmpd.conf"));
    EXPECT_EQ("C9AA 0005" "00", Ask("C9AA0005", "C9AA 0005"));
    int iStatus = 0;
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, kLimitMs)) << m_unit.Console();
    EXPECT_EQ(1u, Lines(m_unit.ReadFile("/sim/reboots.log"))) << m_unit.ReadFile("/sim/reboots.log");
    EXPECT_FALSE(m_unit.FileExists("/home/sys_cfg/snmpd.conf"));
    EXPECT_FALSE(m_unit.FileExists("/home/sys_cfg/system_private_info.ivra"));
    EXPECT_FALSE(m_unit.FileExists("/home/sys_cfg/port_mgr_info.ivra"));
}

}  // namespace
