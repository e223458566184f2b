/*
 * The binary plug-in's core: the start record's checks, the registries,
 * sequences and pending requests, the frame with its CRC and the gate of
 * NMS commands by link state.
 */
#include "bin_test_support.h"

#include <functional>

namespace bintest {
namespace {

/* ---- frame and CRC ---- */

TEST(BinCrc, KnownValues)
{
    struct Case {
        std::string data;
        u16 crc;
    };
    // Both the plug-in's CRC and the one of the simulated NMS are held to these values, so the two
    // cannot agree on a shared mistake. Empty input returns the start value 0xFFFF unchanged.
    const Case kCases[] = {
        {"abc", 0x5749},
        {"", 0xFFFF},
        {"123456789", 0x4B37},   /* the check value of CRC-16/MODBUS */
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(c.crc, BinCrc16(reinterpret_cast<const u8 *>(c.data.data()), c.data.size()));
        EXPECT_EQ(c.crc, devsim::NmsCrc(reinterpret_cast<const u8 *>(c.data.data()), c.data.size()));
    }
}

/* ---- start record ---- */

TEST_F(BinCoreTest, StartRecordChecks)
{
    const u16 kCount[2] = {1, 2};
    static const BinRtDefRow kGood[1] = {{1, 1, kCount, kCount}};
    static const BinRtDefRow kNoList1[1] = {{1, 0, nullptr, nullptr}};
    static const BinRtDefRow kNoList2[1] = {{0, 2, kCount, nullptr}};
    // Each change is applied to a fresh copy of the product's record, so a case differs from an
    // accepted record in just what its name says.
    struct Case {
        const char *what;
        std::function<void(BinPluginStartCfg &)> change;
        u16 result;
    };
    // The limit of 20 sessions is tested on both sides. For the definition rows, a count above 0
    // requires its list, and rows announced without a table are refused.
    const Case kCases[] = {
        {"the product's record", [](BinPluginStartCfg &) {}, 0},
        {"20 sessions", [](BinPluginStartCfg &c) { c.u16MaxSessions = 20; }, 0},
        {"21 sessions", [](BinPluginStartCfg &c) { c.u16MaxSessions = 21; }, BIN_ERR_START_CFG},
        {"rows without a table", [](BinPluginStartCfg &c) { c.u16RtDefCount = 1; }, BIN_ERR_START_CFG},
        {"a whole row", [](BinPluginStartCfg &c) { c.u16RtDefCount = 1; c.pRtDefTable = kGood; }, 0},
        {"count1 without list1", [](BinPluginStartCfg &c) { c.u16RtDefCount = 1; c.pRtDefTable = kNoList1; },
         BIN_ERR_START_CFG},
        {"count2 without list2", [](BinPluginStartCfg &c) { c.u16RtDefCount = 1; c.pRtDefTable = kNoList2; },
         BIN_ERR_START_CFG},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        BinPluginStartCfg cfg = ProductCfg();
        c.change(cfg);
        // A new core per case, so that nothing an accepted record leaves behind can influence the
        // next check.
        CBinFrame core;
        EXPECT_EQ(c.result, core.Prepare(&cfg));
    }
}

TEST_F(BinCoreTest, RefusedRecordStartsNoTask)
{
    BinPluginStartCfg cfg = ProductCfg();
    cfg.u16MaxSessions = 21;
    CBinFrame core;
    // Comparing the number of tasks before and after shows that the record is checked before any
    // task is created.
    const u32 u32Tasks = QTA_TaskNumGet();
    EXPECT_EQ(BIN_ERR_START_CFG, core.Start(&cfg));
    EXPECT_EQ(u32Tasks, QTA_TaskNumGet());
}

/* ---- registries and sequences ---- */

TEST_F(BinCoreTest, PortAgentRegistry)
{
    CBinPortAgentMsp a(1), b(2), c(3), d(4), e(5);
    EXPECT_EQ(1u, m_core.RegisterPortAgent(nullptr));
    EXPECT_EQ(0u, m_core.RegisterPortAgent(&a));
    // Registering the same agent again succeeds but takes no second place, which is why place 1 is
    // still empty on the next line.
    EXPECT_EQ(0u, m_core.RegisterPortAgent(&a));
    EXPECT_EQ(nullptr, m_core.Agent(1));
    EXPECT_EQ(0u, m_core.RegisterPortAgent(&b));
    EXPECT_EQ(0u, m_core.RegisterPortAgent(&c));
    EXPECT_EQ(0u, m_core.RegisterPortAgent(&d));
    // The four places are taken by a, b, c and d, so a fifth agent is refused.
    EXPECT_EQ(1u, m_core.RegisterPortAgent(&e));
    EXPECT_EQ(&d, m_core.Agent(3));
    // The search returns the place, not the port: port 3 belongs to c in place 2. 255 means that
    // no agent serves the port.
    EXPECT_EQ(2, m_core.FindAgentByPort(3));
    EXPECT_EQ(255, m_core.FindAgentByPort(5));
}

TEST_F(BinCoreTest, MessageSequenceSkipsZero)
{
    EXPECT_EQ(1, m_core.NextMsgSeq());
    EXPECT_EQ(2, m_core.NextMsgSeq());
    // Uses up 3 to 65534, so the next call gives the largest 16-bit value and the one after it
    // must go to 1, not 0.
    for (u32 i = 3; i < 65535; ++i) {
        (void)m_core.NextMsgSeq();
    }
    EXPECT_EQ(65535, m_core.NextMsgSeq());
    EXPECT_EQ(1, m_core.NextMsgSeq());
}

TEST_F(BinCoreTest, NmsSequenceRuns20001To30000)
{
    EXPECT_EQ(20001, m_core.NextNmsSeq());
    EXPECT_EQ(20002, m_core.NextNmsSeq());
    // 9997 calls use up 20003 to 29999. The next gives 30000, the last of the range, and then the
    // numbers start over at 20001.
    for (u32 i = 2; i < 9999; ++i) {
        (void)m_core.NextNmsSeq();
    }
    EXPECT_EQ(30000, m_core.NextNmsSeq());
    EXPECT_EQ(20001, m_core.NextNmsSeq());
}

/* ---- pending requests ---- */

struct Answers {
    std::vector<std::string> got;   /* "t<timedOut>:<word>:<ctx>" */
};
// The callback is a plain function without an object of its own, so its results go to this global.
// Tests that use it must empty it first.
Answers g_answers;
u16 Record(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    // One entry per call: timed out, word, context, and 1 or 0 for whether an answer was passed.
    // "0:8:80:1" is an answered request with word 8 and context 80; "1:5:9:0" is a timeout, which
    // comes without an answer.
    g_answers.got.push_back(std::to_string(u8TimedOut) + ":" + std::to_string(u16Word) + ":" + std::to_string(uCtx) +
                            ":" + std::to_string(pstAnswer != nullptr));
    return 0;
}

TEST_F(BinCoreTest, AnswersMatchTypeAndSequence)
{
    ASSERT_EQ(0u, m_core.Prepare(&m_stCfg));
    g_answers = {};
    // The two requests go to the same module with the same type, so only the sequence number can
    // tell their answers apart. Words and contexts differ to show which one was called back.
    const BinRequestDesc a = {kEquip, IVRA_MSG_EQ_QUERY_SIG, "x", 1, 7, 70, 20, Record};
    const BinRequestDesc b = {kEquip, IVRA_MSG_EQ_QUERY_SIG, "y", 1, 8, 80, 20, Record};
    ASSERT_EQ(0u, m_core.SendRequest(&a, __FILE__, __LINE__));
    ASSERT_EQ(0u, m_core.SendRequest(&b, __FILE__, __LINE__));
    const std::vector<Reply> sent = At(kEquip);
    ASSERT_EQ(2u, sent.size());
    EXPECT_NE(sent[0].seq, sent[1].seq);
    /* right sequence, wrong type; right type, unknown sequence: nothing matches */
    Send(kEquip, IVRA_MSG_EQ_SET_SIG, sent[0].seq, Le16(0));
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, static_cast<u16>(sent[1].seq + 1), Le16(0));
    EXPECT_TRUE(g_answers.got.empty());
    // Answered in reverse order on purpose: callbacks must follow the arrival of the answers, not
    // the order of sending.
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, sent[1].seq, Le16(0));
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, sent[0].seq, Le16(0));
    EXPECT_EQ((std::vector<std::string>{"0:8:80:1", "0:7:70:1"}), g_answers.got);
    // An answered request leaves the pending table; if it stayed, it would time out later and call
    // back a second time.
    EXPECT_EQ(0u, m_core.PendingCount());
}

