/*
 * The NMS link end to end over TLS (the set-up of bin_nms_unit.h): sitectl
 * on a fresh board (the build's factory certificate set in its bank) at a
 * high time scale, the TLS link's registration service and `openssl
 * s_server -Verify 1` as the NMS's TLS server, the NMS speaking through
 * s_server with the scripted NMS's codec.
 *
 * The link comes up with the factory set (re-enciphered at the first
 * start), the unit sends its connect request, the NMS logs in and answers
 * the connect, keep-alives follow every 120 s of board time, silence drops
 * the link after 360 s, and the link goes down when s_server stops. A server
 * certificate from another CA, or for another address, keeps the link down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "bin_cert_kit.h"
#include "bin_nms_unit.h"
#include "board_banks.h"
#include "eventually.h"

namespace {

using bintest::kNmsConnect;
using bintest::kNmsKeepAlive;
using bintest::NmsUnit;

const std::string kDevCa = NmsUnit::DevCaDir();

std::string Hex(const std::string &b)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

class BinTlsUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(NmsUnit::EnterNetwork()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_nms.StartRegistration());
        /* these cases watch the keep-alives and the idle drop themselves */
        m_nms.AnswerKeepAlives(false);
    }

    std::string Ask(const std::string &command) { return m_nms.AskRegistration(command); }

    NmsUnit m_nms;
    zevtest::UnitRun &m_unit = m_nms.Unit();
};

TEST_F(BinTlsUnit, LinkWithTheFactorySetLoginKeepAlivesIdleDropAndServerGone)
{
    ASSERT_TRUE(m_nms.ServeNms());
    ASSERT_TRUE(m_nms.StartUnit());

    /* the unit's connect request over TLS (its password form SHA-256), the login with the
     * factory account accepted, the connect answer: the link is connected */
    ASSERT_TRUE(m_nms.Connect(nullptr, 120000));
    /* with the factory set as the first start left it: its key no longer under the factory pass phrase */
    EXPECT_EQ(266u, m_unit.ReadFile(BRD_BANK0_ROOT "key_pwd.ivra").size());
    EXPECT_FALSE(m_unit.FileExists(BRD_BANK0_ROOT "tomcat_client_back.key"));
    bintest::CertKit kit;
    std::ofstream(kit.Dir() + "/factory.pass") << "804937\n";
    EXPECT_FALSE(bintest::CertKit::Openssl({"pkey", "-in", m_unit.HostPath(BRD_BANK0_ROOT "tomcat_client.key"), "-noout",
                                            "-passin", "file:" + kit.Dir() + "/factory.pass"}));
    /* the connect requests made before the login are no longer of interest */
    m_nms.Drain();

    /* keep-alives every 120 s of board time, two in a row */
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_nms.FrameOf(kNmsKeepAlive).ok) << m_unit.RunLog();
    }
    /* nothing from the NMS for 360 s: the link drops and connect requests come again */
    ASSERT_TRUE(m_unit.WaitFor("connect fail", 60000)) << m_unit.RunLog();
    EXPECT_TRUE(m_nms.FrameOf(kNmsConnect).ok) << "back to connect requests";

    /* the server goes: the link goes down and registers again */
    ASSERT_EQ("ok", Ask("flush"));
    const std::string regs = Ask("regs");
    m_nms.StopServer();
    ASSERT_EQ(67u, Ask("reg 60").size() / 2) << "a new registration after the link went down";
    EXPECT_NE(regs, Ask("regs"));
    /* the pass phrases the unit makes begin with its fixed prefix: none is logged or printed */
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("zEv#"));
    EXPECT_EQ(std::string::npos, m_unit.Console().find("zEv#"));
}

TEST_F(BinTlsUnit, ServerOfAnotherCaOrForAnotherAddressKeepsTheLinkDown)
{
    bintest::CertKit kit;
    ASSERT_TRUE(kit.Ca("otherca"));
    ASSERT_TRUE(kit.Leaf("srvother", "otherca", "20200101000000Z", "20491231235959Z", "",
                         "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth"));
    ASSERT_TRUE(kit.LeafOf("srv2", kDevCa + "/dev_ca.crt", kDevCa + "/dev_ca.key",
                         "20200101000000Z", "20491231235959Z", "", "subjectAltName=IP:127.0.0.2\nextendedKeyUsage=serverAuth"));
    ASSERT_TRUE(m_nms.StartUnit());
    struct Case {
        const char *pszName;
        const char *pszSrv;
        const char *pszVerify;   /* the link's log of the refusal */
    } kCases[] = {
        {"a certificate from another CA", "srvother", "err unable to get local issuer certificate"},
        {"a certificate for another address", "srv2", "err IP address mismatch"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const size_t uFrom = m_unit.RunLog().size();
        ASSERT_TRUE(m_nms.Serve(kit.Path(c.pszSrv, "crt"), kit.Path(c.pszSrv, "key")));
        /* handshakes are tried and refused; back to the registration each time */
        ASSERT_TRUE(m_unit.WaitForInRunLog(c.pszVerify, uFrom, 120000)) << m_unit.RunLog();
        ASSERT_EQ("ok", Ask("flush"));
        ASSERT_EQ(67u, Ask("reg 60").size() / 2) << "registered again";
        EXPECT_TRUE(m_nms.NoneFor([](const bintest::NmsFrameView &) { return true; }, 3000))
            << "nothing from the unit reached the server";
        m_nms.StopServer();
    }
}

/* The web server: beats every board second, posts the import request that
 * the test leaves in sim/import.req (hex) to module 28, and notes the
 * answers 0x0E0A it receives ("answer <sequence> <payload hex>") in sim/peer.log. */
const char kWebPeer[] = R"PY(#!/usr/bin/python3
import os, signal, sys, time
import sysv_ipc
root = os.environ["ZEV_BOARD_ROOT"]
board_s = 1.0 / int(os.environ.get("ZEV_TIME_SCALE", "1"))
def note(text):
    with open(os.path.join(root, "sim", "peer.log"), "a") as f:
        f.write(text + "\n")
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
path = os.path.join(root, "home", "sys_cfg")
while True:
    try:
        send = sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord("R"), silence_warning=True), max_message_size=8192)
        recv = sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord("P"), silence_warning=True), max_message_size=8192)
        break
    except sysv_ipc.ExistentialError:
        time.sleep(0.01)
