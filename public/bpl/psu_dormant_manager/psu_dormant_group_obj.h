/*
 * The decision maker of the rectifier dormancy: bound to the system
 * equipment, the rectifier group and the system-type difference equipment,
 * it runs every rectifier object each 2-second cycle, holds dormancy off
 * after rotations, interruptions, frequent switching and faults, refuses it
 * on mains failure, system alarms, a limited current or an unsettled battery,
 * lets the load decide how many rectifiers run, picks which one sleeps or
 * wakes, and shows on the rectifier group (0x2016) whether one sleeps.
 *
 * The control step and its gate are in psu_dormant_group_obj.cpp, the load
 * decision in psu_dormant_load.cpp, the selection in psu_dormant_select.cpp.
 */
#ifndef PSU_DORMANT_GROUP_OBJ_H
#define PSU_DORMANT_GROUP_OBJ_H

#include "bpl_signal_manager.h"
#include "psu_dormant_psu_obj.h"
#include "qta_types.h"

#define PSUDOR_GROUP_SIGNALS 38u
#define PSUDOR_LIST_START    300u
#define PSUDOR_CAND_MAX      300u

/* Local signals of the group (S system, G rectifier group, D difference equipment). */
enum PsuDormantGroupSlot : u16 {
    GRP_BATT_STATE = 0,        /* D 0x200C */
    GRP_BATT_PRESENT = 1,      /* D 0x200D */
    GRP_BATT_CURRENT = 2,      /* D 0x100D, float A */
    GRP_SHUNT_RATING = 3,      /* D 0x200E, float A, all bits set invalid */
    GRP_BATT_FAULT_A = 4,      /* D 0x1010 */
    GRP_BATT_FAULT_STATE = 5,  /* D 0x100F */
    GRP_BATT_FAULT_B = 6,      /* D 0x100E */
    GRP_BATT_FAULT_C = 7,      /* D 0x1011 */
    GRP_SYS_COND_1120 = 8,     /* S 0x1120 */
    GRP_AC_FAILURE = 9,        /* S 0x1122 */
    GRP_SYS_COND_1123 = 10,    /* S 0x1123 */
    GRP_SYS_COND_1124 = 11,    /* S 0x1124 */
    GRP_SYS_COND_1125 = 12,    /* S 0x1125 */
    GRP_AC_TYPE = 13,          /* S 0x2021 */
    GRP_GROUP_COND = 14,       /* G 0x1026 */
    GRP_LIMIT_COEF = 15,       /* G 0x2003, float % */
    GRP_CONTROL_MODE = 16,     /* S 0x2101: 0 automatic, 1 manual */
    GRP_PHASE_BALANCE = 17,    /* G 0x2011: 0 off, 1 absolute, 2 relative */
    GRP_MIN_WORKING = 18,      /* G 0x2010 */
    GRP_BEST_EFFICIENCY = 19,  /* G 0x200B, % */
    GRP_STOP_DURATION = 20,    /* G 0x200C, float h */
    GRP_LOAD_CURRENT = 21,     /* S 0x1111, float A */
    GRP_HIB_MODE = 22,         /* G 0x200D: 0 intelligent, 1 time, 2 high efficiency */
    GRP_CIRC_PERIOD = 23,      /* G 0x200F, days */
    GRP_HIB_ENABLE = 24,       /* G 0x2012 */
    GRP_REDUNDANCY = 25,       /* G 0x2013, float */
    GRP_ACTIVE = 26,           /* G 0x2016, written by this object */
    GRP_MANUAL_VOLTAGE = 27,   /* G 0x2001, float V */
    GRP_BUS_VOLTAGE = 28,      /* S 0x1451, float V */
    GRP_SPEEDUP = 29,          /* G 0x2031 */
    GRP_TEST_DURATION = 30,    /* G 0x2032, minutes */
    GRP_NO_BATTERY = 31,       /* G 0x2033: 0 no battery needed */
    GRP_CONTROL_ENABLE = 32,   /* no source: preset all bits set; 0 suspends */
    GRP_CHARGE_THRESHOLD = 33, /* no source: used while the shunt rating is invalid */
    GRP_DISCH_THRESHOLD = 34,  /* no source */
    GRP_CONTROL_SUSPEND = 35,  /* no source: 1 suspends */
    GRP_SYS_COND_1330 = 36,    /* S 0x1330 */
    GRP_CHECK_DURATION = 37,   /* D 0x200F, s; 0 means 60 */
};

/* Hold modes. */
enum : u8 {
    GRP_MODE_NORMAL = 0,
    GRP_MODE_ROTATION = 1,
    GRP_MODE_STOP = 2,
    GRP_MODE_SWITCH_LOCK = 3,
    GRP_MODE_FAULT_LOCK = 4,
};

/* Results of the load decision. */
enum : u16 {
    GRP_WAKE_ONE = 0,
    GRP_SLEEP_ONE = 1,
    GRP_WAKE_DORMANT = 2,
    GRP_NO_CHANGE = 3,
};

#define GRP_FLAG_COUNTED 0x04u

/* The figures of one load decision. */
typedef struct {
    float fCmin;
    float fCmax;
    float fCon;
    float fLoad;
    float fSurplus;   /* W */
    float fReserve;   /* S */
} PsuLoadFigures;

/* A candidate list: rectifier objects in list order. */
typedef struct {
    CPsuDormantPsuObj **ppItems;
    u16 u16Count;
} PsuCandList;

