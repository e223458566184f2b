/*
 * Registration objects of the report processor and their subscription store.
 */
#include "equip_plugin_reg.h"

#include <cstring>
#include <new>

#include "equip_base.h"
#include "equip_fac_obj_manage.h"
#include "equip_mem.h"
#include "equip_msg_util.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

constexpr u32 kChangeLen = 2 + EQUIP_INFO_LEN;          /* 0x0108: u16 change; the record */
constexpr u32 kInfoEntriesMax = (0xFFFFu - 2) / EQUIP_INFO_LEN;   /* entries one 0x0207 can carry */

/* The record as the change messages carry it: type id first, then equipment id, ordinal, name. */
void PackInfoTypeFirst(const EquipInfo &stInfo, u8 **ppu8At)
{
    IVRA_PutU16LE(stInfo.u16EquipTypeId, ppu8At);
    IVRA_PutU16LE(stInfo.u16EquipId, ppu8At);
    IVRA_PutU16LE(stInfo.u16Ordinal, ppu8At);
    memcpy(*ppu8At, stInfo.au8Name, EQUIP_NAME_LEN);
    *ppu8At += EQUIP_NAME_LEN;
}

u16 KeySecond(const SubNode *pstNode)
{
    const u8 *p = pstNode->au8Key + 2;
    u16 u16Second = 0;
    IVRA_GetU16LE(&p, &u16Second);
    return u16Second;
}

SubNode *NodeOf(UniListNode *p) { return static_cast<SubNode *>(CUnidirectionalList::Payload(p)); }

/* Frees the id blocks after a node's first one. */
void FreeExtraBlocks(u32 u32Handle, SubNode *pstNode)
{
    SubIdBlock *pstBlock = pstNode->stFirst.pNext;
    while (pstBlock != nullptr) {
        SubIdBlock *pstNext = pstBlock->pNext;
        QTA_MemFree_F(u32Handle, pstBlock, __FILE__, __LINE__);
        pstBlock = pstNext;
    }
    pstNode->stFirst.pNext = nullptr;
}

PluginModuleNode *ModuleOf(UniListNode *p) { return static_cast<PluginModuleNode *>(CUnidirectionalList::Payload(p)); }

/* Keys compared as their four raw bytes, carried in a list predicate's 32-bit value. */
u32 KeyWord(const u8 *pu8Key)
{
    u32 u32Word = 0;
    memcpy(&u32Word, pu8Key, EQM_SUB_KEY_LEN);
    return u32Word;
}

u16 MatchKey(void *pPayload, u32 u32Key) { return (KeyWord(static_cast<SubNode *>(pPayload)->au8Key) == u32Key) ? 0 : 1; }

/* The prefix bytes of an id. */
struct Prefix {
    explicit Prefix(u16 u16Id)
    {
        u8 *p = au8;
        IVRA_PutU16LE(u16Id, &p);
    }
    u8 au8[2];
};

}  // namespace

void EquipSubKey(u16 u16Id, u16 u16Second, u8 *pu8Key)
{
    u8 *p = pu8Key;
    IVRA_PutU16LE(u16Id, &p);
    IVRA_PutU16LE(u16Second, &p);
}

/* ---- subscription store ---- */

bool CEquipRegSigManage::NodeHas(const SubNode *pstNode, u16 u16Id)
{
    for (const SubIdBlock *pstBlock = &pstNode->stFirst; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
        for (u16 u16Place : pstBlock->au16Ids) {
            if (u16Place == u16Id) {
                return true;
            }
        }
    }
    return false;
}

SubNode *CEquipRegSigManage::FindNode(const u8 *pu8Key) const
{
    if (m_pList == nullptr || pu8Key == nullptr) {
        return nullptr;
    }
    for (UniListNode *p = m_pList->GetHead(); p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        if (memcmp(NodeOf(p)->au8Key, pu8Key, EQM_SUB_KEY_LEN) == 0) {
            return NodeOf(p);
        }
    }
    return nullptr;
}

