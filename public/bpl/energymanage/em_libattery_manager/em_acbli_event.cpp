/*
 * Turns the group's cells into time counters, limits and flags, and these into event numbers. Run
 * comes first in a pass: it stores the module list, then updates the end voltage, the counters and
 * at last the flags for discharge end and full charge, which build on both. The const checks only
 * read that result, so their answer is as old as the last Run. The counters grow by 2 per Run and
 * mean seconds only with a 2 s pass.
 */
#include "em_acbli_event.h"

#include <math.h>

#include "em_acbli_manage.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_ACBE_SRC "../public/bpl/energymanage/em_libattery_manager/em_acbli_event"
#define EM_ACBE_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_ACBE_SRC, __LINE__, __VA_ARGS__)

// clang-format off
const EmAcbEndVoltRow g_astAcbEndVolt[ACB_END_RATES] = {
    {-0.05f, {54.4f, 53.235f,    53.171867f, 53.092f,    53.020916f, 52.917f,    52.565f,    52.323f,    52.229f,    52.19f,
              52.18f, 52.192f,    52.178f,    52.075634f, 51.929f,    51.691f,    51.367f,    50.824f,    50.73283f,  50.500084f}},
    {-0.1f,  {54.4f, 53.201f,    53.104f,    53.04083f,  52.969f,    52.863f,    52.522343f, 52.265f,    52.18483f,  52.151516f,
              52.136f, 52.118f,   52.071262f, 51.99617f,  51.86f,     51.621f,    51.28134f,  50.721737f, 50.643f,    50.41803f}},
    {-0.2f,  {54.4f, 53.112f,    53.028336f, 52.955f,    52.883f,    52.758625f, 52.442f,    52.196f,    52.124874f, 52.077705f,
              52.06174f, 52.047f, 52.015f,    51.943f,    51.807423f, 51.57931f,  51.24477f,  50.666134f, 50.555134f, 50.32264f}},
    {-0.3f,  {54.4f, 53.02246f,  52.917206f, 52.833996f, 52.743744f, 52.59605f,  52.28884f,  52.044052f, 51.965f,    51.925f,
              51.899f, 51.875896f, 51.837894f, 51.78128f, 51.663837f, 51.447536f, 51.12673f,  50.557583f, 50.420418f, 50.187527f}},
    {-0.4f,  {54.4f, 52.95556f,  52.85195f,  52.764782f, 52.670307f, 52.529453f, 52.23356f,  51.99911f,  51.923f,    51.88f,
              51.852f, 51.82372f, 51.782f,    51.71016f,  51.591953f, 51.38323f,  51.056694f, 50.50019f,  50.35317f,  50.11242f}},
    {-0.5f,  {54.4f, 52.84036f,  52.720036f, 52.629807f, 52.525166f, 52.375042f, 52.07966f,  51.87784f,  51.802f,    51.766f,
              51.74f, 51.712017f, 51.671f,    51.603565f, 51.48069f,  51.279465f, 50.962322f, 50.40698f,  50.246857f, 49.99127f}},
    {-0.6f,  {54.4f, 52.820477f, 52.695023f, 52.591423f, 52.47981f,  52.32579f,  52.024487f, 51.830982f, 51.757687f, 51.716633f,
              51.681f, 51.649f,   51.603916f, 51.52715f,  51.398685f, 51.19471f,  50.879833f, 50.338535f, 50.177845f, 49.926556f}},
};
// clang-format on

static bool ModRunning(const CEMAcbLiBattManage *pModule)
{
    return CellIs(pModule, ACBM_PRESENT, 1) && CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING);
}

static bool FaultBitsSet(const CEMAcbLiBattManage *pModule)
{
    /* an invalid word has them set */
    return (GetCell(pModule, ACBM_STATUS_BITS) & ACBM_FAULT_BITS) != 0;
}

CEMAcbLiEvent::CEMAcbLiEvent() { EM_ACBE_LOG(IVRA_LOG_ERR, "LiE:%p", static_cast<void *>(this)); }

void CEMAcbLiEvent::Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice)
{
    m_cells.Bind(pu32Cells, pSigMgr, pDevice);
}

