/*
 * Alarm relations of one instance: which relay outputs each alarm drives.
 * Each alarm row has a head with chunks of ten entry slots; every entry is
 * held in the IO-resource manager in shared mode (owner: the equipment id
 * and the alarm id as tag) while the relation exists, and the alarm's relay
 * parameter follows the entry whose relay comes first in the relay table.
 *
 * Relations come, in this order, from the model's default table, the
 * system type and the relation file, where a record of the type (order and
 * equipment id 0) applies to every instance and a record of the instance
 * itself replaces it.
 */
#include <cstring>

#include "equip_alarm.h"
#include "equip_mem.h"
#include "equip_msg_util.h"
#include "equip_result.h"
#include "io_resource_mgr.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

// Builds the alarm-to-relay table of an instance, edits it on request and writes it back to the
// record file. InitRelations and RebuildRelations fill the heads stage by stage without taking
// holds, and HoldRelations takes them at the end, so an entry replaced by a later stage is never
// held. From then on SetAlarmRelations and ReleaseRelationsOf keep the slots, the holds and the
// saved record in step. The methods share m_pstHeads, where u16Count of a head has to equal its
// number of used slots. UpdateAlarmRelay derives the alarm's single relay value from the slots.
#define ALM_LOG(...) \
    IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, EQUIP_ALARM_LOG_SOURCE, __LINE__, __VA_ARGS__)

namespace {

// A slot is free when all four fields are zero, which is why zeroing a chunk or a head is enough
// to make it usable.
bool IsEmpty(const AlarmRelationEntry &stEntry)
{
    return stEntry.u16EquipTypeId == 0 && stEntry.u16EquipId == 0 && stEntry.u16SigId == 0 &&
           stEntry.u16Operation == 0;
}

// Compares the operation as well, so callers pass both sides in the form Stored gives them;
// otherwise an add and a remove of one relay would count as different.
bool SameEntry(const AlarmRelationEntry &a, const AlarmRelationEntry &b)
{
    return a.u16EquipTypeId == b.u16EquipTypeId && a.u16EquipId == b.u16EquipId && a.u16SigId == b.u16SigId &&
           a.u16Operation == b.u16Operation;
}

// Gives every entry the same operation, so that slots and search keys differ only by the relay
// they name. The parameter is a copy; the caller's entry keeps its requested operation.
AlarmRelationEntry Stored(AlarmRelationEntry stEntry)
{
    stEntry.u16Operation = EQUIP_ALARM_RELATION_ADD;
    return stEntry;
}

// Null while there is no equipment manager; callers have to test the result.
CIvraRelayRegistryIf *RelayRegistry()
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager != nullptr) ? pManager->GetRelayRegistry() : nullptr;
}

// Translates the signal reference of an entry into a relay resource id; 0 stands for no resource,
// also when there is no registry.
u16 ResourceOf(const AlarmRelationEntry &stEntry)
{
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    const AlarmSigRef stRef = {stEntry.u16EquipTypeId, stEntry.u16EquipId, stEntry.u16SigId};
    return (pRegistry != nullptr) ? pRegistry->GetResourceOfSig(&stRef) : 0;
}

/* Holds (or releases) the relay of an entry in shared mode for the owner. */
u16 ChangeHold(bool bHold, const AlarmRelationEntry &stEntry, IoResourceOwner stOwner)
{
    CIoResourceManager *pIo = GetIoResource();
    // Without an IO manager there is nothing to hold, and 0 lets the relations be built and
    // changed all the same.
    if (pIo == nullptr) {
        return 0;
    }
    const IoResourceRequest stRequest = {IORES_KIND_DO, IORES_MODE_SHARED, ResourceOf(stEntry), 0};
    u16 u16Ret = bHold ? pIo->ApplyResource(stRequest, stOwner) : pIo->ReleaseResource(stRequest, stOwner);
    if (u16Ret != 0) {
        ALM_LOG("ap0x%x", u16Ret);
    }
    return u16Ret;
}

/* Calls fn for every non-empty slot: the chunks after the first, then the first. */
template <typename Fn>
bool ForEachHeld(AlarmRelationHead *pstHead, Fn fn)
{
    // fn returns false to stop the walk, and the function then returns false too. With 12 entries
    // and no gaps, slots 11 and 12 are visited before slots 1 to 10. HoldRelations and ClearHead
    // use this order; saving and reading use ForEachInOrder.
    for (AlarmRelationChunk *pstChunk = pstHead->stFirst.pNext; pstChunk != nullptr; pstChunk = pstChunk->pNext) {
        for (AlarmRelationEntry &stEntry : pstChunk->astEntries) {
            if (!IsEmpty(stEntry) && !fn(stEntry)) {
                return false;
            }
        }
    }
    for (AlarmRelationEntry &stEntry : pstHead->stFirst.astEntries) {
        if (!IsEmpty(stEntry) && !fn(stEntry)) {
            return false;
        }
    }
    return true;
}

