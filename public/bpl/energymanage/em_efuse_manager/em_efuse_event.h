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

#include "em_device_public.h"
#include "qta_types.h"

#define EM_EFUSE_CELLS    141u
#define EM_EFUSE_CHANNELS 10u

/* Channel states. */
enum EfuseState { EFUSE_OFF = 0, EFUSE_ON = 1 };
/* Events fed to the channels' state machine; 1 means none. */
enum EfuseEvent { EFUSE_EV_NONE = 1, EFUSE_EV_VOLTAGE = 2, EFUSE_EV_TIME = 3, EFUSE_EV_AUTO_ON = 5, EFUSE_EV_LEAVE_MANUAL = 7 };
/* Cause signal values and decision codes; 6 stands for no cause yet. */
enum EfuseCause { EFUSE_CAUSE_NONE = 0, EFUSE_CAUSE_VOLTAGE = 1, EFUSE_CAUSE_TIME = 2, EFUSE_CAUSE_INITIAL = 6 };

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

class CEMEfuseEvent {
public:
    void Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice);
    void UpdateAuto();
    void UpdateManual();
    /* The check lists of a channel: an event or 1. */
    u16 CheckSwitchOn(u16 u16Channel);
    u16 CheckSwitchOff(u16 u16Channel);
    void ClearSwitchOffCounters();
    u8 GetBatteryReason() const;
    u16 ModeCondition(u16 u16Channel);

    /* Read by the tests. */
    u16 LowVoltCount(u16 u16Channel) const { return m_au16LowVoltCnt[u16Channel]; }
    u16 SwitchOffCount(u16 u16Channel) const { return m_au16OffCondCnt[u16Channel]; }
    u16 ReconnectCount(u16 u16Channel) const { return m_au16ReconCnt[u16Channel]; }
    u16 DecisionCode(u16 u16Channel) const { return m_au16Decision[u16Channel]; }
    u8 OffsInRow(u16 u16Channel) const { return m_au8OffCount[u16Channel]; }
    u32 OnBatteryCount() const { return m_u32OnBattCnt; }
    u16 DischargeCount() const { return m_u16DischargeCnt; }

private:
    u32 Cell(u8 u8Index) const { return m_pu32Cells[u8Index]; }
    bool CellFloat(u8 u8Index, float *pfValue) const;
    void SetSignal(u8 u8Index, u32 u32Value);
    void StatusWordA();
    void StatusWordB();
    void ModeChangeFlags();
    void Discharge();
    void Disconnect(u16 u16Channel);
    void LowVoltage(u16 u16Channel);
    void SwitchOffCondition(u16 u16Channel);
    void WriteCause(u16 u16Channel);
    void ReconnectCondition(u16 u16Channel);
    bool Blocked() const;
    bool VoltageCond(u16 u16Channel);
    bool TimeCond(u16 u16Channel);
    bool VoltageBack(u16 u16Channel) const;
    bool SwitchOffFires(u16 u16Channel, u16 u16Mode);
    void SwitchedOn(u16 u16Channel);

    u32 *m_pu32Cells = nullptr;
    CEMSignalManager *m_pSignals = nullptr;
    CEMDeviceInterface *m_pDevice = nullptr;
    u16 m_u16BlockWord = 0;
    u16 m_u16WordA = 0;
    u32 m_u32WordB = 0;
    u16 m_u16DischargeCnt = 0;
    u16 m_au16Decision[EM_EFUSE_CHANNELS] = {};
    u16 m_au16Cause[EM_EFUSE_CHANNELS] = {};
    u16 m_au16ReconCnt[EM_EFUSE_CHANNELS] = {};
    u32 m_u32OnBattCnt = 0;
    u16 m_au16LowVoltCnt[EM_EFUSE_CHANNELS] = {};
    u16 m_au16OffCondCnt[EM_EFUSE_CHANNELS] = {};
    u8 m_au8OffReason[EM_EFUSE_CHANNELS] = {};
    u8 m_au8OffValue[EM_EFUSE_CHANNELS] = {};
    u8 m_au8OffCount[EM_EFUSE_CHANNELS] = {};
    u8 m_au8ModeFlag[EM_EFUSE_CHANNELS] = {};
    u8 m_au8LossCnt[EM_EFUSE_CHANNELS] = {};
    u32 m_u32PrevCtrlMode = 0;
    u32 m_au32PrevB[4] = {};
    u32 m_u32OffCntA = 0;
    u16 m_au16SetCnt[3] = {};
    u16 m_au16ClrCnt[3] = {};
};

#endif
