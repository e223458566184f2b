/*
 * The output, input and fan commands on the board's simulated "/dev/do",
 * "/dev/di" and "/dev/pwm": the line each request set, the words read, the
 * verdicts and usage lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "probix_session.h"

using probixtest::ProbixTest;
using probixtest::Session;

namespace {

struct DoCase {
    std::vector<std::string> lines;   /* the last one is checked */
    std::string out;
    std::vector<std::pair<std::string, long>> lines_set;   /* "/dev/do" keys and their levels after it */
    std::vector<std::string> untouched;
};

TEST_F(ProbixTest, RelayOutputsByNumberAndState)
{
    const DoCase cases[] = {
        {{"do 1 on"}, "probix zev-do 1 ok\n", {{"0x0000", 1}}, {"0x0007"}},
        {{"do 8 on"}, "probix zev-do 8 ok\n", {{"0x0007", 1}}, {"0x0000"}},
        {{"do 9 on"}, "probix zev-do 9 ok\n", {{"0x0200", 1}}, {}},
        {{"do 10 on", "do 10 off"}, "probix zev-do 10 ok\n", {{"0x0201", 0}}, {}},
        {{"do 10 on"}, "probix zev-do 10 ok\n", {{"0x0201", 1}}, {"0x000a"}},
        {{"do 11 on"}, "parameter is error\nprobix zev-do fail\n", {}, {"0x000b", "0x000a"}},
        {{"do 1 ON"}, "parameter is error\nprobix zev-do fail\n", {}, {"0x0000"}},
        {{"do 0 on"}, "parameter is error\nprobix zev-do fail\n", {}, {"0x0000"}},
        {{"do 1"}, "lessness of parameter\nthe right command such as: do 1 on/off\nprobix zev-do fail\n", {}, {"0x0000"}},
    };
    for (const DoCase &c : cases) {
        SCOPED_TRACE(c.lines.back());
        zevtest::WriteBoardFile("/sim/dev/do", "");
        Session probix;
        std::string out;
        for (const std::string &line : c.lines) {
            out = probix.Run(line);
        }
        EXPECT_EQ(c.out, out);
        auto state = zevtest::BoardDeviceState("do");
        for (const auto &set : c.lines_set) {
            ASSERT_EQ(1u, state.count(set.first)) << set.first;
            EXPECT_EQ(set.second, state[set.first]) << set.first;
        }
        for (const std::string &key : c.untouched) {
            EXPECT_EQ(0u, state.count(key)) << key;
        }
        EXPECT_EQ(0, probix.End());
    }
}

TEST_F(ProbixTest, RelayOutputsWithoutTheDevice)
{
    Session probix;
    zevtest::WriteBoardFile("/sim/dev/do", "absent 1\n");
    EXPECT_EQ("probix zev-do fail\n", probix.Run("do 1 on"));
    EXPECT_EQ("probix lvd fail\n", probix.Run("lvd 2on 1"));
}

TEST_F(ProbixTest, LowVoltageDisconnectOutputs)
{
    struct LvdCase {
        std::string line;
        std::string out;
        std::vector<std::pair<std::string, long>> set;
    };
    const LvdCase cases[] = {
        {"lvd 1on/off 1", "probix lvd 1on/off 1 ok\n", {{"0x0008", 1}, {"0x0009", 0}}},
        {"lvd 1on/off 0", "probix lvd 1on/off 0 ok\n", {{"0x0008", 0}, {"0x0009", 1}}},
        {"lvd 2on 1", "probix lvd 2on 1 ok\n", {{"0x000a", 1}}},
        {"lvd 2off 1", "probix lvd 2off 1 ok\n", {{"0x000b", 1}}},
        {"lvd 3on 1", "probix lvd 3on 1 ok\n", {{"0x000c", 1}}},
        {"lvd 3off 1", "probix lvd 3off 1 ok\n", {{"0x000d", 1}}},
        {"lvd 4on 1", "probix lvd 4on 1 ok\n", {{"0x000e", 1}}},
        {"lvd 4off 1", "probix lvd 4off 1 ok\n", {{"0x000f", 1}}},
        {"lvd 5on 1", "parameter is error\nprobix lvd fail\n", {}},
        {"lvd 2on on", "parameter is error\nprobix lvd fail\n", {}},
        {"lvd 2on", "lessness of parameter\nthe right command such as: lvd 1 on/off\nprobix lvd fail\n", {}},
    };
    Session probix;
    for (const LvdCase &c : cases) {
        SCOPED_TRACE(c.line);
        /* every output on beforehand, so that a 0 written shows */
        zevtest::WriteBoardFile("/sim/dev/do", "0x0008 7\n0x0009 7\n0x000a 7\n0x000b 7\n0x000c 7\n0x000d 7\n0x000e 7\n0x000f 7\n");
        EXPECT_EQ(c.out, probix.Run(c.line));
        auto state = zevtest::BoardDeviceState("do");
        long changed = 0;
        for (const auto &entry : state) {
            changed += (entry.second != 7) ? 1 : 0;
        }
        EXPECT_EQ(static_cast<long>(c.set.size()), changed) << "only the outputs of the word";
        for (const auto &set : c.set) {
            EXPECT_EQ(set.second, state[set.first]) << set.first;
        }
    }
}