/* Calls fn for every non-empty slot in chunk and slot order. */
template <typename Fn>
void ForEachInOrder(const AlarmRelationHead *pstHead, Fn fn)
{
    // The walk cannot be stopped early, so a callback that wants the first match has to remember
    // that it has one.
    for (const AlarmRelationChunk *pstChunk = &pstHead->stFirst; pstChunk != nullptr; pstChunk = pstChunk->pNext) {
        for (const AlarmRelationEntry &stEntry : pstChunk->astEntries) {
            if (!IsEmpty(stEntry)) {
                fn(stEntry);
            }
        }
    }
}

}  // namespace

/* ---- heads and entries ---- */

AlarmRelationHead *CEquipAlarmSig::FindHead(u16 u16EquipId, u16 u16AlarmId)
{
    // The null test in the loop condition covers the time before the heads exist. InitRelations
    // gives every head the instance's own equipment id, so the id of another instance finds
    // nothing.
    for (u16 i = 0; m_pstHeads != nullptr && i < m_u16HeadCount; ++i) {
        if (m_pstHeads[i].u16EquipId == u16EquipId && m_pstHeads[i].u16AlarmId == u16AlarmId) {
            return &m_pstHeads[i];
        }
    }
    return nullptr;
}

// Searches by type instead of instance, because the rows of the default table carry a type id and
// no equipment id.
AlarmRelationHead *CEquipAlarmSig::FindHeadOfAlarm(u16 u16TypeId, u16 u16AlarmId)
{
    for (u16 i = 0; m_pstHeads != nullptr && i < m_u16HeadCount; ++i) {
        if (m_pstHeads[i].u16EquipTypeId == u16TypeId && m_pstHeads[i].u16AlarmId == u16AlarmId) {
            return &m_pstHeads[i];
        }
    }
    return nullptr;
}

bool CEquipAlarmSig::HasEntry(const AlarmRelationHead *pstHead, const AlarmRelationEntry &stEntry) const
{
    const AlarmRelationEntry stWanted = Stored(stEntry);
    bool bFound = false;
    ForEachInOrder(pstHead, [&](const AlarmRelationEntry &stSlot) { bFound = bFound || SameEntry(stSlot, stWanted); });
    return bFound;
}

// Puts the entry in the first free slot, so a gap left by RemoveEntry is filled before the list
// grows. Duplicates are not checked here, and no hold is taken; both are up to the caller. Returns
// 1 if a further chunk cannot be allocated, with the head unchanged.
u16 CEquipAlarmSig::AddEntry(AlarmRelationHead *pstHead, const AlarmRelationEntry &stEntry)
{
    const AlarmRelationEntry stNew = Stored(stEntry);
    if (IsEmpty(stNew)) {
        return 0;   /* an all-zero entry names no relay */
    }
    AlarmRelationChunk *pstLast = nullptr;
    for (AlarmRelationChunk *pstChunk = &pstHead->stFirst; pstChunk != nullptr; pstChunk = pstChunk->pNext) {
        for (AlarmRelationEntry &stSlot : pstChunk->astEntries) {
            if (IsEmpty(stSlot)) {
                stSlot = stNew;
                ++pstHead->u16Count;
                return 0;
            }
        }
        // Remembers the tail, since pstChunk is null once the loop has passed the last chunk.
        // There is at least stFirst, so pstLast is set when the loop ends.
        pstLast = pstChunk;
    }
    AlarmRelationChunk *pstChunk = static_cast<AlarmRelationChunk *>(EQM_ALLOC(sizeof(AlarmRelationChunk)));
    if (pstChunk == nullptr) {
        return 1;
    }
    // Marks the other slots free and ends the list, as pNext becomes null. With ten full slots,
    // the eleventh entry lands in slot 0 of this chunk.
    memset(pstChunk, 0, sizeof(*pstChunk));
    pstChunk->astEntries[0] = stNew;
    pstLast->pNext = pstChunk;
    ++pstHead->u16Count;
    return 0;
}

