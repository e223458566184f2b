/*
 * The USB source of update packages, as far as the unit has one: the LCD's
 * site-maintenance menu asks with 0x702 {u8 pathLen, mount path, u8 nameLen,
 * package name} whether a package on the stick may be installed, and the
 * answer is {u16 result; u8 file count}:
 *
 *   20  an update runs;
 *   19  the name holds neither ".tar.gz" nor ".zip", or the file is above 12 MiB;
 *   16  no such regular file beneath "/mnt/usb" (reached through no link);
 *    0  otherwise, with no files.
 *
 * Nothing is unpacked or run here: the unpacking and the examination of the
 * package come with the update from a stick.
 */
#ifndef USB_UPDATE_H
#define USB_UPDATE_H

#include "msg_manager.h"
#include "north_source.h"
#include "qta_types.h"

#define USB_UPD_ERR_NO_PACKAGE  16u
#define USB_UPD_ERR_BAD_PACKAGE 19u
#define USB_UPD_ERR_RUNNING     20u
#define USB_UPD_PACKAGE_MAX     (12ul * 1024 * 1024)

class CUsbUpdate : public CNorthSourceBase {
public:
    static CUsbUpdate *GetInstance();
    u16 ProcMsg(const MsgHead *pstMsg) override;
};

#endif
