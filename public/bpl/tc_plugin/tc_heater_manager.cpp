/* The heater manager of the temperature control. */
#include "tc_heater_manager.h"

#include "tc_values.h"

namespace {
const u32 kHeaterSeconds[2] = {600, 30};   /* minimum on-time; slot 1 only reset */
}

// Init returns 1 when the value store cannot be set up. The command starts as unknown, which
// equals neither on nor off, so the first SetHeater call is not dropped as a repeat.
u16 CHeaterManager::Init(CBplSignalManager *pSignals)
{
    if (AllocValues(pSignals, TC_HT_SIGNALS) != 0) {
        return 1;
    }
    m_u32State = 0;
    m_u16Manual = 0;
    m_u32ManualRuns = 0;
    m_s32Debounce = 0;
    m_u32Command = TC_HEATER_UNKNOWN;
    m_timer.Init(TC_TICK_MS, 2, pSignals->MemHandle(), kHeaterSeconds);
    return 0;
}

u16 CHeaterManager::OnSignal(u16 u16Index, const void *pValue)
{
    // The old value is read before StoreValue overwrites it, so that only a change to 1 runs
    // OnEnable. A repeated 1 leaves the debounce count and the minimum on-time alone.
    const u32 u32Old = Value(u16Index);
    if (StoreValue(u16Index, pValue) != 0) {
        return 0;
    }
    const u32 u32Value = Value(u16Index);
    switch (u16Index) {
    case TC_HT_ENABLE:
        if (u32Value != 1) {
            m_u32State = 0;
        } else if (u32Old != 1) {
            OnEnable();
            m_u32State = 2;
        }
        break;
    case TC_HT_CTRL_MODE:
        OnControlMode(u32Value);
        break;
    case TC_HT_MIN_ON:
        // The configured seconds replace the default of 600 in slot 0.
        m_timer.SetTime(0, u32Value);
        break;
    default:
        break;
    }
    return 0;
}

void CHeaterManager::OnEnable()
{
    m_s32Debounce = 0;
    // The reported status becomes the last command, so SetHeater sends only when its decision
    // differs from what the heater already does.
    m_u32Command = Value(TC_HT_STATUS);
    m_timer.SetState(0, 0);
    m_timer.SetState(1, 0);
}

void CHeaterManager::OnControlMode(u32 u32Value)
{
    const u16 u16Was = m_u16Manual;
    m_u16Manual = (u32Value == 1) ? 1 : 0;
    if (u16Was == 1 && m_u16Manual == 0) {
        /* automatic control starts from the heater's real state */
        m_u32Command = Value(TC_HT_STATUS);
    }
}

u32 CHeaterManager::IsDeviceFault() { return (Value(TC_HT_FAULT) == 1) ? 1 : 0; }

void CHeaterManager::SetControlMode(u32 u32Value) { (void)m_pSignals->SetSignal(this, TC_HT_CTRL_MODE, &u32Value); }

void CHeaterManager::SetSchedulerInput(u32) {}

u32 CHeaterManager::AllowsFans() const
{
    // Fans are held off only for heating that follows measured temperatures. Heating because of a
    // failed sensor, or in manual mode, leaves them free.
    if (m_u16Manual == 0 && m_pstTemps != nullptr && m_pstTemps->u32OutdoorFault == 0 &&
        m_pstTemps->u32BatteryFault == 0 && m_u32Command == 1) {
        return 0;
    }
    return 1;
}

void CHeaterManager::Run()
{
    m_timer.Tick();
    CheckManualTimeout();
    if (m_u16Manual == 1 || m_pBasic == nullptr || m_pstTemps == nullptr) {
        return;
    }
    // The alarm stop is forced past the minimum on-time, and the return keeps AutoControl from
    // heating again in the same run.
    if (m_pBasic->IsFlagSet(TC_BP_DOOR) != 0 || m_pBasic->IsFlagSet(TC_BP_SMOKE) != 0) {
        TC_LOG(IVRA_LOG_INF, "Heater Abnormal Ctrl: Smoke or Door Alm");
        SetHeater(0, 1);
        return;
    }
    AutoControl();
}

void CHeaterManager::AutoControl()
{
    if (m_pstTemps->u32OutdoorFault != 0 || m_pstTemps->u32BatteryFault != 0) {
        SetHeater(1, 0);
        return;
    }
    const u32 u32Start = Value(TC_HT_START_TEMP);
    const u32 u32Stop = Value(TC_HT_STOP_TEMP);
    // Without both thresholds the heater stays as it is.
    if (!Tc_Valid(u32Start) || !Tc_Valid(u32Stop)) {
        return;
    }
    const float fStart = Tc_Float(u32Start);
    const float fStop = Tc_Float(u32Stop);
    const float fBattery = m_pstTemps->fBattery;
    TC_LOG(IVRA_LOG_INF, "Heater BTemp(%0.2f) - (%0.2f ~ %0.2f)", static_cast<double>(fBattery),
           static_cast<double>(fStop), static_cast<double>(fStart));
    // The count moves between 0 and 15. From 0, the 15th cold run makes it 15 and switches on;
    // from 15, the 15th warm run makes it 0 and switches off. Between the two thresholds it stands
    // still, so short swings do not toggle the heater.
    if (fBattery <= fStart) {
        m_s32Debounce++;
        if (m_s32Debounce > 14) {
            SetHeater(1, 0);
            m_s32Debounce = 15;
        }
    }
    if (fBattery > fStop) {
        m_s32Debounce--;
        if (m_s32Debounce < 1) {
            SetHeater(0, 0);
            m_s32Debounce = 0;
        }
    }
}

void CHeaterManager::SetHeater(u32 u32On, u32 u32Forced)
{
    if (u32On != 0) {
        if (m_u32Command == 1) {
            return;
        }
        m_u32Command = 1;
        // Slot 0 times the minimum on-time, which the switch-off below checks.
        m_timer.Start(0, -1);
        TC_LOG(IVRA_LOG_INF, "Heater Ctl Act = %d(0:off 1:on)", 1);
        SendCommand();
        return;
    }
    if (m_u32Command == 0) {
        return;
    }
    /* the minimum on-time holds the heater on, unless forced or the mains has failed */
    if (m_timer.GetState(0) == 1 && u32Forced == 0 && m_pBasic->IsFlagSet(TC_BP_MAINS_FAIL) == 0) {
        return;
    }
    TC_LOG(IVRA_LOG_ERR, "%d %d", 0, static_cast<int>(u32Forced));
    // The command is stored first because SendCommand sends the stored value.
    m_u32Command = 0;
    SendCommand();
}

void CHeaterManager::SendCommand()
{
    u32 u32Value = m_u32Command;
    (void)m_pSignals->SetSignal(this, TC_HT_CONTROL, &u32Value);
}
