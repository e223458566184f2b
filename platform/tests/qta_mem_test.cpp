/*
 * Tests of the memory handles: accounting, damage and leak checks, block
 * details, refused allocations and the partition's use rate.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "qta.h"
#include "qta_test_support.h"
#include "sim_control.h"

namespace {

using namespace qtatest;

// The handle number comes back through the second argument. The checks are EXPECT because gtest
// allows ASSERT only in functions that return void; a failed call therefore returns 0 and the test
// runs on with handle 0. Nothing here gives a handle back, so a test makes new ones rather than
// sharing counters with another test.
u32 NewHandle(const char *pszName)
{
    u32 u32Handle = 0;
    EXPECT_EQ(QTA_OK, QTA_HandleInitialize(pszName, &u32Handle));
    EXPECT_NE(0u, u32Handle);
    return u32Handle;
}

// __FILE__ and __LINE__ expand here, not in the caller, so blocks from this helper all carry the
// same position. Tests that check the recorded position call QTA_MemAlloc_F themselves.
void *Alloc(u32 u32Handle, u32 u32Size) { return QTA_MemAlloc_F(u32Handle, 0, u32Size, __FILE__, __LINE__); }

u32 Free(u32 u32Handle, void *pBlock) { return QTA_MemFree_F(u32Handle, pBlock, __FILE__, __LINE__); }

// Returns a copy of the counters at this moment, so a test has to call it again after each change
// it wants to see.
QtaHandleStat Stat(u32 u32Handle)
{
    QtaHandleStat stat{};
    EXPECT_EQ(QTA_OK, QTA_HandleStatGet(u32Handle, &stat));
    return stat;
}

TEST(MemHandleTest, AccountsLiveBlocksBytesPeakAndFrees)
{
    u32 u32Handle = NewHandle("acct");
    // The second handle shows that blocks are counted for each handle separately.
    u32 u32Other = NewHandle("acct_other");
    QtaHandleStat stat = Stat(u32Handle);
    EXPECT_EQ(0u, stat.u32LiveBlocks);
    EXPECT_EQ(0u, stat.u64LiveBytes);
    EXPECT_EQ(0u, stat.u64PeakBytes);

    void *pA = Alloc(u32Handle, 100);
    void *pB = Alloc(u32Handle, 300);
    // A request for zero bytes still gives a block: it adds one to the live blocks and nothing to
    // the bytes, hence 3 blocks and 100 + 300 + 0 = 400 bytes below.
    void *pC = Alloc(u32Handle, 0);
    void *pOther = Alloc(u32Other, 1000);
    ASSERT_NE(nullptr, pA);
    ASSERT_NE(nullptr, pB);
    ASSERT_NE(nullptr, pC);
    ASSERT_NE(nullptr, pOther);
    memset(pA, 0x11, 100);
    memset(pB, 0x22, 300);
    stat = Stat(u32Handle);
    EXPECT_EQ(3u, stat.u32LiveBlocks);
    EXPECT_EQ(400u, stat.u64LiveBytes);
    EXPECT_EQ(400u, stat.u64PeakBytes);
    EXPECT_EQ(3u, stat.u64Allocs);
    EXPECT_EQ(0u, stat.u64Frees);

    EXPECT_EQ(QTA_OK, Free(u32Handle, pB));
    // Freeing 300 and taking 50 leaves 400 - 300 + 50 = 150 live bytes and 3 - 1 + 1 = 3 live
    // blocks, while the allocation count goes on rising to 4.
    void *pD = Alloc(u32Handle, 50);
    ASSERT_NE(nullptr, pD);
    stat = Stat(u32Handle);
    EXPECT_EQ(3u, stat.u32LiveBlocks);
    EXPECT_EQ(150u, stat.u64LiveBytes);
    EXPECT_EQ(400u, stat.u64PeakBytes) << "the peak stays";
    EXPECT_EQ(4u, stat.u64Allocs);
    EXPECT_EQ(1u, stat.u64Frees);

    /* a block goes back to the handle that holds it, whichever the caller names */
    EXPECT_EQ(QTA_OK, Free(u32Other, pA));
    EXPECT_EQ(QTA_OK, Free(u32Handle, pC));
    EXPECT_EQ(QTA_OK, Free(u32Handle, pD));
    stat = Stat(u32Handle);
    EXPECT_EQ(0u, stat.u32LiveBlocks);
    EXPECT_EQ(0u, stat.u64LiveBytes);
    // The four frees are pB, pA, pC and pD. pA counts here although it was given back in the name
    // of u32Other, whose own free count must still be 0.
    EXPECT_EQ(4u, stat.u64Frees);
    QtaHandleStat other = Stat(u32Other);
    EXPECT_EQ(1u, other.u32LiveBlocks);
    EXPECT_EQ(1000u, other.u64LiveBytes);
    EXPECT_EQ(0u, other.u64Frees);
    EXPECT_EQ(QTA_OK, Free(u32Other, pOther));
    EXPECT_EQ(0u, Stat(u32Other).u64LiveBytes);

    EXPECT_EQ(QTA_ERR_PARAM, Free(u32Handle, nullptr));
    QtaHandleStat unused{};
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_HandleStatGet(QTA_HANDLE_MAX, &unused));
    // A null result pointer gives the same code as an unknown handle here, not QTA_ERR_PARAM.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_HandleStatGet(u32Handle, nullptr));
    EXPECT_EQ(nullptr, Alloc(QTA_HANDLE_MAX, 16)) << "allocation on an unknown handle";
}

