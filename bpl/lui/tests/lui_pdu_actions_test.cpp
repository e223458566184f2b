/*
 * The four-line action menus on the recording panel at line spacing 0,
 * against the managers the test plays: the date and time page (its items'
 * visibility, steps and wraps, the short operation log with the zone's
 * offset text and the time before a change, the zone by its short name, the
 * row layout, no password); the small set menus (contrast steps shown at
 * once and stored only on Enter, the restore's three steps and its reboot,
 * the history deletion, the password change and its failure paths); the
 * active alarm clearing (0x306 answers, the code record of kind 4, titles
 * with and without a display number) and the relay test (short names, the
 * relay write with mode 1, its state signal and log, a refused write).
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "drv_adapter.h"
#include "drv_ids.h"
#include "drv_lcd.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ivra_private_info.h"
#include "lui_menu_local.h"
#include "lui_pdu_datetime.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_local.h"
#include "lui_pdu_maint.h"
#include "lui_pdu_menus.h"
#include "lui_test_panel.h"
#include "qta.h"
#include "run_log.h"

namespace lui_pdu_actions_test {

using namespace zevtest::lefields;

// One name per language; entries past the first stay null. The London and Paris long names differ
// from their short ones, so a row showing "GMT" or "CET" proves the short name was used.
const char *const kLondonLong[CFG_LANGUAGES] = {"Europe/London"};
const char *const kLondon[CFG_LANGUAGES] = {"GMT"};
const char *const kParisLong[CFG_LANGUAGES] = {"Europe/Paris"};
const char *const kParis[CFG_LANGUAGES] = {"CET"};
// Serves as both the long and the short name of zone 13. That zone's offset text, "UTC +05:00
// (Karachi)", is exactly 20 characters and so fills the text field of the short log record to its
// last byte.
const char *const kKarachi[CFG_LANGUAGES] = {"PKT"};
/* {id, offset minutes, DST, long names, short names, offset text} */
const TimeZoneItem kZones[] = {
    {11, 48, 0, kLondonLong, kLondon, "UTC +00:00", nullptr},
    {12, 52, 1, kParisLong, kParis, "UTC +01:00", nullptr},
    {13, 68, 0, kKarachi, kKarachi, "UTC +05:00 (Karachi)", nullptr},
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
const char *const kL14[LUI_LANGUAGES] = {"Incorrect."};
const char *const kL15[LUI_LANGUAGES] = {"Same as Old."};
const char *const kL16[LUI_LANGUAGES] = {"Enter Old Password."};
const char *const kL17[LUI_LANGUAGES] = {"Enter New Password."};
const char *const kL18[LUI_LANGUAGES] = {"Enter Again."};
const char *const kL29[LUI_LANGUAGES] = {"Contrast"};
const char *const kL35[LUI_LANGUAGES] = {"Restore Factory Set."};
const char *const kL36[LUI_LANGUAGES] = {"Delete His. Alarms"};
const char *const kL11[LUI_LANGUAGES] = {"No Alarm"};
const char *const kL87[LUI_LANGUAGES] = {"Clear Alarm"};
const char *const kL90[LUI_LANGUAGES] = {"Test Enable"};
const char *const kL91[LUI_LANGUAGES] = {"Test Duration"};
const char *const kL92[LUI_LANGUAGES] = {"ALM"};
const char *const kL93[LUI_LANGUAGES] = {"Open"};
const char *const kL94[LUI_LANGUAGES] = {"Close"};
// Pairs of text id and per-language strings. The ids are the ones the menus look up, so a row left
// out here would leave a title or a value without its text.
const LuiTextRow kCommon[] = {{1, kYes},  {2, kNo},   {11, kL11}, {14, kL14}, {15, kL15}, {16, kL16}, {17, kL17},
                              {18, kL18}, {20, kL20}, {22, kL22}, {23, kL23}, {24, kL24}, {25, kL25}, {26, kL26},
                              {27, kL27}, {28, kL28}, {29, kL29}, {35, kL35}, {36, kL36}, {87, kL87}, {90, kL90},
                              {91, kL91}, {92, kL92}, {93, kL93}, {94, kL94}};

/* Two equipment types with alarms, and a relay-name signal of the system type. */
constexpr u16 kRect = 0x8003;
constexpr u16 kSys = 0x8001;
constexpr u16 kRectFail = 0x3001;
constexpr u16 kRectFan = 0x3002;
constexpr u16 kRelayName3 = 0x2203;
const char *const kRectName[CFG_LANGUAGES] = {"Rect"};
const char *const kSysName[CFG_LANGUAGES] = {"System"};
const char *const kFail[CFG_LANGUAGES] = {"RectFail"};
const char *const kFan[CFG_LANGUAGES] = {"RectFan"};
const char *const kDo3Short[CFG_LANGUAGES] = {"Door Relay"};
const char *const kDo3Long[CFG_LANGUAGES] = {"Door Relay Output"};
const CfgAlarmItem kRectAlarms[] = {{kRectFail, 1, 0, nullptr, kFail, nullptr, nullptr},
                                    {kRectFan, 2, 0, nullptr, kFan, nullptr, nullptr}};
const CfgSettingItem kSysItems[] = {{kRelayName3, CFG_BITS(0, CFG_TYPE_U32), 0, kDo3Long, kDo3Short, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
// Registered by the clear and relay fixtures through the address of each row, so the table has
// static lifetime. The first type carries the two alarms, the second the single name signal that
// relay 3 refers to.
const CfgTypeRecord kGroups[] = {
    {kRect, 9, kRectName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 2, kRectAlarms},
    {kSys, 9, kSysName, nullptr, 0, nullptr, 1, kSysItems},
};

/* Row 0 no relay; relays 1..3 with their state signals on the system equipment 1. */
constexpr u16 kSysEquip = 1;
// The last triple of a row is the signal that names the relay. Relays 1 and 2 leave it zero and so
// fall back to a generated title such as "ALM1", while relay 3 is shown as "Door Relay".
CfgDoRow g_astRelays[] = {
    {0, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {0, 0, 0, 0xBF01, 0, {kSys, kSysEquip, 0x2391}, {0, 0, 0}},
    {0, 0, 0, 0xBF02, 0, {kSys, kSysEquip, 0x2392}, {0, 0, 0}},
    {0, 0, 0, 0xBF03, 0, {kSys, kSysEquip, 0x2393}, {kSys, kSysEquip, kRelayName3}},
};
// The count of 4 includes the unused row 0, which leaves three relays. With the enable and the
// duration in front of them the relay test shows 5 items.
const CfgDoTable kRelays = {4, 0, g_astRelays, nullptr, {}};

using luitest::Applied;
using luitest::RecordingCtl;
using luitest::RecordResume;
using luitest::RecordWrite;
using luitest::Resumes;
using luitest::Writes;

// In these tests kind 0 is the date and time, 1 the zone, 2 daylight saving, 6 the NTP port and 7
// the sync interval. Kinds 4 to 7 are shown only while NTP is on.
const u8 kAllKinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
// A first byte of 1 selects the menu that talks to the time module by messages, 0 the RTC one. The
// second value is the number of kinds in the list that follows.
const DateTimeMenuParam kParam = {1, 8, kAllKinds};

/* 2024-03-05 06:07:08 */
constexpr u32 kNow = 1709618828;
constexpr u32 kPrimary = 0xC0A8010Au;   /* 192.168.1.10 */
constexpr u32 kBackup = 0x0A000001u;

// Builds the 15-byte NTP settings answer: enable (1), primary address (4), backup address (4),
// port (2) and interval (4). The field order must match what the menu parses, since nothing in the
// payload labels the fields.
std::string Ntp(u8 u8Enable, u16 u16Port, u32 u32Interval)
{
    return U8(u8Enable) + U32(kPrimary) + U32(kBackup) + U16(u16Port) + U32(u32Interval);
}

/* A text row at line spacing 0. */
constexpr int kPitch = 12;

// Holds one open menu at a time and plays the managers behind it: a test drains the requests the
// menu posted, checks them and delivers the answers by hand. Nothing answers on its own, so a menu
// stays in its waiting state until the test replies or lets the ticks run out.
class LuiPduActionTest : public luitest::PanelTest {
protected:
    // The base set-up comes first because it provides the display and the frame used here. The
    // configuration is emptied before the zone table goes in, and all hooks are in place before
    // Start(), so whatever the panel does at start already meets the test's recorders.
    void SetUp() override
    {
        PanelTest::SetUp();
        // The 12-pixel rows that kPitch, TitleRow() and BottomRow() count on hold at this line
        // spacing alone; another gap would make these helpers read the wrong pixels.
        ASSERT_EQ(0u, m_pDisplay->SetLineGap(0));
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        pCfg->SetTimeZoneTable(kZones, 3);
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommon, sizeof(kCommon) / sizeof(kCommon[0]), 1));
        // Gives the time module a queue the test can drain. The port manager is not registered
        // here; the restore tests that need it do so themselves.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_TIME, m_u32Idle, 0x1, 64));
        // A zero zone offset, local time mode 0 and a frozen clock make kNow appear as exactly
        // "2024-03-05 06:07:08", both on the panel and in the log of a time change.
        ASSERT_EQ(0u, QTA_TzOffsetSet(0));
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(kNow);
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
        // The control entry is replaced by a recorder, so each contrast sent to the display can be
        // read back from Applied(); the other three entries draw to and read from the test panel.
        const DrvLcdHook stLcd = {luitest::LcdInit, RecordingCtl, luitest::PanelPrint, luitest::LcdRead};
        ASSERT_EQ(0, DRV_LcdAddHook(&stLcd));
        // Applied() and Resumes() live outside the fixture and keep their contents from one test
        // to the next, so they must start empty for the exact comparisons to hold.
        Applied().clear();
        Resumes().clear();
        // A restart request ends in Resumes() through this hook, which lets the restore test count
        // the restarts and read who asked for them.
        LUI_SetResumeHookForTest(RecordResume);
        Start();
        // Level 0 is below the level 1 that the restore and deletion menus ask for, so they stop
        // at the password gate. Tests about what lies behind the gate raise the level to 1 before
        // they open the menu.
        m_pFrame->SetUserLevel(0);
    }
    // The menu is closed first, while the frame it is left through still exists. What outlives the
    // fixture is then put back: the password gate, the resume hook, the local time mode and the
    // configuration tables.
    void TearDown() override
    {
        Close();
        // The gate is one shared instance, so digits or a state left over from this test would
        // show up in the next one that opens it.
        CPduMenuVerifyPassword *pGate = CPduMenuVerifyPassword::GetInstance();
        if (pGate != nullptr) {
            pGate->ResetForTest();
            pGate->SetState(0);
        }
        LUI_SetResumeHookForTest(nullptr);
        IVRA_SetLocalTimeMode(1);
        PanelTest::TearDown();
        CIvraCfgModule::GetInstance()->ResetForTest();
    }
    // Runs the deferred events until the current menu stops changing. If the caller's action moved
    // from A to B, one pass runs with B as the new reference and the loop ends if B is still
    // current. When the menu did not change at all, no pass runs. The bound of 8 ends the loop
    // even if menus keep handing over to each other.
    void Settle(CIvraMenuBase *pBefore)
    {
        for (int i = 0; i < 8 && m_pFrame->GetCurrentMenu() != pBefore; ++i) {
            pBefore = m_pFrame->GetCurrentMenu();
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    // Takes ownership of the menu, hangs it below node 1 and enters it. It returns the menu that
    // was passed in, which need not be the current one: a menu behind the password gate leaves an
    // item of the gate current. A menu still open must be closed first, or its pointer is
    // overwritten.
    CIvraMenuBase *OpenMenu(CIvraMenuBase *pMenu)
    {
        m_pMenu = pMenu;
        EXPECT_NE(nullptr, m_pMenu);
        m_pMenu->SetParent(Node(1));
        // EnterMenu() takes the address of a pointer, so it gets a local copy and m_pMenu stays
        // the pointer that Close() deletes.
        CIvraMenuBase *p = m_pMenu;
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        Settle(pBefore);
        return m_pMenu;
    }
    // The menu comes back in state 2 with its three queries posted, and most tests go on with
    // AnswerQueries(). The result is null if the factory made another class, hence the check in
    // each caller.
    CPduBarMenuDateTimeMsg *OpenDateTime()
    {
        auto *pMenu = dynamic_cast<CPduBarMenuDateTimeMsg *>(OpenMenu(PDU_LUI_NewDateTimeMenu(&kParam)));
        EXPECT_NE(nullptr, pMenu);
        return pMenu;
    }
    // Leaves and deletes the menu, then empties the queues of the five modules so that the next
    // case counts only its own requests. Calling it again with no menu open just drains, which is
    // what happens when a test has closed its menu before TearDown().
    void Close()
    {
        if (m_pMenu != nullptr) {
            // The frame must go back to the parent node before the delete, or it would still refer
            // to the destroyed menu. Leaving also has effects that tests check, such as putting
            // back the stored contrast.
            Enter(1, LUI_EVT_LEAVE);
            delete m_pMenu;
            m_pMenu = nullptr;
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_TIME, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_ALARM, 0);
    }
    /* A password typed into the current password item: each digit stepped up from '0', then Enter. */
    void Type(const std::string &digits)
    {
        // Assumes the item is fresh, with each digit at '0' and the cursor on the first. "000007"
        // is five Enters, seven Ups and a last Enter, and that sixth Enter submits the password.
        for (char c : digits) {
            for (int i = 0; i < c - '0'; ++i) {
                Key(LUI_KEY_UP);
            }
            Key(LUI_KEY_ENTER);
        }
    }
    // The reply carries the type and the sequence number of the request, which tie it to the one
    // the menu is waiting for. The current menu is noted before the delivery because the answer
    // itself may switch menus.
    void Answer(u16 u16Module, const zevtest::Reply &q, const std::string &payload)
    {
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        Deliver(u16Module, q.type, q.seq, payload);
        Settle(pBefore);
    }
    // Empties the module's queue and expects exactly one message in it, so an extra request fails
    // the test as surely as a missing one. On a mismatch it returns an empty reply, which lets the
    // caller continue without indexing an empty list.
    static zevtest::Reply OnlyRequest(u16 u16Module)
    {
        const auto got = zevtest::DrainMessages(u16Module, 0);
        EXPECT_EQ(1u, got.size()) << "requests to module " << u16Module;
        return (got.size() == 1) ? got[0] : zevtest::Reply{0, 0, 0, ""};
    }
    /* The text of the bottom row (the last 12 pixels), from its first character. */
    static std::string BottomRow() { return RowText(luitest::kPanelH - kPitch); }
    /* The text of the title row. */
    static std::string TitleRow() { return RowText(0); }
    static std::string RowText(int iFrom)
    {
        // Looks pixel by pixel for the first printable cell, since aligned text can start at any
        // column, then reads on in steps of one glyph until a cell without a character or the
        // panel edge. Blanks count as printable, so "Rect 2" comes back whole. A row without text
        // gives an empty string.
        for (int y = iFrom; y < iFrom + kPitch && y + luitest::kGlyphH <= luitest::kPanelH; ++y) {
            for (int x = 0; x + luitest::kGlyphW <= luitest::kPanelW; ++x) {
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
    /* Whether the bottom row's text is drawn inverse. */
    static bool BottomInverse()
    {
        // The first character found decides for the whole row; a row without text counts as not
        // inverse.
        for (int y = luitest::kPanelH - kPitch; y + luitest::kGlyphH <= luitest::kPanelH; ++y) {
            for (int x = 0; x + luitest::kGlyphW <= luitest::kPanelW; ++x) {
                const luitest::Cell c = luitest::CellAt(x, y);
                if (c.c >= 0x20 && c.c < 0x7F) {
                    return c.bInverted;
                }
            }
        }
        return false;
    }
    // Sends the key to whatever menu is current, which may be the gate or the parent node and not
    // m_pMenu. The default hold of 1 makes a single step, while the 1500 used in the step cases
    // makes five.
    void Key(u8 u8Key, u32 u32Hold = 1)
    {
        LuiKeyEvent stKey = {u8Key, u32Hold};
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        pBefore->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        Settle(pBefore);
    }
    static std::vector<zevtest::Reply> Requests(u16 u16Module = IVRA_MODULE_TIME)
    {
        return zevtest::DrainMessages(u16Module, 0);
    }
    // On entry the menu posts all three queries at once, in this order, before any answer arrives.
    // The last delivery completes the set and takes the menu from state 2 to 3. A failed assertion
    // leaves only this helper, so the calling test still runs on.
    void AnswerQueries(u16 u16Zone, u8 u8Dst, const std::string &ntp)
    {
        const auto q = Requests();
        ASSERT_EQ(3u, q.size());
        EXPECT_EQ(IVRA_MSG_TIME_GET_CFG, q[0].type);
        EXPECT_EQ(IVRA_MSG_TIME_B08, q[1].type);
        EXPECT_EQ(IVRA_MSG_TIME_GET_NTP, q[2].type);
        Deliver(IVRA_MODULE_TIME, q[0].type, q[0].seq, U16(u16Zone) + U8(48));
        Deliver(IVRA_MODULE_TIME, q[1].type, q[1].seq, U8(u8Dst));
        Deliver(IVRA_MODULE_TIME, q[2].type, q[2].seq, ntp);
    }
    // Answers the one change request outstanding and returns it, so the caller can check its
    // payload. The wait is inspected before the delivery, while it is still pending; its 20 ticks
    // for 4 s mean that a tick is 200 ms.
    zevtest::Reply AnswerChange(u16 u16Type, u16 u16Result)
    {
        const auto q = Requests();
        EXPECT_EQ(1u, q.size());
        if (q.size() != 1) {
            return zevtest::Reply{};
        }
        EXPECT_EQ(u16Type, q[0].type);
        EXPECT_NE(nullptr, m_pFrame->PendingHead());
        if (m_pFrame->PendingHead() != nullptr) {
            EXPECT_EQ(20, m_pFrame->PendingHead()->u16Timeout) << "4 s";
        }
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        Deliver(IVRA_MODULE_TIME, q[0].type, q[0].seq, U16(u16Result));
        Settle(pBefore);
        return q[0];
    }
    static std::vector<u8> Kinds(const CBarMenuDateTimeMsg *pMenu)
    {
        std::vector<u8> out;
        for (u8 i = 0; i < pMenu->GetVisibleCount(); ++i) {
            out.push_back(pMenu->GetVisibleKind(i));
        }
        return out;
    }
    // Steps down through the visible items until the wanted kind is selected. Eight steps cover
    // the full list of eight kinds, so a kind that is hidden ends in the failed check and not in
    // an endless loop. The menu must be browsing, because Down changes the value while editing.
    void GoTo(CBarMenuDateTimeMsg *pMenu, u8 u8Kind)
    {
        for (int i = 0; i < 8 && pMenu->GetVisibleKind(pMenu->GetIndex()) != u8Kind; ++i) {
            Key(LUI_KEY_DOWN);
        }
        ASSERT_EQ(u8Kind, pMenu->GetVisibleKind(pMenu->GetIndex()));
    }
    /* The short operation-log records sent: {name, channel, text}. */
    static std::vector<std::string> OperLog()
    {
        // A record is 45 bytes: a name field of 24, the channel at offset 24 and a text field of
        // 20 from offset 25. Reading drains the queue, so a second call returns only what was
        // logged since the first.
        std::vector<std::string> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, r.type);
            EXPECT_EQ(45u, r.payload.size());
            if (r.payload.size() == 45) {
                EXPECT_EQ(std::string("admin"), std::string(r.payload.c_str()));
                EXPECT_EQ(1, r.payload[24]) << "channel 1";
                // The length is bounded because a text of the full 20 characters, like the Karachi
                // offset, has no terminating zero inside the field.
                out.push_back(std::string(r.payload.c_str() + 25, strnlen(r.payload.c_str() + 25, 20)));
            }
        }
        return out;
    }
    /* Whether the row of the four-line layout of `rows` rows holds the text, wherever it is aligned. */
    static bool RowHas(u8 u8Row, u8 u8Rows, const std::string &text)
    {
        // Tries each start column and a glyph height of lines below the row's top, so neither
        // alignment nor a small vertical offset matters. It finds the text as part of a longer one
        // too: "Door Relay" also matches "Door Relay Output", so ruling out the longer text takes
        // a second check.
        const int iTop = PDU_LUI_RowY(u8Row, u8Rows);
        for (int iY = iTop; iY < iTop + luitest::kGlyphH && iY + luitest::kGlyphH <= luitest::kPanelH; ++iY) {
            for (int x = 0; x + luitest::kGlyphW <= luitest::kPanelW; ++x) {
                if (luitest::TextAt(x, iY, static_cast<int>(text.size())) == text) {
                    return true;
                }
            }
        }
        return false;
    }

    // Owned by the fixture and null while no menu is open; set by OpenMenu(), deleted by Close().
    CIvraMenuBase *m_pMenu = nullptr;
};

/* ---- date and time ---- */

TEST_F(LuiPduActionTest, DateTimeFactoryLevelAndGate)
{
    // Both menus are only constructed here and not entered, so the frame does not know them and
    // they can be deleted directly.
    const DateTimeMenuParam stRtc = {0, 1, kAllKinds};
    CIvraMenuBase *pRtc = PDU_LUI_NewDateTimeMenu(&stRtc);
    EXPECT_NE(nullptr, dynamic_cast<CPduBarMenuDateTimeRtc *>(pRtc));
    delete pRtc;
    CIvraMenuBase *pMenu = PDU_LUI_NewDateTimeMenu(&kParam);
    auto *pMsg = dynamic_cast<CPduBarMenuDateTimeMsg *>(pMenu);
    ASSERT_NE(nullptr, pMsg);
    EXPECT_EQ(0u, pMsg->GetAccessLevel()) << "no password";
    // The menu hands out the shared gate and does not create one of its own, so the pointer is not
    // the test's to delete. With access level 0 the gate is available but not asked.
    EXPECT_EQ(static_cast<CIvraMenuBase *>(CPduMenuVerifyPassword::GetInstance()), pMsg->CreatePasswordMenu());
    delete pMsg;
}

// Two independent conditions decide the list: kind 2 needs a zone whose daylight saving flag is
// set, which is zone 12 here, and kinds 4 to 7 need NTP on. The four cases cover each combination.
TEST_F(LuiPduActionTest, DateTimeVisibleItems)
{
    struct Case {
        const char *pszName;
        u16 u16Zone;
        u8 u8Ntp;
        std::vector<u8> kinds;
    };
    const Case kCases[] = {
        {"NTP off, a zone without daylight saving", 11, 0, {0, 1, 3}},
        {"a zone with daylight saving", 12, 0, {0, 1, 2, 3}},
        {"NTP on", 11, 1, {0, 1, 3, 4, 5, 6, 7}},
        {"both", 12, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CPduBarMenuDateTimeMsg *pMenu = OpenDateTime();
        ASSERT_NE(nullptr, pMenu);
        // State 2 waits for the answers to the queries and state 3 browses the items; the visible
        // list is checked once all three answers are in.
        EXPECT_EQ(2u, pMenu->GetState());
        AnswerQueries(c.u16Zone, 0, Ntp(c.u8Ntp, 123, 60));
        EXPECT_EQ(3u, pMenu->GetState());
        EXPECT_EQ(c.kinds, Kinds(pMenu));
        /* the item's title on the first row under the title, the value on the second */
        EXPECT_TRUE(RowHas(1, 2, "Date and Time"));
        EXPECT_TRUE(RowHas(2, 2, "2024-03-05 06:07:08"));
        Close();
    }
}

// Checks single and held steps at the ends of each range. The values are read while still editing,
// so what is compared is the menu's edited copy and not something the time module has accepted.
TEST_F(LuiPduActionTest, DateTimeStepsAndWraps)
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
    // The ranges run from 1 to 65535 and from 1 to 1440, and neither wraps through 0. Zones wrap
    // in table order, 13 to 11 and back. A held key makes five steps, so 100 becomes 105; for the
    // toggle five is odd and 0 ends at 1, the same as after one step.
    const Case kCases[] = {
        {"port 65535 up: 1", 6, 11, 65535, 60, LUI_KEY_UP, 1, 1},
        {"port 1 down: 65535", 6, 11, 1, 60, LUI_KEY_DOWN, 1, 65535},
        {"interval 1440 up: 1", 7, 11, 123, 1440, LUI_KEY_UP, 1, 1},
        {"interval 1 down: 1440", 7, 11, 123, 1, LUI_KEY_DOWN, 1, 1440},
        {"interval held 2 s: five steps", 7, 11, 123, 100, LUI_KEY_UP, 1500, 105},
        {"the last zone up: the first", 1, 13, 123, 60, LUI_KEY_UP, 1, 11},
        {"the first zone down: the last", 1, 11, 123, 60, LUI_KEY_DOWN, 1, 13},
        {"DST held over a second: five toggles", 2, 12, 123, 60, LUI_KEY_UP, 1500, 1},
        {"DST one step", 2, 12, 123, 60, LUI_KEY_DOWN, 1, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CPduBarMenuDateTimeMsg *pMenu = OpenDateTime();
        ASSERT_NE(nullptr, pMenu);
        // NTP is on in each case because the port and interval items would otherwise be hidden and
        // GoTo() could not reach them.
        AnswerQueries(c.u16Zone, 0, Ntp(1, c.u16Port, c.u32Interval));
        GoTo(pMenu, c.u8Kind);
        // Enter turns browsing, state 3, into editing, state 4. Without it Up and Down would move
        // between the items.
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, pMenu->GetState());
        Key(c.u8Key, c.u32Hold);
        // Picks the getter that belongs to the kind under test; the last branch is the zone, the
        // one kind left in the table.
        const u32 u32Got = (c.u8Kind == 6)   ? pMenu->GetNtpPort()
                           : (c.u8Kind == 7) ? pMenu->GetNtpInterval()
                           : (c.u8Kind == 2) ? pMenu->GetDstEnable()
                                             : pMenu->GetZoneId();
        EXPECT_EQ(c.u32Expected, u32Got);
        EXPECT_TRUE(Requests().empty()) << "nothing sent before Enter";
        Close();
    }
}

TEST_F(LuiPduActionTest, DateTimeZoneShownByShortNameAndLoggedByOffset)
{
    CPduBarMenuDateTimeMsg *pMenu = OpenDateTime();
    ASSERT_NE(nullptr, pMenu);
    AnswerQueries(12, 0, Ntp(0, 123, 60));
    GoTo(pMenu, 1);
    EXPECT_TRUE(RowHas(1, 2, "Time Zone"));
    // The offset text and the short name follow each other without a blank.
    EXPECT_TRUE(RowHas(2, 2, "UTC +01:00CET"));
    Key(LUI_KEY_ENTER);
    // One step up from zone 12 is zone 13, the next row of the table, and the panel follows before
    // anything is sent.
    Key(LUI_KEY_UP);
    EXPECT_TRUE(RowHas(2, 2, "UTC +05:00 (Karachi)"));
    Key(LUI_KEY_ENTER);
    // State 5 waits for the answer to the change. The request holds nothing but the two-byte zone
    // id.
    EXPECT_EQ(5u, pMenu->GetState());
    const zevtest::Reply q = AnswerChange(IVRA_MSG_TIME_B09, 0);
    EXPECT_EQ(U16(13), q.payload);
    EXPECT_EQ((std::vector<std::string>{"UTC +05:00 (Karachi)"}), OperLog()) << "20 characters kept";
    EXPECT_EQ(2u, pMenu->GetState()) << "read back";
}

// Up from zone 11 edits 12, and the non-zero result 5 refuses it. The menu then drops the edited
// value and goes back to 11 but stays in state 4, so the operator can try again at once. A refused
// change leaves no log record.
TEST_F(LuiPduActionTest, DateTimeRefusedZoneReturnsToEditingWithTheOldZone)
{
    CPduBarMenuDateTimeMsg *pMenu = OpenDateTime();
    ASSERT_NE(nullptr, pMenu);
    AnswerQueries(11, 0, Ntp(0, 123, 60));
    GoTo(pMenu, 1);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    (void)AnswerChange(IVRA_MSG_TIME_B09, 5);
    EXPECT_EQ(4u, pMenu->GetState());
    EXPECT_EQ(11u, pMenu->GetZoneId());
    EXPECT_TRUE(RowHas(2, 2, "UTC +00:00GMT"));
    EXPECT_TRUE(OperLog().empty());
}

// The date and time is the first item, so no step to it is needed. The log must hold the old time,
// which the frozen clock makes exact even though the record is checked after the change was
// answered.
TEST_F(LuiPduActionTest, DateTimeChangeLogsTheTimeBeforeIt)
{
    CPduBarMenuDateTimeMsg *pMenu = OpenDateTime();
    ASSERT_NE(nullptr, pMenu);
    AnswerQueries(11, 0, Ntp(0, 123, 60));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(4u, pMenu->GetState());
    /* the year up one, then Enter through the six fields */
    Key(LUI_KEY_UP);
    // Each Enter confirms one of year, month, day, hour, minute and second; the sixth one sends
    // the new time.
    for (int i = 0; i < 6; ++i) {
        Key(LUI_KEY_ENTER);
    }
    const zevtest::Reply q = AnswerChange(IVRA_MSG_TIME_SET, 0);
    // From 2024-03-05 to 2025-03-05 is 365 days and not 366, because the leap day of 2024 is
    // already past. The value sent is therefore kNow plus 31536000 seconds.
    EXPECT_EQ(U8(0) + U32(kNow + 365u * 86400u), q.payload);
    EXPECT_EQ((std::vector<std::string>{"2024-03-05 06:07:08"}), OperLog());
}

/* ---- contrast ---- */

TEST_F(LuiPduActionTest, ContrastAppliedAtConstructionStepsWrapAndShowAtOnce)
{
    struct Case {
        const char *pszName;
        u8 u8Stored;
        u8 u8Key;
        u32 u32Shown;
    };
    const Case kCases[] = {
        {"up from 5", 5, LUI_KEY_UP, 6},
        {"up at 10 wraps to 0", 10, LUI_KEY_UP, 0},
        {"down at 0 wraps to 10", 0, LUI_KEY_DOWN, 10},
        {"down from 5", 5, LUI_KEY_DOWN, 4},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The record is cleared after the stored value is set and before the menu is made, so the
        // single entry expected next can come only from the construction.
        ASSERT_EQ(0u, IVRA_SetLcdContrast(c.u8Stored));
        Applied().clear();
        CIvraMenuBase *pMade = CPduBarMenuContrast::Create(nullptr);
        ASSERT_NE(nullptr, pMade);
        EXPECT_EQ((std::vector<u32>{c.u8Stored}), Applied()) << "the stored contrast reaches the display at start";
        auto *pMenu = static_cast<CPduBarMenuContrast *>(OpenMenu(pMade));
        EXPECT_EQ(3u, pMenu->GetState()) << "no password";
        EXPECT_TRUE(RowHas(1, 2, "Contrast"));
        EXPECT_EQ(std::to_string(c.u8Stored), BottomRow());
        EXPECT_FALSE(BottomInverse());
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, pMenu->GetState());
        EXPECT_TRUE(BottomInverse());
        // Clears what opening and Enter may have recorded, so the comparison below sees the one
        // step alone.
        Applied().clear();
        // The scale has the eleven values 0 to 10 and closes into a ring: 10 up gives 0 and 0 down
        // gives 10.
        Key(c.u8Key);
        EXPECT_EQ((std::vector<u32>{c.u32Shown}), Applied()) << "the step on the display at once";
        EXPECT_EQ(std::to_string(c.u32Shown), BottomRow());
        EXPECT_EQ(c.u8Stored, IVRA_GetLcdContrast()) << "nothing stored before Enter";
        // The menu is closed in the middle of editing. With 10 stored and 0 on the display,
        // leaving must send 10 again, or the panel would keep a contrast that was never confirmed.
        Close();
        EXPECT_EQ(c.u8Stored, Applied().back()) << "leaving puts the stored contrast back";
    }
}

// Follows one menu through the three ways an edit can end: Enter stores 7 after two steps from 5,
// Escape throws away the step to 6, and a driver error at Enter throws away the step to 8.
TEST_F(LuiPduActionTest, ContrastEnterStoresEscapeAndRefusalRestore)
{
    ASSERT_EQ(0u, IVRA_SetLcdContrast(5));
    auto *pMenu = static_cast<CPduBarMenuContrast *>(OpenMenu(CPduBarMenuContrast::Create(nullptr)));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(3u, pMenu->GetState());
    EXPECT_EQ(7u, IVRA_GetLcdContrast()) << "7 from 5 stored";
    EXPECT_EQ(7u, pMenu->GetSaved());
    /* Escape puts the stored value back on the display */
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_DOWN);
    Applied().clear();
    Key(LUI_KEY_ESC);
    EXPECT_EQ(3u, pMenu->GetState());
    EXPECT_EQ((std::vector<u32>{7}), Applied());
    EXPECT_EQ("7", BottomRow());
    /* a value the driver refuses is not stored */
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    // The failure is switched on after the step and off right after Enter. The step to 8 itself
    // therefore reaches the display, only the confirmation fails, and later contrast writes work
    // again.
    luitest::Dev().iFailingCmd = DRV_LCD_CONTRAST;
    Key(LUI_KEY_ENTER);
    luitest::Dev().iFailingCmd = -1;
    EXPECT_EQ(4u, pMenu->GetState());
    // The edited 8 is replaced by the stored 7 while the menu remains in editing, so stored value
    // and menu agree again.
    EXPECT_EQ(7u, pMenu->GetValue());
    EXPECT_EQ(7u, IVRA_GetLcdContrast());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_USER, 0).empty()) << "no operation log";
}

/* ---- restore settings and history deletion ---- */

TEST_F(LuiPduActionTest, RestoreAndDeleteAskThePasswordThemselves)
{
    // Both menus exist before the first pass begins; each one passes to the fixture in OpenMenu()
    // and is deleted by Close() in its own pass.
    for (CIvraMenuBase *pMade : {CPduBarMenuResumeCfg::Create(nullptr), CPduBarMenuDelHistAlarm::Create(nullptr)}) {
        ASSERT_NE(nullptr, pMade);
        EXPECT_EQ(1u, pMade->GetAccessLevel());
        OpenMenu(pMade);
        EXPECT_EQ(1u, m_pMenu->GetState()) << "at the gate";
        ASSERT_NE(nullptr, m_pFrame->GetCurrentMenu());
        // The current menu is an item inside the gate, so the gate is recognised as its parent and
        // not as the current menu itself.
        EXPECT_EQ(CPduMenuVerifyPassword::GetInstance(), m_pFrame->GetCurrentMenu()->GetParent());
        Close();
        // Close() deletes the menu that was opened but not the shared gate, so the gate is reset
        // by hand before the second menu uses it.
        CPduMenuVerifyPassword::GetInstance()->ResetForTest();
        CPduMenuVerifyPassword::GetInstance()->SetState(0);
    }
    const u8 u8Level = 0;
    CIvraMenuBase *pOpen = CPduBarMenuResumeCfg::Create(&u8Level);
    EXPECT_EQ(0u, pOpen->GetAccessLevel()) << "the parameter's first byte";
    delete pOpen;
}

// The two results have separate effects. The port result decides only the wording of the log
// record; the equipment result decides the next state and whether the unit restarts. A refused
// port reset therefore still ends in a restart when the equipment accepts.
TEST_F(LuiPduActionTest, RestoreAnswersDecideTheNextStep)
{
    struct Case {
        const char *pszName;
        u16 u16PortResult;
        u16 u16EquipResult;
        std::vector<std::string> operLog;
        u8 u8State;
        size_t uRestarts;
    };
    const Case kCases[] = {
        {"both accepted: the unit restarts", 0, 0, {"Resume portcfg"}, 3, 1},
        {"ports refused, equipment accepted", 3, 0, {"Resume portcfg fail"}, 3, 1},
        {"equipment refused: no restart, Yes stays highlighted", 0, 0x105, {"Resume portcfg"}, 4, 0},
    };
    // Without a queue for the port manager there would be nothing to drain the first request from;
    // the other modules' queues are not set up in this test.
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MANAGER, m_u32Idle, 0x1, 64));
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetUserLevel(1);
        OpenMenu(CPduBarMenuResumeCfg::Create(nullptr));
        EXPECT_EQ(3u, m_pMenu->GetState());
        EXPECT_TRUE(RowHas(1, 2, "Restore Factory Set."));
        EXPECT_EQ("Yes", BottomRow());
        EXPECT_FALSE(BottomInverse());
        // It takes two Enters to start: the first highlights Yes and goes to state 4, the second
        // sends and goes to state 5. A single stray key does not reset anything.
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, m_pMenu->GetState());
        EXPECT_TRUE(BottomInverse());
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, m_pMenu->GetState());
        const zevtest::Reply qPort = OnlyRequest(IVRA_MODULE_PORT_MANAGER);
        EXPECT_EQ(1565u, qPort.type);
        ASSERT_NE(nullptr, m_pFrame->PendingHead());
        // 60 ticks of 200 ms each.
        EXPECT_EQ(60, m_pFrame->PendingHead()->u16Timeout) << "12 s";
        // The resets run one after the other: the equipment request must not be out before the
        // port manager has answered.
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
        Answer(IVRA_MODULE_PORT_MANAGER, qPort, U16(c.u16PortResult));
        const zevtest::Reply qEquip = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(261u, qEquip.type);
        ASSERT_NE(nullptr, m_pFrame->PendingHead());
        EXPECT_EQ(60, m_pFrame->PendingHead()->u16Timeout);
        Answer(IVRA_MODULE_EQUIP_MANAGER, qEquip, U16(c.u16EquipResult));
        EXPECT_EQ(c.u8State, m_pMenu->GetState());
        EXPECT_EQ(c.operLog, OperLog());
        EXPECT_EQ(c.uRestarts, Resumes().size());
        if (c.uRestarts != 0) {
            EXPECT_EQ(std::to_string(IVRA_MODULE_LUI) + " admin", Resumes()[0]);
        } else {
            // A refused equipment reset leaves no operation record of its own; its result code
            // goes to the run log opened in SetUp().
            EXPECT_TRUE(zevtest::WaitForLog("0x105"));
        }
        // The recorder keeps its entries between the cases, so the restart of one case would
        // otherwise be counted in the next.
        Resumes().clear();
        Close();
    }
}

