/* The fan manager of the temperature control. */
#include "tc_fan_manager.h"

#include "ivra_public.h"
#include "tc_values.h"

namespace {

// Channel c uses slot c for its minimum run and slot 2 + c for its minimum stop, as ApplyChannel
// does.
const u32 kFanSeconds[4] = {180, 180, 30, 30};   /* minimum run of channels 0, 1; minimum stop of 0, 1 */
// Ten temperature breakpoints and six speeds, in force until the first RebuildCurves.
const TcFanCurve kConstructionCurve = {{23, 31, 31, 42, 42, 42, 42, 47, 47, 55}, {0, 1200, 3000, 3000, 5400, 5400}};

// Both speeds become float before the subtraction, so a falling segment gives a negative slope and
// not a wrapped unsigned number. The caller's strict comparisons ensure fFrom < fTo. On the
// construction curve 36.5 lies halfway from 31 to 42, so 1200 to 3000 gives 2100.
u32 Interpolate(u32 u32From, u32 u32To, float fT, float fFrom, float fTo)
{
    const float fSpeed = static_cast<float>(u32From) +
                         (fT - fFrom) * (static_cast<float>(u32To) - static_cast<float>(u32From)) / (fTo - fFrom);
    /* truncated to an unsigned speed; a falling curve never gives less than nothing */
    return (fSpeed > 0.0f) ? static_cast<u32>(fSpeed) : 0u;
}

}  // namespace

CFanManager::CFanManager()
{
    for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
        m_astChannels[c] = {-1, 0, 0, 0xFFFFFFFFu, 7000, 0, 2};
        m_astCurves[c] = kConstructionCurve;
    }
    SysTime stNow{};
    // With the present date saved, ExpelStep does not take the day of creation for a day whose
    // expulsion was missed.
    if (IVRA_GetLocalTime(&stNow) == 0) {
        SaveTime(stNow);
    }
}

void CFanManager::SaveTime(const SysTime &stNow)
{
    m_u16SavedYear = stNow.u16Year;
    m_u8SavedMonth = stNow.u8Month;
    m_u8SavedDay = stNow.u8Day;
    m_u8SavedHour = stNow.u8Hour;
}

u16 CFanManager::Init(CBplSignalManager *pSignals)
{
    if (AllocValues(pSignals, TC_FAN_SIGNALS) != 0) {
        return 1;
    }
    m_u32State = 0;
    m_timer.Init(TC_TICK_MS, 4, pSignals->MemHandle(), kFanSeconds);
    return 0;
}

u16 CFanManager::OnSignal(u16 u16Index, const void *pValue)
{
    if (StoreValue(u16Index, pValue) != 0) {
        return 0;
    }
    const u32 u32Value = Value(u16Index);
    if (u16Index == TC_FAN_COUNT) {
        const u32 u32Was = m_u32FanCount;
        m_u32FanCount = u32Value;
        if (u32Value == 0) {
            m_u32State = 0;
        } else {
            // One fan needs one channel; every larger count uses both.
            m_u32Channels = (u32Value == 1) ? 1u : 2u;
            // A repeated report of the same count must not send running fans through the start-up
            // again.
            if (u32Value != u32Was) {
                m_u32State = 1;   /* a new start-up run */
            }
        }
    } else if (u16Index == TC_FAN_CTRL_MODE) {
        OnControlMode(u32Value);
    } else if (u16Index == TC_FAN_MIN_RUN) {
        // One setting serves both channels, so both slots of the pair are set.
        m_timer.SetTime(0, u32Value);
        m_timer.SetTime(1, u32Value);
    } else if (u16Index == TC_FAN_MIN_STOP) {
        m_timer.SetTime(2, u32Value);
        m_timer.SetTime(3, u32Value);
    } else if (u16Index == TC_FAN_RATIO0 || u16Index == TC_FAN_RATIO0 + 1) {
        // The reported ratio is kept for SendSpeed, which compares it with the percentage it
        // wants.
        m_astChannels[u16Index - TC_FAN_RATIO0].u32Ratio = u32Value;
    } else if (u16Index >= TC_FAN_OVERRIDE && u16Index <= TC_FAN_CURVE_LAST) {
        // A curve arrives as many single signals. The flag lets Run rebuild once for all those
        // received since the last run.
        m_u8CurveChanged = 1;
    }
    return 0;
}

