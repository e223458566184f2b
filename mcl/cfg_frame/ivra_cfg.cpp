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
#include "ivra_log.h"
#include "ivra_modules.h"

CIvraCfgModule *CIvraCfgModule::GetInstance()
{
    static CIvraCfgModule *s_pInstance = new CIvraCfgModule;
    return s_pInstance;
}

CIvraCfgModule *IvraGetCfgInstance(void) { return CIvraCfgModule::GetInstance(); }

CIvraCfgModule::~CIvraCfgModule() { FreeAll(); }

void CIvraCfgModule::FreeAll()
{
    for (u16 i = 0; i < m_u16Types; ++i) {
        RecordList *pstList = m_astTypes[i].pstList.exchange(nullptr);
        while (pstList != nullptr) {
            RecordList *pstOlder = pstList->pstRetired;
            delete[] pstList->ppstRecords;
            delete pstList;
            pstList = pstOlder;
        }
    }
    while (m_pstOverrides != nullptr) {
        NameOverride *pstNext = m_pstOverrides->pstNext;
        delete m_pstOverrides;
        m_pstOverrides = pstNext;
    }
    delete[] m_pstModified;
    delete[] m_pstDecorated;
}

void CIvraCfgModule::ResetForTest()
{
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    FreeAll();
    for (TypeRecords &stType : m_astTypes) {
        stType.u16EquipTypeId = 0;
        stType.pstList.store(nullptr);
    }
    m_u16Types.store(0);
    for (const CfgItemTableHead *&pstHead : m_apstItems) {
        pstHead = nullptr;
    }
    m_u16Items = 0;
    m_pstTypeNames = nullptr;
    m_u16TypeNames = 0;
    m_pstDo = nullptr;
    m_u16DoInUse = 0xFFFF;
    m_pstZones = nullptr;
    m_u16Zones = 0;
    m_u8NameLanguages = 0;
    m_u16Renames = 0;
    m_pstRenames = nullptr;
    m_pstModified = nullptr;
    m_u16Mapped = 0;
    m_pstDecorated = nullptr;
    for (IvraCfgHook &pfnHook : m_apfnHooks) {
        pfnHook = nullptr;
    }
    m_pstOverrides = nullptr;
    m_pu16Numbered = nullptr;
    m_u16Numbered = 0;
    for (TypeGroups &stGroups : m_astGroups) {
        stGroups = TypeGroups{};
    }
    m_u16GroupTypes = 0;
}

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
    if (!bItems && !bAlarms) {
        return 1;
    }
    const u16 u16Type = pstGroup->stHead.u16EquipTypeId;
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    TypeRecords *pstType = const_cast<TypeRecords *>(FindType(u16Type));
    if (pstType == nullptr && m_u16Types >= kMaxTypes) {
        /* the records of a 33rd type cannot be kept; the start-up does not look at the result */
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "Cfg: record of type %#x dropped, %u types registered",
                 static_cast<unsigned>(u16Type), static_cast<unsigned>(kMaxTypes));
        return 1;
    }
    const RecordList *pstOld = ListOf(pstType);
    const u16 u16Old = (pstOld != nullptr) ? pstOld->u16Count : 0;
    for (u16 i = 0; i < u16Old; ++i) {
        if (pstOld->ppstRecords[i]->pstItems == pstGroup->pstItems &&
            pstOld->ppstRecords[i]->pstAlarms == pstGroup->pstAlarms) {
            return 1;
        }
    }
    RecordList *pstList = new (std::nothrow) RecordList{static_cast<u16>(u16Old + 1u), nullptr, nullptr};
    const CfgItemGroup **ppstRecords = new (std::nothrow) const CfgItemGroup *[u16Old + 1u];
    if (pstList == nullptr || ppstRecords == nullptr) {
        delete pstList;
        delete[] ppstRecords;
        return 1;
    }
    for (u16 i = 0; i < u16Old; ++i) {
        ppstRecords[i] = pstOld->ppstRecords[i];
    }
    ppstRecords[u16Old] = pstGroup;
    pstList->ppstRecords = ppstRecords;
    if (pstType == nullptr) {
        pstType = &m_astTypes[m_u16Types.load()];
        pstType->u16EquipTypeId = u16Type;
        pstType->pstList.store(pstList, std::memory_order_release);
        m_u16Types.fetch_add(1, std::memory_order_release);
        return 0;
    }
    pstList->pstRetired = pstType->pstList.load();
    pstType->pstList.store(pstList, std::memory_order_release);
    return 0;
}

