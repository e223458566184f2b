/*
 * Sends port messages through the builders from module 20 to module 21 and compares the payload
 * bytes that arrive with hand-written ones. The fixture starts the message manager, creates a task
 * and registers a queue for module 21 alone, so the source is just a number carried in the message
 * header. After a successful send, Take pulls the message back out, checks its header and proves
 * that the queue is empty again. The builders return 0 when the message was posted and 1 when it
 * was not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ivra_port.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kSrc = 20;
constexpr u16 kDst = 21;

void IdleTask(u32, u32, u32, u32) { QTA_TaskDelay(60000); }

using Bytes = std::vector<u8>;

class PortBuildersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Registering the module takes this task's id, so the task has to exist first.
        ASSERT_EQ(0u, QTA_TaskCreate("IDLE", &m_u32Task, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kDst, m_u32Task, 0x1, 8));
    }
    /* The one message that reached the destination: its header fields and payload up to its length field. */
    Bytes Take(u16 *pu16Type, u16 *pu16Len)
    {
        MsgHead *pstMsg = nullptr;
        EXPECT_EQ(0u, IVRA_MsgRecv(kDst, &pstMsg, 1));
        // EXPECT_EQ does not end the function, so a failed receive must leave here before the
        // header is read.
        if (pstMsg == nullptr) {
            return {};
        }
        EXPECT_EQ(kSrc, pstMsg->u16SrcModule);
        EXPECT_EQ(0, pstMsg->u16Sequence);
        *pu16Type = pstMsg->u16MsgType;
        *pu16Len = pstMsg->u16PayloadLen;
        // The payload is copied into the vector because the message is freed right after.
        Bytes b(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
        IVRA_MsgFree(pstMsg);
        MsgHead *pstMore = nullptr;
        // A second receive must fail; a builder that posted twice would otherwise leave a message
        // for the next case to trip over.
        EXPECT_NE(0u, IVRA_MsgRecv(kDst, &pstMore, 1));
        return b;
    }
    u32 m_u32Task = 0;
};

TEST_F(PortBuildersTest, RegistrationRecordOfTheCanPort)
{
    const PortRegInfo stInfo = {64, 71, 0x604, 1, 1, 1, 255};
    ASSERT_EQ(0, IVRA_PortSendRegMsg(IVRA_MSG_PORT_REG, kSrc, kDst, &stInfo));
    u16 u16Type = 0;
    u16 u16Len = 0;
    Bytes b = Take(&u16Type, &u16Len);
    EXPECT_EQ(IVRA_MSG_PORT_REG, u16Type);
    EXPECT_EQ(12, u16Len);
    // Multi-byte values travel low byte first: 64 arrives as 40 00, 71 as 47 00 and 0x604 as 04
    // 06. The order is not that of the struct, since 255 (FF) comes ahead of 0x604.
    EXPECT_EQ((Bytes{0x01, 0x01, 0x40, 0x00, 0x47, 0x00, 0xFF, 0x04, 0x06, 0x01, 0x00, 0x00}), b);
}

