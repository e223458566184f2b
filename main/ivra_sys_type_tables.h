/*
 * The product's system-type data: the table of this product's system types
 * (handed to the system-type object at start-up), the table of the types the
 * older firmware knew and the mapping of its signal ids (both read only by
 * the conversion of an old EEPROM configuration).
 */
#ifndef IVRA_SYS_TYPE_TABLES_H
#define IVRA_SYS_TYPE_TABLES_H

#include "ivra_old_e2_convert.h"
#include "ivra_sys_type_diff.h"

#define IVRA_SYS_TYPE_ROWS          96u
#define IVRA_SYS_TYPE_DEFAULT_ROW   90u
#define IVRA_SYS_TYPE_UNKNOWN_ROW   95u
extern const SysTypeDiffRow g_astSysTypeTable[IVRA_SYS_TYPE_ROWS];

#define IVRA_OLD_SYS_TYPE_ROWS      77u
extern const SysTypeDiffRow g_astOldSysTypeTable[IVRA_OLD_SYS_TYPE_ROWS];

#define IVRA_OLD_SIG_MAP_ROWS       300u
extern const OldSigMapRow g_astOldSigMap[IVRA_OLD_SIG_MAP_ROWS];

#endif
