/* The constant tables of the fan group. */
#ifndef TC_FAN_TABLES_H
#define TC_FAN_TABLES_H

#include "equip_alarm.h"
#include "equip_types.h"
#include "ivra_product_public.h"
#include "tc_fan_equip.h"

typedef struct {
    u32 u32Count;
    ExprValueRef astEntries[TC_FAN_REL_COUNT];
} TcFanRelTable;

/* Per fan: speed signal, state signal, performance enable and period settings, alarm. */
typedef struct {
    u16 u16SigSpeed;
    u16 u16SigState;
    u16 u16SigPerfEnable;
    u16 u16SigPerfPeriod;
    u16 u16PerfId;
    u16 u16Alarm;
} TcFanSigs;

extern const EquipSigDesc g_astFanSigs[TC_FAN_SIG_COUNT];
extern const TcFanRelTable g_stFanRelTable;
extern const EquipAlarmDesc g_astFanAlarms[TC_FAN_ALARM_COUNT];
extern const ProductPerfEntry g_astFanPerfEntries[TC_FAN_NUM];
extern const TcFanSigs g_astFanSigIds[TC_FAN_NUM];

#endif
