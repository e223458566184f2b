/*
 * Turns reported signal values into permission for rectifiers to sleep, once per cycle. OnSignal
 * stores raw 32-bit values in a slot table and wakes rectifiers at once when a setting changes;
 * Run later reads the same slots, runs the rectifier objects and calls Step. Step asks Gate, which
 * passes through the hold mode and CheckStop to the fault, alarm and battery checks, and calls
 * Decide only on result 1. The speed factor and the last test settings live in a structure shared
 * through PsuDormant_Shared, while the counters belong to the object. Init must succeed before
 * slots hold anything, since Slot reads as 0 without the table.
 */
#include "psu_dormant_group_obj.h"

#include <cstring>

#include "psu_dormant_manager.h"

#define PSUDOR_SRC "public/bpl/psu_dormant_manager/psu_dormant_group_obj"

namespace {

constexpr u32 kAllBits = 0xFFFFFFFFu;
constexpr u8 kSettleMax = 255u;
constexpr u32 kSpeedFactors[] = {1, 60, 600, 1440};
constexpr u32 kSpeedCount = sizeof(kSpeedFactors) / sizeof(kSpeedFactors[0]);

struct SlotPair {
    u16 u16Index;
    u32 u32Value;
};
/* a pair matches when the slot holds exactly that value */
constexpr SlotPair kSystemPairs[] = {
    {GRP_GROUP_COND, 2},
    {GRP_SYS_COND_1120, 1},
    {GRP_SYS_COND_1123, 1},
    {GRP_SYS_COND_1124, 1},
    {GRP_SYS_COND_1125, 1},
    {GRP_SYS_COND_1330, 1},
};
// A slot may appear with several values, each of which refuses dormancy: GRP_BATT_STATE refuses at
// 0 and at 2, so a state of 1 passes.
constexpr SlotPair kBatteryPairs[] = {
    {GRP_BATT_PRESENT, 0},
    {GRP_BATT_STATE, 0},
    {GRP_BATT_STATE, 2},
    {GRP_BATT_FAULT_C, 1},
    {GRP_BATT_FAULT_A, 1},
    {GRP_BATT_FAULT_B, 1},
    {GRP_BATT_FAULT_STATE, 1},
    {GRP_BATT_FAULT_STATE, 2},
};

/* indices logged at error level with their integer and float views; 2, 21 and 28 are not logged */
constexpr u16 kErrLogged[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 24, 26, 36, 37};

// Slots keep float signals as raw bits; copying the bytes reads them back without breaking the
// aliasing rules.
float AsFloat(u32 u32Bits)
{
    float f;
    memcpy(&f, &u32Bits, 4);
    return f;
}

/* cycles of a duration in seconds */
u32 Cycles(u32 u32Seconds) { return u32Seconds * 1000u / PSUDOR_CYCLE_MS; }

// Callers divide by this factor, so a stored 0 is read as 1.
u32 Speed()
{
    const u32 u32Factor = PsuDormant_Shared()->u32SpeedFactor;
    return (u32Factor == 0) ? 1 : u32Factor;
}

}  // namespace

// Frees the value table and the pointer array only; the rectifier objects in the list are not
// deleted here.
CPsuDormantGroupObj::~CPsuDormantGroupObj()
{
    PsuDormant_Free(m_pu32Values);
    m_pu32Values = nullptr;
    PsuDormant_Free(m_ppList);
    m_ppList = nullptr;
}

