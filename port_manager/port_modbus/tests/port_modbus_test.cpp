/*
 * The Modbus port tasks on the board's pseudo-terminals: the slave role on
 * ttyS1 (own address 33) against mbpoll as master, the master role on ttyS5
 * against a pymodbus slave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "drv_uart.h"
#include "modbus_slave.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_modbus_rtu.h"
#include "qta.h"
#include "run_log.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u16 kUser = 31;       /* the requesting or registered module */
constexpr u16 kMaster = 19;     /* CC05, own address 0 */
constexpr u16 kSlave = 45;      /* CC01, own address 33 */

// Gives the kUser module a task to be registered with. It does no work: the test's own threads
// take the messages sent to kUser.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kAdr0 = 0;
const u8 kAdr33 = 33;
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC05, kMaster, 0, &kLine, &kAdr0},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC01, kSlave, 0, &kLine, &kAdr33},
};

// A received message copied out of the manager's memory. Type 0 stands for "nothing came", which
// is how Next() reports a timeout.
struct Msg {
    u16 u16Type = 0;
    u16 u16Src = 0;
    Bytes payload;
};

bool Take(Msg *pstOut)
{
    MsgHead *pstMsg = nullptr;
    if (IVRA_MsgRecv(kUser, &pstMsg, 1) != 0) {
        return false;
    }
    // Everything needed is copied before IVRA_MsgFree(), since pstMsg may not be read after it.
    pstOut->u16Type = pstMsg->u16MsgType;
    pstOut->u16Src = pstMsg->u16SrcModule;
    pstOut->payload.assign(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
    IVRA_MsgFree(pstMsg);
    return true;
}

// Sends as kUser, so the port's answer comes back to where Take() looks. A failed ASSERT leaves
// this helper but not the calling test, which then fails at its next wait.
void Post(u16 u16Dst, u16 u16Type, const Bytes &payload, u16 u16Seq = 5)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, u16Type, u16Seq, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    ASSERT_EQ(0u, IVRA_MsgPost(u16Dst, pstMsg, 1));
}

// Polls Take() until a message comes or iMs have passed. On timeout it returns an empty Msg, so a
// caller expecting silence checks for type 0, and one expecting an answer must check type or size
// before indexing the payload.
Msg Next(int iMs = 3000)
{
    Msg m;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Take(&m)) {
            return m;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return Msg{};
}

// Runs a command and replaces *pOut with its output. The return value is 0 whatever the command
// did, so callers judge the outcome from the text.
int RunPeer(const std::vector<std::string> &args, std::string *pOut)
{
    zevtest::Child child(args);
    *pOut = child.All(15000);
    return 0;
}

// The port tasks are started once for the suite and shared by its tests, so a test that changes a
// port's state has to put it back. SetUp() clears messages left over from the test before.
class ModbusPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_WRN));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Peer = 0;
        // The task comes before the module registration, which needs its id.
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kUser, u32Peer, 0x1, 64));
        // The cursor is the next free task priority and counts down: 27 before, 25 after two
        // ports.
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortModbusInit(kTable, 2, &u8Cursor));
        EXPECT_EQ(25, u8Cursor) << "one priority per Modbus task";
    }
    static void TearDownTestSuite()
    {
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    void SetUp() override
    {
        // Drains the queue until 20 ms pass without a message, so that a late answer is not taken
        // for this test's first one.
        while (Next(20).u16Type != 0) {
        }
    }
    static std::string s_strRoot;
};

std::string ModbusPortTest::s_strRoot;

