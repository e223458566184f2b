/*
 * The non-blocking TCP and TLS sockets against a plain listener of the
 * test's own and `openssl s_server -Verify 1`, on loopback in the test's own
 * network namespace. The test certificates (a CA, servers for 127.0.0.1 and
 * 127.0.0.2, a server of another CA, a client with an enciphered key) are
 * made by the openssl program and copied onto the board, where the socket
 * reads them through the board's checked open.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/x509_vfy.h>

#include "bin_asyn_socket.h"
#include "board_fixture.h"
#include "board_net.h"
#include "child_process.h"
#include "eventually.h"
#include "ivra_log.h"
#include "net_namespace.h"
#include "run_log.h"
#include "tcp_bin_test_certs.h"

namespace {

using tcpbintest::kTlsKeyPass;
using zevtest::Eventually;

// Sockets made by the Create calls are driven here by polling: Select, Handshake, Send, Recv or
// Accept is called again until it stops answering ASYN_SOCK_NOT_YET, which stands for "would have
// to wait". Plain tests hold the other end themselves through Listen, Connect and accept; TLS
// tests take a connected socket from TlsTo and complete it with HandshakeDone. The certificates,
// the board's file tree, the network namespace and the run log are made once and shared by the
// suite, while the socket, the server process and the raw descriptors belong to one test and are
// released by TearDown.
constexpr u16 kPlainPort = 31300;
constexpr u16 kTlsPort = 31301;
const u8 kLoopback[4] = {127, 0, 0, 1};

/* the 2 port bytes in network order */
struct PortBytes {
    // The high byte comes first: 31300 is 0x7A44, so the bytes are 0x7A and 0x44. The casts keep
    // the low 8 bits and avoid a narrowing error inside the braces.
    explicit PortBytes(u16 u16Port) : au8{static_cast<u8>(u16Port >> 8), static_cast<u8>(u16Port)} {}
    u8 au8[2];
};

