/*
 * The four edit items driven by key sequences, their screens read back from
 * the panel: the password cells' layout, steps, masks and both ends; the
 * date/time layouts, wraps, day clamping and leap years; the IPv4 octets
 * with the repeat steps of a held key; the text item's character sets, its
 * preview scroll, the window that follows the cursor and both ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lui_edit_items.h"
#include "lui_test_panel.h"

namespace {

using luitest::CellAt;
using luitest::CRecorder;
using luitest::InkIn;
using luitest::InversionAt;
using luitest::TextAt;

// One key event of a sequence. It is delivered once as a LuiKeyEvent, so a held key is written as
// several entries with growing hold times, and a hold of 1 means the first press.
struct Key {
    u8 u8Key;
    u32 u32Hold;
};
// One-letter names for the tables below: {{U, 1}, {E, 1}} is a single Up step followed by an
// Enter, both first presses.
constexpr u8 U = LUI_KEY_UP;
constexpr u8 D = LUI_KEY_DOWN;
constexpr u8 E = LUI_KEY_ENTER;
constexpr u8 X = LUI_KEY_ESC;

// Drives one item by calling its OnEvent directly, with a recorder as its parent. The frame comes
// in only to carry a key that the item hands back. Items are locals of a test body, so the fixture
// and with it the parent they point to outlive them.
class LuiEditItemTest : public luitest::PanelTest {
protected:
    /* Presses the keys on the item; a key handed back reaches the parent (once per sequence). */
    void Press(CIvraMenuBase *pItem, const std::vector<Key> &keys)
    {
        // The keys keep going to the item even after it has handed one back; that is how a test
        // can show that a finished item ignores further input.
        for (const Key &k : keys) {
            LuiKeyEvent stKey = {k.u8Key, k.u32Hold};
            pItem->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
            // Handing a key back makes the parent the current menu but leaves the key waiting in
            // the frame, so the deferred events have to be run before the parent sees it. The flag
            // limits this to one run: the parent stays current for the rest of the sequence and
            // would otherwise meet the condition again at each later key.
            if (m_pFrame->GetCurrentMenu() == &m_parent && !m_bHanded) {
                m_bHanded = true;
                m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
            }
        }
    }
    /* The keys the parent got: "E1" an Enter of hold 1, "X1" an Escape. */
    std::string ParentKeys() const
    {
        // The hold time follows the letter without a separator, so one handed-on Enter reads "E1".
        // An empty string means that the parent received no key, and "?" marks a key that is
        // neither Enter nor Escape alone.
        std::string s;
        for (const auto &seen : m_parent.Of(LUI_EVT_KEY)) {
            s += (seen.u8Key == E) ? "E" : (seen.u8Key == X) ? "X" : "?";
            s += std::to_string(seen.u32Hold);
        }
        return s;
    }
    /* A blank panel and a frame that has delivered nothing yet. */
    void NewCase()
    {
        // Needed between the rows of a table because the rows share one fixture: ink from the
        // previous row would be read back as text of the next.
        luitest::Image() = luitest::PanelImage{};
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
        m_parent.seen.clear();
        // If the flag stayed set, Press would not run the deferred events for the next case and
        // ParentKeys would stay empty although the item had handed its key on.
        m_bHanded = false;
    }
    // Enters the item as the frame would. The parent is set first because a key may be handed back
    // as soon as the item is entered.
    void Start(CIvraMenuBase *pItem)
    {
        pItem->SetParent(&m_parent);
        pItem->OnEvent(LUI_EVT_ENTER, nullptr, nullptr);
    }
    CRecorder m_parent;
    bool m_bHanded = false;
};

/* ---- password ---- */

/* Six cells in the middle line of a 128 x 48 screen: side 12 + 4 = 16, centred at x 16; a cell's
 * character centred in its 11 x 12 inside at x 16 + 16 i + 2 + 3, y 16 + 2. */
std::string Cells(int n, int x0)
{
    // Reads one character at the glyph position of each cell. With x0 16 the second cell is read
    // at x 16 + 16 + 5 = 37. A cell in which no character is recognised gives '?', so the string
    // keeps one place per cell.
    std::string s;
    for (int i = 0; i < n; ++i) {
        const char c = CellAt(x0 + 16 * i + 5, 18).c;
        s.push_back((c != 0) ? c : '?');
    }
    return s;
}
std::string CellInversion(int n, int x0)
{
    // '#' stands for an inverted cell and '.' for a normal one, at the same positions as in Cells,
    // so the two strings can be compared place by place.
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(CellAt(x0 + 16 * i + 5, 18).bInverted ? '#' : '.');
    }
    return s;
}

