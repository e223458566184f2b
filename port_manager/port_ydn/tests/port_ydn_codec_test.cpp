/*
 * Checks the YDN codec without a port task or a serial line. Plain tests compare the length,
 * checksum, digit and builder functions with fixed values, while the fixture feeds whole strings
 * to a receiver one character at a time and collects the events. Frames are either written out in
 * full or given their CHKSUM by YdnChksum or YdnBuildFrame, so the fixed values in the plain tests
 * are what anchors the rest. One memory handle serves all receivers, and each fixture test returns
 * its frame buffer on teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port_ydn_codec.h"
#include "qta.h"

namespace {

// The static is initialised on the first call, so the handle is created once per process however
// many tests ask for it.
u32 Handle()
{
    static u32 s_u32Handle = [] {
        u32 u32H = 0;
        EXPECT_EQ(0u, QTA_HandleInitialize("ydn codec test", &u32H));
        return u32H;
    }();
    return s_u32Handle;
}

// u8Rtn and head belong to the last event of the string; with no event they keep their defaults.
struct Outcome {
    std::vector<u8> events;   /* every event other than none, in order */
    u8 u8Rtn = 0;
    std::string head;
};

class YdnRxTest : public ::testing::Test {
protected:
    void SetUp() override { YdnRxInit(&m_stRx, Handle()); }
    // A passed frame keeps its buffer until the next SOI, so without the reset it would stay
    // allocated after the test.
    void TearDown() override { YdnRxReset(&m_stRx); }
    Outcome Feed(const std::string &s)
    {
        Outcome o;
        for (char c : s) {
            u8 u8Ev = YdnRxFeed(&m_stRx, static_cast<u8>(c));
            if (u8Ev != YDN_EV_NONE) {
                o.events.push_back(u8Ev);
                // Copied at the event, because later characters of the same string may overwrite
                // the receiver's fields.
                o.u8Rtn = m_stRx.u8Rtn;
                o.head.assign(m_stRx.acHead, YDN_HEAD_CHARS);
            }
        }
        return o;
    }
    YdnRx m_stRx;
};

TEST(YdnCodecTest, LengthWithItsChecksum)
{
    EXPECT_EQ(0x0000, YdnLengthEncode(0));
    EXPECT_EQ(0xE002, YdnLengthEncode(2));
    EXPECT_EQ(0xD012, YdnLengthEncode(18));
    // Three nibbles of 15 add up to 45, which is 13 mod 16, so LCHKSUM is 3.
    EXPECT_EQ(0x3FFF, YdnLengthEncode(4095));
    EXPECT_TRUE(YdnLengthGood(0xE002));
    EXPECT_TRUE(YdnLengthGood(0x3FFF));
    EXPECT_FALSE(YdnLengthGood(0x1000));
    // F + 2 is 17, one off from a multiple of 16; E002 above gives exactly 16.
    EXPECT_FALSE(YdnLengthGood(0xF002));
}

TEST(YdnCodecTest, ChecksumAndDigits)
{
    const std::string body = "2001404F0000";
    EXPECT_EQ(0xFD9F, YdnChksum(body.data(), static_cast<u32>(body.size())));
    const std::string body21 = "2101404F0000";
    // One character code higher than the text before, so the checksum is one lower.
    EXPECT_EQ(0xFD9E, YdnChksum(body21.data(), static_cast<u32>(body21.size())));
    EXPECT_EQ(15, YdnHexValue('F'));
    EXPECT_EQ(-1, YdnHexValue('f'));
    EXPECT_EQ(-1, YdnHexValue('G'));
    u8 u8 = 0;
    EXPECT_FALSE(YdnDecodeByte("4f", &u8));
    EXPECT_TRUE(YdnDecodeByte("4F", &u8));
    EXPECT_EQ(0x4F, u8);
}

TEST(YdnCodecTest, FrameBuilderWithBlanksForInvalidPairs)
{
    /* INFO of two bytes: 0x12 valid, the second marked invalid. */
    const u8 au8Pairs[4] = {0, 0x12, 1, 0x34};
    char acOut[64];
    u32 u32Len = YdnBuildFrame(0x20, 0x01, 0x40, 0x00, au8Pairs, 4, acOut, sizeof(acOut));
    ASSERT_EQ(22u, u32Len);
    std::string s(acOut, u32Len);
    /* LENGTH of LENID 4: 4 + C = 0 mod 16, so C004. */
    EXPECT_EQ(std::string("~20014000C00412  "), s.substr(0, 17));
    std::string sum = std::string("20014000C00412  ");
    char acChk[5];
    snprintf(acChk, sizeof(acChk), "%04X", YdnChksum(sum.data(), static_cast<u32>(sum.size())));
    EXPECT_EQ(std::string(acChk), s.substr(17, 4));
    EXPECT_EQ('\r', s.back());
    EXPECT_EQ(0u, YdnBuildFrame(0x20, 1, 0x40, 0, au8Pairs, 3, acOut, sizeof(acOut)));        /* odd */
    EXPECT_EQ(0u, YdnBuildFrame(0x20, 1, 0x40, 0, au8Pairs, 4096, acOut, sizeof(acOut)));     /* too long */
    EXPECT_EQ(0u, YdnBuildFrame(0x20, 1, 0x40, 0, au8Pairs, 4, acOut, 21));                   /* no room */
}

