/*
 * The simulator's basic I/O board (kind io-board, see devsim.h): three
 * serial ports carried over CAN on protocol 51 for the unit's CAN bridge
 * daemon. It sends a heartbeat when it joins the bus and on request, sends
 * what its ports receive and its ports' settings, and keeps what the unit
 * sends it.
 */
#ifndef DEVSIM_IOBOARD_H
#define DEVSIM_IOBOARD_H

#include <memory>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeIoBoard(const DeviceDesc &desc);

}  // namespace devsim

#endif
