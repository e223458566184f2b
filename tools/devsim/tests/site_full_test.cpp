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
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devsim.h"
#include "devsim_site.h"
#include "eventually.h"
#include "site_fixture.h"
#include "unit_runner.h"

namespace {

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


class SiteFull : public sitetest::SiteTest {
protected:
    SiteFull() : SiteTest(1, 120000) {}

    std::map<u16, std::set<u16>> Present(const std::map<u16, size_t> &want)
    {
        std::map<u16, std::set<u16>> got;
        for (const auto &w : want) {
            char szType[8];
            snprintf(szType, sizeof(szType), "%x", w.first);
            const std::vector<u16> ids = Ids(szType);
            got[w.first] = std::set<u16>(ids.begin(), ids.end());
        }
        return got;
    }

    /* The run log lines of removed instances ("...]:Del..."), both halves of a full log. */
    std::set<std::string> Removals() const
    {
        std::set<std::string> out;
        std::istringstream in(WholeRunLog());
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("]:Del") != std::string::npos) {
                out.insert(line);
            }
        }
        return out;
    }
};

TEST_F(SiteFull, EveryDeviceBecomesEquipmentAndStays)
{
    LayOut(sitetest::SitePath("full"));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<u16, size_t> want = ExpectedOf(m_site);
    size_t uTotal = 0;
    for (const auto &w : want) {
        uTotal += w.second;
    }
    ASSERT_GE(uTotal, 70u) << "about 80 instances with the unit's own";
    StartUnit();
    ASSERT_FALSE(HasFatalFailure());
    const auto started = std::chrono::steady_clock::now();   /* board time: the unit runs at scale 1 */
    StartDevices();
    ASSERT_FALSE(HasFatalFailure());
    GiveSettings();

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
