/* The simulated board has no buzzer to prepare: the start succeeds. */
#include "drv_buzz.h"

u32 DRV_BuzzInit(void) { return 0; }
