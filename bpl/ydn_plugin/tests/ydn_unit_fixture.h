/*
 * Test support of the YDN server end to end: sitectl on a fresh board with
 * YDN chosen by hand for CC01, and the device simulator's YDN master
 * (ydn-master, in this process, its own codec) on the peer end of ttyS1 at
 * address 1; its commands sent in place of the master's polls and the
 * unit's answers read from the simulator's trace. The line's answer windows
 * are host time, so the unit runs at time scale 1. Each binary that
 * includes it starts a unit of its own, so the suite runs them side by side.
 */
#ifndef YDN_UNIT_FIXTURE_H
#define YDN_UNIT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "devsim.h"
#include "eventually.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace ydntest {


constexpr int kLimitMs = 90000;
constexpr const char *kPlace = "ttyS1:1";

inline std::string Le32(u32 u)
{
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

/* An entry of the port manager's settings file: device, type (5 YDN), mode 1 (by hand). */
inline std::string PortEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    std::string b = {static_cast<char>(u16Device), static_cast<char>(u16Device >> 8), static_cast<char>(u16Type),
                     static_cast<char>(u16Type >> 8), static_cast<char>(u16Mode), static_cast<char>(u16Mode >> 8)};
    b.resize(28, '\0');
    return b;
}

/* The battery-test log: head {valid 1, count, order of each slot}, then the records. */
inline std::string BattLog()
{
    std::string head = Le32(1) + Le32(2);
    head += std::string({2, 1});
    head.resize(44, '\0');
    std::string older(136, '\0');
    older[0] = 2;
    std::string rec(136, '\0');
    rec[0] = 1;    /* order */
    rec[1] = 3;    /* test type */
    rec[4] = 6;    /* stop reason */
    std::string start = Le32(1456828200u);   /* 2016-03-01 10:30:00 */
    std::string end = Le32(1456835400u);     /* 2016-03-01 12:30:00 */
    rec.replace(8, 4, start);
    rec.replace(12, 4, end);
    rec.replace(24, 4, std::string("\x00\x00\x56\x42", 4));   /* 53.5 */
    return head + older + rec;
}

struct Reply {
    bool answered = false;
    std::string head;   /* VER ADR CID1 RTN */
    std::string info;   /* capital hex, a blank "__" */
    size_t Bytes() const { return info.size() / 2; }
};

