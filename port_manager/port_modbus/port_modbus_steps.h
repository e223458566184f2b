/*
 * The Modbus port tasks run by hand, for the fuzz target: the ports of a
 * table set up as IVRA_PortModbusInit does, without their tasks and timers.
 * The caller runs a port's loop with the events it would read and its two
 * 10 ms timers tick by tick, so line time is under the caller's control.
 * The step and the ticks are the task's and the timers' own code.
 */
#ifndef PORT_MODBUS_STEPS_H
#define PORT_MODBUS_STEPS_H

#include "ivra_port.h"
#include "qta_types.h"

/* Once per process: the ports' messages raise their bits on u32TaskId. */
u16 PortModbusStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId);
u32 PortModbusStepsCount(void);
/* The event bits of bytes from the line and of a message to the port. */
void PortModbusStepsBits(u32 u32Index, u32 *pu32RxBit, u32 *pu32MsgBit);
/* One round of the port task's loop on the events read. */
void PortModbusStep(u32 u32Index, u32 u32Events);
/* One 10 ms tick of both timers for the port: the event bits they raise. */
u32 PortModbusStepsTick(u32 u32Index);
/* Every port back to its start values; what it held (queued requests,
 * registrations, messages not yet taken) is freed. */
void PortModbusStepsReset(void);

#endif
