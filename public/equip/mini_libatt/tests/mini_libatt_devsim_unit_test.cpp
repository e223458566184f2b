/*
 * The mini lithium batteries end to end: sitectl on a fresh board with the
 * master/slave protocol pinned on the shared line 0xCC05 (the port
 * manager's stored choice), the device simulator's modules on it, and the
 * system's "Battery Type" set through the debugging console. Seen through
 * the simulator's trace and the unit's equipment info records. Board time
 * runs as the wall clock: the line's answer window is the simulator's too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "bytes.h"
#include "child_process.h"
#include "eventually.h"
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

bool WaitFor(const std::function<bool()> &pred, int iMs) { return zevtest::Eventually(pred, iMs, 50); }

struct Frame {
    unsigned long ulMs;
    std::string dir;
    unsigned uAddr;
    std::string cmd;
    std::string data;
};

/* The frames on CC05 in trace order: board ms, U (unit) or D (device), address, command word, data. */
std::vector<Frame> Frames(const std::string &trace)
{
    std::vector<Frame> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string ms, where, dir, addr, cmd, data;
        ls >> ms >> where >> dir >> addr >> cmd >> data;
        if (where != "CC05" || addr == "bad" || addr == "dropped") {
            continue;
        }
        out.push_back({strtoul(ms.c_str(), nullptr, 10), dir, static_cast<unsigned>(strtoul(addr.c_str(), nullptr, 16)),
                       cmd, data});
    }
    return out;
}

/* A port-manager settings entry: device, selected type (2 master/slave), mode (1 fixed), 22 zero bytes. */
std::string Entry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    zevtest::Bytes b;
    zevtest::PutU16(b, u16Device);
    zevtest::PutU16(b, u16Type);
    zevtest::PutU16(b, u16Mode);
    b.resize(28, 0);
    return std::string(b.begin(), b.end());
}

class MiniLiDevsim : public ::testing::Test {
protected:
    MiniLiDevsim() : m_unit(1) {}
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
        setenv("ZEV_TIME_SCALE", "1", 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", Trace()};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }
    void StartUnit()
    {
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", Entry(0xCC05, 2, 1) + std::string(112, '\0'));
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    /* A setting through the debugging console ("type,equipment id,signal,kind,value", hex ids). */
    bool Set(const std::string &what)
    {
        return WaitFor(
            [&] {
                std::string output;
                (void)m_unit.RunProgram({"debugging", "ivra", "a", what}, &output, 30000);
                return output.find("Set Sig Val OK!") != std::string::npos;
            },
            60000);
    }
    /* The stored info records of a type: slot by equipment id. */
    std::map<unsigned, unsigned> Records(unsigned uType) const
    {
        const std::string list = m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra");
        std::map<unsigned, unsigned> out;
        for (size_t at = 8; at + 26 <= list.size(); at += 26) {
            auto u16 = [&](size_t o) {
                return static_cast<unsigned>(static_cast<u8>(list[at + o])) |
                       (static_cast<unsigned>(static_cast<u8>(list[at + o + 1])) << 8);
            };
            if (u16(2) == uType) {
                out[u16(0)] = u16(4);
            }
        }
        return out;
    }
    size_t UnitFramesOf(const std::string &cmd, unsigned uAddr) const
    {
        size_t n = 0;
        for (const Frame &f : Frames(Slurp(Trace()))) {
            n += (f.dir == "U" && f.cmd == cmd && f.uAddr == uAddr) ? 1 : 0;
        }
        return n;
    }

    zevtest::UnitRun m_unit;
    pid_t m_pid = -1;
};

TEST_F(MiniLiDevsim, ModulesAreFoundPolledAndWatched)
{
    StartSim({"msp-minili@0xCC05:27,volt=51.5,curr=-3,ver=2.05", "msp-minili@0xCC05:29,announce=1,silent=20"});
    StartUnit();
    /* lead acid: the factory sends nothing */
    ASSERT_TRUE(WaitFor([&] { return m_unit.RunLog().find("[SYSTEM_INIT] Success...") != std::string::npos; }, 1000));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (const Frame &f : Frames(Slurp(Trace()))) {
        EXPECT_NE("C202", f.cmd) << "no query while the battery type is not 2";
    }
    ASSERT_TRUE(Set("8001,1,2022,0,2")) << "mini lithium battery";
    /* the group once, then both modules with their slots (address - 22) */
    ASSERT_TRUE(WaitFor([&] { return Records(0x9015).size() == 2; }, 120000)) << m_unit.RunLog();
    const std::map<unsigned, unsigned> group = Records(0x9014);
    ASSERT_EQ(1u, group.size());
    EXPECT_EQ(0x22Fu, group.begin()->first);
    std::vector<unsigned> slots;
    for (const auto &kv : Records(0x9015)) {
        slots.push_back(kv.second);
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ((std::vector<unsigned>{5, 7}), slots);
    /* each module is polled every second */
    ASSERT_TRUE(WaitFor([&] { return UnitFramesOf("C210", 27) >= 5 && UnitFramesOf("C210", 29) >= 5; }, 60000));
    /* the module at 27 was found by the discovery query (the line carries a frame only to an address
     * that answers the master's poll, so the queries to empty addresses are not on the trace; on a loaded
     * host a sweep's query to 27 may go unanswered in time, and 29's query after its announcement comes
     * first) */
    std::vector<Frame> queries;
    for (const Frame &f : Frames(Slurp(Trace()))) {
        if (f.dir == "U" && f.cmd == "C202" && f.uAddr == 27) {
            queries.push_back(f);
        }
    }
    ASSERT_FALSE(queries.empty()) << "no discovery query to 27";
    EXPECT_EQ("FFFF", queries[0].data);
    /* the announcing module got its acknowledgement */
    EXPECT_GE(UnitFramesOf("C201", 29), 1u);
    /* 29 falls silent after 20 polls: declared failed on the eleventh silent second, polled on */
    ASSERT_TRUE(WaitFor([&] { return m_unit.RunLog().find("CommFail 29") != std::string::npos; }, 90000));
    /* 20 answered, then 11 unanswered (the trace may lag the run log by a frame) */
    ASSERT_TRUE(WaitFor([&] { return UnitFramesOf("C210", 29) >= 31; }, 30000));
    const size_t uAt = UnitFramesOf("C210", 29);
    ASSERT_TRUE(WaitFor([&] { return UnitFramesOf("C210", 29) >= uAt + 3; }, 30000));
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("CommFail 27"));
    /* and its alarms asked on its first poll; when a loaded host made the simulator's echo late, so
     * that the port gave that frame up, on the 61st (every 60th poll after the first) */
    EXPECT_TRUE(WaitFor([&] { return UnitFramesOf("C211", 27) >= 1; }, 45000));
    EXPECT_TRUE(WaitFor([&] { return UnitFramesOf("C211", 29) >= 1; }, 45000));
}

}  // namespace
