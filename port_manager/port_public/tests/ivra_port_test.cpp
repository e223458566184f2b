#include <gtest/gtest.h>

#include "ivra_port.h"

namespace {

/* The rows of normal operation: kind, protocol, device, module. */
const PortTableItem g_astPortTable[] = {
    {3, 11, 0, 16, 0, nullptr, nullptr},      {3, 18, 0, 47, 0, nullptr, nullptr},
    {0, 2, 0xCC02, 14, 0, nullptr, nullptr},  {0, 1, 0xCC05, 19, 0, nullptr, nullptr},
    {0, 1, 0xCC01, 45, 0, nullptr, nullptr},  {0, 5, 0xCC01, 15, 0, nullptr, nullptr},
    {0, 2, 0xCC01, 10, 0, nullptr, nullptr},  {1, 3, 0xCA00, 12, 0, nullptr, nullptr},
    {0, 2, 0xCC05, 18, 0, nullptr, nullptr},  {2, 12, 0, 11, 0, nullptr, nullptr},
};
const u8 IVRA_PORT_TABLE_ROWS = 10;

TEST(PortTableTest, RowsOfEachProtocolInTheNormalTable)
{
    const u8 u8Rows = IVRA_PORT_TABLE_ROWS;
    EXPECT_EQ(2, IVRA_PortTableCount(g_astPortTable, u8Rows, IVRA_PORT_PROTO_MODBUS));
    EXPECT_EQ(3, IVRA_PortTableCount(g_astPortTable, u8Rows, IVRA_PORT_PROTO_MSP));
    EXPECT_EQ(1, IVRA_PortTableCount(g_astPortTable, u8Rows, IVRA_PORT_PROTO_YDN));
    EXPECT_EQ(0, IVRA_PortTableCount(g_astPortTable, u8Rows, 4));   /* Bluetooth: no row */
    EXPECT_EQ(0, IVRA_PortTableCount(nullptr, u8Rows, IVRA_PORT_PROTO_MODBUS));
}

TEST(PortTableTest, OnlyCc02IsDedicated)
{
    const u8 u8Rows = IVRA_PORT_TABLE_ROWS;
    EXPECT_EQ(1, IVRA_PortTableIsDedicated(g_astPortTable, u8Rows, 0xCC02));
    EXPECT_EQ(0, IVRA_PortTableIsDedicated(g_astPortTable, u8Rows, 0xCC01));
    EXPECT_EQ(0, IVRA_PortTableIsDedicated(g_astPortTable, u8Rows, 0xCC05));
    EXPECT_EQ(0, IVRA_PortTableIsDedicated(g_astPortTable, u8Rows, 0xCC07));   /* no row at all */
}

TEST(PortTableTest, BaudRateCodesBothWays)
{
    const struct {
        u32 u32Code;
        u32 u32Speed;
    } kCases[] = {{1, 9600}, {2, 19200}, {3, 1200}, {4, 2400}, {5, 4800}, {6, 14400}, {7, 115200}};
    for (const auto &c : kCases) {
        u32 u32Speed = 0;
        u32 u32Code = 0;
        EXPECT_EQ(0, IVRA_PortBaudCodeToSpeed(c.u32Code, &u32Speed));
        EXPECT_EQ(c.u32Speed, u32Speed);
        EXPECT_EQ(0, IVRA_PortSpeedToBaudCode(c.u32Speed, &u32Code));
        EXPECT_EQ(c.u32Code, u32Code);
    }
    u32 u32Out = 77;
    EXPECT_EQ(1, IVRA_PortBaudCodeToSpeed(8, &u32Out));
    EXPECT_EQ(1, IVRA_PortBaudCodeToSpeed(0, &u32Out));
    EXPECT_EQ(1, IVRA_PortSpeedToBaudCode(38400, &u32Out));
    EXPECT_EQ(77u, u32Out);
}

TEST(PortTableTest, EventBitsRunOutAfter32)
{
    IVRA_PortEventBitReset();
    for (u32 i = 0; i < 32; i++) {
        u32 u32Mask = 0;
        ASSERT_EQ(0, IVRA_PortEventBitAlloc(&u32Mask));
        EXPECT_EQ(1u << i, u32Mask);
    }
    u32 u32Mask = 5;
    EXPECT_EQ(IVRA_ERR_PORT_EVENT_BITS, IVRA_PortEventBitAlloc(&u32Mask));
    EXPECT_EQ(0u, u32Mask);
    IVRA_PortEventBitReset();
    ASSERT_EQ(0, IVRA_PortEventBitAlloc(&u32Mask));
    EXPECT_EQ(1u, u32Mask);
}

TEST(PortTableTest, MaskToBitTakesExactlyOneBit)
{
    u32 u32Bit = 99;
    EXPECT_EQ(1, IVRA_PortMaskToBit(0x6, &u32Bit));
    EXPECT_EQ(1, IVRA_PortMaskToBit(0, &u32Bit));
    EXPECT_EQ(99u, u32Bit);
    EXPECT_EQ(0, IVRA_PortMaskToBit(0x80000000u, &u32Bit));
    EXPECT_EQ(31u, u32Bit);
    EXPECT_EQ(0, IVRA_PortMaskToBit(1, &u32Bit));
    EXPECT_EQ(0u, u32Bit);
}

TEST(PortTableTest, TaskEventRegistrationRefusesMasksOfNoneOrSeveralBits)
{
    static int s_iContext = 0;
    auto pfn = [](u32, void *, u32, void *) -> u16 { return 0; };
    EXPECT_EQ(1, IVRA_PortTaskEventReg(0x6, &s_iContext, pfn));
    EXPECT_EQ(1, IVRA_PortTaskEventReg(0, &s_iContext, pfn));
    EXPECT_EQ(0, IVRA_PortTaskEventReg(0x80000000u, &s_iContext, pfn));
}

}  // namespace
