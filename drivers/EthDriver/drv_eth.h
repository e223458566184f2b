/*
 * Ethernet driver: the unit's one network port. Address, broadcast,
 * netmask, default gateway, MAC (also in the board EEPROM), port state, an
 * optional 802.1Q VLAN on eth0 with its egress priority, and DSCP marking,
 * all through DRV_EthCtl. Address, netmask and gateway are saved under
 * /mnt/kp/ipdata/ to be restored after a restart.
 *
 * IPv4 values are four u32, one octet each in dotted order; a MAC six u32
 * in transmission order; every element at most 255.
 */
#ifndef DRV_ETH_H
#define DRV_ETH_H

#include "qta_types.h"

#define DRV_ETH_IPDATA_FMT   "/mnt/kp/ipdata/%s"
#define DRV_ETH_MAC_OFFSET   2u     /* MAC copy in EEPROM0 */

enum {
    DRV_ETH_SET_ADDR = 0,
    DRV_ETH_SET_BRDADDR = 1,
    DRV_ETH_SET_NETMASK = 2,
    DRV_ETH_SET_GATEWAY = 3,
    DRV_ETH_SET_MAC = 4,
    DRV_ETH_SET_PORT = 5,
    DRV_ETH_GET_ADDR = 6,
    DRV_ETH_GET_BRDADDR = 7,
    DRV_ETH_GET_NETMASK = 8,
    DRV_ETH_GET_GATEWAY = 9,
    DRV_ETH_GET_MAC = 10,
    DRV_ETH_GET_PORT = 11,
    DRV_ETH_SET_VLAN = 12,
    DRV_ETH_GET_VLAN = 13,
    DRV_ETH_SET_DSCP = 14,
};

typedef struct {
    u32 u32State;      /* 0 no VLAN, 1 VLAN on */
    u32 u32VlanId;     /* 0..4094 */
    u32 u32Priority;   /* 0..7, 802.1p of egress */
} EthVlanCfg;

/* One command on ETH0_ID: 0 on success, -1 on failure. */
i32 DRV_EthCtl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg);

/* Parsers of the kernel's texts (also fed by the fuzz target). */
/* A line of "ls /proc/net/vlan/ | grep eth0.": 0 with the id after the first ".", -1 without ".". */
i32 DRV_EthParseVlanLine(const char *pszLine, u32 *pu32VlanId);
/* A line of /proc/net/route: 1 a default route with its gateway (kernel byte
 * order), 0 another line. */
i32 DRV_EthParseRouteLine(const char *pszLine, u32 *pu32Gateway);
/* An "EGRESS" line of /proc/net/vlan/eth0.<id>: 0 with the priority after
 * its last ":", -1 without ":". */
i32 DRV_EthParseEgressLine(const char *pszLine, u32 *pu32Priority);

#endif
