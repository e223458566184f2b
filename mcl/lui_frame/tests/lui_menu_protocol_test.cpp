/*
 * The protocol-parameter menu on the recording panel: the items of each row
 * kind, the address and baud steps with their wraps and the held key, the
 * change sent to the port task with the other item as "keep" (0xFFFF), the
 * answers with the operation log and the values put back, and the modem
 * strategy's ten phone numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bytes.h"
#include "ivra_msg_types.h"
#include "lui_edit_items.h"
#include "lui_menu_protocol.h"
#include "lui_port_fixture.h"

namespace {

using namespace zevtest::lefields;
using luitest::kNorth;
using luitest::kSouth;

// The parameter rows store the address of their option byte, so each value needs a named object
// that lives as long as the rows.
const u8 kOption0 = 0;
const u8 kOption1 = 1;
const u8 kOption2 = 2;
const LuiProtocolMenuParam kYdn = {1, 5, IVRA_MODULE_PORT_YDN1, kNorth, &kOption1};
const LuiProtocolMenuParam kMsNorth = {1, 2, IVRA_MODULE_PORT_MSP1, kNorth, &kOption1};
const LuiProtocolMenuParam kMsSouth = {1, 2, IVRA_MODULE_PORT_MSP5, kSouth, &kOption0};
const LuiProtocolMenuParam kMsBaudOnly = {1, 2, IVRA_MODULE_PORT_MSP1, kNorth, &kOption2};
const LuiProtocolMenuParam kModbusNorth = {1, 1, IVRA_MODULE_PORT_MODBUS1, kNorth, &kOption1};
const LuiProtocolMenuParam kModbusSouth = {1, 1, IVRA_MODULE_PORT_MODBUS5, kSouth, &kOption0};
// Same port module as the M/S rows above. The second number, 15 instead of 2, and the null option
// pointer are what set this row apart.
const LuiProtocolMenuParam kModem = {1, 15, IVRA_MODULE_PORT_MSP1, kNorth, nullptr};

/* The port task's PortParaInfo {u16 tag; u16 mode; u16 baud code; u16 address}. */
std::string ParaInfo(u16 u16Baud, u16 u16Address) { return U16(20) + U16(1) + U16(u16Baud) + U16(u16Address); }

