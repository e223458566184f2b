/*
 * The dormancy end to end: sitectl on a fresh board with four of the device
 * simulator's CAN rectifiers (can-rect on can0, 5 A each), hibernation
 * switched on through the debugging console with no battery needed; the
 * rectifiers are put to sleep by the unit's on/off command, the rectifier
 * group shows dormancy active, and switching hibernation off wakes them all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "child_process.h"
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
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class DormancyDevsim : public ::testing::Test {
protected:
    /* the scale the CAN port keeps up with under the sanitizers */
    DormancyDevsim() : m_unit(kScale) {}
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
    std::string Console(const std::vector<std::string> &args)
    {
        std::string output;
        std::vector<std::string> argv = {"debugging", "ivra"};
        argv.insert(argv.end(), args.begin(), args.end());
        (void)m_unit.RunProgram(argv, &output, 30000);
        /* "[Result] : ..." : the words after the colon */
        for (char &c : output) {
            c = (c == ':') ? ' ' : c;
        }
        return output;
    }
    /* a setting, retried until the equipment takes it */
    bool Set(const std::string &what)
    {
        return WaitFor([&] { return Console({"a", what}).find("Set Sig Val OK!") != std::string::npos; }, 60000);
    }
    /* a u32 signal as the console shows it; -1 when it cannot be read */
    long Value(const std::string &what)
    {
        const std::string out = Console({"v", what});
        std::istringstream in(out);
        std::string word;
        long lLast = -1;
        while (in >> word) {
            char *pEnd = nullptr;
            const long l = strtol(word.c_str(), &pEnd, 0);
            if (pEnd != word.c_str() && *pEnd == '\0') {
                lLast = l;
            }
        }
        return lLast;
    }
    std::vector<std::string> RectifierIds()
    {
        std::vector<std::string> ids;
        std::istringstream in(Console({"i", "8002"}));
        std::string word;
        while (in >> word) {
            if (word.size() > 2 && word.compare(0, 2, "0x") == 0) {
                ids.push_back(word.substr(2));
            }
        }
        return ids;
    }
    u32 OffCount(const std::vector<std::string> &ids)
    {
        u32 n = 0;
        for (const std::string &id : ids) {
            n += (Value("8002," + id + ",1009") == 1) ? 1 : 0;
        }
        return n;
    }

    static constexpr unsigned kScale = 10;
    zevtest::UnitRun m_unit;
    pid_t m_pid = -1;
};

TEST_F(DormancyDevsim, RectifiersSleepWhileHibernationIsOnAndWakeWhenItGoesOff)
{
    StartSim({"can-rect@can0:1,curr=5", "can-rect@can0:2,curr=5", "can-rect@can0:3,curr=5", "can-rect@can0:4,curr=5"});
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    std::vector<std::string> ids;
    ASSERT_TRUE(WaitFor(
        [&] {
            ids = RectifierIds();
            return ids.size() == 4;
        },
        120000))
        << Console({"i", "8002"});
    ASSERT_TRUE(Set("8003,3,2033,0,0")) << "no battery needed";
    ASSERT_TRUE(Set("8003,3,200D,0,2")) << "high efficiency";
    ASSERT_TRUE(Set("8003,3,2012,0,1")) << "hibernation on";
    ASSERT_TRUE(WaitFor([&] { return Value("8003,3,2016") == 1; }, 120000)) << m_unit.RunLog();
    ASSERT_TRUE(WaitFor([&] { return OffCount(ids) >= 1; }, 60000));
    ASSERT_TRUE(Set("8003,3,2012,0,0")) << "hibernation off";
    EXPECT_TRUE(WaitFor([&] { return Value("8003,3,2016") == 0; }, 60000));
    EXPECT_TRUE(WaitFor([&] { return OffCount(ids) == 0; }, 60000)) << "every rectifier runs again";
}

}  // namespace
