/*
 * The battery-test records on the recording panel: the log read through the
 * file service (head, then every record), the list newest first with its
 * page scroll bar and cursor rules on a three-line screen, the nine details
 * with their code tables, "NA" and the rounded temperature, and "No Record"
 * for an empty, unreadable or unanswered log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bytes.h"
#include "ivra_msg_types.h"
#include "lui_menu_batt_test.h"
#include "lui_port_fixture.h"

namespace {

using namespace zevtest::lefields;

// The path takes part in both directions: Read() expects it in the page's request and FileAnswer()
// echoes it by default. Both add a terminating zero that the length byte counts, so the wire
// length is kPath.size() + 1.
const std::string kPath = LUI_BATT_TEST_LOG_PATH;

// Copies the bytes of the float instead of converting its value, so 46.5f becomes 0x423A0000 and
// not 46. The local variable hides the type of the same name from its declaration on.
u32 Bits(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, sizeof(f));
    return u32;
}

// The measured values are kept as raw 32-bit patterns rather than floats, so that a record can
// also carry 0xFFFFFFFF, which the page shows as "NA".
struct Record {
    u8 u8Order;
    u8 u8Type;
    u8 u8Result;
    u8 u8Stop;
    u32 u32Start;
    u32 u32End;
    u32 u32Volt;
    u32 u32Current;
    u32 u32Capacity;
    u32 u32Temp;
};

// Starts from a zero-filled record and overwrites fixed offsets; bytes without a field here stay
// zero. Replacing four bytes by four keeps the length, on which the read length expected in
// OpenWith() depends.
std::string Pack(const Record &r)
{
    std::string s(LUI_BATT_TEST_RECORD_LEN, '\0');
    s[0] = static_cast<char>(r.u8Order);
    s[1] = static_cast<char>(r.u8Type);
    s[2] = static_cast<char>(r.u8Result);
    // The stop reason sits at offset 4, not 3: byte 3 has no field here and stays zero.
    s[4] = static_cast<char>(r.u8Stop);
    s.replace(8, 4, U32(r.u32Start));
    s.replace(12, 4, U32(r.u32End));
    s.replace(24, 4, U32(r.u32Volt));
    s.replace(28, 4, U32(r.u32Current));
    s.replace(32, 4, U32(r.u32Capacity));
    s.replace(36, 4, U32(r.u32Temp));
    return s;
}

/* 2023-05-04 10:20 and 13:30 UTC; 2022-12-31 23:59 UTC; 2021-01-02 00:00 UTC */
constexpr u32 kMay4 = 1683195600u;
// 11400 seconds after the start, which is 3 h 10 min: 10:20 becomes 13:30.
constexpr u32 kMay4End = 1683207000u;
// One minute before midnight, so a small error in the time conversion would show another day,
// month and year.
constexpr u32 kNewYearsEve = 1672531140u;
constexpr u32 kJan2 = 1609545600u;

/* The answer {u16 result; u8 path length; path; u32 offset; u16 length; data}. */
std::string FileAnswer(u16 u16Result, u32 u32Offset, const std::string &data, const std::string &path = kPath)
{
    // The data length is taken from the data itself, so an answer with too few records is still
    // well formed and can be refused only for holding less than was asked.
    return U16(u16Result) + U8(static_cast<u32>(path.size() + 1)) + path + std::string(1, '\0') + U32(u32Offset) +
           U16(static_cast<u32>(data.size())) + data;
}
// The record count lies at offset 4 of an otherwise zero head. The page computes its second read
// from it: a count of 2 asks for 2 * LUI_BATT_TEST_RECORD_LEN bytes.
std::string Head(u32 u32Count)
{
    std::string s(LUI_BATT_TEST_HEAD_LEN, '\0');
    s.replace(4, 4, U32(u32Count));
    return s;
}

