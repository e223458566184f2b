/*
 * The fault manager in a running sitectl on a simulated board: the health
 * ring after accelerated minutes, the crash files of a fatal signal, and the
 * signals that the unit ignores.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "eventually.h"
#include "ivra_fault_mgr.h"
#include "unit_runner.h"

namespace {

u32 U32At(const std::string &data, size_t at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.data() + at);
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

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
    /* one record a minute, 20 kept: after 21 minutes the ring has wrapped */
    std::string ring;
    const bool bWrapped = zevtest::Eventually(
        [&] {
            ring = m_unit.ReadFile(FAULT_HEALTH_FILE);
            return ring.size() == FAULT_HEALTH_HEAD_LEN + 20 * FAULT_HEALTH_REC_LEN && U32At(ring, 4) == 20 &&
                   U32At(ring, 8) >= 1 && U32At(ring, 8) < 10;
        },
        zevtest::kEventuallyLimitMs, 5);
    ASSERT_TRUE(bWrapped) << "size " << ring.size() << " count " << (ring.size() >= 12 ? U32At(ring, 4) : 0);
    EXPECT_EQ(1u, U32At(ring, 0));
    for (u32 i = 0; i < 20; ++i) {
        size_t at = FAULT_HEALTH_HEAD_LEN + i * FAULT_HEALTH_REC_LEN;
        EXPECT_LE(U32At(ring, at), 1u) << "overload flag of record " << i;
        EXPECT_LE(U32At(ring, at + 4), 100u) << "CPU use of record " << i;
        EXPECT_EQ(std::string(128, '\0'), ring.substr(at + 12, 128)) << i;
        EXPECT_EQ(0u, U32At(ring, at + FAULT_HEALTH_TASK_OFS)) << "task entry 0";
    }
    /* the error statistics are written every minute too */
    EXPECT_TRUE(m_unit.FileExists(FAULT_ERR_STAT_FILE));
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

TEST(FaultUnitStart, WithoutItsMemoryTheFaultManagerStopsTheStart)
{
    zevtest::UnitRun unit(100);
    unit.SetEnv("ZEV_SIM_REFUSE_HANDLE", FAULT_MEM_HANDLE_NAME);
    ASSERT_TRUE(unit.Start());
    int iStatus = 0;
    ASSERT_TRUE(unit.WaitForExit(&iStatus, 60000));
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 1) << iStatus;
    std::string log = unit.RunLog();
    EXPECT_NE(std::string::npos, log.find("[SYSTEM_INIT]---IVRA_FaultManagerInit: [1].")) << log;
    EXPECT_EQ(std::string::npos, log.find("IVRA_TimeManagerInit")) << log;
}

}  // namespace