void CFanManager::OnControlMode(u32 u32Value)
{
    const u16 u16Was = m_u16Manual;
    m_u16Manual = (u32Value == 1) ? 1 : 0;
    if (u16Was != 1 || m_u16Manual != 0) {
        return;
    }
    /* back to automatic control: each channel takes over the fans' present state */
    for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
        TcFanChannel &stCh = m_astChannels[c];
        const u32 u32Speed = (Value(static_cast<u16>(TC_FAN_STATUS1 + c)) == 0)
                                 ? Value(static_cast<u16>(TC_FAN_SPEED1 + 2 * c))
                                 : Value(static_cast<u16>(TC_FAN_SPEED1 + 1 + 2 * c));
        stCh.s32LastSent = static_cast<s32>(u32Speed);
        // The channel takes its working state from the measured speed, so ApplyChannel does not
        // treat turning fans as a new start with its delay.
        stCh.u8Working = (u32Speed != 0) ? 1 : 0;
        stCh.u32Target = 0;
        // A previous target of 0 puts CurveSpeed on the low side of its hysteresis bands.
        stCh.u32PrevTarget = 0;
    }
}

// One fan with status 0 is enough for no fault. An unreported status does not count as 0, and with
// no fans the loop is skipped and the result is 1.
u32 CFanManager::IsDeviceFault()
{
    const u32 u32Fans = (m_u32FanCount < 4) ? m_u32FanCount : 4u;
    for (u32 i = 0; i < u32Fans; ++i) {
        if (Value(static_cast<u16>(TC_FAN_STATUS1 + i)) == 0) {
            return 0;
        }
    }
    return 1;
}

void CFanManager::SetControlMode(u32 u32Value) { (void)m_pSignals->SetSignal(this, TC_FAN_CTRL_MODE, &u32Value); }

void CFanManager::Run()
{
    /* maximum speeds: never 0, never the invalid marker */
    const u32 u32Max0 = Value(TC_FAN_MAX_SPEED0);
    // SendSpeed divides by the maximum, so 0 must be kept out. An unusable value leaves the last
    // good one.
    if (Tc_Valid(u32Max0) && u32Max0 != 0) {
        m_astChannels[0].u32MaxSpeed = u32Max0;
    }
    const u32 u32Max1 = Value(TC_FAN_MAX_SPEED1);
    if (Tc_Valid(u32Max1) && u32Max1 != 0 && Value(TC_FAN_OWN_MAX1) == 1) {
        m_astChannels[1].u32MaxSpeed = u32Max1;
    } else {
        // Channel 1 follows channel 0 unless it has its own maximum, so channel 0 must be settled
        // first.
        m_astChannels[1].u32MaxSpeed = m_astChannels[0].u32MaxSpeed;
    }
    if (m_pstTemps == nullptr || m_pBasic == nullptr) {
        return;
    }
    if (m_u32State == 1) {
        // Below -20 degrees by a working sensor the start-up run is cut short and automatic
        // control follows.
        if (m_pstTemps->u32IndoorFault == 0 && m_pstTemps->fIndoor < -20.0f) {
            TC_LOG(IVRA_LOG_ERR, "(%#x)%.01f", m_u16EquipId, static_cast<double>(m_pstTemps->fIndoor));
            m_u32State = 2;
        } else if (m_u16StartupRuns > 14) {
            // Marks the next run as the first automatic one. CurveControl then ignores the
            // start-up speeds, which would otherwise make every channel look as if it had been
            // started by the curve.
            m_u8FirstRun = 1;
            m_u16StartupRuns = 0;
            m_u32State = 2;
            TC_LOG(IVRA_LOG_ERR, "(%#x)", m_u16EquipId);
        } else {
            /* the start-up run: every fan at half speed at least */
            for (u16 c = 0; c < m_u32Channels; ++c) {
                const u32 u32Half = m_astChannels[c].u32MaxSpeed / 2;
                if (m_astChannels[c].u32Target < u32Half) {
                    m_astChannels[c].u32Target = u32Half;
                }
                // Sent directly, past ApplyChannel, so no start delay or minimum time applies
                // during the start-up. Fifteen such runs are made, counted 0 to 14.
                SendSpeed(c);
            }
            m_u16StartupRuns++;
        }
        return;
    }
    m_timer.Tick();
    // Curves are rebuilt before Control, which then works with the new breakpoints in the same
    // run.
    if (m_u8CurveChanged != 0) {
        RebuildCurves();
        m_u8CurveChanged = 0;
    }
    CheckManualTimeout();
    if (m_u16Manual == 0) {
        Control();
        for (u16 c = 0; c < m_u32Channels; ++c) {
            ApplyChannel(c);
        }
        // The stop-all mark is valid for one run and may be cleared only after the channels have
        // used it.
        m_u8StopAll = 0;
    }
    m_u8FirstRun = 0;
}

