/*
 * The SNMP agent's request client (see snmp_msg.h). Payload fields are
 * little-endian; every answer is read through a bounded reader, and one
 * that is short, or names another equipment, type, signal or alarm than was
 * asked, changes nothing.
 */
#include "snmp_msg.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "em_batt_test_log.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "ivra_snmp_agent.h"
#include "ivra_system.h"
#include "snmp_mem.h"
#include "snmp_web_req.h"

#define SNMP_LOG(level, ...) IVRA_LOG(IVRA_MODULE_SNMP, level, __VA_ARGS__)

// The battery-log functions below use only the SNMP_BATT_ lengths, so a change of the log's layout
// on the writer's side stops the build here instead of shifting the offsets at run time. The last
// two terms also tie the order table to one byte per record slot.
static_assert(BTL_HEAD_LEN == SNMP_BATT_HEAD_LEN && BTL_RECORD_LEN == SNMP_BATT_RECORD_LEN &&
                  BTL_SLOTS == SNMP_BATT_SLOTS && BTL_ORDER_LEN == SNMP_BATT_SLOTS,
              "the battery-test total log as battery management writes it");

namespace {

constexpr u16 kOperChannelSnmp = 10;
constexpr u8 kOperKindCode = 0;
constexpr u8 kOperKindAlarm = 1;
// Sent in the three fields after the level of an alarm-parameter set, so that a level change
// leaves the alarm's other parameters as they are.
constexpr u16 kAlarmKeep = 0xFFFF;
// Flag bit in an active-alarm record; LoadActiveAlarms drops the records that carry it.
constexpr u16 kEnded = 0x1000;
// Size of the local arrays that EnumValues fills. An enumeration position above 32 can be neither
// read nor set through this client.
constexpr u32 kEnumMax = 32;
constexpr u32 kInfoEntryLen = 24;
// An active-alarm record has 6 bytes skipped, u16 alarm id, u32 start time, 4 skipped, u16 flags
// and 2 skipped. The reads and skips in LoadActiveAlarms must add up to these 20 bytes, or each
// later record is read out of step.
constexpr u32 kActiveRecordLen = 20;
// One evaluated expression in an answer: u16 error, u16 type, then a value of four bytes.
constexpr u32 kLimitEntryLen = 8;

u16 DefaultPost(u16 u16Dst, MsgHead *pstMsg) { return IVRA_MsgPost(u16Dst, pstMsg, 1); }

// Without an agent object there is nobody to wait on, so this reports the same failure as a
// missing answer.
u16 DefaultWait(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    return (pAgent != nullptr) ? pAgent->WaitReply(ppstOut, u16Type, u16Sequence, u32MaxEmpty) : 1;
}

const SnmpMsgTransport kDefaultTransport = {DefaultPost, DefaultWait};
// Holds one transport for the whole process and is never null, which is why SnmpPostMsg and
// SnmpWaitMsg call through it unchecked.
const SnmpMsgTransport *g_pstTransport = &kDefaultTransport;

CSnmpMsg *g_pSnmpMsg = nullptr;

/* The answer's payload through a bounded reader, freed with it. */
class Answer {
public:
    // The message is owned from here on. Callers build the object only after Exchange or
    // SnmpWaitMsg gave them a non-null answer, and each early return afterwards then frees it.
    explicit Answer(MsgHead *pstMsg) : m_pstMsg(pstMsg), reader(pstMsg) {}
    // Bytes obtained from the reader with Take point into the message, so they must be used or
    // copied before the Answer leaves its scope.
    ~Answer() { IVRA_MsgFree(m_pstMsg); }
    // A copy would free the same message a second time.
    Answer(const Answer &) = delete;
    Answer &operator=(const Answer &) = delete;

private:
    MsgHead *m_pstMsg;

public:
    CPayloadReader reader;
};

// Missing high bytes count as zero and bytes past the fourth are ignored: {0x34, 0x12} with length
// 2 gives 0x1234. Nothing is sign-extended, so a negative value needs all four bytes. With length
// 0 the pointer is not read and the result is 0.
s32 Le32(const u8 *p, u32 u32Len)
{
    u32 u32Value = 0;
    for (u32 i = 0; i < u32Len && i < 4; ++i) {
        u32Value |= static_cast<u32>(p[i]) << (8 * i);
    }
    return static_cast<s32>(u32Value);
}

// Fills the whole value buffer, so no bytes of an earlier, longer text stay behind the integer.
// The integer is stored in the machine's own byte order, unlike the message payloads.
void PutInt(u8 *pu8Out, s32 s32Value)
{
    memset(pu8Out, 0, SNMP_VALUE_LEN);
    memcpy(pu8Out, &s32Value, sizeof(s32Value));
}

// The length must not exceed SNMP_VALUE_LEN, as callers check beforehand. A text of exactly that
// length fills the buffer and has no terminating zero.
void PutText(u8 *pu8Out, const u8 *pu8Text, u32 u32Len)
{
    memset(pu8Out, 0, SNMP_VALUE_LEN);
    memcpy(pu8Out, pu8Text, u32Len);
}

// The highest byte comes first: 0x01020304 starts with 1 and ends with 4. The longest result is 15
// characters and a zero, which is what the callers' 16-byte buffers hold.
void AddressText(u32 u32Address, char *pszOut, size_t uSize)
{
    snprintf(pszOut, uSize, "%u.%u.%u.%u", (u32Address >> 24) & 0xFFu, (u32Address >> 16) & 0xFFu,
             (u32Address >> 8) & 0xFFu, u32Address & 0xFFu);
}

/* The signal's enumeration values in the registry's order (at most 32); their number. */
u16 EnumValues(u16 u16EquipType, u16 u16SigId, u32 *pu32Values)
{
    CfgEnumEntry astEntries[kEnumMax];
    // The returned number can be larger than the array, so it is cut to 32 before the loop reads
    // the entries.
    const u16 u16All = CIvraCfgModule::GetInstance()->GetEnumList(u16EquipType, u16SigId, 0, astEntries, kEnumMax);
    const u16 u16Count = (u16All > kEnumMax) ? static_cast<u16>(kEnumMax) : u16All;
    for (u16 i = 0; i < u16Count; ++i) {
        pu32Values[i] = static_cast<u32>(astEntries[i].s32Value);
    }
    return u16Count;
}

/* A static limit widened from its data type's width to 32 bits. */
u32 StaticLimit(u16 u16EquipType, u16 u16SigId, bool bUpper)
{
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    u8 au8Raw[4] = {0};
    const u16 u16Ret = bUpper ? pCfg->GetMaxValue(u16EquipType, u16SigId, au8Raw, sizeof(au8Raw))
                              : pCfg->GetMinValue(u16EquipType, u16SigId, au8Raw, sizeof(au8Raw));
    if (u16Ret != 0) {
        return 0;
    }
    switch (pCfg->GetDataType(u16EquipType, u16SigId)) {
        case CFG_TYPE_U8: return au8Raw[0];
        case CFG_TYPE_S8: return static_cast<u32>(static_cast<s32>(static_cast<s8>(au8Raw[0])));
        case CFG_TYPE_U16: return static_cast<u32>(au8Raw[0] | (au8Raw[1] << 8));
        case CFG_TYPE_S16: return static_cast<u32>(static_cast<s32>(static_cast<s16>(au8Raw[0] | (au8Raw[1] << 8))));
        default: return static_cast<u32>(Le32(au8Raw, 4));
    }
}

}  // namespace

// Replaces the functions behind each post and wait of this client; null brings the default back.
// Only the pointer is kept, so the structure must live as long as it is in use.
void SnmpSetTransport(const SnmpMsgTransport *pstTransport)
{
    g_pstTransport = (pstTransport != nullptr) ? pstTransport : &kDefaultTransport;
}

