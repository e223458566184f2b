/*
 * Disconnection and reconnection of the lead-acid battery: the low-voltage
 * disconnect (by voltage, time or capacity), the protective disconnect, the
 * very-high-temperature disconnect and the operator's "BLVD Control"; the
 * safety check that refuses an automatic disconnect while no supply fault is
 * visible; the reconnection once the cause is gone. Only the battery group's
 * signals are set here; the contactor is the battery group equipment's.
 */
#include "em_batt_event.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Turns faults, voltages and temperatures into hold timers, and lets a disconnect or reconnect
// happen once a timer has run long enough. UpdateDisconnectTimers feeds the timers that the checks
// of RunDisconnectList and UpdateDisconnectOutputs read. A disconnect stores its cause in
// m_i8OffReason, which selects the reconnect condition in UpdateReconnectTimer; RecoverOffToFC
// clears it again. Manual control takes a separate path, through the request that TrackBlvdControl
// derives from changes of the operator's setting.
#define EM_BD_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_disconnect_checks"
#define EM_BD_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BD_SRC, __LINE__, __VA_ARGS__)
#define EM_BD_OK(name) EM_BD_LOG("%s:OK", (name))

#define BD_NO_BRANCH 15
#define BD_NO_CAUSE 6u
#define BD_FAULT_OFF_LIMIT 5u
#define BD_VOLT_DUE_TIME 31u
#define BD_DELAY_DEFAULT 60u
#define BD_PROTECT_TIME 30u
#define BD_RECONNECT_TIME 60u
#define BD_TIMER_CEILING 32766u
#define BD_B3 0x0008u
#define BD_B4 0x0010u
#define BD_B11 0x0800u
#define BD_A3 0x0008u
/* P3, P4, P6, P7, P9, P10: the supply faults of the P word */
#define BD_P_SUPPLY_FAULTS (0x08u | 0x10u | 0x40u | 0x80u | 0x200u | 0x400u)

namespace {
// Adds 2 per call and stops at 32766, so a timer cannot wrap to zero and lose a condition that
// still holds. Timers therefore take even values: a limit of 31 is met at 32, on the sixteenth
// call.
u16 Grow16(u16 u16Value) { return (u16Value < BD_TIMER_CEILING) ? static_cast<u16>(u16Value + 2) : u16Value; }
}  // namespace

// A block does two things: it stops new disconnects from building up, and it makes RecoverOffToFC
// reconnect without waiting for the timer.
bool CEMBattEvent::IsOffBlocked() const
{
    return (m_u16StatusB & BST_B7) != 0 || (m_u16StatusS & 0x0Fu) != 0;
}

// Returns 0, meaning no class, outside float charge or when a count is unreadable. Once the
// battery is off the class is therefore 0, so a disconnect has to save it beforehand.
u8 CEMBattEvent::GetSupplyFaultClass() const
{
    u32 u32Work = 0, u32Extra = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_RECT_WORK_COUNT, &u32Work) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_RECT_2016, &u32Extra) != 0 || MgrState() != BMS_FLOAT) {
        return 0;
    }
    // A nonzero second reading adds one, whatever its size: 3 and 5 give 4.
    const u32 u32Count = u32Work + (u32Extra != 0 ? 1u : 0u);
    u8 u8Class = 0;
    EmPublic_GetStatusReason(u32Count, (m_u16DischargeTime > 10) ? 1u : 0u, m_u32StatusP, m_u16StatusA, &u8Class);
    return u8Class;
}

/* ---- timers, outputs and the operator's control ---- */

