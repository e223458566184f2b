/*
 * Configuration-item registry: it keeps the tables the product hands it and
 * answers the look-ups of the items (names, units, formats, limits,
 * enumerations), the time zones and relay rows, and keeps the name overrides
 * of the system type.
 */
#include "ivra_cfg.h"

#include <cstdio>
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

u16 CIvraCfgModule::RegisterItem(const CfgItemGroup *pstGroup)
{
    const bool bItems = pstGroup != nullptr && pstGroup->pstItems != nullptr && pstGroup->u32ItemCount != 0;
    const bool bAlarms = pstGroup != nullptr && pstGroup->pstAlarms != nullptr && pstGroup->u32AlarmCount != 0;
    if ((!bItems && !bAlarms) || m_u16Groups >= kMaxGroups) {
        return 1;
    }
    m_apstGroups[m_u16Groups++] = pstGroup;
    return 0;
}

const CfgItemDesc *CIvraCfgModule::FindDesc(u16 u16EquipTypeId, u16 u16Id, bool bAlarm) const
{
    for (u16 g = m_u16Groups; g > 0; --g) {
        const CfgItemGroup *pstGroup = m_apstGroups[g - 1];
        if (pstGroup->stHead.u16EquipTypeId != u16EquipTypeId) {
            continue;
        }
        const u32 u32Count = bAlarm ? pstGroup->u32AlarmCount : pstGroup->u32ItemCount;
        const CfgItemDesc *pstItems = bAlarm ? pstGroup->pstAlarms : pstGroup->pstItems;
        for (u32 i = 0; pstItems != nullptr && i < u32Count; ++i) {
            if (pstItems[i].u16SigId == u16Id) {
                return &pstItems[i];
            }
        }
    }
    return nullptr;
}

const CfgItemDesc *CIvraCfgModule::FindItem(u16 u16EquipTypeId, u16 u16SigId) const
{
    return FindDesc(u16EquipTypeId, u16SigId, false);
}

const CfgItemDesc *CIvraCfgModule::FindAlarmItem(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    return FindDesc(u16EquipTypeId, u16AlarmId, true);
}

const CfgItemGroup *CIvraCfgModule::GetItemGroup(u16 u16EquipTypeId, u16 u16Index) const
{
    u16 u16Seen = 0;
    for (u16 g = 0; g < m_u16Groups; ++g) {
        if (m_apstGroups[g]->stHead.u16EquipTypeId != u16EquipTypeId) {
            continue;
        }
        if (u16Seen++ == u16Index) {
            return m_apstGroups[g];
        }
    }
    return nullptr;
}

const EquipSigDesc *CIvraCfgModule::FindSigDesc(u16 u16EquipTypeId, u16 u16SigId) const
{
    for (u16 g = m_u16Groups; g > 0; --g) {
        const CfgItemGroup *pstGroup = m_apstGroups[g - 1];
        if (pstGroup->stHead.u16EquipTypeId != u16EquipTypeId || pstGroup->pstSigDescs == nullptr) {
            continue;
        }
        for (u32 i = 0; i < pstGroup->u32SigDescCount; ++i) {
            if (pstGroup->pstSigDescs[i].u16SigId == u16SigId) {
                return &pstGroup->pstSigDescs[i];
            }
        }
    }
    return nullptr;
}

const char *CIvraCfgModule::GetRelayName(u16 u16Code, u8 u8Language) const
{
    if (m_pstResources == nullptr || u8Language >= CFG_LANGUAGES) {
        return nullptr;
    }
    const u32 u32Rows = m_pstResources->u32Rows;
    for (u32 i = 1; i < u32Rows && i < kMaxRelayNames; ++i) {
        if (m_pstResources->pstRows[i].u16NumberCode == u16Code) {
            char *pszName = m_aszRelayNames[i];
            if (pszName[0] == 0) {
                (void)snprintf(pszName, sizeof(m_aszRelayNames[i]), "ALM%u", static_cast<unsigned>(i));
            }
            return pszName;
        }
    }
    return nullptr;
}

