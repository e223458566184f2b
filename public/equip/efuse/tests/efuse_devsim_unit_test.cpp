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

#include "devsim_unit.h"
#include "qta_types.h"

namespace {

using Sent = zevtest::SentFrame;
using zevtest::Slurp;

std::vector<Sent> UnitFrames(const std::string &trace) { return zevtest::UnitFramesOn(trace, "CC05"); }

bool WaitFor(const std::function<bool()> &pred, int iMs) { return zevtest::WaitUntil(pred, iMs); }

class EfuseDevsimUnit : public zevtest::DevsimUnitTest {
protected:
    void StartUnit() { StartUnitWithMasterSlaveOnCc05(); }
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

/* The trace's lines that name cmd, both ways, with their times: what a failed count is read from. */
std::string LinesWith(const std::string &trace, const std::string &cmd)
{
    std::istringstream in(trace);
    std::string text;
    std::string out;
    while (std::getline(in, text)) {
        if (text.find(cmd) != std::string::npos) {
            out += text + "\n";
        }
    }
    return out;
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
    EXPECT_LE(CountOf(f, "CB5A"), 20u) << LinesWith(Slurp(Trace()), "CB5A") << m_unit.RunLog();
    EXPECT_EQ("0000", f[uLoads].data.substr(2, 4)) << "the first for load 0";
    EXPECT_TRUE(WaitOutput({"v", "8033,31,1102"}, "[Result] : 53.500000")) << Console({"v", "8033,31,1102"});

    /* the board falls silent: lost 11 s after its last frame */
    StopSim();
    StartSim({"msp-efuse@0xCC05:12,silent=0"});
    EXPECT_TRUE(WaitOutput({"v", "8033,31,2102"}, "[Result] : 0\n", 60000)) << Console({"v", "8033,31,2102"});
    EXPECT_EQ(std::string::npos, Console({"v", "8033,31,1102"}).find("53.5"));
}

}  // namespace
