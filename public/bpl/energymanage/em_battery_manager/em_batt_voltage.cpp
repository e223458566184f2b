/*
 * Charge voltage control of the lead-acid manager: the float target with
 * temperature compensation, the target by charge-management state, the
 * ramped output step, the manual output, the fast-charge coefficient and
 * its end, and the one-shot battery check.
 */
#include <math.h>
#include <string.h>

#include "em_battery_manager.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define EM_BV_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_voltage"
#define EM_BV_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BV_SRC, __LINE__, __VA_ARGS__)

#define BV_LOW  41.0f
#define BV_HIGH 59.0f
#define BV_DEFAULT 53.5f
#define BV_FAST_END_LIMIT 600u
#define BV_U16_LIMIT 32766u

float EmBatt_Ramp(float fValue, float fTarget, float fStep)
{
    if (fValue > fTarget + fStep) {
        return fValue - fStep;
    }
    if (fValue < fTarget - fStep) {
        return fValue + fStep;
    }
    return fTarget;
}

bool CEMBattGroupManager::BlockingStatus() const
{
    return (m_clEvent.StatusB() & 0x80u) != 0 || (m_clEvent.StatusS() & 0x0Fu) != 0;
}

void CEMBattGroupManager::SendVoltage(float fVolts)
{
    if (isnan(fVolts)) {
        /* The value came from an invalid setting ("FC Voltage", "EC Voltage", the saved
         * command: the invalid marker reads as NaN). Clamping it would command the highest
         * voltage; the rectifiers keep the command they have instead. */
        return;
    }
    if (!EmBatt_Is(m_pu32Cells, BC_CTRL_MODE, 1)) {
        if (fVolts > BV_LOW && fVolts < BV_HIGH && !EmBatt_Near(fVolts, BV_LOW)) {
            /* passes */
        } else if (fVolts < BV_LOW || EmBatt_Near(fVolts, BV_LOW)) {
            fVolts = BV_LOW;
        } else {
            fVolts = BV_HIGH;
        }
    }
    const EmBattLink stLink = Link();
    switch (RectInterfaceMode()) {
    case 2:
        stLink.SetF32(BC_RECT_VOLT, fVolts);
        break;
    case 1:
        stLink.SetF32(BC_RECTA_VOLT_SET, fVolts);
        break;
    case 3:
        stLink.SetF32(BC_RECTA_VOLT_SET, fVolts + 1.0f);
        stLink.SetF32(BC_RECT_VOLT, fVolts);
        break;
    default:
        break;
    }
}

float CEMBattGroupManager::CurrentVoltCommand() const
{
    float fVolt = BV_DEFAULT;
    const u16 u16Index = (RectInterfaceMode() == 1) ? BC_RECTA_VOLT_SET : BC_RECT_VOLT;
    if (GetParamF32(u16Index, &fVolt) != 0) {
        fVolt = BV_DEFAULT;
    }
    return fVolt;
}

bool CEMBattGroupManager::TempCompApplies()
{
    float fTemp = 0.0f, fCoef = 0.0f, fProt = 0.0f;
    u32 u32Conn = 0, u32Rects = 0;
    const u32 u32State = m_pu32Cells[BC_MGR_STATE];
    if (m_clEvent.GetBattTempExtreme(1, &fTemp) != 0 || GetParamF32(BC_TC_COEF, &fCoef) != 0 ||
        EmBatt_Near(fCoef, 0.0f)) {
        return false;
    }
    if (u32State == BMS_BOOST || u32State == BMS_OFF || u32State == BMS_TEST || u32State == 255) {
        return false;
    }
    if (GetParamU32(BC_CONN_STRINGS, &u32Conn) != 0 || u32Conn == 0 || GetParamU32(BC_RECT_COUNT, &u32Rects) != 0 ||
        u32Rects == 0 || BlockingStatus()) {
        return false;
    }
    const bool bVhtProt = EmBatt_Is(m_pu32Cells, BC_VHT_PROT_MODE, 1) && (m_clEvent.StatusB() & 0x10u) != 0 &&
                          GetParamF32(BC_VHT_PROT_VOLT, &fProt) == 0;
    return !bVhtProt;
}

