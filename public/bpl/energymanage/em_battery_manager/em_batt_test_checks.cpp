/*
 * The battery test checks of the event object: the clocks and end-voltage
 * flags of the tests, the starts by the operator's controls, the schedules
 * and the short-test period, the mains-failure test, the stops with their
 * reasons, the repair of a test mode that does not match the state, and the
 * capacity correction after a checked test down to its end voltage.
 */
#include <math.h>

#include "em_batt_event.h"
#include "em_batt_test_cells.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

// Each pass of UpdateTestInputs brings the clocks, the end-voltage flags and the mains-failure
// test up to date, and the start and stop lists then judge by those values. A start check sets
// m_u32TestMode and returns an event. A stop check records m_u32StopReason, puts the mode back to
// BTM_NONE and returns the end event. The mains-failure test is the exception: it starts and stops
// inside the update, while the manager stays in BMS_FLOAT, and raises no event. The manager state
// must have left BMS_FLOAT by the update after any other start, or TestModeConsistency drops the
// test.
#define EM_BTC_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_test_checks"
// The plain OK notes of starts and stops go out at error level too, so an error line from here
// does not by itself mean a failure.
#define EM_BTC_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BTC_SRC, __LINE__, __VA_ARGS__)
#define EM_BTC_OK(name) EM_BTC_LOG("%s:OK", (name))

/* Test modes. */
#define BTM_NONE    0u
// The mode values also serve as bit numbers in the masks given to UpdateEndVoltFlag, so a new mode
// has to stay below 32.
#define BTM_PLANNED 1u
#define BTM_TIME    2u
#define BTM_STD     3u
#define BTM_SHORT   4u
#define BTM_MAINS   5u
#define BTM_SIMPLE  6u

/* Stop reasons. */
#define BTS_ABNORMAL  1u
#define BTS_COLD      2u
#define BTS_END_VOLT  3u
#define BTS_END_TIME  5u
#define BTS_END_CAP   6u
#define BTS_OPERATOR  7u
#define BTS_MAINS_BACK 8u

/* Eleven passes of 2 s in a row. */
#define EM_BTC_END_VOLT_COUNT 22u
#define EM_BTC_EDGE_FALL 1

/* ---- capacity fraction table: rows by end voltage, columns by discharge rate ---- */

static const float kTableVolt[5] = {46.0f, 46.5f, 47.0f, 47.5f, 48.0f};
// Rates are multiples of the rated capacity: for 100 Ah the columns stand at 5 A to 30 A. They
// must stay in rising order, because the search takes the first column at or above the current.
static const float kTableRate[11] = {0.05f, 0.08f, 0.1f, 0.125f, 0.15f, 0.175f, 0.2f, 0.225f, 0.25f, 0.275f, 0.3f};
// The fractions do not fall steadily along a row: at 46.0 V the second column holds 0.862, more
// than the 0.800 beside it on either side. CapacityFraction caps its result at 0.8, so such a peak
// does not come through in full.
static const float kTableFraction[5][11] = {
    {0.800f, 0.862f, 0.800f, 0.784f, 0.758f, 0.744f, 0.748f, 0.754f, 0.735f, 0.721f, 0.714f},
    {0.725f, 0.794f, 0.760f, 0.736f, 0.705f, 0.683f, 0.710f, 0.711f, 0.690f, 0.652f, 0.639f},
    {0.640f, 0.711f, 0.700f, 0.678f, 0.653f, 0.616f, 0.636f, 0.628f, 0.645f, 0.605f, 0.588f},
    {0.550f, 0.625f, 0.640f, 0.606f, 0.575f, 0.543f, 0.562f, 0.585f, 0.575f, 0.558f, 0.510f},
    {0.450f, 0.528f, 0.570f, 0.546f, 0.522f, 0.460f, 0.486f, 0.524f, 0.505f, 0.465f, 0.435f},
};

// A NaN fails both comparisons and is returned unchanged, so the clamp does not filter one out.
static float EmBtcClamp(float fValue, float fLow, float fHigh)
{
    return (fValue < fLow) ? fLow : ((fValue > fHigh) ? fHigh : fValue);
}

static float EmBtcLerp(float fX0, float fY0, float fX1, float fY1, float fX)
{
    // Two points that coincide would divide by zero. This happens with a rated capacity of 0,
    // where all the current points collapse to 0; the first value is then taken.
    if (fabsf(fX1 - fX0) < 1e-9f) {
        return fY0;
    }
    return fY0 + (fY1 - fY0) * (fX - fX0) / (fX1 - fX0);
}

