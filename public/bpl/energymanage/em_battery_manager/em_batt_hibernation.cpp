/*
 * Hibernation of the lead-acid battery: a dormancy level from the site's
 * mains-failure frequency decides whether and how long a fully charged
 * battery may leave float charge; the start waits until the strings have
 * stayed full long enough, and the exits return to float charge for an
 * alarm, the maximum duration, a discharge, or a boost charge or test due.
 */
#include "em_batt_event.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// UpdateHibernation keeps the dormancy level and three timers up to date; the check methods read
// them and return an event, or BEV_NONE when nothing is due. The timers advance per call and drop
// to 0 as soon as their condition breaks, so they measure unbroken stretches, and the update has
// to run before the checks for them to see current values. HibernateFCToHib is the way in, while
// RunHibList and ManuModeHibToFC are the ways out. The state machine turns each of these exits
// into Float, from where a boost charge or test can start.
#define EM_BH_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_hibernation"
#define EM_BH_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BH_SRC, __LINE__, __VA_ARGS__)
#define EM_BH_OK(name) EM_BH_LOG("%s:OK", (name))

#define BH_LEVEL0 0u
#define BH_LEVEL1 1u
#define BH_NO_HIB 2u
#define BH_FULL_PERCENT 99.5f
#define BH_DISCHARGE_CUR (-2.0f)
#define BH_DISCHARGE_DROP 0.5f
#define BH_DISCHARGE_TIME 61u
#define BH_WINDOW 120

namespace {

/* The level with its hysteresis: the bands overlap so that a frequency near a border does not toggle it. */
u32 NextLevel(u32 u32Level, u32 u32Freq)
{
    switch (u32Level) {
    case BH_LEVEL0:
        return (u32Freq > 30) ? BH_NO_HIB : (u32Freq > 10) ? BH_LEVEL1 : u32Level;
    case BH_LEVEL1:
        return (u32Freq > 30) ? BH_NO_HIB : (u32Freq <= 5) ? BH_LEVEL0 : u32Level;
    case BH_NO_HIB:
        return (u32Freq <= 5) ? BH_LEVEL0 : (u32Freq < 25) ? BH_LEVEL1 : u32Level;
    default:
        return u32Level;
    }
}

// Borders without hysteresis, for when there is no earlier level to hold on to: 5 gives level 0, 6
// to 30 level 1, and 31 BH_NO_HIB.
u32 FirstLevel(u32 u32Freq) { return (u32Freq <= 5) ? BH_LEVEL0 : (u32Freq <= 30) ? BH_LEVEL1 : BH_NO_HIB; }

}  // namespace