/* The registered module's side: answers 0x605 frames from a table of holding registers. */
class Responder {
public:
    Responder() : m_thread([this] { Loop(); }) {}
    ~Responder()
    {
        // The flag must be set before the join, or Loop() would not end; the join keeps the thread
        // from outliving the members it uses.
        m_bStop = true;
        m_thread.join();
    }
    std::atomic<u32> m_u32Frames{0};
    // Used by the Loop() thread without a lock, so a test should read registers through the port
    // and not from here. The frame counter is atomic because the test does read it.
    std::map<u16, u16> m_regs{{0, 100}, {1, 101}, {2, 102}};

private:
    void Loop()
    {
        while (!m_bStop) {
            Msg m;
            // While a Responder lives it takes the messages for kUser, so the test must not call
            // Next() meanwhile: the two would compete for the same queue.
            if (!Take(&m)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if (m.u16Type != IVRA_MSG_PORT_RECV || m.payload.size() < 2) {
                continue;
            }
            m_u32Frames++;
            // payload[1] is the frame length and the frame starts at payload[2], without a CRC.
            Bytes f(m.payload.begin() + 2, m.payload.begin() + 2 + m.payload[1]);
            Bytes out;
            u16 u16Start = static_cast<u16>(f[2] << 8 | f[3]);
            // For function 6 this word is the value to write, not a count.
            u16 u16Count = static_cast<u16>(f[4] << 8 | f[5]);
            if (f[1] == 3) {
                out = {f[0], 3, static_cast<u8>(2 * u16Count)};
                for (u16 i = 0; i < u16Count; i++) {
                    // A register not in the map is created here and reads as 0.
                    u16 v = m_regs[static_cast<u16>(u16Start + i)];
                    out.push_back(static_cast<u8>(v >> 8));
                    out.push_back(static_cast<u8>(v));
                }
            } else if (f[1] == 6) {
                m_regs[u16Start] = u16Count;
                out = Bytes(f.begin(), f.begin() + 6);
            } else if (f[1] == 16) {
                for (u16 i = 0; i < u16Count; i++) {
                    // In a function 16 request f[6] is the byte count, so register i has its high
                    // byte at f[7 + 2 * i]: the second register is f[9] and f[10].
                    m_regs[static_cast<u16>(u16Start + i)] = static_cast<u16>(f[7 + 2 * i] << 8 | f[8 + 2 * i]);
                }
                out = Bytes(f.begin(), f.begin() + 6);
            } else {
                continue;
            }
            // The answer goes back as a length byte followed by the frame without CRC.
            Bytes payload{static_cast<u8>(out.size())};
            payload.insert(payload.end(), out.begin(), out.end());
            Post(kSlave, IVRA_MSG_PORT_RECV, payload);
        }
    }
    std::atomic<bool> m_bStop{false};
    // Declared last on purpose: members are initialised in order of declaration, so the flag,
    // counter and registers exist before the thread starts to use them.
    std::thread m_thread;
};

TEST_F(ModbusPortTest, SlaveRoleAnswersMbpollThroughTheRegisteredModule)
{
    // The answer to the registration is taken before the Responder starts, which would otherwise
    // swallow it.
    Post(kSlave, IVRA_MSG_PORT_REG, {3, 16}, 8);
    Msg a = Next();
    ASSERT_EQ(IVRA_MSG_PORT_REG, a.u16Type);
    EXPECT_EQ(0, a.payload.at(0)) << "registration stored";
    const std::string tty = zevtest::HostPath("/sim/tty/ttyS1");
    std::string out;
    {
        Responder responder;
        // Here -0 makes register numbers start at 0, and -1 polls once; without it mbpoll would go
        // on until the time limit.
        RunPeer({"/usr/bin/mbpoll", "-m", "rtu", "-a", "33", "-b", "9600", "-P", "none", "-t", "4", "-r", "0", "-c", "3",
             "-0", "-1", "-o", "2", tty}, &out);
        EXPECT_NE(std::string::npos, out.find("[0]: \t100")) << out;
        EXPECT_NE(std::string::npos, out.find("[2]: \t102")) << out;
        /* writes: one register (function 6), then two (function 16) */
        RunPeer({"/usr/bin/mbpoll", "-m", "rtu", "-a", "33", "-b", "9600", "-P", "none", "-t", "4", "-r", "2", "-0", "-1",
             "-o", "2", tty, "4321"}, &out);
        EXPECT_NE(std::string::npos, out.find("Written 1 references")) << out;
        RunPeer({"/usr/bin/mbpoll", "-m", "rtu", "-a", "33", "-b", "9600", "-P", "none", "-t", "4", "-r", "0", "-0", "-1",
             "-o", "2", tty, "7", "8"}, &out);
        EXPECT_NE(std::string::npos, out.find("Written 2 references")) << out;
        // Reads all three back: 7 and 8 from the double write, 4321 from the single one, which
        // shows that neither write touched the other's registers.
        RunPeer({"/usr/bin/mbpoll", "-m", "rtu", "-a", "33", "-b", "9600", "-P", "none", "-t", "4", "-r", "0", "-c", "3",
             "-0", "-1", "-o", "2", tty}, &out);
        EXPECT_NE(std::string::npos, out.find("[0]: \t7")) << out;
        EXPECT_NE(std::string::npos, out.find("[1]: \t8")) << out;
        EXPECT_NE(std::string::npos, out.find("[2]: \t4321")) << out;
        // The output shows only that mbpoll got no value; the unchanged counter shows that the
        // frame did not reach the module either.
        u32 u32Before = responder.m_u32Frames;
        /* another slave's address: dropped, mbpoll times out */
        RunPeer({"/usr/bin/mbpoll", "-m", "rtu", "-a", "34", "-b", "9600", "-P", "none", "-t", "4", "-r", "1", "-0", "-1",
             "-o", "0.5", tty}, &out);
        EXPECT_EQ(std::string::npos, out.find("[1]: \t")) << out;
        EXPECT_EQ(u32Before, responder.m_u32Frames.load());
    }
    Post(kSlave, IVRA_MSG_PORT_UNREG, {3, 16});
}

// Builds the 6-byte request with high bytes first and no CRC, which the port adds. For function 6
// the last word is the value: Query(0, 6, 4, 777) gives 00 06 00 04 03 09.
Bytes Query(u8 u8Adr, u8 u8Fn, u16 u16Start, u16 u16Count)
{
    return {u8Adr, u8Fn, static_cast<u8>(u16Start >> 8), static_cast<u8>(u16Start), static_cast<u8>(u16Count >> 8),
            static_cast<u8>(u16Count)};
}

/* PortMbRequest {key, timeout, tag, n, frame} */
Bytes Request(u16 u16Timeout, const Bytes &frame, u16 u16Key = 0x2211)
{
    // Key and timeout go low byte first, unlike the words inside the frame: key 0x2211 becomes 11
    // 22. Key and tag come back in the answer, so their bytes all differ to show a swap.
    Bytes b{static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), static_cast<u8>(u16Timeout),
            static_cast<u8>(u16Timeout >> 8), 0x33, 0x44, static_cast<u8>(frame.size())};
    b.insert(b.end(), frame.begin(), frame.end());
    return b;
}

