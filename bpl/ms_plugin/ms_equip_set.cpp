/*
 * The equipment handler's parameter sets and controls: the master's data is
 * decoded field by field into set requests to the equipment manager (one per
 * fixed equipment, one per rectifier field), every accepted fixed setting is
 * recorded in the operation log, and the command is answered once every
 * request is answered (at once with the fail answer when one is refused).
 */
#include "ms_equip_msg.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ms_field_coders.h"
#include "ms_plugin.h"
#include "ms_plugin_msg_process.h"

namespace {

// Bit 15 of a selector tells the two send paths apart: with it clear the selector is compared as
// an equipment id in SendFixedSets, with it set SendInstanceSets resolves it to an instance.
constexpr u16 kTypeBit = 0x8000;
// This value has bit 15 set as well, so SendInstanceSets must test for it separately: such a field
// reuses the instance taken by the last main field instead of taking a new one.
constexpr u16 kContinuation = 0x8888;
constexpr const char *kOperUser = "MsPlugin";
constexpr u8 kOperChannel = 4;
constexpr u16 kLogValueLen = 4;
// A request whose value slot is wider than this is sent but not recorded in the operation log.
constexpr u16 kLogMaxFieldLen = 20;
constexpr u8 kControlByte = 4;         /* data byte of command 0x80 that says which fields are set */
// With this control byte the fixed sets go out, the group among them, and no per-instance set
// follows; with 0xA5 the group is skipped and the instances are set one by one.
constexpr u8 kControlGroup = 0x55;
constexpr u8 kControlEach = 0xA5;
constexpr u16 kSingleSetLen = 12;      /* {id, 1, signal, 4, value} */
// Bounds the stack array in SendFixedSets; settings after the 64th of one request are sent without
// a log record.
constexpr u16 kMaxLogged = 64;
constexpr u16 kSignalSet = 1;          /* a set answer's entry of a signal that was set */

// Reads byte by byte, so the address needs no alignment: 34 12 gives 0x1234.
u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

bool IsFixedValueType(u8 u8Type) { return u8Type == MS_FIELD_SET_ONE || u8Type == MS_FIELD_SET_ZERO; }

/* The value length a set request carries, by the command's first field. */
u16 SetValueLen(u8 u8FirstType)
{
    // The first field decides for the whole request, because SendFixedSets writes this one length
    // into the head of its entries.
    switch (u8FirstType) {
    case MS_FIELD_BLOCK8: return 8;
    case MS_FIELD_TEXT10: return 10;
    case MS_FIELD_BLOCK64: return 64;
    default: return 4;
    }
}

/* The data bytes field i takes: a fixed-value field after another takes none. */
u16 FieldStep(const MsFieldDesc *pstDesc, u8 u8Field)
{
    // A run of fixed-value fields moves the data position once, by its first field.
    // CountPresentFields, SendFixedSets and SendInstanceSets must all step through this function,
    // or they would disagree on where a later field lies.
    if (u8Field > 0 && IsFixedValueType(pstDesc[u8Field].u8Type) && IsFixedValueType(pstDesc[u8Field - 1].u8Type)) {
        return 0;
    }
    return MsFieldValueLen(pstDesc[u8Field].u8Type);
}

/* 1 when a set answer refuses: its result is not 0 (the error form), or a signal's entry says
 * "not set". The equipment manager marks a signal it set with 1 and one it did not with 0. */
bool SetRefused(const MsgHead *pstReply)
{
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    const u16 u16Len = pstReply->u16PayloadLen;
    // An answer too short to hold a result counts as refused.
    if (u16Len < 2 || Le16(pu8) != 0) {
        return true;
    }
    // Result 0 with no room for the entry count at offset 4 is accepted as it stands.
    if (u16Len < 6) {
        return false;
    }
    const u16 u16N = Le16(pu8 + 4);
    // The count is not trusted beyond the payload. With 14 bytes and a count of 3, entries at 6
    // and 10 are checked (their marks at 8 and 12); the third would end at 18, so the walk stops
    // there.
    for (u32 i = 0; i < u16N && 6u + 4u * i + 4u <= u16Len; i++) {
        if (Le16(pu8 + 6 + 4 * i + 2) != kSignalSet) {
            return true;
        }
    }
    return false;
}

/* A signal's value in a signal report of at least 4 bytes {equipment id, n, n x {signal, length,
 * value}}: the first entry of the signal with at least the length given; false when none comes
 * before the report ends or an entry runs past its end. */
bool FindReportValue(const MsgHead *pstReport, u16 u16SigId, u16 u16MinLen, const u8 **ppu8Value, u16 *pu16ValueLen)
{
    // The caller must have checked the 4 bytes read here. The value pointer handed back points
    // into the report, so it may be used only while that message exists.
    const u8 *pu8 = IVRA_MsgPayload(pstReport);
    const u16 u16Len = pstReport->u16PayloadLen;
    const u16 u16N = Le16(pu8 + 2);
    // The position is 32 bits wide so that adding a 16-bit length from the report cannot wrap past
    // the end check.
    u32 u32At = 4;
    for (u16 i = 0; i < u16N && u32At + 4 <= u16Len; i++) {
        const u16 u16Sig = Le16(pu8 + u32At);
        const u16 u16ValueLen = Le16(pu8 + u32At + 2);
        u32At += 4;
        if (u32At + u16ValueLen > u16Len) {
            return false;
        }
        // An entry of the signal that is too short is stepped over, and a later one may still
        // match. In a 9-byte report with one 1-byte value, the entry head is at 4 and the value at
        // 8.
        if (u16Sig == u16SigId && u16ValueLen >= u16MinLen) {
            *ppu8Value = pu8 + u32At;
            *pu16ValueLen = u16ValueLen;
            return true;
        }
        u32At += u16ValueLen;
    }
    return false;
}

}  // namespace