// The start value in pfBest is also a bound: with 5.0 as the start for a lowest value, a module
// reading 5.0 or more is not found. The comparison is strict, so the first of equal modules wins,
// and pfBest stays as it was when the result is EM_ACB_NONE.
u16 CEMAcbLiEvent::FindRunningExtreme(u16 u16Cell, float *pfBest, bool bHighest) const
{
    u16 u16Found = EM_ACB_NONE;
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (!ModRunning(pModule) || !CellValid(pModule, u16Cell)) {
            continue;
        }
        float fValue = GetCellF(pModule, u16Cell);
        if (bHighest ? (fValue > *pfBest) : (fValue < *pfBest)) {
            *pfBest = fValue;
            u16Found = i;
        }
    }
    return u16Found;
}

// Takes back the acknowledgement once the fault bits are gone, so that the next fault of that
// module counts as new in CheckRestart.
void CEMAcbLiEvent::ClearFaultMarks()
{
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (CellIs(pModule, ACBM_PRESENT, 1) && !FaultBitsSet(pModule)) {
            (void)SetCell(pModule, ACBM_FAULT_MARK, 0u);
        }
    }
}

void CEMAcbLiEvent::Run(u16 u16ModCap, u16 u16ModNum, void **ppModules)
{
    if (!m_cells.Bound()) {
        return;
    }
    m_mods.u16Cap = u16ModCap;
    // A null list becomes an empty one, so the loops do not index a null ppModules.
    m_mods.u16Count = (ppModules != nullptr) ? u16ModNum : 0;
    m_mods.ppModules = ppModules;

    ClearFaultMarks();
    m_uiDischargeStateTime = m_cells.Is(ACB_MGR_STATE, ACB_ST_DISCH) ? m_uiDischargeStateTime + 2 : 0;
    // Has to precede the comparison with the group voltage below, which needs the end voltage of
    // this pass.
    UpdateDischargeEndVolt();

    if (!m_cells.Valid(ACB_GROUP_CURRENT)) {
        m_uiDischargingTime = 0;
        m_uiChargingTime = 0;
    } else {
        float fCurrent = m_cells.F32(ACB_GROUP_CURRENT);
        m_uiDischargingTime = (fCurrent < -1.0f) ? m_uiDischargingTime + 2 : 0;
        m_uiChargingTime = (fCurrent > 1.0f) ? m_uiChargingTime + 2 : 0;
    }
    bool bCharge = m_cells.Is(ACB_MGR_STATE, ACB_ST_FLOAT) || m_cells.Is(ACB_MGR_STATE, ACB_ST_BOOST);
    m_uiChargeStateTime = bCharge ? m_uiChargeStateTime + 2 : 0;

    // One invalid voltage restarts all five times, as an unbroken stretch can no longer be shown.
    if (!m_cells.Valid(ACB_GROUP_VOLT) || !m_cells.Valid(ACB_MIN_CELL_VOLT)) {
        m_uiAbove56Time = 0;
        m_uiAbove55Time = 0;
        m_uiAbove54Time = 0;
        m_uiBelowEndVoltTime = 0;
        m_uiLowCellTime = 0;
    } else {
        float fVolt = m_cells.F32(ACB_GROUP_VOLT);
        m_uiAbove56Time = (fVolt > 56.0f) ? m_uiAbove56Time + 2 : 0;
        m_uiAbove55Time = (fVolt > 55.0f) ? m_uiAbove55Time + 2 : 0;
        m_uiAbove54Time = (fVolt > 54.0f) ? m_uiAbove54Time + 2 : 0;
        bool bBelowEnd = m_cells.Valid(ACB_DISCHARGE_END_VOLT) && m_cells.F32(ACB_DISCHARGE_END_VOLT) > fVolt;
        m_uiBelowEndVoltTime = bBelowEnd ? m_uiBelowEndVoltTime + 2 : 0;
        m_uiLowCellTime = (m_cells.F32(ACB_MIN_CELL_VOLT) < 3.3f) ? m_uiLowCellTime + 2 : 0;
    }

    CheckDischargeEnd();

    // First-on holds the flag at 0; the Raw test there also turns an invalid flag into 0.
    if (!m_cells.Is(ACB_MGR_STATE, ACB_ST_FIRST_ON)) {
        CheckFullCharge();
        ClearFullCharge();
    } else if (m_cells.Raw(ACB_FULL_CHARGED) != 0) {
        m_cells.Put(ACB_FULL_CHARGED, 0);
        EM_ACBE_LOG(IVRA_LOG_ERR, "CFC:%d", 0);
    }
}

