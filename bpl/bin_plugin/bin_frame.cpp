/*
 * The binary plug-in's core: its task and 100 ms tick, the requests that
 * wait for an answer, the link frame with its CRC, the gate that admits NMS
 * commands by link state, and the command table.
 *
 * Every field of a received message is read through its length: a frame
 * shorter than it declares is refused (42) before anything of it is read.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "heart_beat.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "qta.h"

#include "bin_data_services.h"
#include "bin_frame_internal.h"
#include "bin_services.h"

struct BinPendingEntry {
    u16 u16MsgType;
    u16 u16Sequence;
    BinAnswerCallback pfnCallback;
    uintptr_t uCtx;
    u16 u16Word;
    u16 u16Ticks;
    BinPendingEntry *pNext;
};

namespace {

constexpr u32 kTaskPriority = 7;
constexpr u32 kTaskStack = 1280;   /* raised by the platform to what OpenSSL needs */
constexpr u32 kQueueDepth = 32;
constexpr u32 kEvtMsg = 0x4000u;
constexpr u32 kEvtTimer = 0x8000u;
constexpr u32 kTickMs = 100;
constexpr u16 kHeartBeatLimit = 120;
constexpr u16 kMaxSessions = 20;
constexpr u32 kHangMs = 1000000;

void RaiseTimerEvent(uintptr_t uTaskId) { QTA_EventWrite(static_cast<u32>(uTaskId), kEvtTimer); }

typedef u16 (CBinFrame::*BinHandler)(MsgHead *pstMsg);
struct BinMsgHandlerRow {
    u16 u16Key;
    BinHandler pfnHandler;
};

/* Internal messages. */
const BinMsgHandlerRow kInternalTable[] = {
    {IVRA_MSG_PORT_RECV,        &CBinFrame::OnLinkData},
    {IVRA_MSG_EQ_SIG_REPORT,    &CBinFrame::OnSignalReport},
    {IVRA_MSG_EQ_EQUIP_CHANGE,  &CBinFrame::OnEquipChange},
    {IVRA_MSG_ALM_REPORT,       &CBinFrame::OnAlarmReport},
    {IVRA_MSG_PERF_REPORT,      &CBinFrame::OnPerfReport},
    {IVRA_MSG_TIME_CHANGED,     &CBinFrame::OnTimeChanged},
    {IVRA_MSG_TIME_GET_CFG,     &CBinFrame::OnTimeCfg},
    {IVRA_MSG_USR_GET_PSW_FORM, &CBinFrame::OnPwdKind},
};

/* The NMS command table: the core's own rows and those of the services,
 * which answer nothing until each service is built. */
const BinMsgHandlerRow kNmsCmdTable[32] = {
    {BIN_CMD_CONNECT,    &CBinFrame::OnConnectAnswer},
    {BIN_CMD_KEEP_ALIVE, &CBinFrame::OnKeepAlive},
    {BIN_CMD_LOGIN,      &CBinFrame::OnLogin},
    {BIN_CMD_CHANGE_PWD, &CBinFrame::OnLogin},
    {BIN_CMD_SET_CLOCK,  &CBinFrame::OnSetClock},
    {0x0B07, &CBinFrame::OnFileTransfCmd},   /* file-transfer sessions: in-band start */
    {0x0B01, &CBinFrame::OnFileTransfCmd},   /* out-band start */
    {0x0B02, &CBinFrame::OnFileTransfCmd},   /* suspend */
    {0x0B09, &CBinFrame::OnFileTransfCmd},   /* resume */
    {0x0B08, &CBinFrame::OnFileTransfCmd},   /* abort */
    {0x0B05, &CBinFrame::OnFileTransfCmd},   /* session data */
    {0x0B06, &CBinFrame::OnFileTransfCmd},   /* session data */
    {0x0B04, &CBinFrame::OnFileTransfCmd},   /* end report acknowledged */
    {0x0102, &CBinFrame::OnMonitorCmd},   /* real-time monitor: report acknowledged */
    {0x0105, &CBinFrame::OnMonitorCmd},   /* start monitoring */
    {0x0106, &CBinFrame::OnMonitorCmd},   /* suspend monitoring */
    {0x0109, &CBinFrame::OnMonitorCmd},   /* subscribe, unsubscribe */
    {0x0107, &CBinFrame::OnMonitorCmd},   /* subscription list */
    {0x010A, &CBinFrame::OnMonitorCmd},   /* current values */
    {0x0304, &CBinFrame::OnConfigCmd},   /* configuration: one equipment */
    {0x0306, &CBinFrame::OnConfigCmd},   /* set configuration signals */
    {0x030D, &CBinFrame::OnConfigCmd},   /* equipment relations */
    {0x030E, &CBinFrame::OnConfigCmd},   /* change counter */
    {0x0309, &CBinFrame::OnConfigCmd},   /* fixed data */
    {0x030B, &CBinFrame::OnConfigCmd},   /* fixed data */
    {0x0302, &CBinFrame::OnConfigCmd},   /* configuration download: prepare */
    {0x0303, &CBinFrame::OnConfigCmd},   /* configuration download: apply */
    {0x0503, &CBinFrame::OnDataServiceCmd},   /* alarm synchronisation */
    {0x0505, &CBinFrame::OnDataServiceCmd},   /* clear alarms */
    {0x0206, &CBinFrame::OnDataServiceCmd},   /* performance report period */
    {0x0701, &CBinFrame::OnLogCmd},      /* pack the logs */
    {0x0C00, &CBinFrame::OnDataServiceCmd},   /* electronic labels */
};

}  // namespace