u16 CEquipMsgProcess::DataStart(const MsPendingCmd *pstCmd, u8 u8Group) const
{
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    // Gives where the field data begins in the work area. A sub-command set skips its code bytes,
    // except for 0x9D and 0xAB, whose first field is decoded from the start of the data, code
    // included.
    if (u8Group != MS_GROUP_SUB_SET || pstRow == nullptr || pstRow->u8Code == 0x9D || pstRow->u8Code == 0xAB) {
        return 0;
    }
    return SubCodeWidth(*pstRow);
}

/* Decodes one field's wire data into a value slot; 0 when the field is left out
 * (its unset marker, a byte its value map does not know, data cut short). */
u8 CEquipMsgProcess::DecodeSetValue(const MsPendingCmd *, const MsFieldDesc &stDesc, const u8 *pu8Data,
                                    u16 u16DataLeft, u8 *pu8Value, u16 u16ValueRoom) const
{
    // Clearing the whole slot first means that a value shorter than its slot is followed by zeros
    // in the request.
    memset(pu8Value, 0, u16ValueRoom);
    MsPutCursor stDst = MsPutCursorOf(pu8Value, u16ValueRoom);
    MsGetCursor stSrc = MsGetCursorOf(pu8Data, u16DataLeft);
    // A command field takes its value from no wire byte: it is 1 whatever the data holds. It must
    // come before the unset check, which could otherwise drop it.
    if (stDesc.u8Type == MS_FIELD_COMMAND) {
        pu8Value[0] = 1;
        return 1;
    }
    if (MsIsUnsetWireField(stDesc.u8Type, stSrc) == 1) {
        return 0;
    }
    // A mapped field is decoded through its value map alone and never reaches the type decoding
    // below; a byte the map lacks leaves the field out.
    if (MsValueMap(stDesc.u8Map) != nullptr) {
        return MsDecodePairByte(stDesc.u8Map, &stSrc, &stDst) == MS_PAIR_NONE ? 0 : 1;
    }
    // Blocks are copied as they are, without byte-order change or padding, so both the data left
    // and the slot must hold the full 8 or 64 bytes.
    if (stDesc.u8Type == MS_FIELD_BLOCK8 || stDesc.u8Type == MS_FIELD_BLOCK64) {
        const u16 u16Len = SetValueLen(stDesc.u8Type);
        if (u16DataLeft < u16Len || u16ValueRoom < u16Len) {
            return 0;
        }
        memcpy(pu8Value, pu8Data, u16Len);
        return 1;
    }
    if (MsCodeField(MS_CODE_DECODE, stDesc.u8Type, &stDst, &stSrc, MsFieldValueLen(stDesc.u8Type)) != MS_CODE_OK) {
        return 0;
    }
    // A set entry has at least 4 value bytes, so a shorter decoded number is widened before it
    // counts as valid.
    return MsPadValueTo4(stDesc.u8Type, &stDst) == MS_CODE_OK ? 1 : 0;
}

u16 CEquipMsgProcess::PostSetRequest(MsgHead *pstMsg, MsPendingCmd *pstCmd, u16 u16N, u16 u16EntryLen)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    // Result 1 leaves the message with the caller, which must free it; after 0 or 2 the caller
    // must not touch it again.
    if (pstMsg == nullptr || pstCmd == nullptr || pPlugin == nullptr || u16N < 1) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg) + 2;
    IVRA_PutU16LE(u16N, &pu8);
    // The length follows the entries really filled, not the room allocated, so fields left out add
    // no tail. Two entries of 8 bytes give 2 * 8 + 4 = 20.
    pstMsg->u16PayloadLen = static_cast<u16>(u16N * u16EntryLen + 4);
    return PostToEquipManager(pstMsg, &pstCmd->u8EqSent);
}

u16 CEquipMsgProcess::PostToEquipManager(MsgHead *pstMsg, u8 *pu8Posted)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr) {
        // Freed here so that result 2 means the same on both paths: the message is gone and the
        // counter has not moved.
        IVRA_MsgFree(pstMsg);
        return 2;
    }
    /* a refused post frees the message */
    if (pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER) != 0) {
        return 2;
    }
    (*pu8Posted)++;
    return 0;
}

