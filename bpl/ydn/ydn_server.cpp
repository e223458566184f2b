/* YDN server: start, task, frames, common commands, instance map, DATAFLAG and pending requests. */
#include "ydn_server.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kLog = IVRA_MODULE_YDN;
constexpr u32 kEventStarted = 0x4000u;   /* Init is done: the task may post and be answered */
constexpr u16 kOperLogChannel = 8;
const char *const kOperLogUser = "YDN";
constexpr u16 kOperLogText = 80;

void TickCallback(uintptr_t uArg)
{
    (void)QTA_EventWrite(static_cast<u32>(uArg), YDN_EVENT_TICK);
}

void YdnServerTask(u32, u32, u32, u32)
{
    CYdnServerEX *pServer = IvraGetYdnServerInstance();
    u32 u32Bits = 0;
    while (QTA_EventRead(kEventStarted, QTA_EVENT_ANY, 0, &u32Bits) != 0) {
    }
    u16 u16Start = pServer->Start();
    if (u16Start != 0) {
        IVRA_LOG(kLog, IVRA_LOG_ERR, "Reg %d", u16Start);
    }
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(YDN_EVENT_MSG | YDN_EVENT_TICK, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        IVRA_DeadLoopCheckBegin();
        if ((u32Events & YDN_EVENT_MSG) != 0) {
            u16 u16Sum = pServer->Drain();
            if (u16Sum != 0) {
                IVRA_LOG(kLog, IVRA_LOG_WRN, "M %#x", u16Sum);
            }
        }
        if ((u32Events & YDN_EVENT_TICK) != 0) {
            pServer->AgePending();
        }
        IVRA_DeadLoopCheckEnd();
    }
}

u16 PendingSeqOf(const void *pPayload)
{
    return static_cast<const YdnPendingRequest *>(pPayload)->u16Sequence;
}

u16 MatchSequence(void *pPayload, u32 u32Seq)
{
    return (PendingSeqOf(pPayload) == u32Seq) ? 0 : 1;
}

u16 MatchExpired(void *pPayload, u32)
{
    return (static_cast<YdnPendingRequest *>(pPayload)->u16Age == 0) ? 0 : 1;
}

/* Bounded reader over a received payload. */
struct Reader {
    const u8 *pu8;
    u16 u16Left;
    bool Take(u16 n) { if (u16Left < n) { u16Left = 0; return false; } pu8 += n; u16Left = static_cast<u16>(u16Left - n); return true; }
    bool U16(u16 *pu16)
    {
        if (u16Left < 2) {
            return false;
        }
        *pu16 = static_cast<u16>(pu8[0] | pu8[1] << 8);
        return Take(2);
    }
};

}  // namespace

/* ---- INFO encoders ---- */
void YdnPutByte(YdnCmdRecord *pstRec, u8 u8Value, u8 u8Blank)
{
    if (pstRec == nullptr || pstRec->pu8Answer == nullptr || pstRec->u16Written + 2u > pstRec->u16AnswerLen) {
        return;
    }
    pstRec->pu8Answer[pstRec->u16Written] = (u8Blank != 0) ? 1 : 0;
    pstRec->pu8Answer[pstRec->u16Written + 1] = (u8Blank != 0) ? 0x20 : u8Value;
    pstRec->u16Written = static_cast<u16>(pstRec->u16Written + 2);
}

void YdnPutU16(YdnCmdRecord *pstRec, u16 u16Value, u8 u8Blank)
{
    YdnPutByte(pstRec, static_cast<u8>(u16Value >> 8), u8Blank);
    YdnPutByte(pstRec, static_cast<u8>(u16Value), u8Blank);
}

void YdnPutFloat(YdnCmdRecord *pstRec, const void *pValue, u8 u8Blank)
{
    u8 au8[4] = {0, 0, 0, 0};
    if (pValue != nullptr) {
        u8 *pu8 = au8;
        IVRA_PutFloatLE(pValue, &pu8);
    }
    for (u8 u8 : au8) {
        YdnPutByte(pstRec, u8, u8Blank);
    }
}

void YdnPutBytes(YdnCmdRecord *pstRec, u16 u16Count, const u8 *pu8Bytes)
{
    for (u16 i = 0; i < u16Count; i++) {
        YdnPutByte(pstRec, pu8Bytes[i], 0);
    }
}

void YdnPutBlanks(YdnCmdRecord *pstRec, u16 u16Count)
{
    for (u16 i = 0; i < u16Count; i++) {
        YdnPutByte(pstRec, 0x20, 1);
    }
}

/* ---- server ---- */
CYdnServerEX::CYdnServerEX(u32 u32Handle) : m_u32Handle(u32Handle)
{
    m_pending.SetMemHandle(u32Handle);
}

void *CYdnServerEX::Alloc(u32 u32Size)
{
    void *p = QTA_MemAlloc_F(m_u32Handle, 0, u32Size, __FILE__, __LINE__);
    if (p != nullptr) {
        memset(p, 0, u32Size);
    }
    return p;
}

