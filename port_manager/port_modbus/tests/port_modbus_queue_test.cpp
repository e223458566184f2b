/*
 * The Modbus master's request queue and the answers it delivers, on the
 * board's ttyS5 against a pymodbus slave: requests beyond the 32 queued are
 * answered at once with status 2, the 21st such overflow during one exchange
 * abandons that exchange, and a slave's answer with a wrong CRC or a wrong
 * function code reaches the requester with status 4 or 6 and the bytes
 * received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "drv_uart.h"
#include "eventually.h"
#include "ivra_port.h"
#include "messages.h"
#include "modbus_slave.h"
#include "msg_manager.h"
#include "port_modbus_rtu.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;
using zevtest::ModbusSlave;

constexpr u16 kUser = 31;     /* the requesting module */
constexpr u16 kMaster = 19;   /* CC05, own address 0 */
constexpr u16 kKey = 0x2211;

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kAdr0 = 0;
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC05, kMaster, 0, &kLine, &kAdr0},
};

Bytes Query(u8 u8Adr, u16 u16Start, u16 u16Count)
{
    return {u8Adr, 3, static_cast<u8>(u16Start >> 8), static_cast<u8>(u16Start), static_cast<u8>(u16Count >> 8),
            static_cast<u8>(u16Count)};
}

/* A query 0x608 {u16 key; u16 timeout (100 ms); u16 tag; u8 n; frame}; a full port queue holds it back a while. */
void PostQuery(u16 u16Tag, u16 u16Timeout, const Bytes &frame)
{
    Bytes b{static_cast<u8>(kKey), static_cast<u8>(kKey >> 8), static_cast<u8>(u16Timeout),
            static_cast<u8>(u16Timeout >> 8), static_cast<u8>(u16Tag), static_cast<u8>(u16Tag >> 8),
            static_cast<u8>(frame.size())};
    b.insert(b.end(), frame.begin(), frame.end());
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, IVRA_MSG_PORT_MB_QUERY, 5, static_cast<u16>(b.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(b.begin(), b.end(), IVRA_MsgPayload(pstMsg));
    const u16 u16Ret = IVRA_MsgPost(kMaster, pstMsg, 5000);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    ASSERT_EQ(0u, u16Ret);
}

/* An answer {u16 key; u16 tag; u8 status; u8 n; n bytes of the frame received, without its CRC}. */
struct Answer {
    u16 u16Tag;
    u8 u8Status;
    Bytes frame;
};

class ModbusQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Peer = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kUser, u32Peer, 0x1, 256));
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortModbusInit(kTable, 1, &u8Cursor));
    }
    static void TearDownTestSuite()
    {
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    void SetUp() override
    {
        /* unit 1 holds registers 0 and 1; unit 7 is not there */
        ASSERT_TRUE(m_slave.Start(zevtest::HostPath("/sim/tty/ttyS5"), {{1, {{0, 10}, {1, 11}}}}));
        /* the slave opens its line a little after it says ready: ask until it answers */
        ASSERT_TRUE(zevtest::Eventually(
            [&] {
                PostQuery(1, 5, Query(1, 0, 2));
                std::vector<Answer> got;
                return Collect(&got, 1, 3000) && got[0].u8Status == PORT_MB_ST_OK;
            },
            30000, 200));
    }
    void TearDown() override
    {
        m_slave.Stop();
        std::vector<Answer> rest;
        (void)Collect(&rest, 1000, 200);
    }
    /* Takes answers until n have come or no answer comes within the wait; true when n came. */
    static bool Collect(std::vector<Answer> *pOut, size_t uCount, int iLimitMs = 30000)
    {
        (void)zevtest::Eventually(
            [&] {
                for (const zevtest::Reply &r : zevtest::DrainMessages(kUser, 1)) {
                    const std::string &p = r.payload;
                    if (r.type != IVRA_MSG_PORT_MB_QUERY || p.size() < 6 || p.size() < 6u + static_cast<u8>(p[5])) {
                        ADD_FAILURE() << "not an answer: type " << r.type << ", " << p.size() << " bytes";
                        continue;
                    }
                    const u16 u16Tag = static_cast<u16>(static_cast<u8>(p[2]) | (static_cast<u8>(p[3]) << 8));
                    pOut->push_back({u16Tag, static_cast<u8>(p[4]),
                                     Bytes(p.begin() + 6, p.begin() + 6 + static_cast<u8>(p[5]))});
                }
                return pOut->size() >= uCount;
            },
            iLimitMs, 2);
        return pOut->size() >= uCount;
    }
    static std::string s_strRoot;
    ModbusSlave m_slave;
};

