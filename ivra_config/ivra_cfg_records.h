/*
 * The product's type records of the configuration registry: one per
 * equipment type, built once at start (IVRA_CfgInit) from the equipment
 * models' own signal and alarm tables (ids, data types, limits, limit and
 * check expressions, value lengths, default severities) and the product's
 * name tables (the English short and long texts, units and value texts the
 * models' descriptions give).
 *
 * A signal with a name is a descriptor of its kind by its id (0x1xxx
 * sampled, 0x2xxx setting, 0x3xxx control); one without is a hidden entry
 * that keeps its data type. A float shows one decimal, every other value
 * none. The other eight languages show the English texts. A setting kept in
 * the instance settings file that has a name is a configuration item of the
 * NMS (flag CFG_FLAG_NMS_ITEM); a setting that is not kept (a command such
 * as a reset) is none, nor is a kept one without a name (a model's own
 * running totals).
 */
#ifndef IVRA_CFG_RECORDS_H
#define IVRA_CFG_RECORDS_H

#include "equip_alarm.h"
#include "ivra_cfg.h"

/* A named signal of a type. */
typedef struct {
    u16 u16SigId;
    const char *pszShort;     /* the LCD's name */
    const char *pszLong;      /* null: the short one */
    const char *pszUnit;      /* null: none */
    u8 u8DataType;            /* CFG_TYPE_*; 0: the model's own */
    const char *pszValues;    /* the value texts "v=text|v=text", or null: no enumeration */
} IvraSigName;

/* A named alarm of a type. */
typedef struct {
    u16 u16AlarmId;
    const char *pszShort;
    const char *pszLong;      /* null: the short one */
} IvraAlarmName;

/* The names of a type's signals and alarms. */
typedef struct {
    const IvraSigName *pstSigs;
    u32 u32SigCount;
    const IvraAlarmName *pstAlarms;
    u32 u32AlarmCount;
} IvraNameTable;

/* What a type's record is built from: the model's tables and the names. */
typedef struct {
    u16 u16EquipTypeId;
    const char *pszTypeName;
    const EquipSigDesc *pstSigs;
    u32 u32SigCount;
    const EquipAlarmDesc *pstAlarms;
    u32 u32AlarmCount;
    const IvraNameTable *pstNames;
    /* the display condition of every named signal of the type, or null: the
     * battery types' signals (lead-acid group and strings, KAPH, lithium) are
     * shown only on a site of their battery type (the condition of their
     * menus), so that no screen asks values of equipment the site does not
     * have */
    const char *pszSigCondition;
} IvraRecordSource;

/* The name tables of the product's types. */
extern const IvraNameTable g_stSysNames;          /* 0x8001 */
extern const IvraNameTable g_stBattGroupNames;    /* 0x8004 */
extern const IvraNameTable g_stBattStringNames;   /* 0x8005 */
extern const IvraNameTable g_stRectNames;         /* 0x8002 */
extern const IvraNameTable g_stRectGroupNames;    /* 0x8003 */
extern const IvraNameTable g_stTcSummaryNames;    /* 0x800B */
extern const IvraNameTable g_stFanNames;          /* 0x800C */
extern const IvraNameTable g_stCellDetectorNames; /* 0x8014 */
extern const IvraNameTable g_stDieselNames;       /* 0x800E */
extern const IvraNameTable g_stAirConNames;       /* 0x8009 */
extern const IvraNameTable g_stAcAmmeterNames;    /* 0x800A */
extern const IvraNameTable g_stDcAmmeterNames;    /* 0x8010 */
extern const IvraNameTable g_stEfuseNames;        /* 0x8033 */
extern const IvraNameTable g_stHeaterNames;       /* 0x8020 */
extern const IvraNameTable g_stRelayAirConNames;  /* 0x8021 */
extern const IvraNameTable g_stKaphGroupNames;    /* 0x8018 */
extern const IvraNameTable g_stKaphNames;         /* 0x8019 */
extern const IvraNameTable g_stMiniLiGroupNames;  /* 0x9014 */
extern const IvraNameTable g_stMiniLiNames;       /* 0x9015 */

/* The product's types in the order IVRA_CfgInit registers them. */
#define IVRA_CFG_RECORD_TYPES 25u
extern const IvraRecordSource g_astCfgRecordSources[IVRA_CFG_RECORD_TYPES];

/* Builds one record (its arrays live as long as the process): 0; 1 for a
 * null argument or no memory (the record is then left empty). */
u16 IvraBuildCfgRecord(const IvraRecordSource *pstSource, CfgTypeRecord *pstOut);

/* The product's records in registration order, built on the first call;
 * null when their memory cannot be had. */
const CfgTypeRecord *IvraGetCfgRecords(void);

#endif
