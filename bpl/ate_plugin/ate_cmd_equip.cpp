/*
 * The factory-test commands of signals, equipment and alarms: each posts a
 * message to the equipment manager (module 1) or the alarm manager (module
 * 2) and completes the pending reply from the answer. The signal query
 * also reads the signal's descriptor from the configuration-item registry.
 */
#include <cstring>

#include "ate_app_internal.h"
#include "ate_set_sig.h"
#include "ivra_cfg.h"
#include "ivra_public.h"
#include "qta.h"

namespace atecmd {

namespace {

constexpr u16 kSettingFirst = 0x2000;
constexpr u16 kSettingLast = 0x2FFF;
constexpr u16 kAteEquipId = 80;
constexpr u16 kAteRelaySig = 0x2001;
constexpr u16 kSystemType = 0x8001;
constexpr u16 kSystemEquip = 1;
constexpr u16 kSysTypeSig = 0x2181;
constexpr u32 kSetHeadLen = ATE_HEAD_LEN + 16u;   /* head and the four u32 arguments of 0x01 */
constexpr u32 kAlarmEntryLen = 20;
constexpr u32 kHistoryRecordLen = 24;

void PutLe16(u8 **pp, u16 v) { IVRA_PutU16LE(v, pp); }

/* Posts a message whose payload the caller filled; 0, or non-zero when none could be had or posted. */
u16 PostTo(AteAppLayer *pstCtx, u16 u16Dst, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = NewMsg(pstCtx, u16Type, u16Len);
    if (pstMsg == nullptr) {
        pstCtx->u8Waiting = 0;
        return 1;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    return Post(pstCtx, u16Dst, pstMsg);
}

u8 LevelOf(u16 u16State) { return static_cast<u8>((u16State >> 14) & 0x3u); }

/* The type id of an equipment in a 0x102 answer {u16 present; u16 types; per type {type; n; n ids}}; 0 when absent. */
u16 FindEquipType(const MsgHead *pstMsg, u16 u16EquipId)
{
    CPayloadReader in(pstMsg);
    (void)in.U16();
    const u16 u16Types = in.U16();
    for (u16 t = 0; t < u16Types && in.Ok(); ++t) {
        const u16 u16Type = in.U16();
        const u16 u16Count = in.U16();
        for (u16 i = 0; i < u16Count && in.Ok(); ++i) {
            if (in.U16() == u16EquipId && in.Ok()) {
                return u16Type;
            }
        }
    }
    return 0;
}

/* The descriptor at reply bytes 18-45 (and the system-type enumeration from 46): true when filled. */
bool FillSignalDescriptor(AteAppLayer *pstCtx, const CIvraCfg *pCfg, u16 u16Type, u16 u16Sig)
{
    const u8 u8DataType = pCfg->GetDataType(u16Type, u16Sig);
    PutU32(pstCtx, 18, u8DataType);
    PutU32(pstCtx, 22, 0);
    u8 au8Min[4] = {0, 0, 0, 0};
    u8 au8Max[4] = {0, 0, 0, 0};
    (void)pCfg->GetMinValue(u16Type, u16Sig, au8Min, sizeof(au8Min));
    (void)pCfg->GetMaxValue(u16Type, u16Sig, au8Max, sizeof(au8Max));
    PutU32(pstCtx, 26, AteApp_WidenValue(u8DataType, au8Min));
    PutU32(pstCtx, 30, AteApp_WidenValue(u8DataType, au8Max));
    const char *pszUnit = pCfg->GetSigUnit(u16Type, CFG_NO_EQUIP, u16Sig, 0);
    PutU32(pstCtx, 34, AteApp_UnitCode(pszUnit));
    PutU32(pstCtx, 38, pCfg->GetDecimals(u16Type, u16Sig));
    PutU32(pstCtx, 42, pCfg->GetSigKind(u16Type, u16Sig));
    SetLen(pstCtx, 46);
    if (u16Type != kSystemType || u16Sig != kSysTypeSig) {
        return true;
    }
    const u16 u16Count = pCfg->GetEnumCount(u16Type, u16Sig);
    ATE_LOG(IVRA_LOG_ERR, "ATE > u16EnumNum:%d", u16Count);
    if (u16Count == 0) {
        PutU32(pstCtx, 46, 0);
        PutU32(pstCtx, 50, 0);
        SetLen(pstCtx, 54);
        return true;
    }
    CfgEnumEntry *pstList = static_cast<CfgEnumEntry *>(
        QTA_MemAlloc_F(pstCtx->u32MemHandle, 0, static_cast<u32>(u16Count) * sizeof(CfgEnumEntry), __FILE__, __LINE__));
    if (pstList == nullptr) {
        return pszUnit != nullptr;
    }
    memset(pstList, 0, static_cast<u32>(u16Count) * sizeof(CfgEnumEntry));
    const u16 u16Listed = pCfg->GetEnumList(u16Type, u16Sig, 0, pstList, u16Count);
    const u16 u16Have = (u16Listed < u16Count) ? u16Listed : u16Count;
    for (u16 i = 0; i < u16Have; ++i) {
        ATE_LOG(IVRA_LOG_ERR, "ATE > val:%d res:%s", static_cast<int>(pstList[i].s32Value),
                (pstList[i].pszText != nullptr) ? pstList[i].pszText : "");
    }
    PutU32(pstCtx, 46, u16Count);
    const char *pszText = (pstCtx->u32SysTypeIndex < u16Have) ? pstList[pstCtx->u32SysTypeIndex].pszText : nullptr;
    if (pstCtx->u32SysTypeIndex < u16Count && pszText != nullptr) {
        ATE_LOG(IVRA_LOG_ERR, "ATE > m_u32SystemTyepIndex:%d res:%s", static_cast<int>(pstCtx->u32SysTypeIndex),
                pszText);
        /* one character per u32, as far as the reply has room */
        size_t uLen = strlen(pszText);
        const size_t uRoom = (ATE_FRAME_DATA_MAX - 50u) / 4u;
        uLen = (uLen > uRoom) ? uRoom : uLen;
        for (size_t i = 0; i < uLen; ++i) {
            PutU32(pstCtx, 50u + 4u * static_cast<u32>(i), static_cast<u8>(pszText[i]));
        }
        SetLen(pstCtx, 50u + 4u * static_cast<u32>(uLen));
    } else {
        PutU32(pstCtx, 50, 0);
        SetLen(pstCtx, 54);
    }
    (void)QTA_MemFree_F(pstCtx->u32MemHandle, pstList, __FILE__, __LINE__);
    return true;
}

}  // namespace

/* ---- 0x01 ---- */

void SetSignal(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_SIGNAL, pstReq);
    const u16 u16Type = static_cast<u16>(Arg(pstReq, 0));
    const u16 u16Equip = static_cast<u16>(Arg(pstReq, 1));
    const u32 u32Sig = Arg(pstReq, 2);
    const u32 u32DataType = Arg(pstReq, 3);
    const u32 u32ValueLen = (pstReq->u16Len > kSetHeadLen) ? pstReq->u16Len - kSetHeadLen : 0u;
    if (u32ValueLen == 0) {
        ATE_LOG(IVRA_LOG_ERR, "ATE >>> u16SigLen:%#x u32SigId:%#x u32SigType:%d", u32ValueLen, u32Sig,
                static_cast<int>(u32DataType));
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    const u8 *pu8Value = pstReq->au8Data + kSetHeadLen;
    const u16 u16Sig = static_cast<u16>(u32Sig);
    MsgHead *pstMsg = nullptr;
    if (u16Sig >= kSettingFirst && u16Sig <= kSettingLast) {
        pstMsg = NewMsg(pstCtx, IVRA_MSG_EQ_SET_SIG, static_cast<u16>(u32ValueLen + 8u));
        if (pstMsg == nullptr) {
            return;
        }
        u8 *p = IVRA_MsgPayload(pstMsg);
        PutLe16(&p, u16Equip);
        PutLe16(&p, 1);
        PutLe16(&p, u16Sig);
        PutLe16(&p, static_cast<u16>(u32ValueLen));
        memcpy(p, pu8Value, u32ValueLen);
    } else {
        /* relayed through the ATE equipment, which sets any signal; a short value is zero-extended */
        AteSetSigRecord stRecord{u16Type, u16Equip, u16Sig, static_cast<u16>(u32DataType), {0, 0, 0, 0}};
        memcpy(stRecord.au8Value, pu8Value, (u32ValueLen < 4u) ? u32ValueLen : 4u);
        ATE_LOG(IVRA_LOG_ERR, "ATE >>> u32EquipId:%#x u32SigId:%#x u32SigType:%d", static_cast<u32>(u16Equip), u32Sig,
                static_cast<int>(u32DataType));
        pstMsg = NewMsg(pstCtx, IVRA_MSG_EQ_SET_SIG, 12);
        if (pstMsg == nullptr) {
            return;
        }
        (void)AteStageSetSig(&stRecord);
        u8 *p = IVRA_MsgPayload(pstMsg);
        PutLe16(&p, kAteEquipId);
        PutLe16(&p, 1);
        PutLe16(&p, kAteRelaySig);
        PutLe16(&p, 4);
        memcpy(p, stRecord.au8Value, 4);
    }
    (void)Post(pstCtx, IVRA_MODULE_EQUIP_MANAGER, pstMsg);
}

/* Answers 0x202 and 0x141: {u16 result; ...; the first entry's result at byte 8}. */
void OnSetAnswer(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Result = in.U16();
    in.Skip(6);
    const u16 u16Entry = in.U16();
    SetStatus(pstCtx, (!in.Ok() || u16Result != 0 || u16Entry != 0) ? 1 : 0);
    SetLen(pstCtx, ATE_REPLY_HEAD_LEN);
    Send(pstCtx);
}

/* ---- 0x02 ---- */

void GetSignal(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    const u32 u32Equip = Arg(pstReq, 0);
    const u32 u32Sig = Arg(pstReq, 1);
    if (u32Equip == kSystemEquip && u32Sig == kSysTypeSig) {
        pstCtx->u32SysTypeIndex = Arg(pstReq, 2);
    }
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_SIGNAL, pstReq);
    PutU32(pstCtx, 10, u32Equip);
    PutU32(pstCtx, 14, u32Sig);
    pstCtx->u8SysTypeCase = 0;
    if (PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, nullptr, 0) != 0) {
        AteApp_ReplyFailure(pstCtx, 18);
    }
}

