/*
 * The CAN energy port: one pair of tasks per CAN row of the port table
 * ("CAN<k>0" main, "CAN<k><k+1>" receive). Modules register key ranges
 * (0x601/0x602), send frames (0x603/0x604) and blocks (0x607), and receive
 * what matches them; the port claims its bus address and reports the
 * address table to the 0x606 registrations.
 */
#ifndef PORT_CAN_H
#define PORT_CAN_H

#include "ivra_port.h"
#include "qta_types.h"

/* Protocol parameters of a CAN row, as bytes: u32 identity token, default
 * address, fixed flag (bit 0), lowest and highest address, option bits
 * (bit 0 own delivery, bit 1 periodic announcement), announcement period
 * in seconds (0: 5). */
typedef struct {
    u32 u32Token;
    u8 u8Default;
    u8 u8Fixed;
    u8 u8Lowest;
    u8 u8Highest;
    u8 u8Options;
    u8 u8Period;
} CanPortPara;

#define CAN_PORT_EV_MSG      0x1u
#define CAN_PORT_EV_RX       0x2u
#define CAN_PORT_EV_ALLOC    0x4u
#define CAN_PORT_EV_SECOND   0x10u
#define CAN_PORT_EV_BUSERR   0x20u
#define CAN_PORT_EV_ANNOUNCE 0x40u
#define CAN_PORT_EV_CHECK    0x80u
#define CAN_PORT_QUEUE       64u

/* State of the first CAN port, for tests and tools: own address, whether
 * it is ready and the allocation complete. 0, or 1 without a port. */
u16 IVRA_PortCanState(u8 *pu8Own, u8 *pu8Ready, u8 *pu8Complete);

#endif
