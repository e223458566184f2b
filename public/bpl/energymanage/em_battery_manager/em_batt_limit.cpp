/*
 * Charge current-limit control of the lead-acid manager: the clamped limit
 * output, the feedback loop that holds the largest string current at its
 * target, the soft charge after a rectifier restart or a test, the ceiling
 * while a diesel generator feeds the site, and the constant-current test.
 */
#include <math.h>
#include <string.h>

#include "em_battery_manager.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Computes a rectifier current limit in percent of rated current and sends it through
// SendCurLimit, which clamps it and updates the limited flag. Regulation picks the source on each
// pass: soft charge first, then the constant-current test, then the feedback loop, with a diesel
// ceiling on top where one applies. The loops start from the limit last stored in BC_RECT_LIMIT,
// so sending and computing depend on each other. SoftStartTracking, PostTestWindow and the two Cc
// steps prepare the flags, times and m_fCcLimit that Regulation reads. Most times advance by 2 per
// call, so thresholds count half as many passes.
#define EM_BL_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_limit"
#define EM_BL_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_BL_SRC, __LINE__, __VA_ARGS__)

// Doubles as the upper clamp and as the value that means no limit.
#define BL_NO_LIMIT 121.0f
#define BL_U16_LIMIT 32766
#define BL_SOFT_PERIOD 4u
#define BL_SOFT_PERIOD_SLOW 8u
#define BL_REG_PERIOD 10u

namespace {
// Stops at 32766 so that a step of 2 still fits a signed 16-bit value: 32765 becomes 32767 and
// then stays.
s16 Grow(s16 s16Value, s16 s16Step) { return (s16Value < BL_U16_LIMIT) ? static_cast<s16>(s16Value + s16Step) : s16Value; }
}  // namespace

bool CEMBattGroupManager::LimitBlocking() const
{
    return (m_clEvent.StatusB() & 0x80u) != 0 || (m_clEvent.StatusS() & 0x0Du) != 0;
}

bool CEMBattGroupManager::NoLimitWanted() const
{
    // In control mode 1 the given limit stands, even with a blocking status or without strings.
    if (EmBatt_Is(m_pu32Cells, BC_CTRL_MODE, 1)) {
        return false;
    }
    return LimitBlocking() || m_ucStringNum == 0;
}

void CEMBattGroupManager::SendCurLimit(float fLimit)
{
    if (NoLimitWanted()) {
        fLimit = BL_NO_LIMIT;
    }
    // Clamps to 1 to 121: 0.4 becomes 1, 60 passes, 150 becomes 121.
    if (fLimit > 1.0f && fLimit < BL_NO_LIMIT && !EmBatt_Near(fLimit, 1.0f)) {
        /* passes */
    } else if (fLimit < 1.0f || EmBatt_Near(fLimit, 1.0f)) {
        fLimit = 1.0f;
    } else {
        fLimit = BL_NO_LIMIT;
    }
    Link().SetF32(BC_RECT_LIMIT, fLimit);
    // The cell is written directly too, since it is the starting point of the next regulation
    // step.
    EmBatt_PutF32(m_pu32Cells, BC_RECT_LIMIT, fLimit);
    UpdateLimitedFlag(fLimit);
}

// A limit below 121 is not enough for the flag: the largest string current must also reach the
// small-current threshold. Hibernation readiness depends on this flag being 0.
void CEMBattGroupManager::UpdateLimitedFlag(float fLimit)
{
    u32 u32Flag = 0;
    const u32 u32State = m_pu32Cells[BC_MGR_STATE];
    if ((u32State == BMS_FLOAT || u32State == BMS_BOOST || u32State == BMS_HIBERNATE) &&
        !EmBatt_Near(fLimit, BL_NO_LIMIT) && !(fLimit > BL_NO_LIMIT)) {
        u32 u32Slots = 1;
        if (GetParamU32(BC_STRING_SLOTS, &u32Slots) != 0) {
            u32Slots = 1;
        }
        // Keeps the number of strings searched within EM_BATT_STRINGS.
        if (u32Slots > EM_BATT_STRINGS) {
            u32Slots = EM_BATT_STRINGS;
        }
        float fMax = 0.0f;
        if (m_clEvent.GetStringExtreme(1, BC_STRING_CUR1, u32Slots, &fMax) == 0 &&
            fMax >= m_clEvent.SmallCurrentThreshold()) {
            u32Flag = 1;
        }
    }
    Link().SetU32(BC_CUR_LIMITED, u32Flag);
}

