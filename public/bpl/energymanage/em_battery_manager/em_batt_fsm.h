/*
 * The charge-management state machine of the lead-acid battery group: Init,
 * Float, Boost, Off, Test and Hibernation. The manager steps it with the
 * events of its event checks; a change runs the exit action of the old state
 * and the entry action of the new one from constant tables, which publish
 * BattMgrState and set the charge, contactor and test controls of the
 * battery group through the signal manager.
 */
#ifndef EM_BATT_FSM_H
#define EM_BATT_FSM_H

#include "em_batt_cells.h"

/* States. */
#define BFSM_INIT      1u
#define BFSM_FLOAT     2u
#define BFSM_BOOST     3u
#define BFSM_OFF       4u
#define BFSM_TEST      5u
#define BFSM_HIBERNATE 6u

/* The test hand-over to the test log. */
#define BFSM_TEST_NONE    0u
#define BFSM_TEST_ENTERED 1u
#define BFSM_TEST_LEFT    2u

class CEMBattFsm {
public:
    CEMBattFsm(CEMDeviceInterface *pDevice, CEMSignalManager *pSignals, u32 *pu32Cells);
    void Step(u16 u16Event);
    void Reset();
    u16 GetTestFlag() const { return static_cast<u16>(m_u32TestFlag & 0xFFFFu); }
    void ClearTestFlag() { m_u32TestFlag = BFSM_TEST_NONE; }
    u16 State() const { return m_usState; }
    u32 IdleCount() const { return m_u32IdleCount; }

    /* The actions, by the state tables. */
    void EnterFloat(u16 u16Event);
    void ExitFloat(u16 u16Event);
    void EnterBoost(u16 u16Event);
    void ExitBoost(u16 u16Event);
    void EnterOff(u16 u16Event);
    void EnterTest(u16 u16Event);
    void ExitTest(u16 u16Event);
    void EnterHibernation(u16 u16Event);

private:
    void ClearTestControls();
    /* Sets a control when its cell does not hold the value already. */
    void SetUnless(u16 u16Index, u32 u32Value);
    void Publish(u32 u32MgrState);

    u16 m_usState = BFSM_INIT;
    u32 m_u32TestFlag = BFSM_TEST_NONE;
    u32 m_u32IdleCount = 0;
    u16 m_u16LastLogged = 1;
    EmBattLink m_stLink;
};

#endif
