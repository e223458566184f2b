/* Secure-shell control of the board: whether root may log in over the secure shell. */
#ifndef DRV_SSL_H
#define DRV_SSL_H

#include "qta_types.h"

#define SSL0_ID 0xB900u
#define DRV_SSL_CMD_ROOT_LOGIN 0u   /* argument: u32 1 allow, 0 forbid */

/* 0 on success, -1 for another device, command or a null argument. */
i32 DRV_SslCtl(u16 u16DevId, u8 u8Cmd, const u32 *pu32Arg);
/* The choice in force (1 allowed), for the board's tests. */
u32 DRV_SslRootLoginAllowed(void);

#endif