// Load current plus a fraction of the normal charge current, as percent of rated current. With
// capacities summing to 400, a coefficient of 0.15, a fraction of 0.2, a load of 50 and a rating
// of 200, this gives (12 + 50) * 100 / 200 = 31.
float CEMBattGroupManager::SoftChargeLimit(float fFraction)
{
    float fSum = 0.0f, fCoef = 0.0f, fLoad = 0.0f;
    bool bAny = false;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fCap = 0.0f;
        if (GetParamF32(static_cast<u16>(BC_STRING_CAP1 + i), &fCap) == 0) {
            fSum += fCap;
            bAny = true;
        }
    }
    if (!bAny || GetParamF32(BC_CHG_COEF_USE, &fCoef) != 0 || GetParamF32(BC_LOAD_CUR, &fLoad) != 0) {
        return BL_NO_LIMIT;
    }
    // Avoids a division by zero. The 10 is stored in the member, so later calls and
    // DieselSoftLimit use it too.
    if (EmBatt_Near(m_fRectRatedCur, 0.0f)) {
        m_fRectRatedCur = 10.0f;
    }
    return (fSum * fCoef * fFraction + fLoad) * 100.0f / m_fRectRatedCur;
}

// A value that cannot be read counts as no generator running.
bool CEMBattGroupManager::DieselRunning() const
{
    u32 u32Running = 0, u32Function = 0;
    return GetParamU32(BC_DG_RUNNING, &u32Running) == 0 && GetParamU32(BC_DG_FUNCTION, &u32Function) == 0 &&
           (u32Running == 1 || u32Running == 2) && u32Function != 0;
}

bool CEMBattGroupManager::CcTestMode() const
{
    const u32 u32Mode = m_clEvent.TestMode();
    return m_pu32Cells[BC_MGR_STATE] == BMS_TEST && EmBatt_Is(m_pu32Cells, BC_CC_TEST, 1) &&
           (u32Mode == 1 || u32Mode == 2 || u32Mode == 3);
}

bool CEMBattGroupManager::CcTestRunning() const
{
    float fCur = 0.0f;
    return CcTestMode() && EmBatt_Is(m_pu32Cells, BC_CC_TEST, 1) && GetParamF32(BC_CC_TEST_CUR, &fCur) == 0 &&
           m_pu32Cells[BC_MGR_STATE] == BMS_TEST;
}

// Tells from the cells that hold valid values which rectifier group reports: 1 for the first, 2
// for the second, 3 for both, 0 for none. One valid cell is enough for a group.
u32 CEMBattGroupManager::RectInterfaceMode() const
{
    const bool bA = m_pu32Cells[BC_RECTA_OUT_POWER] != EM_BATT_INVALID ||
                    m_pu32Cells[BC_RECTA_OUT_VOLT] != EM_BATT_INVALID ||
                    m_pu32Cells[BC_RECTA_VOLT_SET] != EM_BATT_INVALID;
    const bool bB = m_pu32Cells[BC_RECT_MAX_AC] != EM_BATT_INVALID ||
                    m_pu32Cells[BC_RECT_TOTAL_CUR] != EM_BATT_INVALID || m_pu32Cells[BC_RECT_VOLT] != EM_BATT_INVALID;
    return bA ? (bB ? 3u : 1u) : (bB ? 2u : 0u);
}

bool CEMBattGroupManager::SoftChargeWanted()
{
    const u16 u16B = m_clEvent.StatusB();
    const u16 u16S = m_clEvent.StatusS();
    // A blocking status also cancels the post-test window, so it does not resume when the status
    // clears.
    if ((u16B & 0xC0u) != 0 || (u16S & 0x0Du) != 0) {
        m_u32PostTest = 0;
        return false;
    }
    return m_u32SoftStart == 1 || m_u32PostTest == 1;
}

