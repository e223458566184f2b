/*
 * The web bridge in process: the test is web_server. It reads and writes the
 * two queues with its own encoder of the queue format, drives the bridge's
 * poll tick and relay directly, and stands in for the modules with an idle
 * task that owns module 21 and module 1.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "eventually.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_web.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

// Runs during static initialisation, so the variable is in the environment before main starts a
// test. The third argument makes it replace a value the caller had set.
const bool g_bScale = (setenv("ZEV_TIME_SCALE", "10", 1) == 0);
/* queues in an IPC namespace of this process's own, where the machine allows it */
const bool g_bOwnIpc = (unshare(CLONE_NEWIPC) == 0);

// SetUp writes its script to the path named here, and the restart case looks for this whole text
// in the log, both spaces and the ampersand included, so the three have to change together.
const char kServerCmd[] = BRD_BANK0_ROOT "web_server  &";

// Low byte first, and bits above 16 are dropped: Le16(2000) gives D0 07. The braces build the
// string from two characters, so zero bytes are kept.
std::string Le16(u32 v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(u32 v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// The reserved word comes last in the parameters but goes before the length in the text. The
// length is written as given and not checked against a payload, which lets the broken-message
// cases declare a false one.
std::string Head(u16 src, u16 dst, u16 type, u16 seq, u16 len, u16 reserved = 0)
{
    return Le16(src) + Le16(dst) + Le16(type) + Le16(seq) + Le16(reserved) + Le16(len);
}

std::string Pattern(size_t n)
{
    // The bytes repeat after 256 positions, and 4076 is not a multiple of 256, so data from the
    // wrong fragment shows up. Fragment 1 starts with 3; fragment 2 starts at offset 4076, where
    // (4076 * 7 + 3) & 0xFF is 119.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    return s;
}

/* The queue texts of a message as web_server writes them: short up to 4076
 * payload bytes, else fragments of 4076 bytes numbered 1, 2, ... and 0xFFFF. */
std::vector<std::string> Texts(const std::string &head, const std::string &payload)
{
    // An empty payload also takes this branch and gives a text of just the 20 head bytes.
    if (payload.size() <= 4076) {
        return {head + Le32(0x55555555) + Le32(0x55555555) + payload};
    }
    std::vector<std::string> out;
    u16 number = 1;
    // The fragment that reaches the end of the payload is marked 0xFFFF in place of its number,
    // even when it is full. 8152 bytes give 1 and 0xFFFF with 4076 bytes apiece, with no empty
    // fragment after them; 4077 bytes give 4076 and 1.
    for (size_t at = 0; at < payload.size(); at += 4076, ++number) {
        const size_t n = std::min<size_t>(4076, payload.size() - at);
        const bool last = at + n == payload.size();
        out.push_back(head + Le32(0xAAAAAAAA) + Le16(last ? 0xFFFF : number) + Le16(static_cast<u32>(n)) +
                      payload.substr(at, n));
    }
    return out;
}

// The layout msgsnd and msgrcv require: a long kind, then the text. The text is larger than the
// 4096 bytes the bridge accepts, so that a case can send one that is too long.
struct QText {
    long mtype;
    char text[8192];
};

// The text must fit QText's 8192 bytes. By default a full queue gives false at once and does not
// hang the test; wait is for a writer thread whose texts may outgrow the queue while the bridge
// reads.
bool Put(int queue, long mtype, const std::string &text, bool wait = false)
{
    QText m{};
    m.mtype = mtype;
    memcpy(m.text, text.data(), text.size());
    // The size passed counts the text alone, without the kind in front of it.
    return msgsnd(queue, &m, text.size(), wait ? 0 : IPC_NOWAIT) == 0;
}

/* Every text waiting on a queue under a kind (0: any), with its kind. */
std::vector<std::pair<long, std::string>> TakeAll(int queue, long mtype = 0)
{
    std::vector<std::pair<long, std::string>> out;
    QText m{};
    for (;;) {
        // Kind 0 takes the oldest message whatever its kind, a positive kind the oldest of that
        // kind. IPC_NOWAIT turns an empty queue into -1, which ends the loop; another error ends
        // it the same way, so a removed queue reads as empty.
        ssize_t n = msgrcv(queue, &m, sizeof(m.text), mtype, IPC_NOWAIT);
        if (n < 0) {
            return out;
        }
        out.emplace_back(m.mtype, std::string(m.text, static_cast<size_t>(n)));
    }
}

u32 PeerTaskId()
{
    // The task is created on the first call and shared by the later cases in this process. The
    // check is an EXPECT because a function that returns a value cannot use ASSERT.
    static const u32 s_u32Peer = [] {
        u32 u32Id = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        EXPECT_EQ(0u, QTA_TaskCreate("peer", &u32Id, zevtest::IdleTask, 20, 4096, 0, au32Args));
        return u32Id;
    }();
    return s_u32Peer;
}

// Signal 0 only tests whether the process exists. The pid > 0 guard matters because kill(0, 0)
// addresses the caller's own process group and would make "no server" look alive. An ended child
// that has not been reaped still counts as alive, so a false answer for a server also shows that
// it was reaped.
bool Alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

// Gives each case freshly opened queues and a sleeping web_server script, and leaves the ticks to
// the case: nothing is relayed or polled until it calls RelayToWeb or PollTick. A case therefore
// knows exactly how many ticks have passed.
class WebFrameTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, PeerTaskId(), 0x1, 64));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, PeerTaskId(), 0x1, 64));
        // The bridge is a singleton, so what one case sets on it can reach the next. Cases compare
        // running totals with a value taken before, or put their changes back at the end.
        m_pWeb = IvraGetWebInstance();
        ASSERT_NE(nullptr, m_pWeb);
        /* web_server is a sleeper here: the test itself speaks on the queues */
        zevtest::WriteBoardFile(BRD_BANK0_ROOT "web_server", "#!/bin/sh\nexec sleep 600\n");
        // The file is run as a program, so it needs the execute bits.
        chmod(zevtest::HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755);
        IVRA_WebSetServerCmd(kServerCmd);
        m_pWeb->OpenQueues();
        m_iR = m_pWeb->SendQueueId();
        m_iP = m_pWeb->RecvQueueId();
        ASSERT_GE(m_iR, 0);
        ASSERT_GE(m_iP, 0);
        /* a heartbeat sets the miss counter back for every case */
        ASSERT_TRUE(Put(m_iP, WEB_MTYPE_HEARTBEAT, std::string(20, '\0')));
        m_pWeb->PollTick();
        ASSERT_EQ(0u, m_pWeb->HeartbeatMisses());
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, hence the null check. The server goes first,
        // then the queues, whose ids come from the bridge because a case may have reopened them.
        // System V queues outlive the process that made them unless they are removed.
        if (m_pWeb != nullptr) {
            (void)m_pWeb->KillWebServer();
            msgctl(m_pWeb->SendQueueId(), IPC_RMID, nullptr);
            msgctl(m_pWeb->RecvQueueId(), IPC_RMID, nullptr);
        }
        BoardTest::TearDown();
    }
    void PostToWeb(u16 type, const std::string &payload, u16 seq = 9)
    {
        // The length field is 16 bits, so a payload may have at most 65535 bytes. The message
        // waits at module 21 until RelayToWeb takes it.
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, type, seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_WEB, pstMsg, 1));
    }
    /* The answer of one service request. */
    std::string Ask(long mtype, const std::string &payload, u16 type = 0x1234, u16 seq = 0x55)
    {
        // Just the first text is sent, so a request has to fit the short form of at most 4076
        // bytes. The answer comes back on 'R' under the request's own kind, which is why TakeAll
        // filters by it.
        EXPECT_TRUE(Put(m_iP, mtype, Texts(Head(IVRA_MODULE_WEB, 0, type, seq, static_cast<u16>(payload.size())),
                                           payload)[0]));
        m_pWeb->PollTick();
        auto got = TakeAll(m_iR, mtype);
        EXPECT_EQ(1u, got.size());
        return got.empty() ? std::string() : got[0].second;
    }

    CWebFrame *m_pWeb = nullptr;
    // Seen from web_server's side: the test reads m_iR and writes m_iP. OpenQueues may change the
    // ids, so a case that calls it again must fetch both anew.
    int m_iR = -1;
    int m_iP = -1;
};

