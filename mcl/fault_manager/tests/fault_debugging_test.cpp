/*
 * Debug message-queue server: the queue and its owner, the replies answered
 * at once, the module-1 questions and the match of their answers, and the
 * value texts.
 */
#include <cstring>
#include <functional>

#include <sys/ipc.h>
#include <sys/msg.h>

#include "child_process.h"
#include "fault_debugging.h"
#include "fault_test_model.h"
#include "fault_test_support.h"
#include "ivra_cfg.h"
#include "ivra_fault_mgr.h"
#include "ivra_msg_types.h"
#include "queue_calls.h"

namespace {

using zevtest::Bytes;
using zevtest::U16At;
using zevtest::U32At;

// Drives the server by hand: the tests call Poll, Dispatch and AgePending themselves, so a reply
// that needs no other module is already in the queue when Request returns. Requests and replies
// share one System V queue and are told apart only by message type; an untagged reply has the type
// of its request plus one, for example 1 for a log-level request and 2 for its answer.
class DebugServerTest : public faulttest::FaultBoardTest {
protected:
    void SetUp() override
    {
        FaultBoardTest::SetUp();
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/log", 0755));
        m_pServer = CDebugging::GetInstance();
        // The id is read only after a first poll because it is the poll that opens the queue. The
        // result -1 means that no request was taken, not that the opening failed.
        ASSERT_EQ(-1, m_pServer->Poll(0)) << "an empty queue";
        m_iQueue = m_pServer->GetQueueId();
        ASSERT_GE(m_iQueue, 0);
    }
    /* The console's side: sends a request; the server takes and dispatches it. */
    void Request(long lType, u16 u16P1 = 0, u16 u16P2 = 0, u16 u16P3 = 0, u32 u32Value = 0)
    {
        // The value travels as four raw bytes, so a caller can pass an integer or the bit pattern
        // of a float. The tag stays zero, which makes the server answer with the plain reply type.
        DebugRequest stReq{lType, u16P1, u16P2, u16P3, {}};
        memcpy(stReq.au8Value, &u32Value, 4);
        DebugRequestMsg stMsg{};
        DebugPackRequest(&stReq, &stMsg);
        ASSERT_EQ(0, msgsnd(m_iQueue, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT));
        // Poll gives the length of the request it took, without the leading type, as msgrcv counts
        // it. Dispatch then works on that request, so it must follow a successful Poll.
        ASSERT_EQ(static_cast<int>(DEBUG_REQ_LEN), m_pServer->Poll(0));
        m_pServer->Dispatch();
    }
    /* A request of a console with its tag, left in the queue. */
    void SendRequest(long lType, u16 u16Tag)
    {
        // Only sends: no Poll and no Dispatch, so the caller can count the system calls of the
        // poll that finds the request.
        DebugRequest stReq{lType, 0, 0, 0, {}, u16Tag};
        DebugRequestMsg stMsg{};
        DebugPackRequest(&stReq, &stMsg);
        ASSERT_EQ(0, msgsnd(m_iQueue, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT));
    }
    /* A whole reply nobody has read yet, its text "stale <type>". */
    void SendReply(long lType)
    {
        static DebugReplyMsg s_stale;
        // The buffer is static and keeps its last text, so it is cleared before each use;
        // otherwise the tail of a longer earlier text would go out behind the new one.
        memset(&s_stale, 0, sizeof(s_stale));
        s_stale.lType = lType;
        snprintf(reinterpret_cast<char *>(s_stale.au8Data), sizeof(s_stale.au8Data), "stale %ld", lType);
        ASSERT_EQ(0, msgsnd(m_iQueue, &s_stale, DEBUG_REPLY_LEN, IPC_NOWAIT));
    }
    /* The reply of a type waiting in the queue, if there is one. */
    bool Reply(long lType, DebugReplyMsg *pstReply)
    {
        memset(pstReply, 0, sizeof(*pstReply));
        // A positive type takes the oldest message of that type; type 0 takes the oldest of any
        // type, which is how the tests ask whether something is left. A shorter message is removed
        // from the queue but still gives false, while a longer one makes msgrcv fail and stays
        // where it is.
        return msgrcv(m_iQueue, pstReply, DEBUG_REPLY_LEN, lType, IPC_NOWAIT) == DEBUG_REPLY_LEN;
    }
    // Reads up to the first zero byte, so it fits only the replies that carry text; the binary
    // ones are compared byte by byte.
    static std::string Text(const DebugReplyMsg &stReply) { return reinterpret_cast<const char *>(stReply.au8Data); }
    /* Module 1 stands in on the peer task: the server's question, taken from its queue. */
    bool Question(MsgHead **ppstMsg)
    {
        // Repeats the receive until a question arrives or the helper gives up. The message then
        // belongs to the test, which has to free it.
        return zevtest::Eventually([&] { return IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, ppstMsg, 1) == 0; });
    }
    // Copies the message type and the sequence of the question, because the server matches an
    // answer by them. The caller keeps the message: the server's answer handlers do not free it,
    // so each test does so after the call.
    static MsgHead *AnswerOf(const MsgHead *pstQuestion, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, pstQuestion->u16MsgType, pstQuestion->u16Sequence,
                                        static_cast<u16>(payload.size()));
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        return pstMsg;
    }
    CDebugging *m_pServer = nullptr;
    int m_iQueue = -1;
    // One buffer shared by the tests of this fixture and those derived from it. Reply clears it
    // first, so even a Reply that finds nothing wipes the text of the one before.
    static DebugReplyMsg s_reply;
};
DebugReplyMsg DebugServerTest::s_reply;

