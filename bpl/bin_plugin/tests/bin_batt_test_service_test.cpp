/*
 * The battery-test service: the battery-test log read through the
 * equipment manager's file service (played by the test over a log it holds)
 * into the upload file of file type 8, the whole file carried in band to the
 * NMS, and the logs and answers that refuse the session.
 */
#include "bin_data_service_support.h"

namespace bintest {
namespace {

// Upload sessions for the battery-test file type are started here and fed by Serve, which answers
// the service's read requests from a log held in memory and returns the reads it saw. A test
// starts a session, serves it, and then compares the reads, the session's state and the file on
// the board with what the log should give. Requests hands over the reads that are waiting, and
// each answer may bring the next one, so the order of starting, serving and ending matters. The
// log's 44-byte head is read first and is not copied: the upload file has a head of its own,
// followed by the records.
const std::string kLogPath = std::string(BIN_BATT_TEST_LOG) + std::string(1, '\0');

/* The total log: head {1, N, order[36]} and N records of 136 bytes, each its own pattern. */
std::string BattLog(u32 u32Count, u32 u32Slots = 0xFFFFFFFF)
{
    // The head takes 4 + 4 + 36 = 44 bytes. u32Slots lets the body disagree with the count:
    // BattLog(3, 2) announces 3 records but holds 2, so it ends at 44 + 272 = 316 bytes.
    std::string log = Le32(1) + Le32(u32Count) + std::string(36, '\0');
    const u32 u32Written = (u32Slots == 0xFFFFFFFF) ? u32Count : u32Slots;
    for (u32 i = 0; i < u32Written; ++i) {
        std::string rec(136, '\0');
        for (size_t b = 0; b < rec.size(); ++b) {
            // Record 0 starts with 0, record 1 with 7 and record 35 with 245, so among 36 records
            // no two are alike and a swapped or repeated one is noticed.
            rec[b] = static_cast<char>(i * 7 + b);
        }
        log += rec;
    }
    return log;
}

struct Read {
    u32 u32Offset;
    u16 u16Len;
    bool operator==(const Read &o) const { return u32Offset == o.u32Offset && u16Len == o.u16Len; }
};
// gtest prints the reads through this when two lists differ, for example (44,272).
std::ostream &operator<<(std::ostream &os, const Read &r) { return os << "(" << r.u32Offset << "," << r.u16Len << ")"; }

class BinBattTestTest : public BinDataServiceTest {
protected:
    /* Module 1's file service over the log: each read waiting answered from it (result 1 without a
     * log, 2 when it holds fewer bytes), until none waits; the reads asked. */
    std::vector<Read> Serve(const std::string *pLog, size_t uMax = 100)
    {
        std::vector<Read> reads;
        // uMax limits the rounds, not the reads. The service asks for one read at a time in these
        // tests, so a limit of 2 serves two reads and leaves the third waiting.
        for (size_t n = 0; n < uMax; ++n) {
            const std::vector<Reply> asks = Requests(kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE);
            if (asks.empty()) {
                break;
            }
            for (const Reply &r : asks) {
                // The request is 1 length byte, 39 path bytes with the closing zero, 4 offset
                // bytes and 2 length bytes, 46 in all; hence the offset at 40 and the length at
                // 44.
                EXPECT_EQ(46u, r.payload.size());
                EXPECT_EQ(39, static_cast<u8>(r.payload[0]));
                EXPECT_EQ(Hex(kLogPath), Hex(r.payload.substr(1, 39)));
                const u32 u32Offset = zevtest::U32At(r.payload, 40);
                const u16 u16Len = zevtest::U16At(r.payload, 44);
                reads.push_back(Read{u32Offset, u16Len});
                u16 u16Result = 1;
                std::string data(u16Len, '\0');
                if (pLog != nullptr) {
                    // A read ending exactly at the log's end is good. In a log of 316 bytes the
                    // read (44,272) gives 0, while (316,136) would end at 452 and gives 2.
                    u16Result = (u32Offset + u16Len <= pLog->size()) ? 0 : 2;
                    // substr throws for a start beyond the end, so such a read keeps the zeros.
                    // The data has the asked length in every case, whatever the result.
                    if (u32Offset < pLog->size()) {
                        data = pLog->substr(u32Offset, u16Len);
                        data.resize(u16Len, '\0');
                    }
                }
                (void)Answer(kEquip, r, Le16(u16Result) + S({39}) + kLogPath + Le32(u32Offset) + Le16(u16Len) + data);
            }
        }
        return reads;
    }
    static std::vector<Read> Reads(u32 u32Records)
    {
        std::vector<Read> out = {{0, 44}};
        for (u32 u32At = 44; u32At < 44 + 136 * u32Records; u32At += 272) {
            const u32 u32Left = 44 + 136 * u32Records - u32At;
            // Two records of 136 bytes make a full read of 272. Three records end at 452, so the
            // reads after the head are (44,272) and (316,136).
            out.push_back(Read{u32At, static_cast<u16>((u32Left < 272) ? u32Left : 272)});
        }
        return out;
    }
};

TEST_F(BinBattTestTest, ThirtySixRecordsIn18ReadsCarriedToTheNms)
{
    const std::string log = BattLog(36);
    ASSERT_EQ(0u, StartSession(0xA1, BIN_FILE_TYPE_BATT_TEST, ""));
    const std::vector<Read> reads = Serve(&log);
    EXPECT_EQ(Reads(36), reads);
    EXPECT_EQ(19u, reads.size()) << "the head and 18 reads of two records";
    const std::string file = FileHead(2, 36) + log.substr(44);
    // The file's own head takes 12 bytes and the records 36 * 136 = 4896.
    ASSERT_EQ(4908u, file.size());
    EXPECT_EQ(Hex(file), Hex(Board(BIN_BATT_TEST_FILE)));
    EXPECT_EQ(BIN_FT_READY, StateOf(0xA1));
    EXPECT_EQ(Hex(file), Hex(Fetch(0xA1)));
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0xA1));
    EXPECT_EQ(BIN_FT_END_OK, CodeOf(0xA1));
    (void)OperLogs();
    AckEnd(0xA1, BIN_FILE_TYPE_BATT_TEST);
    const std::vector<std::string> logs = OperTexts();
    EXPECT_TRUE(Holds(logs, "Battery test report upload "));
    EXPECT_FALSE(Holds(logs, "fail"));
    // The upload file lasts until the end of the session is acknowledged, and the service is then
    // free for the next one.
    EXPECT_FALSE(zevtest::BoardFileExists(BIN_BATT_TEST_FILE));
    EXPECT_FALSE(CBinBattTestService::GetInstance()->Busy());
}

