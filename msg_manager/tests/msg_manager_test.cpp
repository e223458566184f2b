/*
 * Runs the message manager on the simulated platform and checks its result codes, the order of
 * messages and who has to free them. The fixture starts the manager for each test and supplies a
 * task to register as an owner. An accepted post hands the message to whoever receives it, a
 * refused one leaves it with the sender; counts of live blocks check that balance. Two tests run a
 * receiving task, which reaches the test's local record through a global pointer set before the
 * task starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "msg_manager.h"
#include "qta.h"
#include "sim_control.h"

namespace {

constexpr u16 kModA = 20;
constexpr u16 kModB = 21;
constexpr u32 kBitA = 0x1;

// Looks the manager's handle up by name, from the highest number down. The loop tests before it
// decrements, so the unsigned counter reaches 0 without wrapping: a maximum of 2 visits 2, 1 and
// 0. 0xFFFFFFFF means no such name.
u32 MsgHandle()
{
    u32 u32Max = 0;
    QTA_HandleMaxGetSafe(&u32Max);
    /* the newest handle of that name: every start of the manager makes one */
    for (u32 u32Handle = u32Max + 1; u32Handle-- > 0;) {
        char szName[QTA_HANDLE_NAME_LEN] = {0};
        if (QTA_HandleNameGet(u32Handle, szName, sizeof(szName)) == 0 && strcmp(szName, "msg manager") == 0) {
            return u32Handle;
        }
    }
    return 0xFFFFFFFFu;
}

u32 LiveMessages()
{
    QtaHandleStat stStat{};
    EXPECT_EQ(0u, QTA_HandleStatGet(MsgHandle(), &stStat));
    return stStat.u32LiveBlocks;
}

void IdleTask(u32, u32, u32, u32) { QTA_TaskDelay(5000); }

class MsgManagerTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body. Several tests register module 20 anew, which
    // relies on this start clearing the registrations of the test before.
    void SetUp() override
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, QTA_TaskCreate("IDLE", &m_u32IdleTask, IdleTask, 20, 0, 0, nullptr));
    }
    u32 m_u32IdleTask = 0;   /* owns module A where nobody reads: its event writes succeed */
};

TEST_F(MsgManagerTest, AllocWritesTheHeaderAndZeroesThePayload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kModA, 0x0201, 0x1234, 5);
    ASSERT_NE(nullptr, pstMsg);
    // Fields lie low byte first: source 20, type 0x0201 as 01 02, sequence 0x1234 as 34 12, and
    // length 5 at offset 10. The last bytes are the payload, which must be zero.
    const u8 au8Expected[] = {20, 0, 0, 0, 0x01, 0x02, 0x34, 0x12, 0, 0, 5, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(au8Expected, pstMsg, sizeof(au8Expected)));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(0u, LiveMessages());
}

TEST_F(MsgManagerTest, EmptyPayloadIsABareHeader)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kModA, 0x0101, 0, 0);
    ASSERT_NE(nullptr, pstMsg);
    QtaMemBlockInfo stInfo{};
    ASSERT_EQ(0u, QTA_GetMemBlockInfo(pstMsg, &stInfo));
    EXPECT_EQ(IVRA_MSG_HEAD_LEN, stInfo.u32Size);
    IVRA_MsgFree(pstMsg);
}

TEST_F(MsgManagerTest, AllocRefusedByTheMemoryServiceGivesNull)
{
    SIM_MemFailNext(MsgHandle(), 1);
    EXPECT_EQ(nullptr, IVRA_MsgAlloc(kModA, 0x0101, 0, 4));
    MsgHead *pstMsg = IVRA_MsgAlloc(kModA, 0x0101, 0, 4);
    EXPECT_NE(nullptr, pstMsg);
    IVRA_MsgFree(pstMsg);
}

TEST_F(MsgManagerTest, RegistrationRefusals)
{
    struct Case {
        u16 u16Module;
        u32 u32Depth;
        u16 u16Expected;
    };
    const Case astCases[] = {
        {64, 8, IVRA_MSG_ERR_MODULE},
        {0xFFFF, 8, IVRA_MSG_ERR_MODULE},
        {kModA, 0, IVRA_MSG_ERR_DEPTH},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Expected, IVRA_MsgModuleReg(c.u16Module, 1, kBitA, c.u32Depth)) << c.u16Module;
    }
}

