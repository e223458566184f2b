/*
 * Device ids of the board drivers: the high byte names the device class,
 * the low byte the instance.
 */
#ifndef DRV_IDS_H
#define DRV_IDS_H

#define GPT0_ID     0xC300u
#define ADC0_ID     0xC400u
#define ADC1_ID     0xC401u
#define RTC0_ID     0xC600u
#define CAN0_ID     0xCA00u
#define EEPROM0_ID  0xCB00u
#define UART0_ID    0xCC00u

#endif
