/*
 * The link of the binary plug-in over board time: the core runs in its own
 * task on its 100 ms timer at a high time scale; the test plays the modules
 * around it (equipment and user manager) and, with the scripted NMS, the
 * three ports 11, 16 and 47. Each step waits for the message it checks.
 */
#include "bin_test_support.h"

#include <cstdlib>

#include "eventually.h"

namespace bintest {
namespace {

/* Board time runs 10 times faster than the host's (a tick is 10 ms of host time: at 5 ms a loaded host
 * merges enough ticks to put a keep-alive more than a tenth late). The platform reads the
 * scale at the first use of its clock, which a static object of the test
 * support may make, so it is set before every other static object. */
struct TimeScale {
    bool bSet;
    TimeScale() : bSet(setenv("ZEV_TIME_SCALE", "10", 1) == 0) {}
};
__attribute__((init_priority(101))) TimeScale g_timeScale;
const bool &g_bTimeScaleSet = g_timeScale.bSet;

u32 BoardMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

std::string Rec(u16 sig, const std::string &value) { return Le16(sig) + Le16(static_cast<u16>(value.size())) + value; }

class BinTimelineTest : public BinCoreTest {
protected:
    /* The next message of a type at a module, within a host-time limit; the board time it came at. */
    bool Await(u16 u16Module, u16 u16Type, Reply *pOut, u32 *pu32At, int iLimitMs = 30000)
    {
        bool bGot = zevtest::Eventually(
            [&] {
                MsgHead *pstMsg = nullptr;
                while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
                    const u16 u16Got = pstMsg->u16MsgType;
                    Reply r{pstMsg->u16SrcModule, u16Got, pstMsg->u16Sequence,
                            std::string(reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg)), pstMsg->u16PayloadLen)};
                    IVRA_MsgFree(pstMsg);
                    pstMsg = nullptr;
                    if (u16Got == u16Type) {
                        *pOut = r;
                        *pu32At = BoardMs();
                        return true;
                    }
                }
                return false;
            },
            iLimitMs);
        EXPECT_TRUE(bGot) << "no 0x" << std::hex << u16Type << " at module " << std::dec << u16Module;
        return bGot;
    }
    /* The next NMS frame on a port. */
    devsim::NmsFrameView AwaitFrame(u16 u16Port, u32 *pu32At)
    {
        Reply r;
        if (!Await(u16Port, IVRA_MSG_PORT_SEND, &r, pu32At)) {
            return {};
        }
        m_lastFrame = r.payload;
        return devsim::NmsParse(reinterpret_cast<const u8 *>(r.payload.data()), r.payload.size());
    }
    void ToCore(u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_BIN, pstMsg, 1));
    }
    void NmsSends(u16 u16Port, const NmsBytes &frame) { ToCore(u16Port, IVRA_MSG_PORT_RECV, 0, "\x01" + Str(frame)); }
    /* Answers the next connect query of the core; its board time. */
    u32 AnswerConnectQuery()
    {
        Reply q;
        u32 u32At = 0;
        if (Await(kEquip, IVRA_MSG_EQ_QUERY_SIG, &q, &u32At)) {
            ToCore(kEquip, IVRA_MSG_EQ_QUERY_SIG, q.seq,
                   Le16(0) + Le16(1) + Le16(4) + Rec(4438, Field("ESN-TIMELINE", 31)) + Rec(4468, Field("V1", 25)) +
                       Rec(8576, Field("SITE0001", 8)) + Rec(8514, Le32(0x7F000001)));
        }
        return u32At;
    }
    void LogIn(u16 u16Port, u16 u16Word)
    {
        NmsSends(u16Port, devsim::NmsFrame(BIN_CMD_LOGIN, u16Word, devsim::NmsLoginData(1, BIN_NMS_ACCOUNT, NmsBytes(32, 0x5A))));
        Reply req;
        u32 u32At = 0;
        ASSERT_TRUE(Await(kUser, IVRA_MSG_USR_LOGIN_EX, &req, &u32At));
        ToCore(kUser, IVRA_MSG_USR_LOGIN_EX, req.seq, Le16(0) + std::string(1, '\0'));
        const devsim::NmsFrameView answer = AwaitFrame(u16Port, &u32At);
        EXPECT_EQ(BIN_CMD_LOGIN, answer.u16Cmd);
        EXPECT_EQ(NmsBytes{0}, answer.data);
    }
    std::string m_lastFrame;
};