const char *const k39[] = {LUI_NINE("Record No.")};
const char *const k40[] = {LUI_NINE("Test Type")};
const char *const k41[] = {LUI_NINE("Manual test")};
const char *const k42[] = {LUI_NINE("AC fail test")};
const char *const k45[] = {LUI_NINE("No test")};
const char *const k46[] = {LUI_NINE("Start Time")};
const char *const k47[] = {LUI_NINE("Test Result")};
const char *const k48[] = {LUI_NINE("No result")};
const char *const k49[] = {LUI_NINE("Test normal")};
const char *const k52[] = {LUI_NINE("End Time")};
const char *const k53[] = {LUI_NINE("End Voltage")};
const char *const k54[] = {LUI_NINE("Avg. Dis. Cur.")};
const char *const k55[] = {LUI_NINE("Dis. Capacity")};
const char *const k56[] = {LUI_NINE("Battery Temperature")};
const char *const k57[] = {LUI_NINE("Stop Reason")};
const char *const k58[] = {LUI_NINE("Low voltage")};
const char *const k64[] = {LUI_NINE("Low temperature")};
const char *const k65[] = {LUI_NINE("No Record")};
const char *const k88[] = {LUI_NINE("Short test")};
const char *const k89[] = {LUI_NINE("No Cause")};
// The first number is the text id the page looks up. The ids have gaps, so a record with a code
// not used below may need a further row here.
const LuiTextRow kBattTexts[] = {{39, k39}, {40, k40}, {41, k41}, {42, k42}, {45, k45}, {46, k46}, {47, k47},
                             {48, k48}, {49, k49}, {52, k52}, {53, k53}, {54, k54}, {55, k55}, {56, k56},
                             {57, k57}, {58, k58}, {64, k64}, {65, k65}, {88, k88}, {89, k89}};

// The test plays the equipment manager: Open() enters the page, Read() takes the request it sent
// and Deliver() answers with that request's sequence number. The page states seen here are 3 while
// loading, 1 in the list, 2 in the details and 0 after leaving.
class LuiBattTestTest : public luitest::PortScreensTest {
protected:
    void SetUp() override
    {
        PortScreensTest::SetUp();
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kBattTexts, sizeof(kBattTexts) / sizeof(kBattTexts[0]), 1));
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            // The frame has to move to another menu before the page is freed, or it would go on
            // holding a pointer to a deleted object.
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
        PortScreensTest::TearDown();
    }
    /* The read request the page sent: {u8 path length; path; u32 offset; u16 length}. */
    zevtest::Reply Read(u32 u32Offset, u16 u16Len)
    {
        // Taking the request also removes it, so a later look at the queue shows just what the
        // page sent afterwards.
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(IVRA_MSG_EQ_PLUGIN_READ_FILE, q.type);
        EXPECT_EQ(U8(static_cast<u32>(kPath.size() + 1)) + kPath + std::string(1, '\0') + U32(u32Offset) + U16(u16Len),
                  q.payload);
        return q;
    }
    void Open()
    {
        // reset() frees the page of a preceding round. That is valid in a loop because the round
        // ended with escape, which took the frame back to its parent menu.
        m_pMenu.reset(static_cast<CBarMenuBattTest *>(CBarMenuBattTest::Create(nullptr)));
        EnterMenu(m_pMenu.get());
        EXPECT_EQ(3u, m_pMenu->GetState());
    }
    /* Entered with the records of the log, in file order. */
    void OpenWith(const std::vector<Record> &records)
    {
        Open();
        const zevtest::Reply head = Read(0, LUI_BATT_TEST_HEAD_LEN);
        // The count in the head triggers the second read. The list must not be empty here: a count
        // of 0 brings no further request, and the Read() below would find none.
        Deliver(IVRA_MODULE_EQUIP_MANAGER, head.type, head.seq, FileAnswer(0, 0, Head(static_cast<u32>(records.size()))));
        std::string data;
        for (const Record &r : records) {
            data += Pack(r);
        }
        // The records are asked for in one piece directly behind the head, so three records mean
        // offset LUI_BATT_TEST_HEAD_LEN and three record lengths.
        const zevtest::Reply all = Read(LUI_BATT_TEST_HEAD_LEN, static_cast<u16>(data.size()));
        Deliver(IVRA_MODULE_EQUIP_MANAGER, all.type, all.seq, FileAnswer(0, LUI_BATT_TEST_HEAD_LEN, data));
        EXPECT_EQ(1u, m_pMenu->GetState());
    }
    std::unique_ptr<CBarMenuBattTest> m_pMenu;
};

