/*
 * The factory-test commands of the unit's own hardware and services: the
 * LCD (debug key mode, injected keys, display image), the board drivers'
 * input simulation, the EEPROM, the clock, the battery-test log, the
 * performance records and the communication ports.
 */
#include <cstring>

#include "ate_app_internal.h"
#include "drv_ate.h"
#include "drv_eeprom.h"
#include "drv_ids.h"
#include "drv_lcd.h"
#include "ivra_public.h"
#include "qta.h"

namespace atecmd {

namespace {

constexpr u32 kKeyHold = 1;
constexpr u32 kBattPathField = 39;   /* the path and its terminating zero */
constexpr u32 kBattAskLen = 1u + kBattPathField + 4u + 2u;

/* Tester keys 1-4 → LCD key codes. */
struct KeyRow {
    u32 u32TesterKey;
    u8 u8LcdKey;
};
const KeyRow kKeys[] = {
    {1, 4},   /* enter */
    {2, 8},   /* escape */
    {3, 1},   /* up */
    {4, 2},   /* down */
};

void PutLe16(u8 **pp, u16 v) { IVRA_PutU16LE(v, pp); }

u32 Le32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

/* Posts a message with a filled payload; 0, 1 when none could be had, else the post's result. */
u16 PostPayload(AteAppLayer *pstCtx, u16 u16Dst, MsgHead *pstMsg, const u8 *pu8Payload, u16 u16Len)
{
    if (pstMsg == nullptr) {
        pstCtx->u8Waiting = 0;
        return 1;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    return Post(pstCtx, u16Dst, pstMsg);
}

/* 0x901 {u8 on} to the LCD task; it neither waits for nor reports an answer. */
void SendKeyMode(AteAppLayer *pstCtx, u8 u8On)
{
    MsgHead *pstMsg = NewMsg(pstCtx, IVRA_MSG_DEBUG_KEY_MODE, 1);
    if (pstMsg == nullptr) {
        return;
    }
    IVRA_MsgPayload(pstMsg)[0] = u8On;
    ATE_LOG(IVRA_LOG_INF, "ATE >>> IVRA_MSG_DEBUG_KEY_MODE");
    if (IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* 0x154 for a part of the battery-test log; 0, or non-zero (logged) when it could not be asked. */
u16 ReadBattTestFile(AteAppLayer *pstCtx, u32 u32Offset, u16 u16Length)
{
    MsgHead *pstMsg = NewMsg(pstCtx, IVRA_MSG_EQ_PLUGIN_READ_FILE, kBattAskLen);
    if (pstMsg == nullptr) {
        pstCtx->u8Waiting = 0;
        ATE_LOG(IVRA_LOG_ERR, "BATT_TEST malloc Type of IVRA_MSG_EQ_PLUGIN_READ_FILE fail!");
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    *p++ = static_cast<u8>(kBattPathField);
    memcpy(p, ATE_BATT_LOG_PATH, sizeof(ATE_BATT_LOG_PATH));
    p += kBattPathField;
    IVRA_PutU32LE(u32Offset, &p);
    PutLe16(&p, u16Length);
    const u16 u16Ret = Post(pstCtx, IVRA_MODULE_EQUIP_MANAGER, pstMsg);
    if (u16Ret != 0) {
        ATE_LOG(IVRA_LOG_ERR, "BATT_TEST send Msg Type of IVRA_MSG_EQ_PLUGIN_READ_FILE Fail!");
    }
    return u16Ret;
}

}  // namespace

/* ---- LCD ---- */

void KeyMode(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    SendKeyMode(pstCtx, (Arg(pstReq, 0) != 0) ? 1 : 0);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_KEY_MODE, pstReq);
    Send(pstCtx);
}

void PressKey(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    SendKeyMode(pstCtx, 1);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_PRESS_KEY, pstReq);
    const u32 u32Key = Arg(pstReq, 0);
    const KeyRow *pstKey = nullptr;
    for (const KeyRow &row : kKeys) {
        if (row.u32TesterKey == u32Key) {
            pstKey = &row;
        }
    }
    if (pstKey == nullptr) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    MsgHead *pstMsg = NewMsg(pstCtx, IVRA_MSG_DEBUG_KEY, 5);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    *p++ = pstKey->u8LcdKey;
    IVRA_PutU32LE(kKeyHold, &p);
    if (IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return;
    }
    Send(pstCtx);
}

void GetLcdImage(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_LCD_IMAGE, pstReq);
    if (DRV_LcdRead(LCD0_ID, pstCtx->stPending.au8Data + ATE_REPLY_HEAD_LEN, ATE_LCD_IMAGE_LEN) == -1) {
        memset(pstCtx->stPending.au8Data + ATE_REPLY_HEAD_LEN, 0, ATE_LCD_IMAGE_LEN);
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    SetLen(pstCtx, ATE_REPLY_HEAD_LEN + ATE_LCD_IMAGE_LEN);
    Send(pstCtx);
}

/* ---- board drivers' input simulation ---- */

void SetSimMode(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u32 u32On = Arg(pstReq, 0);
    const i32 i32Ret = DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32On);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_SIM_MODE, pstReq);
    SetStatus(pstCtx, (i32Ret != 0) ? 1 : 0);
    PutU32(pstCtx, 10, Arg(pstReq, 0));
    SetLen(pstCtx, 14);
    Send(pstCtx);
}

void GetSimMode(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    u32 u32Flag = 0;
    const i32 i32Ret = DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_STATE, &u32Flag);
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_SIM_MODE, pstReq);
    SetStatus(pstCtx, static_cast<u8>(i32Ret));
    PutU32(pstCtx, 10, u32Flag);
    SetLen(pstCtx, 14);
    Send(pstCtx);
}