bool CEMBattGroupManager::CurLimitAllowed()
{
    u32 u32Inhibit = 0;
    if (GetParamU32(BC_CHARGE_INHIBIT, &u32Inhibit) != 0) {
        u32Inhibit = 0;
    }
    if (u32Inhibit != m_u32LastInhibit) {
        EM_BL_LOG(IVRA_LOG_ERR, "F>C:%d", u32Inhibit);
        m_u32LastInhibit = u32Inhibit;
    }
    // When this method refuses, Regulation sends BL_NO_LIMIT instead of holding the last limit.
    if (EmBatt_Is(m_pu32Cells, BC_RECT_COUNT, 0) || u32Inhibit == 1 || LimitBlocking()) {
        return false;
    }
    return !(EmBatt_Is(m_pu32Cells, BC_OFF_FLAG, 1) && (m_u32LoadState == 0 || m_u32LoadState == EM_LOAD_SHED));
}

// Holds the largest string current at fIt, the smallest string capacity times the charge
// coefficient. Above the target the limit drops, well below it the limit rises, and between the
// two it stays. Example used below: capacity 100, coefficient 0.15, rating 200, so fIt is 15.
float CEMBattGroupManager::RegulateCurLimit()
{
    u32 u32Slots = 1;
    if (GetParamU32(BC_STRING_SLOTS, &u32Slots) != 0) {
        u32Slots = 1;
    }
    if (u32Slots > EM_BATT_STRINGS) {
        u32Slots = EM_BATT_STRINGS;
    }
    float fImax = 0.0f, fCmin = 0.0f, fCsum = 0.0f, fLoad = 0.0f, fRated = 0.0f, fL = 0.0f, fK = 0.0f;
    float fKover = 0.0f, fBand = 0.0f;
    bool bSum = false;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fCap = 0.0f;
        if (GetParamF32(static_cast<u16>(BC_STRING_CAP1 + i), &fCap) == 0) {
            fCsum += fCap;
            bSum = true;
        }
    }
    const bool bImax = m_clEvent.GetStringExtreme(1, BC_STRING_CUR1, u32Slots, &fImax) == 0;
    const bool bCmin = GetParamF32(BC_MIN_STRING_CAP, &fCmin) == 0;
    const bool bLoad = GetParamF32(BC_LOAD_CUR, &fLoad) == 0;
    const bool bRated = GetParamF32(BC_RATED_CUR, &fRated) == 0;
    const bool bL = GetParamF32(BC_RECT_LIMIT, &fL) == 0;
    const bool bK = GetParamF32(BC_CHG_COEF_USE, &fK) == 0;
    (void)GetParamF32(BC_OVERCUR_COEF, &fKover);
    (void)GetParamF32(BC_CUR_LOW_PCT, &fBand);
    // Without these readings no limit can be derived; the next overcurrent is then handled as a
    // first one.
    if (!bImax || !bCmin || !bSum || !bLoad || !bRated || m_pu32Cells[BC_MGR_STATE] == EM_BATT_INVALID ||
        EmBatt_Near(fRated, 0.0f)) {
        EM_BL_LOG(IVRA_LOG_WRN, "LmtIV");
        m_u32LimitFirst = 1;
        m_ucLimitStep = 0;
        return BL_NO_LIMIT;
    }
    if (fLoad < 0.0f) {
        fLoad = 0.0f;
    }
    const float fIt = fCmin * fK;
    const float fItotal = static_cast<float>(m_ucStringNum) * fIt;
    const float fLover = (fLoad + fCsum * fKover) * 100.0f / fRated;
    const float fIband = fBand * fIt / 100.0f;
    float fResult = fL;
    // The limit lies far above what load and battery may draw, so small corrections would take too
    // long; this arms the direct jump below.
    if (fL > fLover && !EmBatt_Is(m_pu32Cells, BC_FAST_ACTIVE, 1)) {
        m_u32LimitFirst = 1;
    }
    if (fImax > fIt + 0.1f) {
        m_ucLimitStep = 0;
        if (m_u32LimitFirst == 1) {
            // Jumps to the load plus half the battery target. With two strings of target 15 and a
            // load of 40 this is (40 + 15) * 100 / 200 = 27.5.
            fResult = (fLoad + fItotal * 0.5f) * 100.0f / fRated;
            m_u32LimitFirst = 0;
        } else {
            // Later corrections follow the excess: a string at 19 lowers the limit by 2. Below 1
            // the step is halved, so 16 lowers it by 0.25 and the loop settles without swinging.
            float fD = (fImax - fIt) / fRated * 100.0f;
            if (fD > -1.0f && fD < 1.0f) {
                fD /= 2.0f;
            }
            fResult = fL - fD;
        }
    } else if (fImax < fIband - 0.2f) {
        // The step grows while the current stays under a fifth of the band, and falls back to 1
        // once it is higher.
        m_ucLimitStep = (fImax < fIband / 5.0f) ? static_cast<u8>(m_ucLimitStep + 1) : 1u;
        if (m_ucLimitStep > 6) {
            m_ucLimitStep = 6;
        }
        const float fD = (fImax - fIt) * 100.0f / fRated;
        // fD is negative here. A string at 9 gives -3 and raises the limit by 3; one at 1 gives -7
        // and raises it by 5, then 10, up to 30 per pass.
        fResult = (fD < -5.0f) ? fL + static_cast<float>(m_ucLimitStep) * 5.0f : fL - fD;
    } else {
        fResult = fL;
        m_u32LimitFirst = 0;
        m_ucLimitStep = 0;
    }
    if (bCmin && bK && bL) {
        // With this status bit set the limit may rise but not fall.
        if ((m_clEvent.StatusB() & 0x02u) != 0 && fResult < fL) {
            fResult = fL;
        }
        if ((m_clEvent.StatusS() & 0x08u) != 0) {
            fResult = BL_NO_LIMIT;
        }
    }
    return fResult;
}

