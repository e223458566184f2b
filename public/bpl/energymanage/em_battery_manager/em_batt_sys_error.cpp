/*
 * System-error watchdogs of the lead-acid manager: a boost charge, a battery
 * test, a current limit in float charge or a voltage command outside the
 * float band that lasts far longer than it should resets the charge
 * management to its start. Each counter measures one uninterrupted stretch
 * and is cleared whenever its situation is absent.
 */
#include <math.h>

#include "em_battery_manager.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_SE_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_sys_error"
#define EM_SE_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_SE_SRC, __LINE__, __VA_ARGS__)

#define SE_COUNT_CEILING 0xEFFFFFFEu
#define SE_NO_LIMIT 121.0f
#define SE_CUR_LIMIT_TIME 172800u   /* 48 h */
#define SE_VOLT_LOWER_DEFAULT 51.5f
#define SE_VOLT_UPPER_DEFAULT 55.5f
#define SE_VOLT_LOWER_CAP 51.0f

namespace {

void Grow(u32 &u32Counter, u32 u32Dt)
{
    if (u32Counter <= SE_COUNT_CEILING) {
        u32Counter += u32Dt;
    }
}

/* A limit in seconds from a setting plus a margin, shortened by the time multiple (never 0). */
u64 ScaledLimit(u32 u32Setting, u32 u32Margin, u32 u32UnitSeconds, u32 u32Multiple)
{
    return (static_cast<u64>(u32Setting) + u32Margin) * u32UnitSeconds / (u32Multiple == 0 ? 1u : u32Multiple);
}

}  // namespace

void CEMBattGroupManager::SysErrorChecks(u32 u32Dt)
{
    BoostErrCheck(u32Dt);
    TestErrCheck(u32Dt);
    CurrentErrCheck(u32Dt);
    VoltErrCheck(u32Dt);
}

void CEMBattGroupManager::BoostErrCheck(u32 u32Dt)
{
    if (!EmBatt_Is(m_pu32Cells, BC_MGR_STATE, BMS_BOOST)) {
        m_u32BcErrTime = 0;
        return;
    }
    Grow(m_u32BcErrTime, u32Dt);
    u32 u32Sched = 0, u32Max = 0;
    if (GetParamU32(BC_SCHED_EC_DUR, &u32Sched) != 0 || GetParamU32(BC_EC_MAX_DUR, &u32Max) != 0) {
        m_u32BcErrTime = 0;
        return;
    }
    const u64 u64Limit = ScaledLimit(u32Sched > u32Max ? u32Sched : u32Max, 2, 3600, GetTimeMultiple(1));
    if (m_u32BcErrTime > u64Limit) {
        m_u32BcErrTime = 0;
        EM_SE_LOG(IVRA_LOG_ERR, "C> SYS ERR BY BC");
        ResetFsm();
    }
}

void CEMBattGroupManager::TestErrCheck(u32 u32Dt)
{
    if (!EmBatt_Is(m_pu32Cells, BC_MGR_STATE, BMS_TEST)) {
        m_u32TestErrTime = 0;
        return;
    }
    Grow(m_u32TestErrTime, u32Dt);
    u32 u32End = 0, u32Short = 0, u32Simple = 0;
    if (GetParamU32(BC_TEST_END_TIME, &u32End) != 0 || GetParamU32(BC_SHORT_TEST_TIME, &u32Short) != 0 ||
        GetParamU32(BC_SIMPLE_TEST_TIME, &u32Simple) != 0) {
        m_u32TestErrTime = 0;
        return;
    }
    u32 u32Longest = u32End > u32Short ? u32End : u32Short;
    u32Longest = u32Longest > u32Simple ? u32Longest : u32Simple;
    const u64 u64Limit = ScaledLimit(u32Longest, 120, 60, GetTimeMultiple(0));
    if (m_u32TestErrTime > u64Limit) {
        m_u32TestErrTime = 0;
        EM_SE_LOG(IVRA_LOG_ERR, "C> SYS ERR BY TEST");
        ResetFsm();
    }
}