float CEMBattGroupManager::CompensatedVoltage()
{
    float fFloat = 0.0f;
    memcpy(&fFloat, &m_pu32Cells[BC_FC_VOLT], 4);
    float fTemp = 0.0f;
    if (m_clEvent.GetBattTempExtreme(1, &fTemp) != 0) {
        return fFloat;
    }
    if (!m_bLastTempSet) {
        m_fLastTemp = fTemp;
        m_bLastTempSet = true;
    }
    /* a 1-degree hysteresis */
    if (fTemp - m_fLastTemp > -1.0f && fTemp - m_fLastTemp < 1.0f) {
        fTemp = m_fLastTemp;
    } else {
        m_fLastTemp = fTemp;
    }
    float fCoef = 0.0f;
    if (GetParamF32(BC_TC_COEF, &fCoef) != 0) {
        return fFloat;
    }
    float fNominal = 25.0f, fHigh = 45.0f, fLow = 5.0f;
    if (GetParamF32(BC_NOM_TEMP, &fNominal) != 0) {
        fNominal = 25.0f;
    }
    if (GetParamF32(BC_TC_HIGH, &fHigh) != 0) {
        fHigh = 45.0f;
    }
    if (GetParamF32(BC_TC_LOW, &fLow) != 0) {
        fLow = 5.0f;
    }
    EmPublic_LimitFloat(&fTemp, fHigh, fLow);
    float fVolt = fFloat + (fTemp - fNominal) * fCoef / -1000.0f;
    float fUpper = 55.5f, fLower = 51.5f, fEc = 0.0f;
    if (GetParamF32(BC_CHG_VOLT_UPPER, &fUpper) != 0) {
        fUpper = 55.5f;
    }
    if (GetParamF32(BC_CHG_VOLT_LOWER, &fLower) != 0) {
        fLower = 51.5f;
    }
    EmPublic_LimitFloat(&fVolt, fUpper, fLower);
    if (GetParamF32(BC_EC_VOLT, &fEc) == 0) {
        EmPublic_LimitFloat(&fVolt, fEc, BV_LOW);
    }
    EmPublic_LimitFloat(&fVolt, BV_HIGH, BV_LOW);
    return fVolt;
}

void CEMBattGroupManager::FloatVoltageTarget()
{
    const EmBattLink stLink = Link();
    const u32 u32State = m_pu32Cells[BC_MGR_STATE];
    if (!TempCompApplies()) {
        if (EmBatt_Is(m_pu32Cells, BC_TC_ACTIVE, 1)) {
            stLink.WriteSetU32(BC_TC_ACTIVE, 0);
        }
        const u16 u16Index = (u32State == BMS_HIBERNATE) ? BC_HIBER_VOLT : BC_FC_VOLT;
        memcpy(&m_fChargeVolt, &m_pu32Cells[u16Index], 4);
        return;
    }
    float fVolt = CompensatedVoltage();
    if (u32State == BMS_HIBERNATE) {
        float fHiber = 0.0f;
        if (GetParamF32(BC_HIBER_VOLT, &fHiber) == 0 && fVolt > fHiber) {
            fVolt = fHiber;
        }
        if (EmBatt_Is(m_pu32Cells, BC_TC_ACTIVE, 1)) {
            stLink.SetU32(BC_TC_ACTIVE, 0);
        }
    } else if (EmBatt_Is(m_pu32Cells, BC_TC_ACTIVE, 0)) {
        stLink.SetU32(BC_TC_ACTIVE, 1);
    }
    m_fChargeVolt = fVolt;
}

float CEMBattGroupManager::TestVoltage(float fIn)
{
    float fStd = 0.0f, fShort = 0.0f, fSimple = 0.0f;
    if (GetParamF32(BC_TEST_END_VOLT, &fStd) != 0 || GetParamF32(BC_SHORT_END_VOLT, &fShort) != 0 ||
        GetParamF32(BC_SIMPLE_END_VOLT, &fSimple) != 0) {
        return fIn;
    }
    const u32 u32Mode = m_clEvent.TestMode();
    float fVolt = ((u32Mode == 4) ? fShort : ((u32Mode == 6) ? fSimple : fStd)) - 1.0f;
    if (CcTestMode() && m_u32CcEngaged == 1) {
        /* the rectifiers stay on and the current limit does the work */
        memcpy(&fVolt, &m_pu32Cells[BC_FC_VOLT], 4);
    }
    return fVolt;
}

