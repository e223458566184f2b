/*
 * The serial-line helpers of the south device models. Master/slave:
 * command-word registrations (0x601), dropped addresses (0x602), frames and
 * address searches (0x603) to a master/slave port task, and the head of a
 * frame the port delivers. Modbus: 13-byte requests and write-multiple
 * requests to a Modbus port task (0x608 while discovering, 0x609 from
 * running equipment) and the head of the port's answer. Every message goes
 * out from module 1. No state; callers run in "EQMTASK".
 */
#ifndef EQUIP_TOOL_MS_H
#define EQUIP_TOOL_MS_H

#include "ivra_port.h"
#include "qta_types.h"

#define MS_TOOL_RECV_HEAD 8u

typedef struct {
    u8 u8Kind;          /* 1 frame, 5 address search */
    u8 u8Address;
    u16 u16Length;      /* command word plus data, bytes */
    u16 u16CmdWord;
} MsFrameHead;

typedef struct {
    u16 u16Key;
    u8 u8ConnType;      /* 0 a frame was received; 3 the device did not answer */
    u8 u8Address;
    u16 u16Length;
    u16 u16CmdWord;
} MsRecvFrameHead;

MsRegInfo *EquipTool_MsInitRegInfo(MsRegInfo *pstInfo, u8 u8Address, u16 u16First, u16 u16Last, u16 u16ReplyType,
                                   u16 u16Key);
MsFrameHead *EquipTool_MsInitFrameHead(MsFrameHead *pstHead, u8 u8Address, u16 u16CmdWord, u16 u16Length);
/* Every sender: 0 posted, 1 without memory (or an empty address list), else the post error. */
u16 EquipTool_MsRegCmdRange(const MsRegInfo *pstInfo, u16 u16PortModule);
u16 EquipTool_MsUnregAddrs(u16 u16PortModule, const u8 *pu8Addresses, u8 u8Count);
/* The head's length counts the command word: pu8Data holds u16Length - 2 bytes. */
u16 EquipTool_MsSendFrame(const MsFrameHead *pstHead, const u8 *pu8Data, u16 u16PortModule);
u16 EquipTool_MsSendCmd(u8 u8Address, u16 u16CmdWord, u16 u16PortModule);
u16 EquipTool_MsSearchAddr(u8 u8Address, u8 u8PortModule);
/* The head of a delivered frame and its first data byte; null when the payload
 * is shorter than the head. At most the data present is logged. */
const u8 *EquipTool_MsParseFrameHead(const u8 *pu8Payload, u16 u16PayloadLen, MsRecvFrameHead *pstHead);

/* A Modbus request as the models build it; the port's answer echoes key and tag. */
typedef struct {
    u16 u16Register;    /* first register */
    u16 u16Count;       /* registers; for function 6 the value to write */
    u16 u16Key;         /* equipment type while discovering, equipment id otherwise */
    u16 u16Timeout;     /* 100 ms units, 0 the port's default */
    u16 u16Tag;
    u8 u8FrameLen;      /* frame length from the slave address on: 6 for read and single write */
    u8 u8Slave;
    u8 u8Function;      /* 3, 6 or 16 */
} MbRequest;

/* The head of a Modbus port's answer: key and tag as echoed, the port's result
 * (0 answered, 2 queue full, 3 no answer, 4 checksum, 6 function, 7 exception),
 * the answer frame's length and its first two bytes. */
typedef struct {
    u16 u16Key;
    u16 u16Tag;
    u8 u8Result;
    u8 u8Length;
    u8 u8Slave;
    u8 u8Function;
} MbReplyHead;

#define MB_TOOL_REQ_LEN     13u
#define MB_TOOL_REPLY_HEAD  8u
#define MB_RESULT_OK        0u
#define MB_RESULT_TIMEOUT   3u

/* Every sender: 0 posted, 1 without memory, else the post error. */
u16 EquipTool_MbSendReq(const MbRequest *pstReq, u16 u16PortModule, u16 u16Sequence, u16 u16MsgType);
u16 EquipTool_MbSendReqFields(MbRequest stReq, u16 u16PortModule, u16 u16Sequence, u16 u16MsgType);
/* Register, count, byte count (2 x count) and the count values, each big-endian;
 * the request's frame length and function go out as the caller set them. */
u16 EquipTool_MbSendWriteMulti(MbRequest stReq, u16 u16PortModule, u16 u16Sequence, u16 u16MsgType,
                               const u16 *pu16Values);
/* Reads the 8-byte head of an answer of u16PayloadLen bytes at *ppu8Cursor and
 * leaves the cursor at the third byte of the answer frame. 0, or 1 (head zeroed,
 * cursor unmoved) when the payload is shorter than the head. */
u16 EquipTool_MbGetReplyHead(const u8 **ppu8Cursor, u16 u16PayloadLen, MbReplyHead *pstHead);
/* Bytes of the answer frame after slave address and function that the payload holds. */
u16 EquipTool_MbReplyDataLen(const MbReplyHead *pstHead, u16 u16PayloadLen);

#endif
