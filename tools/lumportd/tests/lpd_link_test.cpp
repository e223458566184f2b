/*
 * The I/O board CAN link: the address word's board, items of the ports as
 * frames to the boards, the boards' frames to the ports, the refusals, and
 * the three write attempts. The port side's ioctl and the CAN socket's
 * write are recorded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lpd_link.h"
#include "lpd_log.h"

namespace {

// Drives CFp between two recorders: frames meant for the boards end in RecordSend, and records
// meant for the ports end in RecordIoctl. Heartbeat frames come first in most tests, because a
// board takes part only once one has connected it. The tests then feed items through
// CFp_SerToCan_Write or board frames through CFp_CanToSer_Write and compare the result code with
// what was recorded. The recorders share these globals, which SetUp empties before each test.
std::vector<BUF_T> g_sent;
int g_iSendFailures = 0;
std::vector<std::pair<int, RWBUFK>> g_ioctls;

long RecordSend(int, const void *pFrame, unsigned long len)
{
    if (g_iSendFailures > 0) {
        --g_iSendFailures;
        // A failed attempt leaves an empty frame, so the length of g_sent counts attempts and not
        // just successes.
        g_sent.push_back(BUF_T{});   /* an attempt */
        return -1;
    }
    BUF_T frame;
    memcpy(&frame, pFrame, sizeof(frame));
    g_sent.push_back(frame);
    return static_cast<long>(len);
}

int RecordIoctl(int iFd, unsigned int uiCode, RWBUFK *pRec)
{
    EXPECT_EQ(static_cast<unsigned>(TIOC_WRITE), uiCode);
    // The record is copied, so later changes to the link's own buffer do not alter what the test
    // compares.
    g_ioctls.push_back({iFd, *pRec});
    return 0;
}

/* A frame of a board: protocol, address word, command, sender, reserve, count bit. */
BUF_T BoardFrame(uint32_t u32Proto, uint8_t u8Addr, uint8_t u8Cmd, std::vector<uint8_t> data, uint32_t u32Ms = 0,
                 uint32_t u32Reserve = 63, uint32_t u32Cnt = 0)
{
    BUF_T f;
    memset(&f, 0, sizeof(f));
    // Protocol 51, address 0x78, command 225 and the default low fields give 0x99F8E17E; with the
    // sender bit set the last byte would be 0xFE.
    f.can_id = 0x80000000u | (u32Proto << 23) | (static_cast<uint32_t>(u8Addr) << 16) |
               (static_cast<uint32_t>(u8Cmd) << 8) | (u32Ms << 7) | (u32Reserve << 1) | u32Cnt;
    f.can_dlc = static_cast<uint8_t>(data.size());
    memcpy(f.data, data.data(), data.size());
    return f;
}

// An item carries its kind, not a bus identifier, in can_id. The low four bits of its first data
// byte are the unit's port; the data must not exceed 8 bytes.
BUF_T Item(uint32_t u32Kind, std::vector<uint8_t> data)
{
    BUF_T item;
    memset(&item, 0, sizeof(item));
    item.can_id = u32Kind;
    item.can_dlc = static_cast<uint8_t>(data.size());
    memcpy(item.data, data.data(), data.size());
    return item;
}

class LpdLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLogLevel(3);
        g_sent.clear();
        g_ioctls.clear();
        g_iSendFailures = 0;
        memset(&m_rws, 0, sizeof(m_rws));
        memset(&m_rwc, 0, sizeof(m_rwc));
        m_rws.ops = &kOps;
        m_rws.m_pfnIoctl = RecordIoctl;
        for (unsigned i = 0; i < VS_PORTS; ++i) {
            // Each port gets a descriptor that names it, so a recorded 104 can only mean port 4.
            m_rws.m_fdArray[i] = 100 + static_cast<int>(i);
        }
        m_rwc.m_pfnSend = RecordSend;
        // The link works on these two objects through their addresses, so a test can change a
        // descriptor in m_rws afterwards and the link sees it.
        CFp_Init(&m_fp, &m_rws, &m_rwc);
    }
    int Heartbeat(uint8_t u8Addr, uint8_t u8Value = 1)
    {
        // Command 226 of protocol 51 is the heartbeat, and its single data byte is the value the
        // board's entry keeps.
        const BUF_T f = BoardFrame(51, u8Addr, 226, {u8Value});
        return CFp_CanToSer_Write(&m_fp, &f);
    }
    // The real serial writer is used, so its own checks are tested too and only the final ioctl is
    // replaced.
    static constexpr CRwS_Operators kOps = {CRwS_WriteSerial};
    CFp m_fp;
    CRwS m_rws;
    CRwC m_rwc;
};