float CEMBattGroupManager::TargetVoltage()
{
    float fTarget = 0.0f;
    memcpy(&fTarget, &m_pu32Cells[BC_FC_VOLT], 4);
    switch (m_pu32Cells[BC_MGR_STATE]) {
    case BMS_FLOAT: {
        fTarget = m_fChargeVolt;
        float fBus = 0.0f;
        if (EmBatt_Is(m_pu32Cells, BC_MAINS_FAIL, 1) && EmBatt_Is(m_pu32Cells, BC_SOFT_CHG_REQ, 1) &&
            GetParamF32(BC_BUS_VOLT, &fBus) == 0 && fBus > BV_LOW) {
            fTarget = fBus + 0.5f;
        }
        break;
    }
    case BMS_BOOST:
        memcpy(&fTarget, &m_pu32Cells[BC_EC_VOLT], 4);
        break;
    case BMS_HIBERNATE:
        fTarget = m_fChargeVolt;
        break;
    case BMS_TEST:
        fTarget = TestVoltage(fTarget);
        break;
    default:
        break;
    }
    float fProt = 0.0f;
    if (!BlockingStatus() && EmBatt_Is(m_pu32Cells, BC_VHT_PROT_MODE, 1) && (m_clEvent.StatusB() & 0x10u) != 0 &&
        GetParamF32(BC_VHT_PROT_VOLT, &fProt) == 0) {
        fTarget = fProt;
    }
    return fTarget;
}

void CEMBattGroupManager::OutputStep()
{
    if (m_sBetState == 1) {
        EM_BV_LOG("F> In Test");
        return;
    }
    float fOut = CurrentVoltCommand();
    float fBus = BV_DEFAULT;
    const bool bBusValid = (GetParamF32(BC_BUS_VOLT, &fBus) == 0);
    if (!bBusValid) {
        fBus = BV_DEFAULT;
    }
    const float fTarget = TargetVoltage();
    const u32 u32State = m_pu32Cells[BC_MGR_STATE];
    float fLimit = 0.0f;
    if (m_bFirstOutput) {
        m_bFirstOutput = false;
        if (bBusValid && fBus > BV_LOW) {
            fOut = fBus + 0.1f;
            EM_BV_LOG("C> V:%.02f", static_cast<double>(fBus));
        }
    } else if (u32State == BMS_TEST) {
        fOut = (CcTestMode() && m_u32CcEngaged == 1) ? EmBatt_Ramp(fOut, fTarget, 2.0f) : fTarget;
    } else if ((u32State == BMS_FLOAT || u32State == BMS_HIBERNATE) && GetParamF32(BC_RECT_LIMIT, &fLimit) == 0 &&
               EmBatt_Near(fLimit, 121.0f)) {
        (void)EmPublic_StepToTarget(&fOut, fTarget, fBus);
    } else {
        float fStep = 0.3f;
        if (EmBatt_Is(m_pu32Cells, BC_RECT_LINK, 1)) {
            fStep = 1.0f;
        }
        if (SoftChargeWanted()) {
            fStep = 2.0f;
        }
        fOut = EmBatt_Ramp(fOut, fTarget, fStep);
    }
    SendVoltage(fOut);
}

