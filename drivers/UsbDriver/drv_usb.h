/*
 * USB driver: tells when a USB stick is plugged in or pulled out and where
 * it is mounted. The board's scripts mount a stick under /mnt/usb/;
 * "adp_usb_task" watches the mount table and reports a change once two scans
 * 2 s apart agree. It also reports a USB modem's nodes and can reset the USB
 * host controller.
 */
#ifndef DRV_USB_H
#define DRV_USB_H

#include "qta_types.h"

#define DRV_USB_MOUNTS       "/proc/self/mounts"
#define DRV_USB_MOUNT_DIR    "/mnt/usb/"
#define DRV_USB_TRACE_CHAN   2u
#define DRV_USB_SCAN_MS      2000u
#define DRV_USB_SETTLE_MS    500u
#define DRV_USB_NAME_LEN     30u     /* up to 29 characters and the end */

/* Called in "adp_usb_task": 1 plugged in, 0 pulled out. */
typedef void (*DrvUsbHook)(u32 u32State);

/* Configures the board; the argument is not used. 0, or -1. */
i32 DRV_UsbInit(u32 u32Unused);
/* Tests: stops adp_usb_task and waits for its end, drops the hooks and forgets the stick. */
void DRV_UsbResetForTest(void);
/* Stores the stick callback and, on the first registration, starts
 * "adp_usb_task" (the creation's result). A null callback changes nothing. */
u32 DRV_UsbAddHook(DrvUsbHook pfnHook);
/* The same for the modem callback. */
u32 DRV_UsbModemAddHook(DrvUsbHook pfnHook);
/* "/mnt/usb/<name>" of the current (or last) stick; overwritten by the next call. */
const char *DRV_UsbGetPath(void);
/* Command 0 resets the USB host controller: 0, or -1. */
i32 DRV_UsbCtl(u32 u32Cmd);

#endif
