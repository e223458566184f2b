/*
 * The task "TCPBIN" with TLS material, against the scripted registration
 * service and `openssl s_server -Verify` (client certificate required) on
 * loopback: the link up over TLS carrying frames both ways, accepted
 * material restarting an up link, servers refused (another CA, another
 * address, no handshake), and no plain link once material was accepted,
 * even after later material was refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tcp_bin_link_fixture.h"
#include "tcp_bin_test_certs.h"

namespace tcpbintest {
namespace {

constexpr unsigned kTlsPort = 31400;

class TcpBinTlsLink : public TcpBinLinkTest {
protected:
    static void SetUpTestSuite()
    {
        TcpBinLinkTest::SetUpTestSuite();
        ASSERT_TRUE(s_certs.Make());
    }
    static void TearDownTestSuite()
    {
        s_certs.Remove();
        TcpBinLinkTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        TcpBinLinkTest::SetUp();
        ASSERT_EQ(0, Material(0xABCD0001, 0)) << "the client's material is taken";
    }
    void TearDown() override { m_pServer.reset(); }

    /* Hands the link the client's material; the answer's result. Notices that
     * come before the answer are kept in s_before. */
    static int Material(u32 u32Request, u32 u32Options, u16 u16Seq = 0x55)
    {
        Post(kPlugin, 0x0620, ClientTlsCfg(s_certs, u32Request, u32Options), u16Seq);
        s_before.clear();
        Msg m = Next(kPlugin);
        while (m.u16Type == 0x0605) {
            s_before.push_back(m.payload);
            m = Next(kPlugin);
        }
        EXPECT_EQ(0x0620, m.u16Type);
        EXPECT_EQ(u16Seq, m.u16Seq);
        if (m.payload.size() != 6) {
            ADD_FAILURE() << "answer " << Hex(m.payload);
            return -1;
        }
        EXPECT_EQ((Bytes{static_cast<u8>(u32Request), static_cast<u8>(u32Request >> 8),
                         static_cast<u8>(u32Request >> 16), static_cast<u8>(u32Request >> 24)}),
                  Bytes(m.payload.begin() + 2, m.payload.end()))
            << "the request word is echoed";
        return m.payload[0] | m.payload[1] << 8;
    }
    void Serve(const std::string &srv) { m_pServer.reset(StartServer(s_certs, srv, kTlsPort, false)); }
    /* The answer names TLS on kTlsPort (and the plain server as the other port, which must go unused). */
    static Bytes TlsAnswer() { return RegAnswer(kLoopback, kServerPort, 1, kTlsPort); }
    /* Registers with the TLS answer and waits for the link-up notice. */
    bool ComeUpTls()
    {
        unsigned uConns = Count("conns");
        if (RegisterWith(Reg(), TlsAnswer()).size() != 67) {
            ADD_FAILURE() << "no registration frame";
            return false;
        }
        Msg up = Next(kPlugin, 10000);
        EXPECT_EQ(uConns, Count("conns")) << "the TLS port replaces the server port";
        if (up.payload != Bytes{3, 0x7F, 0, 0, 1, 0, 0, 0, 0}) {
            ADD_FAILURE() << "no link-up notice: " << Hex(up.payload);
            return false;
        }
        return true;
    }

    static TestCerts s_certs;
    static std::vector<Bytes> s_before;
    std::unique_ptr<zevtest::Child> m_pServer;
};

TestCerts TcpBinTlsLink::s_certs;
std::vector<Bytes> TcpBinTlsLink::s_before;

TEST_F(TcpBinTlsLink, UpOverTlsCarryingFramesBothWays)
{
    Serve("srv");
    ASSERT_TRUE(ComeUpTls());
    const Bytes in = LinkFrame({0x00, 0x51, 0x00, 0x00, 0x0A, 0x0B});
    m_pServer->Send(std::string(in.begin(), in.end()));
    Msg m = Next(kPlugin);
    Bytes want{1};
    want.insert(want.end(), in.begin() + 2, in.end());
    EXPECT_EQ(Hex(want), Hex(m.payload));
    const Bytes out = LinkFrame({0x00, 0x52, 0x00, 0x00, 0x0C});
    Post(kPlugin, 0x0603, Bytes(out.begin() + 2, out.end()));
    std::string got = m_pServer->Bytes(out.size(), 5000);
    EXPECT_EQ(Hex(out), Hex(Bytes(got.begin(), got.end())));
}

TEST_F(TcpBinTlsLink, AcceptedMaterialRestartsAnUpLink)
{
    Serve("srv");
    ASSERT_TRUE(ComeUpTls());
    /* SSLv3 off: nothing that TLS 1.2 and newer need */
    ASSERT_EQ(0, Material(0x02, 0x02000000));
    EXPECT_EQ(std::vector<Bytes>{(Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0})}, s_before) << "the up link went down";
    EXPECT_EQ(67u, FromHex(Ask("reg 10")).size());
    EXPECT_EQ(3, Next(kPlugin, 10000).payload.at(0)) << "and came up again with the new material";
}

TEST_F(TcpBinTlsLink, ServersRefused)
{
    const struct {
        const char *pszName;
        const char *pszSrv;   /* null: the plain server, which never answers the handshake */
    } kCases[] = {
        {"a certificate from another CA", "srvother"},
        {"a certificate for another address", "srv2"},
        {"no handshake within 20 tries", nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Bytes answer = TlsAnswer();
        if (c.pszSrv != nullptr) {
            Serve(c.pszSrv);
        } else {
            answer = RegAnswer(kLoopback, kDeadPort, 1, kServerPort);
        }
        ASSERT_EQ(67u, RegisterWith(Reg(), answer).size());
        EXPECT_EQ(67u, FromHex(Ask("reg 15")).size()) << "back to a new registration";
        EXPECT_EQ(0, Next(kPlugin, 10).u16Type) << "never up";
        m_pServer.reset();
        SetUp();
    }
}

TEST_F(TcpBinTlsLink, NoPlainLinkOnceMaterialWasAccepted)
{
    const struct {
        const char *pszName;
        u32 u32Options;   /* of a second material; 0: none */
    } kCases[] = {
        {"with the material", 0},
        {"after later material was refused", 0x20000000},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        if (c.u32Options != 0) {
            ASSERT_EQ(1, Material(0x03, c.u32Options));
        }
        unsigned uConns = Count("conns");
        ASSERT_EQ(67u, RegisterWith(Reg(), RegAnswer(kLoopback, kServerPort, 0, 0)).size());
        EXPECT_EQ(67u, FromHex(Ask("reg 10")).size()) << "back to a new registration";
        EXPECT_EQ(uConns, Count("conns")) << "the plain server was not connected";
        EXPECT_EQ(0, Next(kPlugin, 10).u16Type) << "never up";
    }
    /* and without material now, TLS cannot be had either */
    Serve("srv");
    SetUp();
    ASSERT_EQ(1, Material(0x04, 0x40000000));
    ASSERT_EQ(67u, RegisterWith(Reg(), TlsAnswer()).size());
    EXPECT_EQ(67u, FromHex(Ask("reg 10")).size());
    EXPECT_EQ(0, Next(kPlugin, 10).u16Type) << "never up";
}

}  // namespace
}  // namespace tcpbintest
