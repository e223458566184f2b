/*
 * Digital inputs and relay outputs of the board.
 */
#ifndef DRV_DIDO_H
#define DRV_DIDO_H

#include "qta_types.h"

#define DRV_DO_MAX 16u   /* relay outputs of the simulated board */
#define DRV_DO_DEV_BASE 0xBF00u   /* device id of relay 0 */

u32 DRV_DiInit(void);
u32 DRV_DoInit(void);
/* Writes one relay output (its index, or its device id DRV_DO_DEV_BASE + index); 0, or -1 for an unknown relay. */
i32 DRV_DoWrite(u32 u32Relay, u32 u32State);
/* State of one relay output; -1 for an unknown relay. */
i32 DRV_DoRead(u32 u32Relay);

#endif
