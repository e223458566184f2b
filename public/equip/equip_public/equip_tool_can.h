/*
 * The CAN helpers of the south device models: registration records for a
 * CAN port, the 14-byte frame a model sends (protocol, address, control
 * byte, 3, 0, data length, eight data bytes), values put into its data
 * bytes, the frame posted to the port as 0x604 from module 1, and the
 * 16-byte form of a received frame with its reply code and value id.
 * No state; every caller runs in "EQMTASK".
 */
#ifndef EQUIP_TOOL_CAN_H
#define EQUIP_TOOL_CAN_H

#include "ivra_port.h"
#include "qta_types.h"

#define CAN_TOOL_FRAME_LEN   14u
#define CAN_TOOL_RECV_LEN    16u
#define CAN_TOOL_RECV_HEAD   8u     /* owner key and six head bytes */

/* Sent form: head {protocol, address, control byte, 3, 0, data length}, data 0-7. */
typedef struct {
    u8 au8Head[6];
    u8 au8Data[8];
} CanFrame;

/* Received form: owner key, head {address, protocol, function, identifier bit 7,
 * identifier bit 0, length} as the port delivers it, data 0-7. */
typedef struct {
    u16 u16Key;
    u8 au8Head[6];
    u8 au8Data[8];
} CanRecvFrame;

PortRegInfo *EquipTool_CanInitRegInfo(PortRegInfo *pstInfo, u16 u16FirstKey, u16 u16LastKey, u16 u16ReplyType,
                                      u16 u16OwnerKey, u8 u8Flag, u8 u8Protocol, u8 u8Address);
CanFrame *EquipTool_CanInitFrameHead(CanFrame *pstFrame, u8 u8Protocol, u8 u8Address, u8 u8Control, u8 u8Length);
/* Value id into data 0-1 (big-endian), then the value. */
void EquipTool_CanSetSigU32(u16 u16SigId, u32 u32Value, CanFrame *pstFrame);
/* value x 1024 truncated to u32: negative (or NaN) gives 0, 2^32 and above 0xFFFFFFFF. */
void EquipTool_CanSetSigFloat(u16 u16SigId, float fValue, CanFrame *pstFrame);
void EquipTool_CanSetSigU8(u16 u16SigId, u8 u8Value, CanFrame *pstFrame);
void EquipTool_CanSetSigU16(u16 u16SigId, u16 u16Value, CanFrame *pstFrame);
/* The 14 payload bytes: the frame with head bytes 0 and 1 exchanged. */
void EquipTool_CanPackFrame(u8 *pu8Dest, const CanFrame *pstFrame);
/* Posts the frame as 0x604 from module 1: 0, 1 without memory, else the post error. */
u16 EquipTool_CanSendFrame(const CanFrame *pstFrame, u16 u16PortModule);
/* Unpacks a CAN port payload: false (frame zeroed) when it is shorter than the
 * head or than the data length it claims, or claims more than 8 data bytes;
 * data bytes beyond the claimed length are 0. */
bool EquipTool_CanParseFrame(CanRecvFrame *pstFrame, const u8 *pu8Payload, u16 u16Length);
u8 EquipTool_CanGetErrCode(const CanRecvFrame *pstFrame);
u16 EquipTool_CanGetSigId(const CanRecvFrame *pstFrame);
/* Big-endian values of the received data at an offset (0 beyond the eight bytes). */
u32 EquipTool_CanGetU32(const CanRecvFrame *pstFrame, u32 u32Offset);
u16 EquipTool_CanGetU16(const CanRecvFrame *pstFrame, u32 u32Offset);

#endif
