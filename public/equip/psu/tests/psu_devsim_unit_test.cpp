/*
 * The CAN rectifiers end to end: sitectl on a fresh board and the device
 * simulator's rectifiers on can0, seen through the simulator's trace and
 * the unit's run log and files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "child_process.h"
#include "equip_info_list.h"
#include "eventually.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

const char *const kInfoList = zevtest::kEquipInfoList;

std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TraceLine {
    unsigned long ulMs;
    unsigned uId;
    unsigned uLen;
    std::string data;
};

/* The unit's frames on can0 of the rectifier protocols (0x20, 0x21), in order. */
std::vector<TraceLine> UnitFrames(const std::string &trace)
{
    std::vector<TraceLine> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string ms, bus, dir, id, len, data;
        ls >> ms >> bus >> dir >> id >> len >> data;
        if (bus != "can0" || dir != "U" || id.size() != 8 || id == "bad") {
            continue;
        }
        const unsigned uId = static_cast<unsigned>(strtoul(id.c_str(), nullptr, 16));
        const unsigned uProto = (uId >> 23) & 0x3F;
        if (uProto == 0x21 || uProto == 0x20) {
            out.push_back({strtoul(ms.c_str(), nullptr, 10), uId, static_cast<unsigned>(strtoul(len.c_str(), nullptr, 10)), data});
        }
    }
    return out;
}

/* The searches among the unit's frames: per search the addresses its identity probes went to, in
 * order, with the probes each got; ended once the steady state's probe of 126 or the next search
 * followed it. */
struct Search {
    std::vector<std::pair<unsigned, unsigned>> runs;
    bool ended = false;
};

std::vector<Search> Searches(const std::vector<TraceLine> &frames)
{
    std::vector<Search> out;
    for (const TraceLine &f : frames) {
        if ((f.uId & 0xFF80FFFFu) != 0x108050FEu) {
            continue;   /* not an identity probe */
        }
        const unsigned uAddr = (f.uId >> 16) & 0x7Fu;
        if (uAddr == 126) {
            if (!out.empty()) {
                out.back().ended = true;
            }
            continue;
        }
        if (out.empty() || (uAddr == 1 && out.back().runs.back().first != 1)) {
            if (!out.empty()) {
                out.back().ended = true;
            }
            out.push_back({});
        }
        std::vector<std::pair<unsigned, unsigned>> &runs = out.back().runs;
        if (runs.empty() || runs.back().first != uAddr) {
            runs.push_back({uAddr, 0});
        }
        ++runs.back().second;
    }
    return out;
}

bool WaitFor(const std::function<bool()> &pred, int iMs) { return zevtest::Eventually(pred, iMs, 50); }

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class PsuDevsimUnit : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopSim();
        m_unit.Stop();
    }
    void StartSim(const std::vector<std::string> &devices)
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        /* the trace in the unit's board time */
        setenv("ZEV_TIME_SCALE", std::to_string(m_uScale).c_str(), 1);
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
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    /* The stored equipment info records of rectifiers (26 bytes each after the 8-byte head). */
    u32 InfoRecords() const
    {
        const std::string list = m_unit.ReadFile(kInfoList);
        u32 n = 0;
        for (size_t at = 8; at + 26 <= list.size(); at += 26) {
            n += (static_cast<u8>(list[at + 2]) == 0x02 && static_cast<u8>(list[at + 3]) == 0x80) ? 1u : 0u;
        }
        return n;
    }

    explicit PsuDevsimUnit(unsigned uScale = 50) : m_uScale(uScale), m_unit(uScale) {}
    unsigned m_uScale;
    zevtest::UnitRun m_unit;
    pid_t m_pid = -1;
};

/* The silent bus at a time scale the unit keeps under the sanitizers on a loaded host (at 10 a loaded
 * two-core machine let it fall four times behind), so that the trace's board time is near the unit's. */
class PsuDevsimSilent : public PsuDevsimUnit {
protected:
    PsuDevsimSilent() : PsuDevsimUnit(5) {}
};

TEST_F(PsuDevsimSilent, SilentBus)
{
    StartSim({"listen@can0"});
    StartUnit();
    /* the probe of 126 comes once the search is over */
    ASSERT_TRUE(WaitFor([&] { return Slurp(Trace()).find(" can0 U 10FE50FE 0") != std::string::npos; }, 120000))
        << m_unit.RunLog();
    const std::vector<TraceLine> f = UnitFrames(Slurp(Trace()));
    size_t at = 0;
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(0x108080FEu, f[at].uId);
    EXPECT_EQ("013A000100000000", f[at].data);
    ++at;
    const size_t uFirst = at;
    for (int i = 0; i < 300; ++i, ++at) {
        ASSERT_LT(at, f.size());
        ASSERT_EQ(0x108150FEu, f[at].uId) << i;
    }
    /* 500 ms apart: the trace's clock is the host's times the scale, and a loaded host lets the unit's runs
     * fall behind it, so the mean gap is 500 ms or more, never a tick; the stalls of a loaded host stretch
     * a few gaps, the middle one stays far below several seconds */
    const double dGap = static_cast<double>(f[at - 1].ulMs - f[uFirst].ulMs) / 299.0;
    EXPECT_GE(dGap, 450.0);
    std::vector<unsigned long> gaps;
    for (size_t i = uFirst + 1; i < at; ++i) {
        gaps.push_back(f[i].ulMs - f[i - 1].ulMs);
    }
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LE(gaps[gaps.size() / 2], 2500u);
    for (int i = 0; i < 24; ++i, ++at) {
        ASSERT_LT(at, f.size());
        EXPECT_TRUE(f[at].uId == 0x108081FEu || f[at].uId == 0x108080FEu) << std::hex << f[at].uId;
        EXPECT_EQ(8u, f[at].uLen);
    }
    for (unsigned uAddr : {1u, 2u}) {
        for (int i = 0; i < 4; ++i, ++at) {
            ASSERT_LT(at, f.size());
            EXPECT_EQ(0x108050FEu | (uAddr << 16), f[at].uId);
        }
    }
    ASSERT_LT(at, f.size());
    EXPECT_EQ(0x10FE50FEu, f[at].uId);
}

