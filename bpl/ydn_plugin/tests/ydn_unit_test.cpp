/*
 * The YDN server end to end: sitectl on a fresh board with YDN chosen by
 * hand for CC01, and the device simulator's YDN master (ydn-master, in this
 * process, its own codec) on the peer end of ttyS1 at address 1. One unit
 * start carries the tables of frames: the common commands, the refusals,
 * every command's INFO length beside the fresh board's system, battery
 * group and string with 0, 1 and 3 CAN rectifiers of the simulator, the
 * DATAFLAG sequence, sets with their operation-log entry, set time read back
 * with get time, and a battery-test record from a planted log. The line's
 * answer windows are host time, so the unit runs at time scale 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "devsim.h"
#include "eventually.h"
#include "qta_types.h"
#include "unit_runner.h"

namespace {

constexpr int kLimitMs = 90000;
const char *const kPlace = "ttyS1:1";

std::string Le32(u32 u)
{
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

/* An entry of the port manager's settings file: device, type (5 YDN), mode 1 (by hand). */
std::string PortEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    std::string b = {static_cast<char>(u16Device), static_cast<char>(u16Device >> 8), static_cast<char>(u16Type),
                     static_cast<char>(u16Type >> 8), static_cast<char>(u16Mode), static_cast<char>(u16Mode >> 8)};
    b.resize(28, '\0');
    return b;
}

/* The battery-test log: head {valid 1, count, order of each slot}, then the records. */
std::string BattLog()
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
    void StartSite()
    {
        setenv("ZEV_TIME_SCALE", "1", 1);
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PortEntry(0xCC01, 5, 1) + std::string(112, '\0'));
        m_unit.WriteFile("/mnt/log/batt_test/batt_test_total.log", BattLog());
        ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
        m_pSim.reset(new devsim::Simulator(m_unit.HostPath("/sim/devsim.trace")));
        std::string error;
        ASSERT_TRUE(m_pSim->Add("ydn-master@ttyS1:1,period=100,wait=2500", &error)) << error;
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