// Frees the first matching slot and leaves its chunk in the list for later use. The operation of
// stEntry does not matter for the match. Returns 1 if the head lacks the relay; the hold has to be
// released separately.
u16 CEquipAlarmSig::RemoveEntry(AlarmRelationHead *pstHead, const AlarmRelationEntry &stEntry)
{
    const AlarmRelationEntry stWanted = Stored(stEntry);
    for (AlarmRelationChunk *pstChunk = &pstHead->stFirst; pstChunk != nullptr; pstChunk = pstChunk->pNext) {
        for (AlarmRelationEntry &stSlot : pstChunk->astEntries) {
            if (!IsEmpty(stSlot) && SameEntry(stSlot, stWanted)) {
                stSlot = AlarmRelationEntry{};
                --pstHead->u16Count;
                return 0;
            }
        }
    }
    return 1;
}

// Empties a head but keeps its type, equipment and alarm ids. Pass bRelease as true only when the
// entries are held: the building stages pass false, because HoldRelations has not run for their
// entries yet.
void CEquipAlarmSig::ClearHead(AlarmRelationHead *pstHead, bool bRelease)
{
    // Has to run before the chunks are freed, because the release reads the entries from them.
    if (bRelease) {
        (void)ForEachHeld(pstHead, [&](AlarmRelationEntry &stEntry) {
            (void)ReleaseEntry(stEntry, pstHead->u16AlarmId);
            return true;
        });
    }
    AlarmRelationChunk *pstChunk = pstHead->stFirst.pNext;
    while (pstChunk != nullptr) {
        // The successor is read before the chunk is freed; afterwards pstChunk must not be
        // touched.
        AlarmRelationChunk *pstNext = pstChunk->pNext;
        EQM_FREE(pstChunk);
        pstChunk = pstNext;
    }
    // The first chunk is part of the head, so it is zeroed and not freed. This also clears its
    // pNext, which still points to freed memory here.
    memset(&pstHead->stFirst, 0, sizeof(pstHead->stFirst));
    pstHead->u16Count = 0;
}

void CEquipAlarmSig::FreeHeads()
{
    if (m_pstHeads == nullptr) {
        m_u16HeadCount = 0;
        return;
    }
    // Each head gives back its holds and its extra chunks before the array that contains the heads
    // goes.
    for (u16 i = 0; i < m_u16HeadCount; ++i) {
        ClearHead(&m_pstHeads[i], true);
    }
    EQM_FREE(m_pstHeads);
    m_pstHeads = nullptr;
    m_u16HeadCount = 0;
}

/* ---- IO resources ---- */

u16 CEquipAlarmSig::HoldEntry(const AlarmRelationEntry &stEntry, u16 u16AlarmId)
{
    // The alarm id is part of the owner, so two alarms that drive the same relay hold it
    // separately. ReleaseEntry has to build the same owner for the release to match.
    return ChangeHold(true, stEntry, IoResourceOwner{m_u16EquipId, u16AlarmId});
}

u16 CEquipAlarmSig::ReleaseEntry(const AlarmRelationEntry &stEntry, u16 u16AlarmId)
{
    return ChangeHold(false, stEntry, IoResourceOwner{m_u16EquipId, u16AlarmId});
}

// Takes the holds for all heads after building. It expects heads to exist and returns 1 if there
// are none; the first refused hold ends the walk and its error is returned.
u16 CEquipAlarmSig::HoldRelations()
{
    if (m_pstHeads == nullptr || m_u16HeadCount == 0) {
        ALM_LOG("init err");
        return 1;
    }
    if (GetIoResource() == nullptr) {
        return 0;
    }
    for (u16 i = 0; i < m_u16HeadCount; ++i) {
        AlarmRelationHead *pstHead = &m_pstHeads[i];
        if (pstHead->u16Count == 0) {
            continue;
        }
        u16 u16Ret = 0;
        (void)ForEachHeld(pstHead, [&](AlarmRelationEntry &stEntry) {
            // The result is kept outside the lambda, because the walk itself only reports whether
            // it was stopped.
            u16Ret = HoldEntry(stEntry, pstHead->u16AlarmId);
            if (u16Ret != 0) {
                ALM_LOG("apply res etid=%#x eid=%#x rsid=%#x err=0x%x", stEntry.u16EquipTypeId, stEntry.u16EquipId,
                        stEntry.u16SigId, u16Ret);
            }
            return u16Ret == 0;
        });
        if (u16Ret != 0) {
            ALM_LOG("apply etid=%#x eid=%#x rsid=%#x err=0x%x", pstHead->u16EquipTypeId, pstHead->u16EquipId,
                    pstHead->u16AlarmId, u16Ret);
            return u16Ret;
        }
    }
    return 0;
}

