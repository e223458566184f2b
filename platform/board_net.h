/*
 * The one network seam of the simulated board: every socket the unit opens
 * is created, bound and connected here, and every datagram sent to an
 * address of its choosing goes through BRD_NetSendTo.
 *
 * A destination is allowed when it is loopback (127.0.0.0/8, ::1, or either
 * as an IPv4-mapped address) or one of the test hosts named in
 * ZEV_NET_TEST_HOSTS (addresses separated by commas or blanks; empty by
 * default). A test names there only the addresses it gave its own hosts in a
 * network namespace it made. Every other destination is refused before
 * anything is sent (errno ENETUNREACH) and the refusal is recorded in
 * sim/net.log.
 *
 * Families: AF_INET, AF_INET6 and AF_UNIX; raw and packet sockets are
 * refused (EAFNOSUPPORT). A bind to the wildcard address binds loopback
 * unless test hosts are named (then the namespace holds only loopback and
 * the test's hosts, and the wildcard stays).
 *
 * Results as their POSIX counterparts: a descriptor or 0, else -1 with errno.
 */
#ifndef ZEV_BOARD_NET_H
#define ZEV_BOARD_NET_H

#include <sys/socket.h>
#include <sys/types.h>

#define BRD_NET_TEST_HOSTS_ENV "ZEV_NET_TEST_HOSTS"

/* socket(2); the descriptor is close-on-exec. */
int BRD_NetSocket(int iDomain, int iType, int iProtocol);
int BRD_NetBind(int iFd, const struct sockaddr *pstAddr, socklen_t addrLen);
int BRD_NetConnect(int iFd, const struct sockaddr *pstAddr, socklen_t addrLen);
ssize_t BRD_NetSendTo(int iFd, const void *pBuf, size_t len, int iFlags, const struct sockaddr *pstAddr,
                      socklen_t addrLen);
/* 1 when the seam lets the unit reach the address, 0 when not. */
int BRD_NetAllowed(const struct sockaddr *pstAddr, socklen_t addrLen);

#endif
