/*
 * YDN port task: one task "Ydn<k>" per port-table row of protocol type 5. It
 * frames and checks what arrives on its serial line, answers link errors
 * itself and hands each good frame for the unit to the modules registered
 * for its command range; IVRA_MSG_PORT_SEND turns their answers into frames.
 * IVRA_PortYdnInit is declared in ivra_port.h.
 */
#ifndef PORT_YDN_H
#define PORT_YDN_H

#include "qta_types.h"

/* YDN parameters of a row: u8 1 (anything else fails the init), u8 default own address. */
typedef struct {
    u8 u8One;
    u8 u8Address;
} YdnPortPara;

/* Handler results of the messages to a YDN port. */
#define YDN_RES_OTHER       2u
#define YDN_RES_REG_LEN     3u
#define YDN_RES_REG_MEM     4u
#define YDN_RES_UNREG_LEN   5u
#define YDN_RES_SEND_LEN    6u
#define YDN_RES_SEND_MEM    7u
#define YDN_RES_SPEED       8u
#define YDN_RES_SETTINGS    9u

#endif
