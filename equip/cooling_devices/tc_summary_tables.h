/* The constant tables of the temperature-control summary. */
#ifndef TC_SUMMARY_TABLES_H
#define TC_SUMMARY_TABLES_H

#include "equip_alarm.h"
#include "equip_types.h"
#include "tc_summary_equip.h"

/* The array length is fixed by TC_SUMMARY_REL_COUNT, and the table's definition fills u32Count
   from the same constant, so the two change together. */
typedef struct {
    u32 u32Count;
    ExprValueRef astEntries[TC_SUMMARY_REL_COUNT];
} TcSummaryRelTable;

extern const EquipSigDesc g_astTcSummarySigs[TC_SUMMARY_SIG_COUNT];
extern const TcSummaryRelTable g_stTcSummaryRelTable;
extern const EquipAlarmDesc g_astTcSummaryAlarms[TC_SUMMARY_ALARM_COUNT];

#endif
