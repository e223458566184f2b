/*
 * The network seam: sockets of the unit reach loopback and the test's own
 * hosts only (see board_net.h).
 */
#include "board_net.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include "board_internal.h"

namespace {

// Wraps the socket calls so that an address is judged before the kernel sees it. BRD_NetConnect,
// BRD_NetBind and BRD_NetSendTo ask BRD_NetAllowed, which sorts by family and hands the IP address
// to Allowed4 or Allowed6; a rejected one ends in Refuse, which logs it and sets errno.
// BRD_NetBind treats the wildcard address before that question is asked. No state is kept here:
// the host list is read from the environment at each check that needs it, so a changed list counts
// from the next check.
std::string AddressText(const struct sockaddr *pstAddr, socklen_t addrLen)
{
    // The longest text fits: a 45-character IPv6 address, "[", "]:", five port digits and the
    // terminator make 54 of the 62 bytes.
    char szText[INET6_ADDRSTRLEN + 16] = "?";
    if (pstAddr == nullptr) {
        return "(none)";
    }
    if (pstAddr->sa_family == AF_INET && addrLen >= sizeof(sockaddr_in)) {
        const auto *pst = reinterpret_cast<const sockaddr_in *>(pstAddr);
        char szIp[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &pst->sin_addr, szIp, sizeof(szIp));
        snprintf(szText, sizeof(szText), "%s:%u", szIp, ntohs(pst->sin_port));
    } else if (pstAddr->sa_family == AF_INET6 && addrLen >= sizeof(sockaddr_in6)) {
        const auto *pst = reinterpret_cast<const sockaddr_in6 *>(pstAddr);
        char szIp[INET6_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET6, &pst->sin6_addr, szIp, sizeof(szIp));
        snprintf(szText, sizeof(szText), "[%s]:%u", szIp, ntohs(pst->sin6_port));
    } else {
        snprintf(szText, sizeof(szText), "family %d", static_cast<int>(pstAddr->sa_family));
    }
    return szText;
}

bool IsLoopback4(const in_addr &addr) { return (ntohl(addr.s_addr) >> 24) == 127u; }

/* The IPv4 address inside an IPv4-mapped IPv6 address. */
bool Mapped4(const in6_addr &addr6, in_addr *pAddr4)
{
    if (!IN6_IS_ADDR_V4MAPPED(&addr6)) {
        return false;
    }
    // Bytes 12 to 15 are already in network order, as s_addr is, so they are copied unconverted.
    memcpy(&pAddr4->s_addr, &addr6.s6_addr[12], 4);
    return true;
}

/* One of the addresses the test named for its own hosts. */
bool IsTestHost(int iFamily, const void *pAddr)
{
    const char *pszList = getenv(BRD_NET_TEST_HOSTS_ENV);
    if (pszList == nullptr) {
        return false;
    }
    std::string list(pszList);
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find_first_of(", \t", pos);
        if (end == std::string::npos) {
            // The last entry has no separator after it; pos then becomes size + 1 and the loop
            // ends.
            end = list.size();
        }
        std::string entry = list.substr(pos, end - pos);
        pos = end + 1;
        unsigned char au8Addr[sizeof(in6_addr)] = {0};
        if (entry.empty() || inet_pton(iFamily, entry.c_str(), au8Addr) != 1) {
            continue;
        }
        size_t size = (iFamily == AF_INET) ? sizeof(in_addr) : sizeof(in6_addr);
        if (memcmp(au8Addr, pAddr, size) == 0) {
            return true;
        }
    }
    return false;
}

bool TestHostsNamed()
{
    const char *pszList = getenv(BRD_NET_TEST_HOSTS_ENV);
    // A list of separators alone names nobody: for ", " strspn and strlen both give 2.
    return pszList != nullptr && strspn(pszList, ", \t") < strlen(pszList);
}

bool Allowed4(const in_addr &addr) { return IsLoopback4(addr) || IsTestHost(AF_INET, &addr); }

bool Allowed6(const in6_addr &addr)
{
    in_addr addr4{};
    if (Mapped4(addr, &addr4)) {
        return Allowed4(addr4);
    }
    return IN6_IS_ADDR_LOOPBACK(&addr) || IsTestHost(AF_INET6, &addr);
}

