/*
 * The MSP port tasks on the board's pseudo-terminals against scripted
 * stations of the device simulator (devsim::ScriptedLine, byte by byte):
 * "Msp0" as master on ttyS2 polling a slave at address 5, "Msp1" as slave
 * (own address 3) on ttyS1 answering a master.
 * The ninth bit travels in the PARMRK form: FF 00 X is an address byte,
 * FF FF a data byte FF.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "eventually.h"
#include "devsim_line.h"
#include "drv_uart.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_msp.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u16 kDev = 31;       /* the module that registers with both ports */
constexpr u16 kMaster = 14;
constexpr u16 kSlave = 10;
constexpr u16 kReplyType = 0x0605;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvUartPara kLine = {9600, 0, 0, 5};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC02, kMaster, 0, &kLine, &g_stMspMasterPara},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC01, kSlave, 0, &kLine, &g_stMspSlavePara},
};

/* Raw line bytes as tokens: "A25" for an address byte, "7f" for a data byte. */
std::vector<std::string> Decode(const std::string &hex)
{
    std::vector<std::string> out;
    Bytes raw;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        raw.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    char sz[8];
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == 0xFF && i + 2 < raw.size() && raw[i + 1] == 0x00) {
            snprintf(sz, sizeof(sz), "A%02x", raw[i + 2]);
            i += 2;
        } else if (raw[i] == 0xFF && i + 1 < raw.size() && raw[i + 1] == 0xFF) {
            snprintf(sz, sizeof(sz), "ff");
            i += 1;
        } else {
            snprintf(sz, sizeof(sz), "%02x", raw[i]);
        }
        out.push_back(sz);
    }
    return out;
}

std::string Join(const std::vector<std::string> &tokens, size_t uFrom = 0, size_t uCount = std::string::npos)
{
    std::string s;
    for (size_t i = uFrom; i < tokens.size() && i - uFrom < uCount; i++) {
        s += tokens[i];
    }
    return s;
}

size_t Find(const std::vector<std::string> &tokens, const std::string &token, size_t uFrom = 0)
{
    for (size_t i = uFrom; i < tokens.size(); i++) {
        if (tokens[i] == token) {
            return i;
        }
    }
    return std::string::npos;
}

class MspPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Peer = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kDev, u32Peer, 0x1, 64));
        /* the master's 10 ms ticks are driven one by one: its time-outs come when a case lets them,
         * not when a busy host makes the peer late */
        PortMspTicksByHand(true);
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortMspInit(kTable, 2, &u8Cursor));
        EXPECT_EQ(25, u8Cursor);
        s_pMasterPeer = new devsim::ScriptedLine("ttyS2");
        ASSERT_TRUE(s_pMasterPeer->Open());
        s_pSlavePeer = new devsim::ScriptedLine("ttyS1");
        ASSERT_TRUE(s_pSlavePeer->Open());
        s_u32Taken = MasterWritten();
    }
    static void TearDownTestSuite()
    {
        delete s_pMasterPeer;
        delete s_pSlavePeer;
        s_pMasterPeer = s_pSlavePeer = nullptr;
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    static std::string Ask(devsim::ScriptedLine *pPeer, const std::string &line) { return pPeer->Run(line); }
    static void Request(u16 u16Port, u16 u16Type, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kDev, u16Type, 9, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(u16Port, pstMsg, 1));
    }
    /* The next message to the module, waited for up to iMs (asked at least once). */
    static std::pair<u16, Bytes> Next(int iMs = 10000)
    {
        std::pair<u16, Bytes> out{0, {}};
        (void)zevtest::Eventually(
            [&] {
                MsgHead *pstMsg = nullptr;
                if (IVRA_MsgRecv(kDev, &pstMsg, 1) != 0 || pstMsg == nullptr) {
                    return false;
                }
                out = {pstMsg->u16MsgType,
                       Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
                IVRA_MsgFree(pstMsg);
                return true;
            },
            iMs, 2);
        return out;
    }
    /* Bytes the master has written to its line so far. */
    static u32 MasterWritten()
    {
        u32 *pu32Counters = nullptr;
        u32 u32Count = 0;
        if (DRV_UartGetDebug(0xCC02, &pu32Counters, &u32Count) != 0 || u32Count < 7) {
            ADD_FAILURE() << "no counters of the master's line";
            return 0;
        }
        return pu32Counters[6];
    }
    /* One byte from the master's line, "" when none comes. */
    static std::string LineByte()
    {
        std::string hex = Ask(s_pMasterPeer, "r 1 10");
        EXPECT_EQ(2u, hex.size()) << "a byte the master wrote does not come";
        return hex.size() == 2 ? hex : "";
    }
    /* The next uCount bytes the master wrote, read as line tokens (one token per byte written). */
    static std::vector<std::string> LineTokens(u32 u32Count)
    {
        std::vector<std::string> tokens;
        for (u32 i = 0; i < u32Count; i++) {
            std::string hex = LineByte();
            if (hex == "ff") {
                const std::string second = LineByte();
                hex = second == "00" ? "A" + LineByte() : second == "ff" ? "ff" : "ff?" + second;
            }
            if (hex.empty()) {
                break;
            }
            tokens.push_back(hex);
        }
        return tokens;
    }
    /* What the master wrote that the peer has not taken yet (at least uAtLeast bytes), as line tokens. */
    static std::vector<std::string> MasterLine(u32 u32AtLeast = 0)
    {
        EXPECT_TRUE(zevtest::Eventually([&] { return MasterWritten() - s_u32Taken >= u32AtLeast; }))
            << "the master wrote " << MasterWritten() - s_u32Taken << " of " << u32AtLeast << " bytes";
        const u32 u32New = MasterWritten() - s_u32Taken;
        s_u32Taken += u32New;
        return LineTokens(u32New);
    }
    /* Runs one tick of the master on its task. */
    static void TickMaster()
    {
        u32 u32Asked = PortMspTickByHand(kMaster);
        EXPECT_TRUE(zevtest::Eventually([&] { return static_cast<s32>(PortMspTicksDoneByHand() - u32Asked) >= 0; }))
            << "tick not handled";
    }
    /* Ticks of the master one by one; the tokens it wrote meanwhile. */
    static std::vector<std::string> TickMaster(int iTicks)
    {
        std::vector<std::string> tokens;
        for (int i = 0; i < iTicks; i++) {
            TickMaster();
            for (const std::string &t : MasterLine()) {
                tokens.push_back(t);
            }
        }
        return tokens;
    }
    /* Ticks of the master one by one until it wrote the token (at most iMax ticks); the tokens written. */
    static std::vector<std::string> TickUntil(const std::string &token, int iMax = 200)
    {
        std::vector<std::string> tokens = MasterLine();
        for (int i = 0; i < iMax && Find(tokens, token) == std::string::npos; i++) {
            for (const std::string &t : TickMaster(1)) {
                tokens.push_back(t);
            }
        }
        EXPECT_NE(std::string::npos, Find(tokens, token)) << Join(tokens);
        return tokens;
    }
    /* A request to the slave port, then its settings query: once that is answered, the request was handled. */
    static void SlaveRequest(u16 u16Type, const Bytes &payload)
    {
        Request(kSlave, u16Type, payload);
        Request(kSlave, IVRA_MSG_PORT_GET_INFO, {0x01, 0xCC});
        /* a link notice that came late may be ahead of the answer */
        for (int i = 0; i < 8; i++) {
            const u16 u16Got = Next(30000).first;
            if (u16Got == IVRA_MSG_PORT_GET_INFO || u16Got == 0) {
                EXPECT_EQ(IVRA_MSG_PORT_GET_INFO, u16Got) << "no answer to the settings query";
                return;
            }
        }
        ADD_FAILURE() << "no answer to the settings query";
    }
    static void Drain()
    {
        while (Next(50).first != 0) {
        }
    }
    static std::string s_strRoot;
    static u32 s_u32Taken;
    static devsim::ScriptedLine *s_pMasterPeer;
    static devsim::ScriptedLine *s_pSlavePeer;
};

