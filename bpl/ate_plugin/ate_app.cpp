/*
 * The factory-test frame protocol: frame reception, the command and answer
 * tables, reply heads and the equipment-change notification.
 */
#include "ate_app.h"

#include <cstring>

#include "ate_app_internal.h"
#include "ivra_system.h"
#include "qta.h"

namespace {

typedef void (*AteCommandFn)(AteAppLayer *pstCtx, const AteFrame *pstReq);
typedef void (*AteAnswerFn)(AteAppLayer *pstCtx, const MsgHead *pstMsg);

struct AteCommandRow {
    u32 u32Code;
    AteCommandFn pfnHandler;
};

struct AteAnswerRow {
    u32 u32Code;
    AteAnswerFn pfnHandler;
};

void NoAnswer(AteAppLayer *, const MsgHead *) {}

const AteCommandRow kCommands[] = {
    {ATE_CMD_COUNT_PERF_RECORDS,   atecmd::CountPerfRecords},
    {ATE_CMD_GET_PERF_RECORDS,     atecmd::GetPerfRecords},
    {ATE_CMD_SET_SIGNAL,           atecmd::SetSignal},
    {ATE_CMD_GET_SIGNAL,           atecmd::GetSignal},
    {ATE_CMD_GET_ACTIVE_ALARMS,    atecmd::GetActiveAlarms},
    {ATE_CMD_QUERY_ALARMS,         atecmd::QueryAlarms},
    {ATE_CMD_SET_ALARM_PARAM,      atecmd::SetAlarmParam},
    {ATE_CMD_GET_ALARM_PARAM,      atecmd::GetAlarmParam},
    {ATE_CMD_GET_TYPE_LIST,        atecmd::GetTypeList},
    {ATE_CMD_GET_TYPE_EQUIPS,      atecmd::GetTypeEquips},
    {ATE_CMD_CLEAR,                atecmd::Clear},
    {ATE_CMD_SET_ALARM_ENABLE,     atecmd::SetAlarmEnable},
    {ATE_CMD_GET_ALARM_ENABLE,     atecmd::GetAlarmEnable},
    {ATE_CMD_GET_LCD_IMAGE,        atecmd::GetLcdImage},
    {ATE_CMD_PRESS_KEY,            atecmd::PressKey},
    {ATE_CMD_KEY_MODE,             atecmd::KeyMode},
    {ATE_CMD_SET_SIM_MODE,         atecmd::SetSimMode},
    {ATE_CMD_GET_SIM_MODE,         atecmd::GetSimMode},
    {ATE_CMD_GET_BATT_TEST_RECORD, atecmd::GetBattTestRecord},
    {ATE_CMD_SET_TIME,             atecmd::SetTime},
    {ATE_CMD_GET_TIME,             atecmd::GetTime},
    {ATE_CMD_GET_PORTS,            atecmd::GetPorts},
    {ATE_CMD_SET_PORT_MODE,        atecmd::SetPortMode},
    {ATE_CMD_SET_PORT_PROTOCOL,    atecmd::SetPortProtocol},
    {ATE_CMD_GET_PORT_LINK,        atecmd::GetPortLink},
    {ATE_CMD_SET_PORT_LINK,        atecmd::SetPortLink},
    {ATE_CMD_RESTORE_DEFAULTS,     atecmd::RestoreDefaults},
    {ATE_CMD_READ_EEPROM,          atecmd::ReadEeprom},
};
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == 28, "the command table has 28 rows");

void OnEquipChange(AteAppLayer *pstCtx, const MsgHead *pstMsg);