void CYdnServerEX::Free(void *p)
{
    if (p != nullptr) {
        QTA_MemFree_F(m_u32Handle, p, __FILE__, __LINE__);
    }
}

u16 CYdnServerEX::BuildInstanceMap(const YdnMainCfg *pstMain)
{
    if (pstMain == nullptr || pstMain->u16TypeRows == 0 || pstMain->pstTypes == nullptr) {
        return IVRA_ERR_YDN_NO_TYPES;
    }
    IVRA_LOG(kLog, IVRA_LOG_ERR, "EqTyNum %d", pstMain->u16TypeRows);
    m_pstMap = static_cast<TypeMap *>(Alloc(sizeof(TypeMap) * pstMain->u16TypeRows));
    if (m_pstMap == nullptr) {
        return IVRA_ERR_YDN_MAP;
    }
    for (u16 i = 0; i < pstMain->u16TypeRows; i++) {
        const YdnTypeRow &stRow = pstMain->pstTypes[i];
        IVRA_LOG(kLog, IVRA_LOG_ERR, "EqTy %d,%d", stRow.u16YdnType, stRow.u16Count);
        TypeMap &stMap = m_pstMap[i];
        stMap.u16YdnType = stRow.u16YdnType;
        if (stRow.u16Count == 0) {
            continue;
        }
        stMap.pstLists = static_cast<InstanceList *>(Alloc(sizeof(InstanceList) * stRow.u16Count));
        if (stMap.pstLists == nullptr) {
            return IVRA_ERR_YDN_MAP;
        }
        stMap.u16Count = stRow.u16Count;
        for (u16 k = 0; k < stRow.u16Count; k++) {
            const YdnTypeLimit &stLimit = stRow.pstLimits[k];
            IVRA_LOG(kLog, IVRA_LOG_ERR, "Ty %#x,%d", stLimit.u16EquipType, stLimit.u16MaxInstances);
            InstanceList &stList = stMap.pstLists[k];
            stList.u16EquipType = stLimit.u16EquipType;
            stList.u16Max = stLimit.u16MaxInstances;
            if (stLimit.u16MaxInstances != 0) {
                stList.pstInstances = static_cast<YdnInstance *>(Alloc(sizeof(YdnInstance) * stLimit.u16MaxInstances));
                if (stList.pstInstances == nullptr) {
                    return IVRA_ERR_YDN_MAP;
                }
            }
        }
    }
    m_u32TypeCount = pstMain->u16TypeRows;
    return 0;
}

u16 CYdnServerEX::Init(const YdnServerCfg *pstCfg, const YdnPortList *pstPorts)
{
    u16 u16Res = Configure(pstCfg, pstPorts);
    if (u16Res != 0) {
        return u16Res;
    }
    if (QTA_TaskCreate(YDN_TASK_NAME, &m_u32TaskId, YdnServerTask, YDN_TASK_PRIORITY, YDN_TASK_STACK, 0, nullptr) != 0) {
        return IVRA_ERR_YDN_TASK;
    }
    u32 u32Timer = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, YDN_TICK_MS, 0, m_u32TaskId, QTA_TIMER_PERIODIC,
                                      TickCallback);
    if (u32Timer != 0) {
        IVRA_LOG(kLog, IVRA_LOG_ERR, "! %d", static_cast<int>(u32Timer));
    }
    if (IVRA_MsgModuleReg(IVRA_MODULE_YDN, m_u32TaskId, YDN_EVENT_MSG, YDN_QUEUE_DEPTH) != 0) {
        return IVRA_ERR_YDN_MODULE;
    }
    (void)QTA_EventWrite(m_u32TaskId, kEventStarted);
    return 0;
}

u16 CYdnServerEX::Configure(const YdnServerCfg *pstCfg, const YdnPortList *pstPorts)
{
    if (pstCfg == nullptr) {
        return IVRA_ERR_YDN_NO_CFG;
    }
    m_pending.SetMemHandle(m_u32Handle);
    m_pstCfg = pstCfg;
    u16 u16Map = BuildInstanceMap(pstCfg->pstMain);
    if (u16Map != 0) {
        return u16Map;
    }
    if (pstPorts == nullptr) {
        return IVRA_ERR_YDN_NO_PORTS;
    }
    m_pstPorts = pstPorts;
    const u16 u16Flags = pstCfg->pstMain->u16DataFlagRows;
    if (u16Flags != 0) {
        m_pu8DataFlags = static_cast<u8 *>(Alloc(u16Flags));
        if (m_pu8DataFlags == nullptr) {
            return IVRA_ERR_YDN_NOMEM;
        }
        memset(m_pu8DataFlags, 0x11, u16Flags);
    }
    return 0;
}

