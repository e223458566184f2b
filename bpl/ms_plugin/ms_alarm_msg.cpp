/*
 * The alarm commands of the master/slave plug-in. Every answer of a manager
 * is read within its payload length; a short one completes nothing.
 */
#include "ms_alarm_msg.h"

#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ms_plugin.h"
#include "ms_plugin_handlers.h"
#include "ms_plugin_msg_process.h"
#include "ms_protocol_table.h"

namespace {

// The code of a command's table row picks its path: ProcAlarmCmd starts 0x30 by asking for active
// alarms, 0x9F by asking for stored levels and 0x9E by posting settings. OnAnswer compares the
// same codes again, because one message type can belong to two commands; a level answer serves
// both 0x9F and 0x9E.
constexpr u8 kStatusCode = 0x30;
constexpr u8 kWriteCode = 0x9E;
constexpr u8 kReadCode = 0x9F;
constexpr u32 kActiveRecordLen = 20;   /* {u32 serial; u16 equipment; u16 alarm; u32 start; u32; u16 flags; u16} */
constexpr u32 kLevelEntryLen = 10;     /* 0x143 answer: {alarm id; level; three more} */
constexpr u32 kSetEntryLen = 10;       /* 0x141: {alarm id; level; 0xFFFF x 3} */
constexpr u32 kEnableEntryLen = 5;     /* 0x142: {equipment id; alarm id; enable} */
constexpr u32 kEnableResultLen = 6;    /* 0x142 answer: {equipment id; alarm id; result} */
constexpr u32 kSetResultLen = 4;       /* 0x141 answer: {alarm id; result} */
// Marks an unused alarm id in a field's entry list, and equally a field that has no signal
// (u16SigId).
constexpr u16 kNoAlarm = 0xFFFF;
// Sent in the three trailing words of a level entry, so that only the level word carries a new
// value.
constexpr u16 kKeepParam = 0xFFFF;
constexpr u16 kUnknownLevel = 0xFFFF;
// Splits the meaning of a status field's selector. With the top bit clear it is the id of one
// equipment; with the bit set it names an equipment type and the field belongs to one instance of
// it. So 0x0012 is equipment 0x12, while 0x8012 is a type. A selector of 0 means the field has no
// alarm source.
constexpr u16 kInstanceTop = 0x8000;
// Zero-based positions in the command's field list, so 7 is the eighth field. They must be kept in
// step with the configured field table: PostEnable, SendEnables, SendDisables and the check in
// StartWriteSettings decide by position alone.
constexpr u8 kSpecialFields[] = {7, 9, 16, 17, 18, 19, 20, 21, 22};
constexpr const char *kOperUser = "MsPlugin";
constexpr u8 kOperChannel = 4;
constexpr u8 kOperKindLevel = 1;
constexpr u8 kOperKindEnable = 2;
constexpr u16 kTextLogModule = 0;

/* (alarm level, wire byte): a level is coded by its first pair, a byte decoded by its first pair. */
struct LevelPair {
    u16 u16Level;
    u8 u8Byte;
};
// The order of the pairs matters because both directions take the first match. Levels 0 and 1 both
// code to the LOW byte, yet LOW decodes to 0; levels 2 and 3 both code to HIGH, which decodes to
// 2. Reordering the pairs would change the level that a 0x9E writes.
constexpr LevelPair kLevelMap[] = {{0, MS_ALARM_BYTE_LOW}, {1, MS_ALARM_BYTE_LOW}, {2, MS_ALARM_BYTE_HIGH},
                                   {3, MS_ALARM_BYTE_HIGH}};

// Builds the word from single bytes, low byte first, so it needs no alignment: bytes 0x34 0x12
// give 0x1234. It reads two bytes without a length check, so the caller must have checked the
// payload first.
u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

// Only these two bytes stand for a level. KEEP and OFF are valid in a write, but they never lead
// to a level request or a level entry.
bool IsLevelByte(u8 u8Byte) { return u8Byte == MS_ALARM_BYTE_LOW || u8Byte == MS_ALARM_BYTE_HIGH; }

bool IsValidByte(u8 u8Byte)
{
    return u8Byte == MS_ALARM_BYTE_KEEP || u8Byte == MS_ALARM_BYTE_HIGH || u8Byte == MS_ALARM_BYTE_LOW ||
           u8Byte == MS_ALARM_BYTE_OFF;
}

/* Writes bits most significant first and bytes, over a bounded picture. */
struct PictureCursor {
    // The position may run past u32Len: writes are then dropped while the position still advances,
    // so a field table longer than the picture neither overruns the buffer nor wraps back to its
    // start. Passes over the same picture stay aligned only if each field moves the cursor by the
    // same amount in each pass.
    u8 *pu8Buf;
    u32 u32Len;
    u32 u32Pos = 0;
    u8 u8Bit = 0;

    // Sets or clears one bit, taken from bit 0 of the value. At u8Bit 2 the mask is 0x80 >> 2 =
    // 0x20, and the other seven bits of the byte keep their state.
    void PutBit(u8 u8Value)
    {
        if (u32Pos < u32Len) {
            const u8 u8Mask = static_cast<u8>(0x80u >> u8Bit);
            pu8Buf[u32Pos] = static_cast<u8>((u8Value & 1u) != 0 ? (pu8Buf[u32Pos] | u8Mask) : (pu8Buf[u32Pos] & ~u8Mask));
        }
        StepBit();
    }
    // Can set a bit but never clears one. The signal pass uses it so that a bit already raised by
    // an active alarm survives a signal coded as 0.
    void OrBit(u8 u8Value)
    {
        if (u32Pos < u32Len && (u8Value & 1u) != 0) {
            pu8Buf[u32Pos] = static_cast<u8>(pu8Buf[u32Pos] | (0x80u >> u8Bit));
        }
        StepBit();
    }
    void StepBit()
    {
        if (++u8Bit == 8) {
            u8Bit = 0;
            u32Pos++;
        }
    }
    /* a byte field after an unfinished run of bits starts on the next byte */
    void PutByte(u8 u8Value)
    {
        AlignByte();
        if (u32Pos < u32Len) {
            pu8Buf[u32Pos] = u8Value;
        }
        u32Pos++;
    }
    // Passes over a byte field and keeps what an earlier pass wrote there. It aligns just as
    // PutByte does, so the fields behind it land on the same bytes whether this one was written or
    // skipped.
    void StepByte()
    {
        AlignByte();
        u32Pos++;
    }
    // Does nothing on a byte boundary. After three bits in byte 0 it moves to byte 1, and the five
    // remaining bits of byte 0 are left as they were.
    void AlignByte()
    {
        if (u8Bit != 0) {
            u8Bit = 0;
            u32Pos++;
        }
    }
};

const MsCmdTableRow *RowOf(const MsPendingCmd *pstCmd) { return MsCmdRowAt(pstCmd->u16TableIndex); }

// Gives 0 when the table has no such row. That equals none of the three command codes, so such a
// command starts nothing and its answers are ignored.
u8 RowCodeOf(const MsPendingCmd *pstCmd)
{
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    return pstRow != nullptr ? pstRow->u8Code : 0;
}

/* The picture's length: the answer length less the value word and the result byte. */
u32 PictureLen(const MsPendingCmd *pstCmd)
{
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    // An answer length of 23 leaves a picture of 20 bytes. Below 3 the result is 0, because the
    // unsigned subtraction would otherwise wrap to a huge length.
    return (pstRow != nullptr && pstRow->u8AnswerLen >= 3) ? pstRow->u8AnswerLen - 3u : 0u;
}

}  // namespace