TEST_F(LpdLinkTest, AddressWordGivesTheBoard)
{
    struct Case {
        uint8_t u8Addr;
        int32_t iResult;
        uint8_t u8Board;
    };
    // Three outcomes are told apart: a board number, 255 with result 0 for an address that belongs
    // to no board, and -1 for a refused address.
    const Case kCases[] = {
        {0x00, 0, 0}, {0x05, 0, 0}, {0x37, 0, 0}, {0x3F, -1, 0xEE}, {0x38, -1, 0xEE},
        {0x40, 0, 255}, {0x70, 0, 255}, {0x78, 0, 1}, {0x79, 0, 2}, {0x7A, 0, 255}, {0x7F, 0, 255},
    };
    for (const Case &c : kCases) {
        // The preset 0xEE shows that a refused address leaves the output untouched.
        uint8_t u8Board = 0xEE;
        EXPECT_EQ(c.iResult, CFp_GetBoardId(&m_fp, c.u8Addr, &u8Board)) << std::hex << int(c.u8Addr);
        EXPECT_EQ(c.u8Board, u8Board) << std::hex << int(c.u8Addr);
    }
}

TEST_F(LpdLinkTest, HeartbeatConnectsItsBoardOnly)
{
    struct Case {
        uint8_t u8Addr;
        int iResult;
        int iBoard;   /* -1: none */
    };
    // 0x7A passes the address lookup with board 255, yet its heartbeat must be refused like that
    // of 0x3F.
    const Case kCases[] = {{0x3F, -1, -1}, {0x7A, -1, -1}, {0x12, 0, 0}, {0x78, 0, 1}, {0x79, 0, 2}};
    for (const Case &c : kCases) {
        // Each case starts from a fresh link; otherwise a board connected by an earlier case would
        // still show as connected.
        SetUp();
        EXPECT_EQ(c.iResult, Heartbeat(c.u8Addr, 0x5A)) << std::hex << int(c.u8Addr);
        for (uint8_t b = 0; b < 3; ++b) {
            IO_BOARD entry;
            ASSERT_EQ(0, CFp_GetIoBoardInfo(&m_fp, b, &entry));
            // With iBoard at -1 no entry matches, so all three must stay unconnected.
            const bool bMe = b == c.iBoard;
            EXPECT_EQ(bMe ? 1 : 0, entry.m_ucConnect) << std::hex << int(c.u8Addr) << " board " << int(b);
            if (bMe) {
                EXPECT_EQ(c.u8Addr, entry.m_ucAdd);
                EXPECT_EQ(0x5A, entry.m_ucHeartbeat);
                EXPECT_EQ(b, entry.m_ucId);
            }
        }
    }
    IO_BOARD entry;
    EXPECT_EQ(-1, CFp_GetIoBoardInfo(&m_fp, 3, &entry));
}

TEST_F(LpdLinkTest, ItemsGoToTheirBoardAsFrames)
{
    ASSERT_EQ(0, Heartbeat(0x05));   /* board 0 */
    ASSERT_EQ(0, Heartbeat(0x78));   /* board 1 */
    ASSERT_EQ(0, Heartbeat(0x79));   /* board 2 */
    struct Case {
        BUF_T item;
        uint32_t u32Id;
        std::vector<uint8_t> data;
    };
    // The unit's port is three times the board plus the board's port: 5 is board 1 port 2, so 0x45
    // becomes 0x42, and 8 is board 2 port 2, so 0x28 becomes 0x22. Kinds 225 and 241 both leave as
    // command 225 (0xE1); the lowest identifier bit is 1 for the first and 0 for the second.
    const Case kCases[] = {
        {Item(225, {0x45, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}), 0x99F8E1FFu, {0x42, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}},
        {Item(241, {0x40, 'z'}), 0x9985E1FEu, {0x40, 'z'}},
        {Item(241, {0x28, 'q', 'r'}), 0x99F9E1FEu, {0x22, 'q', 'r'}},
        {Item(224, {0x07, 0x00, 0x01, 0xC2, 0x00, 0x07, 0x02, 0x02}), 0x99F9E0FEu,
         {0x01, 0x00, 0x01, 0xC2, 0x00, 0x07, 0x02, 0x02}},
        {Item(224, {0x03, 0x00, 0x00, 0x25, 0x80, 0x08, 0x00, 0x01}), 0x99F8E0FEu,
         {0x00, 0x00, 0x00, 0x25, 0x80, 0x08, 0x00, 0x01}},
    };
    for (const Case &c : kCases) {
        g_sent.clear();
        EXPECT_EQ(0, CFp_SerToCan_Write(&m_fp, &c.item)) << std::hex << c.u32Id;
        ASSERT_EQ(1u, g_sent.size());
        EXPECT_EQ(c.u32Id, g_sent[0].can_id);
        ASSERT_EQ(c.data.size(), g_sent[0].can_dlc);
        EXPECT_EQ(0, memcmp(c.data.data(), g_sent[0].data, c.data.size())) << std::hex << c.u32Id;
    }
}

