/*
 * Driver of the board's battery-backed real-time clock (RTC0_ID). On the
 * simulated board the clock is the file /dev/rtc0, which holds how far the
 * board's clock stands from the host's (in seconds): it keeps its time over
 * restarts of the unit, as the battery-backed clock does.
 */
#ifndef DRV_RTC_H
#define DRV_RTC_H

#include "drv_ids.h"
#include "qta.h"

i32 DRV_RTCInit(u16 u16DevId);
i32 DRV_RtcRead(u16 u16DevId, SysTime *pstTime);
i32 DRV_RtcWrite(u16 u16DevId, const SysTime *pstTime);

#endif
