/*
 * The simulator's AT modem against a unit side played by the test on the
 * board's line ttyS4: its descs, its dialogue (echo, registration and SIM
 * answers in turn, the speed setting, errors), what it hears at another
 * speed, and its power control /dev/gprs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

#include "board.h"
#include "board_fixture.h"
#include "devsim.h"

namespace {

/* The unit's end of the modem's line: the board's ttyS4 at a speed of the test's. */
class UnitSide {
public:
    UnitSide() : m_iFd(BRD_SerialOpen("/dev/ttyS4")) {}
    ~UnitSide() { BRD_SerialClose(m_iFd); }
    bool Open() const { return m_iFd >= 0; }
    void Speed(speed_t code)
    {
        termios tio{};
        BRD_SerialGetAttr(m_iFd, &tio);
        cfsetospeed(&tio, code);
        cfsetispeed(&tio, code);
        BRD_SerialSetAttr(m_iFd, &tio);
    }
    void Send(const std::string &text) { BRD_SerialWrite(m_iFd, text.data(), text.size()); }
    /* What came until it ends with the text (or until iLimitMs of host time passed). */
    std::string Until(const std::string &tail, int iLimitMs = 5000)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        while (std::chrono::steady_clock::now() < deadline &&
               (got.size() < tail.size() || got.compare(got.size() - tail.size(), tail.size(), tail) != 0)) {
            char ac[128];
            const ssize_t n = BRD_SerialRead(m_iFd, ac, sizeof(ac));
            if (n > 0) {
                got.append(ac, static_cast<size_t>(n));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return got;
    }
    /* What came within that span (for the lines that get no answer). */
    std::string Within(int iMs) { return Until(std::string(4096, '\x01'), iMs); }
    /* "AT" until the modem answers: it joins the line once the unit made it. */
    bool Joined()
    {
        for (int i = 0; i < 100; ++i) {
            Send("AT\r");
            if (Until("OK\r\n", 100).find("OK\r\n") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    int m_iFd;
};

class DevsimModemTest : public zevtest::BoardTest {};

TEST(DevsimModem, DescsTakeItsKeysOnALineOfItsOwn)
{
    struct Case {
        const char *pszText;
        bool bGood;
    };
    const Case cases[] = {
        {"at-modem@ttyS4", true},
        {"at-modem@CC04,speed=57600,creg=2:2:5,sim=0:1,boot=0,echo=0,stuck=1", true},
        {"at-modem@ttyS4,creg=err:1", true},
        {"at-modem@ttyS4:1", false},          /* no address on a line of its own */
        {"at-modem@can0", false},
        {"at-modem@ttyS4,speed=14400", false},
        {"at-modem@ttyS4,speed=9600x", false},
        {"at-modem@ttyS4,creg=6", false},
        {"at-modem@ttyS4,creg=", false},
        {"at-modem@ttyS4,creg=1::5", false},
        {"at-modem@ttyS4,sim=2", false},
        {"at-modem@ttyS4,boot=600001", false},
        {"at-modem@ttyS4,echo=2", false},
        {"at-modem@ttyS4,volt=1", false},
    };
    for (const Case &c : cases) {
        devsim::DeviceDesc desc;
        std::string error;
        EXPECT_EQ(c.bGood, devsim::ParseDevice(c.pszText, &desc, &error)) << c.pszText << ": " << error;
    }
    devsim::DeviceDesc desc;
    ASSERT_TRUE(devsim::ParseDevice("at-modem@ttyS4", &desc, nullptr));
    EXPECT_EQ(-1, desc.address);
    EXPECT_EQ("ttyS4", devsim::PlaceOf(desc));
    const std::map<std::string, std::string> defaults = {{"speed", "115200"}, {"creg", "1"}, {"sim", "1"},
                                                         {"boot", "3000"},    {"echo", "1"}, {"stuck", "0"}};
    EXPECT_EQ(defaults, desc.keys);
}

TEST_F(DevsimModemTest, AnswersAtItsSpeedWithItsEchoAndItsStatesInTurn)
{
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("at-modem@ttyS4,creg=2:5,sim=0:1", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    UnitSide unit;
    ASSERT_TRUE(unit.Open());
    /* the line's first speed, 9600: the modem at 115200 hears nothing it can take */
    unit.Send("AT\r");
    ASSERT_TRUE(sim.WaitTrace("CC04 U lost 9600 41540D", 0, 5000));
    EXPECT_EQ("", unit.Within(200));
    unit.Speed(B115200);
    ASSERT_TRUE(unit.Joined());
    EXPECT_EQ("115200", sim.Get("ttyS4", "unit")) << "the unit's speed from its settings call";
    struct Step {
        const char *pszSent;
        const char *pszReply;
    };
    const Step steps[] = {
        {"AT+CREG?\r", "AT+CREG?\r\r\n+CREG: 0,2\r\n\r\nOK\r\n"},
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"AT+CREG?\r", "\r\n+CREG: 0,5\r\n\r\nOK\r\n"},
        {"at+creg?\r", "\r\n+CREG: 0,5\r\n\r\nOK\r\n"},   /* the last state stays */
        {"AT%TSIM\r", "\r\n%TSIM 0\r\n\r\nOK\r\n"},
        {"AT%TSIM\r", "\r\n%TSIM 1\r\n\r\nOK\r\n"},
        {"AT+COPS?\r", "\r\nERROR\r\n"},
        {"AT+IPR?\r", "\r\n+IPR: 115200\r\n\r\nOK\r\n"},
        {"AT+IPR=14400\r", "\r\nERROR\r\n"},
        {"ATE1\r", "\r\nOK\r\n"},
        {"OK\r", "OK\r"},   /* no command: only its echo */
    };
    for (const Step &s : steps) {
        unit.Send(s.pszSent);
        EXPECT_EQ(s.pszReply, unit.Until(s.pszReply)) << s.pszSent;
    }
    unit.Send("AT" + std::string(300, 'X') + "\r");
    EXPECT_NE(std::string::npos, unit.Until("\r\nERROR\r\n").find("\r\nERROR\r\n")) << "a line too long";
    /* a new speed: the OK at the old one, then only the new one is heard */
    unit.Send("AT+IPR=57600\r");
    EXPECT_EQ("AT+IPR=57600\r\r\nOK\r\n", unit.Until("\r\nOK\r\n"));
    const size_t uAt = sim.TraceSize();
    unit.Send("AT\r");
    EXPECT_TRUE(sim.WaitTrace("CC04 U lost 115200 41540D", uAt, 5000));
    unit.Speed(B57600);
    unit.Send("AT\r");
    EXPECT_EQ("AT\r\r\nOK\r\n", unit.Until("\r\nOK\r\n"));
    EXPECT_EQ("57600", sim.Get("ttyS4", "speed"));
    EXPECT_TRUE(sim.WaitTrace("CC04 U at 115200 AT+CREG?", 0, 0));
    EXPECT_TRUE(sim.WaitTrace("CC04 D at \\r\\n+CREG: 0,2\\r\\n\\r\\nOK\\r\\n", 0, 0));
    EXPECT_TRUE(sim.WaitTrace("CC04 U at 57600 AT", 0, 0));
    EXPECT_EQ("AT", sim.Get("ttyS4", "last"));
}

TEST_F(DevsimModemTest, FollowsItsPowerControl)
{
    zevtest::WriteBoardFile("/dev/gprs", "E");
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("at-modem@ttyS4,speed=9600,boot=2000", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    UnitSide unit;
    ASSERT_TRUE(unit.Joined());
    unit.Send("ATE0\r");
    EXPECT_EQ("ATE0\r\r\nOK\r\n", unit.Until("\r\nOK\r\n"));
    unit.Send("AT+IPR=19200\r");
    EXPECT_EQ("\r\nOK\r\n", unit.Until("\r\nOK\r\n"));
    unit.Speed(B19200);

    zevtest::WriteBoardFile("/dev/gprs", "D");
    ASSERT_TRUE(sim.WaitTrace("CC04 power off", 0, 5000));
    EXPECT_EQ("off", sim.Get("ttyS4", "power"));
    size_t uAt = sim.TraceSize();
    unit.Send("AT\r");
    EXPECT_TRUE(sim.WaitTrace("CC04 U off 41540D", uAt, 5000));
    EXPECT_EQ("", unit.Within(200));

    zevtest::WriteBoardFile("/dev/gprs", "E");
    ASSERT_TRUE(sim.WaitTrace("CC04 power on", 0, 5000));
    uAt = sim.TraceSize();
    unit.Send("AT\r");
    EXPECT_TRUE(sim.WaitTrace("CC04 U off 41540D", uAt, 5000)) << "still booting";
    /* booted: at the speed it kept, its echo on again */
    ASSERT_TRUE(unit.Joined());
    unit.Send("AT\r");
    EXPECT_EQ("AT\r\r\nOK\r\n", unit.Until("\r\nOK\r\n"));
    EXPECT_EQ("19200", sim.Get("ttyS4", "speed"));

    /* one that does not follow its control goes on answering */
    ASSERT_TRUE(sim.Set("ttyS4", "stuck", "1"));
    zevtest::WriteBoardFile("/dev/gprs", "D");
    uAt = sim.TraceSize();
    for (int i = 0; i < 20 && !sim.WaitTrace("power off", uAt, 0); ++i) {
        unit.Send("AT\r");
        EXPECT_EQ("AT\r\r\nOK\r\n", unit.Until("\r\nOK\r\n"));
    }
    EXPECT_EQ("on", sim.Get("ttyS4", "power"));
    EXPECT_FALSE(sim.WaitTrace("power off", uAt, 0));
}

TEST_F(DevsimModemTest, WithoutAPowerControlItAlwaysRuns)
{
    ASSERT_FALSE(zevtest::BoardFileExists("/dev/gprs"));
    devsim::Simulator sim;
    ASSERT_TRUE(sim.Add("at-modem@ttyS4,speed=9600"));
    ASSERT_TRUE(sim.Start());
    UnitSide unit;
    ASSERT_TRUE(unit.Joined());
    EXPECT_EQ("on", sim.Get("ttyS4", "power"));
    EXPECT_EQ("9600", sim.Get("ttyS4", "unit")) << "no settings call yet: the line's first speed";
}

}  // namespace
