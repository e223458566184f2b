/*
 * The SSU modules end to end: sitectl on a fresh board and the device
 * simulator's modules on can0, seen through the unit's run log and its
 * console: a discovery pass finds three modules and their summary counts
 * them; a module that falls silent is removed at the next pass, and the
 * summary's count falls below the expected count it keeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "log_lines.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

bool WaitFor(const std::function<bool()> &pred, int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

class SsuDevsimUnit : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopSim();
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
    void StopSim()
    {
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)zevtest::WaitChild(m_pid, 10000);
            m_pid = -1;
        }
    }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    std::string Console(const std::vector<std::string> &words)
    {
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        std::string output;
        (void)m_unit.RunProgram(args, &output, 30000);
        return output;
    }
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text)
    {
        return WaitFor([&] { return Console(words).find(text) != std::string::npos; }, 90000);
    }
    /* The run log's whole lines: a last line still being written is left out. */
    std::string WholeRunLog() const { return zevtest::WholeLines(m_unit.RunLog()); }

    static constexpr unsigned kScale = 50;
    zevtest::UnitRun m_unit{kScale};
    pid_t m_pid = -1;
};

TEST_F(SsuDevsimUnit, PassFindsThreeModulesAndRemovesTheSilentOneAtTheNext)
{
    /* slots 3, 4 and 7 (hardware address 1:2) */
    StartSim({"can-ssu@can0:3", "can-ssu@can0:4", "can-ssu@can0:5,hw=0x0102"});
    StartUnit();
    /* the slot ends its module's line: the lines are judged once whole */
    ASSERT_TRUE(WaitFor([&] { return Count(WholeRunLog(), "Create SSU:0x") >= 3; }, 120000)) << m_unit.RunLog();
    const std::string log = WholeRunLog();
    EXPECT_NE(std::string::npos, log.find(" 7\n", log.find("Create SSU:0x"))) << log;
    EXPECT_TRUE(WaitOutput({"v", "8011,11,1007"}, "[Result] : 3\n")) << Console({"v", "8011,11,1007"});
    EXPECT_TRUE(WaitOutput({"v", "8011,11,200e"}, "[Result] : 3\n")) << Console({"v", "8011,11,200e"});
    /* the modules are read: 10 A each, summed by the summary */
    EXPECT_TRUE(WaitOutput({"v", "8011,11,1002"}, "[Result] : 30.000000")) << Console({"v", "8011,11,1002"});
    EXPECT_TRUE(WaitOutput({"v", "8011,11,1004"}, "[Result] : 80.000000")) << Console({"v", "8011,11,1004"});

    /* the module at 4 falls silent; the one at 3 asks for a rediscovery when it comes back on the bus */
    StopSim();
    const size_t uLog = WholeRunLog().size();
    StartSim({"can-ssu@can0:3,rediscover", "can-ssu@can0:4,silent=0", "can-ssu@can0:5,hw=0x0102"});
    ASSERT_TRUE(WaitFor([&] { return WholeRunLog().find("Del SSU:0x", uLog) != std::string::npos; }, 180000))
        << m_unit.RunLog().substr(uLog);
    EXPECT_NE(std::string::npos, WholeRunLog().find("@4\n", uLog)) << m_unit.RunLog().substr(uLog);
    EXPECT_EQ(1u, Count(WholeRunLog().substr(uLog), "Del SSU:0x"));
    EXPECT_TRUE(WaitOutput({"v", "8011,11,1007"}, "[Result] : 2\n")) << Console({"v", "8011,11,1007"});
    EXPECT_TRUE(WaitOutput({"v", "8011,11,200e"}, "[Result] : 3\n")) << "the expected count stays";
    EXPECT_TRUE(WaitOutput({"v", "8011,11,1002"}, "[Result] : 20.000000")) << Console({"v", "8011,11,1002"});
}

}  // namespace
