/* Driver of the board's keys. */
#ifndef DRV_KEY_H
#define DRV_KEY_H

#include "qta_types.h"

/* Starts the driver; 0 on success. */
u32 DRV_KeyInit(void);

#endif
