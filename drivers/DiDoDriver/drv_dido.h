/*
 * Digital inputs and relay outputs of the board: /dev/di, /dev/do and the
 * I/O-expander ports /dev/pca<k>. Which input bit or relay lands on which
 * device line is the board's: the board setup installs its variants in the
 * DiRead and DoWrite slots of DrvOps.
 */
#ifndef DRV_DIDO_H
#define DRV_DIDO_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_DO_DEV_BASE    Do0_ID      /* device id of relay 0 */
#define DRV_DI_PATH        "/dev/di"
#define DRV_DO_PATH        "/dev/do"
#define DRV_DIDO_LINE_REQ  0x10000ul   /* + (group << 8) + line */
#define DRV_PCA_DIR_REQ    0x1000ul    /* + pin: direction flag */
#define DRV_PCA_OUT_REQ    0x2000ul    /* + pin: output 0 or 1 */
#define DRV_PCA_PINS       16u
#define DRV_PCA_PORTS      5u
#define DRV_DI_LINES       32u
#define DRV_DI_RECORD_WORDS 5u         /* board 5: a 19-byte status record in five words */

/* Configure the board (a failure is logged and the init goes on), then run
 * the DiInit or DoInit slot: 0, or -1. */
i32 DRV_DiInit(void);
i32 DRV_DoInit(void);
/* The inputs as u32Count words: 0, or -1. */
i32 DRV_DiRead(u32 *pu32Words, u16 u16Count);
/* Descriptor of /dev/di (0 or less: not open), for the board-version read. */
int DRV_DiFd(void);
/* The open relay device and expander port (0 or less: not open), for the
 * LED, key and buzzer variants that share them. */
int DRV_DoFd(void);
int DRV_PcaFd(u32 u32Port);
/* Switches relay Do0_ID + n (the low byte is n): 0, or -1. */
i32 DRV_DoWrite(u16 u16RelayId, u8 u8State);

#endif