namespace {

/* The CRC-16/MODBUS byte table, made once from the reflected polynomial. */
struct BinCrcTable {
    u16 au16[256];
    BinCrcTable() : au16{}
    {
        for (u16 i = 0; i < 256; ++i) {
            u16 u16Crc = i;
            for (int iBit = 0; iBit < 8; ++iBit) {
                u16Crc = ((u16Crc & 1u) != 0) ? static_cast<u16>((u16Crc >> 1) ^ 0xA001u) : static_cast<u16>(u16Crc >> 1);
            }
            au16[i] = u16Crc;
        }
    }
};

}  // namespace

u16 BinCrc16Update(u16 u16Crc, const u8 *pu8Data, size_t uLen)
{
    static const BinCrcTable s_table;
    for (size_t i = 0; i < uLen; ++i) {
        u16Crc = static_cast<u16>((u16Crc >> 8) ^ s_table.au16[(u16Crc ^ pu8Data[i]) & 0xFFu]);
    }
    return u16Crc;
}

u16 BinCrc16(const u8 *pu8Data, size_t uLen) { return BinCrc16Update(0xFFFF, pu8Data, uLen); }

u16 IRemovableModule::OnInternalMsg(CBinFrame *, MsgHead *, u16, u16 *) { return 0; }
u16 IRemovableModule::OnNmsCommand(CBinFrame *, MsgHead *, u16, u16) { return 0; }
u16 IRemovableModule::OnTimer(CBinFrame *) { return 0; }
u16 IBinPortAgent::Start(CBinFrame *) { return 0; }
void IBinPortAgent::OnSignalReport(CBinFrame *, const MsgHead *) {}

CBinFrame *CBinFrame::GetInstance()
{
    static CBinFrame *s_pInstance = new (std::nothrow) CBinFrame;
    return s_pInstance;
}

CBinFrame *IvraGetBinPluginInstance(void) { return CBinFrame::GetInstance(); }

CBinFrame::CBinFrame()
    : m_szServer{}, m_u8LinkState(BIN_LINK_IDLE), m_u16EsnLogCount(0), m_u8PwdKind(255), m_u8AddrMode(2),
      m_u16AddrSig(0), m_u32Handle(0), m_u32NmsSeq(0), m_u32TaskId(0), m_u16MsgSeq(0), m_u32TimerId(0),
      m_u16IdleTicks(0), m_u16RetryTicks(0), m_u8ActiveAgent(kNoAgent), m_pszUserName(nullptr), m_stTimeSync(),
      m_stCfg(), m_u16TickCount(0), m_u32ServerIp(0), m_apAgents{}, m_apModules{}, m_pstPending(nullptr),
      m_pOwnAgent(nullptr)
{
}

/* The product's core lives as long as the process; a core of a test ends here. */
CBinFrame::~CBinFrame()
{
    BinFileTransfDetach(this);
    BinDataServicesDetach(this);
    BinLogServiceDetach(this);
    BinRealtimeMonitorDetach(this);
    BinConfigServiceDetach(this);
    while (m_pstPending != nullptr) {
        BinPendingEntry *pEntry = m_pstPending;
        m_pstPending = pEntry->pNext;
        QTA_MemFree_F(m_u32Handle, pEntry, __FILE__, __LINE__);
    }
    if (m_pszUserName != nullptr) {
        QTA_MemFree_F(m_u32Handle, m_pszUserName, __FILE__, __LINE__);
    }
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
    }
    delete m_pOwnAgent;
}

