/*
 * Drives the link task from both its ends: as the modules kPlugin and kOther through the message
 * manager, and as the network side through line commands to a scripted peer process.
 * SetUpTestSuite builds the surroundings first and starts the task last, once per process. SetUp
 * then brings the running task and the peer back to an idle state before each case. Sync is the
 * barrier between the two ends: what was posted before it has been handled when it returns, so the
 * peer can be changed or deleted after it.
 */
#include "tcp_bin_link_fixture.h"

#include <signal.h>

#include <chrono>
#include <thread>

#include "board_fixture.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"
#include "source_tree.h"

namespace tcpbintest {

namespace {

// Only gives the two test modules a task to be registered on. It receives nothing; the test thread
// polls their queues in Next.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

std::string PeerScript()
{
    return zevtest::SourceFile("port_manager/port_tcp_bin/tests/tcp_bin_peer.py");
}

const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_NET, IVRA_PORT_PROTO_TCP_BIN, 0, kLinkModule, 0, nullptr, nullptr},
};

// Set as the last step of SetUpTestSuite. If an ASSERT there fails, it stays false, SetUp fails
// each case, and TearDownTestSuite posts nothing to a task that may not run.
bool s_bStarted = false;

}  // namespace

std::string TcpBinLinkTest::s_strRoot;
zevtest::Child *TcpBinLinkTest::s_pPeer = nullptr;

// A line of one character, such as the peer's "-", gives no bytes, so callers can simply check the
// size.
Bytes FromHex(const std::string &hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string Hex(const Bytes &bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (u8 b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

void TcpBinLinkTest::SetUpTestSuite()
{
    /* one suite per binary: the task is started once per process */
    ASSERT_FALSE(s_bStarted);
    /* a peer that goes away must not end the test (the unit ignores SIGPIPE too) */
    signal(SIGPIPE, SIG_IGN);
    // Done before the peer is started: a child process inherits the network namespace, so both
    // share one loopback.
    std::string why;
    ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    s_strRoot = zevtest::MakeBoardRoot();
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    u32 u32Task = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("NMSPEERS", &u32Task, IdleTask, 20, 0, 0, nullptr));
    for (u16 u16M : {kPlugin, kOther}) {
        ASSERT_EQ(0u, IVRA_MsgModuleReg(u16M, u32Task, 0x1, 64));
    }
    s_pPeer = new zevtest::Child(
        {"/usr/bin/python3", PeerScript(), std::to_string(kRegPort), std::to_string(kServerPort)});
    ASSERT_EQ("ready", s_pPeer->Line());
    u8 u8Cursor = 21;
    ASSERT_EQ(0u, IVRA_PortTcpBinInit(kTable, 1, &u8Cursor));
    EXPECT_EQ(21, u8Cursor) << "the cursor is not moved";
    s_bStarted = true;
}

void TcpBinLinkTest::TearDownTestSuite()
{
    /* the task lives on with the process, turned to connect nowhere */
    if (s_bStarted) {
        Reg nowhere;
        nowhere.u32Ip0 = 0;
        nowhere.u32Ip1 = 0;
        Register(nowhere);
        Sync();
    }
    delete s_pPeer;
    s_pPeer = nullptr;
    if (!s_strRoot.empty()) {
        zevtest::RemoveTree(s_strRoot);
        s_strRoot.clear();
    }
}

void TcpBinLinkTest::SetUp()
{
    ASSERT_TRUE(s_bStarted && s_pPeer != nullptr);
    // The link is turned away first, then the peer is emptied, then the module queues. In another
    // order the task could refill what was just cleared.
    Reg nowhere;
    nowhere.u32Ip0 = 0;
    nowhere.u32Ip1 = 0;
    Register(nowhere);
    Sync();
    Ask("answer none");
    Ask("close");
    /* a registration under way when the link was turned away may still arrive */
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Ask("flush");
    Drain(kPlugin);
    Drain(kOther);
}

void TcpBinLinkTest::Post(u16 u16From, u16 u16Type, const Bytes &payload, u16 u16Seq)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    ASSERT_EQ(0u, IVRA_MsgPost(kLinkModule, pstMsg, 1));
}

// Type 0 stands for "nothing came", so callers tell a timeout by the default Msg, whose payload is
// empty too.
Msg TcpBinLinkTest::Next(u16 u16Module, int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(u16Module, &pstMsg, 1) == 0) {
            Msg m{pstMsg->u16MsgType, pstMsg->u16SrcModule, pstMsg->u16Sequence,
                  Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
            IVRA_MsgFree(pstMsg);
            return m;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

void TcpBinLinkTest::Drain(u16 u16Module)
{
    // Ends at the first gap of 20 ms, so a message that comes later stays for the next reader.
    while (Next(u16Module, 20).u16Type != 0) {
    }
}

void TcpBinLinkTest::Sync()
{
    /* material from a module other than the plug-in's is refused, and answered, without any effect */
    Drain(kOther);
    // The answer is matched by type and sequence 0x77 after kOther was drained. Messages that
    // waited for kOther are therefore lost in a Sync.
    Post(kOther, 0x0620, {0x5A, 0x5A, 0x5A, 0x5A}, 0x77);
    Msg m = Next(kOther);
    ASSERT_EQ(0x0620, m.u16Type);
    ASSERT_EQ(0x77, m.u16Seq);
}

std::string TcpBinLinkTest::Ask(const std::string &line, int iMs)
{
    s_pPeer->Send(line + "\n");
    return s_pPeer->Line(iMs);
}

unsigned TcpBinLinkTest::Count(const std::string &what) { return static_cast<unsigned>(std::stoul(Ask(what))); }

Bytes TcpBinLinkTest::RegisterWith(const Reg &reg, const Bytes &answer)
{
    // Set before registering, or the service could still serve the former answer.
    EXPECT_EQ("ok", Ask("answer " + Hex(answer)));
    Register(reg);
    return FromHex(Ask("reg 10"));
}

bool TcpBinLinkTest::ComeUpPlain(const Reg &reg)
{
    // Read before the registration, so the new connection is the next in the count: after 3
    // connections it waits for "accept 4 10".
    unsigned uConns = Count("conns");
    Bytes frame = RegisterWith(reg, RegAnswer(kLoopback, kServerPort, 0, kDeadPort));
    if (frame.size() != 67) {
        ADD_FAILURE() << "no registration frame";
        return false;
    }
    if (Ask("accept " + std::to_string(uConns + 1) + " 10") != "up") {
        ADD_FAILURE() << "no connection to the server";
        return false;
    }
    Msg up = Next(kPlugin);
    if (up.payload != Bytes{3, 0x7F, 0, 0, 1, 0, 0, 0, 0}) {
        ADD_FAILURE() << "no link-up notice: " << Hex(up.payload);
        return false;
    }
    return true;
}

}  // namespace tcpbintest
