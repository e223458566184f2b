/*
 * The traffic counters that the port tasks write and the port manager reads:
 * credit and activity per port module (ids 10..19 at 0..9, 42..51 at 10..19),
 * one byte each, without a lock.
 */
#ifndef PORT_MGR_TRAFFIC_H
#define PORT_MGR_TRAFFIC_H

#include "qta_types.h"

#define PORT_MGR_COUNTERS 20u

extern volatile u8 g_au8PortMgrCredit[PORT_MGR_COUNTERS];
extern volatile u8 g_au8PortMgrActivity[PORT_MGR_COUNTERS];

/* Index of a port module's counters, or -1 outside 10..19 and 42..51. */
int PortMgrCounterIndex(u16 u16Module);

#endif