TEST_F(BinCoreTest, UnansweredRequestTimesOutOnce)
{
    ASSERT_EQ(0u, m_core.Prepare(&m_stCfg));
    g_answers = {};
    const BinRequestDesc a = {kEquip, IVRA_MSG_EQ_QUERY_SIG, "x", 1, 5, 9, 20, Record};
    ASSERT_EQ(0u, m_core.SendRequest(&a, __FILE__, __LINE__));
    const Reply sent = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
    // A wait of 20 lets 20 whole ticks go by. The request expires on the tick after them.
    for (int i = 0; i < 20; ++i) {
        m_core.OnTimer();
    }
    EXPECT_TRUE(g_answers.got.empty());
    m_core.OnTimer();   /* the 21st tick */
    EXPECT_EQ((std::vector<std::string>{"1:5:9:0"}), g_answers.got);
    EXPECT_TRUE(zevtest::WaitForLog("Msg201 timeOut"));
    // More ticks than the whole wait, to show that the timeout is reported once and not again.
    Ticks(30);
    /* the late answer matches nothing */
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, sent.seq, Le16(0));
    EXPECT_EQ(1u, g_answers.got.size());
}

/* ---- frame checks ---- */

TEST_F(BinCoreTest, MalformedFramesAreDropped)
{
    StartCore();
    const NmsBytes login = devsim::NmsFrame(BIN_CMD_LOGIN, 1, devsim::NmsLoginData(1, "vxrdkohrs", NmsBytes(32, 1)));
    // The checksum is recomputed over everything but the last two bytes and stored high byte
    // first, so the range it covers is the only thing wrong with this frame.
    NmsBytes headCrc = login;   /* CRC over header and body */
    {
        const u16 crc = devsim::NmsCrc(headCrc.data(), headCrc.size() - 2);
        headCrc[headCrc.size() - 2] = static_cast<u8>(crc >> 8);
        headCrc[headCrc.size() - 1] = static_cast<u8>(crc);
    }
    NmsBytes lowFirst = login;  /* the CRC low byte first */
    std::swap(lowFirst[lowFirst.size() - 2], lowFirst[lowFirst.size() - 1]);
    struct Case {
        const char *what;
        std::string payload;
        u16 result;
    };
    // The first byte of a payload is its kind: 1 for a frame, 3 for link up. Damaged content of a
    // known kind returns an error, while an empty notice or an unknown kind is ignored with 0.
    // Literals with zero bytes inside pass their length, as the string would otherwise end at the
    // first zero.
    const Case kCases[] = {
        {"version 2", "\x01" + Str(devsim::NmsFrame(BIN_CMD_LOGIN, 1, devsim::NmsLoginData(1, "vxrdkohrs", NmsBytes(32, 1)), 0, 2)),
         BIN_RES_VERSION},
        {"CRC over header and body", "\x01" + Str(headCrc), BIN_RES_CRC},
        {"CRC low byte first", "\x01" + Str(lowFirst), BIN_RES_CRC},
        {"shorter than it declares", "\x01" + Str(login).substr(0, login.size() - 3), BIN_RES_CRC},
        {"CRC cut off", "\x01" + Str(login).substr(0, login.size() - 1), BIN_RES_CRC},
        {"head only", std::string("\x01\x01\x00\x10", 4), BIN_RES_CRC},
        {"body without a word", "\x01" + Str(devsim::NmsFrame(0, 0, {})).substr(0, 4) + std::string("\x00\x02\x00\x04\xFF\xFF", 6),
         BIN_RES_CRC},
        {"kind only", std::string("\x01", 1), BIN_RES_CRC},
        {"empty notice", "", 0},
        {"link up cut short", std::string("\x03\x0A\x00", 3), BIN_RES_CRC},
        {"unknown kind", std::string("\x07\x01\x02", 3), 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DrainAll();
        EXPECT_EQ(c.result, DeliverExact(&m_core, kTcp, IVRA_MSG_PORT_RECV, c.payload));
        // A dropped frame must leave no trace: no login is passed on, no counter starts and the
        // link stays idle.
        EXPECT_TRUE(At(kUser).empty());
        EXPECT_EQ(0, m_core.RetryTicks());
        EXPECT_EQ(BIN_LINK_IDLE, m_core.LinkState());
    }
    /* the whole frame passes */
    EXPECT_EQ(0u, Frame(kTcp, login));
    EXPECT_EQ(IVRA_MSG_USR_LOGIN_EX, TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX).type);
}