SubNode *CEquipRegSigManage::NextNode(SubNode *pstAfter, const u8 *pu8Prefix, u16 u16PrefixLen, u16 u16Id) const
{
    if (m_pList == nullptr || pu8Prefix == nullptr || u16PrefixLen == 0 || u16PrefixLen > EQM_SUB_KEY_LEN) {
        return nullptr;
    }
    UniListNode *p = m_pList->GetHead();
    if (pstAfter != nullptr) {
        p = CUnidirectionalList::GetNext(CUnidirectionalList::NodeOfPayload(pstAfter));
    }
    for (; p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        SubNode *pstNode = NodeOf(p);
        if (memcmp(pstNode->au8Key, pu8Prefix, u16PrefixLen) == 0 && (u16Id == 0 || NodeHas(pstNode, u16Id))) {
            return pstNode;
        }
    }
    return nullptr;
}

u16 CEquipRegSigManage::AddSig(const u8 *pu8Key, u16 u16Id)
{
    if (m_pList == nullptr || pu8Key == nullptr) {
        return 1;
    }
    SubNode *pstNode = FindNode(pu8Key);
    if (pstNode != nullptr && NodeHas(pstNode, u16Id)) {
        return 0;
    }
    if (pstNode == nullptr) {
        pstNode = static_cast<SubNode *>(m_pList->Insert(sizeof(SubNode)));
        if (pstNode == nullptr) {
            return EQM_ERR_SUB_NODE_MEMORY;
        }
        memcpy(pstNode->au8Key, pu8Key, EQM_SUB_KEY_LEN);
    }
    SubIdBlock *pstLast = nullptr;
    for (SubIdBlock *pstBlock = &pstNode->stFirst; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
        for (u16 &u16Place : pstBlock->au16Ids) {
            if (u16Place == 0) {
                u16Place = u16Id;
                return 0;
            }
        }
        pstLast = pstBlock;
    }
    SubIdBlock *pstNew =
        static_cast<SubIdBlock *>(QTA_MemAlloc_F(m_pList->GetMemHandle(), 0, sizeof(SubIdBlock), __FILE__, __LINE__));
    if (pstNew == nullptr) {
        return 1;
    }
    memset(pstNew, 0, sizeof(SubIdBlock));
    pstNew->au16Ids[0] = u16Id;
    pstLast->pNext = pstNew;
    return 0;
}

u16 CEquipRegSigManage::HasSig(const u8 *pu8Key, u16 u16Id) const
{
    const SubNode *pstNode = FindNode(pu8Key);
    return (pstNode != nullptr && NodeHas(pstNode, u16Id)) ? 0 : 1;
}

u16 CEquipRegSigManage::RemoveKey(const u8 *pu8Key)
{
    if (m_pList == nullptr) {
        return 1;
    }
    SubNode *pstNode = FindNode(pu8Key);
    if (pstNode == nullptr) {
        return 0;
    }
    FreeExtraBlocks(m_pList->GetMemHandle(), pstNode);
    (void)m_pList->RemoveIf(MatchKey, KeyWord(pu8Key));
    return 0;
}

u16 CEquipRegSigManage::CountKeys(const u8 *pu8Prefix, u16 u16PrefixLen) const
{
    return CountKeysWithSig(pu8Prefix, u16PrefixLen, 0);
}

u16 CEquipRegSigManage::GetKeys(const u8 *pu8Prefix, u16 u16PrefixLen, u8 *pu8Keys) const
{
    return GetKeysWithSig(pu8Prefix, u16PrefixLen, 0, pu8Keys);
}

u16 CEquipRegSigManage::CountKeysWithSig(const u8 *pu8Prefix, u16 u16PrefixLen, u16 u16Id) const
{
    u16 u16Count = 0;
    for (SubNode *p = NextNode(nullptr, pu8Prefix, u16PrefixLen, u16Id); p != nullptr;
         p = NextNode(p, pu8Prefix, u16PrefixLen, u16Id)) {
        ++u16Count;
    }
    return u16Count;
}

u16 CEquipRegSigManage::GetKeysWithSig(const u8 *pu8Prefix, u16 u16PrefixLen, u16 u16Id, u8 *pu8Keys) const
{
    if (pu8Keys == nullptr || u16PrefixLen == 0 || u16PrefixLen > EQM_SUB_KEY_LEN) {
        return 1;
    }
    u8 *pu8At = pu8Keys;
    for (SubNode *p = NextNode(nullptr, pu8Prefix, u16PrefixLen, u16Id); p != nullptr;
         p = NextNode(p, pu8Prefix, u16PrefixLen, u16Id)) {
        memcpy(pu8At, p->au8Key, EQM_SUB_KEY_LEN);
        pu8At += EQM_SUB_KEY_LEN;
    }
    return 0;
}