// Interpolates the table twice, first along the current in the two rows around the voltage, then
// between those rows. With 100 Ah, 11.25 A and 46.75 V, the 46.5 V row gives 0.748 (midway between
// 0.760 and 0.736), the 47.0 V row gives 0.689, and the result is 0.7185.
float CEMBattEvent::CapacityFraction(float fRated, float fCurrent, float fVolt)
{
    float afPoint[11];
    for (u32 k = 0; k < 11; ++k) {
        afPoint[k] = kTableRate[k] * fRated;
    }
    // Values outside the table are moved to its edge, so nothing is extrapolated.
    const float fV = EmBtcClamp(fVolt, kTableVolt[0], kTableVolt[4]);
    // The sign is dropped, so charge and discharge conventions give the same fraction.
    const float fI = EmBtcClamp(fabsf(fCurrent), afPoint[0], afPoint[10]);
    // This value stands when no row or column matches.
    float fFraction = 0.8f;
    for (u32 j = 1; j < 5; ++j) {
        // The nearness test lets an input clamped to the last row or column match it: 48.0 is not
        // greater than 48.0.
        if (!(kTableVolt[j] > fV || EmBatt_Near(kTableVolt[j], fV))) {
            continue;
        }
        for (u32 k = 1; k < 11; ++k) {
            if (!(afPoint[k] > fI || EmBatt_Near(afPoint[k], fI))) {
                continue;
            }
            const float fLow = EmBtcLerp(afPoint[k - 1], kTableFraction[j - 1][k - 1], afPoint[k],
                                         kTableFraction[j - 1][k], fI);
            const float fHigh =
                EmBtcLerp(afPoint[k - 1], kTableFraction[j][k - 1], afPoint[k], kTableFraction[j][k], fI);
            fFraction = EmBtcLerp(kTableVolt[j - 1], fLow, kTableVolt[j], fHigh, fV);
            break;
        }
        break;
    }
    // The bounds are the smallest table entry and the cap of 0.8. The lower one also keeps the
    // divisor in CorrectStringCapacity away from zero.
    return EmBtcClamp(fFraction, 0.435f, 0.8f);
}

// Estimates the full capacity from the Ah taken out and the fraction that the table expects at
// this current and end voltage. With a rated 100 Ah, 57.48 Ah drawn at 11.25 A down to 46.75 V
// gives 57.48 / 0.7185 = 80 Ah.
void CEMBattEvent::CorrectStringCapacity(u32 u32String, float fAh, float fCurrent, float fVolt)
{
    float fRated = 0.0f;
    // The string number is checked first, so a bad one is not used to form a cell index. An
    // unreadable rated capacity also leaves everything as it was.
    if (u32String >= EM_BATT_STRINGS ||
        EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_STRING_CAP1 + u32String), &fRated) != 0) {
        return;
    }
    float fCorrected = fabsf(fAh) / CapacityFraction(fRated, fCurrent, fVolt);
    // A correction can lower the capacity but not raise it above the rated one.
    if (fCorrected > fRated) {
        fCorrected = fRated;
    }
    const u8 u8Bit = static_cast<u8>(1u << u32String);
    // The first correction of a string starts from its rated capacity. The mask bit marks that
    // m_afFixedCap holds a value, so later calls compare with the last correction instead.
    if ((m_u8FixedCapMask & u8Bit) == 0) {
        m_afFixedCap[u32String] = fRated;
        m_u8FixedCapMask = static_cast<u8>(m_u8FixedCapMask | u8Bit);
    }
    // The cell is written only for a real change; a first result equal to the rated capacity
    // therefore writes nothing.
    if (fabsf(fCorrected - m_afFixedCap[u32String]) > 0.001f) {
        m_afFixedCap[u32String] = fCorrected;
        EM_BTC_LOG("C>SRC:%.02f", static_cast<double>(fCorrected));
        m_stLink.SetF32(static_cast<u16>(BC_FIXED_CAP1 + u32String), fCorrected);
    }
}

/* ---- shared pieces ---- */

void CEMBattEvent::ClearTestCtl(u16 u16Index)
{
    // The write happens only while the control reads 1, so calling this on every pass does not
    // repeat it.
    if (EmBatt_Is(m_pSigValue, u16Index, 1)) {
        m_stLink.WriteSetU32(u16Index, 0);
    }
}

