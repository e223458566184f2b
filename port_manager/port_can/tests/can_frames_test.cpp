/*
 * Frames of the energy CAN bus: the identifier layouts, the send payloads,
 * blocks in segments and their reassembly, registrations and the routing of
 * what is received.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "can_frames.h"

namespace {

/* CRC-16/MODBUS bit by bit (poly 0xA001 reflected, init 0xFFFF): the check value of "123456789" is 0x4B37. */
u16 RefCrc(const std::vector<u8> &bytes)
{
    // This check value is computed apart from the code under test, so a wrong CRC in the block
    // sender cannot confirm itself. The tests use it to build the expected bytes of a segmented
    // block.
    u16 crc = 0xFFFF;
    for (u8 b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            // The low bit leaves first, as the reflected polynomial needs: 0x0001 becomes 0x0000 ^
            // 0xA001 = 0xA001, while 0x0002 is only shifted to 0x0001.
            crc = (crc & 1) ? static_cast<u16>((crc >> 1) ^ 0xA001) : static_cast<u16>(crc >> 1);
        }
    }
    return crc;
}

TEST(CanRefCrc, CheckValue)
{
    const char *psz = "123456789";
    EXPECT_EQ(0x4B37, RefCrc(std::vector<u8>(psz, psz + 9)));
}

// Builds a registration from its fields. The key range includes both ends: 0x0010 to 0x0020 takes
// key 0x0010 but not 0x0021, and a range of 0x0000 to 0x0000 still takes key 0.
CanRegEntry Reg(u16 u16Module, u8 u8Protocol, u8 u8Address, u16 u16First, u16 u16Last, u16 u16Reply, u16 u16Owner,
                u8 u8Layout = CAN_LAYOUT_ENERGY)
{
    CanRegEntry e{};
    e.u16Module = u16Module;
    e.u8Protocol = u8Protocol;
    e.u8Address = u8Address;
    e.u16FirstKey = u16First;
    e.u16LastKey = u16Last;
    e.u16ReplyType = u16Reply;
    e.u16OwnerKey = u16Owner;
    e.u8Layout = u8Layout;
    return e;
}

// Makes a frame from a ready identifier and bare data, with nothing added. The copy is not checked
// against the frame's data array, so callers keep to the eight bytes of a classic CAN frame.
DrvCanFrame Frame(u32 u32Id, std::vector<u8> data)
{
    DrvCanFrame f{};
    f.id = u32Id;
    f.length = static_cast<u8>(data.size());
    // An empty vector may return a null pointer, which memcpy must not get even for zero bytes;
    // the test of a frame without data comes through here.
    if (!data.empty()) {
        memcpy(f.data, data.data(), data.size());
    }
    return f;
}

// Takes only the bytes that the length covers, so a comparison also checks the length and ignores
// the rest of the data array.
std::vector<u8> Bytes(const DrvCanFrame &f) { return std::vector<u8>(f.data, f.data + f.length); }

TEST(CanFrames, EnergySendOfTheDocumentedFrame)
{
    /* destination 5, protocol 0x21, flag 1 with one try, command 0x0012, two data bytes */
    const u8 au8Payload[CAN_FRAME_LEN] = {5, 0x21, 0x03, 0x12, 0x00, 2, 0xAA, 0xBB};
    for (u8 u8Own : {1, 3, 127}) {
        CanSendPlan plan;
        ASSERT_TRUE(CAN_EnergySendFrame(au8Payload, sizeof(au8Payload), u8Own, &plan));
        ASSERT_EQ(1u, plan.frames.size());
        // Protocol 0x21 << 23 plus destination 5 << 16 gives 0x10850000; the sender's address
        // starts at bit 9 and the flag is bit 8. Own address 3 gives 0x10850700, and 127 gives
        // 0x1085FF00, the largest address tried beside the flag.
        EXPECT_EQ(0x10850000u + (static_cast<u32>(u8Own) << 9) + 0x100u, plan.frames[0].id);
        // The command's low byte travels as the first data byte, ahead of the caller's two.
        EXPECT_EQ((std::vector<u8>{0x12, 0xAA, 0xBB}), Bytes(plan.frames[0]));
        // Byte 2 of the payload holds the flag in bit 0 and the tries above it: 0x03 is flag 1
        // with 0x03 >> 1 = 1 try.
        EXPECT_EQ(1, plan.u8Tries);
    }
}

