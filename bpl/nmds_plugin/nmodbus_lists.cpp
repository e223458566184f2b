/* The north Modbus slave's equipment list and active-alarm list. */
#include "nmodbus_lists.h"

#include <new>
#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

// Keeps the two tables the Modbus engine looks things up in: equipment instances grouped by type,
// and a linked list of active alarms. Each Start only posts requests; the managers' answers and
// later reports are parsed by the other methods, which fill and change the tables. An equipment
// list comes first, then the slot numbers that order its instances, and the lookups work with or
// without those numbers. Both tables live in memory from one shared handle. No lock guards them,
// so a single task has to make the calls.
#define NMB_LOG(level, ...) IVRA_LOG(IVRA_MODULE_NMODBUS, (level), __VA_ARGS__)

namespace {

constexpr u16 kAlarmEndedFlag = 0x1000;
constexpr u16 kAlarmReportLen = 22;     /* up to the flags at offset 20 */
constexpr u16 kActiveRecordLen = 20;
constexpr u16 kEquipNameLen = 20;

}  // namespace

u32 NModbusMemHandle(void)
{
    // The initialiser runs once. A failure is remembered as handle 0, and NModbusAlloc then
    // returns null for every request.
    static u32 s_u32Handle = [] {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("NModbus_frame", &u32Handle) != QTA_OK) {
            NMB_LOG(IVRA_LOG_ERR, "Handle Init Fail");
            return 0u;
        }
        return u32Handle;
    }();
    return s_u32Handle;
}

void *NModbusAlloc(u32 u32Size)
{
    u32 u32Handle = NModbusMemHandle();
    if (u32Handle == 0 || u32Size == 0) {
        return nullptr;
    }
    return QTA_MemAlloc_F(u32Handle, 0, u32Size, __FILE__, __LINE__);
}

void NModbusFree(void *pBlock)
{
    if (pBlock != nullptr) {
        (void)QTA_MemFree_F(NModbusMemHandle(), pBlock, __FILE__, __LINE__);
    }
}

// Copies the payload into a new message, so the caller's buffer may be on the stack. A null
// payload is allowed only with length 0. The result tells whether the message was posted, not
// whether the receiver acted on it.
u16 NModbusSend(u16 u16Dst, u16 u16Type, u16 u16Seq, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_NMODBUS, u16Type, u16Seq, u16Len);
    if (pstMsg == nullptr) {
        NMB_LOG(IVRA_LOG_INF, "Msg Null");
        return NMB_ERR_MSG_NULL;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    // Traced before posting, since after a successful post the message belongs to the receiver and
    // may already be freed.
    IVRA_TraceSendMsg(pstMsg, u16Len, __FILE__, __LINE__);
    u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    // A refused message still belongs to this side and has to be freed here.
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

/* ---- equipment list ---- */

CNModbusEquipManage *CNModbusEquipManage::GetInstance()
{
    static CNModbusEquipManage *s_pInstance = new (std::nothrow) CNModbusEquipManage;
    return s_pInstance;
}

CNModbusEquipManage::~CNModbusEquipManage() { Reset(); }

void CNModbusEquipManage::Reset()
{
    // The instance arrays go first, because the type table holds the only pointers to them.
    // Clearing the members afterwards lets Reset run again on an empty table.
    for (u16 i = 0; m_pstTypes != nullptr && i < m_u16TypeCount; i++) {
        NModbusFree(m_pstTypes[i].pstEquips);
    }
    NModbusFree(m_pstTypes);
    m_pstTypes = nullptr;
    m_u16TypeCount = 0;
}

u16 CNModbusEquipManage::Start()
{
    return NModbusSend(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, nullptr, 0);
}

// Sends the type and a zero word, low byte first: type 0x8002 becomes 02 80 00 00. InitEquipList
// passes type 0 after a full list, OnEquipChange the type that changed. The slots arrive later,
// through OnEquipInfo.
u16 CNModbusEquipManage::AskSlots(u16 u16Type) const
{
    u8 au8[4];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16Type, &pu8);
    IVRA_PutU16LE(0, &pu8);
    return NModbusSend(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, 0, au8, sizeof(au8));
}

