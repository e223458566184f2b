/*
 * The CAN energy port's address allocation end to end on a fresh board,
 * against bus members played by the device simulator: conflicts over the
 * unit's address with a higher, a lower and an equal token and with a fixed
 * device, an announcement from another device with the unit's address, a
 * device moving from one address to another taking its registrations along;
 * the refused range of one address, and the ten tries of a frame the bus
 * keeps refusing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <net/if.h>

#include "board.h"
#include "board_fixture.h"
#include "devsim.h"
#include "drv_can.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "port_can.h"
#include "qta.h"

namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "10", 1) == 0);

using Bytes = std::vector<u8>;
constexpr u16 kUser = 31;
constexpr u32 kToken = 0x5000;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvCanPara kLink = {DRV_CAN_RATE_125K, 0, 0};
const CanPortPara kPara = {kToken, 1, 0, 1, 8, 0, 0};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_CAN, IVRA_PORT_PROTO_CAN_ENERGY, CAN0_ID, IVRA_MODULE_PORT_CAN, 0, &kLink, &kPara},
};

bool WaitUntil(const std::function<bool()> &pred, int iMs = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

u8 Own()
{
    u8 u8Own = 0;
    IVRA_PortCanState(&u8Own, nullptr, nullptr);
    return u8Own;
}

bool Ready()
{
    u8 u8Ready = 0;
    u8 u8Complete = 0;
    return IVRA_PortCanState(nullptr, &u8Ready, &u8Complete) == 0 && u8Ready == 1 && u8Complete == 1;
}

void Post(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, u16Type, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_PORT_CAN, pstMsg, 1));
}

struct Msg {
    u16 u16Type = 0;
    Bytes payload;
};

Msg Next(int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kUser, &pstMsg, 1) == 0) {
            Msg m{pstMsg->u16MsgType, Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
            IVRA_MsgFree(pstMsg);
            return m;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return Msg{};
}

/* Messages of one reply type within the time; others are dropped. */
Msg NextOf(u16 u16Type, int iMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        Msg m = Next(20);
        if (m.u16Type == u16Type) {
            return m;
        }
    }
    return Msg{};
}

/* A frame of the trace: "<ms> can0 U|D <id> <len> [<data>]". */
struct Traced {
    char cDir = 0;
    devsim::CanFrame frame;
};

bool ParseTraced(const std::string &line, Traced *pOut)
{
    char szBus[8];
    char cDir = 0;
    unsigned uId = 0;
    unsigned uLen = 0;
    char szData[20] = "";
    unsigned long long ullMs = 0;
    int n = sscanf(line.c_str(), "%llu %7s %c %8X %u %19s", &ullMs, szBus, &cDir, &uId, &uLen, szData);
    if (n < 5 || uLen > 8 || strlen(szData) != 2 * uLen) {
        return false;
    }
    pOut->cDir = cDir;
    pOut->frame.id = uId;
    pOut->frame.len = static_cast<u8>(uLen);
    for (unsigned i = 0; i < uLen; ++i) {
        char sz[3] = {szData[2 * i], szData[2 * i + 1], 0};
        pOut->frame.data[i] = static_cast<u8>(strtoul(sz, nullptr, 16));
    }
    return true;
}

/* The unit's claims in the trace from line *puFrom on (moved past what was read):
 * those heard from its range 1..8 (the suite's members answer from 20 and 21). */
std::vector<devsim::Claim> UnitClaims(const devsim::Simulator &sim, size_t *puFrom)
{
    std::vector<devsim::Claim> out;
    std::vector<std::string> lines = sim.Trace();
    for (; *puFrom < lines.size(); ++*puFrom) {
        Traced t;
        devsim::Claim c;
        if (ParseTraced(lines[*puFrom], &t) && t.cDir == 'U' && devsim::ClaimParse(t.frame, &c) && c.src >= 1 &&
            c.src <= 8) {
            out.push_back(c);
        }
    }
    return out;
}

