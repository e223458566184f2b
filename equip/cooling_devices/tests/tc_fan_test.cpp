/*
 * The fan group: its creation by the group factory, the PWM duties read
 * from the simulated timer, the closed loop's steps and clamps, the speed
 * capture from injected counts, the fault check, the fault summary behind
 * the alarms and the speed records.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "board_fixture.h"
#include "drv_ids.h"
#include "drv_pwm.h"
#include "model_fixture.h"
#include "system_equip_factory.h"
#include "tc_group_factory.h"
#include "tc_test_cfg.h"

namespace {

using modeltest::ModelTest;

using tctest::kCfg;

std::map<std::string, long> PwmState() { return zevtest::BoardDeviceState("pwm"); }

/* The duty the simulated timer holds for a PWM channel, -1 before any write. */
long Duty(int iChannel)
{
    const std::map<std::string, long> state = PwmState();
    const auto it = state.find("duty" + std::to_string(iChannel));
    return (it == state.end()) ? -1 : it->second;
}

/* The counts the tachometer inputs 0..3 give. */
void SetCaptures(const std::vector<long> &counts)
{
    std::map<std::string, long> state = PwmState();
    for (size_t i = 0; i < counts.size(); ++i) {
        state["cap" + std::to_string(i)] = counts[i];
    }
    std::string text;
    for (const auto &entry : state) {
        text += entry.first + " " + std::to_string(entry.second) + "\n";
    }
    zevtest::WriteBoardFile("/sim/dev/pwm", text);
}

class TcFanTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        /* the timer's descriptor belongs to the board root it was opened in */
        ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
        m_pFactory = new CTcGroupFactory(kCfg);
    }
    void TearDown() override
    {
        DropOwnFan();
        m_bDeleteRegistered = false;
        ModelTest::TearDown();
        delete m_pFactory;
    }
    void SetU(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(p, u16Sig, u32Value)) << std::hex << u16Sig; }
    /* The summary, then the fan group with the given fan count and maximum speed. */
    CFanImp *MakeFan(u32 u32Count = 2, u32 u32Max = 5500)
    {
        EXPECT_EQ(0, m_pFactory->CreateEquip());
        EXPECT_EQ(0, m_pFactory->CreateEquip());
        CFanImp *pFan = m_pFactory->GetFan();
        if (pFan != nullptr) {
            SetU(pFan, 0x2001, u32Count);
            SetU(pFan, 0x2006, u32Max);
        }
        return pFan;
    }
    /* A fan group of the test's own, registered in place of the one before: a fresh one per case of a table. */
    CFanImp *FreshFan(u32 u32Count, u32 u32Max = 5500)
    {
        DropOwnFan();
        const EquipInfo stInfo = {TC_FAN_ID, TC_FAN_TYPE, 0, {}};
        m_pOwnFan = new CFanImp(&stInfo, m_u32Handle);
        EXPECT_EQ(0, m_pOwnFan->Init());
        EXPECT_EQ(0, m_pManager->AddEquip(m_pOwnFan));
        SetU(m_pOwnFan, 0x2001, u32Count);
        SetU(m_pOwnFan, 0x2006, u32Max);
        return m_pOwnFan;
    }
    void DropOwnFan()
    {
        if (m_pOwnFan == nullptr) {
            return;
        }
        (void)m_pAlarm->RemoveEquipAlarms(TC_FAN_ID);
        (void)m_pPerf->RemoveEquip(TC_FAN_ID);
        EXPECT_EQ(0, m_pManager->DeleteEquip(m_pOwnFan));
        delete m_pOwnFan;
        m_pOwnFan = nullptr;
    }
    /* A set request as the plug-in's would arrive: through the model's check and set. */
    void Request(CFanImp *pFan, u16 u16Sig, u32 u32Value)
    {
        (void)pFan->StartSetSigRequest(TC_SUMMARY_ID, u16Sig, 4, &u32Value);
    }
    void Cycles(CFanImp *pFan, int n)
    {
        for (int i = 0; i < n; ++i) {
            pFan->Cycle();
        }
    }

    CSystemEquipFactory m_sysFactory;
    CTcGroupFactory *m_pFactory = nullptr;
    CSystemEquipment *m_pSystem = nullptr;
    CFanImp *m_pOwnFan = nullptr;
};

