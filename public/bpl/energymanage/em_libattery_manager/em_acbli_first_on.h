/*
 * The first power-on sequence of the ACB lithium group manager, run in every
 * pass while the manager is in state 0: it waits for the mains and the
 * modules, raises the rectifier voltage towards the weakest module, switches
 * the modules on one by one, charges with a limited current until the modules
 * in service hold more than half of the capacity and then enables the group
 * and sets FirstOnDone. Nine sub-states, each with its time limit; a timeout
 * or an abnormal condition starts the sequence over.
 */
#ifndef EM_ACBLI_FIRST_ON_H
#define EM_ACBLI_FIRST_ON_H

#include "em_acbli_cells.h"

#define ACB_SUB_STATES 9

class CEMAcbLiFirstOn {
public:
    CEMAcbLiFirstOn() = default;
    virtual ~CEMAcbLiFirstOn();
    void Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice);
    void Run(u16 u16ModCap, u16 u16ModNum, void **ppModules);

    void Reset();
    void FullReset();
    void ChangeSubState(s16 sFrom, s16 sTo);
    void SetChargeVolt(float fVolt);
    void SetCurrLimit(float fLimit);
    /* 0 when no present module has a valid voltage; else 1 with the lowest */
    u32 FindLowestModule(float *pfVolt, u16 *pu16Index);
    void MarkFaultModules();
    u32 CheckSupply();
    u32 CheckAbnormal();

    /* process-wide values, back to their start */
    static void ResetShared();

    CEMAcbLiCells m_cells;
    EmAcbModules m_mods;
    u32 m_uiTimer = 0;
    s16 m_sLastModNum = 0;
    s16 m_sSubState = 0;
    u32 m_uiLastOnline = 0;

    typedef void (CEMAcbLiFirstOn::*Handler)();
    struct SubStateRow {
        s16 sSubState;
        u32 u32Limit;   /* seconds in the sub-state before the sequence starts over */
        Handler pfnHandler;
    };
    static const SubStateRow s_astSubStates[ACB_SUB_STATES];

private:
    void WaitMains();
    void WaitModules();
    void WaitModuleVolt();
    void ApproachLowest();
    void SwitchOnLowest();
    void SwitchOnBelowBus();
    void LimitedCharge();
    void LimitedBoost();
    void EnableGroup();
    void RequestSwitchEnable(u32 u32Value);
    void SwitchOnBelow(float fBus, u16 u16Level);
    bool AnyPresentWith(u16 u16Cell, u32 u32Value) const;
};

#endif