/* FtpsTlsMaterial: {u16 LE length; bytes} of CA, certificate, pass phrase, key */
std::vector<u8> Material(const std::vector<std::string> &strs)
{
    // The length goes low byte first and no terminator follows the text: "/mnt/log/ca.pem" has 15
    // characters, so its field starts with 0x0F 0x00. An empty string still adds its two zero
    // bytes, which keeps the later fields in their places.
    std::vector<u8> b;
    for (const std::string &s : strs) {
        b.push_back(static_cast<u8>(s.size()));
        b.push_back(static_cast<u8>(s.size() >> 8));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* A listening plain socket of the test's own on 127.0.0.1 (blocking). */
int Listen(u16 u16Port, int iBacklog)
{
    int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    int iOn = 1;
    // Several tests bind the same fixed port one after another; without this option a connection
    // of an earlier test still in TIME_WAIT could make the bind fail.
    setsockopt(iFd, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(u16Port);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor is closed here, so the caller owns one only when the result is not
    // -1.
    if (BRD_NetBind(iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0 || listen(iFd, iBacklog) != 0) {
        close(iFd);
        return -1;
    }
    return iFd;
}

/* A blocking plain client of the test's own. */
int Connect(u16 u16Port)
{
    int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(u16Port);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A blocking connect returns once the kernel has finished the TCP handshake, before the other
    // side calls accept, so one thread can play both ends. A refusal gives -1, which
    // ListenerAcceptsOneConnection uses to show that the port is closed.
    if (BRD_NetConnect(iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        close(iFd);
        return -1;
    }
    return iFd;
}

class AsynSocket : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Under the default action a write to a connection whose peer has gone would end the whole
        // test process; ignored, it comes back as an error that Send can report.
        signal(SIGPIPE, SIG_IGN);   /* as the unit */
        std::string why;
        // This has to come before the suite makes a socket, since a socket stays in the network
        // namespace it was created in.
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
        ASSERT_EQ(0u, AsynSslGlobalInit());
        ASSERT_EQ(0u, AsynSslGlobalInit()) << "a second start-up is harmless";
        ASSERT_TRUE(s_certs.Make());
        // srv is copied too because one refused material pairs its key with the client's
        // certificate. srv2 and srvother are named only when a server process is started, so the
        // board does not need them.
        for (const char *pszName : {"ca", "otherca", "cli", "srv"}) {
            for (const char *pszExt : {"pem", "key"}) {
                zevtest::WriteBoardFile(BoardPath(pszName, pszExt), ReadHostFile(s_certs.HostPath(pszName, pszExt)));
            }
        }
    }
    static void TearDownTestSuite()
    {
        s_certs.Remove();
        zevtest::RemoveTree(s_strRoot);
    }
    void TearDown() override
    {
        m_pSocket.reset();
        m_pServer.reset();
        for (int iFd : m_fds) {
            close(iFd);
        }
    }

    static std::string BoardPath(const std::string &name, const std::string &ext) { return "/mnt/log/" + name + "." + ext; }
    static std::vector<u8> ClientMaterial(const std::string &ca = "ca", const std::string &pass = kTlsKeyPass)
    {
        // The defaults make a material that StartTls accepts. A refusal test changes one argument
        // and keeps the rest good, so the refusal can be put down to that field.
        return Material({BoardPath(ca, "pem"), BoardPath("cli", "pem"), pass, BoardPath("cli", "key")});
    }

    /* a TLS socket towards s_server (started with the given certificate) with TLS started */
    CAsynSslSocket *TlsTo(const std::string &srv, bool bStart = true)
    {
        // The new server is started before reset drops the old one, and both would want the same
        // port. A test that needs several servers in turn therefore calls TearDown between them.
        m_pServer.reset(tcpbintest::StartServer(s_certs, srv, kTlsPort, true));
        PortBytes port(kTlsPort);
        /* s_server takes a moment to listen: a refused connection is tried again */
        EXPECT_TRUE(Eventually([&] {
            // Each try makes a new socket and drops the one before, rather than connecting again
            // on a socket that was refused.
            m_pSocket.reset(CAsynSslSocket::Create(false, kLoopback, port.au8));
            if (m_pSocket == nullptr) {
                return false;
            }
            s32 iSel = ASYN_SOCK_NOT_YET;
            // The inner wait sits out a connection in progress and keeps the last answer, so that
            // the outer one can tell connected from refused. If the inner limit passes, iSel is
            // still not yet and the try counts as failed.
            Eventually([&] { return (iSel = m_pSocket->Select()) != ASYN_SOCK_NOT_YET; });
            return iSel == ASYN_SOCK_DONE;
        }, zevtest::kEventuallyLimitMs, 20));
        // The cast holds because only a CAsynSslSocket was put into m_pSocket above. The member
        // keeps the ownership: the returned pointer lasts until TearDown or the next TlsTo, and it
        // is null when the last Create failed, which callers check first.
        auto *pSsl = static_cast<CAsynSslSocket *>(m_pSocket.get());
        if (bStart && pSsl != nullptr) {
            const std::vector<u8> m = ClientMaterial();
            EXPECT_EQ(ASYN_SOCK_DONE, pSsl->StartTls(m.data(), static_cast<u32>(m.size()), 0));
        }
        return pSsl;
    }

    /* Handshake until it is no longer "not yet" or the limit passes */
    static bool HandshakeDone(IAsynSocket *pSocket, int iLimitMs = zevtest::kEventuallyLimitMs)
    {
        // Only ASYN_SOCK_DONE ends the wait early. A failed answer is polled on just like a not
        // yet, so it shows up as false once the limit has passed.
        return Eventually([&] { return pSocket->Handshake() == ASYN_SOCK_DONE; }, iLimitMs);
    }

    std::unique_ptr<IAsynSocket> m_pSocket;
    std::unique_ptr<zevtest::Child> m_pServer;
    // A descriptor pushed here is closed by TearDown, also when an ASSERT leaves the test early. A
    // test that closes one itself must take it out of the list.
    std::vector<int> m_fds;
    static tcpbintest::TestCerts s_certs;
    static std::string s_strRoot;
};

tcpbintest::TestCerts AsynSocket::s_certs;
std::string AsynSocket::s_strRoot;

TEST_F(AsynSocket, PlainConnectInProgressThenConnectedSendsAndReceives)
{
    /* a listener whose queue is full drops the next connection's SYN: it stays in progress */
    const int iListen = Listen(kPlainPort, 0);
    ASSERT_GE(iListen, 0);
    m_fds.push_back(iListen);
    // On Linux a backlog of 0 still lets one finished connection wait, so this one completes
    // without an accept and fills the queue.
    const int iFirst = Connect(kPlainPort);
    ASSERT_GE(iFirst, 0);
    m_fds.push_back(iFirst);
    PortBytes port(kPlainPort);
    m_pSocket.reset(CAsynSocketNormal::Create(false, kLoopback, port.au8));
    ASSERT_NE(m_pSocket, nullptr);
    EXPECT_EQ(ASYN_SOCK_NOT_YET, m_pSocket->Select());
    EXPECT_EQ(ASYN_SOCK_NOT_YET, m_pSocket->Select()) << "still in progress";
    /* room in the queue: the SYN sent again gets through */
    const int iFirstPeer = accept(iListen, nullptr, nullptr);
    m_fds.push_back(iFirstPeer);
    // The kernel repeats the dropped SYN only after about a second, so the connection cannot be
    // expected right after the accept.
    ASSERT_TRUE(Eventually([&] { return m_pSocket->Select() == ASYN_SOCK_DONE; }));
    const int iPeer = accept(iListen, nullptr, nullptr);
    ASSERT_GE(iPeer, 0);
    m_fds.push_back(iPeer);

    EXPECT_EQ(ASYN_SOCK_DONE, m_pSocket->Handshake()) << "nothing to do on a plain socket";
    char acBuf[16];
    // Not yet and 0 have to stay apart: the first says that no bytes are waiting, the second that
    // the peer has closed, as the end of this test shows.
    EXPECT_EQ(ASYN_SOCK_NOT_YET, m_pSocket->Recv(acBuf, sizeof(acBuf))) << "nothing sent yet";
    EXPECT_EQ(5, m_pSocket->Send("USER\n", 5));
    ASSERT_EQ(5, recv(iPeer, acBuf, sizeof(acBuf), 0));
    EXPECT_EQ("USER\n", std::string(acBuf, 5));
    ASSERT_EQ(4, send(iPeer, "331\n", 4, 0));
    s32 iGot = ASYN_SOCK_NOT_YET;
    // The result is kept inside the poll because a successful Recv takes the bytes off the socket;
    // a second call after the wait would not find them again.
    ASSERT_TRUE(Eventually([&] { return (iGot = m_pSocket->Recv(acBuf, sizeof(acBuf))) != ASYN_SOCK_NOT_YET; }));
    ASSERT_EQ(4, iGot);
    EXPECT_EQ("331\n", std::string(acBuf, 4));
    /* the peer closes: 0 on a plain socket */
    close(iPeer);
    // iPeer was pushed last, so this removes it. Left in the list, its number would be closed a
    // second time by TearDown, perhaps after it had been given to another descriptor.
    m_fds.pop_back();
    ASSERT_TRUE(Eventually([&] { return (iGot = m_pSocket->Recv(acBuf, sizeof(acBuf))) != ASYN_SOCK_NOT_YET; }));
    EXPECT_EQ(0, iGot);
}

TEST_F(AsynSocket, RefusedConnectionIsAFailureNotConnected)
{
    PortBytes port(kPlainPort);   /* nobody listens */
    m_pSocket.reset(CAsynSocketNormal::Create(false, kLoopback, port.au8));
    ASSERT_NE(m_pSocket, nullptr);
    s32 iSel = ASYN_SOCK_NOT_YET;
    // Create gave a socket although nobody listens: the outcome of a connect that does not block
    // is learnt from Select.
    ASSERT_TRUE(Eventually([&] { return (iSel = m_pSocket->Select()) != ASYN_SOCK_NOT_YET; }));
    EXPECT_EQ(ASYN_SOCK_FAILED, iSel);
    EXPECT_TRUE(zevtest::WaitForLog("select err Connection refused"));
}

TEST_F(AsynSocket, AddressOffTheBoardsNetworkRefusedAtCreate)
{
    const u8 au8Off[4] = {192, 0, 2, 1};
    PortBytes port(21);
    // The refusal comes at once as a null pointer, so there is no socket to poll, unlike a refused
    // connection, which shows itself only at Select.
    EXPECT_EQ(nullptr, CAsynSocketNormal::Create(false, au8Off, port.au8));
    EXPECT_EQ(nullptr, CAsynSslSocket::Create(false, au8Off, port.au8));
    EXPECT_TRUE(zevtest::WaitForLog("create sock fail"));
}

TEST_F(AsynSocket, PlainPartialSendThenWouldBlock)
{
    const int iListen = Listen(kPlainPort, 1);
    ASSERT_GE(iListen, 0);
    m_fds.push_back(iListen);
    PortBytes port(kPlainPort);
    m_pSocket.reset(CAsynSocketNormal::Create(false, kLoopback, port.au8));
    ASSERT_NE(m_pSocket, nullptr);
    ASSERT_TRUE(Eventually([&] { return m_pSocket->Select() == ASYN_SOCK_DONE; }));
    const int iPeer = accept(iListen, nullptr, nullptr);
    m_fds.push_back(iPeer);
    /* the peer reads nothing: a large send takes only what the buffers hold, then none */
    std::vector<u8> big(16u << 20);
    for (size_t i = 0; i < big.size(); ++i) {
        // The bytes run 0, 7, 14 and so on modulo 256 and repeat only after 256 bytes, so a lost
        // or repeated stretch shows up in the comparison unless its length is a multiple of 256.
        big[i] = static_cast<u8>(i * 7);
    }
    const s32 iFirst = m_pSocket->Send(big.data(), static_cast<u32>(big.size()));
    EXPECT_GT(iFirst, 0);
    EXPECT_LT(iFirst, static_cast<s32>(big.size()));
    s32 iNext = 0;
    size_t uSent = static_cast<size_t>(iFirst);
    // The kernel goes on moving bytes from the send buffer to the peer's receive buffer, so
    // several more sends may succeed before one would block. uSent grows only by what was
    // accepted, and the 1000 rounds bound the loop.
    for (int i = 0; i < 1000 && iNext >= 0 && uSent < big.size(); ++i) {
        iNext = m_pSocket->Send(big.data() + uSent, static_cast<u32>(big.size() - uSent));
        uSent += iNext > 0 ? static_cast<size_t>(iNext) : 0;
    }
    EXPECT_EQ(ASYN_SOCK_NOT_YET, iNext);
    /* what was accepted arrives in order */
    std::vector<u8> got(uSent);
    size_t uGot = 0;
    // The peer's recv blocks, so it asks for no more than the bytes Send claimed to have taken;
    // one recv may return only part of them.
    while (uGot < uSent) {
        const ssize_t n = recv(iPeer, got.data() + uGot, uSent - uGot, 0);
        ASSERT_GT(n, 0);
        uGot += static_cast<size_t>(n);
    }
    EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin()));
    /* the peer gone: a send fails */
    close(iPeer);
    m_fds.pop_back();
    // The first send after the close can still succeed, because the kernel learns from the peer's
    // reset that nobody reads any more. Only a later send fails, hence the polling.
    EXPECT_TRUE(Eventually([&] { return m_pSocket->Send("x", 1) == ASYN_SOCK_FAILED; }));
}

TEST_F(AsynSocket, ListenerAcceptsOneConnection)
{
    m_pSocket.reset(CAsynSocketNormal::Create(true, nullptr, nullptr));
    ASSERT_NE(m_pSocket, nullptr);
    // No port was passed to Create, so the test has to ask the socket which one it got. LocalPort
    // is reached through the concrete class.
    const u16 u16Port = static_cast<CAsynSocketNormal *>(m_pSocket.get())->LocalPort();
    ASSERT_NE(0, u16Port);
    EXPECT_EQ(ASYN_SOCK_NOT_YET, m_pSocket->Accept()) << "none pending";
    const int iClient = Connect(u16Port);
    ASSERT_GE(iClient, 0);
    m_fds.push_back(iClient);
    // After this the same object carries the accepted connection: the Recv below reads what
    // iClient sent.
    ASSERT_TRUE(Eventually([&] { return m_pSocket->Accept() == ASYN_SOCK_DONE; }));
    /* the listener is closed: nobody else gets in */
    EXPECT_EQ(-1, Connect(u16Port));
    ASSERT_EQ(3, send(iClient, "150", 3, 0));
    char acBuf[8];
    s32 iGot = ASYN_SOCK_NOT_YET;
    ASSERT_TRUE(Eventually([&] { return (iGot = m_pSocket->Recv(acBuf, sizeof(acBuf))) != ASYN_SOCK_NOT_YET; }));
    ASSERT_EQ(3, iGot);
    EXPECT_EQ("150", std::string(acBuf, 3));
}

TEST_F(AsynSocket, TlsHandshakeWithTheServerOfTheCaAndAddressCarriesBytes)
{
    CAsynSslSocket *pSsl = TlsTo("srv");
    ASSERT_NE(pSsl, nullptr);
    ASSERT_NE(pSsl->Connection(), nullptr);
    ASSERT_TRUE(HandshakeDone(pSsl));
    // OpenSSL reports X509_V_OK also before a certificate has been checked, so the result means
    // something only after the finished handshake asserted above.
    EXPECT_EQ(X509_V_OK, SSL_get_verify_result(pSsl->Connection()));
    // The version constants grow with the protocol, 0x0303 for TLS 1.2 and 0x0304 for TLS 1.3, so
    // both pass.
    EXPECT_GE(SSL_version(pSsl->Connection()), TLS1_2_VERSION);
    EXPECT_TRUE(zevtest::WaitForLog("SSL_connect:")) << "the handshake's states are logged";
    s32 iSent = ASYN_SOCK_NOT_YET;
    // A not yet has taken none of the bytes, so the whole buffer is offered again, with the same
    // pointer and length.
    ASSERT_TRUE(Eventually([&] { return (iSent = pSsl->Send("STOR a\r\n", 8)) != ASYN_SOCK_NOT_YET; }));
    EXPECT_EQ(8, iSent);
    EXPECT_EQ("STOR a\r\n", m_pServer->Bytes(8));
    m_pServer->Send("226 done\r\n");
    char acBuf[32];
    s32 iGot = ASYN_SOCK_NOT_YET;
    ASSERT_TRUE(Eventually([&] { return (iGot = pSsl->Recv(acBuf, sizeof(acBuf))) != ASYN_SOCK_NOT_YET; }));
    ASSERT_EQ(10, iGot);
    EXPECT_EQ("226 done\r\n", std::string(acBuf, 10));
    // The search covers the whole run log without a start mark, so it also takes in what earlier
    // tests of the suite have logged.
    EXPECT_EQ(std::string::npos, zevtest::RunLog().find(kTlsKeyPass)) << "the pass phrase is never logged";
}

TEST_F(AsynSocket, TlsPartialSendsArriveWhole)
{
    CAsynSslSocket *pSsl = TlsTo("srv");
    ASSERT_NE(pSsl, nullptr);
    ASSERT_TRUE(HandshakeDone(pSsl));
    /* s_server's output is not read: its pipe, then the TCP buffers fill */
    std::vector<u8> big(8u << 20);
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<u8>('a' + i % 26);
    }
    size_t uSent = 0;
    s32 iRet = 0;
    bool bPartial = false;
    for (int i = 0; i < 100000 && iRet >= 0 && uSent < big.size(); ++i) {
        iRet = pSsl->Send(big.data() + uSent, static_cast<u32>(big.size() - uSent));
        // This is judged before uSent moves on: with 100 bytes left and 40 taken, 40 is less than
        // 100 and the send was partial. After the addition the comparison would be against 60.
        bPartial = bPartial || (iRet > 0 && static_cast<size_t>(iRet) < big.size() - uSent);
        uSent += iRet > 0 ? static_cast<size_t>(iRet) : 0;
        if (iRet == ASYN_SOCK_NOT_YET) {
            break;
        }
    }
    EXPECT_EQ(ASYN_SOCK_NOT_YET, iRet) << "a full path would block";
    EXPECT_TRUE(bPartial) << "a send took part of its buffer";
    ASSERT_GT(uSent, 0u);
    /* once s_server's output is read, the rest goes too, and everything arrives in order */
    std::string out;
    while (uSent < big.size()) {
        // The request is capped at what was sent and not yet read back, so the test does not wait
        // for bytes the server cannot have. Reading frees the pipe, which lets s_server read from
        // the connection again.
        out += m_pServer->Bytes(std::min<size_t>(uSent - out.size(), 1u << 16), 2000);
        // After a not yet uSent has not moved, so the same pointer and length are offered again,
        // as OpenSSL by default requires when a write is repeated.
        iRet = pSsl->Send(big.data() + uSent, static_cast<u32>(big.size() - uSent));
        ASSERT_NE(ASYN_SOCK_FAILED, iRet);
        uSent += iRet > 0 ? static_cast<size_t>(iRet) : 0;
    }
    out += m_pServer->Bytes(big.size() - out.size());
    ASSERT_EQ(big.size(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), big.begin()));
}

