/* The lead-acid charge-management state machine and its tables. */
#include "em_batt_fsm.h"

#include "em_batt_event.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Step takes one event per call and looks it up in the constant list of the current state. On a
// change it runs the exit action of the old state, stores the new state, then runs the new entry
// action; both actions receive the triggering event. The actions write controls and the published
// manager state through m_stLink, and the compare-before-set in SetUnless reads the same cell
// array. The test flag is the one result left for a caller to collect, through GetTestFlag and
// ClearTestFlag.
#define EM_BFSM_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_fsm"
#define EM_BFSM_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BFSM_SRC, __LINE__, __VA_ARGS__)

/* Unmatched events in a row after which Init gives way to Float. */
#define BFSM_IDLE_LIMIT 10u

namespace {

struct BattTransition {
    u16 u16Event;   /* 0 ends the list */
    u16 u16Next;
};

// Leaving Init by this event runs EnterFloat, unlike the time-out at the end of Step.
const BattTransition kFromInit[] = {
    {BEV_STATE_KNOWN, BFSM_FLOAT},
    {0, 0},
};
// Float is the hub: it is the one list that leads to Hibernation, and it also holds the automatic
// test and boost starts.
const BattTransition kFromFloat[] = {
    {BEV_BLVD_VOLT_FC_TO_OFF, BFSM_OFF},
    {BEV_BLVD_CAP_FC_TO_OFF, BFSM_OFF},
    {BEV_MANU_CTL_TO_OFF, BFSM_OFF},
    {BEV_BLVD_TIME_FC_TO_OFF, BFSM_OFF},
    {BEV_HIGH_TEMP_FC_TO_OFF, BFSM_OFF},
    {BEV_PROTECT_FC_TO_OFF, BFSM_OFF},
    {BEV_TIME_TEST_FC_TO_TEST, BFSM_TEST},
    {BEV_PLAN_TEST_FC_TO_TEST, BFSM_TEST},
    {BEV_SHORT_TEST_FC_TO_TEST, BFSM_TEST},
    {BEV_STD_TEST_CTL_TO_TEST, BFSM_TEST},
    {BEV_SHORT_TEST_CTL_TO_TEST, BFSM_TEST},
    {BEV_SIMPLE_TEST_CTL_TO_TEST, BFSM_TEST},
    {BEV_HIBERNATE_FC_TO_HIB, BFSM_HIBERNATE},
    {BEV_MANU_CTL_FC_TO_BC, BFSM_BOOST},
    {BEV_CURRENT_FC_TO_BC, BFSM_BOOST},
    {BEV_CAPACITY_FC_TO_BC, BFSM_BOOST},
    {BEV_PERIOD_FC_TO_BC, BFSM_BOOST},
    {BEV_AC_RECOVER_TO_BC, BFSM_BOOST},
    {BEV_AUTO_TIME_TEST_FC_TO_BC, BFSM_BOOST},
    {BEV_AUTO_PLAN_TEST_FC_TO_BC, BFSM_BOOST},
    {0, 0},
};
// Automatic test events have no row here. BEV_START_TEST_BC_TO_FC goes back to Float first, and
// the test then starts from there; the three operator test controls go straight to Test.
const BattTransition kFromBoost[] = {
    {BEV_MANU_CTL_BC_TO_FC, BFSM_FLOAT},
    {BEV_ALARM_BC_TO_FC, BFSM_FLOAT},
    {BEV_CURRENT_BC_TO_FC, BFSM_FLOAT},
    {BEV_PROTECT_TIME_BC_TO_FC, BFSM_FLOAT},
    {BEV_PERIOD_BC_TO_FC, BFSM_FLOAT},
    {BEV_HIGH_TEMP_BC_TO_FC, BFSM_FLOAT},
    {BEV_START_TEST_BC_TO_FC, BFSM_FLOAT},
    {BEV_MANU_CTL_TO_OFF, BFSM_OFF},
    {BEV_STD_TEST_CTL_TO_TEST, BFSM_TEST},
    {BEV_SHORT_TEST_CTL_TO_TEST, BFSM_TEST},
    {BEV_SIMPLE_TEST_CTL_TO_TEST, BFSM_TEST},
    {0, 0},
};
// Off leads to Float alone, so a boost or test request has no effect until Float has been entered.
const BattTransition kFromOff[] = {
    {BEV_RECOVER_OFF_TO_FC, BFSM_FLOAT},
    {BEV_AUTO_MODE_OFF_TO_FC, BFSM_FLOAT},
    {BEV_MANU_CTL_OFF_TO_FC, BFSM_FLOAT},
    {0, 0},
};
// BEV_MANU_CTL_FC_TO_BC is shared with the Float list, so a manual boost can also leave a running
// test directly.
const BattTransition kFromTest[] = {
    {BEV_SHORT_TEST_END, BFSM_FLOAT},
    {BEV_SIMPLE_TEST_END, BFSM_FLOAT},
    {BEV_STD_TEST_END, BFSM_FLOAT},
    {BEV_MANU_CTL_TO_OFF, BFSM_OFF},
    {BEV_MANU_CTL_FC_TO_BC, BFSM_BOOST},
    {0, 0},
};
// Test requests lead to Float here, not to Test, so a second event is needed to start the test.
const BattTransition kFromHibernate[] = {
    {BEV_MANU_MODE_HIB_TO_FC, BFSM_FLOAT},
    {BEV_ALARM_HIB_TO_FC, BFSM_FLOAT},
    {BEV_HIB_PERIOD_HIB_TO_FC, BFSM_FLOAT},
    {BEV_DISCHARGE_HIB_TO_FC, BFSM_FLOAT},
    {BEV_PERIOD_EC_HIB_TO_FC, BFSM_FLOAT},
    {BEV_TIME_TEST_PRE_EC_HIB_TO_FC, BFSM_FLOAT},
    {BEV_PLAN_TEST_PRE_EC_HIB_TO_FC, BFSM_FLOAT},
    {BEV_TIME_TEST_HIB_TO_FC, BFSM_FLOAT},
    {BEV_PLAN_TEST_HIB_TO_FC, BFSM_FLOAT},
    {BEV_SHORT_TEST_HIB_TO_FC, BFSM_FLOAT},
    {BEV_SHORT_TEST_CTL_HIB_TO_FC, BFSM_FLOAT},
    {BEV_STD_TEST_CTL_HIB_TO_FC, BFSM_FLOAT},
    {BEV_SIMPLE_TEST_CTL_HIB_TO_FC, BFSM_FLOAT},
    {BEV_MANU_CTL_TO_OFF, BFSM_OFF},
    {0, 0},
};

/* Transition lists by state 1..6. */
const BattTransition *const kTransitions[] = {
    kFromInit, kFromFloat, kFromBoost, kFromOff, kFromTest, kFromHibernate,
};

typedef void (CEMBattFsm::*BattAction)(u16 u16Event);
struct BattActionRow {
    u16 u16State;
    BattAction pfnEntry;
    BattAction pfnExit;
};

// Found by the state field, not by position. A nullptr means that nothing runs on that side of a
// change.
const BattActionRow kActions[] = {
    /* state           entry                            exit */
    {BFSM_INIT,        nullptr,                         nullptr},
    {BFSM_FLOAT,       &CEMBattFsm::EnterFloat,         &CEMBattFsm::ExitFloat},
    {BFSM_BOOST,       &CEMBattFsm::EnterBoost,         &CEMBattFsm::ExitBoost},
    {BFSM_OFF,         &CEMBattFsm::EnterOff,           nullptr},
    {BFSM_TEST,        &CEMBattFsm::EnterTest,          &CEMBattFsm::ExitTest},
    {BFSM_HIBERNATE,   &CEMBattFsm::EnterHibernation,   nullptr},
};

const BattActionRow *ActionsOf(u16 u16State)
{
    for (const BattActionRow &stRow : kActions) {
        if (stRow.u16State == u16State) {
            return &stRow;
        }
    }
    // A state without a row yields nullptr, which Step treats as having no actions.
    return nullptr;
}

}  // namespace

