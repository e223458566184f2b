/* USB storage driver: plug state and its hook. */
#ifndef DRV_USB_H
#define DRV_USB_H

#include "qta_types.h"

typedef void (*DrvUsbHook)(u32 u32State);
u32 DRV_UsbInit(u32 u32PollMs);
/* Registers the plug-state hook; the current state is reported to it at once. */
u32 DRV_UsbAddHook(DrvUsbHook pfnHook);

#endif
