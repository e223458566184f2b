/*
 * The ACB lithium battery group manager (manager kind 16, group equipment
 * 0x8018), at most one. The scheduler runs it as a supply and as a load, so
 * Run comes twice per 2 s tick; every second call is a pass: the event part,
 * the five-state machine (first power-on, off, float, boost, discharge; the
 * state lives in the group setting 0x2011), the first power-on sequence in
 * state 0, the balancing of single modules and the voltage and current-limit
 * regulation. Every tenth call updates the remaining capacity. It acts only
 * through set requests of its own and its modules' cells.
 */
#ifndef EM_ACBLI_GROUP_MANAGE_H
#define EM_ACBLI_GROUP_MANAGE_H

#include "em_acbli_adjvolt_lmtcurr.h"
#include "em_acbli_cap.h"
#include "em_acbli_cells.h"
#include "em_acbli_event.h"
#include "em_acbli_first_on.h"
#include "em_acbli_manage.h"
#include "em_device_public.h"

#define ACB_FSM_ROWS 14u

class CEMAcbLiBattGroupManage : public CEMSupplySide, public CEMLoadSide {
public:
    CEMAcbLiBattGroupManage();
    ~CEMAcbLiBattGroupManage() override;

    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override;
    /* 1 for a null value or an index beyond the block (ignored) */
    u32 OnSignal(u16 u16Index, const void *pValue) override;

    /* 0, or 1 when the table cannot grow (table and capacity unchanged) */
    u32 RegAcbLiBatt(CEMAcbLiBattManage *pModule);
    /* 0, or 1 when the module is not in the table */
    u32 UnRegAcbLi(CEMAcbLiBattManage *pModule);

    u32 StartSupply() { return 1; }
    u32 StopSupply() { return 1; }
    u32 ReconnectLoad();
    u32 ShedLoad();

    /* The parts of a pass (public for the tests). */
    void Pass();
    void StepFsm();
    void OnExit(u32 u32From, u32 u32To, u32 u32Event);
    void OnEnter(u32 u32To, u32 u32From, u32 u32Event);
    void ControlModules();
    void SwitchModuleOff();
    void SwitchModulesOn();
    void UpdateLoadRequest();
    float SumRunningCapacity() const;
    u16 FindExtremeModule(u16 u16Cell, float fStart, bool bHighest) const;

    /* The process-wide dividers and those of the embedded parts, back to their start. */
    static void ResetShared();

    struct FsmRow {
        u32 u32From;
        u32 u32To;
        u32 (CEMAcbLiEvent::*pfnCheck)() const;
    };
    static const FsmRow s_astFsm[ACB_FSM_ROWS];

    u32 m_u32LoadState = 2;
    u32 m_u32SupplyState = 2;
    EmDeviceCfg m_stDevAttr = {0, 0, 0};
    CEMSignalManager *m_pSigMgr = nullptr;
    EmPowerInfo m_stSupplyPower = {0, 0.0f};
    EmPowerInfo m_stLoadPower = {0, 0.0f};
    CEMAcbLiFirstOn m_clFirstOn;
    CEMAcbLiEvent m_clEvent;
    CEMAcbLiAdjVoltLmtCurr m_clAdjVolt;
    CEMAcbLiBattCap m_clCap;
    u16 m_u16ModuleCap = 0;
    u16 m_u16ModuleCount = 0;
    void **m_ppModules = nullptr;
    u32 m_uiChgTime = 0;
    u32 m_uiDisTime = 0;
    u32 m_uiOffTimer = 0;
    CEMAcbLiCells m_cells;

protected:
    u32 GetSupplyState() override { return m_u32SupplyState; }
    u16 GetSupplyPriority() override { return m_stDevAttr.u16Priority; }
    u32 SupplySwitchOn() override { return StartSupply(); }
    u32 SupplySwitchOff() override { return StopSupply(); }
    const EmPowerInfo *GetSupplyPowerInfo() override { return &m_stSupplyPower; }
    void SetSupplyGrant(u32, float) override {}
    u32 GetLoadState() override { return m_u32LoadState; }
    u16 GetLoadPriority() override { return m_stDevAttr.u16Priority; }
    u32 LoadSwitchOn() override { return ReconnectLoad(); }
    u32 LoadSwitchOff() override { return ShedLoad(); }
    const EmPowerInfo *GetLoadPowerInfo() override { return &m_stLoadPower; }
    void SetLoadGrant(u32, float) override {}

private:
    CEMAcbLiBattManage *Module(u16 u16Index) const { return static_cast<CEMAcbLiBattManage *>(m_ppModules[u16Index]); }
    bool Running(u16 u16Index) const;
};

#endif