void OnEquipList(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    const u16 u16Equip = static_cast<u16>(GetU32(pstCtx, 10));
    const u16 u16Sig = static_cast<u16>(GetU32(pstCtx, 14));
    const u16 u16Type = FindEquipType(pstMsg, u16Equip);
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    if (u16Type == 0 || pCfg == nullptr || !FillSignalDescriptor(pstCtx, pCfg, u16Type, u16Sig)) {
        AteApp_ReplyFailure(pstCtx, 18);
        return;
    }
    pstCtx->u8SysTypeCase = (u16Type == kSystemType && u16Sig == kSysTypeSig) ? 1 : 0;
    u8 au8Query[6];
    u8 *p = au8Query;
    PutLe16(&p, u16Equip);
    PutLe16(&p, 1);
    PutLe16(&p, u16Sig);
    if (PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, au8Query, sizeof(au8Query)) != 0) {
        AteApp_ReplyFailure(pstCtx, 18);
    }
}

/* 0x201 answer of the equipment manager: {u16 result; u16 equipment id; u16 count; u16 signal id;
 * u16 value length; value}. */
void OnQueryAnswer(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Result = in.U16();
    in.Skip(6);
    const u16 u16Len = in.U16();
    const u8 *pu8Value = in.Take(u16Len);
    if (!in.Ok() || u16Result != 0) {
        AteApp_ReplyFailure(pstCtx, 18);
        return;
    }
    if (pstCtx->u8SysTypeCase == 0) {
        const u32 u32Room = ATE_FRAME_DATA_MAX - 46u;
        const u32 u32Copy = (u16Len > u32Room) ? u32Room : u16Len;
        memcpy(pstCtx->stPending.au8Data + 46, pu8Value, u32Copy);
        SetLen(pstCtx, 46u + u32Copy);
    }
    Send(pstCtx);
}

