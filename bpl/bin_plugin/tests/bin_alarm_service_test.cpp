/*
 * The alarm service: the alarm sequence number through reports, link losses
 * and restarts, the 0x504 report of a raised and an ended alarm, the NMS's
 * synchronisation and clearing, and the alarm history uploaded page by page
 * (file type 10), with the alarm manager played by the test.
 */
#include "bin_data_service_support.h"

namespace bintest {
namespace {

/* 0x308 of the alarm manager (little-endian). */
std::string Report(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Changed, u32 u32Started, u32 u32Value, u16 u16Flags,
                   u16 u16Third)
{
    // The fields add up to 24 bytes, the full length of a 0x308 report. The order and widths are
    // the message layout itself, so a change here shifts each field that follows.
    return Le32(u32Serial) + Le16(u16Equip) + Le16(u16Alarm) + Le32(u32Changed) + Le32(u32Started) + Le32(u32Value) +
           Le16(u16Flags) + Le16(u16Third);
}
/* An alarm as the NMS reads it (big-endian). */
std::string NmsAlarm(u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32Value, u16 u16Flags, u16 u16Third)
{
    // Twenty bytes, four fewer than the manager's report: the NMS gets a single time, the start,
    // where 0x308 carries the time of the change and the start.
    return Be32(u32Serial) + Be16(u16Equip) + Be16(u16Alarm) + Be32(u32Start) + Be32(u32Value) + Be16(u16Flags) +
           Be16(u16Third);
}
/* A history record of 0x313, 24 bytes as the alarm manager gives it. */
std::string HistRecord(u32 u32Serial)
{
    // Both times are derived from the serial, so a record that lands in the wrong place or file
    // shows up in the comparison: serial 9 gives the times 1009 and 2009.
    return Le32(u32Serial) + Le16(0x301) + Le16(0x4001) + Le32(1000 + u32Serial) + Le32(2000 + u32Serial) + Le32(7) +
           Le16(0x4000) + Le16(0);
}
// Consecutive serials joined without a separator: (201, 50) gives the serials 201 to 250, and a
// count of 0 gives an empty string.
std::string HistRecords(u32 u32From, u32 u32Count)
{
    std::string s;
    for (u32 i = 0; i < u32Count; ++i) {
        s += HistRecord(u32From + i);
    }
    return s;
}
// The page head takes 7 bytes: a flag for more pages, the record count and the serial to go on
// from. The count is not checked against the records, which lets a test announce three records and
// pass only two.
std::string Page(u8 u8More, u16 u16Count, u32 u32Next, const std::string &records)
{
    return S({u8More}) + Le16(u16Count) + Le32(u32Next) + records;
}
// Two 7-byte times, all zeros and all 0xFF, which the service turns into the open range 0 to
// 0xFFFFFFFF of its query. The lengths are given explicitly because a string literal would end at
// its first zero byte.
const std::string kWhole = std::string(7, '\0') + std::string(7, '\xFF');


// Adds the alarm service's own helpers to the common fixture. The service is a single instance, so
// a test that needs a fresh start calls Init on it again instead of making a new object.
class BinAlarmTest : public BinDataServiceTest {
protected:
    static std::string HistoryFile(u16 u16Sid) { return UploadPath(BIN_ALARM_HISTORY_FMT, u16Sid); }
    CBinAlarmService *Alarms() { return CBinAlarmService::GetInstance(); }
    /* The stored sequence number, as the settings file holds it. */
    std::string StoredSeq() { return Board(BIN_CFG_FILE).substr(BIN_CFG_AT_ALARM_SEQ, 4); }
    /* The service started again on the number the settings file holds. */
    void Restart()
    {
        // Init reads the stored number and posts a registration; draining afterwards keeps that
        // message out of what the test looks at later. A failed assertion here leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(0u, Alarms()->Init(&m_core));
        DrainAll();
    }
    /* The sequence numbers of the 0x504 frames that went out. */
    std::vector<u32> ReportSeqs()
    {
        // Taking the frames empties the list, so each call gives only the reports sent since the
        // last one, and frames of other commands are lost to later checks.
        std::vector<u32> out;
        for (const devsim::NmsFrameView &f : Frames()) {
            if (f.u16Cmd == BIN_CMD_ALM_REPORT && f.data.size() >= 4) {
                // The number is big-endian in the frame's first four bytes, hence the size check
                // before it. The casts keep a top byte of 0x80 or more from being shifted into the
                // sign bit of an int.
                out.push_back((u32(f.data[0]) << 24) | (u32(f.data[1]) << 16) | (u32(f.data[2]) << 8) | f.data[3]);
            }
        }
        return out;
    }
    // 0xFFFFFFFF in the place of the start marks an alarm that has just been raised; its start is
    // then the time of the change, 500.
    void Raise(u32 u32Serial) { (void)Send(kAlarm, IVRA_MSG_ALM_REPORT, 0, Report(u32Serial, 0x301, 0x4001, 500, 0xFFFFFFFF, 3, 0x4000, 0)); }
};

/* ---- the sequence number ---- */

enum Step { kRaise, kLinkDown, kLinkUp, kRestart };

// Each case stores a number, restarts the service on it, runs its steps and then lets the NMS
// synchronise. Equal numbers bring a short answer at once; unequal ones make the service fetch the
// active list first. With 0xFFFFFFFE stored, three alarms are numbered 0xFFFFFFFF, 1 and 2, so the
// wrap skips 0.
TEST_F(BinAlarmTest, SequenceNumberThroughReportsLinkLossesAndRestarts)
{
    struct Case {
        const char *pszName;
        u32 u32Stored;
        std::vector<Step> steps;
        // Only what reached the NMS. In the link-down case this stays empty although the stored
        // number goes from 4 to 5, and that gap is how the NMS's 4 is later found out of step.
        std::vector<u32> reports;   /* the 0x504 frames' numbers */
        u32 u32Nms;                 /* the NMS's number at its 0x503 */
        bool bInStep;
        u32 u32Answered;            /* the number of the 0x503 answer */
    } kCases[] = {
        {"in step with the current number", 7, {}, {}, 7, true, 7},
        {"a unit that never saw an alarm, in step with 0", 0, {}, {}, 0, true, 0},
        {"each change counts one", 9, {kRaise}, {10}, 9, false, 10},
        {"0xFFFFFFFF is followed by 1", 0xFFFFFFFE, {kRaise, kRaise, kRaise}, {0xFFFFFFFF, 1, 2}, 2, true, 2},
        {"a change while the link is down advances the number", 4, {kLinkDown, kRaise, kLinkUp}, {}, 4, false, 5},
        {"the number survives a restart", 0, {kRaise, kRaise, kRestart, kRaise}, {1, 2, 3}, 3, true, 3},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The settings file holds the number little-endian, while NMS frames carry it big-endian.
        // It must be written before the restart, since the service takes it over in Init.
        ASSERT_EQ(0u, m_core.WriteCfgInfo(BIN_CFG_AT_ALARM_SEQ, 4, Le32(c.u32Stored).data()));
        Restart();
        std::vector<u32> reports;
        u32 u32Serial = 100;
        for (Step s : c.steps) {
            switch (s) {
            case kRaise: Raise(++u32Serial); break;
            case kLinkDown: (void)Send(kTcp, IVRA_MSG_PORT_RECV, 0, "\x04"); break;
            case kLinkUp:
                Login(kTcp);
                Connect(kTcp);
                break;
            case kRestart: Restart(); break;
            }
            // Collected after every step and not once at the end, because a restart step drains
            // whatever is still waiting.
            for (u32 u32Seq : ReportSeqs()) {
                reports.push_back(u32Seq);
            }
        }
        // The synchronisation below needs a connected link, so a new case must not end with
        // kLinkDown. A failure here ends the whole test, not just the case.
        ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
        EXPECT_EQ(c.reports, reports);
        EXPECT_EQ(Hex(Le32(c.u32Answered)), Hex(StoredSeq())) << "written at every change";
        Nms(BIN_CMD_ALM_SYNC, 0x5301, Be32(c.u32Nms));
        const std::vector<Reply> asks = Requests(kAlarm, IVRA_MSG_ALM_GET_ACTIVE);
        if (c.bInStep) {
            EXPECT_TRUE(asks.empty()) << "no question to the alarm manager";
            // After the number come a zero byte for "no full list", two zero bytes and a 32-bit
            // count of 0, 11 bytes in all.
            EXPECT_EQ(Hex(Be32(c.u32Answered) + S({0, 0, 0, 0, 0, 0, 0})), Hex(OneFrame(BIN_CMD_ALM_SYNC)));
            continue;
        }
        ASSERT_EQ(1u, asks.size());
        EXPECT_EQ(Hex(S({0, 0, 0})), Hex(asks[0].payload)) << "all equipment, record form 0";
        // A 20-byte active record with one time only, in the same field order as the NMS's record.
        // The manager's answer puts a 16-bit count before the records; the frame to the NMS has a
        // 32-bit one.
        const std::string active = Le32(u32Serial) + Le16(0x301) + Le16(0x4001) + Le32(500) + Le32(3) + Le16(0x4000) + Le16(9);
        (void)Answer(kAlarm, asks[0], Le16(1) + active);
        u16 u16Word = 0;
        EXPECT_EQ(Hex(Be32(c.u32Answered) + S({1, 0, 0}) + Be32(1) + NmsAlarm(u32Serial, 0x301, 0x4001, 500, 3, 0x4000, 9)),
                  Hex(OneFrame(BIN_CMD_ALM_SYNC, &u16Word)));
        // The answer returns the word of the command it belongs to, whereas a report the unit
        // sends by itself carries 0.
        EXPECT_EQ(0x5301, u16Word);
    }
}

// Both cases must give the NMS the start 1000. For the raised alarm it comes from the time of the
// change; for the ended one, changed at 2000, it comes from the start field.
TEST_F(BinAlarmTest, ReportCarriesTheStartOfARaisedAndOfAnEndedAlarm)
{
    struct Case {
        const char *pszName;
        std::string report;
        std::string record;
    } kCases[] = {
        {"raised: the time of the change is its start", Report(0x01020304, 0x301, 0x4001, 1000, 0xFFFFFFFF, 0xAB, 0x8100, 0x55),
         NmsAlarm(0x01020304, 0x301, 0x4001, 1000, 0xAB, 0x8100, 0x55)},
        {"ended: the third word is its start", Report(0x01020304, 0x301, 0x4001, 2000, 1000, 0xAB, 0x9100, 0x55),
         NmsAlarm(0x01020304, 0x301, 0x4001, 1000, 0xAB, 0x9100, 0x55)},
    };
    // Counting from 0 relies on a fixture whose stored number is still 0; the two reports are then
    // numbered 1 and 2.
    u32 u32Seq = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(0u, Send(kAlarm, IVRA_MSG_ALM_REPORT, 0, c.report));
        // Preset to a value other than 0, so the check below proves that the frame's word was
        // really read.
        u16 u16Word = 0xFFFF;
        // Number, two zero bytes, a 32-bit count of 1 and the 20-byte record make 30 bytes.
        EXPECT_EQ(Hex(Be32(++u32Seq) + Be16(0) + Be32(1) + c.record), Hex(OneFrame(BIN_CMD_ALM_REPORT, &u16Word)));
        EXPECT_EQ(0, u16Word);
    }
    /* a report shorter than its 24 bytes is not counted */
    EXPECT_EQ(BIN_RES_CRC, Send(kAlarm, IVRA_MSG_ALM_REPORT, 0, kCases[0].report.substr(0, 23)));
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(2u, Alarms()->AlarmSeq());
}

// The refusal and the silence each leave their own log text, and neither may lead to another
// attempt. The manager answers 1 to refuse here; an answer of 0 accepts.
TEST_F(BinAlarmTest, RegistrationIsMadeOnceWithoutRetry)
{
    struct Case {
        const char *pszName;
        bool bAnswer;
        const char *pszLog;
    } kCases[] = {{"refused", true, "Reg Failed!"}, {"not answered", false, "Reg TimeOut"}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The log only grows, so its length is noted first and the search starts there; otherwise
        // text from an earlier case could satisfy the check.
        const size_t uLog = RunLog().size();
        ASSERT_EQ(0u, Alarms()->Init(&m_core));
        const std::vector<Reply> regs = Requests(kAlarm, IVRA_MSG_ALM_REG_REPORT);
        ASSERT_EQ(1u, regs.size());
        EXPECT_EQ(Hex(Le16(1)), Hex(regs[0].payload));
        if (c.bAnswer) {
            (void)Answer(kAlarm, regs[0], Le16(1));
        } else {
            Ticks(21);
        }
        EXPECT_NE(std::string::npos, RunLog().find(c.pszLog, uLog)) << RunLog().substr(uLog);
        // Longer than the 21 ticks that brought the timeout, so a repeated registration would have
        // shown up by now.
        Ticks(30);
        EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_REG_REPORT).empty()) << "no second registration";
    }
}

