/* Stand-in: construction of the lithium managers and the ACB module list. */
#include "em_libattery_manager.h"

#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_LI_LOG(...) IVRA_LOG(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, __VA_ARGS__)

CEMLiBattEvent::CEMLiBattEvent() { EM_LI_LOG("LiE:%p", static_cast<void *>(this)); }

CEMLiBattGroupManager::CEMLiBattGroupManager() : CEMBattSides(2, 2) { EM_LI_LOG("LiM:%p", static_cast<void *>(this)); }

CEMAcbLiAux::~CEMAcbLiAux()
{
    for (void *&pPtr : m_apPtr) {
        pPtr = nullptr;
    }
}

CEMAcbLiBattGroupManage::CEMAcbLiBattGroupManage() : CEMBattSides(2, 2)
{
    EM_LI_LOG("AcbLgM:%p", static_cast<void *>(this));
}

CEMAcbLiBattGroupManage::~CEMAcbLiBattGroupManage()
{
    EmPublic_FreeArray(m_ppModules);
    m_ppModules = nullptr;
}

u32 CEMAcbLiBattGroupManage::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (CEMBattSides::Init(pSignals, pstCfg) != 0) {
        return 1;
    }
    if (m_ppModules == nullptr) {
        if (EmPublic_AllocPtrArray(EM_ACB_MODULE_ROOM, &m_ppModules) != 0) {
            return 1;
        }
        m_u16ModuleCap = EM_ACB_MODULE_ROOM;
        m_u16ModuleCount = 0;
    }
    return 0;
}

u16 CEMAcbLiBattGroupManage::RegisterModule(CEMAcbLiBattManage *pModule)
{
    EM_LI_LOG("RegAcbLiBatt %p", static_cast<void *>(pModule));
    return EmPublic_AddPtr(pModule, &m_u16ModuleCap, &m_u16ModuleCount, &m_ppModules);
}

u16 CEMAcbLiBattGroupManage::UnregisterModule(CEMAcbLiBattManage *pModule)
{
    EM_LI_LOG("UnRegAcbLi %p %d", static_cast<void *>(pModule), m_u16ModuleCount);
    if (m_ppModules == nullptr) {
        return 1;
    }
    return EmPublic_RemovePtr(pModule, &m_u16ModuleCount, m_ppModules);
}

CEMAcbLiBattManage::CEMAcbLiBattManage() { EM_LI_LOG("AcbM:%p", static_cast<void *>(this)); }

CEMAcbLiBattManage::~CEMAcbLiBattManage()
{
    EmBatt_FreeCells(m_pu32Cells);
    m_pu32Cells = nullptr;
}

u32 CEMAcbLiBattManage::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    m_pSignals = pSignals;
    if (pstCfg != nullptr) {
        m_stCfg = *pstCfg;
    }
    u32 *pu32Cells = EmBatt_AllocCells(EM_ACB_MODULE_CELLS);
    if (pu32Cells == nullptr) {
        return 1;
    }
    EmBatt_FreeCells(m_pu32Cells);
    m_pu32Cells = pu32Cells;
    m_u16CellCount = EM_ACB_MODULE_CELLS;
    return 0;
}

u32 CEMAcbLiBattManage::OnSignal(u16 u16Index, const void *pValue) { return EmBatt_StoreCell(this, u16Index, pValue); }
