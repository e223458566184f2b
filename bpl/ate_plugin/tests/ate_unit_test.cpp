/*
 * The factory-test service in process: the frame reader (length limit,
 * segments, stall), the unit and value tables, the commands against
 * stand-in managers (pages of alarms, a late answer of an earlier command,
 * the reply before the restart, the relayed set, record values reversed),
 * and the TCP connection on loopback of the test's own network namespace
 * (one tester at a time, eleven failed transfers, a reply for a tester that
 * has gone, a frame in segments and one left incomplete).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ate_app.h"
#include "ate_frame.h"
#include "ate_net.h"
#include "ate_set_sig.h"
#include "ate_tester.h"
#include "board_fixture.h"
#include "eventually.h"
#include "ivra_cfg.h"
#include "messages.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"

namespace {

using atetest::Be32;
using atetest::Be32At;
using atetest::Bytes;
using atetest::Command;
using atetest::ReplyHead;

// Builds a frame as the network layer would hand it over, so that commands and replies can be
// written as plain byte vectors. The data must fit au8Data, since the copy takes its size from the
// vector; the value initialisation leaves the bytes after it zero.
AteFrame FrameOf(const Bytes &data)
{
    AteFrame st{};
    st.u16Len = static_cast<u16>(data.size());
    memcpy(st.au8Data, data.data(), data.size());
    return st;
}
// The reverse of FrameOf. Only u16Len bytes are taken, so a comparison with an expected vector
// checks the length as well as the content.
Bytes DataOf(const AteFrame &st) { return Bytes(st.au8Data, st.au8Data + st.u16Len); }

/* ---- the reader ---- */

struct Chunk {
    // The bytes of one feed. A chunk may not be larger than what the reader asks for at that
    // moment.
    Bytes bytes;
    // The time in milliseconds passed to the reader with this chunk; no real time passes in these
    // tests.
    u32 u32Ms;
    AteReadResult eWant;
};

// Each row is played into its own reader, chunk by chunk, with the result checked after each feed.
// The limit is tried on both sides: 0x1388 is 5000 and is accepted, 0x1389 is 5001 and closes at
// the length word, before a data byte is seen.
TEST(AteReader, LengthWordsAndSegments)
{
    Bytes body5000(5000, 0x42);
    struct Case {
        const char *pszName;
        // Fed in this order; the last chunk's result decides whether a frame is expected at the
        // end.
        std::vector<Chunk> chunks;
        u16 u16FrameLen;   /* of the frame of the last chunk, when it gives one */
    } kCases[] = {
        {"5000 data bytes", {{{0x13, 0x88}, 0, ATE_READ_MORE}, {body5000, 0, ATE_READ_FRAME}}, 5000},
        {"5001 closes", {{{0x13, 0x89}, 0, ATE_READ_CLOSE}}, 0},
        {"0xFFFF closes", {{{0xFF, 0xFF}, 0, ATE_READ_CLOSE}}, 0},
        {"length 0 is an empty frame", {{{0x00, 0x00}, 0, ATE_READ_FRAME}}, 0},
        {"length word in two bytes, data in three segments 150 ms apart",
         {{{0x00}, 0, ATE_READ_MORE},
          {{0x05}, 0, ATE_READ_MORE},
          {{1, 2}, 150, ATE_READ_MORE},
          {{3, 4}, 300, ATE_READ_MORE},
          {{5}, 450, ATE_READ_FRAME}},
         5},
    };
    for (const Case &c : kCases) {
        // A reader of its own for each row, so that a row cannot start on what the previous one
        // left half read.
        AteFrameReader stReader;
        AteReader_Reset(&stReader);
        AteFrame stFrame{};
        for (const Chunk &chunk : c.chunks) {
            // A chunk larger than wanted closes the connection, which would pass for the result of
            // a bad length word. The check stops the test there, so that a wrongly written row
            // shows as such.
            ASSERT_LE(chunk.bytes.size(), AteReader_Wanted(&stReader)) << c.pszName;
            EXPECT_EQ(chunk.eWant, AteReader_Feed(&stReader, chunk.bytes.data(), static_cast<u32>(chunk.bytes.size()),
                                                  chunk.u32Ms, &stFrame))
                << c.pszName;
        }
        // A row that ends in a close has no frame to look at; its u16FrameLen is just a filler 0.
        if (c.chunks.back().eWant == ATE_READ_FRAME) {
            EXPECT_EQ(c.u16FrameLen, stFrame.u16Len) << c.pszName;
        }
        EXPECT_FALSE(AteReader_Partial(&stReader)) << c.pszName << ": a whole frame or a close starts afresh";
    }
}

// Uses one reader throughout, so the steps depend on each other: the close caused by the surplus
// byte must leave it ready for the length word that follows.
TEST(AteReader, NeverAsksPastTheFrameAndAFrameLeftIncompleteStalls)
{
    AteFrameReader stReader;
    AteReader_Reset(&stReader);
    AteFrame stFrame{};
    // Before the length word is known the reader asks for just its two bytes, so it cannot take
    // data in by accident.
    EXPECT_EQ(2u, AteReader_Wanted(&stReader));
    const u8 au8Head[2] = {0x00, 0x04};
    EXPECT_EQ(ATE_READ_MORE, AteReader_Feed(&stReader, au8Head, 2, 1000, &stFrame));
    // The length word 00 04 has been read, so exactly the four data bytes are wanted next.
    EXPECT_EQ(4u, AteReader_Wanted(&stReader));
    const u8 au8Five[5] = {1, 2, 3, 4, 5};
    // Five bytes against four wanted: the caller has read beyond the frame, and the reader answers
    // with a close, not with a frame and a byte left over.
    EXPECT_EQ(ATE_READ_CLOSE, AteReader_Feed(&stReader, au8Five, 5, 1000, &stFrame)) << "a byte of the next frame";
    // The same length word is accepted as the start of a new frame, at time 1000. This is the
    // moment the stall is measured from.
    EXPECT_EQ(ATE_READ_MORE, AteReader_Feed(&stReader, au8Head, 2, 1000, &stFrame));
    // One data byte at 1500 does not move the start of the measurement. At 3000 exactly 2000 ms
    // have passed since 1000, which is still allowed; at 3001 it is 2001 ms. Counted from this
    // later byte, 3001 would be 1501 ms and the last check would fail.
    EXPECT_EQ(ATE_READ_MORE, AteReader_Feed(&stReader, au8Five, 1, 1500, &stFrame));
    EXPECT_FALSE(AteReader_Stalled(&stReader, 3000)) << "2 s after the first byte, not more";
    EXPECT_TRUE(AteReader_Stalled(&stReader, 3001));
}

/* ---- tables ---- */

TEST(AteTables, UnitCodesByPrefix)
{
    // The rows are chosen around near misses. Case counts: V gives 1 but v gives 255, and Min
    // gives 11 but min 30. A longer text is not taken for its beginning: kVA gives 29 but kVAr
    // 255, and m gives 8 but mV 10. Null and NA both give 0, while a text without a code gives
    // 255.
    const struct {
        const char *pszUnit;
        u32 u32Code;
    } kCases[] = {
        {nullptr, 0}, {"NA", 0}, {"V", 1}, {"degC", 3}, {"%", 4}, {"k", 12}, {"kVAr", 255}, {"kW", 12},
        {"kWh", 16}, {"m", 8}, {"mV", 10}, {"Min", 11}, {"min", 30}, {"kVA", 29}, {"YYYY", 26}, {"v", 255},
    };
    for (const auto &c : kCases) {
        // A null unit is itself a case, so the failure text needs a replacement for it: a null
        // pointer must not be streamed as a string.
        EXPECT_EQ(c.u32Code, AteApp_UnitCode(c.pszUnit)) << (c.pszUnit != nullptr ? c.pszUnit : "null");
    }
}