void CFanManager::RebuildCurves()
{
    // The second set needs both switches at 1; any other combination takes the first.
    const u16 u16Base =
        (Value(TC_FAN_SET2_SWITCH1) == 1 && Value(TC_FAN_SET2_SWITCH2) == 1) ? TC_FAN_CURVE_SET2 : TC_FAN_CURVE_SET1;
    for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
        TcFanCurve &stCurve = m_astCurves[c];
        // Each channel occupies 16 consecutive values, ten temperatures followed by six speeds, so
        // channel 1 starts 16 further on.
        const u16 u16From = static_cast<u16>(u16Base + 16 * c);
        for (u16 j = 0; j < 10; ++j) {
            stCurve.afTemp[j] = Tc_Float(Value(static_cast<u16>(u16From + j)));
        }
        for (u16 k = 0; k < 6; ++k) {
            stCurve.au32Speed[k] = Value(static_cast<u16>(u16From + 10 + k));
        }
        if (Value(TC_FAN_OVERRIDE) == 1) {
            stCurve.afTemp[0] = Tc_Float(Value(TC_FAN_STOP_TEMP));
            stCurve.afTemp[1] = Tc_Float(Value(TC_FAN_WORK_TEMP));
            /* from t1 upward the breakpoints become non-decreasing */
            for (u16 j = 1; j <= 8; ++j) {
                // Raising the work temperature to 35 on breakpoints 23, 31, 31, 42 gives 23, 35,
                // 35, 42: the third is lifted and the fourth already fits.
                if (stCurve.afTemp[j] >= stCurve.afTemp[j + 1]) {
                    stCurve.afTemp[j + 1] = stCurve.afTemp[j];
                }
            }
        }
        const float *t = stCurve.afTemp;
        const u32 *s = stCurve.au32Speed;
        TC_LOG(IVRA_LOG_ERR, "(%#x)%d %.0f-%.0f-%.0f-%.0f-%.0f-%.0f-%.0f-%.0f-%.0f-%.0f", m_u16EquipId, c,
               static_cast<double>(t[0]), static_cast<double>(t[1]), static_cast<double>(t[2]),
               static_cast<double>(t[3]), static_cast<double>(t[4]), static_cast<double>(t[5]),
               static_cast<double>(t[6]), static_cast<double>(t[7]), static_cast<double>(t[8]),
               static_cast<double>(t[9]));
        TC_LOG(IVRA_LOG_ERR, "(%#x)%d %d-%d-%d-%d-%d-%d", m_u16EquipId, c, static_cast<int>(s[0]),
               static_cast<int>(s[1]), static_cast<int>(s[2]), static_cast<int>(s[3]), static_cast<int>(s[4]),
               static_cast<int>(s[5]));
    }
}

