/*
 * The relay test on the recording panel: the output states read with one
 * query per equipment, the list that grows when the test is enabled, the
 * duration's steps and its hold on the inactivity time-out, the outputs
 * written through the runtime (refused while the test mode is not 1), the
 * operation log, and the leave that ends the test without writing the
 * outputs back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bytes.h"
#include "drv_adapter.h"
#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_menu_do_test.h"
#include "lui_port_fixture.h"

namespace {

using namespace zevtest::lefields;
using luitest::RecordWrite;
using luitest::Writes;

// Two equipments are needed to show that the queries are grouped per equipment and that each
// answer reaches its own outputs.
constexpr u16 kEquipA = 9;
constexpr u16 kEquipB = 12;

/* Row 0 unused; outputs 1 and 2 of equipment A, output 3 of equipment B. */
CfgDoRow g_astRows[] = {
    {0, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {0, 0, 0, 1, 1, {1, kEquipA, 0x1001}, {0, 0, 0}},
    {0, 0, 0, 2, 2, {1, kEquipA, 0x1002}, {0, 0, 0}},
    {0, 0, 0, 3, 3, {1, kEquipB, 0x1005}, {0, 0, 0}},
};
// The count of 4 includes the unused row 0, so that the row index equals the output number from 1
// to 3.
const CfgDoTable kRelays = {4, 0, g_astRows, nullptr, {}};


/* A 513 answer {u16 status; u16 equipment; u16 n; n x (u16 id; u16 4; u32 state)}. */
std::string States(u16 u16Equip, const std::vector<std::pair<u16, u32>> &states, u16 u16Status = 0)
{
    // Each state takes 8 bytes after a head of 6, so an answer with two outputs has 22 bytes. A
    // status other than 0 marks a refused query, even when states follow.
    std::string s = U16(u16Status) + U16(u16Equip) + U16(static_cast<u32>(states.size()));
    for (const auto &e : states) {
        s += U16(e.first) + U16(4) + U32(e.second);
    }
    return s;
}

const char *const kYes[] = {LUI_NINE("Yes")};
const char *const kNo[] = {LUI_NINE("No")};
const char *const kEnable[] = {LUI_NINE("Test Enable")};
const char *const kDuration[] = {LUI_NINE("Test Duration")};
const char *const kAlm[] = {LUI_NINE("ALM")};
const char *const kOpen[] = {LUI_NINE("Open")};
const char *const kClose[] = {LUI_NINE("Close")};
const LuiTextRow kDoTexts[] = {{1, kYes}, {2, kNo}, {90, kEnable}, {91, kDuration}, {92, kAlm}, {93, kOpen}, {94, kClose}};

// The page is checked from three sides: its own values, the relay writes recorded in Writes(), and
// the messages to the equipment manager. Item 0 is the enable, item 1 the duration and item n + 1
// output n. State 2 is loading, 3 browsing, 4 editing and 0 left.
class LuiDoTestTest : public luitest::PortScreensTest {
protected:
    void SetUp() override
    {
        PortScreensTest::SetUp();
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kDoTexts, sizeof(kDoTexts) / sizeof(kDoTexts[0]), 1));
        CIvraCfgModule::GetInstance()->ResetForTest();
        IvraGetCfgInstance()->SetDoTable(&kRelays);
        // The record of writes outlives a single test, so it is cleared before counts are
        // compared.
        Writes().clear();
        // Replaces the driver's write function, so that relay writes end up in a list instead of
        // at the hardware.
        g_stDrvOps.DoWrite = RecordWrite;
        IVRA_SetDoTestMode(0);
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            // The frame must leave the page before it is freed; leaving also ends the test mode.
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
        IVRA_SetDoTestMode(0);
        CIvraCfgModule::GetInstance()->ResetForTest();
        PortScreensTest::TearDown();
    }
    /* Entered, the two queries answered: output 1 closed, 2 open, 3 closed. */
    void Open()
    {
        m_pMenu.reset(static_cast<CBarMenuDoTest *>(CBarMenuDoTest::Create(nullptr)));
        EnterMenu(m_pMenu.get());
        const auto q = SentTo(IVRA_MODULE_EQUIP_MANAGER);
        // Outputs 1 and 2 share a query because they belong to the same equipment; output 3 needs
        // its own.
        ASSERT_EQ(2u, q.size()) << "one query per equipment";
        EXPECT_EQ(U16(kEquipA) + U16(2) + U16(0x1001) + U16(0x1002), q[0].payload);
        EXPECT_EQ(U16(kEquipB) + U16(1) + U16(0x1005), q[1].payload);
        EXPECT_EQ(2u, m_pMenu->GetState());
        // Answered by sequence number, one at a time, to show that the page stays in its loading
        // state until both answers have arrived.
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q[0].seq, States(kEquipA, {{0x1001, 1}, {0x1002, 0}}));
        EXPECT_EQ(2u, m_pMenu->GetState()) << "waiting for the other equipment";
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q[1].seq, States(kEquipB, {{0x1005, 1}}));
        EXPECT_EQ(3u, m_pMenu->GetState());
    }
    /* Enter, the keys, Enter. */
    void Edit(const std::vector<u8> &keys)
    {
        // The first enter starts editing and the last confirms. An empty key list therefore
        // confirms the value as it stands.
        Key(LUI_KEY_ENTER);
        for (u8 u8Key : keys) {
            Key(u8Key);
        }
        Key(LUI_KEY_ENTER);
    }
    void EnableTest()
    {
        // One press switches No to Yes. The assertion ends just this helper, so a test goes on
        // even if enabling failed.
        Edit({LUI_KEY_UP});
        ASSERT_EQ(1u, m_pMenu->GetValue(0));
    }
    /* The runtime's relay test mode, read through a relay write of that mode (1 refused). */
    static u8 TestMode()
    {
        // The probe may itself be recorded as a write. The size taken here lets the list be cut
        // back, so that calling this helper does not disturb the counts in the tests.
        const size_t uWrites = Writes().size();
        // A write on behalf of mode 1 succeeds only while the runtime is in that mode, so the
        // result 0 means the mode is 1.
        const u8 u8Mode = (IVRA_DoWrite(0xFF, 0, 1) == 0) ? 1 : 0;
        Writes().resize(uWrites);
        return u8Mode;
    }
    std::unique_ptr<CBarMenuDoTest> m_pMenu;
};