// Widening takes as many bytes as the type has, low byte first, and fills up with zeros or with
// the sign. Type 1 turns FF into 000000FF, type 2 turns it into FFFFFFFF; type 3 reads 34 82 as
// 00008234, type 4 reads 00 80 as FFFF8000.
TEST(AteTables, ValuesWidenedByType)
{
    const struct {
        u8 u8Type;
        // The narrow types carry nonzero bytes after their value, so reading too many of them
        // changes the result.
        u8 au8Value[4];
        u32 u32Want;
    } kCases[] = {
        {1, {0xFF, 0x12, 0x34, 0x56}, 0x000000FFu},
        {2, {0xFF, 0x12, 0x34, 0x56}, 0xFFFFFFFFu},
        {2, {0x7F, 0xFF, 0xFF, 0xFF}, 0x0000007Fu},
        {3, {0x34, 0x82, 0xAA, 0xBB}, 0x00008234u},
        {4, {0x00, 0x80, 0xAA, 0xBB}, 0xFFFF8000u},
        {5, {0x78, 0x56, 0x34, 0x12}, 0x12345678u},
        {7, {0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFEu},
        {8, {0x00, 0x00, 0xC0, 0x3F}, 0x3FC00000u},   /* 1.5f, bits unchanged */
    };
    for (const auto &c : kCases) {
        // The type is cast because a u8 would be streamed as a character and be unreadable in the
        // failure text.
        EXPECT_EQ(c.u32Want, AteApp_WidenValue(c.u8Type, c.au8Value)) << static_cast<int>(c.u8Type);
    }
    // Ten alarms to a page, rounded up: 25 need 3 pages, 10 still fit on 1, and 11 already take 2.
    EXPECT_EQ(3u, AteApp_AlarmPages(25));
    EXPECT_EQ(1u, AteApp_AlarmPages(10));
    EXPECT_EQ(2u, AteApp_AlarmPages(11));
    // In each row the first number is matched with the protocol, the last with the port, and the
    // middle one is the code returned.
    const AtePortCodeRow astRows[] = {{3, 0x21, 0xCC01}, {0x07, 0x22, 0xCC02}};
    const AtePortCodeTable stTable{2, astRows};
    // 0x0307 has the low byte 07, which together with port 0xCC02 selects the second row. Compared
    // as a whole word it would match neither row.
    EXPECT_EQ(0x22u, AteApp_PortCode(&stTable, 0xCC02, 0x0307)) << "the protocol's low byte";
    // The port is in the table but with protocol 3, so 4 finds nothing: both columns have to
    // match. A missing row and a missing table both give 0.
    EXPECT_EQ(0u, AteApp_PortCode(&stTable, 0xCC01, 4));
    EXPECT_EQ(0u, AteApp_PortCode(nullptr, 0xCC01, 3));
}

/* ---- commands against stand-in managers ---- */

struct Sent {
    // The frame's data without the length word, since the hook gets the frame before it is put on
    // the wire.
    Bytes data;
    // The connection the reply is meant for, as the service passed it to the hook.
    u32 u32Conn;
};

// Runs the command layer without socket or other tasks. A test plays both sides: Request hands in
// a tester's frame, TakeOne picks up the message the service posted to a manager, Answer feeds
// that manager's answer back with the sequence taken from the message, and the resulting frames
// collect in m_sent. The calls run on the test's own thread, so nothing has to be waited for.
class AteAppTest : public ::testing::Test {
protected:
    // The order matters: the board's directory tree first, then the message manager, then the task
    // that the modules are registered to. GoogleTest calls this again for the suite of the derived
    // AteSignalTest, so when both suites run in one process each step has to succeed a second
    // time.
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // One idle task stands for the owner of the registered queues. It exists so that the
        // modules can be registered; the tests take the messages out themselves.
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &s_u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16Module : kPeers) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, s_u32Task, 0x1, 64));
        }
        ASSERT_EQ(QTA_OK, QTA_HandleInitialize("Ate test", &s_u32Handle));
    }
    static void TearDownTestSuite() { zevtest::RemoveTree(s_strRoot); }
    void SetUp() override
    {
        // The clearing comes first, or it would wipe the hooks. They are set before AteApp_Init,
        // which has to leave them in place, since the tests see replies through them.
        memset(&m_stCtx, 0, sizeof(m_stCtx));
        m_stCtx.pfnSendHook = Capture;
        m_stCtx.pSendHookCtx = this;
        m_stCtx.pfnRestore = Restore;
        ASSERT_EQ(0u, AteApp_Init(&m_stCtx, &m_adapter, s_u32Handle));
        // The restore hook has no context argument, so it finds the running test through this
        // pointer. The send hook gets the test through pSendHookCtx instead.
        s_pCurrent = this;
        // The queues and the staged set-signal record outlive a single test. Both are emptied
        // here, so that a test cannot pass or fail on what an earlier one left.
        Drain();
        AteSetSigRecord stDrop{};
        (void)AteTakeSetSig(&stDrop);
    }
    void TearDown() override { Drain(); }
    static void Drain()
    {
        for (u16 u16Module : kPeers) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }
    // Stands in for sending. It returns 1, the value CAteNetConn::SendFrame gives for a frame that
    // was sent, so the service carries on as after a successful send.
    static u32 Capture(void *pCtx, const AteFrame *pstFrame, u32 u32Conn)
    {
        static_cast<AteAppTest *>(pCtx)->m_sent.push_back({DataOf(*pstFrame), u32Conn});
        return 1;
    }
    // Records the restart instead of carrying it out. The number of frames sent up to now is
    // stored with it, which lets a test prove that the reply came first.
    static u16 Restore(u16 u16Module, const char *pszUser)
    {
        s_pCurrent->m_restores.push_back({s_pCurrent->m_sent.size(), u16Module, pszUser});
        return 0;
    }
    // The default connection 7 has no meaning of its own; it is a number that can be recognised
    // again in the captured replies.
    void Request(const Bytes &data, u32 u32Conn = 7)
    {
        const AteFrame st = FrameOf(data);
        AteApp_HandleFrame(&m_stCtx, &st, u32Conn);
    }
    /* The one message the service sent to a stand-in. */
    zevtest::Reply TakeOne(u16 u16Module)
    {
        // Draining takes the whole queue, so an unexpected second message fails the count and does
        // not turn up in a later step. With an empty queue the failure is recorded and a default
        // reply returned, which keeps front() from being called on an empty vector.
        std::vector<zevtest::Reply> got = zevtest::DrainMessages(u16Module, 0);
        EXPECT_EQ(1u, got.size()) << "module " << u16Module;
        return got.empty() ? zevtest::Reply{} : got.front();
    }
    /* An answer as the service's task takes it from its queue. */
    void Answer(u16 u16From, u16 u16Type, u16 u16Seq, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
        // A fatal assertion in a helper returns from the helper only; the test that called it goes
        // on, now with a recorded failure.
        ASSERT_NE(nullptr, pstMsg);
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        // The code is worked out from type and sequence before the dispatch, in the order the
        // service uses. The dispatch does not take over the message: it is freed here afterwards,
        // whether it was accepted or dropped.
        AteApp_DispatchAnswer(&m_stCtx, AteApp_AnswerCode(u16Type, u16Seq), pstMsg);
        IVRA_MsgFree(pstMsg);
    }

    struct RestoreCall {
        // The size of m_sent at the time of the call; 1 means that one reply had already gone out.
        size_t uSentBefore;
        u16 u16Module;
        // A copy of the text, so it can be compared after the service's call has returned.
        std::string user;
    };
    static constexpr u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM,        IVRA_MODULE_PERFORMANCE,
                                     IVRA_MODULE_TIME,          IVRA_MODULE_PORT_MANAGER, IVRA_MODULE_LUI,
                                     IVRA_MODULE_PORT_YDN1};
    AteAppLayer m_stCtx;
    CAteNetAdapter m_adapter;
    std::vector<Sent> m_sent;
    std::vector<RestoreCall> m_restores;
    static inline AteAppTest *s_pCurrent = nullptr;
    static inline std::string s_strRoot;
    static inline u32 s_u32Task = 0;
    static inline u32 s_u32Handle = 0;
};