const AteAnswerRow kAnswers[] = {
    {0x60,                  atecmd::OnPerfCount},
    {0x61,                  atecmd::OnPerfRecords},
    {0x01,                  atecmd::OnSetAnswer},
    {0x02,                  atecmd::OnQueryAnswer},
    {0x03,                  atecmd::OnActiveAlarms},
    {0x04,                  atecmd::OnAlarmQuery},
    {0x07,                  atecmd::OnTypeList},
    {0x08,                  atecmd::OnTypeEquips},
    {ATE_ANS_EQUIP_LIST,    atecmd::OnEquipList},
    {0x0E,                  atecmd::OnDeleteHistory},
    {ATE_ANS_EQUIP_CHANGE,  OnEquipChange},
    {0x05,                  atecmd::OnSetAnswer},
    {0x06,                  atecmd::OnAlarmParam},
    {0x10,                  atecmd::OnSetAlarmEnable},
    {0x20,                  atecmd::OnAlarmEnable},
    {0x19,                  atecmd::OnBattFile},
    {0x11,                  NoAnswer},
    {0x25,                  atecmd::OnSetTime},
    {0x50,                  atecmd::OnPorts},
    {0x51,                  atecmd::OnPortSet},
    {0x52,                  atecmd::OnPortSet},
    {0x53,                  atecmd::OnPortLink},
    {0x54,                  atecmd::OnPortSetLink},
    {0x1A,                  atecmd::OnRestore},
};
static_assert(sizeof(kAnswers) / sizeof(kAnswers[0]) == 24, "the answer table has 24 rows");

/* Message type → answer code (0x617 by its sequence). */
struct AnswerTypeRow {
    u16 u16MsgType;
    u32 u32Code;
};
const AnswerTypeRow kAnswerTypes[] = {
    {IVRA_MSG_PERF_QUERY_RANGE,         0x60},
    {IVRA_MSG_PERF_GET_RECORDS,         0x61},
    {IVRA_MSG_EQ_SET_SIG,               0x01},
    {IVRA_MSG_EQ_QUERY_SIG,             0x02},
    {IVRA_MSG_ALM_GET_ACTIVE,           0x03},
    {IVRA_MSG_ALM_GET_COUNTS,           0x04},
    {IVRA_MSG_ALM_QUERY,                0x04},
    {IVRA_MSG_EQ_GET_TYPE_LIST,         0x07},
    {IVRA_MSG_EQ_GET_TYPE_EQUIPS,       0x08},
    {IVRA_MSG_EQ_GET_EQUIP_LIST,        ATE_ANS_EQUIP_LIST},
    {IVRA_MSG_ALM_DELETE_HISTORY,       0x0E},
    {IVRA_MSG_EQ_EQUIP_CHANGE,          ATE_ANS_EQUIP_CHANGE},
    {IVRA_MSG_EQ_SET_ALARM_PARAM,       0x05},
    {IVRA_MSG_EQ_GET_ALARM_PARAM,       0x06},
    {IVRA_MSG_EQ_SET_ALARM_ENABLE,      0x10},
    {IVRA_MSG_EQ_GET_ALARM_ENABLE,      0x20},
    {IVRA_MSG_EQ_PLUGIN_READ_FILE,      0x19},
    {IVRA_MSG_TIME_SET,                 0x25},
    {IVRA_MSG_PORT_SET_COM_MODE,        0x51},
    {IVRA_MSG_PORT_SET_PROTOCOL,        0x52},
    {IVRA_MSG_PORT_SET_LINK,            0x54},
    {IVRA_MSG_EQ_RESTORE_DEFAULT,       0x1A},
};

/* Unit texts; the code is the row. */
const char *const kUnits[] = {
    "NA", "V", "A", "degC", "%", "h", "Ah", "C10", "m", "mm2", "mV/degC", "Min", "kW", "s", "Day", "RPM",
    "kWh", "bps", "H", "W", "Hz", "mV", "Month", "pcs", "HH:MM:SS", "MM-DD HH:MM", "YYYY-MM-DD", "V/cell",
    "%MaxSPD", "kVA", "min",
};
static_assert(sizeof(kUnits) / sizeof(kUnits[0]) == 31, "the unit table has 31 rows");

