/*
 * The event object of the lead-acid battery group: from the manager's value
 * block it derives the status words A, B, P and S, the timers and the edge
 * trackers of the operator's controls, and it holds the checks that decide
 * which event of the charge-management state machine is due. Each pass runs
 * its input update and then its check lists; every check raises one event
 * number or BEV_NONE. It sets signals only through the signal manager.
 *
 * Float and boost charge, the battery tests, disconnection and
 * reconnection and hibernation are decided here; the test log takes the
 * file-service answers.
 */
#ifndef EM_BATT_EVENT_H
#define EM_BATT_EVENT_H

#include "em_batt_cells.h"
#include "em_batt_test_log.h"
#include "msg_manager.h"
#include "qta.h"

/* Events of the charge-management state machine. */
enum : u16 {
    BEV_NONE = 1,
    BEV_STATE_KNOWN = 2,
    BEV_BLVD_VOLT_FC_TO_OFF = 3,
    BEV_BLVD_CAP_FC_TO_OFF = 4,
    BEV_BLVD_TIME_FC_TO_OFF = 5,
    BEV_PROTECT_FC_TO_OFF = 6,
    BEV_RECOVER_OFF_TO_FC = 7,
    BEV_AUTO_MODE_OFF_TO_FC = 8,
    BEV_MANU_CTL_OFF_TO_FC = 9,
    BEV_MANU_CTL_TO_OFF = 10,
    BEV_HIGH_TEMP_FC_TO_OFF = 11,
    BEV_ALARM_BC_TO_FC = 12,
    BEV_MANU_CTL_BC_TO_FC = 13,
    BEV_CURRENT_BC_TO_FC = 14,
    BEV_PROTECT_TIME_BC_TO_FC = 15,
    BEV_START_TEST_BC_TO_FC = 17,
    BEV_PERIOD_FC_TO_BC = 18,
    BEV_PERIOD_BC_TO_FC = 19,
    BEV_MANU_CTL_FC_TO_BC = 22,
    BEV_CURRENT_FC_TO_BC = 23,
    BEV_AC_RECOVER_TO_BC = 24,
    BEV_CAPACITY_FC_TO_BC = 25,
    BEV_AUTO_PLAN_TEST_FC_TO_BC = 29,
    BEV_AUTO_TIME_TEST_FC_TO_BC = 30,
    BEV_HIGH_TEMP_BC_TO_FC = 32,
    BEV_TIME_TEST_FC_TO_TEST = 34,
    BEV_PLAN_TEST_FC_TO_TEST = 35,
    BEV_SHORT_TEST_FC_TO_TEST = 36,
    BEV_STD_TEST_CTL_TO_TEST = 37,
    BEV_SHORT_TEST_CTL_TO_TEST = 38,
    BEV_SIMPLE_TEST_CTL_TO_TEST = 39,
    BEV_SHORT_TEST_END = 40,
    BEV_SIMPLE_TEST_END = 41,
    BEV_STD_TEST_END = 42,
    BEV_HIBERNATE_FC_TO_HIB = 43,
    BEV_MANU_MODE_HIB_TO_FC = 44,
    BEV_ALARM_HIB_TO_FC = 45,
    BEV_HIB_PERIOD_HIB_TO_FC = 46,
    BEV_DISCHARGE_HIB_TO_FC = 47,
    BEV_PERIOD_EC_HIB_TO_FC = 48,
    BEV_TIME_TEST_PRE_EC_HIB_TO_FC = 49,
    BEV_PLAN_TEST_PRE_EC_HIB_TO_FC = 50,
    BEV_TIME_TEST_HIB_TO_FC = 51,
    BEV_PLAN_TEST_HIB_TO_FC = 52,
    BEV_SHORT_TEST_HIB_TO_FC = 53,
    BEV_SHORT_TEST_CTL_HIB_TO_FC = 54,
    BEV_STD_TEST_CTL_HIB_TO_FC = 55,
    BEV_SIMPLE_TEST_CTL_HIB_TO_FC = 56,
};

/* Reasons of a running boost charge. */
#define BBC_NONE   0u
#define BBC_AUTO   1u
#define BBC_SCHED  2u
#define BBC_MANUAL 4u

/* "Time Test Mode": planned test times or the time test's period. */
#define EM_TIME_TEST_MODE_PLAN 1u
#define EM_TIME_TEST_MODE_TIME 2u

/* The automatic pass has ten lists. */
#define EM_BATT_AUTO_LISTS 10u

/* Status bits. */
#define BST_A0 0x1u
#define BST_B7 0x80u

