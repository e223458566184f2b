/*
 * The mini lithium-battery manager and its disconnect state machine: the
 * every-second Run, the voltage and current-limit controls, the load
 * requests, and the machine's BLVD by voltage and by time, low-voltage
 * protection, manual control, forced and reasoned reconnection, the break
 * count and the timers across guard failures. Cells are driven as the
 * signal manager would; the set requests are read from the equipment
 * manager's queue and the group's settings fed back as its reports would.
 * A test clock drives the timers in 2 s steps.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_mini_libatt_manager.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

constexpr u32 kInvalid = 0xFFFFFFFFu;
constexpr u16 kGroup = 0x22F;
constexpr u16 kSystem = 0x0101;
constexpr u16 kRectGroup = 0x0301;

struct Write {
    u16 u16Equip;
    u16 u16Sig;
    u32 u32Value;
};

u32 g_u32Now = 1000;
u32 TestClock() { return g_u32Now; }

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

float Float(u32 u32Bits)
{
    float f;
    memcpy(&f, &u32Bits, sizeof(f));
    return f;
}

size_t Count(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

/* the group's settings the machine writes, by signal id: cell */
struct Feedback {
    u16 u16Sig;
    u16 u16Cell;
};
const Feedback kFeedback[] = {{0x201E, MLI_MGR_STATE},    {0x201B, MLI_BLVD_WARNING}, {0x201C, MLI_DISCONNECTED},
                              {0x2056, MLI_BLVD_CONTROL}, {0x201A, MLI_BLVD_CAUSE}};

class EmMiniLiTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x400000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 256));
        ASSERT_EQ(0u, m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                     IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle()));
        g_u32Now = 1000;
        CEMMiniLiBattFsmEvent::SetClock(TestClock);
        CEMMiniLiBattManager::ResetRunCounter();
        m_pMgr = new CEMMiniLiBattManager;
        const EmDeviceCfg stCfg = {300, 0, 5};
        ASSERT_EQ(0u, m_pMgr->Init(&m_signals, &stCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x9014, kGroup, 18, m_pMgr));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, kSystem, 18, m_pMgr));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8003, kRectGroup, 18, m_pMgr));
        (void)Drain();
    }
    void TearDown() override
    {
        (void)m_signals.UnsubscribeDevice(0x9014, kGroup, m_pMgr);
        (void)m_signals.UnsubscribeDevice(0x8001, kSystem, m_pMgr);
        (void)m_signals.UnsubscribeDevice(0x8003, kRectGroup, m_pMgr);
        delete m_pMgr;
        (void)Drain();
        CEMMiniLiBattFsmEvent::SetClock(nullptr);
        BoardTest::TearDown();
    }

    std::vector<Write> Drain()
    {
        std::vector<Write> out;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstMsg->u16PayloadLen == 12) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                u32 u32Value = 0;
                memcpy(&u32Value, pu8 + 8, 4);
                out.push_back({static_cast<u16>(pu8[0] | (pu8[1] << 8)), static_cast<u16>(pu8[4] | (pu8[5] << 8)),
                               u32Value});
            }
            IVRA_MsgFree(pstMsg);
        }
        return out;
    }

    void Set(u16 u16Cell, u32 u32Value) { (void)m_pMgr->OnSignal(u16Cell, &u32Value); }
    void SetF(u16 u16Cell, float fValue) { Set(u16Cell, Bits(fValue)); }
    u32 Cell(u16 u16Cell) const { return m_pMgr->m_pu32Cells[u16Cell]; }

    /* One scheduler tick: two Run calls, the group's settings reported back, 2 s on. */
    std::vector<Write> Tick()
    {
        m_pMgr->Run();
        m_pMgr->Run();
        std::vector<Write> writes = Drain();
        for (const Write &w : writes) {
            for (const Feedback &f : kFeedback) {
                if (w.u16Equip == kGroup && w.u16Sig == f.u16Sig) {
                    Set(f.u16Cell, w.u32Value);
                }
            }
        }
        g_u32Now += 2000;
        m_all.insert(m_all.end(), writes.begin(), writes.end());
        return writes;
    }
    /* Ticks until the state is reached; the seconds it took, -1 past the limit. */
    int SecondsUntilState(u16 u16State, int iLimitSec)
    {
        for (int t = 0; t <= iLimitSec; t += 2) {
            (void)Tick();
            if (m_pMgr->Fsm()->State() == u16State) {
                return t;
            }
        }
        return -1;
    }
    static bool Has(const std::vector<Write> &writes, u16 u16Sig, u32 u32Value)
    {
        for (const Write &w : writes) {
            if (w.u16Sig == u16Sig && w.u32Value == u32Value) {
                return true;
            }
        }
        return false;
    }
    static const Write *Last(const std::vector<Write> &writes, u16 u16Sig)
    {
        const Write *p = nullptr;
        for (const Write &w : writes) {
            if (w.u16Sig == u16Sig) {
                p = &w;
            }
        }
        return p;
    }

    /* A site in automatic mode with the group's defaults, mains present, the battery idle. */
    void Defaults()
    {
        Set(MLI_CTRL_MODE, 0);
        Set(MLI_SYS_ABNORMAL, 0);
        Set(MLI_SYS_1179, 0);
        Set(MLI_PROTECT_BLOCK, 0);
        Set(MLI_RECT_WORK, 3);
        for (u16 c : {MLI_PSU_1025, MLI_PSU_1026, MLI_PSU_1027, MLI_SYS_1125, MLI_AC_FAIL, MLI_SYS_1123, MLI_SYS_1124}) {
            Set(c, 0);
        }
        Set(MLI_MGR_STATE, 0);
        SetF(MLI_CHARGE_VOLT, 54.0f);
        SetF(MLI_GROUP_CURRENT, 0.0f);
        Set(MLI_BLVD_ENABLE, 1);
        Set(MLI_BLVD_MODE, 0);
        SetF(MLI_BLVD_VOLT, 43.2f);
        Set(MLI_BLVD_TIME, 480);
        SetF(MLI_BLVD_CON_VOLT, 51.5f);
        Set(MLI_BLVD_WARNING, 0);
        Set(MLI_DISCONNECTED, 0);
        SetF(MLI_LVP_VOLT, 35.0f);
        Set(MLI_DISCHG_TIME, 15);
        SetF(MLI_DISCHG_THRES, 1.0f);
        SetF(MLI_CHG_THRES, 0.5f);
        Set(MLI_CHG_TIME, 15);
        Set(MLI_BLVD_CONTROL, 1);
        Set(MLI_BLVD_CAUSE, 0);
        SetF(MLI_BUS_VOLT, 53.5f);
    }

    CEMSignalManager m_signals;
    CEMMiniLiBattManager *m_pMgr = nullptr;
    std::vector<Write> m_all;
};

/* ---------------- manager ---------------- */

TEST_F(EmMiniLiTest, InitGivesFortyInvalidCellsAndTheInterfaces)
{
    EXPECT_EQ(40u, m_pMgr->m_u16CellCount);
    for (u16 c = 0; c < 40; ++c) {
        EXPECT_EQ(kInvalid, Cell(c)) << c;
    }
    EXPECT_EQ(MLI_ST_CONNECTED, m_pMgr->Fsm()->State());
    EXPECT_EQ(1u, Count(RunLog(), "LiM:"));
    EXPECT_EQ(1u, Count(RunLog(), "LiE:"));
    EXPECT_EQ(1u, Count(RunLog(), "init ok"));
    CEMSupplyDeviceInterface *pSupply = m_pMgr;
    CEMLoadDeviceInterface *pLoad = m_pMgr;
    EXPECT_EQ(2u, pSupply->GetState());
    EXPECT_EQ(300u, pSupply->GetPriority());
    EXPECT_EQ(1u, pSupply->SwitchOn());
    EXPECT_EQ(1u, pSupply->SwitchOff());
    EXPECT_EQ(0.0f, pSupply->GetPowerInfo()->fPower);
    EXPECT_EQ(2u, pLoad->GetState());
    EXPECT_EQ(300u, pLoad->GetPriority());
    EXPECT_EQ(0.0f, pLoad->GetPowerInfo()->fPower);
    EXPECT_STREQ("unknown", m_pMgr->GetName());
}

