/*
 * Tests of the queues, counting locks, mutexes and the task lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "qta.h"
#include "qta_test_support.h"

namespace {

using namespace qtatest;

// The default entry size matches what Write and Drain pass. A queue made with another size needs
// QTA_QueueWrite and QTA_QueueRead directly, as those helpers would be refused.
u32 MakeQueue(u32 u32Depth, u32 u32EntrySize = sizeof(u32))
{
    u32 u32Id = 0;
    EXPECT_EQ(QTA_OK, QTA_QueueCreate("test_q", u32Depth, &u32Id, 0, u32EntrySize));
    EXPECT_NE(0u, u32Id);
    return u32Id;
}

// The value is a parameter, so its address is good only during the call. With the default time-out
// of 0 a full queue is refused at once.
u32 Write(u32 u32Queue, u32 u32Value, u32 u32TimeoutMs = 0)
{
    return QTA_QueueWrite(u32Queue, &u32Value, sizeof(u32Value), u32TimeoutMs);
}

u32 Count(u32 u32Queue)
{
    // No queue here is that deep, so a count that was never written shows up.
    u32 u32Count = 0xFFFFu;
    EXPECT_EQ(QTA_OK, QTA_QueueCountGet(u32Queue, &u32Count));
    return u32Count;
}

/* Reads everything queued, without waiting. */
std::vector<u32> Drain(u32 u32Queue)
{
    std::vector<u32> values;
    for (;;) {
        u32 u32Value = 0;
        u32 u32Len = 0;
        // With time-out 0 an empty queue answers with an error, which ends the loop. Other errors
        // end it too, so callers must compare what they got with what they expect.
        if (QTA_QueueRead(u32Queue, &u32Value, sizeof(u32Value), &u32Len, 0) != QTA_OK) {
            break;
        }
        EXPECT_EQ(sizeof(u32Value), u32Len);
        values.push_back(u32Value);
    }
    return values;
}


TEST(QueueTest, EntriesComeOutInOrderAcrossTheEndOfTheRing)
{
    u32 u32Queue = MakeQueue(3);
    // The next value to write. Values start at 1 and rise by one, so at the end u32Next - 1 is the
    // number written.
    u32 u32Next = 1;
    std::vector<u32> read;
    /* kept nearly full, taking one and adding one, so head and tail go round the ring several times */
    for (u32 i = 0; i < 2; ++i) {
        ASSERT_EQ(QTA_OK, Write(u32Queue, u32Next++));
    }
    // Each round fills the queue to 3 and takes one out, leaving 2. That makes 2 + 8 = 10 writes
    // into a ring of three, so the write position passes the end three times.
    for (u32 u32Round = 0; u32Round < 8; ++u32Round) {
        ASSERT_EQ(QTA_OK, Write(u32Queue, u32Next++));
        EXPECT_EQ(3u, Count(u32Queue));
        u32 u32Value = 0;
        u32 u32Len = 0;
        ASSERT_EQ(QTA_OK, QTA_QueueRead(u32Queue, &u32Value, sizeof(u32Value), &u32Len, 0));
        read.push_back(u32Value);
    }
    for (u32 u32Value : Drain(u32Queue)) {
        read.push_back(u32Value);
    }
    // u32Next is 11 by now: 8 values were read in the rounds and 2 by Drain, and value i + 1 must
    // stand at position i.
    ASSERT_EQ(u32Next - 1, read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(i + 1, read[i]) << "position " << i;
    }
}

TEST(QueueTest, FullQueueRefusesAtOnceAndKeepsItsEntries)
{
    u32 u32Queue = MakeQueue(3);
    for (u32 u32Value : {10u, 20u, 30u}) {
        ASSERT_EQ(QTA_OK, Write(u32Queue, u32Value));
    }
    u64 u64Start = VirtMs();
    EXPECT_EQ(QTA_ERR_FULL, Write(u32Queue, 40u, 0));
    // A loose limit, to leave room for a slow machine; it only has to tell an immediate refusal
    // from a real wait.
    EXPECT_LT(VirtMs() - u64Start, 1000u) << "time-out 0 waited";
    /* with a time-out it waits that long, then gives up */
    u64Start = VirtMs();
    EXPECT_EQ(QTA_ERR_FULL, Write(u32Queue, 50u, 200));
    EXPECT_GE(VirtMs() - u64Start, 200u);
    EXPECT_EQ(3u, Count(u32Queue));
    // Neither 40 nor 50 may appear, as a refused write leaves nothing behind and overwrites
    // nothing.
    EXPECT_EQ((std::vector<u32>{10u, 20u, 30u}), Drain(u32Queue));
}

