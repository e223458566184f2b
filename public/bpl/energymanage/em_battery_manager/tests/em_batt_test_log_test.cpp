/*
 * The battery test log on the simulated board: the bytes of the total, first,
 * order and sample files after one, three and thirty-seven tests written
 * through the equipment manager's file service, the result table, the
 * checked-test months with their CSV, the conversion of planted older files,
 * the deletion and damaged files.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "em_batt_fixture.h"
#include "em_batt_test_cells.h"
#include "em_batt_test_log.h"
#include "em_public.h"
#include "equip_file_process.h"
#include "qta.h"

namespace embatt {
namespace {

// Takes ints so that byte values above 127 and masked expressions can be listed without a cast at
// each call. The cast to char keeps the low eight bits, so 200 becomes the byte 0xC8.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

std::string Zeros(size_t uCount) { return std::string(uCount, '\0'); }
std::string Ones(size_t uCount) { return std::string(uCount, '\xFF'); }

// Copies with memcpy because a field inside a string buffer need not be aligned for a u32. There
// is no bounds check, so the tests check the size of the buffer first where a short file would
// matter.
u32 U32At(const std::string &s, size_t uAt)
{
    u32 u32Value = 0;
    memcpy(&u32Value, s.data() + uAt, 4);
    return u32Value;
}

float F32At(const std::string &s, size_t uAt)
{
    float fValue = 0.0f;
    memcpy(&fValue, s.data() + uAt, 4);
    return fValue;
}

// Writes the value in the machine's own byte order. It matches the byte lists given to Bytes only
// on a little-endian machine, where LE32(1) is 1, 0, 0, 0.
std::string LE32(u32 u32Value)
{
    std::string out(4, '\0');
    memcpy(&out[0], &u32Value, 4);
    return out;
}

// Gives the exact bit pattern of the float, so a comparison through it allows no rounding. Values
// that are calculated on the way, such as a duration in hours, go through F32At and a tolerance
// instead.
std::string LEF(float fValue)
{
    std::string out(4, '\0');
    memcpy(&out[0], &fValue, 4);
    return out;
}

// Gives the log tests a board with one battery string and a way to run a whole test without
// waiting. Begin starts a test and moves its start into the past, RunTest also ends it and pumps
// the file requests, and File and Exists then look at what reached the board root.
class BattTestLogTest : public BattControlTest {
protected:
    // The base SetUp has to run first, as the cells and m_pBatt used below come from it. The file
    // service must also be up before a test ends, since the log files are written through its
    // messages.
    void SetUp() override
    {
        BattControlTest::SetUp();
        ASSERT_EQ(0, EquipFileProcessInit());
        // A multiple of 1 is normal speed, at which a test needs 1796 s for its result to count.
        // The 2000 s used by many tests is above that.
        Put(BC_TM_MIN, 1);
        PutF(BC_BUS_VOLT, 50.0f);
        PutF(BC_STRING_CAP1, 100.0f);
        PutF(BC_STRING_CUR1, -10.0f);
        PutF(BC_TOTAL_BATT_CUR, -10.0f);
        PutF(BC_REMAIN_AH1, 80.0f);
        // Mask 1 with a count of 1 makes string 1 the only string present. The all-ones fields
        // that the tests expect for strings 2 to 8 follow from this.
        m_pBatt->Event().SetPresence(1, 1);
    }
    CEMBattEvent &Ev() { return m_pBatt->Event(); }
    CEMBattTestLog &Log() { return m_pBatt->Event().TestLog(); }
    // Only the low word is returned. It holds the seconds since 1970 until the year 2106, and the
    // tests need it only for differences and for comparison with stored start times.
    static u32 Now()
    {
        SysTime stNow = {};
        EmPublic_GetLocalTime(&stNow);
        u32 u32High = 0, u32Low = 0;
        (void)QTA_SystimeSecSince1970(&stNow, &u32High, &u32Low);
        return u32Low;
    }
    /* A test of the mode that lasted the seconds and ended on the stop reason; its start time is returned. */
    u32 Begin(u32 u32Mode, u32 u32Seconds)
    {
        // The mode is set before StartTestLog so that the record is opened for the right kind of
        // test: mode 3 ends up as type 1 in the files.
        Ev().m_u32TestMode = u32Mode;
        Log().StartTestLog();
        // The start is moved back after StartTestLog, which would otherwise overwrite it. All
        // three copies must get the same value, because the record, the voltage-step file and the
        // timed file each store their own start time and the tests compare them.
        const u32 u32Start = Now() - u32Seconds;
        Log().m_stRecord.u32Start = u32Start;
        Log().m_stVoltLog.u32Start = u32Start;
        Log().m_stTimeLog.u32Start = u32Start;
        return u32Start;
    }
    // The stop reason must be in place before FinishTestLog, which derives result, capacity and
    // reason from it. The files can be read only after Pump, because FinishTestLog starts a chain
    // of requests whose answers trigger the next steps.
    u32 RunTest(u32 u32Mode, u32 u32Stop, u32 u32Seconds)
    {
        const u32 u32Start = Begin(u32Mode, u32Seconds);
        Ev().m_u32StopReason = u32Stop;
        Ev().m_u32TestMode = 0;
        Log().FinishTestLog();
        Pump();
        return u32Start;
    }
    static std::string File(const std::string &name) { return zevtest::ReadBoardFile("/mnt/log/batt_test/" + name); }
    // An empty name asks for the folder itself.
    static bool Exists(const std::string &name) { return zevtest::BoardFileExists("/mnt/log/batt_test/" + name); }
};