TEST_F(EmMiniLiTest, OnSignalRefusesANullValueAndAnIndexPastTheBlock)
{
    u32 u32Value = 7;
    EXPECT_EQ(1u, m_pMgr->OnSignal(3, nullptr));
    EXPECT_EQ(kInvalid, Cell(3));
    EXPECT_EQ(1u, m_pMgr->OnSignal(40, &u32Value));
    EXPECT_EQ(1u, m_pMgr->OnSignal(0xFFFF, &u32Value));
    EXPECT_EQ(0u, m_pMgr->OnSignal(39, &u32Value));
    EXPECT_EQ(7u, Cell(39));
    EXPECT_NE(std::string::npos, RunLog().find("mLi>[39]:0x7"));
}

TEST_F(EmMiniLiTest, TheFirstRunDoesNothingTheSecondActs)
{
    Defaults();
    m_pMgr->Run();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(2u, static_cast<CEMLoadDeviceInterface *>(m_pMgr)->GetState());
    m_pMgr->Run();
    std::vector<Write> writes = Drain();
    ASSERT_NE(nullptr, Last(writes, 0x2001));
    ASSERT_NE(nullptr, Last(writes, 0x2003));
    EXPECT_EQ(kRectGroup, Last(writes, 0x2001)->u16Equip);
    m_pMgr->Run();
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EmMiniLiTest, VoltageControlStepsTowardTheChargingVoltage)
{
    struct Case {
        u32 u32Mode;
        u32 u32SetPoint;
        u32 u32Charge;
        u32 u32Bus;
        float fExpected;
    };
    const Case cases[] = {
        {0, Bits(53.5f), Bits(54.0f), Bits(53.0f), 53.8f},   /* within 0.51 of the target: by the bus error */
        {0, Bits(53.0f), Bits(54.0f), Bits(53.0f), 53.3f},   /* farther: 0.3 toward the target */
        {0, Bits(53.5f), Bits(54.0f), kInvalid, 54.0f},      /* no bus voltage */
        {0, Bits(53.5f), kInvalid, Bits(53.0f), 54.0f},      /* no charging voltage */
        {0, kInvalid, Bits(54.0f), Bits(53.0f), 53.8f},      /* unread set-point: from 53.5 */
        {1, Bits(52.0f), Bits(54.0f), Bits(53.0f), 52.0f},   /* manual mode keeps the set-point */
        {1, kInvalid, Bits(54.0f), Bits(53.0f), 53.5f},
        {1, Bits(60.0f), Bits(54.0f), Bits(53.0f), 59.0f},   /* clamped */
        {1, Bits(40.0f), Bits(54.0f), Bits(53.0f), 41.0f},
    };
    for (const Case &c : cases) {
        Set(MLI_CTRL_MODE, c.u32Mode);
        Set(MLI_RECT_VOLT, c.u32SetPoint);
        Set(MLI_CHARGE_VOLT, c.u32Charge);
        Set(MLI_BUS_VOLT, c.u32Bus);
        std::vector<Write> writes = Tick();
        const Write *p = Last(writes, 0x2001);
        ASSERT_NE(nullptr, p);
        EXPECT_NEAR(c.fExpected, Float(p->u32Value), 1e-4) << c.u32Mode << " " << Float(c.u32SetPoint);
    }
}

TEST_F(EmMiniLiTest, CurrentLimitIsOpenInAutomaticModeOnEveryActingRun)
{
    Set(MLI_CTRL_MODE, 0);
    SetF(MLI_RECT_CUR_LIMIT, 50.0f);   /* a user's set */
    for (int i = 0; i < 3; ++i) {
        const Write *p = nullptr;
        std::vector<Write> writes = Tick();
        p = Last(writes, 0x2003);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(121.0f, Float(p->u32Value));
    }
    struct Case {
        u32 u32Limit;
        float fExpected;
    };
    const Case manual[] = {{Bits(50.0f), 50.0f}, {kInvalid, 121.0f}, {Bits(200.0f), 121.0f}, {Bits(0.5f), 1.0f}};
    Set(MLI_CTRL_MODE, 1);
    for (const Case &c : manual) {
        Set(MLI_RECT_CUR_LIMIT, c.u32Limit);
        std::vector<Write> writes = Tick();
        const Write *p = Last(writes, 0x2003);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.fExpected, Float(p->u32Value));
    }
}

