/*
 * The lead-acid battery-group manager (manager kind 3) of the energy-
 * management plug-in: the one battery group (0x8004) of the site. The
 * scheduler runs it as a supply and as a load, so Run is called twice per
 * 2 s tick. From its value block it steps the charge-management state
 * machine with the events of its event object, publishes the battery
 * management state and commands the rectifier group's output voltage and
 * current-limit coefficient; everything it commands goes out as set
 * requests through the signal manager and comes back as subscribed values.
 */
#ifndef EM_BATTERY_MANAGER_H
#define EM_BATTERY_MANAGER_H

#include "em_batt_cap.h"
#include "em_batt_cells.h"
#include "em_batt_event.h"
#include "em_batt_fsm.h"
#include "em_batt_priority.h"
#include "em_device_public.h"
#include "msg_manager.h"

/* One ramp step of value toward target: step away, or the target when within the step. */
float EmBatt_Ramp(float fValue, float fTarget, float fStep);

class CEMBattGroupManager : public CEMSupplySide, public CEMLoadSide {
public:
    CEMBattGroupManager();
    ~CEMBattGroupManager() override;

    u32 Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg) override;
    void Run() override;
    u32 OnSignal(u16 u16Index, const void *pValue) override;
    const char *GetName() override { return "battery group"; }
    /* An answer 0x151-0x155 of the equipment manager's file service, for the test log. */
    void OnFileMsg(const MsgHead *pstMsg);

    u16 GetParamU32(u16 u16Index, u32 *pu32Out) const { return EmBatt_GetU32(m_pu32Cells, u16Index, pu32Out); }
    u16 GetParamF32(u16 u16Index, float *pfOut) const { return EmBatt_GetF32(m_pu32Cells, u16Index, pfOut); }
    /* unit 0 minutes, 1 hours, 2 days: the multiple, 1 when invalid, zero or another unit */
    u32 GetTimeMultiple(u32 u32Unit) const;
    /* Back to Init: the battery connected, the state machine and the event object reset, no limit. */
    void ResetFsm();

    /* The two outputs and the control parts (public for the tests). */
    void SendVoltage(float fVolts);
    void SendCurLimit(float fLimit);
    float CompensatedVoltage();
    float TargetVoltage();
    float TestVoltage(float fIn);
    float SoftChargeLimit(float fFraction);
    float RegulateCurLimit();
    float DieselLimit(float fAllowance);
    float DieselSoftLimit(float fAllowance);
    u32 RectInterfaceMode() const;
    bool SoftChargeWanted();
    bool CcTestMode() const;
    bool CcTestRunning() const;
    u32 GetSoftStartTime();

    CEMBattEvent &Event() { return m_clEvent; }
    CEMBattFsm *Fsm() { return m_pFsm; }

    u32 m_u32LoadState = 2;
    u32 m_u32SupplyState = EM_SUPPLY_RUNNING;
    EmDeviceCfg m_stDevPara = {0, 0, 0};
    CEMSignalManager *m_pSignalManager = nullptr;
    CEMBattFsm *m_pFsm = nullptr;
    CEMBattEvent m_clEvent;
    CEMBattCap m_clCap;
    float m_fChargeVolt = 0.0f;
    u32 m_u32LimitFirst = 1;
    u8 m_ucLimitStep = 0;
    float m_fRectRatedCur = 10.0f;
    s16 m_sCcLowTime = 0;
    u16 m_ausFcEndTime[EM_BATT_STRINGS] = {};
    CEMBattPriority m_clPriority;
    EmPowerInfo m_stSupplyPower = {EM_POWER_BATTERY, 0.0f};
    EmPowerInfo m_stLoadDemand = {EM_POWER_BATTERY, 0.0f};
    float m_fSupplyAllot = 0.0f;
    float m_fLoadAllot = 0.0f;
    u8 m_ucStringNum = 0;
    u32 m_u32StringMask = 0;
    s16 m_sBetState = 0;
    u32 m_u32LastMgrState = 255;
    s16 m_sCcStartTime = 0;
    u32 m_u32CcEngaged = 0;
    u32 m_u32CcExhausted = 0;
    u32 m_u32CcSettleTime = 0;
    s16 m_sCcAdjustTime = 0;
    float m_fCcLimit = 0.0f;
    u32 m_u32BcErrTime = 0;
    u32 m_u32TestErrTime = 0;
    u32 m_u32VoltErrTime = 0;
    u32 m_u32CurErrTime = 0;
    u32 m_u32PostTest = 0;
    u32 m_u32SoftStart = 0;
    s16 m_sBetLatched = 0;
    u8 m_ucPostTestTime = 0;

    /* Kept between Runs: pass counters, edge trackers and last-seen values. */
    u8 m_u8Auto2 = 0;
    u8 m_u8Auto4 = 0;
    u8 m_u8Auto10 = 0;
    u8 m_u8Manu2 = 0;
    u8 m_u8Manu10 = 0;
    u8 m_u8LoadPass = 0;
    u32 m_u32PrevManual = 0;
    float m_fLoggedRectCur = 0.0f;
    float m_fLoggedBattCur = 0.0f;
    /* voltage control */
    float m_fLastTemp = 0.0f;
    bool m_bLastTempSet = false;
    bool m_bFirstOutput = true;
    u16 m_u16BetPause = 0;
    float m_fBetSaved = 0.0f;
    bool m_bBetSavedRead = false;
    u8 m_u8ManualOut = 10;
    bool m_bCcRan = false;
    /* current-limit control */
    u8 m_u8SoftPass = 4;
    u8 m_u8RegPass = 10;
    u16 m_u16RectOnTime = 10;
    u16 m_u16RequestTime = 0;
    u32 m_u32LastSoftReq = 0;
    u32 m_u32SoftArmed = 0;
    u32 m_u32LoggedSoftStart = 0;
    u32 m_u32LastInhibit = 0;
    u32 m_u32PostTestPrev = 0;
    float m_fLastCcCur = 0.0f;