TEST_F(AsynSocket, StopTlsWaitsForTheServersCloseNotifyThenGoesPlain)
{
    CAsynSslSocket *pSsl = TlsTo("srv");
    ASSERT_NE(pSsl, nullptr);
    ASSERT_TRUE(HandshakeDone(pSsl));
    /* the first call sends ours; the server's is still to come */
    EXPECT_EQ(ASYN_SOCK_NOT_YET, pSsl->StopTls());
    ASSERT_TRUE(Eventually([&] { return pSsl->StopTls() == ASYN_SOCK_DONE; }));
    // With the TLS connection object gone, Recv takes the plain path, where a closed connection
    // reads as 0; the next test shows the TLS path answering differently.
    EXPECT_EQ(nullptr, pSsl->Connection());
    /* plain now: s_server closed the connection, which a plain receive reads as 0 */
    char acBuf[8];
    s32 iGot = ASYN_SOCK_NOT_YET;
    ASSERT_TRUE(Eventually([&] { return (iGot = pSsl->Recv(acBuf, sizeof(acBuf))) != ASYN_SOCK_NOT_YET; }));
    EXPECT_EQ(0, iGot);
}

TEST_F(AsynSocket, TlsPeerCloseReadsAsNotYet)
{
    CAsynSslSocket *pSsl = TlsTo("srv");
    ASSERT_NE(pSsl, nullptr);
    ASSERT_TRUE(HandshakeDone(pSsl));
    m_pServer->Stop();
    char acBuf[8];
    /* the connection ends; the TLS socket never reads it as 0 or as failed */
    for (int i = 0; i < 50; ++i) {
        // The 50 reads spread over at least 100 ms, so the answer is checked both while the end of
        // the connection is on its way and after it has come.
        EXPECT_EQ(ASYN_SOCK_NOT_YET, pSsl->Recv(acBuf, sizeof(acBuf)));
        usleep(2000);
    }
    // Since Recv keeps answering not yet, the log is where the end of the connection shows. The
    // search text has to match the socket's own spelling.
    EXPECT_TRUE(zevtest::WaitForLog("atcion 2 fail"));
}

