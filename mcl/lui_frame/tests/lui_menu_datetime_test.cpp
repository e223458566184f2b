/*
 * The date and time page on the recording panel, against a time manager the
 * test plays: the three queries on opening, the filter (daylight saving only
 * for a zone with it, the NTP details only while NTP is enabled), the steps
 * and wraps, the changes with their 20-tick answers, the operation-log texts
 * of at most 19 characters (the time logged as it was before the change),
 * the refused and lost changes, and a time-zone text too long for its line
 * scrolling by 2 bytes every 1.2 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "drv_ids.h"
#include "drv_rtc.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_helpers.h"
#include "lui_menu_datetime.h"
#include "lui_test_panel.h"
#include "qta.h"
#include "run_log.h"

namespace lui_datetime_test {

using namespace zevtest::lefields;

// Initialises just the first language; any further entries of the array are null by the rules of
// the language. The tests therefore have to run with the first language selected.
const char *const kLondon[CFG_LANGUAGES] = {"London"};
const char *const kParis[CFG_LANGUAGES] = {"Paris"};
/* 80 characters: with its 20-character offset text a value of 100 */
const std::string kLongPlace = "Islamabad Karachi Tashkent Yekaterinburg Dushanbe Ashgabat Samarkand Bukhara Khi";
// Takes the pointer during static initialisation, which works because the string is defined
// earlier in the same file. The string must stay unchanged for as long as the table is used.
const char *const kLong[CFG_LANGUAGES] = {kLongPlace.c_str()};
// The first field is the zone id that goes over the message queue, while stepping follows the
// order of the rows. The third field marks daylight saving, here set for zone 12 alone.
const TimeZoneItem kZones[] = {
    {11, 48, 0, kLondon, kLondon, "UTC +00:00", nullptr},
    {12, 52, 1, kParis, kParis, "UTC +01:00", nullptr},
    {13, 68, 0, kLong, kLong, "UTC +05:00 (Karachi)", nullptr},
};

const char *const kYes[LUI_LANGUAGES] = {"Yes"};
const char *const kNo[LUI_LANGUAGES] = {"No"};
const char *const kL20[LUI_LANGUAGES] = {"Date and Time"};
const char *const kL22[LUI_LANGUAGES] = {"Time Zone"};
const char *const kL23[LUI_LANGUAGES] = {"DST Enable"};
const char *const kL24[LUI_LANGUAGES] = {"NTP Enable"};
const char *const kL25[LUI_LANGUAGES] = {"NTP Primary IP"};
const char *const kL26[LUI_LANGUAGES] = {"NTP Backup IP"};
const char *const kL27[LUI_LANGUAGES] = {"NTP Port Nummber"};
const char *const kL28[LUI_LANGUAGES] = {"NTP Sync. Interval"};
// Pairs the common text ids with their strings; the tests recognise the selected item by these
// texts.
const LuiTextRow kCommon[] = {{1, kYes},  {2, kNo},   {20, kL20}, {22, kL22}, {23, kL23},
                              {24, kL24}, {25, kL25}, {26, kL26}, {27, kL27}, {28, kL28}};

// The kinds as the tests use them: 0 date and time, 1 zone, 2 daylight saving, 3 NTP enable, and 4
// to 7 the NTP details, with 4 the primary server, 6 the port and 7 the interval.
const u8 kAllKinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
// The leading 1 selects the variant that talks to the time manager; a 0 there gives the board
// clock variant. The 8 is the number of kinds in the array.
const LuiDateTimeParam kParam = {1, 8, kAllKinds};

/* 2024-03-05 06:07:08 */
constexpr u32 kNow = 1709618828;
constexpr u32 kPrimary = 0xC0A8010Au;   /* 192.168.1.10 */
constexpr u32 kBackup = 0x0A000001u;

