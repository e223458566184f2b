/*
 * What the Bluetooth port does without its task: the frames on the line
 * {0x7E, BE u16 frame length, low byte of (length XOR 0x7E), 6-byte source,
 * 6-byte destination, BE u16 segment flag (8 more, 1 last), segment, and in
 * the last segment the CRC-16/MODBUS of the whole message, low byte first},
 * the cutting of a message into segments, the receiver that collects frames
 * and joins the segments of one peer, the peer records (admitted, counted,
 * blocked) and the send table of the peers waiting for an answer.
 */
#ifndef BT_FRAME_H
#define BT_FRAME_H

#include "qta_types.h"

#define BT_SOF            0x7Eu
#define BT_HEAD           18u      /* bytes before the segment */
#define BT_FRAME_MAX      112u
#define BT_SEGMENT_MAX    94u
#define BT_LAST_MAX       92u      /* a last segment, with its CRC */
#define BT_MSG_MAX        256u     /* reassembled segments, CRC included */
#define BT_FLAG_MORE      8u
#define BT_FLAG_LAST      1u
#define BT_ADDR_LEN       6u

/* ---- sending: the frames of one message ---- */
/* Called with each frame in turn. */
typedef void (*BtFrameFn)(void *pCtx, const u8 *pu8Frame, u16 u16Len);
/* Cuts a message of u16Len bytes (at most 255) into frames from own to peer. */
void BtSendMessage(const u8 au8Own[BT_ADDR_LEN], const u8 au8Peer[BT_ADDR_LEN], const u8 *pu8Msg, u16 u16Len,
                   BtFrameFn pfnFrame, void *pCtx);

/* ---- receiving ---- */
typedef struct {
    u8 au8Frame[BT_FRAME_MAX];
    u16 u16Count;
    u16 u16Expected;           /* the frame-length field, once 3 bytes are in */
    u8 au8Msg[BT_MSG_MAX];
    u16 u16MsgLen;
    u8 au8Peer[BT_ADDR_LEN];   /* the peer being reassembled */
    bool bPeer;
} BtRx;

#define BT_RX_MORE_BYTES 0u    /* nothing to do yet */
#define BT_RX_DISCARDED  1u    /* a frame or segment was thrown away */
#define BT_RX_SEGMENT    2u    /* a segment was taken, more follow */
#define BT_RX_MESSAGE    3u    /* a message is complete and its CRC good */
#define BT_RX_BAD_CRC    4u    /* a message was complete, its CRC bad: dropped */

void BtRxClear(BtRx *pstRx);
/* Bytes the receiver takes before it has a frame to look at (1 or more). */
u16 BtRxWanted(const BtRx *pstRx);
/* Feeds bytes (at most BtRxWanted of them); returns one of BT_RX_*. After
 * BT_RX_MESSAGE the message is au8Msg[0 .. u16MsgLen - 2) from au8Peer, and
 * the caller clears the receiver once it has taken it. */
u8 BtRxFeed(BtRx *pstRx, const u8 au8Own[BT_ADDR_LEN], const u8 *pu8, u16 u16Len);

/* ---- peer records ---- */
#define BT_PEERS         32u       /* records per list */
#define BT_ADMIT_SECONDS 240u
#define BT_COUNT_SECONDS 121u
#define BT_BLOCK_SECONDS 120u

typedef struct {
    u32 u32Time;                 /* seconds since 1970 */
    u8 u8Value;
    u8 au8Addr[BT_ADDR_LEN];
} BtPeerRecord;

typedef struct {
    BtPeerRecord astRec[BT_PEERS];
    u32 u32Count;
} BtPeerList;

typedef struct {
    BtPeerList stAdmitted;
    BtPeerList stCounted;
    BtPeerList stBlocked;
} BtPeers;

#define BT_DECISION_ADMIT 0u
#define BT_DECISION_COUNT 1u

/* A decision of the registered module on a peer: it replaces the peer's earlier records. */
void BtPeersDecide(BtPeers *pstPeers, const u8 au8Addr[BT_ADDR_LEN], u8 u8Decision, u8 u8Value, u32 u32Now);

#define BT_CLASS_ADMITTED 0u   /* deliver as 0x605 with the byte */
#define BT_CLASS_OTHER    1u   /* deliver as 0x611 with the byte */
#define BT_CLASS_BLOCKED  2u   /* drop */
/* How a message from the peer is handed on; *pu8Byte gets the admission byte or the counter. */
u8 BtPeersClassify(BtPeers *pstPeers, const u8 au8Addr[BT_ADDR_LEN], u32 u32Now, u8 *pu8Byte);

/* ---- send table ---- */
#define BT_SEND_TABLE 64u

typedef struct {
    u32 u32Request;
    u8 au8Addr[BT_ADDR_LEN];
} BtSendEntry;

typedef struct {
    BtSendEntry astEntry[BT_SEND_TABLE];   /* oldest first */
    u32 u32Count;
    u32 u32NextRequest;
} BtSendTable;

/* Adds a peer with the next request id (in *pu32Request); false when the table is full. */
bool BtSendTableAdd(BtSendTable *pstTable, const u8 au8Addr[BT_ADDR_LEN], u32 *pu32Request);
/* Looks up the request id of an answer (its low 16 bits, as a message sequence
 * carries it): found, the entries before it are dropped and true; not found,
 * the oldest entry is dropped and false. */
bool BtSendTableFind(BtSendTable *pstTable, u16 u16Request);
/* Removes the head entry, once its answer went out. */
void BtSendTableDropHead(BtSendTable *pstTable);

#endif