TEST_F(AsynSocket, ServerOfAnotherCaOrAddressFailsTheHandshake)
{
    struct Case {
        const char *pszSrv;
        long lVerify;
    } kCases[] = {{"srvother", X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY}, {"srv2", X509_V_ERR_IP_ADDRESS_MISMATCH}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszSrv);
        // The log is shared and keeps growing. Searching from its present length keeps the first
        // case's failure lines from satisfying the second.
        const size_t uFrom = zevtest::RunLog().size();
        CAsynSslSocket *pSsl = TlsTo(c.pszSrv);
        ASSERT_NE(pSsl, nullptr);
        /* a failed handshake reads as not yet, with the failure logged */
        ASSERT_TRUE(Eventually([&] {
            EXPECT_EQ(ASYN_SOCK_NOT_YET, pSsl->Handshake());
            return zevtest::RunLog().find("atcion 0 fail", uFrom) != std::string::npos;
        }));
        EXPECT_EQ(ASYN_SOCK_NOT_YET, pSsl->Handshake());
        EXPECT_EQ(c.lVerify, SSL_get_verify_result(pSsl->Connection()));
        EXPECT_NE(std::string::npos, zevtest::RunLog().find("SSL ERR:", uFrom));
        // The server has to go before the next case starts its own on the same port. The test puts
        // nothing into m_fds, so gtest's later TearDown closes no descriptor twice.
        TearDown();
    }
}

