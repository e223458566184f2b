/*
 * The temperature control's device objects on the product's subscription
 * table: the tick timer, the expiring manual control, the basic parameters'
 * temperature block and missing-air-conditioner rule, and the heater, fan and
 * air-conditioner managers run by run, their set requests read from module 1.
 */
#include "tc_test_bench.h"

#include "tc_aircon_manager.h"
#include "tc_fan_manager.h"
#include "tc_heater_manager.h"
#include "board_time.h"
#include "ivra_public.h"

namespace {

using tctest::F;
using tctest::SetReq;
using zevtest::RunLog;

class TcDevices : public tctest::TcBench {};

const u16 kHeaterId = 557;
const u16 kSummaryId = 555;
const u16 kFanId = 556;
const u16 kRelayAcId = 558;
const u16 kModbusAcId = 0x300;

// Limits turn into runs as seconds x 1000 / 2000, so 600 gives 300. The product wraps at 32 bits:
// 0xFFFFFFFF x 1000 leaves 4294966296, and over 2000 that is 2147483, a finite limit.
TEST_F(TcDevices, TimerLimitsAreSecondsInRunsOfTwoSeconds)
{
    CTimer timer;
    const u32 kSeconds[3] = {600, 0xFFFFFFFFu, 0};
    timer.Init(2000, 3, m_pSignals->MemHandle(), kSeconds);
    EXPECT_EQ(300, timer.GetLimit(0));
    EXPECT_EQ(2147483, timer.GetLimit(1)) << "the invalid marker counts in unsigned 32 bits";
    EXPECT_EQ(0, timer.GetLimit(2));
    timer.Start(2, -1);
    timer.Tick();
    EXPECT_EQ(0u, timer.GetState(2)) << "a limit of 0 expires at the first tick";
    timer.SetTime(0, 6);   /* 3 runs */
    timer.Start(0, -1);
    timer.Tick();
    timer.Tick();
    // Two ticks are already counted. Without the restart the fourth tick in all would be past the
    // limit of 3; with it the slot expires at the fifth, its own third.
    timer.Start(0, -1);   /* a restart counts from 0 again */
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(1u, timer.GetState(0));
    timer.Tick();
    EXPECT_EQ(0u, timer.GetState(0));
    EXPECT_EQ(3, timer.GetCount(0));
    /* a slot whose limit was never set runs for ever */
    CTimer bare;
    bare.Init(2000, 1, m_pSignals->MemHandle(), nullptr);
    bare.Start(0, -1);
    for (int i = 0; i < 1000; ++i) {
        bare.Tick();
    }
    EXPECT_EQ(1u, bare.GetState(0));
    timer.SetTime(7, 10);   /* out of range: nothing happens */
    timer.Start(7, 10);
}

TEST_F(TcDevices, ManualControlEndsOnTheRunAfterTheTimeout)
{
    CHeaterManager heater;
    Make(heater, 0x8020, kHeaterId, TC_KIND_HEATER);
    Basic(TC_BP_MANUAL_TIMEOUT, 10);
    Put(heater, TC_HT_ENABLE, 1);
    Put(heater, TC_HT_CTRL_MODE, 1);
    ASSERT_EQ(1, heater.IsManual());
    (void)Sets();
    // 10 s are 5 runs. The heater stays silent through them, and the sixth run sends 0x2114 with
    // 0.
    for (int run = 1; run <= 5; ++run) {
        heater.Run();
        EXPECT_TRUE(Sets().empty()) << run;
    }
    heater.Run();
    const std::vector<SetReq> kBack = {{kHeaterId, 0x2114, 0}};
    EXPECT_EQ(kBack, Sets()) << "10 s: back to automatic control on the 6th run";
    /* never reported: 7200 s, 3600 runs */
    CTempCtlBasicPara fresh;
    ASSERT_EQ(0u, fresh.Init(m_pSignals));
    EXPECT_EQ(7200u, fresh.GetManualTimeout());
    EXPECT_EQ(2u, fresh.GetControlMode()) << "a mode never reported reads as intelligent";
}

// Each pair in values is a signal index of the basic parameters and its raw 32-bit value,
// temperatures as float bit patterns. An index left out stays unreported, which is how the row
// with the invalid indoor value is made.
struct TempCase {
    const char *pszName;
    std::vector<std::pair<u16, u32>> values;
    float fIndoor, fOutdoor, fBattery;
    u32 u32OutFault, u32BattFault;
};

TEST_F(TcDevices, TheTemperatureBlockFallsBackAsTheSensorsFail)
{
    // Index 2 is the outdoor sensor's state and 3 the battery sensor's; 1 and 2 both count as
    // failed. One failed sensor takes the other's reading, two failed give 25. With no outdoor
    // sensor configured, state 1 raises no fault and the outdoor value is 25, not the battery's
    // 27. In test mode 13 to 15 win over the reported indoor 30.
    const std::vector<TempCase> kCases = {
        {"all good", {{0, 1}, {4, F(30)}, {5, F(20)}, {6, F(27)}}, 30, 20, 27, 0, 0},
        {"battery sensor missing: outdoor", {{0, 1}, {3, 1}, {4, F(30)}, {5, F(20)}, {6, F(27)}}, 30, 20, 20, 0, 1},
        {"both missing: 25", {{0, 1}, {2, 1}, {3, 2}, {4, F(30)}, {5, F(20)}, {6, F(27)}}, 30, 25, 25, 1, 1},
        {"outdoor fault: battery", {{0, 1}, {2, 2}, {4, F(30)}, {5, F(20)}, {6, F(27)}}, 30, 27, 27, 1, 0},
        {"no outdoor sensor configured", {{0, 0}, {2, 1}, {4, F(30)}, {5, F(20)}, {6, F(27)}}, 30, 25, 27, 0, 0},
        {"invalid indoor keeps 65", {{0, 1}, {5, F(20)}, {6, F(27)}}, 65, 20, 27, 0, 0},
        {"test mode", {{1, 2}, {12, 1}, {13, F(45)}, {14, F(11)}, {15, F(12)}, {4, F(30)}}, 45, 11, 12, 0, 0},
    };
    for (const TempCase &c : kCases) {
        // A new object for each row keeps values of the row before from showing through; the
        // default of 65 is visible only while no indoor value has arrived.
        CTempCtlBasicPara basic;
        ASSERT_EQ(0u, basic.Init(m_pSignals));
        for (const auto &v : c.values) {
            Put(basic, v.first, v.second);
        }
        basic.Run();
        const TcTempBlock *t = basic.Temps();
        EXPECT_FLOAT_EQ(c.fIndoor, t->fIndoor) << c.pszName;
        EXPECT_FLOAT_EQ(c.fOutdoor, t->fOutdoor) << c.pszName;
        EXPECT_FLOAT_EQ(c.fBattery, t->fBattery) << c.pszName;
        EXPECT_EQ(c.u32OutFault, t->u32OutdoorFault) << c.pszName;
        EXPECT_EQ(c.u32BattFault, t->u32BatteryFault) << c.pszName;
    }
}

TEST_F(TcDevices, FansRunWithoutTheMissingAirConditionerAbove45UntilBelow40)
{
    EXPECT_EQ(1u, m_basic.FanNeededWithoutAc()) << "no air conditioner missing";
    Basic(TC_BP_AC_MISSING, 1);
    // Between 40 and 45 the answer depends on the one before, so the order of the steps matters:
    // 42 after 46 gives 1, 44 after 39.9 gives 0. Exactly 40 still runs the fans.
    const std::vector<std::pair<float, u32>> kSteps = {{30, 0}, {46, 1}, {42, 1}, {40, 1}, {39.9f, 0}, {44, 0}};
    for (const auto &s : kSteps) {
        Basic(TC_BP_IN_TEMP, F(s.first));
        EXPECT_EQ(s.second, m_basic.FanNeededWithoutAc()) << s.first;
    }
    Basic(TC_BP_CTRL_MODE, 0);
    EXPECT_EQ(1u, m_basic.FanNeededWithoutAc()) << "fan mode";
    // Mode 2 comes back first, because mode 0 by itself gives 1 and would hide the effect of the
    // sensor fault.
    Basic(TC_BP_CTRL_MODE, 2);
    Basic(TC_BP_IN_STATE, 2);
    EXPECT_EQ(0u, m_basic.FanNeededWithoutAc()) << "indoor sensor fault";
    EXPECT_EQ(0u, m_basic.IsFlagSet(32));
    EXPECT_NE(std::string::npos, RunLog().find("0x20>0x20"));
}

class HeaterRuns : public TcDevices {
protected:
    // Leaves the heater enabled and reported off, to start below 5 and stop above 10, and drops
    // the requests sent so far so that a test sees just its own. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        TcDevices::SetUp();
        Basic(TC_BP_OUT_SENSOR_CFG, 1);
        Basic(TC_BP_OUT_TEMP, F(0));
        Make(m_heater, 0x8020, kHeaterId, TC_KIND_HEATER);
        Put(m_heater, TC_HT_STATUS, 0);
        Put(m_heater, TC_HT_START_TEMP, F(5));
        Put(m_heater, TC_HT_STOP_TEMP, F(10));
        Put(m_heater, TC_HT_ENABLE, 1);
        ASSERT_EQ(2u, m_heater.GetState());
        (void)Sets();
    }
    /* One run at this battery temperature; the heater commands it sent. */
    std::vector<u32> RunAt(float fBattery)
    {
        Basic(TC_BP_BATT_TEMP, F(fBattery));
        m_heater.Run();
        std::vector<u32> out;
        // These checks fail the test on a request for another device or signal, so callers need to
        // compare values alone.
        for (const SetReq &s : Sets()) {
            EXPECT_EQ(kHeaterId, s.u16EquipId);
            EXPECT_EQ(0x2119, s.u16SigId);
            out.push_back(s.u32Value);
        }
        return out;
    }
    CHeaterManager m_heater;
};

