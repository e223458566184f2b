/*
 * The diesel generator as a supply of the energy scheduler. A five-state
 * machine (off, starting, running, stopping, scheduled shutdown) follows the
 * scheduler's run request, the generator's running input, confirmation
 * counts and a daily shutdown window; the state is published in the
 * generator's 0x2114 until it is reported back, and the start relay 0x2117 is
 * commanded every 10 s. The priority moves around the configured one with the
 * time the generator has been running or off; the power offered is 70 % of
 * the rated power.
 */
#ifndef EM_DIESEL_SP_MANAGER_H
#define EM_DIESEL_SP_MANAGER_H

#include "em_device_public.h"

#define EM_DIESEL_CELLS 17u

/* Machine states, also the values published in 0x2114. */
enum DieselState { DG_OFF = 0, DG_STARTING = 1, DG_RUNNING = 2, DG_STOPPING = 3, DG_SHUTDOWN = 4 };
/* Events of the checks. */
enum DieselEvent {
    DG_EV_START_CONFIRMED = 2,
    DG_EV_STOP_CONFIRMED = 3,
    DG_EV_WINDOW_ENTERED = 4,
    DG_EV_WINDOW_LEFT = 5,
    DG_EV_RUN_REQUESTED = 6,
    DG_EV_RUN_WITHDRAWN = 7,
    DG_EV_SEEN_RUNNING = 8,
    DG_EV_SEEN_STOPPED = 9
};

class CEMDieselSpManager : public CEMSupplyDeviceInterface {
public:
    CEMDieselSpManager() = default;
    ~CEMDieselSpManager() override;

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
    u16 MachineState() const { return m_u16Machine; }
    u32 RunningSeconds() const { return m_u32RunTime; }
    u32 OffSeconds() const { return m_u32OffTime; }
    u16 StartConfirmCount() const { return m_u16StartConfirm; }
    u16 StopConfirmCount() const { return m_u16StopConfirm; }
    /* The shutdown window holds the local time of day given in seconds. */
    bool WindowHolds(u32 u32SecOfDay) const;

private:
    void Reset();
    void MachineStep(u32 u32Function);
    void Feed(u16 u16Event);
    void Publish(u32 u32State);
    bool WindowNow() const;
    bool MainsLost() const;
    u64 HoursToSeconds(u16 u16Cell) const;
    void UpdatePriority(u32 u32Function);

    u32 m_u32State = 0;
    EmDeviceCfg m_stCfg = {};
    CEMSignalManager *m_pSignals = nullptr;
    u8 m_u8StartReq = 0;
    u8 m_u8StopReq = 0;
    u16 m_u16StartConfirm = 0;
    u16 m_u16StopConfirm = 0;
    u16 m_u16Machine = DG_OFF;
    u32 m_u32RunTime = 0;
    u32 m_u32OffTime = 0;
    u16 m_u16RelayCnt = 0;
    EmPowerInfo m_stPower = {EM_POWER_GENERAL, 700.0f};
    u16 m_u16BasePriority = 0;
};

CEMDeviceInterface *EmNewDieselManager(void);
/* Forgets the remembered generator function and the priority last logged
 * (the tests' set-up). */
void EmDiesel_ResetShared(void);

#endif
