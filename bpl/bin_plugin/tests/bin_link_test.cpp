/*
 * The port agents of the binary plug-in and its link states: the TLS port's
 * registration, the connect attempts, keep-alives and the idle drop, tick by
 * tick.
 */
#include "bin_test_support.h"

namespace bintest {
namespace {

// Packs the ids back to back in the order given, two bytes each. Callers compare whole payloads,
// so the order of the list is part of what they check.
std::string Sigs(std::initializer_list<u16> ids)
{
    std::string s;
    for (u16 id : ids) {
        s += Le16(id);
    }
    return s;
}
// One signal record: id, length, value. The length is taken from the value, so a record built here
// is always consistent; the cases that need a lying length write the id and length by hand.
std::string Rec(u16 sig, const std::string &value) { return Le16(sig) + Le16(static_cast<u16>(value.size())) + value; }

/* The equipment manager's answer to the connect query. */
std::string ConnectValues(const std::string &esn, u32 u32Addr = 0xC0A8010Au)
{
    // The head is the result 0, the equipment 1 and the record count 4. The count has to stay
    // equal to the records that follow, because the core turns down an answer that doesn't hold
    // what the connect request needs.
    return Le16(0) + Le16(1) + Le16(4) + Rec(4438, Field(esn, 31)) + Rec(4468, Field("V100R002C10", 25)) +
           Rec(8576, Field("SITE0042", 8)) + Rec(8514, Le32(u32Addr));
}

/* ---- port agents ---- */

TEST_F(BinCoreTest, AgentsRegisterInRegistryOrder)
{
    // The index given to Agent() is the registration order, and ActiveAgent() in the login test
    // below uses the same numbers: 1 for kTcp, 2 for kBam. An index past the last agent gives
    // null.
    StartCore();
    EXPECT_EQ(kBay, m_core.Agent(0)->PortModule());
    EXPECT_EQ(kTcp, m_core.Agent(1)->PortModule());
    EXPECT_EQ(kBam, m_core.Agent(2)->PortModule());
    EXPECT_EQ(nullptr, m_core.Agent(3));
    // kTcp is left out because its registration carries signal values and goes out only once the
    // equipment service has answered a query, as RegistrationFromTheQueryAnswer shows.
    for (u16 u16Port : {kBay, kBam}) {
        SCOPED_TRACE(u16Port);
        const std::vector<Reply> got = At(u16Port);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(IVRA_MSG_PORT_REG, got[0].type);
        EXPECT_EQ(0, got[0].seq);
        // Built with a count because a literal "\0" would turn into an empty string.
        EXPECT_EQ(std::string(1, '\0'), got[0].payload);
    }
    const Reply sub = TakeOne(kEquip, IVRA_MSG_EQ_REG_TYPE_SIG);
    /* the five signals of address mode 2 and the server port */
    EXPECT_EQ(Le16(0x8001) + Le16(6) + Sigs({8514, 4438, 8505, 8512, 8576, 8513}), sub.payload);
    EXPECT_EQ(2, m_core.AddrMode());
    EXPECT_EQ(8514, m_core.AddrSig());
    EXPECT_NE(std::string::npos, RunLog().find("IP mode 2"));
}

// A report naming a signal the registration depends on makes the core query the whole set again;
// the reported value itself is not used for the query. Reports with other signals, or with records
// that can't be read, cause no traffic.
TEST_F(BinCoreTest, SignalReportRenewsTheRegistration)
{
    StartCore();
    struct Case {
        const char *what;
        std::string report;
        bool query;
    };
    // The second record counts as much as the first: in "ESN second" 4468 alone would do nothing
    // and 4438 after it triggers the query. Signal 8569 triggers one too, although it is not in
    // the queried list, and so does 8505 reported for equipment 7, while the query still goes to
    // equipment 1. "record past the end" claims 40 bytes where 2 follow.
    const Case kCases[] = {
        {"site id", Le16(1) + Le16(1) + Rec(8576, "SITE0001"), true},
        {"server port", Le16(1) + Le16(1) + Rec(8513, Le32(31000)), true},
        {"ESN second", Le16(1) + Le16(2) + Rec(4468, "V1") + Rec(4438, "ESN"), true},
        {"address mode", Le16(1) + Le16(1) + Rec(8569, Le32(2)), true},
        {"another equipment's primary server", Le16(7) + Le16(1) + Rec(8505, Le32(1)), true},
        {"software version only", Le16(1) + Le16(1) + Rec(4468, "V2"), false},
        {"signal 0", Le16(1) + Le16(1) + Rec(0, "x"), false},
        {"record past the end", Le16(1) + Le16(2) + Le16(4468) + Le16(40) + "ab", false},
        {"count without records", Le16(1) + Le16(3), false},
        {"head cut short", Le16(1), false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        // Empties the queues first, since the subscription sent at the start would otherwise be
        // counted among this case's replies.
        DrainAll();
        Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, c.report);
        const std::vector<Reply> got = At(kEquip);
        if (!c.query) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, got[0].type);
        EXPECT_EQ(Le16(1) + Le16(6) + Sigs({8514, 8505, 8512, 4438, 8576, 8513}), got[0].payload);
        /* answered, so that no time-out repeats it */
        Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, got[0].seq, Le16(1));
    }
}