std::string MspPortTest::s_strRoot;
u32 MspPortTest::s_u32Taken = 0;
devsim::ScriptedLine *MspPortTest::s_pMasterPeer = nullptr;
devsim::ScriptedLine *MspPortTest::s_pSlavePeer = nullptr;

/* registration {address, first, last, reply type, key 0x1234} */
Bytes Reg(u8 u8Adr) { return {u8Adr, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0x34, 0x12}; }

TEST_F(MspPortTest, MasterWithoutRegistrationsWritesNothing)
{
    EXPECT_EQ("", Join(TickMaster(30)));
    EXPECT_EQ("-", Ask(s_pMasterPeer, "r 1 0.3"));
}

TEST_F(MspPortTest, MasterPollsTheRegisteredSlaveAndDeliversItsFrame)
{
    Request(kMaster, IVRA_MSG_PORT_REG, Reg(5));
    auto polls = TickUntil("A25");
    EXPECT_EQ("A25", polls.back());
    /* the slave answers the poll 0x25 with a frame of command 0x4001, data 12 34: ACK, then the next poll */
    ASSERT_EQ("ok", Ask(s_pMasterPeer, "w 050004400112348b"));
    auto ack = MasterLine(2);
    EXPECT_EQ("7fA25", Join(ack)) << Join(ack);
    auto m = Next();
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x05, 0x00, 0x04, 0x40, 0x01, 0x12, 0x34}), m.second);

    /* 's': nothing to send; the master polls again without a frame delivered */
    ASSERT_EQ("ok", Ask(s_pMasterPeer, "w 73"));
    EXPECT_EQ("A25", Join(MasterLine(1)));
    EXPECT_EQ(0, Next(100).first);

    /* a bad checksum is NAKed once with 'p' */
    ASSERT_EQ("ok", Ask(s_pMasterPeer, "w 050004400112348c"));
    auto nak = MasterLine(1);
    EXPECT_EQ("70", Join(nak)) << Join(nak);
    EXPECT_EQ(0, Next(100).first);
    /* the repeat does not come: the master gives the poll up and polls on */
    auto after = TickMaster(10);
    EXPECT_EQ(std::string::npos, Find(after, "7f")) << Join(after);
    EXPECT_EQ(0, Next(100).first);
    Request(kMaster, IVRA_MSG_PORT_UNREG, {0, 1, 5});
    TickMaster(30);
    EXPECT_EQ("", Join(TickMaster(30))) << "no polls after deregistration";
}

TEST_F(MspPortTest, MasterFrameWithoutEchoIsRepeatedThenReturnedAsType3)
{
    Request(kMaster, IVRA_MSG_PORT_REG, Reg(5));
    Request(kMaster, IVRA_MSG_PORT_SEND, {1, 5, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF});
    /* the line stays silent: every wait of the master ends by its ticks */
    std::vector<std::string> tokens;
    std::pair<u16, Bytes> m{0, {}};
    for (int i = 0; i < 400 && m.first == 0; i++) {
        for (const std::string &t : TickMaster(1)) {
            tokens.push_back(t);
        }
        m = Next(0);
    }
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 3, 0x05, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF}), m.second);
    size_t uFirst = Find(tokens, "Ac5");
    size_t uRepeat = Find(tokens, "Ae5");
    ASSERT_NE(std::string::npos, uFirst) << Join(tokens);
    ASSERT_NE(std::string::npos, uRepeat) << Join(tokens);
    EXPECT_LT(uFirst, uRepeat);
    EXPECT_EQ(std::string::npos, Find(tokens, "Ac5", uFirst + 1)) << "sent at most twice";
    EXPECT_EQ(std::string::npos, Find(tokens, "Ae5", uRepeat + 1)) << "sent at most twice";
    Request(kMaster, IVRA_MSG_PORT_UNREG, {0, 1, 5});
    TickMaster(30);
}

