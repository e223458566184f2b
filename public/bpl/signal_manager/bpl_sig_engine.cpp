/* The binding engine of the plug-ins' signal managers. */
#include "bpl_sig_engine.h"

#include <stdint.h>
#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"

// Up to this many signals, Insert looks rows up through an array on the stack; 512 cells of two
// bytes take 1 KB.
#define SIG_FAST_CELLS 512u
// Cannot be mistaken for a real row: the row count is a u16, so the highest possible index is
// 65534.
#define SIG_NO_ROW 0xFFFFu
// Uses members of the engine and therefore works only inside its methods. As a macro it reports
// the line of the caller.
#define SIG_LOG(level, ...) IVRA_LogPrint(m_u16Module, (level), m_pstProfile->pszSource, __LINE__, __VA_ARGS__)

// Ties signal ids of equipment to slots of device objects. Init builds a table of equipment types
// and subscribes their signals, Insert adds bindings under an equipment entry, OnSigReport passes
// incoming values to the bound devices, and SetSignal goes the other way, from a device slot to
// the equipment. The profile holds the texts and behaviour switches that differ between users; it
// is kept by pointer and read up to the destructor, so it must outlive the engine.
CSigBindEngine::CSigBindEngine(const SigEngineProfile *pstProfile, SigDeliverFn pfnDeliver, u16 u16Module)
    : m_pstProfile(pstProfile), m_pfnDeliver(pfnDeliver), m_u16Module(u16Module)
{
}

CSigBindEngine::~CSigBindEngine()
{
    // Only the pointer is dropped: the row table belongs to the caller of Init.
    m_pstRows = nullptr;
    if (m_pstTypes != nullptr) {
        /* the entries go with the table, so that a torn-down manager leaves nothing allocated */
        for (u16 i = 0; i < m_u16TypeCount; ++i) {
            SigEquipEntry *pstEntry = m_pstTypes[i].pstHead;
            while (pstEntry != nullptr) {
                // The link has to be read before the entry that holds it is freed.
                SigEquipEntry *pstNext = pstEntry->pNext;
                (void)QTA_MemFree_F(m_u32MemHandle, pstEntry, m_pstProfile->pszSource, __LINE__);
                pstEntry = pstNext;
            }
        }
        (void)QTA_MemFree_F(m_u32MemHandle, m_pstTypes, m_pstProfile->pszSource, __LINE__);
        m_pstTypes = nullptr;
    }
}

// Profile texts may be null, which silences that message. The text goes through "%s", so a percent
// sign in it is printed and not taken as a format.
void CSigBindEngine::LogText(u8 u8Level, u32 u32Line, const char *pszText)
{
    if (pszText != nullptr) {
        IVRA_LogPrint(m_u16Module, u8Level, m_pstProfile->pszSource, u32Line, "%s", pszText);
    }
}

// Returns 0 when the subscriptions were posted, and 1 on missing arguments, lack of memory or a
// failed post. The rows are not copied, so the caller's table must stay valid while the engine is
// used; the type numbers are copied. After a failed post the type table stays allocated, and the
// destructor releases it.
u16 CSigBindEngine::Init(u16 u16TypeCount, const u16 *pu16Types, u16 u16RowCount, const EmSigSubscribeRow *pstRows,
                         u16 u16Module, u32 u32MemHandle)
{
    if (u16RowCount == 0 || pstRows == nullptr || u16TypeCount == 0 || pu16Types == nullptr) {
        return 1;
    }
    m_u16Module = u16Module;
    m_u32MemHandle = u32MemHandle;
    m_u16RowCount = u16RowCount;
    m_pstRows = pstRows;
    m_u16TypeCount = u16TypeCount;
    u32 u32Size = static_cast<u32>(u16TypeCount) * sizeof(SigTypeSlot);
    void *pMem = QTA_MemAlloc_F(u32MemHandle, 0, u32Size, m_pstProfile->pszSource, __LINE__);
    if (pMem == nullptr) {
        // The other methods loop up to this count, so a zero keeps them from touching the table
        // that was not allocated.
        m_u16TypeCount = 0;
        return 1;
    }
    memset(pMem, 0, u32Size);
    m_pstTypes = static_cast<SigTypeSlot *>(pMem);
    for (u16 i = 0; i < u16TypeCount; ++i) {
        m_pstTypes[i].u16EquipType = pu16Types[i];
    }
    /* a row of a type not in the list counts nowhere and is never subscribed */
    for (u16 r = 0; r < u16RowCount; ++r) {
        for (u16 i = 0; i < u16TypeCount; ++i) {
            if (m_pstTypes[i].u16EquipType != pstRows[r].u16EquipTypeId) {
                continue;
            }
            m_pstTypes[i].u16Capacity = static_cast<u16>(m_pstTypes[i].u16Capacity + 1);
            // A row of this kind can be bound for two devices under one equipment and so reserves
            // two cells. Three rows of a type, two of them of this kind, give a capacity of 5.
            if (pstRows[r].u16ManagerKind == m_pstProfile->u16DoubleKind) {
                m_pstTypes[i].u16Capacity = static_cast<u16>(m_pstTypes[i].u16Capacity + 1);
            }
        }
    }
    return SendSubscriptions();
}

