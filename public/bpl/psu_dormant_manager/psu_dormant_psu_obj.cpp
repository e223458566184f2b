/*
 * Keeps the last reported signals of one rectifier and derives its state from the reported on/off
 * status and the last command. OnSignal fills the value block, Run advances the counters once per
 * cycle, and GetState or GetStateIgnoringFaults settles the state when asked. Wake and Sleep write
 * the command and enter a waiting state, which ends when the status confirms it or the wait runs
 * out. Init must come first, because without the block signals are dropped and Slot answers 0.
 */
#include "psu_dormant_psu_obj.h"

#include <cstring>

#include "psu_dormant_manager.h"

#define PSUDOR_SRC "public/bpl/psu_dormant_manager/psu_dormant_psu_obj"

namespace {
constexpr u32 kAllBits = 0xFFFFFFFFu;

// Copying the bytes reinterprets the bits without breaking the aliasing rules.
float AsFloat(u32 u32Bits)
{
    float f;
    memcpy(&f, &u32Bits, 4);
    return f;
}
}  // namespace

CPsuDormantPsuObj::~CPsuDormantPsuObj()
{
    PsuDormant_Free(m_pu32Values);
    m_pu32Values = nullptr;
}

u16 CPsuDormantPsuObj::Init(CBplSignalManager *pSignals)
{
    m_pSignals = pSignals;
    m_pu32Values = static_cast<u32 *>(PsuDormant_Alloc(PSUDOR_PSU_SIGNALS * 4u));
    if (m_pu32Values == nullptr) {
        PSUDOR_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    m_u16SignalCount = PSUDOR_PSU_SIGNALS;
    return 0;
}

u32 CPsuDormantPsuObj::Slot(u16 u16Index) const
{
    return (m_pu32Values != nullptr && u16Index < m_u16SignalCount) ? m_pu32Values[u16Index] : 0;
}

void CPsuDormantPsuObj::SetLocal(u16 u16Index, u32 u32Value)
{
    // The manager gets the address of a parameter, which is valid only during this call.
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetSignal(this, u16Index, &u32Value);
    }
}

u16 CPsuDormantPsuObj::OnSignal(u16 u16Index, const void *pValue)
{
    if (m_pu32Values == nullptr || pValue == nullptr || u16Index >= m_u16SignalCount) {
        return 0;
    }
    u32 u32New;
    // Four bytes are read whatever the signal, so the value passed in must be at least that long;
    // the copy needs no alignment.
    memcpy(&u32New, pValue, 4);
    const u32 u32Old = m_pu32Values[u16Index];
    PSUDOR_LOG(u16Index == PSU_SLOT_RUNTIME ? IVRA_LOG_DBG : IVRA_LOG_INF, "%d %#x:%#x %f:%f %p", u16Index, u32Old,
               u32New, static_cast<double>(AsFloat(u32Old)), static_cast<double>(AsFloat(u32New)),
               static_cast<void *>(this));
    m_pu32Values[u16Index] = u32New;
    return 0;
}

// Settled states follow the reported status directly. A waiting state holds until the status
// matches the command or m_u32Pending, raised by Run, exceeds 14; then the reported status wins. A
// Sleep that is never obeyed thus goes back to running at count 15. A status other than 0 or 1
// leaves the state as it is.
u32 CPsuDormantPsuObj::SettleState()
{
    const u32 u32OnOff = Slot(PSU_SLOT_ONOFF);
    if (m_u32State == PSU_ST_UNAVAILABLE || m_u32State == PSU_ST_DORMANT || m_u32State == PSU_ST_RUNNING ||
        m_u32Pending > PSUDOR_CONFIRM_CYCLES) {
        // Reset on each query in a settled state, so the count measures the time since the last
        // such query and a new command starts with a fresh wait.
        m_u32Pending = 0;
        if (u32OnOff == 0) {
            m_u32State = PSU_ST_RUNNING;
        } else if (u32OnOff == 1) {
            m_u32State = PSU_ST_DORMANT;
        }
    }
    if (u32OnOff == 0 && m_u32State == PSU_ST_WAKING) {
        m_u32State = PSU_ST_RUNNING;
    } else if (u32OnOff == 1 && m_u32State == PSU_ST_TO_SLEEP) {
        m_u32State = PSU_ST_DORMANT;
    }
    if (m_u32State != PSU_ST_RUNNING && m_u32State != PSU_ST_DORMANT) {
        PSUDOR_LOG(IVRA_LOG_INF, "%d %p", m_u32State, static_cast<void *>(this));
    }
    return m_u32State;
}

u32 CPsuDormantPsuObj::GetState()
{
    /* An unknown on/off status counts as unavailable too: a command sent to
     * such a rectifier could never be confirmed, and a rectifier that stays
     * "switching" would hold every decision of the group, waking included. */
    if (Slot(PSU_SLOT_COMM) == 2 || Slot(PSU_SLOT_FAULT1) == 1 || Slot(PSU_SLOT_FAULT2) == 1 ||
        Slot(PSU_SLOT_UNAVAIL) == 1 || (Slot(PSU_SLOT_UNAVAIL_P3) == 1 && Slot(PSU_SLOT_PHASE) == 3) ||
        Slot(PSU_SLOT_ONOFF) == kAllBits) {
        return PSU_ST_UNAVAILABLE;
    }
    return SettleState();
}

