/*
 * Ambient sensors (equipment-manager task only; the last states are
 * process-wide for the change logs).
 */
#include "system_ambient.h"

#include "drv_adc.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "system_equip.h"

namespace {

// Turns two ADC channels into temperature and humidity with a state for each. Both public steps
// run the same Step with their own Sensor row and their own slot of g_au32LastState;
// SysAmbientConvert does the arithmetic and touches no shared state.
struct Sensor {
    u16 u16Channel;
    u16 u16ValueSig;
    u16 u16StateSig;
    u16 u16EnableSig;
    bool bTemp;
    const char *pszLog;
};

const Sensor kTemp = {12, 0x1113, 0x1109, 0x2030, true, "EQ_SYS: Temper State Change To %d,RawVal %d"};
const Sensor kHumidity = {21, 0x1114, 0x1110, 0x2031, false, "EQ_SYS: Hum State Change To %d,RawVal %d"};

u32 g_au32LastState[2];

void Step(CSystemEquipment *pSystem, const Sensor &stSensor, u32 *pu32Last)
{
    const i32 i32Reading = DRV_AdcReadChannel(ADC0_ID, stSensor.u16Channel);
    // A failed read changes nothing: value, state and last state stay as they were.
    if (i32Reading < 0) {
        return;
    }
    float fValue = 0.0f;
    u32 u32State = SysAmbientConvert(i32Reading, stSensor.bTemp, &fValue);
    // The enable signal matters only in state 0, so a disabled sensor still reports states 1 and
    // 2.
    if (u32State == 0 && EquipGetU32(pSystem, stSensor.u16EnableSig) == 0) {
        (void)pSystem->SetSigInvalid(stSensor.u16ValueSig);
    } else if (u32State == 0) {
        (void)EquipSetFloat(pSystem, stSensor.u16ValueSig, fValue);
    } else {
        (void)pSystem->SetSigInvalid(stSensor.u16ValueSig);
    }
    (void)EquipSetU32(pSystem, stSensor.u16StateSig, u32State);
    // The last state starts at 0, so a sensor that is normal from the start logs nothing.
    if (u32State != *pu32Last) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_WRN, stSensor.pszLog, static_cast<int>(u32State),
                 static_cast<int>(i32Reading));
    }
    *pu32Last = u32State;
}

}  // namespace

// Writes *pfValue only when it returns 0. Reading 902 gives about 900 mV, 12 mA across 75 ohm, and
// so 50 % or 30 degC.
u32 SysAmbientConvert(i32 i32Reading, bool bTemp, float *pfValue)
{
    const float fRatio = static_cast<float>(i32Reading) / 2500.0f;
    const float fMv = static_cast<float>(static_cast<double>(fRatio) * 2.495 * 1000.0);
    if (fMv < 75.0f) {
        return 1;
    }
    if (fMv > 2250.0f) {
        return 2;
    }
    const float fMa = fMv / 75.0f;
    float fValue = (fMa - 4.0f) * 6.25f;
    float fLow = 0.0f;
    float fHigh = 100.0f;
    if (bTemp) {
        fValue -= 20.0f;
        fLow = -20.0f;
        fHigh = 80.0f;
    }
    *pfValue = (fValue < fLow) ? fLow : (fValue > fHigh) ? fHigh : fValue;
    return 0;
}

void SysAmbientTempStep(CSystemEquipment *pSystem) { Step(pSystem, kTemp, &g_au32LastState[0]); }

void SysAmbientHumidityStep(CSystemEquipment *pSystem) { Step(pSystem, kHumidity, &g_au32LastState[1]); }

void SysAmbientResetForTest()
{
    g_au32LastState[0] = 0;
    g_au32LastState[1] = 0;
}