void CEquipMsgProcess::SendSingleSet(MsPendingCmd *pstCmd, u16 u16EquipId, u16 u16SigId, const u8 *pu8Value)
{
    // The command's sequence goes into the request because OnSetAnswer accepts a reply only when
    // it carries the same one.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_SET_SIG, pstCmd->u16Seq, kSingleSetLen);
    if (pstMsg == nullptr) {
        // Nothing was posted, so the sent count stays as it is and FinishSets will not wait for
        // this setting.
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(u16SigId, &pu8);
    IVRA_PutU16LE(4, &pu8);
    memcpy(pu8, pu8Value, 4);
    // Only result 1 leaves the message here; freeing it after 2 would free it twice.
    if (PostSetRequest(pstMsg, pstCmd, 1, 8) == 1) {
        IVRA_MsgFree(pstMsg);
    }
}

void CEquipMsgProcess::LogSetting(u16 u16EquipId, u16 u16SigId, const u8 *pu8Value) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsPluginEquipCfg *pstEquip = (pPlugin != nullptr) ? pPlugin->EquipCfg() : nullptr;
    // Signal id 0 gets no log record.
    if (u16SigId == 0) {
        return;
    }
    // The type stays 0 when the equipment is not in the configured type list, and the setting is
    // recorded all the same.
    u16 u16Type = 0;
    for (u16 i = 0; pstEquip != nullptr && pstEquip->pstTypes != nullptr && i < pstEquip->pstTypes->u16Count; i++) {
        if (pstEquip->pstTypes->pstEntries[i].u16Selector == u16EquipId) {
            u16Type = pstEquip->pstTypes->pstEntries[i].u16Type;
            break;
        }
    }
    // The record points at the caller's bytes and states a length of 4, so pu8Value must have at
    // least 4 readable bytes.
    OperLogInfo stInfo{u16Type, u16EquipId, u16SigId, kLogValueLen, pu8Value, 0};
    (void)IVRA_RecordOperationLog(IVRA_MODULE_MS_PLUGIN, kOperChannel, 0, kOperUser, &stInfo);
}

u8 CEquipMsgProcess::CountPresentFields(MsPendingCmd *pstCmd, const FieldList &stList, u16 u16DataLen) const
{
    const u8 u8Code = RowCodeOf(pstCmd);
    u8 u8Present = stList.u8Count;
    u8 u8PerInstance = 0;
    // These codes use their first field only, whatever the data length, and leave the per-instance
    // mark at 0.
    if (u8Code == 0x74 || u8Code == 0x77 || u8Code == 0x7A) {
        u8Present = 1;
    } else {
        // Signed, so that a field reaching past the data shows as a negative rest. With fields of
        // 2, 2 and 4 bytes, 4 data bytes give 2 present fields; 5 bytes leave 1 for the third, the
        // rest becomes -3, and the result is again 2. Data longer than the list keeps the full
        // count.
        s32 s32Left = u16DataLen;
        for (u8 i = 0; stList.pstDesc != nullptr && i < stList.u8Count; i++) {
            if (stList.pstCfg != nullptr && (stList.pstCfg[i].u16Selector & kTypeBit) != 0) {
                u8PerInstance = 1;
            }
            s32Left -= FieldStep(stList.pstDesc, i);
            if (s32Left == 0) {
                u8Present = static_cast<u8>(i + 1);
                break;
            }
            if (s32Left < 0) {
                u8Present = i;   /* a field cut short is left out */
                break;
            }
        }
    }
    // Needed for the codes above when the list is empty: their fixed count of 1 would otherwise
    // index a field that is not there.
    if (u8Present > stList.u8Count) {
        u8Present = stList.u8Count;
    }
    // The selectors are grouped again over the present fields only, since SendFixedSets walks this
    // context's selectors to decide which equipment gets a request.
    CMsMessageProcessor::GroupSelectors(u8Present, &pstCmd->stContext, stList.pstCfg, 0);
    pstCmd->stContext.u8Present = u8Present;
    pstCmd->stContext.u8PerInstance = u8PerInstance;
    return u8Present;
}