/* Waits for the next claim of the unit from the trace position on. */
bool NextUnitClaim(const devsim::Simulator &sim, size_t *puFrom, devsim::Claim *pOut, int iMs = 5000)
{
    return WaitUntil(
        [&] {
            std::vector<devsim::Claim> got = UnitClaims(sim, puFrom);
            if (got.empty()) {
                return false;
            }
            *pOut = got.front();
            return true;
        },
        iMs);
}

class CanDevsimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        /* two members on the bus before the unit starts */
        s_pMembers = new devsim::Simulator();
        std::string error;
        ASSERT_TRUE(s_pMembers->Add("can-node@can0:20,token=0x2000", &error)) << error;
        ASSERT_TRUE(s_pMembers->Add("can-node@can0:21,token=0x2100,fixed", &error)) << error;
        ASSERT_TRUE(s_pMembers->Start(&error)) << error;
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Peer = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kUser, u32Peer, 0x1, 64));
        u8 u8Cursor = 40;
        ASSERT_EQ(0u, IVRA_PortCanInit(kTable, 1, &u8Cursor));
        ASSERT_TRUE(WaitUntil(Ready)) << "the start allocation completes; its state (result, own address, ready, "
                                         "complete): "
                                      << State() << "; the bus:\n" << BusTrace();
    }
    /* What a failed start shows: the port's allocation state and every frame the members saw. */
    static std::string State()
    {
        u8 u8Own = 0, u8Ready = 0, u8Complete = 0;
        const u16 u16Ret = IVRA_PortCanState(&u8Own, &u8Ready, &u8Complete);
        return std::to_string(u16Ret) + " " + std::to_string(u8Own) + " " + std::to_string(u8Ready) + " " +
               std::to_string(u8Complete);
    }
    static std::string BusTrace()
    {
        std::string text;
        for (const std::string &line : s_pMembers->Trace()) {
            text += line + "\n";
        }
        return text;
    }
    static void TearDownTestSuite()
    {
        delete s_pMembers;
        s_pMembers = nullptr;
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    void SetUp() override
    {
        ASSERT_TRUE(WaitUntil(Ready)) << "ready before the case";
        m_u8Own = Own();
        ASSERT_GE(m_u8Own, 1);
        ASSERT_LE(m_u8Own, 8);
        std::string error;
        ASSERT_TRUE(m_sim.Add("listen@can0", &error)) << error;   /* the trace shows the unit's frames */
        ASSERT_TRUE(m_sim.Start(&error)) << error;
    }
    /* The unit's token, from its answer to a collection request of a member at 100. */
    u32 UnitToken()
    {
        devsim::Claim request;
        request.src = 100;
        request.prev = 100;
        request.addr = 100;
        request.token = 1;
        request.mode = 1;
        size_t uFrom = m_sim.TraceSize();
        EXPECT_TRUE(m_sim.SendCan("can0", devsim::ClaimFrame(request)));
        devsim::Claim answer;
        EXPECT_TRUE(NextUnitClaim(m_sim, &uFrom, &answer));
        EXPECT_EQ(1, answer.flag) << "an answer";
        EXPECT_EQ(1, answer.mode);
        EXPECT_EQ(Own(), answer.addr);
        EXPECT_TRUE(WaitUntil(Ready));
        return answer.token;
    }
    /* Adds the device and returns the trace position before its join claim. */
    size_t AddDevice(const std::string &text)
    {
        size_t uFrom = m_sim.TraceSize();
        std::string error;
        EXPECT_TRUE(m_sim.Add(text, &error)) << error;
        return uFrom;
    }
    std::string At(u8 u8Addr) const { return "can0:" + std::to_string(u8Addr); }
    /* Returns when the port has taken every message posted to it so far: it takes its queue in order, and
     * a registration for address reports is answered at once once the start round is complete. */
    void Settled()
    {
        const Bytes report = {0, 63, 0x00, 0x00, 0xFF, 0x3F, 0xFF, 0x06, 0x06, 0x34, 0x12};
        Post(IVRA_MSG_PORT_REG, report);
        EXPECT_EQ(0x0606, NextOf(0x0606, 60000).u16Type) << "the port took its queue";
        Post(IVRA_MSG_PORT_UNREG, report);
    }
    /* Whether a frame with that data byte is delivered within the time; deliveries of other frames are
     * passed over. */
    static bool DeliveredWithin(u8 u8Data, int iMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Msg m = Next(20);
            if (m.u16Type == 0x0711 && m.payload.size() > 8 && m.payload[8] == u8Data) {
                return true;
            }
        }
        return false;
    }

    static std::string s_strRoot;
    static devsim::Simulator *s_pMembers;
    devsim::Simulator m_sim;
    u8 m_u8Own = 0;
};
std::string CanDevsimTest::s_strRoot;
devsim::Simulator *CanDevsimTest::s_pMembers = nullptr;

