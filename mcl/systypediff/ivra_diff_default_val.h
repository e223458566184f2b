/*
 * Default values by system type. The provider answers, from the differences
 * that system-type instance 0 holds at that moment, whether the current type
 * gives a setting's default value or an alarm's attributes; the equipment
 * base asks it (through the equipment manager) when it initialises or
 * resumes a setting, the alarm definitions when they build their parameters,
 * the product start-up for single system settings. A selection with apply
 * pushes the new type's values into existing equipment and alarm
 * definitions (ApplyDiffToEquips).
 *
 * Every lookup answers 0 when the current type gives the value and 1 when it
 * does not (the caller keeps its own default).
 */
#ifndef IVRA_DIFF_DEFAULT_VAL_H
#define IVRA_DIFF_DEFAULT_VAL_H

#include "ivra_equip_mgr.h"
#include "ivra_sys_type_diff.h"
#include "qta_types.h"

#define DIFF_KEEP_U16   0xFFFFu     /* a field that keeps the definition's value */
#define DIFF_KEEP_U8    0xFFu
#define DIFF_RELAY_BASE 0x4101u     /* relay number r is the driver id (r - 0x4101) in 16 bits: 0xBF00 + r - 1 */

/* The first four fields of an alarm's parameters: relay driver id (0 none),
 * generate and clear delay, level; 0xFFFF keeps the definition's value. */
typedef struct {
    u16 u16Relay;
    u16 u16GenerateDelay;
    u16 u16ClearDelay;
    u16 u16Level;
} DiffAlarmParam;

class CIvraDiffDefaultValueInterfaceBase : public CIvraDefaultValueIf {
public:
    /* The reference to the 4 value bytes of a setting's default. */
    virtual u16 GetDefaultSetValue(u16 u16EquipTypeId, u16 u16SigId, const void **ppValue) = 0;
    virtual u16 GetDefaultAlarmAttr(u16 u16EquipTypeId, u16 u16AlarmId, DiffAlarmParam *pstParam) = 0;
    /* 0 or 1, or 0xFF when the type's difference keeps the definition's enable. */
    virtual u16 GetDefaultAlarmEnable(u16 u16EquipTypeId, u16 u16AlarmId, u8 *pu8Enable) = 0;
};

class CDiffSetDefaultVal : public CIvraDiffDefaultValueInterfaceBase {
public:
    /* The one provider, created on first call and kept for the life of the process. */
    static CDiffSetDefaultVal *GetInstance();

    /* The equipment manager's question: the same as GetDefaultSetValue. */
    u16 GetDefaultValueRef(u16 u16EquipTypeId, u16 u16SigId, const void **ppValue) override;
    u16 GetDefaultSetValue(u16 u16EquipTypeId, u16 u16SigId, const void **ppValue) override;
    u16 GetDefaultAlarmAttr(u16 u16EquipTypeId, u16 u16AlarmId, DiffAlarmParam *pstParam) override;
    u16 GetDefaultAlarmEnable(u16 u16EquipTypeId, u16 u16AlarmId, u8 *pu8Enable) override;
    /* The whole record, relay number and level converted as for the parameters
     * (the level's "keep" is 0xFF here). */
    virtual u16 GetDefaultAlarmCfg(u16 u16EquipTypeId, u16 u16AlarmId, AlmSigCfg *pstCfg);
    /* The lookup of the others: kind 1 or 2 only. */
    virtual u16 FindDiffEntry(u16 u16EquipTypeId, u16 u16Id, u16 u16Kind, SysTypeDiffEntry *pstEntry);
};

CDiffSetDefaultVal *GetDiffSetDefaultVal(void);

/* Conversions of an alarm difference. */
u16 DiffRelayDevId(u16 u16PhysicRelayId);
DiffAlarmParam DiffAlarmParamOf(const AlmSigCfg *pstCfg);

/* Writes every kind-1 and kind-2 difference of the list into the existing
 * equipment and alarm definitions, in list order; failures are logged and do
 * not stop the walk. 0x3817 without a list. */
u16 ApplyDiffToEquips(const SysTypeDiffEntry *pstEntries, u16 u16Count);

#endif
