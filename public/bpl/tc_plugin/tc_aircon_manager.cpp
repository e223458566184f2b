/* The air-conditioner manager of the temperature control. */
#include "tc_aircon_manager.h"

#include "tc_values.h"

namespace {
// Indexed by timer slot; OnSignal, ResetControl and Apply use the same slots 0 and 1. With a tick
// of 2000 ms the limits become 300 and 15 ticks.
const u32 kAcSeconds[2] = {600, 30};   /* minimum work time, minimum interval */
}

u16 CAirConditionManager::Init(CBplSignalManager *pSignals)
{
    if (AllocValues(pSignals, TC_AC_SIGNALS) != 0) {
        return 1;
    }
    m_u32State = 0;
    m_timer.Init(TC_TICK_MS, 2, pSignals->MemHandle(), kAcSeconds);
    return 0;
}

void CAirConditionManager::SetLocal(u16 u16Index, u32 u32Value) { (void)m_pSignals->SetSignal(this, u16Index, &u32Value); }

u16 CAirConditionManager::OnSignal(u16 u16Index, const void *pValue)
{
    if (m_u32Kind == TC_KIND_AC_MODBUS) {
        m_pszName = "MBS";
    }
    // The old value must be read before StoreValue overwrites it, since the branches below act on
    // edges. Before the first signal it is 0xFFFFFFFF, so a first enable of 1 or a first comm-fail
    // of 0 also counts as a change.
    const u32 u32Old = Value(u16Index);
    if (StoreValue(u16Index, pValue) != 0) {
        return 0;
    }
    const u32 u32Value = Value(u16Index);
    if (u16Index == TC_AC_CTRL_MODE) {
        OnControlMode(u32Value);
    } else if (u16Index == TC_AC_MIN_WORK) {
        m_timer.SetTime(0, u32Value);
    } else if (u16Index == TC_AC_MIN_INTERVAL) {
        m_timer.SetTime(1, u32Value);
    } else if (u16Index == TC_AC_ENABLE && m_u32Kind == TC_KIND_AC_RELAY) {
        // Any value but 1, the invalid marker included, puts a relay unit in state 0. A repeated 1
        // changes nothing, so running debounce counts survive it.
        if (u32Value != 1) {
            m_u32State = 0;
        } else if (u32Old != 1) {
            ResetControl(true);
            m_u32State = 2;
        }
    } else if (u16Index == TC_AC_COMM_FAIL && m_u32Kind == TC_KIND_AC_MODBUS) {
        if (u32Value != 0) {
            m_u32State = 3;
        } else if (u32Old != 0) {
            // The partial reset keeps the target and the debounce counts, and lets the command go
            // out again now that the port answers.
            ResetControl(false);
            m_u32State = 2;
            TC_LOG(IVRA_LOG_ERR, "!");
        }
    }
    return 0;
}

// Manual control means exactly 1. Leaving it wipes target, counters and timers, so the automatic
// rules start afresh and must hold their 15 runs again.
void CAirConditionManager::OnControlMode(u32 u32Value)
{
    const u16 u16Was = m_u16Manual;
    m_u16Manual = (u32Value == 1) ? 1 : 0;
    if (u16Was == 1 && m_u16Manual == 0) {
        ResetControl(true);
    }
}

void CAirConditionManager::ResetControl(bool bFull)
{
    if (bFull) {
        for (s32 &s32Counter : m_as32Debounce) {
            s32Counter = 0;
        }
        m_u32Target = 0;
    }
    m_timer.SetState(0, 0);
    m_timer.SetState(1, 0);
    // 60 is the first value past the limit of 59 that SendCommand tests.
    m_u32Resend = 60;   /* the next command goes out at once */
}

u32 CAirConditionManager::IsDeviceFault() { return (Value(TC_AC_FAULT) == 1) ? 1 : 0; }

void CAirConditionManager::SetControlMode(u32 u32Value) { SetLocal(TC_AC_CTRL_MODE, u32Value); }