// An unanswered port reset differs from a refused one: a refusal still goes on to the equipment,
// silence stops the sequence and returns to the confirmation.
TEST_F(LuiPduActionTest, RestoreUnansweredPortResetStopsThere)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MANAGER, m_u32Idle, 0x1, 64));
    m_pFrame->SetUserLevel(1);
    OpenMenu(CPduBarMenuResumeCfg::Create(nullptr));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(1u, zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0).size());
    // After 60 ticks the wait is still open, and it ends on the 61st. The other timeout tests
    // allow one tick more than the limit for the same reason.
    Ticks(60);
    EXPECT_EQ(5u, m_pMenu->GetState());
    Ticks(1);
    EXPECT_EQ(4u, m_pMenu->GetState()) << "after 12 s";
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "nothing else reset";
    EXPECT_TRUE(Resumes().empty());
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(1u, zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0).size()) << "Enter sends again";
}

// The deletion uses the same two Enters as the restore. After a refusal the menu is already at the
// confirmation, so one further Enter repeats the request; success goes back to state 3 and is the
// one outcome that is logged.
TEST_F(LuiPduActionTest, DeleteHistoryAlarms)
{
    m_pFrame->SetUserLevel(1);
    OpenMenu(CPduBarMenuDelHistAlarm::Create(nullptr));
    EXPECT_TRUE(RowHas(1, 2, "Delete His. Alarms"));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(5u, m_pMenu->GetState());
    zevtest::Reply q = OnlyRequest(IVRA_MODULE_ALARM);
    EXPECT_EQ(781u, q.type);
    EXPECT_EQ(U8(1), q.payload);
    Answer(IVRA_MODULE_ALARM, q, U16(4));
    EXPECT_EQ(4u, m_pMenu->GetState()) << "refused: Yes stays highlighted";
    EXPECT_TRUE(OperLog().empty());
    Key(LUI_KEY_ENTER);
    q = OnlyRequest(IVRA_MODULE_ALARM);
    Answer(IVRA_MODULE_ALARM, q, U16(0));
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_FALSE(BottomInverse()) << "Yes plain again";
    EXPECT_EQ((std::vector<std::string>{"Clear history alarm"}), OperLog());
}

