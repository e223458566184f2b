/* The general-purpose timer and its PWM channels 0 and 1. */
#ifndef DRV_PWM_H
#define DRV_PWM_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_PWM_PERIOD 250u

/* 0 on success; only the period 250 is accepted. */
i32 DRV_GpTimerInit(u16 u16DevId, u32 u32Period);
i32 DRV_PwmOutputCtl(u16 u16DevId, u32 u32Channel, u32 u32On);
i32 DRV_PwmDutyWrite(u16 u16DevId, u32 u32Channel, u32 u32Duty);
/* Duty of a channel, -1 for a bad channel (the board's register read back). */
i32 DRV_PwmDutyRead(u16 u16DevId, u32 u32Channel);

#endif
