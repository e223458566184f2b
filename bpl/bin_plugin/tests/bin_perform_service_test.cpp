/*
 * The performance service: the report period the NMS sets, the period-end
 * notices made from the performance manager's reports against the unit's
 * clock, the subscription at the start, and the performance history of a
 * set of period codes uploaded page by page (file type 2), with the
 * performance manager played by the test.
 */
#include "bin_data_service_support.h"

namespace bintest {
namespace {

/* A record of a 0x40B answer: equipment, performance id, time, value length, value. */
std::string PerfItem(u16 u16Equip, u16 u16Id, u32 u32Time, const std::string &value)
{
    // The length field is taken from the value itself, so a 5-byte value makes a record that says
    // 5. The refusal of such a value is tested this way.
    return Le16(u16Equip) + Le16(u16Id) + Le32(u32Time) + Le16(static_cast<u16>(value.size())) + value;
}
std::string PerfPage(u8 u8More, u8 u8Code, u16 u16Count, u32 u32Next, const std::string &items)
{
    // The count is passed apart from the records, so a test can announce two and send one. With a
    // more flag of 1 the service asks for another page of the same code and hands u32Next back in
    // that request.
    return S({u8More, u8Code}) + Le16(u16Count) + Le32(u32Next) + items;
}
/* The same record in the history file: 16 bytes, the value zero-filled to 4. */
std::string FileRecord(u16 u16Equip, u16 u16Id, u8 u8Code, u8 u8Dst, u32 u32Time, const std::string &value)
{
    // A file record has room for 4 value bytes: 2 + 2 + 1 + 1 + 2 + 4 + 4 = 16. A 2-byte value 61
    // 62 becomes 61 62 00 00.
    std::string v = value;
    v.resize(4, '\0');
    return Le16(u16Equip) + Le16(u16Id) + S({u8Code, u8Dst}) + Le16(0) + Le32(u32Time) + v;
}
/* n items of one code, times counting down from a time. */
void Items(u8 u8Code, u16 u16Count, u32 u32Time, u8 u8Dst, std::string *pAnswer, std::string *pFile)
{
    // Both strings are appended to, so one file string can collect several pages in the order they
    // are answered. Item 3 has the value 0x103 for code 1 and 0x603 for code 6, so a mix-up of
    // codes shows.
    for (u16 i = 0; i < u16Count; ++i) {
        const std::string value = Le32(0x100u * u8Code + i);
        *pAnswer += PerfItem(0x301, static_cast<u16>(0x10 + i), u32Time - i, value);
        *pFile += FileRecord(0x301, static_cast<u16>(0x10 + i), u8Code, u8Dst, u32Time - i, value);
    }
}
/* The start parameters: two GMT times of 6 bytes and the mask. */
std::string Params(const std::string &from, const std::string &to, u32 u32Mask) { return from + to + Be32(u32Mask); }
/* 0x405 of the performance manager: the period's start and its records, of which only the first's code is read. */
std::string PerfReport(u32 u32Start, u8 u8Code)
{
    // The count of 2 matches the two records that follow, 4 + 2 + 2 * 11 = 28 bytes in all. Cut to
    // 20 bytes, the report ends 3 bytes into its second record.
    return Le32(u32Start) + Le16(2) + Le16(0x301) + Le16(0x10) + S({u8Code}) + Le16(4) + Le32(1) + Le16(0x301) +
           Le16(0x11) + S({u8Code}) + Le16(4) + Le32(2);
}


// Plays both neighbours of the performance service: NMS commands come in over the link, and the
// performance manager's messages are sent or answered by the test. The service is a singleton, so
// a test that needs a fresh start runs Init again.
class BinPerformTest : public BinDataServiceTest {
protected:
    static std::string HistoryFile(u16 u16Sid) { return UploadPath(BIN_PERF_HISTORY_FMT, u16Sid); }
    void TearDown() override
    {
        // One test puts daylight saving in force for the whole year. The zeroed rule takes it
        // back, as the setting would otherwise reach into the tests that follow.
        const TzDstInfo stNone{};
        (void)QTA_TzDstInfoSet(&stNone);
        BinDataServiceTest::TearDown();
    }
    CBinPerformService *Perf() { return CBinPerformService::GetInstance(); }
    /* The service started again on a stored period. */
    void StartWithPeriod(u16 u16Period)
    {
        // The period is written to the settings first because Init reads it from there. Init also
        // has to forget the last end told: two cases in a row report the same 11:00 end and both
        // expect a notice. DrainAll drops what the start itself sent, such as the subscription.
        ASSERT_EQ(0u, m_core.WriteCfgInfo(BIN_CFG_AT_PERF_PERIOD, 2, Le16(u16Period).data()));
        ASSERT_EQ(0u, Perf()->Init(&m_core));
        DrainAll();
    }
    // These are the raw bytes of the file, low byte first, while the NMS sends the period high
    // byte first: 1440 arrives as 05 A0 and is stored as A0 05.
    std::string StoredPeriod() { return Board(BIN_CFG_FILE).substr(BIN_CFG_AT_PERF_PERIOD, 2); }
    /* The 0x207 frames that went out: their data, their words. */
    std::vector<std::string> Ready(std::vector<u16> *pWords = nullptr)
    {
        // The frames are taken off the link here, so a second call shows just what was sent since
        // the first.
        std::vector<std::string> out;
        for (const devsim::NmsFrameView &f : Frames()) {
            if (f.u16Cmd == BIN_CMD_PERF_READY) {
                out.push_back(Hex(Str(f.data)));
                if (pWords != nullptr) {
                    pWords->push_back(f.u16Word);
                }
            }
        }
        return out;
    }
};

/* ---- the report period ---- */

TEST_F(BinPerformTest, PeriodsOf05601440AreStoredOthersRefused)
{
    EXPECT_EQ(60, Perf()->ReportPeriod()) << "the fresh settings file's";
    // The rows build on each other: the refused 15 and 61 must leave the 60 of the row before them
    // in force and in the file.
    struct Case {
        u16 u16Period;
        u8 u8Answer;
        u16 u16InForce;
    } kCases[] = {{5, 0, 5}, {1440, 0, 1440}, {0, 0, 0}, {60, 0, 60}, {15, 255, 60}, {61, 255, 60}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.u16Period);
        // The run log keeps growing over the cases, so the search for the failure text starts at
        // the end of what was there before this command.
        const size_t uLog = RunLog().size();
        (void)OperLogs();
        Nms(BIN_CMD_PERF_PERIOD_SET, 0x2601, Be16(c.u16Period));
        u16 u16Word = 0;
        EXPECT_EQ(Hex(S({c.u8Answer})), Hex(OneFrame(BIN_CMD_PERF_PERIOD_SET, &u16Word)));
        EXPECT_EQ(0x2601, u16Word);
        EXPECT_EQ(c.u16InForce, Perf()->ReportPeriod());
        EXPECT_EQ(Hex(Le16(c.u16InForce)), Hex(StoredPeriod()));
        const std::vector<std::string> logs = OperTexts();
        if (c.u8Answer == 0) {
            ASSERT_EQ(1u, logs.size());
            // An accepted period ends its text with a blank, and a period that could not be stored
            // has "fail" in that place. A period of 0, which turns the reports off, is logged like
            // the others.
            EXPECT_TRUE(Holds(logs, "Set report perform per " + std::to_string(c.u16Period) + " minutes "));
            EXPECT_FALSE(Holds(logs, "fail"));
        } else {
            EXPECT_TRUE(logs.empty()) << "a refused period is not in the operation log";
            EXPECT_NE(std::string::npos, RunLog().find("set perform freq " + std::to_string(c.u16Period) + " fail", uLog));
        }
    }
    /* a command without the period */
    Nms(BIN_CMD_PERF_PERIOD_SET, 0x2602, S({0}));
    // One data byte cannot hold the 2-byte period, so the command gets 255 like a wrong value and
    // the 60 minutes stay.
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_PERF_PERIOD_SET)));
    EXPECT_EQ(60, Perf()->ReportPeriod());
}

