/*
 * The serial-port menus on the recording panel: the port list from the port
 * manager's answer (and the no-data screen of a refused, empty, cut or lost
 * one), the mode and protocol of a port with their steps, the changes sent
 * with their 25-tick answer time-out, and the accepted, refused, foreign and
 * lost answers with the operation log and the value put back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bytes.h"
#include "ivra_msg_types.h"
#include "lui_menu_port.h"
#include "lui_port_fixture.h"

namespace {

using namespace zevtest::lefields;
using luitest::kNorth;
using luitest::kSouth;

/* A port entry {u16 port; u16 mode; u8 link idle; u16 protocol}. */
std::string Entry(u16 u16Port, u16 u16Mode, u16 u16Protocol) { return U16(u16Port) + U16(u16Mode) + U8(1) + U16(u16Protocol); }
/* The port manager's answer {u16 tag; u16 result; u16 count; entries}. */
std::string PortList(u16 u16Result, u16 u16Count, const std::string &entries)
{
    // The count is passed separately from the entries so that a test can make the two disagree.
    // The head takes 6 bytes and an entry 2 + 2 + 1 + 2 = 7.
    return U16(0) + U16(u16Result) + U16(u16Count) + entries;
}

// The tests play the port manager: they take the message a menu has sent, check it and deliver an
// answer of their own. The fixture owns the port list; the menu of a single port is reached
// through that list.
class LuiPortTest : public luitest::PortScreensTest {
protected:
    void TearDown() override
    {
        // The list is left before it is destroyed, and both happen before the base class takes the
        // frame down.
        if (m_pMenu != nullptr) {
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
        PortScreensTest::TearDown();
    }
    /* The port list entered, its query answered. */
    void OpenList(const std::string &answer)
    {
        // Replaces the list of an earlier call, so that one must have been left already; the loops
        // below end each round with a leave for this reason.
        m_pMenu.reset(static_cast<CBarMenuPort *>(CBarMenuPort::Create(nullptr)));
        EnterMenu(m_pMenu.get());
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
        // A failed ASSERT returns from this helper only, so the calling test would go on with a
        // list that got no answer.
        ASSERT_EQ(IVRA_MSG_PORT_GET_INFO, q.type);
        EXPECT_EQ(U16(0) + U16(0), q.payload) << "every port";
        Deliver(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_GET_INFO, q.seq, answer);
    }
    /* The port list of both ports, the port under the cursor entered. */
    CBarMenuProtSet *OpenPort(u16 u16NorthMode, u16 u16NorthProtocol, bool bSouth = false)
    {
        // The second port is always reported in mode 0 with protocol 1, whatever the arguments
        // say. The returned menu comes from the list, is not deleted by the tests and must not be
        // used once another OpenList has replaced that list. It can be null, so callers check it.
        OpenList(PortList(0, 2, Entry(kNorth, u16NorthMode, u16NorthProtocol) + Entry(kSouth, 0, 1)));
        if (bSouth) {
            Key(LUI_KEY_DOWN);
        }
        Key(LUI_KEY_ENTER);
        return m_pMenu->GetPortMenu();
    }
    /* Enter on the item and the change answered with a payload (or not answered: empty). */
    zevtest::Reply Change(const std::string &answer)
    {
        // Expects the item to be in editing already, since this Enter is the one that sends the
        // change. The answer takes its type from the message sent, so the helper serves both the
        // mode and the protocol. Without an answer the menu is left waiting and the caller lets
        // the ticks pass.
        Key(LUI_KEY_ENTER);
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
        if (!answer.empty()) {
            Deliver(IVRA_MODULE_PORT_MANAGER, q.type, q.seq, answer);
        }
        return q;
    }
    std::unique_ptr<CBarMenuPort> m_pMenu;
};

TEST_F(LuiPortTest, ListsThePortsTheManagerReports)
{
    OpenList(PortList(0, 2, Entry(kNorth, 0, 2) + Entry(kSouth, 1, 1)));
    EXPECT_EQ(2u, m_pMenu->GetState());
    EXPECT_EQ(2u, m_pMenu->GetPortCount());
    EXPECT_EQ("Northbound", Line(1));
    EXPECT_TRUE(luitest::RowInverted(1)) << "the cursor on the first port";
    EXPECT_EQ("Southbound", Line(2));
    Key(LUI_KEY_DOWN);
    EXPECT_TRUE(luitest::RowInverted(2));
    // Unlike the items inside a port, which go round, the port list stops at both ends.
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(1u, m_pMenu->GetCursor()) << "no wrap at the last port";
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    EXPECT_EQ(0u, m_pMenu->GetCursor()) << "no wrap at the first port";
}

TEST_F(LuiPortTest, AnAnswerWithoutPortsShowsNoData)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: no answer */
    };
    // The refused answer carries two good entries, so only its result code can reject it. The one
    // with a false count announces 14 bytes of entries but brings 6, not even one whole entry. The
    // one cut in its head has 4 of 6 bytes.
    const Case kCases[] = {
        {"a refused query", PortList(3, 2, Entry(kNorth, 0, 2) + Entry(kSouth, 1, 1))},
        {"no port", PortList(0, 0, "")},
        {"a count beyond the payload's entries", PortList(0, 2, Entry(kNorth, 0, 2).substr(0, 6))},
        {"an answer cut in its head", U16(0) + U16(0)},
        {"no answer", ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pMenu.reset(static_cast<CBarMenuPort *>(CBarMenuPort::Create(nullptr)));
        EnterMenu(m_pMenu.get());
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
        if (c.answer.empty()) {
            // The lost answer ends in the same screen as the bad ones, but only after the time-out
            // has run out.
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            Deliver(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_GET_INFO, q.seq, c.answer);
        }
        EXPECT_EQ("No Control Info.", Line(1));
        EXPECT_EQ(3u, m_pMenu->GetState());
        EXPECT_EQ(0u, m_pMenu->GetPortCount());
        // Enter must not open anything from an empty list, although the cursor value 0 would be a
        // valid index in a filled one.
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(nullptr, m_pMenu->GetPortMenu()) << "no port to open";
        Key(LUI_KEY_ESC);
        EXPECT_EQ(0u, m_pMenu->GetState()) << "escape leaves";
        EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    }
}

