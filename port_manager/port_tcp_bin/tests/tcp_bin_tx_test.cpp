/*
 * The send side: a frame the socket takes in part is completed on later
 * ticks, a second frame waits its turn, a write error or a frame still
 * unfinished after 1 s ends the link; and over a real socket pair with a
 * small buffer the reader gets whole frames only.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "tcp_bin_tx.h"

namespace {

/* a writer that takes a scripted number of bytes per call (-1: error) */
struct Script {
    std::vector<int> takes;
    size_t call = 0;
    std::vector<u8> out;
};

int ScriptWrite(void *pCtx, const u8 *pu8, u32 u32Len)
{
    Script *s = static_cast<Script *>(pCtx);
    int n = s->call < s->takes.size() ? s->takes[s->call++] : 0;
    if (n < 0) {
        return -1;
    }
    if (static_cast<u32>(n) > u32Len) {
        n = static_cast<int>(u32Len);
    }
    s->out.insert(s->out.end(), pu8, pu8 + n);
    return n;
}

std::vector<u8> Frame(size_t n)
{
    std::vector<u8> f(n);
    for (size_t i = 0; i < n; ++i) {
        f[i] = static_cast<u8>(i * 7 + 1);
    }
    return f;
}

TEST(TcpBinTx, PartialWriteCompletedOnLaterTicks)
{
    static TcpBinTx tx;
    TcpBinTxReset(&tx);
    Script s{{5, 0, 3, 0, 100}};
    std::vector<u8> f = Frame(20);
    EXPECT_EQ(TcpBinTxStart(&tx, f.data(), 20, 1000, ScriptWrite, &s), TCP_BIN_TX_PENDING);
    std::vector<u8> g = Frame(9);
    EXPECT_EQ(TcpBinTxStart(&tx, g.data(), 9, 1300, ScriptWrite, &s), TCP_BIN_TX_BUSY);
    EXPECT_EQ(TcpBinTxResume(&tx, 1300, ScriptWrite, &s), TCP_BIN_TX_PENDING);
    EXPECT_EQ(TcpBinTxResume(&tx, 1600, ScriptWrite, &s), TCP_BIN_TX_DONE);
    EXPECT_EQ(s.out, f);
    /* the next frame is taken once the first is out */
    s.takes.push_back(100);
    EXPECT_EQ(TcpBinTxStart(&tx, g.data(), 9, 1700, ScriptWrite, &s), TCP_BIN_TX_DONE);
    EXPECT_EQ(std::vector<u8>(s.out.begin() + 20, s.out.end()), g);
}

TEST(TcpBinTx, FailuresEndTheFrame)
{
    static TcpBinTx tx;
    struct Case {
        std::vector<int> takes;
        std::vector<u64> ticks;   /* times of the resumes after a start at 0 */
        u32 last;
    } cases[] = {
        {{4, -1}, {}, TCP_BIN_TX_FAILED},                    /* error in the start */
        {{4, 0, -1}, {300}, TCP_BIN_TX_FAILED},              /* error on a resume */
        {{4, 0, 0, 0, 0}, {300, 600, 900}, TCP_BIN_TX_PENDING},
        {{4, 0, 0, 0, 0, 0}, {300, 600, 900, 1000}, TCP_BIN_TX_FAILED},   /* unfinished after 1 s */
        {{4, 0, 0, 0, 0, 100}, {300, 600, 900, 999}, TCP_BIN_TX_DONE},
    };
    for (const Case &c : cases) {
        TcpBinTxReset(&tx);
        Script s{c.takes};
        std::vector<u8> f = Frame(30);
        u32 r = TcpBinTxStart(&tx, f.data(), 30, 0, ScriptWrite, &s);
        for (u64 t : c.ticks) {
            r = TcpBinTxResume(&tx, t, ScriptWrite, &s);
        }
        EXPECT_EQ(r, c.last) << c.ticks.size();
        if (r == TCP_BIN_TX_FAILED) {
            /* nothing is kept: the link is torn down and starts afresh */
            EXPECT_EQ(tx.u32Len, 0u);
        }
    }
    TcpBinTxReset(&tx);
    std::vector<u8> big(TCP_BIN_BUF + 1);
    Script s{{10000}};
    EXPECT_EQ(TcpBinTxStart(&tx, big.data(), TCP_BIN_BUF + 1, 0, ScriptWrite, &s), TCP_BIN_TX_FAILED);
}

TEST(TcpBinTx, SocketWithSmallBufferGetsWholeFrames)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    int iSmall = 4096;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &iSmall, sizeof(iSmall));
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall));
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    static TcpBinTx tx;
    TcpBinTxReset(&tx);
    std::vector<u8> sent;
    std::vector<u8> got;
    u64 t = 0;
    int iPending = 0;
    for (int i = 0; i < 40; ++i) {
        std::vector<u8> f = Frame(TCP_BIN_BUF - static_cast<size_t>(i));
        u32 r = TcpBinTxStart(&tx, f.data(), static_cast<u32>(f.size()), t, TcpBinWritePlain, &fds[0]);
        ASSERT_NE(r, TCP_BIN_TX_FAILED);
        ASSERT_NE(r, TCP_BIN_TX_BUSY);
        sent.insert(sent.end(), f.begin(), f.end());
        while (r == TCP_BIN_TX_PENDING) {
            ++iPending;
            /* the reader drains a little before the next tick */
            u8 buf[1500];
            ssize_t n = read(fds[1], buf, sizeof(buf));
            ASSERT_GT(n, 0);
            got.insert(got.end(), buf, buf + n);
            t += 300;
            r = TcpBinTxResume(&tx, t, TcpBinWritePlain, &fds[0]);
            ASSERT_NE(r, TCP_BIN_TX_FAILED);
            if (r == TCP_BIN_TX_DONE) {
                t = 0;
            }
        }
        t = 0;
    }
    close(fds[0]);
    u8 buf[4096];
    ssize_t n;
    while ((n = read(fds[1], buf, sizeof(buf))) > 0) {
        got.insert(got.end(), buf, buf + n);
    }
    close(fds[1]);
    EXPECT_GT(iPending, 0);   /* the small buffer did split frames */
    EXPECT_EQ(got, sent);
}

}  // namespace