TEST_F(BinPerformTest, APeriodThatCannotBeStoredIsAnsweredAndLoggedAsFailed)
{
    // The content is kept because the file has to give way to a folder of the same name, and it is
    // written back at the end.
    const std::string cfg = Board(BIN_CFG_FILE);
    ASSERT_EQ(0, BRD_Unlink(BIN_CFG_FILE));
    ASSERT_EQ(0, BRD_MkdirAll(BIN_CFG_FILE, 0755));   /* the settings file cannot be opened */
    (void)OperLogs();
    Nms(BIN_CMD_PERF_PERIOD_SET, 0x2603, Be16(5));
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_PERF_PERIOD_SET)));
    // The store has to succeed before the new period counts. Otherwise the unit would report every
    // 5 minutes until its next start and then fall back to 60.
    EXPECT_EQ(60, Perf()->ReportPeriod()) << "the period in force unchanged";
    EXPECT_TRUE(Holds(OperTexts(), "Set report perform per 5 minutes fail"));
    ASSERT_EQ(0, BRD_Rmdir(BIN_CFG_FILE));
    zevtest::WriteBoardFile(BIN_CFG_FILE, cfg);
}

TEST_F(BinPerformTest, AStoredPeriodOtherThanTheFourStartsWithTheFactoryPeriodStored)
{
    // The write to the settings takes 15 without complaint, so it is Init that has to check the
    // stored value, replace it and still return 0.
    ASSERT_EQ(0u, m_core.WriteCfgInfo(BIN_CFG_AT_PERF_PERIOD, 2, Le16(15).data()));
    EXPECT_EQ(0u, Perf()->Init(&m_core)) << "the plug-in starts";
    EXPECT_EQ(Hex(Le16(60)), Hex(StoredPeriod())) << "a fresh file's 60 minutes";
}

