/*
 * Debug message-queue server on task "FaultMgr": the queue, the dispatch of
 * the console's requests, the module-1 questions asked on its behalf and
 * the replies.
 */
#include "fault_debugging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include "board.h"
#include "ivra_cfg.h"
#include "ivra_equip_mgr.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_ERR(...) IVRA_LOG(IVRA_MODULE_FAULT, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

/* Data-type codes of the configuration registry beyond the signal types. */
constexpr u32 kTypeIpv4 = 13;
constexpr u32 kTypeText = 14;

/* The data type that the value text follows: the registry's. */
u32 SigDataType(u16 u16TypeId, u16 u16SigId)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetDataType(u16TypeId, u16SigId) : 0;
}

}  // namespace

void DebugFormatValue(u32 u32DataType, const u8 *pu8Value, u16 u16Length, char *pszOut, u32 u32Size)
{
    u8 au8Four[4] = {0, 0, 0, 0};
    memcpy(au8Four, pu8Value, u16Length < 4 ? u16Length : 4);
    const u8 *p = au8Four;
    u32 u32Value = 0;
    IVRA_GetU32LE(&p, &u32Value);
    float fValue = 0;
    memcpy(&fValue, au8Four, sizeof(fValue));
    /* a text is at most the value's length, and at most what the reply can hold */
    char szText[DEBUG_REPLY_LEN];
    u32 u32TextLen = (u16Length < sizeof(szText) - 1) ? u16Length : static_cast<u32>(sizeof(szText) - 1);
    memcpy(szText, pu8Value, u32TextLen);
    szText[u32TextLen] = '\0';
    switch (u32DataType) {
        case IVRA_TYPE_U8:
            snprintf(pszOut, u32Size, "%d", static_cast<int>(static_cast<u8>(u32Value)));
            break;
        case IVRA_TYPE_S8:
            snprintf(pszOut, u32Size, "%d", static_cast<int>(static_cast<s8>(u32Value)));
            break;
        case IVRA_TYPE_U16:
            snprintf(pszOut, u32Size, "%d", static_cast<int>(static_cast<u16>(u32Value)));
            break;
        case IVRA_TYPE_S16:
            snprintf(pszOut, u32Size, "%d", static_cast<int>(static_cast<s16>(u32Value)));
            break;
        case IVRA_TYPE_U32:
        case IVRA_TYPE_S32:
            snprintf(pszOut, u32Size, "%d", static_cast<int>(u32Value));
            break;
        case IVRA_TYPE_FLOAT:
            snprintf(pszOut, u32Size, "%f", static_cast<double>(fValue));
            break;
        case kTypeIpv4:
            snprintf(pszOut, u32Size, "%d.%d.%d.%d", static_cast<int>((u32Value >> 24) & 0xFF),
                     static_cast<int>((u32Value >> 16) & 0xFF), static_cast<int>((u32Value >> 8) & 0xFF),
                     static_cast<int>(u32Value & 0xFF));
            break;
        case kTypeText:
            snprintf(pszOut, u32Size, "%s", szText);
            break;
        default:
            snprintf(pszOut, u32Size, "%d:%f:%s", static_cast<int>(u32Value), static_cast<double>(fValue), szText);
            break;
    }
}

CDebugging *CDebugging::GetInstance()
{
    static CDebugging *s_pInstance = new CDebugging;
    return s_pInstance;
}

u16 CDebugging::ClearConfig()
{
    BRD_Unlink(DEBUGGING_CFG_FILE);
    return 0;
}

/* Whether a queue is the unit's own: made by and belonging to the unit's
 * user, mode 0600 (one of ours made wider by an earlier start is closed
 * again). Only the owner, its creator or the administrator can change a
 * queue's owner or mode, so a queue once found the unit's keeps being it:
 * this is asked once per queue, when the poll finds it anew. */