TEST_F(MsgManagerTest, SecondRegistrationIsRefusedAndTheFirstStays)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, m_u32IdleTask, kBitA, 1));
    // The refused call asks for depth 8. Had it replaced the first registration, the second post
    // below would fit.
    EXPECT_EQ(IVRA_MSG_ERR_REGISTERED, IVRA_MsgModuleReg(kModA, m_u32IdleTask, kBitA, 8));
    /* depth 1 still holds: a second message does not fit */
    MsgHead *pstFirst = IVRA_MsgAlloc(kModB, 1, 0, 0);
    MsgHead *pstSecond = IVRA_MsgAlloc(kModB, 2, 0, 0);
    EXPECT_EQ(0u, IVRA_MsgPost(kModA, pstFirst, 0));
    EXPECT_EQ(IVRA_MSG_ERR_QUEUE_WRITE, IVRA_MsgPost(kModA, pstSecond, 0));
    IVRA_MsgFree(pstSecond);
    MsgHead *pstMsg = nullptr;
    ASSERT_EQ(0u, IVRA_MsgRecv(kModA, &pstMsg, 1));
    // The queue carries the pointer itself: the receiver gets the very block the sender allocated.
    EXPECT_EQ(pstFirst, pstMsg);
    IVRA_MsgFree(pstMsg);
}

TEST_F(MsgManagerTest, PostRefusals)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kModB, 0x0101, 7, 2);
    ASSERT_NE(nullptr, pstMsg);
    // Module 20 has no queue in this test, yet the null message is what gets reported.
    EXPECT_EQ(IVRA_MSG_ERR_NULL, IVRA_MsgPost(kModA, nullptr, 1));
    EXPECT_EQ(IVRA_MSG_ERR_MODULE, IVRA_MsgPost(64, pstMsg, 1));
    // An id that passes the range check but has no queue gives the same code as a full queue;
    // receiving has a separate code for it.
    EXPECT_EQ(IVRA_MSG_ERR_QUEUE_WRITE, IVRA_MsgPost(IVRA_MODULE_ANONYMOUS, pstMsg, 1));
    EXPECT_EQ(IVRA_MSG_ERR_QUEUE_WRITE, IVRA_MsgPost(kModA, pstMsg, 1));
    /* a refused message stays with the sender, who frees it exactly once */
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(0u, LiveMessages());
}

TEST_F(MsgManagerTest, ReceiveRefusals)
{
    MsgHead *pstMsg = nullptr;
    EXPECT_EQ(IVRA_MSG_ERR_NULL, IVRA_MsgRecv(kModA, nullptr, 1));
    EXPECT_EQ(IVRA_MSG_ERR_MODULE, IVRA_MsgRecv(64, &pstMsg, 1));
    EXPECT_EQ(IVRA_MSG_ERR_NO_QUEUE, IVRA_MsgRecv(kModA, &pstMsg, 1));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, 0, kBitA, 4));
    EXPECT_EQ(IVRA_MSG_ERR_RECV, IVRA_MsgRecv(kModA, &pstMsg, 1));
    EXPECT_EQ(nullptr, pstMsg);
}

TEST_F(MsgManagerTest, FreeOfNullIsIgnored)
{
    MsgHead *pstLive = IVRA_MsgAlloc(kModA, 0x0101, 0, 4);
    ASSERT_NE(nullptr, pstLive);
    IVRA_MsgFree(nullptr);
    /* the null free released nothing: the live message is still a block of the manager */
    QtaMemBlockInfo stInfo{};
    EXPECT_EQ(0u, QTA_GetMemBlockInfo(pstLive, &stInfo));
    IVRA_MsgFree(pstLive);
    EXPECT_EQ(0u, LiveMessages());
}

/* A receiving task: waits on its event word and drains its queue into a log of types. */
struct Receiver {
    std::atomic<u32> u32TaskId{0};
    // Raised last for each message, after the log entry and the free. A test that reads 40
    // therefore knows that 40 messages are logged and freed.
    std::atomic<u32> u32Received{0};
    std::atomic<bool> bStop{false};
    u16 au16Types[64] = {0};
    u16 au16Sequences[64] = {0};
    u16 au16Dst[64] = {0};
};
Receiver *g_pstReceiver = nullptr;

void ReceiverTask(u32, u32, u32, u32)
{
    Receiver &rx = *g_pstReceiver;
    while (!rx.bStop.load()) {
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 50, &u32Events) != 0) {
            continue;
        }
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(kModA, &pstMsg, 1) == 0) {
            u32 u32Index = rx.u32Received.load();
            // Beyond 64 messages nothing is logged, but the message is still freed and counted.
            if (u32Index < 64) {
                rx.au16Types[u32Index] = pstMsg->u16MsgType;
                rx.au16Sequences[u32Index] = pstMsg->u16Sequence;
                rx.au16Dst[u32Index] = pstMsg->u16DstModule;
            }
            IVRA_MsgFree(pstMsg);
            rx.u32Received.fetch_add(1);
        }
    }
}

