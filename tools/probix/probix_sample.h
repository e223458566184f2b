/*
 * The sample record of "/dev/adc" and the conversions of its codes to
 * millivolts, shared by the calibration commands and the ADC tests.
 */
#ifndef PROBIX_SAMPLE_H
#define PROBIX_SAMPLE_H

#include "probix_eeprom.h"
#include "qta_types.h"

constexpr u32 kSampleBytes = 224u;
constexpr u32 kAdcChannels = 38u;

/* SAMPLER_ADS: six shunt entries, then 32 codes of the channels 6 to 37. */
struct ShuntEntry {
    s32 code;
    s32 ref_code;
    s32 gnd_code;
    s32 ref_num;
};
struct SAMPLER_ADS {
    ShuntEntry shunt[6];
    s32 codes[32];
};

constexpr u32 kAgndWord = 33 - 6;   /* agnd, channel 33 */
constexpr u32 k2v5Word = 34 - 6;    /* 2v5, channel 34 */

extern int adc_fd;
extern COEFFICIENT default_coeff;
extern DIVI_COEF divi_default_coef;
/* Opens "/dev/adc" into adc_fd: 0 or -1. */
int OpenAdc();
void CloseAdc();
/* Waits 1000 ms and reads one record: 0 or -1 (short read). */
int Read_AnalogData(SAMPLER_ADS *pstSample);
/* Conversion 1: a shunt entry (0 for an entry naming no reference 1 to 5). */
float ShuntMv(const COEFFICIENT &stCoef, const ShuntEntry &e);
/* Conversion 2: a voltage code with the agnd code g, the 2v5 code r and the ratio D. */
float VoltMv(const COEFFICIENT &stCoef, s32 c, s32 g, s32 r, float fD);

#endif