/* The alarm manager's queue full at the service's start (the manager's task takes no messages before the
 * unit's start has ended): the registration that did not leave is sent at a later step once there is room,
 * once; the answer's rules are then those above. */
TEST_F(BinAlarmTest, ARegistrationAFullQueueRefusedIsSentOnceThereIsRoom)
{
    u32 u32Filled = 0;
    for (;;) {
        // The filler uses another command than the registration, so that the later search for
        // registrations does not count it.
        MsgHead *pstFiller = IVRA_MsgAlloc(kEquip, IVRA_MSG_ALM_GET_ACTIVE, 0, 0);
        ASSERT_NE(nullptr, pstFiller);
        // A post that succeeds hands the message to the queue. One that is refused leaves it with
        // the caller, which must free it; that refusal is also the sign that the queue is full.
        if (IVRA_MsgPost(kAlarm, pstFiller, 1) != 0) {
            IVRA_MsgFree(pstFiller);
            break;
        }
        // Bounds the loop, so a queue that never refuses fails the test instead of running on
        // without end.
        ASSERT_LT(++u32Filled, 10000u) << "the queue never fills";
    }
    const size_t uLog = RunLog().size();
    // Init still returns 0 when the registration cannot be posted; only the log tells of it.
    ASSERT_EQ(0u, Alarms()->Init(&m_core));
    EXPECT_NE(std::string::npos, RunLog().find("Reg Failed!", uLog)) << RunLog().substr(uLog);
    // These steps must run before the queue is read, because reading it makes the room that lets a
    // registration through.
    Ticks(3);
    EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_REG_REPORT).empty()) << "nothing left while the queue was full";
    /* the queue drained above: the next step sends it */
    Ticks(1);
    const std::vector<Reply> regs = Requests(kAlarm, IVRA_MSG_ALM_REG_REPORT);
    ASSERT_EQ(1u, regs.size());
    EXPECT_EQ(Hex(Le16(1)), Hex(regs[0].payload));
    (void)Answer(kAlarm, regs[0], Le16(0));
    Ticks(30);
    EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_REG_REPORT).empty()) << "no second registration";
}