TEST_F(DebugServerTest, QueueIsTheUnitsOwnWithMode0600)
{
    struct msqid_ds stDs;
    ASSERT_EQ(0, msgctl(m_iQueue, IPC_STAT, &stDs));
    EXPECT_EQ(0600u, stDs.msg_perm.mode & 0777u);
    EXPECT_EQ(geteuid(), stDs.msg_perm.uid);
    /* one of the unit's own user made wider (by an earlier start): closed by the poll that finds it */
    ASSERT_EQ(0, msgctl(m_iQueue, IPC_RMID, nullptr));
    // Created under the key the server looks up, but with access for everybody. The next poll must
    // adopt this very queue and narrow its mode instead of making another.
    const int iWide = msgget(m_key, IPC_CREAT | IPC_EXCL | 0666);
    ASSERT_GE(iWide, 0);
    // Still -1, because the adopted queue is empty; the id compared next is what shows that it was
    // accepted.
    EXPECT_EQ(-1, m_pServer->Poll(0));
    EXPECT_EQ(iWide, m_pServer->GetQueueId());
    ASSERT_EQ(0, msgctl(iWide, IPC_STAT, &stDs));
    EXPECT_EQ(0600u, stDs.msg_perm.mode & 0777u);
    EXPECT_EQ(std::string::npos, RunLog().find("OpenQueue exec err"));
    /* a queue that belongs to another user is not used */
    ASSERT_EQ(0, msgctl(iWide, IPC_RMID, nullptr));
    const int iForeign = msgget(m_key, IPC_CREAT | IPC_EXCL | 0666);
    ASSERT_GE(iForeign, 0);
    ASSERT_EQ(0, msgctl(iForeign, IPC_STAT, &stDs));
    // Changes only the owner. The creator of a System V queue keeps the right to control and
    // remove it, so the test can still delete it afterwards.
    stDs.msg_perm.uid = 4242;
    if (msgctl(iForeign, IPC_SET, &stDs) != 0) {
        // A queue outlives the process that made it, so it is removed before the skip; left
        // behind, it would be found under the same key by a later test.
        msgctl(iForeign, IPC_RMID, nullptr);
        GTEST_SKIP() << "cannot hand a queue to another user here";
    }
    DebugRequest stReq{DEBUG_REQ_LOG_LEVEL, 6, 1, 0, {}};
    DebugRequestMsg stMsg{};
    DebugPackRequest(&stReq, &stMsg);
    ASSERT_EQ(0, msgsnd(iForeign, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT));
    // The second round shows that the refusal holds on later polls too and that no id is kept from
    // the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(-1, m_pServer->Poll(0)) << i;
        EXPECT_EQ(-1, m_pServer->GetQueueId()) << i;
    }
    EXPECT_NE(std::string::npos, RunLog().find("OpenQueue exec err"));
    ASSERT_EQ(0, msgctl(iForeign, IPC_STAT, &stDs));
    EXPECT_EQ(1u, stDs.msg_qnum) << "its request is not taken";
    msgctl(iForeign, IPC_RMID, nullptr);
    /* gone: the next poll makes the unit's own again */
    EXPECT_EQ(-1, m_pServer->Poll(0));
    EXPECT_GE(m_pServer->GetQueueId(), 0);
    EXPECT_NE(iForeign, m_pServer->GetQueueId());
    ASSERT_EQ(0, msgctl(m_pServer->GetQueueId(), IPC_STAT, &stDs));
    EXPECT_EQ(geteuid(), stDs.msg_perm.uid);
    EXPECT_EQ(0600u, stDs.msg_perm.mode & 0777u);
}

