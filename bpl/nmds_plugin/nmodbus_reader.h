/*
 * A bounded reader over a message payload or a Modbus frame: each read
 * fails, and reads nothing, once fewer bytes are left than it needs.
 */
#ifndef NMODBUS_READER_H
#define NMODBUS_READER_H

#include "qta_types.h"

class CNModbusReader {
public:
    CNModbusReader(const u8 *pu8, u32 u32Len) : m_pu8(pu8), m_u32Left(pu8 != nullptr ? u32Len : 0) {}
    bool U8(u8 *pu8Out)
    {
        if (m_u32Left < 1) {
            return false;
        }
        *pu8Out = *m_pu8++;
        m_u32Left--;
        return true;
    }
    bool U16LE(u16 *pu16Out)
    {
        if (m_u32Left < 2) {
            return false;
        }
        *pu16Out = static_cast<u16>(m_pu8[0] | (m_pu8[1] << 8));
        Skip(2);
        return true;
    }
    bool U16BE(u16 *pu16Out)
    {
        if (m_u32Left < 2) {
            return false;
        }
        *pu16Out = static_cast<u16>((m_pu8[0] << 8) | m_pu8[1]);
        Skip(2);
        return true;
    }
    bool U32LE(u32 *pu32Out)
    {
        if (m_u32Left < 4) {
            return false;
        }
        *pu32Out = static_cast<u32>(m_pu8[0]) | (static_cast<u32>(m_pu8[1]) << 8) |
                   (static_cast<u32>(m_pu8[2]) << 16) | (static_cast<u32>(m_pu8[3]) << 24);
        Skip(4);
        return true;
    }
    bool Skip(u32 u32N)
    {
        if (m_u32Left < u32N) {
            return false;
        }
        m_pu8 += u32N;
        m_u32Left -= u32N;
        return true;
    }
    const u8 *Here() const { return m_pu8; }
    u32 Left() const { return m_u32Left; }

private:
    const u8 *m_pu8;
    u32 m_u32Left;
};

#endif
