/*
 * The alarm definitions and alarm blocks are not part of the unit yet: no
 * definitions exist, and every alarm operation says so.
 */
#include "equip_alarm.h"

#include <new>

#include "qta.h"

namespace {
CTypeEquipAlarm *g_pTypeEquipAlarm = nullptr;
}  // namespace

CTypeEquipAlarm *CTypeEquipAlarm::GetExisting() { return g_pTypeEquipAlarm; }

CTypeEquipAlarm *CTypeEquipAlarm::GetInstance()
{
    if (g_pTypeEquipAlarm != nullptr) {
        return g_pTypeEquipAlarm;
    }
    u32 u32Handle = 0;
    if (QTA_HandleInitialize("TypeEquipAlarm", &u32Handle) != 0) {
        return nullptr;
    }
    void *pBlock = QTA_MemAlloc_F(u32Handle, 0, sizeof(CTypeEquipAlarm), __FILE__, __LINE__);
    if (pBlock != nullptr) {
        g_pTypeEquipAlarm = new (pBlock) CTypeEquipAlarm;
    }
    return g_pTypeEquipAlarm;
}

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
u16 CTypeEquipAlarm::ProcAlarmCfgMsg(const MsgHead *) { return EQM_ERR_ALARM_NO_DEFS; }
/* no type has alarm definitions yet: there is no alarm file to reset or remove */
u16 CTypeEquipAlarm::ResetTypeAlarms() { return 0; }
u16 CTypeEquipAlarm::DeleteTypeAlarmFiles() { return 0; }
CEquipRecordFile *CTypeEquipAlarm::GetEnableRecordFile() { return nullptr; }
CEquipRecordFile *CTypeEquipAlarm::GetRelationRecordFile() { return nullptr; }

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
u16 CEquipAlarmSig::SetAlarmRelations(u16, u16, u16, const u8 *) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CEquipAlarmSig::GetAlarmRelationHead(u16, u16, AlarmRelationHeadInfo *) { return EQM_ERR_ALARM_NO_DEFS; }
u16 CEquipAlarmSig::GetAlarmRelationData(u16, u16, u8 *) { return EQM_ERR_ALARM_NO_DEFS; }