TEST_F(AsynSocket, MaterialRefusedByStartTls)
{
    const std::string kLong(ASYN_TLS_PATH_MAX + 1, 'a');
    const std::vector<u8> kGood = ClientMaterial();
    // Without its last byte the key path is one byte shorter than the length in front of it says.
    std::vector<u8> cut(kGood.begin(), kGood.end() - 1);
    struct Case {
        const char *pszName;
        std::vector<u8> material;
        // The code tells which part was refused: in this table 9005 goes with the CA, 9006 with
        // the certificate, 9007 with the key or its pass phrase, and 9009 with fields that are too
        // long, cut or absent.
        const char *pszLog;   /* "ssl ctx init fail %x" */
    } kCases[] = {
        {"wrong pass phrase", ClientMaterial("ca", "wrong"), "ssl ctx init fail 9007"},
        {"no pass phrase", ClientMaterial("ca", ""), "ssl ctx init fail 9007"},
        {"no CA file", ClientMaterial("nothing"), "ssl ctx init fail 9005"},
        {"no certificate",
         Material({BoardPath("ca", "pem"), BoardPath("none", "pem"), kTlsKeyPass, BoardPath("cli", "key")}),
         "ssl ctx init fail 9006"},
        {"another certificate's key",
         Material({BoardPath("ca", "pem"), BoardPath("cli", "pem"), "", BoardPath("srv", "key")}),
         "ssl ctx init fail 9007"},
        {"a path of 128 bytes", Material({kLong, BoardPath("cli", "pem"), kTlsKeyPass, BoardPath("cli", "key")}),
         "ssl ctx init fail 9009"},
        {"a pass phrase of 65 bytes",
         Material({BoardPath("ca", "pem"), BoardPath("cli", "pem"), std::string(65, 'p'), BoardPath("cli", "key")}),
         "ssl ctx init fail 9009"},
        {"the last field cut", cut, "ssl ctx init fail 9009"},
        {"nothing", {}, "ssl ctx init fail 9009"},
    };
    PortBytes port(kTlsPort);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const size_t uFrom = zevtest::RunLog().size();
        // Each case needs its own socket because StartTls can be used once per socket. No server
        // runs and Select is not called: the refusal comes from the material, not from the
        // connection.
        std::unique_ptr<CAsynSslSocket> pSsl(CAsynSslSocket::Create(false, kLoopback, port.au8));
        ASSERT_NE(pSsl, nullptr);
        EXPECT_EQ(ASYN_SOCK_FAILED, pSsl->StartTls(c.material.data(), static_cast<u32>(c.material.size()), 0));
        EXPECT_EQ(nullptr, pSsl->Connection());
        ASSERT_TRUE(Eventually([&] { return zevtest::RunLog().find("create ssl context fail", uFrom) != std::string::npos; }));
        // This line is looked up without waiting, so it relies on the code being in the log by the
        // time the general failure line is there.
        EXPECT_NE(std::string::npos, zevtest::RunLog().find(c.pszLog, uFrom)) << zevtest::RunLog().substr(uFrom);
    }
    /* the good material on a fresh socket starts */
    std::unique_ptr<CAsynSslSocket> pSsl(CAsynSslSocket::Create(false, kLoopback, port.au8));
    ASSERT_NE(pSsl, nullptr);
    EXPECT_EQ(ASYN_SOCK_DONE, pSsl->StartTls(kGood.data(), static_cast<u32>(kGood.size()), 0));
    EXPECT_NE(nullptr, pSsl->Connection());
    EXPECT_EQ(ASYN_SOCK_FAILED, pSsl->StartTls(kGood.data(), static_cast<u32>(kGood.size()), 0)) << "once per socket";
}

