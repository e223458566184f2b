/*
 * What the TCU factory and its units share: the type, the command words
 * (0xCCxx, the label 0xE1FB), the creation data a unit is built with, the
 * unit's temperature byte code and the bounded view of an answer the
 * master/slave port delivers. Everything runs in "EQMTASK".
 */
#ifndef TCU_PUBLIC_H
#define TCU_PUBLIC_H

#include "equip_tool_ms.h"
#include "ivra_equip_mgr.h"

#define IVRA_EQUIP_TYPE_TCU   0x800Fu
#define TCU_MAX_UNITS         6u

#define TCU_CMD_ANNOUNCE      0xCC01u
#define TCU_CMD_VERSION       0xCC02u   /* the factory's probe */
#define TCU_CMD_RESET         0xCC03u
#define TCU_CMD_TEMP          0xCC20u
#define TCU_CMD_ALARMS        0xCC25u
#define TCU_CMD_FANS_OLD      0xCC26u
#define TCU_CMD_THRESHOLDS    0xCC28u
#define TCU_CMD_FANS          0xCC2Du
#define TCU_CMD_TYPE          0xCC4Eu
#define TCU_CMD_SENSORS       0xCC62u
#define TCU_CMD_UNSENT        0xCC63u
#define TCU_CMD_LABEL         0xE1FBu

#define TCU_SIG_TYPE          0x1001u
#define TCU_SIG_ADDR          0x1002u
#define TCU_SIG_COMM_FAIL     0x1017u
#define TCU_SIG_ELABEL        0x1018u
#define TCU_SET_REMOVE        0x2005u
#define TCU_SET_REMOVAL_MARK  0x2006u
#define TCU_ELABEL_LEN        500u
#define TCU_LABEL_BLOCK       128u
#define TCU_LABEL_MAX_BLOCKS  4u      /* 512 bytes: the 500 that 0x1018 keeps */

/* Handed to a unit's constructor; 0xFF versions and board id: not received. */
typedef struct {
    u8 u8PcbVer;
    u8 u8SubVerId;
    u8 u8Addr;
    u8 u8Zero;
    u16 u16PortModule;
    u16 u16Zero;
    u32 u32BoardId;
} TcuCreateInfo;

/* An answer of the port: its head and the data bytes after the command word that
 * the payload really holds (never more than the head's length claims). */
typedef struct {
    MsRecvFrameHead stHead;
    const u8 *pu8Data;
    u16 u16DataLen;
} TcuAnswer;

/* False when the payload is shorter than the head. */
bool Tcu_ParseAnswer(const MsgHead *pstMsg, TcuAnswer *pstAnswer);

/* Temperature byte code: v > 0 as v, v <= 0 as 0x80 + (-v); bit 7 set reads -(b & 0x7F). */
u8 Tcu_TempCode(s32 s32Value);
s32 Tcu_TempDecode(u8 u8Code);

/* The high-temperature threshold a unit uses: 0x2001 at addresses 23 to 26, else 0x2002. */
u16 Tcu_HighThresholdSig(u8 u8Addr);

#endif
