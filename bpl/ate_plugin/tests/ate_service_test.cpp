/*
 * The factory-test service end to end: sitectl on a fresh board at a high
 * time scale, a scripted tester on TCP port 4006 in the unit's network
 * namespace. Exact reply frames for a table of requests; the clock, the
 * planted EEPROM image and battery-test log, the equipment lists, the
 * system-type enumeration, the ports, the LCD image and an injected key,
 * the input simulation; the transport's length limit and its one-client
 * rule; the same through a Python tester (ate_tester.py).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "ate_tester.h"
#include "bytes.h"
#include "eventually.h"
#include "unit_runner.h"

namespace {

using atetest::Be32;
using atetest::Be32At;
using atetest::Bytes;
using atetest::Command;
using atetest::ReplyHead;
using atetest::Tester;

const char *const kE2Image = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";   /* device 0xCB02 */
constexpr u32 kE2Dev = 0xCB02;
constexpr u32 kE2Offset = 0x200;
const char *const kBattLog = "/mnt/log/batt_test/batt_test_total.log";

/* A battery-test log with 7 records: slot s holds order number 7 - s, record bytes 1..4 = s+1..s+4. */
std::string PlantedBattLog()
{
    std::string log;
    log += zevtest::Le32Str(1);
    log += zevtest::Le32Str(7);
    std::string order(36, '\0');
    for (int s = 0; s < 7; ++s) {
        order[static_cast<size_t>(s)] = static_cast<char>(7 - s);
    }
    log += order;
    for (int s = 0; s < 36; ++s) {
        std::string rec(136, '\0');
        for (int i = 1; i <= 4; ++i) {
            rec[static_cast<size_t>(i)] = static_cast<char>(s + i);
        }
        rec.replace(8, 4, zevtest::Le32Str(0x60000000u + static_cast<u32>(s)));
        rec.replace(12, 4, zevtest::Le32Str(0x61000000u + static_cast<u32>(s)));
        for (int w = 0; w < 6; ++w) {
            rec.replace(16 + 4 * static_cast<size_t>(w), 4, zevtest::Le32Str(0x100u * static_cast<u32>(s) + static_cast<u32>(w)));
        }
        log += rec;
    }
    return log;
}

class AteServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pUnit = new zevtest::UnitRun(100);
        std::string image = s_pUnit->ReadFile(kE2Image);
        if (image.empty()) {
            image.assign(8192, '\xFF');   /* a blank image */
        }
        ASSERT_GE(image.size(), kE2Offset + 16u);
        for (u32 i = 0; i < 16; ++i) {
            image[kE2Offset + i] = static_cast<char>(0xA0 + i);
        }
        s_pUnit->WriteFile(kE2Image, image);
        s_pUnit->WriteFile(kBattLog, PlantedBattLog());
        ASSERT_TRUE(s_pUnit->Start());
        ASSERT_TRUE(s_pUnit->WaitFor("[SYSTEM_INIT] Success...")) << s_pUnit->Console();
    }
    static void TearDownTestSuite()
    {
        if (s_pUnit != nullptr) {
            if (::testing::UnitTest::GetInstance()->failed_test_count() > 0) {
                /* what the unit said last, for the failure's reader */
                const std::string console = s_pUnit->Console();
                std::cerr << "console of the unit, last lines:\n"
                          << console.substr(console.size() > 6000 ? console.size() - 6000 : 0) << "\n";
            }
            s_pUnit->Stop();
        }
        delete s_pUnit;
        s_pUnit = nullptr;
    }
    /* A socket to the unit's port, made in the unit's network namespace (the server opens its
     * listening socket at its first poll). */
    static int Connect()
    {
        int iFd = -1;
        std::thread t([&iFd]() {
            if (s_pUnit->Namespaced() && !s_pUnit->EnterUnitNamespaces()) {
                return;
            }
            (void)zevtest::Eventually([&iFd]() { return (iFd = Tester::ConnectFd()) >= 0; }, 20000, 5);
        });
        t.join();
        return iFd;
    }
    void SetUp() override
    {
        m_tester.Adopt(Connect());
        ASSERT_TRUE(m_tester.Connected());
    }
    Tester m_tester;
    static inline zevtest::UnitRun *s_pUnit = nullptr;
};

Bytes With(Bytes head, const std::vector<u32> &words)
{
    for (u32 w : words) {
        Be32(head, w);
    }
    return head;
}