TEST(MemHandleTest, NamesAndTheHighestHandle)
{
    // Not zero, so that a result left unwritten does not slip through: the first new handle would
    // then have to be above 65535.
    u32 u32MaxBefore = 0xFFFFu;
    ASSERT_EQ(QTA_OK, QTA_HandleMaxGetSafe(&u32MaxBefore));
    const std::string longName(50, 'n');
    u32 u32First = NewHandle("msg_manager");
    u32 u32Second = NewHandle(longName.c_str());
    // Numbers rise with each new handle, and the highest one is the last given out. This holds
    // only while nothing else makes a handle between these calls.
    EXPECT_GT(u32First, u32MaxBefore);
    EXPECT_GT(u32Second, u32First);
    u32 u32Max = 0;
    ASSERT_EQ(QTA_OK, QTA_HandleMaxGetSafe(&u32Max));
    EXPECT_EQ(u32Second, u32Max);
    EXPECT_EQ(QTA_ERR_PARAM, QTA_HandleMaxGetSafe(nullptr));

    // Each case gives the buffer size passed in and the text expected back. With size 4,
    // "msg_manager" becomes "msg" plus the terminator. The long name is cut when it is stored, to
    // QTA_HANDLE_NAME_LEN - 1 characters, as the 64 bytes offered would hold all 50.
    struct Case {
        u32 u32Handle;
        u32 u32Size;
        std::string expect;
    } const cases[] = {
        {u32First, 64, "msg_manager"},
        {u32First, 4, "msg"},                                    /* cut to the buffer, terminated */
        {u32Second, 64, longName.substr(0, QTA_HANDLE_NAME_LEN - 1)},
        {0, 64, "platform"},
    };
    for (const Case &c : cases) {
        char szName[80];
        // The filler makes a write past the size visible. The array must stay larger than the
        // largest size in the table, because the check reads the byte at index u32Size, which is
        // 64 at most.
        memset(szName, 'Z', sizeof(szName));
        ASSERT_EQ(QTA_OK, QTA_HandleNameGet(c.u32Handle, szName, c.u32Size)) << c.expect;
        EXPECT_EQ(c.expect, szName);
        EXPECT_EQ('Z', szName[c.u32Size]) << "wrote past the size given";
    }
    char szName[8] = "keep";
    // One above the highest handle is the first number not given out, so no handle may be made
    // after u32Max was read.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_HandleNameGet(u32Max + 1, szName, sizeof(szName)));
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_HandleNameGet(QTA_HANDLE_MAX, szName, sizeof(szName)));
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_HandleNameGet(u32First, nullptr, 8));
    // The refused calls must leave the caller's buffer as it was.
    EXPECT_STREQ("keep", szName);
    u32 u32Handle = 0;
    EXPECT_EQ(QTA_ERR_PARAM, QTA_HandleInitialize(nullptr, &u32Handle));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_HandleInitialize("x", nullptr));
}

