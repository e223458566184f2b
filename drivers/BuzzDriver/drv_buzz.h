/* Driver of the board's buzzer. */
#ifndef DRV_BUZZ_H
#define DRV_BUZZ_H

#include "qta_types.h"

/* Starts the driver; 0 on success. */
u32 DRV_BuzzInit(void);

#endif
