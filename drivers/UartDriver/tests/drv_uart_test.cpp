/*
 * The UART driver on the simulated board's pseudo-terminals, against real
 * serial programs (pyserial, socat) on sim/tty/<node>: bytes both ways and
 * the wake-up of the registered task, a full ring, a peer that stops reading
 * or comes back, the ninth-bit form, and the edge cases of the port states,
 * settings, commands and hooks. The tear-down stops the adapter task and
 * closes and clears the ports a case used.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "eventually.h"
#include "child_process.h"
#include "drv_adapter.h"
#include "drv_lumport.h"
#include "drv_uart.h"
#include "qta.h"
#include "source_tree.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;

std::string Hex(const std::vector<u8> &bytes)
{
    std::string out;
    char sz[4];
    for (u8 b : bytes) {
        snprintf(sz, sizeof(sz), "%02x", b);
        out += sz;
    }
    return out.empty() ? "-" : out;
}

using zevtest::Child;

/* The pyserial peer on a line. */
class Peer {
public:
    explicit Peer(const std::string &node)
        : m_child({"/usr/bin/python3", zevtest::SourceFile("drivers/UartDriver/tests/serial_peer.py"),
                   zevtest::HostPath("/sim/tty/" + node)})
    {
        m_bReady = (m_child.Line() == "ready");
    }
    bool Ready() const { return m_bReady; }
    std::string Ask(const std::string &request)
    {
        m_child.Send(request + "\n");
        return m_child.Line();
    }
    std::string Read(size_t count, double dSeconds = 3.0)
    {
        return Ask("r " + std::to_string(count) + " " + std::to_string(dSeconds));
    }

private:
    Child m_child;
    bool m_bReady = false;
};

/* A platform task that waits on event bit 0x10 and counts its wake-ups. */
constexpr u32 kWakeBit = 0x10;
std::atomic<u32> g_u32Wakes{0};

void Waker(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Bits = 0;
        QTA_EventRead(kWakeBit, QTA_EVENT_ANY, 0, &u32Bits);
        if ((u32Bits & kWakeBit) != 0) {
            ++g_u32Wakes;
        }
    }
}

u32 StartWaker()
{
    u32 u32Task = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    EXPECT_EQ(static_cast<u32>(QTA_OK), QTA_TaskCreate("uart_waker", &u32Task, Waker, 60, 512, 0, au32Args));
    return u32Task;
}

const DrvUartPara kPara9600{9600, 0, 0, DRV_UART_PARITY_NONE};

u32 Received(u16 u16Id)
{
    u32 *pu32Counters = nullptr;
    u32 u32Count = 0;
    if (DRV_UartGetDebug(u16Id, &pu32Counters, &u32Count) != 0) {
        return 0;
    }
    return __atomic_load_n(&pu32Counters[1], __ATOMIC_RELAXED);
}

std::vector<u8> ReadAll(u16 u16Id, u16 u16Max = 400)
{
    std::vector<u8> out(u16Max);
    i32 i32Got = DRV_UartRead(u16Id, out.data(), u16Max);
    out.resize(i32Got > 0 ? static_cast<size_t>(i32Got) : 0);
    return out;
}

class UartDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        BRD_StopProcessesOf(BRD_Root(), getpid());
        DRV_UartResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
    std::string Log() const { return ReadBoardFile(DRV_ADP_LOG_PATH); }
};