// Two stretches are ramps, t2 to t3 and t6 to t7. The bands t0 to t1, t4 to t5 and t8 to t9 are
// hystereses in which p, the previous target, decides. On the construction curve 27 degrees gives
// 1200 if p was 1200 and 0 if p was 0, while 44.5 lies halfway up the second ramp and gives 4200.
u32 CFanManager::CurveSpeed(u16 c, float fT, u32 p) const
{
    const float *t = m_astCurves[c].afTemp;
    const u32 *s = m_astCurves[c].au32Speed;
    u32 u32Speed = 0;
    if (fT <= t[0]) {
        u32Speed = s[0];
    } else if (fT < t[1]) {
        u32Speed = (p >= s[1]) ? s[1] : s[0];
    } else if (fT <= t[2]) {
        u32Speed = s[1];
    } else if (fT < t[3]) {
        u32Speed = Interpolate(s[1], s[2], fT, t[2], t[3]);
    } else if (fT <= t[4]) {
        u32Speed = s[2];
    } else if (fT < t[5]) {
        // Rising, the speed stays at s2 until t5 is reached; falling, it stays at s3 until t4.
        u32Speed = (p < s[3]) ? s[2] : s[3];
    } else if (fT <= t[6]) {
        u32Speed = s[3];
    } else if (fT < t[7]) {
        u32Speed = Interpolate(s[3], s[4], fT, t[6], t[7]);
    } else if (fT <= t[8] || (fT < t[9] && p <= s[4])) {
        u32Speed = s[4];
    } else {
        u32Speed = s[5];
    }
    return u32Speed;
}

void CFanManager::StopAll(const char *pszReason)
{
    // This mark lets ApplyChannel stop a channel within its minimum run time.
    m_u8StopAll = 1;
    for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
        m_astChannels[c].u32Target = 0;
    }
    TC_LOG(IVRA_LOG_INF, "Stop All Fan, Reason: %s", pszReason);
}

void CFanManager::Control()
{
    ExpelStep();
    // During an expulsion a standing channel gets half speed and a working one keeps its target.
    // The return leaves out the curve.
    if (m_u8ExpelState == 2) {
        for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
            if (m_astChannels[c].u8Working != 1) {
                m_astChannels[c].u32Target = m_astChannels[c].u32MaxSpeed / 2;
            }
        }
        return;
    }
    if (m_pstTemps->u32IndoorFault != 0) {
        for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
            // With no indoor temperature to follow, full speed is the fall-back.
            m_astChannels[c].u32Target = m_astChannels[c].u32MaxSpeed;
        }
        TC_LOG(IVRA_LOG_INF, "(%#x)Fan Temp Sensor Fault, Fan Speed = 100%%", m_u16EquipId);
    } else {
        CurveControl();
    }
    // The alarms come after the curve so that they can override its targets, and smoke goes before
    // the door.
    if (m_pBasic->IsFlagSet(TC_BP_SMOKE) != 0) {
        StopAll("Smoke Alm");
    } else if (m_pBasic->IsFlagSet(TC_BP_DOOR) != 0) {
        DoorRule();
        // Set after DoorRule, which must still see 0 on the first run with the door open.
        m_u32DoorActive = 1;
    } else {
        m_u32DoorActive = 0;
    }
    // Saved before the permission is applied, so the hysteresis remembers what the curve wanted
    // and not the 0 forced by heater or air conditioner.
    for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
        m_astChannels[c].u32PrevTarget = m_astChannels[c].u32Target;
    }
    if (m_u32Permission == 0) {
        StopAll("Heater Or Air Cond affect");
    }
}