u16 CEquipRegSigManage::CountSigs(const u8 *pu8Key) const
{
    const SubNode *pstNode = FindNode(pu8Key);
    u16 u16Count = 0;
    for (const SubIdBlock *pstBlock = (pstNode != nullptr) ? &pstNode->stFirst : nullptr; pstBlock != nullptr;
         pstBlock = pstBlock->pNext) {
        for (u16 u16Place : pstBlock->au16Ids) {
            u16Count = static_cast<u16>(u16Count + (u16Place != 0 ? 1 : 0));
        }
    }
    return u16Count;
}

u16 CEquipRegSigManage::GetSigs(const u8 *pu8Key, u8 *pu8Ids) const
{
    const SubNode *pstNode = FindNode(pu8Key);
    if (pstNode == nullptr || pu8Ids == nullptr) {
        return 1;
    }
    u8 *pu8At = pu8Ids;
    for (const SubIdBlock *pstBlock = &pstNode->stFirst; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
        for (u16 u16Place : pstBlock->au16Ids) {
            if (u16Place != 0) {
                IVRA_PutU16LE(u16Place, &pu8At);
            }
        }
    }
    return 0;
}

void CEquipRegSigManage::Clear()
{
    if (m_pList == nullptr) {
        return;
    }
    for (UniListNode *p = m_pList->GetHead(); p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        FreeExtraBlocks(m_pList->GetMemHandle(), NodeOf(p));
    }
    m_pList->Clear();
}

/* ---- slot 0: equipment added and removed ---- */

u16 CPluginRegEquipChange::Register(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || !EquipIsModuleId(pstMsg->u16SrcModule)) {
        return EQM_ERR_SUB_MODULE;
    }
    if (IsPluginUnreg(pstMsg->u16SrcModule) == 0) {
        return 0;   /* registered once, notified once per change */
    }
    return (NewPluginNode(pstMsg) != nullptr) ? 0 : EQM_ERR_NO_MEMORY;
}

u16 CPluginRegEquipChange::DropEquip(u32, const EquipInfo *) { return 0; }

u16 CPluginRegEquipChange::Report(const void *pRecord)
{
    const EquipChangeReport *pstChange = static_cast<const EquipChangeReport *>(pRecord);
    if (pstChange == nullptr) {
        return 1;
    }
    for (UniListNode *p = m_stList.GetHead(); p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, kChangeLen);
        u16 u16Ret = EQM_ERR_MSG_ALLOC;
        if (pstMsg != nullptr) {
            u8 *pu8At = IVRA_MsgPayload(pstMsg);
            IVRA_PutU16LE(pstChange->u16Change, &pu8At);
            PackInfoTypeFirst(pstChange->stInfo, &pu8At);
            u16Ret = EquipPostMsg(ModuleOf(p)->u16Module, pstMsg);
        }
        if (u16Ret != 0) {
            EQM_LOG_ERR("re0x%x", u16Ret);
        }
    }
    return 0;
}

/* ---- slot 1: signals of every instance of a type ---- */