// The object is created on the first call and kept for the life of the process. The allocation
// does not throw, so the result can be null, and a failed attempt is not repeated since the static
// is initialised only once.
CAlarmMsgProcess *CAlarmMsgProcess::GetInstance()
{
    static CAlarmMsgProcess *s_pInstance = new (std::nothrow) CAlarmMsgProcess;
    return s_pInstance;
}

u8 CAlarmMsgProcess::LevelToByte(u16 u16Level)
{
    for (const LevelPair &pair : kLevelMap) {
        if (pair.u16Level == u16Level) {
            return pair.u8Byte;
        }
    }
    // 0xFF reports a level outside the map, for example 5. OnLevels then falls back to the field's
    // default, and OnStoredLevels does not count the stored level as matching.
    return 0xFF;
}

u8 CAlarmMsgProcess::ByteToLevel(u8 u8Byte)
{
    for (const LevelPair &pair : kLevelMap) {
        if (pair.u8Byte == u8Byte) {
            return static_cast<u8>(pair.u16Level);
        }
    }
    return 0xFF;
}

bool CAlarmMsgProcess::IsSpecialField(u8 u8Index)
{
    for (u8 u8Special : kSpecialFields) {
        if (u8Special == u8Index) {
            return true;
        }
    }
    return false;
}

u8 CAlarmMsgProcess::FieldCount(const MsPendingCmd *pstCmd) const
{
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    return pstRow != nullptr ? pstRow->u8FieldCount : 0;
}

// The table's pFields is untyped, and its entry type depends on the command. This cast suits 0x9E
// and 0x9F, while StatusFields reads the same pointer for 0x30; using the wrong one would misread
// the entries. Null means the plug-in or its configuration is not there, and callers then treat
// the command as having no fields.
const MsAlarmSetField *CAlarmMsgProcess::SetFields(const MsPendingCmd *pstCmd) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr || pPlugin->CmdCfg() == nullptr) {
        return nullptr;
    }
    return static_cast<const MsAlarmSetField *>(pPlugin->CmdCfg()[pstCmd->u16CfgIndex].pFields);
}

const MsAlarmField *CAlarmMsgProcess::StatusFields(const MsPendingCmd *pstCmd) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr || pPlugin->CmdCfg() == nullptr) {
        return nullptr;
    }
    return static_cast<const MsAlarmField *>(pPlugin->CmdCfg()[pstCmd->u16CfgIndex].pFields);
}

// Collects the distinct equipment types of the fields in order of first appearance and returns how
// many there are. Fields of types 5, 0, 9, 5 give {5, 9} and 2. Type 0 means the field has none,
// and types after the fourth are dropped to fit the array. The order is repeatable for an
// unchanged table, which TakeLevelAnswer needs.
u8 CAlarmMsgProcess::SettingTypes(const MsPendingCmd *pstCmd, u16 au16Types[4]) const
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    u8 u8Types = 0;
    for (u8 i = 0; pstFields != nullptr && i < FieldCount(pstCmd); i++) {
        const u16 u16Type = pstFields[i].u16EquipType;
        if (u16Type == 0) {
            continue;
        }
        bool bKnown = false;
        for (u8 k = 0; k < u8Types; k++) {
            bKnown = bKnown || au16Types[k] == u16Type;
        }
        if (!bKnown && u8Types < 4) {
            au16Types[u8Types++] = u16Type;
        }
    }
    return u8Types;
}

// Accepts one level answer for each type of the command. The type's place in the SettingTypes list
// is its bit in u8AlarmTypesSeen: with types {5, 9}, an answer for 9 takes bit 0x02, and a second
// one finds the bit set and is rejected. Without this a repeated answer would count u8AlarmDue
// down twice and complete the command too early.
bool CAlarmMsgProcess::TakeLevelAnswer(MsPendingCmd *pstCmd, u16 u16Type) const
{
    u16 au16Types[4] = {};
    const u8 u8Types = SettingTypes(pstCmd, au16Types);
    u8 u8Slot = 0xFF;
    for (u8 k = 0; k < u8Types; k++) {
        if (au16Types[k] == u16Type) {
            u8Slot = k;
        }
    }
    if (u8Slot == 0xFF || (pstCmd->u8AlarmTypesSeen & (1u << u8Slot)) != 0) {
        return false;
    }
    pstCmd->u8AlarmTypesSeen = static_cast<u8>(pstCmd->u8AlarmTypesSeen | (1u << u8Slot));
    return true;
}

// Starts a command. The counters and flags are cleared first because the answer handlers rely on
// them: u8AlarmDue counts the answers still awaited, u8AlarmBufReady tells that the picture holds
// valid data, and u8AlarmTypesSeen filters repeated level answers. The buffer itself is not
// cleared here; the ready flag guards it until a handler fills it.
void CAlarmMsgProcess::ProcAlarmCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstCmd == nullptr || pstMsg == nullptr) {
        return;
    }
    pstCmd->u8AlarmBufReady = 0;
    pstCmd->u8AlarmDue = 0;
    pstCmd->u8AlarmRefused = 0;
    pstCmd->u8AlarmTypesSeen = 0;
    pstCmd->u16AlarmInstances = 0;
    pstCmd->u16AlarmRemaining = 0;
    switch (RowCodeOf(pstCmd)) {
    case kStatusCode: StartStatus(pstCmd); break;
    case kReadCode: StartReadSettings(pstCmd); break;
    case kWriteCode: StartWriteSettings(pstCmd, pstMsg); break;
    default: break;
    }
}