// The answer to the query is turned into the registration at kTcp: its records are passed on byte
// for byte behind a three-byte head. An answer that can't be used yields no registration, but
// still closes the query.
TEST_F(BinCoreTest, RegistrationFromTheQueryAnswer)
{
    StartCore();
    /* the start's own requests (the configuration service's equipment list) wait beside */
    const size_t uStartRequests = m_core.PendingCount();
    const std::string records = Rec(8514, Le32(0x0A00000B)) + Rec(8505, Le32(0x0A000001)) + Rec(8512, Le32(0)) +
                                Rec(4438, Field("ESN-1", 31)) + Rec(8576, Field("SITE0001", 8)) + Rec(8513, Le32(31000));
    struct Case {
        const char *what;
        std::string answer;
        std::string registration;   /* "" for none */
        const char *log;
    };
    // "five bytes" reports success but stops inside the record count: 2 + 2 + 1 bytes where the
    // head takes 6. It therefore gets past the result check, and logs a different text than the
    // failed and the empty answer.
    const Case kCases[] = {
        {"values", Le16(0) + Le16(1) + Le16(6) + records, std::string("\x01\x01\x02", 3) + records,
         "PortRegSendRegMsgToTcpAdaptor"},
        {"a failed query", Le16(0x2124), "", "query fail"},
        {"five bytes", Le16(0) + Le16(1) + "\x06", "", "PortRegSendRegMsgToTcpAdaptor"},
        {"empty", "", "", "query fail"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DrainAll();
        Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, Le16(1) + Le16(1) + Rec(8576, "SITE0001"));
        const Reply query = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
        // The log keeps growing over the cases and some expect the same text, so the search below
        // starts here; otherwise a line from an earlier case would satisfy it.
        const size_t uLogBefore = RunLog().size();
        Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, query.seq, c.answer);
        const std::vector<Reply> got = At(kTcp);
        if (c.registration.empty()) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_EQ(1u, got.size());
            EXPECT_EQ(IVRA_MSG_PORT_REG, got[0].type);
            EXPECT_EQ(c.registration, got[0].payload);
        }
        EXPECT_NE(std::string::npos, RunLog().find(c.log, uLogBefore));
        // Back to the starting count after each answer, good or bad: no query is left behind to
        // time out and be repeated in a later case.
        EXPECT_EQ(uStartRequests, m_core.PendingCount());
    }
}

