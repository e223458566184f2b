/*
 * The simulator's temperature-control unit (kind msp-tcu, see devsim.h): a
 * master/slave slave with command words 0xCCxx that answers the unit's
 * probe, its poll list, its threshold and reset frames and its label.
 */
#ifndef DEVSIM_TCU_H
#define DEVSIM_TCU_H

#include <memory>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeMspTcu(const DeviceDesc &desc);

}  // namespace devsim

#endif
