/*
 * The north Modbus slave's register map: which holding register carries
 * which equipment signal, alarm state, statistic, constant, clock field or
 * the slave's own address, in which format and scale, and whether it can be
 * written. 30 blocks ordered by their first register; the slave searches
 * them in this order.
 */
#ifndef NMODBUS_REG_MAP_H
#define NMODBUS_REG_MAP_H

#include "qta_types.h"

#define NMB_KIND_CONST     1u
#define NMB_KIND_SIGNAL    2u
#define NMB_KIND_CLOCK     3u
#define NMB_KIND_SETTING   4u
#define NMB_KIND_SETTING_B 5u
#define NMB_KIND_STAT      6u
#define NMB_KIND_ALARM     7u
#define NMB_KIND_ADDRESS   8u

#define NMB_ACCESS_READ   0x1u
#define NMB_ACCESS_WRITE  0x2u

/* Register formats. */
#define NMB_FMT_U16   3u
#define NMB_FMT_S16   4u
#define NMB_FMT_U32   5u
#define NMB_FMT_U64   111u
#define NMB_FMT_TEXT  14u

/* Signal data types of the items. */
#define NMB_TYPE_U32    5u
#define NMB_TYPE_ENUM   6u
#define NMB_TYPE_FLOAT  8u
#define NMB_TYPE_NONE   255u

#define NMB_COND_ALWAYS 255u
#define NMB_NO_EQUIP    (-1)

/* Dynamic values of the identity block. */
#define NMB_DYN_VERSION   4468u
#define NMB_DYN_HARDWARE  4376u
#define NMB_DYN_TYPE_NAME 4501u

#define NMB_BLOCK_COUNT 30u

typedef struct {
    u16 u16Register;   /* of the first instance */
    u16 u16SigId;      /* constants: the value, or the id of a dynamic value */
    u8 u8DataType;
    u8 u8Format;
    u8 u8Decimals;     /* constants: the item's number of registers */
    u8 u8Cond;         /* signals and settings: condition; constants: 1 dynamic; statistics: statistic kind */
} NModbusRegItem;

typedef struct {
    u16 u16Register;
    u16 u16AlarmId;
} NModbusAlarmItem;

typedef struct {
    s16 s16EquipType;  /* NMB_NO_EQUIP for constants, clock and address */
    u16 u16First;
    u16 u16Last;       /* of the first instance, for the search */
    u16 u16Stride;
    u8 u8MaxInstances;
    u8 u8Kind;
    u8 u8Access;
    u8 u8ItemCount;
    const NModbusRegItem *pstItems;
    const NModbusAlarmItem *pstAlarms;
} NModbusRegBlock;

extern const NModbusRegBlock g_astNModbusRegMap[NMB_BLOCK_COUNT];

/* The block's equipment type, 0 for a block without one. */
inline u16 NModbusBlockType(const NModbusRegBlock &stBlock)
{
    return (stBlock.s16EquipType == NMB_NO_EQUIP) ? 0u : static_cast<u16>(stBlock.s16EquipType);
}

/* Registers an item spans: 2 for formats 5 and 7, 4 for 111, else 1 (constants: their own count). */
inline u16 NModbusItemSpan(const NModbusRegBlock &stBlock, const NModbusRegItem &stItem)
{
    if (stBlock.u8Kind == NMB_KIND_CONST) {
        return stItem.u8Decimals;
    }
    if (stItem.u8Format == NMB_FMT_U32 || stItem.u8Format == 7u) {
        return 2;
    }
    return (stItem.u8Format == NMB_FMT_U64) ? 4u : 1u;
}

#endif
