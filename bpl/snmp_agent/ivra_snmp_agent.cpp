/*
 * The SNMP agent's task: start-up, the loop, the wait for answers and the
 * dispatch of module 27's messages (see ivra_snmp_agent.h).
 */
#include "ivra_snmp_agent.h"

#include <cstring>
#include <new>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_system.h"
#include "qta.h"
#include "snmp_handlers.h"
#include "snmp_mem.h"
#include "snmp_netsnmp.h"

// Runs the SNMP agent as one task that turns timer ticks and queued messages into work. Init
// stores the product hooks, creates the task and registers its message queue; TaskBody starts two
// timers, brings the agent up through StartServing and then loops on three event bits. WaitReply
// is the single place here that receives messages: the loop uses it to empty the queue, and a
// caller that needs an answer uses it to wait. Messages that must not run inside a request are
// parked by Keep and handled by DispatchKept once the poll step has returned.
#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

const SnmpProductOps *g_pSnmpProductOps = nullptr;
u32 g_uiSnmpAgentRunning = 0;
u32 g_ulSnmpMemHandle = 0;
char SnmpRequesterName[32] = "unknown";
char SnmpRequesterLabel[32] = "";

namespace {

constexpr u32 kTaskPriority = 9;
constexpr u32 kTaskStack = 4194304;

/* A subscription at start that did not leave (the receiving module's queue full: the equipment manager's task
 * takes no messages before the unit's whole start has ended) is posted again a second of board time later, for
 * ten minutes at most, longer than any start: one refusal must not leave the agent unserved for the unit's
 * whole run. */
constexpr u32 kSubscribeTries = 600;
constexpr u32 kSubscribeRetryMs = 1000;

CSnmpAgent *g_pSnmpAgent = nullptr;

// Blocks the calling task between tries. With 600 tries and 1000 ms between them, the last post
// comes after 599 delays, just under ten minutes. The code of the last refused post is returned.
template <typename Post>
u16 PostUntilTaken(Post post)
{
    for (u32 u32Try = 1;; ++u32Try) {
        const u16 u16Ret = post();
        if (u16Ret == 0 || u32Try >= kSubscribeTries) {
            return u16Ret;
        }
        (void)QTA_TaskDelay(kSubscribeRetryMs);
    }
}

// The timer callbacks raise an event bit and do nothing else, so the polling and refreshing
// themselves run in HandleEvents on the agent's own task. The argument is the task id that
// TaskBody gave when it started the timer.
void RaisePoll(uintptr_t uTask) { QTA_EventWrite(static_cast<u32>(uTask), IVRA_SNMP_EVT_POLL); }
void RaiseRefresh(uintptr_t uTask) { QTA_EventWrite(static_cast<u32>(uTask), IVRA_SNMP_EVT_REFRESH); }

u16 RollbackConverter(const char *pszNew, u16 u16NewLen, const char *pszOld, u16 u16OldLen)
{
    return CSnmpAgentUsrMgmt::SettingsRollback(pszNew, u16NewLen, pszOld, u16OldLen);
}

/* The messages a nested wait leaves for after the poll step. */
bool KeptWhileServing(u16 u16Type)
{
    // Alarm reports are not listed, so a nested wait dispatches them at once; their row rebuild is
    // still deferred through m_uiAlarmReported.
    switch (u16Type) {
        case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
        case IVRA_MSG_EQ_EQUIP_CHANGE:
        case IVRA_MSG_EQ_SIG_REPORT:
        case IVRA_MSG_SNMP_GET_CFG:
        case IVRA_MSG_SNMP_SET_CFG:
        case IVRA_MSG_SNMP_GET_TRAPS:
        case IVRA_MSG_SNMP_SET_TRAPS:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Creates the single agent on first use, by placement new in memory from the SNMP pool. It returns
// null when there is no pool or no memory; nothing is remembered of the failure, so a later call
// tries again.
CSnmpAgent *CSnmpAgent::GetInstance()
{
    if (g_pSnmpAgent == nullptr) {
        if (SnmpMemHandle() == 0) {
            return nullptr;
        }
        void *pMem = QTA_MemAlloc_F(g_ulSnmpMemHandle, 0, sizeof(CSnmpAgent), __FILE__, __LINE__);
        g_pSnmpAgent = (pMem != nullptr) ? new (pMem) CSnmpAgent : nullptr;
    }
    return g_pSnmpAgent;
}

CIvraSnmpAgentBase *IvraGetSnmpAgentInstance(void) { return CSnmpAgent::GetInstance(); }

// m_uiConfigChanged starts at 1, so the first poll step is handed a pending change without anyone
// calling SetConfigChanged.
CSnmpAgent::CSnmpAgent()
    : m_ucSignalDiffer(0), m_astAlarmLevelMap{}, m_usColumnCacheNum(0), m_ulTaskId(0), m_ulPollTimer(0),
      m_ulRefreshTimer(0), m_uiConfigChanged(1), m_uiAlarmReported(0), m_apstKept{}, m_u32KeptCount(0),
      m_apstPendingTrap{}, m_u32PendingTraps(0), m_astTableCache{}, m_astColumnCache{}
{
}

// The switch is held twice, here and in CSnmpMsg; changing it through this method keeps the two
// equal.
void CSnmpAgent::SetSignalDiffer(u8 u8On)
{
    m_ucSignalDiffer = u8On;
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg != nullptr) {
        pMsg->SetSignalDiffer(u8On);
    }
}

u16 CSnmpAgent::Init(u8 u8SignalDiffer, const SnmpProductOps *pOps)
{
    // Hooks and switch are stored before the task exists, because the task may run as soon as it
    // is created.
    g_pSnmpProductOps = pOps;
    SetSignalDiffer(u8SignalDiffer);
    u32 u32Ret = QTA_TaskCreate("SNMP_AGENT", &m_ulTaskId, TaskEntry, kTaskPriority, kTaskStack, 0, nullptr);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    // Registration needs the task id that QTA_TaskCreate wrote, so it cannot come first.
    return IVRA_MsgModuleReg(IVRA_MODULE_SNMP, m_ulTaskId, IVRA_SNMP_EVT_MSG, IVRA_SNMP_QUEUE_DEPTH);
}

// Returns the global buffer itself, not a copy; a caller that needs the name beyond the current
// request must copy it.
char *CSnmpAgent::GetUserName() { return SnmpRequesterName; }

void CSnmpAgent::TaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3)
{
    (void)u32Arg0;
    (void)u32Arg1;
    (void)u32Arg2;
    (void)u32Arg3;
    CSnmpAgent *pAgent = GetInstance();
    if (pAgent != nullptr) {
        pAgent->TaskBody();
    }
}

void CSnmpAgent::TaskBody()
{
    // The task reads its own id here and passes it to both timers, so their events arrive at this
    // task.
    const uintptr_t uTask = static_cast<uintptr_t>(QTA_TaskCurrentIdGet());
    u32 u32Ret = QTA_ReltmrCbkStart(&m_ulPollTimer, g_ulSnmpMemHandle, IVRA_SNMP_POLL_MS, IVRA_SNMP_POLL_MS, uTask,
                                    QTA_TIMER_PERIODIC, RaisePoll);
    if (u32Ret != 0) {
        SNMP_LOG("SnmpAgent::QTA_ReltmrCbkStart Failed(Ret=%d)!", static_cast<int>(u32Ret));
        return;
    }
    u32Ret = QTA_ReltmrCbkStart(&m_ulRefreshTimer, g_ulSnmpMemHandle, IVRA_SNMP_REFRESH_MS, IVRA_SNMP_REFRESH_MS,
                                uTask, QTA_TIMER_PERIODIC, RaiseRefresh);
    if (u32Ret != 0) {
        SNMP_LOG("SnmpAgent::QTA_ReltmrCbkStart Failed(Ret=%d)!", static_cast<int>(u32Ret));
        return;
    }
    // A failed start returns before the loop, and no event is handled afterwards.
    if (StartServing() != 0) {
        return;
    }
    for (;;) {
        // Several bits can come back from one read; HandleEvents tests each of them. The wait
        // stays outside the dead-loop check, which brackets just the handling.
        u32 u32Events = 0;
        (void)QTA_EventRead(IVRA_SNMP_EVT_MSG | IVRA_SNMP_EVT_POLL | IVRA_SNMP_EVT_REFRESH, QTA_EVENT_ANY, 0,
                            &u32Events);
        QTA_DeadLoopCheckBegin();
        HandleEvents(u32Events);
        QTA_DeadLoopCheckEnd();
    }
}

// The order matters: the MIB objects come first, then the net-snmp preparation, the users and last
// the server. The first failing step ends the start with a nonzero code.
u16 CSnmpAgent::StartServing()
{
    u16 u16Ret = m_cMibInit.CreateMib();
    if (u16Ret != 0) {
        SNMP_LOG("SnmpAgent::Init Mib Object Failed(Ret=%d)!", u16Ret);
        return u16Ret;
    }
    if (SnmpNetSnmpPrepare() != 0) {
        SNMP_LOG("SnmpAgent::Init Snmp Agent Server Failed!");
        return 1;
    }
    (void)setup_engineID(nullptr, nullptr);
    // The hook is installed before StartUserMgmt so that it is already in place while the users
    // are set up. The engine ID also precedes the users, since SNMPv3 localizes user keys with it.
    CSnmpAgentUsrMgmt::SetApplyHook(SnmpApplyToNetSnmp);
    u16Ret = m_cUsrMgmt.StartUserMgmt();
    if (u16Ret != 0) {
        SNMP_LOG("SnmpAgent::User Mgmt Init Failed(Ret=%d)!", u16Ret);
        return u16Ret;
    }
    if (SnmpAgentInitServer() != 0) {
        SNMP_LOG("SnmpAgent::Init Snmp Agent Server Failed!");
        return 1;
    }
    // Until this is 1, WaitReply frees unrelated messages without dispatching them. It is
    // therefore set before Subscribe, whose answers and reports would otherwise be lost.
    g_uiSnmpAgentRunning = 1;
    (void)IVRA_RegConvertFileFunc(RollbackConverter);
    if (Subscribe() != 0) {
        return 1;
    }
    Refresh();
    (void)IVRA_HeartBeatReg(IVRA_SNMP_HEARTBEAT);
    IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, "snmp agent serves UDP port %d", g_stSnmpSettings.u16Port);
    return 0;
}

