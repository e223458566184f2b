/*
 * Modbus RTU framing: the CRC-16 of the Modbus standard (also the frame check
 * of other ports), the CRC test of a received frame, the building of a frame
 * to send, the length a frame being received will have, and the check of a
 * received frame against the exchange in progress.
 */
#ifndef PORT_MODBUS_RTU_H
#define PORT_MODBUS_RTU_H

#include "qta_types.h"

#define PORT_MB_RX_MAX 256u

/* Statuses carried in the answers of a Modbus port. */
#define PORT_MB_ST_OK          0u
#define PORT_MB_ST_REG_FAIL    1u
#define PORT_MB_ST_QUEUE_FULL  2u
#define PORT_MB_ST_TIMEOUT     3u
#define PORT_MB_ST_CRC         4u
#define PORT_MB_ST_FUNCTION    6u
#define PORT_MB_ST_EXCEPTION   7u

/* Results of the frame check against the exchange. */
#define PORT_MB_CHECK_ERROR    1u   /* a frame with an error, status set */
#define PORT_MB_CHECK_GOOD     5u
#define PORT_MB_CHECK_IGNORE   8u   /* too short, or another device's answer */

/* What has been received of the frame on the line. */
typedef struct {
    u16 u16Count;
    u8 u8SlaveMode;
    u8 au8Buf[PORT_MB_RX_MAX];
} PortMbRx;

/* The part of the exchange in progress that the frame check reads and writes. */
typedef struct {
    u8 u8Address;
    u8 u8Function;
    u16 u16DataLen;
    u8 u8Status;
} PortMbFrameTrans;

/* CRC-16/MODBUS: start 0xFFFF, reflected polynomial 0xA001, no final XOR. */
u16 IVRA_PortCrc16(const u8 *pu8Data, u16 u16Count);
/* 0 when frame[n] | frame[n+1] << 8 is the CRC of the first n bytes, else 0x4809. */
u16 IVRA_PortMbCheckFcs(u16 u16Len, const u8 *pu8Frame);
/* Copies n bytes and appends their CRC, low byte first (n + 2 bytes); 1 for a missing buffer. */
u16 IVRA_PortMbBuildFrame(u16 u16Len, const u8 *pu8Src, u8 *pu8Dst);
/* Data bytes after address and function the frame will hold (whole frame: length + 4),
 * by the request rules in slave mode and the response rules in master mode; 0 while
 * 4 bytes or fewer are in or while a write-multiple request's byte count is missing. */
u8 IVRA_PortMbExpectedLen(const PortMbRx *pstRx);
/* Check of a received frame: PORT_MB_CHECK_IGNORE, _ERROR or _GOOD. */
u8 IVRA_PortMbCheckFrame(const PortMbRx *pstRx, PortMbFrameTrans *pstTrans);

#endif