TEST(MemDamageTest, ScanFindsBlocksWhoseGuardWasOverwritten)
{
    // The caller owns bytes 0 to 39. The tail guard covers 40 to 47 and the head guard -8 to -1,
    // so the cases touch both ends of each guard. A change to the guard size or to the block size
    // has to change these offsets too.
    struct Case {
        const char *pszWhat;
        int iOffset;   /* from the caller's first byte; the size is 40 */
    } const cases[] = {
        {"one byte past the end", 40},
        {"the last byte of the tail guard", 47},
        {"the byte before the block", -1},
        {"the first byte of the head guard", -8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        u32 u32Handle = NewHandle("dmg");
        // Only the middle one of three blocks is damaged, so a count of 1 also shows that its
        // intact neighbours are not reported.
        void *apBlocks[3];
        for (void *&pBlock : apBlocks) {
            pBlock = Alloc(u32Handle, 40);
            ASSERT_NE(nullptr, pBlock);
            memset(pBlock, 0xEE, 40);   /* the caller's own bytes, all of them */
        }
        // Starts at 99 so that the 0 expected next must have been written by the scan.
        u32 u32Damaged = 99;
        ASSERT_EQ(QTA_OK, QTA_MemDmgScanByHandle(u32Handle, &u32Damaged));
        EXPECT_EQ(0u, u32Damaged);

        /* the guard words lie inside the platform's own allocation */
        u8 *pu8Guard = static_cast<u8 *>(apBlocks[1]) + c.iOffset;
        // The complement differs from the saved byte whatever its value, so the guard is sure to
        // change. The saved byte is put back before the blocks are freed.
        u8 u8Saved = *pu8Guard;
        *pu8Guard = static_cast<u8>(~u8Saved);
        ASSERT_EQ(QTA_OK, QTA_MemDmgScanByHandle(u32Handle, &u32Damaged));
        EXPECT_EQ(1u, u32Damaged);
        *pu8Guard = u8Saved;
        ASSERT_EQ(QTA_OK, QTA_MemDmgScanByHandle(u32Handle, &u32Damaged));
        EXPECT_EQ(0u, u32Damaged) << "the scan looks at the guards, not at what it found before";
        for (void *pBlock : apBlocks) {
            EXPECT_EQ(QTA_OK, Free(u32Handle, pBlock));
        }
    }
    u32 u32Damaged = 0;
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_MemDmgScanByHandle(QTA_HANDLE_MAX, &u32Damaged));
    // Handle 0 exists, under the name "platform", so it is the null result pointer that is refused
    // here.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_MemDmgScanByHandle(0, nullptr));
}

TEST(MemDamageTest, DamageIsRecordedInTheBlackBox)
{
    u32 u32Handle = NewHandle("dmg_box");
    u8 *pu8Block = static_cast<u8 *>(QTA_MemAlloc_F(u32Handle, 0, 24, "/src/drivers/drv_adc.cpp", 321));
    ASSERT_NE(nullptr, pu8Block);
    // Byte 24 is the first one after the 24 requested. Flipping all its bits changes it without
    // the test having to know the guard's value.
    pu8Block[24] ^= 0xFF;
    u32 u32Damaged = 0;
    ASSERT_EQ(QTA_OK, QTA_MemDmgScanByHandle(u32Handle, &u32Damaged));
    EXPECT_EQ(1u, u32Damaged);
    /* freeing the damaged block still gives it back, and notes it too */
    EXPECT_EQ(QTA_OK, Free(u32Handle, pu8Block));
    // No live block is left, so damage does not keep a block from being released and accounted.
    EXPECT_EQ(0u, Stat(u32Handle).u32LiveBlocks);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(QTA_OK, QTA_BoxextRecordShow(0, 0, 16, 0));
    // This call ends the capture as well as returning the text, so it has to come before the
    // checks for their messages to reach the real output.
    std::string shown = ::testing::internal::GetCapturedStdout();
    // The handle's name and the position given at allocation identify the block; "freed at" shows
    // the note made by the free, apart from the one made by the scan.
    EXPECT_NE(std::string::npos, shown.find("dmg_box")) << shown;
    EXPECT_NE(std::string::npos, shown.find("drv_adc.cpp[321]")) << shown;
    EXPECT_NE(std::string::npos, shown.find("freed at")) << shown;
}

