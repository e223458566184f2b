/*
 * The LVD event evaluator of the load-route manager: once per 2 s tick it
 * updates per-route counters of the two low-voltage-disconnect routes from
 * the manager's cells, decides which disconnection or reconnection event is
 * due, keeps each route's decision code and writes the routes' warning,
 * disconnected-indication and cause signals. It reads the cells and writes
 * none of them. Only task "ENERGYMANAGEPLUG" uses it.
 */
#ifndef EM_LVD_EVENT_H
#define EM_LVD_EVENT_H

#include "em_device_public.h"
#include "qta_types.h"

#define EM_LVD_CELLS  81u
#define EM_LVD_ROUTES 2u

/* Route states. */
enum LvdState { LVD_DISCONNECTED = 0, LVD_CONNECTED = 1 };
/* Events fed to the routes' state machine; 1 means none. */
enum LvdEvent {
    LVD_EV_NONE = 1,
    LVD_EV_VOLTAGE = 2,
    LVD_EV_CAPACITY = 3,
    LVD_EV_TIME = 4,
    LVD_EV_MANUAL_OFF = 5,
    LVD_EV_AUTO_ON = 6,
    LVD_EV_MANUAL_ON = 7,
    LVD_EV_LEAVE_MANUAL = 8
};
/* Cause signal values and decision codes; 6 stands for no cause yet. */
enum LvdCause { LVD_CAUSE_NONE = 0, LVD_CAUSE_VOLTAGE = 1, LVD_CAUSE_TIME = 2, LVD_CAUSE_CAPACITY = 3,
                LVD_CAUSE_MANUAL = 5, LVD_CAUSE_INITIAL = 6 };

/* Cell indices of one route's signals. */
typedef struct {
    u8 u8State;
    u8 u8ReconnectVolt;
    u8 u8Enable;
    u8 u8Control;
    u8 u8Indication;
    u8 u8Warning;
    u8 u8Mode;
    u8 u8Time;
    u8 u8Capacity;
    u8 u8Voltage;
    u8 u8Cause;
    u8 u8Permission;
} LvdRouteCells;

extern const LvdRouteCells LvdRouteTable[EM_LVD_ROUTES];

class CEMSignalManager;

class CEMLvdEvent {
public:
    void Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice);
    void UpdateAuto();
    void UpdateManual();
    u16 CheckReconnect(u16 u16Route);
    u16 CheckDisconnect(u16 u16Route);
    u16 CheckManual(u16 u16Route);
    u16 GetDecisionCode(u16 u16Route) const;
    void ClearDisconnectCounters();
    u8 GetBatteryReason() const;
    u16 ModeCondition(u16 u16Route);

    /* Read by the tests. */
    u16 LowVoltCount(u16 u16Route) const { return m_au16LowVoltCnt[u16Route]; }
    u16 DisconnectCount(u16 u16Route) const { return m_au16DiscCondCnt[u16Route]; }
    u16 ReconnectCount(u16 u16Route) const { return m_au16ReconCnt[u16Route]; }
    u32 OnBatteryCount(u16 u16Route) const { return m_au32OnBattCnt[u16Route]; }
    u8 DisconnectsInRow(u16 u16Route) const { return m_au8DiscCount[u16Route]; }
    u8 DisconnectReason(u16 u16Route) const { return m_au8DiscReason[u16Route]; }

private:
    u32 Cell(u8 u8Index) const { return m_pu32Cells[u8Index]; }
    bool CellFloat(u8 u8Index, float *pfValue) const;
    void SetSignal(u8 u8Index, u32 u32Value);
    void ValidStrings();
    void StatusWords();
    void Indication(u16 u16Route);
    void ControlEdge(u16 u16Route);
    void LowVoltage(u16 u16Route);
    void DisconnectCondition(u16 u16Route);
    void WriteCause(u16 u16Route);
    void ReconnectCondition(u16 u16Route);
    void OnBattery(u16 u16Route);
    void ModeChangeFlags();
    void Discharge();
    bool VoltageCond(u16 u16Route);
    bool TimeCond(u16 u16Route);
    bool CapacityCond(u16 u16Route);
    bool StringCheck(u16 u16Route) const;
    bool VoltageBack(u16 u16Route) const;
    bool DisconnectFires(u16 u16Route, u16 u16Mode);

    u32 *m_pu32Cells = nullptr;
    CEMSignalManager *m_pSignals = nullptr;
    CEMDeviceInterface *m_pDevice = nullptr;
    u16 m_u16BlockWord = 0;
    u16 m_u16WordA = 0;
    u32 m_u32WordB = 0;
    u16 m_au16Decision[EM_LVD_ROUTES] = {};
    u16 m_au16Cause[EM_LVD_ROUTES] = {};
    u8 m_au8Manual[EM_LVD_ROUTES] = {};
    u16 m_au16ReconCnt[EM_LVD_ROUTES] = {};
    u32 m_au32OnBattCnt[EM_LVD_ROUTES] = {};
    u16 m_au16LowVoltCnt[EM_LVD_ROUTES] = {};
    u16 m_au16DiscCondCnt[EM_LVD_ROUTES] = {};
    u8 m_au8DiscReason[EM_LVD_ROUTES] = {};
    u8 m_au8DiscValue[EM_LVD_ROUTES] = {};
    u8 m_au8DiscCount[EM_LVD_ROUTES] = {};
    u8 m_au8ModeFlag[EM_LVD_ROUTES] = {};
    u32 m_au32PrevControl[EM_LVD_ROUTES] = {};
    u8 m_au8LossCnt[EM_LVD_ROUTES] = {};
    u32 m_u32StringMask = 0;
    u8 m_u8StringCount = 0;
    u16 m_u16DischargeCnt = 0;
};

/* Clears the process-wide tracker state (the tests' set-up). */
void EmLvd_ResetShared(void);

#endif