/* ---- start ---- */

u16 CBinFrame::CheckStartCfg(const BinPluginStartCfg *pstCfg)
{
    if (pstCfg->u16MaxSessions > kMaxSessions) {
        return BIN_ERR_START_CFG;
    }
    if (pstCfg->u16RtDefCount != 0) {
        if (pstCfg->pRtDefTable == nullptr) {
            return BIN_ERR_START_CFG;
        }
        for (u16 i = 0; i < pstCfg->u16RtDefCount; ++i) {
            const BinRtDefRow &row = pstCfg->pRtDefTable[i];
            if ((row.u16Count1 != 0 && row.pList1 == nullptr) || (row.u16Count2 != 0 && row.pList2 == nullptr)) {
                return BIN_ERR_START_CFG;
            }
        }
    }
    return 0;
}

u16 CBinFrame::Prepare(const BinPluginStartCfg *pstCfg)
{
    if (pstCfg == nullptr) {
        return BIN_ERR_START_CFG;
    }
    m_stCfg = *pstCfg;
    /* one memory handle of the plug-in in the process */
    static u32 s_u32Handle = 0;
    if (s_u32Handle == 0 && QTA_HandleInitialize("BinPlugin", &s_u32Handle) != QTA_OK) {
        s_u32Handle = 0;
        return BIN_ERR_HANDLE;
    }
    m_u32Handle = s_u32Handle;
    return CheckStartCfg(&m_stCfg);
}

u16 CBinFrame::Start(const BinPluginStartCfg *pstCfg)
{
    const u16 u16Ret = Prepare(pstCfg);
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* the core's address travels in the first two task arguments */
    const uintptr_t uSelf = reinterpret_cast<uintptr_t>(this);
    const u32 au32Args[4] = {static_cast<u32>(uSelf), static_cast<u32>(static_cast<u64>(uSelf) >> 32), 0, 0};
    if (QTA_TaskCreate("BinPlugin", &m_u32TaskId, TaskEntry, kTaskPriority, kTaskStack, 0, au32Args) != 0) {
        return BIN_ERR_TASK;
    }
    return 0;
}

void CBinFrame::TaskEntry(u32 u32Arg0, u32 u32Arg1, u32, u32)
{
    CBinFrame *pCore = reinterpret_cast<CBinFrame *>(static_cast<uintptr_t>((static_cast<u64>(u32Arg1) << 32) | u32Arg0));
    IVRA_HeartBeatReg(kHeartBeatLimit);
    const s32 s32Task = QTA_TaskCurrentIdGet();
    const u16 u16Ret = (pCore != nullptr) ? pCore->BinStart(static_cast<u32>(s32Task), true) : 1;
    if (u16Ret != 0) {
        /* no more heartbeats: the watchdog restarts the unit */
        for (;;) {
            BIN_LOG(IVRA_LOG_ERR, "hang %d", u16Ret);
            (void)QTA_TaskDelay(kHangMs);
        }
    }
    for (;;) {
        u32 u32Events = 0;
        (void)QTA_EventRead(kEvtMsg | kEvtTimer, QTA_EVENT_ANY, 0, &u32Events);
        if ((u32Events & kEvtMsg) != 0) {
            pCore->ProcessMessages();
        }
        if ((u32Events & kEvtTimer) != 0) {
            pCore->OnTimer();
            if (++pCore->m_u16TickCount > 9) {
                pCore->m_u16TickCount = 0;
                IVRA_HeartBeatFeed();
            }
        }
    }
}

