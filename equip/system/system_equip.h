/*
 * The system equipment: the unit's model of itself and of the site-level
 * quantities that belong to no south device (type 0x8001, equipment id 1),
 * made by CSystemEquipFactory. It runs in "EQMTASK" every 100 ms.
 *
 * Init fills the identity signals (versions, board hardware version, system
 * type, XML label length) and loads the board's A/D and divider
 * coefficients; OnAlarmReport keeps the status summaries; ProcEquipMsg takes
 * the CAN device's replies (0x604) and the port manager's answer (0x617).
 */
#ifndef SYSTEM_EQUIP_H
#define SYSTEM_EQUIP_H

#include "equip_base.h"
#include "ivra_product_public.h"
#include "system_equip_tables.h"

#define SYS_DIVIDER_MAGIC       0xA5A5AA55u
#define SYS_DIVIDER_COEF_NUM    13u
#define SYS_DIVIDER_OFFSET      408u
#define SYS_DIVIDER_SUM_OFFSET  464u
#define SYS_DIVIDER_DEFAULT     21.408163f
#define SYS_XML_LEN_DEV         0xCB02u
#define SYS_XML_LEN_OFFSET      0x2051u
#define SYS_INFO_ITEMS          7u
#define SYS_INFO_ITEM_HEAD      8u      /* {u16 equipment id; u8 kind; u8 sub; u8 type; u8; u16 length} */
#define SYS_VERSION_TEXT_LEN    21u
#define SYS_BSP_VERSION_LEN     32u
#define SYS_VERSION_LINE_MAX    31u
#define SYS_SOFTWARE_VERSION    "ZEV V100R001C00SPC000"
#define SYS_BSP_VERSION_INITIAL "V100R001C00B01"
#define SYS_WATCH_ROWS          6u      /* measurements of the change log */
#define SYS_HISTORY_DAYS        15u     /* days of the mains-failure and supply histories */
#define SYS_PERF_ENTRIES        27u     /* performance items of the system equipment */
#define SYS_RECORD_ROWS         12u     /* items whose recording the user switches */

/* The divider coefficients of the board: loaded at Init, read by the samplers. */
typedef struct {
    u32 u32Magic;
    float afCoef[SYS_DIVIDER_COEF_NUM];
} SysDividerBlock;

/* One DC voltage alarm the model decides: the condition gives 1 raise, 0 clear, 2 unchanged. */
class CSystemEquipment;
typedef struct {
    u16 u16AlarmId;
    u16 u16RaiseDelayMs;
    u32 u32ClearDelayMs;
    u8 (*pfnCondition)(CSystemEquipment *pSystem);
} SysDcAlarmRow;
#define SYS_DC_ALARM_ROWS 4u
extern const SysDcAlarmRow g_astSysDcAlarms[SYS_DC_ALARM_ROWS];

/* The text after "version:" and its spaces in one line of the board tool, at
 * most 31 characters up to the line's end; 0 when the line has none. */
u16 SysParseVersionLine(const char *pszLine, char *pszOut /* SYS_VERSION_LINE_MAX + 1 */);

class CSystemEquipment : public CIvraEquipmentBase {
public:
    CSystemEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CSystemEquipment() override;

    /* 0, 2 no memory, 5 signal table, 6 alarm table. */
    u16 Init(const EquipInfo *pstInfo);

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;
    u16 OnAlarmReport(u16 u16Flag, const void *pAlarmRecord) override;

    /* The status summaries from the alarm states. */
    void UpdateStatusSummaries();

    const float *GetAdCoef() const { return m_afAdCoef; }
    const SysDividerBlock &GetDivider() const { return m_stDivider; }
    u8 GetCanAddress() const { return m_u8CanAddr; }
    u32 GetNoReplyFlag() const { return m_u32NoReply; }
    u32 GetCnt15Days() const { return m_u32Cnt15Days; }
    u32 GetRunCount() const { return m_u32RunCount; }
    /* The memory handle the factory gave the model. */
    u32 GetModelMemHandle() const { return m_u32MemHandle; }

    /* The site items of one platform second; does nothing while the second is the same. */
    void RunSecondItems();

    /* The energy step of each elapsed second and the mains-failure statistics of each ten minutes. */
    void RunPerfItems();
    /* The alarm history, the supply history and the classification. */
    void TenMinuteStep();

    /* The abnormal voltage and current checks and the summary flag 0x1330; each acts on
     * every 20th call (every 2 s in the run order). */
    void DetectAbnormal();
    void RefreshAbnormalFlag();
    /* The detection state word (0x129F). */
    u32 GetAbnormalState() const { return m_u32AbnormalBits; }

