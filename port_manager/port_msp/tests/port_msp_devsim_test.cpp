/*
 * The MSP master task "Msp0" (port module 14, UART 0xCC02) end to end
 * against scripted slaves of the device simulator on the peer end of
 * ttyS2: a frame sent through the port module reaches the slave it names,
 * and the slave's answer comes back to the registered module.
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
constexpr u16 kMaster = 14;
constexpr u16 kReplyType = 0x0605;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvUartPara kLine = {9600, 0, 0, 5};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC02, kMaster, 0, &kLine, &g_stMspMasterPara},
};

void Request(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kDev, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    ASSERT_EQ(0u, IVRA_MsgPost(kMaster, pstMsg, 1));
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

class MspDevsimTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    static std::string s_strRoot;
};
std::string MspDevsimTest::s_strRoot;

TEST_F(MspDevsimTest, AFrameThroughModule14ReachesTheScriptedSlaveAndItsAnswerComesBack)
{
    s_strRoot = zevtest::MakeBoardRoot();
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    ASSERT_EQ(0u, IVRA_PortParaInit());
    u32 u32Peer = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kDev, u32Peer, 0x1, 64));

    /* the simulator comes first, before the unit has made its line */
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("listen@CC02:5", &error)) << error;
    ASSERT_TRUE(sim.Add("listen@ttyS2:7", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    u8 u8Cursor = 27;
    ASSERT_EQ(0u, IVRA_PortMspInit(kTable, 1, &u8Cursor));

    /* registrations {address, commands 0..0xFFFF, reply type, key} for both slaves */
    Request(IVRA_MSG_PORT_REG, {5, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x34, 0x12});
    Request(IVRA_MSG_PORT_REG, {7, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x78, 0x56});
    /* the simulator finds the new line within its check period */
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    /* kind 1 to 5: command 0xC801, data 12 34 */
    Request(IVRA_MSG_PORT_SEND, {1, 5, 0x00, 0x04, 0xC8, 0x01, 0x12, 0x34});
    EXPECT_TRUE(sim.WaitTrace("CC02 U 05 C801 1234", 0, 5000)) << "the slave got the frame";
    auto m = Next(5000);
    ASSERT_EQ(kReplyType, m.first) << "its answer came back";
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x05, 0x00, 0x04, 0xC8, 0x01, 0x12, 0x34}), m.second);
    EXPECT_TRUE(sim.WaitTrace("CC02 D 05 C801 1234", 0, 1000));

    /* a second slave on the same line, with FF in the data (doubled on the line) */
    Request(IVRA_MSG_PORT_SEND, {1, 7, 0x00, 0x05, 0xC8, 0x02, 0xFF, 0x00, 0xFF});
    EXPECT_TRUE(sim.WaitTrace("CC02 U 07 C802 FF00FF", 0, 5000));
    m = Next(5000);
    ASSERT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x78, 0x56, 0, 0x07, 0x00, 0x05, 0xC8, 0x02, 0xFF, 0x00, 0xFF}), m.second);
    EXPECT_EQ(0, Next(300).first) << "each answer once";
    for (const std::string &line : sim.Trace()) {
        EXPECT_EQ(std::string::npos, line.find(" bad ")) << line;
    }
    sim.Stop();
}

}  // namespace
