/*
 * The north Modbus slave end to end: sitectl on a fresh board with Modbus
 * chosen by hand for CC01 (the unit's address there is 33), and real Modbus
 * RTU masters on the peer end of ttyS1 (9600 8N1): mbpoll, and pymodbus
 * through modbus_master.py. Serial peers keep host time: time scale 1.
 * Rectifiers come from the device simulator on can0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "child_process.h"
#include "devsim.h"
#include "devsim_unit.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "source_tree.h"
#include "unit_runner.h"

namespace {

using zevtest::Child;
using zevtest::ModbusSlave;

constexpr int kLimitMs = 120000;

/* Hex text of a frame with its CRC, as the master prints what it received. */
std::string WithCrc(const std::string &hex)
{
    std::ostringstream out;
    const ModbusSlave::Frame frame = ModbusSlave::WithCrc(ModbusSlave::Hex(hex));
    for (size_t i = 0; i < frame.size(); i++) {
        char acByte[4];
        snprintf(acByte, sizeof(acByte), "%02X", frame[i]);
        out << (i ? " " : "") << acByte;
    }
    return out.str();
}

/* The values of mbpoll's "[n]: \t0x...." lines, in order. */
std::vector<unsigned> MbpollValues(const std::string &text)
{
    std::vector<unsigned> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '[') {
            continue;
        }
        const size_t at = line.find("0x");
        if (at != std::string::npos) {
            out.push_back(static_cast<unsigned>(strtoul(line.c_str() + at, nullptr, 16)));
        }
    }
    return out;
}

std::vector<unsigned> Regs(const std::string &answer)
{
    std::vector<unsigned> out;
    std::istringstream in(answer);
    std::string word;
    in >> word;
    if (word != "regs") {
        return out;
    }
    unsigned v = 0;
    while (in >> v) {
        out.push_back(v);
    }
    return out;
}

class NModbusUnitTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_pMaster) {
            m_pMaster->Stop();
            m_pMaster.reset();
        }
        if (m_pSim) {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_unit.Stop();
    }
    std::string Line() const { return m_unit.HostPath("/sim/tty/ttyS1"); }
    /* sitectl with Modbus chosen by hand for CC01, its slave subscribed. */
    void StartUnit()
    {
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra",
                         zevtest::PortChoiceEntry(0xCC01, 1, 1) + std::string(4 * 28, '\0'));
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        ASSERT_TRUE(m_unit.WaitFor("InitEquipList ok", 60000)) << m_unit.RunLog();
        ASSERT_TRUE(zevtest::Eventually([&] { return access(Line().c_str(), F_OK) == 0; }, 60000, 10));
    }
    /* One read of mbpoll (holding registers, 0-based, hex); what it printed. */
    std::string Mbpoll(unsigned uAddr, unsigned uStart, unsigned uCount)
    {
        Child mbpoll({"/usr/bin/mbpoll", "-m", "rtu", "-b", "9600", "-P", "none", "-a", std::to_string(uAddr), "-t",
                      "4:hex", "-0", "-r", std::to_string(uStart), "-c", std::to_string(uCount), "-1", "-o", "3",
                      Line()});
        return mbpoll.All(20000);
    }
    void StartMaster()
    {
        m_pMaster = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/python3", zevtest::SourceFile("platform/testing/modbus_master.py"), Line()});
        ASSERT_EQ("ready", m_pMaster->Line(30000));
    }
    std::string Ask(const std::string &command)
    {
        m_pMaster->Send(command + "\n");
        return m_pMaster->Line(20000);
    }
    /* The first number the console shows for a signal ("8001,1,2104"). */
    std::string Console(const std::string &what) const { return m_unit.Answer({"v", what}); }
    bool ConsoleShows(const std::string &what, const std::string &text) const
    {
        return zevtest::Eventually([&] { return Console(what).find(text) != std::string::npos; }, 30000, 200);
    }

    zevtest::UnitRun m_unit{1};
    std::unique_ptr<Child> m_pMaster;
    std::unique_ptr<devsim::Simulator> m_pSim;
};

