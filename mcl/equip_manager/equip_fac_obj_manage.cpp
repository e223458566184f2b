/*
 * Factory and instance tables, equipment ids and ranges, relations, lookups
 * and the ten-phase periodic step.
 */
#include "equip_fac_obj_manage.h"

#include <cstring>

#include "equip_mem.h"
#include "equip_report_process.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

/* The periodic step's process-wide state. */
u16 g_u16FirstRunDone = 0;
u16 g_u16Phase = 0;

constexpr u32 kSlowRunMs = 19;
constexpr u32 kIdSlots = EQM_ID_SLOTS;
static_assert(kIdSlots == 256 && EQM_MAX_EQUIPS < 255, "the hash takes 8 bits; a slot holds a position + 1 in a byte");

u32 IdSlotOf(u16 u16EquipId) { return (static_cast<u32>(u16EquipId) * 2654435769u) >> 24; }

}  // namespace

u16 CEquipManagerFacAndObjManage::Init(CEquipInfoRecord *pInfoList, EquipReportHook pfnReport, EquipDropHook pfnDrop)
{
    m_pInfoList = pInfoList;
    m_pfnReport = pfnReport;
    m_pfnDrop = pfnDrop;
    /* the instances that were in the table may be gone: their data blocks are not
     * touched, and a change they tell is taken only from an instance in the table */
    m_u16EquipCount = 0;
    m_u16BusyCount = 0;
    memset(m_au16Ids, 0, sizeof(m_au16Ids));
    memset(m_au16Types, 0, sizeof(m_au16Types));
    memset(m_au8Busy, 0, sizeof(m_au8Busy));
    memset(m_au8IdSlots, 0, sizeof(m_au8IdSlots));
    m_u16FactoryCount = 0;
    m_u16LastId = EQM_FIRST_LAST_ID;
    memset(m_apEquips, 0, sizeof(m_apEquips));
    memset(m_apFactories, 0, sizeof(m_apFactories));
    memset(m_astRelations, 0, sizeof(m_astRelations));
    return 0;
}

u16 CEquipManagerFacAndObjManage::Report(u16 u16Slot, const void *pRecord) const
{
    return (m_pfnReport != nullptr) ? m_pfnReport(u16Slot, pRecord) : EQM_ERR_NO_REPORT_HOOK;
}

u16 CEquipManagerFacAndObjManage::Drop(u16 u16Slot, u32 u32Arg, const void *pRecord) const
{
    return (m_pfnDrop != nullptr) ? m_pfnDrop(u16Slot, u32Arg, pRecord) : EQM_ERR_NO_REPORT_HOOK;
}

/* ---- factories ---- */

u16 CEquipManagerFacAndObjManage::FactoryTypes(CIvraEquipFactoryBase *pFactory, u16 *pu16Count, u16 **ppu16Types)
{
    *ppu16Types = nullptr;
    *pu16Count = 0;
    u16 u16Count = 0;
    if (pFactory->GetTypeNum(&u16Count) != 0) {
        return EQM_ERR_FACTORY_TYPES;
    }
    if (u16Count == 0) {
        return 0;
    }
    u16 *pu16Types = static_cast<u16 *>(EQM_ALLOC(static_cast<u32>(u16Count) * sizeof(u16)));
    if (pu16Types == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    memset(pu16Types, 0, u16Count * sizeof(u16));
    if (pFactory->GetTypeList(pu16Types) != 0) {
        EQM_FREE(pu16Types);
        return EQM_ERR_FACTORY_TYPES;
    }
    *ppu16Types = pu16Types;
    *pu16Count = u16Count;
    return 0;
}

u16 CEquipManagerFacAndObjManage::CheckFactoryTypes(CIvraEquipFactoryBase *pFactory)
{
    if (pFactory == nullptr) {
        return EQM_ERR_FACTORY_NULL;
    }
    u16 u16Count = 0;
    u16 *pu16Types = nullptr;
    u16 u16Ret = FactoryTypes(pFactory, &u16Count, &pu16Types);
    if (u16Ret == EQM_ERR_NO_MEMORY) {
        return u16Ret;
    }
    if (u16Ret != 0 || u16Count == 0) {
        return EQM_ERR_FACTORY_TYPES;
    }
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        u16Ret = (pu16Types[i] <= EQM_MIN_TYPE_ID) ? EQM_ERR_FACTORY_TYPES : 0;
    }
    EQM_FREE(pu16Types);
    return u16Ret;
}