TEST_F(TcFanTest, CreatedWithTheOthersAtTheCallAfterTheSummaryWhileItsSwitchIsOn)
{
    SetU(m_pSystem, 0x2048, 0);
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    ASSERT_NE(nullptr, m_pFactory->GetSummary());
    EXPECT_EQ(nullptr, m_pFactory->GetFan());
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pFactory->GetFan()) << "fan control is off";
    EXPECT_NE(nullptr, m_pFactory->GetHeater());
    EXPECT_NE(nullptr, m_pFactory->GetAirCond());
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(TC_FAN_TYPE));
    /* switched on later: created at the next call, once */
    SetU(m_pSystem, 0x2048, 1);
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    CFanImp *pFan = m_pFactory->GetFan();
    ASSERT_NE(nullptr, pFan);
    EXPECT_EQ(556, pFan->GetEquipId());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TC_FAN_TYPE));
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TC_FAN_TYPE));
    /* the defaults of the group */
    EXPECT_EQ(4u, U32(pFan, 0x2001));
    EXPECT_EQ(50u, U32(pFan, 0x2247));
    EXPECT_EQ(5500u, U32(pFan, 0x2006));
    EXPECT_EQ(1u, U32(pFan, 0x20a0));
    EXPECT_EQ(1u, U32(pFan, 0x20a7));
    EXPECT_FLOAT_EQ(65.0f, F(pFan, 0x2018));
    EXPECT_FLOAT_EQ(60.0f, F(pFan, 0x2262));
    EXPECT_EQ(4000u, U32(pFan, 0x2268));
    EXPECT_EQ(0u, U32(pFan, 0x1003));
    EXPECT_EQ(20u, pFan->GetDivider());
}

TEST_F(TcFanTest, AFailingFanGroupStopsThatCallAndIsRetried)
{
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    /* another equipment holds id 556: the group cannot register */
    const EquipInfo stInfo = {TC_FAN_ID, TC_FAN_TYPE, 0, {}};
    CFanImp *pSquatter = new CFanImp(&stInfo, m_u32Handle);
    ASSERT_EQ(0, pSquatter->Init());
    ASSERT_EQ(0, m_pManager->AddEquip(pSquatter));
    EXPECT_EQ(1, m_pFactory->CreateEquip());
    EXPECT_NE(std::string::npos, RunLog().find("CreatFanEquip:m_pFanEquipment->EquipRegisterInstance Failed"));
    EXPECT_NE(std::string::npos, RunLog().find("Create FanGroup Fail"));
    EXPECT_EQ(nullptr, m_pFactory->GetFan());
    EXPECT_EQ(nullptr, m_pFactory->GetHeater()) << "not attempted in a call whose fan group failed";
    EXPECT_EQ(nullptr, m_pFactory->GetAirCond());
    EXPECT_EQ(1, m_pFactory->CreateEquip()) << "retried at every call";
    ASSERT_EQ(0, m_pManager->DeleteEquip(pSquatter));
    delete pSquatter;
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    ASSERT_NE(nullptr, m_pFactory->GetFan());
    EXPECT_NE(nullptr, m_pFactory->GetHeater());
    EXPECT_NE(nullptr, m_pFactory->GetAirCond());
}

