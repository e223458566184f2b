/* The CAN and master/slave send helpers: the bytes each one posts, and the received forms they read. */
#include <gtest/gtest.h>

#include <vector>

#include "board_fixture.h"
#include "equip_tool_can.h"
#include "equip_tool_ms.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

constexpr u16 kPort = IVRA_MODULE_PORT_CAN;

class EquipToolTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(0u, IVRA_PrintInit(0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("TOOLIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPort, s_u32Idle, 0x1, 16));
    }
    /* The one message the port received: its type, source and payload. */
    std::vector<u8> Take(u16 *pu16Type, u16 *pu16Src = nullptr)
    {
        MsgHead *pstMsg = nullptr;
        EXPECT_EQ(0u, IVRA_MsgRecv(kPort, &pstMsg, 0));
        if (pstMsg == nullptr) {
            return {};
        }
        *pu16Type = pstMsg->u16MsgType;
        if (pu16Src != nullptr) {
            *pu16Src = pstMsg->u16SrcModule;
        }
        std::vector<u8> out(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
        IVRA_MsgFree(pstMsg);
        MsgHead *pstMore = nullptr;
        EXPECT_NE(0u, IVRA_MsgRecv(kPort, &pstMore, 0)) << "one message only";
        IVRA_MsgFree(pstMore);
        return out;
    }
};

TEST_F(EquipToolTest, CanFrameGoesOutWithAddressAndProtocolExchanged)
{
    CanFrame stFrame = {};
    EquipTool_CanInitFrameHead(&stFrame, 33, 0, 0x80, 8);
    EquipTool_CanSetSigU8(0x13A, 1, &stFrame);
    ASSERT_EQ(0, EquipTool_CanSendFrame(&stFrame, kPort));
    u16 u16Type = 0, u16Src = 0;
    EXPECT_EQ((std::vector<u8>{0, 33, 0x80, 3, 0, 8, 0x01, 0x3A, 0, 1, 0, 0, 0, 0}), Take(&u16Type, &u16Src));
    EXPECT_EQ(IVRA_MSG_PORT_CAN_SEND, u16Type);
    EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, u16Src);
}

TEST_F(EquipToolTest, CanFloatsAreScaledBy1024AndClamped)
{
    struct Case {
        float fValue;
        std::vector<u8> bytes;
    };
    const Case cases[] = {
        {1.5f, {0x00, 0x00, 0x06, 0x00}},
        {-2.5f, {0, 0, 0, 0}},
        {53.5f, {0x00, 0x00, 0xD6, 0x00}},
        {4.2e6f, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0.0009f, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        CanFrame stFrame = {};
        EquipTool_CanSetSigFloat(0x101, c.fValue, &stFrame);
        EXPECT_EQ(0x01, stFrame.au8Data[0]);
        EXPECT_EQ(0x01, stFrame.au8Data[1]);
        EXPECT_EQ(c.bytes, std::vector<u8>(stFrame.au8Data + 4, stFrame.au8Data + 8)) << c.fValue;
    }
    CanFrame stU32 = {};
    EquipTool_CanSetSigU32(0x10C, 0x01020304u, &stU32);
    EXPECT_EQ((std::vector<u8>{0x01, 0x0C, 0, 0, 1, 2, 3, 4}), std::vector<u8>(stU32.au8Data, stU32.au8Data + 8));
}

TEST_F(EquipToolTest, ReceivedFrameGivesReplyCodeIdAndValues)
{
    const u8 au8Payload[16] = {0x02, 0x80, 5, 0x21, 0x40, 1, 0, 8, 0x31, 0x75, 0x00, 0x01, 0x00, 0x00, 0xD6, 0x00};
    CanRecvFrame stFrame;
    ASSERT_TRUE(EquipTool_CanParseFrame(&stFrame, au8Payload, sizeof(au8Payload)));
    EXPECT_EQ(0x8002, stFrame.u16Key);
    EXPECT_EQ(5, stFrame.au8Head[0]);
    EXPECT_EQ(0x21, stFrame.au8Head[1]);
    EXPECT_EQ(0x40, stFrame.au8Head[2]);
    EXPECT_EQ(3, EquipTool_CanGetErrCode(&stFrame));
    EXPECT_EQ(0x175, EquipTool_CanGetSigId(&stFrame));
    EXPECT_EQ(0xD600u, EquipTool_CanGetU32(&stFrame, 4));
    EXPECT_EQ(1u, EquipTool_CanGetU16(&stFrame, 2));
}

TEST_F(EquipToolTest, ShortOrOverlongReceivedFramesAreRefused)
{
    u8 au8Payload[16] = {0x02, 0x80, 5, 0x21, 0x40, 1, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    CanRecvFrame stFrame;
    EXPECT_FALSE(EquipTool_CanParseFrame(&stFrame, au8Payload, 15)) << "claims 8 data bytes, has 7";
    EXPECT_FALSE(EquipTool_CanParseFrame(&stFrame, au8Payload, 7));
    EXPECT_FALSE(EquipTool_CanParseFrame(&stFrame, nullptr, 16));
    au8Payload[7] = 9;
    EXPECT_FALSE(EquipTool_CanParseFrame(&stFrame, au8Payload, 16));
    au8Payload[7] = 2;
    ASSERT_TRUE(EquipTool_CanParseFrame(&stFrame, au8Payload, 10));
    EXPECT_EQ((std::vector<u8>{1, 2, 0, 0, 0, 0, 0, 0}), std::vector<u8>(stFrame.au8Data, stFrame.au8Data + 8));
}

TEST_F(EquipToolTest, MasterSlavePayloads)
{
    u16 u16Type = 0;
    ASSERT_EQ(0, EquipTool_MsSendCmd(5, 0xC801, kPort));
    EXPECT_EQ((std::vector<u8>{0x01, 0x05, 0x00, 0x04, 0xC8, 0x01, 0xFF, 0xFF}), Take(&u16Type));
    EXPECT_EQ(IVRA_MSG_PORT_SEND, u16Type);

    MsRegInfo stInfo;
    ASSERT_EQ(0, EquipTool_MsRegCmdRange(EquipTool_MsInitRegInfo(&stInfo, 255, 0xC801, 0xC8FF, 0x603, 0x8002), kPort));
    EXPECT_EQ((std::vector<u8>{255, 0x01, 0xC8, 0xFF, 0xC8, 0x03, 0x06, 0x02, 0x80, 0}), Take(&u16Type));
    EXPECT_EQ(IVRA_MSG_PORT_REG, u16Type);

    const u8 au8Addrs[] = {1, 2, 7};
    ASSERT_EQ(0, EquipTool_MsUnregAddrs(kPort, au8Addrs, 3));
    EXPECT_EQ((std::vector<u8>{0, 3, 1, 2, 7}), Take(&u16Type));
    EXPECT_EQ(IVRA_MSG_PORT_UNREG, u16Type);
    EXPECT_EQ(1, EquipTool_MsUnregAddrs(kPort, au8Addrs, 0));

    ASSERT_EQ(0, EquipTool_MsSearchAddr(9, static_cast<u8>(kPort)));
    EXPECT_EQ((std::vector<u8>{5, 1, 9}), Take(&u16Type));
}

TEST_F(EquipToolTest, FailedPostLeavesNothingBehind)
{
    CanFrame stFrame = {};
    EquipTool_CanInitFrameHead(&stFrame, 33, 1, 0x40, 0);
    EXPECT_NE(0, EquipTool_CanSendFrame(&stFrame, 59)) << "no task serves module 59";
    EXPECT_NE(0, EquipTool_MsSendCmd(1, 0xC801, 59));
}

TEST_F(EquipToolTest, MasterSlaveHeadReadsOnlyWhatIsThere)
{
    const u8 au8Payload[] = {0x02, 0x80, 0, 4, 0x00, 0x04, 0xC8, 0x41, 0x12, 0x34};
    MsRecvFrameHead stHead;
    const u8 *pu8Data = EquipTool_MsParseFrameHead(au8Payload, sizeof(au8Payload), &stHead);
    ASSERT_EQ(au8Payload + 8, pu8Data);
    EXPECT_EQ(0x8002, stHead.u16Key);
    EXPECT_EQ(4, stHead.u8Address);
    EXPECT_EQ(4, stHead.u16Length);
    EXPECT_EQ(0xC841, stHead.u16CmdWord);
    EXPECT_EQ(nullptr, EquipTool_MsParseFrameHead(au8Payload, 7, &stHead));
}

}  // namespace