u16 CEquipManagerFacAndObjManage::RegisterFactory(CIvraEquipFactoryBase *pFactory)
{
    if (m_u16FactoryCount >= EQM_MAX_FACTORIES) {
        return EQM_ERR_FACTORY_FULL;
    }
    u16 u16Ret = CheckFactoryTypes(pFactory);
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_apFactories[m_u16FactoryCount++] = pFactory;
    return 0;
}

CIvraEquipFactoryBase *CEquipManagerFacAndObjManage::GetFactory(u16 u16Index) const
{
    return (u16Index < m_u16FactoryCount) ? m_apFactories[u16Index] : nullptr;
}

/* ---- instances ---- */

u16 CEquipManagerFacAndObjManage::CheckEquipForAdd(CIvraEquipmentBase *pEquip) const
{
    EquipInfo stInfo = {};
    if (pEquip == nullptr || pEquip->GetEquipInfo(&stInfo) != 0) {
        return EQM_ERR_EQUIP_NULL;
    }
    if (stInfo.u16EquipId == 0 || stInfo.u16EquipTypeId <= EQM_MIN_TYPE_ID) {
        return EQM_ERR_EQUIP_BAD_IDS;
    }
    return (FindEquip(stInfo.u16EquipId) != nullptr) ? EQM_ERR_EQUIP_ID_TAKEN : 0;
}

u16 CEquipManagerFacAndObjManage::AddEquip(CIvraEquipmentBase *pEquip)
{
    if (m_u16EquipCount >= EQM_MAX_EQUIPS) {
        return EQM_ERR_EQUIP_FULL;
    }
    u16 u16Ret = CheckEquipForAdd(pEquip);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u16 u16Position = m_u16EquipCount++;
    m_apEquips[u16Position] = pEquip;
    m_au16Ids[u16Position] = pEquip->GetEquipId();
    m_au16Types[u16Position] = pEquip->GetData()->GetInfo().u16EquipTypeId;
    IndexId(u16Position);
    pEquip->GetData()->SetTable(this);
    m_au8Busy[u16Position] = (pEquip->GetEquipState() != 0) ? 1 : 0;
    m_u16BusyCount = static_cast<u16>(m_u16BusyCount + m_au8Busy[u16Position]);
    if (m_pfnReport != nullptr) {
        EquipChangeReport stChange = {1, {}};
        (void)pEquip->GetEquipInfo(&stChange.stInfo);
        (void)m_pfnReport(EQM_REPORT_EQUIP_CHANGE, &stChange);
        EquipNewInstanceRecord stNew = {stChange.stInfo.u16EquipTypeId, pEquip};
        EquipTypeSigReport stReport = {EQM_REPORT_KIND_NEW_EQUIP, &stNew};
        (void)m_pfnReport(EQM_REPORT_TYPE_SIG, &stReport);
    }
    return 0;
}

void CEquipManagerFacAndObjManage::RemoveRelation(u16 u16EquipId)
{
    for (EquipRelationPair &stPair : m_astRelations) {
        if ((stPair.u16EquipId != 0 || stPair.u16RelatedId != 0) &&
            (stPair.u16EquipId == u16EquipId || stPair.u16RelatedId == u16EquipId)) {
            stPair = EquipRelationPair{};
            return;
        }
    }
}

u16 CEquipManagerFacAndObjManage::DeleteEquip(CIvraEquipmentBase *pEquip)
{
    if (pEquip == nullptr || m_u16EquipCount == 0) {
        return EQM_ERR_DELETE_EMPTY;
    }
    const u16 u16Pos = PositionOf(pEquip);
    if (u16Pos == m_u16EquipCount) {
        return EQM_ERR_EQUIP_NOT_IN_TABLE;
    }
    RemoveRelation(pEquip->GetEquipId());
    const u8 u8WasBusy = m_au8Busy[u16Pos];
    for (u16 i = u16Pos; i + 1 < m_u16EquipCount; ++i) {
        m_apEquips[i] = m_apEquips[i + 1];
        m_au16Ids[i] = m_au16Ids[i + 1];
        m_au16Types[i] = m_au16Types[i + 1];
        m_au8Busy[i] = m_au8Busy[i + 1];
    }
    m_apEquips[--m_u16EquipCount] = nullptr;
    m_au16Ids[m_u16EquipCount] = 0;
    m_au16Types[m_u16EquipCount] = 0;
    m_au8Busy[m_u16EquipCount] = 0;
    RebuildIdIndex();
    if (pEquip->GetData() != nullptr) {
        pEquip->GetData()->SetTable(nullptr);
    }
    if (u8WasBusy != 0 && m_u16BusyCount > 0) {
        --m_u16BusyCount;
    }
    EquipChangeReport stChange = {0, {}};
    (void)pEquip->GetEquipInfo(&stChange.stInfo);
    if (m_pfnReport != nullptr) {
        (void)m_pfnReport(EQM_REPORT_EQUIP_CHANGE, &stChange);
    }
    if (m_pfnDrop != nullptr) {
        (void)m_pfnDrop(EQM_REPORT_EQUIP_SIG, 0, &stChange.stInfo);
    }
    return 0;
}

