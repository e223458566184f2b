/*
 * Port manager "PortMgrModule" (module 8): keeps exactly one protocol on each
 * shared serial line, by hand (manual mode) or by rotating through the
 * line's protocols until one sees traffic (automatic mode); keeps mode and
 * choice in /home/sys_cfg/port_mgr_info.ivra, answers 0x617, 0x618, 0x619
 * and 0x61D, and sends the boot request 0x61F to a line silent for an hour.
 * IVRA_PortMgrInit is declared in ivra_port.h.
 */
#ifndef PORT_MGR_H
#define PORT_MGR_H

#include "ivra_port.h"
#include "qta_types.h"

#define PORT_MGR_INFO_ENTRY_LEN 28u
#define PORT_MGR_INFO_LEN (PORT_MGR_INFO_ENTRY_LEN * IVRA_PORT_MGR_MAX_PORTS)   /* 140 */

/* A port task saw a valid frame for it: credit and activity of its module become the value. */
void IVRA_PortMgrSetTraffic(u16 u16Module, u8 u8Value);

/* The settings file applied to the configurable ports given to the last init
 * (used by the init; a file shorter than 140 bytes is removed and the unit
 * reboots). 0, or 1. */
u16 PortMgrLoadSettings(void);
/* Selected protocol type of a configurable port (0xFFFF: none, or not configurable) and its mode. */
u16 PortMgrSelected(u16 u16Device);
u16 PortMgrMode(u16 u16Device);
/* Test seam. true: the one-second timer no longer ticks the manager (a timer
 * tick under way has ended when this returns); false: it ticks it again from
 * its next tick (one raised before, still to be taken, is dropped). */
void PortMgrTicksByHand(bool bByHand);
/* Asks the manager task for one tick, run whatever the timer does; the
 * number of the tick asked, which PortMgrTicksDoneByHand reaches once it ran. */
u32 PortMgrTickByHand(void);
u32 PortMgrTicksDoneByHand(void);
/* Resets the manager's tables to a configurable-port table without starting anything (fuzz targets). */
void PortMgrSetTable(const PortMgrPortCfg *pstPorts, u16 u16Count);

#endif
