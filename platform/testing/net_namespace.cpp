/*
 * Moves the caller into a fresh network namespace, where loopback starts down, and then sets the
 * interface up with socket ioctls. EnterOwnNetwork unshares first, so that LoopbackUp and the
 * alias request act on the new namespace and not on the one left behind. A false return after the
 * unshare leaves the caller in the new namespace; there is no way back here.
 */
#include "net_namespace.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zevtest {

bool LoopbackUp()
{
    int iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq stReq{};
    strncpy(stReq.ifr_name, "lo", IFNAMSIZ - 1);
    bool bOk = iSocket >= 0 && ioctl(iSocket, SIOCGIFFLAGS, &stReq) == 0;
    // SIOCSIFFLAGS replaces the whole set, so the new flags are added to those just read; after a
    // failed read the && below sends nothing.
    stReq.ifr_flags = static_cast<short>(stReq.ifr_flags | IFF_UP | IFF_RUNNING);
    bOk = bOk && ioctl(iSocket, SIOCSIFFLAGS, &stReq) == 0;
    if (iSocket >= 0) {
        close(iSocket);
    }
    return bOk;
}

bool EnterOwnNetwork(std::string *pstrWhy, const char *pszExtraAddress)
{
    if (unshare(CLONE_NEWNET) != 0) {
        *pstrWhy = std::string("unshare(CLONE_NEWNET): ") + strerror(errno) + " (these tests run as root)";
        return false;
    }
    if (!LoopbackUp()) {
        *pstrWhy = std::string("loopback up: ") + strerror(errno);
        return false;
    }
    if (pszExtraAddress == nullptr) {
        return true;
    }
    /* an alias of loopback: the address lives in this namespace only */
    int iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq stAlias{};
    strncpy(stAlias.ifr_name, "lo:1", IFNAMSIZ - 1);
    auto *pstAddr = reinterpret_cast<sockaddr_in *>(&stAlias.ifr_addr);
    pstAddr->sin_family = AF_INET;
    bool bOk = iSocket >= 0 && inet_pton(AF_INET, pszExtraAddress, &pstAddr->sin_addr) == 1 &&
               ioctl(iSocket, SIOCSIFADDR, &stAlias) == 0;
    if (!bOk) {
        *pstrWhy = std::string("address ") + pszExtraAddress + " on loopback: " + strerror(errno);
    }
    if (iSocket >= 0) {
        close(iSocket);
    }
    return bOk;
}

}  // namespace zevtest
