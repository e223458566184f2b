/*
 * Registrations of the transfer protocols and package sources in the start-up.
 * The web, USB and binary-protocol sources are registered; the south download and read-back protocols,
 * the north master/slave package reception and the other package sources are
 * not part of the unit yet: they register nothing.
 */
#include "ivra_sys_maintain.h"

/* WebUpdate_Register, UsbUpdate_Register and BinUpdate_Register lie with their sources (web_update.cpp,
 * usb_update.cpp, bin_update.cpp). */

u16 SouthMsUpload_Register(void) { return 0; }
u16 SouthMsUpdate_Register(void) { return 0; }
u16 SouthCanUpdate_Register(void) { return 0; }
u16 SouthCanUpload_Register(void) { return 0; }
u16 SouthMbUpload_Register(void) { return 0; }
u16 SouthMbUpdate_Register(void) { return 0; }

u16 NorthMsUpdate_Init(u16 u16Param)
{
    (void)u16Param;
    return 0;
}