// Message payloads between modules have the low byte first, unlike the tester's frames, which Be32
// builds with the high byte first. 0x8002 becomes 02 80.
void PutLe16(Bytes &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}

// One answer with 25 alarms has to come out as three frames. The alarms carry running numbers, so
// a lost, doubled or misplaced entry at a page boundary shows.
TEST_F(AteAppTest, ActiveAlarmsComeInPagesOfTen)
{
    Request(Command(0x03));
    const zevtest::Reply ask = TakeOne(IVRA_MODULE_ALARM);
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, ask.type);
    // The length is given because the payload consists of zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(std::string("\0\0\0", 3), ask.payload);
    Bytes answer;
    PutLe16(answer, 25);
    for (u16 i = 0; i < 25; ++i) {
        // The filling 0xEE marks the bytes of an entry that the reply must not use; a field read
        // at a wrong offset would bring it into the page.
        Bytes entry(20, 0xEE);
        entry[4] = static_cast<u8>(0x10 + i);
        entry[5] = 0x80;
        entry[6] = static_cast<u8>(0x20 + i);
        entry[7] = 0x01;
        // The level is in the two top bits, and 0x1234 fills bits below them that have to be
        // dropped. For alarm 3 the word is 0xC000 | 0x1234 = 0xD234, and the page must show 3.
        const u16 u16State = static_cast<u16>(((i % 4) << 14) | 0x1234);
        entry[16] = static_cast<u8>(u16State);
        entry[17] = static_cast<u8>(u16State >> 8);
        answer.insert(answer.end(), entry.begin(), entry.end());
    }
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, ask.seq, answer);
    ASSERT_EQ(3u, m_sent.size());
    const size_t auEntries[3] = {10, 10, 5};
    u16 u16Alarm = 0;
    for (u32 p = 0; p < 3; ++p) {
        const Bytes &page = m_sent[p].data;
        // Ten bytes of head, the number of pages and the page number make 18, then three u32
        // follow for each alarm: 138 bytes for a full page of ten and 78 for the last one with
        // five.
        ASSERT_EQ(18u + 12u * auEntries[p], page.size()) << p;
        EXPECT_EQ(ReplyHead(0x03, 0), Bytes(page.begin(), page.begin() + 10));
        EXPECT_EQ(3u, Be32At(page, 10));
        EXPECT_EQ(p + 1, Be32At(page, 14));
        // u16Alarm runs on over the pages while e starts again at each, so the second page must
        // begin with alarm 10.
        for (size_t e = 0; e < auEntries[p]; ++e, ++u16Alarm) {
            EXPECT_EQ(0x8010u + u16Alarm, Be32At(page, 18 + 12 * e));
            EXPECT_EQ(0x0120u + u16Alarm, Be32At(page, 22 + 12 * e));
            EXPECT_EQ(u16Alarm % 4u, Be32At(page, 26 + 12 * e));
        }
        EXPECT_EQ(7u, m_sent[p].u32Conn) << "to the tester that asked";
    }
    /* none active: one frame of zero pages */
    m_sent.clear();
    Request(Command(0x03));
    const zevtest::Reply again = TakeOne(IVRA_MODULE_ALARM);
    // A count of 0 still gets its reply. The tester would otherwise wait until its limit, as it
    // cannot tell an empty list from a lost command.
    Answer(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, again.seq, {0, 0});
    Bytes none = ReplyHead(0x03, 0);
    Be32(none, 0);
    Be32(none, 0);
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(none, m_sent[0].data);
}

// One command is pending at a time, and a newer one takes its place. An answer counts only if both
// its type and its sequence belong to the pending command, and just once. Each condition is broken
// on its own here before the matching answer is let through.
TEST_F(AteAppTest, ALateAnswerOfAnEarlierCommandIsDropped)
{
    Request(Command(0x07));
    const zevtest::Reply first = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    Request(Command(0x08, {0x8002}));
    const zevtest::Reply second = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    // If the two sequences were equal, the checks below could not tell the old answer from the new
    // one.
    EXPECT_NE(first.seq, second.seq);
    /* the type list's answer comes after the newer request: nothing is sent */
    Bytes types;
    PutLe16(types, 1);
    PutLe16(types, 0x8001);
    PutLe16(types, 0);
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_LIST, first.seq, types);
    EXPECT_TRUE(m_sent.empty());
    /* an answer of the right type with another sequence neither */
    Bytes equips;
    // Type, count, then the equipment ids as 16-bit words; the reply carries the same four values
    // widened to 32 bits.
    PutLe16(equips, 0x8002);
    PutLe16(equips, 2);
    PutLe16(equips, 3);
    PutLe16(equips, 4);
    // The content would be a valid answer, and the type fits the pending command. Only the
    // sequence is that of the earlier one, and that alone must be enough to drop it.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_EQUIPS, first.seq, equips);
    EXPECT_TRUE(m_sent.empty());
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_EQUIPS, second.seq, equips);
    Bytes want = ReplyHead(0x08, 0);
    for (u32 v : {0x8002u, 2u, 3u, 4u}) {
        Be32(want, v);
    }
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(want, m_sent[0].data);
    /* answered once: a repeat of the answer sends nothing more */
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_EQUIPS, second.seq, equips);
    EXPECT_EQ(1u, m_sent.size());
}

// Two commands use the same restore message but differ in what follows: 0x1A ends in a restart
// when it succeeds, and the reply has to be out before that, because the restart ends the
// connection's service. The second half shows a refusal, which must not restart.
TEST_F(AteAppTest, RestoreRepliesBeforeTheRestart)
{
    Request(Command(0x1A));
    const zevtest::Reply ask = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    EXPECT_EQ(IVRA_MSG_EQ_RESTORE_DEFAULT, ask.type);
    // The result word 0 means success and is also the value the reply carries after its head.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT, ask.seq, {0, 0});
    Bytes ok = ReplyHead(0x1A, 0);
    Be32(ok, 0);
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(ok, m_sent[0].data);
    ASSERT_EQ(1u, m_restores.size());
    EXPECT_EQ(1u, m_restores[0].uSentBefore) << "the reply went before the restart";
    EXPECT_EQ(IVRA_MODULE_ATE, m_restores[0].u16Module);
    EXPECT_EQ("Ate", m_restores[0].user);
    /* a refused restore: its code, no restart */
    m_sent.clear();
    Request(Command(0x0E, {1}));
    const zevtest::Reply clear = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    // The result word 05 11 is 0x1105 with the low byte first. The reply turns any such code into
    // status 1 and gives the code itself as a u32.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT, clear.seq, {0x05, 0x11});
    Bytes refused = ReplyHead(0x0E, 1);
    Be32(refused, 0x1105);
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(refused, m_sent[0].data);
    // The list was not cleared with m_sent, so the one entry is still that of the first half; a
    // second would mean that the refused command had restarted the unit.
    EXPECT_EQ(1u, m_restores.size());
}

