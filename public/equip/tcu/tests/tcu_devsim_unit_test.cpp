/*
 * The temperature-control units end to end: sitectl on a fresh board with
 * the master/slave protocol chosen for CC05, and two of the device
 * simulator's units at addresses 9 and 4 on that line, seen through the
 * simulator's trace and the unit's console: the probes find both, each is
 * polled with its command list, its temperature decoded and its thresholds
 * written. (The slots the units are numbered with are no signal; their order
 * is the in-process test's.) The line's answer windows are host time, so the
 * board runs at scale 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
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

class TcuDevsimUnit : public ::testing::Test {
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

std::vector<Sent> To(const std::vector<Sent> &frames, const std::string &addr)
{
    std::vector<Sent> out;
    for (const Sent &s : frames) {
        if (s.addr == addr) {
            out.push_back(s);
        }
    }
    return out;
}

TEST_F(TcuDevsimUnit, ProbesFindTwoUnitsThatArePolledAndGetTheirThresholds)
{
    StartSim({"msp-tcu@0xCC05:9,temp=30", "msp-tcu@0xCC05:4,temp=0"});
    StartUnit();
    std::string ids;
    ASSERT_TRUE(WaitFor(
        [&] {
            ids = Console({"i", "800f"});
            size_t n = 0;
            for (size_t at = ids.find("0x"); at != std::string::npos; at = ids.find("0x", at + 1)) {
                ++n;
            }
            return n >= 2;
        },
        120000))
        << ids << m_unit.RunLog();
    /* the ids and their addresses */
    std::map<unsigned, std::string> byAddr;
    for (size_t at = ids.find("0x"); at != std::string::npos; at = ids.find("0x", at + 1)) {
        const std::string id = ids.substr(at + 2, ids.find_first_of(" \n", at) - at - 2);
        const std::string out = Console({"v", "800f," + id + ",1002"});
        const size_t uAt = out.find("[Result] : ");
        ASSERT_NE(std::string::npos, uAt) << out;
        byAddr[static_cast<unsigned>(strtoul(out.c_str() + uAt + 11, nullptr, 10))] = id;
    }
    ASSERT_EQ(2u, byAddr.size());
    ASSERT_EQ(1u, byAddr.count(4));
    ASSERT_EQ(1u, byAddr.count(9));
    /* the temperature of a return-air unit (type 0xF7) */
    EXPECT_TRUE(WaitOutput({"v", "800f," + byAddr[9] + ",100a"}, "[Result] : 30\n"));
    EXPECT_TRUE(WaitOutput({"v", "800f," + byAddr[4] + ",100a"}, "[Result] : 0\n"))
        << Console({"v", "800f," + byAddr[4] + ",100a"});
    EXPECT_TRUE(WaitOutput({"v", "800f," + byAddr[4] + ",1016"}, "V207"));
    /* once per list the thresholds: 68 degC and -20 degC */
    ASSERT_TRUE(WaitFor([&] { return !To(UnitFrames(Slurp(Trace())), "04").empty() &&
                                     Slurp(Trace()).find("CC28") != std::string::npos; },
                        90000));
    bool bThresholds = false;
    for (const Sent &s : To(UnitFrames(Slurp(Trace())), "04")) {
        if (s.cmd == "CC28") {
            EXPECT_EQ("FFFF4494FF", s.data);
            bThresholds = true;
        }
    }
    EXPECT_TRUE(bThresholds);
    /* the list's start after the probe's answer: 0xCC4E, 0xCC25, 0xCC62, 0xCC20, 0xCC2D (0xCC63 not sent) */
    std::vector<std::string> cmds;
    for (const Sent &s : To(UnitFrames(Slurp(Trace())), "04")) {
        if (s.cmd != "CC02" || !cmds.empty()) {
            cmds.push_back(s.cmd);
        }
    }
    ASSERT_GE(cmds.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"CC4E", "CC25", "CC62", "CC20", "CC2D"}),
              std::vector<std::string>(cmds.begin(), cmds.begin() + 5));
}

}  // namespace
