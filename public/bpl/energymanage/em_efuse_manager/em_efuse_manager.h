/*
 * The e-fuse manager: a load of the energy scheduler for the ten load
 * channels of one e-fuse board. It asks the scheduler for nothing (state word
 * 2); in automatic mode its evaluator switches channels off at low voltage or
 * after a time on battery and on again, in manual mode every channel is held
 * on. One manager per board, each with its own state.
 */
#ifndef EM_EFUSE_MANAGER_H
#define EM_EFUSE_MANAGER_H

#include "em_device_public.h"
#include "em_efuse_event.h"
#include "em_efuse_fsm.h"

class CEMEfuseManager : public CEMLoadDeviceInterface {
public:
    CEMEfuseManager();
    ~CEMEfuseManager() override;

    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override;
    u32 OnSignal(u16 u16Index, const void *pValue) override;
    const char *GetName() override;

    u32 GetState() override;
    u16 GetPriority() override;
    u32 SwitchOn() override;
    u32 SwitchOff() override;
    const EmPowerInfo *GetPowerInfo() override;

    /* Read by the tests. */
    CEMEfuseEvent &Event() { return m_event; }

private:
    u32 m_u32State = 2;
    EmDeviceCfg m_stCfg = {};
    CEMSignalManager *m_pSignals = nullptr;
    CEMEfuseFsm *m_pFsm = nullptr;
    CEMEfuseEvent m_event;
    EmPowerInfo m_stPower = {EM_POWER_BATTERY, 0.0f};
    u32 m_u32PrevAuto = 1;
};

CEMDeviceInterface *EmNewEfuseManager(void);

#endif