// Signal 0x2005 is set on its own equipment. Signal 0x1005 cannot go that way: the message names
// equipment 0x0050 and signal 0x2001 instead, and the real target waits in a staged record that
// AteTakeSetSig hands out. The test checks both halves, as either one alone would lose the target
// or the value.
TEST_F(AteAppTest, SetSignalDirectOrRelayed)
{
    struct Case {
        const char *pszName;
        u32 u32Equip;
        u32 u32Sig;
        Bytes value;
        Bytes payload;           /* of the 0x202 to module 1 */
        // The value expected in the record, always four bytes. A value of two bytes, 11 22, is
        // staged as 11 22 00 00.
        u8 au8Staged[4];
        // False for the direct path, where no record may be left behind for the relay to pick up
        // later.
        bool bStaged;
    } kCases[] = {
        {"a setting directly", 0x1003, 0x2005, {0x11, 0x22, 0x33, 0x44},
         {0x03, 0x10, 0x01, 0x00, 0x05, 0x20, 0x04, 0x00, 0x11, 0x22, 0x33, 0x44}, {0, 0, 0, 0}, false},
        {"a sample through the ATE equipment", 0x1003, 0x1005, {0x11, 0x22, 0x33, 0x44},
         {0x50, 0x00, 0x01, 0x00, 0x01, 0x20, 0x04, 0x00, 0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33, 0x44}, true},
        {"a 2-byte value relayed zero-extended", 0x1003, 0x1005, {0x11, 0x22},
         {0x50, 0x00, 0x01, 0x00, 0x01, 0x20, 0x04, 0x00, 0x11, 0x22, 0x00, 0x00}, {0x11, 0x22, 0, 0}, true},
    };
    for (const Case &c : kCases) {
        // The arguments are equipment type, equipment, signal and data type; the value follows as
        // raw bytes and goes into the message in the order given.
        Request(Command(0x01, {0x8003, c.u32Equip, c.u32Sig, 5}, c.value));
        const zevtest::Reply set = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set.type) << c.pszName;
        EXPECT_EQ(std::string(c.payload.begin(), c.payload.end()), set.payload) << c.pszName;
        AteSetSigRecord stRecord{};
        // AteTakeSetSig returns 0 when it gave out a record and 1 when none was staged.
        EXPECT_EQ(c.bStaged ? 0 : 1, AteTakeSetSig(&stRecord)) << c.pszName;
        if (c.bStaged) {
            EXPECT_EQ(0x8003, stRecord.u16EquipTypeId);
            EXPECT_EQ(c.u32Equip, stRecord.u16EquipId);
            EXPECT_EQ(c.u32Sig, stRecord.u16SigId);
            EXPECT_EQ(5, stRecord.u16DataType);
            EXPECT_EQ(0, memcmp(c.au8Staged, stRecord.au8Value, 4)) << c.pszName;
        }
        /* the answer: {0; equipment; count; signal; result} */
        m_sent.clear();
        // The same answer is used for each row, although the direct row addressed equipment
        // 0x1003. The status follows the result words, not the equipment named in the answer.
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, {0, 0, 0x50, 0, 1, 0, 0x01, 0x20, 0x00, 0x00});
        ASSERT_EQ(1u, m_sent.size()) << c.pszName;
        EXPECT_EQ(ReplyHead(0x01, 0), m_sent[0].data) << c.pszName;
        m_sent.clear();
    }
    /* the first entry refused: status 1 */
    Request(Command(0x01, {0x8003, 0x1003, 0x2005, 5}, {1, 0, 0, 0}));
    const zevtest::Reply refused = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    // The leading word is 0, yet the entry for signal 0x2005 carries result 9. The entry's own
    // result decides, so the reply has status 1.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, refused.seq, {0, 0, 3, 0x10, 1, 0, 5, 0x20, 9, 0});
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(ReplyHead(0x01, 1), m_sent[0].data);
    /* no value bytes: status 1, nothing asked */
    m_sent.clear();
    // Without value bytes there is nothing to set, so the refusal comes at once and no message is
    // posted that would leave the command pending.
    Request(Command(0x01, {0x8003, 0x1003, 0x2005, 5}));
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(ReplyHead(0x01, 1), m_sent[0].data);
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
}

// The request mixes field widths, so it is built as raw bytes and not from u32 arguments. On the
// way to the performance module the fields change byte order, and the first two shrink from 32 to
// 16 bits: 00 00 10 01 becomes 01 10. On the way back the same happens in reverse, including the
// bytes of each record's value.
TEST_F(AteAppTest, PerformanceRecordValuesAreReversed)
{
    /* s1, s2, one byte s3, q1, q2, q3, u16 q4 */
    Bytes args;
    Be32(args, 0x1001);
    Be32(args, 0x2002);
    args.push_back(0x03);
    Be32(args, 0x0A0B0C0D);
    Be32(args, 0x11121314);
    Be32(args, 0x21222324);
    args.push_back(0x31);
    args.push_back(0x32);
    Request(Command(0x61, {}, args));
    const zevtest::Reply ask = TakeOne(IVRA_MODULE_PERFORMANCE);
    EXPECT_EQ(IVRA_MSG_PERF_GET_RECORDS, ask.type);
    const Bytes wantAsk = {0x01, 0x10, 0x02, 0x20, 0x03, 0x0D, 0x0C, 0x0B, 0x0A, 0x14, 0x13,
                           0x12, 0x11, 0x24, 0x23, 0x22, 0x21, 0x32, 0x31};
    EXPECT_EQ(std::string(wantAsk.begin(), wantAsk.end()), ask.payload);
    /* {u8; s1; s2; s3; n 2; t; {time, 2, 22 11}; {time, 9, runs past the answer}} */
    const Bytes answer = {0x00, 0x01, 0x10, 0x02, 0x20, 0x03, 0x02, 0x00, 0x78, 0x56, 0x34, 0x12,
                          0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x22, 0x11,
                          0x08, 0x07, 0x06, 0x05, 0x09, 0x00, 0xAA};
    // The answer announces two records. The second claims 9 value bytes but just one is left, so
    // it must be dropped without reading past the end of the message.
    Answer(IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_GET_RECORDS, ask.seq, answer);
    Bytes want = ReplyHead(0x61, 0);
    Be32(want, 0x1001);
    Be32(want, 0x2002);
    want.push_back(0x03);
    want.push_back(0x00);
    // The count stays 2, as announced by the answer, although a single record follows it in the
    // reply.
    want.push_back(0x02);
    Be32(want, 0x12345678);
    Be32(want, 0x01020304);
    want.push_back(0x00);
    want.push_back(0x02);
    // The value came as 22 11 and leaves as 11 22, after its time and its length, both with the
    // high byte first.
    want.push_back(0x11);
    want.push_back(0x22);
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(want, m_sent[0].data);
}

// A frame is either answered, refused with status 1 or ignored. Ignoring means that no frame at
// all is sent, which the empty reply lists stand for; a wrong head must not be answered, since
// there is nothing reliable to echo.
TEST_F(AteAppTest, ProtocolRulesAndRefusedDates)
{
    const struct {
        const char *pszName;
        Bytes request;
        // An empty list means silence, which is a different result from one empty frame.
        std::vector<Bytes> replies;
    } kCases[] = {
        {"no row: status 1, head echoed", {0xC9, 0xF9, 0xAB, 0xCD, 0x18, 0x00, 0x00, 0x00, 0x77},
         {{0xC9, 0xF9, 0xAB, 0xCD, 0x01, 0x18, 0x00, 0x00, 0x00, 0x77}}},
        {"link check", {0xC9, 0xD4, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}, {{0x01, 0x02, 0x03, 0x04, 0x00}}},
        {"0x17 in byte 4 is ignored", {0xC9, 0xF9, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x77}, {}},
        {"another command byte is ignored", {0xC9, 0xF8, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x77}, {}},
        {"a head cut short is ignored", {0xC9, 0xF9, 0x00, 0x00, 0x18, 0x00, 0x00}, {}},
        {"an empty frame is ignored", {}, {}},
        {"month 13 refused, the clock not asked", Command(0x25, {2031, 13, 1, 0, 0, 0}), {ReplyHead(0x25, 1)}},
        {"1969 refused", Command(0x25, {1969, 12, 31, 23, 59, 59}), {ReplyHead(0x25, 1)}},
        {"EEPROM read of 129", Command(0x40, {0xCB02, 0, 129}), {ReplyHead(0x40, 1)}},
    };
    for (const auto &c : kCases) {
        m_sent.clear();
        Request(c.request);
        // The captured frames are reduced to their data, so that number, order and content can be
        // compared in one step.
        std::vector<Bytes> got;
        for (const Sent &s : m_sent) {
            got.push_back(s.data);
        }
        EXPECT_EQ(c.replies, got) << c.pszName;
        // Refused dates must be stopped before a message goes out. The queue is checked for the
        // other rows too, and is empty there in any case.
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_TIME, 0).empty()) << c.pszName;
    }
    /* a valid date: local time, seconds since 1970 */
    Request(Command(0x25, {2001, 9, 9, 1, 46, 40}));
    const zevtest::Reply set = TakeOne(IVRA_MODULE_TIME);
    EXPECT_EQ(IVRA_MSG_TIME_SET, set.type);
    EXPECT_EQ(std::string("\0\x00\xCA\x9A\x3B", 5), set.payload) << "1000000000 s, local";
}

