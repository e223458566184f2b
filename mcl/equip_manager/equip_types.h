/*
 * Shared types of the equipment model: the equipment info record, the
 * signal descriptors and attribute records that every model declares in its
 * constant tables, the expression references and value cells exchanged with
 * the expression evaluator, and the equipment manager's file names.
 * Equipment models, plug-ins, menus and the equipment manager all use them.
 */
#ifndef EQUIP_TYPES_H
#define EQUIP_TYPES_H

#include "qta_types.h"

/* ---- files under /home/sys_cfg/ ---- */
#define EQM_EQUIP_FILE_PREFIX   "/home/sys_cfg/eqmg_equip_"
#define EQM_EQUIP_FILE_SUFFIX   ".ivra"
#define EQM_EQUIP_INFO_PATH     "/home/sys_cfg/eqmg_equip_info.ivra"
#define EQM_ALARM_FILE_PREFIX   "/home/sys_cfg/eqmg_equip_alm_"
#define EQM_ALARM_V2_PREFIX     "/home/sys_cfg/eqmg_equip_almv2_"
#define EQM_ALARM_ENABLE_PATH   "/home/sys_cfg/eqmg_equip_almenable.ivra"
#define EQM_ALARM_RELATION_PATH "/home/sys_cfg/eqmg_equip_almrelation.ivra"

/* ---- limits ---- */
#define EQM_MAX_EQUIPS          80u
#define EQM_MAX_FACTORIES       80u
#define EQM_MAX_ID_RANGES       10u
#define EQM_FIRST_LAST_ID       0x1001u    /* last issued id on a unit without persisted equipment */
#define EQM_MIN_TYPE_ID         0x8000u    /* type ids are above this */
#define EQM_RANGE_FIRST_MIN     0x5000u
#define EQM_RANGE_LAST_MAX      0x7FFFu
#define EQM_PHASES              10u        /* every instance runs once in ten 10 ms ticks */

/* ---- equipment info record: 26 bytes, the same in memory, file and messages ---- */
#define EQUIP_INFO_LEN      26u
#define EQUIP_NAME_LEN      20u
typedef struct {
    u16 u16EquipId;
    u16 u16EquipTypeId;
    u16 u16Ordinal;
    u8 au8Name[EQUIP_NAME_LEN];
} EquipInfo;
static_assert(sizeof(EquipInfo) == EQUIP_INFO_LEN, "EquipInfo is 26 bytes without padding");

/* Little-endian form of the record, for files and messages. */
void EquipInfoPack(const EquipInfo *pstInfo, u8 *pu8Out);
void EquipInfoUnpack(const u8 *pu8In, EquipInfo *pstInfo);

/* ---- signals ---- */
enum SigKind : u8 {
    SIG_KIND_SAMPLE = 0,
    SIG_KIND_SETTING = 1,
};

/* Flags of a setting's attribute record. */
#define SIG_ATTR_PERSIST     0x1u   /* kept in the instance settings file */
#define SIG_ATTR_MODEL_SET   0x2u   /* a set request is applied by the model */
#define SIG_ATTR_MODEL_SYNC  0x4u   /* with 0x2: the model answers at once */

typedef struct {
    u16 u16SigId;
    u16 u16Flags;
    const void *pMax;           /* value of the signal's type, or null */
    const void *pMin;
    const char *pszExpr;        /* sampling expression, or null */
    u16 u16OnDelay;             /* debounce: ticks a new 1 must persist */
    u16 u16OffDelay;            /* debounce: ticks a new 0 must persist */
} EquipSigSampleAttr;

typedef struct {
    u16 u16SigId;
    u16 u16Flags;
    const void *pDefault;
    const void *pMax;
    const void *pMin;
    const char *pszMaxExpr;
    const char *pszMinExpr;
    const char *pszCheckExpr;
} EquipSigSetAttr;

typedef struct {
    u16 u16SigId;
    u8 u8Kind;                  /* SigKind */
    u8 u8DataType;              /* IVRA_TYPE_*: 1, 2, 3, 4, 5, 7, 8 or 15 */
    u16 u16Length;              /* 4 for every numeric type */
    const void *pAttr;          /* EquipSigSampleAttr or EquipSigSetAttr by kind, or null */
} EquipSigDesc;

/* ---- expressions ---- */
typedef struct {
    u16 u16EquipId;             /* 0: the equipment that evaluates */
    u16 u16SigId;               /* signal or alarm id */
} ExprValueRef;

typedef struct {
    u32 u32Type;                /* data-type code 1, 2, 3, 4, 5, 7, 8 */
    u32 u32Value;               /* 1- and 2-byte values in the low bytes */
} ExprValueCell;

/* A relation table is {u32 count; ExprValueRef entries[count]}; models and the
 * product declare their own structs of that layout. 0 and the entry, or 1
 * when the table is null or the index is not below its count. */
u16 ExprRelTableEntry(const void *pTable, u32 u32Index, ExprValueRef *pstEntry);
u32 ExprRelTableCount(const void *pTable);

#endif