void CEquipMsgProcess::SendFixedSets(MsPendingCmd *pstCmd, const FieldList &stList, u8 u8FieldCount, u8 u8Group)
{
    // The first descriptor is read below to size the entries, so an empty field count has to leave
    // here.
    if (stList.pstCfg == nullptr || stList.pstDesc == nullptr || u8FieldCount == 0) {
        return;
    }
    const u8 u8Code = RowCodeOf(pstCmd);
    const u16 u16ValueLen = SetValueLen(stList.pstDesc[0].u8Type);
    // A slot is never under 4 bytes: a first field of 2 bytes gives a slot of 4 and an entry of 8,
    // one of 10 bytes a slot of 10 and an entry of 14.
    const u16 u16Slot = (MsFieldValueLen(stList.pstDesc[0].u8Type) > 4) ? MsFieldValueLen(stList.pstDesc[0].u8Type) : 4;
    const u16 u16EntryLen = static_cast<u16>(u16Slot + 4);
    /* field 0 of 0x80 is the switch, set on its own before */
    const bool bSwitchSent = (u8Code == 0x80 && stList.pstCfg[0].u16Selector != 0);
    const MsCmdContext &stCtx = pstCmd->stContext;
    // One request is built per grouped selector, for at most four of them.
    for (u8 k = 0; k < stCtx.u8SelectorCount && k < 4; k++) {
        const u16 u16Id = stCtx.au16Selectors[k];
        // Field 4's selector stands for the group. The test relies on ProcSetCmd having stored
        // this command's control byte before the call, and the count check keeps index 4 inside
        // the present fields.
        if (u8Code == 0x80 && m_u8LastControl == kControlEach && u8FieldCount > 4 &&
            u16Id == stList.pstCfg[4].u16Selector) {
            continue;   /* each rectifier is set on its own: not the group */
        }
        // This first pass counts the equipment's fields to size the message. It is an upper bound,
        // as fields may still drop out when decoded.
        u16 u16M = 0;
        for (u8 i = 0; i < u8FieldCount; i++) {
            u16M = static_cast<u16>(u16M + (stList.pstCfg[i].u16Selector == u16Id ? 1 : 0));
        }
        if (u16M == 0) {
            continue;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_SET_SIG, pstCmd->u16Seq,
                                        static_cast<u16>(u16M * u16EntryLen + 4));
        // Out of memory ends the loop: requests already posted stay counted and awaited, the
        // remaining equipment gets none.
        if (pstMsg == nullptr) {
            break;
        }
        u8 *pu8Start = IVRA_MsgPayload(pstMsg);
        // Entries start after the equipment id and the entry count; PostSetRequest fills in the
        // count once it is known.
        u8 *pu8Entry = pu8Start + 4;
        u8 *pu8 = pu8Start;
        IVRA_PutU16LE(u16Id, &pu8);
        u16 u16N = 0;
        // The data position starts over for each equipment and moves past the fields of other
        // equipment too, because the master's data holds the fields in list order, not grouped by
        // equipment.
        u16 u16At = DataStart(pstCmd, u8Group);
        for (u8 i = 0; i < u8FieldCount; i++) {
            const u16 u16Step = FieldStep(stList.pstDesc, i);
            if (!(i == 0 && bSwitchSent) && stList.pstCfg[i].u16Selector == u16Id && u16N < u16M) {
                // Bytes left for this field: with 6 data bytes, position 4 leaves 2 and position 8
                // leaves 0 rather than a wrapped number.
                const u16 u16Left = (u16At < pstCmd->u8EqDataLen) ? static_cast<u16>(pstCmd->u8EqDataLen - u16At) : 0;
                // The pointer is held at the end of the work area when the position runs past it;
                // the bytes left then tell the decoder how much it may read.
                const u8 *pu8Data = pstCmd->au8Work + (u16At < MS_WORK_AREA_LEN ? u16At : MS_WORK_AREA_LEN);
                // The value is decoded straight into its place behind the 4-byte entry head, and
                // the head is written only if the field counts.
                if (DecodeSetValue(pstCmd, stList.pstDesc[i], pu8Data, u16Left, pu8Entry + 4, u16Slot) == 1) {
                    u8 *pu8Head = pu8Entry;
                    IVRA_PutU16LE(stList.pstCfg[i].u16SigId, &pu8Head);
                    IVRA_PutU16LE(u16ValueLen, &pu8Head);
                    pu8Entry += u16EntryLen;
                    u16N++;
                } else {
                    // The entry cursor stays, so the next field of this equipment reuses the slot;
                    // clearing it removes what a failed decode left behind.
                    memset(pu8Entry, 0, u16EntryLen);
                }
            }
            u16At = static_cast<u16>(u16At + u16Step);
        }
        // With every field left out there is nothing to ask, and the command must not wait for an
        // answer.
        if (u16N == 0) {
            IVRA_MsgFree(pstMsg);
            continue;
        }
        /* one record per setting the request carries, taken before the message leaves */
        struct Logged {
            u16 u16Sig;
            u8 au8Value[kLogValueLen];
        } astLog[kMaxLogged];
        u16 u16Logged = 0;
        for (u16 e = 0; e < u16N && e < kMaxLogged && u16Slot <= kLogMaxFieldLen; e++) {
            // Entries follow the 4-byte head back to back: with 8-byte entries, entry 2 starts at
            // 4 + 2 * 8 = 20.
            const u8 *pu8E = pu8Start + 4 + e * u16EntryLen;
            astLog[u16Logged].u16Sig = Le16(pu8E);
            memcpy(astLog[u16Logged].au8Value, pu8E + 4, kLogValueLen);
            u16Logged++;
        }
        const u16 u16Posted = PostSetRequest(pstMsg, pstCmd, u16N, u16EntryLen);
        if (u16Posted == 1) {
            IVRA_MsgFree(pstMsg);
        }
        // A request that was not posted leaves no record, so the log shows only settings handed to
        // the equipment manager.
        if (u16Posted != 0) {
            continue;
        }
        for (u16 e = 0; e < u16Logged; e++) {
            LogSetting(u16Id, astLog[e].u16Sig, astLog[e].au8Value);
        }
    }
}