void CAirConditionManager::Run()
{
    // Ticking comes before every early return, so minimum times go on elapsing while the unit is
    // disabled or under manual control.
    m_timer.Tick();
    // The count saturates at 17, just past the limits 15 and 16 tested in Apply and AllowsFans. A
    // wrap to 0 would bring the start-up grace back.
    if (m_u16Runs < 17) {
        m_u16Runs++;
    }
    const bool bEnabled = (m_u32Kind == TC_KIND_AC_MODBUS) ? (m_u32AcConfigured == 1) : (Value(TC_AC_ENABLE) == 1);
    if (!bEnabled || m_pBasic == nullptr || m_pstTemps == nullptr) {
        TC_LOG(IVRA_LOG_INF, "AC Obj Ret");
        return;
    }
    // This must come before the manual return below, because it counts the runs spent in manual
    // control.
    CheckManualTimeout();
    if (m_u16Manual == 1) {
        return;
    }
    UpdateThresholds();
    if (m_u32Kind == TC_KIND_AC_MODBUS) {
        m_u32Current = (Value(TC_AC_STATUS) == 1) ? 1u : 0u;
    } else {
        // A relay status not yet reported stays 0xFFFFFFFF. It equals neither target, so
        // SendCommand does not treat the command as already carried out.
        m_u32Current = Value(TC_AC_STATUS);
    }
    Decide();
    // The handshake follows Decide because it may take back a target of 1 or hold the command for
    // a run.
    if (m_u32Kind == TC_KIND_AC_RELAY && !PowerOnHandshake()) {
        return;
    }
    Apply();
}

// An invalid value leaves the threshold as it was, at first the member default, such as 35.0 for
// the work temperature.
static void TakeFloat(u32 u32Bits, float *pfOut)
{
    if (Tc_Valid(u32Bits)) {
        *pfOut = Tc_Float(u32Bits);
    }
}

void CAirConditionManager::UpdateThresholds()
{
    // The order sets the priority: mains saving first, then smart mode with no failed fans, then
    // the ordinary pair. Smart mode with failed fans therefore uses the ordinary pair.
    const bool bMainsSaving = m_pBasic->IsFlagSet(TC_BP_MAINS_FAIL) != 0 && Value(TC_AC_SAVING) == 1;
    if (bMainsSaving) {
        TakeFloat(Value(TC_AC_MAINS_WORK), &m_fWorkTemp);
        TakeFloat(Value(TC_AC_MAINS_STOP), &m_fStopTemp);
    } else if (m_pBasic->GetControlMode() == TC_MODE_SMART && m_u32FansFailed == 0) {
        TakeFloat(m_pBasic->GetValue(TC_BP_AC_WORK_SMART), &m_fWorkTemp);
        TakeFloat(m_pBasic->GetValue(TC_BP_AC_STOP_SMART), &m_fStopTemp);
    } else {
        TakeFloat(m_pBasic->GetValue(TC_BP_AC_WORK), &m_fWorkTemp);
        TakeFloat(m_pBasic->GetValue(TC_BP_AC_STOP), &m_fStopTemp);
    }
    TakeFloat(m_pBasic->GetValue(TC_BP_BATT_COOL_START), &m_fBattCoolTemp);
    if (Value(TC_AC_HEAT_FUNC) == 1) {
        TakeFloat(Value(TC_AC_HEAT_START), &m_fHeatStartTemp);
        TakeFloat(Value(TC_AC_HEAT_STOP), &m_fHeatStopTemp);
    }
}

// Counts consecutive runs; one run without the condition starts again from 0. Fourteen runs that
// hold, one that does not and fourteen more still give false.
bool CAirConditionManager::Debounce(u16 u16Counter, bool bHolds)
{
    s32 &s32Count = m_as32Debounce[u16Counter];
    if (!bHolds) {
        s32Count = 0;
        return false;
    }
    if (s32Count < TC_AC_RUNS) {
        s32Count++;
    }
    /* at 15 the rule acts, and again on every further run while it holds */
    return s32Count >= TC_AC_RUNS;
}

void CAirConditionManager::Decide()
{
    m_u8ForcedStart = 0;
    m_u8ForcedStop = 0;
    // While an abnormal rule acts, the debounce counters stand still. A cooling count of 9 goes on
    // from 9 afterwards and needs six more runs.
    if (AbnormalRules()) {
        return;
    }
    CoolingRules();
    // Heating is judged after cooling and writes the same target, so its result wins when both act
    // in one run.
    if (Value(TC_AC_HEAT_FUNC) == 1) {
        HeatingRules();
    }
}