void CEMBattEvent::UpdateDisconnectTimers()
{
    const u32 u32State = MgrState();
    const bool bStateValid = u32State != EM_BATT_INVALID;
    const u8 u8Class = GetSupplyFaultClass();
    float fBlvd = 0.0f, fBus = 0.0f;
    const bool bBus = EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0;
    if (bBus && EmBatt_GetF32(m_pSigValue, BC_BLVD_VOLT, &fBlvd) == 0) {
        // The gap between the two limits keeps a wavering voltage from restarting the timer. With
        // a setting of 43.2 it grows up to 43.2499, holds its value from there to 43.4, and clears
        // above that.
        if (fBus <= fBlvd + 0.0499f && u32State == BMS_FLOAT) {
            m_u16BlvdVoltTime = Grow16(m_u16BlvdVoltTime);
        } else if (fBus > fBlvd + 0.2f) {
            m_u16BlvdVoltTime = 0;
        }
    }

    if (!bStateValid || u32State == BMS_OFF) {
        m_u32BlvdTime = 0;
    } else {
        m_u32BlvdTime = (u8Class != 0) ? Saturate(m_u32BlvdTime) : 0;
    }
    m_pSigValue[BC_BLVD_TIME_SHARED] = m_u32BlvdTime;

    if (!bStateValid || u32State == BMS_OFF) {
        m_u16BlvdPendTime = 0;
    } else {
        // This comes before BlvdDue, which reads the count, so a return to normal status lifts the
        // limit on repeated disconnects in the same pass.
        if (EmPublic_IsStatusNormal(m_u16StatusA, m_u32StatusP) == 1) {
            m_u8FaultOffCount = 0;
        }
        m_u16BlvdPendTime = BlvdDue() ? Grow16(m_u16BlvdPendTime) : 0;
    }

    float fProtect = 0.0f;
    u32 u32Enable = 0, u32Block = 0;
    // The protective disconnect stands in when the BLVD enable is a valid 0. With a protection
    // voltage of 42 the bus must lie above 34.0499 and at or below 43.0499, and one pass outside
    // that range restarts the timer.
    const bool bProtect = bBus && EmBatt_GetF32(m_pSigValue, BC_PROTECT_VOLT, &fProtect) == 0 && bStateValid &&
                          EmBatt_GetU32(m_pSigValue, BC_BLVD_EN, &u32Enable) == 0 &&
                          EmBatt_GetU32(m_pSigValue, BC_PROTECT_BLOCK, &u32Block) == 0 &&
                          fBus <= fProtect + 1.0499f && fBus > 34.0499f && u32State == BMS_FLOAT && u32Enable == 0 &&
                          !IsOffBlocked() && u32Block == 0 && u8Class != 0;
    m_u16ProtectTime = bProtect ? Grow16(m_u16ProtectTime) : 0;

    // A mains failure stops the heat disconnect, so a hot battery stays connected while A0 is set.
    const bool bHot = u32State == BMS_FLOAT && m_pSigValue[BC_VHT_PROT_MODE] != EM_BATT_INVALID &&
                      m_pSigValue[BC_VHT_ALM_THRES] != EM_BATT_INVALID && (m_u16StatusB & BD_B4) != 0 &&
                      EmBatt_Is(m_pSigValue, BC_VHT_PROT_MODE, 2) && !IsOffBlocked() && (m_u16StatusA & BST_A0) == 0;
    m_u16HighTempOffTime = bHot ? Grow16(m_u16HighTempOffTime) : 0;

    UpdateReconnectTimer();
}

// Reports the bus back at the reconnect voltage, with a tolerance of 0.0499: for a setting of 51,
// about 50.95 is enough. Unreadable cells count as not restored.
bool CEMBattEvent::VoltageRestored() const
{
    float fCon = 0.0f, fBus = 0.0f;
    u32 u32Mode = 0;
    if (EmBatt_GetF32(m_pSigValue, BC_BLVD_CON_VOLT, &fCon) != 0 || EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_BLVD_MODE, &u32Mode) != 0) {
        return false;
    }
    /* a time disconnection waits for another condition while the time mode stays */
    if (m_i8OffBlvdMode == 1 && u32Mode == 1) {
        return false;
    }
    return fBus >= fCon - 0.0499f;
}