struct ExactCase {
    const char *pszName;
    Bytes request;
    Bytes reply;
};

TEST_F(AteServiceTest, RequestsGetTheirExactReplies)
{
    Bytes eeprom = ReplyHead(0x40, 0);
    Be32(eeprom, 16);
    for (u8 i = 0; i < 16; ++i) {
        eeprom.push_back(static_cast<u8>(0xA0 + i));
    }
    Bytes battCount = ReplyHead(0x19, 0);
    Be32(battCount, 0);
    Be32(battCount, 7);
    const Bytes battFail = ReplyHead(0x19, 1);
    /* number 1 is slot 6 (order bytes 7..1 in slots 0..6) */
    Bytes battOne = ReplyHead(0x19, 0);
    for (u32 v : {1u, 7u, 8u, 9u, 10u, 0x60000006u, 0x61000006u, 0x600u, 0x601u, 0x602u, 0x603u, 0x604u, 0x605u}) {
        Be32(battOne, v);
    }
    const ExactCase kCases[] = {
        {"unknown code 0x77", Command(0x77), ReplyHead(0x77, 1)},
        {"link check", {0xC9, 0xD4, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}, {0x01, 0x02, 0x03, 0x04, 0x00}},
        {"EEPROM read of 129 bytes", Command(0x40, {kE2Dev, kE2Offset, 129}), ReplyHead(0x40, 1)},
        {"EEPROM read of the planted bytes", Command(0x40, {kE2Dev, kE2Offset, 16}), eeprom},
        {"battery-test count", Command(0x19, {0}), battCount},
        {"battery-test record 8 of 7", Command(0x19, {8}), battFail},
        {"battery-test record 1 from the slot numbered 1", Command(0x19, {1}), battOne},
        {"set time with month 13", Command(0x25, {2031, 13, 1, 0, 0, 0}), ReplyHead(0x25, 1)},
        {"key outside 1-4", Command(0x11, {5}), ReplyHead(0x11, 1)},
        {"key mode off", Command(0x09, {0}), ReplyHead(0x09, 0)},
    };
    for (const ExactCase &c : kCases) {
        EXPECT_EQ(c.reply, m_tester.Exchange(c.request)) << c.pszName;
    }
}

TEST_F(AteServiceTest, ClockIsSetAndReadBackAndARefusedDateLeavesIt)
{
    const Bytes set = m_tester.Exchange(Command(0x25, {2031, 5, 17, 8, 9, 10}));
    EXPECT_EQ(ReplyHead(0x25, 0), set);
    auto read = [this]() { return m_tester.Exchange(Command(0x26)); };
    Bytes now = read();
    ASSERT_EQ(34u, now.size());
    EXPECT_EQ(ReplyHead(0x26, 0), Bytes(now.begin(), now.begin() + 10));
    EXPECT_EQ(2031u, Be32At(now, 10));
    EXPECT_EQ(5u, Be32At(now, 14));
    EXPECT_EQ(17u, Be32At(now, 18));
    EXPECT_EQ(8u, Be32At(now, 22));
    EXPECT_EQ(ReplyHead(0x25, 1), m_tester.Exchange(Command(0x25, {1969, 12, 31, 23, 59, 59})));
    EXPECT_EQ(ReplyHead(0x25, 1), m_tester.Exchange(Command(0x25, {2031, 13, 1, 0, 0, 0})));
    now = read();
    ASSERT_EQ(34u, now.size());
    EXPECT_EQ(2031u, Be32At(now, 10)) << "a refused date leaves the clock";
}

TEST_F(AteServiceTest, EquipmentListsOfTheFreshBoard)
{
    /* the ATE equipment comes with its factory's first run after the start */
    Bytes ate = ReplyHead(0x08, 0);
    for (u32 v : {0x8050u, 1u, 80u}) {
        Be32(ate, v);
    }
    EXPECT_TRUE(zevtest::Eventually([&]() { return m_tester.Exchange(Command(0x08, {0x8050})) == ate; }, 20000, 20));
    const Bytes types = m_tester.Exchange(Command(0x07));
    ASSERT_GE(types.size(), 14u);
    EXPECT_EQ(ReplyHead(0x07, 0), Bytes(types.begin(), types.begin() + 10));
    const u32 n = Be32At(types, 10);
    ASSERT_EQ(14u + 4u * n, types.size());
    std::vector<u32> ids;
    for (u32 i = 0; i < n; ++i) {
        ids.push_back(Be32At(types, 14 + 4 * i));
    }
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 0x8001u)) << "the system equipment";
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 0x8050u)) << "the ATE equipment";
    Bytes system = ReplyHead(0x08, 0);
    for (u32 v : {0x8001u, 1u, 1u}) {
        Be32(system, v);
    }
    EXPECT_EQ(system, m_tester.Exchange(Command(0x08, {0x8001})));
}

