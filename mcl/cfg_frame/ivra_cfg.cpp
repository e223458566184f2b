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