TEST_F(MspPortTest, MasterSendsTheFrameAfterTheEchoAndPollsThatSlaveTwice)
{
    Request(kMaster, IVRA_MSG_PORT_REG, Reg(5));
    Request(kMaster, IVRA_MSG_PORT_SEND, {1, 5, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF});
    auto opened = TickUntil("Ac5");
    EXPECT_EQ(std::string::npos, Find(opened, "A25")) << "the frame goes before any poll: " << Join(opened);
    ASSERT_EQ("ok", Ask(s_pMasterPeer, "w 05"));
    /* length, payload and checksum 0xCC, each FF doubled on the line */
    EXPECT_EQ("0004c901ffffcc", Join(MasterLine(7)));
    ASSERT_EQ("ok", Ask(s_pMasterPeer, "w 7f"));
    auto polls = MasterLine(1);
    for (const std::string &t : TickMaster(12)) {
        polls.push_back(t);
    }
    EXPECT_EQ("A25A25A25", Join(polls, 0, 3)) << "two polls first, then the round robin: " << Join(polls);
    EXPECT_EQ(0, Next(300).first) << "an acknowledged frame does not come back";
    Request(kMaster, IVRA_MSG_PORT_UNREG, {0, 1, 5});
    TickMaster(30);
}

TEST_F(MspPortTest, SlaveIdentifiesConnectsAndExchangesFrames)
{
    Request(kSlave, IVRA_MSG_PORT_REG, Reg(255));
    auto m = Next();
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 8}), m.second) << "told at once: not connected";

    /* not connected: the poll is answered with the identity frame */
    auto ident = Decode(Ask(s_pSlavePeer, "w ff0023") == "ok" ? Ask(s_pSlavePeer, "r 52 10") : "");
    ASSERT_EQ(50u, ident.size());
    EXPECT_EQ("03002ec901ffff00000100", Join(ident, 0, 11));
    EXPECT_EQ("5a4556333154202020202020", Join(ident, 24, 12)) << "ZEV31T padded";
    u32 u32Sum = 0;
    for (size_t i = 1; i <= 48; i++) {
        u32Sum += static_cast<u32>(std::stoi(ident[i], nullptr, 16));
    }
    EXPECT_EQ(static_cast<int>(u32Sum & 0xFF), std::stoi(ident[49], nullptr, 16));
    /* 'p' repeats it with 0x20 in byte 0 */
    auto again = Decode(Ask(s_pSlavePeer, "w 70") == "ok" ? Ask(s_pSlavePeer, "r 52 10") : "");
    ASSERT_EQ(50u, again.size());
    EXPECT_EQ("23", again[0]);
    EXPECT_EQ(Join(ident, 1), Join(again, 1));
    Ask(s_pSlavePeer, "w 7f");

    /* a frame not for its address is ignored */
    Ask(s_pSlavePeer, "w ff00c4");
    EXPECT_EQ("-", Ask(s_pSlavePeer, "r 1 0.2"));

    /* the connect frame: echo, ACK, link up */
    Ask(s_pSlavePeer, "w ff00c3");
    EXPECT_EQ("03", Ask(s_pSlavePeer, "r 1 10"));
    Ask(s_pSlavePeer, "w 0004c901ffffffffcc");
    EXPECT_EQ("7f", Ask(s_pSlavePeer, "r 1 10"));
    m = Next();
    EXPECT_EQ((Bytes{0x34, 0x12, 9}), m.second);

    /* connected with nothing queued: 's' */
    Ask(s_pSlavePeer, "w ff0023");
    EXPECT_EQ("73", Ask(s_pSlavePeer, "r 1 10"));

    /* a frame from the master is delivered */
    Ask(s_pSlavePeer, "w ff00c3");
    EXPECT_EQ("03", Ask(s_pSlavePeer, "r 1 10"));
    Ask(s_pSlavePeer, "w 0004400101aaf0");
    EXPECT_EQ("7f", Ask(s_pSlavePeer, "r 1 10"));
    m = Next();
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x03, 0x00, 0x04, 0x40, 0x01, 0x01, 0xAA}), m.second);

    /* a bad checksum gets 'p', also for broadcast; a good broadcast neither echo nor ACK */
    Ask(s_pSlavePeer, "w ff00c3");
    EXPECT_EQ("03", Ask(s_pSlavePeer, "r 1 10"));
    Ask(s_pSlavePeer, "w 0004400101aaf1");
    EXPECT_EQ("70", Ask(s_pSlavePeer, "r 1 10"));
    EXPECT_EQ(0, Next(100).first);
    Ask(s_pSlavePeer, "w ff00ff0004400101aaf0");
    EXPECT_EQ("-", Ask(s_pSlavePeer, "r 1 0.3"));
    m = Next();
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x1F, 0x00, 0x04, 0x40, 0x01, 0x01, 0xAA}), m.second);

    /* a queued frame goes out with the own address on the next poll; ACK removes it */
    SlaveRequest(IVRA_MSG_PORT_SEND, {1, 9, 0x00, 0x04, 0x40, 0x02, 0x00, 0x00});
    Ask(s_pSlavePeer, "w ff0023");
    EXPECT_EQ("03000440020000" "46", Join(Decode(Ask(s_pSlavePeer, "r 8 10"))));
    Ask(s_pSlavePeer, "w 70");
    EXPECT_EQ("23000440020000" "46", Join(Decode(Ask(s_pSlavePeer, "r 8 10")))) << "repeat after NAK";
    Ask(s_pSlavePeer, "w 7f");
    Ask(s_pSlavePeer, "w ff0023");
    EXPECT_EQ("73", Ask(s_pSlavePeer, "r 1 10"));
    Request(kSlave, IVRA_MSG_PORT_UNREG, {0, 1, 255});
}

