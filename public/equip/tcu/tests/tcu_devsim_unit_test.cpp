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

#include "devsim_unit.h"
#include "qta_types.h"

namespace {

using Sent = zevtest::SentFrame;
using zevtest::Slurp;

std::vector<Sent> UnitFrames(const std::string &trace) { return zevtest::UnitFramesOn(trace, "CC05"); }

bool WaitFor(const std::function<bool()> &pred, int iMs) { return zevtest::WaitUntil(pred, iMs); }

class TcuDevsimUnit : public zevtest::DevsimUnitTest {
protected:
    void StartUnit() { StartUnitWithMasterSlaveOnCc05(); }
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
        const std::optional<std::string> addr = zevtest::ConsoleResult(out);
        ASSERT_TRUE(addr.has_value()) << out;
        byAddr[static_cast<unsigned>(strtoul(addr->c_str(), nullptr, 10))] = id;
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
