/*
 * Analogue inputs of the board, by device id:
 *   ADC0_ID  the eight on-chip converters /dev/spear-adc0..7, one flat list
 *            of channels laid out by the board row's adcChannels (i32 each)
 *   ADC1_ID  the block-sampled converter /dev/adc (a block of u16 words)
 *   ADC2_ID  the external converter /dev/lmp90077 (eight i16 in 16 bytes)
 *   ADC3_ID  the external converter /dev/ads7828_0 (ioctl per channel)
 * The services dispatch through the ADC slots of DrvOps, which are the same
 * on every board.
 */
#ifndef DRV_ADC_H
#define DRV_ADC_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_ADC_BLOCK_PATH      "/dev/adc"
#define DRV_ADC_LMP_PATH        "/dev/lmp90077"
#define DRV_ADC_ADS7828_PATH    "/dev/ads7828_0"
#define DRV_ADC_SPEAR_NUM       8u
#define DRV_ADC_GLOBAL_CFG      0x401C4101ul   /* seven u32, device 0 only */
#define DRV_ADC_DEVICE_CFG      0x40104102ul   /* four u32, every device */
#define DRV_ADC_ADS7828_REQ     0x10000ul      /* + channel: read a sample */
#define DRV_ADC_EXT_CHANNELS    8u

/* Configures the board, then runs the AdcInit slot: 0, or -1. */
i32 DRV_AdcInit(u16 u16DevId);
/* One sample of a channel, or -1. */
i32 DRV_AdcReadChannel(u16 u16DevId, u16 u16Channel);
/* A block of u16Count words: 0, or -1. */
i32 DRV_AdcRead(u16 u16DevId, u16 *pu16Buf, u16 u16Count);
/* Descriptor of /dev/spear-adc<n> opened by the ADC0_ID init (0: not open),
 * for the board-version read. */
int DRV_AdcSpearFd(u32 u32Device);

#endif