TEST_F(LpdLinkTest, ItemsRefusedSendNothing)
{
    ASSERT_EQ(0, Heartbeat(0x78));
    struct Case {
        BUF_T item;
        int iResult;
    };
    // Only board 1 is connected, which serves ports 3 to 5. Ports above 8 give -16384, while valid
    // ports of a board without a heartbeat, here 0 and 8, give -16385.
    const Case kCases[] = {
        {Item(241, {0x09, 'a'}), -16384},       /* port 9 */
        {Item(241, {0x0F, 'a'}), -16384},
        {Item(241, {0x00, 'a'}), -16385},       /* board 0: no heartbeat yet */
        {Item(224, {0x08, 0, 0, 0x25, 0x80, 8, 0, 1}), -16385},
        {Item(230, {0x03, 'a'}), -1},           /* not an item kind */
    };
    for (const Case &c : kCases) {
        g_sent.clear();
        EXPECT_EQ(c.iResult, CFp_SerToCan_Write(&m_fp, &c.item)) << int(c.item.data[0]);
        EXPECT_TRUE(g_sent.empty()) << int(c.item.data[0]);
    }
}

TEST_F(LpdLinkTest, WriteIsTriedThreeTimes)
{
    ASSERT_EQ(0, Heartbeat(0x78));
    const BUF_T item = Item(241, {0x03, 'a'});
    // Two failures leave the third attempt to succeed, so the call returns 0 and the last record
    // is the real frame.
    g_iSendFailures = 2;
    EXPECT_EQ(0, CFp_SerToCan_Write(&m_fp, &item));
    ASSERT_EQ(3u, g_sent.size());
    EXPECT_EQ(0x99F8E1FEu, g_sent[2].can_id);
    g_sent.clear();
    // More failures are set up than there are attempts, so a fourth attempt would show in the
    // count.
    g_iSendFailures = 5;
    EXPECT_EQ(-1, CFp_SerToCan_Write(&m_fp, &item));
    EXPECT_EQ(3u, g_sent.size()) << "three attempts in all";
}

TEST_F(LpdLinkTest, BoardFramesReachTheirPort)
{
    ASSERT_EQ(0, Heartbeat(0x78));
    // The first byte 0x41 is parity nibble 4 and board port 1; on board 1 that is port 3 + 1 = 4,
    // hence 0x44 in the record.
    const BUF_T hi = BoardFrame(51, 0x78, 225, {0x41, 'h', 'i'});
    EXPECT_EQ(0, CFp_CanToSer_Write(&m_fp, &hi));
    ASSERT_EQ(1u, g_ioctls.size());
    EXPECT_EQ(104, g_ioctls[0].first) << "board 1 port 1 is the unit's port 4";
    const RWBUFK &rec = g_ioctls[0].second;
    // The record holds the code in 16 bits, so the expected value is cut to the same width.
    EXPECT_EQ(static_cast<uint16_t>(TIOC_WRITE), rec.cmd);
    EXPECT_EQ(3, rec.buf.can_dlc);
    EXPECT_EQ(0x44, rec.buf.data[0]) << "the parity nibble kept, the unit's port in the low one";
    EXPECT_EQ('h', rec.buf.data[1]);
    EXPECT_EQ('i', rec.buf.data[2]);
}

