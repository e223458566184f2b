/* Driver of the board's buzzer, switched through the relay-output device. */
#ifndef DRV_BUZZ_H
#define DRV_BUZZ_H

#include "qta_types.h"

/* Configures the board and starts the buzzer (nothing to start on any board). */
void DRV_BuzzInit(void);
/* Sounds (1) or silences (0) the buzzer; the id is not used. The ioctl's
 * result, or -1 when the relay device is not open; 0 on a board without one. */
i32 DRV_BuzzWrite(u16 u16DevId, u8 u8State);

#endif