// Posts one message per type, made of the type, the number of signals and the signal ids. It stops
// at the first failure, and the types posted before it are not withdrawn.
u16 CSigBindEngine::SendSubscriptions()
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        u16 u16Type = m_pstTypes[i].u16EquipType;
        u16 u16N = 0;
        // The rows are counted first because the message length must be known when it is
        // allocated: three signals need 4 + 2 x 3 = 10 bytes.
        for (u16 r = 0; r < m_u16RowCount; ++r) {
            if (m_pstRows[r].u16EquipTypeId == u16Type) {
                ++u16N;
            }
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(m_u16Module, IVRA_MSG_EQ_REG_TYPE_SIG, 0, static_cast<u16>(4 + 2 * u16N));
        if (pstMsg == nullptr) {
            return 1;
        }
        u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Type, &pu8Cursor);
        IVRA_PutU16LE(u16N, &pu8Cursor);
        for (u16 r = 0; r < m_u16RowCount; ++r) {
            if (m_pstRows[r].u16EquipTypeId == u16Type) {
                IVRA_PutU16LE(m_pstRows[r].u16SigId, &pu8Cursor);
            }
        }
        if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, m_pstProfile->u32PostWait) != 0) {
            // A message that could not be posted still belongs to the sender.
            IVRA_MsgFree(pstMsg);
            return 1;
        }
    }
    return 0;
}

// Returns the result code from the answer, 0 meaning accepted. An answer too short to hold a code
// is treated as a refusal and gives 1.
u16 CSigBindEngine::CheckRegAnswer(const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 2) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszRegErr);
        return 1;
    }
    const u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
    u16 u16Result = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Result);
    if (u16Result != 0) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszRegErr);
    }
    return u16Result;
}

// Walks the items of a report without using their values and returns 0 only if they all lie within
// the payload. A report is an equipment id and an item count, then for each item a signal id, a
// value length and the value. One item of four bytes thus needs 4 + 4 + 4 = 12 bytes; bytes left
// over at the end are accepted.
u16 Sig_CheckReport(const u8 *pu8Payload, u16 u16Length)
{
    if (u16Length < 4) {
        return 1;
    }
    const u8 *pu8Cursor = pu8Payload + 2;
    u16 u16N = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16N);
    // Kept in 32 bits so that adding a length of up to 65535 cannot wrap round and pass the
    // comparison.
    u32 u32Offset = 4;
    for (u16 i = 0; i < u16N; ++i) {
        // The four header bytes must be there before the length among them may be read.
        if (u32Offset + 4 > u16Length) {
            return 1;
        }
        const u8 *pu8Item = pu8Payload + u32Offset + 2;
        u16 u16ValueLen = 0;
        IVRA_GetU16LE(&pu8Item, &u16ValueLen);
        u32Offset += 4u + u16ValueLen;
        if (u32Offset > u16Length) {
            return 1;
        }
    }
    return 0;
}

// Searches across the types, since a report carries the equipment id but not its type. The first
// entry with that id is taken.
SigEquipEntry *CSigBindEngine::FindEquipEntry(u16 u16EquipId)
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        for (SigEquipEntry *pstEntry = m_pstTypes[i].pstHead; pstEntry != nullptr; pstEntry = pstEntry->pNext) {
            if (pstEntry->u16EquipId == u16EquipId) {
                return pstEntry;
            }
        }
    }
    return nullptr;
}

