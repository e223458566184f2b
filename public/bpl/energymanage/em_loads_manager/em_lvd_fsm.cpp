/*
 * The LVD route state machine and its tables.
 */
#include "em_lvd_fsm.h"

#include "em_lvd_event.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Moves an LVD route between connected and disconnected when an event arrives. Step reads the
// route's state from its cell, picks that state's list through TransitionsOf and scans it for the
// event. On a match it stores the new state and sends the same value out as the route's control
// signal. One object serves both routes, so a route's standing is in its cell and not in the
// members.
#define EM_LVD_FSM_SRC "../public/bpl/energymanage/em_loads_manager/em_lvd_fsm"
#define EM_LVD_FSM_LOG(...) \
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_LVD_FSM_SRC, __LINE__, __VA_ARGS__)

namespace {
struct LvdTransition {
    u16 u16Event;   /* 0 ends the list */
    u16 u16Target;
};
struct LvdStateRow {
    u16 u16State;   /* 15 ends the table */
    const LvdTransition *pstTransitions;
};
const LvdTransition kFromConnected[] = {{LVD_EV_VOLTAGE, LVD_DISCONNECTED},
                                        {LVD_EV_CAPACITY, LVD_DISCONNECTED},
                                        {LVD_EV_TIME, LVD_DISCONNECTED},
                                        {LVD_EV_MANUAL_OFF, LVD_DISCONNECTED},
                                        {0, 0}};
const LvdTransition kFromDisconnected[] = {{LVD_EV_AUTO_ON, LVD_CONNECTED},
                                           {LVD_EV_MANUAL_ON, LVD_CONNECTED},
                                           {LVD_EV_LEAVE_MANUAL, LVD_CONNECTED},
                                           {0, 0}};
const LvdStateRow kStates[] = {{LVD_CONNECTED, kFromConnected}, {LVD_DISCONNECTED, kFromDisconnected}, {15, nullptr}};

// The result is never null, so Step can scan it unchecked. A cell whose low half reads 65535 gets
// the connected list: it can be disconnected but has no reconnect entry.
const LvdTransition *TransitionsOf(u16 u16State)
{
    for (const LvdStateRow *pstRow = kStates; pstRow->u16State != 15; ++pstRow) {
        if (pstRow->u16State == u16State) {
            return pstRow->pstTransitions;
        }
    }
    /* any other state moves as the connected one */
    return kFromConnected;
}
}  // namespace

void CEMLvdFsm::Step(u16 u16Event, u16 u16Route)
{
    if (u16Event == LVD_EV_NONE || u16Route >= EM_LVD_ROUTES || m_pu32Cells == nullptr) {
        return;
    }
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    const u16 u16Current = static_cast<u16>(m_pu32Cells[c.u8State] & 0xFFFFu);
    EM_LVD_FSM_LOG("L[%d]:%d E:%d", u16Route, u16Current, u16Event);
    const LvdTransition *pstT = TransitionsOf(u16Current);
    for (; pstT->u16Event != 0 && pstT->u16Event != u16Event; ++pstT) {
    }
    // An event that the state does not list ends here with only the first log line. Event 8 on a
    // connected route matches nothing, so neither cell nor control is written.
    if (pstT->u16Event == 0 || pstT->u16Target == u16Current) {
        return;
    }
    EM_LVD_FSM_LOG("L[%d]>F %d->%d", u16Route, u16Current, pstT->u16Target);
    m_u16State = pstT->u16Target;
    // The next Step for this route starts from this cell; m_u16State is overwritten by whichever
    // route moves next.
    m_pu32Cells[c.u8State] = m_u16State;
    /* entry action: the route's control follows the state */
    m_u16LastAction = m_u16State;
    u32 u32Control = m_u16State;
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetDeviceSignal(m_pDevice, c.u8Control, &u32Control);
    }
}
