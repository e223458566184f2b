/*
 * Exercises the Modbus RTU frame functions on plain byte arrays, with no port task or serial line.
 * Rx() wraps bytes as a receive record for the length and frame checks, and WithCrc() turns a bare
 * frame into one as it goes on the line. WithCrc() relies on the builder under test, so the first
 * test pins that builder to literal bytes before the others lean on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ivra_port.h"
#include "port_modbus_rtu.h"

namespace {

using Bytes = std::vector<u8>;

// u8Slave 0 makes the record a master's, waiting for a response; 1 makes it a slave's, waiting for
// a request. The copy has no bound of its own, so b must fit in au8Buf.
PortMbRx Rx(const Bytes &b, u8 u8Slave)
{
    PortMbRx stRx{};
    stRx.u8SlaveMode = u8Slave;
    stRx.u16Count = static_cast<u16>(b.size());
    memcpy(stRx.au8Buf, b.data(), b.size());
    return stRx;
}

Bytes WithCrc(Bytes b)
{
    Bytes out(b.size() + 2);
    EXPECT_EQ(0, IVRA_PortMbBuildFrame(static_cast<u16>(b.size()), b.data(), out.data()));
    return out;
}

TEST(ModbusRtuTest, CrcOfTheStandardsReadRequest)
{
    const u8 au8Req[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(0x0A84, IVRA_PortCrc16(au8Req, 6));
    // With no bytes the CRC stays at its start value.
    EXPECT_EQ(0xFFFF, IVRA_PortCrc16(au8Req, 0));
    EXPECT_EQ((Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}), WithCrc(Bytes(au8Req, au8Req + 6)));
    /* CRC-16/MODBUS check value of "123456789". */
    EXPECT_EQ(0x4B37, IVRA_PortCrc16(reinterpret_cast<const u8 *>("123456789"), 9));
}

TEST(ModbusRtuTest, FcsTestAndBuildRefusals)
{
    Bytes b = WithCrc({0x11, 0x06, 0x00, 0x01, 0x00, 0x03});
    // The length leaves out the CRC: 6 data bytes, then the CRC in b[6] and b[7].
    EXPECT_EQ(0, IVRA_PortMbCheckFcs(6, b.data()));
    b[7] ^= 0x01;
    EXPECT_EQ(IVRA_ERR_PORT_CRC, IVRA_PortMbCheckFcs(6, b.data()));
    u8 au8Out[4];
    EXPECT_EQ(1, IVRA_PortMbBuildFrame(2, nullptr, au8Out));
    EXPECT_EQ(1, IVRA_PortMbBuildFrame(2, au8Out, nullptr));
}