/* ---- 0x03 ---- */

void GetActiveAlarms(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    const u8 au8Ask[3] = {0, 0, 0};
    if (PostTo(pstCtx, IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, au8Ask, sizeof(au8Ask)) == 0) {
        AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_ACTIVE_ALARMS, pstReq);
    }
}

/* 0x302 answer: {u16 n; n x 20-byte entries}; one frame per page of 10. */
void OnActiveAlarms(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Count = in.U16();
    const u32 u32Have = in.Left() / kAlarmEntryLen;
    const u32 u32Total = (u16Count < u32Have) ? u16Count : u32Have;
    if (!in.Ok() || u32Total == 0) {
        PutU32(pstCtx, 10, 0);
        PutU32(pstCtx, 14, 0);
        SetLen(pstCtx, 18);
        Send(pstCtx);
        return;
    }
    const u32 u32Pages = AteApp_AlarmPages(u32Total);
    for (u32 u32Page = 1; u32Page <= u32Pages; ++u32Page) {
        const u32 u32First = (u32Page - 1u) * ATE_ALARMS_PER_PAGE;
        const u32 u32Left = u32Total - u32First;
        const u32 u32Entries = (u32Left < ATE_ALARMS_PER_PAGE) ? u32Left : ATE_ALARMS_PER_PAGE;
        PutU32(pstCtx, 10, u32Pages);
        PutU32(pstCtx, 14, u32Page);
        for (u32 i = 0; i < u32Entries; ++i) {
            const u8 *e = IVRA_MsgPayload(pstMsg) + 2u + (u32First + i) * kAlarmEntryLen;
            const u32 u32At = 18u + 12u * i;
            PutU32(pstCtx, u32At, static_cast<u16>(e[4] | (e[5] << 8)));
            PutU32(pstCtx, u32At + 4, static_cast<u16>(e[6] | (e[7] << 8)));
            PutU32(pstCtx, u32At + 8, LevelOf(static_cast<u16>(e[16] | (e[17] << 8))));
        }
        SetLen(pstCtx, 18u + 12u * u32Entries);
        Send(pstCtx);
    }
}

