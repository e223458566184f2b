/*
 * The temperature-cycle battery label in the board EEPROM (device 0xCB03):
 * a 16-byte head at 0x1C00 {'a', 'A', u16 text length big-endian (at most
 * 1023), ..., byte 15 the 8-bit sum of bytes 0..14}, the text at 0x1C10.
 */
#ifndef BATT_GROUP_CONTROLS_H
#define BATT_GROUP_CONTROLS_H

#include "qta_types.h"

#define BATT_TCB_DEV         0xCB03u
#define BATT_TCB_HEAD_OFFSET 0x1C00u
#define BATT_TCB_TEXT_OFFSET 0x1C10u
#define BATT_TCB_HEAD_LEN    16u
#define BATT_TCB_TEXT_MAX    1023u
#define BATT_TCB_SIG_LEN     1024u   /* "Temperature Cycle Battery Elabel" 0x10F9 */

/* True with the text length when the head's magic and sum hold. */
bool BattTcbHeadValid(const u8 au8Head[BATT_TCB_HEAD_LEN], u16 *pu16Length);
/* The label text of u32Len bytes (changed in place: upper case, runs of
 * spaces as one): the signal's 1024 bytes (the text ending in CR LF and a
 * terminator, cut to fit, zero-padded) and 1 when "TEMPERATURE CYCLE
 * BATTERY" and "TCB" both occur as whole words, else 0. */
u8 BattTcbTextCheck(u8 *pu8Text, u32 u32Len, u8 au8Signal[BATT_TCB_SIG_LEN]);

#endif
