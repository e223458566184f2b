/*
 * The simulator's GSM/GPRS modem (kind at-modem, see devsim.h): AT command
 * lines ended by CR on a serial line of its own, answered in the verbose
 * form (CR LF around each line), with the echo, the registration and SIM
 * queries and the speed setting. It hears the unit only at its own speed
 * (the unit's settings come from the line's settings socket,
 * sim/tty/<node>.termios) and follows the board's power control /dev/gprs
 * ('D' down, anything else up).
 */
#ifndef DEVSIM_MODEM_H
#define DEVSIM_MODEM_H

#include <memory>
#include <string>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeAtModem(const DeviceDesc &desc);
/* Whether the value is one the modem's key takes; false with a reason. */
bool AtModemKeyGood(const std::string &key, const std::string &value, std::string *pError);

}  // namespace devsim

#endif
