/*
 * The LVD event evaluator: the voltage-mode disconnection timeline, the
 * low-voltage hysteresis, the loss of the condition, leaving manual mode and
 * the manual commands. Cells are driven directly as the signal manager would.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "board_fixture.h"
#include "em_lvd_event.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

constexpr u32 kInvalid = 0xFFFFFFFFu;

u32 Bits(float fValue)
{
    u32 u32Bits;
    memcpy(&u32Bits, &fValue, sizeof(u32Bits));
    return u32Bits;
}

class EmLvdEventTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        EmLvd_ResetShared();
        for (u32 &cell : m_au32Cells) {
            cell = kInvalid;
        }
        m_au32Cells[5] = 1;
        m_au32Cells[18] = 1;
        m_lvd.Init(m_au32Cells, &m_signals, nullptr);
    }
    /* Route 0 in voltage mode at 45 V, on battery after an AC failure. */
    void VoltageModeSite(float fVolts)
    {
        m_au32Cells[1] = 0;
        m_au32Cells[6] = 1;
        m_au32Cells[7] = 0;
        m_au32Cells[9] = Bits(45.0f);
        m_au32Cells[63] = 1;
        m_au32Cells[52] = Bits(fVolts);
    }

    u32 m_au32Cells[EM_LVD_CELLS];
    CEMSignalManager m_signals;
    CEMLvdEvent m_lvd;
};

TEST_F(EmLvdEventTest, InvalidCellsNeverFire)
{
    for (int i = 0; i < 50; ++i) {
        m_lvd.UpdateAuto();
        for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
            EXPECT_EQ(1u, m_lvd.CheckReconnect(r));
            EXPECT_EQ(1u, m_lvd.CheckDisconnect(r));
            EXPECT_EQ(0u, m_lvd.GetDecisionCode(r));
            EXPECT_EQ(0u, m_lvd.LowVoltCount(r));
            EXPECT_EQ(0u, m_lvd.DisconnectCount(r));
        }
    }
    EXPECT_EQ(0u, m_lvd.GetBatteryReason());
}

TEST_F(EmLvdEventTest, RouteTableNamesTheRouteCells)
{
    EXPECT_EQ(5u, LvdRouteTable[0].u8State);
    EXPECT_EQ(56u, LvdRouteTable[0].u8Control);
    EXPECT_EQ(79u, LvdRouteTable[0].u8Permission);
    EXPECT_EQ(18u, LvdRouteTable[1].u8State);
    EXPECT_EQ(16u, LvdRouteTable[1].u8Control);
    EXPECT_EQ(24u, LvdRouteTable[1].u8Voltage);
}

TEST_F(EmLvdEventTest, VoltageModeDisconnectsAfterTheDelay)
{
    VoltageModeSite(45.0f + 0.0499f);
    int iDecisionAt = 0;
    int iEventAt = 0;
    for (int i = 1; i <= 60 && iEventAt == 0; ++i) {
        m_lvd.UpdateAuto();
        if (iDecisionAt == 0 && m_lvd.GetDecisionCode(0) == 1) {
            iDecisionAt = i;
            EXPECT_EQ(2u, m_lvd.DisconnectCount(0));
        }
        if (m_lvd.CheckDisconnect(0) == 2) {
            iEventAt = i;
        }
    }
    EXPECT_EQ(1u, m_lvd.GetBatteryReason());
    EXPECT_EQ(16, iDecisionAt);
    /* the 31st update of the condition: the counter (62) passes the 60 s default delay */
    EXPECT_EQ(16 + 30, iEventAt);
    EXPECT_EQ(62u, m_lvd.DisconnectCount(0));
    EXPECT_EQ(1u, m_lvd.DisconnectReason(0));
    EXPECT_NE(std::string::npos, RunLog().find("L[0] WSD"));
    /* route 1 has no settings and stays quiet */
    EXPECT_EQ(0u, m_lvd.GetDecisionCode(1));
    EXPECT_EQ(1u, m_lvd.CheckDisconnect(1));
}

