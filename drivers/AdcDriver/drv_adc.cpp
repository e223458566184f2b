/* Analogue inputs of the simulated board: both blocks start at once. */
#include "drv_adc.h"

u32 DRV_AdcInit(u16 u16DevId) { return (u16DevId == ADC0_ID || u16DevId == ADC1_ID) ? 0u : 1u; }
