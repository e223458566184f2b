/*
 * Reading requests and sending answers of module 1. Requests reach module 1
 * from every plug-in and, through the web bridge, from outside the unit, so
 * every count and length of a payload is read through CPayloadReader, which
 * never reads past the payload length of the message header and remembers
 * when a read did not fit. Answers are new messages from module 1 with the
 * request's type and sequence, posted to the request's source module; a
 * message whose post fails is freed here.
 *
 * Used by the message processor, the set-request service of the data
 * blocks, the registration objects of the report processor and the
 * IO-resource manager, all in "EQMTASK".
 */
#ifndef EQUIP_MSG_UTIL_H
#define EQUIP_MSG_UTIL_H

#include "ivra_public.h"
#include "msg_manager.h"

/* The time an answer or report waits for room in a full queue. */
#define EQM_POST_TIMEOUT_MS 1u

class CPayloadReader {
public:
    explicit CPayloadReader(const MsgHead *pstMsg)
        : m_pu8At(IVRA_MsgPayload(pstMsg)), m_u32Left(pstMsg->u16PayloadLen), m_bShort(false)
    {
    }
    CPayloadReader(const u8 *pu8Data, u32 u32Length) : m_pu8At(pu8Data), m_u32Left(u32Length), m_bShort(false) {}

    /* false (and the value 0) when the payload has no two more bytes */
    bool GetU16(u16 *pu16Value)
    {
        if (!Has(2)) {
            *pu16Value = 0;
            return Fail();
        }
        IVRA_GetU16LE(&m_pu8At, pu16Value);
        m_u32Left -= 2;
        return true;
    }
    bool GetU8(u8 *pu8Value)
    {
        if (!Has(1)) {
            *pu8Value = 0;
            return Fail();
        }
        *pu8Value = *m_pu8At++;
        --m_u32Left;
        return true;
    }
    /* The next n bytes in place; null when they are not all there, or when
     * an earlier read did not fit (so that a count that could not be read
     * never passes as 0). */
    const u8 *Take(u32 u32Count)
    {
        if (m_bShort || !Has(u32Count)) {
            Fail();
            return nullptr;
        }
        const u8 *p = m_pu8At;
        m_pu8At += u32Count;
        m_u32Left -= u32Count;
        return p;
    }
    bool Has(u32 u32Count) const { return u32Count <= m_u32Left; }
    u32 Left() const { return m_u32Left; }
    const u8 *Cursor() const { return m_pu8At; }
    /* true once a read did not fit */
    bool Short() const { return m_bShort; }

private:
    bool Fail()
    {
        m_bShort = true;
        return false;
    }
    const u8 *m_pu8At;
    u32 m_u32Left;
    bool m_bShort;
};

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
