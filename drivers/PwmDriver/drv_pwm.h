/*
 * The general-purpose timer: the two fan PWM outputs and the four capture
 * inputs of the fans' tachometers, all through /dev/pwm.
 */
#ifndef DRV_PWM_H
#define DRV_PWM_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_PWM_PATH      "/dev/pwm"
#define DRV_PWM_PERIOD    250u
#define DRV_PWM_CHANNELS  2u
#define DRV_CAP_CHANNELS  4u
#define DRV_PWM_DUTY_REQ  0x10000ul   /* + 3 * channel: set the duty (u32 0..250) */
#define DRV_PWM_OUT_REQ   0x10001ul   /* + 3 * channel: output off or on (u32 0, 1) */
#define DRV_CAP_READ_REQ  0x10002ul   /* + 3 * channel: read the capture value (u32) */

/* Opens /dev/pwm: 0, or -1 for another device, a period other than 250 or a
 * failed open. */
i32 DRV_GpTimerInit(u16 u16DevId, u32 u32Period);
/* Stores the duty as the channel's (channel AND 1) last duty, then sets it:
 * the ioctl's result, or -1 (not open, channel above 1, duty above 250). */
i32 DRV_PwmDutyWrite(u16 u16DevId, u8 u8Channel, u32 u32Duty);
/* Switches an output: the ioctl's result, or -1. */
i32 DRV_PwmOutputCtl(u16 u16DevId, u8 u8Channel, u8 u8On);
/* A capture value: the simulation's value while the factory-test
 * simulation is on (0, the device untouched), else the ioctl's result, or
 * -1 (not open, another device, channel above 3). */
i32 DRV_CapRead(u16 u16DevId, u8 u8Channel, u32 *pu32Value);
/* The last requested duty of PWM channel 0 or 1 (0 before any write). */
u32 DRV_PwmLastDuty(u8 u8Channel);

#endif