TEST_F(BinAlarmTest, FullListOfTwoAlarmsAndAnUnansweredList)
{
    // Brings the service's number to 1. Without it the NMS's 0 would be in step and the alarm
    // manager would not be asked at all.
    Raise(1);
    (void)Frames();
    Nms(BIN_CMD_ALM_SYNC, 0x6001, Be32(0));
    const std::vector<Reply> asks = Requests(kAlarm, IVRA_MSG_ALM_GET_ACTIVE);
    ASSERT_EQ(1u, asks.size());
    const std::string a = Le32(11) + Le16(0x301) + Le16(0x4001) + Le32(500) + Le32(1) + Le16(0x4000) + Le16(0);
    // Differs from the first alarm in every field, so swapped records or fields cannot go
    // unnoticed.
    const std::string b = Le32(12) + Le16(0x302) + Le16(0x4002) + Le32(600) + Le32(2) + Le16(0xC200) + Le16(3);
    (void)Answer(kAlarm, asks[0], Le16(2) + a + b);
    // An 11-byte head and two records of 20 bytes, 51 in all, in the order the manager gave them.
    EXPECT_EQ(Hex(Be32(1) + S({1, 0, 0}) + Be32(2) + NmsAlarm(11, 0x301, 0x4001, 500, 1, 0x4000, 0) +
                  NmsAlarm(12, 0x302, 0x4002, 600, 2, 0xC200, 3)),
              Hex(OneFrame(BIN_CMD_ALM_SYNC)));
    /* an answer that holds fewer records than it counts is not sent on */
    Nms(BIN_CMD_ALM_SYNC, 0x6002, Be32(0));
    (void)Answer(kAlarm, Requests(kAlarm, IVRA_MSG_ALM_GET_ACTIVE).at(0), Le16(3) + a + b);
    EXPECT_TRUE(Frames().empty());
    /* no answer within 40 ticks: nothing for the NMS */
    const size_t uLog = RunLog().size();
    Nms(BIN_CMD_ALM_SYNC, 0x6003, Be32(0));
    ASSERT_EQ(1u, Requests(kAlarm, IVRA_MSG_ALM_GET_ACTIVE).size());
    Ticks(41);
    EXPECT_NE(std::string::npos, RunLog().find("TimeOut", uLog));
    EXPECT_TRUE(Frames().empty());
    /* a command without the NMS's number asks nothing */
    Nms(BIN_CMD_ALM_SYNC, 0x6004, S({0, 0, 1}));
    // Three bytes cannot hold the 32-bit number, so the command is dropped before any question
    // goes out.
    EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_GET_ACTIVE).empty());
    EXPECT_TRUE(Frames().empty());
}

