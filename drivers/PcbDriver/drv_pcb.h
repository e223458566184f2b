/* Board version inputs and the board-support package's version. */
#ifndef DRV_PCB_H
#define DRV_PCB_H

#include "qta_types.h"

u32 DRV_PcbverInit(void);
/* Board version: the version letter in the low byte, negative on failure. */
i32 DRV_PcbverRead(void);
/* Version text of the board-support package (owned by the driver). */
const char *DRV_GetBspVersion(void);

#endif
