/*
 * The ADC and sensor tests: every channel of "/dev/adc" with the stored
 * calibration (ai), the burn-in check with the built-in defaults and its
 * fault counters in the main-board EEPROM (lhai, adcfaultcountget,
 * adcfaultcountclear), the processor's auxiliary converters
 * "/dev/spear-adc3".."7" (spearad, and the board-version voltages that
 * verinfo and the burn-in entry read), and the one-wire sensor (1wire).
 */
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_sample.h"
#include "probix_trace.h"

#define ADC_DEVICE     "/dev/adc"
#define ONEWIRE_DEVICE "/dev/ds1820-0"
#define SPEAR_ADC_GLOBAL_CFG 0x401C4101ul
#define SPEAR_ADC_DEVICE_CFG 0x40104102ul

float version_zev = 2500.0f;
float version_back = 2500.0f;
float uim_oneline = 0.0f;

namespace {

/* clang-format off */
const char adc_channel_name[kAdcChannels][32] = {
    "BATI1",   "BATI2",   "BATI3",   "BATI4",   "BATI5",   "BATI6",
    "BFUSE1",  "BFUSE2",  "BFUSE3",  "BFUSE4",  "BFUSE5",  "BFUSE6",
    "BACKUP1", "BACKUP2",
    "LFUSE1",  "LFUSE2",  "LFUSE3",  "LFUSE4",  "LFUSE5",  "LFUSE6",  "LFUSE7",  "LFUSE8",  "LFUSE9",  "LFUSE10",
    "BACKUP3", "BACKUP4", "BACKUP5", "BACKUP6", "BACKUP7", "BACKUP8",
    "VBUS",    "SIM25",   "SIM26",   "agnd",    "2v5",     "DC",      "AC",      "BAT",
};

/* Pass limits (low, high) in mV; those of channels 31-34 are not used. */
struct Limit {
    u32 u32First;
    u32 u32Last;
    float fLow;
    float fHigh;
};
const Limit adc_real_value[] = {
    { 0,  5,    30.0f,    40.0f},
    { 6, 11,   460.0f,   560.0f},
    {12, 30, 50000.0f, 57000.0f},
    {31, 32,    38.0f,    41.0f},
    {33, 34,    20.0f,    30.0f},
    {35, 37, 50000.0f, 57000.0f},
};
/* clang-format on */

constexpr u32 kSim25 = 31;
constexpr u32 kVbus = 30;
constexpr u32 kDc = 35;
constexpr double kLhRatio = 21.408163265306122;

bool Compared(u32 u32Channel) { return u32Channel <= kVbus || u32Channel >= kDc; }

const Limit &LimitOf(u32 u32Channel)
{
    for (const Limit &row : adc_real_value) {
        if (u32Channel >= row.u32First && u32Channel <= row.u32Last) {
            return row;
        }
    }
    return adc_real_value[0];
}

s32 Code(const SAMPLER_ADS &s, u32 u32Channel) { return s.codes[u32Channel - 6]; }

float LineMv(const COEFFICIENT &stCoef, s32 c, u32 j) { return static_cast<float>(c) * stCoef.m_k[j] + stCoef.m_b[j]; }

/* Conversion 2 in double precision with a fixed ratio, as the burn-in check and SIM25/26 take it. */
float VoltMvDouble(const COEFFICIENT &stCoef, s32 c, s32 g, s32 r, double dD)
{
    const double dValue = static_cast<double>(stCoef.m_Ref[4]) * dD * static_cast<double>(c - g) /
                          (static_cast<double>(r) * static_cast<double>(stCoef.m_Kref[4]) - static_cast<double>(g));
    return static_cast<float>(dValue);
}

void TraceCoefficients(const COEFFICIENT &stCoef)
{
    for (int r = 0; r < 5; ++r) {
        ErrorOut(3, "coeff.m_Kref[%d] = %f, coeff.m_Ref[%d] = %f\n", r, static_cast<double>(stCoef.m_Kref[r]), r,
                 static_cast<double>(stCoef.m_Ref[r]));
    }
    for (int j = 0; j < 3; ++j) {
        ErrorOut(3, "coeff.m_k[%d] = %f, coeff.m_b[%d] = %f\n", j, static_cast<double>(stCoef.m_k[j]), j,
                 static_cast<double>(stCoef.m_b[j]));
    }
}

/* name(mv) = value, in the stream's default number format */
void SayMv(u32 u32Channel, float fValue) { Say("%s(mv) = %g", adc_channel_name[u32Channel], static_cast<double>(fValue)); }

s32 GetLe32(const u8 *p)
{
    return static_cast<s32>(static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
                            (static_cast<u32>(p[3]) << 24));
}

void PutLe32(u8 *p, s32 s32Value)
{
    const u32 u = static_cast<u32>(s32Value);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<u8>(u >> (8 * i));
    }
}

