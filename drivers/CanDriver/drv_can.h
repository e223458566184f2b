/*
 * CAN driver: raw access to the CAN buses can0..can2 (ids CAN0_ID + n) for
 * the CAN energy port. Each bus is a non-blocking raw socket on interface
 * can<n>; bit rate, automatic restart and acceptance filter are set through
 * the interface's sysfs files while it is down. One adapter task
 * "adp_can_task" moves received frames into a 250-entry ring per bus and
 * wakes the registered task once per frame. Frames are sent from the caller
 * with extended identifiers. Failures go to the adapter log under
 * "CanDriver".
 */
#ifndef DRV_CAN_H
#define DRV_CAN_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_CAN_BUSES        3u
#define DRV_CAN_RING         250u
#define DRV_CAN_DEBUG_WORDS  7u

/* Bit-rate codes: controller bit-timing words, one per rate. */
#define DRV_CAN_RATE_500K    0x022D0003u
#define DRV_CAN_RATE_250K    0x022D0007u
#define DRV_CAN_RATE_125K    0x022D000Fu
#define DRV_CAN_RATE_1M      0x033C0001u

/* Commands of DRV_CanCtl; any other command does nothing and gives 0. */
#define DRV_CAN_CMD_NOTIFY   0u   /* arg[0] task, arg[1] event bits */
#define DRV_CAN_CMD_RESTART  2u   /* interface down, then up */
#define DRV_CAN_CMD_BITRATE  4u   /* arg[0] bit-rate code */
#define DRV_CAN_CMD_ENABLE   8u   /* arg[0] != 0 up, 0 down */

typedef struct {
    u32 id;        /* 29-bit extended identifier (bit 31 clear on receive) */
    u8 data[8];
    u8 length;     /* 0..8 */
} DrvCanFrame;

typedef struct {
    u32 bitrate;   /* DRV_CAN_RATE_* */
    u32 filter;    /* acceptance code */
    u32 mask;      /* acceptance mask; 0: no filter registers written */
} DrvCanPara;

/* Counters of a bus, never reset. */
typedef struct {
    u32 u32SelectPasses;
    u32 u32FramesReceived;
    u32 u32Notifications;
    u32 u32ReadCalls;
    u32 u32FramesDelivered;
    u32 u32WriteCalls;
    u32 u32FramesWritten;
} DrvCanDebug;

/* Opens and sets up a bus and starts the adapter task once: 0 or -1. An
 * open bus gives 0 at once. */
i32 DRV_CanInit(u16 u16Id, const DrvCanPara *pstPara);
/* Tests: stops adp_can_task and waits for its end, closes the buses, clears their state. */
void DRV_CanResetForTest(void);
/* -1 for a bad or not open bus; else the result of commands 2, 4 and 8
 * (0, or -1 when the interface or sysfs step failed), 0 for the others. */
i32 DRV_CanCtl(u16 u16Id, u8 u8Cmd, u32 *pu32Arg);
/* Takes up to u8Max frames from the receive ring: their count, or -1. */
i32 DRV_CanRead(u16 u16Id, DrvCanFrame *pstFrames, u8 u8Max);
/* Sends the frames in order until one cannot be sent: the count sent, or -1. */
i32 DRV_CanWrite(u16 u16Id, const DrvCanFrame *pstFrames, i32 i32Count);
/* The counters of a bus: 0, or -1 for a bad id. */
i32 DRV_CanGetDebug(u16 u16Id, const DrvCanDebug **ppstDebug);
/* Frames a full ring could not take, per bus (never reset). */
u32 DRV_CanDropped(u16 u16Id);

/* The interface and sysfs steps, by bus number 0..2: 0 or -1. */
i32 DRV_CanDown(u32 u32Bus);
i32 DRV_CanUp(u32 u32Bus);
i32 DRV_CanSetBitrate(u32 u32Bus, u32 u32Code);
i32 DRV_CanSetFilter(u32 u32Bus, u32 u32Mask, u32 u32Filter);

#endif