void *TakeBuffer(const AteAppLayer *pstCtx, u32 u32Size)
{
    void *p = QTA_MemAlloc_F(pstCtx->u32MemHandle, 0, u32Size, __FILE__, __LINE__);
    if (p != nullptr) {
        memset(p, 0, u32Size);
    }
    return p;
}

void GiveBuffer(const AteAppLayer *pstCtx, void *p) { (void)QTA_MemFree_F(pstCtx->u32MemHandle, p, __FILE__, __LINE__); }

/* 0x108 {u16 added; u16 type id; u16 equipment id}: an unsolicited frame to the tester connected. */
void OnEquipChange(AteAppLayer *pstCtx, const MsgHead *pstMsg)
{
    CPayloadReader in(pstMsg);
    const u16 u16Added = in.U16();
    const u16 u16Type = in.U16();
    const u16 u16Equip = in.U16();
    if (!in.Ok()) {
        return;
    }
    AteFrame *pstFrame = static_cast<AteFrame *>(TakeBuffer(pstCtx, sizeof(AteFrame)));
    if (pstFrame == nullptr) {
        return;
    }
    const u8 au8Head[6] = {ATE_UNIT_CODE, ATE_CMD_BYTE, 0xFF, 0xFF, 0x00, ATE_TAG_BYTE};
    memcpy(pstFrame->au8Data, au8Head, sizeof(au8Head));
    pstFrame->u16Len = ATE_EQUIP_CHANGE_LEN;
    AteFrame_PutU32(pstFrame, 6, ATE_ANS_EQUIP_CHANGE);
    AteFrame_PutU32(pstFrame, 10, u16Added);
    AteFrame_PutU32(pstFrame, 14, u16Type);
    AteFrame_PutU32(pstFrame, 18, u16Equip);
    (void)AteApp_SendReply(pstCtx, pstFrame, ATE_NET_ANY_CONN);
    GiveBuffer(pstCtx, pstFrame);
}

}  // namespace

namespace atecmd {

MsgHead *NewMsg(AteAppLayer *pstCtx, u16 u16Type, u16 u16PayloadLen)
{
    const u16 u16Seq = pstCtx->u16Seq++;
    return IVRA_MsgAlloc(IVRA_MODULE_ATE, u16Type, u16Seq, u16PayloadLen);
}

MsgHead *NewMsgWithSeq(AteAppLayer *pstCtx, u16 u16Type, u16 u16PayloadLen, u16 u16Seq)
{
    pstCtx->u16Seq = u16Seq;
    return IVRA_MsgAlloc(IVRA_MODULE_ATE, u16Type, u16Seq, u16PayloadLen);
}

u16 Post(AteAppLayer *pstCtx, u16 u16Dst, MsgHead *pstMsg)
{
    const u16 u16Seq = pstMsg->u16Sequence;
    const u16 u16Type = pstMsg->u16MsgType;
    const u16 u16Ret = (u16Dst < IVRA_MSG_MODULE_MAX) ? IVRA_MsgPost(u16Dst, pstMsg, 1) : 1;
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
        pstCtx->u8Waiting = 0;
        return u16Ret;
    }
    pstCtx->u8Waiting = 1;
    pstCtx->u16WaitSeq = u16Seq;
    pstCtx->u16WaitType = u16Type;
    return 0;
}

}  // namespace atecmd

u16 AteApp_Init(AteAppLayer *pstCtx, CAteNetAdapter *pAdapter, u32 u32MemHandle)
{
    if (pstCtx == nullptr) {
        return 1;
    }
    const AteSendHook pfnHook = pstCtx->pfnSendHook;
    void *pHookCtx = pstCtx->pSendHookCtx;
    const AteRestoreHook pfnRestore = pstCtx->pfnRestore;
    const AtePortCodeTable *pstPorts = pstCtx->pstPortCodes;
    memset(pstCtx, 0, sizeof(*pstCtx));
    pstCtx->pfnSendHook = pfnHook;
    pstCtx->pSendHookCtx = pHookCtx;
    pstCtx->pfnRestore = (pfnRestore != nullptr) ? pfnRestore : IVRA_CfgResumeAndReboot;
    pstCtx->pstPortCodes = pstPorts;
    pstCtx->pAdapter = pAdapter;
    pstCtx->u32MemHandle = u32MemHandle;
    return (pAdapter == nullptr) ? 1 : 0;
}

