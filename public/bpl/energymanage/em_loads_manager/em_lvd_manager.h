/*
 * The load-route manager: a load of the energy scheduler that disconnects and
 * reconnects the two LVD routes of the site. Its evaluator decides from the
 * system equipment's settings and the site's state; the manager runs the
 * routes' state machine, offers shed (3) and reconnect (4) requests and writes
 * the routes' cause when the scheduler acts on them.
 */
#ifndef EM_LVD_MANAGER_H
#define EM_LVD_MANAGER_H

#include "em_device_public.h"
#include "em_lvd_event.h"
#include "em_lvd_fsm.h"

class CEMLoadManager : public CEMLoadDeviceInterface {
public:
    CEMLoadManager();
    ~CEMLoadManager() override;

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
    CEMLvdEvent &Event() { return m_event; }

private:
    void DecideRoute();
    void SetCause(u16 u16Route, u32 u32Code);

    u32 m_u32State = 2;
    EmDeviceCfg m_stCfg = {};
    CEMSignalManager *m_pSignals = nullptr;
    CEMLvdFsm *m_pFsm = nullptr;
    CEMLvdEvent m_event;
    u8 m_au8RepeatCnt[EM_LVD_ROUTES] = {};
    u8 m_au8Requested[EM_LVD_ROUTES] = {};
    u8 m_au8Switch[EM_LVD_ROUTES] = {2, 2};
    EmPowerInfo m_stPower = {EM_POWER_BATTERY, 0.0f};
};

CEMDeviceInterface *EmNewLoadManager(void);
/* Clears the process-wide route toggle and automatic flag (the tests' set-up). */
void EmLoad_ResetShared(void);

#endif