// Builds the new table aside and swaps it in at the end, so a short payload or a failed allocation
// leaves the old list in force. After the two leading counts each type is {type, count, ids}:
// 0x8002, 2, 0x2001, 0x2002 lists two instances. The total equipment count is read only to step
// over it.
u16 CNModbusEquipManage::InitEquipList(const u8 *pu8, u16 u16Len)
{
    CPayloadReader rd(pu8, u16Len);
    u16 u16Equips = 0;
    u16 u16Types = 0;
    if (!rd.GetU16(&u16Equips) || !rd.GetU16(&u16Types)) {
        return NMB_ERR_SHORT;
    }
    /* The whole answer is checked before anything is kept. */
    CPayloadReader check = rd;
    // Only the copied reader moves here. rd stays at the first type, so the second pass can ignore
    // the results of its reads.
    for (u16 i = 0; i < u16Types; i++) {
        u16 u16Type = 0;
        u16 u16Count = 0;
        if (!check.GetU16(&u16Type) || !check.GetU16(&u16Count) || !check.Skip(2u * u16Count)) {
            return NMB_ERR_SHORT;
        }
    }
    NModbusTypeSlot *pstTypes = nullptr;
    // With no types the table stays null, and lookups and changes then answer NMB_ERR_NO_LIST.
    if (u16Types != 0) {
        pstTypes = static_cast<NModbusTypeSlot *>(NModbusAlloc(sizeof(NModbusTypeSlot) * u16Types));
        if (pstTypes == nullptr) {
            NMB_LOG(IVRA_LOG_ERR, "memerr");
            return NMB_ERR_NO_MEMORY;
        }
        // Zeroing gives a type without instances a null array, which Reset and NModbusFree accept.
        memset(pstTypes, 0, sizeof(NModbusTypeSlot) * u16Types);
    }
    for (u16 i = 0; i < u16Types; i++) {
        NModbusTypeSlot &stSlot = pstTypes[i];
        (void)rd.GetU16(&stSlot.u16TypeId);
        u16 u16Count = 0;
        (void)rd.GetU16(&u16Count);
        if (u16Count != 0) {
            stSlot.pstEquips = static_cast<NModbusEquipSlot *>(NModbusAlloc(sizeof(NModbusEquipSlot) * u16Count));
            if (stSlot.pstEquips == nullptr) {
                // Only the types before i own an array at this point; the allocation for i itself
                // has just failed.
                for (u16 k = 0; k < i; k++) {
                    NModbusFree(pstTypes[k].pstEquips);
                }
                NModbusFree(pstTypes);
                NMB_LOG(IVRA_LOG_ERR, "memerr");
                return NMB_ERR_NO_MEMORY;
            }
        }
        stSlot.u16Count = u16Count;
        for (u16 k = 0; k < u16Count; k++) {
            // Slot 0 means not known yet; GetEquipId goes by list position until OnEquipInfo
            // brings a number.
            stSlot.pstEquips[k].u16Slot = 0;
            (void)rd.GetU16(&stSlot.pstEquips[k].u16EquipId);
        }
    }
    Reset();
    m_pstTypes = pstTypes;
    m_u16TypeCount = u16Types;
    NMB_LOG(IVRA_LOG_ERR, "InitEquipList ok");
    // The new list is already in place, so an error from here concerns only the request for slots.
    return AskSlots(0);
}

// Takes slot numbers from groups of {type, count, records}, each record being 2 bytes of id, 2 of
// slot and a 20-byte name that is skipped. Slots are stored as they are read, so those ahead of a
// cut in the payload stay stored.
u16 CNModbusEquipManage::OnEquipInfo(const u8 *pu8, u16 u16Len)
{
    CPayloadReader rd(pu8, u16Len);
    u16 u16Status = 0;
    u16 u16Source = 0;
    u16 u16Groups = 0;
    if (!rd.GetU16(&u16Status)) {
        return NMB_ERR_SHORT;
    }
    if (u16Status != 0) {
        return NMB_ERR_INFO_STATUS;
    }
    if (!rd.GetU16(&u16Source)) {
        return NMB_ERR_SHORT;
    }
    if (u16Source != 0) {
        return NMB_ERR_INFO_SOURCE;
    }
    if (!rd.GetU16(&u16Groups)) {
        return NMB_ERR_SHORT;
    }
    for (u16 g = 0; g < u16Groups; g++) {
        u16 u16Type = 0;
        u16 u16Count = 0;
        if (!rd.GetU16(&u16Type) || !rd.GetU16(&u16Count)) {
            return NMB_ERR_SHORT;
        }
        NModbusTypeSlot *pstSlot = FindType(u16Type);
        for (u16 k = 0; k < u16Count; k++) {
            u16 u16Equip = 0;
            u16 u16SlotNo = 0;
            if (!rd.GetU16(&u16Equip) || !rd.GetU16(&u16SlotNo) || !rd.Skip(kEquipNameLen)) {
                return NMB_ERR_SHORT;
            }
            // Tested only after the whole record is read, so that the reader stays aligned when
            // the type is unknown. A slot of 0 never overwrites a known one.
            if (u16SlotNo == 0 || pstSlot == nullptr) {
                continue;
            }
            for (u16 i = 0; i < pstSlot->u16Count; i++) {
                if (pstSlot->pstEquips[i].u16EquipId == u16Equip) {
                    pstSlot->pstEquips[i].u16Slot = u16SlotNo;
                    NMB_LOG(IVRA_LOG_INF, "Equip Slot %#x %d", u16Equip, u16SlotNo);
                }
            }
        }
    }
    return 0;
}