void CEquipMsgProcess::SendInstanceSets(MsPendingCmd *pstCmd, const FieldList &stList, u8 u8FieldCount, u8 u8Group)
{
    if (stList.pstCfg == nullptr || stList.pstDesc == nullptr) {
        return;
    }
    u16 u16At = DataStart(pstCmd, u8Group);
    // Counts down as main fields take instances; GetInstanceId finds the next instance from this
    // rest.
    u16 u16Remaining = pstCmd->u16EqInstances;
    u16 u16LastId = 0;
    u8 au8Value[8];
    for (u8 i = 0; i < u8FieldCount; i++) {
        const u16 u16Sel = stList.pstCfg[i].u16Selector;
        const u16 u16Step = FieldStep(stList.pstDesc, i);
        u16 u16Id = 0;
        // A main field takes the next instance. The last id is cleared first, so when no instance
        // is left the continuation fields after it are skipped too, not sent to the previous
        // device. With two instances, a third main field and its continuations set nothing.
        if ((u16Sel & kTypeBit) != 0 && u16Sel != kContinuation) {
            u16LastId = 0;
            if (u16Remaining != 0 && HasInstance(pstCmd, stList, i, u16Remaining)) {
                u16LastId = GetInstanceId(pstCmd, u16Sel, u16Remaining);
                u16Remaining--;
            }
            u16Id = u16LastId;
        } else if (u16Sel == kContinuation) {
            u16Id = u16LastId;
        }
        // Fields with a plain equipment id still have 0 here; SendFixedSets handles those.
        if (u16Id != 0) {
            const u16 u16Left = (u16At < pstCmd->u8EqDataLen) ? static_cast<u16>(pstCmd->u8EqDataLen - u16At) : 0;
            const u8 *pu8Data = pstCmd->au8Work + (u16At < MS_WORK_AREA_LEN ? u16At : MS_WORK_AREA_LEN);
            // SendSingleSet carries exactly 4 value bytes, so wider fields are not sent per
            // instance.
            if (MsFieldValueLen(stList.pstDesc[i].u8Type) <= 4 &&
                DecodeSetValue(pstCmd, stList.pstDesc[i], pu8Data, u16Left, au8Value, sizeof(au8Value)) == 1) {
                SendSingleSet(pstCmd, u16Id, stList.pstCfg[i].u16SigId, au8Value);
            }
        }
        // The position moves on for skipped fields as well, or the fields after them would read
        // the wrong bytes.
        u16At = static_cast<u16>(u16At + u16Step);
    }
}

/* Every request posted is awaited; none posted: done at once. */
void CEquipMsgProcess::FinishSets(MsPendingCmd **ppstCmd)
{
    (*ppstCmd)->u8EqUnanswered = (*ppstCmd)->u8EqSent;
    // Without a posted request no reply would ever come to finish the command, so it is answered
    // here. That removes it, and the caller must not use it afterwards; otherwise OnSetAnswer
    // finishes it.
    if ((*ppstCmd)->u8EqUnanswered == 0) {
        SendOkAnswer(ppstCmd);
    }
}

void CEquipMsgProcess::ProcSetCmd(MsPendingCmd *pstCmd, const MsgHead *pstReq)
{
    if (!BeginCommand(pstCmd, pstReq, MS_CODE_DECODE)) {
        return;
    }
    const u8 u8Code = RowCodeOf(pstCmd);
    const FieldList stList = RowFields(pstCmd);
    // The switch is sent ahead of the other fields as its own request, which is why SendFixedSets
    // leaves out field 0 of this command.
    if (u8Code == 0x80 && stList.pstCfg != nullptr && stList.pstCfg[0].u16Selector != 0) {
        u8 au8Value[4] = {0, 0, 0, 0};
        MsGetCursor stSrc = MsGetCursorOf(pstCmd->au8Work, pstCmd->u8EqDataLen);
        MsPutCursor stDst = MsPutCursorOf(au8Value, sizeof(au8Value));
        const u8 u8Switch = MsDecodePairByte(stList.pstDesc[0].u8Map, &stSrc, &stDst);
        // A byte the switch's map does not know sends no switch request, but the rest of the
        // command still goes on.
        if (u8Switch != MS_PAIR_NONE) {
            SendSingleSet(pstCmd, stList.pstCfg[0].u16Selector, stList.pstCfg[0].u16SigId, au8Value);
        }
        // Applies only when the switch was last known to be on; that state comes from OnSigReport
        // or from an earlier command.
        if (m_u8WatchedSwitch == 1 && u8Switch == 0) {
            /* switched off: nothing else of the command is set */
            m_u8WatchedSwitch = 0;
            // This path bypasses FinishSets, so it takes over the awaited count itself; if the
            // switch request was not posted, the master gets the fail answer at once.
            pstCmd->u8EqUnanswered = pstCmd->u8EqSent;
            if (pstCmd->u8EqUnanswered == 0) {
                SendFailAnswer(&pstCmd);
            }
            return;
        }
        if (u8Switch == 1) {
            m_u8WatchedSwitch = 1;
        }
    }
    // Must run before the branches below, which depend on the list type it selects, and before
    // SendInstanceSets, which uses the number of instances.
    SelectInstances(pstCmd, stList, false);
    if (pstCmd->u16EqListType == 0) {
        const u8 u8Present = CountPresentFields(pstCmd, stList, pstCmd->u8EqDataLen);
        SendFixedSets(pstCmd, stList, u8Present, MS_GROUP_SET);
    } else if (u8Code == 0x80) {
        const u8 u8Control = pstCmd->au8Work[kControlByte];
        // Stored before SendFixedSets runs, since that reads it to decide whether the group is
        // skipped.
        m_u8LastControl = u8Control;
        // The accepted byte changes only for these two values; any other is kept just as the last
        // one received.
        if (u8Control == kControlGroup || u8Control == kControlEach) {
            m_u8AcceptedControl = u8Control;
        }
        const u8 u8Present = CountPresentFields(pstCmd, stList, pstCmd->u8EqDataLen);
        SendFixedSets(pstCmd, stList, u8Present, MS_GROUP_SET);
        if (u8Control == kControlEach) {
            SendInstanceSets(pstCmd, stList, u8Present, MS_GROUP_SET);
        }
    } else {
        const u8 u8Present = CountPresentFields(pstCmd, stList, pstCmd->u8EqDataLen);
        SendFixedSets(pstCmd, stList, u8Present, MS_GROUP_SET);
        // CountPresentFields has just set this mark, when it met a field whose selector has the
        // type bit.
        if (pstCmd->stContext.u8PerInstance == 1) {
            SendInstanceSets(pstCmd, stList, u8Present, MS_GROUP_SET);
        }
    }
    FinishSets(&pstCmd);
}