TEST_F(AsynSocket, NothingGoesInPlainTextAfterAFailedStartTls)
{
    const int iListen = Listen(kPlainPort, 1);
    ASSERT_GE(iListen, 0);
    m_fds.push_back(iListen);
    PortBytes port(kPlainPort);
    std::unique_ptr<CAsynSslSocket> pSsl(CAsynSslSocket::Create(false, kLoopback, port.au8));
    ASSERT_NE(pSsl, nullptr);
    ASSERT_TRUE(Eventually([&] { return pSsl->Select() == ASYN_SOCK_DONE; }));
    const int iPeer = accept(iListen, nullptr, nullptr);
    ASSERT_GE(iPeer, 0);
    m_fds.push_back(iPeer);
    const std::vector<u8> m = ClientMaterial("ca", "wrong");
    ASSERT_EQ(ASYN_SOCK_FAILED, pSsl->StartTls(m.data(), static_cast<u32>(m.size()), 0));
    // The TCP connection is up and could carry these 13 bytes, so a fallback to plain sending
    // would succeed here instead of failing.
    EXPECT_EQ(ASYN_SOCK_FAILED, pSsl->Send("PASS secret\r\n", 13));
    char acBuf[8];
    EXPECT_EQ(ASYN_SOCK_FAILED, pSsl->Recv(acBuf, sizeof(acBuf)));
    EXPECT_EQ(ASYN_SOCK_FAILED, pSsl->Handshake());
    // iPeer is a blocking socket, so without MSG_DONTWAIT the call would hang when nothing comes.
    // The -1 also differs from the 0 that a closed connection would give.
    EXPECT_EQ(-1, recv(iPeer, acBuf, sizeof(acBuf), MSG_DONTWAIT)) << "the peer got nothing";
}

TEST_F(AsynSocket, TlsFilesReadOnlyFromTheBoard)
{
    /* the host path of the same CA file names no file on the board */
    const std::vector<u8> m =
        Material({s_certs.HostPath("ca", "pem"), BoardPath("cli", "pem"), kTlsKeyPass, BoardPath("cli", "key")});
    PortBytes port(kTlsPort);
    std::unique_ptr<CAsynSslSocket> pSsl(CAsynSslSocket::Create(false, kLoopback, port.au8));
    ASSERT_NE(pSsl, nullptr);
    // The other three fields are those of the good material and the CA file does exist on the
    // host, so the refusal comes from where the path is looked up.
    EXPECT_EQ(ASYN_SOCK_FAILED, pSsl->StartTls(m.data(), static_cast<u32>(m.size()), 0));
}

}  // namespace
