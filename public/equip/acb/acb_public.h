/*
 * What the lithium battery board factory, the board model and the board
 * group share: type and signal ids, the frame record of the board protocol
 * on the CAN port (raw identifier layout: protocol, address, function, flag
 * bit 7, tail) and its decoder, and the posting of a frame to the CAN port.
 *
 * In the data bytes of every board frame the high nibble of byte 0 is the
 * reply code (0 good), the low nibble of byte 0 with byte 1 the 12-bit item
 * code; values are big-endian, a u16 in bytes 2-3 and a u32 in bytes 4-7.
 * Everything runs in "EQMTASK".
 */
#ifndef ACB_PUBLIC_H
#define ACB_PUBLIC_H

#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta_types.h"

#define ACB_TYPE            0x8019u
#define ACB_GROUP_TYPE      0x8018u
#define ACB_GROUP_ID        0x60u
#define ACB_PROTOCOL        0x37u
#define ACB_PROTOCOL_RESET  0x36u
#define ACB_BATT_TYPE_LI    6u        /* "Battery Type" of a site with these boards */
#define ACB_NO_REG_ADDR     126u      /* an address never registered */

/* Function codes. */
#define ACB_FN_ATTENTION    0x10u
#define ACB_FN_POLL_A       0x40u
#define ACB_FN_ADDR_QUERY   0x50u
#define ACB_FN_POLL_B       0x60u
#define ACB_FN_CONTROL      0x80u
#define ACB_FN_TIME         0x81u

/* Board signals the factory and the group use. */
#define ACB_SIG_ADDR        0x1033u
#define ACB_SIG_SW_VER      0x1034u
#define ACB_SIG_RATED_CAP   0x1036u
#define ACB_SIG_COMM        0x1037u
#define ACB_SIG_CONFLICT    0x1039u
#define ACB_SIG_ITEM1       0x103Au
#define ACB_SIG_ITEM5       0x103Bu
#define ACB_SIG_SWITCH_ADDR 0x103Eu
#define ACB_SIG_LEFT_OUT    0x1044u
#define ACB_SET_ADDR_COPY   0x2008u
/* Group settings the factory uses. */
#define ACBG_SET_RESCAN     0x2006u

/* Results of the decoder. */
#define ACB_DECODE_OK       0u
#define ACB_DECODE_SHORT    1u
#define ACB_DECODE_PROTOCOL 3u
#define ACB_DECODE_LENGTH   4u

#define ACB_FRAME_LEN       14u       /* payload of a frame sent to the port */
#define ACB_RECV_HEAD       8u

/* A received frame: the port's payload in its 16-byte form. */
typedef struct {
    u16 u16Key;         /* owner key of the registration */
    u8 u8Addr;
    u8 u8Protocol;
    u8 u8Function;
    u8 u8Flag7;         /* identifier bit 7 */
    u8 u8Flag0;         /* identifier bit 0 */
    u8 u8Len;
    u8 au8Data[8];
} AcbRecvFrame;

/* Decodes a port payload {u16 LE key, address, protocol, function, flag 7,
 * flag 0, length, data}: 0, 1 when it is shorter than its head or than the
 * data it claims, 3 for a protocol other than 0x37 and 0x36, 4 for a length
 * above 8. Data bytes beyond the length are 0; the record is zeroed first. */
u16 Acb_DecodeFrame(const u8 *pu8Payload, u16 u16Len, AcbRecvFrame *pstFrame);

inline u8 Acb_ReplyCode(const AcbRecvFrame &f) { return static_cast<u8>(f.au8Data[0] >> 4); }
inline u16 Acb_ItemCode(const AcbRecvFrame &f) { return static_cast<u16>(((f.au8Data[0] & 0x0Fu) << 8) | f.au8Data[1]); }
inline u16 Acb_U16(const AcbRecvFrame &f) { return static_cast<u16>((f.au8Data[2] << 8) | f.au8Data[3]); }
inline u32 Acb_U32(const AcbRecvFrame &f)
{
    return (static_cast<u32>(f.au8Data[4]) << 24) | (static_cast<u32>(f.au8Data[5]) << 16) |
           (static_cast<u32>(f.au8Data[6]) << 8) | f.au8Data[7];
}

/* Posts a frame {protocol, address, function, flag 1, tail 0, length 8, data}
 * as the message type to the port module from module 1 (address first in the
 * payload): 0, 1 without memory, else the post's result (the message is freed). */
u16 Acb_SendFrame(u16 u16PortModule, u16 u16MsgType, u8 u8Protocol, u8 u8Addr, u8 u8Function, const u8 *pu8Data);

/* Registers (0x601) or releases (0x602) the keys first..last of a protocol at
 * an address for the owner key with the reply type; the port's result. */
u16 Acb_PortReg(u16 u16MsgType, u16 u16PortModule, u16 u16Key, u16 u16ReplyType, u16 u16Owner, u8 u8Protocol,
                u8 u8Addr);

#define ACB_LOG(file, level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), (file), __LINE__, __VA_ARGS__)

#endif