u16 CPsuDormantGroupObj::Init(CBplSignalManager *pSignals)
{
    m_pSignals = pSignals;
    m_pu32Values = static_cast<u32 *>(PsuDormant_Alloc(PSUDOR_GROUP_SIGNALS * 4u));
    if (m_pu32Values == nullptr) {
        PSUDOR_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    m_u16SignalCount = PSUDOR_GROUP_SIGNALS;
    // No signal feeds this slot, and a 0 in it would make Run return before doing any work.
    m_pu32Values[GRP_CONTROL_ENABLE] = kAllBits;
    (void)PsuDormant_AllocPtrArray(m_u16ListCapacity, &m_ppList);
    return 0;
}

// A missing table or an index out of range reads as 0, which a caller cannot tell from a stored 0.
u32 CPsuDormantGroupObj::Slot(u16 u16Index) const
{
    return (m_pu32Values != nullptr && u16Index < m_u16SignalCount) ? m_pu32Values[u16Index] : 0;
}

float CPsuDormantGroupObj::SlotF(u16 u16Index) const { return AsFloat(Slot(u16Index)); }

CPsuDormantPsuObj *CPsuDormantGroupObj::Psu(u16 u16Index) const
{
    return (u16Index < m_u16ListCount && m_ppList != nullptr) ? static_cast<CPsuDormantPsuObj *>(m_ppList[u16Index])
                                                             : nullptr;
}

// Goes through the signal manager and does not touch the slot table itself, which is why Reset
// also writes its slot directly.
void CPsuDormantGroupObj::SetLocal(u16 u16Index, u32 u32Value)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetSignal(this, u16Index, &u32Value);
    }
}

u16 CPsuDormantGroupObj::AddPsu(CPsuDormantPsuObj *pPsu)
{
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, PSUDOR_SRC, __LINE__, "%p %d", static_cast<void *>(pPsu),
                  m_u16ListCount + 1);
    // A changed list restarts the settling count, so Decide makes no single sleep or wake until
    // the list has been stable again for long enough.
    m_u8Settle = 0;
    return PsuDormant_AppendPtr(pPsu, &m_u16ListCapacity, &m_u16ListCount, &m_ppList);
}

u16 CPsuDormantGroupObj::RemovePsu(CPsuDormantPsuObj *pPsu)
{
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, PSUDOR_SRC, __LINE__, "%p %d", static_cast<void *>(pPsu),
                  m_u16ListCount + 1);
    m_u8Settle = 0;
    return PsuDormant_ErasePtr(pPsu, &m_u16ListCount, m_ppList);
}

// Calls Wake on the whole list whatever the state, while WakeDormant picks only the rectifiers
// whose state, faults ignored, is dormant.
void CPsuDormantGroupObj::WakeAll()
{
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        Psu(i)->Wake(IVRA_LOG_WRN);
    }
}

void CPsuDormantGroupObj::WakeDormant()
{
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetStateIgnoringFaults() == PSU_ST_DORMANT) {
            Psu(i)->Wake(IVRA_LOG_WRN);
        }
    }
}

// Leaves the rotation and day counters alone; OnParamChange clears the rotation counter itself
// after calling this.
void CPsuDormantGroupObj::ClearCounters()
{
    m_u32ModeCounter = 0;
    m_u8Interruptions = 0;
    m_u32Charge = 0;
    m_u32Discharge = 0;
    m_u32Stable = 0;
    m_u16SleepConfirm = 0;
    m_u8HoldMode = GRP_MODE_NORMAL;
}

// The counter restarts with the mode because CheckHold measures the hold time from this moment.
void CPsuDormantGroupObj::EnterMode(u8 u8Mode)
{
    m_u8HoldMode = u8Mode;
    m_u32ModeCounter = 0;
}

/* ---- reported values ---- */

