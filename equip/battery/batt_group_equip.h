/*
 * The lead-acid battery group (type 0x8004, equipment id 4), made by the
 * battery factory. Battery management (module 22) subscribes to its signals
 * and writes its states back through set requests; users and north
 * interfaces set its settings; its own run (every 100 ms in "EQMTASK")
 * turns the topology of shunts and fuses into capacities, percentages, the
 * state of health and fault flags, derives the battery status and reports
 * the undervoltage alarm.
 */
#ifndef BATT_GROUP_EQUIP_H
#define BATT_GROUP_EQUIP_H

#include "batt_tables.h"
#include "equip_base.h"
#include "ivra_product_public.h"

#define BATT_SHUNT_MAX     6u
#define BATT_NO_VALUE      (-9999.0f)

class CBattGroupEquipment : public CIvraEquipmentBase {
public:
    CBattGroupEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CBattGroupEquipment() override = default;

    /* 0, 1 without equipment manager, system equipment or alarm data, else the signal table's result. */
    u16 Init();

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    /* The test, charge and BLVD controls: 1 refuses the request when any of them fails. */
    u16 CheckSetSigs(const void *pBlocks, u16 u16Count) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ClearCmd(u16 u16AlarmId) override;
    u16 OnAlarmReport(u16 u16Flag, const void *pAlarmRecord) override;
    /* The per-second records back to period 1 and enabled, the status record enabled. */
    u16 ResumeDefault() override;
    /* After an import: the shunt topology again and the performance settings passed on. */
    u16 ImportSigValue() override;

    /* The rated capacity of fuse k (0-based): the per-string capacity when it is connected, else 0. */
    float FuseCapacity(u32 u32Fuse);
    /* The sampler's reset of the missing latch of string i. */
    void ResetStringLatch(u32 u32String);
    /* The battery string whose slot is i + 1, or null. */
    static CIvraEquipmentBase *StringBySlot(u32 u32String);
    /* The signal of the system equipment; the destination is left when it is missing. */
    u16 GetSysSig(u16 u16SigId, void *pValue);

    /* The cycles of the run, for their tests. */
    void CapacityCycle();
    /* Steps 1 to 3 of the capacity cycle: fuse/shunt mode, fuse count, capacity behind each shunt. */
    void ShuntTopology();
    void StatusCycle();
    void DerivedBatteryStatus();
    void AlarmBatteryStatus();
    void CopyCycle();
    void FuelCellCheck();
    void UndervoltageAlarm();
    /* The total rated capacity rule: 0x211E from the per-string capacity. */
    void ApplyTotalRatedCapacity(float fPerString);

    u32 GetFuseNum() const { return m_u32FuseNum; }
    /* The number of fuse-voltage channels, kept by the sampler. */
    void SetFuseChannels(u32 u32Count) { m_u32FuseChannels = u32Count; }
    u32 GetFuseShuntMode() const { return m_u32Mode; }
    u8 GetConnected(u32 u32Fuse) const { return (u32Fuse < BATT_STRING_MAX) ? m_au8Connected[u32Fuse] : 0; }
    const float *GetAdCoef() const { return m_afAdCoef; }
    /* Set by the contactor evaluation once it has run (battery controls). */
    void SetContactorEvaluated() { m_u8ContactorEvaluated = 1; }

    /* The performance step of Run: status record, per-second list, minute statistics. */
    void PerformanceStep();
    /* Absent when the fuse summary is 2, the off reason 5 or below or the presence state 0. */
    bool BatteryPresent();

    /* ---- settings and controls (batt_group_controls.cpp) ---- */
    /* One control's check: 0 accepts. */
    u16 CheckControl(u16 u16Sig, u32 u32Value);
    /* What a set does besides storing the value; 0. */
    u16 ControlSetSig(u16 u16SigId, const void *pValue);
    void ClearCommand(u32 u32Command);
    /* The battery type's values: active settings into or from the slots of index 0 (lead acid) or 1 (TCB). */
    void SaveVariants(u32 u32Index);
    void LoadVariants(u32 u32Index);
    void RepairCurve(u32 u32NewQuantity);
    void SetConnectedStrings(u32 u32Count);
    /* The contactor: evaluation with an off-reason code, and the pulse countdown of each run. */
    void ContactorEvaluation(u32 u32Reason);
    void ContactorPulse();
    u8 GetPulseKind() const { return m_u8PulseKind; }
    /* One read of the temperature-cycle battery label: 1 yes, 0 no, 255 read failure. */
    u8 ReadTcbLabel();
    void DetectTcb();
    /* Run steps 7, 8 and 10. */
    void ControlsRunStep();
    void TcbRunStep();

    /* Class statics of the one instance. */
    static void ResetStatics();

private:
    void StatusRecord();
    /* The performance table and equipment id of the reports; the two episode maxima start at 0. */
    void InitPerfContext();
    void InitRecordPeriods();
    /* The performance settings: true when the signal is one of them. */
    bool RecordSetSig(u16 u16SigId, const void *pValue);
    void PerSecondRecords();
    void MinuteStatistics();
    void Episodes(u32 u32S, bool bPresent);
    void CloseDischarge(float fHours, float fEnergy);
    void ReportFloat(u16 u16PerfId, float fValue);
    void ReportU32(u16 u16PerfId, u32 u32Value);
    void RecountConnected();
    void FuseBreakDetection();
    void ShuntFuseBreakFlags();
    void ChargeOvercurrent();
    void FastChargeOvercurrent();
    void HighTemperatureFlag();
    void MissingStringFlag();
    bool AnyStringAlarm(u16 u16AlarmId, bool bConnectedOnly);

    u32 m_u32MemHandle;
    CIvraEquipmentBase *m_pSystem;
    float m_afAdCoef[PRODUCT_AD_COEF_NUM];
    u16 m_u16StatusCycle;
    u16 m_u16CapacityCycle;
    u16 m_u16CopyCycle;
    u16 m_u16ContactorCycle;
    u16 m_u16DerivedCycle;
    u32 m_u32StartUp;
    u32 m_u32Seconds;
    ProductPerfTable m_stPerf;
    u8 m_au8PerfPeriod[3];   /* the per-second records' periods in use */
    u8 m_u8ContactorEvaluated;
    u32 m_u32ShuntNum;
    u32 m_u32FusesPerShunt;
    u32 m_u32Mode;
    u32 m_u32FuseNum;
    u8 m_au8Connected[BATT_STRING_MAX];
    u32 m_u32LastMs;
    bool m_bHaveLastMs;
    u32 m_u32FuseChannels;
    u16 m_u16PulseCountdown;
    u8 m_u8PulseKind;
    u8 m_u8OffDebounce;
    u16 m_u16TcbRuns;
};

/* The capacity cycle's statics (for ResetStatics). */
void CBattGroupCapacityResetStatics();
void CBattGroupRecordsResetStatics();
/* The group's performance items (BATT_GROUP_PERF_COUNT rows). */
#define BATT_GROUP_PERF_COUNT 32u
#define BATT_GROUP_PER_SECOND_ROWS 3u
const ProductPerfEntry *BattGroupPerfEntries();

#endif