// Construction must leave the panel alone; the layout, the zeros in the buffer and the drawing all
// come with the enter event.
TEST_F(LuiEditItemTest, PasswordCellsAreCentredFramedAndStartAtZero)
{
    // Filled with a character that is not a digit, so that the zeros found later prove that
    // entering the item wrote them.
    char szBuf[7] = "xxxxxx";
    const LuiRect stRect = {0, 16, 128, 16};
    CItemMenuPassword item(0x0C06, &stRect, 6, szBuf, LUI_PASSWORD_SET_DIGITS);
    EXPECT_EQ(0, InkIn(0, 0, 127, 47)) << "nothing drawn before the item is entered";
    Start(&item);
    // The item's rectangle shrinks from the one given to the one its cells cover: 6 cells of 16
    // make 96, and (128 - 96) / 2 = 16 is the new x.
    EXPECT_EQ(16, item.GetRect().x);
    EXPECT_EQ(16, item.GetRect().y);
    EXPECT_EQ(96, item.GetRect().w);
    EXPECT_EQ(16, item.GetRect().h);
    EXPECT_EQ("000000", std::string(szBuf, 6));
    EXPECT_EQ("000000", Cells(6, 16));
    EXPECT_EQ("#.....", CellInversion(6, 16));
    for (int i = 0; i < 6; ++i) {
        /* frame from (16 + 16 i, 16) to (16 + 16 i + 14, 31); the column after it stays blank */
        EXPECT_TRUE(luitest::Image().ink[16][16 + 16 * i]) << i;
        EXPECT_TRUE(luitest::Image().ink[31][16 + 16 * i + 14]) << i;
        EXPECT_FALSE(luitest::Image().ink[16][16 + 16 * i + 15]) << i;
    }
}

// Up and Down step once per event whatever the hold time, while Enter and Escape act at the first
// press only. The buffer holds the real characters throughout; the mask exists on the screen
// alone, which is why each row gives both.
TEST_F(LuiEditItemTest, PasswordKeySequences)
{
    // An empty pszParent also means that the item must still be editing at the end; a handed-on
    // key means that it has finished. In the row of four Enters the cells become 1, 2, 9 and 0,
    // the cursor stays at 3 and no cell remains inverted.
    struct Case {
        const char *pszName;
        u16 u16Set;
        std::vector<Key> keys;
        const char *pszBuffer;
        const char *pszShown;
        const char *pszInverted;
        u8 u8Cursor;
        const char *pszParent;
    };
    const Case cases[] = {
        {"Down on 0 gives 9", 0, {{D, 1}}, "9000", "9000", "#...", 0, ""},
        {"Up on 9 gives 0", 0, {{D, 1}, {U, 1}}, "0000", "0000", "#...", 0, ""},
        {"a held Up steps once per event", 0, {{U, 1}, {U, 3000}, {U, 5000}}, "3000", "3000", "#...", 0, ""},
        {"held Enter masks one cell", 0, {{E, 1}, {E, 200}, {E, 400}}, "0000", "*000", ".#..", 1, ""},
        {"four Enters hand the fourth on", 0, {{U, 1}, {E, 1}, {U, 1}, {U, 1}, {E, 1}, {D, 1}, {E, 1}, {E, 1}},
         "1290", "****", "....", 3, "E1"},
        {"Escape at cell 2 clears it and unmasks cell 1", 0,
         {{U, 1}, {E, 1}, {U, 1}, {U, 1}, {E, 1}, {U, 1}, {X, 1}}, "1200", "*200", ".#..", 1, ""},
        {"Escape at cell 0 hands the Escape on", 0, {{U, 1}, {X, 1}}, "1000", "1000", "#...", 0, "X1"},
        {"a repeated Escape does nothing", 0, {{E, 1}, {X, 600}}, "0000", "*000", ".#..", 1, ""},
        {"another key does nothing", 0, {{static_cast<u8>(U | E), 1}, {0x10, 1}}, "0000", "0000", "#...", 0, ""},
        {"set 1: Down on 0 gives Z", 1, {{D, 1}}, "Z000", "Z000", "#...", 0, ""},
        {"set 1: after 9 comes a", 1, std::vector<Key>(10, {U, 1}), "a000", "a000", "#...", 0, ""},
        {"set 1: after z comes A", 1, std::vector<Key>(36, {U, 1}), "A000", "A000", "#...", 0, ""},
        {"set 5 is the digits", 5, {{D, 1}}, "9000", "9000", "#...", 0, ""},
    };
    // In set 1 the order is digits, small letters, capitals. From 0, ten Ups reach index 10, which
    // is 'a', and 36 reach index 36, which is 'A'; one Down wraps to 'Z' at the end. A set number
    // without a set of its own, such as 5, gives the digits.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        NewCase();
        // Four cells and a terminator. The comparison below takes exactly four bytes and so does
        // not depend on the item writing the fifth.
        char szBuf[5] = {};
        const LuiRect stRect = {0, 16, 128, 16};
        CItemMenuPassword item(0x0C06, &stRect, 4, szBuf, c.u16Set);
        Start(&item);
        Press(&item, c.keys);
        /* four cells of side 16 centred: x 32 */
        EXPECT_EQ(c.pszBuffer, std::string(szBuf, 4));
        EXPECT_EQ(c.pszShown, Cells(4, 32));
        EXPECT_EQ(c.pszInverted, CellInversion(4, 32));
        EXPECT_EQ(c.u8Cursor, item.GetCursor());
        EXPECT_EQ(c.pszParent, ParentKeys());
        // State 1 is editing and 0 is finished, so the expected state follows from whether the row
        // hands a key to the parent.
        EXPECT_EQ(std::string(c.pszParent).empty() ? 1 : 0, item.GetState());
    }
}

