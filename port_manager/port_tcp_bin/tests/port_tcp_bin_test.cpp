/*
 * The task "TCPBIN" on the plain path (no TLS material), against the
 * scripted registration service and plain server on loopback: the
 * registration frame, the link coming up and going down, frames split from
 * the stream and written to it, repeated and all-zero-ESN registrations.
 * The backup address, failed answers and connects and refused TLS material
 * are in port_tcp_bin_retry_test.cpp, a binary of its own that the suite
 * runs beside this one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"
#include "port_modbus_rtu.h"
#include "tcp_bin_link_fixture.h"
#include "tcp_bin_test_certs.h"

namespace tcpbintest {
namespace {

class TcpBinPlain : public TcpBinLinkTest {};

TEST_F(TcpBinPlain, RegistersAndComesUp)
{
    Reg reg;
    reg.u8IpMode = 2;
    /* a frame to send while the link is down is dropped, not kept */
    const Bytes early = LinkFrame({0xDE, 0xAD, 0, 1});
    Post(kPlugin, 0x0603, Bytes(early.begin() + 2, early.end()));
    unsigned uConns = Count("conns");
    Bytes frame = RegisterWith(reg, RegAnswer(kLoopback, kServerPort, 0, kDeadPort));
    ASSERT_EQ(67u, frame.size());
    EXPECT_EQ((Bytes{0xF6, 0x34, 1, 0, 59, 0, 0, 23, 0, 0}), Bytes(frame.begin(), frame.begin() + 10));
    EXPECT_EQ(reg.esn, Bytes(frame.begin() + 10, frame.begin() + 30)) << "ESN in the first slot (selector 1)";
    EXPECT_EQ((Bytes{0x0A, 0, 1, 5, 2}), Bytes(frame.begin() + 30, frame.begin() + 35)) << "own IP, IP mode";
    EXPECT_EQ(reg.site, Bytes(frame.begin() + 35, frame.begin() + 43));
    EXPECT_EQ((Bytes{1, 1}), Bytes(frame.begin() + 43, frame.begin() + 45));
    EXPECT_EQ(Bytes(20, 0xFF), Bytes(frame.begin() + 45, frame.begin() + 65));
    u16 u16Crc = IVRA_PortCrc16(frame.data() + 6, 59);
    EXPECT_EQ((Bytes{static_cast<u8>(u16Crc >> 8), static_cast<u8>(u16Crc)}), Bytes(frame.begin() + 65, frame.end()));

    ASSERT_EQ("up", Ask("accept " + std::to_string(uConns + 1) + " 10"));
    Msg up = Next(kPlugin);
    EXPECT_EQ(0x0605, up.u16Type);
    EXPECT_EQ(kLinkModule, up.u16Src);
    EXPECT_EQ((Bytes{3, 0x7F, 0, 0, 1, 0, 0, 0, 0}), up.payload);
    EXPECT_EQ("-", Ask("r 1 0.5")) << "nothing was kept from before the link was up";
}

TEST_F(TcpBinPlain, FramesFromTheServer)
{
    ASSERT_TRUE(ComeUpPlain());
    const Bytes a = LinkFrame({0x00, 0x21, 0x00, 0x01});
    const Bytes b = LinkFrame({0x00, 0x22, 0x00, 0x02, 0x10, 0x20, 0x30});
    const Bytes tiny = LinkFrame({0x07, 0x08});   /* 10 bytes: below the 12 looked at */
    Bytes tooLong{0xF6, 0x34, 0x01, 0x07, 0xF9, 0x00};   /* L + 8 = 2049 */
    tooLong.resize(20, 0x11);
    Bytes badCrc = a;
    badCrc.back() ^= 0x01;
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes &p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    const struct {
        const char *pszName;
        std::vector<Bytes> writes;   /* written with more than a tick between them */
        std::vector<Bytes> frames;
    } kCases[] = {
        {"two frames in one read", {cat({a, b})}, {a, b}},
        {"a frame split over two reads", {Bytes(b.begin(), b.begin() + 7), Bytes(b.begin() + 7, b.end())}, {b}},
        {"garbage before a frame", {cat({{0x01, 0x02, 0xF6, 0x00, 0x34}, a})}, {a}},
        {"a frame too long", {cat({tooLong, a})}, {a}},
        {"a bad CRC", {cat({badCrc, b})}, {b}},
        {"fewer than 12 bytes wait for more", {tiny, a}, {tiny, a}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        for (size_t i = 0; i < c.writes.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                EXPECT_EQ(0, Next(kPlugin, 10).u16Type) << "nothing delivered before the rest came";
            }
            ASSERT_EQ("ok", Ask("w " + Hex(c.writes[i])));
        }
        for (const Bytes &f : c.frames) {
            Msg m = Next(kPlugin);
            EXPECT_EQ(0x0605, m.u16Type);
            Bytes want{1};
            want.insert(want.end(), f.begin() + 2, f.end());
            EXPECT_EQ(Hex(want), Hex(m.payload));
        }
        EXPECT_EQ(0, Next(kPlugin, 400).u16Type);
    }
}

