/*
 * Debug message-queue server: the server side of the `debugging` console.
 *
 * One SysV message queue, key ftok("/", 109), carries the console's 12-byte
 * requests (types 1, 3, ..., 13) and the server's 2048-byte replies (request
 * type + 1). Task "FaultMgr" polls it every 20 ms without waiting. Requests
 * 1, 9, 11 and 13 are answered at once; 3, 5 and 7 are asked of the
 * equipment manager (module 1) and answered when its answer arrives through
 * module 6's queue.
 *
 * The queue is the unit's: the server creates it with mode 0600 and uses it
 * only when it is owned by the unit's own user (checked once for each queue
 * the poll finds anew), so no other user can feed the unit requests through
 * a queue of its own making. A poll costs one ftok, one msgget and one
 * non-blocking receive. A reply belongs to
 * the request it was asked for: a module-1 answer is matched by its type and
 * sequence field, a newer request never takes over an older one's answer,
 * and a request that module 1 does not answer in time gets the error reply.
 *
 * The queue's records are in debug_protocol.h.
 */
#ifndef FAULT_DEBUGGING_H
#define FAULT_DEBUGGING_H

#include <sys/types.h>

#include "debug_protocol.h"
#include "qta_types.h"

#include "msg_manager.h"

#define DEBUG_PENDING_POLLS      250u     /* 5 s of 20 ms polls for module 1's answer */
#define DEBUG_RESULT_SET_ERR     0xFFFFu

class CDebugging {
public:
    static CDebugging *GetInstance();
    virtual ~CDebugging() = default;
    /* Removes the console's saved level table, so it starts from the unit's levels. */
    virtual u16 ClearConfig();

    /* One poll: takes the first waiting request (of the type lSelector, or of
     * the lowest request type for 0); the number of body bytes received, or
     * -1 (no queue, nothing there). A message of a request type that is not a
     * request's length, or a message up to a request's length of a plain
     * reply type, is taken, dropped and logged (the first one only); replies
     * stay for their consoles. */
    int Poll(long lSelector);
    void Dispatch();
    /* Answers 0x103 and 0x10D, and 0x201, of module 1 (matched to the pending request). */
    void OnEquipAnswer(const MsgHead *pstMsg);
    void OnSigValueAnswer(const MsgHead *pstMsg);
    /* Finishes the reply in the reply record and sends it: 0 or -1. */
    int SendReply(u16 u16Result);
    /* Called once per poll: a module-1 request not answered in time gets the error reply. */
    void AgePending();

    int GetQueueId() const { return m_iQueueId; }
    bool HasPending() const { return m_bPending; }
    u16 GetSequence() const { return m_u16Sequence; }
    /* Tests: the server as new (no queue, nothing pending, nothing logged yet). */
    void ResetForTest() { *this = CDebugging(); }

private:
    CDebugging() = default;

    int OpenQueue();
    bool QueueIsOwn(int iQueue);
    int PollByType(long lSelector);
    int TakeRequest(ssize_t iLen);
    void Drop(long lType, ssize_t iLen);
    void BeginReply(long lRequestType, u16 u16Tag);
    void ReplyText(const char *pszText);
    u16 AskEquipManager();
    void AnswerTasks();
    void AnswerStack();
    u16 SetSigValue();
    void FailPending();
    bool TakePending(const MsgHead *pstMsg);

    u16 m_u16Sequence = 0;
    int m_iQueueId = -1;
    DebugRequest m_stRequest{};
    DebugReplyMsg m_stReply{};
    DebugReplyMsg m_stTake{};   /* what a poll takes, up to a reply's size */
    bool m_bDropLogged = false;
    /* the module-1 question still waiting for its answer */
    bool m_bPending = false;
    long m_lPendingType = 0;
    u16 m_u16PendingTag = 0;
    u16 m_u16PendingMsgType = 0;
    u16 m_u16PendingSeq = 0;
    u16 m_u16PendingTypeId = 0;
    u16 m_u16PendingEquipId = 0;
    u16 m_u16PendingSigId = 0;
    u32 m_u32PendingPolls = 0;
    bool m_bQueueRefused = false;
    /* the last queue the poll found, and whether it is the unit's own */
    int m_iCheckedQueue = -1;
    bool m_bCheckedOwn = false;
};

/* The value text of a signal value by its data-type code (type 4 replies). */
void DebugFormatValue(u32 u32DataType, const u8 *pu8Value, u16 u16Length, char *pszOut, u32 u32Size);

#endif