// The serials pass from big-endian to little-endian and back, while each result shrinks from 16
// bits to one byte. 0x89ABCDEF has its top bit set, so a log that printed it as signed would not
// show 2309737967.
TEST_F(BinAlarmTest, ClearingAnswersEverySerialAndLogsEach)
{
    Nms(BIN_CMD_ALM_CLEAR, 0x7001, Be16(2) + Be32(5) + Be32(0x89ABCDEF));
    const std::vector<Reply> asks = Requests(kAlarm, IVRA_MSG_ALM_FORCE_FINISH);
    ASSERT_EQ(1u, asks.size());
    EXPECT_EQ(Hex(Le16(2) + Le32(5) + Le32(0x89ABCDEF)), Hex(asks[0].payload));
    (void)OperLogs();
    /* the first cleared, the second not an active alarm */
    (void)Answer(kAlarm, asks[0], Le16(2) + Le32(5) + Le16(0) + Le32(0x89ABCDEF) + Le16(2));
    u16 u16Word = 0;
    EXPECT_EQ(Hex(Be16(2) + Be32(5) + S({0}) + Be32(0x89ABCDEF) + S({2})), Hex(OneFrame(BIN_CMD_ALM_CLEAR, &u16Word)));
    EXPECT_EQ(0x7001, u16Word);
    const std::vector<std::string> logs = OperTexts();
    ASSERT_EQ(2u, logs.size());
    EXPECT_TRUE(Holds({logs[0]}, "Clear Active alarm(No. 5) ")) << Hex(logs[0]);
    // The word "fail" is added only for a result other than 0, here the 2 of the second serial.
    EXPECT_FALSE(Holds({logs[0]}, "fail"));
    EXPECT_TRUE(Holds({logs[1]}, "Clear Active alarm(No. 2309737967) fail")) << logs[1];

    /* three serials counted, two given: nothing asked */
    Nms(BIN_CMD_ALM_CLEAR, 0x7002, Be16(3) + Be32(5) + Be32(6));
    // Three serials need 2 + 12 = 14 bytes and the command has 10. It is refused as a whole,
    // without clearing the two serials that are there.
    EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_FORCE_FINISH).empty());
    /* an answer shorter than its count, and no answer at all: nothing for the NMS */
    Nms(BIN_CMD_ALM_CLEAR, 0x7003, Be16(1) + Be32(5));
    (void)Answer(kAlarm, Requests(kAlarm, IVRA_MSG_ALM_FORCE_FINISH).at(0), Le16(2) + Le32(5) + Le16(0));
    const size_t uLog = RunLog().size();
    Nms(BIN_CMD_ALM_CLEAR, 0x7004, Be16(1) + Be32(5));
    Ticks(41);
    EXPECT_NE(std::string::npos, RunLog().find("TimeOut", uLog));
    // No frame was taken since the good answer, so this covers all three commands above, 0x7002 to
    // 0x7004.
    EXPECT_TRUE(Frames().empty());
}