// Enabling makes the list grow from one item to five (enable, duration, three outputs) and
// disabling shrinks it again. Neither may touch a relay.
TEST_F(LuiDoTestTest, DisabledOnlyTheEnableIsListedEnabledEveryOutput)
{
    Open();
    EXPECT_EQ(1u, m_pMenu->GetValue(2)) << "output 1 closed";
    EXPECT_EQ(0u, m_pMenu->GetValue(3)) << "output 2 open";
    EXPECT_EQ(1u, m_pMenu->GetValue(4)) << "output 3 closed, from its own equipment's answer";
    EXPECT_EQ("Test Enable", Line(1));
    EXPECT_EQ("No", Line(2));
    EXPECT_FALSE(ScrollBarShown());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, m_pMenu->GetItem()) << "only the enable while disabled";
    EXPECT_EQ(0u, TestMode());
    EnableTest();
    EXPECT_EQ(1u, TestMode());
    EXPECT_EQ(5u, m_pMenu->GetShownCount()) << "enable, duration and three outputs";
    EXPECT_EQ(std::vector<std::string>{"Test DO Enable"}, OperLogTexts());
    EXPECT_EQ("Yes", Line(2));
    EXPECT_TRUE(ScrollBarShown());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Test Duration", Line(1));
    EXPECT_EQ("1Min", Line(2));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("ALM1", Line(1));
    EXPECT_EQ("Close", Line(2));
    // From item 2 the three presses go to 1, to 0 and then around to the last item, 4.
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    EXPECT_EQ(4u, m_pMenu->GetItem()) << "up from the first item: the last";
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, m_pMenu->GetItem());
    Edit({LUI_KEY_DOWN});
    EXPECT_EQ(0u, TestMode());
    EXPECT_EQ(1u, m_pMenu->GetShownCount());
    EXPECT_EQ(std::vector<std::string>{"Test DO Disable"}, OperLogTexts());
    EXPECT_TRUE(Writes().empty()) << "no output written";
}

