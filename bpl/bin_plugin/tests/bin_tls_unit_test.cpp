/*
 * The NMS link end to end over TLS: sitectl on a fresh board (the build's
 * factory certificate set in its bank) at a high time scale, the TLS link's
 * registration service (port_manager/port_tcp_bin/tests/tcp_bin_peer.py)
 * and `openssl s_server -Verify 1` as the NMS's TLS server with a
 * certificate for 127.0.0.1 from the build's development CA, all in the
 * test's own network namespace. The NMS speaks through s_server's standard
 * input and output with the scripted NMS's codec (tools/devsim/devsim_nms.h).
 *
 * The link comes up with the factory set (re-enciphered at the first
 * start), the unit sends its connect request, the NMS logs in and answers
 * the connect, keep-alives follow every 120 s of board time, silence drops
 * the link after 360 s, and the link goes down when s_server stops. A server
 * certificate from another CA, or for another address, keeps the link down.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <openssl/sha.h>
#include <sys/stat.h>

#include "bin_cert_kit.h"
#include "board_banks.h"
#include "board_label.h"
#include "child_process.h"
#include "devsim_nms.h"
#include "eventually.h"
#include "net_namespace.h"
#include "source_tree.h"
#include "unit_runner.h"

namespace {

using devsim::NmsBytes;
using devsim::NmsFrameView;

constexpr unsigned kRegPort = 31220;   /* the factory value of the NMS port setting */
constexpr unsigned kPlainPort = 31402;
constexpr unsigned kTlsPort = 31401;
const char kDevCa[] = ZEV_DEV_CA_DIR;
/* the NMS's commands and its factory account */
constexpr u16 kCmdKeepAlive = 0x0001;
constexpr u16 kCmdLogin = 0x0004;
constexpr u16 kCmdConnect = 0x0010;
const char kNmsAccount[] = "vxrdkohrs";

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

/* The registration service's 23-byte answer (big-endian): the server, its
 * port, the TLS flag and the TLS port. */
std::string RegAnswer(u32 u32Ip, u16 u16Port, u8 u8Tls, u16 u16TlsPort)
{
    std::string a = {'\xF6', '\x34', 1, 0, 15, 0, 0, 24, 0, 0, '\xAA', '\xBB'};
    for (int i = 3; i >= 0; --i) {
        a += static_cast<char>(u32Ip >> (8 * i));
    }
    a += static_cast<char>(u16Port >> 8);
    a += static_cast<char>(u16Port);
    a += static_cast<char>(u8Tls);
    a += static_cast<char>(u16TlsPort >> 8);
    a += static_cast<char>(u16TlsPort);
    a += "\xCC\xDD";
    return a;
}

class BinTlsUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        signal(SIGPIPE, SIG_IGN);
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    }

    void SetUp() override
    {
        m_pPeer.reset(new zevtest::Child({"/usr/bin/python3",
                                          zevtest::SourceFile("port_manager/port_tcp_bin/tests/tcp_bin_peer.py"),
                                          std::to_string(kRegPort), std::to_string(kPlainPort)}));
        ASSERT_EQ("ready", m_pPeer->Line());
        /* every registration is answered: TLS on kTlsPort of 127.0.0.1 */
        ASSERT_EQ("ok", Ask("answer " + Hex(RegAnswer(0x7F000001, kPlainPort, 1, kTlsPort))));
    }
    void TearDown() override
    {
        m_unit.Stop();
        m_pServer.reset();
        if (m_pPeer) {
            m_pPeer->Send("q\n");
            m_pPeer.reset();
        }
    }

    std::string Ask(const std::string &command)
    {
        m_pPeer->Send(command + "\n");
        return m_pPeer->Line(90000);
    }

    /* s_server as the NMS's TLS server, asking for a client certificate from the CA file (the development CA's) */
    void Serve(const std::string &cert, const std::string &key, const std::string &clientCa = std::string(kDevCa) + "/dev_ca.crt")
    {
        m_pServer.reset(new zevtest::Child({"/usr/bin/openssl", "s_server", "-accept",
                                            "127.0.0.1:" + std::to_string(kTlsPort), "-cert", cert, "-key", key,
                                            "-CAfile", clientCa, "-Verify", "1", "-quiet"}));
    }
    void ServeNms(const std::string &clientCa = std::string(kDevCa) + "/dev_ca.crt")
    {
        Serve(std::string(kDevCa) + "/nms_server.crt", std::string(kDevCa) + "/nms_server.key", clientCa);
    }

    /* The unit on its fresh board, told to find the NMS at 127.0.0.1. */
    void StartUnit()
    {
        /* the board's label gives the unit its ESN, without which the link does not register */
        m_unit.WriteFile(ZEV_BOARD_LABEL_EEPROM,
                         zevtest::BoardLabelImage(0x0800, "[Board Properties]\nBarCode=2102312345ABCDEF\n"
                                                          "Manufactured=2025-05-20\n"));
        m_unit.UseTestNetwork();
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 120000)) << m_unit.Console();
        /* once the plug-in runs (its TLS agent watches the setting), the NMS's primary
         * address; set again until it reads back, should the start's own settings come after it */
        ASSERT_TRUE(m_unit.WaitFor("EncryptType", 120000)) << m_unit.RunLog();
        std::string answer;
        ASSERT_TRUE(zevtest::Eventually(
            [&] {
                answer = m_unit.Answer({"v", "8001,1,2139"});
                if (answer.find("[Result] : 127.0.0.1") != std::string::npos) {
                    return true;
                }
                answer += m_unit.Answer({"a", "8001,1,2139,0,2130706433"});
                return false;
            },
            90000, 500))
            << "the NMS's primary address: " << answer;
    }

    /* A frame from the unit through s_server, marker first; ok false when none came. */
    NmsFrameView Frame(int iLimitMs = 60000)
    {
        NmsFrameView none;
        const std::string head = m_pServer->Bytes(6, iLimitMs);
        if (head.size() != 6 || head[0] != '\xF6' || head[1] != '\x34') {
            if (!head.empty()) {
                ADD_FAILURE() << "not a frame: " << Hex(head);
            }
            return none;
        }
        const size_t uBody = (static_cast<u8>(head[3]) << 8) | static_cast<u8>(head[4]);
        const std::string rest = m_pServer->Bytes(uBody + 2, 10000);
        const std::string frame = head.substr(2) + rest;
        return devsim::NmsParse(reinterpret_cast<const u8 *>(frame.data()), frame.size());
    }
    /* The next frame of a command from the unit, skipping others (connect requests repeat). */
    NmsFrameView FrameOf(u16 u16Cmd, int iLimitMs = 60000)
    {
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        while (std::chrono::steady_clock::now() < tpEnd) {
            const int iLeft = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(tpEnd - std::chrono::steady_clock::now()).count());
            NmsFrameView f = Frame(iLeft > 0 ? iLeft : 1);
            if (!f.ok) {
                break;
            }
            if (f.u16Cmd == u16Cmd) {
                return f;
            }
        }
        return NmsFrameView{};
    }
    void ToUnit(const NmsBytes &frame)
    {
        const NmsBytes wire = devsim::NmsWireFrame(frame);
        m_pServer->Send(std::string(wire.begin(), wire.end()));
    }

    zevtest::UnitRun m_unit{100};
    std::unique_ptr<zevtest::Child> m_pPeer;
    std::unique_ptr<zevtest::Child> m_pServer;
};