void CFanManager::CurveControl()
{
    const float fIndoor = m_pstTemps->fIndoor;
    const float fOutdoor = m_pstTemps->fOutdoor;
    // With both sensors faulty the outdoor value is a substitute, so comparing against it would
    // mean nothing.
    const bool bCompare = m_pBasic->GetValue(TC_BP_OUT_SENSOR_CFG) == 1 &&
                          !(m_pstTemps->u32OutdoorFault != 0 && m_pstTemps->u32BatteryFault != 0);
    for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
        TcFanChannel &stCh = m_astChannels[c];
        // The 3 degree difference bars a start but does not stop a channel with a target. At 27
        // indoors and 25 outdoors a standing channel stays at 0, while one at 1200 goes on to the
        // curve.
        if (bCompare && !(fIndoor - fOutdoor >= 3.0f) && !(stCh.u32Target != 0 && m_u8FirstRun == 0)) {
            stCh.u32Target = 0;
            TC_LOG(IVRA_LOG_INF, "(%#x)Fan Stop,Temp1(%0.2f) - Temp2(%0.2f) < 3", m_u16EquipId,
                   static_cast<double>(fIndoor), static_cast<double>(fOutdoor));
            continue;
        }
        const u32 u32Prev = (m_u8FirstRun != 0) ? 0u : stCh.u32PrevTarget;
        stCh.u32Target = CurveSpeed(c, fIndoor, u32Prev);
        TC_LOG(IVRA_LOG_INF, "(%#x)T1 = %.2f, Calc Chn%d = %d", m_u16EquipId, static_cast<double>(fIndoor), c,
               static_cast<int>(stCh.u32Target));
    }
}

void CFanManager::DoorRule()
{
    // Only 0 turns the rule off; an unreported setting leaves it active.
    if (Value(TC_FAN_DOOR_ENABLE) == 0 || m_pstTemps->u32IndoorFault != 0) {
        return;
    }
    const u32 u32Door = Value(TC_FAN_DOOR_TEMP);
    const float fDoor = Tc_Valid(u32Door) ? Tc_Float(u32Door) : 45.0f;
    const float fIndoor = m_pstTemps->fIndoor;
    TC_LOG(IVRA_LOG_INF, "(%#x)Door T(%.2f),T1(%.2f)", m_u16EquipId, static_cast<double>(fDoor),
           static_cast<double>(fIndoor));
    // With the default of 45, everything stops up to 40, the band lies between 40 and 45, and from
    // 45 the curve's targets stand.
    if (fIndoor <= fDoor - 5.0f) {
        StopAll("Door Alm");
    } else if (fIndoor < fDoor) {
        /* in the band: what stands still stays still; a door just opened stops everything */
        for (u16 c = 0; c < TC_FAN_CHANNELS; ++c) {
            // Fans running above 45 therefore go on when it cools to 43, but a door opened at 43
            // stops them, and they stay off until 45 is reached.
            if (m_astChannels[c].s32LastSent == 0 || m_u32DoorActive == 0) {
                m_astChannels[c].u32Target = 0;
            }
        }
        m_u8StopAll = 1;
    }
}

u32 CFanManager::ExpelAllowed() const
{
    if (m_pBasic->IsFlagSet(TC_BP_SMOKE) != 0) {
        return 0;
    }
    if (m_pstTemps->u32IndoorFault == 0 && m_pstTemps->fIndoor < -20.0f) {
        return 0;
    }
    // Air warmer than 40 degrees outside is not drawn in. The limit needs a configured sensor and
    // a real reading, not the double-fault substitute.
    if (m_pBasic->GetValue(TC_BP_OUT_SENSOR_CFG) == 1 &&
        !(m_pstTemps->u32OutdoorFault != 0 && m_pstTemps->u32BatteryFault != 0) && m_pstTemps->fOutdoor > 40.0f) {
        return 0;
    }
    return 1;
}