// Leaving stops the editing but keeps the characters already in the caller's buffer; it is the
// next enter event that sets them back to zeros and the cursor to the first cell.
TEST_F(LuiEditItemTest, PasswordLeaveEndsEditingAndASecondEntryStartsAgain)
{
    char szBuf[5] = {};
    const LuiRect stRect = {0, 16, 128, 16};
    CItemMenuPassword item(0x0C06, &stRect, 4, szBuf, 0);
    Start(&item);
    // Gives "1100": one Up in cell 0, Enter, one Up in cell 1. The Up pressed after leaving would
    // make it "1200" if the item still listened.
    Press(&item, {{U, 1}, {E, 1}, {U, 1}});
    item.OnEvent(LUI_EVT_LEAVE, nullptr, nullptr);
    EXPECT_EQ(0, item.GetState());
    Press(&item, {{U, 1}});
    EXPECT_EQ("1100", std::string(szBuf, 4)) << "keys after leaving change nothing";
    Start(&item);
    EXPECT_EQ("0000", std::string(szBuf, 4));
    EXPECT_EQ(0, item.GetCursor());
    EXPECT_EQ(32, item.GetRect().x) << "laid out once: a second entry keeps the cells in place";
    EXPECT_EQ("0000", Cells(4, 32));
}

/* ---- date and time ---- */

SysTime Time(u16 y, u8 mo, u8 d, u8 h, u8 mi, u8 s)
{
    // Zeroing the structure first gives any member not assigned below a defined value.
    SysTime t = {};
    t.u16Year = y;
    t.u8Month = mo;
    t.u8Day = d;
    t.u8Hour = h;
    t.u8Minute = mi;
    t.u8Second = s;
    return t;
}

// The constructor alone draws here, without an enter event, and no field is inverted yet. Fields
// are numbered year 1, month 2, day 3, hour 4, minute 5, second 6; a layout edits the range from
// its first to its last field.
TEST_F(LuiEditItemTest, DateTimeLayoutsAndAlignments)
{
    // iX follows from 6 pixels per character. The date has 10 characters, or 60 pixels: centred in
    // 128 it starts at 34, right-aligned in the 100 pixels from x 10 it starts at 10 + 100 - 60 =
    // 50. An alignment outside the three known ones, here 7, is treated as right.
    struct Case {
        u16 u16Layout;
        u16 u16Align;
        LuiRect stRect;
        int iX;            /* -1: nothing drawn */
        const char *pszShown;
        u8 u8First;
        u8 u8Last;
    };
    const Case cases[] = {
        {LUI_DT_LAYOUT_TIME, 1, {0, 16, 128, 16}, 40, "11:45:30", 4, 6},
        {LUI_DT_LAYOUT_DATE, 1, {0, 16, 128, 16}, 34, "2012-11-14", 1, 3},
        {LUI_DT_LAYOUT_DATE_TIME, 1, {0, 16, 128, 16}, 7, "2012-11-14 11:45:30", 1, 6},
        {LUI_DT_LAYOUT_MONTH_TIME, 1, {0, 16, 128, 16}, 31, "11-14 11:45", 2, 5},
        {LUI_DT_LAYOUT_DATE, 0, {10, 16, 100, 16}, 10, "2012-11-14", 1, 3},
        {LUI_DT_LAYOUT_DATE, 2, {10, 16, 100, 16}, 50, "2012-11-14", 1, 3},
        {LUI_DT_LAYOUT_DATE, 7, {10, 16, 100, 16}, 50, "2012-11-14", 1, 3},
        {LUI_DT_LAYOUT_DATE, 1, {0, 16, 59, 16}, -1, "", 1, 3},     /* one pixel too narrow */
        {LUI_DT_LAYOUT_DATE, 1, {0, 16, 128, 11}, -1, "", 1, 3},    /* one pixel too low */
        {13, 1, {0, 16, 128, 16}, -1, "", 3, 1},                   /* no such layout */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.u16Layout) + "/" + std::to_string(c.u16Align) + "/" + std::to_string(c.stRect.w));
        luitest::Image() = luitest::PanelImage{};
        /* ink under the rectangle: the item clears it first */
        for (int x = c.stRect.x; x < c.stRect.x + c.stRect.w; ++x) {
            // One row of ink along the top edge of the rectangle, two pixels above the text, where
            // no glyph could cover it.
            luitest::Image().ink[c.stRect.y][x] = true;
        }
        const SysTime stValue = Time(2012, 11, 14, 11, 45, 30);
        CItemMenuDateTime item(&c.stRect, &stValue, c.u16Layout, c.u16Align);
        EXPECT_EQ(c.u8First, item.GetFirstField());
        EXPECT_EQ(c.u8Last, item.GetLastField());
        if (c.iX < 0) {
            // A value that does not fit, or a layout that does not exist, still clears the
            // rectangle but draws no part of the text.
            EXPECT_EQ(0, InkIn(c.stRect.x, c.stRect.y, c.stRect.x + c.stRect.w - 1, c.stRect.y + c.stRect.h - 1));
            continue;
        }
        const int n = static_cast<int>(strlen(c.pszShown));
        /* the text is one font height (12) high, centred in the 16 pixels: y 18 */
        EXPECT_EQ(c.pszShown, TextAt(c.iX, 18, n));
        EXPECT_EQ(std::string(n, '.'), InversionAt(c.iX, 18, n));
        // For the left-aligned row iX equals the rectangle's x, so the range runs from 10 to 9 and
        // holds no pixel.
        EXPECT_EQ(0, InkIn(c.stRect.x, 16, c.iX - 1, 16)) << "cleared left of the text";
    }
}