// Pins the layout of each file. The total log is a 44-byte head (format, count, 36 order bytes)
// and one 136-byte record per slot, so one test gives 44 + 136 = 180 bytes. A changed field order
// or padding in the stored structures shows up here.
TEST_F(BattTestLogTest, TheFirstTestMakesTheFolderAndEveryFileByteForByte)
{
    ASSERT_FALSE(Exists(""));
    const u32 u32Start = RunTest(3, 5, 2000);
    const std::string total = File("batt_test_total.log");
    ASSERT_EQ(180u, total.size());
    EXPECT_EQ(Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1}) + Zeros(35), total.substr(0, 44));
    const std::string record = total.substr(44);
    /* order 1, manual test, normal, 100 %, time limit, one string, format mark */
    EXPECT_EQ(Bytes({1, 1, 1, 100, 2, 1, 0x20, 0}), record.substr(0, 8));
    EXPECT_EQ(u32Start, U32At(record, 8));
    // Not an equality, as the clock may move on between the backdating and the end of the test.
    EXPECT_GE(U32At(record, 12) - u32Start, 2000u);
    // The duration is stored in hours: 2000 s is 0.5556. The tolerance of 0.001 h allows 3.6 s of
    // running time.
    EXPECT_NEAR(2000.0 / 3600.0, F32At(record, 16), 0.001);
    EXPECT_EQ(LEF(50.0f), record.substr(20, 4));
    EXPECT_EQ(LEF(50.0f), record.substr(24, 4));
    /* strings 2 to 8 are not present: all-ones in the three arrays */
    EXPECT_EQ(Ones(28), record.substr(44, 28));
    EXPECT_EQ(Ones(28), record.substr(76, 28));
    EXPECT_EQ(LEF(80.0f), record.substr(104, 4));
    EXPECT_EQ(Ones(28), record.substr(108, 28));
    EXPECT_EQ(Bytes({1}) + Zeros(35), File("batt_test_manage.log"));
    EXPECT_EQ(record, File("batt_test_first.log"));
    const std::string bv = File("batt_test_bv1.log");
    const std::string bt = File("batt_test_bt1.log");
    // A 48-byte head and 60 samples of 36 bytes: the voltage and eight string currents.
    ASSERT_EQ(2208u, bv.size());
    // A 48-byte head and 600 samples of 44 bytes: the sample number, two floats and eight string
    // currents.
    ASSERT_EQ(26448u, bt.size());
    EXPECT_EQ(1u, U32At(bv, 0)) << "no voltage movement: the start sample only";
    EXPECT_EQ(Bytes({1, 2, 1, 1}), bv.substr(4, 4)) << "type, reason, strings, result";
    EXPECT_EQ(Bytes({1, 2, 1, 1}), bt.substr(4, 4)) << "type, reason, result, strings";
    // One u32 flag per string, eight in all; only string 1 is flagged.
    EXPECT_EQ(LE32(1) + Zeros(28), bv.substr(16, 32));
    EXPECT_EQ(LEF(50.0f) + LEF(-10.0f) + Ones(28), bv.substr(48, 36));
    EXPECT_EQ(Ones(28), bv.substr(48 + 36 + 8, 28)) << "a sample not taken keeps all-ones currents";
}

