/*
 * The ring queue as the daemon builds it: capacity, order, batches, the
 * refused initialisations, clear, and a queue never set up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ring_queue.h"

namespace {

// Builds an item that can be told from its neighbours: id 300 gives can_dlc 3, data[0] 44 and
// data[7] 1. The memset matters because whole items, padding included, are compared with memcmp.
BUF_T Item(uint32_t u32Id)
{
    BUF_T item;
    memset(&item, 0, sizeof(item));
    item.can_id = u32Id;
    item.can_dlc = static_cast<uint8_t>(u32Id % 9);
    item.data[0] = static_cast<uint8_t>(u32Id);
    item.data[7] = static_cast<uint8_t>(u32Id >> 8);
    return item;
}

class RingQueueTest : public ::testing::Test {
protected:
    // Zeroing gives the null m_pBuf that RingQ_Init insists on, and lets a test use a queue that
    // was never set up.
    void SetUp() override { memset(&m_q, 0, sizeof(m_q)); }
    void TearDown() override
    {
        // RingQM_Exit takes and destroys the lock, so it runs just for queues that were set up. It
        // leaves m_pBuf null, which makes a second TearDown do nothing.
        if (m_q.m_struRingQ.m_pBuf != nullptr) {
            RingQM_Exit(&m_q);
        }
    }
    void Push(uint32_t u32From, uint32_t u32Count)
    {
        for (uint32_t i = 0; i < u32Count; ++i) {
            const BUF_T item = Item(u32From + i);
            RingQM_PushBack(&m_q, &item);
        }
    }
    RINGQM m_q;
};

TEST_F(RingQueueTest, FiveHundredTwelveSlotsHoldFiveHundredElevenInOrder)
{
    ASSERT_EQ(0, RingQM_Init(&m_q, 512));
    // After 511 pushes rear is 511 and its successor wraps to 0, which is front, so id 511 finds
    // no room.
    Push(0, 512);   /* the 512th push is dropped */
    EXPECT_EQ(511u, RingQ_Size(&m_q.m_struRingQ));
    for (uint32_t i = 0; i < 511; ++i) {
        BUF_T out;
        ASSERT_EQ(0, RingQM_PopFront(&m_q, &out)) << i;
        const BUF_T want = Item(i);
        ASSERT_EQ(0, memcmp(&want, &out, sizeof(out))) << "item " << i;
    }
    BUF_T out;
    EXPECT_EQ(-1, RingQM_PopFront(&m_q, &out)) << "the dropped item is not there";
}

TEST_F(RingQueueTest, BatchPopTakesTheOldestUpToTheAskedCount)
{
    struct Case {
        uint32_t u32Queued;
        uint32_t u32Asked;
        uint32_t u32Got;
    };
    const Case kCases[] = {{100, 32, 32}, {5, 32, 5}, {32, 32, 32}, {1, 1, 1}};
    for (const Case &c : kCases) {
        // Each case needs a fresh queue, so the fixture's own steps are run by hand; the extra
        // TearDown after the test finds a null buffer.
        SetUp();
        ASSERT_EQ(0, RingQM_Init(&m_q, 512));
        Push(1000, c.u32Queued);
        std::vector<BUF_T> out(32);
        // No case expects 999, so a count that was never written would show.
        uint32_t u32Count = 999;
        EXPECT_EQ(0, RingQM_PopNFront(&m_q, out.data(), c.u32Asked, &u32Count)) << c.u32Queued;
        ASSERT_EQ(c.u32Got, u32Count) << c.u32Queued;
        for (uint32_t i = 0; i < u32Count; ++i) {
            EXPECT_EQ(1000u + i, out[i].can_id) << "oldest first";
        }
        EXPECT_EQ(c.u32Queued - c.u32Got, RingQ_Size(&m_q.m_struRingQ));
        BUF_T next;
        // Just the first case leaves a rest: 68 items, the next of them with id 1032.
        if (c.u32Queued > c.u32Got) {
            ASSERT_EQ(0, RingQM_PopFront(&m_q, &next));
            EXPECT_EQ(1000u + c.u32Got, next.can_id) << "the rest stays in order";
        }
        TearDown();
    }
}

TEST_F(RingQueueTest, EmptyQueueGivesMinusOneAndCountZero)
{
    ASSERT_EQ(0, RingQM_Init(&m_q, 512));
    BUF_T out[4];
    uint32_t u32Count = 77;
    EXPECT_EQ(-1, RingQM_PopNFront(&m_q, out, 4, &u32Count));
    EXPECT_EQ(0u, u32Count);
    EXPECT_EQ(-1, RingQM_PopFront(&m_q, out));
}