TEST_F(MspPortTest, SettingsQueryAndBadRequests)
{
    Request(kSlave, IVRA_MSG_PORT_GET_INFO, {0x01, 0xCC});
    auto m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_GET_INFO, m.first);
    ASSERT_EQ(8u, m.second.size());
    EXPECT_EQ((Bytes{0x01, 0xCC, 1, 0}), Bytes(m.second.begin(), m.second.begin() + 4));
    EXPECT_EQ((Bytes{3, 0}), Bytes(m.second.begin() + 6, m.second.end())) << "own address 3";
    /* 0x61A with nothing to change answers 0; address 32 is ignored */
    Request(kSlave, IVRA_MSG_PORT_SET_LINK, {0x01, 0xCC, 0x20, 0x00, 0xFF, 0xFF});
    m = Next();
    EXPECT_EQ((Bytes{0x01, 0xCC, 0, 0}), m.second);
    Request(kSlave, IVRA_MSG_PORT_GET_INFO, {0x01, 0xCC});
    m = Next();
    ASSERT_EQ(8u, m.second.size());
    EXPECT_EQ(3, m.second[6]);
    /* a length that is not L + 4 queues nothing */
    Request(kMaster, IVRA_MSG_PORT_REG, Reg(6));
    Request(kMaster, IVRA_MSG_PORT_SEND, {1, 6, 0x00, 0x04, 0xC9, 0x01, 0xFF});
    Request(kMaster, IVRA_MSG_PORT_SEND, {1, 6, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF, 0x00});
    auto tokens = TickMaster(50);
    EXPECT_EQ(std::string::npos, Find(tokens, "Ac6")) << "no frame opened";
    EXPECT_NE(std::string::npos, Find(tokens, "A26")) << "polls go on";
    Request(kMaster, IVRA_MSG_PORT_UNREG, {0, 1, 6});
    TickMaster(30);
}

