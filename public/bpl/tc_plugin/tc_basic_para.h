/*
 * The site-wide inputs of the temperature control: the three temperatures
 * with their sensor states, the door, smoke and mains-failure alarms, the
 * control mode, the summary's air-conditioner settings and the enable of the
 * temperature control. From them it keeps the temperature block with its
 * fall-backs, which the heater, fan and air-conditioner managers read in
 * place, and the rule that fans must run when an expected air conditioner
 * is missing. Bound to the system, the battery group and the summary.
 */
#ifndef TC_BASIC_PARA_H
#define TC_BASIC_PARA_H

#include "bpl_signal_manager.h"
#include "qta_types.h"

/* Local indices of the basic parameters. */
enum {
    TC_BP_OUT_SENSOR_CFG = 0,
    TC_BP_IN_STATE = 1,
    TC_BP_OUT_STATE = 2,
    TC_BP_BATT_STATE = 3,
    TC_BP_IN_TEMP = 4,
    TC_BP_OUT_TEMP = 5,
    TC_BP_BATT_TEMP = 6,
    TC_BP_DOOR = 7,
    TC_BP_SMOKE = 8,
    TC_BP_MAINS_FAIL = 9,
    TC_BP_MANUAL_TIMEOUT = 10,
    TC_BP_CTRL_MODE = 11,
    TC_BP_TEST_MODE = 12,
    TC_BP_TEST_IN = 13,
    TC_BP_TEST_OUT = 14,
    TC_BP_TEST_BATT = 15,
    TC_BP_AC_WORK = 16,
    TC_BP_AC_STOP = 17,
    TC_BP_AC_WORK_SMART = 18,
    TC_BP_AC_STOP_SMART = 19,
    TC_BP_BATT_COOL_START = 20,
    TC_BP_AC_MISSING = 21,
    TC_BP_ENABLE = 30,
    TC_BP_AC_CONFIGURED = 31,
    TC_BP_SIGNALS = 32,
};

/* Control modes (local 11). */
#define TC_MODE_FAN 0u
#define TC_MODE_AIRCON 1u
#define TC_MODE_SMART 2u

typedef struct {
    float fIndoor;
    u32 u32IndoorFault;
    float fOutdoor;
    u32 u32OutdoorFault;
    float fBattery;
    u32 u32BatteryFault;
} TcTempBlock;

class CTempCtlBasicPara : public CBplDeviceInterface {
public:
    CTempCtlBasicPara() = default;
    ~CTempCtlBasicPara() override;
    u16 Init(CBplSignalManager *pSignals) override;
    void Run() override;
    u16 OnSignal(u16 u16Index, const void *pValue) override;

    u16 IsFlagSet(u16 u16Index) const;
    u32 GetControlMode() const;
    u32 GetManualTimeout() const;
    u32 GetValue(u16 u16Index) const;
    u32 FanNeededWithoutAc();
    const TcTempBlock *Temps() const { return &m_stTemps; }

private:
    void Refresh();

    CBplSignalManager *m_pSignals = nullptr;
    TcTempBlock m_stTemps = {65.0f, 0, 25.0f, 0, 25.0f, 0};
    u32 m_u32Changed = 0;
    u32 m_u32NoAcFan = 0;
};

#endif
