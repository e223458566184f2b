/*
 * Serial-port resources: the look-ups over a table (first match in table
 * order, own lists against the default ones), the answers that need no
 * table, and every look-up before a table is set.
 */
#include <gtest/gtest.h>

#include <string>

#include "ivra_port_res.h"

namespace {

// EXPECT_EQ on two char pointers would compare addresses, so names go through std::string. A null
// pointer becomes "<null>", which lets a missing name stand in the same expected column as a real
// one.
std::string Text(const char *psz) { return (psz != nullptr) ? psz : "<null>"; }

// One text per language index: 0 gives "N-en" and 8 gives "N-tr". Index 9 is the first one past
// the end, and the port cases below use it.
const char *const kNorth[9] = {"N-en", "N-zh", "N-ru", "N-es", "N-pt", "N-fr", "N-it", "N-de", "N-tr"};
const char *const kSouth[9] = {"S-en", "S-zh", "S-ru", "S-es", "S-pt", "S-fr", "S-it", "S-de", "S-tr"};
// Only rows that a look-up must not reach carry this name, so "Second" in an answer shows that the
// search went past the first match.
const char *const kSecond[9] = {"Second", "Second", "Second", "Second", "Second", "Second", "Second", "Second", "Second"};
const char *const kMs[9] = {"MS-en", "MS-zh", "MS-ru", "MS-es", "MS-pt", "MS-fr", "MS-it", "MS-de", "MS-tr"};
const char *const kYdn[9] = {"YDN-en", "YDN-zh", "YDN-ru", "YDN-es", "YDN-pt", "YDN-fr", "YDN-it", "YDN-de", "YDN-tr"};
const char *const kModbus[9] = {"MB", "MB", "MB", "MB", "MB", "MB", "MB", "MB", "MB"};

// This list and kOwnBauds differ in length (2 against 3) and in address, so both the count and the
// pointer tell which of them answered.
const u8 kDefaultBauds[] = {1, 2};
const u8 kOwnBauds[] = {7, 5, 3};
const u8 kParities[] = {0, 1, 2};

/* Master/slave with an own list whose count is 0 (the default applies), YDN
 * with an own list and count, Modbus with a count but no list, and a second
 * master/slave row that a look-up never reaches. */
const PortResProtocol kProtocols[] = {
    {kMs, 2, kOwnBauds, kParities, 0, 3},
    {kYdn, 5, kOwnBauds, nullptr, 3, 0},
    {kModbus, 1, nullptr, nullptr, 2, 0},
    {kSecond, 2, kOwnBauds, nullptr, 1, 1},
};
/* The second 0xCC01 row is never reached either. */
const PortResPort kPorts[] = {
    {kNorth, 0xCC01, 1, 3, {2, 5, 1}},
    {kSouth, 0xCC05, 0, 2, {2, 1}},
    {kSecond, 0xCC01, 0, 1, {5}},
};
// The three counts follow the order protocols, ports, default baud rates. They are written by hand
// and must change together with the arrays.
const PortResTable kTable = {kProtocols, kPorts, kDefaultBauds, 4, 3, 2};

// The tests share the one instance behind the accessor, so the table is set before each test and
// taken away after it. No test then depends on what another one left behind.
class PortResTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pRes = IvraGetPortResCfgInstance();
        ASSERT_NE(nullptr, m_pRes);
        m_pRes->SetPortResTable(&kTable);
    }
    void TearDown() override { m_pRes->SetPortResTable(nullptr); }
    CIvraPortResCfg *m_pRes = nullptr;
};

TEST_F(PortResTest, OneInstanceBehindBothNames)
{
    EXPECT_EQ(static_cast<CIvraPortResCfg *>(CPortResCfg::GetInstance()), IvraGetPortResCfgInstance());
}

// Port look-ups by number: 0xCC01 stands in rows 0 and 2, and each answer has to come from row 0.
TEST_F(PortResTest, PortRowsFirstMatchWins)
{
    // The last column holds addresses inside kPorts, so the protocol list must be the table's own
    // array and not a copy with equal contents. A port without a row expects null, flag 0 and
    // count 0.
    const struct {
        u16 u16Port;
        u8 u8Language;
        const char *pszName;
        u8 u8Flag;
        u8 u8Count;
        const u8 *pu8Protocols;
    } kCases[] = {
        {0xCC01, 0, "N-en", 1, 3, kPorts[0].au8Protocols},
        {0xCC01, 8, "N-tr", 1, 3, kPorts[0].au8Protocols},
        {0xCC05, 2, "S-ru", 0, 2, kPorts[1].au8Protocols},
        {0xCC05, 9, "<null>", 0, 2, kPorts[1].au8Protocols},   /* no tenth language */
        {0xCC02, 0, "<null>", 0, 0, nullptr},
        {0x0000, 0, "<null>", 0, 0, nullptr},
    };
    // The count is of table rows, not of distinct ports: the repeated 0xCC01 row is included.
    EXPECT_EQ(3, m_pRes->GetPortCount());
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.u16Port << " language " << int(c.u8Language));
        EXPECT_EQ(c.pszName, Text(m_pRes->GetPortName(c.u16Port, c.u8Language)));
        EXPECT_EQ(c.u8Flag, m_pRes->GetPortFlag(c.u16Port));
        EXPECT_EQ(c.u8Count, m_pRes->GetPortProtocolCount(c.u16Port));
        EXPECT_EQ(c.pu8Protocols, m_pRes->GetPortProtocols(c.u16Port));
    }
    EXPECT_EQ(&kPorts[0], m_pRes->FindPort(0xCC01));
    EXPECT_EQ(&kPorts[1], m_pRes->FindPort(0xCC05));
    EXPECT_EQ(nullptr, m_pRes->FindPort(0xCC03));
}

