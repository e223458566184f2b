/*
 * The diesel generator supply manager: start and stop by the run request
 * with their confirmations, following the running input, the shutdown
 * window in local time, the priority rules, the function changes and bad
 * input. Cells are driven directly as the signal manager would; the state
 * published in 0x2114 and the relay command 0x2117 are read as the set
 * requests that reach the equipment manager's queue.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "em_diesel_sp_manager.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

constexpr u32 kInvalid = 0xFFFFFFFFu;
constexpr u16 kDieselId = 0x0E01;
constexpr u16 kBase = 300;
enum Cell : u16 {
    kRunning = 1,
    kMinRun = 2,
    kMaxRun = 3,
    kAtsAc = 4,
    kPublished = 5,
    kRunRequest = 6,
    kFunction = 7,
    kRated = 8,
    kTimeMult = 9,
    kRunDuration = 10,
    kOffDuration = 11,
    kWindowOn = 12,
    kWindowStart = 13,
    kWindowEnd = 14,
    kSiteMains = 15,
    kAtsFault = 16
};
constexpr u16 kSigState = 0x2114;
constexpr u16 kSigRelay = 0x2117;

using Write = std::pair<u16, u32>;   /* signal id, value */

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

u32 Bits(float fValue)
{
    u32 u32Bits;
    memcpy(&u32Bits, &fValue, sizeof(u32Bits));
    return u32Bits;
}

size_t Count(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

class EmDieselTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 64));
        ASSERT_EQ(0u, m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                     IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle()));
        EmDiesel_ResetShared();
        /* noon: outside every window of these tests unless one says otherwise */
        SetClock(12 * 3600);
        const EmDeviceCfg stCfg = {kBase, 0, 0};
        ASSERT_EQ(0u, m_dg.Init(&m_signals, &stCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x800E, kDieselId, 4, &m_dg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, 1, 4, &m_dg));
        (void)Drain();
    }
    void TearDown() override
    {
        (void)m_signals.UnsubscribeDevice(0x800E, kDieselId, &m_dg);
        (void)m_signals.UnsubscribeDevice(0x8001, 1, &m_dg);
        (void)Drain();
        IVRA_SetLocalTimeMode(1);
        BoardTest::TearDown();
    }

    static void SetClock(u32 u32SecOfDay)
    {
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(20000u * 86400u + u32SecOfDay);
    }

    /* The set requests sent for the diesel generator since the last drain. */
    std::vector<Write> Drain()
    {
        std::vector<Write> out;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstMsg->u16PayloadLen == 12) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                EXPECT_EQ(kDieselId, pu8[0] | (pu8[1] << 8));
                u32 u32Value = 0;
                memcpy(&u32Value, pu8 + 8, 4);
                out.emplace_back(static_cast<u16>(pu8[4] | (pu8[5] << 8)), u32Value);
            }
            IVRA_MsgFree(pstMsg);
        }
        return out;
    }

    void Set(u16 u16Cell, u32 u32Value) { EXPECT_EQ(0u, m_dg.OnSignal(u16Cell, &u32Value)); }
    /* The generator reports back what was last published. */
    void Echo(const std::vector<Write> &writes)
    {
        for (const Write &w : writes) {
            if (w.first == kSigState) {
                Set(kPublished, w.second);
            }
        }
    }
    /* Runs n ticks with the scheduler's request, echoing the publication. */
    std::vector<Write> RunTicks(int iCount, int iRequest = -1)
    {
        std::vector<Write> all;
        for (int i = 0; i < iCount; ++i) {
            if (iRequest == 1) {
                (void)m_dg.SwitchOn();
            } else if (iRequest == 0) {
                (void)m_dg.SwitchOff();
            }
            m_dg.Run();
            std::vector<Write> writes = Drain();
            Echo(writes);
            all.insert(all.end(), writes.begin(), writes.end());
        }
        return all;
    }
    /* One run whose requests are taken from the queue and not echoed. */
    void Step()
    {
        m_dg.Run();
        (void)Drain();
    }

    CEMSignalManager m_signals;
    CEMDieselSpManager m_dg;
};