// The year runs from 2000 to 2068 and wraps at both ends; the other fields wrap within their own
// ranges, the day within the length of the current month. Each held event is one step, without the
// faster steps of the IPv4 item.
TEST_F(LuiEditItemTest, DateTimeKeySequences)
{
    // stResult covers fields that are not on the screen as well: layout 12 shows neither year nor
    // seconds, and both must come back unchanged.
    struct Case {
        const char *pszName;
        u16 u16Layout;
        SysTime stValue;
        std::vector<Key> keys;
        const char *pszShown;
        const char *pszInverted;
        SysTime stResult;
        const char *pszParent;
    };
    const Case cases[] = {
        {"month Down from March 31 clamps to February 29", 10, Time(2012, 3, 31, 0, 0, 0), {{E, 1}, {D, 1}},
         "2012-02-29", ".....##...", Time(2012, 2, 29, 0, 0, 0), ""},
        {"year Up from 2068 gives 2000", 10, Time(2068, 1, 15, 0, 0, 0), {{U, 1}}, "2000-01-15", "####......",
         Time(2000, 1, 15, 0, 0, 0), ""},
        {"year Down from 2000 gives 2068", 10, Time(2000, 1, 15, 0, 0, 0), {{D, 1}}, "2068-01-15", "####......",
         Time(2068, 1, 15, 0, 0, 0), ""},
        {"2000 is a leap year", 10, Time(2000, 2, 28, 0, 0, 0), {{E, 1}, {E, 1}, {U, 1}}, "2000-02-29",
         "........##", Time(2000, 2, 29, 0, 0, 0), ""},
        {"2012 is a leap year: Down from the 1st gives the 29th", 10, Time(2012, 2, 1, 0, 0, 0),
         {{E, 1}, {E, 1}, {D, 1}}, "2012-02-29", "........##", Time(2012, 2, 29, 0, 0, 0), ""},
        {"2001 is not: the 28th is the last day", 10, Time(2001, 2, 28, 0, 0, 0), {{E, 1}, {E, 1}, {U, 1}},
         "2001-02-01", "........##", Time(2001, 2, 1, 0, 0, 0), ""},
        {"a year Up from a February 29 clamps", 10, Time(2012, 2, 29, 0, 0, 0), {{U, 1}}, "2013-02-28",
         "####......", Time(2013, 2, 28, 0, 0, 0), ""},
        {"month wraps both ways", 10, Time(2012, 12, 5, 0, 0, 0), {{E, 1}, {U, 1}, {D, 1}, {D, 1}}, "2012-11-05",
         ".....##...", Time(2012, 11, 5, 0, 0, 0), ""},
        {"every held event steps once", 10, Time(2012, 5, 5, 0, 0, 0), {{E, 1}, {U, 1}, {U, 3000}, {U, 5000}},
         "2012-08-05", ".....##...", Time(2012, 8, 5, 0, 0, 0), ""},
        {"hour 23 Up gives 0, minute 59 Up 0, second 0 Down 59", 9, Time(2012, 1, 1, 23, 59, 0),
         {{U, 1}, {E, 1}, {U, 1}, {E, 1}, {D, 1}}, "00:00:59", "......##", Time(2012, 1, 1, 0, 0, 59), ""},
        {"hour 0 Down gives 23, minute 0 Down 59", 9, Time(2012, 1, 1, 0, 0, 10), {{D, 1}, {E, 1}, {D, 1}},
         "23:59:10", "...##...", Time(2012, 1, 1, 23, 59, 10), ""},
        {"Enter at the last field hands it on", 9, Time(2012, 1, 1, 1, 2, 3), {{E, 1}, {E, 1}, {E, 1}},
         "01:02:03", "........", Time(2012, 1, 1, 1, 2, 3), "E1"},
        {"layout 12 edits month to minute, never the seconds", 12, Time(2012, 11, 14, 11, 45, 30),
         {{U, 1}, {E, 1}, {U, 1}, {E, 1}, {U, 1}, {E, 1}, {U, 1}, {E, 1}}, "12-15 12:46", "...........",
         Time(2012, 12, 15, 12, 46, 30), "E1"},
        {"layout 12: Escape at the month ends editing", 12, Time(2012, 11, 14, 11, 45, 30), {{U, 1}, {X, 1}},
         "11-14 11:45", "...........", Time(2012, 11, 14, 11, 45, 30), "X1"},
        {"Escape restores the field and goes back", 11, Time(2012, 11, 14, 11, 45, 30),
         {{E, 1}, {E, 1}, {E, 1}, {U, 1}, {U, 1}, {X, 1}}, "2012-11-14 11:45:30", "........##.........",
         Time(2012, 11, 14, 11, 45, 30), ""},
        {"Escape of a day restores it and clamps it to the month", 10, Time(2012, 1, 31, 0, 0, 0),
         {{E, 1}, {U, 1}, {E, 1}, {X, 1}}, "2012-02-29", ".....##...", Time(2012, 2, 29, 0, 0, 0), ""},
        {"Escape at the year restores the whole value and hands it on", 11, Time(2012, 11, 14, 11, 45, 30),
         {{U, 1}, {X, 1}}, "2012-11-14 11:45:30", "...................", Time(2012, 11, 14, 11, 45, 30), "X1"},
        {"six Enters accept a date and time", 11, Time(2012, 11, 14, 11, 45, 30),
         {{D, 1}, {E, 1}, {E, 1}, {E, 1}, {E, 1}, {E, 1}, {E, 1}}, "2011-11-14 11:45:30", "...................",
         Time(2011, 11, 14, 11, 45, 30), "E1"},
    };
    // After a change of year or month the day is cut to the month's length: March 31 with the
    // month Down becomes February 29 in 2012. An Escape inside the range restores its field and
    // moves one back, while at the first field it restores the value, ends the editing and goes to
    // the parent.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        NewCase();
        const LuiRect stRect = {0, 16, 128, 16};
        CItemMenuDateTime item(&stRect, &c.stValue, c.u16Layout, LUI_ALIGN_CENTRE);
        Start(&item);
        Press(&item, c.keys);
        const int n = static_cast<int>(strlen(c.pszShown));
        // The same centring as the item's: 19 characters start at (128 - 114) / 2 = 7, and 10
        // characters at 34.
        const int x = (128 - 6 * n) / 2;
        EXPECT_EQ(c.pszShown, TextAt(x, 18, n));
        EXPECT_EQ(c.pszInverted, InversionAt(x, 18, n));
        SysTime stGot = {};
        // The edited value is fetched from the item; the SysTime passed to the constructor is
        // const and keeps the starting value.
        item.GetValue(&stGot);
        EXPECT_EQ(c.stResult.u16Year, stGot.u16Year);
        EXPECT_EQ(c.stResult.u8Month, stGot.u8Month);
        EXPECT_EQ(c.stResult.u8Day, stGot.u8Day);
        EXPECT_EQ(c.stResult.u8Hour, stGot.u8Hour);
        EXPECT_EQ(c.stResult.u8Minute, stGot.u8Minute);
        EXPECT_EQ(c.stResult.u8Second, stGot.u8Second);
        EXPECT_EQ(c.pszParent, ParentKeys());
    }
}