bool CAirConditionManager::AbnormalRules()
{
    const TcTempBlock &t = *m_pstTemps;
    // Outdoor and battery sensors stand in for each other in the temperature block, so one of them
    // failing is tolerated and both failing is not.
    if (t.u32IndoorFault != 0 || (t.u32OutdoorFault != 0 && t.u32BatteryFault != 0)) {
        m_u32Target = 1;
        m_u8ForcedStart = 1;
        TC_LOG(IVRA_LOG_INF, "%s Air Cond start, T sensor fault", m_pszName);
    }
    // Placed after the sensor rule so that it wins: with a sensor fault and an open door both
    // forced flags are set, but the target ends at 0.
    if (m_pBasic->IsFlagSet(TC_BP_DOOR) != 0 || m_pBasic->IsFlagSet(TC_BP_SMOKE) != 0) {
        m_u32Target = 0;
        m_u8ForcedStop = 1;
        TC_LOG(IVRA_LOG_INF, "%s Air Cond Stop, Door Or Smoke Alm", m_pszName);
    }
    if (m_u32Kind == TC_KIND_AC_RELAY && m_pBasic->IsFlagSet(TC_BP_MAINS_FAIL) != 0) {
        // The forced stop acts once per mains failure. On later runs the ordinary rules decide
        // again, and the return of the mains arms it anew.
        if (m_u8MainsStopArmed != 0) {
            m_u32Target = 0;
            m_u8ForcedStop = 1;
            m_u8MainsStopArmed = 0;
            TC_LOG(IVRA_LOG_INF, "DO Air Cond Stop, Ac Fail Just now.");
        }
    } else {
        m_u8MainsStopArmed = 1;
    }
    return m_u8ForcedStart != 0 || m_u8ForcedStop != 0;
}

void CAirConditionManager::CoolingRules()
{
    const TcTempBlock &t = *m_pstTemps;
    if (m_pBasic->GetControlMode() == TC_MODE_FAN && m_u32FansFailed == 0) {
        TC_LOG(IVRA_LOG_INF, "%s", m_pszName);
        m_u32Target = 0;
        return;
    }
    // Between stop and work temperature neither rule fires and the target keeps its value. With 30
    // and 35, a unit started at 36 goes on cooling at 32.
    if (Debounce(TC_AC_DB_COOL_START, t.fIndoor > m_fWorkTemp)) {
        m_u32Target = 1;
        TC_LOG(IVRA_LOG_INF, "%s AirCond Device Refri Start, T1(%.02f) >= (%.02f)", m_pszName,
               static_cast<double>(t.fIndoor), static_cast<double>(m_fWorkTemp));
    }
    const bool bMainsSaving = m_pBasic->IsFlagSet(TC_BP_MAINS_FAIL) != 0 && Value(TC_AC_SAVING) == 1;
    if (Debounce(TC_AC_DB_BATT_COOL, !bMainsSaving && t.fBattery > m_fBattCoolTemp)) {
        m_u32Target = 1;
        TC_LOG(IVRA_LOG_INF, "%s Air Cond Batt Refri Start, Batt Temp(%.02f) > (%.02f)", m_pszName,
               static_cast<double>(t.fBattery), static_cast<double>(m_fBattCoolTemp));
    }
    // As the last rule it beats battery cooling: battery at 36 over a limit of 33, but indoor at
    // 28 under a stop of 30 for 15 runs, gives target 0. With the heating function on,
    // HeatingRules decides the stop, as it must also look at the battery.
    if (Debounce(TC_AC_DB_COOL_STOP, Value(TC_AC_HEAT_FUNC) != 1 && t.fIndoor < m_fStopTemp)) {
        m_u32Target = 0;
        TC_LOG(IVRA_LOG_INF, "Air Cond Refri Stop, Temp1(%.02f) < StopTemp(%.02f)", static_cast<double>(t.fIndoor),
               static_cast<double>(m_fStopTemp));
    }
}