bool ReadFaultCounts(int iFd, s32 as32Count[kAdcChannels])
{
    u8 au8Block[E2_ADC_FAULT_LEN];
    if (iFd < 0 || !E2Read(iFd, E2_ADC_FAULT_OFFSET, au8Block, E2_ADC_FAULT_LEN)) {
        return false;
    }
    for (u32 i = 0; i < kAdcChannels; ++i) {
        as32Count[i] = GetLe32(au8Block + 4 * i);
    }
    return true;
}

bool WriteFaultCounts(int iFd, const s32 as32Count[kAdcChannels])
{
    u8 au8Block[E2_ADC_FAULT_LEN];
    for (u32 i = 0; i < kAdcChannels; ++i) {
        PutLe32(au8Block + 4 * i, as32Count[i]);
    }
    return iFd >= 0 && E2Write(iFd, E2_ADC_FAULT_OFFSET, au8Block, E2_ADC_FAULT_LEN);
}

/* ---- the processor's converters ---- */
constexpr int kSpearFirst = 3;
constexpr int kSpearCount = 5;   /* spear-adc3 .. spear-adc7 */
int spear_adc[kSpearCount] = {-1, -1, -1, -1, -1};

int &SpearFd(int iChannel) { return spear_adc[iChannel - kSpearFirst]; }

void CloseSpear()
{
    for (int i = kSpearCount - 1; i >= 0; --i) {
        if (spear_adc[i] >= 0) {
            close(spear_adc[i]);
        }
        spear_adc[i] = -1;
    }
}

int OpenSpear(int iChannel)
{
    char szPath[32];
    snprintf(szPath, sizeof(szPath), "/dev/spear-adc%d", iChannel);
    const int iFd = BRD_Open(szPath, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        ErrorOut(1, "open %s err %d\n", szPath, iFd);
        Say("open spear-adc%d fail %d\n", iChannel, iFd);
        return -1;
    }
    SpearFd(iChannel) = iFd;
    return 0;
}

/* Reads u32Words words of a configured channel; false on a short read. */
bool ReadSpear(int iChannel, u32 *pu32Words, u32 u32Words)
{
    memset(pu32Words, 0, u32Words * sizeof(u32));
    const ssize_t sLen = BRD_DevRead(SpearFd(iChannel), pu32Words, u32Words * sizeof(u32));
    if (sLen != static_cast<ssize_t>(u32Words * sizeof(u32))) {
        memset(pu32Words, 0, u32Words * sizeof(u32));
        Say("read spear-adc%d err", iChannel);
        return false;
    }
    return true;
}

void SpearFail()
{
    Say("probix spear-adc fail");
    ErrorOut(3, "probix spear-adc fail\n");
}

}  // namespace

int Open_Adcdev(void)
{
    if (OpenSpear(3) != 0) {
        return -1;
    }
    u32 au32Global[7] = {1, 0, 2500, 0, 0, 10000000, 0};
    const int iRet = BRD_DevIoctl(SpearFd(3), SPEAR_ADC_GLOBAL_CFG, au32Global);
    if (iRet != 0) {
        ErrorOut(1, "spear adc config fail %d\n", iRet);
        Say("spear adc3 config fail %d\n", iRet);
        CloseSpear();
        return -1;
    }
    for (int iChannel = 4; iChannel <= 7; ++iChannel) {
        if (OpenSpear(iChannel) != 0) {
            CloseSpear();
            return -1;
        }
    }
    return 0;
}

int Config_Adc(void)
{
    static const int kOrder[kSpearCount] = {4, 3, 5, 6, 7};
    for (int iChannel : kOrder) {
        u32 au32Cfg[4] = {static_cast<u32>(iChannel), 0, 1000, 0};
        if (BRD_DevIoctl(SpearFd(iChannel), SPEAR_ADC_DEVICE_CFG, au32Cfg) != 0) {
            ErrorOut(1, "config channel /dev/spear-adc%d err\n", iChannel);
            Say("config channel adc%d err", iChannel);
            CloseSpear();
            return -1;
        }
    }
    return 0;
}