bool CDebugging::QueueIsOwn(int iQueue)
{
    struct msqid_ds stDs;
    memset(&stDs, 0, sizeof(stDs));
    const uid_t uid = geteuid();
    if (msgctl(iQueue, IPC_STAT, &stDs) != 0 || stDs.msg_perm.uid != uid || stDs.msg_perm.cuid != uid) {
        return false;
    }
    if ((stDs.msg_perm.mode & 0777) != DEBUG_QUEUE_MODE) {
        stDs.msg_perm.mode = static_cast<unsigned short>((stDs.msg_perm.mode & ~0777u) | DEBUG_QUEUE_MODE);
        return msgctl(iQueue, IPC_SET, &stDs) == 0;
    }
    return true;
}

/* Opens (or creates) the queue at every poll, so that a queue the console
 * deleted is made again; a queue not seen before is checked to be the unit's. */
int CDebugging::OpenQueue()
{
    const key_t key = BRD_Ftok(DEBUG_QUEUE_PATH, DEBUG_QUEUE_PROJECT);
    const int iQueue = (key == static_cast<key_t>(-1)) ? -1 : msgget(key, IPC_CREAT | DEBUG_QUEUE_MODE);
    if (iQueue >= 0 && iQueue != m_iCheckedQueue) {
        m_iCheckedQueue = iQueue;
        m_bCheckedOwn = QueueIsOwn(iQueue);
    }
    if (iQueue < 0 || !m_bCheckedOwn) {
        if (!m_bQueueRefused) {
            LOG_ERR("OpenQueue exec err");
            m_bQueueRefused = true;
        }
        m_iQueueId = -1;
        return -1;
    }
    m_bQueueRefused = false;
    m_iQueueId = iQueue;
    return iQueue;
}

/* A taken message that is no whole request: dropped, the first one logged. */
void CDebugging::Drop(long lType, ssize_t iLen)
{
    if (!m_bDropLogged) {
        LOG_ERR("debugging: drop msg type %ld of %ld bytes", lType, static_cast<long>(iLen));
        m_bDropLogged = true;
    }
}

/* The request just taken into m_stTake, into the request record. */
int CDebugging::TakeRequest(ssize_t iLen)
{
    DebugRequestMsg stBuf;
    memset(&stBuf, 0, sizeof(stBuf));
    stBuf.lType = m_stTake.lType;
    memcpy(stBuf.au8Body, m_stTake.au8Data, DEBUG_REQ_LEN);
    DebugUnpackRequest(&stBuf, &m_stRequest);
    return static_cast<int>(iLen);
}

int CDebugging::Poll(long lSelector)
{
    if (OpenQueue() < 0) {
        return -1;
    }
    /* One receive of the lowest waiting type up to the last request type, of
     * at most a request's length. A reply is longer: the console's own
     * (tagged) replies lie above the request types and are never looked at;
     * a plain reply of types 2 to 12 left unread, or a message of a request
     * type longer than a request, refuses the receive (E2BIG) and the
     * requests are then taken by their exact types. */
    const long lTypes = (lSelector != 0) ? lSelector : -static_cast<long>(DEBUG_REQ_SET_SIG);
    for (;;) {
        ssize_t iLen = msgrcv(m_iQueueId, &m_stTake, DEBUG_REQ_LEN, lTypes, IPC_NOWAIT);
        if (iLen < 0) {
            return (errno == E2BIG) ? PollByType(lSelector) : -1;
        }
        /* a cut request would be read with zeros for what is missing (a level or
         * a value the console never sent); a short message of a reply type is
         * none of the unit's replies */
        if (static_cast<size_t>(iLen) != DEBUG_REQ_LEN || (m_stTake.lType & 1) == 0) {
            Drop(m_stTake.lType, iLen);
            continue;
        }
        return TakeRequest(iLen);
    }
}

/* Requests by their exact types, each up to a reply's length: what stands in
 * the way of the one receive is passed (a reply) or taken and dropped (a
 * request's type with more than a request's length). */