TEST_F(EmMiniLiTest, LoadRequestsFollowTheCauseAndTheDisconnectedFlag)
{
    CEMLoadDeviceInterface *pLoad = m_pMgr;
    /* the machine stays idle: nothing reported but these two */
    Set(MLI_BLVD_CAUSE, 6);
    Set(MLI_DISCONNECTED, 0);
    (void)Tick();
    EXPECT_EQ(4u, pLoad->GetState());
    EXPECT_EQ(0u, pLoad->SwitchOn());
    EXPECT_EQ(1u, pLoad->GetState());
    Set(MLI_DISCONNECTED, 1);
    (void)Tick();
    EXPECT_EQ(3u, pLoad->GetState());
    EXPECT_EQ(1u, pLoad->SwitchOff());   /* refused while the cause reads 6 */
    EXPECT_EQ(3u, pLoad->GetState());
    Set(MLI_BLVD_CAUSE, 0);
    (void)Tick();
    EXPECT_EQ(3u, pLoad->GetState());
    EXPECT_EQ(1u, pLoad->SwitchOn());
    EXPECT_EQ(0u, pLoad->SwitchOff());
    EXPECT_EQ(0u, pLoad->GetState());
    Set(MLI_BLVD_CAUSE, kInvalid);   /* absent: unchanged */
    (void)Tick();
    EXPECT_EQ(0u, pLoad->GetState());
    Set(MLI_BLVD_CAUSE, 7);
    (void)Tick();
    EXPECT_EQ(0u, pLoad->GetState());
}

/* ---------------- state machine ---------------- */

TEST_F(EmMiniLiTest, NothingMovesOnAbsentValues)
{
    for (int i = 0; i < 100; ++i) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_CONNECTED, m_pMgr->Fsm()->State());
    for (const Write &w : m_all) {
        EXPECT_TRUE(w.u16Sig == 0x2001 || w.u16Sig == 0x2003 || (w.u16Sig == 0x201B && w.u32Value == 0))
            << std::hex << w.u16Sig;
    }
}

TEST_F(EmMiniLiTest, DischargeAndChargeNeedTheirConfirmationTimes)
{
    Defaults();
    SetF(MLI_GROUP_CURRENT, -1.5f);
    /* the first observation starts the 15 s timer */
    EXPECT_EQ(16, SecondsUntilState(MLI_ST_DISCHARGING, 60));
    EXPECT_TRUE(Has(m_all, 0x201E, 2));
    EXPECT_TRUE(Has(m_all, 0x201A, 0));   /* the cause sent back unchanged */
    EXPECT_NE(std::string::npos, RunLog().find("S:1->2 E:2"));
    Set(MLI_CHG_TIME, 0);
    SetF(MLI_GROUP_CURRENT, 1.0f);
    /* confirmation 0: one step after it is first seen, not at once */
    EXPECT_EQ(2, SecondsUntilState(MLI_ST_CONNECTED, 10));
    EXPECT_NE(std::string::npos, RunLog().find("S:2->1 E:1"));
    EXPECT_EQ(0u, Cell(MLI_MGR_STATE));
}