/* ---- to web_server ---- */

struct Piece {
    u16 number;   /* 0: the short form */
    // Payload bytes in this piece. It is written into the text for fragments only; the short form
    // relies on the header's length.
    u16 length;
};

// The sizes sit on the edges of the format: nothing, the largest short message, one byte more, two
// full fragments and the largest 16-bit length.
TEST_F(WebFrameTest, OutboundSizesGoShortOrFragmentedByteForByte)
{
    std::vector<Piece> big;
    for (u16 n = 1; n <= 16; ++n) {
        big.push_back({n, 4076});
    }
    big.push_back({0xFFFF, 65535 - 16 * 4076});   /* 319 */
    const struct {
        size_t size;
        std::vector<Piece> pieces;
    } kCases[] = {
        {0, {{0, 0}}},
        {4076, {{0, 4076}}},
        {4077, {{1, 4076}, {0xFFFF, 1}}},
        {8152, {{1, 4076}, {0xFFFF, 4076}}},
        {65535, big},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.size);
        const std::string payload = Pattern(c.size);
        PostToWeb(0x0305, payload, 0x4321);
        /* read as a peer does, while the bridge writes */
        std::vector<std::pair<long, std::string>> got;
        // The largest message makes 17 texts, and the bridge drops what a full queue refuses, so
        // the queue has to be emptied during the relay. The vector is touched here only until
        // join, so it needs no lock.
        std::thread reader([&] {
            zevtest::Eventually([&] {
                for (auto &t : TakeAll(m_iR)) {
                    got.push_back(t);
                }
                return got.size() >= c.pieces.size();
            });
        });
        m_pWeb->RelayToWeb();
        reader.join();
        // Picks up texts beyond the expected number; without this a surplus fragment would go
        // unnoticed.
        for (auto &t : TakeAll(m_iR)) {
            got.push_back(t);
        }
        ASSERT_EQ(c.pieces.size(), got.size());
        // Every fragment repeats the same header, and its length is the total of the message, not
        // that of the fragment.
        const std::string head = Head(IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_WEB, 0x0305, 0x4321,
                                      static_cast<u16>(c.size));
        size_t at = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const Piece &p = c.pieces[i];
            EXPECT_EQ(WEB_MTYPE_SEND, got[i].first);
            const std::string words = (p.number == 0) ? Le32(0x55555555) + Le32(0x55555555)
                                                      : Le32(0xAAAAAAAA) + Le16(p.number) + Le16(p.length);
            EXPECT_EQ(head + words + payload.substr(at, p.length), got[i].second) << "text " << i;
            at += p.length;
        }
        EXPECT_EQ(c.size, at);
    }
}

