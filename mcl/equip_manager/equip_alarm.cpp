/*
 * The alarm definitions and alarm blocks are not part of the unit yet: no
 * definitions exist, and every alarm operation says so.
 */
#include "equip_alarm.h"

CTypeEquipAlarm *CTypeEquipAlarm::GetExisting() { return nullptr; }

u16 CTypeEquipAlarm::DeleteTypeAlarmFile(u16) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CTypeEquipAlarm::GetAlarmParam(u16, u16, u8 *) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CTypeEquipAlarm::SetAlarmParam(u16, u16, const EquipAlarmParam *) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CTypeEquipAlarm::FindAlarm(u16, u16, EquipAlarmParam **, const EquipAlarmDesc **) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CTypeEquipAlarm::GetAlarmNum(u16, u16 *) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CTypeEquipAlarm::GetAlarmByOrder(u16, u16, EquipAlarmParam **, const EquipAlarmDesc **)
{
    return EQM_ERR_ALARM_NO_DEFS;
}
u16 CTypeEquipAlarm::SetAlarmCallbacks(const void *) { return EQM_ERR_ALARM_NO_DEFS; }

u16 CEquipAlarmSig::Init(const EquipAlarmDesc *, u16, u16, u16, u16, const void *) { return EQM_ERR_ALARM_NO_DEFS; }
void CEquipAlarmSig::Release() {}
u16 CEquipAlarmSig::RefreshAlarms() { return EQM_ERR_ALARM_NO_DEFS; }
u16 CEquipAlarmSig::GetAlarmSigValue(u16, u16 *) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CEquipAlarmSig::GetAlarmEnable(u16, u8 *pu8Enable)
{
    if (pu8Enable != nullptr) {
        *pu8Enable = 255;
    }
    return EQM_ERR_ALARM_NO_DEFS;
}
u16 CEquipAlarmSig::SetAlarmEnable(u16, u8) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CEquipAlarmSig::RefreshAlarmEnable() { return EQM_ERR_ALARM_NO_DEFS; }
u16 CEquipAlarmSig::LoadAlarmEnable(u16) { return EQM_ERR_ALARM_NO_DEFS; }
