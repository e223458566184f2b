/*
 * Secure-shell control: whether the board's secure-shell server accepts
 * root logins. The server's configuration is swapped between its two
 * prepared variants, a marker copy on the persistent partition exists
 * exactly while root login is forbidden, and the server is restarted.
 */
#ifndef DRV_SSL_H
#define DRV_SSL_H

#include "qta_types.h"

#include "drv_ids.h"

#define SSL0_ID                SSH0_ID   /* the one secure-shell server */
#define DRV_SSL_CMD_ROOT_LOGIN 0u   /* argument: u32 1 allow, 0 forbid */
#define DRV_SSL_CONFIG         "/usr/local/etc/sshd_config"
#define DRV_SSL_ROOT_LOGIN     "/usr/local/etc/sshd_config_rootlogin"
#define DRV_SSL_ROOT_NO_LOGIN  "/usr/local/etc/sshd_config_rootnologin"
#define DRV_SSL_MARKER         "/mnt/kp/etc/sshd_config_rootnologin"
#define DRV_SSL_SERVER         "/usr/local/sbin/sshd"

/* Command 0 with *pu32Arg 1 allows, 0 forbids root login; every call that
 * is accepted restarts the server. 0, or -1 with nothing touched. */
i32 DRV_SslCtl(u16 u16DevId, u8 u8Cmd, const u32 *pu32Arg);
/* The choice in force, read from the board: 1 while no marker copy exists (allowed). */
u32 DRV_SslRootLoginAllowed(void);

#endif
