/*
 * The mini lithium-battery manager (manager kind 18) of the energy-management
 * plug-in, for the mini lithium-battery group (0x9014). The scheduler runs it
 * as a supply and as a load, twice per 2 s tick, and it acts on every second
 * call: it steps its disconnect state machine, turns the disconnect outcome
 * into a shed or reconnect request of its load side, keeps the rectifier
 * group's output voltage tracking the battery's charging voltage and keeps
 * the current limit open in automatic mode. Everything it commands goes out
 * as set requests through the signal manager.
 */
#ifndef EM_MINI_LIBATT_MANAGER_H
#define EM_MINI_LIBATT_MANAGER_H

#include "em_device_public.h"
#include "em_mini_libatt_fsm_event.h"

class CEMMiniLiBattManager : public CEMSupplySide, public CEMLoadSide {
public:
    CEMMiniLiBattManager();
    ~CEMMiniLiBattManager() override;

    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    u32 OnSignal(u16 u16Index, const void *pValue) override;
    void Run() override;

    CEMMiniLiBattFsmEvent *Fsm() { return m_pFsm; }
    /* The call counter shared by every instance, as at program start (tests). */
    static void ResetRunCounter();

    u32 m_u32LoadState = 2;
    u32 m_u32SupplyState = 2;
    EmDeviceCfg m_stDevPara = {0, 0, 0};
    EmPowerInfo m_stSupplyPower = {0, 0.0f};
    EmPowerInfo m_stLoadDemand = {0, 0.0f};
    CEMSignalManager *m_pSignalManager = nullptr;
    CEMMiniLiBattFsmEvent *m_pFsm = nullptr;

protected:
    u32 GetSupplyState() override { return m_u32SupplyState; }
    u16 GetSupplyPriority() override { return m_stDevPara.u16Priority; }
    u32 SupplySwitchOn() override { return 1; }
    u32 SupplySwitchOff() override { return 1; }
    const EmPowerInfo *GetSupplyPowerInfo() override { return &m_stSupplyPower; }
    void SetSupplyGrant(u32 u32Kind, float fGranted) override;
    u32 GetLoadState() override { return m_u32LoadState; }
    u16 GetLoadPriority() override { return m_stDevPara.u16Priority; }
    /* reconnect: only once the cause reads 6 (connected) */
    u32 LoadSwitchOn() override;
    /* shed: refused while the cause reads 6 */
    u32 LoadSwitchOff() override;
    const EmPowerInfo *GetLoadPowerInfo() override { return &m_stLoadDemand; }
    void SetLoadGrant(u32 u32Kind, float fGranted) override;

private:
    void LoadRequest();
    void VoltageControl();
    void CurrentLimitControl();
    bool F32(u16 u16Slot, float *pfOut) const;
};

#endif
