/*
 * End-to-end tests of south devices on a line: sitectl on a fresh board at
 * time scale 1, the device simulator beside it with its trace in the
 * board's sim/ folder, and the unit's `debugging` console. The line's answer
 * windows are host time, hence scale 1.
 */
#ifndef ZEV_TESTING_DEVSIM_UNIT_H
#define ZEV_TESTING_DEVSIM_UNIT_H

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

#include "child_process.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace zevtest {

inline std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* A frame the unit sent on a line of the trace: address, command word, data (hex). */
struct SentFrame {
    std::string addr;
    std::string cmd;
    std::string data;
};

inline std::vector<SentFrame> UnitFramesOn(const std::string &trace, const std::string &line)
{
    std::vector<SentFrame> out;
    std::istringstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream ls(text);
        std::string ms, where, dir, a, b, c;
        ls >> ms >> where >> dir >> a >> b >> c;
        if (where == line && dir == "U" && a != "bad") {
            out.push_back({a, b, c});
        }
    }
    return out;
}

inline bool WaitUntil(const std::function<bool()> &pred, int iMs)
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
inline std::string PortChoiceEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    std::string b = {static_cast<char>(u16Device), static_cast<char>(u16Device >> 8), static_cast<char>(u16Type),
                     static_cast<char>(u16Type >> 8), static_cast<char>(u16Mode), static_cast<char>(u16Mode >> 8)};
    b.resize(28, '\0');
    return b;
}

class DevsimUnitTest : public ::testing::Test {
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
        m_pid = SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    void StopSim()
    {
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)WaitChild(m_pid, 10000);
            m_pid = -1;
        }
    }
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }
    /* Starts the unit with the master/slave protocol chosen by hand for CC05
     * (the second configurable port). */
    void StartUnitWithMasterSlaveOnCc05()
    {
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra",
                         std::string(28, '\0') + PortChoiceEntry(0xCC05, 2, 1) + std::string(84, '\0'));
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
        return WaitUntil([&] { return Console(words).find(text) != std::string::npos; }, iMs);
    }

    UnitRun m_unit{1};
    pid_t m_pid = -1;
};

}  // namespace zevtest

#endif