namespace {

/* Both set-up steps, their failures traced; false after a failure (everything closed). */
bool SetUpSpear()
{
    if (Open_Adcdev() != 0) {
        ErrorOut(1, "open spear-adc err\n");
        return false;
    }
    if (Config_Adc() != 0) {
        ErrorOut(1, "config spear-adc err\n");
        return false;
    }
    return true;
}

}  // namespace

int Probix_Spear_Verinfo(int, char *[])
{
    ErrorOut(3, "In function Probix_Spear_Version\n");
    if (!SetUpSpear()) {
        SpearFail();
        return -1;
    }
    DelayNmS(1000);
    u32 u32Zev = 0;
    if (ReadSpear(3, &u32Zev, 1)) {
        version_zev = static_cast<float>(u32Zev);
    }
    u32 au32Back[10];
    if (ReadSpear(4, au32Back, 10)) {
        uim_oneline = static_cast<float>(au32Back[6]);
        version_back = static_cast<float>(au32Back[7]);
    }
    CloseSpear();
    return 0;
}

int Probix_Spear_Adc(int, char *[])
{
    ErrorOut(3, "In function Probix_Spear_Adc\n");
    if (!SetUpSpear()) {
        SpearFail();
        return -1;
    }
    DelayNmS(4000);
    /* a channel whose read failed shows zeros */
    u32 w[10];
    (void)ReadSpear(4, w, 10);
    static const char *const kTemps[4] = {"the Fan_Temp1 is (Kohm):", "the Fan_Temp2 is (Kohm):",
                                          "the Bat_Temp1 is (Kohm):", "the Bat_Temp2 is (Kohm):"};
    for (int i = 0; i < 4; ++i) {
        const float v = static_cast<float>(w[i]);
        const float fKohm = 10.0f * v / (2500.0f - v) - 10.0f;
        Say("%s%g", kTemps[i], static_cast<double>(fKohm));
    }
    Say("the 5V signal is (mV):%-6.5f", static_cast<double>(static_cast<float>(w[4]) * 5.0f));
    Say("the 12V signal is (mV):%-6.5f", static_cast<double>(static_cast<float>(w[5]) * 21.0f));
    Say("the back version is (mV):%-6.5f", static_cast<double>(static_cast<float>(w[7])));
    u32 u32Envi = 0;
    (void)ReadSpear(5, &u32Envi, 1);
    Say("the Envi_Temp is (mV):%-6.5f", static_cast<double>(static_cast<float>(u32Envi) * 3.0f));
    u32 au32Di[8];
    (void)ReadSpear(6, au32Di, 8);
    for (int i = 1; i <= 8; ++i) {
        Say("the DI%d is :%1.0f", i, static_cast<double>(static_cast<float>(au32Di[i - 1])));
    }
    u32 u32Humidity = 0;
    (void)ReadSpear(7, &u32Humidity, 1);
    Say("the Humidity is (mV):%-6.5f", static_cast<double>(static_cast<float>(u32Humidity) * 3.0f));
    CloseSpear();
    Say("probix spear-adc ok");
    ErrorOut(3, "probix spear-adc ok\n");
    return 0;
}