TEST_F(EmLvdEventTest, SettingsThatBlockTheDisconnection)
{
    struct Case {
        u16 u16Cell;
        u32 u32Value;
    };
    const Case kCases[] = {{6, 0}, {79, 0}, {76, 0x4}, {1, 1}, {7, kInvalid}, {9, kInvalid}};
    for (const Case &c : kCases) {
        TearDown();   /* each case on a board of its own; the last goes with the test */
        SetUp();
        VoltageModeSite(44.0f);
        m_au32Cells[c.u16Cell] = c.u32Value;
        for (int i = 0; i < 60; ++i) {
            m_lvd.UpdateAuto();
            EXPECT_EQ(1u, m_lvd.CheckDisconnect(0)) << c.u16Cell;
        }
        EXPECT_EQ(0u, m_lvd.DisconnectCount(0)) << c.u16Cell;
    }
}

TEST_F(EmLvdEventTest, LowVoltageCounterHysteresis)
{
    struct Case {
        float fVolts;
        u16 u16After; /* counter after one update from 20 */
    };
    const Case kCases[] = {{45.0f, 22}, {45.04f, 22}, {45.1f, 20}, {45.19f, 20}, {45.21f, 0}, {50.0f, 0}};
    for (const Case &c : kCases) {
        TearDown();   /* each case on a board of its own; the last goes with the test */
        SetUp();
        VoltageModeSite(44.0f);
        for (int i = 0; i < 10; ++i) {
            m_lvd.UpdateAuto();
        }
        ASSERT_EQ(20u, m_lvd.LowVoltCount(0));
        m_au32Cells[52] = Bits(c.fVolts);
        m_lvd.UpdateAuto();
        EXPECT_EQ(c.u16After, m_lvd.LowVoltCount(0)) << c.fVolts;
    }
}

TEST_F(EmLvdEventTest, ThreeMissingUpdatesLoseTheCondition)
{
    struct Case {
        int iMissing;
        u16 u16Decision;
    };
    const Case kCases[] = {{1, 1}, {2, 1}, {3, 0}};
    for (const Case &c : kCases) {
        TearDown();   /* each case on a board of its own; the last goes with the test */
        SetUp();
        VoltageModeSite(44.0f);
        for (int i = 0; i < 20; ++i) {
            m_lvd.UpdateAuto();
        }
        ASSERT_EQ(1u, m_lvd.GetDecisionCode(0));
        const u16 u16Before = m_lvd.DisconnectCount(0);
        m_au32Cells[6] = 0;
        for (int i = 0; i < c.iMissing; ++i) {
            m_lvd.UpdateAuto();
        }
        EXPECT_EQ(c.u16Decision, m_lvd.GetDecisionCode(0)) << c.iMissing;
        EXPECT_EQ(c.u16Decision == 0 ? 0u : u16Before, m_lvd.DisconnectCount(0)) << c.iMissing;
    }
}

TEST_F(EmLvdEventTest, LeavingManualModeReconnectsBothRoutes)
{
    m_au32Cells[50] = 1;
    m_lvd.UpdateManual();
    EXPECT_EQ(1u, m_lvd.CheckReconnect(0));
    m_au32Cells[50] = 0;
    m_lvd.UpdateAuto();
    EXPECT_EQ(8u, m_lvd.CheckReconnect(0));
    EXPECT_EQ(8u, m_lvd.CheckReconnect(1));
    EXPECT_EQ(0u, m_lvd.GetDecisionCode(0));
    /* the flag is consumed */
    m_lvd.UpdateAuto();
    EXPECT_EQ(1u, m_lvd.CheckReconnect(0));
}

TEST_F(EmLvdEventTest, ManualControlEdges)
{
    m_au32Cells[50] = 1;
    m_au32Cells[56] = 1;
    m_lvd.UpdateManual();
    EXPECT_EQ(1u, m_lvd.CheckManual(0));
    m_au32Cells[56] = 0;
    m_lvd.UpdateManual();
    EXPECT_EQ(5u, m_lvd.CheckManual(0));
    EXPECT_EQ(5u, m_lvd.GetDecisionCode(0));
    EXPECT_EQ(4u, m_lvd.DisconnectReason(0));
    /* the route is now disconnected; the control back to 1 reconnects it */
    m_au32Cells[5] = 0;
    m_au32Cells[56] = 1;
    m_lvd.UpdateManual();
    EXPECT_EQ(7u, m_lvd.CheckManual(0));
    EXPECT_EQ(0u, m_lvd.GetDecisionCode(0));
    /* the command is consumed */
    m_lvd.UpdateManual();
    EXPECT_EQ(1u, m_lvd.CheckManual(0));
    /* outside manual mode the edge does nothing */
    m_au32Cells[5] = 1;
    m_au32Cells[50] = 0;
    m_au32Cells[56] = 0;
    m_lvd.UpdateManual();
    EXPECT_EQ(1u, m_lvd.CheckManual(0));
}

