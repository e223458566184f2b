/*
 * Analogue calibration: the operator applies a known input, types the value
 * a reference instrument shows, and the command computes a coefficient from
 * the sample "/dev/adc" gives at that moment. The working records
 * default_coeff (COEFFICIENT) and divi_default_coef (DIVI_COEF) live for
 * the run; each command stores its record whole.
 */
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_sample.h"
#include "probix_trace.h"

#define ADC_DEVICE "/dev/adc"

COEFFICIENT default_coeff = {};
DIVI_COEF divi_default_coef = {};
int adc_fd = -1;

namespace {

const s32 map[4] = {1, 2, 3, 0};

}  // namespace

static s32 GetS32(const u8 *pu8)
{
    return static_cast<s32>(static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) |
                            (static_cast<u32>(pu8[2]) << 16) | (static_cast<u32>(pu8[3]) << 24));
}

void CloseAdc()
{
    if (adc_fd >= 0) {
        close(adc_fd);
    }
    adc_fd = -1;
}

int OpenAdc()
{
    adc_fd = BRD_Open(ADC_DEVICE, O_RDWR | O_CLOEXEC, 0);
    return (adc_fd >= 0) ? 0 : -1;
}

int Read_AnalogData(SAMPLER_ADS *pstSample)
{
    DelayNmS(1000);
    u8 au8Raw[kSampleBytes];
    /* each read gives the driver's current record: the board's file is read from its start */
    (void)lseek(adc_fd, 0, SEEK_SET);
    if (adc_fd < 0 || read(adc_fd, au8Raw, sizeof(au8Raw)) != static_cast<ssize_t>(kSampleBytes)) {
        return -1;
    }
    const u8 *p = au8Raw;
    for (ShuntEntry &entry : pstSample->shunt) {
        entry.code = GetS32(p);
        entry.ref_code = GetS32(p + 4);
        entry.gnd_code = GetS32(p + 8);
        entry.ref_num = GetS32(p + 12);
        p += 16;
    }
    for (s32 &code : pstSample->codes) {
        code = GetS32(p);
        p += 4;
    }
    return 0;
}

/* A sample whose shunt entry names a reference there is (1 to 5). */
static int SampleShunt(u32 u32Channel, ShuntEntry *pstEntry)
{
    SAMPLER_ADS stSample{};
    if (Read_AnalogData(&stSample) != 0 || stSample.shunt[u32Channel].ref_num < 1 ||
        stSample.shunt[u32Channel].ref_num > 5) {
        ErrorOut(1, "Read Analog Data Err\n");
        CloseAdc();
        return -1;
    }
    *pstEntry = stSample.shunt[u32Channel];
    return 0;
}

/* Conversion 1: a shunt entry to millivolts. */
float ShuntMv(const COEFFICIENT &stCoef, const ShuntEntry &e)
{
    if (e.ref_num < 1 || e.ref_num > 5) {
        return 0.0f;   /* no such reference: nothing to convert with */
    }
    const u32 u32Ref = static_cast<u32>(e.ref_num - 1);
    return stCoef.m_Ref[u32Ref] * static_cast<float>(e.code - e.gnd_code) /
           (static_cast<float>(e.ref_code) * stCoef.m_Kref[u32Ref] - static_cast<float>(e.gnd_code));
}

/* Conversion 2: a voltage code to millivolts with the divider ratio D. */
float VoltMv(const COEFFICIENT &stCoef, s32 c, s32 g, s32 r, float fD)
{
    return stCoef.m_Ref[4] * fD * static_cast<float>(c - g) /
           (static_cast<float>(r) * stCoef.m_Kref[4] - static_cast<float>(g));
}

