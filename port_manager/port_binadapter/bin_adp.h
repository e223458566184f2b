/*
 * What the two binary-protocol adapters share: the fragment format
 * {0xFF, frame number (bit 7 on the last piece), packet id, piece}, the
 * cutting of a frame into pieces of 118 / 114 bytes, the reassembly of
 * received pieces with their ageing, the registration with the carrying
 * port and the adapter task's body.
 */
#ifndef BIN_ADP_H
#define BIN_ADP_H

#include "msg_manager.h"
#include "qta_types.h"

#define BIN_ADP_MARKER      0xFFu
#define BIN_ADP_HEAD        3u      /* fragment head bytes */
#define BIN_ADP_PIECE_BODY  114u    /* body bytes of a piece that is not the last */
#define BIN_ADP_MAX_PIECES  128u
#define BIN_ADP_MAX_AGE     100u    /* ticks of 100 ms */

/* results of BinAdpRecvFragment */
#define BIN_ADP_RES_MARKER   1u
#define BIN_ADP_RES_PKT_MEM  2u
#define BIN_ADP_RES_FRAG_MEM 3u
#define BIN_ADP_RES_MSG_MEM  4u
#define BIN_ADP_RES_GAP      6u

typedef struct BinAdpFragment {
    u8 u8FrameNo;
    u16 u16Len;
    struct BinAdpFragment *pstNext;
    u8 au8Piece[1];
} BinAdpFragment;

typedef struct BinAdpPacket {
    BinAdpFragment *pstFragments;   /* newest first */
    u8 u8Id;
    u16 u16Age;
    struct BinAdpPacket *pstNext;
} BinAdpPacket;

struct BinAdapter;

typedef struct {
    void (*pfnMessage)(struct BinAdapter *pstAdp, const MsgHead *pstMsg);
    void (*pfnTick)(struct BinAdapter *pstAdp);
} BinAdapterOps;

typedef struct BinAdapter {
    u16 u16Module;
    u16 u16Carrier;
    u16 u16Registered;
    u16 u16Ticks;
    u32 u32MsgBit;
    u32 u32TickBit;
    u32 u32TaskId;
    u32 u32Handle;
    u8 u8Own;            /* the master/slave adapter's packet counter */
    u16 u16FirstCmd;
    u16 u16LastCmd;
    BinAdpPacket *pstPackets;   /* newest first */
    const BinAdapterOps *pstOps;
} BinAdapter;

/* Writes version 1, L = n - 6, the zero byte and the CRC-16/MODBUS of the body; n >= 6. */
void BinAdpBuildFrame(u8 *pu8Frame, u16 u16N);

/* The next piece of an n-byte frame from body offset c: its start in the frame,
 * its length, the next body offset and whether it is the last. */
typedef struct {
    u16 u16Start;
    u16 u16Len;
    u16 u16Next;
    bool bLast;
} BinAdpPiece;
BinAdpPiece BinAdpCut(u16 u16N, u16 u16Offset);

/* A received fragment: 0 taken (and delivered when its packet became complete), else a result above. */
u16 BinAdpRecvFragment(BinAdapter *pstAdp, const u8 *pu8Frag, u16 u16Len);
/* The tick handler: ages every packet, frees those past 100 ticks. */
void BinAdpAgePackets(BinAdapter *pstAdp);
/* Frees every packet. */
void BinAdpFreePackets(BinAdapter *pstAdp);
/* The plug-in's registration: remembers its module and registers with the carrier. */
u16 BinAdpRegister(BinAdapter *pstAdp, const MsgHead *pstMsg);
/* Handle, task and message module of an adapter; the entry gets u32Index as its first argument,
 * since the task may run before its creator learns the task id. */
u16 BinAdpTaskCreate(BinAdapter *pstAdp, const char *pszName, u8 u8Priority,
                     void (*pfnEntry)(u32, u32, u32, u32), u32 u32Index);
/* The adapter task's body; never returns. */
void BinAdpTaskRun(BinAdapter *pstAdp);

#endif