// Judges the discharge rate by time alone. Reaching depth D at rate r takes D / (100 r) hours,
// divided by the time multiple; the rows run from slow to fast, and the first whose time has
// passed is taken. With 85 % and multiple 1, 0.05 C needs 17 h and 0.1 C 8.5 h, so 9 h of
// discharge select 0.1 C and 50.721737 V. If none of the first six has passed, the 0.6 C row is
// used.
void CEMAcbLiEvent::UpdateDischargeEndVolt()
{
    float fDod = m_cells.F32Or(ACB_DOD_LIMIT, 85.0f);
    if (!m_cells.Valid(ACB_GROUP_CURRENT)) {
        return;
    }
    float fHours = static_cast<float>(m_uiDischargeStateTime) / 3600.0f;
    float fMultiple = static_cast<float>(EmPublic_TimeMultiple(m_cells.Raw(ACB_TIME_MULTIPLE_H)));
    u32 u32Row = ACB_END_RATES - 1;
    for (u32 r = 0; r + 1 < ACB_END_RATES; ++r) {
        float fRate = fabsf(g_astAcbEndVolt[r].fRate);
        if (fHours + 0.001f > fDod / (fRate * 100.0f) / fMultiple) {
            u32Row = r;
            EM_ACBE_LOG(IVRA_LOG_DBG, "CL:%d", r);
            break;
        }
    }
    /* a depth beyond the last column (outside the setting's range) takes the last column */
    u32 u32Col = ACB_END_DODS - 1;
    // Rounds the depth up to the next 5 %: 82 gives column 17 (85 %), and the 0.001 margin keeps
    // 85 itself in column 17.
    for (u32 c = 0; c < ACB_END_DODS; ++c) {
        if (static_cast<float>(c * 5u) > fDod - 0.001f) {
            u32Col = c;
            break;
        }
    }
    EM_ACBE_LOG(IVRA_LOG_DBG, "DL:%d", u32Col);
    float fEnd = g_astAcbEndVolt[u32Row].afVolt[u32Col];
    m_cells.PutF(ACB_DISCHARGE_END_VOLT, fEnd);
    EM_ACBE_LOG(IVRA_LOG_DBG, "DV:%02f", static_cast<double>(fEnd));
}

// The flag can rise only in the discharge state; in another state bEnd stays false and the flag
// falls. The early returns leave it as it was.
void CEMAcbLiEvent::CheckDischargeEnd()
{
    if (!m_cells.Valid(ACB_TOTAL_CAP) || !m_cells.Valid(ACB_ONLINE_CAP) || !m_cells.Valid(ACB_GROUP_VOLT)) {
        return;
    }
    float fLowest = 5.0f;
    u16 u16Module = FindRunningExtreme(ACBM_MIN_CELL_VOLT, &fLowest, false);
    if (u16Module == EM_ACB_NONE) {
        return;
    }
    const CEMAcbLiBattManage *pModule = m_mods.At(u16Module);
    if (!CellValid(pModule, ACBM_CAPACITY) || fabsf(GetCellF(pModule, ACBM_CAPACITY)) <= 0.001f) {
        return;
    }
    float fCap = GetCellF(pModule, ACBM_CAPACITY);
    // Half of this unit decides the last clause below: with the group above 51.2 V, a weak cell
    // ends the discharge only if little capacity is online besides its module. For a total of 4800
    // Ah the unit is 100: 100 Ah online less a 100 Ah module ends it, 200 Ah online does not.
    float fUnit = m_cells.F32(ACB_TOTAL_CAP) / 48.0f;
    float fVolt = m_cells.F32(ACB_GROUP_VOLT);
    bool bEnd = false;
    if (m_cells.Is(ACB_MGR_STATE, ACB_ST_DISCH)) {
        bEnd = (m_cells.Valid(ACB_DISCHARGE_END_VOLT) && m_cells.F32(ACB_DISCHARGE_END_VOLT) > fVolt) ||
               (fLowest < 3.0f && fVolt < 51.2f) ||
               (fLowest < 3.0f && fVolt > 51.2f && (m_cells.F32(ACB_ONLINE_CAP) - fCap) < fUnit / 2.0f + 0.001f);
    }
    if (bEnd && !m_cells.Is(ACB_DOD_REACHED, 1)) {
        /* 0 or invalid */
        m_cells.Put(ACB_DOD_REACHED, 1);
        EM_ACBE_LOG(IVRA_LOG_INF, "Disch DOD!");
    } else if (!bEnd && m_cells.Is(ACB_DOD_REACHED, 1)) {
        m_cells.Put(ACB_DOD_REACHED, 0);
        EM_ACBE_LOG(IVRA_LOG_INF, "CLR DOD!");
    }
}

