/*
 * Device ids of the board drivers: the high byte names the device class,
 * the low byte the instance.
 */
#ifndef DRV_IDS_H
#define DRV_IDS_H

#define SSH0_ID     0xB900u
#define ETH0_ID     0xBD00u
#define ATE0_ID     0xBE00u
#define Do0_ID      0xBF00u   /* + relay n */
#define GPT0_ID     0xC300u
#define ADC0_ID     0xC400u
#define ADC1_ID     0xC401u
#define ADC2_ID     0xC402u
#define ADC3_ID     0xC403u
#define RTC0_ID     0xC600u
#define LCD0_ID     0xC800u
#define CAN0_ID     0xCA00u   /* + bus n, n = 0..2 */
#define EEPROM0_ID  0xCB00u   /* + n: 0..8 I2C entries of the board row, 16..22 SPI (board index 5) */
#define UART0_ID    0xCC00u   /* + n: 1..5 on-board, 6..14 virtual, 6..21 hookable */

#endif
