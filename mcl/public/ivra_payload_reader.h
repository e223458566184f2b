/*
 * A bounded reader of a message payload or of any bytes from outside (a
 * frame, a file): requests and answers reach the modules from every plug-in
 * and, through the north interfaces, from outside the unit, so every count
 * and length is read through it. A read never passes the end; a read that
 * does not fit reads nothing, gives 0, and leaves the reader short for good
 * (nothing more is read from it), so a count that could not be read never
 * passes as 0 and a field after a missing one is never taken from the wrong
 * place. Integers are little-endian unless the name says otherwise.
 */
#ifndef IVRA_PAYLOAD_READER_H
#define IVRA_PAYLOAD_READER_H

#include "msg_manager.h"
#include "qta_types.h"

class CPayloadReader {
public:
    explicit CPayloadReader(const MsgHead *pstMsg)
        : m_pu8At(IVRA_MsgPayload(pstMsg)), m_u32Left(pstMsg->u16PayloadLen)
    {
    }
    CPayloadReader(const u8 *pu8Data, u32 u32Length)
        : m_pu8At(pu8Data), m_u32Left(pu8Data != nullptr ? u32Length : 0)
    {
    }

    /* The out-parameter forms: false (and the value 0) when short. */
    bool GetU8(u8 *pu8Value)
    {
        const u8 *p = Take(1);
        *pu8Value = (p != nullptr) ? p[0] : 0;
        return p != nullptr;
    }
    bool GetU16(u16 *pu16Value)
    {
        const u8 *p = Take(2);
        *pu16Value = (p != nullptr) ? static_cast<u16>(p[0] | (p[1] << 8)) : 0;
        return p != nullptr;
    }
    bool GetU16BE(u16 *pu16Value)
    {
        const u8 *p = Take(2);
        *pu16Value = (p != nullptr) ? static_cast<u16>((p[0] << 8) | p[1]) : 0;
        return p != nullptr;
    }
    bool GetU32(u32 *pu32Value)
    {
        const u8 *p = Take(4);
        *pu32Value = (p != nullptr) ? (static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) |
                                       (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24))
                                    : 0;
        return p != nullptr;
    }

    /* The value forms: 0 when short (Ok() tells). */
    u8 U8()
    {
        u8 u8Value = 0;
        (void)GetU8(&u8Value);
        return u8Value;
    }
    u16 U16()
    {
        u16 u16Value = 0;
        (void)GetU16(&u16Value);
        return u16Value;
    }
    u32 U32()
    {
        u32 u32Value = 0;
        (void)GetU32(&u32Value);
        return u32Value;
    }

    /* The next n bytes in place; null when they are not all there. */
    const u8 *Take(u32 u32Count)
    {
        if (m_bShort || u32Count > m_u32Left) {
            m_bShort = true;
            m_u32Left = 0;
            return nullptr;
        }
        const u8 *p = m_pu8At;
        m_pu8At += u32Count;
        m_u32Left -= u32Count;
        return p;
    }
    bool Skip(u32 u32Count) { return Take(u32Count) != nullptr; }

    bool Has(u32 u32Count) const { return !m_bShort && u32Count <= m_u32Left; }
    u32 Left() const { return m_u32Left; }
    const u8 *Cursor() const { return m_pu8At; }
    /* true once a read did not fit */
    bool Short() const { return m_bShort; }
    bool Ok() const { return !m_bShort; }

private:
    const u8 *m_pu8At;
    u32 m_u32Left;
    bool m_bShort = false;
};

#endif
