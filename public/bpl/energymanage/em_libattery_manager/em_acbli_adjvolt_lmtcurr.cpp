/*
 * Regulates the charge of a battery group through two outputs held in signal cells: the rectifier
 * voltage and a coefficient that caps the rectifier current. Run first moves the coefficient under
 * an arbitration level, where the lower number wins, then picks the voltage by mains and manager
 * state. The coefficient is either computed from capacity and load or ramped up until it counts as
 * open. Delays are file-level counters that advance by 2 per call, so they rely on a steady pass
 * and a single instance, and ResetShared puts them back.
 */
#include "em_acbli_adjvolt_lmtcurr.h"

#include <math.h>

#include "em_acbli_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_ACBA_SRC "../public/bpl/energymanage/em_libattery_manager/em_acbli_adjvolt_lmtcurr"
#define EM_ACBA_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_ACBA_SRC, __LINE__, __VA_ARGS__)

// Top of the coefficient range, in percent of the rated rectifier current. StepCoef takes a cell
// close to it, or an invalid one, as a fully open limit.
#define ACB_NO_LIMIT 121.0f

// clang-format off
/* current above its allowed value by more than the threshold (ratio): step down */
const EmAcbVoltStepRow g_astAcbOverCurrent[ACB_STEP_ROWS] = {
    {3.0f,  -0.4f},
    {1.5f,  -0.25f},
    {1.15f, -0.2f},
    {1.05f, -0.05f},
    {1.02f, -0.05f},
    {1.0f,  -0.05f},
};
/* current below the threshold (ratio): step up */
const EmAcbVoltStepRow g_astAcbUnderCurrent[ACB_STEP_ROWS] = {
    {0.3f,  0.3f},
    {0.6f,  0.2f},
    {0.8f,  0.1f},
    {0.9f,  0.075f},
    {0.95f, 0.05f},
    {0.98f, 0.01f},
};
// clang-format on

/* One group manager exists: these belong to it. */
static u32 s_u32CoefStepCount = 6;
// Stays 1 until the discharge voltage has once come within 0.1 V of ACB_FC_VOLT; later discharges
// then skip the slow approach.
static u32 s_u32FirstDischarge = 1;
// Armed when the coefficient is found fully open; the next ramp call uses it once to restart the
// voltage from the bus.
static u32 s_u32Resume = 0;
// Time for which the ramp has been held back because the last voltage step was negative.
static u32 s_u32LimitHold = 0;
// Time since the group left the off state with level 0 still held.
static u32 s_u32Level0Release = 0;
static u8 s_u8ChargeStep = 0;
static u8 s_u8DischargeStep = 0;
static bool s_bCoefLogged = false;
static float s_fLoggedCoef = 0.0f;
static bool s_bVoltLogged = false;
static float s_fLoggedVolt = 0.0f;

void CEMAcbLiAdjVoltLmtCurr::ResetShared()
{
    // 6 is already past the threshold of 5, so a first ramp from a closed limit steps at once.
    s_u32CoefStepCount = 6;
    s_u32FirstDischarge = 1;
    s_u32Resume = 0;
    s_u32LimitHold = 0;
    s_u32Level0Release = 0;
    s_u8ChargeStep = 0;
    s_u8DischargeStep = 0;
    s_bCoefLogged = false;
    s_fLoggedCoef = 0.0f;
    s_bVoltLogged = false;
    s_fLoggedVolt = 0.0f;
}

CEMAcbLiAdjVoltLmtCurr::~CEMAcbLiAdjVoltLmtCurr() { m_cells.Bind(nullptr, nullptr, nullptr); }

void CEMAcbLiAdjVoltLmtCurr::Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice)
{
    m_cells.Bind(pu32Cells, pSigMgr, pDevice);
}