/* ---- 0x04 ---- */

void QueryAlarms(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    const u32 u32Key = Arg(pstReq, 0);
    u16 u16Ret = 0;
    if (u32Key == 0) {
        const u8 u8Kind = 1;
        u16Ret = PostTo(pstCtx, IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, &u8Kind, 1);
    } else {
        u8 au8Ask[11];
        u8 *p = au8Ask;
        IVRA_PutU32LE(0, &p);
        IVRA_PutU32LE(u32Key, &p);
        PutLe16(&p, 1);
        *p = 2;
        u16Ret = PostTo(pstCtx, IVRA_MODULE_ALARM, IVRA_MSG_ALM_QUERY, au8Ask, sizeof(au8Ask));
    }
    if (u16Ret == 0) {
        AteApp_BuildReplyHead(pstCtx, ATE_CMD_QUERY_ALARMS, pstReq);
    }
}

void OnAlarmQuery(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    if (pstMsg->u16MsgType == IVRA_MSG_ALM_GET_COUNTS) {
        /* {u8 kind echoed; 4 x u16 counts} */
        PutU32(pstCtx, 10, 0);
        const u8 u8Kind = in.U8();
        u16 u16Sum = 0;
        for (int i = 0; i < 4; ++i) {
            u16Sum = static_cast<u16>(u16Sum + in.U16());
        }
        if (!in.Ok() || u8Kind == 0) {
            AteApp_ReplyFailure(pstCtx, 14);
            return;
        }
        PutU32(pstCtx, 14, u16Sum);
        SetLen(pstCtx, 18);
        Send(pstCtx);
        return;
    }
    /* 0x303: {u8; u16 n; u32; n x 24-byte records} */
    in.Skip(1);
    const u16 u16Count = in.U16();
    in.Skip(4);
    const u8 *r = in.Take(kHistoryRecordLen);
    if (!in.Ok() || u16Count == 0 || r == nullptr) {
        AteApp_ReplyFailure(pstCtx, 14);
        return;
    }
    PutU32(pstCtx, 14, static_cast<u16>(r[4] | (r[5] << 8)));
    PutU32(pstCtx, 18, static_cast<u16>(r[6] | (r[7] << 8)));
    PutU32(pstCtx, 22, LevelOf(static_cast<u16>(r[20] | (r[21] << 8))));
    PutU32(pstCtx, 26, static_cast<u32>(r[8]) | (static_cast<u32>(r[9]) << 8) | (static_cast<u32>(r[10]) << 16) |
                           (static_cast<u32>(r[11]) << 24));
    PutU32(pstCtx, 30, static_cast<u32>(r[12]) | (static_cast<u32>(r[13]) << 8) | (static_cast<u32>(r[14]) << 16) |
                           (static_cast<u32>(r[15]) << 24));
    SetLen(pstCtx, 34);
    Send(pstCtx);
}

/* ---- 0x05, 0x06, 0x10, 0x20 ---- */

void SetAlarmParam(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u8 au8Set[14];
    u8 *p = au8Set;
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    PutLe16(&p, 1);
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    for (u32 i = 2; i < 6; ++i) {
        PutLe16(&p, static_cast<u16>(Arg(pstReq, i)));
    }
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_PARAM, au8Set, sizeof(au8Set));
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_ALARM_PARAM, pstReq);
}

void GetAlarmParam(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u8 au8Ask[6];
    u8 *p = au8Ask;
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    PutLe16(&p, 1);
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_PARAM, au8Ask, sizeof(au8Ask));
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_ALARM_PARAM, pstReq);
}

/* 0x143 answer: {type id; n; alarm id; p1..p4}. */
void OnAlarmParam(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    PutU32(pstCtx, 10, in.U16());
    in.Skip(2);
    for (u32 i = 0; i < 5; ++i) {
        PutU32(pstCtx, 14u + 4u * i, in.U16());
    }
    if (!in.Ok()) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    SetLen(pstCtx, 34);
    Send(pstCtx);
}