// When this returns nonzero the message still belongs to the caller; CSnmpMsg::Post frees it in
// that case.
u16 SnmpPostMsg(u16 u16Dst, MsgHead *pstMsg) { return g_pstTransport->pfnPost(u16Dst, pstMsg); }

u16 SnmpWaitMsg(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    *ppstOut = nullptr;
    return g_pstTransport->pfnWait(ppstOut, u16Type, u16Sequence, u32MaxEmpty);
}

u8 SnmpSigDataType(u16 u16EquipType, u16 u16SigId) { return CIvraCfgModule::GetInstance()->GetDataType(u16EquipType, u16SigId); }
u8 SnmpSigDecimals(u16 u16EquipType, u16 u16SigId) { return CIvraCfgModule::GetInstance()->GetDecimals(u16EquipType, u16SigId); }

// Turns a signal's raw little-endian bytes into the form kept in an SNMP value buffer: an integer
// for numbers and enumerations, text for dates, strings and IPv4 addresses. The output must hold
// SNMP_VALUE_LEN bytes and is written only on success, so a wrong length leaves it alone. The
// conversion asked for with bConvert applies to the integer results; the text cases return before
// it.
u16 SnmpDecodeValue(const SnmpSigDesc &stDesc, const u8 *pu8Raw, u32 u32Len, bool bConvert, u8 *pu8Out)
{
    if (pu8Raw == nullptr && u32Len != 0) {
        return 1;
    }
    const u8 u8Type = SnmpSigDataType(stDesc.equipType, stDesc.sigId);
    s32 s32Value = 0;
    switch (u8Type) {
        case CFG_TYPE_U8:
        case CFG_TYPE_S8:
        case CFG_TYPE_U16:
        case CFG_TYPE_S16: {
            // Within these four cases a type number up to CFG_TYPE_S8 means one byte and a higher
            // one means two. The comparison depends on the order of the type constants.
            const u32 u32Width = (u8Type <= CFG_TYPE_S8) ? 1u : 2u;
            if (u32Len < u32Width) {
                return 1;
            }
            // The validity check works on the bytes at the signal's own width. It has to come
            // before widening, because each type has its own invalid pattern, which would look
            // like an ordinary number once it is an s32.
            u8 au8Cell[4] = {0};
            memcpy(au8Cell, pu8Raw, u32Width);
            if (IVRA_IsValidValue(u8Type, au8Cell) == 0) {
                s32Value = SNMP_INVALID_VALUE;
            } else if (u8Type == CFG_TYPE_U8) {
                s32Value = au8Cell[0];
            } else if (u8Type == CFG_TYPE_S8) {
                s32Value = static_cast<s8>(au8Cell[0]);
            } else if (u8Type == CFG_TYPE_U16) {
                s32Value = au8Cell[0] | (au8Cell[1] << 8);
            } else {
                // The cast to s16 restores the sign: bytes 0x38 0xFF make 0xFF38, which becomes
                // -200.
                s32Value = static_cast<s16>(au8Cell[0] | (au8Cell[1] << 8));
            }
            break;
        }
        case CFG_TYPE_U32: {
            const u32 u32Raw = static_cast<u32>(Le32(pu8Raw, u32Len));
            // The unsigned invalid marker is mapped to the SNMP one. Other values keep their bits,
            // so those above 0x7FFFFFFF come out negative.
            s32Value = (u32Raw == IVRA_INVALID_U32) ? SNMP_INVALID_VALUE : static_cast<s32>(u32Raw);
            break;
        }
        // SNMP shows the position in the enumeration, counted from 1, and not the signal's own
        // value. With the values {0, 5, 7} a raw 5 is reported as 2. A raw value outside the first
        // 32 entries is reported as 255. SetSignalValue does the reverse step.
        case CFG_TYPE_ENUM: {
            const u32 u32Raw = static_cast<u32>(Le32(pu8Raw, u32Len));
            u32 au32Values[kEnumMax];
            const u16 u16Count = EnumValues(stDesc.equipType, stDesc.sigId, au32Values);
            s32Value = 255;
            for (u16 i = 0; i < u16Count; ++i) {
                if (au32Values[i] == u32Raw) {
                    s32Value = i + 1;
                    break;
                }
            }
            break;
        }
        case CFG_TYPE_FLOAT: {
            if (u32Len != 4) {
                return 1;
            }
            // The invalid marker is compared as a bit pattern before the bytes are used as a
            // float, since a floating-point comparison is no reliable test for a special pattern.
            if (static_cast<u32>(Le32(pu8Raw, 4)) == IVRA_INVALID_FLOAT) {
                s32Value = SNMP_INVALID_VALUE;
            } else {
                float fValue = 0.0f;
                memcpy(&fValue, pu8Raw, 4);
                // SNMP carries the number as an integer, scaled by the signal's configured
                // decimals; SetSignalValue divides by the same power of ten on the way back.
                s32Value = ScaleFloat(fValue, SnmpSigDecimals(stDesc.equipType, stDesc.sigId));
            }
            break;
        }
        case CFG_TYPE_DATE:
        case CFG_TYPE_TEXT:
            // The length comes from the answer, so it is checked before PutText copies into the
            // fixed buffer.
            if (u32Len > SNMP_VALUE_LEN) {
                return 1;
            }
            PutText(pu8Out, pu8Raw, u32Len);
            return 0;
        case CFG_TYPE_IPV4: {
            if (u32Len != 4) {
                return 1;
            }
            char szText[16];
            AddressText(static_cast<u32>(Le32(pu8Raw, 4)), szText, sizeof(szText));
            PutText(pu8Out, reinterpret_cast<const u8 *>(szText), static_cast<u32>(strlen(szText)));
            return 0;
        }
        default:
            /* the s32 invalid marker is 0x7FFFFFFF itself */
            s32Value = Le32(pu8Raw, u32Len);
            break;
    }
    if (bConvert) {
        CSnmpAgentSignalDiffer differ;
        (void)differ.Convert(SNMP_DIFFER_TO_SNMP, stDesc, &s32Value);
    }
    PutInt(pu8Out, s32Value);
    return 0;
}

/* ---- the client ---- */

CSnmpMsg *CSnmpMsg::GetInstance()
{
    if (g_pSnmpMsg == nullptr) {
        g_pSnmpMsg = new (std::nothrow) CSnmpMsg;
    }
    return g_pSnmpMsg;
}

CSnmpMsg::CSnmpMsg()
    : m_activeAlarms(nullptr), m_activeCount(0), m_lastSetValue{}, m_lastSetType(0), m_battOrder{}, m_battCount(0),
      m_battRecords(nullptr), m_battLoaded(0), m_seq(1), m_typeLists(nullptr), m_u8Differ(0)
{
}

CSnmpMsg::~CSnmpMsg() { Reset(); }

// Returns the client to its state before any load. Pointers handed out earlier by GetTypeEquipIds,
// GetActiveAlarm, FindActiveAlarm and FindBattTestRecord are invalid afterwards. The counts are
// cleared with the buffers because the lookups use them as bounds.
void CSnmpMsg::Reset()
{
    SnmpFree(m_activeAlarms);
    m_activeAlarms = nullptr;
    m_activeCount = 0;
    SnmpFree(m_battRecords);
    m_battRecords = nullptr;
    m_battLoaded = 0;
    m_battCount = 0;
    memset(m_battOrder, 0, sizeof(m_battOrder));
    memset(m_lastSetValue, 0, sizeof(m_lastSetValue));
    m_lastSetType = 0;
    while (m_typeLists != nullptr) {
        // The link is read before the node that holds it is freed.
        SnmpTypeEquipList *pNext = m_typeLists->next;
        SnmpFree(m_typeLists);
        m_typeLists = pNext;
    }
    m_seq = 1;
}

// Numbers run from 1 to 0xFFFF and then start again at 1, so 0 is never given to a request.
void CSnmpMsg::NextSequence() { m_seq = (m_seq == 0xFFFF) ? 1 : static_cast<u16>(m_seq + 1); }