// One test runs all cases on the same page: escape puts the value back to 1, so every case starts
// from there.
TEST_F(LuiDoTestTest, TheDurationStepsBetweenOneAndFifteen)
{
    struct Case {
        const char *pszName;
        std::vector<u8> keys;
        u8 u8Expected;
    };
    const Case kCases[] = {
        {"1 minus one gives 15", {LUI_KEY_DOWN}, 15},
        {"15 plus one gives 1", {LUI_KEY_DOWN, LUI_KEY_UP}, 1},
        {"1 plus two gives 3", {LUI_KEY_UP, LUI_KEY_UP}, 3},
        {"15 minus one gives 14", {LUI_KEY_DOWN, LUI_KEY_DOWN}, 14},
    };
    Open();
    EnableTest();
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    /* while edited only the number is inverted, the text ending 8 pixels before the right edge */
    EXPECT_EQ("1Min", luitest::TextAt(128 - 8 - 4 * luitest::kGlyphW, 2 * luitest::kLinePitch + 2, 4));
    // The pattern has one mark per character: the digit is inverted and "Min" is not.
    EXPECT_EQ("#...", luitest::InversionAt(128 - 8 - 4 * luitest::kGlyphW, 2 * luitest::kLinePitch + 2, 4));
    Key(LUI_KEY_ESC);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Key(LUI_KEY_ENTER);
        for (u8 u8Key : c.keys) {
            Key(u8Key);
        }
        EXPECT_EQ(c.u8Expected, m_pMenu->GetValue(1));
        Key(LUI_KEY_ESC);
        EXPECT_EQ(1u, m_pMenu->GetValue(1)) << "escape puts the minutes back";
    }
    Edit({LUI_KEY_UP, LUI_KEY_UP});
    // One minute is 300 ticks, so the confirmed 3 minutes give 900. Before the confirmation the
    // countdown is not part of the check.
    EXPECT_EQ(3u * 300u, m_pMenu->GetRemainingTicks());
    EXPECT_EQ((std::vector<std::string>{"Test DO Enable", "Test DO 3Min"}), OperLogTexts());
}

// Covers an output change that succeeds and one that is refused. On success the relay is written,
// the log entry made and the equipment told the new state.
TEST_F(LuiDoTestTest, AnOutputIsWrittenWhileTheTestHoldsTheRelays)
{
    Open();
    EnableTest();
    (void)OperLogTexts();
    (void)SentTo(IVRA_MODULE_EQUIP_MANAGER);
    // Three presses lead from the enable past the duration and output 1 to item 3, which is output
    // 2.
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Open", Line(2)) << "output 2";
    Edit({LUI_KEY_UP});
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ((std::vector<std::pair<u16, u8>>{{2, 1}}), Writes());
    EXPECT_EQ(std::vector<std::string>{"Test DO 2 close"}, OperLogTexts());
    const zevtest::Reply set = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set.type);
    // The message has the equipment, one signal, its id, the value length 4 and the state 1 for
    // closed.
    EXPECT_EQ(U16(kEquipA) + U16(1) + U16(0x1002) + U16(4) + U32(1), set.payload) << "the output's state follows";
    EXPECT_EQ("Close", Line(2));

    /* the relays no longer held by the test: the write is refused and undone on the screen */
    IVRA_SetDoTestMode(0);
    // The log keeps earlier lines, so the check compares with a count taken beforehand instead of
    // expecting exactly one entry.
    const size_t uLogged = CountInLog("do2 open test fail");
    Edit({LUI_KEY_DOWN});
    EXPECT_EQ(4u, m_pMenu->GetState()) << "still editing";
    // The value has gone back to closed, matching the relay, since the refused write never reached
    // the driver.
    EXPECT_EQ(1u, m_pMenu->GetValue(3));
    EXPECT_EQ("Close", Line(2));
    EXPECT_EQ(uLogged + 1, CountInLog("do2 open test fail"));
    EXPECT_EQ(1u, Writes().size());
    EXPECT_TRUE(OperLogTexts().empty());
}

