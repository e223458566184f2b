/*
 * The load-route manager: Init, the alternating route decision with its
 * repeated requests, manual disconnection and leaving manual mode, the state
 * machine's logs and the load power. Cells are driven directly as the signal
 * manager would.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "board_fixture.h"
#include "em_lvd_manager.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// Runs a whole load manager on a test board and checks its cells, state, power and log text. Set
// feeds values in through OnSignal, Run does one cycle, and Cell reads the block back. The fixture
// resets the process-wide state and initialises the manager before each test, because the expected
// states depend on which route has its turn. Several tests also search the run log, since it tells
// which route acted.
constexpr u32 kInvalid = 0xFFFFFFFFu;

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

class EmLvdManagerTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        EmLvd_ResetShared();
        // The route toggle and the previous mode outlive a manager; without this reset, the route
        // handled first would depend on the tests run before.
        EmLoad_ResetShared();
        const EmDeviceCfg stCfg = {500, 0, 0};
        ASSERT_EQ(0u, m_load.Init(&m_signals, &stCfg));
    }
    void Set(u16 u16Cell, u32 u32Value) { EXPECT_EQ(0u, m_load.OnSignal(u16Cell, &u32Value)); }
    u32 Cell(u16 u16Cell) const { return m_load.m_pu32Cells[u16Cell]; }

    CEMSignalManager m_signals;
    CEMLoadManager m_load;
};

TEST_F(EmLvdManagerTest, InitGivesInvalidCellsAndConnectedRoutes)
{
    ASSERT_EQ(EM_LVD_CELLS, m_load.m_u16CellCount);
    for (u16 i = 0; i < EM_LVD_CELLS; ++i) {
        // Cells 5 and 18 are the state cells of routes 0 and 1, the two that Init sets to
        // connected; the rest keep the invalid pattern.
        EXPECT_EQ(i == 5 || i == 18 ? 1u : kInvalid, Cell(i)) << i;
    }
    EXPECT_STREQ("load", m_load.GetName());
    EXPECT_EQ(500u, m_load.GetPriority());
    EXPECT_EQ(2u, m_load.GetState());
    EXPECT_EQ(EM_POWER_BATTERY, m_load.GetPowerInfo()->u32Kind);
    EXPECT_EQ(0.0f, m_load.GetPowerInfo()->fPower);
}

TEST_F(EmLvdManagerTest, NullInitArgumentsLeaveNoCells)
{
    const EmDeviceCfg stCfg = {500, 0, 0};
    CEMLoadManager noCfg;
    EXPECT_EQ(1u, noCfg.Init(&m_signals, nullptr));
    EXPECT_EQ(nullptr, noCfg.m_pu32Cells);
    CEMLoadManager noSignals;
    EXPECT_EQ(1u, noSignals.Init(nullptr, &stCfg));
    EXPECT_EQ(nullptr, noSignals.m_pu32Cells);
    // With no cells Run returns before it touches the toggle or the state, so the state keeps its
    // initial 2.
    noSignals.Run();
    EXPECT_EQ(2u, noSignals.GetState());
}

TEST_F(EmLvdManagerTest, FirstRunsReconnectRouteOneThenRouteZero)
{
    m_load.Run();
    EXPECT_EQ(4u, m_load.GetState());
    EXPECT_NE(std::string::npos, RunLog().find("L>L[1] On"));
    EXPECT_EQ(std::string::npos, RunLog().find("L>L[0] On"));
    // Acknowledging the request puts the state at 1, so the 4 seen after the next run must come
    // from route 0.
    EXPECT_EQ(0u, m_load.SwitchOn());
    EXPECT_EQ(1u, m_load.GetState());
    m_load.Run();
    EXPECT_EQ(4u, m_load.GetState());
    EXPECT_NE(std::string::npos, RunLog().find("L>L[0] On"));
    EXPECT_EQ(0u, m_load.SwitchOn());
    /* unchanged decisions: each route asserts again at its third turn, without a log */
    const u32 kExpected[] = {1, 1, 1, 1, 4, 4, 1, 1, 1, 1, 4, 4};
    // The two runs above were the first turns. Runs 3 to 6 bring each route's repeat count to 2,
    // and runs 7 and 8 bring it to 3, which gives the two 4s; the count then starts over.
    for (u32 u32Want : kExpected) {
        m_load.Run();
        EXPECT_EQ(u32Want, m_load.GetState());
        (void)m_load.SwitchOn();
    }
    EXPECT_EQ(1u, Count(RunLog(), "L>L[1] On"));
    EXPECT_EQ(1u, Count(RunLog(), "L>L[0] On"));
}