void CEMBattEvent::UpdateReconnectTimer()
{
    if (MgrState() != BMS_OFF) {
        m_u16ReconnectTime = 0;
        return;
    }
    bool bCond = false;
    // Reasons 1 to 3 are the fault class at a BLVD disconnect and 4 to 6 are that class plus 3 for
    // a protective one, so both share a condition. Reason 8, the operator's, falls to the default,
    // and its timer stays at 0.
    switch (m_i8OffReason) {
    case 2:
    case 5:
        bCond = VoltageRestored() || (m_u16StatusA & BD_A3) == 0;
        break;
    case 3:
    case 6:
        bCond = VoltageRestored() || !EmBatt_Is(m_pSigValue, BC_RECT_WORK_COUNT, 0);
        break;
    case 7: {
        float fMax = 0.0f;
        bCond = (m_pSigValue[BC_VHT_PROT_MODE] != EM_BATT_INVALID && !EmBatt_Is(m_pSigValue, BC_VHT_PROT_MODE, 2)) ||
                GetBattTempExtreme(1, &fMax) != 0 || IsOffBlocked() || (m_u16StatusA & BST_A0) != 0 ||
                (m_u16StatusB & BD_B4) == 0;
        // Starting from 60, the growth after the switch gives 62, which passes the test for more
        // than 60 in RecoverOffToFC.
        if (bCond) {
            /* a cooled battery or a mains failure reconnects at once */
            m_u16ReconnectTime = BD_RECONNECT_TIME;
        }
        break;
    }
    case 1:
    case 4:
        bCond = VoltageRestored() || (m_u16StatusA & BST_A0) == 0;
        break;
    default:
        break;
    }
    // The condition must hold without a break: 31 passes bring the timer from 0 to 62, and one
    // pass without it starts over.
    m_u16ReconnectTime = bCond ? Grow16(m_u16ReconnectTime) : 0;
    if (m_u16ReconnectTime == 2 || m_u16ReconnectTime == BD_RECONNECT_TIME) {
        EM_BD_LOG("R:%d S:%d T:%d M:%d", m_i8OffReason, bCond ? 1 : 0, m_u16ReconnectTime, m_i8OffBlvdMode);
    }
}

void CEMBattEvent::UpdateDisconnectOutputs()
{
    u32 u32Pending = BD_NO_CAUSE;
    // One growth is enough to announce a pending disconnect, well before the delay has passed. The
    // BLVD cause takes precedence over heat, which is reported as 3.
    if (m_u16BlvdPendTime > 1) {
        u32Pending = m_u16BlvdCause;
    } else if (m_u16HighTempOffTime > 1) {
        u32Pending = 3;
    }
    if (u32Pending == BD_NO_CAUSE) {
        if (!EmBatt_Is(m_pSigValue, BC_OFF_PENDING, 0)) {
            m_stLink.SetU32(BC_OFF_PENDING, 0);
        }
    } else {
        if (!EmBatt_Is(m_pSigValue, BC_OFF_PENDING, 1)) {
            m_stLink.SetU32(BC_OFF_PENDING, 1);
        }
        if (!EmBatt_Is(m_pSigValue, BC_CONN_STATE, u32Pending)) {
            m_stLink.SetU32(BC_CONN_STATE, u32Pending);
        }
    }

    const u32 u32State = MgrState();
    if (u32State == BMS_OFF) {
        if (!EmBatt_Is(m_pSigValue, BC_OFF_FLAG, 1)) {
            m_stLink.SetU32(BC_OFF_FLAG, 1);
            m_u16StatusB |= BD_B3;
        }
        if (!EmBatt_Is(m_pSigValue, BC_OFF_PENDING, 0)) {
            m_stLink.SetU32(BC_OFF_PENDING, 0);
        }
        // A state of 6 says connected, which contradicts the off state, so it becomes 0; a more
        // specific cause already there is kept.
        if (m_pSigValue[BC_CONN_STATE] == EM_BATT_INVALID || EmBatt_Is(m_pSigValue, BC_CONN_STATE, 6)) {
            m_stLink.SetU32(BC_CONN_STATE, 0);
        }
    } else if (u32State == EM_BATT_INVALID || m_pSigValue[BC_OFF_FLAG] == EM_BATT_INVALID ||
               EmBatt_Is(m_pSigValue, BC_OFF_FLAG, 1)) {
        m_stLink.SetU32(BC_OFF_FLAG, 0);
        m_stLink.SetU32(BC_CONN_STATE, 6);
        m_u16StatusB &= static_cast<u16>(~BD_B3);
    }
}