/* ---- EEPROM ---- */

void ReadEeprom(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_READ_EEPROM, pstReq);
    const u16 u16Dev = static_cast<u16>(Arg(pstReq, 0));
    const u32 u32Offset = Arg(pstReq, 1);
    const u32 u32Length = Arg(pstReq, 2);
    if (u32Length > ATE_EEPROM_READ_MAX) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    u8 au8Buf[ATE_EEPROM_READ_MAX] = {0};
    const i32 i32Got = (u32Length == 0) ? 0 : DRV_EepromRead(u16Dev, u32Offset, au8Buf, u32Length);
    if (i32Got < 0 || static_cast<u32>(i32Got) > u32Length) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    const u32 u32Count = static_cast<u32>(i32Got);
    PutU32(pstCtx, 10, u32Count);
    memcpy(pstCtx->stPending.au8Data + 14, au8Buf, u32Count);
    SetLen(pstCtx, 14u + u32Count);
    Send(pstCtx);
}

/* ---- clock ---- */

void SetTime(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_TIME, pstReq);
    SysTime stTime{};
    stTime.u16Year = static_cast<u16>(Arg(pstReq, 0));
    stTime.u8Month = static_cast<u8>(Arg(pstReq, 1));
    stTime.u8Day = static_cast<u8>(Arg(pstReq, 2));
    stTime.u8Hour = static_cast<u8>(Arg(pstReq, 3));
    stTime.u8Minute = static_cast<u8>(Arg(pstReq, 4));
    stTime.u8Second = static_cast<u8>(Arg(pstReq, 5));
    u32 u32High = 0;
    u32 u32Seconds = 0;
    /* a date the conversion refuses is refused, not set as the start of 1970 */
    if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    u8 au8Set[5];
    u8 *p = au8Set;
    *p++ = 0;   /* local time */
    IVRA_PutU32LE(u32Seconds, &p);
    if (PostPayload(pstCtx, IVRA_MODULE_TIME, NewMsg(pstCtx, IVRA_MSG_TIME_SET, sizeof(au8Set)), au8Set,
                    sizeof(au8Set)) != 0) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
    }
}

void OnSetTime(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Result = in.U16();
    SetStatus(pstCtx, (!in.Ok() || u16Result != 0) ? 1 : 0);
    SetLen(pstCtx, ATE_REPLY_HEAD_LEN);
    Send(pstCtx);
}