u16 CPluginRegTypeEquipSig::Register(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16TypeId = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16TypeId);
    (void)reader.GetU16(&u16Count);
    const u8 *pu8Ids = reader.Take(2u * u16Count);
    if (pu8Ids == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    const u16 u16Source = pstMsg->u16SrcModule;
    if (u16Source == 0 || !EquipIsModuleId(u16Source)) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_REG_MODULE;
    }
    if (u16Count == 0) {
        return EQM_ERR_REG_NO_SIGS;
    }
    u16 u16Ret = (m_pTables != nullptr) ? m_pTables->IsEquipTypeRegistered(u16TypeId) : EQM_ERR_TYPE_NOT_REGISTERED;
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 au8Key[EQM_SUB_KEY_LEN];
    EquipSubKey(u16TypeId, u16Source, au8Key);
    CPayloadReader ids(pu8Ids, 2u * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16SigId = 0;
        (void)ids.GetU16(&u16SigId);
        u16Ret = m_stSigs.AddSig(au8Key, u16SigId);
        if (u16Ret != 0) {
            (void)EquipAnswerCode(pstMsg, 1);
            return u16Ret;
        }
    }
    (void)EquipAnswerCode(pstMsg, 0);
    u16 u16Present = m_pTables->GetTypeEquipNum(u16TypeId);
    for (u16 u16Index = 1; u16Index <= u16Present; ++u16Index) {
        CIvraEquipmentBase *pEquip = nullptr;
        u16Ret = m_pTables->GetEquipByTypeIndex(u16TypeId, u16Index, &pEquip);
        if (u16Ret == 0 && (pEquip == nullptr || pEquip->GetData() == nullptr)) {
            u16Ret = EQM_ERR_EQUIP_ABSENT;
        }
        if (u16Ret == 0) {
            u16Ret = pEquip->GetData()->SendSigValues(IVRA_MSG_EQ_SIG_REPORT, pstMsg->u16Sequence, u16Source, false,
                                                      pu8Ids, u16Count);
            if (u16Ret != 0) {
                (void)EquipAnswerCode(pstMsg, 1);
            }
        }
        if (u16Ret != 0) {
            EQM_LOG_ERR("are tid=0x%x pid=0x%x eid=0x%x err=0x%x", u16TypeId, u16Source,
                        (pEquip != nullptr) ? pEquip->GetEquipId() : 0, u16Ret);
        }
    }
    return 0;
}

u16 CPluginRegTypeEquipSig::DropEquip(u32, const EquipInfo *) { return 0; }

u16 CPluginRegTypeEquipSig::ReportChange(const EquipSigChangeRecord *pstChange)
{
    CEquipBaseData *pData = (m_pTables != nullptr) ? m_pTables->GetEquipData(pstChange->u16EquipId) : nullptr;
    if (pData == nullptr) {
        return EQM_ERR_EQUIP_ABSENT;
    }
    Prefix prefix(pstChange->u16EquipTypeId);
    for (SubNode *p = m_stSigs.NextNode(nullptr, prefix.au8, 2, pstChange->u16SigId); p != nullptr;
         p = m_stSigs.NextNode(p, prefix.au8, 2, pstChange->u16SigId)) {
        u16 u16Ret = pData->SendSigReport(pstChange->u16SigId, KeySecond(p), 0, pstChange->u16Length, pstChange->pValue);
        if (u16Ret != 0) {
            EQM_LOG_ERR("re tid=0x%x sid=0x%x pid=0x%x eid=0x%x err=0x%x", pstChange->u16EquipTypeId,
                        pstChange->u16SigId, KeySecond(p), pstChange->u16EquipId, u16Ret);
        }
    }
    return 0;
}

u16 CPluginRegTypeEquipSig::ReportNewEquip(const EquipNewInstanceRecord *pstNew)
{
    CEquipBaseData *pData = (pstNew->pEquip != nullptr) ? pstNew->pEquip->GetData() : nullptr;
    if (pData == nullptr) {
        return EQM_ERR_EQUIP_ABSENT;
    }
    Prefix prefix(pstNew->u16EquipTypeId);
    for (SubNode *p = m_stSigs.NextNode(nullptr, prefix.au8, 2, 0); p != nullptr;
         p = m_stSigs.NextNode(p, prefix.au8, 2, 0)) {
        u16 u16Count = m_stSigs.CountSigs(p->au8Key);
        if (u16Count == 0) {
            continue;
        }
        u8 *pu8Ids = static_cast<u8 *>(EQM_ALLOC(2u * u16Count));
        u16 u16Ret = EQM_ERR_NO_MEMORY;
        if (pu8Ids != nullptr) {
            (void)m_stSigs.GetSigs(p->au8Key, pu8Ids);
            u16Ret = pData->SendSigValues(IVRA_MSG_EQ_SIG_REPORT, 0, KeySecond(p), false, pu8Ids, u16Count);
            EQM_FREE(pu8Ids);
        }
        if (u16Ret != 0) {
            EQM_LOG_ERR("tre0x%x", u16Ret);
        }
    }
    return 0;
}