u16 CBinFrame::BinStart(u32 u32TaskId, bool bTimer)
{
    BIN_LOG(IVRA_LOG_ERR, "BinStart");
    m_u32TaskId = u32TaskId;
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_BIN, u32TaskId, kEvtMsg, kQueueDepth);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (bTimer && QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, kTickMs, 0, u32TaskId, QTA_TIMER_PERIODIC,
                                     RaiseTimerEvent) != 0) {
        return 2;
    }
    u16Ret = CheckCfgInfo();
    if (u16Ret != 0) {
        return u16Ret;
    }
    (void)RegisterRemovableModule(BinCertManager());
    /* the pending list is a member of the core and always there (step 5) */
    IBinPortAgent *pMsp = new (std::nothrow) CBinPortAgentMsp(m_stCfg.u16MspAdpModule);
    if (pMsp == nullptr || RegisterPortAgent(pMsp) != 0) {
        delete pMsp;
        return 4;
    }
    m_pOwnAgent = pMsp;
    for (IBinPortAgent *pAgent : m_apAgents) {
        if (pAgent == nullptr) {
            break;
        }
        u16Ret = pAgent->Start(this);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    u16Ret = BinFileTransfSessionInit(this);
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (IRemovableModule *pModule : m_apModules) {
        if (pModule == nullptr) {
            break;
        }
        u16Ret = pModule->Init(this);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    StartTimeSync();
    u16 (*const apfnServices[])(CBinFrame *) = {BinConfigServiceInit, BinAlarmServiceInit, BinPerformServiceInit,
                                                BinRealtimeMonitorInit, BinLogServiceInit, BinBattTestServiceInit,
                                                BinElabelServiceInit};
    for (auto pfnInit : apfnServices) {
        u16Ret = pfnInit(this);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

/* ---- registries and sequences ---- */

u16 CBinFrame::NextMsgSeq()
{
    if (m_u16MsgSeq == 0) {
        m_u16MsgSeq = 1;
    }
    return m_u16MsgSeq++;
}

u16 CBinFrame::NextNmsSeq() { return static_cast<u16>(20001u + (m_u32NmsSeq++ % 10000u)); }

u16 CBinFrame::RegisterPortAgent(IBinPortAgent *pAgent)
{
    if (pAgent == nullptr) {
        return 1;
    }
    for (IBinPortAgent *&pPlace : m_apAgents) {
        if (pPlace == pAgent) {
            return 0;
        }
        if (pPlace == nullptr) {
            pPlace = pAgent;
            return 0;
        }
    }
    return 1;
}

u16 CBinFrame::RegisterRemovableModule(IRemovableModule *pModule)
{
    if (pModule == nullptr) {
        return 1;
    }
    for (IRemovableModule *&pPlace : m_apModules) {
        if (pPlace == pModule) {
            return 0;
        }
        if (pPlace == nullptr) {
            pPlace = pModule;
            return 0;
        }
    }
    return 1;
}

u16 CBinFrame::GetActivePortModule() const
{
    return (m_u8ActiveAgent < kAgentPlaces && m_apAgents[m_u8ActiveAgent] != nullptr)
               ? m_apAgents[m_u8ActiveAgent]->PortModule()
               : 0xFFFF;
}

u8 CBinFrame::FindAgentByPort(u16 u16Module) const
{
    for (u8 i = 0; i < kAgentPlaces && m_apAgents[i] != nullptr; ++i) {
        if (m_apAgents[i]->PortModule() == u16Module) {
            return i;
        }
    }
    return kNoAgent;
}

/* ---- requests and their answers ---- */

u16 CBinFrame::PostMsg(u16 u16Dst, u16 u16Type, const void *pData, u16 u16Len, const char *pszFile, u32 u32Line)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, u16Type, NextMsgSeq(), u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    if (u16Len != 0 && pData != nullptr) {
        memcpy(IVRA_MsgPayload(pstMsg), pData, u16Len);
    }
    IVRA_TraceSendMsg(pstMsg, u16Len, pszFile, u32Line);
    if (IVRA_MsgPost(u16Dst, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 CBinFrame::SendRequest(const BinRequestDesc *pstReq, const char *pszFile, u32 u32Line)
{
    if (pstReq == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, pstReq->u16MsgType, NextMsgSeq(), pstReq->u16DataLen);
    if (pstMsg == nullptr) {
        return 1;
    }
    if (pstReq->u16DataLen != 0 && pstReq->pData != nullptr) {
        memcpy(IVRA_MsgPayload(pstMsg), pstReq->pData, pstReq->u16DataLen);
    }
    IVRA_TraceSendMsg(pstMsg, pstReq->u16DataLen, pszFile, u32Line);
    const u16 u16Ret = AddPendingRequest(pstReq->u16DstModule, pstMsg, pstReq->pfnCallback, pstReq->u16Word,
                                         pstReq->uCtx, pstReq->u16Ticks);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 CBinFrame::AddPendingRequest(u16 u16Dst, MsgHead *pstMsg, BinAnswerCallback pfnCb, u16 u16Word, uintptr_t uCtx,
                                 u16 u16Ticks)
{
    if (pstMsg == nullptr || m_u32Handle == 0) {
        return 12;
    }
    void *pMem = QTA_MemAlloc_F(m_u32Handle, 0, sizeof(BinPendingEntry), __FILE__, __LINE__);
    if (pMem == nullptr) {
        return 1;
    }
    BinPendingEntry *pEntry = new (pMem) BinPendingEntry{pstMsg->u16MsgType, pstMsg->u16Sequence, pfnCb, uCtx,
                                                          u16Word, u16Ticks, nullptr};
    if (IVRA_MsgPost(u16Dst, pstMsg, 1) != 0) {
        QTA_MemFree_F(m_u32Handle, pEntry, __FILE__, __LINE__);
        return 1;
    }
    pEntry->pNext = m_pstPending;
    m_pstPending = pEntry;
    return 0;
}

u16 CBinFrame::MatchPending(MsgHead *pstMsg)
{
    for (BinPendingEntry **ppLink = &m_pstPending; *ppLink != nullptr; ppLink = &(*ppLink)->pNext) {
        BinPendingEntry *pEntry = *ppLink;
        if (pEntry->u16MsgType == pstMsg->u16MsgType && pEntry->u16Sequence == pstMsg->u16Sequence) {
            *ppLink = pEntry->pNext;
            const u16 u16Ret =
                (pEntry->pfnCallback != nullptr) ? pEntry->pfnCallback(this, 0, pstMsg, pEntry->u16Word, pEntry->uCtx) : 0;
            QTA_MemFree_F(m_u32Handle, pEntry, __FILE__, __LINE__);
            return u16Ret;
        }
    }
    return 0;
}

void CBinFrame::AgePending()
{
    /* the expired entries first, their callbacks after the walk: a callback
     * that sends a new request does not see it aged in the same tick */
    BinPendingEntry *pExpired = nullptr;
    BinPendingEntry **ppLink = &m_pstPending;
    while (*ppLink != nullptr) {
        BinPendingEntry *pEntry = *ppLink;
        if (pEntry->u16Ticks > 0) {
            --pEntry->u16Ticks;
            ppLink = &pEntry->pNext;
            continue;
        }
        *ppLink = pEntry->pNext;
        pEntry->pNext = pExpired;
        pExpired = pEntry;
    }
    while (pExpired != nullptr) {
        BinPendingEntry *pEntry = pExpired;
        pExpired = pEntry->pNext;
        BIN_LOG(IVRA_LOG_INF, "Msg%x timeOut", pEntry->u16MsgType);
        if (pEntry->pfnCallback != nullptr) {
            (void)pEntry->pfnCallback(this, 1, nullptr, pEntry->u16Word, pEntry->uCtx);
        }
        QTA_MemFree_F(m_u32Handle, pEntry, __FILE__, __LINE__);
    }
}

size_t CBinFrame::PendingCount() const
{
    size_t uCount = 0;
    for (const BinPendingEntry *p = m_pstPending; p != nullptr; p = p->pNext) {
        ++uCount;
    }
    return uCount;
}

/* ---- messages and ticks ---- */

u16 CBinFrame::DispatchMessage(MsgHead *pstMsg)
{
    u16 u16Ret = 0;
    bool bTaken = false;
    for (const BinMsgHandlerRow &row : kInternalTable) {
        if (row.u16Key == pstMsg->u16MsgType) {
            u16Ret = (this->*row.pfnHandler)(pstMsg);
            bTaken = true;
            break;
        }
    }
    for (IRemovableModule *pModule : m_apModules) {
        if (bTaken || pModule == nullptr) {
            break;
        }
        bTaken = pModule->OnInternalMsg(this, pstMsg, pstMsg->u16MsgType, &u16Ret) != 0;
    }
    if (!bTaken) {
        u16Ret = MatchPending(pstMsg);
    }
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "msg:%x,err:%d", pstMsg->u16MsgType, u16Ret);
    }
    return u16Ret;
}

void CBinFrame::ProcessMessages()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_BIN, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        (void)DispatchMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void CBinFrame::OnTimer()
{
    AgePending();
    for (IRemovableModule *pModule : m_apModules) {
        if (pModule == nullptr) {
            break;
        }
        (void)pModule->OnTimer(this);
    }
    BinLogServiceTick(this);
    BinAlarmServiceTick(this);
    BinFileTransfTick();
    CBinRealtimeMonitor::GetInstance()->OnTick(m_u8LinkState);
    LinkTick();
}

/* ---- frames towards the NMS ---- */

u16 CBinFrame::BuildAndPost(u16 u16PortModule, MsgHead *pstMsg)
{
    const u16 u16Payload = pstMsg->u16PayloadLen;
    if (u16Payload <= BIN_FRAME_HEAD + 1) {
        return 1;
    }
    const u16 u16Body = static_cast<u16>(u16Payload - BIN_FRAME_HEAD - BIN_FRAME_CRC);
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u8 *p = pu8;
    *p++ = BIN_FRAME_VERSION;
    IVRA_PutU16BE(u16Body, &p);
    *p++ = 0;
    u8 *pCrc = pu8 + BIN_FRAME_HEAD + u16Body;
    IVRA_PutU16BE(BinCrc16(pu8 + BIN_FRAME_HEAD, u16Body), &pCrc);
    return IVRA_MsgPost(u16PortModule, pstMsg, 1);
}

u16 CBinFrame::SendNmsFrameTo(u16 u16PortModule, const BinNmsFrameDesc *pstFrame, const char *pszFile, u32 u32Line)
{
    if (pstFrame == nullptr || pstFrame->u16DataLen > 0xFFFFu - 10u) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_SEND, NextMsgSeq(),
                                    static_cast<u16>(pstFrame->u16DataLen + 10u));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstMsg) + BIN_FRAME_HEAD;
    IVRA_PutU16BE(pstFrame->u16Command, &p);
    IVRA_PutU16BE(pstFrame->u16Word, &p);
    if (pstFrame->u16DataLen != 0 && pstFrame->pData != nullptr) {
        memcpy(p, pstFrame->pData, pstFrame->u16DataLen);
    }
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, pszFile, u32Line);
    if (BuildAndPost(u16PortModule, pstMsg) != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return 0;
}

u16 CBinFrame::SendNmsAnswerByteTo(u16 u16PortModule, u16 u16Cmd, u16 u16Word, u8 u8Value)
{
    const BinNmsFrameDesc stFrame = {u16Cmd, u16Word, &u8Value, 1};
    return SendNmsFrameTo(u16PortModule, &stFrame, __FILE__, __LINE__);
}

u16 CBinFrame::SendNmsFrame(u16 u16Cmd, u16 u16Word, const void *pData, u16 u16Len, const char *pszFile, u32 u32Line)
{
    if (m_u8LinkState == BIN_LINK_CONNECTED) {
        const BinNmsFrameDesc stFrame = {u16Cmd, u16Word, pData, u16Len};
        (void)SendNmsFrameTo(GetActivePortModule(), &stFrame, pszFile, u32Line);
    }
    return 0;
}

u16 CBinFrame::SendNmsAnswerByte(u16 u16Cmd, u16 u16Word, u8 u8Value, const char *pszFile, u32 u32Line)
{
    return SendNmsFrame(u16Cmd, u16Word, &u8Value, 1, pszFile, u32Line);
}

u16 CBinFrame::SendNmsMsg(MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    if (m_u8LinkState != BIN_LINK_CONNECTED) {
        IVRA_MsgFree(pstMsg);
        return 0;
    }
    return BuildAndPost(GetActivePortModule(), pstMsg);
}

u16 CBinFrame::GetNmsCommand(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < BIN_RECV_WORD_AT - IVRA_MSG_HEAD_LEN) {
        return 0xFFFF;
    }
    const u8 *p = IVRA_MsgPayload(pstMsg) + (BIN_RECV_CMD_AT - IVRA_MSG_HEAD_LEN);
    u16 u16Cmd = 0;
    IVRA_GetU16BE(&p, &u16Cmd);
    return u16Cmd;
}

bool CBinFrame::GetNmsData(const MsgHead *pstMsg, u16 *pu16Word, const u8 **ppu8Data, u32 *pu32Len)
{
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN) {
        return false;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u8 *pl = pu8 + 2;
    u16 u16Body = 0;
    IVRA_GetU16BE(&pl, &u16Body);
    const u8 *pw = pu8 + (BIN_RECV_WORD_AT - IVRA_MSG_HEAD_LEN);
    IVRA_GetU16BE(&pw, pu16Word);
    /* the data as the frame declares it, never past the message */
    const u32 u32Len = (u16Body >= 4) ? u16Body - 4u : 0u;
    if (u32Len > static_cast<u32>(pstMsg->u16PayloadLen - (BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN))) {
        return false;
    }
    *ppu8Data = pu8 + (BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN);
    *pu32Len = u32Len;
    return true;
}

/* ---- frames from the NMS ---- */

u16 CBinFrame::OnLinkData(MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Len < 1) {
        return 0;
    }
    switch (pu8[0]) {
    case 3: {
        if (u16Len < 5) {
            return BIN_RES_CRC;
        }
        const u8 *p = pu8 + 1;
        IVRA_GetU32BE(&p, &m_u32ServerIp);
        snprintf(m_szServer, sizeof(m_szServer), "%d.%d.%d.%d", (m_u32ServerIp >> 24) & 0xFF,
                 (m_u32ServerIp >> 16) & 0xFF, (m_u32ServerIp >> 8) & 0xFF, m_u32ServerIp & 0xFF);
        return 0;
    }
    case 4:
        if (pstMsg->u16SrcModule == GetActivePortModule()) {
            m_u8LinkState = BIN_LINK_IDLE;
            m_u16RetryTicks = 0;
        }
        return 0;
    case 1:
        break;
    default:
        return 0;
    }
    /* kind, version, length, flag, at least command and word, CRC */
    if (u16Len < 1 + BIN_FRAME_HEAD) {
        return BIN_RES_CRC;
    }
    if (pu8[1] != BIN_FRAME_VERSION) {
        return BIN_RES_VERSION;
    }
    const u8 *p = pu8 + 2;
    u16 u16Body = 0;
    IVRA_GetU16BE(&p, &u16Body);
    if (u16Body < 4 || static_cast<u32>(u16Len) < 1u + BIN_FRAME_HEAD + u16Body + BIN_FRAME_CRC) {
        return BIN_RES_CRC;
    }
    const u8 *pCrc = pu8 + 1 + BIN_FRAME_HEAD + u16Body;
    u16 u16Crc = 0;
    IVRA_GetU16BE(&pCrc, &u16Crc);
    if (u16Crc != BinCrc16(pu8 + 1 + BIN_FRAME_HEAD, u16Body)) {
        return BIN_RES_CRC;
    }
    return Gate(pstMsg);
}