TEST(QueueTest, BlockedWriterGoesOnWhenAReaderMakesRoom)
{
    u32 u32Queue = MakeQueue(1);
    // Depth 1 with one entry is full, so the next write has to wait.
    ASSERT_EQ(QTA_OK, Write(u32Queue, 1u));
    // std::launch::async forces a thread of its own; a deferred call would not start until get().
    // The queue number is captured by value. The time-out is long so that the writer is still
    // waiting when the reader makes room.
    auto writer = std::async(std::launch::async, [u32Queue]() { return Write(u32Queue, 2u, 60000); });
    EXPECT_EQ(std::future_status::timeout, writer.wait_for(30ms));
    u32 u32Value = 0;
    u32 u32Len = 0;
    ASSERT_EQ(QTA_OK, QTA_QueueRead(u32Queue, &u32Value, sizeof(u32Value), &u32Len, 0));
    EXPECT_EQ(1u, u32Value);
    // Checked before get(), which would block. Should this fail, the future's destructor still
    // waits for the thread, so the test ends only when the write returns.
    ASSERT_EQ(std::future_status::ready, writer.wait_for(5s));
    EXPECT_EQ(QTA_OK, writer.get());
    EXPECT_EQ((std::vector<u32>{2u}), Drain(u32Queue));
}

TEST(QueueTest, ReadOfAnEmptyQueueTimesOut)
{
    u32 u32Queue = MakeQueue(2);
    // Marker values: a read that times out must set the length to 0 but leave the caller's data
    // alone.
    u32 u32Value = 0x5555u;
    u32 u32Len = 99;
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_QueueRead(u32Queue, &u32Value, sizeof(u32Value), &u32Len, 0));
    EXPECT_EQ(0u, u32Len);
    u64 u64Start = VirtMs();
    // Set again, because the first read has already made it 0 and would hide a second one that
    // does not write it.
    u32Len = 99;
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_QueueRead(u32Queue, &u32Value, sizeof(u32Value), &u32Len, 300));
    EXPECT_GE(VirtMs() - u64Start, 300u);
    EXPECT_EQ(0u, u32Len);
    EXPECT_EQ(0x5555u, u32Value);

    /* a reader that waits gets what another thread writes */
    auto reader = std::async(std::launch::async, [u32Queue]() {
        u32 u32Got = 0;
        u32 u32GotLen = 0;
        u32 u32Result = QTA_QueueRead(u32Queue, &u32Got, sizeof(u32Got), &u32GotLen, 600000);
        // One number carries both outcomes: 0xFFFFFFFF stands for a failed read and differs from
        // the 77 expected.
        return (u32Result == QTA_OK) ? u32Got : 0xFFFFFFFFu;
    });
    EXPECT_EQ(std::future_status::timeout, reader.wait_for(30ms));
    ASSERT_EQ(QTA_OK, Write(u32Queue, 77u));
    ASSERT_EQ(std::future_status::ready, reader.wait_for(5s));
    EXPECT_EQ(77u, reader.get());
}

