/*
 * The rectifier group's control end to end: sitectl on a fresh board with
 * the device simulator's rectifiers, on can0 (can-rect) and on the
 * master/slave line 0xCC02 (msp-rect), seen through the simulator's trace,
 * the unit's run log and files, and the debugging console.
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
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "child_process.h"
#include "log_lines.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

/* The whole lines of a file ("" when it cannot be read): a last line still being written is left out. */
std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return zevtest::WholeLines(ss.str());
}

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

/* How many times the simulator took this frame of the unit's (" CC02 U <address> <command> <data>") on the
 * master/slave line, a second attempt of the master counted once: a master whose wait for the slave's
 * acknowledgement ran out sends the frame again at once, so the slave takes it twice with nothing else on
 * the line between; two frames the slave took are otherwise always apart by its answer to the poll the
 * master makes after every frame. */
size_t Taken(const std::string &trace, const std::string &frame)
{
    size_t n = 0;
    std::string previous;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t uAt = line.find(' ');
        if (uAt == std::string::npos || line.compare(uAt, 6, " CC02 ") != 0) {
            continue;
        }
        const std::string what = line.substr(uAt);   /* without the board time */
        n += (what == frame && previous != frame) ? 1 : 0;
        previous = what;
    }
    return n;
}

/* One traced frame the unit sent: CAN {id, data} or master/slave {address, command, data}. */
struct Sent {
    std::string id;      /* CAN identifier, 8 hex digits; on the line the address, 2 digits */
    std::string cmd;     /* the line's command word */
    std::string data;
};

std::vector<Sent> UnitFrames(const std::string &trace, const std::string &port)
{
    std::vector<Sent> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string ms, where, dir, a, b, c;
        ls >> ms >> where >> dir >> a >> b >> c;
        if (where != port || dir != "U" || a == "bad") {
            continue;
        }
        if (port.compare(0, 3, "can") == 0) {
            out.push_back({a, "", c});
        } else {
            out.push_back({a, b, c});
        }
    }
    return out;
}