void GetTime(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_TIME, pstReq);
    SysTime stTime{};
    if (IVRA_GetLocalTime(&stTime) != 0) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    const u32 au32Fields[6] = {stTime.u16Year, stTime.u8Month, stTime.u8Day, stTime.u8Hour, stTime.u8Minute,
                               stTime.u8Second};
    for (u32 i = 0; i < 6; ++i) {
        PutU32(pstCtx, 10u + 4u * i, au32Fields[i]);
    }
    SetLen(pstCtx, 34);
    Send(pstCtx);
}

/* ---- battery-test log ---- */

void GetBattTestRecord(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_QUERY_ALARMS, pstReq);   /* echoes the number into bytes 10-13 */
    pstCtx->u32BattRecordNo = Arg(pstReq, 0);
    if (ReadBattTestFile(pstCtx, 0, ATE_BATT_HEAD_LEN) != 0) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
    }
}

/* 0x154 answer: {u16 result; u8 n; n path bytes; u32 offset; u16 length; data}. */
void OnBattFile(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Result = in.U16();
    const u8 u8PathLen = in.U8();
    in.Skip(u8PathLen);
    in.Skip(4);
    const u16 u16Length = in.U16();
    const u8 *pu8Data = in.Take(u16Length);
    if (!in.Ok() || u16Result != 0 || (u16Length != ATE_BATT_HEAD_LEN && u16Length != ATE_BATT_RECORD_LEN)) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    const u32 u32Wanted = pstCtx->u32BattRecordNo;
    if (u16Length == ATE_BATT_HEAD_LEN) {
        pstCtx->u32BattRecordCount = Le32(pu8Data + 4);
        if (pstCtx->u32BattRecordCount == 0 || u32Wanted > pstCtx->u32BattRecordCount) {
            AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
            return;
        }
        if (u32Wanted == 0) {
            PutU32(pstCtx, 10, 0);
            PutU32(pstCtx, 14, pstCtx->u32BattRecordCount);
            SetLen(pstCtx, 18);
            Send(pstCtx);
            return;
        }
        u32 u32Slot = 0;
        while (u32Slot < ATE_BATT_SLOTS && pu8Data[8u + u32Slot] != u32Wanted) {
            ++u32Slot;
        }
        /* no slot of that number: the place after the last, which the file service answers as short */
        if (ReadBattTestFile(pstCtx, ATE_BATT_HEAD_LEN + ATE_BATT_RECORD_LEN * u32Slot, ATE_BATT_RECORD_LEN) != 0) {
            AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        }
        return;
    }
    PutU32(pstCtx, 10, u32Wanted);
    for (u32 i = 0; i < 4; ++i) {
        PutU32(pstCtx, 14u + 4u * i, pu8Data[1u + i]);
    }
    PutU32(pstCtx, 30, Le32(pu8Data + 8));
    PutU32(pstCtx, 34, Le32(pu8Data + 12));
    for (u32 i = 0; i < 6; ++i) {
        PutU32(pstCtx, 38u + 4u * i, Le32(pu8Data + 16u + 4u * i));
    }
    SetLen(pstCtx, 62);
    Send(pstCtx);
}

/* ---- ports ---- */

void GetPorts(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_PORTS, pstReq);
    MsgHead *pstMsg = NewMsgWithSeq(pstCtx, IVRA_MSG_PORT_GET_INFO, 4, ATE_CMD_GET_PORTS);
    if (pstMsg == nullptr) {
        pstCtx->u8Waiting = 0;
        return;
    }
    if (Post(pstCtx, IVRA_MODULE_PORT_MANAGER, pstMsg) != 0) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
    }
}