// Keeps battery charging power just under the allowance, with a dead band between 95 and 100
// percent of it.
float CEMBattGroupManager::DieselLimit(float fAllowance)
{
    float fV = 0.0f, fL = 0.0f, fRated = 0.0f, fIb = 0.0f, fLoad = 0.0f, fCmin = 0.0f;
    if (m_ucStringNum == 0 || GetParamF32(BC_BUS_VOLT, &fV) != 0 || GetParamF32(BC_RECT_LIMIT, &fL) != 0 ||
        GetParamF32(BC_RATED_CUR, &fRated) != 0 || GetParamF32(BC_TOTAL_BATT_CUR, &fIb) != 0 ||
        GetParamF32(BC_LOAD_CUR, &fLoad) != 0 || GetParamF32(BC_MIN_STRING_CAP, &fCmin) != 0 ||
        EmBatt_Near(fV, 0.0f) || EmBatt_Near(fRated, 0.0f)) {
        return BL_NO_LIMIT;
    }
    // The absolute value keeps fP95 below the allowance when that is negative: -1000 gives -1050.
    const float fP95 = fAllowance - 0.05f * fabsf(fAllowance);
    const float fPmid = (fP95 + fAllowance) / 2.0f;
    const float fPbatt = fIb * fV;
    if (fPbatt > fAllowance) {
        // Over the allowance the limit is set outright. With a load of 40, a voltage of 50, a
        // rating of 200 and an allowance of 2000, it is (2000 + 1900) / 10000 * 100 = 39.
        return (fLoad * fV + fP95) / (fV * fRated) * 100.0f;
    }
    if (fPbatt < fP95) {
        // Below the band it aims for the middle, 1950 in that example. Battery power of 1000 asks
        // for 9.5, cut to 8 so that the generator is loaded gradually.
        float fStep = (fPmid - fPbatt) / (fV * fRated) * 100.0f;
        if (fStep > 8.0f) {
            fStep = 8.0f;
        }
        return fL + fStep;
    }
    return fL;
}

float CEMBattGroupManager::DieselSoftLimit(float fAllowance)
{
    float fLoad = 0.0f, fV = 0.0f, fCmin = 0.0f;
    if (GetParamF32(BC_LOAD_CUR, &fLoad) != 0 || GetParamF32(BC_BUS_VOLT, &fV) != 0 ||
        GetParamF32(BC_MIN_STRING_CAP, &fCmin) != 0 || !(m_fRectRatedCur > 0.0f) || !(fV > 0.1f)) {
        return BL_NO_LIMIT;
    }
    // A negative allowance counts as 0, which leaves room for the load alone.
    return (fLoad * fV + ((fAllowance > 0.0f) ? fAllowance : 0.0f)) * 100.0f / (m_fRectRatedCur * fV);
}