// Routes a manager's answer to the step of the command that awaits it. It returns 1 for a null
// argument or a foreign sequence number, and also when a handler finds its table row or fields
// unusable. An answer type that does not fit the command's code is dropped with 0. The command may
// already have been answered and removed on return.
u16 CAlarmMsgProcess::OnAnswer(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstCmd == nullptr || pstMsg == nullptr || pstMsg->u16Sequence != pstCmd->u16Seq) {
        return 1;
    }
    const u8 u8Code = RowCodeOf(pstCmd);
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_GET_ACTIVE:
        return u8Code == kStatusCode ? OnActiveAlarms(pstCmd, pstMsg) : 0;
    case IVRA_MSG_EQ_GET_ALARM_PARAM:
        if (u8Code == kReadCode) {
            return OnLevels(pstCmd, pstMsg);
        }
        if (u8Code == kWriteCode) {
            OnStoredLevels(pstCmd, pstMsg);
        }
        return 0;
    case IVRA_MSG_EQ_SET_ALARM_PARAM:
    case IVRA_MSG_EQ_SET_ALARM_ENABLE:
        if (u8Code == kWriteCode) {
            OnSettingAnswer(pstCmd, pstMsg);
        }
        return 0;
    default:
        return 0;
    }
}

/* ---- 0x30 ---- */

void CAlarmMsgProcess::StartStatus(MsPendingCmd *pstCmd)
{
    // The payload of 3 bytes is the equipment word plus the order byte written below.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_ALM_GET_ACTIVE, pstCmd->u16Seq, 3);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(0, &pu8);   /* every equipment */
    *pu8 = 0;                 /* list order */
    (void)CMsPlugin::GetInstance()->SendMsg(pstMsg, IVRA_MODULE_ALARM);
}

/* The equipment of a per-instance field: the k-th instance of the selector's type, k = instances
 * taken so far; the address-ordered list counts only its slots that hold one. 0: none. */
u16 CAlarmMsgProcess::InstanceId(u16 u16Selector, const MsPendingCmd *pstCmd) const
{
    MsEquipTypeList stList{};
    // The test that remaining does not exceed the instance count keeps the subtraction below from
    // wrapping.
    if (m_pProcessor == nullptr || m_pProcessor->GetTypeList(u16Selector, &stList) != 0 ||
        pstCmd->u16AlarmRemaining == 0 || pstCmd->u16AlarmRemaining > pstCmd->u16AlarmInstances) {
        return 0;
    }
    const u16 u16K = static_cast<u16>(pstCmd->u16AlarmInstances - pstCmd->u16AlarmRemaining);
    // The list at AddressOrderedIndex is the one ordered by address; the flag tells NthInstance
    // whether the selector's type is that list.
    const MsEquipTypeList *pstLists = m_pProcessor->Lists();
    const bool bOrdered = pstLists != nullptr && m_pProcessor->AddressOrderedIndex() < MS_LIST_SLOTS &&
                          pstLists[m_pProcessor->AddressOrderedIndex()].u16Type == u16Selector;
    return CEquipMsgProcess::NthInstance(stList.au16Ids, MS_LIST_SLOTS, u16K, bOrdered, 0);
}

