/*
 * The equipment-test mode end to end: sitectl on a fresh board whose private
 * settings have the equipment-test flag (byte 3) set, and the device
 * simulator's master on ttyS1 as the production tester addressing slave 3
 * (the private settings' master/slave port flag set: the link handshake).
 * The simulated PWM and relay devices and the EEPROM image show what the
 * commands switched and wrote; a restart ends the unit and is recorded in
 * sim/reboots.log.
 */
#include <gtest/gtest.h>

#include <map>

#include "../../ms_plugin/tests/ms_unit_fixture.h"
#include "board_fixture.h"

namespace {

using namespace msunit;

/* LCD language 0, zone 24, contrast 5, the equipment-test flag, the master/slave port flag (the link handshake). */
const std::string kEtPrivate = std::string("\x00\x18\x05\x01\x01\x00\x00\x00", 8);

std::map<std::string, long> StateOf(const std::string &text) { return zevtest::ParseDeviceState(text); }

class EtUnitTest : public MsPluginUnitTest {
protected:
    void StartEt()
    {
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        m_unit.WriteFile("/home/sys_cfg/system_private_info.ivra", kEtPrivate);
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        ASSERT_TRUE(m_pSim->Add("msp-master@CC01:3", &error)) << error;
        ASSERT_TRUE(m_pSim->Start(&error)) << error;
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("Probix Init Ok", kLimitMs)) << m_unit.RunLog() << m_unit.Console();
        ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(m_place, "connected") == "1"; }, kLimitMs, 20))
            << TraceTail() << m_unit.RunLog();
    }
};