void CEMBattGroupManager::Regulation()
{
    float fLimit = BL_NO_LIMIT;
    m_u8SoftPass = static_cast<u8>(m_u8SoftPass + 1);
    m_u8RegPass = static_cast<u8>(m_u8RegPass + 1);
    if (SoftChargeWanted()) {
        // After soft charge ends, the feedback loop waits a full period before it acts.
        m_u8RegPass = 0;
        if (!EmBatt_Is(m_pu32Cells, BC_SOFT_CHG_MODE, 1)) {
            Link().WriteSetU32(BC_SOFT_CHG_MODE, 1);
        }
        const u32 u32Period = (m_u32SoftStart == 1 && GetSoftStartTime() != 0) ? BL_SOFT_PERIOD_SLOW : BL_SOFT_PERIOD;
        if (m_u8SoftPass < u32Period) {
            return;
        }
        fLimit = SoftChargeLimit(0.2f);
        m_ucLimitStep = 0;
        m_u8SoftPass = 0;
        if (DieselRunning()) {
            const float fDiesel = DieselSoftLimit(m_fLoadAllot - m_fSupplyAllot);
            fLimit = (fDiesel < fLimit) ? fDiesel : fLimit;
        }
        // The limit goes out while it is requested or early in the post-test window, whose time
        // runs 2, 4, 6, 8; otherwise this pass sends nothing.
        if (EmBatt_Is(m_pu32Cells, BC_SOFT_CHG_REQ, 1) || (m_ucPostTestTime >= 1 && m_ucPostTestTime <= 9)) {
            SendCurLimit(fLimit);
        }
        return;
    }
    // Prepares the next soft charge: its first pass counts to 7, which is past the period of 4 and
    // acts at once, while the slow period of 8 takes one pass more.
    m_u8SoftPass = 6;
    if (!EmBatt_Is(m_pu32Cells, BC_SOFT_CHG_MODE, 0)) {
        Link().WriteSetU32(BC_SOFT_CHG_MODE, 0);
    }
    if (m_u8RegPass < BL_REG_PERIOD) {
        return;
    }
    m_u8RegPass = 0;
    if (CcTestRunning()) {
        fLimit = m_fCcLimit;
    } else if (CurLimitAllowed()) {
        fLimit = RegulateCurLimit();
        if (DieselRunning()) {
            const float fDiesel = DieselLimit(m_fLoadAllot - m_fSupplyAllot);
            // The lower of the two limits wins, so the generator ceiling can tighten the battery
            // limit but not loosen it.
            fLimit = (fDiesel < fLimit) ? fDiesel : fLimit;
        }
    }
    SendCurLimit(fLimit);
}

void CEMBattGroupManager::CurrentLimitCycle()
{
    // Regulation runs when the second rectifier group alone reports.
    if (RectInterfaceMode() == 2) {
        Regulation();
    }
    m_u32LastMgrState = m_pu32Cells[BC_MGR_STATE];
}

u32 CEMBattGroupManager::GetSoftStartTime()
{
    u32 u32Time = 0;
    u32 u32Enable = 0, u32Walk = 0, u32Interval = 0, u32Rects = 0;
    if (GetParamU32(BC_WALKIN_EN, &u32Enable) == 0 && GetParamU32(BC_WALKIN_TIME, &u32Walk) == 0 && u32Enable == 1) {
        u32Time += u32Walk;
    }
    if (GetParamU32(BC_SEQ_START_INT, &u32Interval) == 0 && GetParamU32(BC_RECT_COUNT, &u32Rects) == 0 &&
        u32Interval != 0) {
        // Rectifiers starting one after another add up: a walk-in of 8, an interval of 2 and 10
        // rectifiers give 28. The sum is capped at 100.
        u32Time += u32Interval * u32Rects;
    }
    if (u32Time > 100) {
        u32Time = 100;
    }
    if (u32Time != m_u32LoggedSoftStart) {
        EM_BL_LOG(IVRA_LOG_ERR, "Soft start Time: %d ", u32Time);
        m_u32LoggedSoftStart = u32Time;
    }
    return u32Time;
}