// Builds the 0x30 picture in two passes, defaults and then active alarms, and afterwards asks for
// the signals that some fields also depend on. With no such field the answer goes out at once;
// otherwise OnSigValues adds the signal values and sends it.
u16 CAlarmMsgProcess::OnActiveAlarms(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    const MsAlarmField *pstFields = StatusFields(pstCmd);
    const u32 u32Len = PictureLen(pstCmd);
    // This check must come before the buffer is marked ready. OnSigValues later writes up to the
    // same picture length and relies on the flag instead of checking the size again.
    if (pstRow == nullptr || u32Len > sizeof(pstCmd->au8AlarmBuf)) {
        return 1;
    }
    if (pstCmd->u8AlarmBufReady != 0 || pstMsg->u16PayloadLen < 2) {
        return 0;   /* a second or a cut answer changes nothing */
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // The announced count is limited to the complete records present. A payload of 45 bytes holds
    // (45 - 2) / 20 = 2 records, so a count of 3 is read as 2.
    u32 u32Records = Le16(pu8);
    const u32 u32Room = (pstMsg->u16PayloadLen - 2u) / kActiveRecordLen;
    u32Records = u32Records < u32Room ? u32Records : u32Room;
    const u8 *pu8Records = pu8 + 2;

    memset(pstCmd->au8AlarmBuf, 0, sizeof(pstCmd->au8AlarmBuf));
    pstCmd->u8AlarmBufReady = 1;
    const u8 u8Fields = pstRow->u8FieldCount;
    // The instance count comes from the first per-instance field alone, and one countdown then
    // serves the whole field list, whatever type a later field names.
    for (u8 i = 0; pstFields != nullptr && i < u8Fields; i++) {
        if ((pstFields[i].u16Selector & kInstanceTop) != 0) {
            MsEquipTypeList stList{};
            if (m_pProcessor != nullptr && m_pProcessor->GetTypeList(pstFields[i].u16Selector, &stList) == 0) {
                pstCmd->u16AlarmInstances = stList.u16Count;
            }
            break;
        }
    }
    pstCmd->u16AlarmRemaining = pstCmd->u16AlarmInstances;

    /* default pass */
    PictureCursor stPut{pstCmd->au8AlarmBuf, u32Len};
    // Fields that are neither byte nor bit take no room in the picture, and the later passes skip
    // them in the same way.
    for (u8 i = 0; i < u8Fields; i++) {
        const MsFieldDesc &stDesc = pstRow->pstFields[i];
        if (stDesc.u8Type == MS_FIELD_BYTE) {
            stPut.PutByte(stDesc.u8Map);
        } else if (stDesc.u8Type == MS_FIELD_BIT) {
            stPut.PutBit(stDesc.u8Map);
        }
    }
    /* alarm pass: the first entry of a field whose alarm is active gives its value */
    PictureCursor stAlarm{pstCmd->au8AlarmBuf, u32Len};
    for (u8 i = 0; i < u8Fields; i++) {
        const MsFieldDesc &stDesc = pstRow->pstFields[i];
        if (stDesc.u8Type != MS_FIELD_BYTE && stDesc.u8Type != MS_FIELD_BIT) {
            continue;
        }
        const bool bBit = stDesc.u8Type == MS_FIELD_BIT;
        const MsAlarmField *pstField = pstFields != nullptr ? &pstFields[i] : nullptr;
        const u16 u16Selector = pstField != nullptr ? pstField->u16Selector : 0;
        bool bFound = false;
        u8 u8Value = stDesc.u8Map;
        if (u16Selector != 0) {
            const bool bPerInstance = (u16Selector & kInstanceTop) != 0;
            const u16 u16Equip = bPerInstance ? InstanceId(u16Selector, pstCmd) : u16Selector;
            // The field's own entry list sets the priority, not the order of the records. If entry
            // 0 gives 2, entry 1 gives 1 and both alarms are active, the field becomes 2.
            for (u16 e = 0; u16Equip != 0 && pstField->pAlarms != nullptr && e < pstField->u16EntryCount && !bFound; e++) {
                const u16 u16AlarmId = pstField->pAlarms[e].u16AlarmId;
                for (u32 r = 0; u16AlarmId != kNoAlarm && r < u32Records; r++) {
                    const u8 *pu8Rec = pu8Records + r * kActiveRecordLen;
                    if (Le16(pu8Rec + 4) == u16Equip && Le16(pu8Rec + 6) == u16AlarmId) {
                        u8Value = pstField->pAlarms[e].u8Value;
                        bFound = true;
                        break;
                    }
                }
            }
            // Counted down even when no alarm was found, so that the next per-instance field moves
            // on to the next instance.
            if (bPerInstance && pstCmd->u16AlarmRemaining > 0) {
                pstCmd->u16AlarmRemaining--;
            }
        }
        // A bit is written in either case, as u8Value still holds the default when nothing was
        // found. A byte without an active alarm is only stepped over, since the default pass has
        // already filled it.
        if (bBit) {
            stAlarm.PutBit(u8Value);
        } else if (bFound) {
            stAlarm.PutByte(u8Value);
        } else {
            stAlarm.StepByte();
        }
    }
    /* signal collection */
    u16 au16Equip[MS_ALARM_SIG_MAX];
    u16 au16Sig[MS_ALARM_SIG_MAX];
    u16 u16N = 0;
    // Collects at most MS_ALARM_SIG_MAX signals, the size of the two arrays. A per-instance field
    // names the signal's equipment itself in u16SigEquip, because its selector holds a type and
    // not an equipment id.
    for (u8 i = 0; pstFields != nullptr && i < u8Fields && u16N < MS_ALARM_SIG_MAX; i++) {
        const MsAlarmField &stField = pstFields[i];
        if (stField.u16SigId == kNoAlarm || stField.u16Selector == 0) {
            continue;
        }
        au16Equip[u16N] = (stField.u16Selector & kInstanceTop) != 0 ? stField.u16SigEquip : stField.u16Selector;
        au16Sig[u16N] = stField.u16SigId;
        u16N++;
    }
    if (u16N == 0) {
        SendAnswer(&pstCmd);
        return 0;
    }
    u8 *pu8Out = nullptr;
    // Without a request message the picture stays ready but unsent, and the command remains
    // pending.
    MsgHead *pstAsk = CEquipMsgProcess::NewValueRequest(pstCmd->u16Seq, u16N, &pu8Out);
    if (pstAsk == nullptr) {
        return 0;
    }
    for (u16 k = 0; k < u16N; k++) {
        IVRA_PutU16LE(au16Equip[k], &pu8Out);
        IVRA_PutU16LE(au16Sig[k], &pu8Out);
    }
    (void)CMsPlugin::GetInstance()->SendMsg(pstAsk, IVRA_MODULE_EQUIP_MANAGER);
    return 0;
}

// Lays the signal values over the picture made by OnActiveAlarms and sends the answer. OnAnswer
// does not route here, so the null and sequence checks are made again. The ready flag makes sure
// there is a picture to add to, and the matching row code implies that the table row exists. A
// failed or short value answer adds nothing, yet the picture is still sent with its alarm values.
void CAlarmMsgProcess::OnSigValues(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstCmd == nullptr || pstMsg == nullptr || pstMsg->u16Sequence != pstCmd->u16Seq ||
        RowCodeOf(pstCmd) != kStatusCode || pstCmd->u8AlarmBufReady == 0) {
        return;
    }
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    const MsAlarmField *pstFields = StatusFields(pstCmd);
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32MsgLen = pstMsg->u16PayloadLen;
    const bool bOk = u32MsgLen >= 4 && Le16(pu8) == 0;
    const u16 u16N = u32MsgLen >= 4 ? Le16(pu8 + 2) : 0;
    PictureCursor stPut{pstCmd->au8AlarmBuf, PictureLen(pstCmd)};
    for (u8 i = 0; bOk && pstFields != nullptr && i < pstRow->u8FieldCount; i++) {
        const MsFieldDesc &stDesc = pstRow->pstFields[i];
        const bool bBit = stDesc.u8Type == MS_FIELD_BIT;
        if (stDesc.u8Type != MS_FIELD_BYTE && !bBit) {
            continue;
        }
        const MsAlarmField &stField = pstFields[i];
        bool bCoded = false;
        u8 u8Value = 0;
        if (stField.u16SigId != kNoAlarm && stField.u16Selector != 0 && stField.pPairs != nullptr) {
            const u16 u16Equip = (stField.u16Selector & kInstanceTop) != 0 ? stField.u16SigEquip : stField.u16Selector;
            // The value records start after the status and count words. Each is {equipment;
            // signal; length; bytes}, so its size varies and the list has to be walked from the
            // front. The walk stops at a record that would run past the payload.
            u32 u32At = 4;
            for (u16 k = 0; k < u16N && u32At + 6 <= u32MsgLen; k++) {
                const u16 u16Len = Le16(pu8 + u32At + 4);
                if (u32At + 6 + u16Len > u32MsgLen) {
                    break;
                }
                if (Le16(pu8 + u32At) == u16Equip && Le16(pu8 + u32At + 2) == stField.u16SigId) {
                    u32 u32Value = 0;
                    // Joins up to four value bytes, low byte first: 0x01 0x02 become 0x0201.
                    // Longer values are cut to their first four bytes.
                    for (u16 b = 0; b < u16Len && b < 4; b++) {
                        u32Value |= static_cast<u32>(pu8[u32At + 6 + b]) << (8 * b);
                    }
                    for (u16 p = 0; p < stField.u16EntryCount; p++) {
                        // Compared at full width, so a value of 0x0101 does not match a pair whose
                        // signal is 1. A value without a pair leaves the field uncoded and the
                        // picture unchanged there.
                        if (stField.pPairs[p].u8Signal == u32Value) {
                            u8Value = stField.pPairs[p].u8Field;
                            bCoded = true;
                            break;
                        }
                    }
                    break;
                }
                u32At += 6u + u16Len;
            }
        }
        if (bBit) {
            if (bCoded) {
                stPut.OrBit(u8Value);
            } else {
                stPut.StepBit();
            }
        } else if (bCoded) {
            stPut.PutByte(u8Value);
        } else {
            stPut.StepByte();
        }
    }
    SendAnswer(&pstCmd);
}

/* ---- 0x9F ---- */

