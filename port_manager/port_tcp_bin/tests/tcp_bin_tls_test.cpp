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

#include "board_fixture.h"
#include "board_net.h"
#include "child_process.h"
#include "ivra_log.h"
#include "run_log.h"
#include "tcp_bin_records.h"
#include "tcp_bin_test_certs.h"
#include "tcp_bin_tls.h"

namespace {

using tcpbintest::kTlsKeyPass;

class TcpBinTls : public ::testing::Test {
protected:
    static tcpbintest::TestCerts s_certs;

    static constexpr u16 kLogModule = 11;   /* the link's module */

    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
        ASSERT_TRUE(s_certs.Make());
    }
    static void TearDownTestSuite()
    {
        s_certs.Remove();
        zevtest::RemoveTree(s_strRoot);
    }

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
        return Ctx(tcpbintest::ClientTlsCfg(s_certs, 0, u32Options, ca, pass));
    }
    SSL_CTX *Ctx(const std::vector<u8> &b)
    {
        m_buf.assign(b.size(), 0);
        TcpBinTlsCfg cfg{};
        cfg.pcBuf = m_buf.data();
        cfg.u32BufLen = static_cast<u32>(m_buf.size());
        EXPECT_EQ(TcpBinParseTlsCfg(b.data(), static_cast<u32>(b.size()), &cfg), 0u);
        m_pstCtx = TcpBinTlsNewCtx(&cfg, kLogModule);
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
    static std::string s_strRoot;
};

tcpbintest::TestCerts TcpBinTls::s_certs;
std::string TcpBinTls::s_strRoot;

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
    /* the files are read on the board: the host's paths of the same files name nothing there */
    for (const std::string ext : {"pem", "key"}) {
        SCOPED_TRACE(ext);
        const std::string cert = (ext == "pem") ? s_certs.HostPath("cli", "pem") : s_certs.Path("cli", "pem");
        const std::string key = (ext == "key") ? s_certs.HostPath("cli", "key") : s_certs.Path("cli", "key");
        EXPECT_EQ(nullptr, Ctx(tcpbintest::TlsCfgPayload(0, 0, {s_certs.Path("ca", "pem"), cert, key, kTlsKeyPass})));
    }
    EXPECT_EQ(nullptr, Ctx(tcpbintest::TlsCfgPayload(
                           0, 0, {s_certs.HostPath("ca", "pem"), s_certs.Path("cli", "pem"), s_certs.Path("cli", "key"),
                                  kTlsKeyPass})));
    EXPECT_NE(nullptr, Ctx("ca", kTlsKeyPass)) << "their board paths load";
}

/* Material that does not load: the step that failed logs its own text, then
 * the library's reason; the steps after it do not run. */
TEST_F(TcpBinTls, EachRefusedStepLogsItsTextAndTheLibrarysReason)
{
    struct Case {
        const char *pszName;
        std::string ca, cert, key, pass;
        const char *pszText;     /* the step's failure line */
        const char *pszReason;   /* the library's reason, as the next line */
        const char *pszOrReason = nullptr;   /* another the library may give */
    };
    const std::string kMissing = s_certs.Path("nothing", "pem");
    const Case kCases[] = {
        {"no certificate file", s_certs.Path("ca", "pem"), kMissing, s_certs.Path("cli", "key"), kTlsKeyPass,
         "SSL_CTX_use_certificate_file call fail! i32Ret = 0", "err No such file or directory"},
        {"a key that does not open", s_certs.Path("ca", "pem"), s_certs.Path("cli", "pem"), s_certs.Path("cli", "key"),
         "wrong", "SSL_CTX_use_PrivateKey_file call fail! i32Ret = 0", "err bad decrypt",
         /* about one wrong pass phrase in 256 decrypts to a block whose padding checks, and what the
          * decoders then cannot read is unsupported */
         "err unsupported"},
        {"the key of another certificate", s_certs.Path("ca", "pem"), s_certs.Path("cli", "pem"),
         s_certs.Path("srv", "key"), "", "SSL_CTX_use_PrivateKey_file call fail! i32Ret = 0", "err key values mismatch"},
        {"no CA file", kMissing, s_certs.Path("cli", "pem"), s_certs.Path("cli", "key"), kTlsKeyPass,
         "load_verify_locations", "err No such file or directory"},
    };
    const char *const kSteps[] = {"set cipher suite fail", "SSL_CTX_use_certificate_file", "SSL_CTX_use_PrivateKey_file",
                                  "SSL_CTX_check_private_key", "load_verify_locations"};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const size_t uFrom = zevtest::RunLog().size();
        EXPECT_EQ(nullptr, Ctx(tcpbintest::TlsCfgPayload(0, 0, {c.ca, c.cert, c.key, c.pass})));
        const std::string log = zevtest::RunLog().substr(uFrom);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
            lines.push_back(log.substr(at, end - at));
        }
        auto Ends = [](const std::string &line, const std::string &text) {
            return line.size() >= text.size() + 1 && line.compare(line.size() - text.size() - 1, std::string::npos,
                                                                  ":" + text) == 0;
        };
        size_t i = 0;
        while (i < lines.size() && !Ends(lines[i], c.pszText)) {
            i++;
        }
        ASSERT_LT(i + 1, lines.size()) << log;
        EXPECT_TRUE(Ends(lines[i + 1], c.pszReason) || (c.pszOrReason != nullptr && Ends(lines[i + 1], c.pszOrReason)))
            << log;
        for (size_t k : {i, i + 1}) {
            EXPECT_NE(std::string::npos, lines[k].find(" ERR M11 ")) << "error level, the link's module: " << lines[k];
        }
        size_t uSteps = 0;
        for (const char *pszStep : kSteps) {
            uSteps += log.find(pszStep) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(1u, uSteps) << "only the failed step is logged\n" << log;
        EXPECT_EQ(std::string::npos, log.find(kTlsKeyPass)) << "the pass phrase is never logged";
    }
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
