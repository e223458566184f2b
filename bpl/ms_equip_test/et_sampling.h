/*
 * Analog sampling of the equipment-test mode: the board's own analog inputs
 * measured straight from its converters, without the equipment models. Once
 * a period of the test-mode task SampleAdc reads the block converter (ADC1:
 * six current records and 32 voltage samples) and six channels of the
 * on-chip converters (ADC0: four NTC sensors and two 4..20 mA sensors),
 * converts them with the board's sample coefficients and puts each value
 * into the five-sample window of its channel: 6 current, 30 voltage and 6
 * temperature windows. The test commands report the windows' trimmed
 * averages. The coefficients are calibration data of the main board's
 * EEPROM, read once when the task starts. A pass allocates nothing.
 */
#ifndef ET_SAMPLING_H
#define ET_SAMPLING_H

#include "qta_types.h"

#define ET_COEF_NUM          16u
#define ET_COEF_OFFSET       64u     /* EEPROM 0xCB00: coef[0..15], f32 little-endian */
#define ET_COEF_SUM_OFFSET   128u    /* u32 little-endian: sum of the 64 coefficient bytes */
#define ET_ADC1_WORDS        56u     /* the block as u32 words; read as 112 u16 */
#define ET_CURR_NUM          6u
#define ET_VOLT_CHANNELS     32u
#define ET_VOLT_NUM          30u     /* channels 0..26 and 29..31; 27 and 28 are the references */
#define ET_TEMP_NUM          6u
#define ET_WINDOW_LEN        5u
#define ET_NTC_POINTS        111u
#define ET_TEMP_INVALID      (-9999.0f)

typedef struct {
    float afSamples[ET_WINDOW_LEN];
    u8 u8Next;   /* the slot the next sample goes to */
} EtSampleWindow;

typedef struct {
    float fTemp;   /* degrees Celsius */
    float fRes;    /* kOhm */
} NtcPoint;

/* The NTC curve: -30 .. +80 degrees Celsius in steps of 1, resistance strictly falling. */
extern const NtcPoint g_astEtNtc[ET_NTC_POINTS];
/* Used when the coefficients of the EEPROM fail their check or cannot be read. */
extern const float g_afEtDefaultCoef[ET_COEF_NUM];

/* 0 when the 32-bit sum of the bytes (each unsigned) equals the stored value, else 1. */
u16 EtCheckSum32(const u8 *pu8Bytes, u32 u32Stored, u32 u32Length);
/* Writes the sample into the window's next slot. */
void EtPutSample(EtSampleWindow *pstWindow, float fValue);

class CEtSampling {
public:
    /* Reads the coefficients and their sum from EEPROM 0xCB00; the defaults when the check fails. */
    void LoadSampleCoef();
    /* One pass: the ADC1 block, the ADC0 readings, then currents, voltages, temperatures. */
    void SampleAdc();
    void SampleCurr();
    void SampleVolt();
    void SampleTemp();
    /* Voltage channel ch of kind 1 (0..24), 2 (25, 26) or 3 (29..31); out unchanged when nothing is written. */
    void ConvertVolt(u16 u16Channel, u8 u8Kind, float *pfOut);

    /* Temperature of an NTC count of ADC0; ET_TEMP_INVALID off the table. */
    static float NtcToTemp(float fCount);
    /* Temperature of an NTC resistance in kOhm; ET_TEMP_INVALID off the table. */
    static float NtcResToTemp(float fRes);
    /* Temperature of a 4..20 mA sensor's count whose 4 mA reads fLowest degrees (range 100 degrees). */
    static float LoopToTemp(float fCount, float fLowest);
    /* The average without the largest and the smallest sample (of all of them for two or fewer). */
    static float GetAverage(const float *pfSamples, u32 u32Count);

    const float *Coef() const { return m_afCoef; }
    const EtSampleWindow &CurrWindow(u32 i) const { return m_astCurr[i]; }
    const EtSampleWindow &VoltWindow(u32 w) const { return m_astVolt[w]; }
    const EtSampleWindow &TempWindow(u32 i) const { return m_astTemp[i]; }
    float CurrAverage(u32 i) const { return GetAverage(m_astCurr[i].afSamples, ET_WINDOW_LEN); }
    float VoltAverage(u32 w) const { return GetAverage(m_astVolt[w].afSamples, ET_WINDOW_LEN); }
    float TempAverage(u32 i) const { return GetAverage(m_astTemp[i].afSamples, ET_WINDOW_LEN); }

private:
    float m_afCoef[ET_COEF_NUM] = {};
    u32 m_au32Adc1[ET_ADC1_WORDS] = {};
    i32 m_ai32Reading[ET_TEMP_NUM] = {};
    EtSampleWindow m_astCurr[ET_CURR_NUM] = {};
    EtSampleWindow m_astVolt[ET_VOLT_NUM] = {};
    EtSampleWindow m_astTemp[ET_TEMP_NUM] = {};
};

#endif