TEST_F(WebFrameTest, PreSendTypesGoUnderTheRegisteredKind)
{
    EXPECT_EQ(1u, m_pWeb->RegisterPreSendTypes(nullptr));
    const u16 none[] = {0};
    // The array is valid and just the count is zero, so this checks the count apart from the null
    // case above.
    const WebPreSendTypeList empty = {0, none};
    EXPECT_EQ(1u, m_pWeb->RegisterPreSendTypes(&empty));
    // The one type registered here is logged as "Product"; the other pre-send types in the table
    // go out under the same kind without being registered here and are logged as "Process".
    const u16 product[] = {0xFF01};
    const WebPreSendTypeList list = {1, product};
    ASSERT_EQ(0u, m_pWeb->RegisterPreSendTypes(&list));
    const struct {
        u16 type;
        long mtype;
        const char *line;
    } kCases[] = {
        {0x0510, WEB_MTYPE_REG_SEND, "Web Process Pre Send Reg Msg 0x510"},
        {0x0108, WEB_MTYPE_REG_SEND, "Web Process Pre Send Reg Msg 0x108"},
        {0x0207, WEB_MTYPE_REG_SEND, "Web Process Pre Send Reg Msg 0x207"},
        {0xF001, WEB_MTYPE_REG_SEND, "Web Process Pre Send Reg Msg 0xf001"},
        {0xF002, WEB_MTYPE_REG_SEND, "Web Process Pre Send Reg Msg 0xf002"},
        {0x0B03, WEB_MTYPE_REG_SEND, "Web Process Pre Send Reg Msg 0xb03"},
        {0xFF01, WEB_MTYPE_REG_SEND, "Web Product Pre Send Reg Msg 0xff01"},
        {0x0305, WEB_MTYPE_SEND, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.type);
        PostToWeb(c.type, "ab");
        m_pWeb->RelayToWeb();
        auto got = TakeAll(m_iR);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(c.mtype, got[0].first);
        if (c.line != nullptr) {
            EXPECT_TRUE(zevtest::WaitForLog(c.line));
        }
    }
    EXPECT_EQ(0u, zevtest::CountInLog("Pre Send Reg Msg 0x305"));
}

