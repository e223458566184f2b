/*
 * The air-conditioner manager: switches one air conditioner, on a relay
 * (kind 2, 0x8021) or on the Modbus port (kind 3, 0x8009). It cools when the
 * indoor or battery temperature stays high, stops when the indoor
 * temperature stays low, heats the battery (relay units with the heating
 * function), takes other thresholds during a mains failure, obeys door,
 * smoke and sensor faults, keeps a minimum work time and interval, runs the
 * power-on handshake of relay units, and tells the scheduler whether the
 * fans may run. Every manager applies the same rules to its own unit.
 */
#ifndef TC_AIRCON_MANAGER_H
#define TC_AIRCON_MANAGER_H

#include "tc_device_base.h"

enum {
    TC_AC_CTRL_MODE = 0,
    TC_AC_MIN_WORK = 1,
    TC_AC_MIN_INTERVAL = 2,
    TC_AC_STATUS = 3,
    TC_AC_FAULT = 4,
    TC_AC_CONTROL = 5,
    TC_AC_HEAT_FUNC = 6,
    TC_AC_HEAT_START = 7,
    TC_AC_HEAT_STOP = 8,
    TC_AC_COMM_FAIL = 9,
    TC_AC_SAVING = 10,
    TC_AC_MAINS_WORK = 11,
    TC_AC_MAINS_STOP = 12,
    TC_AC_ENABLE = 13,
    TC_AC_POWER_ON = 14,
    TC_AC_SIGNALS = 15,
};

/* The six debounce counters. */
enum {
    TC_AC_DB_COOL_START = 0,
    TC_AC_DB_BATT_COOL = 1,
    TC_AC_DB_HEAT_START = 2,
    TC_AC_DB_HEAT_STOP_FAN = 3,
    TC_AC_DB_COOL_STOP = 4,
    TC_AC_DB_HEAT_STOP = 5,
    TC_AC_DB_COUNT = 6,
};

#define TC_AC_RUNS 15

class CAirConditionManager : public CTCDeviceManagerBase {
public:
    CAirConditionManager() = default;
    ~CAirConditionManager() override = default;
    u16 Init(CBplSignalManager *pSignals) override;
    void Run() override;
    u16 OnSignal(u16 u16Index, const void *pValue) override;
    u32 IsDeviceFault() override;
    void SetControlMode(u32 u32Value) override;
    void SetSchedulerInput(u32 u32Value) override { m_u32FansFailed = u32Value; }
    void SetAcConfigured(u32 u32Value) { m_u32AcConfigured = u32Value; }
    u32 AllowsFans();

    u32 Target() const { return m_u32Target; }
    float WorkTemp() const { return m_fWorkTemp; }
    float StopTemp() const { return m_fStopTemp; }
    const char *Name() const { return m_pszName; }

private:
    void OnControlMode(u32 u32Value);
    void ResetControl(bool bFull);
    void UpdateThresholds();
    void Decide();
    bool AbnormalRules();
    void CoolingRules();
    void HeatingRules();
    bool PowerOnHandshake();
    void Apply();
    void SendCommand();
    u32 FanNeedWithAc();
    bool Debounce(u16 u16Counter, bool bHolds);
    void SetLocal(u16 u16Index, u32 u32Value);
    bool CommFailed() const { return Value(TC_AC_COMM_FAIL) == 1; }

    u32 m_u32Current = 2;
    u32 m_u32Target = 0;
    float m_fWorkTemp = 35.0f;
    float m_fStopTemp = 30.0f;
    float m_fBattCoolTemp = 33.0f;
    float m_fHeatStartTemp = 0.0f;
    float m_fHeatStopTemp = 10.0f;
    u32 m_u32FansFailed = 0;
    u32 m_u32FanNeedWorking = 0;
    u32 m_u32FanNeedFaulty = 0;
    u8 m_u8ForcedStop = 0;
    u8 m_u8ForcedStart = 0;
    u16 m_u16Runs = 0;
    const char *m_pszName = "DO";
    u8 m_u8MainsStopArmed = 1;
    u16 m_u16PowerOnDelay = 0;
    u32 m_u32Resend = 60;
    s32 m_as32Debounce[TC_AC_DB_COUNT] = {0, 0, 0, 0, 0, 0};
    u32 m_u32AcConfigured = 0;
};

#endif