std::string ModbusQueueTest::s_strRoot;

/* While an exchange waits for a silent slave the queue takes 32 requests; each further one is
 * answered at once with status 2 and counts as an overflow of the exchange in progress: the
 * 21st abandons it unanswered, fewer leave it to its time-out (status 3). The queued requests
 * follow in their order. */
TEST_F(ModbusQueueTest, ThirtyTwoAreQueuedTheRestAnsweredWithStatusTwo)
{
    struct Case {
        u32 u32Overflows;
        bool bAbandoned;
    };
    const Case kCases[] = {{20, false}, {21, true}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.u32Overflows << " overflows");
        m_slave.Clear();
        const Bytes waiting = Query(7, 0x100, 1);
        PostQuery(0x100, 20, waiting);   /* 2 s of waiting for unit 7 */
        ASSERT_TRUE(m_slave.WaitFrame(ModbusSlave::WithCrc(waiting))) << "the exchange is on the line";
        for (u16 i = 0; i < 32; ++i) {
            PostQuery(static_cast<u16>(0x200 + i), 1, Query(7, i, 1));
        }
        for (u16 i = 0; i < c.u32Overflows; ++i) {
            PostQuery(static_cast<u16>(0x300 + i), 1, Query(7, static_cast<u16>(0x300 + i), 1));
        }
        std::vector<Answer> got;
        const size_t uAll = c.u32Overflows + 32 + (c.bAbandoned ? 0 : 1);
        ASSERT_TRUE(Collect(&got, uAll)) << got.size() << " answers";
        for (u16 i = 0; i < c.u32Overflows; ++i) {
            EXPECT_EQ(0x300 + i, got[i].u16Tag) << "refused at once, in order";
            EXPECT_EQ(PORT_MB_ST_QUEUE_FULL, got[i].u8Status);
            EXPECT_TRUE(got[i].frame.empty());
        }
        size_t uAt = c.u32Overflows;
        if (!c.bAbandoned) {
            EXPECT_EQ(0x100, got[uAt].u16Tag) << "the exchange ends by its time-out";
            EXPECT_EQ(PORT_MB_ST_TIMEOUT, got[uAt].u8Status);
            ++uAt;
        }
        for (u16 i = 0; i < 32; ++i, ++uAt) {
            EXPECT_EQ(0x200 + i, got[uAt].u16Tag) << "the queued requests in their order";
            EXPECT_EQ(PORT_MB_ST_TIMEOUT, got[uAt].u8Status);
        }
        ASSERT_TRUE(m_slave.WaitFrame(ModbusSlave::WithCrc(Query(7, 31, 1)))) << "the 32nd queued went out";
        EXPECT_EQ(33u, m_slave.Count(7, 3)) << "the exchange and the 32 queued; a refused request is never sent";
        std::vector<Answer> extra;
        EXPECT_FALSE(Collect(&extra, 1, 500)) << "no answer for the abandoned exchange or twice for another";
    }
}

/* A slave's answer with a wrong CRC or with another function code than asked is delivered with
 * status 4 or 6 and the bytes received without their last two. */
TEST_F(ModbusQueueTest, AnAnswerWithAWrongCrcOrFunctionIsDeliveredWithItsStatus)
{
    struct Case {
        const char *pszFault;
        u8 u8Status;
        Bytes frame;
    };
    const Case kCases[] = {
        {"crc", PORT_MB_ST_CRC, {1, 3, 4, 0, 10, 0, 11}},
        {"function", PORT_MB_ST_FUNCTION, {1, 4, 4, 0, 10, 0, 11}},
        {"none", PORT_MB_ST_OK, {1, 3, 4, 0, 10, 0, 11}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszFault);
        ASSERT_TRUE(m_slave.Spoil(1, c.pszFault));
        PostQuery(0x400, 5, Query(1, 0, 2));
        std::vector<Answer> got;
        ASSERT_TRUE(Collect(&got, 1));
        EXPECT_EQ(0x400, got[0].u16Tag);
        EXPECT_EQ(c.u8Status, got[0].u8Status);
        EXPECT_EQ(c.frame, got[0].frame);
    }
}

}  // namespace