TEST(QueueTest, WrongSizesAndIdsAreRefused)
{
    const u32 kEntry = 8;
    u32 u32Queue = MakeQueue(4, kEntry);
    // Twice the entry size, so the refused write of kEntry + 1 bytes still points at memory that
    // belongs to the test.
    u8 au8Entry[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueWrite(u32Queue, au8Entry, kEntry - 1, 0));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueWrite(u32Queue, au8Entry, kEntry + 1, 0));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueWrite(u32Queue, nullptr, kEntry, 0));
    EXPECT_EQ(0u, Count(u32Queue));
    ASSERT_EQ(QTA_OK, QTA_QueueWrite(u32Queue, au8Entry, kEntry, 0));

    u8 au8Buf[16] = {0};
    u32 u32Len = 0;
    // A buffer one byte too small is refused instead of receiving a cut entry, and the entry stays
    // queued.
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueRead(u32Queue, au8Buf, kEntry - 1, &u32Len, 0));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueRead(u32Queue, au8Buf, kEntry, nullptr, 0));
    EXPECT_EQ(1u, Count(u32Queue)) << "a refused read took the entry";
    /* a larger buffer is fine; the entry size is what comes back */
    ASSERT_EQ(QTA_OK, QTA_QueueRead(u32Queue, au8Buf, sizeof(au8Buf), &u32Len, 0));
    EXPECT_EQ(kEntry, u32Len);
    EXPECT_EQ(0, memcmp(au8Buf, au8Entry, kEntry));
    // The buffer started as zeros, so this shows that just the 8 bytes of the entry were copied
    // into the 16 offered.
    EXPECT_EQ(0u, au8Buf[kEntry]);

    u32 u32Id = 0;
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueCreate("q", 0, &u32Id, 0, 4));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueCreate("q", 4, &u32Id, 0, 0));
    // 65 is refused and 64 is accepted two lines further on, so 64 bytes is the largest entry.
    // That later call also shows that a queue may have no name.
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueCreate("q", 4, &u32Id, 0, 65));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueCreate("q", 4, nullptr, 0, 4));
    EXPECT_EQ(QTA_OK, QTA_QueueCreate(nullptr, 4, &u32Id, 0, 64));
    EXPECT_NE(u32Queue, u32Id);

    u32 u32Value = 1;
    // u32Id belongs to the queue made last, so the number after it is not in use yet. Making
    // another queue before this loop could turn it into a valid one.
    for (u32 u32Bad : {0u, u32Id + 1, 513u, 0xFFFFFFFFu}) {
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueWrite(u32Bad, &u32Value, sizeof(u32Value), 0)) << u32Bad;
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueRead(u32Bad, &u32Value, sizeof(u32Value), &u32Len, 0)) << u32Bad;
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueCountGet(u32Bad, &u32Len)) << u32Bad;
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueWithdraw(u32Bad, &u32Value, sizeof(u32Value))) << u32Bad;
    }
}

