/* The temperature control's basic parameters and temperature block. */
#include "tc_basic_para.h"

#include "qta.h"
#include "tc_values.h"

CTempCtlBasicPara::~CTempCtlBasicPara()
{
    TC_LOG(IVRA_LOG_INF, "%#x", Tc_Ptr(this));
    // The memory handle comes from the signal manager, so freeing needs both pointers. Init sets
    // them together.
    if (m_pu32Values != nullptr && m_pSignals != nullptr) {
        (void)QTA_MemFree_F(m_pSignals->MemHandle(), m_pu32Values, __FILE__, __LINE__);
    }
    m_pu32Values = nullptr;
}

u16 CTempCtlBasicPara::Init(CBplSignalManager *pSignals)
{
    if (pSignals == nullptr) {
        return 1;
    }
    // Members change only after the allocation has succeeded, so a failed Init leaves the object
    // without a buffer and the getters return their defaults.
    void *pMem = QTA_MemAlloc_F(pSignals->MemHandle(), 0, TC_BP_SIGNALS * 4u, __FILE__, __LINE__);
    if (pMem == nullptr) {
        TC_LOG(IVRA_LOG_ERR, "!");
        return 1;
    }
    m_pSignals = pSignals;
    m_pu32Values = static_cast<u32 *>(pMem);
    m_u16SignalCount = TC_BP_SIGNALS;
    // 0xFF in every byte makes each value 0xFFFFFFFF, which the readers take as not yet reported.
    memset(m_pu32Values, 0xFF, TC_BP_SIGNALS * 4u);
    m_stTemps = {65.0f, 0, 25.0f, 0, 25.0f, 0};
    m_u32Changed = 0;
    m_u32NoAcFan = 0;
    return 0;
}

u16 CTempCtlBasicPara::OnSignal(u16 u16Index, const void *pValue)
{
    if (u16Index >= m_u16SignalCount) {
        return 0;
    }
    // The block is recalculated in Run and not here, so a burst of signals costs one Refresh.
    // Managers see new temperatures only after this object has run.
    m_u32Changed = 1;
    memcpy(&m_pu32Values[u16Index], pValue, 4);
    return 0;
}

void CTempCtlBasicPara::Run()
{
    if (m_u32Changed != 0) {
        Refresh();
        m_u32Changed = 0;
    }
}

// States 1 and 2 are faults; any other value, an unreported state included, counts as a working
// sensor.
static u32 SensorFault(u32 u32State) { return (u32State == 1 || u32State == 2) ? 1u : 0u; }

void CTempCtlBasicPara::Refresh()
{
    const u32 *v = m_pu32Values;
    if (v[TC_BP_TEST_MODE] == 1) {
        /* test mode: the test temperatures stand as they are */
        m_stTemps.u32IndoorFault = 0;
        m_stTemps.u32OutdoorFault = 0;
        m_stTemps.u32BatteryFault = 0;
        m_stTemps.fIndoor = Tc_Float(v[TC_BP_TEST_IN]);
        m_stTemps.fOutdoor = Tc_Float(v[TC_BP_TEST_OUT]);
        m_stTemps.fBattery = Tc_Float(v[TC_BP_TEST_BATT]);
        return;
    }
    // All three fault flags come first, because the fall-backs below depend on them.
    m_stTemps.u32IndoorFault = SensorFault(v[TC_BP_IN_STATE]);
    m_stTemps.u32OutdoorFault = SensorFault(v[TC_BP_OUT_STATE]);
    m_stTemps.u32BatteryFault = SensorFault(v[TC_BP_BATT_STATE]);
    // An invalid reading keeps the last good temperature.
    if (Tc_Valid(v[TC_BP_IN_TEMP])) {
        m_stTemps.fIndoor = Tc_Float(v[TC_BP_IN_TEMP]);
    }
    /* the battery falls back on the outdoor sensor, both missing on 25.0 */
    u32 u32Battery = v[TC_BP_BATT_TEMP];
    // With the battery sensor faulty and the outdoor one reading 31.5, the battery temperature
    // becomes 31.5. With both faulty it becomes 25.0.
    if (m_stTemps.u32BatteryFault != 0) {
        u32Battery = (m_stTemps.u32OutdoorFault != 0) ? Tc_Bits(25.0f) : v[TC_BP_OUT_TEMP];
    }
    if (Tc_Valid(u32Battery)) {
        m_stTemps.fBattery = Tc_Float(u32Battery);
    }
    if (v[TC_BP_OUT_SENSOR_CFG] == 1) {
        u32 u32Outdoor = v[TC_BP_OUT_TEMP];
        if (m_stTemps.u32OutdoorFault != 0) {
            u32Outdoor = (m_stTemps.u32BatteryFault != 0) ? Tc_Bits(25.0f) : v[TC_BP_BATT_TEMP];
        }
        if (Tc_Valid(u32Outdoor)) {
            m_stTemps.fOutdoor = Tc_Float(u32Outdoor);
        }
    } else {
        // Cleared only after the battery fall-back has used it. Without a configured outdoor
        // sensor its state then cannot make the managers see a double sensor fault.
        m_stTemps.u32OutdoorFault = 0;
    }
}

u16 CTempCtlBasicPara::IsFlagSet(u16 u16Index) const
{
    if (u16Index > TC_BP_SIGNALS - 1) {
        TC_LOG(IVRA_LOG_ERR, "%#x>%#x", u16Index, TC_BP_SIGNALS);
        return 0;
    }
    // Exactly 1 is set; 0, the invalid marker and a missing buffer all read as not set.
    return (m_pu32Values != nullptr && m_pu32Values[u16Index] == 1) ? 1 : 0;
}

u32 CTempCtlBasicPara::GetValue(u16 u16Index) const
{
    return (m_pu32Values != nullptr && u16Index < m_u16SignalCount) ? m_pu32Values[u16Index] : IVRA_INVALID_U32;
}

u32 CTempCtlBasicPara::GetControlMode() const
{
    const u32 u32Mode = GetValue(TC_BP_CTRL_MODE);
    // Until a mode is reported the site runs in smart mode.
    return Tc_Valid(u32Mode) ? u32Mode : TC_MODE_SMART;
}

u32 CTempCtlBasicPara::GetManualTimeout() const
{
    const u32 u32Seconds = GetValue(TC_BP_MANUAL_TIMEOUT);
    // The default of 7200 seconds is two hours of manual control.
    return Tc_Valid(u32Seconds) ? u32Seconds : 7200u;
}

u32 CTempCtlBasicPara::FanNeededWithoutAc()
{
    // Returns 1 when the fans may run. Fan mode, or no report of a missing air conditioner, puts
    // no limit on them.
    if (GetControlMode() == TC_MODE_FAN || GetValue(TC_BP_AC_MISSING) != 1) {
        return 1;
    }
    // Without an indoor temperature the hysteresis cannot be judged; its latch is left as it was.
    if (m_stTemps.u32IndoorFault != 0) {
        TC_LOG(IVRA_LOG_INF, "Aircond noexist alm and Temp1 alm, no need Fan active");
        return 0;
    }
    // The latch bridges the band: 47 sets it, 43 keeps it and 39 clears it.
    if (m_stTemps.fIndoor > 45.0f) {
        m_u32NoAcFan = 1;
    } else if (m_stTemps.fIndoor < 40.0f) {
        m_u32NoAcFan = 0;
    }
    TC_LOG(IVRA_LOG_INF, "Aircond noexist alm need Fan active %d , T1(%.2f)-45-40, ", static_cast<int>(m_u32NoAcFan),
           static_cast<double>(m_stTemps.fIndoor));
    return m_u32NoAcFan;
}