TEST_F(LpdLinkTest, BoardFramesRefused)
{
    ASSERT_EQ(0, Heartbeat(0x78));
    struct Case {
        const char *pszWhat;
        BUF_T frame;
        int iResult;
    };
    // The codes separate the reasons: -16386 for another protocol, -16384 for a malformed
    // identifier or port, -16385 for a board not connected, and -1 for an address without a board.
    // In the first seven cases address and board are good, so the field named is what gets the
    // frame refused.
    const Case kCases[] = {
        {"protocol 50", BoardFrame(50, 0x78, 225, {0x01, 'x'}), -16386},
        {"count bit", BoardFrame(51, 0x78, 225, {0x01, 'x'}, 0, 63, 1), -16384},
        {"from a master", BoardFrame(51, 0x78, 225, {0x01, 'x'}, 1), -16384},
        {"reserve", BoardFrame(51, 0x78, 225, {0x01, 'x'}, 0, 62), -16384},
        {"command 223", BoardFrame(51, 0x78, 223, {0x01, 'x'}), -16384},
        {"command 227", BoardFrame(51, 0x78, 227, {0x01, 'x'}), -16384},
        {"board port 3", BoardFrame(51, 0x78, 225, {0x03, 'x'}), -16384},
        {"board 0 never seen", BoardFrame(51, 0x05, 225, {0x00, 'x'}), -16385},
        {"board 2 never seen", BoardFrame(51, 0x79, 225, {0x00, 'x'}), -16385},
        {"address 0x3F", BoardFrame(51, 0x3F, 225, {0x00, 'x'}), -1},
        {"no board", BoardFrame(51, 0x7A, 225, {0x00, 'x'}), -1},
    };
    for (const Case &c : kCases) {
        g_ioctls.clear();
        EXPECT_EQ(c.iResult, CFp_CanToSer_Write(&m_fp, &c.frame)) << c.pszWhat;
        EXPECT_TRUE(g_ioctls.empty()) << c.pszWhat;
    }
    BUF_T longer = BoardFrame(51, 0x78, 225, {0x01, 'x'});
    // BoardFrame takes the length from the data, so a length beyond 8 has to be set by hand.
    longer.can_dlc = 15;
    EXPECT_EQ(-16384, CFp_CanToSer_Write(&m_fp, &longer)) << "a frame holds 8 data bytes";
    EXPECT_TRUE(g_ioctls.empty());
}

TEST_F(LpdLinkTest, SettingsReportIsPreparedNotHandedOn)
{
    ASSERT_EQ(0, Heartbeat(0x79));
    const BUF_T report = BoardFrame(51, 0x79, 224, {0x02, 0x00, 0x00, 0x4B, 0x00, 0x08, 0x00, 0x01});
    EXPECT_EQ(0, CFp_CanToSer_Write(&m_fp, &report));
    // The report only fills the link's m_struRwBuf, so that buffer is examined instead of the
    // recorder.
    EXPECT_TRUE(g_ioctls.empty());
    EXPECT_EQ(static_cast<uint16_t>(TIOC_SETCOM), m_fp.m_struRwBuf.cmd);
    EXPECT_EQ(8, m_fp.m_struRwBuf.buf.data[0]) << "board 2 port 2 is the unit's port 8";
    // The descriptor is checked even though nothing is handed on, so the same report now fails.
    m_rws.m_fdArray[8] = -1;
    EXPECT_EQ(-1, CFp_CanToSer_Write(&m_fp, &report)) << "a port that was not opened";
}

TEST_F(LpdLinkTest, DataForAPortNotOpenedIsRefused)
{
    ASSERT_EQ(0, Heartbeat(0x05));
    m_rws.m_fdArray[2] = -1;
    // Board 0 port 2 is also the unit's port 2, the one whose descriptor was just taken away.
    const BUF_T data = BoardFrame(51, 0x05, 225, {0x02, 'x'});
    EXPECT_EQ(-1, CFp_CanToSer_Write(&m_fp, &data));
    EXPECT_TRUE(g_ioctls.empty());
    m_rws.m_fdArray[2] = 0;   /* descriptor 0 is a descriptor */
    EXPECT_EQ(0, CFp_CanToSer_Write(&m_fp, &data));
    EXPECT_EQ(1u, g_ioctls.size());
}

TEST_F(LpdLinkTest, ABoardStaysConnected)
{
    ASSERT_EQ(0, Heartbeat(0x78, 1));
    for (int i = 0; i < 3; ++i) {
        // Board 2 has sent no heartbeat, so these frames are refused; they must not disturb the
        // state of board 1.
        const BUF_T other = BoardFrame(51, 0x79, 225, {0x00, 'x'});
        CFp_CanToSer_Write(&m_fp, &other);
    }
    ASSERT_EQ(0, Heartbeat(0x78, 2));
    IO_BOARD entry;
    ASSERT_EQ(0, CFp_GetIoBoardInfo(&m_fp, 1, &entry));
    EXPECT_EQ(1, entry.m_ucConnect);
    EXPECT_EQ(2, entry.m_ucHeartbeat) << "later heartbeats refresh the value";
    // Port 5 belongs to board 1, so a result of 0 shows that the board can still be reached.
    const BUF_T item = Item(241, {0x05, 'k'});
    EXPECT_EQ(0, CFp_SerToCan_Write(&m_fp, &item));
}

}  // namespace
