/*
 * The four-line serial-port menus on the recording panel at line spacing 0:
 * the port list and its "No Control Info." screen in the row layout, the
 * mode editor (no password of its own, the protocol row only in manual mode,
 * the protocol list's wrap, a refused change back in editing) and the
 * protocol menu, each change in the short operation log cut to 19
 * characters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_msg_types.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_pdu_ports.h"
#include "lui_port_fixture.h"

namespace lui_pdu_ports_test {

using namespace zevtest::lefields;
using luitest::kNorth;
using luitest::kSouth;

// At line gap 0 a text row takes this many pixel lines. RowText() scans one such band and Bottom()
// starts one band above the panel's lower edge, so both depend on the gap that SetUp() sets.
constexpr int kPitch = 12;

// One port in the list answer: port, mode, a byte that is 1 throughout these tests, then protocol.
std::string Entry(u16 u16Port, u16 u16Mode, u16 u16Protocol) { return U16(u16Port) + U16(u16Mode) + U8(1) + U16(u16Protocol); }
std::string PortList(u16 u16Result, u16 u16Count, const std::string &entries)
{
    // The count is passed apart from the entries, and the result apart from both, so a test can
    // pair a failing result with a well-formed entry.
    return U16(0) + U16(u16Result) + U16(u16Count) + entries;
}

// Has static storage because kYdn keeps its address.
const u8 kSide1 = 1;
// The 5 is the protocol value that the mode editor test reaches for YDN; requests of a menu opened
// with this go to IVRA_MODULE_PORT_YDN1 and not to the port manager.
const PortocolSetParam kYdn = {1, 5, IVRA_MODULE_PORT_YDN1, kNorth, &kSide1};

class LuiPduPortTest : public luitest::PortScreensTest {
protected:
    void SetUp() override
    {
        PortScreensTest::SetUp();
        ASSERT_EQ(0u, m_pDisplay->SetLineGap(0));
    }
    void TearDown() override
    {
        // The menu must get its leave event and be destroyed before the base fixture is torn down.
        // The password gate is a single shared instance that outlives a test, so its state is put
        // back to 0 for the next one.
        Close();
        CPduMenuVerifyPassword *pGate = CPduMenuVerifyPassword::GetInstance();
        if (pGate != nullptr) {
            pGate->ResetForTest();
            pGate->SetState(0);
        }
        PortScreensTest::TearDown();
    }
    // Also run at the start of OpenList(), so it must work with no menu open. The drain is done in
    // either case: log messages left over from one round would otherwise show up in the next
    // ShortLog().
    void Close()
    {
        if (m_pMenu != nullptr) {
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    }
    void OpenList(const std::string &answer)
    {
        Close();
        m_pMenu.reset(CPduBarMenuPort::NewMenu(nullptr));
        EnterMenu(m_pMenu.get());
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
        ASSERT_EQ(1559u, q.type);
        EXPECT_EQ(U16(0) + U16(0), q.payload);
        // An empty answer means that no reply comes: the ticks run one past the default limit so
        // that the request times out.
        if (answer.empty()) {
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            // The answer carries the request's own type and sequence number, so a test varies
            // nothing but the payload.
            Deliver(IVRA_MODULE_PORT_MANAGER, q.type, q.seq, answer);
        }
    }
    CBarMenuProtSet *OpenPort(u16 u16Mode, u16 u16Protocol)
    {
        // The north port comes first, so Enter on the fresh list opens it with the given mode and
        // protocol. The south port is there as a second valid port number.
        OpenList(PortList(0, 2, Entry(kNorth, u16Mode, u16Protocol) + Entry(kSouth, 0, 1)));
        Key(LUI_KEY_ENTER);
        return static_cast<CBarMenuPort *>(m_pMenu.get())->GetPortMenu();
    }
    /* The short operation-log texts: 45-byte messages, the text at byte 25. */
    static std::vector<std::string> ShortLog()
    {
        std::vector<std::string> out;
        for (const auto &m : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            EXPECT_EQ(45u, m.payload.size());
            // A message of another size fails the check above and is skipped, since reading at
            // byte 25 could run past its end. The text field is 45 - 25 = 20 bytes: 19 characters
            // and a terminator.
            if (m.payload.size() == 45) {
                out.push_back(std::string(m.payload.c_str() + 25, strnlen(m.payload.c_str() + 25, 20)));
            }
        }
        return out;
    }
    static std::string RowText(int iFrom)
    {
        // Text may start at any pixel, so the scan goes pixel by pixel to the topmost, leftmost
        // printable glyph and then reads on in whole glyph widths until a cell is not printable. A
        // band without text gives an empty string.
        for (int y = iFrom; y < iFrom + kPitch && y + luitest::kGlyphH <= luitest::kPanelH; ++y) {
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
    /* Row 1 of the two-row layout, and the bottom row. */
    static std::string Label() { return RowText(PDU_LUI_RowY(1, 2)); }
    static std::string Bottom() { return RowText(luitest::kPanelH - kPitch); }
    std::unique_ptr<CIvraMenuBase> m_pMenu;
};

TEST_F(LuiPduPortTest, NoControlInfoInTheRowLayout)
{
    // A failing result although an entry follows, a good result with no ports, and no answer at
    // all: the three must end on the same screen with no port kept.
    const std::string kAnswers[] = {PortList(3, 1, Entry(kNorth, 0, 2)), PortList(0, 0, ""), ""};
    for (const std::string &answer : kAnswers) {
        OpenList(answer);
        EXPECT_EQ("No Control Info.", Label());
        EXPECT_EQ(0u, static_cast<CBarMenuPort *>(m_pMenu.get())->GetPortCount());
    }
}

TEST_F(LuiPduPortTest, ModeEditorShowsTheProtocolOnlyInManualMode)
{
    CBarMenuProtSet *pPort = OpenPort(0, 2);
    ASSERT_NE(nullptr, dynamic_cast<CPduBarMenuProtSet *>(pPort));
    EXPECT_EQ(0u, pPort->GetAccessLevel()) << "no password of its own";
    // The port still hands out the shared password gate, the instance that TearDown() resets.
    EXPECT_EQ(static_cast<CIvraMenuBase *>(CPduMenuVerifyPassword::GetInstance()), pPort->CreatePasswordMenu());
    EXPECT_EQ("Northbound", RowText(0));
    EXPECT_EQ("Port Mode", Label());
    EXPECT_EQ("Automatic", Bottom());
    EXPECT_EQ(1u, pPort->GetItemCount());
    // The first Enter starts editing, Up changes the value on the panel, and the second Enter
    // sends it.
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    EXPECT_EQ("Manual", Bottom());
    Key(LUI_KEY_ENTER);
    zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
    EXPECT_EQ(1560u, q.type);
    EXPECT_EQ(U16(kNorth) + U16(1), q.payload);
    ASSERT_NE(nullptr, m_pFrame->PendingHead());
    // Read before the answer is delivered, while the request is still pending.
    EXPECT_EQ(25, m_pFrame->PendingHead()->u16Timeout);
    Deliver(IVRA_MODULE_PORT_MANAGER, q.type, q.seq, U16(0) + U16(kNorth));
    // State 3 follows a confirmed change; the refused one in the next test ends in state 4.
    EXPECT_EQ(3u, pPort->GetState());
    EXPECT_EQ(2u, pPort->GetItemCount()) << "confirmed manual mode: the protocol row";
    EXPECT_EQ((std::vector<std::string>{"Port mode Manual"}), ShortLog());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Protocol Type", Label());
    EXPECT_EQ("M/S Protocol", Bottom());
    /* the port's list is M/S, YDN, Modbus: Down on the first gives the last */
    Key(LUI_KEY_ENTER);
    // In list order the values are 2, 5, 1. Down steps back, so from 2 it wraps to 1; Up steps
    // forward, from 1 to 2 and then to 5.
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(1u, pPort->GetProtocol());
    Key(LUI_KEY_UP);
    EXPECT_EQ(2u, pPort->GetProtocol()) << "Up on the last gives the first";
    Key(LUI_KEY_UP);
    EXPECT_EQ(5u, pPort->GetProtocol());
    Key(LUI_KEY_ENTER);
    q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
    EXPECT_EQ(1561u, q.type);
    EXPECT_EQ(U16(kNorth) + U16(5) + U16(1), q.payload);
    Deliver(IVRA_MODULE_PORT_MANAGER, q.type, q.seq, U16(0) + U16(kNorth));
    // "Protocol " takes 9 characters and "YDN1363 " 8, which leaves 2 of the 19 for the next word.
    EXPECT_EQ((std::vector<std::string>{"Protocol YDN1363 Pr"}), ShortLog()) << "cut to 19 characters";
}

TEST_F(LuiPduPortTest, RefusedOrForeignAnswerBackInEditingWithTheOldMode)
{
    // The first answer carries a failing result for the right port, the second a good result for
    // the wrong port. Type and sequence match in both, so the payload alone decides.
    const std::string kAnswers[] = {U16(4) + U16(kNorth), U16(0) + U16(kSouth)};
    for (const std::string &answer : kAnswers) {
        CBarMenuProtSet *pPort = OpenPort(0, 2);
        ASSERT_NE(nullptr, pPort);
        Key(LUI_KEY_ENTER);
        Key(LUI_KEY_UP);
        Key(LUI_KEY_ENTER);
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_MANAGER);
        Deliver(IVRA_MODULE_PORT_MANAGER, q.type, q.seq, answer);
        // The panel showed the new mode before sending; now the old one must be back in the value
        // and in the text, and no change may be logged.
        EXPECT_EQ(4u, pPort->GetState());
        EXPECT_EQ(0u, pPort->GetMode());
        EXPECT_EQ("Automatic", Bottom());
        EXPECT_TRUE(ShortLog().empty());
    }
}