TEST_F(WebFrameTest, FullQueueDropsAndCountsWithoutStallingTheTask)
{
    /* nobody reads 'R': far more than it holds */
    const u32 before = m_pWeb->DroppedSends();
    for (int i = 0; i < 60; ++i) {
        PostToWeb(0x0305, Pattern(4076));
    }
    m_pWeb->RelayToWeb();   /* would block here if a send waited */
    EXPECT_GT(m_pWeb->DroppedSends(), before);
    EXPECT_TRUE(zevtest::WaitForLog("send message failed."));
    /* the poll goes on: a heartbeat is still taken */
    m_pWeb->PollTick();
    // SetUp left the counter at 0 and this was the first tick since, so exactly one miss is due.
    // RelayToWeb does not count as a tick.
    EXPECT_EQ(1u, m_pWeb->HeartbeatMisses());
    ASSERT_TRUE(Put(m_iP, WEB_MTYPE_HEARTBEAT, std::string(20, '\0')));
    m_pWeb->PollTick();
    EXPECT_EQ(0u, m_pWeb->HeartbeatMisses());
}

/* ---- from web_server ---- */

TEST_F(WebFrameTest, InboundSizesArePostedWholeAsModule21)
{
    for (size_t size : {size_t(0), size_t(4076), size_t(4077), size_t(8152), size_t(65535)}) {
        SCOPED_TRACE(size);
        const std::string payload = Pattern(size);
        /* the source names module 5: it is posted as 21 all the same */
        std::vector<std::string> texts = Texts(Head(5, IVRA_MODULE_EQUIP_MANAGER, 0x0202, 0x77, static_cast<u16>(size)),
                                               payload);
        // The 17 texts of the largest message may not fit in the queue at once, so the writer
        // blocks until PollTick makes room.
        std::thread writer([&] {
            for (const std::string &t : texts) {
                ASSERT_TRUE(Put(m_iP, WEB_MTYPE_SEND, t, true));
            }
        });
        // PollTick does not wait for a first message, so the tick must not run before one is in
        // the queue. The later fragments may still arrive while it reassembles.
        ASSERT_TRUE(zevtest::Eventually([&] {
            struct msqid_ds ds {};
            return msgctl(m_iP, IPC_STAT, &ds) == 0 && ds.msg_qnum > 0;
        }));
        m_pWeb->PollTick();
        writer.join();
        auto got = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(IVRA_MODULE_WEB, got[0].src);
        EXPECT_EQ(0x0202, got[0].type);
        EXPECT_EQ(0x77, got[0].seq);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not up to 65535 bytes
        // of payload.
        EXPECT_TRUE(got[0].payload == payload) << got[0].payload.size();
    }
}

