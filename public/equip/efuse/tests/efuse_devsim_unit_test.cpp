/*
 * The e-fuse board end to end: sitectl on a fresh board with the master/slave
 * protocol chosen for CC05, and the device simulator's board at address 12
 * on that line, seen through the simulator's trace and the unit's console:
 * the start-up sequence 0xCB30 -> 0xCB5C -> 0xCB5A -> 0xCB42 with its
 * acknowledgements, the board's values, and the loss of the board. (The
 * console sets signals without the model, so a load switched by hand, which
 * needs a set request, is the in-process test's.)
 * The line's answer windows are host time, so the board runs at scale 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* A frame the unit sent on the line: address, command word, data (hex). */
struct Sent {
    std::string addr;
    std::string cmd;
    std::string data;
};

std::vector<Sent> UnitFrames(const std::string &trace)
{
    std::vector<Sent> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string ms, where, dir, a, b, c;
        ls >> ms >> where >> dir >> a >> b >> c;
        if (where == "CC05" && dir == "U" && a != "bad") {
            out.push_back({a, b, c});
        }
    }
    return out;
}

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

/* An entry of the port manager's settings file: device, selected type, mode (1 by hand), 22 zero bytes. */
std::string Entry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    std::string b = {static_cast<char>(u16Device), static_cast<char>(u16Device >> 8), static_cast<char>(u16Type),
                     static_cast<char>(u16Type >> 8), static_cast<char>(u16Mode), static_cast<char>(u16Mode >> 8)};
    b.resize(28, '\0');
    return b;
}

class EfuseDevsimUnit : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopSim();
        m_unit.Stop();
    }
    void StartSim(const std::vector<std::string> &devices)
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        setenv("ZEV_TIME_SCALE", "1", 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", Trace()};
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
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }
    void StartUnit()
    {
        /* CC05 (the second configurable port) speaks master/slave, chosen by hand */
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", std::string(28, '\0') + Entry(0xCC05, 2, 1) +
                                                                  std::string(84, '\0'));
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
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text, int iMs = 90000)
    {
        return WaitFor([&] { return Console(words).find(text) != std::string::npos; }, iMs);
    }

    zevtest::UnitRun m_unit{1};
    pid_t m_pid = -1;
};

size_t FirstOf(const std::vector<Sent> &frames, const std::string &cmd)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].cmd == cmd) {
            return i;
        }
    }
    return frames.size();
}

size_t CountOf(const std::vector<Sent> &frames, const std::string &cmd)
{
    size_t n = 0;
    for (const Sent &s : frames) {
        n += (s.cmd == cmd) ? 1 : 0;
    }
    return n;
}

TEST_F(EfuseDevsimUnit, StartUpSequenceValuesAndLoss)
{
    StartSim({"msp-efuse@0xCC05:12"});
    StartUnit();
    ASSERT_TRUE(WaitOutput({"i", "8033"}, "0x31 ")) << Console({"i", "8033"}) << m_unit.RunLog();
    /* the start-up sequence, each queued frame acknowledged */
    ASSERT_TRUE(WaitFor([&] { return CountOf(UnitFrames(Slurp(Trace())), "CB42") >= 10; }, 90000))
        << Slurp(Trace()).substr(0, 4000);
    ASSERT_TRUE(WaitOutput({"v", "8033,31,2102"}, "[Result] : 1\n"));
    const std::vector<Sent> f = UnitFrames(Slurp(Trace()));
    const size_t uConfig = FirstOf(f, "CB30");
    const size_t uInputs = FirstOf(f, "CB5C");
    const size_t uLoads = FirstOf(f, "CB5A");
    const size_t uThres = FirstOf(f, "CB42");
    ASSERT_LT(uThres, f.size());
    EXPECT_LT(uConfig, uInputs);
    EXPECT_LT(uInputs, uLoads);
    EXPECT_LT(uLoads, uThres);
    EXPECT_EQ("0C", f[uConfig].addr);
    /* ten loads, each once unless an acknowledgement came late; the load numbers in bytes 1 and 2 */
    EXPECT_GE(CountOf(f, "CB5A"), 10u);
    EXPECT_LE(CountOf(f, "CB5A"), 20u);
    EXPECT_EQ("0000", f[uLoads].data.substr(2, 4)) << "the first for load 0";
    EXPECT_TRUE(WaitOutput({"v", "8033,31,1102"}, "[Result] : 53.500000")) << Console({"v", "8033,31,1102"});

    /* the board falls silent: lost 11 s after its last frame */
    StopSim();
    StartSim({"msp-efuse@0xCC05:12,silent=0"});
    EXPECT_TRUE(WaitOutput({"v", "8033,31,2102"}, "[Result] : 0\n", 60000)) << Console({"v", "8033,31,2102"});
    EXPECT_EQ(std::string::npos, Console({"v", "8033,31,1102"}).find("53.5"));
}

}  // namespace