void AteApp_PollFrame(AteAppLayer *pstCtx)
{
    AteFrame *pstFrame = static_cast<AteFrame *>(TakeBuffer(pstCtx, sizeof(AteFrame)));
    if (pstFrame == nullptr) {
        return;
    }
    if (AteNet_Recv(pstCtx->pAdapter, pstFrame) == 1) {
        AteApp_HandleFrame(pstCtx, pstFrame, AteNet_ConnId(pstCtx->pAdapter));
    }
    GiveBuffer(pstCtx, pstFrame);
}

void AteApp_HandleFrame(AteAppLayer *pstCtx, const AteFrame *pstFrame, u32 u32ConnId)
{
    pstCtx->u32RequestConn = u32ConnId;
    if (pstFrame->u16Len >= ATE_HEAD_LEN && pstFrame->au8Data[1] == ATE_CMD_BYTE &&
        pstFrame->au8Data[4] == ATE_TAG_BYTE) {
        AteApp_Dispatch(pstCtx, pstFrame);
    } else if (pstFrame->u16Len >= 2 && pstFrame->au8Data[1] == ATE_LINK_CHECK_BYTE) {
        AteApp_LinkCheck(pstCtx, pstFrame);
    }
}

void AteApp_LinkCheck(AteAppLayer *pstCtx, const AteFrame *pstRequest)
{
    AteFrame stReply{};
    for (u32 i = 0; i < 4; ++i) {
        stReply.au8Data[i] = AteFrame_GetU8(pstRequest, 4 + i);
    }
    stReply.au8Data[4] = 0;
    stReply.u16Len = 5;
    (void)AteApp_SendReply(pstCtx, &stReply, pstCtx->u32RequestConn);
}

void AteApp_Dispatch(AteAppLayer *pstCtx, const AteFrame *pstRequest)
{
    /* a new request: no earlier answer may complete its reply */
    pstCtx->u8Waiting = 0;
    const u32 u32Code = AteFrame_GetU32(pstRequest, 5);
    for (const AteCommandRow &row : kCommands) {
        if (row.u32Code == u32Code) {
            row.pfnHandler(pstCtx, pstRequest);
            return;
        }
    }
    AteApp_BuildReplyHead(pstCtx, u32Code, pstRequest);
    AteApp_ReplyFailure(pstCtx, ATE_REPLY_HEAD_LEN);
}

u32 AteApp_AnswerCode(u16 u16MsgType, u16 u16Sequence)
{
    if (u16MsgType == IVRA_MSG_PORT_GET_INFO) {
        return (u16Sequence == ATE_CMD_GET_PORTS || u16Sequence == ATE_CMD_GET_PORT_LINK) ? u16Sequence : 0u;
    }
    for (const AnswerTypeRow &row : kAnswerTypes) {
        if (row.u16MsgType == u16MsgType) {
            return row.u32Code;
        }
    }
    return 0;
}

void AteApp_DispatchAnswer(AteAppLayer *pstCtx, u32 u32Code, const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return;
    }
    if (u32Code != ATE_ANS_EQUIP_CHANGE) {
        if (pstCtx->u8Waiting == 0 || pstMsg->u16Sequence != pstCtx->u16WaitSeq ||
            pstMsg->u16MsgType != pstCtx->u16WaitType) {
            ATE_LOG(IVRA_LOG_INF, "ATE >>> answer %#x seq %d not awaited", pstMsg->u16MsgType, pstMsg->u16Sequence);
            return;
        }
        /* a step that posts again waits anew */
        pstCtx->u8Waiting = 0;
    }
    for (const AteAnswerRow &row : kAnswers) {
        if (row.u32Code == u32Code) {
            row.pfnHandler(pstCtx, pstMsg);
            return;
        }
    }
}