// A query without an answer is given up after 20 full ticks and sent again on the 21st, with the
// same payload under a new sequence number.
TEST_F(BinCoreTest, UnansweredQueryIsRepeated)
{
    StartCore();
    /* the alarm and performance services' registrations answered: what waits after them is the core's */
    Send(kAlarm, IVRA_MSG_ALM_REG_REPORT, TakeOne(kAlarm, IVRA_MSG_ALM_REG_REPORT).seq, Le16(0));
    Send(kPerf, IVRA_MSG_PERF_SUBSCRIBE, TakeOne(kPerf, IVRA_MSG_PERF_SUBSCRIBE).seq, Le16(0));
    KnowPwdKind();
    Login(kBay);   /* the link attempts stay out of the way */
    // Taken after the answers above, so that the count further down differs only by the equipment
    // query.
    const size_t uStartRequests = m_core.PendingCount();
    Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, Le16(1) + Le16(1) + Rec(8505, Le32(1)));
    const Reply first = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
    Ticks(20);
    EXPECT_TRUE(At(kEquip).empty());
    Ticks(1);
    const Reply again = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
    EXPECT_EQ(first.payload, again.payload);
    EXPECT_NE(first.seq, again.seq);
    EXPECT_NE(std::string::npos, RunLog().find("time out"));
    /* the repeated query waits its whole time too */
    Ticks(20);
    EXPECT_TRUE(At(kEquip).empty());
    // One more than before, not two: the repeated query replaces the one that timed out.
    EXPECT_EQ(uStartRequests + 1u, m_core.PendingCount());
    // The answer must carry the second query's sequence number. A single record is enough here for
    // a registration to follow.
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, again.seq, Le16(0) + Le16(1) + Le16(1) + Rec(8514, Le32(1)));
    EXPECT_EQ(IVRA_MSG_PORT_REG, TakeOne(kTcp, IVRA_MSG_PORT_REG).type);
}

/* ---- connect attempts ---- */

TEST_F(BinCoreTest, FirstAttemptAsksThePasswordKind)
{
    // The kind of password must be known before a connect request can be made, so the first tick
    // asks the user service and leaves the equipment service alone. Attempts are 100 ticks apart:
    // tick 1, then tick 101.
    StartCore();
    DrainAll();
    Ticks(1);
    const Reply ask = TakeOne(kUser, IVRA_MSG_USR_GET_PSW_FORM);
    EXPECT_EQ(Field("vxrdkohrs", 20) + "\x03", ask.payload);
    EXPECT_TRUE(At(kEquip).empty());
    /* unknown kind: the next attempt asks again, and only that */
    Ticks(99);
    EXPECT_TRUE(At(kUser).empty());
    Ticks(1);
    EXPECT_EQ(IVRA_MSG_USR_GET_PSW_FORM, TakeOne(kUser, IVRA_MSG_USR_GET_PSW_FORM).type);
    EXPECT_TRUE(At(kEquip).empty());
    /* a failed answer keeps the kind unknown */
    EXPECT_EQ(3u, Send(kUser, IVRA_MSG_USR_GET_PSW_FORM, ask.seq, Le16(3) + "\x01"));
    EXPECT_EQ(255, m_core.PwdKind());
    EXPECT_EQ(1u, Send(kUser, IVRA_MSG_USR_GET_PSW_FORM, ask.seq, Le16(0)));
    EXPECT_EQ(255, m_core.PwdKind());
    EXPECT_EQ(0u, Send(kUser, IVRA_MSG_USR_GET_PSW_FORM, ask.seq, Le16(0) + "\x02"));
    EXPECT_EQ(2, m_core.PwdKind());
    EXPECT_NE(std::string::npos, RunLog().find("EncryptType 2"));
}

