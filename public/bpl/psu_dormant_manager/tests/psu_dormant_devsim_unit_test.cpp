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
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

/* the scale the CAN port keeps up with under the sanitizers */
constexpr unsigned kScale = 10;
/* the limit of a wait whose condition needs a few minutes of board time */
constexpr int kLongWaitMs = 300000;

/* An on/off control of a rectifier as the simulator traced it. */
struct OnOff {
    u64 u64BoardMs;
    u8 u8Addr;
    bool bOff;
};

/* The on/off controls the unit sent on can0 from trace line uFrom on. */
std::vector<OnOff> OnOffControls(const std::vector<std::string> &trace, size_t uFrom)
{
    std::vector<OnOff> out;
    for (size_t i = uFrom; i < trace.size(); ++i) {
        std::istringstream in(trace[i]);
        u64 u64Ms = 0;
        std::string bus, dir, id, len, data;
        if (!(in >> u64Ms >> bus >> dir >> id >> len >> data) || bus != "can0" || dir != "U" || data.size() != 16) {
            continue;
        }
        devsim::CanFrame f;
        f.id = static_cast<u32>(strtoul(id.c_str(), nullptr, 16));
        f.len = 8;
        for (size_t k = 0; k < 8; ++k) {
            f.data[k] = static_cast<u8>(strtoul(data.substr(2 * k, 2).c_str(), nullptr, 16));
        }
        const devsim::RawFields r = devsim::RawParse(f);
        if (r.proto == 0x21 && r.key == 0x80 && r.data.size() == 8 && (r.data[0] & 0x0F) == 0x01 &&
            r.data[1] == 0x32) {
            out.push_back({u64Ms, r.addr, r.data[3] == 1});
        }
    }
    return out;
}

/* The board time of the last line of the trace (the simulator answers the unit's polls all the time). */
u64 TraceNowMs(const std::vector<std::string> &trace)
{
    return trace.empty() ? 0 : strtoull(trace.back().c_str(), nullptr, 10);
}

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
        m_pSim.reset(new devsim::Simulator());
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
            kLongWaitMs, 100))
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
            [&] { return m_unit.Answer({"a", what}).find("Set Sig Val OK!") != std::string::npos; }, 60000, 100);
    }

    /* the system's load current (its filter follows a change within a few seconds) */
    bool SiteLoadIs20A() const
    {
        double dLoad = NAN;
        const bool bOk =
            zevtest::Eventually([&] { return std::fabs((dLoad = Value("8001,1,1111")) - 20.0) < 0.5; }, kLongWaitMs, 100);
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

    zevtest::UnitRun m_unit;
    std::unique_ptr<devsim::Simulator> m_pSim;
    std::map<int, std::string> m_ids;
};

