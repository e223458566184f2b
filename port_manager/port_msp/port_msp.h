/*
 * MSP port: the south master/slave serial protocol on a multi-drop UART.
 * One task "Msp<k>" per port-table row of protocol type 2, master or slave
 * as its row says. Frames on the line are {address byte, BE u16 L (4..2000),
 * L payload bytes, 8-bit sum of the length and payload bytes}; an address
 * byte that opens an exchange carries the ninth bit. IVRA_PortMspInit is
 * declared in ivra_port.h.
 */
#ifndef PORT_MSP_H
#define PORT_MSP_H

#include "qta_types.h"

#define MSP_SIDE_SLAVE  1u
#define MSP_SIDE_MASTER 2u

#define MSP_L_MIN 4u
#define MSP_L_MAX 2000u
#define MSP_IDENT_LEN 50u

/* connection types of what a registered module receives */
#define MSP_CONN_FRAME       0u
#define MSP_CONN_SEND_FAILED 3u
#define MSP_CONN_LINK_DOWN   8u
#define MSP_CONN_LINK_UP     9u

/* line states */
#define MSP_ST_SLAVE_IDLE     0u
#define MSP_ST_SLAVE_RECV     1u
#define MSP_ST_SLAVE_WAIT_ACK 2u
#define MSP_ST_WAIT_ECHO      3u
#define MSP_ST_WAIT_ACK       4u
#define MSP_ST_WAIT_REPLY     5u
#define MSP_ST_IDLE           6u

/* control bytes */
#define MSP_ACK     0x7Fu
#define MSP_NAK     0x70u
#define MSP_NOTHING 0x73u

/* message results */
#define MSP_RES_LEN       1u
#define MSP_RES_REG_MEM   2u
#define MSP_RES_REG_ADR   3u
#define MSP_RES_SEND_LEN  4u
#define MSP_RES_SEND_MEM  5u
#define MSP_RES_SPEED     6u
#define MSP_RES_ANS_MEM   8u
#define MSP_RES_TYPE      9u
#define MSP_RES_SEARCH_LEN 14u

/* What a slave port presents to its master. */
typedef struct {
    u16 u16ConnectCmd;       /* 0xC901 */
    u16 u16SecondWord;       /* 0xFFFF */
    u8 au8Block1[4];
    u8 au8Block2[8];
    u32 u32IdentWord;
    const char *pszText1;
    const char *pszText2;
    u8 u8Closing;
} MspSlaveIdent;

/* Protocol parameters of an MSP row. */
typedef struct {
    u8 u8Side;
    u8 u8OwnAddress;
    const MspSlaveIdent *pstIdent;   /* null on master rows */
} MspPortPara;

/* The slave identity of the product and the parameters of its three rows. */
extern const MspSlaveIdent g_stMspSlaveIdent;
extern const MspPortPara g_stMspMasterPara;
extern const MspPortPara g_stMspSlavePara;

/* Collector of one frame from the line, shared by both sides. */
typedef struct {
    u16 u16Count;      /* bytes of the frame so far, address byte included */
    u16 u16Expected;   /* L + 4 once the length is known */
    u8 au8Frame[MSP_L_MAX + 4];
} MspRx;

#define MSP_RX_MORE     0u
#define MSP_RX_BAD_LEN  1u
#define MSP_RX_COMPLETE 2u

/* Starts a frame with its address byte. */
void MspRxBegin(MspRx *pstRx, u8 u8Address);
/* Adds one byte; MSP_RX_BAD_LEN abandons the frame (the count is back at 0). */
u8 MspRxFeed(MspRx *pstRx, u8 u8Byte);
/* The 8-bit sum of the length and payload bytes of a frame of L payload bytes. */
u8 MspChecksum(const u8 *pu8Frame, u16 u16L);
/* True when the complete frame's last byte is its checksum. */
bool MspRxValid(const MspRx *pstRx);
/* Test seam. true: the 10 ms timer no longer ticks the master ports (a timer
 * tick under way has ended when this returns); false: it ticks them again. */
void PortMspTicksByHand(bool bByHand);
/* Asks the master port of the module for one tick, run whatever the timer
 * does; the number of the tick asked, which PortMspTicksDoneByHand reaches
 * once it ran. One master port at a time. */
u32 PortMspTickByHand(u16 u16Module);
u32 PortMspTicksDoneByHand(void);
/* The 50-byte identity frame (byte 0 left 0); false without both texts. */
bool MspBuildIdentity(const MspSlaveIdent *pstIdent, u8 u8PcbLetter, u8 au8Out[MSP_IDENT_LEN]);

#endif