TEST_F(BinTimelineTest, LinkOverBoardTime)
{
    ASSERT_TRUE(g_bTimeScaleSet);
    CBinFrame *pCore = new CBinFrame;   /* its task runs to the end of the process */
    static CBinPortAgentMsp s_bay(kBay);
    static CBinPortAgentTcp s_tcp;
    s_tcp.SetEnables(1, 0);
    ASSERT_EQ(0u, pCore->RegisterPortAgent(&s_bay));
    ASSERT_EQ(0u, pCore->RegisterPortAgent(&s_tcp));
    ASSERT_EQ(0u, pCore->Start(&m_stCfg));

    /* the first attempt asks for the password kind of the NMS account */
    Reply ask;
    u32 u32At = 0;
    ASSERT_TRUE(Await(kUser, IVRA_MSG_USR_GET_PSW_FORM, &ask, &u32At));
    EXPECT_EQ(Field("vxrdkohrs", 20) + "\x03", ask.payload);
    ToCore(kUser, IVRA_MSG_USR_GET_PSW_FORM, ask.seq, Le16(0) + "\x01");

    /* the next one sends the connect request on every port */
    AnswerConnectQuery();
    for (u16 u16Port : {kBay, kTcp, kBam}) {
        const devsim::NmsFrameView req = AwaitFrame(u16Port, &u32At);
        ASSERT_TRUE(req.ok) << u16Port;
        EXPECT_EQ(BIN_CMD_CONNECT, req.u16Cmd);
        ASSERT_EQ(94u, req.data.size());
        EXPECT_EQ(0x11, req.data[67]);
        EXPECT_EQ("ESN-TIMELINE", devsim::NmsParseConnect(req.data).esn1);
    }

    /* login over the TLS link: the answer as it goes on the wire */
    NmsSends(kTcp, devsim::NmsFrame(BIN_CMD_LOGIN, 0x1234, devsim::NmsLoginData(1, BIN_NMS_ACCOUNT, NmsBytes(32, 0x5A))));
    Reply login;
    ASSERT_TRUE(Await(kUser, IVRA_MSG_USR_LOGIN_EX, &login, &u32At));
    ToCore(kUser, IVRA_MSG_USR_LOGIN_EX, login.seq, Le16(0) + std::string(1, '\0'));
    (void)AwaitFrame(kTcp, &u32At);
    const NmsBytes wire = devsim::NmsWireFrame(Vec(m_lastFrame));
    EXPECT_EQ((NmsBytes{0xf6, 0x34, 0x01, 0x00, 0x05, 0x00, 0x00, 0x04, 0x12, 0x34, 0x00, 0xf5, 0x93}), wire);

    /* connected: keep-alives at 0, 120 and 240 s, then the drop at 360 s */
    NmsSends(kTcp, devsim::NmsConnectAnswer(20001, 0));
    ASSERT_TRUE(zevtest::WaitForLog("connect 0@B"));
    const u32 u32Connected = BoardMs();
    u32 au32Keep[3] = {};
    for (u32 &u32Keep : au32Keep) {
        const devsim::NmsFrameView k = AwaitFrame(kTcp, &u32Keep);
        EXPECT_EQ(BIN_CMD_KEEP_ALIVE, k.u16Cmd);
        EXPECT_TRUE(k.data.empty());
    }
    const u32 u32Query = AnswerConnectQuery();
    EXPECT_TRUE(zevtest::WaitForLog("connect fail"));
    const devsim::NmsFrameView again = AwaitFrame(kTcp, &u32At);
    EXPECT_EQ(BIN_CMD_CONNECT, again.u16Cmd);
    /* Board seconds after the connect answer. Ticks only ever come late (a
     * loaded host may merge two of them), never early: each step is at its
     * time or after it, by up to a quarter on a loaded host (CI's load put
     * the drop at 401 s), still well before the step after it. The exact
     * tick counts are checked tick by tick beside the core's other tests. */
    auto secs = [u32Connected](u32 u32T) { return (static_cast<double>(u32T) - u32Connected) / 1000.0; };
    auto expectAt = [&secs](const char *what, double dWanted, u32 u32T) {
        EXPECT_GE(secs(u32T), dWanted - 1.0) << what;
        EXPECT_LE(secs(u32T), dWanted * 1.25 + 2.0) << what;
    };
    expectAt("first keep-alive", 0.0, au32Keep[0]);
    expectAt("second keep-alive", 120.0, au32Keep[1]);
    expectAt("third keep-alive", 240.0, au32Keep[2]);
    expectAt("drop and new attempt", 360.0, u32Query);
    EXPECT_LE(secs(u32At) - secs(u32Query), 2.0);
    for (u16 u16Port : {kBay, kBam}) {
        (void)zevtest::DrainMessages(u16Port, 0);
    }

    /* 0x0F02 in state 2: refused from a bin adapter, obeyed from the active port */
    LogIn(kTcp, 0x2000);
    NmsSends(kTcp, devsim::NmsConnectAnswer(20002, 0));
    ASSERT_TRUE(zevtest::Eventually([pCore] { return pCore->LinkState() == BIN_LINK_CONNECTED; }));
    size_t uRefused = CountInLog("cmd:f02,err:45");
    for (u16 u16Port : {kBam, kBay}) {
        NmsSends(u16Port, devsim::NmsFrame(BIN_CMD_REAUTH, 0x3000, {}));
        ++uRefused;
        ASSERT_TRUE(zevtest::Eventually([uRefused] { return CountInLog("cmd:f02,err:45") == uRefused; }));
        EXPECT_EQ(BIN_LINK_CONNECTED, pCore->LinkState());
    }
    NmsSends(kTcp, devsim::NmsFrame(BIN_CMD_REAUTH, 0x3001, {}));
    AnswerConnectQuery();
    devsim::NmsFrameView reconnect = AwaitFrame(kTcp, &u32At);
    while (reconnect.ok && reconnect.u16Cmd == BIN_CMD_KEEP_ALIVE) {   /* sent before the 0x0F02 was read */
        reconnect = AwaitFrame(kTcp, &u32At);
    }
    EXPECT_EQ(BIN_CMD_CONNECT, reconnect.u16Cmd);
    EXPECT_EQ(BIN_LINK_IDLE, pCore->LinkState());
    for (u16 u16Port : {kBay, kBam}) {
        for (const Reply &r : zevtest::DrainMessages(u16Port, 0)) {
            EXPECT_NE(IVRA_MSG_PORT_SEND, r.type) << u16Port;
        }
    }
}

}  // namespace
}  // namespace bintest
