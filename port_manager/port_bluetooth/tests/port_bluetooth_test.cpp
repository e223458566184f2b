/*
 * The Bluetooth port task on the board's pseudo-terminal ttyS1, against a
 * scripted Bluetooth module (devsim::ScriptedLine): registration, the raw command
 * that teaches the unit its own address, messages of peers delivered and
 * answered in segments, peers admitted and blocked for their time, an
 * answer for no waiting peer, and receptions that stop half-way cleared by
 * the receive timer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "devsim_line.h"
#include "drv_uart.h"
#include "messages.h"
#include "msg_manager.h"
#include "port_bluetooth.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u16 kApp = 34;
constexpr u16 kPort = 40;
const Bytes kOwnAddr = {0x00, 0x1A, 0x7D, 0xDA, 0x71, 0x13};

std::string Hex(const Bytes &b)
{
    std::string out;
    char sz[3];
    for (u8 u : b) {
        snprintf(sz, sizeof(sz), "%02x", u);
        out += sz;
    }
    return out;
}

Bytes Message(size_t n, u8 u8Seed)
{
    Bytes m(n);
    for (size_t i = 0; i < n; ++i) {
        m[i] = static_cast<u8>(i * 3 + u8Seed);
    }
    return m;
}

void CollectFrame(void *pCtx, const u8 *pu8, u16 u16Len) { static_cast<std::vector<Bytes> *>(pCtx)->emplace_back(pu8, pu8 + u16Len); }

std::vector<Bytes> Frames(const Bytes &peer, const Bytes &to, const Bytes &m)
{
    std::vector<Bytes> frames;
    BtSendMessage(peer.data(), to.data(), m.data(), static_cast<u16>(m.size()), CollectFrame, &frames);
    return frames;
}

const DrvUartPara kLine = {115200, 0, 0, DRV_UART_PARITY_NONE};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC02, 45, 0, &kLine, nullptr},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_BLUETOOTH, 0xCC01, kPort, 0, &kLine, nullptr},
};

struct Msg {
    u16 u16Type = 0;
    u16 u16Src = 0;
    u16 u16Seq = 0;
    Bytes payload;
};

class BtPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Peer = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("BTAPP", &u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kApp, u32Peer, 0x1, 64));
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortBtInit(kTable, 2, &u8Cursor));
        EXPECT_EQ(26, u8Cursor);
        s_pPeer = new devsim::ScriptedLine("ttyS1");
        ASSERT_TRUE(s_pPeer->Open());
    }
    static void TearDownTestSuite()
    {
        delete s_pPeer;
        s_pPeer = nullptr;
        DRV_UartResetForTest();
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    /* Every case starts with the unit knowing its own address. */
    void SetUp() override
    {
        Drain();
        Ask("flush");
        Post(IVRA_MSG_PORT_BT_610, {1, 4, 'A', 'T', '+', 'B'}, 9);
        ASSERT_EQ(Hex({'A', 'T', '+', 'B'}), Ask("r 4 10"));
        Bytes answer{'A', 'T', '+', 'B'};
        answer.insert(answer.end(), kOwnAddr.begin(), kOwnAddr.end());
        answer.insert(answer.end(), {'O', 'K', '#'});
        ASSERT_EQ("ok", Ask("w " + Hex(answer)));
        Msg m = Next();
        ASSERT_EQ(IVRA_MSG_PORT_BT_610, m.u16Type);
        EXPECT_EQ(9, m.u16Seq);
        Bytes want{1, 0, static_cast<u8>(answer.size())};
        want.insert(want.end(), answer.begin(), answer.end());
        want.resize(answer.size() + 4, 0);
        EXPECT_EQ(Hex(want), Hex(m.payload));
    }

    static std::string Ask(const std::string &line) { return s_pPeer->Run(line); }
    static void Post(u16 u16Type, const Bytes &payload, u16 u16Seq = 0)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kApp, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(kPort, pstMsg, 1));
    }
    static Msg Next(int iMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (std::chrono::steady_clock::now() < deadline) {
            MsgHead *pstMsg = nullptr;
            if (IVRA_MsgRecv(kApp, &pstMsg, 1) == 0) {
                Msg m{pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence,
                      Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
                IVRA_MsgFree(pstMsg);
                return m;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    }
    static void Drain()
    {
        while (Next(20).u16Type != 0) {
        }
    }
    /* The peer's message on the line; the message the port hands on. */
    static Msg FromPeer(const Bytes &peer, const Bytes &m, int iMs = 3000)
    {
        for (const Bytes &f : Frames(peer, kOwnAddr, m)) {
            EXPECT_EQ("ok", Ask("w " + Hex(f)));
        }
        return Next(iMs);
    }
    static Bytes Delivered(u8 u8Byte, const Bytes &m)
    {
        Bytes want{u8Byte, static_cast<u8>(m.size())};
        want.insert(want.end(), m.begin(), m.end());
        want.resize(m.size() + 4, 0);
        return want;
    }
    static void MoveBoardClock(u32 u32Seconds)
    {
        SysTime stNow{};
        ASSERT_EQ(0u, QTA_SystimeGet(&stNow));
        u32 u32High = 0;
        u32 u32Low = 0;
        ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stNow, &u32High, &u32Low));
        SysTime stLater{};
        QTA_SystimeSec2Time(u32Low + u32Seconds, &stLater);
        ASSERT_EQ(0u, QTA_SystimeSet(&stLater));
    }

    static std::string s_strRoot;
    static devsim::ScriptedLine *s_pPeer;
};