void CEMBattGroupManager::SoftStartTracking()
{
    u32 u32AllFail = 0;
    if (GetParamU32(BC_RECT_ALL_AC_FAIL, &u32AllFail) != 0) {
        m_u16RectOnTime = 0;
        m_u16RequestTime = 0;
        m_u32SoftArmed = 0;
        m_u32SoftStart = 0;
        return;
    }
    if (u32AllFail != 0) {
        m_u16RectOnTime = 0;
    } else if (m_u16RectOnTime < BL_U16_LIMIT) {
        m_u16RectOnTime = static_cast<u16>(m_u16RectOnTime + 2);
    }
    u32 u32Request = 0;
    const bool bRead = (GetParamU32(BC_SOFT_CHG_REQ, &u32Request) == 0);
    if (!bRead) {
        u32Request = 0;
    }
    // Armed by the request going from 1 to 0, and disarmed while it is 1.
    if (m_u32LastSoftReq == 1 && u32Request == 0) {
        m_u32SoftArmed = 1;
    } else if (u32Request == 1) {
        m_u32SoftArmed = 0;
    }
    m_u32LastSoftReq = u32Request;
    if (bRead && m_u32SoftArmed == 1 && u32AllFail == 1) {
        if (m_u16RequestTime < BL_U16_LIMIT) {
            m_u16RequestTime = static_cast<u16>(m_u16RequestTime + 2);
        }
    } else {
        // One pass without the full condition disarms it, and a new 1 to 0 change is needed to
        // count again.
        m_u32SoftArmed = 0;
        m_u16RequestTime = 0;
    }
    u32 u32T = GetSoftStartTime();
    if (u32T < 10) {
        u32T = 10;
    }
    // Soft start holds while both times are within the start time, which is at least 10. After AC
    // returns, on-times of 2 to 10 keep it and 12 ends it.
    m_u32SoftStart = (m_u16RectOnTime <= u32T && m_u16RequestTime <= u32T) ? 1u : 0u;
}

void CEMBattGroupManager::PostTestWindow()
{
    const u32 u32State = m_pu32Cells[BC_MGR_STATE];
    // Reacts to the change out of Test, so the window opens once per test.
    if (m_u32PostTestPrev == BMS_TEST && u32State != BMS_TEST) {
        m_u32PostTest = 1;
        m_ucPostTestTime = 0;
    }
    m_u32PostTestPrev = u32State;
    if (m_u32PostTest != 1) {
        m_ucPostTestTime = 0;
    } else if (m_ucPostTestTime <= 126) {
        m_ucPostTestTime = static_cast<u8>(m_ucPostTestTime + 2);
    }
    // The time reaches 22 on the eleventh pass and closes the window.
    if (m_ucPostTestTime > 20) {
        m_u32PostTest = 0;
    }
}

