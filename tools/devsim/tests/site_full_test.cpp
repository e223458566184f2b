/*
 * The full site end to end: sitectl on a fresh board at time scale 20, as
 * the other whole sites run, given the site's settings through the debugging
 * console, beside the site's simulated devices (the devsim program with
 * --site) and a Modbus slave with the site's map on COM5. Every device of the
 * site becomes an equipment instance of its type, with the groups of its
 * kind, and the unit holds them through the factories' later searches,
 * rescans and polls and past the battery group's first battery-type
 * detection.
 *
 * The site is set up as an installer does it: a fresh unit starts with
 * lead-acid batteries and makes their battery group and the string of its
 * one fuse; the string is disconnected, so the factory removes it and its
 * slot of the 80 instances is the devices' again; then the site's settings
 * make the batteries lithium. The battery factory makes the group only while
 * the type is lead-acid, and the string after the group's first run, so
 * settings given at some moment of the start raced both: each step waits
 * for the one before.
 *
 * Every wait is on an event: the instances as the console lists them, and
 * for the hold the DC ammeter's frames on the Modbus line: its clock writes,
 * at most one in every 3000 of its runs (300 s; a write the busy line drops
 * is not seen), and its channel reads, at most one in every 26 runs (its
 * block queries' pacing), which after a write come from later runs than the
 * write's. Every instance runs at most once in each 100 ms of board time and
 * every instance that exists runs in the same steps, so the frames seen
 * give each instance a least number of runs, however far a busy machine
 * lets the runs fall behind board time: the hold lasts until the battery
 * group has run 3000 times (its first battery-type detection) and every
 * instance and factory 900 times since all were found (beyond the CAN
 * rectifiers' search of every minute). The group's runs count from the
 * lead-acid start's look that found it, before any device answered and so
 * before the ammeter was made: the ammeter's runs alone bound them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board_banks.h"
#include "devsim.h"
#include "devsim_site.h"
#include "eventually.h"
#include "site_fixture.h"
#include "unit_runner.h"

namespace {

/* Board time 20 times host time: the rectifiers on COM2 and the Modbus units on COM5 are still
 * polled every few host ms, which a busy shared machine keeps. */
constexpr unsigned kScale = 20;
constexpr int kFindLimitMs = 20 * 60 * 1000 / kScale * 5;   /* 20 board minutes, five times over */
constexpr int kHoldLimitMs = 3 * 300 * 1000 / kScale * 10;  /* three clock periods, ten times over */
constexpr int kPollMs = 1000;
constexpr int kAttempts = 3;
constexpr int kStartLimitMs = 120000;   /* each step of the lead-acid start: a few board seconds */
constexpr int kStartPollMs = 200;
constexpr int kTalkLimitMs = 5 * 60 * 1000 / kScale * 5;   /* five board minutes, five times over */

/* The DC ammeter's unit on COM5 and its clock write (write multiple registers), once in 3000 runs. */
constexpr std::uint8_t kDcAmmeterUnit = 20;
constexpr std::uint8_t kWriteMultiple = 16;
constexpr double kClockRuns = 3000;
/* Its block queries (read holding registers): the interval counter counts up once a run and a query goes
 * when it exceeds 25, so two queries are at least 26 runs apart. Only its channel blocks are counted: the
 * factories probe unit 20 at 0x000 and 0x100 (the version block's register) and nowhere else. */
constexpr std::uint8_t kReadHolding = 3;
constexpr double kQueryRuns = 26;
constexpr std::uint16_t kChannelRegs[] = {0x1000, 0x2000, 0x3000, 0x4000};
constexpr double kRunsPerBoardSecond = 10;     /* an instance's run every 100 ms at most */
constexpr double kDetectionRuns = 3000;        /* the battery group's first battery-type detection */
constexpr double kSearchRuns = 900;            /* 90 s: beyond the CAN rectifiers' search of every minute */

/* Equipment types of the devices and their groups. */
constexpr u16 kPsu = 0x8002, kPsuGroup = 0x8003, kAirCon = 0x8009, kAcMeter = 0x800A, kDcMeter = 0x8010,
              kSsuSummary = 0x8011, kSsu = 0x8012, kDetector = 0x8014, kAcbGroup = 0x8018, kAcb = 0x8019,
              kTcux = 0x8022, kTcuc = 0x8023, kBattGroup = 0x8004, kLeadAcidString = 0x8005;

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
    want[kBattGroup] = 1;        /* whose battery-type detection the hold outlasts */
    want[kLeadAcidString] = 0;   /* the lead-acid start's string, disconnected before the type changed */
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

