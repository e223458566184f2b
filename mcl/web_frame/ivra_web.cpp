/*
 * Web bridge: module 21 and task "WEBTASK" between the unit's modules and
 * web_server (see ivra_web.h for the queue format).
 *
 * Nothing web_server does can stall or mislead the task: sends never wait
 * (a full queue drops the message and counts it), an inbound message is
 * posted as coming from module 21 whatever source it names, and a message
 * that breaks the format's limits is dropped whole. web_server is started
 * through the board's process service with an argument vector and its
 * process id kept, so a restart signals that process and no other.
 */
#include "ivra_web.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"

#define WEB_LOG(...) IVRA_LOG(IVRA_MODULE_WEB, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kMsgEvent = 0x1;
constexpr u32 kTickEvent = 0x2;
constexpr u32 kTaskPriority = 13;
constexpr u32 kTaskStack = 61440;
constexpr u32 kModuleDepth = 64;

/* The fixed pre-send types: these go out under WEB_MTYPE_REG_SEND. */
constexpr u16 kPreSendTypes[] = {
    IVRA_MSG_USR_KICKED_OUT,
    IVRA_MSG_EQ_EQUIP_CHANGE,
    IVRA_MSG_EQ_EQUIP_INFO_CHANGE,
    IVRA_MSG_WEB_NOTIFY_VALUE,
    IVRA_MSG_WEB_NOTIFY_RECORD,
    IVRA_MSG_TIME_CHANGED,
};

char g_acWebServerCmd[IVRA_WEB_CMD_LEN] = {0};
u32 g_u32WebHandle = 0;

/* One queue message: the native mtype and its text, one byte beyond the
 * largest text so that a longer one shows as too long rather than cut. */
struct QueueBuf {
    long lMType;
    u8 au8Text[WEB_TEXT_MAX + 1];
};