TEST_F(EtUnitTest, TheTesterGetsTheIdentityAndSwitchesPwmAndRelaysThenQuits)
{
    StartEt();
    /* the task registers a second after its start: ask until it answers */
    std::string id;
    ASSERT_TRUE(zevtest::Eventually([&] { return !(id = Ask("C902FFFF", "C902 FFFF", 3000)).empty(); }, kLimitMs, 1))
        << m_unit.RunLog();
    EXPECT_EQ(0u, id.rfind("C902 FFFF" "00" "015A", 0)) << id;
    EXPECT_NE(std::string::npos, id.find("010F0905" + Hex(kText) + "00")) << id;
    EXPECT_EQ(std::string("C902 FFFF").size() + 2 * 41, id.size()) << id;
    /* (the port flag word that 0x02 sets is seeded 1 here: the link handshake needs it) */

    /* 0xF8 before any rectifier is known: twelve records of 0xAA and FF */
    std::string none;
    for (int i = 0; i < 12; ++i) {
        none += "AA" + std::string(24, 'F');
    }
    EXPECT_EQ("C9F8 FFFF" "00" + none, Ask("C9F8FFFF", "C9F8 FFFF"));

    /* operation 0x20 with no such sub-command */
    EXPECT_EQ("C9F9 FFFF" "01" "0000", Ask("C9F9FFFF2020", "C9F9 FFFF"));
    EXPECT_EQ("C9F9 FFFF" "01" "0000", Ask("C9F9FFFF2021", "C9F9 FFFF"));

    /* PWM: both outputs on, 100 % and 33 % */
    EXPECT_EQ("C9F9 FFFF" "00" "202A" "036421" "0000", Ask("C9F9FFFF202A036421", "C9F9 FFFF"));
    const auto pwm = StateOf(m_unit.ReadFile("/sim/dev/pwm"));
    EXPECT_EQ(250, pwm.count("duty0") ? pwm.at("duty0") : -1) << m_unit.ReadFile("/sim/dev/pwm");
    EXPECT_EQ(82, pwm.count("duty1") ? pwm.at("duty1") : -1) << m_unit.ReadFile("/sim/dev/pwm");

    /* relays by mask: 0xBF0A (index 1, inverted) and 0xBF00 (index 4) on 0xAA, the others left alone */
    const std::string states = "11" "AA" "11" "11" "AA" "11" "11" "11" "11" "11" "11" "11" "11";
    EXPECT_EQ("C9F9 FFFF" "00" "2025" "0012" + states + "000000", Ask("C9F9FFFF20250012" + states, "C9F9 FFFF"));
    auto relays = StateOf(m_unit.ReadFile("/sim/dev/do"));
    EXPECT_EQ(0, relays.count("0x000a") ? relays.at("0x000a") : -1) << m_unit.ReadFile("/sim/dev/do");
    EXPECT_EQ(1, relays.count("0x0000") ? relays.at("0x0000") : -1) << m_unit.ReadFile("/sim/dev/do");
    const std::string off = "11" "55" "11" "11" "55" "11" "11" "11" "11" "11" "11" "11" "11";
    EXPECT_EQ("C9F9 FFFF" "00" "2025" "0012" + off + "000000", Ask("C9F9FFFF20250012" + off, "C9F9 FFFF"));
    relays = StateOf(m_unit.ReadFile("/sim/dev/do"));
    EXPECT_EQ(1, relays.count("0x000a") ? relays.at("0x000a") : -1) << m_unit.ReadFile("/sim/dev/do");
    EXPECT_EQ(0, relays.count("0x0000") ? relays.at("0x0000") : -1) << m_unit.ReadFile("/sim/dev/do");

    /* the tester chooses a known type: applied, then the equipment set-up starts (and finds a rectifier) */
    std::string error;
    ASSERT_TRUE(m_pSim->Add("can-rect@can0:1", &error)) << error;
    const std::string name = Hex("ZEV31T Generic") + "00";
    const std::string chosen = Ask("C9F9FFFF202E" + name, "C9F9 FFFF");
    EXPECT_EQ("C9F9 FFFF" "00" "202E" + name + std::string(2 * (51 - 15), '0'), chosen);
    ASSERT_TRUE(m_unit.WaitFor("IVRA_SysDiffInit [0]", kLimitMs)) << m_unit.RunLog();
    EXPECT_TRUE(zevtest::Eventually([&] { return Ask("C9F9FFFF2015", "C9F9 FFFF", 3000) == "C9F9 FFFF" "00" "2015" "10"; },
                                    kLimitMs, 1))
        << "the system-type start's result 0 is reported as 0x10";
    /* set up: the refresh asks the equipment manager for the rectifiers, which answers */
    EXPECT_TRUE(m_unit.WaitFor("PSU FIND NUM", kLimitMs)) << m_unit.RunLog();
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("EquipManager Init Error")) << m_unit.RunLog();

    /* the CAN rectifier at address 1: 0xF8 reports it in its slot with its output voltage and current
     * (53.5 V, 10 A as IEEE floats, big-endian) once its first values are in; the other slots stay 0xAA
     * and FF */
    std::string outputs;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            outputs = Ask("C9F8FFFF", "C9F8 FFFF", 3000);
            return outputs.size() == none.size() + 11 && outputs.substr(11, 2) == "01" &&
                   outputs.substr(21, 16) != std::string(16, '0');
        },
        kLimitMs, 20))
        << outputs << TraceTail();
    const std::string slot1 = outputs.substr(11, 26);
    EXPECT_EQ("42560000" "41200000", slot1.substr(10)) << slot1;
    EXPECT_EQ("AA" + std::string(24, 'F'), outputs.substr(11 + 26, 26)) << "address 2 has none";

    /* a label write lands in the main EEPROM image: address 0x0810 is its byte 0x0810 */
    const std::string wrote = Ask("C9FEFFFF" "22" "0810" "04" "5A3C0F81", "C9FE FFFF");
    EXPECT_EQ(0u, wrote.rfind("C9FE FFFF" "00", 0)) << wrote;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string image = m_unit.ReadFile("/sys/class/i2c-adapter/i2c-0/0-0050/eeprom");
            return image.size() > 0x0814 && image.substr(0x0810, 4) == std::string("\x5A\x3C\x0F\x81", 4);
        },
        kLimitMs, 5));

    /* quit: answered, a normal start next, one restart */
    EXPECT_EQ("C9F9 FFFF" "00" "1300", Ask("C9F9FFFF1300", "C9F9 FFFF"));
    int iStatus = 0;
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, kLimitMs)) << m_unit.Console();
    EXPECT_EQ(1u, Lines(m_unit.ReadFile("/sim/reboots.log"))) << m_unit.ReadFile("/sim/reboots.log");
    /* the quit's own restart: the shell's reboot from the test mode's task (its "Quit Probix Mode" is among the
     * last words only while no other task logs five more lines first) */
    EXPECT_NE(std::string::npos, m_unit.ReadFile("/sim/reboots.log").find("reboot: shell command reboot; task MS_PLUGIN;"))
        << m_unit.ReadFile("/sim/reboots.log");
    EXPECT_EQ(0, m_unit.ReadFile("/home/sys_cfg/system_private_info.ivra").at(3)) << "the next start is a normal one";
}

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
    /* the time-out's own restart, logged before it; the reboot's last words may be other tasks' lines (a loaded
     * host makes the tick watch log jumps at this scale) */
    EXPECT_NE(std::string::npos, reboots.find("reboot: shell command reboot; task MS_PLUGIN;")) << reboots;
    const std::string log =
        unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + unit.ReadFile("/mnt/sub_bin/sys_log/run_log.log");
    EXPECT_NE(std::string::npos, log.find("ProcessTimeEvent System Restart")) << reboots;
    const std::string flags = unit.ReadFile("/home/sys_cfg/system_private_info.ivra");
    ASSERT_EQ(8u, flags.size());
    EXPECT_EQ(0, flags[3]) << "the next start is a normal one";
    EXPECT_EQ(1, flags[4]);
}

}  // namespace
