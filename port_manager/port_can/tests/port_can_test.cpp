/*
 * The CAN energy port end to end on a fresh board: the sysfs files after
 * start, the start claims, the collection round with a scripted device on
 * the user-space bus answering, the address report to a registered module,
 * frames both ways and the drop of sends while the port is not ready; a port
 * whose address is fixed starts with its default address.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

#include "board.h"
#include "board_fixture.h"
#include "can_frames.h"
#include "child_process.h"
#include "drv_can.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "port_can.h"
#include "qta.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "10", 1) == 0);

using Bytes = std::vector<u8>;
constexpr u16 kUser = 31;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvCanPara kLink = {DRV_CAN_RATE_125K, 0, 0};
const CanPortPara kPara = {0x10, 1, 0, 1, 8, 0, 0};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_CAN, IVRA_PORT_PROTO_CAN_ENERGY, CAN0_ID, IVRA_MODULE_PORT_CAN, 0, &kLink, &kPara},
};

/* A scripted device on can0: a bus member speaking struct can_frame. */
class Device {
public:
    Device() : m_iFd(BRD_CanJoin(nullptr, 0)) {}
    ~Device() { BRD_CanClose(m_iFd); }
    void Send(const DrvCanFrame &f)
    {
        u8 au8[16] = {0};
        u32 u32Id = f.id | 0x80000000u;
        memcpy(au8, &u32Id, 4);
        au8[4] = f.length;
        memcpy(au8 + 8, f.data, 8);
        ASSERT_EQ(16, BRD_CanSend(m_iFd, au8, sizeof(au8)));
    }
    /* The next frame within the time, or one with length 0xFF. */
    DrvCanFrame Receive(int iMs)
    {
        DrvCanFrame f{};
        f.length = 0xFF;
        pollfd stPoll{m_iFd, POLLIN, 0};
        u8 au8[16];
        if (poll(&stPoll, 1, iMs) == 1 && recv(m_iFd, au8, sizeof(au8), MSG_DONTWAIT) == 16) {
            memcpy(&f.id, au8, 4);
            f.id &= 0x1FFFFFFFu;
            f.length = au8[4];
            memcpy(f.data, au8 + 8, 8);
        }
        return f;
    }
    /* The next claim of the unit (protocol 63, command 16). */
    DrvCanFrame NextClaim(int iMs = 5000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (std::chrono::steady_clock::now() < deadline) {
            DrvCanFrame f = Receive(50);
            if (f.length != 0xFF && CAN_ProtocolOf(f.id) == CAN_PROTO_ADDR && f.data[0] == 16) {
                return f;
            }
        }
        DrvCanFrame none{};
        none.length = 0xFF;
        return none;
    }

private:
    int m_iFd;
};

struct Msg {
    u16 u16Type = 0;
    Bytes payload;
};

Msg Next(int iMs = 3000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kUser, &pstMsg, 1) == 0) {
            Msg m{pstMsg->u16MsgType, Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
            IVRA_MsgFree(pstMsg);
            return m;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return Msg{};
}

void Post(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_PORT_CAN, pstMsg, 1));
}

std::string Sysfs(const std::string &text)
{
    std::string out(40, '\0');
    memcpy(&out[0], text.data(), text.size());
    return out;
}

bool WaitUntil(const std::function<bool()> &pred, int iMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class CanPortTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    static std::string s_strRoot;
};
std::string CanPortTest::s_strRoot;