// Layout 13 has first field 3 and last field 1, an empty range. Up finds nothing to change, and
// the first Enter is already past the last field, so it is handed on.
TEST_F(LuiEditItemTest, AnUnknownLayoutDrawsNothingAndHandsTheFirstEnterBack)
{
    const LuiRect stRect = {0, 16, 128, 16};
    const SysTime stValue = Time(2012, 11, 14, 11, 45, 30);
    CItemMenuDateTime item(&stRect, &stValue, 13, LUI_ALIGN_CENTRE);
    Start(&item);
    Press(&item, {{U, 1}, {E, 1}});
    EXPECT_EQ("E1", ParentKeys());
    EXPECT_EQ(0, InkIn(0, 0, 127, 47));
}

// The Up after the leave event must not reach the year, which would otherwise read 2013.
TEST_F(LuiEditItemTest, DateTimeLeaveEndsEditing)
{
    const LuiRect stRect = {0, 16, 128, 16};
    const SysTime stValue = Time(2012, 11, 14, 11, 45, 30);
    CItemMenuDateTime item(&stRect, &stValue, 10, LUI_ALIGN_CENTRE);
    Start(&item);
    EXPECT_EQ(1, item.GetState());
    item.OnEvent(LUI_EVT_LEAVE, nullptr, nullptr);
    EXPECT_EQ(0, item.GetState());
    Press(&item, {{U, 1}});
    SysTime stGot = {};
    item.GetValue(&stGot);
    EXPECT_EQ(2012, stGot.u16Year);
}

// The year 2100 is divisible by 100 but not by 400 and so has no February 29, unlike 2000. It lies
// beyond the years the editor can reach and is checked through the static function only.
TEST_F(LuiEditItemTest, DaysOfMonth)
{
    EXPECT_EQ(29, CItemMenuDateTime::DaysOfMonth(2000, 2));
    EXPECT_EQ(29, CItemMenuDateTime::DaysOfMonth(2012, 2));
    EXPECT_EQ(28, CItemMenuDateTime::DaysOfMonth(2100, 2));
    EXPECT_EQ(28, CItemMenuDateTime::DaysOfMonth(2013, 2));
    const u8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months count from 1 and the table from 0, hence m - 1.
    for (u8 m = 1; m <= 12; ++m) {
        EXPECT_EQ(kDays[m - 1], CItemMenuDateTime::DaysOfMonth(2013, m)) << static_cast<int>(m);
    }
}

/* ---- IPv4 address ---- */