u16 CBinFrame::Gate(MsgHead *pstMsg)
{
    const u16 u16Cmd = GetNmsCommand(pstMsg);
    const bool bActivePort = pstMsg->u16SrcModule == GetActivePortModule();
    u16 u16Ret = 0;
    if (u16Cmd == BIN_CMD_REAUTH) {
        /* Once the NMS is logged in, only the active port may drop the link:
         * an unauthenticated frame on another port must not end it. */
        if (m_u8LinkState != BIN_LINK_IDLE && m_u8LinkState <= BIN_LINK_CONNECTED && !bActivePort) {
            u16Ret = BIN_RES_OTHER_PORT;
        } else {
            OnReauth(pstMsg);
            return 0;
        }
    } else if (m_u8LinkState == BIN_LINK_IDLE && u16Cmd != BIN_CMD_LOGIN) {
        u16Ret = BIN_RES_STATE0;
    } else if (m_u8LinkState == BIN_LINK_AUTH && u16Cmd != BIN_CMD_LOGIN && u16Cmd != BIN_CMD_CONNECT) {
        u16Ret = BIN_RES_STATE1;
    } else if (m_u8LinkState == BIN_LINK_CONNECTED && !bActivePort) {
        u16Ret = BIN_RES_OTHER_PORT;
    }
    if (u16Ret == 0) {
        m_u16RetryTicks = BIN_LINK_TICKS;
        m_u16IdleTicks = BIN_LINK_TICKS;
        bool bFound = false;
        for (const BinMsgHandlerRow &row : kNmsCmdTable) {
            if (row.u16Key == u16Cmd) {
                u16Ret = (this->*row.pfnHandler)(pstMsg);
                bFound = true;
                break;
            }
        }
        for (IRemovableModule *pModule : m_apModules) {
            if (bFound || pModule == nullptr) {
                break;
            }
            bFound = pModule->OnNmsCommand(this, pstMsg, u16Cmd, 0) != 0;
        }
    }
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "cmd:%x,err:%d", u16Cmd, u16Ret);
    }
    return 0;
}