TEST_F(HeaterRuns, FourteenColdRunsThenOneWarmCostAStep)
{
    for (int i = 1; i <= 14; ++i) {
        EXPECT_TRUE(RunAt(3).empty()) << i;
    }
    // 14 cold runs bring the counter to 14, not yet enough. 12 is above the stop temperature and
    // takes one off; two more cold runs give 14 and then 15, which switches the heater on.
    EXPECT_TRUE(RunAt(12).empty()) << "the counter drops to 13";
    EXPECT_TRUE(RunAt(3).empty()) << "14";
    EXPECT_EQ(std::vector<u32>{1}, RunAt(3)) << "on when the counter passes 14";
    EXPECT_EQ(0u, m_heater.AllowsFans()) << "heating in automatic control holds the fans off";
    EXPECT_TRUE(RunAt(3).empty()) << "an unchanged command is not sent again";
    EXPECT_TRUE(RunAt(7).empty()) << "between the temperatures the counter holds";
    // The counter is capped at 15: a further cold run after the switch-on left it there, and the
    // run at 7 did not move it.
    EXPECT_EQ(15, m_heater.Debounce());
}

TEST_F(HeaterRuns, TheMinimumOnTimeHoldsUnlessForcedOrMainsFailed)
{
    for (int i = 0; i < 15; ++i) {
        (void)RunAt(3);
    }
    ASSERT_EQ(1u, m_heater.Command());
    /* 2 minutes above the stop temperature: the counter is down, the minimum on-time is not */
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(RunAt(12).empty()) << i;
    }
    Basic(TC_BP_MAINS_FAIL, 1);
    EXPECT_EQ(std::vector<u32>{0}, RunAt(12)) << "a mains failure lets it stop";
    Basic(TC_BP_MAINS_FAIL, 0);
    for (int i = 0; i < 15; ++i) {
        (void)RunAt(3);
    }
    ASSERT_EQ(1u, m_heater.Command());
    Basic(TC_BP_DOOR, 1);
    // The battery is still below the start temperature, so the alarm alone causes this stop,
    // within the minimum on-time.
    EXPECT_EQ(std::vector<u32>{0}, RunAt(3)) << "a door alarm stops it at once";
    EXPECT_NE(std::string::npos, RunLog().find("0 1")) << "forced";
}