/* ---- the alarm history ---- */

TEST_F(BinAlarmTest, WholeHistoryInOnePageThenTheSessionEndFreesSlotAndFile)
{
    ASSERT_EQ(0u, StartSession(0x21, BIN_FILE_TYPE_ALARM, kWhole));
    const std::vector<Reply> asks = Requests(kAlarm, IVRA_MSG_ALM_QUERY2);
    ASSERT_EQ(1u, asks.size());
    // The whole time range, from serial 1 on, at most 200 records a page. The later page tests
    // differ from this only in the serial.
    EXPECT_EQ(Hex(Le16(0) + Le32(0) + Le32(0xFFFFFFFF) + Le32(1) + Le16(200) + S({0})), Hex(asks[0].payload));
    EXPECT_EQ(Hex(FileHead(1, 0)), Hex(Board(HistoryFile(0x21)))) << "the head first";
    (void)Answer(kAlarm, asks[0], Page(0, 2, 3, HistRecords(1, 2)));
    // The records go into the file byte for byte as the manager gave them; only the count in the
    // head is brought up to date.
    EXPECT_EQ(Hex(FileHead(1, 2) + HistRecords(1, 2)), Hex(Board(HistoryFile(0x21))));
    EXPECT_EQ(BIN_FT_READY, StateOf(0x21)) << "handed to the session";
    // A finished file keeps its slot, as the session still has to read it; only the end of the
    // session gives both back.
    ASSERT_NE(nullptr, Alarms()->Slot(0));
    Abort(0x21, BIN_FILE_TYPE_ALARM);
    EXPECT_EQ(nullptr, Alarms()->Slot(0));
    EXPECT_FALSE(zevtest::BoardFileExists(HistoryFile(0x21)));
}

