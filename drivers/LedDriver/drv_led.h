/*
 * Driver of the board's indicator LEDs. The LED number is the low byte of
 * the id; on the unit's own board LEDs 0, 1 and 2 are the green, red and
 * yellow LED of /sys/class/leds. State 0 off, 1 on (the sysfs LEDs look at
 * bit 0 only).
 */
#ifndef DRV_LED_H
#define DRV_LED_H

#include "qta_types.h"

#define DRV_LED_PATH       "/dev/LED"
#define DRV_LED_SYSFS_FMT  "/sys/class/leds/%s/%s"
#define DRV_LED_IOCTL_BASE 0x10000ul

typedef struct {
    i32 (*pfnInit)(void);
    i32 (*pfnWrite)(u16 u16DevId, u8 u8State);
} DrvLedHook;

/* Configures the board and starts the LEDs. */
void DRV_LedInit(void);
/* Switches one LED; the variant's result (failures are only logged). */
i32 DRV_LedWrite(u16 u16DevId, u8 u8State);
/* Stores a hook that the board-8 and -9 variants call after their own: 0, or -1. */
i32 DRV_LedAddHook(const DrvLedHook *pstHook);
/* Tests: the LED device closed and not yet tried, no hook, the board-7 states off. */
void DRV_LedResetForTest(void);

#endif
