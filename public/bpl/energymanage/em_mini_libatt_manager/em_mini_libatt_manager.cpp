/* The mini lithium-battery manager: Init, the value block, Run and its two controls. */
#include "em_mini_libatt_manager.h"

#include <string.h>

#include <new>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define MLI_MGR_SRC "../public/bpl/energymanage/em_mini_libatt_manager/em_mini_libatt_manage"
#define MLI_MGR_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), MLI_MGR_SRC, __LINE__, __VA_ARGS__)

namespace {

// Must equal the value the state machine sends when it connects; LoadRequest and both switch
// methods depend on it.
constexpr u32 kCauseConnected = 6;
constexpr float kVoltUnread = 53.5f;
constexpr float kVoltNoInputs = 54.0f;
constexpr float kVoltHigh = 59.0f;
constexpr float kVoltLow = 41.0f;
constexpr float kLimitOpen = 121.0f;
constexpr float kLimitLow = 1.0f;

/* one counter for every instance: only one manager of this kind exists */
u8 g_u8RunCalls = 0;

}  // namespace

// The counter outlives the managers. After an odd number of calls a new one would act on the first
// call of each pair instead of the second.
void CEMMiniLiBattManager::ResetRunCounter() { g_u8RunCalls = 0; }

CEMMiniLiBattManager::CEMMiniLiBattManager()
{
    MLI_MGR_LOG(IVRA_LOG_ERR, "LiM:%p", static_cast<void *>(this));
    m_u16CellCount = MLI_CELLS;
}

CEMMiniLiBattManager::~CEMMiniLiBattManager()
{
    EmPublic_FreeCells(m_pu32Cells, MLI_MGR_SRC, __LINE__);
    m_pu32Cells = nullptr;
    delete m_pFsm;
    m_pFsm = nullptr;
}

// A null configuration keeps the earlier one, and without a signal manager Run still works but
// sends nothing. Calling it again renews the cells and the state machine.
u32 CEMMiniLiBattManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    m_pSignalManager = pSignals;
    if (pstCfg != nullptr) {
        m_stDevPara = *pstCfg;
    }
    if (EmPublic_RenewCells(this, MLI_CELLS, MLI_MGR_SRC, __LINE__) != 0) {
        MLI_MGR_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    m_u32LoadState = 2;
    // The old machine points into the block just replaced, so it has to go and a new one be built
    // on the new cells.
    delete m_pFsm;
    m_pFsm = new (std::nothrow) CEMMiniLiBattFsmEvent(this, m_pu32Cells, m_pSignalManager);
    if (m_pFsm == nullptr) {
        return 1;
    }
    // Without this the machine would stay in state 0, where no row of its table applies.
    m_pFsm->Start();
    MLI_MGR_LOG(IVRA_LOG_ERR, "init ok");
    return 0;
}

u32 CEMMiniLiBattManager::OnSignal(u16 u16Index, const void *pValue)
{
    if (pValue == nullptr || m_pu32Cells == nullptr || u16Index >= m_u16CellCount) {
        return 1;
    }
    // Copies four bytes whatever the type, so pValue must point to at least that many. The log
    // shows the same bits as a number and as a float, since the cells hold both kinds.
    memcpy(&m_pu32Cells[u16Index], pValue, 4);
    float fValue = 0.0f;
    memcpy(&fValue, pValue, 4);
    MLI_MGR_LOG(IVRA_LOG_DBG, "mLi>[%d]:%#x f:%.02f", static_cast<int>(u16Index),
                static_cast<unsigned>(m_pu32Cells[u16Index]), static_cast<double>(fValue));
    return 0;
}

bool CEMMiniLiBattManager::F32(u16 u16Slot, float *pfOut) const
{
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[u16Slot]) == 0) {
        return false;
    }
    memcpy(pfOut, &m_pu32Cells[u16Slot], 4);
    return true;
}

void CEMMiniLiBattManager::Run()
{
    /* the scheduler calls twice per tick (supply, then load): act on every second call */
    ++g_u8RunCalls;
    // The count wraps from 255 to 0, which keeps odd and even in turn. Calls made before the cells
    // exist are counted too.
    if ((g_u8RunCalls & 1u) != 0 || m_pu32Cells == nullptr) {
        return;
    }
    if (m_pFsm != nullptr) {
        m_pFsm->Step();
    }
    // Works on the cells as last reported; what the machine has just requested shows here only
    // once it has come back.
    LoadRequest();
    VoltageControl();
    CurrentLimitControl();
}

