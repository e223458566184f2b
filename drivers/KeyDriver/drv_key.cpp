/* The simulated board has no keys to prepare: the start succeeds. */
#include "drv_key.h"

u32 DRV_KeyInit(void) { return 0; }
