/*
 * The mains supply manager: failure and recovery by diesel function, the
 * ATS debounce counts, the run flag, the change log and bad input. Cells are
 * driven directly as the signal manager would.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_mains_manager.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// The value of a cell that has had no report. A fresh Init must leave it in each cell, and tests
// also send it to act as a signal that was never read.
constexpr u32 kInvalid = 0xFFFFFFFFu;
// Index of each cell as OnSignal takes it, so these numbers must follow the manager's own order.
// Six of the EM_MAINS_CELLS (7) have a name here, as no test drives index 6.
enum Cell : u16 { kAtsAc = 0, kDgRunning = 1, kRectFail = 2, kDgFunction = 3, kAtsFault = 4, kDgState = 5 };

// Each test gets its own initialised manager and an open run log. Inputs go in through Set, time
// passes only through Run, and the tests read back the state or the log text.
class EmMainsTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // The log must be open before the manager exists, since several tests search it for the
        // state change lines. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        // The first field is the priority that GetPriority must hand back, 400.
        const EmDeviceCfg stCfg = {400, 0, 0};
        ASSERT_EQ(0u, m_mains.Init(&m_signals, &stCfg));
    }

    void Set(u16 u16Cell, u32 u32Value) { EXPECT_EQ(0u, m_mains.OnSignal(u16Cell, &u32Value)); }
    /* Runs n ticks and returns the state after each. */
    std::vector<u32> RunTicks(int iCount)
    {
        std::vector<u32> states;
        for (int i = 0; i < iCount; ++i) {
            m_mains.Run();
            states.push_back(m_mains.GetState());
        }
        return states;
    }
    /* The tick (1-based) on which the state first becomes the one given, 0 if never. */
    int TickOf(u32 u32State, int iLimit)
    {
        // Stops at the first hit, so the manager stays in that state for the next step of the
        // test. The tick is counted from this call and not from Init, and a result of 0 means that
        // all iLimit runs were used up.
        for (int i = 1; i <= iLimit; ++i) {
            m_mains.Run();
            if (m_mains.GetState() == u32State) {
                return i;
            }
        }
        return 0;
    }

    // Declared before m_mains so that it is destroyed after it: the manager is given a pointer to
    // this object at Init.
    CEMSignalManager m_signals;
    CEMMainsManager m_mains;
};

TEST_F(EmMainsTest, InitGivesInvalidCellsAndTheFixedAnswers)
{
    ASSERT_EQ(EM_MAINS_CELLS, m_mains.m_u16CellCount);
    for (u16 i = 0; i < EM_MAINS_CELLS; ++i) {
        EXPECT_EQ(kInvalid, m_mains.m_pu32Cells[i]) << i;
    }
    EXPECT_STREQ("mains", m_mains.GetName());
    EXPECT_EQ(1u, m_mains.GetState());
    EXPECT_EQ(400u, m_mains.GetPriority());
    /* nothing reported yet: the mains counts as present */
    EXPECT_EQ(std::vector<u32>(20, 1u), RunTicks(20));
}

TEST_F(EmMainsTest, WithoutADieselTheRectifierFlagDecidesAtOnce)
{
    // A diesel function that was never reported has to act like function 0, so both values go
    // through the same steps on a new manager.
    for (u32 u32Function : {kInvalid, 0u}) {
        CEMMainsManager mains;
        const EmDeviceCfg stCfg = {400, 0, 0};
        ASSERT_EQ(0u, mains.Init(&m_signals, &stCfg));
        (void)mains.OnSignal(kDgFunction, &u32Function);
        u32 u32Value = 1;
        (void)mains.OnSignal(kRectFail, &u32Value);
        mains.Run();
        EXPECT_EQ(4u, mains.GetState()) << u32Function;
        // A second run with the flag still set checks that state 4 is held and does not flip back.
        mains.Run();
        EXPECT_EQ(4u, mains.GetState());
        u32Value = 0;
        (void)mains.OnSignal(kRectFail, &u32Value);
        mains.Run();
        EXPECT_EQ(1u, mains.GetState()) << u32Function;
    }
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("FSM>F:1 To:4"));
    EXPECT_NE(std::string::npos, log.find("FSM>F:4 To:1"));
}