void CEMBattEvent::UpdateHibernation()
{
    const u32 u32State = MgrState();
    u32 u32Freq = 0;
    // In other states, or without a frequency reading, the level keeps its last value.
    if ((u32State == BMS_FLOAT || u32State == BMS_HIBERNATE) &&
        EmBatt_GetU32(m_pSigValue, BC_MAINS_FAIL_FREQ, &u32Freq) == 0) {
        const u32 u32Next = NextLevel(m_pSigValue[BC_DORMANCY], u32Freq);
        if (!m_bDormSet) {
            m_bDormSet = true;
            m_pSigValue[BC_DORMANCY] = FirstLevel(u32Freq);
            EM_BH_LOG("Sum:%d Dorm:%d", static_cast<int>(u32Freq), static_cast<int>(m_pSigValue[BC_DORMANCY]));
        }
        if (EmBatt_Is(m_pSigValue, BC_HIB_EN, 1) && u32Next != m_pSigValue[BC_DORMANCY]) {
            m_pSigValue[BC_DORMANCY] = u32Next;
            m_stLink.SetU32(BC_DORM_LEVEL, u32Next);
            EM_BH_LOG("Sum:%d Dorm:%d", static_cast<int>(u32Freq), static_cast<int>(u32Next));
        }
    }

    // A battery still held by the current limit is not taken as full, whatever its capacity
    // reading says. The flag comes from UpdateLimitedFlag of the limit control.
    bool bReady = u32State == BMS_FLOAT && EmBatt_Is(m_pSigValue, BC_CUR_LIMITED, 0);
    for (u32 i = 0; i < EM_BATT_STRINGS && bReady; ++i) {
        float fRemain = 0.0f;
        /* a string without a reading does not hold readiness back */
        if (Present(i) && EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fRemain) == 0 &&
            fRemain < BH_FULL_PERCENT) {
            bReady = false;
        }
    }
    // One pass without readiness restarts the whole waiting time.
    m_u32HibReadyTime = bReady ? Saturate(m_u32HibReadyTime) : 0;

    float fCmd = 0.0f, fBus = 0.0f;
    // Discharge needs two signs together: the bus at least 0.5 below the commanded rectifier
    // voltage, and a present string below -2.0. With a command of 53.5, a bus at 53.0 qualifies
    // and one at 53.2 resets the timer, as does a missing voltage reading.
    if (u32State == BMS_HIBERNATE && EmBatt_GetF32(m_pSigValue, BC_RECT_VOLT, &fCmd) == 0 &&
        EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0 && fBus <= fCmd - BH_DISCHARGE_DROP) {
        bool bDischarging = false;
        for (u32 i = 0; i < EM_BATT_STRINGS && !bDischarging; ++i) {
            float fCur = 0.0f;
            bDischarging = Present(i) &&
                           EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_STRING_CUR1 + i), &fCur) == 0 &&
                           fCur < BH_DISCHARGE_CUR;
        }
        m_u32HibDischargeTime = bDischarging ? Saturate(m_u32HibDischargeTime) : 0;
    } else {
        m_u32HibDischargeTime = 0;
    }

    // Back to 0 outside hibernation, so each stay gets its full maximum duration.
    m_u32HibTime = (u32State == BMS_HIBERNATE) ? Saturate(m_u32HibTime) : 0;
}

u16 CEMBattEvent::HibernateFCToHib()
{
    // The ready time must exceed the setting, not just reach it.
    if (MgrState() != BMS_FLOAT || !EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0) || !EmBatt_Is(m_pSigValue, BC_HIB_EN, 1) ||
        HibBlockingAlarm() || m_pSigValue[BC_DORMANCY] == BH_NO_HIB ||
        m_u32HibReadyTime <= EmBatt_TimeSetting(m_pSigValue, BC_HIB_READY_HOURS, EM_BATT_UNIT_HOUR, 24)) {
        return BEV_NONE;
    }
    EM_BH_OK("HibernateFCToHib");
    return BEV_HIBERNATE_FC_TO_HIB;
}

u16 CEMBattEvent::RunHibList()
{
    // State and control mode are tested here once for the whole list; most checks in it do not
    // repeat them and rely on this gate. ManuModeHibToFC is not in the list and tests the state
    // itself.
    if (MgrState() != BMS_HIBERNATE || !EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0)) {
        return BEV_NONE;
    }
    static const Check kHib[] = {
        &CEMBattEvent::AlarmHibToFC,         &CEMBattEvent::HibPeriodHibToFC,    &CEMBattEvent::DischargeHibToFC,
        &CEMBattEvent::PeriodECHibToFC,      &CEMBattEvent::TimeTestPreECHibToFC, &CEMBattEvent::PlanTestPreECHibToFC,
        &CEMBattEvent::TimeTestHibToFC,      &CEMBattEvent::PlanTestHibToFC,     &CEMBattEvent::ShortTestHibToFC,
        &CEMBattEvent::ShortTestCtlHibToFC,  &CEMBattEvent::StdTestCtlHibToFC,    &CEMBattEvent::SimpleTestCtlHibToFC,
    };
    return RunList({kHib, sizeof(kHib) / sizeof(kHib[0]), false});
}