/* 0x617 answer: {u16 echo; u16 result; u16 n; n x (u16 device; u16 mode; u8 flags; u16 protocol)}. */
void OnPorts(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    (void)in.U16();
    const u16 u16Result = in.U16();
    const u16 u16Count = in.U16();
    if (!in.Ok() || u16Count > ATE_MAX_PORTS || static_cast<u32>(u16Count) * 7u > in.Left()) {
        PutU32(pstCtx, 10, u16Count);
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    SetStatus(pstCtx, (u16Result != 0) ? 1 : 0);
    PutU32(pstCtx, 10, u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16Dev = in.U16();
        const u16 u16Mode = in.U16();
        in.Skip(1);
        const u16 u16Protocol = in.U16();
        const u32 u32At = 14u + 16u * i;
        PutU32(pstCtx, u32At, u16Dev);
        PutU32(pstCtx, u32At + 4, u16Mode);
        PutU32(pstCtx, u32At + 8, u16Protocol);
        PutU32(pstCtx, u32At + 12, AteApp_PortCode(pstCtx->pstPortCodes, u16Dev, u16Protocol));
    }
    SetLen(pstCtx, 14u + 16u * u16Count);
    Send(pstCtx);
}

void SetPortMode(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_PORT_MODE, pstReq);
    u8 au8Set[4];
    u8 *p = au8Set;
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    (void)PostPayload(pstCtx, IVRA_MODULE_PORT_MANAGER, NewMsg(pstCtx, IVRA_MSG_PORT_SET_COM_MODE, sizeof(au8Set)),
                      au8Set, sizeof(au8Set));
}

void SetPortProtocol(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_PORT_PROTOCOL, pstReq);
    u8 au8Set[6];
    u8 *p = au8Set;
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 0)));
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    PutLe16(&p, 1);
    (void)PostPayload(pstCtx, IVRA_MODULE_PORT_MANAGER, NewMsg(pstCtx, IVRA_MSG_PORT_SET_PROTOCOL, sizeof(au8Set)),
                      au8Set, sizeof(au8Set));
}

/* 0x618 and 0x619 answers: {u16 result; u16 port device id}. */
void OnPortSet(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Result = in.U16();
    const u16 u16Dev = in.U16();
    SetStatus(pstCtx, (!in.Ok() || u16Result != 0) ? 1 : 0);
    PutU32(pstCtx, 10, u16Dev);
    SetLen(pstCtx, 14);
    Send(pstCtx);
}

void GetPortLink(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_PORT_LINK, pstReq);
    u8 au8Ask[2];
    u8 *p = au8Ask;
    PutLe16(&p, IVRA_MODULE_ATE);
    (void)PostPayload(pstCtx, static_cast<u16>(Arg(pstReq, 0)),
                      NewMsgWithSeq(pstCtx, IVRA_MSG_PORT_GET_INFO, sizeof(au8Ask), ATE_CMD_GET_PORT_LINK), au8Ask,
                      sizeof(au8Ask));
}

/* 0x617 answer of a port task: {u16 echo; u16; u16 speed code; u16 address}. */
void OnPortLink(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    in.Skip(4);
    const u16 u16Speed = in.U16();
    const u16 u16Address = in.U16();
    if (!in.Ok()) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    PutU32(pstCtx, 10, u16Speed);
    PutU32(pstCtx, 14, u16Address);
    SetLen(pstCtx, 18);
    Send(pstCtx);
}

void SetPortLink(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_SET_PORT_LINK, pstReq);
    u8 au8Set[6];
    u8 *p = au8Set;
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 3)));
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 1)));
    PutLe16(&p, static_cast<u16>(Arg(pstReq, 2)));
    (void)PostPayload(pstCtx, static_cast<u16>(Arg(pstReq, 0)),
                      NewMsg(pstCtx, IVRA_MSG_PORT_SET_LINK, sizeof(au8Set)), au8Set, sizeof(au8Set));
}

/* 0x61A answer: {u16 echo; u16 result}. */
void OnPortSetLink(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    (void)in.U16();
    const u16 u16Result = in.U16();
    SetStatus(pstCtx, (!in.Ok() || u16Result != 0) ? 1 : 0);
    SetLen(pstCtx, ATE_REPLY_HEAD_LEN);
    Send(pstCtx);
}

/* ---- performance records ---- */

void CountPerfRecords(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_COUNT_PERF_RECORDS, pstReq);
    /* arguments: u32 s1, u32 s2, u8 s3, u32 from, u32 to */
    u8 au8Ask[13];
    u8 *p = au8Ask;
    PutLe16(&p, static_cast<u16>(AteFrame_GetU32(pstReq, 9)));
    PutLe16(&p, static_cast<u16>(AteFrame_GetU32(pstReq, 13)));
    *p++ = AteFrame_GetU8(pstReq, 17);
    IVRA_PutU32LE(AteFrame_GetU32(pstReq, 18), &p);
    IVRA_PutU32LE(AteFrame_GetU32(pstReq, 22), &p);
    (void)PostPayload(pstCtx, IVRA_MODULE_PERFORMANCE, NewMsg(pstCtx, IVRA_MSG_PERF_QUERY_RANGE, sizeof(au8Ask)),
                      au8Ask, sizeof(au8Ask));
}