u16 CIvraCfgModule::SetRelayCount(u16 u16Count)
{
    if (m_pstResources == nullptr || m_pstResources->u32Rows < static_cast<u32>(u16Count) + 1u) {
        return 1;
    }
    m_u16RelayCount = u16Count;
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

s32 CIvraCfgModule::GetResourceRow(u16 u16Resource) const
{
    const u16 u16Rows = GetResourceCount();
    for (u16 i = 0; m_pstResources != nullptr && i < u16Rows; ++i) {
        if (m_pstResources->pstRows[i].u16ResourceIndex == u16Resource) {
            return i;
        }
    }
    return -1;
}

u16 CIvraCfgModule::GetResourceOfSig(const CfgSigRef *pstRef) const
{
    const u16 u16Rows = GetResourceCount();
    for (u16 i = 0; m_pstResources != nullptr && pstRef != nullptr && i < u16Rows; ++i) {
        const CfgResourceRow &stRow = m_pstResources->pstRows[i];
        if (stRow.u16EquipTypeId == pstRef->u16EquipTypeId && stRow.u16EquipId == pstRef->u16EquipId &&
            stRow.u16SigId == pstRef->u16SigId) {
            return stRow.u16ResourceIndex;
        }
    }
    return 0;
}

u16 CIvraCfgModule::GetSigOfResource(CfgSigRef *pstRef, u16 u16Resource) const
{
    const u16 u16Rows = GetResourceCount();
    for (u16 i = 0; m_pstResources != nullptr && pstRef != nullptr && i < u16Rows; ++i) {
        const CfgResourceRow &stRow = m_pstResources->pstRows[i];
        if (stRow.u16ResourceIndex == u16Resource) {
            *pstRef = CfgSigRef{stRow.u16EquipTypeId, stRow.u16EquipId, stRow.u16SigId};
            return 0;
        }
    }
    return 1;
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

namespace {

const EquipSigDesc *DeclaredSigDesc(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return nullptr;
    }
    CIvraEquipmentBase *pEquip = nullptr;
    if (u16EquipId != 0) {
        pEquip = pManager->FindEquip(u16EquipId);
    } else if (pManager->GetEquipByTypeIndex(u16EquipTypeId, 1, &pEquip) != 0) {
        pEquip = nullptr;
    }
    const EquipSigDesc *pstDesc = nullptr;
    if (pEquip != nullptr && pEquip->GetSigDesc(u16SigId, &pstDesc) == 0) {
        return pstDesc;
    }
    return nullptr;
}

u8 DeclaredDataType(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId)
{
    const EquipSigDesc *pstDesc = DeclaredSigDesc(u16EquipTypeId, u16EquipId, u16SigId);
    return (pstDesc != nullptr) ? pstDesc->u8DataType : 0;
}

}  // namespace

u8 CfgSigDataType(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    const u8 u8Type = (pCfg != nullptr) ? pCfg->ListedDataType(u16EquipTypeId, u16SigId) : 0;
    return (u8Type != 0) ? u8Type : DeclaredDataType(u16EquipTypeId, u16EquipId, u16SigId);
}

const EquipSigDesc *CIvraCfgModule::SigDescOf(u16 u16EquipTypeId, u16 u16SigId) const
{
    const EquipSigDesc *pstDesc = FindSigDesc(u16EquipTypeId, u16SigId);
    return (pstDesc != nullptr) ? pstDesc : DeclaredSigDesc(u16EquipTypeId, 0, u16SigId);
}

u8 CIvraCfgModule::GetDataType(u16 u16EquipTypeId, u16 u16SigId) const
{
    const u8 u8Type = ListedDataType(u16EquipTypeId, u16SigId);
    return (u8Type != 0) ? u8Type : DeclaredDataType(u16EquipTypeId, 0, u16SigId);
}

u8 CIvraCfgModule::GetDecimals(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    return (pstItem != nullptr && pstItem->u8Decimals <= 3) ? pstItem->u8Decimals : 0;
}

u16 CIvraCfgModule::GetRelayItem(u16 *pu16TypeId, u16 *pu16EquipId, u16 *pu16SigId, u16 u16RelayId) const
{
    const s32 s32Row = GetResourceRow(u16RelayId);
    if (s32Row < 0 || pu16TypeId == nullptr || pu16EquipId == nullptr || pu16SigId == nullptr) {
        return 1;
    }
    const CfgResourceRow &stRow = m_pstResources->pstRows[s32Row];
    *pu16TypeId = stRow.u16EquipTypeId;
    *pu16EquipId = stRow.u16EquipId;
    *pu16SigId = stRow.u16SigId;
    return 0;
}

u8 CIvraCfgModule::ListedDataType(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    if (pstItem != nullptr && pstItem->u8DataType != 0) {
        return pstItem->u8DataType;
    }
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
    const EquipSigDesc *pstDesc = FindSigDesc(u16EquipTypeId, u16SigId);
    return (pstDesc != nullptr) ? pstDesc->u8DataType : 0;
}

u16 CIvraCfgModule::RegisterGroups(u16 u16EquipTypeId, const CfgSigGroup *const *ppstGroups, u16 u16Count)
{
    if (ppstGroups == nullptr || m_u16GroupTypes >= kMaxGroupTypes || GetGroup(u16EquipTypeId, nullptr) != nullptr) {
        return 1;
    }
    m_astGroups[m_u16GroupTypes++] = {u16EquipTypeId, u16Count, ppstGroups};
    return 0;
}

/* ---- name overrides ---- */

namespace {
bool SameKey(const CfgNameKey &a, const CfgNameKey &b)
{
    return a.u16EquipTypeId == b.u16EquipTypeId && a.u16Reserved == b.u16Reserved && a.u16SigId == b.u16SigId;
}
}  // namespace

u16 CIvraCfgModule::SetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    if (pstKey == nullptr || u8Which > 1) {
        return 1;
    }
    NameOverride *pstEntry = nullptr;
    for (u16 i = 0; i < m_u16Names && pstEntry == nullptr; ++i) {
        if (m_astNames[i].u8Target == u8Target && SameKey(m_astNames[i].stKey, *pstKey)) {
            pstEntry = &m_astNames[i];
        }
    }
    if (pstEntry == nullptr) {
        if (m_u16Names >= kMaxNameOverrides) {
            return 1;
        }
        pstEntry = &m_astNames[m_u16Names++];
        pstEntry->u8Target = u8Target;
        pstEntry->stKey = *pstKey;
    }
    pstEntry->appszTexts[u8Which] = ppszTexts;
    return 0;
}

u16 CIvraCfgModule::SetSigNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    return SetNameOverride(CFG_NAME_TARGET_SIGNAL, pstKey, u8Which, ppszTexts);
}

u16 CIvraCfgModule::SetAlarmNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    return SetNameOverride(CFG_NAME_TARGET_ALARM, pstKey, u8Which, ppszTexts);
}

const char *const *CIvraCfgModule::GetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which) const
{
    if (pstKey == nullptr || u8Which > 1) {
        return nullptr;
    }
    for (u16 i = 0; i < m_u16Names; ++i) {
        if (m_astNames[i].u8Target == u8Target && SameKey(m_astNames[i].stKey, *pstKey)) {
            return m_astNames[i].appszTexts[u8Which];
        }
    }
    return nullptr;
}