CEMBattFsm::CEMBattFsm(CEMDeviceInterface *pDevice, CEMSignalManager *pSignals, u32 *pu32Cells)
    : m_stLink{pSignals, pDevice, pu32Cells}
{
}

void CEMBattFsm::SetUnless(u16 u16Index, u32 u32Value)
{
    if (!EmBatt_Is(m_stLink.pu32Cells, u16Index, u32Value)) {
        m_stLink.SetU32(u16Index, u32Value);
    }
}

void CEMBattFsm::Publish(u32 u32MgrState) { m_stLink.WriteSetU32(BC_MGR_STATE, u32MgrState); }

void CEMBattFsm::EnterFloat(u16)
{
    SetUnless(BC_BLVD_CTL, 1);
    SetUnless(BC_CHARGE_CTL, 0);
    Publish(BMS_FLOAT);
}

void CEMBattFsm::ExitFloat(u16) {}

void CEMBattFsm::EnterBoost(u16)
{
    SetUnless(BC_CHARGE_CTL, 1);
    SetUnless(BC_BLVD_CTL, 1);
    SetUnless(BC_SHORT_TEST_CTL, 0);
    Publish(BMS_BOOST);
}

// EnterOff does not touch the charge control, so this exit is what takes it back to 0 on the way
// from Boost to Off.
void CEMBattFsm::ExitBoost(u16) { SetUnless(BC_CHARGE_CTL, 0); }

void CEMBattFsm::EnterOff(u16)
{
    SetUnless(BC_BLVD_CTL, 0);
    Publish(BMS_OFF);
    m_stLink.SetU32(BC_OFF_FLAG, 1);
}

