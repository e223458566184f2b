/*
 * The e-fuse channel state machine and its tables.
 */
#include "em_efuse_fsm.h"

#include "em_efuse_event.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_EF_FSM_SRC "../public/bpl/energymanage/em_efuse_manager/em_efuse_fsm"
#define EM_EF_FSM_LOG(...) \
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_EF_FSM_SRC, __LINE__, __VA_ARGS__)

namespace {
struct EfuseTransition {
    u16 u16Event;   /* 0 ends the list */
    u16 u16Target;
};
struct EfuseStateRow {
    u16 u16State;   /* 15 ends the table */
    const EfuseTransition *pstTransitions;
};
// Event 7 is not listed, so leaving manual mode on a channel that is already on changes nothing.
// The closing {0, 0} is what stops the scan in Step.
const EfuseTransition kFromOn[] = {{EFUSE_EV_VOLTAGE, EFUSE_OFF}, {EFUSE_EV_TIME, EFUSE_OFF}, {0, 0}};
const EfuseTransition kFromOff[] = {{EFUSE_EV_AUTO_ON, EFUSE_ON}, {EFUSE_EV_LEAVE_MANUAL, EFUSE_ON}, {0, 0}};
const EfuseStateRow kStates[] = {{EFUSE_ON, kFromOn}, {EFUSE_OFF, kFromOff}, {15, nullptr}};

const EfuseTransition *TransitionsOf(u16 u16State)
{
    for (const EfuseStateRow *pstRow = kStates; pstRow->u16State != 15; ++pstRow) {
        if (pstRow->u16State == u16State) {
            return pstRow->pstTransitions;
        }
    }
    /* any other state moves as the on state */
    return kFromOn;
}
}  // namespace

void CEMEfuseFsm::Step(u16 u16Event, u16 u16Channel)
{
    // The channel check protects the index into EfuseChannelTable below.
    if (u16Event == EFUSE_EV_NONE || u16Channel >= EM_EFUSE_CHANNELS || m_pu32Cells == nullptr) {
        return;
    }
    const u8 u8StateCell = EfuseChannelTable[u16Channel].u8State;
    // The state is read afresh from the channel's own cell, low 16 bits only, because one object
    // serves all ten channels.
    const u16 u16Current = static_cast<u16>(m_pu32Cells[u8StateCell] & 0xFFFFu);
    EM_EF_FSM_LOG("L[%d]:%d E:%d", u16Channel, u16Current, u16Event);
    const EfuseTransition *pstT = TransitionsOf(u16Current);
    // The empty loop stops at the matching entry or at the end mark; the next test tells which.
    for (; pstT->u16Event != 0 && pstT->u16Event != u16Event; ++pstT) {
    }
    if (pstT->u16Event == 0 || pstT->u16Target == u16Current) {
        return;
    }
    /* the exit and entry actions are empty: the disconnect signal follows the state cell */
    EM_EF_FSM_LOG("L[%d]>F %d->%d", u16Channel, u16Current, pstT->u16Target);
    // Holds the target of the latest move of whichever channel moved last. For the state of a
    // given channel read its state cell, not State().
    m_u16State = pstT->u16Target;
    m_pu32Cells[u8StateCell] = m_u16State;
    m_u16LastAction = m_u16State;
    (void)m_pSignals;
    (void)m_pDevice;
}