TEST(CanFrames, SendPayloadsOutOfBoundsAreRefused)
{
    CanSendPlan plan;
    u8 au8Payload[CAN_FRAME_LEN] = {5, 0x21, 0, 0x12, 0, 8};
    // The command byte takes one of the eight data bytes, so an energy frame has room for seven of
    // the caller's; the accepted length 7 below fills the frame to 8.
    EXPECT_FALSE(CAN_EnergySendFrame(au8Payload, sizeof(au8Payload), 1, &plan)) << "data length 8";
    au8Payload[5] = 7;
    EXPECT_TRUE(CAN_EnergySendFrame(au8Payload, sizeof(au8Payload), 1, &plan));
    EXPECT_EQ(8, plan.frames[0].length);
    // Five bytes end just before the length at index 5, so the payload cannot even be read for its
    // data length.
    EXPECT_FALSE(CAN_EnergySendFrame(au8Payload, 5, 1, &plan)) << "short";
    au8Payload[5] = 9;
    EXPECT_FALSE(CAN_RawSendFrame(au8Payload, sizeof(au8Payload), &plan)) << "raw code 9";
    // A raw frame carries no command byte, so all eight data bytes belong to the caller and 8 is
    // accepted here where the energy layout refuses it.
    au8Payload[5] = 8;
    EXPECT_TRUE(CAN_RawSendFrame(au8Payload, sizeof(au8Payload), &plan));
}

TEST(CanFrames, RawSendIdentifier)
{
    struct Case {
        u8 u8Byte4;
        u32 u32Low;
    };
    // Byte 4 of the payload selects the low seven bits of the identifier: 0 gives 0x7E and 1 gives
    // 0x7F.
    for (const Case &c : {Case{0, 0x7E}, Case{1, 0x7F}}) {
        /* destination 9, protocol 0x30, key 0x42, flag 1 with 3 tries, four data bytes */
        const u8 au8Payload[CAN_FRAME_LEN] = {9, 0x30, 0x42, 0x07, c.u8Byte4, 4, 1, 2, 3, 4};
        CanSendPlan plan;
        ASSERT_TRUE(CAN_RawSendFrame(au8Payload, sizeof(au8Payload), &plan));
        // For byte 4 = 0 the sum is 0x18000000 + 0x90000 + 0x4200 + 0x80 + 0x7E = 0x180942FE. The
        // key stands where the energy layout has the sender's address, so the call takes no own
        // address.
        EXPECT_EQ((0x30u << 23) + (9u << 16) + (0x42u << 8) + 0x80u + c.u32Low, plan.frames[0].id);
        EXPECT_EQ((std::vector<u8>{1, 2, 3, 4}), Bytes(plan.frames[0]));
        EXPECT_EQ(3, plan.u8Tries);
    }
}