TEST_F(ModbusPortTest, MasterRoleAgainstAPymodbusSlave)
{
    /* unit 1, holding registers 0..9 holding 10..19 */
    zevtest::ModbusSlave::RegMap regs;
    for (u16 i = 0; i < 10; i++) {
        regs[1][i] = static_cast<u16>(10 + i);
    }
    zevtest::ModbusSlave slave;
    ASSERT_TRUE(slave.Start(zevtest::HostPath("/sim/tty/ttyS5"), regs));
    /* the slave opens its line a little after it says ready */
    Msg a;
    for (int i = 0; i < 20; i++) {
        Post(kMaster, IVRA_MSG_PORT_MB_QUERY, Request(5, Query(1, 3, 0, 2)));
        a = Next();
        // Byte 4 of an answer is the status. An attempt made too early comes back with another
        // status and is repeated, up to 20 times.
        if (a.payload.size() > 4 && a.payload[4] == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(IVRA_MSG_PORT_MB_QUERY, a.u16Type);
    ASSERT_EQ(17u, a.payload.size()) << "payload length n + 10 for the 7 bytes received";
    // Layout of an answer: key (2), tag (2), status, n, then the n bytes received without their
    // CRC. The 4 bytes after them count in the size of 17 but are not compared.
    EXPECT_EQ((Bytes{0x11, 0x22, 0x33, 0x44, 0, 7, 1, 3, 4, 0, 10, 0, 11}), Bytes(a.payload.begin(), a.payload.begin() + 13));
    EXPECT_TRUE(slave.WaitFrame(zevtest::ModbusSlave::Hex("01 03 00 00 00 02 C4 0B"))) << "the frame on the line, with its CRC";

    /* an exception answer: registers beyond the slave's block */
    Post(kMaster, IVRA_MSG_PORT_MB_QUERY, Request(5, Query(1, 3, 50, 2)));
    a = Next();
    ASSERT_GE(a.payload.size(), 9u);
    EXPECT_EQ(PORT_MB_ST_EXCEPTION, a.payload[4]);
    EXPECT_EQ((Bytes{3, 1, 0x83, 2}), Bytes(a.payload.begin() + 5, a.payload.begin() + 9));

    /* a slave that is not there: status 3 after timeout 3 (about 310 ms) */
    auto t0 = std::chrono::steady_clock::now();
    // The clock is read before the post, so the measured time covers the whole wait. Only a lower
    // bound is checked, as a loaded machine may take longer.
    Post(kMaster, IVRA_MSG_PORT_MB_QUERY, Request(3, Query(9, 3, 0, 1)));
    a = Next();
    double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_GE(a.payload.size(), 6u);
    EXPECT_EQ(PORT_MB_ST_TIMEOUT, a.payload[4]);
    EXPECT_EQ(0, a.payload[5]);
    EXPECT_GE(dMs, 290.0);

    /* a broadcast write: no answer; the slave took it */
    Post(kMaster, IVRA_MSG_PORT_MB_WRITE, Request(5, Query(0, 6, 4, 777)));
    EXPECT_EQ(0, Next(500).u16Type) << "a broadcast is not answered";
    // Reads register 4 back from unit 1 to show that the broadcast took effect: 777 arrives as 03
    // 09.
    Post(kMaster, IVRA_MSG_PORT_MB_QUERY, Request(5, Query(1, 3, 4, 1)));
    a = Next();
    ASSERT_GE(a.payload.size(), 12u);
    EXPECT_EQ(0, a.payload[4]);
    EXPECT_EQ((Bytes{1, 3, 2, 777 >> 8, 777 & 0xFF}), Bytes(a.payload.begin() + 6, a.payload.begin() + 11));
    EXPECT_TRUE(slave.WaitWrite(1, 4, 777));
    EXPECT_TRUE(slave.WaitFrame(zevtest::ModbusSlave::WithCrc({0, 6, 0, 4, 777 >> 8, 777 & 0xFF})));
    slave.Stop();
}

TEST_F(ModbusPortTest, DisabledPortFreesRequestsUnanswered)
{
    // Key 1 and then the new state, 0 for off. The answer is the same for switching off and on,
    // the key followed by zeros.
    Post(kMaster, IVRA_MSG_PORT_ENABLE, {1, 0, 0, 0});
    Msg a = Next();
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0}), a.payload);
    Post(kMaster, IVRA_MSG_PORT_MB_QUERY, Request(1, Query(1, 3, 0, 1)));
    EXPECT_EQ(0, Next(400).u16Type);
    // Switched on again here because later tests use the same port.
    Post(kMaster, IVRA_MSG_PORT_ENABLE, {1, 0, 1, 0});
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0}), Next().payload);
    /* settings: 0x61A for another device is refused, for its own one taken and stored */
    Post(kMaster, IVRA_MSG_PORT_SET_LINK, {0x01, 0xCC, 7, 0, 0xFF, 0xFF});
    EXPECT_EQ((Bytes{0x01, 0xCC, 1, 0}), Next().payload);
    Post(kMaster, IVRA_MSG_PORT_SET_LINK, {0x05, 0xCC, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ((Bytes{0x05, 0xCC, 0, 0}), Next().payload);
    Post(kMaster, IVRA_MSG_PORT_GET_INFO, {9, 0});
    EXPECT_EQ((Bytes{9, 0, 1, 0, 1, 0, 0, 0}), Next().payload) << "enabled, code 1, address 0";
}

/* A post into a port queue that the port's task is still draining. */
bool PostUntilTaken(u16 u16Dst, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, IVRA_MSG_PORT_MB_QUERY, 5, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return false;
    }
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    // The message stays the caller's until a post succeeds, so the same one can be offered again
    // and again. If none succeeds in time it must be freed here.
    if (zevtest::Eventually([&] { return IVRA_MsgPost(u16Dst, pstMsg, 1) == 0; })) {
        return true;
    }
    IVRA_MsgFree(pstMsg);
    return false;
}