/* ---- change password ---- */

TEST_F(LuiPduActionTest, PasswordChangedAfterTheOldOneAndTwiceTheNew)
{
    // State 1 asks for the old password, 2 for the new one, 3 for its repetition, 4 waits for the
    // change and 0 means the menu was left. It opens at user level 0, since asking for the old
    // password is its own check.
    OpenMenu(CPduBarMenuChangePassword::Create(nullptr));
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_EQ("Enter Old Password.", TitleRow());
    Type("123456");
    const zevtest::Reply qLogin = OnlyRequest(IVRA_MODULE_USER);
    EXPECT_EQ(1282u, qLogin.type);
    // The name is padded with zeros to 20 bytes and the six digits follow directly, which makes
    // the 26 bytes compared here.
    EXPECT_EQ(std::string("admin") + std::string(15, '\0') + "123456", qLogin.payload.substr(0, 26));
    Answer(IVRA_MODULE_USER, qLogin, U16(0));
    EXPECT_EQ(2u, m_pMenu->GetState());
    EXPECT_EQ("Enter New Password.", TitleRow());
    EXPECT_EQ(1u, m_pFrame->GetUserLevel());
    // The new password is compared with the old one before the repetition is asked for, so an
    // equal one stays in state 2 and just changes the title.
    Type("123456");
    EXPECT_EQ("Same as Old.", TitleRow());
    EXPECT_EQ(2u, m_pMenu->GetState());
    Type("654321");
    EXPECT_EQ("Enter Again.", TitleRow());
    EXPECT_EQ(3u, m_pMenu->GetState());
    Type("654320");
    EXPECT_EQ("Incorrect.", TitleRow()) << "a mismatch starts over at the new password";
    EXPECT_EQ(2u, m_pMenu->GetState());
    // Reaches the confirmation again so that Escape can be tried there. It goes back one step to
    // the new password, whereas Escape in state 1 or 2 leaves the menu.
    Type("654321");
    Key(LUI_KEY_ESC);
    EXPECT_EQ("Enter New Password.", TitleRow()) << "Escape at the confirmation";
    EXPECT_EQ(2u, m_pMenu->GetState());
    Type("654321");
    Type("654321");
    EXPECT_EQ(4u, m_pMenu->GetState());
    // The one message found here also shows that the earlier mismatch, the repeated old password
    // and the Escape had sent nothing.
    zevtest::Reply qModify = OnlyRequest(IVRA_MODULE_USER);
    EXPECT_EQ(1285u, qModify.type);
    EXPECT_EQ(std::string("admin") + std::string(15, '\0') + "123456" + "654321" + "\x03\x01", qModify.payload)
        << "the level and the account kind the user manager reads after the passwords";
    // Any entry after this refusal starts at the new password. The old one is kept, which is why
    // the retry below types only the new password twice.
    Answer(IVRA_MODULE_USER, qModify, U16(7));
    EXPECT_EQ("Incorrect.", TitleRow()) << "a refused change";
    EXPECT_EQ(2u, m_pMenu->GetState());
    EXPECT_TRUE(OperLog().empty());
    Type("654321");
    Type("654321");
    qModify = OnlyRequest(IVRA_MODULE_USER);
    Answer(IVRA_MODULE_USER, qModify, U16(0));
    EXPECT_EQ(0u, m_pMenu->GetState());
    EXPECT_EQ((std::vector<std::string>{"Modify Password"}), OperLog());
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "back to the parent";
    // Both passwords are read through static accessors and so outlive the menu object; leaving has
    // to wipe them, or they would stay in memory after the change.
    EXPECT_STREQ("", CPduBarMenuChangePassword::GetOldPassword());
    EXPECT_STREQ("", CPduBarMenuChangePassword::GetNewPassword());
}

