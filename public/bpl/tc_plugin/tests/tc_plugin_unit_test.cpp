/*
 * The temperature control in a running sitectl on a fresh board: the road of
 * a rising cabinet temperature (a test indoor temperature on the summary) to
 * the fan group's speed ratios and PWM duties, and a cold battery that
 * switches the heater on through its relay until an open door stops it. The
 * test talks to the unit through the debug console, as a maintainer would.
 *
 * The board's door, water and smoke contacts are laid out healthy (a fresh
 * board reads 0 on them: water and smoke alarms, which stop fans, heater and
 * air conditioners).
 */
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"
#include "eventually.h"
#include "unit_runner.h"

namespace {

/* The fan group's maximum speed (its default) and the capture's 30 r/min per count. */
constexpr long kMaxRpm = 5500;
constexpr long kRpmPerCount = 30;
constexpr long kFullDuty = 250;

std::map<std::string, long> Parse(const std::string &text) { return zevtest::ParseDeviceState(text); }

std::string Format(const std::map<std::string, long> &state)
{
    std::string text;
    for (const auto &entry : state) {
        text += entry.first + " " + std::to_string(entry.second) + "\n";
    }
    return text;
}

/* Board seconds of a run-log line ("YYYY-MM-DD hh:mm:ss ..."), -1 when it has none. */
long long LineSeconds(const std::string &line)
{
    struct tm stTm = {};
    if (sscanf(line.c_str(), "%d-%d-%d %d:%d:%d", &stTm.tm_year, &stTm.tm_mon, &stTm.tm_mday, &stTm.tm_hour,
               &stTm.tm_min, &stTm.tm_sec) != 6) {
        return -1;
    }
    stTm.tm_year -= 1900;
    stTm.tm_mon -= 1;
    return static_cast<long long>(timegm(&stTm));
}

class TcControlUnit : public ::testing::Test {
protected:
    void TearDown() override { StopFans(); }