bool CYdnServerEX::FromPort(u16 u16Module) const
{
    if (m_pstPorts == nullptr || m_pstPorts->pu16Modules == nullptr) {
        return false;
    }
    for (u16 i = 0; i < m_pstPorts->u16Count; i++) {
        if (m_pstPorts->pu16Modules[i] == u16Module) {
            return true;
        }
    }
    return false;
}

u16 CYdnServerEX::NextOwnSequence()
{
    m_u16OwnSeq = (m_u16OwnSeq >= YDN_OWN_SEQ_MAX) ? 1 : static_cast<u16>(m_u16OwnSeq + 1);
    return m_u16OwnSeq;
}

void CYdnServerEX::NextSequence()
{
    m_u16ProductSeq = (m_u16ProductSeq == 0xFFFF) ? YDN_PRODUCT_SEQ_FIRST : static_cast<u16>(m_u16ProductSeq + 1);
}

u16 CYdnServerEX::PostOwn(u16 u16To, u16 u16Type, u16 u16Seq, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, u16Type, u16Seq, u16Len);
    if (pstMsg == nullptr) {
        return IVRA_ERR_YDN_NOMEM;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    if (IVRA_MsgPost(u16To, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return IVRA_ERR_YDN_POST;
    }
    return 0;
}

u16 CYdnServerEX::RequestEquipInfo()
{
    const u8 au8[4] = {0, 0, 0, 0};   /* every type, the present equipment */
    u16 u16Seq = NextOwnSequence();
    u16 u16Res = PostOwn(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, u16Seq, au8, sizeof(au8));
    if (u16Res != 0) {
        return u16Res;
    }
    YdnCmdRecord stEmpty;
    memset(&stEmpty, 0, sizeof(stEmpty));
    return AddPending(u16Seq, &stEmpty, nullptr);
}

u16 CYdnServerEX::Start()
{
    u16 u16Res = RequestEquipInfo();
    if (u16Res != 0) {
        return u16Res;
    }
    const u8 au8Report[2] = {1, 0};
    u16Res = PostOwn(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REG_REPORT, 0, au8Report, sizeof(au8Report));
    if (u16Res != 0) {
        return u16Res;
    }
    for (u16 i = 0; m_pstCfg->pstSwitchSigs != nullptr && i < m_pstCfg->u16SwitchSigRows; i++) {
        const YdnSwitchSigRow &stRow = m_pstCfg->pstSwitchSigs[i];
        u16 u16Reg = RegisterTypeSignals(stRow.u16EquipType, 1, &stRow.u16SigId);
        if (u16Reg != 0) {
            IVRA_LOG(kLog, IVRA_LOG_WRN, "R %d %d", u16Reg, i);
        }
    }
    u16Res = PostOwn(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, nullptr, 0);
    if (u16Res != 0) {
        return u16Res;
    }
    if (m_pProduct != nullptr) {
        u16Res = static_cast<u16>(m_pProduct->Init() + m_pProduct->RegisterWithPorts(IVRA_MSG_PORT_SEND, YDN_FRAME_TAG));
    }
    return u16Res;
}

u16 CYdnServerEX::RegisterTypeSignals(u16 u16EquipType, u16 u16Count, const u16 *pu16SigIds)
{
    u16 u16Dummy = 0;
    const YdnInstance *pstDummy = nullptr;
    if (u16Count == 0 || pu16SigIds == nullptr || u16Count > 1000 ||
        GetTypeInstances(u16EquipType, &u16Dummy, &pstDummy) != 0) {
        return 1;
    }
    u16 u16Len = static_cast<u16>(4 + 2 * u16Count);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_EQ_REG_TYPE_SIG, 0, u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipType, &pu8);
    IVRA_PutU16LE(u16Count, &pu8);
    for (u16 i = 0; i < u16Count; i++) {
        IVRA_PutU16LE(pu16SigIds[i], &pu8);
    }
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 CYdnServerEX::Drain()
{
    u16 u16Sum = 0;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_YDN, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        u16Sum = static_cast<u16>(u16Sum + HandleMessage(pstMsg));
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return u16Sum;
}

u16 CYdnServerEX::HandleMessage(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    u16 u16Res = 0;
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && FromPort(pstMsg->u16SrcModule)) {
        u16Res = HandleFrame(pstMsg);
    }
    u16Res = static_cast<u16>(u16Res + Dispatch(pstMsg));
    if (m_pProduct != nullptr) {
        m_pProduct->OnMessage(pstMsg);
    }
    return u16Res;
}