TEST_F(BinAlarmTest, RangeInTheUnitsZoneAndAnEmptyRange)
{
    // The offset is what is added to local time to reach GMT, negative to the east. The query
    // comes out two hours later than the range given, 10:00 as 12:00, so the sign matters here.
    ASSERT_EQ(0u, QTA_TzOffsetSet(-7200));   /* two hours east of GMT */
    const std::string range = S({24, 3, 1, 10, 0, 0, 0}) + S({24, 3, 2, 10, 30, 0, 0});
    ASSERT_EQ(0u, StartSession(0x22, BIN_FILE_TYPE_ALARM, range));
    const std::vector<Reply> asks = Requests(kAlarm, IVRA_MSG_ALM_QUERY2);
    ASSERT_EQ(1u, asks.size());
    EXPECT_EQ(Hex(Le16(0) + Le32(Secs(2024, 3, 1, 12, 0, 0)) + Le32(Secs(2024, 3, 2, 12, 30, 0)) + Le32(1) + Le16(200) +
                  S({0})),
              Hex(asks[0].payload));
    (void)Answer(kAlarm, asks[0], S({0, 0, 0}));
    EXPECT_EQ(Hex(FileHead(1, 0)), Hex(Board(HistoryFile(0x22)))) << "only the head, count 0";
    EXPECT_EQ(BIN_FT_READY, StateOf(0x22));
    /* a range that is no time refuses the session */
    ASSERT_EQ(0u, StartSession(0x23, BIN_FILE_TYPE_ALARM, S({24, 13, 1, 10, 0, 0, 0}) + S({24, 3, 2, 10, 30, 0, 0})));
    EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_QUERY2).empty());
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0x23));
    EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0x23));
}

