/*
 * Driver of the board's battery-backed real-time clocks "/dev/rtc0" and
 * "/dev/rtc1" (device ids RTC0_ID + index; the program uses RTC0_ID). Task
 * "main" opens the clock at the board start and sets the system time from it;
 * the time manager reads it every minute and writes it whenever the time is
 * set. Failures go to the adapter log under "RtcDriver".
 */
#ifndef DRV_RTC_H
#define DRV_RTC_H

#include "drv_ids.h"
#include "qta.h"

#define DRV_RTC_COUNT       2u
#define DRV_RTC_READ_TRIES  5u    /* a failed read is tried again 20 ms later */

/* Opens the clock; 0, or -1 for an index above 1 or a device that cannot be opened. */
i32 DRV_RTCInit(u16 u16DevId);
/* Tests: both clocks closed and their semas deleted, as before the first init. */
void DRV_RtcResetForTest(void);
/* Fills year .. second (weekday and milliseconds 0); 0, or -1 (the record is then meaningless). */
i32 DRV_RtcRead(u16 u16DevId, SysTime *pstTime);
/* Sets the clock from year .. second (year 2000..2069); 0, or -1. */
i32 DRV_RtcWrite(u16 u16DevId, const SysTime *pstTime);

#endif