TEST_F(DebugServerTest, APollCostsOneFtokOneMsggetAndOneReceive)
{
    struct Case {
        const char *pszWhat;
        std::function<void()> arrange;
        int iTaken;            /* what the poll gives */
        bool bQueueAnew;       /* the queue is new to the server: its owner is checked */
    };
    // The rows build on each other and must stay in this order: each one starts from the queue the
    // row before it left, for instance the two unread replies still lie there when the request
    // behind them is sent.
    const Case kCases[] = {
        {"the server as new", [&] { m_pServer->ResetForTest(); }, -1, true},
        {"an empty queue", [] {}, -1, false},
        {"an empty queue again", [] {}, -1, false},
        {"a request", [&] { SendRequest(DEBUG_REQ_TASKS, 0); }, static_cast<int>(DEBUG_REQ_LEN), false},
        {"the consoles' replies waiting",
         [&] {
             SendReply(DebugReplyType(DEBUG_REQ_LOG_LEVEL, 0x0123));
             SendReply(DebugReplyType(DEBUG_REQ_STACK, 0x4567));
         },
         -1, false},
        {"a request behind the consoles' replies", [&] { SendRequest(DEBUG_REQ_STACK, 0x0123); },
         static_cast<int>(DEBUG_REQ_LEN), false},
        {"the queue deleted by a console",
         [&] {
             // A fatal assertion in a lambda leaves only the lambda, which is why the loop checks
             // HasFatalFailure after each arrangement.
             ASSERT_EQ(0, msgctl(m_pServer->GetQueueId(), IPC_RMID, nullptr));
             m_iQueue = -1;
         },
         -1, true},
        {"the new queue", [] {}, -1, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        c.arrange();
        ASSERT_FALSE(HasFatalFailure());
        faulttest::QueueCalls stCalls;
        int iTaken = 0;
        {
            // The inner block limits the counting to the one poll; the calls made by the
            // arrangement and by the checks stay out of the numbers.
            faulttest::CountQueueCalls count(&stCalls);
            iTaken = m_pServer->Poll(0);
        }
        EXPECT_EQ(c.iTaken, iTaken);
        EXPECT_EQ(1, stCalls.iFtok);
        EXPECT_EQ(1, stCalls.iMsgget);
        EXPECT_EQ(1, stCalls.iMsgrcv);
        // Owner and mode are read once for a queue id the server has not seen yet. While the id
        // stays the same, a poll makes do with ftok, msgget and msgrcv.
        EXPECT_EQ(c.bQueueAnew ? 1 : 0, stCalls.iMsgctl) << "the owner and mode read";
        EXPECT_EQ(c.bQueueAnew ? 1 : 0, stCalls.iGeteuid);
        // The row that deletes the queue makes the server open another one, so the id the helpers
        // send to has to be read again.
        m_iQueue = m_pServer->GetQueueId();
        ASSERT_GE(m_iQueue, 0);
    }
}

TEST_F(DebugServerTest, LogLevelRequestSetsEveryModuleAndAnswersOk)
{
    // Module 0 stands for all modules. The table holds the level as its ASCII digit, so level 1
    // appears as 0x31 and level 3 as 0x33.
    Request(DEBUG_REQ_LOG_LEVEL, 0, 1);
    ASSERT_TRUE(Reply(2, &s_reply));
    EXPECT_EQ("ok", Text(s_reply));
    for (u32 u32Module = 0; u32Module <= IVRA_LOG_MODULE_MAX; ++u32Module) {
        ASSERT_EQ(0x31u, LogModuleLevel[u32Module]) << u32Module;
    }
    Request(DEBUG_REQ_LOG_LEVEL, 6, 3);
    ASSERT_TRUE(Reply(2, &s_reply));
    EXPECT_EQ(0x33u, LogModuleLevel[6]);
    // Module 5 still has the level of the first request, which shows that a request naming a
    // module leaves the others alone.
    EXPECT_EQ(0x31u, LogModuleLevel[5]);
    Request(DEBUG_REQ_LOG_LEVEL, 99, 3);   /* refused by the log, answered all the same */
    ASSERT_TRUE(Reply(2, &s_reply));
    EXPECT_EQ("ok", Text(s_reply));
}

TEST_F(DebugServerTest, RepliesAndOtherTypesWaitingInTheQueueStopNoRequest)
{
    /* replies nobody read at the head of the queue: plain ones among the request types and
     * a console's own above them, and short messages of types that are no request */
    const long alReplies[] = {2, 10, 4, DebugReplyType(DEBUG_REQ_TASKS, 0x0123)};
    for (long lType : alReplies) {
        SendReply(lType);
    }
    // 15 lies just above 14, the plain reply of the highest request type, and 0x10002 lies far
    // above it. Neither is ever read here, so these are the two messages counted at the end.
    for (long lType : {15L, 0x10002L}) {
        DebugRequestMsg stMsg{lType, {}};
        ASSERT_EQ(0, msgsnd(m_iQueue, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT)) << lType;
    }
    /* a request of a type above the unread plain replies is served */
    Request(DEBUG_REQ_STACK);
    ASSERT_TRUE(Reply(12, &s_reply));
    EXPECT_EQ(DEBUG_TEXT_NO_STACK, Text(s_reply));
    /* the unit's own reply left unread does not stop the next console */
    Request(DEBUG_REQ_LOG_LEVEL, 6, 2);
    Request(DEBUG_REQ_TASKS);
    // Messages of one type come out in the order they were sent, so the stale reply is read first
    // and the fresh task table second.
    ASSERT_TRUE(Reply(10, &s_reply));
    EXPECT_EQ("stale 10", Text(s_reply));
    ASSERT_TRUE(Reply(10, &s_reply)) << "the task table behind it";
    EXPECT_GE(DebugGetU32(s_reply.au8Data), 1u);
    /* what is no request is left for whoever reads it, as it was sent */
    ASSERT_TRUE(Reply(2, &s_reply));
    EXPECT_EQ("stale 2", Text(s_reply));
    ASSERT_TRUE(Reply(2, &s_reply));
    EXPECT_EQ("ok", Text(s_reply)) << "the reply left unread";
    ASSERT_TRUE(Reply(4, &s_reply));
    EXPECT_EQ("stale 4", Text(s_reply));
    const long lTagged = DebugReplyType(DEBUG_REQ_TASKS, 0x0123);
    ASSERT_TRUE(Reply(lTagged, &s_reply));
    EXPECT_EQ("stale " + std::to_string(lTagged), Text(s_reply));
    /* a short message of a plain reply type in the receive's way is none of the unit's replies:
     * taken and dropped, and the request behind it served */
    DebugRequestMsg stShort{6, {}};
    // Same length as a request, but with the plain reply type of the equipment-id request. The
    // single Poll inside the next Request must drop it and still return the request behind it.
    ASSERT_EQ(0, msgsnd(m_iQueue, &stShort, DEBUG_REQ_LEN, IPC_NOWAIT));
    Request(DEBUG_REQ_TASKS);
    ASSERT_TRUE(Reply(10, &s_reply));
    EXPECT_FALSE(Reply(6, &s_reply));
    EXPECT_NE(std::string::npos, RunLog().find("debugging: drop msg type 6 of 12 bytes"));
    EXPECT_EQ(-1, m_pServer->Poll(0));
    struct msqid_ds stDs;
    ASSERT_EQ(0, msgctl(m_iQueue, IPC_STAT, &stDs));
    EXPECT_EQ(2u, stDs.msg_qnum) << "the types above the requests";
}

TEST_F(DebugServerTest, AnOversizedMessageOfARequestTypeIsDroppedAndLoggedOnce)
{
    static DebugReplyMsg s_big;
    s_big.lType = DEBUG_REQ_TASKS;
    for (int i = 0; i < 2; ++i) {
        // The sizes are one byte and 1001 bytes over a request: 13 and 1013 bytes for the 12-byte
        // request.
        ASSERT_EQ(0, msgsnd(m_iQueue, &s_big, DEBUG_REQ_LEN + 1 + i * 1000, IPC_NOWAIT));
    }
    Request(DEBUG_REQ_LOG_LEVEL, 6, 2);
    ASSERT_TRUE(Reply(2, &s_reply));
    EXPECT_EQ(-1, m_pServer->Poll(0)) << "both oversized messages are gone";
    EXPECT_FALSE(Reply(10, &s_reply)) << "and were not answered";
    const std::string log = RunLog();
    const size_t uFirst = log.find("debugging: drop msg type 9");
    ASSERT_NE(std::string::npos, uFirst);
    // The second search starts one character behind the first hit, so it finds a repeated line.
    // Two messages were dropped, yet only one line may be there.
    EXPECT_EQ(std::string::npos, log.find("debugging: drop msg type 9", uFirst + 1)) << "logged once";
}

TEST_F(DebugServerTest, TwoConsolesAskingTheSameEachReadTheirOwnReply)
{
    for (u16 u16Tag : {u16(0x0123), u16(0x4567)}) {
        DebugRequest stReq{DEBUG_REQ_LOG_LEVEL, static_cast<u16>(u16Tag == 0x0123 ? 6 : 7), 2, 0, {}, u16Tag};
        DebugRequestMsg stMsg{};
        DebugPackRequest(&stReq, &stMsg);
        ASSERT_EQ(0, msgsnd(m_iQueue, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT));
    }
    /* both are taken before either console reads */
    for (int i = 0; i < 2; ++i) {
        // Both requests are dispatched while no reply has been read, so two answers to the same
        // request type wait side by side and only the tag separates them.
        ASSERT_EQ(static_cast<int>(DEBUG_REQ_LEN), m_pServer->Poll(0));
        m_pServer->Dispatch();
    }
    EXPECT_FALSE(Reply(2, &s_reply)) << "no untagged reply";
    // Read in the reverse order of asking, so the reply is found by its type and not by its place
    // in the queue.
    EXPECT_TRUE(Reply(DebugReplyType(DEBUG_REQ_LOG_LEVEL, 0x4567), &s_reply));
    EXPECT_TRUE(Reply(DebugReplyType(DEBUG_REQ_LOG_LEVEL, 0x0123), &s_reply));
    EXPECT_FALSE(Reply(0, &s_reply));

    /* the error reply of a superseded module-1 question goes to the console that asked it */
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, m_u32Peer, 0x2, 16));
    for (u16 u16Tag : {u16(0x0123), u16(0x4567)}) {
        DebugRequest stReq{DEBUG_REQ_SIG_VALUE, 0x8001, 0x1002, 0x20, {}, u16Tag};
        DebugRequestMsg stMsg{};
        DebugPackRequest(&stReq, &stMsg);
        ASSERT_EQ(0, msgsnd(m_iQueue, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT));
        ASSERT_EQ(static_cast<int>(DEBUG_REQ_LEN), m_pServer->Poll(0));
        m_pServer->Dispatch();
    }
    // The server holds one open question at a time. The second question ended the first, whose
    // console is told so under its own tag.
    ASSERT_TRUE(Reply(DebugReplyType(DEBUG_REQ_SIG_VALUE, 0x0123), &s_reply));
    EXPECT_EQ(DEBUG_TEXT_GET_ERR, Text(s_reply));
    EXPECT_FALSE(Reply(DebugReplyType(DEBUG_REQ_SIG_VALUE, 0x4567), &s_reply)) << "still waits for module 1";
    MsgHead *pstQ = nullptr;
    // Empties module 1's queue and frees both questions unanswered, so that the second one can end
    // only by ageing.
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstQ, 0) == 0) {
        IVRA_MsgFree(pstQ);
    }
    for (u32 i = 0; i < DEBUG_PENDING_POLLS; ++i) {
        m_pServer->AgePending();
    }
    ASSERT_TRUE(Reply(DebugReplyType(DEBUG_REQ_SIG_VALUE, 0x4567), &s_reply));
    EXPECT_EQ(DEBUG_TEXT_GET_ERR, Text(s_reply));
}

