/*
 * The AC air conditioner's load manager: the power asked for by request
 * state, the 20 s of full grant before the start permission, the trace of a
 * request change, and bad input. Cells are driven directly; the permission is
 * read as the set request that reaches the equipment manager's queue.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_ac_aircon_manager.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// Exists only so that the module registration has a task id to name. It loops on a delay and
// receives nothing, so messages for the equipment manager stay queued until Drain takes them.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// Each test gets a fresh signal manager and a fresh aircon manager. Input goes in through OnSignal
// and output comes back through Drain, so no real equipment manager has to run.
class EmAcAirconTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Static, because gtest builds a new fixture object for each test while the task lives on.
        // As a member it would be 0 again each time and a second EMIDLE task would be created.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 64));
        // The receiving queue is registered before the signal manager starts. The Drain calls
        // after Init and after the subscription throw away start-up messages, so a test counts
        // only the requests it caused itself.
        ASSERT_EQ(0u, m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                     IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle()));
        (void)Drain();
        const EmDeviceCfg stCfg = {400, 0, 0};
        ASSERT_EQ(0u, m_aircon.Init(&m_signals, &stCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 0x0123, 12, &m_aircon));
        (void)Drain();
    }
    // Unsubscribes while both objects still exist. m_aircon is declared after m_signals and so is
    // destroyed first; a subscription left in place would hold a pointer to a dead manager.
    void TearDown() override
    {
        (void)m_signals.UnsubscribeDevice(0x8021, 0x0123, &m_aircon);
        (void)Drain();
        BoardTest::TearDown();
    }

    /* The request-state values the manager asked the equipment manager to set. */
    std::vector<u32> Drain()
    {
        std::vector<u32> out;
        MsgHead *pstMsg = nullptr;
        // Receives until the call reports no message. Messages of other types are dropped, but
        // they are freed like the rest.
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            // The length test guards the reads below: the value is taken from bytes 8 to 11, so a
            // payload has to be 12 bytes long.
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstMsg->u16PayloadLen == 12) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                // The signal id is stored low byte first, so 0x2235 arrives as 0x35, 0x22. A set
                // request for another signal fails the test here.
                EXPECT_EQ(0x2235, pu8[4] | (pu8[5] << 8));
                u32 u32Value = 0;
                memcpy(&u32Value, pu8 + 8, 4);
                out.push_back(u32Value);
            }
            IVRA_MsgFree(pstMsg);
        }
        return out;
    }

    void SetRequest(u32 u32Request) { EXPECT_EQ(0u, m_aircon.OnSignal(0, &u32Request)); }
    void SetRated(float fKw) { EXPECT_EQ(0u, m_aircon.OnSignal(1, &fKw)); }
    // Not a plain getter: GetPowerInfo works out the power from the cells at this moment and also
    // logs a change of the request state, so the place of this call in a test matters.
    float Asked() { return m_aircon.GetPowerInfo()->fPower; }


    CEMSignalManager m_signals;
    CEMAcAirconManager m_aircon;
};

TEST_F(EmAcAirconTest, InitGivesZeroCellsAndTheFixedAnswers)
{
    ASSERT_EQ(EM_AIRCON_CELLS, m_aircon.m_u16CellCount);
    ASSERT_NE(nullptr, m_aircon.m_pu32Cells);
    EXPECT_EQ(0u, m_aircon.m_pu32Cells[0]);
    EXPECT_EQ(0u, m_aircon.m_pu32Cells[1]);
    EXPECT_STREQ("Ac Aircon", m_aircon.GetName());
    EXPECT_EQ(1u, m_aircon.GetState());
    EXPECT_EQ(400u, m_aircon.GetPriority());
    // Both switch calls report success, yet the state read afterwards is still 1.
    EXPECT_EQ(0u, m_aircon.SwitchOn());
    EXPECT_EQ(0u, m_aircon.SwitchOff());
    EXPECT_EQ(1u, m_aircon.GetState());
    const EmPowerInfo *pstInfo = m_aircon.GetPowerInfo();
    ASSERT_NE(nullptr, pstInfo);
    EXPECT_EQ(EM_POWER_GENERAL, pstInfo->u32Kind);
    EXPECT_FLOAT_EQ(0.0f, pstInfo->fPower);
}