TEST_F(EmMainsTest, FunctionOneFollowsTheRunningStatus)
{
    // A hit on tick 1 shows that this path has no debounce: one run with running status 2 is
    // enough.
    Set(kDgFunction, 1);
    Set(kDgRunning, 2);
    EXPECT_EQ(1, TickOf(4, 3));
    /* recovery needs running status 1 and the flag exactly 0 */
    struct Case {
        u32 u32Running;
        u32 u32Flag;
        u32 u32State;
    };
    // The rows run on one manager that has already failed, so their order matters. The first three
    // must leave it at 4, each with one condition missing, and only the last, {1, 0}, may recover
    // it. A recovering row placed earlier would make the rows after it meaningless.
    const Case kCases[] = {{1, kInvalid, 4}, {2, 0, 4}, {1, 1, 4}, {1, 0, 1}};
    for (const Case &c : kCases) {
        Set(kDgRunning, c.u32Running);
        Set(kRectFail, c.u32Flag);
        m_mains.Run();
        EXPECT_EQ(c.u32State, m_mains.GetState()) << c.u32Running << "/" << c.u32Flag;
    }
    /* the rectifiers' flag alone fails it as well */
    Set(kRectFail, 1);
    // The running status is still 1 from the last row, so only the rectifier flag can cause this
    // failure.
    EXPECT_EQ(1, TickOf(4, 3));
}

// Five runs stand for the ten seconds in the name, so one run counts as 2 s. Diesel states 0, 3
// and 4 are the idle ones that hold the failure back; 1, 2 and an unread state do not.
TEST_F(EmMainsTest, AtsInputFailsAfterTenSecondsUnlessTheDieselIsIdle)
{
    struct Case {
        u32 u32DgState;
        u32 u32Flag;
        int iFailTick; /* 0: never within 20 runs */
    };
    // Where the flag is 1, the expected tick is the 5 chosen further down and not the row's
    // iFailTick.
    const Case kCases[] = {
        {1, 0, 5}, {2, 0, 5}, {kInvalid, 0, 5}, {0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 1, 1}, {3, 1, 1},
    };
    for (u32 u32Function : {2u, 3u}) {
        for (const Case &c : kCases) {
            // A new manager for each case, so that no debounce count is carried over from the one
            // before.
            CEMMainsManager mains;
            const EmDeviceCfg stCfg = {400, 0, 0};
            ASSERT_EQ(0u, mains.Init(&m_signals, &stCfg));
            // All five cells are delivered before the first run, so the count starts with complete
            // inputs.
            const u32 au32Cells[][2] = {{kDgFunction, u32Function}, {kAtsAc, 2}, {kAtsFault, 0},
                                        {kDgState, c.u32DgState}, {kRectFail, c.u32Flag}};
            for (const auto &cell : au32Cells) {
                (void)mains.OnSignal(static_cast<u16>(cell[0]), &cell[1]);
            }
            int iTick = 0;
            // Twenty runs are four times the 5 needed, so a tick still at 0 means the failure is
            // held back and not merely late.
            for (int i = 1; i <= 20 && iTick == 0; ++i) {
                mains.Run();
                if (mains.GetState() == 4) {
                    iTick = i;
                }
            }
            /* with the rectifier flag the diesel is not idle, but the ATS count still needs 5 runs */
            int iExpected = (c.u32Flag == 1) ? 5 : c.iFailTick;
            EXPECT_EQ(iExpected, iTick) << "function " << u32Function << " dg " << c.u32DgState;
        }
    }
}

TEST_F(EmMainsTest, AtsFaultFailsWhileTheDieselIsNotIdle)
{
    // The ATS fault stays 1 through the whole test. Only the diesel state changes, so it alone
    // moves the mains from 1 to 4 and back.
    Set(kDgFunction, 2);
    Set(kAtsFault, 1);
    Set(kDgState, 0);
    EXPECT_EQ(0, TickOf(4, 5));
    Set(kDgState, 2);
    EXPECT_EQ(1, TickOf(4, 5));
    Set(kDgState, 3);
    EXPECT_EQ(1, TickOf(1, 5));
}

