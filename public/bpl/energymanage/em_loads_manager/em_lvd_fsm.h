/*
 * The state machine of one LVD route: 1 connected, 0 disconnected. Entering a
 * state sets the route's control signal to the state; the new state is kept
 * in the route's state cell.
 */
#ifndef EM_LVD_FSM_H
#define EM_LVD_FSM_H

#include "em_device_public.h"
#include "qta_types.h"

class CEMSignalManager;

class CEMLvdFsm {
public:
    CEMLvdFsm(CEMSignalManager *pSignals, CEMDeviceInterface *pDevice, u32 *pu32Cells)
        : m_pSignals(pSignals), m_pDevice(pDevice), m_pu32Cells(pu32Cells)
    {
    }
    /* Feeds event e of route r; event 1 (none) does nothing. */
    void Step(u16 u16Event, u16 u16Route);
    u16 State() const { return m_u16State; }

private:
    u16 m_u16State = 1;
    u16 m_u16LastAction = 0;
    CEMSignalManager *m_pSignals;
    CEMDeviceInterface *m_pDevice;
    u32 *m_pu32Cells;
};

#endif