// One call of the leak callback, together with what QTA_GetMemBlockInfo answered inside that call.
// The test checks the values later, after the leak check has returned.
struct LeakReport {
    u8 u8Partition;
    void *pBlock;
    u32 u32Handle;
    u32 u32LeakMs;
    u32 u32InfoResult;
    QtaMemBlockInfo stInfo;
};
// Guards g_leaks, which the callback fills and the test empties, whichever thread the callback
// runs on.
std::mutex g_mtxLeaks;
std::vector<LeakReport> g_leaks;

// Looks the block up before taking the mutex, so g_mtxLeaks is not held during a call into the
// platform.
u32 OnLeak(u8 u8Partition, void *pBlock, u32 u32Handle, u32 u32LeakMs)
{
    LeakReport report{u8Partition, pBlock, u32Handle, u32LeakMs, 0, {}};
    /* the callback may ask for the block's details */
    report.u32InfoResult = QTA_GetMemBlockInfo(pBlock, &report.stInfo);
    std::lock_guard<std::mutex> lock(g_mtxLeaks);
    g_leaks.push_back(report);
    return 0;
}

// Swapping with an empty vector hands over the reports and clears the list in one step under the
// lock, so the next check starts from nothing.
std::vector<LeakReport> TakeLeaks()
{
    std::lock_guard<std::mutex> lock(g_mtxLeaks);
    std::vector<LeakReport> leaks;
    leaks.swap(g_leaks);
    return leaks;
}

TEST(MemLeakTest, ReportsOnlyBlocksOlderThanTheDuration)
{
    // The age limits further down depend on how fast simulated time runs, so the test stops here
    // at any other scale.
    ASSERT_EQ(kTimeScale, SIM_TimeScale());
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MemLeakDurationReg(1000, nullptr));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MemLeakDurationReg(0, OnLeak));
    ASSERT_EQ(QTA_OK, QTA_MemLeakDurationReg(3000, OnLeak));
    u32 u32Handle = NewHandle("leaky");
    u32 u32Quiet = NewHandle("not_leaky");

    void *pOld = QTA_MemAlloc_F(u32Handle, 0, 64, "/src/app/old_one.cpp", 10);
    // This block is as old as pOld but belongs to another handle, so a check by handle must leave
    // it out.
    void *pQuietOld = Alloc(u32Quiet, 64);
    ASSERT_NE(nullptr, pOld);
    ASSERT_NE(nullptr, pQuietOld);
    // 4000 ms is past the 3000 ms registered above. pOld is now old enough, while pYoung,
    // allocated after the delay, is not.
    QTA_TaskDelay(4000);
    void *pYoung = QTA_MemAlloc_F(u32Handle, 0, 32, "/src/app/young_one.cpp", 20);
    ASSERT_NE(nullptr, pYoung);
    // Throws away anything the callback collected since it was registered, so that the count below
    // belongs to this check alone.
    TakeLeaks();
    ASSERT_EQ(QTA_OK, QTA_MemLeakCheckByHandle(u32Handle));
    std::vector<LeakReport> leaks = TakeLeaks();
    ASSERT_EQ(1u, leaks.size());
    EXPECT_EQ(pOld, leaks[0].pBlock);
    EXPECT_EQ(u32Handle, leaks[0].u32Handle);
    EXPECT_EQ(0u, leaks[0].u8Partition);
    // The whole delay lies between allocation and check, so the age is at least 4000. The upper
    // limit is wide, since a busy machine adds time.
    EXPECT_GE(leaks[0].u32LeakMs, 4000u);
    EXPECT_LT(leaks[0].u32LeakMs, 200000u);
    EXPECT_EQ(QTA_OK, leaks[0].u32InfoResult);
    EXPECT_EQ(64u, leaks[0].stInfo.u32Size);
    EXPECT_STREQ("old_one.cpp", leaks[0].stInfo.szFile);

    /* once old enough, the young block is reported as well */
    QTA_TaskDelay(4000);
    ASSERT_EQ(QTA_OK, QTA_MemLeakCheckByHandle(u32Handle));
    leaks = TakeLeaks();
    // pOld is reported a second time along with pYoung: a block goes on being reported at each
    // check until it is freed.
    ASSERT_EQ(2u, leaks.size());
    bool bSawYoung = false;
    // Searches both reports, as the order in which blocks are reported is not relied on.
    for (const LeakReport &report : leaks) {
        bSawYoung = bSawYoung || report.pBlock == pYoung;
    }
    EXPECT_TRUE(bSawYoung);
    /* a freed block is no leak */
    EXPECT_EQ(QTA_OK, Free(u32Handle, pOld));
    EXPECT_EQ(QTA_OK, Free(u32Handle, pYoung));
    ASSERT_EQ(QTA_OK, QTA_MemLeakCheckByHandle(u32Handle));
    EXPECT_TRUE(TakeLeaks().empty());
    EXPECT_EQ(QTA_OK, Free(u32Quiet, pQuietOld));
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_MemLeakCheckByHandle(QTA_HANDLE_MAX));
}