TEST_F(HeaterRuns, AnOutdoorSensorMissingHeatsAndLetsTheFansRun)
{
    Basic(TC_BP_OUT_STATE, 1);
    // 30 is well above the stop temperature and this is the first run, so the missing sensor
    // switches the heater on without the counter. Unlike heating for a cold battery, this leaves
    // the fans allowed.
    EXPECT_EQ(std::vector<u32>{1}, RunAt(30));
    EXPECT_EQ(1u, m_heater.AllowsFans());
    /* disabled on the summary: no more runs; enabled again it starts from the reported status */
    Put(m_heater, TC_HT_ENABLE, 0);
    EXPECT_EQ(0u, m_heater.GetState());
    Put(m_heater, TC_HT_STATUS, 1);
    Put(m_heater, TC_HT_ENABLE, 1);
    EXPECT_EQ(1u, m_heater.Command());
}

class FanRuns : public TcDevices {
protected:
    // Expelling is off so that the clock cannot start the fans here. The group begins in state 1,
    // its start-up run; 7000 rpm is the full speed behind the expected ratios.
    void SetUp() override
    {
        TcDevices::SetUp();
        Basic(TC_BP_IN_TEMP, F(25));
        Make(m_fan, 0x800C, kFanId, TC_KIND_FAN);
        Put(m_fan, TC_FAN_EXPEL_ENABLE, 0);
        Put(m_fan, TC_FAN_MAX_SPEED0, 7000);
        Put(m_fan, TC_FAN_COUNT, 2);
        ASSERT_EQ(1u, m_fan.GetState());
        (void)Sets();
    }
    /* Runs the start-up run out. */
    void PastStartup()
    {
        for (int i = 0; i < 16; ++i) {
            m_fan.Run();
            (void)Echo();
        }
        ASSERT_EQ(2u, m_fan.GetState());
    }
    /* The group reports the ratios it was set to, as the equipment manager does. */
    std::vector<SetReq> Echo()
    {
        std::vector<SetReq> sets = Sets();
        for (const SetReq &s : sets) {
            // The offset from 0x2003 picks the channel: 0x2004 is written back as TC_FAN_RATIO0 +
            // 1.
            Put(m_fan, static_cast<u16>(TC_FAN_RATIO0 + (s.u16SigId - 0x2003)), s.u32Value);
        }
        return sets;
    }
    std::vector<SetReq> RunAt(float fIndoor)
    {
        Basic(TC_BP_IN_TEMP, F(fIndoor));
        m_fan.Run();
        return Echo();
    }
    CFanManager m_fan;
};

