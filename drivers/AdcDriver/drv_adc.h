/* Driver of the board's analogue inputs (ADC0_ID, ADC1_ID). */
#ifndef DRV_ADC_H
#define DRV_ADC_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_ADC_BLOCK_PATH "/dev/adc"   /* the block-sampled converter (ADC1_ID) */

/* Starts one analogue-input block; 0 on success, 1 for an unknown device.
 * ADC1_ID opens the block converter anew; a failed open shows at the next read. */
u32 DRV_AdcInit(u16 u16DevId);

/* Reads a block of u16Count 16-bit words of ADC1_ID into the buffer in one
 * read: 0, or -1 when the converter is not open, the read comes short or
 * the device is not a block converter (each logged). */
i32 DRV_AdcRead(u16 u16DevId, u16 *pu16Buf, u16 u16Count);

#endif