void Put16(u8 *p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
void Put32(u8 *p, u32 v)
{
    Put16(p, static_cast<u16>(v));
    Put16(p + 2, static_cast<u16>(v >> 16));
}
u16 Get16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Get32(const u8 *p) { return Get16(p) | (static_cast<u32>(Get16(p + 2)) << 16); }

void PutHead(u8 *p, const MsgHead *pstMsg)
{
    Put16(p + 0, pstMsg->u16SrcModule);
    Put16(p + 2, pstMsg->u16DstModule);
    Put16(p + 4, pstMsg->u16MsgType);
    Put16(p + 6, pstMsg->u16Sequence);
    Put16(p + 8, pstMsg->u16Reserved);
    Put16(p + 10, pstMsg->u16PayloadLen);
}

/* Reads one queue message of that kind without waiting: its text length, -1 when none. */
s32 TakeText(int iQueue, long lMType, QueueBuf *pBuf)
{
    if (iQueue < 0) {
        return -1;
    }
    const ssize_t iLen = msgrcv(iQueue, pBuf, sizeof(pBuf->au8Text), lMType, IPC_NOWAIT | MSG_NOERROR);
    return (iLen < 0) ? -1 : static_cast<s32>(iLen);
}

struct NextFragment {
    int iQueue;
    long lMType;
    QueueBuf *pBuf;
};

/* The next fragment of a message, given the sender 100 ms to put it. */
s32 TakeNextFragment(void *pCtx, u8 *pText, u32 u32Size)
{
    NextFragment *pNext = static_cast<NextFragment *>(pCtx);
    (void)QTA_TaskDelay(WEB_FRAGMENT_WAIT_MS);
    const s32 s32Len = TakeText(pNext->iQueue, pNext->lMType, pNext->pBuf);
    if (s32Len < 0) {
        return -1;
    }
    const u32 u32Len = (static_cast<u32>(s32Len) < u32Size) ? static_cast<u32>(s32Len) : u32Size;
    if (pText != pNext->pBuf->au8Text) {
        memcpy(pText, pNext->pBuf->au8Text, u32Len);
    }
    return s32Len;
}

struct QueuePut {
    int iQueue;
    long lMType;
    QueueBuf *pBuf;
    bool bFragment;
};

constexpr u32 kSendRetryMs = 10;

bool PutText(void *pCtx, const u8 *pText, u32 u32Len)
{
    QueuePut *pPut = static_cast<QueuePut *>(pCtx);
    if (pPut->iQueue < 0) {
        return false;
    }
    pPut->pBuf->lMType = pPut->lMType;
    if (pText != pPut->pBuf->au8Text) {
        memcpy(pPut->pBuf->au8Text, pText, u32Len);
    }
    if (msgsnd(pPut->iQueue, pPut->pBuf, u32Len, IPC_NOWAIT) == 0) {
        return true;
    }
    /* A fragment gets the time a reader takes for one (as the bridge's own
     * reassembly gives), in steps that never block: a reader at its pace
     * gets the whole message, one that has stopped costs the task 100 ms. */
    for (u32 u32Waited = 0; pPut->bFragment && errno == EAGAIN && u32Waited < WEB_FRAGMENT_WAIT_MS;
         u32Waited += kSendRetryMs) {
        (void)QTA_TaskDelay(kSendRetryMs);
        if (msgsnd(pPut->iQueue, pPut->pBuf, u32Len, IPC_NOWAIT) == 0) {
            return true;
        }
    }
    return false;
}

/* Whether a queue is the unit's own: made by and belonging to the unit's
 * user, mode 0600. */
bool QueueIsOwn(int iQueue)
{
    struct msqid_ds stDs;
    memset(&stDs, 0, sizeof(stDs));
    const uid_t uid = geteuid();
    return msgctl(iQueue, IPC_STAT, &stDs) == 0 && stDs.msg_perm.uid == uid && stDs.msg_perm.cuid == uid &&
           (stDs.msg_perm.mode & 0777) == WEB_QUEUE_MODE;
}

/* Room for two messages of the largest size (17 full queue texts each), so
 * that a reader at its own pace still gets a whole fragmented message from
 * sends that never wait. Best effort: a system that refuses keeps its size. */
void MakeRoom(int iQueue)
{
    constexpr unsigned long kWantBytes = 2ul * 17ul * WEB_TEXT_MAX;
    struct msqid_ds stDs;
    memset(&stDs, 0, sizeof(stDs));
    if (msgctl(iQueue, IPC_STAT, &stDs) == 0 && stDs.msg_qbytes < kWantBytes) {
        stDs.msg_qbytes = kWantBytes;
        (void)msgctl(iQueue, IPC_SET, &stDs);
    }
}

/* Opens the queue of the key; one found wider than 0600 or of another user
 * is removed and made anew. -1 when no queue of the unit's own comes. */
int OpenOwnQueue(key_t key)
{
    if (key == static_cast<key_t>(-1)) {
        return -1;
    }
    for (int iTry = 0; iTry < 3; ++iTry) {
        const int iQueue = msgget(key, IPC_CREAT | WEB_QUEUE_MODE);
        if (iQueue < 0) {
            return -1;
        }
        if (QueueIsOwn(iQueue)) {
            MakeRoom(iQueue);
            return iQueue;
        }
        if (msgctl(iQueue, IPC_RMID, nullptr) != 0) {
            return -1;
        }
    }
    return -1;
}

void WebTimerCallback(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), kTickEvent); }

void WebTaskEntry(u32, u32, u32, u32)
{
    const s32 s32Self = QTA_TaskCurrentIdGet();
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_WEB, static_cast<u32>(s32Self), kMsgEvent, kModuleDepth);
    if (u16Ret != 0) {
        WEB_LOG("module web reg to message manager failed: 0x%X", u16Ret);
        return;
    }
    CWebFrame *pWeb = IvraGetWebInstance();
    if (pWeb == nullptr) {
        WEB_LOG("web frame instance is null");
        return;
    }
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(kMsgEvent | kTickEvent, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        (void)QTA_DeadLoopCheckBegin();
        if ((u32Events & kMsgEvent) != 0) {
            pWeb->RelayToWeb();
        }
        if ((u32Events & kTickEvent) != 0) {
            pWeb->PollTick();
        }
        (void)QTA_DeadLoopCheckEnd();
    }
}

}  // namespace

/* ---- codec ---- */

