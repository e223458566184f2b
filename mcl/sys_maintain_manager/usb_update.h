/*
 * The USB source of update packages (north source 2): the LCD's
 * site-maintenance menu (and the web server) name a package on a stick with
 * 0x702 {u8 pathLen, the stick's folder, u8 nameLen, the package's name};
 * the source empties "/tmp/update", unpacks the package from the stick
 * straight into it through the signed-package check, loads its description
 * and answers with the versions it offers:
 *
 *    0  {u16 0; u8 1 + n; {u8 length, big version}; n x {u8 length, version}}
 *       for the sub files that are there with their length;
 *    1  the package did not unpack or failed its check ("/tmp/update" empty);
 *   16  its description could not be loaded;
 *   18  no version list (the description has no sub files);
 *   19  the package is above 12 MiB, or the request is refused: a path or
 *       name above 32 bytes or cut short, a folder not beneath "/mnt/usb/"
 *       (no ".", ".." or link on the way), an archive that is no regular
 *       file of a plain name;
 *   20  an update runs, or the unit's finished update waits for its restart:
 *       nothing is touched.
 *
 * A name with neither ".tar.gz" nor ".zip" unpacks nothing: the emptied
 * folder's description fails to load (16, or 18 when no sub files were
 * described before).
 */
#ifndef USB_UPDATE_H
#define USB_UPDATE_H

#include "msg_manager.h"
#include "north_source.h"
#include "qta_types.h"

#define USB_UPD_ERR_UNPACK      1u
#define USB_UPD_ERR_NO_PACKAGE  16u
#define USB_UPD_ERR_NO_LIST     18u
#define USB_UPD_ERR_BAD_PACKAGE 19u
#define USB_UPD_ERR_RUNNING     20u
#define USB_UPD_PACKAGE_MAX     0xC00000ul     /* 12 MiB; a package of this size is taken */
#define USB_UPD_TEXT_MAX        32u
#define USB_UPD_ROOT            "/mnt/usb"

class CUsbUpdate : public CNorthSourceBase {
public:
    static CUsbUpdate *GetInstance();
    u16 ProcMsg(const MsgHead *pstMsg) override;
};

#endif