TEST_F(WebFrameTest, BrokenInboundMessagesAreDroppedWhole)
{
    const std::string p4076 = Pattern(4076);
    const std::string h = Head(IVRA_MODULE_WEB, IVRA_MODULE_EQUIP_MANAGER, 0x0202, 1, 0);
    auto head = [](u16 len, u16 dst = IVRA_MODULE_EQUIP_MANAGER) { return Head(IVRA_MODULE_WEB, dst, 0x0202, 1, len); };
    // The length word is set apart from the data, so a fragment can claim 4080 bytes while it
    // carries 4076.
    auto frag = [](u16 number, u16 len, const std::string &data) {
        return Le32(0xAAAAAAAA) + Le16(number) + Le16(len) + data;
    };
    const std::string shortWords = Le32(0x55555555) + Le32(0x55555555);
    // Some of the sums: 4077 payload bytes plus the 20 head bytes make a text of 4097. Two full
    // fragments hold 8152 bytes, which is more than a declared 5000 and less than a declared 9000.
    // A text that cannot be read logs a "recv" line; one that reads well but cannot be delivered
    // logs "message post failed."
    const struct {
        const char *name;
        std::vector<std::string> texts;
        const char *line;
    } kCases[] = {
        {"text shorter than its header", {h.substr(0, 10)}, "recv long message err: 0x1"},
        {"short payload shorter than the header says", {head(10) + shortWords + "abcde"}, "recv long message err: 0x1"},
        {"short payload longer than the header says", {head(3) + shortWords + "abcde"}, "recv long message err: 0x1"},
        {"text above 4096 bytes", {head(4077) + shortWords + Pattern(4077)}, "recv long message err: 0x1"},
        {"fragment above 4076 bytes",
         {head(8152) + frag(1, 4076, p4076), head(8152) + frag(0xFFFF, 4080, p4076)},
         "recv long message err: 0x1"},
        {"fragments beyond the header's total",
         {head(5000) + frag(1, 4076, p4076), head(5000) + frag(0xFFFF, 4076, p4076)},
         "recv long message err: 0x1"},
        {"fragments short of the header's total",
         {head(9000) + frag(1, 4076, p4076), head(9000) + frag(0xFFFF, 4076, p4076)},
         "recv long message err: 0x1"},
        {"missing fragment", {head(8152) + frag(1, 4076, p4076)}, "recv long message error."},
        {"a short message where a fragment belongs",
         {head(8152) + frag(1, 4076, p4076), head(2) + shortWords + "xy"},
         "recv long message err: 0x1"},
        {"destination 21 itself", {head(2, IVRA_MODULE_WEB) + shortWords + "xy"}, "message post failed."},
        {"destination no module", {head(2, 64) + shortWords + "xy"}, "message post failed."},
        {"destination not registered", {head(2, 40) + shortWords + "xy"}, "message post failed."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Several rows expect the same log line, so a row passes only when the count grows.
        const size_t linesBefore = zevtest::CountInLog(c.line);
        for (const std::string &t : c.texts) {
            ASSERT_TRUE(Put(m_iP, WEB_MTYPE_SEND, t));
        }
        // One tick has to use up all texts of the row, including the short message that stands
        // where a fragment belongs. With the missing fragment the tick gives up after its wait.
        m_pWeb->PollTick();
        EXPECT_TRUE(zevtest::Eventually([&] { return zevtest::CountInLog(c.line) > linesBefore; }));
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER).empty());
        // A message for module 21 must not land in the bridge's own mailbox, from where it would
        // be relayed back to web_server.
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_WEB).empty());
        EXPECT_TRUE(TakeAll(m_iP, WEB_MTYPE_SEND).empty()) << "the broken message stayed in the queue";
        /* and the next good one goes through */
        ASSERT_TRUE(Put(m_iP, WEB_MTYPE_SEND, head(2) + shortWords + "ok"));
        // The good message uses a new tick and shows that nothing of the broken one was kept.
        m_pWeb->PollTick();
        auto got = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ("ok", got[0].payload);
    }
}

/* ---- services ---- */

