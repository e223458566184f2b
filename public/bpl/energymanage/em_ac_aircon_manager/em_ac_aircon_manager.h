/*
 * The AC air conditioner as a load of the energy scheduler. It is never shed
 * or reconnected (state word 1); instead it asks for the power its request
 * state needs and, after 20 s of full grant, writes 2 into the request state
 * to let the air conditioner start. Cells: 0 request state (0x2235), 1 rated
 * power in kW (0x2300).
 */
#ifndef EM_AC_AIRCON_MANAGER_H
#define EM_AC_AIRCON_MANAGER_H

#include "em_device_public.h"

#define EM_AIRCON_CELLS 2u

class CEMAcAirconManager : public CEMLoadDeviceInterface {
public:
    CEMAcAirconManager() = default;
    ~CEMAcAirconManager() override;

    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override;
    u32 OnSignal(u16 u16Index, const void *pValue) override;
    const char *GetName() override;

    u32 GetState() override;
    u16 GetPriority() override;
    u32 SwitchOn() override;
    u32 SwitchOff() override;
    const EmPowerInfo *GetPowerInfo() override;
    void SetGrantedPower(u32 u32Kind, float fGranted) override;

    u16 GrantSeconds() const { return m_u16GrantCnt; }

private:
    u32 m_u32State = 1;
    EmDeviceCfg m_stCfg = {};
    CEMSignalManager *m_pSignals = nullptr;
    EmPowerInfo m_stPower = {EM_POWER_GENERAL, 0.0f};
    u16 m_u16GrantCnt = 0;
};

CEMDeviceInterface *EmNewAcAirconManager(void);

#endif
