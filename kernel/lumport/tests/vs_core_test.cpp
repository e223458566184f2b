/*
 * The virtual UART module's handlers in their user-space build: packing of
 * written characters into items, settings items, the private ioctls and
 * the port queue's limit. This test binary supplies the build's four hooks
 * (copies, the injection right, the receive path) itself.
 */
#include <gtest/gtest.h>

#include <termios.h>

#include <cstring>
#include <string>
#include <vector>

#include "vs_core.h"

namespace {

// The answer vs_may_inject gives; SetUp puts it back to 1, so a test that takes the right away
// does not affect the next one.
int g_iMayInject = 1;
// Characters handed to each port's receive path, appended call after call until cleared.
std::string g_rx[VS_PORTS];

}  // namespace

extern "C" {
// The hooks need C linkage and must stay outside the unnamed namespace, or the module's code would
// not link to them. A "user" address here is a plain pointer of this process, so memcpy does the
// copy, and 0 reports that it succeeded.
int vs_copy_from_user(void *pDst, unsigned long ulSrc, unsigned long ulLen)
{
    memcpy(pDst, reinterpret_cast<const void *>(ulSrc), ulLen);
    return 0;
}
int vs_copy_to_user(unsigned long ulDst, const void *pSrc, unsigned long ulLen)
{
    memcpy(reinterpret_cast<void *>(ulDst), pSrc, ulLen);
    return 0;
}
int vs_may_inject(void) { return g_iMayInject; }
void vs_rx_chars(unsigned int uiLine, const unsigned char *pucChars, unsigned int uiLen)
{
    g_rx[uiLine].append(reinterpret_cast<const char *>(pucChars), uiLen);
}
}

namespace {

// Size of the simulated transmit buffer; the indices in Write wrap at it.
constexpr unsigned kXmit = 4096;

class VsCoreTest : public ::testing::Test {
protected:
    // Com_Init before each test gives every port empty queues and the starting settings the tests
    // count on: 9600, 8 bits, space parity, 1 stop bit.
    void SetUp() override
    {
        g_iMayInject = 1;
        for (std::string &s : g_rx) {
            s.clear();
        }
        ASSERT_EQ(0, Com_Init());
    }
    void TearDown() override { Com_Exit(); }

    /* The serial core's side: the characters go into the circular buffer at
     * uiAt, then start_tx packs them. */
    void Write(unsigned uiLine, const std::string &text, unsigned uiAt = 0)
    {
        // The text must be shorter than kXmit: a full 4096 characters would bring head back to
        // tail, which reads as nothing pending.
        std::vector<unsigned char> buf(kXmit, 0);
        unsigned uiHead = uiAt;
        for (char c : text) {
            buf[uiHead] = static_cast<unsigned char>(c);
            uiHead = (uiHead + 1) % kXmit;
        }
        unsigned uiTail = uiAt;
        vs_tx_chars_core(uiLine, buf.data(), kXmit, uiHead, &uiTail);
        // This holds for a full port queue too: characters that find no room are still taken from
        // the buffer and dropped.
        EXPECT_EQ(uiHead, uiTail) << "all pending output taken";
    }

    long Ioctl(unsigned uiLine, unsigned uiCode, RWBUFK *pRec)
    {
        return vs_ioctl_core(uiLine, uiCode, reinterpret_cast<unsigned long>(pRec));
    }