/* Equipment changes (the answer lists what is there), alarm reports, and
 * the battery group's test state. */
u16 CSnmpAgent::Subscribe()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg == nullptr) {
        return 1;
    }
    // The lambda below captures this array by reference; that holds because PostUntilTaken
    // finishes all its tries before Subscribe returns.
    const u8 au8AllReports[2] = {1, 0};
    if (PostUntilTaken([pMsg] {
            return pMsg->PostRequest(IVRA_MODULE_SNMP, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, nullptr, 0);
        }) != 0 ||
        PostUntilTaken([pMsg, &au8AllReports] {
            return pMsg->PostRequest(IVRA_MODULE_SNMP, IVRA_MODULE_ALARM, IVRA_MSG_ALM_REG_REPORT, au8AllReports,
                                     sizeof(au8AllReports));
        }) != 0) {
        return 1;
    }
    // Each subscription is posted after the one before it was taken. None of the answers is
    // awaited here; they reach DispatchMsg later as ordinary messages.
    return PostUntilTaken([pMsg] { return pMsg->RegisterTypeSignal(SNMP_BATT_GROUP_TYPE, SNMP_BATT_TEST_STATE_SIG); });
}

void CSnmpAgent::HandleEvents(u32 u32Events)
{
    if ((u32Events & IVRA_SNMP_EVT_MSG) != 0) {
        // One event bit can stand for several messages, so the queue is drained: with a limit of
        // 0, WaitReply goes on until its first empty receive and then returns 1, the normal end
        // here.
        MsgHead *pstUnused = nullptr;
        (void)WaitReply(&pstUnused, 0, 0, 0);
    }
    if ((u32Events & IVRA_SNMP_EVT_POLL) != 0) {
        SnmpAgentPollStep(&m_uiConfigChanged);
        // Runs right after the poll step, when net-snmp is no longer inside a request and the kept
        // messages may change rows and settings.
        DispatchKept();
    }
    if ((u32Events & IVRA_SNMP_EVT_REFRESH) != 0) {
        Refresh();
        (void)IVRA_HeartBeatFeed();
    }
    FlushPendingTraps();
    // However many alarm reports arrived during this pass, the rows are rebuilt once, after the
    // queue and the traps have been dealt with.
    if (m_uiAlarmReported == 1) {
        RebuildAlarmRows();
        m_uiAlarmReported = 0;
    }
}

