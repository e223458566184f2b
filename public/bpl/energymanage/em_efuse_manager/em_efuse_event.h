/*
 * The channel evaluator of one e-fuse board: once per 2 s tick it updates
 * the per-channel counters of the board's ten load channels from the
 * manager's cells, decides which switch-off or switch-on event is due, keeps
 * each channel's decision code and writes the channels' disconnect and cause
 * signals. Its state is its own: two boards never share a counter. Only task
 * "ENERGYMANAGEPLUG" uses it.
 */
#ifndef EM_EFUSE_EVENT_H
#define EM_EFUSE_EVENT_H

#include "em_load_event.h"
#include "qta_types.h"

#define EM_EFUSE_CELLS    141u
#define EM_EFUSE_CHANNELS 10u

/* Channel states. */
enum EfuseState { EFUSE_OFF = EM_LOAD_OFF, EFUSE_ON = EM_LOAD_ON };
/* Events fed to the channels' state machine; 1 means none. */
enum EfuseEvent { EFUSE_EV_NONE = EM_LOAD_EV_NONE, EFUSE_EV_VOLTAGE = 2, EFUSE_EV_TIME = 3, EFUSE_EV_AUTO_ON = 5,
                  EFUSE_EV_LEAVE_MANUAL = 7 };
/* Cause signal values and decision codes; 6 stands for no cause yet. */
enum EfuseCause { EFUSE_CAUSE_NONE = EM_LOAD_CAUSE_NONE, EFUSE_CAUSE_VOLTAGE = EM_LOAD_CAUSE_VOLTAGE,
                  EFUSE_CAUSE_TIME = EM_LOAD_CAUSE_TIME, EFUSE_CAUSE_INITIAL = EM_LOAD_CAUSE_INITIAL };

/* Cell indices of one channel's signals. */
typedef struct {
    u8 u8State;
    u8 u8OnVoltage;
    u8 u8Enable;
    u8 u8Disconnect;
    u8 u8Mode;
    u8 u8OffTime;
    u8 u8OffVoltage;
    u8 u8Cause;
} EfuseChannelCells;

extern const EfuseChannelCells EfuseChannelTable[EM_EFUSE_CHANNELS];

class CEMSignalManager;

/* The board's status trackers and on-battery time are its own. */
class CEMEfuseEvent : public CEMLoadEvent {
public:
    CEMEfuseEvent();
    void Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice);
    void UpdateAuto();
    void UpdateManual();
    /* The check lists of a channel: an event or 1. */
    u16 CheckSwitchOn(u16 u16Channel);
    u16 CheckSwitchOff(u16 u16Channel);
    void ClearSwitchOffCounters() { ClearOffCounters(); }

    /* Read by the tests. */
    u16 LowVoltCount(u16 u16Channel) const { return Line(u16Channel).u16LowVoltCnt; }
    u16 SwitchOffCount(u16 u16Channel) const { return Line(u16Channel).u16OffCondCnt; }
    u16 ReconnectCount(u16 u16Channel) const { return Line(u16Channel).u16ReconCnt; }
    u16 DecisionCode(u16 u16Channel) const { return Line(u16Channel).u16Decision; }
    u8 OffsInRow(u16 u16Channel) const { return Line(u16Channel).u8OffCount; }
    u32 OnBatteryCount() const { return m_u32OnBattCnt; }
    u16 DischargeCount() const { return DischargeCnt(); }

private:
    EmLoadLineCells LineCells(u16 u16Channel) const override;
    /* one on-battery time for every channel */
    u32 OnBatterySeconds(u16) const override { return m_u32OnBattCnt; }
    void ShowOffCondition(u16 u16Channel, u16 u16Count) override;
    void Disconnect(u16 u16Channel);

    EmLoadLine m_astChannels[EM_EFUSE_CHANNELS] = {};
    u32 m_u32OnBattCnt = 0;
};

#endif
