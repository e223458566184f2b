/*
 * The ACB lithium managers in a running sitectl beside the device
 * simulator's lithium boards and CAN rectifiers, with the board's bus
 * voltage on its sampled inputs. "Battery Type" 6 makes the boards and their
 * group appear and the energy management create the group manager and a
 * module manager per board. The boards come switched off, so the group
 * reports every board left out and the manager leaves its stored boost state
 * for the first power-on: it waits for the boards to be ready, brings the
 * rectifiers' voltage to the weakest board, switches the boards on one by
 * one, charges with a limited current and enables the group, then goes to
 * boost, where the regulation raises the voltage step by step. The
 * rectifier group carries the voltage and the current limit to the
 * rectifiers, where the simulator's trace shows them.
 *
 * The unit is started again after the battery type is set, as it restarts
 * itself after a change of battery type (the console's setting goes around
 * that): only then is no lead-acid manager left to drive the same rectifier
 * voltage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "child_process.h"
#include "eventually.h"
#include "unit_runner.h"

namespace {

/* a scale the CAN port keeps up with under the sanitizers beside two rectifiers and two boards */
constexpr unsigned kScale = 10;
/* the limit of a wait for a step of the unit: only ends a test whose step never comes */
constexpr int kStepLimitMs = 240000;

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

/* The sampled block: current inputs 1-6 at 0 A (the shunt against its reference and ground, channel 1),
 * the six battery-input voltages (24-29) at ground (no voltage across a closed fuse), the bus voltage
 * input (48) against ground (51) and reference (52) at about 53.5 V, the SPD senses healthy (53, 54). */
std::string AdcBlock()
{
    u32 au32Words[56] = {};
    for (u32 i = 0; i < 6; ++i) {
        au32Words[4 * i] = 2000;
        au32Words[4 * i + 1] = 62000;
        au32Words[4 * i + 2] = 2000;
        au32Words[4 * i + 3] = 1;
        au32Words[24 + i] = 2000;
    }
    au32Words[48] = 62371;
    au32Words[49] = au32Words[50] = au32Words[51] = 2000;
    au32Words[52] = 62000;
    au32Words[53] = 5000;
    au32Words[54] = 4000;
    zevtest::Bytes block;
    for (u32 u32Word : au32Words) {
        zevtest::PutU32(block, u32Word);
    }
    return std::string(block.begin(), block.end());
}

/* The values the rectifier group broadcast for a CAN value id (frames "108080FE" from the unit, the u32 of
 * data bytes 4-7 over 1024), from byte uFrom of the trace on, each run of equal values once. */
std::vector<double> Broadcasts(const std::string &trace, size_t uFrom, const std::string &valueId)
{
    std::vector<double> out;
    std::istringstream in(trace.substr(uFrom < trace.size() ? uFrom : trace.size()));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string ms, bus, dir, id, len, data;
        ls >> ms >> bus >> dir >> id >> len >> data;
        if (dir != "U" || id != "108080FE" || data.size() != 16 || data.compare(0, 4, valueId) != 0) {
            continue;
        }
        const double dValue = static_cast<double>(strtoul(data.substr(8).c_str(), nullptr, 16)) / 1024.0;
        if (out.empty() || std::fabs(out.back() - dValue) > 1e-6) {
            out.push_back(dValue);
        }
    }
    return out;
}

/* The index after the values of wanted found in got in this order (each within 0.01), from uFrom; got.size()
 * + 1 when one is missing. */
size_t FindInOrder(const std::vector<double> &got, const std::vector<double> &wanted, size_t uFrom = 0)
{
    size_t i = uFrom;
    for (double dWanted : wanted) {
        while (i < got.size() && std::fabs(got[i] - dWanted) > 0.01) {
            ++i;
        }
        if (i == got.size()) {
            return got.size() + 1;
        }
        ++i;
    }
    return i;
}

std::string Show(const std::vector<double> &values)
{
    std::ostringstream out;
    for (double d : values) {
        out << d << " ";
    }
    return out.str();
}

/* The value of a console read ("[Result] : 53.493759"), NaN when there is none. */
double ValueOf(const std::string &answer)
{
    return zevtest::ConsoleNumber(answer, std::nan(""));
}

