/*
 * Bluetooth port: a Bluetooth serial module on a UART. One task "BlueT<k>"
 * per port-table row of protocol type 4; remote peers, each known by its
 * 6-byte address, exchange segmented frames with the unit through the
 * module. Complete messages go to the answer module as 0x605 (admitted
 * peers) or 0x611 (others), its answers go back to the peer of the request
 * id they carry; 0x610 passes a raw command to the module itself until its
 * answer ends with '#'. No row of the unit's port table uses the family and
 * the start-up does not call IVRA_PortBtInit.
 */
#ifndef PORT_BLUETOOTH_H
#define PORT_BLUETOOTH_H

#include "bt_frame.h"
#include "ivra_port.h"
#include "qta_types.h"

/* 0x4801 bad arguments, 0 without a row of type 4; else per row 0x4802, 0x4807, 1 (memory handle),
 * 0x4803, 0x4808, 0x4806. */
u16 IVRA_PortBtInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority);

#endif
