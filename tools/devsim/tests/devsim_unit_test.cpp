/*
 * devsim beside a running sitectl on a simulated board: it starts before
 * the unit, its bus member answers the unit's collection request, and after
 * the unit has been stopped and started again it serves the new run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "child_process.h"
#include "unit_runner.h"

namespace {

std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* Waits until the file holds the text after byte uFrom; its position. */
size_t WaitIn(const std::string &path, const std::string &text, size_t uFrom, int iMs = 30000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string all = Slurp(path);
        size_t at = (all.size() > uFrom) ? all.find(text, uFrom) : std::string::npos;
        if (at != std::string::npos) {
            return at;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string::npos;
}

TEST(DevsimUnit, ServesTheUnitFromBeforeItsStartAndAfterItsRestart)
{
    zevtest::UnitRun unit(10);
    std::string trace = unit.HostPath("/sim/devsim.trace");
    std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
    pid_t pid = zevtest::SpawnChild(tool, {tool, "--board", unit.Root(), "--trace", trace,
                                           "can-node@can0:20,token=0x2000", "listen@ttyS2:5"});
    ASSERT_GT(pid, 0);
    size_t uFrom = 0;
    for (int iRun = 0; iRun < 2; ++iRun) {
        ASSERT_TRUE(unit.Start()) << "run " << iRun;
        ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.RunLog();
        /* the unit's claims, and the member's answer to its collection request */
        size_t uAt = WaitIn(trace, " can0 U 1FFF", uFrom);
        ASSERT_NE(std::string::npos, uAt) << Slurp(trace);
        uAt = WaitIn(trace, " can0 D 1FFF2900 8 10FF140020000001\n", uFrom);
        EXPECT_NE(std::string::npos, uAt) << "run " << iRun << ": " << Slurp(trace).substr(uFrom);
        uFrom = Slurp(trace).size();
        unit.Stop();
    }
    EXPECT_EQ(0, kill(pid, SIGTERM));
    int iStatus = zevtest::WaitChild(pid, 10000);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
}

}  // namespace