TEST_F(DebugServerTest, TaskTableHoldsAtMost56Tasks)
{
    /* fills the platform's task table, whose ids are never reused: in a process of its own */
    if (!zevtest::InOwnProcess()) {
        return;
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    // Goes past the 56 entries a reply can hold, so the table has to be cut; with fewer tasks the
    // count check would say nothing about the limit.
    while (QTA_TaskNumGet() < 60) {
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("a task with a name of 32 chars!!", &u32Task, faulttest::PeerTask, 20, 4096, 0,
                                     au32Args));
    }
    Request(DEBUG_REQ_TASKS);
    ASSERT_TRUE(Reply(10, &s_reply));
    Bytes data(s_reply.au8Data, s_reply.au8Data + DEBUG_REPLY_LEN);
    // The reply starts with a 32-bit entry count, and the entries follow from offset 4. Entry n
    // therefore begins at 4 + n * DEBUG_TASK_ENTRY_LEN, with the name as its first field.
    EXPECT_EQ(DEBUG_TASK_ENTRIES_MAX, U32At(data, 0));
    EXPECT_EQ("peer", std::string(reinterpret_cast<const char *>(&data[4])));
    /* a name of 31 characters (the platform keeps 31) and its terminator */
    EXPECT_EQ(0, memcmp(&data[4 + DEBUG_TASK_ENTRY_LEN], "a task with a name of 32 chars!", 31));
    EXPECT_EQ(0u, data[4 + DEBUG_TASK_ENTRY_LEN + 31]);
    EXPECT_EQ(0u, data[4 + DEBUG_TASK_ENTRIES_MAX * DEBUG_TASK_ENTRY_LEN]) << "nothing after the last entry";
}