TEST_F(FanRuns, TheConstructionCurveWithItsBands)
{
    // Two straight lines make the curve: 1200 rpm at 31 up to 3000 at 42, then up to 5400 at 47,
    // flat above. So 36.5, halfway along the first, gives 1200 + 900 = 2100, and 44.5 gives 3000 +
    // 1200 = 4200. At 30 the previous speed decides: a stopped channel stays at 0, one at 1200
    // keeps it.
    struct {
        float fT;
        u32 u32Prev, u32Speed;
    } const kCases[] = {
        {23, 0, 0},       {30, 0, 0},       {30, 1200, 1200}, {31, 0, 1200},    {36.5f, 0, 2100},
        {42, 0, 3000},    {44.5f, 0, 4200}, {47, 0, 5400},    {50, 5400, 5400}, {60, 0, 5400},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(c.u32Speed, m_fan.CurveSpeed(0, c.fT, c.u32Prev)) << c.fT << " after " << c.u32Prev;
    }
}

TEST_F(FanRuns, TheStartupRunIsHalfSpeedThenADemandWaitsFifteenRuns)
{
    const std::vector<SetReq> kHalf = {{kFanId, 0x2003, 50}, {kFanId, 0x2004, 50}};
    m_fan.Run();
    EXPECT_EQ(kHalf, Echo());
    m_fan.Run();
    EXPECT_EQ(std::vector<SetReq>{}, Echo()) << "the half speed stands";
    PastStartup();
    /* 36.5 degrees: 2100 rpm of 7000 is 30 %, after the start delay of 15 runs */
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(std::vector<SetReq>{}, RunAt(36.5f)) << i;
    }
    const std::vector<SetReq> kRun = {{kFanId, 0x2003, 30}, {kFanId, 0x2004, 30}};
    EXPECT_EQ(kRun, RunAt(36.5f));
    EXPECT_TRUE(RunAt(36.5f).empty()) << "sent only on a change";
}