void CEMBattGroupManager::ManualOutput()
{
    m_u8ManualOut = static_cast<u8>(m_u8ManualOut + 2);
    const u32 u32State = m_pu32Cells[BC_MGR_STATE];
    if (CcTestRunning()) {
        if (m_u8ManualOut > 9) {
            m_u8ManualOut = 0;
            SendCurLimit(m_fCcLimit);
        }
        SendVoltage(TargetVoltage());
        m_bCcRan = true;
    } else if (u32State != m_u32LastMgrState || m_bCcRan) {
        m_u8ManualOut = 0;
        if (!EmBatt_Is(m_pu32Cells, BC_CTRL_MODE, 0)) {
            const float fTarget = TargetVoltage();
            SendVoltage(fTarget);
            EM_BV_LOG("M:%.02f", static_cast<double>(fTarget));
            if (m_bCcRan) {
                SendCurLimit(SoftChargeLimit(0.5f));
            }
        }
        m_bCcRan = false;
    } else if (m_u8ManualOut > 29) {
        m_u8ManualOut = 0;
        float fVolt = 0.0f, fLimit = 0.0f;
        memcpy(&fVolt, &m_pu32Cells[BC_RECT_VOLT], 4);
        memcpy(&fLimit, &m_pu32Cells[BC_RECT_LIMIT], 4);
        SendVoltage(fVolt);
        SendCurLimit(fLimit);
    }
    m_u32LastMgrState = u32State;
}

void CEMBattGroupManager::FastChargeCoefficient()
{
    const EmBattLink stLink = Link();
    if (m_pu32Cells[BC_MGR_STATE] == BMS_HIBERNATE) {
        stLink.SetU32(BC_FAST_ACTIVE, 0);
        stLink.SetU32(BC_FAST_CTL, 0);
    }
    float fNormal = 0.0f, fFast = 0.0f, fCap = 0.0f;
    u32 u32Control = 0;
    if (GetParamF32(BC_CHG_LIMIT_COEF, &fNormal) != 0) {
        return;
    }
    if (GetParamF32(BC_FAST_COEF, &fFast) != 0 || GetParamU32(BC_FAST_CTL, &u32Control) != 0 ||
        GetParamF32(BC_MIN_STRING_CAP, &fCap) != 0) {
        EmBatt_PutF32(m_pu32Cells, BC_CHG_COEF_USE, fNormal);
        stLink.SetF32(BC_CHG_COEF_USE, fNormal);
    } else if (u32Control == 1) {
        EmBatt_PutF32(m_pu32Cells, BC_CHG_COEF_USE, fFast);
        stLink.SetF32(BC_CHG_COEF_USE, fFast);
        if (!EmBatt_Is(m_pu32Cells, BC_FAST_ACTIVE, 1)) {
            stLink.SetU32(BC_FAST_ACTIVE, 1);
        }
    } else {
        EmBatt_PutF32(m_pu32Cells, BC_CHG_COEF_USE, fNormal);
        stLink.SetF32(BC_CHG_COEF_USE, fNormal);
        if (EmBatt_Is(m_pu32Cells, BC_FAST_ACTIVE, 1)) {
            stLink.SetU32(BC_FAST_ACTIVE, 0);
            stLink.SetU32(BC_FAST_CTL, 0);
        }
    }
}

void CEMBattGroupManager::FastChargeEnd()
{
    if (!EmBatt_Is(m_pu32Cells, BC_FAST_ACTIVE, 1)) {
        for (u16 &u16Time : m_ausFcEndTime) {
            u16Time = 0;
        }
    }
    float fCoef = 0.0f;
    if (GetParamF32(BC_CHG_LIMIT_COEF, &fCoef) != 0) {
        return;
    }
    for (u32 j = 0; j < EM_BATT_STRINGS; ++j) {
        float fCap = 0.0f, fCur = 0.0f;
        if (GetParamF32(static_cast<u16>(BC_STRING_CAP1 + j), &fCap) != 0 ||
            GetParamF32(static_cast<u16>(BC_STRING_CUR1 + j), &fCur) != 0) {
            m_ausFcEndTime[j] = 0;
            continue;
        }
        if (fCoef * fCap > fCur) {
            if (m_ausFcEndTime[j] < BV_U16_LIMIT) {
                m_ausFcEndTime[j] = static_cast<u16>(m_ausFcEndTime[j] + 2);
            }
        } else {
            m_ausFcEndTime[j] = 0;
        }
        if (m_ausFcEndTime[j] > BV_FAST_END_LIMIT) {
            const EmBattLink stLink = Link();
            stLink.SetU32(BC_FAST_ACTIVE, 0);
            stLink.SetU32(BC_FAST_CTL, 0);
            EM_BV_LOG("F>FC End");
            EmBatt_PutU32(m_pu32Cells, BC_FAST_CTL, 0);
            EmBatt_PutU32(m_pu32Cells, BC_FAST_ACTIVE, 0);
            return;
        }
    }
}