u16 CYdnServerEX::HandleFrame(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    YdnCmdRecord stRec;
    memset(&stRec, 0, sizeof(stRec));
    stRec.u16PortModule = pstMsg->u16SrcModule;
    if (u16Len < 8) {
        return IVRA_ERR_YDN_TAG;   /* no frame head: nothing to answer */
    }
    stRec.u16Tag = static_cast<u16>(pu8[0] | pu8[1] << 8);
    stRec.u8Address = pu8[2];
    stRec.u8Ver = pu8[3];
    stRec.u8Cid1 = pu8[4];
    stRec.u8Cid2 = pu8[5];
    u16 u16Declared = static_cast<u16>(pu8[6] << 8 | pu8[7]);
    /* INFO never reaches past what was received */
    stRec.u16InfoLen = (u16Declared <= u16Len - 8u) ? u16Declared : static_cast<u16>(u16Len - 8u);
    stRec.pu8Info = pu8 + 8;
    if (stRec.u16Tag != YDN_FRAME_TAG || stRec.u8Address != 0) {
        u16 u16Res = (stRec.u16Tag != YDN_FRAME_TAG) ? IVRA_ERR_YDN_TAG : IVRA_ERR_YDN_ADDRESS;
        stRec.u8Address = 1;
        stRec.u8Rtn = YDN_RTN_INVALID;
        (void)SendAnswer(&stRec);
        return u16Res;
    }
    if (m_pProduct == nullptr) {
        return 0;
    }
    u16 u16Flag = 0;
    if (m_pProduct->PreCheck(&stRec, &u16Flag) == 1) {
        stRec.u8Address = 1;
        return SendAnswer(&stRec);
    }
    if (u16Flag != 0) {
        return 0;
    }
    if (stRec.u8Cid2 >= 0x4D && stRec.u8Cid2 <= 0x51) {
        return CommonCommand(&stRec);
    }
    if (m_pProduct->HandleFrame(&stRec) == 1) {
        stRec.u8Address = 1;
        return SendAnswer(&stRec);
    }
    return 0;
}

u16 CYdnServerEX::CommonCommand(YdnCmdRecord *pstRec)
{
    switch (pstRec->u8Cid2) {
    case 0x4D:
        return GetTime(pstRec);
    case 0x4E:
        return SetTime(pstRec);
    case 0x4F:
    case 0x50:
        pstRec->u8Address = 1;
        pstRec->u8Rtn = YDN_RTN_OK;
        m_pProduct->AdjustVersion(pstRec->u8Cid2, &pstRec->u8Ver);
        return SendAnswer(pstRec);
    default:
        return MakerInfo(pstRec);
    }
}

u16 CYdnServerEX::GetTime(YdnCmdRecord *pstRec)
{
    SysTime stNow;
    memset(&stNow, 0, sizeof(stNow));
    if (IVRA_GetLocalTime(&stNow) != 0) {
        return IVRA_ERR_YDN_CLOCK;
    }
    pstRec->u8Address = 1;
    pstRec->u8Rtn = YDN_RTN_OK;
    pstRec->u16AnswerLen = 14;
    pstRec->pu8Answer = static_cast<u8 *>(Alloc(pstRec->u16AnswerLen));
    if (pstRec->pu8Answer == nullptr) {
        return IVRA_ERR_YDN_NOMEM;
    }
    YdnPutU16(pstRec, stNow.u16Year, 0);
    YdnPutByte(pstRec, stNow.u8Month, 0);
    YdnPutByte(pstRec, stNow.u8Day, 0);
    YdnPutByte(pstRec, stNow.u8Hour, 0);
    YdnPutByte(pstRec, stNow.u8Minute, 0);
    YdnPutByte(pstRec, stNow.u8Second, 0);
    return SendAnswer(pstRec);
}

u16 CYdnServerEX::SetTime(YdnCmdRecord *pstRec)
{
    pstRec->u8Address = 1;
    /* seven bytes or nothing is set */
    if (pstRec->u16InfoLen < 7) {
        pstRec->u8Rtn = YDN_RTN_INVALID;
        return SendAnswer(pstRec);
    }
    const u8 *pu8 = pstRec->pu8Info;
    SysTime stTime;
    memset(&stTime, 0, sizeof(stTime));
    stTime.u16Year = static_cast<u16>(pu8[0] << 8 | pu8[1]);
    stTime.u8Month = pu8[2];
    stTime.u8Day = pu8[3];
    stTime.u8Hour = pu8[4];
    stTime.u8Minute = pu8[5];
    stTime.u8Second = pu8[6];
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        /* no calendar time: the clock stays as it is */
        pstRec->u8Rtn = YDN_RTN_INVALID;
        return SendAnswer(pstRec);
    }
    u8 au8[5];
    u8 *pu8Out = au8;
    *pu8Out++ = 0;   /* the seconds are local time */
    IVRA_PutU32LE(u32Seconds, &pu8Out);
    u16 u16Seq = NextOwnSequence();
    u16 u16Res = PostOwn(IVRA_MODULE_TIME, IVRA_MSG_TIME_SET, u16Seq, au8, sizeof(au8));
    if (u16Res != 0) {
        return u16Res;
    }
    u16Res = AddPending(u16Seq, pstRec, nullptr);
    char *pszText = static_cast<char *>(Alloc(kOperLogText));
    if (pszText == nullptr) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "memerr");
        return u16Res;
    }
    snprintf(pszText, kOperLogText, "%d-%02d-%02d %02d:%02d:%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day,
             stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
    OperLogInfo stLog;
    memset(&stLog, 0, sizeof(stLog));
    stLog.u16DataLen = kOperLogText;
    stLog.pData = pszText;
    (void)IVRA_RecordOperationLog(IVRA_MODULE_YDN, kOperLogChannel, 0, kOperLogUser, &stLog);
    Free(pszText);
    return u16Res;
}

