/*
 * The load-route and mains managers against the real system equipment, in
 * one process: each 2 s tick the system's signals reach the managers' cells
 * by the product's subscription rows, the scheduler runs, and the managers'
 * set requests go through the equipment manager's queue to the system
 * equipment, as from module 22. The system-type difference equipment
 * (0x8051) and the rectifier group (0x8003) are test stand-ins that report
 * fixed values: 0x2001 = 0, and the group's mains-failure flag 0x1021.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "em_lvd_manager.h"
#include "em_mains_manager.h"
#include "em_public.h"
#include "em_scheduler.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_modules.h"
#include "messages.h"
#include "model_fixture.h"
#include "msg_manager.h"
#include "qta.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;

constexpr u32 kInvalid = 0xFFFFFFFFu;

class EmSiteTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMSITE", &s_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_ENERGY_MANAGE, s_u32Idle, 0x1, 256));
        ASSERT_EQ(0u, m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                     IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle()));
        EmLvd_ResetShared();
        EmLoad_ResetShared();
        const EmDeviceCfg stLoadCfg = {500, 0, 0};
        const EmDeviceCfg stMainsCfg = {400, 0, 0};
        ASSERT_EQ(0u, m_load.Init(&m_signals, &stLoadCfg));
        ASSERT_EQ(0u, m_mains.Init(&m_signals, &stMainsCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, m_pSystem->GetEquipId(), 6, &m_load));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, m_pSystem->GetEquipId(), 2, &m_mains));
        (void)m_sched.AddLoad(&m_load);
        (void)m_sched.AddSupply(&m_mains);
        DrainModule22();
    }
    void TearDown() override
    {
        (void)m_signals.UnsubscribeDevice(0x8001, m_pSystem->GetEquipId(), &m_load);
        (void)m_signals.UnsubscribeDevice(0x8001, m_pSystem->GetEquipId(), &m_mains);
        m_sched.RemoveLoad(&m_load);
        m_sched.RemoveSupply(&m_mains);
        m_pManager->ProcMsgQueue();
        DrainModule22();
        ModelTest::TearDown();
    }
    static void DrainModule22()
    {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_ENERGY_MANAGE, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
    /* What the signal manager would bring: the system's values by the rows of
     * the manager's kind, and the stand-ins' reports. */
    void Report(CEMDeviceInterface *pManager, u16 u16Kind)
    {
        for (u16 r = 0; r < IVRA_EM_ROW_COUNT; ++r) {
            const EmSigSubscribeRow &row = g_astEmSigRows[r];
            if (row.u16ManagerKind != u16Kind) {
                continue;
            }
            u32 u32Value = kInvalid;
            if (row.u16EquipTypeId == 0x8001) {
                u8 au8Buf[64] = {};
                if (m_pSystem->GetSigValue(row.u16SigId, au8Buf) == 0) {
                    memcpy(&u32Value, au8Buf, 4);
                }
            } else if (row.u16EquipTypeId == 0x8051 && row.u16SigId == 0x2001) {
                u32Value = 0;
            } else if (row.u16EquipTypeId == 0x8003 && row.u16SigId == 0x1021) {
                u32Value = m_u32RectMainsFail;
            } else {
                continue;
            }
            (void)pManager->OnSignal(row.u16LocalIndex, &u32Value);
        }
    }
    /* One 2 s tick of the plug-in, then the equipment manager's queue. */
    void Tick()
    {
        Report(&m_load, 6);
        Report(&m_mains, 2);
        m_sched.Run();
        m_pManager->ProcMsgQueue();
        DrainModule22();
    }
    /* Ticks until the condition holds; the tick (1-based) or 0 within the limit. */
    template <typename Fn>
    int TicksUntil(Fn fnDone, int iLimit)
    {
        for (int i = 1; i <= iLimit; ++i) {
            Tick();
            if (fnDone()) {
                return i;
            }
        }
        return 0;
    }
    void SetU(u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(m_pSystem, u16Sig, u32Value)) << std::hex << u16Sig; }
    void SetF(u16 u16Sig, float fValue) { ASSERT_EQ(0, EquipSetFloat(m_pSystem, u16Sig, fValue)) << std::hex << u16Sig; }

    CSystemEquipFactory m_sysFactory;
    CSystemEquipment *m_pSystem = nullptr;
    CEMSignalManager m_signals;
    CEMScheduler m_sched;
    CEMLoadManager m_load;
    CEMMainsManager m_mains;
    u32 m_u32RectMainsFail = 0;
};

TEST_F(EmSiteTest, VoltageModeShedsTheFirstRouteThroughTheSystemsControl)
{
    SetU(0x2101, 0);
    SetU(0x2102, 1);
    SetU(0x2103, 0);
    SetF(0x2104, 45.0f);
    SetU(0x1122, 1);
    SetF(0x1451, 44.9f);
    /* the first ticks reconnect both routes: the control stays 1 */
    Tick();
    Tick();
    ASSERT_EQ(1u, U32(m_pSystem, 0x2159));
    /* 32 s: the low-voltage count passes 30, the warning and its cause are set */
    const int iWarned = TicksUntil([this] { return U32(m_pSystem, 0x2161) == 1; }, 40);
    EXPECT_GE(iWarned, 14);
    EXPECT_LE(iWarned, 16);
    EXPECT_EQ(1u, U32(m_pSystem, 0x2108));
    EXPECT_NE(std::string::npos, RunLog().find("L[0] WSD"));
    EXPECT_EQ(std::string::npos, RunLog().find("L[0]>F 1->0"));
    /* 92 s: the condition held past the delay of 60 s; the route is shed */
    const int iShed = TicksUntil([this] { return U32(m_pSystem, 0x2159) == 0; }, 60);
    ASSERT_NE(0, iShed) << RunLog();
    EXPECT_GE(iWarned + iShed, 44);
    EXPECT_LE(iWarned + iShed, 48);
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("L[0]:1 E:2"));
    EXPECT_NE(std::string::npos, log.find("L[0]>F 1->0"));
    /* the second route was never enabled */
    EXPECT_EQ(std::string::npos, log.find("L[1]>F 1->0"));
    EXPECT_EQ(0u, m_load.m_pu32Cells[5]);
}

TEST_F(EmSiteTest, MainsFailureAndRecoveryFollowTheRectifierGroupWithoutADiesel)
{
    SetU(0x2032, 0);
    Tick();
    EXPECT_EQ(1u, m_mains.GetState());
    m_u32RectMainsFail = 1;
    EXPECT_EQ(1, TicksUntil([this] { return m_mains.GetState() == 4; }, 5));
    EXPECT_NE(std::string::npos, RunLog().find("FSM>F:1 To:4"));
    m_u32RectMainsFail = 0;
    EXPECT_EQ(1, TicksUntil([this] { return m_mains.GetState() == 1; }, 5));
    EXPECT_NE(std::string::npos, RunLog().find("FSM>F:4 To:1"));
}

}  // namespace