// Result 2 is listed beside 1 because the rule is "equal to 0" and not "different from 1". A
// missing answer is treated like a wrong password.
TEST_F(LuiPduActionTest, PasswordOnlyLoginResultZeroVerifiesTheOld)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: no answer */
        u8 u8State;
        const char *pszTitle;
    };
    const Case kCases[] = {
        {"result 0", U16(0), 2, "Enter New Password."},
        {"result 2 is no verification", U16(2), 1, "Incorrect."},
        {"result 1", U16(1), 1, "Incorrect."},
        {"no answer", "", 1, "Incorrect."},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The first case succeeds and raises the level to 1, so each case must start from 0 for
        // the check of the level to mean anything.
        m_pFrame->SetUserLevel(0);
        OpenMenu(CPduBarMenuChangePassword::Create(nullptr));
        Type("000007");
        const zevtest::Reply qLogin = OnlyRequest(IVRA_MODULE_USER);
        if (c.answer.empty()) {
            // One tick beyond the default reply time, so the wait has certainly run out.
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            Answer(IVRA_MODULE_USER, qLogin, c.answer);
        }
        EXPECT_EQ(c.u8State, m_pMenu->GetState());
        EXPECT_EQ(c.pszTitle, TitleRow());
        EXPECT_EQ((c.u8State == 2) ? 1u : 0u, m_pFrame->GetUserLevel()) << "the level rises only for a right one";
        EXPECT_STREQ(c.u8State == 2 ? "000007" : "", CPduBarMenuChangePassword::GetOldPassword());
        Close();
    }
}

