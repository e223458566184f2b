/*
 * The master/slave plug-in end to end: sitectl on a fresh board with the
 * master/slave protocol chosen by hand for CC01, and the device simulator's
 * master (msp-master, in this process) on the peer end of ttyS1, which
 * connects, sends the frames queued with "send" and traces the unit's
 * answers. The board's clock starts from a planted RTC. A restart ends the
 * unit (it is recorded in sim/reboots.log).
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "board.h"
#include "devsim.h"
#include "eventually.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

/* The master's answer windows are host time: a scale the line keeps up with on a loaded machine. */
constexpr unsigned kScale = 5;
constexpr int kLimitMs = 60000;
const u32 kRtc = 1906545600u;   /* 2030-06-01 12:00 UTC, 20:00 in the product's zone */
const char kText[] = "QZ PMU ZEV31T   48V Y 1509      ";

std::string Hex(const std::string &s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

/* An entry of the port manager's settings file: device, type (2 master/slave), mode 1 (by hand). */
std::string PortEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    std::string b = {static_cast<char>(u16Device), static_cast<char>(u16Device >> 8), static_cast<char>(u16Type),
                     static_cast<char>(u16Type >> 8), static_cast<char>(u16Mode), static_cast<char>(u16Mode >> 8)};
    b.resize(28, '\0');
    return b;
}

size_t Lines(const std::string &text)
{
    size_t n = 0;
    for (char c : text) {
        n += (c == '\n') ? 1 : 0;
    }
    return n;
}

class MsPluginUnitTest : public ::testing::Test {
protected:
    MsPluginUnitTest() : m_unit(kScale) {}
    void TearDown() override
    {
        if (m_pSim) {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_unit.Stop();
    }

    void StartSite(const std::string &extraFile = "")
    {
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PortEntry(0xCC01, 2, 1) + std::string(112, '\0'));
        m_unit.WriteFile("/dev/rtc0", std::to_string(static_cast<long long>(kRtc) - time(nullptr)) + "\n");
        if (!extraFile.empty()) {
            m_unit.WriteFile(extraFile, "rocommunity public\n");
        }
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        ASSERT_TRUE(m_pSim->Add("msp-master@CC01:3", &error)) << error;
        ASSERT_TRUE(m_pSim->Start(&error)) << error;
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kLimitMs)) << m_unit.RunLog();
        m_startedAt = std::chrono::steady_clock::now();
        ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(m_place, "connected") == "1"; }, kLimitMs, 20));
        /* the plug-in registers a second after its start: ask until it answers */
        ASSERT_TRUE(zevtest::Eventually([&] { return !Ask("C902FFFF", "C902 FFFF", 3000).empty(); }, kLimitMs, 1))
            << m_unit.RunLog();
    }

    /* Queues a frame (hex of the command word, value word and data) and gives the first later frame
     * of the unit on the line that starts with the head ("<command word> <value word>"), as
     * "<command word> <data>"; "" when none came within the limit. A late answer to an earlier
     * frame cannot be taken for it. */
    std::string Ask(const std::string &frame, const std::string &head, int iLimitMs = kLimitMs)
    {
        const size_t uFrom = m_pSim->TraceSize();
        std::string error;
        EXPECT_TRUE(m_pSim->Set(m_place, "send", frame, &error)) << error;
        const std::string own = " CC01 U " + m_address + " ";
        size_t uAt = 0;
        if (!m_pSim->WaitTrace(own + head, uFrom, iLimitMs, &uAt)) {
            return "";
        }
        const std::string line = m_pSim->Trace()[uAt];
        return line.substr(line.find(own) + own.size());
    }

    /* The master moves to the unit's new address and connects again. */
    void MoveMaster(int iAddress)
    {
        ASSERT_TRUE(m_pSim->Remove(m_place));
        m_place = "ttyS1:" + std::to_string(iAddress);
        m_address = "0" + std::to_string(iAddress);
        std::string error;
        ASSERT_TRUE(m_pSim->Add("msp-master@" + m_place, &error)) << error;
        ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(m_place, "connected") == "1"; }, kLimitMs, 20))
            << TraceTail() << m_unit.RunLog();
    }

    std::string TraceTail() const
    {
        const std::vector<std::string> trace = m_pSim->Trace();
        std::string out;
        for (size_t i = trace.size() > 20 ? trace.size() - 20 : 0; i < trace.size(); i++) {
            out += trace[i] + "\n";
        }
        return out;
    }

    zevtest::UnitRun m_unit;
    std::unique_ptr<devsim::Simulator> m_pSim;
    std::string m_place = "ttyS1:3";
    std::string m_address = "03";
    std::chrono::steady_clock::time_point m_startedAt;
};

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