/* first: the table is as the start round left it */
TEST_F(CanDevsimTest, TheStartRoundRecordsTheMembersThatAnsweredIt)
{
    size_t uAt = 0;
    ASSERT_TRUE(s_pMembers->WaitTrace("can0 U ", 0, 1000, &uAt)) << "the members heard the unit";
    /* the unit's plain claim, then its collection request, answered by both */
    Traced t;
    devsim::Claim c;
    ASSERT_TRUE(ParseTraced(s_pMembers->Trace()[uAt], &t));
    ASSERT_TRUE(devsim::ClaimParse(t.frame, &c));
    EXPECT_EQ(0, c.mode);
    EXPECT_EQ(m_u8Own, c.addr) << "the start address was kept";
    EXPECT_EQ(kToken, c.token);
    ASSERT_TRUE(s_pMembers->WaitTrace("can0 D 1FFF2900 8 10FF140020000001", uAt, 1000)) << "20 answered";
    ASSERT_TRUE(s_pMembers->WaitTrace("can0 D 1FFF2B00 8 10FF950021000001", uAt, 1000)) << "21 answered, fixed";

    /* a late registration for reports: the snapshot of that round at once */
    Post(IVRA_MSG_PORT_REG, {0, 63, 0x00, 0x00, 0xFF, 0x3F, 0xFF, 0x06, 0x06, 0x34, 0x12});
    Msg m = NextOf(0x0606, 3000);
    ASSERT_EQ(0x0606, m.u16Type);
    ASSERT_EQ(8u, m.payload.size());
    EXPECT_EQ((Bytes{0x34, 0x12, m_u8Own, 2}), Bytes(m.payload.begin(), m.payload.begin() + 4));
    std::vector<std::pair<u8, u8>> pairs = {{m.payload[4], m.payload[5]}, {m.payload[6], m.payload[7]}};
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ((std::vector<std::pair<u8, u8>>{{255, 20}, {255, 21}}), pairs);
    Post(IVRA_MSG_PORT_UNREG, {0, 63, 0x00, 0x00, 0xFF, 0x3F, 0xFF, 0x06, 0x06, 0x34, 0x12});
}