u16 CPluginRegTypeEquipSig::Report(const void *pRecord)
{
    const EquipTypeSigReport *pstReport = static_cast<const EquipTypeSigReport *>(pRecord);
    if (pstReport == nullptr || pstReport->pRecord == nullptr) {
        return 1;
    }
    if (pstReport->u32Kind == EQM_REPORT_KIND_SIG_CHANGE) {
        return ReportChange(static_cast<const EquipSigChangeRecord *>(pstReport->pRecord));
    }
    if (pstReport->u32Kind == EQM_REPORT_KIND_NEW_EQUIP) {
        return ReportNewEquip(static_cast<const EquipNewInstanceRecord *>(pstReport->pRecord));
    }
    return EQM_ERR_REPORT_KIND;
}

/* ---- slot 3: signals of one equipment ---- */

u16 CPluginRegEquipSig::Register(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16EquipId);
    (void)reader.GetU16(&u16Count);
    const u8 *pu8Ids = reader.Take(2u * u16Count);
    if (pu8Ids == nullptr || !EquipIsModuleId(pstMsg->u16SrcModule)) {
        (void)EquipAnswerCode(pstMsg, 1);
        return (pu8Ids == nullptr) ? EQM_ERR_MSG_SHORT : EQM_ERR_SUB_MODULE;
    }
    u8 au8Key[EQM_SUB_KEY_LEN];
    EquipSubKey(u16EquipId, pstMsg->u16SrcModule, au8Key);
    CPayloadReader ids(pu8Ids, 2u * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16SigId = 0;
        (void)ids.GetU16(&u16SigId);
        u16 u16Ret = m_stSigs.AddSig(au8Key, u16SigId);
        if (u16Ret != 0) {
            (void)EquipAnswerCode(pstMsg, 1);
            return u16Ret;
        }
    }
    return 0;
}

u16 CPluginRegEquipSig::DropEquip(u32, const EquipInfo *pstInfo)
{
    if (pstInfo == nullptr) {
        return 1;
    }
    Prefix prefix(pstInfo->u16EquipId);
    for (SubNode *p = m_stSigs.NextNode(nullptr, prefix.au8, 2, 0); p != nullptr;
         p = m_stSigs.NextNode(nullptr, prefix.au8, 2, 0)) {
        u8 au8Key[EQM_SUB_KEY_LEN];
        memcpy(au8Key, p->au8Key, EQM_SUB_KEY_LEN);
        (void)m_stSigs.RemoveKey(au8Key);
    }
    return 0;
}

u16 CPluginRegEquipSig::Report(const void *pRecord)
{
    const EquipSigReport *pstReport = static_cast<const EquipSigReport *>(pRecord);
    CEquipBaseData *pData =
        (pstReport != nullptr && pstReport->pEquip != nullptr) ? pstReport->pEquip->GetData() : nullptr;
    if (pData == nullptr) {
        return 1;
    }
    Prefix prefix(pstReport->u16EquipId);
    for (SubNode *p = m_stSigs.NextNode(nullptr, prefix.au8, 2, pstReport->u16SigId); p != nullptr;
         p = m_stSigs.NextNode(p, prefix.au8, 2, pstReport->u16SigId)) {
        (void)pData->SendSigReport(pstReport->u16SigId, KeySecond(p), 0, pstReport->u16Length, pstReport->pValue);
    }
    return 0;
}

/* ---- slot 4: equipment types a module does not want to see ---- */

u16 CPluginRegEquipShield::Register(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    (void)reader.GetU16(&u16Count);
    const u8 *pu8Types = reader.Take(2u * u16Count);
    u16 u16Ret = 0;
    if (pu8Types == nullptr) {
        u16Ret = EQM_ERR_MSG_SHORT;
    } else if (!EquipIsModuleId(pstMsg->u16SrcModule)) {
        u16Ret = EQM_ERR_SUB_MODULE;
    } else if (u16Count == 0) {
        u16Ret = EQM_ERR_SHIELD_EMPTY;
    }
    CPayloadReader types(pu8Types, (u16Ret == 0) ? 2u * u16Count : 0u);
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        u16 u16TypeId = 0;
        (void)types.GetU16(&u16TypeId);
        u16Ret = (m_pTables != nullptr) ? m_pTables->IsEquipTypeRegistered(u16TypeId) : EQM_ERR_TYPE_NOT_REGISTERED;
    }
    u8 au8Key[EQM_SUB_KEY_LEN];
    EquipSubKey(pstMsg->u16SrcModule, 0, au8Key);
    types = CPayloadReader(pu8Types, (u16Ret == 0) ? 2u * u16Count : 0u);
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        u16 u16TypeId = 0;
        (void)types.GetU16(&u16TypeId);
        u16Ret = m_stSigs.AddSig(au8Key, u16TypeId);
    }
    (void)EquipAnswerCode(pstMsg, (u16Ret == 0) ? 0 : 1);
    return u16Ret;
}