// An order byte is the age of a slot's test, with 1 for the newest. Slots fill upwards while each
// new test raises the older bytes by one, so three tests leave 3, 2, 1. The same byte is repeated
// at the start of each record.
TEST_F(BattTestLogTest, TheThirdTestOrdersTheSlotsNewestLast)
{
    RunTest(3, 5, 2000);
    RunTest(4, 7, 2100);
    const u32 u32Third = RunTest(6, 5, 2200);
    const std::string total = File("batt_test_total.log");
    ASSERT_EQ(44u + 3u * 136u, total.size());
    EXPECT_EQ(Bytes({1, 0, 0, 0, 3, 0, 0, 0, 3, 2, 1}) + Zeros(33), total.substr(0, 44));
    EXPECT_EQ(u32Third, U32At(total, 44 + 272 + 8));
    EXPECT_EQ(3, total[44]);
    EXPECT_EQ(2, total[44 + 136]);
    EXPECT_EQ(1, total[44 + 272]);
    EXPECT_EQ(Bytes({3, 2, 1}) + Zeros(33), File("batt_test_manage.log"));
    /* file k holds the test whose order byte is k */
    EXPECT_EQ(u32Third, U32At(File("batt_test_bt1.log"), 8));
    EXPECT_EQ(u32Third, U32At(File("batt_test_bv1.log"), 8));
    EXPECT_TRUE(Exists("batt_test_bv3.log"));
    EXPECT_FALSE(Exists("batt_test_bv4.log"));
}

// After 36 tests slot 0 has order 36 and is the oldest. The next test takes that slot with order 1
// and the rest move up by one, so slot 1 goes from 35 to 36 and slot 35 from 1 to 2. The count
// stays at 36.
TEST_F(BattTestLogTest, TheThirtySeventhTestOverwritesTheOldestSlot)
{
    std::vector<u32> starts;
    for (u32 k = 0; k < 37; ++k) {
        starts.push_back(RunTest(3, 7, 100 + k));   /* operator stops: no first record */
    }
    const std::string total = File("batt_test_total.log");
    ASSERT_EQ(44u + 36u * 136u, total.size());
    EXPECT_EQ(36u, U32At(total, 4));
    std::string order = Bytes({1});
    for (int k = 1; k < 36; ++k) {
        order.push_back(static_cast<char>(37 - k));
    }
    EXPECT_EQ(order, total.substr(8, 36));
    EXPECT_EQ(order, File("batt_test_manage.log"));
    EXPECT_EQ(starts[36], U32At(total, 44 + 8)) << "slot 0 got the 37th test";
    EXPECT_EQ(starts[1], U32At(total, 44 + 136 + 8));
    EXPECT_EQ(starts[36], U32At(File("batt_test_bt1.log"), 8));
    EXPECT_EQ(starts[1], U32At(File("batt_test_bt36.log"), 8)) << "the first test's files are gone";
    EXPECT_EQ(starts[1], U32At(File("batt_test_bv36.log"), 8));
    EXPECT_FALSE(Exists("batt_test_first.log")) << "no test had a result";
}

/* The write requests for the total log since the last call, each walked entry by entry. */
struct TotalWrite {
    size_t uPayload = 0;
    u32 u32Entries = 0;
    std::vector<std::pair<u32, u16>> entries;   /* offset, length */
    bool bWalked = false;                       /* the entries end exactly at the payload's end */
};

// Picks the requests for the total log out of the recorded writes and splits them into entries. It
// clears the recorded list at the end, so each call sees only the writes made since the one
// before.
std::vector<TotalWrite> TotalWrites(std::vector<FileWrite> *pWrites)
{
    const std::string path = std::string("/mnt/log/batt_test/batt_test_total.log") + Zeros(1);
    std::vector<TotalWrite> out;
    for (const FileWrite &w : *pWrites) {
        const std::string &p = w.payload;
        // The payload starts with the path length (39, with the terminating zero), the path and
        // the entry count, 41 bytes together. The size test comes first because the later ones,
        // and the read of byte 40, index into the payload.
        if (p.size() < 41 || static_cast<u8>(p[0]) != 39 || p.compare(1, 39, path) != 0) {
            continue;
        }
        TotalWrite t;
        t.uPayload = p.size();
        t.u32Entries = static_cast<u8>(p[40]);
        size_t uAt = 41;
        // Each entry is a u32 offset, a u16 length and the data. The bound covers only the six
        // header bytes; a length that runs past the end stops the loop and leaves uAt beyond the
        // size, so bWalked becomes false.
        for (u32 e = 0; e < t.u32Entries && uAt + 6 <= p.size(); ++e) {
            const u32 u32Off = U32At(p, uAt);
            const u16 u16Len = static_cast<u16>(static_cast<u8>(p[uAt + 4]) | (static_cast<u8>(p[uAt + 5]) << 8));
            t.entries.emplace_back(u32Off, u16Len);
            uAt += 6u + u16Len;
        }
        t.bWalked = t.entries.size() == t.u32Entries && uAt == p.size();
        out.push_back(t);
    }
    pWrites->clear();
    return out;
}