TEST_F(YdnUnitTest, CommandsOnTheLine)
{
    StartSite();
    /* ---- common commands and refusals ---- */
    struct Common {
        const char *what;
        u8 ver, cid1, cid2;
        const char *info;
        const char *head;   /* nullptr: no answer */
        const char *answer;
    } commons[] = {
        {"maker", 0x21, 0x40, 0x51, "", "21014000",
         "5A4556333154000000000201544F4C5641520000000000000000000000000000"},
        {"0x4F with VER 0x10", 0x10, 0x40, 0x4F, "", "21014000", ""},
        {"0x50 with VER 0x20", 0x20, 0x41, 0x50, "", "20014100", ""},
        {"0x4F with CID1 0xE1", 0x21, 0xE1, 0x4F, "", nullptr, ""},
        {"VER 0x22: RTN 1", 0x22, 0x42, 0x41, "FF", "22014201", ""},
        {"not in the table: RTN 4", 0x21, 0x40, 0x42, "", "21014004", ""},
        {"INFO length: RTN 6", 0x21, 0x42, 0x41, "", "21014206", ""},
        {"set time with 6 bytes: RTN 6", 0x21, 0x40, 0x4E, "07E805060708", "21014006", ""},
        {"0x42/0x48 with the command type alone: RTN 6", 0x21, 0x42, 0x48, "C3", "21014206", ""},
        {"0xE1/0x97 order 0: RTN 6", 0x21, 0xE1, 0x97, "00", "2101E106", ""},
        {"0xE1/0x97 order 37: RTN 6", 0x21, 0xE1, 0x97, "25", "2101E106", ""},
    };
    for (const Common &c : commons) {
        SCOPED_TRACE(c.what);
        Reply r = Ask(c.ver, c.cid1, c.cid2, c.info);
        if (c.head == nullptr) {
            EXPECT_FALSE(r.answered) << r.head;
            continue;
        }
        ASSERT_TRUE(r.answered) << TraceTail();
        EXPECT_EQ(c.head, r.head);
        EXPECT_EQ(c.answer, r.info);
    }
    /* the maker answer as it went on the line */
    devsim::YdnFrame maker;
    maker.ver = 0x21;
    maker.adr = 1;
    maker.cid1 = 0x40;
    maker.cid2 = 0;
    for (const char *p = commons[0].answer; p[0] != '\0' && p[1] != '\0'; p += 2) {
        maker.info.push_back(static_cast<u8>(std::stoi(std::string(p, 2), nullptr, 16)));
    }
    const std::string frame = devsim::YdnEncode(maker);
    EXPECT_EQ("F110\r", frame.substr(frame.size() - 5));

    /* two frames in one write (one drain of the port): both answered, in their order */
    {
        EXPECT_TRUE(m_pSim->Set(kPlace, "ver", "0x21"));
        EXPECT_TRUE(m_pSim->Set(kPlace, "cid1", "0x40"));
        const size_t uFrom = m_pSim->TraceSize();
        std::string error;
        ASSERT_TRUE(m_pSim->Set(kPlace, "burst", "4F+51", &error)) << error;
        size_t uSecond = 0;
        ASSERT_TRUE(m_pSim->WaitTrace(" CC01 D ydn 21014051", uFrom, 20000, &uSecond)) << TraceTail();
        ASSERT_TRUE(m_pSim->Trace()[uSecond - 1].find(" CC01 D ydn 2101404F") != std::string::npos)
            << "sent together" << TraceTail();
        std::vector<std::string> answers;
        EXPECT_TRUE(zevtest::Eventually(
            [&] {
                answers.clear();
                const std::vector<std::string> trace = m_pSim->Trace();
                for (size_t i = uSecond + 1; i < trace.size() && answers.size() < 2; i++) {
                    if (trace[i].find(" CC01 ") != std::string::npos) {
                        answers.push_back(trace[i]);
                    }
                }
                return answers.size() == 2;
            },
            20000, 5))
            << TraceTail();
        ASSERT_EQ(2u, answers.size()) << TraceTail();
        EXPECT_EQ(answers[0].size() - std::string(" CC01 U ydn 21014000").size(), answers[0].find(" CC01 U ydn 21014000"))
            << answers[0] << ": the version answer first, without INFO";
        EXPECT_NE(std::string::npos, answers[1].find(std::string(" CC01 U ydn 21014000 ") + commons[0].answer))
            << answers[1] << ": then the maker answer";
    }

    /* ---- DATAFLAG of the fresh unit ---- */
    Reply first = Ask(0x21, 0x40, 0x43, "FF");
    ASSERT_TRUE(first.answered);
    EXPECT_EQ("1101000D81" + std::string(24, '_'), first.info) << "both bits at start, one system instance";
    Reply second = Ask(0x21, 0x40, 0x43, "FF");
    EXPECT_EQ("01", second.info.substr(0, 2)) << "the switch bit of group 1 cleared";

    /* ---- lengths with the fresh board's equipment and 0, 1, 3 rectifiers ---- */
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
    const char *const kRects[] = {"can-rect@can0:1", "can-rect@can0:2", "can-rect@can0:3"};
    size_t uRects = 0;
    for (size_t uWant : {size_t(0), size_t(1), size_t(3)}) {
        for (; uRects < uWant; uRects++) {
            std::string error;
            ASSERT_TRUE(m_pSim->Add(kRects[uRects], &error)) << error;
        }
        char szN[4];
        snprintf(szN, sizeof(szN), "%02X", static_cast<unsigned>(uWant));
        ASSERT_TRUE(zevtest::Eventually([&] { return Ask(0x21, 0x41, 0xE1, "").info.substr(0, 2) == szN; },
                                        kLimitMs, 100))
            << TraceTail();
        for (const Length &l : lengths) {
            SCOPED_TRACE(std::to_string(uWant) + " rectifiers, " + std::to_string(l.cid1) + "/" +
                         std::to_string(l.cid2));
            Reply r = Ask(0x21, l.cid1, l.cid2, l.info);
            ASSERT_TRUE(r.answered) << TraceTail();
            EXPECT_EQ("00", r.head.substr(6)) << r.info;
            EXPECT_EQ(l.base + l.perRect * uWant, r.Bytes()) << r.info;
        }
        /* DC analog: DATAFLAG, count, then 231 + 4 x the block's battery count */
        Reply dc = Ask(0x21, 0x42, 0x41, "FF");
        ASSERT_TRUE(dc.answered);
        ASSERT_GT(dc.info.size(), 22u) << dc.info;
        const size_t uBattNum = static_cast<size_t>(std::stoi(dc.info.substr(20, 2), nullptr, 16));
        EXPECT_LE(uBattNum, 6u);
        EXPECT_EQ(2 + 231 + 4 * uBattNum, dc.Bytes()) << dc.info;
    }
    /* an instance byte beyond the one system: RTN 6 */
    EXPECT_EQ("21014006", Ask(0x21, 0x40, 0x41, "02").head);

    /* ---- sets reach the equipment manager, each in the operation log as YDN ---- */
    Reply set = Ask(0x21, 0xE1, 0x80, "E1");
    ASSERT_TRUE(set.answered);
    EXPECT_EQ("2101E100", set.head);
    EXPECT_EQ("E1", Ask(0x21, 0xE1, 0x81, "").info) << "read back";
    EXPECT_EQ("2101E100", Ask(0x21, 0xE1, 0x80, "E0").head);
    EXPECT_EQ("E0", Ask(0x21, 0xE1, 0x81, "").info);
    EXPECT_TRUE(m_unit.WaitForFile("/mnt/log/usrmg_user_c02_log.ivra", "YDN", kLimitMs));

    /* ---- set time, then get time reads it ---- */
    Reply setTime = Ask(0x20, 0x40, 0x4E, "07EE0102030405");
    ASSERT_TRUE(setTime.answered);
    EXPECT_EQ("20014000", setTime.head);
    Reply now = Ask(0x21, 0x40, 0x4D, "");
    ASSERT_EQ(14u, now.info.size());
    EXPECT_EQ("07EE01020304", now.info.substr(0, 12)) << now.info;

    /* ---- the battery-test record of order 1 from the planted log ---- */
    Reply rec = Ask(0x21, 0xE1, 0x97, "01");
    ASSERT_TRUE(rec.answered) << TraceTail();
    EXPECT_EQ("2101E100", rec.head);
    EXPECT_EQ("01" "1003010A1E" "1003010C1E" "03" "06" "00005642" "00000000" "00000000" "00000000", rec.info);
    EXPECT_EQ("2101E106", Ask(0x21, 0xE1, 0x97, "05").head) << "no record of that order";
}

}  // namespace