TEST_F(EmMainsTest, AtsRecoveryTakesSixtySecondsOrTenWhileTheDieselIsOff)
{
    struct Case {
        u32 u32DgState;
        int iRecoverTick;
        bool bLogsMains;
    };
    // Thirty runs are the sixty seconds and five runs the ten. Only the long recovery is expected
    // to write the "MAINS:60 / 1" line.
    const Case kCases[] = {{2, 30, true}, {1, 30, true}, {0, 5, false}, {3, 5, false}, {4, 5, false}};
    for (const Case &c : kCases) {
        CEMMainsManager mains;
        const EmDeviceCfg stCfg = {400, 0, 0};
        ASSERT_EQ(0u, mains.Init(&m_signals, &stCfg));
        auto set = [&mains](u16 u16Cell, u32 u32Value) { (void)mains.OnSignal(u16Cell, &u32Value); };
        auto tickOf = [&mains](u32 u32State, int iLimit) {
            for (int i = 1; i <= iLimit; ++i) {
                mains.Run();
                if (mains.GetState() == u32State) {
                    return i;
                }
            }
            return 0;
        };
        set(kDgFunction, 2);
        set(kAtsFault, 0);
        set(kDgState, 2);
        set(kAtsAc, 2);
        // The failure needs a diesel that is not idle, so state 2 is set first and the case's own
        // state only after the mains has failed.
        ASSERT_EQ(5, tickOf(4, 10));
        set(kDgState, c.u32DgState);
        set(kAtsAc, 1);
        // Earlier cases have already logged the same texts. Searching only what is added after
        // this size keeps their lines from satisfying the checks.
        size_t uLogBefore = RunLog().size();
        EXPECT_EQ(c.iRecoverTick, tickOf(1, 40)) << "dg " << c.u32DgState;
        std::string added = RunLog().substr(uLogBefore);
        EXPECT_EQ(c.bLogsMains, added.find("MAINS:60 / 1") != std::string::npos) << "dg " << c.u32DgState;
        EXPECT_NE(std::string::npos, added.find("FSM>F:4 To:1"));
    }
}

TEST_F(EmMainsTest, AnAtsDropRestartsTheRecoveryCount)
{
    Set(kDgFunction, 3);
    Set(kAtsFault, 0);
    Set(kDgState, 2);
    Set(kAtsAc, 2);
    ASSERT_EQ(5, TickOf(4, 10));
    Set(kAtsAc, 1);
    // One run short of the 30 needed, so the next good run would recover the mains if the count
    // were kept.
    EXPECT_EQ(0, TickOf(1, 29));
    Set(kAtsAc, 2);
    EXPECT_EQ(0, TickOf(1, 1));
    Set(kAtsAc, 1);
    // After a single bad run the full 30 are needed again, which shows the count went back to
    // zero.
    EXPECT_EQ(30, TickOf(1, 40));
}

TEST_F(EmMainsTest, TheRunFlagMovesBetweenRunningAndStoppedWithoutALog)
{
    EXPECT_EQ(0u, m_mains.SwitchOff());
    EXPECT_EQ(std::vector<u32>({0u, 0u}), RunTicks(2));
    EXPECT_EQ(0u, m_mains.SwitchOn());
    EXPECT_EQ(std::vector<u32>({1u}), RunTicks(1));
    EXPECT_EQ(std::string::npos, RunLog().find("FSM>F"));
    /* failed while stopped: recovery gives 1 even with the flag 0, the next run stops it */
    Set(kDgFunction, 0);
    // No run follows before the failure, so the state is still 1 and the log line reads "F:1 To:4"
    // although the flag is already 0.
    EXPECT_EQ(0u, m_mains.SwitchOff());
    Set(kRectFail, 1);
    EXPECT_EQ(std::vector<u32>({4u}), RunTicks(1));
    EXPECT_NE(std::string::npos, RunLog().find("FSM>F:1 To:4"));
    Set(kRectFail, 0);
    EXPECT_EQ(std::vector<u32>({1u, 0u}), RunTicks(2));
    EXPECT_EQ(std::string::npos, RunLog().find("FSM>F:1 To:0"));
}

TEST_F(EmMainsTest, ThePowerRecordNeverChanges)
{
    // With function 0 the rectifier flag decides at once, so one run per value is enough to pass
    // through present, failed and present again.
    Set(kDgFunction, 0);
    for (u32 u32Flag : {0u, 1u, 0u}) {
        Set(kRectFail, u32Flag);
        m_mains.Run();
        const EmPowerInfo *pstInfo = m_mains.GetPowerInfo();
        ASSERT_NE(nullptr, pstInfo);
        // The record stays the same while failed too, so whoever uses it must ask GetState whether
        // the mains can supply anything.
        EXPECT_EQ(EM_POWER_GENERAL, pstInfo->u32Kind);
        EXPECT_FLOAT_EQ(1000000.0f, pstInfo->fPower);
    }
}