TEST_F(BinPerformTest, SubscriptionIsPostedFiveTimesFiveSecondsApart)
{
    /* the start's post went unanswered (the set-up dropped it) */
    u16 u16Posts = 1;
    // Ten ticks make a second, so 51 ticks carry each round just past the 5-second interval. Six
    // rounds leave time for five more posts, but four come: 1 + 4 = 5.
    for (int i = 0; i < 6; ++i) {
        Ticks(51);
        u16Posts = static_cast<u16>(u16Posts + Requests(kPerf, IVRA_MSG_PERF_SUBSCRIBE).size());
    }
    EXPECT_EQ(5, u16Posts);
    // Giving up after the fifth post leaves this line in the run log.
    EXPECT_NE(std::string::npos, RunLog().find("msg:404,err:6004"));
    /* a refusal is not posted again */
    ASSERT_EQ(0u, Perf()->Init(&m_core));
    // Init begins the subscription afresh, with one post that carries no payload.
    const std::vector<Reply> sub = Requests(kPerf, IVRA_MSG_PERF_SUBSCRIBE);
    ASSERT_EQ(1u, sub.size());
    EXPECT_TRUE(sub[0].payload.empty());
    // A result word other than 0 is a refusal. The handler returns 6005, and the 60 ticks that
    // follow are longer than the repeat interval, so a further post would be seen.
    EXPECT_EQ(6005u, Answer(kPerf, sub[0], Le16(1)));
    Ticks(60);
    EXPECT_TRUE(Requests(kPerf, IVRA_MSG_PERF_SUBSCRIBE).empty());
}

/* ---- period ends ---- */