TEST_F(AteServiceTest, SystemTypeEnumerationByIndex)
{
    const Bytes first = m_tester.Exchange(Command(0x02, {1, 0x2181, 0}));
    ASSERT_GE(first.size(), 54u);
    EXPECT_EQ(ReplyHead(0x02, 0), Bytes(first.begin(), first.begin() + 10));
    EXPECT_EQ(1u, Be32At(first, 10));
    EXPECT_EQ(0x2181u, Be32At(first, 14));
    const u32 n = Be32At(first, 46);
    if (n > 0) {
        /* the name of type 0, one character per u32 */
        const size_t uChars = (first.size() - 50) / 4;
        ASSERT_EQ(50 + 4 * uChars, first.size());
        ASSERT_GT(uChars, 0u);
        for (size_t i = 0; i < uChars; ++i) {
            const u32 c = Be32At(first, 50 + 4 * i);
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << c;
        }
    } else {
        EXPECT_EQ(54u, first.size()) << "no value listed: a zero after the count";
    }
    /* an index past the list: a zero after the count */
    const Bytes past = m_tester.Exchange(Command(0x02, {1, 0x2181, n}));
    ASSERT_EQ(54u, past.size());
    EXPECT_EQ(n, Be32At(past, 46));
    EXPECT_EQ(0u, Be32At(past, 50));
    /* an equipment id not in the list: status 1, the ids echoed */
    Bytes absent = ReplyHead(0x02, 1);
    Be32(absent, 0x7777);
    Be32(absent, 0x1001);
    EXPECT_EQ(absent, m_tester.Exchange(Command(0x02, {0x7777, 0x1001})));
}

TEST_F(AteServiceTest, PortsAndLcd)
{
    const Bytes ports = m_tester.Exchange(Command(0x50));
    ASSERT_GE(ports.size(), 10u);
    const u32 n = Be32At(ports, 10);
    if (n <= 10) {
        EXPECT_EQ(ReplyHead(0x50, 0), Bytes(ports.begin(), ports.begin() + 10));
        ASSERT_EQ(14u + 16u * n, ports.size());
        for (u32 i = 0; i < n; ++i) {
            EXPECT_EQ(0u, Be32At(ports, 14 + 16 * i + 12)) << "no port-code table: code 0";
        }
    } else {
        EXPECT_EQ(ReplyHead(0x50, 1), ports);
    }
    const Bytes image = m_tester.Exchange(Command(0x12));
    ASSERT_EQ(778u, image.size());
    EXPECT_EQ(ReplyHead(0x12, 0), Bytes(image.begin(), image.begin() + 10));
    /* key 3 (up) reaches the LCD: the screen changes */
    EXPECT_EQ(ReplyHead(0x11, 0), m_tester.Exchange(Command(0x11, {3})));
    EXPECT_TRUE(zevtest::Eventually([&]() { return m_tester.Exchange(Command(0x12)) != image; }, 20000, 20));
    EXPECT_EQ(ReplyHead(0x09, 0), m_tester.Exchange(Command(0x09, {0})));
}

/* Whether the drivers' simulation port 4005 of the unit takes a connection now. */
bool SimulationPortOpen(zevtest::UnitRun *pUnit)
{
    bool bOpen = false;
    std::thread t([&]() {
        if (pUnit->Namespaced() && !pUnit->EnterUnitNamespaces()) {
            return;
        }
        const int iFd = Tester::ConnectFd(4005);
        bOpen = iFd >= 0;
        if (iFd >= 0) {
            close(iFd);
        }
    });
    t.join();
    return bOpen;
}

