/*
 * The constant tables of the lead-acid battery group (type 0x8004, id 4) and
 * of its strings (type 0x8005, ids 5..16): signal descriptors in table
 * order, the expression signal tables that the SI operands name, the alarm
 * definitions and the restrain rows.
 */
#ifndef BATT_TABLES_H
#define BATT_TABLES_H

#include "equip_alarm.h"
#include "equip_types.h"
#include "ivra_product_public.h"

#define BATT_GROUP_TYPE             0x8004u
#define BATT_GROUP_ID               4u
#define BATT_STRING_TYPE            0x8005u
#define BATT_STRING_FIRST_ID        5u
#define BATT_STRING_MAX             12u

#define BATT_GROUP_SIG_COUNT        504u
#define BATT_GROUP_REL_COUNT        158u
#define BATT_GROUP_ALARM_COUNT      28u
#define BATT_GROUP_RESTRAIN_COUNT   5u
#define BATT_STRING_SIG_COUNT       37u
#define BATT_STRING_REL_COUNT       12u
#define BATT_STRING_ALARM_COUNT     8u

typedef struct {
    u32 u32Count;
    ExprValueRef astEntries[BATT_GROUP_REL_COUNT];
} BattGroupRelTable;

typedef struct {
    u32 u32Count;
    ExprValueRef astEntries[BATT_STRING_REL_COUNT];
} BattStringRelTable;

extern const EquipSigDesc g_astBattGroupSigs[BATT_GROUP_SIG_COUNT];
extern const BattGroupRelTable g_stBattGroupRelTable;
extern const EquipAlarmDesc g_astBattGroupAlarms[BATT_GROUP_ALARM_COUNT];
extern const AlarmRestrainRow g_astBattGroupRestrains[BATT_GROUP_RESTRAIN_COUNT];

extern const EquipSigDesc g_astBattStringSigs[BATT_STRING_SIG_COUNT];
extern const BattStringRelTable g_stBattStringRelTable;
extern const EquipAlarmDesc g_astBattStringAlarms[BATT_STRING_ALARM_COUNT];

#endif
