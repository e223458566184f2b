/* The CAN, master/slave and Modbus send helpers: the bytes each one posts, and the received forms they read. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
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
    std::vector<u8> Take(u16 *pu16Type, u16 *pu16Src = nullptr, u16 *pu16Seq = nullptr)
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
        if (pu16Seq != nullptr) {
            *pu16Seq = pstMsg->u16Sequence;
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

/* Every helper's payload byte for byte, one row per case of the message layouts. */
TEST_F(EquipToolTest, PayloadsOfEveryHelper)
{
    using Bytes = std::vector<u8>;
    struct Row {
        std::string name;
        std::function<u16()> send;
        u16 u16Type;
        u16 u16Seq;
        Bytes payload;
    };
    const MbRequest stDiscover = {0, 1, 0x800A, 3, 0, 6, 1, 3};
    const MbRequest stDcDiscover = {0x100, 1, 0x8010, 3, 0x100, 6, 20, 3};
    const MbRequest stWrite = {0x308, 10, 0x0042, 3, 0x308, 6, 1, 6};
    const MbRequest stMulti = {0x10, 2, 0x0107, 3, 0x10, 11, 20, 16};
    const u16 au16Two[] = {0x07E8, 0xABCD};
    const Row rows[] = {
        {"CAN frame: head bytes 0 and 1 exchanged",
         [] {
             CanFrame stFrame = {};
             EquipTool_CanInitFrameHead(&stFrame, 33, 0, 0x80, 8);
             EquipTool_CanSetSigU32(0x0102, 0x0A0B0C0Du, &stFrame);
             return EquipTool_CanSendFrame(&stFrame, kPort);
         },
         IVRA_MSG_PORT_CAN_SEND, 0, {0, 33, 0x80, 3, 0, 8, 0x01, 0x02, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D}},
        {"CAN float 1.5 x 1024 = 1536",
         [] {
             CanFrame stFrame = {};
             EquipTool_CanInitFrameHead(&stFrame, 33, 4, 0x81, 8);
             EquipTool_CanSetSigFloat(0x0201, 1.5f, &stFrame);
             return EquipTool_CanSendFrame(&stFrame, kPort);
         },
         IVRA_MSG_PORT_CAN_SEND, 0, {4, 33, 0x81, 3, 0, 8, 0x02, 0x01, 0, 0, 0x00, 0x00, 0x06, 0x00}},
        {"CAN float -2.5 gives 0",
         [] {
             CanFrame stFrame = {};
             EquipTool_CanInitFrameHead(&stFrame, 33, 4, 0x81, 8);
             EquipTool_CanSetSigFloat(0x0201, -2.5f, &stFrame);
             return EquipTool_CanSendFrame(&stFrame, kPort);
         },
         IVRA_MSG_PORT_CAN_SEND, 0, {4, 33, 0x81, 3, 0, 8, 0x02, 0x01, 0, 0, 0, 0, 0, 0}},
        {"CAN float 1.2345 x 1024 = 1264.13 truncated",
         [] {
             CanFrame stFrame = {};
             EquipTool_CanInitFrameHead(&stFrame, 33, 4, 0x81, 8);
             EquipTool_CanSetSigFloat(0x0202, 1.2345f, &stFrame);
             return EquipTool_CanSendFrame(&stFrame, kPort);
         },
         IVRA_MSG_PORT_CAN_SEND, 0, {4, 33, 0x81, 3, 0, 8, 0x02, 0x02, 0, 0, 0x00, 0x00, 0x04, 0xF0}},
        {"MS command without parameter", [] { return EquipTool_MsSendCmd(5, 0xC801, kPort); }, IVRA_MSG_PORT_SEND, 0,
         {0x01, 0x05, 0x00, 0x04, 0xC8, 0x01, 0xFF, 0xFF}},
        {"MS frame with data: length L + 4",
         [] {
             MsFrameHead stHead;
             const u8 au8Data[] = {0x11, 0x22, 0x33};
             return EquipTool_MsSendFrame(EquipTool_MsInitFrameHead(&stHead, 7, 0xC842, 5), au8Data, kPort);
         },
         IVRA_MSG_PORT_SEND, 0, {0x01, 0x07, 0x00, 0x05, 0xC8, 0x42, 0x11, 0x22, 0x33}},
        {"MS registration: 10 bytes ending in 0",
         [] {
             MsRegInfo stInfo;
             return EquipTool_MsRegCmdRange(EquipTool_MsInitRegInfo(&stInfo, 255, 0x0102, 0x0304, 0x0603, 0x8011), kPort);
         },
         IVRA_MSG_PORT_REG, 0, {255, 0x02, 0x01, 0x04, 0x03, 0x03, 0x06, 0x11, 0x80, 0}},
        {"MS dropped addresses: n + 2",
         [] {
             const u8 au8Addrs[] = {3, 9, 31};
             return EquipTool_MsUnregAddrs(kPort, au8Addrs, 3);
         },
         IVRA_MSG_PORT_UNREG, 0, {0, 3, 3, 9, 31}},
        {"MS address search: 3 bytes", [] { return EquipTool_MsSearchAddr(17, static_cast<u8>(kPort)); }, IVRA_MSG_PORT_SEND,
         0, {5, 1, 17}},
        {"Modbus discovery of slave 1", [&] { return EquipTool_MbSendReq(&stDiscover, kPort, 0, IVRA_MSG_PORT_MB_QUERY); },
         IVRA_MSG_PORT_MB_QUERY, 0, {0x0A, 0x80, 0x03, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01}},
        {"Modbus discovery of slave 20 with its sequence",
         [&] { return EquipTool_MbSendReqFields(stDcDiscover, kPort, 7, IVRA_MSG_PORT_MB_QUERY); }, IVRA_MSG_PORT_MB_QUERY, 7,
         {0x10, 0x80, 0x03, 0x00, 0x00, 0x01, 0x06, 0x14, 0x03, 0x01, 0x00, 0x00, 0x01}},
        {"Modbus single write by value", [&] { return EquipTool_MbSendReqFields(stWrite, kPort, 0x1234, IVRA_MSG_PORT_MB_WRITE); },
         IVRA_MSG_PORT_MB_WRITE, 0x1234, {0x42, 0x00, 0x03, 0x00, 0x08, 0x03, 0x06, 0x01, 0x06, 0x03, 0x08, 0x00, 0x0A}},
        {"Modbus write-multiple of two values: 18 bytes, byte count 4",
         [&] { return EquipTool_MbSendWriteMulti(stMulti, kPort, 2, IVRA_MSG_PORT_MB_WRITE, au16Two); }, IVRA_MSG_PORT_MB_WRITE, 2,
         {0x07, 0x01, 0x03, 0x00, 0x10, 0x00, 11, 20, 16, 0x00, 0x10, 0x00, 0x02, 4, 0x07, 0xE8, 0xAB, 0xCD}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0, row.send());
        u16 u16Type = 0, u16Src = 0, u16Seq = 0xFFFF;
        EXPECT_EQ(row.payload, Take(&u16Type, &u16Src, &u16Seq));
        EXPECT_EQ(row.u16Type, u16Type);
        EXPECT_EQ(row.u16Seq, u16Seq);
        EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, u16Src);
    }
}