u16 CPsuDormantGroupObj::OnSignal(u16 u16Index, const void *pValue)
{
    if (m_pu32Values == nullptr || pValue == nullptr || u16Index >= m_u16SignalCount) {
        return 0;
    }
    u32 u32New;
    memcpy(&u32New, pValue, 4);
    if (u16Index == GRP_LIMIT_COEF) {
        // The old value has to be read before the store below. Only a crossing of 100 is logged,
        // so 100 to 95 is reported and 95 to 90 is not.
        const float fOld = SlotF(GRP_LIMIT_COEF);
        const float fNew = AsFloat(u32New);
        if ((fOld >= 100.0f && fNew < 100.0f) || (fOld < 100.0f && fNew >= 100.0f)) {
            PSUDOR_LOG(IVRA_LOG_ERR, "lim %f", static_cast<double>(fNew));
        }
    }
    m_pu32Values[u16Index] = u32New;
    // Writing either control slot wakes the whole list, even if the value is the same as before.
    if (u16Index == GRP_CONTROL_ENABLE || u16Index == GRP_CONTROL_SUSPEND) {
        PSUDOR_LOG(IVRA_LOG_ERR, "MS%d,%x", u16Index, u32New);
        WakeAll();
    }
    // The value is already stored but not acted on. OnParamChange compares slots with its
    // remembered copies whatever the index, so a setting changed meanwhile is noticed at the first
    // signal handled after control is enabled again.
    if (Slot(GRP_CONTROL_ENABLE) == 0) {
        PSUDOR_LOG(IVRA_LOG_INF, "S");
        return 0;
    }
    OnParamChange(u16Index);
    // Wakes on mains failure without waiting for the next cycle, in automatic mode with dormancy
    // enabled; CheckAlarms repeats the wake while the failure lasts.
    if (Slot(GRP_HIB_ENABLE) == 1 && Slot(GRP_CONTROL_MODE) == 0 && u16Index == GRP_AC_FAILURE &&
        Slot(GRP_AC_FAILURE) == 1) {
        PSUDOR_LOG(IVRA_LOG_ERR, "AC");
        WakeAll();
    }
    LogValue(u16Index);
    return 0;
}

// Compares the current slots with the values seen last. Those start at -1, so the first ordinary
// values count as a change and wake the list.
void CPsuDormantGroupObj::OnParamChange(u16 u16Index)
{
    const s32 s32Ac = static_cast<s32>(Slot(GRP_AC_TYPE));
    const s32 s32Mode = static_cast<s32>(Slot(GRP_HIB_MODE));
    const s32 s32Phase = static_cast<s32>(Slot(GRP_PHASE_BALANCE));
    const s32 s32NoBatt = static_cast<s32>(Slot(GRP_NO_BATTERY));
    if (s32Ac != m_s32AcType || s32Mode != m_s32HibMode || s32Phase != m_s32PhaseBalance ||
        s32NoBatt != m_s32NoBattery) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%d %d", u16Index, Slot(u16Index));
        m_s32AcType = s32Ac;
        m_s32HibMode = s32Mode;
        m_s32PhaseBalance = s32Phase;
        m_s32NoBattery = s32NoBatt;
        WakeAll();
    }
    const s32 s32Enable = static_cast<s32>(Slot(GRP_HIB_ENABLE));
    if (s32Enable != m_s32HibEnable) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%d %d", u16Index, Slot(u16Index));
        // Leaving the enabled state wakes the rectifiers; entering it starts with fresh counters,
        // so old charge or interruption counts do not influence the new period.
        if (m_s32HibEnable == 1) {
            WakeAll();
        } else {
            ClearCounters();
        }
        m_u32RotationCounter = 0;
        m_s32HibEnable = s32Enable;
    }
    const s32 s32Control = static_cast<s32>(Slot(GRP_CONTROL_MODE));
    if (s32Control != m_s32ControlMode) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%d %d", u16Index, Slot(u16Index));
        if (m_s32ControlMode == 1) {
            WakeAll();
            ClearCounters();
        }
        m_u32RotationCounter = 0;
        m_s32ControlMode = s32Control;
    }
}

void CPsuDormantGroupObj::LogValue(u16 u16Index)
{
    if (u16Index == GRP_BATT_CURRENT || u16Index == GRP_LOAD_CURRENT || u16Index == GRP_BUS_VOLTAGE) {
        return;
    }
    for (u16 u16Err : kErrLogged) {
        if (u16Err == u16Index) {
            PSUDOR_LOG(IVRA_LOG_ERR, "%d:%d:%f", u16Index, Slot(u16Index), static_cast<double>(SlotF(u16Index)));
            return;
        }
    }
    PSUDOR_LOG(IVRA_LOG_INF, "%d %d:%f", u16Index, Slot(u16Index), static_cast<double>(SlotF(u16Index)));
}