u16 CPluginRegEquipShield::DropEquip(u32, const EquipInfo *) { return 0; }

u16 CPluginRegEquipShield::Report(const void *pRecord)
{
    const EquipShieldQuestion *pstQuestion = static_cast<const EquipShieldQuestion *>(pRecord);
    if (pstQuestion == nullptr || pstQuestion->pFactory == nullptr || pstQuestion->pAnswer == nullptr) {
        return 1;
    }
    if (pstQuestion->u16Operation > 1) {
        return 1;
    }
    u16 u16Count = 0;
    u16 u16Ret = pstQuestion->pFactory->GetTypeNum(&u16Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 *pu16Types = nullptr;
    if (u16Count != 0) {
        pu16Types = static_cast<u16 *>(EQM_ALLOC(static_cast<u32>(u16Count) * sizeof(u16)));
        if (pu16Types == nullptr) {
            return EQM_ERR_NO_MEMORY;
        }
        memset(pu16Types, 0, u16Count * sizeof(u16));
        u16Ret = pstQuestion->pFactory->GetTypeList(pu16Types);
        if (u16Ret != 0) {
            EQM_FREE(pu16Types);
            return u16Ret;
        }
    }
    u8 au8Key[EQM_SUB_KEY_LEN];
    EquipSubKey(pstQuestion->u16Module, 0, au8Key);
    u16 u16Kept = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        if (m_stSigs.HasSig(au8Key, pu16Types[i]) != 0) {
            pu16Types[u16Kept++] = pu16Types[i];
        }
    }
    if (pstQuestion->u16Operation == 0) {
        *static_cast<u16 *>(pstQuestion->pAnswer) = u16Kept;
    } else if (u16Kept != 0) {
        memcpy(pstQuestion->pAnswer, pu16Types, u16Kept * sizeof(u16));
    }
    if (pu16Types != nullptr) {
        EQM_FREE(pu16Types);
    }
    return 0;
}

/* ---- slot 7: equipment info changes, one message per tick ---- */

CPluginRegEquipChangeInfo::CPluginRegEquipChangeInfo(u16 u16Slot, u16 u16ExtraSize,
                                                     CEquipManagerFacAndObjManage *pTables)
    : CPluginRegProcessBase(u16Slot, u16ExtraSize, pTables)
{
    m_stPending.SetMemHandle(EquipMgrMemHandle());
}

