/*
 * The adapters' shared pieces: frame rebuilding, cutting into pieces and
 * the reassembly of received pieces with their ageing.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "bin_adp.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

// Exercises the cutting, rebuilding, joining and ageing calls directly, with no adapter task
// running. The fixture owns one adapter record whose held packets the tests count, and it also
// plays the plug-in: a completed packet is posted to the plug-in's mailbox and read back from
// there. That mailbox outlives a single test, so each fixture test starts by emptying it and ends
// by freeing the packets still held. The last test joins both directions by cutting a frame and
// feeding its pieces back in.
constexpr u16 kPlugin = 33;
constexpr u16 kAdapter = 16;

class BinAdpTest : public ::testing::Test {
protected:
    // Runs once for the suite, because nothing here undoes the task and module registrations and a
    // second run would register the same module again.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("PLUGIN", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPlugin, u32Task, 0x1, 64));
        ASSERT_EQ(0u, QTA_HandleInitialize("BAT", &s_u32Handle));
    }
    void SetUp() override
    {
        memset(&m_stAdp, 0, sizeof(m_stAdp));
        m_stAdp.u16Module = kAdapter;
        m_stAdp.u16Registered = kPlugin;
        m_stAdp.u32Handle = s_u32Handle;
        // Takes whatever an earlier test left unread, so that the first message a test sees is its
        // own. An empty result ends the loop.
        while (Delivered().size() != 0) {
        }
    }
    void TearDown() override { BinAdpFreePackets(&m_stAdp); }

    // Puts the three-byte fragment head in front of the piece. The frame number carries the index
    // in its low bits and 0x80 on the last piece, so 0x82 is index 2 and closes a packet of three.
    u16 Piece(u8 u8FrameNo, u8 u8Id, const Bytes &piece)
    {
        Bytes frag{0xFF, u8FrameNo, u8Id};
        frag.insert(frag.end(), piece.begin(), piece.end());
        return BinAdpRecvFragment(&m_stAdp, frag.data(), static_cast<u16>(frag.size()));
    }
    /* What the plug-in received: the payload of one IVRA_MSG_PORT_RECV, or empty. */
    static Bytes Delivered()
    {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kPlugin, &pstMsg, 1) != 0) {
            return {};
        }
        // EXPECT and not ASSERT, since a fatal gtest check returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(IVRA_MSG_PORT_RECV, pstMsg->u16MsgType);
        EXPECT_EQ(kAdapter, pstMsg->u16SrcModule);
        // Copied out before the free, because the payload lies inside the message.
        Bytes out(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
        IVRA_MsgFree(pstMsg);
        return out;
    }
    size_t Packets() const
    {
        size_t n = 0;
        for (const BinAdpPacket *p = m_stAdp.pstPackets; p != nullptr; p = p->pstNext) {
            n++;
        }
        return n;
    }
    static u32 s_u32Handle;
    BinAdapter m_stAdp;
};

u32 BinAdpTest::s_u32Handle = 0;

TEST(BinAdpCut, PieceSizesAndFrameNumbers)
{
    // L = 300 makes a frame of 306 bytes, cut as 118 + 114 + 74. L = 114 and 115 sit on the edge:
    // 120 bytes still go as one piece, 121 become 118 + 3.
    const struct {
        u16 u16L;
        std::vector<u16> lens;
    } kCases[] = {
        {0, {6}}, {114, {120}}, {115, {118, 3}}, {300, {118, 114, 74}}, {228, {118, 116}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.u16L);
        u16 u16N = static_cast<u16>(c.u16L + 6);
        u16 u16Offset = 0;
        u32 u32Covered = 0;
        std::vector<u16> lens;
        for (;;) {
            BinAdpPiece p = BinAdpCut(u16N, u16Offset);
            EXPECT_EQ(u32Covered, p.u16Start) << "pieces follow each other";
            u32Covered += p.u16Len;
            lens.push_back(p.u16Len);
            u16Offset = p.u16Next;
            // The cap on the pieces ends the loop when the last flag never comes, so the test
            // fails instead of hanging.
            if (p.bLast || lens.size() > 200) {
                break;
            }
        }
        EXPECT_EQ(c.lens, lens);
        EXPECT_EQ(u16N, u32Covered);
    }
}