// With the password kind known, an attempt makes one equipment query, and its single answer
// produces a connect request on each of the three agents.
TEST_F(BinCoreTest, ConnectRequestOnEveryAgent)
{
    StartCore();
    Ticks(1);
    KnowPwdKind(1);
    DrainAll();
    Ticks(99);
    EXPECT_TRUE(At(kEquip).empty());
    Ticks(1);
    const Reply query = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
    EXPECT_EQ(Le16(1) + Le16(4) + Sigs({4438, 4468, 8576, 8514}), query.payload);
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, query.seq, ConnectValues("ESN-0123456789-ABCDEFGH"));
    // Starts at 0, which no request can have as the words begin at 20001. Each port's word is
    // compared with the previous port's, so neighbouring requests must differ.
    u16 u16LastWord = 0;
    for (u16 u16Port : {kBay, kTcp, kBam}) {
        SCOPED_TRACE(u16Port);
        const std::vector<devsim::NmsFrameView> sent = FramesAt(u16Port);
        ASSERT_EQ(1u, sent.size());
        ASSERT_TRUE(sent[0].ok);
        EXPECT_EQ(BIN_CMD_CONNECT, sent[0].u16Cmd);
        EXPECT_EQ(0, sent[0].u8Flag);
        EXPECT_GE(sent[0].u16Word, 20001);
        EXPECT_NE(u16LastWord, sent[0].u16Word);
        u16LastWord = sent[0].u16Word;
        ASSERT_EQ(94u, sent[0].data.size());
        const devsim::NmsConnectRequest req = devsim::NmsParseConnect(sent[0].data);
        // The ESN sent is 23 characters long and the request's field holds 20, so it arrives cut.
        // Only the first 19 characters are compared.
        EXPECT_EQ("ESN-0123456789-ABCD", req.esn1.substr(0, 19));
        EXPECT_EQ(20u, req.esn1.size());
        EXPECT_EQ("V100R002C10", req.version);
        EXPECT_EQ(15010u, req.u32DevType);
        EXPECT_EQ(4, req.au8DevCodes[0]);
        EXPECT_EQ(255, req.au8DevCodes[1]);
        EXPECT_EQ(7, req.au8DevCodes[2]);
        EXPECT_EQ("SITE0042", req.siteId);
        EXPECT_EQ(0x11, req.u8PwdKind);
        EXPECT_EQ(1, req.u8EsnPosition);
        EXPECT_EQ("", req.esn2);
        EXPECT_EQ(0xC0A8010Au, req.u32Addr);
        EXPECT_EQ(2, req.u8AddrMode);
    }
    /* the NMS stays silent: the attempts go on every 10 s */
    Ticks(99);
    EXPECT_TRUE(At(kEquip).empty());
    // 100 ticks make the 10 s, so one tick is 100 ms.
    Ticks(1);
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG).type);
}

// No agent may send a connect request built from an incomplete answer. The handler's result tells
// an answer that can't be used from one that was read correctly but has an empty ESN, which
// returns 0 and still sends nothing.
TEST_F(BinCoreTest, NoConnectRequestForABadAnswer)
{
    StartCore();
    KnowPwdKind(1);
    struct Case {
        const char *what;
        std::string answer;
        u16 result;
    };
    const std::string head = Le16(0) + Le16(1) + Le16(4);
    // "fewer records" is well formed, with a count of 2 and two records, and is refused because
    // the connect query asked for four. "value past the end" claims 9 bytes for the site id where
    // 4 are left.
    const Case kCases[] = {
        {"failed query", Le16(1), BIN_RES_QUERY},
        {"cut in the head", Le16(0) + Le16(1), BIN_RES_QUERY},
        {"fewer records", Le16(0) + Le16(1) + Le16(2) + Rec(4438, "E") + Rec(4468, "V"), BIN_RES_QUERY},
        {"value past the end", head + Rec(4438, "E") + Rec(4468, "V") + Le16(8576) + Le16(9) + "SITE", BIN_RES_QUERY},
        {"empty ESN", ConnectValues(""), 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DrainAll();
        // Starts an attempt at once for all agents, without waiting for the timer.
        m_core.ConnectAttempt(0xFFFF);
        const Reply query = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
        EXPECT_EQ(c.result, Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, query.seq, c.answer));
        for (u16 u16Port : {kBay, kTcp, kBam}) {
            EXPECT_TRUE(FramesAt(u16Port).empty());
        }
    }
}