/* A command's message and the reply its answer completes. */
struct RoundTrip {
    const char *pszName;
    Bytes request;
    // The module whose queue must receive the message; the answer is then given in its name.
    u16 u16Dst;
    u16 u16Type;
    Bytes payload;      /* of the message the command posts */
    // Low byte first, as the modules send it; the reply below has the same values with the high
    // byte first.
    Bytes answer;       /* the answer's payload */
    Bytes reply;
};

// Appends each word with its high byte first. The head is taken by value, so a ReplyHead can be
// passed in directly and the extended copy returned.
Bytes With(Bytes head, const std::vector<u32> &words)
{
    for (u32 w : words) {
        Be32(head, w);
    }
    return head;
}

// One loop serves the commands that need a single question and a single answer. A new command of
// this kind needs only a row; commands with two questions or several frames have their own tests.
TEST_F(AteAppTest, CommandsPostTheirMessageAndReplyFromTheAnswer)
{
    Bytes history(7, 0);               /* {u8; u16 n 1; u32} then one 24-byte record */
    // The record count, a 16-bit word at offset 1 behind the leading byte.
    history[1] = 1;
    Bytes record(24, 0);
    record[4] = 0x34; record[5] = 0x12;           /* identity words */
    record[6] = 0x78; record[7] = 0x56;
    // Two times with different bytes throughout, 0x01020304 and 0x05060708, so that swapped fields
    // or a wrong byte order cannot go unnoticed.
    record[8] = 0x04; record[9] = 0x03; record[10] = 0x02; record[11] = 0x01;
    record[12] = 0x08; record[13] = 0x07; record[14] = 0x06; record[15] = 0x05;
    // The word is 0x8000, and 0x8000 >> 14 = 2, the level expected as the fourth value of the
    // reply.
    record[20] = 0x00; record[21] = 0x80;         /* level 2 in bits 14-15 */
    history.insert(history.end(), record.begin(), record.end());
    // Some rows pin down a conversion. Alarm counts are added up, 1 + 2 + 3 + 4 = 10. An enable
    // argument of 9 is posted as 1, while a value of 255 read back is passed on unchanged. The
    // link arguments 7, 8, 9 are posted as 9, 7, 8. A refused port command still echoes the port
    // after status 1.
    const RoundTrip kCases[] = {
        {"alarm count (key 0): history counts summed", Command(0x04, {0}), IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS,
         {1}, {1, 1, 0, 2, 0, 3, 0, 4, 0}, With(ReplyHead(0x04, 0), {0, 10})},
        {"alarm count with the filter echoed 0", Command(0x04, {0}), IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS,
         {1}, {0, 1, 0, 2, 0, 3, 0, 4, 0}, With(ReplyHead(0x04, 1), {0})},
        {"one history alarm by key", Command(0x04, {0x0A0B0C0D}), IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY,
         {0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 2}, history,
         With(ReplyHead(0x04, 0), {0x0A0B0C0D, 0x1234, 0x5678, 2, 0x01020304, 0x05060708})},
        {"no history alarm of that key", Command(0x04, {5}), IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY,
         {0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 2}, {0, 0, 0, 0, 0, 0, 0}, With(ReplyHead(0x04, 1), {5})},
        {"set alarm parameters", Command(0x05, {0x8002, 0x3001, 1, 2, 3, 4}), IVRA_MODULE_EQUIP_MANAGER,
         IVRA_MSG_EQ_SET_ALARM_PARAM, {0x02, 0x80, 1, 0, 0x01, 0x30, 1, 0, 2, 0, 3, 0, 4, 0},
         {0, 0, 0x02, 0x80, 1, 0, 0x01, 0x30, 0, 0}, ReplyHead(0x05, 0)},
        {"alarm parameters", Command(0x06, {0x8002, 0x3001}), IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_PARAM,
         {0x02, 0x80, 1, 0, 0x01, 0x30}, {0x02, 0x80, 1, 0, 0x01, 0x30, 5, 0, 6, 0, 7, 0, 8, 0},
         With(ReplyHead(0x06, 0), {0x8002, 0x3001, 5, 6, 7, 8})},
        {"alarm enable set", Command(0x10, {0x1003, 0x3001, 9}), IVRA_MODULE_EQUIP_MANAGER,
         IVRA_MSG_EQ_SET_ALARM_ENABLE, {1, 0, 0x03, 0x10, 0x01, 0x30, 1}, {0, 0, 1, 0, 0x03, 0x10, 0, 0},
         ReplyHead(0x10, 0)},
        {"alarm enable refused", Command(0x10, {0x1003, 0x3001, 0}), IVRA_MODULE_EQUIP_MANAGER,
         IVRA_MSG_EQ_SET_ALARM_ENABLE, {1, 0, 0x03, 0x10, 0x01, 0x30, 0}, {0, 0, 1, 0, 0x03, 0x10, 7, 0},
         ReplyHead(0x10, 1)},
        {"alarm enable", Command(0x20, {0x1003, 0x3001}), IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_ENABLE,
         {1, 0, 0x03, 0x10, 0x01, 0x30}, {1, 0, 0x03, 0x10, 0x01, 0x30, 255},
         With(ReplyHead(0x20, 0), {0x1003, 0x3001, 255})},
        {"delete the history", Command(0x0E, {0}), IVRA_MODULE_ALARM, IVRA_MSG_ALM_DELETE_HISTORY, {1}, {0, 0},
         With(ReplyHead(0x0E, 0), {0})},
        {"port mode", Command(0x51, {0xCC01, 2}), IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_SET_COM_MODE,
         {0x01, 0xCC, 2, 0}, {0, 0, 0x01, 0xCC}, With(ReplyHead(0x51, 0), {0xCC01})},
        {"port protocol refused", Command(0x52, {0xCC01, 3}), IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_SET_PROTOCOL,
         {0x01, 0xCC, 3, 0, 1, 0}, {4, 0, 0x01, 0xCC}, With(ReplyHead(0x52, 1), {0xCC01})},
        {"link of the YDN port task", Command(0x53, {IVRA_MODULE_PORT_YDN1}), IVRA_MODULE_PORT_YDN1,
         IVRA_MSG_PORT_GET_INFO, {25, 0}, {25, 0, 0, 0, 3, 0, 1, 0}, With(ReplyHead(0x53, 0), {3, 1})},
        {"link set", Command(0x54, {IVRA_MODULE_PORT_YDN1, 7, 8, 9}), IVRA_MODULE_PORT_YDN1, IVRA_MSG_PORT_SET_LINK,
         {9, 0, 7, 0, 8, 0}, {25, 0, 0, 0}, ReplyHead(0x54, 0)},
        {"performance count", Command(0x60, {}, {0, 0, 0, 1, 0, 0, 0, 2, 3, 0, 0, 0, 4, 0, 0, 0, 5}),
         IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_QUERY_RANGE, {1, 0, 2, 0, 3, 4, 0, 0, 0, 5, 0, 0, 0},
         {1, 0, 2, 0, 3, 0x44, 0x33, 0x22, 0x11},
         [] {
             // The reply has a single byte between its 32-bit words, which With alone cannot
             // produce, so the row builds it in place.
             Bytes b = With(ReplyHead(0x60, 0), {1, 2});
             b.push_back(3);
             Be32(b, 0x11223344);
             return b;
         }()},
    };
    for (const RoundTrip &c : kCases) {
        m_sent.clear();
        // A message left by a row that failed would otherwise be counted against the next one.
        Drain();
        Request(c.request);
        const zevtest::Reply ask = TakeOne(c.u16Dst);
        EXPECT_EQ(c.u16Type, ask.type) << c.pszName;
        EXPECT_EQ(IVRA_MODULE_ATE, ask.src) << c.pszName;
        EXPECT_EQ(std::string(c.payload.begin(), c.payload.end()), ask.payload) << c.pszName;
        // The command must not be confirmed when it is merely posted; the outcome is known only
        // with the answer.
        EXPECT_TRUE(m_sent.empty()) << c.pszName << ": nothing before the answer";
        // Type and sequence are copied from the message just taken, which is what makes this
        // answer the one the pending command waits for.
        Answer(c.u16Dst, ask.type, ask.seq, c.answer);
        ASSERT_EQ(1u, m_sent.size()) << c.pszName;
        EXPECT_EQ(c.reply, m_sent[0].data) << c.pszName;
    }
}

