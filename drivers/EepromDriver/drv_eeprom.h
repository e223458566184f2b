/*
 * Driver of the board's serial EEPROMs (EEPROM0_ID + n). The electronic
 * label, calibration values, the MAC address and the system-type records
 * live there. The devices are the kernel's sysfs EEPROM files of the I2C
 * entries of the board row; transfers on one bus are serialised, and a read
 * is tried up to three times.
 */
#ifndef DRV_EEPROM_H
#define DRV_EEPROM_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_EEPROM_I2C_NUM   9u      /* EEPROM0_ID + 0..8: the I2C entries of the board row */
#define DRV_EEPROM_SPI_FIRST 16u     /* EEPROM0_ID + 16..22: the SPI EEPROMs of board index 5 */
#define DRV_EEPROM_SPI_NUM   7u
#define DRV_EEPROM_TRIES     3u
#define DRV_EEPROM_WAIT_MS   20u     /* between tries, after a transfer, the write time */

/* Reads u32Count bytes at the offset: the bytes read (u32Count on success),
 * the short count after the last try, or -1 when the device is not open or
 * the seek fails. */
/* Tests: every device closed and its sema deleted, as before the board setup. */
void DRV_EepromResetForTest(void);
i32 DRV_EepromRead(u16 u16DevId, u32 u32Offset, void *pBuf, u32 u32Count);
/* Writes the bytes at the offset once: the bytes written, or -1. */
i32 DRV_EepromWrite(u16 u16DevId, u32 u32Offset, const void *pData, u32 u32Count);

#endif