class GroupDevsimUnit : public ::testing::Test {
protected:
    explicit GroupDevsimUnit(unsigned uScale) : m_uScale(uScale), m_unit(uScale) {}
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
        setenv("ZEV_TIME_SCALE", std::to_string(m_uScale).c_str(), 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", Trace()};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    std::string Trace() const { return m_unit.HostPath("/sim/devsim.trace"); }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    /* A setting through the debugging console ("type,equipment id,signal,kind,value", hex ids), retried
     * until the equipment exists. */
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
    unsigned m_uScale;
    zevtest::UnitRun m_unit;
    pid_t m_pid = -1;
};

class GroupCanDevsim : public GroupDevsimUnit {
protected:
    /* a scale the CAN port keeps up with under the sanitizers: about 60 frames a board second */
    GroupCanDevsim() : GroupDevsimUnit(10) {}
};

constexpr const char *kGroupId = "108080FE";
constexpr const char *kQuery1 = "108140FE";   /* the query of the rectifier at address 1 */

/* The group's set-point frames (value ids 0x103 and 0x100) and the rectifier's queries, in trace order. */
std::vector<Sent> SetPointsAndQueries(const std::string &trace)
{
    std::vector<Sent> out;
    for (const Sent &s : UnitFrames(trace, "can0")) {
        const bool bSetPoint = s.id == kGroupId && (s.data.compare(0, 4, "0103") == 0 || s.data.compare(0, 4, "0100") == 0);
        if (bSetPoint || s.id == kQuery1) {
            out.push_back(s);
        }
    }
    return out;
}

/* The set-point frames the group sent between two consecutive queries of the rectifier (two runs each), from
 * the rectifier's first query on; the frames themselves in *pPoints. */
std::vector<u32> Intervals(const std::vector<Sent> &f, std::vector<std::string> *pPoints)
{
    std::vector<u32> out;
    bool bStarted = false;
    for (const Sent &s : f) {
        if (s.id == kQuery1) {
            if (bStarted) {
                out.push_back(0);
            }
            bStarted = true;
            if (out.empty()) {
                out.push_back(0);
            }
            continue;
        }
        if (bStarted) {
            ++out.back();
            pPoints->push_back(s.data);
        }
    }
    return out;
}

/* Released (the lead-acid battery manager hands the rectifiers over to the battery at its first step, so at
 * once), the group repeats the coefficient and the voltage, three frames each, in 99 runs of 100, two runs
 * between two queries of the rectifier; a coefficient above the maximum is sent as the maximum. The hold-off
 * of the first 30 s and the run left out of every 100 are shown by the group's own tests. */
TEST_F(GroupCanDevsim, SetPointsAreRepeatedOnceReleasedAndFollowTheSettings)
{
    StartSim({"can-rect@can0:1"});
    StartUnit();
    /* a little over 1000 repeating runs */
    ASSERT_TRUE(WaitFor([&] { return Count(Slurp(Trace()), std::string(" can0 U ") + kGroupId + " 8 0103") >= 3300; },
                        280000))
        << m_unit.RunLog();
    std::vector<std::string> points;
    const std::vector<u32> gaps = Intervals(SetPointsAndQueries(Slurp(Trace())), &points);
    ASSERT_GT(gaps.size(), 520u);
    /* from the rectifier's first query on, two runs of six frames per interval (one run in 100 sends nothing;
     * the simulated bus may lose a frame under load, the battery manager adds its own settings, and a loaded
     * host may delay a query past a third run now and then): about 12 a interval, never 6 or 18 */
    u32 u32Frames = 0;
    for (size_t i = 1; i < 501; ++i) {
        u32Frames += gaps[i];
    }
    EXPECT_GE(u32Frames, 5500u);
    EXPECT_LE(u32Frames, 6700u);
    /* groups of three coefficients (121 / 100 x 1024 = 0x4D7) and three equal voltages */
    u32 u32Groups = 0, u32Whole = 0;
    for (size_t i = 0; i + 6 <= points.size() && u32Groups < 500; ++i) {
        if (points[i] != "01030000000004D7" || points[i + 1] != points[i] || points[i + 2] != points[i]) {
            continue;
        }
        ++u32Groups;
        if (points[i + 3].compare(0, 8, "01000000") != 0 || points[i + 4] != points[i + 3] || points[i + 5] != points[i + 3]) {
            continue;
        }
        const double dVolt = static_cast<double>(strtoul(points[i + 3].substr(8).c_str(), nullptr, 16)) / 1024.0;
        EXPECT_GE(dVolt, 41.0);
        EXPECT_LE(dVolt, 59.0);
        ++u32Whole;
        i += 5;
    }
    EXPECT_EQ(500u, u32Groups);
    /* a run whose voltages found the CAN port's queue full (its task not run for a while) shows as coefficients
     * twice over: one to five in 100 on a quiet host, one in ten on a host loaded at three times its cores; a group
     * that sent the voltages apart or short would have none whole */
    EXPECT_GE(u32Whole, 400u) << "three coefficients, then three voltages";
    /* the coefficient limited to the maximum: 110 with 100 gives 1.00 (0x400), three frames and three voltages */
    ASSERT_TRUE(Set("8003,3,2030,1,100"));
    ASSERT_TRUE(Set("8003,3,2003,1,110"));
    const std::string kLimited = std::string(" can0 U ") + kGroupId + " 8 0103000000000400";
    ASSERT_TRUE(WaitFor([&] { return Count(Slurp(Trace()), kLimited) >= 30; }, 60000));
    /* from the first limited frame on, every coefficient sent is the limited one. A run sends its voltages
     * after its coefficients, and the setting's own three coefficients come with none: the trace is read
     * until it holds 30 voltages after the first limited frame */
    std::string rest;
    (void)WaitFor(
        [&] {
            const std::string trace = Slurp(Trace());
            const size_t uAt = trace.find(kLimited);
            rest = (uAt == std::string::npos) ? std::string() : trace.substr(uAt);
            return Count(rest, std::string(" U ") + kGroupId + " 8 0100") >= 30;
        },
        60000);
    EXPECT_EQ(Count(rest, std::string(" U ") + kGroupId + " 8 0103"), Count(rest, "0103000000000400"));
    EXPECT_GE(Count(rest, std::string(" U ") + kGroupId + " 8 0100"), 30u) << "the voltage still follows";
}

class GroupMsDevsim : public GroupDevsimUnit {
protected:
    /* board time as the wall clock: the line's 50 ms answer window is the simulator's too */
    GroupMsDevsim() : GroupDevsimUnit(1) {}
    /* The stored info records of rectifiers: slot by equipment id. */
    std::map<unsigned, unsigned> Slots() const
    {
        const std::string list = m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra");
        std::map<unsigned, unsigned> out;
        for (size_t at = 8; at + 26 <= list.size(); at += 26) {
            auto u16 = [&](size_t o) { return static_cast<unsigned>(static_cast<u8>(list[at + o])) | (static_cast<unsigned>(static_cast<u8>(list[at + o + 1])) << 8); };
            if (u16(2) == 0x8002) {
                out[u16(0)] = u16(4);
            }
        }
        return out;
    }
};

TEST_F(GroupMsDevsim, RectifiersAreFoundPolledInRoundsAndGetTheGroupFrame)
{
    StartSim({"msp-rect@0xCC02:1", "msp-rect@0xCC02:2,sfid=6", "msp-rect@0xCC02:5,sn=ZEVMSFIVE"});
    StartUnit();
    ASSERT_TRUE(Set("8001,1,2101,0,1")) << "manual control mode";
    ASSERT_TRUE(WaitFor([&] { return Slots().size() == 3; }, 120000)) << m_unit.RunLog();
    std::vector<unsigned> slots;
    for (const auto &kv : Slots()) {
        slots.push_back(kv.second);
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ((std::vector<unsigned>{2, 3, 6}), slots) << "slot = address + 1";
    /* two whole rounds of polls after the third appeared */
    const size_t uMark = UnitFrames(Slurp(Trace()), "CC02").size();
    /* soon after: before the first label upload (after 2 x address + 30 polls) pauses a rectifier's polls */
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<Sent> f = UnitFrames(Slurp(Trace()), "CC02");
            size_t n = 0;
            for (size_t i = uMark; i < f.size(); ++i) {
                n += (f[i].cmd == "C823" || f[i].cmd == "C846" || f[i].cmd == "C824") ? 1 : 0;
            }
            return n >= 36;
        },
        120000));
    std::vector<Sent> all = UnitFrames(Slurp(Trace()), "CC02");
    std::vector<std::string> polls;
    for (size_t i = uMark; i < all.size(); ++i) {
        if (all[i].cmd == "C823" || all[i].cmd == "C846" || all[i].cmd == "C824") {
            EXPECT_EQ("FFFF", all[i].data);
            polls.push_back(all[i].cmd + ":" + all[i].id);
        }
    }
    /* rounds: runs of one command, in the order 0xC823, 0xC846, 0xC824, each rectifier once per round, in
     * the same order in every round that has all three (a loaded host may cost a rectifier a round) */
    const std::vector<std::string> kCycle = {"C823", "C846", "C824"};
    std::vector<std::vector<std::string>> rounds;
    std::vector<std::string> cmds;
    for (const std::string &poll : polls) {
        const std::string cmd = poll.substr(0, 4), addr = poll.substr(5);
        /* a poll whose answer went astray on a loaded host is sent again at once: one poll */
        if (!rounds.empty() && cmds.back() == cmd && rounds.back().back() == addr) {
            continue;
        }
        if (cmds.empty() || cmds.back() != cmd) {
            cmds.push_back(cmd);
            rounds.emplace_back();
        }
        EXPECT_EQ(rounds.back().end(), std::find(rounds.back().begin(), rounds.back().end(), addr)) << poll;
        rounds.back().push_back(addr);
    }
    std::vector<std::string> order;
    u32 u32Full = 0;
    for (size_t i = 0; i < rounds.size(); ++i) {
        if (i > 0) {
            const size_t uPrev = std::find(kCycle.begin(), kCycle.end(), cmds[i - 1]) - kCycle.begin();
            const size_t uNow = std::find(kCycle.begin(), kCycle.end(), cmds[i]) - kCycle.begin();
            EXPECT_NE(uPrev, uNow);
            EXPECT_EQ((uPrev + 1) % 3, uNow) << "round " << i << " of " << cmds[i];
        }
        /* the first and the last round may be cut by the window */
        if (rounds[i].size() == 3 && i > 0 && i + 1 < rounds.size()) {
            if (order.empty()) {
                order = rounds[i];
            }
            EXPECT_EQ(order, rounds[i]) << "round " << i;
            ++u32Full;
        }
    }
    EXPECT_GE(u32Full, 2u);
    std::vector<std::string> sortedOrder = order;
    std::sort(sortedOrder.begin(), sortedOrder.end());
    EXPECT_EQ((std::vector<std::string>{"01", "02", "05"}), sortedOrder);
    /* the group frame with 0x2001 53.5 and 0x2003 121: 6050 clamped to 6100 for 50 A, 3630 to 3300 for 30 A */
    auto groupData = [&](const std::string &addr, size_t uFrom) {
        const std::vector<Sent> f = UnitFrames(Slurp(Trace()), "CC02");
        std::vector<std::string> out;
        for (size_t i = uFrom; i < f.size(); ++i) {
            if (f[i].cmd == "C842" && f[i].id == addr) {
                out.push_back(f[i].data);
            }
        }
        return out;
    };
    ASSERT_TRUE(WaitFor([&] { return groupData("01", 0).size() >= 2 && groupData("02", 0).size() >= 2; }, 60000));
    EXPECT_EQ("FFFF14E617D4", groupData("01", 0).back());
    EXPECT_EQ("FFFF14E617D4", groupData("05", 0).back());
    EXPECT_EQ("FFFF14E60CE4", groupData("02", 0).back());
    /* after communication started, nine rated-limit frames each, 50 A x 121, one every 11 runs (a loaded host
     * may have cost one a start more): all of them are out before the limit changes, since a rectifier that
     * lost a round under load sends its last ones later, and those after the change carry the new limit.
     * A loaded host may also cost a frame the line: the master gives it up after its second attempt and
     * returns it to the rectifier ("fail <address> c844 3"), which does not send it again; a frame given up
     * may still have reached the simulator before the answer that went astray. */
    struct Rated {
        const char *pszFrame;
        const char *pszFail;
        const char *pszGivenUp;
    };
    const Rated kRated[] = {{" CC02 U 01 C844 FFFFFFFF17A2", "CommFail1\n", ":fail 1 c844 3\n"},
                            {" CC02 U 05 C844 FFFFFFFF17A2", "CommFail5\n", ":fail 5 c844 3\n"},
                            {" CC02 U 02 C844 FFFFFFFF0E2E", "CommFail2\n", ":fail 2 c844 3\n"}};   /* 30 A x 121 */
    auto series = [](const std::string &log, const Rated &r) { return 9u * (1 + Count(log, r.pszFail)); };
    std::string logBefore;
    EXPECT_TRUE(WaitFor(
        [&] {
            logBefore = m_unit.RunLog();
            const std::string trace = Slurp(Trace());
            for (const Rated &r : kRated) {
                if (Taken(trace, r.pszFrame) + Count(logBefore, r.pszGivenUp) < series(logBefore, r)) {
                    return false;
                }
            }
            return true;
        },
        60000));
    const size_t uRatedMark = UnitFrames(Slurp(Trace()), "CC02").size();
    ASSERT_TRUE(Set("8003,3,2003,1,120"));
    ASSERT_TRUE(WaitFor([&] { return !groupData("01", uRatedMark).empty() && groupData("01", uRatedMark).back() == "FFFF14E61770"; },
                        60000));
    /* none more of the old limit: each start of communication before the change sent nine, each of which
     * reached the rectifier or was given up */
    const std::string trace = Slurp(Trace());
    const std::string logAfter = m_unit.RunLog();
    std::string ratedLines;   /* shown with a failure: every rated-limit and bad frame with its board time */
    std::istringstream traceIn(trace);
    for (std::string line; std::getline(traceIn, line);) {
        const bool bShown = line.find(" C844 ") != std::string::npos || line.find(" bad ") != std::string::npos;
        ratedLines += bShown ? line + "\n" : "";
    }
    for (const Rated &r : kRated) {
        const size_t uTaken = Taken(trace, r.pszFrame);
        EXPECT_LE(uTaken, series(logAfter, r)) << r.pszFrame << "\n" << ratedLines;
        EXPECT_GE(uTaken + Count(logAfter, r.pszGivenUp), series(logBefore, r)) << r.pszFrame << "\n" << ratedLines;
    }
}

}  // namespace