/* ---- the cycle ---- */

void CPsuDormantGroupObj::Reset(u8 u8KeepSpeed)
{
    EnterMode(GRP_MODE_NORMAL);
    WakeDormant();
    m_u32RotationCounter = 0;
    m_u32ModeCounter = 0;
    m_u32DayCounter = 0;
    m_u8Interruptions = 0;
    m_u16SleepConfirm = 0;
    m_u16TestCounter = 0;
    m_u32Charge = 0;
    m_u32Discharge = 0;
    m_u32Stable = 0;
    // With 1 the running speed-up test goes on and only its counters restart; otherwise the factor
    // and the speed-up slot return to normal, which ends the test.
    if (u8KeepSpeed != 1) {
        PsuDormant_Shared()->u32SpeedFactor = 1;
        if (m_pu32Values != nullptr) {
            m_pu32Values[GRP_SPEEDUP] = 0;
        }
        SetLocal(GRP_SPEEDUP, 0);
    }
}

void CPsuDormantGroupObj::Run()
{
    PsuDormantShared *pstShared = PsuDormant_Shared();
    // Takes the present test settings as the starting point, so that a speed-up value already
    // there at the first run is not treated as a change.
    if (pstShared->u8SeenFirstRun == 0) {
        pstShared->u8SeenFirstRun = 1;
        pstShared->u16LastSpeedup = static_cast<u16>(Slot(GRP_SPEEDUP));
        pstShared->u16LastTestDuration = static_cast<u16>(Slot(GRP_TEST_DURATION));
    }
    if (m_u16ListCount == 0) {
        PSUDOR_LOG(IVRA_LOG_DBG, "D");
        return;
    }
    // Returning here also freezes the counters, so hold times and the rotation period do not
    // advance while control is suspended.
    if (Slot(GRP_CONTROL_ENABLE) == 0 || Slot(GRP_CONTROL_SUSPEND) == 1) {
        PSUDOR_LOG(IVRA_LOG_INF, "M");
        return;
    }
    const u32 u32Speedup = Slot(GRP_SPEEDUP);
    const u32 u32Duration = Slot(GRP_TEST_DURATION);
    if (u32Speedup == 0) {
        m_u16TestCounter = 0;
        pstShared->u32SpeedFactor = 1;
        if (pstShared->u16LastSpeedup != u32Speedup) {
            PSUDOR_LOG(IVRA_LOG_ERR, "%d->%d", pstShared->u16LastSpeedup, u32Speedup);
            pstShared->u16LastSpeedup = static_cast<u16>(u32Speedup);
            Reset(0);
        }
    } else {
        if (pstShared->u16LastSpeedup != u32Speedup || pstShared->u16LastTestDuration != u32Duration) {
            PSUDOR_LOG(IVRA_LOG_ERR, "%d %d %d %d", pstShared->u16LastSpeedup, u32Speedup,
                       pstShared->u16LastTestDuration, u32Duration);
            pstShared->u16LastSpeedup = static_cast<u16>(u32Speedup);
            pstShared->u16LastTestDuration = static_cast<u16>(u32Duration);
            Reset(1);
        }
        /* a multiple outside the table runs at the normal speed */
        pstShared->u32SpeedFactor = (u32Speedup < kSpeedCount) ? kSpeedFactors[u32Speedup] : 1;
        // The duration is in minutes: with 2-second cycles, 10 minutes give 10 * 60000 / 2000 =
        // 300 cycles.
        if (m_u16TestCounter >= u32Duration * 60000u / PSUDOR_CYCLE_MS) {
            PSUDOR_LOG(IVRA_LOG_ERR, "%d", u32Duration);
            Reset(0);
        }
    }
    // The rectifiers run before Step, so that its decision uses their state from this cycle.
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        Psu(i)->Run();
    }
    Step();
    ++m_u16TestCounter;
    ++m_u32RotationCounter;
    ++m_u32ModeCounter;
    ++m_u32DayCounter;
    /* held at the top: a list unchanged for long stays settled */
    if (m_u8Settle < kSettleMax) {
        ++m_u8Settle;
    }
    if (m_u32DayCounter >= PsuDormant_DayCycles()) {
        m_u32DayCounter = 0;
        m_u8Interruptions = 0;
    }
}