TEST_F(BattTestLogTest, TheTotalLogRequestHoldsTwoPlusCountEntries)
{
    m_writes.clear();
    for (u32 k = 1; k <= 37; ++k) {
        RunTest(3, 7, 100 + k);
        const std::vector<TotalWrite> writes = TotalWrites(&m_writes);
        ASSERT_EQ(1u, writes.size()) << "test " << k;
        const TotalWrite &t = writes[0];
        const u32 u32Count = (k < 36) ? k : 36;
        EXPECT_EQ(2u + u32Count, t.u32Entries) << "test " << k;
        // The 41 leading bytes, 6 + 44 for the head, 6 + 136 for the record and 6 + 1 for each
        // order byte. One test gives 240 bytes and a full log gives 485.
        EXPECT_EQ(219u + 7u * (u32Count + 2u), t.uPayload) << "test " << k;
        ASSERT_TRUE(t.bWalked) << "test " << k;
        /* the head, the new record in its slot, then each slot's order byte */
        EXPECT_EQ(std::make_pair(u32{0}, u16{44}), t.entries[0]);
        const u32 u32Slot = (k <= 36) ? k - 1 : 0;
        EXPECT_EQ(std::make_pair(44u + 136u * u32Slot, u16{136}), t.entries[1]) << "test " << k;
        for (u32 s = 0; s < u32Count; ++s) {
            EXPECT_EQ(std::make_pair(44u + 136u * s, u16{1}), t.entries[2 + s]) << "test " << k << " slot " << s;
        }
    }
}

// Stop 7 gives result 0 and makes no first file. Stop 5 gives result 1 and creates it, and the
// later stop 3, though it also has a result, must leave it untouched.
TEST_F(BattTestLogTest, TheFirstLogTakesTheFirstResultAndNeverChanges)
{
    RunTest(3, 7, 2000);
    EXPECT_FALSE(Exists("batt_test_first.log"));
    const u32 u32Start = RunTest(3, 5, 2000);
    const std::string first = File("batt_test_first.log");
    ASSERT_EQ(136u, first.size());
    EXPECT_EQ(u32Start, U32At(first, 8));
    RunTest(3, 3, 2000);
    EXPECT_EQ(first, File("batt_test_first.log"));
}

TEST_F(BattTestLogTest, ResultCapacityAndReasonByStop)
{
    // Differs from the rated 100 Ah, so the table shows which stop takes the capacity from this
    // cell: stop 3 gives 45, while stop 5 gives 100.
    PutF(BC_FIXED_CAP1, 45.0f);
    struct Case {
        u32 u32Stop;
        u32 u32Seconds;
        u8 u8Result, u8Capacity, u8Reason;
    };
    // A capacity of 255 means none was determined. The last three rows test the minimum duration
    // of 1796 s: at 1795 s, stop 5 loses its result but keeps capacity 100 and reason 2.
    const Case kCases[] = {
        {7, 7200, 0, 255, 4},   {5, 7200, 1, 100, 2},  {3, 7200, 3, 45, 1},  {1, 7200, 0, 255, 5},
        {2, 7200, 0, 255, 7},   {6, 7200, 1, 255, 6},  {8, 7200, 0, 255, 3}, {0, 7200, 0, 255, 0},
        {9, 7200, 0, 255, 0},   {5, 1796, 1, 100, 2},  {5, 1795, 0, 100, 2}, {3, 1000, 0, 45, 1},
    };
    for (const Case &c : kCases) {
        RunTest(3, c.u32Stop, c.u32Seconds);
        const BattTestRecord &r = Log().m_stRecord;
        EXPECT_EQ(c.u8Result, r.u8Result) << c.u32Stop << " after " << c.u32Seconds;
        EXPECT_EQ(c.u8Capacity, r.u8Capacity) << c.u32Stop;
        EXPECT_EQ(c.u8Reason, r.u8Reason) << c.u32Stop;
    }
}

