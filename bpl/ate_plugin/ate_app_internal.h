/* Helpers shared by the factory-test commands (not part of the service's interface). */
#ifndef ATE_APP_INTERNAL_H
#define ATE_APP_INTERNAL_H

#include "ate_app.h"
#include "ivra_log.h"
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

/* A bounded little-endian reader of a message payload: a field past the end reads 0 and clears ok. */
class PayloadReader {
public:
    explicit PayloadReader(const MsgHead *pstMsg)
        : m_pu8(IVRA_MsgPayload(pstMsg)), m_u32Len(pstMsg->u16PayloadLen) {}
    bool Has(u32 u32Count) const { return u32Count <= m_u32Len - m_u32At; }
    u8 U8() { return Has(1) ? m_pu8[m_u32At++] : Fail<u8>(); }
    u16 U16()
    {
        if (!Has(2)) {
            return Fail<u16>();
        }
        const u16 v = static_cast<u16>(m_pu8[m_u32At] | (m_pu8[m_u32At + 1] << 8));
        m_u32At += 2;
        return v;
    }
    u32 U32()
    {
        if (!Has(4)) {
            return Fail<u32>();
        }
        const u8 *p = m_pu8 + m_u32At;
        m_u32At += 4;
        return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
               (static_cast<u32>(p[3]) << 24);
    }
    /* The next n bytes in place, or null (nothing taken). */
    const u8 *Take(u32 u32Count)
    {
        if (!Has(u32Count)) {
            Fail<u8>();
            return nullptr;
        }
        const u8 *p = m_pu8 + m_u32At;
        m_u32At += u32Count;
        return p;
    }
    void Skip(u32 u32Count) { (void)Take(u32Count); }
    u32 Left() const { return m_u32Len - m_u32At; }
    bool Ok() const { return m_bOk; }

private:
    template <typename T>
    T Fail()
    {
        m_bOk = false;
        m_u32At = m_u32Len;
        return 0;
    }
    const u8 *m_pu8;
    u32 m_u32Len;
    u32 m_u32At = 0;
    bool m_bOk = true;
};

}  // namespace atecmd

#endif