void CEMAcbLiEvent::CheckFullCharge()
{
    if (!m_cells.Valid(ACB_TOTAL_CAP) || !m_cells.Valid(ACB_ONLINE_CAP) || !m_cells.Valid(ACB_GROUP_VOLT)) {
        return;
    }
    // Both are divisors below, so neither may be 0. They shorten the waits: 1380 s become 138 s at
    // a multiple of 10.
    u32 u32MultH = EmPublic_TimeMultiple(m_cells.Raw(ACB_TIME_MULTIPLE_H));
    u32 u32MultMin = EmPublic_TimeMultiple(m_cells.Raw(ACB_TIME_MULTIPLE_MIN));
    float fHighest = 0.0f;
    float fLowest = 5.0f;
    u16 u16High = FindRunningExtreme(ACBM_MAX_CELL_VOLT, &fHighest, true);
    u16 u16Low = FindRunningExtreme(ACBM_MIN_CELL_VOLT, &fLowest, false);
    if (u16High == EM_ACB_NONE || u16Low == EM_ACB_NONE) {
        return;
    }
    const CEMAcbLiBattManage *pHigh = m_mods.At(u16High);
    if (!CellValid(pHigh, ACBM_CAPACITY) || fabsf(GetCellF(pHigh, ACBM_CAPACITY)) <= 0.001f) {
        return;
    }
    float fCap = GetCellF(pHigh, ACBM_CAPACITY);
    float fUnit = m_cells.F32(ACB_TOTAL_CAP) / 48.0f;
    if (!m_cells.Valid(ACB_FC_MIN_TIME)) {
        return;
    }
    float fMinTime = m_cells.F32(ACB_FC_MIN_TIME);
    // The range test comes first because converting NaN or an out-of-range float to u32 is
    // undefined.
    u32 u32MinTime = (fMinTime > 0.0f && fMinTime < 4.0e9f) ? static_cast<u32>(fMinTime) : 0u;
    if (!(m_uiChargeStateTime > u32MinTime / u32MultMin)) {
        return;
    }
    float fVolt = m_cells.F32(ACB_GROUP_VOLT);
    // At multiple 1 the group must stay above 56 V for more than 300 s, above 55 V for 1380 s or
    // above 54 V for 6780 s. Cell voltages decide at once: the lowest above 3.45 V, or the highest
    // above 3.6 V with the group above 54.4 V. Below 54.4 V that one cell counts only if less than
    // about half a unit is online besides its module.
    bool bFull = m_uiAbove56Time > 300u / u32MultMin || m_uiAbove55Time >= 1380u / u32MultH ||
                 m_uiAbove54Time >= 6780u / u32MultH || fLowest > 3.45f || (fHighest > 3.6f && fVolt > 54.4f) ||
                 (fHighest > 3.6f && fVolt < 54.4f && (m_cells.F32(ACB_ONLINE_CAP) - fCap) < fUnit / 2.0f + 0.001f);
    if (bFull && !m_cells.Is(ACB_FULL_CHARGED, 1)) {
        m_cells.Put(ACB_FULL_CHARGED, 1);
        EM_ACBE_LOG(IVRA_LOG_ERR, "FC:%d", 1);
    }
}

void CEMAcbLiEvent::ClearFullCharge()
{
    if (m_cells.Raw(ACB_FULL_CHARGED) == 0) {
        return;
    }
    if (m_uiBelowEndVoltTime > 20 || m_uiLowCellTime > 20 ||
        (m_cells.Is(ACB_AC_FAIL, 1) && m_uiDischargingTime > 180)) {
        m_cells.Put(ACB_FULL_CHARGED, 0);
        EM_ACBE_LOG(IVRA_LOG_ERR, "ClrFC:%d", 0);
        // Left running, a time past its limit would set the flag again in the next pass while the
        // voltage still holds.
        m_uiAbove56Time = 0;
        m_uiAbove55Time = 0;
        m_uiAbove54Time = 0;
    }
}