/* ---- building the relations ---- */

u16 CEquipAlarmSig::InitRelations(const void *pRelTable, const EquipAlarmDesc *pstRows, u16 u16Count)
{
    m_pRelTable = pRelTable;
    FreeHeads();
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    u16 u16Ret = pDefs->PrepareRelationFile();
    // A failure here is only logged, and building goes on with the defaults; LoadRelationFile
    // reports its own error if the file cannot be used.
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
    }
    // FreeHeads has just removed the heads, so without rows this call ends in the error return of
    // HoldRelations, which is 1.
    if (pstRows == nullptr || u16Count == 0) {
        return HoldRelations();
    }
    m_pstHeads = static_cast<AlarmRelationHead *>(EQM_ALLOC(u16Count * sizeof(AlarmRelationHead)));
    if (m_pstHeads == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    // Zeroing makes every slot free, sets the counts to 0 and ends each chunk list, which AddEntry
    // relies on.
    memset(m_pstHeads, 0, u16Count * sizeof(AlarmRelationHead));
    for (u16 i = 0; i < u16Count; ++i) {
        m_pstHeads[i].u16EquipTypeId = m_u16TypeId;
        m_pstHeads[i].u16EquipId = m_u16EquipId;
        m_pstHeads[i].u16AlarmId = pstRows[i].u16AlarmId;
    }
    m_u16HeadCount = u16Count;
    // The order of the stages decides which relation wins, and the holds have to come last. A
    // failed stage does not stop the next ones; the first error is what the caller gets. If the
    // defaults return 0, the file 5 and the holds 7, the result is 5.
    u16 u16First = AddDefaultRelations();
    AddSystemTypeRelations();
    u16Ret = LoadRelationFile(false);
    u16First = (u16First != 0) ? u16First : u16Ret;
    u16Ret = HoldRelations();
    return (u16First != 0) ? u16First : u16Ret;
}

// Builds the relations anew in the existing heads, for instance to return to the defaults once the
// relation file is gone. The list of alarms stays as InitRelations set it.
u16 CEquipAlarmSig::RebuildRelations()
{
    if (m_pstHeads == nullptr || m_u16HeadCount == 0) {
        return EQM_ERR_RELATION_REBUILD;
    }
    // The old holds are given back first, while the entries that name them still exist; the stages
    // below then replace those entries.
    for (u16 i = 0; i < m_u16HeadCount; ++i) {
        ClearHead(&m_pstHeads[i], true);
    }
    u16 u16First = AddDefaultRelations();
    AddSystemTypeRelations();
    // With true, a file that cannot be opened counts as having no records, so the rebuild does not
    // fail because of it.
    u16 u16Ret = LoadRelationFile(true);
    u16First = (u16First != 0) ? u16First : u16Ret;
    u16Ret = HoldRelations();
    return (u16First != 0) ? u16First : u16Ret;
}

// Adds to what the head already has, so two table rows for one alarm are combined. Rows of another
// type or of an alarm without a head are skipped. A failed add does not end the loop; the first
// error is returned.
u16 CEquipAlarmSig::AddDefaultRelations()
{
    const EquipAlarmRelationTable *pstTable = static_cast<const EquipAlarmRelationTable *>(m_pRelTable);
    if (pstTable == nullptr || pstTable->pstRows == nullptr) {
        return 0;
    }
    u16 u16First = 0;
    for (u16 r = 0; r < pstTable->u16Count; ++r) {
        const EquipAlarmRelationRow &stRow = pstTable->pstRows[r];
        AlarmRelationHead *pstHead = FindHeadOfAlarm(stRow.u16EquipTypeId, stRow.u16AlarmId);
        for (u16 e = 0; pstHead != nullptr && stRow.pstEntries != nullptr && e < stRow.u16Count; ++e) {
            u16 u16Ret = AddEntry(pstHead, stRow.pstEntries[e]);
            u16First = (u16First != 0) ? u16First : u16Ret;
        }
    }
    return u16First;
}

