/*
 * The bridge to the separate web-server process (module 21, task "WEBTASK").
 *
 * Two SysV message queues keyed by the board's "/home/sys_cfg": 'R' carries
 * messages from the unit to web_server, 'P' those from web_server to the
 * unit. Every internal message that reaches module 21 goes out on 'R'; what
 * web_server posts on 'P' under WEB_MTYPE_SEND is posted to the module its
 * header names, always as coming from module 21. The bridge answers the time
 * and name requests itself, starts web_server, watches its heartbeat and
 * restarts it when the heartbeat stops or web_server asks for it.
 *
 * A queue message's text: the 12-byte message header (six little-endian u16:
 * source, destination, type, sequence, reserved, payload length), then
 *   short form:      u32 0x55555555, u32 0x55555555, the whole payload
 *                    (at most 4076 bytes);
 *   fragmented form: u32 0xAAAAAAAA, u16 fragment number (1, 2, ..., 0xFFFF
 *                    for the last), u16 data length, the fragment's data
 *                    (4076 bytes in every fragment but the last); the
 *                    header's payload length is the total.
 */
#ifndef IVRA_WEB_H
#define IVRA_WEB_H

#include <sys/types.h>

#include "msg_manager.h"
#include "qta_types.h"

#define IVRA_WEB_CMD_LEN 224u

/* Queue message kinds (the mtype). */
#define WEB_MTYPE_REG_SEND          0x10101L   /* to web_server: a pre-send type */
#define WEB_MTYPE_SEND              0x10102L   /* both ways: an internal message */
#define WEB_MTYPE_HEARTBEAT         0x10103L
#define WEB_MTYPE_RESTART           0x10104L
#define WEB_MTYPE_GET_LOCAL_TIME    0x10301L
#define WEB_MTYPE_SEC_TO_TIME       0x10302L
#define WEB_MTYPE_TIME_TO_SEC       0x10303L
#define WEB_MTYPE_CFG_NAME_MODIFY   0x10401L

#define WEB_QUEUE_PATH         "/home/sys_cfg"
#define WEB_QUEUE_PROJECT_SEND 'R'         /* the unit sends, web_server receives */
#define WEB_QUEUE_PROJECT_RECV 'P'         /* web_server sends, the unit receives */
#define WEB_QUEUE_MODE         0600        /* only the unit's own user can post */

#define WEB_TEXT_MAX        4096u          /* text bytes of one queue message */
#define WEB_TEXT_HEAD       20u            /* message header and the two words after it */
#define WEB_DATA_MAX        4076u          /* payload bytes of one queue message */
#define WEB_MARK_SHORT      0x55555555u
#define WEB_MARK_FRAGMENT   0xAAAAAAAAu
#define WEB_FRAGMENT_LAST   0xFFFFu

#define WEB_TICK_MS          20u
#define WEB_FRAGMENT_WAIT_MS 100u
#define WEB_HEARTBEAT_LIMIT  1651u         /* ticks without a heartbeat before a restart */
#define WEB_KILL_GRACE_MS    1000u
#define WEB_CFG_NAME_RECORD_LEN 82u

#define WEB_ERR_TASK 0x2703u

typedef struct {
    u16 u16Count;
    const u16 *pu16Types;
} WebPreSendTypeList;

typedef void (*WebProductHook)(void);
/* Stores one user-modified name from an 82-byte record; 0 stored, else the
 * store's error. Handed in by the start-up (the configuration registry). */
typedef u16 (*WebNameModifier)(const u8 *pRecord, u32 u32Len);

/* Stores the command that starts web_server (at most 223 characters). */
void IVRA_WebSetServerCmd(const char *pszCommand);
const char *IVRA_WebGetServerCmd(void);

/* ---- the queue message codec (no queue, no task: also for the fuzz target) ---- */
enum {
    WEB_READ_OK = 0,
    WEB_READ_BROKEN = 1,     /* breaks the format's limits, or a fragment is missing */
    WEB_READ_NO_MEMORY = 2,
};
/* Takes the next queue message of the same kind: its text length, or -1
 * when none is waiting. pText holds u32Size bytes. */