void CEMBattEvent::ClearAllTestCtls()
{
    ClearTestCtl(BC_STD_TEST_CTL);
    ClearTestCtl(BC_SHORT_TEST_CTL);
    ClearTestCtl(BC_SIMPLE_TEST_CTL);
}

void CEMBattEvent::RestoreAutoControl()
{
    // RunAutoTestStartList needs mode 0, so scheduled tests stay blocked until a manual mode is
    // taken back here or elsewhere.
    if (EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1)) {
        m_stLink.WriteSetU32(BC_CTRL_MODE, 0);
    }
}

void CEMBattEvent::CheckedTestRule()
{
    // The flag is only set here, not cleared. The standard, timed and planned starts call this;
    // the short and simple ones do not.
    if (m_u32BattFull == 1) {
        m_u32CheckedTest = 1;
    }
}

// One present string at or below the limit is enough. A string whose capacity cannot be read is
// passed over, and an unreadable limit counts as not reached.
bool CEMBattEvent::EndCapacityReached() const
{
    float fEnd = 0.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_TEST_END_CAP, &fEnd) != 0) {
        return false;
    }
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fRemain = 0.0f;
        if (Present(i) && EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fRemain) == 0 &&
            fRemain <= fEnd) {
            return true;
        }
    }
    return false;
}

// Both waits must be over: the one since the mains failure and the one since the boost charge. The
// timed and planned tests ask this last, once their moment has come.
bool CEMBattEvent::StartReady() const
{
    const u32 u32MainsDelay = EmBatt_TimeSetting(m_pSigValue, BC_AC_REC_TEST_DELAY, EM_BATT_UNIT_DAY, 0);
    const u32 u32BcDelay = EmBatt_TimeSetting(m_pSigValue, BC_BC_FINISH_TEST_DELAY, EM_BATT_UNIT_MIN, 0);
    return m_u32SinceMainsFailTime >= u32MainsDelay && m_u32SinceBcTime >= u32BcDelay;
}

bool CEMBattEvent::TimeTestDue(const SysTime &stNow) const
{
    u32 u32Period = 0, u32Start = 0;
    // The two reads make sure the settings are valid; the period itself is compared through
    // EmBatt_TimeSetting below.
    if (EmBatt_GetU32(m_pSigValue, BC_SCHED_TEST_PERIOD, &u32Period) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_SCHED_TEST_START, &u32Start) != 0) {
        return false;
    }
    if (m_u32TimeTestClock <= EmBatt_TimeSetting(m_pSigValue, BC_SCHED_TEST_PERIOD, EM_BATT_UNIT_DAY, 0)) {
        return false;
    }
    SysTime stStart = {};
    QTA_SystimeSec2Time(u32Start, &stStart);
    // Passing the period is not enough, the clock time must match as well. If the period runs out
    // at 14:20 and the start is set to 02:00, the test waits for 02:00. When StartReady refuses
    // during that minute, the clock stays past the period and the next day's 02:00 gets another
    // chance.
    return stNow.u8Hour == stStart.u8Hour && stNow.u8Minute == stStart.u8Minute && StartReady();
}

bool CEMBattEvent::PlannedTestDue(const SysTime &stNow) const
{
    u32 u32Tests = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_ANNUAL_TESTS, &u32Tests) != 0) {
        u32Tests = 0;
    }
    // A plan is considered only in seconds 56 to 59 of its minute.
    if (stNow.u8Second <= 55) {
        return false;
    }
    for (u32 i = 0; i < u32Tests && i < 6; ++i) {
        u32 u32Planned = 0;
        if (EmBatt_GetU32(m_pSigValue, static_cast<u16>(BC_PLANNED_TEST1 + i), &u32Planned) != 0) {
            continue;
        }
        SysTime stPlan = {};
        QTA_SystimeSec2Time(u32Planned, &stPlan);
        // The year is not compared, so a planned date comes due again each year.
        if (stPlan.u8Month == stNow.u8Month && stPlan.u8Day == stNow.u8Day && stPlan.u8Hour == stNow.u8Hour &&
            stPlan.u8Minute == stNow.u8Minute) {
            return StartReady();
        }
    }
    return false;
}

/* ---- input update ---- */

