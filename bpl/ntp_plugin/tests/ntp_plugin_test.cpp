/*
 * The NTP client in one process: the SNTP packet checks, the interval
 * check, and the running plug-in against a scripted UDP peer, with the test
 * in the place of the time manager (module 7). Each case runs in a process
 * of its own (the plug-in starts once).
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "eventually.h"
#include "board_fixture.h"
#include "board_net.h"
#include "ivra_log.h"
#include "ivra_ntp_plugin.h"
#include "ivra_sntp.h"
#include "msg_manager.h"
#include "ntp_peers.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;
using zevtest::WaitForLog;

/* Five times real time: a request waits 200 ms of host time for its reply. */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "5", 1) == 0);

using ntptest::Answer;
using ntptest::Bytes;
using ntptest::GetBE;
using ntptest::PutBE;
using ntptest::ServerReply;
using ntptest::UdpPeer;

constexpr u32 kGenuine = 1950000000u;   /* 2031-10-17: the time the genuine server gives */
constexpr u32 kForged = 2000000000u;    /* 2033-05-18: the time a forger would give */

/* ---- packets ---- */

TEST(SntpTest, RequestIsAVersion3ClientPacketWithItsTransmitTime)
{
    SntpStamp stStamp = SNTP_StampOf(1700000000u, 500000);
    u8 au8Request[SNTP_PACKET_LEN];
    // Filled with a pattern so that the zero checks on bytes 12 to 39 prove that SNTP_BuildRequest
    // clears the buffer itself.
    memset(au8Request, 0xAA, sizeof(au8Request));
    SNTP_BuildRequest(stStamp, au8Request);
    Bytes b(au8Request, au8Request + SNTP_PACKET_LEN);
    EXPECT_EQ(0x1B0004FAu, GetBE(b, 0));
    EXPECT_EQ(0x00010000u, GetBE(b, 4));
    EXPECT_EQ(0x00010000u, GetBE(b, 8));
    for (size_t i = 12; i < 40; ++i) {
        EXPECT_EQ(0, b[i]) << i;
    }
    EXPECT_EQ(1700000000u + 2208988800u, GetBE(b, 40));
    EXPECT_EQ(2147483642u, GetBE(b, 44)) << "half a second, as the unit's clients count it";
}

TEST(SntpTest, FractionOfTheMicrosecondsIsTheUnitsOwnRounding)
{
    struct Case {
        u32 u32Micro;
        u32 u32Fraction;   /* a little below micro * 2^32 / 10^6: 2147483648 and 4294963001 exactly */
    };
    // The last case is the largest fraction a valid microsecond count can give: 4293995706 +
    // 967284 = 4294962990, which is 11 below the exact value and still fits in 32 bits.
    const Case astCases[] = {{0, 0}, {500000, 2147483642}, {999999, 4294962990}};
    for (const Case &c : astCases) {
        SntpStamp stStamp = SNTP_StampOf(1700000000u, c.u32Micro);
        EXPECT_EQ(1700000000u + 2208988800u, stStamp.u32Seconds) << c.u32Micro;
        EXPECT_EQ(c.u32Fraction, stStamp.u32Fraction) << c.u32Micro;
    }
}

