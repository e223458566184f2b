/*
 * Alarms as the equipment manager and the signal data blocks see them: the
 * constant alarm definitions of a model, the per-type alarm definitions
 * (CTypeEquipAlarm) and the alarm block of one instance (CEquipAlarmSig).
 *
 * The alarm definitions, enables and relations are not part of the unit
 * yet: the start-up creates no CTypeEquipAlarm, so every alarm operation
 * answers "no alarm definitions" (0x21DA in the block, 0x21C2 at the
 * manager). Once created, the definitions object holds no type yet: it has
 * no alarm files to reset or remove and answers its messages 0x21DA.
 */
#ifndef EQUIP_ALARM_H
#define EQUIP_ALARM_H

#include "msg_manager.h"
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
class CEquipRecordFile;

/* A relation head as GetAlarmRelationHead gives it. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16AlarmId;
    u16 u16Count;
} AlarmRelationHeadInfo;

#define EQUIP_ALARM_RELATION_ENTRY_LEN 8u   /* {u16 type id; u16 equipment id; u16 signal id; u16 operation} */

class CTypeEquipAlarm {
public:
    /* The definitions singleton once it exists; null until the alarm definitions are started. */
    static CTypeEquipAlarm *GetExisting();
    /* Creates the singleton with its memory handle "TypeEquipAlarm" on the first call; null when it cannot be had. */
    static CTypeEquipAlarm *GetInstance();
    virtual ~CTypeEquipAlarm() = default;
    virtual u16 DeleteTypeAlarmFile(u16 u16TypeId);
    virtual u16 GetAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8);
    virtual u16 SetAlarmParam(u16 u16TypeId, u16 u16AlarmId, const EquipAlarmParam *pstParam);
    u16 FindAlarm(u16 u16TypeId, u16 u16AlarmId, EquipAlarmParam **ppstParam, const EquipAlarmDesc **ppstDesc);
    u16 GetAlarmNum(u16 u16TypeId, u16 *pu16Count);
    u16 GetAlarmByOrder(u16 u16TypeId, u16 u16Order, EquipAlarmParam **ppstParam, const EquipAlarmDesc **ppstDesc);
    u16 SetAlarmCallbacks(const void *pCallbacks);
    /* The alarm-parameter and attribute messages 0x0141, 0x0143, 0x0145, 0x0146. */
    u16 ProcAlarmCfgMsg(const MsgHead *pstMsg);
    /* Every type's alarm files go (the factory reset of the equipment configuration). */
    u16 ResetTypeAlarms();
    u16 DeleteTypeAlarmFiles();
    CEquipRecordFile *GetEnableRecordFile();
    CEquipRecordFile *GetRelationRecordFile();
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
    /* c relation entries of 8 bytes (little-endian) for one alarm. */
    u16 SetAlarmRelations(u16 u16EquipId, u16 u16AlarmId, u16 u16Count, const u8 *pu8Entries);
    u16 GetAlarmRelationHead(u16 u16EquipId, u16 u16AlarmId, AlarmRelationHeadInfo *pstHead);
    /* The head's entries, 8 bytes each, into a buffer of 8 x count bytes. */
    u16 GetAlarmRelationData(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Entries);

private:
    CIvraEquipmentBase *m_pOwner;
};

#endif