class YdnUnitTest : public ::testing::Test {
protected:
    YdnUnitTest() : m_unit(1) {}
    void TearDown() override
    {
        if (m_pSim) {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_unit.Stop();
    }
    /* The unit with the simulator's YDN master and the devices given (on the simulator from the start). */
    void StartSite(const std::vector<std::string> &devices = {})
    {
        setenv("ZEV_TIME_SCALE", "1", 1);
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PortEntry(0xCC01, 5, 1) + std::string(112, '\0'));
        m_unit.WriteFile("/mnt/log/batt_test/batt_test_total.log", BattLog());
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        ASSERT_TRUE(m_pSim->Add("ydn-master@ttyS1:1,period=100,wait=2500", &error)) << error;
        for (const std::string &device : devices) {
            ASSERT_TRUE(m_pSim->Add(device, &error)) << error;
        }
        ASSERT_TRUE(m_pSim->Start(&error)) << error;
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kLimitMs)) << m_unit.RunLog();
        /* the server registers with the port after its start: ask until it answers */
        ASSERT_TRUE(zevtest::Eventually([&] { return Ask(0x21, 0x40, 0x4F, "").answered; }, kLimitMs, 1))
            << TraceTail() << m_unit.RunLog();
    }
    /* Sends one command (VER, CID1, CID2, INFO hex) in place of the master's next poll; the
     * unit's frame that followed it before the master's next frame, if any. */
    Reply Ask(u8 u8Ver, u8 u8Cid1, u8 u8Cid2, const std::string &info)
    {
        char sz[8];
        snprintf(sz, sizeof(sz), "0x%02X", u8Ver);
        EXPECT_TRUE(m_pSim->Set(kPlace, "ver", sz));
        snprintf(sz, sizeof(sz), "0x%02X", u8Cid1);
        EXPECT_TRUE(m_pSim->Set(kPlace, "cid1", sz));
        snprintf(sz, sizeof(sz), "%02X", u8Cid2);
        const size_t uFrom = m_pSim->TraceSize();
        std::string error;
        EXPECT_TRUE(m_pSim->Set(kPlace, "send", sz + info, &error)) << error;
        char szHead[16];
        snprintf(szHead, sizeof(szHead), "%02X01%02X%02X", u8Ver, u8Cid1, u8Cid2);
        const std::string sent = std::string(" CC01 D ydn ") + szHead + (info.empty() ? "" : " " + info);
        size_t uAt = 0;
        Reply r;
        if (!m_pSim->WaitTrace(sent, uFrom, 20000, &uAt)) {
            ADD_FAILURE() << "not sent: " << sent;
            return r;
        }
        /* the next frame on the line (the buses share the trace): the unit's answer, or the master's next poll */
        std::string line;
        (void)zevtest::Eventually(
            [&] {
                const std::vector<std::string> trace = m_pSim->Trace();
                for (size_t i = uAt + 1; i < trace.size(); i++) {
                    if (trace[i].find(" CC01 ") != std::string::npos) {
                        line = trace[i];
                        return true;
                    }
                }
                return false;
            },
            20000, 5);
        const std::string kU = " CC01 U ydn ";
        const size_t at = line.find(kU);
        if (at == std::string::npos) {
            return r;
        }
        r.answered = true;
        std::string rest = line.substr(at + kU.size());
        r.head = rest.substr(0, 8);
        r.info = (rest.size() > 9) ? rest.substr(9) : "";
        return r;
    }
    /* Every command's INFO length beside the fresh board's system, battery group and string and
     * uRects CAN rectifiers of the simulator, once the unit counts them. */
    void CheckLengths(size_t uRects)
    {
        struct Length {
            u8 cid1, cid2;
            const char *info;
            size_t base, perRect;
        } lengths[] = {
            {0x40, 0x41, "FF", 152, 0}, {0x40, 0x43, "FF", 17, 0}, {0x40, 0x44, "FF", 30, 0}, {0x40, 0x46, "", 21, 0},
            {0x41, 0x41, "", 6, 57},    {0x41, 0x44, "", 2, 20},   {0x41, 0xE1, "", 1, 21},   {0x42, 0x44, "FF", 156, 0},
            {0x42, 0x46, "", 217, 0},   {0xE1, 0x81, "", 1, 0},    {0xE1, 0xF7, "", 56, 0},   {0xE1, 0x90, "", 24, 0},
            {0x41, 0x43, "", 2, 20},
        };
        char szN[4];
        snprintf(szN, sizeof(szN), "%02X", static_cast<unsigned>(uRects));
        ASSERT_TRUE(zevtest::Eventually([&] { return Ask(0x21, 0x41, 0xE1, "").info.substr(0, 2) == szN; },
                                        kLimitMs, 100))
            << TraceTail();
        for (const Length &l : lengths) {
            SCOPED_TRACE(std::to_string(uRects) + " rectifiers, " + std::to_string(l.cid1) + "/" +
                         std::to_string(l.cid2));
            Reply r = Ask(0x21, l.cid1, l.cid2, l.info);
            ASSERT_TRUE(r.answered) << TraceTail();
            EXPECT_EQ("00", r.head.substr(6)) << r.info;
            EXPECT_EQ(l.base + l.perRect * uRects, r.Bytes()) << r.info;
        }
        /* DC analog: DATAFLAG, count, then 231 + 4 x the block's battery count */
        Reply dc = Ask(0x21, 0x42, 0x41, "FF");
        ASSERT_TRUE(dc.answered);
        ASSERT_GT(dc.info.size(), 22u) << dc.info;
        const size_t uBattNum = static_cast<size_t>(std::stoi(dc.info.substr(20, 2), nullptr, 16));
        EXPECT_LE(uBattNum, 6u);
        EXPECT_EQ(2 + 231 + 4 * uBattNum, dc.Bytes()) << dc.info;
    }
    std::string TraceTail() const
    {
        const std::vector<std::string> trace = m_pSim->Trace();
        std::string out;
        size_t uShown = 0;
        for (size_t i = trace.size(); i > 0 && uShown < 20; i--) {
            if (trace[i - 1].find(" CC01 ") != std::string::npos) {
                out = trace[i - 1] + "\n" + out;
                uShown++;
            }
        }
        return out;
    }
    zevtest::UnitRun m_unit;
    std::unique_ptr<devsim::Simulator> m_pSim;
};

}  // namespace ydntest

#endif
