/*
 * The command executor as its clients see it: requests from module 21 (the
 * web bridge's number) to module 41, the answers read from 21's queue, on a
 * board clock 100 times faster than the host's.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board.h"
#include "board_fixture.h"
#include "bytes.h"
#include "eventually.h"
#include "ivra_cmd_execute.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

// Runs during static initialization, before main starts a test, so the scale is in the environment
// before a fixture touches the board clock. The last argument makes it replace a value inherited
// from the shell. SetUp asserts the flag, because without the scale the hundred-second wait below
// would last a hundred real seconds.
const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::Bytes;
using zevtest::PutU16;
using zevtest::PutU32;
using zevtest::PutU8;
using zevtest::U16At;
using zevtest::U32At;

// The lambda runs on the first call and its result is kept for the whole process, so later tests
// register the same task again instead of creating another one.
u32 PeerTaskId()
{
    static const u32 s_u32Peer = [] {
        u32 u32Id = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        EXPECT_EQ(0u, QTA_TaskCreate("exec peer", &u32Id, zevtest::IdleTask, 20, 4096, 0, au32Args));
        return u32Id;
    }();
    return s_u32Peer;
}

// Gives the low word of the clock. Tests subtract two readings as u32, which stays right across
// one wrap of that word.
u32 VirtualMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

struct Cmd {
    u16 u16Kind;
    Bytes data;
    Bytes extra;
};

// Layout: a u16 count, then per command a u16 kind, a u16 data length, the data, a u16 extra
// length and the extra bytes. One command with 3 data bytes and no extra takes 2 + 2 + 2 + 3 + 2 =
// 11 bytes. The refusal cases cut requests from the end and rely on this order.
Bytes ExecRequest(const std::vector<Cmd> &cmds)
{
    Bytes b;
    PutU16(b, static_cast<u16>(cmds.size()));
    for (const Cmd &c : cmds) {
        PutU16(b, c.u16Kind);
        PutU16(b, static_cast<u16>(c.data.size()));
        b.insert(b.end(), c.data.begin(), c.data.end());
        PutU16(b, static_cast<u16>(c.extra.size()));
        b.insert(b.end(), c.extra.begin(), c.extra.end());
    }
    return b;
}

/* Kind-3 command data: language, source, file type, CSV path. */
Bytes FileToCsv(const std::string &src, u8 u8Type, const std::string &csv, u8 u8Language = 0)
{
    Bytes b;
    PutU8(b, u8Language);
    // Both path lengths are single bytes, so a path must stay within 255 characters to be
    // described correctly.
    PutU8(b, static_cast<u8>(src.size()));
    b.insert(b.end(), src.begin(), src.end());
    PutU8(b, u8Type);
    PutU8(b, static_cast<u8>(csv.size()));
    b.insert(b.end(), csv.begin(), csv.end());
    return b;
}

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Gives each test a fresh message manager and executor, so command ids start again at 1. Tests
// talk to the executor through Exchange, and Query and StateOf build on it.
class CmdExecuteTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_bTimeScaleSet);
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, PeerTaskId(), 0x1, 64));
        // Taken before the executor starts, so the measured time is never shorter than the time
        // the executor has been running. The upper limit of 19 seconds checked below is therefore
        // a strict one.
        m_u32StartMs = VirtualMs();
        // 16 is the number of commands the table holds, which the seventeenth-command check
        // depends on. No text table is given, as no command in these tests gets as far as a
        // successful conversion.
        const CmdExecuteCfg stCfg = {16, 4096, nullptr};
        ASSERT_EQ(0u, CmdExecute_Init(&stCfg));
    }
    void TearDown() override
    {
        // The executor is stopped before the board it works on is taken down.
        CmdExecute_ResetForTest();
        BoardTest::TearDown();
    }
    /* Sends a request and gives the payload of its answer (same type and sequence). */
    Bytes Exchange(u16 u16Type, const Bytes &payload)
    {
        // A new number per request lets the loop below tell this answer from a late one to an
        // earlier request of the same type.
        const u16 u16Seq = ++m_u16Seq;
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_WEB, u16Type, u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return {};
        }
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        EXPECT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_CMD_EXECUTE, pstMsg, 1));
        Bytes answer;
        bool bGot = zevtest::Eventually([&] {
            // Messages that do not match are dropped here, so a test cannot have two requests open
            // and collect both answers through this method.
            for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_WEB)) {
                if (r.type == u16Type && r.seq == u16Seq && r.src == IVRA_MODULE_CMD_EXECUTE) {
                    answer.assign(r.payload.begin(), r.payload.end());
                    return true;
                }
            }
            return false;
        });
        // EXPECT is used because ASSERT needs a function returning void. On a timeout the caller
        // gets empty bytes and fails at its own size check.
        EXPECT_TRUE(bGot) << "no answer to 0x" << std::hex << u16Type;
        return answer;
    }
    // The answer holds a u16 count, then per id the u32 id, a u16 state, a u16 extra length and
    // the extra bytes.
    Bytes Query(const std::vector<u32> &ids)
    {
        Bytes b;
        PutU16(b, static_cast<u16>(ids.size()));
        for (u32 id : ids) {
            PutU32(b, id);
        }
        return Exchange(IVRA_MSG_CMD_QUERY, b);
    }
    u16 StateOf(u32 u32Id)
    {
        Bytes answer = Query({u32Id});
        // The first state lies at offset 6, after the count (2) and the id (4). 0xFFFF reports an
        // answer too short to hold one.
        return (answer.size() >= 8) ? U16At(answer, 6) : 0xFFFF;
    }
    u32 m_u32StartMs = 0;
    u16 m_u16Seq = 0;
};