TEST_F(LuiPduActionTest, PasswordEscapeAtOldOrNewLeaves)
{
    OpenMenu(CPduBarMenuChangePassword::Create(nullptr));
    Key(LUI_KEY_ESC);
    EXPECT_EQ(0u, m_pMenu->GetState());
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    // Although Escape has already gone back to the parent, the object still belongs to the fixture
    // and has to be deleted before another menu is opened.
    Close();
    OpenMenu(CPduBarMenuChangePassword::Create(nullptr));
    Type("111111");
    // The login is answered with 0, so the second Escape is pressed in state 2, where an old
    // password is already kept and must be wiped on the way out.
    Answer(IVRA_MODULE_USER, OnlyRequest(IVRA_MODULE_USER), U16(0));
    EXPECT_EQ(2u, m_pMenu->GetState());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(0u, m_pMenu->GetState());
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(1u, m_pFrame->GetUserLevel()) << "the right old password raised the level though abandoned";
    EXPECT_STREQ("", CPduBarMenuChangePassword::GetOldPassword());
}

/* A login or a change that cannot reach the user manager (its queue full) fails at once with
 * "Incorrect." and lets the operator type again, as an answer that does not come does. */
TEST_F(LuiPduActionTest, PasswordRequestsThatCannotBePostedFailAtOnce)
{
    // Posts messages to the user manager until one can no longer be allocated or queued, and
    // returns how many went in. A message that was refused still belongs to the sender and is
    // released here. The callers check for a count above zero to be sure the queue was in use
    // before it filled up.
    const auto Fill = [] {
        u32 u32Posted = 0;
        for (;;) {
            MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_LUI, IVRA_MSG_USR_GET_LIST, 0, 0);
            if (pstMsg == nullptr || IVRA_MsgPost(IVRA_MODULE_USER, pstMsg, 0) != 0) {
                IVRA_MsgFree(pstMsg);
                return u32Posted;
            }
            ++u32Posted;
        }
    };
    OpenMenu(CPduBarMenuChangePassword::Create(nullptr));
    // The queue is filled before the password is typed, so the login fails while it is being
    // posted and no answer or timeout is involved.
    ASSERT_NE(0u, Fill());
    Type("111111");
    EXPECT_EQ(1u, m_pMenu->GetState());
    EXPECT_EQ("Incorrect.", TitleRow());
    EXPECT_EQ(nullptr, m_pFrame->PendingHead()) << "nothing left to wait for";
    // Six zeros are the start value of the entry, so the typed digits are gone and Type() can be
    // used again as it stands.
    EXPECT_STREQ("000000", CPduBarMenuChangePassword::GetInput()) << "the item entered anew";
    (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    Type("111111");
    Answer(IVRA_MODULE_USER, OnlyRequest(IVRA_MODULE_USER), U16(0));
    Type("222222");
    // The first entry of a new password sends nothing, so the queue need not be full until the
    // repetition, whose last Enter posts the change.
    ASSERT_NE(0u, Fill());
    Type("222222");
    EXPECT_EQ(2u, m_pMenu->GetState()) << "the new password asked again";
    EXPECT_EQ("Incorrect.", TitleRow());
    // The verified old password survives the failed post, so the operator is asked only for the
    // new one again.
    EXPECT_STREQ("111111", CPduBarMenuChangePassword::GetOldPassword());
    (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    Type("222222");
    Type("222222");
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ(IVRA_MSG_USR_MODIFY, OnlyRequest(IVRA_MODULE_USER).type);
}

/* ---- active alarm clearing ---- */

class LuiPduClearTest : public LuiPduActionTest {
protected:
    // The types are registered after the base set-up because that resets the configuration. The
    // base TearDown() resets it again, so nothing is left for other tests.
    void SetUp() override
    {
        LuiPduActionTest::SetUp();
        for (const CfgTypeRecord &g : kGroups) {
            ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&g));
        }
    }
    /* A 269 answer: one group of rectifiers {id, display number}. */
    static std::string EquipInfo(const std::vector<std::pair<u16, u16>> &equips)
    {
        // Ten bytes of header end with the type and the equipment count. Each equipment then takes
        // 24 bytes: id, display number and a zeroed field of 20. Two rectifiers make 58 bytes.
        std::string s = U16(0) + U16(0) + U16(1) + U16(kRect) + U16(static_cast<u32>(equips.size()));
        for (const auto &e : equips) {
            s += U16(e.first) + U16(e.second) + std::string(20, '\0');
        }
        return s;
    }
    /* A 770 answer of {serial, equipment, alarm}. */
    static std::string Active(const std::vector<std::tuple<u32, u16, u16>> &alarms)
    {
        // The count comes first, then 20 bytes for each alarm: serial, equipment id, alarm id,
        // kNow as a time, and eight zero bytes. Two alarms make 42 bytes.
        std::string s = U16(static_cast<u32>(alarms.size()));
        for (const auto &a : alarms) {
            s += U32(std::get<0>(a)) + U16(std::get<1>(a)) + U16(std::get<2>(a)) + U32(kNow) + U32(0) + U16(0) + U16(0);
        }
        return s;
    }
    // The equipment list must be answered first, as the menu asks for the alarms only after it has
    // that list. It needs the list to turn the equipment id of an alarm into a display number.
    void AnswerLists(const std::vector<std::pair<u16, u16>> &equips, const std::vector<std::tuple<u32, u16, u16>> &alarms)
    {
        const zevtest::Reply qEquip = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, qEquip.type);
        Answer(IVRA_MODULE_EQUIP_MANAGER, qEquip, EquipInfo(equips));
        const zevtest::Reply qAlarm = OnlyRequest(IVRA_MODULE_ALARM);
        EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, qAlarm.type);
        Answer(IVRA_MODULE_ALARM, qAlarm, Active(alarms));
    }
};