    // Reads until the first result other than 0, so an error ends it just as an empty queue does.
    // The items are removed, and tests also use it to throw away what earlier steps queued.
    std::vector<RWBUFK> Drain(unsigned uiLine)
    {
        std::vector<RWBUFK> out;
        RWBUFK rec;
        while (Ioctl(uiLine, TIOC_READ, &rec) == 0) {
            out.push_back(rec);
        }
        return out;
    }
};

// The text includes the header byte in data[0], which can_dlc counts as well; callers that want
// just the characters cut it off.
std::string DataOf(const RWBUFK &rec)
{
    return std::string(reinterpret_cast<const char *>(rec.buf.data), rec.buf.can_dlc);
}

TEST_F(VsCoreTest, WritesBecomeItemsOfSevenCharactersBehindAHeader)
{
    struct Item {
        uint32_t u32Kind;
        uint8_t u8Dlc;
    };
    struct Case {
        std::string text;
        unsigned uiAt;
        std::vector<Item> items;
    };
    // Each can_dlc is the number of characters plus the header. Eight characters split into 7 and
    // 1, giving 225 with length 8 and 241 with length 2; fourteen fill two items exactly, with no
    // empty item after them.
    const Case kCases[] = {
        {"ABCDEFG", 0, {{241, 8}}},
        {"ABCDEFGH", 0, {{225, 8}, {241, 2}}},
        {"ABCDEFGHIJKLMN", 0, {{225, 8}, {241, 8}}},
        {"x", 0, {{241, 2}}},
        {"ABCDEFGHIJ", kXmit - 3, {{225, 8}, {241, 4}}},   /* across the end of the buffer */
    };
    for (const Case &c : kCases) {
        // Starting at kXmit - 3, three of the ten characters lie at the end of the buffer and
        // seven at its start, yet the split is still 7 and 3.
        Write(1, c.text, c.uiAt);
        const std::vector<RWBUFK> items = Drain(1);
        ASSERT_EQ(c.items.size(), items.size()) << c.text;
        std::string chars;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(c.items[i].u32Kind, items[i].buf.can_id) << c.text << " item " << i;
            EXPECT_EQ(c.items[i].u8Dlc, items[i].buf.can_dlc) << c.text << " item " << i;
            EXPECT_EQ(0x41, items[i].buf.data[0]) << "space parity (4) and port 1";
            chars += DataOf(items[i]).substr(1);
        }
        EXPECT_EQ(c.text, chars);
    }
}

TEST_F(VsCoreTest, OddParityOnPortFourHeadsItemsWith0x24)
{
    ASSERT_EQ(0, vs_set_termios_core(4, 9600, CS8 | CREAD | PARENB | PARODD));
    // Takes the settings item off the queue, so that just data items are counted below.
    Drain(4);
    Write(4, "0123456789");
    const std::vector<RWBUFK> items = Drain(4);
    ASSERT_EQ(2u, items.size());
    for (const RWBUFK &rec : items) {
        // The high half of the header is the parity, odd being 2, and the low half is the port, 4.
        EXPECT_EQ(0x24, rec.buf.data[0]);
    }
}

TEST_F(VsCoreTest, SettingsItemsAndWhatQueuesNone)
{
    // Layout of a settings item: port 2, the speed with its high byte first (0x00004B00 is 19200),
    // 8 data bits, parity none, 1 stop bit.
    const uint8_t k19200[8] = {0x02, 0x00, 0x00, 0x4B, 0x00, 0x08, 0x00, 0x01};
    ASSERT_EQ(0, vs_set_termios_core(2, 19200, CS8 | CREAD | CLOCAL));
    std::vector<RWBUFK> items = Drain(2);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(224u, items[0].buf.can_id);
    EXPECT_EQ(8, items[0].buf.can_dlc);
    EXPECT_EQ(0, memcmp(k19200, items[0].buf.data, 8));

    /* a switch between space (the start) and mark parity queues nothing but is stored */
    EXPECT_EQ(0, vs_set_termios_core(5, 9600, CS8 | PARENB | CMSPAR | PARODD));
    EXPECT_TRUE(Drain(5).empty());
    VS_SETCOM set;
    // Reads the stored settings directly, since the empty queue alone can't show whether the
    // change was kept.
    ASSERT_EQ(0, GetComSet(&s_ComMgr, 5, &set));
    EXPECT_EQ(PARITY_TYPE_MARK, set.m_ucEvent);
    // CMSPAR without PARODD means space parity, so this is the switch back from mark.
    EXPECT_EQ(0, vs_set_termios_core(5, 9600, CS8 | PARENB | CMSPAR));
    EXPECT_TRUE(Drain(5).empty());

    /* none to even queues one, and so does a call that changes nothing */
    ASSERT_EQ(0, vs_set_termios_core(6, 9600, CS8));
    // Going from the starting space parity to none queues an item as well; draining it here keeps
    // the next count at one.
    ASSERT_EQ(1u, Drain(6).size());
    ASSERT_EQ(0, vs_set_termios_core(6, 9600, CS8 | PARENB));
    items = Drain(6);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(PARITY_TYPE_EVEN, items[0].buf.data[6]);
    ASSERT_EQ(0, vs_set_termios_core(6, 9600, CS8 | PARENB));
    EXPECT_EQ(1u, Drain(6).size());
}

