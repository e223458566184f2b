/* Maintenance and software update as the start-up sees them. */
#ifndef IVRA_SYS_MAINTAIN_H
#define IVRA_SYS_MAINTAIN_H

#include "qta_types.h"

u16 SouthMsUpload_Register(void);
u16 SouthMsUpdate_Register(void);
u16 SouthCanUpdate_Register(void);
u16 SouthCanUpload_Register(void);
u16 SouthMbUpload_Register(void);
u16 SouthMbUpdate_Register(void);
u16 WebUpdate_Register(void);
u16 BinUpdate_Register(void);
u16 UsbUpdate_Register(void);
u16 SysMaintain_Init(void);
u16 NorthMsUpdate_Init(u16 u16Param);
u16 SysMaintain_SetMaxFileLen(u16 u16MaxLen);

#endif
