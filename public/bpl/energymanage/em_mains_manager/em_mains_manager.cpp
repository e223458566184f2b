/* The mains supply manager: failure and recovery of the AC mains. */
#include "em_mains_manager.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

// Tracks whether the AC mains is running, failed or stopped, from cells that OnSignal fills. Each
// Run makes one pass of the state machine: FailureTest is asked while running or stopped,
// RecoveryTest while failed. Both tests choose their evidence by the diesel function cell, and
// some of it must last for a time, counted at 2 s per run. SwitchOn and SwitchOff only set a flag,
// which the next Run acts on.
#define EM_MAINS_SRC "../public/bpl/energymanage/em_mains_manager/em_mains_manager"
#define EM_MAINS_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_MAINS_SRC, __LINE__, __VA_ARGS__)

#define EM_VT_U32 5u
// The last step allowed is from 32766 to 32768, which still fits in 16 bits; the count then stays
// there instead of wrapping to 0.
#define EM_MAINS_COUNT_MAX 32766u
#define EM_MAINS_FAIL_SECS 10u
// At 2 s per run, 10 s is five runs in a row and 60 s is thirty.
#define EM_MAINS_CONFIRM_SECS 10u
#define EM_MAINS_RECOVER_SECS 60u

/* cells */
#define EM_MC_ATS_AC 0u
#define EM_MC_DG_RUNNING 1u
#define EM_MC_RECT_FAIL 2u
#define EM_MC_DG_FUNCTION 3u
#define EM_MC_ATS_FAULT 4u
#define EM_MC_DG_STATE 5u

CEMDeviceInterface *EmNewMainsManager(void) { return new (std::nothrow) CEMMainsManager; }

/* Seconds of a condition, counted per 2 s run; 0 when it does not hold. */
static void EmMainsCount(u16 *pu16Count, bool bHolds)
{
    if (!bHolds) {
        *pu16Count = 0;
    } else if (*pu16Count <= EM_MAINS_COUNT_MAX) {
        *pu16Count = static_cast<u16>(*pu16Count + 2u);
    }
}

CEMMainsManager::~CEMMainsManager()
{
    EmPublic_FreeCells(m_pu32Cells, EM_MAINS_SRC, __LINE__);
    m_pu32Cells = nullptr;
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, EM_MAINS_SRC, __LINE__, "%#lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
}

u32 CEMMainsManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        return 1;
    }
    m_pSignals = pSignals;
    m_stCfg = *pstCfg;
    /* a fresh block; one of an earlier Init is released */
    if (EmPublic_RenewCells(this, EM_MAINS_CELLS, EM_MAINS_SRC, __LINE__) != 0) {
        EM_MAINS_LOG("memerr");
        return 1;
    }
    // Reached only with a new cell block, so the counters never carry over from the values of an
    // earlier one.
    m_u32State = 1;
    m_u32PrevState = 1;
    m_u16RecoverCnt = 0;
    m_u16ConfirmCnt = 0;
    m_u16FailCnt = 0;
    m_u32RunFlag = 1;
    m_stPower = {EM_POWER_GENERAL, 1000000.0f};
    return 0;
}

u32 CEMMainsManager::OnSignal(u16 u16Index, const void *pValue)
{
    if (m_pu32Cells != nullptr && pValue != nullptr && u16Index < m_u16CellCount) {
        memcpy(&m_pu32Cells[u16Index], pValue, 4);
    }
    return 0;
}

const char *CEMMainsManager::GetName() { return "mains"; }
u32 CEMMainsManager::GetState() { return m_u32State; }
u16 CEMMainsManager::GetPriority() { return m_stCfg.u16Priority; }

u32 CEMMainsManager::SwitchOn()
{
    m_u32RunFlag = 1;
    return 0;
}

u32 CEMMainsManager::SwitchOff()
{
    // The state does not change here: a running supply becomes stopped in the next Run, and a
    // failed one keeps the flag until it has recovered.
    m_u32RunFlag = 0;
    return 0;
}

const EmPowerInfo *CEMMainsManager::GetPowerInfo() { return &m_stPower; }

// Reads the cells unchecked, like the tests built on it; Run returns early when there are none.
bool CEMMainsManager::MainsFailFlag() const { return m_pu32Cells[EM_MC_RECT_FAIL] == 1; }

bool CEMMainsManager::DieselIdle() const
{
    u32 u32Dg = m_pu32Cells[EM_MC_DG_STATE];
    // An invalid state cell matches none of the three values, so it counts as not idle. The
    // failure flag overrides the state: 0 with the flag set is not idle either.
    return (u32Dg == 0 || u32Dg == 3 || u32Dg == 4) && !MainsFailFlag();
}

