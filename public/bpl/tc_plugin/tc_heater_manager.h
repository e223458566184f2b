/*
 * The heater manager: switches the site's heater (0x8020) to keep the
 * battery warm. It heats after 15 runs at or below the start temperature and
 * stops when the count has run down above the stop temperature, keeps a
 * minimum on-time, stops at once on a door or smoke alarm, heats whenever the
 * outdoor or battery temperature cannot be measured, and while it heats in
 * automatic control it holds the fans off.
 */
#ifndef TC_HEATER_MANAGER_H
#define TC_HEATER_MANAGER_H

#include "tc_device_base.h"

enum {
    TC_HT_ENABLE = 0,      /* summary 0x2101 */
    TC_HT_CTRL_MODE = 1,   /* 0x2114: 1 manual */
    TC_HT_START_TEMP = 2,  /* 0x2115 */
    TC_HT_STOP_TEMP = 3,   /* 0x2116 */
    TC_HT_MIN_ON = 4,      /* 0x2117, seconds */
    TC_HT_RESERVED = 5,    /* 0x2118, kept only */
    TC_HT_CONTROL = 6,     /* 0x2119: the output set here */
    TC_HT_STATUS = 7,      /* 0x1005 */
    TC_HT_FAULT = 8,       /* 0x1007 */
    TC_HT_SIGNALS = 9,
};

#define TC_HEATER_UNKNOWN 2u

class CHeaterManager : public CTCDeviceManagerBase {
public:
    CHeaterManager() = default;
    ~CHeaterManager() override = default;
    u16 Init(CBplSignalManager *pSignals) override;
    void Run() override;
    u16 OnSignal(u16 u16Index, const void *pValue) override;
    u32 IsDeviceFault() override;
    void SetControlMode(u32 u32Value) override;
    void SetSchedulerInput(u32 u32Value) override;
    u32 AllowsFans() const;

    u32 Command() const { return m_u32Command; }
    s32 Debounce() const { return m_s32Debounce; }

private:
    void OnEnable();
    void OnControlMode(u32 u32Value);
    void AutoControl();
    void SetHeater(u32 u32On, u32 u32Forced);
    void SendCommand();

    s32 m_s32Debounce = 0;
    u32 m_u32Command = TC_HEATER_UNKNOWN;
};

#endif