TEST_F(UartDriverTest, BytesTravelBothWaysAndWakeTheRegisteredTask)
{
    const u16 u16Id = UART0_ID + 1;
    ASSERT_EQ(0, DRV_UartInit(u16Id, &kPara9600));
    u32 au32Notify[2] = {StartWaker(), kWakeBit};
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_NOTIFY, au32Notify));

    BrdSerialLine stLine{};
    ASSERT_EQ(0, BRD_SerialLineGet("/dev/ttyS1", &stLine));
    EXPECT_EQ(9600u, stLine.u32Speed);
    EXPECT_EQ(8, stLine.u8DataBits);
    EXPECT_EQ(1, stLine.u8StopBits);
    EXPECT_EQ('N', stLine.cParity);
    EXPECT_EQ(1, stLine.u8Raw);
    EXPECT_EQ(0, stLine.u8NinthRx);

    Peer peer("ttyS1");
    ASSERT_TRUE(peer.Ready());
    ASSERT_EQ("ok", peer.Ask("w 0103000a0002e5c9"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= 8; }));
    ASSERT_TRUE(zevtest::Eventually([&] { return g_u32Wakes.load() >= 1; })) << "the registered task is woken";
    EXPECT_EQ("0103000a0002e5c9", Hex(ReadAll(u16Id)));
    EXPECT_EQ("-", Hex(ReadAll(u16Id))) << "a read takes the bytes once";

    const u8 au8Answer[] = {0x01, 0x03, 0x04, 0x00, 0x0D, 0x0A, 0xFF};
    EXPECT_EQ(7, DRV_UartWrite(u16Id, au8Answer, sizeof(au8Answer)));
    EXPECT_EQ("010304000d0aff", peer.Read(7)) << "raw: no line-end translation";

    /* the peer closes and comes back */
    ASSERT_EQ("ok", peer.Ask("reopen"));
    EXPECT_EQ(3, DRV_UartWrite(u16Id, au8Answer, 3));
    EXPECT_EQ("010304", peer.Read(3));
    ASSERT_EQ("ok", peer.Ask("w 55aa"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= 10; }));
    EXPECT_EQ("55aa", Hex(ReadAll(u16Id)));

    u32 *pu32Counters = nullptr;
    u32 u32Count = 0;
    ASSERT_EQ(0, DRV_UartGetDebug(u16Id, &pu32Counters, &u32Count));
    EXPECT_EQ(7u, u32Count);
    EXPECT_EQ(10u, pu32Counters[1]);
    EXPECT_EQ(10u, pu32Counters[4]) << "bytes delivered";
    EXPECT_EQ(2u, pu32Counters[5]) << "write calls";
    EXPECT_EQ(10u, pu32Counters[6]) << "bytes written";
    EXPECT_GE(pu32Counters[2], 2u) << "notifications";
    EXPECT_NE(std::string::npos, Log().find("adp_uart_task: tid = "));

    /* the adapter task's steps in trace ring 0: wait, port ready, bytes read, port notified */
    const DrvAdpTrace *pRing = DRV_AdpTraceRing(DRV_TRACE_UART);
    ASSERT_NE(nullptr, pRing);
    bool bReady = false, bRead = false, bNotified = false, bWait = false;
    for (u32 i = 0; i < DRV_TRACE_DEPTH; ++i) {
        bWait |= pRing->au16Tag[i] == 704;
        bReady |= pRing->au16Tag[i] == 721 && pRing->ai32Value[i] == 1;
        bRead |= pRing->au16Tag[i] == 727 && pRing->ai32Value[i] > 0;
        bNotified |= pRing->au16Tag[i] == 744 && pRing->ai32Value[i] == 1;
    }
    EXPECT_TRUE(bWait && bReady && bRead && bNotified);
}

TEST_F(UartDriverTest, AFullRingKeepsTheFirstBytesAndCountsTheRest)
{
    const u16 u16Id = UART0_ID + 2;
    ASSERT_EQ(0, DRV_UartInit(u16Id, &kPara9600));
    Peer peer("ttyS2");
    ASSERT_TRUE(peer.Ready());
    std::vector<u8> sent(310);
    for (size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<u8>(i * 7 + 1);
    }
    ASSERT_EQ("ok", peer.Ask("w " + Hex(sent)));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= 310; }));
    EXPECT_EQ(11u, DRV_UartDropped(u16Id));
    std::vector<u8> got = ReadAll(u16Id, 400);
    EXPECT_EQ(Hex(std::vector<u8>(sent.begin(), sent.begin() + 299)), Hex(got));

    /* the ring works on after the overrun */
    ASSERT_EQ("ok", peer.Ask("w 0102"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= 312; }));
    EXPECT_EQ("0102", Hex(ReadAll(u16Id)));
}

TEST_F(UartDriverTest, APeerThatStopsReadingNeverBlocksTheWriter)
{
    const u16 u16Id = UART0_ID + 3;
    ASSERT_EQ(0, DRV_UartInit(u16Id, &kPara9600));
    Peer peer("ttyS3");
    ASSERT_TRUE(peer.Ready());
    /* far more than the line buffers, from a thread of its own: a writer that blocks never returns */
    struct Writes {
        std::atomic<int> iWhole{0};
        std::atomic<bool> bReturned{false};
    };
    auto writes = std::make_shared<Writes>();
    std::thread writer([writes] {
        std::vector<u8> block(1000, 0x5A);
        for (int i = 0; i < 200; ++i) {
            if (DRV_UartWrite(u16Id, block.data(), 1000) == 1000) {
                writes->iWhole++;
            }
        }
        writes->bReturned = true;
    });
    if (!zevtest::Eventually([&] { return writes->bReturned.load(); })) {
        writer.detach();
        FAIL() << "the writer blocks on a peer that stops reading";
    }
    writer.join();
    EXPECT_EQ(200, writes->iWhole.load()) << "every write takes its whole block";
    ASSERT_EQ("ok", peer.Ask("flush"));
    const u8 au8Hello[] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(5, DRV_UartWrite(u16Id, au8Hello, 5));
    EXPECT_EQ("68656c6c6f", peer.Read(5)) << "the line carries on once the peer reads again";
}

