/*
 * Registrations of the update protocols and package sources. Updates are
 * not part of the unit yet: nothing registers.
 */
#include "ivra_sys_maintain.h"

u16 SouthMsUpload_Register(void) { return 0; }
u16 SouthMsUpdate_Register(void) { return 0; }
u16 SouthCanUpdate_Register(void) { return 0; }
u16 SouthCanUpload_Register(void) { return 0; }
u16 SouthMbUpload_Register(void) { return 0; }
u16 SouthMbUpdate_Register(void) { return 0; }
u16 WebUpdate_Register(void) { return 0; }
u16 BinUpdate_Register(void) { return 0; }
u16 UsbUpdate_Register(void) { return 0; }
u16 SysMaintain_Init(void) { return 0; }

u16 NorthMsUpdate_Init(u16 u16Param)
{
    (void)u16Param;
    return 0;
}

u16 SysMaintain_SetMaxFileLen(u16 u16MaxLen) { return (u16MaxLen != 0) ? 0 : 1; }