TEST_F(WebFrameTest, TimeServicesAnswerUnderTheRequestKind)
{
    const std::string words = Le32(0x55555555) + Le32(0x55555555);
    /* 0 seconds: 1970-01-01 00:00:00, a Thursday */
    const char kEpoch[] = "\xB2\x07\x01\x01\x00\x00\x00\x04\x00\x00\x00\x00";
    // The length 12 is given because the bytes contain zeros. They are the year as u16, then
    // month, day, hour, minute, second and weekday as one byte apiece, then a u32.
    EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x1234, 0x55, 12) + words + std::string(kEpoch, 12),
              Ask(WEB_MTYPE_SEC_TO_TIME, Le32(0)));
    /* 2000-03-01 12:34:56 is 951914096 s, a Wednesday */
    EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x1234, 0x55, 12) + words + Le16(2000) + "\x03\x01\x0C\x22\x38\x03" + Le32(0),
              Ask(WEB_MTYPE_SEC_TO_TIME, Le32(951914096)));
    // The answer is three u32: 0 or 0xFFFFFFFF for a refused time, then 0, then the seconds. A
    // refusal also carries 0 seconds, so only the first word tells it from 1970-01-01 00:00:00.
    // The first row shows that the weekday and the last word of the request do not affect the
    // result. Refused here are month 13, the years 1969 and 2070, and hour 24.
    const struct {
        std::string time;
        std::string answer;
    } kToSec[] = {
        {Le16(2000) + std::string("\x03\x01\x0C\x22\x38\x00", 6) + Le32(999), Le32(0) + Le32(0) + Le32(951914096)},
        {Le16(1970) + std::string("\x01\x01\x00\x00\x00\x00", 6) + Le32(0), Le32(0) + Le32(0) + Le32(0)},
        {Le16(2000) + std::string("\x0D\x01\x00\x00\x00\x00", 6) + Le32(0), Le32(0xFFFFFFFF) + Le32(0) + Le32(0)},
        {Le16(1969) + std::string("\x0C\x1F\x00\x00\x00\x00", 6) + Le32(0), Le32(0xFFFFFFFF) + Le32(0) + Le32(0)},
        {Le16(2070) + std::string("\x01\x01\x00\x00\x00\x00", 6) + Le32(0), Le32(0xFFFFFFFF) + Le32(0) + Le32(0)},
        {Le16(2000) + std::string("\x01\x01\x18\x00\x00\x00", 6) + Le32(0), Le32(0xFFFFFFFF) + Le32(0) + Le32(0)},
    };
    for (const auto &c : kToSec) {
        EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x1234, 0x55, 12) + words + c.answer, Ask(WEB_MTYPE_TIME_TO_SEC, c.time));
    }
    const std::string local = Ask(WEB_MTYPE_GET_LOCAL_TIME, "");
    // The clock moves between the two readings, so the bytes are not compared whole: 20 head bytes
    // plus 12 of time, then the header and the year.
    ASSERT_EQ(32u, local.size());
    EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x1234, 0x55, 12), local.substr(0, 12));
    SysTime t{};
    ASSERT_EQ(0u, IVRA_GetLocalTime(&t));
    // The payload starts at offset 20. The casts to u8 keep a byte above 0x7F from being
    // sign-extended and spoiling the year.
    EXPECT_EQ(t.u16Year, static_cast<u16>(static_cast<u8>(local[20]) | (static_cast<u8>(local[21]) << 8)));
}

u8 g_au8Record[82];
u32 g_u32RecordLen = 0;
// The hook is a bare function pointer and cannot capture, so the record is left in the globals. A
// first byte of 0xEE asks for the error 0x2A01; Pattern starts with 3 and so gets 0.
u16 StoreName(const u8 *pRecord, u32 u32Len)
{
    memcpy(g_au8Record, pRecord, u32Len);
    g_u32RecordLen = u32Len;
    return (pRecord[0] == 0xEE) ? 0x2A01 : 0;
}

TEST_F(WebFrameTest, NameServiceAnswersTheStoresResult)
{
    const std::string words = Le32(0x55555555) + Le32(0x55555555);
    const std::string record = Pattern(82);
    m_pWeb->SetNameModifier(StoreName);
    EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x1234, 0x55, 2) + words + Le16(0), Ask(WEB_MTYPE_CFG_NAME_MODIFY, record));
    EXPECT_EQ(82u, g_u32RecordLen);
    EXPECT_EQ(record, std::string(reinterpret_cast<char *>(g_au8Record), 82));
    EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x1234, 0x55, 2) + words + Le16(0x2A01),
              Ask(WEB_MTYPE_CFG_NAME_MODIFY, "\xEE" + record.substr(1)));
    /* a record of another size never reaches the store */
    g_u32RecordLen = 0;
    // The answer's payload, from offset 20, must be some error other than 0; its value is left
    // open. The length set to 0 above then shows that StoreName was not called.
    EXPECT_NE(Le16(0), Ask(WEB_MTYPE_CFG_NAME_MODIFY, record.substr(0, 40)).substr(20));
    EXPECT_EQ(0u, g_u32RecordLen);
    // The bridge outlives this case, so the hook is taken off again.
    m_pWeb->SetNameModifier(nullptr);
}

/* ---- supervision ---- */

TEST_F(WebFrameTest, MissingHeartbeatRestartsOnTick1651Only)
{
    m_pWeb->RunServer();
    const pid_t first = m_pWeb->ServerPid();
    ASSERT_TRUE(Alive(first));
    // SetUp left the counter at 0, so after this loop it stands at 1650, one short of
    // WEB_HEARTBEAT_LIMIT. On the board 1651 ticks of 20 ms are about 33 s; here they are called
    // directly, with no timer between them.
    for (int i = 0; i < 1650; ++i) {
        m_pWeb->PollTick();
    }
    EXPECT_EQ(first, m_pWeb->ServerPid());
    EXPECT_TRUE(Alive(first));
    m_pWeb->PollTick();   /* the 1651st */
    EXPECT_TRUE(zevtest::WaitForLog("web server has no heartbeat."));
    const pid_t second = m_pWeb->ServerPid();
    EXPECT_TRUE(Alive(second));
    EXPECT_NE(first, second);
    EXPECT_FALSE(Alive(first)) << "the old web_server still runs";
    // The count starts over with the new server, which thus gets the full limit before it could be
    // restarted in turn.
    EXPECT_EQ(0u, m_pWeb->HeartbeatMisses());
    EXPECT_EQ(1u, zevtest::CountInLog("web server has no heartbeat."));
}