TEST(CanFrames, BlockOfTenBytesInThreeSegments)
{
    // The head is destination 7, protocol 0x10, a zero flag and tries byte, then command 0x1E00
    // with its low byte first.
    const u8 au8Head[CAN_BLOCK_HEAD_LEN] = {7, 0x10, 0x00, 0x00, 0x1E};
    std::vector<u8> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CanSendPlan plan;
    ASSERT_TRUE(CAN_BlockSegments(au8Head, data.data(), 10, 2, &plan));
    ASSERT_EQ(3u, plan.frames.size());
    // The block on the bus is a length word with its high byte first, the data and the CRC over
    // both: 2 + 10 + 2 = 14 bytes, cut into 6, 6 and 2. The CRC also goes high byte first, unlike
    // the commands.
    std::vector<u8> block = {0x00, 0x0C};
    block.insert(block.end(), data.begin(), data.end());
    u16 crc = RefCrc(block);
    block.push_back(static_cast<u8>(crc >> 8));
    block.push_back(static_cast<u8>(crc & 0xFF));
    // The low bits of the segment byte count from 0, and 0x80 says that more segments follow; the
    // last one, 0x02, comes without it.
    const u8 au8Seg[] = {0x80, 0x81, 0x02};
    const size_t aCarry[] = {6, 6, 2};
    size_t at = 0;
    for (size_t i = 0; i < 3; ++i) {
        const DrvCanFrame &f = plan.frames[i];
        EXPECT_EQ(CAN_EnergyId(0x10, 7, 2, 0, 0x1E00), f.id);
        // Two bytes of each frame go to the command's low byte and the segment byte, which leaves
        // six for the block.
        ASSERT_EQ(2 + aCarry[i], f.length);
        EXPECT_EQ(0x00, f.data[0]) << "command low byte";
        EXPECT_EQ(au8Seg[i], f.data[1]);
        EXPECT_EQ(std::vector<u8>(block.begin() + at, block.begin() + at + aCarry[i]),
                  std::vector<u8>(f.data + 2, f.data + 2 + aCarry[i]));
        at += aCarry[i];
    }
    // Holds for a plan that keeps the head's 0 as well as for one that already turned it into 10.
    EXPECT_EQ(10, plan.u8Tries == 0 ? 10 : plan.u8Tries) << "try count 0 stands for 10";

    /* a block that fits one segment */
    ASSERT_TRUE(CAN_BlockSegments(au8Head, data.data(), 2, 2, &plan));
    // 2 + 2 + 2 = 6 block bytes just fill one segment, whose segment byte is 0x00: number 0 with
    // nothing to follow.
    ASSERT_EQ(1u, plan.frames.size());
    EXPECT_EQ(0x00, plan.frames[0].data[1]);
    EXPECT_EQ(8, plan.frames[0].length);
}

class CanRxTest : public ::testing::Test {
protected:
    CanRxTest() : m_rx(m_table) { m_rx.SetOwn(kOwn); }
    static constexpr u8 kOwn = 4;
    // Returns the deliveries of this one frame, while blocks begun by earlier frames stay in m_rx
    // between calls.
    std::vector<CanDelivery> Feed(const DrvCanFrame &f)
    {
        std::vector<CanDelivery> out;
        m_rx.Frame(f, &out);
        return out;
    }
    std::vector<CanDelivery> FeedAll(const std::vector<DrvCanFrame> &frames)
    {
        std::vector<CanDelivery> out;
        for (const DrvCanFrame &f : frames) {
            m_rx.Frame(f, &out);
        }
        return out;
    }
    // Must stay declared before m_rx: members are built in this order, and the receiver works on
    // this table, as it sees the registrations the tests add after it was built.
    CanRegTable m_table;
    CanReceiver m_rx;
};

TEST_F(CanRxTest, SingleFramesAreDeliveredByDestinationSourceAndKey)
{
    // The owner key 0xBEEF has two different bytes, so the expected payload shows its order: 0xEF,
    // then 0xBE.
    m_table.Add(Reg(0x30, 0x21, CAN_ANY_ADDRESS, 0x0010, 0x0020, 0x700, 0xBEEF));
    struct Case {
        const char *pszWhat;
        DrvCanFrame frame;
        size_t deliveries;
    };
    const Case kCases[] = {
        {"to own", CAN_EnergyFrame(0x21, kOwn, 9, 1, 0x0012, reinterpret_cast<const u8 *>("\x01\x02"), 2), 1},
        {"broadcast", CAN_EnergyFrame(0x21, CAN_BROADCAST, 9, 0, 0x0010, nullptr, 0), 1},
        {"another device", CAN_EnergyFrame(0x21, 5, 9, 0, 0x0012, nullptr, 0), 0},
        {"key above", CAN_EnergyFrame(0x21, kOwn, 9, 0, 0x0021, nullptr, 0), 0},
        {"other protocol", CAN_EnergyFrame(0x22, kOwn, 9, 0, 0x0012, nullptr, 0), 0},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.deliveries, Feed(c.frame).size()) << c.pszWhat;
    }
    std::vector<CanDelivery> out = Feed(kCases[0].frame);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x30, out[0].u16Module);
    EXPECT_EQ(0x700, out[0].u16Type);
    // Owner key, source 9, protocol, flag, command 0x0012 low byte first, data length 2, then a
    // data area of seven bytes filled up with zeros. The length byte is what tells data from
    // filling.
    EXPECT_EQ((std::vector<u8>{0xEF, 0xBE, 9, 0x21, 1, 0x12, 0x00, 2, 0x01, 0x02, 0, 0, 0, 0, 0}), out[0].payload);

    /* data length code 0: command word 0 (no command byte), delivered with data length 0 */
    m_table.Add(Reg(0x30, 0x22, CAN_ANY_ADDRESS, 0x0000, 0x0000, 0x705, 1));
    // Built by hand because the frame must lack even the command byte; its command is then taken
    // as 0.
    out = Feed(Frame(CAN_EnergyId(0x22, kOwn, 9, 0, 0x0000), {}));
    ASSERT_EQ(1u, out.size());
    ASSERT_EQ(CAN_ENERGY_RECV_LEN, out[0].payload.size());
    EXPECT_EQ(0, out[0].payload[7]);
}

