/*
 * The fan group (type 0x800C, id 556, child of the summary): up to four
 * cabinet fans on the board's two PWM outputs (fans 1 and 3 on channel 0,
 * fans 2 and 4 on channel 1), read back by four speed-capture inputs. The
 * temperature-control plug-in writes the two speed ratios; the group turns
 * each into a PWM duty, directly (open loop) or by trimming the duty until
 * the measured speed matches ratio x maximum speed (closed loop). It also
 * measures the speeds, decides which fans have failed and records the
 * speeds as performance data.
 */
#ifndef TC_FAN_EQUIP_H
#define TC_FAN_EQUIP_H

#include "equip_base.h"
#include "ivra_product_public.h"

#define TC_FAN_TYPE      0x800Cu
#define TC_FAN_ID        556u
#define TC_FAN_NUM       4u
#define TC_FAN_SIG_COUNT 100u
#define TC_FAN_REL_COUNT 11u
#define TC_FAN_ALARM_COUNT 4u

/* One fan: the target ratio and the duty written, both in percent. */
struct TcFanRecord {
    u32 u32Ratio;
    u32 u32FaultCount;
    u32 u32Speed;      /* r/min */
    u32 u32State;      /* 0 normal, 1 fault, 2 not configured */
    u32 u32Output;
};

class CFanImp : public CIvraEquipmentBase {
public:
    CFanImp(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CFanImp() override = default;

    /* Builds the signal and alarm blocks and reads the performance settings; 0 or 1. */
    u16 Init();

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ResumeDefault() override;
    u16 ImportSigValue() override;
    u16 OnAlarmReport(u16 u16Flag, const void *pAlarmRecord) override;

    /* One control cycle with its performance report and fault summary, for the tests. */
    void Cycle();
    const TcFanRecord &Fan(u32 u32Index) const { return m_astFans[u32Index]; }
    u32 GetDivider() const { return m_u32Divider; }

private:
    /* control (tc_fan_equip.cpp) */
    void ControlCycle();
    void ReadConfig();
    void ReadRatios();
    void DriveOutputs();
    void WriteGroup(u32 u32Group, u32 u32Ratio);
    void OpenLoop(u32 u32Group);
    void ClosedLoop(u32 u32Fan);
    void ApplyRatioToGroups(u32 u32Ratio);
    void LogChanges();
    u32 GroupMax(u32 u32Group) const { return (u32Group == 0) ? m_u32MaxSpeed1 : m_u32MaxSpeed2; }

    /* measurement, faults and records (tc_fan_measure.cpp) */
    void CaptureSpeeds();
    void CheckFault(u32 u32Fan);
    void SummariseFaults();
    void ReportSpeeds();
    u16 HandlePerfSetting(u16 u16SigId, u32 u32Value);
    u16 ModifyEnable(u32 u32Fan, u32 u32Enable);
    u16 ModifyPeriod(u32 u32Fan, u32 u32OldPeriod, u32 u32NewPeriod);
    void ReadPerfSettings();

    TcFanRecord m_astFans[TC_FAN_NUM];
    u32 m_u32FanNum;
    u32 m_u32Mode;
    u32 m_u32MaxSpeed1;
    u32 m_u32MaxSpeed2;
    u32 m_u32Divider;
    ProductPerfTable m_stPerf;
    u32 m_au32PerfEnable[TC_FAN_NUM];
    u32 m_au32PerfPeriod[TC_FAN_NUM];

    u32 m_u32RunCount;
    u32 m_u32StartRuns;
    /* speed capture */
    u32 m_au32LastCapture[TC_FAN_NUM];
    u32 m_au32OneCount[TC_FAN_NUM];
    u32 m_au32TwoCount[TC_FAN_NUM];
    u32 m_au32OverCount[TC_FAN_NUM];
    bool m_abCaptureFailed[TC_FAN_NUM];   /* this cycle's read failed: the fault stands */
    /* what the change log told last */
    u32 m_u32LoggedFanNum;
    u32 m_au32LoggedMax[2];
    u32 m_u32LoggedMode;
    u32 m_au32LoggedSpeed[TC_FAN_NUM];
    float m_fLoggedTemp;
    u32 m_u32LogCycles;
};

#endif