TEST(QueueTest, WithdrawTakesBackTheNewestMatchingEntry)
{
    // Withdraw removes a single entry and keeps the order of the rest. From {7, 1, 7, 2} the
    // second 7 goes, leaving {7, 1, 2}; taking the older one would leave {1, 7, 2}.
    struct Case {
        const char *pszWhat;
        u32 u32ReadFirst;              /* entries read before the writes, to move the head */
        std::vector<u32> written;
        u32 u32Withdraw;
        std::vector<u32> expectLeft;
    } const cases[] = {
        {"newest of two equal", 0, {7, 1, 7, 2}, 7, {7, 1, 2}},
        {"the only one", 0, {1, 2, 3}, 2, {1, 3}},
        {"at the tail", 0, {1, 2, 3}, 3, {1, 2}},
        {"at the head", 0, {1, 2, 3}, 1, {2, 3}},
        {"across the end of the ring", 3, {4, 5, 6, 7, 8}, 5, {4, 6, 7, 8}},
        {"equal entries on both sides of the end", 4, {9, 1, 9, 2, 3}, 9, {9, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        u32 u32Queue = MakeQueue(5);
        // Writing and draining moves the head without leaving entries. After 3 moves in a ring of
        // five, the values 4 to 8 lie in places 3, 4, 0, 1 and 2. After 4 moves the first 9 is in
        // place 4 and the newer one in place 1, so the search has to follow queue order, not place
        // order.
        for (u32 i = 0; i < c.u32ReadFirst; ++i) {
            ASSERT_EQ(QTA_OK, Write(u32Queue, 100 + i));
        }
        ASSERT_EQ(c.u32ReadFirst, Drain(u32Queue).size());
        for (u32 u32Value : c.written) {
            ASSERT_EQ(QTA_OK, Write(u32Queue, u32Value));
        }
        // The entry is found by comparing its bytes with the value pointed to, not by a position
        // or number.
        EXPECT_EQ(QTA_OK, QTA_QueueWithdraw(u32Queue, &c.u32Withdraw, sizeof(u32)));
        EXPECT_EQ(c.expectLeft.size(), Count(u32Queue));
        EXPECT_EQ(c.expectLeft, Drain(u32Queue));
    }
}

TEST(QueueTest, WithdrawOfAnEntryThatIsGone)
{
    u32 u32Queue = MakeQueue(2);
    ASSERT_EQ(QTA_OK, Write(u32Queue, 1u));
    ASSERT_EQ(QTA_OK, Write(u32Queue, 2u));
    u32 u32One = 1;
    u32 u32Three = 3;
    // A value that is not queued gives the same code as an unknown queue, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueWithdraw(u32Queue, &u32Three, sizeof(u32)));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueWithdraw(u32Queue, &u32One, sizeof(u32) - 1));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_QueueWithdraw(u32Queue, nullptr, sizeof(u32)));
    EXPECT_EQ(2u, Count(u32Queue));
    /* withdrawing makes room in a full queue */
    EXPECT_EQ(QTA_ERR_FULL, Write(u32Queue, 4u));
    ASSERT_EQ(QTA_OK, QTA_QueueWithdraw(u32Queue, &u32One, sizeof(u32)));
    // The only 1 is gone, so a second withdraw must fail and leave the 2 in place. The freed place
    // then takes the 4.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueWithdraw(u32Queue, &u32One, sizeof(u32)));
    EXPECT_EQ(QTA_OK, Write(u32Queue, 4u));
    EXPECT_EQ((std::vector<u32>{2u, 4u}), Drain(u32Queue));
    // Drain has emptied the queue, so this covers a withdraw with nothing to search.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_QueueWithdraw(u32Queue, &u32One, sizeof(u32)));
}

/* ---- counting locks ---- */

u32 MakeSema(u32 u32Count)
{
    u32 u32Id = 0;
    // Success is 0, but failure is a negative number here, as the call with a null id pointer in
    // CountLimitsTheTakes shows; the other lock calls answer with QTA_ codes.
    EXPECT_EQ(0, QTA_SemaCreate("test_sem", u32Count, 0, &u32Id));
    EXPECT_NE(0u, u32Id);
    return u32Id;
}

TEST(SemaTest, CountLimitsTheTakes)
{
    u32 u32Sema = MakeSema(2);
    EXPECT_EQ(QTA_OK, QTA_SemaP(u32Sema, 100));
    EXPECT_EQ(QTA_OK, QTA_SemaP(u32Sema, 100));
    u64 u64Start = VirtMs();
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_SemaP(u32Sema, 250));
    EXPECT_GE(VirtMs() - u64Start, 250u);
    // Two takes are followed by three releases, which brings the count to 3. The starting count of
    // 2 is not an upper limit, so three takes succeed below.
    EXPECT_EQ(QTA_OK, QTA_SemaV(u32Sema));
    EXPECT_EQ(QTA_OK, QTA_SemaV(u32Sema));
    EXPECT_EQ(QTA_OK, QTA_SemaV(u32Sema));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QTA_OK, QTA_SemaP(u32Sema, 100)) << "take " << i;
    }
    // The time-out is 1 and not 0, because 0 makes QTA_SemaP wait without limit, whereas for the
    // queues 0 means not to wait at all.
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_SemaP(u32Sema, 1));
    EXPECT_EQ(QTA_OK, QTA_SemaDelete(u32Sema));

    u32 u32Empty = MakeSema(0);
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_SemaP(u32Empty, 1));
    EXPECT_EQ(QTA_OK, QTA_SemaDelete(u32Empty));
    EXPECT_GT(0, QTA_SemaCreate("no_id", 1, 0, nullptr));
}

TEST(SemaTest, ReleaseWakesAWaiterInAnotherTask)
{
    u32 u32Sema = MakeSema(0);
    TaskRunner task("sem_waiter");
    ASSERT_TRUE(task.Started());
    auto waiter = task.Post([u32Sema]() { return QTA_SemaP(u32Sema, 0); });   /* no time limit */
    EXPECT_EQ(std::future_status::timeout, waiter.wait_for(50ms)) << "took a lock of count 0";
    // The waiter has no time limit, so this release is the one thing here that lets it go on.
    ASSERT_EQ(QTA_OK, QTA_SemaV(u32Sema));
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(5s));
    EXPECT_EQ(QTA_OK, waiter.get());
    /* the waiter used up the release */
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_SemaP(u32Sema, 1));
    EXPECT_EQ(QTA_OK, QTA_SemaDelete(u32Sema));
}

