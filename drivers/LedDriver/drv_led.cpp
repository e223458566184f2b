/* The simulated board has no LEDs to prepare: the start succeeds. */
#include "drv_led.h"

u32 DRV_LedInit(void) { return 0; }