u16 CBinFrame::OnKeepAlive(MsgHead *) { return 0; }

u16 CBinFrame::OnConfigCmd(MsgHead *pstMsg)
{
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    return (pSvc != nullptr) ? pSvc->OnNmsCommand(pstMsg, GetNmsCommand(pstMsg)) : 0;
}

u16 CBinFrame::OnMonitorCmd(MsgHead *pstMsg)
{
    CBinRealtimeMonitor *pMon = CBinRealtimeMonitor::GetInstance();
    return (pMon != nullptr) ? pMon->OnNmsCommand(pstMsg, GetNmsCommand(pstMsg)) : 0;
}

/* ---- internal messages for the services ---- */

u16 CBinFrame::OnSignalReport(MsgHead *pstMsg)
{
    for (IBinPortAgent *pAgent : m_apAgents) {
        if (pAgent == nullptr) {
            break;
        }
        pAgent->OnSignalReport(this, pstMsg);
    }
    FollowSignal(pstMsg);
    /* the real-time monitor's, else the configuration service's */
    CBinRealtimeMonitor *pMon = CBinRealtimeMonitor::GetInstance();
    if (pMon != nullptr && pMon->OwnsSignalReport(pstMsg) != 0) {
        return pMon->OnSignalReport(pstMsg, pstMsg->u16Sequence);
    }
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    return (pSvc != nullptr) ? pSvc->OnSigReport(pstMsg) : 0;
}

