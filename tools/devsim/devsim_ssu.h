/*
 * The simulator's SSU solar module (kind can-ssu, see devsim.h): protocol
 * 0x25 in the raw identifier layout, its identity answers 1..6, its value
 * answers, its set answers, and a rediscovery request (protocol 0x1C,
 * control 0x10) when it joins the bus.
 */
#ifndef DEVSIM_SSU_H
#define DEVSIM_SSU_H

#include <memory>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeCanSsu(const DeviceDesc &desc);

}  // namespace devsim

#endif
