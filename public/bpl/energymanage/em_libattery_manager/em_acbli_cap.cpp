/*
 * Counts charge: each Run turns the present ACB_REMAIN_PERCENT into ampere-hours, adds the charge
 * of one interval and requests the new percentage as a setting. The result is not kept in the
 * object, so the next Run starts from what the cell then reads. The sum takes 10 s to lie between
 * two runs.
 */
#include "em_acbli_cap.h"

#include <math.h>

#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_ACBC_SRC "../public/bpl/energymanage/em_libattery_manager/em_acbli_cap"
#define EM_ACBC_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_ACBC_SRC, __LINE__, __VA_ARGS__)

/* FullCharged as the last run saw it. */
static u32 s_u32LastFullCharged = 0;

void CEMAcbLiBattCap::ResetShared() { s_u32LastFullCharged = 0; }

CEMAcbLiBattCap::~CEMAcbLiBattCap() { m_cells.Bind(nullptr, nullptr, nullptr); }

void CEMAcbLiBattCap::Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice)
{
    m_cells.Bind(pu32Cells, pSigMgr, pDevice);
}

void CEMAcbLiBattCap::Run()
{
    if (!m_cells.Bound()) {
        return;
    }
    Restore();
    UpdateCapacity();
}

void CEMAcbLiBattCap::Restore()
{
    // Happens once, as soon as the setting is valid. It only seeds the base for logging, since the
    // percentage itself lives in the cell.
    if (m_uiRestore == 1 && m_cells.Valid(ACB_REMAIN_PERCENT)) {
        m_fLoggedPercent = m_cells.F32(ACB_REMAIN_PERCENT);
        m_uiRestore = 0;
        EM_ACBC_LOG(IVRA_LOG_ERR, "C>RP:%.2f", static_cast<double>(m_fLoggedPercent));
    }
}

float CEMAcbLiBattCap::ChargeDelta() const
{
    if (!m_cells.Valid(ACB_GROUP_CURRENT) || !m_cells.Valid(ACB_ONLINE_CAP)) {
        return 0.0f;
    }
    float fCurrent = m_cells.F32(ACB_GROUP_CURRENT);
    // A discharge under 0.5 % of the online capacity counts as none: at 200 Ah, currents between
    // -1 A and 0 are dropped.
    if (fCurrent > -0.005f * m_cells.F32(ACB_ONLINE_CAP) && fCurrent < 0.0f) {
        return 0.0f;
    }
    float fEff = (fCurrent > 0.0f && m_cells.Valid(ACB_CHARGE_EFF)) ? m_cells.F32(ACB_CHARGE_EFF) : 1.0f;
    // 36 A at efficiency 0.95 give 36 * 0.95 * 10 / 3600 = 0.095 Ah.
    float fDelta = fCurrent * fEff * 10.0f / 3600.0f;
    EM_ACBC_LOG(IVRA_LOG_DBG, "DC:%.02f", static_cast<double>(fDelta));
    return fDelta;
}

void CEMAcbLiBattCap::ClampPercent(float *pfPercent)
{
    if (*pfPercent > 0.0f && *pfPercent < 100.0f && fabsf(*pfPercent) > 0.001f) {
        return;
    }
    *pfPercent = (*pfPercent < 0.0f || fabsf(*pfPercent) <= 0.001f) ? 0.0f : 100.0f;
}

void CEMAcbLiBattCap::UpdateCapacity()
{
    if (!m_cells.Valid(ACB_REMAIN_PERCENT) || !m_cells.Valid(ACB_ONLINE_CAP)) {
        return;
    }
    float fOnline = m_cells.F32(ACB_ONLINE_CAP);
    float fAh = fOnline * m_cells.F32(ACB_REMAIN_PERCENT) / 100.0f + ChargeDelta();
    if (fabsf(fOnline) <= 0.001f) {
        return;
    }
    float fPercent = fAh / fOnline * 100.0f;
    u32 u32Full = m_cells.U32Or(ACB_FULL_CHARGED, 0);
    // Only a change counts, so a flag that stays 1 forces 100 once and a later discharge can lower
    // the value. The returns above leave a change pending.
    if (u32Full != s_u32LastFullCharged) {
        s_u32LastFullCharged = u32Full;
        if (u32Full == 1) {
            fPercent = 100.0f;
            EM_ACBC_LOG(IVRA_LOG_ERR, "C>FP:%.02f", 100.0);
        }
    }
    ClampPercent(&fPercent);
    m_cells.ReqF(ACB_REMAIN_PERCENT, fPercent);
    if (fabsf(fPercent - m_fLoggedPercent) > 5.0f) {
        EM_ACBC_LOG(IVRA_LOG_ERR, "C>%.02f", static_cast<double>(fPercent));
        m_fLoggedPercent = fPercent;
    }
}