// One regulation pass. The coefficient steps run before the voltage steps, so the ramp sees the
// m_uiLimitActive left by an earlier pass.
void CEMAcbLiAdjVoltLmtCurr::Run(u16 u16ModCap, u16 u16ModNum, void **ppModules)
{
    if (!m_cells.Bound()) {
        return;
    }
    m_mods.u16Cap = u16ModCap;
    // A null table counts as no modules, which keeps the module loops from touching it.
    m_mods.u16Count = (ppModules != nullptr) ? u16ModNum : 0;
    m_mods.ppModules = ppModules;
    DriveCoef();
    HandleOff();
    HandleAcFail();
    if (m_cells.Is(ACB_MGR_STATE, ACB_ST_FIRST_ON)) {
        // Makes the first charge adjustment after this state start from the bus voltage instead of
        // the last set voltage.
        m_uiFirst = 1;
        return;
    }
    // Must come before the voltage step, whose ratios and step sizes are scaled by this request.
    UpdateLimitRequest();
    if (m_cells.Is(ACB_AC_FAIL, 1)) {
        SetChargeVolt(m_cells.F32(ACB_BUS_VOLT) + 1.0f);
    } else if (m_cells.Is(ACB_MGR_STATE, ACB_ST_DISCH)) {
        AdjustDischargeVolt();
    } else {
        AdjustChargeVolt();
    }
}

/* LimitReq, or the CurrLimit setting when no request was made. */
float CEMAcbLiAdjVoltLmtCurr::LimitRequest() const
{
    return m_cells.Valid(ACB_LIMIT_REQ) ? m_cells.F32(ACB_LIMIT_REQ) : m_cells.F32(ACB_CURR_LIMIT);
}

// With no level held the limit is ramped open. Otherwise, or in the first-on state, the
// coefficient is recomputed once for each pending request of 1.
void CEMAcbLiAdjVoltLmtCurr::DriveCoef()
{
    u32 u32Level = m_cells.U32Or(ACB_REG_LEVEL, ACB_LEVEL_FREE);
    if (m_cells.Raw(ACB_MGR_STATE) != ACB_ST_FIRST_ON && u32Level == ACB_LEVEL_FREE) {
        (void)StepCoef(false);
        m_cells.Put(ACB_LIMIT_REQ_PENDING, 0);
    } else if (m_cells.Valid(ACB_LIMIT_REQ_PENDING)) {
        if (m_cells.Raw(ACB_LIMIT_REQ_PENDING) == 1) {
            CalcCoef();
            m_cells.Put(ACB_LIMIT_REQ_PENDING, 0);
        }
    } else {
        m_cells.Put(ACB_LIMIT_REQ_PENDING, 0);
    }
}

// While off, the group holds level 0 with the limit open. After leaving off, level 0 is kept: 14
// passes compute a real limit, and from the 15th on the limit is ramped open, after which the
// level is freed.
void CEMAcbLiAdjVoltLmtCurr::HandleOff()
{
    if (!m_cells.Valid(ACB_MGR_STATE)) {
        return;
    }
    u32 u32Level = m_cells.U32Or(ACB_REG_LEVEL, ACB_LEVEL_FREE);
    if (m_cells.U32Or(ACB_HOLD_FLAG, 0) != 0) {
        (void)StepCoef(true);
    }
    if (m_cells.Is(ACB_MGR_STATE, ACB_ST_OFF)) {
        // Level 0 is the lowest number, so this claim succeeds whoever held the level before.
        if (ClaimLevel(0) == 1) {
            (void)StepCoef(true);
        }
        s_u32Level0Release = 0;
    } else if (u32Level == 0) {
        s_u32Level0Release += 2;
        // Reached at the 15th pass, when the counter is 30. It is not cleared until the ramp ends,
        // so the request and the ramp go on in each following pass.
        if (s_u32Level0Release > 29) {
            m_cells.Req(ACB_CONNECT_CTRL, ACB_CONNECTED);
            if (StepCoef(false) == 1) {
                s_u32Level0Release = 0;
                (void)ReleaseLevel(0);
            }
        } else {
            // CalcCoef reads the request cell, so it has to be refreshed first.
            UpdateLimitRequest();
            CalcCoef();
        }
    } else {
        s_u32Level0Release = 0;
    }
}

