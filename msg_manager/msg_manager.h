/*
 * Message manager: the only way components of sitectl talk to each other.
 *
 * 64 message modules, each bound at registration to a queue, its owning task
 * and one event bit of that task. A message is one allocated block: the
 * 12-byte header MsgHead followed by the payload. Posting puts the message's
 * address into the destination's queue and raises the destination's event
 * bit; the owning task drains its queue and frees each message. The header is
 * also an external format (the web bridge relays whole messages), six
 * little-endian u16 fields.
 *
 * Ownership: the allocating component owns a message until IVRA_MsgPost
 * returns 0; from then on the receiver does. A sender frees a message whose
 * post failed: a failed post never leaves the message queued.
 */
#ifndef MSG_MANAGER_H
#define MSG_MANAGER_H

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_result.h"
#include "qta_types.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the message header is read in place and is little-endian"
#endif

typedef struct {
    u16 u16SrcModule;
    u16 u16DstModule;     /* written by IVRA_MsgPost */
    u16 u16MsgType;
    u16 u16Sequence;      /* an answer carries the request's */
    u16 u16Reserved;
    u16 u16PayloadLen;
} MsgHead;
static_assert(sizeof(MsgHead) == 12, "the message header is 12 bytes");

#define IVRA_MSG_HEAD_LEN 12u

/* The payload starts right after the header. */
static inline u8 *IVRA_MsgPayload(MsgHead *pstMsg) { return reinterpret_cast<u8 *>(pstMsg + 1); }
static inline const u8 *IVRA_MsgPayload(const MsgHead *pstMsg) { return reinterpret_cast<const u8 *>(pstMsg + 1); }

u16 IVRA_MsgManagerInit(void);
u16 IVRA_MsgModuleReg(u16 u16Module, u32 u32TaskId, u32 u32EventBit, u32 u32Depth);
/* A zeroed block of 12 + payload bytes with source, type, sequence and length written; null when refused. */
MsgHead *IVRA_MsgAlloc(u16 u16SrcModule, u16 u16MsgType, u16 u16Sequence, u16 u16PayloadLen);
u16 IVRA_MsgPost(u16 u16DstModule, MsgHead *pstMsg, u32 u32Timeout);
u16 IVRA_MsgRecv(u16 u16Module, MsgHead **ppstMsg, u32 u32Timeout);
void IVRA_MsgFree(MsgHead *pstMsg);

/* Whether a request taken by u16Receiver may be answered: a request whose
 * source is the receiver itself would be answered into its own queue and read
 * there as a new request, forever; one from an unregistered module has no
 * queue to answer into. 0, or IVRA_MSG_ERR_SENDER: the loop drops the request.
 * *pbFirst (when given) is true only the first time a receiver refuses a
 * given source, so that the drop is logged once. */
u16 IVRA_MsgCheckSender(u16 u16Receiver, const MsgHead *pstMsg, bool *pbFirst);

#endif