TEST_F(BattTestLogTest, TheMinimumDurationNeverWrapsForLargeMultiples)
{
    struct Case {
        u32 u32Multiple;
        s64 s64T;
    };
    // The minimum is 1800 divided by the multiple, less 4 s, and not below 0. A multiple of 2
    // gives 896 and 450 gives 0; 451 would give 3 - 4 = -1, which in unsigned arithmetic would be
    // a huge limit that no test could reach. A multiple of 0 counts as 1.
    const Case kCases[] = {{1, 1796}, {2, 896}, {450, 0}, {451, 0}, {2000, 0}, {0, 1796}};
    for (const Case &c : kCases) {
        Put(BC_TM_MIN, c.u32Multiple);
        EXPECT_EQ(c.s64T, Log().MinimumDuration()) << c.u32Multiple;
    }
    Put(BC_TM_MIN, 600);
    RunTest(3, 5, 0);
    EXPECT_EQ(1u, Log().m_stRecord.u8Result) << "a quick test of a sped-up unit still counts";
}

TEST_F(BattTestLogTest, ATwoHourTestHas121TimedSamplesNumberedFromZero)
{
    Begin(3, 7200);
    // With two calls in each 2 s tick, 7200 calls stand for two hours. The loop does not wait, so
    // the samples follow the number of calls and not the clock: one per 60 calls, and one for the
    // start.
    for (int iRun = 0; iRun < 7200; ++iRun) {
        Log().SampleTestLog();
    }
    EXPECT_EQ(121u, Log().m_stTimeLog.u32Count);
    for (u32 n = 0; n < 121; ++n) {
        ASSERT_EQ(n, Log().m_stTimeLog.astSample[n].u32Number);
    }
    EXPECT_EQ(1u, Log().m_stVoltLog.u32Count) << "the voltage never moved";
    /* a move of more than 0.2 V takes a voltage-step sample */
    PutF(BC_BUS_VOLT, 49.85f);
    Log().SampleTestLog();
    EXPECT_EQ(1u, Log().m_stVoltLog.u32Count);
    // The step is measured from the last stored sample, not from the previous call. 49.7 V is only
    // 0.15 V below the last reading but 0.3 V below the stored 50.0 V.
    PutF(BC_BUS_VOLT, 49.7f);
    Log().SampleTestLog();
    EXPECT_EQ(2u, Log().m_stVoltLog.u32Count);
}

TEST_F(BattTestLogTest, AccumulationSumsDischargeOnlyAndLogsAPositiveCurrentOnce)
{
    Begin(3, 0);
    // A pass stands for 2 s, so 1800 passes at 10 A add 1800 * 10 * 2 / 3600 = 10 Ah.
    for (int i = 0; i < 1800; ++i) {   /* one hour of passes at 10 A */
        Log().AccumulateTestLog();
    }
    EXPECT_NEAR(10.0f, Log().m_stRecord.fAh, 0.01f);
    EXPECT_NEAR(-10.0f, Log().m_stRecord.fAvgCur, 0.001f);
    EXPECT_NEAR(10.0f, Log().m_stRecord.afStringAh[0], 0.01f);
    PutF(BC_TOTAL_BATT_CUR, 3.0f);
    PutF(BC_STRING_CUR1, 3.0f);
    Log().AccumulateTestLog();
    Log().AccumulateTestLog();
    EXPECT_NEAR(10.0f, Log().m_stRecord.fAh, 0.01f) << "a charging current adds nothing";
    const std::string log = RunLog();
    const size_t uFirst = log.find("T>BC3.00");
    ASSERT_NE(std::string::npos, uFirst);
    EXPECT_EQ(std::string::npos, log.find("T>BC3.00", uFirst + 1));
}