namespace {

bool IsEmpty(const COEFFICIENT &stCoef)
{
    u8 au8Bytes[COEF_RECORD_LEN];
    PackCoefficient(stCoef, au8Bytes);
    for (u32 i = 0; i < COEF_FIELDS_LEN; ++i) {
        if (au8Bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

void ParaErr()
{
    Say("para err");
    CloseAdc();
}

/* A failed step of a store: traced, and shown, since the command then fails. */
void StoreFail(const char *pszText)
{
    ErrorOut(1, "%s", pszText);
    Prompt("%s", pszText);
}

int StoreRecord(u32 u32Offset, const u8 *pu8Record, u32 u32Len, const char *pszReadFail, const char *pszCheckFail)
{
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("open %s err", ZEV_EEPROM);
        return -1;
    }
    if (!E2Write(iFd, u32Offset, pu8Record, u32Len)) {
        StoreFail("write adc coeffient to eeprom fail\n");
        E2Close(iFd);
        return -1;
    }
    DelayNmS(100);
    u8 au8Back[COEF_RECORD_LEN] = {0};
    if (!E2Read(iFd, u32Offset, au8Back, u32Len)) {
        StoreFail(pszReadFail);
        E2Close(iFd);
        return -1;
    }
    if (memcmp(au8Back, pu8Record, u32Len) != 0) {
        StoreFail(pszCheckFail);
        E2Close(iFd);
        return -1;
    }
    E2Close(iFd);
    return 0;
}

int Save_Coeff(COEFFICIENT stCoef)
{
    stCoef.sum = CRC_CHECK(stCoef);
    u8 au8Record[COEF_RECORD_LEN];
    PackCoefficient(stCoef, au8Record);
    return StoreRecord(E2_COEF_OFFSET, au8Record, COEF_RECORD_LEN, "can not read adc coeffient from eeprom \n",
                       "coeffient check fail \n");
}

int Save_Divider_Coeff(DIVI_COEF stDivi)
{
    stDivi.sum = DIVIDOR_CRC_CHECK(stDivi);
    u8 au8Record[DIVI_RECORD_LEN];
    PackDiviCoef(stDivi, au8Record);
    return StoreRecord(E2_DIVI_OFFSET, au8Record, DIVI_RECORD_LEN, "can not read adc coeffient from eeprom\n",
                       "coeffient check fail\n");
}

void set_divi_coef()
{
    divi_default_coef.marker = DIVI_MARKER;
    for (float &fRatio : divi_default_coef.ratio) {
        fRatio = DiviDefaultRatio();
    }
    divi_default_coef.sum = DIVIDOR_CRC_CHECK(divi_default_coef);
    Say("info:set divi coef default val");
}

void SayCheck(const char *pszName, float fCheck, float fTrue)
{
    const float fError = (fTrue - fCheck) / fTrue;
    Say("the check value is :%fmv", static_cast<double>(fCheck));
    Say("%s relative error is :%f", pszName, static_cast<double>(fError));
    Say("%s", "");
}

int Calib_AC_Current(const char *pszName, s32 s32Ref, u32 u32Channel)
{
    Say("Start Current Calibrate %s:", pszName);
    Prompt("Please input the real value of  %s(mV): ", pszName);
    float fT1 = 0.0f;
    (void)ReadFloat(&fT1);
    ShuntEntry e{};
    if (SampleShunt(u32Channel, &e) != 0) {
        return -1;
    }
    Say("input bat about is(mv): %f", static_cast<double>(ShuntMv(default_coeff, e)));
    ErrorOut(3, "%s first step:\n", pszName);
    ErrorOut(3, "bi_code = %x, ref_code = %x,gnd_code = %x,ref_num = %x\n", e.code, e.ref_code, e.gnd_code, e.ref_num);
    if (fT1 == 0.0f || e.ref_code == 0) {
        ParaErr();   /* a true value or reference code of 0 has no gain: nothing is changed */
        return -1;
    }
    const float fRefValue = default_coeff.m_Ref[e.ref_num - 1];
    const float fGain = (fRefValue * static_cast<float>(e.code - e.gnd_code) + static_cast<float>(e.gnd_code) * fT1) /
                        fT1 / static_cast<float>(e.ref_code);
    const float fOldGain = default_coeff.m_Kref[s32Ref];
    default_coeff.m_Kref[s32Ref] = fGain;
    Prompt("m_Ref[%d]=%f\n", s32Ref, static_cast<double>(default_coeff.m_Ref[s32Ref]));
    Prompt("m_Kref[%d]=%f\n", s32Ref, static_cast<double>(default_coeff.m_Kref[s32Ref]));
    Prompt("Please input the check real value of %s(mv): ", pszName);
    float fT2 = 0.0f;
    (void)ReadFloat(&fT2);
    if (fT2 == 0.0f) {
        default_coeff.m_Kref[s32Ref] = fOldGain;
        ParaErr();
        return -1;
    }
    if (SampleShunt(u32Channel, &e) != 0) {
        return -1;
    }
    ErrorOut(3, "%s second step:\n", pszName);
    ErrorOut(3, "bi_code = %x, ref_code = %x,gnd_code = %x,ref_num = %x\n", e.code, e.ref_code, e.gnd_code, e.ref_num);
    SayCheck(pszName, ShuntMv(default_coeff, e), fT2);
    return 0;
}

int Calib_AC_Volt(const char *pszName, u32 u32Word)
{
    Say("Start volt Calibrate %s:", pszName);
    Prompt("Please input the real value of  %s(mV): ", pszName);
    float fT1 = 0.0f;
    (void)ReadFloat(&fT1);
    SAMPLER_ADS stSample{};
    if (Read_AnalogData(&stSample) != 0) {
        ErrorOut(1, "Read Analog Data Err\n");
        CloseAdc();
        return -1;
    }
    s32 c = stSample.codes[u32Word];
    s32 g = stSample.codes[kAgndWord];
    s32 r = stSample.codes[k2v5Word];
    Say("input volt about is(mv): %f", static_cast<double>(VoltMv(default_coeff, c, g, r, 1.0f)));
    ErrorOut(3, "%s first step:\n", pszName);
    ErrorOut(3, "bv_code = %x, ref_code = %x,gnd_code = %x", c, r, g);
    if (fT1 == 0.0f || r == 0) {
        ParaErr();
        return -1;
    }
    const float fOldRef = default_coeff.m_Ref[4];
    const float fOldGain = default_coeff.m_Kref[4];
    default_coeff.m_Ref[4] = fT1;
    default_coeff.m_Kref[4] = static_cast<float>(c) / static_cast<float>(r);
    Prompt("m_Ref[%d]=%f\n", 4, static_cast<double>(default_coeff.m_Ref[4]));
    Prompt("m_Kref[%d]=%f\n", 4, static_cast<double>(default_coeff.m_Kref[4]));
    Prompt("Please input the check real value of %s(mv):", pszName);
    float fT2 = 0.0f;
    (void)ReadFloat(&fT2);
    if (fT2 == 0.0f) {
        default_coeff.m_Ref[4] = fOldRef;
        default_coeff.m_Kref[4] = fOldGain;
        ParaErr();
        return -1;
    }
    if (Read_AnalogData(&stSample) != 0) {
        ErrorOut(1, "Read Analog Data Err\n");
        CloseAdc();
        return -1;
    }
    c = stSample.codes[u32Word];
    g = stSample.codes[kAgndWord];
    r = stSample.codes[k2v5Word];
    ErrorOut(3, "%s second step:\n", pszName);
    ErrorOut(3, "bv_code = %x, ref_code = %x,gnd_code = %x\n", c, r, g);
    SayCheck(pszName, VoltMv(default_coeff, c, g, r, 1.0f), fT2);
    return 0;
}

enum class Divider { Bus, Fuse, Mid };

/* One divider calibration against the stored COEFFICIENT, into the working DIVI_COEF. */
int CalibDivider(Divider kind, int iIndex)
{
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("open ZEV_EEPROM err");
        CloseAdc();
        return -1;
    }
    u8 au8Stored[COEF_RECORD_LEN];
    COEFFICIENT stStored{};
    if (!E2Read(iFd, E2_COEF_OFFSET, au8Stored, COEF_RECORD_LEN)) {
        ErrorOut(1, "can not read adc coeffient from eeprom\n");
        Say("can not read adc coeffient from eeprom");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    UnpackCoefficient(au8Stored, &stStored);
    if (CRC_CHECK(stStored) != stStored.sum) {
        Say("err :you must cali adc coef first");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    Prompt("please input the volt real value (V):");
    float fT = 0.0f;
    (void)ReadFloat(&fT);
    fT = fT * 1000.0f;
    SAMPLER_ADS stSample{};
    if (Read_AnalogData(&stSample) != 0) {
        ErrorOut(1, "Read Analog Data Err\n");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    const u32 u32Channel = (kind == Divider::Bus) ? 30u : (kind == Divider::Fuse) ? 6u + iIndex : 24u + iIndex;
    const s32 g = stSample.codes[kAgndWord];
    const s32 r = stSample.codes[k2v5Word];
    const float fDen = static_cast<float>(r) * stStored.m_Kref[4] - static_cast<float>(g);
    if (fT == 0.0f || fDen == 0.0f) {
        Say("para err");
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    const float fV = VoltMv(stStored, stSample.codes[u32Channel - 6], g, r, 1.0f);
    if (static_cast<double>(fV) < 0.0001) {
        if (kind == Divider::Bus) {
            Say("\rerr : vbus volt = 0");
        } else {
            Prompt((kind == Divider::Fuse) ? "err : batt fuse%d volt err,volt = 0\n" : "err : batt mid%d volt err,volt = 0\n",
                   iIndex);
        }
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    const float fR = fT / fV;
    if (fR < 15.0f || fR > 25.0f) {
        if (kind == Divider::Bus) {
            Prompt("err : vbus coef=%.02f\n", static_cast<double>(fR));
        } else {
            Prompt((kind == Divider::Fuse) ? "err : batt fuse%d coef=%.02f err\n" : "err : batt mid%d coef=%.02f err\n",
                   iIndex, static_cast<double>(fR));
        }
        E2Close(iFd);
        CloseAdc();
        return -1;
    }
    const u32 u32Ratio = (kind == Divider::Bus) ? 0u : (kind == Divider::Fuse) ? 1u + iIndex : 7u + iIndex;
    divi_default_coef.ratio[u32Ratio] = fR;
    if (kind == Divider::Bus) {
        Prompt("info: vbus calc:%.02f,coef:%.02f\n", static_cast<double>(fT), static_cast<double>(fR));
    } else {
        Prompt((kind == Divider::Fuse) ? "info: bf%d calc:%.02f,coef:%.02f\n" : "info: mf%d calc:%.02f,coef:%.02f\n",
               iIndex, static_cast<double>(fT), static_cast<double>(fR));
    }
    E2Close(iFd);
    return 0;
}

/* The shunt and 2.5 V commands: one reference calibrated, the working record stored. */
int ReferenceCommand(bool bLoadDefaults, int (*pfnCalib)(const char *, s32, u32), const char *pszName, s32 s32Ref,
                     u32 u32Channel)
{
    ErrorOut(3, "In function Probix_ADC8332_Calibrate\n");
    if (bLoadDefaults || IsEmpty(default_coeff)) {
        /* a record never loaded in this run starts from the defaults, not from zeros */
        Set_Coeff(&default_coeff);
    }
    if (OpenAdc() != 0) {
        ErrorOut(1, "open %s err\n", ADC_DEVICE);
        return -1;
    }
    if (pfnCalib(pszName, s32Ref, u32Channel) != 0) {
        return -1;
    }
    DelayNmS(1000);
    const int iStored = Save_Coeff(default_coeff);
    CloseAdc();
    return (iStored == 0) ? 0 : -1;
}

int VoltCalib(const char *pszName, s32, u32 u32Word) { return Calib_AC_Volt(pszName, u32Word); }

int DividerCommand(Divider kind, int argc, char *argv[], const char *pszEntry, const char *pszSuccess)
{
    ErrorOut(3, "%s", pszEntry);
    int iIndex = 0;
    if (kind == Divider::Bus) {
        if (OpenAdc() != 0) {
            ErrorOut(1, "open %s err\n", ADC_DEVICE);
            Say("open %s err", ADC_DEVICE);
            return -1;
        }
        if (divi_default_coef.marker != DIVI_MARKER) {
            set_divi_coef();
        }
    } else {
        if (argc < 2) {
            Say("para err");
            return -1;
        }
        if (divi_default_coef.marker != DIVI_MARKER) {
            set_divi_coef();
        }
        iIndex = atoi(argv[1]);
        if (iIndex < 0 || iIndex > 5) {
            Say("para err");
            return -1;
        }
        if (OpenAdc() != 0) {
            ErrorOut(1, "open %s err\n", ADC_DEVICE);
            return -1;
        }
    }
    if (CalibDivider(kind, iIndex) != 0) {
        return -1;
    }
    if (Save_Divider_Coeff(divi_default_coef) != 0) {
        CloseAdc();
        return -1;
    }
    Say("%s", pszSuccess);
    DelayNmS(1000);
    CloseAdc();
    return 0;
}

}  // namespace

int Probix_BAT1_Calibrate(int, char *[]) { return ReferenceCommand(true, Calib_AC_Current, "BATI1", map[0], 0); }
int Probix_BAT2_Calibrate(int, char *[]) { return ReferenceCommand(false, Calib_AC_Current, "BATI2", map[1], 1); }
int Probix_BAT3_Calibrate(int, char *[]) { return ReferenceCommand(false, Calib_AC_Current, "BATI3", map[2], 2); }
int Probix_BAT4_Calibrate(int, char *[]) { return ReferenceCommand(false, Calib_AC_Current, "BATI4", map[3], 3); }
int Probix_Volt_Calibrate(int, char *[]) { return ReferenceCommand(false, VoltCalib, "SIM25", 4, 25); }

int Probix_Volt_Divider_Calibrate(int argc, char *argv[])
{
    return DividerCommand(Divider::Bus, argc, argv, "In function Probix_Volt_Divider_Calibrate\n",
                          "cali vbus volt divi coef success");
}

int Probix_BF_Volt_Divider_Calibrate(int argc, char *argv[])
{
    return DividerCommand(Divider::Fuse, argc, argv, "In function Probix_BF_Volt_Divider_Calibrate\n",
                          "cali batt fuse volt divi coef success");
}

int Probix_MF_Volt_Divider_Calibrate(int argc, char *argv[])
{
    return DividerCommand(Divider::Mid, argc, argv, "In function Probix_MF_Volt_Divider_Calibrate\n",
                          "cali batt mid volt divi coef success");
}