// Runs one menu at a time through its states: 2 waits for the answer to the query, 3 chooses an
// item, 4 edits it and 5 waits for the answer to a change. Open() brings a row to state 3, and the
// cases go on from there with keys, ticks and delivered answers.
class LuiProtocolTest : public luitest::PortScreensTest {
protected:
    void TearDown() override
    {
        // The menu has to go first, because Close() still drives it through the base fixture.
        Close();
        PortScreensTest::TearDown();
    }
    void Close()
    {
        // Null before the first Open(), and for a case that never opens a menu.
        if (m_pMenu != nullptr) {
            // The leave event comes before the reset, so the menu is no longer the current one
            // when it is destroyed.
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    }
    /* The row's menu entered and its query answered (empty: not answered, the time-out run). */
    void Open(const LuiProtocolMenuParam &stParam, const std::string &answer)
    {
        // Lets a table of cases call Open() again and again; the menu of the previous case is left
        // and freed here, whatever state it was in.
        Close();
        m_pMenu.reset(static_cast<CBarMenuPortocolSet *>(CBarMenuPortocolSet::Create(&stParam)));
        EnterMenu(m_pMenu.get());
        const zevtest::Reply q = OneSentTo(stParam.u16Module);
        ASSERT_EQ(IVRA_MSG_PORT_GET_INFO, q.type);
        // The query carries nothing but the tag 20, the same tag that ParaInfo() puts first in the
        // answer.
        EXPECT_EQ(U16(20), q.payload);
        EXPECT_EQ(2u, m_pMenu->GetState());
        if (answer.empty()) {
            // One tick past the reply time, so that the time-out has run by the time the state is
            // checked.
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            Deliver(stParam.u16Module, IVRA_MSG_PORT_GET_INFO, q.seq, answer);
        }
        // Both ways end in state 3: a lost answer does not keep the user from choosing and
        // editing.
        EXPECT_EQ(3u, m_pMenu->GetState());
    }
    // The cast is unchecked, so Address() and Baud() are for the YDN, M/S and Modbus rows. The
    // modem row has another strategy class.
    u16 Address() const { return static_cast<CLuiPortocolNormal *>(m_pMenu->GetStrategy())->GetAddress(); }
    // A position in the baud list, not the code on the wire: code 1 is index 0.
    u16 Baud() const { return static_cast<CLuiPortocolNormal *>(m_pMenu->GetStrategy())->GetBaudIndex(); }
    std::unique_ptr<CBarMenuPortocolSet> m_pMenu;
};

TEST_F(LuiProtocolTest, EachRowShowsItsItems)
{
    struct Case {
        const char *pszName;
        const LuiProtocolMenuParam *pstParam;
        u8 u8Items;
    };
    // The option byte alone does not settle the count: with byte 0 the M/S south row keeps its
    // address item, while the Modbus south row has the baud rate only.
    const Case kCases[] = {
        {"YDN", &kYdn, 2},
        {"M/S north", &kMsNorth, 2},
        {"M/S south, option byte 0", &kMsSouth, 2},
        {"M/S with option byte 2", &kMsBaudOnly, 1},
        {"Modbus north", &kModbusNorth, 2},
        {"Modbus south", &kModbusSouth, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Baud code 2 is the one shown as 19200.
        Open(*c.pstParam, ParaInfo(2, 7));
        EXPECT_EQ(c.u8Items, m_pMenu->GetItemCount());
        EXPECT_EQ("Baud Rate", Line(1));
        EXPECT_EQ("19200", Line(2));
        EXPECT_EQ(c.u8Items > 1, ScrollBarShown());
        Key(LUI_KEY_DOWN);
        if (c.u8Items == 1) {
            EXPECT_EQ("Baud Rate", Line(1)) << "up and down do nothing visible";
            EXPECT_EQ(0u, m_pMenu->GetCursor());
        } else {
            EXPECT_EQ("Comm. Address", Line(1));
            EXPECT_EQ(1u, m_pMenu->GetCursor());
        }
    }
}

TEST_F(LuiProtocolTest, AddressesStepWithinTheProtocolsRange)
{
    struct Case {
        const char *pszName;
        const LuiProtocolMenuParam *pstParam;
        u16 u16Start;
        u8 u8Key;
        u32 u32Hold;
        u16 u16Expected;
        const char *pszShown;
    };
    // The hold time picks the step, and the step wraps within the protocol's own range. From 29 a
    // step of 5 goes 30, 31, 0, 1, 2, so the result is 2 and not a value cut off at 31. The YDN
    // range starts at 1, so its wrap skips 0.
    const Case kCases[] = {
        {"M/S up at 31 wraps to 0", &kMsNorth, 31, LUI_KEY_UP, 1, 0, "0(0~31)"},
        {"M/S down at 0 wraps to 31", &kMsNorth, 0, LUI_KEY_DOWN, 1, 31, "31(0~31)"},
        {"YDN up at 254 wraps to 1", &kYdn, 254, LUI_KEY_UP, 1, 1, "1(1~254)"},
        {"YDN down at 1 wraps to 254", &kYdn, 1, LUI_KEY_DOWN, 1, 254, "254(1~254)"},
        {"Modbus up at 247 wraps to 0", &kModbusNorth, 247, LUI_KEY_UP, 1, 0, "0(0~247)"},
        {"held 1 s steps by 1", &kMsNorth, 10, LUI_KEY_UP, 1000, 11, "11(0~31)"},
        {"held 1.5 s steps by 5", &kMsNorth, 10, LUI_KEY_UP, 1500, 15, "15(0~31)"},
        {"held 3 s steps by 11", &kYdn, 100, LUI_KEY_DOWN, 3000, 89, "89(1~254)"},
        {"held 5 s steps by 19", &kYdn, 100, LUI_KEY_UP, 5000, 119, "119(1~254)"},
        {"held 1.5 s wraps inside the step", &kMsNorth, 29, LUI_KEY_UP, 1500, 2, "2(0~31)"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open(*c.pstParam, ParaInfo(1, c.u16Start));
        // Down moves the cursor to the address and Enter starts the edit. From then on Up and Down
        // change the value instead of the cursor.
        Key(LUI_KEY_DOWN);
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(4u, m_pMenu->GetState());
        EXPECT_TRUE(BottomInverted()) << "the value inverted while editing";
        Key(c.u8Key, c.u32Hold);
        EXPECT_EQ(c.u16Expected, Address());
        EXPECT_EQ(c.pszShown, Line(2));
        Key(LUI_KEY_ESC);
        EXPECT_EQ(c.u16Start, Address()) << "escape puts the address back";
        EXPECT_EQ(3u, m_pMenu->GetState());
        // Open() has already taken the query from the queue, so a message found here would be a
        // change sent by the edit or by Escape.
        EXPECT_TRUE(SentTo(c.pstParam->u16Module).empty());
    }
}

// The list has two codes, 1 for 9600 and 2 for 19200, so a second Up already wraps, and one Down
// from 9600 wraps the other way.
TEST_F(LuiProtocolTest, TheBaudRateStepsThroughTheList)
{
    Open(kMsNorth, ParaInfo(1, 3));
    EXPECT_EQ("9600", Line(2));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    EXPECT_EQ("19200", Line(2));
    Key(LUI_KEY_UP);
    EXPECT_EQ("9600", Line(2)) << "after the last code the first";
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("19200", Line(2)) << "before the first code the last";
}

/* The mend: the item that is not changed goes as 0xFFFF, so values the menu never read or could not
 * place in the list do not overwrite the port's own. */
TEST_F(LuiProtocolTest, AChangeSendsOnlyItsOwnItem)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: the query's answer is lost */
        u8 u8Item;
        u8 u8Key;
        std::string sent;
    };
    // The change is {u16 direction; u16 address; u16 baud code}, with the address ahead of the
    // baud, the reverse of the answer to the query. After a lost query the edit starts from
    // address 0 and the first baud code, hence 1 and 2 after one Up. Baud code 7 is not in the
    // list, yet the address still steps from 5 to 4.
    const Case kCases[] = {
        {"baud after a lost query: the address kept", "", 0, LUI_KEY_UP, U16(kNorth) + U16(0xFFFF) + U16(2)},
        {"baud up from 9600", ParaInfo(1, 5), 0, LUI_KEY_UP, U16(kNorth) + U16(0xFFFF) + U16(2)},
        {"address after a lost query: the baud kept", "", 1, LUI_KEY_UP, U16(kNorth) + U16(1) + U16(0xFFFF)},
        {"address of a port whose baud code is not listed", ParaInfo(7, 5), 1, LUI_KEY_DOWN,
         U16(kNorth) + U16(4) + U16(0xFFFF)},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Open(kMsNorth, c.answer);
        if (c.u8Item == 1) {
            Key(LUI_KEY_DOWN);
        }
        Key(LUI_KEY_ENTER);
        Key(c.u8Key);
        // The second Enter ends the edit and sends the change. It stays unanswered here, and the
        // next Open() leaves the menu while it waits.
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, m_pMenu->GetState());
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MSP1);
        EXPECT_EQ(IVRA_MSG_PORT_SET_LINK, q.type);
        EXPECT_EQ(c.sent, q.payload);
    }
}