typedef s32 (*WebTakeNext)(void *pCtx, u8 *pText, u32 u32Size);
/* Rebuilds an internal message from the text of one queue message (u32Len
 * bytes, more than WEB_TEXT_MAX counts as broken) and, for the fragmented
 * form, the further fragments pfnNext gives. The header is kept as written.
 * On WEB_READ_OK *ppstMsg is the caller's; else nothing is allocated. */
u16 WebReadMessage(const u8 *pText, u32 u32Len, WebTakeNext pfnNext, void *pCtx, MsgHead **ppstMsg);
/* Sends one queue message's text; false when it could not be sent. */
typedef bool (*WebPutText)(void *pCtx, const u8 *pText, u32 u32Len);
/* Writes an internal message as queue texts (short or fragmented by its
 * payload length). 0 when all went; 1 when a text could not be sent (the
 * rest of a fragmented message is then not sent either). */
u32 WebWriteMessage(const MsgHead *pstMsg, WebPutText pfnPut, void *pCtx, bool *pbFragmented);

class CIvraWebBase {
public:
    virtual u16 Start() = 0;
    virtual void SetProductHook(WebProductHook pfnHook) = 0;
    virtual u16 RegisterPreSendTypes(const WebPreSendTypeList *pstList) = 0;
    virtual u16 RecvFromWeb(MsgHead **ppstMsg, u32 u32MType) = 0;
    virtual u16 SendToWeb(const MsgHead *pstMsg, u32 u32MType) = 0;
    virtual ~CIvraWebBase() {}
};

class CWebFrame : public CIvraWebBase {
public:
    /* Opens the queues anew, creates "WEBTASK" and its 20 ms timer and starts web_server. */
    u16 Start() override;
    void SetProductHook(WebProductHook pfnHook) override;
    u16 RegisterPreSendTypes(const WebPreSendTypeList *pstList) override;
    u16 RecvFromWeb(MsgHead **ppstMsg, u32 u32MType) override;
    u16 SendToWeb(const MsgHead *pstMsg, u32 u32MType) override;

    void SetNameModifier(WebNameModifier pfnModifier) { m_pfnNameModifier = pfnModifier; }

    /* The task's work, also driven directly by the tests. */
    void OpenQueues();
    void RelayToWeb();
    void PollTick();
    /* Ends the web_server this bridge started: 1 when one ran, else 0. */
    u32 KillWebServer();
    /* Starts the program the server command names, keeping its process id. */
    void RunServer();
    /* Answers a request of web_server under its mtype: header {21, 0, the
     * request's type and sequence, 0, length}; nothing when out of memory. */
    void Answer(const MsgHead *pstRequest, u32 u32MType, const u8 *pPayload, u16 u16Len);

    pid_t ServerPid() const { return m_pidServer; }
    u32 DroppedSends() const { return m_u32Dropped; }
    u32 HeartbeatMisses() const { return m_u32Misses; }
    int SendQueueId() const { return m_iSendQueue; }
    int RecvQueueId() const { return m_iRecvQueue; }

private:
    void RelayFromWeb();
    void CheckHeartbeat();
    void CheckRestartRequest();
    void AnswerLocalTime();
    void AnswerSecToTime();
    void AnswerTimeToSec();
    void AnswerCfgNameModify();
    bool IsPreSend(u16 u16Type, bool *pbProduct) const;
    u16 TakeRequest(MsgHead **ppstRequest, u32 u32MType);

    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    key_t m_keySend = -1;
    key_t m_keyRecv = -1;
    int m_iSendQueue = -1;
    int m_iRecvQueue = -1;
    u32 m_u32Misses = 0;
    u16 m_u16PreSendCount = 0;
    u16 *m_pu16PreSendTypes = nullptr;
    WebProductHook m_pfnProductHook = nullptr;
    WebNameModifier m_pfnNameModifier = nullptr;
    pid_t m_pidServer = 0;
    u32 m_u32Dropped = 0;
};

/* The bridge singleton; null when its memory handle "Web" cannot be made. */
CWebFrame *IvraGetWebInstance(void);

#endif
