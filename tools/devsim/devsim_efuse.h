/*
 * The simulator's e-fuse distribution board (kind msp-efuse, see devsim.h):
 * a master/slave slave with command words 0xCBxx that answers the search,
 * its configuration, its queries and its label, acknowledges queued frames
 * by echoing their first data byte and switches its loads.
 */
#ifndef DEVSIM_EFUSE_H
#define DEVSIM_EFUSE_H

#include <memory>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeMspEfuse(const DeviceDesc &desc);

}  // namespace devsim

#endif