TEST_F(LuiEditItemTest, IpKeySequences)
{
    // The first octet is the top byte of the address: 0xC0A801FA is 192.168.1.250. Each octet
    // takes three places padded with blanks, so the text keeps 15 characters and an octet its
    // place whatever its value.
    struct Case {
        const char *pszName;
        u32 u32Address;
        std::vector<Key> keys;
        const char *pszShown;
        const char *pszInverted;
        u32 u32Result;
        const char *pszParent;
    };
    const Case cases[] = {
        {"drawn as %3d.%3d.%3d.%3d", 0xC0A801FAu, {}, "192.168.  1.250", "###............", 0xC0A801FAu, ""},
        {"250 held 1500 ms gives 255, then 4", 0xFA000000u, {{U, 1500}}, "255.  0.  0.  0", "###............",
         0xFF000000u, ""},
        {"and then 4", 0xFA000000u, {{U, 1500}, {U, 1500}}, "  4.  0.  0.  0", "###............", 0x04000000u, ""},
        {"0 Down gives 255", 0x00000000u, {{D, 1}}, "255.  0.  0.  0", "###............", 0xFF000000u, ""},
        {"held 3000 ms: 11 steps, 4500 ms: 19", 0x0A000000u, {{D, 3000}, {E, 1}, {U, 4500}},
         "255. 19.  0.  0", "....###........", 0xFF130000u, ""},
        {"Enter moves to the next octet", 0x01020304u, {{E, 1}, {E, 1}}, "  1.  2.  3.  4", "........###....",
         0x01020304u, ""},
        {"Escape restores the octet and goes back", 0x01020304u, {{E, 1}, {U, 1}, {U, 1}, {X, 1}},
         "  1.  2.  3.  4", "###............", 0x01020304u, ""},
        {"four Enters accept and hand on an Enter of hold 1", 0x01020304u,
         {{E, 1}, {E, 1}, {E, 1}, {U, 1}, {E, 1}}, "  1.  2.  3.  5", "...............", 0x01020305u, "E1"},
        {"Escape at the first octet hands on an Escape of hold 1 even when held", 0x01020304u,
         {{U, 1}, {X, 2500}}, "  1.  2.  3.  4", "...............", 0x01020304u, "X1"},
    };
    // The hold time sets the number of steps in one event, and the octet wraps modulo 256. At 1500
    // ms there are 5 steps: 250 becomes 255, and 5 more give 4. At 3000 ms there are 11, so 10
    // going Down ends at 255; at 4500 ms there are 19. A key handed on carries hold 1 even if the
    // item got it at 2500 ms.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        NewCase();
        CItemMenuIP item(0x0C06, 10, 16, c.u32Address);
        Start(&item);
        Press(&item, c.keys);
        /* 15 characters of 6 pixels from x 10, in a line of 12 + 4: y 18 */
        EXPECT_EQ(c.pszShown, TextAt(10, 18, 15));
        EXPECT_EQ(c.pszInverted, InversionAt(10, 18, 15));
        u32 u32Got = 0;
        item.GetAddress(&u32Got);
        EXPECT_EQ(c.u32Result, u32Got);
        EXPECT_EQ(c.pszParent, ParentKeys());
    }
}

// Unlike the password and date/time items, this one goes on editing after a leave event. The state
// is the number of the octet being edited, so it stays 2 and the next Up turns the second octet
// from 2 into 3.
TEST_F(LuiEditItemTest, IpKeepsItsStateOnLeave)
{
    CItemMenuIP item(0x0C06, 10, 16, 0x01020304u);
    Start(&item);
    Press(&item, {{E, 1}});
    item.OnEvent(LUI_EVT_LEAVE, nullptr, nullptr);
    EXPECT_EQ(2, item.GetState());
    Press(&item, {{U, 1}});
    u32 u32Got = 0;
    item.GetAddress(&u32Got);
    EXPECT_EQ(0x01030304u, u32Got);
}

/* ---- text ---- */

/* A rectangle of 50 pixels at x 20 holds 8 cells; the box is right-justified: x 22. */
constexpr LuiRect kStringRect = {20, 16, 50, 16};
// 50 pixels hold 8 whole cells of 6, or 48; justified to the right, the box starts at 20 + 50 -
// 48.
constexpr int kBoxX = 22;

TEST_F(LuiEditItemTest, StringCharacterSets)
{
    // The order matters, not just the contents: Up and Down walk through the set as it is written
    // here.
    const std::string kAlnum = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string kSets[] = {kAlnum + "_ ", kAlnum + "_ ", kAlnum + "@#*-._ ", "0123456789 ",
                                 "0123456789ABCDEF ", kAlnum + "_ "};
    // Every set ends with the blank, which marks the end of the text while editing. Index 5 has no
    // set of its own and gives the same characters as set 0.
    for (u8 i = 0; i < 6; ++i) {
        char szTarget[8] = {};
        CItemMenuString item(szTarget, 8, &kStringRect, LUI_ALIGN_RIGHT, i);
        EXPECT_EQ(kSets[i], std::string(item.GetCharSet(), item.GetCharSetLength())) << static_cast<int>(i);
    }
}