TEST_F(EquipToolTest, ModbusFailedPostsFreeTheirMessages)
{
    const MbRequest stReq = {0, 1, 0x800A, 3, 0, 6, 1, 3};
    const u16 au16Values[6] = {};
    const MbRequest stMulti = {0, 6, 3, 3, 0, 19, 20, 16};
    EXPECT_NE(0, EquipTool_MbSendReq(&stReq, 59, 0, IVRA_MSG_PORT_MB_QUERY)) << "no task serves module 59";
    EXPECT_NE(0, EquipTool_MbSendReqFields(stReq, 59, 0, IVRA_MSG_PORT_MB_WRITE));
    EXPECT_NE(0, EquipTool_MbSendWriteMulti(stMulti, 59, 0, IVRA_MSG_PORT_MB_WRITE, au16Values));
    EXPECT_EQ(1, EquipTool_MbSendWriteMulti(stMulti, kPort, 0, IVRA_MSG_PORT_MB_WRITE, nullptr));
    MsgHead *pstMsg = nullptr;
    EXPECT_NE(0u, IVRA_MsgRecv(kPort, &pstMsg, 0)) << "nothing reached the port";
}

TEST_F(EquipToolTest, ModbusReplyHeadStaysInsideThePayload)
{
    /* answer of slave 1 to a read of 2 registers: key 0x0042, tag 0x0300, result 0, 7 frame bytes, padding */
    const std::vector<u8> answer = {0x42, 0x00, 0x00, 0x03, 0, 7, 1, 3, 4, 0x00, 0x0A, 0x00, 0x0B, 0, 0, 0, 0};
    const u8 *pu8 = answer.data();
    MbReplyHead stHead;
    ASSERT_EQ(0, EquipTool_MbGetReplyHead(&pu8, static_cast<u16>(answer.size()), &stHead));
    EXPECT_EQ(answer.data() + 8, pu8) << "cursor at the byte count";
    EXPECT_EQ(0x0042, stHead.u16Key);
    EXPECT_EQ(0x0300, stHead.u16Tag);
    EXPECT_EQ(0, stHead.u8Result);
    EXPECT_EQ(7, stHead.u8Length);
    EXPECT_EQ(1, stHead.u8Slave);
    EXPECT_EQ(3, stHead.u8Function);
    EXPECT_EQ(5, EquipTool_MbReplyDataLen(&stHead, static_cast<u16>(answer.size())));
    EXPECT_EQ(2, EquipTool_MbReplyDataLen(&stHead, 10)) << "a payload cut short bounds the frame";
    stHead.u8Length = 1;
    EXPECT_EQ(0, EquipTool_MbReplyDataLen(&stHead, static_cast<u16>(answer.size())));

    pu8 = answer.data();
    EXPECT_EQ(1, EquipTool_MbGetReplyHead(&pu8, 7, &stHead));
    EXPECT_EQ(answer.data(), pu8) << "a short payload leaves the cursor";
    EXPECT_EQ(0, stHead.u16Key);
    pu8 = nullptr;
    EXPECT_EQ(1, EquipTool_MbGetReplyHead(&pu8, 17, &stHead));
}

}  // namespace