void CEMBattFsm::EnterTest(u16 u16Event)
{
    // Overwrites a BFSM_TEST_LEFT that has not been collected yet.
    m_u32TestFlag = BFSM_TEST_ENTERED;
    SetUnless(BC_CHARGE_CTL, 0);
    Publish(BMS_TEST);
    u16 u16Control = 0;
    // The event tells which kind of test began. Time and planned tests run as the standard test,
    // so they share its control with the operator's request.
    switch (u16Event) {
    case BEV_SHORT_TEST_FC_TO_TEST:
    case BEV_SHORT_TEST_CTL_TO_TEST:
        u16Control = BC_SHORT_TEST_CTL;
        break;
    case BEV_TIME_TEST_FC_TO_TEST:
    case BEV_PLAN_TEST_FC_TO_TEST:
    case BEV_STD_TEST_CTL_TO_TEST:
        u16Control = BC_STD_TEST_CTL;
        break;
    case BEV_SIMPLE_TEST_CTL_TO_TEST:
        u16Control = BC_SIMPLE_TEST_CTL;
        break;
    default:
        // An unlisted event still leaves the state published as Test, but raises no control.
        return;
    }
    // An automatic start finds the control at 0 and raises it; after an operator start it is
    // already 1 and is left alone.
    if (EmBatt_Is(m_stLink.pu32Cells, u16Control, 0)) {
        m_stLink.SetU32(u16Control, 1);
    }
}

void CEMBattFsm::ExitTest(u16)
{
    // Stays set until ClearTestFlag, Reset or the next test entry.
    m_u32TestFlag = BFSM_TEST_LEFT;
    // All three controls are cleared whichever test ran, so no old request is left to start
    // another test.
    ClearTestControls();
}

void CEMBattFsm::EnterHibernation(u16) { Publish(BMS_HIBERNATE); }

void CEMBattFsm::ClearTestControls()
{
    m_stLink.WriteSetU32(BC_SHORT_TEST_CTL, 0);
    m_stLink.WriteSetU32(BC_STD_TEST_CTL, 0);
    m_stLink.WriteSetU32(BC_SIMPLE_TEST_CTL, 0);
}

// Returns to Init without running an exit action and without publishing; the charge and contactor
// controls keep their values.
void CEMBattFsm::Reset()
{
    m_usState = BFSM_INIT;
    m_u32TestFlag = BFSM_TEST_NONE;
    m_u32IdleCount = 0;
    ClearTestControls();
}

void CEMBattFsm::Step(u16 u16Event)
{
    // No event neither advances nor resets the idle count.
    if (u16Event == BEV_NONE) {
        return;
    }
    // A repeated event is logged once. The state in the line is the one before the transition.
    if (u16Event != m_u16LastLogged) {
        m_u16LastLogged = u16Event;
        u32 u32MgrState = m_stLink.pu32Cells[BC_MGR_STATE];
        EM_BFSM_LOG("F>F:%d B:%d E:%d", m_usState, static_cast<int>(u32MgrState), u16Event);
    }
    // A state outside 1 to 6 falls back to the Init list, because 0 minus 1 would index outside
    // the table.
    const u16 u16From = (m_usState >= BFSM_INIT && m_usState <= BFSM_HIBERNATE) ? m_usState : BFSM_INIT;
    const BattTransition *pstRow = kTransitions[u16From - 1];
    // Stops at the first matching row or at the closing 0, so each list must end with {0, 0}.
    for (; pstRow->u16Event != 0 && pstRow->u16Event != u16Event; ++pstRow) {
    }
    if (pstRow->u16Event != 0) {
        const u16 u16Next = pstRow->u16Next;
        if (u16Next != m_usState) {
            const BattActionRow *pstOld = ActionsOf(m_usState);
            if (pstOld != nullptr && pstOld->pfnExit != nullptr) {
                (this->*(pstOld->pfnExit))(u16Event);
            }
            EM_BFSM_LOG("F>%d -> %d", m_usState, u16Next);
            // Stored between the two actions, so the exit action still sees the old state and the
            // entry action the new one.
            m_usState = u16Next;
            const BattActionRow *pstNew = ActionsOf(u16Next);
            if (pstNew != nullptr && pstNew->pfnEntry != nullptr) {
                (this->*(pstNew->pfnEntry))(u16Event);
            }
        }
        // A matched event restarts the count, so the limit needs unmatched events in a row.
        m_u32IdleCount = 0;
        return;
    }
    // Unmatched events 1 to 9 return below; the tenth reaches the limit, clears the count and, in
    // Init, moves on to Float. In the other states the count just starts again.
    ++m_u32IdleCount;
    if (m_u32IdleCount < BFSM_IDLE_LIMIT) {
        return;
    }
    m_u32IdleCount = 0;
    if (m_usState == BFSM_INIT) {
        /* the time-out publishes Float without the Float entry action */
        m_usState = BFSM_FLOAT;
        m_stLink.SetU32(BC_MGR_STATE, BMS_FLOAT);
        EM_BFSM_LOG("F>TO F:%d", m_usState);
    }
}
