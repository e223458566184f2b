/* Registration of the factory of the AC ammeters. */
#ifndef AC_AMMETER_FACTORY_H
#define AC_AMMETER_FACTORY_H

#include "equip_port_cfg.h"

u16 AcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts);

#endif
