/*
 * The TCUC, the control unit of a cabinet (equipment type 0x8023), a Modbus
 * slave at address 36, 37 or 53 to 56 (a unit of a battery cabinet) on the
 * port the factory names. Polled through the shared unit engine over seven
 * register blocks; writes its settings through a 95-row set map and its
 * clock as six registers from 0x704D; re-applies eight settings when the
 * unit reports itself unconfigured. Beyond the engine it supervises up to
 * four battery strings from the unit's voltage taps (cell and mid-point
 * imbalance, missing strings, latched in the persisted fault word 0x2137),
 * mirrors the system's battery type and auto-sensing into the unit, reads
 * three electronic labels through the maintenance manager and counts the
 * unit's exception answers. Everything runs in "EQMTASK".
 */
#ifndef TCUC_EQUIP_H
#define TCUC_EQUIP_H

#include "mb_unit_engine.h"
#include "qta.h"

#define TCUC_TYPE           0x8023u
#define TCUC_SIG_NUM        207u
#define TCUC_ALARM_NUM      81u
#define TCUC_SET_ROWS       95u
#define TCUC_INFO_LEN       48u
#define TCUC_INFO_HEAD      8u
#define TCUC_LABELS         3u
#define TCUC_LABEL_MAX      2048u   /* the length of the label signals */
#define TCUC_STRINGS        4u

#define TCUC_SIG_COMM       0x1080u
#define TCUC_SIG_ADDR       0x2127u
#define TCUC_SIG_CLEAR      0x2126u
#define TCUC_SIG_MARKED     0x2136u
#define TCUC_SIG_FAULTS     0x2137u
#define TCUC_SIG_STRINGS    0x2132u
#define TCUC_SIG_MODE       0x2133u

extern const MbUnitMaps g_stTcucMaps;
extern const EquipSigDesc g_astTcucSigs[TCUC_SIG_NUM];
extern const EquipAlarmDesc g_astTcucAlarms[TCUC_ALARM_NUM];
extern const void *const g_pTcucRelTable;

/* Label states and statuses. */
#define TCUC_LBL_IDLE     0u
#define TCUC_LBL_WAIT     1u
#define TCUC_LBL_START    2u
#define TCUC_LBL_LENGTH   3u
#define TCUC_LBL_DATA     4u
#define TCUC_LBL_PENDING  0u
#define TCUC_LBL_READ     1u
#define TCUC_LBL_GIVEN_UP 2u
#define TCUC_LBL_SKIPPED  3u

/* What the battery supervision keeps between checks. */
typedef struct {
    float fTotal;
    float afVolts[20];                  /* mid-points of strings 1..4, then cells 1..16 */
    u32 au32Low[TCUC_STRINGS];
    u32 au32Stable[TCUC_STRINGS];
    u8 au8Present[TCUC_STRINGS];
    u32 au32MidCount[TCUC_STRINGS];
    u32 au32CellCount[16];
    u16 u16StringAlarm;
    u16 u16SystemAlarm;
    u16 u16MainsFailure;
    u16 u16Disconnect;
} TcucBattState;

/* The reading of the electronic labels. */
typedef struct {
    u16 u16Index;
    u16 u16State;
    u32 au32Attempts[TCUC_LABELS];
    u8 au8Status[TCUC_LABELS];
    u8 u8Enabled;
    u16 u16Delay;
    u8 *pu8Buffer;
    u16 u16Length;
    u16 u16LengthWait;
    u8 u8DataWait;
} TcucLabelState;

class CTcuc : public CMbUnitEquip {
public:
    CTcuc(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);
    ~CTcuc() override;

    u16 Init(u8 u8Address);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 CheckSetSigs(const void *pBlocks, u16 u16Count) override;
    u16 GetUpdateProtocol(u16 *pu16Protocol) override;
    u16 ClearCmd(u16 u16AlarmId) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    /* The battery checks after one decoded voltage tap. */
    void BatteryCheck();
    const TcucBattState &GetBattState() const { return m_stBatt; }
    const TcucLabelState &GetLabelState() const { return m_stLabel; }
    u16 GetUnitIndex() const { return m_u16UnitIndex; }
    u32 GetExceptionCount() const { return m_u32ExcCount; }

protected:
    void FailureUpdate(u8 u8State) override;
    void OnRecovered() override;
    void OnPassDone() override;
    void OnGoodAnswer(u8 u8Slave) override;
    void OnErrorAnswer(const MbReplyHead &stHead, const u8 *pu8Data, u16 u16Len) override;
    void OnReadDecoded() override;
    void StoreU16(u16 u16Reg, u16 u16Sig, u16 u16Value) override;
    void StoreS16(u16 u16Reg, u16 u16Sig, u16 u16Raw, u8 u8Scale) override;
    void StoreText(u16 u16Sig, const u8 *pu8Text, u16 u16Len) override;
    void OnMultiDone(u16 u16Tag) override;
    bool OnMultiError(u16 u16Tag, u8 u8Result, u16 *pu16Ret) override;
    u16 SingleWriteTimeout(u16 u16Reg) const override;

private:
    void ReapplySettings();
    u16 WriteClock(const SysTime &stTime);
    void VentTemperature(u16 u16Raw, u16 u16Temp, u16 u16Second, u16 u16State);
    /* battery supervision (tcuc_battery.cpp) */
    void ReadExternalStates();
    void CellCheck(u16 u16String, u16 u16Cell, double dThreshold);
    void MidCheck(u16 u16String, double dThreshold);
    void UpdateMissing();
    void ChangeFaultBit(u32 u32Bit, bool bSet);
    void SystemMirror();
    void TypeWatch();
    void ExceptionWindow();
    /* labels (tcuc_labels.cpp) */
    void RestartLabels();
    void LabelStep();
    void NextLabel();
    void FreeLabelBuffer();

    u16 m_u16EquipId;
    u16 m_u16KindIndex;
    u16 m_u16UnitIndex = 0;
    u8 m_u8FirstRead = 0;
    u8 m_u8FirstPassDone = 0;
    u16 m_u16SystemTick = 0;
    u32 m_u32Private = 0;               /* 0x2134 and 0x2135: kept, read by nothing */
    TcucBattState m_stBatt = {};
    TcucLabelState m_stLabel = {};
    u32 m_u32TypeWatch = 0;
    u32 m_u32RememberedType = 0;
    u32 m_u32ExcCount = 0;
    u32 m_u32ExcLogTimer = 36000;
    u32 m_u32ResetAttempts = 0;
    u32 m_u32RunCount = 0;
};

#endif