// Returns 0 also for a refused report or an equipment without an entry. The delivery function is
// called while the entry is being walked, so it must not remove this equipment, which would free
// the entry under the loop.
u16 CSigBindEngine::OnSigReport(const MsgHead *pstMsg)
{
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    /* an item reaching past the payload would be read from beyond the message:
     * the whole report is refused, so that nothing of it is half applied */
    if (Sig_CheckReport(pu8Payload, pstMsg->u16PayloadLen) != 0) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszBadReport);
        return 0;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16EquipId = 0, u16N = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16EquipId);
    IVRA_GetU16LE(&pu8Cursor, &u16N);
    SigEquipEntry *pstEntry = FindEquipEntry(u16EquipId);
    if (pstEntry == nullptr) {
        return 0;
    }
    SigBinding *pstBindings = Bindings(pstEntry);
    for (u16 i = 0; i < u16N; ++i) {
        u16 u16SigId = 0, u16Len = 0;
        IVRA_GetU16LE(&pu8Cursor, &u16SigId);
        IVRA_GetU16LE(&pu8Cursor, &u16Len);
        // With exact width set in the profile, a value that is not four bytes long is skipped;
        // otherwise it is fitted to four below.
        if (u16Len == 4 || m_pstProfile->u8ExactWidth == 0) {
            // The loop does not stop at the first match, because several devices or slots may be
            // bound to the same signal.
            for (u16 b = 0; b < pstEntry->u16Used; ++b) {
                if (pstBindings[b].u16SigId != u16SigId || pstBindings[b].pDevice == nullptr) {
                    continue;
                }
                // A short value is filled up with zeros and a long one is cut: the two bytes 34 12
                // arrive as 34 12 00 00.
                u8 au8Value[4] = {0, 0, 0, 0};
                memcpy(au8Value, pu8Cursor, u16Len < 4 ? u16Len : 4u);
                m_pfnDeliver(pstBindings[b].pDevice, pstBindings[b].u16LocalIndex, au8Value);
            }
        }
        // Moves on by the length in the report, also for skipped or cut values, or the next header
        // would be read from the wrong place.
        pu8Cursor += u16Len;
    }
    return 0;
}

SigTypeSlot *CSigBindEngine::FindType(u16 u16EquipType)
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        if (m_pstTypes[i].u16EquipType == u16EquipType) {
            return &m_pstTypes[i];
        }
    }
    return nullptr;
}

// Finds the entry of an equipment within its type, or creates an empty one at the head of the
// list. The capacity is written only when an entry is returned, so the caller must check for null
// first.
SigEquipEntry *CSigBindEngine::GetEquipEntry(u16 u16EquipType, u16 u16EquipId, u16 *pu16Capacity)
{
    SigTypeSlot *pstType = FindType(u16EquipType);
    if (pstType == nullptr) {
        if (m_pstProfile->pszTypeErr != nullptr) {
            SIG_LOG(IVRA_LOG_ERR, m_pstProfile->pszTypeErr, u16EquipType);
        }
        return nullptr;
    }
    for (SigEquipEntry *pstEntry = pstType->pstHead; pstEntry != nullptr; pstEntry = pstEntry->pNext) {
        if (pstEntry->u16EquipId == u16EquipId) {
            *pu16Capacity = pstType->u16Capacity;
            return pstEntry;
        }
    }
    // The entry and its bindings share one block, sized once from the capacity of the type. It
    // does not grow later, which is why Insert has to check for room.
    u32 u32Size = sizeof(SigEquipEntry) + static_cast<u32>(pstType->u16Capacity) * sizeof(SigBinding);
    void *pMem = QTA_MemAlloc_F(m_u32MemHandle, 0, u32Size, m_pstProfile->pszSource, __LINE__);
    if (pMem == nullptr) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszMemErr);
        return nullptr;
    }
    memset(pMem, 0, u32Size);
    SigEquipEntry *pstEntry = static_cast<SigEquipEntry *>(pMem);
    pstEntry->u16EquipId = u16EquipId;
    pstEntry->pNext = pstType->pstHead;
    pstType->pstHead = pstEntry;
    *pu16Capacity = pstType->u16Capacity;
    return pstEntry;
}

// Compares the device, the signal and the local index together, so one device may still hold the
// same signal in two slots.
static bool HoldsBinding(SigEquipEntry *pstEntry, const void *pDevice, u16 u16SigId, u16 u16Index)
{
    const SigBinding *pstBindings = CSigBindEngine::Bindings(pstEntry);
    for (u16 b = 0; b < pstEntry->u16Used; ++b) {
        if (pstBindings[b].pDevice == pDevice && pstBindings[b].u16SigId == u16SigId &&
            pstBindings[b].u16LocalIndex == u16Index) {
            return true;
        }
    }
    return false;
}

