/*
 * The two binary-protocol adapter ports: "BAM" over a master/slave port
 * (pieces pushed out at once) and "BAY" over the YDN port (one piece per
 * poll of the far end, from a ring of 19 frames). IVRA_PortBinAdpInit and
 * IVRA_PortYdnAdpInit are declared in ivra_port.h.
 */
#ifndef PORT_BINADAPTER_H
#define PORT_BINADAPTER_H

#include "qta_types.h"

/* link parameters of a BAM row: the command word it registers and its carrier */
typedef struct {
    u16 u16Command;
    u16 u16Carrier;
} BinAdpMspPara;

/* link parameters of a BAY row: its carrier */
typedef struct {
    u16 u16Carrier;
} BinAdpYdnPara;

#define BIN_ADP_YDN_FIRST 0xEFEDu
#define BIN_ADP_YDN_POLL  0xEFEEu
#define BIN_ADP_YDN_LAST  0xEFEFu
#define BIN_ADP_YDN_RING  20u

/* results of the adapters' message handlers */
#define BIN_ADP_RES_NOT_SENT 1u
#define BIN_ADP_RES_NO_BUF   2u
#define BIN_ADP_RES_SHORT    5u

#endif
