/* Typed reads and writes of a model's own or another equipment's 4-byte signals. */
#ifndef EQUIP_SIG_ACCESS_H
#define EQUIP_SIG_ACCESS_H

#include "equip_base.h"

/* The value, or the fallback when the equipment or the signal is missing. */
inline u32 EquipGetU32(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 u32Fallback = 0)
{
    u32 u32Value = u32Fallback;
    if (pEquip == nullptr || pEquip->GetSigValue(u16SigId, &u32Value) != 0) {
        return u32Fallback;
    }
    return u32Value;
}

inline float EquipGetFloat(CIvraEquipmentBase *pEquip, u16 u16SigId, float fFallback = 0.0f)
{
    float fValue = fFallback;
    if (pEquip == nullptr || pEquip->GetSigValue(u16SigId, &fValue) != 0) {
        return fFallback;
    }
    return fValue;
}

inline u16 EquipSetU32(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 u32Value)
{
    return (pEquip == nullptr) ? 1 : pEquip->SetSigValue(u16SigId, &u32Value);
}

inline u16 EquipSetFloat(CIvraEquipmentBase *pEquip, u16 u16SigId, float fValue)
{
    return (pEquip == nullptr) ? 1 : pEquip->SetSigValue(u16SigId, &fValue);
}

/* A setting written by its model that must stay in its range: refused (old value kept) when outside. */
inline u16 EquipSetU32InRange(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 u32Value)
{
    return (pEquip == nullptr) ? 1 : pEquip->SetSigValueChecked(u16SigId, &u32Value);
}

inline u16 EquipSetFloatInRange(CIvraEquipmentBase *pEquip, u16 u16SigId, float fValue)
{
    return (pEquip == nullptr) ? 1 : pEquip->SetSigValueChecked(u16SigId, &fValue);
}

/* 1 when the alarm of the equipment is active. */
inline bool EquipAlarmActive(CIvraEquipmentBase *pEquip, u16 u16AlarmId)
{
    u16 u16State = 0;
    return pEquip != nullptr && pEquip->GetAlarmSigValue(u16AlarmId, &u16State) == 0 && u16State == 1;
}

#endif