void CEquipAlarmSig::AddSystemTypeRelations()
{
    for (u16 i = 0; i < m_u16HeadCount; ++i) {
        AlarmRelationHead *pstHead = &m_pstHeads[i];
        AlarmRelationEntry astEntries[EQUIP_ALARM_SYSTYPE_RELATIONS_MAX];
        const u16 u16Entries = EquipAlarmSystemTypeRelations(pstHead->u16EquipTypeId, pstHead->u16AlarmId, astEntries,
                                                             EQUIP_ALARM_SYSTYPE_RELATIONS_MAX);
        // No entries for this system type means that the defaults stay. Otherwise they are
        // replaced as a whole, not merged.
        if (u16Entries == 0) {
            continue;
        }
        ClearHead(pstHead, false);
        for (u16 e = 0; e < u16Entries; ++e) {
            if (AddEntry(pstHead, astEntries[e]) != 0) {
                ALM_LOG("!");
                // An alarm whose list could not be built completely is left with no relation from
                // this stage, not with part of it.
                ClearHead(pstHead, false);
                break;
            }
        }
    }
}

// Record layout: a u16 count, then for each entry type, equipment id, signal id and operation as
// u16. The stored operation has no effect, since AddEntry sets its own. An alarm without a head is
// ignored and gives 0.
u16 CEquipAlarmSig::ApplyRelationRecord(u16 u16AlarmId, const u8 *pu8Data, u16 u16Length)
{
    AlarmRelationHead *pstHead = FindHead(m_u16EquipId, u16AlarmId);
    if (pstHead == nullptr) {
        return 0;
    }
    CPayloadReader reader(pu8Data, u16Length);
    u16 u16Entries = 0;
    // The length is checked before the head is cleared, so the unchecked reads below stay within
    // the data. A count of 3 needs three full entries after the count field.
    if (!reader.GetU16(&u16Entries) || !reader.Has(EQUIP_ALARM_RELATION_ENTRY_LEN * u16Entries)) {
        return EQM_ERR_RELATION_SLOTS;   /* a record whose count runs past its data is left alone */
    }
    // The record replaces the list even when its count is 0. That is how an alarm whose relations
    // were all removed stays without them after loading, although the default table names some.
    ClearHead(pstHead, false);
    for (u16 e = 0; e < u16Entries; ++e) {
        AlarmRelationEntry stEntry = {};
        (void)reader.GetU16(&stEntry.u16EquipTypeId);
        (void)reader.GetU16(&stEntry.u16EquipId);
        (void)reader.GetU16(&stEntry.u16SigId);
        (void)reader.GetU16(&stEntry.u16Operation);
        if (AddEntry(pstHead, stEntry) != 0) {
            return EQM_ERR_NO_MEMORY;
        }
    }
    u16 u16Ret = UpdateAlarmRelay(m_u16EquipId, u16AlarmId);
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
    }
    return 0;
}

// Applies the records of the type and then those of this instance. bMissingIsEmpty turns only the
// error for a file that cannot be opened into success; other errors are returned in both cases.
u16 CEquipAlarmSig::LoadRelationFile(bool bMissingIsEmpty)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    CEquipRecordFile *pFile = pDefs->GetRelationRecordFile();
    u16 u16Records = 0;
    u16 u16Ret = pFile->GetVarCount(&u16Records);
    if (u16Ret != 0) {
        return (bMissingIsEmpty && u16Ret == EQM_ERR_REC_OPEN) ? 0 : u16Ret;
    }
    const u16 u16Order = Order();
    /* first the records of the type, then this instance's own, which replace them */
    for (int iPass = 0; iPass < 2; ++iPass) {
        for (u16 i = 0; i < u16Records; ++i) {
            u16 u16Length = 0;
            // A record that cannot be measured or read is skipped, and the others still count.
            if (pFile->GetVarLenByIndex(i, &u16Length) != 0) {
                continue;
            }
            // The extra byte avoids a request for zero bytes when a record is empty.
            u8 *pu8Data = static_cast<u8 *>(EQM_ALLOC(u16Length + 1u));
            u8 au8Key[8] = {0};
            if (pu8Data == nullptr) {
                return EQM_ERR_NO_MEMORY;
            }
            if (pFile->ReadVarByIndex(i, &u16Length, au8Key, pu8Data, u16Length) == 0) {
                // The fields have to be read in the order in which SaveHead writes them: type,
                // order, alarm id, equipment id.
                const u8 *p = au8Key;
                u16 u16TypeId = 0;
                u16 u16KeyOrder = 0;
                u16 u16AlarmId = 0;
                u16 u16EquipId = 0;
                IVRA_GetU16LE(&p, &u16TypeId);
                IVRA_GetU16LE(&p, &u16KeyOrder);
                IVRA_GetU16LE(&p, &u16AlarmId);
                IVRA_GetU16LE(&p, &u16EquipId);
                const bool bTypeWide = u16KeyOrder == 0 && u16EquipId == 0;
                // An equipment id decides alone; a key without one is matched by its order. For an
                // instance with id 7 and order 2, the keys (order 2, id 0) and (order 3, id 7) are
                // its own, while (order 0, id 0) belongs to the type and is taken in the first
                // pass.
                const bool bOwn = u16EquipId == m_u16EquipId || (u16EquipId == 0 && u16KeyOrder != 0 &&
                                                                 u16KeyOrder == u16Order);
                if (u16TypeId == m_u16TypeId && ((iPass == 0) ? bTypeWide : bOwn)) {
                    (void)ApplyRelationRecord(u16AlarmId, pu8Data, u16Length);
                }
            }
            EQM_FREE(pu8Data);
        }
    }
    return 0;
}

