/*
 * Port manager as the start-up sees it: the port tables the product hands
 * over and the start of every port family.
 */
#ifndef IVRA_PORT_H
#define IVRA_PORT_H

#include "qta_types.h"

/* link kinds */
#define IVRA_PORT_LINK_SERIAL   0u
#define IVRA_PORT_LINK_CAN      1u
#define IVRA_PORT_LINK_NET      2u
#define IVRA_PORT_LINK_ADAPTER  3u

/* protocol types */
#define IVRA_PORT_PROTO_MODBUS      1u
#define IVRA_PORT_PROTO_MSP         2u
#define IVRA_PORT_PROTO_CAN_ENERGY  3u
#define IVRA_PORT_PROTO_BLUETOOTH   4u
#define IVRA_PORT_PROTO_YDN         5u
#define IVRA_PORT_PROTO_BIN_ADP_MSP 11u
#define IVRA_PORT_PROTO_TCP_BIN     12u
#define IVRA_PORT_PROTO_BIN_ADP_YDN 18u

typedef struct {
    u8 u8LinkKind;
    u8 u8ProtocolType;
    u16 u16DeviceId;
    u16 u16PortModule;
    u16 u16Reserved;
    const void *pLinkPara;
    const void *pProtocolPara;
} PortTableItem;

typedef struct {
    u8 u8ProtocolType;
    u8 u8Selected;
    u8 u8PortModule;
    u8 u8CounterStart;
} PortProtocolOption;

typedef struct {
    u16 u16PortDeviceId;
    u16 u16Mode;
    u16 u16Flag;
    u16 u16OptionCount;
    const PortProtocolOption *pstOptions;
} PortMgrPortCfg;

#define IVRA_PORT_MGR_MAX_PORTS 5u

/* result codes of the port layer */
#define IVRA_ERR_PORT_PARAM        0x4801u  /* null table or zero row count */
#define IVRA_ERR_PORT_NOMEM        0x4802u
#define IVRA_ERR_PORT_TASK         0x4803u
#define IVRA_ERR_PORT_TLS_TYPE     0x4804u
#define IVRA_ERR_PORT_MODULE_REG   0x4806u
#define IVRA_ERR_PORT_UART_OPEN    0x4807u
#define IVRA_ERR_PORT_UART_CTL     0x4808u
#define IVRA_ERR_PORT_CRC          0x4809u
#define IVRA_ERR_PORT_HANDLE       0x480Au
#define IVRA_ERR_PORT_TIMER        0x480Bu
#define IVRA_ERR_PORT_NOT_CFG      0x4816u  /* device is not a configurable port */
#define IVRA_ERR_PORT_NO_OPTION    0x4817u  /* protocol is not an option of that port */
#define IVRA_ERR_PORT_EVENT_BITS   0x4818u
#define IVRA_ERR_PORT_NO_ADP_ROW   0x4819u

/* ---- lookups shared by the families ---- */
/* Rows of the table with that protocol type. */
u8 IVRA_PortTableCount(const PortTableItem *pstTable, u8 u8Rows, u8 u8ProtocolType);
/* 1 when exactly one row of the table uses the device, else 0. */
u8 IVRA_PortTableIsDedicated(const PortTableItem *pstTable, u8 u8Rows, u16 u16DeviceId);
/* Baud-rate codes 1..7: 9600, 19200, 1200, 2400, 4800, 14400, 115200 bit/s. 0, or 1 when unknown. */
u16 IVRA_PortBaudCodeToSpeed(u32 u32Code, u32 *pu32Speed);
u16 IVRA_PortSpeedToBaudCode(u32 u32Speed, u32 *pu32Code);
/* Event bits of one task: reset, then one allocation per event in order. */
void IVRA_PortEventBitReset(void);
u16 IVRA_PortEventBitAlloc(u32 *pu32Mask);