u16 WebReadMessage(const u8 *pText, u32 u32Len, WebTakeNext pfnNext, void *pCtx, MsgHead **ppstMsg)
{
    *ppstMsg = nullptr;
    if (pText == nullptr || u32Len < WEB_TEXT_HEAD || u32Len > WEB_TEXT_MAX) {
        return WEB_READ_BROKEN;
    }
    const u16 u16Total = Get16(pText + 10);
    const bool bFragmented = Get32(pText + 12) == WEB_MARK_FRAGMENT;
    u32 u32Data = u32Len - WEB_TEXT_HEAD;
    if (bFragmented) {
        const u16 u16FragLen = Get16(pText + 18);
        if (u16FragLen > WEB_DATA_MAX || u16FragLen != u32Data || u16FragLen > u16Total) {
            return WEB_READ_BROKEN;
        }
    } else if (u32Data != u16Total) {
        return WEB_READ_BROKEN;   /* the payload must be the bytes received (at most 4076) */
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(Get16(pText), Get16(pText + 4), Get16(pText + 6), u16Total);
    if (pstMsg == nullptr) {
        return WEB_READ_NO_MEMORY;
    }
    pstMsg->u16DstModule = Get16(pText + 2);
    pstMsg->u16Reserved = Get16(pText + 8);
    u8 *pPayload = IVRA_MsgPayload(pstMsg);
    memcpy(pPayload, pText + WEB_TEXT_HEAD, u32Data);
    if (!bFragmented) {
        *ppstMsg = pstMsg;
        return WEB_READ_OK;
    }
    /* the fragments follow: each 4076 bytes but the last, adding up to the total */
    u32 u32Have = u32Data;
    u8 au8Next[WEB_TEXT_MAX + 1];
    for (;;) {
        const s32 s32Len = (pfnNext != nullptr) ? pfnNext(pCtx, au8Next, sizeof(au8Next)) : -1;
        if (s32Len < 0) {
            WEB_LOG("recv long message error.");
            break;
        }
        const u32 u32Next = static_cast<u32>(s32Len);
        if (u32Next < WEB_TEXT_HEAD || u32Next > WEB_TEXT_MAX || Get32(au8Next + 12) != WEB_MARK_FRAGMENT) {
            break;
        }
        const u16 u16Number = Get16(au8Next + 16);
        const u16 u16FragLen = Get16(au8Next + 18);
        if (u16FragLen > WEB_DATA_MAX || u16FragLen != u32Next - WEB_TEXT_HEAD || u32Have + u16FragLen > u16Total) {
            break;
        }
        memcpy(pPayload + u32Have, au8Next + WEB_TEXT_HEAD, u16FragLen);
        u32Have += u16FragLen;
        if (u16Number == WEB_FRAGMENT_LAST) {
            if (u32Have != u16Total) {
                break;
            }
            *ppstMsg = pstMsg;
            return WEB_READ_OK;
        }
    }
    IVRA_MsgFree(pstMsg);
    return WEB_READ_BROKEN;
}

u32 WebWriteMessage(const MsgHead *pstMsg, WebPutText pfnPut, void *pCtx, bool *pbFragmented)
{
    u8 au8Text[WEB_TEXT_MAX];
    PutHead(au8Text, pstMsg);
    const u8 *pPayload = IVRA_MsgPayload(pstMsg);
    u32 u32Left = pstMsg->u16PayloadLen;
    if (pbFragmented != nullptr) {
        *pbFragmented = u32Left > WEB_DATA_MAX;
    }
    if (u32Left <= WEB_DATA_MAX) {
        Put32(au8Text + 12, WEB_MARK_SHORT);
        Put32(au8Text + 16, WEB_MARK_SHORT);
        memcpy(au8Text + WEB_TEXT_HEAD, pPayload, u32Left);
        return pfnPut(pCtx, au8Text, WEB_TEXT_HEAD + u32Left) ? 0u : 1u;
    }
    u16 u16Number = 1;
    while (u32Left > 0) {
        const bool bLast = u32Left <= WEB_DATA_MAX;
        const u32 u32Part = bLast ? u32Left : WEB_DATA_MAX;
        Put32(au8Text + 12, WEB_MARK_FRAGMENT);
        Put16(au8Text + 16, bLast ? static_cast<u16>(WEB_FRAGMENT_LAST) : u16Number);
        Put16(au8Text + 18, static_cast<u16>(u32Part));
        memcpy(au8Text + WEB_TEXT_HEAD, pPayload, u32Part);
        if (!pfnPut(pCtx, au8Text, WEB_TEXT_HEAD + u32Part)) {
            /* the reader cannot rebuild the message without it: the rest is dropped too */
            return 1;
        }
        pPayload += u32Part;
        u32Left -= u32Part;
        ++u16Number;
    }
    return 0;
}

/* ---- the bridge ---- */

void IVRA_WebSetServerCmd(const char *pszCommand)
{
    if (pszCommand == nullptr) {
        WEB_LOG("web server start cmd is null.");
        return;
    }
    snprintf(g_acWebServerCmd, sizeof(g_acWebServerCmd), "%s", pszCommand);
}

const char *IVRA_WebGetServerCmd(void) { return g_acWebServerCmd; }

void CWebFrame::OpenQueues()
{
    m_keySend = BRD_Ftok(WEB_QUEUE_PATH, WEB_QUEUE_PROJECT_SEND);
    m_keyRecv = BRD_Ftok(WEB_QUEUE_PATH, WEB_QUEUE_PROJECT_RECV);
    m_iSendQueue = OpenOwnQueue(m_keySend);
    if (m_iSendQueue < 0) {
        WEB_LOG("create recv queue failed! queue name: %s", WEB_QUEUE_PATH);
    }
    m_iRecvQueue = OpenOwnQueue(m_keyRecv);
    if (m_iRecvQueue < 0) {
        WEB_LOG("create send queue failed! queue name: %s", WEB_QUEUE_PATH);
    }
    /* nothing of an earlier run survives: remove both and make them again */
    int iSum = 0;
    iSum += (m_iSendQueue >= 0) ? msgctl(m_iSendQueue, IPC_RMID, nullptr) : -1;
    iSum += (m_iRecvQueue >= 0) ? msgctl(m_iRecvQueue, IPC_RMID, nullptr) : -1;
    if (iSum < 0) {
        WEB_LOG("failed to delete msg queue! use function : msgctl IPC_RMID");
    }
    m_iSendQueue = OpenOwnQueue(m_keySend);
    if (m_iSendQueue < 0) {
        WEB_LOG("create recv queue failed! queue name: %s", WEB_QUEUE_PATH);
    }
    m_iRecvQueue = OpenOwnQueue(m_keyRecv);
    if (m_iRecvQueue < 0) {
        WEB_LOG("create send queue failed! queue name: %s", WEB_QUEUE_PATH);
    }
    WEB_LOG("message queue create success");
}

u16 CWebFrame::Start()
{
    m_pfnProductHook = nullptr;
    m_u32Misses = 0;
    m_u16PreSendCount = 0;
    OpenQueues();
    const u32 au32Args[4] = {0, 0, 0, 0};
    const u32 u32Ret = QTA_TaskCreate("WEBTASK", &m_u32TaskId, WebTaskEntry, kTaskPriority, kTaskStack, 0, au32Args);
    if (u32Ret != 0) {
        WEB_LOG("create web task failed. errcode: 0x%X", u32Ret);
        return WEB_ERR_TASK;
    }
    const u32 u32Timer = QTA_ReltmrCbkStart(&m_u32TimerId, g_u32WebHandle, WEB_TICK_MS, WEB_TICK_MS, m_u32TaskId,
                                            QTA_TIMER_PERIODIC, WebTimerCallback);
    const u32 u32Kill = KillWebServer();
    if (u32Kill != 1) {
        WEB_LOG("kill web process failed. errcode: %d", static_cast<int>(u32Kill));
    }
    WEB_LOG("g_acWebServerCmd: %s", g_acWebServerCmd);
    RunServer();
    return static_cast<u16>(u32Timer);
}

void CWebFrame::SetProductHook(WebProductHook pfnHook) { m_pfnProductHook = pfnHook; }

u16 CWebFrame::RegisterPreSendTypes(const WebPreSendTypeList *pstList)
{
    if (pstList == nullptr || pstList->u16Count == 0 || pstList->pu16Types == nullptr) {
        return 1;
    }
    u16 *pu16Types = static_cast<u16 *>(
        QTA_MemAlloc_F(g_u32WebHandle, 0, pstList->u16Count * sizeof(u16), __FILE__, __LINE__));
    if (pu16Types == nullptr) {
        return 1;
    }
    memcpy(pu16Types, pstList->pu16Types, pstList->u16Count * sizeof(u16));
    if (m_pu16PreSendTypes != nullptr) {
        (void)QTA_MemFree_F(g_u32WebHandle, m_pu16PreSendTypes, __FILE__, __LINE__);
    }
    m_pu16PreSendTypes = pu16Types;
    m_u16PreSendCount = pstList->u16Count;
    return 0;
}

u16 CWebFrame::RecvFromWeb(MsgHead **ppstMsg, u32 u32MType)
{
    if (ppstMsg == nullptr) {
        return 1;
    }
    *ppstMsg = nullptr;
    QueueBuf stBuf;
    const s32 s32Len = TakeText(m_iRecvQueue, static_cast<long>(u32MType), &stBuf);
    if (s32Len < 0) {
        return 1;
    }
    NextFragment stNext = {m_iRecvQueue, static_cast<long>(u32MType), &stBuf};
    const u16 u16Ret = WebReadMessage(stBuf.au8Text, static_cast<u32>(s32Len), TakeNextFragment, &stNext, ppstMsg);
    if (u16Ret == WEB_READ_BROKEN) {
        WEB_LOG("Long Msg Err");
    }
    return (u16Ret == WEB_READ_OK) ? 0 : 1;
}

u16 CWebFrame::SendToWeb(const MsgHead *pstMsg, u32 u32MType)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    QueueBuf stBuf;
    QueuePut stPut = {m_iSendQueue, static_cast<long>(u32MType), &stBuf, pstMsg->u16PayloadLen > WEB_DATA_MAX};
    bool bFragmented = false;
    const u32 u32Failed = WebWriteMessage(pstMsg, PutText, &stPut, &bFragmented);
    for (u32 i = 0; i < u32Failed; ++i) {
        if (bFragmented) {
            WEB_LOG("Web Process PostQ Err");
        } else {
            WEB_LOG("send message failed.");
        }
    }
    m_u32Dropped += u32Failed;
    return (u32Failed == 0) ? 0 : 1;
}