TEST(ModbusRtuTest, ExpectedLengthRules)
{
    // u8Len counts the bytes between the function code and the CRC. A 0x03 response with byte
    // count 4 gives 5, the count byte plus its data; a 0x10 request with byte count 4 gives 4 + 1
    // + 4 = 9. In the last row 0xFF + 1 wraps to 0.
    const struct {
        const char *pszName;
        u8 u8Slave;
        Bytes rx;
        u8 u8Len;
    } kCases[] = {
        {"4 bytes: nothing yet", 0, {1, 3, 2, 0}, 0},
        {"response 0x03 by byte count", 0, {1, 3, 4, 0, 1}, 5},
        {"response 0x06", 0, {1, 6, 0, 1, 0}, 4},
        {"response 0x10", 0, {1, 0x10, 0, 1, 0}, 4},
        {"exception response", 0, {1, 0x83, 2, 0xC0, 0xF1}, 1},
        {"response 0x41 by rx[3]", 0, {1, 0x41, 0, 7, 0}, 9},
        {"response 0x2B ends by silence", 0, {1, 0x2B, 0, 7, 0}, 255},
        {"request 0x03", 1, {33, 3, 0, 0, 0}, 4},
        {"request 0x06", 1, {33, 6, 0, 0, 0}, 4},
        /* a standard read or single write is 4 data bytes, whatever its third byte */
        {"request 0x01", 1, {33, 1, 0, 0, 0}, 4},
        {"request 0x02", 1, {33, 2, 0x10, 0, 0}, 4},
        {"request 0x04", 1, {33, 4, 0x10, 0, 0}, 4},
        {"request 0x05", 1, {33, 5, 0, 0, 0xFF}, 4},
        {"request 0x2B", 1, {33, 0x2B, 0x0E, 1, 0}, 3},
        {"request 0x10 before its byte count", 1, {33, 0x10, 0, 0, 0, 2}, 0},
        {"request 0x10 with its byte count", 1, {33, 0x10, 0, 0, 0, 2, 4}, 9},
        {"request 0x41 by rx[3]", 1, {33, 0x41, 0, 3, 0}, 5},
        {"request of another code by rx[2]", 1, {33, 0x17, 9, 0, 0}, 10},
        {"length in 8 bits", 0, {1, 3, 0xFF, 0, 0}, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        PortMbRx stRx = Rx(c.rx, c.u8Slave);
        EXPECT_EQ(c.u8Len, IVRA_PortMbExpectedLen(&stRx));
    }
}

TEST(ModbusRtuTest, MasterCheckAgainstTheRequest)
{
    const struct {
        const char *pszName;
        Bytes rx;
        u8 u8Result;
        u8 u8Status;
        u8 u8Function;
    } kCases[] = {
        {"good answer", WithCrc({1, 3, 2, 0x12, 0x34}), PORT_MB_CHECK_GOOD, 0, 3},
        {"another device", WithCrc({2, 3, 2, 0x12, 0x34}), PORT_MB_CHECK_IGNORE, 0, 3},
        {"too short", {1, 3, 0, 0}, PORT_MB_CHECK_IGNORE, 0, 3},
        {"exception", WithCrc({1, 0x83, 2}), PORT_MB_CHECK_GOOD, 7, 0x83},
        {"wrong function", WithCrc({1, 4, 2, 0, 0}), PORT_MB_CHECK_ERROR, 6, 3},
        {"wrong crc", {1, 3, 2, 0x12, 0x34, 0x00, 0x00}, PORT_MB_CHECK_ERROR, 4, 3},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        PortMbRx stRx = Rx(c.rx, 0);
        // Set up anew for each row because the check writes into it: address 1, function 3, length
        // 8, status 0.
        PortMbFrameTrans stTrans = {1, 3, 8, 0};
        EXPECT_EQ(c.u8Result, IVRA_PortMbCheckFrame(&stRx, &stTrans));
        EXPECT_EQ(c.u8Status, stTrans.u8Status);
        EXPECT_EQ(c.u8Function, stTrans.u8Function);
        // Above 4 bytes the length becomes the frame size less the CRC, even for an ignored frame:
        // 7 bytes give 5. The 4-byte row leaves the 8 untouched.
        EXPECT_EQ(c.rx.size() > 4 ? c.rx.size() - 2 : 8u, stTrans.u16DataLen);
    }
}

TEST(ModbusRtuTest, SlaveCheckTakesAddressAndFunctionFromTheFrame)
{
    PortMbRx stRx = Rx(WithCrc({33, 3, 0, 0, 0, 2}), 1);
    PortMbFrameTrans stTrans = {0, 0, 0, 0};
    EXPECT_EQ(PORT_MB_CHECK_GOOD, IVRA_PortMbCheckFrame(&stRx, &stTrans));
    EXPECT_EQ(33, stTrans.u8Address);
    EXPECT_EQ(3, stTrans.u8Function);
    EXPECT_EQ(6, stTrans.u16DataLen);
    // Spoils the second CRC byte of the 8-byte frame, leaving address and function intact.
    stRx.au8Buf[7] ^= 0xFF;
    EXPECT_EQ(PORT_MB_CHECK_ERROR, IVRA_PortMbCheckFrame(&stRx, &stTrans));
    EXPECT_EQ(PORT_MB_ST_CRC, stTrans.u8Status);
}

}  // namespace