TEST_F(BattTestLogTest, ACheckedTestStoresItsMonthOnceAndExportsTheCsv)
{
    SysTime stNow = {};
    EmPublic_GetLocalTime(&stNow);
    Ev().m_u32CheckedTest = 1;
    Begin(3, 7200);
    Ev().m_u32CapFixDue = 1;
    Ev().m_u32StopReason = 3;
    Log().FinishTestLog();
    Pump();
    EXPECT_EQ(0u, Ev().m_u32CapFixDue);
    const std::string manage = File("batt_test_check_manage.log");
    // The six bytes are the oldest slot, the number of months stored, then the last month and its
    // year, low byte first. The last month is what keeps a second test in the same month from
    // being stored.
    EXPECT_EQ(Bytes({0, 1, stNow.u8Month, 0, stNow.u16Year & 0xFF, stNow.u16Year >> 8}), manage);
    const std::string check = File("batt_test_check.log");
    // Four bytes of month and year, then four rows of 30 floats: voltage at 4, current at 124, Ah
    // at 244 and temperature at 364.
    ASSERT_EQ(484u, check.size());
    EXPECT_EQ(Bytes({stNow.u8Month, 1, stNow.u16Year & 0xFF, stNow.u16Year >> 8}), check.substr(0, 4));
    EXPECT_EQ(LEF(50.0f), check.substr(4, 4));
    EXPECT_EQ(LEF(-10.0f), check.substr(124, 4));
    EXPECT_EQ(LEF(0.0f), check.substr(244, 4)) << "the record's Ah begins at its start";
    EXPECT_EQ(Ones(4), check.substr(364, 4)) << "no temperature reading";
    const std::string csv = zevtest::ReadBoardFile(BTL_CSV_PATH);
    std::string header = "Month,Index";
    for (int n = 0; n < 30; ++n) {
        header += "," + std::to_string(n);
    }
    const std::string tag = "Y" + std::to_string(stNow.u16Year) + "-M" + std::to_string(stNow.u8Month);
    std::string expected = header + "\n" + tag + ",Batt Volt,50.000000";
    for (int n = 1; n < 30; ++n) {
        expected += ",0.000000";
    }
    expected += "\n" + tag + ",Batt Current,-10.000000";
    ASSERT_GE(csv.size(), expected.size());
    EXPECT_EQ(expected, csv.substr(0, expected.size()));
    // An all-ones value is exported as NA, while points that were never reached are exported as
    // zero.
    EXPECT_NE(std::string::npos, csv.find(tag + ",Batt Temp,NA,0.000000"));
    size_t uLines = 0;
    for (char c : csv) {
        uLines += (c == '\n') ? 1 : 0;
    }
    EXPECT_EQ(5u, uLines);
    EXPECT_NE(std::string::npos, RunLog().find("Checktest"));
    /* a second checked test in the month stores nothing */
    Ev().m_u32CheckedTest = 1;
    Begin(3, 7200);
    PutF(BC_BUS_VOLT, 48.0f);
    Ev().m_u32CapFixDue = 1;
    Log().FinishTestLog();
    Pump();
    EXPECT_EQ(check, File("batt_test_check.log"));
    EXPECT_EQ(manage, File("batt_test_check_manage.log"));
}

TEST_F(BattTestLogTest, The37thMonthGoesToSlotZero)
{
    ASSERT_EQ(0, BRD_MkdirAll(BTL_DIR, 0755));
    // The year is 0x07D0. A month in the past is needed, or the new test would count as a repeat
    // and store nothing.
    zevtest::WriteBoardFile(BTL_CHECK_MANAGE_PATH, Bytes({0, 36, 1, 0, 0xD0, 0x07}));   /* January 2000 */
    zevtest::WriteBoardFile(BTL_CHECK_PATH, std::string(36u * 484u, '\x11'));
    Ev().m_u32CheckedTest = 1;
    Begin(3, 7200);
    Ev().m_u32CapFixDue = 1;
    Ev().m_u32StopReason = 3;
    Log().FinishTestLog();
    Pump();
    const std::string manage = File("batt_test_check_manage.log");
    EXPECT_EQ(1, manage[0]) << "the oldest slot moves on";
    EXPECT_EQ(36, manage[1]);
    const std::string check = File("batt_test_check.log");
    ASSERT_EQ(36u * 484u, check.size());
    EXPECT_NE(std::string(484, '\x11'), check.substr(0, 484));
    EXPECT_EQ(std::string(484, '\x11'), check.substr(484, 484));
}