/* The DC ammeter's runs by the last of the frames, at least: 3000 for each clock write, and after the last
 * write 26 from each channel read to the next (a query the port sends after the write was queued in a later
 * run than the write's); before any write 26 from each channel read to the next. Lost or unseen frames only
 * make it less. */
double AmmeterRunsAtLeast(const std::vector<zevtest::ModbusSlave::Frame> &frames, size_t *puWrites)
{
    size_t uWrites = 0;
    size_t uReadsAfter = 0;   /* channel reads since the last write, or since the start before any */
    for (const zevtest::ModbusSlave::Frame &f : frames) {
        if (f.size() < 4 || f[0] != kDcAmmeterUnit) {
            continue;
        }
        if (f[1] == kWriteMultiple) {
            ++uWrites;
            uReadsAfter = 0;
        } else if (f[1] == kReadHolding &&
                   std::count(std::begin(kChannelRegs), std::end(kChannelRegs), (f[2] << 8) | f[3]) != 0) {
            ++uReadsAfter;
        }
    }
    *puWrites = uWrites;
    const double dByReads = (uReadsAfter > 1) ? static_cast<double>(uReadsAfter - 1) * kQueryRuns : 0.0;
    return static_cast<double>(uWrites) * kClockRuns + dByReads;
}


class SiteFull : public sitetest::SiteTest {
protected:
    SiteFull() : SiteTest(kScale, 120000) {}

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

    /* Everything stopped and the board as a first start finds it: only the software bank kept. */
    void FreshBoard()
    {
        TearDown();
        m_slave.Clear();
        namespace fs = std::filesystem;
        const fs::path root(m_unit.Root());
        std::error_code ec;
        for (const fs::directory_entry &e : fs::directory_iterator(root, ec)) {
            if (e.path().filename() != "mnt" && e.path().filename() != "sim") {
                fs::remove_all(e.path(), ec);
            }
        }
        /* the software banks stay: the folders under /mnt that hold them */
        const auto inBank = [&root](const fs::path &path) {
            for (const char *pszBank : {BRD_BANK0_DIR, BRD_BANK1_DIR}) {
                const std::string bank = root.string() + pszBank;
                if (bank.compare(0, path.string().size() + 1, path.string() + "/") == 0) {
                    return true;
                }
            }
            return false;
        };
        for (const char *pszKept : {"mnt", "sim"}) {
            for (const fs::directory_entry &e : fs::directory_iterator(root / pszKept, ec)) {
                if (!inBank(e.path())) {
                    fs::remove_all(e.path(), ec);
                }
            }
        }
        m_unit.WriteFile(BRD_BANK_DESCRIPTOR, BRD_FRESH_BANK_DESCRIPTOR);
        ASSERT_TRUE(fs::exists(root.string() + BRD_BANK0_ROOT BRD_BANK_PROGRAM));
    }

    /* The fresh unit's battery group and the string of its one fuse, made while the type is lead-acid; the
     * string disconnected and removed. *pdGroupAbsent: the board time (of board()) of a look that found no
     * group yet, before which the group was not made; *pdGroupSeen: a board time by which the group
     * *pu16Group was made. */
    void LeadAcidStart(const std::function<double()> &board, double *pdGroupAbsent, double *pdGroupSeen,
                       u16 *pu16Group)
    {
        std::map<u16, std::set<u16>> made;
        ASSERT_TRUE(zevtest::Eventually(
            [&] {
                const double dAsked = board();
                made = Present({{kBattGroup, 0}, {kLeadAcidString, 0}});
                if (made[kBattGroup].empty()) {
                    *pdGroupAbsent = dAsked;
                }
                return made[kBattGroup].size() == 1 && made[kLeadAcidString].size() == 1;
            },
            kStartLimitMs, kStartPollMs))
            << made[kBattGroup].size() << " battery groups and " << made[kLeadAcidString].size() << " strings";
        *pdGroupSeen = board();
        *pu16Group = *made[kBattGroup].begin();
        char szSet[32];
        snprintf(szSet, sizeof(szSet), "%x,%x,20d0,0,0", kBattGroup, *made[kBattGroup].begin());
        ASSERT_TRUE(zevtest::Eventually(
            [&] { return m_unit.Answer({"a", szSet}).find("Set Sig Val OK!") != std::string::npos; }, kStartLimitMs,
            kStartPollMs))
            << szSet;
        ASSERT_TRUE(zevtest::Eventually([&] { return Present({{kLeadAcidString, 0}})[kLeadAcidString].empty(); },
                                        kStartLimitMs, kStartPollMs))
            << "the disconnected string removed";
    }

