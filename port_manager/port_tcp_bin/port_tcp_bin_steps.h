/*
 * The task "TCPBIN" run by hand, for the fuzz target: the link of a table
 * set up as IVRA_PortTcpBinInit does, without its task and its 300 ms tick.
 * The caller runs the task's loop with the events it would read, the tick's
 * among them; the step is the task's own code. With TcpBinLinkSetSeam the
 * caller also hands the link its sockets and its time.
 */
#ifndef PORT_TCP_BIN_STEPS_H
#define PORT_TCP_BIN_STEPS_H

#include "ivra_port.h"
#include "qta_types.h"

/* Once per process: the link's messages raise their bit on u32TaskId. */
u16 PortTcpBinStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId);
/* The event bits of a message to the link and of its tick. */
void PortTcpBinStepsBits(u32 *pu32MsgBit, u32 *pu32TickBit);
/* One round of the task's loop on the events read. */
void PortTcpBinStep(u32 u32Events);
/* The link's state, TCP_BIN_STATE_*. */
u8 PortTcpBinStepsState(void);
/* The link back to its start values: sockets closed, TLS session and
 * material freed, messages not yet taken dropped. */
void PortTcpBinStepsReset(void);

#endif