TEST_F(CmdExecuteTest, RefusedRequestsAreAnsweredAloneAndStoreNothing)
{
    // A well-formed command, so each case below is refused for its one defect.
    const Bytes kGood = FileToCsv("/mnt/log/a.ivra", 170, "/tmp/exportfile/a.csv");
    Bytes dataPastEnd = ExecRequest({{3, kGood, {}}});
    // Four bytes less removes the 2-byte extra length and the last 2 data bytes.
    dataPastEnd.resize(dataPastEnd.size() - 4);   /* the data ends early, the extra length is gone */
    Bytes extraPastEnd = ExecRequest({{3, kGood, Text("abcd")}});
    extraPastEnd.resize(extraPastEnd.size() - 1);
    Bytes noExtraLength = ExecRequest({{3, kGood, {}}});
    noExtraLength.resize(noExtraLength.size() - 2);
    Bytes secondCut = ExecRequest({{3, kGood, {}}, {3, kGood, {}}});
    // Takes the second command's extra length and its last data byte. The first command stays
    // whole, yet the request must be refused as a unit.
    secondCut.resize(secondCut.size() - 3);
    // 0x3207 answers a missing or zero count, 0x3208 a kind outside the accepted ones, 0x3209
    // lengths that do not fit the payload.
    const struct {
        const char *pszWhat;
        Bytes request;
        u16 u16Result;
    } kCases[] = {
        {"empty payload",            {},                                                          0x3207},
        {"one byte",                 {1},                                                         0x3207},
        {"count 0",                  ExecRequest({}),                                             0x3207},
        {"second of three is kind 4", ExecRequest({{3, kGood, {}}, {4, kGood, {}}, {3, kGood, {}}}), 0x3208},
        {"kind 0",                   ExecRequest({{0, kGood, {}}}),                               0x3208},
        {"data length 0",            ExecRequest({{3, {}, {}}}),                                  0x3209},
        {"count beyond the commands", [&] { Bytes b = ExecRequest({{3, kGood, {}}}); b[0] = 2; return b; }(), 0x3209},
        {"data past the payload",    dataPastEnd,                                                 0x3209},
        {"extra past the payload",   extraPastEnd,                                                0x3209},
        {"extra length missing",     noExtraLength,                                               0x3209},
        {"second command cut short", secondCut,                                                   0x3209},
    };
    for (const auto &c : kCases) {
        Bytes answer = Exchange(IVRA_MSG_CMD_EXEC, c.request);
        // A refusal is the result code alone: no count and no ids follow.
        ASSERT_EQ(2u, answer.size()) << c.pszWhat;
        EXPECT_EQ(c.u16Result, U16At(answer, 0)) << c.pszWhat;
    }
    // Checks the raw bytes too: 0x3208 travels low byte first.
    EXPECT_EQ((Bytes{0x08, 0x32}), Exchange(IVRA_MSG_CMD_EXEC, kCases[3].request));
    /* queries that do not hold their ids are answered with a count of 0 */
    Bytes shortIds;
    PutU16(shortIds, 2);
    PutU32(shortIds, 1);
    for (const Bytes &q : {Bytes{}, Bytes{1}, Bytes{0, 0}, shortIds}) {
        EXPECT_EQ((Bytes{0, 0}), Exchange(IVRA_MSG_CMD_QUERY, q));
    }
    /* nothing was stored: the first command accepted now gets the first id */
    Bytes answer = Exchange(IVRA_MSG_CMD_EXEC, ExecRequest({{3, kGood, {}}}));
    // Result (2), count (2) and one id (4).
    ASSERT_EQ(8u, answer.size());
    EXPECT_EQ(0u, U16At(answer, 0));
    EXPECT_EQ(1u, U16At(answer, 2));
    EXPECT_EQ(1u, U32At(answer, 4));
}

