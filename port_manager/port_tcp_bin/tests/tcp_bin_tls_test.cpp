/*
 * The link's TLS client against `openssl s_server -Verify` on loopback: a
 * test CA, server certificates and an encrypted client key are made in a
 * temporary folder by the openssl program. The handshake succeeds only with
 * a server certificate from the configured CA that names the address
 * connected to; a wrong pass phrase or option bits that leave no protocol
 * fail before any connection.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board_net.h"
#include "child_process.h"
#include "tcp_bin_records.h"
#include "tcp_bin_test_certs.h"
#include "tcp_bin_tls.h"

namespace {

using tcpbintest::kTlsKeyPass;

class TcpBinTls : public ::testing::Test {
protected:
    static tcpbintest::TestCerts s_certs;

    static void SetUpTestSuite() { ASSERT_TRUE(s_certs.Make()); }
    static void TearDownTestSuite() { s_certs.Remove(); }

    void TearDown() override
    {
        TcpBinTlsClose(&m_pstCtx, &m_pstSsl);
        if (m_iFd >= 0) {
            close(m_iFd);
        }
        m_pServer.reset();
    }

    /* the material as the certificate manager hands it over */
    SSL_CTX *Ctx(const std::string &ca, const std::string &pass, u32 u32Options = 0)
    {
        std::vector<u8> b = tcpbintest::ClientTlsCfg(s_certs, 0, u32Options, ca, pass);
        m_buf.assign(b.size(), 0);
        TcpBinTlsCfg cfg{};
        cfg.pcBuf = m_buf.data();
        cfg.u32BufLen = static_cast<u32>(m_buf.size());
        EXPECT_EQ(TcpBinParseTlsCfg(b.data(), static_cast<u32>(b.size()), &cfg), 0u);
        m_pstCtx = TcpBinTlsNewCtx(&cfg);
        TcpBinTlsCfgWipe(&cfg);
        return m_pstCtx;
    }

    /* s_server on a free loopback port with the given server certificate */
    void StartServer(const std::string &srv)
    {
        int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in stAddr{};
        stAddr.sin_family = AF_INET;
        stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(BRD_NetBind(iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)), 0);
        socklen_t len = sizeof(stAddr);
        getsockname(iFd, reinterpret_cast<sockaddr *>(&stAddr), &len);
        m_u16Port = ntohs(stAddr.sin_port);
        close(iFd);
        m_pServer.reset(tcpbintest::StartServer(s_certs, srv, m_u16Port, true));
    }

    /* connects to the server (retrying while it starts) and runs the handshake
     * over the non-blocking socket until it ends */
    u32 Handshake()
    {
        sockaddr_in stAddr{};
        stAddr.sin_family = AF_INET;
        stAddr.sin_port = htons(m_u16Port);
        stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            m_iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
            if (BRD_NetConnect(m_iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0) {
                break;
            }
            close(m_iFd);
            m_iFd = -1;
            if (std::chrono::steady_clock::now() > deadline) {
                return TCP_BIN_TLS_FAILED;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        fcntl(m_iFd, F_SETFL, fcntl(m_iFd, F_GETFL) | O_NONBLOCK);
        m_pstSsl = TcpBinTlsNewSession(m_pstCtx, m_iFd, 0x7F000001);
        if (m_pstSsl == nullptr) {
            return TCP_BIN_TLS_FAILED;
        }
        u32 u32R = TCP_BIN_TLS_PENDING;
        while (u32R == TCP_BIN_TLS_PENDING && std::chrono::steady_clock::now() < deadline) {
            u32R = TcpBinTlsHandshake(m_pstSsl);
            if (u32R == TCP_BIN_TLS_PENDING) {
                pollfd stP{m_iFd, POLLIN, 0};
                poll(&stP, 1, 100);
            }
        }
        return u32R;
    }

    SSL_CTX *m_pstCtx = nullptr;
    SSL *m_pstSsl = nullptr;
    int m_iFd = -1;
    std::unique_ptr<zevtest::Child> m_pServer;
    u16 m_u16Port = 0;
    std::vector<char> m_buf;
};

tcpbintest::TestCerts TcpBinTls::s_certs;

TEST_F(TcpBinTls, HandshakeWithTheServerOfTheConfiguredCaAndAddress)
{
    ASSERT_NE(Ctx("ca", kTlsKeyPass), nullptr);
    StartServer("srv");
    ASSERT_EQ(Handshake(), TCP_BIN_TLS_DONE);
    EXPECT_EQ(SSL_get_verify_result(m_pstSsl), X509_V_OK);
    EXPECT_GE(SSL_version(m_pstSsl), TLS1_2_VERSION);
    /* the link carries bytes after the handshake */
    const char acHello[] = "hello";
    int iW = -1;
    for (int i = 0; i < 50 && iW <= 0; ++i) {
        iW = SSL_write(m_pstSsl, acHello, sizeof(acHello));
    }
    EXPECT_EQ(iW, static_cast<int>(sizeof(acHello)));
}

TEST_F(TcpBinTls, ServerRefused)
{
    /* a certificate from another CA, or for another address */
    struct Case {
        const char *srv;
        long lVerify;
    } cases[] = {{"srvother", X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY}, {"srv2", X509_V_ERR_IP_ADDRESS_MISMATCH}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.srv);
        ASSERT_NE(Ctx("ca", kTlsKeyPass), nullptr);
        StartServer(c.srv);
        EXPECT_EQ(Handshake(), TCP_BIN_TLS_FAILED);
        ASSERT_NE(m_pstSsl, nullptr);
        EXPECT_EQ(SSL_get_verify_result(m_pstSsl), c.lVerify);
        TearDown();
        m_pstCtx = nullptr;
        m_pstSsl = nullptr;
        m_iFd = -1;
    }
}

TEST_F(TcpBinTls, MaterialRefused)
{
    EXPECT_EQ(Ctx("ca", "wrong"), nullptr);      /* the key does not open */
    EXPECT_EQ(Ctx("nofile", kTlsKeyPass), nullptr);    /* no CA file */
}

TEST_F(TcpBinTls, OptionBitsApplied)
{
    /* TLS 1.2 and newer only are allowed; with TLS 1.2 switched off (0x08000000)
     * TLS 1.3 remains */
    ASSERT_NE(Ctx("ca", kTlsKeyPass, 0x08000000), nullptr);
    StartServer("srv");
    ASSERT_EQ(Handshake(), TCP_BIN_TLS_DONE);
    EXPECT_EQ(SSL_version(m_pstSsl), TLS1_3_VERSION);
}

}  // namespace