int Probix_ADC8332_Get(int, char *[])
{
    ErrorOut(3, "In function Probix_ADC8332_Get\n");
    if (OpenAdc() != 0) {
        ErrorOut(1, "open %s err\n", ADC_DEVICE);
        Say("open dev/adc err");
        return -1;
    }
    SAMPLER_ADS stSample{};
    if (Read_AnalogData(&stSample) != 0) {
        ErrorOut(1, "Read Analog Data Err\n");
    }
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
    }
    u8 au8Coef[COEF_RECORD_LEN];
    if (iFd < 0 || !E2Read(iFd, E2_COEF_OFFSET, au8Coef, COEF_RECORD_LEN)) {
        ErrorOut(1, "can not read adc coeffient from eeprom \n");
        Say("can not read adc coeffient from eeprom");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    COEFFICIENT stCoef{};
    UnpackCoefficient(au8Coef, &stCoef);
    if (CRC_CHECK(stCoef) != stCoef.sum) {
        Set_Coeff(&stCoef);
        Say("use the default coeffient");
    }
    u8 au8Divi[DIVI_RECORD_LEN];
    if (!E2Read(iFd, E2_DIVI_OFFSET, au8Divi, DIVI_RECORD_LEN)) {
        ErrorOut(1, "can not read divi coeffient from eeprom \n");
        Say("can not read divi coeffient from eeprom");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    DIVI_COEF stDivi{};
    UnpackDiviCoef(au8Divi, &stDivi);
    if (DIVIDOR_CRC_CHECK(stDivi) != stDivi.sum || stDivi.marker != DIVI_MARKER) {
        for (float &fRatio : stDivi.ratio) {
            fRatio = DiviDefaultRatio();
        }
        ErrorOut(1, "use default divi coef\n");
        Say("use default divi coef");
    }
    TraceCoefficients(stCoef);
    for (u32 k = 0; k < 6; ++k) {
        SayMv(k, ShuntMv(stCoef, stSample.shunt[k]));
    }
    const s32 g = stSample.codes[kAgndWord];
    const s32 r = stSample.codes[k2v5Word];
    for (u32 ch = 6; ch <= kVbus; ++ch) {
        float fD = DiviDefaultRatio();   /* BACKUP1-2 and LFUSE1-10 have no stored ratio */
        if (ch == kVbus) {
            fD = stDivi.ratio[0];
        } else if (ch <= 11) {
            fD = stDivi.ratio[ch - 5];
        } else if (ch >= 24) {
            fD = stDivi.ratio[ch - 17];
        }
        SayMv(ch, VoltMv(stCoef, Code(stSample, ch), g, r, fD));
    }
    for (u32 ch = kSim25; ch <= kSim25 + 1; ++ch) {
        SayMv(ch, VoltMvDouble(stCoef, Code(stSample, ch), g, r, 41.0));
    }
    for (u32 j = 0; j < 3; ++j) {
        SayMv(kDc + j, LineMv(stCoef, Code(stSample, kDc + j), j));
    }
    E2Close(iFd);
    CloseAdc();
    return 0;
}

int LH_ADC8332_Get(int, char *[])
{
    ErrorOut(3, "In function LH_ADC8332_Get\n");
    if (OpenAdc() != 0) {
        ErrorOut(1, "open %s err\n", ADC_DEVICE);
        Say("open dev/adc err");
        return -1;
    }
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
    }
    SAMPLER_ADS stSample{};
    if (Read_AnalogData(&stSample) != 0) {
        ErrorOut(1, "Read Analog Data Err\n");
    }
    COEFFICIENT stCoef{};
    Set_Coeff(&stCoef);
    s32 as32Count[kAdcChannels];
    if (!ReadFaultCounts(iFd, as32Count)) {
        ErrorOut(1, "can not read adc fault_count from eeprom \n");
        Say("can not read adc fault_count from eeprom");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    TraceCoefficients(stCoef);
    float afValue[kAdcChannels] = {0.0f};
    for (u32 k = 0; k < 6; ++k) {
        const ShuntEntry &e = stSample.shunt[k];
        const char *pszName = adc_channel_name[k];
        afValue[k] = ShuntMv(stCoef, e);
        Say("%s(mv) = %-6.5f", pszName, static_cast<double>(afValue[k]));
        Say("%s_Mbi = %-6.0f", pszName, static_cast<double>(static_cast<float>(e.code)));
        Say("%s_Mref = %-6.0f", pszName, static_cast<double>(static_cast<float>(e.ref_code)));
        Say("%s_Mgnd = %-6.0f", pszName, static_cast<double>(static_cast<float>(e.gnd_code)));
        Say("%s_Mrefnum = %-6.0f", pszName, static_cast<double>(static_cast<float>(e.ref_num)));
        Say(" ");
    }
    const s32 g = stSample.codes[kAgndWord];
    const s32 r = stSample.codes[k2v5Word];
    for (u32 ch = 6; ch <= kSim25 + 1; ++ch) {
        const s32 c = Code(stSample, ch);
        afValue[ch] = VoltMvDouble(stCoef, c, g, r, ch < kSim25 ? kLhRatio : 41.0);
        Say("%s(mv) = %-6.5f", adc_channel_name[ch], static_cast<double>(afValue[ch]));
        Say("%s_MBV = %-6.0f", adc_channel_name[ch], static_cast<double>(static_cast<float>(c)));
        Say(" ");
    }
    Say("%s_Mgnd = %-6.0f", adc_channel_name[33], static_cast<double>(static_cast<float>(g)));
    Say("%s_M2v5 = %-6.0f", adc_channel_name[34], static_cast<double>(static_cast<float>(r)));
    Say(" ");
    for (u32 j = 0; j < 3; ++j) {
        const s32 c = Code(stSample, kDc + j);
        afValue[kDc + j] = LineMv(stCoef, c, j);
        Say("%s(mv) = %-6.5f", adc_channel_name[kDc + j], static_cast<double>(afValue[kDc + j]));
        Say("%s_MBV = %-6.0f", adc_channel_name[kDc + j], static_cast<double>(static_cast<float>(c)));
        Say(" ");
    }
    for (u32 ch = 0; ch < kAdcChannels; ++ch) {
        const Limit &limit = LimitOf(ch);
        /* a value that is no number (a reference code of 0) is a fault as well */
        if (Compared(ch) && !(afValue[ch] >= limit.fLow && afValue[ch] <= limit.fHigh)) {
            ++as32Count[ch];
        }
    }
    if (!WriteFaultCounts(iFd, as32Count)) {
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    CloseAdc();
    E2Close(iFd);
    return 0;
}

int LH_ADC_Fault_Get(int, char *[])
{
    ErrorOut(3, "In function LH_ADC_Fault_Get\n");
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("get adc_fault count fail");
        return -1;
    }
    s32 as32Count[kAdcChannels];
    if (!ReadFaultCounts(iFd, as32Count)) {
        ErrorOut(1, "can not read adc fault_count from eeprom \n");
        Say("can not read adc fault_count from eeprom");
        E2Close(iFd);
        Say("get adc_fault count fail");
        return -1;
    }
    for (u32 ch = 0; ch < kAdcChannels; ++ch) {
        if (Compared(ch)) {
            Say("%s fault count is :%-6.0f", adc_channel_name[ch], static_cast<double>(static_cast<float>(as32Count[ch])));
        }
    }
    E2Close(iFd);
    Say("get adc_fault count ok");
    return 0;
}

int LH_ADC_Fault_Clear(int, char *[])
{
    ErrorOut(3, "In function LH_ADC_Fault_Clear\n");
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("clear adc_fault count fail");
        return -1;
    }
    const s32 as32Zero[kAdcChannels] = {0};
    if (!WriteFaultCounts(iFd, as32Zero)) {
        E2Close(iFd);
        Say("clear adc_fault count fail");
        return -1;
    }
    E2Close(iFd);
    Say("clear adc_fault count ok");
    return 0;
}

