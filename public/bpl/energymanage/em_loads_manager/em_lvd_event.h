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

#include "em_load_event.h"
#include "qta_types.h"

#define EM_LVD_CELLS  81u
#define EM_LVD_ROUTES 2u

/* Route states. */
enum LvdState { LVD_DISCONNECTED = EM_LOAD_OFF, LVD_CONNECTED = EM_LOAD_ON };
/* Events fed to the routes' state machine; 1 means none. */
enum LvdEvent {
    LVD_EV_NONE = EM_LOAD_EV_NONE,
    LVD_EV_VOLTAGE = 2,
    LVD_EV_CAPACITY = 3,
    LVD_EV_TIME = 4,
    LVD_EV_MANUAL_OFF = 5,
    LVD_EV_AUTO_ON = 6,
    LVD_EV_MANUAL_ON = 7,
    LVD_EV_LEAVE_MANUAL = 8
};
/* Cause signal values and decision codes; 6 stands for no cause yet. */
enum LvdCause { LVD_CAUSE_NONE = EM_LOAD_CAUSE_NONE, LVD_CAUSE_VOLTAGE = EM_LOAD_CAUSE_VOLTAGE,
                LVD_CAUSE_TIME = EM_LOAD_CAUSE_TIME, LVD_CAUSE_CAPACITY = 3, LVD_CAUSE_MANUAL = 5,
                LVD_CAUSE_INITIAL = EM_LOAD_CAUSE_INITIAL };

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

/* The routes share their status trackers and control-mode edge with every
 * LVD evaluator of the process. */
class CEMLvdEvent : public CEMLoadEvent {
public:
    CEMLvdEvent();
    void Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice);
    void UpdateAuto();
    void UpdateManual();
    u16 CheckReconnect(u16 u16Route);
    u16 CheckDisconnect(u16 u16Route);
    u16 CheckManual(u16 u16Route);
    u16 GetDecisionCode(u16 u16Route) const { return Line(u16Route).u16Decision; }
    void ClearDisconnectCounters() { ClearOffCounters(); }

    /* Read by the tests. */
    u16 LowVoltCount(u16 u16Route) const { return Line(u16Route).u16LowVoltCnt; }
    u16 DisconnectCount(u16 u16Route) const { return Line(u16Route).u16OffCondCnt; }
    u16 ReconnectCount(u16 u16Route) const { return Line(u16Route).u16ReconCnt; }
    u32 OnBatteryCount(u16 u16Route) const { return m_au32OnBattCnt[u16Route]; }
    u8 DisconnectsInRow(u16 u16Route) const { return Line(u16Route).u8OffCount; }
    u8 DisconnectReason(u16 u16Route) const { return Line(u16Route).u8OffReason; }

private:
    EmLoadLineCells LineCells(u16 u16Route) const override;
    u32 OnBatterySeconds(u16 u16Route) const override { return m_au32OnBattCnt[u16Route]; }
    u16 CapacityMode(u16 u16Route) override;
    void ShowOffCondition(u16 u16Route, u16 u16Count) override;

    void ValidStrings();
    void Indication(u16 u16Route);
    void ControlEdge(u16 u16Route);
    void DisconnectCondition(u16 u16Route);
    void OnBattery(u16 u16Route);
    bool CapacityCond(u16 u16Route);
    bool StringCheck(u16 u16Route) const;

    EmLoadLine m_astRoutes[EM_LVD_ROUTES] = {};
    u8 m_au8Manual[EM_LVD_ROUTES] = {};
    u32 m_au32OnBattCnt[EM_LVD_ROUTES] = {};
    u32 m_au32PrevControl[EM_LVD_ROUTES] = {};
    u32 m_u32StringMask = 0;
    u8 m_u8StringCount = 0;
};

/* Clears the process-wide tracker state (the tests' set-up). */
void EmLvd_ResetShared(void);

#endif