TEST_F(UartDriverTest, TheNinthBitTravelsInTheParmrkForm)
{
    const u16 u16Id = UART0_ID + 4;
    const DrvUartPara stMark{19200, 0, 0, DRV_UART_PARITY_MARK};
    ASSERT_EQ(0, DRV_UartInit(u16Id, &stMark));
    Peer peer("ttyS4");
    ASSERT_TRUE(peer.Ready());

    const u8 au8Address[] = {0x01, 0xFF};
    ASSERT_EQ(2, DRV_UartWrite(u16Id, au8Address, 2));
    EXPECT_EQ("ff0001ff00ff", peer.Read(6)) << "mark parity: every byte as FF 00 X";

    u32 u32Space = DRV_UART_PARITY_SPACE;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_PARITY, &u32Space));
    const u8 au8Data[] = {0x02, 0xFF, 0x03};
    ASSERT_EQ(3, DRV_UartWrite(u16Id, au8Data, 3));
    EXPECT_EQ("02ffff03", peer.Read(4)) << "space parity: a data byte FF as FF FF";

    u32 u32On = 1;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_NINTH, &u32On));
    BrdSerialLine stLine{};
    ASSERT_EQ(0, BRD_SerialLineGet("/dev/ttyS4", &stLine));
    EXPECT_EQ(1, stLine.u8NinthRx);
    EXPECT_EQ('S', stLine.cParity);
    EXPECT_EQ(19200u, stLine.u32Speed);
    u32 u32Before = Received(u16Id);
    ASSERT_EQ("ok", peer.Ask("w ff000507ffff"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= u32Before + 6; }));
    EXPECT_EQ("05010700ff00", Hex(ReadAll(u16Id))) << "{character, flag} pairs";

    u32 u32Off = 0;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_NINTH, &u32Off));
    u32Before = Received(u16Id);
    ASSERT_EQ("ok", peer.Ask("w ff000507ffff"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= u32Before + 3; }));
    EXPECT_EQ("0507ff", Hex(ReadAll(u16Id))) << "characters only";

    u32 u32None = DRV_UART_PARITY_NONE;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_PARITY, &u32None));
    u32Before = Received(u16Id);
    ASSERT_EQ("ok", peer.Ask("w ff0005ff"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= u32Before + 4; }));
    EXPECT_EQ("ff0005ff", Hex(ReadAll(u16Id))) << "without mark or space parity bytes pass unchanged";
    ASSERT_EQ(2, DRV_UartWrite(u16Id, au8Address, 2));
    EXPECT_EQ("01ff", peer.Read(2));
}

TEST_F(UartDriverTest, SocatCarriesBytesBothWays)
{
    const u16 u16Id = UART0_ID + 5;
    ASSERT_EQ(0, DRV_UartInit(u16Id, &kPara9600));
    const std::string line = zevtest::HostPath("/sim/tty/ttyS5") + ",raw,echo=0";
    {
        Child sender({"/usr/bin/socat", "-u", "STDIN", line});
        sender.Send("socat-to-unit");
        sender.CloseInput();
        ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= 13; }));
        sender.All(5000);
    }
    std::vector<u8> got = ReadAll(u16Id);
    EXPECT_EQ("socat-to-unit", std::string(got.begin(), got.end()));

    Child receiver({"/usr/bin/timeout", "10", "/usr/bin/socat", "-u", line, "STDOUT"});
    /* written until socat, which opens the line some time after it starts, passes it on */
    const std::string text = "unit-to-socat";
    std::string out;
    i32 i32Written = 13;
    ASSERT_TRUE(zevtest::Eventually([&] {
        if ((i32Written = DRV_UartWrite(u16Id, reinterpret_cast<const u8 *>(text.data()), 13)) != 13) {
            return true;
        }
        out += receiver.All(100);
        return out.find(text) != std::string::npos;
    }));
    EXPECT_EQ(13, i32Written);
    EXPECT_NE(std::string::npos, out.find(text)) << out;
}