bool CAlarmMsgProcess::AskLevels(MsPendingCmd *pstCmd, u16 u16Type, u8 u8Count, bool bEveryAlarm)
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    u32 u32N = 0;
    for (u8 i = 0; pstFields != nullptr && i < u8Count; i++) {
        const MsAlarmSetField &stField = pstFields[i];
        if (stField.u16EquipType != u16Type || stField.pAlarms == nullptr || stField.u16AlarmCount == 0) {
            continue;
        }
        if (!bEveryAlarm) {
            u32N++;
        } else if (IsLevelByte(pstCmd->au8Work[i])) {
            u32N += stField.u16AlarmCount;
        }
    }
    // The payload length is a 16-bit number, so 4 + 2 * n has to fit: 32765 alarms pass, 32766 do
    // not.
    if (u32N == 0 || u32N > 0xFFFF || 4 + 2 * u32N > 0xFFFF) {
        return false;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_GET_ALARM_PARAM, pstCmd->u16Seq,
                                    static_cast<u16>(4 + 2 * u32N));
    if (pstMsg == nullptr) {
        return false;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Type, &pu8);
    IVRA_PutU16LE(static_cast<u16>(u32N), &pu8);
    // Must select the same fields as the counting loop above, because the message was sized from
    // that count. A count above 0 also proves that pstFields is not null.
    for (u8 i = 0; i < u8Count; i++) {
        const MsAlarmSetField &stField = pstFields[i];
        if (stField.u16EquipType != u16Type || stField.pAlarms == nullptr || stField.u16AlarmCount == 0) {
            continue;
        }
        if (!bEveryAlarm) {
            IVRA_PutU16LE(stField.pAlarms[0].u16AlarmId, &pu8);
        } else if (IsLevelByte(pstCmd->au8Work[i])) {
            for (u16 a = 0; a < stField.u16AlarmCount; a++) {
                IVRA_PutU16LE(stField.pAlarms[a].u16AlarmId, &pu8);
            }
        }
    }
    return CMsPlugin::GetInstance()->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER) == 0;
}

// Sends one level request for each equipment type and counts it in u8AlarmDue; OnLevels fills the
// picture type by type and sends the answer when the count reaches 0.
void CAlarmMsgProcess::StartReadSettings(MsPendingCmd *pstCmd)
{
    u16 au16Types[4] = {};
    const u8 u8Types = SettingTypes(pstCmd, au16Types);
    for (u8 k = 0; k < u8Types; k++) {
        if (!AskLevels(pstCmd, au16Types[k], FieldCount(pstCmd), false)) {
            return;   /* the command ages out */
        }
        pstCmd->u8AlarmDue++;
    }
    if (pstCmd->u8AlarmDue == 0) {
        /* no field names alarms: every field keeps its default */
        const MsCmdTableRow *pstRow = RowOf(pstCmd);
        const u32 u32Len = PictureLen(pstCmd);
        if (pstRow == nullptr || u32Len > sizeof(pstCmd->au8AlarmBuf)) {
            return;
        }
        memset(pstCmd->au8AlarmBuf, 0xFF, sizeof(pstCmd->au8AlarmBuf));
        for (u8 i = 0; i < pstRow->u8FieldCount && i < u32Len; i++) {
            pstCmd->au8AlarmBuf[i] = pstRow->pstFields[i].u8Map;
        }
        pstCmd->u8AlarmBufReady = 1;
        SendAnswer(&pstCmd);
    }
}

// Fills the bytes of the fields of one equipment type from its level answer. The types may answer
// in any order, as each touches only its own fields.
u16 CAlarmMsgProcess::OnLevels(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    const u32 u32Len = PictureLen(pstCmd);
    if (pstRow == nullptr || pstFields == nullptr || u32Len > sizeof(pstCmd->au8AlarmBuf)) {
        return 1;
    }
    if (pstMsg->u16PayloadLen < 4) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Type = Le16(pu8);
    /* an answer of a type not asked, or a second one of a type, changes nothing */
    if (!TakeLevelAnswer(pstCmd, u16Type)) {
        return 0;
    }
    if (pstCmd->u8AlarmBufReady == 0) {
        // Done for the first accepted answer only; a second clearing would wipe the fields of a
        // type that has already answered. Fields without a type or alarms keep 0xFF.
        memset(pstCmd->au8AlarmBuf, 0xFF, sizeof(pstCmd->au8AlarmBuf));
        pstCmd->u8AlarmBufReady = 1;
    }
    u32 u32Entries = Le16(pu8 + 2);
    const u32 u32Room = (pstMsg->u16PayloadLen - 4u) / kLevelEntryLen;
    u32Entries = u32Entries < u32Room ? u32Entries : u32Room;
    // Entries are matched by position, in the order in which AskLevels listed the fields, so this
    // loop must skip the same fields as the request did.
    u32 u32Next = 0;
    for (u8 i = 0; i < pstRow->u8FieldCount && i < u32Len; i++) {
        const MsAlarmSetField &stField = pstFields[i];
        if (stField.u16EquipType != u16Type || stField.pAlarms == nullptr || stField.u16AlarmCount == 0) {
            continue;
        }
        u8 u8Byte = pstRow->pstFields[i].u8Map;
        if (u32Next < u32Entries) {
            const u8 *pu8Entry = pu8 + 4 + u32Next * kLevelEntryLen;
            const u8 u8Coded = LevelToByte(Le16(pu8Entry + 2));
            // The alarm id confirms that the entry belongs to this field. On a different id, an
            // unmapped level or a missing entry the field takes its default.
            if (Le16(pu8Entry) == stField.pAlarms[0].u16AlarmId && u8Coded != 0xFF) {
                u8Byte = u8Coded;
            }
        }
        // Advanced even when the entry was not used, so that one bad entry does not shift the
        // fields behind it.
        u32Next++;
        pstCmd->au8AlarmBuf[i] = u8Byte;
    }
    if (pstCmd->u8AlarmDue > 0) {
        pstCmd->u8AlarmDue--;
    }
    if (pstCmd->u8AlarmDue == 0) {
        SendAnswer(&pstCmd);
    }
    return 0;
}

/* ---- 0x9E ---- */