TEST_F(AteServiceTest, InputSimulationSwitchedThroughTheDriver)
{
    EXPECT_EQ(With(ReplyHead(0x24, 0), {0}), m_tester.Exchange(Command(0x24)));
    EXPECT_FALSE(SimulationPortOpen(s_pUnit)) << "the drivers' port opens only with the mode";
    EXPECT_EQ(With(ReplyHead(0x22, 0), {1}), m_tester.Exchange(Command(0x22, {1})));
    EXPECT_EQ(With(ReplyHead(0x24, 0), {1}), m_tester.Exchange(Command(0x24)));
    EXPECT_TRUE(SimulationPortOpen(s_pUnit));
    EXPECT_EQ(With(ReplyHead(0x22, 0), {0}), m_tester.Exchange(Command(0x22, {0})));
    EXPECT_EQ(With(ReplyHead(0x24, 0), {0}), m_tester.Exchange(Command(0x24)));
    EXPECT_FALSE(SimulationPortOpen(s_pUnit));
}

std::string Hex(const Bytes &b)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (u8 c : b) {
        s.push_back(kDigits[c >> 4]);
        s.push_back(kDigits[c & 0xF]);
    }
    return s;
}

/* Runs the Python tester in the unit's network namespace: its exit status and what it printed. */
int RunPythonTester(zevtest::UnitRun *pUnit, const std::vector<std::string> &args, std::string *pOutput)
{
    int aiPipe[2];
    if (pipe2(aiPipe, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (pUnit->Namespaced() && !pUnit->EnterUnitNamespaces()) {
            _exit(126);
        }
        dup2(aiPipe[1], STDOUT_FILENO);
        std::vector<std::string> all = {"python3", std::string(ZEV_SOURCE_DIR) + "/bpl/ate_plugin/tests/ate_tester.py"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : all) {
            argv.push_back(&a[0]);
        }
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        _exit(127);
    }
    close(aiPipe[1]);
    if (pid < 0) {
        close(aiPipe[0]);
        return -1;
    }
    /* the tester ends by itself: every read has its own limit */
    char acBuf[4096];
    ssize_t got = 0;
    while ((got = read(aiPipe[0], acBuf, sizeof(acBuf))) > 0) {
        pOutput->append(acBuf, static_cast<size_t>(got));
    }
    close(aiPipe[0]);
    int iStatus = -1;
    (void)waitpid(pid, &iStatus, 0);
    return iStatus;
}

TEST_F(AteServiceTest, PythonTesterExchangesFramesAndWaitsItsTurn)
{
    m_tester.Close();   /* the Python tester is the one served */
    std::string output;
    ASSERT_EQ(0, RunPythonTester(s_pUnit, {"exchange", Hex(Command(0x77)), "c9d4000001020304", Hex(Command(0x40, {kE2Dev, kE2Offset, 4}))},
                                 &output));
    const std::string want = Hex(ReplyHead(0x77, 1)) + "\n" + "0102030400\n" +
                             Hex(With(ReplyHead(0x40, 0), {4})) + "a0a1a2a3\n";
    EXPECT_EQ(want, output);
    output.clear();
    ASSERT_EQ(0, RunPythonTester(s_pUnit, {"one-client", Hex(Command(0x24))}, &output));
    EXPECT_EQ("waited\n" + Hex(With(ReplyHead(0x24, 0), {0})) + "\n", output);
}

TEST_F(AteServiceTest, LengthLimitAndOneTesterAtATime)
{
    /* 5000 data bytes are read: an unknown code answered */
    Bytes big = Command(0x77);
    big.resize(5000, 0x5A);
    EXPECT_EQ(ReplyHead(0x77, 1), m_tester.Exchange(big));
    /* a second tester waits while the first is served */
    Tester second(Connect());
    ASSERT_TRUE(second.Connected());
    ASSERT_TRUE(second.Send(Command(0x26)));
    EXPECT_TRUE(second.Quiet(500));
    EXPECT_EQ(ReplyHead(0x77, 1), m_tester.Exchange(Command(0x77)));
    /* a length word of 5001 closes the first; the second is then served */
    ASSERT_TRUE(m_tester.SendRaw({0x13, 0x89}));
    EXPECT_TRUE(m_tester.ClosedByPeer());
    bool bGot = false;
    const Bytes now = second.Receive(20000, &bGot);
    ASSERT_TRUE(bGot);
    EXPECT_EQ(ReplyHead(0x26, 0), Bytes(now.begin(), now.begin() + 10));
}

}  // namespace