// Brings the constant-current test into regulation: a waiting time, one calculated first limit, a
// settling time, then m_u32CcEngaged. Leaving the test mode or losing a reading clears all of it.
void CEMBattGroupManager::CcStartStep()
{
    float fIt = 0.0f, fL = 0.0f, fIb = 0.0f, fRated = 0.0f;
    if (!CcTestMode() || GetParamF32(BC_CC_TEST_CUR, &fIt) != 0 || GetParamF32(BC_RECT_LIMIT, &fL) != 0 ||
        GetParamF32(BC_TOTAL_BATT_CUR, &fIb) != 0 || GetParamF32(BC_RATED_CUR, &fRated) != 0) {
        m_sCcLowTime = 0;
        m_sCcStartTime = 0;
        m_u32CcEngaged = 0;
        m_u32CcExhausted = 0;
        m_u32CcSettleTime = 0;
        return;
    }
    if (m_u32CcEngaged == 0) {
        m_sCcStartTime = Grow(m_sCcStartTime, 2);
    }
    // Reached at 22, on the eleventh pass, and not while the target is known to be out of reach.
    if (m_sCcStartTime >= 21 && m_u32CcEngaged == 0 && m_u32CcExhausted == 0) {
        m_sCcLowTime = 0;
        // Discharge current is negative, so this asks for a discharge more than 3 above the
        // target.
        if (static_cast<double>(fIb) < -3.0 - static_cast<double>(fIt) && m_u32CcSettleTime == 0) {
            m_u32CcSettleTime = 1;
            float fFirst = BL_NO_LIMIT;
            if (fabsf(fRated) > 0.001f) {
                // The rectifiers take over the excess: a battery at -50, a target of 20 and a
                // rating of 200 give 15 percent.
                fFirst = (-fIb - fIt) * 100.0f / fRated;
            }
            SendCurLimit(fFirst);
            EM_BL_LOG(IVRA_LOG_ERR, "Set:%.02f", static_cast<double>(fFirst));
        }
        if (m_u32CcSettleTime != 0) {
            // Starts at 1 and grows in the same pass, so 21 is reached on the tenth pass.
            m_u32CcSettleTime += 2;
            if (m_u32CcSettleTime > 20) {
                m_u32CcSettleTime = 0;
                m_u32CcEngaged = 1;
            }
        }
    }
    // The limit is at its floor and the battery still discharges less than the target, so the load
    // is too small for the test.
    m_sCcLowTime = (fL < 1.1f && fIb > -fIt) ? Grow(m_sCcLowTime, 2) : static_cast<s16>(0);
    if (m_sCcLowTime > 60 && m_u32CcEngaged == 1) {
        m_u32CcExhausted = 1;
        m_u32CcEngaged = 0;
        m_sCcLowTime = 0;
        m_sCcStartTime = 0;
        m_u32CcSettleTime = 0;
    }
    // A new target deserves a new try, so the exhausted mark is dropped.
    if (fabsf(fIt - m_fLastCcCur) > 0.001f && m_u32CcEngaged == 0) {
        m_u32CcExhausted = 0;
        m_sCcLowTime = 0;
    }
    m_fLastCcCur = fIt;
}

// Computes m_fCcLimit without sending it. It starts from BC_RECT_LIMIT each time, so corrections
// do not add up between two sends by Regulation.
void CEMBattGroupManager::CcAdjustStep()
{
    m_fCcLimit = BL_NO_LIMIT;
    float fL = 0.0f;
    if (GetParamF32(BC_RECT_LIMIT, &fL) != 0) {
        m_sCcAdjustTime = 0;
        return;
    }
    m_fCcLimit = fL;
    if (m_u32CcExhausted != 1 && m_u32CcEngaged != 0) {
        m_sCcAdjustTime = (m_u32CcEngaged == 1) ? Grow(m_sCcAdjustTime, 2) : static_cast<s16>(0);
        if (m_sCcAdjustTime <= 19) {
            EM_BL_LOG(IVRA_LOG_ERR, "ST");
            return;
        }
        float fIt = 0.0f, fRated = 0.0f, fIb = 0.0f;
        if (GetParamF32(BC_CC_TEST_CUR, &fIt) == 0 && GetParamF32(BC_RATED_CUR, &fRated) == 0 &&
            GetParamF32(BC_TOTAL_BATT_CUR, &fIb) == 0) {
            float fD = BL_NO_LIMIT;
            if (fabsf(fRated) > 0.001f) {
                // Too much discharge gives a positive step, since a higher rectifier limit
                // relieves the battery. With a target of 20 and a rating of 200, -36 gives 8 and
                // is used as it is, while -30 gives 5 and is cut to 1 for fine approach.
                fD = (fIb + fIt) * -100.0f / fRated;
            }
            if (fabsf(fD) > 30.0f) {
                fD = (fD > 0.0f) ? 30.0f : -30.0f;
            } else if (fabsf(fD) <= 5.0f) {
                fD /= 5.0f;
            }
            m_fCcLimit = fL + fD;
        }
        return;
    }
    if (m_u32CcSettleTime == 0) {
        // Not engaged and not settling, the limit is let up by 10 at a time; SendCurLimit applies
        // the upper clamp. During settling the first limit is held.
        m_fCcLimit = fL + 10.0f;
    }
    m_sCcAdjustTime = 0;
}