const CIvraCfgModule::TypeRecords *CIvraCfgModule::FindType(u16 u16EquipTypeId) const
{
    const u16 u16Types = m_u16Types.load(std::memory_order_acquire);
    for (u16 i = 0; i < u16Types; ++i) {
        if (m_astTypes[i].u16EquipTypeId == u16EquipTypeId) {
            return &m_astTypes[i];
        }
    }
    return nullptr;
}

CIvraCfgModule::Located CIvraCfgModule::Locate(u16 u16EquipTypeId, u16 u16Id, bool bAlarm) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        const CfgItemGroup *pstRecord = pstList->ppstRecords[r];
        const u32 u32Count = bAlarm ? pstRecord->u32AlarmCount : pstRecord->u32ItemCount;
        const CfgItemDesc *pstItems = bAlarm ? pstRecord->pstAlarms : pstRecord->pstItems;
        for (u32 i = 0; pstItems != nullptr && i < u32Count; ++i) {
            if (pstItems[i].u16SigId == u16Id) {
                return Located{pstRecord, &pstItems[i]};
            }
        }
    }
    return Located{nullptr, nullptr};
}

const CfgItemDesc *CIvraCfgModule::FindDesc(u16 u16EquipTypeId, u16 u16Id, bool bAlarm) const
{
    return Locate(u16EquipTypeId, u16Id, bAlarm).pstItem;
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
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    return (pstList != nullptr && u16Index < pstList->u16Count) ? pstList->ppstRecords[u16Index] : nullptr;
}

u16 CIvraCfgModule::GetLanguageCount() const
{
    const RecordList *pstList = (m_u16Types.load(std::memory_order_acquire) != 0) ? ListOf(&m_astTypes[0]) : nullptr;
    return (pstList != nullptr) ? pstList->ppstRecords[0]->stHead.u16Languages : 0;
}

u16 CIvraCfgModule::GetAlarmCount(u16 u16EquipTypeId) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    u32 u32Count = 0;
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        if (pstList->ppstRecords[r]->pstAlarms != nullptr) {
            u32Count += pstList->ppstRecords[r]->u32AlarmCount;
        }
    }
    return static_cast<u16>(u32Count);
}

u16 CIvraCfgModule::GetAlarmIdList(u16 *pu16Out, u16 u16EquipTypeId) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    if (pu16Out == nullptr || pstList == nullptr) {
        return 1;
    }
    u32 u32At = 0;
    for (u16 r = 0; r < pstList->u16Count; ++r) {
        const CfgItemGroup *pstRecord = pstList->ppstRecords[r];
        for (u32 i = 0; pstRecord->pstAlarms != nullptr && i < pstRecord->u32AlarmCount && u32At < 0xFFFFu; ++i) {
            pu16Out[u32At++] = pstRecord->pstAlarms[i].u16SigId;
        }
    }
    return 0;
}

u8 CIvraCfgModule::GetAlarmDefaultLevel(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    const Located stAt = Locate(u16EquipTypeId, u16AlarmId, true);
    for (u32 i = 0; stAt.pstRecord != nullptr && stAt.pstRecord->pstAlarmDescs != nullptr &&
                    i < stAt.pstRecord->u32AlarmDescCount;
         ++i) {
        if (stAt.pstRecord->pstAlarmDescs[i].u16AlarmId == u16AlarmId) {
            return static_cast<u8>(stAt.pstRecord->pstAlarmDescs[i].u16Flags & 0x3u);
        }
    }
    return 0;
}