int CDebugging::PollByType(long lSelector)
{
    for (long lType = DEBUG_REQ_LOG_LEVEL; lType <= DEBUG_REQ_SET_SIG; lType += 2) {
        if (lSelector != 0 && lType != lSelector) {
            continue;
        }
        for (;;) {
            ssize_t iLen = msgrcv(m_iQueueId, &m_stTake, sizeof(m_stTake.au8Data), lType, IPC_NOWAIT | MSG_NOERROR);
            if (iLen < 0) {
                break;
            }
            if (static_cast<size_t>(iLen) != DEBUG_REQ_LEN) {
                Drop(lType, iLen);
                continue;
            }
            return TakeRequest(iLen);
        }
    }
    return -1;
}

void CDebugging::BeginReply(long lRequestType, u16 u16Tag)
{
    memset(&m_stReply, 0, sizeof(m_stReply));
    m_stReply.lType = DebugReplyType(lRequestType, u16Tag);
}

void CDebugging::ReplyText(const char *pszText)
{
    memset(m_stReply.au8Data, 0, sizeof(m_stReply.au8Data));
    snprintf(reinterpret_cast<char *>(m_stReply.au8Data), sizeof(m_stReply.au8Data), "%s", pszText);
}

int CDebugging::SendReply(u16 u16Result)
{
    if (u16Result == DEBUG_RESULT_SET_ERR) {
        ReplyText(DEBUG_TEXT_SET_ERR);
    } else if (u16Result != 0) {
        ReplyText(DEBUG_TEXT_GET_ERR);
    }
    m_stReply.au8Data[DEBUG_REPLY_LEN - 1] = 0;
    ++m_u16Sequence;
    if (m_iQueueId < 0) {
        return -1;
    }
    /* Never wait: a queue filled with replies nobody reads must not stop the task. */
    return msgsnd(m_iQueueId, &m_stReply, DEBUG_REPLY_LEN, IPC_NOWAIT);
}

void CDebugging::Dispatch()
{
    switch (m_stRequest.lType) {
        case DEBUG_REQ_LOG_LEVEL:
            IVRA_LogControl(m_stRequest.u16P1, static_cast<u8>(m_stRequest.u16P2), IVRA_LOG_TO_CONSOLE | IVRA_LOG_TO_FILE);
            BeginReply(DEBUG_REQ_LOG_LEVEL, m_stRequest.u16Tag);
            ReplyText("ok");
            SendReply(0);
            break;
        case DEBUG_REQ_SIG_VALUE:
        case DEBUG_REQ_TYPE_EQUIPS:
        case DEBUG_REQ_EQUIP_INFO:
            if (AskEquipManager() != 0) {
                /* module 1 cannot be asked: the console gets the error now */
                FailPending();
            }
            break;
        case DEBUG_REQ_TASKS:
            AnswerTasks();
            break;
        case DEBUG_REQ_STACK:
            AnswerStack();
            break;
        case DEBUG_REQ_SET_SIG: {
            BeginReply(DEBUG_REQ_SET_SIG, m_stRequest.u16Tag);
            u16 u16Ret = SetSigValue();
            u8 *p = m_stReply.au8Data;
            IVRA_PutU16LE(u16Ret, &p);
            SendReply(u16Ret);
            break;
        }
        default:
            break;   /* taken from the queue and dropped */
    }
}

