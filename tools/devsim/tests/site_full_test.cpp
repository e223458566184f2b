/*
 * The full site end to end: sitectl on a fresh board at time scale 1 (the
 * serial lines' answer windows are host time) beside the site's simulated
 * devices (the devsim program with --site), a Modbus slave with the site's
 * map on COM5 and the site's settings given through the debugging console.
 * Every device of the site becomes an equipment instance of its type, with
 * the groups of its kind, and the unit holds them through the factories'
 * later searches, rescans and polls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "devsim.h"
#include "devsim_unit.h"
#include "devsim_site.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace {

using zevtest::ModbusSlave;

constexpr int kFindLimitMs = 20 * 60 * 1000;   /* the slowest discovery (cell detectors) takes minutes */
constexpr int kHoldSeconds = 90;                /* beyond the CAN rectifiers' search of every minute */
constexpr int kSettledSeconds = 330;            /* beyond the battery group's first battery-type detection (300 s) */

/* Equipment types of the devices and their groups. */
constexpr u16 kPsu = 0x8002, kPsuGroup = 0x8003, kAirCon = 0x8009, kAcMeter = 0x800A, kDcMeter = 0x8010,
              kSsuSummary = 0x8011, kSsu = 0x8012, kDetector = 0x8014, kAcbGroup = 0x8018, kAcb = 0x8019,
              kTcux = 0x8022, kTcuc = 0x8023, kLeadAcidString = 0x8005;

/* The Modbus addresses of COM5 and the type of the equipment that answers there. */
struct ModbusRange {
    unsigned uFirst;
    unsigned uLast;
    u16 u16Type;
};
const ModbusRange kModbusTypes[] = {
    {1, 1, kAcMeter}, {20, 20, kDcMeter}, {21, 30, kAirCon}, {31, 32, kTcux},
    {36, 37, kTcuc},  {53, 56, kTcuc},    {112, 116, kDetector},
};

/* The instances a site's devices give: one per device, a group per kind. */
std::map<u16, size_t> ExpectedOf(const devsim::Site &site)
{
    std::map<u16, size_t> want;
    const std::map<std::string, u16> kKinds = {
        {"can-rect", kPsu}, {"msp-rect", kPsu}, {"can-liboard", kAcb}, {"can-ssu", kSsu}};
    for (const std::string &text : site.devices) {
        devsim::DeviceDesc desc;
        if (devsim::ParseDevice(text, &desc, nullptr) && kKinds.count(desc.kind) != 0) {
            ++want[kKinds.at(desc.kind)];
        }
    }
    want[kPsuGroup] = 1;
    want[kLeadAcidString] = 0;   /* the battery type stays lithium: no lead-acid string appears */
    if (want.count(kAcb) != 0) {
        want[kAcbGroup] = 1;
    }
    if (want.count(kSsu) != 0) {
        want[kSsuSummary] = 1;
    }
    for (const auto &unit : site.modbus.at("ttyS5")) {
        for (const ModbusRange &r : kModbusTypes) {
            if (unit.first >= r.uFirst && unit.first <= r.uLast) {
                ++want[r.u16Type];
            }
        }
    }
    return want;
}

using zevtest::Slurp;

class SiteFull : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_pidSim > 0) {
            (void)kill(m_pidSim, SIGTERM);
            (void)zevtest::WaitChild(m_pidSim, 10000);
        }
        m_slave.Stop();
        m_unit.Stop();
    }

    /* The equipment ids of a type, by the debugging console's list. */
    std::set<u16> IdsOf(u16 u16Type)
    {
        char szType[8];
        snprintf(szType, sizeof(szType), "%x", u16Type);
        const std::string out = m_unit.Answer({"i", szType});
        std::set<u16> ids;
        const size_t at = out.find("Equip Id List :");
        if (at == std::string::npos) {
            return ids;
        }
        std::istringstream in(out.substr(at + 15, out.find('\n', at) - at - 15));
        std::string word;
        while (in >> word) {
            ids.insert(static_cast<u16>(std::stoul(word, nullptr, 16)));
        }
        return ids;
    }

    std::map<u16, std::set<u16>> Present(const std::map<u16, size_t> &want)
    {
        std::map<u16, std::set<u16>> got;
        for (const auto &w : want) {
            got[w.first] = IdsOf(w.first);
        }
        return got;
    }

    /* The run log lines of removed instances ("...]:Del..."), both halves of a full log. */
    std::set<std::string> Removals() const
    {
        std::set<std::string> out;
        for (const char *pszFile : {"/mnt/sub_bin/sys_log/run_log_back.log", "/mnt/sub_bin/sys_log/run_log.log"}) {
            std::istringstream in(Slurp(m_unit.HostPath(pszFile)));
            std::string line;
            while (std::getline(in, line)) {
                if (line.find("]:Del") != std::string::npos) {
                    out.insert(line);
                }
            }
        }
        return out;
    }

    zevtest::UnitRun m_unit{1};
    ModbusSlave m_slave;
    pid_t m_pidSim = -1;
};