// Port queries use their command code as the sequence, because both send the same message type and
// the answers must be told apart by it. The test then shows that ordinary numbering goes on from
// there, and that an equipment change passes through without disturbing a pending command.
TEST_F(AteAppTest, SequenceOfPortQueriesAndEquipmentChanges)
{
    /* 0x50 and 0x53 take the sequences 0x50 and 0x53; a 0x617 of another sequence is no answer */
    Request(Command(0x50));
    const zevtest::Reply ports = TakeOne(IVRA_MODULE_PORT_MANAGER);
    EXPECT_EQ(0x50, ports.seq);
    EXPECT_EQ(std::string(4, '\0'), ports.payload);
    // Code 0 stands for an answer that belongs to no command, so the dispatch that follows has
    // nothing to complete.
    EXPECT_EQ(0u, AteApp_AnswerCode(IVRA_MSG_PORT_GET_INFO, 0x51));
    Answer(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_GET_INFO, 0x51, {0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(m_sent.empty());
    /* two ports; flag bytes skipped, no port-code table: code 0 */
    Answer(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_GET_INFO, 0x50,
           {0, 0, 0, 0, 2, 0, 0x01, 0xCC, 1, 0, 0xEE, 3, 0, 0x02, 0xCC, 0, 0, 0xEE, 0xFF, 0xFF});
    ASSERT_EQ(1u, m_sent.size());
    // Seven bytes per port become four words: 01 CC, 01 00, a skipped EE and 03 00 give 0xCC01, 1
    // and 3, and the port code follows as 0. The second port shows that 0xFFFF is widened with
    // zeros.
    EXPECT_EQ(With(ReplyHead(0x50, 0), {2, 0xCC01, 1, 3, 0, 0xCC02, 0, 0xFFFF, 0}), m_sent[0].data);
    /* eleven ports: status 1, length 10 */
    m_sent.clear();
    Request(Command(0x50));
    (void)TakeOne(IVRA_MODULE_PORT_MANAGER);
    // Four leading bytes, the count 11 and 11 entries of seven bytes, 83 bytes in all. The answer
    // is complete, so the refusal comes from the count and not from a short message.
    Bytes eleven = {0, 0, 0, 0, 11, 0};
    eleven.resize(6 + 11 * 7, 0);
    Answer(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_GET_INFO, 0x50, eleven);
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(ReplyHead(0x50, 1), m_sent[0].data);
    /* the next message continues from 0x50 */
    Request(Command(0x07));
    // The number equals the one the port query used. That is harmless, since the type of the
    // answer is compared as well.
    EXPECT_EQ(0x50, TakeOne(IVRA_MODULE_EQUIP_MANAGER).seq);
    /* equipment that comes: pushed at once, whatever is pending, to the tester connected */
    m_sent.clear();
    // Sequence 0 belongs to no request, and the type list asked for just before is still pending.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, {1, 0, 0x50, 0x80, 80, 0});
    ASSERT_EQ(1u, m_sent.size());
    // With no request to echo, the two bytes are FF FF. The four words after it make 22 bytes, the
    // form by which Tester::IsEquipChange recognises a notice and skips it.
    Bytes notice = {0xC9, 0xF9, 0xFF, 0xFF, 0x00, 0x18};
    EXPECT_EQ(With(notice, {0x0F, 1, 0x8050, 80}), m_sent[0].data);
    // No tester asked for this, so the notice is not tied to the connection of a request.
    EXPECT_EQ(static_cast<u32>(ATE_NET_ANY_CONN), m_sent[0].u32Conn);
    /* the pending type list still completes */
    m_sent.clear();
    // Had the notice cleared the pending command or used up its sequence, this answer would be
    // dropped.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_LIST, 0x50, {1, 0, 0x01, 0x80, 0, 0});
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(With(ReplyHead(0x07, 0), {1, 0x8001}), m_sent[0].data);
}

/* A registry record of the system type: the system-type setting with three values, and a float setting. */
const char *const kTypeTexts[27] = {"Alpha", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    "Beta",  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    "Gamma", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Texts take nine slots each, of which the first is filled here. The same step explains why the
// three names above sit at 0, 9 and 18.
const char *const kVolts[9] = {"V", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const u32 kTypeMin = 0;
const u32 kTypeMax = 2;
const float kVoltMin = 40.0f;
const float kVoltMax = 60.0f;
// Ties each text's index to a setting value: the text at index 9 belongs to value 1, the one at 18
// to value 2. The numbers must follow the slots of kTypeTexts.
const char *const kTypeMap = "[ID0=0]/[ID9=1]/[ID18=2]";
// The rows are filled by position, so their order has to follow the structure. The flags of the
// second row, 0x105, have a bit above the low eight on purpose, so that the test can see it cut
// off.
const CfgSettingItem kSettings[] = {
    {0x2181, CFG_BITS(0x01, CFG_TYPE_ENUM), 0, nullptr, nullptr, nullptr, nullptr, &kTypeMap, &kTypeMin, &kTypeMax, nullptr,
     nullptr, nullptr},
    {0x2001, CFG_BITS(0x105, CFG_TYPE_FLOAT), 2, nullptr, nullptr, kVolts, nullptr, nullptr, &kVoltMin, &kVoltMax,
     nullptr, nullptr, nullptr},
};
// The 2 has to match the number of rows in kSettings. The record and what it points to are at file
// scope, so the pointers stay valid while it is registered.
const CfgTypeRecord kGroup = {0x8001, 9, nullptr, kTypeTexts, 0, nullptr, 2, kSettings};

// Adds registered settings to the command fixture. A signal query needs two answers in turn, first
// the equipment list to find the equipment's type, then the value; the descriptor in the reply
// comes from the registered record.
class AteSignalTest : public AteAppTest {
protected:
    void SetUp() override
    {
        AteAppTest::SetUp();
        // The registry is one object for the whole process. It is emptied before registering and
        // again after the test, so that tests of the other fixture do not find these settings.
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, CIvraCfgModule::GetInstance()->RegisterItem(&kGroup));
    }
    void TearDown() override
    {
        CIvraCfgModule::GetInstance()->ResetForTest();
        AteAppTest::TearDown();
    }
    /* 0x02 through its two answers: the equipment list (system equipment 1, rectifiers 3 and 4)
     * and the value the equipment manager gives. */
    void Query(const std::vector<u32> &args, const Bytes &value)
    {
        Request(Command(0x02, args));
        const zevtest::Reply list = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(IVRA_MSG_EQ_GET_EQUIP_LIST, list.type);
        // The system equipment is in the second group, behind the two rectifiers, so the search
        // has to step over a group of a different length to reach it.
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, list.seq,
               {3, 0, 2, 0, 0x02, 0x80, 2, 0, 3, 0, 4, 0, 0x01, 0x80, 1, 0, 1, 0});
        const zevtest::Reply query = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(IVRA_MSG_EQ_QUERY_SIG, query.type);
        const u16 u16Sig = static_cast<u16>(args.at(1));
        // The expected message has equipment 1 written in, so the first argument of Query must be
        // 1. The signal's two bytes are taken from the second argument.
        EXPECT_EQ(std::string({1, 0, 1, 0, static_cast<char>(u16Sig), static_cast<char>(u16Sig >> 8)}), query.payload);
        // The answer carries the value's size in one byte followed by a zero, so a value passed to
        // Query must be shorter than 256 bytes.
        Bytes answer = {0, 0, 1, 0, 1, 0, static_cast<u8>(u16Sig), static_cast<u8>(u16Sig >> 8),
                        static_cast<u8>(value.size()), 0};
        answer.insert(answer.end(), value.begin(), value.end());
        Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, query.seq, answer);
    }
};

TEST_F(AteSignalTest, DescriptorAndValue)
{
    Query({1, 0x2001}, {0x00, 0x00, 0x40, 0x42});   /* 48.0f as the equipment keeps it */
    /* the kind: the low 8 of the descriptor's 11 flag bits */
    Bytes want = With(ReplyHead(0x02, 0), {1, 0x2001, CFG_TYPE_FLOAT, 0, 0x42200000, 0x42700000, 1, 2, 0x05});
    // The value follows in the byte order the equipment gave it, unlike the limits before it,
    // which have their high byte first.
    want.insert(want.end(), {0x00, 0x00, 0x40, 0x42});
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(want, m_sent[0].data);
}

// With an index as third argument the reply ends with the number of texts and the one chosen, one
// character per word. The last row asks for index 3 of 3 texts and gets a zero in place of a name.
TEST_F(AteSignalTest, SystemTypeTextByIndex)
{
    const struct {
        u32 u32Index;
        Bytes tail;   /* from byte 46 */
    } kCases[] = {
        {2, With({}, {3, 'G', 'a', 'm', 'm', 'a'})},
        {0, With({}, {3, 'A', 'l', 'p', 'h', 'a'})},
        {3, With({}, {3, 0})},
    };
    for (const auto &c : kCases) {
        m_sent.clear();
        // The present value 1 is given but must not show in the reply, where the text takes its
        // place.
        Query({1, 0x2181, c.u32Index}, {1, 0, 0, 0});
        Bytes want = With(ReplyHead(0x02, 0), {1, 0x2181, CFG_TYPE_ENUM, 0, 0, 2, 0, 0, 1});
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        ASSERT_EQ(1u, m_sent.size()) << c.u32Index;
        EXPECT_EQ(want, m_sent[0].data) << c.u32Index;
        // Both names asked for have five letters: 46 bytes, a count and five words make 70. Past
        // the end it is 46 + 4 + 4 = 54. A name of another length in the table above would need
        // another number here.
        EXPECT_EQ(c.u32Index < 3 ? 70u : 54u, m_sent[0].data.size()) << c.u32Index;
    }
}

// Both failures answer with status 1 and the two ids, but at different points: the first stops
// after the equipment list, the second only after the value was asked for.
TEST_F(AteSignalTest, EquipmentNotListedOrQueryRefused)
{
    Request(Command(0x02, {0x1009, 0x1001}));
    const zevtest::Reply list = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    // One group with the system equipment alone, so 0x1009 cannot be found.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, list.seq, {1, 0, 1, 0, 0x01, 0x80, 1, 0, 1, 0});
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(With(ReplyHead(0x02, 1), {0x1009, 0x1001}), m_sent[0].data);
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty()) << "no value asked";
    /* the equipment manager refuses the query: status 1, the ids echoed */
    m_sent.clear();
    Request(Command(0x02, {1, 0x1001}));
    const zevtest::Reply again = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, again.seq, {1, 0, 1, 0, 0x01, 0x80, 1, 0, 1, 0});
    const zevtest::Reply query = TakeOne(IVRA_MODULE_EQUIP_MANAGER);
    // The answer is just the result word 1, with no entry behind it. The reply has to be built
    // from the ids kept from the request.
    Answer(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, query.seq, {1, 0});
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(With(ReplyHead(0x02, 1), {1, 0x1001}), Bytes(m_sent[0].data.begin(), m_sent[0].data.end()));
}