TEST_F(LuiPduPortTest, ProtocolMenuLogsTheChangeShort)
{
    m_pMenu.reset(CPduBarMenuPortocolSet::NewMenu(&kYdn));
    auto *pMenu = static_cast<CPduBarMenuPortocolSet *>(m_pMenu.get());
    EnterMenu(pMenu);
    // The same type number as the port list request, but sent to the protocol's own module with a
    // different payload.
    zevtest::Reply q = OneSentTo(IVRA_MODULE_PORT_YDN1);
    EXPECT_EQ(1559u, q.type);
    EXPECT_EQ(U16(20), q.payload);
    // The last field is the address 7; one Up makes it 8, the number in the log text below.
    Deliver(IVRA_MODULE_PORT_YDN1, q.type, q.seq, U16(20) + U16(1) + U16(1) + U16(7));
    EXPECT_EQ(3u, pMenu->GetState());
    EXPECT_EQ(2u, pMenu->GetItemCount());
    EXPECT_EQ("Baud Rate", Label());
    EXPECT_EQ("9600", Bottom());
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("Comm. Address", Label());
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    q = OneSentTo(IVRA_MODULE_PORT_YDN1);
    EXPECT_EQ(1562u, q.type);
    // Here the echoed 20 comes first and the 0 second, the reverse of the port manager's answers.
    Deliver(IVRA_MODULE_PORT_YDN1, q.type, q.seq, U16(20) + U16(0));
    EXPECT_EQ(3u, pMenu->GetState());
    EXPECT_EQ((std::vector<std::string>{"YDN1363 Protocol 8"}), ShortLog());
}

}  // namespace lui_pdu_ports_test