TEST_F(FanRuns, AShortDemandNeverStartsAndARunningFanKeepsItsMinimumRun)
{
    PastStartup();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::vector<SetReq>{}, RunAt(40)) << i;
    }
    /* the start-up run left the channels at half speed: no demand now stops them */
    std::vector<SetReq> stop = RunAt(20);
    const std::vector<SetReq> kStop = {{kFanId, 0x2003, 0}, {kFanId, 0x2004, 0}};
    EXPECT_EQ(kStop, stop);
    // Ten runs fall short of the 15-run start delay, and the run at 20 after them takes the demand
    // away, so the next sixteen have to serve a full delay again.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(RunAt(40).empty()) << "20 s of demand do not start the fans";
    }
    EXPECT_TRUE(RunAt(20).empty());
    for (int i = 0; i < 16; ++i) {
        (void)RunAt(40);
    }
    ASSERT_EQ(1, m_fan.Channel(0).u8Working);
    /* asked to stop after 60 s: the 180 s minimum run holds */
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(RunAt(20).empty()) << i;
    }
    Basic(TC_BP_SMOKE, 1);
    EXPECT_EQ(kStop, RunAt(40)) << "a stop-all does not wait";
}

TEST_F(FanRuns, TheSchedulersPermissionAndTheIndoorSensorFault)
{
    PastStartup();
    Basic(TC_BP_IN_STATE, 2);
    // At 25 the curve would not start a fan, so the full speed comes from the fault; it still
    // waits out the start delay.
    for (int i = 0; i < 15; ++i) {
        (void)RunAt(25);
    }
    const std::vector<SetReq> kFull = {{kFanId, 0x2003, 100}, {kFanId, 0x2004, 100}};
    EXPECT_EQ(kFull, RunAt(25)) << "a sensor fault runs the fans at full speed";
    // Withdrawing the permission stops the fans one run after their start, with the minimum run
    // barely begun.
    m_fan.SetSchedulerInput(0);
    const std::vector<SetReq> kStop = {{kFanId, 0x2003, 0}, {kFanId, 0x2004, 0}};
    EXPECT_EQ(kStop, RunAt(25));
    EXPECT_NE(std::string::npos, RunLog().find("Stop All Fan, Reason: Heater Or Air Cond affect"));
}

TEST_F(FanRuns, ADoorAlarmInTheBandStopsTheFansItFindsStopped)
{
    PastStartup();
    Put(m_fan, TC_FAN_DOOR_ENABLE, 1);
    Put(m_fan, TC_FAN_DOOR_TEMP, F(45));
    for (int i = 0; i < 16; ++i) {
        (void)RunAt(46);
    }
    ASSERT_EQ(1, m_fan.Channel(0).u8Working);
    /* the alarm begins at or above the door temperature: running fans keep running in the band */
    Basic(TC_BP_DOOR, 1);
    EXPECT_EQ(std::vector<SetReq>{}, RunAt(46));
    /* 43.0 on the curve: 3000 + 1 x 2400 / 5 = 3480 rpm, 49 % of 7000 */
    const std::vector<SetReq> kBand = {{kFanId, 0x2003, 49}, {kFanId, 0x2004, 49}};
    // 3480 of 7000 is 49.7 %, sent as 49: the ratio is cut off, not rounded.
    EXPECT_EQ(kBand, RunAt(43));
    EXPECT_EQ(1, m_fan.Channel(0).u8Working);
    /* at or below 5 degrees under it: all stop */
    const std::vector<SetReq> kStop = {{kFanId, 0x2003, 0}, {kFanId, 0x2004, 0}};
    // 40 is exactly 45 - 5, so the lower edge belongs to the stop side, although the curve gives a
    // speed there.
    EXPECT_EQ(kStop, RunAt(40));
    /* back in the band, stopped fans stay stopped */
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(std::vector<SetReq>{}, RunAt(43)) << i;
    }
}

