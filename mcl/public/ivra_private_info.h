/*
 * The unit's private settings: an 8-byte record kept in memory and in
 * "/home/sys_cfg/system_private_info.ivra" (the bytes as they are, no header):
 * LCD language, time-zone code, LCD contrast, the one-shot equipment-test
 * flag and the south master/slave port flag.
 */
#ifndef IVRA_PRIVATE_INFO_H
#define IVRA_PRIVATE_INFO_H

#include "qta_types.h"

#define IVRA_PRIVATE_INFO_PATH "/home/sys_cfg/system_private_info.ivra"
#define IVRA_PRIVATE_INFO_LEN  8u

typedef struct {
    u8 u8LcdLanguage;     /* default 0 */
    u8 u8TimeZoneCode;    /* default 24; kept, read by nobody */
    u8 u8LcdContrast;     /* default 5 */
    u8 u8EtModeFlag;      /* non-zero: start in equipment-test mode once */
    u8 u8MspFlag;         /* default 1 */
    u8 au8Spare[3];
} SystemPrivateInfo;
static_assert(sizeof(SystemPrivateInfo) == IVRA_PRIVATE_INFO_LEN, "the private settings record is 8 bytes");

u16 IVRA_LoadPrivateInfo(void);
u16 IVRA_SavePrivateInfo(void);
u16 IVRA_DeletePrivateInfo(void);
u8 IVRA_GetLcdLanguage(void);
u8 IVRA_GetLcdContrast(void);
u8 IVRA_GetEtModeFlag(void);
u8 IVRA_GetMspFlag(void);
u16 IVRA_SetLcdLanguage(u8 u8Value);
u16 IVRA_SetLcdContrast(u8 u8Value);
/* Stores the test flag unless it is 0xFF and the port flag unless it is -1, then saves. */
u16 IVRA_SetPrivateFlags(u8 u8EtFlag, s32 s32MspFlag);

#endif