TEST_F(BinTlsUnit, LinkWithTheFactorySetLoginKeepAlivesIdleDropAndServerGone)
{
    ServeNms();
    StartUnit();

    /* the unit's connect request over TLS */
    const NmsFrameView req = FrameOf(kCmdConnect, 120000);
    ASSERT_TRUE(req.ok) << m_unit.RunLog();
    /* with the factory set as the first start left it: its key no longer under the factory pass phrase */
    EXPECT_EQ(266u, m_unit.ReadFile(BRD_BANK0_ROOT "key_pwd.ivra").size());
    EXPECT_FALSE(m_unit.FileExists(BRD_BANK0_ROOT "tomcat_client_back.key"));
    bintest::CertKit kit;
    std::ofstream(kit.Dir() + "/factory.pass") << "804937\n";
    EXPECT_FALSE(bintest::CertKit::Openssl({"pkey", "-in", m_unit.HostPath(BRD_BANK0_ROOT "tomcat_client.key"), "-noout",
                                            "-passin", "file:" + kit.Dir() + "/factory.pass"}));
    const devsim::NmsConnectRequest conn = devsim::NmsParseConnect(req.data);
    ASSERT_TRUE(conn.ok);
    const u8 u8Kind = conn.u8PwdKind & 0x0F;
    ASSERT_EQ(1, u8Kind) << "the NMS account's password form: SHA-256";

    /* login with the factory account */
    u8 au8Digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const u8 *>("640275"), 6, au8Digest);
    ToUnit(devsim::NmsFrame(kCmdLogin, 0x0101,
                            devsim::NmsLoginData(1, kNmsAccount, NmsBytes(au8Digest, au8Digest + sizeof(au8Digest)))));
    const NmsFrameView login = FrameOf(kCmdLogin);
    ASSERT_TRUE(login.ok) << m_unit.RunLog();
    EXPECT_EQ(0x0101, login.u16Word);
    ASSERT_EQ(NmsBytes{0}, login.data) << "login accepted";

    /* the connect answer: the link is connected */
    ToUnit(devsim::NmsConnectAnswer(req.u16Word, 0));
    ASSERT_TRUE(m_unit.WaitFor("connect 0@B", 30000)) << m_unit.RunLog();

    /* keep-alives every 120 s of board time, two in a row */
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(FrameOf(kCmdKeepAlive).ok) << m_unit.RunLog();
    }
    /* nothing from the NMS for 360 s: the link drops and connect requests come again */
    ASSERT_TRUE(m_unit.WaitFor("connect fail", 60000)) << m_unit.RunLog();
    EXPECT_TRUE(FrameOf(kCmdConnect).ok) << "back to connect requests";

    /* the server goes: the link goes down and registers again */
    ASSERT_EQ("ok", Ask("flush"));
    const std::string regs = Ask("regs");
    m_pServer->Stop();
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
    ASSERT_TRUE(kit.LeafOf("srv2", std::string(kDevCa) + "/dev_ca.crt", std::string(kDevCa) + "/dev_ca.key",
                         "20200101000000Z", "20491231235959Z", "", "subjectAltName=IP:127.0.0.2\nextendedKeyUsage=serverAuth"));
    StartUnit();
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
        Serve(kit.Path(c.pszSrv, "crt"), kit.Path(c.pszSrv, "key"));
        /* handshakes are tried and refused; back to the registration each time */
        ASSERT_TRUE(m_unit.WaitForInRunLog(c.pszVerify, uFrom, 120000)) << m_unit.RunLog();
        ASSERT_EQ("ok", Ask("flush"));
        ASSERT_EQ(67u, Ask("reg 60").size() / 2) << "registered again";
        EXPECT_FALSE(Frame(3000).ok) << "nothing from the unit reached the server";
        m_pServer.reset();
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
    ServeNms();
    StartUnit();
    ASSERT_TRUE(FrameOf(kCmdConnect, 120000).ok) << "up with the factory set\n" << m_unit.RunLog();

    /* the set as the web server uploads it: the CA of the NMS's server, the new client certificate and key */
    m_unit.WriteFile("/tmp/up/ca.crt", bintest::CertKit::Slurp(std::string(kDevCa) + "/dev_ca.crt"));
    m_unit.WriteFile("/tmp/up/client.crt", kit.Read("unit2", "crt"));
    m_unit.WriteFile("/tmp/up/client.key", kit.Read("unit2", "key"));
    std::string payload(4, '\0');
    for (const std::string part : {"/tmp/up/ca.crt", "/tmp/up/client.crt", "/tmp/up/client.key", "imp0rt-Pass"}) {
        payload += static_cast<char>(part.size());
        payload += '\0';
        payload += part;
    }
    /* from now on only the new client certificate is let in */
    m_pServer.reset();
    ServeNms(kit.Path("newca", "crt"));
    ASSERT_EQ("ok", Ask("flush"));
    m_unit.WriteFile("/sim/import.req", Hex(payload));
    ASSERT_TRUE(m_unit.WaitForFile("/sim/peer.log", "answer 1793 ", 60000)) << m_unit.ReadFile("/sim/peer.log");
    EXPECT_NE(std::string::npos, m_unit.ReadFile("/sim/peer.log").find("answer 1793 0000\n")) << "answered 0";
    const std::string cfg = m_unit.ReadFile("/home/sys_cfg/bin_plugin_cfg_info.ivra");
    ASSERT_GT(cfg.size(), 45u);
    EXPECT_EQ(1, cfg[44]) << "set 1 is current";
    EXPECT_EQ(kit.Read("unit2", "crt"), m_unit.ReadFile("/mnt/log/client_1.crt"));
    /* the link takes the new material: it registers again and reaches the NMS with the new certificate */
    ASSERT_EQ(67u, Ask("reg 60").size() / 2);
    ASSERT_TRUE(FrameOf(kCmdConnect, 120000).ok) << m_unit.RunLog();
    /* the uploaded key was re-enciphered in place: its upload pass phrase opens it no more */
    std::ofstream(kit.Dir() + "/upload.pass") << "imp0rt-Pass\n";
    EXPECT_FALSE(bintest::CertKit::Openssl({"pkey", "-in", m_unit.HostPath("/mnt/log/client_1.key"), "-noout", "-passin",
                                            "file:" + kit.Dir() + "/upload.pass"}));
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("imp0rt-Pass"));
    EXPECT_EQ(std::string::npos, m_unit.Console().find("imp0rt-Pass"));
}

}  // namespace