// Starts each case from a genuine reply and spoils one thing, so the verdict shows which check
// caught it. The two leap and mode cases keep the other bits valid: 0x1C | 0xC0 is 0xDC, still
// mode 4 but with leap indicator 3. The 1970 case uses the offset itself, the last value that is
// refused.
TEST(SntpTest, OnlyAGenuineServerReplyToTheRequestSentIsTaken)
{
    SntpStamp stSent = SNTP_StampOf(1700000000u, 250000);
    u8 au8Request[SNTP_PACKET_LEN];
    SNTP_BuildRequest(stSent, au8Request);
    const Bytes request(au8Request, au8Request + SNTP_PACKET_LEN);
    struct Case {
        const char *pszWhat;
        void (*pfnForge)(Bytes &reply);
        SntpVerdict eVerdict;
    };
    const Case astCases[] = {
        {"genuine",            [](Bytes &) {},                                       SNTP_REPLY_OK},
        {"version 4 server",   [](Bytes &r) { r[0] = 0x24; },                        SNTP_REPLY_OK},
        {"client mode",        [](Bytes &r) { r[0] = 0x1B; },                        SNTP_REPLY_NOT_SERVER},
        {"broadcast mode",     [](Bytes &r) { r[0] = 0x1D; },                        SNTP_REPLY_NOT_SERVER},
        {"unsynchronised",     [](Bytes &r) { r[0] = static_cast<u8>(r[0] | 0xC0); }, SNTP_REPLY_UNSYNCHRONISED},
        {"kiss-o'-death",      [](Bytes &r) { r[1] = 0; },                           SNTP_REPLY_KISS},
        {"no transmit time",   [](Bytes &r) { PutBE(r, 40, 0); PutBE(r, 44, 0); },   SNTP_REPLY_NO_TRANSMIT},
        {"other originate",    [](Bytes &r) { PutBE(r, 28, GetBE(r, 28) ^ 1); },     SNTP_REPLY_NOT_OURS},
        {"originate of 1900",  [](Bytes &r) { PutBE(r, 24, 0); PutBE(r, 28, 0); },   SNTP_REPLY_NOT_OURS},
        {"received in 1970",   [](Bytes &r) { PutBE(r, 32, 2208988800u); },          SNTP_REPLY_BEFORE_1970},
        {"short",              [](Bytes &r) { r.resize(47); },                       SNTP_REPLY_SHORT},
        {"fills the buffer",   [](Bytes &r) { r.resize(SNTP_REPLY_MAX); },           SNTP_REPLY_SHORT},
    };
    for (const Case &c : astCases) {
        Bytes reply = ServerReply(request, kGenuine);
        c.pfnForge(reply);
        u32 u32Seconds = 0;
        EXPECT_EQ(c.eVerdict, SNTP_CheckReply(reply.data(), static_cast<u32>(reply.size()), stSent, &u32Seconds)) << c.pszWhat;
        // The seconds are compared only for an accepted reply; for a refused one the verdict is
        // the whole result.
        if (c.eVerdict == SNTP_REPLY_OK) {
            EXPECT_EQ(kGenuine, u32Seconds) << c.pszWhat;
        }
    }
}

TEST(NtpCheckTest, ExchangeIsDueOnceAnIntervalHasPassedWithoutAJump)
{
    // Both values are carried from step to step, so the order of the table matters. Starting from
    // 0, the first check at 1000000 is far more than 14 s after the last one and sets the start of
    // the interval.
    u32 u32LastSync = 0;
    u32 u32LastCheck = 0;
    struct Step {
        u32 u32Now;
        bool bDue;
    };
    /* interval 1 minute, a check every 10 s */
    const Step astSteps[] = {
        {1000000, false},   /* the first check after start takes the jump branch */
        {1000010, false}, {1000020, false}, {1000030, false}, {1000040, false}, {1000050, false},
        {1000060, false},   /* a minute since: not yet more than the interval */
        {1000070, true},
        {1000080, false}, {1000090, false}, {1000100, false}, {1000110, false}, {1000120, false},
        {1000134, true},    /* 14 s since the last check is no jump; 64 s since the exchange */
        {1000140, false},
        {1000200, false},   /* 60 s between two checks: the clock jumped, the interval starts again */
        {1000210, false}, {1000220, false}, {1000230, false}, {1000240, false}, {1000250, false}, {1000260, false},
        {1000270, true},
        {1000265, false},   /* moved back a little: neither a jump nor due */
    };
    // The exchange at 1000070 comes 70 s after the start, more than the 60 s of one minute. The
    // jump at 1000200 restarts the count, so 1000260 is exactly 60 s later and not due, while
    // 1000270 is.
    for (const Step &s : astSteps) {
        EXPECT_EQ(s.bDue, IVRA_NtpCheckDue(s.u32Now, 1, &u32LastSync, &u32LastCheck)) << s.u32Now;
    }
}