/* Asks module 1 on the console's behalf; the request waits for its answer. */
u16 CDebugging::AskEquipManager()
{
    if (m_bPending) {
        /* the older question keeps its own answer: its console hears now that none comes */
        FailPending();
    }
    u16 u16MsgType = 0;
    u16 u16Len = 0;
    switch (m_stRequest.lType) {
        case DEBUG_REQ_SIG_VALUE:
            u16MsgType = IVRA_MSG_EQ_QUERY_SIG;
            u16Len = 6;
            break;
        case DEBUG_REQ_TYPE_EQUIPS:
            u16MsgType = IVRA_MSG_EQ_GET_TYPE_EQUIPS;
            u16Len = 2;
            break;
        default:
            u16MsgType = IVRA_MSG_EQ_GET_EQUIP_INFO;
            u16Len = 4;
            break;
    }
    m_bPending = true;
    m_lPendingType = m_stRequest.lType;
    m_u16PendingTag = m_stRequest.u16Tag;
    m_u16PendingMsgType = u16MsgType;
    m_u16PendingSeq = ++m_u16Sequence;
    m_u16PendingTypeId = m_stRequest.u16P1;
    m_u16PendingEquipId = m_stRequest.u16P2;
    m_u16PendingSigId = m_stRequest.u16P3;
    m_u32PendingPolls = 0;
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_FAULT, u16MsgType, m_u16PendingSeq, u16Len);
    if (pstMsg == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    if (u16MsgType == IVRA_MSG_EQ_QUERY_SIG) {
        IVRA_PutU16LE(m_stRequest.u16P2, &p);
        IVRA_PutU16LE(1, &p);
        IVRA_PutU16LE(m_stRequest.u16P3, &p);
    } else if (u16MsgType == IVRA_MSG_EQ_GET_TYPE_EQUIPS) {
        IVRA_PutU16LE(m_stRequest.u16P1, &p);
    } else {
        IVRA_PutU16LE(m_stRequest.u16P1, &p);
        IVRA_PutU16LE(0, &p);
    }
    u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    return 0;
}

/* The error reply of the pending question, in the layout its console reads. */
void CDebugging::FailPending()
{
    if (!m_bPending) {
        return;
    }
    m_bPending = false;
    BeginReply(m_lPendingType, m_u16PendingTag);
    u8 *p = m_stReply.au8Data;
    if (m_lPendingType == DEBUG_REQ_SIG_VALUE) {
        SendReply(1);   /* "get sig value err" */
        return;
    }
    if (m_lPendingType == DEBUG_REQ_TYPE_EQUIPS) {
        IVRA_PutU16LE(m_u16PendingTypeId, &p);   /* the type with no ids */
        IVRA_PutU16LE(0, &p);
    } else {
        IVRA_PutU16LE(1, &p);                    /* a non-zero result: "Error" */
    }
    SendReply(0);
}

void CDebugging::AgePending()
{
    if (m_bPending && ++m_u32PendingPolls >= DEBUG_PENDING_POLLS) {
        LOG_ERR("debugging: no answer of module 1 to 0x%x", m_u16PendingMsgType);
        FailPending();
    }
}

bool CDebugging::TakePending(const MsgHead *pstMsg)
{
    if (!m_bPending || pstMsg->u16MsgType != m_u16PendingMsgType || pstMsg->u16Sequence != m_u16PendingSeq) {
        return false;   /* an answer to a question that is no longer asked */
    }
    m_bPending = false;
    BeginReply(m_lPendingType, m_u16PendingTag);
    return true;
}

void CDebugging::OnEquipAnswer(const MsgHead *pstMsg)
{
    if (!TakePending(pstMsg)) {
        return;
    }
    u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Len > DEBUG_REPLY_LEN) {
        u16Len = DEBUG_REPLY_LEN;
    }
    memcpy(m_stReply.au8Data, IVRA_MsgPayload(pstMsg), u16Len);
    SendReply(0);
}

void CDebugging::OnSigValueAnswer(const MsgHead *pstMsg)
{
    if (!TakePending(pstMsg)) {
        return;
    }
    const u8 *p = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    u16 u16Result = 1;
    u16 u16Ret = 1;
    if (u16Len >= 2) {
        IVRA_GetU16LE(&p, &u16Result);
    }
    u16 u16ValueLen = 0;
    if (u16Result == 0 && u16Len >= 10) {
        p += 6;   /* equipment id, count, signal id */
        IVRA_GetU16LE(&p, &u16ValueLen);
        if (u16ValueLen != 0 && u16ValueLen <= u16Len - 10) {
            u32 u32Type = SigDataType(m_u16PendingTypeId, m_u16PendingSigId);
            DebugFormatValue(u32Type, p, u16ValueLen, reinterpret_cast<char *>(m_stReply.au8Data),
                             DEBUG_REPLY_LEN);
            u16Ret = 0;
        }
    }
    SendReply(u16Ret);
}