/* Connects the slave with the connect frame 0xC901. */
void ConnectSlave(devsim::ScriptedLine *pPeer)
{
    pPeer->Run("w ff00c3");
    pPeer->Run("r 1 10");
    pPeer->Run("w 0004c901ffffffffcc");
    pPeer->Run("r 1 10");
}

TEST_F(MspPortTest, SlaveKeepsADuplicateRegistrationOnce)
{
    Request(kSlave, IVRA_MSG_PORT_REG, Reg(255));
    Request(kSlave, IVRA_MSG_PORT_REG, Reg(255));
    Bytes other = Reg(255);
    other[7] = 0x99;   /* another key */
    Request(kSlave, IVRA_MSG_PORT_REG, other);
    /* each new registration is told the current state, 8 or 9 (the whole binary runs connected by now) */
    Bytes first = Next().second;
    ASSERT_EQ(3u, first.size());
    EXPECT_TRUE(first[2] == 8 || first[2] == 9);
    EXPECT_EQ((Bytes{0x34, 0x12, first[2]}), first);
    EXPECT_EQ((Bytes{0x99, 0x12, first[2]}), Next().second);
    EXPECT_EQ(0, Next(200).first) << "the duplicate got no notice of its own";
    ConnectSlave(s_pSlavePeer);
    /* one link notice per run of registrations of the same module */
    EXPECT_EQ((Bytes{0x34, 0x12, 9}), Next().second);
    EXPECT_EQ(0, Next(200).first);
    Ask(s_pSlavePeer, "w ff00c3");
    Ask(s_pSlavePeer, "r 1 10");
    Ask(s_pSlavePeer, "w 0004400101aaf0");
    EXPECT_EQ("7f", Ask(s_pSlavePeer, "r 1 10"));
    EXPECT_EQ(0x34, Next().second[0]);
    EXPECT_EQ(0x99, Next().second[0]);
    EXPECT_EQ(0, Next(200).first) << "delivered once per distinct registration";
    Request(kSlave, IVRA_MSG_PORT_UNREG, {0, 1, 255});
}

TEST_F(MspPortTest, AFullSendQueueDropsTheSecondOldestFrame)
{
    Request(kSlave, IVRA_MSG_PORT_REG, Reg(255));
    Next(2000);   /* the link state, when it is new */
    ConnectSlave(s_pSlavePeer);
    Next(2000);
    /* 31 frames and the query behind them fill the port's message queue of 32; then the 32nd frame */
    for (u8 i = 0; i < 30; i++) {
        Request(kSlave, IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, i});
    }
    SlaveRequest(IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 30});
    SlaveRequest(IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 31});
    std::vector<int> sent;
    for (int i = 0; i < 40; i++) {
        Ask(s_pSlavePeer, "w ff0023");
        const std::string first = Ask(s_pSlavePeer, "r 1 10");
        if (first == "73") {
            break;
        }
        auto t = Decode(first + Ask(s_pSlavePeer, "r 7 10"));
        ASSERT_EQ(8u, t.size());
        sent.push_back(std::stoi(t[6], nullptr, 16));
        Ask(s_pSlavePeer, "w 7f");
    }
    std::vector<int> expected{0};
    for (int i = 2; i < 32; i++) {
        expected.push_back(i);
    }
    EXPECT_EQ(expected, sent) << "31 kept, frame 1 dropped, the head untouched";
    Request(kSlave, IVRA_MSG_PORT_UNREG, {0, 1, 255});
}