/* ---- ids, ranges, relations ---- */

u16 CEquipManagerFacAndObjManage::NewEquipId(u16 *pu16Id)
{
    if (pu16Id == nullptr) {
        return EQM_ERR_ID_TABLE_FULL;
    }
    if (m_u16EquipCount >= EQM_MAX_EQUIPS) {
        return EQM_ERR_ID_TABLE_FULL;
    }
    m_u16LastId = static_cast<u16>(m_u16LastId + 1);
    *pu16Id = m_u16LastId;
    return 0;
}

u16 CEquipManagerFacAndObjManage::CheckRangeOverlap(u16 u16First, u16 u16Last) const
{
    for (const EquipIdRange &stRange : m_astRanges) {
        if (stRange.u16First == 0 && stRange.u16Last == 0) {
            continue;
        }
        bool bFirstInside = u16First >= stRange.u16First && u16First <= stRange.u16Last;
        bool bLastInside = u16Last >= stRange.u16First && u16Last <= stRange.u16Last;
        if (bFirstInside || bLastInside) {
            return EQM_ERR_RANGE_OVERLAP;
        }
    }
    return 0;
}

u16 CEquipManagerFacAndObjManage::StoreIdRange(u16 u16First, u16 u16Last)
{
    for (EquipIdRange &stRange : m_astRanges) {
        if (stRange.u16First == 0 && stRange.u16Last == 0) {
            stRange = {u16First, u16Last};
            return 0;
        }
    }
    return EQM_ERR_RANGE_FULL;
}

u16 CEquipManagerFacAndObjManage::AddEquipIdRange(u16 u16First, u16 u16Last)
{
    if (u16First < EQM_RANGE_FIRST_MIN || u16Last > EQM_RANGE_LAST_MAX || u16First >= u16Last) {
        return EQM_ERR_RANGE_BAD;
    }
    u16 u16Ret = CheckRangeOverlap(u16First, u16Last);
    return (u16Ret != 0) ? u16Ret : StoreIdRange(u16First, u16Last);
}

u16 CEquipManagerFacAndObjManage::CheckIdInRanges(u16 u16First, u16 u16Last) const
{
    if (u16First >= u16Last) {
        return EQM_ERR_RANGE_UNKNOWN;
    }
    for (const EquipIdRange &stRange : m_astRanges) {
        if ((stRange.u16First != 0 || stRange.u16Last != 0) && stRange.u16First <= u16First &&
            u16Last <= stRange.u16Last) {
            return 0;
        }
    }
    return EQM_ERR_RANGE_UNKNOWN;
}

bool CEquipManagerFacAndObjManage::IsEquipIdFree(u16 u16Id) const { return FindEquip(u16Id) == nullptr; }

u16 CEquipManagerFacAndObjManage::FindFreeIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id) const
{
    for (u32 u32Id = u16First; u32Id <= u16Last; ++u32Id) {
        if (IsEquipIdFree(static_cast<u16>(u32Id))) {
            *pu16Id = static_cast<u16>(u32Id);
            return 0;
        }
    }
    return EQM_ERR_RANGE_EXHAUSTED;
}

u16 CEquipManagerFacAndObjManage::NewEquipIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id)
{
    if (pu16Id == nullptr) {
        return EQM_ERR_RANGE_UNKNOWN;
    }
    u16 u16Ret = CheckIdInRanges(u16First, u16Last);
    if (u16Ret != 0) {
        return u16Ret;
    }
    *pu16Id = 0;
    return FindFreeIdInRange(u16First, u16Last, pu16Id);
}