// Gate results: 1 lets the load decide, 4 waits for the battery, and the others refuse dormancy.
// With 4 the sleep confirmation count is kept; a refusal or a rectifier in transition clears it.
void CPsuDormantGroupObj::Step()
{
    u32 u32Dormant = 0;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_DORMANT) {
            u32Dormant = 1;
        }
    }
    const u16 u16Gate = Gate();
    if (u16Gate == 4) {
        /* the battery is settling: the minimum is kept, nothing else */
    } else if (u16Gate == 1) {
        if (AnyInTransition() != 0) {
            PSUDOR_LOG(IVRA_LOG_DBG, "D");
            m_u16SleepConfirm = 0;
        } else {
            Decide();
        }
    } else {
        // The states were read before Gate could wake anything, so the earlier finding is dropped
        // and a refusal is reported as no dormancy.
        u32Dormant = 0;
        m_u16SleepConfirm = 0;
    }
    if (Slot(GRP_ACTIVE) != u32Dormant) {
        PSUDOR_LOG(IVRA_LOG_INF, "%d", u32Dormant);
        SetLocal(GRP_ACTIVE, u32Dormant);
    }
}

// The checks run from cheap to detailed, and the first refusal ends them. While a hold mode lasts,
// CheckStop is not reached, so no interruptions are counted.
u16 CPsuDormantGroupObj::Gate()
{
    if (Slot(GRP_CONTROL_MODE) == 1 || Slot(GRP_HIB_ENABLE) == 0) {
        return 3;
    }
    if (Slot(GRP_PHASE_BALANCE) == 1 && Slot(GRP_AC_TYPE) != 0) {
        u16 au16Counts[3] = {};
        CountRunningByPhase(PSU_ST_RUNNING, au16Counts);
        // Absolute balance needs the same number running on the three phases: 2:2:1 wakes the
        // dormant ones, 2:2:2 goes on.
        if (au16Counts[0] != au16Counts[1] || au16Counts[1] != au16Counts[2]) {
            PSUDOR_LOG(IVRA_LOG_INF, "%d:%d:%d", au16Counts[0], au16Counts[1], au16Counts[2]);
            WakeDormant();
            return 0;
        }
    }
    if (m_u8HoldMode != GRP_MODE_NORMAL && CheckHold() != 0) {
        WakeDormant();
        PSUDOR_LOG(IVRA_LOG_DBG, "D");
        return 0;
    }
    return CheckStop();
}

/* 1 while the hold mode lasts; at its end the mode is left. */
u16 CPsuDormantGroupObj::CheckHold()
{
    const u32 u32Speed = Speed();
    switch (m_u8HoldMode) {
    case GRP_MODE_ROTATION:
        if (m_u32ModeCounter < 3600u / u32Speed) {
            return 1;
        }
        PSUDOR_LOG(IVRA_LOG_INF, "I");
        break;
    case GRP_MODE_STOP: {
        // The duration is in hours and may be fractional: 1.5 h at normal speed is 1.5 * 1800 =
        // 2700 cycles, and at factor 60 it is 1.5 * 30 = 45.
        const float fLimit = SlotF(GRP_STOP_DURATION) * static_cast<float>(Cycles(3600u / u32Speed));
        if (static_cast<float>(m_u32ModeCounter) < fLimit) {
            return 1;
        }
        PSUDOR_LOG(IVRA_LOG_INF, "%f", static_cast<double>(fLimit));
        break;
    }
    case GRP_MODE_SWITCH_LOCK:
        if (m_u32ModeCounter < Cycles(PSUDOR_DAY_S / u32Speed)) {
            return 1;
        }
        PSUDOR_LOG(IVRA_LOG_INF, "I");
        break;
    case GRP_MODE_FAULT_LOCK:
        if (m_u32ModeCounter < 1800u / u32Speed) {
            return 1;
        }
        PSUDOR_LOG(IVRA_LOG_INF, "I");
        break;
    default:
        break;
    }
    // The hold has run out, so Gate continues with CheckStop in the same cycle.
    EnterMode(GRP_MODE_NORMAL);
    return 0;
}