TEST_F(CmdExecuteTest, StoredCommandsGetConsecutiveIdsAndWaitWithTheirExtraData)
{
    /* sixteen commands: one runs a second from the fifth on, the newest first, so the
     * first stored waits twenty seconds */
    const Bytes kExtra = {0xDE, 0xAD, 0x00, 0xBE, 0xEF};
    // Stored first, this command runs last, at tick 20, after the other fifteen take ticks 5 to
    // 19. Its extra data has a zero byte in the middle, so handling it as a C string would cut it
    // to two bytes.
    std::vector<Cmd> cmds = {{2, {0, 0, 0, 0}, kExtra}};
    for (int i = 1; i < 16; ++i) {
        cmds.push_back({3, FileToCsv("/mnt/log/a.ivra", 170, "/tmp/exportfile/a.csv"), {}});
    }
    Bytes answer = Exchange(IVRA_MSG_CMD_EXEC, ExecRequest(cmds));
    ASSERT_EQ(4u + 4u * 16u, answer.size());
    EXPECT_EQ(0u, U16At(answer, 0));
    EXPECT_EQ(16u, U16At(answer, 2));
    const u32 u32First = U32At(answer, 4);
    EXPECT_EQ(1u, u32First) << "ids count from 1: 0 means not stored";
    for (u32 i = 1; i < 16; ++i) {
        // Ids start at offset 4, so the sixteenth is at 4 + 4 * 15 = 64 and ends the 68-byte
        // answer.
        EXPECT_EQ(u32First + i, U32At(answer, 4 + 4 * i));
    }

    Bytes states = Query({u32First, 77});
    // Past 19 board seconds (190 ms of host time) the first command might already have run, and
    // the comparison below would fail for a misleading reason.
    ASSERT_LT(VirtualMs() - m_u32StartMs, 19000u) << "the machine was too slow to ask within 19 board seconds";
    Bytes expected;
    PutU16(expected, 2);
    PutU32(expected, u32First);
    PutU16(expected, CMD_EXEC_WAITING);
    PutU16(expected, static_cast<u16>(kExtra.size()));
    expected.insert(expected.end(), kExtra.begin(), kExtra.end());
    PutU32(expected, 77);
    PutU16(expected, CMD_EXEC_UNKNOWN);
    PutU16(expected, 0);
    EXPECT_EQ(expected, states);
    /* the table holds sixteen: a seventeenth is answered with id 0 */
    answer = Exchange(IVRA_MSG_CMD_EXEC, ExecRequest({{3, FileToCsv("/mnt/log/a.ivra", 170, "/tmp/exportfile/a.csv"), {}}}));
    // Finished commands keep their place for 100 ticks, so the table is still full. The request
    // itself succeeds with result 0; just the id tells that nothing was stored.
    ASSERT_EQ(8u, answer.size());
    EXPECT_EQ(0u, U16At(answer, 0));
    EXPECT_EQ(0u, U32At(answer, 4));
}