bool Has(const std::vector<Write> &writes, u16 u16Sig, u32 u32Value)
{
    for (const Write &w : writes) {
        if (w.first == u16Sig && w.second == u32Value) {
            return true;
        }
    }
    return false;
}

TEST_F(EmDieselTest, InitGivesInvalidCellsAndTheFixedAnswers)
{
    ASSERT_EQ(EM_DIESEL_CELLS, m_dg.m_u16CellCount);
    for (u16 i = 0; i < EM_DIESEL_CELLS; ++i) {
        EXPECT_EQ(kInvalid, m_dg.m_pu32Cells[i]) << i;
    }
    EXPECT_STREQ("DieselSp", m_dg.GetName());
    EXPECT_EQ(0u, m_dg.GetState());
    EXPECT_EQ(kBase, m_dg.GetPriority());
    const EmPowerInfo *pstInfo = m_dg.GetPowerInfo();
    ASSERT_NE(nullptr, pstInfo);
    EXPECT_EQ(EM_POWER_GENERAL, pstInfo->u32Kind);
    EXPECT_FLOAT_EQ(700.0f, pstInfo->fPower);
    Set(kRated, Bits(12.5f));
    EXPECT_FLOAT_EQ(8750.0f, m_dg.GetPowerInfo()->fPower);
    /* no function reported: nothing is sent, nothing moves */
    EXPECT_TRUE(RunTicks(10, 1).empty());
    EXPECT_EQ(DG_OFF, m_dg.MachineState());
}

TEST_F(EmDieselTest, ANullInitArgumentLeavesNoCells)
{
    CEMDieselSpManager dg;
    const EmDeviceCfg stCfg = {kBase, 0, 0};
    EXPECT_EQ(1u, dg.Init(nullptr, &stCfg));
    EXPECT_EQ(1u, dg.Init(&m_signals, nullptr));
    EXPECT_EQ(nullptr, dg.m_pu32Cells);
    EXPECT_EQ(0u, dg.m_u16CellCount);
    dg.Run();
    EXPECT_EQ(0u, dg.SwitchOn());
    EXPECT_EQ(0u, dg.GetState());
    EXPECT_FLOAT_EQ(700.0f, dg.GetPowerInfo()->fPower);
}

