/*
 * The start of the TCP link: bad arguments, and a table without exactly one
 * row of protocol type 12 starts nothing (the link's module stays without a
 * queue).
 */
#include <gtest/gtest.h>

#include "ivra_port.h"
#include "msg_manager.h"

namespace {

bool ModuleHasQueue(u16 u16Module)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_REG, 0, 1);
    if (pstMsg == nullptr) {
        return false;
    }
    if (IVRA_MsgPost(u16Module, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return false;
    }
    return true;
}

TEST(TcpBinInit, OnlyASingleRowStartsTheLink)
{
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    const PortTableItem kRow = {IVRA_PORT_LINK_NET, IVRA_PORT_PROTO_TCP_BIN, 0, 11, 0, nullptr, nullptr};
    const PortTableItem kOther = {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, 0xCC01, 15, 0, nullptr, nullptr};
    u8 u8Cursor = 21;
    EXPECT_EQ(IVRA_ERR_PORT_PARAM, IVRA_PortTcpBinInit(nullptr, 1, &u8Cursor));
    EXPECT_EQ(IVRA_ERR_PORT_PARAM, IVRA_PortTcpBinInit(&kRow, 0, &u8Cursor));
    const PortTableItem kNone[] = {kOther};
    EXPECT_EQ(0u, IVRA_PortTcpBinInit(kNone, 1, &u8Cursor));
    const PortTableItem kTwo[] = {kRow, kOther, kRow};
    EXPECT_EQ(0u, IVRA_PortTcpBinInit(kTwo, 3, &u8Cursor));
    EXPECT_FALSE(ModuleHasQueue(11)) << "nothing started";
    EXPECT_EQ(21, u8Cursor);
}

}  // namespace