void CEquipMsgProcess::ProcSubCmdSet(MsPendingCmd *pstCmd, const MsgHead *pstReq)
{
    if (!BeginCommand(pstCmd, pstReq, MS_CODE_DECODE)) {
        return;
    }
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    // The length check comes before SubCodeOf, which reads the sub-command code from the request
    // data.
    if (pstRow == nullptr || pstRow->pstSubCmds == nullptr || pstCmd->u8EqDataLen < SubCodeWidth(*pstRow)) {
        SendFailAnswer(&pstCmd);
        return;
    }
    const u16 u16Sub = SubCodeOf(*pstRow, pstCmd->au8Work);
    // The no-list value doubles as "not found" here; the first row with the asked code wins.
    u8 u8Index = MS_EQ_NO_LIST;
    for (u8 i = 0; i < pstRow->u8FieldCount; i++) {
        if (pstRow->pstSubCmds[i].u16SubCode == u16Sub) {
            u8Index = i;
            break;
        }
    }
    if (u8Index == MS_EQ_NO_LIST) {
        SendFailAnswer(&pstCmd);
        return;
    }
    // Kept in the command because PutSetEcho needs the sub-command again when the last reply
    // arrives.
    pstCmd->u8EqSubIndex = u8Index;
    const FieldList stList = SubFields(pstCmd, u8Index);
    /* the equipment of the asked sub-command, not of the first one */
    CMsMessageProcessor::GroupSelectors(stList.u8Count, &pstCmd->stContext, stList.pstCfg, 0);
    SelectInstances(pstCmd, stList, false);
    // This path does not go through CountPresentFields, so the per-instance mark is derived from
    // the selected list.
    if (pstCmd->u8EqListIndex != MS_EQ_NO_LIST) {
        pstCmd->stContext.u8PerInstance = 1;
    }
    // The full field count is passed; fields the data does not reach are dropped one by one while
    // decoding.
    SendFixedSets(pstCmd, stList, stList.u8Count, MS_GROUP_SUB_SET);
    if (pstCmd->stContext.u8PerInstance == 1) {
        SendInstanceSets(pstCmd, stList, stList.u8Count, MS_GROUP_SUB_SET);
    }
    FinishSets(&pstCmd);
}

void CEquipMsgProcess::PutSetEcho(const MsPendingCmd *pstCmd, const MsCmdTableRow &stRow, u8 **ppu8Dst,
                                  u8 *pu8End) const
{
    u16 u16Len = 0;
    if (MsRowHandlerGroup(stRow) == MS_GROUP_SUB_SET && stRow.pstSubCmds != nullptr &&
        pstCmd->u8EqSubIndex < stRow.u8FieldCount) {
        const MsSubCmdDesc &stSub = stRow.pstSubCmds[pstCmd->u8EqSubIndex];
        u16Len = SubCodeWidth(stRow);
        // A sub-command with report flag 1 echoes its code alone. Otherwise the first field
        // follows: a 1-byte code and a 2-byte field echo 3 bytes.
        if (stSub.u8ReportFlag != 1 && stSub.u8FieldCount > 0) {
            u16Len = static_cast<u16>(u16Len + MsFieldValueLen(stSub.pstFields[0].u8Type));
        }
    } else if (stRow.pstFields != nullptr && stRow.u8FieldCount > 0) {
        u16Len = MsFieldValueLen(stRow.pstFields[0].u8Type);
    }
    // The echo is cut twice: to the work area it is read from, then to the room left in the answer
    // frame.
    if (u16Len > MS_WORK_AREA_LEN) {
        u16Len = MS_WORK_AREA_LEN;
    }
    if (u16Len > pu8End - *ppu8Dst) {
        u16Len = static_cast<u16>(pu8End - *ppu8Dst);
    }
    memcpy(*ppu8Dst, pstCmd->au8Work, u16Len);
    *ppu8Dst += u16Len;
}

