/* Helpers shared by the factory-test commands (not part of the service's interface). */
#ifndef ATE_APP_INTERNAL_H
#define ATE_APP_INTERNAL_H

#include "ate_app.h"
#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "msg_manager.h"

#define ATE_LOG(level, ...) IVRA_LOG(IVRA_MODULE_ATE, (level), __VA_ARGS__)

namespace atecmd {

/* The i-th u32 argument (request bytes 9 + 4i); 0 beyond the request. */
inline u32 Arg(const AteFrame *pstReq, u32 u32Index) { return AteFrame_GetU32(pstReq, ATE_HEAD_LEN + 4u * u32Index); }

/* A message of module 25 with the next sequence (the counter then increases); null when refused. */
MsgHead *NewMsg(AteAppLayer *pstCtx, u16 u16Type, u16 u16PayloadLen);
/* A message with a fixed sequence, which the counter is set to and keeps. */
MsgHead *NewMsgWithSeq(AteAppLayer *pstCtx, u16 u16Type, u16 u16PayloadLen, u16 u16Seq);
/* Posts; on success its answer is the one awaited. A failed post frees the message. 0 or the post's result. */
u16 Post(AteAppLayer *pstCtx, u16 u16Dst, MsgHead *pstMsg);

/* Pending reply fields. */
inline void PutU32(AteAppLayer *pstCtx, u32 u32At, u32 u32Value) { AteFrame_PutU32(&pstCtx->stPending, u32At, u32Value); }
inline u32 GetU32(const AteAppLayer *pstCtx, u32 u32At)
{
    const u8 *p = pstCtx->stPending.au8Data + u32At;
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}
inline void SetStatus(AteAppLayer *pstCtx, u8 u8Status) { pstCtx->stPending.au8Data[4] = u8Status; }
inline void SetLen(AteAppLayer *pstCtx, u32 u32Len) { pstCtx->stPending.u16Len = static_cast<u16>(u32Len); }
/* Sends the pending reply to the connection of its request. */
inline void Send(AteAppLayer *pstCtx) { (void)AteApp_SendReply(pstCtx, &pstCtx->stPending, pstCtx->u32PendingConn); }


}  // namespace atecmd

#endif