// The pointer leads into the table itself and is stale once AddType, InitEquipList or Reset has
// replaced or freed it.
NModbusTypeSlot *CNModbusEquipManage::FindType(u16 u16Type) const
{
    for (u16 i = 0; m_pstTypes != nullptr && i < m_u16TypeCount; i++) {
        if (m_pstTypes[i].u16TypeId == u16Type) {
            return &m_pstTypes[i];
        }
    }
    return nullptr;
}

/* A type found after the first list gets its own slot, without instances,
 * so that its equipment becomes readable. */
u16 CNModbusEquipManage::AddType(u16 u16Type)
{
    auto *pstTypes = static_cast<NModbusTypeSlot *>(NModbusAlloc(sizeof(NModbusTypeSlot) * (m_u16TypeCount + 1u)));
    if (pstTypes == nullptr) {
        NMB_LOG(IVRA_LOG_ERR, "memerr");
        return NMB_ERR_NO_MEMORY;
    }
    if (m_u16TypeCount != 0) {
        memcpy(pstTypes, m_pstTypes, sizeof(NModbusTypeSlot) * m_u16TypeCount);
    }
    pstTypes[m_u16TypeCount] = {u16Type, 0, nullptr};
    // Only the outer array is freed: the copied entries still point to the same instance arrays,
    // which now belong to the new table.
    NModbusFree(m_pstTypes);
    m_pstTypes = pstTypes;
    m_u16TypeCount++;
    return 0;
}

// Adds an instance when the first word is 1 and removes it for any other value. Arrays are
// replaced rather than resized, and the old one is kept until the new one is ready, so a failed
// allocation loses no entry.
u16 CNModbusEquipManage::OnEquipChange(const u8 *pu8, u16 u16Len)
{
    if (m_pstTypes == nullptr) {
        return NMB_ERR_NO_LIST;
    }
    CPayloadReader rd(pu8, u16Len);
    u16 u16Added = 0;
    u16 u16Type = 0;
    u16 u16Equip = 0;
    if (!rd.GetU16(&u16Added) || !rd.GetU16(&u16Type) || !rd.GetU16(&u16Equip)) {
        return NMB_ERR_SHORT;
    }
    NModbusTypeSlot *pstSlot = FindType(u16Type);
    if (pstSlot == nullptr) {
        NMB_LOG(IVRA_LOG_ERR, "%d(0:del 1:add) Eq(%#x-%#x) no_exist", u16Added, u16Type, u16Equip);
        if (u16Added != 1) {
            return NMB_ERR_TYPE_ABSENT;
        }
        u16 u16Ret = AddType(u16Type);
        if (u16Ret != 0) {
            return u16Ret;
        }
        // Looked up again because AddType has moved the table.
        pstSlot = FindType(u16Type);
    }
    (void)AskSlots(u16Type);
    if (u16Added == 1) {
        auto *pstNew = static_cast<NModbusEquipSlot *>(NModbusAlloc(sizeof(NModbusEquipSlot) * (pstSlot->u16Count + 1u)));
        if (pstNew == nullptr) {
            NMB_LOG(IVRA_LOG_ERR, "memerr");
            return NMB_ERR_NO_MEMORY;
        }
        if (pstSlot->u16Count != 0) {
            memcpy(pstNew, pstSlot->pstEquips, sizeof(NModbusEquipSlot) * pstSlot->u16Count);
        }
        // The new instance starts without a slot; the answer to the request sent above can supply
        // it.
        pstNew[pstSlot->u16Count] = {u16Equip, 0};
        NModbusFree(pstSlot->pstEquips);
        pstSlot->pstEquips = pstNew;
        pstSlot->u16Count++;
        return 0;
    }
    if (pstSlot->u16Count == 0) {
        return NMB_ERR_NO_LIST;
    }
    // The count itself stands for "not found", as valid positions end one below it.
    u16 u16At = pstSlot->u16Count;
    for (u16 i = 0; i < pstSlot->u16Count; i++) {
        if (pstSlot->pstEquips[i].u16EquipId == u16Equip) {
            u16At = i;
            break;
        }
    }
    if (u16At == pstSlot->u16Count) {
        return NMB_ERR_NOT_LISTED;   /* the old array is kept */
    }
    // Removing the last instance leaves a null array and count 0. The type stays listed, and
    // GetEquipId reports NMB_ERR_NO_INSTANCES for it.
    NModbusEquipSlot *pstNew = nullptr;
    if (pstSlot->u16Count > 1) {
        pstNew = static_cast<NModbusEquipSlot *>(NModbusAlloc(sizeof(NModbusEquipSlot) * (pstSlot->u16Count - 1u)));
        if (pstNew == nullptr) {
            NMB_LOG(IVRA_LOG_ERR, "memerr");
            return NMB_ERR_NO_MEMORY;
        }
        u16 n = 0;
        for (u16 i = 0; i < pstSlot->u16Count; i++) {
            if (i != u16At) {
                pstNew[n++] = pstSlot->pstEquips[i];
            }
        }
    }
    NModbusFree(pstSlot->pstEquips);
    pstSlot->pstEquips = pstNew;
    pstSlot->u16Count--;
    return 0;
}