TEST_F(ProbixTest, AlarmInputsInHexadecimal)
{
    Session probix;
    zevtest::WriteBoardFile("/sim/dev/di", "0x0000 26\n0x0001 1\n");
    EXPECT_EQ("the  water signal is :1a\nthe  smoke signal is :1\n", probix.Run("di"));
    zevtest::WriteBoardFile("/sim/dev/di", "absent 1\n");
    EXPECT_EQ("probix di fail\n", probix.Run("di"));
}

TEST_F(ProbixTest, FanDutiesArePercentagesAndStayInForce)
{
    struct FanCase {
        std::string line;
        long duty0;
        long duty1;
    };
    const FanCase cases[] = {
        {"setfanpwm 40 100", 100, 250},
        {"setfanpwm 120 -5", 250, 0},
        {"setfanpwm 1 99", 2, 247},   /* 2.5 and 247.5 truncated */
        {"setfanpwm x 0", 0, 0},
    };
    Session probix;
    for (const FanCase &c : cases) {
        SCOPED_TRACE(c.line);
        zevtest::WriteBoardFile("/sim/dev/pwm", "duty0 9\nduty1 9\n");
        EXPECT_EQ("open /dev/pwm ok\nset pwm ok\n", probix.Run(c.line));
        auto state = zevtest::BoardDeviceState("pwm");
        EXPECT_EQ(c.duty0, state["duty0"]);
        EXPECT_EQ(c.duty1, state["duty1"]);
        EXPECT_EQ(1, state["out0"]);
        EXPECT_EQ(1, state["out1"]);
    }
    EXPECT_EQ("lessness parameter of set_fan_pwm\nset pwm fail\n", probix.Run("setfanpwm 50"));
}

TEST_F(ProbixTest, FanSpeedsThroughTheFileSetfanpwmLeftOpen)
{
    Session probix;
    EXPECT_EQ("get pwm0 speed err\nget pwm speed fail\n", probix.Run("getfansspeed")) << "nothing open at the start";
    zevtest::WriteBoardFile("/sim/dev/pwm", "cap0 1200\ncap1 1300\ncap2 0\ncap3 4000000000\n");
    EXPECT_EQ("open /dev/pwm ok\nset pwm ok\n", probix.Run("setfanpwm 50 50"));
    EXPECT_EQ("the speed of fans0 is :1200\nthe speed of fans1 is :1300\nthe speed of fans2 is :0\n"
              "the speed of fans3 is :4000000000\nget pwm speed ok\n",
              probix.Run("getfansspeed"));
    EXPECT_EQ("get pwm0 speed err\nget pwm speed fail\n", probix.Run("getfansspeed")) << "closed after the reading";
    EXPECT_EQ("open /dev/pwm ok\nset pwm ok\n", probix.Run("setfanpwm 50 50"));
    zevtest::WriteBoardFile("/sim/dev/pwm", "absent 1\n");
    EXPECT_EQ("open dev/pwm err -1\nset pwm fail\n", probix.Run("setfanpwm 50 50"));
    EXPECT_EQ("get pwm0 speed err\nget pwm speed fail\n", probix.Run("getfansspeed"));
}

}  // namespace