// In manual mode a change from 1 to 0 requests a disconnect and 0 to 1 a reconnect; an invalid
// reading on either side is no change. In automatic mode, a 0 written while connected is set back
// to 1.
void CEMBattEvent::TrackBlvdControl()
{
    const u32 u32Ctl = m_pSigValue[BC_BLVD_CTL];
    if (EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1)) {
        if (m_u32PrevBlvdCtl == 1 && u32Ctl == 0) {
            m_i8BlvdCtlReq = 0;
        } else if (m_u32PrevBlvdCtl == 0 && u32Ctl == 1) {
            m_i8BlvdCtlReq = 1;
        }
    } else if (u32Ctl != m_u32PrevBlvdCtl) {
        /* in automatic control the setting shows the state; a reading that already does is left alone */
        const u32 u32Shown = (MgrState() == BMS_OFF) ? 0u : 1u;
        if (u32Ctl != u32Shown) {
            m_stLink.SetU32(BC_BLVD_CTL, u32Shown);
        }
    }
    // The reading is stored in both modes, so a change made under automatic control is not taken
    // for an operator request after a switch to manual.
    m_u32PrevBlvdCtl = u32Ctl;
}

/* ---- the BLVD condition ---- */

bool CEMBattEvent::BlvdCapacityDue()
{
    float fBus = 0.0f, fCon = 0.0f, fCoef = 0.0f, fCapPct = 0.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) != 0 || EmBatt_GetF32(m_pSigValue, BC_BLVD_CON_VOLT, &fCon) != 0 ||
        EmBatt_GetF32(m_pSigValue, BC_BLVD_CAP_COEF, &fCoef) != 0 ||
        EmBatt_GetF32(m_pSigValue, BC_BLVD_CAP, &fCapPct) != 0 || MgrState() != BMS_FLOAT ||
        fBus > fCon - 1.9501f) {
        return false;
    }
    // One string that meets the limits is enough, and a string with an unreadable value is skipped
    // rather than ending the search.
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fCur = 0.0f, fRemain = 0.0f, fRated = 0.0f;
        if (!Present(i) || EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_STRING_CUR1 + i), &fCur) != 0 ||
            EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_REMAIN_CAP1 + i), &fRemain) != 0 ||
            EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_STRING_CAP1 + i), &fRated) != 0) {
            continue;
        }
        // Discharge current is negative here. Rated 100 with a coefficient of 0.03 gives -3,
        // widened to -5, so currents from -5.0499 to -1.9501 count. With a coefficient of 0.1 the
        // limit is -10 and stays. Faster discharge does not count, since the capacity test applies
        // to moderate currents.
        const float fRateLimit = -(fCoef * fRated);
        const float fLimit = (fRateLimit > -5.0f) ? -5.0f : fRateLimit;
        if (fCur >= fLimit - 0.0499f && fCur <= -1.9501f && fRateLimit <= -1.9501f && fRemain <= fCapPct + 0.499f) {
            return true;
        }
    }
    return false;
}

// A low voltage held for long enough satisfies whichever of the three modes is set: mode 1 then
// returns branch 1 but records cause 0. The cause is a side effect that UpdateDisconnectOutputs
// reports, and it keeps its old value when nothing is due.
s8 CEMBattEvent::GetBlvdBranch()
{
    u32 u32Mode = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_BLVD_MODE, &u32Mode) != 0) {
        return BD_NO_BRANCH;
    }
    const bool bVolt = m_u16BlvdVoltTime >= BD_VOLT_DUE_TIME;
    if (bVolt) {
        m_u16BlvdCause = 0;
    }
    switch (u32Mode) {
    case 0:
        return bVolt ? 0 : BD_NO_BRANCH;
    case 1:
        if (!bVolt) {
            u32 u32Min = 0;
            // The setting is read first because the default of 0 in the call below would make an
            // invalid time count as already reached.
            if (EmBatt_GetU32(m_pSigValue, BC_BLVD_TIME, &u32Min) != 0 ||
                m_u32BlvdTime < EmBatt_TimeSetting(m_pSigValue, BC_BLVD_TIME, EM_BATT_UNIT_MIN, 0)) {
                return BD_NO_BRANCH;
            }
            m_u16BlvdCause = 1;
        }
        return 1;
    case 2:
        if (!bVolt) {
            if (!BlvdCapacityDue()) {
                return BD_NO_BRANCH;
            }
            m_u16BlvdCause = 2;
        }
        return 2;
    default:
        return BD_NO_BRANCH;
    }
}