TEST_F(LuiPortTest, AutomaticModeShowsOnlyTheModeAndManualAddsTheProtocol)
{
    // Mode 0 is automatic. The port reports protocol 2 as well, but the item stays hidden until
    // the mode is manual.
    CBarMenuProtSet *pPort = OpenPort(0, 2);
    ASSERT_NE(nullptr, pPort);
    EXPECT_EQ(static_cast<CIvraMenuBase *>(pPort), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ("Northbound", Line(0));
    EXPECT_EQ("Port Mode", Line(1));
    EXPECT_EQ("Automatic", Line(2));
    EXPECT_FALSE(ScrollBarShown()) << "one item";
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_UP);
    // With a single item, stepping round in either direction ends on the same item.
    EXPECT_EQ(0u, pPort->GetItem());
    // The first Enter starts editing (state 4), Up changes the value on the screen only, and the
    // second Enter, inside Change, sends it.
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(4u, pPort->GetState());
    EXPECT_TRUE(BottomInverted()) << "the value inverted while editing";
    Key(LUI_KEY_UP);
    EXPECT_EQ("Manual", Line(2));
    // An accepting answer is result 0 followed by the port that was asked for. After it the menu
    // goes back from editing to state 3.
    const zevtest::Reply q = Change(U16(0) + U16(kNorth));
    EXPECT_EQ(IVRA_MSG_PORT_SET_COM_MODE, q.type);
    EXPECT_EQ(U16(kNorth) + U16(1), q.payload);
    EXPECT_EQ(3u, pPort->GetState());
    EXPECT_EQ(2u, pPort->GetItemCount()) << "manual mode: the protocol item appears";
    EXPECT_TRUE(ScrollBarShown());
    // The whole list is compared, so a second log entry for the same change would fail too.
    EXPECT_EQ(std::vector<std::string>{"Port mode Manual"}, OperLogTexts());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Protocol Type", Line(1));
    EXPECT_EQ("M/S Protocol", Line(2));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pPort->GetItem()) << "down on the last item selects the first";
    Key(LUI_KEY_UP);
    EXPECT_EQ(1u, pPort->GetItem()) << "up on the first item selects the last";
}