bool CWebFrame::IsPreSend(u16 u16Type, bool *pbProduct) const
{
    *pbProduct = false;
    for (u16 u16Fixed : kPreSendTypes) {
        if (u16Fixed == u16Type) {
            return true;
        }
    }
    for (u16 i = 0; i < m_u16PreSendCount; ++i) {
        if (m_pu16PreSendTypes[i] == u16Type) {
            *pbProduct = true;
            return true;
        }
    }
    return false;
}

void CWebFrame::RelayToWeb()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_WEB, &pstMsg, 1) == 0 && pstMsg != nullptr) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        u32 u32MType = WEB_MTYPE_SEND;
        bool bProduct = false;
        if (IsPreSend(pstMsg->u16MsgType, &bProduct)) {
            u32MType = WEB_MTYPE_REG_SEND;
            if (bProduct) {
                WEB_LOG("Web Product Pre Send Reg Msg 0x%x", pstMsg->u16MsgType);
            } else {
                WEB_LOG("Web Process Pre Send Reg Msg 0x%x", pstMsg->u16MsgType);
            }
        }
        (void)SendToWeb(pstMsg, u32MType);
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void CWebFrame::PollTick()
{
    RelayFromWeb();
    AnswerLocalTime();
    CheckHeartbeat();
    CheckRestartRequest();
    AnswerSecToTime();
    AnswerTimeToSec();
    AnswerCfgNameModify();
    if (m_pfnProductHook != nullptr) {
        m_pfnProductHook();
    }
}