// Stamps the message with the current sequence number but does not use it up; only Post does.
// Finish one request before making the next, or both carry the same number. The caller must pass a
// non-null result on to Post or Exchange, or free it.
MsgHead *CSnmpMsg::NewRequest(u16 u16Type, u16 u16Len) const
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SNMP, u16Type, m_seq, u16Len);
    if (pstMsg == nullptr) {
        SNMP_LOG(IVRA_LOG_DBG, "SNMP malloc Type of %d fail \n", u16Type);
    }
    return pstMsg;
}

/* A posted request takes its sequence number: the next request, also one
 * made in a nested wait, gets the next number, so no two waits look for the
 * same answer. */
u16 CSnmpMsg::Post(u16 u16Dst, MsgHead *pstRequest)
{
    if (pstRequest == nullptr) {
        return 1;
    }
    // Read before the post, because the message may no longer be touched once it has been handed
    // over.
    const u16 u16Type = pstRequest->u16MsgType;
    if (SnmpPostMsg(u16Dst, pstRequest) != 0) {
        SNMP_LOG(IVRA_LOG_ERR, "SNMP send Msg Type of %d Fail!\n", u16Type);
        IVRA_MsgFree(pstRequest);
        return 1;
    }
    NextSequence();
    return 0;
}

// Posts a request and waits for the answer with the same type and sequence number. On 0 the caller
// owns the answer and puts it in an Answer object. Other messages can be handled during the wait
// and can change this object's lists, so a pointer into a type list, the alarms or the battery
// records must not be kept across this call. A null request counts as failure, which lets callers
// pass NewRequest's result directly.
u16 CSnmpMsg::Exchange(u16 u16Dst, MsgHead *pstRequest, MsgHead **ppstAnswer)
{
    *ppstAnswer = nullptr;
    if (pstRequest == nullptr) {
        return 1;
    }
    const u16 u16Type = pstRequest->u16MsgType;
    // Kept for the wait: after Post the message is gone and m_seq already belongs to the next
    // request.
    const u16 u16Seq = pstRequest->u16Sequence;
    if (Post(u16Dst, pstRequest) != 0) {
        return 1;
    }
    return (SnmpWaitMsg(ppstAnswer, u16Type, u16Seq, SNMP_REPLY_POLLS) == 0 && *ppstAnswer != nullptr) ? 0 : 1;
}

// For requests whose answer, if there is one, is not awaited here. The sender's module is the
// caller's choice, unlike in NewRequest. With a length but no payload pointer the message goes out
// with the content the allocation gave it.
u16 CSnmpMsg::PostRequest(u16 u16Src, u16 u16Dst, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, m_seq, u16Len);
    if (pstMsg == nullptr) {
        SNMP_LOG(IVRA_LOG_DBG, "SNMP malloc Type of %d fail \n", u16Type);
        return 1;
    }
    if (u16Len != 0 && pu8Payload != nullptr) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    return Post(u16Dst, pstMsg);
}

// The payload is the type, a count of 1 and the signal id, 6 bytes in all. The result tells only
// that the request was posted.
u16 CSnmpMsg::RegisterTypeSignal(u16 u16EquipType, u16 u16SigId)
{
    MsgHead *pstMsg = NewRequest(IVRA_MSG_EQ_REG_TYPE_SIG, 6);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipType, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(u16SigId, &p);
    return Post(IVRA_MODULE_EQUIP_MANAGER, pstMsg);
}

/* ---- equipment lists per type ---- */

SnmpTypeEquipList *CSnmpMsg::FindTypeList(u16 u16EquipType) const
{
    for (SnmpTypeEquipList *p = m_typeLists; p != nullptr; p = p->next) {
        if (p->equipTypeId == u16EquipType) {
            return p;
        }
    }
    return nullptr;
}

// Puts an empty list at the head of the chain. Callers add an id right after, because a list that
// exists counts as loaded and LoadTypeList would not ask the equipment manager again.
SnmpTypeEquipList *CSnmpMsg::NewTypeList(u16 u16EquipType)
{
    SnmpTypeEquipList *pList = static_cast<SnmpTypeEquipList *>(SnmpAllocZeroed(sizeof(SnmpTypeEquipList)));
    if (pList == nullptr) {
        SNMP_LOG(IVRA_LOG_ERR, "memerr");
        return nullptr;
    }
    pList->equipTypeId = u16EquipType;
    pList->next = m_typeLists;
    m_typeLists = pList;
    return pList;
}

// Ids stay in order of arrival and appear once. That order matters: EvalSignalLimits evaluates on
// the first one. When the list is full, or no list can be made, the id is dropped without a
// report.
void CSnmpMsg::AddTypeEquip(u16 u16EquipType, u16 u16EquipId)
{
    SnmpTypeEquipList *pList = FindTypeList(u16EquipType);
    if (pList == nullptr) {
        pList = NewTypeList(u16EquipType);
        if (pList == nullptr) {
            return;
        }
    }
    for (u16 i = 0; i < pList->count; ++i) {
        if (pList->equipIds[i] == u16EquipId) {
            return;
        }
    }
    if (pList->count < SNMP_TYPE_LIST_IDS) {
        pList->equipIds[pList->count++] = u16EquipId;
    }
}

// A value of 1 adds the equipment and any other value removes it. Removing an equipment that is
// not listed changes nothing.
void CSnmpMsg::OnEquipChange(u16 u16Added, u16 u16EquipType, u16 u16EquipId)
{
    if (u16Added == 1) {
        AddTypeEquip(u16EquipType, u16EquipId);
        return;
    }
    // Walks the links themselves and not the nodes, so that the first list and a later one are
    // taken out by the same assignment.
    SnmpTypeEquipList **ppLink = &m_typeLists;
    while (*ppLink != nullptr && (*ppLink)->equipTypeId != u16EquipType) {
        ppLink = &(*ppLink)->next;
    }
    SnmpTypeEquipList *pList = *ppLink;
    if (pList == nullptr) {
        return;
    }
    for (u16 i = 0; i < pList->count; ++i) {
        if (pList->equipIds[i] != u16EquipId) {
            continue;
        }
        // A list is not kept empty. Once its last id is gone the list goes too, and the next
        // LoadTypeList for the type asks the equipment manager again.
        if (pList->count == 1) {
            *ppLink = pList->next;
            SnmpFree(pList);
            return;
        }
        // Closes the gap and keeps the order: with 4 ids and i = 1, the two ids behind it move
        // down one place.
        memmove(&pList->equipIds[i], &pList->equipIds[i + 1], (pList->count - i - 1u) * sizeof(u16));
        --pList->count;
        return;
    }
}

// Answers from the stored list when there is one, and otherwise asks the equipment manager and
// stores the result. An answer without ids stores nothing, so each later call for that type sends
// a request again. Null means that no equipment is known or that the request failed.
SnmpTypeEquipList *CSnmpMsg::LoadTypeList(u16 u16EquipType)
{
    SnmpTypeEquipList *pList = FindTypeList(u16EquipType);
    if (pList != nullptr) {
        return pList;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_GET_TYPE_EQUIPS, 2);
    if (pstRequest == nullptr) {
        return nullptr;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(u16EquipType, &p);
    IVRA_TraceSendMsg(pstRequest, 2, __FILE__, __LINE__);
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return nullptr;
    }
    Answer ans(pstAnswer);
    const u16 u16Type = ans.reader.U16();
    const u16 u16Count = ans.reader.U16();
    // Ids beyond the list's capacity are ignored. This bound also lets the loop below append
    // without a check of its own.
    const u16 u16Take = (u16Count > SNMP_TYPE_LIST_IDS) ? static_cast<u16>(SNMP_TYPE_LIST_IDS) : u16Count;
    const u8 *pu8Ids = ans.reader.Take(2u * u16Take);
    if (pu8Ids == nullptr || u16Type != u16EquipType || u16Take == 0 || FindTypeList(u16EquipType) != nullptr) {
        /* a change report handled during the wait may have made the list meanwhile */
        return FindTypeList(u16EquipType);
    }
    pList = NewTypeList(u16EquipType);
    if (pList == nullptr) {
        return nullptr;
    }
    CPayloadReader ids(pu8Ids, 2u * u16Take);
    for (u16 i = 0; i < u16Take; ++i) {
        const u16 u16Id = ids.U16();
        bool bSeen = false;
        for (u16 j = 0; j < pList->count && !bSeen; ++j) {
            bSeen = pList->equipIds[j] == u16Id;
        }
        // Repeated ids are stored once, as in AddTypeEquip, so the final count can be lower than
        // the count in the answer.
        if (!bSeen) {
            pList->equipIds[pList->count++] = u16Id;
        }
    }
    return pList;
}