class AcbManagerUnit : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)zevtest::WaitChild(m_pid, 10000);
            m_pid = -1;
        }
        m_unit.Stop();
    }
    void StartSim(const std::vector<std::string> &devices)
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", Trace()};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }
    std::string TraceText() const
    {
        std::ifstream in(Trace());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Console(const std::vector<std::string> &words) const { return m_unit.Answer(words); }
    /* a console setting, asked again when a loaded machine let the console's wait run out */
    bool SetOk(const std::vector<std::string> &words) const
    {
        return zevtest::Eventually([&] { return Console(words).find("Set Sig Val OK!") != std::string::npos; },
                                   kStepLimitMs, 200);
    }
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text) const
    {
        return zevtest::Eventually([&] { return Console(words).find(text) != std::string::npos; }, kStepLimitMs,
                                   500);
    }
    /* the run log with its backup: a rotation moves the older part aside */
    std::string Log() const { return m_unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + m_unit.RunLog(); }
    /* the run log since the last start of the unit */
    std::string LogOfThisStart() const
    {
        const std::string strLog = Log();
        const size_t uAt = strLog.rfind("[SYSTEM_INIT] Success...");
        return (uAt == std::string::npos) ? std::string() : strLog.substr(uAt);
    }
    bool WaitLog(const std::string &text, size_t uCount = 1) const
    {
        return zevtest::Eventually([&] { return Count(LogOfThisStart(), text) >= uCount; }, kStepLimitMs, 500);
    }
    /* The lines of the ACB managers since this start, the last ones (for a failure's message). */
    std::string Diag() const
    {
        std::string strDiag;
        for (const char *psz : {"8003,3,1029", "8003,3,2001", "8001,1,1451", "8018,60,1017", "8018,60,2011",
                                "8018,60,1010", "8018,60,1012"}) {
            strDiag += std::string(psz) + " " + Console({"v", psz});
        }
        std::istringstream in(LogOfThisStart());
        std::string line;
        std::string strLines;
        while (std::getline(in, line)) {
            if (line.find("em_acbli") != std::string::npos || line.find("Found KAPH") != std::string::npos) {
                strLines += line + "\n";
            }
        }
        return strDiag + (strLines.size() > 8000 ? strLines.substr(strLines.size() - 8000) : strLines);
    }
    /* The equipment ids of a type ("Equip Id List :0x1002 0x1003"). */
    std::vector<std::string> IdsOf(const std::string &type) const
    {
        const std::string answer = Console({"i", type});
        std::vector<std::string> ids;
        const size_t at = answer.find("Equip Id List :");
        std::istringstream in(at == std::string::npos ? std::string() : answer.substr(at + 15));
        std::string id;
        while (in >> id && id.compare(0, 2, "0x") == 0) {
            ids.push_back(id.substr(2));
        }
        return ids;
    }

    zevtest::UnitRun m_unit{kScale};
    pid_t m_pid = -1;
};