/* ---- the running plug-in ---- */

void IdleTask(u32, u32, u32, u32)
{
    // The task exists only to give module 7 an owner for its registration. It never returns and
    // takes no messages; the test's own thread does that through Take.
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

// A copy of a received message, which stays valid after the message itself has been freed.
struct Msg {
    u16 u16Type = 0;
    u16 u16Src = 0;
    u16 u16Seq = 0;
    Bytes payload;
};

/* The plug-in started, with the test as the time manager. */
class NtpPluginTest : public ::testing::Test {
protected:
    // Leaves the plug-in running with its two opening messages already taken, so the next Take in
    // a test sees only what the test caused. The checks on them also fix their order: the
    // registration has sequence 0, the request for the settings sequence 1.
    void SetUp() override
    {
        std::string why;
        // Comes before the sockets are made, since a socket belongs to the network namespace it
        // was created in. The extra address is what later lets a UdpPeer bind to 192.0.2.1.
        ASSERT_TRUE(ntptest::EnterOwnNetwork(&why, kOffBoard)) << why;
        m_strRoot = zevtest::MakeBoardRoot();
        ASSERT_TRUE(zevtest::OpenRunLog(4, 0));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, QTA_TaskCreate("TIMEPEER", &m_u32Task, IdleTask, 20, 0, 0, nullptr));
        // Module 7 is registered before Start because the plug-in sends its first two messages to
        // it from there.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_TIME, m_u32Task, 0x1, 64));
        m_pNtp = CNtpPlugin::GetInstance();
        ASSERT_NE(nullptr, m_pNtp);
        ASSERT_EQ(0, m_pNtp->Start());
        Msg reg;
        Msg get;
        ASSERT_TRUE(Take(&reg));
        ASSERT_TRUE(Take(&get));
        EXPECT_EQ(IVRA_MSG_TIME_B02, reg.u16Type);
        EXPECT_EQ(IVRA_MSG_TIME_GET_NTP, get.u16Type);
        EXPECT_EQ(IVRA_MODULE_NTP, reg.u16Src);
        EXPECT_EQ(0, reg.u16Seq);
        EXPECT_EQ(1, get.u16Seq);
        // Kept so that AnswerSettings can answer with the sequence number of the request.
        m_u16GetSeq = get.u16Seq;
    }

    /* The next message to "module 7". */
    static bool Take(Msg *pMsg, u32 u32TimeoutMs = 20000)
    {
        MsgHead *pstMsg = nullptr;
        // On a timeout pMsg is left as it was, so callers must look at the result before they use
        // it.
        if (IVRA_MsgRecv(IVRA_MODULE_TIME, &pstMsg, u32TimeoutMs) != 0) {
            return false;
        }
        pMsg->u16Type = pstMsg->u16MsgType;
        pMsg->u16Src = pstMsg->u16SrcModule;
        pMsg->u16Seq = pstMsg->u16Sequence;
        const u8 *p = IVRA_MsgPayload(pstMsg);
        // Copied before IVRA_MsgFree, after which the payload must not be read.
        pMsg->payload.assign(p, p + pstMsg->u16PayloadLen);
        IVRA_MsgFree(pstMsg);
        return true;
    }

    // Posts to the plug-in as the time manager, or as another module when u16Src says so. A failed
    // ASSERT ends only this function, not the calling test, though the test is still marked as
    // failed.
    static void Post(u16 u16Type, u16 u16Seq, const Bytes &payload, u16 u16Src = IVRA_MODULE_TIME)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        // data() of an empty vector may be null, and memcpy must not be given a null pointer even
        // for a length of 0.
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        ASSERT_EQ(0, IVRA_MsgPost(IVRA_MODULE_NTP, pstMsg, 1));
    }

    /* The answer of 0x0B05; a long interval keeps the periodic check out of the way. */
    void AnswerSettings(u8 u8Enable, u32 u32S1, u32 u32S2, u16 u16Port, u32 u32Interval = 1440)
    {
        Bytes b{u8Enable};
        for (u32 v : {u32S1, u32S2}) {
            for (int i = 0; i < 4; ++i) {
                b.push_back(static_cast<u8>(v >> (8 * i)));
            }
        }
        b.push_back(static_cast<u8>(u16Port));
        b.push_back(static_cast<u8>(u16Port >> 8));
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<u8>(u32Interval >> (8 * i)));
        }
        Post(IVRA_MSG_TIME_GET_NTP, m_u16GetSeq, b);
        // The plug-in handles the message in its own task, so the test waits until the settings
        // show it. Only port and enable are compared; a call that changed just a server or the
        // interval would not wait. The first answer is noticed because the port is 0 until then.
        WaitFor([&] { return m_pNtp->GetSettings().u16Port == u16Port && m_pNtp->GetSettings().u8Enable == u8Enable; });
    }

    /* A 0x0B03 notice: items of (id, length, value). */
    static void Notice(std::initializer_list<std::tuple<u16, u16, u32>> items)
    {
        // The item count takes two bytes, low byte first; the high one is fixed at 0, so a notice
        // built here must stay below 256 items.
        Bytes b{static_cast<u8>(items.size()), 0};
        for (const auto &item : items) {
            u16 u16Id = std::get<0>(item);
            u16 u16Len = std::get<1>(item);
            b.push_back(static_cast<u8>(u16Id));
            b.push_back(static_cast<u8>(u16Id >> 8));
            b.push_back(static_cast<u8>(u16Len));
            b.push_back(static_cast<u8>(u16Len >> 8));
            for (u16 i = 0; i < u16Len; ++i) {
                // Each item is id, length and value, low byte first: {7, 2, 0x1234} becomes 07 00
                // 02 00 34 12. The value is a u32, so a length above 4 would shift by 32 bits or
                // more, which is undefined. The tests use 4 for enable, 5 and 6 for the servers, 7
                // for the port and 8 for the interval.
                b.push_back(static_cast<u8>(std::get<2>(item) >> (8 * i)));
            }
        }
        Post(IVRA_MSG_TIME_CHANGED, 7, b);
    }

    template <typename Pred>
    static void WaitFor(Pred pred)
    {
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper;
        // the caller goes on to its own checks.
        ASSERT_TRUE(zevtest::Eventually(pred));
    }

    /* The next 0x0B06 the plug-in sends: the UTC seconds it asks for. */
    static u32 NextTimeSet()
    {
        // Gives 0 when no message or one of the wrong size arrives. As no test expects 0, the
        // caller's comparison then fails too.
        Msg m;
        if (!Take(&m)) {
            ADD_FAILURE() << "no time was sent";
            return 0;
        }
        EXPECT_EQ(IVRA_MSG_TIME_SET, m.u16Type);
        EXPECT_EQ(IVRA_MODULE_NTP, m.u16Src);
        EXPECT_EQ(5u, m.payload.size());
        if (m.payload.size() != 5) {
            return 0;
        }
        EXPECT_EQ(1, m.payload[0]) << "the seconds are UTC";
        // The payload is the UTC flag followed by the seconds, low byte first: kGenuine,
        // 0x743AA380, arrives as 01 80 A3 3A 74.
        return static_cast<u32>(m.payload[1]) | static_cast<u32>(m.payload[2]) << 8 | static_cast<u32>(m.payload[3]) << 16 |
               static_cast<u32>(m.payload[4]) << 24;
    }

    static bool NothingMore()
    {
        // Can only show that nothing came within a short wait, so the tests back it with the
        // peer's request count. A message that does arrive is consumed and makes the result false.
        Msg m;
        return !Take(&m, 200);
    }

    void TearDown() override
    {
        // Runs even when a test stopped at a failed ASSERT, so the extra host does not stay
        // allowed in this process.
        unsetenv(BRD_NET_TEST_HOSTS_ENV);
        zevtest::RemoveTree(m_strRoot);
    }

    /* An address off the board's network, given to loopback in the test's namespace. */
    static constexpr const char *kOffBoard = "192.0.2.1";
    // The same address as kOffBoard, as the settings hold it: C0 00 02 01 is 192.0.2.1. The two
    // must be changed together.
    static constexpr u32 kOffBoardServer = 0xC0000201u;

    std::string m_strRoot;
    CNtpPlugin *m_pNtp = nullptr;
    u32 m_u32Task = 0;
    u16 m_u16GetSeq = 0;
};