/* ---- private settings of the serial ports ---- */
#define IVRA_PORT_PRIVATE_PATH "/home/sys_cfg/port_private_info.ivra"
#define IVRA_PORT_MGR_INFO_PATH "/home/sys_cfg/port_mgr_info.ivra"
/* The port mutex, created by IVRA_PortParaInit; also held while the port files are removed. */
u32 IVRA_PortMutexLock(void);
/* Tests: the next u32Count calls of IVRA_PortParaInit fail as a refused mutex would (0 ends it). */
void IVRA_PortParaFailNextForTest(u32 u32Count);
u32 IVRA_PortMutexUnlock(void);
u16 IVRA_PortPrivateWrite(u16 u16Key, u16 u16Length, const u8 *pu8Data);
/* 0 when a record of the key holds at least u16Length bytes (read into the buffer), else 1. */
u16 IVRA_PortPrivateRead(u16 u16Key, u16 u16Length, u8 *pu8Buf);

/* ---- message builders: allocate from the source, post to the destination; 0, or 1 when not posted ---- */
typedef struct {
    u16 u16FirstKey;
    u16 u16LastKey;
    u16 u16ReplyType;
    u16 u16OwnerKey;
    u8 u8Layout;
    u8 u8Protocol;
    u8 u8Address;   /* 255: all addresses */
} PortRegInfo;

typedef struct {
    u8 u8Address;
    u16 u16FirstCmd;
    u16 u16LastCmd;
    u16 u16ReplyType;
    u16 u16Key;
} MsRegInfo;

/* A Modbus frame to send (0x603, 0x604): n counts the address, the function and the data. */
typedef struct {
    u16 u16Key;
    u16 u16Tag;
    u8 u8Len;
    u8 u8Address;
    u8 u8Function;
    const u8 *pu8Data;   /* n - 2 bytes */
} PortMbFrameRec;

/* A received Modbus frame handed to a module (0x605). */
typedef struct {
    u8 u8Kind;
    u8 u8Len;
    u8 u8Address;
    u8 u8Function;
    const u8 *pu8Data;   /* n - 2 bytes */
} PortRecvRec;

typedef struct {
    u8 au8Head[3];
    u16 u16Word;
    const u8 *pu8Data;
} PortCanRawRec;

u16 IVRA_PortSendRegMsg(u16 u16MsgType, u16 u16Src, u16 u16Dst, const PortRegInfo *pstInfo);
u16 IVRA_PortSendMsRegMsg(u16 u16Src, u16 u16Dst, const MsRegInfo *pstInfo);
u16 IVRA_PortSendAddrSearch(u16 u16Src, u16 u16Dst, u8 u8Count, const u8 *pu8Addresses);
u16 IVRA_PortSendAddrUnreg(u16 u16Src, u16 u16Dst, u8 u8Count, const u8 *pu8Addresses);
u16 IVRA_PortSendRange(u16 u16MsgType, u16 u16Src, u16 u16Dst, u8 u8First, u8 u8Last);
u16 IVRA_PortSendMbFrame(u16 u16MsgType, u16 u16Src, u16 u16Dst, const PortMbFrameRec *pstFrame);
u16 IVRA_PortSendRecvInd(u16 u16Src, u16 u16Dst, const PortRecvRec *pstFrame);
u16 IVRA_PortSendCanRaw(u16 u16Src, u16 u16Dst, u16 u16DataLen, const PortCanRawRec *pstRaw);

/* ---- generic port task "PortTask": one handler per event bit (not started by the start-up) ---- */
typedef u16 (*PortEventHandler)(u32 u32Events, void *pContext, u32 u32Bit, void *pContext2);
u16 IVRA_PortTaskInit(void);
u32 IVRA_PortTaskId(void);
/* 0, or 1 when the mask has no bit or more than one. */
u16 IVRA_PortTaskEventReg(u32 u32Mask, void *pContext, PortEventHandler pfnHandler);
/* Index of the single bit of a mask: 0, or 1 for no bit or several. */
u16 IVRA_PortMaskToBit(u32 u32Mask, u32 *pu32Bit);

u16 IVRA_PortParaInit(void);
/* Each starts the port tasks of its protocol's rows and moves the priority cursor. */
u16 IVRA_PortCanInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortModbusInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortYdnInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortMspInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortBinAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortYdnAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortTcpBinInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);
u16 IVRA_PortMgrInit(const PortMgrPortCfg *pstPorts, u16 u16Count, u8 *pu8Priority);

#endif
