/*
 * The four-line battery-test records on the recording panel at line spacing
 * 0: the head then all records read, three records to a list page with the
 * page scroll bar from four on, Up and Down wrapping round the list with its
 * first and last page, and the detail formats (dates, codes, "NA", the
 * temperature rounded half away from zero, a stop reason without text shown
 * by its number).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_msg_types.h"
#include "lui_pdu_batt_test.h"
#include "lui_pdu_helpers.h"
#include "lui_port_fixture.h"

namespace lui_pdu_batt_records_test {

using namespace zevtest::lefields;

// The requests and the answers both carry this path with a length byte that counts the closing
// NUL: 38 characters give 39.
const std::string kPath = "/mnt/log/batt_test/batt_test_total.log";
// Height in pixels of a text row at line gap 0. RowText searches this many lines, and the bottom
// row starts this far above the panel's lower edge.
constexpr int kPitch = 12;

// Copies the bit pattern of the float instead of converting its value, so 48.0f becomes 0x42400000
// and not 48.
u32 Bits(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, sizeof(f));
    return u32;
}

struct Record {
    // 1 marks the newest record; higher numbers are older.
    u8 u8Order;
    u8 u8Type;
    u8 u8Result;
    u8 u8Stop;
    u32 u32Start;
    u32 u32End;
    // The four measured values are held as raw bits, so a case can also pass a pattern such as
    // 0xFFFFFFFF that stands for "no value".
    u32 u32Volt;
    u32 u32Current;
    u32 u32Capacity;
    u32 u32Temp;
};

// Builds one 136-byte file record. Bytes that are not set here stay zero, and each replace swaps
// four bytes for four so that the later offsets keep their place.
std::string Pack(const Record &r)
{
    std::string s(136, '\0');
    s[0] = static_cast<char>(r.u8Order);
    s[1] = static_cast<char>(r.u8Type);
    s[2] = static_cast<char>(r.u8Result);
    s[4] = static_cast<char>(r.u8Stop);
    s.replace(8, 4, U32(r.u32Start));
    s.replace(12, 4, U32(r.u32End));
    s.replace(24, 4, U32(r.u32Volt));
    s.replace(28, 4, U32(r.u32Current));
    s.replace(32, 4, U32(r.u32Capacity));
    s.replace(36, 4, U32(r.u32Temp));
    return s;
}

/* 2023-05-04 10:20 and 13:30 UTC */
constexpr u32 kMay4 = 1683195600u;
constexpr u32 kMay4End = 1683207000u;
constexpr u32 kDay = 86400u;

// Answer to a file read: result, path length, path with NUL, offset, data size, data. The NUL is
// added as a one-character string because appending the literal "\0" would add nothing.
std::string FileAnswer(u16 u16Result, u32 u32Offset, const std::string &data)
{
    return U16(u16Result) + U8(static_cast<u32>(kPath.size() + 1)) + kPath + std::string(1, '\0') + U32(u32Offset) +
           U16(static_cast<u32>(data.size())) + data;
}
// The 44-byte file head with the record count at offset 4; the records follow directly behind it.
std::string Head(u32 u32Count)
{
    std::string s(44, '\0');
    s.replace(4, 4, U32(u32Count));
    return s;
}

const char *const k39[] = {LUI_NINE("Record No.")};
const char *const k40[] = {LUI_NINE("Test Type")};
const char *const k41[] = {LUI_NINE("Manual test")};
const char *const k45[] = {LUI_NINE("No test")};
const char *const k46[] = {LUI_NINE("Start Time")};
const char *const k47[] = {LUI_NINE("Test Result")};
const char *const k49[] = {LUI_NINE("Test normal")};
const char *const k52[] = {LUI_NINE("End Time")};
const char *const k53[] = {LUI_NINE("End Voltage")};
const char *const k54[] = {LUI_NINE("Avg. Dis. Cur.")};
const char *const k55[] = {LUI_NINE("Dis. Capacity")};
const char *const k56[] = {LUI_NINE("Battery Temperature")};
const char *const k57[] = {LUI_NINE("Stop Reason")};
const char *const k64[] = {LUI_NINE("Low temperature")};
const char *const k65[] = {LUI_NINE("No Record")};
const char *const k89[] = {LUI_NINE("No Cause")};
// Pairs each text id with its strings. Stop reason 9 has no text here, which the case that expects
// the bare number relies on.
const LuiTextRow kTexts[] = {{39, k39}, {40, k40}, {41, k41}, {45, k45}, {46, k46}, {47, k47}, {49, k49}, {52, k52},
                             {53, k53}, {54, k54}, {55, k55}, {56, k56}, {57, k57}, {64, k64}, {65, k65}, {89, k89}};

