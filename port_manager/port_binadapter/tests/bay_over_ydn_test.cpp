/*
 * BAY over the real YDN port on the board's pseudo-terminal ttyS1, polled
 * by the YDN master of the device simulator (ydn-master, VER 0x21, ADR 1,
 * CID1 0xEF, poll 0xEE): the adapter registers its commands 0xEFED..0xEFEF
 * with the YDN port, each poll is answered with RTN 0xED while nothing
 * waits and with one piece (RTN 0xEE) of a waiting frame, a full ring keeps
 * 19 frames, and a data command carries a piece to the plug-in.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "devsim.h"
#include "drv_uart.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "messages.h"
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
const char *const kMaster = "ttyS1:1";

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

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const YdnPortPara kYdnPara = {1, 1};
const BinAdpYdnPara kBayPara = {kYdn};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, 0xCC01, kYdn, 0, &kLine, &kYdnPara},
    {IVRA_PORT_LINK_ADAPTER, IVRA_PORT_PROTO_BIN_ADP_YDN, 0, kBay, 0, &kBayPara, nullptr},
};

/* A frame of the plug-in: a 4-byte head the adapter rebuilds, L bytes, 2 CRC bytes it rebuilds. */
Bytes PluginFrame(const Bytes &body)
{
    Bytes frame(4, 0x5A);
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(0x5A);
    frame.push_back(0x5A);
    return frame;
}

/* The one piece of a short frame as BAY answers it, without its packet id:
 * {FF, 0x80} and, after the id, the rebuilt head {1, L BE, 0}, the body and its CRC (BE). */
std::string PieceAfterId(const Bytes &body)
{
    u16 u16Crc = IVRA_PortCrc16(body.data(), static_cast<u16>(body.size()));
    Bytes after{1, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size()), 0};
    after.insert(after.end(), body.begin(), body.end());
    after.push_back(static_cast<u8>(u16Crc >> 8));
    after.push_back(static_cast<u8>(u16Crc));
    return Upper(after);
}