u16 CEquipManagerFacAndObjManage::SetEquipRelation(u16 u16EquipId, u16 u16RelatedId)
{
    if (FindEquip(u16EquipId) == nullptr || FindEquip(u16RelatedId) == nullptr) {
        return EQM_ERR_RELATION_ABSENT;
    }
    if (u16EquipId == u16RelatedId) {
        return EQM_ERR_RELATION_SELF;
    }
    for (EquipRelationPair &stPair : m_astRelations) {
        if (stPair.u16EquipId == u16EquipId) {
            stPair.u16RelatedId = u16RelatedId;
            return 0;
        }
    }
    for (EquipRelationPair &stPair : m_astRelations) {
        if (stPair.u16EquipId == 0 && stPair.u16RelatedId == 0) {
            stPair = {u16EquipId, u16RelatedId};
            return 0;
        }
    }
    return EQM_ERR_RELATION_FULL;
}

u16 CEquipManagerFacAndObjManage::GetRelatedEquip(u16 u16EquipId) const
{
    for (const EquipRelationPair &stPair : m_astRelations) {
        if (stPair.u16EquipId == u16EquipId && u16EquipId != 0) {
            return stPair.u16RelatedId;
        }
    }
    return 0;
}

/* ---- lookups ---- */

void CEquipManagerFacAndObjManage::IndexId(u16 u16Position) { IndexIdInto(m_au8IdSlots, u16Position); }

void CEquipManagerFacAndObjManage::IndexIdInto(u8 *pu8Slots, u16 u16Position) const
{
    const u16 u16EquipId = m_au16Ids[u16Position];
    u32 u32Slot = IdSlotOf(u16EquipId);
    for (; pu8Slots[u32Slot] != 0; u32Slot = (u32Slot + 1u) % kIdSlots) {
        if (m_au16Ids[pu8Slots[u32Slot] - 1u] == u16EquipId) {
            return;   /* an earlier instance has the id */
        }
    }
    pu8Slots[u32Slot] = static_cast<u8>(u16Position + 1u);
}

/* Made aside and copied in one go: lookups from other tasks meet a whole index
 * but for that moment. */
void CEquipManagerFacAndObjManage::RebuildIdIndex()
{
    u8 au8Slots[kIdSlots] = {};
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        IndexIdInto(au8Slots, i);
    }
    memcpy(m_au8IdSlots, au8Slots, sizeof(m_au8IdSlots));
}

u16 CEquipManagerFacAndObjManage::PositionOf(const CIvraEquipmentBase *pEquip) const
{
    u16 u16Pos = 0;
    while (u16Pos < m_u16EquipCount && m_apEquips[u16Pos] != pEquip) {
        ++u16Pos;
    }
    return u16Pos;
}

void CEquipManagerFacAndObjManage::OnEquipInfoChange(const CIvraEquipmentBase *pEquip)
{
    const u16 u16Pos = PositionOf(pEquip);
    if (u16Pos < m_u16EquipCount && pEquip->GetData() != nullptr) {
        m_au16Ids[u16Pos] = pEquip->GetEquipId();
        m_au16Types[u16Pos] = pEquip->GetData()->GetInfo().u16EquipTypeId;
        RebuildIdIndex();
    }
}

void CEquipManagerFacAndObjManage::OnEquipBusyChange(const CIvraEquipmentBase *pEquip, bool bBusy)
{
    const u16 u16Pos = PositionOf(pEquip);
    const u8 u8Busy = bBusy ? 1 : 0;
    if (u16Pos == m_u16EquipCount || m_au8Busy[u16Pos] == u8Busy) {
        return;
    }
    /* the count follows the marks */
    m_au8Busy[u16Pos] = u8Busy;
    if (bBusy) {
        ++m_u16BusyCount;
    } else if (m_u16BusyCount > 0) {
        --m_u16BusyCount;
    }
}

CIvraEquipmentBase *CEquipManagerFacAndObjManage::FindEquip(u16 u16EquipId) const
{
    for (u32 u32Slot = IdSlotOf(u16EquipId); m_au8IdSlots[u32Slot] != 0; u32Slot = (u32Slot + 1u) % kIdSlots) {
        const u32 u32Position = m_au8IdSlots[u32Slot] - 1u;
        if (m_au16Ids[u32Position] == u16EquipId) {
            return m_apEquips[u32Position];
        }
    }
    return nullptr;
}

CEquipBaseData *CEquipManagerFacAndObjManage::GetEquipData(u16 u16EquipId) const
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    return (pEquip != nullptr) ? pEquip->GetData() : nullptr;
}

CIvraEquipmentBase *CEquipManagerFacAndObjManage::GetEquipByIndex(u16 u16Position) const
{
    return (u16Position < m_u16EquipCount) ? m_apEquips[u16Position] : nullptr;
}

