/*
 * The e-fuse manager: the channels' events into the state machine, manual
 * mode and the board's power.
 */
#include "em_efuse_manager.h"

#include <string.h>

#include <new>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define EM_EF_MGR_SRC "../public/bpl/energymanage/em_efuse_manager/em_efuse_manager"
#define EM_EF_MGR_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_EF_MGR_SRC, __LINE__, __VA_ARGS__)

// The first two numbers repeat EC_CTRL_MODE and EC_SYS_VOLT of the evaluator and must change
// together with them.
#define EM_EF_CTRL_MODE 115u
#define EM_EF_SYS_VOLT  116u
#define EM_EF_CURRENT   117u
#define EM_EF_MIN_POWER 0.01f

// Returns null when memory is short; otherwise the caller owns the object.
CEMDeviceInterface *EmNewEfuseManager(void) { return new (std::nothrow) CEMEfuseManager; }

CEMEfuseManager::CEMEfuseManager() { m_event.Init(nullptr, nullptr, this); }

CEMEfuseManager::~CEMEfuseManager()
{
    delete m_pFsm;
    m_pFsm = nullptr;
    EmPublic_FreeCells(m_pu32Cells, EM_EF_MGR_SRC, __LINE__);
    m_pu32Cells = nullptr;
}

u32 CEMEfuseManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        EM_EF_MGR_LOG("P NULL");
        return 1;
    }
    // The new cells and state machine are built in locals first, so a failed allocation returns 1
    // and leaves an earlier set-up working.
    u32 *pu32Cells = EmPublic_AllocCells(EM_EFUSE_CELLS, EM_EF_MGR_SRC, __LINE__);
    if (pu32Cells == nullptr) {
        EM_EF_MGR_LOG("memerr");
        return 1;
    }
    CEMEfuseFsm *pFsm = new (std::nothrow) CEMEfuseFsm(pSignals, this, pu32Cells);
    if (pFsm == nullptr) {
        EM_EF_MGR_LOG("pFsm NULL");
        EmPublic_FreeCells(pu32Cells, EM_EF_MGR_SRC, __LINE__);
        return 1;
    }
    EmPublic_FreeCells(m_pu32Cells, EM_EF_MGR_SRC, __LINE__);
    delete m_pFsm;
    m_pSignals = pSignals;
    m_stCfg = *pstCfg;
    m_pu32Cells = pu32Cells;
    m_u16CellCount = EM_EFUSE_CELLS;
    m_u32PrevAuto = 1;
    m_pFsm = pFsm;
    // The evaluator must be bound again here, as its former cells have just been freed. This also
    // gives it the new signal manager.
    m_event.Init(m_pu32Cells, pSignals, this);
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        m_pu32Cells[EfuseChannelTable[i].u8State] = EFUSE_ON;
    }
    return 0;
}

void CEMEfuseManager::Run()
{
    if (m_pu32Cells == nullptr || m_pFsm == nullptr) {
        return;
    }
    // Only the value 1 means manual. Any other value, including a mode not yet reported, runs the
    // automatic branch.
    const u32 u32Auto = (m_pu32Cells[EM_EF_CTRL_MODE] == 1) ? 0u : 1u;
    // Acts on a change in either direction, so switch-off counts gathered before the change do not
    // carry over it.
    if (u32Auto != m_u32PrevAuto) {
        m_event.ClearSwitchOffCounters();
    }
    m_u32PrevAuto = u32Auto;
    if (u32Auto == 1) {
        m_event.UpdateAuto();
        for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
            // The on event is applied before the off check, which therefore sees the state cell as
            // this step left it.
            m_pFsm->Step(m_event.CheckSwitchOn(i), i);
            m_pFsm->Step(m_event.CheckSwitchOff(i), i);
        }
    } else {
        m_event.UpdateManual();
    }
    // If either value is invalid, the last power stays. A product below 0.01, such as 53.5 V times
    // -2 A, is raised to 0.01.
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[EM_EF_SYS_VOLT]) != 0 &&
        IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[EM_EF_CURRENT]) != 0) {
        float fV;
        float fI;
        memcpy(&fV, &m_pu32Cells[EM_EF_SYS_VOLT], sizeof(float));
        memcpy(&fI, &m_pu32Cells[EM_EF_CURRENT], sizeof(float));
        float fPower = fV * fI;
        m_stPower.fPower = fPower < EM_EF_MIN_POWER ? EM_EF_MIN_POWER : fPower;
    }
}

u32 CEMEfuseManager::OnSignal(u16 u16Index, const void *pValue)
{
    // Drops a null value or an index past the last cell, yet still returns 0. Four bytes are
    // copied whatever the signal, so pValue must point to at least that many.
    if (m_pu32Cells != nullptr && pValue != nullptr && u16Index < m_u16CellCount) {
        memcpy(&m_pu32Cells[u16Index], pValue, 4);
    }
    return 0;
}

const char *CEMEfuseManager::GetName() { return "efuse"; }
u32 CEMEfuseManager::GetState() { return m_u32State; }
u16 CEMEfuseManager::GetPriority() { return m_stCfg.u16Priority; }
u32 CEMEfuseManager::SwitchOn() { return 0; }
u32 CEMEfuseManager::SwitchOff() { return 0; }
const EmPowerInfo *CEMEfuseManager::GetPowerInfo() { return &m_stPower; }