    /* Process-wide flags of the one instance. */
    static u8 s_u8RestartPending;
    static u8 s_u8SmokeReset;
    static u8 s_u8VlanApply;
    static u8 s_u8DscpApply;

private:
    void LoadDivider();
    void ReadHardwareVersion();
    void ReadXmlLength();
    void WriteVersions();
    void ReadSystemType();
    u16 ReadBspVersion(char *pszBuf /* SYS_BSP_VERSION_LEN */);
    /* State of the once-per-second items; all 0 at construction. */
    struct SecondState {
        u32 u32ManualSeconds;
        u32 u32RunSeconds;
        float fDcAccu;
        float fAcAccu;
        u32 u32DcCalls;
        u32 u32AcCalls;
        u16 u16StartupSeconds;
        u32 u32GenLast;
        u32 u32GenRepeats;
        u32 u32GenStable;
        u8 u8TestHold;
        u32 u32LastTestStatus;
        u32 u32RectRaw;
        u32 u32RectOne;
        u32 u32RectOther;
    };
    /* State of the energy and statistics step; all 0 at construction. */
    struct PerfState {
        u16 u16StartupRuns;
        bool bHaveMs;
        u32 u32LastMs;
        float fTenMinuteSeconds;
        u32 u32TableReady;
        u32 u32LastFailed;
        float fFailSeconds;        /* the running mains failure */
        u32 u32FailSaveCount;
        u8 u8FirstCall;            /* 1 until the saved failure length was taken */
        u32 u32LastSupply;         /* the last reported power-supply status */
    };
    void PowerStep();
    void ReportStep(float fDt);
    void RecordStep();
    void TotalsStep();
    void ReportSignal(u16 u16PerfId, u16 u16SigId);
    void ReportFloat(u16 u16PerfId, float fValue);
    /* Adds 1 to entry 0 (the mains failures) of the battery group's histogram. */
    void CountMainsFailure();
    /* The length of a failure that just ended, in hours, else 0; keeps 0x2456. */
    float LongestFailure(u32 u32Ok, float fDt);
    void AlarmHistoryStep();
    void SupplyHistoryStep();
    void ClassifySupply();
    void ControlModeTimeout();
    void CountRunHours();
    void AccumulateEnergy();
    /* Adds one second's energy to the accumulator and moves it to the total every 301 calls. */
    void TransferEnergy(float *pfAccu, u32 *pu32Calls, double dKwh, u16 u16Total);
    void LogChanges();
    void MirrorRelayCommands();
    void UpdatePowerSupply();
    void UpdateBatteryTestFlag();
    void CopyRectifierState();

    /* The timers of one abnormal check, in seconds. */
    struct AbnormalTimers {
        float fRaise;
        float fClear;
    };
    void CheckAbnormalVoltage(float fDt);
    void CheckAbnormalCurrentA(float fStep);
    void CheckAbnormalCurrentB(float fStep);
    /* Set or clear bit n of 0x241A, writing only when the bit changes. */
    void SetInfoBit(u32 *pu32Word, u32 u32Bit);
    void ClearInfoBit(u32 *pu32Word, u32 u32Bit);
    /* Steps owned by the relay, Ethernet, sampling and site-item components. */
    void RunLaterSteps();

    float m_afAdCoef[PRODUCT_AD_COEF_NUM];
    SysDividerBlock m_stDivider;
    u32 m_u32Cnt15Days;
    u32 *m_pu32PerfBlock;
    u32 m_u32MemHandle;
    u32 m_au32TypeState[6];
    u8 m_u8CanAddr;
    u32 m_u32NoReply;
    u16 m_u16NoReplyCount;
    u16 m_u16CanModule;
    u32 m_u32AbnormalBits;
    AbnormalTimers m_stAbnVolt;
    AbnormalTimers m_stAbnCurrA;
    AbnormalTimers m_stAbnCurrB;
    u32 m_u32DetectRuns;
    u32 m_u32FlagRuns;
    u32 m_u32DetectLastMs;
    bool m_bDetectHaveMs;
    u32 m_u32RunCount;
    u32 m_u32RestartRuns;
    u32 m_u32LastSecond;
    SecondState m_stSecond;
    PerfState m_stPerf;
    ProductPerfTable m_stPerfTable;
    float m_afWatched[SYS_WATCH_ROWS];
    char m_szBspVersion[SYS_BSP_VERSION_LEN];
};

#endif
