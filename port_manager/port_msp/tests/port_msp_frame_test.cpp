/*
 * The MSP frame collector, checksum and the slave's identity frame.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "port_msp.h"

namespace {

u8 FeedAll(MspRx &stRx, const std::vector<u8> &bytes)
{
    u8 u8Ev = MSP_RX_MORE;
    stRx.u16Count = 0;
    for (u8 b : bytes) {
        u8Ev = MspRxFeed(&stRx, b);
        if (u8Ev != MSP_RX_MORE) {
            break;
        }
    }
    return u8Ev;
}

TEST(MspFrame, ChecksumOfTheConnectFrameIs0xCC)
{
    const u8 kFrame[] = {0x05, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF, 0xCC};
    EXPECT_EQ(0xCC, MspChecksum(kFrame, 4));
    static MspRx stRx;
    EXPECT_EQ(MSP_RX_COMPLETE, FeedAll(stRx, std::vector<u8>(kFrame, kFrame + 8)));
    EXPECT_TRUE(MspRxValid(&stRx));
    stRx.au8Frame[7] = 0xCD;
    EXPECT_FALSE(MspRxValid(&stRx));
}

TEST(MspFrame, LengthsOutsideFourTo2000AreAbandonedAtTheThirdByte)
{
    const struct {
        u16 u16L;
        bool bTaken;
    } kCases[] = {{3, false}, {2001, false}, {0, false}, {0xFFFF, false}, {4, true}, {2000, true}};
    static MspRx stRx;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.u16L);
        stRx.u16Count = 0;
        EXPECT_EQ(MSP_RX_MORE, MspRxFeed(&stRx, 0x05));
        EXPECT_EQ(MSP_RX_MORE, MspRxFeed(&stRx, static_cast<u8>(c.u16L >> 8)));
        u8 u8Ev = MspRxFeed(&stRx, static_cast<u8>(c.u16L));
        if (!c.bTaken) {
            EXPECT_EQ(MSP_RX_BAD_LEN, u8Ev);
            EXPECT_EQ(0, stRx.u16Count);
            continue;
        }
        EXPECT_EQ(MSP_RX_MORE, u8Ev);
        u32 u32Sum = (c.u16L >> 8) + (c.u16L & 0xFF);
        for (u32 i = 0; i < c.u16L; i++) {
            ASSERT_EQ(MSP_RX_MORE, MspRxFeed(&stRx, static_cast<u8>(i)));
            u32Sum += static_cast<u8>(i);
        }
        EXPECT_EQ(MSP_RX_COMPLETE, MspRxFeed(&stRx, static_cast<u8>(u32Sum)));
        EXPECT_TRUE(MspRxValid(&stRx));
    }
}

TEST(MspFrame, IdentityFrameCarriesTheBoardLetterTextsAndSum)
{
    u8 au8[MSP_IDENT_LEN];
    ASSERT_TRUE(MspBuildIdentity(&g_stMspSlaveIdent, 'B', au8));
    const u8 kHead[] = {0x00, 0x00, 0x2E, 0xC9, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 'B',
                        0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(0, memcmp(kHead, au8, sizeof(kHead)));
    EXPECT_EQ(0, memcmp("ZEV31T      ", au8 + 24, 12));
    EXPECT_EQ(0x01, au8[48]);
    u32 u32Sum = 0;
    for (int i = 1; i <= 48; i++) {
        u32Sum += au8[i];
    }
    EXPECT_EQ(static_cast<u8>(u32Sum), au8[49]);

    MspSlaveIdent stLong = g_stMspSlaveIdent;
    stLong.pszText2 = "A-NAME-LONGER-THAN-TWELVE";
    ASSERT_TRUE(MspBuildIdentity(&stLong, 'A', au8));
    EXPECT_EQ(0, memcmp("A-NAME-LONGE", au8 + 36, 12)) << "cut to 12";
    stLong.pszText1 = nullptr;
    EXPECT_FALSE(MspBuildIdentity(&stLong, 'A', au8));
}

}  // namespace
