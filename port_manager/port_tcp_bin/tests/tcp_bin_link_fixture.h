/*
 * Test support of the task "TCPBIN": the test process in a network
 * namespace of its own (loopback only), the task started once from a port
 * table, the binary plug-in's module 28 and a second module on an idle task,
 * and the scripted network-management side (tcp_bin_peer.py: registration
 * service on 127.0.0.1:31220, plain server on 127.0.0.1:31300).
 */
#ifndef TCP_BIN_LINK_FIXTURE_H
#define TCP_BIN_LINK_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "qta_types.h"
#include "tcp_bin_test_certs.h"

namespace tcpbintest {

constexpr u16 kLinkModule = 11;
constexpr u16 kPlugin = 28;     /* the binary plug-in */
constexpr u16 kOther = 33;      /* some other module */
constexpr unsigned kServerPort = 31300;
constexpr unsigned kDeadPort = 31301;   /* nothing listens there */

Bytes FromHex(const std::string &hex);
std::string Hex(const Bytes &bytes);

struct Msg {
    u16 u16Type = 0;
    u16 u16Src = 0;
    u16 u16Seq = 0;
    Bytes payload;
};

class TcpBinLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    /* Each case starts with the link down and connecting nowhere, nothing waiting. */
    void SetUp() override;

    static void Post(u16 u16From, u16 u16Type, const Bytes &payload, u16 u16Seq = 0);
    static void Register(const Reg &reg, u16 u16From = kPlugin) { Post(u16From, 0x0601, RegInfo(reg)); }
    /* The next message to the module within the time, or type 0. */
    static Msg Next(u16 u16Module, int iMs = 4000);
    static void Drain(u16 u16Module);
    /* Returns once the task has handled everything posted before. */
    static void Sync();
    static std::string Ask(const std::string &line, int iMs = 20000);
    /* Sets the service's answer, registers, and returns the registration
     * frame the service took; the link-up notice is then awaited by the caller. */
    static Bytes RegisterWith(const Reg &reg, const Bytes &answer);
    /* The plain path up: the answer names the peer's server; true once the link-up notice came. */
    static bool ComeUpPlain(const Reg &reg = Reg());
    static unsigned Count(const std::string &what);

    static std::string s_strRoot;
    static zevtest::Child *s_pPeer;
};

}  // namespace tcpbintest

#endif