TEST_F(CanPortTest, StartClaimsCollectsReportsAndServes)
{
    s_strRoot = zevtest::MakeBoardRoot();
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    u32 u32Peer = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kUser, u32Peer, 0x1, 64));
    Device dev;
    u8 u8Cursor = 40;
    ASSERT_EQ(0u, IVRA_PortCanInit(kTable, 1, &u8Cursor));
    EXPECT_EQ(38, u8Cursor);
    EXPECT_EQ(Sysfs("125000"), zevtest::ReadBoardFile("/sys/class/net/can0/can_bittiming/bitrate"));
    EXPECT_EQ(Sysfs("1000"), zevtest::ReadBoardFile("/sys/class/net/can0/can_restart_ms"));
    EXPECT_EQ(Sysfs("0x0"), zevtest::ReadBoardFile("/sys/class/net/can0/can_filters/reg_rxm0"));

    /* registrations: address reports on protocol 63, and frames of protocol 0x21 from device 9 */
    Post(IVRA_MSG_PORT_REG, {CAN_LAYOUT_ENERGY, CAN_PROTO_ADDR, 0, 0, 0xFF, 0x3F, 255, 0x06, 0x06, 0x34, 0x12});
    Post(IVRA_MSG_PORT_REG, {CAN_LAYOUT_ENERGY, 0x21, 0x00, 0x00, 0xFF, 0x00, 9, 0x10, 0x07, 0x01, 0x00});

    DrvCanFrame claim = dev.NextClaim();
    ASSERT_EQ(8, claim.length) << "the start claim";
    u8 u8Own = claim.data[2] & 0x7F;
    EXPECT_GE(u8Own, 1);
    EXPECT_LE(u8Own, 8);
    EXPECT_EQ(0, claim.data[7]) << "a plain claim";
    EXPECT_EQ(u8Own, (claim.id >> 9) & 0x7F);
    EXPECT_EQ(0x10u, static_cast<u32>(claim.data[3])) << "the row's token";

    /* a send in the first 1.2 s is dropped */
    Post(IVRA_MSG_PORT_CAN_SEND, {9, 0x21, 0x02, 0x12, 0x00, 1, 0x55, 0, 0, 0, 0, 0, 0, 0});

    DrvCanFrame request = dev.NextClaim();
    ASSERT_EQ(8, request.length) << "the collection request";
    EXPECT_EQ(1, request.data[7]);
    EXPECT_EQ(u8Own, request.data[2] & 0x7F);
    /* the device answers with its claim: address 9, token 0x99 */
    const u8 au8Answer[7] = {9, 9, 0x99, 0, 0, 0, 1};
    dev.Send(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, 9, 1, 16, au8Answer, 7));

    Msg report = Next(5000);
    ASSERT_EQ(0x606, report.u16Type) << "the report after the collection round";
    EXPECT_EQ((Bytes{0x34, 0x12, u8Own, 1, 9, 9}), report.payload);
    u8 u8Ready = 0;
    u8 u8Complete = 0;
    ASSERT_EQ(0u, IVRA_PortCanState(nullptr, &u8Ready, &u8Complete));
    EXPECT_EQ(1, u8Ready);
    EXPECT_EQ(1, u8Complete);

    /* nothing of the dropped send reached the bus; a send now does, once */
    while (dev.Receive(20).length != 0xFF) {
    }
    Post(IVRA_MSG_PORT_CAN_SEND, {9, 0x21, 0x03, 0x12, 0x00, 2, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0});
    DrvCanFrame sent = dev.Receive(3000);
    ASSERT_EQ(3, sent.length);
    EXPECT_EQ(0x10890000u + (static_cast<u32>(u8Own) << 9) + 0x100u, sent.id);
    EXPECT_EQ(0x12, sent.data[0]);
    EXPECT_EQ(0xAA, sent.data[1]);
    EXPECT_EQ(0xBB, sent.data[2]);
    EXPECT_EQ(0xFF, dev.Receive(50).length) << "nothing before the send was written";

    /* the device sends a frame to the unit: delivered to the registration */
    const u8 au8Data[2] = {0x01, 0x02};
    dev.Send(CAN_EnergyFrame(0x21, u8Own, 9, 0, 0x0030, au8Data, 2));
    Msg got = Next(3000);
    ASSERT_EQ(0x710, got.u16Type);
    EXPECT_EQ((Bytes{0x01, 0x00, 9, 0x21, 0, 0x30, 0x00, 2, 0x01, 0x02, 0, 0, 0, 0, 0}), got.payload);

    /* a device claims the unit's address with a higher token: the unit keeps it and claims it again */
    const u8 au8Steal[7] = {255, u8Own, 0x20, 0, 0, 0, 0};
    dev.Send(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, u8Own, 0, 16, au8Steal, 7));
    DrvCanFrame defend = dev.NextClaim();
    ASSERT_EQ(8, defend.length);
    EXPECT_EQ(u8Own, defend.data[2] & 0x7F) << "a lower own token keeps the address";
    EXPECT_EQ(0, defend.data[7]);
    EXPECT_EQ(u8Own, defend.data[1]) << "the previous address is the own one since the round completed";
    ASSERT_TRUE(WaitUntil([] {
        u8 u8R = 0;
        return IVRA_PortCanState(nullptr, &u8R, nullptr) == 0 && u8R == 1;
    })) << "ready again after 1.2 s";
}

/* A second start of the port: in a process of its own, on a board of its own. */
TEST_F(CanPortTest, WithTheFixedFlagThePortStartsWithItsDefaultAddress)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    s_strRoot = zevtest::MakeBoardRoot();
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    u32 u32Peer = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kUser, u32Peer, 0x1, 64));
    Device dev;
    /* default 6 in 1..8, fixed; a port that drew its start address would take 6 once in eight starts */
    const CanPortPara kFixed = {0x10, 6, 1, 1, 8, 0, 0};
    const PortTableItem kRow[] = {
        {IVRA_PORT_LINK_CAN, IVRA_PORT_PROTO_CAN_ENERGY, CAN0_ID, IVRA_MODULE_PORT_CAN, 0, &kLink, &kFixed},
    };
    u8 u8Cursor = 40;
    ASSERT_EQ(0u, IVRA_PortCanInit(kRow, 1, &u8Cursor));
    Post(IVRA_MSG_PORT_REG, {CAN_LAYOUT_ENERGY, CAN_PROTO_ADDR, 0, 0, 0xFF, 0x3F, 255, 0x06, 0x06, 0x34, 0x12});

    DrvCanFrame claim = dev.NextClaim();
    ASSERT_EQ(8, claim.length) << "the start claim";
    EXPECT_EQ(0x86, claim.data[2]) << "the default address with the fixed bit";
    EXPECT_EQ(6u, (claim.id >> 9) & 0x7F) << "sent from the default address";
    EXPECT_EQ(0, claim.data[7]) << "a plain claim";
    DrvCanFrame request = dev.NextClaim();
    ASSERT_EQ(8, request.length) << "the collection request";
    EXPECT_EQ(1, request.data[7]);
    EXPECT_EQ(0x86, request.data[2]);

    Msg report = Next(5000);
    ASSERT_EQ(0x606, report.u16Type) << "the report after the collection round";
    EXPECT_EQ((Bytes{0x34, 0x12, 6, 0}), report.payload) << "the own address, no other device";
    u8 u8Own = 0;
    ASSERT_TRUE(WaitUntil([&] {
        u8 u8Ready = 0;
        return IVRA_PortCanState(&u8Own, &u8Ready, nullptr) == 0 && u8Ready == 1;
    }));
    EXPECT_EQ(6, u8Own);
}

}  // namespace
