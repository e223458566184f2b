/*
 * The answer frames of the equipment-test mode and the request fields they
 * answer. A test-mode answer is message 0x603 from module 24 to the first
 * master/slave port (module 10) whose payload is {u8 1 (frame); u8 0
 * (address); u16 big-endian answer length + 4; u8 device type; u8 command
 * code; u16 0xFFFF; u8 result; answer data}; the answer length counts the
 * result byte and the data, and the payload is always answer length + 8
 * bytes, zeroed by the allocator, so every byte a handler leaves alone is 0.
 * A request is the port's delivered frame: {u16 key; u8 connection type; u8
 * address; u16 big-endian length; u8 device type; u8 command code; u16
 * value word; request data}.
 */
#ifndef ET_ANSWER_H
#define ET_ANSWER_H

#include "msg_manager.h"
#include "qta_types.h"

#define ET_DEV_TYPE_UNIT    0xC9u   /* this unit, in every answer but the e-label ones */
#define ET_ANSWER_HEAD_LEN  9u      /* the answer frame up to and with the result byte */
#define ET_ANSWER_EXTRA     8u      /* payload = answer length + 8 */
#define ET_REQ_DEV_TYPE     6u      /* request payload offsets */
#define ET_REQ_CMD_CODE     7u
#define ET_REQ_DATA         10u
#define ET_RESULT_OFFSET    8u
#define ET_RESULT_OK        0u
#define ET_RESULT_FAIL      1u

/* Writes the answer head with result 0 at the cursor and advances it by 9;
 * for answer length 0 only the first eight bytes (no result byte). */
void EtPackFrameHead(u8 **ppu8Cursor, u8 u8DevType, u8 u8CmdCode, u16 u16AnswerLen);
/* Marks the answer failed (result byte 1); nothing for a payload without a result byte. */
void EtSetAnswerFail(MsgHead *pstMsg);
/* A zeroed answer of the answer length (payload + 8) from module 24; null when refused. */
MsgHead *EtAllocAnswer(u16 u16AnswerLen);
/* Traces the answer and posts it to module 10; freed when the post fails. The post result. */
u16 EtPostAnswer(MsgHead *pstMsg);
/* The request data (from payload byte 10 on) and their length (0 for a shorter payload). */
const u8 *EtRequestData(const MsgHead *pstMsg, u16 *pu16Len);

#endif