// Old records hold six strings and take 40 + 3 * 24 = 112 bytes; new ones hold eight and take 136.
// The converter has to spread the three arrays, fill strings 7 and 8 with zeros and set the format
// mark, while every other byte stays as it was.
TEST_F(BattTestLogTest, ConversionOfOldRecordsAndTimedFiles)
{
    ASSERT_EQ(0, BRD_MkdirAll(BTL_DIR, 0755));
    std::string head = LE32(0) + LE32(3) + Bytes({3, 2, 1}) + Zeros(33);
    std::string records;
    for (int r = 0; r < 3; ++r) {
        std::string old = Bytes({static_cast<char>(3 - r), 1, 1, 100, 2, 1, 0, 0}) + LE32(1000 + r) + Zeros(28);
        for (int a = 0; a < 3; ++a) {
            for (int i = 0; i < 6; ++i) {
                old += LEF(static_cast<float>(10 * a + i));
            }
        }
        ASSERT_EQ(112u, old.size());
        records += old;
    }
    zevtest::WriteBoardFile(BTL_TOTAL_PATH, head + records);
    /* timed file 1 in layout B: count 2, head bytes, times, 600 samples of 36 bytes */
    std::string bt = LE32(2) + Bytes({1, 2, 1, 1}) + LE32(1000) + LE32(2000);
    for (int n = 0; n < 600; ++n) {
        bt += LE32(n) + LEF(50.0f) + LEF(20.0f);
        for (int i = 0; i < 6; ++i) {
            bt += LEF(-1.0f - i);
        }
    }
    ASSERT_EQ(21616u, bt.size());
    zevtest::WriteBoardFile("/mnt/log/batt_test/batt_test_bt1.log", bt);
    // Set by hand because the files are planted after the fixture is already up.
    Log().m_bConvPending = true;
    Log().ConversionStart();
    Pump();
    const std::string total = File("batt_test_total.log");
    ASSERT_EQ(452u, total.size());
    EXPECT_EQ(1u, U32At(total, 0));
    EXPECT_EQ(head.substr(4), total.substr(4, 40));
    for (int r = 0; r < 3; ++r) {
        const std::string rec = total.substr(44 + 136 * r, 136);
        EXPECT_EQ(0x20, rec[6]);
        EXPECT_EQ(records.substr(112 * r, 6), rec.substr(0, 6));
        EXPECT_EQ(records.substr(112 * r + 7, 33), rec.substr(7, 33));
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(records.substr(112 * r + 40 + 24 * a, 24), rec.substr(40 + 32 * a, 24));
            EXPECT_EQ(Zeros(8), rec.substr(40 + 32 * a + 24, 8)) << "strings 7 and 8 at 0.0";
        }
    }
    const std::string converted = File("batt_test_bt1.log");
    ASSERT_EQ(26448u, converted.size());
    EXPECT_EQ(bt.substr(0, 16), converted.substr(0, 16));
    EXPECT_EQ(LE32(1) + Zeros(28), converted.substr(16, 32)) << "string 1 flagged";
    EXPECT_EQ(bt.substr(16, 36), converted.substr(48, 36));
    EXPECT_EQ(Zeros(8), converted.substr(48 + 36, 8));
    EXPECT_EQ(Log().m_u32ConvCount, 3u);
}

TEST_F(BattTestLogTest, AConversionBrokenAfterTheRecordsOnlyWritesTheFlag)
{
    ASSERT_EQ(0, BRD_MkdirAll(BTL_DIR, 0755));
    // The format is still 0 but the records already have 136 bytes each. Converting them again
    // would scramble them, so only the first four bytes may change. The filler puts 0x5A where the
    // 0x20 mark belongs, so the mark is not what identifies a finished record.
    const std::string rest = LE32(2) + Bytes({2, 1}) + Zeros(34) + std::string(2 * 136, '\x5A');
    zevtest::WriteBoardFile(BTL_TOTAL_PATH, LE32(0) + rest);
    Log().m_bConvPending = true;
    Log().ConversionStart();
    Pump();
    EXPECT_EQ(LE32(1) + rest, File("batt_test_total.log"));
    /* a current head is left alone */
    const std::string current = LE32(1) + LE32(1) + Bytes({1}) + Zeros(35) + std::string(112, '\x33');
    zevtest::WriteBoardFile(BTL_TOTAL_PATH, current);
    Log().m_bConvPending = true;
    Log().ConversionStart();
    Pump();
    EXPECT_EQ(current, File("batt_test_total.log"));
}

TEST_F(BattTestLogTest, TheClearCommandRemovesTheFolderAndTheNextTestStartsAtSlotZero)
{
    RunTest(3, 5, 2000);
    RunTest(3, 5, 2000);
    Put(BC_INSTALL_TIME, 1000);
    Put(BC_TEST_LOG_CLEAR_CMD, 0);
    // The first sight of an installation time does not count as a change.
    EXPECT_EQ(0u, Log().ClearCheck());
    Put(BC_TEST_LOG_CLEAR_CMD, 1);
    (void)Sent();
    EXPECT_EQ(1u, Log().ClearCheck());
    Pump();
    std::vector<SetRequest> sets = SetsOf(TakeSets(), kBattGroupId, 0x208d);
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(0u, sets[0].u32Value);
    // ClearCheck only reports that a deletion is due and resets the command; the folder goes with
    // this call.
    Log().DeleteAllLogs();
    EXPECT_FALSE(zevtest::BoardFileExists(BTL_DIR));
    EXPECT_NE(std::string::npos, RunLog().find("TestRec Rst"));
    RunTest(3, 5, 2000);
    const std::string total = File("batt_test_total.log");
    ASSERT_EQ(180u, total.size());
    EXPECT_EQ(Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1}) + Zeros(35), total.substr(0, 44));
    /* a change of the installation time clears as well, once */
    Put(BC_TEST_LOG_CLEAR_CMD, 0);
    Put(BC_INSTALL_TIME, 2000);
    EXPECT_EQ(1u, Log().ClearCheck());
    // The new time was remembered by the call before, so one change clears only once.
    EXPECT_EQ(0u, Log().ClearCheck());
    Log().DeleteAllLogs();
    Log().DeleteAllLogs();
    EXPECT_NE(std::string::npos, RunLog().find("LOG > Test Deleted Fail Because of Dir Not Exist!"));
}