TEST_F(EmMiniLiTest, BlvdByVoltageWarnsSixtySecondsThenDisconnectsAndReconnectsOnRestoredVoltage)
{
    Defaults();
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_BUS_VOLT, 43.0f);
    /* 30 s below the threshold, then 60 s of warning */
    for (int t = 0; t < 30; t += 2) {
        std::vector<Write> w = Tick();
        EXPECT_TRUE(Has(w, 0x201B, 0)) << t;
    }
    int iWarned = 0;
    for (int t = 30; t < 90; t += 2) {
        std::vector<Write> w = Tick();
        iWarned += Has(w, 0x201B, 1) ? 1 : 0;
        EXPECT_EQ(MLI_ST_CONNECTED, m_pMgr->Fsm()->State()) << t;
    }
    EXPECT_EQ(30, iWarned);
    EXPECT_EQ(1u, Cell(MLI_BLVD_WARNING));
    std::vector<Write> w = Tick();
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    EXPECT_NE(std::string::npos, RunLog().find("S:1->4 E:5"));
    EXPECT_EQ(0u, Cell(MLI_BLVD_CAUSE));
    EXPECT_EQ(0u, Cell(MLI_BLVD_CONTROL));
    EXPECT_EQ(1u, Cell(MLI_DISCONNECTED));
    EXPECT_EQ(4u, Cell(MLI_MGR_STATE));
    EXPECT_EQ(0u, Cell(MLI_BLVD_WARNING));
    EXPECT_EQ(3u, static_cast<CEMLoadDeviceInterface *>(m_pMgr)->GetState());
    /* mains still failed; the voltage above the connection voltage for 60 s */
    SetF(MLI_BUS_VOLT, 52.0f);
    EXPECT_EQ(60, SecondsUntilState(MLI_ST_CONNECTED, 120));
    EXPECT_NE(std::string::npos, RunLog().find("S:4->1 E:9"));
    EXPECT_EQ(6u, Cell(MLI_BLVD_CAUSE));
    EXPECT_EQ(1u, Cell(MLI_BLVD_CONTROL));
    EXPECT_EQ(0u, Cell(MLI_DISCONNECTED));
    EXPECT_EQ(0u, Cell(MLI_MGR_STATE));
    /* the load request follows the settings once they have come back */
    (void)Tick();
    EXPECT_EQ(4u, static_cast<CEMLoadDeviceInterface *>(m_pMgr)->GetState());
}

TEST_F(EmMiniLiTest, AVoltageRiseDuringTheWarningEndsIt)
{
    Defaults();
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_BUS_VOLT, 43.0f);
    for (int t = 0; t < 60; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(1u, Cell(MLI_BLVD_WARNING));
    SetF(MLI_BUS_VOLT, 44.0f);
    (void)Tick();
    EXPECT_EQ(0u, Cell(MLI_BLVD_WARNING));
    for (int t = 0; t < 200; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_CONNECTED, m_pMgr->Fsm()->State());
    EXPECT_EQ(0u, Cell(MLI_BLVD_WARNING));
}

TEST_F(EmMiniLiTest, BlvdByTimeAndMainsReturnReconnect)
{
    Defaults();
    Set(MLI_AC_FAIL, 1);
    Set(MLI_BLVD_MODE, 1);
    Set(MLI_BLVD_TIME, 5);
    SetF(MLI_BUS_VOLT, 50.0f);
    /* five minutes with the guard holding, then the 60 s warning */
    EXPECT_EQ(360, SecondsUntilState(MLI_ST_OFF, 600));
    EXPECT_NE(std::string::npos, RunLog().find("S:1->4 E:7"));
    EXPECT_EQ(1u, Cell(MLI_BLVD_CAUSE));
    /* in time mode the voltage does not reconnect; mains back for 60 s does */
    SetF(MLI_BUS_VOLT, 53.0f);
    for (int t = 0; t < 120; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    Set(MLI_AC_FAIL, 0);
    EXPECT_EQ(60, SecondsUntilState(MLI_ST_CONNECTED, 120));
    EXPECT_NE(std::string::npos, RunLog().find("S:4->1 E:9"));
}

TEST_F(EmMiniLiTest, LowVoltageProtectionWithBlvdDisabledStaysOffInItsOwnStep)
{
    Defaults();
    Set(MLI_BLVD_ENABLE, 0);
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_BUS_VOLT, 35.9f);   /* below 35 + 1 */
    EXPECT_EQ(30, SecondsUntilState(MLI_ST_OFF, 100));
    EXPECT_NE(std::string::npos, RunLog().find("S:1->4 E:8"));
    EXPECT_EQ(std::string::npos, RunLog().find("E:12"));
    EXPECT_EQ(5u, Cell(MLI_BLVD_CAUSE));
    EXPECT_FALSE(Has(m_all, 0x201B, 1));   /* no warning period */
    /* BLVD disabled does not force back a protection disconnection */
    for (int t = 0; t < 120; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    Set(MLI_AC_FAIL, 0);
    EXPECT_EQ(60, SecondsUntilState(MLI_ST_CONNECTED, 120));
}

TEST_F(EmMiniLiTest, LowVoltageProtectionFloorIs34VoltsWithoutASetting)
{
    Defaults();
    Set(MLI_BLVD_ENABLE, 0);
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_LVP_VOLT, 0.0f);
    SetF(MLI_BUS_VOLT, 34.2f);
    EXPECT_EQ(-1, SecondsUntilState(MLI_ST_OFF, 100));
    SetF(MLI_BUS_VOLT, 34.0f);
    EXPECT_EQ(30, SecondsUntilState(MLI_ST_OFF, 100));
}