TEST_F(LuiPduClearTest, ClearingAnswers)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: none */
        u8 u8State;
    };
    // Only a count of 1 together with result 0 takes the alarm as cleared and goes to state 2. A
    // non-zero result, another count or no answer returns to the confirmation in state 4.
    const Case kCases[] = {
        {"ended", U16(1) + U32(44) + U16(0), 2},
        {"not found meanwhile: result 2", U16(1) + U32(44) + U16(2), 4},
        {"a count other than 1", U16(2) + U32(44) + U16(0) + U32(45) + U16(0), 4},
        {"no answer in 6 s", "", 4},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetUserLevel(1);
        auto *pMenu = static_cast<CPduBarMenuAlarmForceFinish *>(OpenMenu(CPduBarMenuAlarmForceFinish::NewMenu(nullptr)));
        EXPECT_EQ(2u, pMenu->GetState());
        // The alarms refer to equipments 11 and 12 by id, while the titles show their display
        // numbers 2 and 3, so a mix-up of the two would be visible.
        AnswerLists({{11, 2}, {12, 3}}, {{43, 11, kRectFail}, {44, 12, kRectFan}});
        EXPECT_EQ(3u, pMenu->GetState());
        EXPECT_EQ("Rect 2", TitleRow()) << "the type, a blank and the display number";
        EXPECT_TRUE(RowHas(1, 2, "RectFail"));
        EXPECT_EQ("Clear Alarm", BottomRow());
        // Selects the second alarm, serial 44, so that the request proves it uses the cursor and
        // does not take the first entry.
        Key(LUI_KEY_DOWN);
        EXPECT_EQ("Rect 3", TitleRow());
        EXPECT_TRUE(RowHas(1, 2, "RectFan"));
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, pMenu->GetState());
        EXPECT_TRUE(BottomInverse());
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, pMenu->GetState());
        const zevtest::Reply q = OnlyRequest(IVRA_MODULE_ALARM);
        EXPECT_EQ(0x306u, q.type);
        EXPECT_EQ(U16(1) + U32(44), q.payload);
        ASSERT_NE(nullptr, m_pFrame->PendingHead());
        EXPECT_EQ(30, m_pFrame->PendingHead()->u16Timeout);
        if (c.answer.empty()) {
            // The wait is 30 ticks, which is 6 s, and it runs out on the tick after.
            Ticks(31);
        } else {
            Answer(IVRA_MODULE_ALARM, q, c.answer);
        }
        EXPECT_EQ(c.u8State, pMenu->GetState());
        // The record is taken raw because its text field holds binary codes, which may contain
        // zero bytes and would be cut short by OperLog().
        const auto log = zevtest::DrainMessages(IVRA_MODULE_USER, 0);
        if (c.u8State == 2) {
            ASSERT_EQ(1u, log.size());
            ASSERT_EQ(45u, log[0].payload.size()) << "the short record";
            // Seven bytes at the start of the text field: the kind, then type, equipment and alarm
            // id with two bytes each.
            EXPECT_EQ(U8(4) + U16(kRect) + U16(12) + U16(kRectFan), log[0].payload.substr(25, 7));
            EXPECT_EQ(0u, pMenu->GetCursor());
            EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, OnlyRequest(IVRA_MODULE_EQUIP_MANAGER).type) << "read again";
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_TRUE(BottomInverse()) << "back at the confirmation";
        }
        Close();
    }
}