TEST_F(EmMainsTest, ANullInitArgumentLeavesNoCells)
{
    CEMMainsManager mains;
    const EmDeviceCfg stCfg = {400, 0, 0};
    EXPECT_EQ(1u, mains.Init(nullptr, &stCfg));
    EXPECT_EQ(1u, mains.Init(&m_signals, nullptr));
    EXPECT_EQ(nullptr, mains.m_pu32Cells);
    EXPECT_EQ(0u, mains.m_u16CellCount);
    // Run without cells must leave the state alone; the manager still answers 1.
    mains.Run();
    EXPECT_EQ(1u, mains.GetState());
}

}  // namespace

namespace {

/* A manager started again keeps one value block, invalid again, and its end releases it. */
TEST_F(EmMainsTest, InitAgainReplacesTheValueBlockAndTheEndReleasesIt)
{
    // Compared as a difference, since the fixture's own manager already holds a block from the
    // same memory handle.
    QtaHandleStat stBefore{};
    ASSERT_EQ(0u, QTA_HandleStatGet(EmPublic_MemHandle(), &stBefore));
    {
        CEMMainsManager mains;
        const EmDeviceCfg stCfg = {400, 0, 0};
        ASSERT_EQ(0u, mains.Init(&m_signals, &stCfg));
        // A value other than the invalid one, so that finding kInvalid after the second Init
        // proves the cells were filled anew.
        const u32 u32Value = 1;
        EXPECT_EQ(0u, mains.OnSignal(kAtsAc, &u32Value));
        ASSERT_EQ(0u, mains.Init(&m_signals, &stCfg));
        ASSERT_NE(nullptr, mains.m_pu32Cells);
        EXPECT_EQ(kInvalid, mains.m_pu32Cells[kAtsAc]);
        QtaHandleStat stRunning{};
        ASSERT_EQ(0u, QTA_HandleStatGet(EmPublic_MemHandle(), &stRunning));
        // Two Inits but one block more: a block kept from the first Init would make it two.
        EXPECT_EQ(stBefore.u32LiveBlocks + 1u, stRunning.u32LiveBlocks);
    }
    QtaHandleStat stAfter{};
    ASSERT_EQ(0u, QTA_HandleStatGet(EmPublic_MemHandle(), &stAfter));
    EXPECT_EQ(stBefore.u32LiveBlocks, stAfter.u32LiveBlocks);
}

TEST_F(EmMainsTest, DeletingAManagerLogsItsAddressAlsoWhenInitFailed)
{
    for (bool bInit : {true, false}) {
        CEMMainsManager *pMains = new CEMMainsManager;
        const EmDeviceCfg stCfg = {400, 0, 0};
        EXPECT_EQ(bInit ? 0u : 1u, pMains->Init(bInit ? &m_signals : nullptr, &stCfg));
        char szLine[32];
        // The address must be turned into text before the delete, in the 0x form the log uses. Two
        // characters, at most 16 digits and the terminator fit the 32 bytes.
        snprintf(szLine, sizeof(szLine), "%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pMains)));
        delete pMains;
        /* the supply part logs the same address after "~CEMSD:"; the manager's own line is bare */
        bool bFound = false;
        std::string log = RunLog();
        // Looks at every place where the address occurs, because several lines can hold it and
        // only one of them has to be the manager's own.
        for (size_t uAt = log.find(szLine); uAt != std::string::npos; uAt = log.find(szLine, uAt + 1)) {
            // Cuts out the whole line around the hit. Without a newline before it the line starts
            // at 0, and without one after it the length is huge and substr stops at the end of the
            // log.
            size_t uLineStart = log.rfind('\n', uAt);
            std::string line = log.substr(uLineStart == std::string::npos ? 0 : uLineStart + 1,
                                          log.find('\n', uAt) - (uLineStart == std::string::npos ? 0 : uLineStart + 1));
            bFound |= line.find("em_mains_manager") != std::string::npos && line.find("~CEM") == std::string::npos;
        }
        EXPECT_TRUE(bFound) << bInit;
    }
}

}  // namespace
