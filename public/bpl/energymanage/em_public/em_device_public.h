/*
 * The three interfaces of every energy device manager of the energy-management
 * plug-in. The signal manager and the object creator see the device interface
 * (a block of signal cells, an initialisation, a periodic step, a value input
 * and a name); the scheduler sees the supply and load interfaces (state,
 * priority, switch requests, power record and granted power). Both derive
 * virtually from the device interface, so a manager that is supply and load
 * has one cell block, one Init, one Run and one OnSignal.
 */
#ifndef EM_DEVICE_PUBLIC_H
#define EM_DEVICE_PUBLIC_H

#include "qta_types.h"

class CEMSignalManager;

/* Configuration that the device manager passes through the creator to Init. */
typedef struct {
    u16 u16Priority;   /* higher is served first */
    u16 u16ParamA;     /* read only by the battery managers */
    u16 u16ParamB;     /* read only by the battery managers */
} EmDeviceCfg;

/* Kinds of power a supply gives or a load asks for. */
#define EM_POWER_GENERAL 0u
#define EM_POWER_BATTERY 1u

typedef struct {
    u32 u32Kind;    /* EM_POWER_GENERAL or EM_POWER_BATTERY */
    float fPower;   /* watts: a supply's deliverable power, a load's demand */
} EmPowerInfo;

/* Supply state words. */
#define EM_SUPPLY_STOPPED 0u
#define EM_SUPPLY_RUNNING 1u
#define EM_SUPPLY_FAILED  4u
/* Load state words that ask for something. */
#define EM_LOAD_SHED      3u
#define EM_LOAD_RECONNECT 4u

class CEMDeviceInterface {
public:
    CEMDeviceInterface() = default;
    virtual ~CEMDeviceInterface();
    /* Keeps both, allocates and fills the cells, sets the count. 0 or 1. */
    virtual u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) = 0;
    virtual void Run() = 0;
    /* Stores the 4 value bytes in cell[index]. */
    virtual u32 OnSignal(u16 u16Index, const void *pValue) = 0;
    virtual void ReservedHook(u32 u32Arg);
    virtual const char *GetName();

    u16 m_u16CellCount = 0;
    u32 *m_pu32Cells = nullptr;
};

class CEMSupplyDeviceInterface : public virtual CEMDeviceInterface {
public:
    CEMSupplyDeviceInterface() = default;
    ~CEMSupplyDeviceInterface() override;
    virtual u32 GetState() = 0;
    virtual u16 GetPriority() = 0;
    virtual u32 SwitchOn() = 0;
    virtual u32 SwitchOff() = 0;
    virtual const EmPowerInfo *GetPowerInfo() = 0;
    virtual void SetGrantedPower(u32 u32Kind, float fGranted);
};

class CEMLoadDeviceInterface : public virtual CEMDeviceInterface {
public:
    CEMLoadDeviceInterface() = default;
    ~CEMLoadDeviceInterface() override;
    virtual u32 GetState() = 0;
    virtual u16 GetPriority() = 0;
    virtual u32 SwitchOn() = 0;
    virtual u32 SwitchOff() = 0;
    virtual const EmPowerInfo *GetPowerInfo() = 0;
    virtual void SetGrantedPower(u32 u32Kind, float fGranted);
};

/*
 * A manager that is supply and load keeps one state word, power record and
 * grant per side. These two parts route each interface's operations to the
 * side's own names, so that one class can give both answers.
 */
class CEMSupplySide : public CEMSupplyDeviceInterface {
public:
    u32 GetState() final { return GetSupplyState(); }
    u16 GetPriority() final { return GetSupplyPriority(); }
    u32 SwitchOn() final { return SupplySwitchOn(); }
    u32 SwitchOff() final { return SupplySwitchOff(); }
    const EmPowerInfo *GetPowerInfo() final { return GetSupplyPowerInfo(); }
    void SetGrantedPower(u32 u32Kind, float fGranted) final { SetSupplyGrant(u32Kind, fGranted); }

protected:
    virtual u32 GetSupplyState() = 0;
    virtual u16 GetSupplyPriority() = 0;
    virtual u32 SupplySwitchOn() = 0;
    virtual u32 SupplySwitchOff() = 0;
    virtual const EmPowerInfo *GetSupplyPowerInfo() = 0;
    virtual void SetSupplyGrant(u32 u32Kind, float fGranted) = 0;
};

class CEMLoadSide : public CEMLoadDeviceInterface {
public:
    u32 GetState() final { return GetLoadState(); }
    u16 GetPriority() final { return GetLoadPriority(); }
    u32 SwitchOn() final { return LoadSwitchOn(); }
    u32 SwitchOff() final { return LoadSwitchOff(); }
    const EmPowerInfo *GetPowerInfo() final { return GetLoadPowerInfo(); }
    void SetGrantedPower(u32 u32Kind, float fGranted) final { SetLoadGrant(u32Kind, fGranted); }

protected:
    virtual u32 GetLoadState() = 0;
    virtual u16 GetLoadPriority() = 0;
    virtual u32 LoadSwitchOn() = 0;
    virtual u32 LoadSwitchOff() = 0;
    virtual const EmPowerInfo *GetLoadPowerInfo() = 0;
    virtual void SetLoadGrant(u32 u32Kind, float fGranted) = 0;
};

#endif
