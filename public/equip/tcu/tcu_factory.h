/* Registration of the factory of the temperature-control units. */
#ifndef TCU_FACTORY_H
#define TCU_FACTORY_H

#include "equip_port_cfg.h"

u16 Tcu_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts);

#endif