void CAlarmMsgProcess::StartWriteSettings(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    const u8 u8Count = FieldCount(pstCmd);
    if (pstFields == nullptr || pstMsg->u16PayloadLen < MS_RX_DATA) {
        CEquipMsgProcess::GetInstance()->SendFailAnswer(&pstCmd);
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // The received length is high byte first, unlike the words of the internal messages. Bytes
    // 0x00 0x0D give 13, hence 13 - 4 = 9 data bytes, limited by what the payload really holds. A
    // length below 4 counts as no data.
    const u16 u16Length = static_cast<u16>((pu8[MS_RX_LEN] << 8) | pu8[MS_RX_LEN + 1]);
    u32 u32Data = u16Length >= 4 ? u16Length - 4u : 0u;
    const u32 u32Have = pstMsg->u16PayloadLen - MS_RX_DATA;
    u32Data = u32Data < u32Have ? u32Data : u32Have;
    /* the check reads every data byte; a field without one is left as it is */
    memset(pstCmd->au8Work, MS_ALARM_BYTE_KEEP, sizeof(pstCmd->au8Work));
    for (u32 i = 0; i < u32Data; i++) {
        const u8 u8Byte = pu8[MS_RX_DATA + i];
        // A field bound to one equipment accepts the OFF byte only at a special position;
        // elsewhere it fails the whole command. The narrowing of i to u8 loses nothing, as bFixed
        // is true only below u8Count.
        const bool bFixed = i < u8Count && pstFields[i].u16EquipId != 0;
        if (!IsValidByte(u8Byte) ||
            (u8Byte == MS_ALARM_BYTE_OFF && bFixed && !IsSpecialField(static_cast<u8>(i)))) {
            CEquipMsgProcess::GetInstance()->SendFailAnswer(&pstCmd);
            return;
        }
        if (i < sizeof(pstCmd->au8Work)) {
            pstCmd->au8Work[i] = u8Byte;
        }
    }
    const u8 u8Fields = u8Count < sizeof(pstCmd->au8Work) ? u8Count : static_cast<u8>(sizeof(pstCmd->au8Work));
    SendEnables(pstCmd, u8Fields);
    SendDisables(pstCmd, u8Fields);
    /* the stored levels first: a level already in the class written is kept */
    u16 au16Types[4] = {};
    const u8 u8Types = SettingTypes(pstCmd, au16Types);
    for (u8 k = 0; k < u8Types; k++) {
        // A type that needs no level request is simply not counted, and a write of OFF and KEEP
        // bytes alone sends none. If nothing was posted before either, the answer goes out
        // directly below.
        if (AskLevels(pstCmd, au16Types[k], u8Fields, true)) {
            pstCmd->u8AlarmDue++;
        }
    }
    if (pstCmd->u8AlarmDue == 0) {
        SendAnswer(&pstCmd);   /* nothing to change */
    }
}

// Builds one enable or disable message for one equipment. A given pstOnly is compared by address,
// so it must refer to an entry of the command's own field table; a copy would match no field and
// nothing would be sent.
void CAlarmMsgProcess::PostEnable(MsPendingCmd *pstCmd, u16 u16EquipId, const MsAlarmSetField *pstOnly, u8 u8Enable,
                                  u8 u8Count)
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    /* the fields this message lists: the one given, or the special fixed fields of the equipment
     * with a byte that is not 0 */
    auto takes = [&](u8 i) {
        const MsAlarmSetField &stField = pstFields[i];
        if (pstOnly != nullptr) {
            return &stField == pstOnly;
        }
        return IsSpecialField(i) && stField.u16EquipId == u16EquipId && pstCmd->au8Work[i] != MS_ALARM_BYTE_OFF;
    };
    u32 u32N = 0;
    for (u8 i = 0; i < u8Count; i++) {
        if (takes(i) && pstFields[i].pAlarms != nullptr) {
            u32N += pstFields[i].u16AlarmCount;
        }
    }
    // With 5 bytes for each entry, 13106 alarms still fit the 16-bit length. An empty list sends
    // no message and so adds no answer to wait for.
    if (u32N == 0 || 2 + kEnableEntryLen * u32N > 0xFFFF) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_SET_ALARM_ENABLE, pstCmd->u16Seq,
                                    static_cast<u16>(2 + kEnableEntryLen * u32N));
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(static_cast<u16>(u32N), &pu8);
    // Uses the same two conditions as the counting loop, since the message has room for exactly
    // that many entries.
    for (u8 i = 0; i < u8Count; i++) {
        if (!takes(i) || pstFields[i].pAlarms == nullptr) {
            continue;
        }
        for (u16 a = 0; a < pstFields[i].u16AlarmCount; a++) {
            IVRA_PutU16LE(u16EquipId, &pu8);
            IVRA_PutU16LE(pstFields[i].pAlarms[a].u16AlarmId, &pu8);
            *pu8++ = u8Enable;
        }
    }
    (void)PostSetting(pstCmd, pstMsg);
}

// The common way out for setting messages. The log entry is made first, while the message is still
// in this code's hands, and therefore records what is requested and not what the manager accepts.
// The command's u8AlarmDue goes along with the post, as OnSettingAnswer counts each setting answer
// down from it.
bool CAlarmMsgProcess::PostSetting(MsPendingCmd *pstCmd, MsgHead *pstMsg)
{
    LogAlarmSettings(pstMsg);
    return CEquipMsgProcess::PostToEquipManager(pstMsg, &pstCmd->u8AlarmDue) == 0;
}

// Posts the enables in two groups: one message for each equipment named by a special fixed field,
// then one for each instance for the fields that name only a type. The second group is reached
// only if the first has at least one equipment.
void CAlarmMsgProcess::SendEnables(MsPendingCmd *pstCmd, u8 u8Count)
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    u16 au16Ids[2] = {};
    u8 u8Ids = 0;
    for (u8 i = 0; i < u8Count && u8Ids < 2; i++) {
        const MsAlarmSetField &stField = pstFields[i];
        if (!IsSpecialField(i) || stField.u16EquipId == 0 || pstCmd->au8Work[i] == MS_ALARM_BYTE_OFF) {
            continue;
        }
        // Comparing with the first id is enough, because the loop ends once two ids are held.
        // Fields of equipments 3, 3, 4 give {3, 4}.
        if (u8Ids == 0 || au16Ids[0] != stField.u16EquipId) {
            au16Ids[u8Ids++] = stField.u16EquipId;
        }
    }
    if (u8Ids == 0) {
        return;
    }
    for (u8 k = 0; k < u8Ids; k++) {
        PostEnable(pstCmd, au16Ids[k], nullptr, 1, u8Count);
    }
    for (u8 i = 0; i < u8Count; i++) {
        const MsAlarmSetField &stField = pstFields[i];
        if (stField.u16EquipType == 0 || stField.u16EquipId != 0 || pstCmd->au8Work[i] == MS_ALARM_BYTE_OFF) {
            continue;
        }
        PostEnableEach(pstCmd, stField, 1, u8Count);
    }
}