void SetAlarmEnable(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u8 au8Set[7];
    u8 *p = au8Set;
    PutLe16(&p, 1);
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    *p = (Arg(pstReq, 2) != 0) ? 1 : 0;
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_ENABLE, au8Set, sizeof(au8Set));
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_ALARM_ENABLE, pstReq);
}

/* 0x142 answer: the first entry's result at payload byte 6. */
void OnSetAlarmEnable(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    in.Skip(6);
    const u16 u16Result = in.U16();
    SetStatus(pstCtx, (!in.Ok() || u16Result != 0) ? 1 : 0);
    SetLen(pstCtx, ATE_REPLY_HEAD_LEN);
    Send(pstCtx);
}

void GetAlarmEnable(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u8 au8Ask[6];
    u8 *p = au8Ask;
    PutLe16(&p, 1);
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_ENABLE, au8Ask, sizeof(au8Ask));
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_ALARM_ENABLE, pstReq);
}

/* 0x144 answer: {n; equipment id; alarm id; u8 enable}. */
void OnAlarmEnable(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    in.Skip(2);
    PutU32(pstCtx, 10, in.U16());
    PutU32(pstCtx, 14, in.U16());
    PutU32(pstCtx, 18, in.U8());
    if (!in.Ok()) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    SetLen(pstCtx, 22);
    Send(pstCtx);
}

/* ---- 0x07, 0x08 ---- */

void GetTypeList(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_LIST, nullptr, 0);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_TYPE_LIST, pstReq);
}

/* 0x101 answer: {n; n x (type id, 0)}. */
void OnTypeList(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Count = in.U16();
    if (!in.Ok() || static_cast<u32>(u16Count) * 4u > in.Left() || 14u + 4u * u16Count > ATE_FRAME_DATA_MAX) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    PutU32(pstCtx, 10, u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        PutU32(pstCtx, 14u + 4u * i, in.U16());
        in.Skip(2);
    }
    SetLen(pstCtx, 14u + 4u * u16Count);
    Send(pstCtx);
}

void GetTypeEquips(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u8 au8Ask[2];
    u8 *p = au8Ask;
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_EQUIPS, au8Ask, sizeof(au8Ask));
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_TYPE_EQUIPS, pstReq);
}

/* 0x103 answer: {type id; count; ids}. */
void OnTypeEquips(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Type = in.U16();
    const u16 u16Count = in.U16();
    if (!in.Ok() || static_cast<u32>(u16Count) * 2u > in.Left() || 18u + 4u * u16Count > ATE_FRAME_DATA_MAX) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    PutU32(pstCtx, 10, u16Type);
    PutU32(pstCtx, 14, u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        PutU32(pstCtx, 18u + 4u * i, in.U16());
    }
    SetLen(pstCtx, 18u + 4u * u16Count);
    Send(pstCtx);
}

/* ---- 0x0E, 0x1A ---- */

void Clear(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    const u32 u32Selector = Arg(pstReq, 0);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_CLEAR, pstReq);
    PutU32(pstCtx, 10, u32Selector);
    u16 u16Ret = 1;
    if (u32Selector == 0) {
        const u8 u8History = 1;
        u16Ret = PostTo(pstCtx, IVRA_MODULE_ALARM, IVRA_MSG_ALM_DELETE_HISTORY, &u8History, 1);
    } else if (u32Selector == 1) {
        u16Ret = PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT, nullptr, 0);
    }
    if (u16Ret != 0) {
        AteApp_ReplyFailure(pstCtx, 14);
    }
}

void OnDeleteHistory(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Result = in.U16();
    SetStatus(pstCtx, (!in.Ok() || u16Result != 0) ? 1 : 0);
    SetLen(pstCtx, 14);
    Send(pstCtx);
}

void RestoreDefaults(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    (void)PostTo(pstCtx, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT, nullptr, 0);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_RESTORE_DEFAULTS, pstReq);
}

/* 0x105 answer {u16 result}: the reply first, then on success the restore and restart. */
void OnRestore(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    u16 u16Result = in.U16();
    if (!in.Ok()) {
        u16Result = 1;
    }
    SetStatus(pstCtx, (u16Result != 0) ? 1 : 0);
    PutU32(pstCtx, 10, u16Result);
    SetLen(pstCtx, 14);
    Send(pstCtx);
    if (u16Result == 0 && pstCtx->pfnRestore != nullptr) {
        (void)pstCtx->pfnRestore(IVRA_MODULE_ATE, ATE_RESTORE_USER);
    }
}

}  // namespace atecmd