TEST_F(BinCoreTest, EmptyEsnLoggedTenTimesAtMost)
{
    StartCore();
    KnowPwdKind(1);
    // Five turns of three agents would give 15 lines. The first three turns write 9, the fourth
    // writes the tenth, and the fifth writes none.
    for (int i = 0; i < 5; ++i) {
        m_core.ConnectAttempt(0xFFFF);
        const Reply query = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
        Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, query.seq, ConnectValues(""));
    }
    /* three agents a turn: ten lines, then none */
    const std::string log = RunLog();
    size_t uLines = 0;
    for (size_t at = log.find("esn\n"); at != std::string::npos; at = log.find("esn\n", at + 1)) {
        ++uLines;
    }
    EXPECT_EQ(10u, uLines);
}

/* ---- connected: keep-alives and the idle drop ---- */

TEST_F(BinCoreTest, KeepAlivesAndIdleDrop)
{
    StartCore();
    KnowPwdKind(1);
    Login(kTcp);
    Connect(kTcp);
    ASSERT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    EXPECT_NE(std::string::npos, RunLog().find("connect 0@B"));
    DrainAll();
    // The ticks are run one at a time so that each frame and the drop can be tied to its tick
    // number. The loop's limit lies one past the expected drop; if the link never drops, iDropAt
    // stays -1 and the check below fails.
    std::vector<int> keepAlives;
    int iDropAt = -1;
    for (int iTick = 1; iTick <= 3602 && iDropAt < 0; ++iTick) {
        m_core.OnTimer();
        for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
            EXPECT_TRUE(f.ok);
            EXPECT_EQ(BIN_CMD_KEEP_ALIVE, f.u16Cmd);
            EXPECT_TRUE(f.data.empty());
            keepAlives.push_back(iTick);
        }
        // Keep-alives belong to the active agent's port alone.
        for (u16 u16Port : {kBay, kBam}) {
            EXPECT_TRUE(FramesAt(u16Port).empty());
        }
        if (m_core.LinkState() != BIN_LINK_CONNECTED) {
            iDropAt = iTick;
        }
    }
    // Every 1200 ticks, counted from the first. The next would fall on tick 3601, but that is the
    // tick of the drop, and no keep-alive goes out on it.
    EXPECT_EQ((std::vector<int>{1, 1201, 2401}), keepAlives);
    EXPECT_EQ(3601, iDropAt);   /* 3600 ticks counted down, then the drop */
    EXPECT_NE(std::string::npos, RunLog().find("connect fail"));
    // The drop itself asks for nothing; the new connect attempt begins on the following tick.
    EXPECT_TRUE(At(kEquip).empty());
    m_core.OnTimer();
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG).type);
}

// A frame admitted on the active port restarts the idle count. The link is still up after 6000
// ticks, well past 3600, because of the frame at 3000. The last 601 ticks bring the count since
// that frame to 3601, and the drop shows that the frame from kBam did not restart it.
TEST_F(BinCoreTest, AdmittedFramePutsOffTheDrop)
{
    StartCore();
    KnowPwdKind(1);
    Login(kTcp);
    Connect(kTcp);
    Ticks(3000);
    Command(kTcp, BIN_CMD_KEEP_ALIVE, 7);
    Ticks(3000);
    EXPECT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    /* frames from another port do not */
    Command(kBam, BIN_CMD_KEEP_ALIVE, 8);
    Ticks(601);
    EXPECT_EQ(BIN_LINK_IDLE, m_core.LinkState());
}