TEST_F(TcFanTest, ACycleEveryElevenRunsInStartUpThenEveryDividerPlusOne)
{
    CFanImp *pFan = MakeFan(1);
    ASSERT_NE(nullptr, pFan);
    SetCaptures({100});
    /* each cycle reads the capture: a new count shows which run had one */
    std::vector<int> cycles;
    long lCount = 100;
    for (int iRun = 1; iRun <= 160; ++iRun) {
        const u32 u32Before = U32(pFan, 0x1002);
        (void)pFan->Run();
        if (U32(pFan, 0x1002) != u32Before) {
            cycles.push_back(iRun);
            lCount += 10;
            SetCaptures({lCount});
        }
    }
    ASSERT_GE(cycles.size(), 10u);
    const std::vector<int> kStartUp = {11, 22, 33, 44, 55, 66, 77, 88, 99};
    EXPECT_EQ(kStartUp, std::vector<int>(cycles.begin(), cycles.begin() + 9));
    /* after the start-up the divider of the last step: 20 or 40 */
    for (size_t i = 10; i < cycles.size(); ++i) {
        const int iGap = cycles[i] - cycles[i - 1];
        EXPECT_TRUE(iGap == 21 || iGap == 41) << "gap " << iGap << " before run " << cycles[i];
    }
}

TEST_F(TcFanTest, OpenLoopAndStoppedGroupsWriteTheRatioUnclamped)
{
    struct Case {
        const char *pszName;
        u32 u32Count;
        u32 u32Mode;
        u32 u32BothRatios;   /* 0x2247, set by request */
        long lDuty0;
        long lDuty1;
    };
    const Case kCases[] = {
        {"open loop, ratio 50 on both", 4, 1, 50, 125, 125},
        {"open loop, a low ratio is not raised to 15", 2, 1, 10, 25, 25},
        {"open loop, full speed", 2, 1, 100, 250, 250},
        {"one fan: the second group stops", 1, 1, 80, 200, 5},
        {"no fan: both groups stop", 0, 1, 80, 5, 5},
        {"no fan in closed loop", 0, 0, 80, 5, 5},
    };
    CFanImp *pFan = MakeFan();
    ASSERT_NE(nullptr, pFan);
    for (const Case &c : kCases) {
        SetU(pFan, 0x2001, c.u32Count);
        Request(pFan, 0x2005, c.u32Mode);
        Request(pFan, 0x2247, c.u32BothRatios);
        EXPECT_EQ(c.u32BothRatios, U32(pFan, 0x2247)) << c.pszName;
        pFan->Cycle();
        EXPECT_EQ(c.lDuty0, Duty(0)) << c.pszName;
        EXPECT_EQ(c.lDuty1, Duty(1)) << c.pszName;
    }
}

TEST_F(TcFanTest, TheBothRatiosSettingWritesTheRatiosOfTheConfiguredGroups)
{
    CFanImp *pFan = MakeFan(1);
    ASSERT_NE(nullptr, pFan);
    Request(pFan, 0x2247, 70);
    EXPECT_EQ(70u, U32(pFan, 0x2003));
    EXPECT_EQ(50u, U32(pFan, 0x2004)) << "one fan: the second ratio is left";
    SetU(pFan, 0x2001, 4);
    Request(pFan, 0x2247, 30);
    EXPECT_EQ(30u, U32(pFan, 0x2003));
    EXPECT_EQ(30u, U32(pFan, 0x2004));
    /* switching to open loop applies the stored both-ratios value at once */
    SetU(pFan, 0x2003, 90);
    SetU(pFan, 0x2004, 90);
    Request(pFan, 0x2005, 1);
    EXPECT_EQ(1u, U32(pFan, 0x2005));
    EXPECT_EQ(30u, U32(pFan, 0x2003));
    EXPECT_EQ(30u, U32(pFan, 0x2004));
}

