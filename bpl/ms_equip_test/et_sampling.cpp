/*
 * The test mode's analog conversions, in single-precision float as the
 * board's calibration was made with; the divisor checks and the 4..20 mA
 * scaling are evaluated in double precision where noted.
 */
#include "et_sampling.h"

#include <cstring>

#include "drv_adc.h"
#include "drv_eeprom.h"
#include "ivra_log.h"
#include "ivra_modules.h"

/* The 13 rows at -30, -20, ... +80 and at +25 degrees are the sensor's data
 * sheet values; the rows between them follow the curve on the logarithm of
 * the resistance (an NTC's resistance is close to exponential in the
 * temperature over 10 degrees). */
const NtcPoint g_astEtNtc[ET_NTC_POINTS] = {
    {-30.0f, 110.55f},
    {-29.0f, 105.23f},
    {-28.0f, 100.17f},
    {-27.0f, 95.354f},
    {-26.0f, 90.768f},
    {-25.0f, 86.403f},
    {-24.0f, 82.247f},
    {-23.0f, 78.292f},
    {-22.0f, 74.526f},
    {-21.0f, 70.942f},
    {-20.0f, 67.53f},
    {-19.0f, 64.439f},
    {-18.0f, 61.49f},
    {-17.0f, 58.676f},
    {-16.0f, 55.99f},
    {-15.0f, 53.427f},
    {-14.0f, 50.982f},
    {-13.0f, 48.649f},
    {-12.0f, 46.422f},
    {-11.0f, 44.297f},
    {-10.0f, 42.27f},
    { -9.0f, 40.509f},
    { -8.0f, 38.821f},
    { -7.0f, 37.204f},
    { -6.0f, 35.654f},
    { -5.0f, 34.169f},
    { -4.0f, 32.745f},
    { -3.0f, 31.381f},
    { -2.0f, 30.074f},
    { -1.0f, 28.821f},
    {  0.0f, 27.62f},
    {  1.0f, 26.49f},
    {  2.0f, 25.405f},
    {  3.0f, 24.366f},
    {  4.0f, 23.368f},
    {  5.0f, 22.412f},
    {  6.0f, 21.495f},
    {  7.0f, 20.615f},
    {  8.0f, 19.771f},
    {  9.0f, 18.962f},
    { 10.0f, 18.186f},
    { 11.0f, 17.481f},
    { 12.0f, 16.804f},
    { 13.0f, 16.153f},
    { 14.0f, 15.527f},
    { 15.0f, 14.926f},
    { 16.0f, 14.348f},
    { 17.0f, 13.792f},
    { 18.0f, 13.257f},
    { 19.0f, 12.744f},
    { 20.0f, 12.25f},
    { 21.0f, 11.763f},
    { 22.0f, 11.295f},
    { 23.0f, 10.846f},
    { 24.0f, 10.414f},
    { 25.0f, 10.0f},
    { 26.0f, 9.6137f},
    { 27.0f, 9.2423f},
    { 28.0f, 8.8852f},
    { 29.0f, 8.542f},
    { 30.0f, 8.212f},
    { 31.0f, 7.9331f},
    { 32.0f, 7.6637f},
    { 33.0f, 7.4035f},
    { 34.0f, 7.152f},
    { 35.0f, 6.9092f},
    { 36.0f, 6.6745f},
    { 37.0f, 6.4478f},
    { 38.0f, 6.2289f},
    { 39.0f, 6.0173f},
    { 40.0f, 5.813f},
    { 41.0f, 5.6217f},
    { 42.0f, 5.4368f},
    { 43.0f, 5.2579f},
    { 44.0f, 5.0849f},
    { 45.0f, 4.9176f},
    { 46.0f, 4.7558f},
    { 47.0f, 4.5993f},
    { 48.0f, 4.448f},
    { 49.0f, 4.3016f},
    { 50.0f, 4.1601f},
    { 51.0f, 4.0327f},
    { 52.0f, 3.9092f},
    { 53.0f, 3.7895f},
    { 54.0f, 3.6734f},
    { 55.0f, 3.5609f},
    { 56.0f, 3.4518f},
    { 57.0f, 3.3461f},
    { 58.0f, 3.2436f},
    { 59.0f, 3.1443f},
    { 60.0f, 3.048f},
    { 61.0f, 2.9538f},
    { 62.0f, 2.8626f},
    { 63.0f, 2.7741f},
    { 64.0f, 2.6884f},
    { 65.0f, 2.6054f},
    { 66.0f, 2.5249f},
    { 67.0f, 2.4469f},
    { 68.0f, 2.3713f},
    { 69.0f, 2.298f},
    { 70.0f, 2.227f},
    { 71.0f, 2.1629f},
    { 72.0f, 2.1007f},
    { 73.0f, 2.0402f},
    { 74.0f, 1.9815f},
    { 75.0f, 1.9244f},
    { 76.0f, 1.8691f},
    { 77.0f, 1.8153f},
    { 78.0f, 1.763f},
    { 79.0f, 1.7123f},
    { 80.0f, 1.663f},
};