// Mains failure limits the current at level 5. When mains returns, level 5 is kept until the ramp
// reports the limit open, so the current is given back in steps.
void CEMAcbLiAdjVoltLmtCurr::HandleAcFail()
{
    if (!m_cells.Valid(ACB_MGR_STATE) || !m_cells.Valid(ACB_AC_FAIL) || m_cells.Is(ACB_MGR_STATE, ACB_ST_OFF)) {
        return;
    }
    u32 u32Level = m_cells.U32Or(ACB_REG_LEVEL, ACB_LEVEL_FREE);
    if (m_cells.Is(ACB_AC_FAIL, 1)) {
        // Fails while a lower level is held; the coefficient is then left to that holder.
        if (ClaimLevel(5) == 1) {
            UpdateLimitRequest();
            CalcCoef();
        }
    } else if (u32Level == 5) {
        if (StepCoef(false) == 1) {
            (void)ReleaseLevel(5);
        }
    }
}

// Returns 1 when the caller holds the level afterwards, either newly won or already its own. A
// lower number displaces a higher one.
u32 CEMAcbLiAdjVoltLmtCurr::ClaimLevel(u32 u32Level)
{
    u32 u32Current = m_cells.U32Or(ACB_REG_LEVEL, ACB_LEVEL_FREE);
    if (u32Level < u32Current) {
        m_cells.Put(ACB_REG_LEVEL, u32Level);
        EM_ACBA_LOG(IVRA_LOG_ERR, "LL:%d", u32Level);
        return 1;
    }
    return (u32Level == u32Current) ? 1 : 0;
}

// Frees the level only if the caller's number holds it, so a holder that has since taken over is
// not thrown out. The result is 1 either way.
u32 CEMAcbLiAdjVoltLmtCurr::ReleaseLevel(u32 u32Level)
{
    if (m_cells.U32Or(ACB_REG_LEVEL, ACB_LEVEL_FREE) == u32Level) {
        m_cells.Put(ACB_REG_LEVEL, ACB_LEVEL_FREE);
        EM_ACBA_LOG(IVRA_LOG_ERR, "UmL:%d", u32Level);
    }
    return 1;
}

// Float charge is fixed at 0.1 of capacity whatever the setting; other states use the setting, or
// 0.4 when it is invalid. The cell is rewritten only on a change above 0.001.
void CEMAcbLiAdjVoltLmtCurr::UpdateLimitRequest()
{
    bool bFloat = m_cells.Is(ACB_MGR_STATE, ACB_ST_FLOAT);
    float fLimit = m_cells.F32(ACB_CURR_LIMIT);
    if (bFloat || !m_cells.Valid(ACB_CURR_LIMIT)) {
        fLimit = bFloat ? 0.1f : 0.4f;
    }
    if (!m_cells.Valid(ACB_LIMIT_REQ) || fabsf(m_cells.F32(ACB_LIMIT_REQ) - fLimit) > 0.001f) {
        m_cells.PutF(ACB_LIMIT_REQ, fLimit);
        EM_ACBA_LOG(IVRA_LOG_ERR, "P:%.02f", static_cast<double>(fLimit));
    }
}

// Adds the battery's allowed current to the load and expresses the sum in percent of the rated
// rectifier current.
void CEMAcbLiAdjVoltLmtCurr::CalcCoef()
{
    float fLimit = LimitRequest();
    float fOnline = m_cells.F32(ACB_ONLINE_CAP);
    // Without a usable capacity or limit no cap can be worked out, so the limit is opened.
    if (!m_cells.Valid(ACB_ONLINE_CAP) || fabsf(fOnline) <= 0.001f || fLimit < 0.0f) {
        SetCoef(ACB_NO_LIMIT);
        return;
    }
    u32 u32Starting = 0;
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        u32Starting += CellIs(m_mods.At(i), ACBM_RUN_STATE, 1) ? 1u : 0u;
    }
    float fLoad = m_cells.F32(ACB_LOAD_CURRENT);
    fLoad = (m_cells.Valid(ACB_LOAD_CURRENT) && fLoad > 0.0f) ? fLoad : 0.0f;
    // The smaller of what the running modules can take and what the limit allows for the online
    // capacity.
    float fBattery = EmAcb_Min(ModuleChargeCapacity(), fOnline * fLimit);
    // Each starting module adds 3, and the floor of 10 keeps some charge current when no module is
    // running yet.
    fBattery = EmAcb_Max(3.0f * static_cast<float>(u32Starting) + fBattery, 10.0f);
    float fTotal = fBattery + fLoad;
    float fRated = m_cells.F32(ACB_RECT_RATED_CUR);
    float fCoef = ACB_NO_LIMIT;
    if (m_cells.Valid(ACB_RECT_RATED_CUR) && fabsf(fRated) > 0.001f) {
        // One running module of 50 with limit 0.4 and load 30: min(30, 20) + 30 = 50, which at a
        // rated 200 gives 25.
        fCoef = fTotal * 100.0f / fRated;
    }
    SetCoef(fCoef);
}

