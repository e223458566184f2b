/* The device-manager base and the tick timer of the temperature control. */
#include "tc_device_base.h"

#include "qta.h"
#include "tc_values.h"

CTimer::~CTimer()
{
    if (m_pstSlots != nullptr) {
        (void)QTA_MemFree_F(m_u32MemHandle, m_pstSlots, __FILE__, __LINE__);
        m_pstSlots = nullptr;
    }
}

void CTimer::Init(u32 u32TickMs, u16 u16Slots, u32 u32MemHandle, const u32 *pu32Seconds)
{
    // A repeated Init must free the old slots with the old handle, before the handle is replaced
    // below.
    if (m_pstSlots != nullptr) {
        (void)QTA_MemFree_F(m_u32MemHandle, m_pstSlots, __FILE__, __LINE__);
        m_pstSlots = nullptr;
    }
    m_u32TickMs = (u32TickMs == 0) ? TC_TICK_MS : u32TickMs;
    m_u32MemHandle = u32MemHandle;
    // The count stays 0 until memory is there. Each slot access checks it, so a timer without
    // memory does nothing and reads as not running.
    m_u16Slots = 0;
    void *pMem = QTA_MemAlloc_F(u32MemHandle, 0, static_cast<u32>(u16Slots) * sizeof(TcTimerSlot), __FILE__, __LINE__);
    if (pMem == nullptr) {
        return;
    }
    m_pstSlots = static_cast<TcTimerSlot *>(pMem);
    // Must be set before the loop, since SetTime ignores slots beyond the count.
    m_u16Slots = u16Slots;
    for (u16 i = 0; i < u16Slots; ++i) {
        m_pstSlots[i] = {-1, -1, 0};
        if (pu32Seconds != nullptr) {
            SetTime(i, pu32Seconds[i]);
        }
    }
}

void CTimer::SetTime(u16 u16Slot, u32 u32Seconds)
{
    if (u16Slot >= m_u16Slots) {
        return;
    }
    /* unsigned 32-bit on purpose: the invalid marker gives 2147483 ticks, as on the unit */
    const u32 u32Ticks = (u32Seconds * 1000u) / m_u32TickMs;
    // Count and state stay as they are, so a running slot is measured against the new limit from
    // the next tick.
    m_pstSlots[u16Slot].s32Limit = static_cast<s32>(u32Ticks);
}

void CTimer::Start(u16 u16Slot, s32 s32Seconds)
{
    if (u16Slot >= m_u16Slots) {
        return;
    }
    if (s32Seconds > 0) {
        SetTime(u16Slot, static_cast<u32>(s32Seconds));
    }
    // Starting a slot that already runs begins its time again from 0.
    m_pstSlots[u16Slot].s32Count = 0;
    m_pstSlots[u16Slot].u32State = 1;
}

void CTimer::Tick()
{
    for (u16 i = 0; i < m_u16Slots; ++i) {
        TcTimerSlot &stSlot = m_pstSlots[i];
        // A slot with an unset limit does not expire and stays running until SetState stops it.
        if (stSlot.u32State != 1 || stSlot.s32Limit < 0) {
            continue;
        }
        stSlot.s32Count = stSlot.s32Count + 1;
        // A limit of 0 expires on the first tick after the start.
        if (stSlot.s32Count >= stSlot.s32Limit) {
            stSlot.s32Count = stSlot.s32Limit;
            stSlot.u32State = 0;
        }
    }
}

u32 CTimer::GetState(u16 u16Slot) const { return (u16Slot < m_u16Slots) ? m_pstSlots[u16Slot].u32State : 0; }

void CTimer::SetState(u16 u16Slot, u32 u32State)
{
    if (u16Slot < m_u16Slots) {
        // Count and limit are kept; setting 0 ends a waiting time at once.
        m_pstSlots[u16Slot].u32State = u32State;
    }
}

s32 CTimer::GetLimit(u16 u16Slot) const { return (u16Slot < m_u16Slots) ? m_pstSlots[u16Slot].s32Limit : -1; }

s32 CTimer::GetCount(u16 u16Slot) const { return (u16Slot < m_u16Slots) ? m_pstSlots[u16Slot].s32Count : -1; }

CTCDeviceManagerBase::~CTCDeviceManagerBase()
{
    if (m_pu32Values != nullptr && m_pSignals != nullptr) {
        (void)QTA_MemFree_F(m_pSignals->MemHandle(), m_pu32Values, __FILE__, __LINE__);
        m_pu32Values = nullptr;
    }
    TC_LOG(IVRA_LOG_INF, "%#x", Tc_Ptr(this));
}

void CTCDeviceManagerBase::Attach(CTempCtlBasicPara *pBasic, u32 u32Kind)
{
    m_pBasic = pBasic;
    m_u32Kind = u32Kind;
    // The block is read in place inside pBasic, so pBasic must outlive this manager. A null pBasic
    // gives a null block, which the managers test in Run.
    m_pstTemps = (pBasic != nullptr) ? pBasic->Temps() : nullptr;
}

u16 CTCDeviceManagerBase::AllocValues(CBplSignalManager *pSignals, u16 u16Count)
{
    if (pSignals == nullptr) {
        return 1;
    }
    void *pMem = QTA_MemAlloc_F(pSignals->MemHandle(), 0, static_cast<u32>(u16Count) * 4u, __FILE__, __LINE__);
    if (pMem == nullptr) {
        return 1;
    }
    m_pSignals = pSignals;
    m_pu32Values = static_cast<u32 *>(pMem);
    memset(m_pu32Values, 0xFF, static_cast<size_t>(u16Count) * 4u);
    m_u16SignalCount = u16Count;
    return 0;
}

u16 CTCDeviceManagerBase::StoreValue(u16 u16Index, const void *pValue)
{
    // Before AllocValues has succeeded every value is refused, and the managers' OnSignal returns
    // without acting on it.
    if (m_pu32Values == nullptr || u16Index >= m_u16SignalCount) {
        return 1;
    }
    memcpy(&m_pu32Values[u16Index], pValue, 4);
    return 0;
}

u32 CTCDeviceManagerBase::ManualTimeoutRuns() const
{
    const u32 u32Seconds = (m_pBasic != nullptr) ? m_pBasic->GetManualTimeout() : 7200u;
    // The default of 7200 seconds gives 3600 runs at 2000 ms.
    return (u32Seconds * 1000u) / TC_TICK_MS;
}

void CTCDeviceManagerBase::CheckManualTimeout()
{
    if (m_u16Manual != 1) {
        m_u32ManualRuns = 0;
        return;
    }
    m_u32ManualRuns++;
    // With a limit of 3600 the request goes out on run 3601. The count then restarts, so equipment
    // that stays in manual control is asked again after another full period.
    if (m_u32ManualRuns > ManualTimeoutRuns()) {
        SetControlMode(0);
        m_u32ManualRuns = 0;
    }
}