TEST_F(LuiPduClearTest, NoAlarmOneAlarmAndAnUnlistedEquipment)
{
    m_pFrame->SetUserLevel(1);
    auto *pMenu = static_cast<CPduBarMenuAlarmForceFinish *>(OpenMenu(CPduBarMenuAlarmForceFinish::NewMenu(nullptr)));
    // The equipment is present but the alarm list is empty, so the text shown depends on the
    // alarms alone.
    AnswerLists({{11, 2}}, {});
    EXPECT_TRUE(RowHas(1, 2, "No Alarm"));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(3u, pMenu->GetState()) << "Enter does nothing";
    // Ten ticks of 200 ms bring the menu back to state 2, where it posts the equipment query
    // again; the lists that follow answer such repeated queries.
    Ticks(10);
    EXPECT_EQ(2u, pMenu->GetState()) << "asked again every 2 s";
    /* display number 0: the type's name alone */
    AnswerLists({{11, 0}}, {{49, 11, kRectFail}});
    EXPECT_EQ("Rect", TitleRow());
    EXPECT_TRUE(RowHas(1, 2, "RectFail"));
    Ticks(10);
    /* the equipment is not listed: the type of the alarm id, without a number */
    AnswerLists({{11, 2}}, {{50, 77, kRectFan}});
    EXPECT_EQ("Rect", TitleRow());
    EXPECT_TRUE(RowHas(1, 2, "RectFan"));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pMenu->GetCursor()) << "one alarm: Down stays";
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_ENTER);
    const zevtest::Reply q = OnlyRequest(IVRA_MODULE_ALARM);
    Answer(IVRA_MODULE_ALARM, q, U16(1) + U32(50) + U16(0));
    const auto log = zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    ASSERT_EQ(1u, log.size());
    // Equipment 77 is missing from the list, so its id comes from the alarm itself and the type
    // from the registered table that holds the alarm id.
    EXPECT_EQ(U8(4) + U16(kRect) + U16(77) + U16(kRectFan), log[0].payload.substr(25, 7));
    AnswerLists({{11, 2}}, {});
    EXPECT_TRUE(RowHas(1, 2, "No Alarm")) << "the cleared alarm gone";
}

/* ---- relay test ---- */