TEST_F(DebugServerTest, StackReplyIsTheCrashFileCutTo2047Bytes)
{
    Request(DEBUG_REQ_STACK);
    ASSERT_TRUE(Reply(12, &s_reply));
    EXPECT_EQ(DEBUG_TEXT_NO_STACK, Text(s_reply));
    // 2100 bytes in all. Cut to 2047 they leave the 2000 letters a and 47 letters b, so the cut
    // falls inside the second run and a wrong length shows.
    std::string crash = std::string(2000, 'a') + std::string(100, 'b');
    zevtest::WriteBoardFile(FAULT_EXCEPT_SYS_FILE, crash);
    Request(DEBUG_REQ_STACK);
    ASSERT_TRUE(Reply(12, &s_reply));
    EXPECT_EQ(crash.substr(0, 2047), Text(s_reply));
}

TEST_F(DebugServerTest, QuestionWithoutEquipmentManagerIsAnsweredWithTheError)
{
    Request(DEBUG_REQ_SIG_VALUE, 0x8001, 1, 2);
    ASSERT_TRUE(Reply(4, &s_reply));
    EXPECT_EQ(DEBUG_TEXT_GET_ERR, Text(s_reply));
    Request(DEBUG_REQ_TYPE_EQUIPS, 0x8002);
    ASSERT_TRUE(Reply(6, &s_reply));
    // The reply repeats the type 0x8002, low byte first, and gives a count of zero: this binary
    // reply reports the failure as an empty list, not as a text.
    EXPECT_EQ((Bytes{0x02, 0x80, 0, 0}), Bytes(s_reply.au8Data, s_reply.au8Data + 4));
    Request(DEBUG_REQ_EQUIP_INFO, 0x8002);
    ASSERT_TRUE(Reply(8, &s_reply));
    // The first 16 bits are the result code, and a value other than zero tells the console that no
    // information follows.
    EXPECT_NE(0u, U16At(Bytes(s_reply.au8Data, s_reply.au8Data + 2), 0));
}

TEST_F(DebugServerTest, AnswerGoesToTheRequestItBelongsTo)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, m_u32Peer, 0x2, 16));
    Request(DEBUG_REQ_SIG_VALUE, 0x8001, 0x1002, 0x20);
    MsgHead *pstValueQ = nullptr;
    ASSERT_TRUE(Question(&pstValueQ));
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, pstValueQ->u16MsgType);
    EXPECT_EQ(IVRA_MODULE_FAULT, pstValueQ->u16SrcModule);
    // Equipment id 0x1002, one signal, signal id 0x20, each as 16 bits with the low byte first.
    // The equipment type 0x8001 is not part of the question.
    EXPECT_EQ((Bytes{0x02, 0x10, 1, 0, 0x20, 0}), Bytes(IVRA_MsgPayload(pstValueQ), IVRA_MsgPayload(pstValueQ) + 6));

    /* a second console asks before module 1 has answered the first */
    Request(DEBUG_REQ_TYPE_EQUIPS, 0x8002);
    ASSERT_TRUE(Reply(4, &s_reply)) << "the first console hears that no answer comes";
    EXPECT_EQ(DEBUG_TEXT_GET_ERR, Text(s_reply));
    MsgHead *pstIdsQ = nullptr;
    ASSERT_TRUE(Question(&pstIdsQ));
    EXPECT_EQ(IVRA_MSG_EQ_GET_TYPE_EQUIPS, pstIdsQ->u16MsgType);
    // The sequence is what separates a late answer from the awaited one, so two questions in a row
    // must not share it.
    EXPECT_NE(pstValueQ->u16Sequence, pstIdsQ->u16Sequence);

    /* the late answer of the first question is no answer to the second */
    MsgHead *pstLate = AnswerOf(pstValueQ, {0, 0, 0x02, 0x10, 1, 0, 0x20, 0, 4, 0, 1, 0, 0, 0});
    // Well formed, but it belongs to the question that was given up. Accepting it would send a
    // signal value to a console that asked for equipment ids.
    m_pServer->OnSigValueAnswer(pstLate);
    IVRA_MsgFree(pstLate);
    EXPECT_FALSE(Reply(0, &s_reply));
    /* nor is an answer of the right type with another sequence */
    MsgHead *pstOther = AnswerOf(pstIdsQ, {0x02, 0x80, 1, 0, 0x99, 0x99});
    // Only the sequence is wrong here; the message type fits the open question. The cast keeps the
    // sum in 16 bits, so 0xFFFF becomes 0.
    pstOther->u16Sequence = static_cast<u16>(pstOther->u16Sequence + 1);
    m_pServer->OnEquipAnswer(pstOther);
    IVRA_MsgFree(pstOther);
    EXPECT_FALSE(Reply(0, &s_reply));

    // Type 0x8002, count 2, then the ids 0x1003 and 0x1005, each with the low byte first.
    MsgHead *pstIds = AnswerOf(pstIdsQ, {0x02, 0x80, 2, 0, 0x03, 0x10, 0x05, 0x10});
    m_pServer->OnEquipAnswer(pstIds);
    IVRA_MsgFree(pstIds);
    ASSERT_TRUE(Reply(6, &s_reply));
    // The ninth byte lies behind the eight copied ones and must be zero, so the rest of the reply
    // holds no leftovers of an earlier answer.
    EXPECT_EQ((Bytes{0x02, 0x80, 2, 0, 0x03, 0x10, 0x05, 0x10, 0}), Bytes(s_reply.au8Data, s_reply.au8Data + 9));
    EXPECT_FALSE(m_pServer->HasPending());
    IVRA_MsgFree(pstValueQ);
    IVRA_MsgFree(pstIdsQ);
}