u16 CYdnServerEX::MakerInfo(YdnCmdRecord *pstRec)
{
    u16 u16Version = 0x0201;
    u8 au8Device[10] = {'U', 'N', 'K', 'N', 'O', 'W', 0, 0, 0, 0};
    u8 au8Maker[20] = {'T', 'O', 'L', 'V', 'A', 'R'};
    if (m_pProduct != nullptr) {
        m_pProduct->GetSoftwareVersion(&u16Version);
        m_pProduct->GetDeviceName(au8Device);
        m_pProduct->GetMakerName(au8Maker);
    }
    pstRec->u8Address = 1;
    pstRec->u8Rtn = YDN_RTN_OK;
    pstRec->u16AnswerLen = 64;
    pstRec->pu8Answer = static_cast<u8 *>(Alloc(pstRec->u16AnswerLen));
    if (pstRec->pu8Answer == nullptr) {
        return 1;
    }
    YdnPutBytes(pstRec, sizeof(au8Device), au8Device);
    YdnPutU16(pstRec, u16Version, 0);
    YdnPutBytes(pstRec, sizeof(au8Maker), au8Maker);
    return SendAnswer(pstRec);
}

u16 CYdnServerEX::Dispatch(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_REG_TYPE_SIG:
    case IVRA_MSG_ALM_REG_REPORT:
        return (u16Len >= 2 && (pu8[0] | pu8[1] << 8) != 0) ? IVRA_ERR_YDN_REG_ANSWER : 0;
    case IVRA_MSG_EQ_EQUIP_CHANGE:
        return OnEquipChange(pu8, u16Len);
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
    case IVRA_MSG_TIME_SET:
        return OnOwnAnswer(pstMsg);
    case IVRA_MSG_EQ_SIG_REPORT:
        return OnSigReport(pu8, u16Len);
    case IVRA_MSG_ALM_REPORT:
        return OnAlarmReport(pu8, u16Len);
    default:
        return 0;
    }
}

u16 CYdnServerEX::OnOwnAnswer(const void *pMsg)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pMsg);
    YdnPendingRequest *pstPending = nullptr;
    if (FindPending(pstMsg->u16Sequence, &pstPending) != 0) {
        return 0;
    }
    if (pstMsg->u16Sequence < 1 || pstMsg->u16Sequence > YDN_OWN_SEQ_MAX) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    u16 u16Res = 0;
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        u16Res = OnEquipInfo(pu8, u16Len);
    } else {
        u16 u16Result = (u16Len >= 2) ? static_cast<u16>(pu8[0] | pu8[1] << 8) : 1;
        YdnCmdRecord stRec;
        memset(&stRec, 0, sizeof(stRec));
        stRec.u8Rtn = (u16Result != 0) ? YDN_RTN_INVALID : YDN_RTN_OK;
        pstPending->u8Rtn = stRec.u8Rtn;
        (void)MakeAnswer(pstPending, &stRec);
        u16Res = SendAnswer(&stRec);
    }
    RemovePending(pstPending);
    return u16Res;
}

void CYdnServerEX::ClearInstances()
{
    for (u32 i = 0; i < m_u32TypeCount; i++) {
        for (u16 k = 0; k < m_pstMap[i].u16Count; k++) {
            InstanceList &stList = m_pstMap[i].pstLists[k];
            stList.u16Used = 0;
            if (stList.pstInstances != nullptr) {
                memset(stList.pstInstances, 0, sizeof(YdnInstance) * stList.u16Max);
            }
        }
    }
}

void CYdnServerEX::AppendInstance(u16 u16EquipType, u16 u16EquipId, u16 u16Ordinal)
{
    for (u32 i = 0; i < m_u32TypeCount; i++) {
        for (u16 k = 0; k < m_pstMap[i].u16Count; k++) {
            InstanceList &stList = m_pstMap[i].pstLists[k];
            if (stList.u16EquipType != u16EquipType) {
                continue;
            }
            if (stList.u16Used >= stList.u16Max) {
                IVRA_LOG(kLog, IVRA_LOG_WRN, "Ov %#x", u16EquipType);
                return;
            }
            stList.pstInstances[stList.u16Used].u16EquipId = u16EquipId;
            stList.pstInstances[stList.u16Used].u16Ordinal = u16Ordinal;
            stList.u16Used++;
        }
    }
}