/* The board's local time fixed at a day and hour (time zone UTC). */
void AtHour(u32 u32Day, u32 u32Hour)
{
    // The fixed clock outlasts the test that sets it, so FanExpel puts the mode back in TearDown.
    // AtHour(1, 3) is 86400 + 10800 = 97200 s after the base time.
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(1798761600u + u32Day * 86400u + u32Hour * 3600u);   /* 2027-01-01 */
}

class FanExpel : public TcDevices {
protected:
    void TearDown() override
    {
        IVRA_SetLocalTimeMode(1);
        TcDevices::TearDown();
    }
    /* A fan group made now, past its start-up run, expel enabled, the indoor air cool. */
    void Make(CFanManager &fan)
    {
        // Fix the clock with AtHour before calling this: the sixteen runs below already see that
        // date, and the tests then move to a later one. At 20 the curve asks for nothing, so a
        // later speed comes from expelling.
        Basic(TC_BP_IN_TEMP, F(20));
        TcDevices::Make(fan, 0x800C, kFanId, TC_KIND_FAN);
        Put(fan, TC_FAN_EXPEL_ENABLE, 1);
        Put(fan, TC_FAN_MAX_SPEED0, 6000);
        Put(fan, TC_FAN_COUNT, 1);
        for (int i = 0; i < 16; ++i) {
            fan.Run();
        }
        ASSERT_EQ(2u, fan.GetState());
        (void)Sets();
    }
};

// The expel states as the tests step through them: 0 idle, 1 due but waiting, 2 expelling, 3 done
// for this hour. Hour 0 of a new date leads from 0 straight to 2. The target of 3000 is half the
// 6000 set in Make, and thirty runs last one minute.
TEST_F(FanExpel, HourZeroExpelsForThirtyRunsAtHalfSpeed)
{
    AtHour(0, 22);
    CFanManager fan;
    Make(fan);
    fan.Run();
    EXPECT_EQ(0, fan.ExpelState()) << "same date, not hour 0";
    AtHour(1, 0);
    fan.Run();
    ASSERT_EQ(2, fan.ExpelState());
    EXPECT_EQ(3000u, fan.Channel(0).u32Target) << "half speed at once, no start delay";
    (void)Sets();
    /* 30 counted runs after the one that began it */
    for (int i = 1; i < 30; ++i) {
        fan.Run();
        EXPECT_EQ(2, fan.ExpelState()) << i;
    }
    fan.Run();
    EXPECT_EQ(3, fan.ExpelState()) << "the 30th";
    EXPECT_NE(std::string::npos, RunLog().find("Stop All Fan, Reason: Expel Hi Over"));
    fan.Run();
    EXPECT_EQ(3, fan.ExpelState()) << "once in that hour";
    AtHour(1, 1);
    fan.Run();
    EXPECT_EQ(0, fan.ExpelState());
}

TEST_F(FanExpel, AMissedHourZeroExpelsAtTheNextHourDivisibleByThree)
{
    AtHour(0, 10);
    CFanManager fan;
    Make(fan);
    AtHour(1, 1);
    fan.Run();
    EXPECT_EQ(1, fan.ExpelState()) << "a later date";
    // Hour 2 is not divisible by 3, so the expel stays due. In hour 3 the smoke alarm delays it
    // without cancelling it: the first run after the alarm starts it.
    AtHour(1, 2);
    fan.Run();
    EXPECT_EQ(1, fan.ExpelState());
    Basic(TC_BP_SMOKE, 1);
    AtHour(1, 3);
    fan.Run();
    EXPECT_EQ(1, fan.ExpelState()) << "not during a smoke alarm";
    Basic(TC_BP_SMOKE, 0);
    fan.Run();
    EXPECT_EQ(2, fan.ExpelState());
}