/* first: the table holds no pairs of other cases' devices yet */
TEST_F(CanDevsimTest, ADeviceMovingFrom3To5TakesItsRegistrationsAlong)
{
    /* two addresses the unit does not hold */
    u8 u8From = 3;
    u8 u8To = 5;
    if (m_u8Own == u8From || m_u8Own == u8To) {
        u8From = 2;
        u8To = 6;
        if (m_u8Own == u8From || m_u8Own == u8To) {
            u8From = 4;
            u8To = 7;
        }
    }
    /* a registration of protocol 0x22 bound to the device's address */
    const Bytes reg = {0, 0x22, 0x00, 0x00, 0xFF, 0x3F, u8From, 0x11, 0x07, 0x0B, 0x0A};
    Post(IVRA_MSG_PORT_REG, reg);
    Settled();
    std::string place = At(u8From);
    AddDevice("can-node@" + place);
    ASSERT_TRUE(WaitUntil(Ready));
    /* each step's frames carry a data byte of their own, so a late delivery of an earlier step's frame
     * is told from one of the step looked at */
    auto frameFrom = [&](u8 u8Src, u8 u8Data) {
        devsim::EnergyFields e;
        e.proto = 0x22;
        e.dst = m_u8Own;
        e.src = u8Src;
        e.cmd = 0x0030;
        e.data = {u8Data};
        return devsim::EnergyFrame(e);
    };
    ASSERT_TRUE(m_sim.SendCan("can0", frameFrom(u8From, 0x5A)));
    Msg m = NextOf(0x0711, 60000);
    ASSERT_EQ(0x0711, m.u16Type) << "delivered while bound to the old address";
    EXPECT_EQ((Bytes{0x0B, 0x0A, u8From, 0x22, 0, 0x30, 0x00, 1, 0x5A, 0, 0, 0, 0, 0, 0}), m.payload);

    std::string error;
    ASSERT_TRUE(m_sim.Set(place, "address", std::to_string(u8To), &error)) << error;
    /* the registration moves when the claim's 1.2 s are over: until then frames from the new address find nobody */
    ASSERT_TRUE(WaitUntil(
        [&] {
            EXPECT_TRUE(m_sim.SendCan("can0", frameFrom(u8To, 0x5B)));
            m = NextOf(0x0711, 50);
            return m.u16Type == 0x0711;
        },
        60000))
        << "the registration followed the device";
    EXPECT_EQ(u8To, m.payload[2]);
    ASSERT_TRUE(WaitUntil(Ready));
    ASSERT_TRUE(m_sim.SendCan("can0", frameFrom(u8From, 0x5C)));
    EXPECT_FALSE(DeliveredWithin(0x5C, 300)) << "nothing is bound to the old address any more";

    Bytes unreg = reg;
    unreg[6] = u8To;
    Post(IVRA_MSG_PORT_UNREG, unreg);
    Settled();
    ASSERT_TRUE(m_sim.SendCan("can0", frameFrom(u8To, 0x5D)));
    EXPECT_FALSE(DeliveredWithin(0x5D, 300)) << "released under its new address";
}

TEST_F(CanDevsimTest, AClaimWithAHigherTokenLeavesTheUnitItsAddress)
{
    u32 u32Token = UnitToken();
    size_t uFrom = AddDevice("can-node@" + At(m_u8Own) + ",token=0xF0000000");
    devsim::Claim c;
    ASSERT_TRUE(NextUnitClaim(m_sim, &uFrom, &c));
    EXPECT_EQ(m_u8Own, c.addr) << "its lower token keeps the address";
    EXPECT_EQ(0, c.mode);
    EXPECT_EQ(0, c.flag);
    EXPECT_EQ(u32Token, c.token);
    EXPECT_NE(255, c.prev) << "a previous address since the start round";
    ASSERT_TRUE(WaitUntil(Ready));
    EXPECT_EQ(m_u8Own, Own());
    std::string moved = At(static_cast<u8>(m_u8Own % 8 + 1));
    EXPECT_EQ(std::to_string(m_u8Own % 8 + 1), m_sim.Get(moved, "address")) << "the device gave way";
}