u16 CEMBattEvent::ManuModeHibToFC()
{
    if (MgrState() != BMS_HIBERNATE || m_i8CtlModeEdge != 0) {
        return BEV_NONE;
    }
    EM_BH_OK("ManuModeHibToFC");
    return BEV_MANU_MODE_HIB_TO_FC;
}

u16 CEMBattEvent::AlarmHibToFC()
{
    if (!HibBlockingAlarm()) {
        return BEV_NONE;
    }
    EM_BH_OK("AlarmHibToFC");
    return BEV_ALARM_HIB_TO_FC;
}

u16 CEMBattEvent::HibPeriodHibToFC()
{
    u32 u32Enable = 0, u32Days0 = 0, u32Days1 = 0;
    const u32 u32Level = m_pSigValue[BC_DORMANCY];
    // Whatever cannot be read ends hibernation: without a valid enable, level or day setting there
    // is no limit to hold the stay to. Both day settings must be readable, although the level uses
    // just one of them.
    bool bEnd = EmBatt_GetU32(m_pSigValue, BC_HIB_EN, &u32Enable) != 0 || u32Level == EM_BATT_INVALID ||
                EmBatt_GetU32(m_pSigValue, BC_HIB_MAX_DAYS0, &u32Days0) != 0 ||
                EmBatt_GetU32(m_pSigValue, BC_HIB_MAX_DAYS1, &u32Days1) != 0 || u32Enable != 1 ||
                u32Level == BH_NO_HIB;
    if (!bEnd && (u32Level == BH_LEVEL0 || u32Level == BH_LEVEL1)) {
        // Level 0 and level 1 have their own maximum; BH_NO_HIB has already ended the stay above.
        const u16 u16Days = (u32Level == BH_LEVEL0) ? BC_HIB_MAX_DAYS0 : BC_HIB_MAX_DAYS1;
        bEnd = m_u32HibTime > EmBatt_TimeSetting(m_pSigValue, u16Days, EM_BATT_UNIT_DAY, 0);
    }
    if (!bEnd) {
        return BEV_NONE;
    }
    EM_BH_OK("HibPeriodHibToFC");
    return BEV_HIB_PERIOD_HIB_TO_FC;
}

u16 CEMBattEvent::DischargeHibToFC()
{
    // The timer must reach 61 without a break, so a short load step does not end hibernation.
    if (m_u32HibDischargeTime < BH_DISCHARGE_TIME) {
        return BEV_NONE;
    }
    EM_BH_OK("DischargeHibToFC");
    return BEV_DISCHARGE_HIB_TO_FC;
}

// Gives way to a scheduled boost charge, which the state machine can start from Float but not from
// Hibernation.
u16 CEMBattEvent::PeriodECHibToFC()
{
    if (!EmBatt_Is(m_pSigValue, BC_SCHED_EC_EN, 1) ||
        m_u32SchedBcTime <= EmBatt_TimeSetting(m_pSigValue, BC_SCHED_EC_INTERVAL, EM_BATT_UNIT_DAY, 30)) {
        return BEV_NONE;
    }
    EM_BH_OK("PeriodECHibToFC");
    return BEV_PERIOD_EC_HIB_TO_FC;
}

// Wakes the battery ahead of a time-based test so that it can be charged first; a nonzero
// m_u32BattFull makes that unnecessary.
u16 CEMBattEvent::TimeTestPreECHibToFC()
{
    if (!EmBatt_Is(m_pSigValue, BC_AUTO_TEST_EN, 1) || !EmBatt_Is(m_pSigValue, BC_TIME_TEST_MODE, 2) ||
        !EmBatt_Is(m_pSigValue, BC_PRE_EC_EN, 1) || m_u32BattFull != 0) {
        return BEV_NONE;
    }
    const s64 s64P = EmBatt_TimeSetting(m_pSigValue, BC_SCHED_TEST_PERIOD, EM_BATT_UNIT_DAY, 90);
    const s64 s64E = EmBatt_TimeSetting(m_pSigValue, BC_EC_MAX_DUR, EM_BATT_UNIT_HOUR, 16);
    // Signed 64-bit values, because the charge duration may exceed the test period and an unsigned
    // difference would wrap to a huge number.
    const s64 s64Clock = m_u32TimeTestClock;
    // The window opens one charge duration before the test and is BH_WINDOW wide. With a period of
    // 1000 and a duration of 400, clock values 600 to 719 raise the event and 720 no longer does.
    if (s64Clock < s64P - s64E || s64Clock >= s64P - s64E + BH_WINDOW) {
        return BEV_NONE;
    }
    EM_BH_OK("TimeTestPreECHibToFC");
    return BEV_TIME_TEST_PRE_EC_HIB_TO_FC;
}