// Answers at once and from the port that was asked, as Answer's defaults have no delay and no
// other port.
Answer Genuine(const Bytes &request)
{
    Answer a;
    a.bSend = true;
    a.reply = ServerReply(request, kGenuine);
    return a;
}

TEST_F(NtpPluginTest, SettingsAloneStartNoExchangeAndAChangeStartsOne)
{
    UdpPeer peer;
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) { return Genuine(request); });
    AnswerSettings(1, 0x7F000001, 0, peer.Port());
    // Checked before the notice goes out; afterwards a time could no longer be traced to one of
    // the two messages.
    EXPECT_TRUE(NothingMore()) << "the answer of 0x0B05 starts no exchange";
    EXPECT_EQ(0, peer.Requests());

    // The port is the one already in force. The exchange is therefore started by the notice item
    // itself, not by a value that differs.
    Notice({{7, 2, peer.Port()}});
    EXPECT_EQ(kGenuine, NextTimeSet());
    EXPECT_EQ(1, peer.Requests());
}

TEST_F(NtpPluginTest, ForgedStaleAndMisdirectedRepliesChangeNothing)
{
    UdpPeer peer;
    AnswerSettings(1, 0x7F000001, 0, peer.Port());
    struct Forgery {
        const char *pszWhat;
        Answer (*pfnAnswer)(int iIndex, const Bytes &request, const std::vector<Bytes> &earlier);
    };
    // Builds a reply that is right for the request except for the change and the time. If the
    // client ever took one, NextTimeSet would give kForged and show it.
    auto forged = [](const Bytes &request, void (*pfnChange)(Bytes &)) {
        Answer a;
        a.bSend = true;
        a.reply = ServerReply(request, kForged);
        pfnChange(a.reply);
        return a;
    };
    // The lambdas in the table must convert to plain function pointers, which a lambda with a
    // capture cannot do. A static local can be used without being captured.
    static decltype(forged) s_forged = forged;
    const Forgery astForgeries[] = {
        {"client mode", [](int, const Bytes &q, const std::vector<Bytes> &) { return s_forged(q, [](Bytes &r) { r[0] = 0x1B; }); }},
        {"symmetric mode", [](int, const Bytes &q, const std::vector<Bytes> &) { return s_forged(q, [](Bytes &r) { r[0] = 0x19; }); }},
        {"unsynchronised", [](int, const Bytes &q, const std::vector<Bytes> &) { return s_forged(q, [](Bytes &r) { r[0] |= 0xC0; }); }},
        {"kiss-o'-death", [](int, const Bytes &q, const std::vector<Bytes> &) { return s_forged(q, [](Bytes &r) { r[1] = 0; }); }},
        {"no transmit time", [](int, const Bytes &q, const std::vector<Bytes> &) {
             return s_forged(q, [](Bytes &r) { std::fill(r.begin() + 40, r.end(), 0); });
         }},
        {"guessed originate", [](int, const Bytes &q, const std::vector<Bytes> &) {
             // Off by one in the lowest bits of the fraction, with the seconds right: the nearest
             // miss a guess can make.
             return s_forged(q, [](Bytes &r) { PutBE(r, 28, GetBE(r, 28) + 1); });
         }},
        {"received before 1970", [](int, const Bytes &q, const std::vector<Bytes> &) {
             return s_forged(q, [](Bytes &r) { PutBE(r, 32, 1000); });
         }},
        {"short", [](int, const Bytes &q, const std::vector<Bytes> &) { return s_forged(q, [](Bytes &r) { r.resize(40); }); }},
        {"from another port", [](int, const Bytes &q, const std::vector<Bytes> &) {
             // The packet itself is valid in every field; only the port it comes from is wrong, so
             // the check of the sender alone can refuse it.
             Answer a = s_forged(q, [](Bytes &) {});
             a.bFromOtherPort = true;
             return a;
         }},
        {"stale: the reply to the request before", [](int iIndex, const Bytes &, const std::vector<Bytes> &earlier) {
             Answer a;
             // The first request has no predecessor and gets no answer, so that attempt ends by
             // its timeout. From the second on, the reply carries the originate time of the
             // request before.
             if (iIndex > 0) {
                 a.bSend = true;
                 a.reply = ServerReply(earlier.back(), kForged);
             }
             return a;
         }},
    };
    for (const Forgery &f : astForgeries) {
        SCOPED_TRACE(f.pszWhat);
        /* the five requests of the first exchange get the forgery, the second exchange a genuine reply */
        auto pfnForgery = f.pfnAnswer;
        // Indexes 0 to 4 get the forgery and index 5 the genuine reply. If a refused reply ended
        // the exchange early, the second exchange would meet forgeries as well and the count of 6
        // below would not be reached.
        peer.SetScript([pfnForgery](int iIndex, const Bytes &request, const std::vector<Bytes> &earlier) {
            return (iIndex < static_cast<int>(IVRA_NTP_ATTEMPTS)) ? pfnForgery(iIndex, request, earlier) : Genuine(request);
        });
        Notice({{7, 2, peer.Port()}, {8, 4, 1440}});   /* two items: two exchanges in a row */
        EXPECT_EQ(kGenuine, NextTimeSet()) << "only the genuine reply sets the time";
        EXPECT_EQ(static_cast<int>(IVRA_NTP_ATTEMPTS) + 1, peer.Requests()) << "every attempt of the first exchange was made";
        // Also makes sure that no message is left over for the next forgery in the loop.
        EXPECT_TRUE(NothingMore());
    }
}