TEST(SemaTest, DeletedLockIsGone)
{
    // Made with count 1, so that a take would succeed if the lock were still there.
    u32 u32Sema = MakeSema(1);
    ASSERT_EQ(QTA_OK, QTA_SemaDelete(u32Sema));
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_SemaP(u32Sema, 1));
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_SemaV(u32Sema));
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_SemaDelete(u32Sema));
    for (u32 u32Bad : {0u, 513u, 0xFFFFFFFFu}) {
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_SemaP(u32Bad, 1)) << u32Bad;
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_SemaV(u32Bad)) << u32Bad;
        EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_SemaDelete(u32Bad)) << u32Bad;
    }
    /* a lock made afterwards starts from its own count */
    u32 u32Again = MakeSema(0);
    // If the new lock takes the place of the deleted one, the old count of 1 must not survive, or
    // this take would succeed.
    EXPECT_EQ(QTA_ERR_TIMEOUT, QTA_SemaP(u32Again, 1));
    EXPECT_EQ(QTA_OK, QTA_SemaDelete(u32Again));
}

/* ---- mutexes and the task lock ---- */

TEST(MutexTest, UninitialisedMutexIsRefused)
{
    // All zeros and never passed to QTA_MutexInit; lock and unlock must recognise that state and
    // refuse it.
    QTA_MUTEX stZero{};
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MutexLock(&stZero));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MutexUnlock(&stZero));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MutexLock(nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MutexUnlock(nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MutexInit(nullptr, 0));

    QTA_MUTEX stMutex{};
    ASSERT_EQ(QTA_OK, QTA_MutexInit(&stMutex, 0));
    ASSERT_EQ(QTA_OK, QTA_MutexLock(&stMutex));
    std::atomic<bool> bOtherIn{false};
    // The thread uses stMutex and bOtherIn by reference, so it has to be joined before they go out
    // of scope. It sets the flag only once it holds the mutex.
    std::thread other([&]() {
        EXPECT_EQ(QTA_OK, QTA_MutexLock(&stMutex));
        bOtherIn = true;
        EXPECT_EQ(QTA_OK, QTA_MutexUnlock(&stMutex));
    });
    // Gives the thread time to reach the lock. If it starts late, the check below still passes, so
    // a slow machine causes no false failure.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(bOtherIn.load()) << "a second thread got into a locked mutex";
    EXPECT_EQ(QTA_OK, QTA_MutexUnlock(&stMutex));
    other.join();
    EXPECT_TRUE(bOtherIn.load());
    // Destroys the pthread mutex inside the structure directly. This must come after the join,
    // since destroying a mutex that is still locked is undefined.
    pthread_mutex_destroy(&stMutex.stMutex);
}

TEST(TaskLockTest, NestedTaskLockExcludesAnotherThread)
{
    // Each call returns a level that has to be handed back to QTA_Splx_APP, the innermost first.
    // The two levels differ, which is how the release can tell an inner one from the outermost.
    u32 u32Outer = QTA_SplIMP_APP();
    u32 u32Inner = QTA_SplIMP_APP();
    EXPECT_NE(u32Outer, u32Inner);

    std::atomic<bool> bOtherIn{false};
    std::atomic<bool> bOtherOut{false};
    std::thread other([&]() {
        u32 u32Level = QTA_SplIMP_APP();
        // Set while the lock is held, whereas bOtherOut is set after the release, so together they
        // show that the thread got in and out again.
        bOtherIn = true;
        QTA_Splx_APP(u32Level);
        bOtherOut = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(bOtherIn.load()) << "the task lock let another thread in";
    // Gives back the inner level only; this thread must still hold the lock until u32Outer is
    // handed back.
    QTA_Splx_APP(u32Inner);
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(bOtherIn.load()) << "released after the inner level only";
    QTA_Splx_APP(u32Outer);
    other.join();
    EXPECT_TRUE(bOtherIn.load());
    EXPECT_TRUE(bOtherOut.load());

    /* once released by the other thread, this one takes it again at the outer level */
    u32 u32Again = QTA_SplIMP_APP();
    // The same level as the first take, so the earlier nesting and the other thread's turn have
    // left no level behind.
    EXPECT_EQ(u32Outer, u32Again);
    QTA_Splx_APP(u32Again);
}

}  // namespace