TEST_F(LuiProtocolTest, TheAnswerToAChangeDecidesItsFate)
{
    struct Case {
        const char *pszName;
        const LuiProtocolMenuParam *pstParam;
        u8 u8Item;
        std::string answer;   /* empty: none */
        const char *pszOperLog;   /* null: refused */
        const char *pszRunLog;
    };
    // The answer is the tag 20 and a result, where 0 accepts and another value is logged as err.
    // The operation log text is cut at 19 characters: "YDN1363 Protocol " takes 17, which leaves
    // room for the first two digits of 19200.
    const Case kCases[] = {
        {"M/S baud accepted", &kMsNorth, 0, U16(20) + U16(0), "M/S Protocol 19200", nullptr},
        {"YDN baud accepted: 19 characters", &kYdn, 0, U16(20) + U16(0), "YDN1363 Protocol 19", nullptr},
        {"YDN address accepted", &kYdn, 1, U16(20) + U16(0), "YDN1363 Protocol 8", nullptr},
        {"refused", &kYdn, 1, U16(20) + U16(3), nullptr, "set modid=f uartid=cc01 err=3"},
        {"lost", &kMsSouth, 1, "", nullptr, "set modid=12 uartid=cc05 timeout"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Known start values, baud index 0 and address 7, to which a refused or lost change must
        // return.
        Open(*c.pstParam, ParaInfo(1, 7));
        if (c.u8Item == 1) {
            Key(LUI_KEY_DOWN);
        }
        Key(LUI_KEY_ENTER);
        Key(LUI_KEY_UP);
        // Read after the step and before the sending, so these are the edited values that an
        // accepted change has to keep.
        const u16 u16Baud = Baud();
        const u16 u16Address = Address();
        // Taken as a base, because the check below is for one more line and not for a total.
        const size_t uLogged = (c.pszRunLog != nullptr) ? CountInLog(c.pszRunLog) : 0;
        Key(LUI_KEY_ENTER);
        const zevtest::Reply q = OneSentTo(c.pstParam->u16Module);
        if (c.answer.empty()) {
            // The boundary is exact: the menu still waits after the full reply time, and the next
            // tick ends the wait.
            Ticks(LUI_PROTO_SET_REPLY_TICKS);
            EXPECT_EQ(5u, m_pMenu->GetState()) << "the answer may take 25 ticks";
            Ticks(1);
        } else {
            Deliver(c.pstParam->u16Module, IVRA_MSG_PORT_SET_LINK, q.seq, c.answer);
        }
        if (c.pszOperLog != nullptr) {
            EXPECT_EQ(3u, m_pMenu->GetState());
            // Accepted cases follow one another and each expects a single entry, so the texts must
            // not pile up from case to case.
            EXPECT_EQ(std::vector<std::string>{c.pszOperLog}, OperLogTexts());
            EXPECT_EQ(u16Baud, Baud());
            EXPECT_EQ(u16Address, Address());
            // A new edit given up at once. If acceptance did not renew the saved values, Escape
            // would bring the YDN address back to 7 instead of 8.
            Key(LUI_KEY_ENTER);
            Key(LUI_KEY_ESC);
            EXPECT_EQ(u16Address, Address()) << "the accepted value is the one escape returns to";
        } else {
            EXPECT_EQ(4u, m_pMenu->GetState()) << "still editing";
            EXPECT_EQ(7u, Address()) << "the value shown before the edit";
            EXPECT_EQ(0u, Baud());
            EXPECT_TRUE(OperLogTexts().empty());
            EXPECT_EQ(uLogged + 1, CountInLog(c.pszRunLog));
        }
    }
}

TEST_F(LuiProtocolTest, TheModemStrategyRestoresAllTenNumbers)
{
    // The strategy is used on its own, without a menu or a port answer.
    CLuiPortocolEocModem stModem;
    char aszBefore[LUI_PROTO_PHONES][LUI_PROTO_PHONE_LEN] = {};
    for (u8 i = 0; i < LUI_PROTO_PHONES; ++i) {
        u8 u8Kind = 0;
        u8 u8Width = 0;
        void *pValue = nullptr;
        // Items 0 and 1 come before the numbers, so number i is item 2 + i. The pointer handed out
        // leads to the strategy's own storage: writing through it changes the value.
        ASSERT_EQ(0u, stModem.GetItemField(static_cast<u8>(2 + i), &u8Kind, &u8Width, &pValue));
        EXPECT_EQ(LUI_PROTO_KIND_TEXT, u8Kind);
        EXPECT_EQ(LUI_PROTO_PHONE_LEN, u8Width);
        (void)snprintf(static_cast<char *>(pValue), LUI_PROTO_PHONE_LEN, "55501%02d", i);
        memcpy(aszBefore[i], pValue, LUI_PROTO_PHONE_LEN);
    }
    stModem.SaveValues();
    for (u8 i = 0; i < LUI_PROTO_PHONES; ++i) {
        u8 u8Kind = 0;
        u8 u8Width = 0;
        void *pValue = nullptr;
        ASSERT_EQ(0u, stModem.GetItemField(static_cast<u8>(2 + i), &u8Kind, &u8Width, &pValue));
        // Fills all but the last byte, so the longest text still has room for its terminator.
        memset(pValue, '9', LUI_PROTO_PHONE_LEN - 1);
    }
    stModem.RestoreValues();
    for (u8 i = 0; i < LUI_PROTO_PHONES; ++i) {
        // Compares the whole field, not just the text: the nines reached past the end of the
        // seven-digit numbers, and a string compare would miss what is left of them there.
        EXPECT_EQ(0, memcmp(aszBefore[i], stModem.GetPhone(i), LUI_PROTO_PHONE_LEN)) << "number " << i + 1;
    }
}

TEST_F(LuiProtocolTest, AModemNumberIsEditedSentAndPutBackWhenRefused)
{
    // Ten fields of 20 bytes holding "100" to "109", filled up with zeros. Different numbers show
    // whether one lands in the wrong field.
    std::string numbers(200, '\0');
    for (int i = 0; i < 10; ++i) {
        numbers.replace(20 * i, 3, std::to_string(100 + i));
    }
    Open(kModem, U16(20) + U16(0) + U16(0) + U16(0) + numbers);
    // Two items ahead of the ten numbers.
    EXPECT_EQ(12u, m_pMenu->GetItemCount());
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Phone Number1", Line(1));
    ASSERT_NE(nullptr, m_pMenu->GetEditItem());
    /* the edit item takes the keys: the first digit up, then on to the end */
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(m_pMenu->GetEditItem(), m_pFrame->GetCurrentMenu());
    // Turns the leading 1 of "100" into a 2; the Enters that follow finish the edit and send it.
    Key(LUI_KEY_UP);
    for (int i = 0; i < 4; ++i) {
        Key(LUI_KEY_ENTER);
    }
    EXPECT_EQ(static_cast<CIvraMenuBase *>(m_pMenu.get()), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(5u, m_pMenu->GetState());
    const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MSP1);
    // Three words of 2 bytes and ten numbers of 20: 6 + 200.
    ASSERT_EQ(206u, q.payload.size());
    EXPECT_EQ(U16(20) + U16(0xFFFF) + U16(0xFFFF), q.payload.substr(0, 6)) << "parity and baud kept";
    EXPECT_EQ(std::string("200") + std::string(17, '\0'), q.payload.substr(6, 20));
    EXPECT_EQ(numbers.substr(20), q.payload.substr(26)) << "the other numbers as read";
    // A result other than 0 refuses the change.
    Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SET_LINK, q.seq, U16(20) + U16(1));
    EXPECT_EQ(std::string("100"), std::string(static_cast<CLuiPortocolEocModem *>(m_pMenu->GetStrategy())->GetPhone(0)));
    ASSERT_NE(nullptr, m_pMenu->GetEditItem()) << "editing again with the number put back";
    EXPECT_EQ(m_pMenu->GetEditItem(), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(4u, m_pMenu->GetState());
    /* escape out of the item: back to choosing, nothing sent */
    for (int i = 0; i < 4; ++i) {
        // Escape is pressed only while the edit item has the keys; one more would go to the menu
        // itself and could leave it.
        if (m_pFrame->GetCurrentMenu() == m_pMenu->GetEditItem()) {
            Key(LUI_KEY_ESC);
        }
    }
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_TRUE(SentTo(IVRA_MODULE_PORT_MSP1).empty());
}

}  // namespace