u16 CEquipManagerFacAndObjManage::GetEquipInfo(u16 u16EquipId, EquipInfo *pstInfo) const
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    return (pEquip != nullptr && pEquip->GetEquipInfo(pstInfo) == 0) ? 0 : EQM_ERR_INFO_ABSENT;
}

u16 CEquipManagerFacAndObjManage::GetEquipTypeId(u16 u16EquipId, u16 *pu16TypeId) const
{
    EquipInfo stInfo = {};
    if (pu16TypeId == nullptr || GetEquipInfo(u16EquipId, &stInfo) != 0) {
        return EQM_ERR_EQUIP_ABSENT;
    }
    *pu16TypeId = stInfo.u16EquipTypeId;
    return 0;
}

u16 CEquipManagerFacAndObjManage::GetEquipIdList(u16 *pu16Ids) const
{
    if (pu16Ids == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        EquipInfo stInfo = {};
        if (m_apEquips[i]->GetEquipInfo(&stInfo) != 0) {
            return 1;
        }
        pu16Ids[i] = stInfo.u16EquipId;
    }
    return 0;
}

u16 CEquipManagerFacAndObjManage::GetTypeEquipNum(u16 u16TypeId) const
{
    u16 u16Count = 0;
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        u16Count = static_cast<u16>(u16Count + (m_au16Types[i] == u16TypeId ? 1 : 0));
    }
    return u16Count;
}

u16 CEquipManagerFacAndObjManage::GetEquipByTypeIndex(u16 u16TypeId, u16 u16N, CIvraEquipmentBase **ppEquip) const
{
    if (u16N == 0) {
        return EQM_ERR_TYPE_INDEX_ZERO;
    }
    u16 u16Seen = 0;
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        if (m_au16Types[i] == u16TypeId && ++u16Seen == u16N) {
            if (ppEquip != nullptr) {
                *ppEquip = m_apEquips[i];
            }
            return 0;
        }
    }
    return EQM_ERR_TYPE_INDEX_BEYOND;
}

u16 CEquipManagerFacAndObjManage::GetEquipOrderInType(u16 u16TypeId, u16 u16EquipId) const
{
    u16 u16Order = 1;
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        if (m_au16Types[i] == u16TypeId && m_au16Ids[i] < u16EquipId) {
            ++u16Order;
        }
    }
    return u16Order;
}

CIvraEquipmentBase *CEquipManagerFacAndObjManage::FindEquipByTypeOrder(u16 u16TypeId, u16 u16Order) const
{
    if (u16Order == 0) {
        return nullptr;
    }
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        if (m_au16Types[i] == u16TypeId && GetEquipOrderInType(u16TypeId, m_au16Ids[i]) == u16Order) {
            return m_apEquips[i];
        }
    }
    return nullptr;
}

u16 CEquipManagerFacAndObjManage::GetEquipStateById(u16 u16EquipId, u16 *pu16State) const
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    if (pEquip == nullptr || pu16State == nullptr) {
        return EQM_ERR_EQUIP_ABSENT;
    }
    *pu16State = pEquip->GetEquipState();
    return 0;
}

u16 CEquipManagerFacAndObjManage::SetEquipStateById(u16 u16EquipId, u16 u16State)
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    if (pEquip == nullptr || pEquip->GetData() == nullptr) {
        return 1;
    }
    return pEquip->GetData()->SetState(u16State);
}

u16 CEquipManagerFacAndObjManage::GetEquipInfoItemNum(u16 u16EquipId, u16 *pu16Count)
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    if (pEquip == nullptr || pu16Count == nullptr) {
        return 1;
    }
    u16 u16Count = 0;
    (void)pEquip->GetInfoItemNum(&u16Count);
    *pu16Count = u16Count;
    return 0;
}

u16 CEquipManagerFacAndObjManage::GetEquipInfoItem(u16 u16EquipId, u16 u16ItemId, void *pItemArg)
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    return (pEquip != nullptr && pEquip->GetInfoItem(u16ItemId, pItemArg) == 0) ? 0 : 1;
}

u16 CEquipManagerFacAndObjManage::GetEquipInfoItemLen(u16 u16EquipId, u16 u16ItemId, u16 *pu16Length)
{
    CIvraEquipmentBase *pEquip = FindEquip(u16EquipId);
    return (pEquip != nullptr && pEquip->GetInfoItemLen(u16ItemId, pu16Length) == 0) ? 0 : 1;
}

/* ---- type lists ---- */

