/*
 * The task "TCPBIN" on the plain path (no TLS material), against the
 * scripted registration service and plain server on loopback: the
 * registration frame, the link coming up and going down, frames split from
 * the stream and written to it, repeated and all-zero-ESN registrations, the
 * backup address, failed answers and connects, refused TLS material.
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

using Clock = std::chrono::steady_clock;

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

TEST_F(TcpBinPlain, BackupAddressAfterFivePrimaryFailures)
{
    Reg reg;
    reg.u32Ip0 = 0x7F000002;   /* nothing listens there */
    auto start = Clock::now();
    Bytes frame = RegisterWith(reg, RegAnswer(kLoopback, kServerPort, 0, 0));
    EXPECT_EQ(67u, frame.size());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4 * 300)) << "five tries at the primary first";
}

TEST_F(TcpBinPlain, NoAddressConnectsNowhere)
{
    unsigned uRegs = Count("regs");
    Reg reg;
    reg.u32Ip0 = 0;
    reg.u32Ip1 = 0;
    reg.u32Port = kRegPort + 1;   /* a change, yet still no address */
    Register(reg);
    Sync();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(uRegs, Count("regs"));
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile("/sim/net.log").find("0.0.0.0"))
        << "not even tried: 0.0.0.0 would be the local host";
    /* only the backup set: it is used */
    reg.u32Port = kRegPort;
    reg.u32Ip1 = kLoopback;
    EXPECT_EQ(67u, RegisterWith(reg, RegAnswer(kLoopback, kServerPort, 0, 0)).size());
}

TEST_F(TcpBinPlain, FailedAnswersStartOver)
{
    const Bytes good = RegAnswer(kLoopback, kServerPort, 0, 0);
    const struct {
        const char *pszName;
        std::string answer;
        unsigned uConnects;   /* connections the server sees */
    } kCases[] = {
        {"no answer", "none", 0},
        {"a short answer", Hex(Bytes(good.begin(), good.begin() + 10)), 0},
        /* connected, then closed: there is nothing to build a TLS session with */
        {"TLS without material", Hex(RegAnswer(kLoopback, kDeadPort, 1, kServerPort)), 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        unsigned uConns = Count("conns");
        ASSERT_EQ("ok", Ask("answer " + c.answer));
        Register(Reg());
        EXPECT_EQ(67u, FromHex(Ask("reg 10")).size());
        EXPECT_EQ(67u, FromHex(Ask("reg 10")).size()) << "a new registration follows";
        EXPECT_EQ(uConns + c.uConnects, Count("conns"));
        EXPECT_EQ(0, Next(kPlugin, 10).u16Type) << "never up";
        SetUp();
    }
}

TEST_F(TcpBinPlain, TwentyConnectFailuresStartOver)
{
    auto start = Clock::now();
    Bytes frame = RegisterWith(Reg(), RegAnswer(kLoopback, kDeadPort, 0, 0));
    ASSERT_EQ(67u, frame.size());
    EXPECT_EQ(67u, FromHex(Ask("reg 20")).size());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20 * 300)) << "20 connects before the new registration";
    EXPECT_EQ(0, Next(kPlugin, 10).u16Type);
}

TEST_F(TcpBinPlain, TlsMaterialRefused)
{
    const std::vector<std::string> kFiles{"/x/ca.pem", "/x/cli.pem", "/x/cli.key", "secret"};
    Bytes runsPast = TlsCfgPayload(0x11, 0, kFiles);
    runsPast.pop_back();
    Bytes leftOver = TlsCfgPayload(0x12, 0, kFiles);
    leftOver.push_back(0);
    const struct {
        const char *pszName;
        u16 u16From;
        Bytes payload;
        u32 u32Request;
    } kCases[] = {
        {"an option bit outside 0x1E000000", kPlugin, TlsCfgPayload(0x10, 0x20000000, kFiles), 0x10},
        {"a length past the payload", kPlugin, runsPast, 0x11},
        {"bytes left over", kPlugin, leftOver, 0x12},
        {"not from the binary plug-in", kOther, TlsCfgPayload(0x13, 0, kFiles), 0x13},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Post(c.u16From, 0x0620, c.payload, 0x4321);
        Msg m = Next(c.u16From);
        EXPECT_EQ(0x0620, m.u16Type);
        EXPECT_EQ(0x4321, m.u16Seq);
        EXPECT_EQ((Bytes{1, 0, static_cast<u8>(c.u32Request), 0, 0, 0}), m.payload);
    }
    /* refused material leaves the plain path as it was */
    EXPECT_TRUE(ComeUpPlain());
}

}  // namespace
}  // namespace tcpbintest