// Protocol 2 has a list but count 0, so it answers with the 2 default rates; protocol 5 has both
// and answers with its own 3. Parities have no default, so protocol 5 without a parity list gives
// 0 and null.
TEST_F(PortResTest, ProtocolRowsOwnListsAndDefaults)
{
    // Protocols 13 and 3 have no row and expect 0 and null, not the default baud list: the default
    // applies only to a protocol that is in the table.
    const struct {
        u8 u8Protocol;
        const char *pszName;     /* language 3 */
        u8 u8Bauds;
        const u8 *pu8Bauds;
        u8 u8Parities;
        const u8 *pu8Parities;
    } kCases[] = {
        {2, "MS-es", 2, kDefaultBauds, 3, kParities},   /* own list but count 0: the default */
        {5, "YDN-es", 3, kOwnBauds, 0, nullptr},        /* own list and count */
        {1, "MB", 2, kDefaultBauds, 0, nullptr},        /* a count without a list: the default */
        {13, "<null>", 0, nullptr, 0, nullptr},
        {3, "<null>", 0, nullptr, 0, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.u8Protocol));
        EXPECT_EQ(c.pszName, Text(m_pRes->GetProtocolName(c.u8Protocol, 3)));
        EXPECT_EQ(c.u8Bauds, m_pRes->GetBaudCount(c.u8Protocol));
        EXPECT_EQ(c.pu8Bauds, m_pRes->GetBaudList(c.u8Protocol));
        EXPECT_EQ(c.u8Parities, m_pRes->GetParityCount(c.u8Protocol));
        EXPECT_EQ(c.pu8Parities, m_pRes->GetParityList(c.u8Protocol));
    }
    EXPECT_EQ(2, m_pRes->GetDefaultBaudCount());
    EXPECT_EQ(kDefaultBauds, m_pRes->GetDefaultBaudList());
}

/* The answers that need no table, checked with one and without. */
void ExpectTableFreeAnswers(const CIvraPortResCfg *pRes)
{
    // The index is the baud code. Codes 0 and 8 stand on either side of the seven real rates and
    // give a single blank, as 0xFF does, so an unknown code yields a printable text and not null.
    const char *const kBaudTexts[] = {" ", "9600", "19200", "1200", "2400", "4800", "14400", "115200", " "};
    for (u8 i = 0; i < sizeof(kBaudTexts) / sizeof(kBaudTexts[0]); ++i) {
        // The cast makes a failure print the code as a number; a u8 would be streamed as a
        // character.
        EXPECT_STREQ(kBaudTexts[i], pRes->GetBaudText(i)) << int(i);
    }
    EXPECT_STREQ(" ", pRes->GetBaudText(0xFF));

    // Return value 0 goes with a real range, such as 1 to 254 for protocol 5. Return value 1 still
    // fills both outputs, with 0xFFFF and 0.
    const struct {
        u8 u8Protocol;
        u16 u16Ret;
        u16 u16Max;
        u16 u16Min;
        u8 u8Flag;
    } kCases[] = {
        {1, 0, 247, 0, 1}, {2, 0, 31, 0, 1}, {5, 0, 254, 1, 1}, {3, 1, 0xFFFF, 0, 1},
        {0, 1, 0xFFFF, 0, 1}, {13, 1, 0xFFFF, 0, 0}, {15, 1, 0xFFFF, 0, 0}, {14, 1, 0xFFFF, 0, 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.u8Protocol));
        // Both outputs start at 7, a value that no case expects, so a call that left one of them
        // unwritten would fail the comparison.
        u16 u16Max = 7;
        u16 u16Min = 7;
        EXPECT_EQ(c.u16Ret, pRes->GetAddressRange(c.u8Protocol, &u16Max, &u16Min));
        EXPECT_EQ(c.u16Max, u16Max);
        EXPECT_EQ(c.u16Min, u16Min);
        EXPECT_EQ(c.u8Flag, pRes->GetProtocolFlag(c.u8Protocol));
    }
}

TEST_F(PortResTest, BaudTextsAddressRangesAndFlagsNeedNoTable)
{
    // The same answers are checked twice, first with the table from SetUp and then after it is
    // cleared.
    ExpectTableFreeAnswers(m_pRes);
    m_pRes->SetPortResTable(nullptr);
    ExpectTableFreeAnswers(m_pRes);
}

TEST_F(PortResTest, EveryTableLookUpBeforeATableGivesNothing)
{
    // SetUp has already set a table, so the state without one is made by clearing it. Port 0xCC01
    // and protocol 2 do have rows in kTable, so the empty answers can only come from the missing
    // table.
    m_pRes->SetPortResTable(nullptr);
    EXPECT_EQ(0, m_pRes->GetPortCount());
    EXPECT_EQ(nullptr, m_pRes->FindPort(0xCC01));
    EXPECT_EQ(nullptr, m_pRes->GetPortName(0xCC01, 0));
    EXPECT_EQ(0, m_pRes->GetPortFlag(0xCC01));
    EXPECT_EQ(0, m_pRes->GetDefaultBaudCount());
    EXPECT_EQ(nullptr, m_pRes->GetDefaultBaudList());
    EXPECT_EQ(0, m_pRes->GetPortProtocolCount(0xCC01));
    EXPECT_EQ(nullptr, m_pRes->GetPortProtocols(0xCC01));
    EXPECT_EQ(nullptr, m_pRes->GetProtocolName(2, 0));
    EXPECT_EQ(0, m_pRes->GetBaudCount(2));
    EXPECT_EQ(nullptr, m_pRes->GetBaudList(2));
    EXPECT_EQ(0, m_pRes->GetParityCount(2));
    EXPECT_EQ(nullptr, m_pRes->GetParityList(2));
}

}  // namespace