u32 CPsuDormantGroupObj::CircPeriodSeconds() const { return Slot(GRP_CIRC_PERIOD) * (PSUDOR_DAY_S / Speed()); }

u16 CPsuDormantGroupObj::CheckStop()
{
    if (m_u8Interruptions >= 10) {
        PSUDOR_LOG(IVRA_LOG_INF, "%d", m_u8Interruptions);
        // Cleared on entering the stop mode; otherwise the old count would start another stop as
        // soon as this one ended.
        m_u8Interruptions = 0;
        EnterMode(GRP_MODE_STOP);
        WakeDormant();
        return 0;
    }
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetDailyCycles() >= 30) {
            PSUDOR_LOG(IVRA_LOG_DBG, "is30");
            PSUDOR_LOG(IVRA_LOG_ERR, "30");
            EnterMode(GRP_MODE_SWITCH_LOCK);
            WakeDormant();
            return 0;
        }
    }
    const u16 u16Cond = CheckConditions();
    // Battery still settling: sleeping rectifiers stay asleep, but the minimum number of running
    // ones is still ensured. The counted flag is kept as it is.
    if (u16Cond == 3) {
        EnsureMinimum();
        return 4;
    }
    if (u16Cond == 1 || u16Cond == 2) {
        WakeDormant();
        // A lasting condition counts as one interruption: 100 cycles of the same alarm add 1, not
        // 100. The flag is released below once the checks pass with 0.
        if ((m_u8Flags & GRP_FLAG_COUNTED) == 0) {
            ++m_u8Interruptions;
            m_u8Flags |= GRP_FLAG_COUNTED;
        }
        if (u16Cond == 2) {
            EnterMode(GRP_MODE_FAULT_LOCK);
            PSUDOR_LOG(IVRA_LOG_INF, "I");
        }
        return 2;
    }
    m_u8Flags &= static_cast<u8>(~GRP_FLAG_COUNTED);
    // Waking the dormant rectifiers at the end of the period lets the choice of sleepers start
    // afresh after the rotation hold.
    if (m_u32RotationCounter >= Slot(GRP_CIRC_PERIOD) * PsuDormant_DayCycles()) {
        m_u32RotationCounter = 0;
        PSUDOR_LOG(IVRA_LOG_INF, "I");
        EnterMode(GRP_MODE_ROTATION);
        WakeDormant();
        return 0;
    }
    return 1;
}

// Returns 0 when dormancy may go on, 1 for an interruption, 2 for a fault that also starts the
// fault lock, and 3 while the battery settles.
u16 CPsuDormantGroupObj::CheckConditions()
{
    u16 u16Fault = 0;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        u16Fault = static_cast<u16>(u16Fault | Psu(i)->CheckFault());
    }
    if (u16Fault != 0) {
        PSUDOR_LOG(IVRA_LOG_INF, "%d", u16Fault);
        return u16Fault;
    }
    if (SlotF(GRP_LIMIT_COEF) < 100.0f) {
        PSUDOR_LOG(IVRA_LOG_INF, "%f", static_cast<double>(SlotF(GRP_LIMIT_COEF)));
        return 1;
    }
    const u16 u16Alarm = CheckAlarms();
    // Here 3 only means that no alarm was found and the battery must be checked; the 3 from
    // CheckBattery means it is not settled yet.
    if (u16Alarm != 3) {
        return u16Alarm;
    }
    const u16 u16Battery = CheckBattery();
    if (u16Battery == 3) {
        PSUDOR_LOG(IVRA_LOG_DBG, "%d", m_u32Stable);
    }
    return u16Battery;
}