/* ---- the connection ---- */

u32 g_u32FakeMs = 0;
// The connection takes its clock as a plain function, so the time lives in a global. It stands
// still until a test moves it, which makes the 2 s limit exact and independent of the machine's
// speed.
u32 FakeClock() { return g_u32FakeMs; }

// Tests the real sockets with the tester of ate_tester.h as the peer. Nothing runs in the
// background: the connection accepts, reads and closes only while a test calls RecvFrame, so each
// step has to be polled for.
class AteNetTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        std::string why;
        // The sockets must be made after this, because a socket belongs to the network namespace
        // it was created in. Port 4006 is then free even if other tests or a unit use it on the
        // same machine.
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
        g_u32FakeMs = 0;
        // Set before the first poll, so that no time is ever taken from another clock.
        m_conn.SetClock(FakeClock);
        ASSERT_EQ(0u, m_conn.Open());
        m_conn.RecvFrame(&m_frame);   /* the first poll opens the listening socket */
        ASSERT_GE(m_conn.ListenFd(), 0);
    }
    void TearDown() override
    {
        // The sockets go before the base fixture takes its surroundings down.
        m_conn.CloseAll();
        zevtest::BoardTest::TearDown();
    }
    /* Polls until a frame comes or the limit passes. */
    bool PollFrame(int iLimitMs = 10000)
    {
        return zevtest::Eventually([this]() { return m_conn.RecvFrame(&m_frame) == 1; }, iLimitMs);
    }
    bool PollUntilAccepted()
    {
        // Accepting happens inside RecvFrame, whose result is dropped here. The tests therefore
        // call this before the tester sends, so that no frame is lost in the loop.
        return zevtest::Eventually([this]() {
            (void)m_conn.RecvFrame(&m_frame);
            return m_conn.ClientFd() >= 0;
        });
    }
    CAteNetConn m_conn;
    AteFrame m_frame{};
};

// The fifth data byte tells the testers apart: 1 for the first, 2 for the second. The second one's
// frame is on its way before the first sends, so serving by arrival would return it too early.
TEST_F(AteNetTest, ASecondTesterIsServedOnlyAfterTheFirstCloses)
{
    atetest::Tester first(atetest::Tester::ConnectFd());
    ASSERT_TRUE(first.Connected());
    ASSERT_TRUE(PollUntilAccepted());
    const u32 u32First = m_conn.ConnId();
    atetest::Tester second(atetest::Tester::ConnectFd());
    ASSERT_TRUE(second.Connected()) << "waits in the backlog";
    ASSERT_TRUE(second.Send({0xC9, 0xD4, 0, 0, 2, 2, 2, 2}));
    // Twenty polls with the second frame already sent: none may return it, and the connection
    // number must not change.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(0u, m_conn.RecvFrame(&m_frame));
    }
    EXPECT_EQ(u32First, m_conn.ConnId());
    ASSERT_TRUE(first.Send({0xC9, 0xD4, 0, 0, 1, 1, 1, 1}));
    ASSERT_TRUE(PollFrame());
    EXPECT_EQ(1, m_frame.au8Data[4]);
    first.Close();
    // These polls cover several steps: noticing the close, accepting the waiting tester and
    // reading the frame it sent long before.
    ASSERT_TRUE(PollFrame());
    EXPECT_EQ(2, m_frame.au8Data[4]) << "the second tester's frame";
    EXPECT_NE(u32First, m_conn.ConnId());
}

