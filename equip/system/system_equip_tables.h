/*
 * The constant tables of the system equipment (type 0x8001, id 1): its
 * signal descriptors in table order, the relation table that the
 * expressions' SI operands name, the alarm definitions and the restrain
 * rows; and the one descriptor the system-type start-up builds at run time
 * (setting 0x2181, the system type index) that Init adds first.
 */
#ifndef SYSTEM_EQUIP_TABLES_H
#define SYSTEM_EQUIP_TABLES_H

#include "equip_alarm.h"
#include "equip_types.h"
#include "ivra_product_public.h"

#define SYS_EQUIP_TYPE      0x8001u
#define SYS_EQUIP_ID        1u
#define SYS_SIG_COUNT       422u
#define SYS_REL_COUNT       159u
#define SYS_ALARM_COUNT     121u
#define SYS_RESTRAIN_COUNT  8u
#define SYS_TYPE_SIG_ID     0x2181u

typedef struct {
    u32 u32Count;
    ExprValueRef astEntries[SYS_REL_COUNT];
} SysEquipRelTable;

extern const EquipSigDesc g_astSysSigs[SYS_SIG_COUNT];
extern const SysEquipRelTable g_stSysEquipRelTable;
extern const EquipAlarmDesc g_astSysAlarms[SYS_ALARM_COUNT];
extern const AlarmRestrainRow g_astSysRestrains[SYS_RESTRAIN_COUNT];

/* The items whose recording the user switches: {perf id; source (0 none);
 * enable setting; period setting (0 none); default period; default enable}. */
typedef struct {
    u16 u16PerfId;
    u16 u16SigId;
    u16 u16EnableSig;
    u16 u16PeriodSig;
    u8 u8DefaultPeriod;
    u32 u32DefaultEnable;
} SysRecordRow;
#define SYS_RECORD_ROW_COUNT 12u
extern const SysRecordRow g_astSysRecordRows[SYS_RECORD_ROW_COUNT];

/* The system-type start-up: builds the descriptor of 0x2181 (u32, attribute
 * 6, 0 .. u32TypeNum - 1, default 0) and the model's table of
 * SYS_SIG_COUNT + 1 descriptors with it first; 1 for no types. */
u16 SystemEquip_BuildSysTypeDesc(u32 u32TypeNum);
/* The table with the system type index first, or null before it is built. */
const EquipSigDesc *SystemEquip_GetSysSigTable(void);

#endif
