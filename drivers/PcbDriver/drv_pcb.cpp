/* Board version of the simulated board. */
#include "drv_pcb.h"

u32 DRV_PcbverInit(void) { return 0; }

const char *DRV_GetBspVersion(void) { return "BSP-sim V100R001C00"; }