void CAirConditionManager::HeatingRules()
{
    const TcTempBlock &t = *m_pstTemps;
    if (Debounce(TC_AC_DB_HEAT_START, t.fBattery < m_fHeatStartTemp)) {
        m_u32Target = 1;
        TC_LOG(IVRA_LOG_INF, "%s Air Cond Batt Heat Start, BattTemp(%.02f) <= (%.02f)", m_pszName,
               static_cast<double>(t.fBattery), static_cast<double>(m_fHeatStartTemp));
    }
    TC_LOG(IVRA_LOG_INF, "%s AirCond Stop, BTemp(%.02f)-(%.02f) and T1(%.02f)-(%.02f)", m_pszName,
           static_cast<double>(t.fBattery), static_cast<double>(m_fHeatStopTemp), static_cast<double>(t.fIndoor),
           static_cast<double>(m_fStopTemp));
    const bool bFanCase =
        m_pBasic->GetControlMode() == TC_MODE_FAN && m_u32FansFailed == 0 && t.fBattery > m_fHeatStopTemp;
    const bool bCoolCase = !bFanCase && t.fIndoor < m_fStopTemp && t.fBattery > m_fHeatStopTemp;
    // Both counters are updated before the test. Calling Debounce inside the || would skip the
    // second one, and its count would not be cleared when its case ends.
    const bool bFanStop = Debounce(TC_AC_DB_HEAT_STOP_FAN, bFanCase);
    const bool bCoolStop = Debounce(TC_AC_DB_HEAT_STOP, bCoolCase);
    if (bFanStop || bCoolStop) {
        m_u32Target = 0;
    }
}

// Steps a relay unit through its power-on value. This class writes 0, 1 and 3 and only reads 2,
// which has to be set from elsewhere. It returns false when Run must not apply the target yet.
bool CAirConditionManager::PowerOnHandshake()
{
    const u32 u32P = Value(TC_AC_POWER_ON);
    if (m_u32Target == 1) {
        if (u32P == 1) {
            // Taking the target back does not lose the request: Debounce stays true while the
            // condition holds, so Decide asks again on the next run.
            m_u32Target = 0;
            TC_LOG(IVRA_LOG_INF, "%s Air Cond Need Power On, Wait St->START", m_pszName);
        } else if (u32P == 0) {
            m_u32Target = 0;
            SetLocal(TC_AC_POWER_ON, 1);
        } else if (u32P == 2) {
            m_u16PowerOnDelay++;
            TC_LOG(IVRA_LOG_INF, "%s Air Cond Power On, St = START, St Change Delay = %d", m_pszName,
                   m_u16PowerOnDelay);
            // The first run at 2 gives a delay of 1 and holds the command. The second gives 2,
            // writes 3 and lets Apply see target 1.
            if (m_u16PowerOnDelay < 2) {
                return false;
            }
            m_u16PowerOnDelay = 0;
            SetLocal(TC_AC_POWER_ON, 3);
        }
        return true;
    }
    // The need has gone before the start was completed, so the pending request is withdrawn. A
    // value of 3 is left alone here and cleared by SendCommand with the off command.
    if (u32P == 1 || u32P == 2) {
        TC_LOG(IVRA_LOG_INF, "%s Air Cond needn't Power On, St = %d(1:START 2:NEED_PWR)", m_pszName,
               static_cast<int>(u32P));
        SetLocal(TC_AC_POWER_ON, 0);
    }
    m_u16PowerOnDelay = 0;
    return true;
}

void CAirConditionManager::Apply()
{
    if (m_u32Target == 1 && m_u32Current != 1) {
        // A forced start ignores the minimum interval. Otherwise the return also skips
        // SendCommand, so no command leaves before the slot expires.
        if (m_timer.GetState(1) == 1 && m_u8ForcedStart == 0) {
            TC_LOG(IVRA_LOG_INF, "%s Air Cond do not Start, Work Interval not Timeout", m_pszName);
            return;
        }
        // Restarted on each run until the status reads 1, so the minimum work time counts from the
        // unit's real start.
        m_timer.Start(0, -1);
    }
    if (m_u32Target == 0 && m_u32Current != 0) {
        /* no unforced stop within the minimum work time or the first 15 runs */
        if (m_u8ForcedStop == 0 && (m_timer.GetState(0) == 1 || m_u16Runs <= 15)) {
            TC_LOG(IVRA_LOG_INF, "%s Air Cond do not Stop, Work Time not Timeout", m_pszName);
            return;
        }
        m_timer.Start(1, -1);
    }
    SendCommand();
    m_u8ForcedStart = 0;
    m_u8ForcedStop = 0;
}