/* ---- changes ---- */

u16 CEquipAlarmSig::SaveHead(const AlarmRelationHead *pstHead)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    const u32 u32Length = 2u + EQUIP_ALARM_RELATION_ENTRY_LEN * pstHead->u16Count;
    // SetVar takes a u16 length, so the size is computed in 32 bits and checked before the cast.
    // At eight bytes per entry, 8191 entries give 65530 and fit; 8192 give 65538 and are refused.
    if (u32Length > 0xFFFFu) {
        return EQM_ERR_NO_MEMORY;
    }
    u8 *pu8Data = static_cast<u8 *>(EQM_ALLOC(u32Length));
    if (pu8Data == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    u8 *pu8At = pu8Data;
    IVRA_PutU16LE(pstHead->u16Count, &pu8At);
    u16 u16Written = 0;
    ForEachInOrder(pstHead, [&](const AlarmRelationEntry &stEntry) {
        // The buffer is sized from u16Count, so no more entries than that may be written.
        if (u16Written < pstHead->u16Count) {
            IVRA_PutU16LE(stEntry.u16EquipTypeId, &pu8At);
            IVRA_PutU16LE(stEntry.u16EquipId, &pu8At);
            IVRA_PutU16LE(stEntry.u16SigId, &pu8At);
            IVRA_PutU16LE(EQUIP_ALARM_RELATION_ADD, &pu8At);
            ++u16Written;
        }
    });
    /* keyed by the instance, so that it does not decide the other instances' relations */
    u8 au8Key[8];
    u8 *p = au8Key;
    IVRA_PutU16LE(pstHead->u16EquipTypeId, &p);
    IVRA_PutU16LE(Order(), &p);
    IVRA_PutU16LE(pstHead->u16AlarmId, &p);
    IVRA_PutU16LE(pstHead->u16EquipId, &p);
    u16 u16Ret = pDefs->GetRelationRecordFile()->SetVar(au8Key, static_cast<u16>(u32Length), pu8Data);
    EQM_FREE(pu8Data);
    return u16Ret;
}