TEST(YdnCodecTest, ErrorAnswerOfEighteenCharacters)
{
    char acOut[YDN_ERROR_ANSWER_CHARS];
    YdnBuildErrorAnswer("2001404F0000", 1, YDN_RTN_CHKSUM, acOut);
    EXPECT_EQ(std::string("~200140020000FDB7\r"), std::string(acOut, sizeof(acOut)));
    // The request's LENGTH 1000 is not echoed: the answer carries 0000. RTN 3 instead of 2 raises
    // the sum by one, so FDB7 becomes FDB6.
    YdnBuildErrorAnswer("2001404F1000", 1, YDN_RTN_LCHKSUM, acOut);
    EXPECT_EQ(std::string("~200140030000FDB6\r"), std::string(acOut, sizeof(acOut)));
}

TEST_F(YdnRxTest, GoodFrameWithoutInfo)
{
    Outcome o = Feed("~2001404F0000FD9F\r");
    ASSERT_EQ(std::vector<u8>{YDN_EV_FRAME}, o.events);
    YdnHead stHead;
    ASSERT_TRUE(YdnDecodeHead(m_stRx.acHead, &stHead));
    EXPECT_EQ(0x20, stHead.u8Ver);
    EXPECT_EQ(1, stHead.u8Adr);
    EXPECT_EQ(0x40, stHead.u8Cid1);
    EXPECT_EQ(0x4F, stHead.u8Cid2);
    u8 au8Info[4];
    // Starts at 99 so that the 0 expected below proves the count was written.
    u16 u16N = 99;
    ASSERT_TRUE(YdnRxInfo(&m_stRx, au8Info, sizeof(au8Info), &u16N));
    EXPECT_EQ(0, u16N);
}

TEST_F(YdnRxTest, FramesAndTheirOutcomes)
{
    // The lower-case 'f' inside the head stops the count at 7, so CR gives no event; the one after
    // the head comes at count 12 and is answered. The extra 0 is the 17th digit of a frame of 16,
    // which starts the discard.
    const struct {
        const char *pszName;
        std::string line;
        std::vector<u8> events;
        u8 u8Rtn;
    } kCases[] = {
        {"bad CHKSUM", "~2001404F0000FD9E\r", {YDN_EV_ERROR}, YDN_RTN_CHKSUM},
        {"bad LCHKSUM", "~2001404F1000FD9F\r", {YDN_EV_ERROR}, YDN_RTN_LCHKSUM},
        {"lower-case digit", "~2001404f0000FD9F\r", {}, 0},
        {"lower-case digit after the head", "~2001404F0000fD9F\r", {YDN_EV_ERROR}, YDN_RTN_CHKSUM},
        {"CR after fewer than 12", "~2001404F\r", {}, 0},
        {"SOI in the middle restarts", "~2001404F00~2001404F0000FD9F\r", {YDN_EV_FRAME}, 0},
        {"too long for its LENGTH", "~2001404F0000FD9F0\r", {YDN_EV_ERROR}, YDN_RTN_CHKSUM},
        {"too short for its LENGTH", "~2001404FE00211FD9F\r", {YDN_EV_ERROR}, YDN_RTN_CHKSUM},
        {"noise before SOI", "xx\r~2001404F0000FD9F\r", {YDN_EV_FRAME}, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        YdnRxReset(&m_stRx);
        Outcome o = Feed(c.line);
        EXPECT_EQ(c.events, o.events);
        // The return code is compared for errors alone, since a good frame leaves a 2 there as
        // well.
        if (!c.events.empty() && c.events[0] == YDN_EV_ERROR) {
            EXPECT_EQ(c.u8Rtn, o.u8Rtn);
        }
    }
}

TEST_F(YdnRxTest, InfoIsDecodedAndAnOddLenIdIsNotDelivered)
{
    char acFrame[64];
    const u8 au8Pairs[6] = {0, 0xAB, 0, 0x01, 0, 0xFF};
    // The builder's output goes straight into the receiver; its RTN argument 0x42 sits where the
    // receiver reads CID2.
    u32 u32Len = YdnBuildFrame(0x21, 0x05, 0x41, 0x42, au8Pairs, 6, acFrame, sizeof(acFrame));
    Outcome o = Feed(std::string(acFrame, u32Len));
    ASSERT_EQ(std::vector<u8>{YDN_EV_FRAME}, o.events);
    u8 au8Info[8];
    u16 u16N = 0;
    ASSERT_TRUE(YdnRxInfo(&m_stRx, au8Info, sizeof(au8Info), &u16N));
    ASSERT_EQ(3, u16N);
    EXPECT_EQ(0xAB, au8Info[0]);
    EXPECT_EQ(0xFF, au8Info[2]);

    /* LENID 3: LCHKSUM D; the CHKSUM is good, the frame passes, its INFO is not decoded. */
    std::string body = "21054142D003ABC";
    char acChk[5];
    snprintf(acChk, sizeof(acChk), "%04X", YdnChksum(body.data(), static_cast<u32>(body.size())));
    o = Feed("~" + body + acChk + "\r");
    ASSERT_EQ(std::vector<u8>{YDN_EV_FRAME}, o.events);
    // The odd LENID is refused before a byte is decoded, although the event reported a good frame.
    EXPECT_FALSE(YdnRxInfo(&m_stRx, au8Info, sizeof(au8Info), &u16N));
}

TEST_F(YdnRxTest, LongestFrameOf4095InfoCharacters)
{
    // 12 head characters, 4095 of INFO and 4 of CHKSUM make 4111, exactly YDN_FRAME_CHARS_MAX.
    std::string body = "200140423FFF" + std::string(4094, 'A') + "B";
    char acChk[5];
    snprintf(acChk, sizeof(acChk), "%04X", YdnChksum(body.data(), static_cast<u32>(body.size())));
    Outcome o = Feed("~" + body + acChk + "\r");
    EXPECT_EQ(std::vector<u8>{YDN_EV_FRAME}, o.events);
}

}  // namespace