TEST_F(BinBattTestTest, AnOddCountEndsWithAReadOfOneRecord)
{
    const std::string log = BattLog(3);
    ASSERT_EQ(0u, StartSession(0xA2, BIN_FILE_TYPE_BATT_TEST, ""));
    // The reads are written out here rather than taken from Reads(), which ties that helper's
    // arithmetic to fixed numbers as well.
    EXPECT_EQ((std::vector<Read>{{0, 44}, {44, 272}, {316, 136}}), Serve(&log));
    EXPECT_EQ(Hex(FileHead(2, 3) + log.substr(44)), Hex(Board(BIN_BATT_TEST_FILE)));
    EXPECT_EQ(BIN_FT_READY, StateOf(0xA2));
}

TEST_F(BinBattTestTest, LogsAndAnswersThatRefuseTheSession)
{
    const std::string empty = BattLog(0);
    // The head has order slots for 36 records, so a count of 37 cannot be right.
    const std::string damaged = BattLog(37, 2);
    const std::string shortLog = BattLog(3, 2);
    struct Case {
        const char *pszName;
        std::function<void()> serve;
    } kCases[] = {
        {"an empty log", [&] { (void)Serve(&empty); }},
        {"no log", [&] { (void)Serve(nullptr); }},
        {"more records than a log holds", [&] { (void)Serve(&damaged); }},
        {"a log shorter than its count", [&] { (void)Serve(&shortLog); }},
        {"no answer in 5 s", [&] { Ticks(51); }},
        {"an answer of another read", [&] {
             // The answer reports success but names offset 44, while the read asked for was the
             // head at offset 0.
             const Reply r = Requests(kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE).at(0);
             (void)Answer(kEquip, r, Le16(0) + S({39}) + kLogPath + Le32(44) + Le16(44) + std::string(44, '\x01'));
         }},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Starting succeeds in each case; the refusal shows only later, in the session's state and
        // end code.
        ASSERT_EQ(0u, StartSession(0xA3, BIN_FILE_TYPE_BATT_TEST, ""));
        c.serve();
        EXPECT_EQ(BIN_FT_FINISHED, StateOf(0xA3));
        EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0xA3));
        EXPECT_FALSE(zevtest::BoardFileExists(BIN_BATT_TEST_FILE));
        EXPECT_FALSE(CBinBattTestService::GetInstance()->Busy());
        (void)OperLogs();
        AckEnd(0xA3, BIN_FILE_TYPE_BATT_TEST);
        EXPECT_TRUE(Holds(OperTexts(), "Battery test report upload fail"));
        (void)Requests(kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE);
    }
}