protected:
    u32 GetSupplyState() override { return m_u32SupplyState; }
    u16 GetSupplyPriority() override { return m_stDevPara.u16Priority; }
    u32 SupplySwitchOn() override;
    u32 SupplySwitchOff() override;
    const EmPowerInfo *GetSupplyPowerInfo() override { return &m_stSupplyPower; }
    void SetSupplyGrant(u32 u32Kind, float fGranted) override;
    u32 GetLoadState() override { return m_u32LoadState; }
    u16 GetLoadPriority() override { return m_stDevPara.u16Priority; }
    u32 LoadSwitchOn() override;
    u32 LoadSwitchOff() override;
    const EmPowerInfo *GetLoadPowerInfo() override { return &m_stLoadDemand; }
    void SetLoadGrant(u32 u32Kind, float fGranted) override;

public:
    /* The steps of Run, reached by the tests. */
    EmBattLink Link() { return {m_pSignalManager, this, m_pu32Cells}; }
    /* B7 or S0-S3 for the voltage; B7, S0, S2 or S3 for the current limit */
    bool BlockingStatus() const;
    bool LimitBlocking() const;
    void StringCensus();
    void RatedCurrent();
    void AutomaticCycle();
    void ManualCycle();
    void StepEvent(u16 u16Event, bool bAutomatic);
    void PeriodicGroup();
    void ChangeLogLine();
    void ValueDump();
    void TestLogStep();
    void LoadRequest();
    void LoadDemand();
    void SupplyState();
    /* voltage control */
    bool TempCompApplies();
    void FloatVoltageTarget();
    void OutputStep();
    void ManualOutput();
    void FastChargeCoefficient();
    void FastChargeEnd();
    void BatteryCheck();
    bool UpSinceDay() const;
    void CheckExit(float fCheckVolt);
    float CurrentVoltCommand() const;
    /* current-limit control */
    void CurrentLimitCycle();
    void Regulation();
    bool NoLimitWanted() const;
    void UpdateLimitedFlag(float fLimit);
    bool DieselRunning() const;
    bool CurLimitAllowed();
    void SoftStartTracking();
    void PostTestWindow();
    void CcStartStep();
    void CcAdjustStep();
    void RectHandOver();
    void CurrentImbalance();
    /* system-error watchdogs: each resets the charge management when its situation lasts too long */
    void SysErrorChecks(u32 u32Dt);
    void BoostErrCheck(u32 u32Dt);
    void TestErrCheck(u32 u32Dt);
    void CurrentErrCheck(u32 u32Dt);
    void VoltErrCheck(u32 u32Dt);
};

#endif