// May send a request and wait. The ids are not copied: the pointer leads into the stored list and
// holds until an equipment change or Reset alters it. With a result of 0 the caller's pointer is
// not set.
u16 CSnmpMsg::GetTypeEquipIds(u16 u16EquipType, const u16 **ppu16Ids)
{
    const SnmpTypeEquipList *pList = LoadTypeList(u16EquipType);
    if (pList == nullptr) {
        return 0;
    }
    if (ppu16Ids != nullptr) {
        *ppu16Ids = pList->equipIds;
    }
    return pList->count;
}

// Searches only the lists already stored and sends no request, so 0 can also mean that the
// equipment's type has not been loaded yet.
u16 CSnmpMsg::GetTypeOfEquip(u16 u16EquipId) const
{
    for (const SnmpTypeEquipList *p = m_typeLists; p != nullptr; p = p->next) {
        for (u16 i = 0; i < p->count; ++i) {
            if (p->equipIds[i] == u16EquipId) {
                return p->equipTypeId;
            }
        }
    }
    return 0;
}

// Merges an answer that lists several types into the stored lists. It adds ids but removes none,
// and the answer stays the caller's to free. pfnWanted can refuse a type by returning 0;
// pfnRebuilt is called after all ids of an accepted type are in.
void CSnmpMsg::TakeEquipList(const MsgHead *pstAnswer, u16 (*pfnWanted)(u16), void (*pfnRebuilt)(u16))
{
    CPayloadReader reader(pstAnswer);
    (void)reader.U16();
    const u16 u16Types = reader.U16();
    for (u16 t = 0; t < u16Types && reader.Ok(); ++t) {
        const u16 u16Type = reader.U16();
        const u16 u16Count = reader.U16();
        // Taken before the type is judged, because the ids of an unwanted type must also be passed
        // over to reach the next type. When the answer is too short the reader is no longer Ok and
        // the loop ends.
        const u8 *pu8Ids = reader.Take(2u * u16Count);
        if (pu8Ids == nullptr || (pfnWanted != nullptr && pfnWanted(u16Type) == 0)) {
            continue;
        }
        CPayloadReader ids(pu8Ids, 2u * u16Count);
        for (u16 i = 0; i < u16Count; ++i) {
            AddTypeEquip(u16Type, ids.U16());
        }
        if (pfnRebuilt != nullptr) {
            pfnRebuilt(u16Type);
        }
    }
}

/* ---- signals ---- */

u16 CSnmpMsg::ReadSignal(const SnmpSigDesc &stDesc, u8 *pu8Value)
{
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_QUERY_SIG, 6);
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(stDesc.equipId, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(stDesc.sigId, &p);
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    const u16 u16EquipId = ans.reader.U16();
    (void)ans.reader.U16();
    const u16 u16SigId = ans.reader.U16();
    const u16 u16Len = ans.reader.U16();
    const u8 *pu8Raw = ans.reader.Take(u16Len);
    if (pu8Raw == nullptr || u16Result != 0 || u16EquipId != stDesc.equipId || u16SigId != stDesc.sigId ||
        u16Len == 0) {
        return 1;
    }
    u8 au8Value[SNMP_VALUE_LEN];
    if (SnmpDecodeValue(stDesc, pu8Raw, u16Len, m_u8Differ == 1, au8Value) != 0) {
        return 1;
    }
    memcpy(pu8Value, au8Value, SNMP_VALUE_LEN);
    return 0;
}

// Equipment id 0 is refused before anything is sent; QuerySignalUnchecked lets it through.
u16 CSnmpMsg::QuerySignal(const SnmpSigDesc &stDesc, u8 *pu8Value)
{
    return (stDesc.equipId == 0 || pu8Value == nullptr) ? 1 : ReadSignal(stDesc, pu8Value);
}

u16 CSnmpMsg::QuerySignalUnchecked(const SnmpSigDesc &stDesc, u32 u32Unused, u8 *pu8Value)
{
    (void)u32Unused;
    return (pu8Value == nullptr) ? 1 : ReadSignal(stDesc, pu8Value);
}

// Reads several signals of one equipment with a single request; three signals make a payload of 4
// + 2 * 3 = 10 bytes. Entries are matched by position and id, and each value is stored as soon as
// it is decoded. When the entries end early or one has another id, the result is still 0 and the
// remaining values keep what they held.
u16 CSnmpMsg::QueryEquipSignals(u16 u16EquipType, SnmpSigBatch *pstBatch)
{
    if (pstBatch == nullptr || pstBatch->sigs == nullptr || pstBatch->sigCount == 0) {
        return 1;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_QUERY_SIG, static_cast<u16>(4u + 2u * pstBatch->sigCount));
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(pstBatch->equipId, &p);
    IVRA_PutU16LE(pstBatch->sigCount, &p);
    for (u16 i = 0; i < pstBatch->sigCount; ++i) {
        IVRA_PutU16LE(pstBatch->sigs[i].sigId, &p);
    }
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    const u16 u16EquipId = ans.reader.U16();
    (void)ans.reader.U16();
    if (!ans.reader.Ok() || u16Result != 0 || u16EquipId != pstBatch->equipId) {
        return 1;
    }
    for (u16 i = 0; i < pstBatch->sigCount; ++i) {
        const u16 u16SigId = ans.reader.U16();
        const u16 u16Len = ans.reader.U16();
        if (!ans.reader.Ok() || u16SigId != pstBatch->sigs[i].sigId || u16Len == 0) {
            return 0;
        }
        const u8 *pu8Raw = ans.reader.Take(u16Len);
        if (pu8Raw == nullptr) {
            return 0;
        }
        // The type comes from the caller, as the answer names only the equipment. It selects the
        // data type used for decoding, so it must be the equipment's real type.
        const SnmpSigDesc stDesc = {u16EquipType, pstBatch->equipId, u16SigId};
        u8 au8Value[SNMP_VALUE_LEN];
        if (SnmpDecodeValue(stDesc, pu8Raw, u16Len, m_u8Differ == 1, au8Value) != 0) {
            return 1;
        }
        memcpy(pstBatch->sigs[i].value, au8Value, SNMP_VALUE_LEN);
    }
    return 0;
}

void CSnmpMsg::RecordSet(u8 u8Kind, u16 u16EquipType, u16 u16EquipId, u16 u16Id, const u8 *pu8Value, u16 u16Len) const
{
    if (u16Len > IVRA_OPER_LOG_MAX_DATA) {
        return;   /* the operation log takes no longer value */
    }
    OperLogInfo stInfo{};
    stInfo.u16EquipTypeId = u16EquipType;
    stInfo.u16EquipId = u16EquipId;
    stInfo.u16SigId = u16Id;
    stInfo.u16DataLen = u16Len;
    stInfo.pData = pu8Value;
    stInfo.u8Kind = u8Kind;
    (void)IVRA_RecordOperationLog(IVRA_MODULE_SNMP, kOperChannelSnmp, 0, SnmpRequesterName, &stInfo);
}