// Applies a list of adds and removes to one alarm: decode, work out the net change per relay, take
// holds, give back holds, edit the slots, save, refresh the relay. pu8Entries must contain
// u16Count full entries, as no length is passed that could be checked. An operation other than add
// means remove.
u16 CEquipAlarmSig::SetAlarmRelations(u16 u16EquipId, u16 u16AlarmId, u16 u16Count, const u8 *pu8Entries)
{
    if (m_pstHeads == nullptr || m_u16HeadCount == 0) {
        return EQM_ERR_RELATION_NO_HEADS;
    }
    AlarmRelationHead *pstHead = FindHead(u16EquipId, u16AlarmId);
    if (pstHead == nullptr) {
        return EQM_ERR_RELATION_HEAD_ABSENT;
    }
    if (u16Count != 0 && pu8Entries == nullptr) {
        return 1;
    }
    // One element more than needed, so that a request with no entries does not allocate zero
    // bytes. Such a request still saves the head and refreshes the relay.
    AlarmRelationEntry *pstEntries =
        static_cast<AlarmRelationEntry *>(EQM_ALLOC((u16Count + 1u) * sizeof(AlarmRelationEntry)));
    u8 *pu8Change = static_cast<u8 *>(EQM_ALLOC(u16Count + 1u));
    if (pstEntries == nullptr || pu8Change == nullptr) {
        if (pstEntries != nullptr) {
            EQM_FREE(pstEntries);
        }
        if (pu8Change != nullptr) {
            EQM_FREE(pu8Change);
        }
        return EQM_ERR_NO_MEMORY;
    }
    CPayloadReader reader(pu8Entries, EQUIP_ALARM_RELATION_ENTRY_LEN * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        (void)reader.GetU16(&pstEntries[i].u16EquipTypeId);
        (void)reader.GetU16(&pstEntries[i].u16EquipId);
        (void)reader.GetU16(&pstEntries[i].u16SigId);
        (void)reader.GetU16(&pstEntries[i].u16Operation);
    }
    /* Each relay is held once per relation: for every relay the request names
     * (at its first mention), the last operation on it decides whether the
     * relation has it afterwards, and only a relay that comes in is held and
     * only one that goes out is released. */
    enum : u8 { kNoChange = 0, kComesIn = 1, kGoesOut = 2 };
    // Example: relay A is in the relation, B is not, and the request is add A, remove A, add B. At
    // index 0 the last word on A is remove, so it goes out; index 1 names A again and stays
    // without change; index 2 brings B in. One hold is taken and one released.
    for (u16 i = 0; i < u16Count; ++i) {
        pu8Change[i] = kNoChange;
        const AlarmRelationEntry stRelay = Stored(pstEntries[i]);
        bool bNamedBefore = false;
        for (u16 j = 0; j < i && !bNamedBefore; ++j) {
            bNamedBefore = SameEntry(Stored(pstEntries[j]), stRelay);
        }
        if (bNamedBefore || IsEmpty(stRelay)) {
            continue;
        }
        bool bAfter = false;
        for (u16 j = i; j < u16Count; ++j) {
            if (SameEntry(Stored(pstEntries[j]), stRelay)) {
                bAfter = pstEntries[j].u16Operation == EQUIP_ALARM_RELATION_ADD;
            }
        }
        const bool bBefore = HasEntry(pstHead, stRelay);
        pu8Change[i] = (bAfter && !bBefore) ? kComesIn : (!bAfter && bBefore) ? kGoesOut : kNoChange;
    }
    /* hold what comes in before anything changes; a refused hold undoes only the holds this request took */
    u16 u16Ret = 0;
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        if (pu8Change[i] != kComesIn) {
            continue;
        }
        u16Ret = HoldEntry(pstEntries[i], u16AlarmId);
        // Only indexes below i are undone, because the hold at i is the one that was refused. The
        // error in u16Ret then skips the loops that follow, so slots and record stay as they were.
        for (u16 j = 0; u16Ret != 0 && j < i; ++j) {
            if (pu8Change[j] == kComesIn) {
                (void)ReleaseEntry(pstEntries[j], u16AlarmId);
            }
        }
    }
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        if (pu8Change[i] == kGoesOut) {
            (void)ReleaseEntry(pstEntries[i], u16AlarmId);
        }
    }
    // Replays the request in its own order, which ends in the state computed above because the
    // last operation on a relay wins. The HasEntry test keeps a relay from getting a second slot,
    // which would break the rule of one hold per relation.
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        if (pstEntries[i].u16Operation != EQUIP_ALARM_RELATION_ADD) {
            (void)RemoveEntry(pstHead, pstEntries[i]);
        } else if (!HasEntry(pstHead, pstEntries[i])) {
            u16Ret = AddEntry(pstHead, pstEntries[i]);
        }
    }
    EQM_FREE(pu8Change);
    EQM_FREE(pstEntries);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = SaveHead(pstHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // A relay that cannot be refreshed is only logged; the relations themselves are changed and
    // saved by now.
    u16Ret = UpdateAlarmRelay(u16EquipId, u16AlarmId);
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
    }
    return 0;
}

u16 CEquipAlarmSig::GetAlarmRelationHead(u16 u16EquipId, u16 u16AlarmId, AlarmRelationHeadInfo *pstHead)
{
    if (m_pstHeads == nullptr || m_u16HeadCount == 0) {
        return EQM_ERR_RELATION_NO_HEADS;
    }
    const AlarmRelationHead *pstFound = FindHead(u16EquipId, u16AlarmId);
    if (pstFound == nullptr) {
        return EQM_ERR_RELATION_HEAD_ABSENT;
    }
    // The output is optional, so a null pointer just asks whether the alarm has a head. The count
    // returned here tells how large the buffer for GetAlarmRelationData has to be.
    if (pstHead != nullptr) {
        *pstHead = AlarmRelationHeadInfo{pstFound->u16EquipTypeId, pstFound->u16EquipId, pstFound->u16AlarmId,
                                         pstFound->u16Count};
    }
    return 0;
}