/* One edge case of the driver per row: what it returns and logs. */
struct EdgeCase {
    const char *pszCase;
    u16 u16Id;
    DrvUartPara stPara;
    i32 i32Result;
    const char *pszLog;        /* the adapter log holds it, "" nothing in particular */
    const char *pszNode;       /* the line then exists with this speed, "" none */
    u32 u32Speed;
};

void PrintTo(const EdgeCase &c, std::ostream *pOut) { *pOut << c.pszCase; }

class UartEdgeTest : public UartDriverTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(UartEdgeTest, InitAnswersAsTheTableSays)
{
    const EdgeCase &c = GetParam();
    EXPECT_EQ(c.i32Result, DRV_UartInit(c.u16Id, &c.stPara));
    if (c.pszLog[0] != '\0') {
        EXPECT_NE(std::string::npos, Log().find(c.pszLog)) << Log();
    }
    if (c.pszNode[0] != '\0') {
        BrdSerialLine stLine{};
        ASSERT_EQ(0, BRD_SerialLineGet(c.pszNode, &stLine));
        EXPECT_EQ(c.u32Speed, stLine.u32Speed);
    } else {
        EXPECT_FALSE(zevtest::BoardFileExists("/sim/tty/ttyS0")) << "nothing opened";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UartEdgeTest,
    ::testing::Values(
        EdgeCase{"Uart0", UART0_ID, {9600, 0, 0, 5}, 0, "] UART0 can't be inti\n", "", 0},
        EdgeCase{"Speed14400", UART0_ID + 1, {14400, 0, 0, 5}, 0, "", "/dev/ttyS1", 14400},
        EdgeCase{"Speed7200", UART0_ID + 1, {7200, 0, 0, 5}, -1, "] ill speed = 7200\n", "/dev/ttyS1", 9600},
        EdgeCase{"DataBits1", UART0_ID + 1, {9600, 1, 0, 5}, -1, "] Unsupported data size 1\n", "/dev/ttyS1", 9600},
        EdgeCase{"StopBits1", UART0_ID + 1, {9600, 0, 1, 5}, -1, "] Unsupported stop bits\n", "/dev/ttyS1", 9600},
        EdgeCase{"Parity4", UART0_ID + 1, {9600, 0, 0, 4}, -1, "] Unsupported parity\n", "/dev/ttyS1", 9600},
        EdgeCase{"IdBelow", 0xCBFF, {9600, 0, 0, 5}, -1, "] para err\n", "", 0},
        EdgeCase{"IdAbove", 0xCC16, {9600, 0, 0, 5}, -1, "] para err\n", "", 0},
        EdgeCase{"HookIdWithoutHook", 0xCC10, {9600, 0, 0, 5}, -1, "] NO Uart16\n", "", 0}),
    [](const ::testing::TestParamInfo<EdgeCase> &stInfo) { return std::string(stInfo.param.pszCase); });

TEST_F(UartDriverTest, CommandsAnswerAsTheirTableSays)
{
    const u16 u16Id = UART0_ID + 1;
    ASSERT_EQ(0, DRV_UartInit(u16Id, &kPara9600));
    u32 au32Arg[2] = {0, 0};
    EXPECT_EQ(0, DRV_UartCtl(u16Id, 7, au32Arg));
    EXPECT_EQ(-1, DRV_UartCtl(u16Id, 13, au32Arg));
    au32Arg[0] = 7200;
    EXPECT_EQ(-1, DRV_UartCtl(u16Id, DRV_UART_CMD_SPEED, au32Arg)) << "a failed setting is reported";
    au32Arg[0] = 4;
    EXPECT_EQ(-1, DRV_UartCtl(u16Id, DRV_UART_CMD_PARITY, au32Arg)) << "a failed setting is reported";
    au32Arg[0] = 14400;
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_SPEED, au32Arg));
    au32Arg[0] = DRV_UART_PARITY_EVEN;
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_PARITY, au32Arg));
    au32Arg[0] = 2;
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_NINTH, au32Arg)) << "other values do nothing";
    au32Arg[0] = 0x11;
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_5435, au32Arg));
    au32Arg[0] = 0x22;
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_5436, au32Arg));
    au32Arg[0] = 0x33;
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_5437, au32Arg));
    BrdSerialLine stLine{};
    ASSERT_EQ(0, BRD_SerialLineGet("/dev/ttyS1", &stLine));
    EXPECT_EQ(14400u, stLine.u32Speed);
    EXPECT_EQ('E', stLine.cParity);
    EXPECT_EQ(0, stLine.u8NinthRx);
    EXPECT_EQ(0x11ul, stLine.aulPrivate[0]);
    EXPECT_EQ(0x22ul, stLine.aulPrivate[1]);
    EXPECT_EQ(0x33ul, stLine.aulPrivate[2]);
    u8 u8Byte = 0;
    EXPECT_EQ(0, DRV_UartRead(u16Id, &u8Byte, 0));
    EXPECT_EQ(-1, DRV_UartCtl(0xCC16, 0, au32Arg));
    EXPECT_EQ(-1, DRV_UartRead(0xCC10, &u8Byte, 1));
    EXPECT_NE(std::string::npos, Log().find("] UART16 not exist!\n"));
}

