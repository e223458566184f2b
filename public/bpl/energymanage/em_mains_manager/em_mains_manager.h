/*
 * The AC mains as a supply of the energy scheduler: practically unlimited
 * power, failed (state word 4) while the mains is judged absent. The judgement
 * depends on the diesel generator function: the rectifiers' mains-failure flag
 * without a diesel, the generator's running status for function 1, and the
 * ATS input with its debounce counts otherwise. It sets no signal.
 */
#ifndef EM_MAINS_MANAGER_H
#define EM_MAINS_MANAGER_H

#include "em_device_public.h"

#define EM_MAINS_CELLS 7u

class CEMMainsManager : public CEMSupplyDeviceInterface {
public:
    CEMMainsManager() = default;
    ~CEMMainsManager() override;

    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override;
    u32 OnSignal(u16 u16Index, const void *pValue) override;
    const char *GetName() override;

    u32 GetState() override;
    u16 GetPriority() override;
    u32 SwitchOn() override;
    u32 SwitchOff() override;
    const EmPowerInfo *GetPowerInfo() override;

private:
    bool MainsFailFlag() const;
    bool DieselIdle() const;
    bool NoDiesel() const;
    bool FailureTest();
    bool RecoveryTest();

    u32 m_u32State = 1;
    u32 m_u32PrevState = 1;
    EmDeviceCfg m_stCfg = {};
    CEMSignalManager *m_pSignals = nullptr;
    EmPowerInfo m_stPower = {EM_POWER_GENERAL, 1000000.0f};
    u16 m_u16RecoverCnt = 0;
    u16 m_u16ConfirmCnt = 0;
    u16 m_u16FailCnt = 0;
    u32 m_u32RunFlag = 1;
};

CEMDeviceInterface *EmNewMainsManager(void);

#endif