// Sums running modules only: capacity 50 counts 30, capacity 100 counts 50, and a capacity of zero
// is taken as 50 at half, so 25.
float CEMAcbLiAdjVoltLmtCurr::ModuleChargeCapacity() const
{
    float fSum = 0.0f;
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (!CellValid(pModule, ACBM_RUN_STATE) || !CellValid(pModule, ACBM_CAPACITY) ||
            !CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING)) {
            continue;
        }
        float fCap = GetCellF(pModule, ACBM_CAPACITY);
        if (fabsf(fCap) <= 0.001f) {
            fSum += 50.0f * 0.5f;
        } else {
            fSum += fCap * (EmAcb_Near(fCap, 50.0f) ? 0.6f : 0.5f);
        }
    }
    return fSum;
}

void CEMAcbLiAdjVoltLmtCurr::SetCoef(float fCoef)
{
    // The negated test also catches NaN, which fails both comparisons.
    if (!(fCoef > 1.0f && fCoef < ACB_NO_LIMIT)) {
        fCoef = (fCoef < 1.0f || EmAcb_Near(fCoef, 1.0f)) ? 1.0f : ACB_NO_LIMIT;
    }
    float fRect = m_cells.F32(ACB_RECT_LIMIT_COEF);
    if (!s_bCoefLogged) {
        s_bCoefLogged = true;
        s_fLoggedCoef = fRect;
    }
    // Compares with the cell, so the request is repeated on each call until the cell shows the new
    // value.
    if (fabsf(fRect - fCoef) > 0.001f) {
        EM_ACBA_LOG(IVRA_LOG_INF, "L:%.02f", static_cast<double>(fCoef));
        m_cells.ReqF(ACB_RECT_LIMIT_COEF, fCoef);
    }
    /* a last value that was never valid is logged over */
    if (!(fabsf(s_fLoggedCoef - fCoef) <= 1.0f)) {
        s_fLoggedCoef = fCoef;
        EM_ACBA_LOG(IVRA_LOG_ERR, "L:%.02f", static_cast<double>(fCoef));
    }
}

// Returns 1 only when the cell already reads fully open. A call that asks for the open limit still
// returns 0, and callers learn of it on a later pass.
u32 CEMAcbLiAdjVoltLmtCurr::StepCoef(bool bRelease)
{
    float fCoef = m_cells.F32Or(ACB_RECT_LIMIT_COEF, ACB_NO_LIMIT);
    if (EmAcb_Near(fCoef, ACB_NO_LIMIT)) {
        s_u32CoefStepCount = 0;
        s_u32Resume = 1;
        s_u32LimitHold = 0;
        return 1;
    }
    if (bRelease) {
        SetCoef(ACB_NO_LIMIT);
        return 0;
    }
    if (s_u32Resume == 1) {
        s_u32Resume = 0;
        EM_ACBA_LOG(IVRA_LOG_ERR, "LPV:%.02f", static_cast<double>(m_cells.F32(ACB_BUS_VOLT)));
        // The voltage set while the limit was open may be well above the bus; starting at the bus
        // keeps the ramp from meeting a large voltage gap.
        SetChargeVolt(m_cells.F32(ACB_BUS_VOLT));
    }
    if (m_uiLimitActive == 1) {
        // Holds for 29 calls while the voltage is being lowered; the 30th lets one step through,
        // with the counter preset so that it is taken at once.
        if (s_u32LimitHold + 2 < 60) {
            s_u32LimitHold += 2;
            return 0;
        }
        s_u32CoefStepCount = 6;
    }
    s_u32LimitHold = 0;
    // Steps on every third call. From 25 with a step of 35 the coefficient goes 60, 95, and then
    // 130, which SetCoef clamps to 121.
    s_u32CoefStepCount += 2;
    if (s_u32CoefStepCount > 5) {
        s_u32CoefStepCount = 0;
        fCoef += CoefStep();
    }
    SetCoef(fCoef);
    return 0;
}

