/*
 * The north Modbus slave's equipment and alarm lists. A master addresses
 * equipment by (equipment type, instance index) and alarms by (equipment,
 * alarm id); the equipment list maps between instance index and equipment id
 * (by slot number once the equipment manager has told them), the alarm list
 * holds the alarms that are active. Both are kept from the managers'
 * messages and touched only in "NMODBUS_TASK".
 */
#ifndef NMODBUS_LISTS_H
#define NMODBUS_LISTS_H

#include "msg_manager.h"
#include "qta_types.h"

/* Results of the lists (0 ok). */
#define NMB_ERR_NO_INSTANCES   1u    /* the type has no instance array */
#define NMB_ERR_NO_MEMORY      4u
#define NMB_ERR_SHORT          5u    /* a message shorter than its own fields */
#define NMB_ERR_MSG_NULL       6u
#define NMB_ERR_INFO_STATUS    7u
#define NMB_ERR_INFO_SOURCE    8u
#define NMB_ERR_ALARM_ABSENT   10u
#define NMB_ERR_NO_LIST        11u
#define NMB_ERR_NOT_LISTED     12u   /* position out of range, or a removal of an id not listed */
#define NMB_ERR_TYPE_ABSENT    13u
#define NMB_ERR_EQUIP_ABSENT   14u
#define NMB_ERR_NO_MATCH       15u

/* The slave's memory handle "NModbus_frame", created on first use (0 when it could not be). */
u32 NModbusMemHandle(void);
void *NModbusAlloc(u32 u32Size);
void NModbusFree(void *pBlock);

typedef struct {
    u16 u16EquipId;
    u16 u16Slot;        /* 0 while none is known */
} NModbusEquipSlot;

typedef struct {
    u16 u16TypeId;
    u16 u16Count;
    NModbusEquipSlot *pstEquips;   /* null when the count is 0 */
} NModbusTypeSlot;

class CNModbusEquipManage {
public:
    static CNModbusEquipManage *GetInstance();
    virtual ~CNModbusEquipManage();

    /* Subscribes to equipment changes (0x107 to module 1). */
    u16 Start();
    /* 0x107 answer: the whole equipment list; then asks for the slot numbers. */
    u16 InitEquipList(const u8 *pu8, u16 u16Len);
    /* 0x10D answer: slot numbers. */
    u16 OnEquipInfo(const u8 *pu8, u16 u16Len);
    /* 0x108: one equipment added or removed. */
    u16 OnEquipChange(const u8 *pu8, u16 u16Len);

    u16 GetEquipId(u16 u16Type, u16 u16Index, u16 *pu16EquipId) const;
    u16 GetTypeAndIndex(u16 *pu16Type, u16 *pu16Index, u16 u16EquipId) const;
    u16 GetInstanceCount(u16 u16Type) const;
    bool HasList() const { return m_pstTypes != nullptr; }
    /* Back to no list (tests). */
    void Reset();

private:
    CNModbusEquipManage() = default;
    NModbusTypeSlot *FindType(u16 u16Type) const;
    u16 AddType(u16 u16Type);
    u16 AskSlots(u16 u16Type) const;

    u16 m_u16TypeCount = 0;
    NModbusTypeSlot *m_pstTypes = nullptr;
};

typedef struct NModbusActiveAlarm {
    u16 u16EquipId;
    u16 u16AlarmId;
    struct NModbusActiveAlarm *pstNext;
} NModbusActiveAlarm;

class CNModbusAlarmManage {
public:
    static CNModbusAlarmManage *GetInstance();
    virtual ~CNModbusAlarmManage();

    /* Subscribes to alarm reports (0x307 {1} to module 2), then asks once for
     * the alarms already active (0x302 {0, 0}). */
    u16 Start();
    /* 0x308: an alarm raised or ended. */
    u16 OnAlarmReport(const u8 *pu8, u16 u16Len);
    /* 0x302 answer: the alarms active when the slave subscribed. */
    u16 OnActiveAlarms(const u8 *pu8, u16 u16Len);
    u16 IsActive(u16 u16EquipId, u16 u16AlarmId) const;
    const NModbusActiveAlarm *Head() const { return m_pstHead; }
    /* Every node released (tests). */
    void Reset();

private:
    CNModbusAlarmManage() = default;
    u16 Add(u16 u16EquipId, u16 u16AlarmId);

    NModbusActiveAlarm *m_pstHead = nullptr;
};

/* Posts a message of the slave (source 54) with its payload; 6 when it cannot be allocated. */
u16 NModbusSend(u16 u16Dst, u16 u16Type, u16 u16Seq, const u8 *pu8Payload, u16 u16Len);

#endif