// The same 15 bytes (1 + 4 + 4 + 2 + 4) serve as the manager's answer to the query and as the
// expected payload of a change, because the page sends the whole block even when one field
// changed.
std::string Ntp(u8 u8Enable, u16 u16Port, u32 u32Interval)
{
    return U8(u8Enable) + U32(kPrimary) + U32(kBackup) + U16(u16Port) + U32(u32Interval);
}

// The test owns the queue of the time module: the page's requests pile up there until Requests()
// drains them, and Deliver() sends the answers back by sequence number. Opening leads from state 2
// (querying) to 3 (browsing); enter leads to 4 (editing) and a confirmed change to 5 (waiting for
// its answer).
class LuiDateTimeTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        // The configuration is a singleton shared by all tests, so it is reset before the zone
        // table is set and again at the end of the test.
        pCfg->ResetForTest();
        pCfg->SetTimeZoneTable(kZones, 3);
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommon, sizeof(kCommon) / sizeof(kCommon[0]), 1));
        // Registers the queue in which the page's requests are collected; the test reads them from
        // there in place of a real time manager.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_TIME, m_u32Idle, 0x1, 64));
        // With a zero offset and local time mode off, kNow is shown and logged as 06:07:08
        // wherever the test runs.
        ASSERT_EQ(0u, QTA_TzOffsetSet(0));
        IVRA_SetLocalTimeMode(0);
        // A fixed clock keeps the displayed and logged times comparable as exact strings, however
        // long the test takes.
        IVRA_SetFixedTimeSeconds(kNow);
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
        Start();
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            // Leaves the page first, so that the frame no longer refers to it when it is deleted.
            Enter(1, LUI_EVT_LEAVE);
            delete m_pMenu;
        }
        IVRA_SetLocalTimeMode(1);
        PanelTest::TearDown();
        CIvraCfgModule::GetInstance()->ResetForTest();
    }
    // Handles deferred events for as long as they keep changing the current menu. The caller
    // passes the menu that was current before its action; if that menu is still current, nothing
    // is handled. Eight rounds bound the loop should two menus keep calling each other.
    void Settle(CIvraMenuBase *pBefore)
    {
        for (int i = 0; i < 8 && m_pFrame->GetCurrentMenu() != pBefore; ++i) {
            pBefore = m_pFrame->GetCurrentMenu();
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    CBarMenuDateTimeMsg *Open()
    {
        m_pMenu = LUI_CreateDateTimeMenu(&kParam);
        EXPECT_NE(nullptr, m_pMenu);
        m_pMenu->SetParent(Node(1));
        CIvraMenuBase *p = m_pMenu;
        // Has to be read before EnterMenu(), because Settle() detects the change by comparing with
        // it.
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        Settle(pBefore);
        // The cast holds because kParam selects the message variant.
        return static_cast<CBarMenuDateTimeMsg *>(m_pMenu);
    }
    // Lets a test open a fresh page for its next case. The two drains at the end remove leftover
    // requests and log messages, so the next case counts just its own.
    void Close()
    {
        Enter(1, LUI_EVT_LEAVE);
        delete m_pMenu;
        // Cleared so that TearDown() does not delete the page a second time.
        m_pMenu = nullptr;
        (void)zevtest::DrainMessages(IVRA_MODULE_TIME, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    }
    // Hands the key straight to the current menu. The hold time is in milliseconds: 1 is a short
    // press, 4200 one held for over four seconds.
    void Key(u8 u8Key, u32 u32Hold = 1)
    {
        LuiKeyEvent stKey = {u8Key, u32Hold};
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        pBefore->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        Settle(pBefore);
    }
    // Empties the queue, so a second call returns nothing until the page sends again; keep the
    // result if its sequence numbers are still needed.
    static std::vector<zevtest::Reply> Requests() { return zevtest::DrainMessages(IVRA_MODULE_TIME, 0); }
    /* Answers the three queries of the opening (or of a requery). */
    void AnswerQueries(u16 u16Zone, u8 u8Dst, const std::string &ntp)
    {
        // The order is part of the check: zone, daylight saving, then NTP. The page leaves its
        // query state once the three answers are in.
        const auto q = Requests();
        ASSERT_EQ(3u, q.size());
        EXPECT_EQ(IVRA_MSG_TIME_GET_CFG, q[0].type);
        EXPECT_EQ(IVRA_MSG_TIME_B08, q[1].type);
        EXPECT_EQ(IVRA_MSG_TIME_GET_NTP, q[2].type);
        // The byte behind the zone id is 48 for zone 12 too, which still lists daylight saving;
        // the filter follows the id and its table row, not this byte.
        Deliver(IVRA_MODULE_TIME, q[0].type, q[0].seq, U16(u16Zone) + U8(48));
        Deliver(IVRA_MODULE_TIME, q[1].type, q[1].seq, U8(u8Dst));
        Deliver(IVRA_MODULE_TIME, q[2].type, q[2].seq, ntp);
    }
    /* The change request sent, answered with a result. */
    zevtest::Reply AnswerChange(u16 u16Type, u16 u16Result)
    {
        const auto q = Requests();
        EXPECT_EQ(1u, q.size());
        // A fatal assertion is not allowed in a function that returns a value, so the failure is
        // recorded above and an empty reply keeps the code from indexing an empty vector.
        if (q.size() != 1) {
            return zevtest::Reply{};
        }
        EXPECT_EQ(u16Type, q[0].type);
        EXPECT_NE(nullptr, m_pFrame->PendingHead());
        if (m_pFrame->PendingHead() != nullptr) {
            // A change waits for its own number of ticks, not the default used by the queries; the
            // limit is read from the pending request at the head of the frame's list.
            EXPECT_EQ(LUI_DT_SET_REPLY_TICKS, m_pFrame->PendingHead()->u16Timeout);
        }
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        Deliver(IVRA_MODULE_TIME, q[0].type, q[0].seq, U16(u16Result));
        Settle(pBefore);
        return q[0];
    }
    std::vector<u8> Kinds(const CBarMenuDateTimeMsg *pMenu) const
    {
        std::vector<u8> out;
        for (u8 i = 0; i < pMenu->GetVisibleCount(); ++i) {
            out.push_back(pMenu->GetVisibleKind(i));
        }
        return out;
    }
    // Eight presses are enough to pass every kind once. A kind the filter has hidden is not found,
    // and the assertion then ends this helper but not the calling test.
    void GoTo(CBarMenuDateTimeMsg *pMenu, u8 u8Kind)
    {
        for (int i = 0; i < 8 && pMenu->GetVisibleKind(pMenu->GetIndex()) != u8Kind; ++i) {
            Key(LUI_KEY_DOWN);
        }
        ASSERT_EQ(u8Kind, pMenu->GetVisibleKind(pMenu->GetIndex()));
    }
    static std::vector<std::string> OperLog()
    {
        std::vector<std::string> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            // The text starts at byte 25 of the payload. Shorter messages are skipped, so the
            // pointer below stays inside the payload, and the copy stops at the first zero byte.
            if (r.type == IVRA_MSG_USR_OPER_LOG && r.payload.size() > 25) {
                out.push_back(std::string(r.payload.c_str() + 25));
            }
        }
        return out;
    }
    /* The 20 cells of a text line left of the scroll bar. */
    static std::string LineText(int iLine, int iX = 0)
    {
        // Twenty cells of 6 pixels make 120, which leaves the last 8 of the 128 pixels to the
        // scroll bar.
        return luitest::TextAt(iX, LUI_LineY(static_cast<u8>(iLine)) + 2, 20);
    }
    /* Whether a text line holds the text, at whatever pixel its centring put it. */
    static bool LineHas(int iLine, const std::string &text)
    {
        // Centred text may start at any pixel while the reader works in whole cells, so each shift
        // within one glyph is tried. With a width of 6, a text starting at pixel 21 is found at
        // shift 3.
        for (int x = 0; x < luitest::kGlyphW; ++x) {
            if (LineText(iLine, x).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    CIvraMenuBase *m_pMenu = nullptr;
};

// The daylight saving answer is 1 in each case, so whether item 2 appears depends on the zone
// alone.
TEST_F(LuiDateTimeTest, OpeningQueriesAndTheFilter)
{
    struct Case {
        const char *pszName;
        u16 u16Zone;
        u8 u8Ntp;
        std::vector<u8> kinds;
    };
    const Case kCases[] = {
        {"a zone without daylight saving, NTP off", 11, 0, {0, 1, 3}},
        {"a zone with daylight saving", 12, 0, {0, 1, 2, 3}},
        {"NTP on lists its details", 11, 1, {0, 1, 3, 4, 5, 6, 7}},
        {"an unknown zone has no daylight saving", 99, 1, {0, 1, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBarMenuDateTimeMsg *pMenu = Open();
        EXPECT_EQ(2u, pMenu->GetState());
        EXPECT_EQ(3u, pMenu->GetPending());
        AnswerQueries(c.u16Zone, 1, Ntp(c.u8Ntp, 123, 60));
        EXPECT_EQ(3u, pMenu->GetState());
        EXPECT_EQ(c.kinds, Kinds(pMenu));
        EXPECT_TRUE(LineHas(1, "Date and Time"));
        // 19 characters of 6 pixels end at pixel 120, so the text starts at 120 - 114 = 6.
        EXPECT_EQ("2024-03-05 06:07:08", luitest::TextAt(120 - 19 * 6, LUI_LineY(2) + 2, 19)) << "right-aligned";
        Close();
    }
}

// One answer arrives and two are lost. The zone received has no daylight saving, yet item 2 is
// listed: after a time-out the page does not apply the filter at all, even to what it knows.
TEST_F(LuiDateTimeTest, QueryTimeoutShowsEverythingUnfiltered)
{
    CBarMenuDateTimeMsg *pMenu = Open();
    const auto q = Requests();
    ASSERT_EQ(3u, q.size());
    Deliver(IVRA_MODULE_TIME, q[0].type, q[0].seq, U16(11) + U8(48));
    Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
    EXPECT_EQ(3u, pMenu->GetState());
    EXPECT_EQ(0u, pMenu->GetPending());
    EXPECT_EQ((std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7}), Kinds(pMenu));
    EXPECT_TRUE(zevtest::WaitForLog("set data time timeout"));
}

// The values change while editing and are sent only by a final enter, which none of the cases
// presses.
TEST_F(LuiDateTimeTest, StepsAndWraps)
{
    struct Case {
        const char *pszName;
        u8 u8Kind;
        u16 u16Zone;
        u16 u16Port;
        u32 u32Interval;
        u8 u8Key;
        u32 u32Hold;
        u32 u32Expected;
    };
    // Wrapping keeps the remainder of a large step: 65530 + 19 = 65549, less 65535 gives 14. Zone
    // 99 is not in the table and counts as row 0, so up leads to the second row, id 12.
    const Case kCases[] = {
        {"port 65535 up wraps to 1", 6, 11, 65535, 60, LUI_KEY_UP, 1, 1},
        {"port 1 down wraps to 65535", 6, 11, 1, 60, LUI_KEY_DOWN, 1, 65535},
        {"port held over 4 s steps by 19", 6, 11, 100, 60, LUI_KEY_UP, 4200, 119},
        {"port held over 4 s wraps past 65535", 6, 11, 65530, 60, LUI_KEY_UP, 4200, 14},
        {"interval 1440 up wraps to 1", 7, 11, 123, 1440, LUI_KEY_UP, 1, 1},
        {"interval 1 down wraps to 1440", 7, 11, 123, 1, LUI_KEY_DOWN, 1, 1440},
        {"interval 0 from the manager down to 1440", 7, 11, 123, 0, LUI_KEY_DOWN, 1, 1440},
        {"the last zone up: the first", 1, 13, 123, 60, LUI_KEY_UP, 1, 11},
        {"the first zone down: the last", 1, 11, 123, 60, LUI_KEY_DOWN, 1, 13},
        {"an unknown zone counts as the first row", 1, 99, 123, 60, LUI_KEY_UP, 1, 12},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBarMenuDateTimeMsg *pMenu = Open();
        // NTP is on in all cases because the port and interval items would otherwise not be listed
        // and GoTo() could not reach them.
        AnswerQueries(c.u16Zone, 0, Ntp(1, c.u16Port, c.u32Interval));
        GoTo(pMenu, c.u8Kind);
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, pMenu->GetState());
        Key(c.u8Key, c.u32Hold);
        const u32 u32Got = (c.u8Kind == 6)   ? pMenu->GetNtpPort()
                           : (c.u8Kind == 7) ? pMenu->GetNtpInterval()
                                             : pMenu->GetZoneId();
        EXPECT_EQ(c.u32Expected, u32Got);
        EXPECT_TRUE(Requests().empty()) << "nothing sent before Enter";
        Close();
    }
}

// Follows one change through its whole course: edit, request, answer, log entry, and the three
// queries repeated. The list is filtered anew from the values read back, so item 2 appears only
// after those answers.
TEST_F(LuiDateTimeTest, ZoneWithDaylightSavingShowsItAfterTheChange)
{
    CBarMenuDateTimeMsg *pMenu = Open();
    AnswerQueries(11, 0, Ntp(0, 123, 60));
    GoTo(pMenu, 1);
    EXPECT_TRUE(LineHas(1, "Time Zone"));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(5u, pMenu->GetState());
    const zevtest::Reply q = AnswerChange(IVRA_MSG_TIME_B09, 0);
    EXPECT_EQ(U16(12), q.payload);
    EXPECT_EQ((std::vector<std::string>{"UTC +01:00"}), OperLog());
    EXPECT_EQ(2u, pMenu->GetState()) << "read back";
    AnswerQueries(12, 0, Ntp(0, 123, 60));
    EXPECT_EQ((std::vector<u8>{0, 1, 2, 3}), Kinds(pMenu));
    // Daylight saving is inserted behind the zone, so index 1 still means the zone after the list
    // has grown.
    EXPECT_EQ(1u, pMenu->GetIndex()) << "still on the zone";
}

TEST_F(LuiDateTimeTest, NtpEnabledListsItsItemsAndSendsAllFive)
{
    CBarMenuDateTimeMsg *pMenu = Open();
    AnswerQueries(11, 0, Ntp(0, 123, 60));
    GoTo(pMenu, 3);
    EXPECT_EQ("No", luitest::TextAt(120 - 12, LUI_LineY(2) + 2, 2)) << "right-aligned left of the scroll bar";
    Key(LUI_KEY_ENTER);
    // With just Yes and No to choose from, one press in either direction switches the value.
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    const zevtest::Reply q = AnswerChange(IVRA_MSG_TIME_SET_NTP, 0);
    // The addresses, port and interval go out as they were received, with the enable flag as the
    // single difference.
    EXPECT_EQ(Ntp(1, 123, 60), q.payload);
    EXPECT_EQ((std::vector<std::string>{"Ntp enable"}), OperLog());
    AnswerQueries(11, 0, Ntp(1, 123, 60));
    EXPECT_EQ((std::vector<u8>{0, 1, 3, 4, 5, 6, 7}), Kinds(pMenu));
}

// Runs each kind of change to its confirmed end and reads the one log text it leaves.
TEST_F(LuiDateTimeTest, OperationLogTextsAtMost19Characters)
{
    struct Case {
        const char *pszName;
        u8 u8Kind;
        std::vector<u8> keys;   /* after Enter, before the last Enter */
        u16 u16Type;
        std::string text;
    };
    // The time has six fields: up raises the year, and five enters plus the last one pass through
    // them all. The address likewise takes four enters, one per part. "UTC +05:00 (Karachi)" has
    // 20 characters and loses its closing bracket; the padded address text fills exactly 19.
    const Case kCases[] = {
        {"the time before the change", 0,
         {LUI_KEY_UP, LUI_KEY_ENTER, LUI_KEY_ENTER, LUI_KEY_ENTER, LUI_KEY_ENTER, LUI_KEY_ENTER}, IVRA_MSG_TIME_SET,
         "2024-03-05 06:07:08"},
        {"a zone's offset text cut at 19", 1, {LUI_KEY_UP, LUI_KEY_UP}, IVRA_MSG_TIME_B09, "UTC +05:00 (Karachi"},
        {"the port", 6, {LUI_KEY_UP}, IVRA_MSG_TIME_SET_NTP, "Ntp port 124"},
        {"the interval", 7, {LUI_KEY_DOWN}, IVRA_MSG_TIME_SET_NTP, "Ntp step 59"},
        {"the primary server", 4, {LUI_KEY_ENTER, LUI_KEY_ENTER, LUI_KEY_ENTER}, IVRA_MSG_TIME_SET_NTP,
         "Ntp 192.168.  1. 10"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBarMenuDateTimeMsg *pMenu = Open();
        AnswerQueries(11, 0, Ntp(1, 123, 60));
        GoTo(pMenu, c.u8Kind);
        Key(LUI_KEY_ENTER);
        for (u8 u8Key : c.keys) {
            Key(u8Key);
        }
        Key(LUI_KEY_ENTER);
        const zevtest::Reply q = AnswerChange(c.u16Type, 0);
        if (c.u8Kind == 0) {
            // 365 days are a full year here, because 29 February 2024 lies before the starting
            // date.
            EXPECT_EQ(U8(0) + U32(kNow + 365u * 86400u), q.payload) << "a year later, as local time";
        }
        EXPECT_EQ((std::vector<std::string>{c.text}), OperLog());
        Close();
    }
}

// Both failures must put back the value from before the edit, return to editing so that the user
// can try again, and leave no operation log entry.
TEST_F(LuiDateTimeTest, RefusedOrLostChangeRestoresTheOldValue)
{
    CBarMenuDateTimeMsg *pMenu = Open();
    AnswerQueries(11, 0, Ntp(1, 123, 60));
    GoTo(pMenu, 6);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    (void)AnswerChange(IVRA_MSG_TIME_SET_NTP, 3);
    EXPECT_EQ(4u, pMenu->GetState()) << "back to editing";
    EXPECT_EQ(123u, pMenu->GetNtpPort());
    EXPECT_TRUE(zevtest::WaitForLog("set ntp port err=3"));
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(1u, Requests().size());
    // After exactly the allowed ticks the change is still pending; the tick after that ends the
    // wait.
    Ticks(LUI_DT_SET_REPLY_TICKS);
    EXPECT_EQ(5u, pMenu->GetState()) << "4 s";
    Ticks(1);
    EXPECT_EQ(4u, pMenu->GetState());
    EXPECT_EQ(123u, pMenu->GetNtpPort());
    EXPECT_TRUE(OperLog().empty());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(3u, pMenu->GetState());
}

// The value is the 20-character offset text followed by the 80-character place, far wider than the
// 20 visible cells.
TEST_F(LuiDateTimeTest, LongZoneTextScrollsTwoBytesEvery1200ms)
{
    CBarMenuDateTimeMsg *pMenu = Open();
    AnswerQueries(13, 0, Ntp(0, 123, 60));
    GoTo(pMenu, 1);
    const std::string value = std::string("UTC +05:00 (Karachi)") + kLongPlace;
    ASSERT_EQ(100u, value.size());
    const int iY = LUI_LineY(2) + 2;
    EXPECT_EQ(value.substr(0, 20), luitest::TextAt(0, iY, 20));
    EXPECT_EQ(1u, pMenu->IsScrolling());
    // Stops one tick short of the first step to show that nothing moves early; the next tick makes
    // the step.
    Ticks(LUI_DT_SCROLL_TICKS - 1);
    EXPECT_EQ(0u, pMenu->GetScrollOffset());
    Ticks(1);
    EXPECT_EQ(2u, pMenu->GetScrollOffset());
    EXPECT_EQ(value.substr(2, 20), luitest::TextAt(0, iY, 20));
    /* the value text holds 47 bytes; 20 cells fit left of the scroll bar: on to 28, where the rest fits */
    Ticks(LUI_DT_SCROLL_TICKS * 13);
    // One step gave offset 2 and thirteen more add 26. From 28 the remaining 47 - 28 = 19 bytes
    // fit into 20 cells, so the next step starts over instead of going on.
    EXPECT_EQ(28u, pMenu->GetScrollOffset());
    EXPECT_EQ(value.substr(28, 19), luitest::TextAt(0, iY, 19));
    Ticks(LUI_DT_SCROLL_TICKS);
    EXPECT_EQ(0u, pMenu->GetScrollOffset()) << "from the beginning again";
    EXPECT_EQ(value.substr(0, 20), luitest::TextAt(0, iY, 20));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pMenu->IsScrolling()) << "another item stops the scrolling";
}

// Checks that the mode picks the class, then runs the same edit twice, first with the board clock
// not initialised and then with it working.
TEST_F(LuiDateTimeTest, BoardClockVariantForModeZeroWritesTheBoardClock)
{
    const LuiDateTimeParam stRtc = {0, 1, kAllKinds};
    // Created and deleted without being entered, since just its type matters here.
    CIvraMenuBase *pMsg = LUI_CreateDateTimeMenu(&kParam);
    EXPECT_NE(nullptr, dynamic_cast<CBarMenuDateTimeMsg *>(pMsg));
    delete pMsg;
    m_pMenu = LUI_CreateDateTimeMenu(&stRtc);
    auto *pRtc = dynamic_cast<CBarMenuDateTimeRtc *>(m_pMenu);
    ASSERT_NE(nullptr, pRtc);
    m_pMenu->SetParent(Node(1));
    CIvraMenuBase *p = m_pMenu;
    CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
    m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
    Settle(pBefore);
    EXPECT_EQ(1u, pRtc->GetState());
    EXPECT_TRUE(LineHas(1, "Date and Time"));
    EXPECT_EQ(2024u, pRtc->GetShown().u16Year);
    /* a clock that cannot be written: the time read again and shown, nothing logged */
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    // Six enters confirm year, month, day, hour, minute and second; the last one tries to write
    // the clock.
    for (int i = 0; i < 6; ++i) {
        Key(LUI_KEY_ENTER);
    }
    EXPECT_EQ(1u, pRtc->GetState());
    EXPECT_EQ(2024u, pRtc->GetShown().u16Year);
    EXPECT_TRUE(OperLog().empty());
    // From here on the clock accepts writes, so the same keys now have a lasting effect.
    ASSERT_EQ(0, DRV_RTCInit(RTC0_ID));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(2u, pRtc->GetState());
    Key(LUI_KEY_UP);
    for (int i = 0; i < 6; ++i) {
        Key(LUI_KEY_ENTER);
    }
    EXPECT_EQ(1u, pRtc->GetState());
    SysTime stClock = {};
    // Reads the clock itself rather than the page, which could show the new year without having
    // written it.
    ASSERT_EQ(0, DRV_RtcRead(RTC0_ID, &stClock));
    EXPECT_EQ(2025u, stClock.u16Year) << "the board clock written";
    EXPECT_EQ(3u, stClock.u8Month);
    EXPECT_EQ(5u, stClock.u8Day);
    EXPECT_EQ((std::vector<std::string>{"2024-03-05 06:07:08"}), OperLog()) << "the time before the change";
    EXPECT_TRUE(Requests().empty()) << "the time manager is not asked";
    // The clock is shared by the whole test program, so it is put back to its initial condition
    // for the tests that follow.
    DRV_RtcResetForTest();
}

}  // namespace lui_datetime_test