    /* The run log's lines that hold any of the marks, in order, both halves of a full log. */
    std::vector<std::string> LinesWith(std::initializer_list<const char *> marks) const
    {
        std::vector<std::string> out;
        std::istringstream in(WholeRunLog());
        std::string line;
        while (std::getline(in, line)) {
            for (const char *pszMark : marks) {
                if (line.find(pszMark) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }

    /* The run log lines of removed instances ("...]:Del..."). */
    std::set<std::string> Removals() const
    {
        const std::vector<std::string> lines = LinesWith({"]:Del"});
        return std::set<std::string>(lines.begin(), lines.end());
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
    /* the unit's lead-acid start, the site's settings and the devices. A starved machine may give the settings
     * only after the battery group has made its first battery-type detection with the detection still on: such a
     * start is not judged, the site is laid out afresh and started again */
    auto tpStart = std::chrono::steady_clock::now();
    const std::function<double()> board = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - tpStart).count() * kScale;
    };
    bool bInTime = false;
    double dGroupMade = 0;   /* the board time by which the lead-acid start saw the battery group */
    u16 u16Group = 0;        /* that group, later the one whose runs are counted */
    size_t uWritesAtMade = 0;   /* the DC ammeter's clock writes seen then */
    double dGiven = 0;          /* the settings given, right before the devices start: none answered before */
    for (int iAttempt = 1; iAttempt <= kAttempts && !bInTime; ++iAttempt) {
        if (iAttempt > 1) {
            ASSERT_NO_FATAL_FAILURE(FreshBoard());
            LayOut(sitetest::SitePath("full"));
            ASSERT_FALSE(HasFatalFailure());
        }
        tpStart = std::chrono::steady_clock::now();   /* board seconds since the unit started, at least */
        StartUnit();
        ASSERT_FALSE(HasFatalFailure());
        double dGroupAbsent = 0;   /* the group made after this board time */
        ASSERT_NO_FATAL_FAILURE(LeadAcidStart(board, &dGroupAbsent, &dGroupMade, &u16Group));
        uWritesAtMade = m_slave.Count(kDcAmmeterUnit, kWriteMultiple);
        GiveSettings();
        dGiven = board();
        StartDevices();
        ASSERT_FALSE(HasFatalFailure());
        bInTime = (dGiven - dGroupAbsent) * kRunsPerBoardSecond + 1 < kDetectionRuns;
        if (!bInTime) {
            std::cout << "attempt " << iAttempt << ": the settings came " << dGiven - dGroupAbsent
                      << " board s after the battery group was made, at most; not judged\n";
        }
    }
    ASSERT_TRUE(bInTime) << "every attempt gave the settings too late (the machine starved)";

    /* every device found: each type holds its number of instances */
    std::map<u16, std::set<u16>> found;
    double dAmmeterAbsent = dGiven;   /* board time before which the DC ammeter was not made */
    /* board time by which the battery group was made, and the DC ammeter's clock writes seen then: the lead-acid
     * start's, before the devices and so before the ammeter; a group made anew since (another id, or none) is
     * seen by this walk */
    double dGroupSeen = dGroupMade;
    size_t uWritesAtGroup = uWritesAtMade;
    const bool bAll = zevtest::Eventually(
        [&] {
            const double dAsked = board();
            found = Present(want);
            if (found[kDcMeter].empty()) {
                dAmmeterAbsent = dAsked;
            }
            if (found[kBattGroup] != std::set<u16>{u16Group}) {
                dGroupSeen = -1;
            }
            if (dGroupSeen < 0 && found[kBattGroup].size() == 1) {
                dGroupSeen = board();
                uWritesAtGroup = m_slave.Count(kDcAmmeterUnit, kWriteMultiple);
                u16Group = *found[kBattGroup].begin();
            }
            for (const auto &w : want) {
                if (found[w.first].size() != w.second) {
                    return false;
                }
            }
            return true;
        },
        kFindLimitMs, kPollMs);
    for (const auto &w : want) {
        EXPECT_EQ(w.second, found[w.first].size()) << "type " << std::hex << w.first;
    }
    if (!bAll) {
        /* the last lines of the run log, for what kept an instance from being made */
        ASSERT_TRUE(bAll) << zevtest::LogTail(WholeRunLog());
    }
    const std::set<std::string> before = Removals();
    const double dFound = board();
    const size_t uWritesAtFound = m_slave.Count(kDcAmmeterUnit, kWriteMultiple);

    /* held (the same instances, none removed meanwhile, the rectifiers talking) for the runs of the battery
     * group's first detection and of the searches after all were found. The runs since a moment are at least
     * those of the DC ammeter now (its frames) less the most it can have made by then; and at least 3000 for
     * each write seen after it but the first, as the writes come at most once in 3000 runs. The first bound
     * ends the hold soon on a unit that keeps up with board time, and with the channel reads after a write
     * on one that falls behind it, whose first write comes when the most it can have made by the moment
     * overshoots its runs; the second on one that falls far behind (by thousands of runs) */
    auto ammeterRunsBy = [&](double dBoard) {
        return (dBoard <= dAmmeterAbsent) ? 0.0 : (dBoard - dAmmeterAbsent) * kRunsPerBoardSecond + 1;
    };
    auto runsSince = [&](double dBoard, size_t uWritesThen, size_t uWritesNow, double dRunsNow) {
        const double dByClock = dRunsNow - ammeterRunsBy(dBoard);
        const double dByWrites =
            (uWritesNow > uWritesThen + 1) ? static_cast<double>(uWritesNow - uWritesThen - 1) * kClockRuns : 0.0;
        return std::max(dByClock, dByWrites);
    };
    size_t uWrites = 0;
    double dRuns = 0;
    const bool bHeld = zevtest::Eventually(
        [&] {
            dRuns = AmmeterRunsAtLeast(m_slave.Frames(), &uWrites);
            return runsSince(dGroupSeen, uWritesAtGroup, uWrites, dRuns) >= kDetectionRuns &&
                   runsSince(dFound, uWritesAtFound, uWrites, dRuns) >= kSearchRuns;
        },
        kHoldLimitMs, kPollMs);
    std::cout << "all found at " << dFound << " board s, held until " << board() << " (" << uWrites
              << " clock writes, the DC ammeter's runs at least " << dRuns << ")\n";
    EXPECT_TRUE(bHeld) << uWrites << " clock writes of the DC ammeter (made after " << dAmmeterAbsent
                       << " board s), the group seen at " << dGroupSeen << " (" << uWritesAtGroup
                       << " writes then), all found at " << dFound << " (" << uWritesAtFound << " writes then)";
    EXPECT_EQ(found, Present(want));
    EXPECT_NE(std::string::npos, m_unit.Answer({"v", "8001,1,2022"}).find("[Result] : 6\n"))
        << "the battery type stays lithium";
    for (const std::string &line : Removals()) {
        EXPECT_EQ(1u, before.count(line)) << "removed while held: " << line;
    }
    /* every rectifier in normal communication: a starved machine may let a poll go unanswered for a while, a
     * rectifier lost stays so */
    std::map<u16, std::string> silent;   /* by equipment id, the console's answer */
    const bool bTalking = zevtest::Eventually(
        [&] {
            silent.clear();
            for (u16 u16Id : found[kPsu]) {
                char szWhat[32];
                snprintf(szWhat, sizeof(szWhat), "8002,%x,1017", u16Id);
                const std::string answer = m_unit.Answer({"v", szWhat});
                if (answer.find("[Result] : 1\n") == std::string::npos) {
                    silent[u16Id] = answer;
                }
            }
            return silent.empty();
        },
        kTalkLimitMs, kPollMs);
    if (!bTalking) {
        /* each silent rectifier's answer and bus address, and the run log's lines of losses, syncs and makings */
        std::ostringstream why;
        for (const auto &s : silent) {
            char szWhat[32];
            snprintf(szWhat, sizeof(szWhat), "8002,%x,101e", s.first);
            why << std::hex << s.first << std::dec << ": communication " << s.second << "  bus address "
                << m_unit.Answer({"v", szWhat});
        }
        for (const std::string &line : LinesWith({"CommFail", "]:sync ", "Create Psu", "Update Psu", "]:Del"})) {
            why << line << "\n";
        }
        ADD_FAILURE() << silent.size() << " rectifiers not in normal communication\n" << why.str();
    }
}

}  // namespace