void CDebugging::AnswerTasks()
{
    BeginReply(DEBUG_REQ_TASKS, m_stRequest.u16Tag);
    u32 u32Count = 0;
    u8 *pEntry = m_stReply.au8Data + 4;
    u32 u32Last = QTA_TaskNumGet();
    for (u32 u32Id = 1; u32Id <= u32Last && u32Count < DEBUG_TASK_ENTRIES_MAX; ++u32Id) {
        const char *pszName = (QTA_TaskIdValidate(u32Id) == 1) ? QTA_TaskNameGet(u32Id) : nullptr;
        if (pszName == nullptr) {
            /* invalid, or ended between the two calls: not listed */
            LOG_ERR("Task Id %d is unvalid", static_cast<int>(u32Id));
            continue;
        }
        size_t len = strnlen(pszName, DEBUG_TASK_NAME_LEN);
        memcpy(pEntry, pszName, len);
        u32 u32Rate = 0;
        if (QTA_CpupTaskTenThUseRateGet(u32Id, &u32Rate) == 0) {
            u8 *p = pEntry + DEBUG_TASK_NAME_LEN;
            IVRA_PutU32LE(u32Rate, &p);
        }
        LOG_ERR("Task name=%-15s,id=%d", pszName, static_cast<int>(u32Id));
        pEntry += DEBUG_TASK_ENTRY_LEN;
        ++u32Count;
    }
    u8 *p = m_stReply.au8Data;
    IVRA_PutU32LE(u32Count, &p);
    SendReply(0);
}

void CDebugging::AnswerStack()
{
    BeginReply(DEBUG_REQ_STACK, m_stRequest.u16Tag);
    FILE *pFile = BRD_FOpen(FAULT_EXCEPT_SYS_FILE, "rb");
    if (pFile == nullptr) {
        ReplyText(DEBUG_TEXT_NO_STACK);
    } else {
        size_t len = fread(m_stReply.au8Data, 1, DEBUG_REPLY_LEN - 1, pFile);
        if (len < DEBUG_REPLY_LEN - 1) {
            LOG_ERR("Read file Err");
        }
        fclose(pFile);
    }
    SendReply(0);
}

/* Sets the signal in every instance of the type that has the equipment id,
 * with the outside callers' checked set: a value out of range is refused. */
u16 CDebugging::SetSigValue()
{
    u16 u16Result = DEBUG_RESULT_SET_ERR;
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_ERR("debugging err pEquipManager ==null");
        return u16Result;
    }
    u16 u16Num = pManager->GetTypeEquipNum(m_stRequest.u16P1);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(m_stRequest.u16P1, i, &pEquip) != 0 || pEquip == nullptr) {
            LOG_ERR("debugging err pEquipment is null");
            continue;
        }
        if (pEquip->GetEquipId() != m_stRequest.u16P2) {
            continue;
        }
        /* the request carries 4 value bytes: a longer value cannot be set from it */
        const EquipSigDesc *pstDesc = nullptr;
        if (pEquip->GetSigDesc(m_stRequest.u16P3, &pstDesc) != 0 || pstDesc == nullptr ||
            pstDesc->u16Length > sizeof(m_stRequest.au8Value)) {
            continue;
        }
        u8 au8Value[4];
        memcpy(au8Value, m_stRequest.au8Value, sizeof(au8Value));
        if (pEquip->SetSigValueChecked(m_stRequest.u16P3, au8Value) == 0) {
            u16Result = 0;
        }
    }
    return u16Result;
}
