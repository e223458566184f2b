/* Driver of the board's LEDs. */
#ifndef DRV_LED_H
#define DRV_LED_H

#include "qta_types.h"

/* Starts the driver; 0 on success. */
u32 DRV_LedInit(void);

#endif