TEST_F(EmDieselTest, StartAndStopThroughTheRelayWithTheirConfirmations)
{
    /* one manager per equipment: this test's own take the fixture's place */
    (void)m_signals.UnsubscribeDevice(0x800E, kDieselId, &m_dg);
    for (u32 u32Function : {2u, 3u}) {
        EmDiesel_ResetShared();
        CEMDieselSpManager dg;
        const EmDeviceCfg stCfg = {kBase, 0, 0};
        ASSERT_EQ(0u, dg.Init(&m_signals, &stCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x800E, kDieselId, 4, &dg));
        auto set = [&dg](u16 u16Cell, u32 u32Value) { (void)dg.OnSignal(u16Cell, &u32Value); };
        set(kFunction, u32Function);
        set(kPublished, 0);
        size_t uLog = RunLog().size();
        /* the first request run counts 2 s: not yet */
        (void)dg.SwitchOn();
        dg.Run();
        EXPECT_EQ(DG_OFF, dg.MachineState());
        std::vector<Write> writes = Drain();
        EXPECT_FALSE(Has(writes, kSigState, 1));
        /* the second one starts; the state word stays 0 until the start is confirmed */
        (void)dg.SwitchOn();
        dg.Run();
        EXPECT_EQ(DG_STARTING, dg.MachineState());
        EXPECT_EQ(0u, dg.GetState());
        writes = Drain();
        EXPECT_TRUE(Has(writes, kSigState, 1));
        EXPECT_NE(std::string::npos, RunLog().find("D F>F:0 To:1 E:6", uLog));
        /* without an echo the publication is repeated on every run */
        dg.Run();
        writes = Drain();
        EXPECT_TRUE(Has(writes, kSigState, 1)) << u32Function;
        /* the relay command follows every fifth run, so within 10 s */
        for (int i = 0; i < 3 && !Has(writes, kSigRelay, 1); ++i) {
            dg.Run();
            std::vector<Write> more = Drain();
            writes.insert(writes.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(Has(writes, kSigRelay, 1)) << u32Function;
        set(kPublished, 1);
        /* reported back: nothing more is published while it still starts */
        int iConfirmed = 0;
        for (int i = 1; i <= 100 && iConfirmed == 0; ++i) {
            dg.Run();
            writes = Drain();
            for (const Write &w : writes) {
                EXPECT_FALSE(w.first == kSigState && w.second == 1) << "run " << i;
            }
            if (dg.MachineState() == DG_RUNNING) {
                iConfirmed = i;
            }
        }
        /* the confirmation count reaches 180 at the 90th run with the echo */
        EXPECT_EQ(90, iConfirmed) << u32Function;
        EXPECT_EQ(1u, dg.GetState());
        EXPECT_TRUE(Has(writes, kSigState, 2));
        EXPECT_NE(std::string::npos, RunLog().find("D F>F:1 To:2 E:2", uLog));
        set(kPublished, 2);
        /* the stop */
        (void)dg.SwitchOff();
        dg.Run();
        (void)dg.SwitchOff();
        dg.Run();
        EXPECT_EQ(DG_STOPPING, dg.MachineState());
        EXPECT_EQ(1u, dg.GetState());
        writes = Drain();
        EXPECT_TRUE(Has(writes, kSigState, 3));
        for (int i = 0; i < 5; ++i) {
            dg.Run();
            std::vector<Write> more = Drain();
            writes.insert(writes.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(Has(writes, kSigRelay, 0)) << u32Function;
        EXPECT_FALSE(Has(writes, kSigRelay, 1)) << u32Function;
        set(kPublished, 3);
        int iStopped = 0;
        for (int i = 1; i <= 100 && iStopped == 0; ++i) {
            dg.Run();
            (void)Drain();
            if (dg.MachineState() == DG_OFF) {
                iStopped = i;
            }
        }
        EXPECT_EQ(90, iStopped);
        EXPECT_EQ(0u, dg.GetState());
        EXPECT_NE(std::string::npos, RunLog().find("D F>F:3 To:0 E:3", uLog));
        (void)m_signals.UnsubscribeDevice(0x800E, kDieselId, &dg);
    }
}

TEST_F(EmDieselTest, FunctionOneFollowsTheRunningInputAndNeverDrivesTheRelay)
{
    Set(kFunction, 1);
    Set(kRunning, 2);
    std::vector<Write> writes = RunTicks(1, 0);
    EXPECT_EQ(DG_RUNNING, m_dg.MachineState());
    EXPECT_EQ(1u, m_dg.GetState());
    EXPECT_TRUE(Has(writes, kSigState, 2));
    /* the run request has no effect */
    writes = RunTicks(10, 0);
    EXPECT_EQ(DG_RUNNING, m_dg.MachineState());
    Set(kRunning, 1);
    std::vector<Write> more = RunTicks(10, 1);
    writes.insert(writes.end(), more.begin(), more.end());
    EXPECT_EQ(DG_OFF, m_dg.MachineState());
    EXPECT_EQ(0u, m_dg.GetState());
    for (const Write &w : writes) {
        EXPECT_NE(kSigRelay, w.first);
    }
    Set(kRunning, 0);
    RunTicks(3);
    EXPECT_EQ(DG_OFF, m_dg.MachineState());
}

TEST_F(EmDieselTest, TheShutdownWindowInLocalTime)
{
    struct Case {
        u32 u32Start;
        u32 u32End;
        u32 u32Now;
        bool bHolds;
    };
    const Case kCases[] = {
        {75600, 18000, 23 * 3600, true},  {75600, 18000, 3 * 3600, true},  {75600, 18000, 12 * 3600, false},
        {75600, 18000, 75600, true},      {75600, 18000, 18000, false},    {3600, 7200, 3600, true},
        {3600, 7200, 7199, true},         {3600, 7200, 7200, false},       {3600, 3600, 3600, false},
        {0, 0, 0, false},                 {86400 + 3600, 7200, 5000, true}, {3600, 86400 + 7200, 7300, false},
    };
    Set(kWindowOn, 1);
    for (const Case &c : kCases) {
        Set(kWindowStart, c.u32Start);
        Set(kWindowEnd, c.u32End);
        EXPECT_EQ(c.bHolds, m_dg.WindowHolds(c.u32Now)) << c.u32Start << ".." << c.u32End << " at " << c.u32Now;
    }
    /* no window while the switch is 0 or not reported */
    Set(kWindowStart, 0);
    Set(kWindowEnd, 86399);
    EXPECT_TRUE(m_dg.WindowHolds(100));
    Set(kWindowOn, 0);
    EXPECT_FALSE(m_dg.WindowHolds(100));
    Set(kWindowOn, kInvalid);
    EXPECT_FALSE(m_dg.WindowHolds(100));
}

TEST_F(EmDieselTest, TheWindowTakesTheGeneratorDownAndBackToOff)
{
    Set(kFunction, 2);
    Set(kPublished, 0);
    Set(kWindowOn, 1);
    Set(kWindowStart, 75600);
    Set(kWindowEnd, 18000);
    SetClock(23 * 3600);
    std::vector<Write> writes = RunTicks(1, 1);
    EXPECT_EQ(DG_SHUTDOWN, m_dg.MachineState());
    EXPECT_EQ(4u, m_dg.GetState());
    EXPECT_TRUE(Has(writes, kSigState, 4));
    /* entering the window withdrew the run request; a new one has no row in state 4 */
    EXPECT_EQ(0u, m_dg.m_pu32Cells[kRunRequest]);
    RunTicks(5, 1);
    EXPECT_EQ(DG_SHUTDOWN, m_dg.MachineState());
    SetClock(5 * 3600);
    writes = RunTicks(1);
    EXPECT_EQ(DG_OFF, m_dg.MachineState());
    EXPECT_EQ(0u, m_dg.GetState());
    EXPECT_TRUE(Has(writes, kSigState, 0));
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("D F>F:0 To:4 E:4"));
    EXPECT_NE(std::string::npos, log.find("D F>F:4 To:0 E:5"));
}

TEST_F(EmDieselTest, TheWindowFollowsTheBoardClockInItsTimeZone)
{
    Set(kFunction, 4);
    Set(kPublished, 0);
    Set(kWindowOn, 1);
    Set(kWindowStart, 75600);
    Set(kWindowEnd, 18000);
    IVRA_SetLocalTimeMode(1);
    /* 15:00 UTC is 23:00 at UTC+8: inside the window */
    SysTime stSet = {2026, 6, 1, 15, 0, 0, 0, 0};
    ASSERT_EQ(0u, QTA_SystimeSet(&stSet));
    ASSERT_EQ(0u, QTA_TzOffsetSet(-28800));
    Step();
    EXPECT_EQ(DG_SHUTDOWN, m_dg.MachineState());
    /* the same clock in UTC is outside it */
    ASSERT_EQ(0u, QTA_TzOffsetSet(0));
    Step();
    EXPECT_EQ(DG_OFF, m_dg.MachineState());
}

TEST_F(EmDieselTest, OneStepCanMakeSeveralTransitionsAndIgnoresEventsWithoutARow)
{
    /* a run request due in the step where the window opens: started, the window event is ignored */
    Set(kFunction, 2);
    Set(kPublished, 0);
    RunTicks(1, 1);
    Set(kWindowOn, 1);
    Set(kWindowStart, 75600);
    Set(kWindowEnd, 18000);
    SetClock(23 * 3600);
    RunTicks(1, 1);
    EXPECT_EQ(DG_STARTING, m_dg.MachineState());
    EXPECT_EQ(std::string::npos, RunLog().find("To:4"));

    /* function 1: seen running and then the window in the same step */
    EmDiesel_ResetShared();
    CEMDieselSpManager dg;
    const EmDeviceCfg stCfg = {kBase, 0, 0};
    ASSERT_EQ(0u, dg.Init(&m_signals, &stCfg));
    auto set = [&dg](u16 u16Cell, u32 u32Value) { (void)dg.OnSignal(u16Cell, &u32Value); };
    set(kFunction, 1);
    set(kRunning, 2);
    set(kWindowOn, 1);
    set(kWindowStart, 75600);
    set(kWindowEnd, 18000);
    size_t uLog = RunLog().size();
    dg.Run();
    EXPECT_EQ(DG_SHUTDOWN, dg.MachineState());
    EXPECT_EQ(4u, dg.GetState());
    std::string added = RunLog().substr(uLog);
    size_t uFirst = added.find("D F>F:0 To:2 E:8");
    size_t uSecond = added.find("D F>F:2 To:4 E:4");
    ASSERT_NE(std::string::npos, uFirst);
    ASSERT_NE(std::string::npos, uSecond);
    EXPECT_LT(uFirst, uSecond);
}

TEST_F(EmDieselTest, PriorityOfFunctionTwoByRunningTime)
{
    Set(kFunction, 2);
    Set(kPublished, 0);
    Set(kMinRun, 1);
    Set(kMaxRun, 12);
    Set(kTimeMult, 1);
    RunTicks(3, 0);
    EXPECT_EQ(kBase + 4, m_dg.GetPriority());
    /* the running time counts in starting and running alike */
    struct Stage {
        u32 u32RunSecs;
        u16 u16Priority;
    };
    const Stage kStages[] = {{2, kBase + 6}, {3598, kBase + 6}, {3600, kBase + 4}, {43198, kBase + 4},
                           {43200, kBase + 2}, {50000, kBase + 2}};
    (void)m_dg.SwitchOn();
    Step();
    (void)m_dg.SwitchOn();
    for (const Stage &s : kStages) {
        while (m_dg.RunningSeconds() < s.u32RunSecs) {
            Step();
        }
        ASSERT_EQ(s.u32RunSecs, m_dg.RunningSeconds());
        EXPECT_TRUE(m_dg.MachineState() == DG_STARTING || m_dg.MachineState() == DG_RUNNING);
        EXPECT_EQ(s.u16Priority, m_dg.GetPriority()) << s.u32RunSecs;
    }
    (void)Drain();
    /* one line per change, the first from 0 */
    std::string log = RunLog();
    EXPECT_EQ(1u, Count(log, "DPC:0->304 DGF=2 CS=0 DOnAcc=0 DOffAcc=0"));
    EXPECT_EQ(1u, Count(log, "DPC:304->306 DGF=2 CS=1 DOnAcc=2 "));
    EXPECT_EQ(1u, Count(log, "DPC:306->304 DGF=2 CS=1 DOnAcc=3600 "));
    EXPECT_EQ(1u, Count(log, "DPC:304->302 DGF=2 CS=1 DOnAcc=43200 "));
    EXPECT_EQ(4u, Count(log, "DPC:"));
}

TEST_F(EmDieselTest, PriorityOfFunctionThreeByOffAndRunningTime)
{
    Set(kFunction, 3);
    Set(kPublished, 0);
    Set(kTimeMult, 60);            /* hour values in minutes */
    Set(kOffDuration, 2);          /* 120 s */
    Set(kRunDuration, 3);          /* 180 s */
    Set(kAtsFault, 0);
    Set(kAtsAc, 2);                /* mains lost: the off time grows */
    RunTicks(1, 0);
    EXPECT_EQ(kBase + 2, m_dg.GetPriority());
    while (m_dg.OffSeconds() < 118) {
        Step();
    }
    EXPECT_EQ(kBase + 2, m_dg.GetPriority());
    Step();
    EXPECT_EQ(120u, m_dg.OffSeconds());
    EXPECT_EQ(kBase + 6, m_dg.GetPriority());
    /* the mains back: the off time drops */
    Set(kAtsAc, 1);
    Step();
    EXPECT_EQ(0u, m_dg.OffSeconds());
    EXPECT_EQ(kBase + 2, m_dg.GetPriority());
    /* with a faulty ATS the site's flag decides */
    Set(kAtsFault, 1);
    Set(kAtsAc, 2);
    Set(kSiteMains, 0);
    Step();
    EXPECT_EQ(0u, m_dg.OffSeconds());
    Set(kSiteMains, 1);
    Step();
    EXPECT_EQ(2u, m_dg.OffSeconds());
    /* running: +6 until the running duration, then +2 */
    RunTicks(2, 1);
    ASSERT_EQ(DG_STARTING, m_dg.MachineState());
    EXPECT_EQ(0u, m_dg.OffSeconds());
    EXPECT_EQ(kBase + 6, m_dg.GetPriority());
    while (m_dg.RunningSeconds() < 178) {
        Step();
    }
    EXPECT_EQ(kBase + 6, m_dg.GetPriority());
    Step();
    EXPECT_EQ(kBase + 2, m_dg.GetPriority());
}

TEST_F(EmDieselTest, PriorityOfFunctionsOneAndFourAndOthers)
{
    struct Case {
        u32 u32Function;
        u32 u32Running;
        u16 u16Priority;
    };
    const Case kCases[] = {{1, 1, kBase}, {1, 2, kBase + 6}, {4, 1, kBase + 4}, {4, 0, kBase + 4}, {7, 1, kBase}};
    for (const Case &c : kCases) {
        EmDiesel_ResetShared();
        CEMDieselSpManager dg;
        const EmDeviceCfg stCfg = {kBase, 0, 0};
        ASSERT_EQ(0u, dg.Init(&m_signals, &stCfg));
        (void)dg.OnSignal(kFunction, &c.u32Function);
        (void)dg.OnSignal(kRunning, &c.u32Running);
        dg.Run();
        dg.Run();
        EXPECT_EQ(c.u16Priority, dg.GetPriority()) << c.u32Function << "/" << c.u32Running;
    }
}

TEST_F(EmDieselTest, HourSettingsNotYetReportedAreNoLimitAndLargeOnesDoNotWrap)
{
    Set(kFunction, 2);
    Set(kPublished, 0);
    Set(kTimeMult, kInvalid);
    RunTicks(2, 1);
    ASSERT_EQ(DG_STARTING, m_dg.MachineState());
    /* minimum and maximum not reported: never above the maximum, always below the minimum */
    for (int i = 0; i < 200; ++i) {
        Step();
        ASSERT_EQ(kBase + 6, m_dg.GetPriority()) << m_dg.RunningSeconds();
    }
    /* 1193047 h is 4294969200 s: in 32 bits that wraps to 1904 s */
    Set(kMinRun, 0);
    Set(kMaxRun, 1193047);
    while (m_dg.RunningSeconds() < 2000) {
        Step();
    }
    EXPECT_EQ(kBase + 4, m_dg.GetPriority());
    /* a time multiple of 0 counts as 1 */
    Set(kTimeMult, 0);
    Set(kMaxRun, 0);
    Step();
    EXPECT_EQ(kBase + 2, m_dg.GetPriority());
}

TEST_F(EmDieselTest, TheFunctionZeroResetsAndSendsNothing)
{
    Set(kFunction, 2);
    Set(kPublished, 0);
    RunTicks(2, 1);
    ASSERT_EQ(DG_STARTING, m_dg.MachineState());
    Set(kFunction, 0);
    std::vector<Write> writes = RunTicks(10, 1);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(DG_OFF, m_dg.MachineState());
    EXPECT_EQ(4u, m_dg.GetState());
    EXPECT_EQ(0u, m_dg.RunningSeconds());
    EXPECT_EQ(0u, m_dg.StartConfirmCount());
    /* back from 0: available again */
    Set(kFunction, 3);
    RunTicks(1);
    EXPECT_EQ(0u, m_dg.GetState());
}

TEST_F(EmDieselTest, ConfirmationCountersStopAtTheirLimit)
{
    /* a published value that never matches the machine keeps a counter running */
    Set(kFunction, 4);
    Set(kPublished, 1);
    for (int i = 0; i < 16400; ++i) {
        Step();
    }
    EXPECT_EQ(32768u, m_dg.StartConfirmCount());
    EXPECT_EQ(0u, m_dg.StopConfirmCount());
    Set(kPublished, 3);
    Step();
    EXPECT_EQ(0u, m_dg.StartConfirmCount());
    for (int i = 0; i < 16400; ++i) {
        Step();
    }
    EXPECT_EQ(32768u, m_dg.StopConfirmCount());
    /* an invalid report leaves them unchanged */
    Set(kPublished, kInvalid);
    Step();
    EXPECT_EQ(32768u, m_dg.StopConfirmCount());
    (void)Drain();
}

}  // namespace