void CEMBattEvent::UpdateEndVoltFlag(u32 u32Modes, u16 u16EndVolt, u32 *pu32Count, u32 *pu32Flag)
{
    float fEnd = 0.0f, fBus = 0.0f;
    // The mode is checked against 32 before the shift, which would be undefined beyond the width
    // of the type. For the standard group the mask is 2 + 4 + 8 = 14, so modes 1 to 3 match and
    // mode 4 does not. A bus voltage equal to the end voltage already counts.
    const bool bHit = MgrState() == BMS_TEST && m_u32TestMode < 32 && ((u32Modes >> m_u32TestMode) & 1u) != 0 &&
                      EmBatt_GetF32(m_pSigValue, u16EndVolt, &fEnd) == 0 &&
                      EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0 && fEnd >= fBus;
    // A single miss clears both count and flag, so the voltage must stay low on consecutive
    // passes. An unreadable cell or a change of state or mode is a miss too.
    if (!bHit) {
        *pu32Count = 0;
        *pu32Flag = 0;
        return;
    }
    *pu32Count = Saturate(*pu32Count);
    if (*pu32Count >= EM_BTC_END_VOLT_COUNT) {
        *pu32Flag = 1;
    }
}

void CEMBattEvent::MainsFailureTestStep()
{
    // The return of the mains is latched for as long as this test runs, so a brief return still
    // ends it. Any other mode clears the latch.
    if (m_u32TestMode != BTM_MAINS) {
        m_u32MainsRestoredInTest = 0;
    } else if (m_u32MainsRestored == 1) {
        m_u32MainsRestoredInTest = 1;
    }
    u32 u32Enable = 0, u32Interval = 0, u32Rects = 0;
    // The interval and rectifier count are read here only to require that both cells are valid.
    // The time since the last test must exceed the interval, and that clock stands at 0 during a
    // test.
    if (EmBatt_GetU32(m_pSigValue, BC_AC_FAIL_TEST_EN, &u32Enable) == 0 && u32Enable != 0 &&
        MgrState() == BMS_FLOAT && (m_u16StatusA & BST_A0) != 0 && m_u32TestMode != BTM_MAINS &&
        EmBatt_GetU32(m_pSigValue, BC_AC_TEST_INTERVAL, &u32Interval) == 0 &&
        EmBatt_GetU32(m_pSigValue, BC_RECT_COUNT, &u32Rects) == 0 &&
        m_u32SinceTestTime > EmBatt_TimeSetting(m_pSigValue, BC_AC_TEST_INTERVAL, EM_BATT_UNIT_DAY, 0)) {
        m_u32TestMode = BTM_MAINS;
        m_clTestLog.StartTestLog();
        // The end conditions are first looked at on the next pass.
        return;
    }
    if (m_u32TestMode != BTM_MAINS) {
        return;
    }
    float fEnd = 0.0f, fBus = 0.0f, fEndCap = 0.0f;
    u32 u32Reason = 0;
    // The first matching reason wins: mains back, then end voltage, end capacity and end time.
    if (m_u32MainsRestoredInTest == 1) {
        u32Reason = BTS_MAINS_BACK;
    } else if (EmBatt_GetF32(m_pSigValue, BC_TEST_END_VOLT, &fEnd) == 0 &&
               EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0 && fEnd > fBus) {
        u32Reason = BTS_END_VOLT;
    } else if (EmBatt_GetF32(m_pSigValue, BC_TEST_END_CAP, &fEndCap) == 0) {
        u32 u32Slots = 1;
        if (EmBatt_GetU32(m_pSigValue, BC_STRING_SLOTS, &u32Slots) != 0) {
            u32Slots = 1;
        }
        // The slot count is limited to EM_BATT_STRINGS so that the search stays within the string
        // cells; an unreadable count was taken as 1 above.
        float fLowest = 0.0f;
        if (GetStringExtreme(0, BC_REMAIN_CAP1, (u32Slots > EM_BATT_STRINGS) ? EM_BATT_STRINGS : u32Slots,
                             &fLowest) == 0 &&
            fEndCap > fLowest) {
            u32Reason = BTS_END_CAP;
        }
    }
    /* the end time is a duration in minutes like the other tests' end times */
    u32 u32EndTime = 0;
    // The clock must also pass 5 counts, so a very short end time does not stop the test at once.
    if (u32Reason == 0 && m_u32MainsTestTime > 5 && EmBatt_GetU32(m_pSigValue, BC_TEST_END_TIME, &u32EndTime) == 0 &&
        m_u32MainsTestTime > EmBatt_TimeSetting(m_pSigValue, BC_TEST_END_TIME, EM_BATT_UNIT_MIN, 0)) {
        u32Reason = BTS_END_TIME;
    }
    if (u32Reason == 0) {
        return;
    }
    m_u32StopReason = u32Reason;
    m_u32TestMode = BTM_NONE;
    m_clTestLog.FinishTestLog();
}

