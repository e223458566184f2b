/*
 * The lead-acid manager in a running sitectl on a fresh simulated board:
 * within its first ticks it learns the battery group's state from the group
 * and leaves Init for float charge; beside a scripted rectifier it estimates
 * the strings' capacity and the backup time and moves its supply priority.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "child_process.h"
#include "unit_runner.h"

namespace {

TEST(EmBatteryUnitTest, AFreshBoardStartsInFloatCharge)
{
    zevtest::UnitRun unit(100);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    ASSERT_TRUE(unit.WaitFor("BGM:")) << unit.RunLog();
    /* a few ticks of 2 board seconds: well within 20 host seconds at the scale of 100 */
    ASSERT_TRUE(unit.WaitFor("F>1 -> 2")) << unit.RunLog();
    const std::string log = unit.RunLog();
    const size_t uKnown = log.find("F>F:1 B:0 E:2");
    ASSERT_NE(std::string::npos, uKnown) << log;
    EXPECT_LT(uKnown, log.find("F>1 -> 2")) << "the step is logged before the change";
    EXPECT_EQ(std::string::npos, log.find("F>TO F:")) << "the state was known, not timed out";
}

/* A console command of the debugging tool against the running unit. */
std::string Console(const zevtest::UnitRun &unit, const std::vector<std::string> &words)
{
    return unit.Answer(words);
}

/* A console setting, asked again when a loaded machine let the console's wait for the answer run out. */
bool SetOk(const zevtest::UnitRun &unit, const std::vector<std::string> &words)
{
    for (int i = 0; i < 5; ++i) {
        if (Console(unit, words).find("Set Sig Val OK!") != std::string::npos) {
            return true;
        }
        usleep(200000);
    }
    return false;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

/* Polls a console read until its output holds the text (every 50 ms, iTries times). */
bool WaitOutput(const zevtest::UnitRun &unit, const std::vector<std::string> &words, const std::string &text,
                int iTries = 400)
{
    for (int i = 0; i < iTries; ++i) {
        if (Console(unit, words).find(text) != std::string::npos) {
            return true;
        }
        usleep(50000);
    }
    return false;
}

/* The unit on a fresh board beside one scripted CAN rectifier of the device simulator. */
class EmBatteryRectUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        setenv("ZEV_TIME_SCALE", "100", 1);
        m_pid = zevtest::SpawnChild(
            tool, {tool, "--board", m_unit.Root(), "--trace", m_unit.HostPath("/sim/devsim.trace"), "can-rect@can0:1"});
        ASSERT_GT(m_pid, 0);
        StartUnit();
    }
    void TearDown() override
    {
        m_unit.Stop();
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)zevtest::WaitChild(m_pid, 10000);
        }
    }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
    }
    /* The run log with the part that a rotation moved aside before it. */
    std::string WholeRunLog() const
    {
        return m_unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + m_unit.RunLog();
    }
    /* Waits until the run log holds the text at least n times. */
    bool WaitCount(const std::string &text, size_t uCount) const
    {
        for (int i = 0; i < 800; ++i) {
            if (Count(WholeRunLog(), text) >= uCount) {
                return true;
            }
            usleep(50000);
        }
        return false;
    }
    zevtest::UnitRun m_unit{100};
    pid_t m_pid = -1;
};

TEST_F(EmBatteryRectUnit, CapacityBackupTimeAndPriorityAreEstimated)
{
    ASSERT_TRUE(WaitOutput(m_unit, {"i", "8003"}, "Equip Id List :0x03")) << m_unit.RunLog();
    /* the group's string 1 of 100 Ah: the rating its fresh record holds (0) is not the string's, so it starts full */
    ASSERT_TRUE(WaitCount("C0>RC", 1)) << WholeRunLog();
    EXPECT_TRUE(WaitOutput(m_unit, {"v", "8004,4,20f0"}, "[Result] : 100.000000")) << "the rating taken over";
    /* no battery current on the board: the longest backup time, up from the record's 0 */
    EXPECT_TRUE(WaitOutput(m_unit, {"v", "8004,4,2068"}, "[Result] : 72.000000"));
    /* the line is written when the estimate moves, which may be before the string's remaining capacity
     * has reached the group on a busy unit: its RC is the capacity known at that moment */
    EXPECT_TRUE(WaitCount("C>72.0000 RC:", 1)) << WholeRunLog();
    /* No automatic boost charge: a string at 20 % starts one, and with the hour multiple set below its
     * maximum duration of 16 h runs out in 16 board seconds; its end counts as a full charge, which puts the
     * string at 100 % before the restart on a host slow enough to let that much board time pass. */
    ASSERT_TRUE(SetOk(m_unit, {"a", "8004,4,2057,0,0"}));
    /* 20 Ah left of 100 Ah: the next step writes 20 %. A step that read the old value just before the
     * setting arrived writes it back once; the setting is then made again. */
    bool bTwenty = false;
    for (int i = 0; i < 5 && !bTwenty; ++i) {
        ASSERT_TRUE(SetOk(m_unit, {"a", "8004,4,20dd,1,20"}));
        bTwenty = WaitOutput(m_unit, {"v", "8004,4,20e3"}, "[Result] : 20.000000", 40);
    }
    EXPECT_TRUE(bTwenty) << Console(m_unit, {"v", "8004,4,20e3"});
    /* The board's bus reads 0 V, below the 42 V of no disconnect row: the priority goes from charged to near
     * a limit. Six hours divided by the hour multiple of 3600 later it is partly discharged, and near the
     * limit again at once. */
    ASSERT_TRUE(WaitCount("]:VOLT", 1)) << WholeRunLog();
    EXPECT_EQ(0u, Count(WholeRunLog(), "]:6H")) << "six board hours have not passed";
    ASSERT_TRUE(SetOk(m_unit, {"a", "8001,1,2130,0,3600"}));
    ASSERT_TRUE(WaitCount("]:6H", 1)) << WholeRunLog();
    const std::string atSix = WholeRunLog();
    const size_t uVolt = Count(atSix.substr(0, atSix.find("]:6H")), "]:VOLT");
    EXPECT_TRUE(WaitCount("]:VOLT", uVolt + 1)) << WholeRunLog();
    /* the per cent is kept by the group: a restart restores 20 Ah from it */
    m_unit.Stop();
    const size_t uRestored = Count(WholeRunLog(), "C0>RC");
    StartUnit();
    ASSERT_TRUE(WaitCount("C0>RC", uRestored + 1)) << WholeRunLog();
    EXPECT_TRUE(WaitOutput(m_unit, {"v", "8004,4,20dd"}, "[Result] : 20.000000"));
    EXPECT_TRUE(WaitOutput(m_unit, {"v", "8004,4,20e3"}, "[Result] : 20.000000")) << Console(m_unit, {"v", "8004,4,20e3"});
}

}  // namespace