// Turns a zero-based index into an equipment id. The first instance's slot picks the method: 0
// means list position, anything else means a search for slot index + 1. With ids 0x2001 and 0x2002
// in slots 2 and 1, index 0 gives 0x2002; without slots it gives 0x2001.
u16 CNModbusEquipManage::GetEquipId(u16 u16Type, u16 u16Index, u16 *pu16EquipId) const
{
    if (m_pstTypes == nullptr) {
        return NMB_ERR_NO_LIST;
    }
    const NModbusTypeSlot *pstSlot = FindType(u16Type);
    if (pstSlot == nullptr) {
        return NMB_ERR_NO_MATCH;
    }
    if (pstSlot->pstEquips == nullptr || pstSlot->u16Count == 0) {
        return NMB_ERR_NO_INSTANCES;
    }
    if (pstSlot->pstEquips[0].u16Slot == 0) {
        if (u16Index >= pstSlot->u16Count) {
            return NMB_ERR_NOT_LISTED;
        }
        *pu16EquipId = pstSlot->pstEquips[u16Index].u16EquipId;
        return 0;
    }
    for (u16 i = 0; i < pstSlot->u16Count; i++) {
        // The sum is made in 32 bits: index 0xFFFF looks for 65536 and finds nothing, where a
        // 16-bit sum would wrap to 0 and match an instance without a slot.
        if (pstSlot->pstEquips[i].u16Slot == static_cast<u32>(u16Index) + 1u) {
            *pu16EquipId = pstSlot->pstEquips[i].u16EquipId;
            return 0;
        }
    }
    return NMB_ERR_NO_MATCH;
}

// The reverse lookup, searching every type for the id. An instance in slot 3 gets index 2; one
// without a slot gets its position in the list. The outputs are untouched on an error.
u16 CNModbusEquipManage::GetTypeAndIndex(u16 *pu16Type, u16 *pu16Index, u16 u16EquipId) const
{
    if (m_pstTypes == nullptr) {
        return NMB_ERR_NO_LIST;
    }
    for (u16 t = 0; t < m_u16TypeCount; t++) {
        const NModbusTypeSlot &stSlot = m_pstTypes[t];
        for (u16 i = 0; i < stSlot.u16Count; i++) {
            if (stSlot.pstEquips[i].u16EquipId == u16EquipId) {
                *pu16Type = stSlot.u16TypeId;
                *pu16Index = (stSlot.pstEquips[i].u16Slot != 0) ? static_cast<u16>(stSlot.pstEquips[i].u16Slot - 1) : i;
                return 0;
            }
        }
    }
    return NMB_ERR_EQUIP_ABSENT;
}

// An unknown type and a type without instances both give 0.
u16 CNModbusEquipManage::GetInstanceCount(u16 u16Type) const
{
    const NModbusTypeSlot *pstSlot = FindType(u16Type);
    return (pstSlot != nullptr) ? pstSlot->u16Count : 0;
}

/* ---- active-alarm list ---- */

CNModbusAlarmManage *CNModbusAlarmManage::GetInstance()
{
    static CNModbusAlarmManage *s_pInstance = new (std::nothrow) CNModbusAlarmManage;
    return s_pInstance;
}