bool CEMMainsManager::NoDiesel() const
{
    // An invalid function cell is treated like 0, so the mains is then judged by the failure flag
    // alone.
    return IVRA_IsValidValue(EM_VT_U32, &m_pu32Cells[EM_MC_DG_FUNCTION]) == 0 || m_pu32Cells[EM_MC_DG_FUNCTION] == 0;
}

bool CEMMainsManager::FailureTest()
{
    if (NoDiesel()) {
        return MainsFailFlag();
    }
    if (m_pu32Cells[EM_MC_DG_FUNCTION] == 1) {
        return m_pu32Cells[EM_MC_DG_RUNNING] == 2 || MainsFailFlag();
    }
    // With the fault cell at 1 the AC cell is left out, and the diesel state and the failure flag
    // decide without a delay.
    if (m_pu32Cells[EM_MC_ATS_FAULT] == 1) {
        return !DieselIdle();
    }
    EmMainsCount(&m_u16FailCnt, m_pu32Cells[EM_MC_ATS_AC] == 2);
    // Five runs in a row with the AC cell at 2 are not enough alone; the diesel must also be out
    // of its idle states or the failure flag set.
    return m_u16FailCnt >= EM_MAINS_FAIL_SECS && !DieselIdle();
}

bool CEMMainsManager::RecoveryTest()
{
    if (NoDiesel()) {
        // An invalid flag is not 1, so here it counts as recovered, whereas the case below demands
        // an exact 0.
        return !MainsFailFlag();
    }
    if (m_pu32Cells[EM_MC_DG_FUNCTION] == 1) {
        return m_pu32Cells[EM_MC_DG_RUNNING] == 1 && m_pu32Cells[EM_MC_RECT_FAIL] == 0;
    }
    if (m_pu32Cells[EM_MC_ATS_FAULT] == 1) {
        return DieselIdle();
    }
    bool bAcPresent = m_pu32Cells[EM_MC_ATS_AC] == 1;
    EmMainsCount(&m_u16RecoverCnt, bAcPresent);
    // Long presence of AC is enough whatever the diesel state: the thirtieth run in a row brings
    // the count to 60.
    if (m_u16RecoverCnt >= EM_MAINS_RECOVER_SECS) {
        EM_MAINS_LOG("MAINS:%d / %d", static_cast<int>(m_u16RecoverCnt), static_cast<int>(m_pu32Cells[EM_MC_ATS_AC]));
        return true;
    }
    u32 u32Dg = m_pu32Cells[EM_MC_DG_STATE];
    // The shorter way back: five runs in a row with AC present and the diesel state at 0, 3 or 4
    // bring this count to 10. One run without either sets it to 0.
    EmMainsCount(&m_u16ConfirmCnt, (u32Dg == 0 || u32Dg == 3 || u32Dg == 4) && bAcPresent);
    return m_u16ConfirmCnt >= EM_MAINS_CONFIRM_SECS;
}

void CEMMainsManager::Run()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    m_u32PrevState = m_u32State;
    switch (m_u32State) {
    case EM_SUPPLY_RUNNING:
        if (m_u32RunFlag == 0) {
            m_u32State = EM_SUPPLY_STOPPED;
        }
        // Tested after the stop request, so a failure in the same run wins and the state becomes
        // failed, not stopped.
        if (FailureTest()) {
            m_u32State = EM_SUPPLY_FAILED;
        }
        break;
    case EM_SUPPLY_FAILED:
        // Recovery leads to running even if the flag is 0; the stop then takes effect in the
        // following run. Clearing both counts makes the next recovery start from zero.
        if (RecoveryTest()) {
            m_u32State = EM_SUPPLY_RUNNING;
            m_u16RecoverCnt = 0;
            m_u16ConfirmCnt = 0;
        }
        break;
    case EM_SUPPLY_STOPPED:
        if (m_u32RunFlag == 1) {
            m_u32State = EM_SUPPLY_RUNNING;
        }
        if (FailureTest()) {
            m_u32State = EM_SUPPLY_FAILED;
        }
        break;
    default:
        break;
    }
    // Moves between running and stopped are not logged, only those into or out of failed.
    if (m_u32State != m_u32PrevState && (m_u32State == EM_SUPPLY_FAILED || m_u32PrevState == EM_SUPPLY_FAILED)) {
        EM_MAINS_LOG("FSM>F:%d To:%d", static_cast<int>(m_u32PrevState), static_cast<int>(m_u32State));
    }
}