TEST_F(MsgManagerTest, MessagesReachTheOwningTaskInOrder)
{
    Receiver rx;
    g_pstReceiver = &rx;
    u32 u32TaskId = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("RX", &u32TaskId, ReceiverTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, u32TaskId, kBitA, 64));
    // 40 messages stay below the depth of 64, so no post depends on how fast the receiver drains.
    // Types run from 0x0200 to 0x0227, which makes a loss or a swap visible.
    for (u16 i = 0; i < 40; ++i) {
        MsgHead *pstMsg = IVRA_MsgAlloc(kModB, static_cast<u16>(0x0200 + i), static_cast<u16>(1000 + i), 4);
        ASSERT_NE(nullptr, pstMsg);
        ASSERT_EQ(0u, IVRA_MsgPost(kModA, pstMsg, 100));
    }
    for (int i = 0; i < 2000 && rx.u32Received.load() < 40; ++i) {
        QTA_TaskDelay(1);
    }
    rx.bStop.store(true);
    // The record lives in this stack frame, so the test must not return while the task can still
    // touch it.
    while (QTA_TaskIdValidate(u32TaskId) == 1) {
        QTA_TaskDelay(1);
    }
    ASSERT_EQ(40u, rx.u32Received.load());
    for (u16 i = 0; i < 40; ++i) {
        EXPECT_EQ(0x0200 + i, rx.au16Types[i]);
        EXPECT_EQ(1000 + i, rx.au16Sequences[i]);
        EXPECT_EQ(kModA, rx.au16Dst[i]);
    }
    EXPECT_EQ(0u, LiveMessages());
}

/* A task asleep on its event word: every wake-up looks into the queue at once, without waiting. */
struct WakeCheck {
    // Raised after the look into the queue, so when the test sees it move the other counter is
    // already settled.
    std::atomic<u32> u32Woken{0};
    std::atomic<u32> u32FoundAtOnce{0};
    std::atomic<bool> bStop{false};
};
WakeCheck *g_pstWakeCheck = nullptr;

void WakeCheckTask(u32, u32, u32, u32)
{
    WakeCheck &wc = *g_pstWakeCheck;
    while (!wc.bStop.load()) {
        u32 u32Events = 0;
        if (QTA_EventRead(kBitA, QTA_EVENT_ANY, 50, &u32Events) != 0) {
            continue;
        }
        MsgHead *pstMsg = nullptr;
        // One receive with no waiting and no draining: a message queued only after its event could
        // be missed here and leave the two counters apart.
        if (IVRA_MsgRecv(kModA, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
            wc.u32FoundAtOnce.fetch_add(1);
        }
        wc.u32Woken.fetch_add(1);
    }
}

TEST_F(MsgManagerTest, OneWakeUpCarriesThePostedMessage)
{
    WakeCheck wc;
    g_pstWakeCheck = &wc;
    u32 u32TaskId = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("WAKE", &u32TaskId, WakeCheckTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, u32TaskId, kBitA, 4));
    const u32 kPosts = 200;
    for (u32 i = 0; i < kPosts; ++i) {
        MsgHead *pstMsg = IVRA_MsgAlloc(kModB, 0x0201, static_cast<u16>(i), 4);
        ASSERT_NE(nullptr, pstMsg);
        ASSERT_EQ(0u, IVRA_MsgPost(kModA, pstMsg, 0));
        /* one message at a time: the receiver is asleep again before the next post */
        for (int iWait = 0; iWait < 2000 && wc.u32Woken.load() < i + 1; ++iWait) {
            QTA_TaskDelay(1);
        }
        // Exact equality catches both a lost and a surplus wake-up: after post 3 the count must be
        // 4.
        ASSERT_EQ(i + 1, wc.u32Woken.load()) << "post " << i << " woke the task " << wc.u32Woken.load() - i << " times";
    }
    wc.bStop.store(true);
    while (QTA_TaskIdValidate(u32TaskId) == 1) {
        QTA_TaskDelay(1);
    }
    // 200 finds in 200 wake-ups need the post to write the queue before it raises the event.
    EXPECT_EQ(kPosts, wc.u32FoundAtOnce.load()) << "a wake-up came before its message was readable";
    EXPECT_EQ(0u, LiveMessages());
}