TEST_F(BinCoreTest, LinkUpNoticeKeepsServerAddress)
{
    StartCore();
    // The four bytes after the kind are taken highest first, both for the number and for its text
    // form.
    EXPECT_EQ(0u, Send(kTcp, IVRA_MSG_PORT_RECV, 0, std::string("\x03\xC0\xA8\x01\x0A", 5)));
    EXPECT_EQ(0xC0A8010Au, m_core.ServerIp());
    EXPECT_STREQ("192.168.1.10", m_core.ServerText());
}

/* ---- the gate ---- */

enum Start { kIdleFresh, kIdleAfterLogin, kAuth, kConnected };
enum Port { kActive, kOther };

// One row of the gate table: the situation before the command, then everything that may be seen
// after it. admitted and log are independent, since a command can pass the gate and still be
// refused by its handler.
struct GateCase {
    Start start;
    u16 cmd;
    Port port;
    bool admitted;       /* the link counters are refreshed */
    u8 stateAfter;
    bool loginAsked;     /* a 0x517 went to the user manager */
    bool queryAsked;     /* a connect query went to the equipment manager */
    const char *log;     /* the log line of a refusal, "" for none */
};

class BinGateTest : public BinCoreTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(BinGateTest, AdmitsByLinkState)
{
    const GateCase &c = GetParam();
    StartCore();
    KnowPwdKind();
    // The start states build on one another: a login for all but the fresh one, then either a link
    // down back to idle or a connect. The active port is always kTcp.
    if (c.start != kIdleFresh) {
        Login(kTcp);
        ASSERT_EQ(BIN_LINK_AUTH, m_core.LinkState());
    }
    if (c.start == kIdleAfterLogin) {
        ASSERT_EQ(0u, Send(kTcp, IVRA_MSG_PORT_RECV, 0, "\x04"));
        ASSERT_EQ(BIN_LINK_IDLE, m_core.LinkState());
    }
    if (c.start == kConnected) {
        Connect(kTcp);
        ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    }
    // Lets the counters move away from their start value; otherwise a refreshed counter would look
    // the same as one left alone.
    Ticks(5);
    // Removes the login and query messages of the preparation, which would otherwise be taken for
    // effects of the command under test.
    DrainAll();
    const u16 u16RetryBefore = m_core.RetryTicks();
    const u16 u16IdleBefore = m_core.IdleTicks();
    const u16 u16Port = (c.port == kActive) ? kTcp : kBam;
    const size_t uLogBefore = RunLog().size();
    NmsBytes data;
    // Only a login needs a body here. The other commands are sent empty, as the gate decides by
    // command, state and port.
    if (c.cmd == BIN_CMD_LOGIN) {
        data = devsim::NmsLoginData(1, BIN_NMS_ACCOUNT, NmsBytes(32, 0xAB));
    }
    // The result is 0 for refused commands too, so a refusal can only be told from the counters,
    // the state and the log.
    EXPECT_EQ(0u, Command(u16Port, c.cmd, 0x4321, data));
    if (c.admitted) {
        EXPECT_EQ(BIN_LINK_TICKS, m_core.IdleTicks());
        if (c.cmd != BIN_CMD_REAUTH) {
            EXPECT_EQ(BIN_LINK_TICKS, m_core.RetryTicks());
        }
    } else {
        EXPECT_EQ(u16IdleBefore, m_core.IdleTicks());
        // A re-authentication does not count as admitted, yet where it sets off a new query it
        // starts the retry counter. Any other refusal leaves both counters as they were.
        EXPECT_EQ((c.cmd == BIN_CMD_REAUTH && c.queryAsked) ? BIN_RETRY_TICKS : u16RetryBefore, m_core.RetryTicks());
    }
    EXPECT_EQ(c.stateAfter, m_core.LinkState());
    bool bLogin = false;
    for (const Reply &r : At(kUser)) {
        bLogin = bLogin || r.type == IVRA_MSG_USR_LOGIN_EX;
    }
    EXPECT_EQ(c.loginAsked, bLogin);
    bool bQuery = false;
    for (const Reply &r : At(kEquip)) {
        bQuery = bQuery || r.type == IVRA_MSG_EQ_QUERY_SIG;
    }
    EXPECT_EQ(c.queryAsked, bQuery);
    /* no command of the table answers at once */
    for (u16 u16Module : {kTcp, kBam, kBay}) {
        EXPECT_TRUE(FramesAt(u16Module).empty()) << u16Module;
    }
    const std::string added = RunLog().substr(uLogBefore);
    if (c.log[0] != '\0') {
        // Only the part of the log added by this command is searched, because the preparation
        // writes to the same log.
        EXPECT_NE(std::string::npos, added.find(c.log)) << added;
    } else {
        // Without an expected line, no "cmd:" line of any sort may appear.
        EXPECT_EQ(std::string::npos, added.find("cmd:")) << added;
    }
}