/* A group flag set while its companion reads 0. */
bool CEMAcbLiEvent::GroupFlagsForbid() const
{
    return (m_cells.Is(ACB_FLAG_A, 1) && m_cells.Is(ACB_FLAG_A_OK, 0)) ||
           (m_cells.Is(ACB_FLAG_B, 1) && m_cells.Is(ACB_FLAG_B_OK, 0)) ||
           (m_cells.Is(ACB_FLAG_C, 1) && m_cells.Is(ACB_FLAG_C_OK, 0));
}

// Silent once ACB_FIRST_ON_DONE is nonzero; an invalid value counts as not done. The module list
// is that of the last Run. A fault already marked by first-on does not count, so a lasting fault
// does not ask for a restart again.
u32 CEMAcbLiEvent::CheckRestart() const
{
    if (m_cells.U32Or(ACB_FIRST_ON_DONE, 0) != 0) {
        return 0;
    }
    bool bFault = false;
    for (u16 i = 0; i < m_mods.u16Count && !bFault; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        /* a fault not yet acknowledged: the mark reads 0 or is invalid */
        bFault = CellIs(pModule, ACBM_PRESENT, 1) &&
                 (!CellValid(pModule, ACBM_FAULT_MARK) || GetCell(pModule, ACBM_FAULT_MARK) == 0) &&
                 FaultBitsSet(pModule);
    }
    return (m_cells.Is(ACB_RESTART_FLAG1, 1) || m_cells.Is(ACB_RESTART_FLAG2, 1) || bFault) ? ACB_EV_RESTART : 0;
}

u32 CEMAcbLiEvent::CheckFirstOnDone() const { return m_cells.Is(ACB_FIRST_ON_DONE, 1) ? ACB_EV_FIRST_ON_END : 0; }

// 60 means 30 passes in a row below -1 A; one weaker reading starts the count over.
u32 CEMAcbLiEvent::CheckDischarge() const { return (m_uiDischargingTime >= 60) ? ACB_EV_DISCHARGE : 0; }

u32 CEMAcbLiEvent::CheckCharge() const { return (m_uiChargingTime >= 60) ? ACB_EV_CHARGE : 0; }

u32 CEMAcbLiEvent::CheckBoost() const
{
    if (m_uiChargingTime < 60) {
        return 0;
    }
    // An invalid ACB_ONLINE_NUM counts as nothing online and forbids boost, while invalid flags
    // count as not set.
    bool bForbid = m_cells.Is(ACB_FULL_CHARGED, 1) || m_cells.U32Or(ACB_ONLINE_NUM, 0) == 0 || GroupFlagsForbid() ||
                   m_cells.U32Or(ACB_SHED_FLAG, 0) != 0 || m_cells.U32Or(ACB_HOLD_FLAG, 0) != 0;
    return bForbid ? 0 : ACB_EV_BOOST;
}

u32 CEMAcbLiEvent::CheckFloat() const
{
    if (!m_cells.Valid(ACB_ONLINE_NUM)) {
        return 0;
    }
    // ACB_SHED_FLAG blocks boost without asking for float, so by itself it leads to neither event.
    bool bFloat = m_cells.Is(ACB_FULL_CHARGED, 1) || m_cells.Is(ACB_ONLINE_NUM, 0) || GroupFlagsForbid() ||
                  m_cells.U32Or(ACB_HOLD_FLAG, 0) != 0;
    return bFloat ? ACB_EV_FLOAT : 0;
}

u32 CEMAcbLiEvent::CheckManualOff() const
{
    return (m_cells.Is(ACB_ON_OFF_CTRL, 0) && m_cells.Is(ACB_SYS_CTRL_MODE, 1)) ? ACB_EV_MANUAL_OFF : 0;
}

u32 CEMAcbLiEvent::CheckOnAgain() const
{
    // All three cells must be valid, though each mode looks at only one of the other two.
    if (!m_cells.Valid(ACB_ON_OFF_CTRL) || !m_cells.Valid(ACB_SYS_CTRL_MODE) || !m_cells.Valid(ACB_CONNECT_CTRL)) {
        return 0;
    }
    bool bOn = (m_cells.Is(ACB_SYS_CTRL_MODE, 1) && m_cells.Is(ACB_ON_OFF_CTRL, 1)) ||
               (m_cells.Is(ACB_SYS_CTRL_MODE, 0) && m_cells.Is(ACB_CONNECT_CTRL, ACB_DISCONNECT_REQ));
    return bOn ? ACB_EV_ON_AGAIN : 0;
}