TEST_F(MspPortTest, SlaveDropsAFrameSentThreeTimes)
{
    Request(kSlave, IVRA_MSG_PORT_REG, Reg(255));
    Next(2000);   /* the link state, when it is new */
    ConnectSlave(s_pSlavePeer);
    Next(2000);
    Request(kSlave, IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 0x01});
    SlaveRequest(IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 0x02});
    for (int i = 0; i < 3; i++) {
        Ask(s_pSlavePeer, "w ff0023");
        auto t = Decode(Ask(s_pSlavePeer, "r 8 10"));
        ASSERT_EQ(8u, t.size());
        EXPECT_EQ("01", t[6]);
        Ask(s_pSlavePeer, "w 00");   /* neither ACK nor NAK */
    }
    Ask(s_pSlavePeer, "w ff0023");
    auto t = Decode(Ask(s_pSlavePeer, "r 8 10"));
    ASSERT_EQ(8u, t.size());
    EXPECT_EQ("02", t[6]) << "the thrice-sent frame is gone";
    Ask(s_pSlavePeer, "w 7f");
    Ask(s_pSlavePeer, "w ff0023");
    EXPECT_EQ("73", Ask(s_pSlavePeer, "r 1 10"));
    Request(kSlave, IVRA_MSG_PORT_UNREG, {0, 1, 255});
}

TEST_F(MspPortTest, SlaveDeregistrationPurgesTheSendersQueuedFrames)
{
    constexpr u16 kOtherDev = 33;
    Request(kSlave, IVRA_MSG_PORT_REG, Reg(255));
    Next(2000);   /* the link state, when it is new */
    ConnectSlave(s_pSlavePeer);
    Next(2000);
    Request(kSlave, IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 0x01});
    Request(kSlave, IVRA_MSG_PORT_SEND, {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 0x02});
    /* another module's frame stays */
    MsgHead *pstMsg = IVRA_MsgAlloc(kOtherDev, IVRA_MSG_PORT_SEND, 9, 8);
    ASSERT_NE(nullptr, pstMsg);
    const u8 au8Other[8] = {1, 0, 0x00, 0x04, 0x40, 0x02, 0x00, 0x03};
    std::copy(au8Other, au8Other + 8, IVRA_MsgPayload(pstMsg));
    ASSERT_EQ(0u, IVRA_MsgPost(kSlave, pstMsg, 1));
    SlaveRequest(IVRA_MSG_PORT_UNREG, {0, 1, 255});
    Ask(s_pSlavePeer, "w ff0023");
    auto t = Decode(Ask(s_pSlavePeer, "r 8 10"));
    ASSERT_EQ(8u, t.size());
    EXPECT_EQ("03", t[6]) << "the deregistered sender's frames are gone";
    Ask(s_pSlavePeer, "w 7f");
    Ask(s_pSlavePeer, "w ff0023");
    EXPECT_EQ("73", Ask(s_pSlavePeer, "r 1 10"));
}

TEST_F(MspPortTest, MasterPollsRegisteredAddressesInTurnTwiceEach)
{
    Request(kMaster, IVRA_MSG_PORT_REG, Reg(7));
    Request(kMaster, IVRA_MSG_PORT_REG, Reg(3));
    auto tokens = TickMaster(150);
    std::vector<std::string> polls;
    for (const auto &tok : tokens) {
        if (tok[0] == 'A') {
            polls.push_back(tok);
        }
    }
    ASSERT_GE(polls.size(), 8u);
    for (const auto &p : polls) {
        EXPECT_TRUE(p == "A23" || p == "A27") << p;
    }
    /* runs of two polls of one address, alternating */
    size_t uStart = polls[0] == polls[1] ? 0 : 1;
    for (size_t i = uStart; i + 3 < polls.size(); i += 2) {
        EXPECT_EQ(polls[i], polls[i + 1]) << i;
        EXPECT_NE(polls[i], polls[i + 2]) << i;
    }
    Request(kMaster, IVRA_MSG_PORT_UNREG, {0, 2, 3, 7});
    TickMaster(30);
}

}  // namespace