TEST_F(PortBuildersTest, EveryShapeWithItsPayloadAndLength)
{
    const u8 au8Addr[3] = {7, 8, 9};
    const u8 au8Data[4] = {0x00, 0x10, 0x00, 0x02};
    const MsRegInfo stMs = {3, 0x0102, 0x0304, 0x0605, 0x0A0B};
    // The 6 counts the address 1, the function code 3 and the four data bytes. The expected
    // payload has two zero bytes after those, which the 6 does not include.
    const PortMbFrameRec stMb = {0x1122, 0x3344, 6, 1, 3, au8Data};
    const PortRecvRec stRecv = {0, 6, 33, 3, au8Data};
    const PortCanRawRec stRaw = {{0xA1, 0xA2, 0xA3}, 0xBEEF, au8Data};

    struct Case {
        const char *pszName;
        u16 (*pfnSend)(const void *);
        const void *pArg;
        u16 u16Type;
        Bytes expected;
    };
    // Only a lambda without captures converts to a plain function pointer, so the lambdas below
    // cannot reach the locals. These statics hand them the addresses and are set anew on each run
    // of the test.
    static const MsRegInfo *s_pstMs;
    static const PortMbFrameRec *s_pstMb;
    static const PortRecvRec *s_pstRecv;
    static const PortCanRawRec *s_pstRaw;
    static const u8 *s_pu8Addr;
    s_pstMs = &stMs;
    s_pstMb = &stMb;
    s_pstRecv = &stRecv;
    s_pstRaw = &stRaw;
    s_pu8Addr = au8Addr;
    const Case kCases[] = {
        {"ms reg", [](const void *) { return IVRA_PortSendMsRegMsg(kSrc, kDst, s_pstMs); }, nullptr, 0x601,
         Bytes{3, 0x02, 0x01, 0x04, 0x03, 0x05, 0x06, 0x0B, 0x0A}},
        {"addr search", [](const void *) { return IVRA_PortSendAddrSearch(kSrc, kDst, 3, s_pu8Addr); }, nullptr, 0x603,
         Bytes{5, 3, 7, 8, 9}},
        {"addr unreg", [](const void *) { return IVRA_PortSendAddrUnreg(kSrc, kDst, 3, s_pu8Addr); }, nullptr, 0x602,
         Bytes{0, 3, 7, 8, 9}},
        {"range", [](const void *) { return IVRA_PortSendRange(0x601, kSrc, kDst, 3, 16); }, nullptr, 0x601,
         Bytes{3, 16}},
        {"mb frame", [](const void *) { return IVRA_PortSendMbFrame(0x603, kSrc, kDst, s_pstMb); }, nullptr, 0x603,
         Bytes{0x22, 0x11, 0x44, 0x33, 6, 1, 3, 0x00, 0x10, 0x00, 0x02, 0, 0}},
        {"recv ind", [](const void *) { return IVRA_PortSendRecvInd(kSrc, kDst, s_pstRecv); }, nullptr, 0x605,
         Bytes{0, 6, 33, 3, 0x00, 0x10, 0x00, 0x02, 0, 0}},
        {"can raw", [](const void *) { return IVRA_PortSendCanRaw(kSrc, kDst, 4, s_pstRaw); }, nullptr, 0x607,
         Bytes{0xA1, 0xA2, 0xA3, 0xEF, 0xBE, 0x00, 0x10, 0x00, 0x02, 0, 0}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0, c.pfnSend(c.pArg));
        u16 u16Type = 0;
        u16 u16Len = 0;
        Bytes b = Take(&u16Type, &u16Len);
        EXPECT_EQ(c.u16Type, u16Type);
        // The vector is as long as the header's length field said, so this comparison covers the
        // length too.
        EXPECT_EQ(c.expected, b);
    }
}

TEST_F(PortBuildersTest, PostToAModuleWithoutQueueFailsAndFreesTheMessage)
{
    const PortRegInfo stInfo = {1, 2, 0x604, 1, 0, 1, 255};
    // Neither 30 nor 64 was registered by the fixture.
    EXPECT_EQ(1, IVRA_PortSendRegMsg(IVRA_MSG_PORT_REG, kSrc, 30, &stInfo));
    EXPECT_EQ(1, IVRA_PortSendRange(0x601, kSrc, 64, 3, 16));
    /* A Modbus frame needs at least its address and function code. */
    const PortMbFrameRec stShort = {1, 2, 1, 1, 3, nullptr};
    EXPECT_EQ(1, IVRA_PortSendMbFrame(0x603, kSrc, kDst, &stShort));
    MsgHead *pstMsg = nullptr;
    // The short frame was addressed to module 21, which has a queue, so finding it empty shows
    // that nothing was posted.
    EXPECT_NE(0u, IVRA_MsgRecv(kDst, &pstMsg, 1));
}

}  // namespace