TEST_F(NtpPluginTest, ReplyIsTakenWhenItArrivesNotAtTheNextAttempt)
{
    UdpPeer peer;
    AnswerSettings(1, 0x7F000001, 0, peer.Port());
    // The delay is well inside the 200 ms of host time that one attempt waits. A client that
    // looked at its socket only when the next attempt began would already have sent a second
    // request.
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) {
        Answer a = Genuine(request);
        a.iDelayMs = 20;   /* a tenth of the attempt's wait, in host time */
        return a;
    });
    Notice({{7, 2, peer.Port()}});
    EXPECT_EQ(kGenuine, NextTimeSet());
    EXPECT_EQ(1, peer.Requests()) << "no second request was needed";
}

TEST_F(NtpPluginTest, SecondServerIsAskedAfterTheFirstGaveNothing)
{
    UdpPeer peer;   /* on 127.0.0.1; nobody listens on 127.0.0.2 */
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) { return Genuine(request); });
    AnswerSettings(1, 0x7F000002, 0x7F000001, peer.Port());
    Notice({{7, 2, peer.Port()}});
    EXPECT_EQ(kGenuine, NextTimeSet());
    EXPECT_EQ(1, peer.Requests());
}

TEST_F(NtpPluginTest, ServerOffTheBoardsNetworkIsRefusedAndGetsNoDatagram)
{
    // The peer really listens on the refused address, so a datagram sent there would be counted
    // and not just lost.
    UdpPeer peer(kOffBoard);
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) { return Genuine(request); });
    AnswerSettings(1, kOffBoardServer, 0, peer.Port());
    Notice({{7, 2, peer.Port()}});
    EXPECT_TRUE(NothingMore()) << "no time came from a server the unit may not reach";
    EXPECT_EQ(0, peer.Requests()) << "a datagram went to 192.0.2.1";
    std::string net = zevtest::ReadBoardFile("/sim/net.log");
    EXPECT_NE(std::string::npos, net.find("connect to 192.0.2.1:" + std::to_string(peer.Port()) + " refused")) << net;
    EXPECT_TRUE(WaitForLog("ntp server 192.0.2.1 refused: off the board's network"));

    /* the same server, named by the test as its own host, is asked: the peer would have seen a datagram */
    setenv(BRD_NET_TEST_HOSTS_ENV, kOffBoard, 1);
    // Shows that the peer does answer on this address, which gives the zero count above its
    // meaning. The script is not set again, so the final count of 1 covers both halves of the
    // test.
    Notice({{7, 2, peer.Port()}});
    EXPECT_EQ(kGenuine, NextTimeSet());
    EXPECT_EQ(1, peer.Requests());
}