TEST_F(AcbManagerUnit, FirstPowerOnBringsTheBoardsIntoServiceAndEndsInBoostWithTheRectifiersFollowing)
{
    /* two rectifiers (50 A each) from address 1 on; two boards of 100 Ah at 52.0 and 52.4 V, switched off */
    StartSim({"can-rect@can0:1,curr=10", "can-rect@can0:2,curr=10", "can-liboard@can0:3,volt=52.0,0x102=4",
              "can-liboard@can0:4,volt=52.4,0x102=4"});
    m_unit.WriteFile("/dev/adc", AdcBlock());
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kStepLimitMs)) << m_unit.RunLog();
    EXPECT_EQ(0u, Count(Log(), "AcbLgM:")) << "no lithium group without its battery type";
    ASSERT_TRUE(SetOk({"a", "8001,1,2022,0,6"}));
    ASSERT_TRUE(WaitLog("RegAcbLiBatt ", 2)) << Diag();

    /* started again: the battery type is kept */
    m_unit.Stop();
    const size_t uLogAt = m_unit.RunLog().size();
    const size_t uTraceAt = TraceText().size();
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(m_unit.WaitForInRunLog("[SYSTEM_INIT] Success...", uLogAt, kStepLimitMs)) << m_unit.RunLog();
    ASSERT_TRUE(WaitLog("RegAcbLiBatt ", 2)) << Diag();
    {
        const std::string strLog = LogOfThisStart();
        EXPECT_EQ(1u, Count(strLog, "AcbLgM:"));
        EXPECT_EQ(1u, Count(strLog, "LiE:"));
        EXPECT_EQ(0u, Count(strLog, "BGM:")) << "no lead-acid manager with lithium batteries";
        EXPECT_LT(strLog.find("AcbLgM:"), strLog.find("RegAcbLiBatt ")) << "the group before its modules";
        /* each registration names a module manager that was created */
        for (size_t uAt = strLog.find("RegAcbLiBatt "); uAt != std::string::npos;
             uAt = strLog.find("RegAcbLiBatt ", uAt + 1)) {
            const size_t uEnd = strLog.find('\n', uAt);
            const std::string strPtr = strLog.substr(uAt + 13, uEnd - uAt - 13);
            EXPECT_NE(std::string::npos, strLog.find("AcbM:" + strPtr)) << strPtr;
        }
    }
    EXPECT_TRUE(WaitLog("C>RP:50.00")) << "the stored capacity taken over";

    /* every board left out: the stored boost state gives way to the first power-on, stored in the group,
     * where full charge is forced off */
    ASSERT_TRUE(WaitLog("S=3->D=0 E:1")) << Diag();
    EXPECT_TRUE(WaitLog("CFC:0")) << Diag();
    ASSERT_TRUE(WaitLog("S=0->D=3 E:2")) << Diag();
    const std::string strLog = LogOfThisStart();
    const size_t uDone = strLog.find("S=0->D=3 E:2");
    EXPECT_LT(strLog.find("S=3->D=0 E:1"), uDone);
    /* the run that ended it went through the nine sub-states in order, without a restart */
    size_t uAt = uDone;
    for (int iSub = 8; iSub >= 0; --iSub) {
        const std::string strStep = "SF>F:" + std::to_string(iSub) + "->T:" + std::to_string((iSub + 1) % 9);
        const size_t uStep = strLog.rfind(strStep, uAt);
        ASSERT_NE(std::string::npos, uStep) << strStep << "\n" << Diag();
        EXPECT_EQ(std::string::npos, strLog.substr(uStep, uAt - uStep).find("Reset>T:")) << strStep;
        uAt = uStep;
    }
    /* sub-state 4 switched the weaker board on, sub-state 5 both, as they were below the bus voltage */
    const size_t uSub4 = strLog.rfind("SF>F:3->T:4", uDone);
    const size_t uSub5 = strLog.find("SF>F:4->T:5", uSub4);
    const size_t uSub6 = strLog.find("SF>F:5->T:6", uSub5);
    EXPECT_NE(std::string::npos, strLog.substr(uSub4, uSub5 - uSub4).find("ON:5 V:52.00\n"));
    const std::string strSub5 = strLog.substr(uSub5, uSub6 - uSub5);
    EXPECT_NE(std::string::npos, strSub5.find("ON:5 V:52.00 B:53.49"));
    EXPECT_NE(std::string::npos, strSub5.find("ON:5 V:52.40 B:53.49"));

    /* the boards are in service: switched on and acknowledged, the group no longer asks for a first power-on
     * and stays in boost */
    const std::vector<std::string> boards = IdsOf("8019");
    ASSERT_EQ(2u, boards.size()) << Console({"i", "8019"});
    for (const std::string &id : boards) {
        EXPECT_TRUE(WaitOutput({"v", "8019," + id + ",1001"}, "[Result] : 5\n")) << id;
        EXPECT_TRUE(WaitOutput({"v", "8019," + id + ",1004"}, "[Result] : 1\n")) << id;
    }
    EXPECT_TRUE(WaitOutput({"v", "8018,60,1010"}, "[Result] : 0\n"));
    EXPECT_TRUE(WaitOutput({"v", "8018,60,2011"}, "[Result] : 3\n"));

    /* In boost without battery current the regulation raises the voltage by 0.3 V every 10 s from the bus
     * voltage to the boost voltage 56.4 V, where it stays; the rectifier group reports it and broadcasts it. */
    const double dBus = ValueOf(Console({"v", "8001,1,1451"}));
    ASSERT_NEAR(53.49, dBus, 0.05);
    EXPECT_TRUE(WaitOutput({"v", "8003,3,2001"}, "[Result] : 56.4")) << Diag();
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::vector<double> sent = Broadcasts(TraceText(), uTraceAt, "0100");
            return !sent.empty() && std::fabs(sent.back() - 56.4) < 0.01;
        },
        kStepLimitMs, 500))
        << Show(Broadcasts(TraceText(), uTraceAt, "0100"));
    EXPECT_EQ(0u, Count(LogOfThisStart().substr(uDone), "S=3->D=0")) << "boost holds";

    /* The voltages broadcast to the rectifiers since this start. The first power-on: 54.0 V while waiting for
     * the boards' voltage, the weakest board + 0.5 V, the bus voltage + 0.5 V in the limited charge, the boost
     * voltage with limited current; then boost from the bus voltage, each step from the value the group
     * reported back. */
    const std::vector<double> volts = Broadcasts(TraceText(), uTraceAt, "0100");
    const size_t uFirstOn = FindInOrder(volts, {54.0, 52.5, dBus + 0.5, 56.4});
    ASSERT_LE(uFirstOn, volts.size()) << Show(volts);
    std::vector<double> boost;
    for (double d = dBus; d < 56.4 - 0.01; d += 0.3) {
        boost.push_back(d);
    }
    boost.push_back(56.4);
    ASSERT_GE(volts.size(), uFirstOn + boost.size()) << Show(volts);
    const std::vector<double> tail(volts.end() - static_cast<long>(boost.size()), volts.end());
    for (size_t i = 0; i < boost.size(); ++i) {
        EXPECT_NEAR(boost[i], tail[i], 0.01) << i << ": " << Show(volts);
    }
    /* The current limit in per cent of the rectifiers' 100 A, broadcast as a fraction: in the limited
     * charge 0.3 C of the 200 Ah in service (60 A, below half the modules' capacity) and the 20 A of load
     * give 80 %; in boost it is released towards 121 % (no limit) by (0.75 - 0.4) C x 200 Ah / 4 = 17.5 %
     * of 100 A a step. */
    const std::vector<double> limits = Broadcasts(TraceText(), uTraceAt, "0103");
    EXPECT_LE(FindInOrder(limits, {0.80, 0.975, 1.15, 1.21}), limits.size()) << Show(limits);
}

}  // namespace
