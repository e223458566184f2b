/*
 * The temperature control in a running sitectl on a fresh board: the road of
 * a rising cabinet temperature (a test indoor temperature on the summary)
 * to the fan group's speed ratios and PWM duties, and a cold battery that
 * switches the heater on. The test talks to the unit through the
 * debug console, as a maintainer would.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "unit_runner.h"

namespace {

class TcControlUnit : public ::testing::Test {
protected:
    std::string Console(const std::vector<std::string> &words)
    {
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        std::string output;
        (void)m_unit.RunProgram(args, &output, 30000);
        return output;
    }
    /* Sets a signal; a set is the same when repeated, so a console that found no answer on a busy host asks
     * again. */
    bool Set(const std::string &what)
    {
        for (int i = 0; i < 20; ++i) {
            if (Console({"a", what}).find("Set Sig Val OK!") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool WaitValue(const std::string &what, const std::string &value, int iRounds = 1200)
    {
        for (int i = 0; i < iRounds; ++i) {
            if (Console({"v", what}).find("[Result] : " + value + "\n") != std::string::npos) {
                return true;
            }
            usleep(50000);
        }
        return false;
    }
    std::map<std::string, long> Pwm() const
    {
        std::map<std::string, long> state;
        std::istringstream in(m_unit.FileExists("/sim/dev/pwm") ? m_unit.ReadFile("/sim/dev/pwm") : "");
        std::string key;
        long value = 0;
        while (in >> key >> value) {
            state[key] = value;
        }
        return state;
    }
    void Start()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        for (const auto &eq : std::vector<std::pair<std::string, std::string>>{
                 {"800b", "0x22b"}, {"800c", "0x22c"}, {"8020", "0x22d"}, {"8021", "0x22e"}}) {
            bool bListed = false;
            for (int i = 0; i < 1200 && !bListed; ++i) {
                bListed = Console({"i", eq.first}).find(eq.second) != std::string::npos;
                if (!bListed) {
                    usleep(50000);
                }
            }
            ASSERT_TRUE(bListed) << eq.first << m_unit.RunLog();
        }
    }

    zevtest::UnitRun m_unit{100};
};

TEST_F(TcControlUnit, ATestIndoorTemperatureOf45RunsTheFansAt57PercentAndAColdBatterySwitchesTheHeaterOn)
{
    Start();
    /* the relay air conditioner off, no hydrogen expel, then the summary's test temperatures */
    ASSERT_TRUE(Set("800b,22b,2102,0,0"));
    ASSERT_TRUE(Set("800c,22c,2041,0,0"));
    ASSERT_TRUE(Set("800b,22b,2001,1,45.0"));
    ASSERT_TRUE(Set("800b,22b,2011,0,1"));
    /* 3166 rpm of 5500 on the fan group's first curve set: 57 % on both channels */
    EXPECT_TRUE(WaitValue("800c,22c,2003", "57")) << Console({"v", "800c,22c,2003"}) << m_unit.RunLog();
    EXPECT_TRUE(WaitValue("800c,22c,2004", "57")) << Console({"v", "800c,22c,2004"});
    bool bDriven = false;
    for (int i = 0; i < 600 && !bDriven; ++i) {
        std::map<std::string, long> pwm = Pwm();
        bDriven = pwm["duty0"] > 0 && pwm["duty1"] > 0;
        if (!bDriven) {
            usleep(50000);
        }
    }
    EXPECT_TRUE(bDriven) << m_unit.ReadFile("/sim/dev/pwm");

    /* a cold battery: the heater is switched on after 15 runs at or below its start temperature (0.0 by
     * default); the board has no heater relay configured, so the heater's own log shows the commands */
    const size_t uBeforeCold = m_unit.RunLog().size();
    ASSERT_TRUE(Set("800b,22b,2101,0,1"));
    ASSERT_TRUE(Set("800b,22b,2003,1,-10.0"));
    ASSERT_TRUE(m_unit.WaitForInRunLog("Someone control the Heater Manually to 1", uBeforeCold, 60000))
        << m_unit.RunLog().substr(uBeforeCold);
}

}  // namespace