// In the connected state only a re-authentication request from the active port counts: the link
// goes back to idle and a new connect request is prepared at once, without a timer tick. The same
// request on another port is ignored.
TEST_F(BinCoreTest, ReauthInStateTwo)
{
    struct Case {
        u16 port;
        u8 stateAfter;
        std::vector<u16> requestsOn;
    };
    const Case kCases[] = {
        {kTcp, BIN_LINK_IDLE, {kTcp}},
        {kBam, BIN_LINK_CONNECTED, {}},
        {kBay, BIN_LINK_CONNECTED, {}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.port);
        // Each case brings up its own core, since the first one leaves the link idle and the
        // others need it connected.
        CBinFrame core;
        CBinPortAgentMsp bay(kBay), bam(kBam), tcp(kTcp);
        ASSERT_EQ(0u, core.Prepare(&m_stCfg));
        for (IBinPortAgent *p : std::initializer_list<IBinPortAgent *>{&bay, &tcp, &bam}) {
            ASSERT_EQ(0u, core.RegisterPortAgent(p));
        }
        // The order matters: the password kind, the login on kTcp, the user service's approval
        // under the login's own sequence number, then the NMS's connect answer. The link state is
        // checked after the last step.
        Deliver(&core, kUser, IVRA_MSG_USR_GET_PSW_FORM, 1, Le16(0) + "\x01");
        Deliver(&core, kTcp, IVRA_MSG_PORT_RECV, 0,
                "\x01" + Str(devsim::NmsFrame(BIN_CMD_LOGIN, 1, devsim::NmsLoginData(1, "vxrdkohrs", NmsBytes(32, 3)))));
        const Reply login = TakeOne(kUser, IVRA_MSG_USR_LOGIN_EX);
        Deliver(&core, kUser, IVRA_MSG_USR_LOGIN_EX, login.seq, Le16(0) + std::string(1, '\0'));
        Deliver(&core, kTcp, IVRA_MSG_PORT_RECV, 0, "\x01" + Str(devsim::NmsConnectAnswer(1, 0)));
        ASSERT_EQ(BIN_LINK_CONNECTED, core.LinkState());
        DrainAll();
        Deliver(&core, c.port, IVRA_MSG_PORT_RECV, 0, "\x01" + Str(devsim::NmsFrame(BIN_CMD_REAUTH, 9, {})));
        EXPECT_EQ(c.stateAfter, core.LinkState());
        const std::vector<Reply> queries = At(kEquip);
        if (c.requestsOn.empty()) {
            EXPECT_TRUE(queries.empty());
            continue;
        }
        ASSERT_EQ(1u, queries.size());
        Deliver(&core, kEquip, IVRA_MSG_EQ_QUERY_SIG, queries[0].seq, ConnectValues("ESN-7"));
        // Unlike a timed attempt, which sends on all agents, this connect request goes out only on
        // the port that asked for it.
        for (u16 u16Port : {kBay, kTcp, kBam}) {
            const bool bWanted = u16Port == c.port;
            EXPECT_EQ(bWanted ? 1u : 0u, FramesAt(u16Port).size()) << u16Port;
        }
    }
}

// Until the link is connected, a login on another port takes over as the active one, and the
// connect answer is then accepted there.
TEST_F(BinCoreTest, LoginOnAnotherPortMovesTheActiveAgent)
{
    StartCore();
    KnowPwdKind(1);
    Login(kTcp);
    EXPECT_EQ(1, m_core.ActiveAgent());
    Login(kBam);
    EXPECT_EQ(2, m_core.ActiveAgent());
    EXPECT_NE(std::string::npos, RunLog().find("Auth 0@10"));
    Connect(kBam);
    EXPECT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
    /* in state 2 a login changes nothing */
    Login(kBam);
    EXPECT_EQ(2, m_core.ActiveAgent());
    EXPECT_EQ(BIN_LINK_CONNECTED, m_core.LinkState());
}

}  // namespace
}  // namespace bintest