TEST_F(BinPerformTest, APeriodEndIsToldOnceWithin60SecondsOfItAlignedToThePeriod)
{
    const u32 u32Ten = Secs(2024, 5, 6, 10, 0, 0);
    const u32 u32Eleven = u32Ten + 3600;
    const u32 u32Midnight = Secs(2024, 5, 6, 0, 0, 0);
    // The notice holds the start of the period as year less 2000, month, day, hour, minute and
    // second, then its length in minutes, high byte first.
    const std::string kHourAt10 = Hex(S({24, 5, 6, 10, 0, 0}) + Be16(60));
    // The end is the report's start plus the length its code stands for, and it must be a multiple
    // of the set period. Code 1 from 10:10 ends at 10:15, which is no full hour, so nothing is
    // told; from 10:55 it ends at 11:00. The start in the notice is that end less the set period,
    // hence 10:00 and not 10:55.
    struct Case {
        const char *pszName;
        u16 u16Period;
        s32 s32ZoneWest;
        u32 u32Start;   /* of the reported period, local */
        u8 u8Code;
        u32 u32NowUtc;
        std::string want;   /* the 0x207 data, empty for none */
    } kCases[] = {
        {"the hour's report 30 s after its end", 60, 0, u32Ten, 6, u32Eleven + 30, kHourAt10},
        {"59 s before its end", 60, 0, u32Ten, 6, u32Eleven - 59, kHourAt10},
        {"60 s after its end", 60, 0, u32Ten, 6, u32Eleven + 60, ""},
        {"60 s before its end", 60, 0, u32Ten, 6, u32Eleven - 60, ""},
        {"a 5-minute end off the hour", 60, 0, u32Ten + 600, 1, u32Ten + 900, ""},
        {"a 5-minute end on the hour", 60, 0, u32Eleven - 300, 1, u32Eleven + 1, kHourAt10},
        {"the 5-minute period", 5, 0, u32Ten + 600, 1, u32Ten + 905, Hex(S({24, 5, 6, 10, 10, 0}) + Be16(5))},
        {"the day period", 1440, 0, u32Midnight, 7, u32Midnight + 86400 + 2, Hex(S({24, 5, 6, 0, 0, 0}) + Be16(1440))},
        {"a day's report with the hour period", 60, 0, u32Midnight, 7, u32Midnight + 86400, Hex(S({24, 5, 6, 23, 0, 0}) + Be16(60))},
        {"a December month's report with the day period", 1440, 0, Secs(2024, 12, 1, 0, 0, 0), 15,
         Secs(2025, 1, 1, 0, 0, 10), Hex(S({24, 12, 31, 0, 0, 0}) + Be16(1440))},
        {"reports off", 0, 0, u32Ten, 6, u32Eleven, ""},
        {"a code of no known length", 60, 0, u32Ten, 3, u32Eleven, ""},
        /* local 10:00-11:00 two hours east of GMT: the NMS hears of 08:00 GMT */
        {"the unit's zone", 60, -7200, u32Ten, 6, u32Eleven - 7200 + 5, Hex(S({24, 5, 6, 8, 0, 0}) + Be16(60))},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The zone is set in each case, since the setting outlives the case. Reports carry local
        // time and the clock runs in GMT: two hours east, the local end 11:00 is 09:00 GMT, and
        // the notice names 08:00.
        ASSERT_EQ(0u, QTA_TzOffsetSet(c.s32ZoneWest));
        StartWithPeriod(c.u16Period);
        Now(c.u32NowUtc);
        // The report is accepted with 0 even when no notice follows from it, so the frames alone
        // tell the cases apart.
        EXPECT_EQ(0u, Send(kPerf, IVRA_MSG_PERF_REPORT, 0, PerfReport(c.u32Start, c.u8Code)));
        std::vector<u16> words;
        const std::vector<std::string> got = Ready(&words);
        EXPECT_EQ(c.want.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.want}, got);
        // The unit chooses the word of a notice itself, so just its range can be checked.
        for (u16 u16Word : words) {
            EXPECT_TRUE(u16Word >= 20001 && u16Word <= 30000) << u16Word;
        }
    }
}

TEST_F(BinPerformTest, AnEndAlreadyToldIsNotToldAgain)
{
    StartWithPeriod(5);
    const u32 u32End = Secs(2024, 5, 6, 11, 0, 0);
    Now(u32End + 3);
    /* the 5-minute and the hour period end at the same time; the same report twice */
    EXPECT_EQ(0u, Send(kPerf, IVRA_MSG_PERF_REPORT, 0, PerfReport(u32End - 300, 1)));
    // This hour also ends at 11:00, a multiple of 5 minutes, so nothing but the memory of the last
    // end told keeps it back.
    EXPECT_EQ(0u, Send(kPerf, IVRA_MSG_PERF_REPORT, 0, PerfReport(u32End - 3600, 6)));
    EXPECT_EQ(0u, Send(kPerf, IVRA_MSG_PERF_REPORT, 0, PerfReport(u32End - 300, 1)));
    EXPECT_EQ(1u, Ready().size());
    EXPECT_EQ(u32End, Perf()->LastPeriodEnd());
    /* the next period's end is told */
    Now(u32End + 300);
    EXPECT_EQ(0u, Send(kPerf, IVRA_MSG_PERF_REPORT, 0, PerfReport(u32End, 1)));
    EXPECT_EQ(std::vector<std::string>{Hex(S({24, 5, 6, 11, 0, 0}) + Be16(5))}, Ready());
    /* a report shorter than its count tells nothing */
    Now(u32End + 600);
    // The clock and the end, 11:10, would both fit a notice. The report is refused because its
    // second record is incomplete, although the first, which gives the code, is whole.
    EXPECT_EQ(BIN_RES_CRC, Send(kPerf, IVRA_MSG_PERF_REPORT, 0, PerfReport(u32End + 300, 1).substr(0, 20)));
    EXPECT_TRUE(Ready().empty());
}

/* ---- the history ---- */

const std::string kFrom = S({24, 5, 6, 0, 0, 0});
const std::string kTo = S({24, 5, 7, 0, 0, 0});