u16 CEquipManagerFacAndObjManage::AskShieldTypeNum(u16 u16Module, CIvraEquipFactoryBase *pFactory, u16 *pu16Count)
{
    EquipShieldQuestion stQuestion = {0, u16Module, pFactory, pu16Count};
    return Report(EQM_REPORT_SHIELD, &stQuestion);
}

u16 CEquipManagerFacAndObjManage::AskShieldTypeList(u16 u16Module, CIvraEquipFactoryBase *pFactory, u16 *pu16Types)
{
    EquipShieldQuestion stQuestion = {1, u16Module, pFactory, pu16Types};
    return Report(EQM_REPORT_SHIELD, &stQuestion);
}

u16 CEquipManagerFacAndObjManage::GetEquipTypeNum(u16 u16Module)
{
    u16 u16Total = 0;
    for (u16 i = 0; i < m_u16FactoryCount; ++i) {
        u16 u16Count = 0;
        if (AskShieldTypeNum(u16Module, m_apFactories[i], &u16Count) != 0 &&
            m_apFactories[i]->GetTypeNum(&u16Count) != 0) {
            u16Count = 0;
        }
        u16Total = static_cast<u16>(u16Total + u16Count);
    }
    return u16Total;
}

u16 CEquipManagerFacAndObjManage::GetEquipTypeList(u16 u16Module, u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    u16 u16At = 0;
    for (u16 i = 0; i < m_u16FactoryCount; ++i) {
        CIvraEquipFactoryBase *pFactory = m_apFactories[i];
        u16 u16Count = 0;
        bool bShield = AskShieldTypeNum(u16Module, pFactory, &u16Count) == 0 &&
                       AskShieldTypeList(u16Module, pFactory, pu16Types + u16At) == 0;
        if (!bShield && (pFactory->GetTypeNum(&u16Count) != 0 || pFactory->GetTypeList(pu16Types + u16At) != 0)) {
            u16Count = 0;
        }
        u16At = static_cast<u16>(u16At + u16Count);
    }
    return 0;
}

u16 CEquipManagerFacAndObjManage::GetUniqueEquipTypeList(u16 u16Module, u16 *pu16Count, u16 *pu16Types)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    u16 u16All = GetEquipTypeNum(u16Module);
    *pu16Count = 0;
    if (u16All == 0) {
        return 0;
    }
    u16 *pu16List = static_cast<u16 *>(EQM_ALLOC(static_cast<u32>(u16All) * sizeof(u16)));
    if (pu16List == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    memset(pu16List, 0, u16All * sizeof(u16));
    (void)GetEquipTypeList(u16Module, pu16List);
    u16 u16Unique = 0;
    for (u16 i = 0; i < u16All; ++i) {
        bool bSeen = false;
        for (u16 j = 0; j < u16Unique && !bSeen; ++j) {
            bSeen = pu16List[j] == pu16List[i];
        }
        if (!bSeen) {
            pu16List[u16Unique++] = pu16List[i];
        }
    }
    if (pu16Types != nullptr) {
        memcpy(pu16Types, pu16List, u16Unique * sizeof(u16));
    }
    *pu16Count = u16Unique;
    EQM_FREE(pu16List);
    return 0;
}

u16 CEquipManagerFacAndObjManage::FactoryMakesType(CIvraEquipFactoryBase *pFactory, u16 u16TypeId, bool *pbMakes)
{
    u16 u16Count = 0;
    u16 *pu16Types = nullptr;
    u16 u16Ret = FactoryTypes(pFactory, &u16Count, &pu16Types);
    *pbMakes = false;
    for (u16 i = 0; i < u16Count && !*pbMakes; ++i) {
        *pbMakes = pu16Types[i] == u16TypeId;
    }
    if (pu16Types != nullptr) {
        EQM_FREE(pu16Types);
    }
    return u16Ret;
}

u16 CEquipManagerFacAndObjManage::IsEquipTypeRegistered(u16 u16TypeId)
{
    for (u16 i = 0; i < m_u16FactoryCount; ++i) {
        bool bMakes = false;
        u16 u16Ret = FactoryMakesType(m_apFactories[i], u16TypeId, &bMakes);
        if (u16Ret == EQM_ERR_NO_MEMORY) {
            return u16Ret;
        }
        if (u16Ret != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
            continue;
        }
        if (bMakes) {
            return 0;
        }
    }
    return EQM_ERR_TYPE_NOT_REGISTERED;
}