TEST_F(UartDriverTest, AClosedPortOpensAgainOnlyByCommand12)
{
    const u16 u16Id = UART0_ID + 2;
    ASSERT_EQ(0, DRV_UartInit(u16Id, &kPara9600));
    u32 u32Off = 0;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_ENABLE, &u32Off));
    EXPECT_NE(std::string::npos, Log().find("] DisEnable Uart2\n"));
    const u8 au8Byte[] = {0x42};
    EXPECT_EQ(0, DRV_UartWrite(u16Id, au8Byte, 1));
    EXPECT_NE(std::string::npos, Log().find("] UART2 not open!\n"));
    EXPECT_EQ(-1, DRV_UartInit(u16Id, &kPara9600));
    EXPECT_NE(std::string::npos, Log().find("] Can't open device /dev/ttyS2 -1\n"));
    EXPECT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_ENABLE, &u32Off));
    EXPECT_NE(std::string::npos, Log().find("] Uart2 no open\n"));

    u32 u32On = 1;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_ENABLE, &u32On));
    EXPECT_NE(std::string::npos, Log().find("] Enable Uart2\n"));
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_ENABLE, &u32On));
    EXPECT_NE(std::string::npos, Log().find("] Uart2 is open "));
    Peer peer("ttyS2");
    ASSERT_TRUE(peer.Ready());
    ASSERT_EQ(1, DRV_UartWrite(u16Id, au8Byte, 1));
    EXPECT_EQ("42", peer.Read(1));
}

TEST_F(UartDriverTest, Command12GivesARinglessPortItsRing)
{
    const u16 u16Id = UART0_ID + 3;
    ASSERT_EQ(0, DRV_UartInit(UART0_ID + 1, &kPara9600));   /* the adapter task runs */
    u32 u32On = 1;
    ASSERT_EQ(0, DRV_UartCtl(u16Id, DRV_UART_CMD_ENABLE, &u32On));
    Peer peer("ttyS3");
    ASSERT_TRUE(peer.Ready());
    ASSERT_EQ("ok", peer.Ask("w a1a2a3"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(u16Id) >= 3; }));
    EXPECT_EQ("a1a2a3", Hex(ReadAll(u16Id)));
    EXPECT_EQ(0u, DRV_UartDropped(u16Id));
}

std::atomic<u32> g_u32HookWrites{0};
i32 HookWrite(u16, const u8 *, u16 u16Count)
{
    ++g_u32HookWrites;
    return 1000 + u16Count;
}

TEST_F(UartDriverTest, AHookServesItsIdForTheOperationsItHas)
{
    const u16 u16Id = 0xCC10;
    const u8 au8Data[] = {1, 2, 3};
    EXPECT_EQ(-1, DRV_UartWrite(u16Id, au8Data, 3));
    EXPECT_NE(std::string::npos, Log().find("] UART16 not exist!\n"));
    DrvUartHook stHook{nullptr, nullptr, nullptr, HookWrite};
    EXPECT_EQ(-1, DRV_UartAddHook(UART0_ID + 5, &stHook));
    EXPECT_EQ(-1, DRV_UartAddHook(u16Id, nullptr));
    ASSERT_EQ(0, DRV_UartAddHook(u16Id, &stHook));
    EXPECT_NE(std::string::npos, Log().find("] u16UartId = cc10 Hook\n"));
    EXPECT_EQ(1003, DRV_UartWrite(u16Id, au8Data, 3));
    EXPECT_EQ(1u, g_u32HookWrites.load());
    u8 u8Byte = 0;
    EXPECT_EQ(-1, DRV_UartRead(u16Id, &u8Byte, 1)) << "no read operation: the id has no port";
}