// Spreads one field over the instances of its type, with a separate message for each. The list is
// compacted first because the loop takes the first u16Count slots, which is right only when no
// empty slot lies between the ids.
void CAlarmMsgProcess::PostEnableEach(MsPendingCmd *pstCmd, const MsAlarmSetField &stField, u8 u8Enable, u8 u8Count)
{
    MsEquipTypeList stList{};
    if (m_pProcessor == nullptr || m_pProcessor->GetTypeList(stField.u16EquipType, &stList) != 0) {
        return;
    }
    CMsMessageProcessor::CompactTypeList(&stList);
    for (u16 k = 0; k < stList.u16Count && k < MS_LIST_SLOTS; k++) {
        PostEnable(pstCmd, stList.au16Ids[k], &stField, u8Enable, u8Count);
    }
}

// The counterpart of SendEnables for fields written as OFF. Each field gets its own message here,
// whereas SendEnables joins the special fields of one equipment in a single one.
void CAlarmMsgProcess::SendDisables(MsPendingCmd *pstCmd, u8 u8Count)
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    for (u8 i = 0; i < u8Count; i++) {
        const MsAlarmSetField &stField = pstFields[i];
        if (stField.u16EquipType == 0 || pstCmd->au8Work[i] != MS_ALARM_BYTE_OFF || !IsSpecialField(i)) {
            continue;   /* a non-special field of every instance with 0x00 is left unchanged */
        }
        if (stField.u16EquipId != 0) {
            PostEnable(pstCmd, stField.u16EquipId, &stField, 0, u8Count);
        } else {
            PostEnableEach(pstCmd, stField, 0, u8Count);
        }
    }
}

/* The 0x143 answer of a 0x9E: the type's level request. A byte 0xAA or 0x55 writes the level it
 * decodes to unless the stored level already lies in that byte's class; a byte 0xFF leaves the
 * field's levels out. */
void CAlarmMsgProcess::OnStoredLevels(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    const MsAlarmSetField *pstFields = SetFields(pstCmd);
    // With nothing awaited the answer is ignored; counting down from 0 would wrap the 8-bit
    // counter to 255.
    if (pstFields == nullptr || pstMsg->u16PayloadLen < 4 || pstCmd->u8AlarmDue == 0) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Type = Le16(pu8);
    if (!TakeLevelAnswer(pstCmd, u16Type)) {
        return;
    }
    u32 u32Stored = Le16(pu8 + 2);
    const u32 u32Room = (pstMsg->u16PayloadLen - 4u) / kLevelEntryLen;
    u32Stored = u32Stored < u32Room ? u32Stored : u32Room;
    const u8 u8Count = FieldCount(pstCmd) < sizeof(pstCmd->au8Work) ? FieldCount(pstCmd)
                                                                     : static_cast<u8>(sizeof(pstCmd->au8Work));
    // Counts the alarms of this type's level fields in order to size the message. The loop that
    // fills it has to apply the same test.
    u32 u32N = 0;
    for (u8 i = 0; i < u8Count; i++) {
        if (pstFields[i].u16EquipType == u16Type && pstFields[i].pAlarms != nullptr && IsLevelByte(pstCmd->au8Work[i])) {
            u32N += pstFields[i].u16AlarmCount;
        }
    }
    MsgHead *pstSet = nullptr;
    if (u32N > 0 && 4 + kSetEntryLen * u32N <= 0xFFFF) {
        pstSet = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_SET_ALARM_PARAM, pstCmd->u16Seq,
                               static_cast<u16>(4 + kSetEntryLen * u32N));
    }
    if (pstSet != nullptr) {
        u8 *pu8Out = IVRA_MsgPayload(pstSet);
        IVRA_PutU16LE(u16Type, &pu8Out);
        IVRA_PutU16LE(static_cast<u16>(u32N), &pu8Out);
        for (u8 i = 0; i < u8Count; i++) {
            const MsAlarmSetField &stField = pstFields[i];
            const u8 u8Byte = pstCmd->au8Work[i];
            if (stField.u16EquipType != u16Type || stField.pAlarms == nullptr || !IsLevelByte(u8Byte)) {
                continue;
            }
            for (u16 a = 0; a < stField.u16AlarmCount; a++) {
                const u16 u16AlarmId = stField.pAlarms[a].u16AlarmId;
                // Starts from the byte's decoded level and replaces it only by a stored level of
                // the same class. For a LOW byte, stored level 1 also codes to LOW and is kept as
                // 1; stored level 3 codes to HIGH, so 0 is written. An alarm missing from the
                // answer gets the decoded level.
                u16 u16Level = ByteToLevel(u8Byte);
                for (u32 s = 0; s < u32Stored; s++) {
                    const u8 *pu8Entry = pu8 + 4 + s * kLevelEntryLen;
                    const u16 u16Stored = Le16(pu8Entry + 2);
                    if (Le16(pu8Entry) == u16AlarmId) {
                        if (u16Stored != kUnknownLevel && LevelToByte(u16Stored) == u8Byte) {
                            u16Level = u16Stored;
                        }
                        break;
                    }
                }
                IVRA_PutU16LE(u16AlarmId, &pu8Out);
                IVRA_PutU16LE(u16Level, &pu8Out);
                IVRA_PutU16LE(kKeepParam, &pu8Out);
                IVRA_PutU16LE(kKeepParam, &pu8Out);
                IVRA_PutU16LE(kKeepParam, &pu8Out);
            }
        }
        (void)PostSetting(pstCmd, pstSet);
    }
    // Counted down only after the level setting has been posted. The other way round, the count
    // could reach 0 and the command be answered while that setting is still open.
    pstCmd->u8AlarmDue--;   /* the level answer itself */
    if (pstCmd->u8AlarmDue == 0) {
        SendAnswer(&pstCmd);
    }
}

/* A settings answer counts one down. Refused: a first word that is not 0, or any entry's result
 * that is not 0 (a refused enable or disable, a refused level). */