TEST_F(EmLvdEventTest, TimeModeWaitsForTheMainsNotTheVoltage)
{
    /* route 0 in time mode, 2 minutes: 120 s on battery */
    m_au32Cells[1] = 0;
    m_au32Cells[6] = 1;
    m_au32Cells[7] = 1;
    m_au32Cells[8] = 2;
    m_au32Cells[9] = Bits(40.0f);
    m_au32Cells[51] = Bits(50.0f);
    m_au32Cells[52] = Bits(52.0f);
    m_au32Cells[63] = 1;
    int iEventAt = 0;
    for (int i = 1; i <= 200 && iEventAt == 0; ++i) {
        m_lvd.UpdateAuto();
        if (m_lvd.CheckDisconnect(0) == 4) {
            iEventAt = i;
        }
    }
    ASSERT_NE(0, iEventAt);
    EXPECT_EQ(2u, m_lvd.GetDecisionCode(0));
    /* the on-battery count reached 120 s and the condition then ran past the 60 s delay */
    EXPECT_EQ(60 + 31, iEventAt);
    m_au32Cells[5] = 0;
    /* voltage above the reconnect voltage, still on battery: no reconnection */
    for (int i = 0; i < 60; ++i) {
        m_lvd.UpdateAuto();
        EXPECT_EQ(1u, m_lvd.CheckReconnect(0));
    }
    /* AC back: bit 0 clears on the third reading, then more than 60 s */
    m_au32Cells[63] = 0;
    int iReconnectAt = 0;
    for (int i = 1; i <= 60 && iReconnectAt == 0; ++i) {
        m_lvd.UpdateAuto();
        if (m_lvd.CheckReconnect(0) == 6) {
            iReconnectAt = i;
        }
    }
    EXPECT_EQ(3 + 30, iReconnectAt);
    EXPECT_EQ(0u, m_lvd.DisconnectReason(0));
    EXPECT_EQ(0u, m_lvd.GetDecisionCode(0));
}

TEST_F(EmLvdEventTest, FiveDisconnectionsInARowForTheCapacityReason)
{
    /* on battery with no rectifier supply: reason 3 once the strings discharge for more than 10 s */
    VoltageModeSite(44.0f);
    m_au32Cells[63] = kInvalid;
    m_au32Cells[49] = 1;
    m_au32Cells[33] = Bits(-10.0f);
    m_au32Cells[77] = 0;
    m_au32Cells[78] = 0;
    int iEvents = 0;
    for (int i = 0; i < 300; ++i) {
        m_lvd.UpdateAuto();
        if (m_lvd.CheckDisconnect(0) == 2) {
            ++iEvents;
            EXPECT_EQ(3u, m_lvd.DisconnectReason(0));
            /* the route goes off and is put back on as the state machine would */
            m_au32Cells[5] = 0;
            m_lvd.UpdateAuto();
            m_au32Cells[5] = 1;
        }
    }
    EXPECT_EQ(3u, m_lvd.GetBatteryReason());
    EXPECT_EQ(5, iEvents);
    EXPECT_EQ(5u, m_lvd.DisconnectsInRow(0));
    EXPECT_EQ(0u, m_lvd.DisconnectCount(0));
    /* a normal site state clears the count and the disconnection is allowed again */
    for (u16 u16Cell : {59, 60, 61, 62}) {
        m_au32Cells[u16Cell] = 0;
    }
    m_lvd.UpdateAuto();
    m_lvd.UpdateAuto();
    EXPECT_EQ(0u, m_lvd.DisconnectsInRow(0));
    for (u16 u16Cell : {59, 60, 61, 62}) {
        m_au32Cells[u16Cell] = kInvalid;
    }
    int iAgainAt = 0;
    for (int i = 1; i <= 60 && iAgainAt == 0; ++i) {
        m_lvd.UpdateAuto();
        if (m_lvd.CheckDisconnect(0) == 2) {
            iAgainAt = i;
        }
    }
    EXPECT_NE(0, iAgainAt);
}

}  // namespace