class BayOverYdn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("BAYPLUG", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPlugin, u32Task, 0x1, 64));
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortYdnInit(kTable, 2, &u8Cursor));
        ASSERT_EQ(0u, IVRA_PortYdnAdpInit(kTable, 2, &u8Cursor));
        /* the plug-in registers with BAY, which registers its commands with the YDN port */
        Post(kBay, IVRA_MSG_PORT_REG, {0});
        s_pSim = new devsim::Simulator();
        std::string error;
        ASSERT_TRUE(s_pSim->Add(Master(), &error)) << error;
        ASSERT_TRUE(s_pSim->Start(&error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_pSim;
        s_pSim = nullptr;
        DRV_UartResetForTest();
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    void SetUp() override
    {
        /* whatever an earlier case left in the ring is polled out */
        ASSERT_TRUE(s_pSim->WaitTrace("CC01 U ydn 2101EFED", s_pSim->TraceSize(), 20000)) << Dump();
        while (Next(20).first != 0) {
        }
    }

    static std::string Master() { return "ydn-master@" + std::string(kMaster) + ",period=50"; }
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
    /* The master's answers from trace line uFrom on: "RTN [INFO]" each. */
    static std::vector<std::string> Answers(size_t uFrom)
    {
        std::vector<std::string> out;
        const std::vector<std::string> trace = s_pSim->Trace();
        const std::string kMark = " CC01 U ydn ";
        for (size_t i = uFrom; i < trace.size(); ++i) {
            size_t at = trace[i].find(kMark);
            if (at != std::string::npos) {
                out.push_back(trace[i].substr(at + kMark.size()));
            }
        }
        return out;
    }
    static std::string Dump()
    {
        std::string all;
        const std::vector<std::string> trace = s_pSim->Trace();
        for (size_t i = (trace.size() > 40) ? trace.size() - 40 : 0; i < trace.size(); ++i) {
            all += trace[i] + "\n";
        }
        return all;
    }

    static std::string s_strRoot;
    static devsim::Simulator *s_pSim;
};

std::string BayOverYdn::s_strRoot;
devsim::Simulator *BayOverYdn::s_pSim = nullptr;

TEST_F(BayOverYdn, PollsAnsweredOnePieceAtATime)
{
    /* nothing waits: RTN 0xED under the poll's VER, and every poll gets its answer */
    size_t uFrom = s_pSim->TraceSize();
    ASSERT_TRUE(s_pSim->WaitTrace("CC01 U ydn 2101EFED", uFrom, 10000)) << Dump();
    /* the master's VER of 0x22 comes back */
    ASSERT_TRUE(s_pSim->Set(kMaster, "ver", "0x22"));
    uFrom = s_pSim->TraceSize();
    ASSERT_TRUE(s_pSim->WaitTrace("CC01 U ydn 2201EFED", uFrom, 10000)) << Dump();
    /* a frame of the plug-in: L 10 */
    Bytes body;
    for (u8 i = 0; i < 10; ++i) {
        body.push_back(static_cast<u8>(0x30 + i));
    }
    uFrom = s_pSim->TraceSize();
    Post(kBay, IVRA_MSG_PORT_SEND, PluginFrame(body));
    size_t uAt = 0;
    ASSERT_TRUE(s_pSim->WaitTrace("CC01 U ydn 2201EFEE ", uFrom, 10000, &uAt)) << Dump();
    const std::string answer = s_pSim->Trace()[uAt];
    const std::string info = answer.substr(answer.find("EFEE ") + 5);
    ASSERT_EQ(6u + 2u * (4u + 10u + 2u), info.size()) << answer;
    EXPECT_EQ("FF80", info.substr(0, 4)) << "the only piece is the last";
    EXPECT_EQ(PieceAfterId(body), info.substr(6)) << "head and CRC rebuilt";
    /* the frame went out whole: the next answer is empty again */
    ASSERT_TRUE(s_pSim->WaitTrace("CC01 U ydn 2201EFED", uAt + 1, 10000)) << Dump();
    for (const std::string &a : Answers(uAt + 1)) {
        if (a.find("EFED") != std::string::npos) {
            break;
        }
        ADD_FAILURE() << "another piece: " << a;
    }
    ASSERT_TRUE(s_pSim->Set(kMaster, "ver", "0x21"));
}

TEST_F(BayOverYdn, AFullRingKeepsNineteenFramesInTheirOrder)
{
    /* no master while the plug-in sends: the ring fills before the first poll */
    ASSERT_TRUE(s_pSim->Remove(kMaster));
    for (u8 i = 0; i < 20; ++i) {
        Post(kBay, IVRA_MSG_PORT_SEND, PluginFrame({0xA0, i, 0x0B, 0x0C}));
    }
    const size_t uFrom = s_pSim->TraceSize();
    std::string error;
    ASSERT_TRUE(s_pSim->Add(Master(), &error)) << error;
    ASSERT_TRUE(s_pSim->WaitTrace("CC01 U ydn 2101EFED", uFrom, 20000)) << Dump();
    std::vector<std::string> pieces;
    for (const std::string &a : Answers(uFrom)) {
        if (a.find("EFED") != std::string::npos) {
            break;
        }
        ASSERT_EQ(0u, a.find("2101EFEE ")) << a;
        pieces.push_back(a.substr(9));
    }
    ASSERT_EQ(19u, pieces.size()) << "the 20th frame found the ring full";
    for (u8 i = 0; i < 19; ++i) {
        EXPECT_EQ(PieceAfterId({0xA0, i, 0x0B, 0x0C}), pieces[i].substr(6)) << "frame " << int(i);
        EXPECT_EQ("FF80", pieces[i].substr(0, 4));
    }
}

TEST_F(BayOverYdn, DataCommandCarriesAPieceToThePlugin)
{
    ASSERT_TRUE(s_pSim->Set(kMaster, "send", "EDFF8004ABCD"));
    auto m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_RECV, m.first);
    EXPECT_EQ((Bytes{1, 0xAB, 0xCD}), m.second);
    /* two pieces out of order make one packet; the first is a whole piece of 114 bytes */
    Bytes first{0xFF, 0x00, 0x05};
    Bytes joined{1};
    for (u8 i = 0; i < 114; ++i) {
        first.push_back(static_cast<u8>(i + 7));
        joined.push_back(static_cast<u8>(i + 7));
    }
    joined.push_back(0x22);
    ASSERT_TRUE(s_pSim->Set(kMaster, "send", "EFFF810522"));
    ASSERT_TRUE(s_pSim->Set(kMaster, "send", "EF" + Upper(first)));
    m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_RECV, m.first);
    EXPECT_EQ(joined, m.second);
    for (const std::string &line : s_pSim->Trace()) {
        EXPECT_EQ(std::string::npos, line.find(" bad ")) << line;
    }
}

}  // namespace
