/*
 * The master/slave helpers of the south device models: command-word
 * registrations (0x601), dropped addresses (0x602), frames and address
 * searches (0x603) to a master/slave port task, all from module 1, and the
 * head of a frame the port delivers. No state; callers run in "EQMTASK".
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

#endif