TEST_F(CmdExecuteTest, CommandsWaitForTheFifthTickAndTheNewestRunsFirst)
{
    zevtest::WriteBoardFile("/mnt/log/older.ivra", "x");
    zevtest::WriteBoardFile("/mnt/log/newer.ivra", "x");
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/exportfile", 0700));
    // The targets exist beforehand, so their absence at the end shows that a failed conversion
    // removes its CSV.
    zevtest::WriteBoardFile("/tmp/exportfile/older.csv", "old content");
    zevtest::WriteBoardFile("/tmp/exportfile/newer.csv", "old content");
    Bytes a = Exchange(IVRA_MSG_CMD_EXEC,
                       ExecRequest({{3, FileToCsv("/mnt/log/older.ivra", 170, "/tmp/exportfile/older.csv"), {}}}));
    Bytes b = Exchange(IVRA_MSG_CMD_EXEC,
                       ExecRequest({{3, FileToCsv("/mnt/log/newer.ivra", 170, "/tmp/exportfile/newer.csv"), {}}}));
    ASSERT_EQ(8u, a.size());
    ASSERT_EQ(8u, b.size());
    const u32 u32Older = U32At(a, 4);
    const u32 u32Newer = U32At(b, 4);
    ASSERT_TRUE(zevtest::Eventually([&] { return StateOf(u32Newer) != CMD_EXEC_WAITING; }));
    // The fifth tick is due at about 5000 ms and the fourth at 4000; 4500 separates them with room
    // for jitter.
    EXPECT_GE(VirtualMs() - m_u32StartMs, 4500u) << "a command ran in the first four ticks";
    ASSERT_TRUE(zevtest::Eventually([&] { return StateOf(u32Older) == CMD_EXEC_FAILED; }));
    EXPECT_EQ(CMD_EXEC_FAILED, StateOf(u32Newer)) << "file type 170 has no conversion";
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile/older.csv"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile/newer.csv"));
    const std::string log = zevtest::RunLog();
    EXPECT_NE(std::string::npos, log.find("u8FileType is not available"));
    // The order is taken from positions in the log, since polling the states could miss the moment
    // between the two runs.
    const size_t uNewer = log.find("pszCsvFileName:/tmp/exportfile/newer.csv");
    const size_t uOlder = log.find("pszCsvFileName:/tmp/exportfile/older.csv");
    ASSERT_NE(std::string::npos, uNewer);
    ASSERT_NE(std::string::npos, uOlder);
    EXPECT_LT(uNewer, uOlder) << "the most recently stored waiting command runs first";
}

TEST_F(CmdExecuteTest, FinishedCommandIsAnsweredForAHundredSecondsThenUnknown)
{
    Bytes answer = Exchange(IVRA_MSG_CMD_EXEC, ExecRequest({{1, Text("rm -rf /mnt/log\n"), Text("ctx")}}));
    ASSERT_EQ(8u, answer.size());
    const u32 u32Id = U32At(answer, 4);
    ASSERT_TRUE(zevtest::Eventually([&] { return StateOf(u32Id) == CMD_EXEC_FAILED; }))
        << "a line that is no command of this unit fails";
    /* still answered with its extra data while it is kept */
    Bytes kept = Query({u32Id});
    // 13 = count 2 + id 4 + state 2 + extra length 2 + the three bytes of "ctx". Offset 8 is the
    // extra length.
    ASSERT_EQ(13u, kept.size());
    EXPECT_EQ(3u, U16At(kept, 8));
    ASSERT_TRUE(zevtest::Eventually([&] { return StateOf(u32Id) == CMD_EXEC_UNKNOWN; }, 60000));
    // Tick 5 plus 100 ticks is 105 seconds; one second is left for jitter.
    EXPECT_GE(VirtualMs() - m_u32StartMs, 104000u) << "ran at the fifth tick at the earliest, kept 100 ticks";
    Bytes gone = Query({u32Id});
    Bytes expected;
    PutU16(expected, 1);
    PutU32(expected, u32Id);
    PutU16(expected, CMD_EXEC_UNKNOWN);
    PutU16(expected, 0);
    // A dropped command gives the same answer as an id that was not issued: unknown, with no extra
    // data.
    EXPECT_EQ(expected, gone);
    EXPECT_TRUE(zevtest::BoardFileExists("/mnt/log")) << "the line never reached a shell";
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile("/sim/shell.log").find("rm -rf"));
}

}  // namespace