TEST_F(WebFrameTest, BeatingServerIsNeverRestarted)
{
    m_pWeb->RunServer();
    const pid_t first = m_pWeb->ServerPid();
    /* one beat per board second: every 50 ticks of 20 ms */
    for (int i = 0; i < 5000; ++i) {
        if (i % 50 == 0) {
            ASSERT_TRUE(Put(m_iP, WEB_MTYPE_HEARTBEAT, std::string(20, '\0')));
        }
        // 5000 ticks are about three times the 1651-tick limit, so a beat that failed to reset the
        // counter would lead to a restart within this loop.
        m_pWeb->PollTick();
    }
    EXPECT_EQ(first, m_pWeb->ServerPid());
    EXPECT_TRUE(Alive(first));
    EXPECT_EQ(0u, zevtest::CountInLog("web server has no heartbeat."));
}

TEST_F(WebFrameTest, RestartRequestKillsOnlyTheStartedServer)
{
    /* a process of the same name that the bridge did not start is left alone */
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The first argument after the path makes "web_server" the process's argv[0], so a bridge
        // that chose its victim by that name would hit it. execl returns only on failure, and
        // _exit then leaves without running the test program's exit handlers.
        execl("/bin/sleep", "web_server", "600", static_cast<char *>(nullptr));
        _exit(127);
    }
    m_pWeb->RunServer();
    const pid_t first = m_pWeb->ServerPid();
    ASSERT_TRUE(Put(m_iP, WEB_MTYPE_RESTART, std::string(20, '\0')));
    m_pWeb->PollTick();
    EXPECT_TRUE(zevtest::WaitForLog(std::string("do cmd: ") + kServerCmd + ", after kill by self"));
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(m_pWeb->ServerPid()));
    EXPECT_NE(first, m_pWeb->ServerPid());
    EXPECT_TRUE(Alive(other));
    // The first call ends the restarted server and the second finds none, so the bridge no longer
    // holds the old process id.
    EXPECT_EQ(1u, m_pWeb->KillWebServer());
    EXPECT_EQ(0u, m_pWeb->KillWebServer());
    // The fixture does not know this child, so the case ends it and reaps it itself.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST_F(WebFrameTest, ServerCommandAndQueueModes)
{
    // A null command is logged and leaves the stored one in place.
    IVRA_WebSetServerCmd(nullptr);
    EXPECT_TRUE(zevtest::WaitForLog("web server start cmd is null."));
    EXPECT_STREQ(kServerCmd, IVRA_WebGetServerCmd());
    /* a queue left wider than 0600 is made anew */
    const key_t key = BRD_Ftok(WEB_QUEUE_PATH, WEB_QUEUE_PROJECT_SEND);
    // msgget returns an existing queue with the mode it already has, so the bridge's queue must go
    // before a wider one can be made under the same key.
    msgctl(m_iR, IPC_RMID, nullptr);
    const int wide = msgget(key, IPC_CREAT | 0666);
    ASSERT_GE(wide, 0);
    ASSERT_TRUE(Put(wide, WEB_MTYPE_SEND, "planted"));
    m_pWeb->OpenQueues();
    for (int q : {m_pWeb->SendQueueId(), m_pWeb->RecvQueueId()}) {
        struct msqid_ds ds {};
        ASSERT_EQ(0, msgctl(q, IPC_STAT, &ds));
        EXPECT_EQ(0600u, ds.msg_perm.mode & 0777u);
        // An empty queue shows that the message put into the wide one was not taken over.
        EXPECT_EQ(0u, ds.msg_qnum);
    }
    EXPECT_TRUE(zevtest::WaitForLog("message queue create success"));
    m_iR = m_pWeb->SendQueueId();
    m_iP = m_pWeb->RecvQueueId();
}

}  // namespace