TEST_F(NtpPluginTest, NothingIsAskedWhileDisabledOrWithoutServer)
{
    UdpPeer peer;
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) { return Genuine(request); });
    // Five items follow and two of them start an exchange. Port and interval arrive while disabled
    // and start none; the enable starts one with server 1 still set; clearing server 1 leaves no
    // server to ask; setting server 2 starts the second.
    AnswerSettings(0, 0x7F000001, 0, peer.Port());
    Notice({{7, 2, peer.Port()}, {8, 4, 1440}});   /* disabled */
    Notice({{4, 1, 1}, {5, 4, 0}});                /* enabled: with server 1 ... then without either */
    Notice({{6, 4, 0x7F000001}});                  /* server 2 set */
    EXPECT_EQ(kGenuine, NextTimeSet()) << "the exchange after the enable, with server 1 still set";
    EXPECT_EQ(kGenuine, NextTimeSet()) << "the exchange with server 2";
    EXPECT_EQ(2, peer.Requests()) << "none while disabled or with both servers 0";
    EXPECT_TRUE(NothingMore());
    // Read only after the second time has come, which the last item caused, so all the earlier
    // items have been stored by then.
    NtpSettings st = m_pNtp->GetSettings();
    EXPECT_EQ(1, st.u8Enable);
    EXPECT_EQ(0u, st.u32Server1);
    EXPECT_EQ(0x7F000001u, st.u32Server2);
    EXPECT_EQ(1440u, st.u32IntervalMin);
}

