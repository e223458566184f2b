/*
 * BAY over the real YDN port on the board's pseudo-terminal ttyS1, against
 * a scripted YDN master (devsim::ScriptedLine): the adapter registers its commands
 * 0xEFED..0xEFEF with the YDN port, each poll 0xEFEE is answered with
 * RTN 0xED while nothing waits and with one piece (RTN 0xEE) of a waiting
 * frame, and a data command carries a piece to the plug-in.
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
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_binadapter.h"
#include "port_modbus_rtu.h"
#include "port_ydn.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u16 kPlugin = 28;
constexpr u16 kYdn = 15;
constexpr u16 kBay = 47;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

std::string Hex(const std::string &s)
{
    std::string out;
    char sz[4];
    for (unsigned char c : s) {
        snprintf(sz, sizeof(sz), "%02x", c);
        out += sz;
    }
    return out;
}

std::string Upper(const Bytes &b)
{
    std::string out;
    char sz[3];
    for (u8 u : b) {
        snprintf(sz, sizeof(sz), "%02X", u);
        out += sz;
    }
    return out;
}

/* A YD/T 1363.3 frame: VER 21, ADR 01, CID1 EF, the CID2 (or RTN) and the INFO bytes as hex. */
std::string YdnFrame(u8 u8Ver, u8 u8Cid2, const Bytes &info)
{
    std::string infoChars = Upper(info);
    unsigned uLenId = static_cast<unsigned>(infoChars.size());
    unsigned uSum = (uLenId & 0xF) + (uLenId >> 4 & 0xF) + (uLenId >> 8 & 0xF);
    unsigned uLength = ((~uSum + 1) & 0xF) << 12 | uLenId;
    char szHead[16];
    snprintf(szHead, sizeof(szHead), "%02X01EF%02X%04X", u8Ver, u8Cid2, uLength);
    std::string body = std::string(szHead) + infoChars;
    unsigned uChk = 0;
    for (char c : body) {
        uChk += static_cast<unsigned char>(c);
    }
    char szChk[8];
    snprintf(szChk, sizeof(szChk), "%04X", (~uChk + 1) & 0xFFFF);
    return "~" + body + szChk + "\r";
}

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const YdnPortPara kYdnPara = {1, 1};
const BinAdpYdnPara kBayPara = {kYdn};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, 0xCC01, kYdn, 0, &kLine, &kYdnPara},
    {IVRA_PORT_LINK_ADAPTER, IVRA_PORT_PROTO_BIN_ADP_YDN, 0, kBay, 0, &kBayPara, nullptr},
};

class BayOverYdn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("BAYPLUG", &u32Task, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPlugin, u32Task, 0x1, 64));
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortYdnInit(kTable, 2, &u8Cursor));
        ASSERT_EQ(0u, IVRA_PortYdnAdpInit(kTable, 2, &u8Cursor));
        s_pPeer = new devsim::ScriptedLine("ttyS1");
        ASSERT_TRUE(s_pPeer->Open());
        /* the plug-in registers with BAY, which registers its commands with the YDN port */
        Post(kBay, IVRA_MSG_PORT_REG, {0});
    }
    static void TearDownTestSuite()
    {
        delete s_pPeer;
        s_pPeer = nullptr;
        DRV_UartResetForTest();
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    void SetUp() override
    {
        /* whatever an earlier case left in the ring is polled out */
        for (int i = 0; i < 40 && Poll(0x21).find("EFED") == std::string::npos; ++i) {
        }
        while (Next(20).first != 0) {
        }
    }

    static void Post(u16 u16To, u16 u16Type, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kPlugin, u16Type, 0, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(u16To, pstMsg, 1));
    }
    static std::pair<u16, Bytes> Next(int iMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (std::chrono::steady_clock::now() < deadline) {
            MsgHead *pstMsg = nullptr;
            if (IVRA_MsgRecv(kPlugin, &pstMsg, 1) == 0) {
                std::pair<u16, Bytes> out{pstMsg->u16MsgType,
                                          Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
                IVRA_MsgFree(pstMsg);
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {0, {}};
    }
    static std::string Ask(const std::string &line) { return s_pPeer->Run(line); }
    /* The master's poll; the answer frame as text ("" when none came). */
    static std::string Poll(u8 u8Ver)
    {
        EXPECT_EQ("ok", Ask("w " + Hex(YdnFrame(u8Ver, 0xEE, {}))));
        std::string hex = Ask("r 600 0.6");
        std::string out;
        for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) {
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        size_t end = out.find('\r');
        return end == std::string::npos ? out : out.substr(0, end + 1);
    }

    static std::string s_strRoot;
    static devsim::ScriptedLine *s_pPeer;
};

std::string BayOverYdn::s_strRoot;
devsim::ScriptedLine *BayOverYdn::s_pPeer = nullptr;

TEST_F(BayOverYdn, PollsAnsweredOnePieceAtATime)
{
    EXPECT_EQ(YdnFrame(0x21, 0xED, {}), Poll(0x21)) << "nothing waits: RTN 0xED with the poll's VER";
    /* a frame of the plug-in: L 10 behind a head the adapter rebuilds */
    Bytes frame(16, 0x5A);
    for (u8 i = 0; i < 10; ++i) {
        frame[4 + i] = static_cast<u8>(0x30 + i);
    }
    Post(kBay, IVRA_MSG_PORT_SEND, frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Bytes body(frame.begin() + 4, frame.begin() + 14);
    u16 u16Crc = IVRA_PortCrc16(body.data(), static_cast<u16>(body.size()));
    Bytes piece{0xFF, 0x80, 0x00, 1, 0, 10, 0};
    piece.insert(piece.end(), body.begin(), body.end());
    piece.push_back(static_cast<u8>(u16Crc >> 8));
    piece.push_back(static_cast<u8>(u16Crc));
    std::string answer = Poll(0x22);
    ASSERT_GT(answer.size(), 17u);
    /* the packet id is the adapter's own count: compare the rest */
    std::string want = YdnFrame(0x22, 0xEE, piece);
    EXPECT_EQ(want.substr(0, 17), answer.substr(0, 17));
    EXPECT_EQ(want.substr(19, want.size() - 24), answer.substr(19, answer.size() - 24));
    EXPECT_EQ(YdnFrame(0x22, 0xED, {}), Poll(0x22)) << "the frame went out whole";
}

TEST_F(BayOverYdn, DataCommandCarriesAPieceToThePlugin)
{
    ASSERT_EQ("ok", Ask("w " + Hex(YdnFrame(0x21, 0xED, {0xFF, 0x80, 0x04, 0xAB, 0xCD}))));
    auto m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_RECV, m.first);
    EXPECT_EQ((Bytes{1, 0xAB, 0xCD}), m.second);
    /* two pieces out of order make one packet; the first is a whole piece of 114
     * bytes, 252 characters on the line that come in one burst */
    Bytes first{0xFF, 0x00, 0x05};
    Bytes joined{1};
    for (u8 i = 0; i < 114; ++i) {
        first.push_back(static_cast<u8>(i + 7));
        joined.push_back(static_cast<u8>(i + 7));
    }
    joined.push_back(0x22);
    ASSERT_EQ("ok", Ask("w " + Hex(YdnFrame(0x21, 0xEF, {0xFF, 0x81, 0x05, 0x22}))));
    ASSERT_EQ("ok", Ask("w " + Hex(YdnFrame(0x21, 0xEF, first))));
    m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_RECV, m.first);
    EXPECT_EQ(joined, m.second);
}

}  // namespace