class LuiPduBattTest : public luitest::PortScreensTest {
protected:
    void SetUp() override
    {
        PortScreensTest::SetUp();
        ASSERT_EQ(0u, m_pDisplay->SetLineGap(0));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kTexts, sizeof(kTexts) / sizeof(kTexts[0]), 1));
    }
    void TearDown() override
    {
        // The menu must get its leave event and be destroyed while the base fixture is still up.
        Close();
        PortScreensTest::TearDown();
    }
    void Close()
    {
        // The pointer is null before the first Open and after each Close, so closing twice is
        // harmless and Open can be called repeatedly in one test.
        if (m_pMenu != nullptr) {
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
    }
    /* Entered, the head and the records answered (no records: the head only). */
    void Open(const std::vector<Record> &records)
    {
        Close();
        m_pMenu.reset(static_cast<CPduBarMenuBattTest *>(CPduBarMenuBattTest::Create(nullptr)));
        EnterMenu(m_pMenu.get());
        zevtest::Reply q = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(0x154u, q.type);
        EXPECT_EQ(U8(static_cast<u32>(kPath.size() + 1)) + kPath + std::string(1, '\0') + U32(0) + U16(44), q.payload);
        // The answer repeats the type and sequence number of the request. The count in the head
        // decides whether the menu goes on to ask for records.
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q.type, q.seq, FileAnswer(0, 0, Head(static_cast<u32>(records.size()))));
        if (records.empty()) {
            return;
        }
        // All records are requested in one read behind the head: five records give 680 bytes at
        // offset 44.
        q = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(U8(static_cast<u32>(kPath.size() + 1)) + kPath + std::string(1, '\0') + U32(44) +
                      U16(static_cast<u32>(records.size() * 136)),
                  q.payload)
            << "count x 136 at offset 44";
        std::string data;
        for (const Record &r : records) {
            data += Pack(r);
        }
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q.type, q.seq, FileAnswer(0, 44, data));
        EXPECT_EQ(1u, m_pMenu->GetState());
    }
    // Returns the text of the row that starts at line iFrom. The first printable cell, searched
    // line by line from the left, begins the text, and reading goes on in glyph-wide steps up to
    // the first unprintable cell. A space counts as printable, so leading blanks are kept.
    static std::string RowText(int iFrom)
    {
        for (int y = iFrom; y < iFrom + kPitch && y + luitest::kGlyphH <= luitest::kPanelH; ++y) {
            // Text may not begin in the rightmost 5 pixels, but the read below runs to the full
            // panel width.
            for (int x = 0; x + luitest::kGlyphW <= luitest::kPanelW - 5; ++x) {
                const char c = luitest::CellAt(x, y).c;
                if (c >= 0x20 && c < 0x7F) {
                    std::string out;
                    for (int at = x; at + luitest::kGlyphW <= luitest::kPanelW; at += luitest::kGlyphW) {
                        const char d = luitest::CellAt(at, y).c;
                        if (d < 0x20 || d >= 0x7F) {
                            break;
                        }
                        out.push_back(d);
                    }
                    return out;
                }
            }
        }
        return "";
    }
    /* The list rows (three under the title). */
    static std::vector<std::string> ListRows()
    {
        std::vector<std::string> out;
        for (u8 r = 1; r <= 3; ++r) {
            const std::string s = RowText(PDU_LUI_RowY(r, 3));
            // Empty rows are dropped, so a shorter list gives a shorter vector.
            if (!s.empty()) {
                out.push_back(s);
            }
        }
        return out;
    }
    /* Records of newest-first order n = 1.., one day apart, started on 4 May. */
    static std::vector<Record> Records(u8 u8Count)
    {
        std::vector<Record> out;
        // For a count of 3 the first record gets order 3 and starts on 2 May, the last gets order
        // 1 and starts on 4 May.
        for (u8 i = 0; i < u8Count; ++i) {
            /* stored oldest first: the order bytes count down */
            out.push_back({static_cast<u8>(u8Count - i), 1, 1, 1, kMay4 - (u8Count - 1u - i) * kDay, kMay4End,
                           Bits(48.0f), Bits(10.0f), Bits(20.0f), Bits(25.0f)});
        }
        return out;
    }
    std::unique_ptr<CPduBarMenuBattTest> m_pMenu;
};

TEST_F(LuiPduBattTest, NoRecordShownAndOnlyEscapeActs)
{
    Open({});
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_EQ("No Record", RowText(PDU_LUI_RowY(1, 2)));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(1u, m_pMenu->GetState()) << "Enter does nothing";
    Key(LUI_KEY_ESC);
    // Escape in the list state leaves the menu for its parent node.
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
}