TEST_F(EmLvdManagerTest, ManualDisconnectionAndLeavingManualMode)
{
    // These two runs switch both routes on, so that a later shed code acts at once instead of
    // waiting for a third turn.
    m_load.Run();
    m_load.Run();
    Set(50, 1);
    // The control is first seen as 1 in manual mode, so that the later 0 is an edge and gives
    // event 5.
    Set(56, 1);
    m_load.Run();
    Set(56, 0);
    m_load.Run();
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("L[0]:1 E:5"));
    EXPECT_NE(std::string::npos, log.find("L[0]>F 1->0"));
    EXPECT_EQ(0u, Cell(5));
    EXPECT_EQ(1u, Cell(18));
    EXPECT_EQ(5u, m_load.Event().GetDecisionCode(0));
    /* route 0's turn: a shed request */
    int iShedAt = 0;
    // The run that disconnected route 0 was also its turn, so the state is already 3. Route 1's
    // turn only raises its repeat count and leaves that 3 in place, so the first pass finds it.
    for (int i = 1; i <= 2 && iShedAt == 0; ++i) {
        m_load.Run();
        if (m_load.GetState() == 3) {
            iShedAt = i;
        }
    }
    ASSERT_NE(0, iShedAt);
    EXPECT_NE(std::string::npos, RunLog().find("L>L[0] Off"));
    EXPECT_EQ(0u, m_load.SwitchOff());
    EXPECT_EQ(0u, m_load.GetState());
    /* back to automatic: route 0 reconnects in the same run; route 1 only logs the event */
    Set(50, 0);
    m_load.Run();
    log = RunLog();
    EXPECT_NE(std::string::npos, log.find("L[0]:0 E:8"));
    EXPECT_NE(std::string::npos, log.find("L[0]>F 0->1"));
    EXPECT_NE(std::string::npos, log.find("L[1]:1 E:8"));
    // Event 8 is not in the connected list, so route 1 logs the event but no transition.
    EXPECT_EQ(std::string::npos, log.find("L[1]>F"));
    EXPECT_EQ(1u, Cell(5));
    EXPECT_EQ(0u, m_load.Event().GetDecisionCode(0));
}

TEST_F(EmLvdManagerTest, PowerFromVoltageAndCurrent)
{
    struct Case {
        u32 u32Volts;
        u32 u32Amps;
        float fPower;
    };
    // The rows run in order on one manager, and the rows with an invalid reading expect the power
    // of the row before. 48 V at -3 A gives -144, which is raised to the 0.01 minimum.
    const Case kCases[] = {
        {Bits(48.0f), Bits(10.0f), 480.0f},
        {Bits(48.0f), Bits(0.0f), 0.01f},
        {Bits(48.0f), Bits(-3.0f), 0.01f},
        {kInvalid, Bits(10.0f), 0.01f}, /* keeps the last value */
        {Bits(50.0f), Bits(2.0f), 100.0f},
        {Bits(50.0f), kInvalid, 100.0f},
    };
    for (const Case &c : kCases) {
        Set(52, c.u32Volts);
        Set(53, c.u32Amps);
        m_load.Run();
        EXPECT_FLOAT_EQ(c.fPower, m_load.GetPowerInfo()->fPower) << c.u32Volts << "/" << c.u32Amps;
    }
}

TEST_F(EmLvdManagerTest, FactoryMakesALoadManager)
{
    CEMDeviceInterface *pDevice = EmNewLoadManager();
    ASSERT_NE(nullptr, pDevice);
    EXPECT_STREQ("load", pDevice->GetName());
    // The scheduler side needs the load interface, which the factory's return type does not show.
    EXPECT_NE(nullptr, dynamic_cast<CEMLoadDeviceInterface *>(pDevice));
    // This manager was never initialised, so the destructor runs with a null state machine and
    // null cells.
    delete pDevice;
}

}  // namespace