u16 CPsuDormantGroupObj::CheckAlarms()
{
    if (Slot(GRP_AC_FAILURE) == 1) {
        WakeAll();
        return 1;
    }
    for (const SlotPair &st : kSystemPairs) {
        if (Slot(st.u16Index) == st.u32Value) {
            PSUDOR_LOG(IVRA_LOG_INF, "%d %d", st.u16Index, st.u32Value);
            return 1;
        }
    }
    // Without a need for a battery, 0 skips both the battery alarms and the current check.
    if (Slot(GRP_NO_BATTERY) == 0) {
        return 0;
    }
    for (const SlotPair &st : kBatteryPairs) {
        if (Slot(st.u16Index) == st.u32Value) {
            PSUDOR_LOG(IVRA_LOG_DBG, "%d %d", st.u16Index, st.u32Value);
            return 1;
        }
    }
    return 3;
}

u16 CPsuDormantGroupObj::CheckBattery()
{
    const float fCurrent = SlotF(GRP_BATT_CURRENT);
    float fCharge;
    float fDischarge;
    // Compared as raw bits, because all bits set is a NaN as a float and would never compare
    // equal.
    if (Slot(GRP_SHUNT_RATING) == kAllBits) {
        fCharge = SlotF(GRP_CHARGE_THRESHOLD);
        fDischarge = SlotF(GRP_DISCH_THRESHOLD);
    } else {
        const double dRating = static_cast<double>(SlotF(GRP_SHUNT_RATING));
        // A rating of 500 A gives limits of 10 A charge and 7.5 A discharge; 100 A would give 2 A
        // and 1.5 A, which the floors raise to 5 A and 2 A.
        fCharge = static_cast<float>(dRating * 0.02);
        fDischarge = static_cast<float>(dRating * 0.015);
        if (fCharge < 5.0f) {
            fCharge = 5.0f;
        }
        if (fDischarge < 2.0f) {
            fDischarge = 2.0f;
        }
    }
    PSUDOR_LOG(IVRA_LOG_DBG, "%f %f %f", static_cast<double>(fCharge), static_cast<double>(fDischarge),
               static_cast<double>(fCurrent));
    if (fCurrent > fCharge) {
        ++m_u32Charge;
    } else if (fCurrent < -fDischarge) {
        ++m_u32Discharge;
    } else {
        // Only a current between the two limits clears the counters; a swing from charging to
        // discharging leaves the charge count standing.
        m_u32Charge = 0;
        m_u32Discharge = 0;
    }
    const u32 u32Check = (Slot(GRP_CHECK_DURATION) == 0) ? 60u : Slot(GRP_CHECK_DURATION);
    // Charging refuses by time alone, 30 cycles for the default 60 s. Discharging needs 30 counted
    // cycles and also a bus voltage more than 1 V below the manual voltage.
    if (m_u32Charge >= Cycles(u32Check) ||
        (m_u32Discharge > 29 && SlotF(GRP_BUS_VOLTAGE) < SlotF(GRP_MANUAL_VOLTAGE) - 1.0f)) {
        PSUDOR_LOG(IVRA_LOG_DBG, "%d %d %f", m_u32Charge, m_u32Discharge, static_cast<double>(fCurrent));
        m_u32Stable = 0;
        return 1;
    }
    // The stable band is narrower than the limits: with 10 A and 7.5 A it runs from -7 A to 9 A.
    if (fCurrent < fCharge - 1.0f && fCurrent > 0.5f - fDischarge) {
        ++m_u32Stable;
    }
    if (m_u32Stable > 29) {
        // Held at 30, so the battery stays accepted when the current leaves the band briefly; only
        // the refusal above sets it back to 0.
        m_u32Stable = 30;
        return 0;
    }
    return 3;
}
