/*
 * Test support: a network namespace of the test process's own, holding
 * nothing but loopback, so that nothing a test sends can leave the machine.
 */
#ifndef ZEV_NET_NAMESPACE_H
#define ZEV_NET_NAMESPACE_H

#include <string>

namespace zevtest {

/* Moves the calling process into a new network namespace with loopback up;
 * pszExtraAddress (IPv4, optional) is added to loopback as the address of a
 * host of the test. False, with the reason, when the machine does not allow it. */
bool EnterOwnNetwork(std::string *pstrWhy, const char *pszExtraAddress = nullptr);
/* Brings loopback up in the calling thread's network namespace. */
bool LoopbackUp();

}  // namespace zevtest

#endif
