/*
 * The state machine of one e-fuse channel: 1 on, 0 off. It has no actions:
 * the new state is kept in the channel's state cell, and the disconnect
 * signal follows it in the evaluator's next automatic update.
 */
#ifndef EM_EFUSE_FSM_H
#define EM_EFUSE_FSM_H

#include "em_device_public.h"
#include "qta_types.h"

class CEMSignalManager;

class CEMEfuseFsm {
public:
    CEMEfuseFsm(CEMSignalManager *pSignals, CEMDeviceInterface *pDevice, u32 *pu32Cells)
        : m_pSignals(pSignals), m_pDevice(pDevice), m_pu32Cells(pu32Cells)
    {
    }
    /* Feeds event e of channel i; event 1 (none) does nothing. */
    void Step(u16 u16Event, u16 u16Channel);
    u16 State() const { return m_u16State; }

private:
    u16 m_u16State = 1;
    u16 m_u16LastAction = 0;
    CEMSignalManager *m_pSignals;
    CEMDeviceInterface *m_pDevice;
    u32 *m_pu32Cells;
};

#endif
