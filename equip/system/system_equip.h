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
    u16 CheckSetSigs(const void *pBlocks, u16 u16Count) override;
    u16 ResumeDefault() override;
    u16 ImportSigValue() override;
    u16 ClearCmd(u16 u16AlarmId) override;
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

    /* ---- Ethernet, VLAN and DSCP (system_ethernet.cpp) ---- */
    /* Set of 0x2142..0x2144: 0, or 1 when the driver failed. */
    u16 SetEthAddress(u16 u16SigId, u32 u32Value);
    /* Set of 0x2458, finished here. */
    void SetVlanEnable(u8 u8Enable);
    void ApplyVlan();
    void ApplyDscp();
    /* Init step 15: the driver's address, mask and gateway into the settings. */
    void ReadEthAddresses();

    /* ---- relay associations and LED relays (system_relay_asso.cpp) ---- */
    struct DoClaim {
        u16 u16Class;
        u16 u16Kind;
        u16 u16Relay;    /* driver id held, 0 none */
        u16 u16Spare;
    };
    enum { CLAIM_DG = 0, CLAIM_CRI = 1, CLAIM_WARN = 4, CLAIM_LED1 = 5, CLAIM_COUNT = 7 };
    const DoClaim &GetClaim(u32 u32Claim) const { return m_astClaims[u32Claim]; }
    /* Init steps 13, 14, 16, 17. */
    void InitDgAssociation();
    void InitAlarmAssociations();
    void RegisterRelayItems();
    void InitLedAssociations();
    /* Sets of 0x224B..0x224E and 0x2032 (finished here), the generator relay after an import,
     * and the Clear ALMn commands 0x2370..0x237B. */
    void SetAlarmAssociation(u16 u16SigId, u8 u8Index);
    void SetDgFunction(u8 u8Function);
    u16 ImportDgAssociation();
    void ClearAlarmAssociation(u16 u16SigId);

    /* ---- the other run steps (system_run_steps.cpp) ---- */
    void RestartStep();
    void SmokeResetStep();
    void QueryPortState();
    void SampleNtcInputs();
    void PollCanDevice();
    void DriveLeds();
    void CalcEfficiency();
    void SummariseEfuses();
    /* The board's electronic labels (system_elabels.cpp). */
    void ReadElabels();
    struct ElabelState {
        u8 u8Started;
        u8 u8LengthKnown;
        u16 u16Retries;
    };
    const ElabelState &GetElabelState(u32 u32Label) const { return m_astElabel[u32Label]; }
    /* Tests: the statics of the run steps as at program start. */
    static void ResetRunStepsForTest();

    /* Process-wide flags of the one instance. */
    static u8 s_u8RestartPending;
    static u8 s_u8SmokeReset;
    static u8 s_u8VlanApply;
    static u8 s_u8DscpApply;

private:
    /* Controls (system_controls.cpp). */
    u16 RestartRequest();
    u16 SelectSystemType(u32 u32Index);
    void ControlModeSet(u32 u32Mode);
    void BatteryTypeChange(u32 u32New);
    void PerfSetting(u16 u16SigId, u32 u32Value);
    u16 ChangeAssociation(DoClaim *pstClaim, u16 u16Index, u16 u16OwnerSig);
    u16 FreeAssociation(DoClaim *pstClaim, u16 u16OwnerSig);
    u16 ApplyAssociation(DoClaim *pstClaim, u16 u16Relay, u16 u16OwnerSig);
    void SetDgIndexMirror();
    /* Reads one NTC channel against the reference reading: 0 normal, 1 missing, 2 fault; the
     * temperature of a normal reading. */
    u32 ReadNtc(u32 u32Channel, i32 i32Ref, float *pfTemp);
    void SendCanRequest(u8 u8Addr, u8 u8Command, u8 u8Register);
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
    DoClaim m_astClaims[CLAIM_COUNT];
    ElabelState m_astElabel[5];
    float m_aafNtcRing[3][10];
    u16 m_u16SmokeRuns;
    u16 m_u16PortQueryRuns;
    u8 m_u8CanRegistered;
    u8 m_u8ProbeAddr;
    u8 m_u8CanRound;
    u16 m_u16CanRuns;
    u16 m_u16LedRuns;
    u16 m_u16EfficiencyRuns;
    u16 m_u16EfuseRuns;
};

#endif