class CEMBattEvent {
public:
    CEMBattEvent() = default;
    void Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice);
    void Reset();
    /* The six u16 check timers, cleared when the control mode changes. */
    void ClearCheckTimers();
    void SetPresence(u32 u32Mask, u8 u8Count);

    /* The automatic pass: the input update, then the lists one by one. */
    void UpdateAuto(float fChargeVolt);
    u16 RunAutoList(u32 u32List);
    /* The manual pass: the input update, then the one list. */
    void UpdateManual(float fChargeVolt);
    u16 RunManualList();

    /* Shared conditions and derived values. */
    bool IsBattAbnormal();
    bool IsBcAlarm() const;
    bool IsBattTooHot() const;
    bool IsBattTooCold() const;
    /* Highest (mode 1) or lowest (mode 0) valid battery temperature; 1 when none. */
    u16 GetBattTempExtreme(u32 u32Mode, float *pfOut) const;
    /* Extreme of count float cells from the first; count invalid counts as 1. 1 when none is valid. */
    u16 GetStringExtreme(u32 u32Mode, u16 u16First, u32 u32Count, float *pfOut) const;
    float SmallCurrentThreshold() const { return m_fSmallCurThres; }
    u32 TestMode() const { return m_u32TestMode; }
    u16 StatusA() const { return m_u16StatusA; }
    u16 StatusB() const { return m_u16StatusB; }
    u16 StatusS() const { return m_u16StatusS; }
    u32 StatusP() const { return m_u32StatusP; }
    /* The alarm test of the hibernation checks: the abnormal condition that keeps hibernation away and ends it. */
    bool HibBlockingAlarm() { return IsBattAbnormal(); }
    /* The test log's exit result: 0 or 1 once a test reported, else 255. */
    u32 TestExitResult() const { return m_u32TestExitResult; }
    void MarkTestExitReported() { m_u32TestExitResult = 3; }
    /* The test-log state takes the file-service answers. */
    void OnFileMsg(const MsgHead *pstMsg);
    u32 FileAnswers() const { return m_u32FileAnswers; }

    /* Check operations: an event number or BEV_NONE. */
    u16 StateKnown();
    u16 CurrentFCToBC();
    u16 CapacityFCToBC();
    u16 PeriodFCToBC();
    u16 IfACRecoverToBC();
    u16 AutoTimeTestFCToBC();
    u16 AutoPlanTestFCToBC();
    u16 ALarmBCToFC();
    u16 CurrentBCToFC();
    u16 PortectTimeBCToFC();
    u16 PeriodBCToFC();
    u16 HighTempBCToFC();
    u16 StartAutoManuTestBCToFC();
    u16 StartAutoManuShortTestBCToFC();
    u16 StartAutoManuSimpleTestBCToFC();
    u16 ManuCtlFCToBC();
    u16 ManuCtlBCToFC();
    u16 ManuCtlAlarmBCToFC();
    u16 ManuCtlTestToBC();
    u16 CheckAutoToManu_BC();
    u16 CheckManuToAuto_BC();
    /* Whether the pre-charge moment of a planned test time (E seconds before it, in the current year) is due. */
    bool PreChargeDue(u32 u32Planned, u32 u32Now, u32 u32Ec) const;
    /* Hibernation: the dormancy level and timers of the automatic pass, the start and the exits. */
    void UpdateHibernation();
    u16 HibernateFCToHib();
    u16 RunHibList();
    u16 ManuModeHibToFC();
    u16 AlarmHibToFC();
    u16 HibPeriodHibToFC();
    u16 DischargeHibToFC();
    u16 PeriodECHibToFC();
    u16 TimeTestPreECHibToFC();
    u16 PlanTestPreECHibToFC();
    u16 TimeTestHibToFC();
    u16 PlanTestHibToFC();
    u16 ShortTestHibToFC();
    u16 ShortTestCtlHibToFC();
    u16 StdTestCtlHibToFC();
    u16 SimpleTestCtlHibToFC();
    /* Disconnection: the supply-fault class (0-3), the blocking status, the BLVD branch (0-2, 15 none). */
    u8 GetSupplyFaultClass() const;
    bool IsOffBlocked() const;
    s8 GetBlvdBranch();
    bool BlvdDue();
    bool DangerousActionSafeCheck(s8 s8Branch);
    u16 RunDisconnectList();
    u16 RecoverOffToFC();
    u16 ProtectFCToOff();
    u16 BlvdTimeFCToOff();
    u16 BlvdCapFCToOff();
    u16 BlvdVoltFCToOff();
    u16 HighTempFCToOff();
    u16 AutoModeOffToFC();
    u16 ManuCtlToOff();
    u16 ManuCtlOffToFC();
    u16 ReconnectTime() const { return m_u16ReconnectTime; }
    u16 BlvdPendTime() const { return m_u16BlvdPendTime; }
    /* Whether one of the first "Annual Battery Tests" planned times has its pre-charge moment now. */
    bool PlannedPreChargeDue() const;
    /* ---- battery tests (em_batt_test_checks.cpp) ---- */
    u16 StdTestCtlToTest();
    u16 ShortTestCtlToTest();
    u16 SimpleTestCtlToTest();
    u16 TimeTestFCToTest();
    u16 PlanTestFCToTest();
    u16 ShortTestFCToTest();
    u16 ShortTestEnd();
    u16 SimpleTestEnd();
    u16 StdTestEnd();
    /* The float, automatic and manual boost test-start lists and the test-end list. */
    u16 RunFloatTestStartList();
    u16 RunAutoTestStartList();
    u16 RunManualBoostTestStartList();
    u16 RunTestEndList();
    /* The test clocks, end-voltage flags, mains-failure test and test-mode consistency of a pass. */
    void UpdateTestInputs(bool bAutomatic);
    bool EndCapacityReached() const;
    /* Whether a time test or a planned test is due at the local time. */
    bool TimeTestDue(const SysTime &stNow) const;
    bool PlannedTestDue(const SysTime &stNow) const;
    /* Whether the automatic test of "Time Test Mode" u32Mode (2 time, 1 planned) is due now: automatic
     * tests enabled, the battery not too cold, that mode set and its test due at the local time. */
    bool AutoTestDue(u32 u32Mode) const;
    /* Whether the short test is due: enabled and its clock above "Short Test Period". */
    bool ShortTestDue() const;
    /* The capacity of string i corrected from a discharge to its end voltage. */
    void CorrectStringCapacity(u32 u32String, float fAh, float fCurrent, float fVolt);
    /* The fraction of the rated capacity that a discharge at the current down to the voltage delivers. */
    static float CapacityFraction(float fRated, float fCurrent, float fVolt);
    /* The battery test log, part of this object. */
    CEMBattTestLog &TestLog() { return m_clTestLog; }

    u32 m_u32CheckedTest = 0;
    u32 m_u32CapFixDue = 0;
    u32 m_u32TestTime = 0;
    u32 m_u32MainsTestTime = 0;
    u32 m_u32SinceTestTime = 0;
    u32 m_u32ShortTestClock = 0;
    u32 m_u32SinceMainsFailTime = 0;
    u32 m_u32SinceBcTime = 0;
    u32 m_u32StdEndVoltHit = 0;
    u32 m_u32ShortEndVoltHit = 0;
    u32 m_u32SimpleEndVoltHit = 0;
    u32 m_u32MainsRestoredInTest = 0;
    float m_afFixedCap[EM_BATT_STRINGS] = {};
    u8 m_u8FixedCapMask = 0;

    /* Fields read by the tests. */
    u32 m_u32BcReason = BBC_NONE;
    u32 m_u32BcTime = 0;
    u32 m_u32NonBcTime = 0;
    u32 m_u32SchedBcTime = 0;
    u32 m_au32HighCurTime[EM_BATT_STRINGS] = {};
    u32 m_au32LowCurTime[EM_BATT_STRINGS] = {};
    u32 m_u32BcTimeoutCount = 0;
    u32 m_u32BattFull = 0;
    u32 m_u32BcDone = 0;
    u32 m_u32BcHotTime = 0;
    u32 m_u32BcStartMode = 0;
    u32 m_u32MainsRestored = 0;
    u32 m_u32MainsFailTime = 0;
    u32 m_u32TimeTestClock = 0;
    u32 m_u32TestMode = 0;
    u32 m_u32StopReason = 0;
    s8 m_i8ChargeCtlReq = 0;
    u16 m_u16DischargeTime = 0;
    u32 m_u32HibReadyTime = 0;
    u32 m_u32BlvdTime = 0;
    u16 m_u16BlvdCause = 6;
    s8 m_i8OffReason = 0;
    s8 m_i8OffBlvdMode = 15;
    u8 m_u8FaultOffCount = 0;
    s8 m_i8BlvdCtlReq = 15;
    u32 m_u32HibDischargeTime = 0;
    u32 m_u32HibTime = 0;

