/* Board version of the simulated board. */
#include "drv_pcb.h"

u32 DRV_PcbverInit(void) { return 0; }

/* Stand-in: the simulated board is of version A. */
i32 DRV_PcbverRead(void) { return 'A'; }

const char *DRV_GetBspVersion(void) { return "BSP-sim V100R001C00"; }