TEST(BinAdpBuild, HeadAndCrcAreRebuilt)
{
    /* body "123456789": CRC-16/MODBUS 0x4B37, big-endian behind the body */
    Bytes frame{9, 9, 9, 9, '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0};
    BinAdpBuildFrame(frame.data(), static_cast<u16>(frame.size()));
    // The body length 9 stands big-endian in bytes 1 and 2, and the four nines put there at first
    // must be gone.
    EXPECT_EQ((Bytes{1, 0, 9, 0}), Bytes(frame.begin(), frame.begin() + 4));
    EXPECT_EQ(0x4B, frame[13]);
    EXPECT_EQ(0x37, frame[14]);
}

TEST_F(BinAdpTest, PiecesOutOfOrderAreJoinedInOrder)
{
    // Index 2 with the last flag sets the count to three, but nothing goes out until index 1
    // closes the row. The plug-in gets the bytes in index order behind a leading 1.
    EXPECT_EQ(0, Piece(0x82, 5, {0xC1, 0xC2}));
    EXPECT_EQ(0, Piece(0x00, 5, {0xA1}));
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(0, Piece(0x01, 5, {0xB1, 0xB2, 0xB3}));
    EXPECT_EQ((Bytes{1, 0xA1, 0xB1, 0xB2, 0xB3, 0xC1, 0xC2}), Delivered());
    EXPECT_EQ(0u, Packets());
}

TEST_F(BinAdpTest, ARepeatedPieceIsIgnoredAndTheFirstCopyKept)
{
    EXPECT_EQ(0, Piece(0x00, 9, {0x11}));
    EXPECT_EQ(0, Piece(0x00, 9, {0x22}));
    EXPECT_EQ(0, Piece(0x81, 9, {0x33}));
    EXPECT_EQ((Bytes{1, 0x11, 0x33}), Delivered());
}

TEST_F(BinAdpTest, InterleavedPacketsCompleteSeparately)
{
    EXPECT_EQ(0, Piece(0x00, 7, {0x70}));
    // The same index under another id must open a second packet and not count as a repeat.
    EXPECT_EQ(0, Piece(0x00, 8, {0x80}));
    EXPECT_EQ(0, Piece(0x81, 7, {0x71}));
    EXPECT_EQ((Bytes{1, 0x70, 0x71}), Delivered());
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(1u, Packets()) << "packet 8 waits";
}

TEST_F(BinAdpTest, AGapDropsThePacket)
{
    /* pieces 0, 2 and a last flagged 1: two indexes held for a count of two, index 1 is only the last */
    EXPECT_EQ(0, Piece(0x02, 4, {0x02}));
    EXPECT_EQ(BIN_ADP_RES_GAP, Piece(0x81, 4, {0x01}));
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(0u, Packets());
}

TEST_F(BinAdpTest, APacketAgesOutAfter100TicksAndLaterPiecesStartAgain)
{
    EXPECT_EQ(0, Piece(0x00, 3, {0x01}));
    for (int i = 0; i < 100; i++) {
        BinAdpAgePackets(&m_stAdp);
    }
    EXPECT_EQ(1u, Packets()) << "still there after 100 ticks";
    BinAdpAgePackets(&m_stAdp);
    EXPECT_EQ(0u, Packets()) << "freed at the 101st";
    // Index 0 went away with the aged packet, so this last piece cannot complete anything and
    // waits alone.
    EXPECT_EQ(0, Piece(0x81, 3, {0x02}));
    EXPECT_TRUE(Delivered().empty()) << "the late piece starts a new packet";
    EXPECT_EQ(1u, Packets());
}

TEST_F(BinAdpTest, FragmentsWithoutMarkerOrHeadAreRefused)
{
    const u8 kNoMarker[] = {0xFE, 0x80, 0x01, 0x55};
    EXPECT_EQ(BIN_ADP_RES_MARKER, BinAdpRecvFragment(&m_stAdp, kNoMarker, sizeof(kNoMarker)));
    const u8 kShort[] = {0xFF, 0x80};
    EXPECT_EQ(BIN_ADP_RES_MARKER, BinAdpRecvFragment(&m_stAdp, kShort, sizeof(kShort)));
    EXPECT_EQ(0u, Packets());
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(BinAdpTest, AFrameCutAndReceivedComesBackWhole)
{
    Bytes frame(300 + 6);
    // Fills the 300 body bytes at 4 to 303. The head and the CRC at 304 and 305 are left to
    // BinAdpBuildFrame.
    for (size_t i = 4; i < 304; i++) {
        frame[i] = static_cast<u8>(i * 7);
    }
    BinAdpBuildFrame(frame.data(), static_cast<u16>(frame.size()));
    u16 u16Offset = 0;
    u8 u8Index = 0;
    std::vector<u8> numbers;
    for (;;) {
        BinAdpPiece p = BinAdpCut(static_cast<u16>(frame.size()), u16Offset);
        u8 u8No = static_cast<u8>(u8Index | (p.bLast ? 0x80 : 0));
        numbers.push_back(u8No);
        EXPECT_EQ(0, Piece(u8No, 0x42, Bytes(frame.begin() + p.u16Start, frame.begin() + p.u16Start + p.u16Len)));
        u16Offset = p.u16Next;
        u8Index++;
        if (p.bLast) {
            break;
        }
    }
    EXPECT_EQ((std::vector<u8>{0, 1, 0x82}), numbers);
    Bytes got = Delivered();
    ASSERT_EQ(frame.size() + 1, got.size());
    EXPECT_EQ(frame, Bytes(got.begin() + 1, got.end()));
}

}  // namespace