// Posts the set request and does not wait. The caller fetches the outcome with GetSetResult and
// the sequence number stored through pu16Seq, which is written only when the post succeeded. The
// operation log entry is made at that point too, so it records the request and not its result.
u16 CSnmpMsg::SetSignalBytes(const SnmpSigDesc &stDesc, const u8 *pu8Value, u16 u16Len, u16 *pu16Seq)
{
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_SET_SIG, static_cast<u16>(8u + u16Len));
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(stDesc.equipId, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(stDesc.sigId, &p);
    IVRA_PutU16LE(u16Len, &p);
    memcpy(p, pu8Value, u16Len);
    const u16 u16Seq = pstRequest->u16Sequence;
    if (Post(IVRA_MODULE_EQUIP_MANAGER, pstRequest) != 0) {
        return 1;
    }
    if (pu16Seq != nullptr) {
        *pu16Seq = u16Seq;
    }
    RecordSet(kOperKindCode, stDesc.equipType, stDesc.equipId, stDesc.sigId, pu8Value, u16Len);
    return 0;
}

// Sets a signal from text. The text is also kept in m_lastSetValue, for GetLastSetValue, before
// anything is posted.
u16 CSnmpMsg::SetSignalText(const SnmpSigDesc &stDesc, const char *pszText, u16 *pu16Seq)
{
    if (pszText == nullptr) {
        return 1;
    }
    const u8 u8Type = GetSignalDataType(stDesc);
    memset(m_lastSetValue, 0, sizeof(m_lastSetValue));
    m_lastSetType = u8Type;
    if (u8Type == CFG_TYPE_IPV4) {
        u32 u32Address = 0;
        (void)SnmpIpTextToU32(pszText, &u32Address);
        u8 au8Value[4];
        u8 *p = au8Value;
        // The message needs the address in little-endian order, while the copy for GetLastSetValue
        // keeps the machine's own order.
        IVRA_PutU32LE(u32Address, &p);
        memcpy(m_lastSetValue, &u32Address, sizeof(u32Address));
        return SetSignalBytes(stDesc, au8Value, 4, pu16Seq);
    }
    /* the signal's own width, taken from the caller's zero-padded text buffer */
    u16 u16Len = CIvraCfgModule::GetInstance()->GetValueLength(stDesc.equipType, stDesc.sigId);
    // The length is capped to the local buffer that the bytes are sent from.
    u16Len = (u16Len > SNMP_VALUE_LEN) ? static_cast<u16>(SNMP_VALUE_LEN) : u16Len;
    u8 au8Value[SNMP_VALUE_LEN] = {0};
    // The full width is sent, padded with zeros: for a signal of 16 bytes, "abc" goes out as 3
    // characters and 13 zeros. A text longer than the signal's width is cut there.
    memcpy(au8Value, pszText, strnlen(pszText, SNMP_VALUE_LEN));
    // One byte fewer than the buffer is kept, so the stored text always ends with a zero.
    memcpy(m_lastSetValue, pszText, strnlen(pszText, SNMP_VALUE_LEN - 1));
    return SetSignalBytes(stDesc, au8Value, u16Len, pu16Seq);
}

// Takes the integer as SNMP shows it and sends it in the signal's own form, always as four bytes.
// The unconverted integer is what m_lastSetValue keeps, because GetLastSetValue has to return the
// SNMP form.
u16 CSnmpMsg::SetSignalValue(const SnmpSigDesc &stDesc, s32 s32Value, u16 *pu16Seq)
{
    memset(m_lastSetValue, 0, sizeof(m_lastSetValue));
    memcpy(m_lastSetValue, &s32Value, sizeof(s32Value));
    const u8 u8Type = GetSignalDataType(stDesc);
    m_lastSetType = u8Type;
    s32 s32Sent = s32Value;
    if (u8Type == CFG_TYPE_FLOAT) {
        float fValue = static_cast<float>(s32Value);
        // Undoes the scaling of a read: 1234 on a signal with 2 decimals is sent as about 12.34.
        for (u8 i = 0; i < SnmpSigDecimals(stDesc.equipType, stDesc.sigId); ++i) {
            fValue *= 0.1f;
        }
        // Carries the float's bit pattern, not its rounded value, to the four bytes of the
        // message.
        memcpy(&s32Sent, &fValue, sizeof(fValue));
    } else if (u8Type == CFG_TYPE_ENUM) {
        u32 au32Values[kEnumMax];
        const u16 u16Count = EnumValues(stDesc.equipType, stDesc.sigId, au32Values);
        // Maps the position counted from 1 to the signal's value: with {0, 5, 7}, a 2 sends 5. A
        // position of 0, a negative one or one past the list sends 255, the number a read gives
        // for an unknown value.
        s32Sent = (s32Value >= 1 && s32Value <= u16Count) ? static_cast<s32>(au32Values[s32Value - 1]) : 255;
    }
    if (m_u8Differ == 1) {
        (void)m_differ.Convert(SNMP_DIFFER_TO_SIGNAL, stDesc, &s32Sent);
    }
    u8 au8Value[4];
    u8 *p = au8Value;
    IVRA_PutU32LE(static_cast<u32>(s32Sent), &p);
    return SetSignalBytes(stDesc, au8Value, 4, pu16Seq);
}

/* The equipment manager answers a set request {0; equipment; count; per
 * signal {id; 1 set, 0 not}}, or {code} alone when it refused the request. */
u16 CSnmpMsg::GetSetResult(const SnmpSigDesc &stDesc, u16 u16Seq)
{
    MsgHead *pstAnswer = nullptr;
    if (SnmpWaitMsg(&pstAnswer, IVRA_MSG_EQ_SET_SIG, u16Seq, SNMP_REPLY_POLLS) != 0 || pstAnswer == nullptr) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    const u16 u16EquipId = ans.reader.U16();
    (void)ans.reader.U16();
    const u16 u16SigId = ans.reader.U16();
    const u16 u16Set = ans.reader.U16();
    return (ans.reader.Ok() && u16Result == 0 && u16EquipId == stDesc.equipId && u16SigId == stDesc.sigId &&
            u16Set == 1)
               ? 0
               : 1;
}

// Gives back the value of the latest set call in the form a read would show. Only one value is
// stored, so the descriptor must be that of the signal set last; it serves here to look up the
// data type. For numbers only the first four output bytes are written.
void CSnmpMsg::GetLastSetValue(const SnmpSigDesc &stDesc, u8 *pu8Out) const
{
    const u8 u8Type = GetSignalDataType(stDesc);
    if (u8Type == CFG_TYPE_IPV4) {
        /* the buffer holds what a read gives: the dotted text */
        u32 u32Address = 0;
        memcpy(&u32Address, m_lastSetValue, sizeof(u32Address));
        char szText[16];
        AddressText(u32Address, szText, sizeof(szText));
        PutText(pu8Out, reinterpret_cast<const u8 *>(szText), static_cast<u32>(strlen(szText)));
    } else if (u8Type >= CFG_TYPE_U8 && u8Type <= CFG_TYPE_FLOAT) {
        memcpy(pu8Out, m_lastSetValue, 4);
    } else if (u8Type == CFG_TYPE_TEXT) {
        memcpy(pu8Out, m_lastSetValue, SNMP_VALUE_LEN - 1);
    }
}

// Builds one request for several expressions, evaluated for one equipment. Each text follows its
// length and has no terminating zero: texts of 3 and 5 characters need 4 + (2 + 3) + (2 + 5) = 16
// bytes. On success the answer belongs to the caller.
u16 CSnmpMsg::EvalTexts(u16 u16EquipId, const char *const *ppszTexts, u16 u16Count, MsgHead **ppstAnswer)
{
    u32 u32Len = 4;
    for (u16 i = 0; i < u16Count; ++i) {
        u32Len += 2u + static_cast<u32>(strlen(ppszTexts[i]));
    }
    // The message length is a u16. The check also guarantees that each single text length fits the
    // cast further down.
    if (u32Len > 0xFFFFu) {
        return 1;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_EVAL_EXPR, static_cast<u16>(u32Len));
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(u16Count, &p);
    IVRA_PutU16LE(u16EquipId, &p);
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16TextLen = static_cast<u16>(strlen(ppszTexts[i]));
        IVRA_PutU16LE(u16TextLen, &p);
        memcpy(p, ppszTexts[i], u16TextLen);
        p += u16TextLen;
    }
    return Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, ppstAnswer);
}