void CBinFrame::FollowSignal(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u8 *pEnd = pu8 + pstMsg->u16PayloadLen;
    if (pstMsg->u16PayloadLen < 4) {
        return;
    }
    const u8 *p = pu8;
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    IVRA_GetU16LE(&p, &u16EquipId);
    IVRA_GetU16LE(&p, &u16Count);
    if (u16EquipId != m_stCfg.u16FollowedEquipId) {
        return;
    }
    for (u16 i = 0; i < u16Count && pEnd - p >= 4; ++i) {
        u16 u16Sig = 0;
        u16 u16Len = 0;
        IVRA_GetU16LE(&p, &u16Sig);
        IVRA_GetU16LE(&p, &u16Len);
        if (pEnd - p < u16Len) {
            break;
        }
        if (u16Sig == m_stCfg.u16FollowedSig && u16Len >= 4) {
            const u8 *pValue = p;
            IVRA_GetU32LE(&pValue, &m_stCfg.u32FollowedValue);
            BIN_LOG(IVRA_LOG_INF, "! %d", m_stCfg.u32FollowedValue);
            break;
        }
        p += u16Len;
    }
    return;
}

u16 CBinFrame::OnEquipChange(MsgHead *pstMsg)
{
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    return (pSvc != nullptr) ? pSvc->OnEquipChange(pstMsg) : 0;
}
u16 CBinFrame::OnAlarmReport(MsgHead *pstMsg)
{
    CBinAlarmService *pSvc = CBinAlarmService::GetInstance();
    return (pSvc != nullptr) ? pSvc->OnAlarmReport(pstMsg) : 0;
}

u16 CBinFrame::OnPerfReport(MsgHead *pstMsg)
{
    CBinPerformService *pSvc = CBinPerformService::GetInstance();
    return (pSvc != nullptr) ? pSvc->OnPerfReport(pstMsg) : 0;
}

u16 CBinFrame::OnDataServiceCmd(MsgHead *pstMsg)
{
    CBinAlarmService *pAlarm = CBinAlarmService::GetInstance();
    CBinPerformService *pPerf = CBinPerformService::GetInstance();
    CBinElecLabel *pLabel = CBinElecLabel::GetInstance();
    switch (GetNmsCommand(pstMsg)) {
    case BIN_CMD_ALM_SYNC: return (pAlarm != nullptr) ? pAlarm->OnSyncCmd(pstMsg) : 0;
    case BIN_CMD_ALM_CLEAR: return (pAlarm != nullptr) ? pAlarm->OnClearCmd(pstMsg) : 0;
    case BIN_CMD_PERF_PERIOD_SET: return (pPerf != nullptr) ? pPerf->OnPeriodCmd(pstMsg) : 0;
    case BIN_CMD_SIG_QUERY: return (pLabel != nullptr) ? pLabel->OnQueryCmd(pstMsg) : 0;
    default: return 0;
    }
}