TEST_F(BinAlarmTest, MoreThan200RecordsComeInPagesAHundredMillisecondsApart)
{
    ASSERT_EQ(0u, StartSession(0x24, BIN_FILE_TYPE_ALARM, kWhole));
    const Reply first = Requests(kAlarm, IVRA_MSG_ALM_QUERY2).at(0);
    u32 u32High = 0;
    u32 u32Before = 0;
    u32 u32After = 0;
    QTA_MillSecNow(&u32High, &u32Before);
    (void)Answer(kAlarm, first, Page(1, 200, 201, HistRecords(1, 200)));
    QTA_MillSecNow(&u32High, &u32After);
    // The wait happens while the answer is being handled, so it falls between the two readings.
    // The unsigned difference of the low words stays right even if they wrap in between.
    EXPECT_GE(u32After - u32Before, 100u) << "the task waits before it asks again";
    const std::vector<Reply> second = Requests(kAlarm, IVRA_MSG_ALM_QUERY2);
    ASSERT_EQ(1u, second.size());
    // The second query starts at 201, the next serial named by the first page; the range and the
    // page size stay the same.
    EXPECT_EQ(Hex(Le16(0) + Le32(0) + Le32(0xFFFFFFFF) + Le32(201) + Le16(200) + S({0})), Hex(second[0].payload));
    (void)Answer(kAlarm, second[0], Page(0, 50, 251, HistRecords(201, 50)));
    // 200 + 50 records. The 12-byte head is compared by itself first, so a wrong total is reported
    // without 6000 bytes of records around it.
    EXPECT_EQ(Hex(FileHead(1, 250)), Hex(Board(HistoryFile(0x24)).substr(0, 12))) << "the total of both pages";
    EXPECT_EQ(Hex(FileHead(1, 250) + HistRecords(1, 250)), Hex(Board(HistoryFile(0x24))));
    EXPECT_EQ(BIN_FT_READY, StateOf(0x24));
}

TEST_F(BinAlarmTest, ParametersOf13And15BytesAndASixthUploadAreRefused)
{
    struct Case {
        u16 u16Sid;
        std::string params;
        const char *pszLog;
    } kCases[] = {{0x31, kWhole.substr(0, 13), "ResvLen@0xd"}, {0x32, kWhole + S({0}), "ResvLen@0xf"}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszLog);
        const size_t uLog = RunLog().size();
        ASSERT_EQ(0u, StartSession(c.u16Sid, BIN_FILE_TYPE_ALARM, c.params));
        EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_QUERY2).empty());
        EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(c.u16Sid));
        EXPECT_NE(std::string::npos, RunLog().find(c.pszLog, uLog));
        AckEnd(c.u16Sid, BIN_FILE_TYPE_ALARM);
    }
    // Five sessions take all the slots and stay open because their queries are not answered, which
    // leaves none for the sixth.
    for (u16 u16Sid = 0x41; u16Sid <= 0x45; ++u16Sid) {
        ASSERT_EQ(0u, StartSession(u16Sid, BIN_FILE_TYPE_ALARM, kWhole));
    }
    EXPECT_EQ(5u, Requests(kAlarm, IVRA_MSG_ALM_QUERY2).size());
    const size_t uLog = RunLog().size();
    ASSERT_EQ(0u, StartSession(0x46, BIN_FILE_TYPE_ALARM, kWhole));
    EXPECT_TRUE(Requests(kAlarm, IVRA_MSG_ALM_QUERY2).empty());
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0x46));
    EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0x46));
    EXPECT_NE(std::string::npos, RunLog().find("IndexERR", uLog));
    EXPECT_FALSE(zevtest::BoardFileExists(HistoryFile(0x46)));
}