class LuiPduDoTest : public LuiPduActionTest {
protected:
    void SetUp() override
    {
        LuiPduActionTest::SetUp();
        for (const CfgTypeRecord &g : kGroups) {
            ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&g));
        }
        // The base set-up empties the configuration, so the relay table has to be set after it.
        IvraGetCfgInstance()->SetDoTable(&kRelays);
        Writes().clear();
        // The driver's write entry is global. It is kept so that TearDown() can put it back, and
        // replaced by a recorder so that no test write reaches the driver.
        m_pfnSavedWrite = g_stDrvOps.DoWrite;
        g_stDrvOps.DoWrite = RecordWrite;
        IVRA_SetDoTestMode(0);
        m_pFrame->SetUserLevel(1);
    }
    // The base goes first because it closes the menu. The recorder must still be in place then, so
    // that a write made on leaving would be recorded and not reach the driver.
    void TearDown() override
    {
        LuiPduActionTest::TearDown();
        IVRA_SetDoTestMode(0);
        g_stDrvOps.DoWrite = m_pfnSavedWrite;
    }
    /* Entered, the state query answered: relay 1 closed, the others open. */
    CPduBarMenuDoTest *OpenDoTest()
    {
        auto *pMenu = static_cast<CPduBarMenuDoTest *>(OpenMenu(CPduBarMenuDoTest::NewMenu(nullptr)));
        const zevtest::Reply q = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(0x201u, q.type);
        // One query asks for all three state signals of equipment 1. Each entry of the answer
        // repeats the signal id and gives the length 4 before the value.
        EXPECT_EQ(U16(kSysEquip) + U16(3) + U16(0x2391) + U16(0x2392) + U16(0x2393), q.payload);
        Answer(IVRA_MODULE_EQUIP_MANAGER, q,
               U16(0) + U16(kSysEquip) + U16(3) + U16(0x2391) + U16(4) + U32(1) + U16(0x2392) + U16(4) + U32(0) +
                   U16(0x2393) + U16(4) + U32(0));
        EXPECT_EQ(3u, pMenu->GetState());
        return pMenu;
    }
    // Opens the selected item for editing, sends the steps and confirms. With an empty list the
    // two Enters confirm the value as it stands. It has to start while browsing, or the first
    // Enter would already confirm.
    void Edit(const std::vector<u8> &keys)
    {
        Key(LUI_KEY_ENTER);
        for (u8 u8Key : keys) {
            Key(u8Key);
        }
        Key(LUI_KEY_ENTER);
    }
    i32 (*m_pfnSavedWrite)(u16, u8) = nullptr;
};

// The values are indexed like the items: 0 the enable, 1 the duration and from 2 on the relays, so
// relay 1 is index 2 and relay 3 is index 4.
TEST_F(LuiPduDoTest, OnlyTheEnableUntilTheTestIsOn)
{
    CPduBarMenuDoTest *pMenu = OpenDoTest();
    EXPECT_EQ(1u, pMenu->GetValue(2)) << "relay 1 closed";
    EXPECT_TRUE(RowHas(1, 2, "Test Enable"));
    EXPECT_EQ("No", BottomRow());
    // With the enable as the sole item Down has nowhere to go, although the state of the relays is
    // already known.
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pMenu->GetItem()) << "only the enable";
    Edit({LUI_KEY_UP});
    EXPECT_EQ(5u, pMenu->GetShownCount()) << "enable, duration and three relays";
    Key(LUI_KEY_DOWN);
    EXPECT_TRUE(RowHas(1, 2, "Test Duration"));
    EXPECT_EQ("1Min", BottomRow());
    Key(LUI_KEY_DOWN);
    EXPECT_TRUE(RowHas(1, 2, "ALM1")) << "no short name: ALM and the row";
    EXPECT_EQ("Close", BottomRow());
    // From relay 1 at item 2, three Ups go to 1, to 0 and then around the end to 4, which is relay
    // 3.
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    EXPECT_TRUE(RowHas(1, 2, "Door Relay")) << "the relay's short name";
    // Needed because the check above would also match the long name, which begins with the short
    // one.
    EXPECT_FALSE(RowHas(1, 2, "Door Relay Output"));
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_USER, 0).empty()) << "the enable is not logged";
}

// The duration runs from 1 to 15 minutes and wraps at both ends. It starts at 1, so two Ups give
// 3.
TEST_F(LuiPduDoTest, DurationWraps)
{
    struct Case {
        const char *pszName;
        std::vector<u8> keys;
        u8 u8Minutes;
    };
    const Case kCases[] = {
        {"1 down: 15", {LUI_KEY_DOWN}, 15},
        {"15 up: 1", {LUI_KEY_DOWN, LUI_KEY_UP}, 1},
        {"up twice: 3", {LUI_KEY_UP, LUI_KEY_UP}, 3},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CPduBarMenuDoTest *pMenu = OpenDoTest();
        Edit({LUI_KEY_UP});
        Key(LUI_KEY_DOWN);
        Edit(c.keys);
        EXPECT_EQ(c.u8Minutes, pMenu->GetValue(1));
        // A minute is 300 ticks of 200 ms, so 3 minutes leave 900 ticks and 15 minutes 4500.
        EXPECT_EQ(c.u8Minutes * 300u, pMenu->GetRemainingTicks());
        Close();
    }
}

// Plays a refused and an accepted relay write in one session. The difference between the two is
// the global test mode, which the menu sets with its enable and which the test clears in between.
TEST_F(LuiPduDoTest, RelayThreeClosedAndOpenedInTestMode)
{
    CPduBarMenuDoTest *pMenu = OpenDoTest();
    /* a write while the test is off is refused: the value comes back */
    Edit({LUI_KEY_UP});
    Edit({LUI_KEY_DOWN});
    EXPECT_EQ(1u, pMenu->GetShownCount()) << "test off again";
    IVRA_SetDoTestMode(1);
    Edit({});
    Edit({LUI_KEY_UP});
    ASSERT_EQ(5u, pMenu->GetShownCount());
    IVRA_SetDoTestMode(0);   /* the mode switched off behind the menu */
    // Up from the enable wraps to the last item.
    Key(LUI_KEY_UP);
    EXPECT_EQ(4u, pMenu->GetItem()) << "relay 3";
    Edit({LUI_KEY_UP});
    EXPECT_EQ(4u, pMenu->GetState()) << "refused: still editing";
    // The step to 1 was refused, so the value returns to 0 and nothing reached the driver.
    EXPECT_EQ(0u, pMenu->GetValue(4));
    EXPECT_TRUE(Writes().empty());
    // Escape ends the editing that the refusal left open; four Ups then lead from item 4 back to
    // the enable at item 0.
    Key(LUI_KEY_ESC);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    // The menu still shows Yes while the mode is 0, so the enable is switched off and on again to
    // set the test mode anew.
    Edit({LUI_KEY_DOWN});
    Edit({LUI_KEY_UP});
    ASSERT_EQ(0u, pMenu->GetItem());
    ASSERT_EQ(5u, pMenu->GetShownCount());
    (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    Key(LUI_KEY_UP);
    Edit({LUI_KEY_UP});
    EXPECT_EQ(3u, pMenu->GetState());
    EXPECT_EQ((std::vector<std::pair<u16, u8>>{{0xBF03, 1}}), Writes());
    const zevtest::Reply qSet = OnlyRequest(IVRA_MODULE_EQUIP_MANAGER);
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, qSet.type);
    // The signal is searched for inside the payload, so the check does not depend on the fields
    // around it.
    EXPECT_NE(std::string::npos, qSet.payload.find(U16(0x2393) + U16(4) + U32(1))) << "its state signal, 4 bytes";
    EXPECT_EQ((std::vector<std::string>{"Test DO 3 close"}), OperLog());
    Edit({LUI_KEY_DOWN});
    EXPECT_EQ(0xBF03u, Writes().back().first);
    EXPECT_EQ(0u, Writes().back().second);
    EXPECT_EQ((std::vector<std::string>{"Test DO 3 open"}), OperLog());
    /* leaving ends the test mode without writing the relays back */
    Edit({LUI_KEY_UP});
    const size_t uWrites = Writes().size();
    Close();
    EXPECT_EQ(uWrites, Writes().size());
    // The write is made directly, past the menu, to show that leaving has ended the mode itself
    // and not merely the display.
    EXPECT_NE(0, IVRA_DoWrite(0xBF03, 0, 1)) << "mode 0 again: a test write is refused";
}

}  // namespace lui_pdu_actions_test
