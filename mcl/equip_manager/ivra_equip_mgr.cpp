/*
 * Equipment manager singleton: it keeps the registered factories, the
 * default-value provider and the dispatch flag of the shared MCL task. Its
 * instances, periodic step and messages are not part of the unit yet.
 */
#include "ivra_equip_mgr.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
const void *g_pSysRelTable = nullptr;
}  // namespace

u16 CIvraEquipManager::Init() { return CMclManager::GetInstance()->CreateTask(); }

u16 CIvraEquipManager::RegisterFactory(CIvraEquipFactoryBase *pFactory)
{
    if (pFactory == nullptr || m_u16Factories >= IVRA_EQUIP_MAX_FACTORIES) {
        return 1;
    }
    m_apFactories[m_u16Factories++] = pFactory;
    return 0;
}

u16 CIvraEquipManager::SetDefaultValueIf(CIvraDefaultValueIf *pProvider)
{
    if (pProvider == nullptr) {
        return 1;
    }
    m_pDefaults = pProvider;
    return 0;
}

CIvraEquipFactoryBase *CIvraEquipManager::GetFactory(u16 u16Index) const
{
    return (u16Index < m_u16Factories) ? m_apFactories[u16Index] : nullptr;
}

CIvraEquipManager *GetEquipManager(void)
{
    static CIvraEquipManager *s_pManager = new CIvraEquipManager;
    return s_pManager;
}

u16 EquipConfigInit(void) { return 0; }
u16 EquipImportConfigInit(void) { return 0; }
u16 EquipFileProcessInit(void) { return 0; }
u16 PluginRegEquipChangeInit(void) { return 0; }
u16 PluginRegTypeEquipSigInit(void) { return 0; }
u16 EquipSampleDelayInit(void) { return 0; }
u16 PluginRegEquipSigInit(void) { return 0; }
u16 PluginRegEquipShieldInit(void) { return 0; }
u16 PluginRegEquipChangeInfoInit(void) { return 0; }

u16 IVRA_EquipMgrSetSysRelTable(const void *pTable)
{
    if (pTable == nullptr) {
        return 1;
    }
    g_pSysRelTable = pTable;
    return 0;
}

u16 CIoResourceManager::RegisterResources(u16 u16KindCount, const IoResourceKind *pstKinds)
{
    if (pstKinds == nullptr || u16KindCount == 0 || m_u16Kinds + u16KindCount > 4) {
        return 1;
    }
    for (u16 i = 0; i < u16KindCount; ++i) {
        if (pstKinds[i].u16Count > 32 || (pstKinds[i].u16Count > 0 && pstKinds[i].pu16Index == nullptr)) {
            return 1;
        }
    }
    for (u16 i = 0; i < u16KindCount; ++i) {
        u16 u16Slot = m_u16Kinds++;
        memcpy(m_au16Index[u16Slot], pstKinds[i].pu16Index, pstKinds[i].u16Count * sizeof(u16));
        m_astKinds[u16Slot] = {pstKinds[i].u16Kind, pstKinds[i].u16Count, m_au16Index[u16Slot]};
    }
    return 0;
}

u16 CIoResourceManager::GetResourceCount(u16 u16Kind) const
{
    for (u16 i = 0; i < m_u16Kinds; ++i) {
        if (m_astKinds[i].u16Kind == u16Kind) {
            return m_astKinds[i].u16Count;
        }
    }
    return 0;
}

u16 IoResourceManagerInit(void) { return (GetIoResource() != nullptr) ? 0 : 1; }

CIoResourceManager *GetIoResource(void)
{
    static CIoResourceManager *s_pManager = new CIoResourceManager;
    return s_pManager;
}