/* coef[15] is the 2483.4 mV reference of the voltage channels and of current pair 5, as the board's
 * other users of this block take it (2.4834 would read every voltage a thousand times too small). */
const float g_afEtDefaultCoef[ET_COEF_NUM] = {1.338f, 1.338f, 1.75f, 0.0f,    0.0f,    0.0f,    1.0f,     1.0f,
                                              1.0f,   1.0f,   1.0f,  2.658f, 7.9637f, 26.4258f, 75.0183f, 2483.4f};

namespace {

#define LOG_ET(level, ...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, (level), __VA_ARGS__)

constexpr u16 kAdc1Count = 2u * ET_ADC1_WORDS;   /* the driver counts u16 words */
constexpr u32 kCurrWords = 4u * ET_CURR_NUM;      /* words 0..23: {sample, reference, zero, pair 1..5} */
constexpr u32 kGround = 27u;                      /* the voltage channels' zero */
constexpr u32 kReference = 28u;
constexpr u16 kAdc0Channels[ET_TEMP_NUM] = {4, 5, 6, 7, 12, 21};
constexpr u32 kNtcSensors = 4u;                   /* readings 0..3; 4 and 5 are 4..20 mA sensors */
constexpr double kMinDivisor = 1e-5;
constexpr u32 kFirstPair = 1u;
constexpr u32 kLastPair = 5u;

/* The signed difference of two unsigned samples, as a float. */
float Diff(u32 u32A, u32 u32B) { return static_cast<float>(static_cast<i32>(u32A - u32B)); }

u32 GetU32LE(const u8 *pu8)
{
    return static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) | (static_cast<u32>(pu8[2]) << 16) |
           (static_cast<u32>(pu8[3]) << 24);
}

}  // namespace

u16 EtCheckSum32(const u8 *pu8Bytes, u32 u32Stored, u32 u32Length)
{
    u32 u32Sum = 0;
    for (u32 i = 0; i < u32Length; ++i) {
        u32Sum += pu8Bytes[i];
    }
    return (u32Sum == u32Stored) ? 0 : 1;
}

void EtPutSample(EtSampleWindow *pstWindow, float fValue)
{
    pstWindow->afSamples[pstWindow->u8Next % ET_WINDOW_LEN] = fValue;
    pstWindow->u8Next = static_cast<u8>((pstWindow->u8Next + 1u) % ET_WINDOW_LEN);
}

