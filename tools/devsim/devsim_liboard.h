/*
 * The simulator's lithium battery board (kind can-liboard, see devsim.h):
 * protocol 0x37 in the raw identifier layout, the board's serial identity,
 * its poll answers from its keys, and what the unit sent it.
 */
#ifndef DEVSIM_LIBOARD_H
#define DEVSIM_LIBOARD_H

#include <memory>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeCanLiBoard(const DeviceDesc &desc);

}  // namespace devsim

#endif