// The list of writes must not grow on leaving: writing the old state back would open output 2
// again.
TEST_F(LuiDoTestTest, LeavingEndsTheTestAndLeavesTheOutputsAsTheyAre)
{
    Open();
    EnableTest();
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Edit({LUI_KEY_UP});
    ASSERT_EQ(1u, Writes().size());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(0u, m_pMenu->GetState());
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(0u, TestMode());
    EXPECT_EQ(1u, Writes().size()) << "output 2 stays closed";
}

// The inactivity time-out begins to count after the confirmed duration has run out, so with 2
// minutes the page can stay for 600 + 300 ticks.
TEST_F(LuiDoTestTest, TheDurationHoldsOffTheReturnToTheRunningScreen)
{
    struct Case {
        const char *pszName;
        u8 u8Minutes;        /* 0: none confirmed */
        u32 u32StillThere;   /* ticks after which the page is still shown */
    };
    const Case kCases[] = {
        {"no duration: the usual 300 ticks", 0, 290},
        {"2 minutes: not before 600 ticks", 2, 600},
        {"1 minute: not before 300 ticks", 1, 300},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetUserLevel(1);   /* the automatic return ends the login */
        Open();
        EnableTest();
        if (c.u8Minutes != 0) {
            Key(LUI_KEY_DOWN);
            // The value starts at 1, so 2 minutes need one press and 1 minute none. The round
            // brackets matter: with braces the vector would hold the two numbers as elements.
            Edit(std::vector<u8>(c.u8Minutes - 1u, LUI_KEY_UP));
            EXPECT_EQ(c.u8Minutes, m_pMenu->GetValue(1));
        }
        Ticks(c.u32StillThere);
        EXPECT_EQ(static_cast<CIvraMenuBase *>(m_pMenu.get()), m_pFrame->GetCurrentMenu());
        EXPECT_EQ(1u, TestMode());
        // 320 ticks exceed the usual 300, so the return falls within this span in each case: after
        // 2 minutes the total is 920 against a limit near 900.
        Ticks(320);
        EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "the inactivity time-out ran out after the duration";
        EXPECT_EQ(0u, TestMode());
        EXPECT_EQ(0u, m_pMenu->GetState());
        (void)SentTo(IVRA_MODULE_EQUIP_MANAGER);
        (void)OperLogTexts();
    }
}

// The first answer carries state 1 for output 1 but a status of 3, so that state must be ignored.
// The second query gets no answer and runs into its time-out.
TEST_F(LuiDoTestTest, ARefusedOrLostQueryShowsTheOutputsOpen)
{
    m_pMenu.reset(static_cast<CBarMenuDoTest *>(CBarMenuDoTest::Create(nullptr)));
    EnterMenu(m_pMenu.get());
    const auto q = SentTo(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(2u, q.size());
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q[0].seq, States(kEquipA, {{0x1001, 1}}, 3));
    Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
    // The page still reaches its normal state, so a failed query does not block the test of the
    // relays.
    EXPECT_EQ(3u, m_pMenu->GetState());
    // Values 2 to 4 belong to outputs 1 to 3, hence the i - 1 in the message.
    for (u8 i = 2; i <= 4; ++i) {
        EXPECT_EQ(0u, m_pMenu->GetValue(i)) << "output " << i - 1;
    }
}

}  // namespace