TEST_F(LuiPortTest, TheProtocolStepsCyclicallyThroughThePortsList)
{
    struct Case {
        const char *pszName;
        bool bSouth;
        u16 u16Start;
        u8 u8Key;
        int iPresses;
        u16 u16Expected;
    };
    /* north offers 2, 5, 1; south 2, 1 */
    const Case kCases[] = {
        {"north up once", false, 2, LUI_KEY_UP, 1, 5},
        {"north up past the last", false, 1, LUI_KEY_UP, 1, 2},
        {"north down before the first", false, 2, LUI_KEY_DOWN, 1, 1},
        {"north up three times round", false, 5, LUI_KEY_UP, 3, 5},
        {"south up from M/S", true, 2, LUI_KEY_UP, 1, 1},
        {"a protocol not offered, up: the first", false, 9, LUI_KEY_UP, 1, 2},
        {"a protocol not offered, down: the last", false, 9, LUI_KEY_DOWN, 1, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The northern port is opened in manual mode (1), as the protocol item exists only there.
        // OpenPort cannot give the southern port a mode or protocol of its own, so that case
        // builds its list itself.
        CBarMenuProtSet *pPort = (c.bSouth) ? nullptr : OpenPort(1, c.u16Start);
        if (c.bSouth) {
            OpenList(PortList(0, 2, Entry(kNorth, 1, 2) + Entry(kSouth, 1, c.u16Start)));
            Key(LUI_KEY_DOWN);
            Key(LUI_KEY_ENTER);
            pPort = m_pMenu->GetPortMenu();
        }
        ASSERT_NE(nullptr, pPort);
        Key(LUI_KEY_DOWN);
        Key(LUI_KEY_ENTER);
        // Starting from 5 in the list 2, 5, 1, three Ups give 1, 2 and 5 again. Protocol 9 is in
        // neither list, so there is no place to step from and the key direction picks the end to
        // start at.
        for (int i = 0; i < c.iPresses; ++i) {
            Key(c.u8Key);
        }
        EXPECT_EQ(c.u16Expected, pPort->GetProtocol());
        Key(LUI_KEY_ESC);
        // Also holds for protocol 9: the value put back is the one the port reported, not the
        // nearest one offered.
        EXPECT_EQ(c.u16Start, pPort->GetProtocol()) << "escape puts the protocol shown before back";
        EXPECT_EQ(3u, pPort->GetState());
        EXPECT_TRUE(SentTo(IVRA_MODULE_PORT_MANAGER).empty()) << "nothing sent";
        // Leaves the port and the list together, so that the next round can replace the list.
        Enter(1, LUI_EVT_LEAVE);
    }
}

TEST_F(LuiPortTest, TheAnswerToAChangeDecidesItsFate)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: none */
        bool bAccepted;
        const char *pszLogged;
    };
    // Acceptance needs a complete answer, result 0 and the right port together. The cut answer has
    // only two bytes; they are zero, yet it counts as a failure and is logged as 65535. The port
    // in the log is the one asked for, as the lost case shows, where no answer could name one.
    const Case kCases[] = {
        {"accepted", U16(0) + U16(kNorth), true, nullptr},
        {"refused", U16(5) + U16(kNorth), false, "set port=52225 err=5"},
        {"accepted for the other port", U16(0) + U16(kSouth), false, "set port=52225 err=0"},
        {"cut", U16(0), false, "set port=52225 err=65535"},
        {"lost", "", false, "set port=52225 timeout"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Manual mode with protocol 2, so Down selects the protocol, Enter starts editing and one
        // Up moves on to 5, the value expected in the message.
        CBarMenuProtSet *pPort = OpenPort(1, 2);
        ASSERT_NE(nullptr, pPort);
        Key(LUI_KEY_DOWN);
        Key(LUI_KEY_ENTER);
        Key(LUI_KEY_UP);
        // The log keeps lines from earlier cases, so the count before the change is taken and the
        // check asks for exactly one more.
        const size_t uLogged = (c.pszLogged != nullptr) ? CountInLog(c.pszLogged) : 0;
        const zevtest::Reply q = Change(c.answer);
        EXPECT_EQ(IVRA_MSG_PORT_SET_PROTOCOL, q.type);
        EXPECT_EQ(U16(kNorth) + U16(5) + U16(1), q.payload);
        if (c.answer.empty()) {
            EXPECT_EQ(5u, pPort->GetState());
            // Checks both sides of the limit: after the full number of ticks the menu still waits
            // in state 5, and the next tick gives up.
            Ticks(LUI_PORT_SET_REPLY_TICKS);
            EXPECT_EQ(5u, pPort->GetState()) << "the answer may take 25 ticks";
            Ticks(1);
        }
        if (c.bAccepted) {
            EXPECT_EQ(3u, pPort->GetState());
            EXPECT_EQ(5u, pPort->GetProtocol());
            /* the protocol's name keeps its first 19 characters */
            EXPECT_EQ(std::vector<std::string>{"Protocol YDN1363 Pr"}, OperLogTexts());
        } else {
            // A failure does not end the editing, but the value falls back from 5 to 2, so the
            // user can try again from what the port last reported.
            EXPECT_EQ(4u, pPort->GetState()) << "still editing";
            EXPECT_EQ(2u, pPort->GetProtocol()) << "the value shown before the edit";
            EXPECT_EQ("M/S Protocol", Line(2));
            // The accepted case runs first and does log a change, so nothing of its entry may show
            // up here.
            EXPECT_TRUE(OperLogTexts().empty());
            EXPECT_EQ(uLogged + 1, CountInLog(c.pszLogged));
        }
        Enter(1, LUI_EVT_LEAVE);
    }
}

