/*
 * Alarms as the equipment manager and the signal data blocks see them: the
 * constant alarm definitions of a model, the per-type alarm definitions
 * (CTypeEquipAlarm) and the alarm block of one instance (CEquipAlarmSig).
 *
 * The alarm definitions, enables and relations are not part of the unit
 * yet: no CTypeEquipAlarm exists, so every alarm operation answers "no alarm
 * definitions" (0x21DA in the block, 0x21C2 at the manager).
 */
#ifndef EQUIP_ALARM_H
#define EQUIP_ALARM_H

#include "qta_types.h"

#define EQM_ERR_ALARM_NO_DEFS 0x21DAu

#define EQUIP_ALARM_FLAG_DEFAULT_ENABLE 0x8u

typedef struct {
    u16 u16AlarmId;
    u16 u16Flags;           /* bits 0-1 level, bit 2 report flag, bit 3 default enable */
    u16 u16GenerateDelay;   /* tenths of a second */
    u16 u16ClearDelay;
    const char *pszGenerateExpr;
    const char *pszClearExpr;
} EquipAlarmDesc;

typedef struct {
    u16 u16Relay;
    u16 u16GenerateDelay;
    u16 u16ClearDelay;
    u16 u16Level;
    u32 u32Attr1;
    u32 u32Attr2;
} EquipAlarmParam;

class CIvraEquipmentBase;

class CTypeEquipAlarm {
public:
    /* The definitions singleton once it exists; null until the alarm definitions are started. */
    static CTypeEquipAlarm *GetExisting();
    virtual ~CTypeEquipAlarm() = default;
    virtual u16 DeleteTypeAlarmFile(u16 u16TypeId);
    virtual u16 GetAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8);
    virtual u16 SetAlarmParam(u16 u16TypeId, u16 u16AlarmId, const EquipAlarmParam *pstParam);
    u16 FindAlarm(u16 u16TypeId, u16 u16AlarmId, EquipAlarmParam **ppstParam, const EquipAlarmDesc **ppstDesc);
    u16 GetAlarmNum(u16 u16TypeId, u16 *pu16Count);
    u16 GetAlarmByOrder(u16 u16TypeId, u16 u16Order, EquipAlarmParam **ppstParam, const EquipAlarmDesc **ppstDesc);
    u16 SetAlarmCallbacks(const void *pCallbacks);
};

class CEquipAlarmSig {
public:
    explicit CEquipAlarmSig(CIvraEquipmentBase *pOwner) : m_pOwner(pOwner) {}
    u16 Init(const EquipAlarmDesc *pstRows, u16 u16Count, u16 u16EquipId, u16 u16TypeId, u16 u16Zero,
             const void *pRelTable);
    void Release();
    u16 RefreshAlarms();
    u16 GetAlarmSigValue(u16 u16AlarmId, u16 *pu16State);
    u16 GetAlarmEnable(u16 u16AlarmId, u8 *pu8Enable);
    u16 SetAlarmEnable(u16 u16AlarmId, u8 u8Enable);
    u16 RefreshAlarmEnable();
    u16 LoadAlarmEnable(u16 u16Mode);

private:
    CIvraEquipmentBase *m_pOwner;
};

#endif