TEST_F(BinPerformTest, MaskWithBits1And6AsksCode1PageByPageThenCode6)
{
    const u32 u32From = Secs(2024, 5, 6, 0, 0, 0);
    const u32 u32To = Secs(2024, 5, 7, 0, 0, 0);
    // The mask has one bit for each code, here 0x42. The codes are asked for one after another
    // from the lowest, not all at once.
    ASSERT_EQ(0u, StartSession(0x81, BIN_FILE_TYPE_PERF, Params(kFrom, kTo, (1u << 1) | (1u << 6))));
    std::vector<Reply> asks = Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY);
    ASSERT_EQ(1u, asks.size());
    // 0xFFFFFFFF asks for the first page, and 16 is the most records wanted in one answer.
    EXPECT_EQ(Hex(S({1}) + Le32(u32From) + Le32(u32To) + Le32(0xFFFFFFFF) + Le16(16)), Hex(asks[0].payload));
    // The head is already in the file with a count of 0 before the first record arrives.
    EXPECT_EQ(Hex(FileHead(1, 0)), Hex(Board(HistoryFile(0x81))));
    std::string answer1;
    std::string file;
    Items(1, 16, u32To - 10, 0, &answer1, &file);
    (void)Answer(kPerf, asks[0], PerfPage(1, 1, 16, 0x1234, answer1));
    asks = Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY);
    ASSERT_EQ(1u, asks.size());
    EXPECT_EQ(Hex(S({1}) + Le32(u32From) + Le32(u32To) + Le32(0x1234) + Le16(16)), Hex(asks[0].payload)) << "the same code on";
    std::string answer2;
    Items(1, 2, u32To - 100, 0, &answer2, &file);
    (void)Answer(kPerf, asks[0], PerfPage(0, 1, 2, 0, answer2));
    asks = Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY);
    ASSERT_EQ(1u, asks.size());
    EXPECT_EQ(Hex(S({6}) + Le32(u32From) + Le32(u32To) + Le32(0xFFFFFFFF) + Le16(16)), Hex(asks[0].payload));
    /* daylight saving in force while the file is built: its flag in the records */
    TzDstInfo stDst{};
    // The rule is set after the two pages of code 1 were answered. Their records keep the flag 0
    // and those of code 6 get 1, so the flag is the one in force when a page is written.
    snprintf(stDst.szName, sizeof(stDst.szName), "ALLYEAR");   /* it starts where it ends: all year */
    stDst.stStart.u8Month = 1;
    stDst.stStart.u8Day = 1;
    stDst.stEnd = stDst.stStart;
    stDst.u32Shift = 60;
    ASSERT_EQ(0u, QTA_TzDstInfoSet(&stDst));
    u32 u32Dst = 0;
    ASSERT_EQ(0u, QTA_TzNowIsDst(&u32Dst));
    ASSERT_EQ(1u, u32Dst);
    const u8 u8Dst = 1;
    std::string answer3;
    Items(6, 3, u32To - 3600, u8Dst, &answer3, &file);
    (void)Answer(kPerf, asks[0], PerfPage(0, 6, 3, 0, answer3));
    EXPECT_TRUE(Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY).empty());
    // The count is put into the head at the end: 16 + 2 + 3 = 21 records.
    EXPECT_EQ(Hex(FileHead(1, 21) + file), Hex(Board(HistoryFile(0x81)))) << "the head counts both codes";
    EXPECT_EQ(BIN_FT_READY, StateOf(0x81));
    EXPECT_EQ(nullptr, Perf()->Upload(0)) << "the place is free once the file is handed over";
    Abort(0x81, BIN_FILE_TYPE_PERF);
    EXPECT_FALSE(zevtest::BoardFileExists(HistoryFile(0x81))) << "the session's end deletes its file";
}