void CWebFrame::RelayFromWeb()
{
    QueueBuf stBuf;
    const s32 s32Len = TakeText(m_iRecvQueue, WEB_MTYPE_SEND, &stBuf);
    if (s32Len < 0) {
        return;
    }
    NextFragment stNext = {m_iRecvQueue, WEB_MTYPE_SEND, &stBuf};
    MsgHead *pstMsg = nullptr;
    const u16 u16Ret = WebReadMessage(stBuf.au8Text, static_cast<u32>(s32Len), TakeNextFragment, &stNext, &pstMsg);
    if (u16Ret == WEB_READ_BROKEN) {
        WEB_LOG("recv long message err: 0x%X", 1u);
        return;
    }
    if (u16Ret != WEB_READ_OK) {
        return;   /* no memory: dropped without a line */
    }
    /* web_server speaks as module 21 and to other modules only */
    pstMsg->u16SrcModule = IVRA_MODULE_WEB;
    const u16 u16Dst = pstMsg->u16DstModule;
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    u16 u16Post = 1;
    if (u16Dst < IVRA_MSG_MODULE_MAX && u16Dst != IVRA_MODULE_WEB) {
        u16Post = IVRA_MsgPost(u16Dst, pstMsg, 1);
    }
    if (u16Post != 0) {
        IVRA_MsgFree(pstMsg);
        WEB_LOG("message post failed. 0x%X", u16Post);
    }
}