TEST(MemBlockInfoTest, GivesSizeLineAndTheFileName)
{
    // The name after the last slash has 44 characters. The expected result is its first 31, so the
    // extension is lost as well.
    const std::string longFile = "/src/" + std::string(40, 'f') + ".cpp";
    // Only the part after the last slash is kept: a path ending in a slash gives an empty name, a
    // bare name stays whole, and a null file is shown as "?".
    struct Case {
        const char *pszFile;
        u32 u32Size;
        u32 u32Line;
        std::string expectFile;
    } const cases[] = {
        {"/work/zev/mcl/alarm_process/alm_main.cpp", 120, 457, "alm_main.cpp"},
        {"drv_uart.cpp", 1, 1, "drv_uart.cpp"},
        {"dir/", 7, 9, ""},
        {nullptr, 5, 0, "?"},
        {longFile.c_str(), 4096, 99999, std::string(31, 'f')},
    };
    u32 u32Handle = NewHandle("info");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expectFile);
        void *pBlock = QTA_MemAlloc_F(u32Handle, 0, c.u32Size, c.pszFile, c.u32Line);
        ASSERT_NE(nullptr, pBlock);
        QtaMemBlockInfo info{};
        ASSERT_EQ(QTA_OK, QTA_GetMemBlockInfo(pBlock, &info));
        EXPECT_EQ(c.u32Size, info.u32Size);
        EXPECT_EQ(c.u32Line, info.u32Line);
        EXPECT_EQ(u32Handle, info.u32Handle);
        EXPECT_EQ(c.expectFile, info.szFile);
        EXPECT_EQ(QTA_ERR_PARAM, QTA_GetMemBlockInfo(pBlock, nullptr));
        EXPECT_EQ(QTA_OK, Free(u32Handle, pBlock));
    }
    QtaMemBlockInfo info{};
    EXPECT_EQ(QTA_ERR_PARAM, QTA_GetMemBlockInfo(nullptr, &info));
}