TEST_F(NtpPluginTest, NoticeItemsPastThePayloadAreNotRead)
{
    UdpPeer peer;
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) { return Genuine(request); });
    // One above the peer's port, so the peer can be reached only after the port item has been
    // stored. The reply thus proves that the item was taken before the exchange began.
    AnswerSettings(1, 0x7F000001, 0, static_cast<u16>(peer.Port() + 1));
    /* count 2: a whole port item, then an interval item whose value is cut off */
    Post(IVRA_MSG_TIME_CHANGED, 7,
         Bytes{2, 0, 7, 0, 2, 0, static_cast<u8>(peer.Port()), static_cast<u8>(peer.Port() >> 8), 8, 0, 4, 0, 1});
    EXPECT_EQ(kGenuine, NextTimeSet()) << "the whole first item is taken";
    EXPECT_EQ(peer.Port(), m_pNtp->GetSettings().u16Port);
    // The cut item announces 4 bytes of value but just 1 is there. Reading on regardless would
    // take bytes from beyond the payload, and storing the one byte would give 1 instead of 1440.
    EXPECT_EQ(1440u, m_pNtp->GetSettings().u32IntervalMin) << "the cut item is not read";
    EXPECT_TRUE(NothingMore());
}

TEST_F(NtpPluginTest, MalformedSettingsAndNoticesChangeNothing)
{
    UdpPeer peer;
    peer.SetScript([](int, const Bytes &request, const std::vector<Bytes> &) { return Genuine(request); });
    AnswerSettings(1, 0x7F000001, 0, peer.Port());
    // The reference for every case below. None of them may change a setting, so it is taken once.
    const NtpSettings stBefore = m_pNtp->GetSettings();
    /* other values than the ones in force, in whole messages */
    const Bytes settings{0, 2, 0, 0, 0x0A, 3, 0, 0, 0x0A, 0x7B, 0, 60, 0, 0, 0};
    // One item: id 5, length 4, value 10.0.0.9. Like the settings above, it differs from what is
    // in force, so a message taken by mistake would show in the comparison.
    const Bytes notice{1, 0, 5, 0, 4, 0, 9, 0, 0, 0x0A};
    struct Case {
        std::string name;
        u16 u16Type;
        Bytes payload;
        u16 u16Src;
    };
    std::vector<Case> cases;
    // Cuts at every length from 0 to 14, so the end falls inside each field in turn and also
    // between fields. The whole 15 bytes are left out here, as they would be a valid answer.
    for (size_t n = 0; n < settings.size(); ++n) {
        cases.push_back({"settings cut at " + std::to_string(n), IVRA_MSG_TIME_GET_NTP, Bytes(settings.begin(),
                         settings.begin() + static_cast<long>(n)), IVRA_MODULE_TIME});
    }
    for (size_t n = 0; n < notice.size(); ++n) {
        cases.push_back({"notice cut at " + std::to_string(n), IVRA_MSG_TIME_CHANGED, Bytes(notice.begin(),
                         notice.begin() + static_cast<long>(n)), IVRA_MODULE_TIME});
    }
    // The length says 65535 while 4 bytes follow, so it has to be compared with what is left of
    // the payload before the value is used.
    cases.push_back({"item longer than the notice", IVRA_MSG_TIME_CHANGED, Bytes{1, 0, 5, 0, 0xFF, 0xFF, 9, 0, 0, 0x0A},
                     IVRA_MODULE_TIME});
    // Announces two items but ends after the first one. That first item is whole, yet its id 2
    // belongs to none of the settings compared here, and it must not start an exchange.
    cases.push_back({"more items than the notice holds", IVRA_MSG_TIME_CHANGED, Bytes{2, 0, 2, 0, 2, 0, 72, 0},
                     IVRA_MODULE_TIME});
    // These two are whole and well formed, so only the module they come from can be the reason to
    // refuse them.
    cases.push_back({"settings from another module", IVRA_MSG_TIME_GET_NTP, settings, IVRA_MODULE_WEB});
    cases.push_back({"notice from another module", IVRA_MSG_TIME_CHANGED, notice, IVRA_MODULE_WEB});
    int iExchanges = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sent with the sequence number that the valid answer used, so a cut settings message
        // cannot be refused for its sequence alone.
        Post(c.u16Type, m_u16GetSeq, c.payload, c.u16Src);
        /* a whole notice of the interval in force: one exchange, after the case was handled */
        Notice({{8, 4, stBefore.u32IntervalMin}});
        EXPECT_EQ(kGenuine, NextTimeSet());
        // The script stays the same for the whole loop, so the peer's count grows by one per case.
        // An exchange started by a malformed message would put it ahead from that case on.
        EXPECT_EQ(++iExchanges, peer.Requests()) << "the malformed message started no exchange";
        NtpSettings st = m_pNtp->GetSettings();
        EXPECT_EQ(stBefore.u8Enable, st.u8Enable);
        EXPECT_EQ(stBefore.u32Server1, st.u32Server1);
        EXPECT_EQ(stBefore.u32Server2, st.u32Server2);
        EXPECT_EQ(stBefore.u16Port, st.u16Port);
        EXPECT_EQ(stBefore.u32IntervalMin, st.u32IntervalMin);
    }
    // Catches a time sent late, after the last case had been checked.
    EXPECT_TRUE(NothingMore());
}

}  // namespace
