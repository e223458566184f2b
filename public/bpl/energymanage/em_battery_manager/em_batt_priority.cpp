/*
 * The battery supply priority: a four-state machine over the charge of the
 * strings, the distance to a disconnect limit (BLVD, LLVD, LLVD2 and the
 * system's own LVD) and the health of the group; the priority word follows
 * the state after every working step.
 */
#include <math.h>

#include "em_batt_priority.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_BP_SRC "../public/bpl/energymanage/em_battery_manager/em_battery_priority"
#define EM_BP_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BP_SRC, __LINE__, __VA_ARGS__)

#define BP_TIMER_CEILING 32766u
#define BP_VOLT_COUNT_MAX 128u
#define BP_VOLT_COUNT_DUE 9u
#define BP_NO_ROW_VOLT 42.0f
#define BP_MIN_TIME_MIN 12u

namespace {

/* The disconnect rows: enable, mode, voltage, time, capacity. */
struct DisconnectRow {
    u16 u16Enable, u16Mode, u16Volt, u16Time, u16Cap;
};
/* the LLVD rows lie as five consecutive entries */
constexpr DisconnectRow Consecutive(u16 u16First)
{
    return {u16First, static_cast<u16>(u16First + 1), static_cast<u16>(u16First + 2), static_cast<u16>(u16First + 3),
            static_cast<u16>(u16First + 4)};
}
const DisconnectRow kRows[] = {
    {BC_BLVD_EN, BC_BLVD_MODE, BC_BLVD_VOLT, BC_BLVD_TIME, BC_BLVD_CAP},
    Consecutive(BC_LLVD_EN),
    Consecutive(BC_LLVD2_EN),
};
const u16 kOffsets[] = {1, 3, 5, 1};

u16 Grow(u16 u16Value) { return (u16Value <= BP_TIMER_CEILING) ? static_cast<u16>(u16Value + 2) : u16Value; }

}  // namespace

u32 CEMBattPriority::Bind(u32 *pu32Cells, EmDeviceCfg *pstPara)
{
    if (pu32Cells == nullptr || pstPara == nullptr) {
        return 1;
    }
    m_pSigValue = pu32Cells;
    m_pusPrioWord = &pstPara->u16Priority;
    m_usBasePrio = pstPara->u16Priority;
    m_usFloatOkTime = 0;
    m_usLowTime = 0;
    m_u32PrioState = BPRIO_CHARGED;
    m_u32StringMask = 0;
    m_ucStringNum = 0;
    m_u8Divider = 0;
    return 0;
}

bool CEMBattPriority::Enabled()
{
    const u32 u32Entry = m_pSigValue[BC_B5_SRC];
    const u32 u32Off = m_pSigValue[BC_OFF_FLAG];
    if (!m_bEnableSeen) {
        m_bEnableSeen = true;
        m_u32SeenEntry185 = u32Entry;
        m_u32SeenOffFlag = u32Off;
    }
    if (u32Entry != m_u32SeenEntry185) {
        EM_BP_LOG("%d->%d", static_cast<int>(m_u32SeenEntry185), static_cast<int>(u32Entry));
        m_u32SeenEntry185 = u32Entry;
    }
    if (u32Off != m_u32SeenOffFlag) {
        EM_BP_LOG("%d->%d", static_cast<int>(m_u32SeenOffFlag), static_cast<int>(u32Off));
        m_u32SeenOffFlag = u32Off;
    }
    u32 u32Strings = 0;
    if (u32Entry != 0 || u32Off == 1 || EmBatt_GetU32(m_pSigValue, BC_CONN_STRINGS, &u32Strings) != 0 ||
        u32Strings == 0) {
        return false;
    }
    for (u16 i = 0; i < 12; ++i) {
        if (EmBatt_Is(m_pSigValue, static_cast<u16>(BC_B10_FIRST + i), 1)) {
            return false;
        }
    }
    return true;
}

bool CEMBattPriority::Stable()
{
    const u32 u32Install = m_pSigValue[BC_INSTALL_TIME];
    const u32 u32Strings = m_pSigValue[BC_CONN_STRINGS];
    float fMinCap = 0.0f;
    const bool bCap = EmBatt_GetF32(m_pSigValue, BC_MIN_STRING_CAP, &fMinCap) == 0;
    if (!m_bStableSeen) {
        /* the first look only remembers */
        m_bStableSeen = true;
        m_u32SeenInstall = u32Install;
        m_u32SeenStrings = u32Strings;
        m_fSeenMinCap = fMinCap;
    }
    const bool bStable = u32Install == m_u32SeenInstall && u32Strings == m_u32SeenStrings && bCap &&
                         fabsf(fMinCap - m_fSeenMinCap) < 0.1f;
    m_u32SeenInstall = u32Install;
    m_u32SeenStrings = u32Strings;
    m_fSeenMinCap = bCap ? fMinCap : m_fSeenMinCap;
    return bStable;
}

