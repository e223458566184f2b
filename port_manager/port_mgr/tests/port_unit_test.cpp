/*
 * The ports in a running sitectl: a planted settings file that selects YDN
 * on CC01, a scripted YDN master (devsim::ScriptedLine) on ttyS1 against
 * it, a planted private record that moves the YDN address, and settings
 * files that are too short or longer than their 140 bytes. Time scale 1:
 * the peer keeps host time.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>

#include "bytes.h"
#include "devsim_line.h"
#include "unit_runner.h"

namespace {

std::string Hex(const std::string &s)
{
    std::string out;
    char sz[4];
    for (unsigned char c : s) {
        snprintf(sz, sizeof(sz), "%02x", c);
        out += sz;
    }
    return out;
}

/* An entry of the settings file: device, selected type, mode, 22 zero bytes. */
std::string Entry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    zevtest::Bytes b;
    zevtest::PutU16(b, u16Device);
    zevtest::PutU16(b, u16Type);
    zevtest::PutU16(b, u16Mode);
    b.resize(28, 0);
    return std::string(b.begin(), b.end());
}

class Master {
public:
    explicit Master(const std::string &tty) : m_line(tty) {}
    bool Ready() { return m_line.Open(); }
    std::string Ask(const std::string &line) { return m_line.Run(line); }
    std::string Exchange(const std::string &chars, size_t uAnswer, double dSeconds = 1.5)
    {
        if (Ask("w " + Hex(chars)) != "ok") {
            return "?";
        }
        return Ask("r " + std::to_string(uAnswer) + " " + std::to_string(dSeconds));
    }

    /* The port manager's enable goes out during the start-up; one frame, answered within the time. */
    bool AnswersWith(const std::string &frame, const std::string &answer)
    {
        return Exchange(frame, answer.size(), 3.0) == Hex(answer);
    }

private:
    devsim::ScriptedLine m_line;
};

TEST(PortUnitTest, PlantedSettingsSelectYdnOnCc01)
{
    zevtest::UnitRun unit(1);
    unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", Entry(0xCC01, 5, 1) + std::string(112, '\0'));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    Master master(unit.HostPath("/sim/tty/ttyS1"));
    ASSERT_TRUE(master.Ready());
    ASSERT_TRUE(master.AnswersWith("~2001404F0000FD9E\r", "~200140020000FDB7\r")) << "the YDN port owns the line";
    /* a good frame goes on to the YDN server (which answers 0x4F with its protocol version 0x21),
       errors are answered by the port */
    EXPECT_EQ(Hex("~210140000000FDB8\r"), master.Exchange("~2001404F0000FD9F\r", 18));
    EXPECT_EQ(Hex("~200140020000FDB7\r"), master.Exchange("~2001404F0000FD9E\r", 18));
    EXPECT_EQ(Hex("~200140030000FDB6\r"), master.Exchange("~2001404F1000FD9F\r", 18));
    EXPECT_EQ("-", master.Exchange("~2002404F0000FD9D\r", 1, 0.5)) << "another address";
    EXPECT_EQ("-", master.Exchange("~2001404F\r", 1, 0.5)) << "a CR after fewer than 12 characters";
    unit.Stop();
}

TEST(PortUnitTest, PlantedPrivateRecordMovesTheYdnAddressToFive)
{
    zevtest::UnitRun unit(1);
    unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", Entry(0xCC01, 5, 1) + std::string(112, '\0'));
    /* head {96, 0, 1}, record {key 15, length 2, {code 1, address 5}} */
    unit.WriteFile("/home/sys_cfg/port_private_info.ivra", std::string("\x60\0\0\0\0\0\x01\0\x0F\0\x02\0\x01\x05", 14));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    Master master(unit.HostPath("/sim/tty/ttyS1"));
    ASSERT_TRUE(master.Ready());
    /* the error answer carries the own address: 05 */
    EXPECT_TRUE(master.AnswersWith("~2005404F0000FD9A\r", "~200540020000FDB3\r"));
    EXPECT_EQ("-", master.Exchange("~2001404F0000FD9E\r", 1, 0.5)) << "address 1 is no longer the unit's";
    unit.Stop();
}

TEST(PortUnitTest, SettingsFileOf139BytesIsRemovedAndTheUnitReboots)
{
    zevtest::UnitRun unit(100);
    unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", std::string(139, '\0'));
    ASSERT_TRUE(unit.Start());
    int iStatus = 0;
    ASSERT_TRUE(unit.WaitForExit(&iStatus, 30000)) << unit.Console();
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 75) << iStatus;
    EXPECT_NE(std::string::npos, unit.ReadFile("/sim/reboots.log").find("reboot"));
    EXPECT_EQ("", unit.ReadFile("/home/sys_cfg/port_mgr_info.ivra"));
}

TEST(PortUnitTest, SettingsFileOf200BytesIsUsedForItsFirst140)
{
    zevtest::UnitRun unit(100);
    unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", Entry(0xCC01, 5, 1) + std::string(172, '\x77'));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    Master master(unit.HostPath("/sim/tty/ttyS1"));
    ASSERT_TRUE(master.Ready());
    EXPECT_TRUE(master.AnswersWith("~2001404F0000FD9E\r", "~200140020000FDB7\r")) << "YDN enabled from the first entry";
    unit.Stop();
}

}  // namespace