TEST_F(RingQueueTest, BatchOfZeroTakesNothing)
{
    ASSERT_EQ(0, RingQM_Init(&m_q, 512));
    Push(7, 3);
    BUF_T out[4];
    memset(out, 0xAB, sizeof(out));
    uint32_t u32Count = 77;
    // Asking for nothing from a filled queue counts as success, unlike the -1 of an empty one.
    EXPECT_EQ(0, RingQM_PopNFront(&m_q, out, 0, &u32Count));
    EXPECT_EQ(0u, u32Count);
    EXPECT_EQ(3u, RingQ_Size(&m_q.m_struRingQ));
    EXPECT_EQ(0xABABABABu, out[0].can_id) << "nothing written";
    BUF_T first;
    ASSERT_EQ(0, RingQM_PopFront(&m_q, &first));
    EXPECT_EQ(7u, first.can_id);
}

TEST_F(RingQueueTest, InitOfZeroSlotsOrTwiceIsRefused)
{
    // This test uses the unlocked functions on its own queue; m_q stays zeroed and TearDown skips
    // it.
    RingQ_t q;
    memset(&q, 0, sizeof(q));
    EXPECT_EQ(-12290, RingQ_Init(&q, 0));
    EXPECT_EQ(nullptr, q.m_pBuf);
    ASSERT_EQ(0, RingQ_Init(&q, 8));
    BUF_T *pFirst = q.m_pBuf;
    EXPECT_EQ(-12290, RingQ_Init(&q, 16));
    EXPECT_EQ(pFirst, q.m_pBuf) << "the buffer it owns is kept";
    EXPECT_EQ(8u, q.m_uiMaxSize);
    RingQ_Fini(&q);
    EXPECT_EQ(nullptr, q.m_pBuf);
    EXPECT_EQ(0, RingQ_Init(&q, 16)) << "after Fini it starts again";
    RingQ_Fini(&q);
}

TEST_F(RingQueueTest, ClearStartsAgainAtSlotZero)
{
    ASSERT_EQ(0, RingQM_Init(&m_q, 8));
    Push(1, 5);
    BUF_T out;
    RingQM_PopFront(&m_q, &out);
    // Five pushes and one pop leave front at 1 and rear at 5; without the reset the next item
    // would land in slot 5.
    RingQ_clear(&m_q.m_struRingQ);
    EXPECT_EQ(0u, RingQ_Size(&m_q.m_struRingQ));
    EXPECT_EQ(-1, RingQM_PopFront(&m_q, &out));
    Push(42, 1);
    EXPECT_EQ(42u, m_q.m_struRingQ.m_pBuf[0].can_id) << "the next push goes to slot 0";
    EXPECT_EQ(1u, m_q.m_struRingQ.rear);
}

TEST_F(RingQueueTest, OrderHoldsAcrossTheEndOfTheBuffer)
{
    // Four slots hold three items, so each round fills the queue and empties it. The start slot
    // runs 0, 3, 2, 1 and round again, so batches are split at the buffer's end in different
    // places.
    ASSERT_EQ(0, RingQM_Init(&m_q, 4));
    uint32_t u32Next = 0;
    uint32_t u32Want = 0;
    for (int iRound = 0; iRound < 10; ++iRound) {
        Push(u32Next, 3);
        u32Next += 3;
        BUF_T out[3];
        uint32_t u32Count = 0;
        ASSERT_EQ(0, RingQM_PopNFront(&m_q, out, 3, &u32Count));
        ASSERT_EQ(3u, u32Count);
        for (const BUF_T &item : out) {
            EXPECT_EQ(u32Want++, item.can_id);
        }
    }
}

TEST_F(RingQueueTest, QueueNeverSetUpIsEmptyNotADivisionByZero)
{
    /* the receive queue whose set-up failed is still polled by the dispatch loop */
    BUF_T out[2];
    uint32_t u32Count = 5;
    // m_uiMaxSize is 0 here, and RingQ_Size must return before it takes a remainder by it.
    EXPECT_EQ(0u, RingQ_Size(&m_q.m_struRingQ));
    EXPECT_EQ(-1, RingQM_PopNFront(&m_q, out, 2, &u32Count));
    EXPECT_EQ(0u, u32Count);
    const BUF_T item = Item(1);
    RingQ_push_back(&m_q.m_struRingQ, &item);   /* dropped, no crash */
    EXPECT_EQ(0u, m_q.m_struRingQ.rear);
}

}  // namespace
