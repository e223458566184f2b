/* The mini lithium-battery disconnect state machine: reason, checks, entry and exit actions. */
#include "em_mini_libatt_fsm_event.h"

#include <string.h>

#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define MLI_FSM_SRC "../public/bpl/energymanage/em_mini_libatt_manager/em_mini_libatt_fsm_event"
#define MLI_FSM_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), MLI_FSM_SRC, __LINE__, __VA_ARGS__)

namespace {

/* events */
constexpr u16 kEvCharge = 1;
// The event numbers appear in the transition log as "E:". A check returns 0 for no event, so 0
// must stay unused.
constexpr u16 kEvDischarge = 2;
constexpr u16 kEvManualOff = 3;
constexpr u16 kEvManualOn = 4;
constexpr u16 kEvBlvdVolt = 5;
constexpr u16 kEvBlvdTime = 7;
constexpr u16 kEvLvp = 8;
constexpr u16 kEvReconnAc = 9;
constexpr u16 kEvReconn1125 = 10;
constexpr u16 kEvReconnRect = 11;
constexpr u16 kEvForced = 12;

/* reasons */
constexpr u16 kReasonNone = 0;
constexpr u16 kReasonAcFail = 1;
constexpr u16 kReason1125 = 2;
constexpr u16 kReasonNoRect = 3;

// Lies outside the causes 0 to 6, so it can mean "none" both in CauseOf and in m_u32StepCause.
constexpr u32 kNoCause = 0xFFFFFFFFu;
constexpr u32 kCauseManual = 4;
constexpr u32 kCauseLvp = 5;
constexpr u32 kCauseConnected = 6;

// A negative group current is discharge, so a reason other than AC failure needs more than 2
// flowing out.
constexpr float kDischargeReason = -2.0f;
constexpr u16 kBreakLimit = 4;
// The holds are in seconds, as IsElapsed takes them.
constexpr u64 kLowVoltHold = 30;
constexpr u64 kWarnHold = 60;
constexpr u64 kLvpHold = 30;
constexpr u64 kReconnHold = 60;
constexpr float kLvpMargin = 1.0f;
constexpr double kLvpFloor = 34.01;

// Only the low word is used, so the clock wraps after 2^32 ms, about 49.7 days. IsElapsed allows
// for that.
u32 PlatformClock()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

EmMiniLiClock g_pfnClock = PlatformClock;

/* The cause a transition writes, or kNoCause to send the current value back. */
u32 CauseOf(u16 u16Event)
{
    switch (u16Event) {
    case kEvManualOff:
        return kCauseManual;
    case kEvManualOn:
        return kCauseConnected;
    case kEvBlvdVolt:
        return 0;
    case kEvBlvdTime:
        return 1;
    case kEvLvp:
        return kCauseLvp;
    case kEvReconnAc:
    case kEvReconn1125:
    case kEvReconnRect:
    case kEvForced:
        return kCauseConnected;
    // Charge and discharge leave the battery connected, so OnEnter sends the present cause again.
    default:
        return kNoCause;
    }
}

// Turns the state bits 1, 2 and 4 into the reported 0, 2 and 4. UpdateReason compares the returned
// cell with 4, so the value for MLI_ST_OFF must match it.
u32 MgrStateOf(u16 u16State)
{
    switch (u16State) {
    case MLI_ST_DISCHARGING:
        return 2;
    case MLI_ST_OFF:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

// The order counts, because Step goes on down the table after a transition and tests the later
// rows against the new state. The reconnect row therefore runs in the same step as a disconnect by
// a row above it.
const MiniLiFsmRow g_astMiniLiFsmRows[7] = {
    {&CEMMiniLiBattFsmEvent::CheckCharge,    MLI_ST_DISCHARGING,                    MLI_ST_CONNECTED},
    {&CEMMiniLiBattFsmEvent::CheckDischarge, MLI_ST_CONNECTED,                      MLI_ST_DISCHARGING},
    {&CEMMiniLiBattFsmEvent::CheckManualOff, MLI_ST_CONNECTED | MLI_ST_DISCHARGING, MLI_ST_OFF},
    {&CEMMiniLiBattFsmEvent::CheckManualOn,  MLI_ST_OFF,                            MLI_ST_CONNECTED},
    {&CEMMiniLiBattFsmEvent::CheckBlvd,      MLI_ST_CONNECTED | MLI_ST_DISCHARGING, MLI_ST_OFF},
    {&CEMMiniLiBattFsmEvent::CheckLvp,       MLI_ST_CONNECTED | MLI_ST_DISCHARGING, MLI_ST_OFF},
    {&CEMMiniLiBattFsmEvent::CheckReconnect, MLI_ST_OFF,                            MLI_ST_CONNECTED},
};

void CEMMiniLiBattFsmEvent::SetClock(EmMiniLiClock pfnClock)
{
    g_pfnClock = (pfnClock != nullptr) ? pfnClock : PlatformClock;
}

// The values are borrowed from the manager and not released here. The state is 0 until Start,
// which no row's mask matches, so Step makes no transition before that.
CEMMiniLiBattFsmEvent::CEMMiniLiBattFsmEvent(CEMDeviceInterface *pDevice, u32 *pu32Values, CEMSignalManager *pSignals)
    : m_pValues(pu32Values), m_pSignalManager(pSignals), m_pDevice(pDevice)
{
    MLI_FSM_LOG(IVRA_LOG_ERR, "LiE:%p", static_cast<void *>(this));
}

// Leaves *pfOut untouched when the cell holds no valid float, so callers must test the result
// before using the number.
bool CEMMiniLiBattFsmEvent::F32(u16 u16Slot, float *pfOut) const
{
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pValues[u16Slot]) == 0) {
        return false;
    }
    memcpy(pfOut, &m_pValues[u16Slot], 4);
    return true;
}

// Sends a request only; the cell keeps its old value until the subscription brings the new one.
// Without a signal manager or device the request is dropped, yet the machine still changes its
// state.
void CEMMiniLiBattFsmEvent::SetSig(u16 u16Slot, u32 u32Value)
{
    if (m_pSignalManager == nullptr || m_pDevice == nullptr) {
        return;
    }
    (void)m_pSignalManager->SetDeviceSignal(m_pDevice, u16Slot, &u32Value);
}

u16 CEMMiniLiBattFsmEvent::IsElapsed(u32 *pu32Stamp, u64 u64LimitSec)
{
    const u32 u32Now = g_pfnClock();
    // A stamp of 0 means stopped. The starting call returns 0 even for a limit of 0, so a hold
    // takes at least two calls.
    if (*pu32Stamp == 0) {
        *pu32Stamp = u32Now;
        return 0;
    }
    /* a stamp equal to now has seen no time pass; a later one is a wrap */
    const u32 u32Elapsed = (*pu32Stamp <= u32Now) ? (u32Now - *pu32Stamp) : ((0xFFFFFFFFu - *pu32Stamp) + u32Now);
    // Whole seconds count: with a limit of 30, 29999 ms gives 29 and is not enough, 30000 ms is.
    return (static_cast<u64>(u32Elapsed / 1000u) >= u64LimitSec) ? 1 : 0;
}

// Runs after every transition, so that time gathered in the old state cannot complete a hold in
// the new one.
void CEMMiniLiBattFsmEvent::ClearTimers()
{
    m_u32LowVoltTick = 0;
    m_u32BlvdTimeTick = 0;
    m_u32WarnTick = 0;
    m_u32LvpTick = 0;
    m_u32DischgTick = 0;
    m_u32ChgTick = 0;
    m_u32ReconnTick = 0;
}

void CEMMiniLiBattFsmEvent::Step()
{
    if (m_pValues == nullptr) {
        return;
    }
    m_u32StepCause = kNoCause;
    // The reason is set before the rows are walked because the BLVD, protection and reconnect
    // checks depend on it. It uses the break count as the last step left it; a reset made just
    // after shows in the next step.
    UpdateReason();
    UpdateBreakCount();
    for (const MiniLiFsmRow &row : g_astMiniLiFsmRows) {
        if ((m_usState & row.u16Mask) == 0) {
            continue;
        }
        const u16 u16Event = (this->*row.pfnCheck)();
        if (u16Event == 0) {
            continue;
        }
        MLI_FSM_LOG(IVRA_LOG_ERR, "S:%d->%d E:%d", static_cast<int>(m_usState), static_cast<int>(row.u16Next),
                    static_cast<int>(u16Event));
        // Exit comes before entry and both before the new state is stored, as OnExit needs the old
        // one to see that the machine leaves MLI_ST_OFF.
        OnExit(m_usState, u16Event);
        OnEnter(row.u16Next, u16Event);
        m_usState = row.u16Next;
        ClearTimers();
    }
}

void CEMMiniLiBattFsmEvent::UpdateReason()
{
    // While off, the reason that led there is kept. A disconnected battery carries no discharge
    // current, so a new evaluation could give none, and CheckReconnect would find no supply to
    // wait for.
    if (U32(MLI_MGR_STATE) == 4) {
        return;
    }
    u16 u16Reason = kReasonNone;
    float fI = 0.0f;
    if (U32(MLI_AC_FAIL) == 1) {
        u16Reason = kReasonAcFail;
    } else if (F32(MLI_GROUP_CURRENT, &fI) && fI < kDischargeReason) {
        if (U32(MLI_SYS_1125) == 1) {
            u16Reason = kReason1125;
        } else if (U32(MLI_RECT_WORK) == 0) {
            u16Reason = kReasonNoRect;
        }
        // Applies to the two reasons based on current; AC failure is not held back. Five such
        // disconnections without a reset bring the count to 5, above the limit of 4, and the
        // reason becomes none, which blocks both BLVD and protection.
        if (m_usBreakCount > kBreakLimit) {
            u16Reason = kReasonNone;
        }
    }
    m_usReason = u16Reason;
    MLI_FSM_LOG(IVRA_LOG_DBG, "R %d", static_cast<int>(m_usReason));
}

void CEMMiniLiBattFsmEvent::UpdateBreakCount()
{
    static const u16 kSupplySlots[] = {MLI_AC_FAIL,  MLI_SYS_1123, MLI_SYS_1124, MLI_PSU_1025,
                                       MLI_PSU_1026, MLI_PSU_1027, MLI_SYS_1125};
    bool bAllZero = true;
    for (u16 u16Slot : kSupplySlots) {
        // Any value other than 0 keeps the count, a cell that was never filled with a real status
        // included.
        bAllZero = bAllZero && U32(u16Slot) == 0;
    }
    if (bAllZero) {
        m_usBreakCount = 0;
    }
    MLI_FSM_LOG(IVRA_LOG_DBG, "BC %d", static_cast<int>(m_usBreakCount));
}

u16 CEMMiniLiBattFsmEvent::CheckCharge()
{
    float fI = 0.0f;
    float fThres = 0.0f;
    // An unreadable current or threshold counts as not charging and restarts the hold.
    if (F32(MLI_GROUP_CURRENT, &fI) && F32(MLI_CHG_THRES, &fThres) && fI > fThres) {
        return (IsElapsed(&m_u32ChgTick, U32(MLI_CHG_TIME)) != 0) ? kEvCharge : 0;
    }
    m_u32ChgTick = 0;
    return 0;
}

u16 CEMMiniLiBattFsmEvent::CheckDischarge()
{
    float fI = 0.0f;
    float fThres = 0.0f;
    // The threshold is a positive amount: with 3.0 a current of -3.5 confirms discharge and -3.0
    // does not.
    if (F32(MLI_GROUP_CURRENT, &fI) && F32(MLI_DISCHG_THRES, &fThres) && fI < -fThres) {
        return (IsElapsed(&m_u32DischgTick, U32(MLI_DISCHG_TIME)) != 0) ? kEvDischarge : 0;
    }
    m_u32DischgTick = 0;
    return 0;
}

u16 CEMMiniLiBattFsmEvent::CheckManualOff()
{
    // Tests the level and not a change, with no hold: the first step in manual mode with the
    // control at 0 disconnects.
    return (U32(MLI_CTRL_MODE) == 1 && U32(MLI_BLVD_CONTROL) == 0) ? kEvManualOff : 0;
}

u16 CEMMiniLiBattFsmEvent::CheckManualOn()
{
    return (U32(MLI_CTRL_MODE) == 1 && U32(MLI_BLVD_CONTROL) == 1) ? kEvManualOn : 0;
}

bool CEMMiniLiBattFsmEvent::LowVolt()
{
    float fV = 0.0f;
    float fThres = 0.0f;
    if (F32(MLI_BUS_VOLT, &fV) && F32(MLI_BLVD_VOLT, &fThres) && fV < fThres) {
        return IsElapsed(&m_u32LowVoltTick, kLowVoltHold) != 0;
    }
    m_u32LowVoltTick = 0;
    return false;
}

u16 CEMMiniLiBattFsmEvent::CheckBlvd()
{
    u16 u16Candidate = 0;
    // When one of these conditions falls away, all three timers stop and the warning is withdrawn,
    // so the next disconnect starts its holds from the beginning.
    const bool bGuard = U32(MLI_CTRL_MODE) == 0 && U32(MLI_BLVD_ENABLE) == 1 && U32(MLI_SYS_1179) == 0 &&
                        (U32(MLI_SYS_ABNORMAL) & 0xFu) == 0 && m_usReason != kReasonNone;
    if (!bGuard) {
        m_u32LowVoltTick = 0;
        m_u32BlvdTimeTick = 0;
        m_u32WarnTick = 0;
    } else {
        // Called in each mode, so the time is already running if the mode changes to 1. The
        // setting is in minutes and multiplied in 64 bits, so a huge value gives a limit never
        // reached instead of wrapping to a short one.
        const bool bTimeUp = IsElapsed(&m_u32BlvdTimeTick, static_cast<u64>(U32(MLI_BLVD_TIME)) * 60u) != 0;
        const u32 u32Mode = U32(MLI_BLVD_MODE);
        if (u32Mode == 0) {
            u16Candidate = LowVolt() ? kEvBlvdVolt : 0;
        } else if (u32Mode == 1) {
            // Evaluated on its own line so that the low-voltage timer is kept up even when the
            // time is already up.
            const bool bLow = LowVolt();
            u16Candidate = (bLow || bTimeUp) ? kEvBlvdTime : 0;
        }
    }
    u16 u16Event = 0;
    u32 u32Warning = 0;
    if (u16Candidate != 0) {
        // The candidate must last another 60 s, with the warning on. In mode 0 that makes about 90
        // s of low voltage before the disconnect: 30 in LowVolt, then 60 here.
        if (IsElapsed(&m_u32WarnTick, kWarnHold) != 0) {
            u16Event = u16Candidate;
        } else {
            u32Warning = 1;
        }
    } else {
        m_u32WarnTick = 0;
    }
    SetSig(MLI_BLVD_WARNING, u32Warning);
    return u16Event;
}

u16 CEMMiniLiBattFsmEvent::CheckLvp()
{
    // The counterpart of CheckBlvd for a disabled BLVD: the enable cell is 0 here and 1 there, so
    // at most one of the two can disconnect.
    const bool bGuard = U32(MLI_CTRL_MODE) == 0 && U32(MLI_BLVD_ENABLE) == 0 && U32(MLI_SYS_1179) == 0 &&
                        (U32(MLI_SYS_ABNORMAL) & 0xFu) == 0 && U32(MLI_PROTECT_BLOCK) == 0 &&
                        m_usReason != kReasonNone;
    if (!bGuard) {
        return 0;
    }
    float fV = 0.0f;
    float fLvp = 0.0f;
    const bool bV = F32(MLI_BUS_VOLT, &fV);
    // With a protection voltage of 43 V the limit is 44 V. If that setting cannot be read, only
    // the 34.01 V floor counts, and an unread bus voltage is not taken as low.
    const bool bLow = bV && ((F32(MLI_LVP_VOLT, &fLvp) && fV < fLvp + kLvpMargin) ||
                             static_cast<double>(fV) < kLvpFloor);
    if (bLow) {
        return (IsElapsed(&m_u32LvpTick, kLvpHold) != 0) ? kEvLvp : 0;
    }
    m_u32LvpTick = 0;
    return 0;
}

u16 CEMMiniLiBattFsmEvent::CheckReconnect()
{
    if (U32(MLI_CTRL_MODE) != 0) {
        return 0;
    }
    float fV = 0.0f;
    float fCon = 0.0f;
    // In mode 1 the disconnect may be due to time alone, so a good voltage proves nothing and only
    // the return of the supply counts.
    const bool bRestored =
        U32(MLI_BLVD_MODE) != 1 && F32(MLI_BUS_VOLT, &fV) && F32(MLI_BLVD_CON_VOLT, &fCon) && fV > fCon;
    u16 u16Candidate = 0;
    switch (m_usReason) {
    case kReasonAcFail:
        u16Candidate = (bRestored || U32(MLI_AC_FAIL) == 0) ? kEvReconnAc : 0;
        break;
    case kReason1125:
        u16Candidate = (bRestored || U32(MLI_SYS_1125) == 0) ? kEvReconn1125 : 0;
        break;
    case kReasonNoRect:
        u16Candidate = (bRestored || U32(MLI_RECT_WORK) != 0) ? kEvReconnRect : 0;
        break;
    default:
        break;
    }
    u16 u16Event = 0;
    if (u16Candidate != 0) {
        u16Event = (IsElapsed(&m_u32ReconnTick, kReconnHold) != 0) ? u16Candidate : 0;
    } else {
        m_u32ReconnTick = 0;
    }
    /* the cause of the current disconnection: the one sent in this step until it comes back */
    const u32 u32Cause = (m_u32StepCause != kNoCause) ? m_u32StepCause : U32(MLI_BLVD_CAUSE);
    // These cases reconnect without the 60 s hold, replacing any candidate. A manual disconnect
    // ends here as soon as the mode is automatic again.
    if ((U32(MLI_BLVD_ENABLE) == 0 && u32Cause != kCauseLvp) || u32Cause == kCauseManual ||
        (U32(MLI_SYS_ABNORMAL) & 0xFu) != 0 || U32(MLI_SYS_1179) == 1) {
        u16Event = kEvForced;
    }
    return u16Event;
}

void CEMMiniLiBattFsmEvent::OnExit(u16 u16Old, u16 u16Event)
{
    (void)u16Event;
    if (u16Old != MLI_ST_OFF) {
        return;
    }
    SetSig(MLI_DISCONNECTED, 0);
    SetSig(MLI_BLVD_CONTROL, 1);
}

void CEMMiniLiBattFsmEvent::OnEnter(u16 u16New, u16 u16Event)
{
    if (u16New == MLI_ST_OFF) {
        SetSig(MLI_DISCONNECTED, 1);
        SetSig(MLI_BLVD_WARNING, 0);
        // Keeps the control in line with the state. Left at 1, a later change to manual mode would
        // make CheckManualOn reconnect the battery.
        SetSig(MLI_BLVD_CONTROL, 0);
        // Counts towards kBreakLimit; a disconnect for any other reason starts the count again.
        if (m_usReason == kReason1125 || m_usReason == kReasonNoRect) {
            ++m_usBreakCount;
        } else {
            m_usBreakCount = 0;
        }
    }
    u32 u32Cause = CauseOf(u16Event);
    if (u32Cause == kNoCause) {
        u32Cause = U32(MLI_BLVD_CAUSE);
    } else if (u16New == MLI_ST_OFF) {
        // Only causes of a disconnect are remembered, for the reconnect row that follows in the
        // same step.
        m_u32StepCause = u32Cause;
    }
    SetSig(MLI_BLVD_CAUSE, u32Cause);
    SetSig(MLI_MGR_STATE, MgrStateOf(u16New));
}