void CEMBattGroupManager::CurrentErrCheck(u32 u32Dt)
{
    u32 u32State = 0, u32Mode = 0, u32AllAcFail = 0;
    float fLimit = 0.0f;
    if (GetParamU32(BC_MGR_STATE, &u32State) != 0 || GetParamU32(BC_CTRL_MODE, &u32Mode) != 0 ||
        GetParamF32(BC_RECT_LIMIT, &fLimit) != 0 || GetParamU32(BC_RECT_ALL_AC_FAIL, &u32AllAcFail) != 0 ||
        u32State != BMS_FLOAT || u32Mode == 1) {
        m_u32CurErrTime = 0;
        return;
    }
    if (EmBatt_Near(fLimit, SE_NO_LIMIT) || fLimit > SE_NO_LIMIT || u32AllAcFail != 0) {
        m_u32CurErrTime = 0;
    } else {
        Grow(m_u32CurErrTime, u32Dt);
    }
    if (m_u32CurErrTime > SE_CUR_LIMIT_TIME) {
        EM_SE_LOG(IVRA_LOG_ERR, "C> SYS ERR BY CURRENT %.03f %d ,%d ", static_cast<double>(fLimit),
                  static_cast<int>(SE_CUR_LIMIT_TIME), static_cast<int>(m_u32CurErrTime));
        m_u32CurErrTime = 0;
        ResetFsm();
    }
}

void CEMBattGroupManager::VoltErrCheck(u32 u32Dt)
{
    u32 u32State = 0, u32Mode = 0;
    if (GetParamU32(BC_MGR_STATE, &u32State) != 0 || GetParamU32(BC_CTRL_MODE, &u32Mode) != 0 ||
        u32State != BMS_FLOAT || u32Mode == 1) {
        m_u32VoltErrTime = 0;
        return;
    }
    float fMin = SE_VOLT_LOWER_DEFAULT;
    if (GetParamF32(BC_CHG_VOLT_LOWER, &fMin) != 0) {
        fMin = SE_VOLT_LOWER_DEFAULT;
    }
    if (fMin > SE_VOLT_LOWER_CAP) {
        fMin = SE_VOLT_LOWER_CAP;
    }
    float fVht = 0.0f, fFc = 0.0f;
    const bool bVht = GetParamF32(BC_VHT_PROT_VOLT, &fVht) == 0;
    const bool bFc = GetParamF32(BC_FC_VOLT, &fFc) == 0;
    if (bVht && fVht < fMin) {
        fMin = fVht;
    }
    if (bFc && fFc < fMin) {
        fMin = fFc;
    }

    float fUpper = SE_VOLT_UPPER_DEFAULT;
    if (GetParamF32(BC_CHG_VOLT_UPPER, &fUpper) != 0) {
        fUpper = SE_VOLT_UPPER_DEFAULT;
    }
    float fMax = fUpper;
    bool bHighSuppressed = false;
    float fEc = 0.0f;
    if (GetParamF32(BC_EC_VOLT, &fEc) == 0) {
        if (fEc > fMax) {
            fMax = fEc;
        }
        /* a boost voltage at the upper bound, or a float voltage above it, is the operator's choice */
        bHighSuppressed = fabsf(fEc - fUpper) <= 0.2f || (bFc && fabsf(fEc - fFc) <= 0.2f && fEc > fUpper);
    }

    const float fCmd = CurrentVoltCommand();
    const bool bError = fCmd < fMin - 1.0f || (fCmd > fMax - 0.2f && !bHighSuppressed);
    if (bError && EmBatt_Is(m_pu32Cells, BC_RECT_ALL_AC_FAIL, 0)) {
        Grow(m_u32VoltErrTime, u32Dt);
    } else {
        m_u32VoltErrTime = 0;
    }
    const u32 u32Limit = (GetTimeMultiple(1) > 1) ? 3600u : 24u * 3600u;
    if (m_u32VoltErrTime > u32Limit) {
        EM_SE_LOG(IVRA_LOG_ERR, "C> SYS ERR BY VOLT %0.2f @ %d : %d", static_cast<double>(fCmd),
                  static_cast<int>(u32Limit), static_cast<int>(m_u32VoltErrTime));
        m_u32VoltErrTime = 0;
        ResetFsm();
    }
}