// Lets an automatic disconnect through only with a sign of a supply fault: A0, A3, one of the P
// bits, or a nonzero off count. An invalid control mode is treated as automatic, and an unreadable
// off count as no sign. A valid nonzero mode skips the test.
bool CEMBattEvent::DangerousActionSafeCheck(s8 s8Branch)
{
    if (!EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0) && m_pSigValue[BC_CTRL_MODE] != EM_BATT_INVALID) {
        return true;
    }
    u32 u32Off = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_RECT_OFF_COUNT, &u32Off) != 0) {
        u32Off = 0;
    }
    const bool bFault = (m_u16StatusA & (BST_A0 | BD_A3)) != 0 || (m_u32StatusP & BD_P_SUPPLY_FAULTS) != 0 || u32Off != 0;
    if (bFault || s8Branch < 0 || s8Branch > 2) {
        return true;
    }
    EM_BD_LOG("FATAL ERROR!!! Dangerous Action Safe Check Failed!!!");
    return false;
}

// Class 1 may disconnect without limit, while classes 2 and 3 are refused once five disconnects
// are counted. The fault check stands last so that its error is logged only when the other
// conditions already hold.
bool CEMBattEvent::BlvdDue()
{
    u32 u32Enable = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_BLVD_EN, &u32Enable) != 0) {
        return false;
    }
    const s8 s8Branch = GetBlvdBranch();
    const u8 u8Class = GetSupplyFaultClass();
    const bool bClass = u8Class == 1 || ((u8Class == 2 || u8Class == 3) && m_u8FaultOffCount < BD_FAULT_OFF_LIMIT);
    return s8Branch != BD_NO_BRANCH && bClass && u32Enable == 1 && !IsOffBlocked() &&
           DangerousActionSafeCheck(s8Branch);
}

/* ---- the disconnect list ---- */

u16 CEMBattEvent::BlvdOff(s8 s8Branch, u16 u16Event, const char *pszName)
{
    // The delay is compared with less-than, so at 60 the disconnect comes when the timer reads 60.
    // Checking the branch again lets just the list entry of the set mode act.
    if (MgrState() == EM_BATT_INVALID || MgrState() == BMS_OFF ||
        m_u16BlvdPendTime < EmBatt_TimeSetting(m_pSigValue, BC_BLVD_DELAY, 0, BD_DELAY_DEFAULT) ||
        GetBlvdBranch() != s8Branch) {
        return BEV_NONE;
    }
    // Mode and class are saved now because the class reads 0 after the change to off, and
    // UpdateReconnectTimer needs both.
    m_i8OffBlvdMode = s8Branch;
    m_i8OffReason = static_cast<s8>(GetSupplyFaultClass());
    m_stLink.SetU32(BC_OFF_FLAG, 1);
    EM_BD_OK(pszName);
    return u16Event;
}

u16 CEMBattEvent::BlvdTimeFCToOff() { return BlvdOff(1, BEV_BLVD_TIME_FC_TO_OFF, "BlvdTimeFCToOff"); }
u16 CEMBattEvent::BlvdCapFCToOff() { return BlvdOff(2, BEV_BLVD_CAP_FC_TO_OFF, "BlvdCapFCToOff"); }
u16 CEMBattEvent::BlvdVoltFCToOff() { return BlvdOff(0, BEV_BLVD_VOLT_FC_TO_OFF, "BlvdVoltFCToOff"); }

u16 CEMBattEvent::ProtectFCToOff()
{
    const u8 u8Class = GetSupplyFaultClass();
    if (MgrState() == EM_BATT_INVALID || MgrState() == BMS_OFF || m_u16ProtectTime <= BD_PROTECT_TIME ||
        u8Class < 1 || u8Class > 3) {
        return BEV_NONE;
    }
    // Class 2 becomes reason 5, which keeps a protective disconnect apart from a BLVD one although
    // both wait for the same fault to clear.
    m_i8OffReason = static_cast<s8>(3 + u8Class);
    m_stLink.SetU32(BC_CONN_STATE, 5);
    EM_BD_OK("ProtectFCToOff");
    return BEV_PROTECT_FC_TO_OFF;
}

u16 CEMBattEvent::HighTempFCToOff()
{
    // Unlike BlvdOff, this needs more than the delay: with 60, a timer of 60 still waits and 62
    // disconnects.
    if (MgrState() == EM_BATT_INVALID || MgrState() == BMS_OFF ||
        m_u16HighTempOffTime <= EmBatt_TimeSetting(m_pSigValue, BC_BLVD_DELAY, 0, BD_DELAY_DEFAULT)) {
        return BEV_NONE;
    }
    m_i8OffReason = 7;
    m_stLink.SetU32(BC_OFF_FLAG, 1);
    EM_BD_OK("HighTempFCToOff");
    return BEV_HIGH_TEMP_FC_TO_OFF;
}