TEST_F(TcFanTest, ClosedLoopStepsFromTheSpeedError)
{
    /* maximum 5500: 20 % = 1100, 10 % = 550, 5 % = 275, 1 % = 55 r/min; one count is 30 r/min */
    struct Case {
        const char *pszName;
        u32 u32Ratio;
        long lCount;
        u32 u32Output;
        u32 u32Divider;
    };
    const Case kCases[] = {
        {"1150 too fast: -5", 50, 130, 45, 40},
        {"850 too fast: -3", 50, 120, 47, 20},
        {"310 too fast: -1", 50, 102, 49, 20},
        {"250 too fast is inside the band", 50, 100, 50, 20},
        {"1100 too slow is no big step: +3", 50, 55, 53, 20},
        {"1250 too slow: +5", 50, 50, 55, 40},
        {"80 too slow: +1", 50, 89, 51, 20},
        {"50 too slow is inside the band", 50, 90, 50, 20},
        {"target 100 from 50: the speed rule at once", 100, 140, 55, 40},
        {"ratio 2 stops the group", 2, 90, 2, 20},
        {"ratio 0 stops the group", 0, 90, 2, 20},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        /* a fresh group: output 50 after init */
        CFanImp *pFan = FreshFan(2);
        ASSERT_NE(nullptr, pFan);
        SetU(pFan, 0x2003, c.u32Ratio);
        /* fan 2 at its target (2760 for 2750), so that only fan 1 sets the divider */
        SetCaptures({c.lCount, 92});
        pFan->Cycle();
        EXPECT_EQ(c.u32Output, pFan->Fan(0).u32Output);
        EXPECT_EQ(static_cast<long>(c.u32Output * 250 / 100), Duty(0));
        EXPECT_EQ(c.u32Divider, pFan->GetDivider());
    }
}

TEST_F(TcFanTest, AFarTargetHalvesTheGapAndTheClampsHold)
{
    CFanImp *pFan = MakeFan(2);
    ASSERT_NE(nullptr, pFan);
    /* 3900 r/min at ratio 50 (2750 wanted): two steps of -5 bring the output to 40 */
    SetCaptures({130, 92});
    Cycles(pFan, 2);
    ASSERT_EQ(40u, pFan->Fan(0).u32Output);
    /* target 100 from 40: more than 50 away, the gap is halved */
    SetU(pFan, 0x2003, 100);
    pFan->Cycle();
    EXPECT_EQ(70u, pFan->Fan(0).u32Output);
    EXPECT_EQ(175, Duty(0));
    EXPECT_EQ(40u, pFan->GetDivider());
    /* from 70 down to 3: halved as well, to 37 */
    SetU(pFan, 0x2003, 3);
    pFan->Cycle();
    EXPECT_EQ(37u, pFan->Fan(0).u32Output);
    /* a running fan far too fast for ratio 3 steps down to 15 and no lower */
    std::vector<u32> outputs;
    for (int i = 0; i < 8; ++i) {
        pFan->Cycle();
        outputs.push_back(pFan->Fan(0).u32Output);
    }
    EXPECT_EQ((std::vector<u32>{32, 27, 22, 17, 15, 15, 15, 15}), outputs);
    EXPECT_EQ(37, Duty(0)) << "15 % of 250";
    /* a stopped fan at ratio 100 climbs by 5 to 100 and stays there */
    SetU(pFan, 0x2003, 100);
    SetCaptures({0, 0});
    Cycles(pFan, 30);
    EXPECT_EQ(100u, pFan->Fan(0).u32Output);
    EXPECT_EQ(250, Duty(0));
}

