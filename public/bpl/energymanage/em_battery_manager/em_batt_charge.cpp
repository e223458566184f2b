/*
 * The float and boost charge checks of the event object: when the group
 * leaves float charge for a boost charge, when the boost charge ends, the
 * bookkeeping of an end, and the operator's charge control in manual mode.
 */
#include "em_batt_event.h"

#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

// Decides the moves between float and boost charge by comparing timers, settings and requests; a
// check answers with a BEV_ event, or BEV_NONE when it does not apply. A check that starts a boost
// stores the cause in m_u32BcReason, and the checks that end a boost read that cause to choose
// which limit applies. BoostEndBookkeeping uses the cause a last time, clears it, and updates the
// full mark and the timeout count, which influence later automatic starts. Durations come from the
// shared cells, with a default in the call for an invalid one.
#define EM_BCH_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_charge"
#define EM_BCH_OK(name) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BCH_SRC, __LINE__, "%s:OK", (name))

/* Width of the pre-charge windows, in seconds. */
#define EM_BCH_WINDOW 120u
// The count must exceed this number, so a string needs ten low passes in a row.
#define EM_BCH_CAP_PASSES 9u

// An invalid control mode equals neither 0 nor 1, so neither this list nor the manual one runs
// until the mode is readable.
bool CEMBattEvent::AutoFloatListRuns()
{
    return EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0) && MgrState() == BMS_FLOAT && m_u32TestMode == 0 &&
           !IsBattAbnormal() && !IsBattTooHot();
}

bool CEMBattEvent::ManualFloatListRuns()
{
    return EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) && MgrState() == BMS_FLOAT && !IsBcAlarm();
}

void CEMBattEvent::AfterFloatStart()
{
    u32 u32Mode = 0;
    // An unreadable mode keeps the earlier start mode, which CheckAutoToManu_BC and
    // CheckManuToAuto_BC later compare with the current mode.
    if (EmBatt_GetU32(m_pSigValue, BC_CTRL_MODE, &u32Mode) == 0) {
        m_u32BcStartMode = u32Mode;
    }
    // Dropping the mains record here keeps an old failure from raising IfACRecoverToBC later.
    m_u32MainsRestored = 0;
    m_u32MainsFailTime = 0;
}

// One present string below the need spoils the result, while absent strings are passed over. With
// a need of 1800 s, strings at 1800 and 2400 pass, but a string at 1799 fails.
bool CEMBattEvent::AllPresentLowLongEnough()
{
    const u32 u32Need = EmBatt_TimeSetting(m_pSigValue, BC_EC_FC_DUR, EM_BATT_UNIT_MIN, 30);
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        if (Present(i) && m_au32LowCurTime[i] < u32Need) {
            return false;
        }
    }
    return true;
}

// An end by low current or by the time limit marks the battery full. A scheduled end does not, and
// it clears the timeout count only if the current was also low for long enough. Other ends just
// clear the cause and the schedule timer.
void CEMBattEvent::BoostEndBookkeeping(u16 u16Event)
{
    if (u16Event == BEV_CURRENT_BC_TO_FC || u16Event == BEV_PROTECT_TIME_BC_TO_FC || u16Event == BEV_PERIOD_BC_TO_FC) {
        m_u32BcDone = 1;
    }
    if (u16Event == BEV_PROTECT_TIME_BC_TO_FC) {
        if (m_u32BcReason == BBC_AUTO && EmBatt_Is(m_pSigValue, BC_BC_TIMEOUT_ALM, 0)) {
            ++m_u32BcTimeoutCount;
        }
        m_u32BattFull = 1;
    } else if (u16Event == BEV_CURRENT_BC_TO_FC) {
        m_u32BcTimeoutCount = 0;
        m_stLink.SetU32(BC_BC_TIMEOUT_ALM, 0);
        m_u32BattFull = 1;
    } else if (u16Event == BEV_PERIOD_BC_TO_FC && AllPresentLowLongEnough()) {
        m_u32BcTimeoutCount = 0;
        m_stLink.SetU32(BC_BC_TIMEOUT_ALM, 0);
    }
    // The cause is cleared last because the timeout branch above still reads it. The schedule
    // timer restarts after any boost, so the interval in PeriodFCToBC runs from the latest one,
    // whatever started it.
    m_u32BcReason = BBC_NONE;
    m_u32SchedBcTime = 0;
}

