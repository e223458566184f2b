/*
 * The end-to-end fixture of the master/slave plug-in: sitectl on a fresh
 * board with the master/slave protocol chosen by hand for CC01, and the
 * device simulator's master (msp-master, in this process) on the peer end
 * of ttyS1, which connects, sends the frames queued with "send" and traces
 * the unit's answers. The board's clock starts from a planted RTC. A restart
 * ends the unit (it is recorded in sim/reboots.log). Files a test wants on
 * the board are written before StartSite (or StartUnit, which plants no RTC).
 */
#ifndef MS_UNIT_FIXTURE_H
#define MS_UNIT_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "board.h"
#include "devsim.h"
#include "eventually.h"
#include "ms_test_frames.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace msunit {

/* The master's answer windows are host time: a scale the line keeps up with on a loaded machine. */
inline constexpr unsigned kScale = 5;
inline constexpr int kLimitMs = 60000;
inline const u32 kRtc = 1906545600u;   /* 2030-06-01 12:00 UTC, 20:00 in the product's zone */
inline const char kText[] = "QZ PMU ZEV31T   48V Y 1509      ";

using mstest::Hex;

/* An entry of the port manager's settings file: device, type (2 master/slave), mode 1 (by hand). */
inline std::string PortEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    std::string b = {static_cast<char>(u16Device), static_cast<char>(u16Device >> 8), static_cast<char>(u16Type),
                     static_cast<char>(u16Type >> 8), static_cast<char>(u16Mode), static_cast<char>(u16Mode >> 8)};
    b.resize(28, '\0');
    return b;
}

inline size_t Lines(const std::string &text)
{
    size_t n = 0;
    for (char c : text) {
        n += (c == '\n') ? 1 : 0;
    }
    return n;
}

class MsPluginUnitTest : public ::testing::Test {
protected:
    MsPluginUnitTest() : m_unit(kScale) {}
    void TearDown() override
    {
        if (m_pSim) {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_unit.Stop();
    }

    void StartSite(const std::string &extraFile = "")
    {
        m_unit.WriteFile("/dev/rtc0", std::to_string(static_cast<long long>(kRtc) - time(nullptr)) + "\n");
        if (!extraFile.empty()) {
            m_unit.WriteFile(extraFile, "rocommunity public\n");
        }
        StartUnit();
    }

    /* sitectl with the master/slave protocol on CC01 on the board as the test left it, and the master
     * connected and answered. */
    void StartUnit()
    {
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PortEntry(0xCC01, 2, 1) + std::string(112, '\0'));
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        ASSERT_TRUE(m_pSim->Add("msp-master@CC01:3", &error)) << error;
        ASSERT_TRUE(m_pSim->Start(&error)) << error;
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kLimitMs)) << m_unit.RunLog();
        m_startedAt = std::chrono::steady_clock::now();
        ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(m_place, "connected") == "1"; }, kLimitMs, 20));
        /* the plug-in registers a second after its start: ask until it answers */
        ASSERT_TRUE(zevtest::Eventually([&] { return !Ask("C902FFFF", "C902 FFFF", 3000).empty(); }, kLimitMs, 1))
            << m_unit.RunLog();
    }

    /* Queues a frame (hex of the command word, value word and data) and gives the first later frame
     * of the unit on the line that starts with the head ("<command word> <value word>"), as
     * "<command word> <data>"; "" when none came within the limit. A late answer to an earlier
     * frame cannot be taken for it. */
    std::string Ask(const std::string &frame, const std::string &head, int iLimitMs = kLimitMs)
    {
        const size_t uFrom = m_pSim->TraceSize();
        std::string error;
        EXPECT_TRUE(m_pSim->Set(m_place, "send", frame, &error)) << error;
        const std::string own = " CC01 U " + m_address + " ";
        size_t uAt = 0;
        if (!m_pSim->WaitTrace(own + head, uFrom, iLimitMs, &uAt)) {
            return "";
        }
        const std::string line = m_pSim->Trace()[uAt];
        return line.substr(line.find(own) + own.size());
    }

    /* The master moves to the unit's new address and connects again. */
    void MoveMaster(int iAddress)
    {
        ASSERT_TRUE(m_pSim->Remove(m_place));
        m_place = "ttyS1:" + std::to_string(iAddress);
        m_address = "0" + std::to_string(iAddress);
        std::string error;
        ASSERT_TRUE(m_pSim->Add("msp-master@" + m_place, &error)) << error;
        ASSERT_TRUE(zevtest::Eventually([&] { return m_pSim->Get(m_place, "connected") == "1"; }, kLimitMs, 20))
            << TraceTail() << m_unit.RunLog();
    }

    std::string TraceTail() const
    {
        const std::vector<std::string> trace = m_pSim->Trace();
        std::string out;
        for (size_t i = trace.size() > 20 ? trace.size() - 20 : 0; i < trace.size(); i++) {
            out += trace[i] + "\n";
        }
        return out;
    }

    zevtest::UnitRun m_unit;
    std::unique_ptr<devsim::Simulator> m_pSim;
    std::string m_place = "ttyS1:3";
    std::string m_address = "03";
    std::chrono::steady_clock::time_point m_startedAt;
};

}  // namespace msunit

#endif