u16 CEquipMsgProcess::OnSetAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply)
{
    if (pstCmd == nullptr || pstReply == nullptr || pstReply->u16Sequence != pstCmd->u16Seq) {
        return 1;
    }
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    if (pstRow == nullptr) {
        return 1;
    }
    // For this code with first data byte 5 the reply is taken as handled without counting it or
    // answering the master here.
    if (pstRow->u8Code == 0x76 && pstCmd->au8Work[0] == 5) {
        return 0;
    }
    // The check keeps an extra reply from wrapping the counter below 0.
    if (pstCmd->u8EqUnanswered > 0) {
        pstCmd->u8EqUnanswered--;
    }
    const bool bRefused = SetRefused(pstReply);
    if (pstCmd->u8EqUnanswered > 0) {
        // A refusal before the last reply fails the command at once and removes it. With three
        // requests, three good replies count 2, 1, 0 and the third brings the answer; a refusal in
        // the second sends the fail answer while one is still open.
        if (bRefused) {
            SendFailAnswer(&pstCmd);
        }
        return 0;
    }
    AnswerFrame stAns{};
    if (!NewAnswer(pstCmd, &stAns)) {
        return 1;
    }
    u8 *pu8Dst = stAns.pu8Data;
    *pu8Dst++ = bRefused ? 1 : 0;
    // Only an accepted set of a report row repeats the master's data; otherwise the zeroed frame
    // carries the status alone.
    if (!bRefused && MsRowIsReport(*pstRow)) {
        PutSetEcho(pstCmd, *pstRow, &pu8Dst, stAns.pu8End);
    }
    PostAnswer(stAns.pstMsg, &pstCmd);
    return 0;
}

void CEquipMsgProcess::OnSigReport(const MsgHead *pstReport)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsPluginEquipCfg *pstEquip = (pPlugin != nullptr) ? pPlugin->EquipCfg() : nullptr;
    if (pstReport == nullptr || pstEquip == nullptr || pstEquip->pstSubscription == nullptr ||
        pstEquip->pstSubscription->pstWatched == nullptr || pstReport->u16PayloadLen < 4) {
        return;
    }
    const MsSigRef &stWatched = *pstEquip->pstSubscription->pstWatched;
    const u8 *pu8Value = nullptr;
    u16 u16ValueLen = 0;
    // A minimum length of 1 is asked because the first value byte is read next.
    if (Le16(IVRA_MsgPayload(pstReport)) == stWatched.u16Id &&
        FindReportValue(pstReport, stWatched.u16SigId, 1, &pu8Value, &u16ValueLen)) {
        m_u8WatchedSwitch = pu8Value[0];
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "%d", m_u8WatchedSwitch);
    }
}

/* ---- change reports ---- */

u16 CEquipMsgProcess::MatchChangeReport(u16 u16TableIndex, const MsgHead *pstReport, u8 *pu8Value, u16 u16Room,
                                        u16 *pu16Len, u8 *pu8SubIndex) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsCmdTableRow *pstRow = MsCmdRowAt(u16TableIndex);
    if (pPlugin == nullptr || pstRow == nullptr || pstReport == nullptr || pstReport->u16PayloadLen < 4 ||
        !MsRowIsReport(*pstRow) || m_pProcessor == nullptr) {
        return 0;
    }
    u16 u16Table = 0;
    u16 u16Cfg = 0;
    // The row counts only if the lookup of its code leads back to this same row; only then does
    // the configuration index belong to it.
    if (m_pProcessor->LookupCmd(pstRow->u8Code, &u16Table, &u16Cfg) != 0 || u16Table != u16TableIndex) {
        return 0;
    }
    // Untyped because the handler group decides what it points to: sub-command entries for a
    // sub-command set, plain fields otherwise. The casts below must follow that same group.
    const void *pFields = pPlugin->CmdCfg()[u16Cfg].pFields;
    const bool bSubs = MsRowHandlerGroup(*pstRow) == MS_GROUP_SUB_SET;
    const u8 u8Tries = bSubs ? pstRow->u8FieldCount : 1;
    const u8 *pu8 = IVRA_MsgPayload(pstReport);
    for (u8 t = 0; pFields != nullptr && t < u8Tries; t++) {
        const MsFieldCfg *pstFirst = nullptr;
        if (bSubs) {
            const MsSubCmdCfg &stSub = static_cast<const MsSubCmdCfg *>(pFields)[t];
            pstFirst = (stSub.pstFields != nullptr && pstRow->pstSubCmds[t].u8FieldCount > 0) ? stSub.pstFields
                                                                                              : nullptr;
        } else if (pstRow->u8FieldCount > 0) {
            pstFirst = static_cast<const MsFieldCfg *>(pFields);
        }
        // The report is for one equipment, so a first field with another selector cannot match;
        // selector 0 is passed over.
        if (pstFirst == nullptr || pstFirst->u16Selector == 0 || Le16(pu8) != pstFirst->u16Selector) {
            continue;
        }
        const u8 *pu8Found = nullptr;
        u16 u16ValueLen = 0;
        // A minimum of 0 lets an empty value match too; the length handed back is then 0.
        if (FindReportValue(pstReport, pstFirst->u16SigId, 0, &pu8Found, &u16ValueLen)) {
            *pu16Len = (u16ValueLen < u16Room) ? u16ValueLen : u16Room;
            // A value longer than the caller's room is cut to it, and the length returned is the
            // cut one.
            memcpy(pu8Value, pu8Found, *pu16Len);
            *pu8SubIndex = t;
            return 1;
        }
    }
    return 0;
}