TEST_F(DormancyDevsim, OneMoreSleepsAboutEveryTwentySecondsLongestRunningFirstUntilThreeThenAllWake)
{
    ASSERT_NO_FATAL_FAILURE(StartSite());

    /* running times apart: 1, 2 and 3 lose their communication, then come
     * back one after another, each once the one before has run 60 s */
    for (int iAddr : {1, 2, 3}) {
        ASSERT_TRUE(SetSim(iAddr, "silent", "0"));
    }
    for (int iAddr : {1, 2, 3}) {
        ASSERT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1017") == 2; }, kLongWaitMs, 100))
            << "communication of rectifier " << iAddr << " lost";
    }
    for (int iAddr : {1, 2, 3}) {
        ASSERT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1051") == 0; }, kLongWaitMs, 100))
            << "running time of " << iAddr << " restarts";
    }
    for (int iAddr : {1, 2, 3}) {
        ASSERT_TRUE(SetSim(iAddr, "silent", ""));
        ASSERT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1017") == 1; }, kLongWaitMs, 100));
        if (iAddr != 3) {
            ASSERT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1051") >= 60; }, kLongWaitMs, 100));
        }
    }
    double adRun[5] = {};
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            for (int iAddr = 1; iAddr <= 4; ++iAddr) {
                adRun[iAddr] = Rect(iAddr, "1051");
            }
            return adRun[4] > adRun[1] && adRun[1] > adRun[2] && adRun[2] > adRun[3];
        },
        kLongWaitMs, 100))
        << adRun[4] << " " << adRun[1] << " " << adRun[2] << " " << adRun[3];
    for (int iAddr = 1; iAddr <= 4; ++iAddr) {
        EXPECT_EQ(50, Rect(iAddr, "1018")) << "capacity of " << iAddr;
        EXPECT_EQ(0, Rect(iAddr, "1009")) << iAddr << " runs";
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
    EXPECT_EQ(0, Value("8003,3,2016")) << "no rectifier sleeps yet";
    const size_t uFrom = m_pSim->TraceSize();
    ASSERT_TRUE(Set("8003,3,2012,0,1")) << "hibernation on";

    std::vector<OnOff> offs;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            offs.clear();
            for (const OnOff &c : OnOffControls(m_pSim->Trace(), uFrom)) {
                if (c.bOff) {
                    offs.push_back(c);
                }
            }
            return offs.size() >= 3;
        },
        kLongWaitMs, 100))
        << offs.size() << " switched off";
    EXPECT_EQ(4, offs[0].u8Addr) << "the longest running first";
    EXPECT_EQ(1, offs[1].u8Addr);
    EXPECT_EQ(2, offs[2].u8Addr);
    for (size_t i = 1; i < 3; ++i) {
        /* ten confirmations 2 s apart after the last one was confirmed, less
         * the jitter of the unit's ticks and of the traced frames */
        EXPECT_GE(offs[i].u64BoardMs - offs[i - 1].u64BoardMs, 16000u) << i;
    }
    EXPECT_TRUE(zevtest::Eventually([&] { return Value("8003,3,2016") == 1; }, kLongWaitMs, 100))
        << "dormancy active";

    /* three sleep and stay asleep; the load has moved to the one running */
    const u64 u64Third = offs[2].u64BoardMs;
    ASSERT_TRUE(zevtest::Eventually([&] { return TraceNowMs(m_pSim->Trace()) > u64Third + 40000; }, kLongWaitMs, 100));
    for (int iAddr : {4, 1, 2}) {
        EXPECT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1009") == 1; }, kLongWaitMs, 100))
            << iAddr << " off";
    }
    size_t uOffs = 0;
    for (const OnOff &c : OnOffControls(m_pSim->Trace(), uFrom)) {
        uOffs += c.bOff ? 1 : 0;
    }
    EXPECT_EQ(3u, uOffs) << "no fourth";
    EXPECT_EQ(0, Rect(3, "1009")) << "the last one runs";
    EXPECT_EQ("20.000", m_pSim->Get("can0:3", "current"));
    EXPECT_TRUE(zevtest::Eventually([&] { return std::fabs(Rect(3, "1008") - 20.0) < 0.5; }, kLongWaitMs, 100))
        << Rect(3, "1008");
    EXPECT_TRUE(SiteLoadIs20A());
    EXPECT_EQ(1, Value("8003,3,2016"));

    /* hibernation off: every rectifier is told to run, the indicator drops */
    const size_t uOffAt = m_pSim->TraceSize();
    ASSERT_TRUE(Set("8003,3,2012,0,0")) << "hibernation off";
    EXPECT_TRUE(zevtest::Eventually([&] { return Value("8003,3,2016") == 0; }, kLongWaitMs, 100));
    for (int iAddr : {4, 1, 2}) {
        EXPECT_TRUE(zevtest::Eventually(
            [&] {
                for (const OnOff &c : OnOffControls(m_pSim->Trace(), uOffAt)) {
                    if (c.u8Addr == iAddr && !c.bOff) {
                        return true;
                    }
                }
                return false;
            },
            kLongWaitMs, 100))
            << "rectifier " << iAddr << " told to run";
        EXPECT_TRUE(zevtest::Eventually([&] { return Rect(iAddr, "1009") == 0; }, kLongWaitMs, 100))
            << "rectifier " << iAddr << " runs";
    }
    for (const OnOff &c : OnOffControls(m_pSim->Trace(), uOffAt)) {
        EXPECT_FALSE(c.bOff) << "nothing switched off after hibernation off, rectifier " << int(c.u8Addr);
    }
    EXPECT_TRUE(zevtest::Eventually([&] { return m_pSim->Get("can0:3", "current") == "5.000"; }, kLongWaitMs, 100))
        << "the load shared by all four again";
}

}  // namespace