u16 CWebFrame::TakeRequest(MsgHead **ppstRequest, u32 u32MType) { return RecvFromWeb(ppstRequest, u32MType); }

void CWebFrame::Answer(const MsgHead *pstRequest, u32 u32MType, const u8 *pPayload, u16 u16Len)
{
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_WEB, pstRequest->u16MsgType, pstRequest->u16Sequence, u16Len);
    if (pstAnswer == nullptr) {
        return;
    }
    pstAnswer->u16DstModule = 0;
    pstAnswer->u16Reserved = 0;
    memcpy(IVRA_MsgPayload(pstAnswer), pPayload, u16Len);
    (void)SendToWeb(pstAnswer, u32MType);
    IVRA_MsgFree(pstAnswer);
}

namespace {

void PutSysTime(u8 *p, const SysTime &t)
{
    Put16(p, t.u16Year);
    p[2] = t.u8Month;
    p[3] = t.u8Day;
    p[4] = t.u8Hour;
    p[5] = t.u8Minute;
    p[6] = t.u8Second;
    p[7] = t.u8Week;
    Put32(p + 8, t.u32MilliSec);
}

}  // namespace

void CWebFrame::AnswerLocalTime()
{
    MsgHead *pstReq = nullptr;
    if (TakeRequest(&pstReq, WEB_MTYPE_GET_LOCAL_TIME) != 0) {
        return;
    }
    SysTime t{};
    if (IVRA_GetLocalTime(&t) == 0) {
        u8 au8Out[12];
        PutSysTime(au8Out, t);
        Answer(pstReq, WEB_MTYPE_GET_LOCAL_TIME, au8Out, sizeof(au8Out));
    }
    IVRA_MsgFree(pstReq);
}

void CWebFrame::AnswerSecToTime()
{
    MsgHead *pstReq = nullptr;
    if (TakeRequest(&pstReq, WEB_MTYPE_SEC_TO_TIME) != 0) {
        return;
    }
    u32 u32Seconds = 0;
    if (pstReq->u16PayloadLen >= 4) {
        u32Seconds = Get32(IVRA_MsgPayload(pstReq));
    }
    SysTime t{};
    QTA_SystimeSec2Time(u32Seconds, &t);
    t.u32MilliSec = 0;
    u8 au8Out[12];
    PutSysTime(au8Out, t);
    Answer(pstReq, WEB_MTYPE_SEC_TO_TIME, au8Out, sizeof(au8Out));
    IVRA_MsgFree(pstReq);
}