// The capacity of all ones gives "NA" among valid values, and 25.5 degrees is the tie that rounds
// up to 26.
const Record kNewest = {1, 2, 1, 1, kMay4, kMay4End, Bits(46.5f), Bits(12.3f), 0xFFFFFFFFu, Bits(25.5f)};
// Covers the negative side: -0.5 keeps its sign with one decimal, and as a temperature it rounds
// away from zero to -1.
const Record kSecond = {2, 4, 0, 7, kNewYearsEve, kNewYearsEve, Bits(-0.5f), Bits(0.0f), Bits(100.0f), Bits(-0.5f)};
// Type 9, result 7 and stop code 9 come out as "No test", "No result" and "No Cause". The capacity
// 3.25 is exact in binary and prints as 3.2, the even neighbour.
const Record kThird = {3, 9, 7, 9, kJan2, kJan2, 0xFFFFFFFFu, 0xFFFFFFFFu, Bits(3.25f), 0xFFFFFFFFu};

TEST_F(LuiBattTestTest, ThreeRecordsOnAThreeLineScreen)
{
    /* stored oldest first: the list goes by the order byte, numbered "%2d." */
    OpenWith({kThird, kNewest, kSecond});
    EXPECT_EQ(3u, m_pMenu->GetCount());
    EXPECT_EQ(" 1.2023-05-04", Line(1));
    EXPECT_TRUE(luitest::RowInverted(1));
    EXPECT_EQ(" 2.2022-12-31", Line(2));
    EXPECT_TRUE(ScrollBarShown()) << "three records on a screen of three lines";
    Key(LUI_KEY_UP);
    EXPECT_EQ(0u, m_pMenu->GetCursor()) << "no wrap at the newest";
    EXPECT_EQ(0u, m_pMenu->GetTop());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(1u, m_pMenu->GetCursor());
    EXPECT_EQ(0u, m_pMenu->GetTop());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(2u, m_pMenu->GetCursor()) << "down on the second line scrolls";
    EXPECT_EQ(1u, m_pMenu->GetTop());
    EXPECT_EQ(" 2.2022-12-31", Line(1));
    EXPECT_EQ(" 3.2021-01-02", Line(2));
    EXPECT_TRUE(luitest::RowInverted(2));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(2u, m_pMenu->GetCursor()) << "the last record";
    // The cursor goes from 2 to 1 while the top is already 1, so just the highlight moves; the
    // next press has to scroll.
    Key(LUI_KEY_UP);
    EXPECT_EQ(1u, m_pMenu->GetCursor());
    EXPECT_EQ(1u, m_pMenu->GetTop());
    Key(LUI_KEY_UP);
    EXPECT_EQ(0u, m_pMenu->GetCursor()) << "up on the top line scrolls back";
    EXPECT_EQ(0u, m_pMenu->GetTop());
    EXPECT_EQ(" 1.2023-05-04", Line(1));
}