u16 CYdnServerEX::OnEquipInfo(const u8 *pu8, u16 u16Len)
{
    ClearInstances();
    Reader r{pu8, u16Len};
    u16 u16Result = 1;
    u16 u16Source = 0;
    u16 u16Types = 0;
    if (!r.U16(&u16Result) || u16Result != 0) {
        return IVRA_ERR_YDN_EQUIP_INFO;
    }
    if (!r.U16(&u16Source) || !r.U16(&u16Types)) {
        return 0;
    }
    for (u16 t = 0; t < u16Types; t++) {
        u16 u16Type = 0;
        u16 u16Count = 0;
        if (!r.U16(&u16Type) || !r.U16(&u16Count)) {
            return 0;
        }
        for (u16 k = 0; k < u16Count; k++) {
            u16 u16Id = 0;
            u16 u16Ordinal = 0;
            if (!r.U16(&u16Id) || !r.U16(&u16Ordinal) || !r.Take(20)) {
                return 0;
            }
            AppendInstance(u16Type, u16Id, u16Ordinal);
        }
    }
    return 0;
}

u16 CYdnServerEX::OnEquipChange(const u8 *pu8, u16 u16Len)
{
    Reader r{pu8, u16Len};
    u16 u16Added = 0;
    u16 u16Type = 0;
    u16 u16Id = 0;
    u16 u16Ordinal = 0;
    if (r.U16(&u16Added) && r.U16(&u16Type) && r.U16(&u16Id) && r.U16(&u16Ordinal) && u16Added == 1) {
        bool bKnown = false;
        InstanceList *pstFirst = nullptr;
        for (u32 i = 0; i < m_u32TypeCount; i++) {
            for (u16 k = 0; k < m_pstMap[i].u16Count; k++) {
                InstanceList &stList = m_pstMap[i].pstLists[k];
                for (u16 j = 0; j < stList.u16Max; j++) {
                    bKnown = bKnown || (stList.pstInstances[j].u16EquipId == u16Id && u16Id != 0);
                }
                if (pstFirst == nullptr && stList.u16EquipType == u16Type) {
                    pstFirst = &stList;
                }
            }
        }
        if (!bKnown && pstFirst != nullptr) {
            for (u16 j = 0; j < pstFirst->u16Max; j++) {
                if (pstFirst->pstInstances[j].u16EquipId == 0) {
                    pstFirst->pstInstances[j].u16EquipId = u16Id;
                    pstFirst->pstInstances[j].u16Ordinal = u16Ordinal;
                    pstFirst->u16Used++;
                    break;
                }
            }
        }
    }
    return RequestEquipInfo();
}

u16 CYdnServerEX::GetTypeInstances(u16 u16EquipType, u16 *pu16Count, const YdnInstance **ppstInstances)
{
    for (u32 i = 0; i < m_u32TypeCount; i++) {
        for (u16 k = 0; k < m_pstMap[i].u16Count; k++) {
            const InstanceList &stList = m_pstMap[i].pstLists[k];
            if (stList.u16EquipType == u16EquipType) {
                if (pu16Count != nullptr) {
                    *pu16Count = stList.u16Used;
                }
                if (ppstInstances != nullptr) {
                    *ppstInstances = stList.pstInstances;
                }
                return 0;
            }
        }
    }
    return 1;
}

/* ---- DATAFLAG ---- */
int CYdnServerEX::FlagRowOf(u8 u8FlagId) const
{
    const YdnMainCfg *pstMain = (m_pstCfg != nullptr) ? m_pstCfg->pstMain : nullptr;
    if (pstMain == nullptr || m_pu8DataFlags == nullptr || pstMain->pstDataFlags == nullptr) {
        return -1;
    }
    for (u16 i = 0; i < pstMain->u16DataFlagRows; i++) {
        if (pstMain->pstDataFlags[i].u8FlagId == u8FlagId) {
            return i;
        }
    }
    return -1;
}

u16 CYdnServerEX::GetDataFlag(u8 u8Group, u8 *pu8Flag)
{
    const YdnMainCfg *pstMain = (m_pstCfg != nullptr) ? m_pstCfg->pstMain : nullptr;
    if (pstMain == nullptr || m_pu8DataFlags == nullptr || pstMain->pstDataFlags == nullptr) {
        return 0;
    }
    for (u16 i = 0; i < pstMain->u16DataFlagRows; i++) {
        if (pstMain->pstDataFlags[i].u8Group == u8Group) {
            if (pu8Flag != nullptr) {
                *pu8Flag = m_pu8DataFlags[i];
            }
            return 1;
        }
    }
    return 0;
}