// Waits for the message that matches both type and sequence; on 0 the caller owns it and must free
// it. u32MaxEmpty counts empty receives in a row: with 3, the fourth one returns 1, and any
// message in between starts the count again, so a busy queue prolongs the wait.
u16 CSnmpAgent::WaitReply(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    u32 u32Empty = 0;
    for (;;) {
        QTA_TaskDelay(20);
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(IVRA_MODULE_SNMP, &pstMsg, 1) != 0 || pstMsg == nullptr) {
            if (u32Empty >= u32MaxEmpty) {
                return 1;
            }
            ++u32Empty;
            continue;
        }
        u32Empty = 0;
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        if (pstMsg->u16Sequence == u16Sequence && pstMsg->u16MsgType == u16Type) {
            *ppstOut = pstMsg;
            return 0;
        }
        if (g_uiSnmpAgentRunning == 1) {
            // Keep takes ownership, so this path must skip the IVRA_MsgFree below. When the list
            // is full Keep returns false, and the message is dispatched at once and freed like any
            // other.
            if (SnmpServingRequest() != 0 && KeptWhileServing(pstMsg->u16MsgType) && Keep(pstMsg)) {
                continue;   /* handled, in its order, after the poll step */
            }
            DispatchMsg(pstMsg);
        }
        IVRA_MsgFree(pstMsg);
    }
}