bool CEMBattPriority::FloatReady() const
{
    u32 u32State = 0, u32Limited = 0, u32Off = 0;
    float fCur = 0.0f, fBus = 0.0f, fCmd = 0.0f;
    if (EmBatt_GetU32(m_pSigValue, BC_MGR_STATE, &u32State) != 0 || m_pSigValue[BC_B5_SRC] == EM_BATT_INVALID ||
        EmBatt_GetU32(m_pSigValue, BC_CUR_LIMITED, &u32Limited) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_OFF_FLAG, &u32Off) != 0 ||
        EmBatt_GetF32(m_pSigValue, BC_TOTAL_BATT_CUR, &fCur) != 0 || EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) != 0 ||
        EmBatt_GetF32(m_pSigValue, BC_RECT_VOLT, &fCmd) != 0) {
        return false;
    }
    return fabsf(fCur) < 2.0f && m_pSigValue[BC_B5_SRC] == 0 && (fBus > 51.0f || fBus > fCmd - 1.0f) && u32Off == 0 &&
           u32Limited == 0 && u32State == BMS_FLOAT;
}

bool CEMBattPriority::AllHigh() const
{
    u32 u32Stop = 90;
    if (EmBatt_GetU32(m_pSigValue, BC_DG_STOP_CAP, &u32Stop) != 0) {
        u32Stop = 90;
    }
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fPct = 0.0f;
        if ((m_u32StringMask & (1u << i)) != 0 &&
            EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fPct) == 0 &&
            fPct < static_cast<float>(u32Stop)) {
            return false;
        }
    }
    return true;
}

bool CEMBattPriority::SomeLow() const
{
    u32 u32Start = 30;
    if (EmBatt_GetU32(m_pSigValue, BC_DG_START_CAP, &u32Start) != 0) {
        u32Start = 30;
    }
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fPct = 0.0f;
        if ((m_u32StringMask & (1u << i)) != 0 &&
            EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fPct) == 0 &&
            fPct < static_cast<float>(u32Start)) {
            return true;
        }
    }
    return false;
}

bool CEMBattPriority::VoltNear()
{
    bool bAny = false;
    float fMax = 0.0f;
    for (const DisconnectRow &stRow : kRows) {
        float fVolt = 0.0f;
        if (EmBatt_Is(m_pSigValue, stRow.u16Enable, 1) && EmBatt_GetF32(m_pSigValue, stRow.u16Volt, &fVolt) == 0 &&
            (!bAny || fVolt > fMax)) {
            fMax = fVolt;
            bAny = true;
        }
    }
    float fSys = 0.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_SYS_LVD_VOLT, &fSys) == 0 && (!bAny || fSys > fMax)) {
        fMax = fSys;
        bAny = true;
    }
    const float fLimit = bAny ? fMax + 1.0f : BP_NO_ROW_VOLT;
    float fBus = 0.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0) {
        if (fBus < fLimit) {
            if (m_u8VoltCount < BP_VOLT_COUNT_MAX) {
                m_u8VoltCount = static_cast<u8>(m_u8VoltCount + 2);
            }
        } else {
            m_u8VoltCount = 0;
        }
    }
    return m_u8VoltCount > BP_VOLT_COUNT_DUE;
}

bool CEMBattPriority::TimeNear() const
{
    bool bAny = false;
    u32 u32Min = 0;
    for (const DisconnectRow &stRow : kRows) {
        u32 u32Time = 0;
        if (EmBatt_Is(m_pSigValue, stRow.u16Enable, 1) && EmBatt_Is(m_pSigValue, stRow.u16Mode, 1) &&
            EmBatt_GetU32(m_pSigValue, stRow.u16Time, &u32Time) == 0 && (!bAny || u32Time < u32Min)) {
            u32Min = u32Time;
            bAny = true;
        }
    }
    u32 u32Sys = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_SYS_LVD_TIME, &u32Sys) == 0 && (!bAny || u32Sys < u32Min)) {
        u32Min = u32Sys;
        bAny = true;
    }
    u32 u32Fault = 0;
    if (!bAny || EmBatt_GetU32(m_pSigValue, BC_BLVD_TIME_SHARED, &u32Fault) != 0) {
        return false;
    }
    if (u32Min < BP_MIN_TIME_MIN) {
        u32Min = BP_MIN_TIME_MIN;
    }
    /* at least 12 min, so the 10 min of warning never wraps */
    const u64 u64Due = (static_cast<u64>(u32Min) * 60u - 600u) / EmBatt_TimeMultiple(m_pSigValue, BC_TM_MIN);
    return u32Fault >= u64Due;
}