// A poll that takes in bytes but leaves the frame incomplete counts as one failed transfer. The
// length word makes 1, and ten single bytes bring it to 11. Only 10 of the 40 announced bytes are
// sent, so the frame never completes and resets the count. The clock stays at 0, so the close
// cannot come from the stall limit.
TEST_F(AteNetTest, TheEleventhFailedTransferCloses)
{
    atetest::Tester tester(atetest::Tester::ConnectFd());
    ASSERT_TRUE(tester.Connected());
    ASSERT_TRUE(PollUntilAccepted());
    /* a 40-byte frame dribbled a byte a poll: each poll leaves it incomplete */
    ASSERT_TRUE(tester.SendRaw({0x00, 0x28}));
    ASSERT_TRUE(zevtest::Eventually([this]() {
        (void)m_conn.RecvFrame(&m_frame);
        return m_conn.Errors() == 1;
    }));
    for (int n = 2; n <= 11; ++n) {
        ASSERT_TRUE(tester.SendRaw({0x55}));
        // Waiting for the count after each byte keeps them apart; sent together, several bytes
        // could be read in one poll and count once.
        const bool bCounted = zevtest::Eventually([this, n]() {
            (void)m_conn.RecvFrame(&m_frame);
            // At the eleventh transfer the connection is closed, so the loop also ends on that and
            // does not depend on what the counter shows afterwards.
            return m_conn.Errors() == n || m_conn.ClientFd() < 0;
        });
        ASSERT_TRUE(bCounted) << n;
        if (n <= 10) {
            EXPECT_GE(m_conn.ClientFd(), 0) << "still served after " << n;
        } else {
            EXPECT_LT(m_conn.ClientFd(), 0) << "closed at the eleventh";
        }
    }
    EXPECT_TRUE(tester.ClosedByPeer());
}

// A reply can be ready after its tester has left and another has been accepted. SendFrame compares
// the connection number it is given with the present one, so the new tester does not get an answer
// it never asked for.
TEST_F(AteNetTest, AReplyForATesterThatHasGoneIsDropped)
{
    atetest::Tester first(atetest::Tester::ConnectFd());
    ASSERT_TRUE(PollUntilAccepted());
    const u32 u32First = m_conn.ConnId();
    first.Close();
    atetest::Tester second(atetest::Tester::ConnectFd());
    ASSERT_TRUE(second.Connected());
    ASSERT_TRUE(zevtest::Eventually([&]() {
        (void)m_conn.RecvFrame(&m_frame);
        // The number 0 is passed over as well, so that the loop ends with the second tester
        // connected and not in the gap between the two.
        return m_conn.ConnId() != 0 && m_conn.ConnId() != u32First;
    }));
    const AteFrame stReply = FrameOf(ReplyHead(0x26, 0));
    // Returns 0 and writes nothing, which the quiet 200 ms on the second tester's side confirm.
    EXPECT_EQ(0u, m_conn.SendFrame(&stReply, u32First));
    EXPECT_TRUE(second.Quiet(200));
    // The same frame with the present number goes through, so the number alone made the
    // difference.
    EXPECT_EQ(1u, m_conn.SendFrame(&stReply, m_conn.ConnId()));
    EXPECT_EQ(ReplyHead(0x26, 0), second.Receive());
}

// The clock is moved in two stages: small steps that stay inside the limit, then exactly up to it
// and one millisecond beyond.
TEST_F(AteNetTest, SegmentsAreJoinedAndAFrameLeftIncompleteCloses)
{
    atetest::Tester tester(atetest::Tester::ConnectFd());
    ASSERT_TRUE(PollUntilAccepted());
    // Two length bytes and eight data bytes, cut into 3, 4 and 3. The first cut falls behind the
    // first data byte, the second inside the data.
    const Bytes wire = atetest::Wire({0xC9, 0xD4, 0, 0, 9, 8, 7, 6});
    const std::vector<Bytes> segments = {Bytes(wire.begin(), wire.begin() + 3), Bytes(wire.begin() + 3, wire.begin() + 7),
                                         Bytes(wire.begin() + 7, wire.end())};
    for (size_t i = 0; i < segments.size(); ++i) {
        g_u32FakeMs = static_cast<u32>(150 * i);
        ASSERT_TRUE(tester.SendRaw(segments[i]));
        // The last segment is not polled for here, because that poll would return the frame;
        // PollFrame below has to receive it.
        if (i + 1 < segments.size()) {
            ASSERT_TRUE(zevtest::Eventually([&]() {
                (void)m_conn.RecvFrame(&m_frame);
                return m_conn.Errors() == static_cast<int>(i + 1);
            }));
        }
    }
    ASSERT_TRUE(PollFrame());
    EXPECT_EQ(Bytes({0xC9, 0xD4, 0, 0, 9, 8, 7, 6}), DataOf(m_frame));
    // A completed frame clears the two failed transfers counted for the first segments, so a slow
    // but working tester does not add them up to the limit of eleven.
    EXPECT_EQ(0, m_conn.Errors());
    /* three bytes of a frame, then nothing: closed once 2 s have passed */
    g_u32FakeMs = 10000;
    ASSERT_TRUE(tester.SendRaw({0x00, 0x08, 0xC9}));
    ASSERT_TRUE(zevtest::Eventually([this]() {
        (void)m_conn.RecvFrame(&m_frame);
        // The bytes have to be read while the clock shows 10000, because the limit is measured
        // from then. Moving the clock earlier would shift the start.
        return m_conn.Errors() == 1;
    }));
    g_u32FakeMs = 12000;
    // Exactly 2000 ms have passed, which is still allowed. Even if each of the five polls counted
    // as a failure, the total would be 6, so the close below comes from the time.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(0u, m_conn.RecvFrame(&m_frame));
    }
    EXPECT_GE(m_conn.ClientFd(), 0) << "2 s, not more";
    g_u32FakeMs = 12001;
    EXPECT_EQ(0u, m_conn.RecvFrame(&m_frame));
    EXPECT_LT(m_conn.ClientFd(), 0);
    EXPECT_TRUE(tester.ClosedByPeer());
}

// Zero bytes follow the bad length word on purpose. Read as length words they would give empty
// frames, since a length of 0 is a valid frame.
TEST_F(AteNetTest, ALengthAbove5000Closes)
{
    atetest::Tester tester(atetest::Tester::ConnectFd());
    ASSERT_TRUE(PollUntilAccepted());
    Bytes wire = {0x13, 0x89};
    wire.resize(2 + 64, 0x00);   /* the start of its bytes, which must not be read as frames */
    ASSERT_TRUE(tester.SendRaw(wire));
    ASSERT_TRUE(zevtest::Eventually([this]() {
        // Checked in each poll of the loop and not just at the end, so a frame made from the
        // leftover bytes is noticed even if the connection closes afterwards.
        EXPECT_EQ(0u, m_conn.RecvFrame(&m_frame));
        return m_conn.ClientFd() < 0;
    }));
    EXPECT_TRUE(tester.ClosedByPeer());
}

}  // namespace