u16 CEquipManagerFacAndObjManage::DeliverToFactories(const MsgHead *pstMsg, u16 u16TypeId, u16 *pu16Result)
{
    bool bAny = false;
    for (u16 i = 0; i < m_u16FactoryCount; ++i) {
        bool bMakes = false;
        u16 u16Ret = FactoryMakesType(m_apFactories[i], u16TypeId, &bMakes);
        if (u16Ret != 0) {
            return u16Ret;
        }
        if (bMakes) {
            bAny = true;
            u16 u16Result = m_apFactories[i]->OnDeviceMsg(pstMsg);
            if (pu16Result != nullptr) {
                *pu16Result = u16Result;
            }
        }
    }
    return bAny ? 0 : EQM_ERR_NO_FACTORY_FOR_TYPE;
}

u16 CEquipManagerFacAndObjManage::ProcEquipMsgById(const MsgHead *pstMsg, u16 u16EquipId, u16 *pu16Result)
{
    CEquipBaseData *pData = GetEquipData(u16EquipId);
    if (pData == nullptr) {
        return 1;
    }
    u16 u16Result = pData->ProcMsg(pstMsg);
    if (pu16Result != nullptr) {
        *pu16Result = u16Result;
    }
    return 0;
}

u16 CEquipManagerFacAndObjManage::LoadEquipInfoList(u16 *pu16Count, EquipInfo **ppstList)
{
    if (pu16Count == nullptr || ppstList == nullptr || m_pInfoList == nullptr) {
        return 1;
    }
    *ppstList = nullptr;
    u16 u16Count = 0;
    u16 u16Ret = m_pInfoList->GetNum(&u16Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    *pu16Count = u16Count;
    if (u16Count == 0) {
        return 0;
    }
    EquipInfo *pstList = static_cast<EquipInfo *>(EQM_ALLOC(static_cast<u32>(u16Count) * sizeof(EquipInfo)));
    if (pstList == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        u16Ret = m_pInfoList->Get(static_cast<u16>(i + 1), &pstList[i]);
        if (u16Ret != 0) {
            if (i == 0) {
                EQM_FREE(pstList);
                return u16Ret;
            }
            *pu16Count = i;
            break;
        }
    }
    *ppstList = pstList;
    return 0;
}

u16 CEquipManagerFacAndObjManage::SetFirstRunHook(EquipFirstRunHook pfnHook)
{
    m_pfnFirstRun = pfnHook;
    return 0;
}

/* ---- periodic step ---- */

void CEquipManagerFacAndObjManage::FirstRun()
{
    if (m_pfnFirstRun != nullptr) {
        m_pfnFirstRun();
    }
    if (m_pInfoList == nullptr) {
        return;
    }
    u16 u16Count = 0;
    bool bRead = m_pInfoList->GetNum(&u16Count) == 0;
    u16 u16Largest = m_u16LastId;
    for (u16 i = 1; bRead && i <= u16Count; ++i) {
        EquipInfo stInfo = {};
        bRead = m_pInfoList->Get(i, &stInfo) == 0;
        if (bRead && stInfo.u16EquipId > u16Largest) {
            u16Largest = stInfo.u16EquipId;
        }
    }
    if (bRead) {
        m_u16LastId = u16Largest;
    } else {
        m_u16LastId = EQM_FIRST_LAST_ID;
        (void)m_pInfoList->ResetFile();
    }
}

void CEquipManagerFacAndObjManage::ResetForTest()
{
    g_u16FirstRunDone = 0;
    g_u16Phase = 0;
    m_pfnFirstRun = nullptr;
}

u16 CEquipManagerFacAndObjManage::PeriodicRun()
{
    if (g_u16FirstRunDone == 0) {
        g_u16FirstRunDone = 1;
        FirstRun();
    }
    /* an instance that a run adds waits for a later step of its own phase;
     * one that a run removes is not read past */
    const u16 u16Count = m_u16EquipCount;
    for (u16 j = g_u16Phase; j < u16Count && j < m_u16EquipCount; j = static_cast<u16>(j + EQM_PHASES)) {
        if (m_au8Busy[j] != 0) {
            continue;
        }
        CIvraEquipmentBase *pEquip = m_apEquips[j];
        if (pEquip->GetData() != nullptr) {
            pEquip->GetData()->Tick();
        }
        u32 u32Start = IVRA_GetCpuTickMs();
        (void)pEquip->Run();
        u32 u32Diff = IVRA_GetCpuTickMs() - u32Start;
        if (u32Diff > kSlowRunMs) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "equip query time out eid = 0x%x difftime = 0x%x",
                     pEquip->GetEquipId(), u32Diff);
        }
    }
    /* factories make instances only while none is busy */
    const bool bBusy = m_u16BusyCount != 0;
    for (u16 j = 0; j < m_u16FactoryCount; ++j) {
        if (!bBusy && j % EQM_PHASES == g_u16Phase) {
            (void)m_apFactories[j]->CreateEquip();
        }
    }
    g_u16Phase = static_cast<u16>(g_u16Phase + 1);
    if (g_u16Phase > EQM_PHASES - 1) {
        g_u16Phase = 0;
    }
    return 0;
}