u16 CPluginRegEquipChangeInfo::Register(const MsgHead *pstMsg)
{
    if (!EquipIsModuleId(pstMsg->u16SrcModule)) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_SUB_MODULE;
    }
    if (IsPluginUnreg(pstMsg->u16SrcModule) != 0 && NewPluginNode(pstMsg) == nullptr) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_NO_MEMORY;
    }
    const u16 u16Count = (m_pTables != nullptr) ? m_pTables->GetEquipNum() : 0;
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 4u + EQUIP_INFO_LEN * u16Count);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &pu8At);
    IVRA_PutU16LE(u16Count, &pu8At);
    for (u16 i = 0; i < u16Count; ++i) {
        CIvraEquipmentBase *pEquip = m_pTables->GetEquipByIndex(i);
        EquipInfo stInfo = {};
        if (pEquip == nullptr || pEquip->GetEquipInfo(&stInfo) != 0) {
            EQM_LOG_ERR("ge");
            IVRA_MsgFree(pstAnswer);
            return 1;
        }
        PackInfoTypeFirst(stInfo, &pu8At);
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

u16 CPluginRegEquipChangeInfo::DropEquip(u32, const EquipInfo *) { return 0; }

u16 CPluginRegEquipChangeInfo::Report(const void *pRecord)
{
    if (pRecord == nullptr) {
        return 1;
    }
    EquipInfo *pstCopy = static_cast<EquipInfo *>(m_stPending.Insert(sizeof(EquipInfo)));
    if (pstCopy == nullptr) {
        return 1;
    }
    *pstCopy = *static_cast<const EquipInfo *>(pRecord);
    return 0;
}

u16 CPluginRegEquipChangeInfo::SendPendingReports()
{
    const u16 u16Pending = m_stPending.GetCount();
    u16 u16Result = 0;
    for (UniListNode *pModule = m_stList.GetHead(); pModule != nullptr && u16Pending != 0;
         pModule = CUnidirectionalList::GetNext(pModule)) {
        /* the changes, newest first; more than one message can carry go in further messages */
        UniListNode *pEntry = m_stPending.GetHead();
        while (pEntry != nullptr) {
            u32 u32Left = 0;
            for (UniListNode *p = pEntry; p != nullptr && u32Left < kInfoEntriesMax; p = CUnidirectionalList::GetNext(p)) {
                ++u32Left;
            }
            MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_INFO_CHANGE, 0,
                                            static_cast<u16>(2 + EQUIP_INFO_LEN * u32Left));
            u16 u16Ret = EQM_ERR_MSG_ALLOC;
            if (pstMsg != nullptr) {
                u8 *pu8At = IVRA_MsgPayload(pstMsg);
                IVRA_PutU16LE(static_cast<u16>(u32Left), &pu8At);
                for (u32 i = 0; i < u32Left; ++i, pEntry = CUnidirectionalList::GetNext(pEntry)) {
                    PackInfoTypeFirst(*static_cast<const EquipInfo *>(CUnidirectionalList::Payload(pEntry)), &pu8At);
                }
                u16Ret = EquipPostMsg(ModuleOf(pModule)->u16Module, pstMsg);
            }
            if (u16Ret != 0) {
                EQM_LOG_ERR("%x", u16Ret);
                u16Result = u16Ret;
                break;
            }
        }
    }
    m_stPending.Clear();
    return u16Result;
}

/* ---- start-up ---- */

namespace {

template <typename TObject>
u16 InstallRegObject(u16 u16Slot, TObject **ppObject)
{
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    CEquipManagerFacAndObjManage *pTables = (pReport != nullptr) ? pReport->GetFacAndObjManage() : nullptr;
    if (pTables == nullptr) {
        return EQM_ERR_REPORT_NO_PROCESSOR;
    }
    TObject *pObject = new TObject(u16Slot, 0, pTables);
    if (pObject == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    u16 u16Ret = pReport->SetRegObj(u16Slot, pObject);
    if (u16Ret != 0) {
        delete pObject;
        return u16Ret;
    }
    if (ppObject != nullptr) {
        *ppObject = pObject;
    }
    return 0;
}

}  // namespace

u16 PluginRegEquipChangeInit(void) { return InstallRegObject<CPluginRegEquipChange>(EQM_REPORT_EQUIP_CHANGE, nullptr); }
u16 PluginRegTypeEquipSigInit(void) { return InstallRegObject<CPluginRegTypeEquipSig>(EQM_REPORT_TYPE_SIG, nullptr); }
u16 PluginRegEquipSigInit(void) { return InstallRegObject<CPluginRegEquipSig>(EQM_REPORT_EQUIP_SIG, nullptr); }
u16 PluginRegEquipShieldInit(void) { return InstallRegObject<CPluginRegEquipShield>(EQM_REPORT_SHIELD, nullptr); }

u16 PluginRegEquipChangeInfoInit(void)
{
    CPluginRegEquipChangeInfo *pObject = nullptr;
    u16 u16Ret = InstallRegObject<CPluginRegEquipChangeInfo>(EQM_REPORT_INFO_CHANGE, &pObject);
    if (u16Ret == 0) {
        /* from now on the changes of each tick are sent */
        CEquipManagerReportProcess::GetInstance()->SetTimedObj(pObject);
    }
    return u16Ret;
}
