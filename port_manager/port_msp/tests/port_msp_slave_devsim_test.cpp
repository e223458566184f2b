/*
 * The MSP slave task "Msp1" (port module 10, UART 0xCC01, own address 3)
 * end to end against the master of the device simulator (msp-master) on
 * the peer end of ttyS1: the master's polls get the identity frame until
 * its connect frame 0xC901 is acknowledged, the link comes up at the
 * registered module, a frame the module queues goes out at the next poll,
 * and a frame of the master is delivered to the module.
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
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_msp.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u16 kDev = 31;
constexpr u16 kSlave = 10;
constexpr u16 kReplyType = 0x0605;
const char *const kMaster = "ttyS1:3";

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvUartPara kLine = {9600, 0, 0, 5};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC01, kSlave, 0, &kLine, &g_stMspSlavePara},
};

void Request(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kDev, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    ASSERT_EQ(0u, IVRA_MsgPost(kSlave, pstMsg, 1));
}

std::pair<u16, Bytes> Next(int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kDev, &pstMsg, 1) == 0) {
            std::pair<u16, Bytes> out{pstMsg->u16MsgType,
                                      Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
            IVRA_MsgFree(pstMsg);
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {0, {}};
}

/* Waits until the device's key reads the value (host time limit). */
bool WaitGet(const devsim::Simulator &sim, const std::string &key, const std::string &value, int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (sim.Get(kMaster, key) == value) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class MspSlaveDevsimTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    static std::string s_strRoot;
};
std::string MspSlaveDevsimTest::s_strRoot;

TEST_F(MspSlaveDevsimTest, TheMasterConnectsWithTheIdentityAndFramesGoBothWays)
{
    s_strRoot = zevtest::MakeBoardRoot();
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    ASSERT_EQ(0u, IVRA_PortParaInit());
    u32 u32Peer = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kDev, u32Peer, 0x1, 64));
    u8 u8Cursor = 27;
    ASSERT_EQ(0u, IVRA_PortMspInit(kTable, 1, &u8Cursor));
    /* every command word, answers as 0x605 with key 0x1234 */
    Request(IVRA_MSG_PORT_REG, {255, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x34, 0x12});
    auto m = Next(5000);
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 8}), m.second) << "not connected yet";

    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("msp-master@CC01:3,period=20", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;

    /* not connected, a poll gets the identity frame: 0xC901, FF FF, 00 00 01 00, ... and
     * "ZEV31T" padded with blanks to 12 */
    size_t uAt = 0;
    ASSERT_TRUE(sim.WaitTrace("CC01 U 03 C901 FFFF00000100", 0, 10000, &uAt));
    const std::string ident = sim.Trace()[uAt];
    EXPECT_NE(std::string::npos, ident.find("5A4556333154202020202020")) << ident;
    /* its answer: the connect frame, acknowledged; the module is told the link is up */
    EXPECT_TRUE(sim.WaitTrace("CC01 D 03 C901 FFFF", uAt, 5000));
    m = Next(5000);
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 9}), m.second) << "connected";
    ASSERT_TRUE(WaitGet(sim, "connected", "1", 5000));

    /* a frame the module queues goes out with the own address at the next poll */
    Request(IVRA_MSG_PORT_SEND, {1, 9, 0x00, 0x05, 0x40, 0x02, 0x00, 0xFF, 0x11});
    EXPECT_TRUE(sim.WaitTrace("CC01 U 03 4002 00FF11", 0, 5000)) << "FF travels doubled and comes out whole";
    EXPECT_TRUE(WaitGet(sim, "last", "400200FF11", 5000));

    /* a frame of the master reaches the module: {key, type 0, address, L, payload} */
    ASSERT_TRUE(sim.Set(kMaster, "send", "400101AA", &error)) << error;
    m = Next(5000);
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x03, 0x00, 0x04, 0x40, 0x01, 0x01, 0xAA}), m.second);
    EXPECT_TRUE(WaitGet(sim, "queued", "0", 5000)) << "acknowledged";

    for (const std::string &line : sim.Trace()) {
        EXPECT_EQ(std::string::npos, line.find(" bad ")) << line;
        EXPECT_EQ(std::string::npos, line.find(" dropped ")) << line;
    }
    EXPECT_EQ(0, Next(200).first) << "nothing else for the module";
    sim.Stop();
    Request(IVRA_MSG_PORT_UNREG, {0, 1, 255});
}

}  // namespace