// Binds the device's slots 0 to u16Signals - 1 to the signals that the row table gives for this
// type and kind. A slot without a row is passed over. The return value is 1 only when there is no
// device, no signal or no entry; bindings dropped for lack of room are logged and still give 0.
u16 CSigBindEngine::Insert(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, void *pDevice, u16 u16Signals)
{
    // Shortened to 32 bits for the log texts alone; the binding stores the full pointer.
    const u32 u32Device = static_cast<u32>(reinterpret_cast<uintptr_t>(pDevice));
    if (m_pstProfile->pszInsert != nullptr) {
        SIG_LOG(IVRA_LOG_DBG, m_pstProfile->pszInsert, u16EquipType, u16EquipId, u16Kind, u32Device);
    }
    if (pDevice == nullptr || u16Signals == 0) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszNoSignals);
        return 1;
    }
    u16 u16Capacity = 0;
    SigEquipEntry *pstEntry = GetEquipEntry(u16EquipType, u16EquipId, &u16Capacity);
    if (pstEntry == nullptr) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszInsertErr);
        return 1;
    }
    pstEntry->u16EquipId = u16EquipId;
    SigBinding *pstBindings = Bindings(pstEntry);
    /* the first row of each local index, found in one pass over the table */
    u16 au16FirstRow[SIG_FAST_CELLS];
    const bool bFast = (u16Signals <= SIG_FAST_CELLS);
    if (bFast) {
        for (u16 i = 0; i < u16Signals; ++i) {
            au16FirstRow[i] = SIG_NO_ROW;
        }
        for (u16 r = 0; r < m_u16RowCount; ++r) {
            const EmSigSubscribeRow &stRow = m_pstRows[r];
            // Only the first matching row is kept, as the slower search below does with its break,
            // so both ways choose the same signal when rows repeat an index.
            if (stRow.u16EquipTypeId == u16EquipType && stRow.u16ManagerKind == u16Kind &&
                stRow.u16LocalIndex < u16Signals && au16FirstRow[stRow.u16LocalIndex] == SIG_NO_ROW) {
                au16FirstRow[stRow.u16LocalIndex] = r;
            }
        }
    }
    for (u16 i = 0; i < u16Signals; ++i) {
        const EmSigSubscribeRow *pstRow = nullptr;
        if (bFast) {
            pstRow = (au16FirstRow[i] == SIG_NO_ROW) ? nullptr : &m_pstRows[au16FirstRow[i]];
        } else {
            // With more slots than the array has cells, the table is searched again for each slot,
            // which costs time but no stack.
            for (u16 r = 0; r < m_u16RowCount; ++r) {
                if (m_pstRows[r].u16EquipTypeId == u16EquipType && m_pstRows[r].u16ManagerKind == u16Kind &&
                    m_pstRows[r].u16LocalIndex == i) {
                    pstRow = &m_pstRows[r];
                    break;
                }
            }
        }
        if (pstRow == nullptr) {
            continue;
        }
        /* the same binding once more (the same equipment reported again) would only fill the entry */
        if (m_pstProfile->u8KeepOnce != 0 && HoldsBinding(pstEntry, pDevice, pstRow->u16SigId, i)) {
            continue;
        }
        // Without this check the write below would run past the end of the block.
        if (pstEntry->u16Used >= u16Capacity) {
            /* the binding cannot be stored; the ones already made stay valid and the unit keeps running */
            if (m_pstProfile->u8FullLog == SIG_FULL_LOG_ASSERT) {
                SIG_LOG(IVRA_LOG_ERR, "ASSERT! %#x %#x %#x %#x %#x %d", u16EquipType, u16EquipId, u16Kind, u32Device,
                        pstRow->u16SigId, static_cast<int>(u16Capacity));
            } else {
                SIG_LOG(IVRA_LOG_ERR, "AST %#x %#x %#x %#lx %#x", u16EquipType, u16EquipId, u16Kind,
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pDevice)), pstRow->u16SigId);
            }
            continue;
        }
        pstBindings[pstEntry->u16Used] = {pDevice, pstRow->u16SigId, i};
        pstEntry->u16Used = static_cast<u16>(pstEntry->u16Used + 1);
        // Warns once a single free cell is left: with a capacity of 5, right after the fourth
        // binding. With a capacity of 1 it never fires, as the count is already 1 here.
        if (u16Capacity > 0 && pstEntry->u16Used == u16Capacity - 1) {
            LogText(IVRA_LOG_WRN, __LINE__, m_pstProfile->pszNearFull);
        }
    }
    return 0;
}