TEST_F(LuiPortTest, BackFromAPortTheListIsAskedAgain)
{
    CBarMenuProtSet *pPort = OpenPort(0, 2);
    ASSERT_NE(nullptr, pPort);
    Key(LUI_KEY_ESC);
    EXPECT_EQ(static_cast<CIvraMenuBase *>(m_pMenu.get()), m_pFrame->GetCurrentMenu());
    // The list is in state 3 while its new query is still unanswered; the old ports are not taken
    // as current.
    EXPECT_EQ(3u, m_pMenu->GetState());
    const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
    EXPECT_EQ(IVRA_MSG_PORT_GET_INFO, q.type);
    // The new answer differs on purpose: one port instead of two, and the southern one now in mode
    // 1 where OpenPort had reported 0.
    Deliver(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_GET_INFO, q.seq, PortList(0, 1, Entry(kSouth, 1, 1)));
    EXPECT_EQ(1u, m_pMenu->GetPortCount());
    EXPECT_EQ("Southbound", Line(1));
    Key(LUI_KEY_ENTER);
    ASSERT_NE(nullptr, m_pMenu->GetPortMenu());
    // The first place held the northern port before. Opening the southern one from it, with mode
    // 1, proves that both the port and its values come from the second answer.
    EXPECT_EQ(kSouth, m_pMenu->GetPortMenu()->GetPortId());
    EXPECT_EQ(1u, m_pMenu->GetPortMenu()->GetMode());
}

}  // namespace
