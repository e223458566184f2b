/*
 * The fault manager in a running sitectl on a simulated board: the health
 * ring after accelerated minutes, the crash files of a fatal signal, and the
 * signals that the unit ignores. (A start without the fault manager's
 * memory is a row of the start-up test's failing steps.)
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "bytes.h"
#include "eventually.h"
#include "ivra_fault_mgr.h"
#include "unit_runner.h"

namespace {

using zevtest::U32At;

class FaultUnit : public ::testing::Test {
protected:
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    zevtest::UnitRun m_unit{600};
};

TEST_F(FaultUnit, HealthRingFillsAndWrapsOverTheMinutes)
{
    StartUnit();
    /* one record a minute, 20 kept: after 21 minutes the ring has wrapped. The minute is 60 of the task's
     * second ticks, 1.7 ms of host time each at this scale: a loaded host merges ticks, so the limit is
     * a few times the usual one (a run on an idle host wraps within seconds) */
    std::string ring;
    const bool bWrapped = zevtest::Eventually(
        [&] {
            ring = m_unit.ReadFile(FAULT_HEALTH_FILE);
            /* full, and the next slot past the first: more than 20 records written (0 is also 40) */
            return ring.size() == FAULT_HEALTH_HEAD_LEN + 20 * FAULT_HEALTH_REC_LEN && U32At(ring, 4) == 20 &&
                   U32At(ring, 8) >= 1 && U32At(ring, 8) < 20;
        },
        4 * zevtest::kEventuallyLimitMs, 5);
    ASSERT_TRUE(bWrapped) << "size " << ring.size() << " count " << (ring.size() >= 12 ? U32At(ring, 4) : 0)
                          << " next " << (ring.size() >= 12 ? U32At(ring, 8) : 0);
    EXPECT_EQ(1u, U32At(ring, 0));
    for (u32 i = 0; i < 20; ++i) {
        size_t at = FAULT_HEALTH_HEAD_LEN + i * FAULT_HEALTH_REC_LEN;
        EXPECT_LE(U32At(ring, at + 4), 100u) << "CPU use of record " << i;
        /* the product's threshold is 60 % */
        EXPECT_EQ(U32At(ring, at + 4) >= 60 ? 1u : 0u, U32At(ring, at)) << "overload flag of record " << i;
        EXPECT_LE(U32At(ring, at + 8), 100u) << "memory use of record " << i;
        EXPECT_EQ(std::string(128, '\0'), ring.substr(at + 12, 128)) << i;
        EXPECT_EQ(0u, U32At(ring, at + FAULT_HEALTH_TASK_OFS)) << "task entry 0";
    }
    /* the error statistics are written every minute too: a slot of five counters for each master/slave
     * port (accepted, refused for a full queue, finished, delivered, lost in posting). On a board without
     * equipment only the factories' scans use lines: the rectifier factory's port 14 and the TCU and
     * e-fuse factories' port 18; their requests are all taken, finished and answered (one may be under
     * way when the file is written), none refused or lost */
    std::string stats;
    std::multiset<std::string> lines;
    std::vector<unsigned> scans[2];
    auto readStats = [&] {
        stats = m_unit.ReadFile(FAULT_ERR_STAT_FILE);
        lines.clear();
        scans[0].clear();
        scans[1].clear();
        for (size_t uAt = 0, uEnd = 0; (uEnd = stats.find('\n', uAt)) != std::string::npos; uAt = uEnd + 1) {
            const std::string line = stats.substr(uAt, uEnd + 1 - uAt);
            unsigned au[5] = {};
            unsigned uModule = 0;
            if (sscanf(line.c_str(), "ModleId=%u Num=5 %u %u %u %u %u", &uModule, &au[0], &au[1], &au[2], &au[3],
                       &au[4]) == 6 &&
                (uModule == 14 || uModule == 18)) {
                scans[uModule == 18 ? 1 : 0].assign(au, au + 5);
                lines.insert("ModleId=" + std::to_string(uModule) + " Num=5 ...\n");
            } else {
                lines.insert(line);
            }
        }
        return scans[0].size() == 5 && scans[1].size() == 5 && scans[0][0] > 0 && scans[1][0] > 0;
    };
    /* a busy unit's factories may start their scans after the ring has wrapped: the file of a later minute
     * shows them */
    (void)zevtest::Eventually(readStats, zevtest::kEventuallyLimitMs, 50);
    EXPECT_EQ((std::multiset<std::string>{"ModleId=10 Num=5 0 0 0 0 0 \n", "ModleId=14 Num=5 ...\n",
                                          "ModleId=18 Num=5 ...\n"}),
              lines)
        << stats;
    for (const std::vector<unsigned> &scan : scans) {
        ASSERT_EQ(5u, scan.size()) << stats;
        EXPECT_GT(scan[0], 0u) << stats;
        EXPECT_EQ(0u, scan[1]) << stats;
        EXPECT_EQ(0u, scan[4]) << stats;
        EXPECT_LE(scan[3], scan[2]) << stats;
        EXPECT_LE(scan[2], scan[0]) << stats;
        EXPECT_LE(scan[0] - scan[3], 2u) << stats;
    }
    EXPECT_EQ('\n', stats.empty() ? '\0' : stats.back()) << "nothing after the last slot";
}

TEST_F(FaultUnit, SegmentationFaultLeavesTheCrashFilesAndEndsTheUnit)
{
    StartUnit();
    for (int iSigno : {SIGUSR1, SIGUSR2, SIGPIPE}) {
        ASSERT_EQ(0, kill(m_unit.Pid(), iSigno));
    }
    int iStatus = 0;
    EXPECT_FALSE(m_unit.WaitForExit(&iStatus, 300)) << "ignored signals end nothing";
    ASSERT_EQ(0, kill(m_unit.Pid(), SIGSEGV));
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, 30000));
    ASSERT_TRUE(WIFSIGNALED(iStatus));
    EXPECT_EQ(SIGSEGV, WTERMSIG(iStatus));
    std::string sys = m_unit.ReadFile(FAULT_EXCEPT_SYS_FILE);
    EXPECT_EQ(0u, sys.find("**************** Exception Info Record By sys ****************\n")) << sys;
    EXPECT_NE(std::string::npos, sys.find("sitectl(")) << "a frame of the program itself: " << sys;
    EXPECT_EQ("**************** Exception Info Record By user ****************\n This function not reg ",
              m_unit.ReadFile(FAULT_EXCEPT_USER_FILE));
    EXPECT_NE(std::string::npos, m_unit.Console().find("************** Backtrace Start **************"));
}

}  // namespace