void CEtSampling::LoadSampleCoef()
{
    u8 au8Coef[ET_COEF_NUM * 4] = {};
    u8 au8Sum[4] = {};
    /* a read that fails takes the defaults too: coefficients left at 0 would pass the check and read every sample as 0 */
    const bool bRead = DRV_EepromRead(EEPROM0_ID, ET_COEF_OFFSET, au8Coef, sizeof(au8Coef)) ==
                           static_cast<i32>(sizeof(au8Coef)) &&
                       DRV_EepromRead(EEPROM0_ID, ET_COEF_SUM_OFFSET, au8Sum, sizeof(au8Sum)) ==
                           static_cast<i32>(sizeof(au8Sum));
    if (!bRead || EtCheckSum32(au8Coef, GetU32LE(au8Sum), sizeof(au8Coef)) != 0) {
        LOG_ET(IVRA_LOG_INF, "SampleCoef CRC Check failed! ");
        memcpy(m_afCoef, g_afEtDefaultCoef, sizeof(m_afCoef));
        return;
    }
    for (u32 i = 0; i < ET_COEF_NUM; ++i) {
        const u32 u32Bits = GetU32LE(au8Coef + 4 * i);
        memcpy(&m_afCoef[i], &u32Bits, sizeof(float));
    }
}

void CEtSampling::SampleAdc()
{
    u16 au16Block[kAdc1Count] = {};
    const i32 i32Ret = DRV_AdcRead(ADC1_ID, au16Block, kAdc1Count);
    if (i32Ret < 0) {
        LOG_ET(IVRA_LOG_DBG, "DRV_AdcRead ADC1 Err,i32Ret = %d", static_cast<int>(i32Ret));
        return;
    }
    for (u32 k = 0; k < ET_ADC1_WORDS; ++k) {
        m_au32Adc1[k] = static_cast<u32>(au16Block[2 * k]) | (static_cast<u32>(au16Block[2 * k + 1]) << 16);
        /* the samples are 16 bits; word 3 of a current record (its coefficient pair) is taken whole */
        if (k >= kCurrWords || k % 4 != 3) {
            m_au32Adc1[k] &= 0xFFFFu;
        }
    }
    for (u32 i = 0; i < ET_TEMP_NUM; ++i) {
        const i32 i32Reading = DRV_AdcReadChannel(ADC0_ID, kAdc0Channels[i]);
        if (i32Reading >= 0) {
            m_ai32Reading[i] = i32Reading;
        }
    }
    SampleCurr();
    SampleVolt();
    SampleTemp();
}

void CEtSampling::SampleCurr()
{
    for (u32 i = 0; i < ET_CURR_NUM; ++i) {
        const u32 *pu32Rec = &m_au32Adc1[4 * i];
        const u32 u32Pair = pu32Rec[3];
        if (u32Pair < kFirstPair || u32Pair > kLastPair) {
            continue;   /* no coefficients for this record: its window keeps its samples */
        }
        const float fD = static_cast<float>(pu32Rec[1]) * m_afCoef[u32Pair + 5] - static_cast<float>(pu32Rec[2]);
        if (static_cast<double>(fD) < kMinDivisor) {
            LOG_ET(IVRA_LOG_ERR, "Sample Curr's Divisor is zero!");
            break;
        }
        float fC = Diff(pu32Rec[0], pu32Rec[2]) * m_afCoef[u32Pair + 10] / fD;
        const float fG = VoltAverage(25);
        const float fH = VoltAverage(26);
        if (fG < -0.5f || fG > 0.5f || fH < -0.5f || fH > 0.5f) {
            fC = 0.0f;   /* a common-mode voltage on the shunts: the current reads 0 */
        }
        EtPutSample(&m_astCurr[i], fC);
    }
}

void CEtSampling::SampleVolt()
{
    float fOut = 0.0f;
    u32 w = 0;
    for (u16 ch = 0; ch < ET_VOLT_CHANNELS; ++ch) {
        if (ch == kGround || ch == kReference) {
            continue;
        }
        const u8 u8Kind = (ch <= 24) ? 1 : (ch <= 26) ? 2 : 3;
        ConvertVolt(ch, u8Kind, &fOut);
        EtPutSample(&m_astVolt[w++], fOut);
    }
}

