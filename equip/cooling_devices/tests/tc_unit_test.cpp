/*
 * The unit's own temperature-control devices in a running sitectl on a
 * fresh board: the fan group on the simulated timer (duties it writes,
 * speeds from the counts the test injects) and the group's settings files,
 * which a restart leaves as they were.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "board_fixture.h"
#include "unit_runner.h"

namespace {

const char *const kHeaterFile = "/home/sys_cfg/eqmg_equip_8020022d.ivra";
const std::vector<std::string> kGroupFiles = {
    "/home/sys_cfg/eqmg_equip_800b022b.ivra", "/home/sys_cfg/eqmg_equip_800c022c.ivra", kHeaterFile,
    "/home/sys_cfg/eqmg_equip_8021022e.ivra"};

class TcUnit : public ::testing::Test {
protected:
    std::string Console(const std::vector<std::string> &words)
    {
        return m_unit.Answer(words);
    }
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text)
    {
        for (int i = 0; i < 1200; ++i) {
            if (Console(words).find(text) != std::string::npos) {
                return true;
            }
            usleep(50000);
        }
        return false;
    }
    /* The unit up with its fan group (556), heater (557) and air conditioner (558). */
    void Start()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        ASSERT_TRUE(WaitOutput({"i", "800c"}, "0x22c")) << m_unit.RunLog();
        ASSERT_TRUE(WaitOutput({"i", "8020"}, "0x22d")) << m_unit.RunLog();
        ASSERT_TRUE(WaitOutput({"i", "8021"}, "0x22e")) << m_unit.RunLog();
    }
    std::map<std::string, long> Pwm() const
    {
        return zevtest::ParseDeviceState(m_unit.FileExists("/sim/dev/pwm") ? m_unit.ReadFile("/sim/dev/pwm") : "");
    }
    /* Waits until the timer holds the duty on both channels. */
    bool WaitDuties(long lDuty, int iRounds = 1200)
    {
        for (int i = 0; i < iRounds; ++i) {
            std::map<std::string, long> state = Pwm();
            if (state["duty0"] == lDuty && state["duty1"] == lDuty) {
                return true;
            }
            usleep(50000);
        }
        return false;
    }
    /* Sets a signal through the console; a set is the same when repeated, so a console that found no
     * answer on a busy host asks again. */
    std::string Set(const std::string &what)
    {
        std::string output;
        for (int i = 0; i < 20 && output.find("Set Sig Val OK!") == std::string::npos; ++i) {
            output = Console({"a", what});
        }
        return output;
    }

    /* Sets both ratios until both channels hold the duty: the temperature control may have set them
     * once more in the step that was under way when it was switched off. */
    bool SetRatios(const std::string &ratio, long lDuty)
    {
        for (int i = 0; i < 10; ++i) {
            EXPECT_NE(std::string::npos, Set("800c,22c,2003,0," + ratio).find("Set Sig Val OK!"));
            EXPECT_NE(std::string::npos, Set("800c,22c,2004,0," + ratio).find("Set Sig Val OK!"));
            if (WaitDuties(lDuty, 200)) {
                return true;
            }
        }
        return false;
    }

    zevtest::UnitRun m_unit{100};
};

TEST_F(TcUnit, TheFanGroupWritesItsDutiesAndMeasuresTheCaptures)
{
    Start();
    /* this test drives the fan group itself: the temperature control is switched off */
    EXPECT_NE(std::string::npos, Set("8001,1,2047,0,0").find("Set Sig Val OK!"));
    /* open loop: each group's ratio goes to its channel unchanged, 50 % of 250 (the console sets a signal
     * directly: equipment id 0x22c) */
    EXPECT_NE(std::string::npos, Set("800c,22c,2005,0,1").find("Set Sig Val OK!"));
    ASSERT_TRUE(SetRatios("50", 125)) << m_unit.ReadFile("/sim/dev/pwm");
    ASSERT_TRUE(SetRatios("80", 200)) << m_unit.ReadFile("/sim/dev/pwm");
    /* the tachometers: 30 r/min per count (the duties no longer change, so the unit leaves the file alone) */
    std::map<std::string, long> state = Pwm();
    state["cap0"] = 100;
    state["cap1"] = 61;
    std::string text;
    for (const auto &entry : state) {
        text += entry.first + " " + std::to_string(entry.second) + "\n";
    }
    m_unit.WriteFile("/sim/dev/pwm", text);
    EXPECT_TRUE(WaitOutput({"v", "800c,22c,1002"}, "[Result] : 3000\n")) << Console({"v", "800c,22c,1002"});
    EXPECT_TRUE(WaitOutput({"v", "800c,22c,1004"}, "[Result] : 1830\n")) << Console({"v", "800c,22c,1004"});
    /* fans 3 and 4 read 0: failed after five checks at ratio 80 */
    EXPECT_TRUE(WaitOutput({"v", "800c,22c,1007"}, "[Result] : 1\n")) << Console({"v", "800c,22c,1007"});
    EXPECT_TRUE(WaitOutput({"v", "800c,22c,1003"}, "[Result] : 0\n")) << Console({"v", "800c,22c,1003"});
}

TEST_F(TcUnit, TheGroupsSettingsFilesAreUnchangedAfterARestart)
{
    Start();
    /* the heater's persistent settings: the system's relay and fault-input setting ids */
    const std::string expected("\x01\x00\x00\x00\x2D\x02\x20\x80\x02\x00\x10\x00\x21\x21\x04\x00\x33\x20\x00\x00"
                               "\x22\x21\x04\x00\x34\x20\x00\x00",
                               28);
    ASSERT_TRUE(m_unit.WaitForFile(kHeaterFile, expected.substr(20), 30000)) << m_unit.RunLog();
    EXPECT_EQ(expected, m_unit.ReadFile(kHeaterFile));
    /* the files as the first run left them, once they stand still: the same in two looks half a second
     * (50 board seconds) apart, as a loaded host lets the groups write their later settings late */
    auto groupFiles = [&] {
        std::map<std::string, std::string> files;
        for (const std::string &file : kGroupFiles) {
            if (m_unit.FileExists(file)) {
                files[file] = m_unit.ReadFile(file);
            }
        }
        return files;
    };
    std::map<std::string, std::string> before = groupFiles();
    for (int iLook = 0; iLook < 60; ++iLook) {
        usleep(500000);
        const std::map<std::string, std::string> now = groupFiles();
        if (now == before) {
            break;
        }
        before = now;
    }
    m_unit.Stop();
    EXPECT_EQ(before, groupFiles()) << "the files stood still until the stop";
    ASSERT_TRUE(before.count("/home/sys_cfg/eqmg_equip_800c022c.ivra") != 0) << "the fan group persists settings";
    Start();
    for (const std::string &file : kGroupFiles) {
        ASSERT_EQ(before.count(file) != 0, m_unit.FileExists(file)) << file;
        if (before.count(file) != 0) {
            EXPECT_EQ(before[file], m_unit.ReadFile(file)) << file;
        }
    }
    EXPECT_EQ(expected, m_unit.ReadFile(kHeaterFile));
}

}  // namespace