TEST_F(NModbusUnitTest, MastersReadAndSetTheUnitAndWrongRequestsGetTheirExceptions)
{
    ASSERT_NO_FATAL_FAILURE(StartUnit());

    /* block 0: identity, the unit's version "ZEV V100R001C00SPC000" (0), hardware version, type name */
    std::string out;
    ASSERT_TRUE(zevtest::Eventually([&] { return MbpollValues(out = Mbpoll(33, 0, 19)).size() == 19; }, 60000, 500))
        << out;
    std::vector<unsigned> id = MbpollValues(out);
    EXPECT_EQ((std::vector<unsigned>{11, 2, 112, 0}), std::vector<unsigned>(id.begin(), id.begin() + 4)) << out;
    EXPECT_NE(0xFFFFu, id[4]) << "hardware version from the system equipment";
    EXPECT_NE(0xFFFFu, id[5]) << "type name from the system equipment";
    const std::string hw = Console("8001,1,1118");
    const std::string name = Console("8001,1,1195");
    std::string text;
    for (size_t i = 5; i < 19; i++) {
        for (unsigned c : {id[i] >> 8, id[i] & 0xFF}) {
            if (c != 0) {
                text.push_back(static_cast<char>(c));
            }
        }
    }
    EXPECT_NE(std::string::npos, name.find(text)) << "registers 5..18 hold '" << text << "'; console: " << name;
    EXPECT_NE(std::string::npos, hw.find(std::string(1, static_cast<char>(id[4] + 64)))) << hw;

    /* block 1: system values; 4099 has no item. The AC type flag is the system's last reported AC Type
     * (a start may report the default 1 or not): set to 0, the three-phase registers read 0xFFFF */
    std::vector<unsigned> sys;
    ASSERT_NE(std::string::npos, m_unit.Answer({"a", "8001,1,2021,0,0"}).find("Set Sig Val OK!"));
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            sys = MbpollValues(out = Mbpoll(33, 4096, 15));
            return sys.size() == 15 && std::vector<unsigned>(sys.begin() + 6, sys.begin() + 12) ==
                                           std::vector<unsigned>(6, 0xFFFFu);
        },
        60000, 500))
        << out;
    ASSERT_EQ(15u, sys.size()) << out;
    EXPECT_EQ(0xFFFFu, sys[3]) << out;

    ASSERT_NO_FATAL_FAILURE(StartMaster());
    /* a setting: LLVD Voltage 44.0 V with one decimal */
    EXPECT_EQ("ok 8449 1", Ask("write 33 8449 440"));
    EXPECT_TRUE(ConsoleShows("8001,1,2104", "44.0")) << Console("8001,1,2104");
    EXPECT_EQ("regs 440", Ask("read 33 8449 1"));

    /* the clock, only as a whole */
    std::vector<unsigned> clock = Regs(Ask("read 33 8192 6"));
    ASSERT_EQ(6u, clock.size());
    EXPECT_GE(clock[0], 2024u);
    EXPECT_TRUE(clock[1] >= 1 && clock[1] <= 12 && clock[2] >= 1 && clock[2] <= 31 && clock[3] < 24 && clock[4] < 60);
    EXPECT_EQ("ok 8192 6", Ask("write 33 8192 2031 7 8 9 10 11"));
    clock = Regs(Ask("read 33 8192 6"));
    ASSERT_EQ(6u, clock.size());
    EXPECT_EQ((std::vector<unsigned>{2031, 7, 8, 9, 10}), std::vector<unsigned>(clock.begin(), clock.begin() + 5));
    EXPECT_LE(clock[5], 30u);

    /* wrong requests: their exact answers, and no setting changed */
    const std::string before = Ask("read 33 8448 10") + Ask("read 33 8960 7") + Ask("read 33 12288 2");
    struct Case {
        const char *pszName;
        const char *pszRequest;
        std::string answer;
    } const kCases[] = {
        {"function 4", "21 04 10 00 00 02", WithCrc("21 84 01")},
        {"count 0", "21 03 10 00 00 00", WithCrc("21 83 02")},
        {"count 126", "21 03 10 00 00 7E", WithCrc("21 83 02")},
        {"clock not whole", "21 03 20 01 00 05", WithCrc("21 83 02")},
        {"second word of a value", "21 03 15 65 00 01", WithCrc("21 83 02")},
        {"0xFFFF in a setting", "21 06 21 00 FF FF", WithCrc("21 86 02")},
        {"byte count 3 for one register", "21 10 21 01 00 01 03 01 B8 00", WithCrc("21 90 03")},
        {"clock refused", "21 10 20 00 00 06 0C 07 DB 00 0D 00 01 00 00 00 00 00 00", WithCrc("21 90 03")},
        {"address 0 written", "21 06 20 10 00 00", WithCrc("21 86 03")},
        {"short frame", "21 03 10 00", ""},
        {"broadcast", "00 06 21 01 01 B8", ""},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.answer.empty() ? "frame" : "frame " + c.answer, Ask(std::string("raw ") + c.pszRequest))
            << c.pszName;
    }
    EXPECT_EQ(before, Ask("read 33 8448 10") + Ask("read 33 8960 7") + Ask("read 33 12288 2"));
    EXPECT_TRUE(ConsoleShows("8001,1,2104", "44.0")) << Console("8001,1,2104");

    /* the slave address: read back as the request's, then moved to 34 */
    EXPECT_EQ("regs 33", Ask("read 33 8208 1"));
    EXPECT_EQ("ok 8208 34", Ask("write1 33 8208 34"));
    EXPECT_EQ("none", Ask("read 33 0 3"));
    EXPECT_EQ("regs 11 2 112", Ask("read 34 0 3"));
    EXPECT_EQ("regs 34", Ask("read 34 8208 1"));
}