// Writes the entries in the layout SetAlarmRelations reads. The buffer must have room for u16Count
// entries of eight bytes, so 24 bytes for three relations.
u16 CEquipAlarmSig::GetAlarmRelationData(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Entries)
{
    if (m_pstHeads == nullptr || m_u16HeadCount == 0) {
        return EQM_ERR_RELATION_NO_HEADS;
    }
    const AlarmRelationHead *pstHead = FindHead(u16EquipId, u16AlarmId);
    if (pstHead == nullptr) {
        return EQM_ERR_RELATION_HEAD_ABSENT;
    }
    u16 u16Slots = 0;
    ForEachInOrder(pstHead, [&](const AlarmRelationEntry &) { ++u16Slots; });
    // The caller sizes its buffer by u16Count; if the used slots do not agree with it, nothing is
    // written.
    if (u16Slots != pstHead->u16Count) {
        return EQM_ERR_RELATION_SLOTS;
    }
    if (pu8Entries == nullptr) {
        return 1;
    }
    u8 *pu8At = pu8Entries;
    ForEachInOrder(pstHead, [&](const AlarmRelationEntry &stEntry) {
        IVRA_PutU16LE(stEntry.u16EquipTypeId, &pu8At);
        IVRA_PutU16LE(stEntry.u16EquipId, &pu8At);
        IVRA_PutU16LE(stEntry.u16SigId, &pu8At);
        IVRA_PutU16LE(stEntry.u16Operation, &pu8At);
    });
    return 0;
}

// Picks the relay with the lowest row in the relay table, whatever the slot order. For entries at
// rows 5, 2 and 9, the one at row 2 is chosen. If no entry has a row, or there is no registry, the
// relay is set to 0.
u16 CEquipAlarmSig::UpdateAlarmRelay(u16 u16EquipId, u16 u16AlarmId)
{
    if (m_pstHeads == nullptr || m_u16HeadCount == 0) {
        return EQM_ERR_RELATION_NO_HEADS;
    }
    const AlarmRelationHead *pstHead = FindHead(u16EquipId, u16AlarmId);
    if (pstHead == nullptr) {
        return EQM_ERR_RELATION_HEAD_ABSENT;
    }
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_NO_ALARM_DEFS;
    }
    CIvraRelayRegistryIf *pRegistry = RelayRegistry();
    u16 u16Relay = 0;
    // Row 0 is a valid row, so -1 marks that none has been found yet.
    s32 s32BestRow = -1;
    if (pRegistry != nullptr) {
        ForEachInOrder(pstHead, [&](const AlarmRelationEntry &stEntry) {
            const u16 u16Resource = ResourceOf(stEntry);
            const s32 s32Row = (u16Resource != 0) ? pRegistry->GetResourceRow(u16Resource) : -1;
            if (s32Row >= 0 && (s32BestRow < 0 || s32Row < s32BestRow)) {
                s32BestRow = s32Row;
                u16Relay = u16Resource;
            }
        });
    }
    // The value is set by type and alarm; the instance id is not part of the call.
    return pDefs->SetAlarmRelay(pstHead->u16EquipTypeId, u16AlarmId, u16Relay);
}

// Removes a signal from the relations of all alarms of this instance. Finding no relation is not
// an error; only a null reference returns 1.
u16 CEquipAlarmSig::ReleaseRelationsOf(const AlarmSigRef *pstRef)
{
    if (pstRef == nullptr) {
        return 1;
    }
    for (u16 i = 0; m_pstHeads != nullptr && i < m_u16HeadCount; ++i) {
        AlarmRelationHead *pstHead = &m_pstHeads[i];
        AlarmRelationEntry stFound = {};
        bool bFound = false;
        // The entry is copied during the walk and removed after it, so the release and the removal
        // work on a copy that clearing the slot does not change.
        ForEachInOrder(pstHead, [&](const AlarmRelationEntry &stEntry) {
            if (!bFound && stEntry.u16EquipTypeId == pstRef->u16EquipTypeId &&
                stEntry.u16EquipId == pstRef->u16EquipId && stEntry.u16SigId == pstRef->u16SigId) {
                stFound = stEntry;
                bFound = true;
            }
        });
        if (!bFound) {
            continue;
        }
        (void)ReleaseEntry(stFound, pstHead->u16AlarmId);
        (void)RemoveEntry(pstHead, stFound);
        // Only heads that lost an entry are saved. A failed save is logged and the remaining
        // alarms are still handled.
        u16 u16Ret = SaveHead(pstHead);
        if (u16Ret != 0) {
            ALM_LOG("0x%x", u16Ret);
        }
    }
    return 0;
}