TEST_F(EmMiniLiTest, ProtectionTimerKeepsCountingAcrossAGuardFailure)
{
    Defaults();
    Set(MLI_BLVD_ENABLE, 0);
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_BUS_VOLT, 35.0f);
    for (int t = 0; t < 20; t += 2) {   /* the timer started at 0 */
        (void)Tick();
    }
    Set(MLI_CTRL_MODE, 1);   /* guard fails for 6 s; BLVD control stays 1 */
    for (int t = 20; t < 26; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_CONNECTED, m_pMgr->Fsm()->State());
    Set(MLI_CTRL_MODE, 0);
    /* from 26 s: due at 30 s of the first start, not 30 s after the guard returned */
    EXPECT_EQ(4, SecondsUntilState(MLI_ST_OFF, 100));
}

TEST_F(EmMiniLiTest, ReconnectTimerKeepsCountingAcrossAGuardFailure)
{
    Defaults();
    Set(MLI_BLVD_ENABLE, 0);
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_BUS_VOLT, 35.0f);
    ASSERT_EQ(30, SecondsUntilState(MLI_ST_OFF, 100));
    ASSERT_EQ(5u, Cell(MLI_BLVD_CAUSE)) << "the protection: not forced back";
    Set(MLI_AC_FAIL, 0);       /* mains back: the 60 s reconnect timer starts at 0 */
    for (int t = 0; t < 40; t += 2) {
        (void)Tick();
    }
    Set(MLI_CTRL_MODE, 1);     /* guard fails for 6 s; BLVD control stays 0 */
    for (int t = 40; t < 46; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    Set(MLI_CTRL_MODE, 0);
    /* from 46 s: due at 60 s of the first start, not 60 s after the guard returned */
    EXPECT_EQ(14, SecondsUntilState(MLI_ST_CONNECTED, 100));
    EXPECT_NE(std::string::npos, RunLog().find("S:4->1 E:9"));
}

TEST_F(EmMiniLiTest, ManualOffAndOnAndTheReturnToAutomaticReconnects)
{
    Defaults();
    Set(MLI_CTRL_MODE, 1);
    Set(MLI_BLVD_CONTROL, 0);
    EXPECT_EQ(0, SecondsUntilState(MLI_ST_OFF, 10));
    EXPECT_NE(std::string::npos, RunLog().find("S:1->4 E:3"));
    EXPECT_EQ(4u, Cell(MLI_BLVD_CAUSE));
    EXPECT_EQ(1u, Cell(MLI_DISCONNECTED));
    Set(MLI_BLVD_CONTROL, 1);
    EXPECT_EQ(0, SecondsUntilState(MLI_ST_CONNECTED, 10));
    EXPECT_NE(std::string::npos, RunLog().find("S:4->1 E:4"));
    EXPECT_EQ(6u, Cell(MLI_BLVD_CAUSE));
    EXPECT_EQ(0u, Cell(MLI_DISCONNECTED));
    /* off again by hand, then automatic mode: forced reconnection */
    Set(MLI_BLVD_CONTROL, 0);
    EXPECT_EQ(0, SecondsUntilState(MLI_ST_OFF, 10));
    for (int t = 0; t < 20; t += 2) {
        (void)Tick();
    }
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    Set(MLI_CTRL_MODE, 0);
    EXPECT_EQ(0, SecondsUntilState(MLI_ST_CONNECTED, 10));
    EXPECT_NE(std::string::npos, RunLog().find("S:4->1 E:12"));
    EXPECT_EQ(1u, Cell(MLI_BLVD_CONTROL));
}

