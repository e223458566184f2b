/*
 * The load-route manager: the routes' events into the state machine, the
 * route decision with its shed and reconnect requests, and the load power.
 */
#include "em_lvd_manager.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

// Turns the evaluator's events and decision codes into route switching and into requests for the
// scheduler. OnSignal stores raw values in a cell block that the evaluator and the state machine
// also point to. Run refreshes the evaluator, steps both routes, and then lets DecideRoute
// consider a request for one of them. SwitchOff and SwitchOn answer a request by setting the state
// and writing the cause kept in m_au8Requested. Until Init has succeeded, Run and OnSignal do
// nothing.
#define EM_LVD_MGR_SRC "../public/bpl/energymanage/em_loads_manager/em_lvd_manager"
#define EM_LVD_MGR_LOG(level, ...) \
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_LVD_MGR_SRC, __LINE__, __VA_ARGS__)

#define LM_CTRL_MODE 50u
#define LM_SYS_VOLT  52u
#define LM_CURRENT   53u
#define LM_MIN_POWER 0.01f

namespace {
/* Shared by every instance: the device manager makes only one. */
u8 g_u8RouteToggle = 0;
// Starting as automatic keeps a first automatic run from counting as a mode change, which would
// clear the disconnect counters.
u32 g_u32PrevAuto = 1;
}  // namespace

void EmLoad_ResetShared(void)
{
    g_u8RouteToggle = 0;
    g_u32PrevAuto = 1;
}

CEMDeviceInterface *EmNewLoadManager(void) { return new (std::nothrow) CEMLoadManager; }

CEMLoadManager::CEMLoadManager() { m_event.Init(nullptr, nullptr, this); }

CEMLoadManager::~CEMLoadManager()
{
    delete m_pFsm;
    m_pFsm = nullptr;
    EmPublic_FreeCells(m_pu32Cells, EM_LVD_MGR_SRC, __LINE__);
    m_pu32Cells = nullptr;
}

u32 CEMLoadManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        return 1;
    }
    u32 *pu32Cells = EmPublic_AllocCells(EM_LVD_CELLS, EM_LVD_MGR_SRC, __LINE__);
    if (pu32Cells == nullptr) {
        EM_LVD_MGR_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    // Both allocations are done before any member changes, so a repeated Init that fails leaves
    // the earlier cells and state machine in use.
    CEMLvdFsm *pFsm = new (std::nothrow) CEMLvdFsm(pSignals, this, pu32Cells);
    if (pFsm == nullptr) {
        EmPublic_FreeCells(pu32Cells, EM_LVD_MGR_SRC, __LINE__);
        return 1;
    }
    EmPublic_FreeCells(m_pu32Cells, EM_LVD_MGR_SRC, __LINE__);
    delete m_pFsm;
    m_pSignals = pSignals;
    m_stCfg = *pstCfg;
    m_pu32Cells = pu32Cells;
    m_u16CellCount = EM_LVD_CELLS;
    m_pFsm = pFsm;
    // The evaluator works on the pointer it was given, so it must get the new block now that the
    // old one is released.
    m_event.Init(m_pu32Cells, pSignals, this);
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        m_au8RepeatCnt[r] = 0;
        m_au8Requested[r] = 0;
        // 2 is neither on (1) nor off (0), so the first decision code 0 takes the logged On branch
        // of DecideRoute instead of counting as a repeat.
        m_au8Switch[r] = 2;
        m_pu32Cells[LvdRouteTable[r].u8State] = LVD_CONNECTED;
    }
    m_u32State = 2;
    m_stPower = {EM_POWER_BATTERY, 0.0f};
    return 0;
}

u32 CEMLoadManager::OnSignal(u16 u16Index, const void *pValue)
{
    if (m_pu32Cells == nullptr || pValue == nullptr || u16Index >= m_u16CellCount) {
        return 0;
    }
    // Cells hold raw 32-bit patterns, floats included, so pValue must point to at least four
    // readable bytes. The float copy below serves only the log.
    memcpy(&m_pu32Cells[u16Index], pValue, 4);
    float fValue;
    memcpy(&fValue, pValue, sizeof(fValue));
    EM_LVD_MGR_LOG(IVRA_LOG_DBG, "S>[%d]:%#x f:%.02f", u16Index, m_pu32Cells[u16Index], static_cast<double>(fValue));
    return 0;
}

const char *CEMLoadManager::GetName() { return "load"; }
u32 CEMLoadManager::GetState() { return m_u32State; }
u16 CEMLoadManager::GetPriority() { return m_stCfg.u16Priority; }
const EmPowerInfo *CEMLoadManager::GetPowerInfo() { return &m_stPower; }