TEST_F(PsuDevsimUnit, RectifiersAtOneToFiveAReplacementAndARestartKeepIds)
{
    const std::vector<std::string> five = {"can-rect@can0:1", "can-rect@can0:2", "can-rect@can0:3", "can-rect@can0:4",
                                           "can-rect@can0:5"};
    StartSim(five);
    StartUnit();
    ASSERT_TRUE(WaitFor([&] { return Count(m_unit.RunLog(), "EquipId: 0x") >= 5; }, 120000)) << m_unit.RunLog();
    /* Every search goes up the addresses, four probes to each until one answers, and stops at the second
     * silent address in a row: after 7 (four probes each of 6 and 7). An identity answer moves it on
     * whichever rectifier sent it, so a late answer of 5 to one of its earlier probes (a loaded host
     * delays the answers past the next probe) moves it past 6 too, and it stops after 8. More than one
     * search when the first announcements came before the group was known, or a loaded host let a
     * search's time pass before all five were registered. The last rectifier of a search is logged some
     * probes before the search ends (two silent addresses, then the probe of 126): the trace is judged once
     * a search has ended. */
    std::vector<Search> searches;
    EXPECT_TRUE(WaitFor(
        [&] {
            searches = Searches(UnitFrames(Slurp(Trace())));
            return std::any_of(searches.begin(), searches.end(), [](const Search &s) { return s.ended; });
        },
        120000));
    size_t uEnded = 0;
    for (const Search &search : searches) {
        std::ostringstream shown;
        for (const auto &run : search.runs) {
            shown << run.first << "x" << run.second << " ";
        }
        for (size_t i = 0; i < search.runs.size(); ++i) {
            EXPECT_LE(search.runs[i].second, 4u) << shown.str();
            if (i > 0) {
                EXPECT_GT(search.runs[i].first, search.runs[i - 1].first) << shown.str();
            }
        }
        if (!search.ended) {
            continue;
        }
        ++uEnded;
        const size_t n = search.runs.size();
        ASSERT_GE(n, 2u) << shown.str();
        EXPECT_EQ(4u, search.runs[n - 1].second) << shown.str();
        EXPECT_EQ(4u, search.runs[n - 2].second) << shown.str();
        EXPECT_GE(search.runs[n - 2].first, 6u) << "no rectifier is left silent: " << shown.str();
        for (size_t i = 1; i + 1 < n; ++i) {
            EXPECT_FALSE(search.runs[i - 1].second == 4 && search.runs[i].second == 4)
                << "two silent addresses end a search: " << shown.str();
        }
    }
    EXPECT_GE(uEnded, 1u);
    /* the log line of a new rectifier comes before its record is stored */
    EXPECT_TRUE(WaitFor([&] { return InfoRecords() == 5; }, 30000)) << InfoRecords();
    /* the rectifier in slot 3 is replaced: the next search finds a serial it does not know */
    StopSim();
    std::vector<std::string> replaced = five;
    replaced[2] = "can-rect@can0:3,sn=NEWSERIAL003";
    StartSim(replaced);
    /* the list as its last update left it, not between that update's record and head */
    std::string before;
    ASSERT_TRUE(WaitFor(
        [&] {
            before = m_unit.ReadFile(kInfoList);
            return before.find("NEWSERIAL003") != std::string::npos && zevtest::EquipInfoListAtRest(before);
        },
        120000))
        << m_unit.RunLog();
    EXPECT_EQ(5u, InfoRecords()) << "the replacement keeps the id of slot 3";
    m_unit.Stop();
    const size_t uLog = m_unit.RunLog().size();
    StartUnit();
    ASSERT_TRUE(WaitFor([&] { return Count(m_unit.RunLog().substr(uLog), "EquipId: 0x") >= 5; }, 120000));
    EXPECT_EQ(before, m_unit.ReadFile(kInfoList)) << "ids and records kept byte for byte";
}

TEST_F(PsuDevsimUnit, ARectifierSilentAfterFourQueriesLosesCommunicationOnce)
{
    StartSim({"can-rect@can0:1,silent=4", "can-rect@can0:2"});
    StartUnit();
    ASSERT_TRUE(WaitFor([&] { return m_unit.RunLog().find("CommFail 1\n") != std::string::npos; }, 120000))
        << m_unit.RunLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(1u, Count(m_unit.RunLog(), "CommFail 1\n"));
    EXPECT_EQ(0u, Count(m_unit.RunLog(), "CommFail 2\n"));
}

}  // namespace