std::string BtPortTest::s_strRoot;
devsim::ScriptedLine *BtPortTest::s_pPeer = nullptr;

TEST(BtPortInit, ArgumentsAndTablesWithoutARow)
{
    u8 u8Cursor = 27;
    EXPECT_EQ(IVRA_ERR_PORT_PARAM, IVRA_PortBtInit(nullptr, 1, &u8Cursor));
    EXPECT_EQ(IVRA_ERR_PORT_PARAM, IVRA_PortBtInit(kTable, 0, &u8Cursor));
    EXPECT_EQ(IVRA_ERR_PORT_PARAM, IVRA_PortBtInit(kTable, 2, nullptr));
    EXPECT_EQ(0u, IVRA_PortBtInit(kTable, 1, &u8Cursor)) << "the first row is not a Bluetooth row";
    EXPECT_EQ(27, u8Cursor);
}

TEST_F(BtPortTest, RegistrationAnsweredAtOnce)
{
    Post(IVRA_MSG_PORT_REG, {7, 8}, 3);
    Msg m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_REG, m.u16Type);
    EXPECT_EQ(kPort, m.u16Src);
    EXPECT_EQ(3, m.u16Seq);
    EXPECT_EQ((Bytes{0}), m.payload);
}

TEST_F(BtPortTest, PeerMessageDeliveredAndAnsweredInSegments)
{
    const Bytes peer{0xA4, 0x50, 0x46, 0x00, 0x00, 0x01};
    const Bytes m = Message(200, 1);
    Msg in = FromPeer(peer, m);
    ASSERT_EQ(IVRA_MSG_PORT_BT_611, in.u16Type) << "a peer nothing is known of";
    EXPECT_EQ(Hex(Delivered(0, m)), Hex(in.payload));
    /* the answer goes to that peer, cut in segments of 94, 94 and 12 with the CRC */
    const Bytes answer = Message(200, 9);
    Bytes req{static_cast<u8>(answer.size())};
    req.insert(req.end(), answer.begin(), answer.end());
    Post(IVRA_MSG_PORT_RECV, req, in.u16Seq);
    std::string got = Ask("r 256 3");
    Bytes want;
    for (const Bytes &f : Frames(kOwnAddr, peer, answer)) {
        want.insert(want.end(), f.begin(), f.end());
    }
    EXPECT_EQ(Hex(want), got);
    /* a frame for another unit is not taken */
    const Bytes other{0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    for (const Bytes &f : Frames(peer, other, Message(10, 3))) {
        ASSERT_EQ("ok", Ask("w " + Hex(f)));
    }
    EXPECT_EQ(0, Next(500).u16Type);
}

TEST_F(BtPortTest, AnswerForNoWaitingPeerSendsNothing)
{
    const Bytes peer{0xA4, 0x50, 0x46, 0x00, 0x00, 0x02};
    Msg in = FromPeer(peer, Message(5, 2));
    ASSERT_EQ(IVRA_MSG_PORT_BT_611, in.u16Type);
    Post(IVRA_MSG_PORT_RECV, {3, 1, 2, 3}, static_cast<u16>(in.u16Seq + 1000));
    EXPECT_EQ("-", Ask("r 1 0.5"));
    /* the miss dropped the waiting peer: its own answer now finds nothing either */
    Post(IVRA_MSG_PORT_RECV, {3, 1, 2, 3}, in.u16Seq);
    EXPECT_EQ("-", Ask("r 1 0.5"));
}

TEST_F(BtPortTest, PeersAdmittedAndBlockedForTheirTime)
{
    const Bytes peer{0xA4, 0x50, 0x46, 0x00, 0x00, 0x03};
    const Bytes m = Message(12, 4);
    Msg in = FromPeer(peer, m);
    ASSERT_EQ(IVRA_MSG_PORT_BT_611, in.u16Type);
    /* admitted with the value 5: the decision goes to the peer as well */
    Post(IVRA_MSG_PORT_BT_611, {0, 5, 0}, in.u16Seq);
    Bytes want;
    for (const Bytes &f : Frames(kOwnAddr, peer, {0, 5, 0})) {
        want.insert(want.end(), f.begin(), f.end());
    }
    EXPECT_EQ(Hex(want), Ask("r " + std::to_string(want.size()) + " 2"));
    in = FromPeer(peer, m);
    EXPECT_EQ(IVRA_MSG_PORT_RECV, in.u16Type);
    EXPECT_EQ(Hex(Delivered(5, m)), Hex(in.payload));
    /* blocked: dropped for 120 s, then taken again */
    Post(IVRA_MSG_PORT_BT_611, {2, 0, 0}, in.u16Seq);
    EXPECT_EQ(Hex(want).size(), Ask("r " + std::to_string(want.size()) + " 2").size());
    EXPECT_EQ(0, FromPeer(peer, m, 600).u16Type) << "blocked just now";
    MoveBoardClock(60);
    EXPECT_EQ(0, FromPeer(peer, m, 600).u16Type) << "blocked 60 s ago";
    MoveBoardClock(70);
    in = FromPeer(peer, m);
    EXPECT_EQ(IVRA_MSG_PORT_BT_611, in.u16Type) << "blocked 130 s ago";
    EXPECT_EQ(Hex(Delivered(0, m)), Hex(in.payload));
}

TEST_F(BtPortTest, ReceptionStoppingHalfWayIsCleared)
{
    const Bytes peer{0xA4, 0x50, 0x46, 0x00, 0x00, 0x04};
    /* the first segment of a long message, then nothing */
    std::vector<Bytes> frames = Frames(peer, kOwnAddr, Message(150, 5));
    ASSERT_EQ("ok", Ask("w " + Hex(frames[0])));
    /* half a frame, then nothing */
    ASSERT_EQ("ok", Ask("w " + Hex(Bytes(frames[0].begin(), frames[0].begin() + 30))));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const Bytes m = Message(10, 6);
    Msg in = FromPeer(peer, m);
    EXPECT_EQ(IVRA_MSG_PORT_BT_611, in.u16Type);
    EXPECT_EQ(Hex(Delivered(0, m)), Hex(in.payload)) << "nothing of before is joined to it";
    /* a raw command whose answer never ends leaves direct mode too */
    Post(IVRA_MSG_PORT_BT_610, {0, 2, 'A', 'T'}, 11);
    EXPECT_EQ(Hex({'A', 'T'}), Ask("r 2 2"));
    ASSERT_EQ("ok", Ask("w 4f4b"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    in = FromPeer(peer, m);
    EXPECT_EQ(IVRA_MSG_PORT_BT_611, in.u16Type) << "frames are taken again";
}

}  // namespace