TEST_F(TcFanTest, WhichFanRegulatesAGroupOfTwo)
{
    /* fan 2 stopped and failed, fan 4 at its target (2750 r/min at ratio 50 of 5500) */
    struct Case {
        const char *pszName;
        u32 u32Count;
        std::vector<long> counts;
        bool bGroup0Steady;
        bool bGroup1Steady;
    };
    const Case kCases[] = {
        {"four fans: fan 4 takes over from the failed fan 2", 4, {92, 0, 0, 92}, true, true},
        {"three fans: fan 2 regulates even when failed", 3, {92, 0, 0, 92}, true, false},
        {"four fans: fan 3 regulates when fan 1 is stopped", 4, {0, 92, 130, 92}, false, true},
        {"four fans: fan 1 regulates while it runs", 4, {92, 92, 130, 92}, true, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CFanImp *pFan = FreshFan(c.u32Count);
        ASSERT_NE(nullptr, pFan);
        SetCaptures(c.counts);
        /* five checks fail the stopped fan */
        Cycles(pFan, 6);
        const long lDuty0 = Duty(0);
        const long lDuty1 = Duty(1);
        Cycles(pFan, 2);
        EXPECT_EQ(c.bGroup0Steady, Duty(0) == lDuty0) << lDuty0 << " then " << Duty(0);
        EXPECT_EQ(c.bGroup1Steady, Duty(1) == lDuty1) << lDuty1 << " then " << Duty(1);
    }
}

TEST_F(TcFanTest, SpeedFromTheCaptureCountWithItsSmallDifferenceFilter)
{
    struct Case {
        const char *pszName;
        std::vector<long> counts;
        std::vector<u32> speeds;
    };
    const Case kCases[] = {
        {"three equal differences of one", {100, 101, 101, 101}, {3000, 3000, 3000, 3030}},
        {"a difference of three at once", {100, 103}, {3000, 3090}},
        {"three differences of two", {100, 102, 102, 102}, {3000, 3000, 3000, 3060}},
        {"an equal count restarts the filter", {100, 101, 100, 101, 101, 101}, {3000, 3000, 3000, 3000, 3000, 3030}},
        {"a difference of two clears the ones", {100, 101, 101, 102, 101, 101, 101},
         {3000, 3000, 3000, 3000, 3000, 3000, 3030}},
        {"down as well", {100, 99, 99, 99, 90}, {3000, 3000, 3000, 2970, 2700}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CFanImp *pFan = FreshFan(1);
        ASSERT_NE(nullptr, pFan);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            SetCaptures({c.counts[i]});
            pFan->Cycle();
            EXPECT_EQ(c.speeds[i], U32(pFan, 0x1002)) << "count " << i;
            EXPECT_EQ(c.speeds[i], pFan->Fan(0).u32Speed) << "count " << i;
        }
    }
}

TEST_F(TcFanTest, FansBeyondTheCountAreNotConfigured)
{
    CFanImp *pFan = MakeFan(2);
    ASSERT_NE(nullptr, pFan);
    SetCaptures({90, 90, 90, 90});
    pFan->Cycle();
    EXPECT_EQ(2700u, U32(pFan, 0x1002));
    EXPECT_EQ(2700u, U32(pFan, 0x1004));
    EXPECT_EQ(0u, U32(pFan, 0x1006));
    EXPECT_EQ(0u, U32(pFan, 0x1008));
    EXPECT_EQ(0u, U32(pFan, 0x1003));
    EXPECT_EQ(2u, U32(pFan, 0x1007));
    EXPECT_EQ(2u, U32(pFan, 0x1009));
    /* recording cannot be switched on for a fan that is not there */
    Request(pFan, 0x20a4, 0);
    EXPECT_EQ(1u, U32(pFan, 0x20a4));
    Request(pFan, 0x20a2, 0);
    EXPECT_EQ(0u, U32(pFan, 0x20a2));
}

TEST_F(TcFanTest, FaultAfterFiveChecksTooSlowOrTooFastAndClearedByOneNormal)
{
    /* maximum 5300: below 530 is too slow, above 4770 too fast */
    struct Case {
        const char *pszName;
        u32 u32Ratio;
        long lCount;
        int iFailsAt;   /* 0: never */
    };
    const Case kCases[] = {
        {"390 r/min at ratio 50", 50, 13, 5},
        {"390 r/min at ratio 15 is no check", 15, 13, 0},
        {"390 r/min at ratio 20", 20, 13, 5},
        {"4800 r/min at ratio 50", 50, 160, 5},
        {"4800 r/min at ratio 90 is asked for", 90, 160, 0},
        {"2700 r/min at ratio 50", 50, 90, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        CFanImp *pFan = FreshFan(2, 5300);
        ASSERT_NE(nullptr, pFan);
        /* open loop, so that the duty does not follow the speed */
        Request(pFan, 0x2005, 1);
        SetU(pFan, 0x2003, c.u32Ratio);
        SetCaptures({c.lCount, 90});
        for (int i = 1; i <= 8; ++i) {
            pFan->Cycle();
            const u32 u32Expected = (c.iFailsAt != 0 && i >= c.iFailsAt) ? 1u : 0u;
            EXPECT_EQ(u32Expected, U32(pFan, 0x1003)) << "cycle " << i;
            EXPECT_EQ(u32Expected, pFan->Fan(0).u32State) << "cycle " << i;
        }
        EXPECT_EQ(0u, U32(pFan, 0x1005)) << "fan 2 runs normally";
        if (c.iFailsAt != 0) {
            SetCaptures({90, 90});
            /* the filter takes a jump of three or more at once */
            pFan->Cycle();
            EXPECT_EQ(0u, U32(pFan, 0x1003)) << "one normal check clears it";
        }
    }
}

TEST_F(TcFanTest, AFailedCaptureReadIsAFanFaultUntilAReadSucceeds)
{
    CFanImp *pFan = MakeFan(2, 5300);
    ASSERT_NE(nullptr, pFan);
    Request(pFan, 0x2005, 1);
    SetCaptures({90, 90});
    pFan->Cycle();
    ASSERT_EQ(0u, U32(pFan, 0x1003));
    ASSERT_EQ(2700u, U32(pFan, 0x1002));
    /* the timer's device goes away under the open descriptor: every read and write fails */
    ASSERT_EQ(0, unlink(zevtest::HostPath("/dev/pwm").c_str()));
    for (int i = 0; i < 3; ++i) {
        pFan->Cycle();
        EXPECT_EQ(1u, U32(pFan, 0x1003)) << "the stale speed is no proof of a running fan, cycle " << i;
        EXPECT_EQ(1u, U32(pFan, 0x1005)) << i;
    }
    EXPECT_NE(std::string::npos, RunLog().find("DRV_CapRead failed %>_<%"));
    EXPECT_NE(std::string::npos, RunLog().find("DRV_PwmDutyWrite ERR!"));
    /* the device back: the next read clears the fault */
    zevtest::WriteBoardFile("/dev/pwm", "");
    ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
    SetCaptures({95, 95});
    pFan->Cycle();
    EXPECT_EQ(0u, U32(pFan, 0x1003));
    EXPECT_EQ(2850u, U32(pFan, 0x1002));
    EXPECT_EQ(125, Duty(0)) << "the duty is written again";
}

TEST_F(TcFanTest, FanFaultFollowsTheAlarmsNotTheStates)
{
    CFanImp *pFan = MakeFan(2, 5300);
    ASSERT_NE(nullptr, pFan);
    Request(pFan, 0x2005, 1);
    SetCaptures({13, 90});
    Cycles(pFan, 5);
    ASSERT_EQ(1u, U32(pFan, 0x1003));
    EXPECT_EQ(0u, U32(pFan, 0x1010)) << "the state alone is no fan fault";
    /* the alarm block raises "Fan 1 Fault" after its delay of 10 tenths */
    ASSERT_EQ(0, pFan->GetData()->GetAlarmBlock().RefreshAlarms());
    for (int i = 0; i < 9; ++i) {
        (void)m_pAlarm->OnFilterTick();
    }
    EXPECT_FALSE(Active(TC_FAN_ID, 0x26e6));
    pFan->Cycle();
    EXPECT_EQ(0u, U32(pFan, 0x1010));
    (void)m_pAlarm->OnFilterTick();
    ASSERT_TRUE(Active(TC_FAN_ID, 0x26e6));
    EXPECT_FALSE(Active(TC_FAN_ID, 0x26e7));
    pFan->Cycle();
    EXPECT_EQ(1u, U32(pFan, 0x1010));
    /* normal again: the state clears at once, the alarm after its clear delay of 60 tenths */
    SetCaptures({90, 90});
    pFan->Cycle();
    ASSERT_EQ(0u, U32(pFan, 0x1003));
    ASSERT_EQ(0, pFan->GetData()->GetAlarmBlock().RefreshAlarms());
    for (int i = 0; i < 59; ++i) {
        (void)m_pAlarm->OnFilterTick();
    }
    pFan->Cycle();
    EXPECT_EQ(1u, U32(pFan, 0x1010));
    (void)m_pAlarm->OnFilterTick();
    EXPECT_FALSE(Active(TC_FAN_ID, 0x26e6));
    pFan->Cycle();
    EXPECT_EQ(0u, U32(pFan, 0x1010));
}

TEST_F(TcFanTest, SpeedsAreRecordedWhileTheirRecordingIsOn)
{
    CFanImp *pFan = MakeFan(2);
    ASSERT_NE(nullptr, pFan);
    SetCaptures({90, 120});
    pFan->Cycle();
    EXPECT_EQ(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3001, 1)) << "off by default (1)";
    Request(pFan, 0x20a0, 0);
    ASSERT_EQ(0u, U32(pFan, 0x20a0));
    pFan->Cycle();
    /* recorded for the periods of mask 2 (period 1), whatever the period setting says */
    const PerfValueEntry *pstEntry = m_pPerf->FindEntry(TC_FAN_ID, 0x3001, 1);
    ASSERT_NE(nullptr, pstEntry);
    EXPECT_EQ(2700u, pstEntry->u32Value);
    EXPECT_EQ(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3002, 1)) << "fan 2 records nothing";
    /* back to the defaults: recording off again */
    EXPECT_EQ(0, pFan->ResumeDefault());
    EXPECT_EQ(1u, U32(pFan, 0x20a0));
    EXPECT_EQ(1u, U32(pFan, 0x20a1));
}

