/*
 * The monitoring board's electronic label: its manufacturing date and bar
 * code, taken from the label's "key=value" lines.
 */
#ifndef SYSTEM_ELABELS_H
#define SYSTEM_ELABELS_H

#include "qta_types.h"

#define SYS_BARCODE_MAX 30u
#define SYS_XML_OFFSET  67u

/* The date after "Manufactured=" (YYYY?MM?DD, 00:00:00, no time-zone
 * shift) as seconds since 1970: 0, 1 when the text is missing or cut short,
 * 2 when the conversion refused the date. */
u16 SysElabelDate(const u8 *pu8Text, u32 u32Len, u32 *pu32Seconds);
/* The characters after "BarCode=" up to a line feed, the text's end or 30
 * characters, zero-terminated: 0, or 1 when the key is missing. */
u16 SysElabelBarCode(const u8 *pu8Text, u32 u32Len, char szOut[SYS_BARCODE_MAX + 1]);

#endif