/* Two sessions never share the upload file: a second start while one is prepared is refused, and its end
 * leaves the first's file alone. */
TEST_F(BinBattTestTest, ASecondStartWhileOneIsPreparedIsRefused)
{
    const std::string log = BattLog(5);
    ASSERT_EQ(0u, StartSession(0xA4, BIN_FILE_TYPE_BATT_TEST, ""));
    // The answer to the second read has brought a third request, which stays waiting while the
    // other session comes and goes.
    EXPECT_EQ((std::vector<Read>{{0, 44}, {44, 272}}), Serve(&log, 2));
    const std::string part = Board(BIN_BATT_TEST_FILE);
    EXPECT_EQ(Hex(FileHead(2, 5) + log.substr(44, 272)), Hex(part));
    // The start call itself returns 0 for the refused session too; it is finished at once with the
    // end code for not ready.
    ASSERT_EQ(0u, StartSession(0xA5, BIN_FILE_TYPE_BATT_TEST, ""));
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0xA5));
    EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0xA5));
    AckEnd(0xA5, BIN_FILE_TYPE_BATT_TEST);
    EXPECT_EQ(Hex(part), Hex(Board(BIN_BATT_TEST_FILE))) << "the refused session's end leaves the first's file";
    // The first session goes on where it stopped: 44 + 272 = 316, then 316 + 272 = 588 for the
    // last single record.
    EXPECT_EQ((std::vector<Read>{{316, 272}, {588, 136}}), Serve(&log));
    EXPECT_EQ(Hex(FileHead(2, 5) + log.substr(44)), Hex(Board(BIN_BATT_TEST_FILE)));
    EXPECT_EQ(BIN_FT_READY, StateOf(0xA4));
    /* once the first has ended a new start is taken */
    Abort(0xA4, BIN_FILE_TYPE_BATT_TEST);
    ASSERT_EQ(0u, StartSession(0xA6, BIN_FILE_TYPE_BATT_TEST, ""));
    EXPECT_EQ(Reads(5), Serve(&log));
    EXPECT_EQ(BIN_FT_READY, StateOf(0xA6));
}

TEST_F(BinBattTestTest, AReadOfAnEndedSessionIsNotTaken)
{
    const std::string log = BattLog(2);
    ASSERT_EQ(0u, StartSession(0xA7, BIN_FILE_TYPE_BATT_TEST, ""));
    // This request is taken but kept unanswered, so that its answer can arrive after its session
    // has ended.
    const Reply late = Requests(kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE).at(0);
    Ticks(25);
    Abort(0xA7, BIN_FILE_TYPE_BATT_TEST);
    ASSERT_EQ(0u, StartSession(0xA8, BIN_FILE_TYPE_BATT_TEST, ""));
    const std::vector<Reply> own = Requests(kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE);
    ASSERT_EQ(1u, own.size());
    (void)Answer(kEquip, late, Le16(0) + S({39}) + kLogPath + Le32(0) + Le16(44) + log.substr(0, 44));
    // The late answer has the same path, offset, length and data as the new session's read would
    // get, so only the request it belongs to tells them apart.
    EXPECT_TRUE(Requests(kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE).empty()) << "nothing read for the ended session";
    EXPECT_FALSE(zevtest::BoardFileExists(BIN_BATT_TEST_FILE));
    // The old read is now 25 + 26 = 51 ticks old, as many as the timeout case uses, but the new
    // session's own read only 26.
    Ticks(26);   /* the ended session's read times out: nothing happens to the new one */
    EXPECT_EQ(BIN_FT_STARTED, StateOf(0xA8));
    (void)Answer(kEquip, own[0], Le16(0) + S({39}) + kLogPath + Le32(0) + Le16(44) + log.substr(0, 44));
    EXPECT_EQ((std::vector<Read>{{44, 272}}), Serve(&log));
    EXPECT_EQ(Hex(FileHead(2, 2) + log.substr(44)), Hex(Board(BIN_BATT_TEST_FILE)));
    EXPECT_EQ(BIN_FT_READY, StateOf(0xA8));
}

}  // namespace
}  // namespace bintest