/* ---- automatic float list ---- */

u16 CEMBattEvent::CurrentFCToBC()
{
    if (!EmBatt_Is(m_pSigValue, BC_AUTO_EC_EN, 1) || EmBatt_Is(m_pSigValue, BC_BC_TIMEOUT_ALM, 1)) {
        return BEV_NONE;
    }
    const u32 u32Need = EmBatt_TimeSetting(m_pSigValue, BC_FC_EC_DUR, EM_BATT_UNIT_MIN, 30);
    bool bHigh = false;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        bHigh = bHigh || (Present(i) && m_au32HighCurTime[i] >= u32Need);
    }
    // A battery marked full is held back until m_u32NonBcTime exceeds the hold-off: with 7 days,
    // 604800 s still blocks and 604801 s lets the boost start. Without the mark, one string with
    // high current is enough.
    const u32 u32HoldOff = EmBatt_TimeSetting(m_pSigValue, BC_FULL_HOLDOFF, EM_BATT_UNIT_DAY, 7);
    if (!bHigh || (m_u32BattFull != 0 && m_u32NonBcTime <= u32HoldOff)) {
        return BEV_NONE;
    }
    m_u32BcReason = BBC_AUTO;
    EM_BCH_OK("CurrentFCToBC");
    return BEV_CURRENT_FC_TO_BC;
}

u16 CEMBattEvent::CapacityFCToBC()
{
    u32 u32Enable = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_AUTO_EC_EN, &u32Enable) != 0) {
        return BEV_NONE;
    }
    float fPercent = 70.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_FC_EC_CAP_PCT, &fPercent) != 0) {
        fPercent = 70.0f;
    }
    bool bFound = false;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fRemain = 0.0f;
        if (Present(i) && EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fRemain) == 0) {
            m_au32CapCnt[i] = (fRemain <= fPercent) ? m_au32CapCnt[i] + 1 : 0;
        } else {
            m_au32CapCnt[i] = 0;
        }
        if (m_au32CapCnt[i] > EM_BCH_CAP_PASSES) {
            bFound = true;
            break;
        }
    }
    // The enable is tested after the counting, so the counts keep growing while the setting is 0,
    // and a low string can start a boost on the first pass after it becomes 1.
    if (u32Enable != 1 || !bFound) {
        return BEV_NONE;
    }
    m_u32BcReason = BBC_AUTO;
    for (u32 &u32Count : m_au32CapCnt) {
        u32Count = 0;
    }
    EM_BCH_OK("CapacityFCToBC");
    return BEV_CAPACITY_FC_TO_BC;
}

u16 CEMBattEvent::PeriodFCToBC()
{
    if (!EmBatt_Is(m_pSigValue, BC_SCHED_EC_EN, 1) ||
        m_u32SchedBcTime <= EmBatt_TimeSetting(m_pSigValue, BC_SCHED_EC_INTERVAL, EM_BATT_UNIT_DAY, 30)) {
        return BEV_NONE;
    }
    // This cause makes PeriodBCToFC, not the current or protection limit, end the boost.
    m_u32BcReason = BBC_SCHED;
    EM_BCH_OK("PeriodFCToBC");
    return BEV_PERIOD_FC_TO_BC;
}