void CEMLoadManager::SetCause(u16 u16Route, u32 u32Code)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetDeviceSignal(this, LvdRouteTable[u16Route].u8Cause, &u32Code);
    }
}

u32 CEMLoadManager::SwitchOff()
{
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        // With requests {5, 0}, route 0 gets cause 5 and route 1 is left alone. If neither route
        // qualifies, the state stays as it was.
        if (m_au8Requested[r] >= 1 && m_au8Requested[r] <= 5) {
            m_u32State = 0;
            SetCause(r, m_au8Requested[r]);
        }
    }
    return 0;
}

u32 CEMLoadManager::SwitchOn()
{
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        // 0 is also what Init stores, so before any decision both routes qualify here.
        if (m_au8Requested[r] == 0) {
            m_u32State = 1;
            SetCause(r, 0);
        }
    }
    return 0;
}

void CEMLoadManager::Run()
{
    if (m_pu32Cells == nullptr || m_pFsm == nullptr) {
        return;
    }
    // Manual mode is exactly 1; every other value, the invalid pattern included, runs as
    // automatic.
    const u32 u32Auto = m_pu32Cells[LM_CTRL_MODE] == 1 ? 0u : 1u;
    if (u32Auto != g_u32PrevAuto) {
        m_event.ClearDisconnectCounters();
    }
    g_u32PrevAuto = u32Auto;
    if (u32Auto == 1) {
        m_event.UpdateAuto();
        for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
            // Each Step reads the state cell afresh, so the disconnect event below meets the state
            // that the reconnect event left.
            m_pFsm->Step(m_event.CheckReconnect(r), r);
            m_pFsm->Step(m_event.CheckDisconnect(r), r);
        }
    } else {
        m_event.UpdateManual();
        for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
            m_pFsm->Step(m_event.CheckManual(r), r);
        }
    }
    DecideRoute();
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[LM_SYS_VOLT]) != 0 &&
        IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[LM_CURRENT]) != 0) {
        float fV;
        float fI;
        memcpy(&fV, &m_pu32Cells[LM_SYS_VOLT], sizeof(fV));
        memcpy(&fI, &m_pu32Cells[LM_CURRENT], sizeof(fI));
        const float fPower = fV * fI;
        m_stPower.fPower = fPower < LM_MIN_POWER ? LM_MIN_POWER : fPower;
    }
}

void CEMLoadManager::DecideRoute()
{
    // The toggle moves before it is used: after a reset the first run handles route 1, the next
    // route 0, and each route has its turn every second run.
    g_u8RouteToggle = static_cast<u8>(g_u8RouteToggle + 1);
    if (g_u8RouteToggle >= 2) {
        g_u8RouteToggle = 0;
    }
    const u16 r = g_u8RouteToggle;
    const u8 b = static_cast<u8>(m_event.GetDecisionCode(r) & 0xFFu);
    if (b > 6) {
        return;
    }
    // For a route that is on, a shed code acts at once, while 0 and 6 are only counted. The third
    // counted turn raises the reconnect request again.
    if (m_au8Switch[r] == 1) {
        if (b >= 1 && b <= 5) {
            m_au8RepeatCnt[r] = 0;
            m_u32State = EM_LOAD_SHED;
            m_au8Switch[r] = 0;
            EM_LVD_MGR_LOG(IVRA_LOG_WRN, "L>L[%d] Off", r);
            m_au8Requested[r] = b;
        } else if (++m_au8RepeatCnt[r] >= 3) {
            m_au8RepeatCnt[r] = 0;
            m_u32State = EM_LOAD_RECONNECT;
            m_au8Switch[r] = 1;
            // Code 6 can get this far but is not a value that SwitchOff or SwitchOn acts on, so
            // the previous request is kept.
            if (b <= 5) {
                m_au8Requested[r] = b;
            }
        }
    } else if (b == 0) {
        m_au8RepeatCnt[r] = 0;
        m_u32State = EM_LOAD_RECONNECT;
        m_au8Switch[r] = 1;
        EM_LVD_MGR_LOG(IVRA_LOG_WRN, "L>L[%d] On", r);
        m_au8Requested[r] = 0;
    } else if (++m_au8RepeatCnt[r] >= 3) {
        m_au8RepeatCnt[r] = 0;
        m_u32State = EM_LOAD_SHED;
        m_au8Switch[r] = 0;
        if (b <= 5) {
            m_au8Requested[r] = b;
        }
    }
}