    std::string Console(const std::vector<std::string> &words) { return m_unit.Answer(words); }
    /* Sets a signal; a set is the same when repeated, so a console that found no answer on a busy host
     * asks again. */
    bool Set(const std::string &what)
    {
        for (int i = 0; i < 20; ++i) {
            if (Console({"a", what}).find("Set Sig Val OK!") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string Value(const std::string &what) { return Console({"v", what}); }
    bool WaitValue(const std::string &what, const std::string &value)
    {
        return zevtest::Eventually([&] { return Value(what).find("[Result] : " + value + "\n") != std::string::npos; },
                                   120000, 50);
    }
    /* A board device file replaced whole, as the unit reads it at any moment. */
    void WriteDevice(const std::string &boardPath, const std::string &text) const
    {
        const std::string host = m_unit.HostPath(boardPath);
        ASSERT_FALSE(host.empty()) << "no board root";
        const std::string temp = host + ".test";
        FILE *pFile = fopen(temp.c_str(), "w");
        ASSERT_NE(nullptr, pFile);
        ASSERT_EQ(text.size(), fwrite(text.data(), 1, text.size(), pFile));
        ASSERT_EQ(0, fclose(pFile));
        ASSERT_EQ(0, rename(temp.c_str(), host.c_str()));
    }
    /* An output pin of the relay expander (its board file, "outN value" lines) as asked. */
    bool WaitExpanderPin(const std::string &pin, long lValue)
    {
        return zevtest::Eventually(
            [&] {
                std::map<std::string, long> pins = Parse(m_unit.ReadFile("/sim/dev/pca7"));
                return pins.count(pin) == 1 && pins[pin] == lValue;
            },
            120000, 5);
    }
    std::map<std::string, long> Pwm() const
    {
        return Parse(m_unit.FileExists("/sim/dev/pwm") ? m_unit.ReadFile("/sim/dev/pwm") : "");
    }
    bool WaitDuties(long lLow, long lHigh)
    {
        return zevtest::Eventually(
            [&] {
                std::map<std::string, long> pwm = Pwm();
                return pwm["duty0"] >= lLow && pwm["duty0"] <= lHigh && pwm["duty1"] >= lLow && pwm["duty1"] <= lHigh;
            },
            120000, 5);
    }
    /* Four fans on the two PWM channels that turn at the group's maximum speed at full duty, proportionally
     * below it: their tachometer counts follow the duties the unit writes. */
    void RunFans()
    {
        m_bFans = true;
        m_fans = std::thread([this] {
            while (m_bFans) {
                std::map<std::string, long> state = Pwm();
                bool bChanged = false;
                for (int c = 0; c < 4; ++c) {
                    const long lCount = state["duty" + std::to_string(c % 2)] * kMaxRpm / kFullDuty / kRpmPerCount;
                    const std::string key = "cap" + std::to_string(c);
                    if (state.count(key) == 0 || state[key] != lCount) {
                        state[key] = lCount;
                        bChanged = true;
                    }
                }
                if (bChanged) {
                    WriteDevice("/sim/dev/pwm", Format(state));
                }
                usleep(2000);
            }
        });
    }
    void StopFans()
    {
        m_bFans = false;
        if (m_fans.joinable()) {
            m_fans.join();
        }
    }
    /* The door closed (converter input 19), the water (DI line 0) and smoke (line 1) contacts healthy; the
     * unit up with its summary, fan group, heater and relay air conditioner. */
    void Start()
    {
        m_unit.WriteFile("/sim/dev/spear-adc6", "6 1\n");
        m_unit.WriteFile("/sim/dev/di", "0x0000 1\n0x0001 1\n");
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        for (const auto &eq : std::vector<std::pair<std::string, std::string>>{
                 {"800b", "0x22b"}, {"800c", "0x22c"}, {"8020", "0x22d"}, {"8021", "0x22e"}}) {
            ASSERT_TRUE(zevtest::Eventually([&] { return Console({"i", eq.first}).find(eq.second) != std::string::npos; },
                                            60000, 50))
                << eq.first << m_unit.RunLog();
        }
    }
    /* Test mode on the summary at 45.0 indoors (25.0 outdoors and for the battery by default), the relay
     * air conditioner and the hydrogen expel off. */
    void TestIndoorTemperature()
    {
        ASSERT_TRUE(Set("800b,22b,2102,0,0"));
        ASSERT_TRUE(Set("800c,22c,2041,0,0"));
        ASSERT_TRUE(Set("800b,22b,2001,1,45.0"));
        ASSERT_TRUE(Set("800b,22b,2011,0,1"));
    }
    /* Board seconds between the heater's switching to 1 and its next switching to 0 in the run log from
     * byte uFrom on; -1 when either is missing. */
    long long HeaterOnSeconds(size_t uFrom) const
    {
        std::istringstream in(m_unit.RunLog().substr(uFrom));
        std::string line;
        long long llOn = -1;
        while (std::getline(in, line)) {
            if (line.find("Someone control the Heater Manually to 1,") != std::string::npos && llOn < 0) {
                llOn = LineSeconds(line);
            } else if (line.find("Someone control the Heater Manually to 0,") != std::string::npos && llOn >= 0) {
                return LineSeconds(line) - llOn;
            }
        }
        return -1;
    }

    zevtest::UnitRun m_unit{100};
    std::atomic<bool> m_bFans{false};
    std::thread m_fans;
};

TEST_F(TcControlUnit, ATestIndoorTemperatureOf45RunsTheFansAt57PercentAndTheClosedLoopSettlesTheDuty)
{
    Start();
    RunFans();
    TestIndoorTemperature();
    /* 45.0 on the first curve set: 2000 + 5 x 3500 / 15 = 3166 rpm of 5500, 57 % on both channels */
    EXPECT_TRUE(WaitValue("800c,22c,2003", "57")) << Value("800c,22c,2003") << m_unit.RunLog();
    EXPECT_TRUE(WaitValue("800c,22c,2004", "57")) << Value("800c,22c,2004");
    /* the closed loop changes the duty only while the fans run more than 1 % of 5500 slower or 5 % faster
     * than 57 % of 5500 (3135 rpm): it settles with them between 3080 and 3410 rpm, which with these fans
     * is 57 % to 62 % duty, 142 to 155 of 250 */
    EXPECT_TRUE(WaitDuties(142, 155)) << m_unit.ReadFile("/sim/dev/pwm");
    EXPECT_TRUE(WaitValue("800c,22c,1003", "0")) << "fan 1 runs as driven: no fault" << Value("800c,22c,1003");
}

TEST_F(TcControlUnit, AColdBatteryHeatsThroughTheHeaterRelayUntilAnOpenDoorStopsItAtOnce)
{
    Start();
    /* the site's settings: the door sensor on, the heater on relay order 1 of the system (the heater
     * always switches relay 26, the expander's pin 3 on this board) */
    ASSERT_TRUE(Set("8001,1,2026,0,1"));
    ASSERT_TRUE(Set("8001,1,2033,0,1"));
    TestIndoorTemperature();
    /* a warm battery: the heater goes off (the missing sensors of the fresh board had switched it on) and
     * lets the fans run */
    ASSERT_TRUE(WaitValue("800c,22c,2003", "57")) << Value("800c,22c,2003") << m_unit.RunLog();
    ASSERT_TRUE(WaitValue("8001,1,1122", "0")) << "no mains failure, which would end the on-time as well"
                                               << Value("8001,1,1122");
    ASSERT_TRUE(WaitValue("8020,22d,1005", "0")) << Value("8020,22d,1005");
    ASSERT_TRUE(WaitExpanderPin("out3", 1)) << "the relay energised while the heater is off"
                                            << m_unit.ReadFile("/sim/dev/pca7");

    /* a minimum on-time of 60000 s, then a cold battery: on after 15 runs at or below the start
     * temperature (0.0): the relay released, its state mirrored into the system's relay 1, and the fans
     * held off (a stopped group: 2 % of 250) */
    ASSERT_TRUE(Set("8020,22d,2117,0,60000"));
    const size_t uBeforeCold = m_unit.RunLog().size();
    ASSERT_TRUE(Set("800b,22b,2003,1,-10.0"));
    ASSERT_TRUE(WaitValue("8020,22d,1005", "1")) << m_unit.RunLog().substr(uBeforeCold);
    EXPECT_TRUE(WaitExpanderPin("out3", 0)) << m_unit.ReadFile("/sim/dev/pca7");
    EXPECT_TRUE(WaitValue("8001,1,2391", "0")) << Value("8001,1,2391");
    EXPECT_TRUE(WaitValue("800c,22c,2003", "0")) << Value("800c,22c,2003");
    EXPECT_TRUE(WaitDuties(5, 5)) << m_unit.ReadFile("/sim/dev/pwm");

    /* the door opens: the door alarm stops the heater while the battery is still cold and long before its
     * minimum on-time, the relay energised again */
    WriteDevice("/sim/dev/spear-adc6", "6 0\n");
    ASSERT_TRUE(WaitValue("8001,1,1159", "1")) << Value("8001,1,1106") << Value("8001,1,1159");
    ASSERT_TRUE(WaitValue("8020,22d,1005", "0")) << m_unit.RunLog().substr(uBeforeCold);
    EXPECT_TRUE(WaitExpanderPin("out3", 1)) << m_unit.ReadFile("/sim/dev/pca7");
    EXPECT_TRUE(WaitValue("8001,1,2391", "1")) << Value("8001,1,2391");
    EXPECT_TRUE(WaitValue("8001,1,1160", "0")) << "the smoke alarm is not what stopped it" << Value("8001,1,1160");
    const long long llOn = HeaterOnSeconds(uBeforeCold);
    EXPECT_GE(llOn, 0) << m_unit.RunLog().substr(uBeforeCold);
    EXPECT_LT(llOn, 60000) << "the minimum on-time did not hold the heater on";
}

}  // namespace
