/*
 * The network seam: which destinations the unit's sockets may reach, and
 * that a refused one gets nothing. Every case runs in a network namespace of
 * the test's own that holds only loopback, with the off-board address given
 * to loopback there: a datagram that got past the seam would arrive at the
 * listener on it, and could not leave the machine.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include "board_fixture.h"
#include "board_net.h"
#include "net_namespace.h"

namespace {

sockaddr_storage Address(const char *pszIp, unsigned uPort, socklen_t *pLen)
{
    sockaddr_storage st{};
    auto *p4 = reinterpret_cast<sockaddr_in *>(&st);
    auto *p6 = reinterpret_cast<sockaddr_in6 *>(&st);
    if (inet_pton(AF_INET, pszIp, &p4->sin_addr) == 1) {
        p4->sin_family = AF_INET;
        p4->sin_port = htons(static_cast<uint16_t>(uPort));
        *pLen = sizeof(sockaddr_in);
    } else {
        EXPECT_EQ(1, inet_pton(AF_INET6, pszIp, &p6->sin6_addr)) << pszIp;
        p6->sin6_family = AF_INET6;
        p6->sin6_port = htons(static_cast<uint16_t>(uPort));
        *pLen = sizeof(sockaddr_in6);
    }
    return st;
}

// Asks about the address alone: no socket is made and nothing is sent. The port is the same for
// each case, so answers differ only by the address and the test hosts named. A result other than 1
// counts as refused.
bool Allowed(const char *pszIp)
{
    socklen_t len = 0;
    sockaddr_storage st = Address(pszIp, 123, &len);
    return BRD_NetAllowed(reinterpret_cast<sockaddr *>(&st), len) == 1;
}

class BoardNetTest : public zevtest::BoardTest {
protected:
    /* every case in a network namespace of its own: nothing it binds or sends is on the host's */
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        std::string why;
        // A fatal failure in SetUp keeps gtest from running the test body, so without a namespace
        // of its own no case sends anything.
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why, kOffBoard)) << why;
    }
    static constexpr const char *kOffBoard = "192.0.2.1";
    void TearDown() override
    {
        // The environment belongs to the process: hosts named by one case would otherwise still be
        // allowed in the next. The cases set the variable and leave its removal to this line.
        unsetenv(BRD_NET_TEST_HOSTS_ENV);
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(BoardNetTest, LoopbackAndOnlyTheNamedTestHostsAreReached)
{
    struct Case {
        const char *pszIp;
        bool bDefault;    /* no test hosts named */
        bool bNamed;      /* ZEV_NET_TEST_HOSTS="192.0.2.7, 2001:db8::7" */
    };
    const Case astCases[] = {
        {"127.0.0.1", true, true},
        {"127.200.3.4", true, true},
        {"::1", true, true},
        {"::ffff:127.0.0.1", true, true},
        {"192.0.2.1", false, false},
        {"192.0.2.7", false, true},
        {"::ffff:192.0.2.7", false, true},
        {"2001:db8::7", false, true},
        {"2001:db8::8", false, false},
        {"10.0.0.1", false, false},
        {"128.0.0.1", false, false},
        {"0.0.0.0", false, false},
        {"255.255.255.255", false, false},
        {"::", false, false},
        {"fe80::1", false, false},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.bDefault, Allowed(c.pszIp)) << c.pszIp << " without test hosts";
    }
    // The first loop has already asked about these addresses, so the new answers show that the
    // variable is read again and not kept from the first call.
    setenv(BRD_NET_TEST_HOSTS_ENV, "192.0.2.7, 2001:db8::7", 1);
    for (const Case &c : astCases) {
        EXPECT_EQ(c.bNamed, Allowed(c.pszIp)) << c.pszIp << " with test hosts";
    }
    // A list without one usable entry names no host: the address allowed a moment ago is refused
    // again, while loopback does not depend on the list.
    setenv(BRD_NET_TEST_HOSTS_ENV, "not-an-address,,", 1);
    EXPECT_FALSE(Allowed("192.0.2.7"));
    EXPECT_TRUE(Allowed("127.0.0.1"));
}

TEST_F(BoardNetTest, OnlySocketsOfTheBoardAreMade)
{
    EXPECT_EQ(-1, BRD_NetSocket(AF_INET, SOCK_RAW, IPPROTO_UDP));
    // The kernel answers EPERM to a caller that lacks the right to raw sockets, so this code tells
    // the seam's refusal from that one.
    EXPECT_EQ(EAFNOSUPPORT, errno);
    EXPECT_EQ(-1, BRD_NetSocket(AF_PACKET, SOCK_DGRAM, 0));
    int iFd = BRD_NetSocket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(iFd, 0);
    EXPECT_NE(0, fcntl(iFd, F_GETFD) & FD_CLOEXEC) << "no shell command inherits the unit's sockets";
    close(iFd);
}