void CAlarmMsgProcess::OnSettingAnswer(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstCmd->u8AlarmDue == 0) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    // Refused is the starting assumption, so an answer too short to read counts as a refusal.
    bool bRefused = true;
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_ALARM_PARAM) {
        /* {u16 0; u16 type; u16 n; n x {alarm id; result}} */
        if (u32Len >= 2 && Le16(pu8) == 0) {
            bRefused = false;
            // A successful answer of 2 to 5 bytes carries no entry list and is accepted as it is.
            // From 6 bytes on the list must be complete: three entries need 6 + 4 * 3 = 18 bytes.
            const u32 u32N = u32Len >= 6 ? Le16(pu8 + 4) : 0;
            if (u32Len >= 6 && 6 + kSetResultLen * u32N > u32Len) {
                bRefused = true;
            }
            for (u32 k = 0; !bRefused && u32Len >= 6 && k < u32N; k++) {
                bRefused = Le16(pu8 + 6 + k * kSetResultLen + 2) != 0;
            }
        }
    } else {
        /* {u16 n; n x {equipment id; alarm id; result}} */
        const u32 u32N = u32Len >= 2 ? Le16(pu8) : 0;
        // Here an empty list is a refusal too, as this answer has no separate status word. Two
        // entries need 2 + 6 * 2 = 14 bytes.
        if (u32Len >= 2 && u32N > 0 && 2 + kEnableResultLen * u32N <= u32Len) {
            bRefused = false;
            for (u32 k = 0; !bRefused && k < u32N; k++) {
                bRefused = Le16(pu8 + 2 + k * kEnableResultLen + 4) != 0;
            }
        }
    }
    pstCmd->u8AlarmDue--;
    if (bRefused) {
        pstCmd->u8AlarmRefused = 1;
        SendAnswer(&pstCmd);   /* at once; the later answers find no command */
        return;
    }
    if (pstCmd->u8AlarmDue == 0) {
        SendAnswer(&pstCmd);
    }
}

/* ---- answer and log ---- */

void CAlarmMsgProcess::SendAnswer(MsPendingCmd **ppstCmd)
{
    MsPendingCmd *pstCmd = *ppstCmd;
    const MsCmdTableRow *pstRow = RowOf(pstCmd);
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const u8 u8Code = RowCodeOf(pstCmd);
    const bool bPicture = u8Code == kStatusCode || u8Code == kReadCode;
    const u32 u32Len = PictureLen(pstCmd);
    if (pstRow == nullptr || pPlugin == nullptr || (bPicture && (pstCmd->u8AlarmBufReady == 0 ||
                                                                 u32Len > sizeof(pstCmd->au8AlarmBuf)))) {
        CMsPluginCmdList::GetInstance()->Remove(ppstCmd);
        return;
    }
    const MsPluginPortCfg *pstPorts = pPlugin->PortCfg();
    const u8 u8Ports = (pstPorts == nullptr || pstPorts->pstPorts == nullptr)
                           ? 0
                           : (pstPorts->u8PortCount < MS_MAX_PORTS ? pstPorts->u8PortCount : MS_MAX_PORTS);
    const bool bAllPorts = pstCmd->u16ReplyModule == MS_REPLY_ALL_PORTS;
    // A reply to one module takes a single pass and does not look at the port state. A reply to
    // all ports visits each configured port, up to MS_MAX_PORTS, and skips those whose state is
    // not 1; with no port configured nothing is sent.
    for (u8 u8Port = 0; u8Port < (bAllPorts ? u8Ports : 1); u8Port++) {
        if (bAllPorts && pPlugin->au32PortState[u8Port] != 1) {
            continue;
        }
        // The result byte and the picture take u8AnswerLen - 2 bytes, which leaves 8 bytes of the
        // payload for the head.
        MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, pstCmd->u16Seq,
                                        static_cast<u16>(pstRow->u8AnswerLen + 6));
        if (pstAns == nullptr) {
            break;
        }
        u8 *pu8 = IVRA_MsgPayload(pstAns);
        CEquipMsgProcess::PutAnswerHead(&pu8, pstRow->u8Code, pstRow->u8AnswerLen, pstCmd->u16ValueWord);
        if (bPicture) {
            *pu8++ = 0;
            memcpy(pu8, pstCmd->au8AlarmBuf, u32Len);
        } else {
            *pu8 = pstCmd->u8AlarmRefused != 0 ? 1 : 0;
        }
        (void)pPlugin->SendMsg(pstAns, bAllPorts ? pstPorts->pstPorts[u8Port].u16Module : pstCmd->u16ReplyModule);
    }
    CMsPluginCmdList::GetInstance()->Remove(ppstCmd);
}

// Writes one operation record and one text line for each setting in an outgoing message, reading
// the layouts that OnStoredLevels and PostEnable produce. The entry loops check the payload length
// as well as the count. Without the configuration object nothing is logged.
void CAlarmMsgProcess::LogAlarmSettings(const MsgHead *pstMsg)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pstMsg == nullptr || pCfg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_ALARM_PARAM && u32Len >= 4) {
        const u16 u16Type = Le16(pu8);
        const u32 u32N = Le16(pu8 + 2);
        for (u32 k = 0; k < u32N && 4 + (k + 1) * kSetEntryLen <= u32Len; k++) {
            const u8 *pu8Entry = pu8 + 4 + k * kSetEntryLen;
            const u16 u16AlarmId = Le16(pu8Entry);
            if (u16AlarmId == 0) {
                continue;
            }
            const u16 u16Level = Le16(pu8Entry + 2);
            // The level is recorded as two bytes, low byte first, whatever the byte order of the
            // processor.
            const u8 au8Data[2] = {static_cast<u8>(u16Level & 0xFF), static_cast<u8>(u16Level >> 8)};
            OperLogInfo stInfo{u16Type, 0, u16AlarmId, sizeof(au8Data), au8Data, kOperKindLevel};
            (void)IVRA_RecordOperationLog(IVRA_MODULE_MS_PLUGIN, kOperChannel, 0, kOperUser, &stInfo);
            IVRA_LOG(kTextLogModule, IVRA_LOG_ERR, "0x%x,0x%x,0x%x,0x%x,%d", u16Type, 0, u16AlarmId, kOperKindLevel,
                     u16Level);
        }
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_ALARM_ENABLE && u32Len >= 2) {
        const u32 u32N = Le16(pu8);
        for (u32 k = 0; k < u32N && 2 + (k + 1) * kEnableEntryLen <= u32Len; k++) {
            const u8 *pu8Entry = pu8 + 2 + k * kEnableEntryLen;
            const u16 u16EquipId = Le16(pu8Entry);
            const u16 u16AlarmId = Le16(pu8Entry + 2);
            const u8 u8Enable = pu8Entry[4];
            // An enable entry carries the equipment id but not its type, so the type is looked up
            // from the alarm id. A level entry is the reverse: its type is in the message head and
            // its equipment id is logged as 0.
            const u16 u16Type = pCfg->FindAlarmEquipType(u16AlarmId);
            OperLogInfo stInfo{u16Type, u16EquipId, u16AlarmId, 1, &pu8Entry[4], kOperKindEnable};
            (void)IVRA_RecordOperationLog(IVRA_MODULE_MS_PLUGIN, kOperChannel, 0, kOperUser, &stInfo);
            IVRA_LOG(kTextLogModule, IVRA_LOG_ERR, "0x%x,0x%x,0x%x,0x%x,%d", u16Type, u16EquipId, u16AlarmId,
                     kOperKindEnable, u8Enable);
        }
    }
}