TEST_F(DebugServerTest, UnansweredQuestionTimesOutWithTheError)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, m_u32Peer, 0x2, 16));
    Request(DEBUG_REQ_EQUIP_INFO, 0x8002);
    MsgHead *pstQ = nullptr;
    ASSERT_TRUE(Question(&pstQ));
    EXPECT_EQ((Bytes{0x02, 0x80, 0, 0}), Bytes(IVRA_MsgPayload(pstQ), IVRA_MsgPayload(pstQ) + 4));
    // Runs one round less than the limit, so the question is still open afterwards and the next
    // AgePending is the one that ends it.
    for (u32 i = 0; i + 1 < DEBUG_PENDING_POLLS; ++i) {
        m_pServer->AgePending();
    }
    EXPECT_FALSE(Reply(8, &s_reply));
    m_pServer->AgePending();
    ASSERT_TRUE(Reply(8, &s_reply));
    EXPECT_EQ(1u, U16At(Bytes(s_reply.au8Data, s_reply.au8Data + 2), 0));
    /* the answer after the time-out finds nobody waiting */
    MsgHead *pstLate = AnswerOf(pstQ, {0, 0, 0, 0, 0, 0});
    m_pServer->OnEquipAnswer(pstLate);
    IVRA_MsgFree(pstLate);
    EXPECT_FALSE(Reply(0, &s_reply));
    IVRA_MsgFree(pstQ);
}

TEST_F(DebugServerTest, ValueAnswerIsFormattedByTheRegistrysDataType)
{
    // Gives the data types by which the value text is chosen. Signal 0x23 is left out on purpose
    // of the table below, where it shows the text for an unknown type.
    static const CfgHiddenSig kHidden[] = {{0x20, CFG_HIDDEN_TYPE(CFG_TYPE_FLOAT, 0)},
                                           {0x21, CFG_HIDDEN_TYPE(CFG_TYPE_IPV4, 0)},
                                           {0x22, CFG_HIDDEN_TYPE(CFG_TYPE_S16, 0)}};
    static const CfgTypeRecord kRecord = {0x8001,  9, nullptr, nullptr, 0, nullptr, 0, nullptr, 0,
                                          nullptr, 0, nullptr, 0,       nullptr, 0, nullptr, 3, kHidden};
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kRecord));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, m_u32Peer, 0x2, 16));
    struct Case {
        u16 u16SigId;
        Bytes answer;
        const char *pszText;
    };
    const Case kCases[] = {
        {0x20, {0, 0, 1, 0, 1, 0, 0x20, 0, 4, 0, 0x00, 0x00, 0xC0, 0x3F}, "1.500000"},
        {0x21, {0, 0, 1, 0, 1, 0, 0x21, 0, 4, 0, 0x0A, 0x01, 0xA8, 0xC0}, "192.168.1.10"},
        {0x22, {0, 0, 1, 0, 1, 0, 0x22, 0, 4, 0, 0xFE, 0xFF, 0, 0}, "-2"},
        {0x23, {0, 0, 1, 0, 1, 0, 0x23, 0, 4, 0, 0x41, 0, 0, 0}, "65:0.000000:A"},
        {0x20, {1, 0}, DEBUG_TEXT_GET_ERR},
        {0x20, {0, 0, 1, 0, 1, 0, 0x20, 0, 0, 0}, DEBUG_TEXT_GET_ERR},
        {0x20, {0, 0, 1, 0, 1, 0, 0x20, 0, 200, 0, 1, 2}, DEBUG_TEXT_GET_ERR},   /* longer than the message */
    };
    // Each round finishes its question before the next one starts; a question left open would be
    // superseded and add an error reply of the same type.
    for (const Case &c : kCases) {
        Request(DEBUG_REQ_SIG_VALUE, 0x8001, 1, c.u16SigId);
        MsgHead *pstQ = nullptr;
        ASSERT_TRUE(Question(&pstQ));
        MsgHead *pstA = AnswerOf(pstQ, c.answer);
        m_pServer->OnSigValueAnswer(pstA);
        IVRA_MsgFree(pstA);
        IVRA_MsgFree(pstQ);
        ASSERT_TRUE(Reply(4, &s_reply)) << c.pszText;
        EXPECT_EQ(c.pszText, Text(s_reply));
    }
}

/* ---- signal set on equipment ---- */