void CYdnServerEX::ClearDataFlag(u8 u8FlagId)
{
    int iRow = FlagRowOf(u8FlagId);
    if (iRow < 0) {
        return;
    }
    const YdnMainCfg *pstMain = m_pstCfg->pstMain;
    const YdnDataFlagRow &stRow = pstMain->pstDataFlags[iRow];
    if (stRow.u8Kind == YDN_FLAG_KIND_SWITCH) {
        m_pu8DataFlags[iRow] &= 0x01;
    } else if (stRow.u8Kind == YDN_FLAG_KIND_ALARM) {
        m_pu8DataFlags[iRow] &= 0x10;
    } else {
        return;
    }
    for (u16 i = 0; i < pstMain->u16DataFlagRows; i++) {
        if (pstMain->pstDataFlags[i].u8Group == stRow.u8Group) {
            m_pu8DataFlags[i] = m_pu8DataFlags[iRow];
        }
    }
}

void CYdnServerEX::SetDataFlag(u8 u8FlagId, u8 u8Kind)
{
    int iRow = FlagRowOf(u8FlagId);
    if (iRow < 0) {
        return;
    }
    const YdnMainCfg *pstMain = m_pstCfg->pstMain;
    const u8 u8Group = pstMain->pstDataFlags[iRow].u8Group;
    const u8 u8Bit = (u8Kind == YDN_FLAG_KIND_SWITCH) ? 0x10 : (u8Kind == YDN_FLAG_KIND_ALARM) ? 0x01 : 0;
    for (u16 i = 0; i < pstMain->u16DataFlagRows; i++) {
        if (pstMain->pstDataFlags[i].u8Group == u8Group) {
            m_pu8DataFlags[i] |= u8Bit;
        }
    }
}

u16 CYdnServerEX::OnSigReport(const u8 *pu8, u16 u16Len)
{
    Reader r{pu8, u16Len};
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    if (!r.U16(&u16EquipId) || !r.U16(&u16Count) || u16Count == 0) {
        return IVRA_ERR_YDN_NO_SIGNALS;
    }
    /* the type of the list that holds the equipment */
    u16 u16Type = 0;
    for (u32 i = 0; i < m_u32TypeCount && u16Type == 0; i++) {
        for (u16 k = 0; k < m_pstMap[i].u16Count && u16Type == 0; k++) {
            const InstanceList &stList = m_pstMap[i].pstLists[k];
            for (u16 j = 0; j < stList.u16Used; j++) {
                if (stList.pstInstances[j].u16EquipId == u16EquipId) {
                    u16Type = stList.u16EquipType;
                }
            }
        }
    }
    for (u16 n = 0; n < u16Count; n++) {
        u16 u16Sig = 0;
        u16 u16ValueLen = 0;
        if (!r.U16(&u16Sig) || !r.U16(&u16ValueLen) || !r.Take(u16ValueLen)) {
            break;
        }
        if (u16Type == 0 || m_pstCfg->pstSwitchSigs == nullptr) {
            continue;
        }
        for (u16 i = 0; i < m_pstCfg->u16SwitchSigRows; i++) {
            const YdnSwitchSigRow &stRow = m_pstCfg->pstSwitchSigs[i];
            if (stRow.u16EquipType == u16Type && stRow.u16SigId == u16Sig) {
                SetDataFlag(static_cast<u8>(stRow.u16FlagId), YDN_FLAG_KIND_SWITCH);
            }
        }
    }
    return 0;
}

u16 CYdnServerEX::OnAlarmReport(const u8 *pu8, u16 u16Len)
{
    if (u16Len < 8 || m_pstCfg->pstAlarmFlags == nullptr) {
        return 0;
    }
    const u16 u16Alarm = static_cast<u16>(pu8[6] | pu8[7] << 8);
    for (u16 i = 0; i < m_pstCfg->u16AlarmFlagRows; i++) {
        if (m_pstCfg->pstAlarmFlags[i].u16AlarmId == u16Alarm) {
            SetDataFlag(static_cast<u8>(m_pstCfg->pstAlarmFlags[i].u16FlagId), YDN_FLAG_KIND_ALARM);
            break;
        }
    }
    return 0;
}

/* ---- pending requests ---- */
u16 CYdnServerEX::AddPending(u16 u16Sequence, const YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc)
{
    YdnPendingRequest *pstEntry = static_cast<YdnPendingRequest *>(m_pending.Insert(sizeof(YdnPendingRequest)));
    if (pstEntry == nullptr) {
        return IVRA_ERR_YDN_PENDING;
    }
    pstEntry->u16Sequence = u16Sequence;
    pstEntry->u16Age = YDN_PENDING_AGE;
    pstEntry->pstDesc = pstDesc;
    if (pstRec == nullptr) {
        return 0;
    }
    pstEntry->u16PortModule = pstRec->u16PortModule;
    pstEntry->u8Cid1 = pstRec->u8Cid1;
    pstEntry->u8Cid2 = pstRec->u8Cid2;
    pstEntry->u8Rtn = pstRec->u8Rtn;
    pstEntry->u8Ver = pstRec->u8Ver;
    if (pstRec->u16InfoLen != 0 && pstRec->pu8Info != nullptr) {
        pstEntry->pu8Info = static_cast<u8 *>(Alloc(pstRec->u16InfoLen));
        if (pstEntry->pu8Info == nullptr) {
            IVRA_LOG(kLog, IVRA_LOG_ERR, "Null");
            return 1;
        }
        memcpy(pstEntry->pu8Info, pstRec->pu8Info, pstRec->u16InfoLen);
        pstEntry->u16InfoLen = pstRec->u16InfoLen;
    }
    return 0;
}