// Judges a mains recovery once, after A0 has cleared. With a limit of 600 s, a failure of 601 s
// starts a boost and one of 600 s does not.
u16 CEMBattEvent::IfACRecoverToBC()
{
    if ((m_u16StatusA & BST_A0) != 0 || m_u32MainsRestored != 1) {
        return BEV_NONE;
    }
    u16 u16Event = BEV_NONE;
    if (EmBatt_Is(m_pSigValue, BC_MAINS_REC_EC_EN, 1) &&
        m_u32MainsFailTime > EmBatt_TimeSetting(m_pSigValue, BC_AC_FAIL_DUR, EM_BATT_UNIT_MIN, 10)) {
        m_u32BcReason = BBC_AUTO;
        EM_BCH_OK("IfACRecoverToBC");
        u16Event = BEV_AC_RECOVER_TO_BC;
    }
    // Both values are dropped even if no boost follows, so enabling the setting later cannot act
    // on this old failure.
    m_u32MainsRestored = 0;
    m_u32MainsFailTime = 0;
    return u16Event;
}

u16 CEMBattEvent::AutoTimeTestFCToBC()
{
    u32 u32Auto = 0, u32Pre = 0, u32Mode = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_AUTO_TEST_EN, &u32Auto) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_PRE_EC_EN, &u32Pre) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_TIME_TEST_MODE, &u32Mode) != 0) {
        return BEV_NONE;
    }
    if (u32Auto != 1 || u32Mode != 2 || u32Pre != 1 || m_u32BattFull != 0) {
        return BEV_NONE;
    }
    // Signed 64-bit values let the difference go negative when the charge lasts longer than the
    // test period, where unsigned ones would wrap. With 90 days and 16 h the start is 7776000 -
    // 57600 = 7718400, so clock values 7718401 to 7718519 raise the event.
    const s64 s64P = EmBatt_TimeSetting(m_pSigValue, BC_SCHED_TEST_PERIOD, EM_BATT_UNIT_DAY, 90);
    const s64 s64E = EmBatt_TimeSetting(m_pSigValue, BC_EC_MAX_DUR, EM_BATT_UNIT_HOUR, 16);
    const s64 s64Clock = m_u32TimeTestClock;
    if (s64Clock <= s64P - s64E || s64Clock >= s64P - s64E + EM_BCH_WINDOW) {
        return BEV_NONE;
    }
    m_u32BcReason = BBC_AUTO;
    EM_BCH_OK("AutoTimeTestFCToBC");
    return BEV_AUTO_TIME_TEST_FC_TO_BC;
}

// Moves the planned date into the current year, so a plan recurs yearly. A test on 1 January 10:00
// with a 16 h charge gives 31 December 18:00 of the year before, which is then moved to 31
// December of the current year.
bool CEMBattEvent::PreChargeDue(u32 u32Planned, u32 u32Now, u32 u32Ec) const
{
    SysTime stNow = {}, stPlan = {};
    QTA_SystimeSec2Time(u32Now, &stNow);
    QTA_SystimeSec2Time(u32Planned, &stPlan);
    stPlan.u16Year = stNow.u16Year;
    u32 u32High = 0, u32Sec = 0;
    // The second test also keeps the subtraction below from wrapping under zero.
    if (QTA_SystimeSecSince1970(&stPlan, &u32High, &u32Sec) != 0 || u32Sec < u32Ec) {
        return false;
    }
    u32 u32Moment = u32Sec - u32Ec;
    SysTime stMoment = {};
    QTA_SystimeSec2Time(u32Moment, &stMoment);
    if (stMoment.u16Year != stNow.u16Year) {
        /* the moment fell into the year before: its date in the current year */
        stMoment.u16Year = stNow.u16Year;
        if (QTA_SystimeSecSince1970(&stMoment, &u32High, &u32Moment) != 0) {
            return false;
        }
    }
    // The sum is widened to 64 bits so that it cannot wrap near the top of the 32-bit range.
    return u32Now > u32Moment && static_cast<u64>(u32Now) < static_cast<u64>(u32Moment) + EM_BCH_WINDOW;
}