u16 CEMBattEvent::RecoverOffToFC()
{
    if (MgrState() != BMS_OFF) {
        return BEV_NONE;
    }
    // Switching BLVD off reconnects a battery that BLVD disconnected, but not one taken off by
    // protection or heat, whose reasons are 4 to 7.
    const bool bBlvdOff = EmBatt_Is(m_pSigValue, BC_BLVD_EN, 0) && m_i8OffReason >= 1 && m_i8OffReason <= 3;
    // Reason 8 passes at once, so an operator's disconnect does not last when this list runs.
    if (!(m_u16ReconnectTime > BD_RECONNECT_TIME || IsOffBlocked() || bBlvdOff || m_i8OffReason == 8)) {
        return BEV_NONE;
    }
    m_i8OffReason = 0;
    m_i8OffBlvdMode = BD_NO_BRANCH;
    m_stLink.SetU32(BC_CONN_STATE, 6);
    EM_BD_OK("RecoverOffToFC");
    return BEV_RECOVER_OFF_TO_FC;
}

u16 CEMBattEvent::RunDisconnectList()
{
    static const Check kOff[] = {
        &CEMBattEvent::RecoverOffToFC, &CEMBattEvent::ProtectFCToOff, &CEMBattEvent::BlvdTimeFCToOff,
        &CEMBattEvent::BlvdCapFCToOff, &CEMBattEvent::BlvdVoltFCToOff, &CEMBattEvent::HighTempFCToOff,
    };
    const u16 u16Event = RunList({kOff, sizeof(kOff) / sizeof(kOff[0]), false});
    // A reconnection leaves the count alone, so repeated cycles with reason 2 or 3 add up. The
    // fifth sets B11 and makes BlvdDue refuse these classes; a disconnect for another reason
    // starts the count over.
    if (u16Event != BEV_NONE && u16Event != BEV_RECOVER_OFF_TO_FC) {
        if (m_i8OffReason == 2 || m_i8OffReason == 3) {
            if (m_u8FaultOffCount < BD_FAULT_OFF_LIMIT) {
                ++m_u8FaultOffCount;
            }
        } else {
            m_u8FaultOffCount = 0;
        }
        if (m_u8FaultOffCount >= BD_FAULT_OFF_LIMIT) {
            m_u16StatusB |= BD_B11;
        } else {
            m_u16StatusB &= static_cast<u16>(~BD_B11);
        }
    }
    return u16Event;
}

u16 CEMBattEvent::AutoModeOffToFC()
{
    // The change of control mode is enough here; neither the reconnect timer nor the stored reason
    // is consulted.
    if (m_i8CtlModeEdge != 1) {
        return BEV_NONE;
    }
    m_stLink.SetU32(BC_CONN_STATE, 6);
    EM_BD_OK("AutoModeOffToFC");
    return BEV_AUTO_MODE_OFF_TO_FC;
}

u16 CEMBattEvent::ManuCtlToOff()
{
    if (MgrState() == BMS_OFF) {
        return BEV_NONE;
    }
    // The request is evaluated before it is cleared, and cleared even if it does not match, so a
    // reconnect request made while connected is discarded instead of acting after a later
    // disconnect.
    const bool bRaise = EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) && m_i8BlvdCtlReq == 0;
    m_i8BlvdCtlReq = BD_NO_BRANCH;
    if (!bRaise) {
        return BEV_NONE;
    }
    m_i8OffReason = 8;   /* the manual pass writes the connection state 4 */
    EM_BD_OK("ManuCtlToOff");
    return BEV_MANU_CTL_TO_OFF;
}

u16 CEMBattEvent::ManuCtlOffToFC()
{
    // The early return leaves the request untouched while connected; once off, it is used up
    // whether or not it asks for a reconnect.
    if (MgrState() != BMS_OFF) {
        return BEV_NONE;
    }
    const bool bRaise = EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) && m_i8BlvdCtlReq == 1;
    m_i8BlvdCtlReq = BD_NO_BRANCH;
    if (!bRaise) {
        return BEV_NONE;
    }
    EM_BD_OK("ManuCtlOffToFC");
    return BEV_MANU_CTL_OFF_TO_FC;
}