const u32 kU32Max = 100, kU32Min = 0;
const float kFMax = 50.0f, kFMin = 0.0f;
// The upper limit comes before the lower one, and both point to values of the signal's own type.
const EquipSigSetAttr kAttrU32 = {0x2001, 0, nullptr, &kU32Max, &kU32Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kAttrF = {0x2002, 0, nullptr, &kFMax, &kFMin, nullptr, nullptr, nullptr};
// Signal 0x2003 is eight bytes long, while a set request carries four, so it serves as the signal
// that cannot be set this way.
const EquipSigDesc kDebugSigs[] = {
    /* id     kind              type             length  attribute */
    {0x2001,  SIG_KIND_SETTING, IVRA_TYPE_U32,   4,      &kAttrU32},
    {0x2002,  SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,      &kAttrF},
    {0x2003,  SIG_KIND_SETTING, IVRA_TYPE_RAW,   8,      nullptr},
};
constexpr u16 kPsu = 0x8002;

// Adds a real equipment manager with two instances of one type, so a set runs through to a stored
// value that the tests read back from the equipment itself.
class DebugSetTest : public DebugServerTest {
protected:
    void SetUp() override
    {
        DebugServerTest::SetUp();
        m_pManager = faulttest::StartEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        m_first = faulttest::AddTestEquip(m_pManager, 0x1002, kPsu, 1, kDebugSigs, 3);
        m_second = faulttest::AddTestEquip(m_pManager, 0x1003, kPsu, 2, kDebugSigs, 3);
        ASSERT_TRUE(m_first && m_second);
    }
    void TearDown() override
    {
        // The equipment goes before the manager it was added to is reset, and the base fixture is
        // taken down last because it was set up first.
        m_first.reset();
        m_second.reset();
        if (m_pManager != nullptr) {
            m_pManager->ResetForTest();
        }
        DebugServerTest::TearDown();
    }
    template <typename T>
    u16 Set(u16 u16Type, u16 u16Equip, u16 u16Sig, T value)
    {
        u32 u32Bits = 0;
        // Copies exactly four bytes, so T must be a type of that size such as u32 or float; a cast
        // would turn 12.5f into 12 instead of keeping its bits.
        memcpy(&u32Bits, &value, 4);
        Request(DEBUG_REQ_SET_SIG, u16Type, u16Equip, u16Sig, u32Bits);
        // A fatal assertion is not possible in a function that returns a value, so a missing reply
        // is only recorded. Zero in the first two bytes of the reply means that the set was
        // accepted.
        EXPECT_TRUE(Reply(14, &s_reply));
        return U16At(Bytes(s_reply.au8Data, s_reply.au8Data + 2), 0);
    }
    template <typename T>
    static T Value(faulttest::CFaultTestEquip &equip, u16 u16Sig)
    {
        // Eight bytes hold the longest signal of the table, whatever the size of T.
        u8 au8Buf[8] = {0};
        EXPECT_EQ(0u, equip.GetSigValue(u16Sig, au8Buf));
        T value;
        memcpy(&value, au8Buf, sizeof(T));
        return value;
    }
    CIvraEquipManager *m_pManager = nullptr;
    faulttest::TestEquipPtr m_first;
    faulttest::TestEquipPtr m_second;
};

TEST_F(DebugSetTest, SetReachesOnlyTheNamedInstance)
{
    EXPECT_EQ(0u, Set<u32>(kPsu, 0x1003, 0x2001, 42));
    EXPECT_EQ(42u, Value<u32>(*m_second, 0x2001));
    // The other instance has the same type and the same signals, so the equipment id alone decides
    // which one changes.
    EXPECT_EQ(0u, Value<u32>(*m_first, 0x2001));
    EXPECT_EQ(0u, Set<float>(kPsu, 0x1002, 0x2002, 12.5f));
    EXPECT_EQ(12.5f, Value<float>(*m_first, 0x2002));
}

TEST_F(DebugSetTest, RefusedSetAnswersTheErrorAndKeepsTheOldValue)
{
    ASSERT_EQ(0u, Set<u32>(kPsu, 0x1003, 0x2001, 42));
    ASSERT_EQ(0u, Set<float>(kPsu, 0x1003, 0x2002, 12.5f));
    struct Case {
        const char *pszWhat;
        u16 u16Type;
        u16 u16Equip;
        u16 u16Sig;
        u32 u32Bits;
    };
    float fHigh = 60.0f;
    float fLow = -1.0f;
    u32 u32High = 0;
    u32 u32Low = 0;
    memcpy(&u32High, &fHigh, 4);
    memcpy(&u32Low, &fLow, 4);
    // Most rows differ from an accepted set in one respect: 101 is one above the limit of 100,
    // 60.0 and -1.0 lie outside 0 to 50, 0x1009 was never added, and 0x1003 exists but has type
    // 0x8002 instead of 0x8010.
    const Case kCases[] = {
        {"above the limit",        kPsu,   0x1003, 0x2001, 101},
        {"the invalid marker",     kPsu,   0x1003, 0x2001, 0xFFFFFFFFu},
        {"float above the limit",  kPsu,   0x1003, 0x2002, u32High},
        {"float below the limit",  kPsu,   0x1003, 0x2002, u32Low},
        {"unknown equipment id",   kPsu,   0x1009, 0x2001, 7},
        {"id of another type",     0x8010, 0x1003, 0x2001, 7},
        {"unknown signal",         kPsu,   0x1003, 0x2009, 7},
        {"longer than the value",  kPsu,   0x1003, 0x2003, 7},
    };
    for (const Case &c : kCases) {
        Request(DEBUG_REQ_SET_SIG, c.u16Type, c.u16Equip, c.u16Sig, c.u32Bits);
        ASSERT_TRUE(Reply(14, &s_reply)) << c.pszWhat;
        EXPECT_EQ(DEBUG_TEXT_SET_ERR, Text(s_reply)) << c.pszWhat;
    }
    // The values set at the start must have survived all the refused sets, which shows that a
    // refusal comes before anything is stored.
    EXPECT_EQ(42u, Value<u32>(*m_second, 0x2001));
    EXPECT_EQ(12.5f, Value<float>(*m_second, 0x2002));
    EXPECT_EQ(0u, Value<u32>(*m_first, 0x2001));
}

TEST_F(DebugSetTest, RequestsCutAtEveryFieldAreDroppedAndChangeNothing)
{
    ASSERT_EQ(0u, Set<u32>(kPsu, 0x1003, 0x2001, 42));
    // Brings all modules to level 2, so the cut request for level 4 on module 6 would show in the
    // comparison if it were carried out.
    Request(DEBUG_REQ_LOG_LEVEL, 0, 2);
    ASSERT_TRUE(Reply(2, &s_reply));
    u8 au8LevelsBefore[sizeof(LogModuleLevel)];
    memcpy(au8LevelsBefore, LogModuleLevel, sizeof(au8LevelsBefore));
    struct Whole {
        const char *pszName;
        long lType;
        u16 u16P1;
        u16 u16P2;
        u16 u16P3;
        u32 u32Value;
    };
    /* each whole request would change a level or a value, ask module 1 or be answered */
    const Whole astRequests[] = {
        {"log level",      DEBUG_REQ_LOG_LEVEL,   6,    4,      0,      0},
        {"signal value",   DEBUG_REQ_SIG_VALUE,   kPsu, 0x1003, 0x2001, 0},
        {"equipment ids",  DEBUG_REQ_TYPE_EQUIPS, kPsu, 0,      0,      0},
        {"equipment info", DEBUG_REQ_EQUIP_INFO,  kPsu, 0,      0,      0},
        {"tasks",          DEBUG_REQ_TASKS,       0,    0,      0,      0},
        {"back-trace",     DEBUG_REQ_STACK,       0,    0,      0,      0},
        {"set",            DEBUG_REQ_SET_SIG,     kPsu, 0x1003, 0x2001, 7},
    };
    for (const Whole &w : astRequests) {
        DebugRequest stReq{w.lType, w.u16P1, w.u16P2, w.u16P3, {}};
        memcpy(stReq.au8Value, &w.u32Value, 4);
        DebugRequestMsg stMsg{};
        DebugPackRequest(&stReq, &stMsg);
        // Lengths 0 to 11 of a 12-byte request, so each field is missing in whole or in part at
        // least once. Length 0 is valid for msgsnd: the message then consists of its type alone.
        for (size_t n = 0; n < DEBUG_REQ_LEN; ++n) {
            SCOPED_TRACE(std::string(w.pszName) + " cut at " + std::to_string(n));
            ASSERT_EQ(0, msgsnd(m_iQueue, &stMsg, n, IPC_NOWAIT));
            const int iTaken = m_pServer->Poll(0);
            // An empty queue gives the same -1, so this alone does not prove that the message was
            // taken; the message count after the loop does.
            EXPECT_EQ(-1, iTaken) << "taken and dropped";
            if (iTaken >= 0) {
                m_pServer->Dispatch();   /* as the fault manager's poll does with what it takes */
            }
            EXPECT_FALSE(Reply(w.lType + 1, &s_reply)) << "not answered";
            MsgHead *pstQ = nullptr;
            EXPECT_NE(0, IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstQ, 0)) << "module 1 is not asked";
            IVRA_MsgFree(pstQ);
            EXPECT_EQ(42u, Value<u32>(*m_second, 0x2001));
            EXPECT_EQ(0u, Value<u32>(*m_first, 0x2001));
            EXPECT_EQ(0, memcmp(au8LevelsBefore, LogModuleLevel, sizeof(au8LevelsBefore))) << "no log level changed";
        }
    }
    struct msqid_ds stDs;
    ASSERT_EQ(0, msgctl(m_iQueue, IPC_STAT, &stDs));
    EXPECT_EQ(0u, stDs.msg_qnum) << "every cut request left the queue";
    EXPECT_EQ(0u, Set<u32>(kPsu, 0x1003, 0x2001, 7)) << "a whole request after them is served";
    EXPECT_EQ(7u, Value<u32>(*m_second, 0x2001));
}

