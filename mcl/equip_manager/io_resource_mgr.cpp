/*
 * IO-resource manager: the table of registered points, admission, holding
 * and releasing, the status reports and the messages 0x0161..0x0166.
 */
#include "io_resource_mgr.h"

#include <cstring>
#include <new>

#include "equip_msg_util.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

enum AdmissionAction : u8 {
    kTake = 1,      /* a free point gets its first holder */
    kShare = 2,     /* a further holder in shared mode */
};

struct AdmissionRow {
    u16 u16Current;
    u16 u16Requested;
    AdmissionAction eAction;
};

/* Tested in this order; every other pair is refused. */
const AdmissionRow kAdmission[] = {
    /* current            requested           action */
    {IORES_MODE_FREE,     1,                  kTake},
    {IORES_MODE_FREE,     2,                  kTake},
    {IORES_MODE_FREE,     3,                  kTake},
    {IORES_MODE_SHARED,   IORES_MODE_SHARED,  kShare},
    {IORES_MODE_FREE,     4,                  kTake},
};

constexpr u32 kApplyPayload = 12;   /* request (8 bytes) and owner (4 bytes) */

CIoResourceManager *g_pIoResource = nullptr;
u16 g_au16StatusSubscribers[IORES_STATUS_SUBSCRIBERS];
u16 g_u16StatusSubscriberCount = 0;

bool SameOwner(const IoResourceOwner &a, const IoResourceOwner &b)
{
    return a.u16EquipId == b.u16EquipId && a.u16Tag == b.u16Tag;
}