TEST_F(SiteFull, EveryDeviceBecomesEquipmentAndStays)
{
    const std::string file = std::string(ZEV_SITES_DIR) + "/full";
    devsim::Site site;
    std::string error;
    ASSERT_TRUE(devsim::LoadSite(file, &site, &error)) << error;
    const std::map<u16, size_t> want = ExpectedOf(site);
    size_t uTotal = 0;
    for (const auto &w : want) {
        uTotal += w.second;
    }
    ASSERT_GE(uTotal, 70u) << "about 80 instances with the unit's own";

    std::string output;
    ASSERT_EQ(0, m_unit.RunProgram({"devsim", "--board", m_unit.Root(), "--site", file, "--lay-out"}, &output))
        << output;
    ASSERT_TRUE(m_unit.Start());
    const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
    m_pidSim = zevtest::SpawnChild(tool, {tool, "--board", m_unit.Root(), "--site", file, "--trace",
                                          m_unit.HostPath("/sim/devsim.trace")},
                                   {"ZEV_TIME_SCALE=1"});
    ASSERT_GT(m_pidSim, 0);
    ModbusSlave::RegMap regs;
    for (const auto &unit : site.modbus.at("ttyS5")) {
        regs[unit.first] = std::map<std::uint16_t, std::uint16_t>(unit.second.begin(), unit.second.end());
    }
    ASSERT_TRUE(m_slave.Start(m_unit.HostPath("/sim/tty/ttyS5"), regs));
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 120000)) << m_unit.RunLog();
    const auto started = std::chrono::steady_clock::now();   /* board time: the unit runs at scale 1 */
    for (const std::string &setting : site.settings) {
        EXPECT_TRUE(zevtest::Eventually(
            [&] { return m_unit.Answer({"a", setting}).find("Set Sig Val OK!") != std::string::npos; }, 120000, 200))
            << setting;
    }

    /* every device found: each type holds its number of instances */
    std::map<u16, std::set<u16>> found;
    const bool bAll = zevtest::Eventually(
        [&] {
            found = Present(want);
            for (const auto &w : want) {
                if (found[w.first].size() != w.second) {
                    return false;
                }
            }
            return true;
        },
        kFindLimitMs, 5000);
    for (const auto &w : want) {
        EXPECT_EQ(w.second, found[w.first].size()) << "type " << std::hex << w.first;
    }
    ASSERT_TRUE(bAll);
    const std::set<std::string> before = Removals();

    /* held: after the factories' next searches and the group's battery-type detection the same instances,
     * none removed meanwhile, the rectifiers talking */
    std::this_thread::sleep_for(std::chrono::seconds(kHoldSeconds));
    std::this_thread::sleep_until(started + std::chrono::seconds(kSettledSeconds));
    EXPECT_EQ(found, Present(want));
    for (const std::string &line : Removals()) {
        EXPECT_EQ(1u, before.count(line)) << "removed while held: " << line;
    }
    for (u16 u16Id : found[kPsu]) {
        char szWhat[32];
        snprintf(szWhat, sizeof(szWhat), "8002,%x,1017", u16Id);
        EXPECT_NE(std::string::npos, m_unit.Answer({"v", szWhat}).find("[Result] : 1\n"))
            << "rectifier " << std::hex << u16Id << " in normal communication";
    }
}

}  // namespace