void AteApp_BuildReplyHead(AteAppLayer *pstCtx, u32 u32Code, const AteFrame *pstRequest)
{
    AteFrame *pstReply = &pstCtx->stPending;
    memset(pstReply, 0, sizeof(*pstReply));
    for (u32 i = 0; i < 4; ++i) {
        pstReply->au8Data[i] = AteFrame_GetU8(pstRequest, i);
    }
    pstReply->au8Data[4] = 0;
    pstReply->au8Data[5] = AteFrame_GetU8(pstRequest, 4);
    for (u32 i = 0; i < 4; ++i) {
        pstReply->au8Data[6 + i] = AteFrame_GetU8(pstRequest, 5 + i);
    }
    pstReply->u16Len = ATE_REPLY_HEAD_LEN;
    if (u32Code == ATE_CMD_QUERY_ALARMS) {
        AteFrame_PutU32(pstReply, 10, AteFrame_GetU32(pstRequest, ATE_HEAD_LEN));
    }
    pstCtx->u32PendingConn = pstCtx->u32RequestConn;
}

u32 AteApp_SendReply(AteAppLayer *pstCtx, const AteFrame *pstFrame, u32 u32ConnId)
{
    if (pstCtx->pfnSendHook != nullptr) {
        return pstCtx->pfnSendHook(pstCtx->pSendHookCtx, pstFrame, u32ConnId);
    }
    return AteNet_Send(pstCtx->pAdapter, pstFrame, u32ConnId);
}

void AteApp_ReplyFailure(AteAppLayer *pstCtx, u16 u16Length)
{
    atecmd::SetStatus(pstCtx, 1);
    atecmd::SetLen(pstCtx, u16Length);
    atecmd::Send(pstCtx);
}

u32 AteApp_UnitCode(const char *pszUnit)
{
    if (pszUnit == nullptr) {
        return 0;
    }
    const size_t uLen = strlen(pszUnit);
    for (u32 i = 0; i < sizeof(kUnits) / sizeof(kUnits[0]); ++i) {
        if (strncmp(kUnits[i], pszUnit, uLen) == 0) {
            return i;
        }
    }
    return 255;
}

u32 AteApp_WidenValue(u8 u8DataType, const u8 au8Value[4])
{
    const u32 u32Word = static_cast<u32>(au8Value[0]) | (static_cast<u32>(au8Value[1]) << 8) |
                        (static_cast<u32>(au8Value[2]) << 16) | (static_cast<u32>(au8Value[3]) << 24);
    switch (u8DataType) {
    case 1: return au8Value[0];
    case 2: return static_cast<u32>(static_cast<s32>(static_cast<s8>(au8Value[0])));
    case 3: return u32Word & 0xFFFFu;
    case 4: return static_cast<u32>(static_cast<s32>(static_cast<s16>(u32Word & 0xFFFFu)));
    default: return u32Word;   /* 8: the float's bits unchanged; the rest the 32-bit word */
    }
}

u32 AteApp_PortCode(const AtePortCodeTable *pstTable, u16 u16PortDevId, u16 u16Protocol)
{
    if (pstTable == nullptr || pstTable->pstRows == nullptr) {
        return 0;
    }
    for (u16 i = 0; i < pstTable->u16Rows; ++i) {
        const AtePortCodeRow &row = pstTable->pstRows[i];
        if (row.u16PortDevId == u16PortDevId && row.u16Protocol == (u16Protocol & 0xFFu)) {
            return row.u16PortCode;
        }
    }
    return 0;
}

u32 AteApp_AlarmPages(u32 u32Count) { return (u32Count + ATE_ALARMS_PER_PAGE - 1u) / ATE_ALARMS_PER_PAGE; }