u32 CPsuDormantPsuObj::GetStateIgnoringFaults()
{
    if (Slot(PSU_SLOT_COMM) == 2) {
        return PSU_ST_UNAVAILABLE;
    }
    return SettleState();
}

void CPsuDormantPsuObj::Wake(u8 u8LogLevel)
{
    PSUDOR_LOG(u8LogLevel, "%p", static_cast<void *>(this));
    SetLocal(PSU_SLOT_CMD, 0);
    m_u32State = PSU_ST_WAKING;
}

void CPsuDormantPsuObj::Sleep()
{
    PSUDOR_LOG(IVRA_LOG_ERR, "%p", static_cast<void *>(this));
    SetLocal(PSU_SLOT_CMD, 1);
    m_u32State = PSU_ST_TO_SLEEP;
}

u16 CPsuDormantPsuObj::CheckFault()
{
    if (Slot(PSU_SLOT_COMM) == 1 && (Slot(PSU_SLOT_FAULT1) == 1 || Slot(PSU_SLOT_FAULT2) == 1) &&
        (m_u32State == PSU_ST_TO_SLEEP || m_u32State == PSU_ST_DORMANT)) {
        PSUDOR_LOG(IVRA_LOG_ERR, "Flt %p", static_cast<void *>(this));
        // Written directly as well as through the signal manager, so that Run sees the hold in its
        // own block.
        if (m_pu32Values != nullptr) {
            m_pu32Values[PSU_SLOT_FAULT_HOLD] = 1;
        }
        SetLocal(PSU_SLOT_FAULT_HOLD, 1);
        // The hold time starts anew with each fault that wakes the rectifier.
        m_u8FaultHold = 0;
        Wake(IVRA_LOG_ERR);
        return 2;
    }
    return 0;
}

u32 CPsuDormantPsuObj::GetDailyCycles()
{
    // The count is taken before the reset: 60 changes return 30 and leave 0, 5 changes return 2.
    // The reset makes this more than a plain read.
    const u32 u32Changes = m_u8ChangesToday;
    if (u32Changes > PSUDOR_CHANGES_RESET) {
        m_u8ChangesToday = 0;
    }
    PSUDOR_LOG(IVRA_LOG_DBG, "cnt %d %d %p", u32Changes / 2, m_u8ChangesToday, static_cast<void *>(this));
    return u32Changes / 2;
}

float CPsuDormantPsuObj::GetCapacity() const
{
    const u32 u32Bits = Slot(PSU_SLOT_CAPACITY);
    // As a float, all bits set would be a NaN and would spoil a sum or comparison.
    return (u32Bits == kAllBits) ? 0.0f : AsFloat(u32Bits);
}

// 4 stands for an unknown phase, given unless communication is normal.
u32 CPsuDormantPsuObj::GetPhase() const { return (Slot(PSU_SLOT_COMM) == 1) ? Slot(PSU_SLOT_PHASE) : 4u; }

void CPsuDormantPsuObj::Run()
{
    const u32 u32OnOff = Slot(PSU_SLOT_ONOFF);
    if (m_u8LastOnOff != u32OnOff) {
        PSUDOR_LOG(IVRA_LOG_INF, "Ps %p %d %d %d", static_cast<void *>(this), m_u8LastOnOff, u32OnOff,
                   m_u8ChangesToday);
    }
    // Lost communication restarts the wait, the day and the hold count, but leaves the last on/off
    // status and the hold flag as they are.
    if (Slot(PSU_SLOT_COMM) == 2) {
        m_u32Pending = 0;
        m_u32DayCounter = 0;
        m_u8ChangesToday = 0;
        m_u8FaultHold = 0;
        return;
    }
    ++m_u32Pending;
    ++m_u32DayCounter;
    // An unknown status is no change. The last status starts at 0, so a first report of 1 counts
    // as one.
    if (u32OnOff != kAllBits && u32OnOff != m_u8LastOnOff) {
        ++m_u8ChangesToday;
        m_u8LastOnOff = static_cast<u8>(u32OnOff);
    }
    if (m_u32DayCounter > PsuDormant_DayCycles()) {
        m_u32DayCounter = 0;
        m_u8ChangesToday = 0;
    }
    if (Slot(PSU_SLOT_FAULT_HOLD) == 1) {
        ++m_u8FaultHold;
    }
    // The 91st counted cycle clears the flag, after about 91 * 2 s = 182 s.
    if (m_u8FaultHold > PSUDOR_FAULT_HOLD_MAX) {
        PSUDOR_LOG(IVRA_LOG_ERR, "%p", static_cast<void *>(this));
        m_u8FaultHold = 0;
        if (m_pu32Values != nullptr) {
            m_pu32Values[PSU_SLOT_FAULT_HOLD] = 0;
        }
        SetLocal(PSU_SLOT_FAULT_HOLD, 0);
    }
}
