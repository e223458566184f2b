/*
 * Exercises the heartbeat slot table through return codes and log lines. Helper tasks register and
 * feed from their own context, because a slot belongs to the calling task. A TaskPlan on the
 * test's stack carries the limit to such a task and brings its results back through atomics.
 * Scenarios that end in a reboot run the manager, its tasks and the checks in a forked child; the
 * parent then judges the exit status and the order of the lines in the run log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "qta.h"
#include "run_log.h"
#include "sim_control.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::RunLog;

class HeartBeatTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
    }
    void TearDown() override
    {
        // The reset frees the table and deletes the lock through QTA calls, so it comes before the
        // board is taken down. Plans local to a test body are already destroyed here, so their
        // tasks no longer use the table.
        IVRA_HeartBeatResetForTest();
        BoardTest::TearDown();
    }
};

/* A task that registers with a limit, optionally feeds, and reports results. */
struct TaskPlan {
    // Not atomic: set it before StartTask, as the task reads it at once.
    u16 u16Limit;
    // 0xFFFF means "no result yet"; it differs from 0 and from the 0x59xx error codes.
    std::atomic<u16> u16RegResult{0xFFFF};
    std::atomic<u16> u16SecondReg{0xFFFF};
    std::atomic<u16> u16FeedResult{0xFFFF};
    std::atomic<bool> bFeed{false};
    std::atomic<bool> bRegistered{false};
    std::atomic<bool> bStop{false};
    u32 u32TaskId = 0;

    // Blocks until the task has ended, because the task works on this object by reference. An id
    // of 0 means no task was started, so there is nothing to wait for.
    ~TaskPlan()
    {
        bStop.store(true);
        while (u32TaskId != 0 && QTA_TaskIdValidate(u32TaskId) == 1) {
            QTA_TaskDelay(1);
        }
    }
};

void PlannedTask(u32 u32Plan, u32 u32High, u32, u32)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    TaskPlan &plan = *reinterpret_cast<TaskPlan *>((static_cast<uintptr_t>(u32High) << 32) | u32Plan);
    plan.u16RegResult.store(IVRA_HeartBeatReg(plan.u16Limit));
    plan.u16SecondReg.store(IVRA_HeartBeatReg(plan.u16Limit));
    plan.bRegistered.store(true);
    while (!plan.bStop.load()) {
        if (plan.bFeed.exchange(false)) {
            plan.u16FeedResult.store(IVRA_HeartBeatFeed());
        }
        QTA_TaskDelay(1);
    }
}

// Returns only after both registration attempts are done, so their results can be read at once and
// successive calls fill the slots in call order.
u32 StartTask(const char *pszName, TaskPlan &plan)
{
    uintptr_t uPlan = reinterpret_cast<uintptr_t>(&plan);
    // Task arguments are 32 bits wide, so the plan's address travels in two halves: 0x7F0012345678
    // goes as 0x12345678 and 0x7F00.
    const u32 au32Args[4] = {static_cast<u32>(uPlan), static_cast<u32>(uPlan >> 32), 0, 0};
    u32 u32Id = 0;
    EXPECT_EQ(0u, QTA_TaskCreate(pszName, &u32Id, PlannedTask, 20, 0, 0, au32Args));
    plan.u32TaskId = u32Id;
    while (!plan.bRegistered.load()) {
        QTA_TaskDelay(1);
    }
    return u32Id;
}

/* Runs a scenario that ends in a reboot in a child process forked before
 * any task exists; answers the child's exit status. */
int RunUntilReboot(const std::function<void()> &scenario)
{
    // Output still buffered at the fork would be written by both processes.
    fflush(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The death signal covers only a parent that dies after this call; the getppid comparison
        // catches one that died before it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        scenario();
        // Reached only if the scenario returns without a reboot. _exit skips the exit handlers and
        // static destructors inherited from the test process.
        _exit(0);
    }
    int iStatus = zevtest::WaitChild(pid, 60000);   /* a child that never reboots is killed at the bound */
    return (iStatus != -1 && WIFEXITED(iStatus)) ? WEXITSTATUS(iStatus) : -1;
}

TEST_F(HeartBeatTest, StartIsCheckedOnce)
{
    EXPECT_EQ(IVRA_HB_ERR_NOT_STARTED, IVRA_HeartBeatCheck());
    EXPECT_EQ(IVRA_HB_ERR_NOT_STARTED, IVRA_HeartBeatFeed());
    EXPECT_EQ(IVRA_HB_ERR_NOT_STARTED, IVRA_HeartBeatReg(10));
    EXPECT_EQ(IVRA_HB_ERR_COUNT, IVRA_HeartBeatManagerInit(0));
    // One above the maximum of 64. A refused count leaves the manager unstarted, so the next call
    // can still succeed.
    EXPECT_EQ(IVRA_HB_ERR_COUNT, IVRA_HeartBeatManagerInit(65));
    EXPECT_EQ(0, IVRA_HeartBeatManagerInit(64));
    EXPECT_EQ(IVRA_HB_ERR_STARTED, IVRA_HeartBeatManagerInit(64));
}