TEST_F(BattTestLogTest, TheRollbackConverterRemovesTheFolder)
{
    RunTest(3, 5, 2000);
    EXPECT_EQ(0u, BattTestLog_RollbackConverter("2", 1, "1", 1));
    EXPECT_FALSE(zevtest::BoardFileExists(BTL_DIR));
    EXPECT_NE(std::string::npos, RunLog().find("DelTestLog"));
    // The folder is already gone, which the converter reports as a failure.
    EXPECT_NE(0u, BattTestLog_RollbackConverter("2", 1, "1", 1));
}

TEST_F(BattTestLogTest, AFullOrderWithRepeatedBytesStaysWithinItsRange)
{
    ASSERT_EQ(0, BRD_MkdirAll(BTL_DIR, 0755));
    // All 36 slots are in use and 33 of them share the largest order, 36. The first of these, slot
    // 3, takes the new test with order 1. The smaller bytes go up by one, while the other 36s stay
    // at 36 instead of growing past the range.
    zevtest::WriteBoardFile(BTL_MANAGE_PATH, Bytes({3, 6, 1}) + std::string(33, '\x24'));
    RunTest(3, 7, 100);
    /* the head carries the new order (the order file waits for sample files that are not there) */
    const std::string total = File("batt_test_total.log");
    ASSERT_GE(total.size(), 44u);
    EXPECT_EQ(Bytes({4, 7, 2, 1}) + std::string(32, '\x24'), total.substr(8, 36))
        << "the first largest slot takes the record";
}

TEST_F(BattTestLogTest, DamagedFilesAreReadWithoutAWriteOutsideTheirLayout)
{
    struct Case {
        const char *pszWhy;
        std::string path;
        std::string content;
    };
    // Each value lies just outside or far beyond its range: a head cut to 8 bytes, more records
    // than the 36 slots, an order above 36 and a slot above 35. Used unchecked, they would lead to
    // offsets outside the files or arrays.
    const Case kCases[] = {
        {"short head", BTL_TOTAL_PATH, LE32(0) + LE32(3)},
        {"count 37", BTL_TOTAL_PATH, LE32(0) + LE32(37) + Zeros(36) + std::string(37 * 112, '\x44')},
        {"order byte 200", BTL_MANAGE_PATH, Bytes({200, 1}) + Zeros(34)},
        {"oldest slot 99", BTL_CHECK_MANAGE_PATH, Bytes({99, 36, 1, 0, 0xD0, 0x07})},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        (void)BattTestLog_RemoveFolder();
        ASSERT_EQ(0, BRD_MkdirAll(BTL_DIR, 0755));
        zevtest::WriteBoardFile(c.path, c.content);
        Log().m_bConvPending = true;
        Log().ConversionStart();
        Pump();
        if (c.path == BTL_TOTAL_PATH) {
            EXPECT_EQ(c.content, File("batt_test_total.log")) << "nothing converted";
            continue;
        }
        // The order is also held in memory and outlives the removed folder. Without this reset a
        // case would go on from the previous one's slots instead of reading the planted file.
        memset(Log().m_aucSlotOrder, 0, sizeof(Log().m_aucSlotOrder));
        Ev().m_u32CheckedTest = 1;
        Begin(3, 7200);
        Ev().m_u32CapFixDue = 1;
        Ev().m_u32StopReason = 3;
        Log().FinishTestLog();
        Pump();
        EXPECT_EQ(Bytes({1}) + Zeros(35), File("batt_test_manage.log")) << "counted as empty";
        EXPECT_EQ(180u, File("batt_test_total.log").size()) << "slot 0";
        EXPECT_EQ(484u, File("batt_test_check.log").size()) << "slot 0";
        const std::string manage = File("batt_test_check_manage.log");
        ASSERT_EQ(6u, manage.size());
        EXPECT_EQ(0, manage[0]);
        EXPECT_EQ(1, manage[1]);
    }
}

}  // namespace
}  // namespace embatt
