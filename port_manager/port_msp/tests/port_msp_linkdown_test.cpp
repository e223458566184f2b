/*
 * The slave side's link supervision at time scale 30 (60 s of board time
 * in 2 s): connected by the frame 0xC901, then 60 s without a frame make
 * it disconnected, empty its send queue and tell its registrations link
 * down (connection type 8); it answers polls with its identity again.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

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
#include "port_msp.h"
#include "qta.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "30", 1) == 0);

using Bytes = std::vector<u8>;

constexpr u16 kDev = 31;
constexpr u16 kSlave = 10;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

Bytes NextPayload(int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kDev, &pstMsg, 1) == 0) {
            Bytes out(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
            IVRA_MsgFree(pstMsg);
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

void Post(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kDev, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    ASSERT_EQ(0u, IVRA_MsgPost(kSlave, pstMsg, 1));
}

const DrvUartPara kLine = {9600, 0, 0, 5};
const PortTableItem kTable[] = {{IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC01, kSlave, 0, &kLine, &g_stMspSlavePara}};

TEST(MspSlaveLink, SixtySecondsWithoutAFrameTakeTheLinkDown)
{
    ASSERT_TRUE(g_bTimeScaleSet);
    std::string strRoot = zevtest::MakeBoardRoot();
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    ASSERT_EQ(0u, IVRA_PortParaInit());
    u32 u32Task = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kDev, u32Task, 0x1, 64));
    u8 u8Cursor = 27;
    ASSERT_EQ(0u, IVRA_PortMspInit(kTable, 1, &u8Cursor));
    {
        devsim::ScriptedLine peer("ttyS1");
        ASSERT_TRUE(peer.Open());
        auto ask = [&peer](const std::string &line) { return peer.Run(line); };
        Post(IVRA_MSG_PORT_REG, {255, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x34, 0x12});
        EXPECT_EQ((Bytes{0x34, 0x12, 8}), NextPayload(2000));
        ask("w ff00c3");
        EXPECT_EQ("03", ask("r 1 1"));
        ask("w 0004c901ffffffffcc");
        EXPECT_EQ("7f", ask("r 1 1"));
        auto tpUp = std::chrono::steady_clock::now();
        EXPECT_EQ((Bytes{0x34, 0x12, 9}), NextPayload(2000));
        Post(IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 0x01});
        EXPECT_EQ((Bytes{0x34, 0x12, 8}), NextPayload(10000)) << "link down after 60 s of board time";
        double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tpUp).count();
        EXPECT_GT(dSeconds * 30, 55.0) << "not before about 60 s of board time";
        /* the queue was emptied: the poll gets the identity frame, not the queued frame */
        ask("w ff0023");
        std::string ident = ask("r 60 1");
        EXPECT_EQ("03002ec901", ident.substr(0, 10));
    }
    BRD_StopProcessesOf(BRD_Root(), getpid());
    zevtest::RemoveTree(strRoot);
}

}  // namespace