TEST_F(HeartBeatTest, RegistrationNamesTheTaskAndRefusesASecondSlot)
{
    ASSERT_EQ(0, IVRA_HeartBeatManagerInit(4));
    TaskPlan plan;
    plan.u16Limit = 100;
    u32 u32Id = StartTask("HBTASK", plan);
    EXPECT_EQ(0, plan.u16RegResult.load());
    EXPECT_EQ(IVRA_HB_ERR_REGISTERED, plan.u16SecondReg.load());
    EXPECT_NE(std::string::npos, RunLog().find("Reg " + std::to_string(u32Id) + ":HBTASK"));
}

TEST_F(HeartBeatTest, FullTableAndForeignFeed)
{
    ASSERT_EQ(0, IVRA_HeartBeatManagerInit(1));
    TaskPlan first;
    first.u16Limit = 100;
    StartTask("FIRST", first);
    TaskPlan second;
    second.u16Limit = 100;
    StartTask("SECOND", second);
    EXPECT_EQ(0, first.u16RegResult.load());
    // The only slot belongs to FIRST, so the search for a free one finds nothing.
    EXPECT_EQ(IVRA_HB_ERR_FULL, second.u16RegResult.load());
    second.bFeed.store(true);
    while (second.u16FeedResult.load() == 0xFFFF) {
        QTA_TaskDelay(1);
    }
    EXPECT_EQ(IVRA_HB_ERR_NO_SLOT, second.u16FeedResult.load());
    EXPECT_NE(std::string::npos, RunLog().find("!Task err "));
}

TEST_F(HeartBeatTest, FeedingKeepsATaskAliveAndAStoppedFeedRebootsTheUnit)
{
    int iExit = RunUntilReboot([]() {
        if (IVRA_HeartBeatManagerInit(64) != 0) {
            _exit(2);
        }
        TaskPlan plan;
        // Two checks raise the counter to 2, below 3, and the feed returns it to 0, so five rounds
        // survive ten checks.
        plan.u16Limit = 3;
        StartTask("FEEDER", plan);
        for (int i = 0; i < 5; ++i) {
            IVRA_HeartBeatCheck();
            IVRA_HeartBeatCheck();
            plan.bFeed.store(true);
            while (plan.bFeed.load()) {
                QTA_TaskDelay(1);
            }
            if (plan.u16FeedResult.load() != 0) {
                _exit(3);
            }
        }
        IVRA_LOG(0, IVRA_LOG_ERR, "fed through ten checks");
        IVRA_HeartBeatCheck();
        IVRA_HeartBeatCheck();
        IVRA_LOG(0, IVRA_LOG_ERR, "two checks without a feed");
        IVRA_HeartBeatCheck();   /* the third reaches the limit */
    });
    EXPECT_EQ(BRD_EXIT_REBOOT, iExit);
    std::string log = RunLog();
    size_t fed = log.find("fed through ten checks");
    size_t twoChecks = log.find("two checks without a feed");
    size_t expired = log.find("!T FEEDER");
    ASSERT_NE(std::string::npos, expired) << log;
    // find gives npos, the largest size_t, for a missing line, so these two comparisons also fail
    // when either marker is absent.
    EXPECT_LT(fed, twoChecks);
    EXPECT_LT(twoChecks, expired);
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/reboots.log").find("!T FEEDER | Reboot...\n"));
}

TEST_F(HeartBeatTest, AtATimeScaleALimitCountsChecksOfHostTime)
{
    /* the time scale is read once, at a process's start: in a fresh process at a scale of 4 */
    if (!zevtest::InOwnProcess(60000, {"ZEV_TIME_SCALE=4"})) {
        return;
    }
    ASSERT_EQ(4u, SIM_TimeScale());
    int iExit = RunUntilReboot([]() {
        if (IVRA_HeartBeatManagerInit(64) != 0) {
            _exit(2);
        }
        TaskPlan plan;
        // Calls 1 to 3 return early, call 4 raises the counter to 1, calls 5 to 7 return early and
        // call 8 raises it to 2.
        plan.u16Limit = 2;
        StartTask("SCALED", plan);
        /* a limit of 2 at a scale of 4: the eighth check without a feed reaches it */
        for (int i = 0; i < 7; ++i) {
            IVRA_HeartBeatCheck();
        }
        IVRA_LOG(0, IVRA_LOG_ERR, "seven checks without a feed");
        IVRA_HeartBeatCheck();
    });
    EXPECT_EQ(BRD_EXIT_REBOOT, iExit);
    const std::string log = RunLog();
    const size_t seven = log.find("seven checks without a feed");
    ASSERT_NE(std::string::npos, seven) << log;
    EXPECT_LT(seven, log.find("!T SCALED")) << log;
}

// With a limit of 1 both slots are due at the first check, but the scan stops at the first expired
// slot. LOWER registered first and holds the lower index, so HIGHER is not even counted.
TEST_F(HeartBeatTest, OnlyTheLowerOfTwoExpiredSlotsIsNamed)
{
    int iExit = RunUntilReboot([]() {
        if (IVRA_HeartBeatManagerInit(64) != 0) {
            _exit(2);
        }
        TaskPlan low;
        low.u16Limit = 1;
        StartTask("LOWER", low);
        TaskPlan high;
        high.u16Limit = 1;
        StartTask("HIGHER", high);
        IVRA_HeartBeatCheck();
    });
    EXPECT_EQ(BRD_EXIT_REBOOT, iExit);
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("!T LOWER"));
    EXPECT_EQ(std::string::npos, log.find("!T HIGHER"));
}

}  // namespace