int Refuse(const char *pszWhat, const struct sockaddr *pstAddr, socklen_t addrLen, int iErrno)
{
    BRD_SimAppend("net.log", "%s %s refused: off the board's network\n", pszWhat, AddressText(pstAddr, addrLen).c_str());
    // Set after the logging, whose own calls may change errno.
    errno = iErrno;
    return -1;
}

}  // namespace

int BRD_NetAllowed(const struct sockaddr *pstAddr, socklen_t addrLen)
{
    if (pstAddr == nullptr) {
        return 0;
    }
    switch (pstAddr->sa_family) {
    case AF_UNIX:
        return 1;
    case AF_INET:
        // The length is tested before the cast, so a short address is refused and not read past
        // its end.
        return (addrLen >= sizeof(sockaddr_in) && Allowed4(reinterpret_cast<const sockaddr_in *>(pstAddr)->sin_addr))
                   ? 1
                   : 0;
    case AF_INET6:
        return (addrLen >= sizeof(sockaddr_in6) &&
                Allowed6(reinterpret_cast<const sockaddr_in6 *>(pstAddr)->sin6_addr))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int BRD_NetSocket(int iDomain, int iType, int iProtocol)
{
    // The flags share the argument with the type; without this mask SOCK_STREAM | SOCK_NONBLOCK
    // would match no allowed type. The call below still passes them on.
    int iBaseType = iType & ~(SOCK_NONBLOCK | SOCK_CLOEXEC);
    if ((iDomain != AF_INET && iDomain != AF_INET6 && iDomain != AF_UNIX) ||
        (iBaseType != SOCK_STREAM && iBaseType != SOCK_DGRAM && iBaseType != SOCK_SEQPACKET)) {
        BRD_SimAppend("net.log", "socket of family %d type %d refused: not a socket of the board\n", iDomain, iType);
        errno = EAFNOSUPPORT;
        return -1;
    }
    return socket(iDomain, iType | SOCK_CLOEXEC, iProtocol);
}

int BRD_NetBind(int iFd, const struct sockaddr *pstAddr, socklen_t addrLen)
{
    if (pstAddr == nullptr) {
        errno = EFAULT;
        return -1;
    }
    /* the wildcard stays only where the namespace holds nothing but the board's and the test's hosts */
    if (pstAddr->sa_family == AF_INET && addrLen >= sizeof(sockaddr_in)) {
        // Works on a copy, as the caller's address is const; the port is kept.
        sockaddr_in stAddr = *reinterpret_cast<const sockaddr_in *>(pstAddr);
        if (stAddr.sin_addr.s_addr == htonl(INADDR_ANY)) {
            if (!TestHostsNamed()) {
                stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            }
            return bind(iFd, reinterpret_cast<const sockaddr *>(&stAddr), sizeof(stAddr));
        }
    } else if (pstAddr->sa_family == AF_INET6 && addrLen >= sizeof(sockaddr_in6)) {
        sockaddr_in6 stAddr = *reinterpret_cast<const sockaddr_in6 *>(pstAddr);
        if (IN6_IS_ADDR_UNSPECIFIED(&stAddr.sin6_addr)) {
            if (!TestHostsNamed()) {
                stAddr.sin6_addr = in6addr_loopback;
            }
            return bind(iFd, reinterpret_cast<const sockaddr *>(&stAddr), sizeof(stAddr));
        }
    }
    if (BRD_NetAllowed(pstAddr, addrLen) == 0) {
        return Refuse("bind to", pstAddr, addrLen, EADDRNOTAVAIL);
    }
    return bind(iFd, pstAddr, addrLen);
}

int BRD_NetConnect(int iFd, const struct sockaddr *pstAddr, socklen_t addrLen)
{
    if (BRD_NetAllowed(pstAddr, addrLen) == 0) {
        return Refuse("connect to", pstAddr, addrLen, ENETUNREACH);
    }
    return connect(iFd, pstAddr, addrLen);
}

ssize_t BRD_NetSendTo(int iFd, const void *pBuf, size_t len, int iFlags, const struct sockaddr *pstAddr,
                      socklen_t addrLen)
{
    // A null address means the socket's connected peer, so there is no destination to judge here.
    if (pstAddr != nullptr && BRD_NetAllowed(pstAddr, addrLen) == 0) {
        return Refuse("send to", pstAddr, addrLen, ENETUNREACH);
    }
    return sendto(iFd, pBuf, len, iFlags, pstAddr, addrLen);
}
