/*
 * The Bluetooth port's pieces without a task: a message cut into frames of
 * 94-byte segments and a last one of at most 92 with the CRC (93 split in
 * 93 and an empty last), the receiver joining them again and throwing away
 * what is not for the unit, the peer records with their time limits and
 * the send table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bt_frame.h"
#include "port_modbus_rtu.h"

namespace {

using Bytes = std::vector<u8>;

const u8 kOwn[BT_ADDR_LEN] = {0x00, 0x1A, 0x7D, 0xDA, 0x71, 0x13};
const u8 kPeer[BT_ADDR_LEN] = {0xA4, 0x50, 0x46, 0x01, 0x02, 0x03};
const u8 kOther[BT_ADDR_LEN] = {0xA4, 0x50, 0x46, 0x09, 0x09, 0x09};

void Collect(void *pCtx, const u8 *pu8, u16 u16Len) { static_cast<std::vector<Bytes> *>(pCtx)->emplace_back(pu8, pu8 + u16Len); }

Bytes Message(size_t n)
{
    Bytes m(n);
    for (size_t i = 0; i < n; ++i) {
        m[i] = static_cast<u8>(i * 5 + 1);
    }
    return m;
}

std::vector<Bytes> Frames(const Bytes &m, const u8 *pu8From = kPeer, const u8 *pu8To = kOwn)
{
    std::vector<Bytes> frames;
    BtSendMessage(pu8From, pu8To, m.data(), static_cast<u16>(m.size()), Collect, &frames);
    return frames;
}

TEST(BtFrame, MessagesCutIntoSegments)
{
    const struct {
        size_t n;
        std::vector<size_t> lengths;   /* frame lengths */
    } kCases[] = {
        {0, {20}},
        {10, {30}},
        {92, {112}},
        {93, {111, 20}},            /* 93 without CRC, then an empty last segment */
        {94, {112, 20}},
        {186, {112, 112}},
        {187, {112, 111, 20}},
        {200, {112, 112, 32}},
        {255, {112, 112, 87}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.n);
        Bytes m = Message(c.n);
        std::vector<Bytes> frames = Frames(m, kOwn, kPeer);
        ASSERT_EQ(c.lengths.size(), frames.size());
        Bytes joined;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Bytes &f = frames[i];
            ASSERT_EQ(c.lengths[i], f.size());
            EXPECT_EQ(0x7E, f[0]);
            EXPECT_EQ(f.size(), static_cast<size_t>(f[1] << 8 | f[2]));
            EXPECT_EQ(static_cast<u8>(f.size() ^ 0x7E), f[3]);
            EXPECT_EQ(Bytes(kOwn, kOwn + 6), Bytes(f.begin() + 4, f.begin() + 10));
            EXPECT_EQ(Bytes(kPeer, kPeer + 6), Bytes(f.begin() + 10, f.begin() + 16));
            bool bLast = i + 1 == frames.size();
            EXPECT_EQ((Bytes{0, static_cast<u8>(bLast ? 1 : 8)}), Bytes(f.begin() + 16, f.begin() + 18));
            joined.insert(joined.end(), f.begin() + 18, f.end() - (bLast ? 2 : 0));
            if (bLast) {
                u16 u16Crc = IVRA_PortCrc16(m.data(), static_cast<u16>(m.size()));
                EXPECT_EQ((Bytes{static_cast<u8>(u16Crc), static_cast<u8>(u16Crc >> 8)}), Bytes(f.end() - 2, f.end()))
                    << "CRC of the whole message, low byte first";
            }
        }
        EXPECT_EQ(m, joined);
    }
}

/* Feeds the bytes in pieces of at most what the receiver wants, as the port reads them. */
u8 Feed(BtRx &rx, const Bytes &bytes, std::vector<Bytes> *pMessages)
{
    u8 u8Last = BT_RX_MORE_BYTES;
    size_t i = 0;
    while (i < bytes.size()) {
        u16 u16N = BtRxWanted(&rx);
        if (u16N > bytes.size() - i) {
            u16N = static_cast<u16>(bytes.size() - i);
        }
        u8Last = BtRxFeed(&rx, kOwn, bytes.data() + i, u16N);
        i += u16N;
        if (u8Last == BT_RX_MESSAGE) {
            pMessages->emplace_back(rx.au8Msg, rx.au8Msg + rx.u16MsgLen - 2);
            EXPECT_EQ(Bytes(kPeer, kPeer + 6), Bytes(rx.au8Peer, rx.au8Peer + 6));
            BtRxClear(&rx);
        }
    }
    return u8Last;
}

