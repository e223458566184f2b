/*
 * Modbus RTU framing helpers; stateless, used by the Modbus port task.
 */
#include "port_modbus_rtu.h"

#include <string.h>

#include "ivra_port.h"

// Computes the Modbus CRC-16 and uses it both to seal outgoing frames and to test received ones,
// so a built frame passes the check. The frame check strips the two CRC bytes from the count,
// compares address and function in master mode, and tests the CRC last. The length prediction
// works on the same receive buffer while it is still filling. All state lives in the caller's
// structures.
u16 IVRA_PortCrc16(const u8 *pu8Data, u16 u16Count)
{
    u16 u16Crc = 0xFFFF;
    for (u16 i = 0; pu8Data != nullptr && i < u16Count; i++) {
        u16Crc ^= pu8Data[i];
        for (int iBit = 0; iBit < 8; iBit++) {
            // Saved before the shift, which discards this bit.
            bool bOut = (u16Crc & 1u) != 0;
            u16Crc >>= 1;
            if (bOut) {
                u16Crc ^= 0xA001u;
            }
        }
    }
    return u16Crc;
}

u16 IVRA_PortMbCheckFcs(u16 u16Len, const u8 *pu8Frame)
{
    if (pu8Frame == nullptr) {
        return IVRA_ERR_PORT_CRC;
    }
    // Reads two bytes past u16Len, so the buffer must hold u16Len + 2.
    u16 u16Sent = static_cast<u16>(pu8Frame[u16Len] | (pu8Frame[u16Len + 1] << 8));
    return u16Sent == IVRA_PortCrc16(pu8Frame, u16Len) ? 0 : IVRA_ERR_PORT_CRC;
}

u16 IVRA_PortMbBuildFrame(u16 u16Len, const u8 *pu8Src, u8 *pu8Dst)
{
    if (pu8Src == nullptr || pu8Dst == nullptr) {
        return 1;
    }
    memmove(pu8Dst, pu8Src, u16Len);
    // Taken over the destination, because an overlapping move may have changed the source.
    u16 u16Crc = IVRA_PortCrc16(pu8Dst, u16Len);
    pu8Dst[u16Len] = static_cast<u8>(u16Crc & 0xFF);
    pu8Dst[u16Len + 1] = static_cast<u8>(u16Crc >> 8);
    return 0;
}

u8 IVRA_PortMbExpectedLen(const PortMbRx *pstRx)
{
    if (pstRx == nullptr || pstRx->u16Count <= 4) {
        return 0;
    }
    const u8 *rx = pstRx->au8Buf;
    u8 u8Fn = rx[1];
    if (pstRx->u8SlaveMode != 0) {
        switch (u8Fn) {
        /* the standard reads and single writes: address and count or value, whatever the function; a
         * request of 0x01, 0x02, 0x04 or 0x05 framed by a byte count it does not have was cut short
         * and dropped, so a master never got the exception it is owed */
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
            return 4;
        case 0x2B:
            return 3;
        case 0x10:
            // Two registers give a byte count of 4: the result is 9, a whole frame of 13 bytes.
            return pstRx->u16Count >= 7 ? static_cast<u8>(rx[6] + 5) : 0;
        case 0x41:
            return static_cast<u8>(rx[3] + 2);
        default:
            return static_cast<u8>(rx[2] + 1);
        }
    }
    if (u8Fn == 0x06 || u8Fn == 0x10) {
        return 4;
    }
    if (u8Fn > 0x80) {
        return 1;
    }
    if (u8Fn == 0x41) {
        return static_cast<u8>(rx[3] + 2);
    }
    if (u8Fn == 0x2B) {
        // Means 259 bytes in all, more than the buffer holds, so the count never reaches it.
        return 255;
    }
    return static_cast<u8>(rx[2] + 1);
}

u8 IVRA_PortMbCheckFrame(const PortMbRx *pstRx, PortMbFrameTrans *pstTrans)
{
    if (pstRx == nullptr || pstTrans == nullptr || pstRx->u16Count <= 4 || pstRx->u16Count > PORT_MB_RX_MAX) {
        return PORT_MB_CHECK_IGNORE;
    }
    const u8 *rx = pstRx->au8Buf;
    u16 u16Body = static_cast<u16>(pstRx->u16Count - 2);
    pstTrans->u16DataLen = u16Body;
    if (pstRx->u8SlaveMode != 0) {
        pstTrans->u8Address = rx[0];
        pstTrans->u8Function = rx[1];
    } else {
        if (rx[0] != pstTrans->u8Address) {
            return PORT_MB_CHECK_IGNORE;
        }
        // Request 0x03 matches 0x83; the bound stops 0x83 + 0x80 from wrapping to 0x03.
        if (rx[1] == static_cast<u8>(pstTrans->u8Function + 0x80) && pstTrans->u8Function < 0x80) {
            pstTrans->u8Function = rx[1];
            pstTrans->u8Status = PORT_MB_ST_EXCEPTION;
        } else if (rx[1] != pstTrans->u8Function) {
            pstTrans->u8Status = PORT_MB_ST_FUNCTION;
            return PORT_MB_CHECK_ERROR;
        }
    }
    if (IVRA_PortMbCheckFcs(u16Body, rx) != 0) {
        pstTrans->u8Status = PORT_MB_ST_CRC;
        return PORT_MB_CHECK_ERROR;
    }
    // Status is not reset here: an exception also ends as good, so callers must read u8Status too.
    return PORT_MB_CHECK_GOOD;
}