TEST_F(TcFanTest, ImportedRecordingSettingsReachThePerformanceManagerForConfiguredFansOnly)
{
    CFanImp *pFan = MakeFan(2);
    ASSERT_NE(nullptr, pFan);
    /* imported settings: recording on for all four, fan 2 every period 3 */
    for (u16 u16Sig : {0x20a0, 0x20a2, 0x20a4, 0x20a6}) {
        SetU(pFan, u16Sig, 0);
    }
    SetU(pFan, 0x20a3, 3);
    EXPECT_EQ(0, pFan->ImportSigValue());
    EXPECT_EQ(0u, U32(pFan, 0x20a0));
    EXPECT_EQ(0u, U32(pFan, 0x20a2));
    EXPECT_EQ(1u, U32(pFan, 0x20a4)) << "fan 3 is not configured";
    EXPECT_EQ(1u, U32(pFan, 0x20a6));
    EXPECT_NE(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3001, 1));
    EXPECT_NE(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3002, 3)) << "moved to its imported period";
    EXPECT_EQ(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3002, 1));
    EXPECT_EQ(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3003, 1));
    /* a period set by request moves the item as well */
    Request(pFan, 0x20a1, 4);
    EXPECT_EQ(4u, U32(pFan, 0x20a1));
    EXPECT_NE(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3001, 4));
    EXPECT_EQ(nullptr, m_pPerf->FindEntry(TC_FAN_ID, 0x3001, 1));
}

TEST_F(TcFanTest, TheChangeLogTellsCountModeMaximumAndSpeedChanges)
{
    CFanImp *pFan = MakeFan(2);
    ASSERT_NE(nullptr, pFan);
    SetCaptures({90, 90});
    Cycles(pFan, 5);
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("CfgFanNum was changed from 0 to 2"));
    EXPECT_NE(std::string::npos, log.find("FanMaxSpeed[0] was changed from 0 to 5500"));
    EXPECT_NE(std::string::npos, log.find("FanSpeed[1] was changed from 0 to 2700"));
    Request(pFan, 0x2005, 1);
    pFan->Cycle();
    EXPECT_NE(std::string::npos, RunLog().find("FanCtrlMode was changed from 0 to 1"));
}

}  // namespace