TEST_F(BinPerformTest, AnEmptyRangeGivesTheHeadAloneAndLongCodesReachBackOnePeriod)
{
    ASSERT_EQ(0u, QTA_TzOffsetSet(-3600));
    const u32 u32To = Secs(2024, 5, 7, 1, 0, 0);   /* kTo in the unit's zone */
    ASSERT_EQ(0u, StartSession(0x82, BIN_FILE_TYPE_PERF, Params(kFrom, kTo, (1u << 7) | (1u << 30))));
    std::vector<Reply> asks = Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY);
    ASSERT_EQ(1u, asks.size());
    // One hour east of GMT, both limits move on by 3600 seconds. The range asked for is exactly a
    // day, so for code 7 one period back from the end is also the requested start.
    EXPECT_EQ(Hex(S({7}) + Le32(u32To - 86400) + Le32(u32To) + Le32(0xFFFFFFFF) + Le16(16)), Hex(asks[0].payload));
    (void)Answer(kPerf, asks[0], PerfPage(0, 7, 0, 0, ""));
    asks = Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY);
    ASSERT_EQ(1u, asks.size());
    // Code 30 reaches back 366 * 86400 = 31622400 seconds from the end, far before the requested
    // start. With the day's range alone, no period of that length could be found.
    EXPECT_EQ(Hex(S({30}) + Le32(u32To - 31622400) + Le32(u32To) + Le32(0xFFFFFFFF) + Le16(16)), Hex(asks[0].payload));
    (void)Answer(kPerf, asks[0], PerfPage(0, 30, 0, 0, ""));
    EXPECT_EQ(Hex(FileHead(1, 0)), Hex(Board(HistoryFile(0x82))));
    EXPECT_EQ(BIN_FT_READY, StateOf(0x82)) << "handed over";
}

TEST_F(BinPerformTest, AFailedStepRefusesTheSessionAndLeavesNoFile)
{
    const std::string kOne = PerfItem(0x301, 0x10, 1000, Le32(1));
    struct Case {
        // The first three rows fail on the parameters, before a request is made; the others fail
        // at or after the answer. A full parameter block has 6 + 6 + 4 = 16 bytes, and 2001 ticks
        // are just over 200 seconds.
        const char *pszName;
        std::string params;
        std::function<void(const Reply &)> answer;   /* none: no request is to be made */
    } kCases[] = {
        {"an empty mask", Params(kFrom, kTo, 0), nullptr},
        {"15 parameter bytes", Params(kFrom, kTo, 2).substr(0, 15), nullptr},
        {"a start that is no time", Params(S({24, 2, 30, 0, 0, 0}), kTo, 2), nullptr},
        {"a value of 5 bytes", Params(kFrom, kTo, 2),
         [this](const Reply &r) { (void)Answer(kPerf, r, PerfPage(0, 1, 1, 0, PerfItem(0x301, 0x10, 1000, "12345"))); }},
        {"fewer records than counted", Params(kFrom, kTo, 2),
         [&](const Reply &r) { (void)Answer(kPerf, r, PerfPage(0, 1, 2, 0, kOne)); }},
        {"no answer in 200 s", Params(kFrom, kTo, 2), [this](const Reply &) { Ticks(2001); }},
        {"the file gone", Params(kFrom, kTo, 2), [&](const Reply &r) {
             (void)BRD_Unlink(HistoryFile(0x83).c_str());
             (void)Answer(kPerf, r, PerfPage(0, 1, 1, 0, kOne));
         }},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The start itself returns 0 in each case. The refusal arrives later, as the end code of
        // the session.
        ASSERT_EQ(0u, StartSession(0x83, BIN_FILE_TYPE_PERF, c.params));
        AnsweredBy(kPerf, IVRA_MSG_PERF_GET_HISTORY, c.answer);
        EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0x83));
        EXPECT_FALSE(zevtest::BoardFileExists(HistoryFile(0x83)));
        // Seven cases run against five places, so a place left taken by a failed upload would soon
        // block the rest.
        EXPECT_EQ(nullptr, Perf()->Upload(0));
        AckEnd(0x83, BIN_FILE_TYPE_PERF);
    }
}

TEST_F(BinPerformTest, ASixthUploadIsRefused)
{
    // None of these requests is answered, which keeps all five places taken.
    for (u16 u16Sid = 0x91; u16Sid <= 0x95; ++u16Sid) {
        ASSERT_EQ(0u, StartSession(u16Sid, BIN_FILE_TYPE_PERF, Params(kFrom, kTo, 2)));
    }
    EXPECT_EQ(5u, Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY).size());
    ASSERT_EQ(0u, StartSession(0x96, BIN_FILE_TYPE_PERF, Params(kFrom, kTo, 2)));
    EXPECT_TRUE(Requests(kPerf, IVRA_MSG_PERF_GET_HISTORY).empty());
    EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0x96));
    // The places were filled in order and the sixth session has pushed none of them out: place 0
    // holds 0x91 and place 4 holds 0x95.
    for (u8 i = 0; i < CBinPerformService::kPlaces; ++i) {
        ASSERT_NE(nullptr, Perf()->Upload(i));
        EXPECT_EQ(0x91 + i, Perf()->Upload(i)->stHead.u16SessionId);
    }
}

}  // namespace
}  // namespace bintest