bool CSnmpAgent::Keep(const MsgHead *pstMsg)
{
    if (m_u32KeptCount >= IVRA_SNMP_QUEUE_DEPTH) {
        return false;
    }
    m_apstKept[m_u32KeptCount++] = const_cast<MsgHead *>(pstMsg);
    return true;
}

void CSnmpAgent::DispatchKept()
{
    u32 u32Count = m_u32KeptCount;
    // The list is copied and emptied before the first dispatch, so a message kept while these are
    // handled starts a new list and overwrites none still to be handled.
    MsgHead *apstMsgs[IVRA_SNMP_QUEUE_DEPTH];
    memcpy(apstMsgs, m_apstKept, u32Count * sizeof(MsgHead *));
    m_u32KeptCount = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        DispatchMsg(apstMsgs[i]);
        IVRA_MsgFree(apstMsgs[i]);
    }
}

void CSnmpAgent::DispatchMsg(const MsgHead *pstMsg)
{
    switch (pstMsg->u16MsgType) {
        case IVRA_MSG_SNMP_GET_CFG:   (void)OnGetConfig(pstMsg); break;
        case IVRA_MSG_SNMP_SET_CFG:   (void)OnSetConfig(pstMsg); break;
        case IVRA_MSG_SNMP_GET_TRAPS: (void)OnGetTraps(pstMsg); break;
        case IVRA_MSG_SNMP_SET_TRAPS: (void)OnSetTraps(pstMsg); break;
        // The equipment manager's answer to the subscription carries the same type as the request
        // and holds the equipment list.
        case IVRA_MSG_EQ_REG_EQUIP_CHANGE: {
            CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
            if (pMsg != nullptr) {
                pMsg->TakeEquipList(pstMsg, HasTableForType, RebuildTypeRows);
            }
            break;
        }
        case IVRA_MSG_EQ_EQUIP_CHANGE: {
            CPayloadReader reader(pstMsg);
            const u16 u16Added = reader.U16();
            const u16 u16Type = reader.U16();
            const u16 u16EquipId = reader.U16();
            CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
            // The three values are used only when the payload was long enough for all of them; the
            // reader is asked once, after the last read.
            if (reader.Ok() && pMsg != nullptr) {
                pMsg->OnEquipChange(u16Added, u16Type, u16EquipId);
                RebuildTypeRows(u16Type);
            }
            break;
        }
        case IVRA_MSG_EQ_SIG_REPORT:  OnSigReport(pstMsg); break;
        case IVRA_MSG_ALM_REPORT:
            (void)OnAlarmReport(pstMsg);
            m_uiAlarmReported = 1;
            break;
        default: break;
    }
}

// Sends a 16-bit result, low byte first: 0x0123 goes out as 0x23, 0x01. Without memory for the
// message, no answer is sent.
void CSnmpAgent::AnswerResult(u16 u16Result, u16 u16Type, u16 u16Dst, u16 u16Sequence)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SNMP, u16Type, u16Sequence, 2);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    p[0] = static_cast<u8>(u16Result);
    p[1] = static_cast<u8>(u16Result >> 8);
    IVRA_TraceSendMsg(pstMsg, 2, __FILE__, __LINE__);
    u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        SNMP_LOG("post msg fail! dstid=0x%x msgtype=0x%x ret=0x%x\n", u16Dst, u16Type, u16Ret);
        // A refused message still belongs to the sender and is freed here; an accepted one must
        // not be touched again.
        IVRA_MsgFree(pstMsg);
    }
}
