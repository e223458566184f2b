/*
 * Keeps one board's values in a block of cells that OnSignal fills, and gives other code access
 * through free functions that tolerate a missing module, block or index. Reads fall back to the
 * invalid marker; writes change the cell first and then go out through the signal manager given to
 * Init.
 */
#include "em_acbli_manage.h"

#include <string.h>

#include "em_batt_common.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_ACBM_SRC "../public/bpl/energymanage/em_libattery_manager/em_acbli_manage"
#define EM_ACBM_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_ACBM_SRC, __LINE__, __VA_ARGS__)

CEMAcbLiBattManage::CEMAcbLiBattManage() { EM_ACBM_LOG(IVRA_LOG_ERR, "AcbM:%p", static_cast<void *>(this)); }

CEMAcbLiBattManage::~CEMAcbLiBattManage()
{
    EmPublic_FreeCells(m_pu32Cells, EM_ACBM_SRC, __LINE__);
    m_pu32Cells = nullptr;
}

u32 CEMAcbLiBattManage::Init(CEMSignalManager *pSignals, const EmDeviceCfg *)
{
    if (pSignals == nullptr) {
        return 1;
    }
    m_pSigMgr = pSignals;
    if (EmPublic_RenewCells(this, EM_ACB_MODULE_CELLS, EM_ACBM_SRC, __LINE__) != 0) {
        EM_ACBM_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    return 0;
}

u32 CEMAcbLiBattManage::OnSignal(u16 u16Index, const void *pValue)
{
    if (pValue == nullptr || m_pu32Cells == nullptr || u16Index >= m_u16CellCount) {
        return 1;
    }
    u32 u32Raw = 0;
    memcpy(&u32Raw, pValue, 4);
    float fValue = 0.0f;
    memcpy(&fValue, pValue, 4);
    m_pu32Cells[u16Index] = u32Raw;
    EM_ACBM_LOG(IVRA_LOG_DBG, "L>[%d]:%#x f:%.02f", u16Index, u32Raw, static_cast<double>(fValue));
    return 0;
}

u32 GetCell(const CEMAcbLiBattManage *pModule, u16 u16Index)
{
    if (pModule == nullptr || pModule->m_pu32Cells == nullptr || u16Index >= pModule->m_u16CellCount) {
        return EM_ACB_INVALID;
    }
    return pModule->m_pu32Cells[u16Index];
}

// An invalid cell comes back as a NaN, for which ordered comparisons are false; ask CellValid
// first.
float GetCellF(const CEMAcbLiBattManage *pModule, u16 u16Index)
{
    u32 u32Raw = GetCell(pModule, u16Index);
    float fValue = 0.0f;
    memcpy(&fValue, &u32Raw, 4);
    return fValue;
}

bool CellValid(const CEMAcbLiBattManage *pModule, u16 u16Index) { return GetCell(pModule, u16Index) != EM_ACB_INVALID; }

// An invalid cell matches nothing, not even when the marker itself is asked for.
bool CellIs(const CEMAcbLiBattManage *pModule, u16 u16Index, u32 u32Value)
{
    u32 u32Raw = GetCell(pModule, u16Index);
    return u32Raw != EM_ACB_INVALID && u32Raw == u32Value;
}

u32 SetCell(CEMAcbLiBattManage *pModule, u16 u16Index, const void *pValue)
{
    if (pModule == nullptr || pValue == nullptr || pModule->m_pu32Cells == nullptr ||
        u16Index >= pModule->m_u16CellCount) {
        return 1;
    }
    // Stored before the request, so later steps of the same pass read the new value even if the
    // request fails.
    memcpy(&pModule->m_pu32Cells[u16Index], pValue, 4);
    if (pModule->m_pSigMgr == nullptr) {
        return 0;
    }
    return pModule->m_pSigMgr->SetDeviceSignal(pModule, u16Index, pValue);
}

// For integers only: a float passed here would be converted, 52.5 to 52; use the pointer form for
// it.
u32 SetCell(CEMAcbLiBattManage *pModule, u16 u16Index, u32 u32Value) { return SetCell(pModule, u16Index, &u32Value); }
