/*
 * Conversion of the older firmware's EEPROM configuration. A unit that ran
 * the older firmware keeps, from EEPROM offset 2112, a 32-byte head {u8 0x60;
 * u8 0x26; u8 count high; u8 count low; 28-byte name} and from 2144 the
 * 28-byte command records {u32 command type; u32 template id; u32 signal id;
 * u32 buff1; u32 buff2; u32 buff3; u32}. When such a type name is unknown at
 * start-up, the product storage turns it into a difference file of the
 * current format in the bin directory, named after the old type: from the
 * older firmware's table row of that name when there is one, else record by
 * record through the mapping of old signal ids. The EEPROM keeps its old
 * format until a type is next selected.
 */
#ifndef IVRA_OLD_E2_CONVERT_H
#define IVRA_OLD_E2_CONVERT_H

#include "ivra_sys_type_diff.h"
#include "qta_types.h"

#define IVRA_OLD_E2_VERSION     0x26u
#define IVRA_OLD_E2_HEAD_LEN    32u
#define IVRA_OLD_E2_RECORDS_AT  2144u
#define IVRA_OLD_E2_RECORD_LEN  28u
#define IVRA_OLD_E2_END         8192u   /* the records lie within the 8 KiB device */

/* One row of the mapping of old signal ids; rows of equipment type 0 are unused. */
typedef struct {
    u32 u32OldCmdType;       /* 1 or 5; informative */
    u32 u32OldSigId;
    u32 u32OldTemplateId;
    u16 u16NewSigId;
    u16 u16NewEquipTypeId;
} OldSigMapRow;

/* The product data the conversion works with. */
typedef struct {
    const SysTypeDiffRow *pstOldTypes;   /* the older firmware's system types */
    u16 u16OldTypeRows;
    const OldSigMapRow *pstMap;          /* row 0 marks the product: old signal 8888 or 9999, template 1 */
    u16 u16MapRows;
} OldE2Tables;

/* 0 when the bin file of the old type was created, else 1 (nothing is left behind). */
u16 IVRA_ConvertOldE2(const OldE2Tables *pstTables);
/* The same with the product's tables. */
u16 TransformToIvraBinFromE2(void);

#endif