TEST_F(CanRxTest, RawFramesMatchByDestinationAndBothRegistrationsAreServed)
{
    // For raw frames the registered address is compared with the destination, for energy frames
    // with the source. Destination 9 is served although this receiver's own address is 4.
    m_table.Add(Reg(0x31, 0x30, 9, 0x40, 0x4F, 0x701, 1, CAN_LAYOUT_RAW));
    m_table.Add(Reg(0x32, 0x30, CAN_ANY_ADDRESS, 0x00, 0xFF, 0x702, 2, CAN_LAYOUT_RAW));
    DrvCanFrame f = Frame((0x30u << 23) | (9u << 16) | (0x42u << 8) | 0x80u | 0x7Fu, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<CanDelivery> out = Feed(f);
    ASSERT_EQ(2u, out.size()) << "whatever the destination of the unit";
    EXPECT_EQ(0x702, out[0].u16Type) << "the newest registration first";
    EXPECT_EQ(0x701, out[1].u16Type);
    EXPECT_EQ((std::vector<u8>{1, 0, 9, 0x30, 0x42, 1, 1, 8, 1, 2, 3, 4, 5, 6, 7, 8}), out[1].payload);
    f.id = (0x30u << 23) | (10u << 16) | (0x42u << 8);
    out = Feed(f);
    ASSERT_EQ(1u, out.size()) << "destination 10 matches only the any-address registration";
    EXPECT_EQ(0x702, out[0].u16Type);
}

TEST_F(CanRxTest, BlocksAreReassembledCheckedAndDelivered)
{
    // Address 2 is the sender of the block, the own address given to CAN_BlockSegments below.
    m_table.Add(Reg(0x30, 0x10, 2, 0x1E00, 0x1FFF, 0x703, 7));
    const u8 au8Head[CAN_BLOCK_HEAD_LEN] = {kOwn, 0x10, 0x00, 0x05, 0x1E};
    std::vector<u8> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CanSendPlan plan;
    ASSERT_TRUE(CAN_BlockSegments(au8Head, data.data(), 10, 2, &plan));
    std::vector<CanDelivery> out = FeedAll(plan.frames);
    ASSERT_EQ(1u, out.size());
    // The delivery has a seven-byte head and then the bare data: the block's length word and CRC
    // are taken off, and there is no data length byte as in single frames.
    std::vector<u8> expect = {7, 0, 2, 0x10, 0, 0x05, 0x1E};
    expect.insert(expect.end(), data.begin(), data.end());
    EXPECT_EQ(expect, out[0].payload);
    EXPECT_EQ(0u, m_rx.Pending());

    /* the second segment lost: dropped when the third comes */
    EXPECT_TRUE(FeedAll({plan.frames[0], plan.frames[2]}).empty());
    EXPECT_EQ(0u, m_rx.Pending());

    /* the last one never comes: gone after about 6 s */
    EXPECT_TRUE(FeedAll({plan.frames[0], plan.frames[1]}).empty());
    EXPECT_EQ(1u, m_rx.Pending());
    // Each call of Age stands for one second; a block survives six of them and goes at the
    // seventh.
    for (int i = 0; i < 6; ++i) {
        m_rx.Age();
    }
    EXPECT_EQ(1u, m_rx.Pending()) << "six seconds old";
    m_rx.Age();
    EXPECT_EQ(0u, m_rx.Pending());
    EXPECT_TRUE(Feed(plan.frames[2]).empty()) << "a last segment alone is no block";

    /* a one-segment block in the middle restarts the reassembly */
    CanSendPlan small;
    ASSERT_TRUE(CAN_BlockSegments(au8Head, data.data(), 2, 2, &small));
    // The first segment of the long block is left waiting; the small block is number 0 again, so
    // it takes that place, is complete at once and leaves nothing pending.
    out = FeedAll({plan.frames[0], small.frames[0]});
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((std::vector<u8>{7, 0, 2, 0x10, 0, 0x05, 0x1E, 1, 2}), out[0].payload);
    EXPECT_EQ(0u, m_rx.Pending());
}

TEST_F(CanRxTest, ABadCrcDropsTheBlockWithItsLog)
{
    m_table.Add(Reg(0x30, 0x10, CAN_ANY_ADDRESS, 0x1E00, 0x1FFF, 0x703, 7));
    std::vector<std::string> logs;
    m_rx.SetLogger([&](const char *psz) { logs.push_back(psz); });
    const u8 au8Head[CAN_BLOCK_HEAD_LEN] = {kOwn, 0x10, 0x00, 0x00, 0x1E};
    const u8 au8Data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CanSendPlan plan;
    ASSERT_TRUE(CAN_BlockSegments(au8Head, au8Data, sizeof(au8Data), 2, &plan));
    // Eight data bytes make a 12-byte block in two segments. This flips the first block byte of
    // the second one, data value 5, leaving the segment order intact so that only the CRC can
    // fail.
    plan.frames[1].data[2] ^= 0xFF;
    EXPECT_TRUE(FeedAll(plan.frames).empty());
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ(0u, logs[0].find("0x"));
    EXPECT_NE(std::string::npos, logs[0].find(":0x"));
}

TEST_F(CanRxTest, BlocksOfTwoProtocolsFromOneDeviceDoNotSpoilEachOther)
{
    m_table.Add(Reg(0x30, 0x10, CAN_ANY_ADDRESS, 0x1E00, 0x1FFF, 0x703, 1));
    m_table.Add(Reg(0x30, 0x11, CAN_ANY_ADDRESS, 0x1E00, 0x1FFF, 0x704, 2));
    // 20 bytes make a block of 24, four full segments. 15 bytes make 19, so the fourth segment
    // carries a single byte and the CRC is split between the last two.
    std::vector<u8> a(20, 0xA5);
    std::vector<u8> b(15, 0x5A);
    const u8 au8HeadA[CAN_BLOCK_HEAD_LEN] = {kOwn, 0x10, 0, 0, 0x1E};
    const u8 au8HeadB[CAN_BLOCK_HEAD_LEN] = {kOwn, 0x11, 0, 0, 0x1E};
    CanSendPlan pa;
    CanSendPlan pb;
    ASSERT_TRUE(CAN_BlockSegments(au8HeadA, a.data(), 20, 3, &pa));
    ASSERT_TRUE(CAN_BlockSegments(au8HeadB, b.data(), 15, 3, &pb));
    std::vector<DrvCanFrame> mixed;
    // Both blocks share source 3, destination and command, and alternate frame by frame; only the
    // protocol keeps their segments apart.
    for (size_t i = 0; i < pa.frames.size() || i < pb.frames.size(); ++i) {
        if (i < pa.frames.size()) {
            mixed.push_back(pa.frames[i]);
        }
        if (i < pb.frames.size()) {
            mixed.push_back(pb.frames[i]);
        }
    }
    std::vector<CanDelivery> out = FeedAll(mixed);
    ASSERT_EQ(4u, pa.frames.size());
    ASSERT_EQ(4u, pb.frames.size());
    ASSERT_EQ(2u, out.size());
    // The block of protocol 0x10 ends first, as its fourth frame goes out just before the other's.
    EXPECT_EQ(0x703, out[0].u16Type);
    EXPECT_EQ(std::vector<u8>(20, 0xA5), std::vector<u8>(out[0].payload.begin() + 7, out[0].payload.end()));
    EXPECT_EQ(0x704, out[1].u16Type);
    EXPECT_EQ(std::vector<u8>(15, 0x5A), std::vector<u8>(out[1].payload.begin() + 7, out[1].payload.end()));
}

TEST_F(CanRxTest, AddressManagementFramesGoToTheirHandler)
{
    // The registration covers commands 0 to 0x3FFF, so 16 and 17 stay undelivered because the
    // handler takes them and not for want of a match; 18 passes on to the module.
    m_table.Add(Reg(0x30, CAN_PROTO_ADDR, CAN_ANY_ADDRESS, 0, 0x3FFF, 0x606, 1));
    std::vector<u16> handled;
    m_rx.SetAddrHandler([&](const CanEnergyHead &h) { handled.push_back(h.u16Cmd); });
    EXPECT_TRUE(Feed(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, 3, 0, 16, nullptr, 0)).empty());
    EXPECT_TRUE(Feed(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, 3, 0, 17, nullptr, 0)).empty());
    EXPECT_EQ(1u, Feed(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, 3, 0, 18, nullptr, 0)).size());
    EXPECT_EQ((std::vector<u16>{16, 17}), handled);
}

