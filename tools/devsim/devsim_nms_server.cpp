/* The scripted NMS of a simulated site (devsim_nms_server.h). */
#include "devsim_nms_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "board_net.h"
#include "devsim_nms.h"
#include "devsim_nms_stream.h"

namespace devsim {

namespace {

constexpr size_t kRegLen = 67;
// Bounds a single socket call, not a whole exchange. The server has one thread, so a peer that
// goes silent holds up the other sockets for up to this long at each call.
constexpr int kIoLimitMs = 5000;
// The command codes are defined again in devsim_nms_stream.cpp for the log text, so a change here
// needs the same change there.
constexpr u16 kCmdKeepAlive = 0x0001;
constexpr u16 kCmdLogin = 0x0004;
constexpr u16 kCmdConnect = 0x0010;
constexpr u16 kLoginKindSha256 = 1;

class Log {
public:
    // Appends, so the runs on one log follow each other, and the times of each run start again
    // near 0.
    explicit Log(const std::string &path) : m_pFile(fopen(path.c_str(), "a")), m_t0(std::chrono::steady_clock::now()) {}
    ~Log()
    {
        if (m_pFile != nullptr) {
            fclose(m_pFile);
        }
    }
    bool Ok() const { return m_pFile != nullptr; }
    void Line(const std::string &text)
    {
        const long long llMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_t0).count();
        fprintf(m_pFile, "%lld %s\n", llMs, text.c_str());
        // Flushed line by line, so that whoever follows the log sees a frame at once and a killed
        // process loses no finished line.
        fflush(m_pFile);
    }

private:
    FILE *m_pFile;
    std::chrono::steady_clock::time_point m_t0;
};

// Takes the oldest queued OpenSSL error and clears the rest, so that a later failure does not
// report a stale one. The text is empty when OpenSSL queued nothing.
std::string SslError()
{
    char sz[256] = "";
    const unsigned long ulErr = ERR_get_error();
    if (ulErr != 0) {
        ERR_error_string_n(ulErr, sz, sizeof(sz));
    }
    ERR_clear_error();
    return sz;
}

int Listen(const std::string &address, unsigned uPort, std::string *pWhy)
{
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(static_cast<u16>(uPort));
    if (inet_pton(AF_INET, address.c_str(), &stAddr.sin_addr) != 1) {
        *pWhy = "no IPv4 address " + address;
        return -1;
    }
    const int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    const int iOne = 1;
    // SO_REUSEADDR must be set before the bind: it lets a restarted NMS take the port while
    // connections of the last run are still in TIME_WAIT. The error text is built from errno
    // before close() can change it.
    if (iFd < 0 || setsockopt(iFd, SOL_SOCKET, SO_REUSEADDR, &iOne, sizeof(iOne)) != 0 ||
        BRD_NetBind(iFd, reinterpret_cast<const sockaddr *>(&stAddr), sizeof(stAddr)) != 0 || listen(iFd, 4) != 0) {
        *pWhy = "cannot listen on " + address + ":" + std::to_string(uPort) + ": " + strerror(errno);
        if (iFd >= 0) {
            close(iFd);
        }
        return -1;
    }
    return iFd;
}

void Limit(int iFd)
{
    // Only whole seconds count: 5000 gives 5 s, while a limit under 1000 would give 0, which the
    // socket takes as no limit at all.
    timeval stTv{kIoLimitMs / 1000, 0};
    (void)setsockopt(iFd, SOL_SOCKET, SO_RCVTIMEO, &stTv, sizeof(stTv));
    (void)setsockopt(iFd, SOL_SOCKET, SO_SNDTIMEO, &stTv, sizeof(stTv));
}

/* The registration's 23-byte answer (big-endian): marker, version, length 15, flag, command 0x0018,
 * word, the server's address and port, the TLS flag and port, the CRC's place. */
std::string RegAnswer(u32 u32Ip, u16 u16Port, u8 u8Tls, u16 u16TlsPort)
{
    // Length 15 counts the bytes from the command up to the TLS port; with the 6 bytes before them
    // and the 2 of the CRC's place the answer has 23. The last two bytes are fixed, no CRC is
    // computed.
    std::string a = {'\xF6', '\x34', 1, 0, 15, 0, 0, 24, 0, 0, '\xAA', '\xBB'};
    for (int i = 3; i >= 0; --i) {
        a += static_cast<char>((u32Ip >> (8 * i)) & 0xFF);
    }
    // High byte first: port 31402 (0x7AAA) goes out as 7A AA, and the TLS port 31401 as 7A A9.
    a += static_cast<char>(u16Port >> 8);
    a += static_cast<char>(u16Port & 0xFF);
    a += static_cast<char>(u8Tls);
    a += static_cast<char>(u16TlsPort >> 8);
    a += static_cast<char>(u16TlsPort & 0xFF);
    a += "\xCC\xDD";
    return a;
}

// Owns the two listening sockets, the TLS context and at most one link, and serves them all from
// Poll() in one thread. Neither the configuration nor the log is owned, so both must outlive it.
class Server {
public:
    Server(const NmsServerConfig &cfg, Log *pLog) : m_cfg(cfg), m_pLog(pLog) {}
    ~Server()
    {
        // The link goes first, while the log and the context are still there. This also cleans up
        // after a Start() that failed half-way, as sockets not opened are -1 and SSL_CTX_free
        // takes null.
        DropLink("the NMS stops");
        for (int iFd : {m_iReg, m_iTls}) {
            if (iFd >= 0) {
                close(iFd);
            }
        }
        SSL_CTX_free(m_pCtx);
    }