// The answers come in reverse order and with different counts and serials, so a page matched by
// order of arrival instead of by its request would end up in the wrong file.
TEST_F(BinAlarmTest, TwoUploadsAtOnceEachCountTheirOwnRecords)
{
    ASSERT_EQ(0u, StartSession(0x51, BIN_FILE_TYPE_ALARM, kWhole));
    ASSERT_EQ(0u, StartSession(0x52, BIN_FILE_TYPE_ALARM, kWhole));
    const std::vector<Reply> asks = Requests(kAlarm, IVRA_MSG_ALM_QUERY2);
    ASSERT_EQ(2u, asks.size());
    (void)Answer(kAlarm, asks[1], Page(0, 3, 4, HistRecords(1, 3)));
    (void)Answer(kAlarm, asks[0], Page(0, 1, 2, HistRecords(9, 1)));
    EXPECT_EQ(Hex(FileHead(1, 1) + HistRecords(9, 1)), Hex(Board(HistoryFile(0x51))));
    EXPECT_EQ(Hex(FileHead(1, 3) + HistRecords(1, 3)), Hex(Board(HistoryFile(0x52))));
}

TEST_F(BinAlarmTest, APageThatFailsRefusesTheSession)
{
    struct Case {
        const char *pszName;
        // Gets the query the service is waiting on and makes that page fail, by silence, by a
        // short answer or by removing the file after its head was written.
        std::function<void(const Reply &)> fail;
    } kCases[] = {
        {"no answer in 60 ticks", [this](const Reply &) { Ticks(61); }},
        {"fewer records than counted", [this](const Reply &r) { (void)Answer(kAlarm, r, Page(0, 3, 4, HistRecords(1, 2))); }},
        {"the file gone", [this](const Reply &r) {
             (void)BRD_Unlink(HistoryFile(0x61).c_str());
             (void)Answer(kAlarm, r, Page(0, 1, 2, HistRecords(1, 1)));
         }},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0u, StartSession(0x61, BIN_FILE_TYPE_ALARM, kWhole));
        c.fail(Requests(kAlarm, IVRA_MSG_ALM_QUERY2).at(0));
        EXPECT_EQ(BIN_FT_FINISHED, StateOf(0x61));
        EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0x61));
        // All cases use session 0x61, so each must be closed before the next; the slot and the
        // file are released only at this point.
        AckEnd(0x61, BIN_FILE_TYPE_ALARM);
        EXPECT_EQ(nullptr, Alarms()->Slot(0)) << "the end frees the slot";
        EXPECT_FALSE(zevtest::BoardFileExists(HistoryFile(0x61)));
    }
}

/* A page that comes after its session ended must not feed the next session in that slot. */
TEST_F(BinAlarmTest, APageOfAnEndedSessionLeavesTheNextOneInItsSlotAlone)
{
    ASSERT_EQ(0u, StartSession(0x71, BIN_FILE_TYPE_ALARM, kWhole));
    const Reply late = Requests(kAlarm, IVRA_MSG_ALM_QUERY2).at(0);
    Abort(0x71, BIN_FILE_TYPE_ALARM);
    ASSERT_EQ(0u, StartSession(0x72, BIN_FILE_TYPE_ALARM, kWhole));
    const Reply own = Requests(kAlarm, IVRA_MSG_ALM_QUERY2).at(0);
    ASSERT_NE(nullptr, Alarms()->Slot(0));
    EXPECT_EQ(0x72, Alarms()->Slot(0)->stHead.u16SessionId) << "the same slot";
    const size_t uLog = RunLog().size();
    (void)Answer(kAlarm, late, Page(0, 2, 3, HistRecords(1, 2)));
    EXPECT_NE(std::string::npos, RunLog().find("!HisAlm", uLog));
    // The late page held two records; a head still counting 0 shows that none of them was written.
    EXPECT_EQ(Hex(FileHead(1, 0)), Hex(Board(HistoryFile(0x72))));
    EXPECT_EQ(BIN_FT_STARTED, StateOf(0x72)) << "still waiting for its own page";
    (void)Answer(kAlarm, own, Page(0, 1, 2, HistRecords(40, 1)));
    EXPECT_EQ(Hex(FileHead(1, 1) + HistRecords(40, 1)), Hex(Board(HistoryFile(0x72))));
    EXPECT_EQ(BIN_FT_READY, StateOf(0x72));
}

}  // namespace
}  // namespace bintest