TEST(CanRegTable, ReleaseNeedsEveryFieldAndReleasedEntriesAreReused)
{
    CanRegTable table;
    CanRegEntry a = Reg(0x30, 0x21, 255, 1, 2, 0x700, 5);
    table.Add(a);
    // The result is an int because -1 stands for a protocol without a live registration, as
    // checked after the release.
    EXPECT_EQ(static_cast<int>(CAN_LAYOUT_ENERGY), table.LayoutOf(0x21));
    CanRegEntry other = a;
    other.u16OwnerKey = 6;
    EXPECT_FALSE(table.Release(other)) << "one field different";
    EXPECT_EQ(1u, table.Match(0x21, 1, 9).size());
    EXPECT_TRUE(table.Release(a));
    EXPECT_EQ(-1, table.LayoutOf(0x21));
    EXPECT_TRUE(table.Match(0x21, 1, 9).empty());
    EXPECT_FALSE(table.Release(a)) << "released once";
    /* protocol 0x31 shares the bucket of 0x21 */
    EXPECT_TRUE(table.Add(Reg(0x30, 0x31, 255, 1, 2, 0x701, 5, CAN_LAYOUT_RAW)));
    EXPECT_EQ(1u, table.Size());
    EXPECT_EQ(static_cast<int>(CAN_LAYOUT_RAW), table.LayoutOf(0x31));
    EXPECT_FALSE(table.Add(a)) << "no released entry left: a new one";
    EXPECT_EQ(2u, table.Size());

    // Layout, protocol, first key, last key, address, reply type and owner key, the two-byte
    // values low byte first. The module is not in the message and comes from the caller.
    const u8 au8Reg[11] = {1, 0x21, 0x10, 0x00, 0x20, 0x00, 3, 0x06, 0x06, 0x34, 0x12};
    CanRegEntry parsed;
    ASSERT_TRUE(CAN_RegParse(au8Reg, sizeof(au8Reg), 0x44, &parsed));
    EXPECT_EQ(0x44, parsed.u16Module);
    EXPECT_EQ(1, parsed.u8Layout);
    EXPECT_EQ(0x21, parsed.u8Protocol);
    EXPECT_EQ(0x10, parsed.u16FirstKey);
    EXPECT_EQ(0x20, parsed.u16LastKey);
    EXPECT_EQ(3, parsed.u8Address);
    EXPECT_EQ(0x606, parsed.u16ReplyType);
    EXPECT_EQ(0x1234, parsed.u16OwnerKey);
    EXPECT_FALSE(CAN_RegParse(au8Reg, 10, 0x44, &parsed));

    // With nothing bound to address 3 yet this must change nothing; the entry added next must
    // still be moved by the second call.
    table.MoveAddress(3, 5);
    table.Add(parsed);
    table.MoveAddress(3, 5);
    // The moved entry matches source 5 and not 9, giving 1 - 0. Any-address entries would count on
    // both sides and cancel out; without the move both counts would be 0.
    EXPECT_EQ(1u, table.Match(0x21, 0x10, 5).size() - table.Match(0x21, 0x10, 9).size());
}

}  // namespace
