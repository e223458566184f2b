/* Constant tables of the mini lithium battery module. */
#ifndef MINI_LIBATT_TABLES_H
#define MINI_LIBATT_TABLES_H

#include "equip_alarm.h"
#include "equip_types.h"

#define MLB_SIG_NUM   14u
#define MLB_ALARM_NUM 4u

extern const EquipSigDesc g_astMiniLiBattSigs[MLB_SIG_NUM];
extern const EquipAlarmDesc g_astMiniLiBattAlarms[MLB_ALARM_NUM];
extern const void *const g_pMiniLiBattRelTable;

#endif