class AcRuns : public TcDevices {
protected:
    void SetUp() override
    {
        TcDevices::SetUp();
        Basic(TC_BP_IN_TEMP, F(25));
        Basic(TC_BP_CTRL_MODE, TC_MODE_AIRCON);
    }
    void MakeRelay()
    {
        // A relay unit reports off as 0 and is enabled by a signal; a Modbus unit reports off as 2
        // and is enabled through SetAcConfigured. Power-on state 3 is the one the relay handshake
        // ends in.
        Make(m_ac, 0x8021, kRelayAcId, TC_KIND_AC_RELAY);
        Put(m_ac, TC_AC_STATUS, 0);
        Put(m_ac, TC_AC_POWER_ON, 3);
        Put(m_ac, TC_AC_ENABLE, 1);
        ASSERT_EQ(2u, m_ac.GetState());
        (void)Sets();
    }
    void MakeModbus()
    {
        Make(m_ac, 0x8009, kModbusAcId, TC_KIND_AC_MODBUS);
        Put(m_ac, TC_AC_STATUS, 2);
        Put(m_ac, TC_AC_COMM_FAIL, 0);
        m_ac.SetAcConfigured(1);
        ASSERT_EQ(2u, m_ac.GetState());
        (void)Sets();
    }
    std::vector<SetReq> RunAt(float fIndoor)
    {
        Basic(TC_BP_IN_TEMP, F(fIndoor));
        m_ac.Run();
        return Sets();
    }
    CAirConditionManager m_ac;
};

TEST_F(AcRuns, FifteenWarmRunsStartAModbusUnitWithValueOne)
{
    MakeModbus();
    EXPECT_STREQ("MBS", m_ac.Name());
    /* the first command goes out at once (resend counter 60): off, value 2 */
    const std::vector<SetReq> kOff = {{kModbusAcId, 0x2013, 2}};
    EXPECT_EQ(kOff, RunAt(25));
    Put(m_ac, TC_AC_STATUS, 2);
    for (int i = 1; i <= 14; ++i) {
        EXPECT_TRUE(RunAt(36).empty()) << i;
    }
    const std::vector<SetReq> kOn = {{kModbusAcId, 0x2013, 1}};
    EXPECT_EQ(kOn, RunAt(36)) << "the 15th run above 35.0";
    EXPECT_EQ(kOn, RunAt(36)) << "still reported off: the rule acts again";
    Put(m_ac, TC_AC_COMM_FAIL, 1);
    EXPECT_EQ(3u, m_ac.GetState());
    EXPECT_TRUE(RunAt(36).empty()) << "nothing is sent during a communication failure";
}

TEST_F(AcRuns, TheSameCommandIsRepeatedOnlyEverySixtyFirstRun)
{
    MakeModbus();
    // Reported on, the unit gives the start rule nothing to do, and just the resend counter sends.
    // If the command last went out in lead-in run 1 to 15, it comes again at i = 47 to 61 and 108
    // to 122; a third would fall at 169 or later, beyond the loop.
    Put(m_ac, TC_AC_STATUS, 1);
    for (int i = 0; i < 15; ++i) {
        (void)RunAt(36);
    }
    int iSent = 0, iLast = 0;
    for (int i = 1; i <= 130; ++i) {
        if (!RunAt(36).empty()) {
            ++iSent;
            if (iLast != 0) {
                EXPECT_EQ(61, i - iLast);
            }
            iLast = i;
        }
    }
    EXPECT_EQ(2, iSent);
}

