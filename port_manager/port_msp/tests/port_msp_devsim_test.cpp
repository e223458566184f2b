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
#include "eventually.h"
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

/* The next message to the module, waited for up to iMs (asked at least once). */
std::pair<u16, Bytes> Next(int iMs)
{
    std::pair<u16, Bytes> out{0, {}};
    (void)zevtest::Eventually(
        [&] {
            MsgHead *pstMsg = nullptr;
            if (IVRA_MsgRecv(kDev, &pstMsg, 1) != 0 || pstMsg == nullptr) {
                return false;
            }
            out = {pstMsg->u16MsgType, Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
            IVRA_MsgFree(pstMsg);
            return true;
        },
        iMs, 2);
    return out;
}

/* Bytes the master's line has taken from the slaves so far. */
u32 MasterReceived()
{
    u32 *pu32Counters = nullptr;
    u32 u32Count = 0;
    if (DRV_UartGetDebug(0xCC02, &pu32Counters, &u32Count) != 0 || u32Count < 2) {
        return 0;
    }
    return pu32Counters[1];
}

/* Runs one tick of the master on its task. */
bool TickMaster()
{
    u32 u32Asked = PortMspTickByHand(kMaster);
    return zevtest::Eventually([&] { return static_cast<s32>(PortMspTicksDoneByHand() - u32Asked) >= 0; });
}

/* Waits until pred holds; meanwhile a tick of the master every 100 ms, so that its time-out of 5 ticks
 * gives a slave half a second of host time however busy the host is. */
template <typename Pred>
bool WaitTicking(Pred pred)
{
    auto tpTick = std::chrono::steady_clock::now();
    return zevtest::Eventually(
        [&] {
            if (pred()) {
                return true;
            }
            if (std::chrono::steady_clock::now() - tpTick >= std::chrono::milliseconds(100)) {
                EXPECT_TRUE(TickMaster()) << "tick not handled";
                tpTick = std::chrono::steady_clock::now();
            }
            return false;
        },
        zevtest::kEventuallyLimitMs, 5);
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
    /* the master's time-outs only by ticks driven here: a busy host cannot make the slaves late */
    PortMspTicksByHand(true);
    u8 u8Cursor = 27;
    ASSERT_EQ(0u, IVRA_PortMspInit(kTable, 1, &u8Cursor));

    /* registrations {address, commands 0..0xFFFF, reply type, key} for both slaves */
    Request(IVRA_MSG_PORT_REG, {5, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x34, 0x12});
    Request(IVRA_MSG_PORT_REG, {7, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x78, 0x56});
    /* the master polls until the simulator has found the new line and a slave answers */
    ASSERT_TRUE(WaitTicking([] { return MasterReceived() != 0; })) << "no slave answered";

    /* kind 1 to 5: command 0xC801, data 12 34 */
    Request(IVRA_MSG_PORT_SEND, {1, 5, 0x00, 0x04, 0xC8, 0x01, 0x12, 0x34});
    std::pair<u16, Bytes> m{0, {}};
    EXPECT_TRUE(WaitTicking([&] { return (m = Next(0)).first != 0; })) << "its answer came back";
    EXPECT_TRUE(sim.WaitTrace("CC02 U 05 C801 1234", 0, 1000)) << "the slave got the frame";
    ASSERT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x05, 0x00, 0x04, 0xC8, 0x01, 0x12, 0x34}), m.second);
    EXPECT_TRUE(sim.WaitTrace("CC02 D 05 C801 1234", 0, 1000));

    /* a second slave on the same line, with FF in the data (doubled on the line) */
    Request(IVRA_MSG_PORT_SEND, {1, 7, 0x00, 0x05, 0xC8, 0x02, 0xFF, 0x00, 0xFF});
    m = {0, {}};
    EXPECT_TRUE(WaitTicking([&] { return (m = Next(0)).first != 0; }));
    EXPECT_TRUE(sim.WaitTrace("CC02 U 07 C802 FF00FF", 0, 1000));
    ASSERT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x78, 0x56, 0, 0x07, 0x00, 0x05, 0xC8, 0x02, 0xFF, 0x00, 0xFF}), m.second);
    EXPECT_EQ(0, Next(300).first) << "each answer once";
    for (const std::string &line : sim.Trace()) {
        EXPECT_EQ(std::string::npos, line.find(" bad ")) << line;
    }
    sim.Stop();
}

}  // namespace