def le16(v): return bytes([v & 0xFF, (v >> 8) & 0xFF])
def head(src, dst, typ, seq, length): return le16(src) + le16(dst) + le16(typ) + le16(seq) + le16(0) + le16(length)
seq = 0x700
request = os.path.join(root, "sim", "import.req")
while True:
    recv.send(head(21, 0, 0, 0, 0) + b"\x55" * 8, block=False, type=0x10103)
    if os.path.exists(request):
        with open(request) as f:
            payload = bytes.fromhex(f.read().strip())
        os.remove(request)
        seq += 1
        recv.send(head(21, 28, 0x0E0A, seq, len(payload)) + b"\x55" * 8 + payload, block=False, type=0x10102)
        note("sent %d" % seq)
    while True:
        try:
            text, _ = send.receive(block=False)
        except sysv_ipc.BusyError:
            break
        if len(text) >= 20 and text[4] | text[5] << 8 == 0x0E0A:
            note("answer %d %s" % (text[6] | text[7] << 8, text[20:].hex()))
    time.sleep(board_s)
)PY";

/* An import of a set through the web bridge: the unit answers 0 and its link
 * comes up again with the new set, which a server that trusts only the new
 * client certificate's CA accepts. */
TEST_F(BinTlsUnit, ImportThroughTheWebBridgeSwitchesTheLinkToTheNewSet)
{
    bintest::CertKit kit;
    ASSERT_TRUE(kit.Ca("newca"));
    ASSERT_TRUE(kit.Leaf("unit2", "newca", "20200101000000Z", "20491231235959Z", "imp0rt-Pass"));
    m_unit.WriteFile(BRD_BANK0_ROOT "web_server", kWebPeer);
    ASSERT_EQ(0, chmod(m_unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(m_nms.ServeNms());
    ASSERT_TRUE(m_nms.StartUnit());
    ASSERT_TRUE(m_nms.FrameOf(kNmsConnect, 120000).ok) << "up with the factory set\n" << m_unit.RunLog();

    /* the set as the web server uploads it: the CA of the NMS's server, the new client certificate and key */
    m_unit.WriteFile("/tmp/up/ca.crt", bintest::CertKit::Slurp(kDevCa + "/dev_ca.crt"));
    m_unit.WriteFile("/tmp/up/client.crt", kit.Read("unit2", "crt"));
    m_unit.WriteFile("/tmp/up/client.key", kit.Read("unit2", "key"));
    std::string payload(4, '\0');
    for (const std::string part : {"/tmp/up/ca.crt", "/tmp/up/client.crt", "/tmp/up/client.key", "imp0rt-Pass"}) {
        payload += static_cast<char>(part.size());
        payload += '\0';
        payload += part;
    }
    /* from now on only the new client certificate is let in */
    ASSERT_TRUE(m_nms.ServeNms(kit.Path("newca", "crt")));
    ASSERT_EQ("ok", Ask("flush"));
    /* whole or not at all: the web server looks for the request every board second */
    m_unit.WriteFile("/sim/import.part", Hex(payload));
    ASSERT_EQ(0, rename(m_unit.HostPath("/sim/import.part").c_str(), m_unit.HostPath("/sim/import.req").c_str()));
    ASSERT_TRUE(m_unit.WaitForFile("/sim/peer.log", "answer 1793 ", 60000)) << m_unit.ReadFile("/sim/peer.log");
    EXPECT_NE(std::string::npos, m_unit.ReadFile("/sim/peer.log").find("answer 1793 0000\n"))
        << "answered 0: " << m_unit.ReadFile("/sim/peer.log") << m_unit.RunLog();
    const std::string cfg = m_unit.ReadFile("/home/sys_cfg/bin_plugin_cfg_info.ivra");
    ASSERT_GT(cfg.size(), 45u);
    EXPECT_EQ(1, cfg[44]) << "set 1 is current";
    EXPECT_EQ(kit.Read("unit2", "crt"), m_unit.ReadFile("/mnt/log/client_1.crt"));
    /* the link takes the new material: it registers again and reaches the NMS with the new certificate */
    ASSERT_EQ(67u, Ask("reg 60").size() / 2);
    ASSERT_TRUE(m_nms.FrameOf(kNmsConnect, 120000).ok) << m_unit.RunLog();
    /* the uploaded key was re-enciphered in place: its upload pass phrase opens it no more */
    std::ofstream(kit.Dir() + "/upload.pass") << "imp0rt-Pass\n";
    EXPECT_FALSE(bintest::CertKit::Openssl({"pkey", "-in", m_unit.HostPath("/mnt/log/client_1.key"), "-noout", "-passin",
                                            "file:" + kit.Dir() + "/upload.pass"}));
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("imp0rt-Pass"));
    EXPECT_EQ(std::string::npos, m_unit.Console().find("imp0rt-Pass"));
}

}  // namespace
