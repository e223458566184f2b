/* The simulated board has no USB stick plugged: the hook hears state 0. */
#include "drv_usb.h"

namespace {
DrvUsbHook g_pfnHook = nullptr;
}

u32 DRV_UsbInit(u32 u32PollMs)
{
    (void)u32PollMs;
    return 0;
}

u32 DRV_UsbAddHook(DrvUsbHook pfnHook)
{
    if (pfnHook == nullptr) {
        return 1;
    }
    g_pfnHook = pfnHook;
    g_pfnHook(0);
    return 0;
}