u16 CEMBattEvent::PlanTestPreECHibToFC()
{
    // Same conditions as the time-based case but for mode 1, with the date decided by
    // PlannedPreChargeDue.
    if (!EmBatt_Is(m_pSigValue, BC_AUTO_TEST_EN, 1) || !EmBatt_Is(m_pSigValue, BC_TIME_TEST_MODE, 1) ||
        !EmBatt_Is(m_pSigValue, BC_PRE_EC_EN, 1) || m_u32BattFull != 0 || !PlannedPreChargeDue()) {
        return BEV_NONE;
    }
    EM_BH_OK("PlanTestPreECHibToFC");
    return BEV_PLAN_TEST_PRE_EC_HIB_TO_FC;
}

/* A due automatic or short test ends hibernation; the test itself starts from float charge. */
u16 CEMBattEvent::TimeTestHibToFC()
{
    if (!AutoTestDue(EM_TIME_TEST_MODE_TIME)) {
        return BEV_NONE;
    }
    EM_BH_OK("TimeTestHibToFC");
    return BEV_TIME_TEST_HIB_TO_FC;
}

u16 CEMBattEvent::PlanTestHibToFC()
{
    if (!AutoTestDue(EM_TIME_TEST_MODE_PLAN)) {
        return BEV_NONE;
    }
    EM_BH_OK("PlanTestHibToFC");
    return BEV_PLAN_TEST_HIB_TO_FC;
}

u16 CEMBattEvent::ShortTestHibToFC()
{
    if (!ShortTestDue()) {
        return BEV_NONE;
    }
    EM_BH_OK("ShortTestHibToFC");
    return BEV_SHORT_TEST_HIB_TO_FC;
}

u16 CEMBattEvent::ShortTestCtlHibToFC()
{
    // The control stays at 1: neither this exit nor EnterFloat clears it, so the request still
    // stands once Float is reached.
    if (!EmBatt_Is(m_pSigValue, BC_SHORT_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    EM_BH_OK("ShortTestCtlHibToFC");
    return BEV_SHORT_TEST_CTL_HIB_TO_FC;
}

u16 CEMBattEvent::StdTestCtlHibToFC()
{
    // Tested before the request itself, so on a cold battery any value other than 0 is cleared and
    // no event is raised.
    if (IsBattTooCold()) {
        /* no test on a cold battery: the operator's request is withdrawn */
        if (!EmBatt_Is(m_pSigValue, BC_STD_TEST_CTL, 0)) {
            m_stLink.SetU32(BC_STD_TEST_CTL, 0);
        }
        return BEV_NONE;
    }
    if (!EmBatt_Is(m_pSigValue, BC_STD_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    EM_BH_OK("StdTestCtlHibToFC");
    return BEV_STD_TEST_CTL_HIB_TO_FC;
}

u16 CEMBattEvent::SimpleTestCtlHibToFC()
{
    // Like the short test, this request is not held back by temperature here.
    if (!EmBatt_Is(m_pSigValue, BC_SIMPLE_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    EM_BH_OK("SimpleTestCtlHibToFC");
    return BEV_SIMPLE_TEST_CTL_HIB_TO_FC;
}