void CWebFrame::AnswerTimeToSec()
{
    MsgHead *pstReq = nullptr;
    if (TakeRequest(&pstReq, WEB_MTYPE_TIME_TO_SEC) != 0) {
        return;
    }
    u8 au8Out[12] = {0};
    u32 u32Status = 0xFFFFFFFFu;
    u32 u32Seconds = 0;
    if (pstReq->u16PayloadLen >= 12) {
        const u8 *p = IVRA_MsgPayload(pstReq);
        SysTime t{};
        t.u16Year = Get16(p);
        t.u8Month = p[2];
        t.u8Day = p[3];
        t.u8Hour = p[4];
        t.u8Minute = p[5];
        t.u8Second = p[6];
        t.u8Week = p[7];
        u32 u32High = 0;
        if (QTA_SystimeSecSince1970(&t, &u32High, &u32Seconds) == 0) {
            u32Status = 0;
        } else {
            u32Seconds = 0;
        }
    }
    Put32(au8Out, u32Status);
    Put32(au8Out + 4, 0);
    Put32(au8Out + 8, u32Seconds);
    Answer(pstReq, WEB_MTYPE_TIME_TO_SEC, au8Out, sizeof(au8Out));
    IVRA_MsgFree(pstReq);
}

void CWebFrame::AnswerCfgNameModify()
{
    MsgHead *pstReq = nullptr;
    if (TakeRequest(&pstReq, WEB_MTYPE_CFG_NAME_MODIFY) != 0) {
        return;
    }
    u16 u16Result = 1;   /* no store handed in, or a record of another size */
    if (m_pfnNameModifier != nullptr && pstReq->u16PayloadLen == WEB_CFG_NAME_RECORD_LEN) {
        u16Result = m_pfnNameModifier(IVRA_MsgPayload(pstReq), WEB_CFG_NAME_RECORD_LEN);
    }
    u8 au8Out[2];
    Put16(au8Out, u16Result);
    Answer(pstReq, WEB_MTYPE_CFG_NAME_MODIFY, au8Out, sizeof(au8Out));
    IVRA_MsgFree(pstReq);
}

void CWebFrame::CheckHeartbeat()
{
    QueueBuf stBuf;
    if (TakeText(m_iRecvQueue, WEB_MTYPE_HEARTBEAT, &stBuf) >= 0) {
        m_u32Misses = 0;
        return;
    }
    if (++m_u32Misses < WEB_HEARTBEAT_LIMIT) {
        return;
    }
    m_u32Misses = 0;
    WEB_LOG("web server has no heartbeat.");
    if (KillWebServer() != 1) {
        WEB_LOG("kill web server failed.");
    }
    RunServer();
}

void CWebFrame::CheckRestartRequest()
{
    QueueBuf stBuf;
    if (TakeText(m_iRecvQueue, WEB_MTYPE_RESTART, &stBuf) < 0) {
        return;
    }
    if (KillWebServer() != 1) {
        WEB_LOG("kill web server failed.");
    }
    WEB_LOG("do cmd: %s, after kill by self", g_acWebServerCmd);
    RunServer();
    m_u32Misses = 0;
}

u32 CWebFrame::KillWebServer()
{
    if (m_pidServer <= 0) {
        return 0;
    }
    const int iRet = BRD_StopStarted(m_pidServer, WEB_KILL_GRACE_MS);
    m_pidServer = 0;
    return (iRet == 1) ? 1u : 0u;
}

/* Starts the program the command names ("<dir>web_server  &": its first
 * word) in the background, keeping its process id. */
void CWebFrame::RunServer()
{
    char szProgram[IVRA_WEB_CMD_LEN];
    const char *p = g_acWebServerCmd;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    size_t uLen = strcspn(p, " \t&");
    if (uLen == 0) {
        return;
    }
    memcpy(szProgram, p, uLen);
    szProgram[uLen] = '\0';
    const char *apszArgv[] = {szProgram, nullptr};
    pid_t pid = 0;
    if (BRD_StartArgv(apszArgv, &pid) == 0) {
        m_pidServer = pid;
    }
}

CWebFrame *IvraGetWebInstance(void)
{
    static CWebFrame *s_pInstance = [] {
        if (g_u32WebHandle == 0 && QTA_HandleInitialize("Web", &g_u32WebHandle) != QTA_OK) {
            g_u32WebHandle = 0;
            return static_cast<CWebFrame *>(nullptr);
        }
        return new (std::nothrow) CWebFrame;
    }();
    return s_pInstance;
}