TEST_F(BoardNetTest, WildcardBindTakesLoopbackUnlessTestHostsAreNamed)
{
    // The pass without test hosts has to come first, as the variable stays set from the second
    // pass on, also for the bind after the loop.
    for (bool bNamed : {false, true}) {
        if (bNamed) {
            setenv(BRD_NET_TEST_HOSTS_ENV, "192.0.2.7", 1);
        }
        int iFd = BRD_NetSocket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(iFd, 0);
        socklen_t len = 0;
        sockaddr_storage st = Address("0.0.0.0", 0, &len);
        ASSERT_EQ(0, BRD_NetBind(iFd, reinterpret_cast<sockaddr *>(&st), len));
        sockaddr_in stBound{};
        socklen_t boundLen = sizeof(stBound);
        ASSERT_EQ(0, getsockname(iFd, reinterpret_cast<sockaddr *>(&stBound), &boundLen));
        EXPECT_EQ(bNamed ? htonl(INADDR_ANY) : htonl(INADDR_LOOPBACK), stBound.sin_addr.s_addr) << bNamed;
        close(iFd);
    }
    int iFd = BRD_NetSocket(AF_INET, SOCK_DGRAM, 0);
    socklen_t len = 0;
    sockaddr_storage st = Address("192.0.2.9", 0, &len);
    EXPECT_EQ(-1, BRD_NetBind(iFd, reinterpret_cast<sockaddr *>(&st), len)) << "an address not of the board";
    close(iFd);
}

/* A listener on the off-board address inside the namespace. */
int Listener(const char *pszIp, unsigned *puPort)
{
    // Made with the plain socket and bind calls, as this address is one the seam refuses while no
    // test host is named.
    int iFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    socklen_t len = 0;
    sockaddr_storage st = Address(pszIp, 0, &len);
    if (iFd < 0 || bind(iFd, reinterpret_cast<sockaddr *>(&st), len) != 0) {
        ADD_FAILURE() << "listener on " << pszIp << ": " << strerror(errno);
        return -1;
    }
    sockaddr_in stBound{};
    socklen_t boundLen = sizeof(stBound);
    // The bind asked for port 0, so the port the kernel picked is learned here and handed out in
    // host byte order, the form Address takes.
    getsockname(iFd, reinterpret_cast<sockaddr *>(&stBound), &boundLen);
    *puPort = ntohs(stBound.sin_port);
    return iFd;
}

// Waits up to 200 ms for a datagram and does not read it, so one that came stays queued and would
// answer a later call too. The refusal must therefore be checked before the send that is allowed.
// A timeout and a failed poll both give false.
bool Arrives(int iFd)
{
    pollfd stPoll{iFd, POLLIN, 0};
    return poll(&stPoll, 1, 200) == 1;
}

TEST_F(BoardNetTest, RefusedDestinationGetsNothingAndIsLogged)
{
    unsigned uPort = 0;
    int iListener = Listener("192.0.2.1", &uPort);
    ASSERT_GE(iListener, 0);
    socklen_t len = 0;
    sockaddr_storage stTo = Address("192.0.2.1", uPort, &len);
    const char acData[] = "time?";

    int iFd = BRD_NetSocket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(iFd, 0);
    errno = 0;
    EXPECT_EQ(-1, BRD_NetConnect(iFd, reinterpret_cast<sockaddr *>(&stTo), len));
    EXPECT_EQ(ENETUNREACH, errno);
    EXPECT_EQ(-1, BRD_NetSendTo(iFd, acData, sizeof(acData), 0, reinterpret_cast<sockaddr *>(&stTo), len));
    EXPECT_EQ(ENETUNREACH, errno);
    EXPECT_FALSE(Arrives(iListener)) << "a datagram got past the seam";
    std::string log = zevtest::ReadBoardFile("/sim/net.log");
    EXPECT_NE(std::string::npos, log.find("connect to 192.0.2.1:" + std::to_string(uPort) + " refused")) << log;
    EXPECT_NE(std::string::npos, log.find("send to 192.0.2.1:" + std::to_string(uPort) + " refused")) << log;

    /* the same socket reaches the address once the test names it as its host */
    setenv(BRD_NET_TEST_HOSTS_ENV, "192.0.2.1", 1);
    ASSERT_EQ(0, BRD_NetConnect(iFd, reinterpret_cast<sockaddr *>(&stTo), len));
    // sizeof counts the terminating zero, so 6 bytes are sent and expected. The destination is the
    // one fixed by the connect above.
    EXPECT_EQ(static_cast<ssize_t>(sizeof(acData)), send(iFd, acData, sizeof(acData), 0));
    EXPECT_TRUE(Arrives(iListener)) << "the listener would have seen a datagram that got past";
    close(iFd);
    close(iListener);
}

}  // namespace
