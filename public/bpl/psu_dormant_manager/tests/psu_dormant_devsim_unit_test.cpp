/*
 * The dormancy end to end: sitectl on a fresh board with four of the device
 * simulator's CAN rectifiers (can-rect on can0, 50 A each, equal efficiency)
 * sharing a site load of 20 A, the simulator in this process so that the
 * test can interrupt a rectifier's communication. The rectifier model counts
 * a rectifier's running time (0x1051) from the last time its communication
 * came back, so interrupting rectifiers 1, 2 and 3 one after the other
 * leaves 4 with the longest running time, then 1, 2 and 3. With the
 * settings of the acceptance site through the debugging console, the unit
 * switches the rectifiers off by their on/off control (value 0x132 of the
 * rectifier protocol, as the simulator's trace shows it with the board
 * time) one about every 20 s, the longest running first, until three sleep
 * and the last one carries the load; switching hibernation off wakes them.
 *
 * A unit starved of the processor for more than a few polls loses the
 * communication of its rectifiers for a moment (the run log's "CommFail"),
 * which restarts their running times and makes them unavailable, so the
 * unit rightly decides otherwise. Such an attempt is not judged: the test
 * wakes all and sets the running times apart again, up to three times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "devsim.h"
#include "eventually.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

/* A rectifier's communication counts as lost after four unanswered polls,
 * 1.2 s of board time: 240 ms of host time at this scale, which a loaded
 * machine seldom keeps the unit or the simulator waiting (at 10 it often did). */
constexpr unsigned kScale = 5;
/* the limit of a wait whose condition needs a few minutes of board time */
constexpr int kLongWaitMs = 300000;
/* how often a wait asks the console (each answer is a program run) */
constexpr int kPollMs = 500;
constexpr int kAttempts = 3;

/* An on/off control of a rectifier as the simulator traced it. */
struct OnOff {
    u64 u64BoardMs;
    u8 u8Addr;
    bool bOff;
};

/* The on/off control of a trace line ("<ms> can0 U <id> 8 <data>") the unit sent; false for any other line. */
bool OnOffOf(const std::string &line, OnOff *pOut)
{
    std::istringstream in(line);
    u64 u64Ms = 0;
    std::string bus, dir, id, len, data;
    if (!(in >> u64Ms >> bus >> dir >> id >> len >> data) || bus != "can0" || dir != "U" || data.size() != 16) {
        return false;
    }
    devsim::CanFrame f;
    f.id = static_cast<u32>(strtoul(id.c_str(), nullptr, 16));
    f.len = 8;
    for (size_t k = 0; k < 8; ++k) {
        f.data[k] = static_cast<u8>(strtoul(data.substr(2 * k, 2).c_str(), nullptr, 16));
    }
    const devsim::RawFields r = devsim::RawParse(f);
    if (r.proto != 0x21 || r.key != 0x80 || r.data.size() != 8 || (r.data[0] & 0x0F) != 0x01 || r.data[1] != 0x32) {
        return false;
    }
    *pOut = {u64Ms, r.addr, r.data[3] == 1};
    return true;
}

/* The simulator's trace file as the test follows it: each look reads the
 * lines written since the last one (the simulator's own copy of its trace
 * is taken under the lock its serving thread notes every frame with). */
class TraceFile {
public:
    explicit TraceFile(const std::string &path) : m_path(path) {}
    /* The on/off controls so far, from the index uFrom on. */
    std::vector<OnOff> Controls(size_t uFrom = 0)
    {
        Follow();
        return std::vector<OnOff>(m_controls.begin() + static_cast<std::ptrdiff_t>(std::min(uFrom, m_controls.size())),
                                  m_controls.end());
    }
    size_t ControlCount()
    {
        Follow();
        return m_controls.size();
    }
    /* The board time of the last line (the simulator answers polls all the time). */
    u64 NowMs()
    {
        Follow();
        return m_u64LastMs;
    }

private:
    void Follow()
    {
        std::ifstream in(m_path, std::ios::binary);
        if (!in || !in.seekg(m_pos)) {
            return;
        }
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_pos += static_cast<std::streamoff>(chunk.size());
        m_partial += chunk;
        size_t uStart = 0;
        for (size_t uEnd = m_partial.find('\n'); uEnd != std::string::npos; uEnd = m_partial.find('\n', uStart)) {
            const std::string line = m_partial.substr(uStart, uEnd - uStart);
            uStart = uEnd + 1;
            m_u64LastMs = strtoull(line.c_str(), nullptr, 10);
            OnOff c{};
            if (OnOffOf(line, &c)) {
                m_controls.push_back(c);
            }
        }
        m_partial.erase(0, uStart);
    }

