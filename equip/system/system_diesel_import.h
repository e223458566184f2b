/*
 * After an import of the equipment configuration: an exported settings
 * file of the diesel generator (type 0x800E, equipment id 0x0501) left in
 * the upload folder or on the USB stick is put in place.
 */
#ifndef SYSTEM_DIESEL_IMPORT_H
#define SYSTEM_DIESEL_IMPORT_H

#include "qta_types.h"

#define SYS_DIESEL_UPLOAD_DIR   "/tmp/config_upload/"
#define SYS_DIESEL_USB_DIR      "/mnt/usb/sda1/"
#define SYS_DIESEL_NAME_PREFIX  "eqmg_equip_T800e"
#define SYS_DIESEL_TARGET       "/home/sys_cfg/eqmg_equip_800e0501.ivra"
#define SYS_DIESEL_TYPE         0x800Eu
#define SYS_DIESEL_MAX_BYTES    (12u + 65535u)   /* a head and the most data it can count */

/* The upload folder, then the USB stick: each folder's one regular file
 * whose name begins with the prefix (no link, no second match, at most
 * SYS_DIESEL_MAX_BYTES) that passes the settings-file check is installed
 * whole under the target name. Anything else is logged and changes nothing.
 * The number of files installed. */
u32 SysInstallDieselConfig(void);

/* The check of one file's bytes: 0 when it is a settings file of the type. */
u16 SysCheckDieselImage(const u8 *pu8Data, u32 u32Len);

#endif