const AdmissionRow *Admission(u16 u16Current, u16 u16Requested)
{
    for (const AdmissionRow &row : kAdmission) {
        if (row.u16Current == u16Current && row.u16Requested == u16Requested) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

/* ---- table ---- */

void *CIoResourceManager::Alloc(u32 u32Size)
{
    return QTA_MemAlloc_F(m_u32Handle, 0, u32Size != 0 ? u32Size : 1, __FILE__, __LINE__);
}

void CIoResourceManager::Free(void *p)
{
    if (p != nullptr) {
        QTA_MemFree_F(m_u32Handle, p, __FILE__, __LINE__);
    }
}

void CIoResourceManager::FreeTable(IoResourceTable *pstTable, bool bOwners)
{
    if (pstTable == nullptr) {
        return;
    }
    for (u16 r = 0; pstTable->pstRows != nullptr && r < pstTable->u16Rows; ++r) {
        IoResourceRow &row = pstTable->pstRows[r];
        for (u16 i = 0; bOwners && row.pstItems != nullptr && i < row.u16Items; ++i) {
            Free(row.pstItems[i].pstOwners);
        }
        Free(row.pstItems);
    }
    Free(pstTable->pstRows);
    Free(pstTable);
}

CIoResourceManager::~CIoResourceManager()
{
    FreeTable(m_pstTable, true);
    m_pstTable = nullptr;
}

IoResourceRow *CIoResourceManager::FindRow(u16 u16Kind) const
{
    for (u16 r = 0; m_pstTable != nullptr && r < m_pstTable->u16Rows; ++r) {
        if (m_pstTable->pstRows[r].u16Kind == u16Kind) {
            return &m_pstTable->pstRows[r];
        }
    }
    return nullptr;
}

IoResourceItem *CIoResourceManager::FindItem(u16 u16Kind, u16 u16Index) const
{
    IoResourceRow *pstRow = FindRow(u16Kind);
    if (pstRow == nullptr || u16Index == 0) {
        return nullptr;   /* index 0 names no point */
    }
    for (u16 i = 0; i < pstRow->u16Items; ++i) {
        if (pstRow->pstItems[i].u16Index == u16Index) {
            return &pstRow->pstItems[i];
        }
    }
    return nullptr;
}

const IoResourceItem *CIoResourceManager::GetItem(u16 u16Kind, u16 u16Index) const
{
    return FindItem(u16Kind, u16Index);
}

u16 CIoResourceManager::GetResourceCount(u16 u16Kind) const
{
    const IoResourceRow *pstRow = FindRow(u16Kind);
    return (pstRow != nullptr) ? pstRow->u16Items : 0;
}

u16 CIoResourceManager::BuildTable(u16 u16KindCount, const IoResourceKind *pstKinds)
{
    IoResourceTable *pstTable = static_cast<IoResourceTable *>(Alloc(sizeof(IoResourceTable)));
    if (pstTable == nullptr) {
        return IORES_ERR_NO_MEMORY;
    }
    pstTable->u16Rows = 0;
    pstTable->pstRows = static_cast<IoResourceRow *>(Alloc(static_cast<u32>(u16KindCount) * sizeof(IoResourceRow)));
    if (pstTable->pstRows == nullptr) {
        FreeTable(pstTable, false);
        return IORES_ERR_NO_MEMORY;
    }
    for (u16 k = 0; k < u16KindCount; ++k) {
        IoResourceRow &row = pstTable->pstRows[k];
        row = {pstKinds[k].u16Kind, pstKinds[k].u16Count, nullptr};
        row.pstItems = static_cast<IoResourceItem *>(Alloc(static_cast<u32>(row.u16Items) * sizeof(IoResourceItem)));
        pstTable->u16Rows = static_cast<u16>(k + 1);
        if (row.pstItems == nullptr) {
            FreeTable(pstTable, false);
            return IORES_ERR_NO_MEMORY;
        }
        for (u16 i = 0; i < row.u16Items; ++i) {
            row.pstItems[i] = {IORES_MODE_FREE, 0, pstKinds[k].pu16Index[i], nullptr};
        }
    }
    m_pstTable = pstTable;
    return 0;
}

u16 CIoResourceManager::MergeTable(u16 u16KindCount, const IoResourceKind *pstKinds)
{
    /* a copy of the table grows; it replaces the old one only when complete,
     * and the holdings (owner lists) move over unchanged */
    u32 u32MaxRows = static_cast<u32>(m_pstTable->u16Rows) + u16KindCount;
    if (u32MaxRows > 0xFFFFu) {
        return 1;
    }
    IoResourceTable *pstNew = static_cast<IoResourceTable *>(Alloc(sizeof(IoResourceTable)));
    if (pstNew == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    pstNew->u16Rows = 0;
    pstNew->pstRows = static_cast<IoResourceRow *>(Alloc(u32MaxRows * sizeof(IoResourceRow)));
    if (pstNew->pstRows == nullptr) {
        FreeTable(pstNew, false);
        return EQM_ERR_MSG_ALLOC;
    }
    bool bOk = true;
    for (u16 r = 0; r < m_pstTable->u16Rows && bOk; ++r) {
        const IoResourceRow &old = m_pstTable->pstRows[r];
        IoResourceRow &row = pstNew->pstRows[r];
        row = {old.u16Kind, old.u16Items, static_cast<IoResourceItem *>(Alloc(old.u16Items * sizeof(IoResourceItem)))};
        pstNew->u16Rows = static_cast<u16>(r + 1);
        bOk = row.pstItems != nullptr;
        if (bOk) {
            memcpy(row.pstItems, old.pstItems, old.u16Items * sizeof(IoResourceItem));
        }
    }
    for (u16 k = 0; k < u16KindCount && bOk; ++k) {
        const IoResourceKind &given = pstKinds[k];
        IoResourceRow *pstRow = nullptr;
        for (u16 r = 0; r < pstNew->u16Rows && pstRow == nullptr; ++r) {
            pstRow = (pstNew->pstRows[r].u16Kind == given.u16Kind) ? &pstNew->pstRows[r] : nullptr;
        }
        if (pstRow == nullptr) {
            pstRow = &pstNew->pstRows[pstNew->u16Rows];
            *pstRow = {given.u16Kind, 0, nullptr};
            pstNew->u16Rows = static_cast<u16>(pstNew->u16Rows + 1);
        }
        for (u16 i = 0; i < given.u16Count && bOk; ++i) {
            const u16 u16Index = given.pu16Index[i];
            bool bKnown = false;
            for (u16 j = 0; j < pstRow->u16Items && u16Index != 0 && !bKnown; ++j) {
                bKnown = pstRow->pstItems[j].u16Index == u16Index;
            }
            if (bKnown) {
                continue;
            }
            if (pstRow->u16Items == 0xFFFFu) {
                bOk = false;
                break;
            }
            IoResourceItem *pstItems =
                static_cast<IoResourceItem *>(Alloc((pstRow->u16Items + 1u) * sizeof(IoResourceItem)));
            bOk = pstItems != nullptr;
            if (bOk) {
                if (pstRow->u16Items != 0) {
                    memcpy(pstItems, pstRow->pstItems, pstRow->u16Items * sizeof(IoResourceItem));
                }
                pstItems[pstRow->u16Items] = {IORES_MODE_FREE, 0, u16Index, nullptr};
                Free(pstRow->pstItems);
                pstRow->pstItems = pstItems;
                pstRow->u16Items = static_cast<u16>(pstRow->u16Items + 1);
            }
        }
    }
    if (!bOk) {
        FreeTable(pstNew, false);
        return 1;
    }
    FreeTable(m_pstTable, false);
    m_pstTable = pstNew;
    return 0;
}

u16 CIoResourceManager::RegisterResources(u16 u16KindCount, const IoResourceKind *pstKinds)
{
    if (u16KindCount == 0 || pstKinds == nullptr) {
        return IORES_ERR_REGISTER_ARG;
    }
    for (u16 k = 0; k < u16KindCount; ++k) {
        if ((pstKinds[k].u16Count != 0 && pstKinds[k].pu16Index == nullptr) ||
            (m_pstTable != nullptr && pstKinds[k].u16Count == 0)) {
            return IORES_ERR_REGISTER_ARG;
        }
    }
    return (m_pstTable == nullptr) ? BuildTable(u16KindCount, pstKinds) : MergeTable(u16KindCount, pstKinds);
}

/* ---- holding ---- */

u16 CIoResourceManager::ApplyResource(IoResourceRequest stRequest, IoResourceOwner stOwner)
{
    IoResourceItem *pstItem = FindItem(stRequest.u16Kind, stRequest.u16Index);
    if (pstItem == nullptr) {
        return IORES_ERR_NOT_REGISTERED;
    }
    const AdmissionRow *pstRow = Admission(pstItem->u16Mode, stRequest.u16Mode);
    if (pstRow == nullptr) {
        return IORES_ERR_REFUSED;
    }
    if (pstRow->eAction == kTake) {
        if (pstItem->pstOwners != nullptr) {
            return 1;   /* a free point with holders: the table contradicts itself */
        }
        pstItem->pstOwners = static_cast<IoResourceOwner *>(Alloc(sizeof(IoResourceOwner)));
        if (pstItem->pstOwners == nullptr) {
            return IORES_ERR_NO_MEMORY;
        }
        pstItem->pstOwners[0] = stOwner;
        pstItem->u16Owners = 1;
        pstItem->u16Mode = stRequest.u16Mode;
    } else {
        if (pstItem->pstOwners == nullptr) {
            return 1;
        }
        bool bHeld = false;
        for (u16 i = 0; i < pstItem->u16Owners && !bHeld; ++i) {
            bHeld = SameOwner(pstItem->pstOwners[i], stOwner);
        }
        if (!bHeld) {
            if (pstItem->u16Owners == 0xFFFFu) {
                return IORES_ERR_NO_MEMORY;
            }
            IoResourceOwner *pstOwners =
                static_cast<IoResourceOwner *>(Alloc((pstItem->u16Owners + 1u) * sizeof(IoResourceOwner)));
            if (pstOwners == nullptr) {
                return IORES_ERR_NO_MEMORY;
            }
            memcpy(pstOwners, pstItem->pstOwners, pstItem->u16Owners * sizeof(IoResourceOwner));
            pstOwners[pstItem->u16Owners] = stOwner;
            Free(pstItem->pstOwners);
            pstItem->pstOwners = pstOwners;
            pstItem->u16Owners = static_cast<u16>(pstItem->u16Owners + 1);
        }
    }
    return SendStatusReport(stRequest.u16Kind, stRequest.u16Index, pstItem->u16Mode);
}

u16 CIoResourceManager::ReleaseResource(IoResourceRequest stRequest, IoResourceOwner stOwner)
{
    IoResourceItem *pstItem = FindItem(stRequest.u16Kind, stRequest.u16Index);
    if (pstItem == nullptr) {
        return IORES_ERR_NOT_REGISTERED;
    }
    if (pstItem->u16Mode != stRequest.u16Mode) {
        return IORES_ERR_MODE;
    }
    if (pstItem->pstOwners == nullptr || pstItem->u16Owners == 0) {
        return IORES_ERR_NO_OWNER;
    }
    u16 u16At = 0;
    while (u16At < pstItem->u16Owners && !SameOwner(pstItem->pstOwners[u16At], stOwner)) {
        ++u16At;
    }
    if (u16At == pstItem->u16Owners) {
        return IORES_ERR_NOT_OWNER;   /* only a holder releases; FreeResource frees whatever the owners */
    }
    if (pstItem->u16Owners == 1) {
        Free(pstItem->pstOwners);
        *pstItem = {IORES_MODE_FREE, 0, pstItem->u16Index, nullptr};
    } else {
        memmove(&pstItem->pstOwners[u16At], &pstItem->pstOwners[u16At + 1],
                (pstItem->u16Owners - u16At - 1u) * sizeof(IoResourceOwner));
        pstItem->u16Owners = static_cast<u16>(pstItem->u16Owners - 1);
    }
    return SendStatusReport(stRequest.u16Kind, stRequest.u16Index, pstItem->u16Mode);
}

u16 CIoResourceManager::ReleaseStep(u16 u16Kind, u16 u16Index)
{
    if (FindRow(u16Kind) == nullptr) {
        return IORES_RELEASE_NO_KIND;
    }
    IoResourceItem *pstItem = FindItem(u16Kind, u16Index);
    if (pstItem == nullptr) {
        return IORES_RELEASE_NO_INDEX;
    }
    if (pstItem->u16Mode == IORES_MODE_FREE) {
        return IORES_RELEASE_FREE;
    }
    Free(pstItem->pstOwners);
    *pstItem = {IORES_MODE_FREE, 0, u16Index, nullptr};
    (void)SendStatusReport(u16Kind, u16Index, IORES_MODE_FREE);
    return 0;
}

u16 CIoResourceManager::FreeResource(u32 u32KindAndIndex)
{
    u16 u16Ret = ReleaseStep(static_cast<u16>(u32KindAndIndex & 0xFFFFu), static_cast<u16>(u32KindAndIndex >> 16));
    if (u16Ret == 0) {
        return 0;
    }
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "0x%x", u16Ret);
    return (u16Ret == IORES_RELEASE_FREE) ? 0 : 1;
}

u16 CIoResourceManager::GetResourceMode(u16 u16Kind, u16 u16Index, u16 *pu16Mode)
{
    const IoResourceItem *pstItem = FindItem(u16Kind, u16Index);
    if (pu16Mode != nullptr) {
        *pu16Mode = (pstItem != nullptr) ? pstItem->u16Mode : IORES_MODE_FREE;
    }
    return (pstItem != nullptr) ? 0 : 1;
}

/* ---- status reports ---- */

u16 CIoResourceManager::AddStatusSubscriber(u16 u16Module)
{
    for (u16 i = 0; i < g_u16StatusSubscriberCount; ++i) {
        if (g_au16StatusSubscribers[i] == u16Module) {
            return 0;
        }
    }
    if (g_u16StatusSubscriberCount >= IORES_STATUS_SUBSCRIBERS) {
        return 1;
    }
    g_au16StatusSubscribers[g_u16StatusSubscriberCount++] = u16Module;
    return 0;
}

u16 CIoResourceManager::SendStatusReport(u16 u16Kind, u16 u16Index, u16 u16Mode)
{
    for (u16 i = 0; i < g_u16StatusSubscriberCount; ++i) {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_STATUS, 0, 6);
        if (pstMsg == nullptr) {
            return EQM_ERR_MSG_ALLOC;
        }
        u8 *pu8At = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Kind, &pu8At);
        IVRA_PutU16LE(u16Index, &pu8At);
        IVRA_PutU16LE(u16Mode, &pu8At);
        (void)EquipPostMsg(g_au16StatusSubscribers[i], pstMsg);
    }
    return 0;
}

