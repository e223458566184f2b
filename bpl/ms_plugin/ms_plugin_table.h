/*
 * What the message processor reads of the protocol definition table: a
 * code's row (first match), and the row's group, field count and answer
 * length.
 */
#ifndef MS_PLUGIN_TABLE_H
#define MS_PLUGIN_TABLE_H

#include "qta_types.h"

/* False when no row has the code (the index is left as it was). */
bool MsTableFind(u8 u8Code, u16 *pu16Index);
u16 MsTableRows();
u8 MsTableCode(u16 u16Index);
u8 MsTableGroup(u16 u16Index);
u8 MsTableFieldCount(u16 u16Index);
u8 MsTableAnswerLen(u16 u16Index);
/* The field count of the row's first sub-command (groups 0x40 and 0x50), else 0. */
u8 MsTableFirstSubFields(u16 u16Index);

#endif