CNModbusAlarmManage::~CNModbusAlarmManage() { Reset(); }

void CNModbusAlarmManage::Reset()
{
    while (m_pstHead != nullptr) {
        // The link is read before the node that holds it is freed.
        NModbusActiveAlarm *pstNext = m_pstHead->pstNext;
        NModbusFree(m_pstHead);
        m_pstHead = pstNext;
    }
}

u16 CNModbusAlarmManage::Start()
{
    const u8 u8Option = 1;
    // Subscribing first leaves no gap: an alarm raised between the two requests is reported, and
    // if the active list names it too, Add drops the duplicate.
    u16 u16Ret = NModbusSend(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REG_REPORT, 0, &u8Option, 1);
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* Alarms active before the subscription are never reported again while
     * they last: ask for them once. */
    const u8 au8All[3] = {0, 0, 0};
    return NModbusSend(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, 0, au8All, sizeof(au8All));
}

u16 CNModbusAlarmManage::IsActive(u16 u16EquipId, u16 u16AlarmId) const
{
    for (const NModbusActiveAlarm *p = m_pstHead; p != nullptr; p = p->pstNext) {
        if (p->u16EquipId == u16EquipId && p->u16AlarmId == u16AlarmId) {
            return 1;
        }
    }
    return 0;
}

// Keeps each equipment and alarm pair at most once; a pair already listed counts as success and
// keeps its place. New pairs go to the head.
u16 CNModbusAlarmManage::Add(u16 u16EquipId, u16 u16AlarmId)
{
    if (IsActive(u16EquipId, u16AlarmId) != 0) {
        return 0;
    }
    auto *pstNode = static_cast<NModbusActiveAlarm *>(NModbusAlloc(sizeof(NModbusActiveAlarm)));
    if (pstNode == nullptr) {
        NMB_LOG(IVRA_LOG_ERR, "memerr");
        return NMB_ERR_NO_MEMORY;
    }
    *pstNode = {u16EquipId, u16AlarmId, m_pstHead};
    m_pstHead = pstNode;
    return 0;
}

u16 CNModbusAlarmManage::OnAlarmReport(const u8 *pu8, u16 u16Len)
{
    if (pu8 == nullptr || u16Len < kAlarmReportLen) {
        return NMB_ERR_SHORT;
    }
    const u16 u16Equip = static_cast<u16>(pu8[4] | (pu8[5] << 8));
    const u16 u16Alarm = static_cast<u16>(pu8[6] | (pu8[7] << 8));
    // Low byte first: 0x00 at offset 20 and 0x10 at offset 21 give 0x1000, which marks the alarm
    // as ended.
    const u16 u16Flags = static_cast<u16>(pu8[20] | (pu8[21] << 8));
    if ((u16Flags & kAlarmEndedFlag) == 0) {
        return Add(u16Equip, u16Alarm);
    }
    // Walks the links rather than the nodes, so the head and a middle node are unlinked the same
    // way. Stopping at the first match is enough, as Add admits no second one.
    for (NModbusActiveAlarm **pp = &m_pstHead; *pp != nullptr; pp = &(*pp)->pstNext) {
        NModbusActiveAlarm *pstNode = *pp;
        if (pstNode->u16EquipId == u16Equip && pstNode->u16AlarmId == u16Alarm) {
            *pp = pstNode->pstNext;
            NModbusFree(pstNode);
            return 0;
        }
    }
    return NMB_ERR_ALARM_ABSENT;
}

u16 CNModbusAlarmManage::OnActiveAlarms(const u8 *pu8, u16 u16Len)
{
    CPayloadReader rd(pu8, u16Len);
    u16 u16Count = 0;
    if (!rd.GetU16(&u16Count)) {
        return NMB_ERR_SHORT;
    }
    /* The oldest record last in, so that the list stays newest first. */
    if (rd.Left() < static_cast<u32>(u16Count) * kActiveRecordLen) {
        return NMB_ERR_SHORT;
    }
    const u8 *pu8Records = rd.Cursor();
    // Records 1, 2, 3 are added as 3, 2, 1, which leaves 1 at the head. They join the alarms
    // already held instead of replacing them, and a failed allocation keeps those added so far.
    for (u16 k = u16Count; k > 0; k--) {
        const u8 *pu8Rec = pu8Records + static_cast<u32>(k - 1) * kActiveRecordLen;
        u16 u16Ret = Add(static_cast<u16>(pu8Rec[4] | (pu8Rec[5] << 8)), static_cast<u16>(pu8Rec[6] | (pu8Rec[7] << 8)));
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}