// Walks the table once per record. The records are passed newest first, so the loop index matches
// both the list position and the column to compare.
TEST_F(LuiBattTestTest, TheNineDetailsOfARecord)
{
    struct Case {
        const char *pszLabel;
        const char *pszNewest;
        const char *pszSecond;
        const char *pszThird;
    };
    const Case kItems[] = {
        {"Start Time", "2023-05-04 10:20", "2022-12-31 23:59", "2021-01-02 00:00"},
        {"End Time", "2023-05-04 13:30", "2022-12-31 23:59", "2021-01-02 00:00"},
        {"Test Type", "AC fail test", "Short test", "No test"},
        {"Stop Reason", "Low voltage", "Low temperature", "No Cause"},
        {"Test Result", "Test normal", "No result", "No result"},
        {"End Voltage", "46.5V", "-0.5V", "NA"},
        {"Avg. Dis. Cur.", "12.3A", "0.0A", "NA"},
        {"Dis. Capacity", "NA", "100.0Ah", "3.2Ah"},
        {"Battery Temperature", "26degC", "-1degC", "NA"},
    };
    OpenWith({kNewest, kSecond, kThird});
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r + 1);
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(2u, m_pMenu->GetState());
        EXPECT_EQ("Record No.: " + std::to_string(r + 1), Line(0));
        // Nine items and nine presses of down: after the loop the page has wrapped to item 0,
        // which the check behind it relies on.
        for (const Case &c : kItems) {
            SCOPED_TRACE(c.pszLabel);
            EXPECT_EQ(c.pszLabel, Line(1));
            EXPECT_EQ((r == 0) ? c.pszNewest : (r == 1) ? c.pszSecond : c.pszThird, Line(2));
            Key(LUI_KEY_DOWN);
        }
        EXPECT_EQ(0u, m_pMenu->GetItem()) << "down on the last item: the first";
        Key(LUI_KEY_UP);
        EXPECT_EQ(8u, m_pMenu->GetItem()) << "up on the first item: the last";
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(2u, m_pMenu->GetState()) << "enter does nothing in the detail";
        Key(LUI_KEY_ESC);
        EXPECT_EQ(1u, m_pMenu->GetState());
        EXPECT_EQ(0u, m_pMenu->GetItem());
        // Back in the list, this moves to the next record for the following round. On the third
        // record it has no effect, as the list does not wrap.
        Key(LUI_KEY_DOWN);
    }
}

// Each round ends in the same state, an empty list that ignores down and enter, whatever kept the
// records from arriving.
TEST_F(LuiBattTestTest, NoRecordWhenTheLogGivesNone)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: none */
    };
    // The answer for another file claims three records, so it would bring a second read if the
    // page did not compare the path.
    const Case kCases[] = {
        {"an empty log", FileAnswer(0, 0, Head(0))},
        {"a failed read", FileAnswer(1, 0, std::string(LUI_BATT_TEST_HEAD_LEN, '\0'))},
        {"the answer for another file", FileAnswer(0, 0, Head(3), "/mnt/log/batt_test/batt_test_first.log")},
        {"no answer", ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open();
        const zevtest::Reply q = Read(0, LUI_BATT_TEST_HEAD_LEN);
        if (c.answer.empty()) {
            // One tick beyond the limit, so that the wait has certainly run out.
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            Deliver(IVRA_MODULE_EQUIP_MANAGER, q.type, q.seq, c.answer);
        }
        EXPECT_TRUE(SentTo(IVRA_MODULE_EQUIP_MANAGER).empty()) << "one request only";
        EXPECT_EQ(1u, m_pMenu->GetState());
        EXPECT_EQ("No Record", Line(1));
        Key(LUI_KEY_DOWN);
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(1u, m_pMenu->GetState()) << "nothing to open";
        Key(LUI_KEY_ESC);
        EXPECT_EQ(0u, m_pMenu->GetState());
        EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    }
}

// The head announces two records and the answer has the right path and offset but one record.
// Taking it would leave the second list entry without data.
TEST_F(LuiBattTestTest, TheRecordsAnswerMustHoldEveryRecord)
{
    Open();
    const zevtest::Reply head = Read(0, LUI_BATT_TEST_HEAD_LEN);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, head.type, head.seq, FileAnswer(0, 0, Head(2)));
    const zevtest::Reply all = Read(LUI_BATT_TEST_HEAD_LEN, 2 * LUI_BATT_TEST_RECORD_LEN);
    /* one record where two were asked: not taken, the page keeps waiting */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, all.type, all.seq, FileAnswer(0, LUI_BATT_TEST_HEAD_LEN, Pack(kNewest)));
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_FALSE(m_pMenu->HasRecords());
    Key(LUI_KEY_ESC);
    // The incomplete answer does not end the wait, so the page must still be left by key and must
    // report no records afterwards.
    EXPECT_EQ(0u, m_pMenu->GetState()) << "escape leaves while loading";
    EXPECT_EQ(0u, m_pMenu->GetCount());
}

}  // namespace
