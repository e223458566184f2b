/*
 * The scheduler with scripted supplies and loads: the sharing by priority and
 * kind, the grants reported, the start/stop plan with its timer, the loads'
 * own requests and the run order.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_scheduler.h"
#include "ivra_log.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// A scripted supply: SwitchOn and SwitchOff only count and leave m_u32State alone, so the supply
// stays stopped or running until the test assigns a new state between two calls of Run.
class Supply : public CEMSupplyDeviceInterface {
public:
    Supply(u16 u16Priority, u32 u32Kind, float fPower, u32 u32State)
        : m_u16Priority(u16Priority), m_u32State(u32State), m_stInfo{u32Kind, fPower}
    {
    }
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    void Run() override { ++m_iRuns; }
    u32 OnSignal(u16, const void *) override { return 0; }
    u32 GetState() override { return m_u32State; }
    u16 GetPriority() override { return m_u16Priority; }
    u32 SwitchOn() override
    {
        ++m_iOn;
        return 0;
    }
    u32 SwitchOff() override
    {
        ++m_iOff;
        return 0;
    }
    const EmPowerInfo *GetPowerInfo() override { return m_bNoInfo ? nullptr : &m_stInfo; }
    void SetGrantedPower(u32, float fGranted) override { m_fGranted = fGranted; }

    u16 m_u16Priority;
    u32 m_u32State;
    EmPowerInfo m_stInfo;
    bool m_bNoInfo = false;
    int m_iRuns = 0, m_iOn = 0, m_iOff = 0;
    // A grant of 0 is a valid report, so the start value is negative: -1 after a Run means
    // SetGrantedPower was not called.
    float m_fGranted = -1.0f;
};

// The demand side, scripted the same way: fPower is what the load asks for, and the grant reported
// back may be less.
class Load : public CEMLoadDeviceInterface {
public:
    Load(u16 u16Priority, u32 u32Kind, float fPower) : m_u16Priority(u16Priority), m_stInfo{u32Kind, fPower} {}
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    void Run() override { ++m_iRuns; }
    u32 OnSignal(u16, const void *) override { return 0; }
    u32 GetState() override { return m_u32State; }
    u16 GetPriority() override { return m_u16Priority; }
    u32 SwitchOn() override
    {
        ++m_iOn;
        return 0;
    }
    u32 SwitchOff() override
    {
        ++m_iOff;
        return 0;
    }
    const EmPowerInfo *GetPowerInfo() override { return &m_stInfo; }
    void SetGrantedPower(u32, float fGranted) override { m_fGranted = fGranted; }

    u16 m_u16Priority;
    u32 m_u32State = 2;
    EmPowerInfo m_stInfo;
    int m_iRuns = 0, m_iOn = 0, m_iOff = 0;
    float m_fGranted = -1.0f;
};

/* A battery: one device part, supply and load. */
class Battery : public CEMSupplySide, public CEMLoadSide {
public:
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    // One override serves both bases, so a call through the supply list and one through the load
    // list add to the same counter.
    void Run() override { ++m_iRuns; }
    u32 OnSignal(u16, const void *) override { return 0; }
    int m_iRuns = 0;

protected:
    u32 GetSupplyState() override { return 2; }
    u16 GetSupplyPriority() override { return 300; }
    u32 SupplySwitchOn() override { return 0; }
    u32 SupplySwitchOff() override { return 0; }
    const EmPowerInfo *GetSupplyPowerInfo() override { return nullptr; }
    void SetSupplyGrant(u32, float) override {}
    u32 GetLoadState() override { return 2; }
    u16 GetLoadPriority() override { return 300; }
    u32 LoadSwitchOn() override { return 0; }
    u32 LoadSwitchOff() override { return 0; }
    const EmPowerInfo *GetLoadPowerInfo() override { return nullptr; }
    void SetLoadGrant(u32, float) override {}
};

// Each test gets its own scheduler, but the phase timer is reached through free functions and
// outlives the object. It is set to 0 before and after a test, since a count left over would shift
// the next timeout.
class EmSchedulerTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        EmScheduler_SetTimer(0);
        m_sched.reset(new CEMScheduler);
        m_sched->Reset();
    }
    void TearDown() override
    {
        // The devices are locals of the test body and are already destroyed here, so the
        // scheduler's destructor must not call them.
        m_sched.reset();
        EmScheduler_SetTimer(0);
        BoardTest::TearDown();
    }
    std::unique_ptr<CEMScheduler> m_sched;
};