TEST_F(LuiPduBattTest, PagesOfThreeWrapRoundTheList)
{
    Open(Records(3));
    EXPECT_EQ((std::vector<std::string>{" 1.2023-05-04", " 2.2023-05-03", " 3.2023-05-02"}), ListRows())
        << "newest first";
    EXPECT_FALSE(ScrollBarShown()) << "three records fit";
    Open(Records(5));
    EXPECT_TRUE(ScrollBarShown()) << "five records: the page scroll bar";
    // Cursor and top are zero-based and hold the state expected after the key.
    struct Step {
        u8 u8Key;
        u16 u16Cursor;
        u16 u16Top;
    };
    // The steps build on each other, so their order matters. The top moves only when the cursor
    // leaves the three visible rows: with top 2 the cursor goes from 4 to 2 unmoved, and at 1 it
    // pulls the top to 1. The last page of five records has top 5 - 3 = 2.
    const Step kSteps[] = {
        {LUI_KEY_UP, 4, 2},     /* the first up: the last, on the last page */
        {LUI_KEY_UP, 3, 2},   {LUI_KEY_UP, 2, 2}, {LUI_KEY_UP, 1, 1},
        {LUI_KEY_DOWN, 2, 1}, {LUI_KEY_DOWN, 3, 1}, {LUI_KEY_DOWN, 4, 2},
        {LUI_KEY_DOWN, 0, 0},   /* the last down: the first, on the first page */
    };
    for (const Step &s : kSteps) {
        Key(s.u8Key);
        EXPECT_EQ(s.u16Cursor, m_pMenu->GetCursor());
        EXPECT_EQ(s.u16Top, m_pMenu->GetTop());
    }
    // From the first record Up wraps again, this time to check the drawn rows, whose numbers count
    // from 1.
    Key(LUI_KEY_UP);
    EXPECT_EQ((std::vector<std::string>{" 3.2023-05-02", " 4.2023-05-01", " 5.2023-04-30"}), ListRows());
}

TEST_F(LuiPduBattTest, DetailFormats)
{
    struct Case {
        const char *pszName;
        Record record;
        // Number of Down presses from the first detail item, which is also the item's index.
        u16 u16Item;
        const char *pszTitle;
        const char *pszValue;
    };
    // The halves tell the rounding rules apart: 24.5 would give 24 if rounded to even, and -0.5
    // would give 0 if cut off.
    const Case kCases[] = {
        {"start time", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0, 0}, 0, "Start Time", "2023-05-04 10:20"},
        {"end time", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0, 0}, 1, "End Time", "2023-05-04 13:30"},
        {"test type", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0, 0}, 2, "Test Type", "Manual test"},
        {"an unknown type", {1, 9, 1, 1, kMay4, kMay4End, 0, 0, 0, 0}, 2, "Test Type", "No test"},
        {"stop reason 7", {1, 1, 1, 7, kMay4, kMay4End, 0, 0, 0, 0}, 3, "Stop Reason", "Low temperature"},
        {"stop reason 9 by its number", {1, 1, 1, 9, kMay4, kMay4End, 0, 0, 0, 0}, 3, "Stop Reason", "9"},
        {"result", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0, 0}, 4, "Test Result", "Test normal"},
        {"end voltage", {1, 1, 1, 1, kMay4, kMay4End, Bits(48.0f), 0, 0, 0}, 5, "End Voltage", "48.0V"},
        {"current", {1, 1, 1, 1, kMay4, kMay4End, 0, Bits(12.34f), 0, 0}, 6, "Avg. Dis. Cur.", "12.3A"},
        {"capacity without value", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0xFFFFFFFFu, 0}, 7, "Dis. Capacity", "NA"},
        {"24.5 degrees", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0, Bits(24.5f)}, 8, "Battery Temperature", "25degC"},
        {"-0.5 degrees", {1, 1, 1, 1, kMay4, kMay4End, 0, 0, 0, Bits(-0.5f)}, 8, "Battery Temperature", "-1degC"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Opening afresh for each case puts the detail view back to item 0, so the Down presses
        // below count from there.
        Open({c.record});
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(2u, m_pMenu->GetState());
        for (u16 i = 0; i < c.u16Item; ++i) {
            Key(LUI_KEY_DOWN);
        }
        EXPECT_EQ("Record No.: 1", RowText(0));
        EXPECT_EQ(c.pszTitle, RowText(PDU_LUI_RowY(1, 2)));
        EXPECT_EQ(c.pszValue, RowText(luitest::kPanelH - kPitch));
    }
    // Relies on the last case ending on item 8; a case appended with another item changes the
    // expected 7.
    Key(LUI_KEY_UP);
    EXPECT_EQ(7u, m_pMenu->GetItem());
    // From the details Escape goes back to the list only, and the item index is reset.
    Key(LUI_KEY_ESC);
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_EQ(0u, m_pMenu->GetItem());
}

}  // namespace lui_pdu_batt_records_test