// Works in two steps: it frees the entry of the equipment with whatever bindings it holds, for
// other devices too, and then takes the device out of the remaining entries. The second step also
// runs when the type or the equipment is unknown. The return value is 1 in every case.
u16 CSigBindEngine::Remove(u16 u16EquipType, u16 u16EquipId, const void *pDevice)
{
    SigTypeSlot *pstType = FindType(u16EquipType);
    if (pstType != nullptr) {
        // Holding the address of the link rather than the entry lets the first entry be unhooked
        // like a later one.
        SigEquipEntry **ppstLink = &pstType->pstHead;
        while (*ppstLink != nullptr) {
            if ((*ppstLink)->u16EquipId == u16EquipId) {
                SigEquipEntry *pstGone = *ppstLink;
                *ppstLink = pstGone->pNext;
                (void)QTA_MemFree_F(m_u32MemHandle, pstGone, m_pstProfile->pszSource, __LINE__);
                break;
            }
            ppstLink = &(*ppstLink)->pNext;
        }
    }
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        for (SigEquipEntry *pstEntry = m_pstTypes[i].pstHead; pstEntry != nullptr; pstEntry = pstEntry->pNext) {
            SigBinding *pstBindings = Bindings(pstEntry);
            u16 b = 0;
            while (b < pstEntry->u16Used) {
                // The index moves on only past a binding that stays. After a removal the next one
                // has slid into place b and must be looked at too.
                if (pstBindings[b].pDevice != pDevice) {
                    ++b;
                    continue;
                }
                // Closes the gap so that the used bindings stay together at the front. With four
                // used and b at 1, two bindings move down and the freed cell 3 is cleared; for the
                // last binding nothing moves.
                memmove(&pstBindings[b], &pstBindings[b + 1],
                        static_cast<size_t>(pstEntry->u16Used - b - 1) * sizeof(SigBinding));
                pstEntry->u16Used = static_cast<u16>(pstEntry->u16Used - 1);
                memset(&pstBindings[pstEntry->u16Used], 0, sizeof(SigBinding));
            }
        }
    }
    return 1;
}

// Sends the value to each equipment signal bound to this device and slot, so a slot bound under
// two equipments causes two messages. A failed one is logged and the others are still tried; the
// caller gets 0 either way.
u16 CSigBindEngine::SetSignal(const void *pDevice, u16 u16Index, const void *pValue)
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        for (SigEquipEntry *pstEntry = m_pstTypes[i].pstHead; pstEntry != nullptr; pstEntry = pstEntry->pNext) {
            SigBinding *pstBindings = Bindings(pstEntry);
            for (u16 b = 0; b < pstEntry->u16Used; ++b) {
                // The message goes out as part of this condition, so the two comparisons must come
                // first to keep other bindings from being sent.
                if (pstBindings[b].pDevice == pDevice && pstBindings[b].u16LocalIndex == u16Index &&
                    SendSetSignalMsg(pstEntry->u16EquipId, pstBindings[b].u16SigId, pValue) != 0) {
                    LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszSetFail);
                }
            }
        }
    }
    return 0;
}

// Builds a message laid out like a report with a single item: equipment id, count 1, signal id,
// length 4 and the value, 8 + 4 = 12 bytes. pValue must point to at least four readable bytes,
// which are copied unchanged in the order they have in memory.
u16 CSigBindEngine::SendSetSignalMsg(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(m_u16Module, IVRA_MSG_EQ_SET_SIG, 0, 12);
    if (pstMsg == nullptr) {
        LogText(IVRA_LOG_ERR, __LINE__, m_pstProfile->pszMallocFail);
        return 1;
    }
    u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8Cursor);
    IVRA_PutU16LE(1, &pu8Cursor);
    IVRA_PutU16LE(u16SigId, &pu8Cursor);
    IVRA_PutU16LE(4, &pu8Cursor);
    memcpy(pu8Cursor, pValue, 4);
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, m_pstProfile->u32PostWait) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}
