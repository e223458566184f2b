/*
 * Driver of the front-panel keys. A read gives the pressed keys as bits:
 * 1 up, 2 down, 4 enter, 8 escape (board index 7 has a fifth key, 0x10);
 * 0 no key, -1 failure. The key device "/dev/key" reports its keys
 * active-low. On the unit's own board "adp_key_task" polls it every 150 ms.
 */
#ifndef DRV_KEY_H
#define DRV_KEY_H

#include "qta_types.h"

#define DRV_KEY_PATH        "/dev/key"
#define DRV_KEY_UP          0x01
#define DRV_KEY_DOWN        0x02
#define DRV_KEY_ENTER       0x04
#define DRV_KEY_ESC         0x08
#define DRV_KEY_FIFTH       0x10
#define DRV_KEY_TRACE_CHAN  3u      /* trace channel of the key task */
#define DRV_KEY_POLL_MS     150u

typedef struct {
    i32 (*pfnInit)(void);
    i32 (*pfnRead)(void);
} DrvKeyHook;

/* Configures the board and starts the keypad. */
void DRV_KeyInit(void);
/* The pressed keys, or -1. */
i32 DRV_KeyRead(void);
/* Replaces both keypad operations: 0, or -1. */
i32 DRV_KeyAddHook(const DrvKeyHook *pstHook);
/* The descriptor of /dev/key, 0 while not open (the LEDs of board index 7 use it). */
i32 DRV_KeyFd(void);
/* Tests: stops the polling task and waits for its end, closes /dev/key, clears the state. */
void DRV_KeyResetForTest(void);

/* Raw key byte -> key bits. */
i32 DRV_KeyFourKeyRule(u8 u8Raw);
i32 DRV_KeyFiveKeyRule(u8 u8Raw);

#endif
