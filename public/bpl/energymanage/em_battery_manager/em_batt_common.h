/*
 * Stand-in: the arrangement that every battery manager (lead-acid, lithium,
 * ACB lithium, mini lithium) shares until battery management is built: a load
 * and a supply state word, the EmDeviceCfg whose priority both sides return,
 * a power record and a granted power per side, and a cell block filled
 * invalid. Their logic belongs to battery management; here Run does nothing.
 */
#ifndef EM_BATT_COMMON_H
#define EM_BATT_COMMON_H

#include "em_device_public.h"
#include "em_signal_manage.h"

class CEMBattSides : public CEMSupplySide, public CEMLoadSide {
public:
    CEMBattSides(u32 u32LoadState, u32 u32SupplyState);
    ~CEMBattSides() override;
    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override {}
    u32 OnSignal(u16 u16Index, const void *pValue) override;

    u32 m_u32LoadState;
    u32 m_u32SupplyState;
    EmDeviceCfg m_stCfg = {0, 0, 0};
    EmPowerInfo m_stSupplyPower = {EM_POWER_BATTERY, 0.0f};
    EmPowerInfo m_stLoadPower = {EM_POWER_BATTERY, 0.0f};
    float m_fSupplyGranted = 0.0f;
    float m_fLoadGranted = 0.0f;
    CEMSignalManager *m_pSignals = nullptr;

protected:
    /* the number of cells that Init allocates */
    virtual u16 CellsAtInit() const = 0;

    u32 GetSupplyState() override { return m_u32SupplyState; }
    u16 GetSupplyPriority() override { return m_stCfg.u16Priority; }
    u32 SupplySwitchOn() override { return 0; }
    u32 SupplySwitchOff() override { return 0; }
    const EmPowerInfo *GetSupplyPowerInfo() override { return &m_stSupplyPower; }
    void SetSupplyGrant(u32 u32Kind, float fGranted) override;
    u32 GetLoadState() override { return m_u32LoadState; }
    u16 GetLoadPriority() override { return m_stCfg.u16Priority; }
    u32 LoadSwitchOn() override { return 0; }
    u32 LoadSwitchOff() override { return 0; }
    const EmPowerInfo *GetLoadPowerInfo() override { return &m_stLoadPower; }
    void SetLoadGrant(u32 u32Kind, float fGranted) override;
};

/* Stores the four bytes in the cell when the index lies in the block. */
u32 EmBatt_StoreCell(CEMDeviceInterface *pDevice, u16 u16Index, const void *pValue);

#endif