// Even with no battery demand the plan sets aside 5 W of battery power. The diesel is added first,
// so the 5 W landing on the mains shows that priority 400 beats 300 whatever the order of adding.
TEST_F(EmSchedulerTest, WithoutBatteryDemandTheFirstSupplyGetsFiveWatts)
{
    Supply mains(400, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    Supply diesel(300, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    Load load(500, EM_POWER_GENERAL, 0.0f);
    ASSERT_EQ(0, m_sched->AddSupply(&diesel));
    ASSERT_EQ(0, m_sched->AddSupply(&mains));
    ASSERT_EQ(0, m_sched->AddLoad(&load));
    m_sched->Run();
    EXPECT_FLOAT_EQ(5.0f, mains.m_fGranted);
    EXPECT_FLOAT_EQ(0.0f, diesel.m_fGranted);
    EXPECT_FLOAT_EQ(0.0f, load.m_fGranted) << "a load asking nothing takes none of it";
    /* the trial found the diesel unneeded and running */
    EXPECT_EQ(1, diesel.m_iOff);
    EXPECT_EQ(0, mains.m_iOff);
    EXPECT_EQ(EM_SCHED_STOPPING, m_sched->State());
}

// The demand is 3000 + 5 = 3005 W, which the mains alone can cover, so the diesel is left alone at
// first. Getting round the failure takes two calls: one ends the phase and goes idle, the next
// plans again without the mains.
TEST_F(EmSchedulerTest, OnlyTheMainsIsStartedAndTheDieselAfterTheMainsFails)
{
    Supply mains(400, EM_POWER_GENERAL, 1000000.0f, EM_SUPPLY_STOPPED);
    Supply diesel(300, EM_POWER_GENERAL, 20000.0f, EM_SUPPLY_STOPPED);
    Load load(500, EM_POWER_GENERAL, 3000.0f);
    ASSERT_EQ(0, m_sched->AddSupply(&diesel));
    ASSERT_EQ(0, m_sched->AddSupply(&mains));
    ASSERT_EQ(0, m_sched->AddLoad(&load));
    m_sched->Run();
    EXPECT_EQ(1, mains.m_iOn);
    EXPECT_EQ(0, diesel.m_iOn);
    EXPECT_EQ(EM_SCHED_STARTING, m_sched->State());
    EXPECT_FLOAT_EQ(0.0f, load.m_fGranted) << "nothing runs yet";
    m_sched->Run();
    EXPECT_EQ(2, mains.m_iOn) << "asked again while it has not started";

    mains.m_u32State = EM_SUPPLY_FAILED;
    m_sched->Run();
    EXPECT_EQ(EM_SCHED_IDLE, m_sched->State());
    EXPECT_EQ(0u, EmScheduler_Timer());
    m_sched->Run();
    EXPECT_EQ(1, diesel.m_iOn);
    EXPECT_EQ(EM_SCHED_STARTING, m_sched->State());
    // The next call sees this state, reports the grants and goes idle in one pass.
    diesel.m_u32State = EM_SUPPLY_RUNNING;
    m_sched->Run();
    EXPECT_FLOAT_EQ(3005.0f, diesel.m_fGranted) << "3000 W of general power and the 5 W of battery power";
    EXPECT_FLOAT_EQ(3000.0f, load.m_fGranted);
    EXPECT_EQ(EM_SCHED_IDLE, m_sched->State());
}

// No load is added: the 5 W of battery power alone makes the mains needed. The counts fit a timer
// that is 0 after the first call and gains 2 in each later one: call 301 brings it to 600, which
// is not past the limit, and call 302 to 602, which is. The last call gives up without asking
// again, hence 301 switch-ons.
TEST_F(EmSchedulerTest, AStartThatNeverHappensIsGivenUpAfter600Seconds)
{
    Supply mains(400, EM_POWER_GENERAL, 5000.0f, EM_SUPPLY_STOPPED);
    ASSERT_EQ(0, m_sched->AddSupply(&mains));
    m_sched->Run();
    ASSERT_EQ(EM_SCHED_STARTING, m_sched->State());
    // Starts at 1 because the Run above is already a call. The bound of 1000 ends the loop if the
    // phase never does.
    int iCalls = 1;
    while (m_sched->State() == EM_SCHED_STARTING && iCalls < 1000) {
        m_sched->Run();
        ++iCalls;
    }
    EXPECT_EQ(302, iCalls) << "the phase ends at the call that takes the timer past 600";
    EXPECT_EQ(301, mains.m_iOn);
    EXPECT_EQ(0u, EmScheduler_Timer());
}

/* A supply started or left running for the plan fails during the phase: the phase is given up in
 * that call (timer 0, idle, nothing switched) and the next trial plans without it. */
TEST_F(EmSchedulerTest, ANeededSupplyThatFailsEndsThePhaseAtOnce)
{
    struct Case {
        const char *pszWhat;
        u32 u32MainsState;    /* mains 400, 2000 W */
        u32 u32DieselState;   /* diesel 300, 2000 W */
        float fLoad;
        u32 u32Phase;         /* the phase the first call starts */
        int iDieselOn;        /* diesel switch-ons of the first call */
        int iDieselOff;       /* diesel switch-offs of the first call */
    };
    // The 5 W of battery power counts too: 3005 W exceeds one supply's 2000 W, while 505 W does
    // not.
    const Case kCases[] = {
        /* 3000 W needs both: both are started, the mains fails while the diesel has not started */
        {"starting", EM_SUPPLY_STOPPED, EM_SUPPLY_STOPPED, 3000.0f, EM_SCHED_STARTING, 1, 0},
        /* 500 W needs the mains only: the diesel is stopped, the mains fails while it still runs */
        {"stopping", EM_SUPPLY_RUNNING, EM_SUPPLY_RUNNING, 500.0f, EM_SCHED_STOPPING, 0, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        // Each case builds its own scheduler and devices, but the timer is shared between
        // schedulers and has to be cleared by hand.
        EmScheduler_SetTimer(0);
        CEMScheduler sched;
        sched.Reset();
        Supply mains(400, EM_POWER_GENERAL, 2000.0f, c.u32MainsState);
        Supply diesel(300, EM_POWER_GENERAL, 2000.0f, c.u32DieselState);
        Load load(500, EM_POWER_GENERAL, c.fLoad);
        ASSERT_EQ(0, sched.AddSupply(&mains));
        ASSERT_EQ(0, sched.AddSupply(&diesel));
        ASSERT_EQ(0, sched.AddLoad(&load));
        sched.Run();
        ASSERT_EQ(c.u32Phase, sched.State());
        ASSERT_EQ(c.iDieselOn, diesel.m_iOn);
        ASSERT_EQ(c.iDieselOff, diesel.m_iOff);

        mains.m_u32State = EM_SUPPLY_FAILED;
        const int iMainsOn = mains.m_iOn;
        sched.Run();
        EXPECT_EQ(EM_SCHED_IDLE, sched.State()) << "a needed supply failed";
        EXPECT_EQ(0u, EmScheduler_Timer());
        EXPECT_EQ(c.iDieselOn, diesel.m_iOn) << "the phase is not carried on";
        EXPECT_EQ(c.iDieselOff, diesel.m_iOff) << "the phase is not carried on";

        /* the next trial leaves the failed mains out: the diesel alone carries the load */
        diesel.m_u32State = EM_SUPPLY_STOPPED;
        // In the starting case the diesel offers 2000 W against a demand of 3005 W and is started
        // all the same: a shortfall does not keep the plan from using what is left.
        sched.Run();
        EXPECT_EQ(c.iDieselOn + 1, diesel.m_iOn);
        EXPECT_EQ(EM_SCHED_STARTING, sched.State());
        EXPECT_EQ(iMainsOn, mains.m_iOn) << "the failed mains is not asked";
    }
}

// The loads are added lowest first. Of the 1000 W, 600 go to the load at 500, and the remaining
// 400 to the load at 400, which asked for 500, so a load can be granted part of its demand.
TEST_F(EmSchedulerTest, LoadsAreServedInPriorityOrder)
{
    Supply mains(400, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    Load low(400, EM_POWER_GENERAL, 500.0f), high(500, EM_POWER_GENERAL, 600.0f), battery(300, EM_POWER_BATTERY, 50.0f);
    ASSERT_EQ(0, m_sched->AddSupply(&mains));
    ASSERT_EQ(0, m_sched->AddLoad(&battery));
    ASSERT_EQ(0, m_sched->AddLoad(&low));
    ASSERT_EQ(0, m_sched->AddLoad(&high));
    m_sched->Run();
    EXPECT_FLOAT_EQ(600.0f, high.m_fGranted);
    EXPECT_FLOAT_EQ(400.0f, low.m_fGranted);
    EXPECT_FLOAT_EQ(0.0f, battery.m_fGranted) << "the supply is used up by the general power";
    EXPECT_FLOAT_EQ(1000.0f, mains.m_fGranted);
    EXPECT_EQ(&high, m_sched->Loads()[0].pDevice);
    EXPECT_EQ(&low, m_sched->Loads()[1].pDevice);
}

// By priority alone the 5 W of battery power would go to the supply at 400. It goes to the one at
// 300 because that supply already carries the load's 100 W, which makes 105.
TEST_F(EmSchedulerTest, ASupplyWithAGeneralGrantComesFirstForBatteryPower)
{
    Supply general(300, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    Supply battery(400, EM_POWER_BATTERY, 1000.0f, EM_SUPPLY_RUNNING);
    Load load(500, EM_POWER_GENERAL, 100.0f);
    ASSERT_EQ(0, m_sched->AddSupply(&battery));
    ASSERT_EQ(0, m_sched->AddSupply(&general));
    ASSERT_EQ(0, m_sched->AddLoad(&load));
    m_sched->Run();
    EXPECT_FLOAT_EQ(105.0f, general.m_fGranted);
    EXPECT_FLOAT_EQ(0.0f, battery.m_fGranted);
}

// Only the order of adding separates these two, so the sorting must be stable: swapping equal
// entries would move the 5 W to the second supply.
TEST_F(EmSchedulerTest, EqualPrioritiesKeepTheirOrder)
{
    Supply first(300, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    Supply second(300, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    ASSERT_EQ(0, m_sched->AddSupply(&first));
    ASSERT_EQ(0, m_sched->AddSupply(&second));
    m_sched->Run();
    EXPECT_FLOAT_EQ(5.0f, first.m_fGranted);
    EXPECT_FLOAT_EQ(0.0f, second.m_fGranted);
}

// The loads' states do not change between the calls, so each Run repeats the request. The battery
// is in both lists and is run once per list: 2 calls times 2 lists gives 4.
TEST_F(EmSchedulerTest, LoadRequestsAreRepeatedAndBatteriesRunTwice)
{
    Load shed(500, EM_POWER_GENERAL, 0.0f), back(500, EM_POWER_GENERAL, 0.0f);
    shed.m_u32State = EM_LOAD_SHED;
    back.m_u32State = EM_LOAD_RECONNECT;
    Battery battery;
    Supply noInfo(400, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING);
    noInfo.m_bNoInfo = true;
    ASSERT_EQ(0, m_sched->AddLoad(&shed));
    ASSERT_EQ(0, m_sched->AddLoad(&back));
    ASSERT_EQ(0, m_sched->AddSupply(&battery));
    ASSERT_EQ(0, m_sched->AddLoad(&battery));
    ASSERT_EQ(0, m_sched->AddSupply(&noInfo));
    m_sched->Run();
    m_sched->Run();
    EXPECT_EQ(2, shed.m_iOff);
    EXPECT_EQ(0, shed.m_iOn);
    EXPECT_EQ(2, back.m_iOn);
    EXPECT_EQ(4, battery.m_iRuns);
    EXPECT_EQ(-1.0f, noInfo.m_fGranted) << "no power record: no grant is reported";
    EXPECT_EQ(2, noInfo.m_iOff) << "never needed: the trial stops it, the stopping phase repeats it";
}

TEST_F(EmSchedulerTest, RemovingAnUnknownDeviceIsLogged)
{
    Supply mains(400, EM_POWER_GENERAL, 1000.0f, EM_SUPPLY_RUNNING), other(300, EM_POWER_GENERAL, 1.0f, 0);
    ASSERT_EQ(0, m_sched->AddSupply(&mains));
    m_sched->RemoveSupply(&other);
    char szLine[40];
    // The log is expected to hold the address of the interface passed to RemoveSupply, so the
    // pointer is converted to that type first and then to void *, which %p requires.
    snprintf(szLine, sizeof(szLine), "! %p", static_cast<void *>(static_cast<CEMSupplyDeviceInterface *>(&other)));
    EXPECT_NE(std::string::npos, RunLog().find(szLine));
    EXPECT_EQ(1, m_sched->SupplyCount());
    m_sched->RemoveSupply(&mains);
    EXPECT_EQ(0, m_sched->SupplyCount());
    // A Run with no supplies has to go through. It is the first Run of this test, so a count above
    // 0 would mean that the removed mains was still called.
    m_sched->Run();
    EXPECT_EQ(0, mains.m_iRuns);
}

}  // namespace