TEST(MemFailTest, InjectedFailuresAreCountedAsRefused)
{
    u32 u32Handle = NewHandle("fail");
    u32 u32Other = NewHandle("fail_other");
    // The next two allocations on this handle fail. The one on u32Other in between must not use up
    // a failure, or the second Alloc on u32Handle would succeed.
    SIM_MemFailNext(u32Handle, 2);
    EXPECT_EQ(nullptr, Alloc(u32Handle, 16));
    void *pOther = Alloc(u32Other, 16);   /* another handle is not affected */
    EXPECT_NE(nullptr, pOther);
    EXPECT_EQ(nullptr, Alloc(u32Handle, 16));
    void *pBlock = Alloc(u32Handle, 16);
    EXPECT_NE(nullptr, pBlock);
    QtaHandleStat stat = Stat(u32Handle);
    // A refused request raises only this counter; allocations, live blocks and bytes count the one
    // that succeeded.
    EXPECT_EQ(2u, stat.u64Refused);
    EXPECT_EQ(1u, stat.u64Allocs);
    EXPECT_EQ(1u, stat.u32LiveBlocks);
    EXPECT_EQ(16u, stat.u64LiveBytes);
    EXPECT_EQ(0u, Stat(u32Other).u64Refused);

    SIM_MemFailNext(u32Handle, 10);
    EXPECT_EQ(nullptr, Alloc(u32Handle, 16));
    // Setting 0 cancels the nine failures still to come. Only one of the ten was used, so the
    // refused count goes from 2 to 3.
    SIM_MemFailNext(u32Handle, 0);
    void *pAfter = Alloc(u32Handle, 16);
    EXPECT_NE(nullptr, pAfter);
    EXPECT_EQ(3u, Stat(u32Handle).u64Refused);
    EXPECT_EQ(QTA_OK, Free(u32Handle, pBlock));
    EXPECT_EQ(QTA_OK, Free(u32Handle, pAfter));
    EXPECT_EQ(QTA_OK, Free(u32Other, pOther));
}

// The partition size set by these tests lasts beyond them. gtest runs TearDown even when an ASSERT
// ends the test early, so the reset belongs there and not at the end of a test.
class MemPartitionTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        /* back to the factory start file for whatever runs next in this process */
        EXPECT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/app.cfg"));
        zevtest::BoardTest::TearDown();
    }
};

u32 UseRate()
{
    // Starts outside 0 to 100, so a result that was never written cannot pass for a rate.
    u32 u32Percent = 0xFFFFu;
    EXPECT_EQ(QTA_OK, QTA_MemPtGetUseRate(0, &u32Percent));
    return u32Percent;
}

TEST_F(MemPartitionTest, UseRateMovesWithAllocationsAndAFullPartitionRefuses)
{
    zevtest::WriteBoardFile("/mnt/config/small.cfg", "partition_kb = 1024\n");
    ASSERT_EQ(QTA_OK, QTA_CfgdbInitByFsldr("/mnt/config/small.cfg"));
    // An ASSERT, because the percentages below are exact only when counting starts from an empty
    // partition.
    ASSERT_EQ(0u, UseRate()) << "blocks of earlier tests are still allocated";
    u32 u32Handle = NewHandle("partition");
    u32 u32Other = NewHandle("partition_other");

    // 256u << 10 is 262144 bytes, a quarter of the 1024 KB configured, hence 25. Adding the 512 KB
    // block makes 768 of 1024, hence 75.
    void *pQuarter = Alloc(u32Handle, 256u << 10);
    ASSERT_NE(nullptr, pQuarter);
    EXPECT_EQ(25u, UseRate());
    void *pHalf = Alloc(u32Other, 512u << 10);   /* the partition is shared by all handles */
    ASSERT_NE(nullptr, pHalf);
    EXPECT_EQ(75u, UseRate());

    /* what does not fit any more is refused and counted */
    EXPECT_EQ(nullptr, Alloc(u32Handle, (256u << 10) + 1));
    EXPECT_EQ(1u, Stat(u32Handle).u64Refused);
    EXPECT_EQ(75u, UseRate());
    // The last 256 KB fit exactly and bring the rate to 100, so the guards around the blocks do
    // not count towards the partition. The request one byte larger was refused just before.
    void *pRest = Alloc(u32Handle, 256u << 10);   /* exactly the rest */
    ASSERT_NE(nullptr, pRest);
    EXPECT_EQ(100u, UseRate());
    EXPECT_EQ(nullptr, Alloc(u32Other, 1));

    EXPECT_EQ(QTA_OK, Free(u32Other, pHalf));
    // The two quarters are still held, so the rate falls from 100 to 50.
    EXPECT_EQ(50u, UseRate());
    EXPECT_EQ(QTA_OK, Free(u32Handle, pQuarter));
    EXPECT_EQ(QTA_OK, Free(u32Handle, pRest));
    EXPECT_EQ(0u, UseRate());

    u32 u32Percent = 0;
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MemPtGetUseRate(1, &u32Percent));
    EXPECT_EQ(QTA_ERR_PARAM, QTA_MemPtGetUseRate(0, nullptr));
}

}  // namespace