TEST_F(MsgManagerTest, FullQueueRefusesThePostAndKeepsEarlierMessagesInOrder)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, m_u32IdleTask, kBitA, 3));
    MsgHead *apstMsgs[4];
    for (u16 i = 0; i < 4; ++i) {
        apstMsgs[i] = IVRA_MsgAlloc(kModB, i, 0, 0);
        ASSERT_NE(nullptr, apstMsgs[i]);
    }
    for (u16 i = 0; i < 3; ++i) {
        ASSERT_EQ(0u, IVRA_MsgPost(kModA, apstMsgs[i], 0));
    }
    // Three messages fill the depth of 3 and nobody reads, so the fourth finds no room within its
    // time of 5 and is refused.
    EXPECT_EQ(IVRA_MSG_ERR_QUEUE_WRITE, IVRA_MsgPost(kModA, apstMsgs[3], 5));
    IVRA_MsgFree(apstMsgs[3]);
    for (u16 i = 0; i < 3; ++i) {
        MsgHead *pstMsg = nullptr;
        ASSERT_EQ(0u, IVRA_MsgRecv(kModA, &pstMsg, 1));
        EXPECT_EQ(i, pstMsg->u16MsgType);
        IVRA_MsgFree(pstMsg);
    }
    EXPECT_EQ(0u, LiveMessages());
}

TEST_F(MsgManagerTest, FailedWakeUpLeavesNothingQueued)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, m_u32IdleTask, kBitA, 8));
    MsgHead *pstKept = IVRA_MsgAlloc(kModB, 1, 0, 0);
    ASSERT_EQ(0u, IVRA_MsgPost(kModA, pstKept, 0));
    MsgHead *pstRefused = IVRA_MsgAlloc(kModB, 2, 0, 0);
    // Armed after the first post, so the failure hits the second one. The depth of 8 rules out a
    // full queue as the cause.
    SIM_EventWriteFailNext(1);
    EXPECT_EQ(IVRA_MSG_ERR_EVENT, IVRA_MsgPost(kModA, pstRefused, 0));
    /* the sender frees the refused message; the receiver must never see it */
    IVRA_MsgFree(pstRefused);
    MsgHead *pstMsg = nullptr;
    // The failed post must leave the earlier message in place and its own out of the queue;
    // otherwise a receive here would return a block its sender has already freed.
    ASSERT_EQ(0u, IVRA_MsgRecv(kModA, &pstMsg, 1));
    EXPECT_EQ(pstKept, pstMsg);
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(IVRA_MSG_ERR_RECV, IVRA_MsgRecv(kModA, &pstMsg, 1));
    EXPECT_EQ(0u, LiveMessages());
}

TEST_F(MsgManagerTest, ARequestFromTheReceiverItselfOrAnUnregisteredModuleIsNoPeers)
{
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModA, m_u32IdleTask, kBitA, 4));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kModB, m_u32IdleTask, kBitA, 4));
    struct Case {
        u16 u16Receiver;
        u16 u16Source;
        u16 u16Expected;
        bool bFirst;
    };
    // The rows build on one another: the first flag is true once per receiver and source, so a
    // changed order changes the expected values.
    const Case astCases[] = {
        {kModA, kModB, 0, false},
        {kModA, kModA, IVRA_MSG_ERR_SENDER, true},    /* answered into its own queue forever */
        {kModA, kModA, IVRA_MSG_ERR_SENDER, false},   /* logged once */
        {kModA, 33, IVRA_MSG_ERR_SENDER, true},       /* no queue to answer into */
        {kModB, kModB, IVRA_MSG_ERR_SENDER, true},    /* each receiver notes its own */
        {kModB, 0xFFFF, IVRA_MSG_ERR_SENDER, true},
        {kModB, 0x1234, IVRA_MSG_ERR_SENDER, false},  /* every source beyond the table is one */
        {kModB, kModA, 0, false},
        {IVRA_MSG_MODULE_MAX, kModA, IVRA_MSG_ERR_SENDER, false},
    };
    for (const Case &c : astCases) {
        MsgHead *pstMsg = IVRA_MsgAlloc(c.u16Source, 0x0101, 1, 0);
        ASSERT_NE(nullptr, pstMsg);
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails the row.
        bool bFirst = !c.bFirst;
        EXPECT_EQ(c.u16Expected, IVRA_MsgCheckSender(c.u16Receiver, pstMsg, &bFirst)) << c.u16Receiver << "<-" << c.u16Source;
        EXPECT_EQ(c.bFirst, bFirst) << c.u16Receiver << "<-" << c.u16Source;
        IVRA_MsgFree(pstMsg);
    }
    // The receiver is registered, so the refusal comes from the null message; the null flag
    // pointer must be tolerated too.
    EXPECT_EQ(IVRA_MSG_ERR_SENDER, IVRA_MsgCheckSender(kModA, nullptr, nullptr));
}

}  // namespace