/* ---- groups of the equipment-list messages ---- */

void CEquipManagerFacAndObjManage::SortIds(u16 *pu16Ids, u16 u16Count)
{
    for (u16 i = 1; i < u16Count; ++i) {
        u16 u16Id = pu16Ids[i];
        u16 j = i;
        for (; j > 0 && pu16Ids[j - 1] > u16Id; --j) {
            pu16Ids[j] = pu16Ids[j - 1];
        }
        pu16Ids[j] = u16Id;
    }
}

void CEquipManagerFacAndObjManage::SortInfoEntries(EquipInfo *pstEntries, u16 u16Count)
{
    bool bById = false;
    for (u16 i = 0; i < u16Count && !bById; ++i) {
        bById = pstEntries[i].u16Ordinal == 0;
    }
    for (u16 i = 1; i < u16Count; ++i) {
        EquipInfo stEntry = pstEntries[i];
        u16 u16Key = bById ? stEntry.u16EquipId : stEntry.u16Ordinal;
        u16 j = i;
        for (; j > 0 && (bById ? pstEntries[j - 1].u16EquipId : pstEntries[j - 1].u16Ordinal) > u16Key; --j) {
            pstEntries[j] = pstEntries[j - 1];
        }
        pstEntries[j] = stEntry;
    }
}

u16 CEquipManagerFacAndObjManage::PutTypeGroup(u16 u16TypeId, u8 **ppu8At) const
{
    u16 au16Ids[EQM_MAX_EQUIPS];
    u16 u16Count = 0;
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        if (m_au16Types[i] == u16TypeId) {
            au16Ids[u16Count++] = m_au16Ids[i];
        }
    }
    SortIds(au16Ids, u16Count);
    IVRA_PutU16LE(u16TypeId, ppu8At);
    IVRA_PutU16LE(u16Count, ppu8At);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(au16Ids[i], ppu8At);
    }
    return u16Count;
}

u16 CEquipManagerFacAndObjManage::PutTypeInfoGroup(u16 u16TypeId, const EquipInfo *pstRecords, u16 u16Records,
                                                   u8 **ppu8At)
{
    u16 u16Count = 0;
    for (u16 i = 0; i < u16Records; ++i) {
        u16Count = static_cast<u16>(u16Count + (pstRecords[i].u16EquipTypeId == u16TypeId ? 1 : 0));
    }
    EquipInfo *pstGroup = nullptr;
    if (u16Count != 0) {
        pstGroup = static_cast<EquipInfo *>(EQM_ALLOC(static_cast<u32>(u16Count) * sizeof(EquipInfo)));
        if (pstGroup == nullptr) {
            return EQM_ERR_NO_MEMORY;
        }
        u16 u16At = 0;
        for (u16 i = 0; i < u16Records; ++i) {
            if (pstRecords[i].u16EquipTypeId == u16TypeId) {
                pstGroup[u16At++] = pstRecords[i];
            }
        }
        SortInfoEntries(pstGroup, u16Count);
    }
    IVRA_PutU16LE(u16TypeId, ppu8At);
    IVRA_PutU16LE(u16Count, ppu8At);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(pstGroup[i].u16EquipId, ppu8At);
        IVRA_PutU16LE(pstGroup[i].u16Ordinal, ppu8At);
        memcpy(*ppu8At, pstGroup[i].au8Name, EQUIP_NAME_LEN);
        *ppu8At += EQUIP_NAME_LEN;
    }
    if (pstGroup != nullptr) {
        EQM_FREE(pstGroup);
    }
    return 0;
}

void CEquipManagerFacAndObjManage::PutRelations(u8 **ppu8At) const
{
    for (u16 i = 0; i < m_u16EquipCount; ++i) {
        u16 u16EquipId = m_apEquips[i]->GetEquipId();
        IVRA_PutU16LE(u16EquipId, ppu8At);
        IVRA_PutU16LE(GetRelatedEquip(u16EquipId), ppu8At);
    }
}