// State 0 waits for hour 0, state 1 retries a missed day, state 2 runs the fans and state 3 waits
// for the hour to pass. The saved date tells whether today's expulsion has been started.
void CFanManager::ExpelStep()
{
    if (Value(TC_FAN_EXPEL_ENABLE) == 0) {
        m_u8ExpelState = 0;
        return;
    }
    SysTime stNow{};
    // Without a clock reading the state and the run count stay as they are.
    if (IVRA_GetLocalTime(&stNow) != 0) {
        return;
    }
    const bool bSameDate =
        stNow.u16Year == m_u16SavedYear && stNow.u8Month == m_u8SavedMonth && stNow.u8Day == m_u8SavedDay;
    switch (m_u8ExpelState) {
    case 0:
        m_u16ExpelCount = 0;
        // A refused start leaves state 0, so it is tried again on each run during hour 0.
        if (stNow.u8Hour == 0) {
            if (ExpelAllowed() != 0) {
                m_u8ExpelState = 2;
                SaveTime(stNow);
                TC_LOG(IVRA_LOG_ERR, "0");
            }
        } else if (!bSameDate) {
            // If smoke bars hour 0, the saved date is still an older one at 01:00. State 1 follows
            // and tries again at 03:00, 06:00 and so on.
            m_u8ExpelState = 1;
        }
        break;
    case 1:
        m_u16ExpelCount = 0;
        if (stNow.u8Hour % 3 == 0 && ExpelAllowed() != 0) {
            m_u8ExpelState = 2;
            SaveTime(stNow);
            TC_LOG(IVRA_LOG_ERR, "%d", stNow.u8Hour);
        }
        break;
    case 2:
        m_u16ExpelCount++;
        if (m_u16ExpelCount >= TC_FAN_EXPEL_RUNS) {
            m_u16ExpelCount = 0;
            StopAll("Expel Hi Over");
            m_u8ExpelState = 3;
        }
        break;
    default:
        // Leaving within the same hour would let state 0 start a second expulsion while the hour
        // is still 0.
        if (!bSameDate || stNow.u8Hour != m_u8SavedHour) {
            m_u8ExpelState = 0;
        }
        break;
    }
}

void CFanManager::ApplyChannel(u16 c)
{
    TcFanChannel &stCh = m_astChannels[c];
    const u32 u32Want = (stCh.u32Target != 0) ? 1u : 0u;
    TC_LOG(IVRA_LOG_INF, "(%#x)Chn%d Ctrl = %d(%d) work = %d(off-on)", m_u16EquipId, c, static_cast<int>(u32Want),
           static_cast<int>(stCh.u32Target), stCh.u8Working);
    if (u32Want != 0 && stCh.u8Working != 1) {
        // A start must be wanted for 15 runs and passes on the 16th; an expulsion does not wait.
        if (stCh.u16StartDelay <= 14 && m_u8ExpelState != 2) {
            stCh.u16StartDelay++;
            return;
        }
        if (m_timer.GetState(static_cast<u16>(2 + c)) == 1) {
            // The delay count is kept here, so the start follows as soon as the minimum stop time
            // has expired.
            return;
        }
        m_timer.Start(c, -1);
    }
    // Reached without a pending start too, so a request that lapses has to wait its full delay
    // again.
    stCh.u16StartDelay = 0;
    if (u32Want == 0 && stCh.u8Working != 0) {
        if (m_u8StopAll == 0 && m_timer.GetState(c) == 1) {
            return;
        }
        m_timer.Start(static_cast<u16>(2 + c), -1);
    }
    // Also reached when the channel's state does not change, so speed changes of a running fan go
    // out.
    SendSpeed(c);
    stCh.u8Working = static_cast<u8>(u32Want);
}

void CFanManager::SendSpeed(u16 c)
{
    TcFanChannel &stCh = m_astChannels[c];
    // The product is formed in 64 bits because a large target times 100 would overflow 32. A
    // target of 3000 with a maximum of 7000 gives 42 percent, rounded down.
    u64 u64Percent = static_cast<u64>(stCh.u32Target) * 100u / stCh.u32MaxSpeed;
    const u32 u32Percent = (u64Percent > 100u) ? 100u : static_cast<u32>(u64Percent);
    // Skipped only if the target is unchanged and the reported ratio agrees. If the equipment
    // shows another ratio, the command is repeated on each call.
    if (stCh.s32LastSent == static_cast<s32>(stCh.u32Target) && u32Percent == stCh.u32Ratio) {
        return;
    }
    TC_LOG(IVRA_LOG_INF, "(%#x)Fan Chn(%d) Ctrl Speed Percent = %d%%-->%d%% Set to Equip Manager", m_u16EquipId, c,
           static_cast<int>(stCh.u32Ratio), static_cast<int>(u32Percent));
    u32 u32Value = u32Percent;
    (void)m_pSignals->SetSignal(this, static_cast<u16>(TC_FAN_RATIO0 + c), &u32Value);
    stCh.s32LastSent = static_cast<s32>(stCh.u32Target);
}