// Evaluates one expression and returns it as an SNMP integer; a float result is scaled with
// u8Decimals. The caller's value is written only on success, and a result type other than U32 or
// float is a failure.
u16 CSnmpMsg::EvalExpression(const char *pszText, u16 u16EquipId, s32 *ps32Value, u8 u8Decimals)
{
    if (pszText == nullptr || ps32Value == nullptr) {
        return 1;
    }
    MsgHead *pstAnswer = nullptr;
    if (EvalTexts(u16EquipId, &pszText, 1, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    (void)ans.reader.U16();
    const u16 u16EquipId2 = ans.reader.U16();
    const u16 u16Error = ans.reader.U16();
    const u16 u16Type = ans.reader.U16();
    const u8 *pu8Value = ans.reader.Take(4);
    if (pu8Value == nullptr) {
        return 1;
    }
    if (u16EquipId2 != u16EquipId) {
        SNMP_LOG(IVRA_LOG_DBG, "GetQueryValByExpMsg  EquipId not mached!");
        return 1;
    }
    if (u16Error != 0) {
        SNMP_LOG(IVRA_LOG_DBG, "GetQueryValByExpMsg  MsgRet ERR!");
        return 1;
    }
    const u32 u32Raw = static_cast<u32>(Le32(pu8Value, 4));
    if (u16Type == IVRA_TYPE_U32) {
        *ps32Value = (u32Raw == IVRA_INVALID_U32) ? SNMP_INVALID_VALUE : static_cast<s32>(u32Raw);
        return 0;
    }
    if (u16Type == IVRA_TYPE_FLOAT) {
        float fValue = 0.0f;
        memcpy(&fValue, pu8Value, 4);
        *ps32Value = (u32Raw == IVRA_INVALID_FLOAT) ? SNMP_INVALID_VALUE : ScaleFloat(fValue, u8Decimals);
        return 0;
    }
    SNMP_LOG(IVRA_LOG_DBG, "GetQueryValByExpMsg SigType not match !");
    return 1;
}

// Finds a signal's limits from its configured expressions, or from the static limits where there
// are none. The expressions are evaluated on the first equipment stored for the type. If no
// equipment is stored the outputs are left untouched, so the caller should set them beforehand.
void CSnmpMsg::EvalSignalLimits(u16 u16EquipType, u16 u16SigId, u32 *pu32Upper, u32 *pu32Lower)
{
    const SnmpTypeEquipList *pList = FindTypeList(u16EquipType);
    if (pList == nullptr || pList->count == 0 || pu32Upper == nullptr || pu32Lower == nullptr) {
        return;
    }
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    const char *pszUpper = pCfg->GetMaxExpression(u16EquipType, u16SigId);
    const char *pszLower = pCfg->GetMinExpression(u16EquipType, u16SigId);
    const u32 u32StaticUpper = StaticLimit(u16EquipType, u16SigId, true);
    const u32 u32StaticLower = StaticLimit(u16EquipType, u16SigId, false);
    if (pszUpper == nullptr && pszLower == nullptr) {
        *pu32Upper = u32StaticUpper;
        *pu32Lower = u32StaticLower;
        return;
    }
    // The upper expression goes first when it exists. A lower expression therefore has index 1
    // next to an upper one and index 0 when it is alone; the choice of au32Values below follows
    // this.
    const char *apszTexts[2];
    u16 u16Count = 0;
    if (pszUpper != nullptr) {
        apszTexts[u16Count++] = pszUpper;
    }
    if (pszLower != nullptr) {
        apszTexts[u16Count++] = pszLower;
    }
    u32 au32Values[2] = {0, 0};
    // Outcome code: 1 no answer, 2 nothing failed, 3 the first expression failed, 4 the second
    // failed, 5 both failed. The last three are the starting 2 plus 1 for the first and 2 for the
    // second.
    u32 u32Outcome = 1;
    MsgHead *pstAnswer = nullptr;
    if (EvalTexts(pList->equipIds[0], apszTexts, u16Count, &pstAnswer) == 0) {
        Answer ans(pstAnswer);
        const u16 u16N = ans.reader.U16();
        (void)ans.reader.U16();
        u32Outcome = 2;
        for (u16 i = 0; i < u16Count; ++i) {
            const u8 *pu8Entry = (i < u16N) ? ans.reader.Take(kLimitEntryLen) : nullptr;
            // Starts as an error, so an expression for which the answer has no entry is treated
            // like one that failed to evaluate.
            u16 u16Error = 1;
            u16 u16Type = 0;
            if (pu8Entry != nullptr) {
                u16Error = static_cast<u16>(pu8Entry[0] | (pu8Entry[1] << 8));
                u16Type = static_cast<u16>(pu8Entry[2] | (pu8Entry[3] << 8));
            }
            if (u16Error != 0) {
                u32Outcome += (i == 0) ? 1u : 2u;
                continue;
            }
            if (u16Type == IVRA_TYPE_U32 || u16Type == CFG_TYPE_ENUM || u16Type == IVRA_TYPE_S32 ||
                u16Type == IVRA_TYPE_FLOAT) {
                au32Values[i] = static_cast<u32>(Le32(pu8Entry + 4, 4));
            }
        }
    }
    /* the expressions' values; where one failed or is missing the static limit */
    const bool bTwo = u16Count == 2;
    u32 u32Upper = (pszUpper != nullptr) ? au32Values[0] : u32StaticUpper;
    u32 u32Lower = (pszLower != nullptr) ? au32Values[bTwo ? 1 : 0] : u32StaticLower;
    // Both limits become static when there was no answer, when both expressions failed, or when
    // the only one failed. With two expressions, a failed lower one gives 2 + 2 = 4, so the upper
    // value stays and just the lower limit is replaced.
    if (u32Outcome == 1 || u32Outcome == 5 || (u32Outcome == 3 && !bTwo)) {
        u32Upper = u32StaticUpper;
        u32Lower = u32StaticLower;
    } else if (u32Outcome == 3) {
        u32Upper = u32StaticUpper;
    } else if (u32Outcome == 4) {
        u32Lower = u32StaticLower;
    }
    *pu32Upper = u32Upper;
    *pu32Lower = u32Lower;
}

/* ---- alarms ---- */

const char *CSnmpMsg::GetAlarmName(u16 u16AlarmId) const
{
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    const u16 u16Type = pCfg->FindAlarmEquipType(u16AlarmId);
    if (u16Type == 0) {
        return nullptr;
    }
    const char *pszName = pCfg->GetAlarmShortName(u16Type, 0, u16AlarmId, 0);
    return (pszName != nullptr) ? pszName : pCfg->GetAlarmShortName(u16Type, CFG_NO_EQUIP, u16AlarmId, 0);
}

const char *CSnmpMsg::GetAlarmText(u16 u16AlarmId) const
{
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    const u16 u16Type = pCfg->FindAlarmEquipType(u16AlarmId);
    return (u16Type != 0) ? pCfg->GetAlarmNameRaw(u16Type, u16AlarmId, 0) : nullptr;
}

// The equipment manager counts levels from 0 and SNMP from 1: a stored 2 is reported as 3. Values
// above 3 are reported as 255. On failure the caller's level is not changed.
u16 CSnmpMsg::GetAlarmLevel(u16 u16AlarmId, u16 *pu16Level)
{
    const u16 u16Type = CIvraCfgModule::GetInstance()->FindAlarmEquipType(u16AlarmId);
    if (u16Type == 0 || pu16Level == nullptr) {
        return 1;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_GET_ALARM_PARAM, 6);
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(u16Type, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(u16AlarmId, &p);
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Type2 = ans.reader.U16();
    (void)ans.reader.U16();
    const u16 u16Alarm = ans.reader.U16();
    const u16 u16Param = ans.reader.U16();
    if (!ans.reader.Ok() || u16Type2 != u16Type || u16Alarm != u16AlarmId) {
        return 1;
    }
    *pu16Level = (u16Param < 4) ? static_cast<u16>(u16Param + 1) : 255;
    return 0;
}

// Accepts the SNMP levels 1 to 4 and sends them as 0 to 3. The 14 bytes are type, count, alarm id,
// level and three parameters to keep.
u16 CSnmpMsg::SetAlarmLevel(u16 u16AlarmId, u16 u16Level)
{
    const u16 u16Type = CIvraCfgModule::GetInstance()->FindAlarmEquipType(u16AlarmId);
    if (u16Type == 0 || u16Level < 1 || u16Level > 4) {
        return 1;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_SET_ALARM_PARAM, 14);
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(u16Type, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(u16AlarmId, &p);
    IVRA_PutU16LE(static_cast<u16>(u16Level - 1), &p);
    IVRA_PutU16LE(kAlarmKeep, &p);
    IVRA_PutU16LE(kAlarmKeep, &p);
    IVRA_PutU16LE(kAlarmKeep, &p);
    MsgHead *pstAnswer = nullptr;
    const u16 u16Ret = Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer);
    const u8 au8Level[2] = {static_cast<u8>(u16Level - 1), 0};
    // Logged before the result is examined, so a change that was refused or not answered is
    // recorded as well. The level is logged as sent, counted from 0.
    RecordSet(kOperKindAlarm, u16Type, 0, u16AlarmId, au8Level, sizeof(au8Level));
    if (u16Ret != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    const u16 u16Type2 = ans.reader.U16();
    (void)ans.reader.U16();
    const u16 u16Alarm = ans.reader.U16();
    const u16 u16Own = ans.reader.U16();
    // There are two codes to check: one for the whole request and one for this alarm.
    return (ans.reader.Ok() && u16Result == 0 && u16Type2 == u16Type && u16Alarm == u16AlarmId && u16Own == 0) ? 0 : 1;
}

// The caller provides the level array with the alarm ids filled in; the levels are added here.
// Entries are stored by position, so the answer has to follow the order of the request. If it ends
// early, the levels read so far stay, the others are unchanged and the result is still 0.
u16 CSnmpMsg::LoadAlarmLevels(SnmpAlarmLevelMap *pstMap)
{
    if (pstMap == nullptr || pstMap->levels == nullptr || pstMap->alarmCount == 0 ||
        4u + 2u * pstMap->alarmCount > 0xFFFFu) {
        return 1;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_GET_ALARM_PARAM, static_cast<u16>(4u + 2u * pstMap->alarmCount));
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(pstMap->equipType, &p);
    IVRA_PutU16LE(pstMap->alarmCount, &p);
    for (u16 i = 0; i < pstMap->alarmCount; ++i) {
        IVRA_PutU16LE(pstMap->levels[i].alarmId, &p);
    }
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Type = ans.reader.U16();
    const u16 u16N = ans.reader.U16();
    if (!ans.reader.Ok() || u16Type != pstMap->equipType) {
        return 1;
    }
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    for (u16 j = 0; j < u16N && j < pstMap->alarmCount; ++j) {
        const u16 u16Alarm = ans.reader.U16();
        u16 u16Param = ans.reader.U16();
        // Steps over the alarm's three other parameters, which also shows whether the entry is
        // complete before its level is used.
        if (!ans.reader.Skip(6)) {
            break;
        }
        // An alarm without a level of its own in the range 0 to 3 gets the configured default,
        // which also counts from 0 and is raised by 1 below.
        if (u16Param > 3) {
            u16Param = pCfg->GetAlarmDefaultLevel(pstMap->equipType, u16Alarm);
        }
        pstMap->levels[j].level = static_cast<u16>(u16Param + 1);
    }
    return 0;
}

// Replaces the stored list with the alarms still active. The counter is added to, not overwritten:
// a caller that passes 2 and gets 3 active alarms ends with 5. Start it at 0 for a plain count.
u16 CSnmpMsg::LoadActiveAlarms(u16 *pu16Count)
{
    MsgHead *pstRequest = NewRequest(IVRA_MSG_ALM_GET_ACTIVE, 3);
    if (pstRequest == nullptr) {
        return 1;
    }
    MsgHead *pstAnswer = nullptr;
    /* {u16 0: every equipment; u8 0: in order of arrival}, zeroed by the allocation */
    if (Exchange(IVRA_MODULE_ALARM, pstRequest, &pstAnswer) != 0) {
        /* no answer: the alarms known before stay (not an empty list) */
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16N = ans.reader.U16();
    const u8 *pu8Records = ans.reader.Take(kActiveRecordLen * u16N);
    if (pu8Records == nullptr) {
        return 1;
    }
    SnmpActiveAlarm *pNew = nullptr;
    if (u16N != 0) {
        // Sized for every record, including ended ones, so the loop cannot run past it. It is
        // allocated before the old list is freed, so the old one stays when memory runs out.
        pNew = static_cast<SnmpActiveAlarm *>(SnmpAllocZeroed(static_cast<u32>(sizeof(SnmpActiveAlarm)) * u16N));
        if (pNew == nullptr) {
            return 1;
        }
    }
    // Pointers from FindActiveAlarm and GetActiveAlarm into the old list end here.
    SnmpFree(m_activeAlarms);
    m_activeAlarms = pNew;
    m_activeCount = 0;
    u16 u16Count = (pu16Count != nullptr) ? *pu16Count : 0;
    CPayloadReader records(pu8Records, kActiveRecordLen * u16N);
    for (u16 i = 0; i < u16N; ++i) {
        (void)records.Skip(6);
        const u16 u16Alarm = records.U16();
        const u32 u32Start = records.U32();
        (void)records.Skip(4);
        const u16 u16Flags = records.U16();
        (void)records.Skip(2);
        if ((u16Flags & kEnded) != 0) {
            continue;
        }
        SysTime stTime{};
        QTA_SystimeSec2Time(u32Start, &stTime);
        SnmpActiveAlarm &stAlarm = m_activeAlarms[m_activeCount++];
        stAlarm.alarmId = u16Alarm;
        snprintf(stAlarm.startTime, sizeof(stAlarm.startTime), "%d-%02d-%02d %02d:%02d:%02d", stTime.u16Year,
                 stTime.u8Month, stTime.u8Day, stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
        ++u16Count;
    }
    if (pu16Count != nullptr) {
        *pu16Count = u16Count;
    }
    return 0;
}

const SnmpActiveAlarm *CSnmpMsg::FindActiveAlarm(u16 u16AlarmId) const
{
    for (u16 i = 0; i < m_activeCount; ++i) {
        if (m_activeAlarms[i].alarmId == u16AlarmId) {
            return &m_activeAlarms[i];
        }
    }
    return nullptr;
}

// Gives entries by position, counted from 0. Null past the end lets a caller step through the list
// until it gets null.
const SnmpActiveAlarm *CSnmpMsg::GetActiveAlarm(u16 u16Index) const
{
    return (u16Index < m_activeCount) ? &m_activeAlarms[u16Index] : nullptr;
}

/* ---- equipment ---- */

u16 CSnmpMsg::GetEquipOrdinal(u16 u16EquipType, u16 u16EquipId, u16 *pu16Ordinal)
{
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_GET_EQUIP_INFO, 4);
    if (pstRequest == nullptr || pu16Ordinal == nullptr) {
        // The request already exists when a null output pointer is found, so it has to be freed
        // here.
        if (pstRequest != nullptr) {
            IVRA_MsgFree(pstRequest);
        }
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(u16EquipType, &p);
    IVRA_PutU16LE(0, &p);
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    (void)ans.reader.Skip(4);
    const u16 u16Type = ans.reader.U16();
    const u16 u16Count = ans.reader.U16();
    if (!ans.reader.Ok() || u16Result != 0 || u16Type != u16EquipType) {
        return 1;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        const u8 *pu8Entry = ans.reader.Take(kInfoEntryLen);
        if (pu8Entry == nullptr) {
            return 1;
        }
        if (static_cast<u16>(pu8Entry[0] | (pu8Entry[1] << 8)) == u16EquipId) {
            *pu16Ordinal = static_cast<u16>(pu8Entry[2] | (pu8Entry[3] << 8));
            return 0;
        }
    }
    return 1;
}

// The caller's array needs room for SNMP_MAX_TYPES entries. Further types are read but not stored.
// A broken answer can leave some types in the array, but the count is written only on success.
u16 CSnmpMsg::GetTypeList(u16 *pu16Types, u16 *pu16Count)
{
    if (pu16Types == nullptr || pu16Count == nullptr) {
        return 1;
    }
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, NewRequest(IVRA_MSG_EQ_GET_TYPE_LIST, 0), &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16N = ans.reader.U16();
    u16 u16Stored = 0;
    for (u16 i = 0; i < u16N; ++i) {
        const u16 u16Type = ans.reader.U16();
        if (!ans.reader.Skip(2)) {
            return 1;
        }
        if (u16Stored < SNMP_MAX_TYPES) {
            pu16Types[u16Stored++] = u16Type;
        }
    }
    // Catches an answer too short to hold even the count, in which case the loop may not run at
    // all.
    if (!ans.reader.Ok()) {
        return 1;
    }
    *pu16Count = u16Stored;
    return 0;
}

/* The maintenance manager has no answer for a version request: the version
 * is what the system equipment shows in its signal 4468. */
u16 CSnmpMsg::GetSoftwareVersion(char *pszOut)
{
    if (pszOut == nullptr) {
        return 1;
    }
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_QUERY_SIG, 6);
    if (pstRequest == nullptr) {
        SNMP_LOG(IVRA_LOG_DBG, "SendQuerySoftWareVersionMsg  ERR!");
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    IVRA_PutU16LE(SNMP_SYSTEM_EQUIP_ID, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(SNMP_VERSION_SIG, &p);
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    const u16 u16EquipId = ans.reader.U16();
    (void)ans.reader.U16();
    const u16 u16SigId = ans.reader.U16();
    const u16 u16Len = ans.reader.U16();
    const u8 *pu8Text = ans.reader.Take(u16Len);
    if (pu8Text == nullptr || u16Result != 0 || u16EquipId != SNMP_SYSTEM_EQUIP_ID || u16SigId != SNMP_VERSION_SIG ||
        u16Len == 0) {
        return 1;
    }
    // The text ends at its first zero, at the length in the answer or at one byte below the
    // buffer's size, whichever comes first. The cleared buffer then always supplies the
    // terminating zero.
    const size_t uLen = strnlen(reinterpret_cast<const char *>(pu8Text), (u16Len < SNMP_VERSION_LEN) ? u16Len : SNMP_VERSION_LEN - 1);
    memset(pszOut, 0, SNMP_VERSION_LEN);
    memcpy(pszOut, pu8Text, uLen);
    return 0;
}

/* ---- the battery-test total log ---- */

u16 CSnmpMsg::ReadBattLog(u32 u32Offset, u16 u16Len, u8 *pu8Out)
{
    MsgHead *pstRequest = NewRequest(IVRA_MSG_EQ_PLUGIN_READ_FILE, 1u + BTL_LOG_PATH_LEN + 6u);
    if (pstRequest == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstRequest);
    *p++ = BTL_LOG_PATH_LEN;
    memcpy(p, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN);   /* with its terminating zero */
    p += BTL_LOG_PATH_LEN;
    IVRA_PutU32LE(u32Offset, &p);
    IVRA_PutU16LE(u16Len, &p);
    if (u32Offset == 0) {
        m_battCount = 0;   /* from the post on, until the head is read */
    }
    MsgHead *pstAnswer = nullptr;
    if (Exchange(IVRA_MODULE_EQUIP_MANAGER, pstRequest, &pstAnswer) != 0) {
        return 1;
    }
    Answer ans(pstAnswer);
    const u16 u16Result = ans.reader.U16();
    (void)ans.reader.Skip(1u + BTL_LOG_PATH_LEN + 6u);
    const u8 *pu8Data = ans.reader.Take(u16Len);
    if (pu8Data == nullptr || u16Result != 0) {
        return 1;
    }
    memcpy(pu8Out, pu8Data, u16Len);
    return 0;
}

// Loads the number of records and the order table, which FindBattTestRecord needs besides the
// records. After a failure the count is 0, so the order table left from before leads to no record.
u16 CSnmpMsg::LoadBattTestHead()
{
    u8 au8Head[SNMP_BATT_HEAD_LEN];
    if (ReadBattLog(0, SNMP_BATT_HEAD_LEN, au8Head) != 0) {
        return 1;
    }
    // The count is a little-endian u16 at offset 4: bytes 5 and 0 mean 5 records. The order table
    // starts at offset 8.
    const u16 u16Count = static_cast<u16>(au8Head[4] | (au8Head[5] << 8));
    /* the log holds at most 36 records, whatever a damaged head says */
    m_battCount = (u16Count > SNMP_BATT_SLOTS) ? static_cast<u16>(SNMP_BATT_SLOTS) : u16Count;
    memcpy(m_battOrder, au8Head + 8, SNMP_BATT_SLOTS);
    return 0;
}

// Loads the first records, which follow the head directly. The old ones are freed before the read,
// so a failure leaves no records at all, and so does a count of 0. The new block becomes a member
// only when it is filled, so a lookup during the wait finds none and not a half-read one.
u16 CSnmpMsg::LoadBattTestRecords(u16 u16Count)
{
    SnmpFree(m_battRecords);
    m_battRecords = nullptr;
    m_battLoaded = 0;
    if (u16Count == 0) {
        return 0;
    }
    u16Count = (u16Count > SNMP_BATT_SLOTS) ? static_cast<u16>(SNMP_BATT_SLOTS) : u16Count;
    u8 *pu8Records = static_cast<u8 *>(SnmpAllocZeroed(SNMP_BATT_RECORD_LEN * u16Count));
    if (pu8Records == nullptr) {
        return 1;
    }
    if (ReadBattLog(SNMP_BATT_HEAD_LEN, static_cast<u16>(SNMP_BATT_RECORD_LEN * u16Count), pu8Records) != 0) {
        SnmpFree(pu8Records);
        return 1;
    }
    m_battRecords = pu8Records;
    m_battLoaded = u16Count;
    return 0;
}

// The position of a number in the order table is also the position of its record. With the table
// {3, 1, 2, 0, ...}, order 1 is found at index 1 and gives the second record. The pointer leads
// into the loaded block and holds until the next LoadBattTestRecords or Reset.
const u8 *CSnmpMsg::FindBattTestRecord(u16 u16Order) const
{
    if (u16Order == 0) {
        return nullptr;
    }
    for (u32 i = 0; i < SNMP_BATT_SLOTS; ++i) {
        // A zero ends the used part of the table, so the slots behind it are not searched.
        if (m_battOrder[i] == 0) {
            return nullptr;
        }
        if (m_battOrder[i] == u16Order) {
            // The head and the records are loaded separately and can differ in number, so the
            // index must lie within both counts.
            return (m_battRecords != nullptr && i < m_battCount && i < m_battLoaded)
                       ? m_battRecords + SNMP_BATT_RECORD_LEN * i
                       : nullptr;
        }
    }
    return nullptr;
}