class CPsuDormantGroupObj : public CBplDeviceInterface {
public:
    CPsuDormantGroupObj() = default;
    ~CPsuDormantGroupObj() override;

    u16 Init(CBplSignalManager *pSignals) override;
    void Run() override;
    u16 OnSignal(u16 u16Index, const void *pValue) override;

    u16 AddPsu(CPsuDormantPsuObj *pPsu);
    u16 RemovePsu(CPsuDormantPsuObj *pPsu);

    /* ---- control (psu_dormant_group_obj.cpp) ---- */
    void Step();
    u16 Gate();
    u16 CheckStop();
    u16 CheckConditions();
    u16 CheckAlarms();
    u16 CheckBattery();
    void Reset(u8 u8KeepSpeed);
    void ClearCounters();
    void WakeAll();
    void WakeDormant();

    /* ---- load decision (psu_dormant_load.cpp) ---- */
    void Decide();
    void EnsureMinimum();
    u16 LoadDecision();
    void ComputeLoadFigures(PsuLoadFigures *pstFig);
    u16 CompareLoad(const PsuLoadFigures *pstFig, u16 u16Running);
    u16 SleepCheck(const PsuLoadFigures *pstFig, u16 u16Running);
    u16 WakeCheck();

    /* ---- selection (psu_dormant_select.cpp) ---- */
    void Adjust(u16 u16Dir);
    void PhaseAdjust(u16 u16Dir);
    void RelativePhaseAdjust(u16 u16Dir);
    void PhaseCandidates(u32 u32State, PsuCandList *pstList);
    void PickInList(u16 u16Dir, PsuCandList *pstList);
    void CountRunningByPhase(u32 u32State, u16 au16Counts[3]);
    void SplitByPhase(u32 u32State, PsuCandList astLists[3]);
    u32 FirstKnownPhase();
    u16 AnyInTransition();
    u16 CountInState(u32 u32State);
    void SelectRunningMinEfficiency(PsuCandList *pstList);
    void SelectDormantMaxEfficiency(PsuCandList *pstList);
    void SelectRunningNearMaxRunTime(PsuCandList *pstList);
    void SelectDormantNearMinRunTime(PsuCandList *pstList);
    void SelectRunningForRotation(PsuCandList *pstList);
    void SelectDormantForRotation(PsuCandList *pstList);
    static void KeepEfficiency(PsuCandList *pstList, u8 u8Largest);
    static void KeepNearRunTime(PsuCandList *pstList, u8 u8Largest);
    void FilterRotationSleep(PsuCandList *pstList);
    static void FilterRotationWake(PsuCandList *pstList);
    static void SleepLeastEfficient(PsuCandList *pstList);
    static void WakeMostEfficient(PsuCandList *pstList);
    static void SleepLongestRun(PsuCandList *pstList);
    static void WakeShortestRun(PsuCandList *pstList);

    /* ---- views for tests and the bench ---- */
    u32 Slot(u16 u16Index) const;
    float SlotF(u16 u16Index) const;
    u16 PsuCount() const { return m_u16ListCount; }
    CPsuDormantPsuObj *Psu(u16 u16Index) const;
    u8 HoldMode() const { return m_u8HoldMode; }
    u32 ModeCounter() const { return m_u32ModeCounter; }
    u32 RotationCounter() const { return m_u32RotationCounter; }
    u8 InterruptionsToday() const { return m_u8Interruptions; }
    u16 SleepConfirmations() const { return m_u16SleepConfirm; }
    u8 SettleCounter() const { return m_u8Settle; }
    u16 TestCounter() const { return m_u16TestCounter; }
    u32 StableCounter() const { return m_u32Stable; }

private:
    void SetLocal(u16 u16Index, u32 u32Value);
    void EnterMode(u8 u8Mode);
    u16 CheckHold();
    void OnParamChange(u16 u16Index);
    void LogValue(u16 u16Index);
    bool PhaseRule();
    void RotationExtremes(u32 u32State, u32 *pu32Max, u32 *pu32Min);
    u32 CircPeriodSeconds() const;

    CBplSignalManager *m_pSignals = nullptr;
    u32 m_u32RotationCounter = 0;
    u32 m_u32ModeCounter = 0;
    u32 m_u32DayCounter = 0;
    u8 m_u8Interruptions = 0;
    u8 m_u8HoldMode = GRP_MODE_NORMAL;
    u16 m_u16SleepConfirm = 0;
    u16 m_u16TestCounter = 0;
    /* wide enough for a check duration of 100000 s (50000 cycles) */
    u32 m_u32Charge = 0;
    u32 m_u32Discharge = 0;
    u32 m_u32Stable = 0;
    u8 m_u8Settle = 0;
    u8 m_u8Flags = 0;
    s32 m_s32AcType = -1;
    s32 m_s32HibMode = -1;
    s32 m_s32PhaseBalance = -1;
    s32 m_s32NoBattery = -1;
    s32 m_s32HibEnable = -1;
    s32 m_s32ControlMode = -1;
    u16 m_u16ListCapacity = PSUDOR_LIST_START;
    u16 m_u16ListCount = 0;
    void **m_ppList = nullptr;
};

/* A candidate list of PSUDOR_CAND_MAX entries on the plug-in's handle; 1 without memory. */
u16 PsuCand_Alloc(PsuCandList *pstList);
void PsuCand_Free(PsuCandList *pstList);

#endif
