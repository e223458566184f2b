/* Driver of the board's analogue inputs (ADC0_ID, ADC1_ID). */
#ifndef DRV_ADC_H
#define DRV_ADC_H

#include "drv_ids.h"
#include "qta_types.h"

/* Starts one analogue-input block; 0 on success, 1 for an unknown device. */
u32 DRV_AdcInit(u16 u16DevId);

#endif