/* The text follows the registry's data type only: a signal no record knows
 * (code 0) is shown as its 32-bit integer, its float and its text. */
TEST_F(DebugSetTest, ValueOfASignalTheRegistryDoesNotKnowShowsEveryReading)
{
    ASSERT_EQ(0u, Set<float>(kPsu, 0x1003, 0x2002, 2.25f));
    /* module 1 is the equipment manager's, whose task holds its events until the start: the test answers */
    Request(DEBUG_REQ_SIG_VALUE, kPsu, 0x1003, 0x2002);
    MsgHead *pstQ = nullptr;
    ASSERT_TRUE(Question(&pstQ));
    // Result 0, equipment 0x1003, one signal, id 0x2002, length 4. The data is 0x40100000, which
    // reads as the integer 1074790400 and as the float 2.25; its first byte is zero, so the text
    // after the last colon is empty.
    MsgHead *pstA = AnswerOf(pstQ, {0, 0, 0x03, 0x10, 1, 0, 0x02, 0x20, 4, 0, 0x00, 0x00, 0x10, 0x40});
    m_pServer->OnSigValueAnswer(pstA);
    IVRA_MsgFree(pstA);
    IVRA_MsgFree(pstQ);
    ASSERT_TRUE(Reply(4, &s_reply));
    EXPECT_EQ("1074790400:2.250000:", Text(s_reply)) << "the bytes 00 00 10 40: no text";
}

TEST(DebugValueText, EveryDataTypeHasItsText)
{
    struct Case {
        u32 u32Type;
        Bytes value;
        const char *pszText;
    };
    // Bytes beyond the width of the type are ignored: FF 01 gives 255 for type 1 and -1 for type
    // 2. Type 14 ends at the first zero byte or at the given length, so V100 needs no terminator
    // of its own.
    const Case kCases[] = {
        {1,  {0xFF, 0x01, 0, 0},       "255"},
        {2,  {0xFF, 0x01, 0, 0},       "-1"},
        {3,  {0xFF, 0xFF, 1, 0},       "65535"},
        {4,  {0x00, 0x80, 0, 0},       "-32768"},
        {5,  {0x10, 0x27, 0, 0},       "10000"},
        {7,  {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {8,  {0x00, 0x00, 0x60, 0x40}, "3.500000"},
        {13, {0x01, 0x00, 0x00, 0x7F}, "127.0.0.1"},
        {14, {'V', '1', '0', '0'},     "V100"},
        {14, {'A', 'B', 0, 'C'},       "AB"},
    };
    for (const Case &c : kCases) {
        char szText[64];
        DebugFormatValue(c.u32Type, c.value.data(), static_cast<u16>(c.value.size()), szText, sizeof(szText));
        EXPECT_STREQ(c.pszText, szText) << c.u32Type;
    }
    const u8 au8Short[1] = {7};
    char szText[64];
    // Type 5 takes four bytes, as the row with 10000 shows, but only one is given here. The
    // missing ones count as zero and the result is 7.
    DebugFormatValue(5, au8Short, 1, szText, sizeof(szText));
    EXPECT_STREQ("7", szText) << "a short value reads no further than its length";
}

}  // namespace