void CEquipMsgProcess::SendChangeReport(u16 u16TableIndex, const u8 *pu8Value, u16 u16Len, u8 u8SubIndex) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsCmdTableRow *pstRow = MsCmdRowAt(u16TableIndex);
    if (pPlugin == nullptr || pstRow == nullptr || pPlugin->PortCfg() == nullptr ||
        pPlugin->PortCfg()->pstPorts == nullptr) {
        return;
    }
    /* the data after the status, the same for every port */
    u8 au8Data[MS_CHANGE_VALUE_MAX + 2] = {};
    u16 u16Data = 0;
    u8 au8Value[MS_CHANGE_VALUE_MAX] = {};
    // The copy is zero-filled behind the value, so a field wider than the reported value is
    // completed with zeros.
    memcpy(au8Value, pu8Value, u16Len < sizeof(au8Value) ? u16Len : sizeof(au8Value));
    if (MsRowHandlerGroup(*pstRow) == MS_GROUP_SUB_SET) {
        if (pstRow->pstSubCmds == nullptr || u8SubIndex >= pstRow->u8FieldCount) {
            return;
        }
        const MsSubCmdDesc &stSub = pstRow->pstSubCmds[u8SubIndex];
        // A two-byte code goes out high byte first: 0x0102 becomes 01 02. With width 0 only the
        // low byte, 02, is written.
        if (stSub.u8SubCodeWidth != 0) {
            au8Data[u16Data++] = static_cast<u8>(stSub.u16SubCode >> 8);
        }
        au8Data[u16Data++] = static_cast<u8>(stSub.u16SubCode & 0xFF);
        if (stSub.u8ReportFlag != 1 && stSub.u8FieldCount > 0) {
            // For this code the little-endian value is turned round for the wire: 10 27 00 00
            // becomes 00 00 27 10. Other codes copy the bytes in the order reported.
            if (pstRow->u8Code == 0x76) {
                u8 *pu8 = au8Data + u16Data;
                IVRA_PutU32BE(static_cast<u32>(au8Value[0]) | (static_cast<u32>(au8Value[1]) << 8) |
                                  (static_cast<u32>(au8Value[2]) << 16) | (static_cast<u32>(au8Value[3]) << 24),
                              &pu8);
                u16Data = static_cast<u16>(u16Data + 4);
            } else {
                const u16 u16Field = MsFieldValueLen(stSub.pstFields[0].u8Type);
                const u16 u16Copy = (u16Field < MS_CHANGE_VALUE_MAX) ? u16Field : MS_CHANGE_VALUE_MAX;
                memcpy(au8Data + u16Data, au8Value, u16Copy);
                u16Data = static_cast<u16>(u16Data + u16Copy);
            }
        }
    } else if (pstRow->pstFields != nullptr && pstRow->u8FieldCount > 0) {
        const MsFieldDesc &stDesc = pstRow->pstFields[0];
        // A mapped value is one byte on the wire, whatever length the report gave it.
        if (MsValueMap(stDesc.u8Map) != nullptr) {
            MsPutCursor stDst = MsPutCursorOf(au8Data, sizeof(au8Data));
            MsGetCursor stSrc = MsGetCursorOf(au8Value, u16Len);
            (void)MsEncodePairByte(stDesc.u8Map, &stDst, &stSrc, u16Len);
            u16Data = 1;
        } else {
            const u16 u16Field = MsFieldValueLen(stDesc.u8Type);
            u16Data = (u16Field < MS_CHANGE_VALUE_MAX) ? u16Field : MS_CHANGE_VALUE_MAX;
            memcpy(au8Data, au8Value, u16Data);
        }
    }
    const MsPluginPortCfg *pstPorts = pPlugin->PortCfg();
    for (u8 u8Port = 0; u8Port < pstPorts->u8PortCount && u8Port < MS_MAX_PORTS; u8Port++) {
        if (pPlugin->au32PortState[u8Port] != 1) {
            continue;
        }
        // Posting hands the message over, so each port that is up gets one of its own. Sequence 0
        // is used because no pending command stands behind this answer.
        MsgHead *pstAns =
            IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(pstRow->u8AnswerLen + 6));
        if (pstAns == nullptr) {
            return;
        }
        u8 *pu8 = IVRA_MsgPayload(pstAns);
        PutAnswerHead(&pu8, pstRow->u8Code, pstRow->u8AnswerLen, 0xFFFF);
        *pu8++ = 0;
        // What the frame can take after its head and the status byte; longer data is cut to the
        // row's answer length.
        const u16 u16Room = static_cast<u16>(pstAns->u16PayloadLen - MS_FRAME_HEAD_LEN - 1);
        memcpy(pu8, au8Data, u16Data < u16Room ? u16Data : u16Room);
        (void)pPlugin->SendMsg(pstAns, pstPorts->pstPorts[u8Port].u16Module);
    }
}