    std::string m_path;
    std::streamoff m_pos = 0;
    std::string m_partial;
    std::vector<OnOff> m_controls;
    u64 m_u64LastMs = 0;
};

class DormancyDevsim : public ::testing::Test {
protected:
    DormancyDevsim() : m_unit(kScale) {}
    void TearDown() override
    {
        if (m_pSim) {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_unit.Stop();
    }

    /* The simulator with four rectifiers sharing 20 A on the unit's board,
     * then the unit; the rectifiers' equipment ids by address. */
    void StartSite()
    {
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        m_pTrace.reset(new TraceFile(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        for (int iAddr = 1; iAddr <= 4; ++iAddr) {
            ASSERT_TRUE(m_pSim->Add("can-rect@can0:" + std::to_string(iAddr) + ",load=20", &error)) << error;
        }
        ASSERT_TRUE(m_pSim->Start(&error)) << error;
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        ASSERT_TRUE(zevtest::Eventually(
            [&] {
                FindRectifiers();
                return m_ids.size() == 4;
            },
            kLongWaitMs, kPollMs))
            << m_unit.Answer({"i", "8002"});
    }

    /* The rectifier equipment ids by their bus address (0x101E). */
    void FindRectifiers()
    {
        m_ids.clear();
        /* "[Result] : Equip Id List :0x1002 0x1003 ..." */
        std::istringstream in(m_unit.Answer({"i", "8002"}));
        std::string word;
        while (in >> word) {
            const size_t at = word.find("0x");
            if (at != std::string::npos && word.size() > at + 2) {
                const std::string id = word.substr(at + 2);
                const double dAddr = Value("8002," + id + ",101E");
                if (dAddr >= 1 && dAddr <= 4) {
                    m_ids[static_cast<int>(dAddr)] = id;
                }
            }
        }
    }

    /* A signal as the console shows it; NaN when it shows no number. */
    double Value(const std::string &what) const
    {
        const std::string out = m_unit.Answer({"v", what});
        const size_t at = out.find("[Result] :");
        if (at == std::string::npos) {
            return NAN;
        }
        const char *psz = out.c_str() + at + 10;
        char *pEnd = nullptr;
        const double d = strtod(psz, &pEnd);
        return (pEnd == psz) ? NAN : d;
    }
    double Rect(int iAddr, const std::string &sig) const { return Value("8002," + m_ids.at(iAddr) + "," + sig); }

    /* A setting through the console ("8003,3,2012,0,1"), again until the equipment takes it. */
    bool Set(const std::string &what) const
    {
        return zevtest::Eventually(
            [&] { return m_unit.Answer({"a", what}).find("Set Sig Val OK!") != std::string::npos; }, 60000, kPollMs);
    }

    /* the system's load current (its filter follows a change within a few seconds) */
    bool SiteLoadIs20A() const
    {
        double dLoad = NAN;
        const bool bOk = zevtest::Eventually(
            [&] { return std::fabs((dLoad = Value("8001,1,1111")) - 20.0) < 0.5; }, kLongWaitMs, kPollMs);
        EXPECT_TRUE(bOk) << "the site load " << dLoad;
        return bOk;
    }

    bool SetSim(int iAddr, const std::string &key, const std::string &value)
    {
        std::string error;
        const bool bOk = m_pSim->Set("can0:" + std::to_string(iAddr), key, value, &error);
        EXPECT_TRUE(bOk) << error;
        return bOk;
    }

    /* How often the unit lost the communication of a rectifier so far (the
     * run log and the backup it is moved to when full). */
    size_t CommFails() const
    {
        size_t n = 0;
        for (const std::string &log : {m_unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log"), m_unit.RunLog()}) {
            for (size_t at = log.find("]:CommFail "); at != std::string::npos; at = log.find("]:CommFail ", at + 1)) {
                ++n;
            }
        }
        return n;
    }

    /* Running times apart: 1, 2 and 3 lose their communication, then come
     * back one after another, each once the one before has run 40 s (more
     * than one 20 s step of the count); the running times by address. Ends
     * early when the unit loses a rectifier besides (uLostBefore: the count
     * before); false when the times do not come apart. */
    bool SetRunningTimesApart(size_t uLostBefore, double adRun[5])
    {
        for (int iAddr : {1, 2, 3}) {
            if (!SetSim(iAddr, "silent", "0")) {
                return false;
            }
        }
        for (int iAddr : {1, 2, 3}) {
            if (!zevtest::Eventually([&] { return Rect(iAddr, "1017") == 2 && Rect(iAddr, "1051") == 0; },
                                     kLongWaitMs, kPollMs)) {
                ADD_FAILURE() << "communication of rectifier " << iAddr << " lost, its running time restarted";
                return false;
            }
        }
        for (int iAddr : {1, 2, 3}) {
            if (!SetSim(iAddr, "silent", "") ||
                !zevtest::Eventually([&] { return Rect(iAddr, "1017") == 1; }, kLongWaitMs, kPollMs) ||
                (iAddr != 3 && !zevtest::Eventually([&] { return Rect(iAddr, "1051") >= 40; }, kLongWaitMs, kPollMs))) {
                ADD_FAILURE() << "rectifier " << iAddr << " back";
                return false;
            }
        }
        return zevtest::Eventually(
            [&] {
                for (int iAddr = 1; iAddr <= 4; ++iAddr) {
                    adRun[iAddr] = Rect(iAddr, "1051");
                }
                return (adRun[4] > adRun[1] && adRun[1] > adRun[2] && adRun[2] > adRun[3]) ||
                       CommFails() > uLostBefore + 3;
            },
            kLongWaitMs, kPollMs);
    }

    /* The off controls from the control uFrom on. */
    std::vector<OnOff> Offs(size_t uFrom) const
    {
        std::vector<OnOff> offs;
        for (const OnOff &c : m_pTrace->Controls(uFrom)) {
            if (c.bOff) {
                offs.push_back(c);
            }
        }
        return offs;
    }

    /* Hibernation off, and every rectifier running again. */
    void AllRunAgain()
    {
        ASSERT_TRUE(Set("8003,3,2012,0,0")) << "hibernation off";
        for (int iAddr = 1; iAddr <= 4; ++iAddr) {
            ASSERT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1009") == 0; }, kLongWaitMs, kPollMs))
                << "rectifier " << iAddr << " runs";
        }
    }

    zevtest::UnitRun m_unit;
    std::unique_ptr<devsim::Simulator> m_pSim;
    std::unique_ptr<TraceFile> m_pTrace;
    std::map<int, std::string> m_ids;
};

/* What an attempt showed, from hibernation switched on. */
struct Watched {
    double adRun[5] = {};           /* 0x1051 by address before */
    std::vector<OnOff> offs;        /* the first three off controls */
    bool bActive = false;           /* 0x2016 read 1 */
    size_t uOffsWhenActive = 0;     /* off controls traced when it first did */
    size_t uOffsLater = 0;          /* off controls 20 cycles after the third */
    double adOnOff[5] = {};         /* 0x1009 by address then */
};

TEST_F(DormancyDevsim, OneMoreSleepsAboutEveryTwentySecondsLongestRunningFirstUntilThreeThenAllWake)
{
    ASSERT_NO_FATAL_FAILURE(StartSite());
    for (int iAddr = 1; iAddr <= 4; ++iAddr) {
        EXPECT_EQ(50, Rect(iAddr, "1018")) << "capacity of " << iAddr;
    }
    EXPECT_TRUE(SiteLoadIs20A());

    /* the acceptance site: automatic, no phase balance, no battery needed,
     * high efficiency, k = 0.1, best efficiency 80, minimum 1 */
    ASSERT_TRUE(Set("8001,1,2101,0,0"));
    ASSERT_TRUE(Set("8003,3,2011,0,0"));
    ASSERT_TRUE(Set("8003,3,2033,0,0"));
    ASSERT_TRUE(Set("8003,3,200D,0,2"));
    ASSERT_TRUE(Set("8003,3,2013,1,0.1"));
    ASSERT_TRUE(Set("8003,3,200B,0,80"));
    ASSERT_TRUE(Set("8003,3,2010,0,1"));

    Watched w;
    bool bJudged = false;
    for (int iAttempt = 1; iAttempt <= kAttempts && !bJudged; ++iAttempt) {
        if (iAttempt > 1) {
            ASSERT_NO_FATAL_FAILURE(AllRunAgain());
        }
        w = Watched();
        const size_t uLostBefore = CommFails();
        ASSERT_TRUE(SetRunningTimesApart(uLostBefore, w.adRun))
            << w.adRun[4] << " " << w.adRun[1] << " " << w.adRun[2] << " " << w.adRun[3];
        ASSERT_EQ(0, Value("8003,3,2016")) << "no rectifier sleeps yet";
        const size_t uFrom = m_pTrace->ControlCount();
        ASSERT_TRUE(Set("8003,3,2012,0,1")) << "hibernation on";
        /* three off, or the unit has lost a rectifier meanwhile */
        (void)zevtest::Eventually(
            [&] {
                /* the indicator first: a rectifier it counts as dormant was told so before */
                const bool bActiveNow = !w.bActive && Value("8003,3,2016") == 1;
                w.offs = Offs(uFrom);
                if (bActiveNow) {
                    w.bActive = true;
                    w.uOffsWhenActive = w.offs.size();
                }
                return w.offs.size() >= 3 || CommFails() != uLostBefore + 3;
            },
            kLongWaitMs, kPollMs);
        if (w.offs.size() >= 3) {
            /* twenty cycles of board time more */
            const u64 u64Third = w.offs[2].u64BoardMs;
            ASSERT_TRUE(zevtest::Eventually([&] { return m_pTrace->NowMs() > u64Third + 40000; },
                                            kLongWaitMs, kPollMs));
            w.uOffsLater = Offs(uFrom).size();
            w.offs.resize(3);
            for (int iAddr = 1; iAddr <= 4; ++iAddr) {
                w.adOnOff[iAddr] = Rect(iAddr, "1009");
            }
        }
        const size_t uLost = CommFails() - uLostBefore;
        bJudged = (uLost == 3);
        if (!bJudged) {
            std::cout << "attempt " << iAttempt << ": the unit lost rectifiers " << uLost - 3
                      << " times besides the three interruptions of the test; not judged\n";
        }
    }
    ASSERT_TRUE(bJudged) << "every attempt saw the communication of a rectifier lost (the board starved)";

    ASSERT_EQ(3u, w.offs.size()) << "switched off";
    EXPECT_EQ(4, w.offs[0].u8Addr) << "the longest running first";
    EXPECT_EQ(1, w.offs[1].u8Addr);
    EXPECT_EQ(2, w.offs[2].u8Addr);
    for (size_t i = 1; i < 3; ++i) {
        /* ten confirmations 2 s apart after the last one was confirmed, less
         * the jitter of the unit's ticks and of the traced frames */
        EXPECT_GE(w.offs[i].u64BoardMs - w.offs[i - 1].u64BoardMs, 16000u) << i;
    }
    if (w.bActive) {
        EXPECT_GE(w.uOffsWhenActive, 1u) << "dormancy shown active only once a rectifier sleeps";
    }
    EXPECT_EQ(3u, w.uOffsLater) << "no fourth";
    EXPECT_EQ((std::vector<double>{1, 1, 0, 1}),
              (std::vector<double>{w.adOnOff[1], w.adOnOff[2], w.adOnOff[3], w.adOnOff[4]}))
        << "0x1009 of 1..4: three asleep, 3 runs";
    EXPECT_TRUE(zevtest::Eventually([&] { return Value("8003,3,2016") == 1; }, kLongWaitMs, kPollMs))
        << "dormancy active";
    /* the load has moved to the one running */
    EXPECT_EQ("20.000", m_pSim->Get("can0:3", "current"));
    EXPECT_TRUE(zevtest::Eventually([&] { return std::fabs(Rect(3, "1008") - 20.0) < 0.5; }, kLongWaitMs, kPollMs))
        << Rect(3, "1008");
    EXPECT_TRUE(SiteLoadIs20A());

    /* hibernation off: every rectifier is told to run, the indicator drops */
    const size_t uOffAt = m_pTrace->ControlCount();
    ASSERT_NO_FATAL_FAILURE(AllRunAgain());
    EXPECT_TRUE(zevtest::Eventually([&] { return Value("8003,3,2016") == 0; }, kLongWaitMs, kPollMs));
    for (int iAddr : {4, 1, 2}) {
        bool bTold = false;
        for (const OnOff &c : m_pTrace->Controls(uOffAt)) {
            bTold = bTold || (c.u8Addr == iAddr && !c.bOff);
        }
        EXPECT_TRUE(bTold) << "rectifier " << iAddr << " told to run";
    }
    EXPECT_TRUE(Offs(uOffAt).empty()) << "nothing switched off after hibernation off";
    EXPECT_TRUE(
        zevtest::Eventually([&] { return m_pSim->Get("can0:3", "current") == "5.000"; }, kLongWaitMs, kPollMs))
        << "the load shared by all four again";
}

}  // namespace