/* ---- look-ups of the history export ---- */

u16 CIvraCfgModule::GetAlarmReasonId(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    const Located stAt = Locate(u16EquipTypeId, u16AlarmId, true);
    for (u32 i = 0; stAt.pstRecord != nullptr && stAt.pstRecord->pstAlarmDescs != nullptr &&
                    i < stAt.pstRecord->u32AlarmDescCount;
         ++i) {
        if (stAt.pstRecord->pstAlarmDescs[i].u16AlarmId == u16AlarmId) {
            return stAt.pstRecord->pstAlarmDescs[i].u16Flags;
        }
    }
    return 0;
}

/* ---- end of the look-ups of the history export ---- */

u16 CIvraCfgModule::FindAlarmEquipType(u16 u16AlarmId) const
{
    const u16 u16Types = m_u16Types.load(std::memory_order_acquire);
    for (u16 t = 0; t < u16Types; ++t) {
        if (FindDesc(m_astTypes[t].u16EquipTypeId, u16AlarmId, true) != nullptr) {
            return m_astTypes[t].u16EquipTypeId;
        }
    }
    return 0;
}

const EquipSigDesc *CIvraCfgModule::FindSigDesc(u16 u16EquipTypeId, u16 u16SigId) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        const CfgItemGroup *pstRecord = pstList->ppstRecords[r];
        for (u32 i = 0; pstRecord->pstSigDescs != nullptr && i < pstRecord->u32SigDescCount; ++i) {
            if (pstRecord->pstSigDescs[i].u16SigId == u16SigId) {
                return &pstRecord->pstSigDescs[i];
            }
        }
    }
    return nullptr;
}

u16 CIvraCfgModule::SetExprSignalTable(const void *pTable)
{
    return (pTable == nullptr) ? 1 : IVRA_EquipMgrSetSysRelTable(pTable);
}

u16 CIvraCfgModule::SetProductHooks(const IvraCfgHook *ppfnHooks)
{
    if (ppfnHooks == nullptr) {
        return 1;
    }
    memcpy(m_apfnHooks, ppfnHooks, sizeof(m_apfnHooks));
    return 0;
}

u16 CIvraCfgModule::SetNumberedTypes(const u16 *pu16Types, u16 u16Count)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    m_pu16Numbered = pu16Types;
    m_u16Numbered = u16Count;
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

u16 CIvraCfgModule::SetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    if (pstKey == nullptr || u8Which > 1) {
        return 1;
    }
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    for (NameOverride *pstNode = m_pstOverrides; pstNode != nullptr; pstNode = pstNode->pstNext) {
        if (pstNode->u8Target == u8Target && pstNode->stKey.u16EquipTypeId == pstKey->u16EquipTypeId &&
            pstNode->stKey.u16SigId == pstKey->u16SigId &&
            (pstKey->u16Reserved == CFG_NO_EQUIP || pstNode->stKey.u16Reserved == pstKey->u16Reserved)) {
            pstNode->appszTexts[u8Which] = ppszTexts;
            return 0;
        }
    }
    NameOverride *pstNode = new (std::nothrow) NameOverride{u8Target, *pstKey, {nullptr, nullptr}, m_pstOverrides};
    if (pstNode == nullptr) {
        return 1;
    }
    pstNode->appszTexts[u8Which] = ppszTexts;
    m_pstOverrides = pstNode;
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
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    /* the look-ups ask with equipment id CFG_NO_EQUIP, which matches any node */
    for (const NameOverride *pstNode = m_pstOverrides; pstNode != nullptr; pstNode = pstNode->pstNext) {
        if (pstNode->u8Target == u8Target && pstNode->stKey.u16EquipTypeId == pstKey->u16EquipTypeId &&
            pstNode->stKey.u16SigId == pstKey->u16SigId &&
            (pstKey->u16Reserved == CFG_NO_EQUIP || pstNode->stKey.u16Reserved == pstKey->u16Reserved)) {
            return pstNode->appszTexts[u8Which];
        }
    }
    return nullptr;
}