// Reads the key low byte first, as Request() wrote it; 0 if the payload is too short to hold one.
u16 Key(const Msg &m) { return m.payload.size() >= 2 ? static_cast<u16>(m.payload[0] | m.payload[1] << 8) : 0; }

/* Both master ports overflow at once: each keeps the exchange it had in
 * progress. The log lock holds both tasks at their overflow line, after
 * each has set its exchange aside and before it takes it back. */
TEST_F(ModbusPortTest, TwoPortsOverflowingAtOnceKeepTheirOwnExchange)
{
    struct Port {
        u16 u16Module;
        u8 u8Slave;           /* an address nobody answers: the exchange stays in progress */
        u16 u16Key;           /* key of the exchange in progress */
        const char *pszSent;  /* its frame on the line, as logged */
    };
    // The slave addresses and keys differ between the ports, so an exchange restored into the
    // wrong port would show up as a wrong key.
    const Port kPorts[] = {{kMaster, 9, 0x1901, ":8B 09 03 00 00"}, {kSlave, 10, 0x4501, ":8B 0a 03 00 00"}};
    const u8 u8Before = LogModuleLevel[kMaster];
    for (const Port &p : kPorts) {
        // Debug level makes the port log the frames it sends, which the wait below looks for.
        ASSERT_EQ(0u, IVRA_LogControl(p.u16Module, IVRA_LOG_DBG, IVRA_LOG_TO_FILE));
        // Timeout 30 is about 3 s, going by the 310 ms of timeout 3, which leaves time to fill
        // both queues while these exchanges are open.
        Post(p.u16Module, IVRA_MSG_PORT_MB_QUERY, Request(30, Query(p.u8Slave, 3, 0, 1), p.u16Key));
    }
    // Both frames must be seen in the log before the lock is taken, since the tasks could not
    // write those lines afterwards.
    for (const Port &p : kPorts) {
        ASSERT_TRUE(zevtest::WaitForLog(p.pszSent));
    }
    std::map<u16, u16> overflowKey;   /* port module -> key of the status 2 answer */
    ASSERT_EQ(0u, IVRA_LogLockTake());
    {
        // Gives the lock back on leaving the block, also when a failing ASSERT returns from the
        // test early; otherwise the port tasks would stay blocked on it.
        struct Give {
            ~Give() { IVRA_LogLockGive(); }
        } give;
        for (const Port &p : kPorts) {
            // 32 requests, keys 0x7000 to 0x701F, wait behind the open exchange. They fill the
            // port's queue, so the next one, 0x7FFF, is the one refused.
            for (u16 i = 0; i < 32; i++) {
                ASSERT_TRUE(PostUntilTaken(p.u16Module, Request(30, Query(p.u8Slave, 3, 0, 1), static_cast<u16>(0x7000 + i))));
            }
        }
        for (const Port &p : kPorts) {
            ASSERT_TRUE(PostUntilTaken(p.u16Module, Request(30, Query(p.u8Slave, 3, 0, 1), 0x7FFF)));
        }
        // Both refusals are collected with the lock still held, which shows that both ports
        // reached their overflow before either could go on.
        for (int i = 0; i < 2; i++) {
            Msg a = Next(zevtest::kEventuallyLimitMs);
            ASSERT_EQ(IVRA_MSG_PORT_MB_QUERY, a.u16Type);
            ASSERT_GE(a.payload.size(), 6u);
            EXPECT_EQ(PORT_MB_ST_QUEUE_FULL, a.payload[4]);
            EXPECT_EQ(0, a.payload[5]) << "n = 0";
            // Keyed by sending port: two answers from one port would leave a single entry and fail
            // the comparison below.
            overflowKey[a.u16Src] = Key(a);
        }
    }
    EXPECT_EQ((std::map<u16, u16>{{kMaster, 0x7FFF}, {kSlave, 0x7FFF}}), overflowKey) << "each port answered its overflow";
    /* the exchanges in progress time out: each answered by its own port with its own key */
    std::map<u16, u16> timeoutKey;
    // The two timeouts may come in either order, so they too are collected by port.
    for (int i = 0; i < 2; i++) {
        Msg a = Next(zevtest::kEventuallyLimitMs);
        ASSERT_EQ(IVRA_MSG_PORT_MB_QUERY, a.u16Type);
        ASSERT_GE(a.payload.size(), 6u);
        EXPECT_EQ(PORT_MB_ST_TIMEOUT, a.payload[4]);
        timeoutKey[a.u16Src] = Key(a);
    }
    EXPECT_EQ((std::map<u16, u16>{{kMaster, 0x1901}, {kSlave, 0x4501}}), timeoutKey);
    /* the queued requests are dropped with the port's disabling */
    for (const Port &p : kPorts) {
        Post(p.u16Module, IVRA_MSG_PORT_ENABLE, {1, 0, 0, 0});
        Post(p.u16Module, IVRA_MSG_PORT_ENABLE, {1, 0, 1, 0});
        ASSERT_EQ(0u, IVRA_LogControl(p.u16Module, u8Before & 0x0F, IVRA_LOG_TO_FILE));
    }
    // Two ports with an off and an on message each make four answers; taking them leaves the queue
    // empty.
    for (int i = 0; i < 4; i++) {
        Msg a = Next();
        EXPECT_EQ(IVRA_MSG_PORT_ENABLE, a.u16Type);
    }
}

}  // namespace
