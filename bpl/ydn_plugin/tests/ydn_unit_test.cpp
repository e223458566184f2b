/*
 * The YDN server end to end (ydn_unit_fixture.h). One unit start carries the
 * tables of frames: the common commands, the refusals, every command's INFO
 * length beside the fresh board's system, battery group and string with 0
 * and 1 CAN rectifiers of the simulator, the DATAFLAG sequence, sets with
 * their operation-log entry, set time read back with get time, and a
 * battery-test record from a planted log.
 */
#include <string>
#include <vector>

#include "ydn_unit_fixture.h"

namespace ydntest {
namespace {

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

    /* ---- lengths beside 0 and 1 CAN rectifiers (3 in ydn_rect_unit_test.cpp) ---- */
    ASSERT_NO_FATAL_FAILURE(CheckLengths(0));
    std::string error;
    ASSERT_TRUE(m_pSim->Add("can-rect@can0:1", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(CheckLengths(1));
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
}  // namespace ydntest
