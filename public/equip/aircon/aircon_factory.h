/* Registration of the factory of the air conditioners. */
#ifndef AIRCON_FACTORY_H
#define AIRCON_FACTORY_H

#include "equip_port_cfg.h"

u16 AirCon_RegFactory(u16 u16Count, const u16 *pu16ModbusModule);

#endif