Bytes Cat(const std::vector<Bytes> &parts)
{
    Bytes out;
    for (const Bytes &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(BtFrame, ReceiverJoinsSegments)
{
    for (size_t n : {0u, 1u, 92u, 93u, 200u, 254u}) {
        SCOPED_TRACE(n);
        BtRx rx;
        BtRxClear(&rx);
        std::vector<Bytes> got;
        Bytes m = Message(n);
        EXPECT_EQ(BT_RX_MESSAGE, Feed(rx, Cat(Frames(m)), &got));
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(m, got[0]);
    }
}

TEST(BtFrame, ReceiverThrowsAway)
{
    const Bytes m = Message(150);
    std::vector<Bytes> good = Frames(m);
    std::vector<Bytes> foreign = Frames(Message(20), kPeer, kOther);   /* for another unit */
    std::vector<Bytes> otherPeer = Frames(Message(150), kOther, kOwn);
    Bytes badCheck = good[1];
    badCheck[3] ^= 0xFF;
    Bytes badFlag = good[1];
    badFlag[17] = 2;
    Bytes badCrc = good[1];
    badCrc.back() ^= 0x01;
    const struct {
        const char *pszName;
        Bytes bytes;
        size_t uMessages;
    } kCases[] = {
        {"another destination", Cat({foreign[0], good[0], good[1]}), 1},
        {"another peer's segment in between", Cat({good[0], otherPeer[0], good[1]}), 1},
        {"garbage before a frame", Cat({{0x01, 0x7F, 0x00}, good[0], good[1]}), 1},
        {"a length no frame has", Cat({{0x7E, 0x01, 0x00}, good[0], good[1]}), 1},
        {"a bad check byte", Cat({good[0], badCheck}), 0},
        {"a bad segment flag", Cat({good[0], badFlag}), 0},
        {"a bad CRC", Cat({good[0], badCrc}), 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        BtRx rx;
        BtRxClear(&rx);
        std::vector<Bytes> got;
        Feed(rx, c.bytes, &got);
        ASSERT_EQ(c.uMessages, got.size());
        if (c.uMessages == 1) {
            EXPECT_EQ(m, got[0]);
        }
    }
    /* more than 256 bytes of segments: the segment that does not fit is thrown away */
    BtRx rx;
    BtRxClear(&rx);
    std::vector<Bytes> got;
    std::vector<Bytes> first = Frames(Message(200));
    Feed(rx, Cat({first[0], first[1], first[0]}), &got);
    EXPECT_EQ(188u, rx.u16MsgLen);
    EXPECT_EQ(BT_RX_DISCARDED, Feed(rx, first[1], &got));
    EXPECT_EQ(188u, rx.u16MsgLen);
}

TEST(BtFrame, PeerRecordsAge)
{
    const struct {
        const char *pszName;
        u8 u8Decision;
        u32 u32Age;
        u8 u8Class;
        u8 u8Byte;
    } kCases[] = {
        {"admitted, young", 0, 239, BT_CLASS_ADMITTED, 0x42},
        {"admitted, old", 0, 240, BT_CLASS_OTHER, 0},
        {"counted, young", 1, 120, BT_CLASS_OTHER, 2},
        {"counted, old", 1, 121, BT_CLASS_OTHER, 0},
        {"blocked 60 s ago", 2, 60, BT_CLASS_BLOCKED, 0},
        {"blocked 130 s ago", 2, 130, BT_CLASS_OTHER, 0},
        {"nothing known", 9, 0, BT_CLASS_OTHER, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        static BtPeers peers;
        peers = BtPeers{};
        if (c.u8Decision != 9) {
            BtPeersDecide(&peers, kPeer, c.u8Decision, 0x42, 1000000);
        }
        u8 u8Byte = 0xEE;
        EXPECT_EQ(c.u8Class, BtPeersClassify(&peers, kPeer, 1000000 + c.u32Age, &u8Byte));
        EXPECT_EQ(c.u8Byte, u8Byte);
        u8 u8Other = 0xEE;
        EXPECT_EQ(BT_CLASS_OTHER, BtPeersClassify(&peers, kOther, 1000000 + c.u32Age, &u8Other)) << "only that peer";
    }
    /* a later decision replaces an earlier one: a blocked peer is not still admitted */
    static BtPeers peers;
    peers = BtPeers{};
    BtPeersDecide(&peers, kPeer, 0, 1, 1000);
    BtPeersDecide(&peers, kPeer, 2, 0, 1010);
    u8 u8Byte = 0;
    EXPECT_EQ(BT_CLASS_BLOCKED, BtPeersClassify(&peers, kPeer, 1020, &u8Byte));
}

TEST(BtFrame, SendTable)
{
    static BtSendTable table;
    table = BtSendTable{};
    u32 u32Id = 0;
    for (u32 i = 0; i < BT_SEND_TABLE; ++i) {
        u8 au8Addr[6] = {0, 0, 0, 0, 0, static_cast<u8>(i)};
        ASSERT_TRUE(BtSendTableAdd(&table, au8Addr, &u32Id));
        EXPECT_EQ(i, u32Id);
    }
    EXPECT_FALSE(BtSendTableAdd(&table, kPeer, &u32Id)) << "64 at most";
    EXPECT_TRUE(BtSendTableFind(&table, 5));
    EXPECT_EQ(59u, table.u32Count) << "the entries before it are dropped";
    EXPECT_EQ(5, table.astEntry[0].au8Addr[5]);
    BtSendTableDropHead(&table);
    EXPECT_FALSE(BtSendTableFind(&table, 5)) << "answered already";
    EXPECT_EQ(57u, table.u32Count) << "a miss drops the oldest";
    EXPECT_EQ(7, table.astEntry[0].au8Addr[5]);
}

}  // namespace