void CAirConditionManager::SendCommand()
{
    // With status and target equal, 60 runs pass in silence and the next one repeats the command.
    // While they differ, a command is tried on every run that gets here.
    if (m_u32Current == m_u32Target && m_u32Resend <= 59) {
        m_u32Resend++;
        return;
    }
    m_u32Resend = 0;
    u32 u32Value = m_u32Target;
    if (m_u32Kind == TC_KIND_AC_MODBUS) {
        if (CommFailed()) {
            return;
        }
        // The Modbus unit takes 1 for on and 2 for off, the relay takes 1 and 0.
        u32Value = (m_u32Target == 1) ? 1u : 2u;
    } else if (m_u32Target == 0) {
        // Switching off clears the handshake, so the next start begins again from 0.
        SetLocal(TC_AC_POWER_ON, 0);
    }
    TC_LOG(IVRA_LOG_INF, "%s %d", m_pszName, static_cast<int>(m_u32Target));
    SetLocal(TC_AC_CONTROL, u32Value);
}

u32 CAirConditionManager::AllowsFans()
{
    // 1 permits the fans. They are permitted during the first 16 runs, under manual control and
    // before Attach has supplied its pointers.
    if (m_u16Manual == 1 || m_u16Runs <= 16 || m_pBasic == nullptr || m_pstTemps == nullptr) {
        return 1;
    }
    const TcTempBlock &t = *m_pstTemps;
    switch (m_pBasic->GetControlMode()) {
    case TC_MODE_FAN:
        if (t.u32IndoorFault != 0 || (t.u32OutdoorFault != 0 && t.u32BatteryFault != 0) ||
            (m_u32FansFailed != 0 && m_u32Current == 1)) {
            return FanNeedWithAc();
        }
        return 1;
    case TC_MODE_AIRCON:
        return FanNeedWithAc();
    case TC_MODE_SMART:
        // In smart mode a healthy unit that is not running leaves the fans free. Once it runs or
        // fails, the indoor temperature decides.
        if (!CommFailed() && IsDeviceFault() == 0 && m_u32Current != 1) {
            return 1;
        }
        return FanNeedWithAc();
    default:
        return 1;
    }
}

u32 CAirConditionManager::FanNeedWithAc()
{
    const float fIndoor = m_pstTemps->fIndoor;
    if (m_pBasic->IsFlagSet(TC_BP_DOOR) != 0) {
        return 1;
    }
    if (m_pstTemps->u32IndoorFault != 0) {
        if (CommFailed()) {
            return 0;
        }
        return IsDeviceFault();
    }
    if (IsDeviceFault() != 0 || CommFailed()) {
        // Each branch clears the other's latch, so a change between faulty and working starts its
        // hysteresis from 0. Here 46 sets the need, 42 keeps it and 39 clears it.
        m_u32FanNeedWorking = 0;
        if (fIndoor > 45.0f) {
            m_u32FanNeedFaulty = 1;
        } else if (fIndoor < 40.0f) {
            m_u32FanNeedFaulty = 0;
        }
        TC_LOG(IVRA_LOG_INF, "Air Cond fault need Fan %d , T1(%.2f)-45-40, ", static_cast<int>(m_u32FanNeedFaulty),
               static_cast<double>(fIndoor));
        return m_u32FanNeedFaulty;
    }
    m_u32FanNeedFaulty = 0;
    // A working unit gets a wider band: 60 keeps whatever was decided before.
    if (fIndoor > 68.0f) {
        m_u32FanNeedWorking = 1;
    } else if (fIndoor < 55.0f) {
        m_u32FanNeedWorking = 0;
    }
    TC_LOG(IVRA_LOG_INF, "Air Cond normal need Fan %d , T1(%.2f)-68-55, ", static_cast<int>(m_u32FanNeedWorking),
           static_cast<double>(fIndoor));
    return m_u32FanNeedWorking;
}
