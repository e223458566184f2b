/*
 * The YDN port tasks run by hand, for the fuzz target: the ports of a table
 * set up as IVRA_PortYdnInit does and their tasks' start run, without the
 * tasks and the tick. The caller runs a port's loop with the events it
 * would read; the step is the task's own code. (The 1 s tick only feeds the
 * task's heartbeat.)
 */
#ifndef PORT_YDN_STEPS_H
#define PORT_YDN_STEPS_H

#include "ivra_port.h"
#include "qta_types.h"

/* Once per process: the ports' messages raise their bits on u32TaskId. */
u16 PortYdnStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId);
u32 PortYdnStepsCount(void);
/* The event bits of bytes from the line and of a message to the port. */
void PortYdnStepsBits(u32 u32Index, u32 *pu32RxBit, u32 *pu32MsgBit);
/* One round of the port task's loop on the events read. */
void PortYdnStep(u32 u32Index, u32 u32Events);
/* Every port back to its row's values and its task's start; what it held
 * (registrations, a frame being received, messages not yet taken) is freed. */
void PortYdnStepsReset(void);

#endif