bool CEMBattGroupManager::UpSinceDay() const
{
    if (m_sBetLatched != 0) {
        return false;
    }
    u32 u32High = 0, u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    const u64 u64Ms = (static_cast<u64>(u32High) << 32) | u32Low;
    return u64Ms / 1000u > 86400u / GetTimeMultiple(1);
}

void CEMBattGroupManager::CheckExit(float fCheckVolt)
{
    float fBus = 0.0f, fCur = 0.0f;
    if (GetParamF32(BC_BUS_VOLT, &fBus) != 0 || GetParamF32(BC_TOTAL_BATT_CUR, &fCur) != 0) {
        return;
    }
    const u32 u32Result = (fBus > fCheckVolt + 0.5f && fCur < -2.0f) ? 1u : 0u;
    Link().SetU32(BC_BATT_CHECK_RESULT, u32Result);
    EM_BV_LOG("F> Exit.R:%d %.02f %.02f", u32Result, static_cast<double>(fBus), static_cast<double>(fCur));
}

void CEMBattGroupManager::BatteryCheck()
{
    const EmBattLink stLink = Link();
    float fUv = 0.0f;
    memcpy(&fUv, &m_pu32Cells[BC_DC_UV_THRES], 4);
    const float fCheckVolt = fUv + 0.5f;
    if (!m_bBetSavedRead) {
        m_bBetSavedRead = true;
        memcpy(&m_fBetSaved, &m_pu32Cells[BC_RECT_VOLT], 4);
    }
    if (m_sBetState == 1) {
        m_u16BetPause = static_cast<u16>(m_u16BetPause + 2);
        if (m_u16BetPause >= 11) {
            m_u16BetPause = 0;
            CheckExit(fCheckVolt);
            SendVoltage(m_fBetSaved);
            EM_BV_LOG("F>AET V:%.02f", static_cast<double>(m_fBetSaved));
            m_sBetState = 2;
        }
    } else if (m_sBetState == 0) {
        if (UpSinceDay() && EmBatt_Is(m_pu32Cells, BC_BATT_CHECK_RESULT, 2) && EmBatt_Is(m_pu32Cells, BC_CTRL_MODE, 0) &&
            EmBatt_Is(m_pu32Cells, BC_MGR_STATE, BMS_FLOAT) && !m_clEvent.HibBlockingAlarm() &&
            EmBatt_Is(m_pu32Cells, BC_RECT_HIB_EN, 1)) {
            m_sBetLatched = 1;
            memcpy(&m_fBetSaved, &m_pu32Cells[BC_RECT_VOLT], 4);
            SendVoltage(fCheckVolt);
            EM_BV_LOG("F>BET TV:%.02f", static_cast<double>(fCheckVolt));
            m_sBetState = 1;
        }
    } else if (m_sBetState != 2) {
        m_sBetState = 0;
    }
    bool bMidFault = false;
    u32 u32Conn = 0;
    if (GetParamU32(BC_CONN_STRINGS, &u32Conn) == 0) {
        for (u16 i = 0; i < 12 && !bMidFault; ++i) {
            bMidFault = EmBatt_Is(m_pu32Cells, static_cast<u16>(BC_MIDVOLT1 + i), 1);
        }
        if (bMidFault) {
            if (!EmBatt_Is(m_pu32Cells, BC_BATT_CHECK_RESULT, 1)) {
                stLink.SetU32(BC_BATT_CHECK_RESULT, 1);
                EM_BV_LOG("F>E MV");
            }
            return;
        }
    }
    const u32 u32Exit = m_clEvent.TestExitResult();
    if (u32Exit == 0 || u32Exit == 1) {
        stLink.SetU32(BC_BATT_CHECK_RESULT, u32Exit);
        m_clEvent.MarkTestExitReported();
        EM_BV_LOG("F>ET:%d", u32Exit);
    }
}