// The mains-failure test belongs to BMS_FLOAT and every other test outside it. On a mismatch the
// mode is dropped and the operator controls are cleared, as a control left at 1 would start the
// test again from the next float start list.
void CEMBattEvent::TestModeConsistency()
{
    const u32 u32State = MgrState();
    if (m_u32TestMode == BTM_MAINS && u32State != BMS_FLOAT) {
        EM_BTC_LOG("ERROR: m_u32TestMode=%d u32BattState=%d!", static_cast<int>(m_u32TestMode),
                   static_cast<int>(u32State));
        m_u32TestMode = BTM_NONE;
        ClearAllTestCtls();
    }
    if (m_u32TestMode != BTM_NONE && m_u32TestMode != BTM_MAINS && u32State == BMS_FLOAT) {
        EM_BTC_LOG("ERROR: m_u32TestMode=%d u32BattState=%d!", static_cast<int>(m_u32TestMode),
                   static_cast<int>(u32State));
        m_u32TestMode = BTM_NONE;
        ClearAllTestCtls();
    }
}

void CEMBattEvent::UpdateTestInputs(bool bAutomatic)
{
    if (m_pSigValue == nullptr) {
        return;
    }
    const u32 u32State = MgrState();
    // The clock of the timed test runs only while the schedule mode reads 2, and starts over with
    // each timed test.
    m_u32TimeTestClock =
        (!EmBatt_Is(m_pSigValue, BC_TIME_TEST_MODE, 2) || m_u32TestMode == BTM_TIME) ? 0 : Saturate(m_u32TimeTestClock);
    /* an invalid enable counts as enabled */
    m_u32ShortTestClock = (EmBatt_Is(m_pSigValue, BC_SHORT_TEST_EN, 0) || m_u32TestMode == BTM_SHORT)
                              ? 0
                              : Saturate(m_u32ShortTestClock);
    // The time is 0 outside BMS_TEST, so the end times count from the entry into that state rather
    // than from the start check.
    m_u32TestTime = (u32State == BMS_TEST) ? Saturate(m_u32TestTime) : 0;
    m_u32MainsTestTime = (u32State == BMS_FLOAT && m_u32TestMode == BTM_MAINS) ? Saturate(m_u32MainsTestTime) : 0;
    m_u32SinceTestTime =
        (u32State == BMS_TEST || m_u32TestMode == BTM_MAINS) ? 0 : Saturate(m_u32SinceTestTime);
    // Without bAutomatic these two clocks hold their values instead of being reset.
    if (bAutomatic) {
        m_u32SinceMainsFailTime =
            ((m_u16StatusA & BST_A0) != 0 || m_u32CheckedTest == 1) ? 0 : Saturate(m_u32SinceMainsFailTime);
        // The count is updated before m_u32BcDone is cleared below, so a new boost or a checked
        // test brings it to 0 on the next automatic pass.
        m_u32SinceBcTime = (m_u32BcDone == 1) ? Saturate(m_u32SinceBcTime) : 0;
        if (u32State == BMS_BOOST || m_u32CheckedTest == 1) {
            m_u32BcDone = 0;
        }
    }
    const u32 u32StdModes = (1u << BTM_PLANNED) | (1u << BTM_TIME) | (1u << BTM_STD);
    UpdateEndVoltFlag(u32StdModes, BC_TEST_END_VOLT, &m_u32StdEndVoltCnt, &m_u32StdEndVoltHit);
    UpdateEndVoltFlag(1u << BTM_SHORT, BC_SHORT_END_VOLT, &m_u32ShortEndVoltCnt, &m_u32ShortEndVoltHit);
    UpdateEndVoltFlag(1u << BTM_SIMPLE, BC_SIMPLE_END_VOLT, &m_u32SimpleEndVoltCnt, &m_u32SimpleEndVoltHit);
    // This follows the clocks because it judges the time since the last test and the running time
    // of the mains test as just updated.
    MainsFailureTestStep();
    m_clTestLog.AccumulateTestLog();
    // The repair comes last, so it also sees a mode that the mains step has just changed.
    TestModeConsistency();
}