float CEMAcbLiAdjVoltLmtCurr::CoefStep()
{
    if (!m_cells.Valid(ACB_ONLINE_CAP)) {
        return 4.0f;
    }
    float fLimit = LimitRequest();
    float fThreshold = m_cells.F32(ACB_OVER_CURR_THR);
    float fRated = m_cells.F32(ACB_RECT_RATED_CUR);
    float fStep = 4.0f;
    if (fThreshold > fLimit && fabsf(fRated) > 0.001f) {
        // A quarter of the gap between the overcurrent threshold and the limit, in percent of
        // rated current: (0.75 - 0.4) * 800 * 100 / (200 * 4) = 35.
        fStep = (fThreshold - fLimit) * m_cells.F32(ACB_ONLINE_CAP) * 100.0f / (fRated * 4.0f);
    }
    // A zero step would never finish the ramp; the self-comparison is true only for NaN.
    if (fabsf(fStep) <= 0.001f || fStep != fStep) {
        fStep = 4.0f;
    }
    EM_ACBA_LOG(IVRA_LOG_ERR, "DP:%.02f", static_cast<double>(fStep));
    return fStep;
}

// Moves the voltage by a step from the current ratios, normally on every fifth call. The first
// adjustment takes the bus voltage with no step.
void CEMAcbLiAdjVoltLmtCurr::AdjustChargeVolt()
{
    s_u8ChargeStep = static_cast<u8>(s_u8ChargeStep + 2);
    float fStep = 0.0f;
    float fBase = m_cells.F32(ACB_FC_VOLT);
    if (m_uiFirst == 1) {
        if (m_cells.Valid(ACB_BUS_VOLT)) {
            fBase = m_cells.F32(ACB_BUS_VOLT);
            EM_ACBA_LOG(IVRA_LOG_ERR, "FB:%.02f", static_cast<double>(fBase));
        }
    } else {
        fBase = m_cells.F32(ACB_RECT_MANUAL_VOLT);
        if (m_cells.U32Or(ACB_ONLINE_NUM, 0) == 0) {
            fBase = m_cells.F32(ACB_FC_VOLT);
        } else {
            float fX = 1.0f;
            float fY = 1.0f;
            CalcRatios(&fX, &fY);
            fStep = CalcVoltStep(fX, fY);
        }
    }
    // Set on each call, even when the voltage is not changed, so StepCoef can pause the ramp
    // early.
    m_uiLimitActive = (fStep < 0.0f) ? 1u : 0u;
    // A cut larger than 0.1 V acts from the third call: -0.2 does not wait, while -0.05 and raises
    // wait for the fifth.
    if (s_u8ChargeStep < 10 && (s_u8ChargeStep < 6 || fStep >= -0.1f)) {
        return;
    }
    s_u8ChargeStep = 0;
    m_uiFirst = 0;
    // The order sets the priority: the floor from ACB_BLVD_VOLT overrides the target, and the hold
    // cap below overrides both.
    float fVolt = EmAcb_Min(fBase + fStep, GetTargetVolt());
    if (m_cells.Valid(ACB_BLVD_VOLT)) {
        fVolt = EmAcb_Max(fVolt, m_cells.F32(ACB_BLVD_VOLT) + 1.0f);
    }
    if (m_cells.U32Or(ACB_HOLD_FLAG, 0) != 0 && m_cells.Valid(ACB_GROUP_VOLT)) {
        fVolt = EmAcb_Min(fVolt, m_cells.F32(ACB_GROUP_VOLT) + 1.0f);
    }
    SetChargeVolt(fVolt);
}