void CEtSampling::ConvertVolt(u16 u16Channel, u8 u8Kind, float *pfOut)
{
    const u32 *pu32Volt = &m_au32Adc1[kCurrWords];
    const u32 u32Gnd = pu32Volt[kGround];
    const u32 u32Ref = pu32Volt[kReference];
    const float fDv = static_cast<float>(u32Ref) * m_afCoef[10] - static_cast<float>(u32Gnd);
    if (static_cast<double>(fDv) < kMinDivisor) {
        LOG_ET(IVRA_LOG_ERR, "Sample Sim's Divisor is zero!");
        return;
    }
    if (u16Channel >= ET_VOLT_CHANNELS) {
        return;
    }
    const u32 u32V = pu32Volt[u16Channel];
    if (u8Kind == 1) {
        *pfOut = m_afCoef[15] * 21.408163f * Diff(u32V, u32Gnd) / fDv / 1000.0f;
    } else if (u8Kind == 2) {
        *pfOut = m_afCoef[15] * 41.0f * Diff(u32V, u32Gnd) / fDv / 1000.0f;
    } else if (u8Kind == 3 && u16Channel >= 29) {
        *pfOut = static_cast<float>(u32V) * m_afCoef[u16Channel - 29] / 1000.0f;
    }
}

void CEtSampling::SampleTemp()
{
    for (u32 i = 0; i < ET_TEMP_NUM; ++i) {
        const float fX = static_cast<float>(m_ai32Reading[i]);
        float fT = 0.0f;
        if (i < kNtcSensors) {
            fT = NtcToTemp(fX);
        } else {
            fT = LoopToTemp(fX, (i == kNtcSensors) ? -20.0f : 0.0f);
        }
        EtPutSample(&m_astTemp[i], fT);
    }
}

float CEtSampling::NtcToTemp(float fCount)
{
    if (static_cast<double>(fCount) > 2494.9) {
        fCount = 2494.9f;   /* the divider's top: beyond it the resistance runs to infinity */
    }
    return NtcResToTemp((fCount * 20.0f - 25000.0f) / (2500.0f - fCount));
}

float CEtSampling::NtcResToTemp(float fRes)
{
    if (!(fRes <= g_astEtNtc[0].fRes) || fRes < g_astEtNtc[ET_NTC_POINTS - 1].fRes) {
        return ET_TEMP_INVALID;
    }
    u32 lo = 0;
    u32 hi = ET_NTC_POINTS - 1;
    while (hi - lo > 1) {
        const u32 mid = (lo + hi) / 2;
        if (g_astEtNtc[mid].fRes < fRes) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    const NtcPoint &stLo = g_astEtNtc[lo];
    const NtcPoint &stHi = g_astEtNtc[hi];
    return stLo.fTemp + (stHi.fTemp - stLo.fTemp) * ((fRes - stLo.fRes) / (stHi.fRes - stLo.fRes));
}

float CEtSampling::LoopToTemp(float fCount, float fLowest)
{
    /* 2500 counts are 2.495 V across the 75 Ohm burden: m in mA; 4..20 mA span 100 degrees */
    const float fM = static_cast<float>(static_cast<double>(fCount / 2500.0f) * 2.495 * 1000.0) / 75.0f;
    return (fM - 4.0f) * 6.25f + fLowest;
}

float CEtSampling::GetAverage(const float *pfSamples, u32 u32Count)
{
    if (pfSamples == nullptr || u32Count == 0) {
        return 0.0f;
    }
    float fSum = 0.0f;
    float fMax = pfSamples[0];
    float fMin = pfSamples[0];
    for (u32 i = 0; i < u32Count; ++i) {
        const float fE = pfSamples[i];
        fSum += fE;
        if (fE > fMax) {
            fMax = fE;
        } else if (fE < fMin) {
            fMin = fE;
        }
    }
    if (u32Count <= 2) {
        return fSum / static_cast<float>(u32Count);
    }
    return (fSum - fMax - fMin) / static_cast<float>(u32Count - 2);
}