/* ---- start checks ---- */

u16 CEMBattEvent::StdTestCtlToTest()
{
    // A cold battery cancels the request rather than delaying it; the operator has to set the
    // control again.
    if (IsBattTooCold()) {
        ClearTestCtl(BC_STD_TEST_CTL);
        return BEV_NONE;
    }
    if (!EmBatt_Is(m_pSigValue, BC_STD_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    m_u32TestMode = BTM_STD;
    CheckedTestRule();
    EM_BTC_OK("StdTestCtlToTest");
    return BEV_STD_TEST_CTL_TO_TEST;
}

u16 CEMBattEvent::ShortTestCtlToTest()
{
    if (!EmBatt_Is(m_pSigValue, BC_SHORT_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    m_u32TestMode = BTM_SHORT;
    EM_BTC_OK("ShortTestCtlToTest");
    return BEV_SHORT_TEST_CTL_TO_TEST;
}

u16 CEMBattEvent::SimpleTestCtlToTest()
{
    if (!EmBatt_Is(m_pSigValue, BC_SIMPLE_TEST_CTL, 1)) {
        return BEV_NONE;
    }
    m_u32TestMode = BTM_SIMPLE;
    EM_BTC_OK("SimpleTestCtlToTest");
    return BEV_SIMPLE_TEST_CTL_TO_TEST;
}

bool CEMBattEvent::AutoTestDue(u32 u32Mode) const
{
    // The automatic tests need their enable to read exactly 1, a battery that is warm enough and
    // the schedule mode that the caller asks about.
    if (!EmBatt_Is(m_pSigValue, BC_AUTO_TEST_EN, 1) || IsBattTooCold() ||
        !EmBatt_Is(m_pSigValue, BC_TIME_TEST_MODE, u32Mode)) {
        return false;
    }
    SysTime stNow = {};
    EmPublic_GetLocalTime(&stNow);
    return (u32Mode == EM_TIME_TEST_MODE_TIME) ? TimeTestDue(stNow) : PlannedTestDue(stNow);
}

// An unreadable enable lets the clock run on, but a test starts only once the enable reads 1 and
// the clock is past the period.
bool CEMBattEvent::ShortTestDue() const
{
    u32 u32Period = 0;
    return EmBatt_Is(m_pSigValue, BC_SHORT_TEST_EN, 1) &&
           EmBatt_GetU32(m_pSigValue, BC_SHORT_TEST_PERIOD, &u32Period) == 0 &&
           m_u32ShortTestClock > EmBatt_TimeSetting(m_pSigValue, BC_SHORT_TEST_PERIOD, EM_BATT_UNIT_DAY, 0);
}

u16 CEMBattEvent::TimeTestFCToTest()
{
    // StdTestEnd stops a test on the same capacity condition, so one started now would end again
    // straight away.
    if (EndCapacityReached() || !AutoTestDue(EM_TIME_TEST_MODE_TIME)) {
        return BEV_NONE;
    }
    m_u32TestMode = BTM_TIME;
    CheckedTestRule();
    EM_BTC_OK("TimeTestFCToTest");
    return BEV_TIME_TEST_FC_TO_TEST;
}

u16 CEMBattEvent::PlanTestFCToTest()
{
    if (EndCapacityReached() || !AutoTestDue(EM_TIME_TEST_MODE_PLAN)) {
        return BEV_NONE;
    }
    m_u32TestMode = BTM_PLANNED;
    CheckedTestRule();
    EM_BTC_OK("PlanTestFCToTest");
    return BEV_PLAN_TEST_FC_TO_TEST;
}

u16 CEMBattEvent::ShortTestFCToTest()
{
    // This start asks neither for the automatic test enable nor for a minimum temperature or
    // remaining capacity.
    if (!ShortTestDue()) {
        return BEV_NONE;
    }
    m_u32TestMode = BTM_SHORT;
    EM_BTC_OK("ShortTestFCToTest");
    return BEV_SHORT_TEST_FC_TO_TEST;
}

u16 CEMBattEvent::RunFloatTestStartList()
{
    if (MgrState() != BMS_FLOAT || m_u32TestMode != BTM_NONE) {
        return BEV_NONE;
    }
    // An abnormal battery cancels the waiting requests, so none of them starts a test later when
    // the battery recovers.
    if (IsBattAbnormal()) {
        ClearAllTestCtls();
        return BEV_NONE;
    }
    static const Check kList[] = {&CEMBattEvent::StdTestCtlToTest, &CEMBattEvent::ShortTestCtlToTest,
                                  &CEMBattEvent::SimpleTestCtlToTest};
    return RunList({kList, 3, false});
}

u16 CEMBattEvent::RunAutoTestStartList()
{
    // Scheduled starts need control mode 0, whereas the operator's controls in the list above work
    // in either mode.
    if (MgrState() != BMS_FLOAT || m_u32TestMode != BTM_NONE || !EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0)) {
        return BEV_NONE;
    }
    if (IsBattAbnormal()) {
        ClearAllTestCtls();
        return BEV_NONE;
    }
    static const Check kList[] = {&CEMBattEvent::TimeTestFCToTest, &CEMBattEvent::PlanTestFCToTest,
                                  &CEMBattEvent::ShortTestFCToTest};
    return RunList({kList, 3, false});
}

// Lets the operator go from a manual boost charge straight into a test. Standard comes before
// simple, and simple before short; the first event found ends the search.
u16 CEMBattEvent::RunManualBoostTestStartList()
{
    if (!EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) || MgrState() != BMS_BOOST) {
        return BEV_NONE;
    }
    const bool bAbnormal = IsBattAbnormal();
    u16 u16Event = BEV_NONE;
    // Cold cancels only the standard request, while an abnormal battery cancels all three, one in
    // each step below.
    if (bAbnormal || IsBattTooCold()) {
        ClearTestCtl(BC_STD_TEST_CTL);
    } else if (EmBatt_Is(m_pSigValue, BC_STD_TEST_CTL, 1)) {
        m_u32TestMode = BTM_STD;
        CheckedTestRule();
        if (m_u32CheckedTest == 1) {
            EM_BTC_LOG("batt checked test");
        }
        EM_BTC_OK("StdTestCtlToTest");
        u16Event = BEV_STD_TEST_CTL_TO_TEST;
    }
    if (u16Event == BEV_NONE) {
        if (bAbnormal) {
            ClearTestCtl(BC_SIMPLE_TEST_CTL);
        } else {
            u16Event = SimpleTestCtlToTest();
        }
    }
    if (u16Event == BEV_NONE) {
        if (bAbnormal) {
            ClearTestCtl(BC_SHORT_TEST_CTL);
        } else {
            u16Event = ShortTestCtlToTest();
        }
    }
    // The test replaces the boost charge, so the reason and the scheduled time of that charge are
    // dropped.
    if (u16Event != BEV_NONE) {
        m_u32BcReason = BBC_NONE;
        m_u32SchedBcTime = 0;
    }
    return u16Event;
}

/* ---- stop checks ---- */

/* The short and simple tests end alike: abnormal, end voltage, end time, the operator. */
u16 CEMBattEvent::EndOfProgram(u32 u32Mode, u32 u32Flag, u16 u16Time, s8 i8Edge, u16 u16Event)
{
    // Each stop check answers only for its own modes, so the others pass it by.
    if (m_u32TestMode != u32Mode) {
        return BEV_NONE;
    }
    u32 u32Minutes = 0;
    u32 u32Reason = 0;
    // The order decides which reason is recorded when several hold: a failing battery hides an end
    // voltage reached on the same pass.
    if (IsBattAbnormal()) {
        u32Reason = BTS_ABNORMAL;
    } else if (u32Flag == 1) {
        u32Reason = BTS_END_VOLT;
    } else if (EmBatt_GetU32(m_pSigValue, u16Time, &u32Minutes) == 0 &&
               m_u32TestTime > EmBatt_TimeSetting(m_pSigValue, u16Time, EM_BATT_UNIT_MIN, 0)) {
        u32Reason = BTS_END_TIME;
    } else if (i8Edge == EM_BTC_EDGE_FALL) {
        u32Reason = BTS_OPERATOR;
    } else {
        return BEV_NONE;
    }
    // Only an early end raises the abort alarm; reaching the end voltage or end time is a normal
    // finish.
    if (u32Reason == BTS_ABNORMAL || u32Reason == BTS_OPERATOR) {
        m_stLink.SetU32(BC_TEST_ABORT_ALM, 1);
    }
    m_u32StopReason = u32Reason;
    m_u32TestMode = BTM_NONE;
    // After an operator's stop the control mode is left as the operator has it.
    if (u32Reason != BTS_OPERATOR) {
        RestoreAutoControl();
    }
    return u16Event;
}

u16 CEMBattEvent::ShortTestEnd()
{
    const u16 u16Event = EndOfProgram(BTM_SHORT, m_u32ShortEndVoltHit, BC_SHORT_TEST_TIME, m_i8ShortTestCtlEdge,
                                      BEV_SHORT_TEST_END);
    if (u16Event != BEV_NONE) {
        EM_BTC_OK("ShortTestEnd");
    }
    return u16Event;
}

u16 CEMBattEvent::SimpleTestEnd()
{
    const u16 u16Event = EndOfProgram(BTM_SIMPLE, m_u32SimpleEndVoltHit, BC_SIMPLE_TEST_TIME, m_i8SimpleTestCtlEdge,
                                      BEV_SIMPLE_TEST_END);
    if (u16Event != BEV_NONE) {
        EM_BTC_OK("SimpleTestEnd");
    }
    return u16Event;
}

// One check serves the planned, timed and standard modes, with two more ends than the short tests
// have: a cold battery and the end capacity.
u16 CEMBattEvent::StdTestEnd()
{
    if (m_u32TestMode != BTM_PLANNED && m_u32TestMode != BTM_TIME && m_u32TestMode != BTM_STD) {
        return BEV_NONE;
    }
    u32 u32Minutes = 0;
    u32 u32Reason = 0;
    if (IsBattAbnormal()) {
        u32Reason = BTS_ABNORMAL;
        m_stLink.SetU32(BC_TEST_ABORT_ALM, 1);
    } else if (IsBattTooCold()) {
        u32Reason = BTS_COLD;
    } else if (m_u32StdEndVoltHit == 1) {
        u32Reason = BTS_END_VOLT;
        float fBus = 0.0f;
        // The capacity correction becomes due only after a checked test that went below 48.0 V,
        // the top row of the fraction table, and ran long enough. The limit is 1800 divided by the
        // minute multiple: a multiple of 60 gives 30 counts.
        if (EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0 && m_u32CheckedTest == 1 && fBus < 48.0f &&
            m_u32TestTime > 1800u / EmBatt_TimeMultiple(m_pSigValue, BC_TM_MIN)) {
            m_u32CapFixDue = 1;
        }
        // A checked test reports 1 for ending on voltage and 0 for ending on time. The other ends
        // leave the result cell untouched.
        if (m_u32CheckedTest == 1) {
            m_stLink.SetU32(BC_CHECK_TEST_RESULT, 1);
        }
    } else if (EmBatt_GetU32(m_pSigValue, BC_TEST_END_TIME, &u32Minutes) == 0 &&
               m_u32TestTime > EmBatt_TimeSetting(m_pSigValue, BC_TEST_END_TIME, EM_BATT_UNIT_MIN, 0)) {
        u32Reason = BTS_END_TIME;
        if (m_u32CheckedTest == 1) {
            m_stLink.SetU32(BC_CHECK_TEST_RESULT, 0);
        }
    } else if (EndCapacityReached()) {
        u32Reason = BTS_END_CAP;
    } else if (m_i8StdTestCtlEdge == EM_BTC_EDGE_FALL) {
        u32Reason = BTS_OPERATOR;
        m_stLink.SetU32(BC_TEST_ABORT_ALM, 1);
    } else {
        return BEV_NONE;
    }
    m_u32StopReason = u32Reason;
    m_u32TestMode = BTM_NONE;
    if (u32Reason != BTS_OPERATOR) {
        RestoreAutoControl();
    }
    EM_BTC_OK("StdTestEnd");
    return BEV_STD_TEST_END;
}

u16 CEMBattEvent::RunTestEndList()
{
    if (MgrState() != BMS_TEST) {
        return BEV_NONE;
    }
    // The order is not critical: the three checks cover separate modes, and the one that ends a
    // test sets BTM_NONE, which none of them accepts.
    static const Check kList[] = {&CEMBattEvent::ShortTestEnd, &CEMBattEvent::SimpleTestEnd,
                                  &CEMBattEvent::StdTestEnd};
    return RunList({kList, 3, false});
}
