/*
 * The product's shared helpers of the equipment models: byte sums, averaging,
 * time sources, the performance and alarm report front ends, restrain
 * registration, the stored equipment records, the board's A/D coefficients,
 * empty messages, the USB presence flag and the fault file's signal count.
 * Reentrant except the USB flag; they run in the caller's task.
 */
#ifndef IVRA_PRODUCT_PUBLIC_H
#define IVRA_PRODUCT_PUBLIC_H

#include "equip_types.h"
#include "qta_types.h"

#define PRODUCT_LOG_SOURCE      "main/zev31t_public"
#define PRODUCT_AD_COEF_NUM     16u
#define PRODUCT_AD_COEF_OFFSET  64u
#define PRODUCT_AD_SUM_OFFSET   128u

/* One performance item of a model: period mask 0 takes the caller's mask;
 * kind 1 max, 2 min, 3 sum, 4 last; value type 1 s32, 2 u32, 3 float. */
typedef struct {
    u16 u16PerfId;
    u32 u32PeriodMask;
    u8 u8Kind;
    u8 u8ValueType;
} ProductPerfEntry;

typedef struct {
    const ProductPerfEntry *pstEntries;
    u16 u16Count;
    u16 u16EquipId;
} ProductPerfTable;

/* One alarm a model reports itself; delays in ms (0: at once); flags bits 0-1
 * severity, bit 2 passed on to the report. */
typedef struct {
    u16 u16AlarmId;
    u16 u16Kind;
    u32 u32Value;
    u32 u32RaiseDelay;
    u32 u32ClearDelay;
    const void *pCondition;
    u8 u8Flags;
} ProductAlarmRow;

typedef struct {
    const ProductAlarmRow *pstRows;
    u16 u16Count;
    u16 u16EquipId;
    u32 *pu32States;
} ProductAlarmTable;

/* {first equipment, first alarm} restrains {second equipment, second alarm}; equipment 0 is the caller. */
typedef struct {
    u16 u16FirstEquipId;
    u16 u16FirstAlarmId;
    u16 u16SecondEquipId;
    u16 u16SecondAlarmId;
} AlarmRestrainRow;

/* The fields of a configuration-registry signal group that the fault file counts. */
typedef struct {
    u8 u8Attr;      /* bit 2: left out of the fault file */
} CfgSetEntryView;

typedef struct {
    u16 u16SampleNum;
    u16 u16SetNum;
    const CfgSetEntryView *pstSetEntries;
} CfgSignalGroup;

/* 0 when the 32-bit sum of the bytes equals the expected sum, else 1. */
u16 CheckByteSum(const u8 *pu8Bytes, u32 u32Expected, u16 u16Length);
u8 ByteSum8(const u8 *pu8Bytes, u32 u32Length);
char ToUpperChar(char *pcChar);
/* The mean without one largest and one smallest sample (plain mean for 1 or 2 samples, 0 for none). */
float CalcAvgExceptMaxMin(const float *pfSamples, u32 u32Count);
const ProductAlarmRow *FindAlarmRow(const ProductAlarmRow *pstRows, u16 u16Count, u16 u16AlarmId);
/* State 1 raised, 0 ended. */
void ReportEquipAlarm(const ProductAlarmTable *pstTable, u16 u16AlarmId, u16 u16State);
u16 ReportPerformance(const ProductPerfTable *pstTable, u16 u16PerfId, const void *pValue, u32 u32DefaultMask);
u16 RegAlarmRestrains(u16 u16EquipId, const AlarmRestrainRow *pstRows, u16 u16Count);
/* Stores the record unless one of the same type and id is stored already. */
u16 AddEquipInfoOnce(const EquipInfo *pstInfo);
/* The 16 A/D coefficients of the board EEPROM, or the defaults when their sum fails. */
u16 LoadAdCoefficients(float afCoef[PRODUCT_AD_COEF_NUM]);
/* The same, telling whether the stored block was taken (1) and its stored sum. */
u16 LoadAdCoefficientsChecked(float afCoef[PRODUCT_AD_COEF_NUM], u32 *pu32StoredSum, u8 *pu8Stored);
u16 SendEmptyMsg(u16 u16SrcModule, u16 u16DstModule, u16 u16MsgType);
u32 GetSecondNow(void);
u32 GetMillSecNow(void);
/* Test seams: replacement sources of the second and millisecond counts; nullptr restores the platform clock. */
void SetSecondNowSource(u32 (*pfnSource)(void));
void SetMillSecNowSource(u32 (*pfnSource)(void));
u32 GetSysTimeSec(void);
u32 OnUsbEvent(u32 u32Value);
u32 GetUsbState(void);
u16 GetFaultFileSigNum(const CfgSignalGroup *const *ppstGroups, u16 u16GroupNum, u16 u16Mode);

extern const float g_afDefaultAdCoef[PRODUCT_AD_COEF_NUM];

#endif
