/*
 * Stand-in: the lithium battery-group manager (kind 9), the ACB lithium-
 * battery group manager (kind 16) with its list of module managers, and the
 * ACB module manager (kind 17), as far as the energy-management framework
 * sees them. Battery management itself is not built: Run does nothing.
 */
#ifndef EM_LIBATTERY_MANAGER_H
#define EM_LIBATTERY_MANAGER_H

#include "em_batt_common.h"

#define EM_LI_GROUP_CELLS   68u
#define EM_ACB_GROUP_CELLS  60u
#define EM_ACB_MODULE_CELLS 17u
#define EM_ACB_MODULE_ROOM  16u

/* The event object of a lithium manager. */
class CEMLiBattEvent {
public:
    CEMLiBattEvent();
    u32 m_u32Events = 0;
};

class CEMLiBattGroupManager : public CEMBattSides {
public:
    CEMLiBattGroupManager();
    ~CEMLiBattGroupManager() override = default;
    CEMLiBattEvent m_event;

protected:
    u16 CellsAtInit() const override { return EM_LI_GROUP_CELLS; }
};

/* Auxiliary members of the ACB group manager. */
class CEMAcbLiAux {
public:
    explicit CEMAcbLiAux(u32 u32Flag) : m_u32Flag(u32Flag) {}
    virtual ~CEMAcbLiAux();
    void *m_apPtr[3] = {nullptr, nullptr, nullptr};
    u32 m_u32Count = 0;
    u32 m_u32Flag;
};
class CEMAcbLiFirstOn : public CEMAcbLiAux {
public:
    CEMAcbLiFirstOn() : CEMAcbLiAux(0) {}
};
class CEMAcbLiAdjVoltLmtCurr : public CEMAcbLiAux {
public:
    CEMAcbLiAdjVoltLmtCurr() : CEMAcbLiAux(1) {}
};
class CEMAcbLiBattCap : public CEMAcbLiAux {
public:
    CEMAcbLiBattCap() : CEMAcbLiAux(1) {}
};

class CEMAcbLiBattManage;

class CEMAcbLiBattGroupManage : public CEMBattSides {
public:
    CEMAcbLiBattGroupManage();
    ~CEMAcbLiBattGroupManage() override;
    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    /* 0, or 1 when the module list cannot grow ("memerr"). */
    u16 RegisterModule(CEMAcbLiBattManage *pModule);
    /* 0, or 1 when the module is not in the list. */
    u16 UnregisterModule(CEMAcbLiBattManage *pModule);

    CEMAcbLiFirstOn m_firstOn;
    CEMAcbLiAdjVoltLmtCurr m_adjVolt;
    CEMAcbLiBattCap m_battCap;
    CEMLiBattEvent m_event;
    u16 m_u16ModuleCap = 0;
    u16 m_u16ModuleCount = 0;
    void **m_ppModules = nullptr;

protected:
    u16 CellsAtInit() const override { return EM_ACB_GROUP_CELLS; }
};

class CEMAcbLiBattManage : public CEMDeviceInterface {
public:
    CEMAcbLiBattManage();
    ~CEMAcbLiBattManage() override;
    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override {}
    u32 OnSignal(u16 u16Index, const void *pValue) override;

    EmDeviceCfg m_stCfg = {0, 0, 0};
    CEMSignalManager *m_pSignals = nullptr;
};

#endif