bool CEMBattEvent::PlannedPreChargeDue() const
{
    u32 u32Tests = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_ANNUAL_TESTS, &u32Tests) != 0) {
        u32Tests = 0;
    }
    SysTime stNow = {};
    EmPublic_GetLocalTime(&stNow);
    u32 u32High = 0, u32Now = 0;
    if (QTA_SystimeSecSince1970(&stNow, &u32High, &u32Now) != 0) {
        return false;
    }
    const u32 u32Ec = EmBatt_TimeSetting(m_pSigValue, BC_EC_MAX_DUR, EM_BATT_UNIT_HOUR, 16);
    // The block has six planned-time cells, so a larger configured count must not run on into the
    // cells behind them.
    for (u32 i = 0; i < u32Tests && i < 6; ++i) {
        u32 u32Planned = 0;
        if (EmBatt_GetU32(m_pSigValue, static_cast<u16>(BC_PLANNED_TEST1 + i), &u32Planned) == 0 &&
            PreChargeDue(u32Planned, u32Now, u32Ec)) {
            return true;
        }
    }
    return false;
}

u16 CEMBattEvent::AutoPlanTestFCToBC()
{
    u32 u32Auto = 0, u32Pre = 0, u32Mode = 0, u32Tests = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_AUTO_TEST_EN, &u32Auto) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_TIME_TEST_MODE, &u32Mode) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_PRE_EC_EN, &u32Pre) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_ANNUAL_TESTS, &u32Tests) != 0) {
        return BEV_NONE;
    }
    if (u32Auto != 1 || u32Mode != 1 || u32Pre != 1 || m_u32BattFull != 0) {
        return BEV_NONE;
    }
    if (!PlannedPreChargeDue()) {
        return BEV_NONE;
    }
    m_u32BcReason = BBC_AUTO;
    EM_BCH_OK("AutoPlanTestFCToBC");
    return BEV_AUTO_PLAN_TEST_FC_TO_BC;
}

/* ---- automatic boost list ---- */

u16 CEMBattEvent::ALarmBCToFC()
{
    // The same condition keeps AutoFloatListRuns false, so the automatic list does not restart the
    // boost while the abnormality lasts.
    if (!IsBattAbnormal()) {
        return BEV_NONE;
    }
    EM_BCH_OK("ALarmBCToFC");
    return BEV_ALARM_BC_TO_FC;
}

u16 CEMBattEvent::CurrentBCToFC()
{
    // Low current ends automatic boosts only; a scheduled one runs its set duration and a manual
    // one ends by other checks.
    if (m_u32BcReason != BBC_AUTO || !AllPresentLowLongEnough()) {
        return BEV_NONE;
    }
    EM_BCH_OK("CurrentBCToFC");
    return BEV_CURRENT_BC_TO_FC;
}

u16 CEMBattEvent::PortectTimeBCToFC()
{
    if (m_u32BcReason == BBC_SCHED ||
        m_u32BcTime <= EmBatt_TimeSetting(m_pSigValue, BC_EC_MAX_DUR, EM_BATT_UNIT_HOUR, 16)) {
        return BEV_NONE;
    }
    EM_BCH_OK("PortectTimeBCToFC");
    return BEV_PROTECT_TIME_BC_TO_FC;
}

u16 CEMBattEvent::PeriodBCToFC()
{
    if (m_u32BcReason != BBC_SCHED ||
        m_u32BcTime <= EmBatt_TimeSetting(m_pSigValue, BC_SCHED_EC_DUR, EM_BATT_UNIT_HOUR, 9)) {
        return BEV_NONE;
    }
    EM_BCH_OK("PeriodBCToFC");
    return BEV_PERIOD_BC_TO_FC;
}

u16 CEMBattEvent::HighTempBCToFC()
{
    // The limit cell is not subscribed, so the 5-minute default applies.
    if (m_u32BcHotTime <= EmBatt_TimeSetting(m_pSigValue, BC_BC_HOT_LIMIT, EM_BATT_UNIT_MIN, 5)) {
        return BEV_NONE;
    }
    EM_BCH_OK("HighTempBCToFC");
    return BEV_HIGH_TEMP_BC_TO_FC;
}

