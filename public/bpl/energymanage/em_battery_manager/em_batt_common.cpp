/* Stand-in: the shared arrangement of the battery managers. */
#include "em_batt_common.h"

#include <string.h>

#include "em_public.h"
#include "qta.h"

// Provides the state a battery manager builds on: Init takes the signal manager and configuration
// and renews the cells, OnSignal fills them, and the destructor frees them. Grants are just
// recorded.
#define EM_BATT_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_common"

u32 EmBatt_StoreCell(CEMDeviceInterface *pDevice, u16 u16Index, const void *pValue)
{
    // A value with no cell to go to is dropped and 0 is still returned, so callers cannot tell it
    // from a stored one.
    if (pDevice->m_pu32Cells != nullptr && u16Index < pDevice->m_u16CellCount) {
        memcpy(&pDevice->m_pu32Cells[u16Index], pValue, 4);
    }
    return 0;
}

CEMBattSides::CEMBattSides(u32 u32LoadState, u32 u32SupplyState)
    : m_u32LoadState(u32LoadState), m_u32SupplyState(u32SupplyState)
{
}

CEMBattSides::~CEMBattSides()
{
    EmPublic_FreeCells(m_pu32Cells, EM_BATT_SRC, __LINE__);
    m_pu32Cells = nullptr;
}

u32 CEMBattSides::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    m_pSignals = pSignals;
    // A null configuration leaves the present one, initially zeros, in place.
    if (pstCfg != nullptr) {
        m_stCfg = *pstCfg;
    }
    return EmPublic_RenewCells(this, CellsAtInit(), EM_BATT_SRC, __LINE__);
}

u32 CEMBattSides::OnSignal(u16 u16Index, const void *pValue) { return EmBatt_StoreCell(this, u16Index, pValue); }

void CEMBattSides::SetSupplyGrant(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    m_fSupplyGranted = fGranted;
}

void CEMBattSides::SetLoadGrant(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    m_fLoadGranted = fGranted;
}