TEST_F(TcpBinPlain, FramesToTheServer)
{
    ASSERT_TRUE(ComeUpPlain());
    const Bytes f = LinkFrame({0x00, 0x31, 0x00, 0x00, 0x55});
    Bytes wrong(f.begin() + 2, f.end());
    wrong.push_back(0);   /* one byte more than L + 6 */
    Post(kPlugin, 0x0603, wrong);
    Post(kPlugin, 0x0603, Bytes(f.begin() + 2, f.end()));
    EXPECT_EQ(Hex(f), Ask("r " + std::to_string(f.size()) + " 3")) << "only the well-formed request is written";
    EXPECT_EQ("-", Ask("r 1 0.5"));
}

TEST_F(TcpBinPlain, ServerClosingTakesTheLinkDown)
{
    ASSERT_TRUE(ComeUpPlain());
    ASSERT_EQ("ok", Ask("close"));
    Msg down = Next(kPlugin);
    EXPECT_EQ(0x0605, down.u16Type);
    EXPECT_EQ((Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0}), down.payload);
    EXPECT_EQ(67u, FromHex(Ask("reg 10")).size()) << "the procedure starts over with a registration";
}

TEST_F(TcpBinPlain, RepeatedRegistrationKeepsTheLink)
{
    Reg reg;
    ASSERT_TRUE(ComeUpPlain(reg));
    reg.esn.assign(20, 'Z');
    reg.site.assign(8, 'Q');
    Register(reg);
    Sync();
    EXPECT_EQ(0, Next(kPlugin, 1000).u16Type) << "the link stays up";
    const Bytes f = LinkFrame({0x00, 0x40, 0x00, 0x00});
    ASSERT_EQ("ok", Ask("w " + Hex(f)));
    EXPECT_EQ(1, Next(kPlugin).payload.at(0));
    /* the next registration frame carries the new identity */
    ASSERT_EQ("ok", Ask("close"));
    EXPECT_EQ(4, Next(kPlugin).payload.at(0));
    Bytes frame = FromHex(Ask("reg 10"));
    ASSERT_EQ(67u, frame.size());
    EXPECT_EQ(reg.esn, Bytes(frame.begin() + 10, frame.begin() + 30));
    EXPECT_EQ(reg.site, Bytes(frame.begin() + 35, frame.begin() + 43));
}

TEST_F(TcpBinPlain, AllZeroEsnOnlyChangesTheReceiver)
{
    ASSERT_TRUE(ComeUpPlain());
    Reg zero;
    zero.esn.assign(20, 0);
    zero.u32Ip0 = 0x7F000002;
    zero.u32Ip1 = 0x7F000002;
    Register(zero, kOther);
    Sync();
    EXPECT_EQ(0, Next(kPlugin, 1000).u16Type) << "not restarted";
    const Bytes f = LinkFrame({0x00, 0x41, 0x00, 0x00});
    ASSERT_EQ("ok", Ask("w " + Hex(f)));
    Msg m = Next(kOther);
    EXPECT_EQ(0x0605, m.u16Type) << "the sender of the registration receives the frames";
    EXPECT_EQ(0, Next(kPlugin, 300).u16Type);
    /* the addresses are those of before: the next registration comes to 127.0.0.1 */
    ASSERT_EQ("ok", Ask("close"));
    EXPECT_EQ(4, Next(kOther).payload.at(0));
    EXPECT_EQ(67u, FromHex(Ask("reg 10")).size());
}

}  // namespace
}  // namespace tcpbintest