u16 CEMBattEvent::StartAutoManuTestBCToFC()
{
    // The control is only read, so the test request outlives the end of the boost.
    if (!EmBatt_Is(m_pSigValue, BC_STD_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    EM_BCH_OK("StartAutoManuTestBCToFC");
    return BEV_START_TEST_BC_TO_FC;
}

u16 CEMBattEvent::StartAutoManuShortTestBCToFC()
{
    if (!EmBatt_Is(m_pSigValue, BC_SHORT_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    EM_BCH_OK("StartAutoManuShortTestBCToFC");
    return BEV_START_TEST_BC_TO_FC;
}

u16 CEMBattEvent::StartAutoManuSimpleTestBCToFC()
{
    if (!EmBatt_Is(m_pSigValue, BC_SIMPLE_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    EM_BCH_OK("StartAutoManuSimpleTestBCToFC");
    return BEV_START_TEST_BC_TO_FC;
}

/* ---- manual control ---- */

u16 CEMBattEvent::ManuCtlFCToBC()
{
    if (m_i8ChargeCtlReq != 2) {
        return BEV_NONE;
    }
    // The request is used up here, so one operator command causes one change. A value of 1 is left
    // for ManuCtlBCToFC.
    m_i8ChargeCtlReq = 0;
    m_u32BcReason = BBC_MANUAL;
    EM_BCH_OK("ManuCtlFCToBC");
    return BEV_MANU_CTL_FC_TO_BC;
}

u16 CEMBattEvent::ManuCtlBCToFC()
{
    if (m_i8ChargeCtlReq != 1) {
        return BEV_NONE;
    }
    m_i8ChargeCtlReq = 0;
    EM_BCH_OK("ManuCtlBCToFC");
    return BEV_MANU_CTL_BC_TO_FC;
}

u16 CEMBattEvent::ManuCtlAlarmBCToFC()
{
    if (!IsBcAlarm()) {
        return BEV_NONE;
    }
    EM_BCH_OK("ManuCtlAlarmBCToFC");
    return BEV_ALARM_BC_TO_FC;
}

u16 CEMBattEvent::ManuCtlTestToBC()
{
    if (!EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) || MgrState() != BMS_TEST || IsBcAlarm() || m_i8ChargeCtlReq != 2) {
        return BEV_NONE;
    }
    m_u32StopReason = 7;
    m_u32TestMode = 0;
    const u16 au16Controls[] = {BC_SHORT_TEST_CTL, BC_SIMPLE_TEST_CTL, BC_STD_TEST_CTL};
    for (u16 u16Index : au16Controls) {
        // The cell is written along with the signal; if it still read 1, the test-start checks
        // would end the new boost again.
        if (EmBatt_Is(m_pSigValue, u16Index, 1)) {
            m_stLink.WriteSetU32(u16Index, 0);
        }
    }
    m_stLink.SetU32(BC_TEST_ABORT_ALM, 1);
    m_i8ChargeCtlReq = 0;
    m_u32BcReason = BBC_MANUAL;
    return BEV_MANU_CTL_FC_TO_BC;
}

// Changes who owns a running boost without ending it. As a manual boost it no longer ends on low
// current, and the updated start mode makes the change happen once per switch.
u16 CEMBattEvent::CheckAutoToManu_BC()
{
    if (MgrState() == BMS_BOOST && EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) && m_u32BcStartMode == 0) {
        m_u32BcReason = BBC_MANUAL;
        m_u32BcStartMode = 1;
        EM_BCH_OK("CheckAutoToManu_BC");
    }
    return BEV_NONE;
}

// The boost comes back as automatic even if it began as scheduled, so low current or the maximum
// duration ends it from then on.
u16 CEMBattEvent::CheckManuToAuto_BC()
{
    if (MgrState() == BMS_BOOST && EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0) && m_u32BcStartMode == 1) {
        m_u32BcReason = BBC_AUTO;
        m_u32BcStartMode = 0;
        EM_BCH_OK("CheckManuToAuto_BC");
    }
    return BEV_NONE;
}
