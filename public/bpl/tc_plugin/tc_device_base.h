/*
 * The base of the heater, fan and air-conditioner managers: kind and
 * equipment id, the links to the signal manager and the basic parameters'
 * temperature block, the state the scheduler runs by, the manual control
 * that expires, and CTimer, the tick slots for minimum on, off and interval
 * times counted in runs of the device.
 */
#ifndef TC_DEVICE_BASE_H
#define TC_DEVICE_BASE_H

#include "bpl_signal_manager.h"
#include "qta_types.h"
#include "tc_basic_para.h"

typedef struct {
    s32 s32Limit;   /* ticks; -1 unset */
    s32 s32Count;   /* -1 at creation */
    u32 u32State;   /* 1 running, 0 stopped or expired */
} TcTimerSlot;

class CTimer {
public:
    CTimer() = default;
    virtual ~CTimer();
    CTimer(const CTimer &) = delete;
    CTimer &operator=(const CTimer &) = delete;

    /* pu32Seconds: one limit per slot, or null. Without memory the timer has no slots. */
    void Init(u32 u32TickMs, u16 u16Slots, u32 u32MemHandle, const u32 *pu32Seconds);
    void SetTime(u16 u16Slot, u32 u32Seconds);
    /* s32Seconds > 0 sets the limit first; -1 keeps it. */
    void Start(u16 u16Slot, s32 s32Seconds);
    void Tick();
    u32 GetState(u16 u16Slot) const;
    void SetState(u16 u16Slot, u32 u32State);
    s32 GetLimit(u16 u16Slot) const;
    s32 GetCount(u16 u16Slot) const;
    u16 SlotCount() const { return m_u16Slots; }

private:
    u32 m_u32TickMs = 2000u;
    u16 m_u16Slots = 0;
    u32 m_u32MemHandle = 0;
    TcTimerSlot *m_pstSlots = nullptr;

};

/* Device kinds of the subscription rows. */
#define TC_KIND_BASIC 0u
#define TC_KIND_HEATER 1u
#define TC_KIND_AC_RELAY 2u
#define TC_KIND_AC_MODBUS 3u
#define TC_KIND_FAN 4u

class CTCDeviceManagerBase : public CBplDeviceInterface {
public:
    CTCDeviceManagerBase() = default;
    /* Frees the value buffer before the base checks it. */
    ~CTCDeviceManagerBase() override;

    virtual u32 IsDeviceFault() = 0;
    virtual void SetControlMode(u32 u32Value) = 0;
    virtual void SetSchedulerInput(u32 u32Value) = 0;

    void SetEquipId(u16 u16EquipId) { m_u16EquipId = u16EquipId; }
    u16 GetEquipId() const { return m_u16EquipId; }
    void Attach(CTempCtlBasicPara *pBasic, u32 u32Kind);
    u32 GetState() const { return m_u32State; }
    u32 GetKind() const { return m_u32Kind; }
    u16 IsManual() const { return m_u16Manual; }
    /* Once per run before the automatic control: an expired manual control
     * asks the equipment back to automatic control. */
    void CheckManualTimeout();
    /* Value of a local index (the invalid marker for one out of range). */
    u32 Value(u16 u16Index) const
    {
        return (m_pu32Values != nullptr && u16Index < m_u16SignalCount) ? m_pu32Values[u16Index] : 0xFFFFFFFFu;
    }
    const CTimer &Timer() const { return m_timer; }

protected:
    /* The value buffer of u16Count values filled with the invalid marker; 0 or 1. */
    u16 AllocValues(CBplSignalManager *pSignals, u16 u16Count);
    u16 StoreValue(u16 u16Index, const void *pValue);
    u32 ManualTimeoutRuns() const;

    u16 m_u16Manual = 0;
    u32 m_u32Kind = 0;
    CBplSignalManager *m_pSignals = nullptr;
    CTempCtlBasicPara *m_pBasic = nullptr;
    u32 m_u32State = 0;
    u32 m_u32ManualRuns = 0;
    const TcTempBlock *m_pstTemps = nullptr;
    CTimer m_timer;
    u16 m_u16EquipId = 0;
};

#endif
