/*
 * The fan manager: regulates the fan group (0x800C, up to four fans on two
 * PWM channels). A target speed per channel follows the indoor temperature
 * along a curve with hysteresis bands; fans ventilate only when the outside
 * is cooler, run at full speed when the indoor temperature cannot be
 * measured, stop on smoke, follow the door rule, expel the battery room's
 * hydrogen once a day, obey the scheduler's permission, and start and stop
 * with a start delay and minimum run and stop times. The output is a speed
 * ratio in percent per channel (0x2003, 0x2004), sent only on a change.
 */
#ifndef TC_FAN_MANAGER_H
#define TC_FAN_MANAGER_H

#include "qta.h"
#include "tc_device_base.h"

enum {
    TC_FAN_COUNT = 0,
    TC_FAN_CTRL_MODE = 1,
    TC_FAN_EXPEL_ENABLE = 2,
    TC_FAN_MIN_RUN = 3,
    TC_FAN_MIN_STOP = 4,
    TC_FAN_MAX_SPEED0 = 5,
    TC_FAN_OVERRIDE = 6,
    TC_FAN_WORK_TEMP = 7,
    TC_FAN_STOP_TEMP = 8,
    TC_FAN_SET2_SWITCH1 = 9,
    TC_FAN_SET2_SWITCH2 = 10,
    TC_FAN_CURVE_SET1 = 11,    /* 32 values: channel 0 t0-t9 s0-s5, then channel 1 */
    TC_FAN_CURVE_SET2 = 43,
    TC_FAN_CURVE_LAST = 74,
    TC_FAN_DOOR_TEMP = 75,
    TC_FAN_SPEED1 = 76,        /* 76-79 speeds of fans 1-4 */
    TC_FAN_STATUS1 = 80,       /* 80-83 status of fans 1-4 */
    TC_FAN_RATIO0 = 84,        /* 84, 85 speed ratio of channels 0 and 1 */
    TC_FAN_MAX_SPEED1 = 88,
    TC_FAN_OWN_MAX1 = 89,
    TC_FAN_DOOR_ENABLE = 90,
    TC_FAN_SIGNALS = 91,
};

#define TC_FAN_CHANNELS 2u
#define TC_FAN_EXPEL_RUNS 30u

typedef struct {
    s32 s32LastSent;
    u32 u32PrevTarget;
    u32 u32Target;
    u32 u32Ratio;
    u32 u32MaxSpeed;
    u16 u16StartDelay;
    u8 u8Working;   /* 0 off, 1 on, 2 undetermined */
} TcFanChannel;

typedef struct {
    float afTemp[10];
    u32 au32Speed[6];
} TcFanCurve;

class CFanManager : public CTCDeviceManagerBase {
public:
    CFanManager();
    ~CFanManager() override = default;
    u16 Init(CBplSignalManager *pSignals) override;
    void Run() override;
    u16 OnSignal(u16 u16Index, const void *pValue) override;
    u32 IsDeviceFault() override;
    void SetControlMode(u32 u32Value) override;
    void SetSchedulerInput(u32 u32Value) override { m_u32Permission = u32Value; }

    const TcFanChannel &Channel(u16 c) const { return m_astChannels[c]; }
    const TcFanCurve &Curve(u16 c) const { return m_astCurves[c]; }
    u8 ExpelState() const { return m_u8ExpelState; }
    u32 ChannelCount() const { return m_u32Channels; }

    /* The target speed the curve gives channel c at temperature fT with previous target p. */
    u32 CurveSpeed(u16 c, float fT, u32 u32Prev) const;

private:
    void OnControlMode(u32 u32Value);
    void RebuildCurves();
    void Control();
    void CurveControl();
    void DoorRule();
    void ExpelStep();
    u32 ExpelAllowed() const;
    void StopAll(const char *pszReason);
    void ApplyChannel(u16 c);
    void SendSpeed(u16 c);
    void SaveTime(const SysTime &stNow);

    u32 m_u32FanCount = 0;
    u32 m_u32Channels = 0;
    u16 m_u16StartupRuns = 0;
    u8 m_u8FirstRun = 1;
    TcFanChannel m_astChannels[TC_FAN_CHANNELS];
    TcFanCurve m_astCurves[TC_FAN_CHANNELS];
    u16 m_u16SavedYear = 0;
    u8 m_u8SavedMonth = 0;
    u8 m_u8SavedDay = 0;
    u8 m_u8SavedHour = 0;
    u8 m_u8ExpelState = 0;
    u16 m_u16ExpelCount = 0;
    u8 m_u8CurveChanged = 0;
    u8 m_u8StopAll = 0;
    u32 m_u32Permission = 1;
    u32 m_u32DoorActive = 0;
};

#endif
