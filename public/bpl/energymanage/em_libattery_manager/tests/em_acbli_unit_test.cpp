/*
 * The ACB lithium managers in a running sitectl on a fresh simulated board
 * with the device simulator's lithium boards on can0: "Battery Type" 6 makes
 * the boards and their group appear, the energy management creates the group
 * manager and a module manager per board, the regulation asks the rectifier
 * group for its first voltage from the stored boost state, and the boards'
 * ready flag makes the group manager restart the first power-on. (The
 * lead-acid manager of the board's battery group drives the same rectifier
 * voltage, so its value is not the ACB manager's alone here.)
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "unit_runner.h"

namespace {

bool WaitFor(const std::function<bool()> &pred, int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

/* The run log's lines of the ACB managers, for a failure's message. */
std::string AcbLines(const std::string &strRun, size_t uMax = 8000)
{
    std::string strLines;
    size_t uAt = 0;
    while (uAt < strRun.size()) {
        size_t uEnd = strRun.find('\n', uAt);
        if (uEnd == std::string::npos) {
            uEnd = strRun.size();
        }
        const std::string line = strRun.substr(uAt, uEnd - uAt);
        if (line.find("em_acbli") != std::string::npos || line.find("Found KAPH") != std::string::npos) {
            strLines += line + "\n";
        }
        uAt = uEnd + 1;
    }
    return (strLines.size() > uMax) ? strLines.substr(strLines.size() - uMax) : strLines;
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
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", m_unit.HostPath("/sim/devsim.trace")};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    std::string Console(const std::vector<std::string> &words)
    {
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        std::string output;
        (void)m_unit.RunProgram(args, &output, 30000);
        return output;
    }
    /* a console setting, asked again when a loaded machine let the console's wait run out */
    bool SetOk(const std::vector<std::string> &words)
    {
        return WaitFor([&] { return Console(words).find("Set Sig Val OK!") != std::string::npos; }, 30000);
    }
    /* the run log with its backup: the unit's alarm lines fill it fast */
    std::string Log() const
    {
        return m_unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + m_unit.RunLog();
    }
    std::string Diag()
    {
        std::string strDiag;
        for (const char *psz : {"8003,3,1029", "8003,3,2001", "8001,1,1122", "8001,1,1451", "8018,60,1017",
                                "8018,60,1044", "8018,60,103a", "8018,60,2011", "8018,60,1010"}) {
            strDiag += std::string(psz) + " " + Console({"v", psz});
        }
        return strDiag + AcbLines(Log());
    }
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text, int iMs = 120000)
    {
        return WaitFor([&] { return Console(words).find(text) != std::string::npos; }, iMs);
    }

    static constexpr unsigned kScale = 50;
    zevtest::UnitRun m_unit{kScale};
    pid_t m_pid = -1;
};

TEST_F(AcbManagerUnit, ManagersAreCreatedRegulateAndRestartTheFirstPowerOnFromTheStoredState)
{
    /* boards that report ready (item 0x103): the group's restart flag */
    StartSim({"can-liboard@can0:1,S=0xE001,volt=52.0,0x103=1", "can-liboard@can0:2,S=0xE002,volt=52.4,0x103=1"});
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << Diag();
    EXPECT_EQ(0u, Count(Log(), "AcbLgM:")) << "no lithium group without its battery type";
    ASSERT_TRUE(SetOk({"a", "8001,1,2022,0,6"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "RegAcbLiBatt ") >= 2; }, 180000)) << Diag();
    const std::string strLog = Log();
    EXPECT_EQ(1u, Count(strLog, "AcbLgM:"));
    EXPECT_EQ(1u, Count(strLog, "LiE:"));
    EXPECT_LT(strLog.find("AcbLgM:"), strLog.find("RegAcbLiBatt ")) << "the group before its modules";
    /* each registration names a module manager that was created */
    for (size_t uAt = strLog.find("RegAcbLiBatt "); uAt != std::string::npos;
         uAt = strLog.find("RegAcbLiBatt ", uAt + 1)) {
        const size_t uEnd = strLog.find('\n', uAt);
        const std::string strPtr = strLog.substr(uAt + 13, uEnd - uAt - 13);
        EXPECT_NE(std::string::npos, strLog.find("AcbM:" + strPtr)) << strPtr;
    }

    /* the stored state is boost (3): the regulation asks the rectifier group for a voltage (its first
     * step starts from the bus voltage when the system has reported one, else from the float voltage;
     * either is kept at the BLVD voltage + 1 V at least) */
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string strLines = AcbLines(Log(), std::string::npos);
            for (size_t uLine = strLines.find("em_acbli_adjvolt_lmtcurr"); uLine != std::string::npos;
                 uLine = strLines.find("em_acbli_adjvolt_lmtcurr", uLine + 1)) {
                const size_t uEnd = strLines.find('\n', uLine);
                const size_t uV = strLines.rfind("]:V:", uEnd);
                if (uV != std::string::npos && uV > uLine) {
                    const double dVolt = atof(strLines.c_str() + uV + 4);
                    return dVolt >= 48.0 && dVolt <= 56.4;
                }
            }
            return false;
        },
        60000))
        << Diag();
    EXPECT_TRUE(WaitFor([&] { return Log().find("C>RP:50.00") != std::string::npos; }, 60000))
        << "the stored capacity taken over";
    /* the group's restart flag (a ready board) restarts the first power-on, stored in the group */
    ASSERT_TRUE(WaitFor([&] { return Log().find("S=3->D=0 E:1") != std::string::npos; }, 120000)) << Diag();
    EXPECT_TRUE(WaitOutput({"v", "8018,60,2011"}, "[Result] : 0")) << Diag();
    /* full charge is forced off in state 0 */
    EXPECT_TRUE(WaitFor([&] { return Log().find("CFC:0") != std::string::npos; }, 60000)) << Diag();
}

}  // namespace
