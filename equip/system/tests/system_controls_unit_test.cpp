/*
 * The system and battery controls in a running sitectl on a fresh board:
 * the temperature-cycle battery label, the monitoring board's label, the CAN
 * device supervision, the polling of the CAN device of the device simulator
 * and the battery contactor's pulse train.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fstream>

#include <unistd.h>

#include "board_label.h"
#include "eventually.h"
#include "child_process.h"
#include "unit_runner.h"

namespace {

template <unsigned kScale>
class UnitAtScale : public ::testing::Test {
protected:
    std::string Console(const std::vector<std::string> &words)
    {
        return m_unit.Answer(words);
    }
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text)
    {
        return zevtest::Eventually([&] { return Console(words).find(text) != std::string::npos; }, 60000, 50);
    }
    void Start()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        /* the models exist once the group's first string does */
        ASSERT_TRUE(WaitOutput({"i", "8005"}, "0x05")) << m_unit.RunLog();
    }
    zevtest::UnitRun m_unit{kScale};
};

/* The whole lines of a file (none when it cannot be read): a last line still being written is left out. */
std::vector<std::string> Lines(const std::string &path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line) && !in.eof();) {
        out.push_back(line);
    }
    return out;
}
using ControlsUnit = UnitAtScale<100>;
/* board time as the wall clock, so that the simulated devices' file writes do not stretch the runs' spacing */
using ControlsUnitSlow = UnitAtScale<1>;

/* An EEPROM image of 8192 blank bytes with a label and its text. */
std::string Image(size_t uOffset, const std::string &text, size_t uSize = 8192)
{
    return zevtest::BoardLabelImage(uOffset, text, uSize);
}

TEST_F(ControlsUnit, SeededLabelsGiveTheBatteryTypeAndTheManufacturingDate)
{
    m_unit.WriteFile("/sys/class/i2c-adapter/i2c-1/1-0053/eeprom",
                     Image(0x1C00, "Battery: Temperature Cycle Battery (TCB)\r\n"));
    m_unit.WriteFile("/sys/class/i2c-adapter/i2c-0/0-0050/eeprom",
                     Image(0x0800, "[Board Properties]\nBarCode=21021234567AB\nManufactured=2013-05-20\n"));
    Start();
    ASSERT_TRUE(WaitOutput({"v", "8001,1,1119"}, "[Result] : 1369008000")) << Console({"v", "8001,1,1119"});
    /* the detection runs every 3000 runs: 300 board seconds, which a loaded host stretches */
    ASSERT_TRUE(m_unit.WaitFor("BTS 0x1->0x3", 300000)) << m_unit.RunLog();
    /* the line is logged when the detection decides; the type is stored through the set path after it */
    EXPECT_TRUE(WaitOutput({"v", "8001,1,2022"}, "[Result] : 3")) << Console({"v", "8001,1,2022"});
    /* the group takes the new type at one of its next runs */
    EXPECT_TRUE(WaitOutput({"v", "8004,4,21b7"}, "[Result] : 56.29")) << Console({"v", "8004,4,21b7"});
}

TEST_F(ControlsUnit, AnEnabledCanDeviceThatNeverAnswersIsMarkedLost)
{
    Start();
    const std::string set = Console({"a", "8001,1,2447,0,1"});
    EXPECT_NE(std::string::npos, set.find("Set Sig Val OK!")) << set;
    ASSERT_TRUE(WaitOutput({"v", "8001,1,1240"}, "[Result] : 1\n")) << Console({"v", "8001,1,1240"});
    EXPECT_NE(std::string::npos, m_unit.RunLog().find("EQ_SYS: set Vlan 0 0 5"));
}

