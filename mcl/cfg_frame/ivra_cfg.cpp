/*
 * Configuration-item registry: it keeps the tables the product hands it and
 * answers the lookups of the time zones and relay rows. The item lookups of
 * the LCD are not part of the unit yet.
 */
#include "ivra_cfg.h"

#include <cstring>
#include <new>

#include "ivra_equip_mgr.h"

CIvraCfgModule *CIvraCfgModule::GetInstance()
{
    static CIvraCfgModule *s_pInstance = new CIvraCfgModule;
    return s_pInstance;
}

CIvraCfgModule *IvraGetCfgInstance(void) { return CIvraCfgModule::GetInstance(); }

u16 CIvraCfgModule::RegisterItem(const CfgItemTableHead *pstTable)
{
    if (pstTable == nullptr || m_u16Items >= kMaxItems) {
        return 1;
    }
    m_apstItems[m_u16Items++] = pstTable;
    return 0;
}

u16 CIvraCfgModule::SetSysRelTable(const void *pTable)
{
    return (pTable == nullptr) ? 1 : IVRA_EquipMgrSetSysRelTable(pTable);
}

u16 CIvraCfgModule::SetTimeZoneTable(const TimeZoneItem *pstTable, u16 u16Rows)
{
    m_pstZones = pstTable;
    m_u16Zones = (pstTable != nullptr) ? u16Rows : 0;
    return 0;
}

u8 CIvraCfgModule::GetTimeZoneCode(u16 u16ZoneId) const
{
    for (u16 i = 0; i < m_u16Zones; ++i) {
        if (m_pstZones[i].u16ZoneId == u16ZoneId) {
            return m_pstZones[i].u8OffsetCode;
        }
    }
    return 255;
}

const TzDstInfo *CIvraCfgModule::GetTimeZoneDst(u16 u16ZoneId) const
{
    for (u16 i = 0; i < m_u16Zones; ++i) {
        if (m_pstZones[i].u16ZoneId == u16ZoneId) {
            return m_pstZones[i].pstDst;
        }
    }
    return nullptr;
}

u16 CIvraCfgModule::SetResourceTable(const CfgResourceTable *pstTable)
{
    if (pstTable == nullptr) {
        return 1;
    }
    m_pstResources = pstTable;
    return 0;
}

u16 CIvraCfgModule::GetResourceCount() const
{
    return (m_pstResources != nullptr) ? static_cast<u16>(m_pstResources->u32Rows) : 0;
}

u16 CIvraCfgModule::GetResourceByRow(u16 u16Row) const
{
    if (m_pstResources == nullptr || u16Row >= GetResourceCount()) {
        return 0;
    }
    return m_pstResources->pstRows[u16Row].u16ResourceIndex;
}

u16 CIvraCfgModule::LoadModifiedNames(const void *pNames, u16 u16Count, u8 u8Languages)
{
    (void)pNames;
    (void)u16Count;
    (void)u8Languages;
    return 0;
}

u16 CIvraCfgModule::SetProductHooks(const IvraCfgHook *ppfnHooks)
{
    if (ppfnHooks == nullptr) {
        return 1;
    }
    memcpy(m_apfnHooks, ppfnHooks, sizeof(m_apfnHooks));
    return 0;
}

u16 CIvraCfgModule::SetTypeList(const u16 *pu16Types, u16 u16Count)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    m_pu16Types = pu16Types;
    m_u16Types = u16Count;
    return 0;
}

const CfgSigGroup *const *CIvraCfgModule::GetGroup(u16 u16EquipTypeId, u16 *pu16Count) const
{
    for (u16 i = 0; i < m_u16GroupTypes; ++i) {
        if (m_astGroups[i].u16EquipTypeId == u16EquipTypeId) {
            if (pu16Count != nullptr) {
                *pu16Count = m_astGroups[i].u16Count;
            }
            return m_astGroups[i].ppstGroups;
        }
    }
    return nullptr;
}

u8 CIvraCfgModule::GetDataType(u16 u16EquipTypeId, u16 u16SigId) const
{
    u16 u16Count = 0;
    const CfgSigGroup *const *ppstGroups = GetGroup(u16EquipTypeId, &u16Count);
    for (u16 g = 0; ppstGroups != nullptr && g < u16Count; ++g) {
        const CfgSigGroup *pstGroup = ppstGroups[g];
        for (u16 i = 0; pstGroup != nullptr && i < pstGroup->u16SampleNum; ++i) {
            if (pstGroup->pstSamples[i].u16SigId == u16SigId) {
                return pstGroup->pstSamples[i].u8DataType;
            }
        }
        for (u16 i = 0; pstGroup != nullptr && i < pstGroup->u16SetNum; ++i) {
            if (pstGroup->pstSets[i].u16SigId == u16SigId) {
                return pstGroup->pstSets[i].u8DataType;
            }
        }
    }
    return 0;
}

u16 CIvraCfgModule::RegisterGroups(u16 u16EquipTypeId, const CfgSigGroup *const *ppstGroups, u16 u16Count)
{
    if (ppstGroups == nullptr || m_u16GroupTypes >= kMaxGroupTypes || GetGroup(u16EquipTypeId, nullptr) != nullptr) {
        return 1;
    }
    m_astGroups[m_u16GroupTypes++] = {u16EquipTypeId, u16Count, ppstGroups};
    return 0;
}

namespace {

class CPortResCfg : public CIvraPortResCfgBase {
public:
    u16 Init(const void *pSerialPortTable) override
    {
        m_pTable = pSerialPortTable;
        return 0;
    }

private:
    const void *m_pTable = nullptr;
};

}  // namespace

CIvraPortResCfgBase *IvraGetPortResCfgInstance(void)
{
    static CPortResCfg *s_pInstance = new CPortResCfg;
    return s_pInstance;
}
