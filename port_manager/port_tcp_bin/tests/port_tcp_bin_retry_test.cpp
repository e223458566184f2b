/*
 * The task "TCPBIN" on the plain path (no TLS material), against the
 * scripted registration service and plain server on loopback: the backup
 * address, no address, failed answers and connects that start the procedure
 * over, refused TLS material.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"
#include "tcp_bin_link_fixture.h"
#include "tcp_bin_test_certs.h"

namespace tcpbintest {
namespace {

using Clock = std::chrono::steady_clock;

class TcpBinPlain : public TcpBinLinkTest {};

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