// Keeps the rectifier voltage ready during discharge. It waits at least five calls at first and
// acts only while the group current is below 1.0.
void CEMAcbLiAdjVoltLmtCurr::AdjustDischargeVolt()
{
    if (!m_cells.Valid(ACB_FC_VOLT) || !m_cells.Valid(ACB_BUS_VOLT) || !m_cells.Valid(ACB_GROUP_CURRENT)) {
        return;
    }
    s_u8DischargeStep = static_cast<u8>(s_u8DischargeStep + 2);
    if (s_u8DischargeStep <= 9 || m_cells.F32(ACB_GROUP_CURRENT) >= 1.0f) {
        return;
    }
    s_u8DischargeStep = 0;
    float fFcVolt = m_cells.F32(ACB_FC_VOLT);
    float fVolt = fFcVolt + 0.1f;
    if (s_u32FirstDischarge == 1) {
        // Approaches ACB_FC_VOLT from the bus: at 54.0 V with a target of 54.5 V it sets 54.3 V;
        // at 54.2 V it reaches 54.5 V and ends the approach.
        fVolt = m_cells.F32(ACB_BUS_VOLT) + 0.3f;
        if (fabsf(fVolt - fFcVolt) < 0.1f) {
            s_u32FirstDischarge = 0;
        }
    }
    fVolt = EmAcb_Min(fVolt, fFcVolt);
    if (m_cells.U32Or(ACB_HOLD_FLAG, 0) != 0 && m_cells.Valid(ACB_GROUP_VOLT)) {
        fVolt = EmAcb_Min(fVolt, m_cells.F32(ACB_GROUP_VOLT) + 1.0f);
    }
    SetChargeVolt(fVolt);
}

float CEMAcbLiAdjVoltLmtCurr::GetTargetVolt() const
{
    if (!m_cells.Valid(ACB_FC_VOLT) || !m_cells.Valid(ACB_EC_VOLT) || !m_cells.Valid(ACB_MGR_STATE)) {
        return 56.4f;
    }
    u32 u32State = m_cells.Raw(ACB_MGR_STATE);
    return (u32State == ACB_ST_FIRST_ON || u32State == ACB_ST_BOOST) ? m_cells.F32(ACB_EC_VOLT)
                                                                      : m_cells.F32(ACB_FC_VOLT);
}

// Y is the group current over its allowed value, X the highest current-to-capacity ratio of a
// running module. Y keeps the caller's value when it cannot be computed; the caller passes 1.0,
// which leads to no step.
void CEMAcbLiAdjVoltLmtCurr::CalcRatios(float *pfX, float *pfY)
{
    float fLimit = LimitRequest();
    float fOnline = m_cells.F32(ACB_ONLINE_CAP);
    if (m_cells.Valid(ACB_ONLINE_CAP) && fabsf(fLimit * fOnline) > 0.001f) {
        *pfY = m_cells.F32(ACB_GROUP_CURRENT) / (fLimit * fOnline);
        EM_ACBA_LOG(IVRA_LOG_INF, "B:%.02f C:%.02f", static_cast<double>(m_cells.F32(ACB_GROUP_CURRENT)),
                    static_cast<double>(fOnline));
    }
    *pfX = 0.0f;
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (!CellValid(pModule, ACBM_CURRENT) || !CellValid(pModule, ACBM_CAPACITY) ||
            !CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING)) {
            continue;
        }
        float fCap = GetCellF(pModule, ACBM_CAPACITY);
        if (fabsf(fCap) > 0.001f) {
            *pfX = EmAcb_Max(*pfX, GetCellF(pModule, ACBM_CURRENT) / fCap);
        }
    }
}

