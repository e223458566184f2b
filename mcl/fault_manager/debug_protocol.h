/*
 * The debug message queue between sitectl's debug server and the
 * `debugging` console: one SysV queue, key ftok("/", 109), created by the
 * unit with mode 0600. A request is the message type (1, 3, ..., 13) and a
 * 12-byte body; its reply has the type + 1 and 2048 data bytes. Numbers are
 * little-endian, read and written byte by byte on both sides.
 *
 * Request body: u16 p1, u16 p2, u16 p3, u16 console tag, 4 value bytes (an
 * s32 or an IEEE-754 float).
 *
 * The server takes only messages of the request types' range (1 to 13) up
 * to a request's length, so replies waiting for their consoles never stand
 * in its way; a message of a request type shorter or longer than a request,
 * and a short one of a plain reply type, is taken and dropped.
 * A console that gives a non-zero tag gets its reply with the type
 * DebugReplyType(request type, tag), so two consoles asking the same at once
 * each read their own; tag 0 is answered with the plain type + 1.
 *
 * | type | request                         | p1        | p2        | p3     | reply data                     |
 * |------|---------------------------------|-----------|-----------|--------|--------------------------------|
 * | 1    | set a module's log level        | module id | level id  |        | "ok"                           |
 * | 3    | get a signal value              | type id   | equip id  | sig id | value text or the error text   |
 * | 5    | equipment ids of a type         | type id   |           |        | u16 type, u16 n, n x u16 id    |
 * | 7    | equipment info of a type        | type id   |           |        | u16 result, u16 0, u16 k, groups |
 * | 9    | tasks and their CPU use         |           |           |        | u32 n, n x {name[32], u32}     |
 * | 11   | the crash back-trace            |           |           |        | the crash file's text          |
 * | 13   | set a signal value              | type id   | equip id  | sig id | u16 0, or the error text       |
 */
#ifndef DEBUG_PROTOCOL_H
#define DEBUG_PROTOCOL_H

#include "qta_types.h"

#define DEBUG_QUEUE_PATH         "/"
#define DEBUG_QUEUE_PROJECT      109
#define DEBUG_QUEUE_MODE         0600
#define DEBUG_REQ_LEN            12u
#define DEBUG_REPLY_LEN          2048u
#define DEBUG_TASK_ENTRY_LEN     36u
#define DEBUG_TASK_NAME_LEN      32u
#define DEBUG_TASK_ENTRIES_MAX   56u      /* (2048 - 4) / 36 */
#define DEBUG_INFO_ENTRY_LEN     24u      /* u16 id, u16 slot, name[20] */
#define DEBUGGING_CFG_FILE       "/tmp/debugging_cfg"
#define DEBUG_CONSOLE_WAIT_MS    10000u   /* the console's wait for its reply (host time) */

enum DebugRequestType : long {
    DEBUG_REQ_LOG_LEVEL = 1,
    DEBUG_REQ_SIG_VALUE = 3,
    DEBUG_REQ_TYPE_EQUIPS = 5,
    DEBUG_REQ_EQUIP_INFO = 7,
    DEBUG_REQ_TASKS = 9,
    DEBUG_REQ_STACK = 11,
    DEBUG_REQ_SET_SIG = 13,
};

inline long DebugReplyType(long lRequestType, u16 u16Tag)
{
    return lRequestType + 1 + (static_cast<long>(u16Tag) << 16);
}

#define DEBUG_TEXT_SET_ERR       "set sig value err"
#define DEBUG_TEXT_GET_ERR       "get sig value err"
#define DEBUG_TEXT_NO_STACK      "get stack info err,stack info no exist\n"

/* The request as the two sides see it. */
struct DebugRequest {
    long lType;
    u16 u16P1;
    u16 u16P2;
    u16 u16P3;
    u8 au8Value[4];
    u16 u16Tag;     /* the console's, or 0 */
};

/* A message of the queue as msgsnd and msgrcv take it. */
struct DebugRequestMsg {
    long lType;
    u8 au8Body[DEBUG_REQ_LEN];
};
struct DebugReplyMsg {
    long lType;
    u8 au8Data[DEBUG_REPLY_LEN];
};

inline u16 DebugGetU16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 DebugGetU32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
inline void DebugPutU16(u8 *p, u16 u16Value)
{
    p[0] = static_cast<u8>(u16Value);
    p[1] = static_cast<u8>(u16Value >> 8);
}

inline void DebugPackRequest(const DebugRequest *pstReq, DebugRequestMsg *pstMsg)
{
    pstMsg->lType = pstReq->lType;
    DebugPutU16(pstMsg->au8Body, pstReq->u16P1);
    DebugPutU16(pstMsg->au8Body + 2, pstReq->u16P2);
    DebugPutU16(pstMsg->au8Body + 4, pstReq->u16P3);
    DebugPutU16(pstMsg->au8Body + 6, pstReq->u16Tag);
    for (int i = 0; i < 4; ++i) {
        pstMsg->au8Body[8 + i] = pstReq->au8Value[i];
    }
}

inline void DebugUnpackRequest(const DebugRequestMsg *pstMsg, DebugRequest *pstReq)
{
    pstReq->lType = pstMsg->lType;
    pstReq->u16P1 = DebugGetU16(pstMsg->au8Body);
    pstReq->u16P2 = DebugGetU16(pstMsg->au8Body + 2);
    pstReq->u16P3 = DebugGetU16(pstMsg->au8Body + 4);
    pstReq->u16Tag = DebugGetU16(pstMsg->au8Body + 6);
    for (int i = 0; i < 4; ++i) {
        pstReq->au8Value[i] = pstMsg->au8Body[8 + i];
    }
}

#endif