private:
    typedef u16 (CEMBattEvent::*Check)();
    struct CheckList {
        const Check *pChecks;
        u32 u32Count;
        bool bBoostEnd;   /* the boost end bookkeeping follows a raised event */
    };
    u16 RunList(const CheckList &stList);
    bool AutoFloatListRuns();
    bool ManualFloatListRuns();
    void AfterFloatStart();
    void BoostEndBookkeeping(u16 u16Event);
    void ApplyBcTimeoutRule();
    bool AllPresentLowLongEnough();

    void RefreshStatusOutputs();
    void UpdateEdgeTrackers();
    void UpdateStatusB();
    void UpdateOverTemp();
    void UpdateStatusA();
    void UpdateStatusP();
    void LogStatusWords();
    void UpdateBoostTimers();
    void UpdateFullCharge();
    void UpdateCurrentTimers();
    void UpdateBcHotTime();
    void UpdateSchedBcTime();
    void UpdateDischargeTimer();
    void UpdateDisconnectTimers();
    void UpdateReconnectTimer();
    void UpdateDisconnectOutputs();
    void TrackBlvdControl();
    bool VoltageRestored() const;
    bool BlvdCapacityDue();
    u16 BlvdOff(s8 s8Branch, u16 u16Event, const char *pszName);
    bool Present(u32 u32String) const { return (m_u32Presence & (1u << u32String)) != 0; }
    u32 MgrState() const;
    u32 Saturate(u32 u32Value) const { return (u32Value < 0x0EFFFFFEu) ? u32Value + 2 : u32Value; }

    u32 *m_pSigValue = nullptr;
    EmBattLink m_stLink = {nullptr, nullptr, nullptr};
    u32 m_u32Presence = 0;
    u8 m_u8Strings = 0;
    float m_fChargeVolt = 0.0f;

    u16 m_u16HighTempOffTime = 0;
    u16 m_u16BlvdPendTime = 0;
    u16 m_u16ReconnectTime = 0;
    u16 m_u16ProtectTime = 0;
    u16 m_u16BlvdVoltTime = 0;
    u16 m_u16StatusS = 0;
    u16 m_u16StatusB = 0;
    u16 m_u16StatusA = 0;
    u32 m_u32StatusP = 0;
    u32 m_u32KnownMgrState = 255;
    float m_fSmallCurThres = 2.0f;
    u32 m_u32TestExitResult = 255;
    u32 m_u32FileAnswers = 0;

    /* Debounce counters and previous readings of the status words. */
    u16 m_au16BitCnt[8][2] = {};
    u32 m_u32A0Prev = 0;
    u32 m_u32A0OffCnt = 0;
    u32 m_au32PPrev[4] = {EM_BATT_INVALID, EM_BATT_INVALID, EM_BATT_INVALID, EM_BATT_INVALID};
    u16 m_u16HotCnt = 0;
    u16 m_u16CoolCnt = 0;
    bool m_bLoggedOnce = false;
    u32 m_au32Logged[4] = {};
    /* Full-charge counters, capacity counters, low-current hold counters. */
    u32 m_u32FullCnt = 0;
    u32 m_u32EmptyCnt = 0;
    u32 m_au32CapCnt[EM_BATT_STRINGS] = {};
    u32 m_au32LowHold[EM_BATT_STRINGS] = {};
    /* Previous readings of the tracked controls. */
    u32 m_u32PrevChargeCtl = 0;
    u32 m_u32PrevStdCtl = 255;
    u32 m_u32PrevSimpleCtl = 255;
    u32 m_u32PrevShortCtl = 255;
    u32 m_u32PrevCtlMode = 0;
    s8 m_i8ShortTestCtlEdge = -1;
    s8 m_i8SimpleTestCtlEdge = -1;
    s8 m_i8StdTestCtlEdge = -1;
    s8 m_i8CtlModeEdge = -1;
    /* battery tests */
    bool StartReady() const;
    void ClearTestCtl(u16 u16Index);
    void ClearAllTestCtls();
    void RestoreAutoControl();
    void CheckedTestRule();
    void UpdateEndVoltFlag(u32 u32Modes, u16 u16EndVolt, u32 *pu32Count, u32 *pu32Flag);
    void MainsFailureTestStep();
    void TestModeConsistency();
    u16 EndOfProgram(u32 u32Mode, u32 u32Flag, u16 u16Time, s8 i8Edge, u16 u16Event);
    u32 m_u32StdEndVoltCnt = 0;
    u32 m_u32ShortEndVoltCnt = 0;
    u32 m_u32SimpleEndVoltCnt = 0;
    CEMBattTestLog m_clTestLog;
    friend class CEMBattTestLog;
    /* the dormancy level is first set straight from the frequency */
    bool m_bDormSet = false;
    u32 m_u32PrevBlvdCtl = 15;
};

#endif