void CEMMiniLiBattManager::LoadRequest()
{
    const u32 u32Cause = m_pu32Cells[MLI_BLVD_CAUSE];
    // Leaves the load state alone for a cause above 6, which includes a cell of 0xFFFFFFFF.
    if (u32Cause > kCauseConnected) {
        return;
    }
    // Either sign is enough to shed: the disconnected status, or a cause from 0 to 5. Reconnecting
    // needs both to agree.
    if (m_pu32Cells[MLI_DISCONNECTED] == 1 || u32Cause != kCauseConnected) {
        m_u32LoadState = EM_LOAD_SHED;
    } else {
        m_u32LoadState = EM_LOAD_RECONNECT;
    }
}

void CEMMiniLiBattManager::VoltageControl()
{
    float fV = kVoltUnread;
    if (!F32(MLI_RECT_VOLT, &fV)) {
        fV = kVoltUnread;
    }
    // Any mode but 1 is treated as automatic here, an unread one too, while the state machine asks
    // for exactly 0. In manual mode the present setting is only limited and sent back.
    if (m_pu32Cells[MLI_CTRL_MODE] != 1) {
        float fTarget = 0.0f;
        float fMeasured = 0.0f;
        if (F32(MLI_CHARGE_VOLT, &fTarget) && F32(MLI_BUS_VOLT, &fMeasured)) {
            (void)EmPublic_StepToTarget(&fV, fTarget, fMeasured);
        } else {
            // Without a target or a measured voltage there is nothing to step towards, so a fixed
            // 54 V is sent.
            fV = kVoltNoInputs;
        }
    }
    // Holds in both modes, so a manual setting of 62 V goes out as 59 V.
    EmPublic_LimitFloat(&fV, kVoltHigh, kVoltLow);
    if (m_pSignalManager != nullptr) {
        (void)m_pSignalManager->SetDeviceSignal(this, MLI_RECT_VOLT, &fV);
    }
    MLI_MGR_LOG(IVRA_LOG_DBG, "Ctrl %fV", static_cast<double>(fV));
}

void CEMMiniLiBattManager::CurrentLimitControl()
{
    float fK = kLimitOpen;
    // Only a readable manual setting replaces the open limit; automatic mode sends 121 each time.
    if (m_pu32Cells[MLI_CTRL_MODE] == 1 && !F32(MLI_RECT_CUR_LIMIT, &fK)) {
        fK = kLimitOpen;
    }
    // A manual 0 becomes 1 and a manual 150 becomes 121.
    EmPublic_LimitFloat(&fK, kLimitOpen, kLimitLow);
    if (m_pSignalManager != nullptr) {
        (void)m_pSignalManager->SetDeviceSignal(this, MLI_RECT_CUR_LIMIT, &fK);
    }
    MLI_MGR_LOG(IVRA_LOG_DBG, "Ctrl %fC", static_cast<double>(fK));
}

u32 CEMMiniLiBattManager::LoadSwitchOn()
{
    // Refused until the machine reports the battery as connected, so the scheduler cannot override
    // a disconnect.
    if (m_pu32Cells == nullptr || m_pu32Cells[MLI_BLVD_CAUSE] != kCauseConnected) {
        return 1;
    }
    m_u32LoadState = 1;
    return 0;
}

u32 CEMMiniLiBattManager::LoadSwitchOff()
{
    // The reverse of LoadSwitchOn: refused while the cause says connected. Without cells it is
    // accepted, whereas switching on is not.
    if (m_pu32Cells != nullptr && m_pu32Cells[MLI_BLVD_CAUSE] == kCauseConnected) {
        return 1;
    }
    m_u32LoadState = 0;
    return 0;
}

// Grants have no effect, here or in SetLoadGrant: voltage and current limit come from the cells
// alone.
void CEMMiniLiBattManager::SetSupplyGrant(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    (void)fGranted;
}

void CEMMiniLiBattManager::SetLoadGrant(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    (void)fGranted;
}