u16 CYdnServerEX::FindPending(u16 u16Sequence, YdnPendingRequest **ppstPending)
{
    void *p = m_pending.Find(MatchSequence, u16Sequence);
    if (p == nullptr) {
        return IVRA_ERR_YDN_NOT_PENDING;
    }
    if (ppstPending != nullptr) {
        *ppstPending = static_cast<YdnPendingRequest *>(p);
    }
    return 0;
}

void CYdnServerEX::FreePending(YdnPendingRequest *pstPending)
{
    Free(pstPending->pu8Info);
    pstPending->pu8Info = nullptr;
    pstPending->u16InfoLen = 0;
}

void CYdnServerEX::RemovePending(YdnPendingRequest *pstPending)
{
    if (pstPending == nullptr) {
        return;
    }
    const u16 u16Seq = pstPending->u16Sequence;
    for (UniListNode *pstNode = m_pending.GetHead(); pstNode != nullptr; pstNode = CUnidirectionalList::GetNext(pstNode)) {
        YdnPendingRequest *pstEntry = static_cast<YdnPendingRequest *>(CUnidirectionalList::Payload(pstNode));
        if (pstEntry->u16Sequence == u16Seq) {
            FreePending(pstEntry);
        }
    }
    (void)m_pending.RemoveIf(MatchSequence, u16Seq);
}

void CYdnServerEX::AgePending()
{
    u16 u16Expired = 0;
    for (UniListNode *pstNode = m_pending.GetHead(); pstNode != nullptr; pstNode = CUnidirectionalList::GetNext(pstNode)) {
        YdnPendingRequest *pstEntry = static_cast<YdnPendingRequest *>(CUnidirectionalList::Payload(pstNode));
        if (pstEntry->u16Age != 0) {
            pstEntry->u16Age--;
        }
        if (pstEntry->u16Age == 0) {
            FreePending(pstEntry);
            u16Expired++;
        }
    }
    for (u16 i = 0; i < u16Expired; i++) {
        IVRA_LOG(kLog, IVRA_LOG_INF, "Del");
    }
    if (u16Expired != 0) {
        (void)m_pending.RemoveIf(MatchExpired, 0);
    }
}

/* ---- answers ---- */
u8 *CYdnServerEX::MakeAnswer(const YdnPendingRequest *pstPending, YdnCmdRecord *pstRec)
{
    pstRec->u8Address = 1;
    pstRec->u8Ver = pstPending->u8Ver;
    pstRec->u8Cid1 = pstPending->u8Cid1;
    pstRec->u8Rtn = pstPending->u8Rtn;
    pstRec->u16PortModule = pstPending->u16PortModule;
    pstRec->u16Written = 0;
    pstRec->pu8Answer = nullptr;
    if (pstRec->u16AnswerLen != 0) {
        pstRec->pu8Answer = static_cast<u8 *>(Alloc(pstRec->u16AnswerLen));
    }
    return pstRec->pu8Answer;
}

u16 CYdnServerEX::SendAnswer(YdnCmdRecord *pstRec)
{
    const u16 u16Pairs = (pstRec->pu8Answer != nullptr) ? pstRec->u16AnswerLen : 0;
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_YDN, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(u16Pairs + 6));
    if (pstMsg == nullptr) {
        Free(pstRec->pu8Answer);
        pstRec->pu8Answer = nullptr;
        return IVRA_ERR_YDN_NOMEM;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = pstRec->u8Address;
    *pu8++ = pstRec->u8Ver;
    *pu8++ = pstRec->u8Cid1;
    *pu8++ = pstRec->u8Rtn;
    IVRA_PutU16BE(u16Pairs, &pu8);
    if (u16Pairs != 0) {
        memcpy(pu8, pstRec->pu8Answer, u16Pairs);
    }
    Free(pstRec->pu8Answer);
    pstRec->pu8Answer = nullptr;
    if (IVRA_MsgPost(pstRec->u16PortModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return IVRA_ERR_YDN_POST;
    }
    return 0;
}

CYdnServerEX *IvraGetYdnServerInstance(void)
{
    static CYdnServerEX *s_pInstance = nullptr;
    if (s_pInstance == nullptr) {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("Ydn Server", &u32Handle) != 0) {
            return nullptr;
        }
        s_pInstance = new (std::nothrow) CYdnServerEX(u32Handle);
    }
    return s_pInstance;
}