TEST_F(NModbusUnitTest, RectifiersFoundAfterTheStartAreReadableAndTheirAlarmsFollow)
{
    setenv("ZEV_TIME_SCALE", "1", 1);
    ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
    m_pSim = std::make_unique<devsim::Simulator>(m_unit.HostPath("/sim/devsim.trace"));
    std::string error;
    ASSERT_TRUE(m_pSim->Start(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    ASSERT_NO_FATAL_FAILURE(StartMaster());
    /* no rectifier yet: the rectifier alarm block is skipped */
    EXPECT_EQ("exception 2", Ask("read 33 20768 5"));

    for (int iAddr = 1; iAddr <= 3; ++iAddr) {
        ASSERT_TRUE(m_pSim->Add("can-rect@can0:" + std::to_string(iAddr), &error)) << error;
    }
    /* three instances of five alarm registers each, 16 apart; the fourth instance has none */
    const std::vector<unsigned> quiet = {0, 0, 0, 0, 0};
    std::string answer;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            std::vector<unsigned> r = Regs(answer = Ask("read 33 20768 53"));
            return r.size() == 53 && std::vector<unsigned>(r.begin() + 32, r.begin() + 37) == quiet &&
                   std::vector<unsigned>(r.begin() + 48, r.end()) == std::vector<unsigned>(5, 0xFFFF);
        },
        kLimitMs, 1000))
        << answer << "\n" << m_unit.Answer({"i", "8002"}) << m_unit.RunLog();

    /* the third rectifier stops answering: its communication alarm (20802) is raised, then ends */
    ASSERT_TRUE(m_pSim->Set("can0:3", "silent", "0", &error)) << error;
    ASSERT_TRUE(zevtest::Eventually([&] { return Regs(answer = Ask("read 33 20800 5")) == std::vector<unsigned>{0, 0, 1, 0, 0}; },
                                    kLimitMs, 1000))
        << answer;
    EXPECT_EQ("regs 0 0 0 0 0", Ask("read 33 20768 5")) << "the first rectifier is fine";
    ASSERT_TRUE(m_pSim->Set("can0:3", "silent", "1000000", &error)) << error;
    ASSERT_TRUE(zevtest::Eventually([&] { return Regs(answer = Ask("read 33 20800 5")) == quiet; }, kLimitMs, 1000))
        << answer;
}

}  // namespace