TEST_F(CanDevsimTest, AClaimWithALowerTokenMovesTheUnit)
{
    u32 u32Token = UnitToken();
    ASSERT_GT(u32Token, 0x10u);
    size_t uFrom = AddDevice("can-node@" + At(m_u8Own) + ",token=0x10");
    devsim::Claim c;
    ASSERT_TRUE(NextUnitClaim(m_sim, &uFrom, &c));
    EXPECT_EQ(0, c.mode);
    EXPECT_EQ(u32Token, c.token) << "a lower token leaves the own token";
    EXPECT_GE(c.addr, 1);
    EXPECT_LE(c.addr, 8);
    /* a random choice may hit the same address: the device keeps it until the unit has another */
    ASSERT_TRUE(WaitUntil([&] { return Ready() && Own() != m_u8Own; }, 20000));
    EXPECT_EQ(std::to_string(m_u8Own), m_sim.Get(At(m_u8Own), "address")) << "the device kept its address";
    for (const devsim::Claim &later : UnitClaims(m_sim, &uFrom)) {
        EXPECT_EQ(u32Token, later.token);
        EXPECT_EQ(0, later.mode);
    }
}

TEST_F(CanDevsimTest, AClaimWithAnEqualTokenChangesTheUnitsToken)
{
    u32 u32Token = UnitToken();
    char sz[16];
    snprintf(sz, sizeof(sz), "0x%X", u32Token);
    size_t uFrom = AddDevice("can-node@" + At(m_u8Own) + ",token=" + sz);
    devsim::Claim c;
    ASSERT_TRUE(NextUnitClaim(m_sim, &uFrom, &c));
    EXPECT_EQ(0, c.mode);
    EXPECT_NE(u32Token, c.token) << "equal tokens change the own token";
    EXPECT_GE(c.addr, 1);
    EXPECT_LE(c.addr, 8);
    ASSERT_TRUE(WaitUntil(Ready));
    EXPECT_EQ(c.token, UnitToken()) << "the new token stays";
}

TEST_F(CanDevsimTest, AFixedDeviceMovesTheUnit)
{
    /* the device's token is higher: only its fixed flag can win */
    size_t uFrom = AddDevice("can-node@" + At(m_u8Own) + ",token=0xFFFFFFF0,fixed");
    devsim::Claim c;
    ASSERT_TRUE(NextUnitClaim(m_sim, &uFrom, &c));
    EXPECT_EQ(0, c.mode);
    EXPECT_FALSE(c.fixed);
    ASSERT_TRUE(WaitUntil([&] { return Ready() && Own() != m_u8Own; }, 20000));
    EXPECT_EQ(std::to_string(m_u8Own), m_sim.Get(At(m_u8Own), "address")) << "a fixed device never moves";
}

TEST_F(CanDevsimTest, AnAnnouncementWithTheOwnAddressStartsANewRound)
{
    u32 u32Token = UnitToken();
    std::string place = At(m_u8Own);
    size_t uFrom = AddDevice("can-node@" + place + ",quiet");
    std::string error;
    ASSERT_TRUE(m_sim.Set(place, "announce", "1", &error)) << error;
    devsim::Claim c;
    ASSERT_TRUE(NextUnitClaim(m_sim, &uFrom, &c));
    EXPECT_EQ(0, c.mode) << "first a plain claim of a new address";
    EXPECT_EQ(0, c.flag);
    EXPECT_EQ(u32Token, c.token);
    devsim::Claim request;
    ASSERT_TRUE(NextUnitClaim(m_sim, &uFrom, &request));
    if (request.mode == 0) {
        /* the new address was the device's again: the claims settle it first */
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const devsim::Claim &k : UnitClaims(m_sim, &uFrom)) {
                    if (k.mode == 1) {
                        request = k;
                        return true;
                    }
                }
                return false;
            },
            20000));
    }
    EXPECT_EQ(1, request.mode) << "then a collection request";
    EXPECT_EQ(0, request.flag);
    ASSERT_TRUE(WaitUntil(Ready));
}