TEST_F(ControlsUnit, TheCanDeviceThatAnswersTheProbeIsPolledWithReadBQueryAndReadA)
{
    /* the load-current device of the device simulator at address 25 on the unit's bus */
    const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
    const std::string trace = m_unit.HostPath("/sim/devsim.trace");
    const pid_t pid = zevtest::SpawnChild(tool, {tool, "--board", m_unit.Root(), "--trace", trace, "can-load@can0:25,value=12.5"});
    ASSERT_GT(pid, 0);
    struct Stop {
        pid_t pid;
        ~Stop()
        {
            (void)kill(pid, SIGTERM);
            (void)zevtest::WaitChild(pid, 10000);
        }
    } stStop{pid};
    Start();
    const std::string set = Console({"a", "8001,1,2447,0,1"});
    EXPECT_NE(std::string::npos, set.find("Set Sig Val OK!")) << set;
    /* the value of the query's answer (signal code 201) */
    ASSERT_TRUE(WaitOutput({"v", "8001,1,1260"}, "[Result] : 12.5")) << Console({"v", "8001,1,1260"});
    EXPECT_NE(std::string::npos, Console({"v", "8001,1,1240"}).find("[Result] : 0\n"));
    /* protocol 0x10, address 25: the unit's frames carry flag bit 7, the device's do not. The value
     * comes from the query's answer, and read A follows it: the trace is read until it holds the
     * three polls after the probe's answer */
    size_t uAnswer = 0;
    size_t uLines = 0;
    bool bProbed = false;
    std::vector<std::string> polls;
    auto readTrace = [&] {
        const std::vector<std::string> lines = Lines(trace);
        uLines = lines.size();
        uAnswer = lines.size();
        for (size_t i = 0; i < lines.size() && uAnswer == lines.size(); ++i) {
            if (lines[i].find(" can0 D 0819407E 8 0000000000000000") != std::string::npos) {
                uAnswer = i;
            }
        }
        bProbed = false;
        for (size_t i = 0; i < uAnswer; ++i) {
            bProbed = bProbed || lines[i].find(" can0 U 081940FE 0") != std::string::npos;
        }
        /* after the answer, the frames to 25 other than probes: read B, the query, read A */
        polls.clear();
        for (size_t i = uAnswer + 1; i < lines.size() && polls.size() < 3; ++i) {
            const size_t uAt = lines[i].find(" can0 U 0819");
            if (uAt != std::string::npos && lines[i].compare(uAt + 12, 2, "40") != 0) {
                polls.push_back(lines[i].substr(uAt + 8));
            }
        }
        return polls.size() == 3;
    };
    (void)zevtest::Eventually(readTrace, 30000, 100);
    ASSERT_LT(uAnswer, uLines) << "the device answered a probe";
    EXPECT_TRUE(bProbed) << "the probe 0x40 came first";
    ASSERT_EQ(3u, polls.size());
    EXPECT_EQ("081981FE 8 01B7000100000000", polls[0]);
    EXPECT_EQ("081942FE 0", polls[1]);
    EXPECT_EQ("081981FE 8 01B8000100000000", polls[2]);
}

TEST_F(ControlsUnitSlow, TheContactorsClosePulsesLastOneSecondEveryTwo)
{
    Start();
    /* relay 8 of the board is line 0x0008 of the relay device */
    std::vector<unsigned> rises;
    std::vector<unsigned> falls;
    for (int i = 0; i < 1600 && rises.size() < 10; ++i) {
        usleep(50000);
        rises.clear();
        falls.clear();
        std::istringstream in(m_unit.FileExists("/sim/relays.log") ? m_unit.ReadFile("/sim/relays.log") : "");
        unsigned uMs = 0;
        std::string key;
        unsigned uValue = 0;
        int iLast = -1;
        while (in >> uMs >> key >> uValue) {
            if (key != "0x0008") {
                continue;
            }
            if (static_cast<int>(uValue) != iLast) {
                (uValue == 1 ? rises : falls).push_back(uMs);
            }
            iLast = static_cast<int>(uValue);
        }
    }
    ASSERT_GE(rises.size(), 10u) << m_unit.ReadFile("/sim/relays.log");
    /* the pulses after the start-up's busy first seconds; the median, so that one run late on a loaded
     * machine does not decide */
    std::vector<double> periods;
    std::vector<double> widths;
    for (size_t i = 4; i + 1 < rises.size(); ++i) {
        periods.push_back(static_cast<double>(rises[i + 1] - rises[i]));
        for (unsigned uFall : falls) {
            if (uFall > rises[i]) {
                widths.push_back(static_cast<double>(uFall - rises[i]));
                break;
            }
        }
    }
    ASSERT_FALSE(widths.empty());
    std::sort(periods.begin(), periods.end());
    std::sort(widths.begin(), widths.end());
    /* the pulse is 10 runs, one every 20 (shown with driven runs in the battery group's tests); here a
     * loaded host stretches the runs and never shortens them: no pulse shorter than 1 s, none more often
     * than every 2 s, and the relay opens between them */
    EXPECT_GE(widths[widths.size() / 2], 900.0);
    EXPECT_GE(periods[periods.size() / 2], 1900.0);
    EXPECT_LT(widths[widths.size() / 2], periods[periods.size() / 2]);
}

}  // namespace