TEST_F(AcRuns, AStartWaitsForTheIntervalUnlessForcedAndADoorAlarmStopsAtOnce)
{
    MakeModbus();
    Put(m_ac, TC_AC_MIN_INTERVAL, 60);
    Put(m_ac, TC_AC_STATUS, 1);
    for (int i = 1; i <= 15; ++i) {
        EXPECT_TRUE(RunAt(20).empty()) << "no unforced stop in the first 15 runs " << i;
    }
    /* stopped on the 16th run: the interval of 60 s (30 runs) starts */
    const std::vector<SetReq> kOff = {{kModbusAcId, 0x2013, 2}};
    EXPECT_EQ(kOff, RunAt(20));
    Put(m_ac, TC_AC_STATUS, 2);
    // Fifteen warm runs are enough to ask for a start but only half of the 30-run interval, so the
    // start is refused and logged.
    for (int i = 1; i <= 15; ++i) {
        EXPECT_TRUE(RunAt(36).empty()) << i;
    }
    EXPECT_NE(std::string::npos, RunLog().find("MBS Air Cond do not Start, Work Interval not Timeout"));
    /* a sensor fault starts it at once */
    Basic(TC_BP_IN_STATE, 2);
    const std::vector<SetReq> kOn = {{kModbusAcId, 0x2013, 1}};
    EXPECT_EQ(kOn, RunAt(36));
    Put(m_ac, TC_AC_STATUS, 1);
    Basic(TC_BP_IN_STATE, 0);
    Basic(TC_BP_DOOR, 1);
    EXPECT_EQ(kOff, RunAt(36)) << "within the minimum work time, forced";
}

TEST_F(AcRuns, ARelayUnitRunsThePowerOnHandshake)
{
    MakeRelay();
    Put(m_ac, TC_AC_POWER_ON, 0);
    for (int i = 0; i < 14; ++i) {
        (void)RunAt(36);
    }
    // 0x2235 steps through 0 to 3: the plug-in writes 1 to ask, waits until 2 is reported, then
    // writes 3 and switches the unit on with 0x2228. The vector comparison below checks that order
    // too.
    const std::vector<SetReq> kStart = {{kRelayAcId, 0x2235, 1}};
    EXPECT_EQ(kStart, RunAt(36)) << "power-on state 0: asked to start, not switched";
    Put(m_ac, TC_AC_POWER_ON, 1);
    EXPECT_TRUE(RunAt(36).empty()) << "waiting for the unit";
    Put(m_ac, TC_AC_POWER_ON, 2);
    EXPECT_TRUE(RunAt(36).empty()) << "first run with power needed";
    const std::vector<SetReq> kOn = {{kRelayAcId, 0x2235, 3}, {kRelayAcId, 0x2228, 1}};
    EXPECT_EQ(kOn, RunAt(36)) << "the second: state 3 and on";
}

TEST_F(AcRuns, FanNeedsInIntelligentMode)
{
    MakeModbus();
    Basic(TC_BP_CTRL_MODE, TC_MODE_SMART);
    for (int i = 0; i < 17; ++i) {
        (void)RunAt(25);
    }
    EXPECT_EQ(1u, m_ac.AllowsFans()) << "off and healthy";
    Put(m_ac, TC_AC_STATUS, 1);
    // The permission has memory, so the steps must stay in order: 60 on the way up gives 0, yet 56
    // after 69 gives 1.
    struct {
        float fT;
        u32 u32Allowed;
    } const kSteps[] = {{60, 0}, {69, 1}, {56, 1}, {54, 0}};
    for (const auto &s : kSteps) {
        (void)RunAt(s.fT);
        EXPECT_EQ(s.u32Allowed, m_ac.AllowsFans()) << s.fT;
    }
    Put(m_ac, TC_AC_FAULT, 1);
    // A faulty unit lets the fans run at lower temperatures. 44 gives 0 because the step at 54 had
    // ended the permission; 41 gives 1 because it follows 46.
    const std::pair<float, u32> kFaulty[] = {{44, 0}, {46, 1}, {41, 1}, {39, 0}};
    for (const auto &s : kFaulty) {
        (void)RunAt(s.first);
        EXPECT_EQ(s.second, m_ac.AllowsFans()) << "faulty " << s.first;
    }
}

}  // namespace