bool CEMBattPriority::CapNear() const
{
    bool bAny = false;
    float fMax = 0.0f;
    for (const DisconnectRow &stRow : kRows) {
        float fCap = 0.0f;
        if (EmBatt_Is(m_pSigValue, stRow.u16Enable, 1) && EmBatt_Is(m_pSigValue, stRow.u16Mode, 2) &&
            EmBatt_GetF32(m_pSigValue, stRow.u16Cap, &fCap) == 0 && (!bAny || fCap > fMax)) {
            fMax = fCap;
            bAny = true;
        }
    }
    if (!bAny) {
        return false;
    }
    float fLowest = 100.0f;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fPct = 0.0f;
        if (EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fPct) == 0 && fPct < fLowest) {
            fLowest = fPct;
        }
    }
    return fMax + 10.0f > fLowest;
}

bool CEMBattPriority::NearLimit()
{
    if (VoltNear()) {
        EM_BP_LOG("VOLT");
        return true;
    }
    if (TimeNear()) {
        EM_BP_LOG("TMR");
        return true;
    }
    if (CapNear()) {
        EM_BP_LOG("CAP");
        return true;
    }
    return false;
}

void CEMBattPriority::SetState(u32 u32State, const char *pszWord)
{
    m_u32PrioState = u32State;
    if (pszWord != nullptr) {
        EM_BP_LOG("%s", pszWord);
    }
}

void CEMBattPriority::Step()
{
    if (m_pSigValue == nullptr || m_pusPrioWord == nullptr) {
        return;
    }
    if (++m_u8Divider <= 1) {
        return;
    }
    m_u8Divider = 0;
    Work();
}

void CEMBattPriority::Work()
{
    m_usFloatOkTime = FloatReady() ? Grow(m_usFloatOkTime) : 0;
    /* both checks run every step: each remembers what it saw */
    const bool bEnabled = Enabled();
    const bool bStable = Stable();
    if (!bEnabled || !bStable) {
        m_usFloatOkTime = 0;
    }

    bool bSkip = false;
    if (m_usFloatOkTime >= 3600u / EmBatt_TimeMultiple(m_pSigValue, BC_TM_MIN) ||
        EmBatt_Is(m_pSigValue, BC_CAP_RESET_REQ, 1)) {
        m_pSigValue[BC_CAP_RESET_REQ] = 0;
        if (m_u32PrioState != BPRIO_CHARGED) {
            SetState(BPRIO_CHARGED, "1H");
            m_usLowTime = 0;
            bSkip = true;
        }
    }

    if (!bSkip) {
        u32 u32Dg = EM_BATT_INVALID;
        (void)EmBatt_GetU32(m_pSigValue, BC_DG_CTRL_MODE, &u32Dg);
        const bool bDgAuto = u32Dg == 1 || u32Dg == 2;
        switch (m_u32PrioState) {
        case BPRIO_NEAR_LIMIT:
            m_usLowTime = Enabled() ? Grow(m_usLowTime) : 0;
            if (m_usLowTime >= 21600u / EmBatt_TimeMultiple(m_pSigValue, BC_TM_HOUR)) {
                m_usLowTime = 0;
                SetState(BPRIO_PARTIAL, "6H");
            }
            break;
        case BPRIO_PARTIAL:
            if (!Enabled()) {
                SetState(BPRIO_DISABLED, "AB");
            } else if (NearLimit()) {
                SetState(BPRIO_NEAR_LIMIT, nullptr);
            } else if (AllHigh()) {
                SetState(BPRIO_CHARGED, "HIGH");
            } else if (!SomeLow() && u32Dg != EM_BATT_INVALID && !bDgAuto) {
                SetState(BPRIO_CHARGED, "OFF");
            }
            break;
        case BPRIO_CHARGED:
            m_usFloatOkTime = 0;
            if (!Enabled()) {
                SetState(BPRIO_DISABLED, "AB");
            } else if (SomeLow()) {
                SetState(BPRIO_PARTIAL, "LOW");
            } else if (AllHigh() || !bDgAuto) {
                if (NearLimit()) {
                    SetState(BPRIO_NEAR_LIMIT, nullptr);
                }
            } else {
                SetState(BPRIO_PARTIAL, "DG");
            }
            break;
        case BPRIO_DISABLED:
            if (Enabled()) {
                SetState(BPRIO_PARTIAL, "AB");
            }
            break;
        default:
            break;
        }
    }
    const u32 u32Index = (m_u32PrioState < 4) ? m_u32PrioState : BPRIO_DISABLED;
    *m_pusPrioWord = static_cast<u16>(m_usBasePrio + kOffsets[u32Index]);
}
