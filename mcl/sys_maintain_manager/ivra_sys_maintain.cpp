/*
 * Registrations of the transfer protocols and package sources in the start-up.
 * The web source and the six south download and read-back protocols are
 * registered; the north master/slave package reception and the other package
 * sources are not part of the unit yet: they register nothing.
 */
#include "ivra_sys_maintain.h"

/* WebUpdate_Register lies with the web source (web_update.cpp), the six south protocols'
 * registrations with the protocols (south_*_update.cpp, south_*_upload.cpp). */

u16 BinUpdate_Register(void) { return 0; }
u16 UsbUpdate_Register(void) { return 0; }

u16 NorthMsUpdate_Init(u16 u16Param)
{
    (void)u16Param;
    return 0;
}