// The item edits a working copy: the target changes only when the text is accepted, so pszResult
// still shows the old text in the rows that end while editing. Down reaches the blank below the
// first character, but Up skips it and wraps from the last character to the first.
TEST_F(LuiEditItemTest, StringKeySequences)
{
    struct Case {
        const char *pszName;
        u8 u8Set;
        const char *pszTarget;   /* 8 bytes at most */
        std::vector<Key> keys;
        const char *pszShown;    /* the 8 cells of the box: '?' where no character is drawn */
        const char *pszInverted;
        const char *pszResult;   /* the target afterwards */
        const char *pszParent;
    };
    // In set 3 the Up cycle has ten digits, so the 11 steps of a 3000 ms hold take 0 to 1. In
    // "05", Enter moves to the 5, six Downs pass 4, 3, 2, 1 and 0 to the blank, and Enter there
    // cuts the text to "0" and hands the key on.
    const Case cases[] = {
        {"the text right-justified, its first character inverted", 0, "AB", {}, "??????AB", "......#.", "AB", ""},
        {"an empty text edits a blank in the last cell", 0, "", {}, "??????? ", ".......#", "", ""},
        {"set 3: Up on 9 gives 0", 3, "9", {{U, 1}}, "???????0", ".......#", "9", ""},
        {"set 3: Down on 0 gives the blank", 3, "0", {{D, 1}}, "??????? ", ".......#", "0", ""},
        {"set 3: Up never reaches the blank", 3, "8", {{U, 1}, {U, 1}}, "???????0", ".......#", "8", ""},
        {"set 3: Down on the blank gives 9", 3, "0", {{D, 1}, {D, 1}}, "???????9", ".......#", "0", ""},
        {"set 3: Enter on the blank ends the text there", 3, "05", {{E, 1}, {D, 1}, {D, 1}, {D, 1}, {D, 1}, {D, 1},
         {D, 1}, {E, 1}}, "???????0", "........", "0", "E1"},
        {"held 1500 ms: 5 steps", 3, "0", {{U, 1500}}, "???????5", ".......#", "0", ""},
        {"held 3000 ms: 11 steps over the ten digits", 3, "0", {{U, 3000}}, "???????1", ".......#", "0", ""},
        {"set 2 goes on after Z with @", 2, "Z", {{U, 1}}, "???????@", ".......#", "Z", ""},
        {"set 2 ends with _ before the blank", 2, "Z", {{U, 1}, {U, 1}, {U, 1}, {U, 1}, {U, 1}, {U, 1}, {U, 1}},
         "???????0", ".......#", "Z", ""},
        {"set 4: F Up gives 0", 4, "F", {{U, 1}}, "???????0", ".......#", "F", ""},
        {"set 0: Z Up gives _", 0, "Z", {{U, 1}}, "???????_", ".......#", "Z", ""},
        {"a character not in the set counts as the first", 3, "x", {{U, 1}}, "???????1", ".......#", "x", ""},
        {"AB: Enter moves right", 0, "AB", {{E, 1}}, "??????AB", ".......#", "AB", ""},
        {"AB: a second Enter appends a blank", 0, "AB", {{E, 1}, {E, 1}}, "?????AB ", ".......#", "AB", ""},
        {"AB: Enter on that blank commits AB", 0, "AB", {{E, 1}, {U, 1}, {E, 1}, {E, 1}}, "??????AC", "........",
         "AC", "E1"},
        {"Escape moves left", 0, "AB", {{E, 1}, {X, 1}}, "??????AB", "......#.", "AB", ""},
        {"Escape at the first position restores the target", 0, "AB", {{U, 1}, {E, 1}, {U, 1}, {X, 1}, {X, 1}},
         "??????AB", "........", "AB", "X1"},
        {"Enter at the last position commits the whole buffer", 3, "1234567", {{E, 1}, {E, 1}, {E, 1}, {E, 1},
         {E, 1}, {E, 1}, {E, 1}, {U, 1}, {E, 1}}, "12345670", ".......#", "12345670", "E1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        NewCase();
        // The item is told of 8 bytes and may fill all of them, as the row ending in "12345670"
        // does. The ninth byte stays zero and ends the string that is compared below.
        char szTarget[9] = {};
        strncpy(szTarget, c.pszTarget, 8);
        CItemMenuString item(szTarget, 8, &kStringRect, LUI_ALIGN_RIGHT, c.u8Set);
        EXPECT_EQ(8, item.GetVisibleCells());
        EXPECT_EQ(kBoxX, item.GetBox().x);
        Start(&item);
        Press(&item, c.keys);
        EXPECT_EQ(c.pszShown, TextAt(kBoxX, 18, static_cast<int>(strlen(c.pszShown))));
        EXPECT_EQ(c.pszInverted, InversionAt(kBoxX, 18, static_cast<int>(strlen(c.pszInverted))));
        EXPECT_EQ(c.pszResult, std::string(szTarget));
        EXPECT_EQ(c.pszParent, ParentKeys());
    }
}

// Ten characters do not fit in eight cells, so entering the item starts a scrolling preview (state
// 1) and a first Enter is needed to begin editing (state 2).
TEST_F(LuiEditItemTest, StringLongerThanTheBoxScrollsThenEditsInAWindowThatEndsAtTheCursor)
{
    char szTarget[13] = "ABCDEFGHIJ";
    CItemMenuString item(szTarget, 12, &kStringRect, LUI_ALIGN_RIGHT, 0);
    EXPECT_EQ("ABCDEFGH", TextAt(kBoxX, 18, 8));
    Start(&item);
    EXPECT_EQ(1, item.GetState());
    auto Tick = [&item] { item.OnEvent(LUI_EVT_TICK, nullptr, nullptr); };
    /* the start stays until tick 8, then one character every two ticks; at offset 2 (10 - 8) it restarts */
    const char *kShown[] = {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH",
                            "ABCDEFGH", "ABCDEFGH", "BCDEFGHI", "BCDEFGHI", "CDEFGHIJ", "CDEFGHIJ", "ABCDEFGH"};
    for (int t = 1; t <= 14; ++t) {
        // Blanked before every tick, so that a print count other than zero can only come from this
        // tick.
        luitest::Image() = luitest::PanelImage{};
        Tick();
        const bool bDrawn = luitest::Image().iPrints != 0;
        /* drawn at ticks 2..6 and on every even tick after */
        EXPECT_EQ(t >= 2 && (t <= 6 || t % 2 == 0), bDrawn) << "tick " << t;
        // On a tick without drawing the panel is still blank from the line above, so there is no
        // text to compare.
        if (bDrawn) {
            EXPECT_EQ(kShown[t - 1], TextAt(kBoxX, 18, 8)) << "tick " << t;
        }
    }
    // This Enter only switches from preview to editing: it puts the window back to the start of
    // the text, wherever the scroll had got to, and leaves the cursor on the first character.
    Press(&item, {{E, 1}});
    EXPECT_EQ(2, item.GetState());
    EXPECT_EQ("ABCDEFGH", TextAt(kBoxX, 18, 8));
    EXPECT_EQ("#.......", InversionAt(kBoxX, 18, 8));
    // Seven Enters take the cursor from 0 to 7, the last cell of the box, with the window still at
    // the start.
    Press(&item, std::vector<Key>(7, {E, 1}));
    EXPECT_EQ(7, item.GetColumn());
    EXPECT_EQ("ABCDEFGH", TextAt(kBoxX, 18, 8));
    EXPECT_EQ(".......#", InversionAt(kBoxX, 18, 8));
    Press(&item, {{E, 1}});
    // Past the last cell the column stays at 7 and the window moves instead: cursor 8 shows the
    // characters 1 to 8.
    EXPECT_EQ(8, item.GetCursor());
    EXPECT_EQ(7, item.GetColumn());
    EXPECT_EQ("BCDEFGHI", TextAt(kBoxX, 18, 8));
    EXPECT_EQ(".......#", InversionAt(kBoxX, 18, 8));
    Press(&item, {{E, 1}, {E, 1}});
    EXPECT_EQ("DEFGHIJ ", TextAt(kBoxX, 18, 8)) << "a blank appended at the end of the text";
    /* back to the window's left edge, then one more: the window starts at the cursor */
    Press(&item, std::vector<Key>(8, {X, 1}));
    // The cursor was at 10 in a window starting at 3. Seven Escapes bring it to 3 at column 0, and
    // the eighth to 2, where the window has to move along.
    EXPECT_EQ(2, item.GetCursor());
    EXPECT_EQ(0, item.GetColumn());
    EXPECT_EQ("CDEFGHIJ", TextAt(kBoxX, 18, 8));
    EXPECT_EQ("#.......", InversionAt(kBoxX, 18, 8));
    // Two Escapes reach the first character; the third finds nothing to its left, ends the editing
    // and goes to the parent with the target untouched.
    Press(&item, {{X, 1}, {X, 1}, {X, 1}});
    EXPECT_EQ("X1", ParentKeys());
    EXPECT_EQ("ABCDEFGHIJ", std::string(szTarget));
}

// During the preview there is no edit position to step back from, so a single Escape ends the item
// and is handed on.
TEST_F(LuiEditItemTest, StringPreviewEscapeHandsOnAndLeaveResets)
{
    char szTarget[13] = "ABCDEFGHIJ";
    CItemMenuString item(szTarget, 12, &kStringRect, LUI_ALIGN_RIGHT, 0);
    Start(&item);
    Press(&item, {{X, 1}});
    EXPECT_EQ("X1", ParentKeys());
    EXPECT_EQ(0, item.GetState());

    char szShort[9] = "AB";
    // "AB" fits in the box, so this item has no preview and the Enter below already moves the
    // cursor to the second character.
    CItemMenuString shortItem(szShort, 8, &kStringRect, LUI_ALIGN_RIGHT, 0);
    Start(&shortItem);
    Press(&shortItem, {{E, 1}});
    // The leave event has to undo that move: state, cursor and column all return to 0, in contrast
    // to the IPv4 item.
    shortItem.OnEvent(LUI_EVT_LEAVE, nullptr, nullptr);
    EXPECT_EQ(0, shortItem.GetState());
    EXPECT_EQ(0, shortItem.GetCursor());
    EXPECT_EQ(0, shortItem.GetColumn());
}

}  // namespace