TEST_F(EmAcAirconTest, PowerAskedFollowsTheRequestState)
{
    struct Case {
        u32 u32Request;
        float fRatedKw;
        float fWatts;
    };
    // Requests 1 and 2 ask for three times the rated power, 3 x 2.0 kW = 6000 W. Request 3 asks
    // for the rated power itself, 0.5 kW = 500 W, and the other values ask for nothing.
    const Case kCases[] = {
        {1, 2.0f, 6000.0f}, {2, 2.0f, 6000.0f}, {3, 2.0f, 2000.0f}, {0, 2.0f, 0.0f},
        {4, 2.0f, 0.0f},    {7, 2.0f, 0.0f},    {3, 0.5f, 500.0f},
    };
    for (const Case &c : kCases) {
        SetRated(c.fRatedKw);
        SetRequest(c.u32Request);
        EXPECT_FLOAT_EQ(c.fWatts, Asked()) << "request " << c.u32Request << " rated " << c.fRatedKw;
    }
}

TEST_F(EmAcAirconTest, AnInvalidCellKeepsThePowerAskedBefore)
{
    SetRated(2.0f);
    SetRequest(3);
    ASSERT_FLOAT_EQ(2000.0f, Asked());
    SetRequest(0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(2000.0f, Asked());
    // Request 1 at 2 kW would give 6000 W, but the rating turns invalid before the next query, so
    // 6000 is never worked out and the old 2000 W stays.
    SetRequest(1);
    u32 u32Invalid = 0xFFFFFFFFu;
    EXPECT_EQ(0u, m_aircon.OnSignal(1, &u32Invalid));
    EXPECT_FLOAT_EQ(2000.0f, Asked());
}

TEST_F(EmAcAirconTest, FullGrantForTenTicksPermitsTheStart)
{
    struct Case {
        float fGranted;
        bool bPermits;
    };
    /* 6000 W asked: exact, within 0.001, above count as full; 5999 W never does */
    const Case kCases[] = {{6000.0f, true}, {6000.0005f, true}, {7000.0f, true}, {5999.0f, false}, {0.0f, false}};
    // Floats near 6000 lie about 0.0005 apart, so 6000.0005 is still stored as a value different
    // from 6000 and does test the tolerance.
    for (const Case &c : kCases) {
        // A new manager per case starts with a grant count of 0. It uses its own address, 0x0124,
        // because the fixture's manager holds 0x0123.
        CEMAcAirconManager aircon;
        const EmDeviceCfg stCfg = {400, 0, 0};
        ASSERT_EQ(0u, aircon.Init(&m_signals, &stCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 0x0124, 12, &aircon));
        (void)Drain();
        float fRated = 2.0f;
        u32 u32Request = 1;
        (void)aircon.OnSignal(1, &fRated);
        (void)aircon.OnSignal(0, &u32Request);
        for (int iTick = 1; iTick <= 12; ++iTick) {
            ASSERT_FLOAT_EQ(6000.0f, aircon.GetPowerInfo()->fPower);
            aircon.SetGrantedPower(EM_POWER_GENERAL, c.fGranted);
            std::vector<u32> sent = Drain();
            // One full grant counts 2 s, so tick 10 reaches 20 s. Nothing feeds the written 2 back
            // into the request cell, which is why the request is sent again on ticks 11 and 12.
            if (c.bPermits && iTick >= 10) {
                /* sent on every tick while the state still reads 1 */
                EXPECT_EQ(std::vector<u32>{2u}, sent) << c.fGranted << " tick " << iTick;
            } else {
                EXPECT_TRUE(sent.empty()) << c.fGranted << " tick " << iTick;
            }
        }
        (void)m_signals.UnsubscribeDevice(0x8021, 0x0124, &aircon);
    }
}

TEST_F(EmAcAirconTest, AShortGrantRestartsTheWaitAndOtherStatesClearIt)
{
    SetRated(2.0f);
    SetRequest(1);
    ASSERT_FLOAT_EQ(6000.0f, Asked());
    // Nine grants of 2 s make 18 s, one tick short of the permission.
    for (int i = 0; i < 9; ++i) {
        m_aircon.SetGrantedPower(EM_POWER_GENERAL, 6000.0f);
    }
    EXPECT_EQ(18u, m_aircon.GrantSeconds());
    m_aircon.SetGrantedPower(EM_POWER_GENERAL, 5990.0f);
    EXPECT_EQ(0u, m_aircon.GrantSeconds());
    // Together with the first run this makes 18 full grants, but the short one between them
    // cleared the count, so no request may be sent.
    for (int i = 0; i < 9; ++i) {
        m_aircon.SetGrantedPower(EM_POWER_GENERAL, 6000.0f);
    }
    EXPECT_TRUE(Drain().empty());
    /* the air conditioner reports 2: no more writes, the counter rests */
    SetRequest(2);
    // The count stood at 18. A full grant in state 2 must clear it instead of bringing it to 20.
    m_aircon.SetGrantedPower(EM_POWER_GENERAL, 6000.0f);
    EXPECT_EQ(0u, m_aircon.GrantSeconds());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EmAcAirconTest, TheGrantCounterStopsAbove32766)
{
    SetRated(1.0f);
    SetRequest(1);
    ASSERT_FLOAT_EQ(3000.0f, Asked());
    // The count reaches 32768 after 16384 grants and the last 16 must not move it. Without the
    // stop it would read 32800.
    for (int i = 0; i < 16400; ++i) {
        m_aircon.SetGrantedPower(EM_POWER_GENERAL, 3000.0f);
        // From the tenth grant on, each one queues a request, so the queue is emptied every 32
        // rounds to keep it from filling up.
        if ((i & 31) == 0) {
            (void)Drain();
        }
    }
    (void)Drain();
    EXPECT_EQ(32768u, m_aircon.GrantSeconds());
}

TEST_F(EmAcAirconTest, ARequestChangeIsLoggedOnceAtTheNextPowerQuery)
{
    SetRated(2.0f);
    SetRequest(1);
    (void)Asked();
    SetRequest(2);
    // OnSignal alone only stores the cell. The query before it made 1 the known state, so the next
    // query logs 1->2, and the one after that finds no change.
    EXPECT_EQ(std::string::npos, RunLog().find("1->2"));
    (void)Asked();
    (void)Asked();
    std::string log = RunLog();
    size_t uAt = log.find("1->2");
    ASSERT_NE(std::string::npos, uAt);
    EXPECT_EQ(std::string::npos, log.find("1->2", uAt + 1));
}

TEST_F(EmAcAirconTest, ANullInitArgumentLeavesNoCells)
{
    CEMAcAirconManager aircon;
    const EmDeviceCfg stCfg = {400, 0, 0};
    EXPECT_EQ(1u, aircon.Init(nullptr, &stCfg));
    EXPECT_EQ(1u, aircon.Init(&m_signals, nullptr));
    EXPECT_EQ(nullptr, aircon.m_pu32Cells);
    EXPECT_EQ(0u, aircon.m_u16CellCount);
    const EmPowerInfo *pstInfo = aircon.GetPowerInfo();
    ASSERT_NE(nullptr, pstInfo);
    EXPECT_FLOAT_EQ(0.0f, pstInfo->fPower);
    // The grant is above the 0 W asked for, but without cells there is no request state to read,
    // so nothing is counted.
    aircon.SetGrantedPower(EM_POWER_GENERAL, 1.0f);
    EXPECT_EQ(0u, aircon.GrantSeconds());
}

}  // namespace