TEST_F(VsCoreTest, SpeedOutsideTheTableQueuesAndStoresNothing)
{
    for (unsigned uiBaud : {600u, 14400u, 1000u}) {
        // CS7 and CSTOPB differ from the starting 8 bits and 1 stop bit, so the checks below would
        // also notice settings stored in part when the speed is refused.
        EXPECT_EQ(-1, vs_set_termios_core(3, uiBaud, CS7 | CSTOPB)) << uiBaud;
        EXPECT_TRUE(Drain(3).empty()) << uiBaud;
        VS_SETCOM set;
        ASSERT_EQ(0, GetComSet(&s_ComMgr, 3, &set));
        EXPECT_EQ(9600u, set.m_uiSpeed);
        EXPECT_EQ(8, set.m_ucBits);
        EXPECT_EQ(1, set.m_ucStop);
    }
}

TEST_F(VsCoreTest, ReadGivesTheRecordOrEmpty)
{
    RWBUFK rec;
    memset(&rec, 0x5A, sizeof(rec));
    EXPECT_EQ(-12293, Ioctl(0, TIOC_READ, &rec));
    Write(0, "hi");
    // The fill makes sure that zero padding in the result was written by the handler and is not
    // left over from the record.
    memset(&rec, 0x5A, sizeof(rec));
    ASSERT_EQ(0, Ioctl(0, TIOC_READ, &rec));
    uint8_t au8Raw[sizeof(rec)];
    memcpy(au8Raw, &rec, sizeof(au8Raw));
    // The bytes of TIOC_READ, 0xF401, low byte first as a little-endian machine stores them.
    EXPECT_EQ(0x01, au8Raw[0]);
    EXPECT_EQ(0xF4, au8Raw[1]);
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(0, au8Raw[i]) << "padding byte " << i;
    }
    EXPECT_EQ(241u, rec.buf.can_id);
    EXPECT_EQ(3, rec.buf.can_dlc);
    // The header 0x40 is space parity on port 0. The hex escape ends before the h, which is no hex
    // digit.
    EXPECT_EQ(std::string("\x40hi", 3), DataOf(rec));
}

TEST_F(VsCoreTest, WriteHandsDataBytesBehindTheHeaderToThePort)
{
    struct Case {
        uint8_t u8Dlc;
        long lResult;
        std::string rx;
    };
    // The length counts the header byte, so 3 passes on "bc" and 1 passes on nothing but still
    // succeeds. Lengths outside 1 to 8 give -CAN_DATA_LEN_ERROR, and no character reaches the
    // port.
    const Case kCases[] = {
        {3, 0, "bc"},
        {1, 0, ""},
        {8, 0, "bcdefgh"},
        {0, -12296, ""},
        {9, -12296, ""},     /* the record holds no ninth byte */
        {255, -12296, ""},
    };
    for (const Case &c : kCases) {
        // The receive hook appends, so characters of the previous case must go first.
        g_rx[7].clear();
        RWBUFK rec;
        memset(&rec, 0, sizeof(rec));
        rec.cmd = TIOC_WRITE;
        rec.buf.can_dlc = c.u8Dlc;
        memcpy(rec.buf.data, "abcdefgh", 8);
        EXPECT_EQ(c.lResult, Ioctl(7, TIOC_WRITE, &rec)) << int(c.u8Dlc);
        EXPECT_EQ(c.rx, g_rx[7]) << int(c.u8Dlc);
    }
}