    bool Start(std::string *pWhy)
    {
        m_pCtx = SSL_CTX_new(TLS_server_method());
        if (m_pCtx == nullptr || SSL_CTX_use_certificate_chain_file(m_pCtx, m_cfg.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_pCtx, m_cfg.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(m_pCtx) != 1 || SSL_CTX_load_verify_locations(m_pCtx, m_cfg.caFile.c_str(), nullptr) != 1) {
            *pWhy = "TLS set-up: " + SslError();
            return false;
        }
        // Without FAIL_IF_NO_PEER_CERT a unit that presents no certificate would still get through
        // the handshake.
        SSL_CTX_set_verify(m_pCtx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        m_iReg = Listen(m_cfg.regAddress, m_cfg.uRegPort, pWhy);
        // Not tried once the registration socket failed, so that the first reason stays in pWhy.
        m_iTls = m_iReg < 0 ? -1 : Listen("127.0.0.1", m_cfg.uTlsPort, pWhy);
        if (m_iTls < 0) {
            return false;
        }
        m_pLog->Line("listening: registration " + m_cfg.regAddress + ":" + std::to_string(m_cfg.uRegPort) + ", TLS 127.0.0.1:" +
                     std::to_string(m_cfg.uTlsPort));
        return true;
    }

    // One round: waits up to iWaitMs for a registration, a new link or data, and serves what is
    // ready. A signal ends the wait early with an error, and the caller's loop then sees its stop
    // flag.
    void Poll(int iWaitMs)
    {
        pollfd astFds[3] = {{m_iReg, POLLIN, 0}, {m_iTls, POLLIN, 0}, {m_iLink, POLLIN, 0}};
        // The link's entry comes last so that it can be left out by the count while there is no
        // link.
        const nfds_t n = (m_iLink >= 0) ? 3 : 2;
        /* bytes already decrypted wait in the TLS object, not in the socket */
        const int iWait = (m_pSsl != nullptr && SSL_pending(m_pSsl) > 0) ? 0 : iWaitMs;
        if (poll(astFds, n, iWait) < 0) {
            return;
        }
        if ((astFds[0].revents & POLLIN) != 0) {
            Register();
        }
        if ((astFds[1].revents & POLLIN) != 0) {
            Accept();
        }
        const bool bLinkEvent = n == 3 && (astFds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        // SSL_pending is asked again because Read() takes 4096 bytes at most. Of a 10000-byte
        // record 5904 stay in the TLS object after the first round, and the socket may never
        // signal for them.
        if (m_pSsl != nullptr && (bLinkEvent || SSL_pending(m_pSsl) > 0)) {
            Read();
        }
    }

private:
    void Register()
    {
        const int iFd = accept(m_iReg, nullptr, nullptr);
        if (iFd < 0) {
            return;
        }
        Limit(iFd);
        std::string got;
        char ac[kRegLen];
        while (got.size() < kRegLen) {
            // Asks only for what is still due, so ac cannot overflow and bytes after the 67th are
            // not read. A close, an error or the time limit ends the loop with a short count, and
            // a short registration gets no answer.
            const ssize_t n = recv(iFd, ac, kRegLen - got.size(), 0);
            if (n <= 0) {
                break;
            }
            got.append(ac, static_cast<size_t>(n));
        }
        const std::string answer = RegAnswer(0x7F000001u, static_cast<u16>(m_cfg.uPlainPort), 1, static_cast<u16>(m_cfg.uTlsPort));
        const bool bSent = got.size() == kRegLen && send(iFd, answer.data(), answer.size(), MSG_NOSIGNAL) ==
                                                         static_cast<ssize_t>(answer.size());
        close(iFd);
        m_pLog->Line(bSent ? "registration answered: TLS on 127.0.0.1:" + std::to_string(m_cfg.uTlsPort)
                           : "registration of " + std::to_string(got.size()) + " bytes not answered");
    }

    void Accept()
    {
        const int iFd = accept(m_iTls, nullptr, nullptr);
        if (iFd < 0) {
            return;
        }
        // The old link is ended before the new handshake starts, so after a failed handshake there
        // is no link at all.
        DropLink("a new link replaces it");
        // Must come before SSL_accept, which blocks on this socket and would otherwise wait for a
        // silent peer without end.
        Limit(iFd);
        SSL *pSsl = SSL_new(m_pCtx);
        if (pSsl == nullptr || SSL_set_fd(pSsl, iFd) != 1 || SSL_accept(pSsl) != 1) {
            m_pLog->Line("TLS handshake failed: " + SslError());
            SSL_free(pSsl);
            // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
            close(iFd);
            return;
        }
        std::string peer = "no certificate";
        // The get1 call hands over a reference of its own, hence the X509_free below.
        X509 *pCert = SSL_get1_peer_certificate(pSsl);
        if (pCert != nullptr) {
            char sz[256];
            X509_NAME_oneline(X509_get_subject_name(pCert), sz, sizeof(sz));
            peer = sz;
            X509_free(pCert);
        }
        m_pSsl = pSsl;
        m_iLink = iFd;
        // A fresh reader, so that half a frame of the old link is not joined to the first bytes of
        // the new one. The login word is cleared for the same reason: no login is open on this
        // link yet.
        m_reader = NmsStreamReader();
        m_u16LoginWord = 0;
        m_pLog->Line(std::string("TLS link up, ") + SSL_get_version(pSsl) + ", the unit's certificate " + peer);
    }

    // Does nothing without a link, so any path may call it. It sends the TLS close notice once
    // without waiting for the peer's, and clears m_pSsl, which is how Read() learns that the link
    // went while it was answering.
    void DropLink(const std::string &why)
    {
        if (m_pSsl == nullptr) {
            return;
        }
        (void)SSL_shutdown(m_pSsl);
        SSL_free(m_pSsl);
        close(m_iLink);
        m_pSsl = nullptr;
        m_iLink = -1;
        m_pLog->Line("TLS link down: " + why);
    }

    // Logs the frame before it writes it, so a frame whose write fails still has its line,
    // followed by the link's end. The link may be gone on return.
    void Send(const NmsBytes &frame)
    {
        const NmsFrameView view = NmsParse(frame.data(), frame.size());
        m_pLog->Line(NmsLogText('D', view));
        const NmsBytes wire = NmsWireFrame(frame);
        if (SSL_write(m_pSsl, wire.data(), static_cast<int>(wire.size())) != static_cast<int>(wire.size())) {
            DropLink("a write failed: " + SslError());
        }
    }

    // Words for the NMS's own requests: the first is 0x4001, and after 0xFFFF comes 1. Zero is
    // left out because m_u16LoginWord uses it for "no login open".
    u16 NextWord()
    {
        m_u16Word = static_cast<u16>(m_u16Word + 1);
        return (m_u16Word == 0) ? ++m_u16Word : m_u16Word;
    }

    void Read()
    {
        u8 au8[4096];
        const int iGot = SSL_read(m_pSsl, au8, sizeof(au8));
        if (iGot <= 0) {
            const int iErr = SSL_get_error(m_pSsl, iGot);
            // WANT_READ is no failure: the socket can become readable for TLS's own messages or a
            // part of a record, with no data for the reader yet. The link stays and the next round
            // reads on.
            if (iErr != SSL_ERROR_WANT_READ && iErr != SSL_ERROR_WANT_WRITE) {
                DropLink(iErr == SSL_ERROR_ZERO_RETURN ? "closed by the unit" : "read failed " + SslError());
            }
            return;
        }
        m_reader.Feed(au8, static_cast<size_t>(iGot));
        NmsFrameView f;
        // One read can hold several frames or only a part of one. m_pSsl is tested first because
        // Answer() may have dropped the link on a failed write.
        while (m_pSsl != nullptr && m_reader.Next(&f)) {
            m_pLog->Line(NmsLogText('U', f));
            Answer(f);
        }
        if (!m_reader.Skipped().empty()) {
            m_pLog->Line(std::to_string(m_reader.Skipped().size()) + " bytes that were no frame skipped");
            // Cleared once logged, otherwise each later read would report the same bytes again.
            m_reader.ForgetSkipped();
        }
    }

    // The login is nested in the connect request. A request with word 0x1234 is noted, a login
    // goes out under, say, 0x4001, and only the unit's answer to 0x4001 releases the connect
    // answer, under 0x1234. Other commands are only logged.
    void Answer(const NmsFrameView &f)
    {
        if (f.u16Cmd == kCmdKeepAlive) {
            // The keep-alive goes back empty under the unit's own word.
            Send(NmsFrame(kCmdKeepAlive, f.u16Word, {}));
        } else if (f.u16Cmd == kCmdConnect) {
            m_u16ConnectWord = f.u16Word;
            u8 au8Digest[SHA256_DIGEST_LENGTH];
            SHA256(reinterpret_cast<const u8 *>(m_cfg.password.data()), m_cfg.password.size(), au8Digest);
            m_u16LoginWord = NextWord();
            Send(NmsFrame(kCmdLogin, m_u16LoginWord,
                          NmsLoginData(kLoginKindSha256, m_cfg.account, NmsBytes(au8Digest, au8Digest + sizeof(au8Digest)))));
        } else if (f.u16Cmd == kCmdLogin && m_u16LoginWord != 0 && f.u16Word == m_u16LoginWord) {
            // Cleared before the result is looked at, so a repeated answer finds no open login.
            // Only a single 0 byte counts as accepted; after a refusal nothing is sent and the
            // link stays.
            m_u16LoginWord = 0;
            if (f.data == NmsBytes{0}) {
                Send(NmsConnectAnswer(m_u16ConnectWord, 0));
            }
        }
    }

    const NmsServerConfig &m_cfg;
    Log *m_pLog;
    SSL_CTX *m_pCtx = nullptr;
    int m_iReg = -1;
    int m_iTls = -1;
    // The link's socket and m_pSsl are set together in Accept() and cleared together in
    // DropLink().
    int m_iLink = -1;
    SSL *m_pSsl = nullptr;
    NmsStreamReader m_reader;
    // The last word handed out; it runs on across links.
    u16 m_u16Word = 0x4000;
    u16 m_u16LoginWord = 0;
    u16 m_u16ConnectWord = 0;
};

}  // namespace

int RunNmsServer(const NmsServerConfig &cfg, volatile sig_atomic_t *piStop)
{
    // Declared before the server so that it is destroyed after it: the server's destructor still
    // logs the end of the link.
    Log log(cfg.logPath);
    if (!log.Ok()) {
        fprintf(stderr, "devsim_nms: cannot write %s\n", cfg.logPath.c_str());
        return 1;
    }
    std::unique_ptr<Server> pServer(new Server(cfg, &log));
    std::string why;
    if (!pServer->Start(&why)) {
        log.Line("not started: " + why);
        fprintf(stderr, "devsim_nms: %s\n", why.c_str());
        return 1;
    }
    while (*piStop == 0) {
        // The stop flag is looked at between rounds, so an idle server ends within about 100 ms of
        // the signal.
        pServer->Poll(100);
    }
    return 0;
}

}  // namespace devsim
