/*
 * Factory-test (ATE) simulation mode. While the mode is on, a tester on TCP
 * port 4005 injects analogue inputs, digital inputs and fan speeds and
 * reads back the relays the application commanded; the ADC, DI/DO and
 * capture services ask the simulation first and use the hardware only when
 * it does not serve the call.
 */
#ifndef DRV_ATE_H
#define DRV_ATE_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_ATE_PORT        4005u
#define DRV_ATE_CMD_STATE   0u   /* the mode-active flag into the argument */
#define DRV_ATE_CMD_SWITCH  1u   /* argument non-zero: start, 0: stop */

/* ATE0_ID only: 0, or -1 (start failure, unknown id). */
i32 DRV_AteCtl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg);
/* Tests: stops the mode and its task (waiting for its end) and forgets the calibration read. */
void DRV_AteResetForTest(void);

/* The simulated operations: 0 when the mode served the call, -1 when it is
 * off (the caller then uses the hardware). */
i32 DRV_AteDoWrite(u16 u16RelayId, u8 u8State);
i32 DRV_AteDiRead(u32 *pu32Words, u16 u16Count);
i32 DRV_AteAdcReadChannel(u16 u16DevId, u16 u16Channel, i32 *pi32Value);
i32 DRV_AteAdcReadBlock(u16 u16DevId, u16 *pu16Buf, u16 u16Count);
/* au32Duty: the last requested duties of PWM outputs 0 and 1. */
i32 DRV_AteCapRead(u8 u8Channel, const u32 au32Duty[2], u32 *pu32Value);

#endif