TEST_F(CanDevsimTest, ARangeOfOneAddressIsRefusedUnlessFixed)
{
    const CanPortPara kOne = {kToken, 5, 0, 5, 5, 0, 0};
    const PortTableItem kRow[] = {
        {IVRA_PORT_LINK_CAN, IVRA_PORT_PROTO_CAN_ENERGY, CAN0_ID, IVRA_MODULE_PORT_CAN, 0, &kLink, &kOne},
    };
    u8 u8Cursor = 30;
    EXPECT_EQ(1u, IVRA_PortCanInit(kRow, 1, &u8Cursor));
    EXPECT_EQ(30, u8Cursor) << "no task was made";
    EXPECT_EQ(m_u8Own, Own()) << "the running port is untouched";
}

u32 BoardMs()
{
    u32 u32Low = 0;
    u32 u32High = 0;
    u32 u32MsHigh = 0;
    u32 u32MsLow = 0;
    QTA_GetCpuTick(&u32Low, &u32High);
    QTA_CpuTick2Ms(u32Low, u32High, &u32MsHigh, &u32MsLow);
    return u32MsLow;
}

TEST_F(CanDevsimTest, AFrameTheBusKeepsRefusingIsTriedTenTimes10MsApart)
{
    Post(IVRA_MSG_PORT_REG, {0, 0x23, 0x00, 0x00, 0xFF, 0x3F, 0xFF, 0x12, 0x07, 0x01, 0x00});
    const DrvCanDebug *pstDebug = nullptr;
    ASSERT_EQ(0, DRV_CanGetDebug(CAN0_ID, &pstDebug));
    short sFlags = 0;
    ASSERT_EQ(0, BRD_CanGetFlags("can0", &sFlags));
    struct Case {
        u8 u8Byte2;
        u32 u32Tries;
    };
    const Case kCases[] = {
        {0x00, 10},   /* the sender's count 0: ten */
        {0x06, 3},    /* three asked for */
    };
    for (const Case &k : kCases) {
        ASSERT_TRUE(WaitUntil(Ready));
        ASSERT_EQ(0, BRD_CanSetFlags("can0", static_cast<short>(sFlags & ~IFF_UP)));
        u32 u32Before = pstDebug->u32WriteCalls;
        u32 u32Posted = BoardMs();
        Post(IVRA_MSG_PORT_CAN_SEND, {9, 0x23, k.u8Byte2, 0x12, 0x00, 1, 0x55, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(WaitUntil([&] { return pstDebug->u32WriteCalls >= u32Before + k.u32Tries; }))
            << k.u32Tries << " tries";
        u32 u32Last = BoardMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));   /* 1 s of board time */
        EXPECT_EQ(u32Before + k.u32Tries, pstDebug->u32WriteCalls) << "no more than " << k.u32Tries;
        EXPECT_GE(u32Last - u32Posted, (k.u32Tries - 1) * 10) << "10 ms between tries";
        ASSERT_EQ(0, BRD_CanSetFlags("can0", sFlags));
    }
    /* up again: one try is enough */
    ASSERT_TRUE(WaitUntil(Ready));
    size_t uFrom = m_sim.TraceSize();
    Post(IVRA_MSG_PORT_CAN_SEND, {9, 0x23, 0x00, 0x12, 0x00, 1, 0x55, 0, 0, 0, 0, 0, 0, 0});
    char szId[16];
    snprintf(szId, sizeof(szId), "%08X", 0x11890000u + (static_cast<u32>(m_u8Own) << 9));
    EXPECT_TRUE(m_sim.WaitTrace(std::string("can0 U ") + szId + " 2 1255", uFrom, 3000))
        << "the port's state now (result, own address, ready, complete): " << State() << "; the bus since the post:\n"
        << [&] {
               std::string text;
               const std::vector<std::string> trace = m_sim.Trace();
               for (size_t i = uFrom; i < trace.size(); ++i) {
                   text += trace[i] + "\n";
               }
               return text;
           }();
    Post(IVRA_MSG_PORT_UNREG, {0, 0x23, 0x00, 0x00, 0xFF, 0x3F, 0xFF, 0x12, 0x07, 0x01, 0x00});
}

}  // namespace
