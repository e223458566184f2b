/*
 * Reading requests and sending answers of module 1. Requests reach module 1
 * from every plug-in and, through the web bridge, from outside the unit, so
 * every count and length of a payload is read through CPayloadReader
 * (ivra_payload_reader.h). Answers are new messages from module 1 with the
 * request's type and sequence, posted to the request's source module; a
 * message whose post fails is freed here.
 *
 * Used by the message processor, the set-request service of the data
 * blocks, the registration objects of the report processor and the
 * IO-resource manager, all in "EQMTASK".
 */
#ifndef EQUIP_MSG_UTIL_H
#define EQUIP_MSG_UTIL_H

#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "msg_manager.h"

/* The time an answer or report waits for room in a full queue. */
#define EQM_POST_TIMEOUT_MS 1u

/* The first u16 of a payload (equipment id or type id); false when the payload is shorter. */
bool EquipMsgFirstU16(const MsgHead *pstMsg, u16 *pu16Value);

/* An answer of the request's type and sequence with a zeroed payload; null when it cannot be had. */
MsgHead *EquipAllocAnswer(const MsgHead *pstRequest, u32 u32PayloadLen);
/* Posts a message of module 1; a failed post frees it and gives the post's code. */
u16 EquipPostMsg(u16 u16DstModule, MsgHead *pstMsg);
/* The 2-byte answer {code} to the request's source; 0x2116 when it cannot be allocated. */
u16 EquipAnswerCode(const MsgHead *pstRequest, u16 u16Code);

/* A message module id (0..63): what a subscriber must be. A request may name
 * any source; subscriptions of a source that is no module could never be
 * delivered and would only take memory. */
bool EquipIsModuleId(u16 u16Module);

#endif