TEST_F(UartDriverTest, TheFirstVirtualPortStartsTheBridgeDaemonOnce)
{
    ASSERT_EQ(0, DRV_UartInit(UART0_ID + 6, &kPara9600));
    ASSERT_EQ(0, DRV_UartInit(UART0_ID + 7, &kPara9600));
    EXPECT_TRUE(zevtest::BoardFileExists("/sim/tty/ttySV0"));
    EXPECT_TRUE(zevtest::BoardFileExists("/sim/tty/ttySV1"));
    ASSERT_TRUE(zevtest::Eventually([] { return ReadBoardFile("/sim/lumportd.log").find("lumportd started") != std::string::npos; }));
    const std::string shell = ReadBoardFile("/sim/shell.log");
    size_t first = shell.find("/usr/ko/lumportd &");
    ASSERT_NE(std::string::npos, first) << shell;
    EXPECT_EQ(std::string::npos, shell.find("/usr/ko/lumportd &", first + 1)) << "started once";
    EXPECT_EQ(std::string::npos, shell.find("chmod")) << "the daemon keeps its mode";
    EXPECT_NE(std::string::npos, Log().find(" lumport[") );
    EXPECT_NE(std::string::npos, Log().find("] DRV_PullLumport: pull lumportd\n"));
    struct stat st {};
    ASSERT_EQ(0, BRD_Stat("/usr/ko/lumportd", &st));
    EXPECT_EQ(0755u, st.st_mode & 07777u);
}

}  // namespace

namespace {

size_t CountOf(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

/* Board index 5 (the I/O board with the CAN bridge): the configuration stops
 * a daemon left running, and the adapter task starts it again when it dies. */
TEST_F(UartDriverTest, OnTheBridgeBoardTheDaemonIsStoppedAtStartAndRestartedWhenItDies)
{
    zevtest::WriteBoardFile("/sim/dev/bsp_prj", g_astDrvBoardCfg[5].name);
    ASSERT_NE(-1, BRD_System("/usr/ko/lumportd &"));
    ASSERT_TRUE(zevtest::Eventually([] { return CountOf(ReadBoardFile("/sim/lumportd.log"), "started") == 1; }));
    i32 i32Old = -1;
    ASSERT_TRUE(zevtest::Eventually([&] { return (i32Old = DRV_GetPidOf("lumportd")) > 0; }));

    ASSERT_EQ(0, DRV_CfgInit());
    EXPECT_EQ(5u, DRV_CurrentBoard()->index);
    EXPECT_NE(std::string::npos, Log().find("] DRV_Kill_adp: kill lumportd\n")) << Log();
    EXPECT_TRUE(zevtest::Eventually([] { return DRV_GetPidOf("lumportd") < 0; })) << "the old daemon is gone";

    ASSERT_EQ(0, DRV_UartInit(UART0_ID + 6, &kPara9600));
    i32 i32Daemon = -1;
    ASSERT_TRUE(zevtest::Eventually([&] { return (i32Daemon = DRV_GetPidOf("lumportd")) > 0; }));
    EXPECT_NE(i32Old, i32Daemon);
    char szKill[32];
    snprintf(szKill, sizeof(szKill), "kill -9 %d", static_cast<int>(i32Daemon));
    ASSERT_EQ(0, BRD_System(szKill));
    EXPECT_TRUE(zevtest::Eventually([] { return CountOf(ReadBoardFile("/sim/lumportd.log"), "started") == 3; }))
        << "the adapter task's check restarts it";
    EXPECT_EQ(1u, CountOf(Log(), "] DRV_PullLumport: pull lumportd\n")) << "the restart is not the first start";
}

TEST_F(UartDriverTest, OnTheUnitsOwnBoardNoDaemonIsStoppedOrChecked)
{
    ASSERT_NE(-1, BRD_System("/usr/ko/lumportd &"));
    ASSERT_TRUE(zevtest::Eventually([] { return DRV_GetPidOf("lumportd") > 0; }));
    ASSERT_EQ(0, DRV_CfgInit());
    EXPECT_EQ(std::string::npos, Log().find("DRV_Kill_adp"));
    EXPECT_GT(DRV_GetPidOf("lumportd"), 0);
    EXPECT_EQ(-1, DRV_GetPidOf("no_such_daemon"));
}

}  // namespace
