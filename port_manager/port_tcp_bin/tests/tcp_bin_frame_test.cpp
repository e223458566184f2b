/*
 * The BinLinkFrame splitter: two frames in one read, a frame split over two
 * reads, garbage, a frame too long and a bad CRC skipped to the next 0xF6.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "tcp_bin_frame.h"

namespace {

using Bytes = std::vector<u8>;

// Takes two digits per byte. The i + 1 < hex.size() test drops an odd last digit, and an empty
// string gives no bytes.
Bytes FromHex(const std::string &hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

/* bodies 00 01 00 02 and 10 20 30 40 50 with their CRC-16/MODBUS */
const Bytes kFrame1 = FromHex("f634010004000001000225d0");
// The word at offset 3, high byte first, is the body length L, and a whole frame takes L + 8
// bytes: L = 5 makes 13 here, L = 4 makes 12 for kFrame1.
const Bytes kFrame2 = FromHex("f634010005001020304050f0df");

// Plays the reader that owns the buffer: bytes not yet used stay at the front of au8Buf, u32Fill
// counts them, and the next read is appended behind them.
struct Splitter {
    u8 au8Buf[TCP_BIN_BUF];
    u32 u32Fill = 0;
    std::vector<Bytes> frames;

    static void OnFrame(void *pCtx, const u8 *pu8, u16 u16Len)
    {
        // Copied, so a recorded frame does not depend on what later reads put into au8Buf.
        static_cast<Splitter *>(pCtx)->frames.emplace_back(pu8, pu8 + u16Len);
    }
    void Read(const Bytes &bytes)
    {
        // A failed ASSERT leaves only Read, before the memcpy; the calling test goes on.
        ASSERT_LE(u32Fill + bytes.size(), TCP_BIN_BUF);
        memcpy(au8Buf + u32Fill, bytes.data(), bytes.size());
        u32Fill = TcpBinSplit(au8Buf, static_cast<u32>(u32Fill + bytes.size()), OnFrame, this);
    }
};

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(TcpBinFrame, TwoFramesInOneReadComeOutInOrder)
{
    Splitter s;
    s.Read(Cat({kFrame1, kFrame2, FromHex("00")}));
    ASSERT_EQ(2u, s.frames.size());
    EXPECT_EQ(kFrame1, s.frames[0]);
    EXPECT_EQ(kFrame2, s.frames[1]);
    EXPECT_EQ(1u, s.u32Fill) << "a trailing byte waits until 12 bytes can be examined";
}

TEST(TcpBinFrame, ASplitFrameWaitsForItsRest)
{
    Splitter s;
    Bytes both = Cat({kFrame1, kFrame2});
    // 16 bytes are all 12 of kFrame1 and F6 34 01 00 of kFrame2, cut in the middle of its length
    // word.
    s.Read(Bytes(both.begin(), both.begin() + 16));
    ASSERT_EQ(1u, s.frames.size());
    EXPECT_EQ(4u, s.u32Fill) << "the start of the second frame is kept";
    s.Read(Bytes(both.begin() + 16, both.end()));
    ASSERT_EQ(2u, s.frames.size());
    EXPECT_EQ(kFrame2, s.frames[1]);
    EXPECT_EQ(0u, s.u32Fill);
}

TEST(TcpBinFrame, NothingIsExaminedBelowTwelveBytes)
{
    Splitter s;
    s.Read(FromHex("0102030405"));
    EXPECT_EQ(5u, s.u32Fill) << "kept, not skipped, while fewer than 12 bytes are held";
    EXPECT_TRUE(s.frames.empty());
}

TEST(TcpBinFrame, BadFramesAreSkippedToTheNextF6)
{
    // L 2041 would need 2049 bytes, one more than the buffer holds, so such a frame could never be
    // completed by waiting. The bad CRC case is kFrame1 with only its last byte changed.
    const struct {
        const char *pszName;
        Bytes bad;
    } kCases[] = {
        {"garbage", FromHex("00112233445566778899aabbccddeeff")},
        {"0xF6 without 0x34", FromHex("f6f6f635010004000001000225d0")},
        {"too long: L 2041", FromHex("f6340107f900000000000000000000")},
        {"bad CRC", FromHex("f634010004000001000225d1")},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Splitter s;
        s.Read(Cat({c.bad, kFrame1, kFrame2}));
        ASSERT_EQ(2u, s.frames.size());
        EXPECT_EQ(kFrame1, s.frames[0]);
        EXPECT_EQ(kFrame2, s.frames[1]);
    }
}

TEST(TcpBinFrame, TheLongestFrameFillsTheBuffer)
{
    Bytes frame(TCP_BIN_BUF, 0);
    // 2048 - 8 = 2040 = 0x07F8, the largest L that still fits.
    u16 u16L = TCP_BIN_BUF - 8;
    frame[0] = 0xF6;
    frame[1] = 0x34;
    frame[2] = 1;
    frame[3] = static_cast<u8>(u16L >> 8);
    frame[4] = static_cast<u8>(u16L);
    /* the CRC-16/MODBUS of 2040 zero bytes, computed separately */
    frame[TCP_BIN_BUF - 2] = 0x08;
    frame[TCP_BIN_BUF - 1] = 0x85;
    Splitter s;
    s.Read(frame);
    u16 u16Len = 0;
    EXPECT_EQ(TCP_BIN_FRAME_GOOD, TcpBinCheckFrame(frame.data(), TCP_BIN_BUF, &u16Len));
    ASSERT_EQ(1u, s.frames.size());
    EXPECT_EQ(TCP_BIN_BUF, s.frames[0].size());
}

}  // namespace
