/*
 * The event part of the ACB lithium group manager: once per pass it keeps the
 * time counters of the group's current, voltage and state, recognises full
 * charge, chooses the discharge end voltage from the depth-of-discharge table
 * and recognises the discharge end; and it answers the eight transition
 * checks of the manager's state machine with an event number or 0.
 */
#ifndef EM_ACBLI_EVENT_H
#define EM_ACBLI_EVENT_H

#include "em_acbli_cells.h"

/* AcbLiEvent */
#define ACB_EV_RESTART      1u
#define ACB_EV_FIRST_ON_END 2u
#define ACB_EV_DISCHARGE    3u
#define ACB_EV_CHARGE       4u
#define ACB_EV_BOOST        5u
#define ACB_EV_FLOAT        6u
#define ACB_EV_MANUAL_OFF   7u
#define ACB_EV_ON_AGAIN     8u

#define ACB_END_RATES 7u
#define ACB_END_DODS  20u

/* Discharge end voltages by discharge rate (C, negative: discharge) and depth of discharge 0, 5, ... 95 %. */
struct EmAcbEndVoltRow {
    float fRate;
    float afVolt[ACB_END_DODS];
};
extern const EmAcbEndVoltRow g_astAcbEndVolt[ACB_END_RATES];

class CEMAcbLiEvent {
public:
    CEMAcbLiEvent();
    void Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice);
    void Run(u16 u16ModCap, u16 u16ModNum, void **ppModules);

    u32 CheckRestart() const;
    u32 CheckFirstOnDone() const;
    u32 CheckDischarge() const;
    u32 CheckCharge() const;
    u32 CheckBoost() const;
    u32 CheckFloat() const;
    u32 CheckManualOff() const;
    u32 CheckOnAgain() const;

    /* Index of the first running module whose valid cell beats the best so far; EM_ACB_NONE when none. */
    u16 FindRunningExtreme(u16 u16Cell, float *pfBest, bool bHighest) const;
    void UpdateDischargeEndVolt();
    void CheckDischargeEnd();
    void CheckFullCharge();
    void ClearFullCharge();

    CEMAcbLiCells m_cells;
    EmAcbModules m_mods;
    u32 m_uiDischargingTime = 0;
    u32 m_uiChargingTime = 0;
    u32 m_uiChargeStateTime = 0;
    u32 m_uiAbove56Time = 0;
    u32 m_uiAbove55Time = 0;
    u32 m_uiAbove54Time = 0;
    u32 m_uiLowCellTime = 0;
    u32 m_uiBelowEndVoltTime = 0;
    u32 m_uiDischargeStateTime = 0;

private:
    void ClearFaultMarks();
    bool GroupFlagsForbid() const;
};

#endif