/* ---- messages ---- */

u16 CIoResourceManager::AnswerResourceList(const MsgHead *pstMsg)
{
    u32 u32Len = 4;
    for (u16 r = 0; r < m_pstTable->u16Rows; ++r) {
        u32Len += 4u + 4u * m_pstTable->pstRows[r].u16Items;
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, u32Len);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &pu8At);
    IVRA_PutU16LE(m_pstTable->u16Rows, &pu8At);
    for (u16 r = 0; r < m_pstTable->u16Rows; ++r) {
        const IoResourceRow &row = m_pstTable->pstRows[r];
        IVRA_PutU16LE(row.u16Kind, &pu8At);
        IVRA_PutU16LE(row.u16Items, &pu8At);
        for (u16 i = 0; i < row.u16Items; ++i) {
            IVRA_PutU16LE(row.pstItems[i].u16Index, &pu8At);
            IVRA_PutU16LE(row.pstItems[i].u16Mode, &pu8At);
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

u16 CIoResourceManager::AnswerState(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Kind = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16Kind);
    (void)reader.GetU16(&u16Count);
    const u8 *pu8Indexes = reader.Take(2u * u16Count);
    const IoResourceRow *pstRow = FindRow(u16Kind);
    bool bValid = pu8Indexes != nullptr && u16Count != 0 && pstRow != nullptr && u16Count <= pstRow->u16Items;
    u32 u32Len = 6;
    CPayloadReader indexes(pu8Indexes, bValid ? 2u * u16Count : 0u);
    for (u16 i = 0; i < u16Count && bValid; ++i) {
        u16 u16Index = 0;
        (void)indexes.GetU16(&u16Index);
        const IoResourceItem *pstItem = FindItem(u16Kind, u16Index);
        bValid = pstItem != nullptr;
        u32Len += bValid ? 6u + 4u * pstItem->u16Owners : 0u;
    }
    if (!bValid) {
        (void)EquipAnswerCode(pstMsg, 2);
        return (pu8Indexes == nullptr) ? EQM_ERR_MSG_SHORT : 2;
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, u32Len);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &pu8At);
    IVRA_PutU16LE(u16Kind, &pu8At);
    IVRA_PutU16LE(u16Count, &pu8At);
    indexes = CPayloadReader(pu8Indexes, 2u * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16Index = 0;
        (void)indexes.GetU16(&u16Index);
        const IoResourceItem *pstItem = FindItem(u16Kind, u16Index);
        IVRA_PutU16LE(u16Index, &pu8At);
        IVRA_PutU16LE(pstItem->u16Mode, &pu8At);
        IVRA_PutU16LE(pstItem->u16Owners, &pu8At);
        for (u16 j = 0; j < pstItem->u16Owners; ++j) {
            IVRA_PutU16LE(pstItem->pstOwners[j].u16EquipId, &pu8At);
            IVRA_PutU16LE(pstItem->pstOwners[j].u16Tag, &pu8At);
        }
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

u16 CIoResourceManager::ProcIoMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    switch (pstMsg->u16MsgType) {
        case IVRA_MSG_EQ_IO_GET_RESOURCES:
            return (m_pstTable != nullptr) ? AnswerResourceList(pstMsg) : 1;
        case IVRA_MSG_EQ_IO_GET_STATE:
            return AnswerState(pstMsg);
        case IVRA_MSG_EQ_IO_REG_STATUS:
            if (!EquipIsModuleId(pstMsg->u16SrcModule) || AddStatusSubscriber(pstMsg->u16SrcModule) != 0) {
                (void)EquipAnswerCode(pstMsg, 1);
                return 1;
            }
            return (m_pstTable != nullptr) ? AnswerResourceList(pstMsg) : 1;
        case IVRA_MSG_EQ_IO_STATUS:
            return 0;   /* module 1's own report, nothing to do */
        case IVRA_MSG_EQ_IO_SET_STATE: {
            CPayloadReader reader(pstMsg);
            u16 u16Kind = 0;
            u16 u16Index = 0;
            (void)reader.GetU16(&u16Kind);
            (void)reader.GetU16(&u16Index);
            if (reader.Short()) {
                (void)EquipAnswerCode(pstMsg, IORES_RELEASE_NO_KIND);
                return EQM_ERR_MSG_SHORT;
            }
            u16 u16Ret = ReleaseStep(u16Kind, u16Index);
            u16 u16Post = EquipAnswerCode(pstMsg, u16Ret);
            return (u16Ret != 0) ? u16Ret : u16Post;
        }
        case IVRA_MSG_EQ_IO_APPLY: {
            if (pstMsg->u16PayloadLen != kApplyPayload) {
                return EquipAnswerCode(pstMsg, 1);
            }
            CPayloadReader reader(pstMsg);
            IoResourceRequest stRequest = {};
            IoResourceOwner stOwner = {};
            (void)reader.GetU16(&stRequest.u16Kind);
            (void)reader.GetU16(&stRequest.u16Mode);
            (void)reader.GetU16(&stRequest.u16Index);
            (void)reader.GetU16(&stRequest.u16Reserved);
            (void)reader.GetU16(&stOwner.u16EquipId);
            (void)reader.GetU16(&stOwner.u16Tag);
            u16 u16Ret = ApplyResource(stRequest, stOwner);
            u16 u16Answer = u16Ret;
            if (u16Ret == IORES_ERR_NOT_REGISTERED) {
                u16Answer = 1;
            } else if (u16Ret == IORES_ERR_REFUSED) {
                u16Answer = 2;
            }
            u16 u16Post = EquipAnswerCode(pstMsg, u16Answer);
            return (u16Answer == u16Ret && u16Ret != 0) ? u16Ret : u16Post;
        }
        default:
            return 1;
    }
}

/* ---- singleton ---- */

u16 IoResourceManagerInit(void)
{
    if (g_pIoResource != nullptr) {
        return 0;
    }
    u32 u32Handle = 0;
    if (QTA_HandleInitialize("IoResourceManager", &u32Handle) != 0) {
        return 1;
    }
    void *pBlock = QTA_MemAlloc_F(u32Handle, 0, sizeof(CIoResourceManager), __FILE__, __LINE__);
    if (pBlock == nullptr) {
        return 1;
    }
    g_pIoResource = new (pBlock) CIoResourceManager(u32Handle);
    return 0;
}

CIoResourceManager *GetIoResource(void) { return g_pIoResource; }

void CIoResourceManager::ResetForTest()
{
    FreeTable(m_pstTable, true);
    m_pstTable = nullptr;
}

void IoResourceManagerResetForTest(void)
{
    if (g_pIoResource != nullptr) {
        g_pIoResource->ResetForTest();
    }
    memset(g_au16StatusSubscribers, 0, sizeof(g_au16StatusSubscribers));
    g_u16StatusSubscriberCount = 0;
}