TEST_F(VsCoreTest, InjectionNeedsTheRight)
{
    g_iMayInject = 0;
    RWBUFK rec;
    memset(&rec, 0, sizeof(rec));
    rec.buf.can_dlc = 3;
    memcpy(rec.buf.data, "abc", 3);
    EXPECT_EQ(-1, Ioctl(2, TIOC_WRITE, &rec));
    EXPECT_EQ(-1, Ioctl(2, TIOC_SETCOM, &rec));
    EXPECT_EQ(-1, Ioctl(2, TIOC_CONNECT, &rec));
    EXPECT_EQ("", g_rx[2]);
    // A settings report can make the port queue its own settings again, so the empty queue shows
    // that the refusal came before that step.
    EXPECT_TRUE(Drain(2).empty()) << "no settings item queued";
    Write(2, "k");
    EXPECT_EQ(1u, Drain(2).size()) << "reading stays open";
}

TEST_F(VsCoreTest, UnknownCodesAndNullRecords)
{
    RWBUFK rec;
    memset(&rec, 0, sizeof(rec));
    // Codes other than the four private ones share one result, whether they lie just behind them
    // or far away.
    EXPECT_EQ(-515, Ioctl(0, 0xF405, &rec));
    EXPECT_EQ(-515, Ioctl(0, 0x5401, &rec));
    for (unsigned uiCode : {TIOC_READ, TIOC_WRITE, TIOC_CONNECT, TIOC_SETCOM}) {
        EXPECT_EQ(-12292, vs_ioctl_core(0, uiCode, 0)) << uiCode;
        // Ports run from 0 to 8, so 9 is the first line outside; it gives -POINTNULL even with a
        // valid record.
        EXPECT_EQ(-12292, Ioctl(9, uiCode, &rec)) << "no port 9";
    }
}

TEST_F(VsCoreTest, ConnectChecksTheState)
{
    RWBUFK rec;
    memset(&rec, 0, sizeof(rec));
    // The state is in data[1], behind the header byte: 1 is accepted and 2 refused with -1.
    rec.buf.data[1] = 1;
    EXPECT_EQ(0, Ioctl(0, TIOC_CONNECT, &rec));
    rec.buf.data[1] = 2;
    EXPECT_EQ(-1, Ioctl(0, TIOC_CONNECT, &rec));
}

TEST_F(VsCoreTest, BoardSettingsReportAgreesOrGetsThePortsOwnAgain)
{
    RWBUFK rec;
    memset(&rec, 0, sizeof(rec));
    rec.buf.can_dlc = 8;
    // Same layout as a queued settings item; 0x2580 is 9600.
    const uint8_t kSame[8] = {0x01, 0x00, 0x00, 0x25, 0x80, 0x08, 0x04, 0x01};   /* port 1: 9600 8 space 1 */
    memcpy(rec.buf.data, kSame, 8);
    EXPECT_EQ(0, Ioctl(1, TIOC_SETCOM, &rec));
    EXPECT_TRUE(Drain(1).empty());

    // The speed becomes 0x2581, or 9601, which no longer agrees with the port's 9600.
    rec.buf.data[4] = 0x81;   /* another speed */
    EXPECT_EQ(-1, Ioctl(1, TIOC_SETCOM, &rec));
    const std::vector<RWBUFK> items = Drain(1);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(224u, items[0].buf.can_id);
    EXPECT_EQ(0, memcmp(kSame, items[0].buf.data, 8)) << "the port's own settings queued again";

    rec.buf.data[0] = 0x03;
    EXPECT_EQ(-1, Ioctl(1, TIOC_SETCOM, &rec)) << "a board has ports 0..2";
    // The length is refused with its own code, although the port byte is still out of range.
    rec.buf.can_dlc = 0;
    EXPECT_EQ(-12296, Ioctl(1, TIOC_SETCOM, &rec));
}

TEST_F(VsCoreTest, APortQueueTakesSixtyThreeItems)
{
    // Each one-character write makes one item, so 70 writes exceed the 63 that 64 slots can hold.
    for (int i = 0; i < 70; ++i) {
        Write(8, std::string(1, static_cast<char>('0' + i % 10)));
    }
    const std::vector<RWBUFK> items = Drain(8);
    ASSERT_EQ(63u, items.size());
    EXPECT_EQ('0', items[0].buf.data[1]);
    // Item 62 comes from the write with i = 62, whose character is '0' + 2.
    EXPECT_EQ('2', items[62].buf.data[1]) << "the 63rd write kept, later ones dropped";
}

}  // namespace