TEST_F(EmMiniLiTest, DisablingBlvdWhileDisconnectedByBlvdForcesTheReconnection)
{
    Defaults();
    Set(MLI_AC_FAIL, 1);
    SetF(MLI_BUS_VOLT, 43.0f);
    ASSERT_EQ(90, SecondsUntilState(MLI_ST_OFF, 200));
    (void)Tick();
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    Set(MLI_BLVD_ENABLE, 0);
    EXPECT_EQ(0, SecondsUntilState(MLI_ST_CONNECTED, 10));
    EXPECT_NE(std::string::npos, RunLog().find("S:4->1 E:12"));
}

TEST_F(EmMiniLiTest, TwoTransitionsInOneStep)
{
    Defaults();
    Set(MLI_DISCHG_TIME, 0);
    Set(MLI_CTRL_MODE, 1);
    SetF(MLI_GROUP_CURRENT, -5.0f);
    (void)Tick();   /* starts the discharge timer */
    ASSERT_EQ(MLI_ST_CONNECTED, m_pMgr->Fsm()->State());
    Set(MLI_BLVD_CONTROL, 0);
    std::vector<Write> writes = Tick();
    EXPECT_EQ(MLI_ST_OFF, m_pMgr->Fsm()->State());
    std::vector<u32> states;
    for (const Write &w : writes) {
        if (w.u16Sig == 0x201E) {
            states.push_back(w.u32Value);
        }
    }
    EXPECT_EQ((std::vector<u32>{2, 4}), states);
    const std::string log = RunLog();
    EXPECT_LT(log.find("S:1->2 E:2"), log.find("S:2->4 E:3"));
}

TEST_F(EmMiniLiTest, FiveBreaksWithoutRectifiersStopTheReasonMainsFailureStillCounts)
{
    Defaults();
    Set(MLI_BLVD_ENABLE, 0);
    Set(MLI_PSU_1025, 1);   /* keeps the break count */
    for (int n = 1; n <= 5; ++n) {
        Set(MLI_RECT_WORK, 0);
        SetF(MLI_GROUP_CURRENT, -5.0f);
        SetF(MLI_BUS_VOLT, 35.0f);
        ASSERT_LE(0, SecondsUntilState(MLI_ST_OFF, 200)) << n;
        EXPECT_EQ(3u, m_pMgr->Fsm()->Reason());
        EXPECT_EQ(static_cast<u16>(n), m_pMgr->Fsm()->BreakCount());
        Set(MLI_RECT_WORK, 1);
        SetF(MLI_GROUP_CURRENT, 0.0f);
        ASSERT_EQ(60, SecondsUntilState(MLI_ST_CONNECTED, 120)) << n;
    }
    EXPECT_EQ(5u, Count(RunLog(), "E:11"));
    Set(MLI_RECT_WORK, 0);
    SetF(MLI_GROUP_CURRENT, -5.0f);
    EXPECT_EQ(-1, SecondsUntilState(MLI_ST_OFF, 120));
    EXPECT_EQ(0u, m_pMgr->Fsm()->Reason());
    Set(MLI_AC_FAIL, 1);
    EXPECT_LE(0, SecondsUntilState(MLI_ST_OFF, 120));
    EXPECT_EQ(1u, m_pMgr->Fsm()->Reason());
    EXPECT_EQ(0u, m_pMgr->Fsm()->BreakCount());
}

TEST_F(EmMiniLiTest, TimerWrapAndEqualStamp)
{
    CEMMiniLiBattFsmEvent *pFsm = m_pMgr->Fsm();
    u32 u32Stamp = 0;
    g_u32Now = 0xFFFFF000u;
    EXPECT_EQ(0u, pFsm->IsElapsed(&u32Stamp, 0));   /* starts */
    EXPECT_EQ(0xFFFFF000u, u32Stamp);
    EXPECT_EQ(0u, pFsm->IsElapsed(&u32Stamp, 5));   /* no time passed */
    g_u32Now = 0x00000800u;                         /* 6.1 s later, past the wrap */
    EXPECT_EQ(1u, pFsm->IsElapsed(&u32Stamp, 6));
    EXPECT_EQ(0u, pFsm->IsElapsed(&u32Stamp, 7));
}

}  // namespace