constexpr u16 kUnknown = 0x7777;
// Refusals are logged with 43 in state 0, 44 in state 1 and 45 for the wrong port. In state 1 a
// keep-alive gets 44 from either port, so there the state decides before the port. A connect from
// the other port in state 1 does pass the gate and refreshes the counters, but is then refused
// with 49. Re-authentication from the active port drops the link to state 0.
const GateCase kGateCases[] = {
    /* state 0: only a login is admitted; 0x0F02 from any port */
    {kIdleFresh, BIN_CMD_LOGIN, kOther, true, 0, true, false, ""},
    {kIdleFresh, BIN_CMD_CONNECT, kOther, false, 0, false, false, "cmd:10,err:43"},
    {kIdleFresh, BIN_CMD_KEEP_ALIVE, kOther, false, 0, false, false, "cmd:1,err:43"},
    {kIdleFresh, BIN_CMD_REAUTH, kOther, false, 0, false, true, ""},
    {kIdleFresh, kUnknown, kOther, false, 0, false, false, "cmd:7777,err:43"},
    {kIdleAfterLogin, BIN_CMD_LOGIN, kActive, true, 0, true, false, ""},
    {kIdleAfterLogin, BIN_CMD_LOGIN, kOther, true, 0, true, false, ""},
    {kIdleAfterLogin, BIN_CMD_CONNECT, kActive, false, 0, false, false, "cmd:10,err:43"},
    {kIdleAfterLogin, BIN_CMD_KEEP_ALIVE, kActive, false, 0, false, false, "cmd:1,err:43"},
    {kIdleAfterLogin, BIN_CMD_REAUTH, kActive, false, 0, false, true, ""},
    {kIdleAfterLogin, BIN_CMD_REAUTH, kOther, false, 0, false, true, ""},
    {kIdleAfterLogin, kUnknown, kActive, false, 0, false, false, "cmd:7777,err:43"},
    /* state 1: login and connect answer */
    {kAuth, BIN_CMD_LOGIN, kActive, true, 1, true, false, ""},
    {kAuth, BIN_CMD_LOGIN, kOther, true, 1, true, false, ""},
    {kAuth, BIN_CMD_CONNECT, kActive, true, 2, false, false, ""},
    {kAuth, BIN_CMD_CONNECT, kOther, true, 1, false, false, "cmd:10,err:49"},
    {kAuth, BIN_CMD_KEEP_ALIVE, kActive, false, 1, false, false, "cmd:1,err:44"},
    {kAuth, BIN_CMD_KEEP_ALIVE, kOther, false, 1, false, false, "cmd:1,err:44"},
    {kAuth, BIN_CMD_REAUTH, kActive, false, 0, false, true, ""},
    {kAuth, BIN_CMD_REAUTH, kOther, false, 1, false, false, "cmd:f02,err:45"},
    {kAuth, kUnknown, kActive, false, 1, false, false, "cmd:7777,err:44"},
    /* state 2: everything from the active port only */
    {kConnected, BIN_CMD_LOGIN, kActive, true, 2, true, false, ""},
    {kConnected, BIN_CMD_LOGIN, kOther, false, 2, false, false, "cmd:4,err:45"},
    {kConnected, BIN_CMD_CONNECT, kActive, true, 2, false, false, ""},
    {kConnected, BIN_CMD_CONNECT, kOther, false, 2, false, false, "cmd:10,err:45"},
    {kConnected, BIN_CMD_KEEP_ALIVE, kActive, true, 2, false, false, ""},
    {kConnected, BIN_CMD_KEEP_ALIVE, kOther, false, 2, false, false, "cmd:1,err:45"},
    {kConnected, BIN_CMD_REAUTH, kActive, false, 0, false, true, ""},
    {kConnected, BIN_CMD_REAUTH, kOther, false, 2, false, false, "cmd:f02,err:45"},
    {kConnected, kUnknown, kActive, true, 2, false, false, ""},
    {kConnected, kUnknown, kOther, false, 2, false, false, "cmd:7777,err:45"},
};
// Every row becomes a test of its own with a fresh fixture, so rows do not depend on their order.
INSTANTIATE_TEST_SUITE_P(Table, BinGateTest, ::testing::ValuesIn(kGateCases));

TEST_F(BinCoreTest, LinkDownOnlyFromActivePort)
{
    StartCore();
    KnowPwdKind();
    Login(kTcp);
    Connect(kTcp);
    ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    // A link down from a port that does not carry the connection is accepted with 0 but has no
    // effect; the same byte from the active port ends the connection.
    EXPECT_EQ(0u, Send(kBam, IVRA_MSG_PORT_RECV, 0, "\x04"));
    EXPECT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    EXPECT_EQ(0u, Send(kTcp, IVRA_MSG_PORT_RECV, 0, "\x04"));
    EXPECT_EQ(BIN_LINK_IDLE, m_core.LinkState());
    // After a link down the retry counter is cleared as well, so no retry is left running for the
    // lost connection.
    EXPECT_EQ(0, m_core.RetryTicks());
}

}  // namespace
}  // namespace bintest