// Looks up one step for X and one for Y. Both tables depend on row order, as the first matching
// row wins: 1.2 takes the 1.15 row, -0.2 V.
float CEMAcbLiAdjVoltLmtCurr::CalcVoltStep(float fX, float fY)
{
    float fSx = 0.0f;
    float fSy = 0.0f;
    if (fX > 1.0f) {
        for (const EmAcbVoltStepRow &stRow : g_astAcbOverCurrent) {
            if (stRow.fThreshold < fX) {
                fSx = stRow.fStep;
                break;
            }
        }
    }
    if (fY > 1.0f) {
        // Leaves out the last row, so a group ratio above 1.0 and up to 1.02 causes no cut,
        // whereas a module ratio there does.
        for (u32 r = 0; r + 1 < ACB_STEP_ROWS; ++r) {
            if (g_astAcbOverCurrent[r].fThreshold < fY) {
                fSy = g_astAcbOverCurrent[r].fStep;
                break;
            }
        }
    } else if (!(fX > 0.95f && fX < 1.0f)) {
        // No raise while a module is just under its own limit, between 0.95 and 1.0, as a higher
        // voltage could push it over.
        for (const EmAcbVoltStepRow &stRow : g_astAcbUnderCurrent) {
            if (stRow.fThreshold > fY) {
                // Raises shrink with the limit: at 0.1 they are a quarter of the table value.
                fSy = stRow.fStep * (LimitRequest() / 0.4f);
                break;
            }
        }
    }
    float fStep = CombineStep(fSx, fSy);
    EM_ACBA_LOG(IVRA_LOG_INF, "X:%.02f Y:%.02f", static_cast<double>(fX), static_cast<double>(fY));
    EM_ACBA_LOG(IVRA_LOG_INF, "X:%.02f Y:%.02f V:%.02f", static_cast<double>(fSx), static_cast<double>(fSy),
                static_cast<double>(fStep));
    return fStep;
}

// Any cut beats a raise, and of two cuts the deeper one wins; two raises give the larger one.
float CEMAcbLiAdjVoltLmtCurr::CombineStep(float fSx, float fSy) const
{
    if (!m_cells.Valid(ACB_GROUP_CURRENT) || !m_cells.Valid(ACB_ONLINE_CAP)) {
        return 0.0f;
    }
    float fCurrent = m_cells.F32(ACB_GROUP_CURRENT);
    float fOnline = m_cells.F32(ACB_ONLINE_CAP);
    // Dead band for float charge: at capacity 800 a current of 80 to 120 gives no group step,
    // though a module's cut still applies.
    if (m_cells.Is(ACB_MGR_STATE, ACB_ST_FLOAT) && fCurrent >= fOnline * 0.1f - 0.001f &&
        fCurrent <= EmAcb_Max(fOnline * 0.15f, 10.0f) + 0.001f) {
        fSy = 0.0f;
    }
    if (fabsf(fSx) <= 0.001f) {
        fSx = 0.0f;
    }
    if (fabsf(fSy) <= 0.001f) {
        fSy = 0.0f;
    }
    if (fSx >= 0.0f && fSy >= 0.0f) {
        return EmAcb_Max(fSx, fSy);
    }
    return EmAcb_Min(fSx, fSy);
}

// Clamps to 41 to 59 V and requests the voltage only if it differs from the cell. The error-level
// log follows moves above 0.1 V, so small steps do not fill it.
void CEMAcbLiAdjVoltLmtCurr::SetChargeVolt(float fVolt)
{
    if (!(fVolt > 41.0f && fVolt < 59.0f)) {
        fVolt = (fVolt > 59.0f || EmAcb_Near(fVolt, 59.0f)) ? 59.0f : 41.0f;
    }
    float fRect = m_cells.F32(ACB_RECT_MANUAL_VOLT);
    if (!s_bVoltLogged) {
        s_bVoltLogged = true;
        s_fLoggedVolt = fRect;
    }
    if (fabsf(fRect - fVolt) > 0.001f) {
        EM_ACBA_LOG(IVRA_LOG_INF, "V:%.02f", static_cast<double>(fVolt));
        m_cells.ReqF(ACB_RECT_MANUAL_VOLT, fVolt);
    }
    if (!(fabsf(s_fLoggedVolt - fVolt) <= 0.1f)) {
        s_fLoggedVolt = fVolt;
        EM_ACBA_LOG(IVRA_LOG_ERR, "V:%.02f", static_cast<double>(fVolt));
    }
}
