/*
 * Registrations of the transfer protocols and package sources in the start-up.
 * The web, USB and binary-protocol sources and the six south download and
 * read-back protocols are registered; the north master/slave package
 * reception is not part of the unit yet: it registers nothing.
 */
#include "ivra_sys_maintain.h"

/* WebUpdate_Register, UsbUpdate_Register and BinUpdate_Register lie with their sources (web_update.cpp,
 * usb_update.cpp, bin_update.cpp), the six south protocols' registrations with the protocols
 * (south_*_update.cpp, south_*_upload.cpp). */

u16 NorthMsUpdate_Init(u16 u16Param)
{
    (void)u16Param;
    return 0;
}