/* 0x402 answer: {u16 s1; u16 s2; u8 s3; u32 count}. */
void OnPerfCount(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16S1 = in.U16();
    const u16 u16S2 = in.U16();
    const u8 u8S3 = in.U8();
    const u32 u32Count = in.U32();
    if (!in.Ok()) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    PutU32(pstCtx, 10, u16S1);
    PutU32(pstCtx, 14, u16S2);
    pstCtx->stPending.au8Data[18] = u8S3;
    PutU32(pstCtx, 19, u32Count);
    SetLen(pstCtx, 23);
    Send(pstCtx);
}

void GetPerfRecords(AteAppLayer *pstCtx, const AteFrame *pstReq)
{
    AteApp_BuildReplyHead(pstCtx, ATE_CMD_GET_PERF_RECORDS, pstReq);
    /* arguments: u32 s1, u32 s2, u8 s3, u32 q1, u32 q2, u32 q3, u16 q4 */
    u8 au8Ask[19];
    u8 *p = au8Ask;
    PutLe16(&p, static_cast<u16>(AteFrame_GetU32(pstReq, 9)));
    PutLe16(&p, static_cast<u16>(AteFrame_GetU32(pstReq, 13)));
    *p++ = AteFrame_GetU8(pstReq, 17);
    IVRA_PutU32LE(AteFrame_GetU32(pstReq, 18), &p);
    IVRA_PutU32LE(AteFrame_GetU32(pstReq, 22), &p);
    IVRA_PutU32LE(AteFrame_GetU32(pstReq, 26), &p);
    PutLe16(&p, AteFrame_GetU16(pstReq, 30));
    (void)PostPayload(pstCtx, IVRA_MODULE_PERFORMANCE, NewMsg(pstCtx, IVRA_MSG_PERF_GET_RECORDS, sizeof(au8Ask)),
                      au8Ask, sizeof(au8Ask));
}

/* 0x40A answer: {u8; u16 s1; u16 s2; u8 s3; u16 n; u32 t; records {u32 time; u16 length; value}}. */
void OnPerfRecords(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    in.Skip(1);
    const u16 u16S1 = in.U16();
    const u16 u16S2 = in.U16();
    const u8 u8S3 = in.U8();
    const u16 u16Count = in.U16();
    const u32 u32T = in.U32();
    if (!in.Ok()) {
        AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
        return;
    }
    PutU32(pstCtx, 10, u16S1);
    PutU32(pstCtx, 14, u16S2);
    pstCtx->stPending.au8Data[18] = u8S3;
    AteFrame_PutU16(&pstCtx->stPending, 19, u16Count);
    u32 u32Len = 21;
    if (u16Count > 0) {
        PutU32(pstCtx, 21, u32T);
        u32Len = 25;
        for (u16 i = 0; i < u16Count && in.Has(6); ++i) {
            const u32 u32Time = in.U32();
            const u16 u16ValueLen = in.U16();
            const u8 *pu8Value = in.Take(u16ValueLen);
            if (pu8Value == nullptr || u32Len + 6u + u16ValueLen > ATE_FRAME_DATA_MAX) {
                break;   /* a record running past the answer (or the reply) ends the list */
            }
            PutU32(pstCtx, u32Len, u32Time);
            AteFrame_PutU16(&pstCtx->stPending, u32Len + 4, u16ValueLen);
            u8 *pu8Out = pstCtx->stPending.au8Data + u32Len + 6;
            for (u16 b = 0; b < u16ValueLen; ++b) {
                pu8Out[b] = pu8Value[u16ValueLen - 1u - b];
            }
            u32Len += 6u + u16ValueLen;
        }
    }
    SetLen(pstCtx, u32Len);
    Send(pstCtx);
}

}  // namespace atecmd
