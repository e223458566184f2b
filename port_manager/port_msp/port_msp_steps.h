/*
 * The MSP port tasks run by hand, for the fuzz target: the ports of a table
 * set up as IVRA_PortMspInit does and their tasks' start run, without the
 * tasks and the timers. The caller runs a port's loop with the events it
 * would read, the timers' among them, so line time is under the caller's
 * control; the step is the task's own code.
 */
#ifndef PORT_MSP_STEPS_H
#define PORT_MSP_STEPS_H

#include "ivra_port.h"
#include "qta_types.h"

/* The event bits of a port: bytes from the line, a message, and what its
 * 10 ms timer (0 for a slave) and its 1 s timer raise. */
typedef struct {
    u32 u32Rx;
    u32 u32Msg;
    u32 u32Tick;
    u32 u32Second;
} PortMspBits;

/* Once per process: the ports' messages raise their bits on u32TaskId. */
u16 PortMspStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId);
u32 PortMspStepsCount(void);
void PortMspStepsBits(u32 u32Index, PortMspBits *pstBits);
/* One round of the port task's loop on the events read. */
void PortMspStep(u32 u32Index, u32 u32Events);
/* Every port back to its row's values and its task's start; what it held
 * (queued frames, registrations, messages not yet taken) is freed. */
void PortMspStepsReset(void);

#endif