int Probix_Onewire(int, char *[])
{
    ErrorOut(3, "In function Probix_Onewire\n");
    const int iFd = BRD_Open(ONEWIRE_DEVICE, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ONEWIRE_DEVICE);
        Say("probix one-wire fail");
        return -1;
    }
    u8 au8Record[24] = {0};
    const ssize_t sLen = BRD_DevRead(iFd, au8Record, sizeof(au8Record));
    if (sLen != static_cast<ssize_t>(sizeof(au8Record))) {
        ErrorOut(1, "read %s err\n", ONEWIRE_DEVICE);
        close(iFd);
        Say("probix one-wire fail");
        return -1;
    }
    if (au8Record[18] != 1 || au8Record[19] != 1) {
        ErrorOut(1, "read value is invalid\n");
        close(iFd);
        Say("probix one-wire fail");
        return -1;
    }
    const s32 s32Milli = GetLe32(au8Record + 20);
    Say("the temper value of one is :%f'C", s32Milli / 1000.0);
    close(iFd);
    Say("probix one-wire ok");
    return 0;
}

int Spear_Adc_Version(void)
{
    if (OpenSpear(3) != 0) {
        Say("err1");
        return -1;
    }
    u32 au32Global[7] = {1, 0, 2500, 0, 0, 10000000, 0};
    if (BRD_DevIoctl(SpearFd(3), SPEAR_ADC_GLOBAL_CFG, au32Global) != 0) {
        Say("err2");
        Say("spear adc3 config fail");
        CloseSpear();
        return -1;
    }
    if (OpenSpear(4) != 0) {
        Say("err3");
        CloseSpear();
        return -1;
    }
    for (int iChannel = 3; iChannel <= 4; ++iChannel) {
        u32 au32Cfg[4] = {static_cast<u32>(iChannel), 0, 1000, 0};
        if (BRD_DevIoctl(SpearFd(iChannel), SPEAR_ADC_DEVICE_CFG, au32Cfg) != 0) {
            Say(iChannel == 3 ? "err4" : "err5");
            CloseSpear();
            return -1;
        }
    }
    DelayNmS(2);
    u32 u32Zev = 0;
    if (ReadSpear(3, &u32Zev, 1)) {
        version_zev = static_cast<float>(u32Zev);
    }
    u32 au32Back[10];
    if (ReadSpear(4, au32Back, 10)) {
        version_back = static_cast<float>(au32Back[7]);
    }
    Say("the version_zev value is %-6.5f", static_cast<double>(version_zev));
    Say("the version_back value is %-6.5f", static_cast<double>(version_back));
    CloseSpear();
    return 0;
}
