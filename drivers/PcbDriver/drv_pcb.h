/*
 * Version facts of the board: the hardware (PCB) version letter, the
 * board-support package's version text and the adapter layer's own.
 */
#ifndef DRV_PCB_H
#define DRV_PCB_H

#include "qta_types.h"

#define DRV_VERSION_TEXT_MAX 30u   /* both version buffers, with the NUL */
#define DRV_PCB_LEVEL_TRIES  5u
#define DRV_PCB_LEVEL_WAIT_MS 10u

/* Configures the board and runs its PcbInit; 0, or 1 when no board was identified. */
u32 DRV_PcbverInit(void);
/* The board's version letter ('A' upwards, 'Z' where the board has no
 * coding), or -1. */
i32 DRV_PcbverRead(void);
/* Version text of the board-support package: /proc/bsp_vers (at most 29
 * bytes), else the first line of the "version" command from its first
 * "v1". Valid until the next call. */
const char *DRV_GetBspVersion(void);

#endif
